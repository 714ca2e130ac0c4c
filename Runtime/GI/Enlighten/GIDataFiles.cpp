/*
 * Loads precomputed GI data from files named by content hash and frees the resulting objects. A
 * load builds the relative name, opens it in the given folder or an archive's neighbour folder,
 * reads it through a MorvaGeoStream and hands the object out only when the read succeeded. The
 * block-structured kit objects share one reader driven by tables of block members, and the same
 * tables drive their release. Objects come from different allocators, so each must go back through
 * its matching release function.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/GI/Enlighten/MorvaGeoStream.h"

// These extensions are part of the names on disk: BuildGIDataFileName appends them after the hash,
// so a changed one no longer finds existing files.
const char* const kGIInputWorkspaceExtension = "iws.neo";
const char* const kGIVisibilityExtension = "vis";
const char* const kGIMaterialDataExtension = "caw";
const char* const kGIRadSystemCoreExtension = "rsc.neo";
const char* const kGIRGBXTextureExtension = "rgb";
const char* const kGIChartIndexMapExtension = "ecm";
const char* const kGIRadProbeSetCoreExtension = "rpc.neo";
const char* const kGIProbePositionsExtension = "pos";

namespace
{
    // The position in this table is the layout index, so entries must keep their places;
    // GetGIDataLayoutName also uses the default index 5 as the last valid one.
    const char* const kGIDataLayoutNames[] = {"ref", "sse", "nil", "nil", "nil", "neo"};
    constexpr int kGIDataLayoutDefaultIndex = 5;
    constexpr const char* kGIArchivePrefix = "archive:/";
    constexpr const char* kGILightmapsFolder = "Lightmaps";
    constexpr uint32_t kGIAlwaysLoaded = 0;  // a block without a section bit

    bool TryOpen(FileAccessor& accessor, const core::string& folder, const core::string& relativeName)
    {
        // A relative folder is made absolute after the join. A failed open is not logged here,
        // because OpenGIDataFile may have a second place to try.
        core::string path = AppendPathName(folder, relativeName);
        if (!IsAbsoluteFilePath(folder.c_str()))
            path = PathToAbsolutePath(path.c_str());
        FileSystemEntry entry(path.c_str());
        return accessor.Open(entry, kFileOpenRead);
    }

    // [SECTION] Kit object files: magic, version, raw header, blocks.
    template<class T>
    struct GIBlockSlot
    {
        // A pointer to member lets one table serve both ReadKitObject and ReleaseKitObject for a
        // type.
        gikit::DataBlock T::* member;
        uint32_t section;  // kGIAlwaysLoaded or the block's section bit
    };

    template<class T>
    T* NewKitObject(size_t alignment, const char* description)
    {
        // The object is constructed before file data is read into it, so a read that stops halfway
        // leaves the remaining blocks in their constructed state for ReleaseKitObject. Null when
        // the allocation fails.
        void* memory = gikit::AllocateAligned(sizeof(T), alignment, description);
        return memory ? new (memory) T() : nullptr;
    }

    template<class T, size_t N>
    void ReleaseKitObject(T* object, const GIBlockSlot<T> (&slots)[N])
    {
        if (!object)
            return;
        // Blocks go first, while the object that holds them still exists. The table must therefore
        // list each block the object owns, including those a load may skip.
        for (const GIBlockSlot<T>& slot : slots)
            (object->*slot.member).Release();
        object->~T();
        gikit::FreeAligned(object);
    }

    bool GIFitsInStream(gikit::IGeoStream& stream, uint64_t size)
    {
        // A negative count means that the stream cannot tell, and the size is accepted; the read
        // itself must then find the end. With 100 bytes left, 100 fits and 101 does not.
        const int64_t left = stream.BytesLeft();
        return left < 0 || size <= uint64_t(left);
    }

    // False for a header that cannot be read, a negative length or one past the data.
    bool ReadGIBlock(gikit::IGeoStream& stream, gikit::DataBlock& block, bool load)
    {
        // Each block starts with 8 bytes: type (2), layout (2) and data length (4).
        uint16_t type = 0, layout = 0;
        int32_t length = 0;
        if (stream.Read(&type, 2, 1) != 1 || stream.Read(&layout, 2, 1) != 1 || stream.Read(&length, 4, 1) != 1)
            return false;
        // Tested before the allocation, so a corrupt length cannot request a huge buffer.
        if (length < 0 || !GIFitsInStream(stream, uint64_t(length)))
            return false;
        // An unwanted block is stepped over and its member left untouched; the stream must end up
        // at the next block's header either way.
        if (!load)
            return stream.Seek(stream.Tell() + length);
        block.m_Type = type;
        block.m_LayoutIndex = layout;
        block.m_Length = length;
        // An empty block is valid and gets no memory.
        if (length < 1)
            return true;
        // Stored in the block before the read, so that if the read fails the caller's clean-up can
        // reach the buffer.
        block.m_DataStart = gikit::AllocateAligned(size_t(length), 16, "DataBlock");
        if (!block.m_DataStart)
            return false;
        return stream.Read(block.m_DataStart, size_t(length), 1) == 1;
    }

    template<class T, size_t HeaderSize, size_t N>
    T* ReadKitObject(gikit::IGeoStream& stream, const char* readerName, size_t alignment, uint32_t sections,
                     const GIBlockSlot<T> (&slots)[N], bool (*validateHeader)(const T&) = nullptr)
    {
        // The header is read straight over the start of the object and must not run past its end.
        static_assert(HeaderSize <= sizeof(T));
        uint32_t magic = 0, version = 0;
        stream.Read(&magic, 4, 1);
        stream.Read(&version, 4, 1);
        if (magic != gikit::kDataFileMagic)
        {
            gikit::LogError("%s failed : invalid data format", readerName);
            return nullptr;
        }
        // A version mismatch returns null without a message of its own; LoadGIFile then reports
        // the file by name.
        if (version != T::kVersion)
            return nullptr;
        T* object = NewKitObject<T>(alignment, readerName);
        if (!object)
            return nullptr;
        // The header is checked before blocks are read, so a header with bad values costs no block
        // allocations. The bytes it covers must be plain data, as they overwrite what the
        // constructor set.
        bool sound = stream.Read(object, HeaderSize, 1) == 1 && (!validateHeader || validateHeader(*object));
        // Blocks are read in table order and their stored type is not compared with the table, so
        // the order of the slots must match the file. The first failure ends the loop.
        for (size_t i = 0; sound && i < N; ++i)
        {
            // With only kRadSystemCoreOutputData requested, a radiosity core loads
            // m_RadiosityPrecomp, which has no section bit, and m_OutputData; the other two blocks
            // are skipped.
            const bool load = slots[i].section == kGIAlwaysLoaded || (sections & slots[i].section) != 0;
            sound = ReadGIBlock(stream, object->*slots[i].member, load);
        }
        gikit::ConvertByteOrder(gikit::kByteOrderNoConversion, object);
        // The stream's own state is asked as well as the results so far. On failure the blocks
        // already loaded are released together with the object.
        if (!sound || !stream.IsOk())
        {
            gikit::LogError("%s failed : corrupt data", readerName);
            ReleaseKitObject(object, slots);
            return nullptr;
        }
        return object;
    }

    // Slot order is file order in this table and the three below.
    const GIBlockSlot<gikit::InputWorkspace> kInputWorkspaceBlocks[] = {
        {&gikit::InputWorkspace::m_InputWorkspacePrecomp, kGIAlwaysLoaded},
        {&gikit::InputWorkspace::m_ProjectedPointData, gikit::kInputWorkspaceProjectedPoints},
        {&gikit::InputWorkspace::m_ClusterProbeData, gikit::kInputWorkspaceClusterProbes},
        {&gikit::InputWorkspace::m_DebugData, gikit::kInputWorkspaceDebugData},
    };
    const GIBlockSlot<gikit::ClusterAlbedoWorkspaceMaterialData> kMaterialDataBlocks[] = {
        {&gikit::ClusterAlbedoWorkspaceMaterialData::m_ClusterMaterials, kGIAlwaysLoaded},
        {&gikit::ClusterAlbedoWorkspaceMaterialData::m_MaterialGuids, kGIAlwaysLoaded},
    };
    const GIBlockSlot<gikit::RadSystemCore> kRadSystemCoreBlocks[] = {
        {&gikit::RadSystemCore::m_RadiosityPrecomp, kGIAlwaysLoaded},
        {&gikit::RadSystemCore::m_ClusterData, gikit::kRadSystemCoreClusterData},
        {&gikit::RadSystemCore::m_OutputData, gikit::kRadSystemCoreOutputData},
        {&gikit::RadSystemCore::m_DirectionalBasis, gikit::kRadSystemCoreDirectionalBasis},
    };
    // No block here is always loaded, so a call with no section bits reads the header alone.
    const GIBlockSlot<gikit::RadProbeSetCore> kRadProbeSetCoreBlocks[] = {
        {&gikit::RadProbeSetCore::m_ProbeSetPrecomp, gikit::kProbeSetPrecompSection},
        {&gikit::RadProbeSetCore::m_EntireProbeSetPrecomp, gikit::kProbeSetEntirePrecompSection},
        {&gikit::RadProbeSetCore::m_InterpolationData, gikit::kProbeSetInterpolationSection},
        {&gikit::RadProbeSetCore::m_VisibilityData, gikit::kProbeSetVisibilitySection},
        {&gikit::RadProbeSetCore::m_ProbeSetDebugData, gikit::kProbeSetDebugSection},
    };

    // The header is copied raw: the identifiers sit at the start of each structure.
    static_assert(offsetof(gikit::InputWorkspace, m_SystemId) == 0);
    static_assert(offsetof(gikit::ClusterAlbedoWorkspaceMaterialData, m_SystemId) == 0);
    // Of the 48 header bytes, the first 16 fill the identifier and the other 32 start at
    // m_MetaData, which is why both offsets are pinned.
    static_assert(offsetof(gikit::RadSystemCore, m_SystemId) == 0 && offsetof(gikit::RadSystemCore, m_MetaData) == 16);
    static_assert(offsetof(gikit::RadProbeSetCore, m_MetaData) == 0);
    // The header sizes are byte counts in the file, not sizeof values: the structures go on after
    // them with members that are not read raw.
    constexpr size_t kInputWorkspaceHeaderSize = 16;
    constexpr size_t kMaterialDataHeaderSize = 16;
    constexpr size_t kRadSystemCoreHeaderSize = 48;
    constexpr size_t kRadProbeSetCoreHeaderSize = 192;
    constexpr size_t kGIKitObjectAlignment = 8;
    constexpr size_t kGIProbeSetCoreAlignment = 16;

    bool OutputSizeFits(const gikit::RadSystemCore& core)
    {
        // Runs on the raw header. A zero width or height passes; a negative one or one above the
        // kit's maximum makes the whole file count as corrupt.
        const gikit::RadSystemMetaData& meta = core.m_MetaData;
        return meta.m_OutputWidth >= 0 && meta.m_OutputHeight >= 0 && meta.m_OutputWidth <= gikit::kRadSystemMaxOutputSize &&
               meta.m_OutputHeight <= gikit::kRadSystemMaxOutputSize;
    }

    // [SECTION] Loading
    template<class T, class ReadFunction>
    bool LoadGIFile(T*& result, const core::string& folder, const Hash128& hash, const char* extension, ReadFunction read)
    {
        const core::string relativeName = BuildGIDataFileName(hash, extension);
        FileAccessor accessor;
        if (!OpenGIDataFile(accessor, folder, relativeName))
            return false;
        // The result is written only on success, so after a failure the caller's pointer is
        // unchanged. An object it already pointed to is not released here.
        T* object = nullptr;
        {
            // The inner scope ends the stream before the accessor it reads from is closed.
            MorvaGeoStream stream(accessor);
            object = read(stream);
        }
        accessor.Close();
        if (!object)
        {
            ErrorString(Format("Failed reading from: '%s'.\n", relativeName.c_str()).c_str());
            return false;
        }
        result = object;
        return true;
    }
}

const char* GetGIDataLayoutName(int layoutIndex)
{
    // The platform default stands for index 5, \"neo\". Index 1 gives \"sse\", and an index
    // outside 0 to 5 gives \"nil\".
    if (layoutIndex == kGIDataLayoutPlatformDefault)
        layoutIndex = kGIDataLayoutDefaultIndex;
    if (layoutIndex < 0 || layoutIndex > kGIDataLayoutDefaultIndex)
        return "nil";
    return kGIDataLayoutNames[layoutIndex];
}

core::string BuildGIDataFileName(const Hash128& hash, const char* extension)
{
    // The digits follow the bytes in memory, not the numeric value. On a little-endian machine a
    // first word of 0x1122334455667788 gives a name that starts 88/8877665544332211.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(hash.u64);
    char text[33];
    // Each step writes two digits and a terminator that the next step overwrites; the last
    // terminator lands in text[32], which is why the buffer has 33 characters.
    for (int i = 0; i < 16; ++i)
        snprintf(text + 2 * i, 3, "%02hhx", bytes[i]);
    // The first two digits name a subfolder and are repeated in the file name itself.
    core::string name(text, 2);
    name += "/";
    name += text;
    name += ".";
    name += extension;
    return name;
}

bool OpenGIDataFile(FileAccessor& accessor, const core::string& folder, const core::string& relativeName)
{
    if (TryOpen(accessor, folder, relativeName))
        return true;
    if (strncmp(folder.c_str(), kGIArchivePrefix, strlen(kGIArchivePrefix)) == 0)
    {
        // Two path components are dropped and the lightmaps folder is added: archive:/a/b/c
        // becomes archive:/a/Lightmaps. The error is logged only after this place has failed too.
        const core::string beside = AppendPathName(DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder)), kGILightmapsFolder);
        if (TryOpen(accessor, beside, relativeName))
            return true;
    }
    ErrorString(Format("Failed opening GI file: '%s'.\n", relativeName.c_str()).c_str());
    return false;
}

gikit::InputWorkspace* ReadInputWorkspace(gikit::IGeoStream& stream, uint32_t sections)
{
    return ReadKitObject<gikit::InputWorkspace, kInputWorkspaceHeaderSize>(stream, "ReadInputWorkspace", kGIKitObjectAlignment,
                                                                           sections, kInputWorkspaceBlocks);
}

gikit::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(gikit::IGeoStream& stream)
{
    // Section bits are 0 because both blocks of this type are always loaded.
    return ReadKitObject<gikit::ClusterAlbedoWorkspaceMaterialData, kMaterialDataHeaderSize>(
        stream, "ReadClusterAlbedoWorkspaceMaterialData", kGIKitObjectAlignment, 0, kMaterialDataBlocks);
}

gikit::RadSystemCore* ReadRadSystemCore(gikit::IGeoStream& stream, uint32_t sections)
{
    return ReadKitObject<gikit::RadSystemCore, kRadSystemCoreHeaderSize>(stream, "ReadRadSystemCore", kGIKitObjectAlignment,
                                                                         sections, kRadSystemCoreBlocks, OutputSizeFits);
}

gikit::RadProbeSetCore* ReadRadProbeSetCore(gikit::IGeoStream& stream, uint32_t sections)
{
    return ReadKitObject<gikit::RadProbeSetCore, kRadProbeSetCoreHeaderSize>(stream, "ReadRadProbeSetCore", kGIProbeSetCoreAlignment,
                                                                             sections, kRadProbeSetCoreBlocks);
}

gikit::PrecomputedVisibilityData* ReadVisibilityData(gikit::IGeoStream& stream)
{
    // This format has no magic, version or block header, only a 4-byte length and the data. Unlike
    // a kit block, a length of 0 is refused.
    int32_t length = 0;
    if (stream.Read(&length, 4, 1) != 1 || length < 1 || !GIFitsInStream(stream, uint64_t(length)))
        return nullptr;
    void* data = gikit::AllocateAligned(size_t(length), 16, "PrecomputedVisibilityData");
    if (!data)
        return nullptr;
    if (stream.Read(data, size_t(length), 1) != 1 || !stream.IsOk())
    {
        gikit::FreeAligned(data);
        return nullptr;
    }
    // Made only once the data is complete, so the earlier failures have just the buffer to free.
    // From here on the object owns the buffer, and ReleaseVisibilityData frees both.
    gikit::PrecomputedVisibilityData* visibility = NewKitObject<gikit::PrecomputedVisibilityData>(kGIKitObjectAlignment, "PrecomputedVisibilityData");
    if (!visibility)
    {
        gikit::FreeAligned(data);
        return nullptr;
    }
    visibility->m_Data = data;
    visibility->m_Length = length;
    gikit::ConvertByteOrder(gikit::kByteOrderNoConversion, visibility);
    return visibility;
}

bool ReadChartIndexMap(ChartIndexMap& map, gikit::IGeoStream& stream)
{
    int32_t width = 0, height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return false;
    // Two negative sizes are refused because their product would look valid: -2 * -3 = 6. A single
    // negative size passes and gives a count of 0 or less, which is treated as an empty map below.
    if (width > kGIChartIndexMapMaxSize || height > kGIChartIndexMapMaxSize || (width < 0 && height < 0))
        return false;
    map.m_Width = width;
    map.m_Height = height;
    const int64_t count = int64_t(width) * int64_t(height);
    if (count <= 0)
        return true;
    const uint64_t bytes = uint64_t(count) * sizeof(int32_t);
    if (!GIFitsInStream(stream, bytes))
        return false;
    // Lets a map that already holds texels be read into again without losing the old buffer.
    if (map.m_Texels)
        MORVA_FREE(kMemGI, map.m_Texels);
    map.m_Texels = static_cast<int32_t*>(MORVA_MALLOC_ALIGNED(kMemGI, size_t(bytes), 16));
    // After a short read the buffer stays in the map, and LoadChartIndexMapFile frees it with the
    // map.
    return map.m_Texels && stream.Read(map.m_Texels, sizeof(int32_t), size_t(count)) == size_t(count);
}

bool ReadProbeSetPositions(ProbeSetPositions& positions, gikit::IGeoStream& stream)
{
    uint32_t count = 0;
    // The count is limited before the array is sized from it, both by a fixed maximum and by the
    // bytes the stream has left.
    if (stream.Read(&count, 4, 1) != 1 || count > kGIProbePositionsMaxCount ||
        !GIFitsInStream(stream, uint64_t(count) * sizeof(ProbeSetPosition)))
        return false;
    // Left unfilled because the read overwrites the elements; on a short read the caller discards
    // the whole object.
    positions.m_Positions.resize_without_fill(count);
    return count == 0 || stream.Read(positions.m_Positions.data(), sizeof(ProbeSetPosition), count) == count;
}

bool LoadInputWorkspaceFile(gikit::InputWorkspace*& result, const core::string& folder, const Hash128& hash)
{
    return LoadGIFile(result, folder, hash, kGIInputWorkspaceExtension,
                      [](gikit::IGeoStream& s) { return ReadInputWorkspace(s, gikit::kInputWorkspaceAllSections); });
}

bool LoadVisibilityDataFile(gikit::PrecomputedVisibilityData*& result, const core::string& folder, const Hash128& hash)
{
    return LoadGIFile(result, folder, hash, kGIVisibilityExtension, [](gikit::IGeoStream& s) { return ReadVisibilityData(s); });
}

bool LoadMaterialDataFile(gikit::ClusterAlbedoWorkspaceMaterialData*& result, const core::string& folder, const Hash128& hash)
{
    return LoadGIFile(result, folder, hash, kGIMaterialDataExtension,
                      [](gikit::IGeoStream& s) { return ReadClusterAlbedoWorkspaceMaterialData(s); });
}

bool LoadRadSystemCoreFile(gikit::RadSystemCore*& result, const core::string& folder, const Hash128& hash)
{
    // Asks for the output data only, so cluster data and directional basis are stepped over and
    // stay unloaded in cores that come from here.
    return LoadGIFile(result, folder, hash, kGIRadSystemCoreExtension,
                      [](gikit::IGeoStream& s) { return ReadRadSystemCore(s, gikit::kRadSystemCoreOutputData); });
}

bool LoadRGBXTextureFile(gikit::RGBXTexture*& result, const core::string& folder, const Hash128& hash)
{
    return LoadGIFile(result, folder, hash, kGIRGBXTextureExtension, [](gikit::IGeoStream& s) {
        gikit::RGBXTexture* texture = gikit::CreateRGBXTexture();
        // The texture reads its own format, so it bypasses the block reader. It is made and
        // destroyed by the kit's own functions, also when the read fails.
        if (texture && !texture->ReadFromStream(s))
        {
            gikit::DestroyRGBXTexture(texture);
            texture = nullptr;
        }
        return texture;
    });
}

bool LoadChartIndexMapFile(ChartIndexMap*& result, const core::string& folder, const Hash128& hash)
{
    return LoadGIFile(result, folder, hash, kGIChartIndexMapExtension, [](gikit::IGeoStream& s) {
        ChartIndexMap* map = MORVA_NEW(ChartIndexMap, kMemGI)();
        if (!ReadChartIndexMap(*map, s))
        {
            ReleaseChartIndexMap(map);
            map = nullptr;
        }
        return map;
    });
}

bool LoadRadProbeSetCoreFile(gikit::RadProbeSetCore*& result, const core::string& folder, const Hash128& hash)
{
    return LoadGIFile(result, folder, hash, kGIRadProbeSetCoreExtension,
                      [](gikit::IGeoStream& s) { return ReadRadProbeSetCore(s, gikit::kProbeSetAllSections); });
}

bool LoadProbeSetPositionsFile(ProbeSetPositions*& result, const core::string& folder, const Hash128& hash)
{
    return LoadGIFile(result, folder, hash, kGIProbePositionsExtension, [](gikit::IGeoStream& s) {
        // Taken from the kit's allocator, unlike the chart index map, so it must be freed by
        // ReleaseProbeSetPositions and not by the engine's delete.
        ProbeSetPositions* positions = NewKitObject<ProbeSetPositions>(kGIKitObjectAlignment, "ProbeSetPositions");
        if (positions && !ReadProbeSetPositions(*positions, s))
        {
            ReleaseProbeSetPositions(positions);
            positions = nullptr;
        }
        return positions;
    });
}

void ReleaseInputWorkspace(gikit::InputWorkspace* workspace) { ReleaseKitObject(workspace, kInputWorkspaceBlocks); }
void ReleaseMaterialData(gikit::ClusterAlbedoWorkspaceMaterialData* materialData) { ReleaseKitObject(materialData, kMaterialDataBlocks); }
void ReleaseRadSystemCore(gikit::RadSystemCore* core) { ReleaseKitObject(core, kRadSystemCoreBlocks); }
void ReleaseRadProbeSetCore(gikit::RadProbeSetCore* core) { ReleaseKitObject(core, kRadProbeSetCoreBlocks); }

void ReleaseVisibilityData(gikit::PrecomputedVisibilityData* visibility)
{
    if (!visibility)
        return;
    // The buffer is freed first, as its address is stored in the object. Null is accepted by this
    // and the other release functions here.
    gikit::FreeAligned(visibility->m_Data);
    gikit::FreeAligned(visibility);
}

void ReleaseChartIndexMap(ChartIndexMap* map)
{
    if (!map)
        return;
    // The texels are a separate allocation from the same memory label, and an empty map has none.
    if (map->m_Texels)
        MORVA_FREE(kMemGI, map->m_Texels);
    MORVA_DELETE(map, kMemGI);
}

void ReleaseProbeSetPositions(ProbeSetPositions* positions)
{
    if (!positions)
        return;
    // The destructor frees the position array, which lies outside the kit's block; freeing the
    // block alone would leak it.
    positions->~ProbeSetPositions();
    gikit::FreeAligned(positions);
}
