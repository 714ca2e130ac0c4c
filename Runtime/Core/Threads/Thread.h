#pragma once
// [SECTION] Threads
// Every engine thread is started through a Thread: its start wrapper attaches the new
// thread to the memory manager with the thread's scratch size (its "ALLOC_TEMP_THREAD"
// stack), names it, runs the body and detaches it again.
//
// Usage: set name, priority and scratch size, Run(entry, data); the body polls
// IsQuitSignaled(); WaitForExit() asks it to stop and joins. A Thread may run again
// after WaitForExit; its destructor does not join.
//
// [SECTION] Identity
// The thread that runs static initialisation is the main thread.

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

typedef pthread_t ThreadId;

// Thread::SetPriority values. 3 selects the policy's minimum like 0.
enum ThreadPriority : int
{
    kThreadPriorityLow = 0,         // the policy's minimum
    kThreadPriorityBelowNormal = 1, // halfway from the minimum to the default
    kThreadPriorityNormal = 2,      // the default read at creation
    kThreadPriorityHigh = 4,        // the policy's maximum
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread; stackSize 0 keeps the platform's default.
    // processorMask is stored only (-1 = any). False, logged, and not running when the
    // platform thread could not be created.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processorMask = -1);
    // Sets the quit request first when signalQuit and the thread runs; then joins.
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();
    bool IsRunning() const;
    bool IsQuitSignaled() const;

    // Applied at once while running; see ThreadPriority.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    // Kept by pointer; the kernel keeps the first 15 characters.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    // Size of the thread's own scratch stack; 65,536 bytes by default.
    void SetTemporaryAllocatorSize(uint64_t size) { m_TemporaryAllocatorSize = size; }
    uint64_t GetTemporaryAllocatorSize() const { return m_TemporaryAllocatorSize; }

    // Microsecond resolution; 0 yields the processor.
    static void Sleep(double seconds);

    static ThreadId GetCurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadId id) { return pthread_equal(id, pthread_self()) != 0; }
    static bool CurrentThreadIsMainThread();
    static ThreadId GetMainThreadID();
    // Records the calling thread as the main thread (engine start-up; tests that need it).
    static void SetMainThreadID(ThreadId id);

private:
    static void* StartWrapper(void* thread);
    void Join();
    void ApplyPriority();

    pthread_t m_Thread;            // 0 when not started or after a join
    int32_t m_DefaultPriority;     // read from the new thread at creation
    int32_t m_ProcessorMask;       // stored, not applied on this platform
    void* m_UserData;
    EntryFunction m_EntryFunction;
    bool m_Running;                // published with full barriers
    bool m_QuitRequested;          // published with full barriers
    int32_t m_Priority;
    uint64_t m_TemporaryAllocatorSize;
    const char* m_Name;
};

bool CurrentThreadIsMainThread();

// Processors in the calling thread's affinity mask, read once (at least 1).
int GetProcessorCount();
