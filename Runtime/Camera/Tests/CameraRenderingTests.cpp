// Camera rendering on the recording device: the standalone render and its guards, the
// script messages and camera events in order, the clear the clear flags ask for, the
// built-in camera values setup writes, the depth textures the mode and path make, and the
// device and global state a standalone render puts back.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Camera/RenderLoops/RenderLoopStereo.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/Tests/Support/CommandBufferRecorder.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace camera_rendering_tests
{

namespace
{
    using cameratest::CameraFixture;
    using cameratest::CountMessages;

    // What the script hooks and event callbacks saw, in order.
    std::vector<std::string> s_Calls;
    // Run inside the pre-render hook once (then cleared).
    void (*s_InPreRender)(Camera&) = nullptr;

    // The action is copied and the pointer cleared before it is called. An action may render the
    // camera again and so reach this hook a second time; with the pointer still set it would run
    // itself without end.
    void PreRender(Camera& camera)
    {
        s_Calls.push_back("pre");
        if (void (*action)(Camera&) = s_InPreRender)
        {
            s_InPreRender = nullptr;
            action(camera);
        }
    }
    void PostRender(Camera&) { s_Calls.push_back("post"); }
}

// A behaviour on the render manager's render-object list while enabled.
class RenderObjectTestBehaviour : public Behaviour
{
    MORVA_OBJECT_CLASS(RenderObjectTestBehaviour, Behaviour)
public:
    // The same number stands in the class row below, which registers the type; the two have to
    // agree.
    enum { kClassID = 901545 };
    RenderObjectTestBehaviour(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}
    // The list is intrusive: the node is a member of the behaviour, so joining and leaving need no
    // allocation, and RemoveFromManager has to unlink it when the behaviour is disabled.
    void AddToManager() override { GetRenderManager().AddOnRenderObjectBehaviour(m_Node); }
    void RemoveFromManager() override { m_Node.Unlink(); }
    void RenderObject() override { s_Calls.push_back("render object"); }

protected:
    ~RenderObjectTestBehaviour() override {}

private:
    BehaviourListNode m_Node{this};
};

MORVA_ADD_CLASS_ROW(RenderObjectTestBehaviour, "", 901545, 8, false);

namespace
{
    // The event number travels inside the pointer value itself, so nothing is allocated or owned:
    // registered with (void*)(intptr_t)12, the callback logs "event 12".
    void OnEvent(Camera&, void* userData) { s_Calls.push_back("event " + std::to_string((int)(intptr_t)userData)); }

    // Renders go to a recording device, so a test judges the calls in its log, the values set on
    // it and the order in s_Calls. SetUp installs the two script hooks and TearDown removes them,
    // since both are static and would otherwise reach the next suite.
    class CameraRenderingTest : public CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            SetScreenSize(320, 200);
            // Read before the create call, after which the state exists in any case. It tells
            // TearDown whether the state is this fixture's to destroy.
            m_OwnGlobal = GetGlobalShaderState() == nullptr;
            CreateGlobalShaderState();
            InitializeRenderBufferManager();
            GetGraphicsCaps().hasDepthTextures = true;
            // Both are static and outlive a test, so a failed test's leftovers are dropped before
            // the hooks are set.
            s_Calls.clear();
            s_InPreRender = nullptr;
            Camera::SetRenderScriptHooks(&PreRender, &PostRender);
        }
        void TearDown() override
        {
            Camera::SetRenderScriptHooks(nullptr, nullptr);
            GetRendererScene().ApplyPendingAddRemove();
            // No texture may be active when the pool that could own it is cleaned up. The base
            // fixture is torn down after everything built on top of it.
            RenderTexture::SetActive(nullptr);
            CleanupRenderBufferManager();
            if (m_OwnGlobal)
                DestroyGlobalShaderState();
            CameraFixture::TearDown();
        }

        // The full-screen view, HDR off and clear flags 2 are the plain case: one pass straight to
        // the screen with one clear. The three colour channels differ and are exact in floats, so
        // the device log shows them unrounded.
        Camera* MakeRenderCamera()
        {
            Camera* camera = MakeCamera();
            camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
            camera->SetHDR(false);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
            return camera;
        }
        // The defaults render one camera with its targets set and the device state saved and
        // restored. Tests pass other flags to drop the restore or to render as with a replacement
        // shader.
        static void RenderAlone(Camera& camera, uint32_t flags = kCameraRenderSetTargets, Shader* shader = nullptr)
        {
            camera.StandaloneRender(flags, shader, "", &Camera::GetDefaultPerformRenderFunction());
        }
        // Gives a reference to the device's current value, which the next render overwrites. A
        // test that needs an older value has to copy it.
        const BuiltinVector& Vector(BuiltinVectorParam param) { return m_Device.GetBuiltinParamValues().GetVector(param); }
        std::vector<std::string> Clears() const
        {
            std::vector<std::string> clears;
            // rfind with position 0 can match only at the start, so this keeps the lines that
            // begin with "Clear(". The number right after the bracket is the mask of what was
            // cleared: 1 is colour, 6 depth and stencil, 7 all three.
            for (const std::string& line : m_Device.GetLog())
                if (line.rfind("Clear(", 0) == 0)
                    clears.push_back(line);
            return clears;
        }
        static bool KeywordOn(const char* name)
        {
            return GetGlobalShaderState()->keywords.IsEnabled(GetOrCreateKeyword(name));
        }

        bool m_OwnGlobal = false;
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
    };

    TEST_F(CameraRenderingTest, RenderObjectBehavioursRunAfterTheTransparentObjectsBeforePostRender)
    {
        Camera* camera = MakeRenderCamera();
        // Each number serves as the event and as the user data, so the log names the event that
        // fired. 16 and 17 enclose the transparent objects, and the behaviour's call has to land
        // between 17 and the post-render message.
        for (int e : {12, 13, 16, 17, 18, 19})
            camera->AddRenderEventCallback(&OnEvent, (void*)(intptr_t)e, e);
        AddComponentUnchecked(*camera->GetGameObjectPtr(), ::TypeOf<RenderObjectTestBehaviour>());
        RenderAlone(*camera);
        const std::vector<std::string> expected = {"pre",      "event 12",      "event 13", "event 16", "event 17",
                                                   "render object", "post", "event 18", "event 19"};
        EXPECT_EQ(s_Calls, expected);

        // Disabled, it is off the list.
        camera->GetGameObjectPtr()->QueryComponent<RenderObjectTestBehaviour>()->SetEnabled(false);
        s_Calls.clear();
        RenderAlone(*camera);
        EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), std::string("render object")), 0);
    }

    TEST_F(CameraRenderingTest, AStandaloneRenderClearsWithTheBackgroundAndSendsItsMessagesInOrder)
    {
        Camera* camera = MakeRenderCamera();
        for (int e : {18, 19, 20})
            camera->AddRenderEventCallback(&OnEvent, (void*)(intptr_t)e, e);
        RenderAlone(*camera);
        const std::vector<std::string> expected = {"pre", "post", "event 18", "event 19", "event 20"};
        EXPECT_EQ(s_Calls, expected);
        const std::vector<std::string> clears = Clears();
        ASSERT_EQ(clears.size(), 1u);
        // Clear flags 2 clear colour, depth and stencil together, hence the mask 7 in a single
        // device call.
        EXPECT_NE(clears[0].find("Clear(7"), std::string::npos) << clears[0];
        EXPECT_NE(clears[0].find("0.5"), std::string::npos) << "the background colour: " << clears[0];
        // The render's marks and the current camera stack are undone on the way out. A mark left
        // set would make the camera refuse its next render.
        EXPECT_FALSE(camera->IsCurrentlyRendering());
        EXPECT_FALSE(camera->IsRenderingStandalone());
        EXPECT_EQ(GetRenderManager().GetCurrentCameraStack(), nullptr) << "the scope restored the previous state";

        // A replacement shader sends neither message; the events still run.
        s_Calls.clear();
        // The flag alone silences the script messages, as the shader passed is null. The callbacks
        // are registered on the camera and run regardless.
        camera->StandaloneRender(kCameraRenderSetTargets | kCameraRenderReplacement, nullptr, "",
                                 &Camera::GetDefaultPerformRenderFunction());
        const std::vector<std::string> replaced = {"event 18", "event 19", "event 20"};
        EXPECT_EQ(s_Calls, replaced);
    }

    TEST_F(CameraRenderingTest, ThePostRenderStepRunsAfterThePostRenderScriptsButNotWithAReplacementShader)
    {
        Camera* camera = MakeRenderCamera();
        camera->AddRenderEventCallback(&OnEvent, (void*)(intptr_t)18, 18);
        // The hook is static and the fixture's TearDown does not reset it, so the test sets it
        // back to null at its end.
        Camera::SetPostRenderStepHook([](Camera&) { s_Calls.push_back("post step"); });
        RenderAlone(*camera);
        const std::vector<std::string> expected = {"pre", "post", "post step", "event 18"};
        EXPECT_EQ(s_Calls, expected);

        s_Calls.clear();
        RenderAlone(*camera, kCameraRenderSetTargets | kCameraRenderReplacement);
        const std::vector<std::string> replaced = {"event 18"};
        EXPECT_EQ(s_Calls, replaced);
        Camera::SetPostRenderStepHook(nullptr);
    }

    TEST_F(CameraRenderingTest, TheDefaultEyeFunctionRendersNothingWithoutACameraOrCullResults)
    {
        Camera* camera = MakeRenderCamera();
        ShaderPassContext& context = *GetGlobalShaderState();
        CullResults results;
        // Silence in s_Calls would not be enough: the device log must not grow either, so a call
        // with a missing argument may not even set state.
        const size_t logged = m_Device.GetLog().size();
        Camera::GetDefaultPerformEyeRenderFunction().Render(camera, nullptr, context);
        Camera::GetDefaultPerformEyeRenderFunction().Render(nullptr, &results, context);
        EXPECT_TRUE(s_Calls.empty());
        EXPECT_EQ(m_Device.GetLog().size(), logged);

        // Both present (the results of a cull), the camera renders: its messages run.
        camera->Cull(nullptr, "", results);
        Camera::GetDefaultPerformEyeRenderFunction().Render(camera, &results, context);
        EXPECT_EQ(s_Calls, (std::vector<std::string>{"pre", "post"}));
    }

    TEST_F(CameraRenderingTest, TheClearFollowsTheClearFlags)
    {
        Camera* camera = MakeRenderCamera();
        struct Case
        {
            uint32_t clearFlags;
            const char* expected;  // the start of the device clear, null: none
        };
        // Flags 1 and 2 clear everything and 3 keeps the colour, so its mask is 7 - 1 = 6. Flags 4
        // keep all that the target holds and issue no device call.
        const Case cases[] = {{1, "Clear(7"}, {2, "Clear(7"}, {3, "Clear(6"}, {4, nullptr}};
        for (const Case& c : cases)
        {
            camera->SetClearFlags(c.clearFlags);
            m_Device.ClearLog();
            // Called directly, outside a render, so the log holds nothing but this one clear.
            camera->Clear(false);
            const std::vector<std::string> clears = Clears();
            if (c.expected == nullptr)
                EXPECT_TRUE(clears.empty()) << c.clearFlags;
            else
            {
                ASSERT_EQ(clears.size(), 1u) << c.clearFlags;
                EXPECT_EQ(clears[0].rfind(c.expected, 0), 0u) << clears[0];
            }
        }
        camera->SetClearFlags(2);
        m_Device.ClearLog();
        // The argument narrows the clear to colour: with flags 2 the mask drops from 7 to 1.
        camera->Clear(true);
        ASSERT_EQ(Clears().size(), 1u);
        EXPECT_EQ(Clears()[0].rfind("Clear(1", 0), 0u) << "colour only";
    }

    TEST_F(CameraRenderingTest, ALinearColorSpaceClearsWithTheLinearBackground)
    {
        Camera* camera = MakeRenderCamera();
        camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.3f));
        ColorSpaceScope linear(1);
        // Colour is decoded from sRGB: ((0.5 + 0.055) / 1.055) ^ 2.4 is about 0.214. Alpha is not
        // a colour value and stays exactly 0.3.
        const ColorRGBAf c = camera->GetClearColor();
        EXPECT_NEAR(c.r, 0.214f, 0.001f);
        EXPECT_NEAR(c.g, 0.214f, 0.001f);
        EXPECT_NEAR(c.b, 0.214f, 0.001f);
        EXPECT_EQ(c.a, 0.3f);
        // A second scope inside the first. The two end in reverse order, so the space from before
        // the test is the one left in place.
        ColorSpaceScope gamma(0);
        EXPECT_EQ(camera->GetClearColor().r, 0.5f);
    }

    TEST_F(CameraRenderingTest, RenderingACameraThatIsRenderingWarnsAndStopsThatCallOnly)
    {
        Camera* camera = MakeRenderCamera();
        // The action runs while the outer render is in its pre-render hook, with the camera
        // already marked as rendering. It calls Render directly, below the standalone entry, so
        // this checks that function's own guard.
        s_InPreRender = [](Camera& c) {
            CullResults results;
            c.Cull(nullptr, "", results);
            c.Render(results, *GetGlobalShaderState(), nullptr, kCameraRenderEvenDisabled, nullptr);
        };
        threads_test::LogCapture log;
        RenderAlone(*camera);
        EXPECT_EQ(CountMessages(log, "Attempting to render from a camera that is currently rendering. Create a copy "
                                     "of the camera (Camera.CopyFrom) if you wish to do this."),
                  1);
        // One clear in total means that the inner call stopped before drawing and that the outer
        // one still reached its own.
        EXPECT_EQ(Clears().size(), 1u) << "the outer render went on";
    }

    TEST_F(CameraRenderingTest, AStandaloneRenderInsideItsOwnReturnsAtOnce)
    {
        Camera* camera = MakeRenderCamera();
        // Here the inner call goes through the standalone entry, which has a guard of its own. Had
        // it rendered, a second "pre" and "post" would stand in the list.
        s_InPreRender = [](Camera& c) { c.StandaloneRender(kCameraRenderSetTargets, nullptr, "", nullptr); };
        RenderAlone(*camera);
        const std::vector<std::string> expected = {"pre", "post"};
        EXPECT_EQ(s_Calls, expected) << "the inner render did nothing";
    }

    TEST_F(CameraRenderingTest, ACameraDisabledByItsPreRenderStopsAndRendersLater)
    {
        Camera* camera = MakeRenderCamera();
        // An empty rectangle makes the camera invalid in the middle of its own render. Validity is
        // therefore checked again after the script, before anything is cleared.
        s_InPreRender = [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 0, 0, 0)); };
        threads_test::LogCapture log;
        RenderAlone(*camera);
        EXPECT_EQ(CountMessages(log, "After executing OnPreRender callback Camera is no longer valid to render."), 1);
        EXPECT_TRUE(Clears().empty());
        // The early way out has to reset the mark too; otherwise the second half of this test
        // would be refused as a nested render.
        EXPECT_FALSE(camera->IsCurrentlyRendering());

        // The action cleared itself when it ran, so the restored rectangle survives the next
        // pre-render message.
        camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        m_Device.ClearLog();
        RenderAlone(*camera);
        EXPECT_EQ(Clears().size(), 1u) << "it renders again";
    }

    TEST_F(CameraRenderingTest, SetupWritesTheCameraValues)
    {
        Camera* camera = MakeRenderCamera();
        camera->SetNear(0.5f);
        camera->SetFar(100.0f);
        RenderAlone(*camera);
        // A copy, as the second render below writes the same built-in values again. y and z are
        // near and far, and w is 1 / far = 1 / 100.
        const BuiltinVector projection = Vector(kShaderVecProjectionParams);
        EXPECT_EQ(projection.y, 0.5f);
        EXPECT_EQ(projection.z, 100.0f);
        EXPECT_FLOAT_EQ(projection.w, 0.01f);
        const BuiltinVector screen = Vector(kShaderVecScreenParams);
        EXPECT_EQ(screen.x, 320.0f);
        EXPECT_EQ(screen.y, 200.0f);
        // z and w hold one plus the size of a pixel: 1 + 1 / 320 across and 1 + 1 / 200 down.
        EXPECT_FLOAT_EQ(screen.z, 1.0f + 1.0f / 320.0f);
        EXPECT_FLOAT_EQ(screen.w, 1.0f + 1.0f / 200.0f);
        // r = far / near = 200.
        const BuiltinVector z = Vector(kShaderVecZBufferParams);
        // With the usual depth direction x is 1 - r = -199 and y is r = 200. z and w are the same
        // two divided by far: -199 / 100 = -1.99 and 200 / 100 = 2.
        EXPECT_FLOAT_EQ(z.x, -199.0f);
        EXPECT_FLOAT_EQ(z.y, 200.0f);
        EXPECT_FLOAT_EQ(z.z, -1.99f);
        EXPECT_FLOAT_EQ(z.w, 2.0f);
        EXPECT_EQ(Vector(kShaderVecOrthoParams).w, 0.0f) << "perspective";

        GetGraphicsCaps().usesReverseZ = true;
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(4.0f);
        RenderAlone(*camera);
        const BuiltinVector reversed = Vector(kShaderVecZBufferParams);
        // Near and far are unchanged, so r is still 200. With depth reversed x becomes r - 1 = 199
        // and y becomes 1, and dividing by 100 gives 1.99 and 0.01.
        EXPECT_FLOAT_EQ(reversed.x, 199.0f);
        EXPECT_FLOAT_EQ(reversed.y, 1.0f);
        EXPECT_FLOAT_EQ(reversed.z, 1.99f);
        EXPECT_FLOAT_EQ(reversed.w, 0.01f);
        const BuiltinVector ortho = Vector(kShaderVecOrthoParams);
        // Half the width is the size times the aspect, 320 / 200 = 1.6, which makes 6.4. w tells
        // the modes apart: 1 here, 0 for the perspective camera above.
        EXPECT_FLOAT_EQ(ortho.x, 4.0f * 1.6f);
        EXPECT_EQ(ortho.y, 4.0f);
        EXPECT_EQ(ortho.w, 1.0f);
    }

    TEST_F(CameraRenderingTest, TheBillboardKeywordFollowsTheQualityLevel)
    {
        Camera* camera = MakeRenderCamera();
        // True comes first on purpose: keywords are global and outlast a render, so the second
        // turn shows that a render also switches the keyword off.
        for (bool face : {true, false})
        {
            // Every level is changed, so the test does not depend on which one is current.
            for (QualitySetting& level : m_Quality->GetLevelsForEditing())
                level.billboardsFaceCameraPosition = face;
            RenderAlone(*camera);
            EXPECT_EQ(KeywordOn("BILLBOARD_FACE_CAMERA_POS"), face);
        }
    }

    // A camera rendering test with graphics settings of its own, a depth-normals shader in them.
    class CameraGraphicsSettingsTest : public CameraRenderingTest
    {
    protected:
        void SetUp() override
        {
            CameraRenderingTest::SetUp();
            m_Shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            // The shader has its instance ID before the settings get a reference to it. It is a
            // bare object with no passes set up here, enough for tests that ask only whether a
            // shader is there.
            m_Shader->AssignNewInstanceID();
            DepthNormals().m_Shader = PPtr<Shader>(m_Shader);
        }
        void TearDown() override
        {
            DeleteObjectInternal(m_Shader);
            CameraRenderingTest::TearDown();
        }
        // Returns the entry itself, not a copy, so that tests change the settings the camera will
        // read.
        BuiltinShaderSettings& DepthNormals() { return m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDepthNormals); }

        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        Shader* m_Shader = nullptr;
    };

    TEST_F(CameraGraphicsSettingsTest, DepthTexturesFollowTheModeAndThePath)
    {
        Camera* camera = MakeRenderCamera();
        for (QualitySetting& level : m_Quality->GetLevelsForEditing())
            level.softParticles = true;
        CullResults results;
        // RenderDepthTextures is called here without a surrounding render, so the test supplies
        // what a render would have prepared: the cull results and the current camera stack.
        camera->Cull(nullptr, "", results);
        CameraStackScope scope(*camera);  // the textures take the current camera's size

        // The mode is a set of bits: 1 asks for depth and 2 for depth-normals, so 3 asks for both.
        camera->SetDepthTextureMode(3);
        camera->RenderDepthTextures(results, nullptr);
        ASSERT_NE(camera->GetDepthTexture(), nullptr) << "forward: bit 0";
        ASSERT_NE(camera->GetDepthNormalsTexture(), nullptr) << "forward: bit 1";
        EXPECT_EQ(camera->GetDepthTexture()->GetName(), std::string("Camera DepthTexture"));
        EXPECT_EQ(camera->GetDepthNormalsTexture()->GetName(), std::string("Camera DepthNormalsTexture"));
        EXPECT_EQ(camera->GetDepthTexture()->GetColorFormat(), 1);
        EXPECT_TRUE(KeywordOn("SOFTPARTICLES_ON")) << "a perspective camera with its own depth texture";
        // Release follows each call that made a texture. It clears the camera's pointers, so the
        // checks after the next call see its own work, and the pool's taken count can end at 0.
        camera->ReleaseDepthTextures();

        // Deferred with readable depth buffers: neither texture of its own.
        GetGraphicsCaps().hasDeferredRenderLoop = true;
        GetGraphicsCaps().hasSampledDepth = true;
        // The mode is still 3, yet no texture is made, since this path can read the depth buffer
        // it already has. Soft particles stay on, so the keyword does not hang on the camera
        // owning a depth texture.
        camera->SetRenderingPath(3);
        camera->RenderDepthTextures(results, nullptr);
        EXPECT_EQ(camera->GetDepthTexture(), nullptr);
        EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr);
        EXPECT_TRUE(KeywordOn("SOFTPARTICLES_ON"));

        // Without readable depth buffers deferred makes the depth texture, never depth-normals.
        GetGraphicsCaps().hasSampledDepth = false;
        // The bit for depth alone is not set. The depth texture is made because the path needs it,
        // and the depth-normals request is ignored.
        camera->SetDepthTextureMode(2);
        camera->RenderDepthTextures(results, nullptr);
        EXPECT_NE(camera->GetDepthTexture(), nullptr);
        EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr);
        camera->ReleaseDepthTextures();

        // An orthographic camera renders forward and never turns soft particles on.
        camera->SetOrthographic(true);
        camera->SetDepthTextureMode(1);
        camera->RenderDepthTextures(results, nullptr);
        EXPECT_NE(camera->GetDepthTexture(), nullptr);
        EXPECT_FALSE(KeywordOn("SOFTPARTICLES_ON"));
        camera->ReleaseDepthTextures();
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0);
    }

    TEST_F(CameraGraphicsSettingsTest, DepthNormalsNeedTheFeatureOnAndItsShader)
    {
        Camera* camera = MakeRenderCamera();
        CullResults results;
        camera->Cull(nullptr, "", results);
        CameraStackScope scope(*camera);
        camera->SetDepthTextureMode(2);

        // One condition is taken away at a time: first the feature with its shader present, then
        // the shader with the feature on, then neither. Only the last call may make a texture, so
        // there is a single release.
        DepthNormals().m_Mode = 0;
        camera->RenderDepthTextures(results, nullptr);
        EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr) << "the feature is off";

        DepthNormals().m_Mode = 1;
        DepthNormals().m_Shader = PPtr<Shader>();
        camera->RenderDepthTextures(results, nullptr);
        EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr) << "no shader to draw it with";

        DepthNormals().m_Shader = PPtr<Shader>(m_Shader);
        camera->RenderDepthTextures(results, nullptr);
        EXPECT_NE(camera->GetDepthNormalsTexture(), nullptr);
        camera->ReleaseDepthTextures();
    }

    TEST_F(CameraGraphicsSettingsTest, AStandaloneRenderPutsTheGlobalDepthTexturesBack)
    {
        ShaderPropertySheet& globals = GetGlobalShaderState()->properties;
        const int depth = PropertyNameToIndex("_CameraDepthTexture");
        const int depthNormals = PropertyNameToIndex("_CameraDepthNormalsTexture");
        const int last = PropertyNameToIndex("_LastCameraDepthTexture");
        // An ID that is easy to recognise, put there as if the caller had bound a texture before
        // the render.
        globals.SetTextureID(depth, 12345, kTexPropDim2D, 0);

        Camera* camera = MakeRenderCamera();
        camera->SetDepthTextureMode(3);
        RenderAlone(*camera);
        ASSERT_NE(globals.FindTextureValue(last), nullptr);
        // This global is not among those put back, so it is the trace that the render really made
        // and bound a depth texture. Without it, an untouched 12345 below would prove nothing.
        EXPECT_NE(globals.FindTextureValue(last)->textureID, 0) << "the render bound its own depth texture";
        ASSERT_NE(globals.FindTextureValue(depth), nullptr);
        EXPECT_EQ(globals.FindTextureValue(depth)->textureID, 12345) << "the caller's texture is back";
        ASSERT_NE(globals.FindTextureValue(depthNormals), nullptr) << "made by the render";
        // The caller had no value for this one. The entry made by the render remains but must hold
        // 0, because the texture it pointed to has gone back to the pool.
        EXPECT_EQ(globals.FindTextureValue(depthNormals)->textureID, 0) << "no released texture left bound";

        // Without the state save nothing is put back, and the binding made by the render replaces
        // the caller's.
        RenderAlone(*camera, kCameraRenderSetTargets | kCameraRenderNoStateSave);
        EXPECT_NE(globals.FindTextureValue(depth)->textureID, 12345) << "not saved: the render's own stays";
    }
}

namespace
{
    // The device's grabs, as their call lines.
    std::vector<std::string> Grabs(const RecordingGfxDevice& device)
    {
        std::vector<std::string> grabs;
        for (const std::string& line : device.GetLog())
            if (line.rfind("GrabIntoRenderTexture(", 0) == 0)
                grabs.push_back(line);
        return grabs;
    }
    bool EndsWith(const std::string& text, const std::string& end)
    {
        // The sizes are compared first: they are unsigned, so for a shorter text the subtraction
        // would wrap to a huge position.
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    TEST_F(CameraRenderingTest, AStackThroughAnIntermediateStartsFromWhatTheScreenHoldsWhenItsFirstCameraKeepsColour)
    {
        Camera* camera = MakeRenderCamera();
        camera->SetForceIntoRT(true);  // a screen stack through an intermediate
        // Of the 320 x 200 screen this is x = 80, y = 100, width 160 and height 100, the four
        // numbers expected at the end of the grab's line.
        camera->SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.5f));
        struct Case
        {
            int clearFlags;
            size_t grabs;
        };
        // Flags 3 and 4 do not clear colour, so the intermediate must first receive the screen's
        // pixels. Flags 2 and 1 overwrite every pixel of the rectangle, and a copy would be
        // wasted.
        for (const Case& c : {Case{3, 1}, Case{4, 1}, Case{2, 0}, Case{1, 0}})
        {
            camera->SetClearFlags(c.clearFlags);
            m_Device.ClearLog();
            RenderAlone(*camera);
            const std::vector<std::string> grabs = Grabs(m_Device);
            ASSERT_EQ(grabs.size(), c.grabs) << "clear flags " << c.clearFlags;
            if (c.grabs != 0)
            {
                EXPECT_TRUE(EndsWith(grabs[0], ", 80, 100, 160, 100)")) << "the camera's pixels of the screen: " << grabs[0];
            }
        }
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0) << "the copy's temporary went back";
    }

    TEST_F(CameraGraphicsSettingsTest, AStackIntoATextureCopiesItsRowsCountedFromTheTop)
    {
        // The camera's HDR switch takes effect only if the settings of the active tier allow it,
        // so both are turned on.
        m_Graphics->GetTierSettingsForEditing(GetGraphicsCaps().activeTier).useHDR = true;
        RenderTexture* final = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        final->AssignNewInstanceID();
        final->SetWidth(64);
        final->SetHeight(32);
        final->AwakeAfterLoad(0);
        Camera* camera = MakeRenderCamera();
        camera->SetTargetTexture(final);
        camera->SetHDR(true);  // into an 8-bit texture: through an intermediate
        camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.25f));
        // Flags 3 keep the colour, which is what makes the copy necessary; a clearing camera would
        // produce no grab.
        camera->SetClearFlags(3);
        for (bool noFlip : {false, true})
        {
            // The same camera is rendered with both row orders. Counted from the other end, the
            // rectangle starts at 32 - 0 - 8 = 24; without the flip it stays at 0.
            GetGraphicsCaps().renderTexturesNeedNoFlip = noFlip;
            m_Device.ClearLog();
            RenderAlone(*camera);
            const std::vector<std::string> grabs = Grabs(m_Device);
            ASSERT_EQ(grabs.size(), 1u);
            // The camera's rect is (0, 0, 32, 8) of the 64 x 32 texture.
            EXPECT_TRUE(EndsWith(grabs[0], noFlip ? ", 0, 0, 32, 8)" : ", 0, 24, 32, 8)")) << grabs[0];
        }
        // The camera lives on until TearDown, so it lets go of the texture before the texture is
        // deleted.
        camera->SetTargetTexture(nullptr);
        DeleteObjectInternal(final);
    }

    TEST_F(CameraRenderingTest, AStandaloneRenderPutsTheDeviceStateBackUnlessAskedNotTo)
    {
        Camera* camera = MakeRenderCamera();
        Matrix4x4f projection;
        projection.SetOrtho(0, 10, 0, 10, -1, 1);
        // Values that no render of this camera would set, so finding them afterwards means they
        // were put back and not set again by chance.
        m_Device.SetViewport(RectInt{1, 2, 30, 40});
        m_Device.SetProjectionMatrix(projection);
        m_Device.SetViewMatrix(Matrix4x4f::identity);
        RenderAlone(*camera);
        EXPECT_EQ(m_Device.GetViewport().width, 30);
        EXPECT_EQ(m_Device.GetViewport().y, 2);
        EXPECT_EQ(m_Device.GetProjectionMatrix()[0], projection[0]);
        EXPECT_FALSE(m_Device.IsScissorEnabled());

        RenderAlone(*camera, kCameraRenderSetTargets | kCameraRenderNoStateSave);
        // The camera covers the whole 320 x 200 screen; with the save switched off, its width
        // replaces the 30 set above.
        EXPECT_EQ(m_Device.GetViewport().width, 320) << "the camera's viewport stays";
    }
}

namespace
{
    // An active VR device whose eyes differ in their projections: it logs its stereo calls.
    class StereoVRDevice : public cameratest::VRDeviceStub
    {
    public:
        int GetEyeTextureWidth() const override { return 320; }
        int GetEyeTextureHeight() const override { return 200; }
        Matrix4x4f GetEyeProjectionMatrix(const Camera&, int eye) const override
        {
            Matrix4x4f projection = Matrix4x4f::identity;
            // The first element gives each eye away: 10 for eye 0 and 11 for eye 1.
            // RecordingEyeRender prints it, so a log line shows whose matrix the camera had at
            // that moment.
            projection[0] = 10.0f + eye;
            return projection;
        }
        void BeginStereoCamera(Camera&, bool) override { log.push_back("start"); }
        void GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection,
                                float& separation) const override
        {
            // The log entry marks a culling shared by both eyes. The function is const, which is
            // why log is mutable.
            log.push_back("combined");
            VRDeviceStub::GetCullingMatrices(camera, view, projection, separation);
        }
        // Differs from the eye texture's 320 / 200 = 1.6, so a test can tell whether the camera
        // took the device's aspect or worked out its own.
        float GetEyeAspect(const Rectf&, int, int) const override { return 2.5f; }
        void SetupEye(Camera*, int eye, int) override { log.push_back("begin " + std::to_string(eye)); }
        void EndEye(Camera&, int eye) override { log.push_back("end " + std::to_string(eye)); }

        mutable std::vector<std::string> log;
    };

    // Records each eye's render into the device's log: the eye's projection and whether the
    // camera was rendering its eyes.
    class RecordingEyeRender : public CameraPerformEyeRenderFunction
    {
    public:
        explicit RecordingEyeRender(StereoVRDevice& device) : m_Device(device) {}
        void Render(Camera* camera, CullResults* results, ShaderPassContext&) override
        {
            // Written into the device's log, not one of its own, so that begin, render and end
            // stand in a single order. The suffix appears only while the camera says it is
            // rendering its eyes.
            m_Device.log.push_back("render " + std::to_string((int)camera->GetProjectionMatrix()[0]) +
                                   (camera->IsRenderingEyes() ? " eyes" : ""));
            resultsSeen.push_back(results);
            aspects.push_back(camera->GetAspect());
        }
        std::vector<CullResults*> resultsSeen;
        std::vector<float> aspects;

    private:
        StereoVRDevice& m_Device;
    };

    class CameraStereoRenderTest : public CameraRenderingTest
    {
    protected:
        void SetUp() override
        {
            CameraRenderingTest::SetUp();
            // The device is installed once the base fixture is ready, and taken out first in
            // TearDown. It is a member here, so the global pointer must not outlast the test.
            SetIVRDevice(&m_VR);
        }
        void TearDown() override
        {
            SetIVRDevice(nullptr);
            CameraRenderingTest::TearDown();
        }
        StereoVRDevice m_VR;
        // Keeps a reference to m_VR, so it has to be declared after it: members are built in this
        // order and destroyed in reverse.
        RecordingEyeRender m_Eyes{m_VR};
    };

    TEST_F(CameraStereoRenderTest, BothEyesRenderBetweenTheDevicesEyeCallsWithTheirOwnMatrices)
    {
        Camera* camera = MakeRenderCamera();
        camera->SetCameraType(8);  // stereo without a target texture
        ASSERT_TRUE(camera->GetStereoEnabled());
        // A copy from before the render, to compare with what the camera holds once both eyes have
        // replaced its matrices.
        const Matrix4x4f projection = camera->GetProjectionMatrix();
        m_Device.SetViewport(RectInt{3, 4, 50, 60});

        // Implicit eye matrices and both eyes: one culling for both.
        camera->StereoRender(*GetGlobalShaderState(), 0, &m_Eyes);
        // "combined" stands once, before the first eye: the scene is culled a single time with
        // matrices that cover both. Each render then lies between its own eye's begin and end.
        const std::vector<std::string> combined = {"start", "combined", "begin 0", "render 10 eyes", "end 0",
                                                   "begin 1", "render 11 eyes", "end 1"};
        EXPECT_EQ(m_VR.log, combined);
        ASSERT_EQ(m_Eyes.resultsSeen.size(), 2u);
        // The same pointer for both eyes, so the second one reuses the first one's results.
        EXPECT_EQ(m_Eyes.resultsSeen[0], m_Eyes.resultsSeen[1]) << "the combined results for both";
        EXPECT_EQ(m_Eyes.aspects[0], 2.5f) << "the device's aspect";
        EXPECT_FALSE(camera->IsRenderingEyes());
        EXPECT_EQ(camera->GetProjectionMatrix()[0], projection[0]) << "the camera's own matrices are back";
        EXPECT_EQ(m_Device.GetViewport().width, 50);
        // During the eyes the aspect was 2.5. It was not set explicitly, so afterwards it is
        // derived again: 320 / 200.
        EXPECT_EQ(camera->GetAspect(), 1.6f) << "an implicit aspect is the eye texture's again";

        // One eye: culled on its own.
        struct Case
        {
            int targetEye;
            bool mirror;
            std::vector<std::string> log;
        };
        // Target eye 1 means the eye with index 0, and 2 the eye with index 1. Either is culled
        // alone, so "combined" is missing. Mirroring goes back to the shared culling and draws
        // just eye 0, even with target eye 2.
        const Case cases[] = {
            {1, false, {"start", "begin 0", "render 10 eyes", "end 0"}},
            {2, false, {"start", "begin 1", "render 11 eyes", "end 1"}},
            {2, true, {"start", "combined", "begin 0", "render 10 eyes", "end 0"}},
        };
        for (const Case& c : cases)
        {
            m_VR.log.clear();
            camera->SetStereoTargetEye(c.targetEye);
            camera->SetStereoMirrorMode(c.mirror);
            camera->StereoRender(*GetGlobalShaderState(), 0, &m_Eyes);
            EXPECT_EQ(m_VR.log, c.log) << "target eye " << c.targetEye << (c.mirror ? ", mirrored" : "");
        }

        m_VR.log.clear();
        // The missing function is noticed before the device hears anything, so not even "start" is
        // logged.
        camera->StereoRender(*GetGlobalShaderState(), 0, nullptr);
        EXPECT_TRUE(m_VR.log.empty()) << "no function: nothing";
    }

    TEST_F(CameraStereoRenderTest, TheRenderManagerDrawsAStereoCameraOncePerEye)
    {
        Camera* camera = MakeRenderCamera();
        camera->SetCameraType(8);
        m_Device.ClearLog();
        GetRenderManager().RenderOnscreenCameras(0);
        EXPECT_EQ(Clears().size(), 2u) << "the default eye render clears each eye";
        // Each eye is a full render of the camera, so the scripts get their messages twice, eye
        // after eye.
        EXPECT_EQ(s_Calls, (std::vector<std::string>{"pre", "post", "pre", "post"}));
        // The forward loop hands the eye over again before opaque geometry, not before the
        // transparent.
        EXPECT_EQ(m_VR.log, (std::vector<std::string>{"start", "combined", "begin 0", "begin 0", "end 0", "begin 1",
                                                      "begin 1", "end 1"}));
    }

    TEST_F(CameraRenderingTest, ARenderLoopHandsTheDeviceEachEyeWithTheCamerasOwnRectangle)
    {
        Camera* camera = MakeRenderCamera();
        camera->SetNormalizedViewportRect(Rectf(0.2f, 0.0f, 0.6f, 1.0f));
        ShaderPassContext& context = *GetGlobalShaderState();
        // The callback runs within each eye and hands it over twice more. With the camera's own
        // call before it, that makes three log lines per eye.
        const std::vector<std::string> log = cameratest::RenderStereoEyes(*camera, context, [camera] {
            EXPECT_NE(camera->GetEyeSettings(), nullptr);
            SetupRenderLoopVREye(*camera);
            SetupRenderLoopVREye(*camera);
        });
        // Each time the rectangle the device narrows is the camera's, never the eye's half.
        const std::vector<std::string> expected = {"eye 0 x=0.2 w=0.6", "eye 0 x=0.2 w=0.6", "eye 0 x=0.2 w=0.6",
                                                   "eye 1 x=0.2 w=0.6", "eye 1 x=0.2 w=0.6", "eye 1 x=0.2 w=0.6"};
        EXPECT_EQ(log, expected);
        const Rectf rect = camera->GetNormalizedViewportRect();
        EXPECT_EQ(rect.x, 0.2f) << "the camera's own rectangle after the eyes";
        EXPECT_EQ(rect.width, 0.6f);
        EXPECT_EQ(camera->GetEyeSettings(), nullptr);

        // Outside an eye, or with an inactive device: nothing.
        cameratest::EyeSetupVRDevice vr;
        SetIVRDevice(&vr);
        // The device is installed, but the camera is not inside an eye and has no eye settings, so
        // there is nothing to hand over.
        SetupRenderLoopVREye(*camera);
        EXPECT_TRUE(vr.log.empty());
        vr.active = false;
        cameratest::EyeRenderCall render([camera] { SetupRenderLoopVREye(*camera); });
        // StereoRender is called directly and still sets up both eyes. What an inactive device
        // suppresses is the render loop's call inside them, so two lines remain instead of four.
        camera->StereoRender(context, 0, &render);
        // vr is a local variable, so it is uninstalled before it goes out of scope.
        SetIVRDevice(nullptr);
        EXPECT_EQ(vr.log, (std::vector<std::string>{"eye 0 x=0.2 w=0.6", "eye 1 x=0.2 w=0.6"})) << "the camera's own calls only";
    }
}

// [SECTION] Command buffers at the camera's events

namespace
{
    TEST_F(CameraRenderingTest, BuffersAfterEverythingRunAndTheirTemporariesGoBackAfterTheRender)
    {
        Camera* camera = MakeRenderCamera();
        const int32_t value = PropertyNameToIndex("_CameraCommandValue");
        CommandBufferRecorder rec("AfterEverything");
        RenderTextureDesc desc;
        desc.width = 32;
        desc.height = 32;
        // The buffer takes a temporary and does not release it itself, so it falls to the render
        // to give it back.
        rec.GetTemporaryRT(PropertyNameToIndex("_CameraCommandTemp"), desc);
        rec.SetGlobalFloat(value, 4.0f);
        RenderingCommandBuffer* buffer = rec.Attach(camera->GetRenderEvents(), kCameraEventAfterEverything, 0xFFFFFFFFu);
        const int taken = GetRenderBufferManager().GetTakenCount();

        RenderAlone(*camera);
        const ShaderPropertySheet& globals = GetGlobalShaderState()->properties;
        // The index is negative if the property was not set, so this separates a buffer that did
        // not run from one that wrote a wrong value.
        const int index = globals.FindProperty(value, kShaderPropFloat);
        ASSERT_GE(index, 0) << "the buffer ran with the render's context";
        EXPECT_EQ(globals.GetFloat(index), 4.0f);
        EXPECT_EQ(buffer->GetTempRTCount(), 0);
        // Compared with the count from before the render and not with 0, so textures already taken
        // by others do not matter.
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    }

    std::vector<int> s_EventOrder;
    // A plugin event passes just its number and no user data, so the order is collected in a
    // static list. Each test has to clear that list before it renders.
    void RecordEvent(int eventID) { s_EventOrder.push_back(eventID); }

    TEST_F(CameraRenderingTest, EachEventsBuffersRunAtItsPointOfTheFrameInOrder)
    {
        Camera* camera = MakeRenderCamera();
        const std::vector<int> events = {kCameraEventBeforeForwardOpaque, kCameraEventAfterForwardOpaque,
                                         kCameraEventBeforeImageEffectsOpaque, kCameraEventAfterImageEffectsOpaque,
                                         kCameraEventBeforeForwardAlpha, kCameraEventAfterForwardAlpha,
                                         kCameraEventBeforeImageEffects, kCameraEventAfterImageEffects,
                                         kCameraEventAfterEverything};
        // Attached in reverse, so the order seen is the frame's.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
        {
            CommandBufferRecorder rec("Event");
            // The callback runs when the camera executes the buffer, not when the event is
            // recorded here. Its number is the camera event itself, so the list seen can be
            // compared with events directly.
            rec.IssuePluginEvent(&RecordEvent, *it);
            rec.Attach(camera->GetRenderEvents(), *it, 0xFFFFFFFFu);
        }
        s_EventOrder.clear();
        RenderAlone(*camera);
        EXPECT_EQ(s_EventOrder, events);
    }

    // One visible directional light, whatever the camera sees.
    class OneLightLighting : public ILighting
    {
    public:
        explicit OneLightLighting(SharedLightData& light) : m_Light(light) {}
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        int GetActiveLightCount() const override { return 1; }
        // Gathers nothing, so the one light reaches the camera through CullLights alone, which
        // adds it without looking at the culling context.
        int GatherLights(LightCullingContext& context, ActiveLights&) override
        {
            context.lightCount = 0;
            return 0;
        }
        void CullLights(LightCullingContext&, ActiveLights& out) override
        {
            cameratest::AppendActiveLight(out, cameratest::DescribeActiveLight(m_Light));
        }

    private:
        SharedLightData& m_Light;
    };

    TEST_F(CameraRenderingTest, WhatAnActiveLightsBuffersTookGoesBackAfterTheCameraHasRendered)
    {
        Camera* camera = MakeRenderCamera();
        SharedLightData* light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
        light->m_Type = kLightDirectional;
        CommandBufferRecorder rec("Light");
        RenderTextureDesc desc;
        desc.width = 16;
        desc.height = 16;
        rec.GetTemporaryRT(PropertyNameToIndex("_LightCommandTemp"), desc);
        RenderingCommandBuffer* buffer =
            rec.Attach(light->GetCommandBuffers(), kLightEventBeforeShadowMap, kShadowPassAllCascades);
        const int taken = GetRenderBufferManager().GetTakenCount();
        ShaderPassContext context;
        RenderNodeQueue queue(kMemRenderer);
        // Runs the light's buffer before any camera renders, as shadow map drawing would during a
        // frame. The temporary it takes stays with the buffer, and the two assertions confirm that
        // there is something to give back.
        ExecuteLightCommandBuffers(*light, kLightEventBeforeShadowMap, 0, context, queue);
        ASSERT_EQ(buffer->GetTempRTCount(), 1) << "held by the light until the camera is done";
        ASSERT_EQ(GetRenderBufferManager().GetTakenCount(), taken + 1);

        OneLightLighting lighting(*light);
        ILighting* previous = GetILighting();
        // Replaced for this single render and restored right after it, since lighting lives on the
        // stack. It makes the light an active one for the camera, whose clean-up then reaches the
        // light's buffers.
        SetILighting(&lighting);
        RenderAlone(*camera);
        SetILighting(previous);
        EXPECT_EQ(buffer->GetTempRTCount(), 0);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
        // The test created the light and gives up its own reference at the end, after the buffer's
        // state has been read.
        light->Release();
    }

    TEST_F(CameraRenderingTest, ACameraWithACommandBufferMarksItsStack)
    {
        Camera* camera = MakeRenderCamera();
        CommandBufferRecorder rec("Marks");
        rec.SetGlobalFloat(PropertyNameToIndex("_CameraCommandValue"), 1.0f);
        rec.Attach(camera->GetRenderEvents(), kCameraEventBeforeSkybox, 1);
        std::vector<CameraStack> stacks;
        dynamic_array<InstanceID> cameras(kMemTempAlloc);
        cameras.push_back(camera->GetInstanceID());
        // The stacks are built from the camera's instance ID without rendering. The mark is
        // therefore set from what is attached to the camera, not from a buffer having run.
        BuildCameraStacks(cameras, stacks);
        ASSERT_EQ(stacks.size(), 1u);
        EXPECT_TRUE(stacks[0].hasCommandBuffers);
    }
}

}  // namespace camera_rendering_tests
