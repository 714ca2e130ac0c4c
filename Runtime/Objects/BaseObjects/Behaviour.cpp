/*
 * Keeps a component's membership in the update managers in step with its enabled flag and its game
 * object's activity. Loading and enabling go through UpdateManagerState, which compares the wanted
 * state with the recorded one and calls a join or leave hook only on a difference. Deactivation
 * and destruction leave directly, whatever the enabled flag says. Derived classes supply the
 * hooks, and the recorded flag is what pairs each join with one leave.
 */
#include "Runtime/Objects/BaseObjects/Behaviour.h"

#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Behaviour, 8, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass);

// Starts enabled but not a member: the join hook is pure virtual here and cannot be dispatched to
// the derived class during construction.
Behaviour::Behaviour(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_Enabled(1), m_IsAddedToManager(0)
{
}

// Leaving must have happened in CleanupBeforeDestroy, since the derived part and its overrides are
// already gone here.
Behaviour::~Behaviour()
{
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

// [SECTION] Transfers
// One byte, shown as a boolean, then alignment; the same for every derived class.
template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    // The base fields come first; this order is part of the serialized layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | kTreatIntegerValueAsBoolean);
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(Behaviour)

// Derived behaviours call it from their own Transfer, in other units.
template void Behaviour::Transfer(BinaryWriteTransfer&);
template void Behaviour::Transfer(BinaryReadTransfer&);
template void Behaviour::Transfer(RemapPPtrTransfer&);
template void Behaviour::Transfer(TypeTreeTransfer&);
template void Behaviour::Transfer(SwappedBinaryReadTransfer&);
template void Behaviour::Transfer(ConvertingReadTransfer&);

// [SECTION] Object and component overrides
void Behaviour::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateManagerState(IsGameObjectActive());
}

void Behaviour::CleanupBeforeDestroy()
{
    if (m_IsAddedToManager != 0)
    {
        // Cleared before the hook, so a nested call finds no membership and cannot leave twice.
        m_IsAddedToManager = 0;
        RemoveFromManager();
    }
    Super::CleanupBeforeDestroy();
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // m_Enabled is left alone, so a later update with an active game object can join again.
    if (m_IsAddedToManager != 0)
    {
        m_IsAddedToManager = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    // Compared as booleans, so any nonzero stored byte counts as enabled.
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateManagerState(IsGameObjectActive());
}

// [SECTION] Membership
bool Behaviour::IsGameObjectActive() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    // A component without a game object counts as inactive and so stays out of the managers.
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Behaviour::UpdateManagerState(bool active)
{
    const bool member = m_IsAddedToManager != 0;
    // Enabled but inactive gives false: a member then leaves, and a non-member is left untouched.
    const bool wanted = active && m_Enabled != 0;
    if (wanted == member)
        return;
    m_IsAddedToManager = wanted ? 1 : 0;
    if (wanted)
        AddToManager();
    else
        RemoveFromManager();
}
