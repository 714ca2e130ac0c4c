#pragma once
// [SECTION] The "res:" handler: paths into the application's asset catalogue.
// The player mounts one at launch and removes it at quit. The headless host has no asset
// catalogue, so this first cut claims "res:" paths and answers every one as missing: an
// open fails with kFileErrorNotFound, nothing exists, nothing can be created or changed.

#include "Runtime/Files/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    // The prefix of the paths this handler serves.
    static constexpr const char* kPrefix = "res:";

    bool Open(FileSystemEntry& entry, int mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t size) override;
    uint64_t GetSize(FileSystemEntry& entry) override;

    bool IsPathHandled(const char* path) const override;
    // A "res:" path is absolute as it stands.
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "AssetCatalog"; }
    bool IsDirectory(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                   uint32_t filterFlags) override;
    bool Exists(FileSystemEntry& entry) override;
};
