#pragma once
// [SECTION] MeshRenderNodeData: a mesh renderer's record in each render node it writes
// (first cut): counted references to the mesh's shared and rendering data, and to those of
// an additional-streams mesh, so that drawing never touches the Mesh itself; plus what
// dynamic batching reads of the mesh. The references live from the node's preparation to
// the node queue's clean-up, which calls Release.
//
//   MeshRenderNodeData data;
//   data.Fill(*mesh, nullptr, renderer->GetInstanceID());
//   if (data.GetSubMeshDrawInfo(channels, subMesh, buffers, range, false))
//       device.DrawBuffers(...);
//   data.Release();

#include <stdint.h>

class Mesh;
class SharedMeshData;
class SharedMeshRenderingData;
struct DrawBuffersRange;
struct MeshBuffers;

struct MeshRenderNodeData
{
    SharedMeshData* mesh = nullptr;  // null: nothing to draw
    bool hasAdditionalStream = false;  // never batched dynamically
    bool keepsVertices = false;        // a CPU copy of the vertices is kept
    bool keepsIndices = false;         // and of the indices
    SharedMeshRenderingData* renderingData = nullptr;
    SharedMeshData* additionalMesh = nullptr;
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    int32_t rendererInstanceID = 0;

    // One reference on each object stored.
    void Fill(Mesh& source, Mesh* additional, int32_t rendererID);
    // Every reference given back (each object freed in its own label at 0); all null.
    void Release();
    // The mesh's index buffer and streams, then the additional mesh's streams; unless
    // keep, the device's default streams for requested channels the meshes lack and the
    // declaration. With keep the index buffer and stream count stay as the caller set
    // them. True when there is an index buffer or a stream.
    bool GetDrawBuffers(MeshBuffers& out, uint32_t channelMask, bool keep) const;
    // GetDrawBuffers, then the range of the sub-mesh (clamped to the last); quads without
    // a hull or domain program, and strips with one, use their triangle-list copy. False
    // without buffers or sub-meshes.
    bool GetSubMeshDrawInfo(uint32_t channelMask, int subMeshIndex, MeshBuffers& outBuffers,
                            DrawBuffersRange& outRange, bool keep) const;
};
