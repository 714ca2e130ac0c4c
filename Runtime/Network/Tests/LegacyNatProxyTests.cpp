// NAT punch-through through the kit's facilitator, the proxy relay through a proxy of our own
// and the connection tester against the kit's tester, all on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Platform/NetKit/Nat.h"
#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Network/Legacy/ConnectionTester.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace legacy_nat_proxy_tests
{
// A proxy of our own: a server registers with 136 and gets relayPort; a client announces its
// server with 132; messages are relayed both ways (135 to the server, the relay header 134
// from it). Keeps every connect password it was told.
class LoopbackProxy
{
public:
    LoopbackProxy()
    {
        m_Peer.Startup(8, 0);
        m_Peer.SetMaximumIncomingConnections(8);
    }
    netkit::SystemAddress Address() const { return m_Peer.GetLocalAddress(); }
    void Pump()
    {
        while (netkit::Packet* packet = m_Peer.Receive())
        {
            Handle(*packet);
            m_Peer.DeallocatePacket(packet);
        }
    }
    uint16_t relayPort = 4000;
    std::vector<std::string> passwords;
    std::vector<netkit::SystemAddress> relayedTo;  // the clients named by relay headers

private:
    void Relay(const netkit::SystemAddress& client, const uint8_t* data, uint32_t length)
    {
        netkit::BitStream message;
        message.WriteU8(kNetIdProxyMessage);
        message.WriteU32(~client.ip);
        message.WriteU16(client.port);
        message.WriteBytes(data, length);
        Send(message, m_Server);
    }
    void Send(const netkit::BitStream& message, const netkit::SystemAddress& to)
    {
        m_Peer.Send(message, netkit::kHighPriority, netkit::kReliableOrdered, 0, to, false);
    }
    void Handle(const netkit::Packet& packet)
    {
        uint8_t id = packet.length ? packet.data[0] : 0;
        netkit::BitStream in(packet.data, packet.length);
        in.IgnoreBits(8);
        if (id == kNetIdProxyServerReply)
        {
            m_Server = packet.systemAddress;
            netkit::BitStream reply;
            reply.WriteU8(kNetIdProxyServerReply);
            reply.WriteI32(1);
            reply.WriteU16(relayPort);
            Send(reply, m_Server);
        }
        else if (id == kNetIdProxyClientConnect)
        {
            int32_t version = 0;
            uint32_t server = 0;
            uint16_t port = 0;
            bool hasPassword = false;
            in.ReadI32(version);
            in.ReadU32(server);
            in.ReadU16(port);
            in.ReadBit(hasPassword);
            if (hasPassword)
            {
                uint64_t length = 0;
                in.ReadU64(length);
                std::string password(length <= in.GetNumberOfUnreadBits() / 8 ? length : 0, '\0');
                in.ReadBytes(password.data(), (uint32_t)password.size());
                passwords.push_back(password);
            }
            const uint8_t join[] = {kNetIdClientInit, 0, 0, 0, 1, 0, 0, 0, 1};  // proxy version, protocol version
            Relay(packet.systemAddress, join, sizeof(join));
        }
        else if (id == kNetIdProxyServerInit && packet.systemAddress == m_Server)
        {
            netkit::SystemAddress client;
            uint32_t inverted = 0;
            in.ReadU32(inverted);
            in.ReadU16(client.port);
            client.ip = ~inverted;
            relayedTo.push_back(client);
            m_Peer.Send(packet.data + 7, packet.length - 7, netkit::kHighPriority, netkit::kReliableOrdered, 0, client, false);
        }
        else if (id == kNetIdProxyRelay)
            Relay(packet.systemAddress, packet.data + 1, packet.length - 1);
        else if (id == netkit::kIdDisconnectionNotification && packet.systemAddress != m_Server)
            Relay(packet.systemAddress, packet.data, 1);
    }

    netkit::Peer m_Peer;
    netkit::SystemAddress m_Server;
};

class NatAndProxy : public ::testing::Test
{
protected:
    std::vector<NetworkManager*> managers;
    TimeManager* madeTime = nullptr;
    std::vector<std::function<void()>> servers;  // pumped with the managers

    void SetUp() override
    {
        if (!GetTimeManagerIfExists())
        {
            madeTime = static_cast<TimeManager*>(Object::CreateInstanceOfType(
                ::TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            madeTime->Reset();
            SetGameManager(kTimeManagerSlot, madeTime);
        }
    }
    void TearDown() override
    {
        SetGameManager(kNetworkManagerSlot, nullptr);
        for (NetworkManager* manager : managers)
            NetworkManagerTest::DestroyManager(manager);
        if (madeTime)
        {
            SetGameManager(kTimeManagerSlot, nullptr);
            DeleteObjectInternal(madeTime);
        }
    }
    NetworkManager* Server()
    {
        NetworkManager* server = NetworkManagerTest::MakeManager();
        managers.push_back(server);
        EXPECT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0));
        return server;
    }
    NetworkManager* Client()
    {
        NetworkManager* client = NetworkManagerTest::MakeManager();
        managers.push_back(client);
        EXPECT_TRUE(NetworkManagerTest::StartClientPeer(*client));
        return client;
    }
    bool Pump(const std::function<bool()>& done, uint32_t limitMs = 3000)
    {
        std::vector<NetworkManager*> all = managers;
        return NetworkManagerTest::PumpAll(all, [&] {
            for (auto& server : servers)
                server();
            return done();
        }, limitMs);
    }
    static bool Has(const NetworkEventLog& events, const std::string& event)
    {
        return std::find(events.Events().begin(), events.Events().end(), event) != events.Events().end();
    }
};

// [SECTION] NAT punch-through
TEST_F(NatAndProxy, AClientPunchesThroughToAServerAndJoins)
{
    netkit::NatFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    servers.push_back([&] { facilitator.Pump(); });
    NetworkManager* server = Server();
    server->SetDebugLevel(kNetworkInformational);
    NetworkLogCapture log;
    netkit::SystemAddress at = facilitator.GetAddress();
    NetworkManagerTest::UseNat(*server, at, netkit::Guid());
    server->GetPeer().Connect("127.0.0.1", at.port, "", 0);
    ASSERT_TRUE(Pump([&] { return log.Has("L: Connected to facilitator at " + at.ToString() + "\n"); }));

    NetworkManager* client = Client();
    NetworkManagerTest::UseNat(*client, at, server->GetPeer().GetGuid());
    client->GetPeer().Connect("127.0.0.1", at.port, "", 0);
    ASSERT_TRUE(Pump([&] { return client->GetPeerType() == kClient; }));
    EXPECT_EQ(server->GetPeer().GetLocalAddress(), client->GetServerAddress());

    // A target the facilitator does not know.
    NetworkManager* lonely = Client();
    netkit::Guid unknown;
    unknown.value = 12345;
    NetworkManagerTest::UseNat(*lonely, at, unknown);
    NetworkEventLog events;
    lonely->GetPeer().Connect("127.0.0.1", at.port, "", 0);
    ASSERT_TRUE(Pump([&] { return Has(events, "OnFailedToConnect 69"); }));
    EXPECT_TRUE(log.Has("E: NAT target 12345 not connected to NAT facilitator " + at.ToString() + "\n"));
}

TEST_F(NatAndProxy, APunchThroughWithoutAnAnswerFails)
{
    netkit::NatFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    servers.push_back([&] { facilitator.Pump(); });
    netkit::SystemAddress at = facilitator.GetAddress();
    // The target is connected to the facilitator but never punches back.
    netkit::Peer silent;
    ASSERT_TRUE(silent.Startup(1, 0));
    silent.Connect("127.0.0.1", at.port, "", 0);
    servers.push_back([&] {
        while (netkit::Packet* packet = silent.Receive())
            silent.DeallocatePacket(packet);
    });
    NetworkManager* client = Client();
    NetworkManagerTest::UseNat(*client, at, silent.GetGuid());
    NetworkManagerTest::SetPunchTimeout(*client, 100);
    NetworkEventLog events;
    NetworkLogCapture log;
    Pump([] { return false; }, 100);  // the target's connection first
    client->GetPeer().Connect("127.0.0.1", at.port, "", 0);
    ASSERT_TRUE(Pump([&] { return Has(events, "OnFailedToConnect 73"); }));
    EXPECT_TRUE(log.Has("E: Initiating NAT punchthrough attempt to target 0 failed\n"));
    EXPECT_EQ(kDisconnected, client->GetPeerType());
}

TEST_F(NatAndProxy, NatResultsLogAndFail)
{
    NetworkManager* client = Client();
    netkit::SystemAddress from;
    netkit::SystemAddress::FromString("127.0.0.1", 7000, from);
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* line;
        const char* event;
    };
    const Case cases[] = {
        {{netkit::kIdNatConnectionToTargetLost, 0, 0, 0, 0, 0, 0, 0, 9}, "E: Connection to target 9 lost\n", "OnFailedToConnect 71"},
        {{netkit::kIdNatPunchthroughFailed, 0x80}, "E: Initiating NAT punchthrough attempt to target 0 failed\n",
         "OnFailedToConnect 73"},
        {{netkit::kIdNatPunchthroughFailed, 0x00}, "E: Receiving NAT punchthrough attempt from target 0 failed\n", nullptr},
        {{netkit::kIdNatPunchthroughFailed}, "E: Receiving NAT punchthrough attempt from target 0 failed\n", nullptr},
        {{netkit::kIdNatPunchthroughSucceeded, 0}, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE((int)c.bytes[0]);
        NetworkEventLog events;
        NetworkLogCapture log;
        NetworkManagerTest::Dispatch(*client, c.bytes, from);
        if (c.line)
        {
            EXPECT_TRUE(log.Has(c.line));
        }
        EXPECT_EQ(c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{}, events.Events());
    }
}

TEST_F(NatAndProxy, APongOfAPendingNatConnectConnectsThere)
{
    NetworkManager* server = Server();
    NetworkManager* client = Client();
    NetworkManagerTest::SetNatConnectPending(*client, "");
    client->GetPeer().PingUnconnected(server->GetPeer().GetLocalAddress());
    NetworkLogCapture log;
    ASSERT_TRUE(Pump([&] { return client->GetPeerType() == kClient; }));
    EXPECT_TRUE(log.Has("L: Received pong from " + server->GetPeer().GetLocalAddress().ToString()));
}

// [SECTION] Proxy
TEST_F(NatAndProxy, TheProxysRelayPortDecidesTheServerInitializedValue)
{
    for (uint16_t port : {4000, 0})
    {
        LoopbackProxy proxy;
        proxy.relayPort = port;
        servers = {[&] { proxy.Pump(); }};
        NetworkManager* server = Server();
        NetworkManagerTest::UseProxy(*server, proxy.Address(), "");
        NetworkEventLog events;
        server->GetPeer().Connect("127.0.0.1", proxy.Address().port, "", 0);
        std::string expected = port ? "OnServerInitialized -2" : "OnServerInitialized -1";
        ASSERT_TRUE(Pump([&] { return Has(events, expected); }));
        EXPECT_EQ(port, server->GetRelayPort());
        servers.clear();
    }
}

TEST_F(NatAndProxy, AClientJoinsAndFollowsATransformThroughTheProxy)
{
    LoopbackProxy proxy;
    servers.push_back([&] { proxy.Pump(); });
    NetworkManager* server = Server();
    NetworkManagerTest::UseProxy(*server, proxy.Address(), "");
    NetworkEventLog events;
    server->GetPeer().Connect("127.0.0.1", proxy.Address().port, "", 0);
    ASSERT_TRUE(Pump([&] { return Has(events, "OnServerInitialized -2"); }));

    NetworkManager* client = Client();
    client->SetDebugLevel(kNetworkFullTrace);
    server->SetDebugLevel(kNetworkFullTrace);
    NetworkLogCapture log;
    NetworkManagerTest::UseProxy(*client, proxy.Address(), "");
    netkit::SystemAddress serverAddress = server->GetPeer().GetLocalAddress();
    ASSERT_EQ(NetworkManager::kConnectRequestSent, client->ConnectToHost("127.0.0.1", serverAddress.port, "secret"));
    ASSERT_TRUE(Pump([&] { return client->GetPeerType() == kClient; }));
    ASSERT_EQ(1u, server->GetPlayers().size());
    EXPECT_TRUE(server->GetPlayers()[0].proxied);
    EXPECT_EQ(client->GetPeer().GetLocalAddress(), server->GetPlayers()[0].address) << "the client's own address";
    EXPECT_EQ(proxy.Address(), client->GetServerAddress());
    EXPECT_EQ(std::vector<std::string>{"secret"}, proxy.passwords);
    EXPECT_EQ(client->GetPeer().GetLocalAddress(), proxy.relayedTo.at(0)) << "the relay header's inverted address";

    NetworkViewID id{0, 7, NetworkViewID::kAllocated};
    auto make = [&](NetworkManager* manager) {
        SetGameManager(kNetworkManagerSlot, manager);
        GameObject* go = CreateGameObjectWithComponents("Viewed", "Transform", "NetworkView", nullptr);
        go->QueryComponent<NetworkView>()->SetViewID(id);
        return go;
    };
    GameObject* mine = make(server);
    GameObject* theirs = make(client);
    mine->QueryTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_TRUE(Pump([&] { return theirs->QueryTransform()->GetLocalPosition().x == 3.0f; }));
    for (const std::string& line : log.lines)
        EXPECT_EQ(std::string::npos, line.find("secret")) << line;
    SetGameManager(kNetworkManagerSlot, server);
    DestroyObjectImmediate(mine);
    SetGameManager(kNetworkManagerSlot, client);
    DestroyObjectImmediate(theirs);
}

TEST_F(NatAndProxy, RelayedMessagesOfUnknownKindsAreRefused)
{
    NetworkManager* server = Server();
    netkit::SystemAddress proxy;
    netkit::SystemAddress::FromString("127.0.0.1", 7001, proxy);
    NetworkLogCapture log;
    NetworkManagerTest::Dispatch(*server, {kNetIdProxyMessage, 0x80, 0xFF, 0xFF, 0xFE, 0x1F, 0x40, 99}, proxy);
    EXPECT_TRUE(log.Has("E: Unhandled relayed message 99 from 127.0.0.1:8000"));
    NetworkManagerTest::Dispatch(*server, {kNetIdProxyMessage, 0x80}, proxy);
    EXPECT_TRUE(log.Has("E: Unhandled message 135 from 127.0.0.1:7001"));
}

// [SECTION] Connection tester
uint32_t g_ClockOffsetMs = 0;
uint32_t ShiftedClock()
{
    using namespace std::chrono;
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + g_ClockOffsetMs;
}

TEST_F(NatAndProxy, TheTestersAnswersBecomeStatuses)
{
    struct Case
    {
        int32_t mode;
        uint8_t natType;
        bool connectBack;
        int32_t status;
    };
    for (Case c : {Case{ConnectionTester::kNatTypeTest, 0, false, 2}, Case{ConnectionTester::kNatTypeTest, 1, false, 7},
                   Case{ConnectionTester::kNatTypeTest, 3, false, 5}, Case{ConnectionTester::kNatTypeTest, 4, false, 6},
                   Case{ConnectionTester::kNatTypeTest, 5, false, kTesterError},
                   Case{ConnectionTester::kAddressTest, 0, false, kTesterPublicAddressBlocked},
                   Case{ConnectionTester::kAddressTest, 0, true, kTesterPublicAddressConnectable}})
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.natType));
        netkit::ConnectionTesterServer tester;
        ASSERT_TRUE(tester.Start());
        tester.natType = c.natType;
        tester.connectBack = c.connectBack;
        servers = {[&] { tester.Pump(); }};
        NetworkManager* server = Server();
        NetworkLogCapture log;
        NetworkManagerTest::StartConnectionTest(*server, tester.GetAddress(), c.mode);
        ASSERT_TRUE(Pump([&] { return server->GetConnectionTesterStatus() != kTesterUndetermined; }));
        EXPECT_EQ(c.status, server->GetConnectionTesterStatus());
        if (c.status == kTesterError)
        {
            EXPECT_TRUE(log.Has("E: Connection Tester returned invalid NAT type."));
        }
        servers.clear();
    }
}

TEST_F(NatAndProxy, ASilentTesterTimesOutAfterSixtySeconds)
{
    netkit::ConnectionTesterServer tester;
    ASSERT_TRUE(tester.Start());
    tester.silent = true;
    servers = {[&] { tester.Pump(); }};
    NetworkManager* server = Server();
    g_ClockOffsetMs = 0;
    netkit::SetTimeSourceForTests(&ShiftedClock);
    NetworkManagerTest::StartConnectionTest(*server, tester.GetAddress(), ConnectionTester::kNatTypeTest);
    Pump([] { return false; }, 100);
    EXPECT_EQ(kTesterUndetermined, server->GetConnectionTesterStatus());
    NetworkLogCapture log;
    g_ClockOffsetMs = 61000;
    Pump([] { return false; }, 50);
    EXPECT_EQ(kTesterError, server->GetConnectionTesterStatus());
    EXPECT_TRUE(log.Has("L: Timeout during connection test"));
    Pump([] { return false; }, 50);
    EXPECT_EQ(kTesterError, server->GetConnectionTesterStatus()) << "and from then on";
    netkit::SetTimeSourceForTests(nullptr);
}
}  // namespace legacy_nat_proxy_tests
