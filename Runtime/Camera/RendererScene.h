#pragma once
// [SECTION] RendererScene: the one table of registered renderers that culling walks.
// Every renderer enabled on an active game object holds a node (SceneNode.h), addressed by
// its handle, the node's index; world bounds and a visibility byte per node sit in
// parallel arrays. Nodes below the static count are the renderers the baked occlusion
// data knows (none until occlusion data is loaded); dynamic nodes follow and are
// compacted on removal: the last node moves into the hole and its renderer's handle is
// rewritten.
//
// While the table is locked (culling, visibility reports) additions and removals wait in
// pending lists: a pending add runs the renderer's RefreshAfterLoad when applied, so one
// disabled meanwhile is not added; a pending removal marks its node (bit 29, culling
// skips it). They are applied before and after each camera and after the visibility pass
// of each frame.
//
// Visibility byte: bit 0 visible this frame, bit 1 visible last frame, bit 2 became-
// visible reported. Culling reports the listed nodes (OnCullingDone: became-visible for
// newly visible ones); NotifyInvisible, once per frame, reports those visible last frame
// and not this one and shifts the bytes.
//
// One instance from start-up (GetRendererScene). Main thread; culling jobs read the node
// and bounds arrays while nothing adds or removes nodes.
//
// Index: [SECTION] Visible nodes, RendererScene (nodes, locking and pending lists,
// visibility, intermediate renderers, access).

#include <stdint.h>

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Renderer;
struct OcclusionTome;

// [SECTION] Visible nodes: a camera's culling result over the scene.
struct RendererSceneVisibleNodes
{
    const int32_t* staticIndices;   // node indices below the static count
    int32_t staticCount;
    const int32_t* dynamicIndices;  // counted from the static count
    int32_t dynamicCount;
    // The visible nodes of the terrain trees' list (the terrain manager's collected nodes).
    const int32_t* treeIndices = nullptr;
    int32_t treeCount = 0;
};

// [SECTION] RendererScene
class RendererScene
{
public:
    // Registers OnCullingDone with the after-culling callbacks.
    RendererScene();
    // Destroys the scene's intermediate renderers; unregisters.
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // [SECTION] Nodes
    // Unlocked: a node {renderer, its layer, -1, no LOD, flags 0}, its bounds and a
    // visibility byte 0; the new handle. Locked: parked as a pending add (an existing
    // record of the renderer reused; added after the removals when a pending removal's node
    // holds it) and -1.
    int AddRenderer(Renderer& renderer);
    // The node's renderer; "Invalid SceneHandle" and null for a handle outside the nodes.
    // Locked: the node is marked and its removal parked.
    BaseRenderer* RemoveRenderer(int handle);
    // Clears the pending add of the renderer (its game object was deactivated).
    void RemovePendingAddition(Renderer& renderer);
    bool HasPendingAddition(const Renderer& renderer) const;
    int GetNodeCount() const { return (int)m_Nodes.size(); }
    // The nodes the occlusion data knows (never more than the nodes); 0 without occlusion data.
    int GetStaticCount() const { return m_StaticCount < GetNodeCount() ? m_StaticCount : GetNodeCount(); }
    int GetDynamicCount() const { return GetNodeCount() - GetStaticCount(); }

    // [SECTION] Locking and pending lists
    // +1 for true, -1 for false.
    void SetLocked(bool locked) { m_PreventAddRemoveCount += locked ? 1 : -1; }
    bool IsLocked() const { return m_PreventAddRemoveCount > 0; }
    // The pending lists, then the occlusion rebuild when one was requested.
    void PrepareForRender();
    // Pending adds flagged new, then removals from the highest handle down, then the
    // adds that waited for a removal of the same renderer.
    void ApplyPendingAddRemove();
    void ClearPendingAdds() { m_PendingAdd.free_memory(); }
    // The occlusion data is dropped now and set up again for the loaded scenes at the next
    // PrepareForRender.
    void RequestRebuild();
    bool IsRebuildRequested() const { return m_OcclusionRemapPending; }

    // [SECTION] Occlusion data: the loaded tome whose first staticCount objects are the
    // first nodes, and its gates' states (null: all closed). Cameras culling with occlusion
    // query it; null without baked occlusion culling. The occlusion data's remap sets it.
    void SetOcclusionData(const OcclusionTome* tome, const void* portalStates, int staticCount);
    const OcclusionTome* GetUmbraTome() const { return m_UmbraTome; }
    // No occlusion data: the portal states freed, occlusion and portal indices -1, the
    // empty static slots removed.
    void ClearOcclusionData();
    // The occlusion culling settings' data for the loaded scenes: static object i at node i
    // (an empty node for a renderer that is gone), the portals numbered, fresh portal states.
    void RebuildFromOcclusionData();
    // A portal slot's state in the loaded data's portal states; nothing without them.
    void SetPortalState(int portalIndex, bool open);
    const void* GetPortalStates() const { return m_PortalStates; }

    // [SECTION] Visibility
    // Marks the listed nodes visible, then reports became-visible, under the lock, for
    // the nodes newly visible.
    void OnCullingDone(const RendererSceneVisibleNodes& visible);
    // Became-invisible for the nodes visible last frame and not this one (under the
    // lock), the bytes shifted, then the pending lists applied.
    void NotifyInvisible();
    uint8_t GetVisibilityState(int handle) const { return m_VisibilityStates[handle]; }
    // UpdatePreviousWorldMatrix for every node whose renderer's update tag is tag.
    void ForEachRendererWithTag(int32_t tag);

    // [SECTION] Intermediate renderers (tied to no camera)
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // [SECTION] Access
    SceneNode& GetNode(int handle) { return m_Nodes[handle]; }
    const SceneNode& GetNode(int handle) const { return m_Nodes[handle]; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    AABB* GetBoundsArray() { return m_Bounds.data(); }
    const AABB& GetBounds(int handle) const { return m_Bounds[handle]; }

private:
    struct PendingAdd
    {
        Renderer* renderer;  // null: cleared
        bool isNewRenderer;  // false: added after the removals
    };

    void RemoveNow(int handle);
    void AddPendingRecords(bool newRenderers, const dynamic_array<PendingAdd>& records);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<PendingAdd> m_PendingAdd;
    dynamic_array<int32_t> m_PendingRemove;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_VisibilityStates;
    const OcclusionTome* m_UmbraTome;
    const void* m_PortalStates;
    int32_t m_StaticCount;
    int32_t m_PreventAddRemoveCount;
    bool m_OcclusionRemapPending;
    bool m_OwnsPortalStates = false;
};

// Made at start-up; made on first use as well (tests).
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
