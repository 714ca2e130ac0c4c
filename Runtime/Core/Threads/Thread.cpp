#include "Runtime/Core/Threads/Thread.h"

#include <errno.h>
#include <stdarg.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Threads/ThreadInternal.h"

namespace
{
    // [SECTION] Main thread identity
    // Zero until recorded; pthread_t 0 is never a live thread on this platform.
    ThreadId s_MainThreadID;

    ThreadId MainThread()
    {
        // The first ask comes during static initialisation, on the main thread.
        if (s_MainThreadID == 0)
            s_MainThreadID = pthread_self();
        return s_MainThreadID;
    }

    struct RecordMainThread
    {
        RecordMainThread() { MainThread(); }
    } s_RecordMainThread;

    constinit CreatePlatformThreadFunction s_CreatePlatformThread = pthread_create;

    // The running and quit flags: single bytes, each stored with a full barrier
    // (a sequentially consistent store).
    void PublishFlag(bool& flag, bool value)
    {
        std::atomic_ref<bool>(flag).store(value, std::memory_order_seq_cst);
    }

    bool ReadFlag(const bool& flag)
    {
        return std::atomic_ref<bool>(const_cast<bool&>(flag)).load(std::memory_order_seq_cst);
    }

    __attribute__((format(printf, 1, 2))) void LogThreadError(const char* format, ...)
    {
        char message[256];
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        LogMessage(message, 0, "", 0, kLogModeError);
    }

    const char* NameForLog(const char* name) { return name != nullptr ? name : ""; }

    int ReadProcessorCount()
    {
        // Grows the mask until it holds every CPU the kernel knows of.
        for (int cpus = 1024; cpus <= 1024 * 64; cpus *= 2)
        {
            cpu_set_t* mask = CPU_ALLOC(cpus);
            if (mask == nullptr)
                break;
            size_t bytes = CPU_ALLOC_SIZE(cpus);
            CPU_ZERO_S(bytes, mask);
            int result = sched_getaffinity(0, bytes, mask);
            int count = result == 0 ? CPU_COUNT_S(bytes, mask) : 0;
            CPU_FREE(mask);
            if (result == 0)
                return count > 0 ? count : 1;
            if (errno != EINVAL)
                break;
        }
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? (int)online : 1;
    }
}

ThreadId Thread::GetMainThreadID() { return MainThread(); }
void Thread::SetMainThreadID(ThreadId id) { s_MainThreadID = id; }
bool Thread::CurrentThreadIsMainThread() { return pthread_equal(MainThread(), pthread_self()) != 0; }
bool CurrentThreadIsMainThread() { return Thread::CurrentThreadIsMainThread(); }

int GetProcessorCount()
{
    static const int s_ProcessorCount = ReadProcessorCount();
    return s_ProcessorCount;
}

// [SECTION] Pure parts
int MapThreadPriority(int value, int minimum, int defaultPriority, int maximum)
{
    switch (value)
    {
        case 0:
        case 3:
            return minimum;
        case 1:
            return minimum + (defaultPriority - minimum) / 2;
        case 4:
            return maximum;
        default:
            return defaultPriority;
    }
}

timespec ThreadSleepInterval(double seconds)
{
    float value = (float)seconds;
    float rounded = value < 0.0f ? value + -0.99999994f : value;
    long wholeSeconds = (long)rounded;
    float fraction = value - (float)wholeSeconds;
    long microseconds = (long)(fraction * 1000000.0f);
    timespec interval;
    interval.tv_sec = wholeSeconds;
    interval.tv_nsec = microseconds * 1000;
    return interval;
}

void SetCreatePlatformThreadFunction(CreatePlatformThreadFunction function)
{
    s_CreatePlatformThread = function != nullptr ? function : pthread_create;
}

// [SECTION] Thread
Thread::Thread()
    : m_Thread(0)
    , m_DefaultPriority(0)
    , m_ProcessorMask(-1)
    , m_UserData(nullptr)
    , m_EntryFunction(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kThreadPriorityNormal)
    , m_TemporaryAllocatorSize(65536)
    , m_Name(nullptr)
{
}

Thread::~Thread()
{
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processorMask)
{
    PublishFlag(m_QuitRequested, false);
    m_EntryFunction = entry;
    m_UserData = userData;
    m_ProcessorMask = processorMask;
    // Set before the thread exists: the wrapper clears it when the body returns.
    PublishFlag(m_Running, true);

    int error = 0;
    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        usedAttributes = &attributes;
        error = pthread_attr_setstacksize(&attributes, stackSize);
    }
    pthread_t created = 0;
    if (error == 0)
        error = s_CreatePlatformThread(&created, usedAttributes, StartWrapper, this);
    if (usedAttributes != nullptr)
        pthread_attr_destroy(&attributes);

    if (error != 0)
    {
        m_Thread = 0;
        PublishFlag(m_Running, false);
        LogThreadError("Thread '%s' could not be started (error %d)", NameForLog(m_Name), error);
        return false;
    }
    m_Thread = created;

    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;
    if (m_Priority != kThreadPriorityNormal)
        ApplyPriority();
    return true;
}

void* Thread::StartWrapper(void* argument)
{
    Thread* thread = (Thread*)argument;
    GetMemoryManager().AttachThread((size_t)thread->m_TemporaryAllocatorSize);
    if (thread->m_Name != nullptr)
    {
        // The kernel refuses names longer than 15 characters.
        char name[16];
        strncpy(name, thread->m_Name, sizeof(name) - 1);
        name[sizeof(name) - 1] = '\0';
        pthread_setname_np(pthread_self(), name);
    }

    void* result = thread->m_EntryFunction(thread->m_UserData);

    // The thread's memory-manager state goes first: a thread that is not joined (one that
    // waited for itself is detached) is then done with the engine once it reads as not
    // running, and its owner may shut down. The owner may also reuse or destroy the Thread
    // once the flag is clear: not touched after.
    GetMemoryManager().DetachThread();
    PublishFlag(thread->m_Running, false);
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        PublishFlag(m_QuitRequested, true);
    const bool self = m_Thread != 0 && EqualsCurrentThreadID(m_Thread);
    Join();
    // A thread that waits for itself is still running: its wrapper clears the flag when the
    // body returns, as its last touch of this object. Cleared here, the owner could destroy
    // the Thread under the wrapper.
    if (!self)
        PublishFlag(m_Running, false);
}

void Thread::Join()
{
    if (m_Thread == 0)
        return;
    int result;
    if (pthread_equal(m_Thread, pthread_self()) != 0)
    {
        LogThreadError("***Thread '%s' tried to join itself!***", NameForLog(m_Name));
        // The platform join would fail with EDEADLK; the thread is detached instead, so
        // that it is released when it ends, as a joined thread would be.
        result = EDEADLK;
        pthread_detach(m_Thread);
    }
    else
    {
        result = pthread_join(m_Thread, nullptr);
    }
    if (result != 0)
        LogThreadError("Error joining threads: %d", result);
    m_Thread = 0;  // treated as joined either way
}

void Thread::SignalQuit()
{
    PublishFlag(m_QuitRequested, true);
}

bool Thread::IsRunning() const
{
    return ReadFlag(m_Running);
}

bool Thread::IsQuitSignaled() const
{
    return ReadFlag(m_QuitRequested);
}

void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    if (m_Thread == 0)
        return;
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    int wanted = MapThreadPriority(m_Priority, sched_get_priority_min(policy), m_DefaultPriority,
                                   sched_get_priority_max(policy));
    if (wanted == parameters.sched_priority)
        return;
    parameters.sched_priority = wanted;
    pthread_setschedparam(m_Thread, policy, &parameters);
}

void Thread::Sleep(double seconds)
{
    if (seconds == 0.0)
    {
        sched_yield();
        return;
    }
    timespec interval = ThreadSleepInterval(seconds);
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR) {}
}
