#pragma once
// A UDP relay for the kit's tests: one client on one side, one fixed target on the other; it
// drops and swaps datagrams by a pattern so that resends, duplicates and ordering are seen.
#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace netkit_test
{
class LossyRelay
{
public:
    // dropEvery: every n-th datagram in each direction is lost (0: none); swapPairs: each
    // second datagram overtakes the one before it.
    LossyRelay(uint16_t targetPort, uint32_t dropEvery, bool swapPairs);
    ~LossyRelay();
    uint16_t Port() const { return m_Port; }
    void Pump();  // forwards what has arrived
    uint32_t Dropped() const { return m_Dropped; }

private:
    void Forward(const uint8_t* data, size_t length, bool toTarget);
    int m_Socket = -1;
    uint16_t m_Port = 0;
    uint16_t m_TargetPort;
    uint16_t m_ClientPort = 0;
    uint32_t m_DropEvery;
    bool m_SwapPairs;
    uint32_t m_Count[2] = {};
    uint32_t m_Dropped = 0;
    std::vector<uint8_t> m_Held[2];
    bool m_Holding[2] = {};
};
}  // namespace netkit_test
