// The cardboard provider over the stand-in viewer library on the recording device: loading
// through the plug-in class, the state it fills, the swap chain from the recommended size,
// recreation on a size change, poses, projection, device info, the distortion grid and the
// pause and enable calls.
#include "Runtime/VR/Tests/VRTestSupport.h"

#include <math.h>

#include <algorithm>

#include "Platform/Host/HostGraphics.h"
#include "Platform/VR/PluginClassRegistry.h"
#include "Platform/VR/StandInViewerLibrary.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/VR/Cardboard/CardboardDevice.h"
#include "Runtime/VR/VREyeTextures.h"

namespace cardboard_tests
{

using namespace vrtest;

namespace
{
    // Each test runs one provider against a scripted library: a test sets the script, loads the
    // device, drives it through VRDevice or the state's callbacks, then reads the state and the
    // library's call log. The script has to be set before whatever reads it, which for most tests
    // means before LoadCardboard.
    class CardboardTest : public VRFixture
    {
    protected:
        // The script is reset before the plug-in class is registered, and both are in place before
        // any test loads a device, since loading goes through that class.
        void SetUp() override
        {
            VRFixture::SetUp();
            // On the recording device: the stand-in's swap chain names numbers, which it
            // does only while no OpenGL ES context is current (another suite may leave one).
            host::MakeGLContextCurrent(nullptr);
            // OpenGL ES is the case with a swap chain. Tests for Metal set the kind again before
            // loading.
            m_Device.SetRendererKind(kGfxRendererOpenGLES3x);
            viewer::ResetStandInViewer();
            viewer::RegisterCardboardIntegrationClass();
            RegisterCardboardDevice();
            PublishVRPluginInterface();
        }
        // The device goes first: unloading it still calls the library, so the class and the script
        // have to outlast it.
        void TearDown() override
        {
            Manager().UnloadDevice();
            vrplugin::UnregisterClass("MorvaGoogleVRCardboardIntegration");
            viewer::ResetStandInViewer();
            VRFixture::TearDown();
        }
        // Names are tried in order, so this may return "fake" when cardboard fails to initialize.
        // A test that could fall back checks the device name or GetCardboardDevice() as well as
        // null.
        VRDevice* LoadCardboard()
        {
            Manager().LoadDevice({core::string("cardboard"), core::string("fake")}, true);
            return GetVRDevice();
        }
        std::vector<std::string>& Library() { return viewer::StandInViewerScript().log; }
        // Swapping with an empty vector leaves the log empty, so later counts see only the calls
        // made after this one.
        std::vector<std::string> TakeLibrary()
        {
            std::vector<std::string> log;
            log.swap(Library());
            return log;
        }
        // Compares whole lines, arguments included: "entry 55 1" and "entry 55 2" are counted
        // apart, and "entry 55" alone would match neither.
        int CountLibrary(const std::string& line)
        {
            return (int)std::count(Library().begin(), Library().end(), line);
        }
    };

    // Covers two ways loading can fail, the class absent and the class present without a loader.
    // Both must end in the next name of the list and leave no cardboard device behind.
    TEST_F(CardboardTest, WithoutTheIntegrationClassOrItsLoaderTheManagerTakesTheNextDevice)
    {
        Register("fake");
        for (const bool withClass : {false, true})
        {
            // SetUp registered the complete class, so it has to be removed before either failure
            // can be seen.
            vrplugin::UnregisterClass("MorvaGoogleVRCardboardIntegration");
            if (withClass)
                vrplugin::RegisterClass(vrplugin::PluginClass("MorvaGoogleVRCardboardIntegration"));  // no loader
            VRDevice* device = LoadCardboard();
            ASSERT_NE(device, nullptr);
            EXPECT_STREQ(device->GetDeviceName(), "fake");
            EXPECT_EQ(GetCardboardDevice(), nullptr);
            // Unloads the fallback so that the second pass goes through the whole device list
            // again.
            Manager().UnloadDevice();
        }
    }

    TEST_F(CardboardTest, ANullContextFailsInitialization)
    {
        viewer::StandInViewerScript().createContextFails = true;
        VRDeviceState state;
        // Starting from zeros makes the last check meaningful: a callback still null shows that
        // the failed initialization did not hook itself into the state.
        memset(&state, 0, sizeof(state));
        EXPECT_FALSE(CardboardInitialize(&state, true));
        EXPECT_EQ(GetCardboardDevice(), nullptr);
        EXPECT_EQ(state.onEvent, nullptr);
    }

    TEST_F(CardboardTest, InitializationFillsTheStateFromSettingsAndTheLibrary)
    {
        // Pairs of depth format setting and expected depthKey. The mapping is not the identity: 0
        // gives 2 and 2 gives 0, while 5 gives 3.
        const int cases[][2] = {{0, 2}, {1, 1}, {2, 0}, {5, 3}};
        for (const auto& c : cases)
        {
            m_Player->vrSettings.cardboard.depthFormat = c[0];
            // The transition view is on only in the pass with setting 1 and the 32-bit buffer only
            // in the pass with setting 2, so each option is seen both on and off.
            m_Player->vrSettings.cardboard.enableTransitionView = c[0] == 1;
            m_Player->use32BitDisplayBuffer = c[0] == 2;
            VRDevice* device = LoadCardboard();
            ASSERT_NE(device, nullptr);
            ASSERT_STREQ(device->GetDeviceName(), "cardboard");
            const VRDeviceState& state = device->GetState();
            EXPECT_EQ(state.depthKey, (uint32_t)c[1]) << c[0];
            EXPECT_EQ(state.colorFormat, c[0] == 2 ? 0u : 4u);
            EXPECT_EQ(state.frameSync, 2);
            EXPECT_EQ(state.supportedLayouts, 1u);
            EXPECT_EQ(state.setCount, 1u);
            // The sum reaches 4 only if all four flags are set to 1.
            EXPECT_EQ(state.useNodeTracking + state.fieldOfViewValid + state.aspectValid + state.eyeSeparationValid, 4);
            EXPECT_FLOAT_EQ(state.renderScaleOffset, -0.3f);
            // The offset is added to a scale of 1: 1.0 - 0.3 = 0.7.
            EXPECT_FLOAT_EQ(device->GetRenderScale(), 0.7f);
            EXPECT_NE(state.userData, nullptr);
            // The record keeps one growing list over all passes, so the last element belongs to
            // this load.
            EXPECT_EQ(viewer::CardboardIntegrationRecord().transitionView.back(), c[0] == 1);
            // Each eye is widest on its outer side: 45 degrees at index 0 (left) for the left eye
            // and at index 1 (right) for the right eye.
            EXPECT_FLOAT_EQ(GetCardboardDevice()->GetEyeFov(0)[0], 45.0f);
            EXPECT_FLOAT_EQ(GetCardboardDevice()->GetEyeFov(1)[1], 45.0f);
            Manager().UnloadDevice();
            EXPECT_EQ(GetCardboardDevice(), nullptr);  // main event 15 deletes it
        }
        // One load for each of the four cases: a new device loads the library again instead of
        // keeping the earlier one.
        EXPECT_EQ(viewer::CardboardIntegrationRecord().loadedNames.size(), 4u);
    }

    TEST_F(CardboardTest, RecommendedSizeGivesTheEyeSizeAndOneBufferSpecPerEyeOrOneOfTwoLayers)
    {
        for (const bool multiview : {false, true})
        {
            m_Player->m_StereoRenderingPath = multiview ? 1 : 0;
            // Multiview needs both the player's stereo path and the library's support, so the two
            // are switched together and before loading.
            viewer::StandInViewerScript().multiview = multiview;
            VRDevice* device = LoadCardboard();
            ASSERT_NE(device, nullptr);
            device->StartRendering();
            ASSERT_TRUE(device->GetActive());
            const CardboardRenderContext& render = GetCardboardDevice()->GetRenderContext();
            EXPECT_EQ(render.eyeWidth, 1280);
            EXPECT_EQ(render.eyeHeight, 1440);
            EXPECT_EQ(render.multiview, multiview);
            // Two eyes side by side take two buffer specs of 1280 by 1440. Multiview takes one
            // spec of that size with two layers ("entry 54 2"), and the swap chain is then made
            // from one spec instead of two.
            EXPECT_EQ(CountLibrary("entry 49 1280 1440"), multiview ? 1 : 2);
            EXPECT_EQ(CountLibrary("entry 54 2"), multiview ? 1 : 0);
            EXPECT_EQ(CountLibrary(multiview ? "entry 55 1" : "entry 55 2"), 1);
            EXPECT_EQ(CountLibrary("entry 53 255"), multiview ? 1 : 2);
            EXPECT_EQ(CountLibrary("entry 12"), 1);
            // The eye size reaches the state at the next synchronisation.
            device->FrameBegin();
            EXPECT_EQ(device->GetState().eyeWidth, 1280u);
            EXPECT_EQ(device->GetState().eyeHeight, 1440u);
            // Initialization reports layout bit 1 alone; bit 4 is expected here only when the
            // render context ended up with multiview.
            EXPECT_EQ((device->GetState().supportedLayouts & 4u) != 0, multiview);
            Manager().UnloadDevice();
            // Clears the log as well as the script, so the counts of the second pass start from
            // zero. It follows the unload, whose library calls still belong to this pass.
            viewer::ResetStandInViewer();
            viewer::RegisterCardboardIntegrationClass();
        }
    }

    TEST_F(CardboardTest, AChangedRecommendedSizeAsksForNewEyeTextures)
    {
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        device->StartRendering();
        device->FrameBegin();
        device->BeforePresent();
        device->AfterPresent();
        device->FrameBegin();  // the first size was taken at start
        EXPECT_FALSE(device->IsEyeTextureRecreationPending());
        // The recommended size spans both eyes: 2000 by 1000 makes each eye 1000 wide and the full
        // 1000 high.
        viewer::StandInViewerScript().recommended = {2000, 1000};
        device->BeforePresent();  // render event 2 checks the size
        device->AfterPresent();
        device->SyncRenderThread();  // main event 2 reads it
        EXPECT_TRUE(device->IsEyeTextureRecreationPending());
        EXPECT_EQ(device->GetState().eyeWidth, 1000u);
        EXPECT_EQ(device->GetState().eyeHeight, 1000u);
    }

    TEST_F(CardboardTest, EyePosesComeFromTheHeadAndTheCentreEyeIsLeftToTheTracker)
    {
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        const VRDeviceState& state = device->GetState();
        VRNodePose left, right, centre;
        ASSERT_TRUE(state.getNodePose(0, &left));
        ASSERT_TRUE(state.getNodePose(1, &right));
        // Index 2 is the centre eye; false tells the caller that the provider has no pose for it.
        EXPECT_FALSE(state.getNodePose(2, &centre));
        EXPECT_STREQ(left.name, "HMD1_LeftEye");
        EXPECT_STREQ(right.name, "HMD1_RightEye");
        // The eyes are 0.064 apart and placed evenly about the head, so the left one sits at
        // -0.032 on x.
        EXPECT_NEAR(right.position[0] - left.position[0], 0.064f, 1e-6f);
        EXPECT_NEAR(left.position[0], -0.032f, 1e-6f);
        EXPECT_NEAR(left.rotation[3], 1.0f, 1e-6f);

        // A head turned 90 degrees about y (right-handed) looks the other way round in the engine.
        viewer::Matrix turned{};
        turned.m[2] = -1.0f, turned.m[5] = 1.0f, turned.m[8] = 1.0f, turned.m[15] = 1.0f;
        viewer::StandInViewerScript().poses = {{0, turned}};
        // The changed script reaches the node poses through a tracking update, so the event has to
        // come before the pose is read again.
        state.onEvent(kVREventTrackingUpdate, 0);
        ASSERT_TRUE(state.getNodePose(0, &left));
        // A quaternion holds half the angle: for 90 degrees both sin 45 and cos 45 are about
        // 0.7071.
        const float s = sqrtf(0.5f);
        // A quaternion and its negative are the same rotation, so the sizes are compared without
        // sign. The product of y and w is the same for both, which is why it can tell the
        // direction of the turn.
        EXPECT_NEAR(fabsf(left.rotation[1]), s, 1e-5f);
        EXPECT_NEAR(fabsf(left.rotation[3]), s, 1e-5f);
        // The library's pose is the view (head from world): inverted it turns by -90 degrees,
        // and flipping z turns that into +90 in the engine.
        EXPECT_GT(left.rotation[1] * left.rotation[3], 0.0f);
    }

    TEST_F(CardboardTest, ProjectionAndDeviceInfoFollowTheFieldsOfView)
    {
        viewer::StandInViewerScript().vendor = std::string(40, 'v');
        viewer::StandInViewerScript().model = std::string(40, 'm');
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        VRDeviceState& state = device->GetState();
        state.refreshDeviceInfo(&state);
        EXPECT_EQ(strlen(state.modelName), 63u);
        // 40 characters of vendor, 3 of separator and 20 of model make 63, which leaves room for
        // the terminating zero in 64. The model is cut and the vendor kept whole.
        EXPECT_EQ(std::string(state.modelName), std::string(40, 'v') + " - " + std::string(20, 'm'));
        EXPECT_FLOAT_EQ(state.refreshRate, 60.0f);
        // Twice the upper half angle of 44 degrees, not the sum of the upper 44 and the lower 42.
        EXPECT_FLOAT_EQ(state.fieldOfView, 88.0f);
        const float k = 2.0f * 3.14159274f / 360.0f;
        // Outer half width over upper half height, both as tangents: 1 / 0.9657, about 1.036.
        EXPECT_NEAR(state.aspect, tanf(45.0f * k) / tanf(44.0f * k), 1e-5f);

        Matrix4x4f projection;
        ASSERT_TRUE(state.getProjection(0, &projection, 0.1f, 100.0f));
        Matrix4x4f expected;
        // The angles run left, right, bottom, top. Each edge on the near plane is the tangent
        // times the near distance, so 45 degrees at 0.1 puts the left edge at -0.1.
        expected.SetFrustum(-tanf(45.0f * k) * 0.1f, tanf(40.0f * k) * 0.1f, -tanf(42.0f * k) * 0.1f, tanf(44.0f * k) * 0.1f,
                            0.1f, 100.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(projection[i], expected[i], 1e-5f) << i;
        ASSERT_TRUE(state.getProjection(2, &projection, 0.1f, 100.0f));
        // Eye 2 takes the outer angle of each eye, 45 degrees on both sides, so its frustum covers
        // what either eye sees.
        expected.SetFrustum(-tanf(45.0f * k) * 0.1f, tanf(45.0f * k) * 0.1f, -tanf(42.0f * k) * 0.1f, tanf(44.0f * k) * 0.1f,
                            0.1f, 100.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(projection[i], expected[i], 1e-5f) << i;
    }

    TEST_F(CardboardTest, InverseDistortionStartsByDistanceAndLandsOnTheTarget)
    {
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        const CardboardDevice& cardboard = *GetCardboardDevice();
        // Target, then expected start. Targets near the centre (0.5, 0.5) start at 0.7 and far
        // ones at 0.5: (0.3, 0.6) is 0.22 away and starts at 0.7, (0.1, 0.9) is 0.57 away and
        // starts at 0.5.
        const float cases[][4] = {{0.5f, 0.5f, 0.7f, 0.7f}, {0.0f, 0.0f, 0.5f, 0.5f}, {0.3f, 0.6f, 0.7f, 0.7f},
                                  {1.0f, 0.2f, 0.5f, 0.5f}, {0.1f, 0.9f, 0.5f, 0.5f}};
        for (const auto& c : cases)
        {
            float start[2], result[2];
            CardboardDevice::InverseDistortionStart(c, start);
            EXPECT_FLOAT_EQ(start[0], c[2]);
            EXPECT_FLOAT_EQ(start[1], c[3]);
            cardboard.InverseDistortion(0, c, result);
            // Distorting the result again must give the target back; the search promises 0.001 in
            // that space, not in the space of the result.
            const viewer::Point d = cardboard.Distortion(0, result[0], result[1]);
            EXPECT_LE(hypotf(d.x - c[0], d.y - c[1]), 0.001f) << c[0] << " " << c[1];
        }
    }

    TEST_F(CardboardTest, TheDistortionGridCoversTheLensAndEndsOnALensWithoutInverse)
    {
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        std::vector<float> positions(kVRDistortionVertexCount * 2), uvs(kVRDistortionVertexCount * 2);
        std::vector<uint16_t> indices(kVRDistortionIndexCount);
        device->GetState().getDistortionGrid(1, 40, 40, positions.data(), uvs.data(), indices.data());
        // Vertex 41 is the second column of the second row in rows of 40. Forty points span 39
        // cells, so its coordinates are 1/39.
        EXPECT_FLOAT_EQ(uvs[41 * 2], 1.0f / 39.0f);
        EXPECT_FLOAT_EQ(uvs[41 * 2 + 1], 1.0f / 39.0f);
        EXPECT_LT(positions[0], 0.2f);  // the corner is pulled in: the lens pushes out
        EXPECT_GT(positions[0], 0.0f);
        EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{41, 1, 0, 0, 40, 41}));
        // The last cell starts at vertex 38 * 40 + 38 = 1558, and its final index is 41 further
        // on: 1599, the last of the 1600 vertices.
        EXPECT_EQ(indices.back(), 1599);

        // With r (1 - r^2) the lens reaches at most 0.385 from the centre, never the corner:
        // the search stops after 100 steps (two first distortions, one per step).
        viewer::StandInViewerScript().k1[1] = -1.0f;
        viewer::StandInViewerScript().k2[1] = 0.0f;
        // Building the grid above has already called the lens function many times, so the count
        // restarts just before the search under test.
        viewer::StandInViewerScript().distortCalls = 0;
        float result[2];
        const float target[2] = {0.0f, 0.0f};
        GetCardboardDevice()->InverseDistortion(0, target, result);
        EXPECT_EQ(viewer::StandInViewerScript().distortCalls, 102);
    }

    TEST_F(CardboardTest, RenderingPeriodsAndPausesReachThePluginAndTheLibrary)
    {
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        device->StartRendering();
        device->StopRendering();
        EXPECT_EQ(viewer::CardboardIntegrationRecord().enableStatus, (std::vector<bool>{true, false}));
        device->StartRendering();
        // Drops the calls made by loading and by both starts, leaving the log to the pause alone.
        TakeLibrary();
        device->OnPauseChanged(true);
        EXPECT_EQ(TakeLibrary(), std::vector<std::string>{"entry 71"});
        device->OnPauseChanged(false);
        const std::vector<std::string> resumed = TakeLibrary();
        // Guards front() and back() and makes sure they are two different calls. Other calls may
        // lie between them, so only the first and the last are fixed.
        ASSERT_GE(resumed.size(), 2u);
        EXPECT_EQ(resumed.front(), "entry 76");
        EXPECT_EQ(resumed.back(), "entry 72");
        // Reading the flag also clears it, so one resume is reported once and the second read
        // gives false.
        EXPECT_TRUE(GetCardboardDevice()->TakeDistortionChanged());  // resuming
        EXPECT_FALSE(GetCardboardDevice()->TakeDistortionChanged());
    }

    TEST_F(CardboardTest, OnMetalThereIsNoSwapChainAndTheMirrorDrawsTheDistortionMesh)
    {
        m_Device.SetRendererKind(kGfxRendererMetal);
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        device->StartRendering();
        EXPECT_EQ(device->GetState().mirrorMode, 4);
        EXPECT_EQ(CountLibrary("entry 12"), 0);
        EXPECT_EQ(GetCardboardDevice()->GetRenderContext().swapChain, nullptr);
        EyeSurfaceDesc desc = {1280, 1440, 1, 1, 0};
        intptr_t id = 0;
        // False tells the engine that the provider supplied no surface. The log must then show no
        // swap chain made as a side effect either.
        EXPECT_FALSE(device->GetState().onEyeSurfaceCreated(0, 0, 0, 1, &desc, &id));
        EXPECT_EQ(CountLibrary("entry 55 2"), 0);
    }

    TEST_F(CardboardTest, ShuttingDownGivesBackTheViewportsAndSwapChainWhateverRenderingDid)
    {
        // Metal renders without a swap chain; eye surfaces outside a rendering period make
        // one that no rendering stop releases.
        for (const bool metal : {true, false})
        {
            m_Device.SetRendererKind(metal ? kGfxRendererMetal : kGfxRendererOpenGLES3x);
            VRDevice* device = LoadCardboard();
            ASSERT_NE(device, nullptr);
            if (metal)
            {
                device->StartRendering();
                ASSERT_TRUE(device->GetActive());
            }
            else
            {
                EyeSurfaceDesc desc = {640, 720, 1, 1, 0};
                intptr_t id = 0;
                ASSERT_TRUE(device->GetState().onEyeSurfaceCreated(0, 0, 0, 1, &desc, &id));
            }
            // Makes sure there is something to give back; otherwise the counts below could agree
            // at zero.
            ASSERT_NE(GetCardboardDevice()->GetRenderContext().viewportList, nullptr) << metal;
            Manager().UnloadDevice();
            // Entries 21 and 22, and 41 and 42, are matched pairs, so after unloading each must
            // have been called equally often.
            EXPECT_EQ(CountLibrary("entry 21"), CountLibrary("entry 22")) << metal;
            EXPECT_EQ(CountLibrary("entry 41"), CountLibrary("entry 42")) << metal;
            EXPECT_EQ(CountLibrary("entry 55 2"), metal ? 0 : 1);
            EXPECT_EQ(CountLibrary("entry 56"), metal ? 0 : 1);
            // The counts are per pass, so the log is emptied before the next renderer is tried.
            TakeLibrary();
        }
    }

    TEST_F(CardboardTest, EyeSurfacesTakeTheSwapChainsFramebuffers)
    {
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        const VRDeviceState& state = device->GetState();
        // The offset separates the engine's surface id from the library's framebuffer name: name
        // 100 comes back as 5100.
        m_Device.SetExternalFramebufferIdOffset(5000);
        m_Device.ClearLog();
        EyeSurfaceDesc desc = {640, 720, 1, 1, 0};
        intptr_t left = 0, right = 0;
        ASSERT_TRUE(state.onEyeSurfaceCreated(0, 0, 0, 1, &desc, &left));
        ASSERT_TRUE(state.onEyeSurfaceCreated(1, 0, 0, 1, &desc, &right));
        // Two specs in total, one per eye, although two surfaces were asked for: the second
        // surface uses the swap chain made for the first. The size is the one in the descriptor,
        // not the recommended one.
        EXPECT_EQ(CountLibrary("entry 49 640 720"), 2);
        // Each eye's framebuffer of the acquired frame is wrapped as a colour attachment.
        EXPECT_EQ(left, 5100);
        EXPECT_EQ(right, 5101);
        std::vector<std::string> wrapped;
        for (const std::string& line : m_Device.GetLog())
            if (line.rfind("RegisterExternalFramebuffer", 0) == 0)
                wrapped.push_back(line);
        EXPECT_EQ(wrapped, (std::vector<std::string>{"RegisterExternalFramebuffer(100, null, 36064)",
                                                     "RegisterExternalFramebuffer(101, null, 36064)"}));
        // The context keeps the library's own name, without the offset added to the surface id.
        EXPECT_EQ(GetCardboardDevice()->GetRenderContext().imageNames[0], 100);
        EXPECT_TRUE(state.onEyeSurfaceReleased(0, 0));
    }

    // The splash is created straight after loading, with no rendering period started.
    TEST_F(CardboardTest, TheSplashOfTheDevice)
    {
        VRDevice* device = LoadCardboard();
        ASSERT_NE(device, nullptr);
        device->CreateSplash();
        ASSERT_TRUE(device->IsSplashRunning());
    }
}

}  // namespace cardboard_tests
