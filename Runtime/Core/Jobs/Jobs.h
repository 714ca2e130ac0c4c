#pragma once
// [SECTION] The job scheduling interface
// Free functions that schedule jobs on the main job queue into a caller-owned JobFence
// and wait on fences. Every schedule call first syncs the fence it writes when that
// still holds a job, then stores the new group in it.
//
// Usage:
//   JobFence fence;
//   ScheduleJobForEach(fence, CullRange, &data, rangeCount, MergeRanges);
//   ...                       // other work on this thread
//   SyncFence(fence);         // helps with ready jobs until done, then clears the fence
//
// Flags (JobTypes.h): kJobScheduleDirect makes the jobs ready on the calling thread, the
// default queues the group for a worker to start; kJobScheduleNoDependency leaves even
// the queue's global dependency out.
//
// The job system runs from InitializeJobSystem to ShutdownJobSystem; the functions here
// need it running, except TryExecuteOneJob and the fence functions given a cleared fence.
//
// [SECTION] Index
//   fences              SyncFence, WaitForJobFence, IsFenceDone, ClearFenceWithoutSync
//   scheduling          ScheduleJob, ScheduleJobDepends, ScheduleJobForEach(Depends),
//                       ScheduleMultipleJobs
//   ranges              CalculateJobCount, ConfigureJobRanges (splitter: JobRangeSplitter.h)
//   fence lists         CreateFenceList, AddForEachToFenceList, CloseFenceList
//   batches             JobBatchDispatcher
//   lifetime            InitializeJobSystem, ShutdownJobSystem, GetJobQueue, GetBackgroundWorker

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"

class JobQueue;          // JobQueue.h
class BackgroundWorker;  // BackgroundWorker.h

// One entry of ScheduleMultipleJobs.
struct JobFunctionAndData
{
    JobFunc* function;
    void* userData;
};

// One range of ConfigureJobRanges; rangeCount is the same in every range of a call.
struct JobRange
{
    uint64_t firstItem;
    uint64_t itemCount;
    uint64_t rangeCount;
};

enum { kMaxJobRanges = 16 };  // room ConfigureJobRanges callers provide

// [SECTION] Fences
void ClearFenceWithoutSync(JobFence& fence);
// Waits (running other ready jobs meanwhile) until the fence's group is done, then clears it.
void SyncFence(JobFence& fence);
// Waits like SyncFence but leaves the fence as it is.
void WaitForJobFence(const JobFence& fence);
bool IsFenceDone(const JobFence& fence);

// [SECTION] Scheduling
void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags = kJobScheduleQueued);
// Depends on dependsOn when that holds a group, else as ScheduleJob.
void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn,
                        int flags = kJobScheduleQueued);
// function(userData, i) for i in 0..count-1, then combine(userData) once after all of them
// (when not null). A count of 0 schedules nothing and leaves the fence cleared.
void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                        JobFunc* combine = nullptr, int flags = kJobScheduleQueued);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                               const JobFence& dependsOn, JobFunc* combine = nullptr, int flags = kJobScheduleQueued);
// One group whose job i calls jobs[i].function(jobs[i].userData). A count of 0 does
// nothing at all (the fence is not synced either).
void ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, int flags = kJobScheduleQueued);
void ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, const JobFence& dependsOn,
                          int flags = kJobScheduleQueued);

// Runs one ready job or starts one pending group of the main queue; false when there
// was none or the job system is not running. For code that waits in a loop.
bool TryExecuteOneJob();

// [SECTION] Ranges
int GetJobQueueThreadCount();
// min(ceil(itemCount / minItemsPerJob), 2 x workers + 2, 16); a minimum below 1 counts as 1.
int CalculateJobCount(int itemCount, int minItemsPerJob);
// Splits itemCount items into CalculateJobCount ranges of equal size, the last one taking
// the remainder; answers the range count (0 for no items). ranges has room for
// kMaxJobRanges.
int ConfigureJobRanges(JobRange* ranges, int itemCount, int minItemsPerJob);

// [SECTION] Fence lists
// Joins several for-each jobs behind one fence. While it is filled, the handle holds the
// list (job-temporary memory); CloseFenceList turns the handle into one fence for all
// entries. At most capacity entries.
void CreateFenceList(JobFence& handle, int capacity);
void AddForEachToFenceList(JobFence& handle, JobForEachFunc* function, void* userData, int count,
                           const JobFence& dependsOn, JobFunc* combine = nullptr, int flags = kJobScheduleQueued);
void CloseFenceList(JobFence& handle, int flags = kJobScheduleQueued);

// [SECTION] Batches
// Collects jobs and hands them to the workers in batches, so that many small jobs cost one
// wake-up. Its fences are valid at once: waiting on one runs that job even before the
// batch is handed over. Used by one thread.
class JobBatchDispatcher
{
public:
    enum
    {
        kKickOnlyAtEnd = -1,   // hand over only in KickJobs and the destructor
        kBatchPerWorker = -2,  // batches of max(1, worker count)
    };

    // flags: kJobScheduleNoDependency drops the global dependency of jobs without one.
    JobBatchDispatcher(int flags, int batchSize);
    ~JobBatchDispatcher();  // kicks what is left
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn);
    void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                                   const JobFence& dependsOn, JobFunc* combine = nullptr);
    void KickJobs();

private:
    void Append(JobGroup* group, JobFence& fence, int jobCount);

    JobGroup* m_First;
    JobGroup* m_Last;
    JobFence m_DefaultDependency;
    int32_t m_BatchSize;
    int32_t m_PendingJobs;
};

// [SECTION] Lifetime
// The main queue ("Worker Thread" x max(1, min(128, processors - 1)), 256 KiB scratch
// each), then the background worker. Shut-down stops them in reverse order; jobs of the
// main queue that have not started by then are dropped. A worker count above 0 (at most
// 128) replaces the processor-based one, for tests that compare worker counts.
void InitializeJobSystem(int workerCount = 0);
void ShutdownJobSystem();
JobQueue* GetJobQueue();                  // null when not running
BackgroundWorker* GetBackgroundWorker();  // null when not running
