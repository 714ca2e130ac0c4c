// State updates of 100 moving transforms through the legacy network layer (each view packs
// its delta state and sends it reliably through the kit to one client on 127.0.0.1, which
// drains it) against sending datagrams of the same sizes with plain sendto and draining them
// with recvfrom (aim: the layer at most 2x the plain sends' time per round of 100 updates).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// One round's updates in both benchmarks; each reports iterations * kViews items, so their
// per-item rates compare directly.
const int kViews = 100;

// Holds both ends of one loopback connection plus the viewed objects; bytes and messages add up
// what the client received until a caller resets them.
struct LayerSetup
{
    NetworkManager* server = nullptr;
    netkit::Peer client;
    std::vector<GameObject*> objects;
    uint64_t bytes = 0;
    uint64_t messages = 0;

    LayerSetup()
    {
        server = NetworkManagerTest::MakeManager();
        SetGameManager(kNetworkManagerSlot, server);
        NetworkManagerTest::StartServer(*server, 4, 0);
        client.Startup(1, 0);
        // The port is read back from the running server's peer, so StartServer has to come first.
        client.Connect("127.0.0.1", server->GetPeer().GetLocalAddress().port, "", 0);
        bool joined = false;
        // Server and client are both driven from this loop until the init reply arrives, for at
        // most 2000 passes with a 1 ms sleep in each.
        for (int i = 0; i < 2000 && !joined; ++i)
        {
            server->NetworkFrameUpdate();
            while (netkit::Packet* packet = client.Receive())
            {
                if (packet->data[0] == netkit::kIdConnectionRequestAccepted)
                {
                    const uint8_t init[] = {kNetIdClientInit, 0, 0, 0, 1};
                    client.Send(init, sizeof(init), netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                packet->systemAddress, false);
                }
                if (packet->data[0] == kNetIdClientInitReply)
                    joined = true;
                client.DeallocatePacket(packet);
            }
            server->NetworkFrameUpdate();
            netkit::SleepMs(1);
        }
        for (int i = 0; i < kViews; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Viewed", "Transform", "NetworkView", nullptr);
            // IDs run from 1 to 100, so each view has its own.
            go->QueryComponent<NetworkView>()->SetViewID(NetworkViewID{0, (uint32_t)i + 1, NetworkViewID::kAllocated});
            objects.push_back(go);
        }
    }

    // Pass a different frame each time: after the first round it is x alone that changes, from 6
    // to 7 say, while y stays i and z stays 0.
    void Round(int frame)
    {
        for (int i = 0; i < kViews; ++i)
        {
            objects[i]->QueryTransform()->SetLocalPosition(Vector3f((float)frame, (float)i, 0));
            objects[i]->QueryComponent<NetworkView>()->SendViewState(netkit::kUnassignedSystemAddress, true);
        }
        server->NetworkFrameUpdate();  // takes the acknowledgements
        // Takes what has already arrived and stops at null without waiting for all 100, so a late
        // message counts in a later round.
        while (netkit::Packet* packet = client.Receive())
        {
            bytes += packet->length;
            ++messages;
            client.DeallocatePacket(packet);
        }
    }
};

// Built on the first call, outside the timed loops, then shared by both benchmarks and by repeated
// runs of the same one.
LayerSetup& Layer()
{
    static LayerSetup setup;
    return setup;
}

void BM_StateUpdatesThroughTheLayer(benchmark::State& state)
{
    LayerSetup& layer = Layer();
    int frame = 0;
    layer.Round(frame++);  // initial states
    // Drops the initial states' counts, so that the average describes the later position changes.
    layer.bytes = layer.messages = 0;
    for (auto _ : state)
        layer.Round(frame++);
    state.counters["bytes_per_update"] = layer.messages ? (double)layer.bytes / (double)layer.messages : 0;
    state.counters["updates_received"] = (double)layer.messages;
    state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(BM_StateUpdatesThroughTheLayer)->Unit(benchmark::kMicrosecond);

void BM_SameBytesWithPlainSendto(benchmark::State& state)
{
    // The datagram size the layer sends for one transform update: the time-stamped header,
    // the packed ID and the changed position values.
    LayerSetup& layer = Layer();
    // Uses the counts left by the layer benchmark's last run, which is registered first; 3,050
    // bytes in 100 messages gives 30 by integer division. If that benchmark was filtered out,
    // messages is 0 and the fallback 30 applies.
    size_t size = layer.messages ? (size_t)(layer.bytes / layer.messages) : 30;
    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in address is still 0, so the system picks a free one; getsockname then writes it
    // into address, which sendto uses as its destination.
    bind(receiver, (sockaddr*)&address, sizeof(address));
    getsockname(receiver, (sockaddr*)&address, &length);
    std::vector<uint8_t> datagram(size, 0x5A);
    uint8_t buffer[2048];
    for (auto _ : state)
    {
        for (int i = 0; i < kViews; ++i)
            sendto(sender, datagram.data(), datagram.size(), 0, (sockaddr*)&address, sizeof(address));
        // The receiver blocks, so unlike Round an iteration ends only once 100 datagrams have been
        // read.
        int got = 0;
        while (got < kViews)
            if (recv(receiver, buffer, sizeof(buffer), 0) > 0)
                ++got;
    }
    close(sender);
    close(receiver);
    state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(BM_SameBytesWithPlainSendto)->Unit(benchmark::kMicrosecond);
}  // namespace
