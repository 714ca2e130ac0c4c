#pragma once
// [SECTION] MasterServerInterface (class 155, game-manager slot 14): the client of a master
// server, which keeps the hosts of each game type as rows of a kit database table
// (Platform/NetKit/Database.h). A server registers its game over the network manager's peer
// (so the master server sees the game's own address) and keeps its row up to date every
// m_UpdateRate seconds while something changed; host-list queries go over a peer of this
// manager's own, shut down after 20 s without queries when nothing is registered. Packets
// from the master server's address that arrive on the network manager's peer come here too.
//
// Events to every active game object: "OnMasterServerEvent" (0 empty game type, 1 empty
// name, 2 host not running, 3 row identifier received, 4 host list received),
// "OnFailedToConnectToMasterServer" (-2, -3, -5, 15, 16, 22), "OnDisconnectedFromMasterServer"
// (19, 20). Nothing serialized. Times are kit-clock seconds. The default master-server host is
// a setting, empty by default (no master server is reached until one is set). Main thread.
//
// Registration cells, in order: "NAT", "Game name", "Connected players", "Player limit",
// "Password protected", "IP address" (16-byte zero-padded dotted texts), "Port", "Comment".
// Host-list rows: column 4 NAT, 5 name, 6 players, 7 limit, 8 password, 9 addresses, 10 port,
// 11 comment, 12 host identifier text.

#include <stdint.h>

#include <string>
#include <vector>

#include "Platform/NetKit/Database.h"
#include "Platform/NetKit/NetKit.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

struct HostRecord
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> addresses;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

enum MasterServerEvent : int32_t
{
    kMasterServerEmptyGameType = 0,
    kMasterServerEmptyGameName = 1,
    kMasterServerHostNotRunning = 2,
    kMasterServerRegistrationSucceeded = 3,
    kMasterServerHostListReceived = 4,
};

// The master server's own message ids (the database's are netkit::DatabaseMessageId).
enum MasterServerMessageId : uint8_t
{
    kMasterServerRowIdentifier = 200,
    kMasterServerRedirect = 201,
    kMasterServerText = 202,
};

class MasterServerInterface : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)
public:
    enum { kClassID = 155 };
    enum
    {
        kDefaultPort = 23466,
        kDefaultUpdateRate = 10,
        kAddressSlotBytes = 16,
        kMaxAddresses = 10,
    };

    static constexpr double kRegisterIntervalSeconds = 2;
    static constexpr double kIdleQueryPeerSeconds = 20;

    MasterServerInterface(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    void NetworkQuitCleanup() override;
    void NetworkFrameUpdate() override;

    void RegisterHost(const char* gameType, const char* gameName, const char* comment);
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const char* gameType);
    void HandleMasterServerPacket(const netkit::Packet& packet);

    const std::vector<HostRecord>& GetHostList() const { return m_HostList; }
    const netkit::SystemAddress& GetAddress() const { return m_Address; }
    void SetAddress(const netkit::SystemAddress& address) { m_Address = address; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    int32_t GetRowIdentifier() const { return m_RowIdentifier; }
    netkit::Peer& GetOwnPeer() { return *m_Peer; }

    // The host looked up when no address is set (a setting; empty: none).
    static std::string& DefaultHost();

protected:
    ~MasterServerInterface() override;

private:
    bool ResolveAddress();
    // Over the network manager's peer: true when connected; otherwise the request is made.
    bool ConnectOverNetworkPeer();
    void ConnectOwnPeer();
    bool RefreshCells();  // true: changed
    void SendUpdateRow();
    void ReceiveHostList(const netkit::Packet& packet);
    void Redirect(const netkit::Packet& packet);

    netkit::Peer* m_Peer;
    netkit::SystemAddress m_Address;
    netkit::DatabaseVersion m_Version{{2, 0, 0}};
    int32_t m_UpdateRate = kDefaultUpdateRate;
    int32_t m_RowIdentifier = -1;
    bool m_Registered = false;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    double m_LastUpdateTime = 0;
    double m_LastQueryTime = 0;
    bool m_DedicatedServer = false;
    std::string m_GameType, m_GameName, m_Comment;
    std::vector<HostRecord> m_HostList;
    std::vector<netkit::DatabaseCell> m_Cells;
};

// The manager in slot 14, or null.
MasterServerInterface* GetMasterServerInterfaceIfExists();
