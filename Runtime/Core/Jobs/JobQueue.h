#pragma once
// [SECTION] The job queue
// Runs short functions ("jobs") on a pool of worker threads, without locks. Jobs come in
// groups: one job, several independent jobs, or one function over N indices with an
// optional combine function run once after all of them. A group may depend on one
// other group and starts only after it completed. Waiters do not idle: they run other
// ready jobs.
//
// Most code uses the scheduling interface of Jobs.h; this header is for that interface,
// the background worker and tests.
//
// [SECTION] Versions
// A group's list tag T is even while it is idle or being filled; its fence has version
// V = T + 2:
//   tag V - 2   filled, not started    list holds the group's own job chain
//   tag V - 1   started                list holds dependents (jobs of groups waiting for
//                                      it, and waiter nodes of sleeping threads)
//   tag >= V    completed              list empty (or a later use's chain)
// Fences compare the low 32 bits of the tag.
//
// [SECTION] Pools
// Groups (with the holder node that carries them through the pending queue) and waiter
// nodes are never freed while a queue runs: they go back to two process-wide pools shared
// by every queue, and the last queue to shut down frees what the pools hold. Each thread
// keeps a short list of each in front of the pools. A group's job nodes are an array of
// its own: making a group of many jobs then writes one stretch of memory instead of
// following a list of nodes that other threads last touched. A small array (up to 64
// nodes) stays with the group while it goes round the pool; a larger one leaves it when
// the group ends, waits a while as a spare for the next large group (a few, a few MiB),
// and is then freed once no thread popping a job stack can still read it (each pop is
// bracketed for that, JobQueue.cpp), so memory follows the jobs in flight, not the
// largest group each pooled group ever carried.
//
// [SECTION] Running
// Idle workers keep looking for work a while before they sleep. A worker takes several
// ready jobs at a time into a private list while many are pending, and subtracts the jobs
// it ran of one group in a row at once, so jobs of one group must not wait for each
// other. The batch goes onto a stack of the worker's own, from which any thread that
// runs out of work takes jobs, so that no job waits behind a blocked one. A long group
// is dealt out over the workers' stacks when it starts; idle workers steal batches. A completed
// group's first ready dependent runs next on the thread that completed it. Waiting
// threads run their own private jobs first, then ready ones, then take from workers.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Jobs/LightweightSemaphore.h"
#include "Runtime/Core/Threads/AtomicContainers.h"

class Thread;

// One job: the link, then function, user data and flags in the three payload words,
// then the owning group. Waiter nodes have a null group.
struct JobNode : AtomicNode
{
    enum : uint32_t
    {
        kIndexMask = 0x3FFFFFFF,
        kForEach = 1u << 30,   // call function(userData, index)
        kMultiple = 1u << 31,  // a node of a multi-job or for-each group
    };

    void* Function() const { return Data(0); }
    void* UserData() const { return Data(1); }
    uint32_t Flags() const { return (uint32_t)(uintptr_t)Data(2); }
    void Set(void* function, void* userData, uint32_t flags)
    {
        SetData(0, function);
        SetData(1, userData);
        SetData(2, (void*)(uintptr_t)flags);
    }
    JobNode* NextJob() const { return static_cast<JobNode*>(Next()); }

    JobGroup* group;
};

// What a thread running one of the group's jobs reads fills the first cache line; the
// count every finishing thread writes sits on the second, beside the node of a one-job
// group: the threads running a large group's jobs keep the first line, and a chain of
// single jobs, made on one thread and run on another, moves one pair of neighbouring
// lines per link.
struct alignas(128) JobGroup
{
    enum : uint32_t { kQueueReference = 0x80000000u };

    AtomicList list;          // versions and chain, see above
    int32_t dependencyVersion;
    JobGroup* dependency;     // must complete first; null = none
    JobFunc* combine;         // run once after all jobs; null = none
    void* combineData;
    AtomicNode* holder;       // carries the group through the pending queue and the pool
    JobNode* lastJob;         // last node of the group's own chain
    JobNode single;           // the node of a one-job group
    uint32_t remaining;       // atomic: unfinished jobs + 1 for a combine; bit 31 = queue reference
    int32_t mode;             // kJobScheduleDirect or kJobScheduleQueued
    JobNode* nodes;           // the group's own job nodes, side by side (a large array only while in use)
    uint32_t nodeCapacity;

    JobNode* FirstJob() const { return static_cast<JobNode*>(list.Head()); }
    // Adds the combine function: one more count in remaining. Before scheduling only.
    void SetCombine(JobFunc* function, void* data);
};

class JobQueue
{
public:
    enum QuitState
    {
        kQuitNone = 0,
        kQuitNow = 1,        // workers leave after their current job
        kQuitWhenIdle = 2,   // workers drain the ready jobs and pending groups first
    };

    // Starts threadCount workers named threadName with the given scratch size; worker i
    // is pinned to processor (firstProcessor + i) mod 32 unless firstProcessor < 0
    // (stored only on this platform). flags are kept without effect. stackSize 0 keeps the
    // platform's default stack. Workers that could not be started are left out.
    JobQueue(int threadCount, uint64_t temporaryAllocatorSize, int firstProcessor, int flags,
             const char* queueName, const char* threadName, size_t stackSize = 0);
    ~JobQueue();  // Shutdown(kQuitNow)
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // A filled group of jobCount nodes (from the pool) depending on dependency (cleared =
    // none). The caller fills each node with JobNode::Set, then schedules it.
    JobGroup* CreateJobGroup(int jobCount, const JobFence& dependency);
    // Publishes a filled group; an empty one yields a cleared fence.
    JobFence ScheduleGroup(JobGroup* group, int mode);
    // Hands a chain of batch groups (linked through their holders, each holding the queue
    // reference) to the pending queue at once.
    void KickBatch(JobGroup* first, JobGroup* last);

    // Runs ready jobs (and the group itself when it is not started) until the group has
    // reached version. Only the main thread sleeps here, after a short spin; others spin
    // with a yield.
    void WaitForJobGroup(JobGroup* group, int32_t version);
    static bool IsGroupDone(const JobGroup* group, int32_t version);

    // One ready job, else one pending group started; false when there was neither.
    bool ExecuteOneJob();

    void SetThreadsPriority(int priority);
    // Stops the workers (see QuitState) once; later calls do nothing.
    void Shutdown(int quitState);

    // The most groups (or waiter nodes) one thread's list keeps in front of its pool.
    static const int kThreadListLimit = 32;

    int GetThreadCount() const { return __atomic_load_n(&m_ThreadCount, __ATOMIC_ACQUIRE); }
    // Jobs ready or queued and not yet run, as the threads have told it so far: the hint
    // behind batch sizes and whether an idle worker sleeps. Jobs waiting among a
    // dependency's dependents count from the moment they are ready.
    int GetPendingJobCount() const { return __atomic_load_n(&m_PendingJobs, __ATOMIC_ACQUIRE); }
    const Thread& GetThread(int index) const;
    // A group without a real dependency depends on this empty, always complete group.
    const JobFence& GetGlobalDependency() const { return m_GlobalDependency; }
    const char* GetQueueName() const { return m_QueueName; }

    // What one thread runs: its private jobs and the counts it has yet to subtract
    // (JobQueue.cpp).
    struct Runner;

private:
    static void* WorkLoop(void* queue);
    struct WorkerSlot;
    Runner NewRunner(bool deferral);
    JobNode* TakeJob(Runner& runner);
    bool TakeBatch(Runner& runner);
    JobNode* StealJob(int thief);
    bool StealBatch(Runner& runner);
    void ReturnPrivateJobs(Runner& runner);
    void PublishPrivateJobs(Runner& runner);
    bool ExecuteJob(JobNode* node, uint32_t delta, Runner& runner);
    // The counts the runner deferred, subtracted; the pending jobs told of the jobs it ran
    // when flushPending (or when many are due).
    void FinishDeferred(Runner& runner, bool flushPending = true);
    static bool DeferredCompletesGroup(const Runner& runner);
    bool FinishJobs(JobGroup* group, uint32_t delta, Runner& runner);
    int StartGroup(JobGroup* group, AtomicNode* head, uint64_t tag, uint32_t delta, Runner& runner);
    // True when the chain (or the chain of a group it started) went to the ready stack,
    // false when it waits among a dependency's dependents.
    bool AttachToDependency(JobGroup* group, JobNode* first, JobNode* last);
    void CompleteGroup(JobGroup* group, Runner& runner);
    void EnsureDependencyComplete(JobGroup* group);
    bool ProcessPendingGroup(Runner& runner);
    void DropLeftPendingReferences();
    void ReleaseStartedPendingGroups(Runner& runner);
    void DropQueueReference(JobGroup* group);
    void PushReady(JobNode* first, JobNode* last);
    void PushGroupChain(JobGroup* group, JobNode* first, JobNode* last, int firstWorker);
    void WakeWorkers(int jobs);
    bool HasWork() const;
    static void StopSpinning(JobQueue* queue, int& idle);
    bool HasRealDependency(const JobGroup* group) const;

    AtomicStack* m_ReadyJobs;      // nodes of started groups whose dependency is complete
    AtomicQueue* m_PendingGroups;  // holders of queued groups a worker has to start
    JobFence m_GlobalDependency;
    int m_ThreadCount;   // atomic: workers that started
    int m_ThreadSlots;   // Thread objects constructed
    Thread* m_Threads;
    WorkerSlot* m_Workers;  // per worker: its stack of ready jobs others may take
    // Each written often by many threads: a cache line each, apart from the fields that
    // every worker only reads.
    alignas(64) LightweightSemaphore m_WakeUp;
    alignas(64) int32_t m_PendingJobs;  // atomic: scheduled, not yet started (approximate)
    int32_t m_ActiveWorkers;            // atomic: inside the work loop and awake
    alignas(64) int32_t m_SpinningWorkers;  // atomic: awake and looking for work
    alignas(64) int32_t m_QuitState;    // atomic
    int m_Flags;
    const char* m_QueueName;
    const char* m_ThreadName;
};

// Releases the calling thread's waiter record (the main thread's, at job-system
// shut-down); the next sleeping wait makes a new one.
void ReleaseCurrentThreadJobWaiter();
