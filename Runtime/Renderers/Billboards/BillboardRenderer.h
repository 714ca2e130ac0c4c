#pragma once
// [SECTION] BillboardRenderer (class 227, renderer type 8): one BillboardAsset placed at
// its transform. The renderer does not turn the billboard: each vertex carries the world
// position, the transform's width and height scale and its angle about the vertical axis,
// and the billboard shader expands and orients the outline with the per-camera and
// per-asset constants. Its one material is the asset's.
//
// Nodes of one asset that share material and pass draw as groups of up to 65535 vertices
// in one call each, their vertices filled by jobs (one per 512 billboards).
//
//   renderer->SetBillboard(asset);

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/Billboards/BillboardAsset.h"
#include "Runtime/Renderers/Renderer.h"

class ShaderPropertySheet;
struct Quaternionf;
class VertexFormat;
struct RendererUpdateJobData;
struct TransformHierarchyHandle;

// One drawn billboard.
struct BillboardInstance
{
    SharedBillboardData* data;  // held by the node
    Vector3f position;     // the node's world translation
    Vector4f parameters;   // width scale, height scale, angle, wind phase
};
static_assert(sizeof(BillboardInstance) == 40);

// Position, outline vertex (first texture coordinate), parameters (second, 4 components).
struct BillboardVertex
{
    Vector3f position;
    Vector2f outline;
    Vector4f parameters;
};
static_assert(sizeof(BillboardVertex) == 36);

// A billboard node's custom data: one reference of the data, held until the node goes.
struct BillboardNodeData
{
    SharedBillboardData* data;
    Vector4f parameters;
    int32_t rendererID;
};
static_assert(sizeof(BillboardNodeData) == 32);

enum
{
    kBillboardVertexChannels = 25,  // position, texture coordinates 0 and 1
    kBillboardVertexStride = 36,
};

class BillboardRenderer : public Renderer, public AssetUser
{
    MORVA_OBJECT_CLASS(BillboardRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 227 };

    BillboardRenderer(MemLabelIdentifier label, CreationMode mode);

    // Type 8's bounds job; the vertex layout at graphics start-up.
    static void InitializeClass();
    static void CleanupClass();
    // The billboard vertex format (null before graphics start-up).
    static void InitializeGraphics();
    static const VertexFormat* GetVertexFormat();

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // [SECTION] Asset and materials
    BillboardAsset* GetBillboard() const { return m_Asset; }
    void SetBillboard(BillboardAsset* asset);
    // Resolves m_Billboard; a new asset: bounds, then the user entry moves to its list.
    void UpdateAsset();
    // 1 with an asset that has a material, else 0; material 0 is the asset's.
    int GetMaterialCount() const override;
    int32_t GetMaterialID(int index) const override;
    void OnAssetDestroyed() override;
    void OnAssetChanged() override;

    // [SECTION] Placement
    // Width scale, height scale, angle in [0, 2pi), 0: from the last bounds job.
    const Vector4f& GetBillboardParameters() const { return m_Parameters; }
    // The tree wind's global phase, passed per vertex (the sheet's own is 0 for billboards).
    void SetWindPhase(float phase) { m_Parameters.w = phase; }
    float GetWindPhase() const { return m_Parameters.w; }
    const AABB& GetBillboardLocalBounds() const { return m_LocalBounds; }
    // No node when material 0 is not a loaded material.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    static void UpdateBoundsJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                int count);

protected:
    ~BillboardRenderer() override;

private:
    void UpdateBounds();

    PPtr<BillboardAsset> m_Billboard;
    AssetUserEntry m_UserEntry;
    BillboardAsset* m_Asset;
    Vector4f m_Parameters;
    AABB m_LocalBounds;
};

// [SECTION] Geometry and draws
// For every instance of [first, end): the outline's indices plus the running base vertex
// (growing by the vertex count per instance), then one vertex per outline vertex.
void FillBillboardGeometry(BillboardVertex* vertices, uint16_t* indices, const SharedBillboardData& data,
                           const BillboardInstance* instances, int first, int end, uint32_t baseVertex);
// "morva_BillboardInfo" (images, images / 2pi, 0, 0), "morva_BillboardSize" (width, height,
// bottom, 0) and "morva_BillboardImageTexCoords".
void SetBillboardProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data);
// The rotation's y Euler angle (the scripting order), in [0, 2pi).
float BillboardAngle(const Quaternionf& rotation);
void BillboardNodeDraw(const void* queue, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int subset);
void BillboardNodeDrawBatch(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                            uint32_t channels);
void BillboardNodeCleanup(RenderNode* nodes, uint32_t nodeIndex);
