#pragma once
// [SECTION] EnlightenRuntimeManager: the realtime GI runtime over the GI kit. One manager
// per process, made by InitializeRealtimeGI (the GI unit's registrar) and reached through
// IEnlighten (GetIEnlighten) or GetEnlightenRuntimeManager. It owns the kit's update
// manager (made by the first UpdateSceneGI and rebuilt when the worker count, the output
// format or the lightmaps mode changes), the loaded GI data (GIDataStore), the systems and
// probe sets registered with the kit, the atlas lightmaps the kit writes into, the lights
// and environment sent to the kit, and the probe output the scene's light probes read.
// Update runs once per frame from player-loop slot 82 and does nothing while the scene's GI
// settings disable realtime lightmaps. Changes are found by content hashes (SpookyHash
// chains) and only changes reach the kit. Main thread; the kit solves on its workers.
//
// Index: [SECTION] Records (HashGuidMap, GILightSet, GIAtlasTextures), Output format,
// EnlightenRuntimeManager, Module start.

#include <atomic>
#include <map>
#include <utility>

#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Startup/IEnlighten.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/GI/Enlighten/GIDataStore.h"
#include "Runtime/GI/Enlighten/SortedHashArray.h"
#include "Runtime/Lighting/LightProbeData.h"

class AtlasedSystem;
class HLRTManager;
class Light;
class SharedLightData;
class Texture2D;
struct EnlightenRendererInformation;
class EnlightenSceneMapping;
struct EnlightenSystemInformation;
struct MetaPassObject;

// [SECTION] Records
struct GuidWordLess
{
    bool operator()(const gikit::Guid& a, const gikit::Guid& b) const { return a < b; }
};
typedef SortedHashArray<gikit::Guid, GuidWordLess> GuidSet;

inline gikit::Guid GuidFromHash(const Hash128& hash) { return gikit::Guid{hash.u64[0], hash.u64[1]}; }
inline Hash128 HashFromGuid(const gikit::Guid& guid) { return Hash128(guid.a, guid.b); }

struct HashGuidEntry
{
    Hash128 key;
    gikit::Guid value;
};
struct HashGuidEntryLess
{
    bool operator()(const HashGuidEntry& a, const HashGuidEntry& b) const { return Hash128WordLess()(a.key, b.key); }
};
struct HashGuidEntryKey
{
    static constexpr bool kKeepFirst = true;
    static const Hash128& Get(const HashGuidEntry& entry) { return entry.key; }
};

// (hash, kit GUID) of every registered system or probe set; content hash over the keys.
class HashGuidMap : public SortedHashArray<HashGuidEntry, HashGuidEntryLess, HashGuidEntryKey>
{
public:
    const HashGuidEntry* FindKey(const Hash128& key) { return find(HashGuidEntry{key, gikit::Guid()}); }
    void RemoveKey(const Hash128& key) { Erase(HashGuidEntry{key, gikit::Guid()}); }
    void Append(const Hash128& key, const gikit::Guid& value) { Insert(HashGuidEntry{key, value}); }
    // Hashes of set without an entry to added, entries whose key is not in set to removed;
    // 0 when the content hashes agree.
    static size_t Difference(HashGuidMap& map, Hash128Set& set, dynamic_array<Hash128>& added, dynamic_array<HashGuidEntry>& removed);
};

struct GILightEntry
{
    Hash128 key;  // the light's GI hash, its kit GUID
    int32_t instanceID;
};
struct GILightEntryLess
{
    bool operator()(const GILightEntry& a, const GILightEntry& b) const { return Hash128WordLess()(a.key, b.key); }
};
struct GILightEntryKey
{
    static constexpr bool kKeepFirst = false;  // equal keys: one light stands for all
    static const Hash128& Get(const GILightEntry& entry) { return entry.key; }
};
class GILightSet : public SortedHashArray<GILightEntry, GILightEntryLess, GILightEntryKey>
{
public:
    // Removes every listed key: the entries are found, their indices sorted and each
    // replaced by the last entry from the highest index down.
    void RemoveKeys(const dynamic_array<GILightEntry>& removed);
};

// The realtime lightmaps of one atlas: 0 irradiance, 1 directionality, 2 the systems' RGBX
// textures. The use count counts prepared outputs (atomic: kit objects are destroyed by the
// kit); the record is freed only while both counts are 0.
struct GIAtlasTextures
{
    static constexpr int kTextureCount = 3;
    int32_t textures[kTextureCount] = {0, 0, 0};  // Texture2D instance IDs
    uint8_t needsUpload[kTextureCount] = {0, 0, 0};
    uint8_t hasContent[kTextureCount] = {0, 0, 0};
    std::atomic<int32_t> useCount{1};
    std::atomic<int32_t> secondCount{0};

    Texture2D* Resolve(int i) const;
};

// One sample point of a system's input workspace with its lit colour.
struct InputLightingDebugPoint
{
    uint32_t value;      // the point's 24-bit value, 1 in the top byte
    float color[4];      // lit red, green, blue; 1
    float position[4];
    float extra[2];
};

// [SECTION] Output format: [irradiance, directionality, third], 22 or 4 for the first.
enum : int32_t
{
    kGIOutputFormatRGB9e5 = 22,
    kGIOutputFormatRGBA32 = 4,
};
void SelectGIOutputFormat();
bool IsGIOutputRGB9e5();
int32_t GetGIOutputFormat(int index);

// [SECTION] EnlightenRuntimeManager
class EnlightenRuntimeManager : public IEnlighten
{
public:
    static constexpr int32_t kEnvironmentResolution = 8;

    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // IEnlighten
    bool UpdateEmissiveColor(Renderer& renderer, const ColorRGBAf& color) override;
    bool QueueRendererMaterialUpdate(int32_t rendererInstanceID) override;
    void LoadSceneGI(int sceneHandle) override;
    void UpdateSceneGI(const core::string& folder) override;
    void QueueAllMaterialUpdates() override;
    bool AreOutputsReady() const override;
    int GetRealtimeLightmapFormat() const override;

    // [SECTION] The frame
    void Update();
    bool UpdateManagerNeedsRecreation() const;
    void RecreateUpdateManager();
    void ApplyGISettings(bool force);
    void UpdateEnvironment();
    void Clear();

    // [SECTION] Registration
    bool LoadSystemData(const core::string& folder, Hash128Set& wanted);
    bool LoadProbeSetData(const core::string& folder, Hash128Set& wanted);
    void ResizeProbeOutput(int count);
    void SyncSystems(Hash128Set& target, bool unloadRemoved);
    void SyncProbeSets(Hash128Set& target, bool unloadRemoved, const ProbeSetIndexMap* indexMap);
    void UnloadSystemData(const Hash128& hash);
    void UnloadProbeSetData(const Hash128& hash);
    void CommitLoadedData();
    void UnloadUnwantedSystems(Hash128Set& wanted);
    void UnloadUnwantedProbeSets(Hash128Set& wanted);
    void SyncAll(const ProbeSetIndexMap& indexMap);
    void UnregisterAll(bool unloadData);
    void ApplySystemChanges(const dynamic_array<Hash128>& added, const dynamic_array<HashGuidEntry>& removed);
    void ApplyProbeSetChanges(const dynamic_array<Hash128>& added, const dynamic_array<HashGuidEntry>& removed, const ProbeSetIndexMap* indexMap);
    bool AddProbeSet(const Hash128& hash, ProbeSetData& data, const ProbeSetIndexMap* indexMap);
    bool HasRegisteredSystem(const Hash128& hash);
    // The kit GUID the hash is registered under; false when it is not.
    bool GetRegisteredGuid(const Hash128& hash, gikit::Guid& out);

    // [SECTION] Atlas lightmaps
    uint8_t* PrepareAtlasTexture(const gikit::Guid& systemGuid, AtlasedSystem& system, int index);
    int32_t GetAtlasRowPitch(const gikit::Guid& systemGuid, int index) const;
    Texture2D* GetSystemOutputTexture(const Hash128& systemHash, int index);
    bool UploadChangedTextures();
    void ReleaseUnusedAtlasTextures();
    void ReleaseAtlasTextures(GIAtlasTextures& record);
    void ReleaseAllAtlasTextures();
    void UpdateLightmapOutputs();

    // [SECTION] Lights
    void UpdateLights();
    bool EnqueueLightUpdate(const GILightEntry& entry, const SharedLightData& light);
    const gikit::LightFalloffTable* GetLightFalloffTable();

    // [SECTION] Albedo and emission
    void ProcessMaterialUpdates();
    bool UpdateSystemMaterial(const gikit::Guid& guid);
    bool RenderSystemAlbedoAndEmission(const gikit::Guid& guid, bool renderEmission);
    bool IssueAlbedoUpdate(const gikit::Guid& guid);
    bool SetFastEmissiveColor(const Hash128& materialGuid, RadiosityData* data, const ColorRGBAf& color);

    // [SECTION] Debug textures, per system (its kit GUID) and GI texture kind: the hash
    // changes when the texture would; every failure answers null or false.
    Texture2D* BuildDebugTexture(const gikit::Guid& systemGuid, int kind);
    Hash128 GetDebugTextureHash(const gikit::Guid& systemGuid, int kind) const;
    bool GetDebugTextureSize(const gikit::Guid& systemGuid, int kind, int& width, int& height) const;
    bool GetDebugTextureData(const gikit::Guid& systemGuid, int kind, ColorRGBA32* destination, int texelCount);
    bool GetInputLightingDebugPoints(const gikit::Guid& systemGuid, dynamic_array<InputLightingDebugPoint>& out);

    // [SECTION] State the debug views, the tests and the benchmark read
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    GIDataStore& GetDataStore() { return m_DataStore; }
    HashGuidMap& GetRegisteredSystems() { return m_RegisteredSystems; }
    HashGuidMap& GetRegisteredProbeSets() { return m_RegisteredProbeSets; }
    const std::map<gikit::Guid, AtlasedSystem*, GuidWordLess>& GetSystemsByGuid() const { return m_SystemsByGuid; }
    const std::map<Hash128, GIAtlasTextures*, Hash128WordLess>& GetAtlasTextures() const { return m_AtlasTextures; }
    GILightSet& GetLights() { return m_Lights; }
    GuidSet& GetPendingMaterialUpdates() { return m_PendingMaterialUpdates; }
    GuidSet& GetPendingAlbedoUpdates() { return m_PendingAlbedoUpdates; }
    const dynamic_array<float>& GetProbeOutput() const { return m_ProbeOutput; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    const gikit::Guid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    Hash128 GetGuidHash(const gikit::Guid& guid) const;
    uint32_t GetAlbedoUpdateCount() const { return m_AlbedoUpdateCount; }
    uint32_t GetTextureUpdateCount() const { return m_TextureUpdateCount; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    int32_t GetOutputFormatInUse() const { return m_OutputFormat; }
    int32_t GetLightmapsModeInUse() const { return m_LightmapsModeInUse; }
    const gikit::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    // Tests: the processor count the worker count comes from; synchronous frames.
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    void SetSynchronousMode(bool synchronous) { m_SynchronousMode = synchronous; }
    // The probe-set entry's (kit probe set, last output version); null when absent.
    const std::pair<gikit::BaseProbeSet*, int32_t>* FindProbeSetEntry(const gikit::Guid& guid) const;

private:
    static bool RealtimeLightmapsEnabledForScene();
    void ReleaseEnvironmentBuffer();
    void FlushUpdateManager();
    // Flushes, shuts down and frees the update manager, then the atlases nothing uses.
    void DestroyUpdateManager();
    const EnlightenSystemInformation* FindMappedSystem(const gikit::Guid& guid) const;

    bool m_SynchronousMode = false;
    GuidSet m_PendingMaterialUpdates;
    GuidSet m_PendingAlbedoUpdates;
    uint32_t m_AlbedoUpdateCount = 0;
    uint32_t m_TextureUpdateCount = 0;
    GIDataStore m_DataStore;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    gikit::UpdateManagerWorkerProperties m_WorkerProperties;
    std::map<gikit::Guid, Hash128, GuidWordLess> m_GuidToHash;
    std::map<gikit::Guid, AtlasedSystem*, GuidWordLess> m_SystemsByGuid;
    std::map<Hash128, GIAtlasTextures*, Hash128WordLess> m_AtlasTextures;
    GILightSet m_Lights;
    std::map<gikit::Guid, std::pair<gikit::BaseProbeSet*, int32_t>, GuidWordLess> m_ProbeSetsByGuid;
    dynamic_array<float> m_ProbeOutput;  // 27 floats per light probe
    HashGuidMap m_RegisteredSystems;
    HashGuidMap m_RegisteredProbeSets;
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = kEnvironmentResolution;
    float* m_EnvironmentValues = nullptr;
    size_t m_EnvironmentValuesSize = 0;
    gikit::Guid m_EnvironmentGuid{0, 8};
    bool m_ApplyTextureUpdates = true;
    uint64_t m_UpdateCount = 0;
    int32_t m_ProcessorCount;
    gikit::LightFalloffTable* m_LightFalloffTable = nullptr;
    int32_t m_OutputFormat = 0;
    int32_t m_LightmapsModeInUse = 0;
};

// A scene's GI data folder: its directory, "GI", its file name without extension.
core::string BuildSceneGIFolder(const core::string& scenePath);

// The manager, null outside the module's life.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();

// The meta-pass record of one of a system's mapping entries: the entry's scale and offset in
// the system (for a statically batched mesh renderer with its own realtime scale and offset
// taken back out); for a terrain cut into chunk systems, the chunk's part of its textures
// and the entry's value composed with the terrain's realtime lightmap scale and offset.
MetaPassObject MakeSystemMetaPassObject(const EnlightenSceneMapping& mapping, const EnlightenRendererInformation& entry,
                                        const Hash128& inputSystemHash);

// [SECTION] Light values the kit takes
ColorRGBAf GetGILightColor(const SharedLightData& light);
float GetGISpotInnerAngle(const SharedLightData& light);
// The engine's point/spot attenuation at the kit's sample distances.
void FillGILightFalloffTable(gikit::LightFalloffTable& table);

// [SECTION] Module start: InitializeRealtimeGI installs the kit hooks, publishes the
// manager, fills player-loop slot 82 and registers the clean-up and the output-format
// selection; CleanupRealtimeGI withdraws all of it.
enum { kPlayerLoopRealtimeGISlot = 82 };
void InitializeRealtimeGI(void* = nullptr);
void CleanupRealtimeGI(void* = nullptr);
void RealtimeGIUpdate();
