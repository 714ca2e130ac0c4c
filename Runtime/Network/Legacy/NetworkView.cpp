// Network views: membership in the manager's lists, scope book-keeping, the observed kinds,
// and sending and receiving states.
#include "Runtime/Network/Legacy/NetworkView.h"

#include <stdio.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// Ties one observed component to the network: the view is enrolled with the manager, its state is
// packed and sent to players, and arriving state is unpacked into a component. SendViewState sorts
// players by their scope and initial-state bits, ComposeState writes a header and calls
// SerializeObserved, and SendStateTo delivers directly or through the proxy. ReceiveViewState
// checks the message, then runs the same SerializeObserved with a reading packer, so one field
// order serves both directions. In reliable delta mode both ends keep the last state as a
// baseline, so an initial state has to arrive before updates are accepted.
class Animation;
class Rigidbody;

MORVA_ATTACH_CLASS(NetworkView, 148);

namespace network_view
{
// Tolerances handed to the packer with each value, so they belong to the comparison with the
// previous state. Rigidbody velocities share the position tolerance, and so does the Transform
// scale.
constexpr float kRigidbodyPositionDelta = 0.00001f;
constexpr float kRigidbodyRotationDelta = 0.0001f;
constexpr float kTransformPositionDelta = 0.00001f;
constexpr float kTransformRotationDelta = 0.0001f;
constexpr float kAnimationDelta = 0.01f;
constexpr uint8_t kStateChannel = 0;
constexpr int kLoadedAwakeBit = 1;

// Grows but never shrinks, so bits already recorded for other players stay. With 2 bits and index
// 5 the set becomes 6 bits long, and bits 2 to 5 take the fill value.
void GrowTo(DynamicBitset& bits, int index, bool fill)
{
    if ((size_t)index >= bits.GetBitCount())
        bits.Resize((size_t)index + 1, fill);
}
}  // namespace network_view

// A new view starts in reliable delta mode with both bit sets empty; they grow when a player's
// scope index is first used.
NetworkView::NetworkView(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_StateSynchronization(kSyncReliableDelta), m_Scope(kMemNetwork),
      m_InitialStateSent(kMemNetwork)
{
}

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    // The bit sets, the owner address and the delta baselines are not transferred here: they
    // describe a running session, not the saved object.
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}
MORVA_IMPLEMENT_TRANSFERS(NetworkView)

void NetworkView::Reset()
{
    Super::Reset();
    // An observed component that is already set is kept; without a game object there is no
    // Transform to fall back on.
    if (!m_Observed.Get() && GetGameObjectPtr())
        m_Observed = GetGameObject().QueryTransform();
}

// Enrols the view in the manager's list of awake views, which is separate from the list
// AddToManager uses. Without a manager nothing is enrolled or checked.
void NetworkView::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager)
        return;
    // Awake can run more than once for the same object; the flag keeps the view from being added
    // twice.
    if (!m_InAllViews)
    {
        manager->AddAwakeView(*this);
        m_InAllViews = true;
    }
    // Scene IDs are checked and handed out only while the world is not playing, and only for views
    // on active objects.
    if (GetGameObjectPtr() && GetGameObject().IsActiveInHierarchy() && !IsWorldPlaying())
        CheckSceneViewID(*manager);
    // Has to follow the check above, which may replace the whole ID with one whose level prefix is
    // still the default.
    if ((mode & network_view::kLoadedAwakeBit) && m_ViewID.type == NetworkViewID::kScene)
        m_ViewID.levelPrefix = (uint32_t)manager->GetLevelPrefix();
}

// Keeps a scene view ID that is non-zero and unique. An unset, non-scene or duplicate ID is
// replaced, and the two log calls tell a new object from a repaired one.
void NetworkView::CheckSceneViewID(NetworkManager& manager)
{
    bool unset = m_ViewID.id == 0 && m_ViewID.levelPrefix == 0 && m_ViewID.type == 0;
    if (!unset && m_ViewID.id != 0 && m_ViewID.type == NetworkViewID::kScene && !manager.HasOtherViewWithID(*this))
        return;
    if (unset)
        manager.NetLog(kNetworkInformational, GetInstanceID(), "Allocating scene view ID to new object");
    else
        LogString(("Fixing invalid scene view ID " + m_ViewID.ToString()).c_str());
    NetworkViewID next;
    next.type = NetworkViewID::kScene;
    // One above the highest ID in use cannot collide with an existing scene view: if the highest
    // is 7, this view gets 8.
    next.id = manager.GetHighestSceneViewID() + 1;
    m_ViewID = next;
}

// Stores the ID and works out which address owns it. Without a manager there is no allocator to
// ask, so the ID alone is stored.
void NetworkView::AssignViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager)
    {
        m_ViewID = viewID;
        return;
    }
    manager->NetLog(kNetworkFullTrace, 0, "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                    m_ViewID.ToString().c_str(), viewID.ToString().c_str());
    int32_t owner = manager->GetAllocator().FindOwner(viewID);
    // Stays unassigned when no branch below matches. On a client that means the view belongs to
    // someone else, and ReceiveViewState relies on this to tell the client's own views from remote
    // ones.
    m_OwnerAddress = netkit::kUnassignedSystemAddress;
    if (owner == manager->GetPlayerID())
        m_OwnerAddress = manager->GetPeer().GetLocalAddress();
    else if (manager->GetPeerType() == kServer)
        for (const NetworkPlayerRecord& record : manager->GetPlayers())
            if (record.playerID == owner)
                m_OwnerAddress = record.address;
    // Brings the scope bits to the manager's current index count; bits added here start in scope,
    // as in SetInScope and IsInScope.
    size_t scopes = manager->GetScopeIndexCount();
    if (m_Scope.GetBitCount() != scopes)
        m_Scope.Resize(scopes, true);
    m_ViewID = viewID;
}

// The manager was handed references to this view, so it must leave both lists before the object
// goes away.
void NetworkView::CleanupBeforeDestroy()
{
    if (NetworkManager* manager = GetNetworkManagerIfExists())
    {
        manager->RemoveView(*this);
        manager->RemoveAwakeView(*this);
    }
    m_InManagerList = m_InAllViews = false;
    Super::CleanupBeforeDestroy();
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager)
        return;
    // Removing first makes a repeated call harmless and lets a view move when its synchronization
    // mode has changed, since AddView is told whether the view synchronizes at all.
    manager->RemoveView(*this);
    manager->AddView(*this, m_StateSynchronization != kSyncOff);
    m_InManagerList = true;
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = GetNetworkManagerIfExists())
        manager->RemoveView(*this);
    m_InManagerList = false;
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    // Re-adding passes the new mode to the manager. A view that is not enrolled is left out,
    // because AddToManager would otherwise enrol it as a side effect.
    if (m_InManagerList)
        AddToManager();
}

void NetworkView::SetInScope(int index, bool inScope)
{
    network_view::GrowTo(m_Scope, index, true);
    m_Scope.Set((size_t)index, inScope);
}

// Not a pure query: asking about an index not seen before grows the set, and that player counts as
// in scope until SetInScope says otherwise.
bool NetworkView::IsInScope(int index)
{
    network_view::GrowTo(m_Scope, index, true);
    return m_Scope.Test((size_t)index);
}

void NetworkView::SetInitialStateSent(int index, bool sent)
{
    // Fills with false, the opposite of the scope bits: a player not seen before has not been sent
    // an initial state.
    network_view::GrowTo(m_InitialStateSent, index, false);
    m_InitialStateSent.Set((size_t)index, sent);
}

// With the bits gone, the next send treats each player as new and begins with an initial state
// again.
void NetworkView::ClearConnectionState()
{
    m_InitialStateSent.Resize(0);
    m_OwnerAddress = netkit::kUnassignedSystemAddress;
}

// [SECTION] Observed kinds
int NetworkView::SerializeObserved(BitstreamPacker& packer)
{
    // The result has three meanings that callers depend on: -1 when nothing is observed, 0 when
    // the kind is not supported, and 1 when it was handled, even if no data was written.
    Morva::Component* observed = m_Observed;
    if (!observed)
        return -1;
    if (observed->IsDerivedFrom(*::TypeOf<Rigidbody>()))
    {
        IPhysics* physics = GetIPhysics();
        // Rigidbody derives from Component alone: the pointer is the same object.
        Rigidbody& body = *reinterpret_cast<Rigidbody*>(observed);
        // When writing, the body fills this state; when reading, the packer does. Without a
        // physics module the fields still pass through the packer, so the stream is consumed in
        // the same order, but no body is touched.
        PhysicsBodyState state{};
        if (physics && !packer.IsReading())
            physics->GetBodyState(body, state);
        packer.Serialize(state.position, network_view::kRigidbodyPositionDelta);
        packer.Serialize(state.rotation, network_view::kRigidbodyRotationDelta);
        packer.Serialize(state.velocity, network_view::kRigidbodyPositionDelta);
        packer.Serialize(state.angularVelocity, network_view::kRigidbodyPositionDelta);
        if (physics && packer.IsReading())
            physics->SetBodyState(body, state);
        return 1;
    }
    if (observed->IsDerivedFrom(*::TypeOf<Transform>()))
    {
        Transform& transform = *static_cast<Transform*>(observed);
        // The current values are loaded even when reading, so the same three Serialize calls serve
        // both directions; only a reading packer writes the result back to the Transform.
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        packer.Serialize(position, network_view::kTransformPositionDelta);
        packer.Serialize(rotation, network_view::kTransformRotationDelta);
        packer.Serialize(scale, network_view::kTransformPositionDelta);
        if (packer.IsReading())
            transform.SetLocalPositionRotationAndScale(position, rotation, scale);
        return 1;
    }
    if (observed->IsDerivedFrom(*::TypeOf<Animation>()))
    {
        IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
        if (!provider)
            return 1;
        Animation& animation = *reinterpret_cast<Animation*>(observed);
        // The count comes from the local Animation and is not written to the stream, so both peers
        // need the same number of states in the same order for the records to line up.
        int count = provider->GetStateCount(animation);
        std::vector<AnimationStateNetworkRecord> records((size_t)(count > 0 ? count : 0));
        if (!packer.IsReading() && count > 0)
            provider->WriteStates(animation, records.data(), count);
        for (AnimationStateNetworkRecord& record : records)
        {
            // The record's enabled field goes through a bool so that the packer's bool overload is
            // used, and is stored back as 1 or 0 afterwards.
            bool enabled = record.enabled != 0;
            packer.Serialize(enabled);
            packer.Serialize(record.weight, network_view::kAnimationDelta);
            packer.Serialize(record.time, network_view::kAnimationDelta);
            record.enabled = enabled ? 1 : 0;
        }
        if (packer.IsReading() && count > 0)
            provider->ReadStates(animation, records.data(), count);
        return 1;
    }
    // An exact type match, unlike the IsDerivedFrom tests above; SerializeScript relies on it for
    // its cast.
    if (observed->GetTypeRecord() == ::TypeOf<ManagedBehaviour>())
        return SerializeScript(packer);
    return 0;
}

// Lets the script's own callback read or write the state through a managed stream object that
// wraps the packer. A missing callback or an inactive object still counts as handled, so it is not
// reported as an unsupported kind.
int NetworkView::SerializeScript(BitstreamPacker& packer)
{
    ManagedBehaviour& script = *static_cast<ManagedBehaviour*>(static_cast<Morva::Component*>(m_Observed));
    ScriptingMethod method = script.GetMethod(kScriptMethodOnSerializeNetworkView);
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    if (!method || !GetGameObjectPtr() || !GetGameObject().IsActiveInHierarchy() || !core || !core->bitStream)
        return 1;
    ScriptingObjectPtr stream = ScriptingObjectNew(core->bitStream);
    SetCachedNativePointer(stream, &packer);
    NetworkMessageInfo info = packer.GetInfo();
    ScriptingInvocation invocation(script.GetInstance(), method);
    invocation.logContext = script.GetInstanceID();
    invocation.AddObject(stream);
    // The callback may be declared with the stream alone or with the stream and the message info;
    // the info is passed only to the form with two parameters.
    if (ScriptingMethodGetParameterCount(method) == 2)
        invocation.AddStruct(&info);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(exception);
    // The packer belongs to the caller and is gone soon after this call, while a script may keep
    // the stream object. Clearing the pointer stops it from referring to a dead packer.
    SetCachedNativePointer(stream, nullptr);
    return 1;
}

// [SECTION] Sending
void NetworkView::ReportUnsupported(NetworkManager& manager)
{
    manager.NetLog(kNetworkErrorsOnly, GetInstanceID(),
                   "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                   m_Observed ? m_Observed->GetClassName() : "null");
}

// Builds a whole message: header, view ID, then the packed state. Returns whether the packer wrote
// anything, so the caller can skip an update without changes; supported is reported separately,
// because an unsupported kind also writes nothing.
bool NetworkView::ComposeState(netkit::BitStream& message, uint8_t id, const std::vector<uint8_t>* previous,
                               std::vector<uint8_t>& newState, bool& supported)
{
    // SendViewState uses one stream for the update and then the initial message, so the earlier
    // content has to go first.
    message.Reset();
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (manager && manager->GetPeerType() == kClient && manager->GetUseProxy())
        message.WriteU8(kNetIdProxyRelay);
    // ReceiveViewState reads this header back in the same order: timestamp marker, 64-bit
    // milliseconds, message ID, view ID.
    message.WriteU8(netkit::kIdTimestamp);
    message.WriteU64(netkit::GetTimeMs());
    message.WriteU8(id);
    WriteViewID(message, m_ViewID);
    newState.clear();
    bool delta = m_StateSynchronization == kSyncReliableDelta;
    // newState is collected only in delta mode, where it becomes the next baseline. Other modes
    // pass null and keep no baseline.
    BitstreamPacker packer(message, previous ? previous->data() : nullptr, previous ? previous->size() : 0,
                           delta ? &newState : nullptr, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    packer.SetInfo(info);
    supported = SerializeObserved(packer) != 0;
    return packer.HasWritten();
}

// Sends the state to target alone or, when broadcast is set, to the players other than target.
// Those who already have an initial state get an update; the rest get the full initial state.
void NetworkView::SendViewState(const netkit::SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager || m_StateSynchronization == kSyncOff)
        return;
    // A local copy: the two pointer lists below point into it, so it must outlive both sending
    // loops.
    std::vector<NetworkPlayerRecord> players = manager->GetPlayers();
    std::vector<const NetworkPlayerRecord*> updates, initials;
    bool client = manager->GetPeerType() == kClient;
    for (const NetworkPlayerRecord& record : players)
    {
        // In a broadcast the target is the one to leave out. With players A, B and C and target B,
        // a broadcast addresses A and C, and a plain send addresses B.
        bool addressed = broadcast ? record.address != target : record.address == target;
        // The group filter applies only when this peer is not a client; a client goes by the
        // address alone.
        if (!client && !(addressed && manager->IsGroupEnabledForPlayer(record.address, m_Group)))
            continue;
        if (client && !addressed)
            continue;
        if (!IsInScope(record.scopeIndex))
            continue;
        network_view::GrowTo(m_InitialStateSent, record.scopeIndex, false);
        if (m_InitialStateSent.Test((size_t)record.scopeIndex))
            updates.push_back(&record);
        else
        {
            initials.push_back(&record);
            m_InitialStateSent.Set((size_t)record.scopeIndex);
        }
    }
    bool delta = m_StateSynchronization == kSyncReliableDelta;
    // A delta makes sense only on top of the one before it, so delta mode needs reliable, ordered
    // delivery. Otherwise a lost state may simply be replaced by a later one.
    netkit::PacketReliability reliability = delta ? netkit::kReliableOrdered : netkit::kUnreliableSequenced;
    netkit::BitStream message;
    std::vector<uint8_t> newState;
    bool supported = true;
    if (!updates.empty())
    {
        bool written = ComposeState(message, kNetIdStateUpdate, delta ? &m_LastSentState : nullptr, newState, supported);
        if (!supported)
            return ReportUnsupported(*manager);
        if (written)
        {
            bool sent = false;
            for (const NetworkPlayerRecord* record : updates)
                sent |= SendStateTo(*manager, *record, message, reliability, "Failed to send relayed state update",
                                    "Failed to send state update",
                                    "Sending state update relay message through proxy, destination is %s");
            manager->NetLog(kNetworkFullTrace, 0, "Sending generic state update, broadcast %s, view ID '%s'\n",
                            broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            // The baseline moves on only if at least one send succeeded. If none did, the next
            // update is still compared with the older state and carries the change again.
            if (sent && delta)
                m_LastSentState = newState;
        }
    }
    if (!initials.empty())
    {
        // An empty baseline makes the packer write the state without reference to earlier ones,
        // which suits a player who has none. The receiver mirrors this by clearing its own
        // baseline.
        std::vector<uint8_t> nothing;
        ComposeState(message, kNetIdInitialState, delta ? &nothing : nullptr, newState, supported);
        if (!supported)
            return ReportUnsupported(*manager);
        // Initial states go out reliably and in order in every mode, while updates use the
        // reliability chosen above.
        for (const NetworkPlayerRecord* record : initials)
            SendStateTo(*manager, *record, message, netkit::kReliableOrdered, "Failed to send relayed initial update",
                        "Failed to send initial update",
                        "Sending initial state relay message through proxy, destination is %s");
        manager->NetLog(kNetworkFullTrace, 0, "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                        broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        if (delta)
            m_LastSentState = newState;
    }
}

// Delivers one composed message to one player and reports success. The texts come from the caller,
// so updates and initial states log differently; relayTrace is a format string that must take
// exactly one string, the address.
bool NetworkView::SendStateTo(NetworkManager& manager, const NetworkPlayerRecord& record, const netkit::BitStream& message,
                              netkit::PacketReliability reliability, const char* relayedFailure, const char* failure,
                              const char* relayTrace)
{
    if (!record.proxied)
    {
        if (manager.GetPeer().Send(message, netkit::kHighPriority, reliability, network_view::kStateChannel,
                                   record.address, false))
            return true;
        manager.NetLog(kNetworkErrorsOnly, 0, "%s", failure);
        return false;
    }
    char trace[160];
    snprintf(trace, sizeof(trace), relayTrace, record.address.ToString().c_str());
    manager.NetLog(kNetworkFullTrace, 0, "%s", trace);
    netkit::BitStream relayed;
    // The relay header names the final receiver, because the packet itself is addressed to the
    // proxy.
    NetworkManager::WriteRelayHeader(relayed, record.address);
    // Copies by bit count, not by bytes: the packed state need not end on a byte boundary.
    relayed.WriteBits(message.GetData(), message.GetNumberOfBitsUsed());
    if (manager.GetPeer().Send(relayed, netkit::kHighPriority, reliability, network_view::kStateChannel,
                               manager.GetProxyAddress(), false))
        return true;
    manager.NetLog(kNetworkErrorsOnly, 0, "%s", relayedFailure);
    return false;
}

// [SECTION] Receiving
void NetworkView::ReceiveViewState(netkit::BitStream& stream, const netkit::SystemAddress& sender)
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    if (!manager)
        return;
    uint8_t id = 0;
    uint64_t time = 0;
    stream.ReadU8(id);
    // The timestamp is optional. Without it the first byte already is the message ID and time
    // stays 0.
    if (id == netkit::kIdTimestamp)
    {
        stream.ReadU64(time);
        stream.ReadU8(id);
    }
    NetworkViewID viewID;
    if (!ReadViewID(stream, viewID))
    {
        manager->NetLog(kNetworkErrorsOnly, 0, "Unhandled message %d from %s", id, sender.ToString().c_str());
        return;
    }
    // The view ID in the message decides which view is updated; from here on the work is done on
    // that view, not on this one.
    NetworkView* view = manager->FindViewByID(viewID);
    if (!view)
    {
        manager->NetLog(kNetworkErrorsOnly, 0, "Received state update for view id' %s' but the NetworkView doesn't exist",
                        viewID.ToString().c_str());
        return;
    }
    NetworkPlayerRecord* record = manager->FindPlayerRecord(sender);
    // The mask holds one bit per group: for group 3, a mask of 8 shifted right by 3 gives 1, so
    // the state is accepted. A sender without a player record is turned away here as well.
    if (!record || !((record->incomingGroupMask >> view->m_Group) & 1u))
    {
        manager->NetLog(kNetworkInformational, 0,
                        "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                        viewID.ToString().c_str(), view->m_Group);
        return;
    }
    if (manager->GetPeerType() == kClient)
    {
        // On a client an assigned owner address means the view is its own, as set in AssignViewID;
        // its state is sent from here and must not be overwritten by an incoming one.
        if (view->m_OwnerAddress.IsAssigned())
        {
            manager->NetLog(kNetworkErrorsOnly, 0,
                            "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (sender != manager->GetServerAddress())
        {
            manager->NetLog(kNetworkErrorsOnly, 0,
                            "State update was received from someone else than the server. Packet was ignored. Sender "
                            "was %s",
                            sender.ToString().c_str());
            return;
        }
    }
    bool delta = view->m_StateSynchronization == kSyncReliableDelta;
    if (id == kNetIdInitialState)
    {
        // An initial state starts a new chain: the old baseline is dropped so that the packer
        // decodes against nothing, just as the sender encoded it.
        view->m_InitialStateReceived = true;
        view->m_LastReceivedState.clear();
    }
    else if (delta && !view->m_InitialStateReceived)
    {
        manager->NetLog(kNetworkErrorsOnly, 0,
                        "Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                        "message.\n",
                        viewID.ToString().c_str());
        return;
    }
    std::vector<uint8_t> newState;
    BitstreamPacker packer(stream, view->m_LastReceivedState.data(), view->m_LastReceivedState.size(), delta ? &newState : nullptr,
                           true);
    NetworkMessageInfo info;
    // Milliseconds become seconds, so 1500 gives 1.5; a message without a time gets -1, the same
    // as the default in NetworkMessageInfo.
    info.timestamp = time ? (double)time / 1000.0 : -1.0;
    info.sender = manager->FindPlayerID(sender);
    info.viewID = viewID;
    packer.SetInfo(info);
    int result = view->SerializeObserved(packer);
    if (result == 0)
    {
        manager->NetLog(kNetworkErrorsOnly, view->GetInstanceID(),
                        "Network View synchronization error. Received packet but the observed class is not supported "
                        "as a synchronization type");
        return;
    }
    if (result < 0)
    {
        LogString("Receiving state for an object whose network view exists but the observed object no longer exists");
        return;
    }
    manager->NetLog(kNetworkFullTrace, 0, "Received state update for view ID %s\n", viewID.ToString().c_str());
    // Reached only after the state was applied. The early returns above leave the old baseline in
    // place, and newState is filled only in delta mode.
    if (delta)
        view->m_LastReceivedState = newState;
}
