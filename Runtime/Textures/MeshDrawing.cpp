/*
 * Issues mesh, procedural and render-node draws at once on the current graphics device. The
 * MeshDraw functions funnel into DrawSubMeshBuffers, which turns a sub-mesh into one index range,
 * while DrawDynamicMesh may instead copy the mesh into a chunk of the dynamic vertex buffer. The
 * node callbacks read what a renderer left in customData: mesh nodes draw from buffers, dynamic
 * geometry nodes draw parts of a chunk that is already filled. Apart from that chunk data, the
 * shared state is the device's own, such as its world matrix and shader properties, which must be
 * set before the draw call.
 */
#include "Runtime/Textures/MeshDrawing.h"

#include <string.h>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // Position (bit 0), colour (bit 2), texture coordinate 0 (bit 3): 24 bytes a vertex.
    StaticVertexFormat s_DynamicGeometryFormat(0x0D);

    // One active stage of the two is enough to change which index range a sub-mesh is drawn from.
    bool TessellationActive(GfxDevice& device)
    {
        return device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    }

    // Adds one draw call and one batch however many primitives are drawn; the procedural functions
    // call it after the device call, so refused draws are not counted.
    void CountDraw(GfxDevice& device, uint64_t primitives)
    {
        GfxFrameCounters& counters = device.GetFrameStats().GetCounters();
        ++counters.drawCalls;
        ++counters.batches;
        counters.triangles += primitives;
        counters.secondTriangles += primitives;
        counters.vertices += primitives;
    }

    // Turns a vertex position within the chunk into a byte offset: firstVertex 10 gives 10 * 24 =
    // 240. The last two fields are zero because this geometry is drawn without indices of its own.
    DynamicDrawParams PartOf(const DynamicGeometryNodeData& data)
    {
        return DynamicDrawParams{kDynamicGeometryStride, data.firstVertex * kDynamicGeometryStride, data.vertexCount,
                                 0, 0};
    }

    // The vertex format may be missing, in which case the result is null and the caller passes
    // that on to DrawChunk.
    VertexDeclaration* DynamicGeometryDeclaration(uint32_t channels)
    {
        const VertexFormat* format = s_DynamicGeometryFormat.GetVertexFormat();
        return format != nullptr ? format->GetVertexDeclaration(channels, nullptr, false) : nullptr;
    }
}

const StaticVertexFormat& GetDynamicGeometryVertexFormat()
{
    return s_DynamicGeometryFormat;
}

// [SECTION] Mesh drawing
void MeshDraw::DrawSubMeshBuffers(const MeshBuffers& buffers, const Mesh& mesh, uint32_t channels, int subMeshIndex)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // Zero has to be ruled out first, as count - 1 below would wrap to the largest unsigned value
    // and let a bad index through.
    const uint32_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return;  // no range to draw
    // Compared unsigned: a negative index is the last sub-mesh.
    const uint32_t index = (uint32_t)subMeshIndex < count - 1 ? (uint32_t)subMeshIndex : count - 1;
    const SubMeshDrawRange sub = mesh.GetSubMeshDrawRange(index, TessellationActive(*device));
    if (sub.vertexCount == 0)
        return;
    DrawBuffersRange range{};
    range.topology = sub.topology;
    range.firstIndexByte = sub.firstByte;
    range.indexCount = sub.indexCount;
    range.firstVertex = sub.firstVertex;
    range.vertexCount = sub.vertexCount;
    device->DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.streamCount, &range, 1,
                        buffers.vertexDeclaration, channels);
}

void MeshDraw::DrawSubMesh(uint32_t channels, Mesh& mesh, int subMeshIndex, const Mesh* additionalStreams)
{
    MeshBuffers buffers;
    mesh.GetDrawBuffers(buffers, channels, additionalStreams, false);
    // GetDrawBuffers reports failure through the buffers themselves, so the index buffer is what
    // tells whether there is something to draw.
    if (buffers.indexBuffer == nullptr)
        return;
    DrawSubMeshBuffers(buffers, mesh, channels, subMeshIndex);
}

void MeshDraw::DrawMeshWithMatrix(uint32_t channels, Mesh& mesh, int subMeshIndex, const Matrix4x4f& world,
                                  int transformType)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // Kept by value, since the device's matrix is overwritten on the next line and restored after
    // the last sub-mesh.
    const Matrix4x4f saved = device->GetWorldMatrix();
    device->SetWorldMatrixAndType(world, transformType);
    // Only -1 means the whole mesh. Other negative values go on to DrawSubMeshBuffers, where they
    // end up as the last sub-mesh.
    if (subMeshIndex == -1)
    {
        const uint32_t count = mesh.GetSubMeshCount();
        for (uint32_t i = 0; i < count; ++i)
            DrawSubMesh(channels, mesh, (int)i);
    }
    else
    {
        DrawSubMesh(channels, mesh, subMeshIndex);
    }
    device->SetWorldMatrix(saved);
}

void MeshDraw::DrawMeshWithPositionRotation(uint32_t channels, Mesh& mesh, const Vector3f& position,
                                            const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f world;
    // Built from position and rotation only, so the mesh is drawn at its own scale and transform
    // type 0 is passed.
    world.SetTR(position, rotation);
    DrawMeshWithMatrix(channels, mesh, subMeshIndex, world, 0);
}

void MeshDraw::DrawMeshWithTransform(uint32_t channels, Mesh& mesh, const Matrix4x4f& world, int subMeshIndex)
{
    DrawMeshWithMatrix(channels, mesh, subMeshIndex, world, 1);
}

// Copies the mesh into one dynamic chunk and draws it, or falls back to the ordinary buffer path.
// The vertex bytes are copied unchanged, so layout must describe exactly how the mesh stores them.
void MeshDraw::DrawDynamicMesh(uint32_t channels, Mesh& mesh, const StaticVertexFormat& layout)
{
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (shared.m_IndexBuffer.empty() || device == nullptr)
        return;
    const int renderer = device->GetRendererCode();
    if (renderer != kGfxRendererMetal && renderer != 18)
    {
        // These renderers draw from the mesh's own buffers, and layout is not used at all.
        DrawSubMesh(channels, mesh, 0);
        return;
    }
    const VertexFormat* format = layout.GetVertexFormat();
    DynamicVBO* vbo = device->GetDynamicVBO();
    if (format == nullptr || vbo == nullptr)
        return;
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = VertexChannelFormatAndDimension{format->GetChannels()[c].format, format->GetChannels()[c].dimension};
    // The stride follows from the channels in the layout's mask; it sizes the chunk and the copy,
    // so both agree on where a vertex starts.
    const uint32_t stride = ComputeChannelOffsets(layout.GetChannelMask(), formats);
    const VertexData& vertices = shared.GetVertexData();
    const uint32_t vertexCount = vertices.GetVertexCount();
    const uint32_t indexCount = shared.GetIndexCount();
    DynamicChunkHandle chunk;
    // Without a chunk there is nothing to release, so the draw is simply dropped.
    if (!vbo->AcquireChunk(stride, vertexCount, indexCount, kDynamicTopologyTriangles, chunk))
        return;
    // Never more than the mesh holds.
    const uint64_t wanted = (uint64_t)vertexCount * stride;
    const uint64_t held = vertices.GetDataPtr() != nullptr ? vertices.GetDataSize() : 0;
    // With 100 vertices at stride 24, wanted is 2400; if the mesh holds only 2000 bytes, those
    // 2000 are copied.
    if (chunk.vertexPointer != nullptr && wanted > 0)
        memcpy(chunk.vertexPointer, vertices.GetDataPtr(), (size_t)(wanted < held ? wanted : held));
    // Indices take two bytes each, so 300 of them copy 600 bytes.
    if (chunk.indexPointer != nullptr && indexCount > 0)
        memcpy(chunk.indexPointer, shared.GetIndices(), (size_t)indexCount * 2);
    // The chunk must be released, with the counts really written, before it can be drawn.
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    vbo->DrawChunk(chunk, channels, layout.GetChannelMask(), format->GetVertexDeclaration(channels, nullptr, false));
}

// [SECTION] Procedural drawing
void DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // Zero or one instance needs no instancing support and goes through on every device.
    if (instanceCount >= 2 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    device->DrawProcedural(topology, vertexCount, instanceCount);
    // Both factors are widened before the product: 100000 vertices times 100000 instances is
    // 10000000000, which does not fit in 32 bits.
    CountDraw(*device, (uint64_t)(int64_t)vertexCount * (uint64_t)(int64_t)instanceCount);
}

void DrawProceduralIndirect(int topology, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argumentsBuffer == 0)
    {
        ErrorString("Graphics.DrawProceduralIndirect with invalid buffer");
        return;
    }
    device->DrawProceduralIndirect(topology, argumentsBuffer, argumentsOffset);
    // The real counts lie in the arguments buffer and are not read back, so one primitive stands
    // in for them.
    CountDraw(*device, 1);
}

// [SECTION] Render-node callbacks
namespace
{
    // The common body of the two mesh callbacks, which differ only in extraNormals.
    // GetSubMeshDrawInfo fills both buffers and range, and neither may be read when it returns
    // false.
    void DrawMeshNode(const RenderNode& node, uint32_t channels, int subMesh, bool extraNormals)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        const MeshRenderNodeData* data = static_cast<const MeshRenderNodeData*>(node.customData);
        MeshBuffers buffers;
        DrawBuffersRange range;
        if (device == nullptr || data == nullptr ||
            !data->GetSubMeshDrawInfo(channels, subMesh, buffers, range, false, extraNormals))
            return;
        // The node's own properties have to reach the device before the draw that uses them; a
        // node without a sheet draws with what is already set.
        if (node.propertySheet != nullptr)
            device->SetShaderPropertiesShared(*node.propertySheet);
        device->DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.streamCount, &range, 1,
                            buffers.vertexDeclaration, channels);
    }
}

void MeshRenderNodeDraw(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int subMesh)
{
    DrawMeshNode(nodes[nodeIndex], channels, subMesh, false);
}

void MeshRenderNodeDrawWithExtraNormals(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels,
                                        int subMesh, uint32_t)
{
    DrawMeshNode(nodes[nodeIndex], channels, subMesh, true);
}

// Gives back the node's hold on its data. The pointer stays in customData, so the callback must
// run only once for a node and after its last draw.
void MeshRenderNodeCleanup(RenderNode* nodes, uint32_t nodeIndex)
{
    MeshRenderNodeData* data = static_cast<MeshRenderNodeData*>(nodes[nodeIndex].customData);
    if (data != nullptr)
        data->Release();
}

void DynamicGeometryNodeDraw(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    const RenderNode& node = nodes[nodeIndex];
    const DynamicGeometryNodeData* data = static_cast<const DynamicGeometryNodeData*>(node.customData);
    // A missing device also yields a null vbo, so the test below covers both and the device can be
    // used after it.
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (data == nullptr || vbo == nullptr)
        return;
    // The chunk is drawn once its geometry jobs have written it and it is released.
    device->SyncAllGeometryJobs();
    device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);  // the geometry is in world space
    if (node.propertySheet != nullptr)
        device->SetShaderPropertiesShared(*node.propertySheet);
    const DynamicDrawParams part = PartOf(*data);
    vbo->DrawChunk(data->chunk, channels, s_DynamicGeometryFormat.GetChannelMask(),
                   DynamicGeometryDeclaration(channels), &part, 1);
}

// Collects one part for each node that has data and draws them together. The parts are offsets
// into a single chunk, so the listed nodes must share the chunk of the first one.
void DynamicGeometryNodeDrawBatch(const void*, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                                  uint32_t channels)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (count == 0 || nodeIndices == nullptr || vbo == nullptr)
        return;
    // Done once for the whole batch, before the chunk is drawn, since jobs may still be writing
    // vertices.
    device->SyncAllGeometryJobs();
    device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    // Below 2000 bytes (fewer than 100 nodes) the parts stay on the stack.
    enum { kStackParts = 2000 / sizeof(DynamicDrawParams) };
    static_assert(kStackParts == 100);
    // A part is 20 bytes, which makes kStackParts 100, and the array holds 99. A count of 99 still
    // fits, while 100 moves to the temporary array.
    DynamicDrawParams stackParts[kStackParts - 1];
    dynamic_array<DynamicDrawParams> tempParts(kMemTempAlloc);
    DynamicDrawParams* parts = stackParts;
    if (count >= kStackParts)
    {
        // Left unfilled because the loop writes the first partCount entries and only those are
        // handed to the draw.
        tempParts.resize_without_fill(count);
        parts = tempParts.data();
    }
    const DynamicGeometryNodeData* first = nullptr;
    uint32_t partCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[nodeIndices[i]];
        const DynamicGeometryNodeData* data = static_cast<const DynamicGeometryNodeData*>(node.customData);
        if (data == nullptr)
            continue;
        if (first == nullptr)
            first = data;
        // partCount advances only for nodes with data, so the parts stay packed: with the second
        // of three nodes empty, slots 0 and 1 are used.
        parts[partCount++] = PartOf(*data);
        if (node.propertySheet != nullptr)
            device->SetShaderPropertiesShared(*node.propertySheet);
    }
    // When no node had data there is no chunk to draw from, and nothing is issued.
    if (first != nullptr)
        vbo->DrawChunk(first->chunk, channels, s_DynamicGeometryFormat.GetChannelMask(),
                       DynamicGeometryDeclaration(channels), parts, (int)partCount);
}
