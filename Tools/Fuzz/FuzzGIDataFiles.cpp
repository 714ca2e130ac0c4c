// GI data files (they may come from downloaded bundles): the input as each of the eight
// kinds, read by its loader through a memory file. A loaded object stays within what the
// input could hold; the input workspace's points read back whole.
#include <string.h>

#include <string>

#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIKitHooks.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    const char* const kFuzzGIFolder = "mem:/fuzz/GI";
    // Any fixed value does, as long as the writer and the loaders use the same one: the file name
    // is built from it.
    const Hash128 kFuzzGIHash(0x1122334455667788ull, 0x99AABBCCDDEEFF00ull);

    // Stores the input under the folder, hash and extension from which the loaders are to find it.
    // A failed open or write ends the run as a failure, since the loaders would then not be
    // reading the input.
    void PutFuzzGIFile(const char* extension, const uint8_t* data, size_t size)
    {
        const std::string path = std::string(kFuzzGIFolder) + "/" + BuildGIDataFileName(kFuzzGIHash, extension).c_str();
        FileAccessor accessor;
        if (!accessor.Open(path.c_str(), kFileOpenWrite))
            fuzz::Fail("gi: cannot write the memory file");
        uint64_t written = 0;
        if (size != 0 && !accessor.Write(size, data, &written))
            fuzz::Fail("gi: cannot write the memory file");
        accessor.Close();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    // Comes before the first run, since the input files are written to and read from a mem:/ path.
    GetFileSystem()->AcquireMemoryFileSystem();
    InstallGIKitHooks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* const extensions[] = {kGIInputWorkspaceExtension, kGIVisibilityExtension, kGIMaterialDataExtension,
                                      kGIRadSystemCoreExtension, kGIRGBXTextureExtension, kGIChartIndexMapExtension,
                                      kGIRadProbeSetCoreExtension, kGIProbePositionsExtension};
    // The same bytes go under each extension, so a single input reaches all eight loaders, however
    // few of them accept it.
    for (const char* extension : extensions)
        PutFuzzGIFile(extension, data, size);

    gikit::InputWorkspace* workspace = nullptr;
    // The length is looked at only once the load has succeeded; the pointer starts null and is not
    // followed after a failed load.
    if (LoadInputWorkspaceFile(workspace, kFuzzGIFolder, kFuzzGIHash) && uint64_t(workspace->m_InputWorkspacePrecomp.m_Length) > size)
        fuzz::Fail("gi: a block larger than its file");
    // The runtime walks the workspace's points for its solve and debug views.
    const int32_t points = gikit::GetNumberOfPointsInInputWorkspace(workspace);
    // Also reached when the load failed; a count of zero or less skips the loop.
    for (int32_t i = 0; i < points; ++i)
    {
        gikit::InputWorkspaceDebugPoint point;
        // The count and the point reader must agree: with 3 points, indices 0, 1 and 2 must each
        // read back.
        if (!gikit::GetInputWorkspaceDebugPoint(workspace, i, point))
            fuzz::Fail("gi: a counted point that cannot be read");
    }
    // Each release in this function runs whether or not its load succeeded, so the release has to
    // accept what a failed load leaves in the pointer.
    ReleaseInputWorkspace(workspace);

    gikit::PrecomputedVisibilityData* visibility = nullptr;
    if (LoadVisibilityDataFile(visibility, kFuzzGIFolder, kFuzzGIHash) && uint64_t(visibility->m_Length) > size)
        fuzz::Fail("gi: visibility larger than its file");
    ReleaseVisibilityData(visibility);

    gikit::ClusterAlbedoWorkspaceMaterialData* materials = nullptr;
    // The result is not looked at: loading and releasing are exercised, with no bound of their own
    // checked.
    LoadMaterialDataFile(materials, kFuzzGIFolder, kFuzzGIHash);
    ReleaseMaterialData(materials);

    gikit::RadSystemCore* core = nullptr;
    // Width and height are held to the kit's fixed maximum here, not to the input's size.
    if (LoadRadSystemCoreFile(core, kFuzzGIFolder, kFuzzGIHash) &&
        (core->m_MetaData.m_OutputWidth > gikit::kRadSystemMaxOutputSize || core->m_MetaData.m_OutputHeight > gikit::kRadSystemMaxOutputSize))
        fuzz::Fail("gi: a system core output above the limit");
    ReleaseRadSystemCore(core);

    gikit::RGBXTexture* texture = nullptr;
    // Four bytes a texel, so 16 by 16 needs an input of at least 1024 bytes. The sides are widened
    // before multiplying: in 32 bits 65536 * 65536 * 4 would wrap to 0 and pass.
    if (LoadRGBXTextureFile(texture, kFuzzGIFolder, kFuzzGIHash) &&
        uint64_t(texture->GetWidth()) * uint64_t(texture->GetHeight()) * 4 > size)
        fuzz::Fail("gi: texels beyond the file");
    gikit::DestroyRGBXTexture(texture);

    ChartIndexMap* map = nullptr;
    // A map without texels passes whatever its width and height say, as there is no texel storage
    // to measure.
    if (LoadChartIndexMapFile(map, kFuzzGIFolder, kFuzzGIHash) && map->m_Texels &&
        uint64_t(map->m_Width) * uint64_t(map->m_Height) * 4 > size)
        fuzz::Fail("gi: chart texels beyond the file");
    ReleaseChartIndexMap(map);

    gikit::RadProbeSetCore* probeSet = nullptr;
    LoadRadProbeSetCoreFile(probeSet, kFuzzGIFolder, kFuzzGIHash);
    ReleaseRadProbeSetCore(probeSet);

    ProbeSetPositions* positions = nullptr;
    // Counts 16 bytes a position: 3 positions need at least 48 bytes of input, so a 40-byte file
    // that yields 3 fails.
    if (LoadProbeSetPositionsFile(positions, kFuzzGIFolder, kFuzzGIHash) && positions->m_Positions.size() * 16 > size)
        fuzz::Fail("gi: positions beyond the file");
    ReleaseProbeSetPositions(positions);
    fuzz::ReleaseFreedShadow();
    return 0;
}
