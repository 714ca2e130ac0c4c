// The internal calls of MorvaEngine.Renderer against a real renderer: the material list's
// setter with a null element and a null array.
#include <gtest/gtest.h>

#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Renderers/ScriptBindings/RendererBindings.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Shaders/Material.h"

using namespace scripting_test;

namespace
{
    class RendererBindingsTest : public ScriptComponentTest
    {
    };

    TEST_F(RendererBindingsTest, TheMaterialListTakesOneSlotPerElement)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags("Figure", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        SkinnedMeshRenderer* renderer = gameObject->QueryComponent<SkinnedMeshRenderer>();
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        Material* first = Material::CreateMaterial(nullptr, 0);
        Material* third = Material::CreateMaterial(nullptr, 0);
        ScriptingArrayPtr materials = ScriptingArrayNew(GetManagedManager().ClassForNativeType(TypeOf<Material>()), sizeof(void*), 3);
        ScriptingArraySetElement(materials, 0, GetOrCreateManagedWrapper(first));
        ScriptingArraySetElement(materials, 2, GetOrCreateManagedWrapper(third));
        RendererBindings::set_materials(self, materials);
        ASSERT_EQ(renderer->GetMaterialCount(), 3);
        EXPECT_EQ(renderer->GetMaterialID(0), first->GetInstanceID());
        EXPECT_EQ(renderer->GetMaterialID(1), 0);
        EXPECT_EQ(renderer->GetMaterialID(2), third->GetInstanceID());

        RendererBindings::set_materials(self, nullptr);
        EXPECT_EQ(renderer->GetMaterialCount(), 0);
        DestroyObjectImmediate(first);
        DestroyObjectImmediate(third);
    }
}
