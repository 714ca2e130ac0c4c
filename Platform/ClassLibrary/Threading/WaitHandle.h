#pragma once
// [SECTION] System.Threading.WaitHandle and ManualResetEvent: a signal that threads wait on,
// kept under the object's own monitor. WaitOne after Close raises ObjectDisposedException.

#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace System::Threading
{
    class WaitHandle : public Object
    {
        QUORAX_CLASS(WaitHandle, "System.Threading", "WaitHandle", Object, System::IDisposable)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        static constexpr int32_t WaitTimeout = 258;

        bool WaitOne();                                // until signalled
        virtual bool WaitOne(int32_t millisecondsTimeout);  // false on time-out; -1 waits for ever
        virtual void Close();
        void Dispose() { Close(); }

    protected:
        bool m_Signaled;  // under the monitor
        bool m_Closed;
    };

    class EventWaitHandle : public WaitHandle
    {
        QUORAX_CLASS(EventWaitHandle, "System.Threading", "EventWaitHandle", WaitHandle)

    public:
        bool Set();    // wakes every waiter; stays signalled until Reset
        bool Reset();
    };

    class ManualResetEvent final : public EventWaitHandle
    {
        QUORAX_CLASS(ManualResetEvent, "System.Threading", "ManualResetEvent", EventWaitHandle)

    public:
        explicit ManualResetEvent(bool initialState) { m_Signaled = initialState; }
    };
}
