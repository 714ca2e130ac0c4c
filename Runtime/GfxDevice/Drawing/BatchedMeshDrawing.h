#pragma once
// [SECTION] Batched mesh drawing: a run of render nodes sharing a material pass in as few
// draws as possible.
// Consecutive parts of one statically batched mesh become one DrawBuffers with several
// index ranges; small meshes that keep CPU copies are transformed to world space by
// geometry jobs into one dynamic-buffer chunk and drawn together; everything else is drawn
// node by node through its own draw function. Runs with an instancing layout go to the
// instanced drawing.
//
//   MeshNodeRun run = {nodes, refs, count, true, nullptr, nullptr};
//   DrawMeshNodes(queue, run, shaderChannels);

#include <stdint.h>

#include "Runtime/GfxDevice/Drawing/InstancedDrawing.h"

class GfxDevice;
class InstancedPropertyLayout;
class SharedMeshData;
class SharedMeshRenderingData;
struct ChannelInfo;
struct MeshBuffers;
struct MeshRenderNodeData;  // the renderer data of mesh-based nodes (Mesh/MeshRenderNodeData.h)
struct RenderNode;
struct RenderNodeRef;
struct SubMesh;

// The nodes to draw, with whether dynamic batching is allowed, an optional instancing
// layout (the whole run is then drawn instanced) and where their geometry comes from
// (null: MeshRenderNodeGeometry).
struct MeshNodeRun
{
    const RenderNode* nodes;
    const RenderNodeRef* refs;
    int count;
    bool allowDynamicBatching;
    const InstancedPropertyLayout* instancing;
    RenderNodeGeometryFunction* geometry;
};

enum
{
    kMaxDynamicBatchVertices = 300,
    kMaxDynamicBatchAttributes = 900,
    kMaxDynamicBatchRunVertices = 65535,
    kMaxDynamicBatchRunIndices = 32000,
    kMaxStaticBatchIndices = 0xC000,
    kBatchRecordMeshes = 64,
    kBatchRecordsPerChunk = 88,
};

void DrawMeshNodes(const void* queue, const MeshNodeRun& run, uint32_t shaderChannels);

bool CanDynamicBatchMesh(const MeshRenderNodeData& mesh, uint32_t channels, uint32_t vertexCount);
// Colour and texture-coordinate channels (2 to 6) among channels with the same format and
// dimension in both.
bool IsBatchChannelLayoutEqual(const ChannelInfo* mesh, uint32_t channels, const ChannelInfo* layout);
// Within bits 2 to 6, every bit between the lowest and the highest set one set as well.
uint32_t FillTexCoordChannelGaps(uint32_t channels);
// One DrawBuffers for consecutive sub-meshes of a statically batched mesh.
void DrawStaticBatchRanges(GfxDevice& device, const RenderNode& first, const SubMesh* subMeshes, int subMeshCount,
                           const MeshBuffers& buffers, const RenderNodeRef* refs, int count, uint32_t channels);
