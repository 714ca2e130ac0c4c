// [SECTION] The socket polling thread: epoll over the descriptors of pending receives.
// A receive arms its descriptor once (EPOLLONESHOT) with a strong GC handle on the pending
// receive as the record's data. The thread reads what arrived without blocking, frees the
// descriptor use and queues the completion on the thread pool. It starts with the first
// receive and ends once nothing has been pending for a while; the next receive starts it
// again. The runtime's shut-down stops it for good (until the runtime starts again) before
// the pool drains: a completion handed on after that would start pool workers, and run
// managed code, while the runtime and its memory are being torn down.

#include "Platform/ClassLibrary/Net/Sockets/SocketPoller.h"

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

using namespace quorax;
using System::Net::Sockets::SocketAsyncResult;
using System::Net::Sockets::SocketError;
using System::Net::Sockets::SocketException;

namespace
{
    constexpr int kQuietMilliseconds = 2000;  // the thread ends after this long with nothing pending
    constexpr int kEventsPerWait = 64;

    // Made on first use and never destroyed: the thread may still be polling while the
    // process exits.
    Mutex& PollerMutex()
    {
        static Mutex* s_Mutex = MORVA_NEW(Mutex, kMemNetwork)();
        return *s_Mutex;
    }

    // The epoll record of the knock descriptor: no GC handle is ever this.
    constexpr uint64_t kKnockRecord = kQuoraxGCHandleNone;

    // Under PollerMutex().
    int s_Epoll = -1;
    int s_Knock = -1;  // an eventfd in the epoll set: StopPolling's knock
    ::Thread* s_Thread;
    bool s_Running;
    bool s_Stopped;   // receives are refused until ResumePolling
    int32_t s_Pending;
    // The armed receives by GC handle, for the stop to abort those that never saw data.
    dynamic_array<QuoraxGCHandle>& Armed()
    {
        static dynamic_array<QuoraxGCHandle>* s_Armed = MORVA_NEW(dynamic_array<QuoraxGCHandle>, kMemNetwork)(kMemNetwork);
        return *s_Armed;
    }

    // Under PollerMutex().
    void Disarm(QuoraxGCHandle handle)
    {
        dynamic_array<QuoraxGCHandle>& armed = Armed();
        for (size_t i = 0; i < armed.size(); ++i)
        {
            if (armed[i] == handle)
            {
                armed[i] = armed.back();
                armed.pop_back();
                return;
            }
        }
    }

    void RunCompletion(Ref<System::Object> state) { Cast<SocketAsyncResult>(state)->Complete(); }

    void HandOn(const Ref<SocketAsyncResult>& receive)
    {
        static Ref<System::Threading::WaitCallback> s_Callback;  // static storage: a root
        if (s_Callback.Get() == nullptr)
            s_Callback = System::Threading::WaitCallback::Bind<&RunCompletion>();
        if (System::Threading::ThreadPool::QueueUserWorkItem(s_Callback, receive))
            return;
        // No worker could start: complete here rather than lose the receive.
        try
        {
            receive->Complete();
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            QuoraxReportUnhandledException(wrapper.Exception().GetObject());
        }
    }

    // The receive is no longer armed: its handle and descriptor use go, its completion is
    // handed on.
    void Finish(QuoraxGCHandle handle, const Ref<SocketAsyncResult>& receive)
    {
        {
            Mutex::AutoLock lock(PollerMutex());
            Disarm(handle);
        }
        QuoraxGCHandleFree(handle);
        System::Net::Sockets::Socket* socket = receive->m_Socket.Get();
        socket->ReceiveEnded();
        socket->ReleaseDescriptor();
        HandOn(receive);
    }

    // Reads what the event announced. False when nothing was there after all (the record
    // is armed again).
    bool Serve(QuoraxGCHandle handle)
    {
        Ref<SocketAsyncResult> receive = Ref<SocketAsyncResult>::FromObject(QuoraxGCHandleGetTarget(handle));
        System::Net::Sockets::Socket* socket = receive->m_Socket.Get();
        if (socket->IsClosed())
        {
            receive->SetOutcome(0, SocketError::OperationAborted, true);
        }
        else
        {
            ssize_t n;
            do
                n = recv(socket->Descriptor(), receive->m_Buffer->data() + receive->m_Offset, (size_t)receive->m_Size, MSG_DONTWAIT);
            while (n < 0 && errno == EINTR);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                epoll_event event = {};
                event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
                event.data.u64 = handle;
                if (epoll_ctl(s_Epoll, EPOLL_CTL_MOD, socket->Descriptor(), &event) == 0)
                    return false;
                receive->SetOutcome(0, SocketException::FromErrno(errno), false);
            }
            else if (n < 0)
                receive->SetOutcome(0, SocketException::FromErrno(errno), socket->IsClosed());
            else
                receive->SetOutcome((int32_t)n, SocketError::Success, false);
        }
        Finish(handle, receive);
        return true;
    }

    // Every receive still armed ends as aborted: the stop's knock came.
    int32_t AbortArmed()
    {
        dynamic_array<QuoraxGCHandle> armed(kMemNetwork);
        {
            Mutex::AutoLock lock(PollerMutex());
            armed.swap(Armed());
        }
        for (QuoraxGCHandle handle : armed)
        {
            Ref<SocketAsyncResult> receive = Ref<SocketAsyncResult>::FromObject(QuoraxGCHandleGetTarget(handle));
            epoll_ctl(s_Epoll, EPOLL_CTL_DEL, receive->m_Socket->Descriptor(), nullptr);
            receive->SetOutcome(0, SocketError::OperationAborted, false);
            Finish(handle, receive);
        }
        return (int32_t)armed.size();
    }

    void* Poll(void*)
    {
        QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
        epoll_event events[kEventsPerWait];
        for (;;)
        {
            const int n = epoll_wait(s_Epoll, events, kEventsPerWait, kQuietMilliseconds);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                ErrorString("The socket polling thread could not wait for its descriptors.");
                ::Thread::Sleep(0.01);
                continue;
            }
            if (n == 0)
            {
                Mutex::AutoLock lock(PollerMutex());
                if (s_Pending == 0)
                {
                    s_Running = false;
                    break;
                }
                continue;
            }
            {
                // The receives were armed under the mutex: taking it once orders what their
                // threads wrote before this thread reads it (epoll's own ordering is hidden
                // from the race checker).
                Mutex::AutoLock lock(PollerMutex());
            }
            int32_t served = 0;
            bool knocked = false;
            for (int i = 0; i < n; ++i)
            {
                if (events[i].data.u64 == kKnockRecord)
                {
                    knocked = true;
                    continue;
                }
                try
                {
                    served += Serve((QuoraxGCHandle)events[i].data.u64) ? 1 : 0;
                }
                catch (const QuoraxExceptionWrapper& wrapper)
                {
                    QuoraxReportUnhandledException(wrapper.Exception().GetObject());
                    ++served;
                }
            }
            if (knocked)
            {
                uint64_t count;
                while (read(s_Knock, &count, sizeof(count)) < 0 && errno == EINTR) {}
                try
                {
                    served += AbortArmed();
                }
                catch (const QuoraxExceptionWrapper& wrapper)
                {
                    QuoraxReportUnhandledException(wrapper.Exception().GetObject());
                }
            }
            Mutex::AutoLock lock(PollerMutex());
            s_Pending -= served;
            if (knocked)
            {
                // Nothing can be armed again: PollReceive refuses once stopped.
                s_Pending = 0;
                s_Running = false;
                break;
            }
        }
        QuoraxThreadDetach(attached);
        return nullptr;
    }

    // Under PollerMutex().
    bool StartLocked()
    {
        if (s_Running)
            return true;
        if (s_Epoll < 0)
        {
            const int epoll = epoll_create1(EPOLL_CLOEXEC);
            if (epoll < 0)
                return false;
            const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            epoll_event event = {};
            event.events = EPOLLIN;
            event.data.u64 = kKnockRecord;
            if (wake < 0 || epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &event) != 0)
            {
                if (wake >= 0)
                    close(wake);
                close(epoll);
                return false;
            }
            s_Epoll = epoll;
            s_Knock = wake;
        }
        if (s_Thread == nullptr)
            s_Thread = MORVA_NEW(::Thread, kMemNetwork)();
        else
            s_Thread->WaitForExit(false);  // the last one ended after its quiet spell
        s_Thread->SetName("Socket Poller");
        if (!s_Thread->Run(&Poll, nullptr))
            return false;
        s_Running = true;
        return true;
    }
}

bool System::Net::Sockets::detail::PollReceive(Ref<SocketAsyncResult> receive, SocketError* error)
{
    Mutex::AutoLock lock(PollerMutex());
    if (s_Stopped)
    {
        *error = SocketError::OperationAborted;
        return false;
    }
    if (!StartLocked())
    {
        ErrorString("The socket polling thread could not start.");
        *error = SocketError::NoBufferSpaceAvailable;
        return false;
    }
    const QuoraxGCHandle handle = QuoraxGCHandleNew(receive.GetObject(), false);
    if (handle == kQuoraxGCHandleNone)
    {
        *error = SocketError::NoBufferSpaceAvailable;
        return false;
    }
    const int descriptor = receive->m_Socket->Descriptor();
    epoll_event event = {};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = handle;
    int result = epoll_ctl(s_Epoll, EPOLL_CTL_MOD, descriptor, &event);
    if (result != 0 && errno == ENOENT)
        result = epoll_ctl(s_Epoll, EPOLL_CTL_ADD, descriptor, &event);
    if (result != 0)
    {
        *error = SocketException::FromErrno(errno);
        QuoraxGCHandleFree(handle);
        return false;
    }
    ++s_Pending;
    Armed().push_back(handle);
    return true;
}

void System::Net::Sockets::detail::StopPolling()
{
    ::Thread* thread = nullptr;
    {
        Mutex::AutoLock lock(PollerMutex());
        s_Stopped = true;
        if (s_Running)
        {
            const uint64_t knock = 1;
            while (write(s_Knock, &knock, sizeof(knock)) < 0 && errno == EINTR) {}
            thread = s_Thread;
        }
    }
    // Joined outside the lock: the thread takes it on its way out.
    if (thread != nullptr)
        thread->WaitForExit(false);
}

void System::Net::Sockets::detail::ResumePolling()
{
    Mutex::AutoLock lock(PollerMutex());
    s_Stopped = false;
}
