/*
 * Turns sprite renderers into render nodes and draws those nodes. A prepare pass walks a job's
 * scene nodes, acquires a mesh reference per sprite and attaches node data with the draw, batch
 * and cleanup routines; drawing then reads the node and not the renderer. Vertices are copied into
 * a dynamic buffer chunk with colour and flips baked in, a single node in object space under its
 * own matrix, a run of nodes in world space under the identity. The references last until
 * CleanupSpriteNode releases them.
 */
#include "Runtime/Mesh/Renderers/SpriteRenderNodes.h"

#include <string.h>

#include <new>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/Base/TransformVertex.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/SpriteRenderData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/Drawing/BatchedMeshDrawing.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // Index: 2 × (pass needs the tangent) + (pass needs the normal).
    StaticVertexFormat s_SpriteLayouts[4] = {StaticVertexFormat(13), StaticVertexFormat(15), StaticVertexFormat(141),
                                             StaticVertexFormat(143)};

    const uint32_t kNormalBit = 1u << kShaderChannelNormal;
    const uint32_t kTangentBit = 1u << kShaderChannelTangent;

    // The generated channels the pass reads and a sprite mesh lacks.
    uint32_t GeneratedChannels(uint32_t passChannels, uint32_t meshChannels)
    {
        // A channel the mesh already carries is not generated, nor is one the pass does not read.
        // A pass reading normal and tangent with a mesh that has a normal leaves the tangent bit
        // alone.
        return passChannels & ~meshChannels & (kNormalBit | kTangentBit);
    }

    const StaticVertexFormat& SpriteLayout(uint32_t generated)
    {
        // The layout has to agree with GetSpriteVertexStride and WriteSpriteVertices for the same
        // mask. A tangent without a normal gives 2 + 0, the third entry.
        return s_SpriteLayouts[((generated & kTangentBit) != 0 ? 2 : 0) + ((generated & kNormalBit) != 0 ? 1 : 0)];
    }
}

uint32_t SpriteColorToDeviceColor(const ColorRGBAf& color)
{
    ColorRGBAf c = color;
    if (GetActiveColorSpace() == 1)
    {
        c.r = GammaToLinear(c.r);
        c.g = GammaToLinear(c.g);
        c.b = GammaToLinear(c.b);
    }
    return ColorRGBA32::FromFloatColor(c).AsUInt32();
}

// The base is 12 + 4 + 8 = 24 bytes; a normal adds 12 and a tangent 16, so the sizes are 24, 36,
// 40 and 52. The mesh's own channels are not subtracted here, so the draw routines pass a mask
// already reduced by GeneratedChannels.
uint32_t GetSpriteVertexStride(uint32_t passChannels)
{
    const uint32_t generated = GeneratedChannels(passChannels, 0);
    return 12 + ((generated & kNormalBit) != 0 ? 12 : 0) + 4 + 8 + ((generated & kTangentBit) != 0 ? 16 : 0);
}

// The generated channels are worked out again from this mesh's own mask, so destination must be
// sized with the stride for the same mask. A mesh without vertices, positions or texture
// coordinates writes nothing.
void WriteSpriteVertices(void* destination, const SpriteRenderNodeData& data, const Matrix4x4f& matrix,
                         uint32_t passChannels)
{
    const VertexData& vertices = data.meshData->GetVertexData();
    const uint32_t count = vertices.GetVertexCount();
    const void* positions = vertices.GetChannelPointer(kShaderChannelVertex);
    const void* uvs = vertices.GetChannelPointer(kShaderChannelTexCoord0);
    if (count == 0 || positions == nullptr || uvs == nullptr)
        return;
    const uint32_t generated = GeneratedChannels(passChannels, vertices.GetChannelMask());
    const ColorRGBAf color(data.color[0], data.color[1], data.color[2], data.color[3]);
    uint64_t flags = TransformColorFlags(SpriteColorToDeviceColor(color)) | kTransformNegativeSign;
    if ((generated & kNormalBit) != 0)
        flags |= kTransformGenerateNormal;
    if ((generated & kTangentBit) != 0)
        flags |= kTransformGenerateTangent;
    if (data.flipX)
        flags |= kTransformMirrorX;
    if (data.flipY)
        flags |= kTransformMirrorY;
    TransformVerticesStrided(destination, matrix, count, positions, -1, -1,
                             vertices.GetChannelStride(kShaderChannelVertex), uvs,
                             vertices.GetChannelStride(kShaderChannelTexCoord0), 8, flags);
}

// [SECTION] Node preparation
void RegisterSpriteRenderNodeCallbacks()
{
    RegisterRenderNodeType(kRendererSprite, &PrepareSpriteRenderNodes, &PrepareSpriteRenderNodesThreaded, nullptr,
                           nullptr);
}

void UnregisterSpriteRenderNodeCallbacks()
{
    RegisterRenderNodeType(kRendererSprite, nullptr, nullptr, nullptr, nullptr);
}

// Takes over the caller's mesh reference in both outcomes: the node owns it on success, and on
// failure it is released here, so the caller must not release it again. The rendering data gets a
// reference of its own, while colour, flips and uvTransform are copied by value.
bool AttachSpriteNodeData(RenderNode& node, PagedLinearBuffer& buffer, const SpriteRenderer& renderer,
                          const SpriteRenderData& data, SharedMeshData* mesh, uint32_t nodeKind)
{
    void* memory = AllocateFromRenderNodeBuffer(buffer, sizeof(SpriteRenderNodeData));
    if (memory == nullptr)
    {
        if (mesh != nullptr)
            mesh->Release();
        return false;
    }
    SpriteRenderNodeData* nodeData = new (memory) SpriteRenderNodeData();
    nodeData->renderingData = data.GetRenderingData();
    if (nodeData->renderingData != nullptr)
        nodeData->renderingData->Retain();
    nodeData->meshData = mesh;
    nodeData->uvTransform = data.uvTransform;
    const ColorRGBAf& color = renderer.GetColor();
    nodeData->color[0] = color.r;
    nodeData->color[1] = color.g;
    nodeData->color[2] = color.b;
    nodeData->color[3] = color.a;
    nodeData->flipX = renderer.GetFlipX() ? 1 : 0;
    nodeData->flipY = renderer.GetFlipY() ? 1 : 0;
    node.customData = nodeData;
    node.draw = &DrawSpriteNode;
    node.drawBatch = &DrawSpriteNodeBatch;
    node.cleanup = &CleanupSpriteNode;
    // The queue passes use 3 here, SpriteRenderer::AddAsRenderNode uses 1.
    node.batchKeys[0] = nodeKind;
    return true;
}

namespace
{
    // kJob: on a worker, which takes only what is ready to draw as it is and leaves the rest
    // (data to prepare, materials to build, the warning) to the main thread.
    template<bool kJob>
    void PrepareSpriteRenderNodesImpl(RenderNodeQueueJob& job)
    {
        // position advances for skipped sprites too, outputIndex just for finished nodes. Of three
        // renderers whose middle one has no sprite, three positions are consumed and two nodes
        // written.
        for (; job.position < job.endPosition; ++job.position)
        {
            const SceneNode& sceneNode = job.GetSceneNode();
            // Returns instead of continuing, so job.position stays on the first node that is not a
            // sprite's.
            if (sceneNode.renderer == nullptr || sceneNode.renderer->GetRendererType() != kRendererSprite)
                return;
            if ((sceneNode.flags & kSceneNodeRemovalPending) != 0)
                continue;
            SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(sceneNode.renderer);
            if (renderer.GetCachedSprite() == nullptr)
                continue;
            if constexpr (kJob)
            {
                // The query form changes nothing and does not wait. Once it passes, GetRenderData
                // below has no pending tiling job to block this worker on.
                if (!renderer.PrepareRenderData(true))
                {
                    job.RecordSkipped();
                    continue;
                }
            }
            else
            {
                renderer.PrepareRenderData(false);
            }
            SpriteRenderData* data = renderer.GetRenderData();
            // Adds a reference that has to be given back on each path that does not end in a
            // finished node.
            SharedMeshData* mesh = data->AcquireReadOnlyData();
            if (mesh->m_SubMeshes.size() != 1)
            {
                mesh->Release();
                if constexpr (kJob)
                {
                    job.RecordSkipped();
                    continue;
                }
                WarningStringObject("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.",
                                    renderer.GetInstanceID());
                continue;
            }
            // Kept because releasing the node after a failed attach needs it. As outputIndex is
            // raised at the end, the next sprite reuses a failed slot.
            const uint32_t nodeIndex = (uint32_t)job.outputIndex;
            RenderNode* node = StartRenderNode(renderer, job, sceneNode, kJob);
            if (node == nullptr)
            {
                mesh->Release();
                continue;
            }
            if (!AttachSpriteNodeData(*node, job.customDataBuffer, renderer, *data, mesh, 3))
            {
                // AttachSpriteNodeData has already released the mesh, so just the started node is
                // undone.
                ReleaseRenderNode(job.nodes, nodeIndex);
                continue;
            }
            ++job.outputIndex;
        }
    }
}

void PrepareSpriteRenderNodes(RenderNodeQueueJob& job)
{
    PrepareSpriteRenderNodesImpl<false>(job);
}

void PrepareSpriteRenderNodesThreaded(RenderNodeQueueJob& job)
{
    PrepareSpriteRenderNodesImpl<true>(job);
}


// [SECTION] Node routines
void DrawSpriteNode(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t passChannels, int)
{
    // The vertices are written in object space, so the node's world matrix has to be on the device
    // before this runs, as DrawSingly arranges.
    const RenderNode& node = nodes[nodeIndex];
    const SpriteRenderNodeData* data = static_cast<const SpriteRenderNodeData*>(node.customData);
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (data == nullptr || data->meshData == nullptr || device == nullptr)
        return;
    const SharedMeshData& mesh = *data->meshData;
    const uint32_t vertexCount = mesh.GetVertexData().GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    DynamicVBO* vbo = device->GetDynamicVBO();
    if (vertexCount == 0 || indexCount == 0 || vbo == nullptr)
        return;
    const uint32_t generated = GeneratedChannels(passChannels, mesh.GetVertexData().GetChannelMask());
    // Using the reduced mask keeps a mesh with its own normal from reserving 12 bytes that
    // WriteSpriteVertices would not fill.
    const uint32_t stride = GetSpriteVertexStride(generated);
    DynamicChunkHandle chunk;
    if (!vbo->AcquireChunk(stride, vertexCount, indexCount, kDynamicTopologyTriangles, chunk))
        return;
    if (chunk.indexPointer != nullptr)
        memcpy(chunk.indexPointer, mesh.GetIndices(), (size_t)indexCount * 2);
    if (chunk.vertexPointer != nullptr)
        WriteSpriteVertices(chunk.vertexPointer, *data, Matrix4x4f::identity, passChannels);
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    if (node.propertySheet != nullptr)
        device->SetShaderPropertiesShared(*node.propertySheet);
    const StaticVertexFormat& layout = SpriteLayout(generated);
    const VertexFormat* format = layout.GetVertexFormat();
    vbo->DrawChunk(chunk, passChannels, layout.GetChannelMask(),
                   format != nullptr ? format->GetVertexDeclaration(passChannels, nullptr, false) : nullptr);
}

namespace
{
    // One test for nodes with nothing to draw: AttachSpriteNodeData permits a null mesh.
    const SpriteRenderNodeData* NodeDataOf(const RenderNode& node)
    {
        const SpriteRenderNodeData* data = static_cast<const SpriteRenderNodeData*>(node.customData);
        return data != nullptr && data->meshData != nullptr ? data : nullptr;
    }

    // The device properties of a batch: colour and flips are in the vertices.
    void SetBatchProperties(GfxDevice& device)
    {
        static FastPropertyName rendererColor, flip;
        if (!rendererColor.IsValid())
        {
            rendererColor.Init("_RendererColor");
            flip.Init("_Flip");
        }
        // White and a flip of 1, 1 are neutral, so colour and flips are not applied twice. The
        // sheet is a local that ends with this function, which is why it is passed to the copying
        // call and not the shared one.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetVector(rendererColor.index, Vector4f(1, 1, 1, 1), 0);
        sheet.SetVector(flip.index, Vector4f(1, 1, 0, 0), 0);
        device.SetShaderPropertiesCopied(sheet);
    }

    void DrawSingly(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                    uint32_t passChannels)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderNode& node = nodes[nodeIndices[i]];
            // Set per node, also because an earlier batch leaves the identity matrix on the
            // device.
            ApplyRenderNodeWorldMatrix(node, node.transformType);
            if (node.draw != nullptr)
                node.draw(queue, nodes, nodeIndices[i], passChannels, 0);
        }
    }
}

// Each listed node must have data and a mesh, and the meshes must need the same generated
// channels, since the first one decides stride and layout. The totals must be the sums over the
// list, because the chunk is sized by them. False means nothing was drawn, so the caller can draw
// the nodes singly.
bool DrawSpriteBatchDynamic(const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                            uint32_t totalVertices, uint32_t totalIndices, uint32_t passChannels)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (count == 0 || vbo == nullptr)
        return false;
    const uint32_t meshChannels = NodeDataOf(nodes[nodeIndices[0]])->meshData->GetVertexData().GetChannelMask();
    const uint32_t generated = GeneratedChannels(passChannels, meshChannels);
    const uint32_t stride = GetSpriteVertexStride(generated);
    DynamicChunkHandle chunk;
    if (!vbo->AcquireChunk(stride, totalVertices, totalIndices, kDynamicTopologyTriangles, chunk))
        return false;
    uint8_t* vertices = static_cast<uint8_t*>(chunk.vertexPointer);
    uint16_t* indices = chunk.indexPointer;
    uint32_t vertexBase = 0, written = 0;
    for (uint32_t i = 0; i < count && vertices != nullptr && indices != nullptr; ++i)
    {
        const RenderNode& node = nodes[nodeIndices[i]];
        const SpriteRenderNodeData& data = *NodeDataOf(node);
        const SharedMeshData& mesh = *data.meshData;
        const uint32_t n = mesh.GetVertexData().GetVertexCount(), m = mesh.GetIndexCount();
        WriteSpriteVertices(vertices + (size_t)vertexBase * stride, data, node.worldMatrix, passChannels);
        const uint16_t* source = mesh.GetIndices();
        // Indices move up by the vertices already in the chunk: for two quads of 4 vertices, the
        // second one's 0, 1, 2 become 4, 5, 6. The run's vertex limit of 65535 keeps the sum
        // within 16 bits.
        for (uint32_t k = 0; k < m; ++k)
            indices[written + k] = (uint16_t)(source[k] + vertexBase);
        vertexBase += n;
        written += m;
    }
    vbo->ReleaseChunk(chunk, vertexBase, written);
    // The vertices are already in world space; a matrix left from an earlier draw would transform
    // them again.
    device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const StaticVertexFormat& layout = SpriteLayout(generated);
    const VertexFormat* format = layout.GetVertexFormat();
    vbo->DrawChunk(chunk, passChannels, layout.GetChannelMask(),
                   format != nullptr ? format->GetVertexDeclaration(passChannels, nullptr, false) : nullptr);
    return true;
}

void DrawSpriteNodeBatch(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                         uint32_t passChannels)
{
    DrawSpriteNodes(queue, nodes, nodeIndices, count, passChannels, true);
}

// Runs are made of neighbouring nodes, so the list's drawing order is kept. With allowBatching
// false, each node goes through its own draw routine.
void DrawSpriteNodes(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                     uint32_t passChannels, bool allowBatching)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (count == 0 || device == nullptr)
        return;
    if (nodes[nodeIndices[0]].propertySheet != nullptr)
        device->SetShaderPropertiesShared(*nodes[nodeIndices[0]].propertySheet);
    SetBatchProperties(*device);
    const uint32_t batchChannels = FillTexCoordChannelGaps(passChannels);
    const uint32_t attributes = (uint32_t)__builtin_popcount(batchChannels);
    uint32_t i = 0;
    while (i < count)
    {
        const SpriteRenderNodeData* first = NodeDataOf(nodes[nodeIndices[i]]);
        const uint32_t vertices = first != nullptr ? first->meshData->GetVertexData().GetVertexCount() : 0;
        const uint32_t indexBytes = first != nullptr ? first->meshData->GetIndexCount() * 2 : 0;
        // The product limit tightens with wider passes: at 900, three channels still allow 300
        // vertices, five allow 180. Meshes without indices do not start a run.
        const bool starts = allowBatching && first != nullptr && vertices <= kMaxDynamicBatchVertices &&
                            indexBytes != 0 && indexBytes < 64000 && attributes * vertices <= kMaxDynamicBatchAttributes;
        if (!starts)
        {
            DrawSingly(queue, nodes, nodeIndices + i, 1, passChannels);
            ++i;
            continue;
        }
        const uint32_t channels = first->meshData->GetVertexData().GetChannelMask() & batchChannels;
        uint32_t totalVertices = vertices, totalIndices = indexBytes / 2, end = i + 1;
        // The run grows while both totals fit and the mesh has the same channels among those the
        // pass uses. With quads of 4 vertices and 6 indices the index limit comes first: 5333
        // quads make 31998 indices, and one more would exceed 32000.
        for (; end < count; ++end)
        {
            const SpriteRenderNodeData* next = NodeDataOf(nodes[nodeIndices[end]]);
            if (next == nullptr)
                break;
            const uint32_t n = next->meshData->GetVertexData().GetVertexCount(), m = next->meshData->GetIndexCount();
            if (totalVertices + n > kMaxDynamicBatchRunVertices || totalIndices + m > kMaxDynamicBatchRunIndices ||
                (next->meshData->GetVertexData().GetChannelMask() & batchChannels) != channels)
                break;
            totalVertices += n;
            totalIndices += m;
        }
        // A refused chunk costs the batching but no sprites, as the same range is then drawn node
        // by node.
        if (!DrawSpriteBatchDynamic(nodes, nodeIndices + i, end - i, totalVertices, totalIndices, passChannels))
            DrawSingly(queue, nodes, nodeIndices + i, end - i, passChannels);
        i = end;
    }
}

// The node data lives in the queue's paged buffer, so nothing is freed here beyond the two
// references. With the pointers cleared, a second call does nothing.
void CleanupSpriteNode(RenderNode* nodes, uint32_t nodeIndex)
{
    SpriteRenderNodeData* data = static_cast<SpriteRenderNodeData*>(nodes[nodeIndex].customData);
    if (data == nullptr)
        return;
    if (data->meshData != nullptr)
        data->meshData->Release();
    if (data->renderingData != nullptr)
        data->renderingData->Release();
    data->meshData = nullptr;
    data->renderingData = nullptr;
}

bool FillSpriteMeshBuffers(const SpriteRenderNodeData& data, uint32_t passChannels, MeshBuffers& out)
{
    // Reset before the tests, so an early false leaves no buffers of a previous call behind.
    out = MeshBuffers();
    const SharedMeshRenderingData* rendering = data.renderingData;
    const uint32_t vertexCount = data.meshData != nullptr ? data.meshData->GetVertexData().GetVertexCount() : 0;
    if (rendering == nullptr || rendering->vertexFormat == nullptr || vertexCount == 0)
        return false;
    out.indexBuffer = rendering->indexBuffer;
    AppendMeshStreams(out, *rendering);
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
    {
        DrawBuffersRange range = {};
        range.vertexCount = vertexCount;
        // Comes after the mesh's own streams and gets the mesh format's channels, so defaults can
        // stand in for what the pass reads and the mesh lacks.
        AddDefaultStreamsToMeshBuffers(*device, out, passChannels, rendering->vertexFormat->GetChannelMask(), range);
    }
    out.vertexDeclaration = rendering->vertexFormat->GetVertexDeclaration(passChannels, nullptr, false);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}
