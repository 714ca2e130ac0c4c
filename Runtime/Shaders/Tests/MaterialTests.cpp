// Materials: the stored form in every read kind, the setters' saved and runtime sides, shader
// changes, renderer instances, keywords, copy-on-write snapshots, the CRC and the built-in
// materials.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string.h>

#include <functional>
#include <string>

#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace material_tests
{

using namespace MaterialTest;

namespace
{
    // Adds to the shared scene a shader whose pass 0 is the base pass and pass 1 the shadow
    // caster, with three floats, one colour and one texture. Each of the two passes ties one state
    // value to a float property, which the tests on stale render state rely on.
    class MaterialTest : public ShaderScene
    {
    protected:
        void SetUp() override
        {
            // Has to run first: MakeShader lists the shader in the script mapper that the base
            // set-up creates.
            ShaderScene::SetUp();
            // The first pass culls by _Cull; the shadow caster's stencil reference reads _ShadowBias.
            using namespace ParsedShaderTest;
            SerializedPass base = Pass("Base", "ALWAYS");
            // Giving a state value a property name makes it come from the material. Changing that
            // float can therefore change the render state, unlike _Glossiness, which no state
            // value here refers to.
            base.m_State.culling.name.Init("_Cull");
            SerializedPass caster = Pass("Caster", "SHADOWCASTER");
            caster.m_State.stencilRef.name.Init("_ShadowBias");
            SerializedSubShader sub = Sub({base, caster});
            sub.m_Tags.tags[Tag("QUEUE")] = Tag("AlphaTest");
            SerializedShader form = Form("Test/Lit", {sub});
            // The numbers after the type are the defaults a material takes over when it is built,
            // such as 0.5 for _Glossiness. Later tests depend on them: 1.0 set on _Cull counts as
            // a change because its default is 2.0.
            AddProperty(form, "_Glossiness", 2, 0.5f);
            AddProperty(form, "_Cull", 2, 2.0f);
            AddProperty(form, "_ShadowBias", 2, 0.0f);
            AddProperty(form, "_Color", 1, 1.0f, 1.0f, 1.0f, 1.0f);
            AddProperty(form, "_MainTex", 4);
            m_Shader = MakeShader(form);
        }
        Material* MakeMaterial(Shader* shader)
        {
            // The new material is entered in the scene's list, which TearDown walks backwards.
            // Materials are thus destroyed before the shaders made ahead of them.
            Material* material = Material::CreateMaterial(shader, 0);
            Own(material);
            return material;
        }
        // Reads from a given snapshot and not through the material, so data a job still holds can
        // be examined after the material has moved on. A missing property gives -999, a value no
        // test sets.
        static float RuntimeFloat(const SharedMaterialData& data, const char* name)
        {
            const int index = data.properties.FindProperty(ID(name), kShaderPropFloat);
            return index >= 0 ? data.properties.GetFloat(index) : -999.0f;
        }
        Shader* m_Shader = nullptr;
    };

    // Takes the material by non-const reference because writing can change it: an unbuilt one
    // first gains the defaults it lacks. The bytes are copied to a std::vector so that two results
    // can be compared directly.
    std::vector<uint8_t> WriteMaterial(Material& material)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        WriteObjectToMemory(material, bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
}

// [SECTION] Stored form
TEST_F(MaterialTest, TheTypeTreeIsTheVersionSixLayout)
{
    Material* material = MakeMaterial(m_Shader);
    TypeTree tree;
    GenerateTypeTree(*material, tree);
    // The material's own part, written by hand; the saved properties' tree is their own test's.
    const char* kString = "    Array Array size=-1 array flags=0x1\n"
                          "      int size size=4 flags=0x1\n"
                          "      char data size=1 flags=0x1\n";
    // Lines are compared as text, so order, sizes and flags all count. A reference takes 4 + 8 =
    // 12 bytes. The shared string block fits just the two top-level strings; the nested ones are
    // written out because they are indented further.
    const std::string expectedTree =
        std::string("Material Base size=-1 version=6 flags=0x8000\n"
                    "  string m_Name size=-1 flags=0x4000\n") +
        kString +
        "  PPtr<Shader> m_Shader size=12 flags=0x0\n"
        "    int m_FileID size=4 flags=0x0\n"
        "    SInt64 m_PathID size=8 flags=0x0\n"
        "  string m_ShaderKeywords size=-1 flags=0x4000\n" +
        kString +
        "  unsigned int m_LightmapFlags size=4 flags=0x0\n"
        "  bool m_EnableInstancingVariants size=1 flags=0x0\n"
        "  bool m_DoubleSidedGI size=1 flags=0x4000\n"
        "  int m_CustomRenderQueue size=4 flags=0x0\n"
        "  map stringTagMap size=-1 flags=0x8000\n"
        "    Array Array size=-1 array flags=0x8000\n"
        "      int size size=4 flags=0x0\n"
        "      pair data size=-1 flags=0x8000\n"
        "        string first size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "        string second size=-1 flags=0x4000\n"
        "          Array Array size=-1 array flags=0x1\n"
        "            int size size=4 flags=0x1\n"
        "            char data size=1 flags=0x1\n"
        "  vector disabledShaderPasses size=-1 flags=0x8000\n"
        "    Array Array size=-1 array flags=0x8000\n"
        "      int size size=4 flags=0x0\n"
        "      string data size=-1 flags=0x4000\n"
        "        Array Array size=-1 array flags=0x1\n"
        "          int size size=4 flags=0x1\n"
        "          char data size=1 flags=0x1\n"
        "  MorvaPropertySheet m_SavedProperties size=-1 version=3 flags=0x8000\n";
    // Just the beginning, as long as the expected text, is compared. The dump goes on with the
    // children of m_SavedProperties, which this test leaves alone.
    const std::string dump = DumpTypeTree(tree, false).c_str();
    EXPECT_EQ(dump.substr(0, expectedTree.size()), expectedTree);
}

TEST_F(MaterialTest, AHandAssembledFormReadsInEveryKindAndWritesBack)
{
    Pictrix::GetShaderTagID("RenderType");
    ShaderFormTest::ByteBuilder b;
    // The values follow the field order of the type tree, with nothing in between to name them.
    // Each U32(1) before the tag pair and before the pass name is an element count. Align follows
    // the two one-byte flags so that the queue, 3000, starts on a four-byte boundary. A field
    // added to the material has to be added here in the same place.
    b.Text("Mat")
        .Ref(m_Shader->GetInstanceID())
        .Text("_A _B")
        .U32(7)
        .Byte(1)
        .Byte(0)
        .Align()
        .I32(3000)
        .U32(1)
        .Text("RenderType")
        .Text("Opaque")
        .U32(1)
        .Text("SHADOWCASTER");
    // Saved properties: no textures, one float, no colours.
    b.U32(0).U32(1).Text("_Glossiness").F32(0.25f).U32(0);

    // This first read is needed only to have an object from which the type tree can be made; the
    // tree then drives both the byte swap and the converting read.
    Material* source = MakeMaterial(m_Shader);
    ASSERT_TRUE(ReadObjectFromMemory(*source, ShaderFormTest::ToArray(b.bytes)));
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    // The swap works in place, so it gets its own copy. The original bytes are used again for
    // kinds 0 and 2.
    std::vector<uint8_t> swapped = b.bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));

    // Kind 0 reads the bytes as they are, kind 1 the swapped ones with the last argument set to
    // true, and kind 2 walks the type tree with the converting reader. One set of expectations
    // serves all three, so the paths cannot drift apart.
    for (int kind = 0; kind < 3; ++kind)
    {
        Material* m = MakeMaterial(m_Shader);
        if (kind == 0)
            ASSERT_TRUE(ReadObjectFromMemory(*m, ShaderFormTest::ToArray(b.bytes)));
        else if (kind == 1)
            ASSERT_TRUE(ReadObjectFromMemory(*m, ShaderFormTest::ToArray(swapped), kNoTransferFlags, nullptr, true));
        else
        {
            // Declared ahead of the reader and the transfer, so the buffer outlives both of them.
            dynamic_array<uint8_t> bytes = ShaderFormTest::ToArray(b.bytes);
            MemoryCacheReader cacher(bytes);
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
            m->TransferConvertingRead(transfer);
            transfer.End();
        }
        EXPECT_STREQ(m->GetName(), "Mat") << kind;
        EXPECT_EQ(m->GetShaderInstanceID(), m_Shader->GetInstanceID()) << kind;
        EXPECT_EQ(m->GetShaderKeywords(), core::string("_A _B")) << kind;
        EXPECT_EQ(m->GetLightmapFlags(), 7u) << kind;
        EXPECT_TRUE(m->GetEnableInstancingVariants()) << kind;
        EXPECT_EQ(m->GetCustomRenderQueue(), 3000) << kind;
        EXPECT_EQ(m->GetOverrideTag(Pictrix::GetShaderTagID("RenderType")), Pictrix::GetShaderTagID("Opaque")) << kind;
        ASSERT_EQ(m->GetSharedData()->disabledPasses.size(), 1u) << kind;
        EXPECT_EQ(m->GetSharedData()->disabledPasses[0], Pictrix::GetShaderTagID("SHADOWCASTER")) << kind;
        // Asserted before the next line dereferences the same lookup, which returns null when the
        // float is absent.
        ASSERT_NE(m->GetSavedProperties().FindFloat(FastPropertyName(ID("_Glossiness"))), nullptr) << kind;
        EXPECT_EQ(*m->GetSavedProperties().FindFloat(FastPropertyName(ID("_Glossiness"))), 0.25f) << kind;
    }
    // Written back: the same bytes, now that the material is built (its saved properties
    // already gained the shader's defaults when the read woke it? no: reads do not build).
    Material* reread = MakeMaterial(m_Shader);
    ASSERT_TRUE(ReadObjectFromMemory(*reread, ShaderFormTest::ToArray(b.bytes)));
    reread->AwakeAfterLoad(0);
    Material* roundTrip = MakeMaterial(m_Shader);
    // Output is compared with output, not with the hand-made bytes. Those name one float, while
    // the shader declares three, and a material may have gained the missing defaults by the time
    // it is written.
    ASSERT_TRUE(ReadObjectFromMemory(*roundTrip, ShaderFormTest::ToArray(WriteMaterial(*reread))));
    EXPECT_EQ(roundTrip->GetOverrideTag(Pictrix::GetShaderTagID("RenderType")), Pictrix::GetShaderTagID("Opaque"));
    EXPECT_EQ(WriteMaterial(*roundTrip), WriteMaterial(*reread));
}

TEST_F(MaterialTest, WritingAnUnbuiltMaterialAddsItsShadersMissingDefaultsFirst)
{
    Material* material = MakeMaterial(m_Shader);
    // Dropping the runtime sheet is what makes the material count as unbuilt. Its saved floats are
    // emptied as well, so a float found later can only have come from the write.
    material->ClearRuntimeSheet();
    material->GetSavedProperties().m_Floats.clear();
    // Called for its effect on the material; the bytes are not needed.
    WriteMaterial(*material);
    EXPECT_NE(material->GetSavedProperties().FindFloat(FastPropertyName(ID("_Glossiness"))), nullptr);

    // A built one is written as it stands.
    Material* built = MakeMaterial(m_Shader);
    // Here the runtime sheet stays. The write then does not fill the gap, so entries removed from
    // a built material's saved values are missing from its stored form too.
    built->GetSavedProperties().m_Floats.clear();
    WriteMaterial(*built);
    EXPECT_EQ(built->GetSavedProperties().FindFloat(FastPropertyName(ID("_Glossiness"))), nullptr);
}

// [SECTION] Setters
TEST_F(MaterialTest, EverySetterChangesTheSavedEntryOnlyIfPresentAndTheRuntimeSheetAlways)
{
    struct Case
    {
        // Used three ways: as the failure text, as part of the property name, and to pick out the
        // two texture setters that need preparation. Renaming a case means changing the comparison
        // below as well.
        const char* name;
        std::function<void(Material&, int32_t)> set;
        std::function<bool(Material&, int32_t)> savedChanged;  // null: the setter never touches saved values
        std::function<bool(const SharedMaterialData&, int32_t)> runtimeChanged;
        // Null for the vector, matrix and array setters, which have no saved entry to prepare.
        // savedChanged is null for the same ones.
        std::function<void(Material&, int32_t)> addSaved;
    };
    // Checks the first and the last component, enough to notice a value that was not stored or was
    // cut short. The lookup is by type too: a colour is found as a vector.
    auto vectorIs = [](const SharedMaterialData& d, int32_t n, Vector4f v) {
        const int i = d.properties.FindProperty(n, kShaderPropVector);
        return i >= 0 && d.properties.GetVector(i).x == v.x && d.properties.GetVector(i).w == v.w;
    };
    // Scale sits in x and y and offset in z and w, so the x offset is st.z. That is also why
    // component 2 of SetTextureScaleOffsetComponent changes m_Offset.x, leaving the scale at 1.
    auto texST = [](const SharedMaterialData& d, int32_t n, float sx, float ox) {
        Vector4f st;
        return d.properties.GetTextureAuxiliary(n, 0, st) && st.x == sx && st.z == ox;
    };
    const std::vector<Case> cases = {
        {"SetColor", [](Material& m, int32_t n) { m.SetColor(n, ColorRGBAf(0.5f, 0.0f, 0.0f, 0.25f)); },
         [](Material& m, int32_t n) { return m.GetSavedProperties().FindColor(FastPropertyName(n))->r == 0.5f; },
         [&](const SharedMaterialData& d, int32_t n) { return vectorIs(d, n, Vector4f(0.5f, 0, 0, 0.25f)); },
         [](Material& m, int32_t n) { m.GetSavedProperties().ColorEntry(FastPropertyName(n)); }},
        {"SetColorIndexed", [](Material& m, int32_t n) { m.SetColorIndexed(n, 3, 0.75f); },
         [](Material& m, int32_t n) { return m.GetSavedProperties().FindColor(FastPropertyName(n))->a == 0.75f; },
         [](const SharedMaterialData& d, int32_t n) {
             // Component 3 is alpha in the saved colour and w in the runtime vector.
             const int i = d.properties.FindProperty(n, kShaderPropVector);
             return i >= 0 && d.properties.GetVector(i).w == 0.75f;
         },
         [](Material& m, int32_t n) { m.GetSavedProperties().ColorEntry(FastPropertyName(n)); }},
        {"SetFloat", [](Material& m, int32_t n) { m.SetFloat(n, 4.0f); },
         [](Material& m, int32_t n) { return *m.GetSavedProperties().FindFloat(FastPropertyName(n)) == 4.0f; },
         [](const SharedMaterialData& d, int32_t n) {
             const int i = d.properties.FindProperty(n, kShaderPropFloat);
             return i >= 0 && d.properties.GetFloat(i) == 4.0f;
         },
         [](Material& m, int32_t n) { m.GetSavedProperties().FloatEntry(FastPropertyName(n)); }},
        {"SetVector", [](Material& m, int32_t n) { m.SetVector(n, Vector4f(2, 0, 0, 3)); }, nullptr,
         [&](const SharedMaterialData& d, int32_t n) { return vectorIs(d, n, Vector4f(2, 0, 0, 3)); }, nullptr},
        {"SetMatrix",
         [](Material& m, int32_t n) {
             float matrix[16] = {};
             matrix[15] = 9.0f;
             m.SetMatrix(n, matrix);
         },
         nullptr,
         [](const SharedMaterialData& d, int32_t n) {
             const int i = d.properties.FindProperty(n, kShaderPropMatrix);
             return i >= 0 && reinterpret_cast<const float*>(d.properties.GetValuePointer(i))[15] == 9.0f;
         },
         nullptr},
        {"SetFloatArray",
         [](Material& m, int32_t n) {
             const float values[3] = {1, 2, 3};
             m.SetFloatArray(n, values, 3);
         },
         nullptr,
         [](const SharedMaterialData& d, int32_t n) {
             // An array is found under the same type as a single float; its size of 3 is what
             // tells the two apart.
             const int i = d.properties.FindProperty(n, kShaderPropFloat);
             return i >= 0 && d.properties.GetArraySize(i) == 3;
         },
         nullptr},
        {"SetVectorArray",
         [](Material& m, int32_t n) {
             const Vector4f values[2] = {Vector4f(1, 1, 1, 1), Vector4f(2, 2, 2, 2)};
             m.SetVectorArray(n, values, 2);
         },
         nullptr,
         [](const SharedMaterialData& d, int32_t n) {
             const int i = d.properties.FindProperty(n, kShaderPropVector);
             return i >= 0 && d.properties.GetArraySize(i) == 2;
         },
         nullptr},
        {"SetTextureScaleOffset", [](Material& m, int32_t n) { m.SetTextureScaleOffset(n, Vector2f(2, 2), Vector2f(0.5f, 0)); },
         [](Material& m, int32_t n) {
             const MorvaTexEnv* e = m.GetSavedProperties().FindTexEnv(FastPropertyName(n));
             return e->m_Scale.x == 2.0f && e->m_Offset.x == 0.5f;
         },
         [&](const SharedMaterialData& d, int32_t n) { return texST(d, n, 2.0f, 0.5f); },
         [](Material& m, int32_t n) { m.GetSavedProperties().TexEnvEntry(FastPropertyName(n)); }},
        {"SetTextureScaleOffsetComponent", [](Material& m, int32_t n) { m.SetTextureScaleOffsetComponent(n, 2, 0.25f); },
         [](Material& m, int32_t n) { return m.GetSavedProperties().FindTexEnv(FastPropertyName(n))->m_Offset.x == 0.25f; },
         [&](const SharedMaterialData& d, int32_t n) { return texST(d, n, 1.0f, 0.25f); },
         [](Material& m, int32_t n) { m.GetSavedProperties().TexEnvEntry(FastPropertyName(n)); }},
    };
    for (const Case& c : cases)
    {
        // Runs every setter on a fresh material, first without and then with a saved entry. In
        // both rounds the runtime value must change and the number of saved entries must stay the
        // same.
        for (int withSaved = 0; withSaved < 2; ++withSaved)
        {
            const int32_t name = ID((std::string("_Set_") + c.name).c_str());
            Material* m = MakeMaterial(m_Shader);
            if (c.name == std::string("SetTextureScaleOffset") || c.name == std::string("SetTextureScaleOffsetComponent"))
            {
                // Scale and offset live with a texture property the runtime sheet holds.
                SharedMaterialData* data = m->AcquireSharedData();
                data->Release();
                const_cast<SharedMaterialData*>(m->GetSharedData())->properties.FindOrAddTexture(name);
            }
            if (withSaved && c.addSaved)
                c.addSaved(*m, name);
            // Counted after the entry was prepared, so the comparison covers the setter alone. The
            // three kinds are summed, which also catches an entry added to the wrong one.
            const size_t savedCount = m->GetSavedProperties().m_Floats.size() + m->GetSavedProperties().m_Colors.size() +
                                      m->GetSavedProperties().m_TexEnvs.size();
            c.set(*m, name);
            EXPECT_TRUE(c.runtimeChanged(*m->GetSharedData(), name)) << c.name << " saved " << withSaved;
            const size_t after = m->GetSavedProperties().m_Floats.size() + m->GetSavedProperties().m_Colors.size() +
                                 m->GetSavedProperties().m_TexEnvs.size();
            EXPECT_EQ(after, savedCount) << c.name << ": saved entries are never added";
            // The check runs only where an entry was prepared: the savedChanged functions
            // dereference their lookup without testing for null.
            if (withSaved && c.savedChanged)
            {
                EXPECT_TRUE(c.savedChanged(*m, name)) << c.name;
            }
        }
    }
}

TEST_F(MaterialTest, OnlyNamesTheStateOrTheShadowCasterReadMarkTheRenderStateStale)
{
    struct Case
    {
        const char* name;
        bool stale;
    };
    // _Cull is read by the base pass and _ShadowBias by the shadow caster, so both matter.
    // _Glossiness belongs to the shader but to no state value, and _Unknown to nothing at all.
    const Case cases[] = {{"_Cull", true}, {"_ShadowBias", true}, {"_Glossiness", false}, {"_Unknown", false}};
    for (const Case& c : cases)
    {
        Material* m = MakeMaterial(m_Shader);
        ASSERT_FALSE(m->GetSharedData()->IsRenderStateStale());
        m->SetFloat(ID(c.name), 1.0f);
        EXPECT_EQ(m->GetSharedData()->IsRenderStateStale(), c.stale) << c.name;
        // Acquiring brings the hashes up to date.
        const uint32_t before = m->GetSharedData()->stateKey;
        SharedMaterialData* data = m->AcquireSharedData();
        EXPECT_FALSE(data->IsRenderStateStale());
        if (c.name == std::string("_Cull"))
        {
            EXPECT_NE(data->stateKey, before) << "the state key follows the value";
        }
        // Every acquire needs its release. While the reference is out, a later set would leave
        // this data behind and continue on a copy.
        data->Release();
    }
}

TEST_F(MaterialTest, ASetFloatTheSavedPropertiesLackIsLostAtTheNextBuild)
{
    Material* m = MakeMaterial(m_Shader);
    // No saved entry exists for _Extra, so the value lands in the runtime sheet alone. _Glossiness
    // does have one, taken from the shader's defaults, and 0.75 is stored on both sides.
    m->SetFloat(ID("_Extra"), 3.0f);
    m->SetFloat(ID("_Glossiness"), 0.75f);
    EXPECT_EQ(m->GetFloat(ID("_Extra")), 3.0f);
    // The runtime sheet is made again from the saved values. Whatever lived only in the old sheet
    // is gone, and reading it gives 0 and not an error.
    m->BuildRuntimeProperties();
    EXPECT_EQ(m->GetFloat(ID("_Extra")), 0.0f);
    EXPECT_FALSE(m->HasProperty(ID("_Extra")));
    EXPECT_EQ(m->GetFloat(ID("_Glossiness")), 0.75f) << "a saved value survives";
}

TEST_F(MaterialTest, SetShaderResetsTheQueueAndDropsRenderType)
{
    Material* m = MakeMaterial(m_Shader);
    const int32_t renderType = Pictrix::GetShaderTagID("RenderType");
    // 0 is what GetOverrideTag returns when there is no override. Were the tag's own id 0, the
    // checks below could not be trusted to mean anything.
    ASSERT_NE(renderType, 0);
    m->SetOverrideTag(renderType, Pictrix::GetShaderTagID("Opaque"));
    m->SetOverrideTag(Pictrix::GetShaderTagID("Other"), Pictrix::GetShaderTagID("Kept"));
    m->SetCustomRenderQueue(3100);
    EXPECT_EQ(m->GetRenderQueue(), 3100);
    Shader* other = MakeShader("Test/Other");
    m->SetShader(other);
    // -1 stands for no custom queue, and GetRenderQueue then falls back to the shader's. The
    // switch thus discards the 3100 set above, so a queue meant to last has to be set after
    // SetShader.
    EXPECT_EQ(m->GetCustomRenderQueue(), -1);
    EXPECT_EQ(m->GetRenderQueue(), 2000) << "the new shader's queue";
    EXPECT_EQ(m->GetOverrideTag(renderType), 0);
    EXPECT_EQ(m->GetOverrideTag(Pictrix::GetShaderTagID("Other")), Pictrix::GetShaderTagID("Kept"));
    EXPECT_EQ(m->GetSharedData()->shader, other);
}

// [SECTION] Renderer instances
TEST_F(MaterialTest, AnInstanceForARendererIsMadeOnceAndNamedAfterItsSource)
{
    // Outside play the same call logs a warning about leaked materials, which the next test
    // covers.
    g_IsWorldPlayingThisFrame = true;
    Material* source = MakeMaterial(m_Shader);
    source->SetName("Wood");
    source->EnableKeyword("_FOG");
    source->SetFloat(ID("_Glossiness"), 0.8f);
    // The renderer is given by id alone; no object with the id -40 is made here.
    Material* first = Material::GetInstanceForRenderer(source, -40, false);
    Own(first);
    ASSERT_NE(first, source);
    EXPECT_STREQ(first->GetName(), "Wood (Instance)");
    EXPECT_EQ(first->GetOwnerRenderer(), -40);
    EXPECT_EQ(first->GetSharedData()->owner, first->GetInstanceID());
    // The instance has data of its own, so changing it leaves the source and other users of the
    // source as they were.
    EXPECT_NE(first->GetSharedData(), source->GetSharedData());
    EXPECT_EQ(first->GetShaderKeywords(), core::string("_FOG"));
    EXPECT_EQ(first->GetFloat(ID("_Glossiness")), 0.8f);
    // Asking again with the instance itself and the same renderer returns it unchanged. Without
    // this a repeated call would pile up copies with ever longer names.
    EXPECT_EQ(Material::GetInstanceForRenderer(first, -40, false), first);
}

TEST_F(MaterialTest, AnInstanceMadeOutsidePlayLogsTheLeakUnlessAllowed)
{
    const char* kLeak = "Instantiating material due to calling renderer.material during edit mode. This will leak "
                        "materials into the scene. You most likely want to use renderer.sharedMaterial instead.";
    Material* source = MakeMaterial(m_Shader);
    for (int allowed = 0; allowed < 2; ++allowed)
    {
        // A new capture for each round, so the message of the first round cannot be found in the
        // second.
        threads_test::LogCapture log;
        g_IsWorldPlayingThisFrame = false;
        // Different renderer ids, -50 and -51, keep the two rounds apart.
        Material* copy = Material::GetInstanceForRenderer(source, -50 - allowed, allowed != 0);
        Own(copy);
        EXPECT_NE(copy, nullptr) << "the copy is made anyway";
        EXPECT_EQ(log.Contains(kLeak), allowed == 0);
    }
    // The flag is global to the process, so it is set back for the tests that follow.
    g_IsWorldPlayingThisFrame = true;
}

// [SECTION] Keywords
TEST_F(MaterialTest, KeywordsJoinSortedWithOneSpaceInEitherOrder)
{
    Material* ab = MakeMaterial(m_Shader);
    ab->EnableKeyword("KW_ALPHA");
    ab->EnableKeyword("KW_BETA");
    Material* ba = MakeMaterial(m_Shader);
    // Enabled in the opposite order. Equal strings mean that the order of the calls leaves no
    // trace in the stored form.
    ba->EnableKeyword("KW_BETA");
    ba->EnableKeyword("KW_ALPHA");
    EXPECT_EQ(ab->GetShaderKeywords(), core::string("KW_ALPHA KW_BETA"));
    EXPECT_EQ(ba->GetShaderKeywords(), ab->GetShaderKeywords());
    // Keywords take part in the render state's hashes, so enabling one marks them stale just as a
    // state property does.
    EXPECT_TRUE(ab->GetSharedData()->IsRenderStateStale());

    ab->DisableKeyword("KW_NEVER_SEEN_BEFORE");
    EXPECT_EQ(ab->GetShaderKeywords(), core::string("KW_ALPHA KW_BETA"));
    EXPECT_GE(GetOrCreateKeyword("KW_NEVER_SEEN_BEFORE"), 0) << "disabling registers the name";
    ab->DisableKeyword("KW_ALPHA");
    EXPECT_EQ(ab->GetShaderKeywords(), core::string("KW_BETA"));
}

// [SECTION] Snapshots
TEST_F(MaterialTest, ASnapshotAJobHoldsNeverChangesUnderLaterSets)
{
    Material* m = MakeMaterial(m_Shader);
    m->SetFloat(ID("_Glossiness"), 0.1f);
    SharedMaterialData* held = m->AcquireSharedData();
    // Acquiring copies nothing; it adds a holder to the data the material uses. The copy is put
    // off until the first change.
    EXPECT_EQ(held, m->GetSharedData());
    // This first set finds two holders, the job and the material, and moves the material to a
    // copy. The keyword and the shader change then work on that copy, so the held data keeps 0.1,
    // its keyword set and its shader.
    m->SetFloat(ID("_Glossiness"), 0.9f);
    m->EnableKeyword("KW_LATER");
    m->SetShader(MakeShader("Test/Later"));
    EXPECT_NE(held, m->GetSharedData()) << "the material moved to a copy";
    EXPECT_EQ(RuntimeFloat(*held, "_Glossiness"), 0.1f);
    EXPECT_FALSE(held->keywords.IsEnabled(GetOrCreateKeyword("KW_LATER")));
    EXPECT_EQ(held->shader, m_Shader);
    // The count went from two to one when the material let go, so the release below is the last
    // one; held must not be used after it.
    EXPECT_EQ(held->GetReferenceCount(), 1) << "the job is its only holder now";
    held->Release();

    // Without another holder the data is changed in place.
    const SharedMaterialData* own = m->GetSharedData();
    m->SetFloat(ID("_Glossiness"), 0.3f);
    EXPECT_EQ(m->GetSharedData(), own);
}

// [SECTION] CRC
TEST_F(MaterialTest, ComputeCRCIsZlibsCrc32OverTheDocumentedLayout)
{
    Material* m = MakeMaterial(m_Shader);
    m->EnableKeyword("KW_CRC");
    // Emptied so that exactly one colour remains, which gives the fixed 20 bytes, 4 for the name
    // and 16 for the value, in the size check.
    m->GetSavedProperties().m_Colors.clear();
    m->GetSavedProperties().ColorEntry(FastPropertyName(ID("_Color"))) = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    MorvaTexEnv& tex = m->GetSavedProperties().TexEnvEntry(FastPropertyName(ID("_MainTex")));
    tex.m_Scale = Vector2f(2.0f, 3.0f);
    tex.m_Offset = Vector2f(0.5f, 0.25f);
    // No texture with this id is needed: the id goes into the sum, not what it refers to.
    tex.m_Texture.SetInstanceID(1234);

    // Builds the bytes the CRC covers, independently of the material's code: shader id, keyword
    // bits, then textures, floats and colours in the order their containers hold them. Both the
    // ids and the order count, so equal values under other ids give another sum.
    auto layoutOf = [](Material& material) {
        std::vector<uint8_t> layout;
        auto add = [&](const void* p, size_t n) {
            layout.insert(layout.end(), (const uint8_t*)p, (const uint8_t*)p + n);
        };
        const int32_t shaderID = material.GetShaderInstanceID();
        add(&shaderID, 4);
        add(material.GetSharedData()->keywords.words, 32);
        for (const auto& e : material.GetSavedProperties().m_TexEnvs)
        {
            // Gathered into a plain array first, so the bytes do not depend on how the structure
            // lays out its members.
            const float st[4] = {e.second.m_Scale.x, e.second.m_Scale.y, e.second.m_Offset.x, e.second.m_Offset.y};
            const int32_t texture = e.second.m_Texture.GetInstanceID();
            add(&e.first.index, 4);
            add(st, 16);
            add(&texture, 4);
        }
        for (const auto& e : material.GetSavedProperties().m_Floats)
        {
            add(&e.first.index, 4);
            add(&e.second, 4);
        }
        for (const auto& e : material.GetSavedProperties().m_Colors)
        {
            const float rgba[4] = {e.second.r, e.second.g, e.second.b, e.second.a};
            add(&e.first.index, 4);
            add(rgba, 16);
        }
        return layout;
    };
    const std::vector<uint8_t> layout = layoutOf(*m);
    // 4 for the shader id, 32 for the keywords, 4 + 16 + 4 = 24 for a texture, 4 + 4 = 8 for a
    // float and 20 for the one colour. Comparing the size first separates a wrong layout from a
    // wrong sum.
    EXPECT_EQ(layout.size(), 4u + 32u + 24u * m->GetSavedProperties().m_TexEnvs.size() +
                                 8u * m->GetSavedProperties().m_Floats.size() + 20u);
    const uint32_t expected = (uint32_t)crc32(0, layout.data(), (uInt)layout.size());
    EXPECT_EQ(m->ComputeCRC(), expected);

    // Saved values longer than the CRC's gathering block.
    Material* large = MakeMaterial(m_Shader);
    // 700 floats of 8 bytes make 5600, past the 5000 asserted below, so the sum has to be carried
    // across several blocks. Restarting it at a block's edge would give a different result.
    for (int i = 0; i < 700; ++i)
        large->GetSavedProperties().FloatEntry(FastPropertyName(ID(("_CrcFloat" + std::to_string(i)).c_str()))) = (float)i;
    const std::vector<uint8_t> largeLayout = layoutOf(*large);
    ASSERT_GT(largeLayout.size(), 5000u);
    EXPECT_EQ(large->ComputeCRC(), (uint32_t)crc32(0, largeLayout.data(), (uInt)largeLayout.size()));
    // Works because _Glossiness has a saved entry. A float held by the runtime sheet alone is not
    // among the bytes laid out above.
    m->SetFloat(ID("_Glossiness"), 0.123f);
    EXPECT_NE(m->ComputeCRC(), expected) << "a saved value is covered";
}

// [SECTION] Built-in materials and shader loss
TEST_F(MaterialTest, TheDefaultMaterialUsesStandardElseTheErrorShader)
{
    Material* fallback = GetDefaultMaterial();
    // The default material is made outside the scene, so it has to be entered for destruction by
    // hand.
    Own(fallback);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetShader(), m_ErrorShader) << "no \"Standard\" yet";
    EXPECT_EQ(fallback->GetHideFlags(), 61);
    EXPECT_EQ(GetDefaultMaterial(), fallback) << "made once";

    // The choice of shader is made once and then cached. Without forgetting it, the material on
    // the error shader would be returned even though "Standard" is there now.
    ForgetBuiltinMaterials();
    Shader* standard = MakeShader("Standard");
    Material* made = GetDefaultMaterial();
    Own(made);
    EXPECT_EQ(made->GetShader(), standard);
    EXPECT_STREQ(made->GetName(), "Standard");

    Material* blank = GetBlankMaterial();
    Own(blank);
    EXPECT_EQ(blank->GetShaderInstanceID(), kInstanceIDNone);
    EXPECT_EQ(blank->GetHideFlags(), 61);
    // A null material's renderer instance copies the default one.
    g_IsWorldPlayingThisFrame = true;
    Material* instance = Material::GetInstanceForRenderer(nullptr, -60, false);
    Own(instance);
    EXPECT_STREQ(instance->GetName(), "Standard (Instance)");
}

TEST_F(MaterialTest, DestroyingItsShaderMovesAMaterialToTheErrorShader)
{
    Shader* doomed = MakeShader("Test/Doomed");
    Material* m = MakeMaterial(doomed);
    // A second material on another shader shows that the switch reaches just the users of the
    // destroyed one.
    Material* other = MakeMaterial(m_Shader);
    ASSERT_EQ(m->GetSharedData()->shader, doomed);
    // Destroyed before the test ends. Its id stays in the scene's list, where TearDown looks it
    // up, finds null and skips it.
    Destroy(doomed);
    EXPECT_EQ(m->GetSharedData()->shader, m_ErrorShader);
    EXPECT_EQ(m->GetShader(), m_ErrorShader);
    EXPECT_EQ(other->GetSharedData()->shader, m_Shader) << "other materials keep theirs";
}

TEST_F(MaterialTest, AMaterialBuiltBeforeItsShaderWasFoundTakesTheShaderOnceItIsThere)
{
    // A loaded shader read but not yet entered in the instance-ID table (a scene's shaders
    // are integrated after the scene's materials).
    using namespace ParsedShaderTest;
    SerializedShader form = Form("Test/Late", {Sub({Pass("P0", "ALWAYS")})});
    // A property that the first shader does not have. Finding it later shows that the material was
    // built anew from the late shader and did not merely have its shader pointer exchanged.
    AddProperty(form, "_Lateness", 2, 0.25f);
    const InstanceID lateID = 2000000002;
    ASSERT_EQ(Object::IDToPointer(lateID), nullptr);
    // Created as a loading thread would do it: the object exists, but looking up its id does not
    // find it until RegisterLoadedObject has run.
    Shader* late = static_cast<Shader*>(
        Object::CreateInstanceOfType(::TypeOf<Shader>(), lateID, kMemShader, kCreateObjectFromNonMainThread));
    ASSERT_NE(late, nullptr);
    *late->GetParsedForm() = form;
    late->SetName("Test/Late");
    late->AwakeAfterLoadThreaded();

    Material* m = MakeMaterial(m_Shader);
    // The pointer is valid, yet the material reaches its shader by id. As the id leads nowhere so
    // far, it is built on the error shader and remembers which one it wants.
    m->SetShader(late);
    ASSERT_EQ(m->GetSharedData()->shader, m_ErrorShader);
    EXPECT_EQ(m->AcquireSharedDataIfBuilt(), nullptr) << "a job leaves it to the main thread";
    SharedMaterialData* before = m->AcquireSharedData();
    EXPECT_EQ(before->shader, m_ErrorShader) << "still missing: the error shader";
    before->Release();

    {
        // The instance-ID table is changed under its lock. The block ends before AwakeAfterLoad,
        // so the lock is not held while the shader wakes.
        ObjectTableAutoLock lock;
        late->RegisterLoadedObject();
    }
    late->AwakeAfterLoad(0);
    // Entered only now because TearDown finds objects through the table, where the shader has just
    // been registered.
    Own(late);
    // This acquire notices that the wanted shader can be found and rebuilds the material. The
    // earlier one could not, and returned the error shader's data.
    SharedMaterialData* after = m->AcquireSharedData();
    EXPECT_EQ(after->shader, late);
    EXPECT_FLOAT_EQ(RuntimeFloat(*after, "_Lateness"), 0.25f) << "built from the late shader's defaults";
    after->Release();
    SharedMaterialData* ready = m->AcquireSharedDataIfBuilt();
    ASSERT_NE(ready, nullptr) << "built on its own shader, a job may take it";
    EXPECT_EQ(ready->shader, late);
    ready->Release();
}

// [SECTION] Copies, remapping and passes
TEST_F(MaterialTest, CopiesCarryTheSourcesValuesAndSettings)
{
    Material* source = MakeMaterial(m_Shader);
    source->SetName("Source");
    source->SetFloat(ID("_Glossiness"), 0.9f);
    source->EnableKeyword("KW_COPY");
    source->SetCustomRenderQueue(2600);
    source->SetLightmapFlags(1);
    source->SetOverrideTag(Pictrix::GetShaderTagID("RenderType"), Pictrix::GetShaderTagID("Cutout"));

    Material* copy = Material::CreateMaterialCopy(*source, 0);
    Own(copy);
    // A plain copy keeps the name as it is; the " (Instance)" ending belongs to copies made for a
    // renderer.
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetFloat(ID("_Glossiness")), 0.9f);
    EXPECT_EQ(copy->GetShaderKeywords(), core::string("KW_COPY"));
    // The keyword string and the bits the passes use are kept separately, so both are checked.
    EXPECT_TRUE(copy->GetSharedData()->keywords.IsEnabled(GetOrCreateKeyword("KW_COPY")));
    EXPECT_EQ(copy->GetRenderQueue(), 2600);
    EXPECT_EQ(copy->GetLightmapFlags(), 1u);
    EXPECT_EQ(copy->GetOverrideTag(Pictrix::GetShaderTagID("RenderType")), Pictrix::GetShaderTagID("Cutout"));

    Material* target = MakeMaterial(MakeShader("Test/Target"));
    // A vector has no saved entry, so it can reach the target only through the runtime sheet. A
    // copy that rebuilt the sheet from the saved values would lose it. Read as a colour, its third
    // component appears as b, which is 3.
    source->SetVector(ID("_RuntimeOnly"), Vector4f(1, 2, 3, 4));
    target->CopyPropertiesFrom(*source);
    EXPECT_EQ(target->GetColor(ID("_RuntimeOnly")).b, 3.0f) << "the runtime sheet is copied whole";
    EXPECT_EQ(*target->GetSavedProperties().FindFloat(FastPropertyName(ID("_Glossiness"))), 0.9f);
    // The target's hashes were made for its former values, so they must be marked stale and
    // renewed at the next acquire.
    EXPECT_TRUE(target->GetSharedData()->IsRenderStateStale());
    EXPECT_EQ(target->GetRenderQueue(), 2600);
}

TEST_F(MaterialTest, RemappingVisitsTheShaderAndEverySavedTexture)
{
    Material* m = MakeMaterial(m_Shader);
    m->GetSavedProperties().TexEnvEntry(FastPropertyName(ID("_MainTex"))).m_Texture.SetInstanceID(4242);
    // Notes every id it is asked about and exchanges one of them. Returning the old id leaves a
    // reference as it was, so the shader survives the pass.
    struct Remap : GenerateIDFunctor
    {
        std::vector<InstanceID> seen;
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
        {
            seen.push_back(oldID);
            return oldID == 4242 ? 4343 : oldID;
        }
    } remap;
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &remap);
    m->TransferRemapPPtr(transfer);
    // The order is part of the check: the shader comes first, then the textures.
    // CollectDependencies below follows the same order and already reports the exchanged id.
    EXPECT_EQ(remap.seen, (std::vector<InstanceID>{m_Shader->GetInstanceID(), 4242}));
    EXPECT_EQ(m->GetSavedProperties().FindTexEnv(FastPropertyName(ID("_MainTex")))->m_Texture.GetInstanceID(), 4343);

    dynamic_array<InstanceID> dependencies(kMemTest);
    m->CollectDependencies(dependencies);
    ASSERT_EQ(dependencies.size(), 2u);
    EXPECT_EQ(dependencies[0], m_Shader->GetInstanceID());
    EXPECT_EQ(dependencies[1], 4343);
}

namespace
{
    // What the last applied pass was handed.
    struct SeenPass
    {
        int subShader, pass;
        uint32_t stateKey;
        const ShaderPropertySheet* sheet;
        bool materialKeyword, globalKeyword;
        // The hook is a plain function pointer and cannot carry an object along, so the record is
        // static. It keeps the latest call alone.
        static SeenPass last;

        static int Apply(Shader&, int subShader, int pass, uint32_t stateKey, const ShaderPropertySheet* sheet,
                         ShaderPassContext& context, int)
        {
            last.subShader = subShader;
            last.pass = pass;
            last.stateKey = stateKey;
            last.sheet = sheet;
            // The keywords are looked up during the call. Afterwards the context has its own set
            // back and the material's keyword could no longer be seen.
            last.materialKeyword = context.keywords.IsEnabled(GetOrCreateKeyword("KW_MATERIAL"));
            last.globalKeyword = context.keywords.IsEnabled(GetOrCreateKeyword("KW_GLOBAL"));
            // An arbitrary result that the test expects back from ApplyPass, which shows that the
            // hook's return value is handed on.
            return 0x9;
        }
    };
    SeenPass SeenPass::last{};
}

namespace
{
    // Records every call and makes a program for every type, so built passes have variants.
    class ProgramRecordingDevice : public RecordingGfxDevice
    {
    public:
        // Lets the base record the call, then supplies a program if the base gave none. Anything
        // the base does create is returned unchanged.
        GpuProgram* CreateGpuProgram(int type, const void* source, size_t size, CreateGpuProgramOutput& output) override
        {
            GpuProgram* none = RecordingGfxDevice::CreateGpuProgram(type, source, size, output);
            return none != nullptr ? none : MORVA_NEW(GpuProgram, kMemGfxDevice)();
        }
    };
}

TEST_F(MaterialTest, WithoutAHookAPassIsAppliedByTheRuntimeShadersPass)
{
    ProgramRecordingDevice device;
    // Installed before the shader is made, because the passes have their programs created by the
    // device that is current.
    SetGfxDevice(&device);
    using namespace ParsedShaderTest;
    Shader* shader = MakeShader(Form("Test/Applied", {Sub({Pass("P0", "ALWAYS")})}));
    Material* m = MakeMaterial(shader);
    ShaderPassContext context;
    // Building the shader may have called the device already. Clearing the log leaves the counts
    // below to ApplyPass alone.
    device.ClearLog();
    EXPECT_NE(m->ApplyPass(0, context, 0, 0), -1) << "the vertex variant's channels";
    EXPECT_EQ(device.CountCalls("SetShadersThreadable"), 1) << "the pass's programs reach the device";
    EXPECT_EQ(device.CountCalls("SetRasterState"), 1) << "and its state";
    EXPECT_EQ(m->ApplyPass(5, context, 0, 0), -1) << "a pass the shader lacks";
    // Still one call: a pass that does not exist is turned down before anything is sent to the
    // device.
    EXPECT_EQ(device.CountCalls("SetShadersThreadable"), 1);
    // Its programs go back to the device that made them.
    Destroy(m);
    Destroy(shader);
    SetGfxDevice(nullptr);
}

TEST_F(MaterialTest, APassSeesTheMaterialsKeywordsAndTheContextGetsItsOwnBack)
{
    // Replaces the real pass application for the whole process, hence the reset to null below,
    // after which the other tests get the ordinary path again.
    SetShaderPassApplyFunction(&SeenPass::Apply);
    Material* m = MakeMaterial(m_Shader);
    m->EnableKeyword("KW_MATERIAL");
    ShaderPassContext context;
    context.keywords.Enable(GetOrCreateKeyword("KW_GLOBAL"));
    EXPECT_EQ(m->ApplyPass(1, context, 0, 0), 0x9);
    EXPECT_EQ(SeenPass::last.pass, 1);
    EXPECT_TRUE(SeenPass::last.materialKeyword);
    EXPECT_TRUE(SeenPass::last.globalKeyword);
    // Compares addresses: the pass is given the material's own sheet and not a copy, so that sheet
    // must stay in place while the pass is applied.
    EXPECT_EQ(SeenPass::last.sheet, &m->GetSharedData()->properties);
    EXPECT_EQ(SeenPass::last.stateKey, m->GetSharedData()->stateKey);
    EXPECT_FALSE(m->GetSharedData()->IsRenderStateStale()) << "the stale keyword change was hashed first";
    EXPECT_FALSE(context.keywords.IsEnabled(GetOrCreateKeyword("KW_MATERIAL"))) << "the context's set comes back";
    EXPECT_EQ(m->ApplyPass(5, context, 0, 0), -1) << "a pass the shader lacks";
    SetShaderPassApplyFunction(nullptr);

    // Only built, fresh data is handed out without a build.
    m->SetFloat(ID("_Cull"), 0.0f);
    EXPECT_EQ(m->AcquireSharedDataIfBuilt(), nullptr);
    // Acquired and released just to have the data rebuilt. The call before refused because the
    // change to _Cull had left it stale; the one after finds it fresh.
    m->AcquireSharedData()->Release();
    SharedMaterialData* fresh = m->AcquireSharedDataIfBuilt();
    ASSERT_NE(fresh, nullptr);
    fresh->Release();
    EXPECT_GT(m->GetRuntimeMemorySize(), 152);
    m->ClearRuntimeSheet();
    EXPECT_EQ(m->AcquireSharedDataIfBuilt(), nullptr);
}

TEST_F(MaterialTest, TheReleaseAtQuitForgetsTheCachedMaterialsWithoutDestroyingThem)
{
    Material* first = GetDefaultMaterial();
    // The release drops the cached pointers without destroying the objects, so the test has to see
    // to their destruction itself.
    Own(first);
    Material* blank = GetBlankMaterial();
    Own(blank);
    ReleaseAllMaterialGraphicsState();
    EXPECT_EQ(Object::IDToPointer(first->GetInstanceID()), first) << "not destroyed";
    Material* second = GetDefaultMaterial();
    Own(second);
    // The first material is still alive, so a new one cannot have been given its address. That
    // makes different pointers proof of a different object.
    EXPECT_NE(second, first) << "forgotten: the next call makes one anew";
    Material* secondBlank = GetBlankMaterial();
    Own(secondBlank);
    EXPECT_NE(secondBlank, blank);
}

}  // namespace material_tests
