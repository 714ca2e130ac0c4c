#pragma once
// [SECTION] RenderNode: a renderer's entry in the render loop (first cut).
// What the device's drawing of batches reads of a node: its transform, its renderer's
// data and flags, its property block, its level-of-detail fade, its mesh and the
// functions of its renderer type: the draw of the node alone, its geometry (the mesh or
// sprite code's buffers and draw range for a sub-mesh), the draw of several nodes at once
// and the clean-up of its renderer data.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"

class ShaderPropertySheet;
class ThreadSharedObject;
class VertexFormat;
struct DrawBuffersRange;
struct MeshBuffers;
struct RenderNode;

// The node drawn alone (queue: the caller's render queue, passed through).
typedef void RenderNodeDrawFunction(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels,
                                    int subMesh);
// Nodes of one renderer type drawn together: count indices into nodes.
typedef void RenderNodeDrawBatchFunction(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices,
                                         uint32_t count, uint32_t channels);
// Gives back what the node's renderer data holds, when the queue is done with the node.
typedef void RenderNodeCleanupFunction(RenderNode* nodes, uint32_t nodeIndex);
// The buffers and draw range of a node's sub-mesh for the channels a shader reads; false
// when the renderer has no data to draw.
typedef bool RenderNodeGeometryFunction(const RenderNode& node, uint32_t channels, int subMesh, MeshBuffers& buffers,
                                        DrawBuffersRange& range);

// A sub-mesh of a sprite's render data.
struct SpriteSubMesh
{
    int32_t topology;  // 0 triangles, 2 quads
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t triangleFirstIndexByte;  // the quads' triangle form
    uint32_t triangleIndexCount;
};

// A sprite's geometry as its renderers draw it.
struct SpriteRenderData
{
    uint32_t indexBufferBytes;  // 16-bit indices: half of it is the index count
    uint32_t vertexCount;
    const VertexFormat* vertexFormat;
    SpriteSubMesh subMesh;
};

// A sprite renderer's data in its render node (56 bytes).
struct SpriteNodeRecord
{
    ThreadSharedObject* sharedSprite;  // reference-counted
    const SpriteRenderData* renderData;
    float spriteValues[4];  // copied from the sprite; equal values draw the same geometry
    float color[4];         // the renderer's colour
    uint8_t flipX;
    uint8_t flipY;
};
static_assert(sizeof(SpriteNodeRecord) == 56);

enum RenderNodeRendererFlags : uint32_t
{
    kRendererTransformNormals = 1u << 1,   // handed to the batch transform
    kRendererNeverBatch = 1u << 2,         // never batched dynamically
};

// One thing to draw: a render node, by its index in the loop's node array, and its sub-mesh.
struct RenderNodeRef
{
    uint32_t nodeIndex;
    int32_t subMesh;
};

struct RenderNode
{
    Matrix4x4f worldMatrix;  // object to world
    uint32_t rendererKind;   // 6 bits: 1 mesh renderer, 9 and above other mesh-based renderers
    const void* rendererData;  // per kind: the mesh record, or a SpriteNodeRecord
    uint32_t transformType;  // bit 2: an odd number of negative scale axes
    uint32_t rendererFlags;  // RenderNodeRendererFlags
    bool staticBatch;
    uint32_t staticBatchID;
    const ShaderPropertySheet* properties;  // the renderer's property block, or null
    uint32_t propertiesLayoutHash;          // 0 without a block
    float lodFade;
    uint32_t meshID;
    RenderNodeDrawFunction* draw;
    RenderNodeGeometryFunction* geometry;
    RenderNodeDrawBatchFunction* drawBatch;  // null: drawn node by node
    RenderNodeCleanupFunction* cleanup;      // null: nothing to give back
};
