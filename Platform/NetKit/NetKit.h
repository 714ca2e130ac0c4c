#pragma once
// [SECTION] NetKit: the UDP network kit the legacy multiplayer layer runs on.
// A peer over one non-blocking POSIX UDP socket, with connections (request, accept, refuse,
// close with notification, loss by time-out), five reliabilities over acknowledgements and
// resends of its own, 32 ordering channels, an incoming password and named remote calls.
// The peer has no thread: Receive() reads the socket, acknowledges, resends and times out,
// all on the caller's thread; a peer is used from one thread at a time.
//
// Sections: addresses and ids, message ids, bit stream, peer, clock.
//
// Wire: every datagram starts with one frame byte (FrameKind in Peer.cpp); the user's bytes
// of a data frame are delivered as they were sent. Values the kit itself writes wider than a
// byte are in network byte order. The peer's GUID is drawn at construction.

#include <stdint.h>

#include <string>
#include <vector>

namespace netkit
{
// [SECTION] Addresses and ids
// An IPv4 address and port, both in host byte order.
struct SystemAddress
{
    uint32_t ip = 0xFFFFFFFFu;
    uint16_t port = 0xFFFFu;

    bool IsAssigned() const { return !(ip == 0xFFFFFFFFu && port == 0xFFFFu); }
    bool operator==(const SystemAddress& other) const { return ip == other.ip && port == other.port; }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    // "a.b.c.d:port"; "UNASSIGNED_SYSTEM_ADDRESS" when unassigned.
    std::string ToString() const;
    std::string ToIpString() const;  // "a.b.c.d"
    // Parses a dotted IPv4 text (no name lookup); false when it is not one.
    static bool FromString(const char* host, uint16_t port, SystemAddress& out);
};

const SystemAddress kUnassignedSystemAddress{};

struct Guid
{
    uint64_t value = 0;
    bool operator==(const Guid& other) const { return value == other.value; }
    std::string ToString() const;  // decimal
};

// [SECTION] Message ids: the first byte of a packet Receive() hands out.
enum MessageId : uint8_t
{
    kIdConnectedPing = 1,                 // a ping from a connected system (not surfaced)
    kIdRemoteCall = 11,                   // a named remote call; see Peer::HandleRemoteCall
    kIdConnectionRequestAccepted = 14,    // our connection request was accepted
    kIdConnectionAttemptFailed = 15,      // no answer to our connection request
    kIdAlreadyConnected = 16,             // the remote system still holds a connection from us
    kIdNewIncomingConnection = 17,        // a system connected to us
    kIdNoFreeIncomingConnections = 18,    // the remote system is full
    kIdDisconnectionNotification = 19,    // the remote system closed the connection
    kIdConnectionLost = 20,               // the remote system stopped answering
    kIdRsaPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,                    // a time stamp (8 bytes) precedes the real id
    kIdPong = 28,                         // the answer to an unconnected ping
    kIdNatTargetNotConnected = 69,
    kIdNatTargetUnresponsive = 70,
    kIdNatConnectionToTargetLost = 71,
    kIdNatAlreadyInProgress = 72,
    kIdNatPunchthroughFailed = 73,
    kIdNatPunchthroughSucceeded = 74,
};

enum PacketPriority : int
{
    kImmediatePriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3,
};

enum PacketReliability : int
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
    kReliableSequenced = 4,
};

constexpr int kOrderingChannelCount = 32;

// [SECTION] Bit stream
// Bits fill each byte from its most significant bit; wider values are written most
// significant byte first. Reads past the end fail and leave the read position alone.
class BitStream
{
public:
    BitStream() = default;
    // A stream over a copy of the bytes, read from the start.
    BitStream(const uint8_t* data, uint32_t byteCount);

    void Reset();  // empties the stream
    void ResetReadPointer() { m_ReadBit = 0; }

    void WriteBit(bool bit);
    // The first bitCount bits of src, most significant bit of each byte first.
    void WriteBits(const uint8_t* src, uint32_t bitCount);
    void WriteBytes(const void* src, uint32_t byteCount) { WriteBits((const uint8_t*)src, byteCount * 8); }
    void WriteU8(uint8_t value) { WriteBits(&value, 8); }
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32((uint32_t)value); }
    void WriteU64(uint64_t value);
    void WriteFloat(float value);
    // Length-prefixed (uint16 byte count), the form both ends of a call use for names and texts.
    void WriteCompressedString(const std::string& text);

    bool ReadBit(bool& bit);
    bool ReadBits(uint8_t* dst, uint32_t bitCount);
    bool ReadBytes(void* dst, uint32_t byteCount) { return ReadBits((uint8_t*)dst, byteCount * 8); }
    bool ReadU8(uint8_t& value) { return ReadBits(&value, 8); }
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadFloat(float& value);
    bool ReadCompressedString(std::string& text);
    bool IgnoreBits(uint32_t bitCount);

    uint32_t GetNumberOfBitsUsed() const { return m_BitCount; }
    uint32_t GetNumberOfBytesUsed() const { return (m_BitCount + 7) / 8; }
    uint32_t GetReadOffset() const { return m_ReadBit; }
    void SetReadOffset(uint32_t bit) { m_ReadBit = bit <= m_BitCount ? bit : m_BitCount; }
    uint32_t GetNumberOfUnreadBits() const { return m_BitCount - m_ReadBit; }
    const uint8_t* GetData() const { return m_Bytes.data(); }

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_BitCount = 0;
    uint32_t m_ReadBit = 0;
};

// [SECTION] Peer
// What Receive() hands out: the sender, its GUID and the packet's bytes (first byte its id).
// unconnected: the bytes came in a datagram outside any connection (an unconnected message
// or pong), so anyone could have sent them; the kit's own notices are never marked.
struct Packet
{
    SystemAddress systemAddress;
    Guid guid;
    uint32_t length = 0;
    uint8_t* data = nullptr;
    bool unconnected = false;
};

// Per connection and channel, at most this many reliable-ordered frames ahead of the one the
// channel waits for are held (and kOrderedHoldBytes of them per connection); a reliable frame
// whose message number is kReceiveWindow or more past the lowest missing one is not taken
// either. Such a frame is dropped unacknowledged, so the sender resends it later, and counted.
constexpr uint32_t kOrderedWindow = 512;
constexpr uint32_t kOrderedHoldBytes = 8u << 20;
constexpr uint32_t kReceiveWindow = 65536;

enum class ConnectResult
{
    kStarted,            // a request is on its way; 14 or a refusal answers it
    kInvalidParameter,   // not started, or the host is not an IPv4 text
    kAlreadyConnected,   // a connection or an attempt to that address exists
};

class Peer;
// Sees every packet Receive() is about to hand out, in attach order; answers true when it
// consumed the packet (it is then released and never handed out). Update runs each time
// Receive() reads the socket; a plug-in may hand out packets of its own (Peer::QueueLocal).
class PeerPlugin
{
public:
    virtual ~PeerPlugin() = default;
    virtual bool OnReceive(Peer& peer, const Packet& packet) = 0;
    virtual void Update(Peer&) {}
};

// What a named remote call's handler gets besides its argument bits: the packet that carried
// it (systemAddress: the caller, which a relayed call names itself) and the caller's time
// stamp (kit milliseconds of the caller's clock, 0 when the call carried none).
struct RemoteCallContext
{
    const Packet& packet;
    uint64_t timestamp;
    const char* name;  // the call's registered name
};
typedef void (*RemoteCallHandler)(void* user, BitStream& arguments, const RemoteCallContext& context);

struct PeerState;

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds 127.0.0.1 or 0.0.0.0 (anyAddress) on port (0: an ephemeral one). False when the
    // peer already runs or the socket cannot be bound.
    bool Startup(uint32_t maxConnections, uint16_t port, bool anyAddress = false);
    // Closes every connection (with notification), waits up to timeoutMs for those notices to
    // be acknowledged, then closes the socket. Inactive peers return at once.
    void Shutdown(uint32_t timeoutMs, uint8_t channel = 0, PacketPriority priority = kLowPriority);
    bool IsActive() const;

    void SetMaximumIncomingConnections(uint32_t count);
    // Requests that connect to us must carry these bytes; empty accepts any.
    void SetIncomingPassword(const char* data, uint32_t length);
    std::string GetIncomingPassword() const;
    // Pings every connected system once a second (keeps connections alive, measures time).
    void SetOccasionalPing(bool on);
    // Without any datagram from a connected system for this long, it is lost (id 20).
    void SetTimeoutTime(uint32_t ms);

    ConnectResult Connect(const char* host, uint16_t port, const char* password, uint32_t passwordLength);
    void CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t channel = 0,
                         PacketPriority priority = kLowPriority);

    // To address, or with broadcast to every connected system except address. False when
    // nothing could be sent (inactive, not connected, empty message, bad channel).
    bool Send(const uint8_t* data, uint32_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t channel, const SystemAddress& address, bool broadcast);
    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t channel,
              const SystemAddress& address, bool broadcast);
    // The next packet (null when none); hand it back with DeallocatePacket.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    void AttachPlugin(PeerPlugin& plugin);
    void DetachPlugin(PeerPlugin& plugin);
    // A packet Receive() hands out as if from, after what is already waiting.
    void QueueLocal(const SystemAddress& from, const uint8_t* data, uint32_t length);

    // Outside any connection: the bytes arrive as a packet of their own (GUID 0); a ping is
    // answered by any running peer and its answer arrives as kIdPong and uint32 our time.
    void SendUnconnected(const SystemAddress& address, const uint8_t* data, uint32_t length);
    void PingUnconnected(const SystemAddress& address);

    // Named remote calls (id 11): packet = id, compressed name, uint32 bit count, the bits;
    // with a time stamp the packet starts with 27 and the uint64 time.
    void RegisterRemoteCall(const char* name, RemoteCallHandler handler, void* user);
    bool IsRemoteCallRegistered(const char* name) const;
    bool CallRemote(const char* name, const BitStream& arguments, PacketPriority priority,
                    PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
                    const uint64_t* timestamp = nullptr);
    // The call's packet bytes appended to out (for senders that put a header in front).
    static void ComposeRemoteCall(BitStream& out, const char* name, const BitStream& arguments,
                                  const uint64_t* timestamp);
    // Runs the handler a packet of id 11 names; null on success, else the error text.
    const char* HandleRemoteCall(const Packet& packet);
    // The same over call bytes that arrived inside another message, on behalf of sender.
    const char* HandleRemoteCall(const uint8_t* data, uint32_t length, const SystemAddress& sender);

    Guid GetGuid() const;
    // The bound address (127.0.0.1 for a peer bound to every address).
    SystemAddress GetLocalAddress() const;
    uint32_t GetConnectionCount() const;
    bool IsConnected(const SystemAddress& address) const;
    // Last measured round trip to a connected system, -1 when none.
    int GetLastPing(const SystemAddress& address) const;
    // Frames dropped since the start for lying past a receive window (kOrderedWindow).
    uint64_t GetDroppedFrameCount() const;

private:
    PeerState* m_State;
};

// [SECTION] Clock
// Milliseconds of a monotonic clock; tests may replace the source.
uint32_t GetTimeMs();
typedef uint32_t (*TimeSource)();
void SetTimeSourceForTests(TimeSource source);  // null: the monotonic clock
void SleepMs(uint32_t ms);                      // 0 yields
}  // namespace netkit
