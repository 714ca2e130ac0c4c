/*
 * Stores the scene's renderers in three parallel arrays of nodes, bounds and visibility states,
 * where a renderer's handle is its index in all three. Removal fills the hole with the last node,
 * and while the scene is locked, additions and removals are parked and applied later in a fixed
 * order. A rebuild from occlusion data sorts the nodes so that baked static objects come first,
 * each at its object index, with the dynamic nodes behind them. Culling results set visibility
 * bits, from which the renderers learn when they appear and disappear.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Lighting/OcclusionCullingSettings.h"
#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

namespace
{
    // A renderer first seen goes from 0 to 1, is told it became visible and moves to 5.
    // NotifyInvisible turns that into 2. Seen again, it becomes 3 and hears nothing; not seen, it
    // is still 2 at the next NotifyInvisible, is told it became invisible and drops to 0.
    enum : uint8_t
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleReported = 4,
    };

    void OnCullingDoneCallback(void* scene, const RendererSceneVisibleNodes& visible)
    {
        static_cast<RendererScene*>(scene)->OnCullingDone(visible);
    }

    // A node culling and the visibility reports may look at: a renderer that is not on its
    // way out (a pending removal's renderer may be gone already).
    bool IsLiveNode(const SceneNode& node)
    {
        return node.renderer != nullptr && (node.flags & kSceneNodeRemovalPending) == 0;
    }
}

RendererScene::RendererScene()
    : m_PendingAdd(kMemDynamicArray), m_PendingRemove(kMemDynamicArray), m_Nodes(kMemDynamicArray),
      m_Bounds(kMemDynamicArray), m_VisibilityStates(kMemDynamicArray), m_UmbraTome(nullptr),
      m_PortalStates(nullptr), m_StaticCount(0), m_PreventAddRemoveCount(0), m_OcclusionRemapPending(false)
{
    // The callback list keeps this address, so the scene must not move; the destructor unregisters
    // the same pair.
    GetRenderingCallbacks().afterCulling.Register(nullptr, &OnCullingDoneCallback, this);
}

RendererScene::~RendererScene()
{
    ClearIntermediateRenderers();
    GetRenderingCallbacks().afterCulling.Unregister(&OnCullingDoneCallback, this);
    // Only states created by a rebuild are destroyed here. Those handed in through
    // SetOcclusionData stay with their provider.
    if (m_OwnsPortalStates && m_PortalStates != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            umbra->DestroyPortalStates(const_cast<void*>(m_PortalStates));
}

// [SECTION] Nodes
int RendererScene::AddRenderer(Renderer& renderer)
{
    // Nodes store the base pointer, so comparisons with them use the same type.
    BaseRenderer* base = &renderer;
    if (IsLocked())
    {
        bool pendingRemoval = false;
        for (int32_t handle : m_PendingRemove)
            pendingRemoval |= m_Nodes[handle].renderer == base;
        PendingAdd* record = nullptr;
        // Keeps one record per renderer: a repeated request while locked updates the existing
        // record instead of queueing a second one.
        for (size_t i = m_PendingAdd.size(); i-- > 0;)
            if (m_PendingAdd[i].renderer == &renderer)
            {
                record = &m_PendingAdd[i];
                break;
            }
        if (record == nullptr)
        {
            m_PendingAdd.push_back(PendingAdd{&renderer, true});
            record = &m_PendingAdd.back();
        }
        // A renderer whose old node still waits for removal comes back after it.
        record->isNewRenderer = !pendingRemoval;
        // No handle exists yet. The renderer registers again when the pending lists are applied.
        return -1;
    }

    SceneNode node;
    node.renderer = base;
    node.layer = renderer.GetLayer();
    // -1 marks a node that is not a baked static object.
    node.occlusionIndex = -1;
    node.lodManagerIndex = 0;
    node.lodLevelMask = 0;
    node.reserved = 0;
    node.flags = 0;
    // The three arrays grow and shrink together, since one handle indexes them all.
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetTransformCache().worldAABB);
    m_VisibilityStates.push_back(0);
    return (int)m_Nodes.size() - 1;
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    // The unsigned comparison rejects negative handles as well as those past the end.
    if ((unsigned)handle >= (unsigned)m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[handle];
    BaseRenderer* renderer = node.renderer;
    if (IsLocked())
    {
        // Cancels a parked addition by the renderer that holds this handle, so it does not come
        // back after the removal.
        for (PendingAdd& record : m_PendingAdd)
            if (record.renderer != nullptr && record.renderer->GetSceneHandle() == handle)
            {
                record.renderer = nullptr;
                break;
            }
        // The node stays in place so that no index shifts while the scene is locked. The flag
        // keeps visibility reports away from its renderer from now on.
        node.flags |= kSceneNodeRemovalPending;
        // A handle is parked once, however often its removal is requested.
        if (std::find(m_PendingRemove.begin(), m_PendingRemove.end(), handle) == m_PendingRemove.end())
            m_PendingRemove.push_back(handle);
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

// Moves the last node into the hole, so only one other handle changes. With 10 nodes, removing 3
// puts node 9 at 3, gives its renderer handle 3 and renames a parked removal of 9 to 3.
void RendererScene::RemoveNow(int handle)
{
    const int last = (int)m_Nodes.size() - 1;
    // Parked removals keep naming their nodes when the last node moves.
    for (size_t i = 0; i < m_PendingRemove.size();)
    {
        // The node is going now, so its parked removal is dropped. The index stays put because
        // erasing shifts the next entry into this position.
        if (m_PendingRemove[i] == handle)
        {
            m_PendingRemove.erase(m_PendingRemove.begin() + i);
            continue;
        }
        if (m_PendingRemove[i] == last)
            m_PendingRemove[i] = handle;
        ++i;
    }
    if (handle != last)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_VisibilityStates[handle] = m_VisibilityStates[last];
        // Scene nodes always hold renderer components (AddRenderer).
        BaseRenderer* moved = m_Nodes[handle].renderer;
        // A renderer awaiting removal may no longer exist, so its pointer is not followed.
        if (moved != nullptr && (m_Nodes[handle].flags & kSceneNodeRemovalPending) == 0)
            static_cast<Renderer*>(moved)->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_VisibilityStates.pop_back();
}

void RendererScene::RemovePendingAddition(Renderer& renderer)
{
    // Records are blanked rather than erased because AddPendingRecords may be walking this list by
    // index; it skips blank ones.
    for (PendingAdd& record : m_PendingAdd)
        if (record.renderer == &renderer)
            record.renderer = nullptr;
}

bool RendererScene::HasPendingAddition(const Renderer& renderer) const
{
    for (const PendingAdd& record : m_PendingAdd)
        if (record.renderer == &renderer)
            return true;
    return false;
}

// [SECTION] Locking and pending lists
void RendererScene::PrepareForRender()
{
    // Parked changes go first, so the rebuild sorts a settled set of nodes and sees current
    // handles.
    ApplyPendingAddRemove();
    if (!m_OcclusionRemapPending)
        return;
    m_OcclusionRemapPending = false;
    RebuildFromOcclusionData();
}

// The old occlusion data goes at once, while the new order is built at the next PrepareForRender.
// Until then the static count is 0.
void RendererScene::RequestRebuild()
{
    ClearOcclusionData();
    m_OcclusionRemapPending = true;
}

void RendererScene::ClearOcclusionData()
{
    if (m_OwnsPortalStates && m_PortalStates != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            umbra->DestroyPortalStates(const_cast<void*>(m_PortalStates));
    m_OwnsPortalStates = false;
    m_UmbraTome = nullptr;
    m_PortalStates = nullptr;
    m_StaticCount = 0;
    // The old object numbers would mislead the sorting in the next rebuild.
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    List<OcclusionPortal::PortalListNode>& portals = GetOcclusionPortalList();
    for (OcclusionPortal::PortalListNode* p = portals.front(); p != nullptr; p = portals.next(*p))
        p->GetData()->SetPortalIndex(-1);
    // Removes the empty nodes a rebuild added for missing renderers. After a removal the index is
    // not advanced, because the former last node now sits there and needs the same check.
    for (int i = 0; i < (int)m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveNow(i);
        else
            ++i;
    }
}

void RendererScene::RebuildFromOcclusionData()
{
    // Clearing first means that each early return below leaves the scene without occlusion data
    // rather than with stale data.
    ClearOcclusionData();
    IUmbra* umbra = GetIUmbra();
    const OcclusionCullingSettings* settings = GetOcclusionCullingSettingsIfExists();
    Object* resolved = settings != nullptr ? PPtr<Object>::FromInstanceID(settings->m_OcclusionCullingData.GetInstanceID()).Get() : nullptr;
    if (umbra == nullptr || resolved == nullptr || !resolved->IsDerivedFrom(*::TypeOf<OcclusionCullingData>()))
        return;
    const OcclusionCullingData& data = *static_cast<const OcclusionCullingData*>(resolved);
    const OcclusionTome* tome = data.GetVisibilityData();
    if (tome == nullptr)
        return;

    // The static renderers of every loaded scene baked into this data, in baked order.
    const int total = data.GetStaticRendererCount();
    dynamic_array<InstanceID> renderers(kMemTempAlloc);
    // A negative count gives an empty array. Slots that no loaded scene fills keep the value 0.
    renderers.resize(total > 0 ? (size_t)total : 0, 0);
    dynamic_array<MorvaScene*> loaded(kMemTempAlloc);
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        scenes->CollectLoadedScenes(loaded);
    for (const MorvaScene* scene : loaded)
    {
        Object* manager = scene->GetLevelManager(kOcclusionCullingSettingsSlot);
        if (manager == nullptr || !manager->IsDerivedFrom(*::TypeOf<OcclusionCullingSettings>()))
            continue;
        const OcclusionCullingSettings& own = *static_cast<const OcclusionCullingSettings*>(manager);
        // Scenes that refer to other occlusion data would fill slots with unrelated renderers.
        if (own.m_OcclusionCullingData.GetInstanceID() != data.GetInstanceID())
            continue;
        const OcclusionScene* entry = data.FindScene(own.m_SceneGUID);
        if (entry == nullptr)
            continue;
        for (size_t k = 0; k < own.m_StaticRenderers.size(); ++k)
        {
            // A scene's renderers occupy a consecutive block: with a first index of 40, its
            // renderer 2 goes to slot 42. The sum is made in 64 bits so it cannot overflow before
            // the range check.
            const int64_t at = (int64_t)entry->indexRenderers + (int64_t)k;
            if (at >= 0 && at < total)
                renderers[(size_t)at] = own.m_StaticRenderers[k].GetInstanceID();
        }
        for (size_t k = 0; k < own.m_Portals.size(); ++k)
        {
            Object* portal = PPtr<Object>::FromInstanceID(own.m_Portals[k].GetInstanceID()).Get();
            // Portals are numbered the same way, from the scene's first portal index. Their open
            // states have to wait until the portal states exist.
            if (portal != nullptr && portal->IsDerivedFrom(*::TypeOf<OcclusionPortal>()))
                static_cast<OcclusionPortal*>(portal)->SetPortalIndex(entry->indexPortals + (int)k);
        }
    }

    const int objectCount = umbra->GetObjectCount(tome);
    for (int i = 0; i < objectCount; ++i)
    {
        // The user index leads from the baked object to its renderer slot, and from there to the
        // node that renderer holds now.
        const int32_t user = umbra->GetObjectUserIndex(tome, i);
        int handle = -1;
        if (user >= 0 && user < total)
        {
            Object* object = Object::IDToPointer(renderers[(size_t)user]);
            if (object != nullptr && object->IsDerivedFrom(*::TypeOf<Renderer>()))
                handle = static_cast<Renderer*>(object)->GetSceneHandle();
        }
        // Also taken for a renderer that exists but has no node in this scene.
        if (handle < 0 || handle >= (int)m_Nodes.size())
        {
            // A renderer that is gone keeps an empty node, so indices still match objects.
            SceneNode empty = {};
            empty.occlusionIndex = -1;
            m_Nodes.push_back(empty);
            m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
            m_VisibilityStates.push_back(0);
            handle = (int)m_Nodes.size() - 1;
        }
        m_Nodes[handle].occlusionIndex = i;
    }
    // Static object i to node i.
    for (int i = 0; i < (int)m_Nodes.size(); ++i)
        while (m_Nodes[i].occlusionIndex != -1 && m_Nodes[i].occlusionIndex != i)
        {
            const int p = m_Nodes[i].occlusionIndex;
            std::swap(m_Nodes[i], m_Nodes[p]);
            std::swap(m_Bounds[i], m_Bounds[p]);
            std::swap(m_VisibilityStates[i], m_VisibilityStates[p]);
            // Both nodes moved, so both renderers need their new handle. Empty nodes have none to
            // tell.
            for (int h : {i, p})
                if (m_Nodes[h].renderer != nullptr)
                    static_cast<Renderer*>(m_Nodes[h].renderer)->SetSceneHandle(h);
        }
    m_UmbraTome = tome;
    m_PortalStates = umbra->CreatePortalStates(tome);
    m_OwnsPortalStates = m_PortalStates != nullptr;
    // Each object now has a node at its own index, so the first objectCount nodes are the static
    // ones.
    m_StaticCount = objectCount;
    // Numbered portals push their states.
    List<OcclusionPortal::PortalListNode>& portals = GetOcclusionPortalList();
    // Must follow the assignment of the tome and the portal states, without which SetPortalState
    // does nothing.
    for (OcclusionPortal::PortalListNode* p = portals.front(); p != nullptr; p = portals.next(*p))
        if (p->GetData()->GetPortalIndex() != -1)
            SetPortalState(p->GetData()->GetPortalIndex(), p->GetData()->IsOpen());
}

// Calls made before occlusion data exists are ignored without loss, because a rebuild reads the
// current state of every numbered portal.
void RendererScene::SetPortalState(int portalIndex, bool open)
{
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr || m_UmbraTome == nullptr || m_PortalStates == nullptr || portalIndex < 0)
        return;
    umbra->SetPortalState(m_UmbraTome, const_cast<void*>(m_PortalStates), portalIndex, open);
}

void RendererScene::SetOcclusionData(const OcclusionTome* tome, const void* portalStates, int staticCount)
{
    // Passing in the states the scene already holds does not destroy them, but the scene gives up
    // ownership of them.
    if (m_OwnsPortalStates && m_PortalStates != nullptr && m_PortalStates != portalStates)
        if (IUmbra* umbra = GetIUmbra())
            umbra->DestroyPortalStates(const_cast<void*>(m_PortalStates));
    m_OwnsPortalStates = false;
    m_UmbraTome = tome;
    m_PortalStates = tome != nullptr ? portalStates : nullptr;
    // Without a tome no node counts as static. The nodes are not reordered here, so the given
    // count has to match their present order.
    m_StaticCount = tome != nullptr && staticCount > 0 ? staticCount : 0;
}

void RendererScene::AddPendingRecords(bool newRenderers, const dynamic_array<PendingAdd>& records)
{
    // By index: a renderer's registration may clear a later record (never append: the
    // scene is unlocked).
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].renderer != nullptr && records[i].isNewRenderer == newRenderers)
            records[i].renderer->RefreshAfterLoad();
}

void RendererScene::ApplyPendingAddRemove()
{
    if (IsLocked() || (m_PendingAdd.empty() && m_PendingRemove.empty()))
        return;
    // New renderers are appended, which leaves the parked handles valid. Renderers with an old
    // node still awaiting removal are added only after the removals.
    AddPendingRecords(true, m_PendingAdd);
    if (!m_PendingRemove.empty())
    {
        dynamic_array<int32_t> removals(kMemTempAlloc);
        // RemoveNow edits m_PendingRemove, so the handles are taken out first and walked in a
        // separate list.
        removals.swap(m_PendingRemove);
        std::sort(removals.begin(), removals.end());
        // From the highest handle down: the last node moved into a hole is never one
        // still to be removed.
        for (size_t i = removals.size(); i-- > 0;)
            if (removals[i] < (int32_t)m_Nodes.size())
                RemoveNow(removals[i]);
    }
    AddPendingRecords(false, m_PendingAdd);
    m_PendingAdd.free_memory();
}

// [SECTION] Visibility
void RendererScene::OnCullingDone(const RendererSceneVisibleNodes& visible)
{
    const int nodeCount = GetNodeCount();
    const int staticCount = GetStaticCount();
    for (int i = 0; i < visible.staticCount; ++i)
        if ((unsigned)visible.staticIndices[i] < (unsigned)staticCount)
            m_VisibilityStates[visible.staticIndices[i]] |= kVisibleThisFrame;
    for (int i = 0; i < visible.dynamicCount; ++i)
    {
        // Dynamic indices count from the first dynamic node: with 100 static nodes, dynamic index
        // 5 is handle 105. Static indices are handles already.
        const int handle = staticCount + visible.dynamicIndices[i];
        if (visible.dynamicIndices[i] >= 0 && handle < nodeCount)
            m_VisibilityStates[handle] |= kVisibleThisFrame;
    }

    // BecameVisible may add or remove renderers. The lock parks those changes, so the arrays do
    // not move under the loop.
    SetLocked(true);
    // Equality, not a bit test: a node that was visible last frame or has been reported already
    // carries another bit and is passed over. A second culling in the same frame therefore reports
    // nothing twice.
    for (int handle = 0; handle < nodeCount; ++handle)
        if (m_VisibilityStates[handle] == kVisibleThisFrame && IsLiveNode(m_Nodes[handle]))
        {
            m_VisibilityStates[handle] |= kBecameVisibleReported;
            m_Nodes[handle].renderer->BecameVisible();
        }
    SetLocked(false);
}

void RendererScene::NotifyInvisible()
{
    SetLocked(true);
    const int nodeCount = GetNodeCount();
    // Only the last-frame bit is left when no culling saw the node since the previous call.
    for (int handle = 0; handle < nodeCount; ++handle)
        if (m_VisibilityStates[handle] == kVisibleLastFrame && IsLiveNode(m_Nodes[handle]))
            m_Nodes[handle].renderer->BecameInvisible();
    // This frame's bit becomes last frame's, and the other bits drop out, including the reported
    // one. It has to come after the loop above, which needs the old states.
    for (uint8_t& state : m_VisibilityStates)
        state = (uint8_t)((state & kVisibleThisFrame) << 1);
    SetLocked(false);
    // Changes the callbacks parked can be applied now that no loop depends on the handles.
    ApplyPendingAddRemove();
}

void RendererScene::ForEachRendererWithTag(int32_t tag)
{
    // The liveness check comes first because the renderer of a pending removal must not be called.
    // No lock is taken, so the update must not add or remove nodes.
    for (SceneNode& node : m_Nodes)
        if (IsLiveNode(node) && node.renderer->GetUpdateTag() == tag)
            node.renderer->UpdatePreviousWorldMatrix();
}
