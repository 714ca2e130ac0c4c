// The internal calls of MorvaEngine.Material and MorvaEngine.Shader against real materials and
// shaders: the two constructors, properties by ID, keywords, the error shader, the render
// queue, shader look-up by name (alternative names too) and property IDs.
#include <gtest/gtest.h>

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Shaders/ScriptBindings/MaterialBindings.h"
#include "Runtime/Shaders/ScriptBindings/ShaderBindings.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace material_bindings_tests
{

using namespace scripting_test;
using namespace quorax;
using MaterialTest::ID;
using quorax_test::Raised;

namespace
{
    class MaterialBindingsTest : public MaterialTest::ShaderScene
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            ShaderScene::SetUp();
            using namespace ParsedShaderTest;
            // The shader has one pass and one property, _Glossiness, set to 0.5f. Tests that write
            // another value can tell it from this one.
            SerializedShader form = Form("Test/Unlit", {Sub({Pass("P0", "ALWAYS")})});
            AddProperty(form, "_Glossiness", 2, 0.5f);
            m_Shader = MakeShader(form);
        }

        // A material made by the managed constructor, destroyed with the scene.
        Ref<MorvaEngine::Material> NewMaterial(Shader* shader)
        {
            // The managed constructor takes a managed shader, so the native one is wrapped first.
            // Asking twice for the same shader gives the same wrapper.
            Ref<MorvaEngine::Shader> managed = Ref<MorvaEngine::Shader>::FromObject(
                reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(shader)));
            Ref<MorvaEngine::Material> material = New<MorvaEngine::Material>(managed);
            // The native material made by the constructor is handed to the scene, which destroys
            // it. A material made without this helper has to be handed over by the test.
            Own(Native(material));
            return material;
        }
        static Material* Native(const Ref<MorvaEngine::Material>& material)
        {
            // The cast is unchecked: the wrapper must be that of a Material. An unbound wrapper
            // gives null.
            return static_cast<Material*>(GetCachedNativePointer(Obj(material)));
        }

        ManagedManagerScope m_Manager;
        Shader* m_Shader = nullptr;
    };

    TEST_F(MaterialBindingsTest, TheConstructorsMakeBoundMaterials)
    {
        Ref<MorvaEngine::Material> managed = NewMaterial(m_Shader);
        Material* material = Native(managed);
        ASSERT_NE(material, nullptr);
        // The constructor binds the object that managed code is already holding. If it made a
        // second wrapper, this look-up would return a different object.
        EXPECT_EQ(GetOrCreateManagedWrapper(material), Obj(managed));
        EXPECT_EQ(material->GetShader(), m_Shader);
        EXPECT_EQ(material->GetHideFlags(), 0u);
        // The value is changed from the shader's 0.5f before copying, so reading 0.25f from the
        // copy proves that it came from the source material and not from the shader.
        MaterialBindings::SetFloatImpl(Obj(managed), ID("_Glossiness"), 0.25f);

        Ref<MorvaEngine::Material> copy = New<MorvaEngine::Material>(managed);
        Material* copied = Native(copy);
        ASSERT_NE(copied, nullptr);
        // This copy didn't go through NewMaterial, so it is handed to the scene here.
        Own(copied);
        EXPECT_NE(copied, material);
        EXPECT_EQ(GetOrCreateManagedWrapper(copied), Obj(copy));
        EXPECT_EQ(MaterialBindings::GetFloatImpl(Obj(copy), ID("_Glossiness")), 0.25f);
    }

    TEST_F(MaterialBindingsTest, ANullShaderOrSourceRaisesTheEmptyException)
    {
        // A plain managed object with no native side stands in for the material under
        // construction. Its pointer must still be null at the end, as neither failed call may bind
        // anything.
        ScriptingObjectPtr self = Obj(New<MorvaEngine::Object>());
        for (auto create : {&MaterialBindings::Internal_CreateWithShader, &MaterialBindings::Internal_CreateWithMaterial})
        {
            Ref<System::NullReferenceException> raised = Raised<System::NullReferenceException>([&] { create(self, nullptr); });
            ASSERT_NE(raised.Get(), nullptr);
            // The message must be empty, not merely the exception of the right type: managed code
            // can see the text.
            EXPECT_EQ(quorax_test::Utf8(raised->get_Message()), "");
        }
        EXPECT_EQ(GetCachedNativePointer(self), nullptr);
    }

    TEST_F(MaterialBindingsTest, PropertiesByID)
    {
        ScriptingObjectPtr self = Obj(NewMaterial(m_Shader));
        // The shader declares no _Count, yet the value is kept, and an int is readable as a float:
        // 7 comes back as 7.0f.
        MaterialBindings::SetIntImpl(self, ID("_Count"), 7);
        EXPECT_EQ(MaterialBindings::GetFloatImpl(self, ID("_Count")), 7.0f);
        EXPECT_TRUE(MaterialBindings::HasProperty(self, ID("_Glossiness")));
        EXPECT_FALSE(MaterialBindings::HasProperty(self, ID("_Absent")));
        EXPECT_EQ(MaterialBindings::GetFloatImpl(self, ID("_Absent")), 0.0f);
        // The colour starts as opaque white, so the zeros below must have been written by the call
        // and can't be left over.
        ColorRGBAf color(1, 1, 1, 1);
        MaterialBindings::INTERNAL_CALL_GetColorImpl(self, ID("_Absent"), &color);
        EXPECT_EQ(color, ColorRGBAf(0, 0, 0, 0));
        // These components are exact in binary floating point, so the round trip can be compared
        // with plain equality.
        const ColorRGBAf tint(0.5f, 0.25f, 1.0f, 0.75f);
        MaterialBindings::INTERNAL_CALL_SetColorImpl(self, ID("_Tint"), &tint);
        MaterialBindings::INTERNAL_CALL_GetColorImpl(self, ID("_Tint"), &color);
        EXPECT_EQ(color, tint);
        EXPECT_EQ(MaterialBindings::GetTextureImpl(self, ID("_MainTex")), nullptr);
        MaterialBindings::set_renderQueue(self, 2450);
        // The queue is read from the native material, which shows that the setter reached it and
        // not just a managed field.
        EXPECT_EQ(Native(Ref<MorvaEngine::Material>::FromObject(reinterpret_cast<QuoraxObject*>(self)))->GetCustomRenderQueue(),
                  2450);
    }

    TEST_F(MaterialBindingsTest, AKeywordAlreadyOnDoesNotRebuildTheKeywordState)
    {
        ScriptingObjectPtr self = Obj(NewMaterial(m_Shader));
        Material* material = static_cast<Material*>(GetCachedNativePointer(self));
        const ScriptingStringPtr keyword = SStr("_FOG");
        MaterialBindings::EnableKeyword(self, keyword);
        EXPECT_EQ(std::string(material->GetShaderKeywords().c_str()), "_FOG");
        // Turning on a new keyword changes the keyword set, so the state built for the old set is
        // marked stale.
        EXPECT_TRUE(material->GetSharedData()->IsRenderStateStale());
        material->AcquireSharedData()->Release();  // a draw takes the rebuilt state
        // This has to hold before the repeat: if the state were still stale, the next check
        // couldn't show whether the second call had touched it.
        ASSERT_FALSE(material->GetSharedData()->IsRenderStateStale());
        MaterialBindings::EnableKeyword(self, keyword);
        EXPECT_FALSE(material->GetSharedData()->IsRenderStateStale());
        MaterialBindings::DisableKeyword(self, keyword);
        // Removing the keyword does change the set, so the state goes stale again. Only a call
        // that changes nothing is free.
        EXPECT_TRUE(material->GetSharedData()->IsRenderStateStale());
        EXPECT_EQ(std::string(material->GetShaderKeywords().c_str()), "");
    }

    TEST_F(MaterialBindingsTest, AMaterialWithoutItsShaderAnswersTheErrorShader)
    {
        // A shader of its own is used because the test destroys it; the material outlives it.
        Shader* doomed = MakeShader("Test/Doomed");
        ScriptingObjectPtr self = Obj(NewMaterial(doomed));
        EXPECT_EQ(MaterialBindings::get_shader(self), GetOrCreateManagedWrapper(doomed));
        Destroy(doomed);
        // The getter doesn't return null or the dead shader's wrapper: managed code always gets a
        // shader it can use in this case.
        EXPECT_EQ(MaterialBindings::get_shader(self), GetOrCreateManagedWrapper(m_ErrorShader));
    }

    TEST_F(MaterialBindingsTest, ShadersAreFoundByNameOrAlternativeName)
    {
        EXPECT_EQ(ShaderBindings::Find(SStr("Test/Unlit")), GetOrCreateManagedWrapper(m_Shader));
        Shader* skybox = MakeShader("Skybox/6 Sided");
        // The shader is called "Skybox/6 Sided" and is found here under another name, with the
        // same wrapper as its own name would give.
        EXPECT_EQ(ShaderBindings::Find(SStr("RenderFX/Skybox")), GetOrCreateManagedWrapper(skybox));
        EXPECT_EQ(ShaderBindings::Find(SStr("Test/Missing")), nullptr);
        EXPECT_EQ(ShaderBindings::Find(nullptr), nullptr);
        // The look-up goes through the registry in this slot. With the slot empty, even a shader
        // that was found a moment ago gives null, without a crash.
        SetGameManager(kScriptMapperSlot, nullptr);
        EXPECT_EQ(ShaderBindings::Find(SStr("Test/Unlit")), nullptr) << "no registry";
        // The registry is put back so that whatever runs after this check, the scene's tear-down
        // included, finds it in its slot.
        SetGameManager(kScriptMapperSlot, m_Mapper);
    }

    TEST_F(MaterialBindingsTest, OneTextOneID)
    {
        // Null text gives -1, which can't be mistaken for a property, as the ID of a real name is
        // checked below to be zero or more.
        EXPECT_EQ(ShaderBindings::PropertyToID(nullptr), -1);
        const int32_t id = ShaderBindings::PropertyToID(SStr("_BindingsTestName"));
        EXPECT_GE(id, 0);
        EXPECT_EQ(ShaderBindings::PropertyToID(SStr("_BindingsTestName")), id);
        // Managed and native code share one table of names. If the IDs differed, a property set
        // from a script would not be found by the engine.
        EXPECT_EQ(id, ID("_BindingsTestName"));
        EXPECT_NE(ShaderBindings::PropertyToID(SStr("_BindingsTestOther")), id);
    }
}

}  // namespace material_bindings_tests
