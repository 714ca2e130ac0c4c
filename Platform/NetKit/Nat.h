#pragma once
// [SECTION] The kit's NAT helpers: punch-through through a facilitator, NAT-type detection
// and the address test of a connection tester, with the two servers (facilitator, tester)
// of our own that answer them.
//
// Punch-through: the client asks the facilitator it is connected to for a target GUID
// ([kIdNatPunchRequest][uint64 GUID]). The facilitator answers [69][uint64 GUID] when no
// system with that GUID is connected to it; otherwise it sends both sides
// [kIdNatPunchConnect][uint64 other GUID][uint32 IPv4][uint16 port][uint8 initiator]. Each
// side's plug-in then sends the other, outside any connection, [74][the other side's
// initiator byte]: the initiator receives [74][1] from the target's address (it may connect
// there now), the target [74][0] from the initiator's.
//
// Connection tester (the tester's peer accepts connections): [kIdNatTypeRequest][uint16 port]
// is answered [108][NAT type]; [253][int32 port] is answered [254] or by connecting back to
// that port of the asking address. Values wider than a byte in network byte order.

#include <stdint.h>

#include <map>
#include <vector>

#include "Platform/NetKit/NetKit.h"

namespace netkit
{
enum NatMessageId : uint8_t
{
    kIdNatTypeResult = 108,
    kIdNatPunchRequest = 240,
    kIdNatPunchConnect = 241,
    kIdNatTypeRequest = 242,
    kIdTesterAddressRequest = 253,
    kIdTesterAddressBlocked = 254,
};

// Attached to a peer while NAT punch-through is in use: answers the facilitator's
// introductions with the unconnected punch message. An introduced side that hears no punch
// from the other within the time-out hands out [73][1 bit: initiated] as from the other side.
class NatPunchthroughClient : public PeerPlugin
{
public:
    static constexpr uint32_t kDefaultPunchTimeoutMs = 5000;

    // False when the request could not be sent (not connected to the facilitator).
    bool OpenNat(Peer& peer, const Guid& target, const SystemAddress& facilitator);
    bool OnReceive(Peer& peer, const Packet& packet) override;
    void Update(Peer& peer) override;
    void SetPunchTimeoutMs(uint32_t ms) { m_TimeoutMs = ms; }

private:
    struct Pending
    {
        SystemAddress other;
        bool initiator;
        uint32_t startMs;
    };
    std::vector<Pending> m_Pending;
    uint32_t m_TimeoutMs = kDefaultPunchTimeoutMs;
};

// Sends the NAT-type request of the detection plug-in (the port announced is the asking
// peer's own).
bool SendNatTypeRequest(Peer& peer, const SystemAddress& tester);

// A facilitator of our own on 127.0.0.1: knows the GUIDs of the systems connected to it.
class NatFacilitator
{
public:
    bool Start(uint16_t port = 0);
    SystemAddress GetAddress() const { return m_Peer.GetLocalAddress(); }
    void Pump();  // reads and answers everything waiting
    Peer& GetPeer() { return m_Peer; }

private:
    Peer m_Peer;
    std::map<uint64_t, SystemAddress> m_Systems;
};

// A connection tester of our own on 127.0.0.1: answers the NAT-type request with natType and
// the address test with 254, or by connecting back from its own address when connectBack.
class ConnectionTesterServer
{
public:
    bool Start(uint16_t port = 0);
    SystemAddress GetAddress() const { return m_Peer.GetLocalAddress(); }
    void Pump();
    uint8_t natType = 0;
    bool connectBack = false;
    bool silent = false;  // answers nothing (time-outs)

private:
    Peer m_Peer;  // also the one that connects back
};
}  // namespace netkit
