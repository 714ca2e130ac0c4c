#pragma once
// [SECTION] The cloud job scheduler: the one private worker thread on which a service
// handler's producer, dispatcher and file reads do all their work. One worker, so jobs never
// run side by side and need no locks of their own; no order is promised between jobs waiting
// at the same time (the queue's ready list is last-in first-out): callers order work through
// their own state.
//
// The worker: queue "CloudJobScheduler", thread "Worker Thread", priority 1 (below normal), 32
// KiB of stack (eight times that under the address sanitizer, whose frames are larger) on top
// of the thread-local block and guard page the C library takes from it, no affinity.
// Stop drains: every queued job runs, jobs queued by jobs during the drain included, then the
// caller joins the worker. A scheduler may start again after a stop.
//
// Start and Stop on the main thread; ScheduleJob from the main thread or from jobs, only
// between Start and Stop. The scheduler never owns a job's user data.

#include <stddef.h>

class JobQueue;

namespace MorvaEngine
{
namespace CloudWebService
{
    typedef void CloudJobFunction(void* userData);

    class ICloudJobScheduler
    {
    public:
        virtual bool Start() = 0;
        virtual bool Stop() = 0;
        virtual bool ScheduleJob(CloudJobFunction* function, void* userData) = 0;
        virtual ~ICloudJobScheduler() {}
    };

    class CloudJobScheduler : public ICloudJobScheduler
    {
    public:
        enum : int
        {
            kWorkerThreads = 1,
            kQueueFlags = 2,        // as the background worker's queue
            kWorkerPriority = 1,    // below normal
        };

        CloudJobScheduler() = default;
        ~CloudJobScheduler() override;  // stops a started scheduler
        CloudJobScheduler(const CloudJobScheduler&) = delete;
        CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

        // False, changing nothing, when already started.
        bool Start() override;
        // False when not started; otherwise drains and joins the worker.
        bool Stop() override;
        // Always true.
        bool ScheduleJob(CloudJobFunction* function, void* userData) override;

        bool IsStarted() const { return m_Started; }
        // The stack size the worker is created with (measured once).
        static size_t GetWorkerStackBytes();

    private:
        bool m_Started = false;
        JobQueue* m_Queue = nullptr;
    };
}
}
