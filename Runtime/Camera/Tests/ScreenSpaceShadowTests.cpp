// Screen-space shadow collection on the recording device: the once-per-process warning when
// the graphics settings turn it off, the pass its "ShadowmapFilter" tags choose, when the
// inverse projection is forced, the keywords it leaves and the light events around it.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Renderers/Tests/Support/CommandBufferRecorder.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace screen_space_shadow_tests
{

namespace
{
    const char kWarning[] = "Screenspace cascaded shadow map support is disabled in graphics settings";

    std::vector<int> s_Passes;
    // Takes the place of the real pass application. It notes which pass index was asked for and
    // returns 0.
    int RecordPass(Shader&, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        s_Passes.push_back(pass);
        return 0;
    }

    // Filled by the light's two command buffers, so the contents show which light events ran and
    // in what order.
    std::vector<int> s_Events;
    void RecordEvent(int event) { s_Events.push_back(event); }

    // Passes tagged with the filter values given ("" for none).
    SerializedShader FilterForm(const char* name, std::initializer_list<const char*> filters)
    {
        using namespace ParsedShaderTest;
        SerializedSubShader sub;
        int index = 0;
        for (const char* filter : filters)
        {
            SerializedPass pass = Pass(("P" + std::to_string(index++)).c_str(), "ALWAYS");
            // An empty string leaves the tag out altogether instead of storing an empty value.
            // Passes keep the order of the list, so the position of a filter is the pass index the
            // tests expect.
            if (filter[0] != '\0')
                pass.m_State.m_Tags.tags[Tag("ShadowmapFilter")] = Tag(filter);
            sub.m_Passes.push_back(pass);
        }
        return Form(name, {sub});
    }

    class PassRecordingDevice : public ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice>
    {
    public:
        bool IsShaderActive(int) const override { return true; }
    };

    class ScreenSpaceShadowTest : public MaterialTest::ShaderScene
    {
    protected:
        void SetUp() override
        {
            // The capabilities are global. They are saved before the first change and put back as
            // the last step of TearDown.
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().npotRenderTextureSupport = 2;
            GetGraphicsCaps().maxRenderbufferSize = 4096;
            GetGraphicsCaps().shaderLevel = 30;
            for (bool& f : GetGraphicsCaps().supportsRenderTextureFormat)
                f = true;
            SetGfxDevice(&m_Device);
            // The 64 by 32 screen differs from the 32 by 32 shadow map, so the size of the mask
            // shows which of the two it was made from.
            m_Screen.UpdateOrientationAndSize(1, 64, 32);
            SetScreenManager(&m_Screen);
            ShaderScene::SetUp();
            InitializeRenderBufferManager();
            // The material is kept between calls, so one left by an earlier test would hide the
            // shader that this test selects.
            ForgetScreenSpaceShadowMaterial();
            // The warning is given once per process. Without forgetting it, the count would depend
            // on which tests ran before.
            ClearLogMessageOnce();
            SetShaderPassApplyFunction(&RecordPass);
            s_Passes.clear();
            s_Events.clear();
            QualitySetting& level = m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()];
            // 2 permits soft shadows while 1 allows hard ones only, so the soft cases rely on this
            // value.
            level.shadows = 2;
            level.shadowDistance = 40.0f;
            GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", nullptr);
            m_CameraObject = go->GetInstanceID();
            m_Camera = static_cast<Camera*>(AddComponentUnchecked(*go, ::TypeOf<Camera>()));
            GetRenderManager().SetCurrentCamera(m_Camera);
            m_Light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
            m_Light->Reset();
            m_Light->m_Type = kLightDirectional;
            // Each buffer reports the number of its own event, so both light events can be told
            // apart in s_Events.
            for (int event : {kLightEventBeforeScreenspaceMask, kLightEventAfterScreenspaceMask})
            {
                CommandBufferRecorder recorder("Light");
                recorder.IssuePluginEvent(&RecordEvent, event);
                recorder.Attach(m_Light->GetCommandBuffers(), event, 1u);
            }
        }
        void TearDown() override
        {
            SetShaderPassApplyFunction(nullptr);
            m_Light->Release();
            // The render manager lets go of the camera before its object is destroyed, so it is
            // not left with a dangling pointer.
            GetRenderManager().SetCurrentCamera(nullptr);
            // Looked up by ID, so an object that has already gone is skipped.
            if (Object* go = Object::IDToPointer(m_CameraObject))
                DestroyObjectImmediate(go);
            // No render texture may still be active when the buffer manager frees its buffers.
            RenderTexture::SetActive(nullptr);
            CleanupRenderBufferManager();
            // The material uses a shader created by the test, so it goes before the shader scene
            // is taken down.
            ForgetScreenSpaceShadowMaterial();
            ShaderScene::TearDown();
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // Mode 0 turns the feature off even with a valid shader. Mode 1 uses the given shader, and
        // a null one then leaves no material to draw with.
        void UseShader(Shader* shader, int mode = 1)
        {
            BuiltinShaderSettings& setting = m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderScreenSpaceShadows);
            setting.m_Mode = mode;
            setting.m_Shader = PPtr<Shader>(shader);
        }

        RenderTexture* TakeMap() { return GetRenderBufferManager().GetTempBuffer(32, 32, 2, 1, 0, 1, 0, 1); }

        // The map is handed over: the call returns it to the buffer manager, so a test takes a new
        // one each time. A mask that comes back belongs to the test.
        RenderTexture* Collect(RenderTexture* map, int shadowType = kShadowHard, int projection = 1)
        {
            return CollectScreenSpaceShadows(*m_Camera, *m_Light, map, shadowType, projection, m_Context, 0, m_Queue);
        }

        GraphicsCaps m_SavedCaps;
        PassRecordingDevice m_Device;
        ScreenManagerHeadless m_Screen;
        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        InstanceID m_CameraObject = kInstanceIDNone;
        Camera* m_Camera = nullptr;
        SharedLightData* m_Light = nullptr;
        ShaderPassContext m_Context;
        RenderNodeQueue m_Queue{kMemRenderer};
    };

    TEST_F(ScreenSpaceShadowTest, TurnedOffItWarnsOnceHoweverManyLightsAndFramesAndGivesTheMapBack)
    {
        // The shader is valid, so only mode 0 can be the reason that no mask is drawn.
        UseShader(MakeShader(FilterForm("Test/ScreenShadows", {""})), 0);
        threads_test::LogCapture log;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Collect(TakeMap()), nullptr);
        EXPECT_EQ(cameratest::CountMessages(log, kWarning), 1);
        // Five maps were taken and none is still out, so the early exit gives its map back each
        // time.
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0);
        UseShader(nullptr, 1);
        EXPECT_EQ(Collect(TakeMap()), nullptr) << "no shader: no material";
        // A missing shader also yields no mask but is not reported as turned off, so the count
        // stays at 1.
        EXPECT_EQ(cameratest::CountMessages(log, kWarning), 1);
        // When nothing is drawn, the light's command buffers around the mask must not run either.
        EXPECT_TRUE(s_Events.empty());
    }

    TEST_F(ScreenSpaceShadowTest, TheMaskIsDrawnWithItsPassBetweenTheLightsEventsAndLeavesTheScreenKeywords)
    {
        UseShader(MakeShader(FilterForm("Test/ScreenShadows", {"", "PCF_5x5"})));
        // Starts with a keyword the mask must not leave on, so the check below shows that it was
        // actively cleared.
        m_Context.keywords.Enable(kShadowKeywordCube);
        // Set to false because a result of true would show that the call changed the flag without
        // restoring it.
        m_Context.stencilStateAllowed = false;
        struct Case
        {
            int shadowType;
            int projection;
            int pass;
            bool soft, splitSpheres;
        };
        // The soft case runs first and leaves the soft and split-sphere keywords on in the shared
        // context, so the hard case also proves that they are switched off again. Projection 1
        // goes with split spheres, 0 without.
        const Case cases[] = {{kShadowSoft, 1, 1, true, true}, {kShadowHard, 0, 0, false, false}};
        for (const Case& c : cases)
        {
            s_Passes.clear();
            s_Events.clear();
            RenderTexture* mask = Collect(TakeMap(), c.shadowType, c.projection);
            ASSERT_NE(mask, nullptr);
            EXPECT_STREQ(mask->GetName(), "Screenspace ShadowMap");
            EXPECT_EQ(mask->GetWidth(), 64);
            EXPECT_EQ(mask->GetHeight(), 32);
            // One entry means that the mask took a single pass: the PCF_5x5 one for soft shadows,
            // the untagged one for hard shadows.
            EXPECT_EQ(s_Passes, std::vector<int>{c.pass});
            EXPECT_EQ(s_Events, (std::vector<int>{kLightEventBeforeScreenspaceMask, kLightEventAfterScreenspaceMask}));
            EXPECT_TRUE(m_Context.keywords.IsEnabled(kShadowKeywordScreen));
            EXPECT_FALSE(m_Context.keywords.IsEnabled(kShadowKeywordDepth));
            EXPECT_FALSE(m_Context.keywords.IsEnabled(kShadowKeywordCube));
            EXPECT_EQ(m_Context.keywords.IsEnabled(kShadowKeywordSoft), c.soft);
            EXPECT_EQ(m_Context.keywords.IsEnabled(kShadowKeywordSplitSpheres), c.splitSpheres);
            EXPECT_FALSE(m_Context.stencilStateAllowed) << "the command-buffer flag is put back";
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1) << "the map went back, the mask is the caller's";
            // Without this, the second case would start with one buffer already taken and count 2
            // instead of 1.
            GetRenderBufferManager().ReleaseTempBuffer(mask);
        }
    }

    TEST_F(ScreenSpaceShadowTest, TheFilterTagsChooseThePassAndUntaggedShadersUsePassZero)
    {
        // Hard shadows without forcing have no tag of their own here, so they use the untagged
        // pass 0. The other three combinations match passes 1, 2 and 3.
        Shader* tagged = MakeShader(FilterForm("Test/Tagged", {"", "HardShadow_FORCE_INV_PROJECTION_IN_PS", "PCF_5x5",
                                                               "PCF_5x5_FORCE_INV_PROJECTION_IN_PS"}));
        // Lacks both forced variants. Soft and forced falls back to the plain PCF_5x5 pass 1,
        // while hard and forced finds no hard tag and ends at pass 0.
        Shader* softOnly = MakeShader(FilterForm("Test/SoftOnly", {"", "PCF_5x5"}));
        Shader* untagged = MakeShader(FilterForm("Test/Untagged", {"", ""}));
        struct Case
        {
            Shader* shader;
            bool soft, forced;
            int pass;
        };
        const Case cases[] = {
            {tagged, false, false, 0},   {tagged, false, true, 1},   {tagged, true, false, 2},
            {tagged, true, true, 3},     {softOnly, true, true, 1},  {softOnly, false, true, 0},
            {untagged, true, true, 0},   {untagged, true, false, 0}, {untagged, false, true, 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ChooseScreenSpaceShadowPass(*c.shader, c.soft, c.forced), c.pass)
                << c.shader->GetName() << " soft " << c.soft << " forced " << c.forced;
    }

    TEST_F(ScreenSpaceShadowTest, SoftFilteringNeedsSoftShadowsEverywhereAndShaderLevel30)
    {
        // SetUp provides shader level 30 and quality 2, so the light's own shadow type is the one
        // thing that differs between these two checks.
        EXPECT_TRUE(UsesSoftScreenSpaceShadows(kShadowSoft));
        EXPECT_FALSE(UsesSoftScreenSpaceShadows(kShadowHard));
        GetGraphicsCaps().shaderLevel = 20;
        EXPECT_FALSE(UsesSoftScreenSpaceShadows(kShadowSoft)) << "shader level 20";
        // Restored so that the next check fails on the quality level alone.
        GetGraphicsCaps().shaderLevel = 30;
        m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].shadows = 1;
        EXPECT_FALSE(UsesSoftScreenSpaceShadows(kShadowSoft)) << "hard shadows only";
    }

    TEST_F(ScreenSpaceShadowTest, AScriptSetPerspectiveProjectionForcesTheInverseProjectionAnOrthographicOneDoesNot)
    {
        EXPECT_FALSE(ForcesInverseProjection(*m_Camera)) << "the camera's own projection";
        Matrix4x4f perspective;
        perspective.SetPerspective(60.0f, 2.0f, 0.3f, 100.0f);
        // Setting a matrix replaces the projection the camera derives from its own settings, and a
        // perspective one is enough to force the inverse projection.
        m_Camera->SetProjectionMatrix(perspective);
        EXPECT_TRUE(ForcesInverseProjection(*m_Camera));
        Matrix4x4f ortho;
        ortho.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 0.3f, 100.0f);
        // The camera still has a matrix set from outside, so this shows that the kind of
        // projection matters and not merely that one was set.
        m_Camera->SetProjectionMatrix(ortho);
        EXPECT_FALSE(ForcesInverseProjection(*m_Camera));
    }
}

}  // namespace screen_space_shadow_tests
