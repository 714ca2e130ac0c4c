// [SECTION] Socket, SocketException and the pending receive.

#include "Platform/ClassLibrary/Net/Sockets/Socket.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include "Platform/ClassLibrary/Net/Sockets/SocketPoller.h"

using namespace quorax;
using System::Net::Sockets::Socket;
using System::Net::Sockets::SocketAsyncResult;
using System::Net::Sockets::SocketError;
using System::Net::Sockets::SocketException;
using ByteArray = Socket::ByteArray;

namespace
{
    // The top bit of m_Uses marks the socket closed; the 31 bits below count the descriptor uses
    // in flight. One word for both lets a single atomic step test the mark and change the count.
    constexpr uint32_t kClosedBit = 0x80000000u;

    struct ErrorText
    {
        SocketError error;
        const char* text;
    };
    // Searched in order by TextOf. SocketError::SocketError (-1) has no entry, so it gets the
    // unknown-error text, as does a code that is not listed.
    const ErrorText kErrorTexts[] = {
        { SocketError::Success, "The operation completed successfully." },
        { SocketError::OperationAborted, "The I/O operation has been aborted." },
        { SocketError::Interrupted, "Interrupted function call." },
        { SocketError::AccessDenied, "Access denied." },
        { SocketError::Fault, "Bad address." },
        { SocketError::InvalidArgument, "Invalid argument supplied." },
        { SocketError::TooManyOpenSockets, "Too many open sockets." },
        { SocketError::WouldBlock, "Operation would block." },
        { SocketError::InProgress, "Operation now in progress." },
        { SocketError::AlreadyInProgress, "Operation already in progress." },
        { SocketError::NotSocket, "Socket operation on non-socket." },
        { SocketError::MessageSize, "Message too long." },
        { SocketError::ProtocolType, "Protocol wrong type for socket." },
        { SocketError::ProtocolNotSupported, "Protocol not supported." },
        { SocketError::SocketNotSupported, "Socket type not supported." },
        { SocketError::AddressFamilyNotSupported, "Address family not supported by protocol family." },
        { SocketError::AddressAlreadyInUse, "Address already in use." },
        { SocketError::AddressNotAvailable, "Cannot assign requested address." },
        { SocketError::NetworkDown, "Network is down." },
        { SocketError::NetworkUnreachable, "Network is unreachable." },
        { SocketError::NetworkReset, "Network dropped connection on reset." },
        { SocketError::ConnectionAborted, "Software caused connection abort." },
        { SocketError::ConnectionReset, "Connection reset by peer." },
        { SocketError::NoBufferSpaceAvailable, "No buffer space available." },
        { SocketError::IsConnected, "Socket is already connected." },
        { SocketError::NotConnected, "Socket is not connected." },
        { SocketError::Shutdown, "Cannot send after socket shutdown." },
        { SocketError::TimedOut, "Connection timed out." },
        { SocketError::ConnectionRefused, "Connection refused." },
        { SocketError::HostDown, "Host is down." },
        { SocketError::HostUnreachable, "No route to host." },
    };

    Ref<System::String> TextOf(int32_t code)
    {
        for (const ErrorText& e : kErrorTexts)
            if ((int32_t)e.error == code)
                return Ref<System::String>(QuoraxStringNew(e.text));
        return QUORAX_STR("An unknown socket error occurred.");
    }

    // These helpers are noreturn, so a caller can raise in the middle of a check and go on without
    // a return of its own.
    [[noreturn]] void Raise(SocketError error) { Throw(New<SocketException>((int32_t)error)); }
    [[noreturn]] void RaiseErrno(int error) { Raise(SocketException::FromErrno(error)); }
    [[noreturn]] void RaiseDisposed() { System::detail::ThrowObjectDisposed("System.Net.Sockets.Socket"); }

    // The monotonic clock does not follow changes to the wall clock, so a Connect deadline cannot
    // jump. A reading of 12 s and 345678901 ns gives 12000 + 345 = 12345.
    int64_t NowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    // A use of the descriptor for one scope; ObjectDisposedException when closed.
    class DescriptorUse
    {
    public:
        // CheckUsable alone is not enough for a caller: Close may run on another thread right
        // after it. Only the use taken here keeps the descriptor number from being freed during
        // the call.
        explicit DescriptorUse(Socket* socket) : m_Socket(socket)
        {
            if (!socket->AcquireDescriptor())
                RaiseDisposed();
        }
        // Runs on a raise as well as on a normal return, so an error in Connect or Send still
        // gives the use back.
        ~DescriptorUse() { m_Socket->ReleaseDescriptor(); }
        // A copy would release the same use twice and upset the count in m_Uses.
        DescriptorUse(const DescriptorUse&) = delete;
        DescriptorUse& operator=(const DescriptorUse&) = delete;

    private:
        Socket* m_Socket;
    };

    // The offset is checked first, so the subtraction in the size check cannot go negative or
    // overflow as offset + size could. With 10 bytes and offset 4, sizes 0 to 6 pass; offset 10
    // passes with size 0 only.
    void CheckBuffer(const ByteArray& buffer, int32_t offset, int32_t size)
    {
        if (buffer.Get() == nullptr)
            ThrowArgumentNull("buffer");
        if (offset < 0 || offset > buffer->get_Length())
            System::detail::ThrowArgumentOutOfRange("offset", "Specified argument was out of the range of valid values.");
        if (size < 0 || size > buffer->get_Length() - offset)
            System::detail::ThrowArgumentOutOfRange("size", "Specified argument was out of the range of valid values.");
    }

    // The enum names None alone, but a cast can carry another value in; it is refused here rather
    // than ignored.
    void CheckFlags(System::Net::Sockets::SocketFlags flags)
    {
        if (flags != System::Net::Sockets::SocketFlags::None)
            Throw(New<System::NotSupportedException>(QUORAX_STR("Only SocketFlags.None is supported.")));
    }
}

// [SECTION] SocketException
SocketException::SocketException() : SocketException((int32_t)SocketError::SocketError) {}

// The message is picked from the code when the exception is built; a code without a text is still
// kept as it came in m_ErrorCode.
SocketException::SocketException(int32_t errorCode) : SystemException(TextOf(errorCode))
{
    m_ErrorCode = errorCode;
    // The HResult is the same for every socket error, so callers tell errors apart by m_ErrorCode.
    set_HResult((int32_t)0x80004005u);
}

// Several system errors may share one SocketError, so the way back is not unique. A Send on a
// broken connection, for example, gives EPIPE, which becomes Shutdown and its text "Cannot send
// after socket shutdown."
SocketError SocketException::FromErrno(int error)
{
    switch (error)
    {
        case 0: return SocketError::Success;
        case EINTR: return SocketError::Interrupted;
        case EACCES: case EPERM: return SocketError::AccessDenied;
        case EFAULT: return SocketError::Fault;
        case EINVAL: return SocketError::InvalidArgument;
        case EMFILE: case ENFILE: return SocketError::TooManyOpenSockets;
        // EWOULDBLOCK is the same number as EAGAIN on Linux, so a case of its own would not
        // compile.
        case EAGAIN: return SocketError::WouldBlock;
        case EINPROGRESS: return SocketError::InProgress;
        case EALREADY: return SocketError::AlreadyInProgress;
        case ENOTSOCK: case EBADF: return SocketError::NotSocket;
        case EMSGSIZE: return SocketError::MessageSize;
        case EPROTOTYPE: return SocketError::ProtocolType;
        case EPROTONOSUPPORT: return SocketError::ProtocolNotSupported;
        case ESOCKTNOSUPPORT: return SocketError::SocketNotSupported;
        case EAFNOSUPPORT: return SocketError::AddressFamilyNotSupported;
        case EADDRINUSE: return SocketError::AddressAlreadyInUse;
        case EADDRNOTAVAIL: return SocketError::AddressNotAvailable;
        case ENETDOWN: return SocketError::NetworkDown;
        case ENETUNREACH: return SocketError::NetworkUnreachable;
        case ENETRESET: return SocketError::NetworkReset;
        case ECONNABORTED: return SocketError::ConnectionAborted;
        case ECONNRESET: return SocketError::ConnectionReset;
        case ENOBUFS: case ENOMEM: return SocketError::NoBufferSpaceAvailable;
        case EISCONN: return SocketError::IsConnected;
        case ENOTCONN: return SocketError::NotConnected;
        case EPIPE: case ESHUTDOWN: return SocketError::Shutdown;
        case ETIMEDOUT: return SocketError::TimedOut;
        case ECONNREFUSED: return SocketError::ConnectionRefused;
        case EHOSTDOWN: return SocketError::HostDown;
        case EHOSTUNREACH: return SocketError::HostUnreachable;
        default: return SocketError::SocketError;
    }
}

// [SECTION] Socket
Socket::Socket(AddressFamily addressFamily, SocketType socketType, ProtocolType protocolType)
{
    if (addressFamily != AddressFamily::InterNetwork)
        Raise(SocketError::AddressFamilyNotSupported);
    if (socketType != SocketType::Stream)
        Raise(SocketError::SocketNotSupported);
    // Unspecified is accepted because the only stream protocol made here is TCP, which the call
    // below names outright.
    if (protocolType != ProtocolType::Tcp && protocolType != ProtocolType::Unspecified)
        Raise(SocketError::ProtocolNotSupported);
    // SOCK_CLOEXEC keeps the descriptor from leaking into a program started by exec.
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0)
        RaiseErrno(errno);
    m_Descriptor = descriptor;
    // Set only once a descriptor is stored. While it is false AcquireDescriptor refuses, so Close
    // and Finalize never close a number the socket does not own.
    m_Created = true;
}

// Adds one use unless the socket is closed. A failed exchange loads the current word into uses, so
// the loop tests the closed bit again before each new try. Each true answer must be matched by one
// ReleaseDescriptor.
bool Socket::AcquireDescriptor()
{
    uint32_t uses = __atomic_load_n(&m_Uses, __ATOMIC_ACQUIRE);
    for (;;)
    {
        if (!m_Created || (uses & kClosedBit) != 0)
            return false;
        if (__atomic_compare_exchange_n(&m_Uses, &uses, uses + 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return true;
    }
}

// The count can reach the bare closed bit only when Close has set it and no use is left. Without
// the bit, a count that falls to 0 leaves the descriptor open for the next call.
void Socket::ReleaseDescriptor()
{
    // The last use after Close frees the descriptor.
    if (__atomic_sub_fetch(&m_Uses, 1, __ATOMIC_ACQ_REL) == kClosedBit)
        close(m_Descriptor);
}

bool Socket::IsClosed() const { return (__atomic_load_n(&m_Uses, __ATOMIC_ACQUIRE) & kClosedBit) != 0; }

// A quick early check that holds nothing; callers that touch the descriptor take a use afterwards.
void Socket::CheckUsable()
{
    if (!m_Created || IsClosed())
        RaiseDisposed();
}

bool Socket::get_Connected() { return __atomic_load_n(&m_Connected, __ATOMIC_ACQUIRE); }

void Socket::Connect(Ref<EndPoint> remoteEP) { Connect(remoteEP, -1); }

// Makes the descriptor non-blocking for the length of the connect, so that poll can bound the
// wait, then puts the old flags back. A time-out of 0 polls once without waiting.
void Socket::Connect(Ref<EndPoint> remoteEP, int32_t millisecondsTimeout)
{
    if (remoteEP.Get() == nullptr)
        ThrowArgumentNull("remoteEP");
    if (millisecondsTimeout < -1)
        System::detail::ThrowArgumentOutOfRange("millisecondsTimeout", "Number must be either non-negative or -1.");
    Ref<IPEndPoint> ip = As<IPEndPoint>(remoteEP);
    if (ip.Get() == nullptr)
        System::detail::ThrowArgument("Only IPv4 end points are supported.", "remoteEP");
    // Asked before the connected state, since Close clears that state too: a closed socket should
    // report ObjectDisposedException first.
    CheckUsable();
    if (get_Connected())
        Raise(SocketError::IsConnected);
    DescriptorUse use(this);

    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // Both port and address must be in network byte order; the port is swapped here, while the
    // address is taken as NetworkOrder gives it.
    address.sin_port = htons((uint16_t)ip->get_Port());
    address.sin_addr.s_addr = ip->get_Address()->NetworkOrder();

    const int flags = fcntl(m_Descriptor, F_GETFL);
    if (flags < 0 || fcntl(m_Descriptor, F_SETFL, flags | O_NONBLOCK) < 0)
        RaiseErrno(errno);
    int error = 0;
    if (connect(m_Descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        // Kept in a local because the later system calls may overwrite errno.
        error = errno;
        // After EINTR the connect goes on in the background, just as after EINPROGRESS. Calling
        // connect again could fail with EALREADY, so both cases wait for the outcome.
        if (error == EINPROGRESS || error == EINTR)
        {
            // Fixed once, before the loop, so interrupted waits do not extend it: with a time-out
            // of 500, a signal after 200 ms leaves a next wait of 300.
            const int64_t deadline = millisecondsTimeout < 0 ? -1 : NowMs() + millisecondsTimeout;
            pollfd p = { m_Descriptor, POLLOUT, 0 };
            for (;;)
            {
                int wait = -1;
                if (deadline >= 0)
                {
                    const int64_t left = deadline - NowMs();
                    wait = left > 0 ? (int)left : 0;
                }
                const int ready = poll(&p, 1, wait);
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready < 0)
                    error = errno;
                else if (ready == 0)
                    error = ETIMEDOUT;
                else
                {
                    socklen_t length = sizeof(error);
                    // POLLOUT or an error event only says that the attempt ended. SO_ERROR says
                    // how, and overwrites the EINPROGRESS in error: 0 when connected, ECONNREFUSED
                    // for instance when refused.
                    if (getsockopt(m_Descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                        error = errno;
                }
                break;
            }
        }
    }
    // Done before the error is raised, so success and failure both restore the flags. Send relies
    // on this: its loop expects a blocking descriptor and treats EAGAIN as a broken connection.
    fcntl(m_Descriptor, F_SETFL, flags);
    if (error != 0)
        RaiseErrno(error);
    __atomic_store_n(&m_Connected, true, __ATOMIC_RELEASE);
}

// Claims the single receive slot, takes a descriptor use and gives both to the polling thread,
// which returns them when the receive finishes. Until PollReceive succeeds, this method must
// return them itself.
Ref<System::IAsyncResult> Socket::BeginReceive(ByteArray buffer, int32_t offset, int32_t size, SocketFlags socketFlags,
                                              Ref<AsyncCallback> callback, Ref<Object> state)
{
    CheckBuffer(buffer, offset, size);
    CheckFlags(socketFlags);
    CheckUsable();
    if (!get_Connected())
        Raise(SocketError::NotConnected);
    bool expected = false;
    // The exchange lets one of two racing callers through; the other raises without touching the
    // slot.
    if (!__atomic_compare_exchange_n(&m_ReceivePending, &expected, true, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        ThrowInvalidOperation("A receive is already pending on this socket.");
    if (!AcquireDescriptor())
    {
        ReceiveEnded();
        RaiseDisposed();
    }
    // The result holds the socket and the buffer, and the polling thread holds the result. A
    // pending receive therefore keeps the socket reachable, and its finalizer cannot close it.
    Ref<SocketAsyncResult> receive = New<SocketAsyncResult>(Ref<Socket>(this), buffer, offset, size, callback, state);
    SocketError error = SocketError::Success;
    if (!detail::PollReceive(receive, &error))
    {
        // The receive was not armed, so no completion will come to give back the use and the slot.
        ReleaseDescriptor();
        ReceiveEnded();
        Raise(error);
    }
    // The receive may be complete by now, and its callback may even have run before the caller
    // gets this reference.
    return receive;
}

// Does not ask whether the socket is closed, so bytes read before a Close can still be collected.
// A result from another socket is refused.
int32_t Socket::EndReceive(Ref<IAsyncResult> asyncResult)
{
    if (asyncResult.Get() == nullptr)
        ThrowArgumentNull("asyncResult");
    Ref<SocketAsyncResult> receive = As<SocketAsyncResult>(Ref<Object>(asyncResult));
    if (receive.Get() == nullptr || receive->m_Socket.Get() != this)
        System::detail::ThrowArgument("The IAsyncResult object was not returned from the corresponding asynchronous method on this class.",
                                      "asyncResult");
    return receive->End();
}

int32_t Socket::Send(ByteArray buffer)
{
    if (buffer.Get() == nullptr)
        ThrowArgumentNull("buffer");
    return Send(buffer, 0, buffer->get_Length(), SocketFlags::None);
}

// Blocks until every byte is handed to the system. A size of 0 sends nothing and returns 0, though
// the checks still apply.
int32_t Socket::Send(ByteArray buffer, int32_t offset, int32_t size, SocketFlags socketFlags)
{
    CheckBuffer(buffer, offset, size);
    CheckFlags(socketFlags);
    CheckUsable();
    if (!get_Connected())
        Raise(SocketError::NotConnected);
    DescriptorUse use(this);
    const uint8_t* bytes = buffer->data() + offset;
    int32_t sent = 0;
    while (sent < size)
    {
        // One call may take only part of the data: of 1000 bytes it may take 600, and the next
        // round then sends the 400 that start at bytes + 600.
        const ssize_t n = send(m_Descriptor, bytes + sent, (size_t)(size - sent), MSG_NOSIGNAL);
        if (n < 0)
        {
            const int error = errno;
            if (error == EINTR)
                continue;
            // A failed send may leave part of the data sent, and the exception does not say how
            // much. The connection is marked broken, so the next Send raises NotConnected.
            __atomic_store_n(&m_Connected, false, __ATOMIC_RELEASE);
            RaiseErrno(error);
        }
        sent += (int32_t)n;
    }
    return sent;
}

// Leaves the descriptor open, unlike Close, so Close is still needed to free it. The argument is
// ignored.
void Socket::Disconnect(bool)
{
    CheckUsable();
    if (!get_Connected())
        Raise(SocketError::NotConnected);
    DescriptorUse use(this);
    shutdown(m_Descriptor, SHUT_RDWR);
    __atomic_store_n(&m_Connected, false, __ATOMIC_RELEASE);
}

void Socket::Close()
{
    // Close holds a use of its own, so the descriptor it shuts down cannot be freed (and
    // reused) under it.
    if (!AcquireDescriptor())
        return;
    // With one receive pending, m_Uses goes from 1 to 2 by the acquire above and then to
    // 0x80000002. The release below leaves 0x80000001, and the polling thread's own release
    // reaches 0x80000000 and closes the descriptor. With nothing pending, the release below does
    // it at once.
    const uint32_t before = __atomic_fetch_or(&m_Uses, kClosedBit, __ATOMIC_ACQ_REL);
    // Of two racing Close calls only the one that set the bit does the shut-down; both still
    // release their use.
    if ((before & kClosedBit) == 0)
    {
        __atomic_store_n(&m_Connected, false, __ATOMIC_RELEASE);
        // A receive (or a send on another thread) still uses the descriptor: wake it.
        if ((before & ~kClosedBit) > 1)
            shutdown(m_Descriptor, SHUT_RDWR);
    }
    ReleaseDescriptor();  // the last use frees the descriptor
}

// Harmless after an explicit Close, because AcquireDescriptor then fails and Close returns at
// once.
void Socket::Finalize() { Close(); }

// [SECTION] The pending receive
SocketAsyncResult::SocketAsyncResult(Ref<Socket> socket, Socket::ByteArray buffer, int32_t offset, int32_t size,
                                     Ref<AsyncCallback> callback, Ref<Object> state)
{
    m_Socket = socket;
    m_Buffer = buffer;
    m_Offset = offset;
    m_Size = size;
    m_Callback = callback;
    m_State = state;
}

bool SocketAsyncResult::get_IsCompleted()
{
    Lock lock(Ref<SocketAsyncResult>(this));
    return m_Completed;
}

// Made only when asked for. The lock shared with Complete leaves no gap: a handle made before
// completion is seen and set by Complete, and one made after it starts out set.
Ref<System::Threading::WaitHandle> SocketAsyncResult::get_AsyncWaitHandle()
{
    Lock lock(Ref<SocketAsyncResult>(this));
    if (m_WaitHandle.Get() == nullptr)
        m_WaitHandle = New<System::Threading::ManualResetEvent>(m_Completed);
    return m_WaitHandle;
}

// Takes no lock, so it must be called before Complete. The lock that Complete takes to set
// m_Completed is what makes these values visible to End.
void SocketAsyncResult::SetOutcome(int32_t bytes, SocketError error, bool aborted)
{
    m_Bytes = bytes;
    m_Error = (int32_t)error;
    m_Aborted = aborted;
}

void SocketAsyncResult::Complete()
{
    // Copied under the lock and set after it, so the threads it wakes do not run into a lock still
    // held here.
    Ref<System::Threading::ManualResetEvent> handle;
    {
        Lock lock(Ref<SocketAsyncResult>(this));
        m_Completed = true;
        handle = m_WaitHandle;
        QuoraxMonitorPulseAll(this);
    }
    if (handle.Get() != nullptr)
    {
        try
        {
            handle->Set();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The owner closed the wait handle already; nobody waits on it.
        }
    }
    // Invoked last and outside the lock, so a callback that calls EndReceive finds the result
    // complete and does not wait. The receive slot is free by then as well, so it can also begin
    // the next receive.
    if (m_Callback.Get() != nullptr)
        m_Callback->Invoke(Ref<System::IAsyncResult>(Ref<SocketAsyncResult>(this)));
}

// Waits for completion if need be, then turns the stored outcome into a byte count or an
// exception.
int32_t SocketAsyncResult::End()
{
    {
        Lock lock(Ref<SocketAsyncResult>(this));
        if (m_Ended)
            ThrowInvalidOperation("EndReceive can only be called once for each asynchronous operation.");
        // Set before the wait, so a second caller raises at once instead of waiting for the same
        // result.
        m_Ended = true;
        // The wait gives up the lock while it sleeps, which lets Complete take it; the loop tests
        // the state again after each wake.
        while (!m_Completed)
            QuoraxMonitorWait(this, -1);
    }
    // Tested before the error because a receive cut off by Close carries OperationAborted too.
    // With the flag it raises ObjectDisposedException; when the polling thread is stopped the flag
    // is false and SocketException comes instead.
    if (m_Aborted)
        RaiseDisposed();
    if (m_Error != (int32_t)SocketError::Success)
        Raise((SocketError)m_Error);
    return m_Bytes;
}

// [SECTION] Metadata
QUORAX_REGISTER(System::IAsyncResult, kCorlib)
{
    QUORAX_METHOD(get_AsyncState);
    QUORAX_METHOD(get_AsyncWaitHandle);
    QUORAX_METHOD(get_CompletedSynchronously);
    QUORAX_METHOD(get_IsCompleted);
}
QUORAX_REGISTER(System::AsyncCallback, kCorlib) { QUORAX_METHOD(Invoke); }
QUORAX_REGISTER_TYPE(System::Net::Sockets::SocketType, kCorlib);
QUORAX_REGISTER_TYPE(System::Net::Sockets::ProtocolType, kCorlib);
QUORAX_REGISTER_TYPE(System::Net::Sockets::SocketFlags, kCorlib);
QUORAX_REGISTER_TYPE(System::Net::Sockets::SocketError, kCorlib);
QUORAX_REGISTER(System::Net::Sockets::SocketException, kCorlib)
{
    QUORAX_FIELD(m_ErrorCode, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(get_ErrorCode);
    QUORAX_METHOD(get_SocketErrorCode);
}
QUORAX_REGISTER(System::Net::Sockets::Socket, kCorlib)
{
    QUORAX_FIELD(m_Descriptor, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Uses, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Created, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Connected, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ReceivePending, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(System::Net::Sockets::AddressFamily, System::Net::Sockets::SocketType, System::Net::Sockets::ProtocolType);
    QUORAX_METHOD(get_Connected);
    // Overloaded names are registered with their signature, since the name alone would not say
    // which function is meant. A changed parameter list must be changed here too.
    QUORAX_OVERLOAD(Connect, void(Ref<System::Net::EndPoint>));
    QUORAX_OVERLOAD(Connect, void(Ref<System::Net::EndPoint>, int32_t));
    QUORAX_METHOD(BeginReceive);
    QUORAX_METHOD(EndReceive);
    QUORAX_OVERLOAD(Send, int32_t(ByteArray));
    QUORAX_OVERLOAD(Send, int32_t(ByteArray, int32_t, int32_t, System::Net::Sockets::SocketFlags));
    QUORAX_METHOD(Disconnect);
    QUORAX_METHOD(Close);
}
QUORAX_REGISTER(System::Net::Sockets::SocketAsyncResult, kCorlib)
{
    // The six fields from here to m_State are set by the constructor and then only read.
    QUORAX_FIELD(m_Socket, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Buffer, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Offset, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Size, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Callback, QUORAX_PRIVATE);
    QUORAX_FIELD(m_State, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WaitHandle, QUORAX_PRIVATE);
    // The outcome, written by SetOutcome: m_Bytes counts only when m_Error is Success and
    // m_Aborted is false.
    QUORAX_FIELD(m_Bytes, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Error, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Aborted, QUORAX_PRIVATE);
    // Completion and EndReceive may come in either order, so each has a flag of its own, and both
    // are changed under the result's lock.
    QUORAX_FIELD(m_Completed, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Ended, QUORAX_PRIVATE);
}
