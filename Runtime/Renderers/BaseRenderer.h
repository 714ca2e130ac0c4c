#pragma once
// [SECTION] BaseRenderer: the render-side part of everything that can be drawn.
// A small record with a cached copy of the renderer's placement in the world (world and
// previous world matrix, bounds, lightmap and probe settings, sorting keys, the property
// block, the flag word) and the virtual operations through which culling, the render node
// queue and the render loops read a renderer without knowing its kind. Renderer components
// (Renderer.h, types 1-8) and the draw-once renderers (type 9) derive from it; the
// renderer updater (RendererUpdater.h) keeps the cache of registered renderers current.
//
// Index: [SECTION] Transform cache, BaseRenderer (construction, virtual operations, cache
// access, flags, render-node filling), helpers.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Renderers/RenderingConstants.h"

typedef int32_t InstanceID;
class PagedLinearBuffer;
class RenderNodeQueue;
class Renderer;
class ShaderPropertySheet;
struct LightingContext;
struct RenderNode;
struct RenderNodeFlattenRecord;

// [SECTION] Transform cache
// firstSubMesh and subMeshCount of a statically batched renderer; 0, 0 when it is not.
struct StaticBatchInfo
{
    uint16_t firstSubMesh;
    uint16_t subMeshCount;

    static const char* GetTypeString() { return "StaticBatchInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
        transfer.Transfer(subMeshCount, "subMeshCount");
    }
};

// The fields from staticBatchInfo to rendererFlags are copied into render nodes as they lie.
struct RendererTransformCache
{
    Matrix4x4f worldMatrix;
    Matrix4x4f previousWorldMatrix;  // the world matrix of the previous motion frame
    AABB worldAABB;
    AABB localAABB;                  // in the driving transform's space
    int32_t transformType;           // TransformType bits of the world matrix
    StaticBatchInfo staticBatchInfo;
    uint32_t sortingKey;             // MakeSortingKey of layer value and order
    uint32_t sortingGroupKey;        // kSortingGroupNone and above: in no sorting group
    ShaderPropertySheet* propertySheet;  // the property block, counted, shared with render nodes
    Vector4f lightmapTilingOffset;   // scale (x, y), offset (z, w)
    Vector4f lightmapTilingOffsetDynamic;
    uint16_t lightmapIndex;          // 0xFFFF none
    uint16_t lightmapIndexDynamic;
    int32_t lightProbeSearchHint;    // the last tetrahedron found, -1 none
    uint32_t rendererFlags;          // RendererFlagBits, 24 bits used
};

// [SECTION] BaseRenderer
class BaseRenderer
{
public:
    // Type in bits 0-5; shadow casting 1, receiving shadows and motion vectors 1.
    explicit BaseRenderer(int rendererType);
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // [SECTION] Virtual operations
    virtual ~BaseRenderer();
    // Draw-once renderers only: destroys the renderer and gives its memory back (the
    // renderer label by default; pooled kinds to their pool). BaseRenderer must be the
    // first base of such a class.
    virtual void Destroy();
    // The will-render callbacks of the renderer's type (the rendering callbacks) with this one
    // renderer, the camera being rendered (or null) and its world-to-camera matrix.
    virtual void InvokeWillRenderCallbacks();
    // Set and clear the visible bit; renderer kinds may do more.
    virtual void BecameVisible();
    virtual void BecameInvisible();
    virtual int GetLayer() const = 0;
    virtual int GetMaterialCount() const = 0;
    virtual int32_t GetMaterialID(int index) const = 0;
    virtual int GetSubMeshIndex(int materialIndex) const { return materialIndex; }
    // The mesh holding the statically batched geometry; 0 when none.
    virtual int32_t GetStaticBatchMeshID() const { return 0; }
    virtual void UpdatePreviousWorldMatrix();
    // The node at record.nodeIndex of the queue from this renderer (the common filling:
    // basic data, probe data, materials; no custom data or callbacks). The node index, or
    // -1 when the queue's pages ran out (the node holds nothing then).
    virtual int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record);
    // The renderer component this is (types 1-8 and component kinds of type 0); null for
    // draw-once renderers.
    virtual Renderer* GetRendererComponent() { return nullptr; }

    // [SECTION] Render-node filling (FlattenToRenderNode's steps, for renderer kinds that
    // add their own draw data)
    // Matrices, bounds, the cached data, layer, material count, LOD fade, the sheet's keys
    // (one reference on it), instance ID and renderer; the rest cleared.
    void FillRenderNodeBasicData(RenderNode& node, float lodFade);
    // Probe bounds and reflection-probe indices, the proxy volume, the light-probe sample
    // (the search hint written back).
    void FillRenderNodeProbeData(const LightingContext& lighting, RenderNode& node);
    // One entry per material slot from buffer (a material's shared data with one reference
    // and its custom queue; the default material's and -1 for an empty slot). False, with
    // no entries held, when no page comes.
    bool FillRenderNodeMaterials(PagedLinearBuffer& buffer, RenderNode& node);
    // -1 stores 0xFFFF; 0..65535 as given; anything else 0xFFFF and an error. which: 0
    // baked, 1 realtime.
    void SetLightmapIndex(int value, int which);
    void SetLightmapTilingOffset(const Vector4f& offset, int which);

    // [SECTION] Cache access
    RendererTransformCache& GetTransformCache() { return m_TransformCache; }
    const RendererTransformCache& GetTransformCache() const { return m_TransformCache; }
    int32_t GetUpdateTag() const { return m_UpdateTag; }
    void SetUpdateTag(int32_t tag) { m_UpdateTag = tag; }
    ShaderPropertySheet* GetPropertySheet() const { return m_TransformCache.propertySheet; }
    InstanceID GetProbeAnchor() const { return m_ProbeAnchor; }
    InstanceID GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride; }

    // [SECTION] Flags
    uint32_t GetRendererFlags() const { return m_TransformCache.rendererFlags; }
    int GetRendererType() const { return (int)(m_TransformCache.rendererFlags & kRendererTypeMask); }
    bool IsRendererComponent() const { return GetRendererType() >= kRendererMesh && GetRendererType() <= kRendererBillboard; }
    int GetShadowCastingMode() const { return (int)((m_TransformCache.rendererFlags & kRendererShadowCastingMask) >> kRendererShadowCastingShift); }
    bool GetReceiveShadows() const { return (m_TransformCache.rendererFlags & kRendererReceiveShadows) != 0; }
    int GetMotionVectorMode() const { return (int)((m_TransformCache.rendererFlags & kRendererMotionVectorsMask) >> kRendererMotionVectorsShift); }
    int GetReflectionProbeUsage() const { return (int)((m_TransformCache.rendererFlags & kRendererReflectionProbeMask) >> kRendererReflectionProbeShift); }
    int GetLightProbeUsage() const { return (int)((m_TransformCache.rendererFlags & kRendererLightProbeMask) >> kRendererLightProbeShift); }
    bool IsVisibleFlagSet() const { return (m_TransformCache.rendererFlags & kRendererVisible) != 0; }
    // value's low bits into the field (mask, shift).
    void SetRendererFlagField(uint32_t mask, int shift, uint32_t value)
    {
        m_TransformCache.rendererFlags = (m_TransformCache.rendererFlags & ~mask) | ((value << shift) & mask);
    }

protected:
    int32_t m_UpdateTag;  // the motion frame of the cache's last refresh; -1 when added to the scene
    RendererTransformCache m_TransformCache;
    InstanceID m_LightProbeVolumeOverride;  // a game object whose proxy volume is used instead; 0 none
    InstanceID m_ProbeAnchor;               // a transform used for probe lookups instead of the bounds; 0 none
};

// [SECTION] Helpers
// False when any of the six floats is infinite or NaN.
bool IsFiniteAABB(const AABB& box);
// Clears the node's reflection- and light-probe usage and its proxy volume and first
// reflection probe (renderers that draw without probes).
void DisableRenderNodeProbes(RenderNode& node);
