// The kit's peer: connections, reliabilities and ordering over one non-blocking UDP socket.
//
// Frames (first byte of a datagram):
//   request  kFrameConnectRequest, uint64 GUID, uint16 password length, password bytes
//   reply    kFrameConnectReply, uint8 answer (a MessageId: 14, 16, 18 or 23), uint64 GUID
//   data     kFrameData, uint8 reliability, uint8 channel, uint32 message number (reliable
//            only), uint32 order or sequence index (ordered and sequenced only), user bytes
//   ack      kFrameAck, uint16 count, count uint32 message numbers (one datagram per read of
//            the socket carries every acknowledgement it owes a system)
//   ping     kFramePing / kFramePong, uint32 sender's time in ms
//   close    kFrameData on kControlChannel whose single byte is kIdDisconnectionNotification
//   unconnected  kFrameUnconnected, user bytes (handed out as a packet as they are)
//   unconnected ping  kFrameUnconnectedPing / kFrameUnconnectedPong, uint32 sender's time;
//            a pong is handed out as kIdPong, uint32 that time
#include "Platform/NetKit/NetKit.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>

namespace netkit
{
namespace peer_detail
{
enum FrameKind : uint8_t
{
    kFrameConnectRequest = 0xF0,
    kFrameConnectReply = 0xF1,
    kFrameData = 0xF2,
    kFrameAck = 0xF3,
    kFramePing = 0xF4,
    kFramePong = 0xF5,
    kFrameUnconnected = 0xF6,
    kFrameUnconnectedPing = 0xF7,
    kFrameUnconnectedPong = 0xF8,
};

constexpr uint8_t kControlChannel = 0xFF;
constexpr uint32_t kResendIntervalMs = 100;
constexpr uint32_t kConnectRetryMs = 250;
constexpr uint32_t kConnectAttempts = 8;
constexpr uint32_t kPingIntervalMs = 1000;
constexpr uint32_t kDefaultTimeoutMs = 10000;
constexpr uint32_t kMaxDatagram = 65507;

TimeSource g_TimeSource = nullptr;

uint64_t AddressKey(const SystemAddress& address)
{
    return ((uint64_t)address.ip << 16) | address.port;
}

bool IsReliable(int reliability)
{
    return reliability == kReliable || reliability == kReliableOrdered || reliability == kReliableSequenced;
}

bool IsOrdered(int reliability) { return reliability == kReliableOrdered; }

bool IsSequenced(int reliability)
{
    return reliability == kUnreliableSequenced || reliability == kReliableSequenced;
}

struct PendingSend
{
    std::vector<uint8_t> frame;
    uint32_t lastSentMs = 0;
};

struct Connection
{
    SystemAddress address;
    Guid guid;
    bool established = false;  // false while our own request waits for its reply
    bool closing = false;      // our close notice is waiting for its acknowledgement
    uint32_t attempts = 0;
    uint32_t lastAttemptMs = 0;
    std::string password;
    uint32_t lastReceiveMs = 0;
    uint32_t lastPingMs = 0;
    int lastPing = -1;
    uint32_t nextMessageNumber = 0;
    std::map<uint32_t, PendingSend> unacknowledged;
    std::vector<uint32_t> acksOwed;
    uint32_t receivedBase = 0;  // every message number below it was received
    std::set<uint32_t> receivedAbove;
    uint32_t sendOrder[kOrderingChannelCount] = {};
    uint32_t sendSequence[kOrderingChannelCount] = {};
    uint32_t expectedOrder[kOrderingChannelCount] = {};
    uint32_t nextSequence[kOrderingChannelCount] = {};
    std::map<uint32_t, std::vector<uint8_t>> heldOrdered[kOrderingChannelCount];
    uint32_t heldBytes = 0;  // of every channel's held frames
};
}  // namespace peer_detail

using namespace peer_detail;

struct PeerState
{
    int socket = -1;
    SystemAddress local;
    Guid guid;
    uint32_t maxConnections = 0;
    uint32_t maxIncoming = 0;
    std::string incomingPassword;
    bool occasionalPing = false;
    uint32_t timeoutMs = kDefaultTimeoutMs;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
    std::vector<Packet*> incoming;
    size_t incomingRead = 0;
    struct Call
    {
        RemoteCallHandler handler;
        void* user;
    };
    std::map<std::string, Call> calls;
    std::string callError;
    std::vector<uint8_t> receiveBuffer;
    std::vector<PeerPlugin*> plugins;
    uint64_t droppedFrames = 0;

    void SendRaw(const SystemAddress& to, const uint8_t* data, size_t length)
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(to.ip);
        target.sin_port = htons(to.port);
        sendto(socket, data, length, 0, (const sockaddr*)&target, sizeof(target));
    }

    void Queue(const SystemAddress& from, const Guid& guid, const uint8_t* data, size_t length, bool unconnected = false)
    {
        Packet* packet = new Packet;
        packet->systemAddress = from;
        packet->guid = guid;
        packet->unconnected = unconnected;
        packet->length = (uint32_t)length;
        packet->data = new uint8_t[length ? length : 1];
        memcpy(packet->data, data, length);
        incoming.push_back(packet);
    }

    void QueueId(const SystemAddress& from, const Guid& guid, uint8_t id) { Queue(from, guid, &id, 1); }

    Connection* Find(const SystemAddress& address)
    {
        auto it = connections.find(AddressKey(address));
        return it == connections.end() ? nullptr : it->second.get();
    }

    uint32_t EstablishedCount() const
    {
        uint32_t count = 0;
        for (auto& entry : connections)
            count += entry.second->established ? 1 : 0;
        return count;
    }

    void SendRequest(Connection& connection, uint32_t now)
    {
        BitStream frame;
        frame.WriteU8(kFrameConnectRequest);
        frame.WriteU64(guid.value);
        frame.WriteU16((uint16_t)connection.password.size());
        frame.WriteBytes(connection.password.data(), (uint32_t)connection.password.size());
        SendRaw(connection.address, frame.GetData(), frame.GetNumberOfBytesUsed());
        connection.lastAttemptMs = now;
        ++connection.attempts;
    }

    bool SendData(Connection& connection, const uint8_t* data, uint32_t length, int reliability, uint8_t channel)
    {
        BitStream frame;
        frame.WriteU8(kFrameData);
        frame.WriteU8((uint8_t)reliability);
        frame.WriteU8(channel);
        uint32_t number = 0;
        if (IsReliable(reliability))
        {
            number = connection.nextMessageNumber++;
            frame.WriteU32(number);
        }
        uint8_t slot = channel == kControlChannel ? 0 : channel;
        if (IsOrdered(reliability))
            frame.WriteU32(connection.sendOrder[slot]++);
        else if (IsSequenced(reliability))
            frame.WriteU32(connection.sendSequence[slot]++);
        frame.WriteBytes(data, length);
        if (frame.GetNumberOfBytesUsed() > kMaxDatagram)
            return false;
        uint32_t now = GetTimeMs();
        SendRaw(connection.address, frame.GetData(), frame.GetNumberOfBytesUsed());
        if (IsReliable(reliability))
        {
            PendingSend& pending = connection.unacknowledged[number];
            pending.frame.assign(frame.GetData(), frame.GetData() + frame.GetNumberOfBytesUsed());
            pending.lastSentMs = now;
        }
        return true;
    }

    void Drop(const SystemAddress& address) { connections.erase(AddressKey(address)); }

    void HandleRequest(const SystemAddress& from, BitStream& frame, uint32_t now)
    {
        uint64_t remoteGuid = 0;
        std::string password;
        if (!frame.ReadU64(remoteGuid) || !frame.ReadCompressedString(password))
            return;
        uint8_t answer = kIdConnectionRequestAccepted;
        Connection* existing = Find(from);
        if (existing && existing->established && existing->guid.value != remoteGuid)
            answer = kIdAlreadyConnected;
        else if (!existing && EstablishedCount() >= maxIncoming)
            answer = kIdNoFreeIncomingConnections;
        else if (password != incomingPassword)
            answer = kIdInvalidPassword;
        BitStream reply;
        reply.WriteU8(kFrameConnectReply);
        reply.WriteU8(answer);
        reply.WriteU64(guid.value);
        SendRaw(from, reply.GetData(), reply.GetNumberOfBytesUsed());
        if (answer != kIdConnectionRequestAccepted || existing)
            return;  // a repeated request of an accepted connection only gets the reply again
        auto connection = std::make_unique<Connection>();
        connection->address = from;
        connection->guid.value = remoteGuid;
        connection->established = true;
        connection->lastReceiveMs = now;
        connection->lastPingMs = now;
        connections[AddressKey(from)] = std::move(connection);
        QueueId(from, Guid{remoteGuid}, kIdNewIncomingConnection);
    }

    void HandleReply(const SystemAddress& from, BitStream& frame, uint32_t now)
    {
        uint8_t answer = 0;
        uint64_t remoteGuid = 0;
        Connection* connection = Find(from);
        if (!connection || connection->established || !frame.ReadU8(answer) || !frame.ReadU64(remoteGuid))
            return;
        if (answer == kIdConnectionRequestAccepted)
        {
            connection->established = true;
            connection->guid.value = remoteGuid;
            connection->lastReceiveMs = now;
            connection->lastPingMs = now;
            QueueId(from, connection->guid, kIdConnectionRequestAccepted);
            return;
        }
        if (answer != kIdAlreadyConnected && answer != kIdNoFreeIncomingConnections && answer != kIdInvalidPassword)
            return;
        Drop(from);
        QueueId(from, Guid{remoteGuid}, answer);
    }

    void Deliver(Connection& connection, const uint8_t* data, size_t length)
    {
        if (length > 0)
            Queue(connection.address, connection.guid, data, length);
    }

    // False when the message number was seen before.
    static bool MarkReceived(Connection& connection, uint32_t number)
    {
        if (number < connection.receivedBase || !connection.receivedAbove.insert(number).second)
            return false;
        while (!connection.receivedAbove.empty() && *connection.receivedAbove.begin() == connection.receivedBase)
        {
            connection.receivedAbove.erase(connection.receivedAbove.begin());
            ++connection.receivedBase;
        }
        return true;
    }

    // Whether a reliable frame not received before lies past a receive window.
    static bool OutsideWindow(const Connection& connection, uint32_t number, uint8_t reliability, uint8_t channel,
                              uint32_t index, size_t length)
    {
        if (number - connection.receivedBase >= kReceiveWindow)
            return true;
        if (!IsOrdered(reliability) || channel == kControlChannel)
            return false;
        const uint32_t expected = connection.expectedOrder[channel];
        if (index <= expected)
            return false;
        return index - expected >= kOrderedWindow || connection.heldBytes + length > kOrderedHoldBytes;
    }

    void HandleData(Connection& connection, BitStream& frame)
    {
        uint8_t reliability = 0, channel = 0;
        if (!frame.ReadU8(reliability) || !frame.ReadU8(channel) || reliability > kReliableSequenced)
            return;
        if (channel >= kOrderingChannelCount && channel != kControlChannel)
            return;
        uint32_t number = 0, index = 0;
        if (IsReliable(reliability) && !frame.ReadU32(number))
            return;
        if ((IsOrdered(reliability) || IsSequenced(reliability)) && !frame.ReadU32(index))
            return;
        const uint8_t* payload = frame.GetData() + frame.GetReadOffset() / 8;
        size_t length = frame.GetNumberOfUnreadBits() / 8;
        if (IsReliable(reliability))
        {
            const bool seen = number < connection.receivedBase || connection.receivedAbove.count(number) != 0;
            // Unacknowledged, so that the sender tries again once the window has moved on.
            if (!seen && OutsideWindow(connection, number, reliability, channel, index, length))
            {
                ++droppedFrames;
                return;
            }
            connection.acksOwed.push_back(number);
            if (!MarkReceived(connection, number))
                return;
        }
        if (channel == kControlChannel)
        {
            if (length == 1 && payload[0] == kIdDisconnectionNotification)
            {
                SendAcks(connection);
                SystemAddress from = connection.address;
                Guid remote = connection.guid;
                Drop(from);
                QueueId(from, remote, kIdDisconnectionNotification);
            }
            return;
        }
        if (IsSequenced(reliability))
        {
            if (index < connection.nextSequence[channel])
                return;
            connection.nextSequence[channel] = index + 1;
            Deliver(connection, payload, length);
            return;
        }
        if (!IsOrdered(reliability))
        {
            Deliver(connection, payload, length);
            return;
        }
        auto& held = connection.heldOrdered[channel];
        if (index != connection.expectedOrder[channel])
        {
            if (index > connection.expectedOrder[channel])
            {
                std::vector<uint8_t>& slot = held[index];
                connection.heldBytes -= (uint32_t)slot.size();
                slot.assign(payload, payload + length);
                connection.heldBytes += (uint32_t)length;
            }
            return;
        }
        Deliver(connection, payload, length);
        ++connection.expectedOrder[channel];
        while (!held.empty() && held.begin()->first == connection.expectedOrder[channel])
        {
            Deliver(connection, held.begin()->second.data(), held.begin()->second.size());
            connection.heldBytes -= (uint32_t)held.begin()->second.size();
            held.erase(held.begin());
            ++connection.expectedOrder[channel];
        }
    }

    void SendAcks(Connection& connection)
    {
        constexpr size_t kAcksPerFrame = (kMaxDatagram - 3) / 4;
        for (size_t start = 0; start < connection.acksOwed.size(); start += kAcksPerFrame)
        {
            size_t count = connection.acksOwed.size() - start;
            if (count > kAcksPerFrame)
                count = kAcksPerFrame;
            BitStream ack;
            ack.WriteU8(kFrameAck);
            ack.WriteU16((uint16_t)count);
            for (size_t i = 0; i < count; ++i)
                ack.WriteU32(connection.acksOwed[start + i]);
            SendRaw(connection.address, ack.GetData(), ack.GetNumberOfBytesUsed());
        }
        connection.acksOwed.clear();
    }

    void HandleDatagram(const SystemAddress& from, const uint8_t* data, size_t length, uint32_t now)
    {
        BitStream frame(data, (uint32_t)length);
        uint8_t kind = 0;
        if (!frame.ReadU8(kind))
            return;
        if (kind == kFrameConnectRequest)
            return HandleRequest(from, frame, now);
        if (kind == kFrameConnectReply)
            return HandleReply(from, frame, now);
        if (kind == kFrameUnconnected && length > 1)
            return Queue(from, Guid(), data + 1, length - 1, true);
        if ((kind == kFrameUnconnectedPing || kind == kFrameUnconnectedPong) && length == 5)
        {
            uint8_t answer[5] = {kind == kFrameUnconnectedPing ? (uint8_t)kFrameUnconnectedPong : (uint8_t)kIdPong, data[1],
                                 data[2], data[3], data[4]};
            if (kind == kFrameUnconnectedPing)
                return SendRaw(from, answer, sizeof(answer));
            return Queue(from, Guid(), answer, sizeof(answer), true);
        }
        Connection* connection = Find(from);
        if (!connection || !connection->established)
            return;
        connection->lastReceiveMs = now;
        uint32_t value = 0;
        switch (kind)
        {
            case kFrameData:
                HandleData(*connection, frame);
                break;
            case kFrameAck:
            {
                uint16_t count = 0;
                frame.ReadU16(count);
                for (uint16_t i = 0; i < count && frame.ReadU32(value); ++i)
                    connection->unacknowledged.erase(value);
                break;
            }
            case kFramePing:
                if (frame.ReadU32(value))
                {
                    uint8_t pong[5] = {kFramePong, data[1], data[2], data[3], data[4]};
                    SendRaw(from, pong, sizeof(pong));
                }
                break;
            case kFramePong:
                if (frame.ReadU32(value))
                    connection->lastPing = (int)(now - value);
                break;
            default:
                break;
        }
    }

    void ReadSocket(uint32_t now)
    {
        // Per peer, not thread-local: 64 KiB of static TLS would shrink every thread's stack.
        if (receiveBuffer.empty())
            receiveBuffer.resize(kMaxDatagram + 1);
        uint8_t* buffer = receiveBuffer.data();
        for (;;)
        {
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            ssize_t got = recvfrom(socket, buffer, receiveBuffer.size(), MSG_DONTWAIT, (sockaddr*)&from, &fromLength);
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return;  // EAGAIN, or an ICMP error of an earlier send: nothing to read now
            }
            if (from.sin_family != AF_INET)
                continue;
            SystemAddress sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
            HandleDatagram(sender, buffer, (size_t)got, now);
        }
    }

    void Maintain(uint32_t now)
    {
        std::vector<SystemAddress> ended;
        for (auto& entry : connections)
        {
            Connection& connection = *entry.second;
            if (!connection.established)
            {
                if (now - connection.lastAttemptMs < kConnectRetryMs)
                    continue;
                if (connection.attempts >= kConnectAttempts)
                {
                    ended.push_back(connection.address);
                    QueueId(connection.address, connection.guid, kIdConnectionAttemptFailed);
                }
                else
                    SendRequest(connection, now);
                continue;
            }
            if (connection.closing && connection.unacknowledged.empty())
            {
                ended.push_back(connection.address);
                continue;
            }
            if (now - connection.lastReceiveMs > timeoutMs)
            {
                ended.push_back(connection.address);
                if (!connection.closing)
                    QueueId(connection.address, connection.guid, kIdConnectionLost);
                continue;
            }
            for (auto& pending : connection.unacknowledged)
            {
                if (now - pending.second.lastSentMs < kResendIntervalMs)
                    continue;
                SendRaw(connection.address, pending.second.frame.data(), pending.second.frame.size());
                pending.second.lastSentMs = now;
            }
            if (occasionalPing && now - connection.lastPingMs >= kPingIntervalMs)
            {
                uint8_t ping[5] = {kFramePing, (uint8_t)(now >> 24), (uint8_t)(now >> 16), (uint8_t)(now >> 8),
                                   (uint8_t)now};
                SendRaw(connection.address, ping, sizeof(ping));
                connection.lastPingMs = now;
            }
        }
        for (const SystemAddress& address : ended)
            Drop(address);
    }

    void Pump()
    {
        if (socket < 0)
            return;
        uint32_t now = GetTimeMs();
        ReadSocket(now);
        for (auto& entry : connections)
            if (!entry.second->acksOwed.empty())
                SendAcks(*entry.second);
        Maintain(now);
    }

    void BeginClose(Connection& connection)
    {
        uint8_t notice = kIdDisconnectionNotification;
        SendData(connection, &notice, 1, kReliable, kControlChannel);
        connection.closing = true;
    }
};

std::string SystemAddress::ToString() const
{
    if (!IsAssigned())
        return "UNASSIGNED_SYSTEM_ADDRESS";
    char text[32];
    snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF, port);
    return text;
}

std::string SystemAddress::ToIpString() const
{
    char text[20];
    snprintf(text, sizeof(text), "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    return text;
}

bool SystemAddress::FromString(const char* host, uint16_t port, SystemAddress& out)
{
    in_addr parsed{};
    if (!host || inet_pton(AF_INET, host, &parsed) != 1)
        return false;
    out.ip = ntohl(parsed.s_addr);
    out.port = port;
    return true;
}

std::string Guid::ToString() const { return std::to_string(value); }

Peer::Peer() : m_State(new PeerState)
{
    std::random_device device;
    m_State->guid.value = ((uint64_t)device() << 32) | device();
}

Peer::~Peer()
{
    Shutdown(0);
    for (size_t i = m_State->incomingRead; i < m_State->incoming.size(); ++i)
        DeallocatePacket(m_State->incoming[i]);
    delete m_State;
}

bool Peer::Startup(uint32_t maxConnections, uint16_t port, bool anyAddress)
{
    if (m_State->socket >= 0)
        return false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in bindAddress{};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_addr.s_addr = htonl(anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
    bindAddress.sin_port = htons(port);
    socklen_t length = sizeof(bindAddress);
    if (bind(fd, (const sockaddr*)&bindAddress, sizeof(bindAddress)) != 0 ||
        getsockname(fd, (sockaddr*)&bindAddress, &length) != 0)
    {
        close(fd);
        return false;
    }
    m_State->socket = fd;
    m_State->local = SystemAddress{INADDR_LOOPBACK, ntohs(bindAddress.sin_port)};
    m_State->maxConnections = maxConnections;
    return true;
}

void Peer::Shutdown(uint32_t timeoutMs, uint8_t, PacketPriority)
{
    PeerState& state = *m_State;
    if (state.socket < 0)
        return;
    for (auto& entry : state.connections)
        if (entry.second->established && !entry.second->closing)
            state.BeginClose(*entry.second);
    uint32_t start = GetTimeMs();
    while (!state.connections.empty() && GetTimeMs() - start < timeoutMs)
    {
        state.Pump();
        bool waiting = false;
        for (auto& entry : state.connections)
            waiting |= entry.second->established && !entry.second->unacknowledged.empty();
        if (!waiting)
            break;
        SleepMs(1);
    }
    state.connections.clear();
    close(state.socket);
    state.socket = -1;
    state.local = kUnassignedSystemAddress;
}

bool Peer::IsActive() const { return m_State->socket >= 0; }

void Peer::SetMaximumIncomingConnections(uint32_t count) { m_State->maxIncoming = count; }

void Peer::SetIncomingPassword(const char* data, uint32_t length)
{
    m_State->incomingPassword.assign(data ? data : "", data ? length : 0);
}

std::string Peer::GetIncomingPassword() const { return m_State->incomingPassword; }

void Peer::SetOccasionalPing(bool on) { m_State->occasionalPing = on; }

void Peer::SetTimeoutTime(uint32_t ms) { m_State->timeoutMs = ms; }

ConnectResult Peer::Connect(const char* host, uint16_t port, const char* password, uint32_t passwordLength)
{
    PeerState& state = *m_State;
    SystemAddress target;
    if (state.socket < 0 || !SystemAddress::FromString(host, port, target) || passwordLength > 0xFFFF)
        return ConnectResult::kInvalidParameter;
    if (state.Find(target))
        return ConnectResult::kAlreadyConnected;
    auto connection = std::make_unique<Connection>();
    connection->address = target;
    connection->password.assign(password ? password : "", password ? passwordLength : 0);
    state.SendRequest(*connection, GetTimeMs());
    state.connections[AddressKey(target)] = std::move(connection);
    return ConnectResult::kStarted;
}

void Peer::CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t, PacketPriority)
{
    PeerState& state = *m_State;
    Connection* connection = state.Find(address);
    if (!connection)
        return;
    if (sendNotification && connection->established)
        state.BeginClose(*connection);
    else
        state.Drop(address);
}

bool Peer::Send(const uint8_t* data, uint32_t length, PacketPriority, PacketReliability reliability, uint8_t channel,
                const SystemAddress& address, bool broadcast)
{
    PeerState& state = *m_State;
    if (state.socket < 0 || length == 0 || channel >= kOrderingChannelCount || reliability < kUnreliable ||
        reliability > kReliableSequenced)
        return false;
    bool sent = false;
    if (!broadcast)
    {
        Connection* connection = state.Find(address);
        return connection && connection->established && !connection->closing &&
               state.SendData(*connection, data, length, reliability, channel);
    }
    for (auto& entry : state.connections)
    {
        Connection& connection = *entry.second;
        if (connection.established && !connection.closing && connection.address != address)
            sent |= state.SendData(connection, data, length, reliability, channel);
    }
    return sent;
}

bool Peer::Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t channel,
                const SystemAddress& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, address, broadcast);
}

Packet* Peer::Receive()
{
    PeerState& state = *m_State;
    for (;;)
    {
        if (state.incomingRead == state.incoming.size())
        {
            state.incoming.clear();
            state.incomingRead = 0;
            state.Pump();
            for (size_t i = 0; i < state.plugins.size(); ++i)
                state.plugins[i]->Update(*this);
        }
        if (state.incomingRead == state.incoming.size())
            return nullptr;
        Packet* packet = state.incoming[state.incomingRead++];
        bool consumed = false;
        for (size_t i = 0; i < state.plugins.size() && !consumed; ++i)
            consumed = state.plugins[i]->OnReceive(*this, *packet);
        if (!consumed)
            return packet;
        DeallocatePacket(packet);
    }
}

void Peer::AttachPlugin(PeerPlugin& plugin)
{
    if (std::find(m_State->plugins.begin(), m_State->plugins.end(), &plugin) == m_State->plugins.end())
        m_State->plugins.push_back(&plugin);
}

void Peer::DetachPlugin(PeerPlugin& plugin)
{
    auto& plugins = m_State->plugins;
    plugins.erase(std::remove(plugins.begin(), plugins.end(), &plugin), plugins.end());
}

void Peer::QueueLocal(const SystemAddress& from, const uint8_t* data, uint32_t length)
{
    m_State->Queue(from, Guid(), data, length);
}

void Peer::SendUnconnected(const SystemAddress& address, const uint8_t* data, uint32_t length)
{
    if (m_State->socket < 0 || length == 0)
        return;
    std::vector<uint8_t> frame(length + 1);
    frame[0] = kFrameUnconnected;
    memcpy(frame.data() + 1, data, length);
    m_State->SendRaw(address, frame.data(), frame.size());
}

void Peer::PingUnconnected(const SystemAddress& address)
{
    if (m_State->socket < 0)
        return;
    uint32_t now = GetTimeMs();
    uint8_t frame[5] = {kFrameUnconnectedPing, (uint8_t)(now >> 24), (uint8_t)(now >> 16), (uint8_t)(now >> 8), (uint8_t)now};
    m_State->SendRaw(address, frame, sizeof(frame));
}

void Peer::DeallocatePacket(Packet* packet)
{
    if (!packet)
        return;
    delete[] packet->data;
    delete packet;
}

void Peer::RegisterRemoteCall(const char* name, RemoteCallHandler handler, void* user)
{
    m_State->calls[name] = PeerState::Call{handler, user};
}

bool Peer::IsRemoteCallRegistered(const char* name) const
{
    return m_State->calls.count(name) != 0;
}

void Peer::ComposeRemoteCall(BitStream& out, const char* name, const BitStream& arguments, const uint64_t* timestamp)
{
    if (timestamp)
    {
        out.WriteU8(kIdTimestamp);
        out.WriteU64(*timestamp);
    }
    out.WriteU8(kIdRemoteCall);
    out.WriteCompressedString(name);
    out.WriteU32(arguments.GetNumberOfBitsUsed());
    out.WriteBits(arguments.GetData(), arguments.GetNumberOfBitsUsed());
}

bool Peer::CallRemote(const char* name, const BitStream& arguments, PacketPriority priority,
                      PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
                      const uint64_t* timestamp)
{
    BitStream packet;
    ComposeRemoteCall(packet, name, arguments, timestamp);
    return Send(packet, priority, reliability, channel, address, broadcast);
}

const char* Peer::HandleRemoteCall(const Packet& packet)
{
    PeerState& state = *m_State;
    BitStream stream(packet.data, packet.length);
    uint8_t id = 0;
    std::string name;
    uint32_t bitCount = 0;
    uint64_t timestamp = 0;
    bool read = stream.ReadU8(id);
    if (read && id == kIdTimestamp)
        read = stream.ReadU64(timestamp) && stream.ReadU8(id);
    if (!read || id != kIdRemoteCall || !stream.ReadCompressedString(name) || !stream.ReadU32(bitCount) ||
        bitCount > stream.GetNumberOfUnreadBits())
        return "Remote call packet is malformed";
    auto call = state.calls.find(name);
    if (call == state.calls.end())
    {
        state.callError = "Remote call " + name + " is not registered";
        return state.callError.c_str();
    }
    std::vector<uint8_t> bits((bitCount + 7) / 8);
    stream.ReadBits(bits.data(), bitCount);
    BitStream arguments;
    arguments.WriteBits(bits.data(), bitCount);
    call->second.handler(call->second.user, arguments, RemoteCallContext{packet, timestamp, call->first.c_str()});
    return nullptr;
}

const char* Peer::HandleRemoteCall(const uint8_t* data, uint32_t length, const SystemAddress& sender)
{
    Packet packet;
    packet.systemAddress = sender;
    packet.length = length;
    packet.data = const_cast<uint8_t*>(data);
    return HandleRemoteCall(packet);
}

Guid Peer::GetGuid() const { return m_State->guid; }

SystemAddress Peer::GetLocalAddress() const { return m_State->local; }

uint32_t Peer::GetConnectionCount() const { return m_State->EstablishedCount(); }

bool Peer::IsConnected(const SystemAddress& address) const
{
    Connection* connection = m_State->Find(address);
    return connection && connection->established;
}

int Peer::GetLastPing(const SystemAddress& address) const
{
    Connection* connection = m_State->Find(address);
    return connection ? connection->lastPing : -1;
}

uint64_t Peer::GetDroppedFrameCount() const { return m_State->droppedFrames; }

uint32_t GetTimeMs()
{
    if (g_TimeSource)
        return g_TimeSource();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

void SetTimeSourceForTests(TimeSource source) { g_TimeSource = source; }

void SleepMs(uint32_t ms)
{
    timespec wait{(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}
}  // namespace netkit
