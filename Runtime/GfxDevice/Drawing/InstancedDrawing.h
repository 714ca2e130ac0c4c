#pragma once
// [SECTION] Instanced drawing: many renderers, or one mesh many times, in few draws.
// A run of draw items sharing a material pass is split into batches of at most the
// layout's instance limit; each batch gets one instance sheet (its per-instance arrays)
// and one DrawBuffers per change of geometry inside it, "morva_BaseInstanceID" telling
// the shader where the draw's instances start in the arrays.
//
//   DrawInstancedNodes(layout, nodes, items, itemCount, shaderChannels, nullptr);
//
// Geometry: the buffers and draw range of a node's sub-mesh for the channels a shader
// reads, asked of the node's renderer type (mesh nodes: their MeshRenderNodeData).
//
// Compiled into the rendering library: it reads render nodes, meshes and sprites.

#include <stdint.h>

class InstancedPropertyLayout;
class ShaderPropertySheet;
struct DrawBuffersRange;
struct MeshBuffers;
struct RenderNode;
struct RenderNodeRef;
class VertexDeclaration;

// The buffers and draw range of a node's sub-mesh for the channels; false when the node has
// nothing to draw.
typedef bool RenderNodeGeometryFunction(const RenderNode& node, uint32_t channels, int subMesh, MeshBuffers& buffers,
                                        DrawBuffersRange& range);
// Mesh nodes' geometry: MeshRenderNodeData::GetSubMeshDrawInfo of the node's custom data.
bool MeshRenderNodeGeometry(const RenderNode& node, uint32_t channels, int subMesh, MeshBuffers& buffers,
                            DrawBuffersRange& range);

// Consecutive items whose blocks share one layout, inside one batch; first element: where
// the run's first instance sits in the batch's arrays.
struct InstanceRun
{
    uint32_t firstItem;
    uint32_t itemCount;
    uint32_t firstElement;
};

// Consecutive items drawn with one DrawBuffers; base instance 0 starts a batch.
struct InstancedDraw
{
    uint32_t firstItem;
    uint32_t itemCount;
    uint32_t baseInstance;
    bool geometryChanged;
};

// Mesh renderers' nodes (layout's m_DefaultValues: the material's sheet); a null geometry
// is MeshRenderNodeGeometry.
void DrawInstancedNodes(const InstancedPropertyLayout& layout, const RenderNode* nodes, const RenderNodeRef* items,
                        int itemCount, uint32_t shaderChannels, RenderNodeGeometryFunction* geometry);
// Sprite nodes' geometry: FillSpriteMeshBuffers of the node's SpriteRenderNodeData.
bool SpriteRenderNodeGeometry(const RenderNode& node, uint32_t channels, int subMesh, MeshBuffers& buffers,
                              DrawBuffersRange& range);
// Sprite renderers' nodes: their colours and flips feed the sprite arrays; a null geometry
// is SpriteRenderNodeGeometry.
void DrawInstancedSprites(const InstancedPropertyLayout& layout, const RenderNode* nodes, const RenderNodeRef* items,
                          int itemCount, uint32_t shaderChannels, RenderNodeGeometryFunction* geometry);
// A command buffer's mesh drawn once per matrix of block's "morva_ObjectToWorldArray";
// per-instance arrays come from the block where it has them, else from the material.
void DrawMeshInstancedFromBlock(const InstancedPropertyLayout& layout, const ShaderPropertySheet& block,
                                const MeshBuffers& buffers, const DrawBuffersRange& range, uint32_t shaderChannels);
