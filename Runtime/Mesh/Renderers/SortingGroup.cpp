/*
 * Gives renderers under a sorting group a shared group number and a draw position, packed together
 * into each renderer's sortingGroupKey. Changes only mark a group dirty and queue it in the
 * manager; UpdateSortingGroups later drains the queue. For a dirty group, UpdateHierarchy climbs
 * to the outermost active group, writes the nearest group's index into each renderer below, then
 * numbers renderers and nested groups in sorting-key order. A group's m_Index is its slot in the
 * manager's array and also the value stored in renderers and nested groups, so a changed index
 * needs a new evaluation.
 */
#include "Runtime/Mesh/Renderers/SortingGroup.h"

#include <stdio.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RenderingConstants.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(SortingGroup, 210, &SortingGroup::InitializeClass, nullptr, &SortingGroup::CleanupClass);

namespace
{
    enum { kSortingGroupSlot = 85 };

    // Made by InitializeClass and null again after CleanupClass. Groups may be used while it is
    // null, so their methods test it first.
    SortingGroupManager* s_Manager = nullptr;

    Transform* TransformOf(const Morva::Component& component)
    {
        GameObject* go = component.GetGameObjectPtr();
        return go != nullptr ? go->QueryTransform() : nullptr;
    }

    SortingGroup* GroupOn(const Transform& transform)
    {
        GameObject* go = transform.GetGameObjectPtr();
        return go != nullptr ? go->QueryComponent<SortingGroup>() : nullptr;
    }

    // The nearest active group on transform's game object or above it: an inactive group
    // found on the way is passed over.
    SortingGroup* FindEnclosingFrom(Transform* transform)
    {
        for (; transform != nullptr; transform = transform->GetParent())
            if (SortingGroup* group = GroupOn(*transform); group != nullptr && group->IsActive())
                return group;
        return nullptr;
    }

    // The upper 20 bits hold the group index and the lower 12 the position, which is kept here.
    // Group 3 with position 7 gives 3 << 12 | 7 = 12295.
    void SetGroupBits(Renderer& renderer, uint32_t group)
    {
        uint32_t& key = renderer.GetTransformCache().sortingGroupKey;
        key = group << 12 | (key & 0xFFFu);
    }

    void SetRendererGroupBits(const Transform& transform, uint32_t group)
    {
        GameObject* go = transform.GetGameObjectPtr();
        if (go == nullptr)
            return;
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Morva::Component* component = go->GetComponentPtrAtIndex(i);
            if (component != nullptr && component->Is<Renderer>())
                SetGroupBits(*static_cast<Renderer*>(component), group);
        }
    }

    // Every renderer and group at or below root, depth first.
    void CollectHierarchy(const Transform& root, dynamic_array<Renderer*>& renderers,
                          dynamic_array<SortingGroup*>& groups)
    {
        if (GameObject* go = root.GetGameObjectPtr())
            for (int i = 0; i < go->GetComponentCount(); ++i)
            {
                Morva::Component* component = go->GetComponentPtrAtIndex(i);
                if (component == nullptr)
                    continue;
                if (component->Is<Renderer>())
                    renderers.push_back(static_cast<Renderer*>(component));
                else if (component->Is<SortingGroup>())
                    groups.push_back(static_cast<SortingGroup*>(component));
            }
        for (int c = 0; c < root.GetChildrenCount(); ++c)
            CollectHierarchy(root.GetChild(c), renderers, groups);
    }
}

// The evaluation's steps, with access to the groups' fields.
struct SortingGroupEvaluation
{
    // Exactly one of renderer and group is set. Both kinds share one key, so nested groups are
    // sorted in among the renderers.
    struct Member
    {
        uint32_t key;
        Renderer* renderer;
        SortingGroup* group;
    };

    // The flag and the queue entry belong together: Update drops a queued group whose m_Dirty is
    // false. Needs a manager, which the caller checks.
    static void Queue(SortingGroup& group)
    {
        group.m_Dirty = true;
        s_Manager->Queue(group);
    }

    static uint32_t IndexIfActive(const SortingGroup& group)
    {
        return group.IsActive() ? group.m_Index : kSortingGroupNoIndex;
    }

    // Hands group to the renderers below parent, stopping at each active nested group: that one
    // only learns its parent, and its renderers, those on its own object included, are left to its
    // own AssignGroupToSubtree. An inactive group does not stop the walk, so the renderers below
    // it join the group outside.
    static void AssignChildren(const Transform& parent, uint32_t group)
    {
        for (int c = 0; c < parent.GetChildrenCount(); ++c)
        {
            const Transform& child = parent.GetChild(c);
            SortingGroup* nested = GroupOn(child);
            if (nested != nullptr && nested->IsActive())
            {
                nested->m_ParentGroup = group;
                continue;
            }
            SetRendererGroupBits(child, group);
            AssignChildren(child, group);
        }
    }

    // Renderers on the group's own object belong to it too. An inactive group writes
    // kSortingGroupNoIndex, which is how SetDirty releases the renderers of a group that was
    // switched off.
    static void AssignGroupToSubtree(SortingGroup& group)
    {
        Transform* transform = TransformOf(group);
        if (transform == nullptr)
            return;
        const uint32_t a = IndexIfActive(group);
        SetRendererGroupBits(*transform, a);
        AssignChildren(*transform, a);
    }

    // Numbers the members of group from start and answers the next free position. A nested group
    // takes one position, then its members follow at once, so they stay together. Say outer group
    // 5 has renderers with keys 10 and 30 and a nested group with key 20 holding two renderers:
    // the renderers get 1 and 5, the nested group 2, its renderers 3 and 4. All four renderers end
    // up with group 5; the first one's sortingGroupKey is 5 << 12 | 1 = 20481.
    static uint32_t AssignPositions(uint32_t start, uint32_t outer, uint32_t group,
                                    const dynamic_array<Renderer*>& renderers, const dynamic_array<SortingGroup*>& groups)
    {
        // The members are gathered before any number is written, because numbering replaces the
        // nearest group's index in the renderer with outer. Renderers of a nested group still
        // carry its index when the recursion looks for them.
        dynamic_array<Member> members(kMemTempAlloc);
        for (Renderer* renderer : renderers)
            if (renderer->GetTransformCache().sortingGroupKey >> 12 == group)
                members.push_back(Member{renderer->GetTransformCache().sortingKey, renderer, nullptr});
        for (SortingGroup* nested : groups)
            if (nested->m_ParentGroup == group && nested->m_Index != group)
                members.push_back(Member{nested->GetSortingKey(), nullptr, nested});
        // Members with equal keys come out in no fixed order, as std::sort is not stable.
        std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
        uint32_t p = start;
        for (const Member& member : members)
        {
            if (member.group != nullptr)
            {
                SortingGroup& nested = *member.group;
                nested.m_PositionInParent = p & 0xFFFu;
                nested.m_Dirty = false;
                if (nested.IsActive())
                {
                    // Without an active group outside, the nested group is itself the outermost
                    // one, so its own index goes into its renderers.
                    p = AssignPositions(p + 1, outer == kSortingGroupNoIndex ? nested.m_Index : outer, nested.m_Index,
                                        renderers, groups);
                    continue;
                }
            }
            else
                member.renderer->GetTransformCache().sortingGroupKey = outer << 12 | (p % 4096u);
            // Reached by renderers and inactive groups, which take one position each; an active
            // group has already moved p past its members.
            ++p;
        }
        return p;
    }
};

// [SECTION] Class hooks
void SortingGroup::InitializeClass()
{
    // A repeated call keeps the existing manager and the groups registered in it.
    if (s_Manager == nullptr)
        s_Manager = new SortingGroupManager();
    GetPlayerLoopSlots().slots[kSortingGroupSlot] = &UpdateSortingGroups;
    Renderer::SetSortingGroupEvaluator(&UpdateRendererSortingGroup);
    GetMessageHandler().RegisterMessageCallback(
        *::TypeOf<SortingGroup>(), EngineMessages::OnTransformChanged,
        [](Object* receiver, int, MessageData& data) {
            // Only a new parent can change which group encloses this one; other transform changes
            // are ignored.
            if ((data.GetData<int>() & kParentChanged) != 0)
                static_cast<SortingGroup*>(receiver)->SetDirty();
        },
        ::TypeOf<int>());
}

void SortingGroup::CleanupClass()
{
    // The hooks go before the manager, so neither the player loop nor a renderer calls in here
    // once it is deleted.
    GetPlayerLoopSlots().slots[kSortingGroupSlot] = nullptr;
    Renderer::SetSortingGroupEvaluator(nullptr);
    delete s_Manager;
    s_Manager = nullptr;
}

// [SECTION] Construction and transfers
SortingGroup::SortingGroup(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_SortingLayerID(0), m_SortingLayer(0), m_SortingOrder(0), m_Dirty(false),
      m_ParentGroup(kSortingGroupNoIndex), m_PositionInParent(0), m_Index(kSortingGroupNoIndex)
{
    // The queue links nodes, not groups; Update gets back to the group through owner.
    m_QueueNode.owner = this;
}

template<class TransferFunction>
void SortingGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The fields below are plain numbers, so a pass that only remaps object references has nothing
    // to visit in them.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(SortingGroup)

// [SECTION] Component overrides
void SortingGroup::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Mode 0 has no bit for the mask to catch and is tested by itself. Otherwise bit value 4 or 16
    // must be set: mode 6 marks the group dirty, mode 2 does not.
    if (mode == 0 || (mode & 0x14) != 0)
        SetDirty();
}

void SortingGroup::ResetToContext()
{
    Super::ResetToContext();
    m_SortingLayerID = 0;
    m_SortingLayer = 0;
    m_SortingOrder = 0;
    SetDirty();
}

void SortingGroup::AddToManager()
{
    // Add comes first because it sets m_Index; without an index IsActive is false and SetDirty
    // would treat the group as switched off.
    if (s_Manager != nullptr)
        s_Manager->Add(*this);
    SetDirty();
}

void SortingGroup::RemoveFromManager()
{
    // SetDirty must run while m_Index is still valid: it finds the nested groups to release by
    // comparing their m_ParentGroup with it, and Remove resets it.
    SetDirty();
    if (s_Manager != nullptr && m_Index != kSortingGroupNoIndex)
        s_Manager->Remove(*this);
    // SetDirty may just have queued this group, and Remove is skipped for one without an index, so
    // the node is unlinked here in any case.
    m_QueueNode.RemoveFromList();
}

void SortingGroup::CleanupBeforeDestroy()
{
    // Covers a group still registered at this point; after RemoveFromManager m_Index is already
    // reset and this is skipped. The manager keeps raw pointers, so the group must be out of both
    // its array and its queue before it goes.
    if (s_Manager != nullptr && m_Index != kSortingGroupNoIndex)
        s_Manager->Remove(*this);
    m_QueueNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void SortingGroup::GameObjectWillBeDestroyed()
{
    if (GetEnabled() && GetGameObjectPtr() != nullptr)
    {
        // Disabling first makes IsActive false, so SetDirty passes the renderers on to the
        // enclosing group or to none instead of queuing this group again.
        SetEnabled(false);
        SetDirty();
    }
}

// [SECTION] Evaluation
void SortingGroup::SetSortingFields(int32_t layerID, int16_t layerValue, int16_t order)
{
    m_SortingLayerID = layerID;
    m_SortingLayer = layerValue;
    m_SortingOrder = order;
}

uint32_t SortingGroup::GetSortingKey() const
{
    return MakeSortingKey(m_SortingLayer, m_SortingOrder);
}

bool SortingGroup::IsActive() const
{
    // The index is part of the test because an active group's m_Index is written into renderers
    // and nested groups.
    return GetEnabled() && IsAddedToManager() && m_Index != kSortingGroupNoIndex;
}

// An active group queues itself. An inactive one queues the nearest active group around it, whose
// evaluation takes over its renderers. With neither, nothing would be evaluated later, so the
// subtree is released right here.
void SortingGroup::SetDirty()
{
    // The next evaluation of the enclosing group sets the parent again through AssignChildren.
    m_ParentGroup = kSortingGroupNoIndex;
    if (s_Manager == nullptr)
        return;
    if (IsActive())
    {
        m_Dirty = true;
        s_Manager->Queue(*this);
        return;
    }
    if (SortingGroup* around = FindEnclosingSortingGroup(*this))
    {
        around->m_Dirty = true;
        s_Manager->Queue(*around);
        return;
    }
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    dynamic_array<SortingGroup*> groups(kMemTempAlloc);
    CollectHierarchy(*transform, renderers, groups);
    // Nested groups that had this one as parent become outermost and are queued, since their
    // renderers still carry this group's index and positions.
    for (SortingGroup* nested : groups)
        if (nested != this && nested->m_ParentGroup == m_Index)
        {
            nested->m_ParentGroup = kSortingGroupNoIndex;
            nested->m_Dirty = true;
            s_Manager->Queue(*nested);
        }
    SortingGroupEvaluation::AssignGroupToSubtree(*this);
}

// Evaluates the whole hierarchy around this group, since a change inside a nested group can shift
// the positions of everything numbered after it.
void SortingGroup::UpdateHierarchy()
{
    SortingGroup* root = this;
    for (;;)
    {
        Transform* transform = TransformOf(*root);
        // The search starts at the parent, because starting at the group's own transform would
        // find the group itself and never end.
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        SortingGroup* around = parent != nullptr ? FindEnclosingFrom(parent) : nullptr;
        if (around == nullptr)
            break;
        root = around;
    }
    Transform* rootTransform = TransformOf(*root);
    if (rootTransform == nullptr)
        return;
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    dynamic_array<SortingGroup*> groups(kMemTempAlloc);
    CollectHierarchy(*rootTransform, renderers, groups);
    // Parents first: the walk is depth first, so a nested group's parent is set by the
    // subtree of the group around it before its own subtree is assigned.
    uint32_t nestedActive = 0;
    for (SortingGroup* group : groups)
        if (group->IsActive())
        {
            SortingGroupEvaluation::AssignGroupToSubtree(*group);
            // Clearing the flag here makes Update skip other queued groups of the same hierarchy,
            // so it is not evaluated once per group.
            group->m_Dirty = false;
            nestedActive += group != root;
        }
    // The outermost group takes no position of its own.
    const uint32_t count = (uint32_t)renderers.size() + nestedActive;
    // Past the limit only the numbering is skipped: renderers keep the index of their nearest
    // group, just assigned, and the position bits they had before. The limit is needed because a
    // position has only 12 bits.
    if (count > kSortingGroupMaxMembers)
    {
        char text[160];
        snprintf(text, sizeof(text),
                 "Number of renderers and sorting groups handled (%u) is greater than the limit (%d), Sorting Group is "
                 "disabled.",
                 count, (int)kSortingGroupMaxMembers);
        ErrorString(text);
        return;
    }
    const uint32_t outer = SortingGroupEvaluation::IndexIfActive(*root);
    SortingGroupEvaluation::AssignPositions(1, outer, root->m_Index, renderers, groups);
}

// [SECTION] Manager
SortingGroupManager::SortingGroupManager() : m_Groups(kMemRenderer), m_Records(kMemRenderer) {}

SortingGroupManager::~SortingGroupManager()
{
    m_Dirty.clear();
}

// Keeps the rule that m_Groups[group.m_Index] is the group itself. It does not look for
// duplicates, so a group must be removed before it is added again.
void SortingGroupManager::Add(SortingGroup& group)
{
    group.m_Index = (uint32_t)m_Groups.size();
    m_Groups.push_back(&group);
}

// Removes without shifting: the last group fills the gap. A group that is not at its own index is
// left alone.
void SortingGroupManager::Remove(SortingGroup& group)
{
    const uint32_t index = group.m_Index;
    if (index >= m_Groups.size() || m_Groups[index] != &group)
        return;
    SortingGroup* moved = m_Groups.back();
    m_Groups[index] = moved;
    m_Groups.pop_back();
    group.m_Index = kSortingGroupNoIndex;
    group.m_QueueNode.RemoveFromList();
    // The moved group's renderers and nested groups still hold its old index. With three groups,
    // removing index 0 moves index 2 there, and the evaluation queued here replaces the 2 in them
    // with 0.
    if (moved != &group)
    {
        moved->m_Index = index;
        if (moved->IsActive())
        {
            moved->m_Dirty = true;
            Queue(*moved);
        }
    }
}

// Does not set m_Dirty; the caller must, or Update takes the group off the queue without
// evaluating it.
void SortingGroupManager::Queue(SortingGroup& group)
{
    m_Dirty.push_back(group.m_QueueNode);
}

void SortingGroupManager::Update()
{
    if (m_Groups.empty())
        return;
    while (SortingGroupQueueNode* node = m_Dirty.front())
    {
        // Taking the node off is what moves the loop on, and doing it before the evaluation lets
        // the group be queued again.
        node->RemoveFromList();
        if (node->owner->m_Dirty)
            node->owner->UpdateHierarchy();
    }
    m_Records.resize(m_Groups.size(), SortingGroupRecord{Vector3f(0, 0, 0), {1, 1, 1}, 0});
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        const SortingGroup& group = *m_Groups[i];
        // Runs after the queue is empty, so m_ParentGroup is up to date. Nested groups get no new
        // record, as they are placed by their position inside the outermost group.
        if (group.m_ParentGroup != kSortingGroupNoIndex)
            continue;
        Transform* transform = TransformOf(group);
        SortingGroupRecord& record = m_Records[i];
        record.position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        record.scale[0] = record.scale[1] = record.scale[2] = 1.0f;
        record.sortingKey = group.GetSortingKey();
    }
}

// [SECTION] Free functions
SortingGroupManager* GetSortingGroupManagerPtr()
{
    return s_Manager;
}

void UpdateSortingGroups()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

// Replaces the contents of out with copies. Entry i belongs to the group that had index i at the
// last Update; without a manager out is empty.
void GetSortingGroupRecords(dynamic_array<SortingGroupRecord>& out)
{
    out.clear();
    if (s_Manager != nullptr)
        for (const SortingGroupRecord& record : s_Manager->GetRecords())
            out.push_back(record);
}

// Inside a group, a renderer's position depends on the other members, so the group is queued for
// the next Update. Outside any group the index bits are reset at once.
void UpdateRendererSortingGroup(Renderer& renderer)
{
    SortingGroup* group = FindEnclosingSortingGroup(renderer);
    if (group != nullptr && s_Manager != nullptr)
    {
        SortingGroupEvaluation::Queue(*group);
        return;
    }
    SetGroupBits(renderer, kSortingGroupNoIndex);
}

// Starts at the component's own object, so an active group passed in finds itself. Null when there
// is no transform or no active group.
SortingGroup* FindEnclosingSortingGroup(const Morva::Component& component)
{
    return FindEnclosingFrom(TransformOf(component));
}
