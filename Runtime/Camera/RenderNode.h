#pragma once
// [SECTION] RenderNode: a visible renderer flattened into a self-contained draw record.
// The render loops never touch renderer components while they draw: before a camera
// renders, every visible renderer is copied into a node of the camera's render node queue
// (RenderNodeQueue.h) with its matrices, bounds, cached renderer data, lighting data,
// materials and the callbacks of its renderer type that draw it. Nodes are plain records,
// copied as memory; draw code addresses a node by its index in the queue.
//
// The common filling (BaseRenderer::FlattenToRenderNode) writes everything up to the
// renderer pointer; renderer types then set their custom data, callbacks, batch keys and
// mesh handle. Names other parts of the engine use for these fields:
//   meshHandle        the mesh sort ID / mesh identity (mesh renderers store their mesh's handle)
//   batchKeys[0]      the mesh flags: bit 0 batching, bit 1 GPU instancing, bit 2 procedural
//   sortPriority      the secondary order (canvas batches write their order there)
//   sortingFudge      the particle renderers' sorting fudge
//
// Index: [SECTION] Callbacks, Batch keys, Node records, RenderNode. Sprite nodes carry a
// SpriteRenderNodeData (Mesh/Renderers/SpriteRenderNodes.h).

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class BaseRenderer;
class ShaderPropertySheet;
class SharedMaterialData;
struct RenderNode;

// [SECTION] Callbacks
// queue: the render queue the caller draws from, passed through; nodes: its node array.
// The node drawn alone with a prepared pass (its vertex channels) and a sub-mesh.
typedef void RenderNodeDrawFunction(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels,
                                    int subMesh);
// The same with extra flags (a node drawn alone through its own pass, the motion-vector pass).
typedef void RenderNodeDrawPassFunction(const void* queue, const RenderNode* nodes, uint32_t nodeIndex,
                                        uint32_t channels, int subMesh, uint32_t flags);
// Nodes that share callbacks and batch keys drawn together: count indices into nodes.
typedef void RenderNodeDrawBatchFunction(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices,
                                         uint32_t count, uint32_t channels);
// Gives back what the node's custom data holds, when the queue is cleared.
typedef void RenderNodeCleanupFunction(RenderNode* nodes, uint32_t nodeIndex);

// [SECTION] Batch keys and transform bits
// The first batch key: what the batcher may do with the node. Nodes batch together only
// when both keys are equal.
enum RenderNodeBatchKeyBits : uint32_t
{
    kRenderNodeAllowBatching = 1u << 0,
    kRenderNodeAllowInstancing = 1u << 1,
    kRenderNodeAllowProceduralInstancing = 1u << 2,
};

// Transform type bits the draw code reads (the transform's TransformType values):
// non-uniform scale transforms normals with the inverse transpose; a mirrored node is
// drawn with flipped winding and never batched dynamically with others.
enum RenderNodeTransformBits : uint32_t
{
    kRenderNodeNonUniformScale = 1u << 1,
    kRenderNodeOddNegativeScale = 1u << 2,
};

// nodeKind values.
enum RenderNodeKind : int32_t
{
    kRenderNodeFlattenedRenderer = 0,
    kRenderNodeExtraNode = 1,  // drawn only through its own draw callback (projectors)
};

// [SECTION] Node records
// firstSubMesh and subMeshCount of a statically batched renderer; 0, 0 when it is not.
struct RenderNodeStaticBatchInfo
{
    uint16_t firstSubMesh;
    uint16_t subMeshCount;
};

// One material slot: its shared data (one reference held, released when the queue is
// cleared) and its custom render queue (-1: the shader's).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedData;
    int32_t customRenderQueue;
};
static_assert(sizeof(RenderNodeMaterial) == 16);

// Where a renderer sits among the light probes: tetrahedron weights and the tetrahedron,
// or with the fixed-probe flag the probe index; -1: no probes.
struct LightProbeSample
{
    float weights[4];
    float value;
    int32_t tetrahedronIndex;
};
static_assert(sizeof(LightProbeSample) == 24);

// [SECTION] RenderNode
//   offset   0  world matrix, 64 previous world matrix
//          128  world bounds, 152 local bounds, 176 transform type
//          180  the renderer's cached data: static batch info, sorting key, sorting group
//               key, property sheet (192), lightmap tiling offsets (200, 216), lightmap
//               indices (232, 234), probe search hint (236), renderer flags (240)
//          244  node kind, layer, material count, static-batch mesh ID, LOD fade, mesh handle
//          268  property-sheet keys, 276 proxy volume index, sort priority, reflection
//               probe indices, 284 probe bounds, 308 light-probe sample
//          336  materials, custom data, the four callbacks (352..383), batch keys (384),
//               instance ID (392), renderer (400), sorting fudge (408); 416 in all
struct RenderNode
{
    Matrix4x4f worldMatrix;
    Matrix4x4f previousWorldMatrix;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;  // RenderNodeTransformBits among the transform's type bits

    // The copy of the renderer's cached data (RendererTransformCache, the same layout).
    RenderNodeStaticBatchInfo staticBatchInfo;  // a non-zero count: statically batched
    uint32_t sortingKey;
    int32_t sortingGroupKey;
    ShaderPropertySheet* propertySheet;  // one reference held; null without a property block
    Vector4f lightmapTilingOffset;
    Vector4f realtimeLightmapTilingOffset;
    uint16_t lightmapIndex;              // 0xFFFF none
    uint16_t realtimeLightmapIndex;
    int32_t lightProbeSearchHint;
    uint32_t rendererFlags;              // the renderer's 24-bit flag word (RendererFlagBits)

    int32_t nodeKind;           // RenderNodeKind
    int32_t layer;              // an extra node: its render queue
    int32_t materialCount;
    int32_t staticBatchMeshID;  // the statically batched mesh, 0 otherwise
    float lodFade;              // negative: percentage fading, positive: cross-fading, 0 none
    int32_t meshHandle;         // 0 from the common filling
    int32_t propertySheetKeys[2];  // the sheet's content and layout hashes; 0, 0 without one
    int16_t lightProbeProxyVolumeIndex;  // -1 none
    uint16_t sortPriority;               // higher first in the motion-vector order
    int16_t reflectionProbeIndices[2];   // -1 none
    AABB probeBounds;                    // what the reflection probes were chosen for
    LightProbeSample lightProbeSample;

    RenderNodeMaterial* materials;  // materialCount entries in the queue's pages; null for none
    void* customData;               // from the queue's allocator; null when the type keeps none
    RenderNodeDrawFunction* draw;
    RenderNodeDrawPassFunction* drawPass;
    RenderNodeDrawBatchFunction* drawBatch;
    RenderNodeCleanupFunction* cleanup;
    uint32_t batchKeys[2];
    int32_t instanceID;       // the renderer component's; 0 for other renderer types
    BaseRenderer* renderer;   // the renderer it came from
    float sortingFudge;       // 0 from the common filling
};
static_assert(offsetof(RenderNode, previousWorldMatrix) == 64 && offsetof(RenderNode, worldAABB) == 128 &&
              offsetof(RenderNode, localAABB) == 152 && offsetof(RenderNode, transformType) == 176 &&
              offsetof(RenderNode, staticBatchInfo) == 180 && offsetof(RenderNode, sortingKey) == 184 &&
              offsetof(RenderNode, sortingGroupKey) == 188 && offsetof(RenderNode, propertySheet) == 192 &&
              offsetof(RenderNode, lightmapTilingOffset) == 200 &&
              offsetof(RenderNode, realtimeLightmapTilingOffset) == 216 && offsetof(RenderNode, lightmapIndex) == 232 &&
              offsetof(RenderNode, realtimeLightmapIndex) == 234 && offsetof(RenderNode, lightProbeSearchHint) == 236 &&
              offsetof(RenderNode, rendererFlags) == 240);
static_assert(offsetof(RenderNode, nodeKind) == 244 && offsetof(RenderNode, layer) == 248 &&
              offsetof(RenderNode, materialCount) == 252 && offsetof(RenderNode, staticBatchMeshID) == 256 &&
              offsetof(RenderNode, lodFade) == 260 && offsetof(RenderNode, meshHandle) == 264 &&
              offsetof(RenderNode, propertySheetKeys) == 268 && offsetof(RenderNode, lightProbeProxyVolumeIndex) == 276 &&
              offsetof(RenderNode, sortPriority) == 278 && offsetof(RenderNode, reflectionProbeIndices) == 280 &&
              offsetof(RenderNode, probeBounds) == 284 && offsetof(RenderNode, lightProbeSample) == 308);
static_assert(offsetof(RenderNode, materials) == 336 && offsetof(RenderNode, customData) == 344 &&
              offsetof(RenderNode, draw) == 352 && offsetof(RenderNode, drawPass) == 360 &&
              offsetof(RenderNode, drawBatch) == 368 && offsetof(RenderNode, cleanup) == 376 &&
              offsetof(RenderNode, batchKeys) == 384 && offsetof(RenderNode, instanceID) == 392 &&
              offsetof(RenderNode, renderer) == 400 && offsetof(RenderNode, sortingFudge) == 408 &&
              sizeof(RenderNode) == 416);

// One thing to draw: a render node, by its index in the loop's node array, and its sub-mesh.
struct RenderNodeRef
{
    uint32_t nodeIndex;
    int32_t subMesh;
};

// The renderer type of a node (the low six bits of its renderer flags).
inline int GetRenderNodeRendererType(const RenderNode& node)
{
    return (int)(node.rendererFlags & 0x3Fu);
}
inline bool IsRenderNodeStaticallyBatched(const RenderNode& node)
{
    return node.staticBatchInfo.subMeshCount != 0;
}
