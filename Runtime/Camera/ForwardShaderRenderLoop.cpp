#include "Runtime/Camera/ForwardShaderRenderLoop.h"

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // The render-path classes of the shader's sub-shader table.
    enum { kPathVertex = 0, kPathVertexLightmapped = 1, kPathForward = 2 };

    // Projectors and other extra nodes, by their queue (kept in the node's layer).
    void CollectProjectors(const RenderNodeQueue& queue, dynamic_array<uint32_t>& out)
    {
        const RenderNode* nodes = queue.GetNodes();
        for (int i = 0; i < queue.GetNodeCount(); ++i)
            if (nodes[i].nodeKind == kRenderNodeExtraNode && nodes[i].draw != nullptr)
                out.push_back((uint32_t)i);
        for (size_t i = 1; i < out.size(); ++i)
            for (size_t j = i; j > 0 && nodes[out[j]].layer < nodes[out[j - 1]].layer; --j)
            {
                const uint32_t t = out[j];
                out[j] = out[j - 1];
                out[j - 1] = t;
            }
    }

    struct ProjectorCursor
    {
        const ForwardShaderRenderLoop& loop;
        const RenderNode* nodes;
        const void* queue;
        size_t next;

        // Draws the projectors whose queue lies below limit.
        void DrawBelow(RenderNodeBatcher& batcher, int limit)
        {
            while (next < loop.projectors.size() && nodes[loop.projectors[next]].layer < limit)
            {
                batcher.Flush(kBatchFlushStateChange);
                const uint32_t index = loop.projectors[next++];
                nodes[index].draw(queue, nodes, index, 0, 0);
            }
        }
    };

    void RenderForwardJob(GfxDeviceAsyncCommand::ArgScratch* command, void* userData)
    {
        ForwardShaderRenderLoopScratch& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(command);
        const ForwardShaderRenderLoop& loop = *static_cast<const ForwardShaderRenderLoop*>(userData);
        const RenderNodeQueue& queue = *loop.context->renderNodes;
        const RenderNode* nodes = queue.GetNodes();
        RenderNodeBatcher batcher(&queue, nodes, loop.batching);
        LODFadeTracker lodFade;
        LightmapTracker lightmaps;
        SHTracker sh;
        ProbeVolumeTracker proxyVolumes(loop.proxyVolumes.data(), (int)loop.proxyVolumes.size());
        ProjectorCursor projectors{loop, nodes, &queue, 0};
        while (projectors.next < loop.projectors.size() &&
               nodes[loop.projectors[projectors.next]].layer < scratch.queueStart)
            ++projectors.next;
        const bool drawProjectors = !loop.context->hasReplacementShader;

        int lastQueue = -0x7FFFFFFF;
        const SharedMaterialData* material = nullptr;
        const Pictrix::Pass* pass = nullptr;
        uint32_t stateFlags = 0xFFFFFFFFu;
        bool stateValid = false;
        for (uint32_t e = scratch.firstElement; e < scratch.firstElement + scratch.elementCount; ++e)
        {
            const ForwardPassData& entry = loop.entries[e];
            const RenderObjectData& object = loop.objects[entry.objectIndex];
            const RenderNode& node = nodes[object.nodeIndex];
            if (object.queue > lastQueue)
            {
                if (drawProjectors)
                    projectors.DrawBelow(batcher, object.queue);
                lastQueue = object.queue;
            }
            const SharedMaterialData* entryMaterial = node.materials[object.materialIndex].sharedData;
            const int passType = (int)((entry.passFlags >> kForwardPassTypeShift) & 0xFFu);
            const bool mirrored = (node.transformType & kRenderNodeOddNegativeScale) != 0;
            const uint32_t flags = (entry.passFlags & kForwardPassIndexMask) | (mirrored ? 0x8000u : 0u) |
                                   (node.lodFade > 0.0f ? 0x10000u : 0u) | (node.lodFade < 0.0f ? 0x20000u : 0u);
            const bool newState = !stateValid || passType == kForwardPassAdd || entryMaterial != material ||
                                  entry.pass != pass || flags != stateFlags;
            lightmaps.Set(batcher, scratch.passContext, node);
            if (newState)
            {
                batcher.Flush(kBatchFlushStateChange);
                material = entryMaterial;
                pass = entry.pass;
                stateFlags = flags;
                LODFadeTracker::SetLODFadeKeywords(scratch.passContext, node.lodFade);
                stateValid = object.shader != nullptr &&
                             batcher.ApplyPass(scratch.passContext, *entryMaterial, *object.shader,
                                               object.subShaderIndex, (int)(entry.passFlags & kForwardPassIndexMask),
                                               (entry.passFlags & kForwardPassSeveral) != 0);
                if (!stateValid)
                    continue;
            }
            lodFade.Set(batcher, scratch.passContext, node.lodFade);
            if (passType == kForwardPassVertexLightmapped || passType == kForwardPassVertexLightmappedEncoded)
                LightmapTracker::SetVertexLightmapMatrix(batcher, scratch.passContext, node);
            // Forward base lights with the node's probes; every other pass with the ambient probe.
            const bool probeLit = (node.rendererFlags & kRendererFixedLightProbeIndex) != 0 ||
                                  node.lightProbeSample.tetrahedronIndex >= 0;
            sh.Set(batcher, scratch.passContext, loop.lighting, node, passType == kForwardPassBase && probeLit);
            if (!loop.proxyVolumes.empty())
                proxyVolumes.Set(batcher, scratch.passContext, node);
            batcher.Add(object.nodeIndex, object.subMeshIndex);
            // Forward add draws every light alone, never batched.
            if (passType == kForwardPassAdd)
            {
                batcher.Flush(kBatchFlushDrawnAlone);
                stateValid = false;
            }
        }
        batcher.End();
        if (scratch.lastChunk && drawProjectors)
            projectors.DrawBelow(batcher, scratch.queueEnd);
        batcher.End();
        scratch.drawCalls = batcher.GetDrawCallCount();
    }
}

// [SECTION] Loop
ForwardShaderRenderLoop::ForwardShaderRenderLoop(MemLabelIdentifier label)
    : ThreadSharedObject(label), objects(label), entries(label), projectors(label), lighting(),
      proxyVolumes(label), receiverBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    if (lightmapData != nullptr)
        lightmapData->Release();
    if (context != nullptr)
        context->Release();
}

ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch() = default;

ForwardShaderRenderLoopScratch::~ForwardShaderRenderLoopScratch()
{
    ReleaseResources();
}

void ForwardShaderRenderLoopScratch::ReleaseResources()
{
    if (contextRef != nullptr)
        contextRef->Release();
    contextRef = nullptr;
}

// [SECTION] Pass choice
bool IsForwardPassApplicable(const ForwardPassQuery& query, const SharedMaterialData* material)
{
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
        if (type == kForwardPassAdd && !query.hasAdditionalLights)
            return false;
    }
    return material == nullptr || !material->IsPassTypeDisabled(type);
}

int ChooseForwardSubShader(const Shader& shader, int ownSubShader, bool lightmapped, bool vertexLitRendering,
                           bool& vertexLitPath)
{
    vertexLitPath = vertexLitRendering;
    const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr)
        return -1;
    if (ownSubShader >= 0)
        return ownSubShader;
    if (!vertexLitRendering && runtime->pathSubShaders[kPathForward] >= 0)
        return runtime->pathSubShaders[kPathForward];
    vertexLitPath = true;
    return runtime->pathSubShaders[lightmapped ? kPathVertexLightmapped : kPathVertex];
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                               CullResults& results, bool opaque, bool batchingOff, bool clearCameraFirst,
                               uint32_t flags)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* global = GetGlobalShaderState();
    Camera* camera = context.camera;
    if (device == nullptr || global == nullptr || camera == nullptr || context.renderNodes == nullptr)
        return;

    ForwardShaderRenderLoop* loop = MORVA_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
    context.Retain();
    loop->context = &context;
    loop->opaque = opaque;
    loop->batching = !batchingOff;
    loop->objects = objects;
    FillLightingContext(loop->lighting, GetLightmapSettingsPtr());
    if (const ILighting* lighting = GetILighting())
        if (lighting->HasProxyVolumes())
            lighting->CopyProxyVolumeRecords(loop->proxyVolumes);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softVegetation = quality != nullptr && quality->GetCurrent().softVegetation;
    const bool vertexLitRendering = results.sceneCullingInput.renderingPath == 0;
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
        const bool lightmapped = node.lightmapIndex < 0xFFFE;
        const bool probes = node.lightProbeSample.tetrahedronIndex >= 0;
        bool vertexLitPath = false;
        const int subShader =
            ChooseForwardSubShader(*object.shader, object.subShaderIndex, lightmapped, vertexLitRendering, vertexLitPath);
        const Pictrix::RuntimeShader* runtime = object.shader->GetRuntimeShader();
        if (subShader < 0 || runtime == nullptr || subShader >= runtime->GetSubShaderCount())
            continue;
        object.subShaderIndex = (int16_t)subShader;
        const Pictrix::SubShader& sub = runtime->GetSubShader(subShader);
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
        ForwardPassQuery query = {0, 0, lightmapped, decodesLightmaps, vertexLitPath, false, softVegetation};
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
            entry.passFlags = (uint32_t)p | ((uint32_t)query.passType << kForwardPassTypeShift) |
                              (first ? kForwardPassFirst : 0u) | (applicable > 1 ? kForwardPassSeveral : 0u) |
                              ((lightmapped || probes) ? kForwardPassLightmappedOrProbes : 0u);
            loop->entries.push_back(entry);
            first = false;
        }
    }
    CollectProjectors(*context.renderNodes, loop->projectors);

    const GraphicsCaps& caps = GetGraphicsCaps();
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

    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    if (clearCameraFirst)
        camera->Clear(false);
    (void)flags;  // the VR eye set-up it skips comes with the VR device
    camera->FireEvent(opaque ? 10 : 16);

    ForwardShaderRenderLoopScratch* scratch = MORVA_NEW(ForwardShaderRenderLoopScratch, kMemTempJobAlloc)();
    global->CopyTo(scratch->passContext);
    context.Retain();
    scratch->contextRef = &context;
    scratch->firstElement = 0;
    scratch->elementCount = (uint32_t)loop->entries.size();
    scratch->nodeCount = (uint32_t)context.renderNodes->GetNodeCount();
    scratch->queueStart = opaque ? 0 : kRenderQueueFirstTransparent;
    scratch->queueEnd = opaque ? kRenderQueueFirstTransparent : 5000;
    scratch->lastChunk = true;
    GfxDeviceAsyncCommand::ArgScratch* commands[1] = {scratch};
    device->ExecuteAsync(1, &RenderForwardJob, commands, loop, sortFence);
    SyncFence(sortFence);
    MORVA_DELETE(scratch, kMemTempJobAlloc);

    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    camera->FireEvent(opaque ? 11 : 17);
    loop->Release();
}
