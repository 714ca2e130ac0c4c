#pragma once
// [SECTION] GameObject: a node of a scene, holding an ordered list of components.
// Entry 0 of the list is the transform (a Transform or UI::RectTransform); the transforms
// link game objects into trees. A game object has its own active flag; it is active in the
// hierarchy when it and all its ancestors are and it is not an asset (persistent).
//
// Sections: component entries, active lists, the class (queries, changes, activation,
// layer / tag / name, messages, destruction, repairs).
//
// Activation walks a subtree: children's components are queued (or deactivated) before
// their parents', and nobody is woken before the whole walk is done:
//   go->SetActive(false);   // Deactivate(0) on every component of the subtree that changes
//   go->SetActive(true);    // AwakeAfterLoad(8) on them, in awake-queue class order
// While a walk is under way (activation state 1, 2, 4 or 8) the game object refuses a new
// one, and the transforms refuse to re-parent under or away from it.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"

class AwakeFromLoadQueue;
class GameObject;
class Transform;
struct EngineMessage;
struct MessageData;

// [SECTION] Component entries
// The class's runtime type index is kept beside the pointer, so that class queries and
// message bits never touch the component.
struct ComponentPair
{
    int32_t typeIndex;            // -1 for a missing component
    Morva::Component* component;  // null for a missing component

    static const char* GetTypeString() { return "ComponentPair"; }
    // "component": a reference; a read sets the type index from the component's class.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// [SECTION] Active lists
// Membership of one game object in the active lists: linked only while it is active in
// the hierarchy.
class GameObjectListNode : public ListElement
{
public:
    explicit GameObjectListNode(GameObject* owner) : m_Owner(owner) {}
    GameObject* GetOwner() const { return m_Owner; }

private:
    GameObject* m_Owner;
};

// The active game objects: tagged (tag other than 0) and untagged; new members at the
// front. Exists while the GameObject class is registered.
struct ActiveGameObjectLists
{
    List<GameObjectListNode> tagged;
    List<GameObjectListNode> untagged;
};
// Null before the GameObject class hooks ran and after its clean-up.
ActiveGameObjectLists* GetActiveGameObjectLists();

// [SECTION] GameObject
class GameObject : public EditorExtension
{
    MORVA_OBJECT_CLASS(GameObject, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum : uint32_t
    {
        kActivationIdle = 0,
        kActivatingChildren = 1,
        kActivatingComponents = 2,
        kDeactivatingChildren = 4,
        kDeactivatingComponents = 8,
        kBeingDestroyed = 16,
        kActivationWalkMask = 15,
    };
    enum : uint8_t { kActiveNotComputed = 255 };
    typedef dynamic_array<ComponentPair> ComponentArray;

    GameObject(MemLabelIdentifier label, CreationMode mode);

    // Create and free the active lists.
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Object overrides
    // Mode 3 forgets the cached activity; then supported messages and active lists.
    void AwakeAfterLoad(int mode) override;
    // The repairs of damaged component lists (GameObjectConsistency.cpp).
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Stores the flags, then passes them to every component.
    void SetHideFlags(int flags) override;

    // [SECTION] Component queries (list order; type tests on the stored type indices)
    int GetComponentCount() const { return (int)m_Component.size(); }
    Morva::Component* GetComponentPtrAtIndex(int index) const { return m_Component[index].component; }
    int32_t GetComponentTypeIndexAtIndex(int index) const { return m_Component[index].typeIndex; }
    const ComponentArray& GetComponentArray() const { return m_Component; }

    // The first component of the class or a subclass; null when none.
    Morva::Component* QueryComponentByType(const TypeRecord* type) const;
    template<class T>
    T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(::TypeOf<T>())); }
    // The first component in the Transform range.
    Transform* QueryTransform() const;
    Morva::Component* QueryComponentExactType(const TypeRecord* type) const;
    // -1 when the component is not listed.
    int IndexOfComponent(const Morva::Component* component) const;

    // [SECTION] Changes of the list
    // Appends, then AttachComponent.
    void AppendComponent(Morva::Component& component);
    // Inserts as entry 0, then AttachComponent.
    void InsertTransformFirst(Transform& transform);
    // Sets the component's game object and hide flags, updates the supported messages, then
    // wakes it with 8 when the game object is active in the hierarchy and 0 otherwise.
    void AttachComponent(Morva::Component& component);
    // Appends and sets the component's game object only (cloning).
    void AppendComponentNoAwake(Morva::Component& component);
    // The new transform takes over the old one's parent, children, scene root membership
    // and hierarchy slot; the old one is destroyed (Transform.cpp).
    void ReplaceTransform(Transform& newTransform);
    // Removes the entry, detaches the component, tells the remaining components
    // ("OnDidRemoveComponent") and updates the supported messages.
    void RemoveComponentAtIndex(int index);

    // [SECTION] Activation
    bool IsSelfActive() const { return m_IsActive != 0; }
    // Cached; own flag set, not persistent, parent game object active in the hierarchy.
    bool IsActiveInHierarchy() const;
    // The active flags of the game object and all its ancestors (no cache, no persistence).
    bool IsActiveIgnoringCache() const;
    void SetActive(bool active);
    // Already active in the hierarchy: nothing. Being destroyed: refused with an error.
    void Activate();
    void Deactivate(DeactivateOperation operation);
    // Walks the subtree, then wakes what the walk queued with mode 8.
    void ApplyActivation(DeactivateOperation operation);
    // ApplyActivation(0) when the cached activity is computed (after a parent change).
    void ReactivateIfComputed();
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsActivating() const { return (m_ActivationState & kActivationWalkMask) != 0; }
    bool IsBeingDestroyed() const { return (m_ActivationState & kBeingDestroyed) != 0; }

    // [SECTION] Layer, tag
    uint32_t GetLayer() const { return m_Layer; }
    // 32 or more is refused with an error; otherwise stored and "OnLayersChanged" sent.
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);

    // [SECTION] Messages
    bool WillHandleMessage(const EngineMessage& message) const;
    // Every entry whose class has the message's bit, in list order; entries appended by a
    // handler are reached in the same pass.
    void SendMessageToComponents(const EngineMessage& message, MessageData& data);
    void SendMessageToComponents(const EngineMessage& message);
    // Script messages: the named method of each script component (with the value as its
    // one optional argument). Defined by the scripting bridge
    // (Runtime/Scripting/Behaviour/ScriptMessageSending.cpp), so only code linked above it
    // calls them. True when at least one script received the call; options are passed
    // along only (an unreceived message is never reported here).
    bool SendMessageToScripts(const char* methodName, ScriptingObjectPtr value, int options);
    // The game object, then each ancestor's, nearest first.
    bool SendMessageUpwards(const char* methodName, ScriptingObjectPtr value, int options);
    // The game object, then its children depth first in child order.
    bool BroadcastMessage(const char* methodName, ScriptingObjectPtr value, int options);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    void RecomputeSupportedMessages();
    void UpdateActiveListMembership();

    // [SECTION] Destruction and copies
    // State 16, then GameObjectWillBeDestroyed on every component.
    void MarkBeingDestroyed();
    // Layer, tag, active flag and the shared name; the destination's activity uncached.
    void CopyLayerTagActiveAndName(GameObject& destination) const;
    void VisitComponentReferences(InstanceIDVisitor visitor, void* userData) const;

    // [SECTION] Repairs (GameObjectConsistency.cpp)
    // Merges duplicate transforms and moves the transform to entry 0; answers how many
    // transforms it met (0 when one had to be added).
    int EnsureSingleTransformFirst(bool preferLater, bool force);

protected:
    // Releases the name and the list; the components are not destroyed.
    ~GameObject() override;

private:
    void WalkActivation(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    // The loser's parent link, children and scene-root membership go to the survivor; the
    // loser's entry is removed and the loser destroyed.
    void MergeTransform(Transform& survivor, Transform& loser, bool takeOverValues);
    void AddMissingTransform();

    ComponentArray m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    uint8_t m_IsActive;
    mutable uint8_t m_IsActiveCached;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    SharedString m_Name;
    GameObjectListNode m_ActiveListNode;
};
