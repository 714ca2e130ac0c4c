/*
 * Runs a batch of kit tasks on a fixed set of long-lived threads and works out how many threads to
 * use. Start makes a context per worker, Execute fills the contexts, wakes the workers and waits
 * for them, and Stop sets the quit flag, wakes and joins them before freeing anything. One
 * semaphore wakes a worker both for work and for quitting, so the worker checks the flag after
 * each wake-up.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include <new>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

namespace
{
    const char* const kHLRTWorkerName = "EnlightenWorker";
    constexpr int32_t kHLRTFullUsagePercent = 100;
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount), m_Threads(kMemDynamicArray), m_Contexts(kMemDynamicArray)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    Stop();
    m_Threads.free_memory();
    m_Contexts.free_memory();
}

void HLRTThreadGroup::Release()
{
    MORVA_DELETE(this, kMemGI);
}

void HLRTThreadGroup::Start()
{
    // Joins and frees any earlier workers, whose pointers would be lost in the refill below.
    Stop();
    // A count of zero or less makes no workers.
    const size_t count = m_ThreadCount > 0 ? size_t(m_ThreadCount) : 0;
    m_Threads.resize(count, nullptr);
    m_Contexts.resize(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        m_Threads[i] = MORVA_NEW(Thread, kMemGI)();
        HLRTWorkerContext* context = MORVA_NEW(HLRTWorkerContext, kMemGI)();
        context->thread = nullptr;
        context->task = nullptr;
        context->workAvailable = MORVA_NEW(Semaphore, kMemGI)();
        context->workDone = MORVA_NEW(Semaphore, kMemGI)();
        m_Contexts[i] = context;
    }
    PrintfConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (size_t i = 0; i < count; ++i)
    {
        HLRTWorkerContext* context = m_Contexts[i];
        context->task = nullptr;
        // Filled in before Run, because the worker reads its thread from the context as soon as it
        // starts.
        context->thread = m_Threads[i];
        context->workAvailable->Reset();
        m_Threads[i]->SetName(kHLRTWorkerName);
        // Set before the start, which applies it: the worker setting its own priority would
        // race with Run still filling in the thread's handle.
        m_Threads[i]->SetPriority(kThreadPriorityBelowNormal);
        m_Threads[i]->Run(WorkerEntry, context, 0, -1);
    }
}

void HLRTThreadGroup::Stop()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        if (!thread)
            continue;
        // The quit flag must be set before the wake-up; a worker woken first could see no quit and
        // go back to waiting, and the join below would hang.
        thread->SignalQuit();
        m_Contexts[i]->workAvailable->Signal();
        thread->WaitForExit(false);
    }
    // Freed only after the first loop has joined the threads, since a running worker still uses
    // its context and semaphores.
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (m_Threads[i])
            MORVA_DELETE(m_Threads[i], kMemGI);
        m_Threads[i] = nullptr;
        if (HLRTWorkerContext* context = m_Contexts[i])
        {
            MORVA_DELETE(context->workAvailable, kMemGI);
            MORVA_DELETE(context->workDone, kMemGI);
            MORVA_DELETE(context, kMemGI);
        }
        m_Contexts[i] = nullptr;
    }
}

// Worker i runs tasks[i], so the array needs an entry for each worker. Only pointers are stored,
// and the array must stay valid until this returns.
void HLRTThreadGroup::Execute(const gikit::Task* tasks)
{
    for (size_t i = 0; i < m_Contexts.size(); ++i)
    {
        HLRTWorkerContext* context = m_Contexts[i];
        if (!context)
            continue;
        context->task = &tasks[i];
        // Reset before the wake-up: a fast worker could otherwise finish first and have its done
        // signal wiped, leaving the wait below stuck.
        context->workDone->Reset();
        context->workAvailable->Signal();
    }
    for (size_t i = 0; i < m_Contexts.size(); ++i)
        if (m_Contexts[i])
            m_Contexts[i]->workDone->Wait();
}

void* HLRTThreadGroup::WorkerEntry(void* data)
{
    HLRTWorkerContext* context = static_cast<HLRTWorkerContext*>(data);
    Thread* thread = context->thread;
    if (HasCommandLineArgument("verbose"))
        PrintfConsole("  Thread -> id: %llx -> priority: %d \n", (unsigned long long)Thread::GetCurrentThreadID(), thread->GetPriority());
    while (!thread->IsQuitSignaled())
    {
        context->workAvailable->Wait();
        if (thread->IsQuitSignaled())
            return nullptr;
        if (context->task)
            gikit::RunTask(*context->task);
        // The task and the wake-up are cleared before done is signalled. After that signal Execute
        // may return and be called again, and a late clear would wipe the new task or its signal.
        context->task = nullptr;
        context->workAvailable->Reset();
        context->workDone->Signal();
    }
    return nullptr;
}

HLRTThreadGroup* CreateThreadGroup(int32_t threadCount)
{
    return MORVA_NEW(HLRTThreadGroup, kMemGI)(threadCount);
}

int32_t WorkerThreadCountForUsage(int32_t processorCount, int32_t usagePercent)
{
    double usage = double(usagePercent) / kHLRTFullUsagePercent;
    if (usage < 0.0)
        usage = 0.0;
    if (usage > 1.0)
        usage = 1.0;
    // Truncates: 8 processors at 25 percent give 2 threads, while 3 at 50 percent give 1.5, cut to
    // 1.
    int32_t count = int32_t(double(processorCount) * usage);
    if (count > processorCount)
        count = processorCount;
    return count < 2 ? 1 : count;
}

int32_t CalculateWorkerThreadCount(int32_t processorCount)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without settings the usage is 0, which still gives one thread.
    const int32_t usage = settings ? settings->GetCurrentTierSettings().realtimeGICPUUsage : 0;
    return WorkerThreadCountForUsage(processorCount, usage);
}

HLRTManager* HLRTManager::Create(const gikit::UpdateManagerProperties& properties)
{
    void* memory = gikit::AllocateAligned(sizeof(HLRTManager), alignof(HLRTManager), "HLRTManager this");
    return memory ? new (memory) HLRTManager(properties) : nullptr;
}

gikit::BaseSystem* HLRTManager::CreateSystem(const gikit::InputWorkspace* workspace, const gikit::PrecomputedVisibilityData* visibility)
{
    // Both inputs are required; without them no memory is taken.
    if (!workspace || !visibility)
        return nullptr;
    void* memory = gikit::AllocateAligned(sizeof(AtlasedSystem), alignof(AtlasedSystem), "AtlasedSystem");
    return memory ? new (memory) AtlasedSystem(workspace, visibility) : nullptr;
}
