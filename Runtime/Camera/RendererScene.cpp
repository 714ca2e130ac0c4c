#include "Runtime/Camera/RendererScene.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

namespace
{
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
    GetRenderingCallbacks().afterCulling.Register(nullptr, &OnCullingDoneCallback, this);
}

RendererScene::~RendererScene()
{
    ClearIntermediateRenderers();
    GetRenderingCallbacks().afterCulling.Unregister(&OnCullingDoneCallback, this);
}

// [SECTION] Nodes
int RendererScene::AddRenderer(Renderer& renderer)
{
    BaseRenderer* base = &renderer;
    if (IsLocked())
    {
        bool pendingRemoval = false;
        for (int32_t handle : m_PendingRemove)
            pendingRemoval |= m_Nodes[handle].renderer == base;
        PendingAdd* record = nullptr;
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
        return -1;
    }

    SceneNode node;
    node.renderer = base;
    node.layer = renderer.GetLayer();
    node.occlusionIndex = -1;
    node.lodManagerIndex = 0;
    node.lodLevelMask = 0;
    node.reserved = 0;
    node.flags = 0;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetTransformCache().worldAABB);
    m_VisibilityStates.push_back(0);
    return (int)m_Nodes.size() - 1;
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if ((unsigned)handle >= (unsigned)m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[handle];
    BaseRenderer* renderer = node.renderer;
    if (IsLocked())
    {
        for (PendingAdd& record : m_PendingAdd)
            if (record.renderer != nullptr && record.renderer->GetSceneHandle() == handle)
            {
                record.renderer = nullptr;
                break;
            }
        node.flags |= kSceneNodeRemovalPending;
        if (std::find(m_PendingRemove.begin(), m_PendingRemove.end(), handle) == m_PendingRemove.end())
            m_PendingRemove.push_back(handle);
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void RendererScene::RemoveNow(int handle)
{
    const int last = (int)m_Nodes.size() - 1;
    // Parked removals keep naming their nodes when the last node moves.
    for (size_t i = 0; i < m_PendingRemove.size();)
    {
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
        if (moved != nullptr && (m_Nodes[handle].flags & kSceneNodeRemovalPending) == 0)
            static_cast<Renderer*>(moved)->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_VisibilityStates.pop_back();
}

void RendererScene::RemovePendingAddition(Renderer& renderer)
{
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
    ApplyPendingAddRemove();
    // The occlusion objects' mapping to nodes is rebuilt with the occlusion module.
    m_OcclusionRemapPending = false;
}

void RendererScene::SetPortalState(int portalIndex, bool open)
{
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr || m_UmbraTome == nullptr || m_PortalStates == nullptr || portalIndex < 0)
        return;
    umbra->SetPortalState(m_UmbraTome, const_cast<void*>(m_PortalStates), portalIndex, open);
}

void RendererScene::SetOcclusionData(const OcclusionTome* tome, const void* portalStates, int staticCount)
{
    m_UmbraTome = tome;
    m_PortalStates = tome != nullptr ? portalStates : nullptr;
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
    AddPendingRecords(true, m_PendingAdd);
    if (!m_PendingRemove.empty())
    {
        dynamic_array<int32_t> removals(kMemTempAlloc);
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
        const int handle = staticCount + visible.dynamicIndices[i];
        if (visible.dynamicIndices[i] >= 0 && handle < nodeCount)
            m_VisibilityStates[handle] |= kVisibleThisFrame;
    }

    SetLocked(true);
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
    for (int handle = 0; handle < nodeCount; ++handle)
        if (m_VisibilityStates[handle] == kVisibleLastFrame && IsLiveNode(m_Nodes[handle]))
            m_Nodes[handle].renderer->BecameInvisible();
    for (uint8_t& state : m_VisibilityStates)
        state = (uint8_t)((state & kVisibleThisFrame) << 1);
    SetLocked(false);
    ApplyPendingAddRemove();
}

void RendererScene::ForEachRendererWithTag(int32_t tag)
{
    for (SceneNode& node : m_Nodes)
        if (IsLiveNode(node) && node.renderer->GetUpdateTag() == tag)
            node.renderer->UpdatePreviousWorldMatrix();
}
