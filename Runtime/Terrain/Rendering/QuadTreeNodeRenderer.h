#pragma once
// [SECTION] QuadTreeNodeRenderer: the draw-once renderer of one drawn terrain patch and one
// material. It comes from the process pool "QuadTreeNodeRenderer" (terrain label, made and
// freed by a registrar pair), is added to the camera's draw-once list, which destroys it
// after the frame, and makes its patch's buffers when culling finds it visible.
//
// Its render node draws 289 vertices (one stream: position, normal, first texture
// coordinate at 0, 12 and 24 of 32 bytes; the second coordinate reads the first's data)
// with the patch's edge-mask index list, and holds one reference on each buffer until its
// clean-up. Main thread, except the draw and clean-up callbacks.

#include "Runtime/Renderers/IntermediateRenderer.h"

class TerrainPatchRenderer;
struct TerrainPatchNode;

class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    // Null when the pool is missing or gives no block.
    static QuadTreeNodeRenderer* Create(TerrainPatchRenderer& patches, TerrainPatchNode& node, int32_t materialID,
                                        const Matrix4x4f& matrix, const AABB& localBounds, int layer, bool castShadows,
                                        Camera* camera);
    void Destroy() override;
    // -1 without a patch renderer or node; otherwise the patch's buffers made or reused, and
    // the node's draw data.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;

    void SetProbes(int reflectionProbeUsage, InstanceID probeAnchor);
    TerrainPatchRenderer* GetPatchRenderer() const { return m_Patches; }
    TerrainPatchNode* GetNode() const { return m_Node; }

    // The pool's life (the registrar's pair runs these).
    static void CreatePool();
    static void DestroyPool();

private:
    QuadTreeNodeRenderer();
    ~QuadTreeNodeRenderer() override;

    TerrainPatchRenderer* m_Patches;
    TerrainPatchNode* m_Node;
};
