// Addresses, end points and TCP sockets against a plain listener of the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include "Platform/ClassLibrary/Net/Sockets/Socket.h"
#include "Platform/ClassLibrary/Net/Sockets/SocketPoller.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/ClassLibrary/Threading/WaitHandle.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace socket_tests
{

using namespace quorax;
using namespace quorax_test;
using System::Net::IPAddress;
using System::Net::IPEndPoint;
using System::Net::Sockets::AddressFamily;
using System::Net::Sockets::ProtocolType;
using System::Net::Sockets::Socket;
using System::Net::Sockets::SocketError;
using System::Net::Sockets::SocketException;
using System::Net::Sockets::SocketFlags;
using System::Net::Sockets::SocketType;
using Bytes = Ref<quorax::Array<uint8_t>>;

namespace socket_test
{
    // What a receive callback saw, for the test thread to wait on.
    class Probe final : public System::Object
    {
        QUORAX_CLASS(Probe, "ClassLibraryTests", "Probe", System::Object)

    public:
        // Runs as the callback of a receive. The outcome, a byte count or an exception, comes out
        // of EndReceive, so the probe ends the receive itself and keeps the result in fields. A
        // test must therefore not end the same receive again.
        void OnReceive(Ref<System::IAsyncResult> result)
        {
            // Stays -1 when EndReceive raises, since 0 is a real outcome: the peer has closed.
            int32_t bytes = -1;
            int32_t error = 0;
            bool disposed = false;
            try
            {
                // The state object is the socket itself, as Receive passes it in.
                bytes = Cast<Socket>(result->get_AsyncState())->EndReceive(result);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // As gives null for another type, so a socket error and a disposed socket are told
                // apart here.
                if (Ref<SocketException> e = As<SocketException>(w.Exception()))
                    error = e->get_ErrorCode();
                disposed = As<System::ObjectDisposedException>(w.Exception()).Get() != nullptr;
            }
            // The fields and m_Done change under one lock, so a test that saw Wait return true
            // also sees the matching results. The pulse below needs the same monitor to be held.
            Lock lock(Ref<Probe>(this));
            m_Bytes = bytes;
            m_Error = error;
            m_Disposed = disposed;
            m_Thread = (int64_t)pthread_self();
            m_Done = true;
            QuoraxMonitorPulseAll(this);
        }

        // False when no callback came within the time.
        bool Wait(int32_t milliseconds)
        {
            // Holding the lock from the check to the wait keeps the callback from slipping in
            // between, where its pulse would wake nobody. The wait gives the monitor up meanwhile,
            // or OnReceive could never enter.
            Lock lock(Ref<Probe>(this));
            // The callback may have come before the test got here; then there is nothing to wait
            // for.
            if (!m_Done)
                QuoraxMonitorWait(this, milliseconds);
            return m_Done;
        }

        int64_t m_Thread;
        int32_t m_Bytes;
        // The code of the SocketException, or 0 when none was raised; a disposed socket shows in
        // m_Disposed.
        int32_t m_Error;
        bool m_Disposed;
        bool m_Done;
    };
}

namespace
{
    using socket_test::Probe;

    // A loopback listener on a free port, in plain system calls.
    class Listener
    {
    public:
        // The address is bound with port 0, so the system picks a free port. getsockname then
        // reads the choice back, which has to follow bind.
        explicit Listener(int backlog = 8)
        {
            m_Fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            listen(m_Fd, backlog);
            socklen_t length = sizeof(a);
            getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &length);
            m_Port = ntohs(a.sin_port);
        }
        ~Listener() { close(m_Fd); }
        int Port() const { return m_Port; }
        // Waits at most 5 seconds, so a client that never connects gives -1 instead of hanging the
        // test. The caller owns the returned descriptor.
        int Accept()
        {
            pollfd p = { m_Fd, POLLIN, 0 };
            if (poll(&p, 1, 5000) != 1)
                return -1;
            return accept(m_Fd, nullptr, nullptr);
        }

    private:
        int m_Fd;
        int m_Port;
    };

    // The end point's constructor checks the port, so a bad port raises from here.
    Ref<IPEndPoint> Loopback(int port) { return New<IPEndPoint>(IPAddress::get_Loopback(), port); }
    Ref<Socket> NewSocket() { return New<Socket>(AddressFamily::InterNetwork, SocketType::Stream, ProtocolType::Tcp); }

    Bytes BytesOf(const std::string& text)
    {
        Bytes b = quorax::Array<uint8_t>::New((int32_t)text.size());
        memcpy(b->data(), text.data(), text.size());
        return b;
    }

    // Gives 0 when nothing was raised. Another kind of exception also gives 0, but is recorded as
    // a test failure with its text, so it cannot pass for success.
    int32_t SocketErrorOf(const std::function<void()>& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (Ref<SocketException> e = As<SocketException>(w.Exception()))
                return e->get_ErrorCode();
            ADD_FAILURE() << Utf8(w.Exception()->ToString());
        }
        return 0;
    }

    // False both when nothing was raised and when the exception was of another type.
    template<class E>
    bool Raises(const std::function<void()>& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            return As<E>(w.Exception()).Get() != nullptr;
        }
        return false;
    }

    // The monotonic clock does not jump when the wall clock is set, so differences are true
    // elapsed time. 3 s and 250000000 ns give 3250.
    int64_t NowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    // A client socket joined to the test's own listener, with server as the raw descriptor of the
    // peer's end. A test that closes server itself must set it to -1, or the destructor would
    // close that number again, perhaps after it was given to another file. The client is not
    // closed here; tests do that themselves.
    struct Connected
    {
        Listener listener;
        Ref<Socket> client;
        int server = -1;
        Connected()
        {
            client = NewSocket();
            // The system completes the connection into the listener's queue before anyone accepts
            // it, which is why one thread can connect first and accept afterwards.
            client->Connect(Loopback(listener.Port()), 2000);
            server = listener.Accept();
        }
        ~Connected()
        {
            if (server >= 0)
                close(server);
        }
    };

    // Asks for everything from the offset to the end of the buffer: 64 bytes at offset 10 allow up
    // to 54. The socket doubles as the state object, which OnReceive casts back.
    Ref<System::IAsyncResult> Receive(const Ref<Socket>& socket, const Bytes& buffer, int32_t offset, const Ref<Probe>& probe)
    {
        return socket->BeginReceive(buffer, offset, buffer->get_Length() - offset, SocketFlags::None,
                                    System::AsyncCallback::Bind<&Probe::OnReceive>(probe), socket);
    }

    TEST(IPAddressTest, DottedTextParsesAndPrintsBack)
    {
        for (const char* text : { "127.0.0.1", "0.0.0.0", "255.255.255.255", "10.1.200.3" })
            EXPECT_EQ(Utf8(IPAddress::Parse(Str(text))->ToString()), text);
        EXPECT_TRUE(IPAddress::Parse(Str("127.0.0.1"))->Equals(IPAddress::get_Loopback()));
        Bytes bytes = IPAddress::Parse(Str("10.1.200.3"))->GetAddressBytes();
        // The bytes stand in the order they are written: 10 is at index 0 and the final 3 at index
        // 3.
        EXPECT_EQ(bytes->data()[0], 10);
        EXPECT_EQ(bytes->data()[3], 3);
    }

    class BadAddressTest : public ::testing::TestWithParam<const char*> {};
    TEST_P(BadAddressTest, RaisesFormatException)
    {
        EXPECT_TRUE(Raises<System::FormatException>([] { IPAddress::Parse(Str(GetParam())); })) << GetParam();
    }
    // Exactly four decimal parts up to 255 are accepted. Spaces at either end are not trimmed, an
    // empty part is not taken as zero, and IPv6 text is refused too.
    INSTANTIATE_TEST_SUITE_P(Texts, BadAddressTest,
                             ::testing::Values("", "256.1.1.1", "1.2.3", "1.2.3.4.5", "a.b.c.d", " 1.2.3.4", "1.2.3.4 ", "::1", "1..2.3"));

    TEST(IPEndPointTest, PortsOutsideTheRangeAreRefused)
    {
        EXPECT_EQ(Utf8(Loopback(80)->ToString()), "127.0.0.1:80");
        EXPECT_EQ(Loopback(65535)->get_Port(), 65535);
        // 65535 is the largest 16-bit port, so 65536 is the first one refused.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([] { Loopback(65536); }));
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([] { Loopback(-1); }));
    }

    TEST(SocketTest, OnlyIPv4StreamsOverTcpAreMade)
    {
        // The constructor itself raises, so no half-made socket comes back. The family and the
        // socket type have separate error codes.
        EXPECT_EQ(SocketErrorOf([] { New<Socket>(AddressFamily::InterNetworkV6, SocketType::Stream, ProtocolType::Tcp); }),
                  (int32_t)SocketError::AddressFamilyNotSupported);
        EXPECT_EQ(SocketErrorOf([] { New<Socket>(AddressFamily::InterNetwork, SocketType::Dgram, ProtocolType::Udp); }),
                  (int32_t)SocketError::SocketNotSupported);
        EXPECT_FALSE(NewSocket()->get_Connected());
    }

    TEST(SocketTest, ReceivesCompleteOnAPoolWorkerWithTheBytesAtTheOffset)
    {
        Connected c;
        // Fatal on purpose: without an accepted peer, the reads and writes below would use
        // descriptor -1.
        ASSERT_GE(c.server, 0);
        EXPECT_TRUE(c.client->get_Connected());
        Ref<Probe> probe = New<Probe>();
        Bytes buffer = quorax::Array<uint8_t>::New(64);
        Ref<System::IAsyncResult> pending = Receive(c.client, buffer, 10, probe);
        EXPECT_FALSE(probe->Wait(20));  // nothing was sent yet
        ASSERT_EQ(write(c.server, "ping", 4), 4);
        ASSERT_TRUE(probe->Wait(5000));
        EXPECT_EQ(probe->m_Bytes, 4);
        // The bytes land at index 10, where the receive was told to start, not at the front of the
        // buffer.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data()) + 10, 4), "ping");
        // The callback must not run on the thread that began the receive.
        EXPECT_NE(probe->m_Thread, (int64_t)pthread_self());
        EXPECT_TRUE(pending->get_IsCompleted());
        EXPECT_FALSE(pending->get_CompletedSynchronously());
        // A time-out of 0 only asks for the state: the handle must already be signalled.
        EXPECT_TRUE(pending->get_AsyncWaitHandle()->WaitOne(0));
        // The probe has ended this receive in its callback, and a result can be ended only once.
        EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { c.client->EndReceive(pending); }));
        // The other way.
        EXPECT_EQ(c.client->Send(BytesOf("pong")), 4);
        char back[8] = {};
        // A stream read returns what has arrived, so 4 comes back although 8 were asked for.
        EXPECT_EQ(read(c.server, back, sizeof(back)), 4);
        EXPECT_EQ(std::string(back, 4), "pong");
        c.client->Close();
    }

    TEST(SocketTest, APeerThatClosesGivesAZeroByteReceive)
    {
        Connected c;
        Ref<Probe> probe = New<Probe>();
        Receive(c.client, quorax::Array<uint8_t>::New(16), 0, probe);
        // The client has sent nothing, so no unread data is left at the peer and the close arrives
        // as an orderly end, not as a reset.
        close(c.server);
        c.server = -1;
        ASSERT_TRUE(probe->Wait(5000));
        EXPECT_EQ(probe->m_Bytes, 0);
        // Together with the count of 0 this separates a clean end from a failure, which would
        // leave -1 in m_Bytes.
        EXPECT_EQ(probe->m_Error, 0);
        c.client->Close();
    }

    TEST(SocketTest, ClosingWithAReceivePendingCompletesItAsDisposed)
    {
        Connected c;
        Ref<Probe> probe = New<Probe>();
        Receive(c.client, quorax::Array<uint8_t>::New(16), 0, probe);
        // A socket takes one pending receive at a time. The second is refused at once and must
        // leave the first in place, as the next lines still wait for it.
        EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { Receive(c.client, quorax::Array<uint8_t>::New(4), 0, New<Probe>()); }));
        // Closing has to complete the pending receive, or its callback would never run and the
        // wait below would time out.
        c.client->Close();
        ASSERT_TRUE(probe->Wait(5000));
        EXPECT_TRUE(probe->m_Disposed);
        c.client->Close();  // again: nothing
        EXPECT_FALSE(c.client->get_Connected());
        EXPECT_TRUE(Raises<System::ObjectDisposedException>([&] { c.client->Send(BytesOf("x")); }));
        // The listener is still open, so what raises is the closed socket and not a refused
        // connection.
        EXPECT_TRUE(Raises<System::ObjectDisposedException>([&] { c.client->Connect(Loopback(c.listener.Port())); }));
    }

    TEST(SocketTest, ARefusedConnectRaisesConnectionRefused)
    {
        // The inner scope closes the listener and leaves a port that was free a moment ago with
        // nobody listening, so the system refuses the connection at once. The number has to be
        // copied out before the scope ends.
        int port;
        {
            Listener gone;
            port = gone.Port();
        }
        EXPECT_EQ(SocketErrorOf([&] { NewSocket()->Connect(Loopback(port), 2000); }), (int32_t)SocketError::ConnectionRefused);
    }

    TEST(SocketTest, AFullAcceptQueueTimesOutAfterTheTimeOut)
    {
        // With a backlog of 0 the queue has room for hardly any connection, and nobody accepts.
        // Four extra connects overfill it; further attempts then get no answer rather than a
        // refusal, which is what a time-out test needs.
        Listener full(0);
        int fill[4];
        for (int& fd : fill)
        {
            // Non-blocking, because a blocking connect that finds the queue full would hang here.
            // The results are ignored: the sockets only take up room.
            fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons((uint16_t)full.Port());
            connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        }
        // Gives the handshakes time to finish, so that the queue is full before the timed attempt.
        usleep(50 * 1000);
        const int64_t start = NowMs();
        EXPECT_EQ(SocketErrorOf([&] { NewSocket()->Connect(Loopback(full.Port()), 200); }), (int32_t)SocketError::TimedOut);
        // 5 ms under the time-out of 200, as NowMs cuts both readings down to whole milliseconds.
        // Only returning too early fails here; there is no upper limit.
        EXPECT_GE(NowMs() - start, 195);
        for (int fd : fill)
            close(fd);
    }

    TEST(SocketTest, SendWritesEveryByteOfALargeBuffer)
    {
        Connected c;
        const int32_t size = 4 * 1024 * 1024;
        size_t received = 0;
        // 4 MiB is more than the socket buffers usually hold, so Send has to write in several
        // steps while someone drains the other end. With the reading on this same thread, it could
        // block for good.
        std::thread reader([&] {
            char chunk[65536];
            for (;;)
            {
                const ssize_t n = read(c.server, chunk, sizeof(chunk));
                // 0 is the end of the stream after the client's close, and a negative value an
                // error; both end the thread.
                if (n <= 0)
                    break;
                received += (size_t)n;
            }
        });
        Bytes big = quorax::Array<uint8_t>::New(size);
        EXPECT_EQ(c.client->Send(big, 0, size, SocketFlags::None), size);
        // Must come before the join: the reader stops only when it sees the end of the stream.
        c.client->Close();
        reader.join();
        // The counter is plain, not atomic; reading it is sound because the join has finished the
        // reader.
        EXPECT_EQ(received, (size_t)size);
    }

    TEST(SocketTest, SendingToAClosedPeerRaisesInsteadOfSignalling)
    {
        Connected c;
        close(c.server);
        c.server = -1;
        int32_t error = 0;
        // The first send after the peer's close can still succeed, as the system takes the data
        // before the peer's reset comes back. So it sends again, about once a millisecond, until
        // an error shows or 200 tries are used up.
        for (int i = 0; i < 200 && error == 0; ++i)
        {
            error = SocketErrorOf([&] { c.client->Send(BytesOf("data")); });
            usleep(1000);
        }
        // Which of the two codes comes depends on timing: the reset itself, or a write after the
        // connection is already down. A SIGPIPE with its default action would have ended the
        // process before this line.
        EXPECT_TRUE(error == (int32_t)SocketError::Shutdown || error == (int32_t)SocketError::ConnectionReset) << error;
        // The failed send also takes the socket out of the connected state, without a Close.
        EXPECT_FALSE(c.client->get_Connected());
        c.client->Close();
    }

    // The runtime's shut-down order: stop the polling, then drain the pool. Data that comes
    // after must not hand a completion on: it would start pool workers again while the
    // runtime's memory is torn down.
    TEST(SocketTest, StoppedPollingAbortsPendingReceivesAndStartsNoWorkerAfterThePoolDrained)
    {
        Connected c;
        Ref<Probe> probe = New<Probe>();
        Receive(c.client, quorax::Array<uint8_t>::New(16), 0, probe);
        // The order matters: stopping the polling completes the pending receive as aborted, and
        // the shut-down that follows still runs that completion.
        System::Net::Sockets::detail::StopPolling();
        System::Threading::ThreadPool::Shutdown();  // runs the queued completions, then joins
        EXPECT_TRUE(probe->m_Done);  // no wait: the drain ran it
        EXPECT_EQ(probe->m_Error, (int32_t)SocketError::OperationAborted);
        EXPECT_FALSE(probe->m_Disposed);
        // While polling is stopped, BeginReceive raises by itself instead of reporting through the
        // callback; otherwise SocketErrorOf would return 0.
        EXPECT_EQ(SocketErrorOf([&] { Receive(c.client, quorax::Array<uint8_t>::New(4), 0, New<Probe>()); }),
                  (int32_t)SocketError::OperationAborted);
        ASSERT_EQ(write(c.server, "late", 4), 4);
        // Leaves time for a poller that was still active to notice the data and start a worker,
        // which the count below would show.
        usleep(50 * 1000);
        EXPECT_EQ(System::Threading::ThreadPool::GetWorkerCount(), 0);

        // Started again, the socket receives what was waiting.
        System::Net::Sockets::detail::ResumePolling();
        // A fresh probe, as m_Done of the first is already set and its Wait would return at once.
        Ref<Probe> again = New<Probe>();
        Bytes buffer = quorax::Array<uint8_t>::New(16);
        // The bytes of "late" have stayed in the system's socket buffer, so this completes without
        // another write. That the callback comes at all shows the pool starting workers again
        // after its shut-down.
        Receive(c.client, buffer, 0, again);
        ASSERT_TRUE(again->Wait(5000));
        EXPECT_EQ(again->m_Bytes, 4);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data()), 4), "late");
        c.client->Close();
    }

    TEST(SocketTest, UnconnectedAndDisconnectedSocketsRefuseTraffic)
    {
        Ref<Socket> s = NewSocket();
        // Never connected is a different error from closed: the socket is still usable, so this is
        // no ObjectDisposedException.
        EXPECT_EQ(SocketErrorOf([&] { s->Send(BytesOf("x")); }), (int32_t)SocketError::NotConnected);
        EXPECT_EQ(SocketErrorOf([&] { Receive(s, quorax::Array<uint8_t>::New(4), 0, New<Probe>()); }), (int32_t)SocketError::NotConnected);
        s->Close();
        Connected c;
        // Ends the connection but not the object, which is still closed separately below.
        c.client->Disconnect(true);
        EXPECT_FALSE(c.client->get_Connected());
        char byte;
        EXPECT_EQ(read(c.server, &byte, 1), 0);  // the peer sees the end
        c.client->Close();
    }
}

}  // namespace socket_tests
