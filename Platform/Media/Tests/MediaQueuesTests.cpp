// The media stand-in's queues and timers: main-queue steps wait for the main thread's
// delivery (synchronous ones from other threads too), the global queues run their steps in
// order on threads of their own, timers tick on the virtual host clock without bursts, a
// timer may cancel and release itself in its tick, and automatic delivery runs through the
// host's main run loop only while something of the media lives.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Media/Media.h"

namespace media_queues_tests
{

namespace
{
    // Every test starts and ends with empty queues, and must release its own timers and assets, or
    // the count in TearDown differs from m_Live.
    class MediaQueues : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Work left in the queues runs before the count, so objects it releases don't end up
            // in the baseline.
            media::SettleMedia();
            HostUseVirtualClock(true);
            m_Live = media::GetLiveMediaObjectCount();
        }
        void TearDown() override
        {
            media::SettleMedia();
            // Turned off before the run loop is cleared, so that no new delivery task takes the
            // place of the cleared ones.
            media::SetAutomaticDelivery(false);
            host::RunLoop::Main().Reset();
            HostUseVirtualClock(false);
            EXPECT_EQ(m_Live, media::GetLiveMediaObjectCount()) << "every media object was released";
        }
        int m_Live = 0;
    };

    // Entry i of order and entry i of onMain belong to the same step, as Note appends to both
    // under one lock. The tests read them without the lock once the steps are known to be done.
    struct Recorder
    {
        std::mutex lock;
        std::vector<int> order;
        std::vector<bool> onMain;
        void Note(int value)
        {
            std::lock_guard<std::mutex> guard(lock);
            order.push_back(value);
            onMain.push_back(media::IsMainThread());
        }
    };

    // Handed to the queues by address, so it must stay in place until its step has run.
    struct Numbered
    {
        Recorder* recorder;
        int value;
    };

    void NoteStep(void* data)
    {
        Numbered& step = *static_cast<Numbered*>(data);
        step.recorder->Note(step.value);
    }
}

TEST_F(MediaQueues, MainQueueStepsWaitForTheMainThreadsDelivery)
{
    Recorder recorder;
    Numbered steps[3] = {{&recorder, 1}, {&recorder, 2}, {&recorder, 3}};
    std::thread other([&] {
        for (Numbered& step : steps)
            media::DispatchAsync(media::kQueueMain, &NoteStep, &step);
    });
    // After the join all three steps are certainly queued, so the empty order shows that they wait
    // and not that they are late.
    other.join();
    EXPECT_TRUE(recorder.order.empty()) << "nothing runs before the delivery";
    EXPECT_EQ(media::GetMainQueueCount(), 3u);
    // Returns how many steps it ran, hence 0 for the empty queue further down.
    EXPECT_EQ(media::RunMainQueue(), 3u);
    EXPECT_EQ(recorder.order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recorder.onMain, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(media::RunMainQueue(), 0u);
}

TEST_F(MediaQueues, ASynchronousMainStepFromAnotherThreadWaitsAndOneFromTheMainThreadRunsAtOnce)
{
    Recorder recorder;
    Numbered fromOther = {&recorder, 7}, fromMain = {&recorder, 8};
    std::atomic<bool> returned{false};
    std::thread other([&] {
        media::DispatchSync(media::kQueueMain, &NoteStep, &fromOther);
        returned = true;
    });
    // Waits until the step is really queued. From then on only this thread can run it, so returned
    // must still be false below.
    while (media::GetMainQueueCount() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(returned.load());
    // Has to come before the join: the other thread is blocked until the main queue runs, so
    // joining first would never end.
    media::RunMainQueue();
    other.join();
    EXPECT_TRUE(returned.load());
    // No RunMainQueue follows. If this step were queued like the other one, the main thread would
    // be waiting for itself.
    media::DispatchSync(media::kQueueMain, &NoteStep, &fromMain);
    EXPECT_EQ(recorder.order, (std::vector<int>{7, 8}));
    EXPECT_EQ(recorder.onMain, (std::vector<bool>{true, true}));
}

TEST_F(MediaQueues, GlobalQueuesRunTheirStepsInOrderOffTheMainThread)
{
    for (media::Queue queue : {media::kQueueHigh, media::kQueueLow})
    {
        Recorder recorder;
        std::vector<Numbered> steps;
        for (int i = 0; i < 20; ++i)
            steps.push_back(Numbered{&recorder, i});
        // Dispatched only once the vector is full, since a push_back may move the elements and
        // leave the queue with stale addresses.
        for (Numbered& step : steps)
            media::DispatchAsync(queue, &NoteStep, &step);
        // Besides letting the steps finish, this makes it sound to read the recorder without its
        // lock.
        media::WaitForMediaThreads();
        std::vector<int> expected;
        for (int i = 0; i < 20; ++i)
            expected.push_back(i);
        EXPECT_EQ(recorder.order, expected);
        for (bool onMain : recorder.onMain)
            EXPECT_FALSE(onMain);
        // A synchronous step is done when the call returns.
        Numbered last = {&recorder, 99};
        media::DispatchSync(queue, &NoteStep, &last);
        EXPECT_EQ(recorder.order.back(), 99);
    }
}

TEST_F(MediaQueues, TimersTickOnTheHostClockAtTheirIntervalWithoutBursts)
{
    std::atomic<int> ticks{0};
    // Start delay, interval and leeway are in nanoseconds: the first tick is due at once and the
    // others 1 s apart. A new timer is suspended and doesn't tick until it is resumed.
    media::TimerSource* timer = media::CreateTimerSource(media::kQueueLow, 0, 1000000000, 1000000000,
                                                         [](void* count) { ++*static_cast<std::atomic<int>*>(count); }, &ticks);
    EXPECT_EQ(media::GetTimerSourceInterval(timer), 1000000000u);
    EXPECT_EQ(media::GetTimerSourceLeeway(timer), 1000000000u);
    media::SettleMedia();
    EXPECT_EQ(ticks.load(), 0) << "suspended";
    media::ResumeTimerSource(timer);
    media::SettleMedia();
    EXPECT_EQ(ticks.load(), 1) << "the first tick comes at once";
    // Running time and ticks: 0.5 s none, 1.0 s the second, 1.75 s none, 2.0 s the third. The jump
    // to 7.0 s passes five due times but gives one tick, the fourth. 7.5 s gives none, and 8.0 s
    // the fifth.
    const struct
    {
        double advance;
        int ticks;
    } steps[] = {{0.5, 1}, {0.5, 2}, {0.75, 2}, {0.25, 3}, {5.0, 4}, {0.5, 4}, {0.5, 5}};
    for (const auto& step : steps)
    {
        HostAdvanceVirtualClock(step.advance);
        media::SettleMedia();
        EXPECT_EQ(ticks.load(), step.ticks) << "after " << step.advance;
    }
    // Cancelling only stops the ticks. The reference is still held and is given up separately
    // below.
    media::CancelTimerSource(timer);
    HostAdvanceVirtualClock(3.0);
    media::SettleMedia();
    EXPECT_EQ(ticks.load(), 5) << "no tick after the cancel";
    media::ReleaseTimerSource(timer);
}

TEST_F(MediaQueues, AStartDelayPutsTheFirstTickOffAndATimerMayCancelAndReleaseItselfInItsTick)
{
    struct Self
    {
        media::TimerSource* timer = nullptr;
        int ticks = 0;
    } self;
    // The tick reads self.timer, which is filled in only when this call returns. That works
    // because the timer stays suspended until it is resumed. With a 2 s delay and a 1 s interval
    // the ticks fall at 2.0 s and 3.0 s.
    self.timer = media::CreateTimerSource(media::kQueueLow, 2000000000, 1000000000, 0,
                                          [](void* data) {
                                              Self& s = *static_cast<Self*>(data);
                                              if (++s.ticks == 2)
                                              {
                                                  media::CancelTimerSource(s.timer);
                                                  // Drops the last reference while the timer's own
                                                  // handler is running, so the timer has to last until
                                                  // the handler returns.
                                                  media::ReleaseTimerSource(s.timer);
                                              }
                                          },
                                          &self);
    // Taken while this timer is alive, so it is included and the count must be one lower
    // afterwards.
    const size_t timers = media::GetLiveTimerSourceCount();
    media::ResumeTimerSource(self.timer);
    media::SettleMedia();
    HostAdvanceVirtualClock(1.5);
    media::SettleMedia();
    EXPECT_EQ(self.ticks, 0);
    HostAdvanceVirtualClock(0.5);
    media::SettleMedia();
    EXPECT_EQ(self.ticks, 1);
    HostAdvanceVirtualClock(1.0);
    media::SettleMedia();
    EXPECT_EQ(self.ticks, 2);
    EXPECT_EQ(media::GetLiveTimerSourceCount(), timers - 1) << "gone once its tick ended";
    // Reaches 4.0 s, where a third tick would be due had the cancel not held.
    HostAdvanceVirtualClock(1.0);
    media::SettleMedia();
    EXPECT_EQ(self.ticks, 2);
}

TEST_F(MediaQueues, AutomaticDeliveryRunsThroughTheMainRunLoopWhileTheMediaLives)
{
    Recorder recorder;
    Numbered step = {&recorder, 5};
    media::SetAutomaticDelivery(true);
    media::DispatchAsync(media::kQueueMain, &NoteStep, &step);
    EXPECT_EQ(host::RunLoop::Main().GetPendingTaskCount(), 1u) << "a delivery task is on the run loop";
    // Nothing in this test runs the main queue by hand, so the step can only have come through the
    // run loop's delivery task.
    host::RunLoop::Main().RunUntil(HostGetTime() + 0.05);
    EXPECT_EQ(recorder.order, (std::vector<int>{5}));
    EXPECT_EQ(host::RunLoop::Main().GetPendingTaskCount(), 0u) << "nothing lives: no more deliveries";

    // An asset keeps it going; the key load completes through the run loop.
    int completions = 0;
    media::Asset* asset = media::Asset::CreateURLAsset("http://example.invalid/a.mp4");
    ASSERT_NE(asset, nullptr);
    asset->LoadValuesAsynchronously({"tracks"}, [](void* c) { ++*static_cast<int*>(c); }, &completions);
    host::RunLoop::Main().RunUntil(HostGetTime() + 0.05);
    EXPECT_EQ(completions, 1);
    // Exactly one: the delivery task puts itself back while the asset lives, and tasks don't pile
    // up.
    EXPECT_EQ(host::RunLoop::Main().GetPendingTaskCount(), 1u) << "still delivering while the asset lives";
    asset->Release();
    // The release alone doesn't take the waiting task away. It has to run once more, find nothing
    // alive and not put itself back.
    host::RunLoop::Main().RunUntil(HostGetTime() + 0.05);
    EXPECT_EQ(host::RunLoop::Main().GetPendingTaskCount(), 0u);
}

}  // namespace media_queues_tests
