// [SECTION] Wait handles over the object's monitor.

#include "Platform/ClassLibrary/Threading/WaitHandle.h"

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include <time.h>

using namespace quorax;
using System::Threading::EventWaitHandle;
using System::Threading::WaitHandle;

namespace
{
    // Callers hold the object's monitor, so the flag they pass stays as it is while they act on
    // the answer.
    void CheckOpen(bool closed)
    {
        if (closed)
            System::detail::ThrowObjectDisposed("", "Safe handle has been closed");
    }

    // Milliseconds of the monotonic clock.
    int64_t WaitNowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }
}

bool WaitHandle::WaitOne() { return WaitOne(-1); }

// Loops on m_Signaled rather than trusting a wake-up, because Close also pulses and a Reset may
// slip in before the woken thread has the monitor again.
bool WaitHandle::WaitOne(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        System::detail::ThrowArgumentOutOfRange("millisecondsTimeout", "Number must be either non-negative and less than or equal to Int32.MaxValue or -1.");
    Lock lock(Ref<WaitHandle>(this));
    CheckOpen(m_Closed);
    // Fixing the deadline once keeps repeated wake-ups from stretching the time-out: with 500 ms
    // asked for and a wake-up after 200, the next wait gets 300.
    const int64_t deadline = millisecondsTimeout < 0 ? -1 : WaitNowMs() + millisecondsTimeout;
    while (!m_Signaled)
    {
        int32_t wait = -1;
        if (deadline >= 0)
        {
            const int64_t left = deadline - WaitNowMs();
            // A time-out of 0 ends here on the first pass, so it tests the signal without waiting.
            if (left <= 0)
                return false;
            wait = (int32_t)left;
        }
        QuoraxMonitorWait(this, wait);
        // Close may have run during the wait, so the flag is read again before m_Signaled is.
        CheckOpen(m_Closed);
    }
    return true;
}

void WaitHandle::Close()
{
    Lock lock(Ref<WaitHandle>(this));
    m_Closed = true;
    // Without this pulse a waiter with no time-out would sleep on; once woken it finds m_Closed
    // set and throws.
    QuoraxMonitorPulseAll(this);
}

bool EventWaitHandle::Set()
{
    Lock lock(Ref<WaitHandle>(this));
    CheckOpen(m_Closed);
    m_Signaled = true;
    QuoraxMonitorPulseAll(this);
    return true;
}

bool EventWaitHandle::Reset()
{
    Lock lock(Ref<WaitHandle>(this));
    CheckOpen(m_Closed);
    m_Signaled = false;
    return true;
}

QUORAX_REGISTER(System::Threading::WaitHandle, "mscorlib.dll")
{
    QUORAX_FIELD(m_Signaled, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Closed, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(WaitOne, bool());
    QUORAX_OVERLOAD(WaitOne, bool(int32_t));
    QUORAX_METHOD(Close);
}
QUORAX_REGISTER(System::Threading::EventWaitHandle, "mscorlib.dll")
{
    QUORAX_METHOD(Set);
    QUORAX_METHOD(Reset);
}
QUORAX_REGISTER(System::Threading::ManualResetEvent, "mscorlib.dll") { QUORAX_CONSTRUCTOR(bool); }
