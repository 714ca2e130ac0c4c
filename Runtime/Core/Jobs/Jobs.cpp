/*
 * Turns scheduling calls into job groups on one main queue and passes every wait back to it. A
 * schedule call copies the dependency, syncs the fence it is about to overwrite, fills a new
 * group's nodes, then publishes the group and stores its fence. Fence lists and batches build on
 * the same steps: a list becomes one job that waits for its entries, and a batch links groups
 * through their holders and hands them over together. The range helpers only do arithmetic on item
 * counts. The queue and the background worker sit in two atomic globals, published once
 * constructed.
 */
#include "Runtime/Core/Jobs/Jobs.h"

#include <string.h>

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/JobRangeSplitter.h"
#include "Runtime/Core/Jobs/JobsInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    // Set and cleared on the main thread at start-up and shut-down; read anywhere.
    constinit JobQueue* s_JobQueue = nullptr;
    constinit BackgroundWorker* s_BackgroundWorker = nullptr;

    const uint64_t kWorkerScratchBytes = 262144;
    const int kMaxWorkers = 128;

    // Dereferences without a null check, so callers must run between InitializeJobSystem and
    // ShutdownJobSystem. The acquire load pairs with the release store there, so a thread that
    // sees the pointer also sees the constructed queue.
    JobQueue& MainQueue() { return *__atomic_load_n(&s_JobQueue, __ATOMIC_ACQUIRE); }

    // Drops the dependency bit, because ScheduleGroup takes a plain mode: flags 3 (direct and no
    // dependency) become 1, kJobScheduleDirect.
    int ModeOf(int flags) { return flags & ~kJobScheduleNoDependency; }

    JobFence DependencyFor(const JobQueue& queue, const JobFence& dependsOn, int flags)
    {
        // An explicit dependency wins even when kJobScheduleNoDependency is set; the flag only
        // decides what happens without one.
        if (dependsOn.group != nullptr)
            return dependsOn;
        if ((flags & kJobScheduleNoDependency) != 0)
            return JobFence();
        return queue.GetGlobalDependency();
    }

    void SyncIfHoldingJob(JobFence& fence)
    {
        if (fence.group != nullptr)
            SyncFence(fence);
    }

    // Each node packs its index and flags into one word: index 5 is stored as 0xC0000005. Indices
    // must therefore stay below 2^30, where the flag bits begin. The combine function gets the
    // same userData as the jobs.
    JobGroup* CreateForEachGroup(JobQueue& queue, JobForEachFunc* function, void* userData, int count,
                                 const JobFence& dependency, JobFunc* combine)
    {
        JobGroup* group = queue.CreateJobGroup(count, dependency);
        unsigned index = 0;
        for (JobNode* node = group->FirstJob(); node != nullptr; node = node->NextJob(), ++index)
            node->Set((void*)function, userData, index | JobNode::kForEach | JobNode::kMultiple);
        // Must come before the group is scheduled: the combine adds to the unfinished count, which
        // running jobs already subtract from.
        group->SetCombine(combine, userData);
        return group;
    }

    // [SECTION] Fence lists
    // The list's block: this header, then capacity + 1 fences.
    struct FenceListHeader
    {
        int32_t capacity;
        // Entries 0 to count - 1 have been added; the rest are still cleared fences.
        int32_t count;
        int32_t closed;
    };
    // Rounds the header size up to the alignment of JobFence: with 8-byte pointers, 12 bytes
    // become (12 + 7) & ~7 = 16.
    const size_t kFenceListEntriesOffset = (sizeof(FenceListHeader) + alignof(JobFence) - 1) & ~(alignof(JobFence) - 1);

    JobFence* FenceListEntries(FenceListHeader* list)
    {
        return (JobFence*)((char*)list + kFenceListEntriesOffset);
    }

    // The job behind a closed list: waits for the entries in order, then frees the list.
    void CompleteFenceList(void* data)
    {
        FenceListHeader* list = (FenceListHeader*)data;
        JobFence* entries = FenceListEntries(list);
        // Entry 0 is also this job's dependency, so its wait normally finds it complete. Cleared
        // entries, left by a for-each with no items, return at once.
        for (int i = 0; i < list->count; ++i)
            WaitForJobFence(entries[i]);
        FreeWithLabel(list, kMemTempJobAlloc);
    }
}

// [SECTION] Fences
void ClearFenceWithoutSync(JobFence& fence)
{
    fence = JobFence();
}

void SyncFence(JobFence& fence)
{
    if (fence.group == nullptr)
        return;
    MainQueue().WaitForJobGroup(fence.group, fence.version);
    // Cleared only after the wait, as the group and version are what the wait needs.
    ClearFenceWithoutSync(fence);
}

void WaitForJobFence(const JobFence& fence)
{
    if (fence.group == nullptr)
        return;
    MainQueue().WaitForJobGroup(fence.group, fence.version);
}

bool IsFenceDone(const JobFence& fence)
{
    // Goes through a static check, so polling does not read the main queue pointer.
    return fence.group == nullptr || JobQueue::IsGroupDone(fence.group, fence.version);
}

// [SECTION] Scheduling
void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn, int flags)
{
    // The copy also matters for CloseFenceList, which passes a reference into memory that the
    // scheduled job frees.
    const JobFence requested = dependsOn;  // dependsOn may be the fence synced below
    SyncIfHoldingJob(fence);
    JobQueue& queue = MainQueue();
    JobGroup* group = queue.CreateJobGroup(1, DependencyFor(queue, requested, flags));
    group->FirstJob()->Set((void*)function, userData, 0);
    // The group may run, complete and be recycled as soon as it is published, so nothing here
    // touches it afterwards; the returned fence is the way to refer to it.
    fence = queue.ScheduleGroup(group, ModeOf(flags));
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count, JobFunc* combine, int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), combine, flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                               const JobFence& dependsOn, JobFunc* combine, int flags)
{
    const JobFence requested = dependsOn;
    // Comes before the count check, so that an empty call still finishes the old jobs and leaves
    // the fence cleared.
    SyncIfHoldingJob(fence);
    if (count <= 0)
        return;
    JobQueue& queue = MainQueue();
    JobGroup* group = CreateForEachGroup(queue, function, userData, count, DependencyFor(queue, requested, flags), combine);
    fence = queue.ScheduleGroup(group, ModeOf(flags));
}

void ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, int flags)
{
    ScheduleMultipleJobs(fence, jobs, count, JobFence(), flags);
}

void ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, const JobFence& dependsOn, int flags)
{
    // Returns before the sync, so a fence that held a job still holds it and the caller still has
    // to wait for it.
    if (count <= 0)
        return;
    const JobFence requested = dependsOn;
    SyncIfHoldingJob(fence);
    JobQueue& queue = MainQueue();
    JobGroup* group = queue.CreateJobGroup(count, DependencyFor(queue, requested, flags));
    int i = 0;
    // Function and userData are copied into the nodes, so the jobs array may go away after the
    // call; what userData points to must last until the jobs ran. Without kForEach no index is
    // passed.
    for (JobNode* node = group->FirstJob(); node != nullptr; node = node->NextJob(), ++i)
        node->Set((void*)jobs[i].function, jobs[i].userData, JobNode::kMultiple);
    fence = queue.ScheduleGroup(group, ModeOf(flags));
}

bool TryExecuteOneJob()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr && queue->ExecuteOneJob();
}

// [SECTION] Ranges
int GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueue();
    // With no queue the count is 0, which still lets CalculateJobCount answer up to 2 jobs.
    return queue != nullptr ? queue->GetThreadCount() : 0;
}

int CalculateJobCount(int itemCount, int minItemsPerJob, int workerCount)
{
    if (itemCount <= 0)
        return 0;
    if (minItemsPerJob < 1)
        minItemsPerJob = 1;  // a zero minimum would divide by zero
    // Rounds up in 64 bits, since itemCount + minItemsPerJob can exceed an int. For 100 items, at
    // least 8 per job and 3 workers: 107 / 8 = 13 jobs, then cut to 2 x 3 + 2 = 8.
    int64_t jobs = ((int64_t)itemCount + minItemsPerJob - 1) / minItemsPerJob;
    int64_t perWorkers = 2 * (int64_t)(workerCount > 0 ? workerCount : 0) + 2;
    if (jobs > perWorkers)
        jobs = perWorkers;
    if (jobs > kMaxJobRanges)
        jobs = kMaxJobRanges;
    return (int)jobs;
}

int CalculateJobCount(int itemCount, int minItemsPerJob)
{
    return CalculateJobCount(itemCount, minItemsPerJob, GetJobQueueThreadCount());
}

int ConfigureJobRanges(JobRange* ranges, int itemCount, int minItemsPerJob, int workerCount)
{
    int jobCount = CalculateJobCount(itemCount, minItemsPerJob, workerCount);
    if (jobCount == 0)
        return 0;
    uint64_t items = (uint64_t)itemCount;
    // Rounding the size up can leave fewer ranges than jobs, so the range count is worked out
    // again. With 10 items, a minimum of 1 and 3 workers, jobCount is 8, perJob is 17 / 8 = 2 and
    // rangeCount is 5. Without the second division the later ranges would start past the last
    // item.
    uint64_t perJob = (items + jobCount - 1) / jobCount;
    uint64_t rangeCount = (items + perJob - 1) / perJob;
    for (uint64_t i = 0; i < rangeCount; ++i)
    {
        ranges[i].firstItem = i * perJob;
        // The last range takes what is left, at least one item: 9 items in steps of 2 end with a
        // range of 1.
        ranges[i].itemCount = i + 1 < rangeCount ? perJob : items - i * perJob;
        ranges[i].rangeCount = rangeCount;
    }
    return (int)rangeCount;
}

int ConfigureJobRanges(JobRange* ranges, int itemCount, int minItemsPerJob)
{
    return ConfigureJobRanges(ranges, itemCount, minItemsPerJob, GetJobQueueThreadCount());
}

// With a capacity of 4 and a fresh context, 6 items give {0, 4} in block 0 and {4, 2} in block 1.
// A next call with 3 items gives {0, 2} in block 1 and {2, 1} in block 2: offsets restart per
// call, while block space carries over. Zero items add no range but still use up a job index.
JobRangesAdded AddRanges(JobRangeSplitContext& context, uint64_t itemCount, dynamic_array<JobItemRange>& ranges,
                         dynamic_array<int32_t>& jobIndices)
{
    JobRangesAdded added = { ranges.size(), 0 };
    if (context.blockCapacity == 0)
        return added;  // no block can take an item
    for (uint64_t offset = 0; offset < itemCount;)
    {
        // A block is opened only when an item needs it, so filling one exactly does not touch the
        // next entry of blocks.
        if (context.placedInBlock >= context.blockCapacity)
        {
            ++context.currentBlock;
            JobRangeBlock& block = context.blocks[context.currentBlock];
            // Ranges are only appended, so the ranges of one block lie side by side from here on.
            block.firstRange = (int32_t)ranges.size();
            block.rangeCount = 0;
            context.placedInBlock = 0;
        }
        uint64_t room = context.blockCapacity - context.placedInBlock;
        uint64_t n = itemCount - offset < room ? itemCount - offset : room;
        ranges.push_back(JobItemRange{ offset, n });
        jobIndices.push_back((int32_t)context.jobIndex);
        ++context.blocks[context.currentBlock].rangeCount;
        context.placedInBlock += n;
        offset += n;
    }
    ++context.jobIndex;
    added.rangeCount = ranges.size() - added.firstRange;
    return added;
}

int GetRangeCountUpToLastBlock(const JobRangeBlock* blocks, int blockCount)
{
    // Searches from the back because trailing blocks may be empty: blocks of {first 0, count 2},
    // {2, 1} and {3, 0} answer 3.
    for (int i = blockCount - 1; i >= 0; --i)
        if (blocks[i].rangeCount > 0)
            return blocks[i].firstRange + blocks[i].rangeCount;
    return 0;
}

int TakeRangeFromBlocks(JobRangeBlock* blocks, int blockCount, int lowestBlock)
{
    // The block at lowestBlock itself is never taken from; pass -1 to allow block 0 too.
    for (int i = blockCount - 1; i > lowestBlock; --i)
    {
        if (blocks[i].rangeCount > 0)
        {
            // Shrinking the count is what removes the range; the range array stays as it is. A
            // block {first 2, count 3} becomes {2, 2} and answers index 4.
            --blocks[i].rangeCount;
            return blocks[i].firstRange + blocks[i].rangeCount;
        }
    }
    return -1;
}

// [SECTION] Fence lists
void CreateFenceList(JobFence& handle, int capacity)
{
    SyncIfHoldingJob(handle);
    if (capacity <= 0)
        return;
    // The spare entry beyond capacity is never filled by AddForEachToFenceList. With 16-byte
    // fences, capacity 4 takes 16 + 16 x 5 = 96 bytes.
    size_t bytes = kFenceListEntriesOffset + sizeof(JobFence) * ((size_t)capacity + 1);
    FenceListHeader* list = (FenceListHeader*)AllocateWithLabel(bytes, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    if (list == nullptr)
        return;  // reported; entries are then waited for as they are added
    list->capacity = capacity;
    list->count = 0;
    list->closed = 0;
    // Cleared entries: a list closed without entries depends on nothing.
    JobFence* entries = FenceListEntries(list);
    for (int i = 0; i <= capacity; ++i)
        entries[i] = JobFence();
    // The group pointer really points to the list here. Until CloseFenceList has run, the handle
    // must not be synced, waited on or passed to a schedule call, as those would read the list as
    // a JobGroup. Closing is also what gets the list freed.
    handle = JobFence((JobGroup*)list, 0);
}

void AddForEachToFenceList(JobFence& handle, JobForEachFunc* function, void* userData, int count,
                           const JobFence& dependsOn, JobFunc* combine, int flags)
{
    JobFence fence;
    // Scheduled before the list is checked, so the jobs run either way; only where their fence
    // ends up differs.
    ScheduleJobForEachDepends(fence, function, userData, count, dependsOn, combine, flags);
    FenceListHeader* list = (FenceListHeader*)handle.group;
    if (list == nullptr || list->count >= list->capacity)
    {
        // Nowhere to keep the fence: wait for the jobs here rather than lose them.
        if (list != nullptr)
            ErrorString("AddForEachToFenceList: the fence list is full; its jobs were waited for at once");
        SyncFence(fence);
        return;
    }
    FenceListEntries(list)[list->count++] = fence;
}

void CloseFenceList(JobFence& handle, int flags)
{
    FenceListHeader* list = (FenceListHeader*)handle.group;
    if (list == nullptr)
        return;
    // Has to come before scheduling: ScheduleJobDepends syncs a fence that holds a group, and
    // would take the list for one.
    ClearFenceWithoutSync(handle);
    list->closed = 1;
    // Depending on the first entry keeps the closing job from starting while that entry runs; the
    // job waits for the others itself. From here on the job owns the list and may already have
    // freed it.
    ScheduleJobDepends(handle, CompleteFenceList, list, FenceListEntries(list)[0], flags);
}

// [SECTION] Batches
JobBatchDispatcher::JobBatchDispatcher(int flags, int batchSize)
    : m_First(nullptr)
    , m_Last(nullptr)
    , m_DefaultDependency((flags & kJobScheduleNoDependency) != 0 ? JobFence() : MainQueue().GetGlobalDependency())
    , m_BatchSize(batchSize)
    , m_PendingJobs(0)
{
    if (m_BatchSize == kBatchPerWorker)
    {
        int workers = MainQueue().GetThreadCount();
        m_BatchSize = workers > 1 ? workers : 1;
    }
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    // Hands over without waiting; the callers' fences stay valid and still have to be synced.
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn)
{
    const JobFence requested = dependsOn;
    SyncIfHoldingJob(fence);
    JobGroup* group = MainQueue().CreateJobGroup(1, requested.group != nullptr ? requested : m_DefaultDependency);
    group->FirstJob()->Set((void*)function, userData, 0);
    Append(group, fence, 1);
}

void JobBatchDispatcher::ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                                                   const JobFence& dependsOn, JobFunc* combine)
{
    const JobFence requested = dependsOn;
    SyncIfHoldingJob(fence);
    if (count <= 0)
        return;
    JobGroup* group = CreateForEachGroup(MainQueue(), function, userData, count,
                                         requested.group != nullptr ? requested : m_DefaultDependency, combine);
    Append(group, fence, count);
}

void JobBatchDispatcher::Append(JobGroup* group, JobFence& fence, int jobCount)
{
    // Held by the pending queue from now on, so that a waiter running it early cannot
    // recycle it while it is still linked into the batch.
    __atomic_fetch_or(&group->remaining, JobGroup::kQueueReference, __ATOMIC_ACQ_REL);
    // The chain runs through the holders, the nodes the pending queue itself carries, so KickBatch
    // needs just the two ends.
    if (m_Last != nullptr)
        m_Last->holder->SetNext(group->holder);
    if (m_First == nullptr)
        m_First = group;
    m_Last = group;
    // Read before any kick, while the tag is still the even one of a filled group: tag 6 gives
    // version 8. Once the group starts the tag moves on and the sum would be wrong.
    fence = JobFence(group, (int32_t)(uint32_t)(group->list.Tag() + 2));
    m_PendingJobs += jobCount;
    // Counts jobs, not groups, and a group is never split: with a batch size of 8, two for-each
    // calls of 5 are kicked together at 10. A size of 0 kicks after every call.
    if (m_BatchSize != kKickOnlyAtEnd && m_PendingJobs >= m_BatchSize)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_First != nullptr && m_PendingJobs > 0)
        MainQueue().KickBatch(m_First, m_Last);
    // The queue owns the chain now; starting afresh keeps the next Append from linking onto a
    // group that may already be recycled.
    m_First = nullptr;
    m_Last = nullptr;
    m_PendingJobs = 0;
}

// [SECTION] Lifetime
void InitializeJobSystem(int workerCount)
{
    // A second call changes nothing, even with another worker count.
    if (GetJobQueue() != nullptr)
        return;
    // A single processor gives 0 here, raised to 1 below, so that queued groups have a worker to
    // start them.
    int workers = workerCount > 0 ? workerCount : GetProcessorCount() - 1;
    if (workers > kMaxWorkers)
        workers = kMaxWorkers;
    if (workers < 1)
        workers = 1;
    JobQueue* queue = MORVA_NEW(JobQueue, kMemJobScheduler)(workers, kWorkerScratchBytes, -1, 3, "Morva Job System", "Worker Thread");
    // Published only after construction, and before the background worker is created.
    __atomic_store_n(&s_JobQueue, queue, __ATOMIC_RELEASE);
    BackgroundWorker* worker = MORVA_NEW(BackgroundWorker, kMemJobScheduler)();
    __atomic_store_n(&s_BackgroundWorker, worker, __ATOMIC_RELEASE);
}

void ShutdownJobSystem()
{
    // Background jobs still draining may use either global: each stays set until its
    // owner is gone.
    if (BackgroundWorker* worker = GetBackgroundWorker())
    {
        MORVA_DELETE(worker, kMemJobScheduler);
        __atomic_store_n(&s_BackgroundWorker, (BackgroundWorker*)nullptr, __ATOMIC_RELEASE);
    }
    if (JobQueue* queue = GetJobQueue())
    {
        // The destructor shuts down with kQuitNow, so fences of jobs that had not started must not
        // be waited on afterwards.
        MORVA_DELETE(queue, kMemJobScheduler);
        __atomic_store_n(&s_JobQueue, (JobQueue*)nullptr, __ATOMIC_RELEASE);
    }
    ReleaseCurrentThreadJobWaiter();
}

JobQueue* GetJobQueue()
{
    return __atomic_load_n(&s_JobQueue, __ATOMIC_ACQUIRE);
}

BackgroundWorker* GetBackgroundWorker()
{
    return __atomic_load_n(&s_BackgroundWorker, __ATOMIC_ACQUIRE);
}
