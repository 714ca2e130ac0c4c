/*
 * Turns a renderer's cached transform state into render nodes, adding probe data and materials on
 * the way. The constructor and the setters maintain m_TransformCache, and FlattenToRenderNode
 * fills a node from it in three steps: basic data, probes, materials. The order matters, because
 * the probe step reads and may change the flags that the first step copied. A node holds counted
 * references to its property sheet and shared material data, so a fill that fails is handed to
 * ReleaseRenderNode. The probe step also writes its search result back to the cache, where the
 * next fill starts from it.
 */
#include "Runtime/Renderers/BaseRenderer.h"

#include <stddef.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RenderNodeMaterials.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"

// Only the type's identity is needed, for the component query in FillRenderNodeProbeData; the
// terrain itself is handled as a plain Object through ITerrainManager.
class Terrain;

// The node copies the cache's block from the static batch info to the flags as it lies.
static_assert(offsetof(RendererTransformCache, worldMatrix) == offsetof(RenderNode, worldMatrix) &&
              offsetof(RendererTransformCache, previousWorldMatrix) == offsetof(RenderNode, previousWorldMatrix) &&
              offsetof(RendererTransformCache, worldAABB) == offsetof(RenderNode, worldAABB) &&
              offsetof(RendererTransformCache, localAABB) == offsetof(RenderNode, localAABB) &&
              offsetof(RendererTransformCache, transformType) == offsetof(RenderNode, transformType) &&
              offsetof(RendererTransformCache, staticBatchInfo) == offsetof(RenderNode, staticBatchInfo) &&
              offsetof(RendererTransformCache, sortingKey) == offsetof(RenderNode, sortingKey) &&
              offsetof(RendererTransformCache, sortingGroupKey) == offsetof(RenderNode, sortingGroupKey) &&
              offsetof(RendererTransformCache, propertySheet) == offsetof(RenderNode, propertySheet) &&
              offsetof(RendererTransformCache, lightmapTilingOffset) == offsetof(RenderNode, lightmapTilingOffset) &&
              offsetof(RendererTransformCache, lightmapTilingOffsetDynamic) ==
                  offsetof(RenderNode, realtimeLightmapTilingOffset) &&
              offsetof(RendererTransformCache, lightmapIndex) == offsetof(RenderNode, lightmapIndex) &&
              offsetof(RendererTransformCache, lightmapIndexDynamic) == offsetof(RenderNode, realtimeLightmapIndex) &&
              offsetof(RendererTransformCache, lightProbeSearchHint) == offsetof(RenderNode, lightProbeSearchHint) &&
              offsetof(RendererTransformCache, rendererFlags) == offsetof(RenderNode, rendererFlags) &&
              offsetof(RendererTransformCache, rendererFlags) + sizeof(uint32_t) == offsetof(RenderNode, nodeKind));

namespace
{
    // Shadow casting 1, receiving shadows, motion vectors 1.
    enum : uint32_t { kDefaultShadowAndMotionBits = 0x540u };
}

// Gives each cache field a defined value, since FillRenderNodeBasicData copies the whole block
// byte by byte, whether or not a setter has run.
BaseRenderer::BaseRenderer(int rendererType) : m_UpdateTag(-1), m_LightProbeVolumeOverride(0), m_ProbeAnchor(0)
{
    RendererTransformCache& cache = m_TransformCache;
    cache.worldMatrix = Matrix4x4f::identity;
    cache.previousWorldMatrix = Matrix4x4f::identity;
    cache.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    cache.localAABB = cache.worldAABB;
    cache.transformType = 0;
    cache.staticBatchInfo = StaticBatchInfo{0, 0};
    cache.sortingKey = MakeSortingKey(0, 0);
    cache.sortingGroupKey = kSortingGroupNone;
    cache.propertySheet = nullptr;
    // Scale 1 and offset 0 leave lightmap coordinates unchanged.
    cache.lightmapTilingOffset = Vector4f(1, 1, 0, 0);
    cache.lightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    // 0xFFFF means no lightmap, the same value SetLightmapIndex stores for -1.
    cache.lightmapIndex = 0xFFFF;
    cache.lightmapIndexDynamic = 0xFFFF;
    cache.lightProbeSearchHint = -1;
    // The mask keeps the type inside its own bits, so an oversized value can't spill into the
    // shadow and motion settings beside it.
    cache.rendererFlags = ((uint32_t)rendererType & kRendererTypeMask) | kDefaultShadowAndMotionBits;
}

BaseRenderer::~BaseRenderer()
{
}

// Runs the destructor in place and then frees the memory under kMemRenderer, so the object must
// have been allocated with that label and not with plain new. The pointer is dead once this
// returns.
void BaseRenderer::Destroy()
{
    this->~BaseRenderer();
    FreeWithLabel(this, kMemRenderer);
}

void BaseRenderer::InvokeWillRenderCallbacks()
{
    Camera* camera = nullptr;
    if (RenderManager* manager = GetRenderManagerPtr())
        camera = manager->GetCurrentCamera();
    // The camera recomputes a stale world-to-camera matrix on the way out.
    const Matrix4x4f& worldToCamera = camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
    // The callbacks take a list of renderers, so this one goes out as a list of one. The handlers
    // are picked by renderer type, and without a current camera they get null and the identity
    // matrix.
    BaseRenderer* const list[1] = {this};
    GetRenderingCallbacks().willRenderCallbacks[GetRendererType()].Invoke(list, 1, camera, worldToCamera);
}

// The visibility bit lives in the cached flags, so nodes filled afterwards carry it too, while
// nodes already filled keep their old copy.
void BaseRenderer::BecameVisible()
{
    m_TransformCache.rendererFlags |= kRendererVisible;
}

void BaseRenderer::BecameInvisible()
{
    m_TransformCache.rendererFlags &= ~(uint32_t)kRendererVisible;
}

// Has to run before the frame's new world matrix is stored. Run afterwards, both matrices would be
// equal and the movement between them lost.
void BaseRenderer::UpdatePreviousWorldMatrix()
{
    m_TransformCache.previousWorldMatrix = m_TransformCache.worldMatrix;
}

// [SECTION] Render-node filling
int BaseRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    // Returns the node's index on success, or -1 after the node has been released. The caller's
    // record supplies the index, the LOD fade, the buffer for materials and, optionally, a
    // lighting context.
    RenderNode& node = queue.GetNode((int)record.nodeIndex);
    FillRenderNodeBasicData(node, record.lodFade);
    LightingContext built;
    const LightingContext* lighting = record.lighting;
    if (lighting == nullptr)
    {
        // Without a context from the caller, one is built on the stack for this call alone.
        // Passing one in the record saves this work for each renderer.
        FillLightingContext(built, GetLightmapSettingsPtr());
        lighting = &built;
    }
    FillRenderNodeProbeData(*lighting, node);
    // Nodes may still hold values from earlier use, so the callbacks are cleared before anything
    // can fail and ReleaseRenderNode sees the node.
    node.customData = nullptr;
    node.draw = nullptr;
    node.drawPass = nullptr;
    node.drawBatch = nullptr;
    node.cleanup = nullptr;
    node.batchKeys[0] = 0;
    node.batchKeys[1] = 0;
    if (record.buffer == nullptr || !FillRenderNodeMaterials(*record.buffer, node))
    {
        // The basic step has already retained the property sheet, and some materials may hold
        // references as well. Releasing the node gives these back.
        ReleaseRenderNode(queue.GetNodes(), record.nodeIndex);
        return -1;
    }
    return (int)record.nodeIndex;
}

void BaseRenderer::FillRenderNodeBasicData(RenderNode& node, float lodFade)
{
    // Copies everything ahead of nodeKind in one go. This relies on the offsets asserted at the
    // top: a field moved in only one of the two structs stops the build instead of corrupting
    // nodes.
    memcpy(&node, &m_TransformCache, offsetof(RenderNode, nodeKind));
    node.nodeKind = kRenderNodeFlattenedRenderer;
    node.layer = GetLayer();
    node.materialCount = GetMaterialCount();
    node.staticBatchMeshID = 0;
    node.lodFade = lodFade;
    node.meshHandle = 0;
    node.propertySheetKeys[0] = 0;
    node.propertySheetKeys[1] = 0;
    if (ShaderPropertySheet* sheet = node.propertySheet)
    {
        // The memcpy copied only the raw pointer, so the node takes its own reference here. The
        // sheet then outlives a change of the renderer's sheet until the node is released.
        sheet->Retain();
        node.propertySheetKeys[0] = (int32_t)sheet->GetHash();
        node.propertySheetKeys[1] = (int32_t)sheet->GetLayoutHash();
    }
    node.lightProbeProxyVolumeIndex = -1;
    node.sortPriority = 0;
    node.reflectionProbeIndices[0] = -1;
    node.materials = nullptr;
    node.batchKeys[0] = 0;
    node.batchKeys[1] = 0;
    Renderer* component = GetRendererComponent();
    node.instanceID = component != nullptr ? component->GetInstanceID() : 0;
    node.renderer = this;
    node.sortingFudge = 0.0f;
}

// Chooses the bounds for reflection probes and the position for light probes, with the probe
// anchor, if set, taking precedence over the renderer's own bounds. It needs node.rendererFlags
// from FillRenderNodeBasicData.
void BaseRenderer::FillRenderNodeProbeData(const LightingContext& context, RenderNode& node)
{
    Transform* anchor = m_ProbeAnchor != 0 ? PPtr<Transform>::FromInstanceID(m_ProbeAnchor).Get() : nullptr;
    const ILighting* lighting = GetILighting();
    const AABB& world = m_TransformCache.worldAABB;
    node.probeBounds = world;
    node.reflectionProbeIndices[0] = -1;
    node.reflectionProbeIndices[1] = -1;
    Vector3f anchorPosition(0, 0, 0);
    if (anchor != nullptr)
    {
        anchorPosition = anchor->GetPosition();
        GameObject* go = anchor->GetGameObjectPtr();
        ITerrainManager* terrains = GetITerrainManager();
        bool found = go != nullptr && lighting != nullptr &&
                     lighting->GetAnchorReflectionProbeIndices(*go, node.reflectionProbeIndices);
        // An anchor on a terrain takes the terrain's bounds, without reflection probes.
        if (!found && go != nullptr && terrains != nullptr)
            if (Object* terrain = go->QueryComponentByType(::TypeOf<Terrain>()))
            {
                node.probeBounds = terrains->GetTerrainProbeBounds(*terrain);
                found = true;
            }
        if (!found)
        {
            // Neither lookup succeeded, so the renderer's own extent is placed around the anchor.
            // With an extent of (1, 2, 1) and an anchor at (10, 0, 0), the box spans x 9 to 11 and
            // y -2 to 2. The indices are reset because the lookup above was given the array to
            // write to.
            node.probeBounds = AABB(anchorPosition, world.m_Extent);
            node.reflectionProbeIndices[0] = -1;
            node.reflectionProbeIndices[1] = -1;
        }
    }

    // As used below, 0 and 3 mean no probe sample, 1 blends probes and 2 asks for a proxy volume.
    int usage = (int)((node.rendererFlags & kRendererLightProbeMask) >> kRendererLightProbeShift);
    int proxy = -1;
    if (lighting != nullptr && usage == 2 && lighting->HasProxyVolumes())
        proxy = lighting->GetProxyVolumeIndex(*this);
    node.lightProbeProxyVolumeIndex = (int16_t)proxy;
    if (proxy == -1 && usage == 2)
    {
        // No volume for it: blend the probes instead.
        usage = 1;
        // Only the node's copy is changed. The cache still asks for a proxy volume, so a later
        // fill picks one up as soon as it exists.
        node.rendererFlags = (node.rendererFlags & ~(uint32_t)kRendererLightProbeMask) | (1u << kRendererLightProbeShift);
    }
    LightProbeSample& sample = node.lightProbeSample;
    if (usage == 0 || usage == 3)
    {
        // No probes: the draw must not read a sample left in the node's page.
        memset(&sample, 0, sizeof(sample));
        sample.tetrahedronIndex = -1;
        return;
    }
    if ((node.rendererFlags & kRendererFixedLightProbeIndex) != 0)
    {
        // With a fixed index the hint is the answer itself: it is used without a search and left
        // unchanged, and the weights stay zero.
        memset(&sample, 0, sizeof(sample));
        sample.tetrahedronIndex = m_TransformCache.lightProbeSearchHint;
        return;
    }
    // The anchor decides where probes are sampled, so several renderers sharing one anchor get the
    // same sampling position.
    const Vector3f position = anchor != nullptr ? anchorPosition : world.m_Center;
    memset(&sample, 0, sizeof(sample));
    if (context.probes != nullptr && context.probes->GetTetrahedronCount() > 0 && lighting != nullptr)
        sample.tetrahedronIndex = lighting->FindLightProbeTetrahedron(*context.probes, position,
                                                                      m_TransformCache.lightProbeSearchHint, sample.weights);
    else
        sample.tetrahedronIndex = -1;
    // The next search starts from this tetrahedron, which suits renderers that move little between
    // fills. A fill without probes stores -1. Since this writes to the renderer, two fills of the
    // same renderer must not run at once.
    m_TransformCache.lightProbeSearchHint = sample.tetrahedronIndex;
}

namespace
{
    // kIfReady: loaded materials with built shared data only, no default material (job workers).
    template<bool kIfReady>
    bool FillMaterials(BaseRenderer& renderer, PagedLinearBuffer& buffer, RenderNode& node)
    {
        // Allocates one entry per material from the paged buffer and takes a reference on each
        // shared data block. A renderer without materials succeeds with a null array and allocates
        // nothing.
        const int count = renderer.GetMaterialCount();
        node.materialCount = count;
        node.materials = nullptr;
        if (count < 1)
            return true;
        RenderNodeMaterial* entries = static_cast<RenderNodeMaterial*>(
            AllocateFromRenderNodeBuffer(buffer, sizeof(RenderNodeMaterial) * (size_t)count));
        if (entries == nullptr)
        {
            // The count must not promise entries that don't exist, as the release step goes by it.
            node.materialCount = 0;
            return false;
        }
        // Attached before the loop, so that a fill that stops halfway leaves its finished entries
        // reachable for release.
        node.materials = entries;
        for (int i = 0; i < count; ++i)
        {
            if constexpr (kIfReady)
            {
                // Looks the ID up among existing objects only; a missing object, one of another
                // type or a material without built data ends the fill.
                Object* object = Object::IDToPointer(renderer.GetMaterialID(i));
                Material* material = object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
                SharedMaterialData* data = material != nullptr ? material->AcquireSharedDataIfBuilt() : nullptr;
                if (data == nullptr)
                {
                    // Entries from i on were never written. If the second of three materials isn't
                    // ready, i is 1 and only entry 0 is given back.
                    node.materialCount = i;  // what ReleaseRenderNode gives back
                    return false;
                }
                entries[i].sharedData = data;
                entries[i].customRenderQueue = material->GetCustomRenderQueue();
                continue;
            }
            Material* material = PPtr<Material>::FromInstanceID(renderer.GetMaterialID(i)).Get();
            if (material != nullptr)
            {
                entries[i].sharedData = material->AcquireSharedData();
                entries[i].customRenderQueue = material->GetCustomRenderQueue();
            }
            else
            {
                // A missing material is drawn with the default one. Should that be missing too,
                // the entry keeps null shared data and the fill still succeeds, so readers of the
                // entries must accept null.
                Material* fallback = GetDefaultMaterial();
                entries[i].sharedData = fallback != nullptr ? fallback->AcquireSharedData() : nullptr;
                entries[i].customRenderQueue = -1;
            }
        }
        return true;
    }
}

bool BaseRenderer::FillRenderNodeMaterials(PagedLinearBuffer& buffer, RenderNode& node)
{
    return FillMaterials<false>(*this, buffer, node);
}

// Returns false as soon as one material isn't ready. The node then still owns the references
// counted in materialCount, and the caller has to release it before falling back to another path.
bool FillRenderNodeMaterialsIfReady(BaseRenderer& renderer, PagedLinearBuffer& buffer, RenderNode& node)
{
    return FillMaterials<true>(renderer, buffer, node);
}

void BaseRenderer::SetLightmapIndex(int value, int which)
{
    // Values that don't fit 16 bits end up as no lightmap: 5 is stored as 5, -1 becomes 0xFFFF
    // silently, and 70000 becomes 0xFFFF with an error logged.
    uint16_t stored = 0xFFFF;
    if (value >= 0 && value <= 0xFFFF)
        stored = (uint16_t)value;
    else if (value != -1)
        ErrorString(Format("Lightmap index must be less than %d", 0xFFFF).c_str());
    // Zero selects the baked lightmap slot, and any other value the realtime one, which the node
    // receives as realtimeLightmapIndex.
    if (which == 0)
        m_TransformCache.lightmapIndex = stored;
    else
        m_TransformCache.lightmapIndexDynamic = stored;
}

void BaseRenderer::SetLightmapTilingOffset(const Vector4f& offset, int which)
{
    if (which == 0)
        m_TransformCache.lightmapTilingOffset = offset;
    else
        m_TransformCache.lightmapTilingOffsetDynamic = offset;
}

// Works on a node that is already filled and leaves the renderer's cache alone, so the next fill
// brings the probe settings back.
void DisableRenderNodeProbes(RenderNode& node)
{
    node.rendererFlags &= ~(uint32_t)(kRendererReflectionProbeMask | kRendererLightProbeMask);
    node.lightProbeProxyVolumeIndex = -1;
    node.reflectionProbeIndices[0] = -1;
}

// Returns false if a component of the centre or extent is infinite or NaN. It doesn't check for
// negative extents.
bool IsFiniteAABB(const AABB& box)
{
    const float values[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z,
                             box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (float value : values)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        // A float whose exponent bits are all ones is an infinity or a NaN. 1.0f has the bits
        // 0x3F800000 and passes, while infinity is 0x7F800000 and fails. Testing the bits also
        // holds under compiler options that assume NaNs never occur.
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return false;
    }
    return true;
}
