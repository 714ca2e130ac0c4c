/*
 * Draws a camera's opaque or transparent objects with the forward or vertex-lit passes of their
 * shaders. DoForwardShaderRenderLoop gives each drawable object a sub-shader, a light block and
 * one entry per applicable pass, and gathers for the shadow-casting lights the bounds of the
 * objects that receive their shadows. While the entries are sorted, the shadow maps come from the
 * camera's cache or from shadow-map jobs. RenderForwardEntries then splits the sorted entries over
 * render jobs, which share the loop object read-only and own a scratch with a copy of the pass
 * context. A job walks its range in order, changes state where neighbouring entries differ and
 * weaves in the projectors by queue. Shadow records, light blocks and entries therefore have to
 * stay put until the jobs' fence is synced.
 */
#include "Runtime/Camera/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <new>
#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Camera/RenderLoops/RenderLoopStereo.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // A node's two lightmap indices as one state value.
    uint32_t NodeLightmaps(const RenderNode& node)
    {
        // The baked index takes the low 16 bits and the realtime index the high ones, so one
        // comparison notices a change of either: baked 2 with realtime 1 gives 0x00010002.
        return (uint32_t)node.lightmapIndex | ((uint32_t)node.realtimeLightmapIndex << 16);
    }

    // The render-path classes of the shader's sub-shader table.
    enum { kPathVertex = 0, kPathVertexLightmapped = 1, kPathForward = 2 };

    // Projectors and other extra nodes, by their queue (kept in the node's layer).
    void CollectProjectors(const RenderNodeQueue& queue, dynamic_array<uint32_t>& out)
    {
        const RenderNode* nodes = queue.GetNodes();
        for (int i = 0; i < queue.GetNodeCount(); ++i)
            if (nodes[i].nodeKind == kRenderNodeExtraNode && nodes[i].draw != nullptr)
                out.push_back((uint32_t)i);
        // An insertion sort with a strict comparison: projectors of equal queue keep their node
        // order. Layers 3000, 2000, 2000 at indices 0, 1, 2 come out as 1, 2, 0. The cursor and
        // AssignProjectorRanges both rely on this ascending order.
        for (size_t i = 1; i < out.size(); ++i)
            for (size_t j = i; j > 0 && nodes[out[j]].layer < nodes[out[j - 1]].layer; --j)
            {
                const uint32_t t = out[j];
                out[j] = out[j - 1];
                out[j - 1] = t;
            }
    }

    // A job's position in the sorted projector list. It moves forward only, so a projector it has
    // drawn is not drawn again by the same job, and a limit lower than an earlier one draws
    // nothing.
    struct ProjectorCursor
    {
        const ForwardShaderRenderLoop& loop;
        const RenderNode* nodes;
        const void* queue;
        // An index into loop.projectors, not a node index; the node index is what that list holds
        // there.
        size_t next;

        // Draws the projectors whose queue lies below limit.
        void DrawBelow(RenderNodeBatcher& batcher, int limit)
        {
            // The comparison is strict, so a projector shares its queue with objects that come
            // first: one of queue 2500 waits until an object of queue 2501 or more arrives, or
            // until the end of the last job.
            while (next < loop.projectors.size() && nodes[loop.projectors[next]].layer < limit)
            {
                // The projector's callback draws directly, so the nodes gathered so far have to go
                // out first or they would land on top of it.
                batcher.Flush(kBatchFlushStateChange);
                const uint32_t index = loop.projectors[next++];
                nodes[index].draw(queue, nodes, index, 0, 0);
            }
        }
    };

    // The light's shadow record with a map to sample; null when it has none.
    const ForwardShadowedLight* FindShadowRecord(const ForwardShaderRenderLoop& loop, const ActiveLight* light)
    {
        // A light can have a record and still get null here: its map may have failed to render or
        // its job may not have started. Callers then treat the object as unshadowed.
        if (light == nullptr)
            return nullptr;
        // A light that is the main record is not looked for among the additional ones, because the
        // loop merges the two into one record when it picks the main light.
        if (loop.mainShadowedLight.light == light)
            return loop.mainShadowedLight.shadowMap != nullptr ? &loop.mainShadowedLight : nullptr;
        for (const ForwardShadowedLight& record : loop.additionalShadowedLights)
            if (record.light == light)
                return record.shadowMap != nullptr ? &record : nullptr;
        return nullptr;
    }

    bool ForwardReceivesShadows(const RenderNode& node) { return (node.rendererFlags & kRendererReceiveShadows) != 0; }

    void SetScissorState(GfxDevice& device, bool enabled, const RectInt& rect)
    {
        if (enabled)
            device.SetScissorRect(rect);
        else
            device.DisableScissor();
    }

    // The body of one render job. The scratch belongs to this job alone, while the loop in
    // userData is shared with the other jobs and must only be read.
    void RenderForwardJob(GfxDeviceAsyncCommand::ArgScratch* command, void* userData)
    {
        ForwardShaderRenderLoopScratch& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(command);
        const ForwardShaderRenderLoop& loop = *static_cast<const ForwardShaderRenderLoop*>(userData);
        const RenderNodeQueue& queue = *loop.context->renderNodes;
        const RenderNode* nodes = queue.GetNodes();
        RenderNodeBatcher batcher(&queue, nodes, loop.batching);
        batcher.SetInstancing(loop.instancing, false);
        LODFadeTracker lodFade;
        LightmapTracker lightmaps;
        SHTracker sh;
        // The scene's copies of the lighting area's frame data.
        const SharedRendererScene& scene = *loop.context->scene;
        const dynamic_array<LightProbeProxyVolumeRenderData>& proxyRecords = scene.proxyVolumes;
        ProbeVolumeTracker proxyVolumes(proxyRecords.data(), (int)proxyRecords.size());
        ProbeOcclusionTracker probeOcclusion;
        ReflectionProbeState reflections;
        SetupReflectionProbeState(reflections, batcher);
        ProjectorCursor projectors{loop, nodes, &queue, 0};
        if (scratch.firstProjector >= 0)
            projectors.next = (size_t)scratch.firstProjector;
        else
            while (projectors.next < loop.projectors.size() &&
                   nodes[loop.projectors[projectors.next]].layer < scratch.queueStart)
                ++projectors.next;
        const bool drawProjectors = !loop.context->hasReplacementShader;

        // The very low start value makes the first entry count as a queue change, so projectors
        // below its queue are drawn before it.
        int lastQueue = -0x7FFFFFFF;
        // From here to stateLightmaps: what the last applied pass was set up for. An entry that
        // matches all of it joins the current batch without a new pass being applied.
        const SharedMaterialData* material = nullptr;
        const Pictrix::Pass* pass = nullptr;
        // Points into the loop's light blocks, which is fine as long as that array does not grow
        // while jobs run.
        const ForwardLightsBlock* stateLights = nullptr;
        uint32_t stateFlags = 0xFFFFFFFFu;
        uint32_t stateLightmaps = 0xFFFFFFFFu;   // the bound baked and realtime lightmap indices
        // False before the first pass, after a pass that failed to apply and after forward add,
        // whose per-light state must not be reused. While it is false the next entry sets up
        // everything again.
        bool stateValid = false;
        const ILighting* lightingArea = loop.lightingArea;
        // The range may be empty, as when there are no entries at all. The job then still reaches
        // the projector draw after the loop.
        for (uint32_t e = scratch.firstElement; e < scratch.firstElement + scratch.elementCount; ++e)
        {
            const ForwardPassData& entry = loop.entries[e];
            const RenderObjectData& object = loop.objects[entry.objectIndex];
            const ForwardLightsBlock& lights = loop.GetLights(entry.objectIndex);
            const RenderNode& node = nodes[object.nodeIndex];
            // With entries of queues 2000, 2000 and 2450 the projectors are looked at twice: those
            // below 2000 before the first entry, those below 2450 before the third.
            if (object.queue > lastQueue)
            {
                if (drawProjectors)
                    projectors.DrawBelow(batcher, object.queue);
                lastQueue = object.queue;
            }
            const SharedMaterialData* entryMaterial = node.materials[object.materialIndex].sharedData;
            const int passType = (int)((entry.passFlags >> kForwardPassTypeShift) & 0xFFu);
            // An odd number of negative scale axes flips the triangles' winding, so mirrored
            // objects cannot share a state with unmirrored ones.
            const bool mirrored = (node.transformType & kRenderNodeOddNegativeScale) != 0;
            // A receiver of the main light's shadows draws with other keywords than its
            // neighbours that are not.
            const ForwardShadowedLight* mainShadows =
                ForwardReceivesShadows(node) ? FindShadowRecord(loop, lights.mainLight) : nullptr;
            // The receiver flag on the object is not enough: a main light that does not reach its
            // box would cost a shadow variant and a state change for nothing.
            const bool receives = mainShadows != nullptr && LightAffectsBox(*lights.mainLight, node.worldAABB);
            // The state key: pass index in the low bits, then 0x8000 mirrored, 0x10000 and 0x20000
            // for the sign of the LOD fade, 0x40000 for main-light shadows. Pass 1 of a mirrored
            // object with fade 0.3 gives 0x18001. The fade's amount is left out on purpose of the
            // key, since it travels with the draw and need not split a batch.
            const uint32_t flags = (entry.passFlags & kForwardPassIndexMask) | (mirrored ? 0x8000u : 0u) |
                                   (node.lodFade > 0.0f ? 0x10000u : 0u) | (node.lodFade < 0.0f ? 0x20000u : 0u) |
                                   (receives ? 0x40000u : 0u);
            // Lit passes draw the object's own lights: other lights, another state.
            const bool lit = passType != kForwardPassUnlit && passType != kForwardPassAdd;
            // Light blocks are compared by content rather than by address, so two objects with
            // separate but equal blocks can still share a state. Unlit passes skip that comparison
            // and batch across different lights.
            const bool newState = !stateValid || passType == kForwardPassAdd || entryMaterial != material ||
                                  entry.pass != pass || flags != stateFlags ||
                                  NodeLightmaps(node) != stateLightmaps ||
                                  (lit && (stateLights == nullptr || !ForwardLightsEqual(*stateLights, lights)));
            if (newState)
            {
                // The nodes gathered so far belong to the old state and have to be drawn before
                // any of it changes.
                batcher.Flush(kBatchFlushStateChange);
                sh.Reset();  // the pass applied next takes the harmonics with its draw
                material = entryMaterial;
                pass = entry.pass;
                stateFlags = flags;
                stateLights = &lights;
                stateLightmaps = NodeLightmaps(node);
                // The fade keywords and lightmaps go into the context before the pass is applied,
                // because the pass picks its variant and textures from there.
                LODFadeTracker::SetLODFadeKeywords(scratch.passContext, node.lodFade);
                BindLightmaps(static_cast<const SharedLightmapSettingsData*>(scene.lightmapData), node.lightmapIndex,
                              node.realtimeLightmapIndex, scratch.passContext);
            }

            // The object's own values, into the context for the pass applied next and into the
            // per-draw sheet for the pass already bound.
            lightmaps.Set(batcher, scratch.passContext, node);
            if (passType == kForwardPassVertexLightmapped || passType == kForwardPassVertexLightmappedEncoded)
                LightmapTracker::SetVertexLightmapMatrix(batcher, scratch.passContext, node);
            lodFade.Set(batcher, scratch.passContext, node.lodFade);
            // Forward base lights with the object's own harmonics (ambient or its probes, with
            // the lights folded in); every other pass with the ambient probe.
            const bool probeLit = (node.rendererFlags & kRendererFixedLightProbeIndex) != 0 ||
                                  node.lightProbeSample.tetrahedronIndex >= 0;
            if (passType == kForwardPassBase)
                sh.SetCoefficients(batcher, scratch.passContext, lights.sh.sh);
            else
                sh.Set(batcher, scratch.passContext, loop.lighting, node, false);
            if (!proxyRecords.empty())
                proxyVolumes.Set(batcher, scratch.passContext, node);
            // The last argument holds for probe-lit objects without a baked lightmap; indices from
            // 0xFFFE up name no lightmap.
            if (scratch.shadowMaskProbes)
                probeOcclusion.Set(batcher, scratch.passContext, loop.lighting, node,
                                   probeLit && node.lightmapIndex >= 0xFFFE);
            if (lightingArea != nullptr)
            {
                ReflectionProbeBlendData record;
                FillReflectionProbeData(lightingArea, scene.reflectionProbeData, node, kNoReflectionProbes, record);
                ApplyReflectionProbeStateIfChanged(reflections, record);
            }

            // Lightmapped and probe-lit objects carry per-object values instancing would lose.
            uint32_t nodeFlags = node.batchKeys[0];
            if ((entry.passFlags & kForwardPassLightmappedOrProbes) != 0)
                nodeFlags &= ~kRenderNodeAllowInstancing;
            // Applies the entry's pass from what the context holds at the time of the call, so
            // lights, shadow parameters and keywords have to be set before it. It answers false
            // for an object without a shader, and the callers then draw nothing.
            auto applyPass = [&]() {
                return object.shader != nullptr &&
                       batcher.ApplyPass(scratch.passContext, *entryMaterial, *object.shader, object.subShaderIndex,
                                         (int)(entry.passFlags & kForwardPassIndexMask), nodeFlags,
                                         (entry.passFlags & kForwardPassSeveral) != 0);
            };
            if (passType == kForwardPassAdd)
            {
                // Once per additional pixel light, each draw alone: forward add never batches. A
                // local light's pass is scissored to its screen rectangle.
                GfxDevice* device = GetUncheckedGraphicsDevice();
                // The scissor in force before the object is remembered, since local lights replace
                // it and the camera may have had one of its own.
                const bool scissorWas = device != nullptr && device->IsScissorEnabled();
                const RectInt scissorRect = scissorWas ? device->GetScissorRect() : RectInt();
                bool scissored = false;
                for (int k = 0; k < lights.pixelLightCount; ++k)
                {
                    const ActiveLight* additional = lights.GetLights()[k];
                    // The index k selects which additional light the pass gets; the state set-up
                    // for the other pass types passes -1 instead.
                    if (lightingArea != nullptr)
                        lightingArea->SetForwardLights(scratch.passContext, passType, lights, k);
                    // Shadow parameters are set anew for each light, because the keywords left by
                    // the light before could belong to another light type or to a shadowed light.
                    // A null record turns them off.
                    SetForwardShadowParameters(scratch.passContext,
                                               ForwardReceivesShadows(node) ? FindShadowRecord(loop, additional) : nullptr,
                                               loop.shadowProjection, loop.softShadows, loop.hardShadowsOnly);
                    // The lights share one pass, so when it fails to apply the object's remaining
                    // lights are given up as well.
                    if (!applyPass())
                        break;
                    if (device != nullptr && lightingArea != nullptr && additional->type != kLightDirectional)
                    {
                        const RectInt v = device->GetViewport();
                        lightingArea->SetLightScissorRect(*device, *additional,
                                                          Rectf((float)v.x, (float)v.y, (float)v.width, (float)v.height),
                                                          true);
                        scissored = true;
                    }
                    else if (scissored && device != nullptr)
                    {
                        // A directional light after a local one must cover the whole object. With
                        // a spot light followed by a directional one, the spot's rectangle would
                        // otherwise clip the second draw.
                        SetScissorState(*device, scissorWas, scissorRect);
                        scissored = false;
                    }
                    batcher.Add(object.nodeIndex, object.subMeshIndex);
                    // Flushed at once: the next turn changes lights, shadows and scissor, and this
                    // node has to be drawn with the present ones.
                    batcher.Flush(kBatchFlushDrawnAlone);
                }
                if (scissored && device != nullptr)
                    SetScissorState(*device, scissorWas, scissorRect);
                // The bound state is now that of the last additional light, so the next entry must
                // not join it even if its key matches.
                stateValid = false;
                continue;
            }
            if (newState)
            {
                if (lightingArea != nullptr)
                    lightingArea->SetForwardLights(scratch.passContext, passType, lights, -1);
                // Passes other than forward base, and objects outside the main light's reach, get
                // a null record here, which clears shadow keywords left in the context by an
                // earlier state.
                SetForwardShadowParameters(scratch.passContext,
                                           passType == kForwardPassBase && receives ? mainShadows : nullptr,
                                           loop.shadowProjection, loop.softShadows, loop.hardShadowsOnly);
                // Without a main light nothing is masked.
                if (passType == kForwardPassBase && lights.mainLight == nullptr)
                    scratch.passContext.keywords.Disable(GetOrCreateKeyword("SHADOWS_SHADOWMASK"));
                // If this fails, stateValid stays false and the next entry tries again, even when
                // its material and pass are the same.
                stateValid = applyPass();
            }
            if (stateValid)
                batcher.Add(object.nodeIndex, object.subMeshIndex);
        }
        // The last objects have to be out before the remaining projectors are drawn over them.
        batcher.End();
        // Projectors at or above the last entry's queue were not reached in the loop. One job
        // alone draws them, or they would appear once per job; the limit keeps them inside this
        // pass's queue range.
        if (scratch.lastChunk && drawProjectors)
            projectors.DrawBelow(batcher, scratch.queueEnd);
        batcher.End();
        ClearShadowKeywords(scratch.passContext);
        scratch.drawCalls = batcher.GetDrawCallCount();
    }
}

namespace
{
    // The job fan-out: the sorted entries split over the device's render jobs, each with its
    // own pass-context copy and batcher, run through the device's asynchronous execution
    // once the sort is done.
    void RenderForwardEntries(ForwardShaderRenderLoop& loop, GfxDevice& device, const ShaderPassContext& global,
                              bool opaque, JobFence& sortFence)
    {
        RenderLoopContext& context = *loop.context;
        const int entryCount = (int)loop.entries.size();
        // Filled by CountForwardRenderJobs, which answers at least one job, so projectors are
        // drawn even when there are no entries.
        int perJob = 0;
        const int jobCount = CountForwardRenderJobs(entryCount, device.GetParallelRenderJobCount(),
                                                    device.GetMinObjectsPerRenderJob(), false, perJob);
        const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
        const bool shadowMaskProbes = lightmapSettings != nullptr && lightmapSettings->GetShadowMaskMode() == 1;
        dynamic_array<ForwardShaderRenderLoopScratch*> scratches(kMemTempAlloc);
        scratches.resize_without_fill((size_t)jobCount);
        for (int j = 0; j < jobCount; ++j)
        {
            // The scratches live on the heap because the jobs use them; they are deleted further
            // down, after the fence.
            ForwardShaderRenderLoopScratch* scratch = MORVA_NEW(ForwardShaderRenderLoopScratch, kMemTempJobAlloc)();
            // A copy per job, so that jobs can set keywords and properties without seeing each
            // other's. It holds what the caller put into the global context up to now, such as fog
            // and ambient; later changes to the global one do not reach the jobs.
            global.CopyTo(scratch->passContext);
            // One reference per scratch, given back by its ReleaseResources.
            context.Retain();
            scratch->contextRef = &context;
            // Both values are clamped to the entry count, so the last range may be shorter: 10
            // entries at 3 per job give ranges starting at 0, 3, 6 and 9, the last with a single
            // entry.
            scratch->firstElement = (uint32_t)std::min(j * perJob, entryCount);
            scratch->elementCount = (uint32_t)std::min(perJob, entryCount - (int)scratch->firstElement);
            scratch->nodeCount = (uint32_t)context.renderNodes->GetNodeCount();
            // The two passes split the queues at the first transparent one, which is the exclusive
            // end of the opaque range and the start of the transparent one.
            scratch->queueStart = opaque ? 0 : kRenderQueueFirstTransparent;
            scratch->queueEnd = opaque ? kRenderQueueFirstTransparent : 5000;
            scratch->lastChunk = j == jobCount - 1;
            scratch->shadowMaskProbes = shadowMaskProbes;
            scratches[(size_t)j] = scratch;
        }
        // With several jobs, each needs to know which projectors the jobs before it have passed. A
        // single job can find its start without help.
        if (jobCount > 1 && !loop.projectors.empty())
        {
            // The entries' order is the sort's.
            SyncFence(sortFence);
            const RenderNode* nodes = context.renderNodes->GetNodes();
            dynamic_array<int32_t> entryQueues(kMemTempAlloc);
            entryQueues.resize_without_fill(loop.entries.size());
            // Read through the sorted entries, not the objects, because the projector ranges
            // follow the drawing order.
            for (size_t e = 0; e < loop.entries.size(); ++e)
                entryQueues[e] = loop.objects[loop.entries[e].objectIndex].queue;
            dynamic_array<int32_t> projectorQueues(kMemTempAlloc);
            for (uint32_t index : loop.projectors)
                projectorQueues.push_back(nodes[index].layer);
            AssignProjectorRanges(entryQueues.data(), projectorQueues.data(), (int)projectorQueues.size(),
                                  scratches.data(), jobCount);
        }
        dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> commands(kMemTempAlloc);
        for (ForwardShaderRenderLoopScratch* scratch : scratches)
            commands.push_back(scratch);
        // The sort fence is handed over so that no job reads the entries before they are in order.
        device.ExecuteAsync(jobCount, &RenderForwardJob, commands.data(), &loop, sortFence);
        // The jobs read the scratches, the command list and the loop, so all of them have to
        // outlive this wait.
        SyncFence(sortFence);
        for (ForwardShaderRenderLoopScratch* scratch : scratches)
            MORVA_DELETE(scratch, kMemTempJobAlloc);
    }
}

// [SECTION] Loop
ForwardShaderRenderLoop::ForwardShaderRenderLoop(MemLabelIdentifier label)
    : ThreadSharedObject(label), objects(label), entries(label), lightBlocks(label), lightBlockOffsets(label),
      projectors(label), lighting(), additionalShadowedLights(label)
{
}

// Gives back the references the loop holds. Either pointer may be null, as in a loop that was
// never filled.
ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    if (lightmapData != nullptr)
        lightmapData->Release();
    if (context != nullptr)
        context->Release();
}

ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch() = default;

// Covers scratches whose resources were not released earlier; after an earlier release the call
// does nothing.
ForwardShaderRenderLoopScratch::~ForwardShaderRenderLoopScratch()
{
    ReleaseResources();
}

// Can be called more than once: the pointer is cleared after the release, so the context loses one
// reference and not two.
void ForwardShaderRenderLoopScratch::ReleaseResources()
{
    if (contextRef != nullptr)
        contextRef->Release();
    contextRef = nullptr;
}

namespace
{
    // Calls the function for the main record if it has a light, then for the additional ones in
    // list order. Records are passed by reference and may be changed, but the function must not
    // add to the list it is walking.
    template<typename Function>
    void ForEachShadowedLight(ForwardShadowedLight& main, dynamic_array<ForwardShadowedLight>& additional,
                              Function function)
    {
        if (main.light != nullptr)
            function(main);
        for (ForwardShadowedLight& record : additional)
            function(record);
    }
}

namespace
{
    // The box is kept as centre and half size, so the union goes through the corners and back. On
    // one axis, -1 to 1 joined with 2 to 4 becomes -1 to 4: centre 1.5, extent 2.5.
    void GrowBounds(AABB& box, const AABB& other)
    {
        const Vector3f a0 = box.GetMin(), a1 = box.GetMax(), b0 = other.GetMin(), b1 = other.GetMax();
        const Vector3f lo(fminf(a0.x, b0.x), fminf(a0.y, b0.y), fminf(a0.z, b0.z));
        const Vector3f hi(fmaxf(a1.x, b1.x), fmaxf(a1.y, b1.y), fmaxf(a1.z, b1.z));
        box = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
}

// Keeps one record per light: the first receiver creates it and later ones enlarge its bounds,
// which become the receiver bounds of the light's shadow-map job.
void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, int activeLightIndex,
                       const CameraShadowCullState& state, dynamic_array<ForwardShadowedLight>& list,
                       float shadowDistance)
{
    for (ForwardShadowedLight& record : list)
        if (record.light == &light)
        {
            GrowBounds(record.receiverBounds, bounds);
            return;
        }
    // Directional lights have no position or range to test, so they get a record whatever the
    // distance.
    if (light.type != kLightDirectional)
    {
        const float reach = light.GetRange();  // area lights: their area range
        // The light's depth along the view direction rather than its straight distance; negative
        // behind the camera, where the light is kept.
        const float depth = Dot(light.GetPosition() - state.cameraPosition, state.viewDirection);
        // Dropped when even the nearest point of the light's reach lies beyond the shadow
        // distance. With a distance of 40, a light at depth 60 and range 10 is skipped (50), one
        // with range 25 is kept (35).
        if (depth - reach > shadowDistance)
            return;
    }
    // Zeroed, so the record starts without job, map or cached mark until the set-up and the
    // rendering fill them.
    ForwardShadowedLight record = {};
    record.light = &light;
    record.activeLightIndex = activeLightIndex;
    record.receiverBounds = bounds;
    list.push_back(record);
}

namespace
{
    MinMaxAABB ToMinMax(const AABB& box)
    {
        return MinMaxAABB(box.m_Center - box.m_Extent, box.m_Center + box.m_Extent);
    }

    // Copies what sampling the map needs out of the job, so that the record and the cache do not
    // depend on the job, which is destroyed at the end of the loop.
    void CopyJobValues(const ShadowMapJobHeader& job, ShadowMapCacheValues& values)
    {
        for (int k = 0; k < 4; ++k)
        {
            values.worldToShadow[k] = job.worldToShadow[k];
            values.splitSpheres[k] = job.splitSpheres[k];
        }
        for (int k = 0; k < 5; ++k)
            values.splitDistances[k] = job.splitDistances[k];
        values.cascadeCount = job.cascadeCount;
        // The map as the job rendered it is not in screen space; the caller sets this afterwards
        // if it collects the shadows.
        values.screenSpace = false;
    }
}

void SetupForwardShadows(CullResults& results, ShadowMapCache* cache, ForwardShadowedLight& main,
                         dynamic_array<ForwardShadowedLight>& additional)
{
    // Each record ends up with either a cached map or a job of its own. The job is started here
    // and drawn later by RenderForwardShadowMaps.
    ForEachShadowedLight(main, additional, [&](ForwardShadowedLight& record) {
        // The cache is keyed by the light object, not by its index among the active lights.
        // Without a cache or a light object a job is started.
        const void* key = record.light->light;
        if (RenderTexture* map = cache != nullptr && key != nullptr ? cache->Find(key) : nullptr)
        {
            record.shadowMap = map;
            // Dereferenced without a check: the cache has to hold a set of values for any map it
            // finds.
            record.values = *cache->FindValues(key);
            // Marks the map as the cache's property, so it is neither rendered again nor released
            // by ReleaseForwardShadows.
            record.cached = true;
            return;
        }
        // A little padding gives flat receivers some volume: a ground plane with a vertical extent
        // of 0 gets 0.01.
        record.receiverBounds.m_Extent += Vector3f(0.01f, 0.01f, 0.01f);
        record.job = StartShadowMapJob(results, record.activeLightIndex, ToMinMax(record.receiverBounds));
    });
}

void RenderForwardShadowMaps(ShaderPassContext& context, ForwardShaderRenderLoop& loop, CullResults& results)
{
    Camera* camera = loop.context != nullptr ? loop.context->camera : nullptr;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Without shadowed lights the keywords are still cleared, so that nothing from earlier
    // rendering leaks into the forward passes.
    const bool any = loop.mainShadowedLight.light != nullptr || !loop.additionalShadowedLights.empty();
    if (!any || camera == nullptr || device == nullptr)
    {
        ClearShadowKeywords(context);
        return;
    }
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    if (results.shadowCullState != nullptr)
    {
        Vector4f centerAndType;
        float distance = 0.0f, radius = 0.0f;
        GetShadowFadeCenterAndType(*results.shadowCullState, centerAndType, distance, radius);
        values.GetVector(kShaderVecShadowFadeCenterAndType) =
            BuiltinVector{centerAndType.x, centerAndType.y, centerAndType.z, centerAndType.w};
        const Vector4f fade = ComputeShadowFadeParams(camera->GetFar(), 1.0f, distance, radius);
        values.GetVector(kShaderVecLightShadowData) = BuiltinVector{fade.x, fade.y, fade.z, fade.w};
    }
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const bool tierCascades = graphics != nullptr && graphics->GetCurrentTierSettings().useCascadedShadowMaps;
    ShadowMapCache* cache = loop.context->shadowMapCache;
    bool drew = false;
    ForEachShadowedLight(loop.mainShadowedLight, loop.additionalShadowedLights, [&](ForwardShadowedLight& record) {
        // Cached maps are ready to use, and a record without a job has nothing to render and stays
        // without a map.
        if (record.cached || record.job == nullptr)
            return;
        const ActiveLight& light = *record.light;
        // When the quality settings allow hard shadows only, soft lights fall back to hard ones;
        // other types stay as they are. SetForwardShadowParameters makes the same choice, so the
        // map is sampled the way it was rendered.
        const int shadowType = loop.hardShadowsOnly && light.GetShadowType() == kShadowSoft ? kShadowHard : light.GetShadowType();
        SetShadowKeywords(context, light.type, shadowType, loop.shadowProjection, false, loop.softShadows);
        // Each map starts from the camera's view matrix, whatever the map before it left set.
        device->SetViewMatrix(camera->GetWorldToCameraMatrix());
        RenderTexture* map = RenderShadowMap(*record.job, context, 0);
        // Set before the null check, because an attempt without a result may already have changed
        // the render targets.
        drew = true;
        if (map == nullptr)
            return;
        // Copied before the map goes into the cache, since the cache receives these values along
        // with it.
        CopyJobValues(*record.job, record.values);
        record.shadowMap = map;
        // On tiers with cascaded shadow maps the main directional light's map is turned into a
        // screen-space shadow texture. From then on the record holds that texture instead of the
        // light's own map, and the additional lights keep theirs.
        if (&record == &loop.mainShadowedLight && light.type == kLightDirectional && tierCascades)
        {
            record.shadowMap = CollectScreenSpaceShadows(*camera, *light.light, map, shadowType,
                                                         loop.shadowProjection, context, 0, *loop.context->renderNodes);
            record.values.screenSpace = true;
            // Both eyes at once: the collection left the map to its caller, which needs it no more.
            if (camera->GetStereoCullingCombined())
                if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                    pool->ReleaseTempBuffer(map);
        }
        // Once inserted, the cache owns the map and the cached mark stops the later release.
        // Without a cache the record keeps it until ReleaseForwardShadows; a failed collection
        // leaves null and inserts nothing.
        if (record.shadowMap != nullptr && cache != nullptr)
        {
            cache->Insert(light.light, record.shadowMap, &record.values);
            record.cached = true;
        }
    });
    // Drawing shadow maps replaced the camera's render targets, so they are set again; if no map
    // was attempted they were not touched.
    if (drew)
    {
        CameraRenderingParams params;
        camera->CalculateRenderingParams(params);
        camera->SetupRender(context, params, kCameraRenderSetTargets);
    }
    // The caster keywords must not stay in this context, because the render jobs copy it.
    ClearShadowKeywords(context);
}

// Makes one light's shadow readable by the pass applied next. A null record, or one without a map,
// is the way to switch shadows off.
void SetForwardShadowParameters(ShaderPassContext& context, const ForwardShadowedLight* record, int shadowProjection,
                                bool softAllowed, bool hardOnly)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (record == nullptr || record->shadowMap == nullptr || device == nullptr)
    {
        ClearShadowKeywords(context);
        return;
    }
    const ActiveLight& light = *record->light;
    const ShadowMapCacheValues& values = record->values;
    context.properties.SetTexture(GetShadowMapTexturePropertyID(), record->shadowMap);
    BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();
    builtins.GetMatrix(kShaderMatWorldToShadow0) = values.worldToShadow[0];
    // Directional lights need the matrices, distances and spheres of all their cascades. Point
    // lights need position and inverse range instead: a range of 8 stores 0.125, and a range of 0
    // stores 0 rather than dividing by it. Other types manage with the single matrix set above.
    if (light.type == kLightDirectional)
        SetCascadeShaderParams(values.worldToShadow, values.cascadeCount, values.splitDistances, values.splitSpheres,
                               context);
    else if (light.type == kLightPoint)
        builtins.GetVector(kShaderVecLightPositionRange) =
            BuiltinVector{light.GetPosition().x, light.GetPosition().y, light.GetPosition().z, light.GetRange() > 0.0f ? 1.0f / light.GetRange() : 0.0f};
    const int shadowType = hardOnly && light.GetShadowType() == kShadowSoft ? kShadowHard : light.GetShadowType();
    SetShadowKeywords(context, light.type, shadowType, shadowProjection, values.screenSpace, softAllowed);
}

// Frees the jobs and the uncached maps and empties the records. The render jobs look records up
// and sample these maps, so this has to wait until they are done.
void ReleaseForwardShadows(ForwardShadowedLight& main, dynamic_array<ForwardShadowedLight>& additional)
{
    ForEachShadowedLight(main, additional, [](ForwardShadowedLight& record) {
        DestroyShadowMapJob(record.job);
        record.job = nullptr;
        // Cached maps stay with the cache for later use; releasing them here would give the pool a
        // texture that is still handed out.
        if (record.shadowMap != nullptr && !record.cached)
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->ReleaseTempBuffer(record.shadowMap);
        record.shadowMap = nullptr;
    });
    main = ForwardShadowedLight{};
    additional.clear();
}

int CountForwardRenderJobs(int entryCount, int deviceJobs, int minimumPerJob, bool procedural, int& perJob)
{
    // Procedural drawing, or a device without parallel render jobs, gets a single job.
    const int jobs = procedural || deviceJobs < 1 ? 1 : deviceJobs;
    // The + 1 makes up for the rounded-down division. 100 entries on 4 jobs with a minimum of 16
    // give 26 each and a last job of 22; for 20 entries the minimum wins and two jobs take 16 and
    // 4. The inner max keeps the result at 1 or more, so the next line cannot divide by zero.
    perJob = std::max(entryCount / jobs + 1, std::max(minimumPerJob, 1));
    // Rounded up, so the last partial share gets its job. Zero entries would give zero jobs and
    // are raised to one.
    return std::max(1, std::min(jobs, (entryCount + perJob - 1) / perJob));
}

// Replays the merge of entries and projectors without drawing, so that each job knows where its
// cursor starts. Both queue lists must ascend.
void AssignProjectorRanges(const int32_t* entryQueues, const int32_t* projectorQueues, int projectorCount,
                           ForwardShaderRenderLoopScratch* const* scratches, int jobCount)
{
    int projector = 0;
    for (int j = 0; j < jobCount; ++j)
    {
        ForwardShaderRenderLoopScratch& scratch = *scratches[j];
        // The first projector that no earlier job has passed. With entry queues 2000, 2000 | 2450,
        // 2460 in two jobs and projectors 2000 and 2455, both jobs start at projector 0: the first
        // never gets beyond it, and the second draws it before its own first entry.
        scratch.firstProjector = projector;
        const uint32_t end = scratch.firstElement + scratch.elementCount;
        for (uint32_t e = scratch.firstElement; e < end; ++e)
            while (projector < projectorCount && projectorQueues[projector] < entryQueues[e])
                ++projector;
    }
}

// [SECTION] Pass choice
bool IsForwardPassApplicable(const ForwardPassQuery& query, const SharedMaterialData* material)
{
    // Soft-vegetation passes are left out while that feature is off, on either path.
    if ((query.passFlags & Pictrix::kPassFlagSoftVegetation) != 0 && !query.softVegetation)
        return false;
    const int type = query.passType;
    if (query.vertexLitPath)
    {
        if (type == kForwardPassVertex)
        {
            if (query.lightmapped)
                return false;
        }
        else if (type == kForwardPassVertexLightmappedEncoded || type == kForwardPassVertexLightmapped)
        {
            // Of the two lightmapped vertex passes one fits: the plain one when lightmaps are read
            // decoded, the encoded one when not. With decoding, the encoded type compares false to
            // true and is rejected.
            if (!query.lightmapped || (type == kForwardPassVertexLightmapped) != query.decodesLightmaps)
                return false;
        }
        else
            return false;
    }
    else
    {
        if (type != kForwardPassUnlit && type != kForwardPassBase && type != kForwardPassAdd)
            return false;
        // An add pass draws once per additional light, so without any it would be an entry that
        // draws nothing.
        if (type == kForwardPassAdd && !query.hasAdditionalLights)
            return false;
    }
    // Without material data no pass type counts as disabled.
    return material == nullptr || !material->IsPassTypeDisabled(type);
}

int ChooseForwardSubShader(const Shader& shader, int ownSubShader, bool lightmapped, bool vertexLitRendering,
                           bool& vertexLitPath)
{
    // Set before the first return, so the caller has a defined value even when -1 comes back.
    vertexLitPath = vertexLitRendering;
    const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr)
        return -1;
    // A sub-shader the object already carries wins, and the path stays what the camera asked for.
    if (ownSubShader >= 0)
        return ownSubShader;
    if (!vertexLitRendering && runtime->pathSubShaders[kPathForward] >= 0)
        return runtime->pathSubShaders[kPathForward];
    // Reached by vertex-lit cameras and by shaders without a forward sub-shader. The latter are
    // drawn vertex-lit although the camera renders forward, so the output may differ from the
    // input.
    vertexLitPath = true;
    // Can be negative when the shader has no such sub-shader; the caller skips the object then.
    return runtime->pathSubShaders[lightmapped ? kPathVertexLightmapped : kPathVertex];
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                               CullResults& results, bool opaque, bool batchingOff, bool clearCameraFirst,
                               uint32_t flags)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* global = GetGlobalShaderState();
    Camera* camera = context.camera;
    // Leaves before anything is allocated, cleared or fired, so a camera without these parts sees
    // no events from this loop.
    if (device == nullptr || global == nullptr || camera == nullptr || context.renderNodes == nullptr ||
        context.scene == nullptr)
        return;

    ForwardShaderRenderLoop* loop = MORVA_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
    // Pairs with the release in the loop's destructor.
    context.Retain();
    loop->context = &context;
    loop->opaque = opaque;
    loop->batching = !batchingOff;
    loop->instancing = g_InstancingSupported.load(std::memory_order_relaxed);
    // A copy of its own, because the chosen sub-shader is written back into the objects below.
    loop->objects = objects;
    FillLightingContext(loop->lighting, GetLightmapSettingsPtr());
    loop->lightingArea = GetILighting();
    // The objects' light lists are done before their lights are picked.
    SharedRendererScene& scene = *context.scene;
    SyncFence(scene.forwardLightsFence);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softVegetation = IsSoftVegetationEnabled();
    loop->shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    const bool vertexLitRendering = results.sceneCullingInput.renderingPath == 0;
    const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    loop->softShadows = quality != nullptr && AreSoftShadowsEnabled(quality->GetCurrent().shadows, shadowDistance);
    loop->hardShadowsOnly = quality != nullptr && quality->GetCurrent().shadows == 1;
    // Which visible lights cast shadows (have a shadowed-light entry); none on the vertex-lit path.
    dynamic_array<uint8_t> lightCastsShadows(kMemTempAlloc);
    // One byte per active light, zero until a shadowed-light entry names it.
    lightCastsShadows.resize(scene.activeLights.lights.size(), 0);
    const bool shadowsOn = !vertexLitRendering && results.shadowCullState != nullptr;
    if (shadowsOn)
        for (const ShadowedLightCullResult& entry : results.shadowedLights)
            if ((size_t)entry.activeLightIndex < lightCastsShadows.size())
                lightCastsShadows[(size_t)entry.activeLightIndex] = 1;
    const bool localShadows = shadowsOn && CanLightCastShadows(kLightSpot);
    // Light indices are found by subtracting this address, which works because the light pointers
    // in the blocks point into this array. It must not be resized during the loop.
    const ActiveLight* activeBase = scene.activeLights.lights.data();
    auto castsShadows = [&](const ActiveLight* light) {
        // A null light gets the index one past the end and so counts as casting no shadow.
        const size_t index = light != nullptr ? (size_t)(light - activeBase) : lightCastsShadows.size();
        return index < lightCastsShadows.size() && lightCastsShadows[index] != 0;
    };
    const LightmapSettings* lightmapSettingsForFade = GetLightmapSettingsPtr();
    const int shadowMaskMode = lightmapSettingsForFade != nullptr ? lightmapSettingsForFade->GetShadowMaskMode() : 0;
    // The defaults stand when mode 2 has no shadow culling: distance * 0 + 1 is 1, which is full
    // fade for all objects.
    Vector4f fadeParams(0.0f, 0.0f, 0.0f, 1.0f);
    if (shadowMaskMode == 2 && results.shadowCullState != nullptr)
    {
        Vector4f centerAndType;
        float fadeDistance = 0.0f, fadeRadius = 0.0f;
        GetShadowFadeCenterAndType(*results.shadowCullState, centerAndType, fadeDistance, fadeRadius);
        fadeParams = ComputeShadowFadeParams(camera->GetFar(), 1.0f, fadeDistance, fadeRadius);
    }
    // The vertex-lit path draws no pixel lights.
    const int pixelLightCount = vertexLitRendering || quality == nullptr ? 0 : quality->GetCurrent().pixelLightCount;
    const ForwardLightsPerObject& lightLists = scene.forwardLights;
    // One offset per object, also for the skipped ones, so that an entry's object index can be
    // used directly.
    loop->lightBlockOffsets.resize(loop->objects.size(), 0u);
    // The objects' blocks, and one without lights (the ambient probe) for the others.
    const uint32_t emptyBlock = (uint32_t)AppendEmptyForwardLightsBlock(loop->lightBlocks, loop->lighting.ambientProbe);
    // Every device of this system reads lightmaps in their plain form.
    const bool decodesLightmaps = true;

    const RenderNode* nodes = context.renderNodes->GetNodes();
    loop->entries.reserve(loop->objects.size());
    for (size_t i = 0; i < loop->objects.size(); ++i)
    {
        RenderObjectData& object = loop->objects[i];
        const RenderNode& node = nodes[object.nodeIndex];
        if (object.shader == nullptr)
            continue;
        // Indices from 0xFFFE up mean that the node has no baked lightmap.
        const bool lightmapped = node.lightmapIndex < 0xFFFE;
        const bool probes = node.lightProbeSample.tetrahedronIndex >= 0;
        bool vertexLitPath = false;
        const int subShader =
            ChooseForwardSubShader(*object.shader, object.subShaderIndex, lightmapped, vertexLitRendering, vertexLitPath);
        const Pictrix::RuntimeShader* runtime = object.shader->GetRuntimeShader();
        // Objects without a usable sub-shader get no entries and are not drawn by this loop.
        if (subShader < 0 || runtime == nullptr || subShader >= runtime->GetSubShaderCount())
            continue;
        // Written back because the render job applies passes by index, and the index in the entry
        // is valid for this sub-shader only.
        object.subShaderIndex = (int16_t)subShader;
        const Pictrix::SubShader& sub = runtime->GetSubShader(subShader);
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
        // The shadowmask fade: 0 at the camera, 1 past the shadow distance.
        float shadowFade = 0.0f;
        if (shadowMaskMode == 2 && node.lightProbeProxyVolumeIndex < 0)
        {
            const float distance = Magnitude(node.worldAABB.m_Center - camera->GetPosition());
            // Linear in the distance from the camera to the centre of the box, then clamped. With
            // z = 0.1 and w = -4 an object at 45 gets 0.5, one at 30 gets 0 and one at 60 gets 1.
            const float t = distance * fadeParams.z + fadeParams.w;
            shadowFade = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        }
        // Without realtime lights there are no per-object lists, but a probe-lit object still
        // takes its probes rather than the ambient probe.
        const bool hasLightList = object.nodeIndex + 1 < lightLists.offsets.size();
        const bool probeLit = (node.rendererFlags & kRendererFixedLightProbeIndex) != 0 || probes;
        if (loop->lightingArea != nullptr && (hasLightList || probeLit))
        {
            const int nodeIndex = (int)object.nodeIndex;
            // The flags narrow the choice of lights to what the sub-shader can draw, such as no
            // pixel lights for one without add passes.
            ForwardLightsParams params = {0, pixelLightCount, &loop->lighting};
            if (vertexLitPath)
                params.flags |= kForwardLightsVertexLit;
            if (probeLit)
                params.flags |= kForwardLightsUseProbes;
            if (!sub.hasForwardAdd)
                params.flags |= kForwardLightsNoPixelLights;
            if (sub.forwardBaseOnlyDirectional)
                params.flags |= kForwardLightsMainLightOnly;
            // The light blocks may grow and move here, which is why objects keep an offset and not
            // a pointer.
            loop->lightBlockOffsets[i] = (uint32_t)loop->lightingArea->AssignForwardLights(
                loop->lightBlocks, scene.activeLights, hasLightList ? lightLists.GetLights(nodeIndex) : nullptr,
                hasLightList ? lightLists.GetLightCount(nodeIndex) : 0, node,
                hasLightList && lightLists.HasOffScreenLights(nodeIndex), params,
                shadowFade);
        }
        else
            loop->lightBlockOffsets[i] = emptyBlock;
        // Taken after the assignment and good for this turn only, as the next object's assignment
        // can move the storage.
        const ForwardLightsBlock& lights = loop->GetLights(i);
        // The shadows the object receives: its main light's and, with local shadows, those
        // of its additional lights when its sub-shader has forward-add passes.
        if (shadowsOn && ForwardReceivesShadows(node) && lights.mainLight != nullptr &&
            LightAffectsBox(*lights.mainLight, node.worldAABB))
        {
            const ActiveLight* main = lights.mainLight;
            if (castsShadows(main))
            {
                ForwardShadowedLight& record = loop->mainShadowedLight;
                // The first receiving object whose main light casts shadows decides the loop's
                // main shadowed light. Objects with another main light add it to the additional
                // records instead.
                if (record.light == nullptr)
                {
                    record = ForwardShadowedLight{};
                    record.light = main;
                    record.activeLightIndex = (int32_t)(main - activeBase);
                    record.receiverBounds = node.worldAABB;
                    // One record a light: what it gathered as an additional light joins.
                    dynamic_array<ForwardShadowedLight>& others = loop->additionalShadowedLights;
                    for (size_t r = 0; r < others.size(); ++r)
                        if (others[r].light == main)
                        {
                            // An earlier object may have had this light as an additional one. Its
                            // receivers are taken over and the old record goes, otherwise the
                            // light would get two shadow maps.
                            GrowBounds(record.receiverBounds, others[r].receiverBounds);
                            others.erase(others.begin() + r);
                            break;
                        }
                }
                else if (record.light == main)
                    GrowBounds(record.receiverBounds, node.worldAABB);
                else
                    AddShadowReceiver(node.worldAABB, *main, (int)(main - activeBase), *results.shadowCullState,
                                      loop->additionalShadowedLights, shadowDistance);
            }
            if (localShadows && sub.hasForwardAdd)
                for (int k = 0; k < lights.pixelLightCount; ++k)
                {
                    const ActiveLight* additional = lights.GetLights()[k];
                    if (castsShadows(additional) && additional != loop->mainShadowedLight.light)
                        AddShadowReceiver(node.worldAABB, *additional, (int)(additional - activeBase),
                                          *results.shadowCullState, loop->additionalShadowedLights, shadowDistance);
                }
        }
        // The first two fields are placeholders, filled in for each pass below.
        ForwardPassQuery query = {0, 0, lightmapped, decodesLightmaps, vertexLitPath, lights.pixelLightCount > 0,
                                  softVegetation};
        // Counted ahead of the entries, because the first entry already has to say whether others
        // follow. Counting stops at two since only "more than one" matters.
        int applicable = 0;
        for (int p = 0; p < sub.GetPassCount() && applicable < 2; ++p)
        {
            query.passFlags = (uint32_t)sub.GetPass(p)->GetPassFlags();
            query.passType = sub.GetPass(p)->GetPassType();
            applicable += IsForwardPassApplicable(query, material) ? 1 : 0;
        }
        bool first = true;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            Pictrix::Pass* pass = sub.GetPass(p);
            query.passFlags = (uint32_t)pass->GetPassFlags();
            query.passType = pass->GetPassType();
            if (!IsForwardPassApplicable(query, material))
                continue;
            ForwardPassData entry;
            entry.pass = pass;
            entry.objectIndex = (uint32_t)i;
            // Packs the pass index, its type and the marks into one word; the render job takes
            // index and type apart again with the same mask and shift.
            entry.passFlags = (uint32_t)p | ((uint32_t)query.passType << kForwardPassTypeShift) |
                              (first ? kForwardPassFirst : 0u) | (applicable > 1 ? kForwardPassSeveral : 0u) |
                              ((lightmapped || probes) ? kForwardPassLightmappedOrProbes : 0u);
            loop->entries.push_back(entry);
            first = false;
        }
    }
    CollectProjectors(*context.renderNodes, loop->projectors);

    const GraphicsCaps& caps = GetGraphicsCaps();
    // The sort reads the loop's objects and the nodes through these pointers while it runs, so
    // neither array may change until its fence is synced.
    const ForwardSortContext sort = {loop->objects.data(), nodes,
                                     UsesOpaqueDistanceKey(camera->GetOpaqueSortMode(), caps.isApple)};
    JobFence sortFence;
    if (!loop->entries.empty())
    {
        if (opaque)
            ScheduleSortForwardOpaque(loop->entries.data(), (int)loop->entries.size(), sort, sortFence);
        else
            ScheduleSortForwardTransparent(loop->entries.data(), (int)loop->entries.size(), sort, sortFence);
    }

    // Runs alongside the sort, which is possible because shadow set-up and rendering touch the
    // records and not the entries.
    SetupForwardShadows(results, context.shadowMapCache, loop->mainShadowedLight, loop->additionalShadowedLights);
    RenderForwardShadowMaps(*global, *loop, results);
    // The shadow maps were drawn with other view matrices; without this the camera's objects would
    // use the last one set.
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    // Cleared after the shadow maps, when the camera's own targets are bound again.
    if (clearCameraFirst)
        camera->Clear(false);
    // Goes into the global context before the jobs take their copies, or the objects would miss
    // the fog and ambient values.
    if (loop->lightingArea != nullptr)
        loop->lightingArea->SetFogAndAmbientValues(*global);
    if (opaque && (flags & kForwardLoopSkipEyeSetup) == 0)
        SetupRenderLoopVREye(*camera);
    // This event and its partner after the draw enclose the pass; the opaque and transparent
    // passes have a pair each.
    camera->FireEvent(opaque ? 10 : 16);

    RenderForwardEntries(*loop, *device, *global, opaque, sortFence);
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    camera->FireEvent(opaque ? 11 : 17);
    // The jobs have finished by now, so no draw still looks up these records.
    ReleaseForwardShadows(loop->mainShadowedLight, loop->additionalShadowedLights);
    // Drops the reference from creation; with the last one gone the destructor gives the context
    // back.
    loop->Release();
}
