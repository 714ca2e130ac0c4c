// The kit's NAT helpers: the punch-through plug-in, the NAT-type request, and the
// facilitator and connection tester of our own.
#include "Platform/NetKit/Nat.h"

#include <stddef.h>

namespace netkit
{
namespace nat
{
// Introduces two peers to each other through a facilitator and answers connection tests, all as
// messages over Peer. OpenNat sends a target GUID; the facilitator looks it up among its connected
// systems and sends each side the other's address. OnReceive then punches towards that address and
// records a pending entry, which ends with a punch from the other side or with a time-out in
// Update. The two servers do their work inside Pump, on the caller's thread, so they answer
// nothing between calls.
constexpr uint8_t kChannel = 0;
constexpr uint32_t kServerConnections = 32;

bool SendTo(Peer& peer, const BitStream& message, const SystemAddress& to)
{
    // Broadcast is false, so the address names the one receiver; with broadcast on it would be the
    // one left out.
    return peer.Send(message, kHighPriority, kReliableOrdered, kChannel, to, false);
}
}  // namespace nat

bool NatPunchthroughClient::OpenNat(Peer& peer, const Guid& target, const SystemAddress& facilitator)
{
    BitStream request;
    request.WriteU8(kIdNatPunchRequest);
    request.WriteU64(target.value);
    return nat::SendTo(peer, request, facilitator);
}

bool NatPunchthroughClient::OnReceive(Peer& peer, const Packet& packet)
{
    if (packet.length && packet.data[0] == kIdNatPunchthroughSucceeded)
    {
        // Erasing moves the next entry into slot i, so i steps back to visit it. At i = 0 it wraps
        // and the loop's ++i brings it to 0 again. Entries match on both IP and port.
        for (size_t i = 0; i < m_Pending.size(); ++i)
            if (m_Pending[i].other == packet.systemAddress)
                m_Pending.erase(m_Pending.begin() + (ptrdiff_t)i--);
        // Not consumed, so the caller also gets the success packet and can connect.
        return false;
    }
    // Only the facilitator, over its connection, introduces a peer to punch towards.
    if (packet.length == 0 || packet.data[0] != kIdNatPunchConnect || packet.unconnected)
        return false;
    BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    uint64_t other = 0;
    SystemAddress address;
    uint8_t initiator = 0;
    // A truncated introduction starts no punch, yet the packet is still consumed below.
    if (in.ReadU64(other) && in.ReadU32(address.ip) && in.ReadU16(address.port) && in.ReadU8(initiator))
    {
        // The other side learns whether it initiated.
        uint8_t punch[2] = {kIdNatPunchthroughSucceeded, (uint8_t)(initiator ? 0 : 1)};
        peer.SendUnconnected(address, punch, sizeof(punch));
        m_Pending.push_back({address, initiator != 0, GetTimeMs()});
    }
    return true;
}

void NatPunchthroughClient::Update(Peer& peer)
{
    uint32_t now = GetTimeMs();
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
        // 0x10 is 32 ms. An entry exactly at the time-out is still kept.
        if (now - m_Pending[i].startMs <= m_TimeoutMs)
            continue;
        BitStream failed;
        failed.WriteU8(kIdNatPunchthroughFailed);
        // One bit after the id byte makes a two-byte packet, whose second byte is 0x80 for the
        // initiator and 0 for the target.
        failed.WriteBit(m_Pending[i].initiator);
        peer.QueueLocal(m_Pending[i].other, failed.GetData(), failed.GetNumberOfBytesUsed());
        m_Pending.erase(m_Pending.begin() + (ptrdiff_t)i--);
    }
}

bool SendNatTypeRequest(Peer& peer, const SystemAddress& tester)
{
    BitStream request;
    request.WriteU8(kIdNatTypeRequest);
    // Just the port is announced; the tester answers to the address the packet came from.
    request.WriteU16(peer.GetLocalAddress().port);
    return nat::SendTo(peer, request, tester);
}

bool NatFacilitator::Start(uint16_t port)
{
    if (!m_Peer.Startup(nat::kServerConnections, port))
        return false;
    // Incoming connections may fill all the slots given to Startup.
    m_Peer.SetMaximumIncomingConnections(nat::kServerConnections);
    return true;
}

void NatFacilitator::Pump()
{
    while (Packet* packet = m_Peer.Receive())
    {
        // An empty packet gets id 0, which matches no branch, and is just released.
        uint8_t id = packet->length ? packet->data[0] : 0;
        // Keeps the map in step with the connections: a GUID is added or its address replaced on
        // connect, and removed on a close or a loss.
        if (id == kIdNewIncomingConnection)
            m_Systems[packet->guid.value] = packet->systemAddress;
        else if (id == kIdDisconnectionNotification || id == kIdConnectionLost)
            m_Systems.erase(packet->guid.value);
        else if (id == kIdNatPunchRequest)
        {
            BitStream in(packet->data, packet->length);
            in.IgnoreBits(8);
            uint64_t target = 0;
            in.ReadU64(target);
            auto found = m_Systems.find(target);
            BitStream answer;
            if (found == m_Systems.end())
            {
                answer.WriteU8(kIdNatTargetNotConnected);
                answer.WriteU64(target);
                nat::SendTo(m_Peer, answer, packet->systemAddress);
            }
            else
            {
                auto introduce = [&](const SystemAddress& to, uint64_t otherGuid, const SystemAddress& other, bool initiator) {
                    BitStream message;
                    message.WriteU8(kIdNatPunchConnect);
                    message.WriteU64(otherGuid);
                    message.WriteU32(other.ip);
                    message.WriteU16(other.port);
                    message.WriteU8(initiator ? 1 : 0);
                    nat::SendTo(m_Peer, message, to);
                };
                // If A asks for B, A receives B's GUID and address with 1, and B receives A's with
                // 0, so the two sides take opposite roles.
                introduce(packet->systemAddress, target, found->second, true);
                introduce(found->second, packet->guid.value, packet->systemAddress, false);
            }
        }
        // Released after the branches, since they read the packet's address, GUID and data.
        m_Peer.DeallocatePacket(packet);
    }
}

bool ConnectionTesterServer::Start(uint16_t port)
{
    if (!m_Peer.Startup(nat::kServerConnections, port))
        return false;
    m_Peer.SetMaximumIncomingConnections(nat::kServerConnections);
    return true;
}

void ConnectionTesterServer::Pump()
{
    while (Packet* packet = m_Peer.Receive())
    {
        uint8_t id = packet->length ? packet->data[0] : 0;
        BitStream in(packet->data, packet->length);
        in.IgnoreBits(8);
        // When silent, packets are still received and released, so the asker meets a time-out
        // while its connection is still served.
        if (!silent && id == kIdNatTypeRequest)
        {
            BitStream answer;
            answer.WriteU8(kIdNatTypeResult);
            answer.WriteU8(natType);
            nat::SendTo(m_Peer, answer, packet->systemAddress);
        }
        else if (!silent && id == kIdTesterAddressRequest)
        {
            int32_t port = 0;
            in.ReadI32(port);
            // The tester connects to the asker's IP on the port named in the request, not the port
            // the request came from. The result of Connect is not reported to the asker.
            if (connectBack)
                m_Peer.Connect(packet->systemAddress.ToIpString().c_str(), (uint16_t)port, "", 0);
            else
            {
                uint8_t blocked = kIdTesterAddressBlocked;
                m_Peer.Send(&blocked, 1, kHighPriority, kReliableOrdered, nat::kChannel, packet->systemAddress, false);
            }
        }
        m_Peer.DeallocatePacket(packet);
    }
}
}  // namespace netkit
