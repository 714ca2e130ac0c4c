// Albedo and emission for the kit: queued systems are rendered through the meta pass
// (GIMetaPassSeam.h) into their albedo-size texels and converted into the kit's buffers;
// the fast path changes one material's emission in the workspace. Both end in the
// hand-over of the buffers (IssueAlbedoUpdate) in the same or the next frame.
#include <math.h>
#include <string.h>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/GI/Enlighten/GIMetaPassSeam.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/LightmapSettings.h"

namespace
{
    // The full render and the fast path both pass this maximum, so the emissive buffer keeps one
    // scale whichever of them filled it last.
    constexpr float kEmissiveFixedPointMaximum = 97.0f;
    constexpr int kMetaPassDownsampleCount = 1;
    constexpr int kMetaPassDilatePasses = 1;
    constexpr int32_t kBufferFromTextureMode = 1;
    constexpr int kRealtimeLightmapScaleOffset = 1;  // the terrain's which: 0 baked, 1 realtime

    // The meta pass renders and dilates at (1 << kMetaPassDownsampleCount) times the system's
    // size, while the chart map has its own (the system's): each rendered texel takes the
    // chart of the map texel it lies in, so the dilation reads no texel past the map.
    const int32_t* ChartsAtRenderSize(const ChartIndexMap* map, int renderWidth, int renderHeight, dynamic_array<int32_t>& scaled)
    {
        // Null means there is no usable chart map, and the meta pass is then called without
        // charts.
        if (map == nullptr || map->m_Texels == nullptr || map->m_Width <= 0 || map->m_Height <= 0)
            return nullptr;
        scaled.resize_without_fill(size_t(renderWidth) * size_t(renderHeight));
        for (int y = 0; y < renderHeight; ++y)
        {
            // Nearest-texel lookup: with a map 32 rows high and a render of 64, row 63 reads 63 *
            // 32 / 64 = 31, the last one. As y stays below renderHeight, the result stays below
            // the map's height. The 64-bit product keeps large sizes from overflowing.
            const int32_t* row = map->m_Texels + size_t(int64_t(y) * map->m_Height / renderHeight) * size_t(map->m_Width);
            for (int x = 0; x < renderWidth; ++x)
                scaled[size_t(y) * size_t(renderWidth) + size_t(x)] = row[int64_t(x) * map->m_Width / renderWidth];
        }
        // The pointer refers to the caller's array, which must live as long as the charts are in
        // use.
        return scaled.data();
    }

    RadiosityData* FindRecord(GIDataStore& store, const Hash128& hash)
    {
        auto it = store.m_SystemData.find(hash);
        // Points into the store itself, so it must not be kept past a change that removes the
        // record.
        return it != store.m_SystemData.end() ? &it->second : nullptr;
    }

    gikit::TextureParams Params(const uint8_t* texels, int32_t width, int32_t height)
    {
        // The row stride is in bytes at four per texel, so 64 texels give 256. The texels are
        // borrowed, not copied, at this point.
        return gikit::TextureParams{texels, width, height, width * 4};
    }
}

void EnlightenRuntimeManager::ProcessMaterialUpdates()
{
    // Results are ignored and the queue is cleared afterwards, so a system that fails is not tried
    // again until something queues it. UpdateSystemMaterial inserts into the albedo queue, not
    // this one, which keeps the loop's iteration valid.
    for (const gikit::Guid& guid : m_PendingMaterialUpdates)
        UpdateSystemMaterial(guid);
    m_PendingMaterialUpdates.Clear();
}

bool EnlightenRuntimeManager::UpdateSystemMaterial(const gikit::Guid& guid)
{
    // Without realtime lightmaps the albedo is still rendered, but emission is cleared. A failure
    // leaves the system out of the hand-over queue.
    if (!RenderSystemAlbedoAndEmission(guid, RealtimeLightmapsEnabledForScene()))
        return false;
    m_PendingAlbedoUpdates.Insert(guid);
    return true;
}

MetaPassObject MakeSystemMetaPassObject(const EnlightenSceneMapping& mapping, const EnlightenRendererInformation& entry,
                                        const Hash128& inputSystemHash)
{
    MetaPassObject object;
    object.instanceID = entry.renderer.GetInstanceID();
    object.lightmapST = entry.dynamicLightmapSTInSystem;
    // A statically batched mesh carries the renderer's realtime scale and offset in its UVs:
    // the record takes it back out.
    if (MeshRenderer* renderer = GetMeshRendererByInstanceID(object.instanceID))
    {
        const Vector4f& own = renderer->GetTransformCache().lightmapTilingOffsetDynamic;
        // Both scales must be nonzero because they are divided by below.
        if (renderer->GetStaticBatchMeshID() != 0 && own.x != 0.0f && own.y != 0.0f)
        {
            Vector4f& st = object.lightmapST;
            // Inverts the renderer's own transform so that applying both gives the original
            // mapping. With st scale 0.5 and offset 0.25, and own scale 0.25 and offset 0.5, the
            // scale becomes 2 and the offset 0.25 - 0.5 * 2 = -0.75. A UV of 1 is stored as 0.75
            // and lands on 2 * 0.75 - 0.75 = 0.75, the same as 0.5 + 0.25.
            const float x = st.x / own.x, y = st.y / own.y;
            st = Vector4f(x, y, st.z - own.z * x, st.w - own.w * y);
        }
    }
    // A terrain cut into chunk systems draws only this system's chunk of its textures, at its
    // own realtime lightmap scale and offset within the system.
    Terrain* terrain = GetTerrainByInstanceID(object.instanceID);
    ITerrainManager* terrains = GetITerrainManager();
    float chunk[4];
    if (terrain && terrains && mapping.GetTerrainChunkST(object.instanceID, inputSystemHash, chunk))
    {
        object.terrainTextureScale = Vector2f(chunk[0], chunk[1]);
        object.terrainTextureOffset = Vector2f(chunk[2], chunk[3]);
        float own[4];
        terrains->GetLightmapScaleOffset(*terrain, kRealtimeLightmapScaleOffset, own);
        Vector4f& st = object.lightmapST;
        // Chains the terrain's transform inside the system's. The offsets must be updated first
        // because they need the scale before it is multiplied: scale 0.5 and offset 0.25 with own
        // scale 0.5 and own offset 0.5 give offset 0.25 + 0.5 * 0.5 = 0.5, then scale 0.25.
        st.z += st.x * own[2];
        st.w += st.y * own[3];
        st.x *= own[0];
        st.y *= own[1];
    }
    return object;
}

bool EnlightenRuntimeManager::RenderSystemAlbedoAndEmission(const gikit::Guid& guid, bool renderEmission)
{
    RadiosityData* data = FindRecord(m_DataStore, GetGuidHash(guid));
    // The preparation runs before any use of the record's material buffers, because the texel
    // copies and conversions below write into them.
    if (!data || !PrepareDynamicMaterialBuffers(*data) || !data->materialData)
        return false;
    int32_t width = 0, height = 0;
    if (!gikit::GetTextureSize(data->systemCore, 1, width, height) || width <= 0 || height <= 0)
        return false;
    // Sized for the system's own resolution at four bytes per texel, so 64 x 32 needs 8192 bytes.
    // The render works at twice that size each way, and its downsampling brings the result back to
    // this size.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    uint8_t* buffer = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    if (!buffer)
        return false;

    // Without lightmap settings, or with no renderers for the system, the list stays empty and the
    // meta pass is still called.
    dynamic_array<MetaPassObject> objects(kMemTempAlloc);
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        const int systemIndex = mapping.FindSystemIndex(HashFromGuid(guid));
        const EnlightenRendererInformation* renderers = mapping.GetSystemRenderers(systemIndex);
        const int count = mapping.GetSystemRendererCount(systemIndex);
        for (int i = 0; renderers && i < count; ++i)
        {
            objects.push_back(MakeSystemMetaPassObject(mapping, renderers[i], HashFromGuid(guid)));
        }
    }
    const int renderWidth = width << kMetaPassDownsampleCount, renderHeight = height << kMetaPassDownsampleCount;
    dynamic_array<int32_t> renderCharts(kMemTempAlloc);
    // The charts point into renderCharts, which therefore has to stay in scope for both render
    // calls.
    const int32_t* charts = ChartsAtRenderSize(data->chartMap, renderWidth, renderHeight, renderCharts);
    bool ok = CallRenderGIAlbedo(renderWidth, renderHeight, objects, buffer, kMetaPassDownsampleCount, kMetaPassDilatePasses,
                                 kGIMetaAlbedo, true, charts);
    if (ok)
    {
        // Texels are copied only after a successful render, so a failed one leaves the earlier
        // albedo in place. The same buffer is then reused for emission.
        memcpy(data->albedoTextureData, buffer, bytes);
        // When emission is off its texels are zeroed, so light from an earlier render doesn't
        // linger.
        if (renderEmission)
        {
            ok = CallRenderGIEmission(renderWidth, renderHeight, objects, buffer, kMetaPassDownsampleCount, kMetaPassDilatePasses,
                                      kGIMetaRealtimeEmission, true, charts);
            if (ok)
                memcpy(data->emissiveTextureData, buffer, bytes);
        }
        else
            memset(data->emissiveTextureData, 0, bytes);
    }
    // Freed before the result is checked, so a failed render doesn't leak it.
    MORVA_FREE(kMemTempAlloc, buffer);
    if (!ok)
        return false;
    // Turns the stored texels into the kit's own buffers, albedo first. If either conversion fails
    // the caller gets false and doesn't queue the system for hand-over.
    if (!gikit::InitialiseAlbedoBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData,
                                                  Params(data->albedoTextureData, width, height), kBufferFromTextureMode, data->albedoBuffer))
        return false;
    return gikit::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData,
                                                      Params(data->emissiveTextureData, width, height), kBufferFromTextureMode,
                                                      data->emissiveBuffer, kEmissiveFixedPointMaximum);
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const gikit::Guid& guid)
{
    RadiosityData* data = FindRecord(m_DataStore, GetGuidHash(guid));
    // The hand-over needs buffers that an earlier render or fast-path change has prepared; if one
    // is missing, nothing is updated or queued.
    if (!data || !data->albedoBuffer || !data->emissiveBuffer || !data->dynamicMaterialWorkspace || !data->materialData || !m_UpdateManager)
        return false;
    // Both buffers are brought up to date from the material workspace before the command that
    // passes them to the system is queued, so the solver doesn't receive them half-done.
    gikit::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->materialData, data->albedoBuffer);
    gikit::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->materialData, data->emissiveBuffer);
    m_UpdateManager->Enqueue<gikit::SetParameterCommand<gikit::BaseSystem, gikit::SystemAlbedoData>>(
        guid, &gikit::BaseSystem::SetAlbedoData, gikit::MakeSystemAlbedoData(data->albedoBuffer, data->emissiveBuffer));
    return true;
}

bool EnlightenRuntimeManager::UpdateEmissiveColor(Renderer& renderer, const ColorRGBAf& color)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (!settings)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* entry = mapping.FindRendererInformation(renderer.GetInstanceID());
    // The system id is used as an index below, so a negative one or one past the mapping's systems
    // is turned away here.
    if (!entry || entry->systemId < 0 || entry->systemId >= mapping.GetSystemCount())
        return false;
    const EnlightenSystemInformation& system = mapping.GetSystems()[size_t(entry->systemId)];
    // The data store is searched by the radiosity hash, while the albedo queue below takes the
    // guid of the input hash. Swapping the two would miss the record or queue the wrong system.
    if (!SetFastEmissiveColor(entry->instanceHash, FindRecord(m_DataStore, system.radiositySystemHash), color))
        return false;
    m_PendingAlbedoUpdates.Insert(GuidFromHash(system.inputSystemHash));
    return true;
}

bool EnlightenRuntimeManager::SetFastEmissiveColor(const Hash128& materialGuid, RadiosityData* data, const ColorRGBAf& color)
{
    if (!data || !PrepareDynamicMaterialBuffers(*data) || !data->dynamicMaterialWorkspace || !data->emissiveTextureData ||
        !data->emissiveBuffer || !data->materialData)
        return false;
    // The kit is given a linear colour, so the three channels are converted from gamma; alpha
    // passes through as it is.
    const float linear[4] = {GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a};
    const size_t size = gikit::CalcMaterialGuidsLookupWorkspaceSize(data->materialData);
    // Scratch memory for the material lookup, sized by the kit for this system and needed only by
    // the two calls below.
    void* workspace = gikit::AllocateAligned(size, 16, "MaterialGuidsLookupWorkspace");
    if (!workspace)
        return false;
    const gikit::Guid material = GuidFromHash(materialGuid);
    const gikit::Guid all;
    // The material has to be made dynamic before its colour can be set, and the && skips the
    // second call if the first fails.
    const bool ok = gikit::InitialiseMaterialEmissiveAsDynamic(data->dynamicMaterialWorkspace, data->materialData, material, all, all, workspace) &&
                    gikit::SetMaterialEmissiveColour(data->dynamicMaterialWorkspace, data->materialData, material, all, all, linear, workspace);
    // Freed on success and failure alike, ahead of the early return below.
    gikit::FreeAligned(workspace);
    int32_t width = 0, height = 0;
    if (!ok || !gikit::GetTextureSize(data->systemCore, 1, width, height))
        return false;
    // Rebuilds only the emissive buffer, from texels already in the record. No meta pass runs and
    // albedo is left alone, which is what keeps this path fast.
    return gikit::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData,
                                                      Params(data->emissiveTextureData, width, height), kBufferFromTextureMode,
                                                      data->emissiveBuffer, kEmissiveFixedPointMaximum);
}
