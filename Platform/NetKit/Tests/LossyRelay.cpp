// The kit tests' lossy UDP relay on 127.0.0.1.
#include "Platform/NetKit/Tests/LossyRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netkit_test
{
LossyRelay::LossyRelay(uint16_t targetPort, uint32_t dropEvery, bool swapPairs)
    : m_TargetPort(targetPort), m_DropEvery(dropEvery), m_SwapPairs(swapPairs)
{
    m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(m_Socket, (sockaddr*)&address, sizeof(address));
    getsockname(m_Socket, (sockaddr*)&address, &length);
    m_Port = ntohs(address.sin_port);
}

LossyRelay::~LossyRelay() { close(m_Socket); }

void LossyRelay::Forward(const uint8_t* data, size_t length, bool toTarget)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(toTarget ? m_TargetPort : m_ClientPort);
    sendto(m_Socket, data, length, 0, (sockaddr*)&to, sizeof(to));
}

void LossyRelay::Pump()
{
    uint8_t buffer[65536];
    for (;;)
    {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t got = recvfrom(m_Socket, buffer, sizeof(buffer), MSG_DONTWAIT, (sockaddr*)&from, &fromLength);
        if (got < 0)
            return;
        bool toTarget = ntohs(from.sin_port) != m_TargetPort;
        if (toTarget)
            m_ClientPort = ntohs(from.sin_port);
        int side = toTarget ? 0 : 1;
        uint32_t count = ++m_Count[side];
        if (m_DropEvery && count % m_DropEvery == 0)
        {
            ++m_Dropped;
            continue;
        }
        if (m_SwapPairs && !m_Holding[side])
        {
            m_Held[side].assign(buffer, buffer + got);
            m_Holding[side] = true;
            continue;
        }
        Forward(buffer, (size_t)got, toTarget);
        if (m_Holding[side])
        {
            Forward(m_Held[side].data(), m_Held[side].size(), toTarget);
            m_Holding[side] = false;
        }
    }
}
}  // namespace netkit_test
