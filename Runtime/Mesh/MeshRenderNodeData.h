#pragma once
// [SECTION] MeshRenderNodeData: a mesh renderer's record in each render node it writes:
// counted references to the mesh's shared and rendering data, to those of an
// additional-streams mesh, and for skinned renderers to the deformed vertices that replace
// stream 0 and an extra normals stream, so that drawing never touches the Mesh itself; plus
// what dynamic batching reads of the mesh. The references live from the node's preparation
// to the node queue's clean-up, which calls Release.
//
//   MeshRenderNodeData data;
//   data.Fill(*mesh, nullptr, renderer->GetInstanceID());
//   if (data.GetSubMeshDrawInfo(channels, subMesh, buffers, range, false))
//       device.DrawBuffers(...);
//   data.Release();

#include <stdint.h>

class Mesh;
class SharedGfxBuffer;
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
    SharedGfxBuffer* deformedBuffer = nullptr;  // replaces stream 0; null for a mesh renderer
    SharedGfxBuffer* extraNormals = nullptr;    // one more stream of normals only

    // One reference on each object stored.
    void Fill(Mesh& source, Mesh* additional, int32_t rendererID, SharedGfxBuffer* deformed = nullptr,
              SharedGfxBuffer* normals = nullptr);
    // Every reference given back (each object freed in its own label at 0); all null.
    void Release();
    // The mesh's index buffer and streams (the deformed buffer in place of stream 0), then
    // the additional mesh's streams, then with useExtraNormals the extra normals stream
    // (normals joining the channels) while fewer than four streams are in use; unless keep,
    // the device's default streams for requested channels the meshes lack and the
    // declaration. With keep the index buffer and stream count stay as the caller set
    // them. True when there is an index buffer or a stream.
    bool GetDrawBuffers(MeshBuffers& out, uint32_t channelMask, bool keep, bool useExtraNormals = false) const;
    // GetDrawBuffers, then the range of the sub-mesh (clamped to the last); quads without
    // a hull or domain program, and strips with one, use their triangle-list copy. False
    // without buffers or sub-meshes.
    bool GetSubMeshDrawInfo(uint32_t channelMask, int subMeshIndex, MeshBuffers& outBuffers,
                            DrawBuffersRange& outRange, bool keep, bool useExtraNormals = false) const;
};
