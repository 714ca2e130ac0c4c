// The ping thread: resolve, refuse mapped addresses, one echo over a datagram ICMP socket.
#include "Runtime/Network/Legacy/PingTime.h"

#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace ping_time
{
constexpr uint8_t kEchoRequestV4 = 8;
constexpr uint8_t kEchoRequestV6 = 128;
constexpr int kReceiveBufferBytes = 61440;
constexpr uint8_t kFill = 'X';
constexpr size_t kHeaderBytes = 8;

PingSocketOpener g_Opener = &::socket;

bool IsMappedIPv4(const sockaddr* address)
{
    if (address->sa_family != AF_INET6)
        return false;
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    return IN6_IS_ADDR_V4MAPPED(&a);
}
}  // namespace ping_time

int32_t PingTime::GetTime()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Time;
}

bool PingTime::IsDone()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Done;
}

std::string PingTime::GetAddress()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Address;
}

// Time and flag change under one lock, so a reader that has seen the flag set and then asks for
// the time gets the final one. Setting them in two steps would let a waiter read the old time.
void PingTime::Store(int32_t time, bool done)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Time = time;
    m_Done = done;
}

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    // The bytes are summed as big-endian 16-bit words. An echo request for IPv4 adds 0x0800 and 28
    // words of 0x5858, which makes 0x9B1A0; folding gives 0xB1A9 and inverting gives 0x4E56.
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += (uint32_t)((data[i] << 8) | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (length & 1)
        sum += (uint32_t)(data[length - 1] << 8);
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000 and then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint16_t)~sum;
}

void BuildEchoRequest(bool ipv6, uint8_t (&packet)[kPingPacketSize])
{
    // Clears the checksum field too, which has to be zero while the checksum is computed.
    memset(packet, 0, sizeof(packet));
    packet[0] = ipv6 ? ping_time::kEchoRequestV6 : ping_time::kEchoRequestV4;
    memset(packet + ping_time::kHeaderBytes, ping_time::kFill, kPingPacketSize - ping_time::kHeaderBytes);
    // The ICMPv6 checksum also covers the source and destination addresses, which are not known
    // here, so its field stays zero.
    if (!ipv6)
    {
        uint16_t checksum = InternetChecksum(packet, kPingPacketSize);
        packet[2] = (uint8_t)(checksum >> 8);
        packet[3] = (uint8_t)checksum;
    }
}

void SetPingSocketOpenerForTests(PingSocketOpener opener)
{
    ping_time::g_Opener = opener ? opener : &::socket;
}

void PingThreadMain(PingTime* record)
{
    record->Store(-1, false);
    std::string text = record->GetAddress();
    // Every way out leaves the record done, so that a waiter learns the ping ended.
    auto finish = [record](int32_t time) {
        // The result is stored before the reference is dropped, since Release may delete the
        // record. Nothing may touch the record after finish.
        record->Store(time, true);
        record->Release();
    };
    if (text.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        return finish(-1);
    }
    addrinfo* resolved = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, nullptr, &resolved) != 0 || !resolved)
    {
        ErrorString("Incorrectly formatted IP address.");
        return finish(-1);
    }
    // The address is copied out because freeaddrinfo frees the list it lies in. sockaddr_storage
    // has room for either family.
    sockaddr_storage target{};
    socklen_t targetLength = (socklen_t)resolved->ai_addrlen;
    memcpy(&target, resolved->ai_addr, resolved->ai_addrlen);
    freeaddrinfo(resolved);
    if (ping_time::IsMappedIPv4((const sockaddr*)&target))
    {
        ErrorString("Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
        return finish(-1);
    }
    bool ipv6 = target.ss_family == AF_INET6;
    int fd = ping_time::g_Opener(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, ipv6 ? (int)IPPROTO_ICMPV6 : (int)IPPROTO_ICMP);
    if (fd < 0)
    {
        ErrorString("Cannot open socket");
        return finish(-1);
    }
    int bufferBytes = ping_time::kReceiveBufferBytes;
    // Limits the wait for the reply to one second; after that recv fails and the time stays -1.
    timeval timeout{1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes)) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        ErrorString("Ping: Error setting socket options");
        close(fd);
        return finish(-1);
    }
    // Connecting fixes the peer, so send and recv below need no address.
    if (connect(fd, (const sockaddr*)&target, targetLength) != 0)
    {
        perror("Ping: Error during connect");
        close(fd);
        return finish(-1);
    }
    uint8_t packet[kPingPacketSize];
    BuildEchoRequest(ipv6, packet);
    // The clock starts just before the send, which keeps name resolution and socket setup out of
    // the measured time.
    uint32_t start = netkit::GetTimeMs();
    if (send(fd, packet, sizeof(packet), 0) != (ssize_t)sizeof(packet))
    {
        perror("Ping: Error sending ICMP packet");
        close(fd);
        return finish(-1);
    }
    uint8_t reply[kPingPacketSize];
    ssize_t got = recv(fd, reply, sizeof(reply), 0);
    // A failed recv keeps this -1 and still goes on to the common close and finish below.
    int32_t time = -1;
    if (got < 0)
        perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (got == 0)
    {
        perror("Ping: Nothing to receive");
        close(fd);
        return finish(-1);
    }
    else
        time = (int32_t)(netkit::GetTimeMs() - start);
    // A failed close is only logged; the measured time is stored all the same.
    if (close(fd) != 0)
        perror("Ping: Error closing socket");
    finish(time);
}
