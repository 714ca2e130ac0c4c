// The main run loop (task order, turns, input, waiting) and the display link (60 Hz base,
// frame interval, no drift, pause, invalidation), on the virtual clock.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace host_run_loop_tests
{

using host::DisplayLink;
using host::RunLoop;

namespace
{
    class HostRunLoop : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Switching on the virtual clock starts it at zero, which is why the tests can compare
            // against absolute times.
            HostUseVirtualClock(true);
            RunLoop::Main().Reset();
        }
        void TearDown() override
        {
            // Tasks still pending here point at locals of a test body that has already returned,
            // so they must be dropped before a later run could reach them. The observer's data has
            // the same problem.
            RunLoop::Main().Reset();
            DisplayLink::SetCallbackObserver(nullptr, nullptr);
            HostUseVirtualClock(false);
        }
    };

    // Shared by the steps of one test. An entry in events and the entry at the same index in times
    // belong to the same run.
    struct Trace
    {
        std::vector<std::string> events;
        std::vector<double> times;
        RunLoop* loop = nullptr;
    };

    // The loop receives a bare pointer to a step, so the step must outlive any turn that may run
    // it.
    struct Step
    {
        Trace* trace;
        const char* name;
        double repostDelay = -1.0;  // >= 0: post itself again with that delay
        double work = 0.0;          // virtual seconds it takes
    };

    void RunStep(void* data)
    {
        Step& step = *static_cast<Step*>(data);
        step.trace->events.push_back(step.name);
        // Taken before the work is added, so it is the start time of the step and not its end.
        step.trace->times.push_back(HostGetTime());
        HostAdvanceVirtualClock(step.work);
        if (step.repostDelay >= 0.0)
        {
            // Cleared before posting so that the step reposts itself just once. Otherwise each run
            // would queue another and the pending count would not reach zero.
            step.repostDelay = -1.0;
            step.trace->loop->Perform(RunStep, data, 0.0);
        }
    }

    // A display-link target: logs the callback time and does what the test asks.
    struct Frames
    {
        std::vector<double> times;
        DisplayLink* link = nullptr;
        // Callback numbers count from 1, so -1 matches none and leaves the action switched off.
        int changeIntervalAt = -1;
        int newInterval = 1;
        int invalidateAt = -1;
        std::vector<double> work;  // virtual seconds each callback takes
    };

    void OnFrame(void* data)
    {
        Frames& frames = *static_cast<Frames*>(data);
        frames.times.push_back(HostGetTime());
        // The time was pushed just before, so n is the number of the current callback, starting at
        // 1.
        const int n = (int)frames.times.size();
        if (n == frames.changeIntervalAt)
            frames.link->SetFrameInterval(frames.newInterval);
        // The link is invalidated from inside its own callback, so it has to cope with being ended
        // while it is firing.
        if (n == frames.invalidateAt)
            frames.link->Invalidate();
        // The work of callback n sits at n - 1. Callbacks beyond the end of the list take no
        // virtual time.
        if (n <= (int)frames.work.size())
            HostAdvanceVirtualClock(frames.work[n - 1]);
    }
}

// [SECTION] Tasks and turns
TEST_F(HostRunLoop, TasksRunFirstInFirstOutAndNeverInTheTurnThatPostedThem)
{
    RunLoop& loop = RunLoop::Main();
    Trace trace;
    trace.loop = &loop;
    // A repost delay of 0.0 is enough to make a post itself again, while b keeps the negative
    // default and runs once.
    Step a{&trace, "a", 0.0};
    Step b{&trace, "b"};
    loop.Perform(RunStep, &a);
    loop.Perform(RunStep, &b);
    EXPECT_EQ(loop.GetPendingTaskCount(), 2u);
    EXPECT_TRUE(trace.events.empty()) << "posting runs nothing";

    loop.RunTurn();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(loop.GetPendingTaskCount(), 1u) << "a's repost waits for the next turn";
    loop.RunTurn();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(HostRunLoop, DelayedTasksWaitForTheirTimeAndRunEndsWhenNothingIsLeft)
{
    RunLoop& loop = RunLoop::Main();
    Trace trace;
    trace.loop = &loop;
    Step late{&trace, "late"};
    Step soon{&trace, "soon"};
    Step now{&trace, "now"};
    // Posted out of due order on purpose: 0.5, 0.25 and -3 must run as now, soon, late. The
    // negative delay counts as due at once and runs at 0.0, since the clock cannot go back.
    loop.Perform(RunStep, &late, 0.5);
    loop.Perform(RunStep, &soon, 0.25);
    loop.Perform(RunStep, &now, -3.0);
    loop.Run();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"now", "soon", "late"}));
    ASSERT_EQ(trace.times.size(), 3u);
    EXPECT_DOUBLE_EQ(trace.times[0], 0.0);
    EXPECT_DOUBLE_EQ(trace.times[1], 0.25);
    EXPECT_DOUBLE_EQ(trace.times[2], 0.5);
    EXPECT_EQ(loop.GetPendingTaskCount(), 0u);
}

TEST_F(HostRunLoop, StopEndsRunAfterTheCurrentTurnAndNullTasksAreRefused)
{
    RunLoop& loop = RunLoop::Main();
    // The stop is due in the first turn and "after" only at 1.0, so Run returns with that task
    // still pending and the trace empty.
    loop.Perform([](void*) { RunLoop::Main().Stop(); }, nullptr);
    Trace trace;
    trace.loop = &loop;
    Step after{&trace, "after"};
    loop.Perform(RunStep, &after, 1.0);
    loop.Run();
    EXPECT_TRUE(loop.IsStopped());
    EXPECT_TRUE(trace.events.empty());
    EXPECT_EQ(loop.GetPendingTaskCount(), 1u);

    // Each refusal logs one message, and the pending count stays at the one task left over from
    // the stopped run.
    threads_test::LogCapture log;
    loop.Perform(nullptr, nullptr);
    loop.QueueInput(nullptr, nullptr);
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(loop.GetPendingTaskCount(), 1u);
}

TEST_F(HostRunLoop, RunUntilLeavesTheClockAtTheDeadline)
{
    RunLoop& loop = RunLoop::Main();
    Trace trace;
    trace.loop = &loop;
    Step inside{&trace, "inside"};
    Step outside{&trace, "outside"};
    loop.Perform(RunStep, &inside, 0.4);
    loop.Perform(RunStep, &outside, 0.6);
    loop.RunUntil(0.5);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"inside"}));
    // The clock ends on the deadline itself, not at 0.4 where the last task ran and not at 0.6
    // where the next one is due.
    EXPECT_DOUBLE_EQ(HostGetTime(), 0.5);
}

TEST_F(HostRunLoop, AcceptInputHandlesOnlyWhatIsReady)
{
    RunLoop& loop = RunLoop::Main();
    struct Touches
    {
        int handled = 0;
    } touches;
    // The first handler queues another input while it runs. The call handles the two that were
    // ready when it began, the next call handles the new one, and a third finds nothing: 2 + 1 + 0
    // = 3.
    loop.QueueInput(
        [](void* data) {
            Touches& t = *static_cast<Touches*>(data);
            ++t.handled;
            RunLoop::Main().QueueInput([](void* d) { ++static_cast<Touches*>(d)->handled; }, data);
        },
        &touches);
    loop.QueueInput([](void* data) { ++static_cast<Touches*>(data)->handled; }, &touches);
    EXPECT_EQ(loop.AcceptInput(), 2);
    EXPECT_EQ(touches.handled, 2);
    EXPECT_EQ(loop.GetPendingInputCount(), 1u) << "queued while handling: next time";
    EXPECT_EQ(loop.AcceptInput(), 1);
    EXPECT_EQ(loop.AcceptInput(), 0);
    EXPECT_EQ(touches.handled, 3);
}

TEST_F(HostRunLoop, ATaskThatStopsTheLoopLeavesTheTurnsOtherTasksPending)
{
    // The application's terminate and the engine's start due in the same turn: the start
    // must not run once the loop stopped, and is kept, in order, for a later run.
    RunLoop& loop = RunLoop::Main();
    Trace trace;
    trace.loop = &loop;
    Step first{&trace, "first"}, second{&trace, "second"}, third{&trace, "third"};
    loop.Perform(RunStep, &first);
    // The stop sits between the steps, so "first" has run and "second" and "third" are put off
    // although they were due in the same turn.
    loop.Perform([](void*) { RunLoop::Main().Stop(); }, nullptr);
    loop.Perform(RunStep, &second);
    loop.Perform(RunStep, &third);
    loop.Run();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"first"}));
    EXPECT_EQ(loop.GetPendingTaskCount(), 2u);
    // Running again after a stop picks up the kept tasks in their old order.
    loop.Run();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(loop.GetPendingTaskCount(), 0u);
}

TEST_F(HostRunLoop, ASignalRunsTheInterruptHandler)
{
    RunLoop& loop = RunLoop::Main();
    int interrupts = 0;
    loop.SetInterruptHandler(
        [](void* data) {
            ++*static_cast<int*>(data);
            RunLoop::Main().Stop();
        },
        &interrupts);
    // The signal arrives while the loop has something far ahead to wait for.
    loop.Perform([](void*) {}, nullptr, 100.0);
    // Raised from a task so that the signal comes at a known point. The handler stops the loop, so
    // the clock does not reach the task at 100 seconds.
    loop.Perform([](void*) { RunLoop::SignalInterrupt(); }, nullptr);
    loop.Run();
    EXPECT_EQ(interrupts, 1);
    EXPECT_LT(HostGetTime(), 100.0);
}

// [SECTION] Display link
TEST_F(HostRunLoop, TheLinkFiresEveryIntervalthRefreshOfA60HzBase)
{
    // Intervals below 1 count as 1, which is why 0 and -5 expect the full 60 callbacks.
    const struct { int32_t interval; int expectedInOneSecond; } cases[] = {
        {1, 60}, {2, 30}, {3, 20}, {60, 1}, {0, 60}, {-5, 60},
    };
    for (const auto& c : cases)
    {
        // The link and its frames are locals of this loop body, so every case begins with an empty
        // loop and, one line further, a clock back at zero.
        RunLoop::Main().Reset();
        HostUseVirtualClock(true);
        Frames frames;
        DisplayLink link(OnFrame, &frames);
        frames.link = &link;
        link.SetFrameInterval(c.interval);
        EXPECT_EQ(link.GetFrameInterval(), c.interval < 1 ? 1 : c.interval);
        ASSERT_TRUE(link.AddToRunLoop(RunLoop::Main()));
        // The first callback comes at time 0. With interval 1 the refreshes 0 to 59 are counted,
        // and refresh 60, which falls on the deadline, is not.
        RunLoop::Main().RunUntil(1.0);
        EXPECT_EQ((int)frames.times.size(), c.expectedInOneSecond) << "interval " << c.interval;
        EXPECT_EQ(link.GetCallbackCount(), c.expectedInOneSecond);
        const int interval = c.interval < 1 ? 1 : c.interval;
        // Expected times are computed from the index and not summed up, so a rounding error
        // growing from frame to frame would show. With interval 3, frame 19 is due at 57 / 60 =
        // 0.95.
        for (size_t i = 0; i < frames.times.size(); ++i)
            EXPECT_NEAR(frames.times[i], (double)(i * interval) / 60.0, 1e-9) << "interval " << c.interval << ", frame " << i;
    }
}

TEST_F(HostRunLoop, AnIntervalChangeCountsFromTheLastCallback)
{
    Frames frames;
    DisplayLink link(OnFrame, &frames);
    frames.link = &link;
    // The callbacks at refreshes 0 and 1 use interval 1. The second one sets interval 3, so the
    // next come at 1 + 3 = 4 and 4 + 3 = 7, and 10 lies beyond the end.
    frames.changeIntervalAt = 2;
    frames.newInterval = 3;
    link.AddToRunLoop(RunLoop::Main());
    // Ending half way between two refreshes keeps rounding from deciding whether a callback still
    // counts.
    RunLoop::Main().RunUntil(8.5 / 60.0);
    ASSERT_EQ(frames.times.size(), 4u);
    EXPECT_NEAR(frames.times[0], 0.0, 1e-9);
    EXPECT_NEAR(frames.times[1], 1 / 60.0, 1e-9);
    EXPECT_NEAR(frames.times[2], 4 / 60.0, 1e-9);
    EXPECT_NEAR(frames.times[3], 7 / 60.0, 1e-9);
}

TEST_F(HostRunLoop, SlowCallbacksNeitherDriftNorBurst)
{
    // Six refreshes are 0.1 s. In the second case the callback at 0.1 works until 0.25, refresh
    // 15: the one due at 12 fires there, and the schedule goes on at 18. In the third it works
    // until 0.45, refresh 27, with several missed: one fires at once and the next follows six
    // later, at 33 and not at 30.
    const struct
    {
        const char* what;
        std::vector<double> work;
        std::vector<double> expected;  // in refreshes of 1/60 s, interval 6 (10 per second)
    } cases[] = {
        {"callbacks within the interval keep the schedule", {0.03, 0.09, 0.0}, {0, 6, 12, 18}},
        {"a late callback is caught up", {0.0, 0.15, 0.0}, {0, 6, 15, 18}},
        {"far behind: start again from then", {0.0, 0.35, 0.0}, {0, 6, 27, 33}},
    };
    for (const auto& c : cases)
    {
        RunLoop::Main().Reset();
        HostUseVirtualClock(true);
        Frames frames;
        frames.work = c.work;
        DisplayLink link(OnFrame, &frames);
        frames.link = &link;
        link.SetFrameInterval(6);
        link.AddToRunLoop(RunLoop::Main());
        // The extra millisecond takes in the last expected callback and is far too short to let
        // another one in.
        RunLoop::Main().RunUntil(c.expected.back() / 60.0 + 0.001);
        ASSERT_EQ(frames.times.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < frames.times.size(); ++i)
            EXPECT_NEAR(frames.times[i], c.expected[i] / 60.0, 1e-9) << c.what << ", callback " << i;
    }
}

TEST_F(HostRunLoop, APausedLinkLetsRefreshesPassAndAnInvalidatedOneIsGone)
{
    Frames frames;
    DisplayLink link(OnFrame, &frames);
    frames.link = &link;
    link.AddToRunLoop(RunLoop::Main());
    RunLoop::Main().RunUntil(2.5 / 60.0);
    EXPECT_EQ(frames.times.size(), 3u);

    link.SetPaused(true);
    // Refreshes 3 to 10 pass while the link is paused. They are lost, not saved up, so after
    // resuming just 11 and 12 fire and the total is 3 + 2 = 5.
    RunLoop::Main().RunUntil(10.5 / 60.0);
    EXPECT_EQ(frames.times.size(), 3u);
    link.SetPaused(false);
    RunLoop::Main().RunUntil(12.5 / 60.0);
    ASSERT_EQ(frames.times.size(), 5u);
    EXPECT_NEAR(frames.times[3], 11 / 60.0, 1e-9) << "resumes at the next refresh, no burst";

    // Run returns only when nothing is left to wait for, and a live link has another refresh
    // ahead, so the sixth callback has to end it.
    frames.invalidateAt = 6;
    RunLoop::Main().Run();
    EXPECT_EQ(frames.times.size(), 6u) << "Run ends once nothing is left";
    EXPECT_FALSE(link.IsValid());

    threads_test::LogCapture log;
    // Invalidation is final: adding the link again fails and logs one message.
    EXPECT_FALSE(link.AddToRunLoop(RunLoop::Main()));
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(HostRunLoop, TheObserverSeesEveryCallback)
{
    int seen = 0;
    // The observer is set on the class and not on one link, so it stays in place until it is
    // replaced or removed. TearDown does the latter.
    DisplayLink::SetCallbackObserver([](void* data) { ++*static_cast<int*>(data); }, &seen);
    Frames frames;
    DisplayLink link(OnFrame, &frames);
    frames.link = &link;
    link.SetFrameInterval(2);
    link.AddToRunLoop(RunLoop::Main());
    RunLoop::Main().RunUntil(1.0);
    EXPECT_EQ(seen, 30);
}

TEST_F(HostRunLoop, TheInputSourceIsAskedFirstSoWhatItReadsIsHandledInTheSameCall)
{
    RunLoop& loop = RunLoop::Main();
    struct Source
    {
        int polls = 0;
        int handled = 0;
    } source;
    // Each poll reads one event from outside.
    loop.SetInputSource(
        [](void* data) {
            Source& s = *static_cast<Source*>(data);
            ++s.polls;
            RunLoop::Main().QueueInput([](void* d) { ++static_cast<Source*>(d)->handled; }, data);
        },
        &source);
    // The source is polled before the queue is handled, so the event it queues counts in this same
    // call.
    EXPECT_EQ(loop.AcceptInput(), 1);
    EXPECT_EQ(source.handled, 1);
    loop.RunTurn();
    EXPECT_EQ(source.polls, 2) << "every turn ends by accepting input";
    EXPECT_EQ(source.handled, 2);
    // A null function removes the source even though data is passed along with it.
    loop.SetInputSource(nullptr, &source);
    EXPECT_EQ(loop.AcceptInput(), 0);
    EXPECT_EQ(source.polls, 2);
    // This source just counts its polls, so the count would go from 2 to 3 if the reset left it
    // installed.
    loop.SetInputSource([](void* data) { ++static_cast<Source*>(data)->polls; }, &source);
    loop.Reset();
    loop.AcceptInput();
    EXPECT_EQ(source.polls, 2) << "a reset takes the source away";
}

TEST_F(HostRunLoop, ATaskThatStopsTheLoopEndsItsTurnBeforeAnyFrame)
{
    RunLoop& loop = RunLoop::Main();
    int frames = 0;
    host::DisplayLink link([](void* count) { ++*static_cast<int*>(count); }, &frames);
    ASSERT_TRUE(link.AddToRunLoop(loop));
    loop.RunTurn();
    EXPECT_EQ(frames, 1);
    // Makes the next refresh due before the turn begins, so that only the stop can be the reason
    // why no frame follows.
    HostAdvanceVirtualClock(1.0 / 60.0);
    loop.Perform([](void*) { RunLoop::Main().Stop(); }, nullptr);
    loop.RunTurn();
    EXPECT_EQ(frames, 1) << "the refresh was due, but the loop had stopped";
}

}  // namespace host_run_loop_tests
