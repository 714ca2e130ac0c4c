#pragma once
// [SECTION] The "res:" handler: paths into the application's asset catalogue.
// The player mounts one at launch and removes it at quit. "res:/name" and "res:name" both
// name the data asset "name" (HostDataAssets.h: a read-only blob by name); an open file is
// a record of the asset, its length and a position. Everything that changes files, and
// listing (a catalogue cannot be listed), is refused. Where the platform has no data
// assets every lookup prints "Asset catalog file system is since iOS9 (path: "<name>")"
// and finds nothing.
//
// Missing assets leave the entry's error code alone. A record belongs to its entry's
// thread; the handler has no other state.

#include "Runtime/Files/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    // The prefix of the paths this handler serves.
    static constexpr const char* kPrefix = "res:";

    // Only reading (mode 0) opens.
    bool Open(FileSystemEntry& entry, int mode, uint32_t options) override;
    // Beyond the end: true with 0 bytes.
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    // Origin 3 counts back from the end; an origin other than 1-3 rewinds. Beyond the end
    // fails.
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t size) override;
    // Without an open file the asset is looked up.
    uint64_t GetSize(FileSystemEntry& entry) override;

    bool IsPathHandled(const char* path) const override;
    core::string ToAbsolutePath(const char* path) override;
    // A "res:" path is absolute as it stands.
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "AssetCatalog"; }
    bool IsDirectory(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    // Nothing is locked, and nothing needs to be.
    bool Lock(FileSystemEntry& entry, int operation) override;
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                   uint32_t filterFlags) override;
    bool Exists(FileSystemEntry& entry) override;

    // The asset name of a path: what follows the part it shares with the prefix, without
    // leading '/'s.
    static const char* GetAssetName(const char* path);
};
