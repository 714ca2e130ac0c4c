#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Tests/JobsTestSupport.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/ThreadInternal.h"

namespace job_queue_tests
{

using namespace jobs_test;

namespace
{
    const int kQueue = kJobScheduleQueued;
    const int kDirect = kJobScheduleDirect;

    // [SECTION] Lightweight semaphore
    TEST(LightweightSemaphore, SignalIsCappedAtTheMaximum)
    {
        LightweightSemaphore semaphore(3);
        semaphore.Signal(5);
        EXPECT_EQ(semaphore.GetCount(), 3);
        semaphore.Signal(0);
        semaphore.Signal(-4);
        EXPECT_EQ(semaphore.GetCount(), 3) << "no tokens taken back by a non-positive signal";
        for (int i = 0; i < 3; ++i)
            semaphore.Wait();  // tokens: no sleeping
        EXPECT_EQ(semaphore.GetCount(), 0);
    }

    TEST(LightweightSemaphore, SignalWakesOneSleeperPerToken)
    {
        threads_test::Watchdog watchdog("LightweightSemaphore wake-up", 30);
        LightweightSemaphore semaphore(4);
        std::atomic<int> woken{ 0 };
        std::vector<std::thread> sleepers;
        for (int i = 0; i < 3; ++i)
            sleepers.emplace_back([&] {
                semaphore.Wait();
                ++woken;
            });
        ASSERT_TRUE(WaitUntil([&] { return semaphore.GetCount() == -3; }));

        semaphore.Signal(2);
        EXPECT_TRUE(WaitUntil([&] { return woken == 2; }));
        EXPECT_EQ(semaphore.GetCount(), -1);
        semaphore.Signal(10);  // one sleeper, then up to the maximum
        EXPECT_TRUE(WaitUntil([&] { return woken == 3; }));
        EXPECT_EQ(semaphore.GetCount(), 4);
        for (std::thread& t : sleepers)
            t.join();
    }

    // [SECTION] Groups on a queue of k workers
    class JobQueueTest : public ::testing::Test
    {
    protected:
        void Start(int workers) { m_Queue.reset(new JobQueue(workers, 65536, -1, 3, "Test Jobs", "Test Worker")); }
        void TearDown() override { m_Queue.reset(); }

        JobQueue& Queue() { return *m_Queue; }
        void Wait(const JobFence& fence) { Queue().WaitForJobGroup(fence.group, fence.version); }

        std::unique_ptr<JobQueue> m_Queue;
        threads_test::Watchdog m_Watchdog{ "JobQueueTest", 60 };
    };

    TEST_F(JobQueueTest, WaitingOnAPendingQueuedGroupRunsItsFirstJobAndReadiesTheRest)
    {
        Start(1);
        Gate busy;
        JobFence busyFence = ScheduleOneOn(Queue(), Gate::Job, &busy, kDirect);
        ASSERT_TRUE(busy.WaitEntered());  // the only worker is held: the group stays pending

        struct Data
        {
            Gate* busy;
            Recorder recorder{ 3 };
            bool othersReadyDuringFirst = false;
        } data;
        data.busy = &busy;
        // The first job frees the worker and waits until it has taken one of the others
        // from the ready stack: they must be ready while the first still runs.
        JobFunc* first = [](void* p) {
            Data* d = (Data*)p;
            d->recorder.Record(0);
            d->busy->Open();
            d->othersReadyDuringFirst = WaitUntil([d] { return d->recorder[1].runs + d->recorder[2].runs > 0; });
        };
        std::vector<Recorder::Ref> refs = data.recorder.Refs(0, 3);
        JobFence fence = ScheduleOn(Queue(), { { first, &data }, { Recorder::Job, &refs[1] }, { Recorder::Job, &refs[2] } }, kQueue);
        EXPECT_FALSE(JobQueue::IsGroupDone(fence.group, fence.version));

        Wait(fence);
        EXPECT_TRUE(JobQueue::IsGroupDone(fence.group, fence.version));
        EXPECT_TRUE(pthread_equal(data.recorder[0].thread, pthread_self())) << "the waiter runs the first job";
        EXPECT_TRUE(data.othersReadyDuringFirst);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(data.recorder[i].runs, 1) << "job " << i;
        Wait(busyFence);
    }

    TEST_F(JobQueueTest, FenceTakenBeforeCompletionStaysDoneAfterItsGroupIsReused)
    {
        Start(2);
        Gate gate;
        JobFence old = ScheduleOneOn(Queue(), Gate::Job, &gate, kDirect);
        ASSERT_TRUE(gate.WaitEntered());
        EXPECT_FALSE(JobQueue::IsGroupDone(old.group, old.version));
        gate.Open();
        JobFence copy = old;
        Wait(copy);

        // The pool hands the recycled group out again, once its last job has pushed it.
        JobGroup* reused = nullptr;
        std::vector<JobGroup*> others;
        ASSERT_TRUE(WaitUntil([&] {
            JobGroup* group = Queue().CreateJobGroup(1, JobFence());
            if (group == old.group)
            {
                reused = group;
                return true;
            }
            others.push_back(group);
            return false;
        }));
        // Filled, not started: the old fence still reads done and waiting returns at once.
        EXPECT_TRUE(JobQueue::IsGroupDone(old.group, old.version));
        Wait(old);

        // Started and held by a running job: still done for the old fence.
        Gate second;
        reused->FirstJob()->Set((void*)Gate::Job, &second, 0);
        JobFence fresh = Queue().ScheduleGroup(reused, kDirect);
        ASSERT_TRUE(second.WaitEntered());
        EXPECT_NE(fresh.version, old.version);
        EXPECT_FALSE(JobQueue::IsGroupDone(fresh.group, fresh.version));
        EXPECT_TRUE(JobQueue::IsGroupDone(old.group, old.version));
        Wait(old);
        EXPECT_FALSE(second.left) << "waiting on the old fence did not wait for the new use";
        second.Open();
        Wait(fresh);

        // The groups taken while looking go back to the pool through an empty job each.
        JobFunc* nothing = [](void*) {};
        for (JobGroup* group : others)
        {
            group->FirstJob()->Set((void*)nothing, nullptr, 0);
            Wait(Queue().ScheduleGroup(group, kDirect));
        }
    }

    TEST_F(JobQueueTest, ForEachCombineRunsOnceAfterTheLastJobOnItsThread)
    {
        Start(3);
        struct Data
        {
            JobGroup* group = nullptr;
            std::atomic<int> started{ 0 };
            std::atomic<int> finished{ 0 };
            std::atomic<bool> waitsEnded{ true };
            std::atomic<int> combines{ 0 };
            int finishedAtCombine = -1;
            ThreadId lastJobThread = 0;
            ThreadId combineThread = 0;
            std::atomic<bool> ready{ false };
        } data;
        JobForEachFunc* job = [](void* p, unsigned index) {
            Data* d = (Data*)p;
            // Each job on a thread of its own: a thread that ran another job of the group
            // may leave its count until it runs out of work.
            ++d->started;
            if (!WaitUntil([d] { return d->started.load() == 3; }))
                d->waitsEnded = false;
            if (index == 2)
            {
                // Finish last: after the other two have left their counts.
                if (!WaitUntil([d] { return d->ready.load(); }) ||
                    !WaitUntil([d] { return (__atomic_load_n(&d->group->remaining, __ATOMIC_ACQUIRE) & 0x7FFFFFFF) == 2; }))
                    d->waitsEnded = false;
                d->lastJobThread = Thread::GetCurrentThreadID();
            }
            ++d->finished;
        };
        JobFunc* combine = [](void* p) {
            Data* d = (Data*)p;
            d->finishedAtCombine = d->finished;
            d->combineThread = Thread::GetCurrentThreadID();
            ++d->combines;
        };
        JobGroup* group = Queue().CreateJobGroup(3, JobFence());
        unsigned index = 0;
        for (JobNode* node = group->FirstJob(); node != nullptr; node = node->NextJob(), ++index)
            node->Set((void*)job, &data, index | JobNode::kForEach | JobNode::kMultiple);
        group->SetCombine(combine, &data);
        data.group = group;
        data.ready = true;
        JobFence fence = Queue().ScheduleGroup(group, kDirect);
        Wait(fence);

        EXPECT_TRUE(data.waitsEnded) << "the jobs did not run side by side, or the other counts never came";
        EXPECT_EQ(data.combines, 1);
        EXPECT_EQ(data.finishedAtCombine, 3);
        EXPECT_TRUE(pthread_equal(data.combineThread, data.lastJobThread));
    }

    TEST_F(JobQueueTest, GroupDependingOnAFilledUnscheduledGroupStartsItFirst)
    {
        Start(2);
        Recorder recorder(4);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 4);
        // E runs (held), D is filled but never scheduled and depends on E, G depends on D.
        Gate gate;
        JobFence e = ScheduleOneOn(Queue(), Gate::Job, &gate, kDirect);
        ASSERT_TRUE(gate.WaitEntered());
        JobGroup* d = Queue().CreateJobGroup(2, e);
        d->FirstJob()->Set((void*)Recorder::Job, &refs[0], JobNode::kMultiple);
        d->FirstJob()->NextJob()->Set((void*)Recorder::Job, &refs[1], JobNode::kMultiple);
        JobFence dFence(d, (int32_t)(uint32_t)(d->list.Tag() + 2));
        JobFence g = ScheduleOn(Queue(), { { Recorder::Job, &refs[2] }, { Recorder::Job, &refs[3] } }, kDirect, dFence);

        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(recorder.Total(), 0) << "D waits for E, G for D";
        EXPECT_FALSE(JobQueue::IsGroupDone(dFence.group, dFence.version)) << "G started D";
        gate.Open();
        Wait(g);

        EXPECT_TRUE(JobQueue::IsGroupDone(dFence.group, dFence.version));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(recorder[i].runs, 1) << "job " << i;
        for (int dJob : { 0, 1 })
            for (int gJob : { 2, 3 })
                EXPECT_LT(recorder[dJob].sequence, recorder[gJob].sequence);
    }

    TEST_F(JobQueueTest, QueuedDependentWaitsForARunningGroup)
    {
        Start(2);
        Recorder recorder(3);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 3);
        Gate gate;
        JobFence first = ScheduleOneOn(Queue(), Gate::Job, &gate, kDirect);
        ASSERT_TRUE(gate.WaitEntered());
        JobFence queued = ScheduleOn(Queue(), { { Recorder::Job, &refs[0] }, { Recorder::Job, &refs[1] } }, kQueue, first);
        JobFence direct = ScheduleOneOn(Queue(), Recorder::Job, &refs[2], kDirect, first);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(recorder.Total(), 0);
        gate.Open();
        Wait(queued);
        Wait(direct);
        EXPECT_EQ(recorder.Total(), 3);
    }

    TEST_F(JobQueueTest, ShutdownWhenIdleDrainsTheReadyJobs)
    {
        Start(1);
        Gate gate;
        ScheduleOneOn(Queue(), Gate::Job, &gate, kDirect);
        ASSERT_TRUE(gate.WaitEntered());
        Recorder recorder(40);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 40);
        for (int i = 0; i < 20; ++i)
            ScheduleOneOn(Queue(), Recorder::Job, &refs[i], kDirect);
        for (int i = 20; i < 40; i += 2)
            ScheduleOn(Queue(), { { Recorder::Job, &refs[i] }, { Recorder::Job, &refs[i + 1] } }, kQueue);
        {
            DelayedOpen open(gate, 50);
            Queue().Shutdown(JobQueue::kQuitWhenIdle);
        }
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(recorder[i].runs, 1) << "job " << i;
    }

    TEST_F(JobQueueTest, ExecuteOneJobRunsReadyJobsThenStartsPendingGroups)
    {
        Start(1);
        Gate gate;
        JobFence busy = ScheduleOneOn(Queue(), Gate::Job, &gate, kDirect);
        ASSERT_TRUE(gate.WaitEntered());
        EXPECT_FALSE(Queue().ExecuteOneJob());

        Recorder recorder(2);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 2);
        JobFence direct = ScheduleOneOn(Queue(), Recorder::Job, &refs[0], kDirect);
        JobFence queued = ScheduleOneOn(Queue(), Recorder::Job, &refs[1], kQueue);
        EXPECT_TRUE(Queue().ExecuteOneJob());
        EXPECT_EQ(recorder[0].runs, 1);
        EXPECT_TRUE(Queue().ExecuteOneJob());  // starts the pending group, running its job
        EXPECT_EQ(recorder[1].runs, 1);
        EXPECT_FALSE(Queue().ExecuteOneJob());
        EXPECT_TRUE(JobQueue::IsGroupDone(direct.group, direct.version));
        EXPECT_TRUE(JobQueue::IsGroupDone(queued.group, queued.version));
        gate.Open();
        Wait(busy);
    }

    // A group of one queue may depend on a filled group of another whose only dependency
    // is that queue's global dependency; neither queue's global dependency is disturbed.
    TEST_F(JobQueueTest, CrossQueueDependencyOnAGroupWithTheOtherGlobalDependency)
    {
        Start(1);
        JobQueue other(1, 65536, -1, 2, "Other Jobs", "Other Worker");
        Recorder recorder(3);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 3);

        JobGroup* d = other.CreateJobGroup(1, other.GetGlobalDependency());
        d->FirstJob()->Set((void*)Recorder::Job, &refs[0], 0);
        JobFence dFence(d, (int32_t)(uint32_t)(d->list.Tag() + 2));
        JobFence g = ScheduleOneOn(Queue(), Recorder::Job, &refs[1], kDirect, dFence);
        Wait(g);
        EXPECT_EQ(recorder[0].runs, 1);
        EXPECT_EQ(recorder[1].runs, 1);
        EXPECT_LT(recorder[0].sequence, recorder[1].sequence);

        const JobFence& global = other.GetGlobalDependency();
        EXPECT_TRUE(JobQueue::IsGroupDone(global.group, global.version));
        JobFence later = ScheduleOneOn(other, Recorder::Job, &refs[2], kQueue, other.GetGlobalDependency());
        other.WaitForJobGroup(later.group, later.version);
        EXPECT_EQ(recorder[2].runs, 1);
    }

    // Group holders pass between queues through the shared pool, so the last dummy of a
    // queue's pending list may be a node the other queue's idle workers read a moment ago
    // as their own dummy: a queue that shuts down beside another must not hand it back to
    // the heap while those workers run (the thread sanitizer sees the heap reuse it).
    TEST_F(JobQueueTest, AQueueShutDownBesideAnotherLeavesItsNodesToTheWorkersStillRunning)
    {
        Start(2);
        std::atomic<int> runs{ 0 };
        JobFunc* count = [](void* p) { ++*static_cast<std::atomic<int>*>(p); };
        const int kRounds = 20, kGroups = 8;
        for (int round = 0; round < kRounds; ++round)
        {
            JobQueue other(1, 65536, -1, 2, "Other Jobs", "Other Worker");
            for (int i = 0; i < kGroups; ++i)
            {
                JobFence mine = ScheduleOneOn(Queue(), count, &runs, kQueue);
                JobFence theirs = ScheduleOneOn(other, count, &runs, kQueue);
                Wait(mine);
                other.WaitForJobGroup(theirs.group, theirs.version);
            }
            // Fresh nodes from the heap, written by this thread while the workers poll.
            std::vector<AtomicNode*> fresh;
            for (int i = 0; i < 64; ++i)
                fresh.push_back(NewAtomicNode());
            for (AtomicNode* node : fresh)
                DeleteAtomicNode(node);
        }
        EXPECT_EQ(runs.load(), kRounds * kGroups * 2);
    }

    // A queued group that a waiter ran while no worker had taken its holder off the pending
    // queue yet still goes back to the pool when its queue shuts down.
    TEST_F(JobQueueTest, ShutdownReturnsQueuedGroupsThatAWaiterRan)
    {
        Start(1);
        Recorder recorder(3);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 3);
        JobGroup* ran;
        {
            JobQueue idle(0, 65536, -1, 2, "Idle Jobs", "Idle Worker");  // no worker ever dequeues
            JobFence fence = ScheduleOneOn(idle, Recorder::Job, &refs[0], kQueue, idle.GetGlobalDependency());
            idle.WaitForJobGroup(fence.group, fence.version);
            EXPECT_EQ(recorder[0].runs, 1);
            ran = fence.group;
        }
        // The pool is last in, first out: the idle queue's global dependency and that group
        // are on top. Both are taken before either is scheduled, so that neither comes back
        // in between.
        JobGroup* next[2];
        for (JobGroup*& group : next)
            group = Queue().CreateJobGroup(1, Queue().GetGlobalDependency());
        EXPECT_TRUE(next[0] == ran || next[1] == ran);
        for (int i = 0; i < 2; ++i)
        {
            next[i]->FirstJob()->Set((void*)Recorder::Job, &refs[1 + i], 0);
            Wait(Queue().ScheduleGroup(next[i], kDirect));
        }
        EXPECT_EQ(recorder[1].runs, 1);
        EXPECT_EQ(recorder[2].runs, 1);
    }

    // [SECTION] Running many jobs
    // A chain whose fences are let go as soon as the next link is scheduled: its groups go
    // back to the pool while later links still run, and groups taken meanwhile for other
    // work must not disturb it.
    TEST_F(JobQueueTest, ChainLetGoWhileRunningRunsEveryLinkOnceInOrder)
    {
        Start(3);
        const int kLinks = 2000;
        Recorder recorder(kLinks);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, kLinks);
        Recorder other(kLinks);
        std::vector<Recorder::Ref> otherRefs = other.Refs(0, kLinks);
        JobFence previous;
        for (int i = 0; i < kLinks; ++i)
        {
            JobFence link = ScheduleOneOn(Queue(), Recorder::Job, &refs[i], kQueue, previous);
            previous = link;  // the fence before it is dropped without waiting
            ScheduleOneOn(Queue(), Recorder::Job, &otherRefs[i], kDirect);
        }
        Wait(previous);
        EXPECT_TRUE(WaitUntil([&] { return other.Total() == kLinks; }));
        for (int i = 0; i < kLinks; ++i)
        {
            ASSERT_EQ(recorder[i].runs, 1) << "link " << i;
            if (i > 0)
            {
                ASSERT_LT(recorder[i - 1].sequence, recorder[i].sequence) << "link " << i;
            }
        }
    }

    // A job that waits for the effect of a later job of its group: the thread that took
    // both into its batch is held, so another thread must take the later one from it.
    TEST_F(JobQueueTest, JobsTakenInABatchStayWithinReachOfOtherThreads)
    {
        Start(3);
        const int kJobs = 600;
        struct Data
        {
            std::atomic<bool> lastRan{ false };
            std::atomic<int> ran{ 0 };
            std::atomic<bool> firstSawIt{ false };
        } data;
        JobForEachFunc* job = [](void* p, unsigned index) {
            Data* d = (Data*)p;
            if (index == 0)
                d->firstSawIt = WaitUntil([d] { return d->lastRan.load(); });
            if (index == kJobs - 1)
                d->lastRan = true;
            ++d->ran;
        };
        JobGroup* group = Queue().CreateJobGroup(kJobs, JobFence());
        unsigned index = 0;
        for (JobNode* node = group->FirstJob(); node != nullptr; node = node->NextJob(), ++index)
            node->Set((void*)job, &data, index | JobNode::kForEach | JobNode::kMultiple);
        Wait(Queue().ScheduleGroup(group, kDirect));
        EXPECT_TRUE(data.firstSawIt);
        EXPECT_EQ(data.ran, kJobs);
    }

    // A long group is dealt out over the workers' stacks. Jobs that wait for every other
    // job of their group hold their threads (and whatever those still have on their
    // stacks): the free threads must take the rest from them, and every job runs once.
    TEST_F(JobQueueTest, LongGroupsRunWholeWhileSomeWorkersAreHeld)
    {
        Start(4);
        const int kJobs = 3000;
        const unsigned kHeld[] = { 1, kJobs / 2, kJobs - 1 };  // fewer than the threads
        struct Data
        {
            std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(kJobs);
            std::atomic<int> ran{ 0 };
            std::atomic<int> sawTheOthers{ 0 };
            const unsigned* held;
        } data;
        data.held = kHeld;
        JobForEachFunc* job = [](void* p, unsigned index) {
            Data* d = (Data*)p;
            ++d->runs[index];
            if (index == d->held[0] || index == d->held[1] || index == d->held[2])
            {
                if (WaitUntil([d] { return d->ran.load() >= kJobs - 3; }))
                    ++d->sawTheOthers;
                return;
            }
            ++d->ran;
        };
        for (int round = 0; round < 8; ++round)
        {
            for (std::atomic<int>& runs : data.runs)
                runs = 0;
            data.ran = 0;
            data.sawTheOthers = 0;
            JobGroup* group = Queue().CreateJobGroup(kJobs, JobFence());
            unsigned index = 0;
            for (JobNode* node = group->FirstJob(); node != nullptr; node = node->NextJob(), ++index)
                node->Set((void*)job, &data, index | JobNode::kForEach | JobNode::kMultiple);
            Wait(Queue().ScheduleGroup(group, round % 2 == 0 ? kQueue : kDirect));
            EXPECT_EQ(data.sawTheOthers, 3) << "round " << round;
            for (int i = 0; i < kJobs; ++i)
                ASSERT_EQ(data.runs[i], 1) << "round " << round << ", job " << i;
        }
    }

    // Jobs that wait among dependents count as pending only once they are ready, however
    // they got there (a chain scheduled ahead, several groups behind a running one, a
    // batch of groups with a dependency, a kicked group its dependant started first):
    // once all has run and the threads have told their counts, nothing is left counted
    // either way (too many keep idle workers from sleeping, too few shrink batches).
    TEST_F(JobQueueTest, PendingCountSettlesAtZeroAfterDependentWork)
    {
        Start(3);
        const int kLinks = 500;
        Recorder recorder(kLinks + 10);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, kLinks + 10);

        // Its dependant starts the group before the group is kicked; its own dependency
        // has completed, so its jobs go straight to the ready stack.
        JobFence done = ScheduleOneOn(Queue(), Recorder::Job, &refs[kLinks + 8], kDirect);
        Wait(done);
        JobGroup* early = Queue().CreateJobGroup(1, done);
        early->FirstJob()->Set((void*)Recorder::Job, &refs[kLinks + 9], 0);
        __atomic_fetch_or(&early->remaining, JobGroup::kQueueReference, __ATOMIC_ACQ_REL);
        JobFence earlyFence(early, (int32_t)(uint32_t)(early->list.Tag() + 2));
        JobFence earlyDependant = ScheduleOneOn(Queue(), Recorder::Job, &refs[kLinks + 8], kQueue, earlyFence);
        Queue().KickBatch(early, early);
        Wait(earlyDependant);

        JobFence previous;
        for (int i = 0; i < kLinks; ++i)
            previous = ScheduleOneOn(Queue(), Recorder::Job, &refs[i], i % 2 == 0 ? kQueue : kDirect, previous);

        Gate gate;
        JobFence held = ScheduleOneOn(Queue(), Gate::Job, &gate, kDirect);
        ASSERT_TRUE(gate.WaitEntered());
        JobFence behind[2];
        for (int i = 0; i < 2; ++i)
            behind[i] = ScheduleOn(Queue(), { { Recorder::Job, &refs[kLinks + 2 * i] }, { Recorder::Job, &refs[kLinks + 2 * i + 1] } },
                                   i == 0 ? kQueue : kDirect, held);
        // A batch as a dispatcher hands it over: held by the pending queue, linked by holders.
        JobGroup* batch[4];
        JobFence batchFences[4];
        for (int i = 0; i < 4; ++i)
        {
            batch[i] = Queue().CreateJobGroup(1, held);
            batch[i]->FirstJob()->Set((void*)Recorder::Job, &refs[kLinks + 4 + i], 0);
            __atomic_fetch_or(&batch[i]->remaining, JobGroup::kQueueReference, __ATOMIC_ACQ_REL);
            batchFences[i] = JobFence(batch[i], (int32_t)(uint32_t)(batch[i]->list.Tag() + 2));
            if (i > 0)
                batch[i - 1]->holder->SetNext(batch[i]->holder);
        }
        Queue().KickBatch(batch[0], batch[3]);
        gate.Open();

        Wait(previous);
        Wait(held);
        for (const JobFence& fence : behind)
            Wait(fence);
        for (const JobFence& fence : batchFences)
            Wait(fence);
        EXPECT_EQ(recorder.Total(), kLinks + 11);
        EXPECT_TRUE(WaitUntil([&] { return Queue().GetPendingJobCount() == 0; })) << "left counted: " << Queue().GetPendingJobCount();
    }

    // [SECTION] Worker start-up
    std::atomic<int> s_CreateCalls{ 0 };
    int FailEverySecondCreate(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument)
    {
        if (s_CreateCalls++ % 2 == 1)
            return EAGAIN;
        return pthread_create(thread, attributes, start, argument);
    }

    TEST_F(JobQueueTest, KeepsTheWorkersThatStarted)
    {
        threads_test::LogCapture log;
        s_CreateCalls = 0;
        SetCreatePlatformThreadFunction(FailEverySecondCreate);
        Start(4);
        SetCreatePlatformThreadFunction(nullptr);
        EXPECT_EQ(Queue().GetThreadCount(), 2);
        EXPECT_TRUE(log.Contains("Thread 'Test Worker' could not be started (error 11)"));

        // The workers that did start take queued work without a helping waiter.
        Recorder recorder(8);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 8);
        std::vector<JobFunctionAndData> jobs;
        for (Recorder::Ref& ref : refs)
            jobs.push_back({ Recorder::Job, &ref });
        JobFence fence = ScheduleOn(Queue(), jobs, kQueue);
        EXPECT_TRUE(WaitUntil([&] { return JobQueue::IsGroupDone(fence.group, fence.version); }));
        EXPECT_EQ(recorder.Total(), 8);
        m_Queue.reset();  // before the log capture goes
    }
    // [SECTION] Idle threads
    double CpuSeconds(clockid_t clock)
    {
        timespec now;
        clock_gettime(clock, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }

    // Workers look for work a bounded while after their last job, then sleep: an idle
    // queue leaves the processors to others.
    TEST_F(JobQueueTest, IdleWorkersStopUsingTheProcessor)
    {
        Start(4);
        Recorder recorder(16);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 16);
        std::vector<JobFunctionAndData> jobs;
        for (Recorder::Ref& ref : refs)
            jobs.push_back({ Recorder::Job, &ref });
        Wait(ScheduleOn(Queue(), jobs, kQueue));
        ASSERT_EQ(recorder.Total(), 16);
        // Some 100 ms window soon shows the process (this thread sleeps in it) using at
        // most a twentieth of one processor.
        EXPECT_TRUE(WaitUntil([] {
            const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start < 0.005;
        }));
    }

    // The main thread's wait spins only briefly before it sleeps until the group completes.
    TEST_F(JobQueueTest, TheMainThreadSleepsThroughALongWait)
    {
        ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
        Start(2);
        Gate gate;
        JobFence fence = ScheduleOneOn(Queue(), Gate::Job, &gate, kDirect);
        ASSERT_TRUE(gate.WaitEntered());
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        {
            DelayedOpen open(gate, 300);
            Wait(fence);
        }
        EXPECT_TRUE(gate.left.load());
        EXPECT_LT(CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start, 0.1) << "a wait of 300 ms spent mostly asleep";
    }
}

}  // namespace job_queue_tests
