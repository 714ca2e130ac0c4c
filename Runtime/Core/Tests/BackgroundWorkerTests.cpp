/*
 * Drives the background worker through its sixteen threads, job dependencies, callbacks for the
 * main thread and destruction. Scheduled jobs run on the worker's threads and are watched through
 * their fences, while posted callbacks wait until ExecuteMainThreadJobs runs them on the calling
 * thread. Gates hold jobs at a known point, so that the order under test does not depend on timing
 * alone. Jobs and callbacks get raw pointers to locals of the test, which therefore have to
 * outlive them.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/JobsTestSupport.h"

namespace background_worker_tests
{

using namespace jobs_test;

namespace
{
    class BackgroundWorkerTest : public JobSystemSuite
    {
    protected:
        // One instance serves these tests, apart from the destruction test, which builds its own.
        BackgroundWorker& Worker() { return *GetBackgroundWorker(); }
        threads_test::Watchdog m_Watchdog{ "BackgroundWorkerTest", 60 };
    };

    std::string CurrentThreadName()
    {
        // Zero-filled, so the result is an empty string if the name cannot be read.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        return name;
    }

    TEST_F(BackgroundWorkerTest, HasSixteenLowestPriorityWorkers)
    {
        JobQueue& queue = Worker().GetQueue();
        // Fatal on a mismatch, because the loop below indexes threads 0 to 15.
        ASSERT_EQ(queue.GetThreadCount(), 16);
        EXPECT_STREQ(queue.GetQueueName(), "BackgroundWorker");
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(queue.GetThread(i).GetPriority(), kThreadPriorityLow);
            EXPECT_STREQ(queue.GetThread(i).GetName(), "BackgroundWorker");
            EXPECT_EQ(queue.GetThread(i).GetTemporaryAllocatorSize(), 32768u);
        }
    }

    // Records what a job saw while running. The test reads the fields once the fence is done. A
    // null gate means there is nothing to wait for and counts as already left.
    struct Probe
    {
        Gate* gate;
        bool gateLeftFirst;
        std::string thread;

        static void Job(void* p)
        {
            Probe* probe = (Probe*)p;
            probe->gateLeftFirst = probe->gate == nullptr || probe->gate->left;
            probe->thread = CurrentThreadName();
        }
    };

    TEST_F(BackgroundWorkerTest, JobRunsOnABackgroundThread)
    {
        Probe probe{ nullptr, false, "" };
        JobFence fence = Worker().ScheduleJob(Probe::Job, &probe);
        // Polled, not waited on: a waiting main thread would run the job itself.
        ASSERT_TRUE(WaitUntil([&] { return IsFenceDone(fence); }));
        // Linux keeps 15 characters of a thread name, so the 16 of BackgroundWorker lose their
        // last letter.
        EXPECT_EQ(probe.thread, "BackgroundWorke");
    }

    TEST_F(BackgroundWorkerTest, JobWaitsForAMainQueueDependency)
    {
        Gate gate;
        JobFence mainJob;
        ScheduleJob(mainJob, Gate::Job, &gate);
        // The main-queue job is now inside the gate, so the dependency is certainly unfinished
        // when the probe is scheduled.
        ASSERT_TRUE(gate.WaitEntered());
        Probe probe{ &gate, false, "" };
        JobFence fence = Worker().ScheduleJob(Probe::Job, &probe, mainJob);
        // Gives a background thread time to start the probe too early. Without the pause the next
        // check could pass merely because no thread had got to it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(IsFenceDone(fence));
        gate.Open();
        ASSERT_TRUE(WaitUntil([&] { return IsFenceDone(fence); }));
        EXPECT_TRUE(probe.gateLeftFirst);
        // The main-queue job uses the gate on this stack frame, so it has to be over before the
        // test returns.
        SyncFence(mainJob);
    }

    // Collects values from whichever thread calls Add. The two vectors grow together under the
    // lock, so index i in both belongs to the same call.
    struct Log
    {
        std::mutex mutex;
        std::vector<int> entries;
        std::vector<bool> onMainThread;
        void Add(int value)
        {
            std::lock_guard<std::mutex> lock(mutex);
            entries.push_back(value);
            onMainThread.push_back(Thread::CurrentThreadIsMainThread());
        }
    };
    // A callback receives one untyped pointer, so the log and the value to add travel together.
    struct Entry
    {
        Log* log;
        int value;
        static void Callback(void* p)
        {
            Entry* e = (Entry*)p;
            e->log->Add(e->value);
        }
    };

    TEST_F(BackgroundWorkerTest, PostedCallbacksRunInPostingOrderOnTheMainThread)
    {
        Log log;
        // Filled completely before any address is taken, as a later push_back could move the
        // elements.
        std::vector<Entry> entries;
        for (int i = 0; i < 10; ++i)
            entries.push_back({ &log, i });
        for (int i = 0; i < 5; ++i)
            Worker().PostToMainThread(Entry::Callback, &entries[i]);
        // Posts from background jobs, one after the other.
        for (int i = 5; i < 10; ++i)
        {
            struct Post
            {
                BackgroundWorker* worker;
                Entry* entry;
            } post{ &Worker(), &entries[i] };
            // A lambda without captures converts to a plain function pointer, so its data comes in
            // through post.
            JobFunc* job = [](void* p) {
                Post* q = (Post*)p;
                q->worker->PostToMainThread(Entry::Callback, q->entry);
            };
            JobFence fence = Worker().ScheduleJob(job, &post);
            // Waiting in each round keeps post alive while the job reads it and fixes the posting
            // order as 5 to 9.
            ASSERT_TRUE(WaitUntil([&] { return IsFenceDone(fence); }));
        }
        EXPECT_TRUE(log.entries.empty()) << "callbacks wait for the main thread's pass";

        Worker().ExecuteMainThreadJobs();
        EXPECT_EQ(log.entries, (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
        for (bool onMain : log.onMainThread)
            EXPECT_TRUE(onMain);
        Worker().ExecuteMainThreadJobs();
        EXPECT_EQ(log.entries.size(), 10u) << "each runs once";
    }

    TEST_F(BackgroundWorkerTest, CallbackPostedFromAWorkerDuringThePassRunsInIt)
    {
        Log log;
        Entry late{ &log, 2 };
        struct Data
        {
            Log* log;
            Entry* late;
        } data{ &log, &late };
        // Runs as a callback inside the pass: it logs 1, schedules a job that posts late, and
        // returns only when that job is done. The second callback is thus queued while the pass is
        // still busy with the first.
        JobFunc* first = [](void* p) {
            Data* d = (Data*)p;
            d->log->Add(1);
            JobFunc* post = [](void* q) { GetBackgroundWorker()->PostToMainThread(Entry::Callback, q); };
            JobFence fence = GetBackgroundWorker()->ScheduleJob(post, d->late);
            WaitUntil([&] { return IsFenceDone(fence); });
        };
        Worker().PostToMainThread(first, &data);
        Worker().ExecuteMainThreadJobs();
        // A single call ran both, so the pass also picks up callbacks that were not there when it
        // began.
        EXPECT_EQ(log.entries, (std::vector<int>{ 1, 2 }));
    }

    TEST_F(BackgroundWorkerTest, DestructionFinishesReadyJobsAndDropsPostedCallbacks)
    {
        // Built separately because this test destroys it, while the other tests still need the
        // shared one.
        BackgroundWorker* worker = MORVA_NEW(BackgroundWorker, kMemJobScheduler)();
        // Every worker held: the jobs below are still queued when destruction starts.
        SharedGate gate;
        for (int i = 0; i < 16; ++i)
            worker->ScheduleJob(SharedGate::Job, &gate);
        // All sixteen threads have entered the gate, so none is free to take the jobs scheduled
        // next.
        ASSERT_TRUE(gate.WaitEntered(16));
        std::atomic<int> ran{ 0 };
        JobFunc* job = [](void* p) { ++*(std::atomic<int>*)p; };
        for (int i = 0; i < 40; ++i)
            worker->ScheduleJob(job, &ran);
        Log log;
        Entry entries[3] = { { &log, 0 }, { &log, 1 }, { &log, 2 } };
        for (Entry& entry : entries)
            worker->PostToMainThread(Entry::Callback, &entry);
        {
            // The deleting thread cannot open the gate itself while the destructor waits for the
            // held threads. The block ends this helper before the results are checked.
            DelayedOpen open(gate, 30);
            MORVA_DELETE(worker, kMemJobScheduler);
        }
        // All 40 jobs were ready but unstarted, and destruction still ran each of them.
        EXPECT_EQ(ran, 40);
        EXPECT_TRUE(log.entries.empty());
    }
}

}  // namespace background_worker_tests
