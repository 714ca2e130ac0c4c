/*
 * Builds the renderers of single tree instances in pooled memory and turns each one into a render
 * node. Each Create takes memory from the pool, constructs in place, runs the shared Initialize
 * and then stores pointers to materials, mesh or asset that it does not own. When flattened, a
 * renderer first checks that it has something to draw, then has FlattenTreeNode fill the common
 * part, and last attaches its mesh data or billboard callbacks; the result is the node index, or
 * -1 for nothing to draw. The pool runs no destructors, so Destroy must be called on the renderers
 * before the pool is reset.
 */
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"

#include <new>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Billboards/BillboardAsset.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace tree_instance_renderers
{
    // First batch keys of the nodes: 3 batches and instances, 2 instances only (wind
    // properties differ per renderer), 1 the billboard batches.
    enum : uint32_t { kBatchKeyMesh = 3, kBatchKeyWind = 2, kBatchKeyBillboard = 1 };
    enum { kProbeUsageBlend = 1, kReflectionProbesBlend = 1, kShadowsOn = 1 };
}

// [SECTION] Pool
TreeRendererPool::TreeRendererPool() : m_Blocks(kMemTerrain), m_Used(kBlockSize)
{
}

TreeRendererPool::~TreeRendererPool()
{
    Reset();
}

// Hands out memory by moving an offset through the last block; single allocations cannot be given
// back.
void* TreeRendererPool::Allocate(size_t bytes)
{
    // Rounds up to a multiple of 16, so that the next allocation starts aligned too: 200 becomes
    // 208.
    bytes = (bytes + kAlignment - 1) & ~(size_t)(kAlignment - 1);
    if (bytes > kBlockSize)
        return nullptr;
    // What is left of the old block stays unused: at offset 8000 a request for 208 bytes would end
    // at 8208, past 8192, and opens a new block. The test for no blocks is needed as well, because
    // a request of zero bytes passes the size test even in an empty pool.
    if (m_Blocks.empty() || m_Used + bytes > kBlockSize)
    {
        m_Blocks.push_back(static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTerrain, kBlockSize, kAlignment)));
        m_Used = 0;
    }
    void* out = m_Blocks.back() + m_Used;
    m_Used += bytes;
    return out;
}

void TreeRendererPool::Reset()
{
    for (uint8_t* block : m_Blocks)
        MORVA_FREE(kMemTerrain, block);
    m_Blocks.clear();
    // A full offset with no blocks is the same state as after construction, so the next request
    // opens a new block and a second Reset does nothing.
    m_Used = kBlockSize;
}

// [SECTION] Instance renderers
TreeInstanceRenderer::TreeInstanceRenderer(Kind kind, TreeRenderer& owner, uint32_t instanceIndex)
    : m_Kind(kind), m_Owner(&owner), m_InstanceIndex(instanceIndex), m_LightProbeIndex(-1)
{
}

void TreeInstanceRenderer::Destroy()
{
    // The destructor is virtual, so the derived one runs, which for a legacy renderer releases its
    // sheet. The object must not be touched afterwards, though its bytes stay taken until the pool
    // is reset.
    this->~TreeInstanceRenderer();
}

int TreeInstanceRenderer::GetLayer() const
{
    return m_Owner->GetLayer();
}

// With first 100 and count 50, instance 7 gets probe 107, while instance 50 lies outside the range
// and gets -1. A negative first means that there is no baked range. A renderer that uses no probes
// is left unchanged.
void TreeInstanceRenderer::ApplyBakedLightProbeRange(int first, int count)
{
    if (GetLightProbeUsage() == 0)
        return;
    // Both sides are widened to 64 bits so that a negative count fails the test instead of turning
    // into a large unsigned number.
    if (first >= 0 && (int64_t)m_InstanceIndex < (int64_t)count)
    {
        m_TransformCache.rendererFlags |= kRendererFixedLightProbeIndex;
        m_LightProbeIndex = first + (int)m_InstanceIndex;
    }
    else
    {
        // Needed when the method is called again: a renderer that had a fixed probe would
        // otherwise keep it after the range has gone.
        m_TransformCache.rendererFlags &= ~(uint32_t)kRendererFixedLightProbeIndex;
        m_LightProbeIndex = -1;
    }
    m_TransformCache.lightProbeSearchHint = m_LightProbeIndex;
}

int TreeInstanceRenderer::FlattenTreeNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    // The probe search hint is overwritten by interpolating renderers; a fixed one reads it.
    if ((m_TransformCache.rendererFlags & kRendererFixedLightProbeIndex) != 0)
        m_TransformCache.lightProbeSearchHint = m_LightProbeIndex;
    // The qualified name picks the base class's version. A plain virtual call would reach the
    // derived override, which calls this method, and never end.
    return IntermediateRenderer::FlattenToRenderNode(queue, record);
}

namespace tree_instance_renderers
{
    // Takes the result of FlattenTreeNode as its last argument, so the common part of the node is
    // already filled when the mesh data is attached. A -1 is passed on before the node is touched.
    int FlattenMesh(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record, Mesh& mesh, uint32_t batchKey, int flattened)
    {
        if (flattened == -1)
            return -1;
        if (!AttachMeshRenderNodeData(queue, *record.buffer, record.nodeIndex, mesh, nullptr, 0, 0, nullptr))
            return -1;
        queue.GetNode((int)record.nodeIndex).batchKeys[0] = batchKey;
        return (int)record.nodeIndex;
    }

    // Runs before the node is filled, so that the draw data attached to it belongs to the mesh's
    // current contents. One changed buffer, vertex or index, is enough for an upload.
    void UploadWhenDirty(Mesh& mesh)
    {
        if ((mesh.GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
            mesh.UploadToDevice();
    }
}

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, uint32_t instanceIndex)
    : TreeInstanceRenderer(kLegacy, owner, instanceIndex), m_Materials(nullptr), m_Mesh(nullptr), m_InstanceSheet(nullptr)
{
}

LegacyTreeInstanceRenderer::~LegacyTreeInstanceRenderer()
{
    // Gives up the reference taken in Create. The sheet lives outside the pool, so resetting the
    // pool without Destroy would leak it.
    if (m_InstanceSheet != nullptr)
        m_InstanceSheet->Release();
}

LegacyTreeInstanceRenderer* LegacyTreeInstanceRenderer::Create(TreeRendererPool& pool, TreeRenderer& owner,
                                                               uint32_t instanceIndex, const Matrix4x4f& matrix,
                                                               const AABB& localBounds,
                                                               const dynamic_array<Material*>& materials, Mesh* mesh)
{
    using namespace tree_instance_renderers;
    void* memory = pool.Allocate(sizeof(LegacyTreeInstanceRenderer));
    if (memory == nullptr)
        return nullptr;
    LegacyTreeInstanceRenderer* renderer = new (memory) LegacyTreeInstanceRenderer(owner, instanceIndex);
    renderer->Initialize(matrix, localBounds, 0, owner.GetLayer(), kShadowsOn, true);
    // Only the address of the array is kept, so the caller's list must outlive the renderer and
    // must not be a temporary.
    renderer->m_Materials = &materials;
    renderer->m_Mesh = mesh;
    renderer->SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift, kProbeUsageBlend);
    renderer->SetRendererFlagField(kRendererReflectionProbeMask, kRendererReflectionProbeShift, kReflectionProbesBlend);
    // Each instance has its own sheet, since the properties set in it differ from tree to tree.
    renderer->m_InstanceSheet = MORVA_NEW(ShaderPropertySheet, kMemTerrain)(kMemTerrain);
    renderer->SetPropertySheet(renderer->m_InstanceSheet);
    return renderer;
}

int32_t LegacyTreeInstanceRenderer::GetMaterialID(int index) const
{
    // The cast also rejects negative indices, as -1 becomes the largest unsigned value. An index
    // out of range and an empty slot both give ID 0.
    const Material* material = (unsigned)index < m_Materials->size() ? (*m_Materials)[(size_t)index] : nullptr;
    return material != nullptr ? material->GetInstanceID() : 0;
}

// Casting and receiving are switched together; turning them on restores the state that Create
// gives.
void LegacyTreeInstanceRenderer::SetShadows(bool on)
{
    using namespace tree_instance_renderers;
    SetRendererFlagField(kRendererShadowCastingMask, kRendererShadowCastingShift, on ? kShadowsOn : 0);
    SetRendererFlagField(kRendererReceiveShadows, 8, on ? 1 : 0);
}

int LegacyTreeInstanceRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    using namespace tree_instance_renderers;
    // Leaves before any node is filled, so there is nothing to undo.
    if (m_Mesh == nullptr)
        return -1;
    UploadWhenDirty(*m_Mesh);
    return FlattenMesh(queue, record, *m_Mesh, kBatchKeyMesh, FlattenTreeNode(queue, record));
}

LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, uint32_t instanceIndex)
    : TreeInstanceRenderer(kLOD, owner, instanceIndex), m_Materials(nullptr), m_Mesh(nullptr)
{
}

// Unlike the other two kinds, the shadow settings come from the caller, so the levels of one tree
// can differ. The material list is kept by address and has to outlive the renderer.
LODTreeInstanceRenderer* LODTreeInstanceRenderer::Create(TreeRendererPool& pool, TreeRenderer& owner, uint32_t instanceIndex,
                                                         const Matrix4x4f& matrix, const AABB& localBounds,
                                                         const dynamic_array<int32_t>& materials, Mesh* mesh,
                                                         int shadowCastingMode, bool receiveShadows)
{
    using namespace tree_instance_renderers;
    void* memory = pool.Allocate(sizeof(LODTreeInstanceRenderer));
    if (memory == nullptr)
        return nullptr;
    LODTreeInstanceRenderer* renderer = new (memory) LODTreeInstanceRenderer(owner, instanceIndex);
    renderer->Initialize(matrix, localBounds, 0, owner.GetLayer(), shadowCastingMode, receiveShadows);
    renderer->m_Materials = &materials;
    renderer->m_Mesh = mesh;
    renderer->SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift, kProbeUsageBlend);
    renderer->SetRendererFlagField(kRendererReflectionProbeMask, kRendererReflectionProbeShift, kReflectionProbesBlend);
    return renderer;
}

int32_t LODTreeInstanceRenderer::GetMaterialID(int index) const
{
    // The list already holds IDs, so no material object is looked up here; an index out of range
    // gives 0.
    return (unsigned)index < m_Materials->size() ? (*m_Materials)[(size_t)index] : 0;
}

int LODTreeInstanceRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    using namespace tree_instance_renderers;
    if (m_Mesh == nullptr)
        return -1;
    UploadWhenDirty(*m_Mesh);
    // windActive is read at this moment, so it must be up to date for the frame before the
    // renderer is flattened.
    return FlattenMesh(queue, record, *m_Mesh, windActive ? kBatchKeyWind : kBatchKeyMesh, FlattenTreeNode(queue, record));
}

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, uint32_t instanceIndex)
    : TreeInstanceRenderer(kBillboard, owner, instanceIndex), m_Asset(nullptr), m_WidthScale(1.0f), m_HeightScale(1.0f),
      m_Rotation(0.0f)
{
}

// The asset may be null here, as it is checked only when the renderer is flattened. Light probe
// usage is set as for the mesh kinds, but the reflection probe field keeps what Initialize gave
// it.
BillboardTreeInstanceRenderer* BillboardTreeInstanceRenderer::Create(TreeRendererPool& pool, TreeRenderer& owner,
                                                                     uint32_t instanceIndex, const Matrix4x4f& matrix,
                                                                     const AABB& localBounds, BillboardAsset* asset,
                                                                     float widthScale, float heightScale, float rotation)
{
    using namespace tree_instance_renderers;
    void* memory = pool.Allocate(sizeof(BillboardTreeInstanceRenderer));
    if (memory == nullptr)
        return nullptr;
    BillboardTreeInstanceRenderer* renderer = new (memory) BillboardTreeInstanceRenderer(owner, instanceIndex);
    renderer->Initialize(matrix, localBounds, 0, owner.GetLayer(), kShadowsOn, true);
    renderer->m_Asset = asset;
    renderer->m_WidthScale = widthScale;
    renderer->m_HeightScale = heightScale;
    renderer->m_Rotation = rotation;
    renderer->SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift, kProbeUsageBlend);
    return renderer;
}

int32_t BillboardTreeInstanceRenderer::GetMaterialID(int) const
{
    // The index is ignored because a billboard has a single material, the asset's.
    return m_Asset != nullptr ? m_Asset->GetMaterialID() : 0;
}

int BillboardTreeInstanceRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    using namespace tree_instance_renderers;
    Object* material = m_Asset != nullptr ? Object::IDToPointer(m_Asset->GetMaterialID()) : nullptr;
    // The order matters: a material that was found implies an asset, so the last test can use
    // m_Asset without checking it again. The ID is also checked to belong to a Material and not to
    // some other object.
    if (material == nullptr || !material->Is<Material>() || m_Asset->GetData() == nullptr)
        return -1;
    if (FlattenTreeNode(queue, record) == -1)
        return -1;
    void* memory = AllocateFromRenderNodeBuffer(*record.buffer, sizeof(BillboardNodeData));
    if (memory == nullptr)
    {
        // The node is already filled at this point, so it has to be released; the earlier exits
        // had nothing to give back.
        ReleaseRenderNode(queue.GetNodes(), record.nodeIndex);
        return -1;
    }
    RenderNode& node = queue.GetNodes()[record.nodeIndex];
    // The node gets its own hold on the shared billboard data and a copy of the parameters, so a
    // later change of the wind phase or the asset on this renderer does not alter a node already
    // queued.
    node.customData = new (memory) BillboardNodeData{m_Asset->AcquireSharedData(), GetParameters(), 0};
    node.draw = &BillboardNodeDraw;
    node.drawBatch = &BillboardNodeDrawBatch;
    // Set together with the data acquired above, so that the node carries the callback for its own
    // cleanup.
    node.cleanup = &BillboardNodeCleanup;
    node.batchKeys[0] = kBatchKeyBillboard;
    node.batchKeys[1] = 0;
    return (int)record.nodeIndex;
}
