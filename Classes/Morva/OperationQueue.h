#pragma once
// [SECTION] A named operation queue: operations run in the order they were added on at most
// a given number of workers, started through the engine's Thread when work arrives and no
// worker is idle. Workers live as long as the process. Any thread may add operations.

#include <stddef.h>

struct OperationQueueState;

class OperationQueue
{
public:
    // name is kept by pointer (a literal); maxConcurrent of 0 or less is taken as 1.
    OperationQueue(const char* name, int maxConcurrent);
    ~OperationQueue();  // only for queues that never started a worker (tests)
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // A null function is refused with an error.
    void AddOperation(void (*fn)(void*), void* data);
    const char* GetName() const { return m_Name; }
    int GetMaxConcurrent() const { return m_MaxConcurrent; }
    int GetThreadCount() const;
    // Waits, up to timeoutSeconds, until no operation is pending or running; whether it came.
    bool WaitUntilIdle(double timeoutSeconds);

private:
    static void* WorkerMain(void* queue);

    const char* m_Name;
    int m_MaxConcurrent;
    OperationQueueState* m_State;
};
