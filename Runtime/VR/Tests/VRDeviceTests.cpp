/*
 * Runs a VR device against a scripted provider and compares the events it receives, as "main" or
 * "render" lines with an event number and a value, with exact lists. A device is loaded, started
 * with StartRendering and then taken through tracking, frame begin, the eyes and the present;
 * StartFake does the loading and starting and leaves the log empty. Further tests cover scales,
 * audio drivers, pausing by user presence and the splash screen, whose time comes from a virtual
 * clock. The log is emptied by TakeLog, so each comparison covers what happened since the previous
 * one.
 */
#include "Runtime/VR/Tests/VRTestSupport.h"

#include <math.h>

#include "Platform/Host/HostShell.h"
#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Camera/RenderLoops/RenderLoopStereo.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/VR/VRSplashScreen.h"

namespace vr_device_tests
{

using namespace vrtest;

namespace
{
    class VRDeviceTest : public VRFixture
    {
    protected:
        // One frame through the device's entries, as the player loop calls them.
        void Frame(VRDevice& device)
        {
            // The order matters to the event tests: tracking comes before the frame begins, the
            // eye is set up and ended inside the frame, and both present calls close it.
            device.UpdateTracking();
            device.FrameBegin();
            device.SetupEye(nullptr, 0, 0);
            device.EndEye(*MakeCamera(), 0);
            device.BeforePresent();
            device.AfterPresent();
        }
    };

    // The pause function is a plain function pointer and cannot capture, so the calls are
    // collected at file scope; tests that use the list clear it first.
    std::vector<int> s_Pauses;
    void RecordPause(int state) { s_Pauses.push_back(state); }
}

TEST_F(VRDeviceTest, ProviderWithOnlyNullEntriesGivesAWorkingDevice)
{
    // With false the descriptor has null entries, so each step below has to cope with a missing
    // provider function.
    Register("fake", false);
    Manager().LoadDevice({core::string("fake")}, true);
    VRDevice* device = GetVRDevice();
    ASSERT_NE(device, nullptr);
    // No provider offset is available, so the scale is 1.
    EXPECT_FLOAT_EQ(device->GetRenderScale(), 1.0f);
    device->StartRendering();
    EXPECT_FALSE(device->GetActive());  // no isPresent: never present
    Frame(*device);
    EXPECT_TRUE(Script().log.empty());
}

TEST_F(VRDeviceTest, InitialRenderScaleIsOnePlusTheOffset)
{
    Script().renderScaleOffset = 0.5f;
    VRDevice& device = StartFake();
    EXPECT_FLOAT_EQ(device.GetRenderScale(), 1.5f);
}

TEST_F(VRDeviceTest, WithoutIsPresentTrackingEventsStillFlow)
{
    VRDeviceDescriptor d = MakeDescriptor("fake");
    // Removes just this entry; the others still log, which separates a missing presence check from
    // a provider without entries.
    d.isPresent = nullptr;
    RegisterDevice(&d);
    Script().useNodeTracking = true;
    Manager().LoadDevice({core::string("fake")}, true);
    VRDevice& device = *GetVRDevice();
    device.StartRendering();
    EXPECT_FALSE(device.GetPresent());
    EXPECT_FALSE(device.GetActive());
    TakeLog();
    // An inactive device still reports tracking, as "main 0 0", while its FrameBegin adds nothing.
    device.UpdateTracking();
    device.FrameBegin();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"main 0 0"}));
}

TEST_F(VRDeviceTest, StartAndStopBracketTheRenderingPeriod)
{
    Register("fake");
    Manager().LoadDevice({core::string("fake")}, true);
    // Drops what loading and initialization logged, so the next comparison holds the start alone.
    TakeLog();
    GetVRDevice()->StartRendering();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"render 4 0", "main 2 0", "main 10 0"}));
    GetVRDevice()->StopRendering();
    // The stop mirrors the start: one render event, the same "main 2 0" between, then a closing
    // main event.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"render 5 0", "main 2 0", "main 11 0"}));
    EXPECT_FALSE(GetVRDevice()->GetActive());
}

// One frame sync setting of the provider with the complete event list its first frame must
// produce.
struct FrameOrderCase
{
    int frameSync;
    std::vector<std::string> firstFrame;
};

class VRDeviceFrameOrderTest : public VRDeviceTest, public ::testing::WithParamInterface<FrameOrderCase>
{
};

TEST_P(VRDeviceFrameOrderTest, EventsOfAFrameComeInTheProviderOrder)
{
    // Set before the device starts, so the setting is in place for the start and the first frame.
    Script().frameSync = GetParam().frameSync;
    VRDevice& device = StartFake();
    Frame(device);
    EXPECT_EQ(TakeLog(), GetParam().firstFrame);
}

namespace
{
    const std::vector<std::string> kFrameStart = {"main 0 0"};
    // Concatenates the parts in the order given, so a case shows where its sync setting inserts
    // "main 2 0".
    std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
    {
        std::vector<std::string> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    }
    // In "render 0" and "main 3" the last number is the frame count, 0 in the first frame.
    const std::vector<std::string> kBegin = {"render 0 0", "main 3 0", "main 6 0"};
    // 1065353216 is the bit pattern of the float 1.0; scales travel to the provider as raw bits in
    // an integer.
    const std::vector<std::string> kFirstEye = {"main 4 1065353216", "main 5 0", "render 7 1065353216", "render 8 0",
                                                "render 1 0"};
    const std::vector<std::string> kPresent = {"render 2 0"};
    const std::vector<std::string> kAfter = {"main 8 0", "render 3 0", "main 9 0"};
}

INSTANTIATE_TEST_SUITE_P(
    FrameSync, VRDeviceFrameOrderTest,
    ::testing::Values(FrameOrderCase{0, Join({kFrameStart, kBegin, kFirstEye, kPresent, kAfter})},
                      FrameOrderCase{1, Join({kFrameStart, kBegin, kFirstEye, kPresent, {"main 2 0"}, kAfter})},
                      // The first frame after the start has no fence and still reports the wait.
                      FrameOrderCase{2, Join({kFrameStart, {"main 2 0"}, kBegin, kFirstEye, kPresent, kAfter})}));

TEST_F(VRDeviceTest, FrameCountAdvancesAfterPresent)
{
    VRDevice& device = StartFake();
    Frame(device);
    // Discards the events of frame 0, so the list below belongs to the second frame.
    TakeLog();
    device.FrameBegin();
    // The count went from 0 to 1 in "render 0" and "main 3", whereas "main 6" carries no count and
    // stays 0.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"render 0 1", "main 3 1", "main 6 0"}));
}

TEST_F(VRDeviceTest, RenderViewportScaleIsClampedAndComparedWithTolerance)
{
    VRDevice& device = StartFake();
    device.SetRenderViewportScale(0.5f);
    device.SetRenderViewportScale(1.5f);
    EXPECT_FLOAT_EQ(device.GetRenderViewportScale(), 1.0f);
    // 1056964608 is 0.5 as float bits and 1065353216 is 1.0, so the request for 1.5 reached the
    // provider already clamped.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"main 4 1056964608", "main 4 1065353216"}));
    // Ends up at the 1.0 already in use, so no second event may be sent.
    device.SetRenderViewportScale(1.0000005f);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(VRDeviceTest, RenderViewportScaleIsRefusedWhileCamerasRender)
{
    VRDevice& device = StartFake();
    // Setting up an eye opens the period in which cameras render; BeforePresent below closes it.
    device.SetupEye(nullptr, 0, 0);
    threads_test::LogCapture log;
    device.SetRenderViewportScale(0.5f);
    EXPECT_TRUE(log.Contains("Cannot change renderViewportScale while cameras are rendering!"));
    // The refused value is dropped, not kept for later: the scale is still 1.0.
    EXPECT_FLOAT_EQ(device.GetRenderViewportScale(), 1.0f);
    device.BeforePresent();
    device.SetRenderViewportScale(0.5f);
    EXPECT_FLOAT_EQ(device.GetRenderViewportScale(), 0.5f);
}

TEST_F(VRDeviceTest, RenderScaleWhileInactiveIsStoredWithoutEvent)
{
    Register("fake");
    Manager().LoadDevice({core::string("fake")}, true);
    VRDevice& device = *GetVRDevice();
    TakeLog();
    // Loaded and initialized but not rendering, so there are no eye textures to recreate and no
    // event to send.
    device.SetRenderScale(2.0f);
    EXPECT_FLOAT_EQ(device.GetRenderScale(), 2.0f);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(device.IsEyeTextureRecreationPending());
    device.StartRendering();
    TakeLog();
    device.SetRenderScale(0.5f);
    // While rendering, the new scale is sent as float bits, here 0.5, and the eye textures are
    // marked for recreation.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"main 12 1056964608"}));
    EXPECT_TRUE(device.IsEyeTextureRecreationPending());
}

TEST_F(VRDeviceTest, FailingOutputDriverWarns)
{
    RecordingAudio audio;
    audio.outputResult = false;
    SetIAudio(&audio);
    // The script keeps a pointer to these bytes, so they have static storage; the first byte is
    // what the recording audio object notes as 5.
    static const uint8_t kOutput[16] = {5};
    Script().audioOutput = kOutput;
    // The driver is selected while the device starts, so the capture has to exist before
    // StartFake.
    threads_test::LogCapture log;
    StartFake();
    EXPECT_TRUE(log.Contains("VR: Error setting active audio output driver.  Falling back to default."));
    EXPECT_EQ(audio.outputs, (std::vector<int>{5}));
    Manager().UnloadDevice();
    // The recorded -1 selects the default driver.
    EXPECT_EQ(audio.outputs, (std::vector<int>{5, -1}));  // the default again at shut-down
}

// The audio module's configuration reset gives the device its headset's drivers again.
TEST_F(VRDeviceTest, AnAudioConfigurationResetAppliesTheDriversAgain)
{
    RecordingAudio audio;
    SetIAudio(&audio);
    static const uint8_t kOutput[16] = {7};
    static const uint8_t kInput[16] = {9};
    Script().audioOutput = kOutput;
    Script().audioInput = kInput;
    // The callback is already connected without a device and must do nothing then.
    GetEngineCallbacks().audioConfigurationReset.Invoke();  // no device: nothing
    EXPECT_TRUE(audio.outputs.empty());
    StartFake();
    EXPECT_EQ(audio.outputs, (std::vector<int>{7}));
    GetEngineCallbacks().audioConfigurationReset.Invoke();
    // The start selected 7 once and the reset selects it again, so the value appears twice; the
    // input driver 9 does the same.
    EXPECT_EQ(audio.outputs, (std::vector<int>{7, 7}));
    EXPECT_EQ(audio.inputs, (std::vector<int>{9, 9}));
    // Unloading selects the default driver again through the local audio object, so it has to
    // happen before that object goes out of scope.
    Manager().UnloadDevice();
}

// The headset's output driver over the real audio module: a driver the kit lists is
// selected, one it does not is refused with the warning.
TEST_F(VRDeviceTest, TheHeadsetsOutputDriverIsSelectedThroughTheAudioModule)
{
    soundkit::TestDriver drivers[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        snprintf(drivers[i].name, sizeof(drivers[i].name), "Output %d", i);
        // The identifiers begin with 0x40 and 0x41, so a single byte tells the two drivers apart.
        drivers[i].guid.data1 = 0x40u + (uint32_t)i;
        drivers[i].speakerMode = soundkit::kSpeakerModeStereo;
        drivers[i].rate = 48000;
    }
    // The driver list is installed before the audio manager starts, so the system it creates finds
    // these two drivers.
    ASSERT_EQ(soundkit::Test_SetDrivers(drivers, 2), soundkit::kOk);
    soundkit::Test_RenderOnCallingThread(true);
    AudioManager* settings = CreateTestObject<AudioManager>();
    settings->Reset();
    SetGameManager(kAudioManagerSlot, settings);
    settings->AwakeAfterLoad(0);
    ASSERT_NE(settings->GetFMODSystem(), nullptr);
    CreateAudioModule();
    struct Case
    {
        uint8_t firstByte;  // the identifier's data1, little end first
        bool warns;
        int driver;
    };
    // 0x41 matches driver 1 and is selected quietly; 0x47 matches neither 0x40 nor 0x41, so the
    // warning appears and driver 0 stays in use.
    for (const Case& c : {Case{0x41, false, 1}, Case{0x47, true, 0}})
    {
        static uint8_t s_Output[16];
        // The buffer is shared by both passes, so it is cleared before the identifying byte is
        // written; the other 15 bytes are 0, as in the drivers above.
        memset(s_Output, 0, sizeof(s_Output));
        s_Output[0] = c.firstByte;
        Script().audioOutput = s_Output;
        threads_test::LogCapture log;
        StartFake();
        EXPECT_EQ(log.Contains("VR: Error setting active audio output driver.  Falling back to default."), c.warns) << (int)c.firstByte;
        int driver = -1;
        ASSERT_EQ(settings->GetFMODSystem()->getDriver(&driver), soundkit::kOk);
        EXPECT_EQ(driver, c.driver) << (int)c.firstByte;
        // Unloading in each pass gives the next case a new start and also shows the return to
        // driver 0.
        Manager().UnloadDevice();
        ASSERT_EQ(settings->GetFMODSystem()->getDriver(&driver), soundkit::kOk);
        EXPECT_EQ(driver, 0) << "the default again once the device goes";
    }
    // The module goes before the manager it was created over, and the test's driver list is
    // withdrawn last, so later tests do not see it.
    DestroyAudioModule();
    DeleteObjectInternal(settings);
    soundkit::Test_RenderOnCallingThread(false);
    soundkit::Test_SetDrivers(nullptr, 0);
}

TEST_F(VRDeviceTest, FailedPrepareGraphicsWarnsAtStart)
{
    Register("fake");
    Manager().LoadDevice({core::string("fake")}, true);
    // The failed preparation is not logged at once; the device remembers it and warns when
    // rendering starts.
    Script().prepareResult = 0;
    EXPECT_EQ(GetVRDevice()->PrepareGraphics(nullptr), 0);
    threads_test::LogCapture log;
    GetVRDevice()->StartRendering();
    // Counted, not just searched for, since the hint must appear exactly once.
    EXPECT_EQ(cameratest::CountMessages(log, "If your machine has multiple graphics adapters"), 1);
}

TEST_F(VRDeviceTest, ResumingWithALostDeviceIsLogged)
{
    VRDevice& device = StartFake();
    // Marks the graphics device as lost before the player resumes; false below means leaving the
    // pause.
    m_Device.SetValidState(false);
    threads_test::LogCapture log;
    device.OnPauseChanged(false);
    EXPECT_TRUE(log.Contains("Could not recreate VR window because GfxDevice is in an invalid state (device lost)"));
    // The provider still gets its events although the window could not be recreated.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"main 16 0", "render 6 0"}));
    // Makes the fixture's device valid again before the fixture is torn down.
    m_Device.SetValidState(true);
}

TEST_F(VRDeviceTest, AbsentUserPausesAndRefusesAnOutsideResume)
{
    SetVRPlayerPauseFunction(&RecordPause);
    s_Pauses.clear();
    VRDevice& device = StartFake();
    Script().userAbsent = true;
    // The absence is noticed here: the device asks for a pause through the registered function and
    // remembers that the pause is its own.
    device.UpdateUserPresence();
    EXPECT_TRUE(device.GetPausedByDevice());
    EXPECT_EQ(s_Pauses, (std::vector<int>{kPlayerPausing}));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"idle"}));
    // While the user is absent a resume is refused, but a request to pause is let through.
    EXPECT_FALSE(device.AllowPauseChange(kPlayerRunning));
    EXPECT_TRUE(device.AllowPauseChange(kPlayerPaused));
    Script().userAbsent = false;
    // The answer follows the user's presence at this moment: the resume is allowed although the
    // device's own pause flag is cleared only by the update below.
    EXPECT_TRUE(device.AllowPauseChange(kPlayerRunning));
    device.UpdateUserPresence();
    EXPECT_FALSE(device.GetPausedByDevice());
    EXPECT_EQ(s_Pauses, (std::vector<int>{kPlayerPausing, kPlayerRunning}));
}

TEST_F(VRDeviceTest, InTheBackgroundAbsenceReleasesEyeTexturesInsteadOfPausing)
{
    SetVRPlayerPauseFunction(&RecordPause);
    s_Pauses.clear();
    // A player that runs in the background is not to be paused, so absence takes effect on the eye
    // textures instead.
    m_Player->runInBackground = true;
    VRDevice& device = StartFake();
    Script().userAbsent = true;
    device.UpdateUserPresence();
    EXPECT_FALSE(device.GetEyeTexturesAllowed());
    EXPECT_FALSE(device.GetPausedByDevice());
    EXPECT_TRUE(s_Pauses.empty());
    Script().userAbsent = false;
    device.UpdateUserPresence();
    EXPECT_TRUE(device.GetEyeTexturesAllowed());
}

TEST_F(VRDeviceTest, ShutdownStopsRenderingAndEndsWithTheShutdownEvents)
{
    VRDevice& device = StartFake();
    device.Shutdown();
    // The first three events are those of StopRendering; the last three belong to the shut-down
    // itself.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"render 5 0", "main 2 0", "main 11 0", "render 9 0", "main 2 0", "main 15 0"}));
    EXPECT_FALSE(device.GetActive());
    EXPECT_EQ(GetPlayerLoopSlots().slots[kVRFrameBeginHook], nullptr);
}

TEST_F(VRDeviceTest, EyeTextureSizeIsTheProviderSizeAtTheRenderScaleOrTheScreen)
{
    VRDevice& device = StartFake();
    SetScreenSize(640, 360);
    // The state's eye width is still 0 here, which selects the screen size.
    EXPECT_EQ(device.GetEyeTextureWidth(), 640);  // 0: the screen's, unscaled
    EXPECT_EQ(device.GetEyeTextureHeight(), 360);
    device.GetState().eyeWidth = 1001;
    device.GetState().eyeHeight = 999;
    device.SetRenderScale(0.5f);
    EXPECT_EQ(device.GetEyeTextureWidth(), 501);  // 500.5 + 0.5, truncated
    // 999 * 0.5 is 499.5, and adding 0.5 before truncation gives 500.
    EXPECT_EQ(device.GetEyeTextureHeight(), 500);
}

namespace
{
    // A first-scene load the splash holds: done when the test says.
    class FakeFirstSceneLoad : public AsyncOperation
    {
    public:
        bool IsDone() override { return done; }
        float GetProgress() override { return done ? 1.0f : 0.5f; }
        bool GetAllowSceneActivation() override { return allow; }
        void SetAllowSceneActivation(bool value) override { allow = value; }
        // Counts the call and deletes nothing, because the object is a static that the tests
        // share.
        void Release() override { ++released; }

        // Activation starts out allowed, so a test can see the splash turn it off.
        void Reset()
        {
            done = false;
            allow = true;
            released = 0;
        }

        bool done = false;
        bool allow = true;
        int released = 0;
    };

    FakeFirstSceneLoad s_Load;
    std::vector<bool> s_LoaderCalls;  // async of each call
    // Acts as the first-scene loader: an asynchronous call gets the shared fake operation, a
    // synchronous one gets null because nothing is left to wait for.
    AsyncOperation* RecordLoad(bool async)
    {
        s_LoaderCalls.push_back(async);
        return async ? &s_Load : nullptr;
    }

    class VRSplashTest : public VRFixture
    {
    protected:
        void SetUp() override
        {
            VRFixture::SetUp();
            // Time moves just when a test advances it, so durations can be checked without
            // waiting.
            HostUseVirtualClock(true);
            s_Load.Reset();
            s_LoaderCalls.clear();
            SetVRFirstSceneLoader(&RecordLoad);
        }
        void TearDown() override
        {
            // Removes the loader and the virtual clock before the base fixture is torn down, so
            // neither reaches a later test.
            SetVRFirstSceneLoader(nullptr);
            HostUseVirtualClock(false);
            VRFixture::TearDown();
        }
    };
}

// Behind the splash the first scene loads from its first update with activation held; the
// duration counts from there, then the load may activate and the splash lasts until it is done.
TEST_F(VRSplashTest, TheFirstSceneLoadsBehindTheSplashAndActivatesWhenTheDurationIsOver)
{
    VRSplashParameters parameters;
    parameters.duration = 2.0f;
    VRSplashScreen splash(parameters);
    // Five seconds is more than the whole duration of 2; if time counted from construction, the
    // first update would already end the splash.
    HostAdvanceVirtualClock(5.0);  // made long before its first update
    EXPECT_TRUE(s_LoaderCalls.empty());
    EXPECT_TRUE(splash.Update());
    EXPECT_EQ(s_LoaderCalls, std::vector<bool>{true});
    EXPECT_FALSE(s_Load.allow);
    // 1.9 of 2.0 seconds have passed since the first update, so activation is still held.
    HostAdvanceVirtualClock(1.9);
    EXPECT_TRUE(splash.Update());
    EXPECT_FALSE(s_Load.allow);
    // At 2.1 seconds the duration is over and activation is allowed, but the splash must stay
    // until the load reports that it is done.
    HostAdvanceVirtualClock(0.2);
    EXPECT_TRUE(splash.Update()) << "the load is not done yet";
    EXPECT_TRUE(s_Load.allow);
    s_Load.done = true;
    EXPECT_FALSE(splash.Update());
    EXPECT_EQ(s_Load.released, 1);
    // Several updates ran, yet the loader was called once.
    EXPECT_EQ(s_LoaderCalls.size(), 1u);
}

TEST_F(VRSplashTest, WithoutLoadingBehindItTheFirstSceneLoadsAtOnceWhenTheDurationIsOver)
{
    VRSplashParameters parameters;
    parameters.loadFirstSceneBehind = 0;
    parameters.duration = 1.0f;
    VRSplashScreen splash(parameters);
    EXPECT_TRUE(splash.Update());
    EXPECT_TRUE(s_LoaderCalls.empty());
    // An elapsed time equal to the duration already counts as over.
    HostAdvanceVirtualClock(1.0);
    EXPECT_FALSE(splash.Update());
    // The recorded false is a synchronous load, made by the same update that ends the splash.
    EXPECT_EQ(s_LoaderCalls, std::vector<bool>{false});
}

// The device's splash runs from the manager's frame update until it has ended.
TEST_F(VRSplashTest, TheManagersFrameUpdateRunsTheDevicesSplashToItsEnd)
{
    VRDevice& device = StartFake();
    m_Player->m_SplashScreen.m_ShowMorvaSplashScreen = true;
    EXPECT_TRUE(device.ShouldShowSplash());
    device.CreateSplash();
    ASSERT_TRUE(device.IsSplashRunning());
    // The first update starts the load and also starts the splash's time.
    Manager().Update();
    EXPECT_EQ(s_LoaderCalls, std::vector<bool>{true});
    // Time and load are both finished before the next update, so that single update can allow
    // activation, release the load and end the splash.
    HostAdvanceVirtualClock(4.5);
    s_Load.done = true;
    Manager().Update();
    EXPECT_FALSE(device.IsSplashRunning());
    EXPECT_EQ(s_Load.released, 1);
}

TEST_F(VRDeviceTest, ARenderLoopsEyeHandOverNarrowsTheCamerasOwnRectangleOnce)
{
    StartFake();  // no eye textures, both eyes in one target: each eye takes a half
    CreateGlobalShaderState();
    Camera* camera = MakeCamera();
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.8f, 1.0f));
    std::vector<Rectf> seen;
    // The callback runs once per eye and notes the rectangle before and after the render loop's
    // hand-over, two entries each time.
    cameratest::EyeRenderCall render([&] {
        seen.push_back(camera->GetNormalizedViewportRect());
        // StereoRender has already narrowed the rectangle for this eye; narrowing it again would
        // give 0.2 instead of 0.4.
        SetupRenderLoopVREye(*camera);
        seen.push_back(camera->GetNormalizedViewportRect());
    });
    camera->StereoRender(*GetGlobalShaderState(), 0, &render);
    ASSERT_EQ(seen.size(), 4u);
    // Each eye has half the target: the width 0.8 becomes 0.4, and x is 0 for the left eye and 0.5
    // for the right.
    const float expected[4][2] = {{0.0f, 0.4f}, {0.0f, 0.4f}, {0.5f, 0.4f}, {0.5f, 0.4f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(seen[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(seen[i].width, expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(camera->GetNormalizedViewportRect().width, 0.8f) << "the camera's own rectangle after the eyes";
}

}  // namespace vr_device_tests
