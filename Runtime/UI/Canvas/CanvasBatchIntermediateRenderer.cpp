/*
 * Puts a canvas's batches into a camera's intermediate renderer list and turns each into a render
 * node that draws from the canvas's shared buffers. Emit creates a pooled renderer that holds its
 * own references to the buffers and property sheets. FlattenToRenderNode then copies the draw data
 * into the queue's memory with a second set of references, so the node doesn't depend on the
 * renderer staying alive. The node's clean-up gives up that second set, ReleaseDrawData the first.
 * The pool has to exist before Emit, which otherwise adds nothing.
 */
#include "Runtime/UI/Canvas/CanvasBatchIntermediateRenderer.h"

#include <new>

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"

namespace UI
{
namespace
{
    FixedBlockPool* s_Pool = nullptr;

    // What a node of a canvas batch draws from, in the queue's pages; every pointer holds
    // one reference until the node's clean-up.
    struct CanvasBatchNodeData
    {
        SharedGfxBuffer* vertexBuffer;
        SharedGfxBuffer* indexBuffer;
        // Not counted, unlike the buffers and sheets, so the clean-up leaves it alone.
        VertexDeclaration* vertexDeclaration;
        uint32_t vertexStride;
        uint32_t channelMask;
        int32_t subBatchCount;
        UISubBatch* subBatches;
    };

    void DrawCanvasBatchNode(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t, int)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        const CanvasBatchNodeData* data = static_cast<const CanvasBatchNodeData*>(nodes[nodeIndex].customData);
        if (device == nullptr || data == nullptr || data->vertexBuffer == nullptr || data->indexBuffer == nullptr)
            return;
        const VertexStreamSource vertices = {data->vertexBuffer->GetBuffer(), data->vertexStride};
        GfxBuffer* indices = data->indexBuffer->GetBuffer();
        // One draw call per sub-batch, since each may bring its own properties. A null sheet skips
        // only the property step, and the range is still drawn.
        for (int32_t i = 0; i < data->subBatchCount; ++i)
        {
            const UISubBatch& sub = data->subBatches[i];
            if (sub.sheet != nullptr)
                device->SetShaderPropertiesCopied(*sub.sheet);
            device->DrawBuffers(indices, &vertices, 1, &sub.range, 1, data->vertexDeclaration, data->channelMask);
        }
    }

    // Drops the references but doesn't free the data, which lies in the queue's pages. Pointers
    // are cleared as they are released, so a second call would release nothing twice.
    void CleanupCanvasBatchNode(RenderNode* nodes, uint32_t nodeIndex)
    {
        CanvasBatchNodeData* data = static_cast<CanvasBatchNodeData*>(nodes[nodeIndex].customData);
        if (data == nullptr)
            return;
        if (data->vertexBuffer != nullptr)
            data->vertexBuffer->Release();
        if (data->indexBuffer != nullptr)
            data->indexBuffer->Release();
        data->vertexBuffer = data->indexBuffer = nullptr;
        for (int32_t i = 0; i < data->subBatchCount; ++i)
            if (ShaderPropertySheet*& sheet = data->subBatches[i].sheet; sheet != nullptr)
            {
                sheet->Release();
                sheet = nullptr;
            }
    }
}

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer()
    : m_VertexBuffer(nullptr), m_IndexBuffer(nullptr), m_VertexDeclaration(nullptr), m_VertexStride(0),
      m_ChannelMask(0), m_SortPriority(0), m_SubBatches(kMemDynamicArray)
{
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseDrawData();
}

// Can run twice, first from OnCanvasDestroyed and again from the destructor, so it leaves null
// buffers and an empty array behind.
void CanvasBatchIntermediateRenderer::ReleaseDrawData()
{
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->Release();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Release();
    m_VertexBuffer = m_IndexBuffer = nullptr;
    for (UISubBatch& sub : m_SubBatches)
        if (sub.sheet != nullptr)
            sub.sheet->Release();
    m_SubBatches.free_memory();
}

// Returns null without taking a reference when there is no pool or no block to be had. The buffers
// may be null; the node then draws nothing.
CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(
    Canvas& canvas, SharedGfxBuffer* vertexBuffer, VertexDeclaration* declaration, uint32_t vertexStride,
    uint32_t channelMask, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix, uint16_t sortPriority,
    const AABB& localBounds, int32_t materialID, int layer, Camera* camera)
{
    if (s_Pool == nullptr)
        return nullptr;
    void* block = s_Pool->Allocate((int)sizeof(CanvasBatchIntermediateRenderer));
    if (block == nullptr)
        return nullptr;
    CanvasBatchIntermediateRenderer* renderer = new (block) CanvasBatchIntermediateRenderer();
    renderer->RemoveFromList();
    // Ties the renderer to its canvas; OnCanvasDestroyed is the other end of this, where the draw
    // data is given up.
    canvas.AddUser(*renderer);
    renderer->m_SortPriority = sortPriority;
    renderer->m_VertexDeclaration = declaration;
    renderer->m_VertexStride = vertexStride;
    renderer->m_ChannelMask = channelMask;
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_IndexBuffer = indexBuffer;
    if (vertexBuffer != nullptr)
        vertexBuffer->Retain();
    if (indexBuffer != nullptr)
        indexBuffer->Retain();
    renderer->Initialize(matrix, localBounds, materialID, layer, 0, false);
    // Joins the camera's list only after its references, matrix and bounds are set.
    ListFor(camera).Add(*renderer);
    return renderer;
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet)
{
    UISubBatch sub;
    sub.range = range;
    sub.sheet = sheet;
    // UISubBatch copies its sheet as a plain pointer, so the reference is taken by hand; later
    // moves within the array don't change the count.
    if (sheet != nullptr)
        sheet->Retain();
    m_SubBatches.push_back(sub);
}

void CanvasBatchIntermediateRenderer::Emit(const CanvasBatchEmission& emission)
{
    if (emission.canvas == nullptr)
        return;
    const AABB bounds(emission.boundsCenter, emission.boundsExtent);
    CanvasBatchIntermediateRenderer* renderer =
        Create(*emission.canvas, emission.vertexBuffer, emission.vertexDeclaration, emission.vertexStride,
               emission.channelMask, emission.indexBuffer, emission.localToWorld, emission.depth, bounds,
               emission.materialInstanceID, emission.layer, emission.camera);
    if (renderer == nullptr)
        return;
    RendererTransformCache& cache = renderer->GetTransformCache();
    cache.sortingKey = (uint32_t)emission.sortingWord;
    cache.sortingGroupKey = kSortingGroupNone;
    // A renderer that ends up with no sub-batches stays in the list but yields no node.
    for (int i = 0; i < emission.subBatchCount; ++i)
        renderer->AddSubBatch(emission.subBatches[i].range, emission.subBatches[i].sheet);
}

// Valid only for renderers made by Create, whose memory comes from the pool and not from the heap.
// The object must not be touched afterwards.
void CanvasBatchIntermediateRenderer::Destroy()
{
    this->~CanvasBatchIntermediateRenderer();
    if (s_Pool != nullptr)
        s_Pool->Deallocate(this);
}

void CanvasBatchIntermediateRenderer::OnCanvasDestroyed(Canvas&)
{
    // The renderer itself lives on until Destroy. With its sub-batches gone, FlattenToRenderNode
    // returns -1 for it.
    ReleaseDrawData();
}

int CanvasBatchIntermediateRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    // Tested before the base class fills a node, so there is nothing to undo on this path.
    if (m_SubBatches.empty())
        return -1;
    if (IntermediateRenderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    RenderNode& node = queue.GetNode((int)record.nodeIndex);
    node.sortPriority = m_SortPriority;
    const size_t count = m_SubBatches.size();
    void* memory = AllocateFromRenderNodeBuffer(*record.buffer, sizeof(CanvasBatchNodeData));
    void* records = memory != nullptr ? AllocateFromRenderNodeBuffer(*record.buffer, count * sizeof(UISubBatch)) : nullptr;
    if (records == nullptr)
    {
        // The base class has already filled the node, so it must be given back. No buffer or sheet
        // has been retained for it yet, so those counts need no correction.
        ReleaseRenderNode(queue.GetNodes(), record.nodeIndex);
        return -1;
    }
    CanvasBatchNodeData* data = new (memory) CanvasBatchNodeData();
    data->vertexBuffer = m_VertexBuffer;
    data->indexBuffer = m_IndexBuffer;
    // While the node holds this reference the buffer counts as shared, so PrepareBuffers replaces
    // it for the next build instead of letting the fill job overwrite geometry still to be drawn.
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->Retain();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Retain();
    data->vertexDeclaration = m_VertexDeclaration;
    data->vertexStride = m_VertexStride;
    data->channelMask = m_ChannelMask;
    data->subBatchCount = (int32_t)count;
    data->subBatches = static_cast<UISubBatch*>(records);
    for (size_t i = 0; i < count; ++i)
    {
        // The copy constructor duplicates the pointer without counting it, hence the Retain that
        // follows; CleanupCanvasBatchNode undoes it.
        UISubBatch* copy = new (&data->subBatches[i]) UISubBatch(m_SubBatches[i]);
        if (copy->sheet != nullptr)
            copy->sheet->Retain();
    }
    // Data and clean-up are set together, once the references are taken, so the clean-up finds a
    // complete record.
    node.customData = data;
    node.draw = &DrawCanvasBatchNode;
    node.cleanup = &CleanupCanvasBatchNode;
    return (int)record.nodeIndex;
}

// [SECTION] Pool
void CreateCanvasBatchRendererPool()
{
    // A second call keeps the existing pool.
    if (s_Pool == nullptr)
        s_Pool = MORVA_NEW(FixedBlockPool, kMemPoolAlloc)(kMemPoolAlloc, false, "CanvasBatchIntermediateRenderer",
                                                          (int)sizeof(CanvasBatchIntermediateRenderer),
                                                          kIntermediateRendererPoolChunkSize,
                                                          kIntermediateRendererPoolAlignment);
}

// Renderers live inside the pool's memory, so they must be destroyed before this runs.
void DestroyCanvasBatchRendererPool()
{
    MORVA_DELETE(s_Pool, kMemPoolAlloc);
    s_Pool = nullptr;
}

FixedBlockPool* GetCanvasBatchRendererPool()
{
    return s_Pool;
}
}  // namespace UI
