#include "Runtime/Files/AssetCatalogFileSystemHandler.h"

#include <string.h>

namespace
{
    bool Missing(FileSystemEntry& entry)
    {
        entry.m_ErrorCode = kFileErrorNotFound;
        return false;
    }

    void ZeroCount(uint64_t* count)
    {
        if (count != nullptr)
            *count = 0;
    }
}

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry& entry, int, uint32_t)
{
    return Missing(entry);
}

bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t, uint64_t, void*, uint64_t* bytesRead)
{
    ZeroCount(bytesRead);
    return Missing(entry);
}

bool AssetCatalogFileSystemHandler::Read(FileSystemEntry& entry, uint64_t, void*, uint64_t* bytesRead)
{
    ZeroCount(bytesRead);
    return Missing(entry);
}

bool AssetCatalogFileSystemHandler::WriteAt(FileSystemEntry& entry, uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCount(bytesWritten);
    return Missing(entry);
}

bool AssetCatalogFileSystemHandler::Write(FileSystemEntry& entry, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroCount(bytesWritten);
    return Missing(entry);
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry& entry)
{
    entry.m_File = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry& entry, int64_t, int)
{
    return Missing(entry);
}

uint64_t AssetCatalogFileSystemHandler::GetPosition(FileSystemEntry&)
{
    return 0;
}

bool AssetCatalogFileSystemHandler::SetLength(FileSystemEntry& entry, uint64_t)
{
    return Missing(entry);
}

uint64_t AssetCatalogFileSystemHandler::GetSize(FileSystemEntry&)
{
    return 0;
}

bool AssetCatalogFileSystemHandler::IsPathHandled(const char* path) const
{
    return path != nullptr && strncmp(path, kPrefix, strlen(kPrefix)) == 0;
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return IsPathHandled(path);
}

bool AssetCatalogFileSystemHandler::IsDirectory(FileSystemEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsDirectory(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileSystemEntry& entry, bool)
{
    return Missing(entry);
}

bool AssetCatalogFileSystemHandler::Enumerate(FileSystemEntry& entry, FileEntryInfoList&, bool, void*, uint32_t)
{
    return Missing(entry);
}

bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry&)
{
    return false;
}
