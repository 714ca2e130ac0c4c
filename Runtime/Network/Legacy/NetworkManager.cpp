// The network manager: construction, stored fields, the frame update with its dispatch table,
// the join on both sides, leaving, Disconnect and the quit hook.
#include "Runtime/Network/Legacy/NetworkManager.h"

#include <algorithm>

#include <stdarg.h>
#include <stdio.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Network/Legacy/ConnectionTester.h"
#include "Runtime/Network/Legacy/MasterServerInterface.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Legacy/PingTime.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(NetworkManager, 149);

namespace network_manager
{
constexpr uint8_t kTimestampIdOffset = 9;  // id byte 27, 8 bytes of time, then the real id
constexpr uint32_t kAllGroups = 0xFFFFFFFFu;
constexpr double kNatConnectTimeoutSeconds = 5.0;
constexpr int32_t kNatConnectTimedOut = -5;
constexpr uint8_t kControlChannel = 0;
constexpr uint32_t kMasterServerShutdownMs = 200;

const char* kRequestViewIDBatch = "__RPCRequestViewIDBatch";
const char* kReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* kNetworkInstantiate = "__RPCNetworkInstantiate";
const char* kNetworkDestroy = "__RPCNetworkDestroy";

void SendEvent(const EngineMessage& message, int32_t value)
{
    SendNetworkEvent(message, value);
}

double RealTime()
{
    TimeManager* time = GetTimeManagerIfExists();
    return time ? time->GetRealtime() : 0.0;
}

void OnRequestViewIDBatch(void* user, netkit::BitStream&, const netkit::RemoteCallContext& context)
{
    static_cast<NetworkManager*>(user)->SendViewIDBatch(context.packet.systemAddress);
}

void OnReceiveViewIDBatch(void* user, netkit::BitStream& arguments, const netkit::RemoteCallContext& context)
{
    static_cast<NetworkManager*>(user)->ReceiveViewIDBatch(arguments, context.packet.systemAddress);
}

void OnInstantiateCall(void* user, netkit::BitStream& data, const netkit::RemoteCallContext& context)
{
    static_cast<NetworkManager*>(user)->OnNetworkInstantiate(data, context.packet.systemAddress, context.timestamp);
}

void OnDestroyCall(void* user, netkit::BitStream& data, const netkit::RemoteCallContext& context)
{
    static_cast<NetworkManager*>(user)->OnNetworkDestroy(data, context.packet.systemAddress);
}
}  // namespace network_manager

NetworkManager* GetNetworkManagerIfExists()
{
    return static_cast<NetworkManager*>(GetGameManagerIfExists(kNetworkManagerSlot));
}

void SendNetworkEvent(const EngineMessage& message, int32_t value)
{
    MessageData data;
    if (message.HasParameter())
        data.SetData(value, ::TypeOf<int>());
    SendMessageToAllGameObjects(message, data);
}

NetworkManager::NetworkManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_DebugLevel(kNetworkErrorsOnly), m_Sendrate(15.0f),
      m_ScopeIndexes(kMemNetwork)
{
    m_Peer = new netkit::Peer;
    m_Peer->RegisterRemoteCall(network_manager::kRequestViewIDBatch, network_manager::OnRequestViewIDBatch, this);
    m_Peer->RegisterRemoteCall(network_manager::kReceiveViewIDBatch, network_manager::OnReceiveViewIDBatch, this);
    m_Peer->RegisterRemoteCall(network_manager::kNetworkInstantiate, network_manager::OnInstantiateCall, this);
    m_Peer->RegisterRemoteCall(network_manager::kNetworkDestroy, network_manager::OnDestroyCall, this);
    BindRegisteredCallNames();
    m_Peer->SetOccasionalPing(true);
    m_Allocator.Reset(NetworkViewIDAllocator::kDefaultBatchSize, m_MinimumViewIDs, 0, -1);
    Disconnect(0, true);
    m_FacilitatorAddress.port = kDefaultFacilitatorPort;
    m_ConnectionTesterAddress.port = kDefaultConnectionTesterPort;
    m_ProxyAddress.port = kDefaultProxyPort;
}

NetworkManager::~NetworkManager()
{
    delete m_ConnectionTester;
    JoinPingThread();
    for (PingTime* record : m_PingQueue)
        record->Release();
    delete m_Peer;
}

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
MORVA_IMPLEMENT_TRANSFERS(NetworkManager)

void NetworkManager::CleanupBeforeDestroy()
{
    m_SyncViews.clear();
    m_NonSyncViews.clear();
    m_AllViews.clear();
    for (PingTime* record : m_PingQueue)
        record->Release();
    m_PingQueue.clear();
    JoinPingThread();
    delete m_ConnectionTester;
    m_ConnectionTester = nullptr;
    if (m_Peer)
    {
        m_Peer->Shutdown(0);
        delete m_Peer;
        m_Peer = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

void NetworkManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

void NetworkManager::Reset()
{
    Super::Reset();
    m_DebugLevel = kNetworkErrorsOnly;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

void NetworkManager::NetLog(int32_t level, int instanceID, const char* format, ...) const
{
    if (level > kNetworkErrorsOnly && m_DebugLevel < level)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogMessage(text, 0, "", 0, level == kNetworkErrorsOnly ? kLogModeError : kLogModeLog, instanceID);
}

// [SECTION] Frame update and dispatch
void NetworkManager::NetworkFrameUpdate()
{
    if (!m_Peer)
        return;
    BindRegisteredCallNames();
    netkit::Packet* packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    while (packet)
    {
        HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
        packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    }
    if (!m_LoggedDroppedFrames && m_Peer->GetDroppedFrameCount() != 0)
    {
        m_LoggedDroppedFrames = true;
        NetLog(kNetworkErrorsOnly, 0, "Dropped reliable frames that came too far ahead of the ones awaited (window %u frames)",
               (unsigned)netkit::kOrderedWindow);
    }

    if (m_NatConnectPending && network_manager::RealTime() - m_NatConnectStart > network_manager::kNatConnectTimeoutSeconds)
    {
        m_NatConnectPending = false;
        NetLog(kNetworkErrorsOnly, 0, "Unable to connect internally to NAT target(s), no response.");
        network_manager::SendEvent(EngineMessages::OnFailedToConnect, network_manager::kNatConnectTimedOut);
    }

    if (m_ConnectionTester)
        m_ConnectionTesterStatus = m_ConnectionTester->Poll(*this);

    if (!m_PingQueue.empty() && !m_PingRunning.load())
    {
        JoinPingThread();
        PingTime* record = m_PingQueue.front();
        m_PingQueue.pop_front();
        m_PingRunning = true;
        m_PingThread = std::thread([this, record] {
            PingThreadMain(record);
            m_PingRunning = false;
        });
    }

    if (!m_Peer->IsActive())
        return;
    double now = network_manager::RealTime();
    if (now > m_LastSendTime + 1.0 / m_Sendrate && !m_Players.empty())
    {
        netkit::SystemAddress own = m_Peer->GetLocalAddress();
        std::vector<NetworkView*> views = m_SyncViews;  // a send may not change the list
        for (NetworkView* view : views)
        {
            if (!((m_SendGroupMask >> view->GetGroup()) & 1u))
                continue;
            if (m_PeerType == kClient && view->GetOwnerAddress() == own)
                view->SendViewState(m_ServerAddress, false);
            else if (m_PeerType == kServer)
                view->SendViewState(view->GetOwnerAddress(), true);
        }
        m_LastSendTime = now;
    }
    netkit::SleepMs(0);
}

void NetworkManager::HandlePacket(const netkit::Packet& packet)
{
    uint8_t id = packet.length ? packet.data[0] : 0;
    if (id == netkit::kIdTimestamp && packet.length > network_manager::kTimestampIdOffset)
        id = packet.data[network_manager::kTimestampIdOffset];
    if (packet.unconnected && id != netkit::kIdPong && id != netkit::kIdNatPunchthroughSucceeded)
    {
        if (m_DroppedUnconnected++ == 0)
            NetLog(kNetworkErrorsOnly, 0, "Dropped message %d from %s, which is not connected; later ones are only counted", id,
                   packet.systemAddress.ToString().c_str());
        return;
    }
    MasterServerInterface* master = GetMasterServerInterfaceIfExists();
    if (master && packet.systemAddress == master->GetAddress())
        master->HandleMasterServerPacket(packet);
    else
        DispatchPacket(packet, id);
}

void NetworkManager::DispatchPacket(const netkit::Packet& packet, uint8_t id)
{
    std::string sender = packet.systemAddress.ToString();
    switch (id)
    {
        case netkit::kIdConnectedPing:
            break;
        case netkit::kIdRemoteCall:
            if (const char* error = m_Peer->HandleRemoteCall(packet))
                NetLog(kNetworkErrorsOnly, 0, "%s", error);
            break;
        case netkit::kIdConnectionRequestAccepted:
            if (!OnNatOrProxyAccepted(packet))
                OnConnectionAccepted(packet);
            break;
        case netkit::kIdConnectionAttemptFailed:
            NetLog(kNetworkErrorsOnly, 0,
                   "The connection request to %s failed. Are you sure the server can be connected to?",
                   sender.c_str());
            FailToConnect(id);
            break;
        case netkit::kIdAlreadyConnected:
            NetLog(kNetworkErrorsOnly, 0,
                   "Failed to connect to %s because this system is already connected. This can occur when the "
                   "network connection is disconnected too quickly for the remote system to receive the disconnect "
                   "notification, for example when using Network.Disconnect(0).",
                   sender.c_str());
            FailToConnect(id);
            break;
        case netkit::kIdNewIncomingConnection:
            if (m_ConnectionTester && packet.systemAddress == m_ConnectionTester->GetAddress())
                OnTesterConnectedBack();
            else if (m_PeerType == kServer)
                NetLog(kNetworkInformational, 0, "New connection established (%s)", sender.c_str());
            else
            {
                m_Peer->CloseConnection(packet.systemAddress, true, network_manager::kControlChannel,
                                        netkit::kLowPriority);
                NetLog(kNetworkErrorsOnly, 0, "New incoming connection but not a server.");
            }
            break;
        case netkit::kIdNoFreeIncomingConnections:
            NetLog(kNetworkErrorsOnly, 0, "The system we attempted to connect to is not accepting new connections.");
            FailToConnect(id);
            break;
        case netkit::kIdDisconnectionNotification:
        case netkit::kIdConnectionLost:
            if (!OnNatOrProxyEnded(packet, id))
                OnConnectionEnded(packet, id);
            break;
        case netkit::kIdPong:
            OnPong(packet);
            break;
        case netkit::kIdNatTargetNotConnected:
        case netkit::kIdNatConnectionToTargetLost:
        case netkit::kIdNatPunchthroughFailed:
        case netkit::kIdNatPunchthroughSucceeded:
            OnNatResult(packet, id);
            break;
        case kNetIdProxyMessage:
            OnProxyMessage(packet);
            break;
        case kNetIdProxyServerReply:
            OnProxyServerReply(packet);
            break;
        case netkit::kIdRsaPublicKeyMismatch:
            NetLog(kNetworkErrorsOnly, 0,
                   "We preset an RSA public key which does not match what the system we connected to is using.");
            FailToConnect(id);
            break;
        case netkit::kIdConnectionBanned:
            NetLog(kNetworkErrorsOnly, 0, "We are banned from the system we attempted to connect to.");
            FailToConnect(id);
            break;
        case netkit::kIdInvalidPassword:
            if (m_UseProxy && packet.systemAddress == m_ProxyAddress)
                NetLog(kNetworkErrorsOnly, 0,
                       "The proxy server is using a password and has refused our connection because we did not set "
                       "it correctly.");
            else
                NetLog(kNetworkErrorsOnly, 0,
                       "The remote system is using a password and has refused our connection because we did not set "
                       "the correct password.");
            FailToConnect(id);
            break;
        case netkit::kIdModifiedPacket:
            NetLog(kNetworkErrorsOnly, 0, "A packet has been tampered with in transit.");
            break;
        case kNetIdStateUpdate:
        case kNetIdInitialState:
            m_Scratch = netkit::BitStream(packet.data, packet.length);
            NetworkView::ReceiveViewState(m_Scratch, packet.systemAddress);
            break;
        case kNetIdClientInitReply:
            OnClientInitReply(packet);
            break;
        case kNetIdRemoveRPCs:
            OnRemoveRPCs(packet);
            break;
        case kNetIdClientInit:
            OnClientInit(packet);
            break;
        default:
            NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", id, sender.c_str());
            break;
    }
}

void NetworkManager::FailToConnect(uint8_t id)
{
    network_manager::SendEvent(EngineMessages::OnFailedToConnect, id);
}

// [SECTION] The join
void NetworkManager::OnConnectionAccepted(const netkit::Packet& packet)
{
    m_Scratch.Reset();
    m_Scratch.WriteU8(kNetIdClientInit);
    m_Scratch.WriteI32(kProtocolVersion);
    m_ServerAddress = packet.systemAddress;
    if (!m_Peer->Send(m_Scratch, netkit::kHighPriority, netkit::kReliableOrdered, network_manager::kControlChannel,
                      m_ServerAddress, false))
        NetLog(kNetworkErrorsOnly, 0, "Failed to send client init to server.");
    NetLog(kNetworkInformational, 0, "Connected to %s\n", packet.systemAddress.ToString().c_str());
}

void NetworkManager::OnClientInit(const netkit::Packet& packet)
{
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    OnClientInit(in, packet.systemAddress, packet.guid, false);
}

void NetworkManager::OnClientInit(netkit::BitStream& in, const netkit::SystemAddress& client, const netkit::Guid& guid,
                                  bool proxied)
{
    int32_t version = 0;
    in.ReadI32(version);
    int32_t player = ++m_PlayerCounter;
    NetLog(kNetworkFullTrace, 0, "Network protocol version %d connected", version);

    NetworkPlayerRecord record;
    record.playerID = player;
    record.scopeIndex = AllocateScopeIndex();
    record.address = client;
    record.proxied = proxied;
    record.guidText = guid.ToString();
    if (proxied)
        NetLog(kNetworkInformational, 0, "Registering new proxied client %s", client.ToString().c_str());
    m_Players.push_back(record);

    m_Scratch.Reset();
    if (proxied)
        WriteRelayHeader(m_Scratch, client);
    m_Scratch.WriteU8(kNetIdClientInitReply);
    m_Scratch.WriteI32(kProtocolVersion);
    m_Scratch.WriteI32(m_PlayerID);
    m_Scratch.WriteI32(player);
    m_Scratch.WriteU32(m_Allocator.GetBatchSize());
    uint32_t batches = m_Allocator.GetInitialBatchCount();
    m_Scratch.WriteU32(batches);
    for (uint32_t i = 0; i < batches; ++i)
        m_Scratch.WriteU32(m_Allocator.NewBatchFor(player));
    NetLog(kNetworkFullTrace, 0, "Allocated %d batches of size %d for player %d", (int)batches,
           (int)m_Allocator.GetBatchSize(), player);
    if (m_Peer->Send(m_Scratch, netkit::kHighPriority, netkit::kReliableOrdered, network_manager::kControlChannel,
                     proxied ? m_ProxyAddress : client, false))
        NetLog(kNetworkInformational, 0, "Sent initalization to player %d", player);
    else
        NetLog(kNetworkErrorsOnly, 0, "Failed to send initialization message to new client");

    ReplayBufferedCalls(record);
    network_manager::SendEvent(EngineMessages::OnPlayerConnected, player);
}

void NetworkManager::OnClientInitReply(const netkit::Packet& packet)
{
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    int32_t ignored = 0, serverPlayer = 0, ownPlayer = 0;
    uint32_t batchSize = 0, batchCount = 0;
    if (!in.ReadI32(ignored) || !in.ReadI32(serverPlayer) || !in.ReadI32(ownPlayer) || !in.ReadU32(batchSize) ||
        !in.ReadU32(batchCount) || batchSize == 0 || batchCount > in.GetNumberOfUnreadBits() / 32)
    {
        // The count comes from the wire: never more indexes than the packet holds.
        NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", kNetIdClientInitReply,
               packet.systemAddress.ToString().c_str());
        return;
    }
    m_PlayerID = ownPlayer;
    m_Allocator.Reset(batchSize, m_MinimumViewIDs, serverPlayer, ownPlayer);
    for (uint32_t i = 0; i < batchCount; ++i)
    {
        uint32_t index = 0;
        in.ReadU32(index);
        m_Allocator.AddBatch(index);
    }
    NetworkPlayerRecord server;
    server.playerID = serverPlayer;
    server.scopeIndex = 0;
    server.address = packet.systemAddress;
    server.guidText = packet.guid.ToString();
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendGroupMask = network_manager::kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    network_manager::SendEvent(EngineMessages::OnConnectedToServer, 0);
    NetLog(kNetworkInformational, 0, "Set player ID to %d\n", ownPlayer);
}

// [SECTION] View-ID batches
void NetworkManager::SendViewIDBatch(const netkit::SystemAddress& client)
{
    int32_t player = FindPlayerID(client);
    if (player == -1)
    {
        NetLog(kNetworkErrorsOnly, 0, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    uint32_t batch = m_Allocator.NewBatchFor(player);
    netkit::BitStream arguments;
    arguments.WriteU32(batch);
    if (m_Peer->CallRemote(network_manager::kReceiveViewIDBatch, arguments, netkit::kHighPriority,
                           netkit::kReliableOrdered, network_manager::kControlChannel, client, false))
        NetLog(kNetworkFullTrace, 0, "Sent batch %d of size %d to %d\n", (int)batch, (int)m_Allocator.GetBatchSize(),
               player);
    else
        NetLog(kNetworkErrorsOnly, 0, "Failed to send RPC batch to client!");
}

void NetworkManager::ReceiveViewIDBatch(netkit::BitStream& arguments, const netkit::SystemAddress& sender)
{
    uint32_t batch = 0;
    if (sender != m_ServerAddress || !arguments.ReadU32(batch))
    {
        NetLog(kNetworkErrorsOnly, 0, "Failed receiving RPC batch index");
        return;
    }
    m_Allocator.AddBatch(batch);
    if (m_OutstandingBatchRequests > 0)
        --m_OutstandingBatchRequests;
}

// [SECTION] Leaving
void NetworkManager::OnConnectionEnded(const netkit::Packet& packet, uint8_t id)
{
    const netkit::SystemAddress& from = packet.systemAddress;
    if (m_PeerType == kServer && from.IsAssigned() &&
        (from == m_PreviousMasterServerAddress || from == m_PreviousFacilitatorAddress))
        return;
    if (m_PeerType == kServer)
    {
        NetLog(kNetworkInformational, 0, "A client has disconnected from this server. Player ID %d, IP %s",
               FindPlayerID(packet.systemAddress), packet.systemAddress.ToString().c_str());
        RemovePlayer(packet.systemAddress);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    network_manager::SendEvent(EngineMessages::OnDisconnectedFromServer, id);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

void NetworkManager::RemovePlayer(const netkit::SystemAddress& address)
{
    int32_t player = FindPlayerID(address);
    if (player == -1)
    {
        NetLog(kNetworkErrorsOnly, 0, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    if (NetworkPlayerRecord* record = FindPlayerRecord(address))
        record->disconnected = true;
    network_manager::SendEvent(EngineMessages::OnPlayerDisconnected, player);
    for (size_t i = 0; i < m_Players.size();)
    {
        if (m_Players[i].address != address)
        {
            ++i;
            continue;
        }
        if ((size_t)m_Players[i].scopeIndex < m_ScopeIndexes.GetBitCount())
            m_ScopeIndexes.Reset((size_t)m_Players[i].scopeIndex);
        m_Players.erase(m_Players.begin() + (ptrdiff_t)i);
    }
}

// [SECTION] Connecting and disconnecting
int32_t NetworkManager::ConnectToHost(const char* host, uint16_t port, const char* password)
{
    if (m_UseNat)
    {
        m_UseNat = false;
        m_Peer->DetachPlugin(m_NatClient);
    }
    if (m_UseProxy)
    {
        if (!ResolveProxyAddress())
            return kConnectProxyUnreachable;
        if (m_Peer->Connect(m_ProxyAddress.ToIpString().c_str(), m_ProxyAddress.port, m_ProxyPassword.data(),
                            (uint32_t)m_ProxyPassword.size()) != netkit::ConnectResult::kStarted)
        {
            NetLog(kNetworkErrorsOnly, 0, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return kConnectProxyUnreachable;
        }
        NetLog(kNetworkInformational, 0, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        netkit::SystemAddress::FromString(host, port, m_ServerAddress);
        if (password && *password)
            m_ConnectPassword = password;
    }
    else
    {
        m_ConnectPassword = password ? password : "";
        if (m_Peer->Connect(host, port, m_ConnectPassword.data(), (uint32_t)m_ConnectPassword.size()) !=
            netkit::ConnectResult::kStarted)
        {
            NetLog(kNetworkErrorsOnly, 0,
                   "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                   "connections.");
            return kConnectRefusedByPeer;
        }
    }
    NetLog(kNetworkInformational, 0, "Running as client. No player ID set yet.");
    return kConnectRequestSent;
}

void NetworkManager::Disconnect(uint32_t timeoutMs, bool resetState)
{
    if (!m_Peer)
        return;
    if (MasterServerInterface* master = GetMasterServerInterfaceIfExists())
    {
        master->UnregisterHost();
        master->GetOwnPeer().Shutdown(network_manager::kMasterServerShutdownMs, network_manager::kControlChannel,
                                      netkit::kLowPriority);
    }
    m_Peer->Shutdown(timeoutMs, network_manager::kControlChannel, netkit::kLowPriority);
    if (m_PeerType == kServer || m_PeerType == kClient)
        network_manager::SendEvent(EngineMessages::OnDisconnectedFromServer, netkit::kIdDisconnectionNotification);
    if (resetState)
        m_Peer->SetIncomingPassword("", 0);
    ResetConnectionState();
}

void NetworkManager::ResetConnectionState()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendGroupMask = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = netkit::kUnassignedSystemAddress;
    m_ConnectPassword.clear();
    m_PlayerID = -1;
    m_LastSendTime = -1;
    m_NatConnectPending = false;
    m_ScopeIndexes.Resize(0);
    m_RPCBuffer.clear();
    for (NetworkView* view : m_AllViews)
        view->ClearConnectionState();
}

void NetworkManager::NetworkQuitCleanup()
{
    InputManager* input = static_cast<InputManager*>(GetGameManagerIfExists(kInputManagerSlot));
    if (!input || !(input->IsQuitRequested() || input->IsStopPlayerRequested()))
        return;
    Disconnect(kQuitDisconnectTimeoutMs, true);
    m_MinimumViewIDs = NetworkViewIDAllocator::kDefaultMinimumViewIDs;
    if (m_UseNat)
        m_Peer->DetachPlugin(m_NatClient);
    m_UseNat = false;
    m_FacilitatorAddress = netkit::kUnassignedSystemAddress;
    m_FacilitatorAddress.port = kDefaultFacilitatorPort;
    m_ConnectionTesterAddress = netkit::kUnassignedSystemAddress;
    m_ConnectionTesterAddress.port = kDefaultConnectionTesterPort;
    delete m_ConnectionTester;
    m_ConnectionTester = nullptr;
    m_ConnectionTesterStatus = -1;
    m_MaxConnections = 0;
    JoinPingThread();
    m_UseProxy = false;
    m_ProxyAddress = netkit::kUnassignedSystemAddress;
    m_ProxyAddress.port = kDefaultProxyPort;
    m_ProxyPassword.clear();
}

// [SECTION] Players and scope
int32_t NetworkManager::FindPlayerID(const netkit::SystemAddress& address) const
{
    for (const NetworkPlayerRecord& record : m_Players)
        if (record.address == address)
            return record.playerID;
    return -1;
}

NetworkPlayerRecord* NetworkManager::FindPlayerRecord(const netkit::SystemAddress& address)
{
    for (NetworkPlayerRecord& record : m_Players)
        if (record.address == address)
            return &record;
    return nullptr;
}

bool NetworkManager::IsGroupEnabledForPlayer(const netkit::SystemAddress& address, int group) const
{
    for (const NetworkPlayerRecord& record : m_Players)
        if (record.address == address)
            return (record.outgoingGroupMask >> (group & 31)) & 1u;
    NetLog(kNetworkInformational, 0, "NetworkPlayer instance not found for address %s, probably not connected",
           address.ToString().c_str());
    return false;
}

int32_t NetworkManager::AllocateScopeIndex()
{
    size_t count = m_ScopeIndexes.GetBitCount();
    for (size_t bit = 0; bit < count; ++bit)
    {
        if (!m_ScopeIndexes.Test(bit))
        {
            m_ScopeIndexes.Set(bit);
            for (NetworkView* view : m_AllViews)
            {
                view->SetInitialStateSent((int)bit, false);
                view->SetInScope((int)bit, true);
            }
            return (int32_t)bit;
        }
    }
    m_ScopeIndexes.Resize(count + 1);
    m_ScopeIndexes.Set(count);
    for (NetworkView* view : m_AllViews)
        view->SetInScope((int)count, true);
    return (int32_t)count;
}

// [SECTION] Pings
void NetworkManager::QueuePing(PingTime& record)
{
    record.Retain();
    m_PingQueue.push_back(&record);
}

void NetworkManager::JoinPingThread()
{
    if (m_PingThread.joinable())
        m_PingThread.join();
}

// [SECTION] Views
void NetworkManager::AddView(NetworkView& view, bool synchronised)
{
    (synchronised ? m_SyncViews : m_NonSyncViews).push_back(&view);
}

void NetworkManager::RemoveView(NetworkView& view)
{
    for (std::vector<NetworkView*>* list : {&m_SyncViews, &m_NonSyncViews})
        list->erase(std::remove(list->begin(), list->end(), &view), list->end());
}

void NetworkManager::AddAwakeView(NetworkView& view)
{
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

void NetworkManager::RemoveAwakeView(NetworkView& view)
{
    m_AllViews.erase(std::remove(m_AllViews.begin(), m_AllViews.end(), &view), m_AllViews.end());
}

NetworkView* NetworkManager::FindViewByID(const NetworkViewID& viewID)
{
    for (std::vector<NetworkView*>* list : {&m_SyncViews, &m_NonSyncViews})
        for (NetworkView* view : *list)
            if (view->GetViewID() == viewID)
                return view;
    NetLog(kNetworkErrorsOnly, 0, "View ID %s not found during lookup. Strange behaviour may occur",
           viewID.ToString().c_str());
    return nullptr;
}

bool NetworkManager::HasOtherViewWithID(const NetworkView& view) const
{
    for (const std::vector<NetworkView*>* list : {&m_SyncViews, &m_NonSyncViews})
        for (const NetworkView* other : *list)
            if (other != &view && other->GetViewID() == view.GetViewID())
                return true;
    return false;
}

uint32_t NetworkManager::GetHighestSceneViewID() const
{
    uint32_t highest = 0;
    for (const NetworkView* view : m_AllViews)
        if (view->GetViewID().type == NetworkViewID::kScene)
            highest = std::max(highest, view->GetViewID().id);
    return highest;
}

// [SECTION] Facilitator
void NetworkManager::ChangeFacilitator(const netkit::SystemAddress& address)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true, network_manager::kControlChannel, netkit::kLowPriority);
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (m_Peer->IsConnected(m_PreviousFacilitatorAddress) &&
        m_Peer->Connect(address.ToIpString().c_str(), address.port, "", 0) != netkit::ConnectResult::kStarted)
        NetLog(kNetworkErrorsOnly, 0, "Internal problem connecting to new facilitator address");
}
