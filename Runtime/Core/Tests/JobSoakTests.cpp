// Random dependency graphs through the whole scheduling interface: single, multiple and
// for-each jobs (with and without combines), queued and direct, a batch dispatcher, and
// fences reused while their old groups are recycled. Every job checks that its
// dependency had completed; every job must run exactly once. Bounded in rounds and time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/JobsTestSupport.h"

namespace job_soak_tests
{

using namespace jobs_test;

namespace
{
    using Clock = std::chrono::steady_clock;

    const int kNodes = 48;         // groups per round
    const int kFenceSlots = 12;    // node i schedules into slot i % 12: fences get reused
    const int kMaxJobs = 8;        // jobs per group
    const int kDependencyReach = 24;

    enum NodeKind
    {
        kSingle,
        kMultiple,
        kForEach,
        kBatchSingle,
        kBatchForEach,
        kKindCount
    };

    struct Node;
    struct JobRef
    {
        Node* node;
        int index;
    };

    struct Node
    {
        int kind = kSingle;
        int jobCount = 1;
        bool combine = false;
        const Node* dependency = nullptr;
        std::atomic<int>* errors = nullptr;
        std::atomic<int> runs[kMaxJobs];
        std::atomic<int> finished{ 0 };
        std::atomic<int> combineRuns{ 0 };
        JobRef refs[kMaxJobs];
        JobFunctionAndData jobs[kMaxJobs];

        bool Complete() const
        {
            return finished.load() == jobCount && (!combine || combineRuns.load() == 1);
        }
        void Run(int index)
        {
            if (dependency != nullptr && !dependency->Complete())
                ++*errors;
            ++runs[index];
            ++finished;
        }
        static void Single(void* data)
        {
            JobRef* ref = (JobRef*)data;
            ref->node->Run(ref->index);
        }
        static void ForEach(void* data, unsigned index) { ((Node*)data)->Run((int)index); }
        static void Combine(void* data)
        {
            Node* node = (Node*)data;
            if (node->finished.load() != node->jobCount)
                ++*node->errors;
            ++node->combineRuns;
        }
    };

    // One round's graph; reused from round to round so that rounds do not allocate.
    class Round
    {
    public:
        explicit Round(uint32_t seed) : m_Random(seed) {}

        // Schedules one random graph; with sync false leaves its jobs running.
        // Answers the number of jobs it scheduled.
        int Run(bool sync)
        {
            for (Node& node : m_Nodes)
                Reset(node);
            for (JobFence& fence : m_Slots)
                ClearFenceWithoutSync(fence);
            int jobs = 0;
            {
                const int batchSizes[] = { JobBatchDispatcher::kKickOnlyAtEnd, 1, 4, 16, JobBatchDispatcher::kBatchPerWorker };
                JobBatchDispatcher dispatcher(Pick(2) == 0 ? 0 : kJobScheduleNoDependency, batchSizes[Pick(5)]);
                for (int i = 0; i < kNodes; ++i)
                    jobs += Schedule(i, dispatcher);
            }
            if (sync)
                for (JobFence& fence : m_Slots)
                    SyncFence(fence);
            return jobs;
        }

        // Every job once, every combine once, no dependency broken.
        void Verify(int round)
        {
            EXPECT_EQ(m_Errors.load(), 0) << "round " << round << ": jobs ran before their dependency";
            for (int i = 0; i < kNodes; ++i)
            {
                Node& node = m_Nodes[i];
                for (int j = 0; j < node.jobCount; ++j)
                    if (node.runs[j].load() != 1)
                    {
                        ADD_FAILURE() << "round " << round << ", node " << i << " (kind " << node.kind << "), job " << j
                                      << " ran " << node.runs[j].load() << " times";
                        return;
                    }
                EXPECT_EQ(node.combineRuns.load(), node.combine ? 1 : 0) << "round " << round << ", node " << i;
            }
        }

    private:
        int Pick(int n) { return (int)(m_Random() % (uint32_t)n); }

        void Reset(Node& node)
        {
            for (std::atomic<int>& runs : node.runs)
                runs = 0;
            node.finished = 0;
            node.combineRuns = 0;
            node.errors = &m_Errors;
        }

        int Schedule(int i, JobBatchDispatcher& dispatcher)
        {
            Node& node = m_Nodes[i];
            node.kind = Pick(kKindCount);
            node.jobCount = node.kind == kSingle || node.kind == kBatchSingle ? 1 : 1 + Pick(node.kind == kMultiple ? 4 : kMaxJobs);
            node.combine = (node.kind == kForEach || node.kind == kBatchForEach) && Pick(2) == 0;
            int dependency = i > 0 && Pick(4) != 0 ? i - 1 - Pick(i < kDependencyReach ? i : kDependencyReach) : -1;
            node.dependency = dependency >= 0 ? &m_Nodes[dependency] : nullptr;
            // A copy taken when the dependency was scheduled: its slot may have been reused
            // and its group recycled since.
            JobFence dependsOn = dependency >= 0 ? m_Copies[dependency] : JobFence();
            int flags = (Pick(2) == 0 ? kJobScheduleQueued : kJobScheduleDirect) |
                        (Pick(4) == 0 ? kJobScheduleNoDependency : 0);
            for (int j = 0; j < node.jobCount; ++j)
            {
                node.refs[j] = JobRef{ &node, j };
                node.jobs[j] = JobFunctionAndData{ Node::Single, &node.refs[j] };
            }
            JobFunc* combine = node.combine ? Node::Combine : nullptr;
            JobFence& fence = m_Slots[i % kFenceSlots];
            switch (node.kind)
            {
                case kSingle:
                    ScheduleJobDepends(fence, Node::Single, &node.refs[0], dependsOn, flags);
                    break;
                case kMultiple:
                    ScheduleMultipleJobs(fence, node.jobs, node.jobCount, dependsOn, flags);
                    break;
                case kForEach:
                    ScheduleJobForEachDepends(fence, Node::ForEach, &node, node.jobCount, dependsOn, combine, flags);
                    break;
                case kBatchSingle:
                    dispatcher.ScheduleJobDepends(fence, Node::Single, &node.refs[0], dependsOn);
                    break;
                default:
                    dispatcher.ScheduleJobForEachDepends(fence, Node::ForEach, &node, node.jobCount, dependsOn, combine);
                    break;
            }
            m_Copies[i] = fence;
            return node.jobCount;
        }

        std::mt19937 m_Random;
        std::atomic<int> m_Errors{ 0 };
        Node m_Nodes[kNodes];
        JobFence m_Slots[kFenceSlots];
        JobFence m_Copies[kNodes];
    };

    double SoakSeconds()
    {
        return threads_test::kStressScale < 1.0 ? 8.0 : 3.0;
    }

    TEST(JobSoak, RandomGraphsRunEveryJobOnceAfterItsDependency)
    {
        threads_test::Watchdog watchdog("JobSoak graphs", 120);
        InitializeJobSystem();
        Round round(12345);
        const auto deadline = Clock::now() + std::chrono::duration<double>(SoakSeconds());
        int rounds = 0;
        for (; rounds < 2000 && Clock::now() < deadline && !::testing::Test::HasFailure(); ++rounds)
        {
            round.Run(true);
            round.Verify(rounds);
        }
        EXPECT_GT(rounds, 10);

        // A last graph left running; the queue drains it when it shuts down idle.
        round.Run(false);
        GetJobQueue()->Shutdown(JobQueue::kQuitWhenIdle);
        round.Verify(rounds);
        ShutdownJobSystem();
    }

    // Holds `groups` groups of `jobs` jobs (and a waiter) outstanding at once, so that the
    // pools hold at least that many afterwards, each with room for that many jobs.
    void WarmPools(int groups, int jobs = kMaxJobs)
    {
        Gate gate;
        JobFence gateFence;
        ScheduleJob(gateFence, Gate::Job, &gate, kJobScheduleDirect);
        ASSERT_TRUE(gate.WaitEntered());
        std::vector<JobFence> fences(groups);
        for (JobFence& fence : fences)
            ScheduleJobForEachDepends(fence, [](void*, unsigned) {}, nullptr, jobs, gateFence, nullptr, kJobScheduleDirect);
        {
            DelayedOpen open(gate, 20);
            SyncFence(gateFence);  // the main thread sleeps on its waiter here
        }
        for (JobFence& fence : fences)
            SyncFence(fence);
    }

    // A queued group that a waiter ran keeps its place in the pending queue until a worker
    // takes it out and recycles it; on a loaded machine the workers may lag behind for
    // many rounds. Taking them out here bounds what the pools must hold.
    void DrainPendingGroups()
    {
        while (TryExecuteOneJob())
        {
        }
    }

    // Holds every worker in a job at once, so that each has started and attached its
    // memory: on a loaded machine a worker the system has not run yet would otherwise do
    // that inside the measured window.
    void HoldEveryWorkerOnce()
    {
        const int workers = GetJobQueueThreadCount();
        SharedGate gate;
        std::vector<JobFence> fences(workers);
        for (JobFence& fence : fences)
            ScheduleJob(fence, SharedGate::Job, &gate, kJobScheduleDirect);
        EXPECT_TRUE(gate.WaitEntered(workers));
        gate.open = true;
        for (JobFence& fence : fences)
            SyncFence(fence);
    }

    TEST(JobSoak, WarmPoolsServeTenThousandJobsWithoutAllocating)
    {
        threads_test::Watchdog watchdog("JobSoak allocations", 120);
        InitializeJobSystem();
        HoldEveryWorkerOnce();
        BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemThread);
        ASSERT_NE(allocator, nullptr);

        Round round(777);
        for (int i = 0; i < 20; ++i)
            round.Run(true);
        // More than the most groups that can be out of the scheduling thread's reach at
        // once, however late the workers run: a round's groups, plus per worker a full
        // list of recycled ones it has not handed back yet, one whose completion it has
        // yet to finish and one whose queue reference it is dropping.
        WarmPools(2 * kNodes + GetJobQueueThreadCount() * (JobQueue::kThreadListLimit + 2));

        const int before = allocator->GetAllocationCount();

        int jobs = 0;
        int rounds = 0;
        while (jobs < 10000)
        {
            jobs += round.Run(true);
            DrainPendingGroups();
            ++rounds;
        }
        const int after = allocator->GetAllocationCount();

        round.Verify(rounds);
        EXPECT_EQ(after, before) << jobs << " jobs in " << rounds << " rounds";
        ShutdownJobSystem();
    }
}

namespace
{
    // A chain (for-each with a combine, then two links), and a batched job that waits for
    // the chain's end inside its run, as geometry fills wait for their batches. The main
    // thread then syncs both and reuses what the batched job wrote: the job must have run
    // once, and all of it before the sync returned.
    struct ChainAndFill
    {
        int gathered[4] = {};
        int combined = 0;
        int sorted = 0;
        int generated = 0;
        int filled = 0;  // plain: the thread sanitizer sees any late write
        std::atomic<int> fills{ 0 };
        JobFence chainEnd;
        JobFence fillWaitsFor;  // a copy: the main thread clears chainEnd when it syncs it

        static void Gather(void* p, unsigned i) { ((ChainAndFill*)p)->gathered[i] = (int)i + 1; }
        static void Combine(void* p)
        {
            ChainAndFill& d = *(ChainAndFill*)p;
            d.combined = d.gathered[0] + d.gathered[1] + d.gathered[2] + d.gathered[3];
        }
        static void Sort(void* p) { ((ChainAndFill*)p)->sorted = ((ChainAndFill*)p)->combined; }
        static void Generate(void* p) { ((ChainAndFill*)p)->generated = ((ChainAndFill*)p)->sorted * 2; }
        static void Fill(void* p)
        {
            ChainAndFill& d = *(ChainAndFill*)p;
            WaitForJobFence(d.fillWaitsFor);
            d.filled = d.generated + 1;
            ++d.fills;
        }
    };

    class JobSoakChainAndFill : public ::testing::TestWithParam<int>
    {
    };

    TEST_P(JobSoakChainAndFill, BatchedJobWaitingForAChainIsDoneWhenItsFenceIsSynced)
    {
        threads_test::Watchdog watchdog("JobSoak chain and fill", 120);
        InitializeJobSystem(GetParam());
        ChainAndFill data;
        const auto deadline = Clock::now() + std::chrono::duration<double>(SoakSeconds());
        int rounds = 0;
        for (; rounds < 20000 && Clock::now() < deadline && !::testing::Test::HasFailure(); ++rounds)
        {
            data.fills = 0;
            data.filled = 0;
            JobFence gathered;
            JobFence sorted;
            ScheduleJobForEach(gathered, ChainAndFill::Gather, &data, 4, ChainAndFill::Combine);
            ScheduleJobDepends(sorted, ChainAndFill::Sort, &data, gathered);
            ScheduleJobDepends(data.chainEnd, ChainAndFill::Generate, &data, sorted);
            ClearFenceWithoutSync(gathered);
            ClearFenceWithoutSync(sorted);
            data.fillWaitsFor = data.chainEnd;
            JobFence fill;
            {
                JobBatchDispatcher dispatcher(kJobScheduleNoDependency, 64);
                dispatcher.ScheduleJobDepends(fill, ChainAndFill::Fill, &data, JobFence());
            }
            if (rounds % 2 == 0)
                SyncFence(data.chainEnd);
            SyncFence(fill);
            ASSERT_EQ(data.fills.load(), 1) << "round " << rounds;
            ASSERT_EQ(data.filled, 21) << "round " << rounds;
            SyncFence(data.chainEnd);
        }
        EXPECT_GT(rounds, 10);
        ShutdownJobSystem();
    }

    INSTANTIATE_TEST_SUITE_P(Workers, JobSoakChainAndFill, ::testing::Values(1, 2, 8));
}

namespace
{
    void EmptyBatchedJob(void*) {}
    void EmptyFanOutJob(void*, unsigned) {}

    // What the job system holds of its label: the bytes in use.
    size_t JobMemoryInUse()
    {
        return GetMemoryManager().GetAllocatorForLabel(kMemThread)->GetUsedBytes();
    }

    // Batches of four empty jobs through a dispatcher, each batch's fences synced.
    void BatchedRounds(int batches)
    {
        JobFence fences[4];
        for (int b = 0; b < batches; ++b)
        {
            {
                JobBatchDispatcher dispatcher(0, 4);
                for (JobFence& fence : fences)
                    dispatcher.ScheduleJobDepends(fence, EmptyBatchedJob, nullptr, JobFence());
            }
            for (JobFence& fence : fences)
                SyncFence(fence);
        }
    }

    const int kFanOutJobs = 16;

    // Links of a chain alternating with for-each fan-outs, the end synced each round.
    void ChainRounds(int rounds)
    {
        for (int r = 0; r < rounds; ++r)
        {
            JobFence link;
            JobFence fanOut;
            ScheduleJob(link, EmptyBatchedJob, nullptr);
            for (int k = 0; k < 8; ++k)
            {
                ScheduleJobForEachDepends(fanOut, EmptyFanOutJob, nullptr, kFanOutJobs, link, nullptr);
                ScheduleJobDepends(link, EmptyBatchedJob, nullptr, fanOut);
                ClearFenceWithoutSync(fanOut);
            }
            SyncFence(link);
        }
    }

    // A million batched jobs, each batch synced, and chains through fan-outs: a thread that
    // syncs what it scheduled gives the groups back itself, however far the workers lag,
    // so once the pools hold what the pattern keeps in flight nothing more is taken.
    TEST(JobSoak, BatchedJobsAndChainsGiveTheirMemoryBack)
    {
        threads_test::Watchdog watchdog("JobSoak memory", 600);
        InitializeJobSystem();
        HoldEveryWorkerOnce();
        BatchedRounds(2000);
        ChainRounds(200);
        // Every group in the pools made room for a fan-out's jobs.
        WarmPools(2 * kNodes + GetJobQueueThreadCount() * (JobQueue::kThreadListLimit + 2), kFanOutJobs);
        DrainPendingGroups();
        const size_t before = JobMemoryInUse();
        const int scale = threads_test::kStressScale < 1.0 ? 10 : 1;
        for (int step = 0; step < 10; ++step)
        {
            BatchedRounds(25000 / scale);
            ChainRounds(2000 / scale);
        }
        DrainPendingGroups();
        // A worker the system left unscheduled for a while can leave the pools a few groups
        // short once, which they then keep (seen on loaded machines: 656 bytes); memory kept per
        // job would be megabytes over these rounds.
        const size_t kPoolGrowthSlack = 16 * 1024;
        EXPECT_LE(JobMemoryInUse(), before + kPoolGrowthSlack);
        ShutdownJobSystem();
    }
}

namespace
{
    // Each job of a chain's fan-outs counts its index; every index must run once a round.
    struct FanOutCounts
    {
        static const int kMaxFanOut = 3000;
        std::atomic<int> runs[kMaxFanOut];
        static void Count(void* data, unsigned index) { ((FanOutCounts*)data)->runs[index].fetch_add(1, std::memory_order_relaxed); }
    };

    // A chain of `links` fan-outs, each depending on the link before it and each link on its
    // fan-out; the fan-outs' sizes from `sizes` in turn. Answers the jobs it ran.
    int MixedChain(int links, const std::vector<int>& sizes, size_t& next, FanOutCounts& counts)
    {
        for (std::atomic<int>& runs : counts.runs)
            runs.store(0, std::memory_order_relaxed);
        std::vector<int> used;
        JobFence link;
        JobFence fanOut;
        ScheduleJob(link, EmptyBatchedJob, nullptr);
        int jobs = 1;
        for (int k = 0; k < links; ++k)
        {
            const int size = sizes[next++ % sizes.size()];
            used.push_back(size);
            ScheduleJobForEachDepends(fanOut, FanOutCounts::Count, &counts, size, link, nullptr);
            ScheduleJobDepends(link, EmptyBatchedJob, nullptr, fanOut);
            ClearFenceWithoutSync(fanOut);
            jobs += size + 1;
        }
        SyncFence(link);
        // Index i ran once for every fan-out at least i + 1 long.
        for (int i = 0; i < FanOutCounts::kMaxFanOut; ++i)
        {
            int expected = 0;
            for (int size : used)
                expected += size > i ? 1 : 0;
            if (counts.runs[i].load() != expected)
            {
                ADD_FAILURE() << "index " << i << " ran " << counts.runs[i].load() << " times, not " << expected;
                break;
            }
        }
        return jobs;
    }

    // Until what the job system holds is back to `limit` (a few small jobs each look, so that
    // idle workers reclaim what waits for them); false after a minute.
    bool MemoryComesBackTo(size_t limit)
    {
        for (int look = 0; look < 6000; ++look)
        {
            DrainPendingGroups();
            if (JobMemoryInUse() <= limit)
                return true;
            JobFence fence;
            ScheduleJob(fence, EmptyBatchedJob, nullptr);
            SyncFence(fence);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Chains whose fan-outs are far larger than the engine's own (hundreds to thousands of jobs
    // each), a million jobs in all: each large node array goes back once its group ends, so
    // what the job system holds afterwards is what it held with small fan-outs of the same
    // shape, not a large array for every pooled group that ever carried one.
    TEST(JobSoak, LargeFanOutsInChainsGiveTheirNodeArraysBack)
    {
        threads_test::Watchdog watchdog("JobSoak large fan-outs", 900);
        InitializeJobSystem();
        HoldEveryWorkerOnce();
        FanOutCounts* counts = new FanOutCounts();
        const int kLinks = 40;
        size_t next = 0;
        const std::vector<int> small = {kFanOutJobs};
        for (int r = 0; r < 20; ++r)
            MixedChain(kLinks, small, next, *counts);
        WarmPools(2 * kNodes + 2 * kLinks + GetJobQueueThreadCount() * (JobQueue::kThreadListLimit + 2), kFanOutJobs);
        DrainPendingGroups();
        const size_t before = JobMemoryInUse();

        std::mt19937 random(4242);
        std::vector<int> sizes;
        for (int i = 0; i < 97; ++i)
            sizes.push_back(100 + (int)(random() % 2900));
        const int target = threads_test::kStressScale < 1.0 ? 100000 : 1000000;
        int jobs = 0;
        while (jobs < target && !::testing::Test::HasFailure())
            jobs += MixedChain(kLinks, sizes, next, *counts);
        const size_t kPoolGrowthSlack = 16 * 1024;  // as in BatchedJobsAndChainsGiveTheirMemoryBack
        EXPECT_TRUE(MemoryComesBackTo(before + kPoolGrowthSlack))
            << jobs << " jobs; held " << JobMemoryInUse() << " bytes, " << before << " before";
        delete counts;
        ShutdownJobSystem();
    }
}

}  // namespace job_soak_tests
