#pragma once
// [SECTION] NetworkManager (class 149, game-manager slot 13): the centre of the legacy
// multiplayer layer. It owns one kit peer (Platform/NetKit), the connected players, the
// view-ID allocator, the scope indexes and the RPC buffer; its frame update (player-loop slot
// 63) drains the peer, hands packets from the master server's address to the master-server
// client (MasterServerInterface.h) and dispatches the others by message id (the table in
// NetworkManager.cpp; remote calls in NetworkRPC.cpp, the facilitator, proxy and tester
// branches in NetworkNat.cpp), polls the connection tester (ConnectionTester.h), sends the
// states of the synchronised views (NetworkView.h) at m_Sendrate and starts queued pings one
// at a time on the ping thread (PingTime.h); its quit hook disconnects. Connection events go
// to every active game object as the engine messages "OnServerInitialized",
// "OnPlayerConnected", "OnConnectedToServer", "OnPlayerDisconnected",
// "OnDisconnectedFromServer" and "OnFailedToConnect".
//
// Nothing in the player starts a server or connects: the peer stays inactive. The test
// entry (Runtime/Network/Tests/NetworkManagerTest.h) does what those operations would do.
//
// Stored fields, in order: m_DebugLevel (int, 0), m_Sendrate (float, 15), m_AssetToPrefab
// ("map" of "pair" of GUID and PPtr<GameObject>). Log levels: errors always, informational
// lines from m_DebugLevel 1, full tracing from 2. The layer's own message ids are
// NetworkMessageId; every value it writes wider than a byte is in network byte order.
// Main thread.

#include <stdint.h>

#include <atomic>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/NetKit/Nat.h"
#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Core/Utilities/DynamicBitset.h"
#include "Runtime/Network/Legacy/NetworkRPC.h"
#include "Runtime/Network/Legacy/NetworkViewID.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class ConnectionTester;
class GameObject;
class NetworkView;
class PingTime;
struct EngineMessage;

// The layer's own message ids (the kit's are netkit::MessageId).
enum NetworkMessageId : uint8_t
{
    kNetIdStateUpdate = 127,
    kNetIdInitialState = 128,
    kNetIdClientInitReply = 129,
    kNetIdRemoveRPCs = 130,
    kNetIdClientInit = 131,
    kNetIdProxyClientConnect = 132,  // consumed by the proxy server only
    kNetIdProxyRelay = 133,          // consumed by the proxy server only
    kNetIdProxyServerInit = 134,     // consumed by the proxy server only
    kNetIdProxyMessage = 135,
    kNetIdProxyServerReply = 136,
};

enum NetworkPeerType : int32_t
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

enum NetworkDebugLevel : int32_t
{
    kNetworkErrorsOnly = 0,
    kNetworkInformational = 1,
    kNetworkFullTrace = 2,
};

struct NetworkPlayerRecord
{
    int32_t playerID = -1;
    int32_t scopeIndex = 0;
    netkit::SystemAddress address;
    uint32_t incomingGroupMask = 0xFFFFFFFFu;
    uint32_t outgoingGroupMask = 0xFFFFFFFFu;
    bool disconnected = false;
    bool proxied = false;
    std::string guidText;
};

// The asset map's order: word by word, the first word most significant.
struct NetworkGUIDLess
{
    bool operator()(const GUID& a, const GUID& b) const
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
};

class NetworkManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(NetworkManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 149 };
    enum
    {
        kProtocolVersion = 1,
        kDefaultFacilitatorPort = 50005,
        kDefaultProxyPort = 10746,
        kDefaultConnectionTesterPort = 10737,
        kQuitDisconnectTimeoutMs = 100,
    };
    enum ConnectError : int32_t
    {
        kConnectRequestSent = 0,
        kConnectProxyUnreachable = -2,
        kConnectRefusedByPeer = -3,
    };
    typedef std::map<GUID, PPtr<GameObject>, NetworkGUIDLess> AssetToPrefab;

    NetworkManager(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void NetworkQuitCleanup() override;
    void NetworkFrameUpdate() override;

    // One packet of the peer (or of a test or fuzz driver): to the master-server client when
    // it comes from its address, else through the dispatch table by its message id. A packet
    // that came outside any connection (anyone may send one) goes no further unless it is a
    // pong or a punch-through's success: it is dropped, counted, and the first is logged.
    void HandlePacket(const netkit::Packet& packet);
    uint64_t GetDroppedUnconnectedCount() const { return m_DroppedUnconnected; }

    void Disconnect(uint32_t timeoutMs, bool resetState);
    int32_t ConnectToHost(const char* host, uint16_t port, const char* password);

    int32_t FindPlayerID(const netkit::SystemAddress& address) const;
    NetworkPlayerRecord* FindPlayerRecord(const netkit::SystemAddress& address);
    bool IsGroupEnabledForPlayer(const netkit::SystemAddress& address, int group) const;
    int32_t AllocateScopeIndex();

    // The view lists: enabled views are synchronised or not by their mode; awake views all.
    void AddView(NetworkView& view, bool synchronised);
    void RemoveView(NetworkView& view);
    void AddAwakeView(NetworkView& view);
    void RemoveAwakeView(NetworkView& view);
    // Synchronised views first; logs an error and answers null when none matches.
    NetworkView* FindViewByID(const NetworkViewID& viewID);
    // Scene IDs: whether a view in the two lists other than view has its ID; the highest
    // scene ID among the awake views.
    bool HasOtherViewWithID(const NetworkView& view) const;
    uint32_t GetHighestSceneViewID() const;
    size_t GetScopeIndexCount() const { return m_ScopeIndexes.GetBitCount(); }
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }

    // Queues a ping (the queue takes a reference); the frame update runs one at a time.
    void QueuePing(PingTime& record);
    bool IsPingThreadRunning() const { return m_PingRunning.load(); }

    // The batch exchange: the server answers a client's request with a new batch; the client
    // takes a batch only from its server.
    void SendViewIDBatch(const netkit::SystemAddress& client);
    void ReceiveViewIDBatch(netkit::BitStream& arguments, const netkit::SystemAddress& sender);

    // [SECTION] Remote calls (NetworkRPC.cpp; formats in NetworkRPC.h)
    // The receiver bound to every script call name.
    void ReceiveCall(const char* name, netkit::BitStream& data, const netkit::SystemAddress& sender,
                     uint64_t timestampMs);
    // A server forwards modes 1 and 2 to the others and keeps buffered calls.
    void RelayCall(const char* name, uint8_t mode, const NetworkViewID& viewID, int32_t group, uint64_t timestampMs,
                   const netkit::SystemAddress& sender, const netkit::BitStream& data);
    // To every player but sender whose outgoing mask has the group; timestamp may be null.
    void SendCallToOthers(const char* name, const netkit::BitStream& data, netkit::PacketPriority priority,
                          const netkit::SystemAddress& sender, const uint64_t* timestampMs, int32_t group);
    void RelayCallToPlayer(const char* name, const netkit::BitStream& data, int32_t playerID);
    void AddBufferedCall(const char* name, int32_t senderPlayerID, const NetworkViewID& viewID, int32_t group,
                         const netkit::BitStream& data);
    void ReplayBufferedCalls(const NetworkPlayerRecord& player);
    // A client asks its server (130); a server removes the matching entries. A view ID of
    // all zeros matches every entry, player -1 every sender.
    void RemoveBufferedCalls(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    void OnNetworkInstantiate(netkit::BitStream& data, const netkit::SystemAddress& sender, uint64_t timestampMs);
    void OnNetworkDestroy(netkit::BitStream& data, const netkit::SystemAddress& sender);
    // [134][client IPv4, every bit inverted][client port]: what a server puts in front of a
    // message for a client reached through the proxy.
    static void WriteRelayHeader(netkit::BitStream& stream, const netkit::SystemAddress& client);
    // Binds a call name to ReceiveCall on this manager's peer; the second binds every name
    // registered since the last time.
    void BindCallName(const char* name);
    void BindRegisteredCallNames();

    // [SECTION] NAT, proxy and master-server book-keeping (NetworkNat.cpp)
    // Closes the connection to the facilitator, remembers it and moves to address.
    void ChangeFacilitator(const netkit::SystemAddress& address);
    void SetPreviousMasterServerAddress(const netkit::SystemAddress& address) { m_PreviousMasterServerAddress = address; }
    bool GetUseNat() const { return m_UseNat; }
    int32_t GetMaxConnections() const { return m_MaxConnections; }
    const netkit::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    bool GetUseProxy() const { return m_UseProxy; }
    const netkit::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    int32_t GetConnectionTesterStatus() const { return m_ConnectionTesterStatus; }
    // The default proxy host (a setting; empty: none), looked up when no proxy address is set.
    static std::string& DefaultProxyHost();

    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    AssetToPrefab& GetAssetToPrefab() { return m_AssetToPrefab; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    const std::vector<NetworkPlayerRecord>& GetPlayers() const { return m_Players; }
    const netkit::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    uint32_t GetSendGroupMask() const { return m_SendGroupMask; }
    const NetworkViewIDAllocator& GetAllocator() const { return m_Allocator; }
    netkit::Peer& GetPeer() { return *m_Peer; }

    // Logs at a level (errors always, as the error kind; the others as plain lines).
    void NetLog(int32_t level, int instanceID, const char* format, ...) const __attribute__((format(printf, 4, 5)));

protected:
    ~NetworkManager() override;

private:
    friend struct NetworkManagerTest;

    void DispatchPacket(const netkit::Packet& packet, uint8_t id);
    void OnConnectionAccepted(const netkit::Packet& packet);
    void OnClientInit(const netkit::Packet& packet);
    // in: after the id byte; a proxied client is answered through the proxy.
    void OnClientInit(netkit::BitStream& in, const netkit::SystemAddress& client, const netkit::Guid& guid, bool proxied);
    // NetworkNat.cpp: the facilitator, proxy and tester branches; true when taken.
    bool OnNatOrProxyAccepted(const netkit::Packet& packet);
    bool OnNatOrProxyEnded(const netkit::Packet& packet, uint8_t id);
    void OnTesterConnectedBack();
    void OnPong(const netkit::Packet& packet);
    void OnNatResult(const netkit::Packet& packet, uint8_t id);
    void OnProxyMessage(const netkit::Packet& packet);
    void OnProxyServerReply(const netkit::Packet& packet);
    bool ResolveProxyAddress();
    void OnClientInitReply(const netkit::Packet& packet);
    void OnConnectionEnded(const netkit::Packet& packet, uint8_t id);
    void FailToConnect(uint8_t id);
    void RemovePlayer(const netkit::SystemAddress& address);
    void ResetConnectionState();
    void JoinPingThread();
    void OnRemoveRPCs(const netkit::Packet& packet);
    // A call to one player, through the proxy with the relay header for a proxied one.
    bool SendCallTo(const NetworkPlayerRecord& player, const char* name, const netkit::BitStream& data,
                    netkit::PacketPriority priority, const uint64_t* timestampMs);
    bool InstantiateFromCall(netkit::BitStream& data, const netkit::SystemAddress& sender, uint64_t timestampMs);

    int32_t m_DebugLevel;
    float m_Sendrate;
    AssetToPrefab m_AssetToPrefab;
    std::map<int32_t, GUID> m_PrefabToAsset;  // instance ID of a prefab to its asset GUID

    netkit::Peer* m_Peer;
    netkit::BitStream m_Scratch;
    int32_t m_PeerType = kDisconnected;
    bool m_MessageQueueRunning = true;
    int32_t m_PlayerID = -1;
    int32_t m_PlayerCounter = 0;
    int32_t m_LevelPrefix = 0;
    netkit::SystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    uint32_t m_SendGroupMask = 0;
    double m_LastSendTime = -1;
    int32_t m_MinimumViewIDs = NetworkViewIDAllocator::kDefaultMinimumViewIDs;
    NetworkViewIDAllocator m_Allocator;
    int32_t m_OutstandingBatchRequests = 0;
    bool m_UseNat = false;
    netkit::SystemAddress m_FacilitatorAddress;
    netkit::SystemAddress m_PreviousFacilitatorAddress;
    netkit::SystemAddress m_PreviousMasterServerAddress;
    netkit::SystemAddress m_ConnectionTesterAddress;
    int32_t m_ConnectionTesterStatus = -1;
    ConnectionTester* m_ConnectionTester = nullptr;
    netkit::NatPunchthroughClient m_NatClient;
    netkit::Guid m_NatTarget;
    uint16_t m_RelayPort = 0;
    bool m_UseProxy = false;
    netkit::SystemAddress m_ProxyAddress;
    std::string m_ProxyPassword;
    bool m_NatConnectPending = false;
    double m_NatConnectStart = 0;
    int32_t m_MaxConnections = 0;
    std::vector<NetworkPlayerRecord> m_Players;
    DynamicBitset m_ScopeIndexes;
    std::vector<NetworkView*> m_SyncViews;
    std::vector<NetworkView*> m_NonSyncViews;
    std::vector<NetworkView*> m_AllViews;
    std::vector<BufferedRPC> m_RPCBuffer;
    size_t m_BoundCallNames = 0;
    std::deque<PingTime*> m_PingQueue;
    std::thread m_PingThread;
    std::atomic<bool> m_PingRunning{false};
    uint64_t m_DroppedUnconnected = 0;
    bool m_LoggedDroppedFrames = false;
};

// The manager in slot 13, or null.
NetworkManager* GetNetworkManagerIfExists();
// Sends a connection event to every active game object (the value when it takes one).
void SendNetworkEvent(const EngineMessage& message, int32_t value);
