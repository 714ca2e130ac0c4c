/*
 * Keeps one scene node's component list, activity, layer, tag and message mask in step with each
 * other. Changes to the component list go through the append, insert and remove methods, which
 * link or unlink the owner pointer; all but the no-awake append also refresh the mask. Activity is
 * computed lazily from the own flag and the parent chain, then cached, and SetActive leads to a
 * recursive walk that refreshes those caches and wakes or deactivates components. Tag and activity
 * together decide which of two shared lists the object is linked in. Those lists exist only
 * between the class hooks InitializeClass and CleanupClass.
 */
#include "Runtime/Objects/BaseObjects/GameObject.h"

#include <utility>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(GameObject, 1, &GameObject::InitializeClass, nullptr, &GameObject::CleanupClass);

namespace
{
    const int kAwakeModeAttachedInactive = 0;
    const int kAwakeModeActivation = 8;
    const int kGameObjectVersion = 5;

    ActiveGameObjectLists* s_ActiveLists = nullptr;

    bool IsTransformTypeIndex(int32_t typeIndex)
    {
        // The -1 of a missing component becomes 4294967295 through the cast, a value the type test
        // has to reject for such entries to be passed over.
        return TypeRecord::IsTypeIndexDerivedFrom((uint32_t)typeIndex, *::TypeOf<Transform>());
    }

    int32_t TypeIndexOf(const Morva::Component* component)
    {
        return component != nullptr ? component->GetTypeRecord()->runtimeTypeIndex : -1;
    }
}

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return s_ActiveLists;
}

// [SECTION] Component entries
template<class TransferFunction>
void ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(component, "component");
    // The type index itself is not transferred. It is derived after the pointer has been read, so
    // these two steps cannot be swapped.
    if constexpr (TransferFunction::IsReading())
        typeIndex = TypeIndexOf(component);
}

// [SECTION] Construction and class hooks
GameObject::GameObject(MemLabelIdentifier label, CreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(0),
      m_IsActiveCached(kActiveNotComputed), m_ActivationState(kActivationIdle), m_SupportedMessages(0),
      m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
}

void GameObject::InitializeClass()
{
    if (s_ActiveLists == nullptr)
        s_ActiveLists = MORVA_NEW(ActiveGameObjectLists, kMemBaseObject);
}

void GameObject::CleanupClass()
{
    if (s_ActiveLists == nullptr)
        return;
    s_ActiveLists->tagged.clear();
    s_ActiveLists->untagged.clear();
    MORVA_DELETE(s_ActiveLists, kMemBaseObject);
    // Back to null, so that UpdateActiveListMembership stops early from here on and a later
    // InitializeClass allocates again.
    s_ActiveLists = nullptr;
}

// [SECTION] Transfers
// Version 5 lists {component}; up to version 4 the list held {class ID, component} pairs.
template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGameObjectVersion);
    // A transfer that skips the reference leaves m_Component untouched, while the fields below
    // still go through.
    if (!transfer.SkipsGameObjectReference())
    {
        bool transferred = false;
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(4))
            {
                // The class IDs are not trusted: each entry takes its component's class.
                std::vector<std::pair<int32_t, Morva::Component*>> pairs;
                transfer.Transfer(pairs, "m_Component", 0x41);
                // Without this test, data that lacks the field would empty the current list.
                if (transfer.DidReadLastField())
                {
                    m_Component.clear();
                    for (const std::pair<int32_t, Morva::Component*>& pair : pairs)
                    {
                        // Entries without a component are dropped here: stored pairs {4, A}, {7,
                        // null}, {9, B} give a list of two, A and B, each with the index of its
                        // own class.
                        if (pair.second != nullptr)
                            m_Component.PushBack(ComponentPair{TypeIndexOf(pair.second), pair.second});
                    }
                }
                // Set even when the field was absent, so the old layout is not read a second time
                // as the current one.
                transferred = true;
            }
        }
        if (!transferred)
            transfer.Transfer(m_Component, "m_Component", 0x41);
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    transfer.Transfer(m_Tag, "m_Tag");
    // The local starts from the current flag, so a read that finds no such field can leave the
    // activity as it was.
    bool active = m_IsActive != 0;
    transfer.Transfer(active, "m_IsActive");
    if constexpr (TransferFunction::IsReading())
    {
        m_IsActive = active ? 1 : 0;
        // Assets of old data were stored inactive.
        if (transfer.IsStoredVersionAtMost(3) && IsPersistent())
            m_IsActive = 1;
    }
}

MORVA_IMPLEMENT_TRANSFERS(GameObject)

// [SECTION] Object overrides
void GameObject::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (mode == 3)
        m_IsActiveCached = kActiveNotComputed;
    UpdateSupportedMessages();
    // Comes after the cache reset, because the membership test asks for the activity and thereby
    // fills the cache again.
    UpdateActiveListMembership();
}

void GameObject::Reset()
{
    // The component list, the name and the active flag are not reset here.
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.AssignText(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Morva::Component* component = m_Component[i].component)
            component->SetHideFlags(flags);
    }
}

// [SECTION] Component queries
Morva::Component* GameObject::QueryComponentByType(const TypeRecord* type) const
{
    if (type == nullptr)
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        if (TypeRecord::IsTypeIndexDerivedFrom((uint32_t)pair.typeIndex, *type))
            return pair.component;
    }
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    // Searches the whole list instead of trusting entry 0, so the transform is also found in a
    // list whose order has not been repaired yet.
    for (const ComponentPair& pair : m_Component)
    {
        if (IsTransformTypeIndex(pair.typeIndex))
            return static_cast<Transform*>(pair.component);
    }
    return nullptr;
}

Morva::Component* GameObject::QueryComponentExactType(const TypeRecord* type) const
{
    if (type == nullptr)
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        // Equality, not derivation: asked for Transform, this passes over a UI::RectTransform
        // entry that QueryComponentByType would return.
        if (pair.typeIndex == type->runtimeTypeIndex)
            return pair.component;
    }
    return nullptr;
}

int GameObject::IndexOfComponent(const Morva::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Passing null finds the first missing component's entry, if there is one.
        if (m_Component[i].component == component)
            return (int)i;
    }
    return -1;
}

// [SECTION] Changes of the list
void GameObject::AppendComponent(Morva::Component& component)
{
    // The entry must be listed before AttachComponent runs, since the supported-message mask is
    // gathered from the list.
    m_Component.PushBack(ComponentPair{TypeIndexOf(&component), &component});
    AttachComponent(component);
}

void GameObject::InsertTransformFirst(Transform& transform)
{
    m_Component.insert(m_Component.begin(), ComponentPair{TypeIndexOf(&transform), &transform});
    AttachComponent(transform);
}

void GameObject::AttachComponent(Morva::Component& component)
{
    // The owner is set before the wake-up, so the component can already reach its game object from
    // AwakeAfterLoad.
    component.m_GameObject = this;
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component.AwakeAfterLoad(IsActiveInHierarchy() ? kAwakeModeActivation : kAwakeModeAttachedInactive);
}

void GameObject::AppendComponentNoAwake(Morva::Component& component)
{
    // Neither hide flags nor the message mask are updated. The mask catches up when this game
    // object's AwakeAfterLoad runs.
    m_Component.PushBack(ComponentPair{TypeIndexOf(&component), &component});
    component.m_GameObject = this;
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || (size_t)index >= m_Component.size())
        return;
    Morva::Component* component = m_Component[index].component;
    // The entry goes before the message is sent, so the removed component does not receive the
    // news of its own removal. The pointer was saved above because the erase discards it; the
    // component itself is not destroyed here.
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
    {
        component->m_GameObject = nullptr;
        MessageData data;
        data.SetData(component, ::TypeOf<Morva::Component>());
        SendMessageToComponents(EngineMessages::OnDidRemoveComponent, data);
    }
    UpdateSupportedMessages();
}

// [SECTION] Activation
bool GameObject::IsActiveInHierarchy() const
{
    if (m_IsActiveCached != kActiveNotComputed)
        return m_IsActiveCached != 0;
    bool active = m_IsActive != 0 && !IsPersistent();
    // A provisional answer from the own flag alone. It stands for a root, and is overwritten below
    // when a parent game object exists: own flag 1 under an inactive parent is stored as 1 here,
    // then as 0.
    m_IsActiveCached = active ? 1 : 0;
    if (!active)
        return false;
    const Transform* transform = QueryTransform();
    if (transform != nullptr && transform->GetParent() != nullptr)
    {
        if (const GameObject* parent = transform->GetParent()->GetGameObjectPtr())
        {
            // The recursion fills the cache of the ancestors it visits, so siblings asking later
            // stop at their parent.
            active = parent->IsActiveInHierarchy();
            m_IsActiveCached = active ? 1 : 0;
        }
    }
    return active;
}

bool GameObject::IsActiveIgnoringCache() const
{
    for (const GameObject* go = this; go != nullptr;)
    {
        // One cleared flag anywhere up the chain settles the answer; the climb ends at a transform
        // without a parent.
        if (go->m_IsActive == 0)
            return false;
        const Transform* transform = go->QueryTransform();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        go = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return true;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kDeactivateNormal);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    if (IsBeingDestroyed())
    {
        ErrorStringObject("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    // Under an inactive parent the flag is still stored, but the walk finds the activity unchanged
    // at 0 and wakes nothing. The object then becomes active together with its parent.
    m_IsActive = 1;
    ApplyActivation(kDeactivateNormal);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    // Read before the flag is cleared, because an uncached answer would otherwise be computed from
    // the new flag. An object already inactive through an ancestor only loses its own flag and
    // needs no walk.
    const bool wasActive = IsActiveInHierarchy();
    m_IsActive = 0;
    if (wasActive)
        ApplyActivation(operation);
}

void GameObject::ApplyActivation(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    WalkActivation(operation, queue);
    // After a deactivation the queue is empty, since the walk calls Deactivate on components
    // directly.
    queue.PersistentManagerAwake(kAwakeModeActivation, false);
}

void GameObject::ReactivateIfComputed()
{
    // When nothing is cached, the next query computes the activity from the new parent anyway.
    if (m_IsActiveCached != kActiveNotComputed)
        ApplyActivation(kDeactivateNormal);
}

void GameObject::WalkActivation(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    if (IsActivating())
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    const uint8_t old = m_IsActiveCached;
    // The cache is dropped and recomputed before the children are visited, because each child
    // takes its answer from this object's cache. Visiting them first would give them the old
    // activity.
    m_IsActiveCached = kActiveNotComputed;
    const bool active = IsActiveInHierarchy();
    // An uncomputed old value counts as a change: 255 to 0 and 1 to 0 run the component step, 0 to
    // 0 does not. Children are walked either way.
    const bool changed = old == kActiveNotComputed || (old != 0) != active;

    // The being-destroyed bit outlives the walk.
    const uint32_t kept = m_ActivationState & kBeingDestroyed;
    m_ActivationState = kept | (active ? kActivatingChildren : kDeactivatingChildren);

    if (Transform* transform = QueryTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->WalkActivation(operation, queue);
        }
    }

    if (changed)
    {
        m_ActivationState = kept | (active ? kActivatingComponents : kDeactivatingComponents);
        // Indexed: a deactivation may change the list.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Morva::Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (active)
            {
                component->m_GameObject = this;
                queue.Add(*component);
            }
            else
            {
                // Runs at once, during the walk, whereas activated components only wait in the
                // queue.
                component->Deactivate(operation);
            }
        }
        if (active)
            UpdateActiveListMembership();
        else
            m_ActiveListNode.RemoveFromList();
    }
    m_ActivationState = kept;
}

// [SECTION] Layer, tag
void GameObject::SetLayer(uint32_t layer)
{
    // The parameter is unsigned, so a negative argument arrives as a huge number and is refused
    // too; 31 is the last layer accepted.
    if (layer >= 32)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                          GetInstanceID());
        return;
    }
    m_Layer = layer;
    SendMessageToComponents(EngineMessages::OnLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // The tag must be stored first, as it selects the list: going from 0 to 5 moves an active
    // object from untagged to tagged.
    UpdateActiveListMembership();
    SendMessageToComponents(EngineMessages::OnLayersChanged);
}

// [SECTION] Messages
bool GameObject::WillHandleMessage(const EngineMessage& message) const
{
    const MessageHandler& handler = GetMessageHandler();
    for (const ComponentPair& pair : m_Component)
    {
        // Asks about the component itself as well as its class, while SendMessageToComponents
        // tests the class bit alone.
        if (pair.component != nullptr && handler.WillHandle(pair.typeIndex, pair.component, message))
            return true;
    }
    return false;
}

void GameObject::SendMessageToComponents(const EngineMessage& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    // Indexed, the count read anew: a handler may append components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // A copy, not a reference: a handler that appends may make the array reallocate, which
        // would leave a reference dangling.
        const ComponentPair pair = m_Component[i];
        if (handler.HasMessageBit(pair.typeIndex, message.index))
            handler.DispatchToClass(pair.typeIndex, pair.component, message.index, data);
    }
}

void GameObject::SendMessageToComponents(const EngineMessage& message)
{
    MessageData data;
    SendMessageToComponents(message, data);
}

void GameObject::RecomputeSupportedMessages()
{
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // The mask is the union over the components: 0x1 and 0x4 give 0x5.
        if (Morva::Component* component = m_Component[i].component)
            mask |= component->QuerySupportedMessages();
    }
    m_SupportedMessages = mask;
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    // Cleared before the test below, so an object being destroyed ends with an empty mask and its
    // components are not notified.
    m_SupportedMessages = 0;
    if (IsBeingDestroyed())
        return;
    RecomputeSupportedMessages();
    if (m_SupportedMessages == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Morva::Component* component = m_Component[i].component)
            component->SupportedMessagesChanged(m_SupportedMessages);
    }
}

void GameObject::UpdateActiveListMembership()
{
    // Unlinking first keeps the node in one list at most, and is all that happens when the object
    // is no longer active.
    m_ActiveListNode.RemoveFromList();
    if (s_ActiveLists == nullptr || !IsActiveInHierarchy())
        return;
    if (m_Tag != 0)
        s_ActiveLists->tagged.push_front(m_ActiveListNode);
    else
        s_ActiveLists->untagged.push_front(m_ActiveListNode);
}

// [SECTION] Destruction and copies
void GameObject::MarkBeingDestroyed()
{
    // Set before the loop, so components told of the destruction already see IsBeingDestroyed
    // answer true, and Activate refuses from here on.
    m_ActivationState = kBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Morva::Component* component = m_Component[i].component)
            component->GameObjectWillBeDestroyed();
    }
}

void GameObject::CopyLayerTagActiveAndName(GameObject& destination) const
{
    destination.m_Layer = m_Layer;
    destination.m_Tag = m_Tag;
    destination.m_IsActive = m_IsActive;
    // The activity depends on the destination's own parent, so the source's cached answer cannot
    // be copied. Components and active-list membership are left alone.
    destination.m_IsActiveCached = kActiveNotComputed;
    destination.m_Name.Assign(m_Name);
}

void GameObject::VisitComponentReferences(InstanceIDVisitor visitor, void* userData) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            visitor(pair.component->GetInstanceID(), userData);
    }
}
