// State messages (127 and 128) of a network view: the first byte picks the state
// synchronisation (off, delta, full), the peer type and whether the observed transform is
// kept; the rest is split at the first 0xFE byte into an initial state and an update, both
// given to the view's receiver with their id bytes in front. Besides, the values part of the
// update read by the packer in delta mode against a transform state always leaves a state of
// the transform's exact size, however the bits run out.
#include <algorithm>
#include <vector>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_legacy_net_state
{
constexpr size_t kTransformStateBytes = (3 + 4 + 3) * 4;
constexpr uint8_t kSplit = 0xFE;

void Receive(uint8_t id, const uint8_t* data, size_t size, const netkit::SystemAddress& from)
{
    std::vector<uint8_t> message(size + 1);
    message[0] = id;
    std::copy(data, data + size, message.begin() + 1);
    netkit::BitStream stream(message.data(), (uint32_t)message.size());
    NetworkView::ReceiveViewState(stream, from);
}
}  // namespace fuzz_legacy_net_state

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_legacy_net_state;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    const uint8_t* split = std::find(data, data + size, kSplit);
    netkit::SystemAddress from;
    netkit::SystemAddress::FromString("127.0.0.1", 30001, from);

    NetworkManager* manager = NetworkManagerTest::MakeManager();
    SetGameManager(kNetworkManagerSlot, manager);
    NetworkManagerTest::SetPeerType(*manager, (flags & 4) ? kClient : kServer);
    NetworkManagerTest::SetServerAddress(*manager, from);
    NetworkPlayerRecord record;
    record.playerID = 1;
    record.address = from;
    NetworkManagerTest::AddPlayer(*manager, record);
    GameObject* viewed = CreateGameObjectWithComponents("Viewed", "Transform", "NetworkView", nullptr);
    NetworkView* view = viewed->QueryComponent<NetworkView>();
    view->SetViewID(NetworkViewID{0, 1, NetworkViewID::kAllocated});
    view->SetStateSynchronization(flags & 3);
    if (flags & 8)
        view->SetObserved(nullptr);

    Receive(kNetIdInitialState, data, (size_t)(split - data), from);
    const uint8_t* update = split < data + size ? split + 1 : split;
    Receive(kNetIdStateUpdate, update, (size_t)(data + size - update), from);

    std::vector<uint8_t> previous(kTransformStateBytes, 0x3F), next;
    netkit::BitStream values(update, (uint32_t)(data + size - update));
    BitstreamPacker packer(values, previous.data(), previous.size(), &next, true);
    Vector3f position(0, 0, 0), scale(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    packer.Serialize(position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(scale, 0.00001f);
    if (next.size() != kTransformStateBytes)
        fuzz::Fail("a transform state of the wrong size");

    DestroyObjectImmediate(viewed);
    SetGameManager(kNetworkManagerSlot, nullptr);
    NetworkManagerTest::DestroyManager(manager);
    return 0;
}
