#pragma once
// [SECTION] System.Net.Sockets.Socket: an IPv4 TCP stream socket.
//   - Connect(endPoint[, millisecondsTimeout]): connects without blocking longer than the
//     time-out (-1: the system's own); a refused, unreachable or timed-out connect raises
//     SocketException with its SocketError.
//   - BeginReceive / EndReceive: one receive at a time. The socket polling thread waits for
//     data (epoll) and reads it; the callback then runs on a thread-pool worker. EndReceive
//     answers the bytes read (0: the peer closed) or raises SocketException, or
//     ObjectDisposedException when the socket was closed meanwhile.
//   - Send writes every byte or raises SocketException (a broken connection never raises
//     SIGPIPE).
//   - Disconnect shuts the connection down; Close releases the socket. The descriptor is
//     freed only after the calls in flight on other threads have ended, so a racing Send
//     fails with an error instead of writing to a reused descriptor.
// Other families, types and protocols raise SocketException at construction.

#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/IAsyncResult.h"
#include "Platform/ClassLibrary/Net/IPAddress.h"

namespace System::Net::Sockets
{
    enum class SocketType : int32_t
    {
        Unknown = -1,
        Stream = 1,
        Dgram = 2,
    };
    QUORAX_ENUM(SocketType, "System.Net.Sockets", "SocketType")

    enum class ProtocolType : int32_t
    {
        Unknown = -1,
        Unspecified = 0,
        Tcp = 6,
        Udp = 17,
    };
    QUORAX_ENUM(ProtocolType, "System.Net.Sockets", "ProtocolType")

    enum class SocketFlags : int32_t
    {
        None = 0,
    };
    QUORAX_ENUM(SocketFlags, "System.Net.Sockets", "SocketFlags")

    enum class SocketError : int32_t
    {
        SocketError = -1,
        Success = 0,
        OperationAborted = 995,
        Interrupted = 10004,
        AccessDenied = 10013,
        Fault = 10014,
        InvalidArgument = 10022,
        TooManyOpenSockets = 10024,
        WouldBlock = 10035,
        InProgress = 10036,
        AlreadyInProgress = 10037,
        NotSocket = 10038,
        MessageSize = 10040,
        ProtocolType = 10041,
        ProtocolNotSupported = 10043,
        SocketNotSupported = 10044,
        AddressFamilyNotSupported = 10047,
        AddressAlreadyInUse = 10048,
        AddressNotAvailable = 10049,
        NetworkDown = 10050,
        NetworkUnreachable = 10051,
        NetworkReset = 10052,
        ConnectionAborted = 10053,
        ConnectionReset = 10054,
        NoBufferSpaceAvailable = 10055,
        IsConnected = 10056,
        NotConnected = 10057,
        Shutdown = 10058,
        TimedOut = 10060,
        ConnectionRefused = 10061,
        HostDown = 10064,
        HostUnreachable = 10065,
    };
    QUORAX_ENUM(SocketError, "System.Net.Sockets", "SocketError")

    class SocketException : public SystemException
    {
        QUORAX_CLASS(SocketException, "System.Net.Sockets", "SocketException", SystemException)

    public:
        SocketException();                       // SocketError.SocketError
        explicit SocketException(int32_t errorCode);  // a SocketError value; its fixed text
        int32_t get_ErrorCode() { return m_ErrorCode; }
        SocketError get_SocketErrorCode() { return (SocketError)m_ErrorCode; }

        // The SocketError of a system error number.
        static SocketError FromErrno(int error);

    private:
        int32_t m_ErrorCode;
    };

    class Socket final : public Object
    {
        QUORAX_CLASS(Socket, "System.Net.Sockets", "Socket", Object, System::IDisposable)

    public:
        using ByteArray = quorax::Ref<quorax::Array<uint8_t>>;

        Socket(AddressFamily addressFamily, SocketType socketType, ProtocolType protocolType);

        bool get_Connected();
        AddressFamily get_AddressFamily() { return AddressFamily::InterNetwork; }

        void Connect(quorax::Ref<EndPoint> remoteEP);
        void Connect(quorax::Ref<EndPoint> remoteEP, int32_t millisecondsTimeout);

        quorax::Ref<IAsyncResult> BeginReceive(ByteArray buffer, int32_t offset, int32_t size, SocketFlags socketFlags,
                                               quorax::Ref<AsyncCallback> callback, quorax::Ref<Object> state);
        int32_t EndReceive(quorax::Ref<IAsyncResult> asyncResult);

        int32_t Send(ByteArray buffer);
        int32_t Send(ByteArray buffer, int32_t offset, int32_t size, SocketFlags socketFlags);

        void Disconnect(bool reuseSocket);
        void Close();
        void Dispose() { Close(); }

        // For the polling thread (SocketPoller.cpp): a descriptor use that Close waits for.
        bool AcquireDescriptor();
        void ReleaseDescriptor();
        int32_t Descriptor() const { return m_Descriptor; }
        bool IsClosed() const;
        void ReceiveEnded() { __atomic_store_n(&m_ReceivePending, false, __ATOMIC_RELEASE); }

    protected:
        void Finalize() override;

    private:
        void CheckUsable();  // ObjectDisposedException once closed

        int32_t m_Descriptor;   // valid while m_Created
        uint32_t m_Uses;        // the closed bit | the descriptor uses in flight
        bool m_Created;         // a descriptor was made (an object made without constructor has none)
        bool m_Connected;       // atomic
        bool m_ReceivePending;  // atomic
    };
}
