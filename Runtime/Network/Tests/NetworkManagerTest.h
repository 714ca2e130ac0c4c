#pragma once
// The legacy network layer's test entry: does what the operations the player lacks would do
// (start a server, start a client's peer, set the state they set), feeds packets straight to
// the dispatch table, and records the layer's log lines and connection events. Nothing in
// the player reaches it.

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Network/Legacy/NetworkManager.h"

class GameObject;

struct NetworkManagerTest
{
    // A new manager (not in slot 13), Reset and awake; DestroyManager deletes it.
    static NetworkManager* MakeManager();
    static void DestroyManager(NetworkManager* manager);

    // Starts the peer on 127.0.0.1 (port 0: ephemeral), peer type 1, own player 0, with the
    // server's batches; "OnServerInitialized" with 0.
    static bool StartServer(NetworkManager& manager, uint32_t maxConnections, uint16_t port,
                            const char* password = "");
    // Starts a client's peer on an ephemeral port (the connect request starts it).
    static bool StartClientPeer(NetworkManager& manager);
    // Runs the dispatch table on one packet as the frame update would.
    static void Dispatch(NetworkManager& manager, const std::vector<uint8_t>& bytes, const netkit::SystemAddress& from);
    static void SetPeerType(NetworkManager& manager, int32_t type) { manager.m_PeerType = type; }
    static void AddPlayer(NetworkManager& manager, const NetworkPlayerRecord& record)
    {
        manager.m_Players.push_back(record);
    }
    static void SetMinimumViewIDs(NetworkManager& manager, int32_t minimum);
    // Frame updates of every manager (each in slot 13 while it updates) until done answers
    // true or limitMs pass; done's last answer.
    static bool PumpAll(const std::vector<NetworkManager*>& managers, const std::function<bool()>& done,
                        uint32_t limitMs = 3000);
    // The settings the operations the player lacks would make.
    static void UseProxy(NetworkManager& manager, const netkit::SystemAddress& proxy, const char* password)
    {
        manager.m_UseProxy = true;
        manager.m_ProxyAddress = proxy;
        manager.m_ProxyPassword = password;
    }
    static void UseNat(NetworkManager& manager, const netkit::SystemAddress& facilitator, const netkit::Guid& target)
    {
        manager.m_UseNat = true;
        manager.m_FacilitatorAddress = facilitator;
        manager.m_NatTarget = target;
        manager.m_Peer->AttachPlugin(manager.m_NatClient);
    }
    static void SetPunchTimeout(NetworkManager& manager, uint32_t ms) { manager.m_NatClient.SetPunchTimeoutMs(ms); }
    static void SetNatConnectPending(NetworkManager& manager, const char* password)
    {
        manager.m_NatConnectPending = true;
        manager.m_ConnectPassword = password;
    }
    // A tester of that address running the test of that mode.
    static void StartConnectionTest(NetworkManager& manager, const netkit::SystemAddress& tester, int32_t mode);
    static void SetLevelPrefix(NetworkManager& manager, int32_t prefix) { manager.m_LevelPrefix = prefix; }
    static void SetServerAddress(NetworkManager& manager, const netkit::SystemAddress& address)
    {
        manager.m_ServerAddress = address;
    }
};

// Records the layer's log lines ("E: text" for errors, "L: text" for plain lines) while it
// lives, and keeps them off standard output.
class NetworkLogCapture
{
public:
    NetworkLogCapture();
    ~NetworkLogCapture();
    NetworkLogCapture(const NetworkLogCapture&) = delete;
    NetworkLogCapture& operator=(const NetworkLogCapture&) = delete;
    bool Has(const std::string& line) const;
    std::vector<std::string> lines;
};

// A game object with a component that records the connection events it receives, as
// "OnPlayerConnected 3" (or the bare name for events without a value), in order.
class NetworkEventLog
{
public:
    NetworkEventLog();
    ~NetworkEventLog();
    NetworkEventLog(const NetworkEventLog&) = delete;
    NetworkEventLog& operator=(const NetworkEventLog&) = delete;
    const std::vector<std::string>& Events() const;
    void Clear();

private:
    GameObject* m_GameObject;
};
