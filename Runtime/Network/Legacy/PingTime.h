#pragma once
// [SECTION] PingTime and the ping thread of the legacy network layer: an ICMP echo round trip
// to one address, measured on a thread of its own (the network manager runs one at a time).
// The record is shared by the queue (or whoever asked) and the thread, each holding a
// reference; its time (ms, -1 unknown) and done flag are read and written under its mutex.
// Every way the thread ends leaves the record done, with time -1 when nothing was measured.
//
// Echo request: 64 bytes, type 8 (IPv4) or 128 (IPv6), code 0, the internet checksum over
// the 64 bytes (IPv4 only), identifier and sequence 0, 56 bytes of 'X'; sent over a datagram
// ICMP socket (which the kernel may refuse by net.ipv4.ping_group_range).

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <mutex>
#include <string>

class PingTime
{
public:
    explicit PingTime(const std::string& address) : m_Address(address) {}
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    int32_t GetTime();
    bool IsDone();
    std::string GetAddress();
    void Store(int32_t time, bool done);

private:
    ~PingTime() = default;

    std::mutex m_Lock;
    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_Address;
    std::atomic<int32_t> m_References{1};
};

constexpr size_t kPingPacketSize = 64;

// RFC 1071's one's-complement sum, folded and inverted.
uint16_t InternetChecksum(const uint8_t* data, size_t length);
void BuildEchoRequest(bool ipv6, uint8_t (&packet)[kPingPacketSize]);

// The thread's body: measures and stores the time, then releases the thread's reference.
void PingThreadMain(PingTime* record);

// Where the thread gets its socket (socket(2) unless a test forces a failure).
typedef int (*PingSocketOpener)(int domain, int type, int protocol);
void SetPingSocketOpenerForTests(PingSocketOpener opener);
