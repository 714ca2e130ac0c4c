#pragma once
// [SECTION] PreloadManager: the one loading thread and its main-thread integration.
// Background loads and unloads are PreloadManagerOperations. The thread "MorvaPreload"
// runs each one's Perform (highest priority first, first come first among equals); the
// main thread, once per frame within a time budget, integrates the operations one at a
// time in the order their Perform started. Only the first entry of the integration queue
// is ever integrated, so an operation waiting for activation holds back every later one.
//
//   MyOperation* op = new MyOperation();       // reference count 1: the caller's
//   GetPreloadManager().Enqueue(op);           // +1: the manager's, released when done
//   ... each frame: GetPreloadManager().IntegrateFrame();
//   op->Release();                             // the caller's reference
//
// [SECTION] Threads
// Enqueue may be called from any thread; everything else of the manager runs on the main
// thread. The main thread never waits on the loading thread except in CompleteAll and
// Shutdown, which poll with sleeps.

#include <stdint.h>

#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Semaphore;

// [SECTION] Host clock
// Ticks of the host's monotonic clock (nanoseconds; the timebase is 1/1).
uint64_t GetHostTicks();
// ticks × numerator ÷ denominator of the host timebase, read once; 0 when the
// denominator is 0.
uint64_t TicksToNanoseconds(uint64_t ticks);

// [SECTION] PreloadManagerOperation
// State 0 queued or performing, 1 performed (Perform returned), 2 done. State and progress
// are written by one thread and read by the other; each state store follows a barrier.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kStateQueued = 0,
        kStatePerformed = 1,
        kStateDone = 2,
    };

    PreloadManagerOperation() = default;

    // AsyncOperation's slots.
    bool IsDone() override;
    float GetProgress() override;
    int GetPriority() override;
    void SetPriority(int priority) override;

    // The slots this operation adds, in order.
    // Times in milliseconds: perform, IntegrateOnMainThread, incremental integration, total.
    virtual void ReportTimings(float performMs, float integrateMs, float incrementalMs, float totalMs);
    // Loading-thread work.
    virtual void Perform() = 0;
    // Main thread, possibly over many frames while Perform still runs: integrate what is
    // ready within the budget; false while work remains.
    virtual bool IntegrateIncrementally(int budgetMs);
    // Main thread, once: the operation's finishing work.
    virtual void IntegrateOnMainThread();
    // True makes the next IntegrateFrame complete everything at once.
    virtual bool NeedsImmediateCompletion();
    // False: the loading thread waits until this operation is integrated.
    virtual bool LetsThreadContinue();
    virtual core::string GetDescription();

    // For operations that need no thread work: progress 1, then state 1, then state 2.
    void CompleteImmediately();

    int32_t GetState() const;
    void SetState(int32_t state);  // with a full barrier before the store
    void SetProgress(float progress);
    // Where Perform may write its progress (the loading progress record's target).
    float* GetProgressAddress() { return &m_Progress; }

    uint64_t GetPerformStart() const { return m_PerformStart; }
    uint64_t GetPerformDuration() const { return m_PerformDuration; }
    uint64_t GetIncrementalIntegrationTime() const { return m_IncrementalIntegrationTime; }

private:
    friend class PreloadManager;

    int32_t m_State = kStateQueued;
    uint64_t m_PerformStart = 0;                // host ticks
    uint64_t m_IncrementalIntegrationTime = 0;  // host ticks, summed over IntegrateIncrementally
    uint64_t m_PerformDuration = 0;             // host ticks
    int32_t m_Priority = 0;
    float m_Progress = 0.0f;
};

// [SECTION] PreloadManager
class PreloadManager
{
public:
    // IntegrateStep flags.
    enum IntegrateFlags : int
    {
        kIntegrateNoThreadStartForceActivation = 1 << 0,
        kIntegrateForceActivation = 1 << 1,
    };

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread: +1 reference, appended to the call queue, the thread woken.
    void Enqueue(PreloadManagerOperation* operation);
    // The player loop's per-frame step: within the thread priority's budget.
    void IntegrateFrame();
    // Integrates at most one operation; true when one was finished.
    bool IntegrateStep(int flags, int budgetMs);
    // Returns when both queues are empty.
    void CompleteAll();
    // Either queue non-empty.
    bool HasPendingWork();
    // Finishes what was performed, stops the thread; operations never performed get only
    // their clean-up callback.
    void Shutdown();

    // Budget in milliseconds for a loading-thread priority: 0 → 2, 1 → 4, 2 → 10, 3 → 4,
    // 4 → 50, anything else 4.
    static int GetBudgetForPriority(int priority);

    Thread& GetThread() { return m_Thread; }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

private:
    static void* ThreadMain(void* userData);
    void StartThreadIfNeeded(bool noStart);
    void PerformNext();
    PreloadManagerOperation* TakeNextOperation();

    Thread m_Thread;
    Semaphore* m_WakeSemaphore;        // once per queued operation and at shutdown
    Semaphore* m_IntegratedSemaphore;  // after an operation that stops the thread is integrated
    Mutex m_QueueLock;                 // both queues
    dynamic_array<PreloadManagerOperation*> m_CallQueue;         // waiting for Perform
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;  // in perform start order
    void* m_ManagedDomain;
};

// Created on first use.
PreloadManager& GetPreloadManager();
// Shutdown, then deletion (engine quit). Safe without a manager.
void DestroyPreloadManager();

// [SECTION] Unloading unused assets in the background
// Perform closes the serialized files nothing keeps open; IntegrateOnMainThread runs the
// collection of unreferenced assets. The thread waits until that has run.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(int mode) : m_Mode(mode) {}

    void Perform() override;
    void IntegrateOnMainThread() override;
    bool LetsThreadContinue() override { return false; }

    int GetMode() const { return m_Mode; }

private:
    int32_t m_Mode;
};

// A new operation, already queued; the caller owns one reference.
UnloadUnusedAssetsOperation* QueueUnloadUnusedAssets(int mode);
