/*
 * Draws a scene, or a chosen list of its objects, either into depth with shadow caster passes or
 * with every pass of a replacement shader. Each entry point creates a counted pass object that
 * holds a reference to the scene, fills it with one element per drawable material slot and
 * schedules a sort. Execute then splits the list into chunks and hands them to the device, which
 * is given the sort fence as well. The jobs only read the shared pass; what they change lives in
 * their own scratch, which holds a copy of the shader context. The element list must not change
 * once its sort is scheduled.
 */
#include "Runtime/Camera/RenderLoops/DepthPass.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    enum
    {
        kMaxOpaqueQueue = 2500,
        kElementsPerExtraChunk = 256,
        kStackChunks = 249,
    };

    // Copying the bytes avoids the undefined behaviour of reading a float through an integer
    // pointer. 1.0f gives 0x3F800000.
    uint32_t FloatBits(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // A custom queue of 0 or more wins over the shader's own; a slot with no material, shader or
    // runtime shader counts as 2000 and so as opaque.
    int MaterialQueue(const RenderNodeMaterial& slot)
    {
        if (slot.customRenderQueue >= 0)
            return slot.customRenderQueue;
        const Shader* shader = slot.sharedData != nullptr ? slot.sharedData->shader : nullptr;
        const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        return runtime != nullptr ? runtime->renderQueue : 2000;
    }

    bool IsMirrored(const RenderNode& node) { return (node.transformType & kRenderNodeOddNegativeScale) != 0; }

    // The slot's sub-mesh: the first static-batch sub-mesh plus the slot, clamped to the batch.
    int SlotSubMesh(const RenderNode& node, uint32_t slot)
    {
        // With first sub-mesh 10 and a count of 3, slot 1 gives 11 and slot 5 is held at 12. A
        // count of 0 turns the clamp off, so the slot is added as it is.
        const uint32_t count = node.staticBatchInfo.subMeshCount;
        const uint32_t offset = (count == 0 || slot < count) ? slot : count - 1;
        return (int)(node.staticBatchInfo.firstSubMesh + offset);
    }

    uint64_t NodeSortKey(const RenderNode& node, int subShader, const SharedMaterialData& material, float depth)
    {
        return MakePassSortKey(subShader, IsRenderNodeStaticallyBatched(node), node.meshHandle, depth,
                               (int32_t)material.owner, node.staticBatchInfo.firstSubMesh);
    }

    // Only the third row of the column-major matrix is needed, which is why the indices step by
    // four. The sign is left as the matrix gives it.
    float ViewDepth(const Matrix4x4f& m, const Vector3f& c)
    {
        return m.m_Data[2] * c.x + m.m_Data[6] * c.y + m.m_Data[10] * c.z + m.m_Data[14];
    }

    // The camera the render manager is rendering; without one the device's view.
    Matrix4x4f CurrentWorldToCamera()
    {
        // Read once when the pass is created and stored there, so all chunks draw with the same
        // view even if the current camera changes later.
        if (RenderManager* manager = GetRenderManagerPtr())
            if (Camera* camera = manager->GetCurrentCamera())
                return camera->GetWorldToCameraMatrix();
        if (const GfxDevice* device = GetUncheckedGraphicsDevice())
            return device->GetViewMatrix();
        return Matrix4x4f::identity;
    }

    bool BuildAllowsDynamicBatching()
    {
        // Missing build settings count as permission to batch.
        const BuildSettings* build = GetBuildSettingsPtr();
        return build == nullptr || build->enableDynamicBatching;
    }

    // The depth element of one slot, or false when the slot is not drawn.
    bool MakeDepthElement(const RenderNode& node, uint32_t nodeIndex, uint32_t slot,
                          const ReplacementShaderRecord& replacement, float depth, DepthPassData& out)
    {
        // Object lists bring their own slot numbers, so the slot is checked against the node's
        // materials before it is used as an index.
        if (node.materials == nullptr || (int)slot >= node.materialCount)
            return false;
        const RenderNodeMaterial& entry = node.materials[slot];
        const SharedMaterialData* material = entry.sharedData;
        // Queue 2500 is still drawn and 2501 is not, which keeps later queues out of the depth
        // result.
        if (material == nullptr || MaterialQueue(entry) > kMaxOpaqueQueue)
            return false;
        // A negative index means that no sub-shader fits the replacement, so the slot is left out.
        const int subShader = GetReplacementSubShaderIndexForMaterial(material->shader, replacement, *material);
        if (subShader < 0)
            return false;
        // Without a replacement shader the material's own shader supplies the caster pass. The job
        // looks the pass up again from the shader and sub-shader stored here, so both must come
        // from this same choice.
        Shader* shader = replacement.shader != nullptr ? replacement.shader : material->shader;
        int passIndex = 0;
        if (shader == nullptr || shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
            return false;
        out.passSortKey = NodeSortKey(node, subShader, *material, depth);
        out.nodeIndex = nodeIndex;
        out.subShaderIndex = subShader;
        out.shader = shader;
        out.materialIndex = slot;
        return true;
    }

    // Unlike the depth version this tests neither the queue nor the caster pass, so transparent
    // slots are drawn too. The replacement shader is stored without a null test because both entry
    // points return early when it is missing.
    bool MakeReplacementElement(const RenderNode& node, uint32_t nodeIndex, uint32_t slot,
                                const ReplacementShaderRecord& replacement, float depth, ReplacementPassData& out)
    {
        if (node.materials == nullptr || (int)slot >= node.materialCount)
            return false;
        const SharedMaterialData* material = node.materials[slot].sharedData;
        if (material == nullptr)
            return false;
        const int subShader = GetReplacementSubShaderIndexForMaterial(material->shader, replacement, *material);
        if (subShader < 0)
            return false;
        out.passSortKey = NodeSortKey(node, subShader, *material, depth);
        out.nodeIndex = nodeIndex;
        out.subShaderIndex = subShader;
        out.shader = replacement.shader;
        out.materialIndex = slot;
        out.lodFade = node.lodFade;
        out.sortingKey = node.sortingKey;
        out.sortingGroupKey = (uint32_t)node.sortingGroupKey;
        out.secondaryOrder = node.sortPriority;
        return true;
    }

    // The caller receives the pass's reference and has to see that it is released. The scene
    // reference taken here is given back by the pass destructor, so the nodes outlast the jobs
    // that read them. The reserve is only an estimate; nodes with several materials make the list
    // grow past it.
    template<class Pass>
    Pass* NewPass(SharedRendererScene& scene, size_t reserve)
    {
        Pass* pass = MORVA_NEW(Pass, kMemTempJobAlloc)();
        scene.Retain();
        pass->scene = &scene;
        pass->worldToCamera = CurrentWorldToCamera();
        pass->elements.reserve(reserve);
        return pass;
    }

    template<class Pass, class MakeElement>
    void FillFromScene(Pass& pass, const ReplacementShaderRecord& replacement, bool skipShadowsOnly, MakeElement make)
    {
        const RenderNodeQueue& queue = pass.scene->renderNodeQueue;
        const RenderNode* nodes = queue.GetNodes();
        for (int i = 0; i < queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = nodes[i];
            // Bits 6 and 7 of the flags form one small number, and nodes where it is 3 (0xC0) are
            // passed over when skipShadowsOnly is set.
            if (skipShadowsOnly && ((node.rendererFlags >> 6) & 3u) == 3u)
                continue;
            // One depth, taken at the centre of the bounds, serves all material slots of the node.
            const float depth = ViewDepth(pass.worldToCamera, node.worldAABB.GetCenter());
            for (int j = 0; j < node.materialCount; ++j)
            {
                typename decltype(pass.elements)::value_type element;
                if (make(node, (uint32_t)i, (uint32_t)j, replacement, depth, element))
                    pass.elements.push_back(element);
            }
        }
    }

    template<class Pass, class MakeElement>
    void FillFromObjects(Pass& pass, const dynamic_array<RenderObjectData>& objects,
                         const ReplacementShaderRecord& replacement, MakeElement make)
    {
        const RenderNodeQueue& queue = pass.scene->renderNodeQueue;
        const RenderNode* nodes = queue.GetNodes();
        const uint32_t nodeCount = (uint32_t)queue.GetNodeCount();
        for (const RenderObjectData& object : objects)
        {
            // An object whose node index lies beyond the queue is dropped here, before it can be
            // used to index the nodes.
            if (object.nodeIndex >= nodeCount)
                continue;
            typename decltype(pass.elements)::value_type element;
            // The sort depth is the distance the caller stored in the object; no view depth is
            // computed on this path.
            if (make(nodes[object.nodeIndex], object.nodeIndex, object.materialIndex, replacement, object.sortDistance,
                     element))
                pass.elements.push_back(element);
        }
    }

    // The casts are unchecked, so this callback may only be paired with a DepthPass and with the
    // scratch type that Execute creates.
    void DepthJob(GfxDeviceAsyncCommand::ArgScratch* command, void* userData)
    {
        RenderDepthPassJob(*static_cast<DepthOrReplacementPassScratch*>(command), *static_cast<const DepthPass*>(userData));
    }

    void ReplacementJob(GfxDeviceAsyncCommand::ArgScratch* command, void* userData)
    {
        RenderReplacementPassJob(*static_cast<DepthOrReplacementPassScratch*>(command),
                                 *static_cast<const ReplacementPass*>(userData));
    }

    // The chunks of the sorted list through the device, then every scratch and the pass
    // released; the pointer array stays on the stack for the common chunk counts.
    void Execute(ThreadSharedObject& pass, uint32_t count, const JobFence& sortFence, GfxAsyncSetupFunction job,
                 const ShaderPassContext& passContext)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device == nullptr)
        {
            // The sort may still be working on the pass's elements, so it has to finish before the
            // release can free them.
            SyncFence(const_cast<JobFence&>(sortFence));
            pass.Release();
            return;
        }
        dynamic_array<uint32_t> bounds(kMemTempAlloc);
        // Fills bounds with one entry more than there are chunks, so chunk c covers bounds[c] up
        // to bounds[c + 1].
        const int chunks = SplitPassChunks(count, GetPassJobCount(*device, passContext), bounds);
        GfxDeviceAsyncCommand::ArgScratch* stackArray[kStackChunks];
        GfxDeviceAsyncCommand::ArgScratch** scratches = stackArray;
        if (chunks > kStackChunks)
            scratches = static_cast<GfxDeviceAsyncCommand::ArgScratch**>(
                MORVA_MALLOC(kMemTempAlloc, sizeof(GfxDeviceAsyncCommand::ArgScratch*) * (size_t)chunks));
        for (int c = 0; c < chunks; ++c)
        {
            // Each chunk gets its own context copy because the jobs change keywords and LOD fade
            // values, which would clash if chunks running side by side shared them.
            DepthOrReplacementPassScratch* scratch = MORVA_NEW(DepthOrReplacementPassScratch, kMemTempJobAlloc)();
            passContext.CopyTo(scratch->passContext);
            scratch->firstElement = bounds[(size_t)c];
            scratch->elementCount = bounds[(size_t)c + 1] - bounds[(size_t)c];
            scratches[c] = scratch;
        }
        // The scratches are deleted and the pass reference is dropped as soon as this returns, so
        // ExecuteAsync must by then be done with them or hold what it still needs.
        device->ExecuteAsync(chunks, job, scratches, &pass, sortFence);
        for (int c = 0; c < chunks; ++c)
            MORVA_DELETE(static_cast<DepthOrReplacementPassScratch*>(scratches[c]), kMemTempJobAlloc);
        if (scratches != stackArray)
            MORVA_FREE(kMemTempAlloc, scratches);
        // Comes last because sortFence is a member of this pass and may go away with it.
        pass.Release();
    }

    // Takes over the caller's reference: an empty pass is released here, any other by Execute.
    void RunDepthPass(DepthPass* pass, int options, ShaderPassContext& passContext)
    {
        if (pass->elements.empty())
        {
            pass->Release();
            return;
        }
        const QualitySettings* quality = GetQualitySettingsPtr();
        pass->shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
        // Batching needs the build setting, bit 0 of the options clear and rendering that is not
        // jobified; options 1 therefore turns it off, and so does 3.
        pass->dynamicBatching = BuildAllowsDynamicBatching() && (options & 1) == 0 && !passContext.jobifiedRendering;
        pass->shadowCasterKeywords = true;
        const uint32_t count = (uint32_t)pass->elements.size();
        // The sort works directly on the vector's storage, so adding elements after this point
        // could move the memory under it.
        ScheduleSortDepthPass(pass->elements.data(), (int)count, pass->sortFence);
        Execute(*pass, count, pass->sortFence, &DepthJob, passContext);
    }

    // Owns the pass reference in the same way as RunDepthPass, but has no options that could turn
    // batching off.
    void RunReplacementPass(ReplacementPass* pass, ShaderPassContext& passContext)
    {
        if (pass->elements.empty())
        {
            pass->Release();
            return;
        }
        pass->dynamicBatching = BuildAllowsDynamicBatching() && !passContext.jobifiedRendering;
        const uint32_t count = (uint32_t)pass->elements.size();
        ScheduleSortReplacementPass(pass->elements.data(), (int)count, pass->sortFence);
        Execute(*pass, count, pass->sortFence, &ReplacementJob, passContext);
    }
}

// [SECTION] Records
DepthPass::DepthPass() : ThreadSharedObject(kMemTempJobAlloc), elements(kMemTempJobAlloc)
{
}

DepthPass::~DepthPass()
{
    // Gives back the reference NewPass took; a pass that never got a scene has nothing to release.
    if (scene != nullptr)
        scene->Release();
}

ReplacementPass::ReplacementPass() : ThreadSharedObject(kMemTempJobAlloc), elements(kMemTempJobAlloc)
{
}

ReplacementPass::~ReplacementPass()
{
    if (scene != nullptr)
        scene->Release();
}

void DepthOrReplacementPassScratch::ReleaseResources()
{
    // The scratch does not own the device. With the pointer cleared, a job falls back to
    // GetGraphicsDevice.
    device = nullptr;
}

// [SECTION] Keys and chunks
uint64_t MakePassSortKey(int subShaderIndex, bool staticallyBatched, int32_t meshSortID, float depth,
                         int32_t materialID, uint32_t firstSubMesh)
{
    // Static batches are grouped by the low 14 bits of their mesh ID, while all other nodes share
    // 0x3FFF, the largest value, and are ordered by depth next.
    const uint64_t batch = staticallyBatched ? ((uint64_t)(uint32_t)meshSortID & 0x3FFFu) : 0x3FFFu;
    // From the top: 8 bits of sub-shader, 14 of batch, 10 of depth, 8 of material, 8 of sub-mesh,
    // 16 of mesh. The depth bits are the sign, the exponent and one mantissa bit, so depths are
    // compared coarsely: 1.0 up to just under 1.5 gives 254, 1.5 gives 255 and 2.0 gives 256. Each
    // part is masked to its width, so an oversized ID wraps instead of spilling into its
    // neighbour.
    return ((uint64_t)((uint32_t)subShaderIndex & 0xFFu) << 56) | (batch << 42) |
           ((uint64_t)(FloatBits(depth) >> 22) << 32) | ((uint64_t)(((uint32_t)materialID >> 1) & 0xFFu) << 24) |
           ((uint64_t)(firstSubMesh & 0xFFu) << 16) | ((uint64_t)(uint32_t)meshSortID & 0xFFFFu);
}

int SplitPassChunks(uint32_t n, int jobCount, dynamic_array<uint32_t>& bounds)
{
    uint32_t count = jobCount < 1 ? 1u : (uint32_t)jobCount;
    // Every 256 elements allow one more chunk, so short lists are not spread over many jobs. 600
    // elements with 8 jobs give 3 chunks with bounds 0, 200, 400, 600. The + 1 keeps the count
    // above 0, so an empty list yields one empty chunk and no division by zero.
    count = std::min(count, n / kElementsPerExtraChunk + 1);
    const uint32_t size = n / count;
    bounds.resize_without_fill(count + 1);
    for (uint32_t i = 0; i < count; ++i)
        bounds[i] = i * size;
    // The last chunk takes the remainder: 1000 elements in 3 chunks give bounds 0, 333, 666, 1000.
    bounds[count] = n;
    return (int)count;
}

int GetPassJobCount(const GfxDevice& device, const ShaderPassContext& passContext)
{
    // Without jobified rendering everything stays in one chunk; with it, a device that reports no
    // parallel jobs still gets one.
    return passContext.jobifiedRendering ? std::max(1, device.GetParallelRenderJobCount()) : 1;
}

// [SECTION] Passes
void RenderDepthPassForScene(SharedRendererScene& scene, const ReplacementShaderRecord& replacement, int options,
                             ShaderPassContext& passContext)
{
    const int nodes = scene.renderNodeQueue.GetNodeCount();
    if (nodes == 0)
        return;
    DepthPass* pass = NewPass<DepthPass>(scene, (size_t)nodes);
    FillFromScene(*pass, replacement, true, &MakeDepthElement);
    RunDepthPass(pass, options, passContext);
}

void RenderDepthPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedRendererScene& scene,
                               const ReplacementShaderRecord& replacement, int options, ShaderPassContext& passContext)
{
    // Returns before a pass is created, so there is no reference to release.
    if (objects.empty())
        return;
    DepthPass* pass = NewPass<DepthPass>(scene, objects.size());
    FillFromObjects(*pass, objects, replacement, &MakeDepthElement);
    RunDepthPass(pass, options, passContext);
}

void RenderReplacementPassForScene(SharedRendererScene& scene, Shader* replacementShader, const char* tagName,
                                   ShaderPassContext& passContext)
{
    const int nodes = scene.renderNodeQueue.GetNodeCount();
    if (nodes == 0 || replacementShader == nullptr)
        return;
    // A null tag name becomes tag ID 0.
    const ReplacementShaderRecord replacement = {replacementShader,
                                                 tagName != nullptr ? (int32_t)Pictrix::GetShaderTagID(tagName) : 0};
    ReplacementPass* pass = NewPass<ReplacementPass>(scene, (size_t)nodes);
    FillFromScene(*pass, replacement, false, &MakeReplacementElement);
    RunReplacementPass(pass, passContext);
}

void RenderReplacementPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedRendererScene& scene,
                                     const ReplacementShaderRecord& replacement, ShaderPassContext& passContext)
{
    if (objects.empty() || replacement.shader == nullptr)
        return;
    ReplacementPass* pass = NewPass<ReplacementPass>(scene, objects.size());
    FillFromObjects(*pass, objects, replacement, &MakeReplacementElement);
    RunReplacementPass(pass, passContext);
}

// [SECTION] Jobs
void RenderDepthPassJob(DepthOrReplacementPassScratch& scratch, const DepthPass& pass)
{
    // The view matrix, bias and keywords are set again by each chunk because no chunk can count on
    // state left by another.
    GfxDevice& device = scratch.device != nullptr ? *scratch.device : GetGraphicsDevice();
    const RenderNodeQueue& queue = pass.scene->renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    ShaderPassContext& context = scratch.passContext;
    RenderNodeBatcher batcher(&queue, nodes, pass.dynamicBatching);
    LODFadeTracker::SetLODFadeParameters(context, 0.0f);
    device.SetViewMatrix(pass.worldToCamera);
    // Clears any bias left over from shadow rendering, so the caster pass writes depth that is not
    // offset.
    device.GetBuiltinParamValues().GetVector(kShaderVecLightShadowBias) = BuiltinVector{0.0f, 0.0f, 0.0f, 0.0f};
    if (pass.shadowCasterKeywords)
        SetShadowKeywords(context, kLightDirectional, kShadowHard, pass.shadowProjection, false, false);

    DrawKey previous = {};
    bool havePrevious = false, passValid = false;
    const uint32_t end = scratch.firstElement + scratch.elementCount;
    for (uint32_t e = scratch.firstElement; e < end; ++e)
    {
        // The material needs no null test because MakeDepthElement dropped slots without one.
        const DepthPassData& element = pass.elements[(size_t)e];
        const RenderNode& node = nodes[element.nodeIndex];
        const SharedMaterialData* material = node.materials[element.materialIndex].sharedData;
        int passIndex = 0;
        const Pictrix::Pass* caster = element.shader->GetShadowCasterPass(element.subShaderIndex, passIndex);
        const DrawKey key = {material, element.shader, caster,
                             MakeDrawKeyFlags(element.subShaderIndex, IsMirrored(node), node.lodFade), 0, nullptr};
        LODFadeTracker::SetLODFadeParameters(context, node.lodFade);
        // The first element has no predecessor and counts as different, so a pass is applied
        // before anything is drawn.
        const int difference = havePrevious ? CompareDrawKeys(previous, key) : 1;
        if (difference != 0)
        {
            // The waiting nodes belong to the old key, so they must be drawn before the mirroring,
            // keywords and pass change below; otherwise they would be drawn with the new state.
            batcher.FlushForKeyChange(difference);
            previous = key;
            havePrevious = true;
            LODFadeTracker::SetLODFadeKeywords(context, node.lodFade);
            RenderNodeBatcher::SetMirrored(device, IsMirrored(node));
            // The result holds for the whole run of equal keys: if the pass cannot be applied, the
            // elements that follow with the same key are skipped without another attempt.
            passValid = caster != nullptr && batcher.ApplyPass(context, *material, *element.shader,
                                                               element.subShaderIndex, passIndex, node.batchKeys[0],
                                                               false);
        }
        if (passValid)
            batcher.Add(element.nodeIndex, SlotSubMesh(node, element.materialIndex));
    }
    // No key change follows the last run, so it is left to End to finish it. The draw and flush
    // counts are read only afterwards.
    batcher.End();
    context.keywords.Disable(GetOrCreateKeyword("INSTANCING_ON"));
    scratch.drawCalls = batcher.GetDrawCallCount();
    for (int r = 0; r < 16; ++r)
        scratch.keyChangeFlushes[r] = batcher.GetKeyChangeFlushCount(r);
}

void RenderReplacementPassJob(DepthOrReplacementPassScratch& scratch, const ReplacementPass& pass)
{
    GfxDevice& device = scratch.device != nullptr ? *scratch.device : GetGraphicsDevice();
    const RenderNodeQueue& queue = pass.scene->renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    ShaderPassContext& context = scratch.passContext;
    RenderNodeBatcher batcher(&queue, nodes, pass.dynamicBatching);
    device.SetViewMatrix(pass.worldToCamera);
    const uint32_t end = scratch.firstElement + scratch.elementCount;
    for (uint32_t e = scratch.firstElement; e < end; ++e)
    {
        const ReplacementPassData& element = pass.elements[(size_t)e];
        const RenderNode& node = nodes[element.nodeIndex];
        const SharedMaterialData* material = node.materials[element.materialIndex].sharedData;
        const Pictrix::RuntimeShader* runtime = element.shader->GetRuntimeShader();
        // Tested again per element since the job uses the sub-shader index to index the runtime
        // shader directly.
        if (material == nullptr || runtime == nullptr || element.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        LODFadeTracker::SetLODFadeParameters(context, element.lodFade);
        // The fade keywords are set before ApplyPass, which receives the context that holds them.
        LODFadeTracker::SetLODFadeKeywords(context, element.lodFade);
        RenderNodeBatcher::SetMirrored(device, IsMirrored(node));
        const int subMesh = SlotSubMesh(node, element.materialIndex);
        const int passes = runtime->GetSubShader(element.subShaderIndex).GetPassCount();
        // Each element goes through all its passes before the next one starts, and each draw is
        // issued singly, so the sorted order is kept exactly. A pass that cannot be applied is
        // skipped and the others still draw.
        for (int p = 0; p < passes; ++p)
            if (batcher.ApplyPass(context, *material, *element.shader, element.subShaderIndex, p, node.batchKeys[0],
                                  true))
                batcher.DrawSingle(element.nodeIndex, subMesh, false, 0);
    }
    batcher.End();
    context.keywords.Disable(GetOrCreateKeyword("INSTANCING_ON"));
    scratch.drawCalls = batcher.GetDrawCallCount();
}
