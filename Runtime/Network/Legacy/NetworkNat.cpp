// The network manager's side of NAT punch-through, the proxy relay and the connection tester:
// accepted and ended connections of the facilitator, the proxy and the tester, the NAT
// results, the NAT-connect pong, and the proxy's messages to a server.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/ConnectionTester.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"

namespace network_nat
{
constexpr uint8_t kChannel = 0;
constexpr int32_t kProxyProtocolVersion = 1;
constexpr uint32_t kTesterShutdownMs = 200;
// Passed as the value of OnServerInitialized by OnProxyServerReply: -2 when the proxy gave a relay
// port, -1 when it had none. Handlers tell the two cases apart by these numbers alone.
constexpr int32_t kServerInitializedThroughProxy = -2;
constexpr int32_t kServerInitializedNoRelay = -1;
constexpr uint32_t kRelayAddressBytes = 6;     // inverted IPv4 and port after the id byte
// One byte for the outer id, four for the address and two for the port: 1 + 4 + 2 = 7.
constexpr uint32_t kRelayedIdOffset = 7;       // the client's own id byte in a 135
// Counted from the start of the outer packet: the stamped message begins at 7, its 27 takes one
// byte and the 64-bit time eight, so its real id is at 7 + 1 + 8 = 16.
constexpr uint32_t kRelayedStampedIdOffset = 16;  // ... when that byte is 27

// Everything this file sends itself goes reliably and in order on one channel, so a later message
// cannot overtake an earlier one to the same address.
bool Send(netkit::Peer& peer, const netkit::BitStream& message, const netkit::SystemAddress& to)
{
    return peer.Send(message, netkit::kHighPriority, netkit::kReliableOrdered, kChannel, to, false);
}

bool ReadRelayedAddress(netkit::BitStream& in, netkit::SystemAddress& address)
{
    uint32_t inverted = 0;
    if (!in.ReadU32(inverted) || !in.ReadU16(address.port))
        return false;
    address.ip = ~inverted;
    return true;
}
}  // namespace network_nat

std::string& NetworkManager::DefaultProxyHost()
{
    // Built on the first call, so it does not depend on the order in which other statics are
    // initialised. Callers get the string itself and can assign the setting through the reference.
    static std::string host;
    return host;
}

bool NetworkManager::ResolveProxyAddress()
{
    // Only the IP decides. Once it is set, by a lookup or otherwise, a changed default host has no
    // effect until the IP is unassigned again.
    if (m_ProxyAddress.ip != netkit::kUnassignedSystemAddress.ip)
        return true;
    addrinfo hints{};
    // Restricts the answers to IPv4, which is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const std::string& host = DefaultProxyHost();
    // The order matters: an empty host never reaches the resolver, and found is looked at only
    // after a successful call. getaddrinfo is synchronous, so the calling thread waits for the
    // lookup.
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    {
        NetLog(kNetworkErrorsOnly, 0,
               "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
        return false;
    }
    // Takes the first answer and converts it to host order, the form SystemAddress keeps. Only the
    // IP is filled in here; the port keeps whatever value it had.
    m_ProxyAddress.ip = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

// [SECTION] Accepted and ended connections
bool NetworkManager::OnNatOrProxyAccepted(const netkit::Packet& packet)
{
    const netkit::SystemAddress& from = packet.systemAddress;
    std::string fromText = from.ToString();
    // The facilitator is tested before the proxy, and each address is split by role: a client goes
    // on to punch through, a server merely stays connected. An address that fits no branch is left
    // to the caller by the false at the end.
    if (from == m_FacilitatorAddress && m_UseNat && m_PeerType != kServer)
    {
        NetLog(kNetworkInformational, 0, "Connected to facilitator at %s\n", fromText.c_str());
        NetLog(kNetworkInformational, 0, "Doing NAT punch through to %s using %s\n", m_NatTarget.ToString().c_str(),
               fromText.c_str());
        // This only starts the punch-through. The outcome arrives later as a packet of its own and
        // is handled in OnNatResult, which makes the actual connection to the target.
        m_NatClient.OpenNat(*m_Peer, m_NatTarget, m_FacilitatorAddress);
        return true;
    }
    if (from == m_FacilitatorAddress && m_PeerType == kServer)
    {
        NetLog(kNetworkInformational, 0, "Connected to facilitator at %s\n", fromText.c_str());
        return true;
    }
    if (from == m_ProxyAddress && m_PeerType == kServer)
    {
        // The packet still counts as taken, so the proxy's address is not handled as an ordinary
        // connection.
        if (!m_UseProxy)
        {
            NetLog(kNetworkErrorsOnly, 0, "Connected to proxy server but proxy support not enabled.");
            return true;
        }
        netkit::BitStream init;
        init.WriteU8(kNetIdProxyServerReply);
        init.WriteI32(network_nat::kProxyProtocolVersion);
        if (network_nat::Send(*m_Peer, init, m_ProxyAddress))
            NetLog(kNetworkInformational, 0, "Sending init req. to proxy server at %s", fromText.c_str());
        else
            NetLog(kNetworkErrorsOnly, 0, "Failed to send server init to proxy server.");
        return true;
    }
    // A server has already returned above for this address, so this is the side that joins through
    // the proxy. Its connection is to the proxy, while m_ServerAddress stays the host it wants to
    // reach.
    if (m_UseProxy && from == m_ProxyAddress)
    {
        // The proxy learns where to relay to: the connect password travels in clear, as the
        // proxy expects it; it is never logged.
        netkit::BitStream init;
        init.WriteU8(kNetIdProxyClientConnect);
        // Two versions travel in this message: the proxy's protocol here, near the front, and the
        // layer's own kProtocolVersion as the last field. The fields have no tags, so their order
        // is the format.
        init.WriteI32(network_nat::kProxyProtocolVersion);
        init.WriteU32(~m_ServerAddress.ip);
        init.WriteU16(m_ServerAddress.port);
        // The bit tells the reader whether a length and the password bytes follow. With an empty
        // password both are left out and the m_UseNat bit comes directly after it.
        init.WriteBit(!m_ConnectPassword.empty());
        if (!m_ConnectPassword.empty())
        {
            init.WriteU64(m_ConnectPassword.size());
            init.WriteBytes(m_ConnectPassword.data(), (uint32_t)m_ConnectPassword.size());
        }
        init.WriteBit(m_UseNat);
        init.WriteI32(kProtocolVersion);
        NetLog(kNetworkInformational, 0, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        if (!network_nat::Send(*m_Peer, init, m_ProxyAddress))
            NetLog(kNetworkErrorsOnly, 0, "Failed to send client init to server.");
        NetLog(kNetworkInformational, 0, "Connected to %s\n", fromText.c_str());
        return true;
    }
    return false;
}

bool NetworkManager::OnNatOrProxyEnded(const netkit::Packet& packet, uint8_t id)
{
    const netkit::SystemAddress& from = packet.systemAddress;
    // The end of a connection to the tester is taken silently: no player is removed and no event
    // is sent. The null test comes first because there may be no tester.
    if (m_ConnectionTester && from == m_ConnectionTester->GetAddress())
        return true;
    if (m_PeerType == kServer && from == m_FacilitatorAddress)
    {
        LogString("Connection lost to NAT facilitator, reconnecting.\n");
        // kStarted means only that the attempt is under way. When it succeeds, the facilitator
        // comes back through the server branch of OnNatOrProxyAccepted.
        if (m_Peer->Connect(m_FacilitatorAddress.ToIpString().c_str(), m_FacilitatorAddress.port, "", 0) !=
            netkit::ConnectResult::kStarted)
            NetLog(kNetworkErrorsOnly, 0, "Failed to reconnect to NAT facilitator at %s\n",
                   m_FacilitatorAddress.ToString().c_str());
        return true;
    }
    if (m_UseProxy && from == m_ProxyAddress)
    {
        NetLog(kNetworkFullTrace, 0, "Lost connection to proxy server at %s", from.ToString().c_str());
        // Only a client loses its server along with the proxy, so only it gets the event, with the
        // message id as the value. For a server the loss is just traced.
        if (m_PeerType == kClient)
            SendNetworkEvent(EngineMessages::OnDisconnectedFromServer, id);
        return true;
    }
    return false;
}

// Needs m_ConnectionTester to be set. The result is stored in the manager as well as given to the
// tester, so GetConnectionTesterStatus can answer it.
void NetworkManager::OnTesterConnectedBack()
{
    m_ConnectionTesterStatus = kTesterPublicAddressConnectable;
    m_ConnectionTester->Finish(kTesterPublicAddressConnectable);
}

// [SECTION] NAT results and the NAT-connect pong
void NetworkManager::OnPong(const netkit::Packet& packet)
{
    LogString(("Received pong from " + packet.systemAddress.ToString()).c_str());
    if (!m_NatConnectPending)
        return;
    // Cleared before connecting, so that a second pong does not start a second connection.
    m_NatConnectPending = false;
    // A copy, because ConnectToHost gets a bare pointer: one into m_ConnectPassword would dangle
    // if the call assigned that member.
    std::string password = m_ConnectPassword;
    ConnectToHost(packet.systemAddress.ToIpString().c_str(), packet.systemAddress.port, password.c_str());
}

void NetworkManager::OnNatResult(const netkit::Packet& packet, uint8_t id)
{
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    switch (id)
    {
        case netkit::kIdNatTargetNotConnected:
        case netkit::kIdNatConnectionToTargetLost:
        {
            netkit::Guid target;
            in.ReadU64(target.value);
            if (id == netkit::kIdNatTargetNotConnected)
                NetLog(kNetworkErrorsOnly, 0, "NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                       m_FacilitatorAddress.ToString().c_str());
            else
                NetLog(kNetworkErrorsOnly, 0, "Connection to target %s lost\n", target.ToString().c_str());
            SendNetworkEvent(EngineMessages::OnFailedToConnect, id);
            break;
        }
        case netkit::kIdNatPunchthroughFailed:
        {
            bool initiated = false;
            // Only the side that began the attempt was trying to connect, so only it gets
            // OnFailedToConnect. The receiving side, or a packet too short to hold the flag, is
            // just logged.
            if (in.ReadBit(initiated) && initiated)
            {
                NetLog(kNetworkErrorsOnly, 0, "Initiating NAT punchthrough attempt to target %s failed\n",
                       packet.guid.ToString().c_str());
                SendNetworkEvent(EngineMessages::OnFailedToConnect, id);
            }
            else
                NetLog(kNetworkErrorsOnly, 0, "Receiving NAT punchthrough attempt from target %s failed\n",
                       packet.guid.ToString().c_str());
            break;
        }
        case netkit::kIdNatPunchthroughSucceeded:
        {
            uint8_t initiated = 0;
            std::string sender = packet.systemAddress.ToString();
            if (in.ReadU8(initiated) && initiated == 1)
            {
                NetLog(kNetworkInformational, 0, "Successfully performed NAT punchthrough to %s\n", sender.c_str());
                // From here on the server is the address the punch-through opened, taken from the
                // packet. It is set first because Connect reads its host and port from it.
                m_ServerAddress = packet.systemAddress;
                if (m_Peer->Connect(m_ServerAddress.ToIpString().c_str(), m_ServerAddress.port, m_ConnectPassword.data(),
                                    (uint32_t)m_ConnectPassword.size()) != netkit::ConnectResult::kStarted)
                    NetLog(kNetworkErrorsOnly, 0,
                           "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                           "existing connections.");
            }
            else
                NetLog(kNetworkInformational, 0, "Successfully accepted NAT punchthrough connection from %s\n", sender.c_str());
            break;
        }
        default:
            break;
    }
}

// [SECTION] The proxy's messages to a server
void NetworkManager::OnProxyServerReply(const netkit::Packet& packet)
{
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    int32_t version = 0;
    uint16_t port = 0;
    if (!in.ReadI32(version) || !in.ReadU16(port))
    {
        NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", kNetIdProxyServerReply,
               packet.systemAddress.ToString().c_str());
        return;
    }
    NetLog(kNetworkFullTrace, 0, "Proxy version %d", version);
    // Port 0 is the proxy's way of saying that it has no port to offer. Both outcomes raise
    // OnServerInitialized, since the server runs with or without a relay; the value tells which it
    // was.
    if (port != 0)
    {
        m_RelayPort = port;
        NetLog(kNetworkFullTrace, 0, "Successfully initialized relay service from proxy server. Using port %u.", (unsigned)port);
        SendNetworkEvent(EngineMessages::OnServerInitialized, network_nat::kServerInitializedThroughProxy);
    }
    else
    {
        NetLog(kNetworkFullTrace, 0, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendNetworkEvent(EngineMessages::OnServerInitialized, network_nat::kServerInitializedNoRelay);
    }
}

void NetworkManager::OnProxyMessage(const netkit::Packet& packet)
{
    m_ProxyAddress = packet.systemAddress;
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    netkit::SystemAddress client;
    // The length must be more than 7, not just 7: a packet that ends after the port has a readable
    // address but no inner id. This also keeps innerLength at 1 or more, so inner[0] below exists.
    if (!network_nat::ReadRelayedAddress(in, client) || packet.length <= network_nat::kRelayedIdOffset)
    {
        NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", kNetIdProxyMessage,
               packet.systemAddress.ToString().c_str());
        return;
    }
    const uint8_t* inner = packet.data + network_nat::kRelayedIdOffset;
    uint32_t innerLength = packet.length - network_nat::kRelayedIdOffset;
    uint8_t id = inner[0];
    // Looks behind the time stamp for the id to dispatch on; inner still begins at the 27. Byte 16
    // exists only from 17 bytes up, so a shorter stamped packet keeps id 27 and ends in the
    // default case.
    if (id == netkit::kIdTimestamp && packet.length > network_nat::kRelayedStampedIdOffset)
        id = packet.data[network_nat::kRelayedStampedIdOffset];
    std::string clientText = client.ToString();
    switch (id)
    {
        case netkit::kIdRemoteCall:
            // The client's address is passed as the sender, not the proxy's, so the call is
            // credited to the player behind the relay. A returned string is the error text; null
            // means success.
            if (const char* error = m_Peer->HandleRemoteCall(inner, innerLength, client))
                NetLog(kNetworkErrorsOnly, 0, "Error receiving proxy RPC: %s", error);
            break;
        case netkit::kIdDisconnectionNotification:
            // Logged before RemovePlayer, while the player's ID can still be found by address.
            NetLog(kNetworkInformational, 0, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                   FindPlayerID(client), clientText.c_str());
            RemovePlayer(client);
            break;
        case kNetIdStateUpdate:
        case kNetIdInitialState:
            NetLog(kNetworkFullTrace, 0, "State update from client %s, through proxy", clientText.c_str());
            m_Scratch = netkit::BitStream(inner, innerLength);
            NetworkView::ReceiveViewState(m_Scratch, client);
            break;
        case kNetIdClientInit:
        {
            netkit::BitStream join(inner, innerLength);
            join.IgnoreBits(8);
            int32_t proxyVersion = 0;
            // A relayed join has the proxy's version between the id byte and the fields
            // OnClientInit reads. It must be consumed here, or each later field would be read four
            // bytes too early.
            join.ReadI32(proxyVersion);
            NetLog(kNetworkFullTrace, 0, "Proxy version %d", proxyVersion);
            // The last argument marks the player as proxied, so that the answer goes back through
            // the proxy instead of straight to an address this server has no connection to.
            OnClientInit(join, client, packet.guid, true);
            break;
        }
        default:
            NetLog(kNetworkErrorsOnly, 0, "Unhandled relayed message %d from %s", id, clientText.c_str());
            break;
    }
}
