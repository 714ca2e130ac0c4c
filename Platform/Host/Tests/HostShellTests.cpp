// The headless host: its call record, the one display, the target frame rate, the clock and
// the frame driver.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace
{
    // Every test starts from a fresh host on the virtual clock and leaves the real one.
    class HostShell : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            HostResetRecord();
            HostUseVirtualClock(true);
        }
        void TearDown() override
        {
            HostUseVirtualClock(false);
            HostResetRecord();
        }

        static std::vector<std::string> Recorded()
        {
            std::vector<std::string> names;
            for (int i = 0; i < HostGetRecordedCallCount(); ++i)
                names.push_back(HostGetRecordedCall(i) != nullptr ? HostGetRecordedCall(i) : "(not kept)");
            return names;
        }
    };

    struct RecordedCall
    {
        const char* name;
        void (*call)();
    };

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
        {"HideKeyboard", [] { HideKeyboard(); }},
        {"ApplyKeyboardShowRequest", [] { ApplyKeyboardShowRequest(); }},
        {"HostHasLaunchStoryboard", [] { (void)HostHasLaunchStoryboard(); }},
        {"PlayerPrefsSynchronize", [] { PlayerPrefsSynchronize(); }},
        {"HostNotifyGfxInited", [] { HostNotifyGfxInited(); }},
    };

    // Tick helpers: what each tick saw, and what it does at a given tick.
    struct TickLog
    {
        std::vector<double> times;
        int stopAfter = -1;       // answer false at this tick (1-based)
        int quitAt = -1;          // HostRequestQuit at this tick
        int destroyLinkAt = -1;   // HostDestroyDisplayLink at this tick
        int rateChangeAt = -1;    // HostSetTargetFrameRate(newRate) at this tick
        int newRate = 0;
        std::vector<double> work;  // virtual seconds each tick takes (missing: none)
    };

    bool LoggingTick(void* userData)
    {
        TickLog& log = *static_cast<TickLog*>(userData);
        log.times.push_back(HostGetTime());
        const int tick = (int)log.times.size();
        if (tick == log.quitAt)
            HostRequestQuit();
        if (tick == log.destroyLinkAt)
            HostDestroyDisplayLink();
        if (tick == log.rateChangeAt)
            HostSetTargetFrameRate(log.newRate);
        if (tick <= (int)log.work.size())
            HostAdvanceVirtualClock(log.work[tick - 1]);
        return tick != log.stopAfter;
    }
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
    const int total = kHostKeptRecordedCalls + 10;
    for (int i = 0; i < total; ++i)
        (void)HostDisplayCount();
    HideKeyboard();

    EXPECT_EQ(HostGetRecordedCallCount(), total + 1);
    EXPECT_EQ(HostGetCallCount("HostDisplayCount"), total);
    EXPECT_EQ(HostGetRecordedCall(0), nullptr);                                 // dropped
    EXPECT_EQ(HostGetRecordedCall(total - kHostKeptRecordedCalls), nullptr);    // dropped last
    EXPECT_STREQ(HostGetRecordedCall(total + 1 - kHostKeptRecordedCalls), "HostDisplayCount");
    EXPECT_STREQ(HostGetRecordedCall(total), "HideKeyboard");
}

TEST_F(HostShell, ResetClearsTheHostState)
{
    HostSetTargetFrameRate(90);
    HostRequestQuit();
    HostDestroyDisplayLink();
    HostSetDisplaySize(640, 480);
    HostCreateDisplaySurface(HostGetDisplayHandle(0));

    HostResetRecord();
    EXPECT_EQ(HostGetTargetFrameRate(), 30);
    EXPECT_FALSE(HostIsQuitRequested());
    EXPECT_FALSE(HostIsDisplayLinkDestroyed());
    const DisplaySize* size = HostGetDisplaySize(HostGetDisplayHandle(0));
    EXPECT_EQ(size->width, 0);
    EXPECT_EQ(size->height, 0);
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
    DisplaySize* size = HostGetDisplaySize(display);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->width, 0);
    EXPECT_EQ(size->height, 0);

    HostSetDisplaySize(800, 600);
    EXPECT_EQ(size->width, 0) << "setting the size does not write the record";

    HostCreateDisplaySurface(display);
    EXPECT_EQ(size->width, 800);
    EXPECT_EQ(size->height, 600);

    HostSetDisplaySize(1024, 768);
    EXPECT_EQ(size->width, 800);
    HostCreateDisplaySurface(display);
    EXPECT_EQ(size->width, 1024);
    EXPECT_EQ(size->height, 768);
}

TEST_F(HostShell, UnknownDisplaysAndBadSizesAreRefused)
{
    int notADisplay = 0;
    EXPECT_EQ(HostGetDisplaySize(&notADisplay), nullptr);
    EXPECT_EQ(HostGetDisplaySize(nullptr), nullptr);
    HostCreateDisplaySurface(&notADisplay);
    HostCreateDisplaySurface(nullptr);
    EXPECT_EQ(HostGetCallCount("HostCreateDisplaySurface"), 2);
    EXPECT_EQ(notADisplay, 0);
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(0))->width, 0);

    threads_test::LogCapture log;
    HostSetDisplaySize(0, 600);
    HostSetDisplaySize(800, -1);
    EXPECT_EQ(log.Messages().size(), 2u);
    HostCreateDisplaySurface(HostGetDisplayHandle(0));
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(0))->width, kHostDefaultDisplayWidth);
    EXPECT_EQ(HostGetDisplaySize(HostGetDisplayHandle(0))->height, kHostDefaultDisplayHeight);
}

// [SECTION] Target frame rate
TEST_F(HostShell, TargetFrameRateIsThirtyWhenUnsetOrNotPositive)
{
    EXPECT_EQ(HostGetTargetFrameRate(), 30);
    const struct { int32_t set; int32_t expected; } cases[] = {
        {60, 60}, {1, 1}, {0, 30}, {-1, 30}, {-2147483647 - 1, 30}, {240, 240},
    };
    for (const auto& c : cases)
    {
        HostSetTargetFrameRate(c.set);
        EXPECT_EQ(HostGetTargetFrameRate(), c.expected) << c.set;
    }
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
    HostAdvanceVirtualClock(-1.0);
    HostAdvanceVirtualClock(NAN);
    HostAdvanceVirtualClock(INFINITY);
    EXPECT_EQ(log.Messages().size(), 3u);
    EXPECT_DOUBLE_EQ(HostGetTime(), 0.75);

    HostUseVirtualClock(true);
    EXPECT_EQ(HostGetTime(), 0.0) << "switching it on starts it at zero";
}

TEST_F(HostShell, TheRealClockIsMonotonicAndIgnoresAdvances)
{
    HostUseVirtualClock(false);
    const double first = HostGetTime();
    HostAdvanceVirtualClock(1000.0);
    const double second = HostGetTime();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    EXPECT_LT(second - first, 1000.0);
}

// [SECTION] Frame driver
TEST_F(HostShell, EachTickAdvancesTheVirtualClockByOneInterval)
{
    TickLog log;
    log.stopAfter = 6;
    EXPECT_EQ(HostRunFrames(LoggingTick, &log), 6);
    ASSERT_EQ(log.times.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(log.times[i], i / 30.0, 1e-12) << "tick " << i;
    EXPECT_NEAR(HostGetTime(), 6 / 30.0, 1e-12);
}

TEST_F(HostShell, ARateChangeTakesEffectFromTheNextFrame)
{
    HostSetTargetFrameRate(10);
    TickLog log;
    log.rateChangeAt = 2;
    log.newRate = 50;
    log.stopAfter = 4;
    EXPECT_EQ(HostRunFrames(LoggingTick, &log), 4);
    ASSERT_EQ(log.times.size(), 4u);
    EXPECT_NEAR(log.times[0], 0.0, 1e-12);
    EXPECT_NEAR(log.times[1], 0.1, 1e-12);
    EXPECT_NEAR(log.times[2], 0.12, 1e-12);
    EXPECT_NEAR(log.times[3], 0.14, 1e-12);

    // Back to unset: 30 again.
    TickLog reset;
    reset.rateChangeAt = 1;
    reset.newRate = 0;
    reset.stopAfter = 2;
    HostUseVirtualClock(true);
    EXPECT_EQ(HostRunFrames(LoggingTick, &reset), 2);
    EXPECT_NEAR(reset.times[1], 1 / 30.0, 1e-12);
}

TEST_F(HostShell, SlowFramesNeitherDriftNorBurst)
{
    HostSetTargetFrameRate(10);
    const struct
    {
        const char* what;
        std::vector<double> work;
        std::vector<double> expectedTimes;
    } cases[] = {
        {"frames within the interval keep the schedule", {0.03, 0.09, 0.0}, {0.0, 0.1, 0.2, 0.3}},
        {"a late frame is caught up", {0.0, 0.15, 0.0}, {0.0, 0.1, 0.25, 0.3}},
        {"far behind: start again from now", {0.0, 0.35, 0.0}, {0.0, 0.1, 0.45, 0.55}},
    };
    for (const auto& c : cases)
    {
        HostUseVirtualClock(true);
        TickLog log;
        log.work = c.work;
        log.stopAfter = (int)c.expectedTimes.size();
        EXPECT_EQ(HostRunFrames(LoggingTick, &log), (int64_t)c.expectedTimes.size()) << c.what;
        ASSERT_EQ(log.times.size(), c.expectedTimes.size()) << c.what;
        for (size_t i = 0; i < log.times.size(); ++i)
            EXPECT_NEAR(log.times[i], c.expectedTimes[i], 1e-9) << c.what << ", tick " << i;
    }
}

TEST_F(HostShell, AQuitOrADestroyedDisplayLinkEndsTheRunAfterThatTick)
{
    TickLog quit;
    quit.quitAt = 3;
    EXPECT_EQ(HostRunFrames(LoggingTick, &quit), 3);
    EXPECT_TRUE(HostIsQuitRequested());

    TickLog afterQuit;
    EXPECT_EQ(HostRunFrames(LoggingTick, &afterQuit), 0) << "no tick once a quit was requested";
    EXPECT_TRUE(afterQuit.times.empty());

    HostResetRecord();
    TickLog link;
    link.destroyLinkAt = 2;
    EXPECT_EQ(HostRunFrames(LoggingTick, &link), 2);
}

TEST_F(HostShell, ATickAnsweringFalseEndsTheRun)
{
    TickLog log;
    log.stopAfter = 1;
    EXPECT_EQ(HostRunFrames(LoggingTick, &log), 1);
    EXPECT_FALSE(HostIsQuitRequested());

    threads_test::LogCapture capture;
    EXPECT_EQ(HostRunFrames(nullptr, nullptr), 0);
    EXPECT_EQ(capture.Messages().size(), 1u);
}

// One loose check that the real clock paces: the third frame cannot come before two
// intervals have passed (a lower bound only, so a slow machine cannot fail it).
TEST_F(HostShell, RealPacingSleepsBetweenFrames)
{
    HostUseVirtualClock(false);
    HostSetTargetFrameRate(200);
    TickLog log;
    log.stopAfter = 3;
    const double start = HostGetTime();
    EXPECT_EQ(HostRunFrames(LoggingTick, &log), 3);
    ASSERT_EQ(log.times.size(), 3u);
    EXPECT_GE(log.times[2] - start, 2 / 200.0 - 1e-6);
}
