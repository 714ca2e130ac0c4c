#pragma once
// [SECTION] The draw-once renderers of tree instances, one family for a TreeRenderer:
// LegacyTreeInstanceRenderer (a mesh tree drawn as its mesh, its own sheet for the six
// per-instance properties), LODTreeInstanceRenderer (one mesh renderer of a LOD-group tree's
// levels) and BillboardTreeInstanceRenderer (the billboard of such a tree's last level).
// They come from the tree renderer's TreeRendererPool (8192-byte blocks, reset as a whole):
// Destroy runs the destructor and frees nothing.
//
// The fixed light probe: renderer flag kRendererFixedLightProbeIndex marks it, and the probe
// index stays in the instance renderer (base renderers have no field for it); it reaches
// the render node through the probe search hint, which the node filling reads as the probe
// when the flag is set. Main thread.
//
// Index: [SECTION] Pool, instance renderers.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Renderers/IntermediateRenderer.h"

class BillboardAsset;
class Material;
class Mesh;
class TreeRenderer;

// [SECTION] Pool
class TreeRendererPool
{
public:
    enum { kBlockSize = 8192, kAlignment = 16 };

    TreeRendererPool();
    ~TreeRendererPool();
    TreeRendererPool(const TreeRendererPool&) = delete;
    TreeRendererPool& operator=(const TreeRendererPool&) = delete;

    // Null for more than a block.
    void* Allocate(size_t bytes);
    // Frees every block; whatever lived there must have been destroyed.
    void Reset();
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    dynamic_array<uint8_t*> m_Blocks;
    size_t m_Used;  // in the last block
};

// [SECTION] Instance renderers
class TreeInstanceRenderer : public IntermediateRenderer
{
public:
    enum Kind { kLegacy = 0, kLOD = 1, kBillboard = 2 };

    // The destructor only: the memory stays in the pool.
    void Destroy() override;
    int GetLayer() const override;

    Kind GetKind() const { return m_Kind; }
    TreeRenderer& GetOwner() const { return *m_Owner; }
    uint32_t GetInstanceIndex() const { return m_InstanceIndex; }
    // For a renderer that uses probes: within the baked range the fixed probe first + index,
    // else the flag cleared and the probe -1 (probes interpolated at its position).
    void ApplyBakedLightProbeRange(int first, int count);
    int GetLightProbeIndex() const { return m_LightProbeIndex; }

protected:
    TreeInstanceRenderer(Kind kind, TreeRenderer& owner, uint32_t instanceIndex);
    // The common filling with the fixed probe put where the node filling reads it.
    int FlattenTreeNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record);

    Kind m_Kind;
    TreeRenderer* m_Owner;
    uint32_t m_InstanceIndex;
    int32_t m_LightProbeIndex;
};

class LegacyTreeInstanceRenderer : public TreeInstanceRenderer
{
public:
    // Translation only: the instance's scale reaches the shader through "_TreeInstanceScale".
    // Casts and receives shadows; light and reflection probe usage 1.
    static LegacyTreeInstanceRenderer* Create(TreeRendererPool& pool, TreeRenderer& owner, uint32_t instanceIndex,
                                              const Matrix4x4f& matrix, const AABB& localBounds,
                                              const dynamic_array<Material*>& materials, Mesh* mesh);

    // No mesh: -1; the mesh's draw data, first batch key 3.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    int GetMaterialCount() const override { return (int)m_Materials->size(); }
    int32_t GetMaterialID(int index) const override;

    Mesh* GetMesh() const { return m_Mesh; }
    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }
    // The per-instance properties; after setting them the caller hashes it.
    ShaderPropertySheet& GetInstanceSheet() { return *m_InstanceSheet; }
    void SetShadows(bool on);

private:
    LegacyTreeInstanceRenderer(TreeRenderer& owner, uint32_t instanceIndex);
    ~LegacyTreeInstanceRenderer() override;

    const dynamic_array<Material*>* m_Materials;  // the prepared prototype's copies
    Mesh* m_Mesh;
    ShaderPropertySheet* m_InstanceSheet;  // counted, also the renderer's property sheet
};

class LODTreeInstanceRenderer : public TreeInstanceRenderer
{
public:
    // materials: the source mesh renderer's material IDs, owned by the tree renderer.
    static LODTreeInstanceRenderer* Create(TreeRendererPool& pool, TreeRenderer& owner, uint32_t instanceIndex,
                                           const Matrix4x4f& matrix, const AABB& localBounds,
                                           const dynamic_array<int32_t>& materials, Mesh* mesh, int shadowCastingMode,
                                           bool receiveShadows);

    // No mesh: -1; first batch key 2 while wind moves it this frame, else 3.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    int GetMaterialCount() const override { return (int)m_Materials->size(); }
    int32_t GetMaterialID(int index) const override;

    Mesh* GetMesh() const { return m_Mesh; }
    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }
    // The instance's mesh wind sheet bound (none without wind); visible this frame only.
    void UpdateWind();
    int windIndex = -1;
    bool windActive = false;
    bool noWind = false;  // the first material lacks "_WindQuality" or it is 0

private:
    LODTreeInstanceRenderer(TreeRenderer& owner, uint32_t instanceIndex);

    const dynamic_array<int32_t>* m_Materials;
    Mesh* m_Mesh;
};

class BillboardTreeInstanceRenderer : public TreeInstanceRenderer
{
public:
    static BillboardTreeInstanceRenderer* Create(TreeRendererPool& pool, TreeRenderer& owner, uint32_t instanceIndex,
                                                 const Matrix4x4f& matrix, const AABB& localBounds, BillboardAsset* asset,
                                                 float widthScale, float heightScale, float rotation);

    // No asset, material or data: -1; else the billboard draw callbacks with (width scale,
    // height scale, rotation, wind phase), first batch key 1.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int index) const override;

    BillboardAsset* GetAsset() const { return m_Asset; }
    void SetAsset(BillboardAsset* asset) { m_Asset = asset; }
    Vector4f GetParameters() const { return Vector4f(m_WidthScale, m_HeightScale, m_Rotation, windPhase); }
    // Wind only when the asset's material has a non-zero "_WindQuality".
    void UpdateWind();
    int windIndex = -1;
    float windPhase = 0.0f;
    bool noWind = false;

private:
    BillboardTreeInstanceRenderer(TreeRenderer& owner, uint32_t instanceIndex);

    BillboardAsset* m_Asset;
    float m_WidthScale;
    float m_HeightScale;
    float m_Rotation;
};
