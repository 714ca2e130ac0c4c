// The media stand-in's threads and delivery: the main queue the main thread runs, the two
// global queues and the audio thread (one engine thread each, made on first use and joined
// at exit), the timers on the host clock, and the delivery rounds, by hand or from the
// host's main run loop.
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Platform/Host/HostRunLoop.h"
#include "Platform/Media/Media.h"
#include "Platform/Media/MediaInternals.h"
#include "Runtime/Core/Threads/Thread.h"

namespace media
{
    namespace
    {
        // Shared by a thread blocked in DispatchSync and the thread that runs its step. The
        // finished flag, guarded by the lock, keeps a notification that comes before the wait from
        // being lost.
        struct SyncWait
        {
            std::mutex lock;
            std::condition_variable done;
            bool finished = false;
        };

        struct QueueItem
        {
            Step step;
            void* context;
            SyncWait* wait;  // a synchronous dispatch's, or null
        };

        // Marks a synchronous item as done after its step has returned; an asynchronous one has no
        // wait and needs nothing. Notifying with the lock held matters: the waiter can't wake,
        // return and destroy its SyncWait while notify_all is still using it.
        void FinishItem(const QueueItem& item)
        {
            if (item.wait == nullptr)
                return;
            std::lock_guard<std::mutex> lock(item.wait->lock);
            item.wait->finished = true;
            item.wait->done.notify_all();
        }

        void WaitForItem(SyncWait& wait)
        {
            std::unique_lock<std::mutex> lock(wait.lock);
            wait.done.wait(lock, [&] { return wait.finished; });
        }

        // [SECTION] The worker threads: the high and low global queues and the audio thread.
        enum WorkerIndex { kWorkerHigh = 0, kWorkerLow = 1, kWorkerAudio = 2, kWorkerCount = 3 };
        // Indexed by WorkerIndex, so the order of the names has to follow the enum.
        const char* const kMediaWorkerNames[kWorkerCount] = {"MediaQueueHigh", "MediaQueueLow", "MediaAudio"};

        // One engine thread and its queue. The lock guards items, busy, quit and id; wake tells
        // the thread of work or of quitting, idle tells WaitForMediaThreads that the queue has run
        // dry.
        struct Worker
        {
            std::mutex lock;
            std::condition_variable wake;
            std::condition_variable idle;
            std::deque<QueueItem> items;
            // True from the moment an item is popped until its step is done, because an empty
            // deque alone doesn't mean that the thread is idle.
            bool busy = false;
            bool quit = false;
            Thread* thread = nullptr;
            pthread_t id{};
        };

        std::mutex s_WorkersLock;
        Worker* s_Workers[kWorkerCount] = {};

        // The thread's loop. It holds the worker's lock at all times except while waiting and
        // while a step runs.
        void* MediaWorkerMain(void* data)
        {
            Worker& worker = *static_cast<Worker*>(data);
            std::unique_lock<std::mutex> lock(worker.lock);
            worker.id = pthread_self();
            for (;;)
            {
                worker.wake.wait(lock, [&] { return worker.quit || !worker.items.empty(); });
                // Quit alone doesn't end the loop: items still queued would be run first.
                // StopMediaWorkers therefore clears the deque when it sets quit.
                if (worker.items.empty())
                    break;
                const QueueItem item = worker.items.front();
                worker.items.pop_front();
                worker.busy = true;
                // The step runs unlocked, since it may post to this same queue, and Post takes
                // this lock.
                lock.unlock();
                item.step(item.context);
                FinishItem(item);
                lock.lock();
                worker.busy = false;
                if (worker.items.empty())
                    worker.idle.notify_all();
            }
            return nullptr;
        }

        // Runs at exit. Steps not yet begun are dropped, a step already running is waited for, and
        // each slot is set back to null once its thread is joined.
        void StopMediaWorkers()
        {
            for (Worker*& worker : s_Workers)
            {
                if (worker == nullptr)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(worker->lock);
                    worker->quit = true;
                    worker->items.clear();
                    worker->wake.notify_all();
                }
                worker->thread->WaitForExit(false);
                delete worker->thread;
                delete worker;
                worker = nullptr;
            }
        }

        // Returns the worker for an index, starting its thread on the first request. The lock is
        // held throughout, so two first posts at the same moment can't start two threads for one
        // queue.
        Worker& GetWorker(int index)
        {
            std::lock_guard<std::mutex> lock(s_WorkersLock);
            if (s_Workers[index] == nullptr)
            {
                static bool s_StopRegistered = false;
                if (!s_StopRegistered)
                {
                    // Registered once, by whichever worker is made first, as StopMediaWorkers goes
                    // through all the slots.
                    atexit(&StopMediaWorkers);
                    s_StopRegistered = true;
                }
                Worker* worker = new Worker();
                worker->thread = new Thread();
                worker->thread->SetName(kMediaWorkerNames[index]);
                worker->thread->Run(&MediaWorkerMain, worker);
                s_Workers[index] = worker;
            }
            return *s_Workers[index];
        }

        void Post(int index, const QueueItem& item)
        {
            Worker& worker = GetWorker(index);
            std::lock_guard<std::mutex> lock(worker.lock);
            worker.items.push_back(item);
            // One notification is enough: only the worker's own thread waits on wake.
            worker.wake.notify_one();
        }

        // Tells whether the caller is the worker's own thread, without starting a worker that
        // doesn't exist yet. It takes the worker's lock, so a caller must not already hold it.
        bool IsOnWorker(int index)
        {
            Worker* worker;
            {
                std::lock_guard<std::mutex> lock(s_WorkersLock);
                worker = s_Workers[index];
            }
            if (worker == nullptr)
                return false;
            std::lock_guard<std::mutex> lock(worker->lock);
            return pthread_equal(worker->id, pthread_self()) != 0;
        }

        // [SECTION] The main queue
        std::mutex s_MainLock;
        std::deque<QueueItem> s_MainItems;

        // [SECTION] Timers
        struct TimerState
        {
            std::mutex lock;
            std::vector<TimerSource*> timers;
        };
        TimerState& Timers()
        {
            // Never destroyed, so the list and its lock remain usable while static objects are
            // torn down at exit.
            static TimerState* s_Timers = new TimerState;
            return *s_Timers;
        }

        // [SECTION] Automatic delivery (main thread)
        std::atomic<bool> s_AutomaticDelivery{false};
        // Set while a DeliveryTask waits in the run loop, so that at most one is posted at a time.
        // It needs no lock because WantDelivery returns before reading it on other threads.
        bool s_DeliveryPosted = false;  // main thread

        // Decides whether automatic delivery keeps going: as long as this holds, each round posts
        // the next.
        bool AnythingAlive()
        {
            return GetLiveMediaObjectCount() > 0 || GetMainQueueCount() > 0 || GetPendingMediaWorkCount() > 0 || AnyTimerAlive();
        }

        void DeliveryTask(void*)
        {
            // Cleared first, so that WantDelivery can post the next round, whether a step calls it
            // during DeliverMedia or the end of this task does.
            s_DeliveryPosted = false;
            if (!s_AutomaticDelivery)
                return;
            DeliverMedia();
            if (AnythingAlive())
                WantDelivery();
        }
    }

    // The flags, the due time and the reference count change under the lock of Timers(); the other
    // fields keep the values given at creation.
    struct TimerSource
    {
        Queue queue;
        uint64_t start, interval, leeway;
        Step handler;
        void* context;
        // running is true from the dispatch of a tick until its handler has returned, so ticks of
        // a slow handler don't pile up.
        bool resumed = false, cancelled = false, running = false;
        double due = -1.0;  // set at the first delivery after the resume
        // One reference belongs to the creator, and each tick under way holds another.
        int references = 1;
    };

    // [SECTION] Dispatch
    bool IsMainThread()
    {
        return Thread::CurrentThreadIsMainThread();
    }

    void DispatchAsync(Queue queue, Step step, void* context)
    {
        if (step == nullptr)
            return;
        if (queue == kQueueMain)
        {
            {
                std::lock_guard<std::mutex> lock(s_MainLock);
                s_MainItems.push_back(QueueItem{step, context, nullptr});
            }
            WantDelivery();
            return;
        }
        Post(queue == kQueueHigh ? kWorkerHigh : kWorkerLow, QueueItem{step, context, nullptr});
    }

    // Blocks until the step has run. For the main queue, called from another thread, that means
    // until the main thread next gets to the item in RunMainQueue.
    void DispatchSync(Queue queue, Step step, void* context)
    {
        if (step == nullptr)
            return;
        const int worker = queue == kQueueHigh ? kWorkerHigh : kWorkerLow;
        // On its own thread a serial queue would wait for itself: the step runs at once.
        if ((queue == kQueueMain && IsMainThread()) || (queue != kQueueMain && IsOnWorker(worker)))
        {
            step(context);
            return;
        }
        // Can live on the stack because this function doesn't return before FinishItem has marked
        // it finished.
        SyncWait wait;
        if (queue == kQueueMain)
        {
            std::lock_guard<std::mutex> lock(s_MainLock);
            s_MainItems.push_back(QueueItem{step, context, &wait});
        }
        else
            Post(worker, QueueItem{step, context, &wait});
        WaitForItem(wait);
    }

    void DispatchAudio(Step step, void* context)
    {
        Post(kWorkerAudio, QueueItem{step, context, nullptr});
    }

    // Runs the items queued at the time of the call and returns their number. Items that the steps
    // add wait for the next call: with two queued and the first adding a third, it returns 2 and
    // leaves one. A step that queues itself again thus can't keep the call from ending.
    size_t RunMainQueue()
    {
        size_t count;
        {
            std::lock_guard<std::mutex> lock(s_MainLock);
            count = s_MainItems.size();
        }
        for (size_t i = 0; i < count; ++i)
        {
            QueueItem item;
            {
                // The lock is taken anew for each item and let go before the step, which may
                // itself dispatch to the main queue. The count holds because nothing else pops
                // items, so calls must not overlap.
                std::lock_guard<std::mutex> lock(s_MainLock);
                item = s_MainItems.front();
                s_MainItems.pop_front();
            }
            item.step(item.context);
            FinishItem(item);
        }
        return count;
    }

    size_t GetMainQueueCount()
    {
        std::lock_guard<std::mutex> lock(s_MainLock);
        return s_MainItems.size();
    }

    void WaitForMediaThreads()
    {
        // A step on one thread may queue work on another: until a whole pass finds all idle.
        for (bool waited = true; waited;)
        {
            waited = false;
            for (int i = 0; i < kWorkerCount; ++i)
            {
                Worker* worker;
                {
                    std::lock_guard<std::mutex> lock(s_WorkersLock);
                    worker = s_Workers[i];
                }
                // A worker thread that calls this skips itself, since it is busy with the calling
                // step and would wait forever. The check comes before the lock below because
                // IsOnWorker takes the same one.
                if (worker == nullptr || IsOnWorker(i))
                    continue;
                std::unique_lock<std::mutex> lock(worker->lock);
                if (!worker->items.empty() || worker->busy)
                {
                    // Asks for another pass. If the high queue was found idle and a low step then
                    // posts to it, the second pass waits for that new work.
                    waited = true;
                    worker->idle.wait(lock, [&] { return worker->items.empty() && !worker->busy; });
                }
            }
        }
    }

    // [SECTION] Timers
    TimerSource* CreateTimerSource(Queue queue, uint64_t startDelayNanoseconds, uint64_t intervalNanoseconds,
                                   uint64_t leewayNanoseconds, Step handler, void* context)
    {
        // The braces fill the first six fields in declared order. The timer starts unresumed, with
        // the creator's reference, and won't tick until ResumeTimerSource.
        TimerSource* timer = new TimerSource{queue, startDelayNanoseconds, intervalNanoseconds, leewayNanoseconds, handler, context};
        {
            std::lock_guard<std::mutex> lock(Timers().lock);
            Timers().timers.push_back(timer);
        }
        CountLive(1);
        return timer;
    }

    void ResumeTimerSource(TimerSource* timer)
    {
        if (timer == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(Timers().lock);
            timer->resumed = true;
        }
        WantDelivery();
    }

    // Final, as nothing clears the flag. A tick already dispatched but not begun skips its
    // handler; a handler already running finishes. The caller's reference still has to be
    // released.
    void CancelTimerSource(TimerSource* timer)
    {
        if (timer == nullptr)
            return;
        std::lock_guard<std::mutex> lock(Timers().lock);
        timer->cancelled = true;
    }

    // Drops one reference. The last one takes the timer off the list under the same lock that
    // guards the count, so DeliverTimers can't pick up a timer about to be deleted.
    void ReleaseTimerSource(TimerSource* timer)
    {
        if (timer == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(Timers().lock);
            if (--timer->references > 0)
                return;
            auto& timers = Timers().timers;
            timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
        }
        delete timer;
        CountLive(-1);
    }

    uint64_t GetTimerSourceInterval(const TimerSource* timer)
    {
        return timer != nullptr ? timer->interval : 0;
    }

    // The leeway is only kept and reported; DeliverTimers doesn't use it.
    uint64_t GetTimerSourceLeeway(const TimerSource* timer)
    {
        return timer != nullptr ? timer->leeway : 0;
    }

    size_t GetLiveTimerSourceCount()
    {
        std::lock_guard<std::mutex> lock(Timers().lock);
        return Timers().timers.size();
    }

    namespace
    {
        constexpr double kNanosecondsPerSecond = 1e9;

        // One tick, run on the timer's queue. The reference taken in DeliverTimers keeps the timer
        // alive throughout, so the handler, called without the lock, may cancel or release its own
        // timer.
        void RunTimerTick(void* data)
        {
            TimerSource* timer = static_cast<TimerSource*>(data);
            bool run;
            {
                std::lock_guard<std::mutex> lock(Timers().lock);
                run = !timer->cancelled;
            }
            if (run && timer->handler != nullptr)
                timer->handler(timer->context);
            {
                std::lock_guard<std::mutex> lock(Timers().lock);
                timer->running = false;
            }
            ReleaseTimerSource(timer);
        }
    }

    // Collects the due timers under the lock and dispatches them after letting it go. Returns
    // whether any tick was dispatched.
    bool DeliverTimers()
    {
        const double now = MediaClock();
        std::vector<TimerSource*> due;
        {
            std::lock_guard<std::mutex> lock(Timers().lock);
            for (TimerSource* timer : Timers().timers)
            {
                if (!timer->resumed || timer->cancelled)
                    continue;
                // The start delay counts from the first delivery after the resume: a start of
                // 500000000 seen at time 10.0 gives a due time of 10.5.
                if (timer->due < 0.0)
                    timer->due = now + (double)timer->start / kNanosecondsPerSecond;
                if (now < timer->due || timer->running)
                    continue;
                const double interval = (double)timer->interval / kNanosecondsPerSecond;
                // Stepping from the old due time keeps the rhythm: with an interval of 0.1, a tick
                // due at 1.0 and delivered at 1.02 is next due at 1.1. When that has passed too,
                // missed ticks are dropped: delivered at 1.35, the next is due at 1.45.
                timer->due += interval;
                if (timer->due <= now)
                    timer->due = now + interval;
                timer->running = true;
                ++timer->references;
                due.push_back(timer);
            }
        }
        for (TimerSource* timer : due)
            DispatchAsync(timer->queue, &RunTimerTick, timer);
        return !due.empty();
    }

    bool AnyTimerAlive()
    {
        std::lock_guard<std::mutex> lock(Timers().lock);
        for (const TimerSource* timer : Timers().timers)
            if (!timer->cancelled)
                return true;
        return false;
    }

    // [SECTION] Delivery
    bool DeliverMedia()
    {
        // One round. Timers come before the main queue so that ticks meant for the main queue run
        // in this same round. The |= operators don't short-circuit, so every stage runs even when
        // an earlier one did something.
        bool any = false;
        if (GetPendingMediaWorkCount() > 0)
        {
            RunPendingMediaWork();
            any = true;
        }
        any |= DeliverPlayers();
        any |= DeliverTimers();
        any |= RunMainQueue() > 0;
        return any;
    }

    void SettleMedia(int maxRounds)
    {
        for (int round = 0; round < maxRounds; ++round)
        {
            // Waiting before the round lets the workers' results reach the main queue; waiting
            // after it lets work that the round started finish before the queues are checked. A
            // repeating timer may keep rounds busy until maxRounds.
            WaitForMediaThreads();
            const bool any = DeliverMedia();
            WaitForMediaThreads();
            if (!any && GetMainQueueCount() == 0 && GetPendingMediaWorkCount() == 0)
                return;
        }
    }

    void WantDelivery()
    {
        if (!IsMainThread() || !s_AutomaticDelivery.load() || s_DeliveryPosted)
            return;
        s_DeliveryPosted = true;
        host::RunLoop::Main().Perform(&DeliveryTask, nullptr, kAutomaticDeliveryInterval);
    }

    void SetAutomaticDelivery(bool enabled)
    {
        // Switching off doesn't withdraw a task already posted; DeliveryTask finds the flag off
        // and posts no successor.
        s_AutomaticDelivery = enabled;
        if (enabled && AnythingAlive())
            WantDelivery();
    }

    bool IsAutomaticDeliveryEnabled()
    {
        return s_AutomaticDelivery;
    }
}
