/*
 * Serves the host's data assets as read-only files under a path prefix. A path is stripped to an
 * asset name and looked up. Open then keeps the asset, its length and a read position in a record
 * hung on the entry's m_File, where the read, seek and close calls find it. Size and existence can
 * also be asked of an entry that is not open, through a short lookup that is released again. Calls
 * that would change a file or list a folder fail.
 */
#include "Runtime/Files/AssetCatalogFileSystemHandler.h"

#include <string.h>

#include "Platform/Host/HostDataAssets.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

namespace
{
    // The open file of an entry.
    struct OpenAsset
    {
        HostDataAsset* asset;
        // Taken once when the file is opened; reads and seeks are bounded by this value.
        uint64_t length;
        uint64_t position;
    };

    // Gives null for an entry that is not open, since Close clears m_File. Callers test for that
    // before using the record.
    OpenAsset* RecordOf(FileSystemEntry& entry)
    {
        return static_cast<OpenAsset*>(entry.m_File);
    }

    // The caller owns the returned asset and must pass it to HostDataAssetRelease. Where the host
    // has no data assets, this logs the path and returns null, so Open fails and Exists gives
    // false.
    HostDataAsset* LookUp(const char* name)
    {
        if (!HostDataAssetsAvailable())
        {
            PrintfConsole("Asset catalog file system is since iOS9 (path: \"%s\")\n", name);
            return nullptr;
        }
        return HostDataAssetCreate(name);
    }

    // The count is an optional output. Failing calls clear it, so a caller never sees an old
    // value.
    void ZeroCatalogCount(uint64_t* count)
    {
        if (count != nullptr)
            *count = 0;
    }
}

// Skips the prefix and any slashes after it. The result points into the given path and is not a
// copy, so it lasts only as long as that path. The path must not be null.
const char* AssetCatalogFileSystemHandler::GetAssetName(const char* path)
{
    const char* prefix = kPrefix;
    while (*path != 0 && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

// [SECTION] Input and output

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    HostDataAsset* asset = LookUp(GetAssetName(entry.m_Path));
    if (asset == nullptr)
        return false;
    OpenAsset* record = MORVA_NEW(OpenAsset, kMemFile)();
    record->asset = asset;
    record->length = HostDataAssetGetLength(asset);
    record->position = 0;
    // The entry is changed only once the asset is found, so a failed open leaves it as it was.
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_File = record;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t* bytesRead)
{
    ZeroCatalogCount(bytesRead);
    OpenAsset* record = RecordOf(entry);
    if (record == nullptr || record->asset == nullptr)
        return false;
    // Cuts the read at the end of the data. With a length of 10, reading 5 bytes at 8 gives 2, and
    // reading at 12 gives 0. The position is checked first, so the subtraction cannot wrap. A
    // short read still returns true, and the count tells the difference.
    const uint64_t count = position > record->length ? 0 : (size < record->length - position ? size : record->length - position);
    if (count != 0)
        memcpy(buffer, HostDataAssetGetBytes(record->asset) + position, static_cast<size_t>(count));
    if (bytesRead != nullptr)
        *bytesRead = count;
    // A read at a given place also moves the shared position, which is how Read advances and why a
    // following Read continues from here.
    record->position = position + count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* record = RecordOf(entry);
    if (record == nullptr)
    {
        ZeroCatalogCount(bytesRead);
        return false;
    }
    return ReadAt(entry, record->position, size, buffer, bytesRead);
}

// Assets are read-only, so both write calls fail and report zero bytes.
bool AssetCatalogFileSystemHandler::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCatalogCount(bytesWritten);
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FileSystemEntry&, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCatalogCount(bytesWritten);
    return false;
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry& entry)
{
    OpenAsset* record = RecordOf(entry);
    if (record == nullptr)
        return false;
    // The asset is released before the record that holds its pointer is deleted. Clearing m_File
    // then makes a second Close return false.
    HostDataAssetRelease(record->asset);
    MORVA_DELETE(record, kMemFile);
    entry.m_ErrorCode = kFileErrorNone;
    entry.m_File = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    OpenAsset* record = RecordOf(entry);
    if (record == nullptr || record->asset == nullptr)
        return false;
    uint64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = uint64_t(offset); break;
        // A negative offset works through unsigned wrap-around: from position 8, an offset of -3
        // gives 5.
        case kFileSeekCurrent: target = record->position + uint64_t(offset); break;
        // The offset counts back from the end: with a length of 10, an offset of 3 gives 7.
        case kFileSeekEnd: target = record->length - uint64_t(offset); break;
        default:
            record->position = 0;
            return true;
    }
    // Targets before the start wrap to huge ones and fail like any beyond the end.
    if (target > record->length)
        return false;
    // The end itself is a valid target, and a read from there returns true with zero bytes.
    record->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::GetPosition(FileSystemEntry& entry)
{
    OpenAsset* record = RecordOf(entry);
    return record != nullptr ? record->position : 0;
}

bool AssetCatalogFileSystemHandler::SetLength(FileSystemEntry&, uint64_t)
{
    return false;
}

uint64_t AssetCatalogFileSystemHandler::GetSize(FileSystemEntry& entry)
{
    // An open entry answers from its record without another lookup.
    if (OpenAsset* record = RecordOf(entry))
        return record->length;
    HostDataAsset* asset = LookUp(GetAssetName(entry.m_Path));
    const uint64_t length = HostDataAssetGetLength(asset);
    HostDataAssetRelease(asset);
    return length;
}

// [SECTION] Paths

bool AssetCatalogFileSystemHandler::IsPathHandled(const char* path) const
{
    return path != nullptr && strncmp(path, kPrefix, strlen(kPrefix)) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    // A null path is treated as an empty one.
    return AppendPathName(core::string(kPrefix), core::string(path != nullptr ? path : ""));
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return IsPathHandled(path);
}

bool AssetCatalogFileSystemHandler::IsDirectory(FileSystemEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsDirectory(FileSystemEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileSystemEntry&, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Lock(FileSystemEntry&, int)
{
    // Succeeds without doing anything, as there is no lock to hold.
    return true;
}

bool AssetCatalogFileSystemHandler::Enumerate(FileSystemEntry&, FileEntryInfoList&, bool, void*, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry& entry)
{
    HostDataAsset* asset = LookUp(GetAssetName(entry.m_Path));
    HostDataAssetRelease(asset);
    // The pointer is only compared with null after the release; the asset is not touched again.
    return asset != nullptr;
}
