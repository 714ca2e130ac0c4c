#include "Runtime/Core/Managers/AsyncReadManager.h"

#include <sched.h>
#include <time.h>

#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
    // Guards the instance pointer, the queue and every request's status and waiting flag.
    // Static, so it outlives the instance; never destroyed, as the read thread may still
    // complete a request while the process exits.
    LastingMutex s_Lock;
    AsyncReadManager* s_Manager;

    enum { kInitialQueueCapacity = 16 };

    // Both sides spin this long before they sleep: a caller reading block after block
    // submits again at once, and a warm read is done within it, so neither pays for a
    // wake-up then.
    const int64_t kSpinNanoseconds = 50000;
    // A waiter spins longer for a larger request: a warm read copies about a byte per
    // nanosecond at the least, and a sleep then a wake-up would cost more than the rest of
    // the copy. Capped, so that a cold read is waited for asleep.
    const int64_t kMaxWaitSpinNanoseconds = 1000000;

    int64_t WaitSpinNanoseconds(uint64_t size)
    {
        const uint64_t extra = size < static_cast<uint64_t>(kMaxWaitSpinNanoseconds) ? size : kMaxWaitSpinNanoseconds;
        return kSpinNanoseconds + static_cast<int64_t>(extra);
    }
    // Tries of the read lock, while a waiter reads its own request, before the reader
    // thread sleeps on it: a few microseconds.
    const unsigned kReadLockSpins = 256;

    int64_t MonotonicNanoseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // Spins until done() answers true or the time is up; answers done(). After the first
    // short stretch it yields, so a partner that shares the core still gets to run.
    template<class Condition>
    bool SpinUntil(Condition done, int64_t spinNanoseconds = kSpinNanoseconds)
    {
        if (done())
            return true;  // a block read ahead in time: no clock read
        const int64_t start = MonotonicNanoseconds();
        for (unsigned spin = 1;; ++spin)
        {
            if (done())
                return true;
            if (spin < 256)
                AtomicSpinHint();
            else
                sched_yield();
            if ((spin & 15) == 0 && MonotonicNanoseconds() - start > spinNanoseconds)
                return done();
        }
    }

    // The queue lock on the paths of a hand-over: whoever holds it does so for a few
    // loads and stores, so a second thread tries a while before it sleeps. Sleeping there
    // would cost both sides a system call, and more than the read of a warm block.
    const unsigned kQueueLockSpins = 512;

    class SpinningLock
    {
    public:
        explicit SpinningLock(Mutex& mutex) : m_Mutex(mutex)
        {
            for (unsigned spin = 0; !m_Mutex.TryLock(); ++spin)
            {
                if (spin == kQueueLockSpins)
                {
                    m_Mutex.Lock();
                    break;
                }
                AtomicSpinHint();
            }
        }
        ~SpinningLock() { m_Mutex.Unlock(); }
        SpinningLock(const SpinningLock&) = delete;
        SpinningLock& operator=(const SpinningLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    void StoreStatus(FileReadRequest& request, int32_t status)
    {
        __atomic_store_n(&request.status, status, __ATOMIC_RELEASE);
    }
}

FileReadRequest::FileReadRequest()
    : buffer(nullptr), size(0), offset(0), status(kFileReadNotQueued), kind(kFileReadBytes), waiting(false)
{
}

AsyncReadManager::AsyncReadManager()
    : m_Pending(kMemFile), m_Taken(kMemFile), m_PendingCount(0), m_BatchesHeld(false), m_Cache(kMemFile)
{
    m_Pending.reserve(kInitialQueueCapacity);
    m_Taken.reserve(kInitialQueueCapacity);
    m_Thread.SetName("AsyncReadManager");
}

AsyncReadManager::~AsyncReadManager() = default;

void AsyncReadManager::Submit(FileReadRequest& request)
{
    SpinningLock lock(s_Lock);
    if (s_Manager == nullptr)
    {
        StoreStatus(request, kFileReadFailed);
        return;
    }
    StoreStatus(request, kFileReadQueued);
    s_Manager->m_Pending.PushBack(&request);
    __atomic_store_n(&s_Manager->m_PendingCount, static_cast<uint32_t>(s_Manager->m_Pending.size()), __ATOMIC_RELEASE);
    // Signalled under the lock: shut-down takes the instance away under it, so the
    // semaphore still exists here.
    s_Manager->m_WakeUp.Signal();
}

bool AsyncReadManager::TryReadDirectly(FileReadRequest& request)
{
    AsyncReadManager* manager;
    {
        SpinningLock lock(s_Lock);
        manager = s_Manager;
        // Requests before this one, or one being read, keep it in the queue: the order holds.
        if (manager == nullptr || manager->m_Pending.empty() || manager->m_Pending[0] != &request ||
            !manager->m_ReadLock.TryLock())
            return false;
        manager->m_Pending.erase(manager->m_Pending.begin());
        __atomic_store_n(&manager->m_PendingCount, static_cast<uint32_t>(manager->m_Pending.size()), __ATOMIC_RELEASE);
        // Its wake-up signal is not needed any more; when the reader thread took it already,
        // it just finds nothing to take.
        manager->m_WakeUp.TryWait();
    }
    // Shut-down takes the read lock before it closes the files and frees the instance.
    manager->Execute(request);
    manager->m_ReadLock.Unlock();
    return true;
}

void AsyncReadManager::WaitForCompletion(FileReadRequest& request)
{
    if (request.GetStatus() != kFileReadQueued || TryReadDirectly(request))
        return;
    if (SpinUntil([&request] { return request.GetStatus() != kFileReadQueued; }, WaitSpinNanoseconds(request.size)))
        return;
    {
        Mutex::AutoLock lock(s_Lock);
        if (request.GetStatus() != kFileReadQueued)
            return;
        request.waiting = true;
    }
    request.done.Wait();
    Mutex::AutoLock lock(s_Lock);
    request.waiting = false;
}

void AsyncReadManager::CloseCachedFile(const core::string& path)
{
    FileReadRequest request;
    request.path = path;
    request.kind = kFileReadCloseFile;
    Submit(request);
    WaitForCompletion(request);
}

bool AsyncReadManager::IsRunning()
{
    Mutex::AutoLock lock(s_Lock);
    return s_Manager != nullptr;
}

void AsyncReadManager::Complete(FileReadRequest& request, int32_t status)
{
    SpinningLock lock(s_Lock);
    // Read before the status is published: a caller that sees it done without waiting may
    // free the request at once. One that waits stays blocked until the signal.
    const bool wake = request.waiting;
    StoreStatus(request, status);
    if (wake)
        request.done.Signal();
}

void* AsyncReadManager::ThreadEntry(void* self)
{
    static_cast<AsyncReadManager*>(self)->ReadLoop();
    return nullptr;
}

void AsyncReadManager::ReadLoop()
{
    // Signals of requests already handled that the semaphore still counts: one batch may
    // take several requests. While there are any, the wait returns at once: no spinning.
    size_t unconsumedSignals = 0;
    for (;;)
    {
        if (unconsumedSignals == 0)
            SpinUntil([this] { return __atomic_load_n(&m_PendingCount, __ATOMIC_ACQUIRE) != 0 || m_Thread.IsQuitSignaled(); });
        m_WakeUp.Wait();
        if (m_Thread.IsQuitSignaled())
            break;
        // Before the batch is taken, so that a waiter reading its own request directly
        // cannot overtake requests of an earlier batch. A direct read is short: wait for it
        // without sleeping, so that its end wakes nobody.
        while (__atomic_load_n(&m_BatchesHeld, __ATOMIC_ACQUIRE))
        {
            if (m_Thread.IsQuitSignaled())
                return;
            sched_yield();
        }
        // A short read is over within the spin; a long one is waited for asleep, so that
        // the reading thread keeps its core to itself.
        unsigned spin = 0;
        while (!m_ReadLock.TryLock())
        {
            if (++spin == kReadLockSpins)
            {
                m_ReadLock.Lock();
                break;
            }
            AtomicSpinHint();
        }
        {
            SpinningLock lock(s_Lock);
            m_Taken.swap(m_Pending);
            __atomic_store_n(&m_PendingCount, 0u, __ATOMIC_RELEASE);
        }
        // Every taken request was signalled; this wait consumed one signal.
        unconsumedSignals += m_Taken.size();
        if (unconsumedSignals != 0)
            --unconsumedSignals;
        for (FileReadRequest* request : m_Taken)
            Execute(*request);
        m_Taken.clear();
        m_ReadLock.Unlock();
    }
}

void AsyncReadManager::Execute(FileReadRequest& request)
{
    switch (request.kind)
    {
        case kFileReadCloseAllFiles:
            m_Cache.CloseAll();
            Complete(request, kFileReadComplete);
            return;
        case kFileReadCloseFile:
            m_Cache.Close(request.path);
            Complete(request, kFileReadComplete);
            return;
        case kFileReadBytes:
        {
            File* file = m_Cache.Open(request.path);
            if (file == nullptr)
            {
                Complete(request, kFileReadFailed);
                return;
            }
            const uint64_t read = file->ReadAt(request.offset, request.buffer, request.size);
            Complete(request, read == request.size ? kFileReadComplete : kFileReadFailed);
            return;
        }
        default:
            Complete(request, kFileReadFailed);
            return;
    }
}

void AsyncReadManager::Stop()
{
    m_WakeUp.Signal();
    m_Thread.WaitForExit(false);  // the quit request was set when the instance was taken away
    // A waiter may still be reading its own request: it holds the read lock until it is done.
    m_ReadLock.Lock();
    m_Cache.CloseAll();
    m_ReadLock.Unlock();

    // Nothing can queue any more; whoever still waits is released with a failure.
    Mutex::AutoLock lock(s_Lock);
    for (FileReadRequest* request : m_Pending)
        Complete(*request, kFileReadFailed);
    m_Pending.clear();
}

void AsyncReadManagerTestAccess::HoldReaderThread(bool held)
{
    Mutex::AutoLock lock(s_Lock);
    if (s_Manager != nullptr)
        __atomic_store_n(&s_Manager->m_BatchesHeld, held, __ATOMIC_RELEASE);
}

void CreateAsyncReadManager()
{
    Mutex::AutoLock lock(s_Lock);
    if (s_Manager != nullptr)
        return;
    AsyncReadManager* manager = MORVA_NEW_ALIGNED(AsyncReadManager, kMemFile, 16)();
    // Without its thread nothing would ever complete: then there is no manager at all and
    // requests fail at once.
    if (!manager->m_Thread.Run(&AsyncReadManager::ThreadEntry, manager))
    {
        manager->~AsyncReadManager();
        DeleteWithLabel(manager, kMemFile);
        return;
    }
    s_Manager = manager;
}

void DestroyAsyncReadManager()
{
    AsyncReadManager* manager;
    {
        Mutex::AutoLock lock(s_Lock);
        manager = s_Manager;
        if (manager == nullptr)
            return;
        // Before the instance is taken away, so that once IsRunning answers false the
        // thread takes no further batch.
        manager->m_Thread.SignalQuit();
        s_Manager = nullptr;
    }
    manager->Stop();
    manager->~AsyncReadManager();
    DeleteWithLabel(manager, kMemFile);
}
