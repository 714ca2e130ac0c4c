#pragma once
// [SECTION] NetworkView (class 148, a Behaviour): the network identity of a game object and
// the state synchronisation of one observed component. The owner sends the observed state at
// the manager's send rate (update 127, or the initial state 128 to a player that has none
// yet); the others apply it. Observed kinds, tried in order: Rigidbody (through IPhysics),
// Transform (local position, rotation, scale), Animation (through the animation module's
// state provider), a script (its "OnSerializeNetworkView" gets a managed MorvaEngine.BitStream
// whose first field points at the packer for the length of the call, and the call's
// NetworkMessageInfo). The values go through BitstreamPacker; m_StateSynchronization 1 packs
// against the last state (reliable, ordered), any other non-zero value sends full states
// (unreliable, sequenced), 0 never sends.
//
// Stored fields after Behaviour's: m_StateSynchronization (int, 1), m_Observed
// (PPtr<Component>), m_ViewID (NetworkViewID: "m_ID", "m_Type"). Main thread.
//
// Scene IDs: a view that awakes active while the world is not playing keeps a valid scene ID
// (type 1, non-zero, unique in the manager's lists) and otherwise gets the next one (one more
// than the highest scene ID among the awake views); a load (awake mode bit 0) gives scene IDs
// the manager's level prefix.
//
// State message: [27][uint64 kit time in ms][127 or 128][packed view ID][values]; a client
// using the proxy puts 133 in front, a server sends a proxied player's through the proxy
// behind the relay header.

#include <stdint.h>

#include <vector>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Utilities/DynamicBitset.h"
#include "Runtime/Network/Legacy/NetworkViewID.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class BitstreamPacker;
class NetworkManager;
struct NetworkPlayerRecord;

class NetworkView : public Behaviour
{
    MORVA_OBJECT_CLASS(NetworkView, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 148 };
    enum StateSynchronization : int32_t
    {
        kSyncOff = 0,
        kSyncReliableDelta = 1,
        kSyncUnreliable = 2,
    };

    NetworkView(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID) { m_ViewID = viewID; }
    // Takes the ID with its owner (network instantiation): the own peer's address when this
    // peer owns it, the owning player's on a server, none otherwise.
    void AssignViewID(const NetworkViewID& viewID);
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode);
    Morva::Component* GetObserved() const { return m_Observed; }
    void SetObserved(Morva::Component* observed) { m_Observed = observed; }
    int32_t GetGroup() const { return m_Group; }
    void SetGroup(int32_t group) { m_Group = group & 31; }
    const netkit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetOwnerAddress(const netkit::SystemAddress& address) { m_OwnerAddress = address; }
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }

    void SetInScope(int index, bool inScope);
    bool IsInScope(int index);
    void SetInitialStateSent(int index, bool sent);
    // Forgets which players got the initial state and who owns the view (a disconnect).
    void ClearConnectionState();

    // To target, or with broadcast to everybody but target (the manager's frame update).
    void SendViewState(const netkit::SystemAddress& target, bool broadcast);
    // A 127 or 128 message in stream (read position at its start) from sender.
    static void ReceiveViewState(netkit::BitStream& stream, const netkit::SystemAddress& sender);

protected:
    ~NetworkView() override {}

private:
    // 0: no supported observed kind; 1: packed; -1: the observed object is gone.
    int SerializeObserved(BitstreamPacker& packer);
    bool ComposeState(netkit::BitStream& message, uint8_t id, const std::vector<uint8_t>* previous,
                      std::vector<uint8_t>& newState, bool& supported);
    void ReportUnsupported(NetworkManager& manager);
    void CheckSceneViewID(NetworkManager& manager);
    // A proxied player gets the relay header and the message through the proxy.
    bool SendStateTo(NetworkManager& manager, const NetworkPlayerRecord& record, const netkit::BitStream& message,
                     netkit::PacketReliability reliability, const char* relayedFailure, const char* failure,
                     const char* relayTrace);
    int SerializeScript(BitstreamPacker& packer);

    int32_t m_StateSynchronization;
    PPtr<Morva::Component> m_Observed;
    NetworkViewID m_ViewID;
    int32_t m_Group = 0;
    netkit::SystemAddress m_OwnerAddress;
    bool m_InitialStateReceived = false;
    bool m_InManagerList = false;
    bool m_InAllViews = false;
    // Delta states: what this peer last sent and what it last received; a server that relays
    // a client's view to the others compares what it sends with what it sent, not with what
    // the client just sent it.
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    DynamicBitset m_Scope;
    DynamicBitset m_InitialStateSent;
};
