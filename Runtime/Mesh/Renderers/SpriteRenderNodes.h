#pragma once
// [SECTION] Sprite render nodes: what a sprite renderer's node carries and how it is drawn.
// A node holds counted references to the sprite mesh and its buffers (the render thread
// may draw it after the renderer changed), the render data's uvTransform, the renderer's
// colour and flips. Sprites are tiny: a single draw copies the mesh into the dynamic
// vertex buffer with the colour (and the generated normal and tangent a pass may need)
// through TransformVerticesStrided; the instanced path takes the mesh's own buffers
// (FillSpriteMeshBuffers).
//
// The node data comes from the queue's per-frame paged buffer: no heap allocation per
// sprite.

#include <stdint.h>

#include "Runtime/Core/Math/Vector4.h"

class PagedLinearBuffer;
class SharedMeshData;
class SharedMeshRenderingData;
class SpriteRenderData;
class SpriteRenderer;
struct ColorRGBAf;
struct Matrix4x4f;
struct MeshBuffers;
struct RenderNode;
struct RenderNodeQueueJob;

struct SpriteRenderNodeData
{
    SharedMeshRenderingData* renderingData;  // one reference
    SharedMeshData* meshData;                // one reference
    Vector4f uvTransform;
    float color[4];
    uint8_t flipX;
    uint8_t flipY;
};

// Linear colour space: red, green and blue from gamma to linear first; then as bytes.
uint32_t SpriteColorToDeviceColor(const ColorRGBAf& color);

// The output vertex size for a sprite mesh drawn with a pass of passChannels: position,
// [normal], colour, the mesh's texture coordinates, [tangent].
uint32_t GetSpriteVertexStride(uint32_t passChannels);
// The mesh's vertices in that layout, transformed by matrix with the node's colour and flips.
void WriteSpriteVertices(void* destination, const SpriteRenderNodeData& data, const Matrix4x4f& matrix,
                         uint32_t passChannels);

// [SECTION] Node preparation
// Type 3's passes: the main thread's prepares the sprite data and writes the nodes (first
// batch key 3); the job workers' writes the nodes of sprites whose data is ready to draw
// and whose materials are built, and leaves the others to the main thread.
void RegisterSpriteRenderNodeCallbacks();
void UnregisterSpriteRenderNodeCallbacks();
void PrepareSpriteRenderNodes(RenderNodeQueueJob& job);
void PrepareSpriteRenderNodesThreaded(RenderNodeQueueJob& job);
// The node's data from buffer with the routines and the first batch key; mesh: one
// reference handed over (null allowed). False (mesh released) when no page comes.
bool AttachSpriteNodeData(RenderNode& node, PagedLinearBuffer& buffer, const SpriteRenderer& renderer,
                          const SpriteRenderData& data, SharedMeshData* mesh, uint32_t nodeKind);

// The node's routines (RenderNode callbacks).
void DrawSpriteNode(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t passChannels, int subMesh);
void CleanupSpriteNode(RenderNode* nodes, uint32_t nodeIndex);
// Nodes sharing one material pass: runs of small meshes go into one dynamic-buffer chunk
// each (transformed to world space with their colours and flips; at most 300 vertices and
// 900 vertex-channel products a mesh, 65535 vertices and 32000 indices a run); the rest,
// and runs whose chunk cannot be had, are drawn one by one.
void DrawSpriteNodeBatch(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                         uint32_t passChannels);
void DrawSpriteNodes(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                     uint32_t passChannels, bool allowBatching);
// One chunk for the listed nodes (totals given); false when empty or no chunk came.
bool DrawSpriteBatchDynamic(const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                            uint32_t totalVertices, uint32_t totalIndices, uint32_t passChannels);
// The instanced path's buffers: false (out cleared) without a vertex format or vertices.
bool FillSpriteMeshBuffers(const SpriteRenderNodeData& data, uint32_t passChannels, MeshBuffers& out);
