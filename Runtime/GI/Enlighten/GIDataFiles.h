#pragma once
// [SECTION] GI data files: one file per kind and per system or probe set, named by the
// owner's Hash128 ("00/000102…0f.vis"; BuildGIDataFileName) and read from the scene's GI
// folder. A folder inside an archive ("archive:/…") whose file is missing is tried once
// more in a "Lightmaps" folder beside the archive. Formats: Platform/GIKit/GIKitFormat.md.
//
// Files may come from downloaded bundles: every size is computed in 64 bits and checked
// against the bytes left and a limit before anything is allocated; anything that does not
// fit takes the kind's corrupt-data path. Messages: "Failed opening GI file: '%s'.\n",
// "Failed reading from: '%s'.\n", and the kit kinds' "<Reader> failed : invalid data
// format" / "<Reader> failed : corrupt data" through the kit's error log.
//
// Loaders return objects the caller owns (released with the Release… calls below, which
// the data store uses). Main thread.

#include <stdint.h>

#include "Platform/GIKit/GIKit.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"

class FileAccessor;

// The kit's data-layout names by index; -1 is the platform default.
enum GIDataLayout : int
{
    kGIDataLayoutPlatformDefault = -1,
};
const char* GetGIDataLayoutName(int layoutIndex);

// File extensions; the three layout-dependent kinds carry the platform default's suffix.
extern const char* const kGIInputWorkspaceExtension;   // "iws.neo"
extern const char* const kGIVisibilityExtension;       // "vis"
extern const char* const kGIMaterialDataExtension;     // "caw"
extern const char* const kGIRadSystemCoreExtension;    // "rsc.neo"
extern const char* const kGIRGBXTextureExtension;      // "rgb"
extern const char* const kGIChartIndexMapExtension;    // "ecm"
extern const char* const kGIRadProbeSetCoreExtension;  // "rpc.neo"
extern const char* const kGIProbePositionsExtension;   // "pos"

// Limits on what a file may ask for.
constexpr int32_t kGIChartIndexMapMaxSize = 4096;
constexpr uint32_t kGIProbePositionsMaxCount = 1u << 20;

struct ChartIndexMap
{
    int32_t* m_Texels = nullptr;  // kMemGI, 16-byte aligned; null without texels
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

struct alignas(16) ProbeSetPosition
{
    float x, y, z, w;
};
struct ProbeSetPositions
{
    dynamic_array<ProbeSetPosition, 16> m_Positions;
};

core::string BuildGIDataFileName(const Hash128& hash, const char* extension);
bool OpenGIDataFile(FileAccessor& accessor, const core::string& folder, const core::string& relativeName);

// Readers over a stream; the first five return the object (allocated through the kit) or null.
gikit::InputWorkspace* ReadInputWorkspace(gikit::IGeoStream& stream, uint32_t sections);
gikit::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(gikit::IGeoStream& stream);
gikit::RadSystemCore* ReadRadSystemCore(gikit::IGeoStream& stream, uint32_t sections);
gikit::RadProbeSetCore* ReadRadProbeSetCore(gikit::IGeoStream& stream, uint32_t sections);
gikit::PrecomputedVisibilityData* ReadVisibilityData(gikit::IGeoStream& stream);
bool ReadChartIndexMap(ChartIndexMap& map, gikit::IGeoStream& stream);
bool ReadProbeSetPositions(ProbeSetPositions& positions, gikit::IGeoStream& stream);

// Loaders: (out result, folder, hash); true with a new object in result.
bool LoadInputWorkspaceFile(gikit::InputWorkspace*& result, const core::string& folder, const Hash128& hash);
bool LoadVisibilityDataFile(gikit::PrecomputedVisibilityData*& result, const core::string& folder, const Hash128& hash);
bool LoadMaterialDataFile(gikit::ClusterAlbedoWorkspaceMaterialData*& result, const core::string& folder, const Hash128& hash);
bool LoadRadSystemCoreFile(gikit::RadSystemCore*& result, const core::string& folder, const Hash128& hash);
bool LoadRGBXTextureFile(gikit::RGBXTexture*& result, const core::string& folder, const Hash128& hash);
bool LoadChartIndexMapFile(ChartIndexMap*& result, const core::string& folder, const Hash128& hash);
bool LoadRadProbeSetCoreFile(gikit::RadProbeSetCore*& result, const core::string& folder, const Hash128& hash);
bool LoadProbeSetPositionsFile(ProbeSetPositions*& result, const core::string& folder, const Hash128& hash);

// Each frees the object's blocks and the object; null is ignored.
void ReleaseInputWorkspace(gikit::InputWorkspace* workspace);
void ReleaseVisibilityData(gikit::PrecomputedVisibilityData* visibility);
void ReleaseMaterialData(gikit::ClusterAlbedoWorkspaceMaterialData* materialData);
void ReleaseRadSystemCore(gikit::RadSystemCore* core);
void ReleaseChartIndexMap(ChartIndexMap* map);
void ReleaseRadProbeSetCore(gikit::RadProbeSetCore* core);
void ReleaseProbeSetPositions(ProbeSetPositions* positions);
