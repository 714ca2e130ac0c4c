#pragma once
// The job system as a benchmark needs it, whatever ran before: none (the engine's code then
// runs on the calling thread alone), the default worker count, or a given one. It is started
// only when no queue of that size runs already, and stopped only for a benchmark that runs
// without one, so benchmarks of one worker count share one start in any order.
#include "Runtime/Core/Jobs/Jobs.h"

namespace benchjobs
{
    enum : int { kNoJobSystem = 0, kDefaultWorkers = -1 };

    // The worker count InitializeJobSystem picks by itself, read once from a queue it started.
    inline int DefaultWorkerCount()
    {
        static int count = 0;
        if (count == 0)
        {
            const bool running = GetJobQueue() != nullptr;
            const int before = running ? GetJobQueueThreadCount() : 0;
            if (running)
                ShutdownJobSystem();
            InitializeJobSystem();
            count = GetJobQueueThreadCount();
            ShutdownJobSystem();
            if (running)
                InitializeJobSystem(before);
        }
        return count;
    }

    // workers: kNoJobSystem, kDefaultWorkers or a count from 1 to 128.
    inline void UseWorkers(int workers)
    {
        if (workers == kDefaultWorkers)
            workers = DefaultWorkerCount();
        const bool running = GetJobQueue() != nullptr;
        if (running && workers != kNoJobSystem && GetJobQueueThreadCount() == workers)
            return;
        if (running)
            ShutdownJobSystem();
        if (workers != kNoJobSystem)
            InitializeJobSystem(workers);
    }
}
