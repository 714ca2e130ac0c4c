/*
 * Turns the particle draw records hung on render nodes into DynamicVBO chunk draws. The node
 * functions at the end choose by material and geometry kind: material 1 draws the trail strips,
 * anything else the quads or the mesh copies. Each path waits for the geometry jobs, checks the
 * record and its chunk handle, builds byte-offset ranges and then sets the world matrix before
 * drawing. Quads and trails of several nodes are gathered into one DrawChunk call, while mesh
 * particles are drawn node by node because each record brings its own matrix.
 */
#include "Runtime/ParticleSystem/Rendering/ParticleDrawing.h"

#include <string.h>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/Textures/MeshDrawing.h"

void ResetParticleDrawRecord(ParticleDrawRecord& record)
{
    // The whole record is overwritten first, so the matrix has to be set after this line or it
    // would be lost.
    record = ParticleDrawRecord{};
    record.particleToWorld = Matrix4x4f::identity;
}

// Splits the record's quads into runs of at most kParticleQuadsPerIndexRun and returns the number
// of ranges written. Zero particles give no range, and quads beyond what capacity ranges can hold
// are left out, so the caller sizes the output from the particle count.
int BuildParticleQuadRanges(const ParticleDrawRecord& record, DynamicDrawParams* out, int capacity)
{
    int n = 0;
    uint32_t offset = record.vertexByteOffset;
    for (uint32_t left = record.particleCount; left > 0 && n < capacity;)
    {
        const uint32_t run = left < (uint32_t)kParticleQuadsPerIndexRun ? left : (uint32_t)kParticleQuadsPerIndexRun;
        // Every run reuses the same index offset; only the vertex offset advances. The indices
        // therefore count from the start of their own run, and moving the index offset as well
        // would address the wrong data.
        out[n++] = DynamicDrawParams{record.stride, offset, kParticleVerticesPerQuad * run, record.indexByteOffset,
                                     kParticleIndicesPerQuad * run};
        offset += kParticleVerticesPerQuad * run * record.stride;
        left -= run;
    }
    return n;
}

// Converts the cumulative batch ends into one range per batch. With a stride of 32, vertex ends
// 100 and 250 and index ends 300 and 720, the second range starts 3200 bytes into the vertices
// with 150 of them, and 600 bytes into the indices with 420 of them.
int BuildParticleMeshRanges(const ParticleDrawRecord& record, DynamicDrawParams* out, int capacity)
{
    int n = 0;
    for (int k = 0; k < record.meshBatches.batchCount && k < kMaxParticleMeshBatches && n < capacity; ++k)
    {
        const uint32_t v0 = k > 0 ? record.meshBatches.endVertex[k - 1] : 0;
        const uint32_t i0 = k > 0 ? record.meshBatches.endIndex[k - 1] : 0;
        const uint32_t vertices = record.meshBatches.endVertex[k] - v0;
        const uint32_t indices = record.meshBatches.endIndex[k] - i0;
        // An empty batch takes no output slot, so the returned count can be lower than batchCount
        // and a range's position need not match its batch number.
        if (vertices == 0 || indices == 0)
            continue;
        // The factor 2 is the byte size of a 16-bit index.
        out[n++] = DynamicDrawParams{record.stride, record.vertexByteOffset + record.stride * v0, vertices,
                                     record.indexByteOffset + 2 * i0, indices};
    }
    return n;
}

namespace
{
    // Mesh records are refused because their ranges come from the batch table, not from a quad
    // count. The format test matters later: the batch draw dereferences the first accepted
    // record's format without checking it again.
    bool DrawsParticleQuads(const ParticleDrawRecord* record)
    {
        return record != nullptr && record->renderMode != kParticleRenderNone &&
               record->renderMode != kParticleRenderMesh && record->particleCount != 0 && record->vertexFormat != nullptr;
    }

    // Draws the quads of all accepted nodes with one call. The ranges are offsets into a chunk,
    // and the call uses the first accepted record's chunk and format for all of them, so the
    // listed records must share one chunk.
    void DrawParticleEntries(const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count, uint32_t channels)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
        if (vbo == nullptr || count == 0)
            return;
        // The chunk is drawn once its geometry jobs have written it and it is released.
        device->SyncAllGeometryJobs();
        dynamic_array<DynamicDrawParams> ranges(kMemTempAlloc);
        const ParticleDrawRecord* first = nullptr;
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderNode& node = nodes[nodeIndices[i]];
            const ParticleDrawRecord* record = static_cast<const ParticleDrawRecord*>(node.customData);
            if (!DrawsParticleQuads(record) || !vbo->IsChunkHandleValid(record->geometryChunk))
                continue;
            // One format per batch: the batch key is the layout's.
            if (first != nullptr && record->vertexFormat != first->vertexFormat)
                continue;
            if (first == nullptr)
                first = record;
            if (node.propertySheet != nullptr)
                device->SetShaderPropertiesShared(*node.propertySheet);
            // Rounds up, to match the loop in BuildParticleQuadRanges exactly. If a run holds R
            // quads, 2R + 1 particles give 3R / R = 3 runs, of R, R and 1 quads.
            const uint32_t runs = (record->particleCount + kParticleQuadsPerIndexRun - 1) / kParticleQuadsPerIndexRun;
            const size_t at = ranges.size();
            // The new slots are uninitialised, so the build call must fill every one of them. The
            // data pointer is taken only after the resize, which may move the array.
            ranges.resize_without_fill(at + runs);
            BuildParticleQuadRanges(*record, ranges.data() + at, (int)runs);
        }
        if (first == nullptr)
            return;
        device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);  // the quads are in world space
        vbo->DrawChunk(first->geometryChunk, channels, first->vertexFormat->GetChannelMask(),
                       first->vertexFormat->GetVertexDeclaration(channels, nullptr, false), ranges.data(),
                       (int)ranges.size());
    }
}

namespace
{
    // The ribbons of the material-1 pass, one strip of all listed records.
    void DrawParticleTrailEntries(const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count, uint32_t channels)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
        const VertexFormat* format = GetDynamicGeometryVertexFormat().GetVertexFormat();
        if (vbo == nullptr || format == nullptr || count == 0)
            return;
        device->SyncAllGeometryJobs();
        dynamic_array<DynamicDrawParams> ranges(kMemTempAlloc);
        const ParticleDrawRecord* first = nullptr;
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderNode& node = nodes[nodeIndices[i]];
            const ParticleDrawRecord* record = static_cast<const ParticleDrawRecord*>(node.customData);
            if (record == nullptr || record->particleCount == 0 || record->trailVertexCount == 0 ||
                !vbo->IsChunkHandleValid(record->trailChunk))
                continue;
            if (first == nullptr)
                first = record;
            if (node.propertySheet != nullptr)
                device->SetShaderPropertiesShared(*node.propertySheet);
            // A trail is a plain vertex range: index offset and count are zero, and the stride is
            // the fixed dynamic geometry stride, not the record's own, which belongs to the
            // particle layout.
            ranges.push_back(DynamicDrawParams{(uint32_t)kDynamicGeometryStride, record->trailVertexByteOffset,
                                               record->trailVertexCount, 0, 0});
        }
        if (first == nullptr)
            return;
        device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        vbo->DrawChunk(first->trailChunk, channels, format->GetChannelMask(),
                       format->GetVertexDeclaration(channels, nullptr, false), ranges.data(), (int)ranges.size());
    }

    void DrawMeshParticleEntry(const RenderNode& node, uint32_t channels)
    {
        const ParticleDrawRecord* record = static_cast<const ParticleDrawRecord*>(node.customData);
        GfxDevice* device = GetUncheckedGraphicsDevice();
        DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
        if (record == nullptr || vbo == nullptr || record->renderMode != kParticleRenderMesh ||
            record->particleCount == 0 || record->vertexFormat == nullptr)
            return;
        // The wait comes before the handle test and the draws, so the jobs have finished writing
        // the vertices and indices that are read here.
        device->SyncAllGeometryJobs();
        if (!vbo->IsChunkHandleValid(record->geometryChunk))
            return;
        DynamicDrawParams ranges[kMaxParticleMeshBatches];
        const int n = BuildParticleMeshRanges(*record, ranges, kMaxParticleMeshBatches);
        if (n == 0)
            return;
        // Unlike quads and trails, mesh vertices are placed by the record's particleToWorld. A
        // mirroring matrix reverses triangle winding, so the odd-negative-scale flag is passed
        // along with it.
        device->SetWorldMatrixAndType(record->particleToWorld, record->oddNegativeScale != 0 ? (int)kRenderNodeOddNegativeScale : 0);
        if (node.propertySheet != nullptr)
            device->SetShaderPropertiesShared(*node.propertySheet);
        VertexDeclaration* declaration = record->vertexFormat->GetVertexDeclaration(channels, nullptr, false);
        for (int k = 0; k < n; ++k)
            vbo->DrawChunk(record->geometryChunk, channels, record->vertexFormat->GetChannelMask(), declaration,
                           &ranges[k], 1);
    }
}

// The trail function takes a list of node indices, so the address of the single index serves as a
// list of one.
void DrawMeshParticleNode(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int material)
{
    if (material == 1)
    {
        DrawParticleTrailEntries(nodes, &nodeIndex, 1, channels);
        return;
    }
    DrawMeshParticleEntry(nodes[nodeIndex], channels);
}

void DrawMeshParticleNodes(const void*, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                           uint32_t channels)
{
    for (uint32_t i = 0; i < count; ++i)
        DrawMeshParticleEntry(nodes[nodeIndices[i]], channels);
}

void DrawParticleNode(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int material)
{
    if (material == 1)
    {
        DrawParticleTrailEntries(nodes, &nodeIndex, 1, channels);
        return;
    }
    DrawParticleEntries(nodes, &nodeIndex, 1, channels);
}

void DrawParticleNodes(const void*, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                       uint32_t channels)
{
    // Only nodes without a trail material batch, so every batch draws material 0.
    DrawParticleEntries(nodes, nodeIndices, count, channels);
}
