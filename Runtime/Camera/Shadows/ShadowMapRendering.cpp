// [SECTION] Drawing a light's shadow map from its finished job: the map's texture, the
// light's shader values, the passes (cascade tiles, cube faces or the spot frustum) between
// the light's command buffers, and the caster draws of each pass.
#include "Runtime/Camera/Shadows/ShadowMapJob.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/BillboardCameraParams.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    enum
    {
        // Target size for one command, not a cap: when the device offers fewer parallel commands
        // than the ranges call for, each command takes more than this.
        kRangesPerCommand = 128,
        kStereoInstancingKeyword = 29,  // "STEREO_INSTANCING_ON"
        kStereoMultiviewKeyword = 30,   // "STEREO_MULTIVIEW_ON"
        kInstancingKeyword = 25,        // "INSTANCING_ON"
        // Counted in bytes, not keys: a CasterKey takes 16 bytes, so the stack array holds 1999 /
        // 16 = 124 of them.
        kStackKeyBytes = 1999,
    };

    BuiltinVector Vec(float x, float y, float z, float w) { return BuiltinVector{x, y, z, w}; }

    void SetPassMatrices(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
    {
        // The projection first: the view-projection product is made from it.
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        SetDeviceClipPlanes(device);
    }

    // Billboards turn to the light while its passes draw.
    void SetBillboardLightParams(BillboardCameraParamsScope& scope, const Matrix4x4f& view, const Vector3f& position)
    {
        scope.Set(false, view, position);
    }

    // All four conditions must hold. It reads shadowType, which the job fills in, so call it only
    // after the fence has been waited for. RenderShadowMap uses the result to enlarge a
    // directional light's normal bias.
    bool SoftShadowsFiltered(const ShadowMapJobHeader& job)
    {
        return job.shadowType == kShadowSoft && GetGraphicsCaps().shaderLevel >= 30 && job.tierCascades &&
               AreSoftShadowsEnabled(job.qualityShadows, job.qualityShadowDistance);
    }

    // The scratches of the passes: per pass min(parallel commands, ranges / 128 rounded up)
    // commands, the ranges split evenly, the last taking the remainder.
    void MakeScratches(const ShadowMapJobHeader& job, const ShaderPassContext& context, int passCount,
                       dynamic_array<ShadowMapJobHeaderScratch*>& out)
    {
        GfxDevice& device = GetGraphicsDevice();
        const int ranges = (int)job.casterRanges.size();
        const int parallel = context.jobifiedRendering ? device.GetParallelRenderJobCount() : 1;
        // Rounds up, then clamps to 1..parallel. With 300 ranges, (300 + 127) / 128 gives 3
        // commands; with only 2 parallel commands it becomes 2 of 150 ranges each. The lower bound
        // of 1 also keeps the division below away from zero.
        int perPass = (ranges + kRangesPerCommand - 1) / kRangesPerCommand;
        perPass = perPass < parallel ? perPass : parallel;
        perPass = perPass < 1 ? 1 : perPass;
        const BuildSettings* build = GetBuildSettingsPtr();
        // Dynamic batching is left to the single-command path; with jobified rendering it is off
        // whatever the build settings say. Absent build settings count as enabled.
        const bool batching = !context.jobifiedRendering && (build == nullptr || build->enableDynamicBatching);
        const int each = ranges / perPass;
        // Every pass gets the complete set of ranges, not just the ones it will draw;
        // DrawShadowCasters picks those out by the scratch's pass number.
        for (int pass = 0; pass < passCount; ++pass)
            for (int c = 0; c < perPass; ++c)
            {
                ShadowMapJobHeaderScratch* scratch = MORVA_NEW(ShadowMapJobHeaderScratch, kMemTempJobAlloc)();
                scratch->dynamicBatching = batching;
                scratch->pass = pass;
                // With 301 ranges and 3 commands, each is 100, so the slices are 0-99, 100-199 and
                // 200-300.
                const int first = c * each, end = c == perPass - 1 ? ranges : first + each;
                for (int r = first; r < end; ++r)
                    scratch->ranges.push_back(job.casterRanges[(size_t)r]);
                out.push_back(scratch);
            }
    }

    // Callback handed to ExecuteAsync by IssuePass: the command is one scratch from MakeScratches
    // and userData is the job, so both must outlive the call. sRGB conversion is off while the
    // casters draw, and the previous setting is put back afterwards.
    void RunShadowCasterBatch(GfxDeviceAsyncCommand::ArgScratch* command, void* userData)
    {
        ShadowMapJobHeaderScratch& scratch = *static_cast<ShadowMapJobHeaderScratch*>(command);
        GfxDevice& device = GetGraphicsDevice();
        const bool srgb = device.GetSRGBWrite();
        device.SetSRGBWrite(false);
        DrawShadowCasters(scratch, *static_cast<const ShadowMapJobHeader*>(userData));
        device.SetSRGBWrite(srgb);
    }

    // The commands of one pass (a cascade or a face), one after another, each with the
    // caller's pass context as the light's buffers left it, without the stereo keywords and
    // the command-buffer flag.
    void IssuePass(ShadowMapJobHeader& job, const ShaderPassContext& context,
                   dynamic_array<ShadowMapJobHeaderScratch*>& scratches, int pass)
    {
        dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> commands(kMemTempAlloc);
        for (ShadowMapJobHeaderScratch* scratch : scratches)
            if (scratch->pass == pass)
            {
                // Copied here rather than in MakeScratches because the light's command buffers for
                // this pass run just before and may have changed the context. The keyword changes
                // below touch only the scratch's copy, so the caller's context keeps its own.
                context.CopyTo(scratch->passContext);
                scratch->passContext.keywords.Disable(kStereoInstancingKeyword);
                scratch->passContext.keywords.Disable(kStereoMultiviewKeyword);
                scratch->passContext.stencilStateAllowed = false;
                commands.push_back(scratch);
            }
        if (commands.empty())
            return;
        // The empty fence means there is nothing more to wait for: RenderShadowMap has already
        // waited for the job whose results these commands read.
        GetGraphicsDevice().ExecuteAsync((int)commands.size(), &RunShadowCasterBatch, commands.data(), &job, JobFence());
    }

    void ClearMap(GfxDevice& device)
    {
        device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    }

    // Tests the node's world bounds against the first four planes of the face's frustum, taken as
    // its sides. The other two are left out, so distance along the face's view does not reject a
    // node here. A node crossing a face edge can be seen by several faces and is then drawn into
    // each.
    bool RangeSeenByFace(const ShadowCasterRange& range, const Matrix4x4f& viewProjection)
    {
        Vector4f planes[6];
        ExtractProjectionPlanes(viewProjection, planes);
        Plane sides[4];
        for (int i = 0; i < 4; ++i)
            sides[i] = Plane(Vector3f(planes[i].x, planes[i].y, planes[i].z), planes[i].w);
        return AABBIntersectsPlanes(*range.nodeBounds, sides, 4);
    }

    // Sort record: item indexes the job's casterItems, range indexes the scratch's own ranges
    // rather than the job's. Keeping the range lets the draw loop get back to the node without
    // searching.
    struct CasterKey
    {
        uint64_t key;
        int32_t item;
        int32_t range;
    };

    struct CompareCasterKeys
    {
        bool operator()(const CasterKey& a, const CasterKey& b) const
        {
            // Equal keys fall back to the item index, so the draw order is the same each time for
            // the same input.
            return a.key != b.key ? a.key < b.key : a.item < b.item;
        }
    };

    // Computes just the z and w rows of the column-major product (elements 2, 6, 10, 14 and 3, 7,
    // 11, 15). A w of 0 yields depth 0 instead of a division by zero.
    float NodeDepth(const Matrix4x4f& viewProjection, const Vector3f& p)
    {
        const Matrix4x4f& m = viewProjection;
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return w != 0.0f ? z / w : 0.0f;
    }

    uint32_t ShaderSortBits(const Shader* shader)
    {
        return shader != nullptr ? (uint32_t)shader->GetInstanceID() : 0u;
    }
}

// Works in three steps: count the items of the selected ranges, build and sort their keys, then
// walk them in order and feed the batcher, changing device state only where neighbours differ. The
// view, projection and bias vector are read from the device, so the pass must have set them before
// this runs.
void DrawShadowCasters(ShadowMapJobHeaderScratch& scratch, const ShadowMapJobHeader& job)
{
    GfxDevice& device = GetGraphicsDevice();
    const RenderNodeQueue& queue = *job.casterQueue;
    const RenderNode* nodes = queue.GetNodes();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    Matrix4x4f viewProjection = device.GetDeviceProjectionMatrix();
    // Projection times view, in that order. It uses the device's own projection, so the depths in
    // the sort keys follow the device's depth convention.
    viewProjection *= savedView;

    // The items of the selected ranges with their keys, sorted.
    const uint32_t cascadeBit = 1u << (scratch.pass & 31);
    // Directional lights go by the cascade bit, for example pass 2 tests mask bit 4. Point lights
    // ignore the mask and test the face's frustum, and other lights look at bit 0 alone.
    auto selected = [&](const ShadowCasterRange& range) {
        if (job.lightType == kLightDirectional)
            return (range.cascadeMask & cascadeBit) != 0;
        if (job.lightType == kLightPoint)
            return RangeSeenByFace(range, viewProjection);
        return (range.cascadeMask & 1u) != 0;
    };
    // The count sizes the key buffer and the fill loop below writes without a bounds check, so
    // both loops must apply the same selection.
    size_t count = 0;
    for (const ShadowCasterRange& range : scratch.ranges)
        count += selected(range) ? (size_t)(range.endItem - range.firstItem) : 0u;
    // Returns before any device state has been touched, so there is nothing to restore.
    if (count == 0)
        return;
    // Small sets keep their keys on the stack.
    CasterKey stackKeys[kStackKeyBytes / sizeof(CasterKey)];
    dynamic_array<CasterKey> heapKeys(kMemTempAlloc);
    CasterKey* keys = stackKeys;
    // From 125 items on, the keys move to the heap array. It is resized without filling because
    // the loop below writes each entry before the sort reads it.
    if (count > sizeof(stackKeys) / sizeof(stackKeys[0]))
    {
        heapKeys.resize_without_fill(count);
        keys = heapKeys.data();
    }
    size_t filled = 0;
    for (int r = 0; r < (int)scratch.ranges.size(); ++r)
    {
        const ShadowCasterRange& range = scratch.ranges[(size_t)r];
        if (!selected(range))
            continue;
        const RenderNode& node = nodes[range.nodeIndex];
        // Bits 6 and 7 of the flags hold a two-bit value, and 2 means two-sided: flags of 0x80
        // give (0x80 >> 6) & 3 = 2. The result travels in bit 63 of the key, where the draw loop
        // reads it back.
        const bool twoSided = ((node.rendererFlags >> 6) & 3u) == 2u;
        const float depth = NodeDepth(viewProjection, node.worldAABB.m_Center);
        for (int i = range.firstItem; i < range.endItem; ++i)
        {
            const ShadowCasterItem& item = job.casterItems[(size_t)i];
            const uint64_t key = MakeShadowCasterSortKey(depth, item.subMeshIndex, IsRenderNodeStaticallyBatched(node),
                                                         node.staticBatchInfo.firstSubMesh, (uint16_t)node.batchKeys[1],
                                                         ShaderSortBits(item.shader), twoSided);
            keys[filled++] = CasterKey{key, i, r};
        }
    }
    RenderSort(keys, keys + filled, (intptr_t)filled, CompareCasterKeys());

    RenderNodeBatcher batcher(&queue, nodes, scratch.dynamicBatching);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The vector the pass has set up is copied so it can be put back at the end. The second
    // version differs only in z, the normal bias, and serves renderers without normals.
    const BuiltinVector withNormalBias = values.GetVector(kShaderVecLightShadowBias);
    BuiltinVector withoutNormalBias = withNormalBias;
    withoutNormalBias.z = 0.0f;
    bool normalBiasOn = true;

    // Bits 40 to 63 of the key: the two-sided flag and the shader bits. Items that differ only in
    // batching key, sub-mesh or depth have equal upper bits, so those differences do not force a
    // flush by themselves.
    const uint64_t kUpperBits = ~((1ull << 40) - 1);
    uint64_t lastUpper = ~0ull;
    bool lastMirrored = false, lastTwoSided = false, first = true;
    int32_t lastSheet = 0;
    const ShadowCasterItem* lastItem = nullptr;
    bool passValid = false;
    for (size_t k = 0; k < filled; ++k)
    {
        const CasterKey& entry = keys[k];
        const ShadowCasterRange& range = scratch.ranges[(size_t)entry.range];
        const ShadowCasterItem& item = job.casterItems[(size_t)entry.item];
        const RenderNode& node = nodes[range.nodeIndex];
        const bool mirrored = (node.transformType & kRenderNodeOddNegativeScale) != 0;
        const bool twoSided = (entry.key >> 63) != 0;
        const uint64_t upper = entry.key & kUpperBits;
        // Renderers of kind 1 (particles, trails, lines) have no normals to push along.
        const bool useNormalBias = ((node.rendererFlags >> 2) & 0xFu) != 1u;
        // Nodes already handed to the batcher belong to the previous state, so they are flushed
        // before the bias vector, cull mode or pass changes below. Mirrored nodes are kept apart
        // from the others because their triangles wind the opposite way.
        bool flush = first || upper != lastUpper || mirrored != lastMirrored || useNormalBias != normalBiasOn;
        if (!flush && node.propertySheetKeys[0] != lastSheet)
            flush = true;
        if (flush)
            batcher.Flush(kBatchFlushStateChange);
        if (useNormalBias != normalBiasOn)
        {
            values.GetVector(kShaderVecLightShadowBias) = useNormalBias ? withNormalBias : withoutNormalBias;
            normalBiasOn = useNormalBias;
        }
        // Two-sidedness is bit 63 of the upper bits, so a change here has already caused a flush
        // above.
        if (first || twoSided != lastTwoSided)
            device.SetForceCullMode(twoSided ? 0 : -1);
        // Shader, sub-shader and material are compared directly as well, since equal upper bits
        // hold just 23 bits of the shader's identifier and say nothing about the material.
        const bool newPass = first || lastItem == nullptr || item.material != lastItem->material ||
                             item.shader != lastItem->shader || item.subShaderIndex != lastItem->subShaderIndex ||
                             upper != lastUpper;
        if (newPass)
        {
            int passIndex = 0;
            // The order of the tests matters: null checks come first, and GetShadowCasterPass
            // fills in passIndex before ApplyPass uses it. The result stays in passValid, so when
            // a pass fails, the following items sharing it are skipped too until the next new
            // pass.
            passValid = item.shader != nullptr && item.material != nullptr &&
                        item.shader->GetShadowCasterPass(item.subShaderIndex, passIndex) != nullptr &&
                        batcher.ApplyPass(scratch.passContext, *item.material, *item.shader, item.subShaderIndex,
                                          passIndex, node.batchKeys[0], false);
        }
        // The draw callbacks set each node's transform type and with it the winding.
        if (passValid)
            batcher.Add((uint32_t)range.nodeIndex, item.subMeshIndex);
        first = false;
        lastUpper = upper;
        lastMirrored = mirrored;
        lastTwoSided = twoSided;
        lastSheet = node.propertySheetKeys[0];
        // Points into the job's casterItems, which stays unchanged here because the job is const.
        lastItem = &item;
    }
    // Ends the batcher before the bias vector, cull mode and matrices are restored, so its last
    // nodes still belong to the state they were added under.
    batcher.End();
    // Puts the normal bias back even if the last item had it switched off; the next command of the
    // same pass takes its starting vector from here.
    values.GetVector(kShaderVecLightShadowBias) = withNormalBias;
    device.SetForceCullMode(-1);
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    scratch.passContext.keywords.Disable(kInstancingKeyword);
}

RenderTexture* RenderShadowMap(ShadowMapJobHeader& job, ShaderPassContext& context, uint32_t renderTargetFlags)
{
    (void)renderTargetFlags;
    GfxDevice* devicePtr = GetUncheckedGraphicsDevice();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (devicePtr == nullptr || pool == nullptr || job.lightData == nullptr)
        return nullptr;
    GfxDevice& device = *devicePtr;
    // The texture is requested before waiting for the job, so its setup can overlap with the job's
    // work. That is possible because the size, cube flag and format are settled before the job is
    // scheduled.
    RenderTexture* map = pool->GetTempBuffer(job.mapWidth, job.mapHeight, 2, job.colorFormat,
                                             job.isCubeMap ? RenderBufferManager::kCreateCubeMap : 0u, 1, 0, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    // Reads the shadow type from the light data because the job's own copy is not ready until the
    // fence below has been waited for.
    map->SetFilterMode(job.colorFormat == 3 && (job.tierCascades || job.lightData->m_Shadows.m_Type == kShadowSoft) ? 1 : 0);
    map->ApplySettings();
    // On failure the temporary goes back to the pool. The job may still be running at this point,
    // and the header's destructor is what waits for it.
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }

    // The caster lists, light values and matrices are written by the job, so none of them may be
    // read above this line.
    SyncFence(job.fence);
    if (job.casterRanges.empty())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }
    const SharedLightData& light = *job.lightData;
    RenderNodeQueue& queue = *job.casterQueue;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Vector3f& position = job.lightPosition;
    // OpenGL clip depth spans -1 to 1, twice the length of the 0 to 1 range elsewhere, so the same
    // bias needs twice the value: 0.05 becomes 0.1.
    const float depthScale = IsOpenGLRenderer(device.GetRendererCode()) ? 2.0f : 1.0f;
    // In the position vector w is 0 for a direction and 1 for a point in space. The bias is set
    // here just for point lights, whose six faces share one value; the other types set theirs once
    // their matrices are known.
    switch (job.lightType)
    {
        case kLightDirectional:
            values.GetVector(kShaderVecWorldSpaceLightPos0) = Vec(job.lightAxes[2].x, job.lightAxes[2].y, job.lightAxes[2].z, 0.0f);
            break;
        case kLightPoint:
            values.GetVector(kShaderVecWorldSpaceLightPos0) = Vec(position.x, position.y, position.z, 1.0f);
            // Stores the reciprocal of the range in w: a range of 10 gives 0.1, and a range of
            // zero or less gives 0 rather than a division by zero.
            values.GetVector(kShaderVecLightPositionRange) =
                Vec(position.x, position.y, position.z, job.lightRange > 0.0f ? 1.0f / job.lightRange : 0.0f);
            values.GetVector(kShaderVecLightShadowBias) = Vec(job.bias * depthScale, 0.0f, 0.0f, 0.0f);
            break;
        default:
            values.GetVector(kShaderVecWorldSpaceLightPos0) = Vec(position.x, position.y, position.z, 1.0f);
            break;
    }

    const int passCount = job.lightType == kLightDirectional ? job.cascadeCount : job.lightType == kLightPoint ? 6 : 1;
    dynamic_array<ShadowMapJobHeaderScratch*> scratches(kMemTempAlloc);
    MakeScratches(job, context, passCount, scratches);
    const int commandCount = (int)scratches.size();

    const bool savedWinding = device.GetInvertCulling();
    device.SetInvertCulling(job.lightType == kLightPoint);
    // Saves the plain projection, not the device one, because SetProjectionMatrix takes the plain
    // form when it is restored.
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    BillboardCameraParamsScope billboards(context.keywords, values);

    if (job.lightType == kLightDirectional)
    {
        // The cascades are tiles of one texture, so it is activated and cleared once, before the
        // loop; clearing inside the loop would wipe the tiles already drawn.
        RenderTexture::SetActive(map);
        ClearMap(device);
        ExecuteLightCommandBuffers(light, kLightEventBeforeShadowMap, 0, context, queue);
        const float normalScale = SoftShadowsFiltered(job) ? 2.5f : 1.0f;
        for (int k = 0; k < job.cascadeCount; ++k)
        {
            const ShadowCascadeInfo& cascade = job.cascades[k];
            // An invalid cascade is skipped together with its per-pass command buffers, and its
            // tile gets no casters. The later cascades keep their own tiles, because the tile
            // position comes from k.
            if (!cascade.valid)
                continue;
            SetPassMatrices(device, cascade.projection, cascade.worldToLight);
            SetBillboardLightParams(billboards, cascade.worldToLight, position);
            // The depth scale of the projection just set turns a world-space bias into clip depth,
            // so this must follow SetPassMatrices. With bias 0.05 and p22 -0.01 the x value is
            // 0.0005. Its sign follows the device's depth direction, so no reversedDepth test is
            // needed here.
            const float p22 = device.GetDeviceProjectionMatrix().Get(2, 2);
            // The larger texel side is used so the normal offset covers both directions. For
            // example, normal bias 0.4, filtered scale 2.5 and a texel of 0.02 units give an
            // offset of 0.02.
            const float texel = cascade.texelSizeX > cascade.texelSizeY ? cascade.texelSizeX : cascade.texelSizeY;
            values.GetVector(kShaderVecLightShadowBias) = Vec(-(job.bias * p22), 1.0f, job.normalBias * normalScale * texel, 0.0f);
            // Fills the grid row by row: with 2 columns, cascade 3 lands in column 1, row 1, so
            // 1024-pixel tiles put it at (1024, 1024). The cascade's world-to-shadow matrix
            // addresses the same tile, so the two layouts must agree.
            const int column = k % job.cascadeColumns, row = k / job.cascadeColumns;
            const RectInt tile{column * job.tileWidth, row * job.tileHeight, job.tileWidth, job.tileHeight};
            device.SetViewport(tile);
            // One cascade: its outer texel ring keeps the cleared depth, so lookups clamped
            // to the edge stay unshadowed.
            if (job.cascadeCount == 1)
                device.SetScissorRect(RectInt{tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2});
            ExecuteLightCommandBuffers(light, kLightEventBeforeShadowMapPass, k, context, queue);
            IssuePass(job, context, scratches, k);
            ExecuteLightCommandBuffers(light, kLightEventAfterShadowMapPass, k, context, queue);
            // Comes after the pass's closing command buffers, so they are still limited to the
            // inner rectangle.
            if (job.cascadeCount == 1)
                device.DisableScissor();
        }
    }
    else if (job.lightType == kLightPoint)
    {
        for (int f = 0; f < 6; ++f)
        {
            // Each face is a render target of its own and therefore needs its own clear, unlike
            // the cascade tiles.
            RenderTexture::SetActive(map, 0, f);
            ClearMap(device);
            // The event covers the whole map, so it fires once, after the first face is active and
            // cleared and before its matrices are set.
            if (f == 0)
                ExecuteLightCommandBuffers(light, kLightEventBeforeShadowMap, 0, context, queue);
            SetPassMatrices(device, job.pointFaces.projections[f], job.pointFaces.views[f]);
            SetBillboardLightParams(billboards, job.pointFaces.views[f], position);
            ExecuteLightCommandBuffers(light, kLightEventBeforeShadowMapPass, f, context, queue);
            if (commandCount >= 6)
                IssuePass(job, context, scratches, f);
            ExecuteLightCommandBuffers(light, kLightEventAfterShadowMapPass, f, context, queue);
        }
    }
    else
    {
        RenderTexture::SetActive(map);
        ClearMap(device);
        ExecuteLightCommandBuffers(light, kLightEventBeforeShadowMap, 0, context, queue);
        SetPassMatrices(device, job.spotProjection, job.spotView);
        SetBillboardLightParams(billboards, job.spotView, position);
        // With reversed depth, values shrink with distance, so the bias has to be negative to push
        // in the same direction.
        const float sign = job.reversedDepth ? -1.0f : 1.0f;
        values.GetVector(kShaderVecLightShadowBias) = Vec(job.bias * depthScale * sign, 0.0f, 0.0f, 0.0f);
        ExecuteLightCommandBuffers(light, kLightEventBeforeShadowMapPass, 0, context, queue);
        IssuePass(job, context, scratches, 0);
        ExecuteLightCommandBuffers(light, kLightEventAfterShadowMapPass, 0, context, queue);
    }

    // Restored before the last light event, so its command buffers run with the caller's winding
    // and matrices instead of those of the final pass.
    device.SetInvertCulling(savedWinding);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    ExecuteLightCommandBuffers(light, kLightEventAfterShadowMap, 0, context, queue);
    // The early returns above happen before any scratch exists, so this is the one place that
    // frees them. The label must match the one MakeScratches allocated with.
    for (ShadowMapJobHeaderScratch* scratch : scratches)
        MORVA_DELETE(scratch, kMemTempJobAlloc);
    return map;
}
