#pragma once
// [SECTION] Draw-once renderers (type 9): geometry drawn for one frame without a renderer
// component (terrain patches, tree instances, the batches of canvases drawn by cameras).
// Each is made for one draw, added to one camera's intermediate list or, without a camera,
// to the renderer scene's (IntermediateRenderers.h), and destroyed when that list is
// emptied. Culling reads the lists like scene nodes; the render node queue flattens them
// through FlattenToRenderNode.
//
//   MeshIntermediateRenderer::Create(matrix, mesh, materialID, layer, shadowMode, true, 0, camera);
//
// Pooled kinds come from fixed-block pools made when the camera class starts
// (CreateIntermediateRendererPools), so hundreds a frame cost no heap traffic. Main thread.
//
// Index: [SECTION] IntermediateRenderer, MeshIntermediateRenderer, pools.

#include <stdint.h>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/BaseRenderer.h"

class Camera;
class FixedBlockPool;
class IntermediateRenderers;

// [SECTION] IntermediateRenderer
class IntermediateRenderer : public BaseRenderer
{
public:
    // Type 9; no probe anchor or proxy volume; material 0, no sheet, layer 0.
    IntermediateRenderer();
    // Clears the visible bit and gives both sheet references back.
    ~IntermediateRenderer() override;

    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return m_Material; }
    int GetLayerMask() const { return 1 << m_Layer; }

    // Material, layer (outside 0..31: 0), shadow casting (bits 6-7), receive shadows (bit 8;
    // motion vectors off), world matrix, transform type, bounds; the previous world matrix
    // becomes the world matrix, so the renderer has no motion. Starts visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t materialID, int layer, int shadowCastingMode,
                    bool receiveShadows);
    // Copies sheet into the own sheet unless their contents hash alike (a sheet a render node
    // still reads is copied first), then SetPropertySheet with it.
    void SetPropertyBlock(const ShaderPropertySheet& sheet);
    // The transform cache's sheet (one reference of its own); the same pointer changes nothing.
    void SetPropertySheet(ShaderPropertySheet* sheet);

    // The camera's list, or the renderer scene's without one.
    static IntermediateRenderers& ListFor(Camera* camera);

protected:
    int32_t m_Material;
    ShaderPropertySheet* m_PropertySheet;  // the own copy of the property block, counted
    int32_t m_Layer;
};

// [SECTION] MeshIntermediateRenderer: one sub-mesh of a mesh. It joins the mesh's users
// list; a destroyed mesh leaves it without a mesh, and it then makes no node.
class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // Local bounds from the mesh (a zero box without one). Null when the pool is missing or
    // gives no block. The sub-mesh index outside the mesh's range becomes 0.
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, Mesh* mesh, int32_t materialID, int layer,
                                            int shadowCastingMode, bool receiveShadows, int subMeshIndex, Camera* camera);
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                            int32_t materialID, int layer, int shadowCastingMode, bool receiveShadows,
                                            int subMeshIndex, Camera* camera);

    // Back to the pool.
    void Destroy() override;
    int GetSubMeshIndex(int) const override { return m_SubMeshIndex; }
    // Without a mesh -1; the mesh uploaded first when dirty; the common filling, then the mesh
    // renderers' draw data with the sub-mesh, first batch key 3 (batching and instancing).
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;

    Mesh* GetMesh() const { return m_Mesh; }

private:
    MeshIntermediateRenderer();
    ~MeshIntermediateRenderer() override;
    static void OnMeshDestroyed(MeshUserNode& node);

    struct MeshLink : MeshUserNode
    {
        MeshIntermediateRenderer* renderer;
    };
    MeshLink m_MeshNode;
    Mesh* m_Mesh;
    int32_t m_SubMeshIndex;
};

// [SECTION] Pools
// "MeshIntermediateRenderer" (and the canvas module's "CanvasBatchIntermediateRenderer"):
// blocks of one renderer in 64 KiB chunks, 16-byte aligned, in the pool label.
enum
{
    kIntermediateRendererPoolChunkSize = 64 * 1024,
    kIntermediateRendererPoolAlignment = 16,
};
void CreateIntermediateRendererPools();
// Every renderer must have been given back first.
void DestroyIntermediateRendererPools();
// Null before CreateIntermediateRendererPools.
FixedBlockPool* GetMeshIntermediateRendererPool();
