#pragma once
// [SECTION] SortingGroup (class 210): the renderers below a game object sort as one unit.
// Inside the group they keep their own layer and order; groups nest, a nested group being
// one member of the group around it. Changes (enabling, re-parenting, a new renderer) mark
// the outermost affected group dirty; once a frame UpdateSortingGroups (player-loop slot
// 85) re-evaluates the dirty groups, gives every renderer under a group its sorting-group
// key (bits 12-31 the outermost group's manager index, bits 0-11 its position 1..4095 in
// the flattened group) and writes one record per outermost group for the cameras.
//
//   group->SetSortingFields(layerID, layerValue, order);
//   group->SetDirty();
//   UpdateSortingGroups();  // the player loop's step
//
// Main thread only.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class Renderer;
class SortingGroup;
class Transform;

// A group's link in the manager's dirty queue.
struct SortingGroupQueueNode : public ListElement
{
    SortingGroup* owner = nullptr;
};

// One per outermost group, for the cameras' sorting.
struct SortingGroupRecord
{
    Vector3f position;  // the group's transform in the world
    float scale[3];     // 1, 1, 1
    uint32_t sortingKey;
};

enum : uint32_t
{
    kSortingGroupNoIndex = 0xFFFFFu,
    kSortingGroupMaxMembers = 4095,
};

class SortingGroup : public Behaviour
{
    MORVA_OBJECT_CLASS(SortingGroup, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 210 };

    SortingGroup(MemLabelIdentifier label, CreationMode mode);

    // The manager, the player-loop step, the transform message and the renderers'
    // evaluator; the clean-up undoes them.
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Component overrides
    void AwakeAfterLoad(int mode) override;
    void ResetToContext() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CleanupBeforeDestroy() override;
    void GameObjectWillBeDestroyed() override;

    // [SECTION] Evaluation
    // Queues the group (active) or the group around it; an inactive group with none
    // around it releases its nested groups and renderers.
    void SetDirty();
    // Re-evaluates the outermost active group around this one.
    void UpdateHierarchy();

    // [SECTION] Fields
    // Stores the serialized triple; the caller dirties the group.
    void SetSortingFields(int32_t layerID, int16_t layerValue, int16_t order);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int GetSortingLayerValue() const { return m_SortingLayer; }
    int GetSortingOrder() const { return m_SortingOrder; }
    uint32_t GetSortingKey() const;
    // Enabled, added to its manager and registered.
    bool IsActive() const;
    bool IsDirty() const { return m_Dirty; }
    uint32_t GetIndex() const { return m_Index; }
    uint32_t GetParentGroup() const { return m_ParentGroup; }
    uint32_t GetPositionInParent() const { return m_PositionInParent; }

protected:
    ~SortingGroup() override {}

private:
    friend class SortingGroupManager;
    friend struct SortingGroupEvaluation;

    int32_t m_SortingLayerID;
    int16_t m_SortingLayer;
    int16_t m_SortingOrder;
    bool m_Dirty;
    uint32_t m_ParentGroup : 20;
    uint32_t m_PositionInParent : 12;
    uint32_t m_Index;
    SortingGroupQueueNode m_QueueNode;
};

class SortingGroupManager
{
public:
    SortingGroupManager();
    ~SortingGroupManager();

    // Index = count, appended.
    void Add(SortingGroup& group);
    // The last group takes the slot (and is dirtied when active); the removed one's index
    // becomes none and it leaves the queue.
    void Remove(SortingGroup& group);
    // To the end of the dirty queue.
    void Queue(SortingGroup& group);
    void Update();

    int GetGroupCount() const { return (int)m_Groups.size(); }
    SortingGroup* GetGroup(uint32_t index) const { return index < m_Groups.size() ? m_Groups[index] : nullptr; }
    const dynamic_array<SortingGroupRecord>& GetRecords() const { return m_Records; }

private:
    dynamic_array<SortingGroup*> m_Groups;
    dynamic_array<SortingGroupRecord> m_Records;
    List<SortingGroupQueueNode> m_Dirty;
};

// Null before the class's start-up and after its clean-up.
SortingGroupManager* GetSortingGroupManagerPtr();
// The once-a-frame step (player-loop slot 85).
void UpdateSortingGroups();
void GetSortingGroupRecords(dynamic_array<SortingGroupRecord>& out);
// A renderer whose hierarchy changed: the group around it is queued, or it is in none.
void UpdateRendererSortingGroup(Renderer& renderer);
// The nearest active group at or above the component's game object, or null.
SortingGroup* FindEnclosingSortingGroup(const Morva::Component& component);
