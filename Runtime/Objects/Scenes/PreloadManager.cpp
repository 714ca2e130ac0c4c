/*
 * Carries operations from any thread through the loading thread back to the main thread. Enqueue
 * takes a reference and signals the wake semaphore; the loading thread moves the operation from
 * the call queue to the integration queue and runs Perform; IntegrateStep finishes it on the main
 * thread and drops the reference. One mutex guards both queues, while the operation's atomic state
 * tells the main thread when Perform's results may be read. A second semaphore holds the loading
 * thread back after operations that must be integrated before anything else is performed.
 */
#include "Runtime/Objects/Scenes/PreloadManager.h"

#include <limits.h>
#include <time.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Objects/Scenes/SceneUploadHooks.h"

namespace
{
    const char* const kPreloadThreadName = "MorvaPreload";
    const size_t kPreloadThreadStackSize = 128 * 1024;
    const int kPreloadThreadProcessorMask = 1;
    const int kUnlimitedBudgetMs = INT_MAX;

    // The host timebase (numerator / denominator of ticks to nanoseconds).
    const uint64_t kTimebaseNumerator = 1;
    const uint64_t kTimebaseDenominator = 1;

    PreloadManager* s_PreloadManager = nullptr;

    float TicksToMilliseconds(uint64_t ticks)
    {
        return (float)((double)TicksToNanoseconds(ticks) * 1e-9 * 1000.0);
    }

    int64_t PreloadMillisecondsSince(uint64_t startTicks)
    {
        // Whole milliseconds, rounded down: 1,999,999 ns counts as 1, so a step shorter than a
        // millisecond may use up no budget.
        return (int64_t)(TicksToNanoseconds(GetHostTicks() - startTicks) / 1000000u);
    }
}

// [SECTION] Host clock
uint64_t GetHostTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 3 s and 250 ns give 3,000,000,250. The clock is monotonic, so a later reading minus an
    // earlier one does not wrap below zero.
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    if (kTimebaseDenominator == 0)
        return 0;
    // Multiplying before dividing keeps a fractional ratio from being truncated; the product has
    // to fit in 64 bits.
    return ticks * kTimebaseNumerator / kTimebaseDenominator;
}

// [SECTION] PreloadManagerOperation
bool PreloadManagerOperation::IsDone()
{
    return GetState() == kStateDone;
}

float PreloadManagerOperation::GetProgress()
{
    float progress;
    // The generic form is needed because the _n atomics take integers and pointers, not floats.
    __atomic_load(&m_Progress, &progress, __ATOMIC_ACQUIRE);
    return progress;
}

int PreloadManagerOperation::GetPriority()
{
    // The loading thread reads this while choosing its next operation, possibly as another thread
    // changes it.
    return __atomic_load_n(&m_Priority, __ATOMIC_ACQUIRE);
}

void PreloadManagerOperation::SetPriority(int priority)
{
    __atomic_store_n(&m_Priority, (int32_t)priority, __ATOMIC_RELEASE);
}

void PreloadManagerOperation::ReportTimings(float, float, float, float) {}

// True means nothing is left to do in increments. An override that kept returning false would hold
// this operation, and those behind it, in the queue.
bool PreloadManagerOperation::IntegrateIncrementally(int)
{
    return true;
}

void PreloadManagerOperation::IntegrateOnMainThread() {}

bool PreloadManagerOperation::NeedsImmediateCompletion()
{
    return false;
}

bool PreloadManagerOperation::LetsThreadContinue()
{
    return true;
}

core::string PreloadManagerOperation::GetDescription()
{
    return core::string();
}

void PreloadManagerOperation::CompleteImmediately()
{
    // Progress is stored before the states, so a thread that sees the operation done also sees
    // progress 1. The completion callback is not invoked here.
    SetProgress(1.0f);
    SetState(kStatePerformed);
    SetState(kStateDone);
}

int32_t PreloadManagerOperation::GetState() const
{
    return __atomic_load_n(&m_State, __ATOMIC_ACQUIRE);
}

void PreloadManagerOperation::SetState(int32_t state)
{
    // Publishes what was written before it: a thread that reads the new state through GetState
    // also sees Perform's results and its measured duration.
    __atomic_store_n(&m_State, state, __ATOMIC_SEQ_CST);
}

void PreloadManagerOperation::SetProgress(float progress)
{
    __atomic_store(&m_Progress, &progress, __ATOMIC_RELEASE);
}

// [SECTION] PreloadManager
PreloadManager::PreloadManager()
    : m_WakeSemaphore(MORVA_NEW(Semaphore, kMemThread)())
    , m_IntegratedSemaphore(MORVA_NEW(Semaphore, kMemThread)())
    , m_CallQueue(kMemDynamicArray)
    , m_IntegrationQueue(kMemDynamicArray)
    , m_ManagedDomain(nullptr)
{
    // The thread is configured here but not run; StartThreadIfNeeded runs it once an operation is
    // queued.
    m_Thread.SetName(kPreloadThreadName);
    m_Thread.SetPriority(kThreadPriorityBelowNormal);
}

PreloadManager::~PreloadManager()
{
    // Deleting a manager whose thread still runs would leave it waiting on freed memory.
    if (m_Thread.IsRunning())
        Shutdown();
    MORVA_DELETE(m_WakeSemaphore, kMemThread);
    MORVA_DELETE(m_IntegratedSemaphore, kMemThread);
}

void PreloadManager::Enqueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_QueueLock);
        // The queue's reference is taken before the pointer becomes visible to the loading thread,
        // so the caller may release its own as soon as Enqueue returns.
        operation->Retain();
        m_CallQueue.push_back(operation);
    }
    // Signalled after the lock is released, so the woken thread does not run straight into it.
    // Signals given before the thread starts are kept by the semaphore.
    m_WakeSemaphore->Signal();
}

bool PreloadManager::HasPendingWork()
{
    Mutex::AutoLock lock(m_QueueLock);
    // Both queues are tested under one lock, and TakeNextOperation moves an operation under the
    // same lock, so one in transit cannot be missed.
    return !m_CallQueue.empty() || !m_IntegrationQueue.empty();
}

int PreloadManager::GetBudgetForPriority(int priority)
{
    switch (priority)
    {
        case 0: return 2;
        case 1: return 4;
        case 2: return 10;
        case 3: return 4;
        case 4: return 50;
        default: return 4;
    }
}

void PreloadManager::StartThreadIfNeeded(bool noStart)
{
    // noStart matters in Shutdown: operations left in the call queue would otherwise start the
    // thread again after it had quit.
    if (noStart || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (m_CallQueue.empty())
            return;
    }
    // No managed runtime is attached to the loading thread yet: the domain stays null.
    m_ManagedDomain = nullptr;
    m_Thread.Run(&PreloadManager::ThreadMain, this, kPreloadThreadStackSize, kPreloadThreadProcessorMask);
}

void* PreloadManager::ThreadMain(void* userData)
{
    PreloadManager* manager = static_cast<PreloadManager*>(userData);
    for (;;)
    {
        manager->m_WakeSemaphore->Wait();
        GetEngineCallbacks().loadingThreadStep.Invoke();
        // Checked after each wake and before taking work, so operations still queued at quit are
        // left for Shutdown to discard.
        if (manager->m_Thread.IsQuitSignaled())
            return nullptr;
        manager->PerformNext();
    }
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    Mutex::AutoLock lock(m_QueueLock);
    if (m_CallQueue.empty())
        return nullptr;
    size_t best = 0;
    int bestPriority = m_CallQueue[0]->GetPriority();
    for (size_t i = 1; i < m_CallQueue.size(); ++i)
    {
        const int priority = m_CallQueue[i]->GetPriority();
        // The strict comparison keeps the earliest among equals: priorities 0, 5, 5 pick index 1.
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_CallQueue[best];
    m_CallQueue.erase(m_CallQueue.begin() + best);
    // Moved before Perform runs, so the main thread can already integrate parts of it. The queue's
    // reference travels with the pointer.
    m_IntegrationQueue.push_back(operation);
    return operation;
}

void PreloadManager::PerformNext()
{
    PreloadManagerOperation* operation = TakeNextOperation();
    if (operation == nullptr)
        return;
    const uint64_t start = GetHostTicks();
    operation->m_PerformStart = start;
    operation->Perform();
    operation->m_PerformDuration = GetHostTicks() - start;
    // Asked before the state store: once performed, the main thread may finish and free it.
    const bool continues = operation->LetsThreadContinue();
    operation->SetState(PreloadManagerOperation::kStatePerformed);
    // Paired with the signal in IntegrateStep. Until then no further operation is performed.
    if (!continues)
        m_IntegratedSemaphore->Wait();
}

bool PreloadManager::IntegrateStep(int flags, int budgetMs)
{
    const bool noStartForce = (flags & kIntegrateNoThreadStartForceActivation) != 0;
    StartThreadIfNeeded(noStartForce);

    // The upload pass first, so textures waiting for their upload can integrate below; then
    // the procedural materials' step, which loads wait for.
    if (const SceneUploadHooks* hooks = GetSceneUploadHooks())
        hooks->frameStep();
    if (ProceduralMaterialSystem* procedural = GetProceduralMaterialSystem())
        if (procedural->HasPendingWork())
            procedural->Update((flags & kIntegrateNoThreadStartForceActivation) != 0);

    PreloadManagerOperation* operation;
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (m_IntegrationQueue.empty())
            return false;
        // The pointer stays valid after unlocking: the loading thread only appends to this queue,
        // and removal happens further down on the main thread.
        operation = m_IntegrationQueue[0];
    }

    // Read before the incremental step on purpose. If Perform finishes during that step, it may
    // have produced work the step did not see; the older state postpones finishing to the next
    // call, which integrates the rest first.
    const int32_t state = operation->GetState();
    const uint64_t incrementalStart = GetHostTicks();
    const bool integrated = operation->IntegrateIncrementally(budgetMs);
    operation->m_IncrementalIntegrationTime += GetHostTicks() - incrementalStart;
    if (!integrated)
        return false;

    if (state != PreloadManagerOperation::kStatePerformed)
        return false;
    // An operation that may not activate yet stays at the front. Either flag overrides this, which
    // is how CompleteAll and Shutdown get past it.
    if (!noStartForce && !operation->GetAllowSceneActivation() && (flags & kIntegrateForceActivation) == 0)
        return false;

    {
        Mutex::AutoLock lock(m_QueueLock);
        // Removed before the finishing work, so a nested IntegrateStep cannot pick the same
        // operation again.
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
    }

    const uint64_t integrateStart = GetHostTicks();
    operation->IntegrateOnMainThread();
    const uint64_t integrateEnd = GetHostTicks();
    // LetsThreadContinue must give the same answer here as in PerformNext; a wait without its
    // signal would stall the loading thread.
    if (!operation->LetsThreadContinue())
        m_IntegratedSemaphore->Signal();

    // The total runs from the start of Perform, so it includes waiting for activation but not the
    // time in the call queue.
    operation->ReportTimings(TicksToMilliseconds(operation->m_PerformDuration),
                             TicksToMilliseconds(integrateEnd - integrateStart),
                             TicksToMilliseconds(operation->m_IncrementalIntegrationTime),
                             TicksToMilliseconds(GetHostTicks() - operation->m_PerformStart));

    // Done is set before the callback, which therefore sees IsDone true. Release comes last
    // because it may free the operation.
    operation->SetState(PreloadManagerOperation::kStateDone);
    operation->InvokeCompletionCallback();
    operation->Release();
    return true;
}

void PreloadManager::IntegrateFrame()
{
    bool completeAll = false;
    {
        Mutex::AutoLock lock(m_QueueLock);
        // One operation asking for it is enough, even if it is not at the front, since those ahead
        // must be finished first.
        for (PreloadManagerOperation* operation : m_CallQueue)
            completeAll = completeAll || operation->NeedsImmediateCompletion();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            completeAll = completeAll || operation->NeedsImmediateCompletion();
    }
    if (completeAll)
    {
        CompleteAll();
        return;
    }

    const int budget = GetBudgetForPriority(m_Thread.GetPriority());
    const uint64_t start = GetHostTicks();
    int remaining = budget;
    while (IntegrateStep(0, remaining))
    {
        // The budget limits when a new step starts, not how long one runs. With 4 ms, a first step
        // of 1.9 ms counts as 1 and leaves 3; once 4 have passed the loop ends.
        const int64_t left = (int64_t)budget - PreloadMillisecondsSince(start);
        if (left <= 0)
            break;
        remaining = (int)left;
    }
}

void PreloadManager::CompleteAll()
{
    const int priority = m_Thread.GetPriority();
    // Raised so the loading thread gets through its work sooner while the main thread polls; the
    // old value is put back afterwards because IntegrateFrame derives its budget from it.
    m_Thread.SetPriority(kThreadPriorityHigh);
    while (HasPendingWork())
    {
        IntegrateStep(kIntegrateForceActivation, kUnlimitedBudgetMs);
        Thread::Sleep(0.010);
        Thread::Sleep(0.001);
    }
    m_Thread.SetPriority(priority);
}

void PreloadManager::Shutdown()
{
    // The quit flag is a sequentially consistent store and the semaphore hands it over:
    // the woken thread sees it.
    m_Thread.SignalQuit();
    m_WakeSemaphore->Signal();

    for (;;)
    {
        bool hasFirst;
        {
            Mutex::AutoLock lock(m_QueueLock);
            hasFirst = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !hasFirst)
            break;
        // Integration goes on while the thread runs, because it may be waiting for an operation to
        // be integrated before it can reach its quit check.
        IntegrateStep(kIntegrateNoThreadStartForceActivation, kUnlimitedBudgetMs);
        Thread::Sleep(0.010);
    }

    m_Thread.WaitForExit(false);
    // A fresh wake semaphore: the signals of operations never performed must not wake a
    // later thread.
    MORVA_DELETE(m_WakeSemaphore, kMemThread);
    m_WakeSemaphore = MORVA_NEW(Semaphore, kMemThread)();

    Mutex::AutoLock lock(m_QueueLock);
    for (PreloadManagerOperation* operation : m_CallQueue)
    {
        // These were never performed, so their completion callbacks are discarded rather than
        // invoked. Their state stays queued: a caller still holding a reference sees IsDone false.
        operation->DiscardCompletionCallback();
        operation->Release();
    }
    m_CallQueue.clear();
    m_ManagedDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

void DestroyPreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    // The pointer stays set during shutdown, so code run by the last integrations reaches this
    // manager instead of creating a second one.
    s_PreloadManager->Shutdown();
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}

// [SECTION] Unloading unused assets
void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateOnMainThread()
{
    UnloadUnusedAssetsImmediate(m_Mode != 0);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* QueueUnloadUnusedAssets(int mode)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(mode);
    // The count is now 2: the manager drops one when the operation finishes, and the caller has to
    // release the other.
    GetPreloadManager().Enqueue(operation);
    return operation;
}
