// The ping thread: its checksum, the echo request, and how each way it ends leaves the record.
#include <gtest/gtest.h>

#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/PingTime.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"

namespace legacy_ping_tests
{
// The example bytes are summed as big-endian 16-bit words: 0x0001 + 0xF203 + 0xF4F5 + 0xF6F7 =
// 0x2DDF0, and folding the carry 2 back in gives 0xDDF2. The checksum is the complement of that,
// 0x220D. The casts are needed because ~ works on an int and would otherwise give a negative
// number to compare with.
TEST(LegacyPing, TheChecksumOfRfc1071sWorkedExample)
{
    const uint8_t example[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ((uint16_t)~0xDDF2, InternetChecksum(example, sizeof(example)));
    // A last byte without a partner counts as the high half of a word, so 0x01 is summed as
    // 0x0100.
    const uint8_t odd[] = {0x01};
    EXPECT_EQ((uint16_t)~0x0100, InternetChecksum(odd, 1));
}

TEST(LegacyPing, TheEchoRequestChecksIn)
{
    uint8_t packet[kPingPacketSize];
    BuildEchoRequest(false, packet);
    EXPECT_EQ(8, packet[0]);
    EXPECT_EQ(0, packet[1]);
    EXPECT_EQ(0, packet[4] | packet[5] | packet[6] | packet[7]);
    EXPECT_EQ('X', packet[8]);
    EXPECT_EQ('X', packet[63]);
    EXPECT_EQ(0, InternetChecksum(packet, sizeof(packet))) << "a packet with its checksum sums to all ones";
    // The same buffer is filled again, so the zeros expected in bytes 2 and 3 also prove that the
    // first packet's checksum was overwritten. For ICMPv6 the kernel fills in the checksum itself.
    BuildEchoRequest(true, packet);
    EXPECT_EQ(128, packet[0]);
    EXPECT_EQ(0, packet[2] | packet[3]);
}

bool DatagramIcmpAllowed()
{
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Runs one ping through the manager's frame update and waits for the record to be done.
bool PingThroughManager(PingTime& record)
{
    NetworkManager* manager = NetworkManagerTest::MakeManager();
    manager->QueuePing(record);
    uint32_t start = netkit::GetTimeMs();
    // The limit keeps a ping that doesn't end from hanging the test. The unsigned subtraction
    // gives the right elapsed time even if the millisecond counter wraps.
    while (!record.IsDone() && netkit::GetTimeMs() - start < 5000)
    {
        manager->NetworkFrameUpdate();
        netkit::SleepMs(1);
    }
    NetworkManagerTest::DestroyManager(manager);  // joins the thread
    return record.IsDone();
}

TEST(LegacyPing, ALoopbackPingEndsDoneWithATime)
{
    if (!DatagramIcmpAllowed())
        GTEST_SKIP() << "datagram ICMP sockets are refused here (net.ipv4.ping_group_range)";
    PingTime* record = new PingTime("127.0.0.1");
    ASSERT_TRUE(PingThroughManager(*record));
    EXPECT_GE(record->GetTime(), 0);
    record->Release();
}

int RefuseSocket(int, int, int)
{
    // Fails the way socket() does, with -1 and a reason in errno.
    errno = EACCES;
    return -1;
}

struct EndCase
{
    const char* name;
    const char* address;
    bool refuseSocket;
    const char* error;
};

class LegacyPingEnds : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(LegacyPingEnds, EveryFailureEndsDoneWithMinusOne)
{
    const EndCase& c = GetParam();
    if (c.refuseSocket)
        SetPingSocketOpenerForTests(&RefuseSocket);
    PingTime* record = new PingTime(c.address);
    NetworkLogCapture log;
    bool done = PingThroughManager(*record);
    // The opener is put back before the checks, or later pings in this process would be refused
    // too.
    SetPingSocketOpenerForTests(nullptr);
    EXPECT_TRUE(done);
    EXPECT_EQ(-1, record->GetTime());
    EXPECT_TRUE(log.Has(std::string("E: ") + c.error)) << c.error;
    record->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyPingEnds,
    ::testing::Values(EndCase{"Empty", "", false, "No IP present in PingTime structure."},
                      EndCase{"Unresolvable", "not an address..", false, "Incorrectly formatted IP address."},
                      EndCase{"Mapped", "::ffff:127.0.0.1", false,
                              "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses."},
                      EndCase{"NoSocket", "127.0.0.1", true, "Cannot open socket"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace legacy_ping_tests
