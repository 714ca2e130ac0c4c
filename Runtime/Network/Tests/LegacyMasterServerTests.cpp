// The master-server client against a master server of our own on 127.0.0.1 (a kit peer that
// answers the database messages): registration, host updates, host lists and the packets the
// client handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/NetKit/Database.h"
#include "Platform/NetKit/NetKit.h"
#include "Runtime/Network/Legacy/MasterServerInterface.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"

namespace legacy_master_server_tests
{
// Answers registrations with row identifier 77 and queries with the table it holds; keeps
// every request it read.
class LoopbackMasterServer
{
public:
    // The peer is started before the fixture asks for Address(), which is where the client under
    // test is pointed.
    LoopbackMasterServer()
    {
        m_Peer.Startup(8, 0);
        m_Peer.SetMaximumIncomingConnections(8);
    }
    netkit::SystemAddress Address() const { return m_Peer.GetLocalAddress(); }
    // Runs only when called, on the test's own thread, so a test has to keep pumping for as long
    // as it expects an answer. One call drains all packets that are waiting.
    void Pump()
    {
        while (netkit::Packet* packet = m_Peer.Receive())
        {
            // An empty packet is given id 0 instead of reading a byte that is not there.
            uint8_t id = packet->length ? packet->data[0] : 0;
            netkit::BitStream in(packet->data, packet->length);
            // Steps over the id byte read above; ReadDatabaseRequest gets the id as an argument.
            in.IgnoreBits(8);
            netkit::DatabaseRequest request;
            // The id is tested first, so other packets, such as connection notices, are never
            // parsed as requests. They are neither recorded nor answered.
            if ((id == netkit::kIdDatabaseQuery || id == netkit::kIdDatabaseUpdateRow || id == netkit::kIdDatabaseRemoveRow) &&
                netkit::ReadDatabaseRequest(in, id, request))
            {
                requests.push_back(request);
                netkit::BitStream reply;
                if (id == netkit::kIdDatabaseUpdateRow)
                {
                    // This is the identifier that Register waits for, and that later updates and
                    // the removal must send back.
                    reply.WriteU8(kMasterServerRowIdentifier);
                    reply.WriteU32(77);
                }
                else if (id == netkit::kIdDatabaseQuery)
                {
                    reply.WriteU8(netkit::kIdDatabaseQueryReply);
                    table.Write(reply);
                }
                // A removal is recorded but has no answer; its reply stream stays empty and
                // nothing is sent.
                if (reply.GetNumberOfBitsUsed())
                    m_Peer.Send(reply, netkit::kHighPriority, netkit::kReliableOrdered, 0, packet->systemAddress, false);
            }
            // Reached for recognised and ignored packets alike, so each packet from Receive is
            // given back once.
            m_Peer.DeallocatePacket(packet);
        }
    }
    // Counts since the list was last cleared, so a test with several cases has to clear requests
    // between them.
    size_t Count(uint8_t id) const
    {
        return (size_t)std::count_if(requests.begin(), requests.end(), [&](const netkit::DatabaseRequest& r) { return r.id == id; });
    }

    std::vector<netkit::DatabaseRequest> requests;
    // Sent whole for any query, whatever type was asked for; a test fills it before it calls
    // QueryHostList.
    netkit::DatabaseTable table;

private:
    netkit::Peer m_Peer;
};

// Three parties share one thread: a network manager running as a server, the master-server client
// under test, and the loopback master server. The first two are also put in their manager slots,
// and Pump moves all three forward.
class MasterServer : public ::testing::Test
{
protected:
    NetworkManager* network = nullptr;
    MasterServerInterface* master = nullptr;
    LoopbackMasterServer fake;
    // Whatever held the slot before the test. The fixture does not own it and only puts it back.
    GameManager* previousMaster = nullptr;

    void SetUp() override
    {
        network = NetworkManagerTest::MakeManager();
        SetGameManager(kNetworkManagerSlot, network);
        ASSERT_TRUE(NetworkManagerTest::StartServer(*network, 4, 0));
        // Has to be read before MakeMaster, which overwrites the slot.
        previousMaster = GetGameManagerIfExists(kMasterServerInterfaceSlot);
        MakeMaster();
    }
    // A new client in slot 14 (nothing registered, no update time yet).
    void MakeMaster()
    {
        // Deletes the client of an earlier call, so a test may call this for each case; pointers
        // to the old client are then invalid.
        if (master)
            DeleteObjectInternal(master);
        master = static_cast<MasterServerInterface*>(Object::CreateInstanceOfType(
            ::TypeOf<MasterServerInterface>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kMasterServerInterfaceSlot, master);
        master->SetAddress(fake.Address());
    }
    void TearDown() override
    {
        // The slot is restored before the client is deleted, so it never points at a deleted
        // object. The network manager is destroyed last, after the client that works with it.
        SetGameManager(kMasterServerInterfaceSlot, previousMaster);
        DeleteObjectInternal(master);
        SetGameManager(kNetworkManagerSlot, nullptr);
        NetworkManagerTest::DestroyManager(network);
    }
    // Returns as soon as done() holds and asks once more after the limit. A condition that is
    // always false turns it into a fixed wait, which is how a test shows that nothing more is
    // sent.
    bool Pump(const std::function<bool()>& done, uint32_t limitMs = 3000)
    {
        uint32_t start = netkit::GetTimeMs();
        // The unsigned difference stays right even if the millisecond counter wraps during the
        // wait.
        while (netkit::GetTimeMs() - start < limitMs)
        {
            // Each round advances all three parties; with any one left out, requests or replies
            // would stay undelivered until the time limit.
            network->NetworkFrameUpdate();
            master->NetworkFrameUpdate();
            fake.Pump();
            if (done())
                return true;
            netkit::SleepMs(2);
        }
        return done();
    }
    // Returns once the reply has given the client its row identifier, so later steps start from a
    // registered host. A failed assertion ends only this helper, and the calling test goes on.
    void Register(const char* name = "Game")
    {
        master->RegisterHost("type", name, "hi");
        ASSERT_TRUE(Pump([&] { return master->GetRowIdentifier() == 77; }));
    }
    // Compares the whole text, name and number, and ignores other events in the log.
    static bool HasEvent(const NetworkEventLog& events, const std::string& event)
    {
        return std::find(events.Events().begin(), events.Events().end(), event) != events.Events().end();
    }
};

// Follows one registration through its life: the first row, a second call held back, and the
// removal on disconnect. The later counts build on the earlier ones.
TEST_F(MasterServer, ARegistrationSendsTheHostsCellsOnceWithinTwoSeconds)
{
    NetworkEventLog events;
    Register();
    ASSERT_EQ(1u, fake.Count(netkit::kIdDatabaseUpdateRow));
    const netkit::DatabaseRequest& row = fake.requests[0];
    EXPECT_EQ("type", row.table);
    // The first update cannot name a row, because the identifier only comes with its reply.
    EXPECT_FALSE(row.hasRowId);
    std::vector<std::string> columns;
    for (const netkit::DatabaseCell& cell : row.cells)
        columns.push_back(cell.column);
    // The order matters as well as the names, since the checks below pick cells by position.
    EXPECT_EQ((std::vector<std::string>{"NAT", "Game name", "Connected players", "Player limit", "Password protected",
                                        "IP address", "Port", "Comment"}),
              columns);
    EXPECT_EQ("Game", row.cells[1].bytes);
    EXPECT_EQ(1, row.cells[2].number) << "the host counts itself";
    // The server was started with 4, and the limit sent is one higher.
    EXPECT_EQ(5, row.cells[3].number);
    EXPECT_EQ(network->GetPeer().GetLocalAddress().port, row.cells[6].number);
    // Addresses are packed into slots of fixed width, so the cell's size must be a whole number of
    // slots.
    EXPECT_EQ(0u, row.cells[5].bytes.size() % MasterServerInterface::kAddressSlotBytes);
    EXPECT_TRUE(master->IsRegistered());
    EXPECT_TRUE(HasEvent(events, "OnMasterServerEvent 3"));

    // The comment differs, so there is something new to send; the count still has to stay at 1
    // after 200 ms of pumping.
    master->RegisterHost("type", "Game", "again");
    Pump([] { return false; }, 200);
    EXPECT_EQ(1u, fake.Count(netkit::kIdDatabaseUpdateRow)) << "within 2 s of the last update";

    network->Disconnect(100, false);
    Pump([&] { return fake.Count(netkit::kIdDatabaseRemoveRow) == 1; }, 1000);
    ASSERT_EQ(1u, fake.Count(netkit::kIdDatabaseRemoveRow)) << "a disconnect unregisters";
    EXPECT_EQ(77u, fake.requests.back().rowId);
    EXPECT_FALSE(master->IsRegistered());
}

// One case meets both conditions, and each of the others lacks one: a rate of 0, or a name of a
// single character. The registration itself counts as one update, so 2 means that one periodic
// update followed.
TEST_F(MasterServer, PeriodicUpdatesNeedARateAndAName)
{
    struct Case
    {
        int32_t rate;
        const char* name;
        size_t updates;
    };
    for (Case c : {Case{1, "Game", 2}, Case{0, "Game", 1}, Case{1, "G", 1}})
    {
        SCOPED_TRACE(std::to_string(c.rate) + " " + c.name);
        // The requests and the client start afresh in each case; otherwise earlier updates would
        // be counted again. The network manager is shared by all three cases.
        fake.requests.clear();
        MakeMaster();
        master->SetUpdateRate(c.rate);
        Register(c.name);
        NetworkPlayerRecord player;  // a changed player count makes an update due
        player.playerID = 9;
        NetworkManagerTest::AddPlayer(*network, player);
        // Ends early once a second update arrives. In the cases that expect one update it runs the
        // full 1600 ms, and that wait is what shows that none follows.
        Pump([&] { return fake.Count(netkit::kIdDatabaseUpdateRow) > 1; }, 1600);
        EXPECT_EQ(c.updates, fake.Count(netkit::kIdDatabaseUpdateRow));
        if (c.updates > 1)
        {
            // Unlike the registration, a later update names its row, so it changes row 77 instead
            // of adding another.
            EXPECT_TRUE(fake.requests.back().hasRowId);
            EXPECT_EQ(77u, fake.requests.back().rowId);
        }
    }
}

// Four rows go in and three hosts come out. Row 2 has a malformed address cell and is kept without
// addresses; row 3 lacks its last cell and is dropped whole. So hosts[2] is row 4.
TEST_F(MasterServer, AHostListKeepsWellFormedRows)
{
    netkit::DatabaseTable& table = fake.table;
    for (uint32_t i = 0; i <= 12; ++i)
        table.columns.push_back({"c" + std::to_string(i), netkit::kCellNumeric});
    // Cells are pairs of column index and value, and the client reads them by index: 5 is the game
    // name, 7 the player limit, 8 the password flag, 9 the addresses, 10 the port, 11 the comment
    // and 12 the guid.
    auto row = [](uint32_t id, const std::string& addresses, bool guid) {
        netkit::DatabaseRow r;
        r.id = id;
        r.cells.push_back({4, netkit::DatabaseCell::Numeric("", 1)});
        r.cells.push_back({5, netkit::DatabaseCell::Text("", "Host " + std::to_string(id))});
        r.cells.push_back({6, netkit::DatabaseCell::Numeric("", 2)});
        r.cells.push_back({7, netkit::DatabaseCell::Numeric("", 8)});
        r.cells.push_back({8, netkit::DatabaseCell::Numeric("", 1)});
        r.cells.push_back({9, netkit::DatabaseCell::Binary("", addresses)});
        r.cells.push_back({10, netkit::DatabaseCell::Numeric("", 25000)});
        r.cells.push_back({11, netkit::DatabaseCell::Text("", "note")});
        if (guid)
            r.cells.push_back({12, netkit::DatabaseCell::Text("", "guid" + std::to_string(id))});
        return r;
    };
    // Two slots of 16 bytes, filled up with zeros: the addresses start at 0 and 16, and the
    // padding must not show up in the parsed strings.
    std::string two(32, '\0');
    two.replace(0, 8, "10.0.0.1");
    two.replace(16, 8, "10.0.0.2");
    // 40 bytes are two slots and 8 bytes over, which makes the address cell of row 2 malformed.
    table.rows = {row(1, two, true), row(2, std::string(40, 'x'), true), row(3, two, false), row(4, two, true)};
    // Index 6 counts the cells as pushed, so this is column 10, the port; it comes out as
    // INT32_MAX.
    table.rows[3].cells[6].second.number = 1e18;  // numbers from the wire clamp into an int

    // The event log and the log capture are in place before the query, so they see what the reply
    // causes.
    NetworkEventLog events;
    NetworkLogCapture log;
    master->QueryHostList("type");
    ASSERT_TRUE(Pump([&] { return HasEvent(events, "OnMasterServerEvent 4"); }));
    const std::vector<HostRecord>& hosts = master->GetHostList();
    ASSERT_EQ(3u, hosts.size());
    EXPECT_EQ(INT32_MAX, hosts[2].port);
    EXPECT_EQ("Host 1", hosts[0].gameName);
    EXPECT_EQ((std::vector<std::string>{"10.0.0.1", "10.0.0.2"}), hosts[0].addresses);
    EXPECT_EQ(25000, hosts[0].port);
    EXPECT_EQ(8, hosts[0].playerLimit);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ("note", hosts[0].comment);
    EXPECT_EQ("guid1", hosts[0].guid);
    EXPECT_EQ("type", hosts[0].gameType);
    EXPECT_EQ("Host 2", hosts[1].gameName);
    EXPECT_TRUE(hosts[1].addresses.empty());
    EXPECT_TRUE(log.Has("E: Malformed data inside IP information packet. Size was 40.000000"));
    EXPECT_TRUE(log.Has("E: Received malformed data in the host list from the master server\n"));
}

// Packets are handed straight to the handler, so no connection or pumping is involved and each
// case shows the effect of a single message.
TEST_F(MasterServer, PacketsLogAndRaiseTheirEvents)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        int32_t peerType;
        const char* line;   // null: none asserted
        const char* event;  // null: no event
    };
    // A lost connection is reported only by the client case; as a server the same packet logs and
    // raises nothing. In a text message four length bytes come first, highest byte first: 0, 0, 0,
    // 2 announces the two characters of "ok".
    const Case cases[] = {
        {{netkit::kIdDatabaseUnknownTable}, kServer, "E: Unkown game type", nullptr},
        {{netkit::kIdDatabaseIncorrectPassword}, kServer, "E: Incorrect master server password", nullptr},
        {{netkit::kIdConnectionAttemptFailed}, kServer, nullptr, "OnFailedToConnectToMasterServer 15"},
        {{netkit::kIdAlreadyConnected}, kServer, nullptr, "OnFailedToConnectToMasterServer 16"},
        {{netkit::kIdConnectionBanned}, kServer, "E: Temporarily banned from the master server",
         "OnFailedToConnectToMasterServer 22"},
        {{netkit::kIdDisconnectionNotification}, kServer, nullptr, "OnDisconnectedFromMasterServer 19"},
        {{netkit::kIdConnectionLost}, kClient, "E: Connection with master server lost", "OnDisconnectedFromMasterServer 20"},
        {{netkit::kIdConnectionLost}, kServer, nullptr, nullptr},
        {{kMasterServerText, 0, 0, 0, 2, 'o', 'k'}, kServer, "L: Message from master server: ok", nullptr},
        {{kMasterServerText, 0, 0, 0, 0}, kServer, nullptr, nullptr},
        {{99}, kServer, "E: Unknown message from master server (127.0.0.1:9) 99", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE((int)c.bytes[0]);
        NetworkManagerTest::SetPeerType(*network, c.peerType);
        // Both logs are made anew for each case, so they hold nothing from the one before.
        NetworkEventLog events;
        NetworkLogCapture log;
        netkit::Packet packet;
        netkit::SystemAddress::FromString("127.0.0.1", 9, packet.systemAddress);
        packet.length = (uint32_t)c.bytes.size();
        // The packet only borrows the case's bytes, and the cast is needed because its pointer is
        // not const. It did not come from a peer, so it is not deallocated.
        packet.data = const_cast<uint8_t*>(c.bytes.data());
        master->HandleMasterServerPacket(packet);
        if (c.line)
        {
            EXPECT_TRUE(log.Has(c.line));
        }
        // The whole event list is compared, so a second, unexpected event fails the case too.
        if (c.event)
            EXPECT_EQ(std::vector<std::string>{c.event}, events.Events());
        else
            EXPECT_TRUE(events.Events().empty());
    }
}

// Each refusal raises its own event at once, without pumping, and leaves no registration pending
// that could be sent later.
TEST_F(MasterServer, RegistrationsRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* type;
        const char* name;
        bool running;
        const char* event;
    };
    for (Case c : {Case{"", "Game", true, "OnMasterServerEvent 0"}, Case{"type", "", true, "OnMasterServerEvent 1"},
                   Case{"type", "Game", false, "OnMasterServerEvent 2"}})
    {
        // Shuts the peer down for good, as nothing in the loop starts it again; this case has to
        // stay last.
        if (!c.running)
            network->GetPeer().Shutdown(0);
        NetworkEventLog events;
        NetworkLogCapture log;
        master->RegisterHost(c.type, c.name, "");
        EXPECT_EQ(std::vector<std::string>{c.event}, events.Events());
        EXPECT_FALSE(master->IsRegistrationPending());
    }
}

// Registers first, so that there is a registration to lose: after the redirect the client must
// count as unregistered, because its row was held by the old server.
TEST_F(MasterServer, ARedirectMovesTheMasterServerAndTheFacilitator)
{
    Register();
    // Raised before the packet is handled, because the two redirect lines are looked for in the
    // log below.
    network->SetDebugLevel(kNetworkInformational);
    netkit::BitStream redirect;
    redirect.WriteU8(kMasterServerRedirect);
    // The packet holds address and port of the new master server, then those of the facilitator.
    // Only the addresses are inverted: 0x0A000001 is written as 0xF5FFFFFE, while the ports go as
    // they are.
    redirect.WriteU32(~0x0A000001u);  // 10.0.0.1, inverted
    redirect.WriteU16(23466);
    redirect.WriteU32(~0x0A000002u);
    redirect.WriteU16(50005);
    NetworkLogCapture log;
    netkit::Packet packet;
    packet.systemAddress = fake.Address();
    packet.length = redirect.GetNumberOfBytesUsed();
    packet.data = const_cast<uint8_t*>(redirect.GetData());
    master->HandleMasterServerPacket(packet);
    EXPECT_EQ("10.0.0.1:23466", master->GetAddress().ToString());
    EXPECT_EQ("10.0.0.2:50005", network->GetFacilitatorAddress().ToString());
    EXPECT_FALSE(master->IsRegistered());
    EXPECT_TRUE(log.Has("L: Redirecting master server host updates to 10.0.0.1:23466"));
    EXPECT_TRUE(log.Has("L: Changing facilitator location to 10.0.0.2:50005"));
    // The old master server closing its connection is no player leaving.
    NetworkManagerTest::Dispatch(*network, {netkit::kIdDisconnectionNotification}, fake.Address());
    // The notice comes from the address the client used before the redirect, so comparing the
    // sender with the current master server alone would not recognise it.
    EXPECT_FALSE(log.Has("E: A client which was not in the connected player list disconnected. ???"));
}
}  // namespace legacy_master_server_tests
