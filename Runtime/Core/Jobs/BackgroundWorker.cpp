/*
 * Runs slow jobs on a separate low-priority job queue and carries callbacks back to the main
 * thread. A posted callback travels in a node with a record attached; after it has run, both go to
 * a free stack for the next post. Nodes and records are therefore allocated only when that stack
 * is empty, and freed only in the destructor.
 */
#include "Runtime/Core/Jobs/BackgroundWorker.h"


#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    const int kBackgroundThreads = 16;
    const uint64_t kBackgroundScratchBytes = 32768;

    struct MainThreadCallback
    {
        JobFunc* function;
        void* userData;
    };

    // The node's words are stored atomically, as the queue reads them (see AtomicNode).
    AtomicNode* NewCallbackNode(MainThreadCallback* record)
    {
        AtomicNode* node = (AtomicNode*)AllocateOrAbort(sizeof(AtomicNode), 16, kMemThread, __FILE__, __LINE__);
        node->SetNext(nullptr);
        node->SetData(0, record);
        node->SetData(1, nullptr);
        node->SetData(2, nullptr);
        return node;
    }
}

BackgroundWorker::BackgroundWorker()
    : m_Queue(MORVA_NEW(JobQueue, kMemJobScheduler)(kBackgroundThreads, kBackgroundScratchBytes, -1, 2,
                                                     "BackgroundWorker", "BackgroundWorker"))
    , m_MainThreadCallbacks(CreateAtomicQueue())
    , m_FreeCallbackNodes(CreateAtomicStack())
{
    m_Queue->SetThreadsPriority(kThreadPriorityLow);
}

BackgroundWorker::~BackgroundWorker()
{
    // The threads must be gone before the callbacks are drained, since a job still running may
    // post another one.
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    MORVA_DELETE(m_Queue, kMemJobScheduler);
    m_Queue = nullptr;

    // Moving unrun callbacks to the free stack leaves one list on which every node has its record
    // to free.
    while (AtomicNode* node = m_MainThreadCallbacks->Dequeue())
        m_FreeCallbackNodes->Push(node);
    for (AtomicNode* node = m_FreeCallbackNodes->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->Next();
        FreeWithLabel(node->Data(0), kMemThread);
        DeleteAtomicNode(node);
        node = next;
    }
    // The queue's dummy only repeats a record that a freed node carried.
    DestroyAtomicQueue(m_MainThreadCallbacks);
    DestroyAtomicStack(m_FreeCallbackNodes);
}

JobFence BackgroundWorker::ScheduleJob(JobFunc* function, void* userData, const JobFence& dependsOn)
{
    JobGroup* group = m_Queue->CreateJobGroup(1, dependsOn);
    // The job must be filled in before ScheduleGroup, after which a worker may run it at once.
    // Flags of 0 mean a plain call with userData, without an index.
    group->FirstJob()->Set((void*)function, userData, 0);
    return m_Queue->ScheduleGroup(group, kJobScheduleQueued);
}

void BackgroundWorker::PostToMainThread(JobFunc* function, void* userData)
{
    AtomicNode* node = m_FreeCallbackNodes->Pop();
    MainThreadCallback* record;
    if (node != nullptr)
    {
        record = static_cast<MainThreadCallback*>(node->Data(0));
    }
    else
    {
        // From kMemThread with alignment 16: the queue may free it as its dummy.
        record = (MainThreadCallback*)AllocateOrAbort(sizeof(MainThreadCallback), 16, kMemThread, __FILE__, __LINE__);
        node = NewCallbackNode(record);
    }
    // Written before Enqueue, which hands the record to the main thread.
    record->function = function;
    record->userData = userData;
    m_MainThreadCallbacks->Enqueue(node);
}

void BackgroundWorker::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = m_MainThreadCallbacks->Dequeue())
    {
        // The record is read from the dequeued node because the queue may hand back a different
        // node than the one enqueued with it.
        MainThreadCallback* record = static_cast<MainThreadCallback*>(node->Data(0));
        record->function(record->userData);
        // Recycled only after the call, so a callback that posts gets another record. One that
        // always reposts itself would keep this loop running.
        m_FreeCallbackNodes->Push(node);
    }
}
