/*
 * Runs a camera's deferred path: opaque objects fill a G-buffer, reflections and lights are then
 * applied from it, and objects that can't take part go back to the caller. DoDeferredRenderLoop
 * drives it all through one reference-counted DeferredRenderLoop, the state shared with the jobs.
 * A sort job orders indices, a classification job turns them into per-object flags, a forward list
 * and shadow receiver bounds, and the G-buffer jobs then read the order and flags. The order
 * matters: the light layer map must exist before the G-buffer is drawn, and classification must
 * have finished before the receiver bounds are used to start shadow maps.
 */
#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/Deferred/DeferredResources.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Camera/RenderLoops/RenderLoopStereo.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // The pass types are compared with GetPassType(), while kPathClassDeferred is an index into a
    // runtime shader's pathSubShaders table.
    enum { kPassTypeDeferred = 10, kPathClassDeferred = 4, kPassTypeShadowCaster = 8 };
    // Slots in the device's builtin vectors array, written here by index.
    enum { kLoopVecAmbient = 43, kLoopVecLightmapFade = 44, kLoopVecLightmapST = 64, kLoopVecDynamicLightmapST = 65 };

    const float kInfinity = INFINITY;

    BuiltinVector DeferredVec(float x, float y, float z, float w) { return BuiltinVector{x, y, z, w}; }

    // The two highest 16-bit indices, 0xFFFE and 0xFFFF, don't name a lightmap; every lower value
    // does.
    bool IsLightmapped(const RenderNode& node) { return node.lightmapIndex < 0xFFFE; }
    // Either sign is enough: a fixed probe index flag on the renderer, or a probe sample that
    // landed in a tetrahedron. A negative tetrahedron index without the flag means the node has no
    // probe lighting.
    bool IsProbeLit(const RenderNode& node)
    {
        return (node.rendererFlags & kRendererFixedLightProbeIndex) != 0 || node.lightProbeSample.tetrahedronIndex >= 0;
    }
    bool ReceivesShadows(const RenderNode& node) { return (node.rendererFlags & kRendererReceiveShadows) != 0; }

    // The receiver bounds grown by a node's; only the classification job writes them.
    void GrowReceivers(DeferredRenderLoop& loop, const AABB& box)
    {
        // The bounds start inverted, with min at plus and max at minus infinity, so the first box
        // replaces them outright and later ones can only widen them.
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        loop.receiverMin = Vector3f(fminf(loop.receiverMin.x, lo.x), fminf(loop.receiverMin.y, lo.y),
                                    fminf(loop.receiverMin.z, lo.z));
        loop.receiverMax = Vector3f(fmaxf(loop.receiverMax.x, hi.x), fmaxf(loop.receiverMax.y, hi.y),
                                    fmaxf(loop.receiverMax.z, hi.z));
        // Tells later steps that the bounds are finite. Padding them and starting shadow map jobs
        // both depend on this flag.
        loop.hasReceivers = true;
    }

    // Only the index list moves. The objects array keeps its order, so an index from the list
    // still finds both the object and its entry in m_ObjectFlags.
    void SortJob(void* data, unsigned)
    {
        DeferredRenderLoop& loop = *static_cast<DeferredRenderLoop*>(data);
        const RenderObjectData* objects = loop.objects.data();
        // Front to back: nearer objects have larger sort distances; the index decides last.
        std::stable_sort(loop.m_SortedIndices.begin(), loop.m_SortedIndices.end(),
                         [objects](int32_t a, int32_t b) { return objects[a].sortDistance > objects[b].sortDistance; });
    }

    void ClassifyJob(void* data, unsigned) { ClassifyDeferredObjects(*static_cast<DeferredRenderLoop*>(data)); }

    // The built-in material of a graphics-settings shader, made once and found again by its
    // instance ID; null without the setting's shader or with too few passes.
    Material* GetSettingsMaterial(int kind, InstanceID& cache, int requiredPasses, bool honourMode)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kind);
        // Mode 0 turns the feature off, but only for callers that honour it: the reflections
        // material does, while the shading material ignores the mode.
        if (honourMode && setting.m_Mode == 0)
            return nullptr;
        Material* material = static_cast<Material*>(Object::IDToPointer(cache));
        setting.CreateMaterialIfNeeded(material, requiredPasses);
        // Written back on success and failure alike. A failed creation leaves the cache empty, so
        // the next call tries again instead of holding on to an ID without a material.
        cache = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
        return material;
    }

    // Instance IDs are kept instead of pointers, and each use resolves them again, so a material
    // that is gone shows up as null and is made anew.
    InstanceID s_DeferredMaterial = kInstanceIDNone;
    InstanceID s_ReflectionsMaterial = kInstanceIDNone;
    InstanceID s_CombineDepthNormalsMaterial = kInstanceIDNone;
}

// Two passes are required because the final pass draws with pass 1 of this material. Null here
// makes DoDeferredRenderLoop return before it draws anything.
Material* GetDeferredShadingMaterial()
{
    return GetSettingsMaterial(kBuiltinShaderDeferred, s_DeferredMaterial, 2, false);
}

// Null is a normal result: the loop then leaves kDeferredReflectionsUsed unset, and the G-buffer
// jobs feed each object its own reflection probes instead.
Material* GetDeferredReflectionsMaterial()
{
    return GetSettingsMaterial(kBuiltinShaderDeferredReflections, s_ReflectionsMaterial, 1, true);
}

// Only the cached IDs are dropped; the materials themselves aren't destroyed here. The next
// request finds no cached material and creates one.
void ForgetDeferredResources()
{
    s_DeferredMaterial = s_ReflectionsMaterial = s_CombineDepthNormalsMaterial = kInstanceIDNone;
    ForgetLightVolumeMeshes();
}

// Hands a pool texture over to the context's list of temporaries instead of releasing it here, so
// it can outlive the loop. Null is skipped, which lets callers pass the result of a failed
// TakeTarget straight in.
void KeepDeferredTemporary(RenderLoopContext& context, RenderTexture* texture)
{
    if (texture != nullptr)
        context.temporaries.push_back(texture);
}

namespace
{
    // A pool temporary, point-filtered and named.
    RenderTexture* TakeTarget(int depthFormat, int colorFormat, int readWrite, const char* name)
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        if (pool == nullptr)
            return nullptr;
        RenderTexture* texture = pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, readWrite, 0, 1);
        if (texture != nullptr)
        {
            texture->SetName(name);
            texture->SetFilterMode(0);
        }
        return texture;
    }

    // The caller's pointer is cleared even when there is no pool to return the texture to, so a
    // second call does nothing.
    void GiveBack(RenderTexture*& texture)
    {
        if (texture != nullptr)
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }

    // Depth and stencil are left alone for clear flags 4, so what the camera's depth buffer
    // already holds still occludes the G-buffer objects.
    uint32_t GBufferClearFlags(const Camera& camera)
    {
        // Clear flags 4: the camera clears nothing, the G-buffer only its colour.
        return camera.GetClearFlags() == 4 ? kGfxClearColor : (kGfxClearColor | kGfxClearDepth | kGfxClearStencil);
    }
}

// [SECTION] Records
RenderSurfaceBase* DeferredTargets::GetLightBufferColor() const
{
    // An HDR camera of deferred shading has no target 3: its own target takes the light.
    if (gbuffer[3] == nullptr)
        return cameraColor;
    return gbuffer[3]->GetColorSurface();
}

DeferredRenderLoop::DeferredRenderLoop(MemLabelIdentifier label)
    : ThreadSharedObject(label), objects(label), m_SortedIndices(label), m_ForwardObjects(label), m_ObjectFlags(label)
{
    // An inverted, empty box: growing it by any finite box yields exactly that box.
    receiverMin = Vector3f(kInfinity, kInfinity, kInfinity);
    receiverMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    // An empty mask sets all 32 entries to -1, so stencil references carry no layer bits until the
    // real map is built.
    BuildLightLayerMap(m_LightLayerMap, 0);
}

// Gives up the two references the loop holds: the shared lightmap data acquired in RenderGBuffer
// and the context retained when the loop was set up.
DeferredRenderLoop::~DeferredRenderLoop()
{
    if (lightmapData != nullptr)
        lightmapData->Release();
    if (context != nullptr)
        context->Release();
}

DeferredRenderLoopScratch::~DeferredRenderLoopScratch()
{
    ReleaseResources();
}

// Also run by the destructor. Clearing the pointer keeps the context from being released twice
// when this was called earlier by hand.
void DeferredRenderLoopScratch::ReleaseResources()
{
    if (contextRef != nullptr)
        contextRef->Release();
    contextRef = nullptr;
}

// [SECTION] Classification and layers
int GetDeferredSubShader(const RenderObjectData& object)
{
    const Pictrix::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    // An explicit subshader index on the object wins; a negative one falls back to the shader's
    // own choice for the deferred path. Either may still be out of range, which the next test
    // turns into -1.
    const int sub = object.subShaderIndex >= 0 ? object.subShaderIndex : runtime->pathSubShaders[kPathClassDeferred];
    if (sub < 0 || sub >= runtime->GetSubShaderCount())
        return -1;
    const Pictrix::SubShader& subShader = runtime->GetSubShader(sub);
    // A valid index isn't enough, as the subshader must hold at least one deferred pass.
    // Classification and the G-buffer jobs both ask this function, so they agree on which objects
    // are deferred.
    for (int p = 0; p < subShader.GetPassCount(); ++p)
        if (subShader.GetPass(p)->GetPassType() == kPassTypeDeferred)
            return sub;
    return -1;
}

namespace
{
    // A material that disables its deferred pass has none to draw.
    bool HasDeferredPass(const RenderObjectData& object, const RenderNode& node)
    {
        // Without a material array there is nothing that could disable the pass, so the shader
        // alone decides.
        const SharedMaterialData* material = node.materials != nullptr ? node.materials[object.materialIndex].sharedData
                                                                       : nullptr;
        return GetDeferredSubShader(object) >= 0 && (material == nullptr || !material->IsPassTypeDisabled(kPassTypeDeferred));
    }
}

// Walks the objects in sorted order, so the forward list comes out sorted too. It runs as a single
// job after the sort and is the sole writer of the flags, the forward list and the receiver
// bounds, which is why none of them needs a lock.
void ClassifyDeferredObjects(DeferredRenderLoop& loop)
{
    const RenderNode* nodes = loop.context->renderNodes->GetNodes();
    const Vector3f f = loop.cameraForward;
    for (int32_t index : loop.m_SortedIndices)
    {
        const RenderObjectData& object = loop.objects[(size_t)index];
        const RenderNode& node = nodes[object.nodeIndex];
        const float d = object.viewDepth;
        const Vector3f& e = node.worldAABB.m_Extent;
        // How far the box extends along the view direction from its centre. For a camera looking
        // straight down an axis this is just the extent on that axis.
        const float reach = fabsf(f.x) * e.x + fabsf(f.y) * e.y + fabsf(f.z) * e.z;
        // An object is beyond the shadow distance only when its nearest part is. With a distance
        // of 40, a depth of 45 and a reach of 10, the near side lies at 35 and the object still
        // counts as within; at depth 60 the near side is at 50 and it doesn't.
        const bool within = !(loop.shadowDistance < d && loop.shadowDistance < d - reach);
        uint8_t flags = 0;
        if (within)
        {
            flags |= kDeferredObjectInShadowDistance;
            // This comes before the test for a deferred pass, so objects bound for the forward
            // path also widen the receiver bounds.
            if (ReceivesShadows(node))
                GrowReceivers(loop, node.worldAABB);
        }
        if (!HasDeferredPass(object, node))
        {
            loop.m_ForwardObjects.push_back(object);
            loop.m_ObjectFlags[(size_t)index] = flags;
            continue;
        }
        const bool lightmapped = IsLightmapped(node);
        // Two cases go forward despite having a deferred pass: baked or probe lighting combined
        // with a main light of mode 1, and lightmapped objects in shadow-mask mode 2, where the
        // G-buffer gets no shadow-mask target.
        if (((lightmapped || IsProbeLit(node)) && loop.mainLightMode == 1) || (lightmapped && loop.shadowMaskMode == 2))
        {
            // In spite of its name, this flag makes the G-buffer jobs skip the object, so it is
            // drawn by the forward path alone and not twice.
            flags |= kDeferredObjectAlsoForward;
            loop.m_ForwardObjects.push_back(object);
        }
        loop.m_ObjectFlags[(size_t)index] = flags;
    }
}

// Mode 0 means no shadow mask. Mode 1 adds a fifth G-buffer target and turns on the shadow-mask
// keyword, while mode 2, chosen below shader level 50, sends lightmapped objects to the forward
// path instead.
int GetDeferredShadowMaskMode(const CullResults& results)
{
    if ((results.sceneCullingInput.flags & kSceneCullingShadowmask) == 0)
        return 0;
    return GetGraphicsCaps().shaderLevel < 50 ? 2 : 1;
}

// Gives each layer in the mask one of four stencil bits, from bit 3 down to bit 0. Mask 0x31 holds
// layers 0, 4 and 5, which get bits 3, 2 and 1, with a count of 3.
void BuildLightLayerMap(LightLayerMap& map, uint32_t mask)
{
    map.layers = mask;
    map.count = 0;
    int next = 3;
    for (int j = 0; j < 32; ++j)
    {
        map.stencilBits[j] = -1;
        if ((mask & (1u << j)) == 0)
            continue;
        // Once the four bits are used up, further layers keep -1 but are still counted, so a count
        // above 4 shows that some layers have no stencil bit.
        if (next >= 0)
            map.stencilBits[j] = next--;
        ++map.count;
    }
}

// Finds the layers that at least one light leaves out, since only those need a stencil bit. Masks
// 0xFFFFFFFF and 0xFFFFFEFF intersect to 0xFFFFFEFF, which gives 0x100, layer 8. A light with mask
// 0 is ignored, and without lights the result is 0.
uint32_t GetLightLayerMask(const ActiveLights& lights)
{
    uint32_t all = ~0u;
    for (const ActiveLight& light : lights.lights)
        if (light.cullingMask != 0)
            all &= light.cullingMask;
    return ~all;
}

// Translates a set of layers into the stencil bits the map gave them. With layers 4 and 5 on bits
// 2 and 1, the set 0x30 becomes 6. Layers without a bit add nothing.
uint32_t GetLightLayerStencilBits(const LightLayerMap& map, uint32_t layers)
{
    uint32_t bits = 0;
    for (int j = 0; j < 32; ++j)
        if ((layers & (1u << j)) != 0 && map.stencilBits[j] >= 0)
            bits |= 1u << map.stencilBits[j];
    return bits;
}

// [SECTION] G-buffer
uint32_t GetGBufferStencilRef(const RenderNode& node, uint8_t objectFlags, const LightLayerMap& map, int stencilBase)
{
    uint32_t ref = kDeferredStencilNotBackground;
    if (!IsLightmapped(node) && !IsProbeLit(node))
        ref |= kDeferredStencilNoLightmapOrProbes;
    // Reads the flag that classification stored, so the stencil value depends on that job having
    // finished.
    if ((objectFlags & kDeferredObjectInShadowDistance) == 0)
        ref |= kDeferredStencilBeyondShadowDistance;
    // The range test comes first because the layer indexes a 32-entry table. A layer that no light
    // excludes has -1 there and leaves the reference unchanged.
    if (node.layer >= 0 && node.layer < 32 && map.stencilBits[node.layer] >= 0)
        ref |= 1u << map.stencilBits[node.layer];
    return ref | (uint32_t)stencilBase;
}

// Splits count objects into at most deviceJobs ranges of perJob objects. 100 objects, 4 jobs and a
// minimum of 10 give 26 per job and 4 jobs, the last one taking 22. With 10 objects and a minimum
// of 16, one job takes them all.
int CountGBufferJobs(int count, int deviceJobs, int minimumPerJob, int& perJob)
{
    const int jobs = deviceJobs < 1 ? 1 : deviceJobs;
    // Adding 1 after the rounded-down division makes perJob times jobs larger than count, so no
    // object falls off the end. It also keeps perJob above zero when count is 0.
    perJob = std::max(count / jobs + 1, minimumPerJob < 1 ? 1 : minimumPerJob);
    const int needed = (count + perJob - 1) / perJob;
    // Zero objects still yield one job, with an empty range.
    return needed < 1 ? 1 : (needed > jobs ? jobs : needed);
}

// Draws one range of the sorted list into the targets that RenderGBuffer bound. Loop data is read
// and not changed here; what varies per job, such as keywords and the draw count, lives in the
// scratch. Consecutive objects with equal state share a batch.
void RenderGBufferJob(DeferredRenderLoopScratch& scratch, const DeferredRenderLoop& loop)
{
    GfxDevice& device = scratch.device != nullptr ? *scratch.device : GetGraphicsDevice();
    const RenderLoopContext& context = *loop.context;
    const RenderNodeQueue& queue = *context.renderNodes;
    const RenderNode* nodes = queue.GetNodes();
    RenderNodeBatcher batcher(&queue, nodes, true);
    batcher.SetInstancing((loop.flags & kDeferredInstancingAllowed) != 0, false);
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    builtins.vectors[kLoopVecLightmapST] = DeferredVec(1, 1, 0, 0);
    builtins.vectors[kLoopVecDynamicLightmapST] = DeferredVec(1, 1, 0, 0);
    LODFadeTracker::SetLODFadeParameters(scratch.passContext, 0.0f);
    LODFadeTracker lodFade;
    LightmapTracker lightmaps;
    SHTracker sh;
    const SharedRendererScene& scene = *context.scene;
    ProbeVolumeTracker proxyVolumes(scene.proxyVolumes.data(), (int)scene.proxyVolumes.size());
    ProbeOcclusionTracker probeOcclusion;
    ReflectionProbeState reflections;
    SetupReflectionProbeState(reflections, batcher);
    const ILighting* lighting = GetILighting();
    const bool deferredReflections = (loop.flags & kDeferredReflectionsUsed) != 0;
    if (deferredReflections && lighting != nullptr)
    {
        // The reflections pass draws the probes: the objects see only the default one.
        ReflectionProbeBlendData record;
        // Zeroed because GetDefaultReflection may fail, and the record is applied in that case as
        // well.
        memset(&record, 0, sizeof(record));
        int32_t texture = 0;
        Vector4f decode(1.0f, 1.0f, 0.0f, 0.0f);
        if (lighting->GetDefaultReflection(texture, decode))
            for (ReflectionProbeBlendEntry& probe : record.entries)
            {
                probe.textureID = texture;
                memcpy(probe.hdrDecode, &decode.x, sizeof(probe.hdrDecode));
            }
        ApplyReflectionProbeState(reflections, record);
    }

    // State of the batch being built. With passValid false the first object always applies its
    // pass, whatever the other values hold.
    const SharedMaterialData* currentMaterial = nullptr;
    const Pictrix::Pass* currentPass = nullptr;
    uint32_t currentKey = 0, currentRef = 0xFFFFFFFFu;
    uint64_t currentLighting = 0;
    bool passValid = false;
    static const int kShadowMask = GetOrCreateKeyword("SHADOWS_SHADOWMASK");
    const SharedLightmapSettingsData* lightmapData = static_cast<const SharedLightmapSettingsData*>(scene.lightmapData);
    for (int32_t s = scratch.start; s < scratch.end; ++s)
    {
        // s is a position in the sorted list, while the flags and objects are looked up by the
        // index stored there. Mixing the two up would pair an object with another one's flags.
        const int32_t index = loop.m_SortedIndices[(size_t)s];
        const RenderObjectData& object = loop.objects[(size_t)index];
        const uint8_t objectFlags = loop.m_ObjectFlags[(size_t)index];
        const int sub = GetDeferredSubShader(object);
        // Both kinds of object are already on the forward list, so drawing them here would draw
        // them twice.
        if (sub < 0 || (objectFlags & kDeferredObjectAlsoForward) != 0)
            continue;
        const RenderNode& node = nodes[object.nodeIndex];
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
        if (material == nullptr || material->IsPassTypeDisabled(kPassTypeDeferred))
            continue;
        const bool lightmapped = IsLightmapped(node);
        const bool probeLit = IsProbeLit(node);
        lightmaps.Set(batcher, scratch.passContext, node);
        lodFade.Set(batcher, scratch.passContext, node.lodFade);
        sh.Set(batcher, scratch.passContext, loop.lighting, node, probeLit);
        if (!scene.proxyVolumes.empty())
            proxyVolumes.Set(batcher, scratch.passContext, node);
        // Probe occlusion is wanted only for probe-lit objects without a lightmap.
        if (scratch.shadowMaskMode == 1)
            probeOcclusion.Set(batcher, scratch.passContext, loop.lighting, node, probeLit && !lightmapped);
        if (!deferredReflections && lighting != nullptr)
        {
            ReflectionProbeBlendData record;
            FillReflectionProbeData(lighting, scene.reflectionProbeData, node, kNoReflectionProbes, record);
            ApplyReflectionProbeStateIfChanged(reflections, record);
        }
        const uint32_t ref = GetGBufferStencilRef(node, objectFlags, loop.m_LightLayerMap, 0);
        // Lightmapped and probe-lit objects lose the instancing bit. As the key takes part in the
        // state comparison below, they also never share a batch with an object that kept the bit.
        uint32_t key = node.batchKeys[0];
        if (lightmapped || probeLit)
            key &= ~kRenderNodeAllowInstancing;
        // The bound lightmaps and the shadow-mask keyword are part of the state.
        const uint64_t lighting = (uint64_t)node.lightmapIndex | ((uint64_t)node.realtimeLightmapIndex << 16) |
                                  (scratch.shadowMaskMode == 1 ? 1ull << 32 : 0ull);
        // The subshader can be used unchecked: GetDeferredSubShader returned a valid index, which
        // implies a shader with runtime data.
        const Pictrix::SubShader& subShader = object.shader->GetRuntimeShader()->GetSubShader(sub);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const Pictrix::Pass* pass = subShader.GetPass(p);
            if (pass->GetPassType() != kPassTypeDeferred)
                continue;
            // Another stencil reference or other lightmap keywords are another state too.
            if (!passValid || pass != currentPass || material != currentMaterial || key != currentKey ||
                ref != currentRef || lighting != currentLighting)
            {
                // The queued draws belong to the previous state, so they must go out before
                // keywords, culling, lightmaps or the pass change.
                batcher.Flush(kBatchFlushStateChange);
                LODFadeTracker::SetLODFadeKeywords(scratch.passContext, node.lodFade);
                RenderNodeBatcher::SetMirrored(device, (node.transformType & kRenderNodeOddNegativeScale) != 0);
                BindLightmaps(lightmapData, node.lightmapIndex, node.realtimeLightmapIndex, scratch.passContext);
                // Set before ApplyPass, because the keywords in the context at that moment are the
                // ones the pass is applied with.
                if (scratch.shadowMaskMode == 1)
                    scratch.passContext.keywords.Enable(kShadowMask);
                else
                    scratch.passContext.keywords.Disable(kShadowMask);
                currentLighting = lighting;
                // When the pass can't be applied, the object isn't added to the batch. passValid
                // stays false, so the next object tries afresh even if its state is identical.
                passValid = batcher.ApplyPass(scratch.passContext, *material, *object.shader, sub, p, key, false);
                if (passValid)
                    device.SetStencilState(scratch.stencilState, (int)ref);
                currentPass = pass;
                currentMaterial = material;
                currentKey = key;
                currentRef = ref;
            }
            if (passValid)
                batcher.Add(object.nodeIndex, object.subMeshIndex);
        }
    }
    // The batch has to end before the keywords and lightmaps are reset, as its last draws still
    // rely on them.
    batcher.End();
    scratch.passContext.keywords.Disable(GetOrCreateKeyword("INSTANCING_ON"));
    BindLightmaps(nullptr, LightmapSettings::kLightmapIndexNone, LightmapSettings::kLightmapIndexNone, scratch.passContext);
    scratch.passContext.keywords.Disable(kShadowMask);
    scratch.drawCalls = batcher.GetDrawCallCount();
}

namespace
{
    void GBufferJob(GfxDeviceAsyncCommand::ArgScratch* command, void* userData)
    {
        RenderGBufferJob(*static_cast<DeferredRenderLoopScratch*>(command), *static_cast<const DeferredRenderLoop*>(userData));
    }

    void BindTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth)
    {
        RenderTexture::SetActiveTargets(count, colors, depth, 0, -1, 0, 0);
    }
}

// Sets up the G-buffer targets, clears them, and spreads the drawing over jobs. outTargetCount is
// 4 without a shadow mask and 5 with one, provided the targets could be created; HDR doesn't
// change the count, since the camera's colour fills slot 3.
void RenderGBuffer(DeferredRenderLoop& loop, DeferredTargets& targets, bool hdr, JobFence& classification,
                   const DeferredRenderLoopScratch& scratchTemplate, int& outTargetCount)
{
    GfxDevice& device = GetGraphicsDevice();
    Camera& camera = *loop.context->camera;
    device.SetInvertCulling(false);
    GfxStencilState stencil = {};
    stencil.enabled = 1;
    stencil.readMask = 0xFF;
    // Leaves bit 4 of the stencil buffer untouched while the other seven bits are replaced by the
    // reference.
    stencil.writeMask = 0xEF;
    stencil.frontFunc = stencil.backFunc = 8;           // always
    stencil.frontPassOp = stencil.backPassOp = 2;       // replace
    stencil.frontFailOp = stencil.backFailOp = 0;
    stencil.frontDepthFailOp = stencil.backDepthFailOp = 0;
    const DeviceStencilState* stencilState = device.CreateStencilState(stencil);

    const GraphicsCaps& caps = GetGraphicsCaps();
    // Targets 2 and 3 use format 8 where the device supports it and fall back to format 0, the one
    // used for targets 0 and 1.
    const int normalsFormat = caps.supportsRenderTextureFormat[8] ? 8 : 0;
    targets.hdr = hdr;
    targets.gbuffer[0] = TakeTarget(0, 0, 0, "Deferred GBuffer");
    targets.gbuffer[1] = TakeTarget(0, 0, 0, "Deferred GBuffer");
    targets.gbuffer[2] = TakeTarget(0, normalsFormat, 1, "Deferred GBuffer");
    targets.gbuffer[3] = hdr ? nullptr : TakeTarget(0, normalsFormat, 1, "Deferred GBuffer");
    targets.gbuffer[4] = scratchTemplate.shadowMaskMode == 1 ? TakeTarget(0, 0, 1, "Deferred GBuffer") : nullptr;
    // The textures now belong to the context's temporaries, so this function and its callers must
    // not release them. Slots left null are skipped.
    for (RenderTexture* texture : targets.gbuffer)
        KeepDeferredTemporary(*loop.context, texture);
    const uint32_t clearFlags = GBufferClearFlags(camera);
    // An HDR camera's colour target receives light directly, so it is cleared here the camera's
    // own way, before the G-buffer clear, which doesn't include it.
    if (hdr)
    {
        BindTargets(1, &targets.cameraColor, targets.cameraDepth);
        camera.Clear(true);
    }
    // Needs its own clear because it starts out white, while the other targets are cleared to
    // zero.
    if (targets.gbuffer[4] != nullptr)
    {
        RenderSurfaceBase* color = targets.gbuffer[4]->GetColorSurface();
        BindTargets(1, &color, targets.cameraDepth);
        device.Clear(camera.GetClearFlags() == 4 ? kGfxClearColor : clearFlags, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    // Targets 0-3 (0-2 and no light buffer of its own for HDR), cleared together.
    RenderSurfaceBase* colors[5] = {};
    int own = 0;
    // Packs the targets that exist: 0 to 3 normally, 0 to 2 for HDR, where slot 3 is null.
    for (int i = 0; i < 4; ++i)
        if (targets.gbuffer[i] != nullptr)
            colors[own++] = targets.gbuffer[i]->GetColorSurface();
    BindTargets(own, colors, targets.cameraDepth);
    device.Clear(clearFlags, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    int count = own;
    // The full set is bound only after the clear. Binding the HDR camera colour or the shadow-mask
    // target earlier would let the clear to zero wipe the contents they were just given.
    if (hdr || targets.gbuffer[4] != nullptr)
    {
        count = 3;
        colors[3] = targets.GetLightBufferColor();
        count = 4;
        // The shadow mask sits in slot 4 because slot 3 is always filled with the light buffer
        // first.
        if (targets.gbuffer[4] != nullptr)
            colors[count++] = targets.gbuffer[4]->GetColorSurface();
        BindTargets(count, colors, targets.cameraDepth);
    }
    outTargetCount = count;

    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetupRenderLoopVREye(camera);
    camera.FireEvent(4);
    // The loop holds one reference at a time: an earlier one is released before the new one is
    // stored, and the destructor releases the last.
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        if (loop.lightmapData != nullptr)
            loop.lightmapData->Release();
        loop.lightmapData = const_cast<LightmapSettings*>(settings)->AcquireSharedData();
    }
    if (!caps.hasInstancing)
        loop.flags &= (uint8_t)~kDeferredInstancingAllowed;

    const int objectCount = (int)loop.objects.size();
    int perJob = 0;
    const int jobs = CountGBufferJobs(objectCount, device.GetParallelRenderJobCount(), device.GetMinObjectsPerRenderJob(),
                                      perJob);
    dynamic_array<DeferredRenderLoopScratch*> scratches(kMemTempAlloc);
    dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> commands(kMemTempAlloc);
    for (int j = 0; j < jobs; ++j)
    {
        DeferredRenderLoopScratch* scratch = MORVA_NEW(DeferredRenderLoopScratch, kMemTempJobAlloc)();
        // Each job works on its own copy of the pass context, since jobs switch keywords and
        // textures independently of one another.
        scratchTemplate.passContext.CopyTo(scratch->passContext);
        // Paired with the release in the scratch's destructor, so the context stays alive as long
        // as any scratch refers to it.
        loop.context->Retain();
        scratch->contextRef = loop.context;
        scratch->stencilState = stencilState;
        // Both ends are clamped, as j * perJob may pass the object count. With 100 objects and 26
        // per job, the last range is 78 to 100 instead of 78 to 104.
        scratch->start = std::min(j * perJob, objectCount);
        scratch->end = std::min((j + 1) * perJob, objectCount);
        scratch->shadowMaskMode = scratchTemplate.shadowMaskMode;
        scratch->mainLightModeIsOne = scratchTemplate.mainLightModeIsOne;
        scratches.push_back(scratch);
        commands.push_back(scratch);
    }
    // The jobs read the order and flags that sorting and classification produce, so the
    // classification fence is handed over with them.
    device.ExecuteAsync(jobs, &GBufferJob, commands.data(), &loop, classification);
    SyncFence(classification);
    camera.FireEvent(5);
    for (DeferredRenderLoopScratch* scratch : scratches)
        MORVA_DELETE(scratch, kMemTempJobAlloc);
    // Later draws would otherwise go on writing object stencil values.
    device.SetStencilState(nullptr, 0);
}

// [SECTION] Depth
bool CopyDeferredDepth(GfxDevice& device, int depthFormat, RenderTexture*& outTexture, int& outTextureID, bool& outCopied)
{
    const int renderer = device.GetRendererCode();
    // On other renderers this returns false without touching the output parameters, so callers
    // have to initialise them.
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return false;
    RenderTexture* texture = TakeTarget(depthFormat, 1, 1, "Deferred Depth");
    if (texture == nullptr || !texture->EnsureSurfaces())
    {
        // The texture may exist without surfaces, so it goes back to the pool. If it was never
        // created, this does nothing.
        GiveBack(texture);
        return false;
    }
    device.ResolveDepthIntoTexture(texture->GetColorSurface(), texture->GetDepthSurface());
    outTexture = texture;
    outTextureID = texture->GetTextureID();
    outCopied = true;
    return true;
}

// Fills a temporary with a full-screen pass and publishes it under the current and the last-camera
// name. It becomes the active target, so the caller must bind its own again, and must also take
// care of the returned texture. Null means the shader, material, device or texture wasn't
// available.
RenderTexture* RenderCombinedDepthNormals(Camera& camera, ShaderPassContext& context)
{
    Material* material = static_cast<Material*>(Object::IDToPointer(s_CombineDepthNormalsMaterial));
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, 0x3D);
        s_CombineDepthNormalsMaterial = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    RenderTexture* texture = material != nullptr && device != nullptr ? TakeTarget(0, 0, 1, "Camera DepthNormals") : nullptr;
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    device->Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    DrawFullScreenPass(*device, camera, *material, 0, context);
    static const int kName = PropertyNameToIndex("_CameraDepthNormalsTexture");
    static const int kLastName = PropertyNameToIndex("_LastCameraDepthNormalsTexture");
    context.properties.SetTexture(kName, texture);
    context.properties.SetTexture(kLastName, texture);
    return texture;
}

namespace
{
    // Each shadow-caster pass of the object's shader that applies, with the node's world
    // matrix, object sign and LOD fade.
    void DrawCasterPasses(GfxDevice& device, const RenderNodeQueue& queue, const RenderObjectData& object,
                          ShaderPassContext& passContext)
    {
        const RenderNode& node = queue.GetNodes()[object.nodeIndex];
        int passIndex = -1;
        // With no explicit index this uses the shader's active subshader, not the deferred one
        // that GetDeferredSubShader would pick.
        const int sub = object.subShaderIndex >= 0 ? object.subShaderIndex : object.shader->GetActiveSubShaderIndex();
        if (object.shader->GetShadowCasterPass(sub, passIndex) == nullptr || node.draw == nullptr)
            return;
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
        if (material == nullptr)
            return;
        RenderNodeBatcher::SetMirrored(device, (node.transformType & kRenderNodeOddNegativeScale) != 0);
        LODFadeTracker::SetLODFadeParameters(passContext, node.lodFade);
        LODFadeTracker::SetLODFadeKeywords(passContext, node.lodFade);
        const Pictrix::SubShader& subShader = object.shader->GetRuntimeShader()->GetSubShader(sub);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            if (subShader.GetPass(p)->GetPassType() != kPassTypeShadowCaster)
                continue;
            device.SetWorldMatrix(node.worldMatrix);
            // A negative result means the pass couldn't be applied, and that draw is skipped;
            // otherwise it is the set of vertex channels handed to the draw callback.
            const int channels = SharedMaterialData::ApplyPass(*material, passContext, *object.shader, sub, p, 0);
            if (channels >= 0)
                node.draw(&queue, queue.GetNodes(), object.nodeIndex, (uint32_t)channels, object.subMeshIndex);
        }
    }

    bool HasShadowCasterPass(const RenderObjectData& object)
    {
        int passIndex = -1;
        const int sub = object.subShaderIndex >= 0 ? object.subShaderIndex : object.shader->GetActiveSubShaderIndex();
        return object.shader != nullptr && object.shader->GetShadowCasterPass(sub, passIndex) != nullptr;
    }
}

// Renders the objects' shadow-caster passes from the camera's view into a new temporary, in sorted
// order. Objects without a shader or such a pass leave no depth. The caller receives the texture
// and has to give it back.
RenderTexture* RenderBasePassDepth(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                                   const dynamic_array<int32_t>& sortedIndices, ShaderPassContext& passContext)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    RenderTexture* texture = device != nullptr ? TakeTarget(2, 1, 1, "Deferred BasePassDepth") : nullptr;
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device->SetViewMatrix(context.camera->GetWorldToCameraMatrix());
    for (int32_t index : sortedIndices)
    {
        const RenderObjectData& object = objects[(size_t)index];
        if (object.shader != nullptr && HasShadowCasterPass(object))
            DrawCasterPasses(*device, *context.renderNodes, object, passContext);
    }
    return texture;
}

// Adds depth to the given surfaces without clearing them, using the view matrix already set.
// allObjects widens the choice from shadow receivers with a caster pass to anything with a shader;
// objects lacking the pass are then dropped in DrawCasterPasses.
void RenderReceiverDepth(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                         RenderSurfaceBase* color, RenderSurfaceBase* depth, bool allObjects)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* passContext = GetGlobalShaderState();
    if (objects.empty() || device == nullptr || passContext == nullptr)
        return;
    const RenderNode* nodes = context.renderNodes->GetNodes();
    dynamic_array<const RenderObjectData*> kept(kMemTempAlloc);
    for (const RenderObjectData& object : objects)
        if (object.shader != nullptr &&
            (allObjects || (ReceivesShadows(nodes[object.nodeIndex]) && HasShadowCasterPass(object))))
            kept.push_back(&object);
    // Returning before the bind leaves the active targets as they were when nothing qualifies.
    if (kept.empty())
        return;
    BindTargets(1, &color, depth);
    for (const RenderObjectData* object : kept)
        DrawCasterPasses(*device, *context.renderNodes, *object, *passContext);
}

// Resolves the light buffer into the camera's target for cameras without HDR. The target is
// cleared first, then pass 1 draws over the full screen between events 8 and 9.
void RenderDeferredFinalPass(DeferredRenderLoop& loop, Material& material, const DeferredTargets& targets,
                             RenderTexture* lightBuffer)
{
    GfxDevice& device = GetGraphicsDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& context = *GetGlobalShaderState();
    device.SetInvertCulling(false);
    BindTargets(1, &targets.cameraColor, targets.cameraDepth);
    // sRGB conversion is switched off for the clear and the draw, and the previous setting is put
    // back at the end.
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    static const int kStencilNonBackground = PropertyNameToIndex("_StencilNonBackground");
    static const int kLightBuffer = PropertyNameToIndex("_LightBuffer");
    material.SetFloat(kStencilNonBackground, 128.0f);
    camera.Clear(true);
    if (lightBuffer != nullptr)
        material.SetTexture(kLightBuffer, lightBuffer);
    else
    {
        // The property's default texture, unscaled.
        material.SetTexture(kLightBuffer, nullptr);
        material.SetTextureScaleOffset(kLightBuffer, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    camera.FireEvent(8);
    DrawFullScreenPass(device, camera, material, 1, context);
    camera.FireEvent(9);
    device.SetSRGBWrite(srgb);
}

// [SECTION] Loop
void PublishGBufferTextures(ShaderPassContext& context, const DeferredTargets& targets)
{
    static const char* const kNames[5] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2",
                                          "_CameraGBufferTexture3", "_CameraGBufferTexture4"};
    for (int i = 0; i < 5; ++i)
        if (targets.gbuffer[i] != nullptr)
            context.properties.SetTexture(PropertyNameToIndex(kNames[i]), targets.gbuffer[i]);
}

// Collects the visible lights and starts their shadow map jobs. Light 0 goes into main, the rest
// into lights in their original order. The receiver bounds are read here, so classification must
// have finished.
void BuildDeferredLightList(DeferredRenderLoop& loop, CullResults& results, dynamic_array<DeferredLightEntry>& lights,
                            DeferredLightEntry& main, bool& hasMain)
{
    const ActiveLights& visible = loop.context->scene->activeLights;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool shadowsOn = quality != nullptr && quality->GetCurrent().shadows != 0;
    ShadowMapCache* cache = loop.context->shadowMapCache;
    hasMain = false;
    for (size_t i = 0; i < visible.lights.size(); ++i)
    {
        // Entries keep pointers into the scene's light array, so that array must not change while
        // the lists are in use.
        const ActiveLight& light = visible.lights[i];
        // The fade band's lights reach nothing the view shows.
        if (!light.onScreen || light.light == nullptr)
            continue;
        DeferredLightEntry entry = {&light, (int32_t)i, nullptr, nullptr, nullptr};
        if (cache != nullptr)
        {
            // A cached shadow map makes a new job unnecessary, so job stays null for that light.
            entry.cachedShadowMap = cache->Find(light.light);
            entry.cachedValues = entry.cachedShadowMap != nullptr ? cache->FindValues(light.light) : nullptr;
        }
        bool slot = false;
        for (const ShadowedLightCullResult& shadowed : results.shadowedLights)
            slot |= shadowed.activeLightIndex == (int)i;
        // Without receivers nothing shows a shadow (and infinite bounds fit nothing).
        if (entry.cachedShadowMap == nullptr && slot && shadowsOn && loop.hasReceivers)
            entry.job = StartShadowMapJob(results, (int)i, MinMaxAABB(loop.receiverMin, loop.receiverMax));
        // If light 0 was skipped above, hasMain stays false; the next light doesn't take its
        // place.
        if (i == 0)
        {
            main = entry;
            hasMain = true;
        }
        else
            lights.push_back(entry);
    }
}

// Publishes the fade centre as a builtin but only returns the fade parameters, leaving it to the
// caller when to set them. Without shadow culling state the builtin stays as it was and the result
// is all zeros.
Vector4f SetDeferredShadowFade(BuiltinShaderParamValues& builtins, const CullResults& results, const Camera& camera)
{
    Vector4f fade(0.0f, 0.0f, 0.0f, 0.0f);
    if (results.shadowCullState != nullptr)
    {
        Vector4f centerAndType;
        float fadeDistance = 0.0f, fadeRadius = 0.0f;
        GetShadowFadeCenterAndType(*results.shadowCullState, centerAndType, fadeDistance, fadeRadius);
        builtins.GetVector(kShaderVecShadowFadeCenterAndType) =
            DeferredVec(centerAndType.x, centerAndType.y, centerAndType.z, centerAndType.w);
        fade = ComputeShadowFadeParams(camera.GetFar(), 1.0f, fadeDistance, fadeRadius);
    }
    return fade;
}

void SetDeferredAmbient(BuiltinShaderParamValues& builtins)
{
    const ILighting* lighting = GetILighting();
    ColorRGBAf ambient = lighting != nullptr ? lighting->GetAmbientSkyColor() : ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    // Only the three colour channels are converted; alpha passes through unchanged.
    if (GetActiveColorSpace() == 1)
        ambient = ColorRGBAf(GammaToLinear(ambient.r), GammaToLinear(ambient.g), GammaToLinear(ambient.b), ambient.a);
    builtins.vectors[kLoopVecAmbient] = DeferredVec(ambient.r, ambient.g, ambient.b, ambient.a);
}

void DoDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                          const dynamic_array<RenderObjectData>& receiverObjects, CullResults& results,
                          RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture, bool& outDepthCopied,
                          dynamic_array<RenderObjectData>& leftovers)
{
    // Set before any early return, so the caller finds defined values even when nothing is
    // rendered. leftovers isn't touched on those paths.
    outDepthTexture = nullptr;
    outDepthNormalsTexture = nullptr;
    outDepthCopied = false;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* global = GetGlobalShaderState();
    Camera* camera = context.camera;
    if (device == nullptr || global == nullptr || camera == nullptr || context.renderNodes == nullptr ||
        context.scene == nullptr)
        return;
    // The passes below change the global keywords; this copy is put back at the end.
    const ShaderKeywordSet savedKeywords = global->keywords;
    Material* material = GetDeferredShadingMaterial();
    if (material == nullptr)
        return;

    DeferredRenderLoop* loop = MORVA_NEW(DeferredRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
    // The loop's destructor releases the context, so the pointer stored next needs a reference of
    // its own.
    context.Retain();
    loop->context = &context;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasInstancing)
        loop->flags |= kDeferredInstancingAllowed;

    // The objects, sorted front to back when the camera asks for it.
    loop->objects = objects;
    const int count = (int)objects.size();
    loop->m_SortedIndices.resize_without_fill((size_t)count);
    // Starts as the identity order, which is what remains when no sort is scheduled.
    for (int i = 0; i < count; ++i)
        loop->m_SortedIndices[(size_t)i] = i;
    loop->m_ObjectFlags.resize((size_t)count, 0);
    JobFence sortFence;
    const int sortMode = camera->GetOpaqueSortMode();
    // Sort mode 1 always sorts, and mode 0 does so except on Apple devices. Fewer than two objects
    // need no job.
    if (count > 1 && (sortMode == 1 || (sortMode == 0 && !caps.isApple)))
        ScheduleCameraJobs(sortFence, &SortJob, loop, 1, nullptr, nullptr);

    FillLightingContext(loop->lighting, GetLightmapSettingsPtr());
    const ActiveLights& visible = context.scene->activeLights;
    const ActiveLight* mainLight = visible.lights.empty() ? nullptr : &visible.lights[0];
    // Taken from light 0 even when that light is off screen, unlike the main entry of the light
    // list.
    loop->mainLightMode = mainLight != nullptr ? mainLight->bakeMode : 0;
    loop->shadowMaskMode = GetDeferredShadowMaskMode(results);
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    // The view direction in world space: the third row of the view matrix, negated because the
    // camera looks down its negative z axis. An identity view gives (0, 0, -1).
    loop->cameraForward = Vector3f(-view.m_Data[2], -view.m_Data[6], -view.m_Data[10]);
    const QualitySettings* quality = GetQualitySettingsPtr();
    loop->shadowDistance = results.shadowCullState != nullptr ? results.shadowCullState->shadowDistance
                           : quality != nullptr              ? quality->GetCurrent().shadowDistance
                                                             : 0.0f;
    DeferredRenderLoopScratch scratchTemplate;
    global->CopyTo(scratchTemplate.passContext);
    scratchTemplate.end = count;
    scratchTemplate.shadowMaskMode = loop->shadowMaskMode;
    scratchTemplate.mainLightModeIsOne = loop->mainLightMode == 1 ? 1 : 0;

    JobFence classification;
    // Classification waits for the sort only if one was scheduled; it walks the list the sort
    // rearranges, so the two must not overlap.
    ScheduleCameraJobs(classification, &ClassifyJob, loop, 1, nullptr, sortFence.HoldsJob() ? &sortFence : nullptr);

    // Shadow fade and ambient.
    BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();
    const Vector4f fade = SetDeferredShadowFade(builtins, results, *camera);
    // The slot is borrowed for the G-buffer and reflections. Its old value is kept so it can be
    // restored before the lights are drawn.
    const BuiltinVector savedFade = builtins.vectors[kLoopVecLightmapFade];
    builtins.vectors[kLoopVecLightmapFade] = DeferredVec(fade.x, fade.y, fade.z, fade.w);
    SetDeferredAmbient(builtins);

    // The camera's target and the layer map.
    DeferredTargets targets = {};
    targets.cameraTarget = camera->GetCurrentTargetTexture();
    if (targets.cameraTarget != nullptr)
        targets.cameraTarget->EnsureSurfaces();
    targets.depthOverride = camera->GetTargetDepthBuffer();
    targets.cameraColor = targets.cameraTarget != nullptr ? targets.cameraTarget->GetColorSurface()
                                                          : device->GetBackBufferColorSurface();
    // An explicit depth buffer takes precedence over the camera target's own depth, and the back
    // buffer serves when there is neither.
    targets.cameraDepth = targets.depthOverride != nullptr ? targets.depthOverride
                          : targets.cameraTarget != nullptr ? targets.cameraTarget->GetDepthSurface()
                                                            : device->GetBackBufferDepthSurface();
    // Must precede RenderGBuffer, whose jobs read the map for each stencil reference.
    // Classification may still be running, but it doesn't use the map.
    BuildLightLayerMap(loop->m_LightLayerMap, GetLightLayerMask(visible));
    Material* reflections = GetDeferredReflectionsMaterial();
    if (reflections != nullptr)
        loop->flags |= kDeferredReflectionsUsed;

    // An HDR camera renders into a target of an HDR format, which then takes the light.
    const bool hdr = targets.cameraTarget != nullptr && IsHDRRTFormat(targets.cameraTarget->GetColorFormat());
    int targetCount = 0;
    RenderGBuffer(*loop, targets, hdr, classification, scratchTemplate, targetCount);
    outDepthTexture = targets.gbuffer[0];
    SyncFence(classification);
    // The padding gives a flat box some thickness: a floor with min and max at y = 0 becomes 0.02
    // high. Without receivers the bounds are infinite and are left alone.
    if (loop->hasReceivers)
    {
        loop->receiverMin -= Vector3f(0.01f, 0.01f, 0.01f);
        loop->receiverMax += Vector3f(0.01f, 0.01f, 0.01f);
    }

    dynamic_array<DeferredLightEntry> lights(kMemTempAlloc);
    DeferredLightEntry main = {};
    bool hasMain = false;
    BuildDeferredLightList(*loop, results, lights, main, hasMain);

    // Depth for the receivers and the depth texture.
    const bool depthTextureFlag = caps.hasSampledDepth;
    const bool wantsDepth = (camera->GetDepthTextureMode() & 1u) != 0;
    // Counts only a main light that is directional and casts shadows; any other light doesn't
    // trigger the receiver depth pass by itself.
    const bool directionalShadows = hasMain && main.light->type == kLightDirectional && main.light->GetShadowType() != 0;
    if (depthTextureFlag && (wantsDepth || directionalShadows))
    {
        RenderReceiverDepth(context, receiverObjects, targets.cameraColor, targets.cameraDepth, wantsDepth);
        if (hdr)
            BindTargets(1, &targets.cameraColor, targets.cameraDepth);
    }
    RenderTexture* depthCopy = nullptr;
    int depthCopyID = 0;
    bool copied = false;
    const int depthFormat = targets.cameraTarget != nullptr ? targets.cameraTarget->GetDepthFormat() : 2;
    // On failure the outputs set earlier stay in place, and the depth texture properties keep
    // their previous values.
    if (CopyDeferredDepth(*device, depthFormat, depthCopy, depthCopyID, copied))
    {
        KeepDeferredTemporary(context, depthCopy);
        outDepthTexture = depthCopy;
        outDepthCopied = copied;
        if (depthTextureFlag)
        {
            static const int kDepth = PropertyNameToIndex("_CameraDepthTexture");
            static const int kLastDepth = PropertyNameToIndex("_LastCameraDepthTexture");
            global->properties.SetTexture(kDepth, depthCopy);
            global->properties.SetTexture(kLastDepth, depthCopy);
        }
    }

    PublishGBufferTextures(*global, targets);
    RenderTexture* reflectionsTexture = nullptr;
    if (reflections != nullptr)
    {
        reflectionsTexture = RenderDeferredReflections(*loop, *reflections, targets);
        BlendDeferredReflections(*loop, *reflections, reflectionsTexture, targets);
    }

    // Restored before the lights, which receive the fade as an argument instead.
    builtins.vectors[kLoopVecLightmapFade] = savedFade;
    RenderDeferredLights(*loop, *material, lights, hasMain ? &main : nullptr, targets, fade, results);

    // With HDR the light is already in the camera's target and there is nothing to resolve, but
    // events 8 and 9 still fire so that work attached to them runs.
    if (hdr)
    {
        camera->FireEvent(8);
        camera->FireEvent(9);
    }
    else
        RenderDeferredFinalPass(*loop, *material, targets, targets.gbuffer[3]);

    if ((camera->GetDepthTextureMode() & 2u) != 0)
    {
        outDepthNormalsTexture = RenderCombinedDepthNormals(*camera, *global);
        KeepDeferredTemporary(context, outDepthNormalsTexture);
    }

    // The depth-normals pass may have left its own texture active, so the camera's target is bound
    // again before the stencil clear and for whoever draws next.
    BindTargets(1, &targets.cameraColor, targets.cameraDepth);
    if (camera->GetClearStencilAfterLightingPass())
        device->Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    device->SetInvertCulling(false);
    RenderNodeBatcher::SetMirrored(*device, false);
    // The jobs were started while the light list was built and are used by the lighting, so they
    // can be destroyed only after it.
    for (DeferredLightEntry& entry : lights)
        DestroyShadowMapJob(entry.job);
    if (hasMain)
        DestroyShadowMapJob(main.job);
    // Unlike the G-buffer textures, this one isn't on the context's temporaries list and has to go
    // back to the pool here. Without reflections it is null and nothing happens.
    GiveBack(reflectionsTexture);

    // What the forward path still draws, in sorted order.
    leftovers = loop->m_ForwardObjects;
    global->keywords = savedKeywords;
    // Comes last because leftovers was copied from a list the loop owns. This drops the reference
    // held since creation.
    loop->Release();
}
