/*
 * Ties the tree of transforms, linked by father pointers and child lists, to a flat
 * TransformHierarchy that holds the live local values of a whole tree. Each transform knows its
 * hierarchy and slot; its own position, rotation and scale fields serve for serialization and for
 * the time before a hierarchy is built. Structural changes must update the child list, the father
 * pointer, the slot chain and the ancestor counts together. Changes are marked in the hierarchy
 * first, then announced by message, then queued for the change dispatch. Path lookup, scene roots,
 * consistency repair after loading and the replacement of a game object's transform build on the
 * same links.
 */
#include "Runtime/Objects/Transform/Transform.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Transform, 4, &Transform::InitializeClass, nullptr, &Transform::CleanupClass);

namespace
{
    InitializeAndCleanupRegistrar s_TransformStaticRegistrar(&TransformStaticInitialize, nullptr, 0);

    const int kMaxFindRelativeNesting = 2000;
    int s_FindRelativeNesting = 0;

    // Counts open FindRelative calls for as long as the object lives, so each early return gives
    // its level back. Searches that go through FindFromRoots and return to FindRelative count
    // toward the same limit.
    struct FindRelativeNesting
    {
        FindRelativeNesting() { ++s_FindRelativeNesting; }
        ~FindRelativeNesting() { --s_FindRelativeNesting; }
    };

    uint32_t AllCategorySystems(const TransformHierarchy& hierarchy)
    {
        return hierarchy.positionSystems | hierarchy.rotationSystems | hierarchy.scaleSystems;
    }

    // Does nothing while no dispatch exists, so it can be called before InitializeClass has
    // created one and after CleanupClass.
    void QueueHierarchy(TransformHierarchy& hierarchy)
    {
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(hierarchy);
    }

    void DispatchSubtreeEvent(TransformHierarchy& hierarchy, int32_t slot, int event)
    {
        if (TransformHierarchyChangeDispatch* events = GetTransformHierarchyChangeDispatch())
            events->DispatchSubtree(hierarchy, slot, event);
    }

    void DispatchAncestorsEvent(TransformHierarchy* hierarchy, int32_t slot, int event)
    {
        if (hierarchy == nullptr)
            return;
        if (TransformHierarchyChangeDispatch* events = GetTransformHierarchyChangeDispatch())
            events->DispatchAncestors(*hierarchy, slot, event);
    }

    // Compares with one path segment, which is not terminated. For the path "arm/hand" the length
    // is 3: "arm" matches, while "arms" fails on its length. A name that contains a slash cannot
    // match, since the segments are cut at slashes.
    bool NameMatches(const GameObject* gameObject, const char* name, size_t length)
    {
        if (gameObject == nullptr)
            return false;
        const char* own = gameObject->GetName();
        return strlen(own) == length && memcmp(own, name, length) == 0;
    }

    bool IsExactlyRectTransform(const Transform& transform)
    {
        return transform.GetTypeRecord() == ::TypeOf<UI::RectTransform>();
    }

    // Exponent bits all set: infinite or NaN.
    float FiniteOrZero(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return (bits & 0x7F800000u) == 0x7F800000u ? 0.0f : value;
    }
}

// [SECTION] Construction and class hooks
Transform::Transform(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_Hierarchy(nullptr), m_HierarchyIndex(-1), m_LocalRotation(Quaternionf::identity),
      m_LocalPosition(0.0f, 0.0f, 0.0f), m_LocalScale(1.0f, 1.0f, 1.0f), m_Children(label), m_Father(nullptr),
      m_SceneRootNode(this), m_Scene(nullptr)
{
}

// The scene link and the hierarchy are given up in CleanupBeforeDestroy, not here.
Transform::~Transform()
{
}

void Transform::InitializeClass()
{
    CreateTransformDispatchers();
}

void Transform::CleanupClass()
{
    DestroyTransformDispatchers();
}

// [SECTION] Transfers
template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Once a hierarchy exists its entry is the current value and the fields may lag behind, so
    // they are refreshed before they are written. Reading goes the other way: it fills the fields,
    // and the awake with mode 0 carries them into the entry.
    if constexpr (TransferFunction::IsWriting())
        CopyHierarchyEntryToSerialized();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");
    if (!transfer.SkipsGameObjectReference())
    {
        transfer.Transfer(m_Children, "m_Children", 0x41);
        transfer.Transfer(m_Father, "m_Father", 0x1);
    }
}

MORVA_IMPLEMENT_TRANSFERS(Transform)

// The rect transform's Transfer calls it from its own unit.
template void Transform::Transfer(BinaryWriteTransfer&);
template void Transform::Transfer(BinaryReadTransfer&);
template void Transform::Transfer(RemapPPtrTransfer&);
template void Transform::Transfer(TypeTreeTransfer&);
template void Transform::Transfer(SwappedBinaryReadTransfer&);
template void Transform::Transfer(ConvertingReadTransfer&);

// [SECTION] Object and component overrides
void Transform::Reset()
{
    // Resets the serialized fields alone. The father and the children stay, and an existing
    // hierarchy entry keeps its old values until an awake with mode 0 copies the fields over.
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

void Transform::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_Father == nullptr)
        RemoveRootFromScene(*this);
    // Slot 0 holds the root of the tree, and the root frees the hierarchy for the tree. Other
    // transforms just drop their pointer to it.
    if (m_Hierarchy != nullptr && m_HierarchyIndex == 0)
        TransformHierarchy::Destroy(m_Hierarchy);
    m_Hierarchy = nullptr;
    m_HierarchyIndex = -1;
}

void Transform::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (m_Hierarchy == nullptr)
        BuildHierarchy();
    // Tested again because BuildHierarchy leaves the pointer null when it gets no memory. In the
    // other modes an existing entry is left as it is, so values set since loading are not
    // overwritten by the fields.
    if (mode == 0 && m_Hierarchy != nullptr)
    {
        TransformHierarchy& hierarchy = *m_Hierarchy;
        TransformTRS& entry = hierarchy.LocalTransforms()[m_HierarchyIndex];
        entry.t = m_LocalPosition;
        entry.q = m_LocalRotation;
        entry.s = m_LocalScale;
        hierarchy.transformType[m_HierarchyIndex] = ComputeTransformType(m_LocalScale);
        hierarchy.InvalidateWorldCache();
        // The subtree is marked for the systems of all three categories because position, rotation
        // and scale were all replaced, and a change here moves the descendants in the world too.
        TransformHierarchy::MarkSubtreeChanged(hierarchy, m_HierarchyIndex, AllCategorySystems(hierarchy));
        TransformHierarchy::SendTransformChanged(hierarchy, m_HierarchyIndex,
                                                 kAwakeOrRectUpdate | kPositionChanged | kRotationChanged | kScaleChanged);
        QueueHierarchy(hierarchy);
    }
    // A transform without a father has to be listed in a scene. The scene being loaded takes
    // precedence over the current one; persistent transforms and those already listed are left
    // out.
    if (!IsSceneRoot() && m_Father == nullptr && !IsPersistent())
    {
        MorvaScene* scene = GetSceneBeingLoaded();
        if (scene == nullptr)
            scene = GetCurrentScene();
        if (scene != nullptr)
            AddRootToScene(*scene, *this);
    }
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    // Bad numbers go first, because a NaN length would fail the comparison below and be divided
    // by. A rotation of (NaN, 0, 0, 0) becomes all zero and then the identity; (0, 0, 0, 2) is
    // divided by its length 2 to give (0, 0, 0, 1).
    for (int i = 0; i < 4; ++i)
        m_LocalRotation[i] = FiniteOrZero(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = FiniteOrZero(m_LocalPosition[i]);
        m_LocalScale[i] = FiniteOrZero(m_LocalScale[i]);
    }
    const float length = sqrtf(Dot(m_LocalRotation, m_LocalRotation));
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf::identity;
    else
        m_LocalRotation = m_LocalRotation / length;

    // Repairs a link known only to the child: FindChildSlot returns the child count for a
    // transform that is not listed, and the father then gets it as its last child.
    if (m_Father != nullptr && m_Father->FindChildSlot(*this) == m_Father->GetChildrenCount())
        m_Father->m_Children.PushBack(this);

    // The scan goes on at the entry that moved into a removed place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // The child's own father pointer decides; a list that disagrees with it loses the entry.
        if (child->m_Father != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removedDuplicate = false;
        // The first mention keeps its place and later ones go: A, B, A, A becomes A, B. The index
        // stands still after a removal, since the next entry has moved into it.
        for (size_t k = i + 1; k < m_Children.size();)
        {
            if (m_Children[k] == child)
            {
                m_Children.erase(m_Children.begin() + k);
                removedDuplicate = true;
            }
            else
            {
                ++k;
            }
        }
        if (removedDuplicate)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                              child->GetInstanceID());
        ++i;
    }
}

uint32_t Transform::QuerySupportedMessages()
{
    const EngineMessage& message = EngineMessages::OnTransformChanged;
    // The mask has 32 bits, so a message index outside 0 to 31 has no place in it. The cast turns
    // a negative index into a large one, and the same test rejects it.
    if (!message.HasOption(kMessageSupported) || (uint32_t)message.index >= 32)
        return 0;
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->WillHandleMessage(message))
        return 0;
    return 1u << message.index;
}

void Transform::SupportedMessagesChanged(uint32_t mask)
{
    // The answer is kept as a bit beside the hierarchy entry. Without a hierarchy nothing is lost:
    // BuildHierarchy asks the game object itself when it makes a first entry.
    if (m_Hierarchy == nullptr)
        return;
    const EngineMessage& message = EngineMessages::OnTransformChanged;
    const bool handles = message.HasOption(kMessageSupported) && (uint32_t)message.index < 32 &&
                         (mask & (1u << message.index)) != 0;
    m_Hierarchy->SetChangeMessageBit(m_HierarchyIndex, handles);
}

// [SECTION] Structure
void Transform::RemoveFromChildren(Transform& child)
{
    const int slot = FindChildSlot(child);
    if (slot != GetChildrenCount())
        m_Children.erase(m_Children.begin() + slot);
}

// A linear search. The child count stands for "not listed", so callers must compare with
// GetChildrenCount before they use the result as an index.
int Transform::FindChildSlot(const Transform& child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == &child)
            return (int)i;
    }
    return (int)m_Children.size();
}

void Transform::SendMessageToGameObjectIfAny(const EngineMessage& message)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message);
}

bool Transform::SetParent(Transform* newParent, bool keepWorld)
{
    Transform* const oldFather = m_Father;
    // An unchanged father counts as success and sends no message.
    if (newParent == oldFather)
        return true;

    GameObject* const ownObject = GetGameObjectPtr();
    GameObject* const newObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    GameObject* const oldObject = oldFather != nullptr ? oldFather->GetGameObjectPtr() : nullptr;
    if ((ownObject != nullptr && ownObject->IsBeingDestroyed()) || (newObject != nullptr && newObject->IsBeingDestroyed()))
        return false;
    if ((oldObject != nullptr && oldObject->IsActivating()) || (newObject != nullptr && newObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    // Refuses a loop. In the chain A, B, C, making C the father of A walks up from C over B and
    // meets A. The walk starts at newParent itself, so a transform cannot become its own father
    // either.
    for (const Transform* t = newParent; t != nullptr; t = t->m_Father)
    {
        if (t == this)
            return false;
    }

    EnsureHierarchy();
    if (newParent != nullptr)
        newParent->EnsureHierarchy();
    // Either build may have run out of memory. Nothing has been changed or announced up to here.
    if (m_Hierarchy == nullptr || (newParent != nullptr && newParent->m_Hierarchy == nullptr))
        return false;

    SendMessageToHierarchy(EngineMessages::OnBeforeTransformParentChanged);

    Vector3f worldPosition(0.0f, 0.0f, 0.0f);
    Quaternionf worldRotation = Quaternionf::identity;
    Matrix3x3f worldRotationAndScale = Matrix3x3f::identity;
    const bool keepRect = keepWorld && IsExactlyRectTransform(*this);
    Vector3f rectWorldPosition(0.0f, 0.0f, 0.0f);
    Vector2f rectSize(0.0f, 0.0f);
    if (keepWorld)
    {
        // Has to be read while the old ancestors still apply; after the move the same local values
        // would give another world pose.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
        if (keepRect)
            static_cast<UI::RectTransform*>(this)->GetWorldPositionAndSize(rectWorldPosition, rectSize);
    }

    const int oldSiblingIndex = oldFather != nullptr ? oldFather->FindChildSlot(*this) : 0;
    // Must come before the insertion point is looked up. If the new father is a higher ancestor,
    // its last descendant could otherwise be a node of the subtree being moved, and the chain
    // would be linked behind itself.
    if (oldFather != nullptr)
        oldFather->RemoveFromChildren(*this);
    // Out of memory only: the tree stays as it was.
    auto undo = [&]() {
        if (oldFather != nullptr)
            oldFather->m_Children.insert(oldFather->m_Children.begin() + oldSiblingIndex, this);
        return false;
    };
    // The count includes the node itself, so a transform without children has size 1.
    const uint32_t subtreeSize = m_Hierarchy->deepChildCount[m_HierarchyIndex];
    int32_t insertAfter = -1;
    if (newParent != nullptr)
    {
        // Within one hierarchy the nodes keep their slots and need no room. Otherwise the target
        // must have enough free slots: with capacity 8, 6 in use and a subtree of 3, only 2 are
        // free and the move is undone.
        if (oldFather == nullptr || oldFather->m_Hierarchy != newParent->m_Hierarchy)
        {
            TransformHierarchy::EnsureCapacity(*newParent, subtreeSize);
            const TransformHierarchy& target = *newParent->m_Hierarchy;
            if (target.capacity - target.deepChildCount[0] < subtreeSize)
                return undo();
        }
        // Taken before the append, because afterwards the walk to the last descendant would end in
        // the moved subtree, whose slots still belong to the old place.
        insertAfter = newParent->GetLastDescendantIndex();
        newParent->m_Children.PushBack(this);
    }
    m_Father = newParent;

    // Move the nodes.
    TransformHierarchy* const oldHierarchy = m_Hierarchy;
    // Held in locals because the transform's own hierarchy pointer and slot refer to the new place
    // once the nodes have moved.
    const int32_t slot = m_HierarchyIndex;
    const int32_t last = TransformHierarchy::GetLastInSubtree(*oldHierarchy, slot);
    const int32_t delta = (int32_t)subtreeSize;
    int event = TransformHierarchyChangeDispatch::kEventReparentedElsewhere;
    if (newParent != nullptr && oldFather == nullptr)
    {
        // A root joins another tree. Its subtree is the whole old hierarchy, so that is destroyed
        // after the copy without unlinking or freeing single slots.
        TransformHierarchy& target = *newParent->m_Hierarchy;
        const TransformHierarchy::SlotRange range =
            TransformHierarchy::CopySubtreeToFreeSlots(*oldHierarchy, slot, target, 0, false);
        TransformHierarchy::LinkChainAfter(target, insertAfter, range.first, range.last);
        TransformHierarchy::AddToAncestorCounts(target, newParent->m_HierarchyIndex, delta);
        TransformHierarchy::FixTransforms(target, range.first);
        TransformHierarchy::Destroy(oldHierarchy);
    }
    else if (newParent != nullptr && oldHierarchy == newParent->m_Hierarchy)
    {
        // The move stays in one tree, so just links and counts change. If A holds a subtree of 2
        // that goes to its sibling B, A drops from 3 to 1 and B rises from 1 to 3, while their
        // common father loses 2 and gains 2.
        TransformHierarchy& hierarchy = *oldHierarchy;
        TransformHierarchy::UnlinkChain(hierarchy, slot, last);
        TransformHierarchy::AddToAncestorCounts(hierarchy, oldFather->m_HierarchyIndex, -delta);
        TransformHierarchy::LinkChainAfter(hierarchy, insertAfter, slot, last);
        TransformHierarchy::AddToAncestorCounts(hierarchy, newParent->m_HierarchyIndex, delta);
        TransformHierarchy::FixTransforms(hierarchy, slot);
        event = TransformHierarchyChangeDispatch::kEventReparented;
    }
    else if (newParent != nullptr)
    {
        // The subtree changes trees. It is copied before its old slots are unlinked and freed,
        // since those slots are the source of the copy.
        TransformHierarchy& target = *newParent->m_Hierarchy;
        const TransformHierarchy::SlotRange range =
            TransformHierarchy::CopySubtreeToFreeSlots(*oldHierarchy, slot, target, 0, false);
        TransformHierarchy::UnlinkChain(*oldHierarchy, slot, last);
        TransformHierarchy::FreeChain(*oldHierarchy, slot, last);
        TransformHierarchy::AddToAncestorCounts(*oldHierarchy, oldFather->m_HierarchyIndex, -delta);
        TransformHierarchy::LinkChainAfter(target, insertAfter, range.first, range.last);
        TransformHierarchy::AddToAncestorCounts(target, newParent->m_HierarchyIndex, delta);
        TransformHierarchy::FixTransforms(target, range.first);
    }
    else
    {
        // The subtree becomes a tree of its own, with a hierarchy created for exactly its size.
        // The old father cannot be null here, because null to null returned at the top. Creation
        // comes before any change to the old hierarchy, so a failure needs just the father pointer
        // and the child list put back.
        TransformHierarchy* own = TransformHierarchy::Create(subtreeSize);
        if (own == nullptr)
        {
            m_Father = oldFather;
            return undo();
        }
        TransformHierarchy::CopySubtreeToNew(*oldHierarchy, slot, *own, 0, false);
        TransformHierarchy::UnlinkChain(*oldHierarchy, slot, last);
        TransformHierarchy::FreeChain(*oldHierarchy, slot, last);
        TransformHierarchy::AddToAncestorCounts(*oldHierarchy, oldFather->m_HierarchyIndex, -delta);
        TransformHierarchy::FixTransforms(*own, 0);
    }

    // Read anew: the transform may now sit in another hierarchy and another slot.
    TransformHierarchy& hierarchy = *m_Hierarchy;
    TransformHierarchy::MarkSubtreeChanged(hierarchy, m_HierarchyIndex, AllCategorySystems(hierarchy));
    if (keepWorld)
    {
        // Finds the local values that give the saved world pose under the new father. Without
        // keepWorld the local values stay and the world pose follows the new father. A rect
        // transform then also adjusts its size delta and anchored position, since its anchors now
        // refer to another rectangle.
        TransformHierarchy::SetWorldTRS(hierarchy, m_HierarchyIndex, worldPosition, worldRotation, worldRotationAndScale);
        if (keepRect)
            static_cast<UI::RectTransform*>(this)->RestoreWorldPositionAndSize(rectWorldPosition, rectSize, true);
    }

    DispatchSubtreeEvent(*m_Hierarchy, m_HierarchyIndex, event);
    if (oldFather != nullptr)
        DispatchAncestorsEvent(oldFather->m_Hierarchy, oldFather->m_HierarchyIndex,
                               TransformHierarchyChangeDispatch::kEventChildrenChanged);
    if (newParent != nullptr)
        DispatchAncestorsEvent(newParent->m_Hierarchy, newParent->m_HierarchyIndex,
                               TransformHierarchyChangeDispatch::kEventChildrenChanged);

    // As every change: marked above, then the message, then the queue.
    SendTransformChangedMessages(kParentChanged | kPositionChanged | kRotationChanged | kScaleChanged);
    if (m_Hierarchy != nullptr)
        QueueHierarchy(*m_Hierarchy);

    // The two fathers are told after the move is complete in both the child lists and the
    // hierarchy, so a receiver that looks at its children finds the new state.
    if (oldFather != nullptr)
        oldFather->SendMessageToGameObjectIfAny(EngineMessages::OnTransformChildrenChanged);
    if (newParent != nullptr)
        newParent->SendMessageToGameObjectIfAny(EngineMessages::OnTransformChildrenChanged);

    if (oldFather == nullptr)
        RemoveRootFromScene(*this);
    if (newParent == nullptr)
    {
        // A new root goes to the scene of the father it left, or to the current scene if that
        // father has none.
        MorvaScene* scene = oldFather->GetScene();
        if (scene == nullptr)
            scene = GetCurrentScene();
        if (!IsPersistent() && scene != nullptr)
            AddRootToScene(*scene, *this);
    }
    return true;
}

void Transform::SetSiblingIndex(int index, bool notify)
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    const size_t count = father->m_Children.size();
    // Already in the wanted place: no relinking and no message.
    if ((size_t)(uint32_t)index < count && father->m_Children[(uint32_t)index] == this)
        return;
    // The index is taken as unsigned, so -1 becomes a huge number and means the last place. The
    // limit is count - 1 because the transform is removed before it is inserted. Moving B to 2 in
    // A, B, C, D gives A, C, D and then A, C, B, D.
    const size_t target = (size_t)(uint32_t)index > count - 1 ? count - 1 : (size_t)(uint32_t)index;
    father->RemoveFromChildren(*this);
    father->m_Children.insert(father->m_Children.begin() + target, this);

    if (m_Hierarchy != nullptr)
    {
        TransformHierarchy& hierarchy = *m_Hierarchy;
        const int32_t last = TransformHierarchy::GetLastInSubtree(hierarchy, m_HierarchyIndex);
        TransformHierarchy::UnlinkChain(hierarchy, m_HierarchyIndex, last);
        // The chain runs depth first, so the subtree belongs behind the father when it comes
        // first, else behind the last descendant of the sibling before it. If A has the child A1,
        // a node placed right after A is linked behind A1. Ancestor counts stay, as the father is
        // the same.
        const int32_t predecessor =
            target == 0 ? father->m_HierarchyIndex : father->m_Children[target - 1]->GetLastDescendantIndex();
        TransformHierarchy::LinkChainAfter(hierarchy, predecessor, m_HierarchyIndex, last);
    }

    // The order has changed in any case; notify decides about events and messages alone.
    if (!notify)
        return;
    if (m_Hierarchy != nullptr)
    {
        DispatchAncestorsEvent(father->m_Hierarchy, father->m_HierarchyIndex,
                               TransformHierarchyChangeDispatch::kEventChildrenChanged);
        TransformHierarchy::SendTransformChanged(*m_Hierarchy, m_HierarchyIndex, kSiblingOrderChanged);
    }
    father->SendMessageToGameObjectIfAny(EngineMessages::OnTransformChildrenChanged);
}

int Transform::GetSiblingIndex() const
{
    // A transform without a father reports 0, whatever its place among the scene roots.
    if (m_Father == nullptr)
        return 0;
    return m_Father->FindChildSlot(*this);
}

Transform* Transform::FindRelative(const char* path, bool activeOnly)
{
    FindRelativeNesting nesting;
    if (s_FindRelativeNesting > kMaxFindRelativeNesting || path == nullptr)
        return nullptr;
    // An empty path is also what remains after a trailing slash, so "arm/" finds the same
    // transform as "arm".
    if (path[0] == 0)
        return this;
    // Two dots count as the father only as a whole segment: "../x" goes on in the father with "x",
    // while "..x" is looked up as a child's name.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == 0)
            return m_Father;
        if (path[2] == '/')
            return m_Father != nullptr ? m_Father->FindRelative(path + 3, false) : nullptr;
    }
    if (path[0] == '/')
        return FindFromRoots(path);

    const char* slash = strchr(path, '/');
    const size_t length = slash != nullptr ? (size_t)(slash - path) : strlen(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        GameObject* gameObject = child->GetGameObjectPtr();
        // The active test covers this level alone, as the call for the rest of the path passes
        // false.
        if (activeOnly && (gameObject == nullptr || !gameObject->IsActiveInHierarchy()))
            continue;
        if (!NameMatches(gameObject, path, length))
            continue;
        if (slash == nullptr)
            return child;
        // A failed branch does not end the search. With two children named "arm" of which the
        // second has a "hand", "arm/hand" goes on past the first and finds it.
        if (Transform* found = child->FindRelative(slash + 1, false))
            return found;
    }
    return nullptr;
}

// With a leading slash the first segment must name a transform without a father; without one it
// may name a listed object at any depth. A path of just "/" finds nothing. Of several matches the
// tagged list comes first, then the order within each list.
Transform* Transform::FindFromRoots(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool rootsOnly = false;
    if (path[0] == '/')
    {
        rootsOnly = true;
        ++path;
    }
    if (path[0] == 0)
        return nullptr;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;

    const char* slash = strchr(path, '/');
    const size_t length = slash != nullptr ? (size_t)(slash - path) : strlen(path);
    List<GameObjectListNode>* both[2] = {&lists->tagged, &lists->untagged};
    for (List<GameObjectListNode>* list : both)
    {
        for (GameObjectListNode* node = list->front(); node != nullptr; node = list->next(*node))
        {
            GameObject* gameObject = node->GetOwner();
            if (!NameMatches(gameObject, path, length))
                continue;
            Transform* transform = gameObject->QueryTransform();
            if (transform == nullptr || (rootsOnly && transform->m_Father != nullptr))
                continue;
            if (slash == nullptr)
                return transform;
            // Passing true makes the children tested for the second segment be active in the
            // hierarchy.
            if (Transform* found = transform->FindRelative(slash + 1, true))
                return found;
        }
    }
    return nullptr;
}

// Joins the names from below stopAncestor down to this transform. In Body, Arm, Hand the path of
// Hand is "Arm/Hand" when stopped at Body and "Body/Arm/Hand" for null. A stopAncestor that is not
// on the way up never stops the walk, so the path then starts at the root. Asked for itself, the
// result is empty.
core::string Transform::CalculateTransformPath(const Transform* stopAncestor) const
{
    core::string path;
    path.reserve(512);
    if (stopAncestor == this)
        return path;
    // The chain from this transform up to (not including) stopAncestor or the root.
    const Transform* chain[64];
    // The first 64 levels fit the array on the stack, and deeper trees spill over: level 64 is
    // entry 0 of this list.
    dynamic_array<const Transform*> longChain(kMemTempAlloc);
    int count = 0;
    for (const Transform* t = this; t != nullptr && t != stopAncestor; t = t->m_Father)
    {
        if (count < 64)
            chain[count] = t;
        else
        {
            if (count == 64)
                longChain.reserve(128);
            longChain.PushBack(t);
        }
        ++count;
    }
    // The chain was gathered from the leaf upward, so it is read backwards to put the topmost name
    // first. A transform without a game object adds an empty name but keeps its slash.
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* t = i < 64 ? chain[i] : longChain[(size_t)(i - 64)];
        const char* name = t->GetGameObjectPtr() != nullptr ? t->GetGameObjectPtr()->GetName() : "";
        path.append(name, strlen(name));
        if (i != 0)
            path.append("/", 1);
    }
    return path;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

Transform& Transform::GetRoot()
{
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return *t;
}

// The scene is stored at the root, so other transforms climb to it. The result is null when that
// topmost transform is not listed in a scene.
MorvaScene* Transform::GetScene() const
{
    if (IsSceneRoot())
        return m_Scene;
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return root->IsSceneRoot() ? root->m_Scene : nullptr;
}

void Transform::RemoveFromParentForDestruction()
{
    // Sent while the subtree is still linked, so it can be walked as a whole.
    if (m_Hierarchy != nullptr)
        DispatchSubtreeEvent(*m_Hierarchy, m_HierarchyIndex, TransformHierarchyChangeDispatch::kEventWillDestroy);
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    // Not listed (removed once already): nothing of the father's changes.
    const int childSlot = father->FindChildSlot(*this);
    if (childSlot == father->GetChildrenCount())
        return;
    // The father pointer itself stays set. CleanupBeforeDestroy therefore does not take this
    // transform for a scene root, and a second call here finds it no longer listed and returns.
    father->m_Children.erase(father->m_Children.begin() + childSlot);
    if (m_Hierarchy != nullptr && m_Hierarchy == father->m_Hierarchy)
    {
        TransformHierarchy& hierarchy = *m_Hierarchy;
        // The end of the subtree and its size are read while the links and counts are intact,
        // because the three steps below need them.
        const int32_t last = TransformHierarchy::GetLastInSubtree(hierarchy, m_HierarchyIndex);
        const int32_t size = (int32_t)hierarchy.deepChildCount[m_HierarchyIndex];
        TransformHierarchy::UnlinkChain(hierarchy, m_HierarchyIndex, last);
        TransformHierarchy::FreeChain(hierarchy, m_HierarchyIndex, last);
        TransformHierarchy::AddToAncestorCounts(hierarchy, father->m_HierarchyIndex, -size);
    }
    DispatchAncestorsEvent(father->m_Hierarchy, father->m_HierarchyIndex, TransformHierarchyChangeDispatch::kEventChildrenChanged);
    father->SendMessageToGameObjectIfAny(EngineMessages::OnTransformChildrenChanged);
}

// [SECTION] Hierarchy management
void Transform::EnsureHierarchy()
{
    if (m_Hierarchy == nullptr)
        BuildHierarchy();
}

void Transform::BuildHierarchy()
{
    // The topmost ancestor that reaches this transform through m_Children; a father that
    // does not list its child (data not checked yet) does not take it into its tree.
    Transform* root = this;
    while (root->m_Father != nullptr && root->m_Father->FindChildSlot(*root) != root->m_Father->GetChildrenCount())
        root = root->m_Father;

    // Count the tree (iteratively: trees may be deep).
    uint32_t count = 0;
    {
        dynamic_array<Transform*> pending(kMemTempAlloc);
        pending.PushBack(root);
        while (!pending.empty())
        {
            Transform* t = pending.back();
            pending.pop_back();
            ++count;
            for (Transform* child : t->m_Children)
                pending.PushBack(child);
        }
    }

    TransformHierarchy* hierarchy = TransformHierarchy::Create(count);
    // A failure leaves the transforms with the hierarchies they had, so callers have to test the
    // pointer.
    if (hierarchy == nullptr)
        return;
    // The hierarchy is made for exactly the counted nodes, and the loop below fills slots 0 to
    // count - 1, so there is no free slot to point to.
    hierarchy->firstFree = -1;
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    const uint32_t reserved = dispatch != nullptr ? dispatch->GetReservedSystemMask() : 0;

    // Old hierarchies whose root belongs to this tree; they are replaced as a whole.
    dynamic_array<TransformHierarchy*> replaced(kMemTempAlloc);

    // Depth-first pre-order, children in m_Children order; a node's deep count is known
    // once its last descendant has been placed.
    struct Pending
    {
        Transform* transform;
        int32_t slot;       // -1 until placed
        uint32_t nextChild;
    };
    dynamic_array<Pending> stack(kMemTempAlloc);
    stack.PushBack(Pending{root, -1, 0});
    int32_t nextSlot = 0;
    // Example: the root R has the children A and B, and A has A1. The slots are R 0, A 1, A1 2, B
    // 3. A1 finishes with nextSlot 3 and count 1, A with 3 - 1 = 2, B with 4 - 3 = 1 and R with 4.
    while (!stack.empty())
    {
        Pending& top = stack.back();
        Transform* t = top.transform;
        if (top.slot == -1)
        {
            const int32_t slot = nextSlot++;
            top.slot = slot;
            TransformHierarchy* previous = t->m_Hierarchy;
            const int32_t previousSlot = t->m_HierarchyIndex;
            t->m_Hierarchy = hierarchy;
            t->m_HierarchyIndex = slot;
            // A child is pushed directly on top of its father, so the entry below the top is the
            // father and already has its slot.
            hierarchy->parentIndices[slot] = stack.size() > 1 ? stack[stack.size() - 2].slot : -1;
            hierarchy->transforms[slot] = t;
            hierarchy->changeFlags[slot] = 0;
            if (previous != nullptr)
            {
                // Values come from the old entry rather than from the serialized fields, which may
                // be out of date, and pending system changes move along with them.
                hierarchy->LocalTransforms()[slot] = previous->LocalTransforms()[previousSlot];
                hierarchy->transformType[slot] = previous->transformType[previousSlot];
                hierarchy->SetChangeMessageBit(slot, previous->HasChangeMessageBit(previousSlot));
                hierarchy->systemChanged[slot] = previous->systemChanged[previousSlot];
                hierarchy->systemInterested[slot] = previous->systemInterested[previousSlot];
                hierarchy->hierarchySystemInterested[slot] = previous->hierarchySystemInterested[previousSlot];
                // One transform sits at slot 0 of a hierarchy, so each is noted once. It is
                // destroyed after the loop, since later nodes may still have to copy their entries
                // from it.
                if (previousSlot == 0)
                    replaced.PushBack(previous);
            }
            else
            {
                // A first entry starts from the serialized fields and counts as changed for the
                // reserved systems, so they get to see the new transform.
                TransformTRS& entry = hierarchy->LocalTransforms()[slot];
                entry.t = t->m_LocalPosition;
                entry.q = t->m_LocalRotation;
                entry.s = t->m_LocalScale;
                entry.tUnused = 0.0f;
                entry.sUnused = 0.0f;
                hierarchy->transformType[slot] = ComputeTransformType(t->m_LocalScale);
                const GameObject* gameObject = t->GetGameObjectPtr();
                hierarchy->SetChangeMessageBit(
                    slot, gameObject != nullptr && gameObject->WillHandleMessage(EngineMessages::OnTransformChanged));
                hierarchy->systemChanged[slot] = reserved;
                hierarchy->systemInterested[slot] = reserved;
                hierarchy->hierarchySystemInterested[slot] = 0;
            }
            hierarchy->combinedSystemChanged |= hierarchy->systemChanged[slot];
        }
        if (top.nextChild < t->m_Children.size())
        {
            Transform* child = t->m_Children[top.nextChild++];
            stack.PushBack(Pending{child, -1, 0});  // may move the storage: top is not used again
            continue;
        }
        hierarchy->deepChildCount[top.slot] = (uint32_t)(nextSlot - top.slot);
        stack.pop_back();
    }

    for (TransformHierarchy* previous : replaced)
        TransformHierarchy::Destroy(previous);
    // Carried-over changes must stay collectable.
    QueueHierarchy(*hierarchy);
    DispatchSubtreeEvent(*hierarchy, 0, TransformHierarchyChangeDispatch::kEventRebuilt);
}

void Transform::CopyHierarchyEntryToSerialized()
{
    // Without a hierarchy the fields are already the current values.
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& entry = m_Hierarchy->LocalTransforms()[m_HierarchyIndex];
    m_LocalPosition = entry.t;
    m_LocalRotation = entry.q;
    m_LocalScale = entry.s;
}

void Transform::ReleaseHierarchy()
{
    TransformHierarchy* hierarchy = m_Hierarchy;
    if (hierarchy == nullptr)
        return;
    const uint32_t count = hierarchy->deepChildCount[0];
    int32_t slot = 0;
    // Walks the slot chain of the whole tree, not just of this transform. Values are saved to the
    // fields before the link is dropped, so a later BuildHierarchy can start from them.
    for (uint32_t i = 0; i < count && slot != -1; ++i)
    {
        Transform* t = hierarchy->transforms[slot];
        t->CopyHierarchyEntryToSerialized();
        t->m_Hierarchy = nullptr;
        t->m_HierarchyIndex = -1;
        slot = hierarchy->nextIndices[slot];
    }
    // A transform outside the chain (its slot freed) lets go as well.
    m_Hierarchy = nullptr;
    m_HierarchyIndex = -1;
    TransformHierarchy::Destroy(hierarchy);
}

// Follows the last child of the last child, which is where the subtree ends in depth-first order;
// without children it is the own slot. It relies on the child lists, so the result depends on
// whether they were changed before or after the call.
int32_t Transform::GetLastDescendantIndex() const
{
    const Transform* t = this;
    while (!t->m_Children.empty())
        t = t->m_Children.back();
    return t->m_HierarchyIndex;
}

// [SECTION] Change messages
void Transform::MarkChanged(int flags)
{
    TransformHierarchyHandle handle = GetOrBuildHandle();
    if (handle.hierarchy == nullptr)
        return;
    TransformHierarchy::SendTransformChanged(*handle.hierarchy, handle.index, flags);
    QueueHierarchy(*handle.hierarchy);
}

void Transform::SendTransformChangedMessages(int flags)
{
    TransformHierarchyHandle handle = GetOrBuildHandle();
    if (handle.hierarchy == nullptr)
        return;
    TransformHierarchy::SendTransformChanged(*handle.hierarchy, handle.index, flags);
    // A parent change takes precedence: with both flags set, the sibling branch and its message to
    // the father are skipped.
    if ((flags & kParentChanged) != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->ReactivateIfComputed();
        SendMessageToHierarchy(EngineMessages::OnTransformParentChanged);
    }
    else if ((flags & kSiblingOrderChanged) != 0 && m_Father != nullptr)
    {
        m_Father->SendMessageToGameObjectIfAny(EngineMessages::OnTransformChildrenChanged);
    }
}

void Transform::SendPendingTransformChanged(int extraFlags)
{
    TransformHierarchyHandle handle = GetOrBuildHandle();
    if (handle.hierarchy == nullptr)
        return;
    TransformHierarchy& hierarchy = *handle.hierarchy;
    QueueHierarchy(hierarchy);
    uint32_t left = hierarchy.deepChildCount[handle.index];
    int32_t node = handle.index;
    while (left > 0 && node != -1)
    {
        const uint8_t pending = hierarchy.changeFlags[node];
        // Nodes without pending flags are passed one at a time, while a flagged node is sent once
        // for its subtree, which is then skipped. With 5 nodes left and a flagged subtree of 3,
        // the walk goes on with 2.
        if (pending == 0)
        {
            node = hierarchy.nextIndices[node];
            --left;
            continue;
        }
        // The subtree is flushed as one; skip past it first, the send may reach scripts.
        const uint32_t size = hierarchy.deepChildCount[node];
        const int32_t after = hierarchy.nextIndices[TransformHierarchy::GetLastInSubtree(hierarchy, node)];
        // Of the extra flags only bits 6 to 9 get through; the kinds of change come from what the
        // node has pending.
        TransformHierarchy::SendTransformChanged(hierarchy, node, (extraFlags & 0x3C0) | pending);
        // The count is unsigned, so a plain subtraction could wrap to a huge number and keep the
        // loop running.
        left = size < left ? left - size : 0;
        node = after;
    }
}

void Transform::SendMessageToHierarchy(const EngineMessage& message)
{
    SendMessageToGameObjectIfAny(message);
    // An index that checks the size on each round, not an iterator, because a receiver may change
    // the child list during the walk.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendMessageToHierarchy(message);
}

// [SECTION] Unit start-up
void TransformStaticInitialize(void*)
{
    TransformMath::InitializeEulerOrderTables();
}

// [SECTION] Replacing a game object's transform
void GameObject::ReplaceTransform(Transform& newTransform)
{
    Transform* old = nullptr;
    // The transform is looked for in the first component entry. If there is none, or the new one
    // is already in place, there is nothing to take over.
    if (!m_Component.empty() && TypeRecord::IsTypeIndexDerivedFrom((uint32_t)m_Component[0].typeIndex, *::TypeOf<Transform>()))
        old = static_cast<Transform*>(m_Component[0].component);
    if (old == nullptr || old == &newTransform)
    {
        InsertTransformFirst(newTransform);
        return;
    }
    // Built while the old transform still has its links, so that its slot can be handed over
    // below.
    old->EnsureHierarchy();

    if (Transform* father = old->m_Father)
    {
        // The new transform takes the same place among its siblings; if the old one was not
        // listed, it goes to the end.
        const int slot = father->FindChildSlot(*old);
        if (slot != father->GetChildrenCount())
            father->m_Children[slot] = &newTransform;
        else
            father->m_Children.PushBack(&newTransform);
        newTransform.m_Father = father;
        old->m_Father = nullptr;
    }
    else if (old->IsSceneRoot())
    {
        // The scene is read before the old root is removed from it.
        MorvaScene* scene = old->m_Scene;
        RemoveRootFromScene(*old);
        if (scene != nullptr)
            AddRootToScene(*scene, newTransform);
    }

    // The new transform gets the children in their order, and their father pointers are then
    // turned to it.
    old->m_Children.swap(newTransform.m_Children);
    for (Transform* child : newTransform.m_Children)
        child->m_Father = &newTransform;

    // The slot changes hands without any copying: descendants keep their slots, and only the back
    // pointer in the hierarchy is replaced. The old transform must let go of it, because otherwise
    // its clean-up at slot 0 would destroy the hierarchy now in use.
    newTransform.m_Hierarchy = old->m_Hierarchy;
    newTransform.m_HierarchyIndex = old->m_HierarchyIndex;
    if (newTransform.m_Hierarchy != nullptr)
        newTransform.m_Hierarchy->transforms[newTransform.m_HierarchyIndex] = &newTransform;
    old->m_Hierarchy = nullptr;
    old->m_HierarchyIndex = -1;

    m_Component[0] = ComponentPair{newTransform.GetTypeRecord()->runtimeTypeIndex, &newTransform};

    // Brings the old local values into the fields of the new transform. A rect transform takes x
    // and y as its anchored position, stored without an update so that no layout pass or message
    // runs in the middle of the exchange.
    newTransform.CopyHierarchyEntryToSerialized();
    if (IsExactlyRectTransform(newTransform))
    {
        const Vector3f local = newTransform.m_LocalPosition;
        static_cast<UI::RectTransform&>(newTransform).SetAnchoredPositionWithoutUpdate(Vector2f(local.x, local.y));
    }
    AttachComponent(newTransform);
    // Detached from the game object first, so that its destruction touches nothing of it.
    static_cast<Morva::Component*>(old)->m_GameObject = nullptr;
    DeleteObjectInternal(old);
}
