#pragma once
// [SECTION] The background worker
// A second job queue of 16 lowest-priority threads ("BackgroundWorker") for slow work
// that must not hold up the main queue (asset-bundle loading, online services, video),
// and a queue of callbacks that the main thread runs once per frame.

#include "Runtime/Core/Jobs/JobTypes.h"

class AtomicQueue;
class AtomicStack;
class JobQueue;

class BackgroundWorker
{
public:
    BackgroundWorker();
    // Lets the workers finish the ready work, then drops callbacks still posted
    // without calling them.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // One queued job on the background queue after dependsOn (cleared = no dependency).
    JobFence ScheduleJob(JobFunc* function, void* userData, const JobFence& dependsOn = JobFence());

    // Any thread: function(userData) runs on the main thread in the next
    // ExecuteMainThreadJobs, in posting order.
    void PostToMainThread(JobFunc* function, void* userData);
    // Main thread, once per frame: runs every posted callback, also those posted while it runs.
    void ExecuteMainThreadJobs();

    JobQueue& GetQueue() { return *m_Queue; }

private:
    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadCallbacks;  // nodes whose first payload word is a callback record
    AtomicStack* m_FreeCallbackNodes;    // each still carrying a record
};
