// Remote calls: the call-name hook, receiving, relaying and buffering calls, the removal of
// buffered calls, the dispatch to script methods with their argument decoding, and network
// instantiation and destruction.
#include "Runtime/Network/Legacy/NetworkRPC.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/Instantiate.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Behaviour/ScriptDestruction.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace network_rpc
{
constexpr uint8_t kCallChannel = 0;
constexpr uint8_t kGameObjectItself = 255;
constexpr uint32_t kMaxStringBytes = 4096;  // with the terminator
constexpr uint32_t kArgumentSlotBytes = 24;  // the largest value argument: NetworkMessageInfo

const char* kInstantiateCall = "__RPCNetworkInstantiate";  // bound at the manager's construction
const char* kDestroyCall = "__RPCNetworkDestroy";

// Script caches may be built on the loading thread: the names are kept under a lock and bound
// to a manager's peer on the main thread only (its construction and frame update).
std::mutex g_CallNamesLock;
std::atomic<size_t> g_CallNameCount{0};

std::vector<std::string>& CallNames()
{
    static std::vector<std::string> names;
    return names;
}

void OnReceiveCall(void* user, netkit::BitStream& data, const netkit::RemoteCallContext& context)
{
    static_cast<NetworkManager*>(user)->ReceiveCall(context.name, data, context.packet.systemAddress,
                                                     context.timestamp);
}

uint64_t Now()
{
    return netkit::GetTimeMs();
}

bool Matches(const NetworkViewID& wanted, const NetworkViewID& entry)
{
    bool any = wanted.levelPrefix == 0 && wanted.id == 0 && wanted.type == 0;
    return any || wanted == entry;
}

// [SECTION] Argument decoding
enum ArgumentKind
{
    kArgBool,
    kArgInt,
    kArgFloat,
    kArgString,
    kArgPlayer,
    kArgViewID,
    kArgVector3,
    kArgQuaternion,
    kArgInfo,
    kArgArray,
    kArgUnsupported,
};

struct ElementKind
{
    ScriptingClassPtr klass;
    uint32_t size;
};

// The element classes arrays may hold, with their sizes in memory.
int ArrayElementKinds(ElementKind (&out)[8])
{
    const CommonScriptingClasses& common = GetManagedManager().GetCommonClasses();
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    out[0] = {common.boolean, 1};
    out[1] = {common.byteClass, 1};
    out[2] = {common.int32, 4};
    out[3] = {common.single, 4};
    out[4] = {core ? core->networkPlayer : nullptr, 4};
    out[5] = {core ? core->networkViewID : nullptr, (uint32_t)sizeof(NetworkViewID)};
    out[6] = {core ? core->vector3 : nullptr, 12};
    out[7] = {core ? core->quaternion : nullptr, 16};
    return 8;
}

ArgumentKind KindOf(ScriptingClassPtr klass, ElementKind& element)
{
    if (!klass)
        return kArgUnsupported;
    const CommonScriptingClasses& common = GetManagedManager().GetCommonClasses();
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    if (klass == common.boolean)
        return kArgBool;
    if (klass == common.int32)
        return kArgInt;
    if (klass == common.single)
        return kArgFloat;
    if (klass == common.string)
        return kArgString;
    if (core)
    {
        if (klass == core->networkPlayer)
            return kArgPlayer;
        if (klass == core->networkViewID)
            return kArgViewID;
        if (klass == core->vector3)
            return kArgVector3;
        if (klass == core->quaternion)
            return kArgQuaternion;
        if (klass == core->networkMessageInfo)
            return kArgInfo;
    }
    ElementKind kinds[8];
    int count = ArrayElementKinds(kinds);
    for (int i = 0; i < count; ++i)
        if (kinds[i].klass && ScriptingArrayClassOf(kinds[i].klass, 1) == klass)
        {
            element = kinds[i];
            return kArgArray;
        }
    return kArgUnsupported;
}

// An int32 count and count elements; the count is checked against the bits left first.
ScriptingArrayPtr ReadArray(BitstreamPacker& packer, netkit::BitStream& data, const ElementKind& element)
{
    int32_t count = 0;
    packer.Serialize(count);
    if (!packer.IsOk() || count < 0 || (uint64_t)count * element.size > data.GetNumberOfUnreadBits() / 8)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(element.klass, element.size, count);
    if (count > 0 && !data.ReadBytes(ScriptingArrayElementAddress(array, element.size, 0), (uint32_t)count * element.size))
        return nullptr;
    return array;
}

ScriptingStringPtr ReadString(netkit::BitStream& data)
{
    uint32_t start = data.GetReadOffset();
    uint16_t length = 0;
    if (!data.ReadU16(length) || (uint32_t)length + 1 > kMaxStringBytes || length > data.GetNumberOfUnreadBits() / 8)
    {
        data.SetReadOffset(start);
        return nullptr;
    }
    std::string text(length, '\0');
    data.ReadBytes(text.data(), length);
    return ScriptingStringNewWithLength(text.data(), text.size());
}

void ReportMismatch(ScriptingMethod method, ManagedBehaviour& script)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    core::string className = script.GetScriptClassName();
    char text[512];
    snprintf(text, sizeof(text),
             "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. "
             "'%s' of '%s'.",
             ScriptingMethodGetName(method), className.c_str());
    if (manager)
        manager->NetLog(kNetworkErrorsOnly, script.GetInstanceID(), "%s", text);
    else
        ErrorStringObject(text, script.GetInstanceID());
}

// Offers the call to one script: 1 taken, 0 not found there (go on), -1 the dispatch ends.
int OfferCall(ManagedBehaviour& script, const char* name, netkit::BitStream& data, uint32_t argumentsBit,
              const NetworkMessageInfo& info, bool& found)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    ScriptingClassPtr klass = script.GetClass();
    ScriptingMethod method = klass ? FindMethodByNameCached(klass, name) : ScriptingMethod();
    if (!method)
    {
        if (script.HasInstance())
            return 0;
        manager->NetLog(kNetworkErrorsOnly, script.GetInstanceID(),
                        "RPC call failed because the script couldn't be loaded. The function was '%s'.", name);
        return -1;
    }
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    if (!core || !core->rpc || !ScriptingMethodHasAttribute(method, core->rpc))
    {
        manager->NetLog(kNetworkErrorsOnly, script.GetInstanceID(),
                        "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need "
                        "to add the RPC attribute in front of the function declaration",
                        name, script.GetScriptClassName().c_str());
        return -1;
    }
    found = true;
    data.SetReadOffset(argumentsBit);
    return InvokeCallMethod(script, method, data, info) ? 1 : 0;
}
}  // namespace network_rpc

// [SECTION] Call names
void RegisterCallName(const char* name, uint8_t)
{
    std::lock_guard<std::mutex> lock(network_rpc::g_CallNamesLock);
    std::vector<std::string>& names = network_rpc::CallNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    network_rpc::g_CallNameCount = names.size();
}

size_t GetRegisteredCallNameCount()
{
    return network_rpc::g_CallNameCount.load();
}

void InstallNetworkCallHook(bool install)
{
    NetworkRPCHook = install ? &RegisterCallName : nullptr;
}

void ForEachRegisteredCallName(void (*visit)(const char* name, void* user), void* user)
{
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(network_rpc::g_CallNamesLock);
        names = network_rpc::CallNames();
    }
    for (const std::string& name : names)
        visit(name.c_str(), user);
}

void NetworkManager::BindRegisteredCallNames()
{
    size_t count = GetRegisteredCallNameCount();
    if (count == m_BoundCallNames)
        return;
    ForEachRegisteredCallName([](const char* name, void* user) { static_cast<NetworkManager*>(user)->BindCallName(name); },
                              this);
    m_BoundCallNames = count;
}

void NetworkManager::BindCallName(const char* name)
{
    if (m_Peer && !m_Peer->IsRemoteCallRegistered(name))
        m_Peer->RegisterRemoteCall(name, network_rpc::OnReceiveCall, this);
}

void NetworkManager::WriteRelayHeader(netkit::BitStream& stream, const netkit::SystemAddress& client)
{
    stream.WriteU8(kNetIdProxyServerInit);
    stream.WriteU32(~client.ip);
    stream.WriteU16(client.port);
}

// [SECTION] Receiving and relaying
void NetworkManager::ReceiveCall(const char* name, netkit::BitStream& data, const netkit::SystemAddress& sender,
                                 uint64_t timestampMs)
{
    NetworkViewID viewID;
    uint8_t mode = 0;
    if (!ReadViewID(data, viewID) || !data.ReadBits(&mode, kRPCModeBits))
    {
        NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", netkit::kIdRemoteCall, sender.ToString().c_str());
        return;
    }
    mode >>= 8 - kRPCModeBits;  // bits are read into the top of the byte
    std::string senderText = sender.ToString();
    NetLog(kNetworkFullTrace, 0, "Received RPC '%s'- mode %d - sender %s", name, mode & kRPCModeMask,
           senderText.c_str());
    bool targeted = false;
    if ((mode & kRPCModeMask) == kRPCTarget && data.ReadBit(targeted) && targeted)
    {
        uint32_t target = 0;
        if (!data.ReadU32(target))
        {
            NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", netkit::kIdRemoteCall, senderText.c_str());
            return;
        }
        NetLog(kNetworkFullTrace, 0, "Relay RPC to specifc target - player ID %s", std::to_string(target).c_str());
        netkit::BitStream relayed;
        WriteViewID(relayed, viewID);
        uint8_t modeBits = (uint8_t)(mode << (8 - kRPCModeBits));
        relayed.WriteBits(&modeBits, kRPCModeBits);
        relayed.WriteBit(false);
        uint32_t rest = data.GetNumberOfUnreadBits();
        std::vector<uint8_t> bits((rest + 7) / 8);
        data.ReadBits(bits.data(), rest);
        relayed.WriteBits(bits.data(), rest);
        RelayCallToPlayer(name, relayed, (int32_t)target);
        return;
    }
    uint32_t argumentsBit = data.GetReadOffset();
    NetworkView* view = FindViewByID(viewID);
    if (!view)
    {
        NetLog(kNetworkErrorsOnly, 0, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
               name, viewID.ToString().c_str());
        return;
    }
    NetworkPlayerRecord* record = FindPlayerRecord(sender);
    if (!record || !((record->incomingGroupMask >> view->GetGroup()) & 1u))
    {
        NetLog(kNetworkInformational, 0, "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    RelayCall(name, mode, viewID, view->GetGroup(), timestampMs, sender, data);
    NetworkMessageInfo info;
    info.timestamp = (double)timestampMs / 1000.0;
    info.sender = record->playerID;
    info.viewID = viewID;
    DispatchCallToScripts(view->GetGameObject(), name, data, argumentsBit, info);
}

void NetworkManager::RelayCall(const char* name, uint8_t mode, const NetworkViewID& viewID, int32_t group,
                               uint64_t timestampMs, const netkit::SystemAddress& sender,
                               const netkit::BitStream& data)
{
    NetLog(kNetworkFullTrace, 0, "Relay RPC - name: %s - mode %d - sender %s", name, mode & kRPCModeMask,
           sender.ToString().c_str());
    if (m_PeerType != kServer)
        return;
    uint8_t low = mode & kRPCModeMask;
    if (low == kRPCOthers || low == kRPCAll)
        SendCallToOthers(name, data, netkit::kHighPriority, sender, &timestampMs, group);
    if (mode & kRPCBuffered)
        AddBufferedCall(name, FindPlayerID(sender), viewID, group, data);
}

bool NetworkManager::SendCallTo(const NetworkPlayerRecord& player, const char* name, const netkit::BitStream& data,
                                netkit::PacketPriority priority, const uint64_t* timestampMs)
{
    if (!player.proxied)
        return m_Peer->CallRemote(name, data, priority, netkit::kReliableOrdered, network_rpc::kCallChannel,
                                  player.address, false, timestampMs);
    netkit::BitStream message;
    WriteRelayHeader(message, player.address);
    netkit::Peer::ComposeRemoteCall(message, name, data, timestampMs);
    return m_Peer->Send(message, priority, netkit::kReliableOrdered, network_rpc::kCallChannel, m_ProxyAddress, false);
}

void NetworkManager::SendCallToOthers(const char* name, const netkit::BitStream& data, netkit::PacketPriority priority,
                                      const netkit::SystemAddress& sender, const uint64_t* timestampMs, int32_t group)
{
    std::vector<NetworkPlayerRecord> players = m_Players;
    for (const NetworkPlayerRecord& player : players)
    {
        if (player.address == sender || !((player.outgoingGroupMask >> (group & 31)) & 1u) || player.disconnected)
            continue;
        if (!SendCallTo(player, name, data, priority, timestampMs))
            NetLog(kNetworkErrorsOnly, 0,
                   player.proxied ? "Couldn't send RPC function '%s' through proxy\n" : "Couldn't send RPC function '%s'\n",
                   name);
    }
}

void NetworkManager::RelayCallToPlayer(const char* name, const netkit::BitStream& data, int32_t playerID)
{
    const NetworkPlayerRecord* target = nullptr;
    for (const NetworkPlayerRecord& player : m_Players)
        if (player.playerID == playerID)
            target = &player;
    if (!target)
    {
        NetLog(kNetworkErrorsOnly, 0, "Couldn't relay RPC call '%s' because the player %d is not connected", name,
               playerID);
        return;
    }
    if (target->proxied)
        NetLog(kNetworkFullTrace, 0, "Server sending proxied relay specific target RPC '%s' to %s", name,
               target->address.ToString().c_str());
    uint64_t now = network_rpc::Now();
    if (!SendCallTo(*target, name, data, netkit::kHighPriority, &now))
        NetLog(kNetworkErrorsOnly, 0, "Couldn't relay RPC call '%s'", name);
}

// [SECTION] The RPC buffer
void NetworkManager::AddBufferedCall(const char* name, int32_t senderPlayerID, const NetworkViewID& viewID,
                                     int32_t group, const netkit::BitStream& data)
{
    BufferedRPC entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.senderPlayerID = senderPlayerID;
    entry.group = group;
    entry.data.WriteBits(data.GetData(), data.GetNumberOfBitsUsed());
    m_RPCBuffer.push_back(std::move(entry));
    NetLog(kNetworkInformational, 0, "Added RPC '%s' to buffer.", name);
}

void NetworkManager::ReplayBufferedCalls(const NetworkPlayerRecord& player)
{
    uint64_t now = network_rpc::Now();
    for (const BufferedRPC& entry : m_RPCBuffer)
        if (!SendCallTo(player, entry.name.c_str(), entry.data, netkit::kHighPriority, &now))
            NetLog(kNetworkErrorsOnly, 0,
                   player.proxied ? "Couldn't send buffered RPCs to proxied client" : "Couldn't send buffered RPCs to client");
}

void NetworkManager::RemoveBufferedCalls(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        netkit::BitStream message;
        message.WriteU8(kNetIdRemoveRPCs);
        message.WriteI32(playerID);
        WriteViewID(message, viewID);
        message.WriteU32(groupMask);
        if (m_Peer->Send(message, netkit::kHighPriority, netkit::kReliableOrdered, network_rpc::kCallChannel,
                         m_ServerAddress, false))
            NetLog(kNetworkInformational, 0, "Sent remove RPCs player command to server");
        else
            NetLog(kNetworkErrorsOnly, 0, "Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    for (size_t i = 0; i < m_RPCBuffer.size();)
    {
        const BufferedRPC& entry = m_RPCBuffer[i];
        if (((groupMask >> (entry.group & 31)) & 1u) && network_rpc::Matches(viewID, entry.viewID) &&
            (playerID == -1 || playerID == entry.senderPlayerID))
        {
            NetLog(kNetworkInformational, 0, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                   entry.name.c_str(), entry.viewID.ToString().c_str(), entry.senderPlayerID, entry.group);
            m_RPCBuffer.erase(m_RPCBuffer.begin() + (ptrdiff_t)i);
            ++removed;
            continue;
        }
        ++i;
    }
    NetLog(kNetworkInformational, 0, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::OnRemoveRPCs(const netkit::Packet& packet)
{
    netkit::BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    int32_t player = 0;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    if (!in.ReadI32(player) || !ReadViewID(in, viewID) || !in.ReadU32(groupMask))
    {
        NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", kNetIdRemoveRPCs,
               packet.systemAddress.ToString().c_str());
        return;
    }
    RemoveBufferedCalls(player, viewID, groupMask);
}

// [SECTION] Network instantiation and destruction
namespace network_rpc
{
// Views of the object in component order, then of each child in order.
void CollectViews(GameObject& gameObject, std::vector<NetworkView*>& out)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component && component->Is<NetworkView>())
            out.push_back(static_cast<NetworkView*>(component));
    }
    if (Transform* transform = gameObject.QueryTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            CollectViews(transform->GetChild(i).GetGameObject(), out);
}

void CallOnNetworkInstantiate(GameObject& gameObject, const NetworkMessageInfo& info)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component || component->GetTypeRecord() != ::TypeOf<ManagedBehaviour>())
            continue;
        ManagedBehaviour& script = *static_cast<ManagedBehaviour*>(component);
        if (!script.HasInstance())
        {
            if (manager)
                manager->NetLog(kNetworkErrorsOnly, 0, "Network instantiated object, %s, has a missing script component attached",
                                gameObject.GetName());
            continue;
        }
        ScriptingMethod method = script.GetMethod(kScriptMethodOnNetworkInstantiate);
        if (!method)
            continue;
        netkit::BitStream empty;
        InvokeCallMethod(script, method, empty, info);
    }
    if (Transform* transform = gameObject.QueryTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            CallOnNetworkInstantiate(transform->GetChild(i).GetGameObject(), info);
}
}  // namespace network_rpc

void NetworkManager::OnNetworkInstantiate(netkit::BitStream& data, const netkit::SystemAddress& sender,
                                          uint64_t timestampMs)
{
    int32_t group = 0;
    const NetworkPlayerRecord* record = FindPlayerRecord(sender);
    if (!data.ReadI32(group) || !record || !((record->incomingGroupMask >> (group & 31)) & 1u))
    {
        NetLog(kNetworkInformational, 0, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    data.ResetReadPointer();
    if (!InstantiateFromCall(data, sender, timestampMs))
        return;
    RelayCall(network_rpc::kInstantiateCall, kRPCInstantiateMode, NetworkViewID(), group, timestampMs, sender, data);
}

bool NetworkManager::InstantiateFromCall(netkit::BitStream& data, const netkit::SystemAddress& sender,
                                         uint64_t timestampMs)
{
    BitstreamPacker packer(data, nullptr, 0, nullptr, true);
    int32_t group = 0, viewCount = 0;
    GUID guid;
    uint8_t componentIndex = 0;
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    packer.Serialize(group);
    for (int i = 0; i < 4; ++i)
    {
        int32_t word = 0;
        packer.Serialize(word);
        guid.data[i] = (uint32_t)word;
    }
    packer.Serialize(componentIndex);
    packer.Serialize(position, 0);
    packer.Serialize(rotation, 0);
    packer.Serialize(viewCount);
    // Every packed view ID takes at least 16 bits: a larger count cannot be in the call.
    if (!packer.IsOk() || viewCount < 0 || (uint32_t)viewCount > data.GetNumberOfUnreadBits() / 16)
    {
        NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", netkit::kIdRemoteCall, sender.ToString().c_str());
        return false;
    }
    std::vector<NetworkViewID> viewIDs((size_t)viewCount);
    for (NetworkViewID& viewID : viewIDs)
        packer.Serialize(viewID);
    if (!packer.IsOk())
    {
        NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", netkit::kIdRemoteCall, sender.ToString().c_str());
        return false;
    }

    auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetLog(kNetworkErrorsOnly, 0,
               "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return false;
    }
    GameObject* prefab = found->second;
    if (!prefab)
    {
        NetLog(kNetworkErrorsOnly, 0, "Network.Instantiate sent component but found asset is not a prefab.");
        return false;
    }
    Object* source = prefab;
    if (componentIndex != network_rpc::kGameObjectItself)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            NetLog(kNetworkErrorsOnly, 0, "Network.Instantiate component index is out of bounds.");
            return false;
        }
        source = prefab->GetComponentPtrAtIndex(componentIndex);
    }

    RemapTable table;
    Object* clone = CloneObjectImpl(*source, nullptr, table);
    if (!clone)
        return false;
    GameObject& cloneObject = clone->Is<GameObject>() ? *static_cast<GameObject*>(clone)
                                                      : static_cast<Morva::Component*>(clone)->GetGameObject();
    std::vector<NetworkView*> views;
    network_rpc::CollectViews(cloneObject, views);
    size_t next = 0;
    for (NetworkView* view : views)
    {
        if (next == viewIDs.size())
            break;
        view->AssignViewID(viewIDs[next++]);
    }
    if (next != viewIDs.size() || views.size() != viewIDs.size())
        NetLog(kNetworkErrorsOnly, 0, "Network.Instantiate received non-matching number of view id's as contained in prefab");

    InstanceID cloneID = cloneObject.GetInstanceID();
    AwakeClones(clone, table);
    GameObject* awake = static_cast<GameObject*>(Object::IDToPointer(cloneID));
    if (!awake)
        return true;
    if (Transform* transform = awake->QueryTransform())
    {
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    NetworkMessageInfo info;
    info.timestamp = (double)timestampMs / 1000.0;
    info.sender = FindPlayerID(sender);
    network_rpc::CallOnNetworkInstantiate(*awake, info);
    return true;
}

void NetworkManager::OnNetworkDestroy(netkit::BitStream& data, const netkit::SystemAddress& sender)
{
    NetworkViewID viewID;
    ReadViewID(data, viewID);
    NetLog(kNetworkFullTrace, 0, "Network destroying view ID '%s'", viewID.ToString().c_str());
    int32_t group = 0;
    if (NetworkView* view = FindViewByID(viewID))
    {
        group = view->GetGroup();
        DestroyObjectDelayed(view->GetGameObject().GetInstanceID(), -1.0f);
    }
    else
        NetLog(kNetworkErrorsOnly, 0,
               "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
               viewID.ToString().c_str());
    if (m_PeerType == kServer)
        SendCallToOthers(network_rpc::kDestroyCall, data, netkit::kHighPriority, sender, nullptr, group);
}

// [SECTION] Dispatch to scripts
void DispatchCallToScripts(GameObject& gameObject, const char* name, netkit::BitStream& data, uint32_t argumentsBit,
                           const NetworkMessageInfo& info)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager)
        return;
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component || component->GetTypeRecord() != ::TypeOf<ManagedBehaviour>())
            continue;
        int result = network_rpc::OfferCall(*static_cast<ManagedBehaviour*>(component), name, data, argumentsBit, info, found);
        if (result != 0)
            return;
    }
    if (!found)
        manager->NetLog(kNetworkErrorsOnly, 0,
                        "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
                        gameObject.GetName());
}

bool InvokeCallMethod(ManagedBehaviour& script, ScriptingMethod method, netkit::BitStream& data,
                      const NetworkMessageInfo& info)
{
    using namespace network_rpc;
    ScriptingObjectPtr instance = script.GetInstance();
    int32_t count = ScriptingMethodGetParameterCount(method);
    if (!instance || count > ScriptingInvocation::kMaxArguments)
    {
        ReportMismatch(method, script);
        return false;
    }
    alignas(8) uint8_t slots[ScriptingInvocation::kMaxArguments][kArgumentSlotBytes];
    ScriptingInvocation invocation(instance, method);
    invocation.logContext = script.GetInstanceID();
    BitstreamPacker packer(data, nullptr, 0, nullptr, true);
    for (int32_t i = 0; i < count; ++i)
    {
        ElementKind element{};
        ArgumentKind kind = KindOf(ScriptingClassFromType(ScriptingMethodGetParameterType(method, i)), element);
        void* slot = slots[i];
        bool ok = true;
        switch (kind)
        {
            case kArgBool:
            {
                bool value = false;
                packer.Serialize(value);
                invocation.AddBoolean(value);
                break;
            }
            case kArgInt:
            case kArgPlayer:
            {
                int32_t value = 0;
                packer.Serialize(value);
                if (kind == kArgInt)
                    invocation.AddInt(value);
                else
                {
                    memcpy(slot, &value, sizeof(value));
                    invocation.AddStruct(slot);
                }
                break;
            }
            case kArgFloat:
            {
                float value = 0;
                packer.Serialize(value, 0);
                invocation.AddFloat(value);
                break;
            }
            case kArgString:
            {
                ScriptingStringPtr text = ReadString(data);
                ok = text != nullptr;
                invocation.AddManagedString(text);
                break;
            }
            case kArgViewID:
            {
                NetworkViewID value;
                packer.Serialize(value);
                memcpy(slot, &value, sizeof(value));
                invocation.AddStruct(slot);
                break;
            }
            case kArgVector3:
            {
                Vector3f value(0, 0, 0);
                packer.Serialize(value, 0);
                memcpy(slot, &value, sizeof(value));
                invocation.AddStruct(slot);
                break;
            }
            case kArgQuaternion:
            {
                Quaternionf value = Quaternionf::identity;
                packer.Serialize(value, 0);
                memcpy(slot, &value, sizeof(value));
                invocation.AddStruct(slot);
                break;
            }
            case kArgInfo:
                memcpy(slot, &info, sizeof(info));
                invocation.AddStruct(slot);
                break;
            case kArgArray:
            {
                ScriptingArrayPtr array = ReadArray(packer, data, element);
                ok = array != nullptr;
                invocation.AddArray(array);
                break;
            }
            case kArgUnsupported:
                ok = false;
                break;
        }
        if (!ok || !packer.IsOk())
        {
            ReportMismatch(method, script);
            return false;
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(exception);
    if (exception)
        return false;
    StartCoroutineFromResult(script, method, result);
    return true;
}
