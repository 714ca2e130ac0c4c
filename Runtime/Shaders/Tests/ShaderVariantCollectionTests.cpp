// Shader variant collections: their stored form, and warm-up on the recording device.
#include <gtest/gtest.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"

namespace shader_variant_collection_tests
{

using namespace MaterialTest;

namespace
{
    // One call of the pass apply function: which pass was asked for, and whether the KW_WARM
    // keyword was enabled at that moment.
    struct AppliedPass
    {
        int subShader;
        int pass;
        bool keyword;
    };
    // RecordApply is installed as a plain function and carries no state of its own, so its log and
    // settings live at file level. SetUp resets all three for every test.
    std::vector<AppliedPass> s_Applied;
    int s_RefusedPass = -1;
    int s_KeywordIndex = -1;

    int RecordApply(Shader&, int subShader, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext& context,
                    int)
    {
        // The call is logged before the refusal is decided, so a refused pass counts in s_Applied
        // though it draws nothing. Only the pass index is compared, so a refusal hits that index
        // in every sub-shader.
        s_Applied.push_back(AppliedPass{subShader, pass, context.keywords.IsEnabled(s_KeywordIndex)});
        return pass == s_RefusedPass ? -1 : 0x9;
    }

    // Warm-up is observed at two points: s_Applied shows which passes were tried and with which
    // keyword, and the recording device's log shows which of them led to a draw. The shader, the
    // keyword and the apply function are set up anew for each test.
    class WarmUpTest : public ShaderScene
    {
    protected:
        void SetUp() override
        {
            ShaderScene::SetUp();
            SetGfxDevice(&m_Device);
            SetShaderPassApplyFunction(RecordApply);
            s_Applied.clear();
            s_RefusedPass = -1;
            s_KeywordIndex = GetOrCreateKeyword("KW_WARM");
            // Sub-shader 0: passes of types 4, 4 and 5; sub-shader 1: 4 and 8.
            using namespace ParsedShaderTest;
            // The second sub-shader has an LOD of 300, so a global maximum below that leaves its
            // two passes out.
            m_Shader = MakeShader(Form("Test/Warm", {Sub({Pass("A", "FORWARDBASE"), Pass("B", "FORWARDBASE"), Pass("C", "FORWARDADD")}),
                                                     Sub({Pass("D", "FORWARDBASE"), Pass("E", "SHADOWCASTER")}, 300)}));
        }
        void TearDown() override
        {
            SetShaderPassApplyFunction(nullptr);
            // The maximum LOD is global and one test lowers it. The largest int stands for no
            // limit and is put back for later tests.
            Pictrix::SetGlobalMaximumLOD(2147483647);
            SetGfxDevice(nullptr);
            ShaderScene::TearDown();
        }
        // Makes a new collection with a single variant of m_Shader. Since a collection warms up
        // only once, each measurement needs a fresh one.
        ShaderVariantCollection* Collection(int passType)
        {
            ShaderVariantCollection* collection = Make<ShaderVariantCollection>();
            ShaderVariantInfo variant;
            variant.passType = passType;
            variant.keywords.Enable(s_KeywordIndex);
            collection->GetShaders()[PPtr<Shader>(m_Shader)].variants.push_back(variant);
            return collection;
        }
        RecordingGfxDevice m_Device;
        Shader* m_Shader = nullptr;
    };
}

TEST_F(WarmUpTest, APassTypeDrawsEveryMatchingNormalPassOfTheSubShadersWithinTheLOD)
{
    struct Case
    {
        int passType;
        int maximumLOD;
        int draws;
    };
    // Type 4 matches A, B and D and gives 3 draws; with a maximum LOD of 200 the second sub-shader
    // drops out and A and B remain. Type 5 matches only C. Types 14 and -1 match no pass, which is
    // not an error.
    const Case cases[] = {{4, 2147483647, 3}, {4, 200, 2}, {5, 2147483647, 1}, {14, 2147483647, 0}, {-1, 2147483647, 0}};
    for (const Case& c : cases)
    {
        Pictrix::SetGlobalMaximumLOD(c.maximumLOD);
        // Both logs accumulate, so they are cleared for each case; otherwise the counts would
        // include earlier draws.
        s_Applied.clear();
        m_Device.ClearLog();
        Collection(c.passType)->WarmUp();
        EXPECT_EQ((int)s_Applied.size(), c.draws) << c.passType << " " << c.maximumLOD;
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), c.draws) << c.passType << " " << c.maximumLOD;
        for (const AppliedPass& applied : s_Applied)
            EXPECT_TRUE(applied.keyword) << "the variant's keywords select the program";
    }
}

TEST_F(WarmUpTest, APassThatCannotBeAppliedOrIsNotNormalDrawsNothing)
{
    // Pass B becomes a grab pass and is skipped before the apply function is reached. A and D both
    // have index 0 and are refused, so two calls are logged and nothing is drawn.
    GetShaderPass(*m_Shader, 0, 1)->SetKind(Pictrix::kPassGrab);
    s_RefusedPass = 0;
    Collection(4)->WarmUp();
    EXPECT_EQ(s_Applied.size(), 2u) << "passes 0 of both sub-shaders are applied";
    EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 0);
}

TEST_F(WarmUpTest, TheSecondWarmUpDrawsNothingAlsoAfterADeviceThatCouldNotRender)
{
    ShaderVariantCollection* collection = Collection(4);
    // On a device that cannot render, the frame is still begun and ended, but no pass is applied.
    // The collection counts as warmed up all the same, so the second call returns before it begins
    // another frame, even though the device has recovered.
    m_Device.SetValidState(false);
    collection->WarmUp();
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
    EXPECT_TRUE(s_Applied.empty());
    m_Device.SetValidState(true);
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_TRUE(s_Applied.empty());
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);

    // A new collection on the now valid device draws A, B and D, and repeating the call leaves the
    // count at 3.
    ShaderVariantCollection* valid = Collection(4);
    valid->WarmUp();
    EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 3);
    valid->WarmUp();
    EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 3);
}

TEST_F(WarmUpTest, OnTheNullRendererAFrameBeginsAndEndsWithoutADraw)
{
    m_Device.SetRendererKind(4);
    Collection(4)->WarmUp();
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 0);
    // Not even the apply function is reached, so the missing draws are not due to refused passes.
    EXPECT_TRUE(s_Applied.empty());
}

TEST_F(WarmUpTest, TheGraphicsStartUpWarmsThePreloadedCollectionsThatResolve)
{
    ShaderVariantCollection* listed = Collection(5);
    ShaderVariantCollection* unlisted = Collection(5);
    // The slot is shared by the whole process, so its content is kept and put back at the end. The
    // checks in between are all EXPECT, so a failure does not skip the restore.
    GameManager* saved = GetGameManagerIfExists(kGraphicsSettingsSlot);
    SetGameManager(kGraphicsSettingsSlot, nullptr);
    WarmUpPreloadedShaders();
    EXPECT_FALSE(listed->IsWarmedUp()) << "nothing without graphics settings";

    GraphicsSettings* settings = static_cast<GraphicsSettings*>(Object::CreateInstanceOfType(
        ::TypeOf<GraphicsSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    Own(settings);
    PPtr<ShaderVariantCollection> gone;
    // An ID that resolves to no object. It is listed first, so the warm-up has to step over it to
    // reach the real collection.
    gone.SetInstanceID(-987654);
    settings->GetPreloadedShaders().push_back(gone);
    settings->GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>(listed));
    SetGameManager(kGraphicsSettingsSlot, settings);
    WarmUpPreloadedShaders();
    EXPECT_TRUE(listed->IsWarmedUp());
    EXPECT_FALSE(unlisted->IsWarmedUp());
    // Type 5 matches one pass, so one draw means that exactly one collection was warmed.
    EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 1);
    SetGameManager(kGraphicsSettingsSlot, saved);
}

TEST(ShaderVariantCollectionForm, AShaderListedTwiceKeepsItsFirstListAndKeywordTextIsNormalised)
{
    const int a = GetOrCreateKeyword("KW_FORM_A");
    const int b = GetOrCreateKeyword("KW_FORM_B");
    ShaderFormTest::ByteBuilder bytes;
    // The stored form is the name and the number of shaders, then for each shader its reference,
    // its number of variants, and for each variant the keyword text and the pass type.
    bytes.Text("Coll").U32(2);
    // Two spaces separate the keywords here; the written form further down has one, because the
    // text is rebuilt from the parsed keywords.
    bytes.Ref(7).U32(1).Text("KW_FORM_A  KW_FORM_B").I32(4);
    // The same reference again, now with two variants. If the lists were merged there would be
    // three variants, and if the later one replaced the earlier there would be two; one shows that
    // the first was kept.
    bytes.Ref(7).U32(2).Text("").I32(1).Text("").I32(2);
    ShaderVariantCollection* collection =
        MORVA_NEW(ShaderVariantCollection, kMemShader)(kMemShader, kCreateObjectDefault);
    collection->AssignNewInstanceID();
    ASSERT_TRUE(ReadObjectFromMemory(*collection, ShaderFormTest::ToArray(bytes.bytes)));
    ASSERT_EQ(collection->GetShaders().size(), 1u);
    const ShaderVariantShaderInfo& info = collection->GetShaders().begin()->second;
    ASSERT_EQ(info.variants.size(), 1u) << "the first list wins";
    EXPECT_TRUE(info.variants[0].keywords.IsEnabled(a));
    EXPECT_TRUE(info.variants[0].keywords.IsEnabled(b));
    EXPECT_EQ(info.variants[0].passType, 4);
    EXPECT_FALSE(collection->IsWarmedUp());

    dynamic_array<uint8_t> written(kMemTest);
    WriteObjectToMemory(*collection, written);
    ShaderFormTest::ByteBuilder expected;
    // The duplicate is gone for good after a round trip: the shader count is now 1.
    expected.Text("Coll").U32(1).Ref(7).U32(1).Text("KW_FORM_A KW_FORM_B").I32(4);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected.bytes);

    TypeTree tree;
    GenerateTypeTree(*collection, tree);
    const std::string dump = DumpTypeTree(tree, false).c_str();
    // Only the presence of these names in the dump is checked, not their order or nesting.
    for (const char* part : {"m_Shaders", "map", "PPtr<Shader>", "ShaderInfo", "variants", "set", "VariantInfo",
                             "keywords", "passType"})
        EXPECT_NE(dump.find(part), std::string::npos) << part;
    DeleteObjectInternal(collection);
}

}  // namespace shader_variant_collection_tests
