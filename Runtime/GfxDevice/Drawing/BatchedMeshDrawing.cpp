/*
 * Draws a run of mesh nodes in order with as few draw calls as the neighbouring nodes allow.
 * DrawMeshNodes passes instanced runs on; otherwise it resolves every node's mesh, sub-mesh and
 * buffers first, then walks the run and extends a batch until a node does not fit. Statically
 * batched nodes become index ranges of one shared buffer, small meshes are transformed to world
 * space by jobs that fill a dynamic chunk, and what is left is drawn through the node's own
 * function. The jobs read mesh memory directly, so each mesh is retained from the filling of its
 * record until its batch is drawn.
 */
#include "Runtime/GfxDevice/Drawing/BatchedMeshDrawing.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/BatchVertices.h"
#include "Runtime/GfxDevice/Drawing/InstancedDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    const uint32_t kBatchChannelMask = 0x7C;  // colour and texture coordinates 0 to 3

    // The cast is valid only for nodes that pass IsMeshKind, so callers test that first. Null
    // covers both missing data and data without a mesh.
    const MeshRenderNodeData* MeshOf(const RenderNode& node)
    {
        const MeshRenderNodeData* data = static_cast<const MeshRenderNodeData*>(node.customData);
        return data != nullptr && data->mesh != nullptr ? data : nullptr;
    }

    bool IsMeshKind(const RenderNode& node)
    {
        const int kind = GetRenderNodeRendererType(node);
        return kind == 1 || kind >= 9;
    }

    const SubMesh* SubMeshOf(const MeshRenderNodeData& data, int index)
    {
        const dynamic_array<SubMesh>& subMeshes = data.mesh->m_SubMeshes;
        if (subMeshes.empty())
            return nullptr;
        // Out-of-range indices are clamped, not refused: with 3 sub-meshes, -1 gives the first and
        // 7 gives the last. The result points into the mesh's own array and lasts no longer than
        // that does.
        const size_t clamped = index < 0 ? 0 : std::min((size_t)index, subMeshes.size() - 1);
        return &subMeshes[clamped];
    }

    // Two nodes can share a draw call only if nothing has to be rebound between them, so the index
    // buffer, the declaration and each used stream's buffer and stride must match.
    bool SameBuffers(const MeshBuffers& a, const MeshBuffers& b)
    {
        if (a.indexBuffer != b.indexBuffer || a.streamCount != b.streamCount ||
            a.vertexDeclaration != b.vertexDeclaration)
            return false;
        for (int s = 0; s < a.streamCount && s < MeshBuffers::kMaxStreams; ++s)
            if (a.vertexStreams[s].buffer != b.vertexStreams[s].buffer ||
                a.vertexStreams[s].stride != b.vertexStreams[s].stride)
                return false;
        return true;
    }

    uint32_t BatchedIndexCount(const SubMesh& sub)
    {
        // A strip counts one index more than it has, so 100 strip indices weigh 101 against the
        // batch limits; other topologies count as they are.
        return sub.indexCount + (sub.topology == kMeshTopologyTriangleStrip ? 1 : 0);
    }

    // Gathers pointers into the mesh's vertex memory without copying a vertex, so the mesh must
    // outlive every job that uses the result.
    BatchVertexSource SourceOf(const VertexData& vertices)
    {
        BatchVertexSource source = {};
        for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        {
            source.streams[stream] = vertices.GetDataPtr() + vertices.GetStream(stream).offset;
            source.strides[stream] = vertices.GetStream(stream).stride;
        }
        memcpy(source.channels, vertices.GetChannels(), sizeof(source.channels));
        return source;
    }

    // Takes the shader's own channel mask, not the gap-filled one used for batching. A node
    // without a draw function leaves only its matrix behind and draws nothing.
    void DrawAlone(GfxDevice& device, const void* queue, const MeshNodeRun& run, int i, uint32_t channels)
    {
        const RenderNode& node = run.nodes[run.refs[i].nodeIndex];
        device.SetWorldMatrixAndType(node.worldMatrix, (int)node.transformType);
        if (node.draw != nullptr)
            node.draw(queue, run.nodes, run.refs[i].nodeIndex, channels, run.refs[i].subMesh);
    }

    // [SECTION] Dynamic batch records
    struct BatchMesh
    {
        // Copied from the node, so the job does not need the run's node array.
        Matrix4x4f matrix;
        int transformFlags;
        BatchVertexSource source;
        // The sub-mesh's lowest vertex; it is subtracted when the indices are rebased to the
        // chunk.
        uint32_t firstVertex;
        uint32_t vertexCount;
        // Borrowed from the mesh, already moved to the sub-mesh's first index.
        const uint16_t* indices;
        uint32_t indexCount;
    };

    // The work of one job: consecutive meshes of the batch. It carries all that depends on earlier
    // records, so the jobs can run in any order or at once.
    struct BatchRecord
    {
        int topology;
        uint32_t verticesBefore;  // in the chunk, before this record's first mesh
        uint16_t joinIndex;  // the last index of the chunk's earlier meshes (strips)
        uint32_t channels;
        uint32_t meshCount;
        BatchMesh meshes[kBatchRecordMeshes];
    };

    // One allocation per dispatch: the header, the job instructions, the records.
    struct BatchBlock
    {
        uint32_t count;
        // Points into the same allocation, behind the job instructions, and is not freed on its
        // own.
        BatchRecord* records;
    };

    // The header must fit into the 16 bytes before the first instruction, because BlockOf steps
    // back exactly that far.
    static_assert(sizeof(BatchBlock) <= 16);
    BatchBlock* BlockOf(DynamicVBOGeometryJobInstruction* first)
    {
        return (BatchBlock*)((uint8_t*)first - 16);
    }

    // Job body: writes the vertices and indices of one record into the part of the chunk its
    // instruction points at. The vertex pointer is null when there is no memory to fill, and a
    // null index pointer means that vertices alone are written.
    void FillBatchRecord(void* data)
    {
        DynamicVBOGeometryJobInstruction& job = *(DynamicVBOGeometryJobInstruction*)data;
        if (job.vertexPointer == nullptr)
            return;
        // The instruction's value is its own position in the array, so subtracting it gives the
        // first instruction, and from there the block. Instruction 3 steps back 3 entries, then 16
        // bytes.
        BatchBlock* block = BlockOf(&job - job.jobValue);
        const BatchRecord& record = block->records[job.jobValue];
        uint8_t* vertices = (uint8_t*)job.vertexPointer;
        uint16_t* indices = job.indexPointer;
        uint32_t before = record.verticesBefore;
        const bool strip = record.topology == kMeshTopologyTriangleStrip;
        uint16_t previous = record.joinIndex;
        for (uint32_t m = 0; m < record.meshCount; ++m)
        {
            const BatchMesh& mesh = record.meshes[m];
            const uint16_t* source = mesh.indices;
            uint32_t count = mesh.indexCount;
            if (indices != nullptr)
            {
                if (record.topology == kMeshTopologyQuads)
                {
                    // Quads are expanded straight into the destination, which then serves as the
                    // source too, so the copy below rebases the indices in place.
                    count = ConvertBatchQuads(indices, source, count);
                    source = indices;
                }
                // The index before a record's first mesh is another job's: it came with the record.
                const uint32_t written =
                    CopyBatchIndicesAfter(indices, source, count, mesh.firstVertex, before, strip, previous);
                // A mesh that wrote nothing keeps the earlier join index, so the next strip still
                // connects to the last index really written.
                if (written > 0)
                    previous = indices[written - 1];
                indices += written;
            }
            // The vertex pointer moves on by the vertices written times the stride, widened to
            // size_t before the multiplication. The running vertex count moves with it, as the
            // next mesh's indices are rebased by it.
            vertices += (size_t)TransformBatchVertices(vertices, mesh.matrix, mesh.source, mesh.firstVertex,
                                                       mesh.vertexCount, record.channels, mesh.transformFlags) *
                        job.vertexStride;
            before += mesh.vertexCount;
        }
    }

    // Receives the first instruction, not the start of the allocation. One free is enough, since
    // header, instructions and records are a single block.
    void FreeBatchBlock(void* data)
    {
        MORVA_FREE(kMemTempJobAlloc, BlockOf((DynamicVBOGeometryJobInstruction*)data));
    }
}

// [SECTION] Tests of batchability
uint32_t FillTexCoordChannelGaps(uint32_t channels)
{
    const uint32_t bits = channels & kBatchChannelMask;
    // The bit scans below are undefined for zero, so a mask without colour or texture coordinates
    // returns unchanged.
    if (bits == 0)
        return channels;
    const int low = __builtin_ctz(bits);
    const int high = 31 - __builtin_clz(bits);
    // Sets each bit from the lowest to the highest used one. For 0x29 the masked bits are 0x28,
    // low is 3 and high is 5, the span is 0x38 and the result 0x39.
    const uint32_t span = ((1u << (high + 1)) - 1) & ~((1u << low) - 1);
    return channels | span;
}

bool IsBatchChannelLayoutEqual(const ChannelInfo* mesh, uint32_t channels, const ChannelInfo* layout)
{
    // Compares only the requested channels from colour to the fourth texture coordinate; a
    // difference in the format of other channels does not stop a batch here.
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if ((channels >> channel & 1) == 0)
            continue;
        if (mesh[channel].format != layout[channel].format || mesh[channel].dimension != layout[channel].dimension)
            return false;
    }
    return true;
}

// The geometry source used when a run brings none of its own. On false the buffers and range are
// not to be used, and the node is drawn alone.
bool MeshRenderNodeGeometry(const RenderNode& node, uint32_t channels, int subMesh, MeshBuffers& buffers,
                            DrawBuffersRange& range)
{
    const MeshRenderNodeData* data = static_cast<const MeshRenderNodeData*>(node.customData);
    return data != nullptr && data->GetSubMeshDrawInfo(channels, subMesh, buffers, range, false);
}

bool CanDynamicBatchMesh(const MeshRenderNodeData& mesh, uint32_t channels, uint32_t vertexCount)
{
    if (vertexCount > kMaxDynamicBatchVertices || !mesh.keepsIndices)
        return false;
    // The cost is vertices times requested channels: 200 vertices with 3 channels count as 600
    // attributes. Meshes must also keep their vertices and indices in memory, because the jobs
    // read them there.
    if (vertexCount * (uint32_t)__builtin_popcount(channels) > kMaxDynamicBatchAttributes)
        return false;
    return mesh.keepsVertices;
}

// [SECTION] Static batches
void DrawStaticBatchRanges(GfxDevice& device, const RenderNode& first, const SubMesh* subMeshes, int subMeshCount,
                           const MeshBuffers& buffers, const RenderNodeRef* refs, int count, uint32_t channels)
{
    device.SetBatchDrawMode(1);
    // One matrix serves the whole batch, so the vertices of all its nodes must already be in the
    // first node's space.
    device.SetWorldMatrixAndType(first.worldMatrix, 0);
    const bool tessellation = device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    enum { kStackRanges = 2015 / sizeof(DrawBuffersRange) };
    DrawBuffersRange stackRanges[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    // Each reference opens at most one range, so room for count ranges is enough. Short batches
    // use the stack array, longer ones temporary memory.
    if (count > (int)kStackRanges)
    {
        heapRanges.resize_without_fill((size_t)count);
        ranges = heapRanges.data();
    }
    int rangeCount = 0;
    const SubMesh* previous = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // subMeshCount must be at least 1, or the clamp gives -1. DrawMeshNodes ensures it, since
        // a node without sub-meshes is never marked ok.
        const int index = std::min(std::max(refs[i].subMesh, 0), subMeshCount - 1);
        const SubMesh& sub = subMeshes[index];
        // Indices take 2 bytes, so a sub-mesh at byte 600 with 300 indices ends at byte 1200,
        // where the next must start. Strips do not merge, as running two together would add
        // triangles between them.
        const bool mergeable = previous != nullptr && sub.topology == previous->topology &&
                               (sub.topology == kMeshTopologyTriangles || sub.topology == kMeshTopologyQuads) &&
                               sub.firstByte == previous->firstByte + 2 * previous->indexCount;
        if (!mergeable)
        {
            DrawBuffersRange& range = ranges[rangeCount++];
            range = DrawBuffersRange{};
            // Quads are drawn from their converted triangle indices unless tessellation is active,
            // which takes them as they are. Strips are the reverse: only tessellation needs them
            // converted.
            const bool triangulated = (sub.topology == kMeshTopologyQuads && !tessellation) ||
                                      (sub.topology == kMeshTopologyTriangleStrip && tessellation);
            range.topology = triangulated ? kMeshTopologyTriangles : sub.topology;
            range.firstIndexByte = triangulated ? sub.convertedFirstByte : sub.firstByte;
            range.indexCount = triangulated ? sub.convertedIndexCount : sub.indexCount;
            range.firstVertex = sub.firstVertex;
            range.vertexCount = sub.vertexCount;
            range.instanceCount = 1;
        }
        else
        {
            DrawBuffersRange& range = ranges[rangeCount - 1];
            range.indexCount += sub.indexCount;
            // The end is taken before firstVertex changes. Vertices 10 to 29 joined with 25 to 49
            // give end 50, first 10 and count 40.
            const uint32_t end = std::max(range.firstVertex + range.vertexCount, sub.firstVertex + sub.vertexCount);
            range.firstVertex = std::min(range.firstVertex, sub.firstVertex);
            range.vertexCount = end - range.firstVertex;
        }
        previous = &sub;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.streamCount, ranges, rangeCount,
                       buffers.vertexDeclaration, channels);
    device.SetBatchDrawMode(0);
}

// [SECTION] Dynamic batches
namespace
{
    // What one node resolves to, worked out once so that the batch tests can look ahead cheaply.
    // If ok is false the buffers and range mean nothing, and mesh and sub may be null.
    struct PreparedNode
    {
        const MeshRenderNodeData* mesh;
        const SubMesh* sub;
        MeshBuffers buffers;
        DrawBuffersRange range;
        bool ok;
    };

    void DrawDynamicBatchNodes(GfxDevice& device, const MeshNodeRun& run, int begin, int end, uint32_t channels,
                               const dynamic_array<PreparedNode>& prepared)
    {
        device.SetBatchDrawMode(2);
        DynamicVBO* vbo = device.GetDynamicVBO();
        const MeshRenderNodeData& firstMesh = *prepared[(size_t)begin].mesh;
        const VertexData& firstVertices = firstMesh.mesh->GetVertexData();
        uint32_t stride = 0;
        // Only channels the first mesh really has go into the chunk. DrawMeshNodes has checked
        // that every node of the batch has the same ones, so one layout and stride fit all.
        const uint32_t chunkChannels = channels & firstVertices.GetChannelMask();
        const VertexChannelLayout layout = MakeBatchVertexLayout(firstVertices.GetChannels(), chunkChannels, &stride);
        VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
        const int topology = prepared[(size_t)begin].sub->topology;
        // Splits a full chunk across the job threads, but not below 4000 indices a record: with a
        // limit of 32000, 4 threads give 8000, and 16 threads give 2000, raised to 4000. The inner
        // maximum prevents a division by zero.
        const uint32_t recordIndexLimit = std::max(4000u, (uint32_t)kMaxDynamicBatchRunIndices /
                                                              (uint32_t)std::max(1, GetJobQueueThreadCount()));

        int next = begin;
        while (next < end && vbo != nullptr)
        {
            // One dispatch: records of up to 64 meshes, below 32000 indices in the chunk.
            // Each record holds at least one mesh: no more records than nodes left.
            const uint32_t capacity = (uint32_t)std::min(end - next, (int)kBatchRecordsPerChunk);
            const size_t bytes = 16 + sizeof(DynamicVBOGeometryJobInstruction) * capacity + sizeof(BatchRecord) * capacity;
            uint8_t* memory = (uint8_t*)MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16);
            BatchBlock* block = (BatchBlock*)memory;
            DynamicVBOGeometryJobInstruction* jobs = (DynamicVBOGeometryJobInstruction*)(memory + 16);
            block->records = (BatchRecord*)(jobs + capacity);
            block->count = 0;
            uint32_t chunkIndices = 0, chunkVertices = 0;
            uint16_t lastIndex = 0;
            BatchRecord* record = nullptr;
            while (next < end)
            {
                const PreparedNode& p = prepared[(size_t)next];
                // The space the mesh takes in the chunk, which depends on the topology and on
                // whether it comes first. The total is both requested and drawn, so it has to
                // agree with what the jobs write.
                const uint32_t indices = GetBatchIndexCount(topology, p.sub->indexCount, chunkIndices == 0);
                // A chunk at 31000 indices leaves a mesh of 1200 to the next dispatch. An empty
                // chunk takes any mesh, otherwise the outer loop would never move past a large
                // one.
                if (chunkIndices + indices >= kMaxDynamicBatchRunIndices && chunkIndices != 0)
                    break;
                // The index limit is tested before the mesh is added, so a record may exceed it by
                // its last mesh.
                if (record == nullptr || record->meshCount == kBatchRecordMeshes ||
                    jobs[block->count - 1].indexCount >= recordIndexLimit)
                {
                    if (block->count == capacity)
                        break;
                    record = &block->records[block->count];
                    record->topology = topology;
                    // Both values are fixed now, while the meshes are walked in order; the job
                    // could not learn them from records that other threads are still filling.
                    record->verticesBefore = chunkVertices;
                    record->joinIndex = lastIndex;
                    record->channels = chunkChannels;
                    record->meshCount = 0;
                    DynamicVBOGeometryJobInstruction& job = jobs[block->count];
                    // The pointers start null and the counts at zero; the counts grow with each
                    // mesh. The last value is the record's index, which FillBatchRecord needs to
                    // find its block.
                    job = DynamicVBOGeometryJobInstruction{nullptr, nullptr, 0, 0, stride, block->count};
                    ++block->count;
                }
                const RenderNode& node = run.nodes[run.refs[next].nodeIndex];
                BatchMesh& mesh = record->meshes[record->meshCount++];
                mesh.matrix = node.worldMatrix;
                mesh.transformFlags = (node.transformType & kRenderNodeNonUniformScale) != 0 ? 0x10 : 0;
                mesh.source = SourceOf(p.mesh->mesh->GetVertexData());
                mesh.firstVertex = p.sub->firstVertex;
                mesh.vertexCount = p.sub->vertexCount;
                // firstByte is a byte offset and indices are 16 bits wide: byte 600 is index 300.
                mesh.indices = p.mesh->mesh->GetIndices() + p.sub->firstByte / 2;
                mesh.indexCount = p.sub->indexCount;
                // Foresees the last index the job will write, for a record that may start with the
                // next mesh. Source index 105 with first vertex 100 and 40 vertices before it
                // becomes 45. An empty mesh leaves the value alone.
                if (mesh.indexCount != 0)
                    lastIndex = (uint16_t)(mesh.indices[mesh.indexCount - 1] - mesh.firstVertex + chunkVertices);
                // Taken once for each node, even if several share a mesh, and matched by one
                // release for each node at the end.
                p.mesh->mesh->Retain();
                DynamicVBOGeometryJobInstruction& job = jobs[block->count - 1];
                job.vertexCount += p.sub->vertexCount;
                job.indexCount += indices;
                chunkIndices += indices;
                chunkVertices += p.sub->vertexCount;
                ++next;
            }
            DynamicChunkHandle chunk;
            // The jobs turn quads into triangles, so the chunk has to be requested as triangles.
            const int requested = topology == kMeshTopologyQuads ? kMeshTopologyTriangles : topology;
            // Scheduling hands the block to the jobs, and FreeBatchBlock releases it. It must not
            // be read afterwards, so the draw below uses the local totals.
            device.ScheduleDynamicVBOGeometryJobs(FillBatchRecord, FreeBatchBlock, nullptr, jobs, (int)block->count,
                                                  requested, &chunk);
            // The jobs' data is complete (and unmapped) before the chunk is drawn.
            device.ScheduleDynamicVBOGeometryJobs(nullptr, nullptr, nullptr, nullptr, 0, requested, nullptr);
            const ShaderPropertySheet* properties = run.nodes[run.refs[begin].nodeIndex].propertySheet;
            if (properties != nullptr)
                device.SetShaderPropertiesShared(*properties);
            // The jobs have applied each node's matrix already; another one here would transform
            // the vertices twice.
            device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
            // Without a valid chunk the meshes of this dispatch are not drawn, but the loop goes
            // on and they are still released.
            if (vbo->IsChunkHandleValid(chunk))
            {
                const DynamicDrawParams whole = {stride, 0, chunkVertices, 0, chunkIndices};
                vbo->DrawChunk(chunk, channels, chunkChannels, declaration, &whole, 1);
            }
        }
        device.SetBatchDrawMode(0);
        // Runs to next rather than end, because only nodes that reached a record were retained.
        // Without a dynamic vertex buffer that is none.
        for (int i = begin; i < next; ++i)
            device.ReleaseThreadSharedObject(prepared[(size_t)i].mesh->mesh, prepared[(size_t)i].mesh->mesh->GetMemoryLabel());
    }
}

void DrawMeshNodes(const void* queue, const MeshNodeRun& run, uint32_t shaderChannels)
{
    // The first reference is read below, so an empty run has to leave here.
    if (run.count <= 0)
        return;
    if (run.instancing != nullptr)
    {
        DrawInstancedNodes(*run.instancing, run.nodes, run.refs, run.count, shaderChannels, run.geometry);
        return;
    }
    GfxDevice& device = GetGraphicsDevice();
    const RenderNode& firstNode = run.nodes[run.refs[0].nodeIndex];
    if (firstNode.propertySheet != nullptr)
        device.SetShaderPropertiesShared(*firstNode.propertySheet);
    // The filled mask serves the batch tests and the dynamic layout; static batches and single
    // nodes are still drawn with the shader's own mask.
    const uint32_t channels = FillTexCoordChannelGaps(shaderChannels);
    RenderNodeGeometryFunction* geometry = run.geometry != nullptr ? run.geometry : &MeshRenderNodeGeometry;

    dynamic_array<PreparedNode> prepared(kMemTempAlloc);
    // The entries start uninitialized, so the loop has to set every field, also for nodes that
    // turn out unusable.
    prepared.resize_without_fill((size_t)run.count);
    for (int i = 0; i < run.count; ++i)
    {
        PreparedNode& p = prepared[(size_t)i];
        const RenderNode& node = run.nodes[run.refs[i].nodeIndex];
        p.mesh = IsMeshKind(node) ? MeshOf(node) : nullptr;
        p.sub = p.mesh != nullptr ? SubMeshOf(*p.mesh, run.refs[i].subMesh) : nullptr;
        p.buffers = MeshBuffers();
        p.range = DrawBuffersRange{};
        p.ok = p.sub != nullptr && geometry(node, channels, run.refs[i].subMesh, p.buffers, p.range);
    }

    int i = 0;
    while (i < run.count)
    {
        const PreparedNode& p = prepared[(size_t)i];
        const RenderNode& node = run.nodes[run.refs[i].nodeIndex];
        if (!p.ok)
        {
            DrawAlone(device, queue, run, i, shaderChannels);
            ++i;
            continue;
        }
        // The requested channels this mesh can supply. A batch is drawn with one declaration, so
        // every member must match this mask.
        const uint32_t config = p.mesh->mesh->GetVertexData().GetChannelMask() & channels;
        if (IsRenderNodeStaticallyBatched(node))
        {
            int end = i + 1;
            uint32_t indices = BatchedIndexCount(*p.sub);
            while (end < run.count)
            {
                const PreparedNode& q = prepared[(size_t)end];
                const RenderNode& other = run.nodes[run.refs[end].nodeIndex];
                // The shared batch mesh ID matters beyond the buffers: the whole range is drawn
                // with the first node's sub-mesh table, so each reference's sub-mesh index must
                // mean the same there.
                if (!q.ok || !IsRenderNodeStaticallyBatched(other) || other.staticBatchMeshID != node.staticBatchMeshID ||
                    !SameBuffers(q.buffers, p.buffers) ||
                    (q.mesh->mesh->GetVertexData().GetChannelMask() & channels) != config ||
                    q.sub->topology != p.sub->topology || indices + BatchedIndexCount(*q.sub) > kMaxStaticBatchIndices)
                    break;
                indices += BatchedIndexCount(*q.sub);
                ++end;
            }
            DrawStaticBatchRanges(device, node, p.mesh->mesh->m_SubMeshes.data(), (int)p.mesh->mesh->m_SubMeshes.size(),
                                  p.buffers, run.refs + i, end - i, shaderChannels);
            i = end;
            continue;
        }

        const VertexData& vertices = p.mesh->mesh->GetVertexData();
        // Line strips are left out, and so are meshes with an additional stream. An odd number of
        // negative scale axes mirrors the mesh, which would reverse its triangles' winding once
        // the matrix is baked into the vertices.
        const bool batchable = !p.mesh->hasAdditionalStream && p.sub->topology != kMeshTopologyLineStrip &&
                               BatchedIndexCount(*p.sub) < kMaxDynamicBatchRunIndices && run.allowDynamicBatching &&
                               (node.transformType & kRenderNodeOddNegativeScale) == 0 &&
                               CanDynamicBatchMesh(*p.mesh, channels, p.sub->vertexCount);
        int end = i + 1;
        if (batchable)
        {
            uint32_t vertexSum = p.sub->vertexCount;
            // Each strip reserves 3 extra indices for joining: strips of 50 and 60 indices sum to
            // 53, then 116.
            uint32_t indexSum = p.sub->indexCount + (p.sub->topology == kMeshTopologyTriangleStrip ? 3 : 0);
            while (end < run.count)
            {
                const PreparedNode& q = prepared[(size_t)end];
                const RenderNode& other = run.nodes[run.refs[end].nodeIndex];
                // Later nodes face the same conditions as the first one, and a statically batched
                // node ends the run so that it can start a static batch of its own.
                if (!q.ok || IsRenderNodeStaticallyBatched(other) || (other.transformType & kRenderNodeOddNegativeScale) != 0 ||
                    !IsMeshKind(other) || q.mesh->hasAdditionalStream || q.sub->topology != p.sub->topology ||
                    !CanDynamicBatchMesh(*q.mesh, channels, q.sub->vertexCount))
                    break;
                const uint32_t extra = q.sub->topology == kMeshTopologyTriangleStrip ? 3 : 0;
                // The sums cover the batch so far, so one mesh too many ends it and becomes the
                // next candidate to start a batch.
                if (vertexSum + q.sub->vertexCount > kMaxDynamicBatchRunVertices ||
                    indexSum + q.sub->indexCount + extra > kMaxDynamicBatchRunIndices ||
                    !SameBuffers(q.buffers, p.buffers) ||
                    !IsBatchChannelLayoutEqual(q.mesh->mesh->GetVertexData().GetChannels(), channels,
                                               vertices.GetChannels()) ||
                    (q.mesh->mesh->GetVertexData().GetChannelMask() & channels) != config)
                    break;
                vertexSum += q.sub->vertexCount;
                indexSum += q.sub->indexCount + extra;
                ++end;
            }
        }
        // A batch needs two nodes; a single one gains nothing from being copied into a chunk and
        // is drawn with its own buffers.
        if (end - i >= 2)
        {
            DrawDynamicBatchNodes(device, run, i, end, channels, prepared);
            i = end;
            continue;
        }
        DrawAlone(device, queue, run, i, shaderChannels);
        ++i;
    }
}
