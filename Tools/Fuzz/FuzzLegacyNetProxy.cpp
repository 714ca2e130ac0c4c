// The proxy server's messages to a game server: the first byte picks 135 (a client's message
// relayed, the input then the relayed address and the client's message) or 136 (the answer to
// the server's relay request), the rest follows the id. A relayed join registers at most one
// player, proxied, at the address the message named.
#include <vector>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> message(data, data + size);
    message[0] = (data[0] & 1) ? kNetIdProxyServerReply : kNetIdProxyMessage;
    netkit::Packet packet;
    netkit::SystemAddress::FromString("127.0.0.1", 10746, packet.systemAddress);
    packet.length = (uint32_t)message.size();
    packet.data = message.data();

    NetworkManager* manager = NetworkManagerTest::MakeManager();
    SetGameManager(kNetworkManagerSlot, manager);
    NetworkManagerTest::SetPeerType(*manager, kServer);
    NetworkManagerTest::UseProxy(*manager, packet.systemAddress, "");
    manager->HandlePacket(packet);
    const std::vector<NetworkPlayerRecord>& players = manager->GetPlayers();
    if (players.size() > 1)
        fuzz::Fail("one relayed message added more than one player");
    if (players.size() == 1)
    {
        netkit::BitStream in(message.data(), (uint32_t)message.size());
        uint32_t inverted = 0;
        uint16_t port = 0;
        in.IgnoreBits(8);
        in.ReadU32(inverted);
        in.ReadU16(port);
        if (!players[0].proxied || players[0].address.ip != ~inverted || players[0].address.port != port)
            fuzz::Fail("a relayed join registered another address");
    }
    SetGameManager(kNetworkManagerSlot, nullptr);
    NetworkManagerTest::DestroyManager(manager);
    return 0;
}
