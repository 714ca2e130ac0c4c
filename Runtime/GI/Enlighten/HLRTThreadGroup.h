#pragma once
// [SECTION] The GI kit's worker threads: HLRTThreadGroup runs one kit task per worker on
// engine threads named "EnlightenWorker" at priority 1 (below normal) and blocks Execute's
// caller until every worker is done. Each worker has two semaphores: work available (the
// caller signals it after storing the task) and work done (the worker signals it after
// clearing the task); they order every access to the task, so no lock is used.
// The kit is the only caller of Start, Stop, Release and Execute, from one thread.
// Console lines: "Setting up %d worker threads for Enlighten.\n" at Start and, from each
// worker, "  Thread -> id: %llx -> priority: %d \n".
//
// HLRTManager is the kit's multithreaded update manager with the engine's system factory.

#include <stdint.h>

#include "Platform/GIKit/GIKitThreads.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Thread;
class Semaphore;

struct HLRTWorkerContext
{
    Thread* thread;
    const gikit::Task* task;  // null when idle
    Semaphore* workAvailable;
    Semaphore* workDone;
};

class HLRTThreadGroup : public gikit::IThreadGroup
{
public:
    explicit HLRTThreadGroup(int32_t threadCount);
    ~HLRTThreadGroup() override;
    HLRTThreadGroup(const HLRTThreadGroup&) = delete;
    HLRTThreadGroup& operator=(const HLRTThreadGroup&) = delete;

    void Release() override;  // destroys and frees in the GI label
    void Start() override;    // stops first, then makes and starts the workers
    void Stop() override;     // joins every worker; nothing when never started
    int32_t GetNumThreads() override { return m_ThreadCount; }
    void Execute(const gikit::Task* tasks) override;

    // For tests: the worker's thread, null while stopped.
    const Thread* GetWorkerThread(int32_t i) const { return i >= 0 && size_t(i) < m_Threads.size() ? m_Threads[i] : nullptr; }

private:
    static void* WorkerEntry(void* context);

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<HLRTWorkerContext*> m_Contexts;
};

// A new group in the GI label with that many threads, not started.
HLRTThreadGroup* CreateThreadGroup(int32_t threadCount);

// Threads for the realtime GI solver: the active graphics tier's realtimeGICPUUsage share
// of the processors, 1..processorCount.
int32_t CalculateWorkerThreadCount(int32_t processorCount);
// The same for a given usage in percent (negative read as 0, above 100 as 100).
int32_t WorkerThreadCountForUsage(int32_t processorCount, int32_t usagePercent);

class HLRTManager : public gikit::MultithreadCpuUpdateManager
{
public:
    using gikit::MultithreadCpuUpdateManager::MultithreadCpuUpdateManager;
    // Made through the kit's allocator (Release frees it there); null when it cannot be had.
    static HLRTManager* Create(const gikit::UpdateManagerProperties& properties);

    // An AtlasedSystem with no atlas textures attached.
    gikit::BaseSystem* CreateSystem(const gikit::InputWorkspace* workspace, const gikit::PrecomputedVisibilityData* visibility) override;
};
