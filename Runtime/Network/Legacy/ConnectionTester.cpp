// The connection tester: the test's start, its time-out and the tester's answers.
#include "Runtime/Network/Legacy/ConnectionTester.h"

#include "Platform/NetKit/Nat.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Network/Legacy/NetworkManager.h"

namespace connection_tester
{
constexpr uint8_t kChannel = 0;
constexpr uint32_t kShutdownMs = 200;
// NAT types 0 to 4 as statuses.
constexpr int32_t kNatTypeStatus[] = {2, 7, 8, 5, 6};

double Now()
{
    return netkit::GetTimeMs() / 1000.0;
}
}  // namespace connection_tester

ConnectionTester::ConnectionTester(const netkit::SystemAddress& tester) : m_Address(tester) {}

ConnectionTester::~ConnectionTester()
{
    m_Peer.Shutdown(0);
}

bool ConnectionTester::Start(int32_t mode)
{
    m_Mode = mode;
    m_Status = kTesterUndetermined;
    m_StartTime = connection_tester::Now();
    if (!m_Peer.IsActive() && !m_Peer.Startup(1, 0))
        return false;
    return m_Peer.Connect(m_Address.ToIpString().c_str(), m_Address.port, "", 0) == netkit::ConnectResult::kStarted;
}

void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    m_Mode = kNotRunning;
    m_Peer.Shutdown(connection_tester::kShutdownMs, connection_tester::kChannel, netkit::kLowPriority);
}

void ConnectionTester::StartTest(NetworkManager& manager)
{
    if (m_Mode == kNatTypeTest)
    {
        manager.NetLog(kNetworkInformational, 0, "Starting NAT connection test.");
        netkit::SendNatTypeRequest(m_Peer, m_Address);
        return;
    }
    int32_t port = manager.GetPeer().IsActive() ? manager.GetPeer().GetLocalAddress().port : 0;
    netkit::BitStream request;
    request.WriteU8(netkit::kIdTesterAddressRequest);
    request.WriteI32(port);
    m_Peer.Send(request, netkit::kHighPriority, netkit::kReliable, connection_tester::kChannel, m_Address, false);
    manager.NetLog(kNetworkInformational, 0, "Connection Tester requesting test on external IP and port %d", port);
}

int32_t ConnectionTester::Poll(NetworkManager& manager)
{
    if (m_Mode != kNotRunning && connection_tester::Now() - m_StartTime > kTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        Finish(kTesterError);
        return m_Status;
    }
    while (m_Mode != kNotRunning && m_Peer.IsActive())
    {
        netkit::Packet* packet = m_Peer.Receive();
        if (!packet)
            break;
        uint8_t id = packet->length ? packet->data[0] : 0;
        std::string from = packet->systemAddress.ToString();
        switch (id)
        {
            case netkit::kIdConnectionRequestAccepted:
                StartTest(manager);
                break;
            case netkit::kIdConnectionAttemptFailed:
                manager.NetLog(kNetworkInformational, 0, "Failed to connect to connection tester at %s", from.c_str());
                Finish(kTesterError);
                break;
            case netkit::kIdAlreadyConnected:
                manager.NetLog(kNetworkInformational, 0,
                               "Already connected to connection tester, attempting to trigger new test.");
                StartTest(manager);
                break;
            case netkit::kIdNoFreeIncomingConnections:
                manager.NetLog(kNetworkErrorsOnly, 0, "The connection tester is not accepting new connections, test finished.");
                Finish(kTesterError);
                break;
            case netkit::kIdDisconnectionNotification:
                manager.NetLog(kNetworkInformational, 0, "Disconnected from connection tester.");
                Finish(kTesterError);
                break;
            case netkit::kIdConnectionLost:
                manager.NetLog(kNetworkErrorsOnly, 0, "Lost connection to connection tester.");
                Finish(kTesterError);
                break;
            case netkit::kIdConnectionBanned:
                manager.NetLog(kNetworkInformational, 0, "The connection tester has banned this connection.");
                Finish(kTesterError);
                break;
            case netkit::kIdNatTypeResult:
            {
                uint8_t type = packet->length > 1 ? packet->data[1] : 0xFF;
                if (packet->length > 1 && type < sizeof(connection_tester::kNatTypeStatus) / sizeof(int32_t))
                    Finish(connection_tester::kNatTypeStatus[type]);
                else
                {
                    manager.NetLog(kNetworkErrorsOnly, 0, "Connection Tester returned invalid NAT type.");
                    Finish(kTesterError);
                }
                break;
            }
            case netkit::kIdTesterAddressBlocked:
                Finish(kTesterPublicAddressBlocked);
                break;
            default:
                manager.NetLog(kNetworkInformational, 0, "Received invalid message type %d from connection tester at %s", id,
                               from.c_str());
                break;
        }
        m_Peer.DeallocatePacket(packet);
    }
    return m_Status;
}
