// [SECTION] The thread pool: a managed queue of work items under an engine mutex, a
// semaphore counting them, and engine threads that take them one by one.
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

using namespace quorax;
using System::Threading::ThreadPool;
using System::Threading::WaitCallback;

namespace System::Threading
{
    class WorkItem final : public Object
    {
        QUORAX_CLASS(WorkItem, "System.Threading", "WorkItem", Object)

    public:
        WorkItem(Ref<WaitCallback> callback, Ref<Object> state) : m_Callback(callback), m_State(state) {}
        Ref<WaitCallback> m_Callback;
        Ref<Object> m_State;
    };
}

namespace
{
    using System::Threading::WorkItem;
    using WorkQueue = System::Collections::Generic::Queue<Ref<WorkItem>>;

    constexpr int kMaxWorkers = 64;

    // One pool per process. The queue is managed: its pointer sits in static storage, a root.
    // The lock is never destroyed: a socket poller still running at exit may hand a
    // completion on while static destructors run.
    Mutex& PoolMutex()
    {
        static Mutex* s_Mutex = MORVA_NEW(Mutex, kMemThread)();
        return *s_Mutex;
    }
    WorkQueue* s_Queue;
    Semaphore* s_Wake;  // one signal per queued item, and one per worker to end
    ::Thread* s_Workers[kMaxWorkers];
    int32_t s_WorkerCount;
    bool s_Quit;

    void RunItem(const Ref<WorkItem>& item)
    {
        try
        {
            item->m_Callback->Invoke(item->m_State);
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            QuoraxReportUnhandledException(wrapper.Exception().GetObject());
            ErrorString("A thread-pool work item raised an exception; the worker goes on with the next item.");
        }
    }

    void* Worker(void*)
    {
        QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
        for (;;)
        {
            s_Wake->Wait();
            Ref<WorkItem> item;
            {
                Mutex::AutoLock lock(PoolMutex());
                if (s_Queue->get_Count() == 0)
                {
                    if (s_Quit)
                        break;
                    continue;
                }
                item = s_Queue->Dequeue();
            }
            RunItem(item);
        }
        System::Threading::Thread::ForgetCurrentThread();
        QuoraxThreadDetach(attached);
        return nullptr;
    }

    // Under PoolMutex().
    void StartPoolLocked()
    {
        if (s_WorkerCount > 0)
            return;
        if (s_Queue == nullptr)
            s_Queue = New<WorkQueue>().Get();
        s_Wake = MORVA_NEW(Semaphore, kMemThread)();
        s_Quit = false;
        const int processors = GetProcessorCount();
        const int32_t count = processors < 2 ? 2 : (processors > kMaxWorkers ? kMaxWorkers : processors);
        for (int32_t i = 0; i < count; ++i)
        {
            ::Thread* worker = MORVA_NEW(::Thread, kMemThread)();
            worker->SetName("Quorax Pool");
            if (!worker->Run(&Worker, nullptr))
            {
                MORVA_DELETE(worker, kMemThread);
                continue;
            }
            s_Workers[s_WorkerCount++] = worker;
        }
        // Items left over from before a shut-down.
        for (int32_t i = 0; i < s_Queue->get_Count(); ++i)
            s_Wake->Signal();
    }
}

bool ThreadPool::QueueUserWorkItem(Ref<WaitCallback> callBack) { return QueueUserWorkItem(callBack, Ref<Object>()); }

bool ThreadPool::QueueUserWorkItem(Ref<WaitCallback> callBack, Ref<Object> state)
{
    if (callBack.Get() == nullptr)
        ThrowArgumentNull("callBack");
    Ref<WorkItem> item = New<WorkItem>(callBack, state);
    Mutex::AutoLock lock(PoolMutex());
    StartPoolLocked();
    if (s_WorkerCount == 0)
    {
        ErrorString("The thread pool could not start a worker; the work item was not queued.");
        return false;
    }
    s_Queue->Enqueue(item);
    s_Wake->Signal();
    return true;
}

int32_t ThreadPool::GetWorkerCount()
{
    Mutex::AutoLock lock(PoolMutex());
    return s_WorkerCount;
}

void ThreadPool::Shutdown()
{
    ::Thread* workers[kMaxWorkers];
    int32_t count;
    Semaphore* wake;
    {
        Mutex::AutoLock lock(PoolMutex());
        if (s_WorkerCount == 0 || s_Quit)
            return;  // not running, or another thread is shutting it down
        s_Quit = true;
        count = s_WorkerCount;
        for (int32_t i = 0; i < count; ++i)
        {
            workers[i] = s_Workers[i];
            s_Wake->Signal();
        }
        wake = s_Wake;
    }
    // Each worker ends at the first wake-up that finds the queue empty.
    for (int32_t i = 0; i < count; ++i)
    {
        workers[i]->WaitForExit(false);
        MORVA_DELETE(workers[i], kMemThread);
    }
    Mutex::AutoLock lock(PoolMutex());
    s_WorkerCount = 0;
    s_Wake = nullptr;
    s_Quit = false;
    MORVA_DELETE(wake, kMemThread);
}

QUORAX_REGISTER(System::Threading::WaitCallback, kCorlib)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(System::Threading::ThreadPool, kCorlib)
{
    QUORAX_OVERLOAD(QueueUserWorkItem, bool(Ref<WaitCallback>));
    QUORAX_OVERLOAD(QueueUserWorkItem, bool(Ref<WaitCallback>, Ref<System::Object>));
}
