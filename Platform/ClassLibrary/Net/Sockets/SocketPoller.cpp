// [SECTION] The socket polling thread: epoll over the descriptors of pending receives.
// A receive arms its descriptor once (EPOLLONESHOT) with a strong GC handle on the pending
// receive as the record's data. The thread reads what arrived without blocking, frees the
// descriptor use and queues the completion on the thread pool. It starts with the first
// receive and ends once nothing has been pending for a while; the next receive starts it
// again.

#include "Platform/ClassLibrary/Net/Sockets/SocketPoller.h"

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Runtime/Core/Logging/LogAssert.h"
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

    // Under PollerMutex().
    int s_Epoll = -1;
    ::Thread* s_Thread;
    bool s_Running;
    int32_t s_Pending;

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
        QuoraxGCHandleFree(handle);
        socket->ReceiveEnded();
        socket->ReleaseDescriptor();
        HandOn(receive);
        return true;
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
            for (int i = 0; i < n; ++i)
            {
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
            Mutex::AutoLock lock(PollerMutex());
            s_Pending -= served;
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
            s_Epoll = epoll_create1(EPOLL_CLOEXEC);
            if (s_Epoll < 0)
                return false;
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
    return true;
}
