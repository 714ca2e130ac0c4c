// Scene GI registration: the loaded data, the kit's systems and probe sets, and the maps
// that go with them, kept in line with the scene's GI mapping.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Utilities/HashStrings.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Renderers/LightmapSettings.h"

// AddProbeSet passes the stored positions to the kit through a reinterpret_cast, with no
// conversion. The check covers the size alone, so the order of the fields in the two types has to
// be kept equal by hand.
static_assert(sizeof(ProbeSetPosition) == sizeof(gikit::ProbePosition), "probe positions are handed to the kit as they are");
// UpdateSceneGI gives the light probes a cast pointer into m_ProbeOutput. One probe is 27 floats,
// nine coefficients for each of three colour channels, and the factor 27 in the offsets below
// rests on that.
static_assert(sizeof(SphericalHarmonicsL2) == gikit::kProbeOutputBytes, "the probe output is read as the probes' coefficients");

namespace
{
    // Without lightmap settings the result is a mapping that lists nothing, so UpdateSceneGI then
    // treats every registered system and probe set as unwanted. The empty mapping is static
    // because a reference to it is returned.
    const EnlightenSceneMapping& SceneMapping()
    {
        static const EnlightenSceneMapping kEmpty;
        const LightmapSettings* settings = GetLightmapSettingsPtr();
        return settings ? settings->GetEnlightenSceneMapping() : kEmpty;
    }

    core::string HashText(const Hash128& hash) { return Hash128ToString(&hash); }
}

// [SECTION] HashGuidMap and GILightSet
size_t HashGuidMap::Difference(HashGuidMap& map, Hash128Set& set, dynamic_array<Hash128>& added, dynamic_array<HashGuidEntry>& removed)
{
    if (map.GetContentHash() == set.GetContentHash())
        return 0;
    // Both sequences are walked once in step, which works only if both are sorted by
    // Hash128WordLess. With keys 1 and 3 in the map and 2 and 3 in the set, 1 goes to removed, 2
    // goes to added, 3 advances both sides, and the result is 2.
    const HashGuidEntry* m = map.begin();
    const HashGuidEntry* mEnd = map.end();
    const Hash128* s = set.begin();
    const Hash128* sEnd = set.end();
    const Hash128WordLess less;
    size_t count = 0;
    while (m != mEnd || s != sEnd)
    {
        // A used-up side counts as larger than any key, so the rest of the other side drains into
        // its array. The end tests also come before each dereference.
        if (s == sEnd || (m != mEnd && less(m->key, *s)))
        {
            removed.push_back(*m++);
            ++count;
        }
        else if (m == mEnd || less(*s, m->key))
        {
            added.push_back(*s++);
            ++count;
        }
        else
        {
            ++m;
            ++s;
        }
    }
    return count;
}

// [SECTION] UpdateSceneGI
void EnlightenRuntimeManager::UpdateSceneGI(const core::string& folder)
{
    FlushUpdateManager();
    const EnlightenSceneMapping& mapping = SceneMapping();
    dynamic_array<Hash128> systemHashes, probeSetHashes;
    mapping.GetRadiositySystemHashes(systemHashes);
    mapping.GetProbesets(probeSetHashes);
    Hash128Set wantedSystems, wantedProbeSets;
    wantedSystems.Assign(systemHashes.begin(), systemHashes.end());
    wantedProbeSets.Assign(probeSetHashes.begin(), probeSetHashes.end());

    LoadSystemData(folder, wantedSystems);
    LoadProbeSetData(folder, wantedProbeSets);

    LightProbes* probes = GetSceneLightProbes();
    const int probeCount = probes ? probes->GetProbeCount() : 0;
    // The output keeps its contents only while both the probe count and the loaded probe sets stay
    // the same, since either one changes which records belong to which probe. Ten probes need 270
    // floats; an eleventh causes a resize, which also zeroes the values.
    if (size_t(probeCount) * 27 != m_ProbeOutput.size() ||
        wantedProbeSets.GetContentHash() != m_DataStore.m_LoadedProbeSets.GetContentHash())
    {
        ResizeProbeOutput(probeCount);
    }
    ProbeSetIndexMap indexMap;
    if (probes)
        BuildProbeSetIndexMap(probes->GetData(), indexMap);
    if (!m_UpdateManager)
        RecreateUpdateManager();

    SyncSystems(wantedSystems, true);
    SyncProbeSets(wantedProbeSets, true, &indexMap);
    // The commit has to come before the unloading, which looks only at the loaded sets. The two
    // unload calls catch data that loaded but is not registered, since the syncs above have
    // already dropped what was registered and is no longer wanted.
    CommitLoadedData();
    UnloadUnwantedSystems(wantedSystems);
    UnloadUnwantedProbeSets(wantedProbeSets);
    // The targets are now the loaded sets, so a system or probe set that loaded but was refused
    // above gets a second try here.
    SyncAll(indexMap);

    if (probes)
        probes->SetRealtimeCoefficients(reinterpret_cast<const SphericalHarmonicsL2*>(m_ProbeOutput.data()), probeCount);
    if (RealtimeLightmapsEnabledForScene())
    {
        QueueAllMaterialUpdates();
        // All ones matches neither the empty hash nor, in practice, a computed one, so the next
        // UpdateEnvironment captures or clears the environment again even if nothing in it has
        // changed.
        m_EnvironmentHash = Hash128(~0ull, ~0ull);
    }
    UpdateLightmapOutputs();
}

bool EnlightenRuntimeManager::RealtimeLightmapsEnabledForScene()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings && settings->GetGISettings().m_EnableRealtimeLightmaps;
}

// [SECTION] Loading and unloading
bool EnlightenRuntimeManager::LoadSystemData(const core::string& folder, Hash128Set& wanted)
{
    bool all = true;
    RadiosityDataMap& map = m_DataStore.m_SystemData;
    for (const Hash128& hash : wanted)
    {
        if (map.count(hash))
            continue;
        const bool workspace = StoreInputWorkspace(folder, hash, map);
        const bool visibility = StoreVisibilityData(folder, hash, map);
        bool core = StoreRadSystemCore(folder, hash, map);
        if (core)
        {
            // The texture and the chart map are read only when the core has loaded, and the hash
            // counts as loaded only when both are there.
            const bool rgbx = StoreRGBXTexture(folder, hash, map);
            const bool charts = StoreChartIndexMap(folder, hash, map);
            if (rgbx && charts)
                m_DataStore.m_SystemsLoadedThisUpdate.Insert(hash);
            else
            {
                // This drops the whole record, workspace and visibility data included. The
                // material step below still runs and may start a new record, which the second
                // unload then removes.
                UnloadSystemData(hash);
                core = false;
            }
        }
        const bool material = StoreMaterialData(folder, hash, map);
        // Each of the four parts is required. A failure of the material data alone also takes the
        // hash back out of m_SystemsLoadedThisUpdate, through UnloadSystemData.
        if (!workspace || !visibility || !core || !material)
        {
            ErrorString(Format("Failed loading Enlighten system data for hash: 0x%s", HashText(hash).c_str()).c_str());
            // What did load goes too, so the next update tries the system again.
            UnloadSystemData(hash);
            all = false;
        }
    }
    return all;
}

bool EnlightenRuntimeManager::LoadProbeSetData(const core::string& folder, Hash128Set& wanted)
{
    bool all = true;
    ProbeSetDataMap& map = m_DataStore.m_ProbeSetData;
    for (const Hash128& hash : wanted)
    {
        if (map.count(hash))
            continue;
        if (StoreRadProbeSetCore(folder, hash, map) && StorePositions(folder, hash, map))
            m_DataStore.m_ProbeSetsLoadedThisUpdate.Insert(hash);
        else
        {
            UnloadProbeSetData(hash);
            all = false;
        }
    }
    return all;
}

void EnlightenRuntimeManager::ResizeProbeOutput(int count)
{
    FlushUpdateManager();
    // Registered probe sets write into the old array: they are registered again by the
    // following sync with the new one.
    if (m_UpdateManager)
    {
        Hash128Set none;
        SyncProbeSets(none, false, nullptr);
    }
    m_ProbeOutput.resize(size_t(count < 0 ? 0 : count) * 27, 0.0f, true);
    for (float& value : m_ProbeOutput)
        value = 0.0f;
}

// Frees the record and takes the hash out of both loaded sets. It does not check whether the kit
// still uses the data, so a registered system has to be removed and the commands flushed before
// this runs. A hash that is not loaded changes nothing.
void EnlightenRuntimeManager::UnloadSystemData(const Hash128& hash)
{
    auto it = m_DataStore.m_SystemData.find(hash);
    if (it != m_DataStore.m_SystemData.end())
    {
        ReleaseRadiosityData(it->second);
        m_DataStore.m_SystemData.erase(it);
    }
    m_DataStore.m_LoadedSystems.Erase(hash);
    m_DataStore.m_SystemsLoadedThisUpdate.Erase(hash);
}

void EnlightenRuntimeManager::UnloadProbeSetData(const Hash128& hash)
{
    auto it = m_DataStore.m_ProbeSetData.find(hash);
    if (it != m_DataStore.m_ProbeSetData.end())
    {
        ReleaseProbeSetData(it->second);
        m_DataStore.m_ProbeSetData.erase(it);
    }
    m_DataStore.m_LoadedProbeSets.Erase(hash);
    m_DataStore.m_ProbeSetsLoadedThisUpdate.Erase(hash);
}

void EnlightenRuntimeManager::CommitLoadedData()
{
    for (const Hash128& hash : m_DataStore.m_SystemsLoadedThisUpdate)
        m_DataStore.m_LoadedSystems.Insert(hash);
    m_DataStore.m_SystemsLoadedThisUpdate.Clear();
    for (const Hash128& hash : m_DataStore.m_ProbeSetsLoadedThisUpdate)
        m_DataStore.m_LoadedProbeSets.Insert(hash);
    m_DataStore.m_ProbeSetsLoadedThisUpdate.Clear();
}

void EnlightenRuntimeManager::UnloadUnwantedSystems(Hash128Set& wanted)
{
    dynamic_array<Hash128> added, removed;
    // The hashes are collected first, since UnloadSystemData erases from the very set being
    // compared.
    if (Hash128Set::Difference(m_DataStore.m_LoadedSystems, wanted, added, removed))
        for (const Hash128& hash : removed)
            UnloadSystemData(hash);
}

void EnlightenRuntimeManager::UnloadUnwantedProbeSets(Hash128Set& wanted)
{
    dynamic_array<Hash128> added, removed;
    if (Hash128Set::Difference(m_DataStore.m_LoadedProbeSets, wanted, added, removed))
        for (const Hash128& hash : removed)
            UnloadProbeSetData(hash);
}

// [SECTION] Syncing
void EnlightenRuntimeManager::SyncSystems(Hash128Set& target, bool unloadRemoved)
{
    dynamic_array<Hash128> added;
    dynamic_array<HashGuidEntry> removed;
    if (!HashGuidMap::Difference(m_RegisteredSystems, target, added, removed))
        return;
    ApplySystemChanges(added, removed);
    // With unloadRemoved false the data stays in the store, which is what lets
    // RecreateUpdateManager register the same systems with a new manager.
    if (unloadRemoved)
        for (const HashGuidEntry& entry : removed)
        {
            // Queued commands may still need the data, so they run before it is freed.
            FlushUpdateManager();
            UnloadSystemData(entry.key);
        }
}

void EnlightenRuntimeManager::SyncProbeSets(Hash128Set& target, bool unloadRemoved, const ProbeSetIndexMap* indexMap)
{
    dynamic_array<Hash128> added;
    dynamic_array<HashGuidEntry> removed;
    if (!HashGuidMap::Difference(m_RegisteredProbeSets, target, added, removed))
        return;
    ApplyProbeSetChanges(added, removed, indexMap);
    if (unloadRemoved)
        for (const HashGuidEntry& entry : removed)
        {
            FlushUpdateManager();
            UnloadProbeSetData(entry.key);
        }
}

void EnlightenRuntimeManager::SyncAll(const ProbeSetIndexMap& indexMap)
{
    // RecreateUpdateManager calls back into SyncAll, but only after it has set m_UpdateManager, so
    // the nesting stops after one level.
    if (!m_UpdateManager)
        RecreateUpdateManager();
    SyncSystems(m_DataStore.m_LoadedSystems, true);
    SyncProbeSets(m_DataStore.m_LoadedProbeSets, true, &indexMap);
}

// An empty target turns each registered entry into a removal. No index map is needed, as it is
// read only for added probe sets.
void EnlightenRuntimeManager::UnregisterAll(bool unloadData)
{
    Hash128Set none;
    SyncSystems(none, unloadData);
    SyncProbeSets(none, unloadData, nullptr);
}

// [SECTION] Applying changes
void EnlightenRuntimeManager::ApplySystemChanges(const dynamic_array<Hash128>& added, const dynamic_array<HashGuidEntry>& removed)
{
    if (!m_UpdateManager)
        return;
    for (const HashGuidEntry& entry : removed)
    {
        auto it = m_SystemsByGuid.find(entry.value);
        if (it != m_SystemsByGuid.end())
        {
            // The solution space is reached through the system object, so it is released before
            // RemoveSystem gives that object up.
            gikit::SolutionSpace* space = it->second->GetSolutionSpace(it->second->GetCurrentSolutionSpaceIndex());
            if (space)
                m_UpdateManager->ReleaseSolutionSpaces(&space, 1);
        }
        m_UpdateManager->RemoveSystem(entry.value, 0);
        m_GuidToHash.erase(entry.value);
        m_SystemsByGuid.erase(entry.value);
        m_RegisteredSystems.RemoveKey(entry.key);
    }

    const bool rgb9e5 = GetGIOutputFormat(0) == kGIOutputFormatRGB9e5;
    for (const Hash128& hash : added)
    {
        auto data = m_DataStore.m_SystemData.find(hash);
        if (data == m_DataStore.m_SystemData.end() || !data->second.systemCore)
        {
            ErrorString(Format("Error adding Enlighten system data: %s. RadiosityData is missing.", HashText(hash).c_str()).c_str());
            continue;
        }
        RadiosityData& record = data->second;
        // The cast relies on the manager's factory making AtlasedSystem objects. The system is
        // ours until AddSystem accepts it, which is why a refusal destroys it here.
        AtlasedSystem* system = static_cast<AtlasedSystem*>(m_UpdateManager->AllocateSystem(record.inputWorkspace, record.visibilityData, 1));
        if (!system)
        {
            ErrorString(Format("Error adding Enlighten system %s: Failed to allocate system.", HashText(hash).c_str()).c_str());
            continue;
        }
        const gikit::Guid guid = system->GetId();
        if (!m_UpdateManager->AddSystem(system))
        {
            // The kit refused this object; a system it holds under the same GUID stays.
            AtlasedSystem::Destroy(system);
            ErrorString(Format("Error adding Enlighten system %s: Failed to add system to manager.", HashText(hash).c_str()).c_str());
            continue;
        }
        int32_t width = 0, height = 0;
        gikit::GetTextureSize(record.systemCore, 0, width, height);
        gikit::IGpuTexture* textures[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i)
        {
            // Only the first output can be RGB9E5. If that format is selected, output 0 gets
            // RGB9E5 and output 1 RGBM; otherwise both get RGBM.
            const int32_t code = i == 0 && rgb9e5 ? gikit::kOutputFormatRGB9E5 : gikit::kOutputFormatRGBM;
            uint8_t* target = PrepareAtlasTexture(guid, *system, i);
            MorvaGPUTextureUpdater* updater = MorvaGPUTextureUpdater::Create(code, GetAtlasRowPitch(guid, i), width, height, target,
                                                                             GetActiveColorSpace(), GIOutputIndex(i));
            textures[i] = updater ? MorvaGPUTexture::Create(updater) : nullptr;
            // A texture takes over its updater, so the updater is released here only if Create
            // failed; otherwise releasing the texture is enough.
            if (updater && !textures[i])
                updater->Release();
        }
        gikit::SolutionSpace* space = m_UpdateManager->AllocateSystemSolutionSpace(
            record.systemCore, textures, rgb9e5 ? gikit::kIrradianceOutputRGB9E5 : gikit::kIrradianceOutputRGBM);
        if (!space)
        {
            ErrorString(Format("Error adding Enlighten system %s: Failed to allocate system solution space.", HashText(hash).c_str()).c_str());
            // Left to us: the system leaves the kit again and its texture objects go.
            m_UpdateManager->RemoveSystem(guid, 0);
            for (gikit::IGpuTexture* texture : textures)
                if (texture)
                    texture->Release();
            continue;
        }
        system->SetSolutionSpace(space);
        m_UpdateManager->Enqueue<gikit::SetParameterCommand<gikit::BaseSystem, gikit::Guid>>(guid, &gikit::BaseSystem::SetEnvironment, m_EnvironmentGuid);
        // The maps are filled only after the steps above have succeeded, so a failed hash stays
        // out of m_RegisteredSystems and the next sync offers it again.
        m_RegisteredSystems.Append(hash, guid);
        m_SystemsByGuid[guid] = system;
        m_GuidToHash[guid] = hash;
        m_PendingMaterialUpdates.Insert(guid);
    }
    if (!added.empty() || !removed.empty())
        m_UpdateManager->SetUpdateCounter(-1);
}

void EnlightenRuntimeManager::ApplyProbeSetChanges(const dynamic_array<Hash128>& added, const dynamic_array<HashGuidEntry>& removed,
                                                   const ProbeSetIndexMap* indexMap)
{
    if (!m_UpdateManager)
        return;
    for (const HashGuidEntry& entry : removed)
    {
        m_UpdateManager->RemoveProbeSet(entry.value, 0);
        m_GuidToHash.erase(entry.value);
        m_ProbeSetsByGuid.erase(entry.value);
        m_RegisteredProbeSets.RemoveKey(entry.key);
    }
    for (const Hash128& hash : added)
    {
        auto data = m_DataStore.m_ProbeSetData.find(hash);
        if (data == m_DataStore.m_ProbeSetData.end() || !data->second.probeSetCore)
        {
            ErrorString(Format("Error adding Enlighten probeset %s: Data not available.", HashText(hash).c_str()).c_str());
            continue;
        }
        // Removal later uses this stored id to find the kit object and the m_ProbeSetsByGuid
        // entry, so it must equal the GetId value that AddProbeSet uses as its key.
        if (AddProbeSet(hash, data->second, indexMap))
            m_RegisteredProbeSets.Append(hash, data->second.probeSetCore->m_MetaData.m_ProbeSetId);
    }
    if (!added.empty() || !removed.empty())
        m_UpdateManager->SetUpdateCounter(-1);
}

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, ProbeSetData& data, const ProbeSetIndexMap* indexMap)
{
    // A probe set without an offset has no place in the probe output, so it is refused without an
    // error message. A null index map has the same effect.
    const int first = indexMap ? FindProbeSetOffset(*indexMap, hash) : -1;
    if (first < 0)
        return false;
    const gikit::RadProbeSetCore* core = data.probeSetCore;
    const int64_t count = core->m_MetaData.m_NumProbes;
    const int64_t records = int64_t(m_ProbeOutput.size() / 27);
    // The probe set's records must lie inside the probe output.
    gikit::BaseProbeSet* probeSet = nullptr;
    // The sum is formed in 64 bits. With 270 floats there are 10 records: first 6 with count 4
    // ends at 10 and fits, while count 5 is refused and falls into the allocation error below.
    if (count >= 0 && int64_t(first) + count <= records)
    {
        const dynamic_array<ProbeSetPosition, 16>* positions = data.positions ? &data.positions->m_Positions : nullptr;
        // The probe set writes directly into its slice of m_ProbeOutput, which begins at float 162
        // for first 6, so the array must not be reallocated while the set is registered.
        probeSet = m_UpdateManager->AllocateProbeSet(core, 0, positions ? reinterpret_cast<const gikit::ProbePosition*>(positions->data()) : nullptr,
                                                     positions ? int32_t(positions->size()) : 0, gikit::kProbeCoefficientsPerChannel,
                                                     m_ProbeOutput.data() + size_t(first) * 27, size_t(count) * gikit::kProbeOutputBytes);
    }
    if (!probeSet)
    {
        ErrorString(Format("Error adding Enlighten probe set: Failed to allocate probe set %s.", HashText(hash).c_str()).c_str());
        return false;
    }
    if (!m_UpdateManager->AddProbeSet(probeSet))
    {
        gikit::BaseUpdateManager::DestroyProbeSet(probeSet);
        ErrorString(Format("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", HashText(hash).c_str()).c_str());
        return false;
    }
    const gikit::Guid guid = probeSet->GetId();
    m_UpdateManager->Enqueue<gikit::SetParameterCommand<gikit::BaseProbeSet, gikit::Guid>>(guid, &gikit::BaseProbeSet::SetEnvironment, m_EnvironmentGuid);
    auto it = m_ProbeSetsByGuid.find(guid);
    // An entry that already exists keeps its last seen output version and only gets the new
    // object. A new entry starts at version 0, so Update reports a probe change as soon as the
    // output version is anything else.
    if (it != m_ProbeSetsByGuid.end())
        it->second.first = probeSet;
    else
        m_ProbeSetsByGuid[guid] = std::make_pair(probeSet, 0);
    m_GuidToHash[guid] = hash;
    return true;
}

bool EnlightenRuntimeManager::HasRegisteredSystem(const Hash128& hash)
{
    gikit::Guid guid;
    return GetRegisteredGuid(hash, guid) && m_UpdateManager && m_UpdateManager->HasSystem(guid);
}

bool EnlightenRuntimeManager::GetRegisteredGuid(const Hash128& hash, gikit::Guid& out)
{
    const HashGuidEntry* entry = m_RegisteredSystems.FindKey(hash);
    if (entry == m_RegisteredSystems.end())
        return false;
    out = entry->value;
    return true;
}
