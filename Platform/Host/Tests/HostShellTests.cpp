// The headless host: its call record, its handler table, the one display, the target frame
// rate and the clock.
#include <gtest/gtest.h>

#include <time.h>

#include <math.h>
#include <signal.h>

#include <string>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace host_shell_tests
{

namespace
{
    // Every test starts from a fresh host on the virtual clock and leaves the real one.
    class HostShell : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The host keeps its record and state for the whole process, so a test that counts
            // calls needs a clean start whatever ran before it.
            HostResetRecord();
            HostUseVirtualClock(true);
        }
        void TearDown() override
        {
            HostUseVirtualClock(false);
            HostResetRecord();
        }

        // Entries that are no longer kept get a placeholder, so the position in the list still
        // equals the call index.
        static std::vector<std::string> Recorded()
        {
            std::vector<std::string> names;
            for (int i = 0; i < HostGetRecordedCallCount(); ++i)
                names.push_back(HostGetRecordedCall(i) != nullptr ? HostGetRecordedCall(i) : "(not kept)");
            return names;
        }
    };

    // The name must equal the text the function records. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct RecordedCall
    {
        const char* name;
        void (*call)();
    };

    // The order here is also the expected order of the record. The display handle fetched as an
    // argument must leave no entry, or the two lists would differ. The null arguments for the
    // present and selection calls have to be accepted.
    const RecordedCall kRecordedCalls[] = {
        {"HostSetTargetFrameRate", [] { HostSetTargetFrameRate(60); }},
        {"HostRequestQuit", [] { HostRequestQuit(); }},
        {"HostDestroyDisplayLink", [] { HostDestroyDisplayLink(); }},
        {"HostDisplayCount", [] { (void)HostDisplayCount(); }},
        {"HostCreateDisplaySurface", [] { HostCreateDisplaySurface(HostGetDisplayHandle(0)); }},
        {"HostShutdownDisplays", [] { HostShutdownDisplays(); }},
        {"HostStartMotionSensors", [] { HostStartMotionSensors(); }},
        {"HostUpdateMotionSensors", [] { HostUpdateMotionSensors(); }},
        {"HostIsGyroAvailable", [] { (void)HostIsGyroAvailable(); }},
        {"HostHasLaunchStoryboard", [] { (void)HostHasLaunchStoryboard(); }},
        {"PlayerPrefsSynchronize", [] { PlayerPrefsSynchronize(); }},
        {"HostRepaint", [] { HostRepaint(); }},
        {"HostNotifyGfxInited", [] { HostNotifyGfxInited(); }},
        {"HostPresent", [] { HostPresent(nullptr); }},
        {"MorvaSelectedRenderingAPI", [] { (void)MorvaSelectedRenderingAPI(); }},
        {"HostInitMainDisplayRendering", [] { HostInitMainDisplayRendering(); }},
        {"HostGetMetalBundle", [] { (void)HostGetMetalBundle(); }},
        {"HostGetMetalDevice", [] { (void)HostGetMetalDevice(); }},
        {"HostGetEAGLContext", [] { (void)HostGetEAGLContext(); }},
        {"HostMainContextGLES", [] { (void)HostMainContextGLES(); }},
        {"HostGetMainCommandQueue", [] { (void)HostGetMainCommandQueue(); }},
        {"HostGetMainColorBuffer", [] { (void)HostGetMainColorBuffer(); }},
        {"HostGetMainDepthBuffer", [] { (void)HostGetMainDepthBuffer(); }},
        {"HostStartFrameRendering", [] { HostStartFrameRendering(); }},
        {"HostEndFrameRendering", [] { HostEndFrameRendering(); }},
        {"HostSetMainBackBuffer", [] { HostSetMainBackBuffer(); }},
        {"HostKeyboardCreate", [] { HostKeyboardCreate(0, true, false, false, false, "a", nullptr); }},
        {"HostKeyboardShow", [] { HostKeyboardShow(); }},
        {"HostKeyboardHide", [] { HostKeyboardHide(); }},
        {"HostKeyboardSetText", [] { HostKeyboardSetText("a"); }},
        {"HostKeyboardGetText", [] { (void)HostKeyboardGetText(); }},
        {"HostKeyboardIsActive", [] { (void)HostKeyboardIsActive(); }},
        {"HostKeyboardIsDone", [] { (void)HostKeyboardIsDone(); }},
        {"HostKeyboardWasCanceled", [] { (void)HostKeyboardWasCanceled(); }},
        {"HostKeyboardSetInputHidden", [] { HostKeyboardSetInputHidden(true); }},
        {"HostKeyboardExists", [] { (void)HostKeyboardExists(); }},
        {"HostKeyboardGetSelection", [] { HostKeyboardGetSelection(nullptr, nullptr); }},
        {"HostPollControllers", [] { HostPollControllers(); }},
    };
}

// [SECTION] Call record
TEST_F(HostShell, EveryShellFunctionRecordsItsNameInCallOrder)
{
    std::vector<std::string> expected;
    for (const RecordedCall& entry : kRecordedCalls)
    {
        entry.call();
        expected.push_back(entry.name);
        EXPECT_EQ(HostGetCallCount(entry.name), 1) << entry.name;
    }
    EXPECT_EQ(Recorded(), expected);

    kRecordedCalls[0].call();
    EXPECT_EQ(HostGetCallCount("HostSetTargetFrameRate"), 2);
    EXPECT_EQ(HostGetCallCount("NoSuchCall"), 0);
    EXPECT_EQ(HostGetCallCount(nullptr), 0);
    // Valid indices run from 0 to the count minus 1. Both neighbours of that range give null.
    EXPECT_EQ(HostGetRecordedCall(-1), nullptr);
    EXPECT_EQ(HostGetRecordedCall(HostGetRecordedCallCount()), nullptr);

    HostResetRecord();
    EXPECT_EQ(HostGetRecordedCallCount(), 0);
    EXPECT_EQ(HostGetCallCount("HostSetTargetFrameRate"), 0);
    EXPECT_EQ(HostGetRecordedCall(0), nullptr);
}

TEST_F(HostShell, StateQueriesAreNotRecorded)
{
    (void)HostGetTargetFrameRate();
    (void)HostIsQuitRequested();
    (void)HostIsDisplayLinkDestroyed();
    (void)HostGetDisplaySize(HostGetDisplayHandle(0));
    HostSetDisplaySize(640, 480);
    (void)HostGetTime();
    EXPECT_EQ(HostGetRecordedCallCount(), 0);
}

TEST_F(HostShell, TheRecordKeepsTheLatestCallsAndCountsThemAll)
{
    // Ten calls more than are kept, plus one with another name, so 11 calls fall out and the
    // indices 0 to 10 read null.
    const int total = kHostKeptRecordedCalls + 10;
    for (int i = 0; i < total; ++i)
        (void)HostDisplayCount();
    HostKeyboardHide();

    // The counts include dropped calls, and indices keep counting from the first call ever
    // recorded, so an index does not shift when older entries go.
    EXPECT_EQ(HostGetRecordedCallCount(), total + 1);
    EXPECT_EQ(HostGetCallCount("HostDisplayCount"), total);
    EXPECT_EQ(HostGetRecordedCall(0), nullptr);                                 // dropped
    EXPECT_EQ(HostGetRecordedCall(total - kHostKeptRecordedCalls), nullptr);    // dropped last
    // The oldest entry still kept, which has index 11: total + 1 calls minus the number kept.
    EXPECT_STREQ(HostGetRecordedCall(total + 1 - kHostKeptRecordedCalls), "HostDisplayCount");
    EXPECT_STREQ(HostGetRecordedCall(total), "HostKeyboardHide");
}

TEST_F(HostShell, ResetClearsTheHostState)
{
    // Moves each piece of host state off its default, so that the reset has something to undo.
    HostSetTargetFrameRate(90);
    HostRequestQuit();
    HostDestroyDisplayLink();
    HostSetDisplaySize(640, 480);
    HostCreateDisplaySurface(HostGetDisplayHandle(0));

    HostResetRecord();
    EXPECT_EQ(HostGetTargetFrameRate(), 0);
    EXPECT_FALSE(HostIsQuitRequested());
    EXPECT_FALSE(HostIsDisplayLinkDestroyed());
    // The same pointer is read again after the next surface creation, so the size record must stay
    // where it is.
    const DisplaySize* size = HostGetDisplaySize(HostGetDisplayHandle(0));
    EXPECT_EQ(size->width, 0);
    EXPECT_EQ(size->height, 0);
    // The 640 by 480 set earlier was forgotten too, so the new surface takes the default size.
    HostCreateDisplaySurface(HostGetDisplayHandle(0));
    EXPECT_EQ(size->width, kHostDefaultDisplayWidth);
    EXPECT_EQ(size->height, kHostDefaultDisplayHeight);
}

// [SECTION] Display, sensors, storyboard
TEST_F(HostShell, OneDisplayWithoutSensorsOrStoryboard)
{
    EXPECT_EQ(HostDisplayCount(), 1);
    EXPECT_NE(HostGetDisplayHandle(0), nullptr);
    EXPECT_EQ(HostGetDisplayHandle(1), nullptr);
    EXPECT_EQ(HostGetDisplayHandle(-1), nullptr);
    EXPECT_FALSE(HostIsGyroAvailable());
    EXPECT_FALSE(HostHasLaunchStoryboard());
}

TEST_F(HostShell, TheSizeRecordIsWrittenAtSurfaceCreationOnly)
{
    void* display = HostGetDisplayHandle(0);
    // Points at the live record, so the checks below see each change without asking for it again.
    DisplaySize* size = HostGetDisplaySize(display);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->width, 0);
    EXPECT_EQ(size->height, 0);

    HostSetDisplaySize(800, 600);
    EXPECT_EQ(size->width, 0) << "setting the size does not write the record";

    HostCreateDisplaySurface(display);
    EXPECT_EQ(size->width, 800);
    EXPECT_EQ(size->height, 600);

    // Changing the size later leaves the record at 800 until another surface is created, so
    // readers see the size of the actual surface and not the requested one.
    HostSetDisplaySize(1024, 768);
    EXPECT_EQ(size->width, 800);
    HostCreateDisplaySurface(display);
    EXPECT_EQ(size->width, 1024);
    EXPECT_EQ(size->height, 768);
}

TEST_F(HostShell, UnknownDisplaysAndBadSizesAreRefused)
{
    // An address that is no display handle. It must be told apart by comparison, and the check for
    // 0 further down shows that nothing was written through it.
    int notADisplay = 0;
    EXPECT_EQ(HostGetDisplaySize(&notADisplay), nullptr);
    EXPECT_EQ(HostGetDisplaySize(nullptr), nullptr);
    HostCreateDisplaySurface(&notADisplay);
    HostCreateDisplaySurface(nullptr);
    // Refused surfaces still count as calls, because the record holds what was called and not what
    // succeeded.
    EXPECT_EQ(HostGetCallCount("HostCreateDisplaySurface"), 2);
    EXPECT_EQ(notADisplay, 0);
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(0))->width, 0);

    threads_test::LogCapture log;
    // Zero is refused like a negative size, and one bad side rejects the pair. The surface created
    // afterwards therefore has the default size.
    HostSetDisplaySize(0, 600);
    HostSetDisplaySize(800, -1);
    EXPECT_EQ(log.Messages().size(), 2u);
    HostCreateDisplaySurface(HostGetDisplayHandle(0));
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(0))->width, kHostDefaultDisplayWidth);
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(0))->height, kHostDefaultDisplayHeight);
}

// [SECTION] Target frame rate
TEST_F(HostShell, TargetFrameRateIsKeptAsGiven)
{
    EXPECT_EQ(HostGetTargetFrameRate(), 0);
    // The smallest int32_t is written as a difference because 2147483648 does not fit an int. The
    // wider type of that literal would also keep the list from having a single element type.
    for (int32_t rate : {60, 1, 0, -1, -2147483647 - 1, 240})
    {
        HostSetTargetFrameRate(rate);
        EXPECT_EQ(HostGetTargetFrameRate(), rate);
    }
}

// [SECTION] Shell handlers
namespace
{
    struct HandlerLog
    {
        std::vector<std::string> calls;
        int32_t lastRate = 0;
        void* lastDisplay = nullptr;
        const MorvaFrameStats* lastStats = nullptr;
    };
    // The handlers capture nothing, so they reach the test's log through this pointer. It must be
    // set before any recording handler is called, as they use it unchecked.
    HandlerLog* s_HandlerLog = nullptr;
    int s_Context = 0;

    HostShellHandlers RecordingHandlers()
    {
        // Starts with all entries null, and those not assigned below keep the headless behaviour.
        HostShellHandlers handlers = {};
        handlers.setTargetFrameRate = [](int32_t rate) { s_HandlerLog->calls.push_back("rate"); s_HandlerLog->lastRate = rate; };
        handlers.requestQuit = [] { s_HandlerLog->calls.push_back("quit"); };
        handlers.displayCount = [] { s_HandlerLog->calls.push_back("count"); return (int32_t)3; };
        handlers.createDisplaySurface = [](void* display) { s_HandlerLog->calls.push_back("surface"); s_HandlerLog->lastDisplay = display; };
        handlers.isGyroAvailable = [] { return true; };
        handlers.hasLaunchStoryboard = [] { return true; };
        handlers.repaint = [] { s_HandlerLog->calls.push_back("repaint"); };
        handlers.notifyGfxInited = [] { s_HandlerLog->calls.push_back("gfx"); };
        handlers.present = [](const MorvaFrameStats* stats) { s_HandlerLog->calls.push_back("present"); s_HandlerLog->lastStats = stats; };
        handlers.selectedRenderingAPI = [] { return (int32_t)3; };
        handlers.getEAGLContext = [] { return (void*)&s_Context; };
        return handlers;
    }
}

TEST_F(HostShell, InstalledHandlersReceiveTheCallsAfterTheyAreRecorded)
{
    HandlerLog log;
    s_HandlerLog = &log;
    const HostShellHandlers handlers = RecordingHandlers();
    HostInstallShellHandlers(&handlers);

    MorvaFrameStats stats = {};
    HostSetTargetFrameRate(-1);
    HostRequestQuit();
    // The handler's 3 replaces the headless count of 1, so the return value is passed back as
    // well.
    EXPECT_EQ(HostDisplayCount(), 3);
    HostCreateDisplaySurface(HostGetDisplayHandle(0));
    EXPECT_TRUE(HostIsGyroAvailable());
    EXPECT_TRUE(HostHasLaunchStoryboard());
    HostRepaint();
    HostNotifyGfxInited();
    HostPresent(&stats);
    EXPECT_EQ(MorvaSelectedRenderingAPI(), 3);
    EXPECT_EQ(HostGetEAGLContext(), &s_Context);
    // Entries left null keep the headless answer.
    EXPECT_EQ(HostGetMetalDevice(), nullptr);
    // No handler is set for this call, yet it is still recorded, as its call count below confirms.
    HostKeyboardHide();
    EXPECT_STREQ(HostKeyboardGetText(), "") << "no keyboard handler: empty, not null";
    // Starts at -1 so that the zeros expected below prove that both outputs were written.
    int32_t location = -1, length = -1;
    HostKeyboardGetSelection(&location, &length);
    EXPECT_EQ(location, 0);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(HostKeyboardIsActive() || HostKeyboardIsDone() || HostKeyboardWasCanceled() || HostKeyboardExists());

    // The handlers for the gyro, the storyboard, the rendering API and the context return a value
    // without logging, so seven names are expected here.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"rate", "quit", "count", "surface", "repaint", "gfx", "present"}));
    EXPECT_EQ(log.lastRate, -1) << "the value arrives unchanged";
    EXPECT_EQ(log.lastDisplay, HostGetDisplayHandle(0));
    EXPECT_EQ(log.lastStats, &stats);
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(0))->width, 0) << "the handler made the surface, not the host";
    EXPECT_EQ(HostGetCallCount("HostRepaint"), 1);
    EXPECT_EQ(HostGetCallCount("HostKeyboardHide"), 1);
    // The host keeps its own quit flag even when a handler has taken the request.
    EXPECT_TRUE(HostIsQuitRequested());

    // Passing null brings back the headless answers. It also has to happen before the test
    // returns, because the handlers write to a log that lives on this stack frame.
    HostInstallShellHandlers(nullptr);
    EXPECT_EQ(HostDisplayCount(), 1);
    EXPECT_EQ(MorvaSelectedRenderingAPI(), 0);
    EXPECT_FALSE(HostHasLaunchStoryboard());
    s_HandlerLog = nullptr;
}

TEST_F(HostShell, TheShellsDisplaysReplaceTheHostsOne)
{
    // Static storage lets the lambdas use the array without capturing it.
    static DisplaySize sizes[2] = {{10, 20}, {30, 40}};
    HostShellHandlers handlers = {};
    handlers.getDisplayHandle = [](int32_t index) -> void* { return index >= 0 && index < 2 ? &sizes[index] : nullptr; };
    // Answers for its own two records alone and gives null for any other handle, as the host does
    // for its display.
    handlers.getDisplaySize = [](void* display) -> DisplaySize* {
        return display == &sizes[0] || display == &sizes[1] ? static_cast<DisplaySize*>(display) : nullptr;
    };
    handlers.mainContextGLES = [] { return (void*)&sizes[1]; };
    HostInstallShellHandlers(&handlers);
    EXPECT_EQ(HostGetDisplayHandle(1), &sizes[1]);
    EXPECT_EQ(HostGetDisplayHandle(2), nullptr);
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(1))->height, 40);
    EXPECT_EQ(HostMainContextGLES(), &sizes[1]);
    void* host = nullptr;
    HostInstallShellHandlers(nullptr);
    host = HostGetDisplayHandle(0);
    EXPECT_NE(host, &sizes[0]);
    // Once the handlers are gone, a handle from the shell is as unknown to the host as any stray
    // address.
    EXPECT_EQ(HostGetDisplaySize(&sizes[0]), nullptr) << "the shell's records are not the host's";
    EXPECT_EQ(HostMainContextGLES(), nullptr);
}

TEST(HostShellDeathTest, CrashNowEndsTheProcessWithAbort)
{
    // In this style the child process runs the test program afresh instead of continuing from a
    // fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks for death by the abort signal, so an ordinary exit with an error code would not pass.
    EXPECT_EXIT(HostCrashNow(), ::testing::KilledBySignal(SIGABRT), "");
}

// [SECTION] Clock
TEST_F(HostShell, TheVirtualClockMovesOnlyWhenAdvanced)
{
    EXPECT_EQ(HostGetTime(), 0.0);
    EXPECT_EQ(HostGetTime(), 0.0);
    HostAdvanceVirtualClock(0.25);
    HostAdvanceVirtualClock(0.5);
    EXPECT_DOUBLE_EQ(HostGetTime(), 0.75);

    threads_test::LogCapture log;
    // Each bad step logs one message and leaves the clock at 0.75. A NaN let in would make every
    // later time comparison false.
    HostAdvanceVirtualClock(-1.0);
    HostAdvanceVirtualClock(NAN);
    HostAdvanceVirtualClock(INFINITY);
    EXPECT_EQ(log.Messages().size(), 3u);
    EXPECT_DOUBLE_EQ(HostGetTime(), 0.75);

    HostUseVirtualClock(true);
    EXPECT_EQ(HostGetTime(), 0.0) << "switching it on starts it at zero";
}

TEST_F(HostShell, APacedVirtualClockStepsAsAskedButNeverRunsAheadOfTheRealOne)
{
    HostPaceVirtualClock(true);
    // The fixture has already switched the clock on. Doing it again sets it back to zero right
    // before the real time is measured.
    HostUseVirtualClock(true);
    timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    EXPECT_TRUE(HostWaitUntil(0.2));
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_EQ(HostGetTime(), 0.2) << "the step is exact, whatever the real clock did meanwhile";
    // The nanosecond difference may be negative and is balanced by the seconds: from 5.9 to 6.1 it
    // is 1 - 0.8 = 0.2.
    const double realSeconds = (double)(after.tv_sec - before.tv_sec) + (double)(after.tv_nsec - before.tv_nsec) * 1e-9;
    // The virtual clock started slightly before the first real reading, so the measured time may
    // fall a little short of 0.2. The bound allows 10 ms for that.
    EXPECT_GE(realSeconds, 0.19) << "the virtual clock waited for the real one";
    EXPECT_TRUE(HostWaitUntil(0.1));
    EXPECT_EQ(HostGetTime(), 0.2) << "a time already past moves nothing";
    // Pacing is turned off here because TearDown does not call this function itself, and a paced
    // clock would make later tests wait in real time.
    HostPaceVirtualClock(false);
}

TEST_F(HostShell, TheRealClockIsMonotonicAndIgnoresAdvances)
{
    HostUseVirtualClock(false);
    const double first = HostGetTime();
    HostAdvanceVirtualClock(1000.0);
    const double second = HostGetTime();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    // Had the advance been applied, the two readings would be at least 1000 seconds apart.
    EXPECT_LT(second - first, 1000.0);
}

}  // namespace host_shell_tests
