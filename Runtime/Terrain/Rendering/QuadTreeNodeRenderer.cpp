/*
 * Puts single terrain patches into a camera's render queue as short-lived renderers. Create takes
 * a block from a shared pool, sets the renderer up and adds it to the camera's list;
 * FlattenToRenderNode later turns it into a render node whose small record in the queue's memory
 * names the patch's buffers. Drawing and clean-up then work from that record, without the
 * renderer. The pool has to exist before Create is called, and the references taken while
 * flattening are given back by the node's clean-up callback.
 */
#include "Runtime/Terrain/Rendering/QuadTreeNodeRenderer.h"

#include <new>

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"

namespace quad_tree_node_renderer
{
    enum
    {
        kPoolChunkSize = 64 * 1024,
        kPoolAlignment = 16,
        kShadowsOn = 2,
        kShadowsOff = 0,
    };

    // Shared by the renderers of all cameras. Null before CreatePool and after DestroyPool; Create
    // then returns null.
    FixedBlockPool* s_Pool = nullptr;

    void InitializePool(void*) { QuadTreeNodeRenderer::CreatePool(); }
    void CleanupPool(void*) { QuadTreeNodeRenderer::DestroyPool(); }
    InitializeAndCleanupRegistrar s_PoolRegistrar(&InitializePool, &CleanupPool);

    // What a patch's render node draws from (the queue's pages); each buffer holds one
    // reference until the clean-up.
    struct PatchNodeData
    {
        // Borrowed: unlike the two buffers, no reference is taken on it here.
        VertexDeclaration* declaration;
        SharedGfxBuffer* vertexBuffer;
        SharedGfxBuffer* indexBuffer;
        int32_t stride;
        int32_t indexCount;
    };

    // Draws nothing when the device, the record or a buffer is missing; a node that has been
    // cleaned up has null buffers and is skipped too.
    void DrawPatchNode(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        const RenderNode& node = nodes[nodeIndex];
        const PatchNodeData* data = static_cast<const PatchNodeData*>(node.customData);
        if (device == nullptr || data == nullptr || data->vertexBuffer == nullptr || data->indexBuffer == nullptr)
            return;
        if (node.propertySheet != nullptr)
            device->SetShaderPropertiesCopied(*node.propertySheet);
        ApplyRenderNodeWorldMatrix(node, node.transformType);
        const VertexStreamSource stream = {data->vertexBuffer->GetBuffer(), (uint32_t)data->stride};
        // Value-initialised, so the start offsets and other fields not set below are zero and the
        // draw covers the buffers from their beginning.
        DrawBuffersRange range{};
        range.topology = 0;  // triangles
        range.indexCount = (uint32_t)data->indexCount;
        range.vertexCount = TerrainPatchRenderer::kPatchVertexCount;
        range.instanceCount = 1;
        device->DrawBuffers(data->indexBuffer->GetBuffer(), &stream, 1, &range, 1, data->declaration, channels);
    }

    // Gives back the references taken in FlattenToRenderNode. The pointers are cleared so that a
    // second call releases nothing, and the record itself is not freed because it lies in the
    // queue's pages.
    void CleanupPatchNode(RenderNode* nodes, uint32_t nodeIndex)
    {
        PatchNodeData* data = static_cast<PatchNodeData*>(nodes[nodeIndex].customData);
        if (data == nullptr)
            return;
        if (data->vertexBuffer != nullptr)
            data->vertexBuffer->Release();
        if (data->indexBuffer != nullptr)
            data->indexBuffer->Release();
        data->vertexBuffer = data->indexBuffer = nullptr;
    }
}

void QuadTreeNodeRenderer::CreatePool()
{
    using namespace quad_tree_node_renderer;
    // Repeated calls keep the existing pool. Its blocks have exactly the size of this class, so a
    // larger derived class could not be placed in them.
    if (s_Pool == nullptr)
        s_Pool = MORVA_NEW(FixedBlockPool, kMemTerrain)(kMemTerrain, false, "QuadTreeNodeRenderer",
                                                         (int)sizeof(QuadTreeNodeRenderer), kPoolChunkSize, kPoolAlignment);
}

void QuadTreeNodeRenderer::DestroyPool()
{
    using namespace quad_tree_node_renderer;
    if (s_Pool != nullptr)
        MORVA_DELETE(s_Pool, kMemTerrain);
    s_Pool = nullptr;
}

QuadTreeNodeRenderer::QuadTreeNodeRenderer() : m_Patches(nullptr), m_Node(nullptr) {}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer() {}

// Returns null when there is no pool or no block. The patch renderer and the node are kept as
// plain pointers, so both have to outlive the result, which must be ended with Destroy and not
// with delete.
QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create(TerrainPatchRenderer& patches, TerrainPatchNode& node, int32_t materialID,
                                                   const Matrix4x4f& matrix, const AABB& localBounds, int layer,
                                                   bool castShadows, Camera* camera)
{
    using namespace quad_tree_node_renderer;
    if (s_Pool == nullptr)
        return nullptr;
    void* block = s_Pool->Allocate((int)sizeof(QuadTreeNodeRenderer));
    if (block == nullptr)
        return nullptr;
    QuadTreeNodeRenderer* renderer = new (block) QuadTreeNodeRenderer();
    renderer->Initialize(matrix, localBounds, materialID, layer, castShadows ? kShadowsOn : kShadowsOff, true);
    renderer->m_Patches = &patches;
    renderer->m_Node = &node;
    // Two 16-bit indices packed in one value: 0x00030002 gives 2 for slot 0 and 3 for slot 1.
    const uint32_t indices = patches.GetLightmapIndices();
    renderer->SetLightmapIndex((int)(indices & 0xFFFFu), 0);
    renderer->SetLightmapIndex((int)(indices >> 16), 1);
    renderer->SetLightmapTilingOffset(patches.GetLightmapScaleOffset(0), 0);
    renderer->SetLightmapTilingOffset(patches.GetLightmapScaleOffset(1), 1);
    if (ShaderPropertySheet* block = patches.GetCustomPropertyBlock())
        renderer->SetPropertyBlock(*block);
    // Added last, so that the list receives a fully set up renderer.
    ListFor(camera).Add(*renderer);
    return renderer;
}

void QuadTreeNodeRenderer::SetProbes(int reflectionProbeUsage, InstanceID probeAnchor)
{
    SetRendererFlagField(kRendererReflectionProbeMask, kRendererReflectionProbeShift, (uint32_t)reflectionProbeUsage);
    m_ProbeAnchor = probeAnchor;
}

void QuadTreeNodeRenderer::Destroy()
{
    using namespace quad_tree_node_renderer;
    // The object was made by placement new, so its destructor is called by hand before the block
    // returns to the pool. No member may be used after this line.
    this->~QuadTreeNodeRenderer();
    if (s_Pool != nullptr)
        s_Pool->Deallocate(this);
}

// Returns the node's index, or -1 when the patch gives no node. The buffers are made sure of
// before the base class fills the node, so that a failure there leaves nothing to undo.
int QuadTreeNodeRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    using namespace quad_tree_node_renderer;
    if (m_Patches == nullptr || m_Node == nullptr)
        return -1;
    if (!m_Patches->EnsureBuffers(*m_Node))
        return -1;
    if (IntermediateRenderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    void* memory = AllocateFromRenderNodeBuffer(*record.buffer, sizeof(PatchNodeData));
    if (memory == nullptr)
    {
        // The base class has already filled the node at this point, so it has to be released again
        // before giving up.
        ReleaseRenderNode(queue.GetNodes(), record.nodeIndex);
        return -1;
    }
    PatchNodeData* data = new (memory) PatchNodeData();
    data->declaration = m_Patches->GetVertexDeclaration();
    data->vertexBuffer = m_Node->vertexBuffer;
    data->indexBuffer = m_Node->indexBuffer;
    // The node may be drawn after the patch has replaced or dropped its buffers; these references
    // keep them alive until CleanupPatchNode.
    data->vertexBuffer->Retain();
    data->indexBuffer->Retain();
    data->stride = TerrainPatchRenderer::kVertexStride;
    // Derived from the buffer's size in bytes, so the buffer must hold nothing but 16-bit indices:
    // 3072 bytes give 1536 indices, or 512 triangles.
    data->indexCount = (int32_t)(m_Node->indexBuffer->GetSize() / sizeof(uint16_t));
    RenderNode& node = queue.GetNode((int)record.nodeIndex);
    node.customData = data;
    node.draw = &DrawPatchNode;
    node.cleanup = &CleanupPatchNode;
    return (int)record.nodeIndex;
}
