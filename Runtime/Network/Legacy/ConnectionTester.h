#pragma once
// [SECTION] ConnectionTester: asks a connection tester server what kind of address this host
// has. Mode 1 is the NAT-type test (the answer 108 carries the NAT type), any other mode the
// address test (the tester answers 254, or connects back to the network manager's peer, which
// then sets status 2). A test that hears nothing for 60 s ends with -2. Times are kit-clock
// seconds. Main thread; the network manager polls it every frame.

#include <stdint.h>

#include "Platform/NetKit/NetKit.h"

class NetworkManager;

enum ConnectionTesterStatus : int32_t
{
    kTesterError = -2,
    kTesterUndetermined = -1,
    kTesterPublicAddressConnectable = 2,
    kTesterPublicAddressBlocked = 3,
};

class ConnectionTester
{
public:
    enum Mode : int32_t
    {
        kNotRunning = 0,
        kNatTypeTest = 1,
        kAddressTest = 2,
    };
    static constexpr double kTimeoutSeconds = 60;

    explicit ConnectionTester(const netkit::SystemAddress& tester);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts the own peer and connects to the tester; the test itself starts once connected.
    bool Start(int32_t mode);
    // Each frame: the time-out, then the tester's packets; the status.
    int32_t Poll(NetworkManager& manager);
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    const netkit::SystemAddress& GetAddress() const { return m_Address; }
    // Ends the test and shuts the own peer down.
    void Finish(int32_t status);

private:
    void StartTest(NetworkManager& manager);

    int32_t m_Status = kTesterUndetermined;
    int32_t m_Mode = kNotRunning;
    netkit::Peer m_Peer;
    netkit::SystemAddress m_Address;
    double m_StartTime = 0;
};
