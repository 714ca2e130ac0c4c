// One packet through the legacy network manager's dispatch table, as the frame update hands
// it over: the first byte picks a server or a client (whose server sent the packet) and
// whether a known player sent it; the rest is the packet. A join reply never gives the client
// more view-ID batches than the packet held indexes, and no packet adds more than one player.
#include <vector>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    netkit::Packet packet;
    netkit::SystemAddress::FromString("127.0.0.1", 30000, packet.systemAddress);
    packet.length = (uint32_t)(size - 1);
    packet.data = const_cast<uint8_t*>(data + 1);

    NetworkManager* manager = NetworkManagerTest::MakeManager();
    SetGameManager(kNetworkManagerSlot, manager);
    NetworkManagerTest::SetPeerType(*manager, (flags & 1) ? kClient : kServer);
    NetworkManagerTest::SetServerAddress(*manager, packet.systemAddress);
    if (flags & 2)
    {
        NetworkPlayerRecord record;
        record.playerID = 1;
        record.address = packet.systemAddress;
        NetworkManagerTest::AddPlayer(*manager, record);
    }
    GameObject* viewed = CreateGameObjectWithComponents("Viewed", "Transform", "NetworkView", nullptr);
    viewed->QueryComponent<NetworkView>()->SetViewID(NetworkViewID{0, (uint32_t)(flags >> 2), NetworkViewID::kAllocated});
    size_t playersBefore = manager->GetPlayers().size();

    manager->HandlePacket(packet);

    if (manager->GetPlayers().size() > playersBefore + 1)
        fuzz::Fail("one packet added more than one player");
    if (manager->GetAllocator().GetOwnBatches().size() * 32 > (size_t)packet.length * 8)
        fuzz::Fail("more view-ID batches than the packet held");
    DestroyObjectImmediate(viewed);
    SetGameManager(kNetworkManagerSlot, nullptr);
    NetworkManagerTest::DestroyManager(manager);
    return 0;
}
