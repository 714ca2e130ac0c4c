/*
 * Keeps the list of baked lightmaps of the loaded scenes, with one range per scene, and rewrites
 * the indices stored in renderers and terrains when scenes are merged or removed. Three engine
 * callbacks drive it: a scene awoke, a scene was unloaded, the active scene changed. The texture
 * IDs derived from the list sit in a reference-counted block that is copied before a write while
 * someone else holds it, so a holder keeps a stable snapshot. Code that changes the list has to
 * rebuild that block afterwards.
 */
#include "Runtime/Renderers/LightmapSettings.h"

#include <string.h>

#include <type_traits>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/Texture2D.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(LightmapSettings, 157, &LightmapSettings::InitializeClass, nullptr,
                              &LightmapSettings::CleanupClass);

namespace
{
    const char* LightmapsModeName(int mode)
    {
        return mode == kLightmapsModeNonDirectional ? "Non-Directional" : "Directional";
    }

    // The built-in black texture's ID; 0 while it is not made.
    int32_t TextureIDOr(const PPtr<Texture2D>& reference, int32_t fallback, bool* resolved = nullptr)
    {
        // The caller can't tell from the returned ID whether the reference led to a texture, since
        // the ID may be the fallback; resolved reports it.
        Texture2D* texture = reference.Get();
        if (resolved != nullptr)
            *resolved = texture != nullptr;
        return texture != nullptr ? texture->GetTextureID() : fallback;
    }

    // A 16-bit index moved by delta when it is not a marker.
    uint16_t ShiftedIndex(uint16_t index, int threshold, int delta)
    {
        // Markers start at kLightmapIndexStatic and must survive a shift unchanged. With threshold
        // 5 and delta -3, index 6 becomes 3, while index 2 lies below the threshold and stays.
        if (index >= LightmapSettings::kLightmapIndexStatic || (int)index < threshold)
            return index;
        return (uint16_t)(index + delta);
    }
}

// [SECTION] Records
template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_DirLightmap, "m_DirLightmap");
    // Version 1 data holds the second texture under another name; it is read into the same member
    // after the current name, so the old field decides.
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(1))
            transfer.Transfer(m_DirLightmap, "m_IndirectLightmap");
    transfer.Transfer(m_ShadowMask, "m_ShadowMask");
}

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    // Works on a copy, so the binary writer can store 0 instead of 1 while the object in memory
    // keeps its own setting.
    uint32_t mode = m_EnvironmentLightingMode;
    // The environment cannot be lit by baked lightmaps that are off.
    if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
        if (mode == 1 && !m_EnableBakedLightmaps)
            mode = 0;
    transfer.Transfer(mode, "m_EnvironmentLightingMode");
    if constexpr (TransferFunction::IsReading())
        m_EnvironmentLightingMode = mode;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 data holds a flag instead of the mode: true becomes mode 0 and false mode 1,
        // replacing the value read above.
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
        }
    }
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
}

// [SECTION] Shared data
SharedLightmapSettingsData::SharedLightmapSettingsData()
    : ThreadSharedObject(kMemRenderer), lightmapsMode(kLightmapsModeDirectional), hasShadowMasks(false),
      bakedLightmapIDs(kMemRenderer), realtimeLightmapIDs(kMemRenderer)
{
}

// The base is constructed afresh instead of copied, so the new block has a reference count of its
// own and does not inherit the holders of the other one.
SharedLightmapSettingsData::SharedLightmapSettingsData(const SharedLightmapSettingsData& other)
    : ThreadSharedObject(kMemRenderer), lightmapsMode(other.lightmapsMode), hasShadowMasks(other.hasShadowMasks),
      bakedLightmapIDs(other.bakedLightmapIDs), realtimeLightmapIDs(other.realtimeLightmapIDs)
{
}

// [SECTION] LightmapSettings
LightmapSettings::LightmapSettings(MemLabelIdentifier label, CreationMode mode)
    : LevelGameManager(label, mode), m_SharedData(MORVA_NEW(SharedLightmapSettingsData, kMemRenderer)()),
      m_Lightmaps(label), m_LightmapRanges(label), m_ShadowMaskMode(2)
{
}

LightmapSettings::~LightmapSettings()
{
    // Gives up this object's reference only; a block that was handed out by AcquireSharedData
    // lives on until its holder releases it.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(9);
    // The read ends by writing the mode into the shared block, so a block with other holders is
    // replaced by a private copy first.
    if constexpr (TransferFunction::IsReading())
        MakeSharedDataUnique();
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    // The mode lives in the shared block and not in a member, so it passes through a local that
    // the version conversions below can still change.
    int32_t mode = GetLightmapsMode();
    transfer.Transfer(mode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_ShadowMaskMode, "m_ShadowMaskMode");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data up to version 3 ends up directional whatever mode was read.
        if (transfer.IsStoredVersionAtMost(3))
            mode = kLightmapsModeDirectional;
        // Version 1 data gets fixed values for both flags, overriding what the GI settings
        // transfer left in them.
        if (transfer.IsStoredVersionAtMost(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
        // For versions 4 to 8 a mode above directional is lowered to it; smaller modes pass
        // unchanged.
        if (transfer.IsStoredVersionAtMost(8) && mode > kLightmapsModeDirectional)
            mode = kLightmapsModeDirectional;
    }
    // Comes after the conversions, so the shared block receives the converted mode and not the
    // stored one.
    if constexpr (TransferFunction::IsReading())
        GetSharedData().lightmapsMode = mode;
}

MORVA_IMPLEMENT_TRANSFERS(LightmapSettings)

void LightmapSettings::InitializeClass()
{
    // The hooks are static and registered once for the class; each looks up the manager it needs
    // when it is called, so no instance has to register or unregister.
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.afterSceneAwake.Register(&OnSceneAwake);
    callbacks.sceneUnloaded.Register(&OnSceneUnload);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChange);
}

void LightmapSettings::CleanupClass()
{
    // Has to mirror InitializeClass, or the callback lists would keep pointing at these functions
    // after the class was cleaned up.
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.afterSceneAwake.Unregister(&OnSceneAwake);
    callbacks.sceneUnloaded.Unregister(&OnSceneUnload);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChange);
}

void LightmapSettings::Reset()
{
    Super::Reset();
    // The same default as in the constructor. The lightmap list, its ranges and the shared block
    // are not reset here.
    m_ShadowMaskMode = 2;
    m_GISettings = GISettings();
}

void LightmapSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The texture IDs are not serialized, so they are derived again from the texture references
    // after each load.
    RebuildSharedData();
}

// [SECTION] Shared data
SharedLightmapSettingsData& LightmapSettings::GetSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = MORVA_NEW(SharedLightmapSettingsData, kMemRenderer)();
    return *m_SharedData;
}

SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    // The caller owns the added reference and must release it. While it is held, the setters here
    // write to a new copy, so the caller's block stays as it was.
    SharedLightmapSettingsData& data = GetSharedData();
    data.Retain();
    return &data;
}

void LightmapSettings::MakeSharedDataUnique()
{
    SharedLightmapSettingsData& current = GetSharedData();
    // A count of one means that this object is the only holder and may write in place.
    if (current.GetReferenceCount() == 1)
        return;
    // The copy is made before the release, because another holder may have let go in the meantime
    // and the release could then destroy the source.
    m_SharedData = MORVA_NEW(SharedLightmapSettingsData, kMemRenderer)(current);
    current.Release();
}

void LightmapSettings::RebuildSharedData()
{
    MakeSharedDataUnique();
    SharedLightmapSettingsData& data = GetSharedData();
    // Only the baked part is rebuilt; the realtime IDs and the mode in the block are kept. With no
    // lightmaps the function ends with an empty array and no shadow masks.
    data.bakedLightmapIDs.free_memory();
    data.hasShadowMasks = false;
    if (m_Lightmaps.empty())
        return;
    // Entry i of the array belongs to lightmap i, so an unset texture gets the black one's ID
    // instead of being left out.
    const int32_t black = GetBuiltinBlackTextureID();
    // The new entries start uninitialised; the loop has to write all three IDs of each one.
    data.bakedLightmapIDs.resize_without_fill(m_Lightmaps.size(), true);
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        bool shadowMask = false;
        LightmapTextureIDs& ids = data.bakedLightmapIDs[i];
        ids.color = TextureIDOr(m_Lightmaps[i].m_Lightmap, black);
        ids.direction = TextureIDOr(m_Lightmaps[i].m_DirLightmap, black);
        // The flag comes from the reference and not from the ID, since a missing mask also yields
        // a usable ID. One resolved mask is enough to set hasShadowMasks for the whole list.
        ids.shadowMask = TextureIDOr(m_Lightmaps[i].m_ShadowMask, black, &shadowMask);
        data.hasShadowMasks = data.hasShadowMasks || shadowMask;
    }
}

void LightmapSettings::SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* entries, int count)
{
    MakeSharedDataUnique();
    SharedLightmapSettingsData& data = GetSharedData();
    // The old array is freed before the copy, so entries must not point into this object's own
    // realtime array. A null pointer or a count of zero or less just clears it.
    data.realtimeLightmapIDs.free_memory();
    if (count <= 0 || entries == nullptr)
        return;
    data.realtimeLightmapIDs.resize_without_fill((size_t)count, true);
    memcpy(data.realtimeLightmapIDs.data(), entries, sizeof(LightmapTextureIDs) * (size_t)count);
}

void LightmapSettings::SetLightmapsMode(int mode)
{
    // Needs no rebuild, since the texture IDs do not depend on the mode.
    MakeSharedDataUnique();
    GetSharedData().lightmapsMode = mode;
}

// [SECTION] Lightmaps
void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    // The previous per-scene ranges are dropped and the whole new list is filed under scene handle
    // 0. Renderer indices are not touched; they must already fit the new list.
    m_LightmapRanges.clear();
    if (!m_Lightmaps.empty())
        m_LightmapRanges.push_back(LightmapSceneRange{0, 0, (int32_t)m_Lightmaps.size()});
    RebuildSharedData();
}

bool LightmapSettings::AppendLightmaps(int sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    // Counts as success, but leaves no range, so a later removal for this scene finds nothing to
    // do.
    if (lightmaps.empty())
        return true;
    // The total must stay below the first marker value, or a real index could be mistaken for a
    // marker. The test comes before any change, so a refused append leaves list and ranges as they
    // were.
    if (m_Lightmaps.size() + lightmaps.size() >= (size_t)kLightmapIndexStatic)
    {
        ErrorString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                           (int)lightmaps.size(), (int)kMaxLightmaps)
                        .c_str());
        return false;
    }
    // Taken before the loop, as the new entries start at the old size: appending 3 lightmaps to 4
    // records first index 4 and count 3.
    const int32_t first = (int32_t)m_Lightmaps.size();
    for (const LightmapData& lightmap : lightmaps)
        m_Lightmaps.push_back(lightmap);
    m_LightmapRanges.push_back(LightmapSceneRange{sceneHandle, first, (int32_t)lightmaps.size()});
    RebuildSharedData();
    return true;
}

LightmapIndexShift LightmapSettings::RemoveLightmaps(int sceneHandle)
{
    const int index = FindSceneRange(m_LightmapRanges, sceneHandle);
    // A zero delta tells the caller that no index has to move.
    if (index < 0)
        return LightmapIndexShift{0, 0};
    const LightmapSceneRange range = m_LightmapRanges[(size_t)index];
    const bool last = (size_t)index + 1 == m_LightmapRanges.size();
    // Both ends are clamped to the list, so the erase stays in bounds even if the ranges no longer
    // match it; a read, for example, replaces the list without touching the ranges.
    const size_t first = (size_t)range.firstIndex < m_Lightmaps.size() ? (size_t)range.firstIndex : m_Lightmaps.size();
    const size_t end = first + (size_t)range.count < m_Lightmaps.size() ? first + (size_t)range.count : m_Lightmaps.size();
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + end);
    m_LightmapRanges.erase(m_LightmapRanges.begin() + index);
    // After the erase, index names the range that followed the removed one, and from there on each
    // range moves down by the removed count.
    for (size_t i = (size_t)index; i < m_LightmapRanges.size(); ++i)
        m_LightmapRanges[i].firstIndex -= range.count;
    RebuildSharedData();
    // Nothing lay behind the removed entries, so the remaining indices are still right.
    if (last)
        return LightmapIndexShift{0, 0};
    // With ranges (first, count) of (0, 2), (2, 3) and (5, 4), removing the middle one gives
    // threshold 5 and delta -3: index 6 becomes 3, matching the last range's new first index 2.
    return LightmapIndexShift{range.firstIndex + range.count, -range.count};
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    // The first lightmap's texture speaks for the whole list, so lightmaps of mixed encodings
    // would share its decode values. Without one, the values for usage mode 0 in the active color
    // space are used.
    Texture2D* first = m_Lightmaps.empty() ? nullptr : m_Lightmaps[0].m_Lightmap.Get();
    if (first == nullptr)
        return GetTextureDecodeValues(0, GetActiveColorSpace() == 1 ? 1 : 0);
    return GetTextureDecodeValues(first->GetUsageMode(), first->GetActiveColorSpace());
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues() const
{
    const ILighting* lighting = GetILighting();
    const bool halfFloat = lighting != nullptr && lighting->GetRealtimeLightmapFormat() == 22;
    // Without a lighting module the first component is 5, as for any format other than 22. The
    // second is 1 in color space 1 and otherwise about 0.4545.
    return Vector4f(halfFloat ? 1.0f : 5.0f, GetActiveColorSpace() == 1 ? 1.0f : 1.0f / 2.2f, 0.0f, 0.0f);
}

// [SECTION] Light probes
Object* LightmapSettings::GetLightProbes() const
{
    // Resolved as a plain object and then checked by type, so an ID that leads to something other
    // than light probes gives null.
    Object* probes = PPtr<Object>::FromInstanceID(m_LightProbes.GetInstanceID()).Get();
    return probes != nullptr && probes->IsDerivedFrom(*::TypeOf<LightProbes>()) ? probes : nullptr;
}

const LightProbeData* LightmapSettings::GetLightProbeData() const
{
    const ILighting* lighting = GetILighting();
    // The reference is checked first, so the lighting module is only asked about an ID that
    // resolves to light probes.
    if (lighting == nullptr || GetLightProbes() == nullptr)
        return nullptr;
    return lighting->GetLightProbeData(m_LightProbes.GetInstanceID());
}

bool LightmapSettings::HasLightProbes() const
{
    const LightProbeData* data = GetLightProbeData();
    // Also false without a lighting module, even if probes are assigned, because the count comes
    // from that module's data.
    return data != nullptr && data->GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbeData* data = GetLightProbeData();
    // Tested apart from the probe count, so probes without tetrahedra pass HasLightProbes but not
    // this test.
    return data != nullptr && data->GetTetrahedronCount() > 0;
}

// [SECTION] Scene changes
void LightmapSettings::OnSceneLoaded(int sceneHandle, const AwakeFromLoadQueue& loaded, int loadMode)
{
    // In these two modes the loaded scene joins the ones already present and its settings are
    // merged into this manager. In the others this manager's own content is taken to be that of
    // the loaded scene.
    if (loadMode == 1 || loadMode == 5)
    {
        MergeLoadedScene(sceneHandle, loaded);
    }
    else
    {
        // The lightmap ranges are not serialized, so they are made here: one range over
        // everything, under the new scene's handle. OnSceneUnloaded later finds the scene by it.
        m_EnlightenSceneMapping.SetSingleSceneRange(sceneHandle, m_EnlightenSceneMapping.GetSystemCount());
        m_LightmapRanges.clear();
        if (!m_Lightmaps.empty())
            m_LightmapRanges.push_back(LightmapSceneRange{sceneHandle, 0, (int32_t)m_Lightmaps.size()});
    }
    // Told last, when the lists and mapping are already in their final state.
    if (ILighting* lighting = GetILighting())
        lighting->OnSceneLightingLoaded(sceneHandle);
}

void LightmapSettings::MergeLoadedScene(int sceneHandle, const AwakeFromLoadQueue& loaded)
{
    LightmapSettings* source = nullptr;
    // The loaded scene's own settings are looked up among the managers that came with it; the
    // first match is used.
    const AwakeFromLoadQueue::ItemArray& managers = loaded.GetQueue(AwakeFromLoadQueue::kManagerQueue);
    for (const AwakeFromLoadQueue::Item& item : managers)
    {
        Object* object = Object::IDToPointer(item.instanceID);
        if (object != nullptr && object->Is<LightmapSettings>())
        {
            source = static_cast<LightmapSettings*>(object);
            break;
        }
    }
    // This manager may itself be in the queue; merging it would append its list to itself while
    // iterating over it.
    if (source == nullptr || source == this)
        return;

    if (!source->m_Lightmaps.empty() || source->m_EnlightenSceneMapping.GetSystemCount() > 0)
    {
        // A mismatch is only reported: the current mode stays and the loaded lightmaps are added
        // all the same.
        if (source->GetLightmapsMode() != GetLightmapsMode())
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                 "Loaded: %s. Will use: %s.",
                                 LightmapsModeName(GetLightmapsMode()), LightmapsModeName(source->GetLightmapsMode()),
                                 LightmapsModeName(GetLightmapsMode()))
                              .c_str());

        // Nothing moves when the append would be refused: the renderers keep indices
        // that are valid in their own scene's list.
        const int lightmapCount = (int)m_Lightmaps.size();
        // Both counts are read before anything is appended, since they are where the loaded
        // entries will start. With 4 lightmaps and 2 atlases present, a loaded baked index 1
        // becomes 5 and a realtime index 0 becomes 2.
        const int atlasCount = m_EnlightenSceneMapping.GetAtlasCount();
        // The same limit as in AppendLightmaps, so the indices are shifted exactly when the append
        // will be accepted.
        const bool fits = m_Lightmaps.size() + source->m_Lightmaps.size() < (size_t)kLightmapIndexStatic;
        // With both counts at zero the loaded indices are already right.
        if (fits && (lightmapCount != 0 || atlasCount != 0))
        {
            dynamic_array<InstanceID> loadedIDs(kMemTempAlloc);
            for (int q = 0; q < AwakeFromLoadQueue::kQueueCount; ++q)
                for (const AwakeFromLoadQueue::Item& item : loaded.GetQueue(q))
                {
                    // Recorded before the type test, because the terrain manager is given the IDs
                    // of all loaded objects, not just the renderers.
                    loadedIDs.push_back(item.instanceID);
                    Object* object = Object::IDToPointer(item.instanceID);
                    if (object == nullptr || !object->Is<Renderer>())
                        continue;
                    RendererTransformCache& cache = static_cast<Renderer*>(object)->GetTransformCache();
                    // Threshold 0 moves every index that is not a marker. Only objects from the
                    // load queues are touched; those of earlier scenes keep their indices, as the
                    // new entries go behind theirs.
                    cache.lightmapIndex = ShiftedIndex(cache.lightmapIndex, 0, lightmapCount);
                    cache.lightmapIndexDynamic = ShiftedIndex(cache.lightmapIndexDynamic, 0, atlasCount);
                }
            if (ITerrainManager* terrains = GetITerrainManager())
                terrains->OffsetLightmapIndices(loadedIDs.data(), (int)loadedIDs.size(), lightmapCount, atlasCount);
        }
        // Must follow the shift, which relies on the old counts. When the limit is exceeded, this
        // call logs the error and adds nothing.
        AppendLightmaps(sceneHandle, source->m_Lightmaps);
        EnlightenSceneMapping& loadedMapping = source->m_EnlightenSceneMapping;
        if (loadedMapping.GetSystemCount() > 0)
        {
            // A mapping without ranges is first given one that covers all its systems, so that the
            // append has the scene's extent.
            if (loadedMapping.GetSceneRanges().empty())
                loadedMapping.SetSingleSceneRange(sceneHandle, loadedMapping.GetSystemCount());
            m_EnlightenSceneMapping.AppendScene(sceneHandle, loadedMapping);
        }
    }
    // Probes are replaced, not combined, and a scene without any leaves the current ones in place.
    // This stands outside the block above, so a scene that brings only probes still counts.
    if (source->HasLightProbes())
        m_LightProbes = source->m_LightProbes;
}

void LightmapSettings::OnSceneUnloaded(int sceneHandle)
{
    // The realtime indices shift with the GI scene mapping's removal of the scene's systems.
    LightmapIndexShift realtime{0, 0};
    const int range = m_EnlightenSceneMapping.FindSceneRange(sceneHandle);
    if (range >= 0)
    {
        // Returns the threshold and delta for the realtime indices, in the same form as
        // RemoveLightmaps does for the baked ones. The lighting module is notified only after the
        // removal.
        realtime = m_EnlightenSceneMapping.RemoveScene(range);
        if (ILighting* lighting = GetILighting())
            lighting->OnRealtimeSystemsChanged();
    }
    const LightmapIndexShift baked = RemoveLightmaps(sceneHandle);
    // Both deltas are zero when the scene had no entries or stood last in both lists; the search
    // through all renderers is then spared.
    if (baked.delta == 0 && realtime.delta == 0)
        return;
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<Renderer>(), renderers);
    for (Object* object : renderers)
    {
        // Persistent objects keep their stored indices; changing them would alter the saved object
        // and not a scene instance.
        if (object->IsPersistent())
            continue;
        RendererTransformCache& cache = static_cast<Renderer*>(object)->GetTransformCache();
        // The two indices shift independently, because a scene may hold different positions and
        // counts in the two lists.
        if (baked.delta != 0)
            cache.lightmapIndex = ShiftedIndex(cache.lightmapIndex, baked.threshold, baked.delta);
        if (realtime.delta != 0)
            cache.lightmapIndexDynamic = ShiftedIndex(cache.lightmapIndexDynamic, realtime.threshold, realtime.delta);
    }
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->ShiftLightmapIndicesAfterRemoval(baked.threshold, baked.delta, realtime.threshold, realtime.delta);
}

void LightmapSettings::TakeOverFrom(LightmapSettings& previous)
{
    // Taking over from itself would free the realtime array and then copy from it at the end.
    if (&previous == this)
        return;
    // Probes, lightmaps and ranges are copied, so the previous manager keeps them too. The GI
    // settings, shadow mask mode and lightmaps mode are not taken over; they stay those of this
    // scene.
    m_LightProbes = previous.m_LightProbes;
    m_Lightmaps = previous.m_Lightmaps;
    m_LightmapRanges = previous.m_LightmapRanges;
    m_EnlightenSceneMapping.TakeOver(previous.m_EnlightenSceneMapping);
    RebuildSharedData();
    // The baked IDs were just derived from the copied list, but the realtime IDs have no such
    // source here and must be copied from the other manager's block.
    const SharedLightmapSettingsData& old = previous.GetSharedData();
    SetRealtimeLightmapTextureIDs(old.realtimeLightmapIDs.data(), (int)old.realtimeLightmapIDs.size());
}

// [SECTION] Scene hooks
void LightmapSettings::OnSceneAwake(int sceneHandle, AwakeFromLoadQueue& loaded, int loadMode)
{
    // Goes through the pointer variant, so the event is ignored when no manager exists.
    if (LightmapSettings* current = GetLightmapSettingsPtr())
        current->OnSceneLoaded(sceneHandle, loaded, loadMode);
}

void LightmapSettings::OnSceneUnload(int sceneHandle)
{
    if (LightmapSettings* current = GetLightmapSettingsPtr())
        current->OnSceneUnloaded(sceneHandle);
}

void LightmapSettings::OnActiveSceneChange(MorvaScene* previous, MorvaScene* next)
{
    // With no scene on one side there is nothing to hand over or nobody to receive it.
    if (previous == nullptr || next == nullptr)
        return;
    // Both managers are taken from their scenes, since the global lookup can name only one of
    // them.
    LevelGameManager* from = previous->GetLevelManager(kLightmapSettingsSlot);
    LevelGameManager* to = next->GetLevelManager(kLightmapSettingsSlot);
    if (from == nullptr || to == nullptr || !from->Is<LightmapSettings>() || !to->Is<LightmapSettings>())
        return;
    static_cast<LightmapSettings*>(to)->TakeOverFrom(*static_cast<LightmapSettings*>(from));
}

LightmapSettings& GetLightmapSettings()
{
    // The slot must hold a LightmapSettings: the result is dereferenced and cast without a check.
    // Callers that can't be sure use GetLightmapSettingsPtr.
    return static_cast<LightmapSettings&>(*GetGameManager(kLightmapSettingsSlot));
}

LightmapSettings* GetLightmapSettingsPtr()
{
    GameManager* manager = GetGameManagerIfExists(kLightmapSettingsSlot);
    return manager != nullptr && manager->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(manager) : nullptr;
}
