/*
 * Loads a job's generated textures from compressed files on disk and saves newly computed ones
 * there. LoadFromCache runs before the computation: it reads one file for each output that has a
 * texture, hands the pixels to the system as job outputs and reports the UIDs it found.
 * SaveToCache runs afterwards with that same set and writes only the outputs outside it. Both
 * start from the folder's list of file names, drop from it each file that failed, and either write
 * the list back or delete the folder when the list is empty. Pixels read here live in the system's
 * engine memory and must be freed through it.
 */
#include "Runtime/Textures/Procedural/SubstanceCache.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/Lz4Compression.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MappedFile.h"
#include "Runtime/Files/PlatformPaths.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    const int kMaximumSide = 16384;

    bool UsesCache(const ProceduralMaterialData& data)
    {
        return data.loadingBehavior == kProceduralLoadingCache ||
               data.loadingBehavior == kProceduralLoadingDoNothingAndCache;
    }

    uint32_t ReadU32(const uint8_t* bytes)
    {
        // Copied rather than read through a cast pointer, as the header bytes carry no alignment
        // promise.
        uint32_t value;
        memcpy(&value, bytes, 4);
        return value;
    }

    void WriteU32(uint8_t* bytes, uint32_t value) { memcpy(bytes, &value, 4); }

    int MipCountOf(const SubstanceOutputDescription& description)
    {
        // A stored count of 0 stands for the full chain of the given size, so readers and writers
        // must both go through here to agree on the byte count.
        return description.mipmapCount != 0 ? description.mipmapCount
                                             : CalculateMipMapCount(description.width, description.height);
    }

    bool IsKnownEngineFormat(int format)
    {
        return format == kSubstanceFormatRGBA8 || format == kSubstanceFormatBC1 || format == kSubstanceFormatPVRTC4 ||
               format == kSubstanceFormatETC1 || format == kSubstanceFormatBC3;
    }

    // What the upload will read of a stored description, or 0 when no engine output looks
    // like it.
    size_t StoredDataSize(const SubstanceOutputDescription& description)
    {
        // The sides and the format are checked first, so the mip and size calculations below run
        // only on values within range.
        if (description.width < 1 || description.width > kMaximumSide || description.height < 1 ||
            description.height > kMaximumSide || !IsKnownEngineFormat(description.format))
            return 0;
        const int mips = MipCountOf(description);
        // A chain longer than the full one for this size cannot exist, so such a description is
        // refused.
        if (mips > CalculateMipMapCount(description.width, description.height))
            return 0;
        const int format = EngineOutputFormatToTextureFormat(description.format, false);
        return GetMipChainSize(description.width, description.height, (TextureFormat)format, mips);
    }

    void RemoveName(std::vector<core::string>& names, const core::string& path)
    {
        // remove shifts the kept names forward and erase cuts the tail; a path that is not listed
        // leaves the vector as it was.
        names.erase(std::remove(names.begin(), names.end(), path), names.end());
    }
}

// [SECTION] Names
core::string GetSubstanceCacheFolderName(const Hash128& hash)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(hash.u64);
    core::string name;
    // Bytes are written without padding: a hash starting with 0x0A, 0xFF gives a name starting
    // with "10255". The name is 16 to 48 characters long.
    for (int i = 0; i < 16; ++i)
        name += Format("%u", (unsigned)bytes[i]);
    return name;
}

core::string GetSubstanceCacheFolder(const ProceduralMaterialData& data)
{
    return GetCachingManager().GetCurrentCache().GetPath(GetSubstanceCacheFolderName(data.hash).c_str(), true);
}

core::string GetSubstanceCacheFilePath(const core::string& folder, uint32_t uid)
{
    return folder + "/" + Format("%u.cache", uid);
}

// [SECTION] Files
namespace
{
    // The header's promise, checked before anything is allocated: the block's length is the
    // rest of the file and the description is one the engine would make.
    bool ReadCacheHeader(const uint8_t* header, uint64_t fileLength, uint32_t& compressed, uint32_t& size,
                         SubstanceOutputDescription& description)
    {
        if (ReadU32(header) != kSubstanceCacheMagic)
            return false;
        compressed = ReadU32(header + 12);
        size = ReadU32(header + 16);
        // The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap round to
        // match. A file of 1020 bytes must state a block of 1000.
        if (fileLength != (uint64_t)compressed + kSubstanceCacheHeaderSize || compressed == 0)
            return false;
        memcpy(&description, header + 4, sizeof(description));
        // The last description byte is not part of the check, so it is cleared rather than taken
        // from the file.
        description.reserved = 0;
        // Equality matters in both directions: the upload reads as many bytes as the description
        // implies, and the decoder is given a buffer of the stored size.
        return StoredDataSize(description) != 0 && StoredDataSize(description) == size;
    }

    // The pixels of one block, in engine memory, or null.
    void* DecodeCacheBlock(SubstanceSystem& system, const void* block, uint32_t compressed, uint32_t size)
    {
        // Taken from the system because the result becomes a job output, which is later released
        // with FreeEngineMemory.
        void* pixels = system.AllocateEngineMemory(size, 16);
        if (pixels == nullptr)
            return nullptr;
        Lz4Decompressor decompressor;
        size_t sourceSize = compressed;
        size_t produced = size;
        // A block that decodes without error but yields fewer bytes than promised is refused too,
        // since the rest of the buffer would hold no pixels.
        if (decompressor.Decompress(block, sourceSize, pixels, produced) && produced == size)
            return pixels;
        system.FreeEngineMemory(pixels);
        return nullptr;
    }

    // Through the file layer, for paths that cannot be mapped: the block is read into a
    // buffer of its own first.
    void* ReadCacheFileThroughBuffer(SubstanceSystem& system, const core::string& path,
                                     SubstanceOutputDescription& description)
    {
        File file;
        if (!file.Open(path.c_str(), kFileOpenRead))
            return nullptr;
        uint8_t header[kSubstanceCacheHeaderSize];
        uint32_t compressed = 0, size = 0;
        if (file.ReadAt(0, header, sizeof(header)) != sizeof(header) ||
            !ReadCacheHeader(header, file.GetFileLength(), compressed, size, description))
            return nullptr;
        // The header check has tied this length to the file's real length, so the request cannot
        // be larger than the file.
        void* block = AllocateWithLabel(compressed, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__);
        if (block == nullptr)
            return nullptr;
        void* pixels = nullptr;
        // A short read leaves pixels null, and the temporary block is freed below on either
        // outcome.
        if (file.ReadAt(kSubstanceCacheHeaderSize, block, compressed) == compressed)
            pixels = DecodeCacheBlock(system, block, compressed, size);
        FreeWithLabel(block, kMemTempAlloc);
        return pixels;
    }
}

bool ReadCacheFile(SubstanceSystem& system, const core::string& path, std::map<InstanceID, SubstanceOutputData>& outputs,
                   const ProceduralOutputDesc& output)
{
    SubstanceOutputDescription description;
    void* pixels = nullptr;
    // Cache files are written only by the procedural thread, which is also the one reading
    // them here, so a mapped file cannot shrink under the decoder. Decoding straight from
    // the page cache saves a copy of the whole block.
    MappedFile mapped;
    // The buffered path is taken only when mapping fails. A file that maps but has a bad header or
    // block is a plain failure and is not tried a second time.
    if (mapped.Map(path.c_str()))
    {
        uint32_t compressed = 0, size = 0;
        // The size is tested first, because ReadCacheHeader reads all 20 header bytes without
        // knowing where the data ends.
        if (mapped.GetSize() >= kSubstanceCacheHeaderSize &&
            ReadCacheHeader(mapped.GetData(), mapped.GetSize(), compressed, size, description))
            pixels = DecodeCacheBlock(system, mapped.GetData() + kSubstanceCacheHeaderSize, compressed, size);
    }
    else
        pixels = ReadCacheFileThroughBuffer(system, path, description);
    if (pixels == nullptr)
        return false;
    // The map is touched only after a full decode, so a failed read leaves it unchanged. Pixels
    // already held for this texture are freed before the pointer is replaced.
    SubstanceOutputData& entry = outputs[output.textureID];
    system.FreeEngineMemory(entry.pixels);
    entry.pixels = pixels;
    entry.description = description;
    return true;
}

bool WriteCacheFile(const core::string& path, const ProceduralOutputDesc& output, const SubstanceOutputData& data)
{
    // An output whose pixels were already uploaded keeps its existing file: the call succeeds
    // without looking at data.
    if (IsFileCreated(path.c_str()) && (output.uploadState == ProceduralOutputDesc::kBakedUploaded ||
                                        output.uploadState == ProceduralOutputDesc::kGeneratedUploaded))
        return true;
    const SubstanceOutputDescription& description = data.description;
    // This size comes from the output's texture format, while ReadCacheHeader works it out again
    // from the description's engine format. The two must agree, or the file written here is
    // refused on reading.
    const size_t size = GetMipChainSize(description.width, description.height, (TextureFormat)output.textureFormat,
                                        MipCountOf(description));
    File file;
    if (!file.Open(path.c_str(), kFileOpenWrite))
        return false;
    bool written = false;
    Lz4Compressor compressor;
    // The block is allocated for the worst case; Compress then replaces this bound with the length
    // really used.
    const size_t bound = compressor.GetMaxCompressedSize(size);
    void* block = AllocateWithLabel(bound, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (block == nullptr)
        ErrorString(Format("Could not allocate %d bytes for cache data compression", (int)bound).c_str());
    else
    {
        size_t compressed = bound;
        // Room in the cache is asked for only once the compressed length is known, and it includes
        // the 20 header bytes. If there is no room, written stays false without a message here.
        if (!compressor.Compress(data.pixels, size, block, compressed))
            ErrorString("LZ4 compression failure during cache data compression");
        else if (GetCachingManager().GetCurrentCache().FreeSpace((int64_t)compressed + kSubstanceCacheHeaderSize))
        {
            uint8_t header[kSubstanceCacheHeaderSize];
            WriteU32(header, kSubstanceCacheMagic);
            memcpy(header + 4, &description, sizeof(description));
            // Byte 11 is the last of the eight description bytes placed at 4, the one the reader
            // clears as well.
            header[11] = 0;
            WriteU32(header + 12, (uint32_t)compressed);
            WriteU32(header + 16, (uint32_t)size);
            written = compressed != 0 && size != 0 && file.Write(header, sizeof(header)) &&
                      file.Write(block, compressed);
            if (!written)
                ErrorString("Error while writing compressed cache data");
        }
        FreeWithLabel(block, kMemTempAlloc);
    }
    // Reached on failure too; the false result tells SaveToCache to delete whatever was left at
    // the path.
    file.Close();
    SetExcludedFromBackup(path.c_str(), true);
    return written;
}

// [SECTION] A job's outputs
bool LoadFromCache(SubstanceSystem& system, ProceduralMaterialData& data, std::set<uint32_t>& loaded)
{
    // The folder depends on the content hash alone, so after inputs changed at runtime its files
    // no longer describe this material. SaveToCache refuses for the same reason.
    if (!UsesCache(data) || (data.flags & ProceduralMaterialData::kInputsChangedAtRuntime) != 0)
        return false;
    const core::string folder = GetSubstanceCacheFolder(data);
    if (folder.empty())
        return false;
    std::vector<core::string> names;
    ReadCacheEntryInfo(folder, names);
    if (names.empty())
        return false;

    bool result = true;
    std::map<InstanceID, SubstanceOutputData> outputs;
    for (const ProceduralOutputDesc& output : data.outputs)
    {
        if (output.textureID == kInstanceIDNone)
            continue;
        const core::string path = GetSubstanceCacheFilePath(folder, output.GetUID());
        if (ReadCacheFile(system, path, outputs, output))
            loaded.insert(output.GetUID());
        else
        {
            // One bad file does not end the loop. It is deleted and unlisted, the others still
            // load, and the false result sends the job on to compute what is not in loaded.
            DeleteFileOrDirectory(path.c_str());
            RemoveName(names, path);
            result = false;
        }
    }
    std::map<InstanceID, SubstanceOutputData>& jobOutputs = system.GetJobOutputs();
    // The old pixels are released before the map is overwritten, as their pointers would be lost
    // with it.
    for (auto& entry : jobOutputs)
        system.FreeEngineMemory(entry.second.pixels);
    jobOutputs = outputs;

    if (names.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return false;
    }
    // Written back so that the files dropped above are no longer listed; the folder is then
    // stamped as used now.
    WriteCacheEntryInfo(folder, names.data(), names.size());
    GetCachingManager().GetCurrentCache().TouchEntry(folder, GetCachingTime());
    return result;
}

void SaveToCache(ProceduralMaterialData& data, const std::map<InstanceID, SubstanceOutputData>& outputs,
                 const std::set<uint32_t>& loaded)
{
    if (!UsesCache(data) ||
        (data.flags & (ProceduralMaterialData::kCacheWritten | ProceduralMaterialData::kInputsChangedAtRuntime)) != 0)
        return;
    const core::string folder = GetSubstanceCacheFolder(data);
    if (folder.empty())
        return;
    std::vector<core::string> names;
    // Starting from the existing list keeps the files of outputs that were loaded, which the loop
    // below skips.
    ReadCacheEntryInfo(folder, names);
    for (const auto& entry : outputs)
    {
        const ProceduralOutputDesc* output = nullptr;
        // The results are keyed by texture ID but the files are named by UID, so the output has to
        // be found first. A texture that no output names is skipped.
        for (const ProceduralOutputDesc& candidate : data.outputs)
            if (candidate.textureID == entry.first)
            {
                output = &candidate;
                break;
            }
        if (output == nullptr || loaded.count(output->GetUID()) != 0)
            continue;
        const core::string path = GetSubstanceCacheFilePath(folder, output->GetUID());
        if (!WriteCacheFile(path, *output, entry.second))
        {
            // Removes a partly written file along with its name, so the list never points at it.
            DeleteFileOrDirectory(path.c_str());
            RemoveName(names, path);
        }
        else if (std::find(names.begin(), names.end(), path) == names.end())
            names.push_back(path);
    }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return;
    }
    CacheFolder& cache = GetCachingManager().GetCurrentCache();
    // Each listed file is reported with its length on disk, including those that were there before
    // this job.
    for (const core::string& name : names)
        cache.AddEntry(folder, (int64_t)GetFileLength(name.c_str()));
    WriteCacheEntryInfo(folder, names.data(), names.size());
    // Set only when at least one file is listed. The early returns above leave it clear, so a
    // later job for this data may try again.
    data.flags |= ProceduralMaterialData::kCacheWritten;
}
