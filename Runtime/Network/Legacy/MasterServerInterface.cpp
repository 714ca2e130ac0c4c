// The master-server client: registration and host updates over the network manager's peer,
// host-list queries over its own peer, and the master server's packets.
#include "Runtime/Network/Legacy/MasterServerInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"

MORVA_ATTACH_CLASS(MasterServerInterface, 155);

namespace master_server
{
constexpr uint8_t kChannel = 0;
constexpr uint32_t kOwnPeerShutdownMs = 200;
constexpr uint32_t kIdleShutdownMs = 50;
constexpr uint32_t kQuitShutdownMs = 100;
constexpr uint8_t kUpdateModeAddOrUpdate = 1;
constexpr int32_t kOwnPeerStartFailed = -2;
constexpr int32_t kOwnPeerConnectRefused = -3;
constexpr int32_t kNetworkPeerConnectRefused = -5;
const char* kLoopback = "127.0.0.1";

enum HostColumn : uint32_t
{
    kColumnNat = 4,
    kColumnName = 5,
    kColumnPlayers = 6,
    kColumnLimit = 7,
    kColumnPassword = 8,
    kColumnAddresses = 9,
    kColumnPort = 10,
    kColumnComment = 11,
    kColumnGuid = 12,
};

double Now()
{
    return netkit::GetTimeMs() / 1000.0;
}

// A numeric cell from the wire as an int32: out-of-range values clamp, NaN is 0.
int32_t CellInt(double value)
{
    if (!(value == value))
        return 0;
    if (value <= (double)INT32_MIN)
        return INT32_MIN;
    if (value >= (double)INT32_MAX)
        return INT32_MAX;
    return (int32_t)value;
}

int32_t NetworkPort(NetworkManager& manager)
{
    return manager.GetPeer().IsActive() ? manager.GetPeer().GetLocalAddress().port : 0;
}

// The host's IPv4 addresses as dotted texts in 16-byte zero-padded slots.
std::string InterfaceAddresses()
{
    std::string block;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        perror("Error getting interface addresses");
        return block;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry && count < MasterServerInterface::kMaxAddresses; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text)))
        {
            printf("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        if (strcmp(text, kLoopback) == 0)
            continue;
        std::string slot(MasterServerInterface::kAddressSlotBytes, '\0');
        memcpy(slot.data(), text, strlen(text));
        block += slot;
        ++count;
    }
    freeifaddrs(list);
    return block;
}

void Event(const EngineMessage& message, int32_t value)
{
    SendNetworkEvent(message, value);
}
}  // namespace master_server

MasterServerInterface* GetMasterServerInterfaceIfExists()
{
    return static_cast<MasterServerInterface*>(GetGameManagerIfExists(kMasterServerInterfaceSlot));
}

std::string& MasterServerInterface::DefaultHost()
{
    static std::string host;
    return host;
}

MasterServerInterface::MasterServerInterface(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(new netkit::Peer)
{
    m_Address.port = kDefaultPort;
    m_LastQueryTime = master_server::Now();
}

MasterServerInterface::~MasterServerInterface()
{
    delete m_Peer;
}

void MasterServerInterface::CleanupBeforeDestroy()
{
    if (m_Peer)
    {
        m_Peer->Shutdown(0);
        delete m_Peer;
        m_Peer = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

void MasterServerInterface::NetworkQuitCleanup()
{
    if (m_Peer)
        m_Peer->Shutdown(master_server::kQuitShutdownMs, master_server::kChannel, netkit::kLowPriority);
    m_HostList.clear();
    m_Address = netkit::kUnassignedSystemAddress;
    m_Address.port = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = m_QueryPending = false;
    m_RowIdentifier = -1;
    m_Registered = false;
    m_UpdateRate = kDefaultUpdateRate;
    m_DedicatedServer = false;
}

// [SECTION] Connecting
bool MasterServerInterface::ResolveAddress()
{
    if (m_Address.ip != netkit::kUnassignedSystemAddress.ip)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const std::string& host = DefaultHost();
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    {
        ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or "
                    "set the address to something accessible to you.");
        return false;
    }
    m_Address.ip = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

bool MasterServerInterface::ConnectOverNetworkPeer()
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager || !ResolveAddress())
        return false;
    netkit::Peer& peer = manager->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_Address))
        return true;
    if (peer.Connect(m_Address.ToIpString().c_str(), m_Address.port, "", 0) != netkit::ConnectResult::kStarted)
    {
        manager->NetLog(kNetworkErrorsOnly, 0, "Internal error while attempting to connect to master server\n");
        master_server::Event(EngineMessages::OnFailedToConnectToMasterServer, master_server::kNetworkPeerConnectRefused);
    }
    manager->NetLog(kNetworkInformational, 0, "Attempting to connect to master server at %s:%d",
                    m_Address.ToIpString().c_str(), (int)m_Address.port);
    m_RegistrationPending = true;
    return false;
}

void MasterServerInterface::ConnectOwnPeer()
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0))
        master_server::Event(EngineMessages::OnFailedToConnectToMasterServer, master_server::kOwnPeerStartFailed);
    if (m_Peer->Connect(m_Address.ToIpString().c_str(), m_Address.port, "", 0) != netkit::ConnectResult::kStarted)
    {
        if (m_Peer->GetConnectionCount() < 1)
        {
            ErrorString("Internal error while attempting to connect to master server.");
            master_server::Event(EngineMessages::OnFailedToConnectToMasterServer, master_server::kOwnPeerConnectRefused);
        }
        else
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
    }
    else if (manager)
        manager->NetLog(kNetworkInformational, 0, "Attempting to connect to master server at %s:%d",
                        m_Address.ToIpString().c_str(), (int)m_Address.port);
    m_QueryPending = true;
}

// [SECTION] Registration
void MasterServerInterface::RegisterHost(const char* gameType, const char* gameName, const char* comment)
{
    if (m_RegistrationPending || master_server::Now() - m_LastUpdateTime < kRegisterIntervalSeconds)
        return;
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager)
        return;
    if (!gameType || !*gameType)
    {
        ErrorString("Empty game type given during host registration, aborting");
        return master_server::Event(EngineMessages::OnMasterServerEvent, kMasterServerEmptyGameType);
    }
    if (!gameName || !*gameName)
    {
        ErrorString("Empty game name given during host registration, aborting");
        return master_server::Event(EngineMessages::OnMasterServerEvent, kMasterServerEmptyGameName);
    }
    if (master_server::NetworkPort(*manager) == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        return master_server::Event(EngineMessages::OnMasterServerEvent, kMasterServerHostNotRunning);
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment ? comment : "";
    if (!ConnectOverNetworkPeer())
        return;
    RefreshCells();
    m_LastUpdateTime = master_server::Now();
    SendUpdateRow();
    manager->NetLog(kNetworkFullTrace, 0,
                    "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, "
                    "\"%s\"",
                    m_Cells[0].number != 0 ? "" : "non-", m_GameName.c_str(), (int)m_Cells[2].number,
                    (int)m_Cells[3].number, m_Cells[4].number != 0 ? "password protected" : "not password protected",
                    m_Comment.c_str());
    m_Registered = true;
}

bool MasterServerInterface::RefreshCells()
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager)
        return false;
    int32_t self = m_DedicatedServer ? 0 : 1;
    std::string addresses = master_server::InterfaceAddresses();
    if (addresses.empty())
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    std::vector<netkit::DatabaseCell> cells = {
        netkit::DatabaseCell::Numeric("NAT", manager->GetUseNat() ? 1 : 0),
        netkit::DatabaseCell::Text("Game name", m_GameName),
        netkit::DatabaseCell::Numeric("Connected players", (double)manager->GetPlayers().size() + self),
        netkit::DatabaseCell::Numeric("Player limit", manager->GetMaxConnections() + self),
        netkit::DatabaseCell::Numeric("Password protected", manager->GetPeer().GetIncomingPassword().empty() ? 0 : 1),
        netkit::DatabaseCell::Binary("IP address", addresses),
        netkit::DatabaseCell::Numeric("Port", master_server::NetworkPort(*manager)),
        netkit::DatabaseCell::Text("Comment", m_Comment),
    };
    if (cells == m_Cells)
        return false;
    m_Cells = cells;
    return true;
}

void MasterServerInterface::SendUpdateRow()
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    netkit::BitStream request;
    uint32_t row = (uint32_t)m_RowIdentifier;
    netkit::WriteDatabaseUpdateRow(request, m_Version, m_GameType, master_server::kUpdateModeAddOrUpdate,
                                   m_RowIdentifier != -1 ? &row : nullptr, m_Cells);
    manager->GetPeer().Send(request, netkit::kHighPriority, netkit::kReliableOrdered, master_server::kChannel, m_Address,
                            false);
}

void MasterServerInterface::SendHostUpdate()
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager || !manager->GetPeer().IsConnected(m_Address) || !RefreshCells())
        return;
    m_LastUpdateTime = master_server::Now();
    SendUpdateRow();
    if (m_RowIdentifier != -1)
        manager->NetLog(kNetworkInformational, 0, "Sent host update to master server with identifier %d", m_RowIdentifier);
    else
        manager->NetLog(kNetworkInformational, 0, "Sent new host update to master server");
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManagerIfExists())
    {
        if (manager->GetPeer().IsConnected(m_Address))
        {
            netkit::BitStream request;
            netkit::WriteDatabaseRemoveRow(request, m_GameType, (uint32_t)m_RowIdentifier);
            manager->GetPeer().Send(request, netkit::kHighPriority, netkit::kReliableOrdered, master_server::kChannel,
                                    m_Address, false);
        }
    }
    m_RowIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// [SECTION] Host lists
void MasterServerInterface::QueryHostList(const char* gameType)
{
    m_LastQueryTime = master_server::Now();
    if (m_QueryPending)
        return;
    if (!gameType || !*gameType)
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    if (!ResolveAddress())
        return;
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_Address))
    {
        netkit::BitStream request;
        netkit::WriteDatabaseQuery(request, m_Version, m_GameType);
        m_Peer->Send(request, netkit::kHighPriority, netkit::kReliableOrdered, master_server::kChannel, m_Address, false);
        return;
    }
    ConnectOwnPeer();
}

void MasterServerInterface::ReceiveHostList(const netkit::Packet& packet)
{
    using namespace master_server;
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (manager)
        manager->NetLog(kNetworkInformational, 0, "Incoming host list query response from master server.");
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    netkit::DatabaseTable table;
    bool decoded = table.Read(in);
    m_HostList.clear();
    for (const netkit::DatabaseRow& row : decoded ? table.rows : std::vector<netkit::DatabaseRow>())
    {
        const netkit::DatabaseCell* name = row.Find(kColumnName);
        const netkit::DatabaseCell* addresses = row.Find(kColumnAddresses);
        const netkit::DatabaseCell* port = row.Find(kColumnPort);
        const netkit::DatabaseCell* guid = row.Find(kColumnGuid);
        auto number = [&](uint32_t column) {
            const netkit::DatabaseCell* cell = row.Find(column);
            return cell && !cell->empty ? cell->number : 0.0;
        };
        if (!name || name->empty || name->type != netkit::kCellText || !addresses || addresses->empty ||
            addresses->type != netkit::kCellBinary || addresses->bytes.empty() || !port || port->empty ||
            port->number == 0 || !guid || guid->empty || guid->type != netkit::kCellText)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostRecord host;
        host.useNat = CellInt(number(kColumnNat));
        host.gameType = m_GameType;
        host.gameName = name->bytes;
        host.connectedPlayers = CellInt(number(kColumnPlayers));
        host.playerLimit = CellInt(number(kColumnLimit));
        host.passwordProtected = number(kColumnPassword) != 0;
        host.port = CellInt(port->number);
        const netkit::DatabaseCell* comment = row.Find(kColumnComment);
        if (comment && !comment->empty)
            host.comment = comment->bytes;
        host.guid = guid->bytes;
        size_t size = addresses->bytes.size();
        if (size % kAddressSlotBytes != 0)
        {
            char text[128];
            snprintf(text, sizeof(text), "Malformed data inside IP information packet. Size was %f", (double)size);
            ErrorString(text);
        }
        else
            for (size_t slot = 0; slot < size / kAddressSlotBytes; ++slot)
            {
                const char* start = addresses->bytes.data() + slot * kAddressSlotBytes;
                std::string text(start, strnlen(start, kAddressSlotBytes));
                if (text.empty())
                    break;
                host.addresses.push_back(text);
            }
        m_HostList.push_back(host);
    }
    Event(EngineMessages::OnMasterServerEvent, kMasterServerHostListReceived);
}

// [SECTION] Packets and the frame update
void MasterServerInterface::NetworkFrameUpdate()
{
    if (!m_Peer)
        return;
    double now = master_server::Now();
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_RegistrationPending)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    if (!m_Registered && !m_RegistrationPending && now - m_LastQueryTime > kIdleQueryPeerSeconds)
        m_Peer->Shutdown(master_server::kIdleShutdownMs, master_server::kChannel, netkit::kLowPriority);
    while (netkit::Packet* packet = m_Peer->Receive())
    {
        HandleMasterServerPacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::HandleMasterServerPacket(const netkit::Packet& packet)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    uint8_t id = packet.length ? packet.data[0] : 0;
    std::string sender = packet.systemAddress.ToString();
    auto info = [&](const std::string& text) {
        if (manager)
            manager->NetLog(kNetworkInformational, 0, "%s", text.c_str());
    };
    const bool server = manager && manager->GetPeerType() == kServer;
    switch (id)
    {
        case netkit::kIdConnectionRequestAccepted:
            info("Connected to master server at " + sender);
            if (m_RegistrationPending)
            {
                m_RegistrationPending = false;
                std::string type = m_GameType, name = m_GameName, comment = m_Comment;
                RegisterHost(type.c_str(), name.c_str(), comment.c_str());
            }
            if (m_QueryPending)
            {
                m_QueryPending = false;
                std::string type = m_GameType;
                QueryHostList(type.c_str());
            }
            break;
        case netkit::kIdConnectionAttemptFailed:
            ErrorString(("Failed to connect to master server at " + sender).c_str());
            master_server::Event(EngineMessages::OnFailedToConnectToMasterServer, id);
            m_RegistrationPending = m_Registered = false;
            break;
        case netkit::kIdAlreadyConnected:
            ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an "
                        "abrupt disconnection.");
            master_server::Event(EngineMessages::OnFailedToConnectToMasterServer, id);
            m_QueryPending = false;
            break;
        case netkit::kIdDisconnectionNotification:
            info("Disconnected from master server");
            master_server::Event(EngineMessages::OnDisconnectedFromMasterServer, id);
            m_QueryPending = false;
            break;
        case netkit::kIdConnectionLost:
            if (server)
            {
                info("Lost connection to master server, reconnecting and resending host info");
                m_RegistrationPending = m_Registered = false;
                SendHostUpdate();
            }
            else
            {
                ErrorString("Connection with master server lost");
                master_server::Event(EngineMessages::OnDisconnectedFromMasterServer, id);
                m_QueryPending = false;
            }
            break;
        case netkit::kIdConnectionBanned:
            ErrorString("Temporarily banned from the master server");
            master_server::Event(EngineMessages::OnFailedToConnectToMasterServer, id);
            break;
        case netkit::kIdDatabaseQueryReply:
            ReceiveHostList(packet);
            break;
        case netkit::kIdDatabaseUnknownTable:
            ErrorString("Unkown game type");
            break;
        case netkit::kIdDatabaseIncorrectPassword:
            ErrorString("Incorrect master server password");
            break;
        case kMasterServerRowIdentifier:
        {
            netkit::BitStream in(packet.data, packet.length);
            in.IgnoreBits(8);
            uint32_t row = 0;
            if (!in.ReadU32(row))
                break;
            info("Received identifier " + std::to_string(row) + " from master server");
            master_server::Event(EngineMessages::OnMasterServerEvent, kMasterServerRegistrationSucceeded);
            m_RowIdentifier = (int32_t)row;
            break;
        }
        case kMasterServerRedirect:
            Redirect(packet);
            break;
        case kMasterServerText:
        {
            netkit::BitStream in(packet.data, packet.length);
            in.IgnoreBits(8);
            int32_t length = 0;
            if (!in.ReadI32(length) || length < 1 || (uint32_t)length > in.GetNumberOfUnreadBits() / 8)
                break;
            std::string text((size_t)length, '\0');
            in.ReadBytes(text.data(), (uint32_t)length);
            LogString(("Message from master server: " + std::string(text.c_str())).c_str());
            break;
        }
        default:
        {
            char text[160];
            snprintf(text, sizeof(text), "Unknown message from master server (%s) %d", sender.c_str(), id);
            ErrorString(text);
            break;
        }
    }
}

void MasterServerInterface::Redirect(const netkit::Packet& packet)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    uint32_t masterIp = 0, facilitatorIp = 0;
    uint16_t masterPort = 0, facilitatorPort = 0;
    if (!manager || !in.ReadU32(masterIp) || !in.ReadU16(masterPort) || !in.ReadU32(facilitatorIp) ||
        !in.ReadU16(facilitatorPort))
        return;
    netkit::SystemAddress master{~masterIp, masterPort}, facilitator{~facilitatorIp, facilitatorPort};
    netkit::SystemAddress old = m_Address;
    manager->ChangeFacilitator(facilitator);
    manager->SetPreviousMasterServerAddress(old);
    m_Address = master;
    m_RegistrationPending = m_Registered = false;
    if (manager->GetPeerType() == kServer)
    {
        manager->GetPeer().CloseConnection(old, true, master_server::kChannel, netkit::kLowPriority);
        manager->NetLog(kNetworkInformational, 0, "Redirecting master server host updates to %s", master.ToString().c_str());
        manager->NetLog(kNetworkInformational, 0, "Changing facilitator location to %s", facilitator.ToString().c_str());
        SendHostUpdate();
        return;
    }
    manager->NetLog(kNetworkInformational, 0, "Redirecting master server host list queries to %s", master.ToString().c_str());
    manager->NetLog(kNetworkInformational, 0, "Changing facilitator location to %s", facilitator.ToString().c_str());
    m_Peer->Shutdown(master_server::kOwnPeerShutdownMs, master_server::kChannel, netkit::kLowPriority);
    std::string type = m_GameType;
    QueryHostList(type.c_str());
}
