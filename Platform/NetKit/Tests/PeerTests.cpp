// Kit peers talking over 127.0.0.1 on ephemeral ports, directly and through a lossy relay.
#include "Platform/NetKit/NetKit.h"
#include "Platform/NetKit/Tests/LossyRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace peer_tests
{
struct Received
{
    netkit::SystemAddress from;
    uint64_t guid = 0;
    std::vector<uint8_t> bytes;
    bool unconnected = false;
};

class NetKitPeer : public ::testing::Test
{
protected:
    netkit::Peer server, client;
    std::vector<Received> atServer, atClient;
    std::unique_ptr<netkit_test::LossyRelay> relay;

    void SetUp() override
    {
        ASSERT_TRUE(server.Startup(4, 0));
        ASSERT_TRUE(client.Startup(1, 0));
        server.SetMaximumIncomingConnections(4);
    }

    static void Drain(netkit::Peer& peer, std::vector<Received>& into)
    {
        while (netkit::Packet* packet = peer.Receive())
        {
            into.push_back({packet->systemAddress, packet->guid.value,
                            std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->unconnected});
            peer.DeallocatePacket(packet);
        }
    }

    // Pumps both peers (and the relay) until done() or the time is up.
    bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs = 3000)
    {
        uint32_t start = netkit::GetTimeMs();
        while (netkit::GetTimeMs() - start < limitMs)
        {
            if (relay)
                relay->Pump();
            Drain(server, atServer);
            Drain(client, atClient);
            if (done())
                return true;
            netkit::SleepMs(1);
        }
        return done();
    }

    static bool Has(const std::vector<Received>& list, uint8_t id)
    {
        for (const Received& r : list)
            if (!r.bytes.empty() && r.bytes[0] == id)
                return true;
        return false;
    }

    uint16_t TargetPort() const { return relay ? relay->Port() : server.GetLocalAddress().port; }

    void Connect(const char* password = "")
    {
        ASSERT_EQ(netkit::ConnectResult::kStarted,
                  client.Connect("127.0.0.1", TargetPort(), password, (uint32_t)strlen(password)));
        ASSERT_TRUE(PumpUntil([&] { return Has(atClient, netkit::kIdConnectionRequestAccepted) && !atServer.empty(); }));
    }

    netkit::SystemAddress ServerSeen() const
    {
        netkit::SystemAddress address;
        netkit::SystemAddress::FromString("127.0.0.1", TargetPort(), address);
        return address;
    }
};

TEST_F(NetKitPeer, ConnectingReportsAcceptanceToBothSidesWithEachOthersGuid)
{
    Connect();
    ASSERT_EQ(1u, atServer.size());
    EXPECT_EQ(netkit::kIdNewIncomingConnection, atServer[0].bytes[0]);
    EXPECT_EQ(client.GetLocalAddress(), atServer[0].from);
    EXPECT_EQ(client.GetGuid().value, atServer[0].guid);
    EXPECT_EQ(server.GetGuid().value, atClient[0].guid);
    EXPECT_EQ(server.GetLocalAddress(), atClient[0].from);
    EXPECT_EQ(netkit::ConnectResult::kAlreadyConnected, client.Connect("127.0.0.1", TargetPort(), "", 0));
    EXPECT_EQ(netkit::ConnectResult::kInvalidParameter, client.Connect("no.such.host", 1, "", 0));
}

struct RefusalCase
{
    const char* name;
    const char* serverPassword;
    const char* clientPassword;
    uint32_t maxIncoming;
    uint8_t expected;
};

class NetKitRefusal : public NetKitPeer, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(NetKitRefusal, RefusedRequestsAnswerWithTheirId)
{
    const RefusalCase& c = GetParam();
    server.SetIncomingPassword(c.serverPassword, (uint32_t)strlen(c.serverPassword));
    server.SetMaximumIncomingConnections(c.maxIncoming);
    ASSERT_EQ(netkit::ConnectResult::kStarted,
              client.Connect("127.0.0.1", TargetPort(), c.clientPassword, (uint32_t)strlen(c.clientPassword)));
    ASSERT_TRUE(PumpUntil([&] { return !atClient.empty(); }));
    EXPECT_EQ(c.expected, atClient[0].bytes[0]);
    bool accepted = c.expected == netkit::kIdConnectionRequestAccepted;
    EXPECT_EQ(accepted, Has(atServer, netkit::kIdNewIncomingConnection));
    EXPECT_EQ(accepted ? 1u : 0u, server.GetConnectionCount());
}

INSTANTIATE_TEST_SUITE_P(Cases, NetKitRefusal,
                         ::testing::Values(RefusalCase{"WrongPassword", "secret", "guess", 4, netkit::kIdInvalidPassword},
                                           RefusalCase{"MissingPassword", "secret", "", 4, netkit::kIdInvalidPassword},
                                           RefusalCase{"Full", "", "", 0, netkit::kIdNoFreeIncomingConnections},
                                           RefusalCase{"RightPassword", "secret", "secret", 4,
                                                       netkit::kIdConnectionRequestAccepted}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetKitPeer, AnAttemptWithoutAnswerFails)
{
    netkit::Peer silent;
    ASSERT_TRUE(silent.Startup(1, 0));
    uint16_t port = silent.GetLocalAddress().port;  // bound, never read
    ASSERT_EQ(netkit::ConnectResult::kStarted, client.Connect("127.0.0.1", port, "", 0));
    ASSERT_TRUE(PumpUntil([&] { return !atClient.empty(); }));
    EXPECT_EQ(netkit::kIdConnectionAttemptFailed, atClient[0].bytes[0]);
}

class NetKitDelivery : public NetKitPeer, public ::testing::WithParamInterface<int>
{
};

// Every message of a reliable kind arrives once; ordered ones in order; sequenced ones never
// older than one delivered before.
TEST_P(NetKitDelivery, ThroughALossyReorderingRelay)
{
    relay = std::make_unique<netkit_test::LossyRelay>(server.GetLocalAddress().port, 4, true);
    Connect();
    auto reliability = (netkit::PacketReliability)GetParam();
    const int count = 60;
    size_t before = atServer.size();
    for (int i = 0; i < count; ++i)
    {
        uint8_t message[3] = {200, (uint8_t)i, 7};
        ASSERT_TRUE(client.Send(message, sizeof(message), netkit::kHighPriority, reliability, 3, ServerSeen(), false));
        PumpUntil([] { return true; });
    }
    bool reliable = reliability == netkit::kReliable || reliability == netkit::kReliableOrdered ||
                    reliability == netkit::kReliableSequenced;
    auto newestArrived = [&] { return atServer.size() > before && atServer.back().bytes[1] == count - 1; };
    if (reliability == netkit::kReliable || reliability == netkit::kReliableOrdered)
        PumpUntil([&] { return (int)(atServer.size() - before) >= count; });
    else if (reliability == netkit::kReliableSequenced)
        PumpUntil(newestArrived);
    else
        PumpUntil([] { return false; }, 300);
    std::vector<int> got;
    for (size_t i = before; i < atServer.size(); ++i)
        got.push_back(atServer[i].bytes[1]);
    EXPECT_GT(relay->Dropped(), 0u);
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "a message arrived twice";
    if (reliability == netkit::kReliable || reliability == netkit::kReliableOrdered)
    {
        EXPECT_EQ((size_t)count, got.size());
    }
    if (reliability == netkit::kReliableOrdered || reliability == netkit::kUnreliableSequenced ||
        reliability == netkit::kReliableSequenced)
    {
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    }
    if (reliability == netkit::kReliableSequenced)
    {
        EXPECT_EQ(count - 1, got.back()) << "the newest message must arrive";
    }
    if (reliability == netkit::kReliable)
    {
        EXPECT_FALSE(std::is_sorted(got.begin(), got.end())) << "the relay should have reordered";
    }
    if (!reliable)
    {
        EXPECT_LT(got.size(), (size_t)count);
    }
}

INSTANTIATE_TEST_SUITE_P(Reliabilities, NetKitDelivery,
                         ::testing::Values((int)netkit::kUnreliable, (int)netkit::kUnreliableSequenced,
                                           (int)netkit::kReliable, (int)netkit::kReliableOrdered,
                                           (int)netkit::kReliableSequenced));

TEST_F(NetKitPeer, ClosingWithNotificationAndShutdownTellTheOtherSide)
{
    Connect();
    client.CloseConnection(ServerSeen(), true);
    ASSERT_TRUE(PumpUntil([&] { return Has(atServer, netkit::kIdDisconnectionNotification); }));
    EXPECT_EQ(0u, server.GetConnectionCount());
    PumpUntil([&] { return client.GetConnectionCount() == 0; });
    EXPECT_EQ(0u, client.GetConnectionCount());

    atClient.clear();
    Connect();
    server.Shutdown(500);
    EXPECT_FALSE(server.IsActive());
    ASSERT_TRUE(PumpUntil([&] { return Has(atClient, netkit::kIdDisconnectionNotification); }));
    uint8_t message = 200;
    EXPECT_FALSE(client.Send(&message, 1, netkit::kHighPriority, netkit::kReliable, 0, ServerSeen(), false));
}

TEST_F(NetKitPeer, ASilentSystemIsLostAfterTheTimeout)
{
    Connect();
    server.SetTimeoutTime(200);
    client.CloseConnection(ServerSeen(), false);  // forgets the server without a word
    ASSERT_TRUE(PumpUntil([&] { return Has(atServer, netkit::kIdConnectionLost); }));
    EXPECT_EQ(client.GetLocalAddress(), atServer.back().from);
}

TEST_F(NetKitPeer, PingsKeepAnIdleConnectionAndMeasureTheRoundTrip)
{
    server.SetOccasionalPing(true);
    client.SetOccasionalPing(true);
    server.SetTimeoutTime(1500);
    client.SetTimeoutTime(1500);
    Connect();
    netkit::SystemAddress clientAddress = client.GetLocalAddress();
    PumpUntil([] { return false; });  // three idle seconds, twice the time-out
    EXPECT_TRUE(server.IsConnected(clientAddress));
    EXPECT_GE(server.GetLastPing(clientAddress), 0);
}

TEST_F(NetKitPeer, BroadcastSkipsTheNamedAddress)
{
    netkit::Peer second;
    ASSERT_TRUE(second.Startup(1, 0));
    Connect();
    ASSERT_EQ(netkit::ConnectResult::kStarted, second.Connect("127.0.0.1", TargetPort(), "", 0));
    std::vector<Received> atSecond;
    ASSERT_TRUE(PumpUntil([&] {
        Drain(second, atSecond);
        return Has(atSecond, netkit::kIdConnectionRequestAccepted);
    }));
    uint8_t message[2] = {201, 1};
    ASSERT_TRUE(server.Send(message, 2, netkit::kHighPriority, netkit::kReliableOrdered, 0, client.GetLocalAddress(), true));
    ASSERT_TRUE(PumpUntil([&] {
        Drain(second, atSecond);
        return Has(atSecond, 201);
    }));
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(Has(atClient, 201));
}

struct CallLog
{
    std::vector<uint32_t> values;
    std::vector<uint64_t> timestamps;
    netkit::SystemAddress from;
};

void RecordCall(void* user, netkit::BitStream& arguments, const netkit::RemoteCallContext& context)
{
    CallLog* log = (CallLog*)user;
    uint32_t value = 0;
    bool flag = false;
    arguments.ReadBit(flag);
    arguments.ReadU32(value);
    log->values.push_back(flag ? value : 0);
    log->from = context.packet.systemAddress;
    log->timestamps.push_back(context.timestamp);
}

TEST_F(NetKitPeer, NamedRemoteCallsReachTheirHandler)
{
    CallLog log;
    server.RegisterRemoteCall("__Record", RecordCall, &log);
    Connect();
    netkit::BitStream arguments;
    arguments.WriteBit(true);
    arguments.WriteU32(77);
    ASSERT_TRUE(client.CallRemote("__Record", arguments, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                  ServerSeen(), false));
    ASSERT_TRUE(client.CallRemote("__Missing", arguments, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                  ServerSeen(), false));
    const uint64_t stamp = 0x0102030405060708ull;
    ASSERT_TRUE(client.CallRemote("__Record", arguments, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                  ServerSeen(), false, &stamp));
    auto isCall = [](const Received& r) {
        return r.bytes[0] == netkit::kIdRemoteCall || (r.bytes[0] == netkit::kIdTimestamp && r.bytes.size() > 9 &&
                                                        r.bytes[9] == netkit::kIdRemoteCall);
    };
    ASSERT_TRUE(PumpUntil([&] { return std::count_if(atServer.begin(), atServer.end(), isCall) == 3; }));
    std::vector<std::string> errors;
    for (const Received& r : atServer)
    {
        if (!isCall(r))
            continue;
        netkit::Packet packet;
        packet.systemAddress = r.from;
        packet.length = (uint32_t)r.bytes.size();
        packet.data = const_cast<uint8_t*>(r.bytes.data());
        const char* error = server.HandleRemoteCall(packet);
        errors.push_back(error ? error : "");
    }
    ASSERT_EQ(3u, errors.size());
    EXPECT_EQ("", errors[0]);
    EXPECT_EQ("Remote call __Missing is not registered", errors[1]);
    EXPECT_EQ("", errors[2]);
    EXPECT_EQ((std::vector<uint32_t>{77, 77}), log.values);
    EXPECT_EQ((std::vector<uint64_t>{0, stamp}), log.timestamps) << "time stamp of the caller, 0 without one";
    EXPECT_EQ(client.GetLocalAddress(), log.from);

    uint8_t truncated[] = {netkit::kIdRemoteCall, 0x00, 0x08, '_', '_'};
    netkit::Packet bad;
    bad.length = sizeof(truncated);
    bad.data = truncated;
    EXPECT_STREQ("Remote call packet is malformed", server.HandleRemoteCall(bad));
}
// Outside any connection: bytes arrive as they were sent, a ping comes back as a pong with
// the asker's time; a plug-in sees packets first and keeps the ones it consumes.
class SwallowingPlugin : public netkit::PeerPlugin
{
public:
    bool OnReceive(netkit::Peer&, const netkit::Packet& packet) override
    {
        ++seen;
        return packet.length && packet.data[0] == 200;
    }
    int seen = 0;
};

TEST_F(NetKitPeer, UnconnectedMessagesPingsAndPlugins)
{
    const uint8_t hello[] = {74, 1};
    client.SendUnconnected(server.GetLocalAddress(), hello, sizeof(hello));
    server.PingUnconnected(client.GetLocalAddress());
    ASSERT_TRUE(PumpUntil([&] { return atServer.size() >= 2; }));
    for (const Received& r : atServer)
    {
        EXPECT_EQ(client.GetLocalAddress(), r.from);
        EXPECT_TRUE(r.unconnected) << "anyone may have sent it";
        if (r.bytes[0] == netkit::kIdPong)
            EXPECT_EQ(5u, r.bytes.size()) << "the id and the asker's time";
        else
            EXPECT_EQ(std::vector<uint8_t>(hello, hello + 2), r.bytes);
    }
    EXPECT_TRUE(Has(atServer, netkit::kIdPong));
    EXPECT_TRUE(atClient.empty()) << "a ping is answered inside the kit";

    SwallowingPlugin plugin;
    server.AttachPlugin(plugin);
    const uint8_t swallowed[] = {200}, kept[] = {201};
    client.SendUnconnected(server.GetLocalAddress(), swallowed, 1);
    client.SendUnconnected(server.GetLocalAddress(), kept, 1);
    atServer.clear();
    ASSERT_TRUE(PumpUntil([&] { return plugin.seen == 2; }));
    ASSERT_EQ(1u, atServer.size());
    EXPECT_EQ(201, atServer[0].bytes[0]);
    server.DetachPlugin(plugin);
}
// A system that speaks the kit's frames itself from a plain UDP socket, as a hostile peer
// would: the connection request, then data frames numbered as it likes.
class RawKitSpeaker
{
public:
    RawKitSpeaker()
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, (const sockaddr*)&local, sizeof(local));
    }
    ~RawKitSpeaker() { close(m_Socket); }
    RawKitSpeaker(const RawKitSpeaker&) = delete;
    RawKitSpeaker& operator=(const RawKitSpeaker&) = delete;

    void SendTo(const netkit::SystemAddress& to, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(to.ip);
        target.sin_port = htons(to.port);
        sendto(m_Socket, bytes.data(), bytes.size(), 0, (const sockaddr*)&target, sizeof(target));
    }
    static void Put32(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back((uint8_t)(value >> shift));
    }
    static std::vector<uint8_t> Request()
    {
        std::vector<uint8_t> frame = {0xF0};
        Put32(frame, 0x01020304);
        Put32(frame, 0x05060708);  // the GUID
        frame.push_back(0);
        frame.push_back(0);  // no password
        return frame;
    }
    // Reliable ordered on channel 2: message number, order index, one user byte.
    static std::vector<uint8_t> Ordered(uint32_t number, uint32_t index)
    {
        std::vector<uint8_t> frame = {0xF2, (uint8_t)netkit::kReliableOrdered, 2};
        Put32(frame, number);
        Put32(frame, index);
        frame.push_back(200);
        return frame;
    }
    // The message numbers of the acknowledgements that arrived since the last call.
    std::vector<uint32_t> TakeAcks() const
    {
        std::vector<uint32_t> acks;
        uint8_t buffer[65536];
        for (;;)
        {
            const ssize_t got = recv(m_Socket, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got < 0)
                return acks;
            if (got < 3 || buffer[0] != 0xF3)
                continue;
            const size_t count = ((size_t)buffer[1] << 8) | buffer[2];
            for (size_t i = 0; i < count && 3 + 4 * i + 4 <= (size_t)got; ++i)
            {
                const uint8_t* p = buffer + 3 + 4 * i;
                acks.push_back(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
            }
        }
    }

private:
    int m_Socket = -1;
};

TEST_F(NetKitPeer, EarlyOrderedFramesAreHeldOnlyWithinTheWindowAndDroppedUnacknowledgedPastIt)
{
    RawKitSpeaker raw;
    raw.SendTo(server.GetLocalAddress(), RawKitSpeaker::Request());
    ASSERT_TRUE(PumpUntil([&] { return Has(atServer, netkit::kIdNewIncomingConnection); }));
    atServer.clear();

    // Every frame after the missing first one inside the window, each sent until acknowledged.
    std::vector<bool> acked(netkit::kOrderedWindow, false);
    ASSERT_TRUE(PumpUntil([&] {
        for (uint32_t i = 1; i < netkit::kOrderedWindow; ++i)
            if (!acked[i])
                raw.SendTo(server.GetLocalAddress(), RawKitSpeaker::Ordered(i, i));
        Drain(server, atServer);
        for (uint32_t number : raw.TakeAcks())
            if (number < acked.size())
                acked[number] = true;
        return std::count(acked.begin() + 1, acked.end(), true) == (long)netkit::kOrderedWindow - 1;
    }, 10000));
    EXPECT_TRUE(atServer.empty()) << "nothing is delivered ahead of the first";

    // A hundred thousand frames past the window: none is held, none acknowledged.
    const uint32_t kFlood = 100000;
    std::vector<uint32_t> floodAcks;
    for (uint32_t i = netkit::kOrderedWindow; i < kFlood; ++i)
    {
        raw.SendTo(server.GetLocalAddress(), RawKitSpeaker::Ordered(i, i));
        if (i % 64 == 0)
            Drain(server, atServer);
    }
    PumpUntil([] { return false; }, 200);
    for (uint32_t number : raw.TakeAcks())
        if (number >= netkit::kOrderedWindow)
            floodAcks.push_back(number);
    EXPECT_TRUE(floodAcks.empty()) << floodAcks.size() << " frames past the window were acknowledged";
    EXPECT_GT(server.GetDroppedFrameCount(), 0u);
    EXPECT_LE(server.GetDroppedFrameCount(), (uint64_t)(kFlood - netkit::kOrderedWindow));
    EXPECT_TRUE(atServer.empty());

    // The first frame releases exactly the window, in order; a dropped frame sent again is taken.
    raw.SendTo(server.GetLocalAddress(), RawKitSpeaker::Ordered(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return atServer.size() >= netkit::kOrderedWindow; }));
    PumpUntil([] { return false; }, 100);
    ASSERT_EQ(atServer.size(), (size_t)netkit::kOrderedWindow);
    const uint64_t dropped = server.GetDroppedFrameCount();
    raw.SendTo(server.GetLocalAddress(), RawKitSpeaker::Ordered(netkit::kOrderedWindow, netkit::kOrderedWindow));
    ASSERT_TRUE(PumpUntil([&] { return atServer.size() == netkit::kOrderedWindow + 1; }));
    EXPECT_EQ(server.GetDroppedFrameCount(), dropped);
}
}  // namespace peer_tests
