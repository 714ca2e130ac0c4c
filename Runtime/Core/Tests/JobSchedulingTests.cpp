/*
 * Checks the job system's scheduling calls from the outside: jobs are scheduled against fences,
 * and the tests then compare run counts, run order and the state of the fences. Gate jobs stay
 * running until the test opens them, which holds a state still long enough to look at it, while
 * Recorder jobs note their runs and a sequence number, so that two jobs can be put in order. A
 * gate must be opened before, or while, something waits for its job, or the test hangs. The range
 * tests call plain arithmetic functions and use no job system fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Jobs/JobRangeSplitter.h"
#include "Runtime/Core/Jobs/JobsInternal.h"
#include "Runtime/Core/Tests/JobsTestSupport.h"

namespace job_scheduling_tests
{

using namespace jobs_test;

namespace
{
    class JobScheduling : public JobSystemSuite
    {
    protected:
        // As a member of the fixture it is built anew for each test and lives through SetUp, the
        // body and TearDown, so a hang in any of them falls within its time.
        threads_test::Watchdog m_Watchdog{ "JobScheduling", 60 };
    };

    // [SECTION] Fences
    TEST_F(JobScheduling, SchedulingIntoAFenceHoldingARunningJobWaitsForItFirst)
    {
        Gate gate;
        JobFence fence;
        ScheduleJob(fence, Gate::Job, &gate);
        // Until the job has entered the gate it may still be queued, and the test would say
        // nothing about a running job.
        ASSERT_TRUE(gate.WaitEntered());
        EXPECT_FALSE(IsFenceDone(fence));

        Recorder recorder(1);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 1);
        {
            // The gate has to open while the next call is blocked. Opened earlier, the job could
            // be over before the call; opened after it, the call would never return.
            DelayedOpen open(gate, 30);
            ScheduleJob(fence, Recorder::Job, &refs[0]);
            EXPECT_TRUE(gate.left) << "the fence's job had finished before the new one was scheduled";
        }
        SyncFence(fence);
        // SyncFence also resets the fence, unlike WaitForJobFence, which leaves the group in
        // place.
        EXPECT_EQ(fence.group, nullptr);
        EXPECT_EQ(recorder[0].runs, 1);
    }

    TEST_F(JobScheduling, ForEachOfNoItemsSchedulesNothingAndClearsTheFence)
    {
        Gate gate;
        JobFence fence;
        ScheduleJob(fence, Gate::Job, &gate);
        ASSERT_TRUE(gate.WaitEntered());
        std::atomic<int> combines{ 0 };
        JobFunc* combine = [](void* p) { ++*(std::atomic<int>*)p; };
        {
            DelayedOpen open(gate, 20);
            // With zero items the call still waits for the job already in the fence, but then
            // leaves the fence empty and does not run the combine, although one is passed.
            ScheduleJobForEach(fence, [](void*, unsigned) {}, &combines, 0, combine);
            EXPECT_TRUE(gate.left);
        }
        EXPECT_EQ(fence.group, nullptr);
        EXPECT_EQ(fence.version, 0);
        EXPECT_TRUE(IsFenceDone(fence));
        EXPECT_EQ(combines, 0);
    }

    TEST_F(JobScheduling, MultipleJobsOfNoEntriesLeaveTheFenceAlone)
    {
        Gate gate;
        JobFence fence;
        ScheduleJob(fence, Gate::Job, &gate);
        ASSERT_TRUE(gate.WaitEntered());
        JobFence before = fence;
        // An empty list neither waits nor clears, in contrast to an empty for-each. If it did
        // wait, the test would hang here, because the gate opens only further down.
        ScheduleMultipleJobs(fence, nullptr, 0);
        EXPECT_EQ(fence.group, before.group);
        EXPECT_EQ(fence.version, before.version);
        EXPECT_FALSE(IsFenceDone(fence));
        gate.Open();
        SyncFence(fence);
    }

    TEST_F(JobScheduling, WaitForJobFenceKeepsTheFence)
    {
        Recorder recorder(1);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 1);
        JobFence fence;
        ScheduleJob(fence, Recorder::Job, &refs[0]);
        WaitForJobFence(fence);
        EXPECT_NE(fence.group, nullptr);
        EXPECT_TRUE(IsFenceDone(fence));
        EXPECT_EQ(recorder[0].runs, 1);
        // Dropping the group without a wait is fine at this point, since the job is known to be
        // done.
        ClearFenceWithoutSync(fence);
        EXPECT_EQ(fence.group, nullptr);
        SyncFence(fence);  // cleared: returns at once
    }

    // [SECTION] Each kind of group, queued and direct, with and without the global dependency
    class JobSchedulingModes : public JobScheduling, public ::testing::WithParamInterface<int>
    {
    };

    TEST_P(JobSchedulingModes, ForEachRunsEveryIndexOnceThenTheCombine)
    {
        const int count = 100;
        struct Data
        {
            // Each index records into its own entry, so the size must be no less than count.
            Recorder recorder{ 100 };
            std::atomic<int> combines{ 0 };
            // The start value tells a combine that never ran (-1) from one that ran before any
            // item (0). A plain int is enough: one combine writes it, and the test reads it after
            // the sync.
            int runsAtCombine = -1;
        } data;
        JobForEachFunc* job = [](void* p, unsigned index) { ((Data*)p)->recorder.Record((int)index); };
        JobFunc* combine = [](void* p) {
            Data* d = (Data*)p;
            // Taken on entry to the combine, so it reaches 100 only if all the items were recorded
            // before the combine began.
            d->runsAtCombine = d->recorder.Total();
            ++d->combines;
        };
        JobFence fence;
        ScheduleJobForEach(fence, job, &data, count, combine, GetParam());
        SyncFence(fence);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(data.recorder[i].runs, 1) << "index " << i;
        EXPECT_EQ(data.combines, 1);
        EXPECT_EQ(data.runsAtCombine, count);
    }

    TEST_P(JobSchedulingModes, MultipleJobsRunOnceEachAfterTheirDependency)
    {
        Recorder recorder(5);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 5);
        Gate gate;
        JobFence first;
        ScheduleJob(first, Gate::Job, &gate, GetParam());
        ASSERT_TRUE(gate.WaitEntered());
        std::vector<JobFunctionAndData> jobs;
        for (int i = 0; i < 4; ++i)
            jobs.push_back({ Recorder::Job, &refs[i] });
        JobFence fence;
        ScheduleMultipleJobs(fence, jobs.data(), 4, first, GetParam());
        JobFence last;
        // This closes a chain: the gate job, then four jobs, then this one. Holding the gate
        // therefore holds all five recorder jobs.
        ScheduleJobDepends(last, Recorder::Job, &refs[4], fence, GetParam());
        // Gives a job that ignored its dependency time to show itself. A slow machine cannot make
        // the zero check fail, as nothing may run before the gate opens.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(recorder.Total(), 0);
        gate.Open();
        SyncFence(last);
        // Follows from the sync of last alone: its job could start only once all four jobs of this
        // fence had ended.
        EXPECT_TRUE(IsFenceDone(fence));
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(recorder[i].runs, 1) << "job " << i;
            EXPECT_LT(recorder[i].sequence, recorder[4].sequence);
        }
        SyncFence(first);
        SyncFence(fence);
    }

    // The parameter is a set of schedule flags: queued and direct, each with and without
    // kJobScheduleNoDependency, so both tests above run four times.
    INSTANTIATE_TEST_SUITE_P(Flags, JobSchedulingModes,
                             ::testing::Values(kJobScheduleQueued, kJobScheduleDirect,
                                               kJobScheduleQueued | kJobScheduleNoDependency,
                                               kJobScheduleDirect | kJobScheduleNoDependency));

    // [SECTION] Batches
    struct Counter
    {
        // Atomic because jobs on several threads count into the same object.
        std::atomic<int> runs{ 0 };
        static void Job(void* p) { ++((Counter*)p)->runs; }
    };

    // Used before checks that nothing has run: it leaves wrongly started jobs time to be counted.
    void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    // With a batch size of 64, the first 63 jobs wait and the 64th sends them all off. The next 10
    // begin a new batch that never fills, so they run only when the dispatcher is destroyed: 64 +
    // 10 = 74.
    TEST_F(JobScheduling, DispatcherHandsJobsOverInBatchesAndTheRestAtDestruction)
    {
        Counter counter;
        std::vector<JobFence> fences(74);
        {
            JobBatchDispatcher dispatcher(0, 64);
            for (int i = 0; i < 63; ++i)
                dispatcher.ScheduleJobDepends(fences[i], Counter::Job, &counter, JobFence());
            Settle();
            EXPECT_EQ(counter.runs, 0) << "63 jobs stay in the batch";
            dispatcher.ScheduleJobDepends(fences[63], Counter::Job, &counter, JobFence());
            // Polls the counter instead of syncing a fence, because a sync can itself start a job
            // that is still in the batch, and the hand-over would then not be proven.
            EXPECT_TRUE(WaitUntil([&] { return counter.runs == 64; }));
            for (int i = 64; i < 74; ++i)
                dispatcher.ScheduleJobDepends(fences[i], Counter::Job, &counter, JobFence());
            Settle();
            EXPECT_EQ(counter.runs, 64);
        }
        // Counted before any fence is synced, so that the destructor alone must have started the
        // last 10.
        EXPECT_TRUE(WaitUntil([&] { return counter.runs == 74; }));
        for (JobFence& fence : fences)
            SyncFence(fence);
        EXPECT_EQ(counter.runs, 74);
    }

    TEST_F(JobScheduling, DispatcherKickedOnlyAtTheEndRunsNothingButAWaitedJob)
    {
        Recorder recorder(6);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 6);
        std::vector<JobFence> fences(6);
        JobBatchDispatcher dispatcher(kJobScheduleNoDependency, JobBatchDispatcher::kKickOnlyAtEnd);
        for (int i = 0; i < 5; ++i)
            dispatcher.ScheduleJobDepends(fences[i], Recorder::Job, &refs[i], JobFence());
        // A for-each in the batch too, with a combine.
        struct ForEach
        {
            std::atomic<int> items{ 0 };
            std::atomic<int> combines{ 0 };
        } forEach;
        // Depends on fences[1], whose job is itself still in the batch, so the kick has to cope
        // with a dependency between two batched groups.
        dispatcher.ScheduleJobForEachDepends(
            fences[5], [](void* p, unsigned) { ++((ForEach*)p)->items; }, &forEach, 3, fences[1],
            [](void* p) { ++((ForEach*)p)->combines; });
        Settle();
        EXPECT_EQ(recorder.Total(), 0);

        // Waiting for a batched job must start it, or the wait would never end, since nothing has
        // been kicked yet. The other batched jobs stay where they are.
        SyncFence(fences[3]);
        EXPECT_EQ(recorder[3].runs, 1);
        EXPECT_EQ(recorder.Total(), 1) << "only the waited job ran";

        // The batch still includes the job that the sync ran early; the run counts below show that
        // the kick does not repeat it.
        dispatcher.KickJobs();
        for (JobFence& fence : fences)
            SyncFence(fence);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(recorder[i].runs, 1) << "job " << i;
        EXPECT_EQ(forEach.items, 3);
        EXPECT_EQ(forEach.combines, 1);
    }

    TEST_F(JobScheduling, JobDependingOnABatchedJobStartsItBeforeTheKick)
    {
        Recorder recorder(2);
        std::vector<Recorder::Ref> refs = recorder.Refs(0, 2);
        JobFence batched;
        JobFence dependent;
        {
            JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kKickOnlyAtEnd);
            dispatcher.ScheduleJobDepends(batched, Recorder::Job, &refs[0], JobFence());
            // Scheduled past the dispatcher, yet dependent on a job the dispatcher still holds.
            // The sync below can return only if that job is started without a kick, as the
            // dispatcher lives until the end of this block.
            ScheduleJobDepends(dependent, Recorder::Job, &refs[1], batched, kJobScheduleDirect);
            SyncFence(dependent);
            EXPECT_EQ(recorder[0].runs, 1);
            EXPECT_EQ(recorder[1].runs, 1);
            EXPECT_LT(recorder[0].sequence, recorder[1].sequence);
            EXPECT_TRUE(IsFenceDone(batched));
        }
        SyncFence(batched);
        EXPECT_EQ(recorder[0].runs, 1) << "the kick does not run it again";
    }

    // [SECTION] Ranges
    struct JobCountCase
    {
        // The first three fields are the arguments of CalculateJobCount in order, and the last is
        // the expected result.
        int items;
        int minimum;
        int workers;
        int jobs;
    };

    class CalculateJobCountCases : public ::testing::TestWithParam<JobCountCase>
    {
    };

    TEST_P(CalculateJobCountCases, IsTheSmallestOfTheThreeLimits)
    {
        const JobCountCase& c = GetParam();
        EXPECT_EQ(CalculateJobCount(c.items, c.minimum, c.workers), c.jobs);
    }

    // The limits are 16, 2 x workers + 2, and the items divided by the minimum, rounded up. For 25
    // items of at least 10 on 7 workers they are 16, 16 and 3, which gives 3. Without workers the
    // second limit is still 2, so 3 items give 2 jobs.
    INSTANTIATE_TEST_SUITE_P(Cases, CalculateJobCountCases,
                             ::testing::Values(JobCountCase{ 1000, 1, 7, 16 },  // the cap of 16
                                               JobCountCase{ 100, 10, 3, 8 },   // 2 x workers + 2
                                               JobCountCase{ 25, 10, 7, 3 },    // items / minimum, rounded up
                                               JobCountCase{ 5, 10, 3, 1 },
                                               JobCountCase{ 0, 1, 3, 0 },
                                               JobCountCase{ 10, 0, 3, 8 },     // a zero minimum counts as 1
                                               JobCountCase{ 3, 1, 0, 2 }));

    TEST(ConfigureJobRanges, HundredItemsOfAtLeastTenOnThreeWorkers)
    {
        JobRange ranges[kMaxJobRanges];
        ASSERT_EQ(ConfigureJobRanges(ranges, 100, 10, 3), 8);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(ranges[i].firstItem, 13u * i);
            // 100 items over 8 ranges make 12.5 each, rounded up to 13. Seven ranges take 91 items
            // and the last one gets the 9 left over.
            EXPECT_EQ(ranges[i].itemCount, i < 7 ? 13u : 9u) << "range " << i;
            EXPECT_EQ(ranges[i].rangeCount, 8u);
        }
        EXPECT_EQ(ConfigureJobRanges(ranges, 0, 10, 3), 0);
    }

    TEST(ConfigureJobRanges, RangesCoverEveryItemOnce)
    {
        // 15, 16 and 17 items lie around the cap of 16 ranges, and 64 workers lift the worker
        // limit to 130, so that the cap decides.
        for (int workers : { 1, 3, 7, 64 })
            for (int items : { 1, 2, 15, 16, 17, 100, 1001 })
                for (int minimum : { 1, 3, 50 })
                {
                    JobRange ranges[kMaxJobRanges];
                    int count = ConfigureJobRanges(ranges, items, minimum, workers);
                    ASSERT_GE(count, 1);
                    ASSERT_LE(count, kMaxJobRanges);
                    // Where the next range must begin. Each range has to start where the last one
                    // ended, so a gap or an overlap fails at once, and the final value must equal
                    // the item count.
                    uint64_t next = 0;
                    for (int i = 0; i < count; ++i)
                    {
                        EXPECT_EQ(ranges[i].firstItem, next);
                        // Rounding the size up could leave empty ranges at the end: 17 items in
                        // steps of 2 fill 9 ranges, not 16.
                        EXPECT_GT(ranges[i].itemCount, 0u);
                        EXPECT_EQ(ranges[i].rangeCount, (uint64_t)count);
                        next += ranges[i].itemCount;
                    }
                    EXPECT_EQ(next, (uint64_t)items) << items << " items, minimum " << minimum << ", " << workers << " workers";
                }
    }

    TEST(JobRangeSplitter, RangesAreCutWhereBlocksFillUp)
    {
        JobRangeBlock blocks[8] = {};
        JobRangeSplitContext context = { -1, 10, 0, blocks, 10 };
        dynamic_array<JobItemRange> ranges;
        dynamic_array<int32_t> jobs;

        // Blocks take 10 items here, so 25 items are cut into 10, 10 and 5, and block 2 keeps room
        // for 5 more.
        JobRangesAdded first = AddRanges(context, 25, ranges, jobs);
        EXPECT_EQ(first.firstRange, 0u);
        EXPECT_EQ(first.rangeCount, 3u);
        // The second job fills block 2 up and opens block 3.
        JobRangesAdded second = AddRanges(context, 8, ranges, jobs);
        // Ranges of successive jobs are appended to the same array, so the second job starts
        // behind the three of the first. Its 8 items become 5 for block 2 and 3 for block 3.
        EXPECT_EQ(second.firstRange, 3u);
        EXPECT_EQ(second.rangeCount, 2u);
        EXPECT_EQ(context.jobIndex, 2u);

        // Pairs of first item and item count. Items are numbered from 0 again for each job, so the
        // parallel jobs array is needed to tell whose range it is.
        const uint64_t expected[][2] = { { 0, 10 }, { 10, 10 }, { 20, 5 }, { 0, 5 }, { 5, 3 } };
        const int32_t expectedJobs[] = { 0, 0, 0, 1, 1 };
        ASSERT_EQ(ranges.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(ranges[i].firstItem, expected[i][0]) << "range " << i;
            EXPECT_EQ(ranges[i].itemCount, expected[i][1]) << "range " << i;
            EXPECT_EQ(jobs[i], expectedJobs[i]) << "range " << i;
        }
        // Pairs of first range and range count. Block 2 holds two ranges, one from each job:
        // indices 2 and 3.
        const int32_t expectedBlocks[][2] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 4, 1 } };
        for (int b = 0; b < 4; ++b)
        {
            EXPECT_EQ(blocks[b].firstRange, expectedBlocks[b][0]) << "block " << b;
            EXPECT_EQ(blocks[b].rangeCount, expectedBlocks[b][1]) << "block " << b;
        }

        // The last block starts at range 4 and holds one, hence 5. Ranges are then taken from the
        // back, and the count shrinks with them.
        EXPECT_EQ(GetRangeCountUpToLastBlock(blocks, 4), 5);
        EXPECT_EQ(TakeRangeFromBlocks(blocks, 4, 1), 4);  // block 3's only range
        EXPECT_EQ(TakeRangeFromBlocks(blocks, 4, 1), 3);  // then block 2's last
        EXPECT_EQ(GetRangeCountUpToLastBlock(blocks, 4), 3);
        EXPECT_EQ(TakeRangeFromBlocks(blocks, 4, 1), 2);
        EXPECT_EQ(TakeRangeFromBlocks(blocks, 4, 1), -1) << "blocks 0 and 1 are not taken from";
        EXPECT_EQ(GetRangeCountUpToLastBlock(blocks, 4), 2);

        // Both tens of the first context are zero here: AddRanges must then add nothing, even for
        // 5 items, and leave the array at its earlier 5 ranges.
        JobRangeSplitContext empty = { -1, 0, 0, blocks, 0 };
        JobRangesAdded none = AddRanges(empty, 5, ranges, jobs);
        EXPECT_EQ(none.rangeCount, 0u);
        EXPECT_EQ(ranges.size(), 5u);
    }

    // [SECTION] Fence lists
    TEST_F(JobScheduling, ClosedFenceListIsOneFenceForAllEntries)
    {
        struct Data
        {
            Gate gate;
            std::atomic<int> items{ 0 };
            std::atomic<int> combines{ 0 };
        } data;
        JobForEachFunc* item = [](void* p, unsigned index) {
            Data* d = (Data*)p;
            // Holding one item of each entry is enough to keep that entry unfinished; the other
            // items may run freely.
            if (index == 0)
                WaitUntil([d] { return d->gate.open.load(); });
            ++d->items;
        };
        JobFunc* combine = [](void* p) { ++((Data*)p)->combines; };
        JobFence handle;
        CreateFenceList(handle, 3);
        ASSERT_NE(handle.group, nullptr);
        for (int i = 0; i < 3; ++i)
            AddForEachToFenceList(handle, item, &data, 4, JobFence(), combine);
        CloseFenceList(handle);
        ASSERT_NE(handle.group, nullptr);
        Settle();
        EXPECT_FALSE(IsFenceDone(handle)) << "the held entries keep it open";
        data.gate.Open();
        SyncFence(handle);
        // Three entries of 4 items make 12, and the combine runs once for each entry, not once for
        // the list.
        EXPECT_EQ(data.items, 12);
        EXPECT_EQ(data.combines, 3);
    }

    TEST_F(JobScheduling, FenceListClosedWithoutEntriesCompletes)
    {
        JobFence handle;
        CreateFenceList(handle, 2);
        // Closing must complete a list that never got an entry, or the sync below would not
        // return.
        CloseFenceList(handle);
        SyncFence(handle);
        EXPECT_TRUE(IsFenceDone(handle));
    }

    TEST_F(JobScheduling, FullFenceListWaitsForTheExtraEntryInsteadOfOverflowing)
    {
        // Has to exist before the call that overflows the list, so that its message is captured.
        threads_test::LogCapture log;
        Counter counter;
        JobForEachFunc* item = [](void* p, unsigned) { ++((Counter*)p)->runs; };
        JobFence handle;
        CreateFenceList(handle, 1);
        AddForEachToFenceList(handle, item, &counter, 2, JobFence());
        AddForEachToFenceList(handle, item, &counter, 3, JobFence());
        // The first entry's 2 jobs may or may not have run by now, so the count lies between 3 and
        // 5 and only the lower bound is certain.
        EXPECT_GE(counter.runs, 3) << "the extra entry's jobs ran before the call returned";
        EXPECT_TRUE(log.Contains("AddForEachToFenceList: the fence list is full; its jobs were waited for at once"));
        CloseFenceList(handle);
        SyncFence(handle);
        EXPECT_EQ(counter.runs, 5);
    }

    // The list's completion job waits for the entries from inside a job; whichever thread
    // runs it must not be holding counts or jobs of an entry it then waits for.
    TEST_F(JobScheduling, FenceListsCompleteUnderRepeatedUse)
    {
        struct Data
        {
            std::atomic<int> items{ 0 };
            std::atomic<int> combines{ 0 };
        } data;
        JobForEachFunc* item = [](void* p, unsigned index) {
            // Volatile keeps the compiler from dropping the loop. With 0 to 300 turns depending on
            // the index, the items end at different moments, which varies the order in which
            // entries finish.
            volatile unsigned spin = 0;
            for (unsigned i = 0; i < (index % 7) * 50; ++i)
                spin = spin + i;
            ++((Data*)p)->items;
        };
        JobFunc* combine = [](void* p) { ++((Data*)p)->combines; };
        const int kRounds = 3000;
        int expectedItems = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            // Runs through 1 to 6 entries, and the list is created with exactly that capacity, so
            // it is never overfull.
            const int entries = 1 + round % 6;
            JobFence handle;
            CreateFenceList(handle, entries);
            for (int e = 0; e < entries; ++e)
            {
                const int count = 1 + (round + e * 5) % 13;
                AddForEachToFenceList(handle, item, &data, count, JobFence(), combine);
                expectedItems += count;
            }
            CloseFenceList(handle);
            SyncFence(handle);
            // Compares running totals after each sync, so a lost or late item is caught in its own
            // round.
            ASSERT_EQ(data.items, expectedItems) << "round " << round;
        }
        // The entry counts repeat every 6 rounds and add up to 1 + 2 + 3 + 4 + 5 + 6 = 21, so 500
        // cycles give 10500 combines.
        EXPECT_EQ(data.combines, 3000 / 6 * 21);
    }

    TEST_F(JobScheduling, TryExecuteOneJobHelpsTheMainQueue)
    {
        // With every worker held, the job is left for the caller.
        const int workers = GetJobQueueThreadCount();
        // Sized once and not resized afterwards, since the jobs keep pointers to the elements.
        std::vector<Gate> gates(workers);
        std::vector<JobFence> held(workers);
        for (int i = 0; i < workers; ++i)
            ScheduleJob(held[i], Gate::Job, &gates[i], kJobScheduleDirect);
        // All workers must be inside their gates first; a free one could take the counter job, and
        // TryExecuteOneJob would find nothing.
        for (Gate& gate : gates)
            ASSERT_TRUE(gate.WaitEntered());
        Counter counter;
        JobFence fence;
        ScheduleJob(fence, Counter::Job, &counter, kJobScheduleDirect);
        // The job runs on the calling thread within this call, which is why its count and fence
        // are checked without any wait.
        EXPECT_TRUE(TryExecuteOneJob());
        EXPECT_EQ(counter.runs, 1);
        EXPECT_TRUE(IsFenceDone(fence));
        // All gates open before the first sync, because each held job ends only after its own gate
        // has opened.
        for (Gate& gate : gates)
            gate.Open();
        for (JobFence& f : held)
            SyncFence(f);
        SyncFence(fence);
    }
}

}  // namespace job_scheduling_tests
