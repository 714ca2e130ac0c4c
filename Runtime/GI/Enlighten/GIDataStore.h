#pragma once
// [SECTION] The GI data store: everything loaded for one lighting system (RadiosityData)
// or one probe set (ProbeSetData), in ordered maps keyed by the owner's Hash128 (ordered as
// two unsigned 64-bit words), and the sets of loaded and wanted hashes. The Store… helpers
// load one file (GIDataFiles.h) straight into its entry, creating the entry on the first
// success; a failure leaves the map unchanged. Records own their members; the runtime
// releases them (Release…) before it erases an entry. Main thread.
//
// The dynamic-material members are created lazily (PrepareDynamicMaterialBuffers); a second
// preparation frees what an earlier one made before it replaces it.

#include <map>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/SortedHashArray.h"

struct RadiosityData
{
    gikit::InputWorkspace* inputWorkspace = nullptr;
    gikit::PrecomputedVisibilityData* visibilityData = nullptr;
    gikit::RadSystemCore* systemCore = nullptr;
    gikit::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    gikit::RGBXTexture* rgbxTexture = nullptr;
    ChartIndexMap* chartMap = nullptr;
    uint8_t* albedoTextureData = nullptr;    // albedo width x height x 4 bytes (RGBA)
    uint8_t* emissiveTextureData = nullptr;  // albedo width x height x 4 bytes (RGBA)
    gikit::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    gikit::AlbedoBuffer* albedoBuffer = nullptr;
    gikit::EmissiveBuffer* emissiveBuffer = nullptr;
};

struct ProbeSetData
{
    gikit::RadProbeSetCore* probeSetCore = nullptr;
    ProbeSetPositions* positions = nullptr;
};

typedef std::map<Hash128, RadiosityData, Hash128WordLess> RadiosityDataMap;
typedef std::map<Hash128, ProbeSetData, Hash128WordLess> ProbeSetDataMap;

struct GIDataStore
{
    Hash128Set m_LoadedSystems;
    Hash128Set m_SystemsLoadedThisUpdate;
    RadiosityDataMap m_SystemData;
    Hash128Set m_LoadedProbeSets;
    Hash128Set m_ProbeSetsLoadedThisUpdate;
    ProbeSetDataMap m_ProbeSetData;
};

bool StoreInputWorkspace(const core::string& folder, const Hash128& hash, RadiosityDataMap& map);
bool StoreVisibilityData(const core::string& folder, const Hash128& hash, RadiosityDataMap& map);
bool StoreMaterialData(const core::string& folder, const Hash128& hash, RadiosityDataMap& map);
bool StoreRadSystemCore(const core::string& folder, const Hash128& hash, RadiosityDataMap& map);
bool StoreRGBXTexture(const core::string& folder, const Hash128& hash, RadiosityDataMap& map);
bool StoreChartIndexMap(const core::string& folder, const Hash128& hash, RadiosityDataMap& map);
bool StoreRadProbeSetCore(const core::string& folder, const Hash128& hash, ProbeSetDataMap& map);
bool StorePositions(const core::string& folder, const Hash128& hash, ProbeSetDataMap& map);

// Every member released and null afterwards.
void ReleaseRadiosityData(RadiosityData& record);
void ReleaseProbeSetData(ProbeSetData& record);

// Needs the system core, the material data and the input workspace; true when all five
// lazily created members exist afterwards.
bool PrepareDynamicMaterialBuffers(RadiosityData& record);
