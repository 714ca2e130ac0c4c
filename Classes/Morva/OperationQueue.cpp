/*
 * Runs queued function-and-data pairs on worker threads started on demand, up to a fixed maximum.
 * AddOperation queues an entry under the lock and then posts one semaphore count; a worker waits
 * for a count, takes the oldest entry and runs it. With several workers, entries start in order
 * but may finish out of order. The idle count, guarded by the same lock, decides both when another
 * worker is needed and when WaitUntilIdle succeeds. Workers never leave their loop.
 */
#include "Classes/Morva/OperationQueue.h"

#include <pthread.h>
#include <signal.h>

#include <deque>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

struct OperationQueueState
{
    struct Operation
    {
        void (*fn)(void*);
        void* data;
    };
    Mutex lock;
    Semaphore work;
    std::deque<Operation> pending;
    std::vector<Thread*> threads;
    int idle = 0;
};

OperationQueue::OperationQueue(const char* name, int maxConcurrent)
    : m_Name(name), m_MaxConcurrent(maxConcurrent > 0 ? maxConcurrent : 1), m_State(new OperationQueueState)
{
}

OperationQueue::~OperationQueue()
{
    if (!m_State->threads.empty())
    {
        // Running workers still use the state: it stays.
        ErrorString("An operation queue with workers cannot be destroyed");
        return;
    }
    delete m_State;
}

void OperationQueue::AddOperation(void (*fn)(void*), void* data)
{
    FAIL_IF_RET(fn == nullptr, , "OperationQueue::AddOperation: null operation");
    OperationQueueState& state = *m_State;
    bool startWorker = false;
    {
        Mutex::AutoLock lock(state.lock);
        state.pending.push_back({fn, data});
        // Operations already waiting for an idle worker count against it.
        startWorker = (int)state.pending.size() > state.idle && (int)state.threads.size() < m_MaxConcurrent;
        // With one idle worker, a first operation gives 1 > 1 and starts nothing; a second, added
        // before that worker wakes, gives 2 > 1 and starts another if the maximum allows.
        if (startWorker)
        {
            Thread* thread = new Thread;
            thread->SetName(m_Name);
            state.threads.push_back(thread);
            if (!thread->Run(&OperationQueue::WorkerMain, this))
            {
                state.threads.pop_back();
                delete thread;
                // The entry stays queued and is still signalled, so an existing worker, or one
                // started by a later call, will run it.
                if (state.threads.empty())
                    ErrorString("An operation queue could not start a worker");
            }
        }
    }
    state.work.Signal();
}

int OperationQueue::GetThreadCount() const
{
    Mutex::AutoLock lock(m_State->lock);
    return (int)m_State->threads.size();
}

bool OperationQueue::WaitUntilIdle(double timeoutSeconds)
{
    const double pollSeconds = 0.001;
    for (double waited = 0.0;; waited += pollSeconds)
    {
        {
            Mutex::AutoLock lock(m_State->lock);
            // An empty queue is not enough, since a worker may still be running the last entry.
            // With no workers and nothing pending, 0 == 0 succeeds at once.
            if (m_State->pending.empty() && m_State->idle == (int)m_State->threads.size())
                return true;
        }
        if (waited >= timeoutSeconds)
            return false;
        Thread::Sleep(pollSeconds);
    }
}

void* OperationQueue::WorkerMain(void* queue)
{
    OperationQueueState& state = *static_cast<OperationQueue*>(queue)->m_State;
    // Operations write to sockets: a peer that hangs up gives an error, not the end of the process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    for (;;)
    {
        {
            Mutex::AutoLock lock(state.lock);
            ++state.idle;
        }
        state.work.Wait();
        OperationQueueState::Operation operation;
        {
            Mutex::AutoLock lock(state.lock);
            --state.idle;
            if (state.pending.empty())
                continue;
            operation = state.pending.front();
            state.pending.pop_front();
        }
        // Called with the lock released, so an operation may itself add to this queue.
        operation.fn(operation.data);
    }
    return nullptr;
}
