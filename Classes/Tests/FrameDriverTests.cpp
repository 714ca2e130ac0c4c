// The frame driver and the rendering-interface choice: frame intervals, the paced frames,
// the touch pump, paused repaints, present, the interface probes and their failures.
#include "Classes/Tests/ShellTestSupport.h"

#include "Classes/UI/Keyboard.h"
#include "Classes/UI/MorvaView.h"
#include "Platform/Host/HostKeyboard.h"

namespace frame_driver_tests
{

using shell_test::ControllerTest;

namespace
{
    // The tests start the controller themselves, because anything read at creation, such as the
    // processor count, batch mode or the engine's recorded answers, has to be in place before
    // StartQuietly runs.
    class FrameDriver : public ControllerTest
    {
    protected:
        // Whatever Start prints is captured and thrown away. Google Test allows one standard
        // output capture at a time, so this must not be called while a test holds a capture of its
        // own.
        void StartQuietly()
        {
            testing::internal::CaptureStdout();
            Start();
            testing::internal::GetCapturedStdout();
        }
        // The whole profile is read, changed in one field and written back, so the other device
        // properties stay as they were. The cached device facts are then forgotten, so that the
        // new count is looked up afresh.
        void SetProcessors(int32_t count)
        {
            host::DeviceProfile profile = host::GetDeviceProfile();
            profile.processorCount = count;
            host::SetDeviceProfile(profile);
            ForgetDeviceFacts();
        }
    };

    // A touch that arrives while a frame runs (queued by the recording player's observer at
    // the next frame), and whether the touch pump handled it inside the display link's
    // callback (the link is paused then) or the run loop after it.
    struct InputCounter
    {
        int handledInsideCallback = 0;
        int handledAfterwards = 0;
        // This has no initial value and Handle dereferences it, so it must be set before a frame
        // can queue the input.
        MorvaAppController* controller;
        // The counter waiting for a frame, or null. The observer clears it once it has queued the
        // input, so one arming gives one input however many frames follow. The raw pointer travels
        // with the queued input, so the counter must outlive its handling.
        static InputCounter* s_Armed;
        void ArmForNextFrame()
        {
            s_Armed = this;
            SetPlayerRecordingObserver([](const std::string& call) {
                if (call == "PlayerFrame" && s_Armed != nullptr)
                {
                    host::RunLoop::Main().QueueInput(&InputCounter::Handle, s_Armed);
                    s_Armed = nullptr;
                }
            });
        }
        static void Handle(void* data)
        {
            InputCounter& counter = *static_cast<InputCounter*>(data);
            const host::DisplayLink* link = counter.controller->displayLink();
            // A missing link counts as afterwards, so handledInsideCallback grows only on proof
            // that the link's callback was still running.
            if (link != nullptr && link->IsPaused())
                ++counter.handledInsideCallback;
            else
                ++counter.handledAfterwards;
        }
    };
    InputCounter* InputCounter::s_Armed = nullptr;
}

// [SECTION] Frame interval
TEST_F(FrameDriver, AScriptsRateGivesTheIntegerPartOfSixtyOverIt)
{
    StartQuietly();
    // The quotient is cut, not rounded: 60 / 25 = 2.4 gives 2 and 60 / 45 = 1.33 gives 1. The
    // result never drops below 1, so 120, whose quotient would be cut to 0, gives 1, as do 0 and
    // -1.
    const struct { int32_t rate; int32_t interval; } cases[] = {
        {-1, 1}, {0, 1}, {20, 3}, {25, 2}, {30, 2}, {45, 1}, {60, 1}, {120, 1}, {1, 60},
    };
    for (const auto& c : cases)
    {
        // The rates are applied one after another to the same running link, so each has to replace
        // the interval left by the one before.
        HostSetTargetFrameRate(c.rate);
        EXPECT_EQ(controller->displayLink()->GetFrameInterval(), c.interval) << "rate " << c.rate;
    }
}

TEST_F(FrameDriver, AtCreationTheLinkTakesTheEnginesDisplayLinkRate)
{
    // The engine's reader turns a script's -1 into 30 at creation.
    PlayerRecordingAnswers().displayLinkTargetFrameRate = 30;
    StartQuietly();
    EXPECT_EQ(controller->displayLink()->GetFrameInterval(), 2);
    // Frames run while starting are dropped here, so the count below covers exactly the one
    // second: 60 ticks at interval 2 make 30 frames.
    ClearCalls();
    RunFor(1.0);
    EXPECT_EQ(PlayerRecordingCount("PlayerFrame"), 30) << "one virtual second at interval 2";
}

TEST_F(FrameDriver, BatchModeTakesTheBatchStep)
{
    controller->setBatchMode(true);
    StartQuietly();
    EXPECT_EQ(PlayerRecordingCount("PlayerFrame"), 0);
    EXPECT_EQ(PlayerRecordingCount("PlayerFrameStep"), 2);
    // The two steps counted above guarantee at least two recorded calls, which keeps this index in
    // range.
    EXPECT_EQ(PlayerRecordingCalls()[PlayerRecordingCalls().size() - 2], "PlayerFrameStep(1)");
}

// [SECTION] Touch pump
TEST_F(FrameDriver, TheTouchPumpRunsOnlyAtIntervalOneWithMoreThanOneProcessor)
{
    // The second and third rows each break one condition of the first: a single processor, or rate
    // 30, which means interval 2.
    const struct { int32_t rate; int32_t processors; bool pumps; } cases[] = {
        {60, 4, true}, {60, 1, false}, {30, 4, false},
    };
    for (const auto& c : cases)
    {
        // The processor count goes in before the start and the rate after it, since the rate is
        // applied to a link that already exists.
        SetProcessors(c.processors);
        StartQuietly();
        HostSetTargetFrameRate(c.rate);
        EXPECT_EQ(controller->touchPumpEnabled(), c.pumps) << c.rate << "/" << c.processors;
        InputCounter counter;
        counter.controller = controller;
        counter.ArmForNextFrame();
        RunFor(0.1);
        EXPECT_EQ(counter.handledInsideCallback, c.pumps ? 1 : 0) << c.rate << "/" << c.processors;
        // Several frames fit into the 0.1 seconds, but the counter was armed once. A sum of 1
        // therefore shows that the input was neither lost nor handled twice.
        EXPECT_EQ(counter.handledInsideCallback + counter.handledAfterwards, 1) << "the loop handles it anyway";
        // Each case needs a fresh controller, so the fixture is cycled by hand. Ending on SetUp
        // leaves a live fixture for the TearDown that Google Test runs after the body.
        TearDown();
        SetUp();
    }
}

TEST_F(FrameDriver, TheTouchPumpWaitsWhileInteractionIsIgnoredAndPicksItsModeOnce)
{
    SetProcessors(4);
    StartQuietly();
    HostSetTargetFrameRate(60);
    App().SetIgnoringInteractionEvents(true);
    InputCounter counter;
    counter.controller = controller;
    counter.ArmForNextFrame();
    RunFor(0.05);
    EXPECT_EQ(counter.handledInsideCallback, 0);
    EXPECT_EQ(counter.handledAfterwards, 1);
    App().SetIgnoringInteractionEvents(false);
    // The first frame disarmed the counter, so it has to be armed again. The counts carry on from
    // the first half: the earlier input stays in handledAfterwards and this one goes to
    // handledInsideCallback.
    counter.ArmForNextFrame();
    RunFor(0.05);
    EXPECT_EQ(counter.handledInsideCallback, 1);
    EXPECT_STREQ(controller->touchPumpMode(), "NSDefaultRunLoopMode") << "from 9.0 on";
}

// [SECTION] Repaint and present
TEST_F(FrameDriver, APausedRepaintAppliesOrientationSurfaceAndKeyboardButRunsNoFrame)
{
    StartQuietly();
    controller->setPaused(true);
    // A request for the orientation already shown only clears it.
    PlayerRecordingScreenManager()->RequestOrientation((int)controller->interfaceOrientation());
    TouchScreenKeyboardIPhone keyboard("", 0, true, false, false, false, "");
    // Creating the keyboard while paused only leaves it waiting. Without this check the later
    // first responder test could pass without repaint having done anything.
    ASSERT_FALSE(KeyboardDelegate::Instance()->textField()->IsFirstResponder());
    ClearCalls();
    controller->repaint();
    // Comparing the whole list pins the order, orientation before keyboard, and also rules out a
    // player frame, which would appear as a further entry.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearOrientationRequest", "ApplyPendingKeyboardUpdate"}));
    EXPECT_TRUE(KeyboardDelegate::Instance()->textField()->IsFirstResponder()) << "the waiting keyboard is shown";
    EXPECT_EQ(KeyboardDelegate::Instance()->editView()->GetSuperview(), static_cast<host::View*>(controller->morvaView()));
    EXPECT_FALSE(IsKeyboardShowPending());
    EXPECT_EQ(HostGetCallCount("HostRepaint"), 0);
}

TEST_F(FrameDriver, PresentIsSilentDuringShellFramesAndWhileInactive)
{
    StartQuietly();
    DisplayConnection* display = controller->mainDisplay();
    // Starting may already have presented, so the checks are relative to this count.
    const int before = display->presentCount();
    MorvaFrameStats stats = {};
    HostPresent(&stats);
    EXPECT_EQ(display->presentCount(), before + 1);
    // Each flag is raised alone and lowered before the next, so each has to stop a present by
    // itself. The single check at the end covers both: had either let one through, the count would
    // be above before + 1.
    skipPresent = true;
    HostPresent(&stats);
    skipPresent = false;
    didResignActive = true;
    HostPresent(&stats);
    didResignActive = false;
    EXPECT_EQ(display->presentCount(), before + 1);
}

TEST_F(FrameDriver, TheFrameRunsWithTheMainDisplaysContextCurrent)
{
    StartQuietly();
    ASSERT_NE(controller->eaglContext(), nullptr);
    EXPECT_EQ(HostGetEAGLContext(), controller->eaglContext());
    host::GLContext* main = GetMainDisplayContextGLES();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main, controller->eaglContext()) << "the surface has a context of its own";
    // Contexts in one share group see each other's textures and renderbuffers, which lets one
    // context draw what the other presents. Framebuffer objects are not shared that way.
    EXPECT_EQ(host::GetGLContextShareGroup(main), host::GetGLContextShareGroup(controller->eaglContext()));
    EXPECT_EQ(HostMainContextGLES(), main) << "the engine reaches it through the host";
    // A lambda without captures can write to a static local. Because it keeps its value between
    // runs of the test, it is cleared before use.
    static host::GLContext* s_CurrentInFrame;
    s_CurrentInFrame = nullptr;
    SetPlayerRecordingObserver([](const std::string& call) {
        if (call == "PlayerFrame")
            s_CurrentInFrame = host::GetCurrentGLContext();
    });
    host::GLContext* before = host::GetCurrentGLContext();
    HostRepaint();
    SetPlayerRecordingObserver(nullptr);
    EXPECT_EQ(s_CurrentInFrame, main);
    EXPECT_EQ(host::GetCurrentGLContext(), before) << "restored after the frame";
}

// [SECTION] Rendering interface
struct ApiCase
{
    const char* what;
    std::vector<int32_t> engineApis;  // what the engine answered for the build's list
    const char* systemVersion;
    bool metalDevice;
    bool glContexts;
    int32_t expected;
};

class RenderingApiChoice : public FrameDriver, public testing::WithParamInterface<ApiCase>
{
};

// Only the choice runs here, without a start. The engine's list, system version, device and
// context answers must all be set before selectRenderingAPI, which walks the list in order and
// falls through to the next entry when one cannot be used.
TEST_P(RenderingApiChoice, TakesTheFirstInterfaceThatWorks)
{
    const ApiCase& c = GetParam();
    PlayerRecordingAnswers().renderingApis = c.engineApis;
    SetShellVersionFlags(c.systemVersion);
    // Only the address matters: it stands for the device and is compared by identity below.
    int device = 0;
    host::StandInSetMetalDevice(c.metalDevice ? &device : nullptr);
    host::StandInRefuseGLContexts(!c.glContexts);

    controller->selectRenderingAPI();
    EXPECT_EQ(controller->selectedRenderingAPI(), c.expected);
    EXPECT_EQ(MorvaSelectedRenderingAPI(), c.expected);
    const bool gles = c.expected == apiOpenGLES2 || c.expected == apiOpenGLES3;
    EXPECT_EQ(HostGetEAGLContext() != nullptr, gles);
    if (gles)
    {
        EXPECT_EQ(host::GetGLContextAPI(controller->eaglContext()), c.expected);
    }
    EXPECT_EQ(HostGetMetalDevice(), c.expected == apiMetal ? &device : nullptr);
    EXPECT_EQ(HostGetMetalBundle() != nullptr, c.expected == apiMetal) << "an unused framework is unloaded";
    if (c.expected != apiNone)
    {
        // Interfaces that were tried and dropped are not reported to the engine. For {4, 2}
        // without a device, 4 fails and 2 is taken, yet the count is 1.
        EXPECT_EQ(PlayerRecordingCount("SetCurrentRenderingApi"), 1);
        EXPECT_EQ(controller->renderingAPI(), c.expected);
        EXPECT_TRUE(Assertions().empty());
    }
    else
    {
        EXPECT_EQ(controller->renderingAPI(), apiNone);
        // The list holds just this one entry, so neither the failed choice nor reading
        // selectedRenderingAPI reports anything; asking for renderingAPI does.
        EXPECT_EQ(Assertions(), (std::vector<std::string>{
                                    "[MorvaAppController renderingAPI] called before [MorvaAppController selectRenderingApi]"}));
    }
}

// The test names come from the index, because Google Test accepts only letters, digits and
// underscores there and the descriptions hold spaces and commas. In the second row a device is
// present, but version 7.1 still makes the choice pass over 4 and take 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderingApiChoice,
    testing::Values(ApiCase{"an empty build list (the engine answers OpenGL ES 2)", {2}, "10.3", false, true, apiOpenGLES2},
                    ApiCase{"iOS 7.1 with Metal, OpenGL ES 3", {4, 3}, "7.1", true, true, apiOpenGLES3},
                    ApiCase{"Metal without a device, then OpenGL ES 2", {4, 2}, "10.3", false, true, apiOpenGLES2},
                    ApiCase{"Metal with a device", {4, 2}, "10.3", true, true, apiMetal},
                    ApiCase{"OpenGL ES 3 before iOS 7", {3, 2}, "6.1", false, true, apiOpenGLES2},
                    ApiCase{"nothing can be made", {3, 2}, "10.3", false, false, apiNone}),
    [](const testing::TestParamInfo<ApiCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(FrameDriver, ChoosingTwiceIsReportedAndChoosesAgain)
{
    controller->selectRenderingAPI();
    host::GLContext* first = controller->eaglContext();
    // The new list makes the second choice distinguishable from the first. The assertion is only a
    // report: the call goes on and replaces the context.
    PlayerRecordingAnswers().renderingApis = {3};
    controller->selectRenderingAPI();
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"[MorvaAppController selectRenderingApi] called twice"}));
    EXPECT_EQ(controller->selectedRenderingAPI(), apiOpenGLES3);
    EXPECT_NE(controller->eaglContext(), first);
    EXPECT_EQ(host::GetGLContextAPI(controller->eaglContext()), 3);
}

}  // namespace frame_driver_tests
