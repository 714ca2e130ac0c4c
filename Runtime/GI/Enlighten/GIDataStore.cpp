/*
 * Fills, prepares and empties the records that hold one lighting system's or one probe set's GI
 * objects. The Store calls share one template and differ just in the loader and record member they
 * pass to it. Preparation is a second stage: it reads the system core, material data and input
 * workspace already in a record, so it has to follow those three loads. Release covers what both
 * stages made and leaves null pointers behind, so a released record can be filled again.
 */
#include "Runtime/GI/Enlighten/GIDataStore.h"

#include <string.h>

namespace
{
    // The member pointer picks one field of the record, and T ties it to the loader:
    // &RadiosityData::chartMap makes T a ChartIndexMap, which is what LoadChartIndexMapFile
    // produces. A mismatched pair does not compile.
    template<class Map, class T, class Load>
    bool StoreInto(const core::string& folder, const Hash128& hash, Map& map, T* Map::mapped_type::* member, Load load)
    {
        T* object = nullptr;
        // Has to stay ahead of the emplace below, which would otherwise insert an empty record for
        // a hash whose file failed to load.
        if (!load(object, folder, hash))
            return false;
        // The existing entry wins; a new one starts with every member empty.
        typename Map::mapped_type& record = map.emplace(hash, typename Map::mapped_type()).first->second;
        record.*member = object;
        return true;
    }

    // For members that are one block from gikit::AllocateAligned. The pointer is taken by
    // reference and nulled, so a member that is not created again afterwards does not dangle.
    template<class T>
    void FreeKitMember(T*& member)
    {
        gikit::FreeAligned(member);
        member = nullptr;
    }

    // The memory comes from the kit's allocator so that FreeKitMember can return it. A failed
    // allocation gives null, which the caller has to check.
    void* AllocateKitZeroed(size_t size, const char* description)
    {
        void* memory = gikit::AllocateAligned(size, 16, description);
        if (memory)
            memset(memory, 0, size);
        return memory;
    }
}

bool StoreInputWorkspace(const core::string& folder, const Hash128& hash, RadiosityDataMap& map)
{
    return StoreInto(folder, hash, map, &RadiosityData::inputWorkspace, LoadInputWorkspaceFile);
}
bool StoreVisibilityData(const core::string& folder, const Hash128& hash, RadiosityDataMap& map)
{
    return StoreInto(folder, hash, map, &RadiosityData::visibilityData, LoadVisibilityDataFile);
}
bool StoreMaterialData(const core::string& folder, const Hash128& hash, RadiosityDataMap& map)
{
    return StoreInto(folder, hash, map, &RadiosityData::materialData, LoadMaterialDataFile);
}
bool StoreRadSystemCore(const core::string& folder, const Hash128& hash, RadiosityDataMap& map)
{
    return StoreInto(folder, hash, map, &RadiosityData::systemCore, LoadRadSystemCoreFile);
}
bool StoreRGBXTexture(const core::string& folder, const Hash128& hash, RadiosityDataMap& map)
{
    return StoreInto(folder, hash, map, &RadiosityData::rgbxTexture, LoadRGBXTextureFile);
}
bool StoreChartIndexMap(const core::string& folder, const Hash128& hash, RadiosityDataMap& map)
{
    return StoreInto(folder, hash, map, &RadiosityData::chartMap, LoadChartIndexMapFile);
}
bool StoreRadProbeSetCore(const core::string& folder, const Hash128& hash, ProbeSetDataMap& map)
{
    return StoreInto(folder, hash, map, &ProbeSetData::probeSetCore, LoadRadProbeSetCoreFile);
}
bool StorePositions(const core::string& folder, const Hash128& hash, ProbeSetDataMap& map)
{
    return StoreInto(folder, hash, map, &ProbeSetData::positions, LoadProbeSetPositionsFile);
}

void ReleaseRadiosityData(RadiosityData& record)
{
    // Members loaded from files go through their own release calls because they can own further
    // blocks that freeing the top pointer would leak.
    ReleaseInputWorkspace(record.inputWorkspace);
    record.inputWorkspace = nullptr;
    ReleaseVisibilityData(record.visibilityData);
    record.visibilityData = nullptr;
    ReleaseRadSystemCore(record.systemCore);
    record.systemCore = nullptr;
    ReleaseMaterialData(record.materialData);
    record.materialData = nullptr;
    gikit::DestroyRGBXTexture(record.rgbxTexture);
    record.rgbxTexture = nullptr;
    ReleaseChartIndexMap(record.chartMap);
    record.chartMap = nullptr;
    // From here on the members are the ones PrepareDynamicMaterialBuffers made; they are still
    // null in a record that was never prepared.
    FreeKitMember(record.dynamicMaterialWorkspace);
    FreeKitMember(record.albedoBuffer);
    FreeKitMember(record.emissiveBuffer);
    FreeKitMember(record.albedoTextureData);
    FreeKitMember(record.emissiveTextureData);
}

void ReleaseProbeSetData(ProbeSetData& record)
{
    ReleaseRadProbeSetCore(record.probeSetCore);
    record.probeSetCore = nullptr;
    ReleaseProbeSetPositions(record.positions);
    record.positions = nullptr;
}

bool PrepareDynamicMaterialBuffers(RadiosityData& record)
{
    // Tested before anything is freed, so a record that lacks an input keeps the buffers it
    // already had.
    if (!record.systemCore || !record.materialData || !record.inputWorkspace)
        return false;

    // What an earlier preparation made is freed before it is replaced.
    FreeKitMember(record.dynamicMaterialWorkspace);
    // A size of zero skips the creation and leaves the member null, which the return value then
    // reports as failure. The two buffers below follow the same pattern.
    if (const size_t size = gikit::CalcDynamicMaterialWorkspaceSize(record.materialData))
        record.dynamicMaterialWorkspace = gikit::CreateDynamicMaterialWorkspace(
            record.materialData, gikit::AllocateAligned(size, 16, "DynamicMaterialWorkspace"));
    FreeKitMember(record.albedoBuffer);
    if (const size_t size = gikit::CalcAlbedoBufferSize(record.inputWorkspace))
        record.albedoBuffer = gikit::CreateAlbedoBuffer(record.inputWorkspace, gikit::AllocateAligned(size, 16, "AlbedoBuffer"));
    FreeKitMember(record.emissiveBuffer);
    if (const size_t size = gikit::CalcEmissiveBufferSize(record.inputWorkspace))
        record.emissiveBuffer = gikit::CreateEmissiveBuffer(record.inputWorkspace, gikit::AllocateAligned(size, 16, "EmissiveBuffer"));

    int32_t width = 0, height = 0;
    gikit::GetTextureSize(record.systemCore, 1, width, height);
    // Negative sizes are clamped before the conversion, since -1 as a size_t would be enormous. A
    // 64 x 32 albedo texture gives 64 * 32 * 4 = 8192 bytes for each of the two textures.
    const size_t bytes = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4;
    FreeKitMember(record.albedoTextureData);
    FreeKitMember(record.emissiveTextureData);
    record.albedoTextureData = static_cast<uint8_t*>(AllocateKitZeroed(bytes, "albedoTextureData"));
    record.emissiveTextureData = static_cast<uint8_t*>(AllocateKitZeroed(bytes, "emissiveTextureData"));

    // Nothing is rolled back on failure: members that were made stay in the record until the next
    // preparation or release.
    return record.dynamicMaterialWorkspace && record.albedoBuffer && record.emissiveBuffer && record.albedoTextureData &&
           record.emissiveTextureData;
}
