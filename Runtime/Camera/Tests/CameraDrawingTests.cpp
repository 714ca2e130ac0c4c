// The camera drawing services on the recording device: the pixel projection over the
// screen and the image-effect blit's passes, target and invalid passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageEffects.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace camera_drawing_tests
{

namespace
{
    // The passes drawn, by index.
    std::vector<int> s_Passes;
    // Installed as the shader pass apply function, this hook only appends the pass index. The list
    // is shared by every test in the document, so a fixture clears it in SetUp and a test clears
    // it again between two blits it wants to tell apart.
    int RecordPass(Shader&, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        s_Passes.push_back(pass);
        return 0;
    }

    class PassRecordingDevice : public ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice>
    {
    public:
        // The pass hook stands in for the programs.
        bool IsShaderActive(int) const override { return true; }
    };

    // Device, graphics caps and pass hook are process-wide, so this fixture swaps them in and puts
    // them back. The derived fixtures nest their own setup inside this one and undo it before
    // calling this TearDown.
    class BlitWithMaterialTest : public MaterialTest::ShaderScene
    {
    protected:
        void SetUp() override
        {
            // The whole struct is copied, so a test may change any cap without restoring it
            // itself.
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().maxRenderbufferSize = 4096;
            GetGraphicsCaps().npotRenderTextureSupport = 2;
            for (bool& f : GetGraphicsCaps().supportsRenderTextureFormat)
                f = true;
            // The device goes in before the base SetUp and comes out after the base TearDown, so
            // the scene and its objects live entirely on the recording device.
            SetGfxDevice(&m_Device);
            ShaderScene::SetUp();
            using namespace ParsedShaderTest;
            // Two passes make 0 and 1 the valid indices and 2 the first one out of range.
            Shader* shader = MakeShader(Form("Test/Blit", {Sub({Pass("P0", "ALWAYS"), Pass("P1", "ALWAYS")})}));
            m_Material = Material::CreateMaterial(shader, 0);
            // The name is part of the expected text of the invalid pass error.
            m_Material->SetName("Blitter");
            Own(m_Material);
            m_Target = Make<RenderTexture>();
            m_Target->SetWidth(16);
            m_Target->SetHeight(16);
            SetShaderPassApplyFunction(&RecordPass);
            s_Passes.clear();
        }
        void TearDown() override
        {
            // The target is unbound first, while both the texture and the device still exist.
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            SetShaderPassApplyFunction(nullptr);
            ShaderScene::TearDown();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        // Blits without a source texture, for tests that look only at the passes drawn and the
        // target bound.
        void Blit(int pass, uint32_t flags)
        {
            Camera::BlitWithMaterial(m_Context, nullptr, m_Target, 0, m_Material, pass, flags, -1, Vector2f(1.0f, 1.0f),
                            Vector2f(0.0f, 0.0f));
        }

        GraphicsCaps m_SavedCaps;
        PassRecordingDevice m_Device;
        ShaderPassContext m_Context;
        Material* m_Material = nullptr;
        RenderTexture* m_Target = nullptr;
    };

    struct BlitCase
    {
        int pass;
        // Compared with the recorded passes as a whole, so the order counts as well as the
        // indices.
        std::vector<int> drawn;
        const char* message;  // null: none
    };
    class BlitWithMaterialPassTest : public BlitWithMaterialTest, public ::testing::WithParamInterface<BlitCase> {};

    TEST_P(BlitWithMaterialPassTest, ThePassDrawsAloneMinusOneDrawsEveryPassAndOthersAreRefused)
    {
        const BlitCase& c = GetParam();
        threads_test::LogCapture log;
        Blit(c.pass, kBlitSetRenderTarget);
        EXPECT_EQ(s_Passes, c.drawn);
        // The streamed front() is evaluated only when the expectation fails, which means there is
        // at least one message, so it never runs on an empty list.
        if (c.message == nullptr)
            EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
        else
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
    }

    // With two passes, 2 equals the pass count and tests the upper bound. The -2 case shows that
    // -1 is a special value and that negative indices in general do not mean every pass.
    INSTANTIATE_TEST_SUITE_P(Cases, BlitWithMaterialPassTest, ::testing::Values(
        BlitCase{0, {0}, nullptr},
        BlitCase{1, {1}, nullptr},
        BlitCase{-1, {0, 1}, nullptr},
        BlitCase{2, {}, "Invalid pass number (2) for Graphics.Blit (Material \"Blitter\" with 2 passes)"},
        BlitCase{-2, {}, "Invalid pass number (-2) for Graphics.Blit (Material \"Blitter\" with 2 passes)"}));

    TEST_F(BlitWithMaterialTest, TheDestinationIsBoundOnlyWhenAskedFor)
    {
        // The unbound case has to come first: the second blit leaves m_Target active, and the null
        // check would then fail. The two recorded passes at the end show that the blit without the
        // flag drew as well.
        Blit(0, 0);
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        Blit(0, kBlitSetRenderTarget);
        EXPECT_EQ(RenderTexture::GetActive(), m_Target);
        EXPECT_EQ(s_Passes.size(), 2u);
    }

    // The v coordinates of the quad's four vertices.
    std::vector<float> QuadV(const std::vector<std::string>& log)
    {
        // Lines of other calls convert fewer than three values and are skipped. x and z are read
        // only to match the whole call, and the values keep the order in which the vertices were
        // emitted.
        std::vector<float> v;
        for (const std::string& line : log)
        {
            float x, y, z;
            if (sscanf(line.c_str(), "ImmediateTexCoordAll(%f, %f, %f)", &x, &y, &z) == 3)
                v.push_back(y);
        }
        return v;
    }

    TEST_F(BlitWithMaterialTest, AnUpsideDownSourceFlipsTheQuadAndAnUprightOneDoesNot)
    {
        RenderTexture* source = Make<RenderTexture>();
        source->SetWidth(16);
        source->SetHeight(16);
        source->SetTexelSizeFlip(true);
        // A negative texel height is how the blit can tell that a source is upside down, so the
        // test stops here if the flip did not produce one.
        ASSERT_LT(source->GetTexelSize().y, 0.0f);
        m_Device.ClearLog();
        Camera::BlitWithMaterial(m_Context, source, m_Target, 0, m_Material, 0, kBlitSetRenderTarget, -1,
                                 Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        // Taking the log must also empty it, because the upright blit below is expected to yield
        // just four values. Between the two results each v becomes 1 - v: 1, 0, 0, 1 against 0, 1,
        // 1, 0.
        EXPECT_EQ(QuadV(m_Device.TakeLog()), (std::vector<float>{1, 0, 0, 1})) << "y + h at the bottom vertices";
        source->SetTexelSizeFlip(false);
        Camera::BlitWithMaterial(m_Context, source, m_Target, 0, m_Material, 0, kBlitSetRenderTarget, -1,
                                 Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        EXPECT_EQ(QuadV(m_Device.TakeLog()), (std::vector<float>{0, 1, 1, 0}));
    }

    TEST_F(BlitWithMaterialTest, TheSourceGoesOnTheBlitsOwnBlockAndSRGBWriteIsOffOnlyForTheDraw)
    {
        const int32_t mainTex = PropertyNameToIndex("_MainTex");
        RenderTexture* source = Make<RenderTexture>();
        source->SetWidth(8);
        source->SetHeight(8);
        source->Create();
        // Starting with sRGB write on makes both the switch-off and the restore visible. The log
        // is cleared afterwards so that this call is not in it.
        m_Device.SetSRGBWrite(true);
        m_Device.ClearLog();
        Camera::BlitWithMaterial(m_Context, source, m_Target, 0, m_Material, -1, kBlitSetRenderTarget | kBlitSetMainTexture,
                                 -1, Vector2f(2.0f, 2.0f), Vector2f(0.5f, 0.0f));
        const std::vector<std::string> log = m_Device.TakeLog();
        int blocks = 0;
        // rfind with start position 0 can match only at the beginning of the line, so this is a
        // prefix test. Pass -1 draws both passes of the material, hence the two blocks expected.
        for (const std::string& line : log)
            blocks += line.rfind("SetShaderPropertiesCopied(", 0) == 0 ? 1 : 0;
        EXPECT_EQ(blocks, 2) << "the block before each pass's quad";
        EXPECT_TRUE(m_Device.GetSRGBWrite()) << "put back";
        EXPECT_NE(std::find(log.begin(), log.end(), "SetSRGBWrite(false)"), log.end());
        // The lookup gives null when the material holds no value for the property. Either that or
        // a different texture proves that the source was not written to the material.
        const TexturePropertyValue* onMaterial = m_Material->GetSharedData()->properties.FindTextureValue(mainTex);
        EXPECT_TRUE(onMaterial == nullptr || onMaterial->textureID != source->GetTextureID())
            << "the material itself is not changed";
    }

    // [SECTION] Copies without a caller material: the built-in copy material the source needs.
    class BlitCopyTest : public BlitWithMaterialTest
    {
    protected:
        void SetUp() override
        {
            BlitWithMaterialTest::SetUp();
            // Copy materials are cached across calls. Dropping them here makes each test look its
            // shaders up afresh; one left from an earlier test would hide a missing shader.
            Camera::ForgetBlitCopyMaterials();
        }
        void TearDown() override
        {
            // The cache is emptied before the scene that holds the shaders is torn down.
            Camera::ForgetBlitCopyMaterials();
            BlitWithMaterialTest::TearDown();
        }
        // Copy shaders with 1, 2 and 3 passes, so the passes drawn tell which one copied.
        void MakeCopyShaders(bool plain, bool depth, bool array)
        {
            using namespace ParsedShaderTest;
            if (plain)
                MakeShader(Form("Hidden/BlitCopy", {Sub({Pass("P0", "ALWAYS")})}));
            if (depth)
                MakeShader(Form("Hidden/BlitCopyDepth", {Sub({Pass("P0", "ALWAYS"), Pass("P1", "ALWAYS")})}));
            if (array)
                MakeShader(Form("Hidden/VR/BlitCopyFromTexArray",
                                {Sub({Pass("P0", "ALWAYS"), Pass("P1", "ALWAYS"), Pass("P2", "ALWAYS")})}));
        }
        RenderTexture* MakeSource(int colorFormat, int dimension)
        {
            RenderTexture* source = Make<RenderTexture>();
            source->SetWidth(16);
            source->SetHeight(16);
            source->SetColorFormat(colorFormat);
            source->SetDimension(dimension);
            return source;
        }
        // The destination is always m_Target, so passing m_Target as the source gives the case
        // where both are the same texture.
        void Copy(Texture* source) { Camera::BlitCopy(m_Context, source, m_Target, 0, false); }
    };

    TEST_F(BlitCopyTest, TheSourceChoosesTheCopyMaterial)
    {
        MakeCopyShaders(true, true, true);
        threads_test::LogCapture log;
        // A copy draws every pass of its material, so the recorded list identifies the shader: {0}
        // is the plain one, {0, 1} the depth one and {0, 1, 2} the array one.
        Copy(MakeSource(0, 2));
        EXPECT_EQ(s_Passes, std::vector<int>{0});
        s_Passes.clear();
        Copy(MakeSource(1, 2));  // a depth format
        EXPECT_EQ(s_Passes, (std::vector<int>{0, 1}));
        s_Passes.clear();
        Copy(MakeSource(0, 5));  // a texture array
        EXPECT_EQ(s_Passes, (std::vector<int>{0, 1, 2}));
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(Camera::GetBlitCopyMaterial(false), Camera::GetBlitCopyMaterial(false)) << "made once";
        EXPECT_EQ(RenderTexture::GetActive(), m_Target);
    }

    TEST_F(BlitCopyTest, ASourceEqualToTheDestinationCopiesNothing)
    {
        // All three shaders exist, so an empty pass list cannot come from a missing one.
        MakeCopyShaders(true, true, true);
        threads_test::LogCapture log;
        Copy(m_Target);
        EXPECT_TRUE(s_Passes.empty());
        EXPECT_TRUE(log.Messages().empty());
    }

    struct MissingCopyCase
    {
        int colorFormat, dimension;
        const char* message;
    };
    class BlitCopyMissingTest : public BlitCopyTest, public ::testing::WithParamInterface<MissingCopyCase> {};

    // No copy shaders are made here, and the fixture has emptied the cache, so each lookup fails.
    // Plain and depth sources share one message, while a texture array has its own.
    TEST_P(BlitCopyMissingTest, AMissingCopyShaderSkipsTheCopyWithItsError)
    {
        threads_test::LogCapture log;
        Copy(MakeSource(GetParam().colorFormat, GetParam().dimension));
        EXPECT_TRUE(s_Passes.empty());
        EXPECT_EQ(log.Messages(), std::vector<std::string>{GetParam().message});
    }

    INSTANTIATE_TEST_SUITE_P(Cases, BlitCopyMissingTest, ::testing::Values(
        MissingCopyCase{0, 2, "Unable to use Blit. Shader is not yet initialized!"},
        MissingCopyCase{1, 2, "Unable to use Blit. Shader is not yet initialized!"},
        MissingCopyCase{0, 5, "Unable to use Blit from Texture Array. Shader is not yet initialized!"}));

    TEST_F(BlitCopyTest, WithoutASourceTheCurrentTargetsPixelsAreGrabbed)
    {
        // With the plain copy shader available, the empty pass list shows that the grab replaced
        // the draw and that the copy was not merely skipped.
        MakeCopyShaders(true, false, false);
        m_Device.ClearLog();
        Copy(nullptr);
        EXPECT_TRUE(s_Passes.empty());
        EXPECT_EQ(m_Device.CountCalls("GrabIntoRenderTexture"), 1);
    }

    class CameraDrawingTest : public cameratest::CameraFixture {};

    TEST_F(CameraDrawingTest, ThePixelMatrixCoversTheScreen)
    {
        // Width and height differ so that swapping them would fail the checks.
        SetScreenSize(320, 200);
        m_Device.ClearLog();
        SetupScreenPixelMatrix();
        const std::vector<std::string> log = m_Device.GetLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "SetViewport((0,0,320,200))");
        // The projection maps pixel (0, 0) to the bottom-left corner and (320, 200) to the
        // top-right one.
        const Matrix4x4f& m = m_Device.GetProjectionMatrix();
        // Column 3 holds the translation, which is where pixel (0, 0) lands: -1 on both axes.
        // Reaching 1 at the far corner then takes a scale of 2 / 320 = 0.00625 in x and 2 / 200 =
        // 0.01 in y.
        EXPECT_NEAR(m.Get(0, 3), -1.0f, 1e-5f);
        EXPECT_NEAR(m.Get(1, 3), -1.0f, 1e-5f);
        EXPECT_NEAR(m.Get(0, 0) * 320.0f + m.Get(0, 3), 1.0f, 1e-5f);
        EXPECT_NEAR(m.Get(1, 1) * 200.0f + m.Get(1, 3), 1.0f, 1e-5f);
    }
}

// [SECTION] Image-effect chains: the temporaries between filters, their formats, and when
// they go back to the pool.
namespace
{
    // One filter invocation as seen from inside it. Format and name are copied at that moment
    // because a temporary goes back to the pool later, and the pointers are afterwards used only
    // for comparison.
    struct FilterCall
    {
        RenderTexture* source;
        RenderTexture* destination;
        int destinationFormat;
        std::string destinationName;
        int taken;  // pool textures out during the call
    };
    std::vector<FilterCall> s_FilterCalls;
    void RecordFilter(Object&, RenderTexture* source, RenderTexture* destination)
    {
        // The filter draws nothing itself, so any entry in s_Passes during a chain test comes from
        // a copy made by the chain. A null destination is recorded as format -1 with an empty
        // name.
        s_FilterCalls.push_back(FilterCall{source, destination, destination != nullptr ? destination->GetColorFormat() : -1,
                                           destination != nullptr ? destination->GetName() : "",
                                           GetRenderBufferManager().GetTakenCount()});
    }

    class ImageEffectChainTest : public BlitWithMaterialTest
    {
    protected:
        void SetUp() override
        {
            BlitWithMaterialTest::SetUp();
            // The pool is created once the recording device is in place, and TearDown cleans it up
            // before the base fixture removes that device.
            InitializeRenderBufferManager();
            Camera::ForgetBlitCopyMaterials();
            using namespace ParsedShaderTest;
            // A single pass means that each copy adds exactly one 0 to s_Passes.
            MakeShader(Form("Hidden/BlitCopy", {Sub({Pass("P0", "ALWAYS")})}));
            s_FilterCalls.clear();
        }
        void TearDown() override
        {
            Camera::ForgetBlitCopyMaterials();
            CleanupRenderBufferManager();
            BlitWithMaterialTest::TearDown();
        }
        ImageFilter Filter(bool toLDR = false)
        {
            // The callback travels as an untyped pointer, so the compiler cannot check it. The
            // signature of RecordFilter has to be kept in step with what the chain calls.
            return ImageFilter{m_Material, reinterpret_cast<void*>(&RecordFilter), false, toLDR};
        }
        RenderTexture* MakeTexture(int colorFormat)
        {
            RenderTexture* texture = Make<RenderTexture>();
            texture->SetWidth(16);
            texture->SetHeight(16);
            texture->SetColorFormat(colorFormat);
            return texture;
        }
    };

    TEST_F(ImageEffectChainTest, OneFilterIntoTheTextureItReadsRendersIntoATemporaryCopiedBack)
    {
        const ImageFilter filters[] = {Filter()};
        // Source and destination are the same texture, so the filter cannot write straight to it.
        // It renders m_Target into a temporary, and the chain then copies that back and releases
        // it.
        ImageEffects::RenderChain(m_Context, m_Target, m_Target, filters, 1);
        ASSERT_EQ(s_FilterCalls.size(), 1u);
        EXPECT_EQ(s_FilterCalls[0].source, m_Target);
        ASSERT_NE(s_FilterCalls[0].destination, nullptr);
        EXPECT_NE(s_FilterCalls[0].destination, m_Target);
        EXPECT_EQ(s_FilterCalls[0].destinationName, "ImageEffects Temp");
        EXPECT_EQ(s_Passes, std::vector<int>{0}) << "one copy back";
        EXPECT_EQ(RenderTexture::GetActive(), m_Target);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    }

    TEST_F(ImageEffectChainTest, TemporariesGoBackAsSoonAsTheNextFilterHasReadThem)
    {
        const ImageFilter filters[] = {Filter(), Filter(), Filter()};
        RenderTexture* destination = MakeTexture(0);
        ImageEffects::RenderChain(m_Context, m_Target, destination, filters, 3);
        ASSERT_EQ(s_FilterCalls.size(), 3u);
        // The first filter writes temporary A, so one is out. The second reads A and writes B, so
        // two are out. A is then released, and the third reads B and writes the real destination,
        // leaving one. B goes back after the last call.
        EXPECT_EQ(s_FilterCalls[0].taken, 1);
        EXPECT_EQ(s_FilterCalls[1].taken, 2);
        EXPECT_EQ(s_FilterCalls[2].taken, 1) << "the first temporary is back";
        EXPECT_EQ(s_FilterCalls[1].source, s_FilterCalls[0].destination);
        EXPECT_EQ(s_FilterCalls[2].destination, destination);
        EXPECT_TRUE(s_Passes.empty()) << "no copy: the last filter wrote the destination";
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
    }

    TEST_F(ImageEffectChainTest, AfterAFilterThatTransformsToLDREveryTemporaryIsLDR)
    {
        cameratest::ScopedGameManager<GraphicsSettings> settings{kGraphicsSettingsSlot};
        // HDR has to be enabled for the active tier before the formats are queried; the assertions
        // below make sure that the two really differ.
        settings->GetTierSettingsForEditing(GetGraphicsCaps().activeTier).useHDR = true;
        const int hdrFormat = Camera::GetCameraTargetColorFormat(true, false, 0);
        const int ldrFormat = Camera::GetCameraTargetColorFormat(false, false, 0);
        ASSERT_TRUE(IsHDRRTFormat(hdrFormat));
        ASSERT_NE(hdrFormat, ldrFormat);
        RenderTexture* source = MakeTexture(hdrFormat);
        // The first three filters write temporaries and the fourth writes m_Target, so only three
        // formats are checked. The second filter's own output is already LDR, and the third stays
        // LDR although its flag is false.
        const ImageFilter filters[] = {Filter(), Filter(true), Filter(), Filter()};
        ImageEffects::RenderChain(m_Context, source, m_Target, filters, 4);
        ASSERT_EQ(s_FilterCalls.size(), 4u);
        EXPECT_EQ(s_FilterCalls[0].destinationFormat, hdrFormat) << "an HDR frame stays HDR";
        EXPECT_EQ(s_FilterCalls[1].destinationFormat, ldrFormat);
        EXPECT_EQ(s_FilterCalls[2].destinationFormat, ldrFormat);
    }

    TEST_F(ImageEffectChainTest, WithoutFiltersADifferentDestinationGetsACopyAndNothingRunsWithoutNPOTTargets)
    {
        RenderTexture* destination = MakeTexture(0);
        // With no filters and the same texture on both sides there is nothing to do, whereas a
        // different destination below costs one copy.
        ImageEffects::RenderChain(m_Context, m_Target, m_Target, nullptr, 0);
        EXPECT_TRUE(s_Passes.empty());
        ImageEffects::RenderChain(m_Context, m_Target, destination, nullptr, 0);
        EXPECT_EQ(s_Passes, std::vector<int>{0});

        // Lowering the support level from 2 to 1 stops RenderChain before it runs a filter or
        // makes the plain copy. The single pass still counted at the end is the one from the copy
        // above.
        GetGraphicsCaps().npotRenderTextureSupport = 1;
        const ImageFilter filters[] = {Filter()};
        ImageEffects::RenderChain(m_Context, m_Target, destination, filters, 1);
        ImageEffects::RenderChain(m_Context, m_Target, destination, nullptr, 0);
        EXPECT_TRUE(s_FilterCalls.empty());
        EXPECT_EQ(s_Passes.size(), 1u);
    }
}

}  // namespace camera_drawing_tests
