#include "Runtime/Core/Jobs/JobQueue.h"

#include <string.h>

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

static_assert(sizeof(JobNode) == 5 * sizeof(void*), "link, function, user data, flags, group");

// [SECTION] Lightweight semaphore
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
        if (__atomic_compare_exchange_n(&m_Count, &old, updated, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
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
        if (__atomic_compare_exchange_n(&m_Count, &old, old - 1, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
            break;
    }
    if (old <= 0)
        m_Semaphore.Wait();
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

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
        if (AtomicNode* node = s_NodePool.Pop())
            return static_cast<JobNode*>(node);
        JobNode* node = (JobNode*)AllocateOrAbort(sizeof(JobNode), 16, kMemThread, __FILE__, __LINE__);
        ClearNodeWords(node);
        node->group = nullptr;
        return node;
    }

    void FreePools()
    {
        for (AtomicNode* holder = s_GroupPool.PopAll(); holder != nullptr;)
        {
            AtomicNode* next = holder->Next();
            FreeWithLabel(holder->Data(0), kMemThread);
            DeleteAtomicNode(holder);
            holder = next;
        }
        for (AtomicNode* node = s_NodePool.PopAll(); node != nullptr;)
        {
            AtomicNode* next = node->Next();
            FreeWithLabel(node, kMemThread);
            node = next;
        }
    }

    // [SECTION] Waiters
    // The main thread sleeps on its own semaphore while it waits for a group; a waiter
    // node in the group's dependents signals it at completion.
    struct JobWaiter
    {
        Semaphore semaphore;
    };
    thread_local JobWaiter* t_Waiter = nullptr;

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
        s_NodePool.Push(node);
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
                   const char* queueName, const char* threadName)
    : m_ReadyJobs(CreateReadyStack())
    , m_PendingGroups(CreatePendingQueue())
    , m_ThreadCount(0)
    , m_ThreadSlots(0)
    , m_Threads(nullptr)
    , m_WakeUp(threadCount > 0 ? threadCount : 0)
    , m_PendingJobs(0)
    , m_ActiveWorkers(0)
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
    m_ThreadSlots = threadCount;
    for (int i = 0; i < threadCount; ++i)
    {
        Thread& thread = m_Threads[m_ThreadCount];
        thread.SetName(threadName);
        thread.SetTemporaryAllocatorSize(temporaryAllocatorSize);
        int mask = firstProcessor < 0 ? -1 : (int)(1u << ((firstProcessor + i) % 32));
        if (thread.Run(WorkLoop, this, 0, mask))
            ++m_ThreadCount;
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
    }
    m_ThreadCount = 0;
    DropLeftPendingReferences();

    s_GroupPool.Push(m_GlobalDependency.group->holder);
    m_GlobalDependency = JobFence();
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
    AtomicNode* holder = s_GroupPool.Pop();
    JobGroup* group;
    if (holder != nullptr)
    {
        group = static_cast<JobGroup*>(holder->Data(0));
    }
    else
    {
        holder = NewHolder();
        void* memory = AllocateOrAbort(sizeof(JobGroup), 16, kMemThread, __FILE__, __LINE__);
        memset(memory, 0, sizeof(JobGroup));
        group = new (memory) JobGroup();
        group->list.Initialize();
        holder->SetData(0, group);
    }
    group->holder = holder;

    JobNode* first = nullptr;
    JobNode* last = nullptr;
    for (int i = 0; i < jobCount; ++i)
    {
        JobNode* node = TakeNode();
        node->group = group;
        if (first == nullptr)
            first = node;
        else
            last->SetNext(node);
        last = node;
    }
    if (last != nullptr)
        last->SetNext(nullptr);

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
    AddInt(m_PendingJobs, jobs);
    group->mode = mode;

    if (mode == kJobScheduleDirect)
    {
        // The workers may finish and recycle the group as soon as its jobs are ready.
        JobNode* last = group->lastJob;
        group->list.ClearIfUnchanged(head, tag);
        if (HasRealDependency(group))
            AttachToDependency(group, static_cast<JobNode*>(head), last);
        else
            PushReady(static_cast<JobNode*>(head), last);
    }
    else
    {
        __atomic_fetch_or(&group->remaining, kQueueReference, __ATOMIC_ACQ_REL);
        m_PendingGroups->Enqueue(group->holder);
    }
    m_WakeUp.Signal(Minimum(m_ThreadCount, jobs));
    return fence;
}

void JobQueue::KickBatch(JobGroup* first, JobGroup* last)
{
    int32_t jobs = 0;
    for (JobGroup* group = first;;)
    {
        // A group that a waiter already ran counts for nothing.
        int32_t n = (int32_t)(LoadRemaining(group) & ~kQueueReference) - (group->combine != nullptr ? 1 : 0);
        if (n > 0)
            jobs += n;
        if (group == last)
            break;
        group = static_cast<JobGroup*>(group->holder->Next()->Data(0));
    }
    AddInt(m_PendingJobs, jobs);
    m_PendingGroups->EnqueueChain(first->holder, last->holder);
    m_WakeUp.Signal(Minimum(m_ThreadCount, jobs));
}

void JobQueue::PushReady(JobNode* first, JobNode* last)
{
    if (first != nullptr)
        m_ReadyJobs->PushAll(first, last);
}

void JobQueue::AttachToDependency(JobGroup* group, JobNode* first, JobNode* last)
{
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
                first = static_cast<JobNode*>(head);
                last = dependency->lastJob;
                version = dependency->dependencyVersion;
                dependency = dependency->dependency;
                continue;
            }
            if (!dependency->list.Add(first, last, tag + 1))
                PushReady(first, last);
            return;
        }
        if (TagIs(tag, version, -1))
        {
            if (!dependency->list.Add(first, last, tag))
                PushReady(first, last);  // completed meanwhile
            return;
        }
        break;  // completed
    }
    PushReady(first, last);
}

// [SECTION] Running jobs
int JobQueue::StartGroup(JobGroup* group, AtomicNode* head, uint64_t tag, uint32_t delta)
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
                ExecuteJob(first, delta);
                return 1;
            }
            PushReady(second, group->lastJob);
            ExecuteJob(first, delta);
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
    s_GroupPool.Push(group->holder);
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

bool JobQueue::ProcessPendingGroup()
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
        StartGroup(group, head, tag, kQueueReference | 1);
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
    if (TagIs(tag, version, -2) && StartGroup(dependency, head, tag, 1) == 1)
        return;
    while (TagIs(dependency->list.Tag(), version, -1))
    {
        if (AtomicNode* node = m_ReadyJobs->Pop())
        {
            JobNode* job = static_cast<JobNode*>(node);
            JobGroup* owner = job->group;
            if (ExecuteJob(job, 1) && owner == dependency)
                return;
        }
        else
        {
            Thread::Sleep(0);
        }
    }
}

bool JobQueue::ExecuteJob(JobNode* node, uint32_t delta)
{
    AddInt(m_PendingJobs, -1);
    JobGroup* group = node->group;
    JobFunc* combine = group->combine;
    void* combineData = group->combineData;
    if (HasRealDependency(group))
        EnsureDependencyComplete(group);

    RunJobFunction(node);

    uint32_t remaining = SubtractRemaining(group, delta);
    if (combine != nullptr && (remaining & ~kQueueReference) == 1)
    {
        combine(combineData);  // on the thread that finished last
        remaining = SubtractRemaining(group, 1);
    }
    bool completed = false;
    if ((remaining & ~kQueueReference) == 0)
    {
        CompleteGroup(group);
        if (remaining == 0)
            s_GroupPool.Push(group->holder);
        completed = true;
    }
    s_NodePool.Push(node);
    return completed;
}

bool JobQueue::ExecuteReadyJob(JobNode* node)
{
    return ExecuteJob(node, 1);
}

void JobQueue::CompleteGroup(JobGroup* group)
{
    // Only the completing thread moves a started group's tag; dependents added
    // meanwhile keep it.
    uint64_t tag = group->list.Tag();
    AtomicNode* list = group->list.Exchange(tag + 1);

    JobNode* readyFirst = nullptr;
    JobNode* readyLast = nullptr;
    int readyCount = 0;
    JobNode* waiterFirst = nullptr;
    JobNode* waiterLast = nullptr;
    for (AtomicNode* node = list; node != nullptr;)
    {
        AtomicNode* next = node->Next();
        JobNode* job = static_cast<JobNode*>(node);
        if (IsWaiterNode(job))
        {
            SignalWaiter(job->UserData());
            if (waiterFirst == nullptr)
                waiterFirst = job;
            else
                waiterLast->SetNext(job);
            waiterLast = job;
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
        m_ReadyJobs->PushAll(readyFirst, readyLast);
        m_WakeUp.Signal(Minimum(m_ThreadCount, readyCount));
    }
    if (waiterFirst != nullptr)
        s_NodePool.PushAll(waiterFirst, waiterLast);
}

bool JobQueue::ExecuteOneJob()
{
    if (AtomicNode* node = m_ReadyJobs->Pop())
    {
        ExecuteReadyJob(static_cast<JobNode*>(node));
        return true;
    }
    return ProcessPendingGroup();
}

// [SECTION] Waiting
void JobQueue::WaitForJobGroup(JobGroup* group, int32_t version)
{
    if (group == nullptr)
        return;
    uint64_t tag;
    AtomicNode* head = group->list.Load(tag);
    if (TagIs(tag, version, -2) && StartGroup(group, head, tag, 1) == 1)
        return;

    const bool mainThread = Thread::CurrentThreadIsMainThread();
    while (TagIs(group->list.Tag(), version, -1))
    {
        if (AtomicNode* node = m_ReadyJobs->Pop())
        {
            JobNode* job = static_cast<JobNode*>(node);
            JobGroup* owner = job->group;
            if (ExecuteJob(job, 1) && owner == group)
                return;
            continue;
        }
        if (mainThread)
        {
            if (AddWaiter(group, version))
                t_Waiter->semaphore.Wait();
        }
        else
        {
            Thread::Sleep(0);
        }
    }
}

// [SECTION] Workers
void* JobQueue::WorkLoop(void* data)
{
    JobQueue* queue = static_cast<JobQueue*>(data);
    AddInt(queue->m_ActiveWorkers, 1);
    while (LoadInt(queue->m_QuitState) != kQuitNow)
    {
        if (AtomicNode* node = queue->m_ReadyJobs->Pop())
        {
            queue->ExecuteReadyJob(static_cast<JobNode*>(node));
            continue;
        }
        if (queue->ProcessPendingGroup())
            continue;
        if (LoadInt(queue->m_QuitState) == kQuitWhenIdle)
            break;
        if (LoadInt(queue->m_PendingJobs) < LoadInt(queue->m_ActiveWorkers))
        {
            AddInt(queue->m_ActiveWorkers, -1);
            queue->m_WakeUp.Wait();
            AddInt(queue->m_ActiveWorkers, 1);
        }
        else
        {
            Thread::Sleep(0);
        }
    }
    AddInt(queue->m_ActiveWorkers, -1);
    return nullptr;
}
