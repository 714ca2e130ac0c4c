// [SECTION] Managed threads over engine threads.
#include "Platform/ClassLibrary/Threading/Thread.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include <string.h>
#include <time.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

using namespace quorax;
using ManagedThread = System::Threading::Thread;

namespace
{
    constexpr const char* kDefaultName = "Managed Thread";

    // Shared by all threads and advanced atomically in NextId, so the first object to ask receives
    // 2.
    int32_t s_NextId = 2;  // 1 is the main thread's
    // The calling thread's object, held by a strong handle (no managed reference may sit in
    // thread-local storage).
    thread_local QuoraxGCHandle t_Current = kQuoraxGCHandleNone;

    // The monotonic clock keeps time-outs unaffected by changes to the wall clock. Fractions are
    // cut off: 5 s and 250999999 ns give 5250.
    int64_t NowMilliseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
    }

    // Measures first and converts second, so the buffer fits exactly. A null name takes the
    // default: 14 characters, 15 bytes with the terminator. The caller owns the result and
    // releases it with MORVA_FREE under the same label, as Reap does.
    char* CopyName(const Ref<QuoraxString>& name)
    {
        const char16_t* chars = name.Get() != nullptr ? name->Chars() : nullptr;
        const size_t length = name.Get() != nullptr ? (size_t)name->get_Length() : 0;
        const size_t bytes = chars != nullptr ? QuoraxUTF16ToUTF8(chars, length, nullptr) : strlen(kDefaultName);
        char* text = static_cast<char*>(MORVA_MALLOC(kMemThread, bytes + 1));
        if (chars != nullptr)
            QuoraxUTF16ToUTF8(chars, length, text);
        else
            memcpy(text, kDefaultName, bytes);
        text[bytes] = '\0';
        return text;
    }
}

// Delegates to the constructor below, so the HResult is set in one place for both.
System::Threading::ThreadStateException::ThreadStateException()
    : ThreadStateException(QUORAX_STR("Thread was in an invalid state for the operation being executed."))
{
}
System::Threading::ThreadStateException::ThreadStateException(Ref<String> message) : SystemException(message)
{
    set_HResult((int32_t)0x80131520u);
}

// Relaxed order is enough because only uniqueness matters; no other data is published through the
// counter.
int32_t ManagedThread::NextId() { return __atomic_fetch_add(&s_NextId, 1, __ATOMIC_RELAXED); }

ManagedThread::Thread(Ref<ThreadStart> start) : m_Start(start), m_ManagedThreadId(NextId()), m_Priority(ThreadPriority::Normal)
{
    // The initializers have run by now, so a rejected delegate has still used up an id.
    if (start.Get() == nullptr)
        ThrowArgumentNull("start");
}

ManagedThread::Thread(Ref<ParameterizedThreadStart> start)
    : m_ParameterizedStart(start), m_ManagedThreadId(NextId()), m_Priority(ThreadPriority::Normal)
{
    if (start.Get() == nullptr)
        ThrowArgumentNull("start");
}

void ManagedThread::Start() { Launch(); }

void ManagedThread::Start(Ref<Object> parameter)
{
    // Also refuses objects adopted by get_CurrentThread, which have neither delegate. Start() has
    // no matching check: a parameterized body started that way receives the parameter field as it
    // stands.
    if (m_ParameterizedStart.Get() == nullptr)
        ThrowInvalidOperation("The thread was created with a ThreadStart delegate that does not accept a parameter.");
    {
        // The parameter is stored only before the start, so a second call cannot change what a
        // running body receives. That call then raises in Launch.
        Lock lock(Ref<Thread>(this));
        if (m_State == kUnstarted)
            m_Parameter = parameter;
    }
    Launch();
}

// Claims the start under the monitor, then creates the engine thread outside it. Of two racing
// calls, one sets kRunning and the other finds it and raises.
void ManagedThread::Launch()
{
    Ref<Thread> self(this);
    {
        Lock lock(self);
        if (m_State != kUnstarted || (m_Start.Get() == nullptr && m_ParameterizedStart.Get() == nullptr))
            Throw(New<ThreadStateException>(QUORAX_STR("Thread is running or terminated; it cannot restart.")));
        // Set before the engine thread exists; set afterwards, it could overwrite the kStopped of
        // a body that had already finished.
        m_State = kRunning;
    }
    // The running thread holds its object; the handle goes with the body's end.
    const QuoraxGCHandle handle = QuoraxGCHandleNew(self.GetObject(), false);
    // The copy is made once, here, so a name given after the start does not reach the engine
    // thread. It must outlive that thread, which keeps the pointer.
    m_NativeName = CopyName(m_Name);
    m_Native = MORVA_NEW(::Thread, kMemThread)();
    m_Native->SetName(m_NativeName);
    if (handle == kQuoraxGCHandleNone || !m_Native->Run(&Body, reinterpret_cast<void*>(handle)))
    {
        // No body will run to release the handle or end the state, so both are done here. The
        // pulse wakes callers of Join that saw kRunning in the meantime.
        QuoraxGCHandleFree(handle);
        Lock lock(self);
        m_State = kStopped;
        QuoraxMonitorPulseAll(self.GetObject());
        Throw(New<System::OutOfMemoryException>(QUORAX_STR("Thread creation failed.")));
    }
}

void* ManagedThread::Body(void* data)
{
    const QuoraxGCHandle handle = reinterpret_cast<QuoraxGCHandle>(data);
    // The thread must be attached before it touches managed objects, and it detaches only after
    // the last of them is gone.
    QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
    t_Current = handle;
    {
        // The inner scope ends the monitor lock and the local reference before the handle is freed
        // and the thread detaches.
        Ref<Thread> self = Ref<Thread>::FromObject(QuoraxGCHandleGetTarget(handle));
        try
        {
            if (self->m_ParameterizedStart.Get() != nullptr)
                self->m_ParameterizedStart->Invoke(self->m_Parameter);
            else
                self->m_Start->Invoke();
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            // Once the hook returns, control falls through to the lines below, so a failed body is
            // still marked as stopped and Join does not wait for ever.
            QuoraxReportUnhandledException(wrapper.Exception().GetObject());
        }
        Lock lock(self);
        self->m_State = kStopped;
        QuoraxMonitorPulseAll(self.GetObject());
    }
    t_Current = kQuoraxGCHandleNone;
    QuoraxGCHandleFree(handle);
    QuoraxThreadDetach(attached);
    return nullptr;
}

void ManagedThread::Join() { Join(-1); }

// Waits on the object's monitor until Body sets kStopped and pulses. The wait gives up the monitor
// meanwhile, which Body needs in order to do so.
bool ManagedThread::Join(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        Throw(New<ArgumentOutOfRangeException>(QUORAX_STR("millisecondsTimeout"), QUORAX_STR("Number must be either non-negative and less than or equal to Int32.MaxValue or -1.")));
    Ref<Thread> self(this);
    Lock lock(self);
    if (m_State == kUnstarted)
        Throw(New<ThreadStateException>(QUORAX_STR("Thread has not been started.")));
    // A fixed deadline stops early wake-ups from extending the time-out. With 100 ms asked at 1000
    // the deadline is 1100, and a wake-up at 1030 waits 70 more. For -1 the deadline is not
    // consulted.
    const int64_t deadline = NowMilliseconds() + millisecondsTimeout;
    while (m_State == kRunning)
    {
        int32_t wait = -1;
        if (millisecondsTimeout >= 0)
        {
            const int64_t left = deadline - NowMilliseconds();
            // A time-out of 0 ends here at once while the body runs, which makes Join(0) a plain
            // test.
            if (left <= 0)
                return false;
            wait = (int32_t)left;
        }
        QuoraxMonitorWait(self.GetObject(), wait);
    }
    Reap();
    return true;
}

void ManagedThread::Reap()
{
    // The body has ended; its engine thread is at most a few steps from its exit.
    if (m_Native != nullptr)
    {
        // Join calls this holding the monitor. That cannot block the engine thread, because Body
        // has released the monitor for the last time before kStopped can be seen.
        m_Native->WaitForExit(false);
        MORVA_DELETE(m_Native, kMemThread);
        m_Native = nullptr;
    }
    if (m_NativeName != nullptr)
    {
        // Freed after the engine thread that refers to it. Clearing both pointers makes a later
        // Join or Finalize find nothing to do.
        MORVA_FREE(kMemThread, m_NativeName);
        m_NativeName = nullptr;
    }
}

void ManagedThread::Sleep(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        Throw(New<ArgumentOutOfRangeException>(QUORAX_STR("millisecondsTimeout"), QUORAX_STR("Number must be either non-negative and less than or equal to Int32.MaxValue or -1.")));
    // The endless wait is cut into one-hour sleeps. Other values are divided as floating point, so
    // 250 becomes 0.25 s and not 0.
    if (millisecondsTimeout == -1)
        for (;;)
            ::Thread::Sleep(3600.0);
    ::Thread::Sleep(millisecondsTimeout / 1000.0);
}

Ref<ManagedThread> ManagedThread::get_CurrentThread()
{
    if (t_Current != kQuoraxGCHandleNone)
        return Ref<Thread>::FromObject(QuoraxGCHandleGetTarget(t_Current));
    // Adopts a thread that was not started here. The object carries no delegate, which is how
    // ForgetCurrentThread recognises it, and it is already kRunning, so Start refuses it. The
    // handle keeps it alive, and later calls return the same object.
    Ref<Thread> adopted = New<Thread>(RawTag{});
    adopted->m_ManagedThreadId = ::Thread::CurrentThreadIsMainThread() ? 1 : NextId();
    adopted->m_State = kRunning;
    t_Current = QuoraxGCHandleNew(adopted.GetObject(), false);
    return adopted;
}

void ManagedThread::ForgetCurrentThread()
{
    if (t_Current == kQuoraxGCHandleNone)
        return;
    // Only an object made for a thread this class did not start; a started one's handle is its body's.
    Ref<Thread> self = Ref<Thread>::FromObject(QuoraxGCHandleGetTarget(t_Current));
    // For a started thread only the thread-local value is cleared below; Body frees the handle
    // from its own copy, so freeing it here would release it twice.
    if (self.Get() != nullptr && self->m_Start.Get() == nullptr && self->m_ParameterizedStart.Get() == nullptr)
    {
        Lock lock(self);
        self->m_State = kStopped;
        QuoraxGCHandleFree(t_Current);
    }
    t_Current = kQuoraxGCHandleNone;
}

// Reads the state without the monitor, so the question does not wait for a thread that holds it.
bool ManagedThread::get_IsAlive() const { return __atomic_load_n(&m_State, __ATOMIC_ACQUIRE) == kRunning; }

void ManagedThread::set_Name(Ref<String> value)
{
    Lock lock(Ref<Thread>(this));
    // Only a non-null name closes the property; setting null first leaves it open.
    if (m_Name.Get() != nullptr)
        ThrowInvalidOperation("This property has already been set and cannot be modified.");
    m_Name = value;
}

// Unreachable means ended (a running thread holds its object): what Join did not free goes here.
void ManagedThread::Finalize() { Reap(); }

QUORAX_REGISTER(System::Threading::ThreadStart, kCorlib)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(System::Threading::ParameterizedThreadStart, kCorlib)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER_TYPE(System::Threading::ThreadStateException, kCorlib);

QUORAX_REGISTER(System::Threading::Thread, kCorlib)
{
    QUORAX_FIELD(m_Start, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ParameterizedStart, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Parameter, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Name, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Native, QUORAX_PRIVATE);
    QUORAX_FIELD(m_NativeName, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ManagedThreadId, QUORAX_PRIVATE);
    QUORAX_FIELD(m_State, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IsBackground, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Priority, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::Threading::ThreadStart>);
    QUORAX_CONSTRUCTOR(Ref<System::Threading::ParameterizedThreadStart>);
    // Overloaded names are registered with their signatures, since the name alone would not tell
    // which member is meant.
    QUORAX_OVERLOAD(Start, void());
    QUORAX_OVERLOAD(Start, void(Ref<System::Object>));
    QUORAX_OVERLOAD(Join, void());
    QUORAX_OVERLOAD(Join, bool(int32_t));
    QUORAX_METHOD(Sleep);
    QUORAX_METHOD(get_CurrentThread);
    QUORAX_METHOD(get_IsAlive);
    QUORAX_METHOD(get_IsBackground);
    QUORAX_METHOD(set_IsBackground);
    QUORAX_METHOD(get_Name);
    QUORAX_METHOD(set_Name);
    QUORAX_METHOD(get_ManagedThreadId);
    QUORAX_METHOD(get_Priority);
    QUORAX_METHOD(set_Priority);
}

QUORAX_REGISTER_TYPE(System::Threading::ThreadPriority, kCorlib);
