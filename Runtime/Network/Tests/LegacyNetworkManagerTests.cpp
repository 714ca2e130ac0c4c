// The legacy network manager: its dispatch table fed one packet at a time, and the join,
// the batch exchange and leaving between managers and kit peers over 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"

namespace legacy_network_manager_tests
{
typedef std::vector<std::string> Lines;

netkit::SystemAddress Remote()
{
    netkit::SystemAddress address;
    netkit::SystemAddress::FromString("10.0.0.5", 7000, address);
    return address;
}

struct DispatchCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t peerType;
    int32_t debugLevel;
    Lines log;
    Lines events;
};

class LegacyDispatch : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(LegacyDispatch, LogsAndEventsOfOnePacket)
{
    const DispatchCase& c = GetParam();
    NetworkManager* manager = NetworkManagerTest::MakeManager();
    manager->SetDebugLevel(c.debugLevel);
    NetworkManagerTest::SetPeerType(*manager, c.peerType);
    NetworkEventLog events;
    {
        NetworkLogCapture log;
        NetworkManagerTest::Dispatch(*manager, c.bytes, Remote());
        EXPECT_EQ(c.log, log.lines);
    }
    EXPECT_EQ(c.events, events.Events());
    NetworkManagerTest::DestroyManager(manager);
}

const char* kLeftClient = "L: The server has disconnected from the client. Most likely the server has shut down.";
std::vector<uint8_t> Timestamped(uint8_t id, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    bytes[0] = netkit::kIdTimestamp;
    if (length > 9)
        bytes[9] = id;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LegacyDispatch,
    ::testing::Values(
        DispatchCase{"ConnectedPing", {1}, kServer, 2, {}, {}},
        DispatchCase{"AttemptFailed",
                     {15},
                     kDisconnected,
                     0,
                     {"E: The connection request to 10.0.0.5:7000 failed. Are you sure the server can be connected to?"},
                     {"OnFailedToConnect 15"}},
        DispatchCase{"AlreadyConnected",
                     {16},
                     kDisconnected,
                     0,
                     {"E: Failed to connect to 10.0.0.5:7000 because this system is already connected. This can occur "
                      "when the network connection is disconnected too quickly for the remote system to receive the "
                      "disconnect notification, for example when using Network.Disconnect(0)."},
                     {"OnFailedToConnect 16"}},
        DispatchCase{"NewConnectionOnServer", {17}, kServer, 1, {"L: New connection established (10.0.0.5:7000)"}, {}},
        DispatchCase{"NewConnectionNotServer", {17}, kClient, 2, {"E: New incoming connection but not a server."}, {}},
        DispatchCase{"Full",
                     {18},
                     kDisconnected,
                     0,
                     {"E: The system we attempted to connect to is not accepting new connections."},
                     {"OnFailedToConnect 18"}},
        DispatchCase{"ServerClosed", {19}, kClient, 0, {kLeftClient}, {"OnDisconnectedFromServer 19"}},
        DispatchCase{"ServerLost", {20}, kClient, 0, {kLeftClient}, {"OnDisconnectedFromServer 20"}},
        DispatchCase{"UnknownClientLeft",
                     {19},
                     kServer,
                     1,
                     {"L: A client has disconnected from this server. Player ID -1, IP 10.0.0.5:7000",
                      "E: A client which was not in the connected player list disconnected. ???"},
                     {}},
        DispatchCase{"KeyMismatch",
                     {21},
                     kDisconnected,
                     0,
                     {"E: We preset an RSA public key which does not match what the system we connected to is using."},
                     {"OnFailedToConnect 21"}},
        DispatchCase{"Banned",
                     {22},
                     kDisconnected,
                     0,
                     {"E: We are banned from the system we attempted to connect to."},
                     {"OnFailedToConnect 22"}},
        DispatchCase{"WrongPassword",
                     {23},
                     kDisconnected,
                     0,
                     {"E: The remote system is using a password and has refused our connection because we did not set "
                      "the correct password."},
                     {"OnFailedToConnect 23"}},
        DispatchCase{"Tampered", {26}, kClient, 0, {"E: A packet has been tampered with in transit."}, {}},
        DispatchCase{"ShortTimestamp",
                     Timestamped(0, 9),
                     kClient,
                     0,
                     {"E: Unhandled message 27 from 10.0.0.5:7000"},
                     {}},
        DispatchCase{"TimestampedFailure",
                     Timestamped(15, 10),
                     kDisconnected,
                     0,
                     {"E: The connection request to 10.0.0.5:7000 failed. Are you sure the server can be connected to?"},
                     {"OnFailedToConnect 15"}},
        DispatchCase{"ProxyOnly132", {132}, kServer, 0, {"E: Unhandled message 132 from 10.0.0.5:7000"}, {}},
        DispatchCase{"ProxyOnly133", {133}, kServer, 0, {"E: Unhandled message 133 from 10.0.0.5:7000"}, {}},
        DispatchCase{"ProxyOnly134", {134}, kServer, 0, {"E: Unhandled message 134 from 10.0.0.5:7000"}, {}},
        DispatchCase{"Unknown", {200}, kServer, 0, {"E: Unhandled message 200 from 10.0.0.5:7000"}, {}},
        DispatchCase{"TruncatedReply", {129, 0, 0, 0, 1}, kDisconnected, 0,
                     {"E: Unhandled message 129 from 10.0.0.5:7000"}, {}},
        // A batch count of 2^31 with no indexes behind it: refused before anything is read.
        DispatchCase{"ReplyCountBeyondPacket",
                     {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0x80, 0, 0, 0},
                     kDisconnected,
                     0,
                     {"E: Unhandled message 129 from 10.0.0.5:7000"},
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LegacyNetworkManager, TheStoredFormAndItsDefaults)
{
    NetworkManager* manager = NetworkManagerTest::MakeManager();
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ("NetworkManager Base size=-1 flags=0x0\n"
              "  int m_DebugLevel size=4 flags=0x0\n"
              "  float m_Sendrate size=4 flags=0x0\n"
              "  map m_AssetToPrefab size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      pair data size=28 flags=0x0\n"
              "        GUID first size=16 flags=0x0\n"
              "          unsigned int data[0] size=4 flags=0x0\n"
              "          unsigned int data[1] size=4 flags=0x0\n"
              "          unsigned int data[2] size=4 flags=0x0\n"
              "          unsigned int data[3] size=4 flags=0x0\n"
              "        PPtr<GameObject> second size=12 flags=0x0\n"
              "          int m_FileID size=4 flags=0x0\n"
              "          SInt64 m_PathID size=8 flags=0x0\n",
              std::string(DumpTypeTree(tree).c_str()));
    EXPECT_EQ(0, manager->GetDebugLevel());
    EXPECT_EQ(15.0f, manager->GetSendRate());
    EXPECT_EQ(kDisconnected, manager->GetPeerType());
    EXPECT_EQ(-1, manager->GetPlayerID());
    EXPECT_FALSE(manager->GetPeer().IsActive());
    NetworkManagerTest::DestroyManager(manager);
}

TEST(LegacyNetworkManager, AKnownClientLeavingIsRemovedWithItsEvent)
{
    NetworkManager* manager = NetworkManagerTest::MakeManager();
    NetworkManagerTest::SetPeerType(*manager, kServer);
    NetworkPlayerRecord record;
    record.playerID = 4;
    record.scopeIndex = manager->AllocateScopeIndex();
    record.address = Remote();
    NetworkManagerTest::AddPlayer(*manager, record);
    NetworkEventLog events;
    NetworkManagerTest::Dispatch(*manager, {20}, Remote());
    EXPECT_EQ(Lines{"OnPlayerDisconnected 4"}, events.Events());
    EXPECT_TRUE(manager->GetPlayers().empty());
    EXPECT_EQ(0, manager->AllocateScopeIndex()) << "the leaver's scope index is free again";
    EXPECT_EQ(kServer, manager->GetPeerType());
    NetworkManagerTest::DestroyManager(manager);
}

TEST(LegacyNetworkManager, ScopeIndexesTakeTheLowestFreeBit)
{
    NetworkManager* manager = NetworkManagerTest::MakeManager();
    EXPECT_EQ(0, manager->AllocateScopeIndex());
    EXPECT_EQ(1, manager->AllocateScopeIndex());
    EXPECT_EQ(2, manager->AllocateScopeIndex());
    NetworkPlayerRecord record;
    record.playerID = 7;
    record.scopeIndex = 1;
    record.address = Remote();
    NetworkManagerTest::SetPeerType(*manager, kServer);
    NetworkManagerTest::AddPlayer(*manager, record);
    NetworkManagerTest::Dispatch(*manager, {19}, Remote());
    EXPECT_EQ(1, manager->AllocateScopeIndex());
    EXPECT_EQ(3, manager->AllocateScopeIndex());
    NetworkManagerTest::DestroyManager(manager);
}

// [SECTION] Over loopback
// Pumps the managers' frame updates and the raw peers until done() or three seconds passed.
bool Pump(const std::vector<NetworkManager*>& managers, const std::function<bool()>& done)
{
    uint32_t start = netkit::GetTimeMs();
    while (netkit::GetTimeMs() - start < 3000)
    {
        for (NetworkManager* manager : managers)
            manager->NetworkFrameUpdate();
        if (done())
            return true;
        netkit::SleepMs(1);
    }
    return done();
}

std::vector<uint8_t> NextUserPacket(netkit::Peer& peer, uint8_t id, const std::vector<NetworkManager*>& managers)
{
    std::vector<uint8_t> found;
    Pump(managers, [&] {
        while (netkit::Packet* packet = peer.Receive())
        {
            if (found.empty() && packet->length && packet->data[0] == id)
                found.assign(packet->data, packet->data + packet->length);
            peer.DeallocatePacket(packet);
        }
        return !found.empty();
    });
    return found;
}

std::vector<uint8_t> Be32(uint32_t value)
{
    return {(uint8_t)(value >> 24), (uint8_t)(value >> 16), (uint8_t)(value >> 8), (uint8_t)value};
}

class LegacyJoinReply : public ::testing::TestWithParam<std::pair<int, uint32_t>>
{
};

// A kit peer as the client: its init is answered with the server's batches for it.
TEST_P(LegacyJoinReply, CarriesTheBatchesForTheMinimumViewIDs)
{
    NetworkManager* server = NetworkManagerTest::MakeManager();
    NetworkManagerTest::SetMinimumViewIDs(*server, GetParam().first);
    NetworkEventLog events;
    ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0));
    netkit::Peer client;
    ASSERT_TRUE(client.Startup(1, 0));
    ASSERT_EQ(netkit::ConnectResult::kStarted,
              client.Connect("127.0.0.1", server->GetPeer().GetLocalAddress().port, "", 0));
    ASSERT_FALSE(NextUserPacket(client, netkit::kIdConnectionRequestAccepted, {server}).empty());
    const uint8_t init[] = {kNetIdClientInit, 0, 0, 0, 1};
    ASSERT_TRUE(client.Send(init, sizeof(init), netkit::kHighPriority, netkit::kReliableOrdered, 0,
                            server->GetPeer().GetLocalAddress(), false));
    std::vector<uint8_t> reply = NextUserPacket(client, kNetIdClientInitReply, {server});

    uint32_t batches = GetParam().second;
    std::vector<uint8_t> expected = {kNetIdClientInitReply, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50};
    for (uint8_t byte : Be32(batches))
        expected.push_back(byte);
    for (uint32_t i = 0; i < batches; ++i)
        for (uint8_t byte : Be32(batches + i))  // the server's own batches come first
            expected.push_back(byte);
    EXPECT_EQ(expected, reply);
    EXPECT_EQ((Lines{"OnServerInitialized 0", "OnPlayerConnected 1"}), events.Events());
    ASSERT_EQ(1u, server->GetPlayers().size());
    EXPECT_EQ(client.GetLocalAddress(), server->GetPlayers()[0].address);
    EXPECT_EQ(client.GetGuid().ToString(), server->GetPlayers()[0].guidText);
    NetworkManagerTest::DestroyManager(server);
}

INSTANTIATE_TEST_SUITE_P(Minimums, LegacyJoinReply,
                         ::testing::Values(std::make_pair(100, 2u), std::make_pair(50, 1u), std::make_pair(101, 3u)));

// A kit peer as the server: the client's init bytes, and the client's state after the reply.
TEST(LegacyNetworkManager, AClientSendsItsInitAndTakesTheReply)
{
    netkit::Peer server;
    ASSERT_TRUE(server.Startup(4, 0));
    server.SetMaximumIncomingConnections(4);
    NetworkManager* client = NetworkManagerTest::MakeManager();
    client->SetDebugLevel(1);
    ASSERT_TRUE(NetworkManagerTest::StartClientPeer(*client));
    NetworkEventLog events;
    NetworkLogCapture log;
    ASSERT_EQ(NetworkManager::kConnectRequestSent,
              client->ConnectToHost("127.0.0.1", server.GetLocalAddress().port, ""));
    EXPECT_EQ(NetworkManager::kConnectRefusedByPeer,
              client->ConnectToHost("127.0.0.1", server.GetLocalAddress().port, ""));
    std::vector<uint8_t> init = NextUserPacket(server, kNetIdClientInit, {client});
    EXPECT_EQ((std::vector<uint8_t>{kNetIdClientInit, 0, 0, 0, 1}), init);
    EXPECT_TRUE(log.Has("L: Connected to " + server.GetLocalAddress().ToString() + "\n"));
    EXPECT_EQ(server.GetLocalAddress(), client->GetServerAddress());

    std::vector<uint8_t> reply = {kNetIdClientInitReply, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 6, 0, 0, 0, 20,
                                  0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 11};
    ASSERT_TRUE(server.Send(reply.data(), (uint32_t)reply.size(), netkit::kHighPriority, netkit::kReliableOrdered, 0,
                            client->GetPeer().GetLocalAddress(), false));
    ASSERT_TRUE(Pump({client}, [&] { return client->GetPeerType() == kClient; }));
    EXPECT_EQ(6, client->GetPlayerID());
    EXPECT_EQ(0xFFFFFFFFu, client->GetSendGroupMask());
    EXPECT_EQ(20u, client->GetAllocator().GetBatchSize());
    EXPECT_EQ((std::vector<uint32_t>{7, 11}), client->GetAllocator().GetOwnBatches());
    EXPECT_EQ(6, client->GetAllocator().FindOwner(NetworkViewID{0, 145, NetworkViewID::kAllocated}));
    EXPECT_EQ(9, client->GetAllocator().FindOwner(NetworkViewID{0, 100, NetworkViewID::kAllocated}));
    ASSERT_EQ(1u, client->GetPlayers().size());
    EXPECT_EQ(9, client->GetPlayers()[0].playerID);
    EXPECT_EQ(Lines{"OnConnectedToServer"}, events.Events());
    EXPECT_TRUE(log.Has("L: Set player ID to 6\n"));
    NetworkManagerTest::DestroyManager(client);
}

// Two managers: join, a batch asked for and received, the client leaving, the server closing.
class LegacyGame : public ::testing::Test
{
protected:
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
    std::unique_ptr<NetworkEventLog> events = std::make_unique<NetworkEventLog>();

    void SetUp() override
    {
        server = NetworkManagerTest::MakeManager();
        client = NetworkManagerTest::MakeManager();
        ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0, "pw"));
        ASSERT_TRUE(NetworkManagerTest::StartClientPeer(*client));
        ASSERT_EQ(NetworkManager::kConnectRequestSent,
                  client->ConnectToHost("127.0.0.1", server->GetPeer().GetLocalAddress().port, "pw"));
        ASSERT_TRUE(Pump({server, client}, [&] { return client->GetPeerType() == kClient; }));
    }
    void TearDown() override
    {
        NetworkManagerTest::DestroyManager(client);
        NetworkManagerTest::DestroyManager(server);
    }
};

TEST_F(LegacyGame, JoinGivesTheClientItsIdAndBatches)
{
    EXPECT_EQ((Lines{"OnServerInitialized 0", "OnPlayerConnected 1", "OnConnectedToServer"}), events->Events());
    EXPECT_EQ(1, client->GetPlayerID());
    EXPECT_EQ((std::vector<uint32_t>{2, 3}), client->GetAllocator().GetOwnBatches());
    EXPECT_EQ(1, server->GetAllocator().FindOwner(NetworkViewID{0, 170, NetworkViewID::kAllocated}));
    EXPECT_EQ(0, server->GetAllocator().FindOwner(NetworkViewID{0, 7, NetworkViewID::kScene}));
    EXPECT_EQ(-1, server->GetAllocator().FindOwner(NetworkViewID{0, 200, NetworkViewID::kAllocated}));
}

TEST_F(LegacyGame, AClientAsksForAnotherBatch)
{
    netkit::BitStream none;
    ASSERT_TRUE(client->GetPeer().CallRemote("__RPCRequestViewIDBatch", none, netkit::kHighPriority,
                                             netkit::kReliableOrdered, 0, client->GetServerAddress(), false));
    ASSERT_TRUE(Pump({server, client}, [&] { return client->GetAllocator().GetOwnBatches().size() == 3; }));
    EXPECT_EQ(4u, client->GetAllocator().GetOwnBatches().back());
    EXPECT_EQ(1, server->GetAllocator().FindOwner(NetworkViewID{0, 210, NetworkViewID::kAllocated}));
}

TEST_F(LegacyGame, ABatchFromAnyoneButTheServerIsRefused)
{
    NetworkLogCapture log;
    netkit::BitStream batch;
    batch.WriteU32(9);
    client->ReceiveViewIDBatch(batch, Remote());
    EXPECT_EQ(Lines{"E: Failed receiving RPC batch index"}, log.lines);
    EXPECT_EQ(2u, client->GetAllocator().GetOwnBatches().size());
    server->SendViewIDBatch(Remote());
    EXPECT_TRUE(log.Has("E: Failed to send RPC batch to because he is not in the player list!"));
}

TEST_F(LegacyGame, TheClientLeavingAndTheServerClosing)
{
    events->Clear();
    client->Disconnect(200, true);
    EXPECT_EQ(kDisconnected, client->GetPeerType());
    EXPECT_TRUE(client->GetPlayers().empty());
    EXPECT_EQ(-1, client->GetPlayerID());
    ASSERT_TRUE(Pump({server}, [&] { return server->GetPlayers().empty(); }));
    EXPECT_EQ((Lines{"OnDisconnectedFromServer 19", "OnPlayerDisconnected 1"}), events->Events());

    events->Clear();
    server->Disconnect(0, true);
    EXPECT_EQ(Lines{"OnDisconnectedFromServer 19"}, events->Events());
    EXPECT_FALSE(server->GetPeer().IsActive());
    EXPECT_EQ(0u, server->GetSendGroupMask());
}

TEST_F(LegacyGame, TheServerShuttingDownReachesTheClient)
{
    events->Clear();
    server->Disconnect(200, true);
    ASSERT_TRUE(Pump({client}, [&] { return client->GetPeerType() == kDisconnected; }));
    EXPECT_EQ((Lines{"OnDisconnectedFromServer 19", "OnDisconnectedFromServer 19"}), events->Events());
    EXPECT_TRUE(client->GetPlayers().empty());
}

TEST(LegacyNetworkManager, TheQuitHookActsOnlyWhenTheApplicationQuits)
{
    NetworkManager* server = NetworkManagerTest::MakeManager();
    ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0));
    server->NetworkQuitCleanup();  // no input manager: not quitting
    EXPECT_TRUE(server->GetPeer().IsActive());

    bool madeInput = GetGameManagerIfExists(kInputManagerSlot) == nullptr;
    InputManager* input = static_cast<InputManager*>(GetGameManagerIfExists(kInputManagerSlot));
    if (madeInput)
    {
        input = static_cast<InputManager*>(Object::CreateInstanceOfType(::TypeOf<InputManager>(), kInstanceIDNone,
                                                                        kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kInputManagerSlot, input);
    }
    if (!input->IsQuitRequested())
    {
        server->NetworkQuitCleanup();
        EXPECT_TRUE(server->GetPeer().IsActive());
    }
    input->RequestQuit();
    NetworkEventLog events;
    server->NetworkQuitCleanup();
    EXPECT_FALSE(server->GetPeer().IsActive());
    EXPECT_EQ(kDisconnected, server->GetPeerType());
    EXPECT_EQ(Lines{"OnDisconnectedFromServer 19"}, events.Events());
    if (madeInput)
    {
        SetGameManager(kInputManagerSlot, nullptr);
        DeleteObjectInternal(input);
    }
    NetworkManagerTest::DestroyManager(server);
}

TEST(LegacyNetworkManager, AWrongPasswordFailsTheConnection)
{
    NetworkManager* server = NetworkManagerTest::MakeManager();
    NetworkManager* client = NetworkManagerTest::MakeManager();
    ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0, "right"));
    ASSERT_TRUE(NetworkManagerTest::StartClientPeer(*client));
    NetworkEventLog events;
    NetworkLogCapture log;
    client->ConnectToHost("127.0.0.1", server->GetPeer().GetLocalAddress().port, "wrong");
    ASSERT_TRUE(Pump({server, client}, [&] { return !events.Events().empty(); }));
    EXPECT_EQ(Lines{"OnFailedToConnect 23"}, events.Events());
    EXPECT_TRUE(server->GetPlayers().empty());
    NetworkManagerTest::DestroyManager(client);
    NetworkManagerTest::DestroyManager(server);
}
// Datagrams from a host that never connected (the kit's unconnected frame, 0xF6, from a plain
// socket) never reach the dispatch table of a password server: no player, no remote call, no
// view state; they are counted and the first is logged.
TEST(LegacyNetworkManager, APasswordServerIgnoresDatagramsFromHostsThatNeverConnected)
{
    NetworkManager* server = NetworkManagerTest::MakeManager();
    ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0, "secret"));
    netkit::BitStream destroy;
    WriteViewID(destroy, NetworkViewID{0, 33, NetworkViewID::kAllocated});
    netkit::BitStream call;
    netkit::Peer::ComposeRemoteCall(call, "__RPCNetworkDestroy", destroy, nullptr);
    std::vector<std::vector<uint8_t>> datagrams = {
        {0xF6, kNetIdClientInit, 0, 0, 0, 1},
        {0xF6, kNetIdStateUpdate, 0, 0, 0, 0, 0, 0, 0, 7},
        {0xF6, netkit::kIdDisconnectionNotification},
    };
    datagrams.push_back({0xF6});
    datagrams.back().insert(datagrams.back().end(), call.GetData(), call.GetData() + call.GetNumberOfBytesUsed());

    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(raw, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(server->GetPeer().GetLocalAddress().port);
    NetworkEventLog events;
    NetworkLogCapture log;
    for (const std::vector<uint8_t>& bytes : datagrams)
        ASSERT_EQ(sendto(raw, bytes.data(), bytes.size(), 0, (const sockaddr*)&target, sizeof(target)), (ssize_t)bytes.size());
    EXPECT_TRUE(Pump({server}, [&] { return server->GetDroppedUnconnectedCount() == datagrams.size(); }));
    close(raw);

    EXPECT_TRUE(server->GetPlayers().empty());
    EXPECT_EQ(Lines{}, events.Events());
    ASSERT_EQ(1u, log.lines.size()) << "only the first drop is logged";
    EXPECT_EQ(0u, log.lines[0].find("E: Dropped message 131 from 127.0.0.1:")) << log.lines[0];
    EXPECT_EQ(0u, server->GetPeer().GetConnectionCount());
    NetworkManagerTest::DestroyManager(server);
}
}  // namespace legacy_network_manager_tests
