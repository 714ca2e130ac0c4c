#pragma once
// [SECTION] Immediate mesh and procedural draws, and the render-node callbacks of mesh,
// line and trail renderers. Each draws right now on the current device with the pass the
// caller applied (channels: what its programs read); none of them locks anything.
//
//   pass.ApplyPass(...);
//   MeshDraw::DrawMeshWithMatrix(channels, *mesh, -1, matrix, 0);  // every sub-mesh
//   DrawProcedural(kMeshTopologyTriangles, 3, 1);
//
// Renderers set the callbacks in the render nodes they write: mesh renderers
// MeshRenderNodeDraw and MeshRenderNodeCleanup over a MeshRenderNodeData; line and trail
// renderers DynamicGeometryNodeDraw and DynamicGeometryNodeDrawBatch over a
// DynamicGeometryNodeData.

#include <stdint.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

class Mesh;
class StaticVertexFormat;
struct Matrix4x4f;
struct MeshBuffers;
struct Quaternionf;
struct RenderNode;
struct Vector3f;

namespace MeshDraw
{
    // The sub-mesh index is clamped to the last one (compared unsigned: -2 is the last);
    // quads are drawn from their triangle list unless a hull or domain program is active,
    // strips from theirs when one is. Nothing for a range without vertices.
    void DrawSubMeshBuffers(const MeshBuffers& buffers, const Mesh& mesh, uint32_t channels, int subMeshIndex);
    // Prepares the buffers (with additionalStreams' streams when given); nothing without an
    // index buffer.
    void DrawSubMesh(uint32_t channels, Mesh& mesh, int subMeshIndex, const Mesh* additionalStreams = nullptr);
    // Sub-mesh -1 draws every sub-mesh; the device's world matrix comes back afterwards.
    void DrawMeshWithMatrix(uint32_t channels, Mesh& mesh, int subMeshIndex, const Matrix4x4f& world,
                            int transformType);
    void DrawMeshWithPositionRotation(uint32_t channels, Mesh& mesh, const Vector3f& position,
                                      const Quaternionf& rotation, int subMeshIndex);
    void DrawMeshWithTransform(uint32_t channels, Mesh& mesh, const Matrix4x4f& world, int subMeshIndex);
    // A mesh whose vertices (laid out as layout's channels in its format) and indices live
    // in memory, such as a text mesh: on Metal (and renderer 18) through the dynamic vertex
    // buffer as one range, elsewhere sub-mesh 0 through the mesh's own buffers.
    void DrawDynamicMesh(uint32_t channels, Mesh& mesh, const StaticVertexFormat& layout);
}

// Without instancing support more than one instance is refused, logged; statistics count
// vertexCount x instanceCount primitives and vertices.
void DrawProcedural(int topology, int vertexCount, int instanceCount);
// Needs instancing and compute support and a buffer; statistics count one of each.
void DrawProceduralIndirect(int topology, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset);

// [SECTION] Render-node callbacks
enum
{
    kDynamicGeometryStride = 24,  // position, colour, one texture coordinate
};

// Where a line or trail renderer's world-space geometry lies in this frame's dynamic
// vertex buffer; several renderers share a chunk.
struct DynamicGeometryNodeData
{
    DynamicChunkHandle chunk;
    uint32_t firstVertex;
    uint32_t vertexCount;
};

void MeshRenderNodeDraw(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels,
                        int subMesh);
// The same with the record's extra normals bound as one more stream (the skinned
// renderers' pass entry, for motion vectors); flags are not read.
void MeshRenderNodeDrawWithExtraNormals(const void* queue, const RenderNode* nodes, uint32_t nodeIndex,
                                        uint32_t channels, int subMesh, uint32_t flags);
void MeshRenderNodeCleanup(RenderNode* nodes, uint32_t nodeIndex);
void DynamicGeometryNodeDraw(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels,
                             int subMesh);
// One draw of the first listed node's chunk with a part per node; the parts live on the
// stack below 100 nodes, else in TempAlloc.
void DynamicGeometryNodeDrawBatch(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices,
                                  uint32_t count, uint32_t channels);
// The shared format of that geometry (position, colour, texture coordinate 0).
const StaticVertexFormat& GetDynamicGeometryVertexFormat();
