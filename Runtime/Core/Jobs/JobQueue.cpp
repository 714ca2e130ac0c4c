#include "Runtime/Core/Jobs/JobQueue.h"

#include <pthread.h>
#include <string.h>
#include <time.h>

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

static_assert(sizeof(JobNode) == 5 * sizeof(void*), "link, function, user data, flags, group");
static_assert(sizeof(JobGroup) == 128, "what running threads read on the first line, the count and the single node on the second");

// [SECTION] Lightweight semaphore
// The count is changed by sequentially consistent compare-and-swaps: a waiter that took
// a token reads what the signalling side published before it (no separate fence, which
// the thread sanitizer could not follow).
void LightweightSemaphore::Signal(int32_t n)
{
    if (n <= 0)
        return;
    int32_t old = __atomic_load_n(&m_Count, __ATOMIC_RELAXED);
    int32_t updated;
    for (;;)
    {
        int64_t sum = (int64_t)old + n;
        updated = sum > m_Maximum ? m_Maximum : (int32_t)sum;
        if (updated <= old)
            return;
        if (__atomic_compare_exchange_n(&m_Count, &old, updated, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
            break;
    }
    // One platform signal per sleeper the raise covers.
    for (int32_t i = old; i < updated && i < 0; ++i)
        m_Semaphore.Signal();
}

void LightweightSemaphore::Wait()
{
    int32_t old = __atomic_load_n(&m_Count, __ATOMIC_RELAXED);
    for (;;)
    {
        if (old == -2147483647)
            return;  // no room to count another sleeper
        if (__atomic_compare_exchange_n(&m_Count, &old, old - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
            break;
    }
    if (old <= 0)
        m_Semaphore.Wait();
}

// Runs jobs for one thread. Workers take several ready nodes at a time into a private
// list (fewer as the pending jobs run out, so that no thread sits on work others could
// do at the end), and a group that completes hands its first ready dependent to the
// thread that completed it instead of waking another. A worker also leaves the count of
// the jobs it ran of one group in a row to one subtraction when it moves on to another
// group or runs out of private jobs, which spares the group's line a write per job (so
// jobs of one group must not wait for each other). Waiters and jobs that wait run one
// job at a time and subtract at once.
struct JobQueue::Runner
{
    JobNode* first;           // private nodes (dependents handed over), run first
    AtomicStack* own;         // a worker's stack of the jobs it took; null elsewhere
    int32_t index;            // the worker's slot, or -1
    JobGroup* deferredGroup;  // jobs run of it, not yet subtracted from its remaining
    uint32_t deferredDelta;
    int32_t finishedJobs;     // not yet subtracted from the pending jobs
    bool deferral;
    JobQueue* queue;
};

struct alignas(64) JobQueue::WorkerSlot
{
    AtomicStack stack;
    JobQueue* queue;
    int32_t index;
};

namespace
{
    const uint32_t kQueueReference = JobGroup::kQueueReference;

    // [SECTION] Shared pools
    // A cache line each: every job returns its node to the node pool.
    struct alignas(64) PaddedStack
    {
        AtomicStack stack;
    };
    constinit PaddedStack s_GroupPoolLine;
    constinit PaddedStack s_NodePoolLine;
    AtomicStack& s_GroupPool = s_GroupPoolLine.stack;  // holders; each one's first payload word is its group
    AtomicStack& s_NodePool = s_NodePoolLine.stack;
    constinit int32_t s_LiveQueues = 0;  // the last queue to shut down empties the pools

    // [SECTION] Per-thread caches in front of the pools
    // A thread takes nodes from and gives them back to a list of its own; the list goes
    // to its pool in halves when it grows long, whole when a worker runs out of work or
    // leaves, and when a thread ends (a thread-specific key). A thread whose list runs dry
    // takes a list's worth from its pool.
    struct NodeCache
    {
        AtomicNode* head;
        int32_t count;
    };
    constinit thread_local NodeCache t_NodeCache = {};
    constinit thread_local NodeCache t_HolderCache = {};
    constinit thread_local bool t_CacheHooked = false;
    constinit pthread_once_t s_CacheKeyOnce = PTHREAD_ONCE_INIT;
    pthread_key_t s_CacheKey;
    const int32_t kCacheLimit = JobQueue::kThreadListLimit;
    const int32_t kCacheKeep = 16;

    AtomicNode* LastOf(AtomicNode* node, int32_t* count)
    {
        int32_t n = 1;
        while (AtomicNode* next = node->Next())
        {
            node = next;
            ++n;
        }
        if (count != nullptr)
            *count = n;
        return node;
    }

    void FlushCache(NodeCache& cache, AtomicStack& pool)
    {
        if (cache.head == nullptr)
            return;
        pool.PushAll(cache.head, LastOf(cache.head, nullptr));
        cache.head = nullptr;
        cache.count = 0;
    }

    void FreeHolderChain(AtomicNode* holder);
    void FreeNodeChain(AtomicNode* node);

    // The key's destructor: the ending thread's lists go back, or are freed when no
    // queue is left to use them.
    void ReleaseThreadCaches(void*)
    {
        if (__atomic_load_n(&s_LiveQueues, __ATOMIC_ACQUIRE) > 0)
        {
            FlushCache(t_NodeCache, s_NodePool);
            FlushCache(t_HolderCache, s_GroupPool);
            return;
        }
        FreeNodeChain(t_NodeCache.head);
        FreeHolderChain(t_HolderCache.head);
        t_NodeCache = NodeCache();
        t_HolderCache = NodeCache();
    }

    void CreateCacheKey()
    {
        pthread_key_create(&s_CacheKey, ReleaseThreadCaches);
    }

    void HookCaches()
    {
        if (t_CacheHooked)
            return;
        t_CacheHooked = true;
        pthread_once(&s_CacheKeyOnce, CreateCacheKey);
        pthread_setspecific(s_CacheKey, (void*)1);
    }

    AtomicNode* TakeCached(NodeCache& cache, AtomicStack& pool)
    {
        AtomicNode* node = cache.head;
        if (node == nullptr)
        {
            // A list's worth, not the whole pool: after a burst the pool may hold many
            // thousands, and walking them on every refill and return costs milliseconds.
            int count = 0;
            if ((node = pool.PopMany(kCacheKeep, count)) == nullptr)
                return nullptr;
            HookCaches();
            cache.count = count;
        }
        cache.head = node->Next();
        --cache.count;
        return node;
    }

    void ReturnCached(NodeCache& cache, AtomicStack& pool, AtomicNode* node)
    {
        node->SetNext(cache.head);
        cache.head = node;
        if (++cache.count <= kCacheLimit)
            return;
        HookCaches();
        AtomicNode* keepLast = cache.head;
        for (int32_t i = 1; i < kCacheKeep; ++i)
            keepLast = keepLast->Next();
        AtomicNode* rest = keepLast->Next();
        keepLast->SetNext(nullptr);
        pool.PushAll(rest, LastOf(rest, nullptr));
        cache.count = kCacheKeep;
    }

    // Version tests compare the low 32 bits of a tag with a fence version.
    inline bool TagIs(uint64_t tag, int32_t version, int32_t offset)
    {
        return (uint32_t)tag == (uint32_t)version + (uint32_t)offset;
    }

    inline uint32_t LoadRemaining(const JobGroup* group) { return __atomic_load_n(&group->remaining, __ATOMIC_ACQUIRE); }
    inline uint32_t SubtractRemaining(JobGroup* group, uint32_t delta) { return __atomic_sub_fetch(&group->remaining, delta, __ATOMIC_ACQ_REL); }
    inline uint32_t AddRemaining(JobGroup* group, uint32_t delta) { return __atomic_add_fetch(&group->remaining, delta, __ATOMIC_ACQ_REL); }

    inline int32_t LoadInt(const int32_t& value) { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }
    inline void AddInt(int32_t& value, int32_t delta) { __atomic_add_fetch(&value, delta, __ATOMIC_ACQ_REL); }

    // Link and payload words of a new node are stored atomically, never zeroed plainly: a
    // thread that lost a race may read them through a stale link at any time.
    void ClearNodeWords(AtomicNode* node)
    {
        node->SetNext(nullptr);
        for (int i = 0; i < 3; ++i)
            node->SetData(i, nullptr);
    }

    AtomicNode* NewHolder()
    {
        AtomicNode* node = (AtomicNode*)AllocateOrAbort(sizeof(AtomicNode), 16, kMemThread, __FILE__, __LINE__);
        ClearNodeWords(node);
        return node;
    }

    JobNode* TakeNode()
    {
        if (AtomicNode* node = TakeCached(t_NodeCache, s_NodePool))
            return static_cast<JobNode*>(node);
        JobNode* node = (JobNode*)AllocateOrAbort(sizeof(JobNode), 16, kMemThread, __FILE__, __LINE__);
        ClearNodeWords(node);
        node->group = nullptr;
        return node;
    }

    void ReturnNode(JobNode* node)
    {
        ReturnCached(t_NodeCache, s_NodePool, node);
    }

    void RecycleHolder(AtomicNode* holder)
    {
        ReturnCached(t_HolderCache, s_GroupPool, holder);
    }

    void FreeHolderChain(AtomicNode* holder)
    {
        while (holder != nullptr)
        {
            AtomicNode* next = holder->Next();
            JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
            FreeWithLabel(group->nodes, kMemThread);
            FreeWithLabel(group, kMemThread);
            DeleteAtomicNode(holder);
            holder = next;
        }
    }

    // Node arrays groups outgrew. Every node of one was run before its group came back,
    // but a thread popping several nodes off the ready stack may still read a link in it
    // (its swap then fails), so they are freed with the pools, not when outgrown. The
    // last dummy of a queue that shut down waits here too.
    struct RetiredNodes
    {
        RetiredNodes* next;
        void* nodes;  // from kMemThread
    };
    RetiredNodes* s_RetiredNodes = nullptr;

    void RetireNodes(void* nodes)
    {
        if (nodes == nullptr)
            return;
        RetiredNodes* entry = (RetiredNodes*)AllocateOrAbort(sizeof(RetiredNodes), alignof(RetiredNodes), kMemThread, __FILE__, __LINE__);
        entry->nodes = nodes;
        entry->next = __atomic_load_n(&s_RetiredNodes, __ATOMIC_RELAXED);
        while (!__atomic_compare_exchange_n(&s_RetiredNodes, &entry->next, entry, false, __ATOMIC_RELEASE, __ATOMIC_RELAXED))
        {
        }
    }

    void FreeRetiredNodes()
    {
        RetiredNodes* entry = __atomic_exchange_n(&s_RetiredNodes, nullptr, __ATOMIC_ACQUIRE);
        while (entry != nullptr)
        {
            RetiredNodes* next = entry->next;
            FreeWithLabel(entry->nodes, kMemThread);
            FreeWithLabel(entry, kMemThread);
            entry = next;
        }
    }

    // Room for jobCount nodes in the group's array (capacities double, so what a group
    // retires stays below what it holds).
    void EnsureNodeCapacity(JobGroup* group, int jobCount)
    {
        if ((uint32_t)jobCount <= group->nodeCapacity)
            return;
        uint32_t capacity = group->nodeCapacity < 8 ? 8 : group->nodeCapacity;
        while (capacity < (uint32_t)jobCount)
            capacity *= 2;
        RetireNodes(group->nodes);
        JobNode* nodes = (JobNode*)AllocateOrAbort(sizeof(JobNode) * capacity, 64, kMemThread, __FILE__, __LINE__);
        for (uint32_t i = 0; i < capacity; ++i)
        {
            ClearNodeWords(&nodes[i]);
            nodes[i].group = group;
        }
        group->nodes = nodes;
        group->nodeCapacity = capacity;
    }

    void FreeNodeChain(AtomicNode* node)
    {
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            FreeWithLabel(node, kMemThread);
            node = next;
        }
    }

    void FreePools()
    {
        FlushCache(t_NodeCache, s_NodePool);
        FlushCache(t_HolderCache, s_GroupPool);
        FreeHolderChain(s_GroupPool.PopAll());
        FreeNodeChain(s_NodePool.PopAll());
        FreeRetiredNodes();
    }

    // [SECTION] Waiters
    // The main thread sleeps on its own semaphore while it waits for a group; a waiter
    // node in the group's dependents signals it at completion.
    struct JobWaiter
    {
        Semaphore semaphore;
    };
    thread_local JobWaiter* t_Waiter = nullptr;

    // The worker running on this thread, for waits inside its jobs.
    constinit thread_local JobQueue::Runner* t_Runner = nullptr;

    void SignalWaiter(void* waiter)
    {
        static_cast<JobWaiter*>(waiter)->semaphore.Signal();
    }

    JobWaiter* CurrentWaiter()
    {
        if (t_Waiter == nullptr)
            t_Waiter = MORVA_NEW(JobWaiter, kMemThread)();
        return t_Waiter;
    }

    bool IsWaiterNode(const JobNode* node)
    {
        return node->Function() == (void*)&SignalWaiter;
    }

    // Adds a waiter node to a started group; false when the group moved on meanwhile.
    bool AddWaiter(JobGroup* group, int32_t version)
    {
        uint64_t tag = group->list.Tag();
        if (!TagIs(tag, version, -1))
            return false;
        JobNode* node = TakeNode();
        node->Set((void*)&SignalWaiter, CurrentWaiter(), 0);
        node->group = nullptr;
        if (group->list.Add(node, node, tag))
            return true;
        ReturnNode(node);
        return false;
    }

    void RunJobFunction(const JobNode* node)
    {
        uint32_t flags = node->Flags();
        if ((flags & JobNode::kForEach) != 0)
            reinterpret_cast<JobForEachFunc*>(node->Function())(node->UserData(), flags & JobNode::kIndexMask);
        else
            reinterpret_cast<JobFunc*>(node->Function())(node->UserData());
    }

    int Minimum(int a, int b) { return a < b ? a : b; }

    // The ready stack and the pending queue on cache lines of their own.
    const size_t kLine = 64;
    size_t Padded(size_t size) { return (size + kLine - 1) & ~(kLine - 1); }

    AtomicStack* CreateReadyStack()
    {
        return new (AllocateOrAbort(Padded(sizeof(AtomicStack)), kLine, kMemThread, __FILE__, __LINE__)) AtomicStack();
    }
    void DestroyReadyStack(AtomicStack* stack)
    {
        stack->~AtomicStack();
        FreeWithLabel(stack, kMemThread);
    }
    AtomicQueue* CreatePendingQueue()
    {
        return new (AllocateOrAbort(Padded(sizeof(AtomicQueue)), kLine, kMemThread, __FILE__, __LINE__)) AtomicQueue();
    }
    void DestroyPendingQueue(AtomicQueue* queue)
    {
        queue->~AtomicQueue();
        FreeWithLabel(queue, kMemThread);
    }

    // How long an idle worker keeps looking for work before it sleeps: long enough to
    // bridge the gap between the jobs of one frame's bursts, which otherwise costs a
    // wake-up (a system call) per job. After the first looks it yields between them, so
    // that on a busy machine the threads with work get the processor.
    const int kIdleSpins = 1200;
    const int kIdlePauses = 1000;
    // How long the main thread keeps looking for work (and for the group's completion)
    // after its last job before it sleeps in a wait: the other jobs of a frame's group
    // (and the ones they make ready) usually finish within this, and a sleep costs a
    // wake-up on both sides and leaves the jobs made ready meanwhile to the workers.
    // After the first stretch it yields between looks, so that on a busy machine the
    // threads with work get the processor.
    const uint64_t kMainWaitPauseNanoseconds = 40000;
    const uint64_t kMainWaitSpinNanoseconds = 200000;

    uint64_t MonotonicNanoseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
    }

    // At most this many nodes taken into a worker's private list at once.
    const int kMaxBatch = 32;
    // At most this many started groups a wait takes off the pending queue.
    const int kMaxReleasedPerWait = 64;
    // A group's chain is dealt out over the workers when each would get this many.
    const int kMinSpreadRun = 8;
}

void ReleaseCurrentThreadJobWaiter()
{
    MORVA_DELETE(t_Waiter, kMemThread);
    t_Waiter = nullptr;
}

void JobGroup::SetCombine(JobFunc* function, void* data)
{
    if (function == nullptr || combine != nullptr)
        return;
    combine = function;
    combineData = data;
    AddRemaining(this, 1);
}

// [SECTION] Construction and shut-down
JobQueue::JobQueue(int threadCount, uint64_t temporaryAllocatorSize, int firstProcessor, int flags,
                   const char* queueName, const char* threadName, size_t stackSize)
    : m_ReadyJobs(CreateReadyStack())
    , m_PendingGroups(CreatePendingQueue())
    , m_ThreadCount(0)
    , m_ThreadSlots(0)
    , m_Threads(nullptr)
    , m_Workers(nullptr)
    , m_WakeUp(threadCount > 0 ? threadCount : 0)
    , m_PendingJobs(0)
    , m_ActiveWorkers(0)
    , m_SpinningWorkers(0)
    , m_QuitState(kQuitNone)
    , m_Flags(flags)
    , m_QueueName(queueName)
    , m_ThreadName(threadName)
{
    AddInt(s_LiveQueues, 1);

    // The global dependency is complete from the start, so that a group of this queue
    // met by any other queue reads as having no dependency.
    JobGroup* global = CreateJobGroup(0, JobFence());
    uint64_t tag = global->list.Tag();
    m_GlobalDependency = JobFence(global, (int32_t)(uint32_t)(tag + 2));
    global->list.Set(nullptr, tag + 2);

    if (threadCount <= 0)
        return;
    m_Threads = (Thread*)AllocateOrAbort(sizeof(Thread) * (size_t)threadCount, 16, kMemThread, __FILE__, __LINE__);
    for (int i = 0; i < threadCount; ++i)
        new (&m_Threads[i]) Thread();
    m_Workers = (WorkerSlot*)AllocateOrAbort(sizeof(WorkerSlot) * (size_t)threadCount, alignof(WorkerSlot), kMemThread, __FILE__, __LINE__);
    for (int i = 0; i < threadCount; ++i)
    {
        new (&m_Workers[i].stack) AtomicStack();
        m_Workers[i].queue = this;
        m_Workers[i].index = i;
    }
    m_ThreadSlots = threadCount;
    for (int i = 0; i < threadCount; ++i)
    {
        const int started = m_ThreadCount;
        Thread& thread = m_Threads[started];
        thread.SetName(threadName);
        thread.SetTemporaryAllocatorSize(temporaryAllocatorSize);
        int mask = firstProcessor < 0 ? -1 : (int)(1u << ((firstProcessor + i) % 32));
        // Workers already running read the count.
        if (thread.Run(WorkLoop, &m_Workers[started], stackSize, mask))
            __atomic_store_n(&m_ThreadCount, started + 1, __ATOMIC_RELEASE);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
}

void JobQueue::Shutdown(int quitState)
{
    if (quitState != kQuitWhenIdle)
        quitState = kQuitNow;  // a state 0 would never let the workers go
    int32_t expected = kQuitNone;
    if (!__atomic_compare_exchange_n(&m_QuitState, &expected, quitState, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return;

    for (int i = 0; i < m_ThreadCount; ++i)
        m_WakeUp.Signal(1);
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].WaitForExit(true);
    if (m_Threads != nullptr)
    {
        for (int i = 0; i < m_ThreadSlots; ++i)
            m_Threads[i].~Thread();
        FreeWithLabel(m_Threads, kMemThread);
        m_Threads = nullptr;
        // Jobs a worker left on its stack at a quit at once stay undone, like those left
        // on the ready stack.
        for (int i = 0; i < m_ThreadSlots; ++i)
            m_Workers[i].stack.~AtomicStack();
        FreeWithLabel(m_Workers, kMemThread);
        m_Workers = nullptr;
    }
    __atomic_store_n(&m_ThreadCount, 0, __ATOMIC_RELEASE);
    DropLeftPendingReferences();

    s_GroupPool.Push(m_GlobalDependency.group->holder);
    m_GlobalDependency = JobFence();
    // The pending queue's dummy is a holder that passed through the shared pool, so
    // another queue's worker may still read it through a stale link of its own queue.
    RetireNodes(m_PendingGroups->TakeDummy());
    // Another queue's threads may still be popping the pools: only the last one frees.
    if (__atomic_sub_fetch(&s_LiveQueues, 1, __ATOMIC_ACQ_REL) == 0)
        FreePools();

    DestroyPendingQueue(m_PendingGroups);
    m_PendingGroups = nullptr;
    DestroyReadyStack(m_ReadyJobs);
    m_ReadyJobs = nullptr;
}

const Thread& JobQueue::GetThread(int index) const
{
    return m_Threads[index];
}

void JobQueue::SetThreadsPriority(int priority)
{
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].SetPriority(priority);
}

// [SECTION] Groups
JobGroup* JobQueue::CreateJobGroup(int jobCount, const JobFence& dependency)
{
    AtomicNode* holder = TakeCached(t_HolderCache, s_GroupPool);
    JobGroup* group;
    if (holder != nullptr)
    {
        group = static_cast<JobGroup*>(holder->Data(0));
    }
    else
    {
        holder = NewHolder();
        void* memory = AllocateOrAbort(sizeof(JobGroup), alignof(JobGroup), kMemThread, __FILE__, __LINE__);
        memset(memory, 0, sizeof(JobGroup));
        group = new (memory) JobGroup();
        group->list.Initialize();
        group->single.group = group;
        // The smallest node array from the start: a group that first carried one job
        // (in its own node) would otherwise allocate when it comes back for several,
        // long after the pools were warm.
        EnsureNodeCapacity(group, 2);
        holder->SetData(0, group);
    }
    group->holder = holder;

    JobNode* first = nullptr;
    JobNode* last = nullptr;
    if (jobCount == 1)
    {
        first = last = &group->single;
        last->SetNext(nullptr);
    }
    else if (jobCount > 1)
    {
        EnsureNodeCapacity(group, jobCount);
        JobNode* nodes = group->nodes;
        for (int i = 0; i + 1 < jobCount; ++i)
            nodes[i].SetNext(&nodes[i + 1]);
        first = &nodes[0];
        last = &nodes[jobCount - 1];
        last->SetNext(nullptr);
    }

    __atomic_store_n(&group->remaining, (uint32_t)(jobCount > 0 ? jobCount : 0), __ATOMIC_RELAXED);
    group->lastJob = last;
    group->combine = nullptr;
    group->combineData = nullptr;
    group->dependency = dependency.group;
    group->dependencyVersion = dependency.version;
    group->mode = kJobScheduleQueued;
    group->list.Set(first, group->list.Tag());
    return group;
}

bool JobQueue::HasRealDependency(const JobGroup* group) const
{
    return group->dependency != nullptr && group->dependency != m_GlobalDependency.group;
}

bool JobQueue::IsGroupDone(const JobGroup* group, int32_t version)
{
    if (group == nullptr)
        return true;
    uint64_t tag = group->list.Tag();
    return !TagIs(tag, version, -2) && !TagIs(tag, version, -1);
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int mode)
{
    uint64_t tag;
    AtomicNode* head = group->list.Load(tag);
    if (head == nullptr)
        return JobFence();

    JobFence fence(group, (int32_t)(uint32_t)(tag + 2));
    uint32_t remaining = LoadRemaining(group) & ~kQueueReference;
    int32_t jobs = (int32_t)remaining - (group->combine != nullptr ? 1 : 0);
    const bool dependent = HasRealDependency(group);
    // Jobs of a group with a real dependency count as pending once they are ready
    // (AttachToDependency, CompleteGroup): a chain scheduled ahead of its workers then
    // leaves the shared count alone.
    if (!dependent)
        AddInt(m_PendingJobs, jobs);
    group->mode = mode;

    // A queued group with a real dependency is started here as a direct one would be: all
    // a worker would do with it is attach its jobs to the dependency (or, once that has
    // completed, make them ready). Jobs that wait as dependents wake no worker: the
    // thread that completes their dependency runs the first of them, and wakes others
    // for the rest.
    if (mode == kJobScheduleDirect || dependent)
    {
        // The workers may finish and recycle the group as soon as its jobs are ready.
        JobNode* last = group->lastJob;
        group->list.ClearIfUnchanged(head, tag);
        bool ready = true;
        if (dependent)
            ready = AttachToDependency(group, static_cast<JobNode*>(head), last);
        else
            PushGroupChain(group, static_cast<JobNode*>(head), last, 0);
        if (ready)
            WakeWorkers(jobs);
        return fence;
    }
    __atomic_fetch_or(&group->remaining, kQueueReference, __ATOMIC_ACQ_REL);
    m_PendingGroups->Enqueue(group->holder);
    WakeWorkers(jobs);
    return fence;
}

void JobQueue::KickBatch(JobGroup* first, JobGroup* last)
{
    int32_t jobs = 0;
    for (JobGroup* group = first;;)
    {
        // A group that a waiter already ran counts for nothing; one with a dependency
        // counts once its jobs are ready (StartGroup, CompleteGroup).
        int32_t n = (int32_t)(LoadRemaining(group) & ~kQueueReference) - (group->combine != nullptr ? 1 : 0);
        if (n > 0 && !HasRealDependency(group))
            jobs += n;
        if (group == last)
            break;
        group = static_cast<JobGroup*>(group->holder->Next()->Data(0));
    }
    AddInt(m_PendingJobs, jobs);
    m_PendingGroups->EnqueueChain(first->holder, last->holder);
    WakeWorkers(jobs);
}

// A worker that is looking for work finds what was just published, so each publication
// claims one such worker per job (the count of unclaimed ones goes down, by a
// read-modify-write that orders the publication's stores before it) and wakes sleepers
// only for the rest, since a wake-up costs a system call. A worker that stops looking
// takes itself off the count unless a claim took its place already, and before it
// sleeps it looks once more, so a claim whose worker gave up is not lost.
void JobQueue::WakeWorkers(int jobs)
{
    int wanted = Minimum(GetThreadCount(), jobs);
    if (wanted <= 0)
        return;
    int spinning = __atomic_load_n(&m_SpinningWorkers, __ATOMIC_RELAXED);
    int claimed;
    do
    {
        claimed = spinning < wanted ? spinning : wanted;
        if (claimed < 0)
            claimed = 0;
    } while (!__atomic_compare_exchange_n(&m_SpinningWorkers, &spinning, spinning - claimed, false, __ATOMIC_SEQ_CST,
                                          __ATOMIC_RELAXED));
    if (wanted > claimed)
        m_WakeUp.Signal(wanted - claimed);
}

bool JobQueue::HasWork() const
{
    if (!m_ReadyJobs->IsEmpty() || !m_PendingGroups->IsEmpty())
        return true;
    for (int i = 0; i < GetThreadCount(); ++i)
        if (!m_Workers[i].stack.IsEmpty())
            return true;
    return false;
}

void JobQueue::PushReady(JobNode* first, JobNode* last)
{
    if (first != nullptr)
        m_ReadyJobs->PushAll(first, last);
}

// A group's own chain, as CreateJobGroup linked it, runs through its node array in order.
// A long one is dealt out in runs over the workers' stacks, from the worker firstWorker
// on: each worker takes from its own and steals batches from the others' when it runs
// out, so the workers do not all take from the one ready stack at once.
void JobQueue::PushGroupChain(JobGroup* group, JobNode* first, JobNode* last, int firstWorker)
{
    const int workers = GetThreadCount();
    const JobNode* nodes = group->nodes;
    if (workers < 2 || first == last || first < nodes || last >= nodes + group->nodeCapacity || last < first ||
        last - first + 1 < (ptrdiff_t)kMinSpreadRun * workers)
    {
        PushReady(first, last);
        return;
    }
    const ptrdiff_t run = (last - first + workers) / workers;
    for (int i = 0; first <= last; ++i)
    {
        JobNode* end = last - first < run ? last : first + run - 1;
        JobNode* next = end + 1;
        end->SetNext(nullptr);
        m_Workers[(firstWorker + i) % workers].stack.PushAll(first, end);
        first = next;
    }
}

// A group with a real dependency was not counted as pending when it was scheduled or
// kicked: the jobs it and the dependencies it starts make ready count here, those that
// wait among dependents when their dependency completes (CompleteGroup).
bool JobQueue::AttachToDependency(JobGroup* group, JobNode* first, JobNode* last)
{
    JobGroup* owner = group;  // whose jobs first..last are
    JobGroup* dependency = group->dependency;
    int32_t version = group->dependencyVersion;
    while (dependency != nullptr && dependency != m_GlobalDependency.group)
    {
        uint64_t tag;
        AtomicNode* head = dependency->list.Load(tag);
        if (TagIs(tag, version, -2) && head != nullptr)
        {
            // Filled but not started: start it here, with our chain as its dependent, and
            // carry on with its own jobs, which wait for its own dependency in turn.
            if (dependency->list.ClearIfUnchanged(head, tag) != nullptr)
            {
                dependency->list.Add(first, last, tag + 1);
                owner = dependency;
                first = static_cast<JobNode*>(head);
                last = dependency->lastJob;
                version = dependency->dependencyVersion;
                dependency = dependency->dependency;
                continue;
            }
            if (dependency->list.Add(first, last, tag + 1))
                return false;
            break;
        }
        if (TagIs(tag, version, -1))
        {
            if (dependency->list.Add(first, last, tag))
                return false;
        }
        break;  // completed (meanwhile)
    }
    if (HasRealDependency(owner))
        AddInt(m_PendingJobs, (int32_t)(LoadRemaining(owner) & ~kQueueReference) - (owner->combine != nullptr ? 1 : 0));
    PushReady(first, last);
    return true;
}

// [SECTION] Running jobs
int JobQueue::StartGroup(JobGroup* group, AtomicNode* head, uint64_t tag, uint32_t delta, Runner& runner)
{
    if (head != nullptr && group->list.ClearIfUnchanged(head, tag) != nullptr)
    {
        JobNode* first = static_cast<JobNode*>(head);
        if (HasRealDependency(group))
        {
            AttachToDependency(group, first, group->lastJob);
        }
        else
        {
            JobNode* second = first->NextJob();
            if (second == nullptr)
            {
                ExecuteJob(first, delta, runner);
                return 1;
            }
            PushGroupChain(group, second, group->lastJob, runner.index < 0 ? 0 : runner.index);
            ExecuteJob(first, delta, runner);
            return -1;
        }
    }
    if ((delta & kQueueReference) != 0)
        DropQueueReference(group);
    return 0;
}

void JobQueue::DropQueueReference(JobGroup* group)
{
    // Adding bit 31 clears it. When that was the last count, the group's last job may
    // still be completing it: wait for the even tag before recycling.
    if (AddRemaining(group, kQueueReference) != 0)
        return;
    while ((group->list.Tag() & 1) != 0)
        Thread::Sleep(0);
    RecycleHolder(group->holder);
}

// A waiter or a dependent may have run a queued group before any worker took its holder
// off the pending queue, and the workers may have left before doing so: the queue's
// reference is dropped here, or the group would never return to the pool. A group that
// nobody started is work left undone by a quit at once and stays as it is.
void JobQueue::DropLeftPendingReferences()
{
    while (AtomicNode* holder = m_PendingGroups->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
        group->holder = holder;
        uint64_t tag;
        AtomicNode* head = group->list.Load(tag);
        if (head == nullptr || (tag & 1) != 0)
            DropQueueReference(group);
    }
}

// The one reader that decides on a head and a tag read apart (AtomicContainers.h): the
// head is read first. While the pending queue holds its reference the group is not
// reused, so its states run (chain, T), (null or dependents, T + 1), (null, T + 2): a
// non-null head with an even tag is either the chain at T, which the start takes, or a
// later state at T + 2, whose start fails its compare-and-swap and drops the reference.
bool JobQueue::ProcessPendingGroup(Runner& runner)
{
    AtomicNode* holder = m_PendingGroups->Dequeue();
    if (holder == nullptr)
        return false;
    // The node handed back carries the group now; the one enqueued stays as the dummy.
    JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
    group->holder = holder;
    uint64_t tag;
    AtomicNode* head = group->list.Load(tag);
    if (head != nullptr && (tag & 1) == 0)
        StartGroup(group, head, tag, kQueueReference | 1, runner);
    else
        DropQueueReference(group);  // a waiter or a dependent started it already
    return true;
}

void JobQueue::EnsureDependencyComplete(JobGroup* group)
{
    JobGroup* dependency = group->dependency;
    int32_t version = group->dependencyVersion;
    uint64_t tag;
    AtomicNode* head = dependency->list.Load(tag);
    Runner runner = NewRunner(false);
    if (TagIs(tag, version, -2) && StartGroup(dependency, head, tag, 1, runner) == 1)
    {
        ReturnPrivateJobs(runner);
        return;
    }
    while (TagIs(dependency->list.Tag(), version, -1))
    {
        JobNode* job = TakeJob(runner);
        if (job == nullptr)
        {
            Thread::Sleep(0);
            continue;
        }
        JobGroup* owner = job->group;
        if (ExecuteJob(job, 1, runner) && owner == dependency)
            break;
    }
    ReturnPrivateJobs(runner);
}

JobQueue::Runner JobQueue::NewRunner(bool deferral)
{
    Runner runner;
    runner.first = nullptr;
    runner.own = nullptr;
    runner.index = -1;
    runner.deferredGroup = nullptr;
    runner.deferredDelta = 0;
    runner.finishedJobs = 0;
    runner.deferral = deferral;
    runner.queue = this;
    return runner;
}

// The next job for a thread that waits or helps: its own private ones first, then those
// of the worker it runs on (when it waits inside a job), then one from the ready stack
// (a runner that defers takes a batch itself, after finishing its counts), then one
// from any worker.
JobNode* JobQueue::TakeJob(Runner& runner)
{
    if (JobNode* job = runner.first)
    {
        runner.first = job->NextJob();
        return job;
    }
    Runner* worker = t_Runner;
    if (worker != nullptr && worker->queue == this && worker != &runner)
    {
        if (JobNode* job = worker->first)
        {
            worker->first = job->NextJob();
            return job;
        }
        if (AtomicNode* node = worker->own->Pop())
            return static_cast<JobNode*>(node);
    }
    if (runner.deferral)
        return nullptr;
    if (AtomicNode* node = m_ReadyJobs->Pop())
        return static_cast<JobNode*>(node);
    return StealJob(worker != nullptr && worker->queue == this ? worker->index : -1);
}

// One job from another worker's stack, looking from the thief's neighbour on.
JobNode* JobQueue::StealJob(int thief)
{
    const int count = GetThreadCount();
    for (int i = 1; i <= count; ++i)
    {
        const int victim = (thief + i + count) % count;
        if (victim == thief)
            continue;
        if (AtomicNode* node = m_Workers[victim].stack.Pop())
            return static_cast<JobNode*>(node);
    }
    return nullptr;
}

// A batch of taken nodes: the first into the runner's private list, the rest onto its
// own stack, where other threads can still take them.
static void KeepBatch(JobQueue::Runner& runner, AtomicNode* first, int taken)
{
    JobNode* job = static_cast<JobNode*>(first);
    if (taken > 1)
    {
        AtomicNode* rest = first->Next();
        runner.own->PushAll(rest, LastOf(rest, nullptr));
        job->SetNext(nullptr);
    }
    runner.first = job;
}

// A worker out of work takes a batch from another worker's stack, looking from its
// neighbour on: the first job into its private list, the rest onto its own stack.
bool JobQueue::StealBatch(Runner& runner)
{
    const int count = GetThreadCount();
    const int thief = runner.index;
    for (int i = 1; i < count; ++i)
    {
        int taken = 0;
        AtomicNode* first = m_Workers[(thief + i) % count].stack.PopMany(kMaxBatch / 2, taken);
        if (first == nullptr)
            continue;
        KeepBatch(runner, first, taken);
        return true;
    }
    return false;
}

// Private jobs a waiter did not run go where every thread can take them.
void JobQueue::ReturnPrivateJobs(Runner& runner)
{
    FinishDeferred(runner);
    PublishPrivateJobs(runner);
    // Completing the deferred group may have handed this runner a dependent, counted in
    // its tally (CompleteGroup), which the thread that runs it evens out.
    if (runner.finishedJobs != 0)
    {
        AddInt(m_PendingJobs, -runner.finishedJobs);
        runner.finishedJobs = 0;
    }
}

void JobQueue::PublishPrivateJobs(Runner& runner)
{
    if (runner.first == nullptr)
        return;
    int32_t count = 0;
    JobNode* last = static_cast<JobNode*>(LastOf(runner.first, &count));
    PushReady(runner.first, last);
    WakeWorkers(count);
    runner.first = nullptr;
}

// Runs a node; true when this call completed the node's group. The pending jobs learn of
// it when the runner next finishes what it deferred.
bool JobQueue::ExecuteJob(JobNode* node, uint32_t delta, Runner& runner)
{
    ++runner.finishedJobs;
    JobGroup* group = node->group;
    if (HasRealDependency(group) && !IsGroupDone(group->dependency, group->dependencyVersion))
        EnsureDependencyComplete(group);

    // Counts held for another group are finished before the job runs: the job may wait
    // for that group, which would then never complete.
    const bool defer = runner.deferral && (delta & kQueueReference) == 0;
    if (runner.deferredGroup != nullptr && runner.deferredGroup != group)
        FinishDeferred(runner, false);
    // For the same reason a waiter's held jobs go where every thread can take them (a
    // worker's stay: waits inside its jobs take them through t_Runner).
    if (runner.own == nullptr)
        PublishPrivateJobs(runner);

    // Lines the completion will need, written by other threads (a chain's next link waits
    // among the dependents, the holder goes back to a pool): asked for while the job runs.
    if (!defer)
    {
        __builtin_prefetch(group->holder, 1);
        __builtin_prefetch(group->list.Head());
    }
    RunJobFunction(node);

    if (defer)
    {
        runner.deferredGroup = group;
        runner.deferredDelta += delta;
        return false;
    }
    return FinishJobs(group, delta, runner);
}

void JobQueue::FinishDeferred(Runner& runner, bool flushPending)
{
    // The pending jobs are only a hint (batch sizes, whether to sleep): a runner that
    // moves from group to group, as along a chain, tells them in batches.
    if (runner.finishedJobs != 0 && (flushPending || runner.finishedJobs >= kMaxBatch))
    {
        AddInt(m_PendingJobs, -runner.finishedJobs);
        runner.finishedJobs = 0;
    }
    if (runner.deferredGroup != nullptr)
    {
        JobGroup* group = runner.deferredGroup;
        const uint32_t delta = runner.deferredDelta;
        runner.deferredGroup = nullptr;
        runner.deferredDelta = 0;
        FinishJobs(group, delta, runner);
    }
}

bool JobQueue::DeferredCompletesGroup(const Runner& runner)
{
    const JobGroup* group = runner.deferredGroup;
    const uint32_t left = (LoadRemaining(group) & ~kQueueReference) - (group->combine != nullptr ? 1 : 0);
    return left <= runner.deferredDelta;
}

// Subtracts finished jobs from their group; the thread that leaves only the combine runs
// it, the one that leaves nothing completes the group.
bool JobQueue::FinishJobs(JobGroup* group, uint32_t delta, Runner& runner)
{
    JobFunc* combine = group->combine;
    void* combineData = group->combineData;
    uint32_t remaining = SubtractRemaining(group, delta);
    if (combine != nullptr && (remaining & ~kQueueReference) == 1)
    {
        combine(combineData);  // on the thread that finished last
        remaining = SubtractRemaining(group, 1);
    }
    if ((remaining & ~kQueueReference) != 0)
        return false;
    CompleteGroup(group, runner);
    if (remaining == 0)
        RecycleHolder(group->holder);
    return true;
}

void JobQueue::CompleteGroup(JobGroup* group, Runner& runner)
{
    // Only the completing thread moves a started group's tag; dependents added
    // meanwhile keep it.
    uint64_t tag = group->list.Tag();
    AtomicNode* list = group->list.Exchange(tag + 1);

    JobNode* readyFirst = nullptr;
    JobNode* readyLast = nullptr;
    int readyCount = 0;
    for (AtomicNode* node = list; node != nullptr;)
    {
        AtomicNode* next = node->Next();
        JobNode* job = static_cast<JobNode*>(node);
        if (IsWaiterNode(job))
        {
            // The node goes back before its thread wakes, which may want one at once.
            void* waiter = job->UserData();
            s_NodePool.Push(job);
            SignalWaiter(waiter);
        }
        else
        {
            if (readyFirst == nullptr)
                readyFirst = job;
            else
                readyLast->SetNext(job);
            readyLast = job;
            ++readyCount;
        }
        node = next;
    }
    if (readyFirst != nullptr)
    {
        // The first dependent runs next on this thread; the others go to every thread.
        // (The chain's last link still holds whatever followed it in the list.) Dependents
        // become pending only now: the first in this runner's own tally, which its run
        // evens out, the others at once.
        JobNode* others = readyCount > 1 ? readyFirst->NextJob() : nullptr;
        readyFirst->SetNext(runner.first);
        runner.first = readyFirst;
        --runner.finishedJobs;
        if (others != nullptr)
        {
            AddInt(m_PendingJobs, readyCount - 1);
            m_ReadyJobs->PushAll(others, readyLast);
            WakeWorkers(readyCount - 1);
        }
    }
}

bool JobQueue::ExecuteOneJob()
{
    Runner runner = NewRunner(false);
    bool ran = false;
    if (AtomicNode* node = m_ReadyJobs->Pop())
    {
        ExecuteJob(static_cast<JobNode*>(node), 1, runner);
        ran = true;
    }
    else if (!(ran = ProcessPendingGroup(runner)))
    {
        if (JobNode* job = StealJob(-1))
        {
            ExecuteJob(job, 1, runner);
            ran = true;
        }
    }
    ReturnPrivateJobs(runner);
    return ran;
}

// [SECTION] Waiting
// A waiter runs ready jobs one at a time, its counts deferred like a worker's, which it
// finishes when it runs out of work (they may be all the group waits for).
void JobQueue::WaitForJobGroup(JobGroup* group, int32_t version)
{
    if (group == nullptr)
        return;
    Runner runner = NewRunner(true);
    uint64_t tag;
    AtomicNode* head = group->list.Load(tag);
    if (TagIs(tag, version, -2) && StartGroup(group, head, tag, 1, runner) == 1)
    {
        ReleaseStartedPendingGroups(runner);
        ReturnPrivateJobs(runner);
        return;
    }

    const bool mainThread = Thread::CurrentThreadIsMainThread();
    // The main thread's spin: 1 not started, 0 spent, else its end. It starts again after
    // each job the thread ran. On one processor it would only hold up the worker.
    const uint64_t spinStart = GetProcessorCount() > 1 ? 1 : 0;
    uint64_t spinUntil = spinStart;
    uint64_t pauseUntil = 0;
    while (TagIs(group->list.Tag(), version, -1))
    {
        JobNode* job = TakeJob(runner);
        // The counts this thread deferred may complete their group (the group waited
        // for, or a link of a chain whose next link this thread then runs): then they
        // are finished first, since nothing is gained by holding them.
        if (job == nullptr && runner.deferredGroup != nullptr && DeferredCompletesGroup(runner))
        {
            FinishDeferred(runner, false);
            continue;
        }
        if (job == nullptr && TakeBatch(runner))
            job = TakeJob(runner);
        if (job == nullptr && runner.deferredGroup != nullptr)
        {
            FinishDeferred(runner, false);
            continue;
        }
        if (job == nullptr)
            job = StealJob(-1);
        if (job != nullptr)
        {
            ExecuteJob(job, 1, runner);
            spinUntil = spinStart;
            continue;
        }
        // Out of work: what this thread deferred may be all the group waits for.
        FinishDeferred(runner);
        if (runner.first != nullptr || !TagIs(group->list.Tag(), version, -1))
            continue;
        if (mainThread)
        {
            // A bounded spin first: after it the thread sleeps until the group completes.
            if (spinUntil != 0)
            {
                const uint64_t now = MonotonicNanoseconds();
                if (spinUntil == 1)
                {
                    spinUntil = now + kMainWaitSpinNanoseconds;
                    pauseUntil = now + kMainWaitPauseNanoseconds;
                }
                if (now < spinUntil)
                {
                    if (now < pauseUntil)
                        AtomicSpinHint();
                    else
                        Thread::Sleep(0);
                    continue;
                }
                spinUntil = 0;
            }
            if (AddWaiter(group, version))
                t_Waiter->semaphore.Wait();
        }
        else
        {
            Thread::Sleep(0);
        }
    }
    ReleaseStartedPendingGroups(runner);
    ReturnPrivateJobs(runner);
}

// A queued group that a waiter ran keeps its holder in the pending queue until a thread
// takes it out; left to the workers, a thread that schedules and syncs faster than they
// wake leaves them a backlog that grows without bound, and every group in it is memory
// the pools then keep. So a wait takes out the started groups that lead the queue (at most
// a few: it does not stay to run others' work), and starts the first unstarted one it
// meets, as a worker would have.
void JobQueue::ReleaseStartedPendingGroups(Runner& runner)
{
    for (int i = 0; i < kMaxReleasedPerWait; ++i)
    {
        AtomicNode* holder = m_PendingGroups->Dequeue();
        if (holder == nullptr)
            return;
        JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
        group->holder = holder;
        uint64_t tag;
        AtomicNode* head = group->list.Load(tag);
        if (head != nullptr && (tag & 1) == 0)
        {
            StartGroup(group, head, tag, kQueueReference | 1, runner);
            return;
        }
        DropQueueReference(group);
    }
}

// Several ready jobs at once while many are pending, one at the end: the first into the
// runner's private list, the rest onto a worker's own stack, where others can take them
// (another thread only waits for one job at a time). False when there are none.
bool JobQueue::TakeBatch(Runner& runner)
{
    // Idle workers come here on every turn: they read the pending count, which every
    // scheduling call writes, only when there is something to take.
    if (m_ReadyJobs->IsEmpty())
        return false;
    int want = runner.own != nullptr ? LoadInt(m_PendingJobs) / (4 * (GetThreadCount() + 1)) : 1;
    want = want < 1 ? 1 : want > kMaxBatch ? kMaxBatch : want;
    int taken = 0;
    AtomicNode* first = m_ReadyJobs->PopMany(want, taken);
    if (first == nullptr)
        return false;
    KeepBatch(runner, first, taken);
    return true;
}

// [SECTION] Workers
// A worker that found work, or gives up looking, no longer counts as looking for it
// (unless a claim took it off already).
void JobQueue::StopSpinning(JobQueue* queue, int& idle)
{
    if (idle == 0)
        return;
    idle = 0;
    int spinning = __atomic_load_n(&queue->m_SpinningWorkers, __ATOMIC_SEQ_CST);
    while (spinning > 0 &&
           !__atomic_compare_exchange_n(&queue->m_SpinningWorkers, &spinning, spinning - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
}

// Each turn: a dependent handed over, else the worker's own stack, else (its counts
// finished) a batch from the ready stack, a pending group, or a job of another worker.
// A worker that was looking or asleep and found work while more is left wakes one more,
// so that a burst published while others were still looking reaches every worker. One
// woken for work that others took before it came sleeps again at once: a burst smaller
// than the pool would otherwise cost every worker it woke a whole look.
void* JobQueue::WorkLoop(void* data)
{
    WorkerSlot* slot = static_cast<WorkerSlot*>(data);
    JobQueue* queue = slot->queue;
    Runner runner = queue->NewRunner(true);
    runner.own = &slot->stack;
    runner.index = slot->index;
    t_Runner = &runner;
    AddInt(queue->m_ActiveWorkers, 1);
    int idle = 0;
    bool woken = false;
    while (LoadInt(queue->m_QuitState) != kQuitNow)
    {
        if (JobNode* job = runner.first)
        {
            runner.first = job->NextJob();
            queue->ExecuteJob(job, 1, runner);
            continue;
        }
        if (AtomicNode* node = runner.own->Pop())
        {
            queue->ExecuteJob(static_cast<JobNode*>(node), 1, runner);
            continue;
        }
        queue->FinishDeferred(runner);
        if (runner.first != nullptr)
            continue;  // the completion handed this thread a dependent

        bool found = queue->TakeBatch(runner) || queue->ProcessPendingGroup(runner) || queue->StealBatch(runner);
        if (found)
        {
            // Coming from looking or from sleep: a burst may need more hands.
            if (idle != 0 || woken)
            {
                StopSpinning(queue, idle);
                woken = false;
                if (!queue->m_ReadyJobs->IsEmpty() || !queue->m_PendingGroups->IsEmpty())
                    queue->WakeWorkers(1);
            }
            continue;
        }
        if (LoadInt(queue->m_QuitState) == kQuitWhenIdle)
            break;
        bool looks = true;
        if (idle == 0)
        {
            // Out of work: the groups this thread recycled are for whoever schedules next.
            FlushCache(t_NodeCache, s_NodePool);
            FlushCache(t_HolderCache, s_GroupPool);
            // Woken for work that another thread took meanwhile: back to sleep, not looking.
            looks = !woken;
            if (looks)
                __atomic_add_fetch(&queue->m_SpinningWorkers, 1, __ATOMIC_SEQ_CST);
        }
        if (looks && ++idle < kIdleSpins)
        {
            if (idle < kIdlePauses)
                AtomicSpinHint();
            else
                Thread::Sleep(0);
            continue;
        }
        StopSpinning(queue, idle);
        if (queue->HasWork())
            continue;  // published while this thread was counted as looking
        if (LoadInt(queue->m_PendingJobs) < LoadInt(queue->m_ActiveWorkers))
        {
            AddInt(queue->m_ActiveWorkers, -1);
            queue->m_WakeUp.Wait();
            AddInt(queue->m_ActiveWorkers, 1);
            woken = true;
        }
        else
        {
            Thread::Sleep(0);
        }
    }
    StopSpinning(queue, idle);
    queue->ReturnPrivateJobs(runner);
    AddInt(queue->m_ActiveWorkers, -1);
    t_Runner = nullptr;
    FlushCache(t_NodeCache, s_NodePool);
    FlushCache(t_HolderCache, s_GroupPool);
    return nullptr;
}
