#pragma once
// [SECTION] "archive:/": the files of loaded asset bundles.
// The one AssetBundleFileSystem (GetAssetBundleFileSystem) owns an ArchiveFileSystem with
// the mount prefix "archive:" into which every loaded bundle's reader is added, so that
// "archive:/" + node prefix + node path names a bundle's node. The handler itself serves
// no input or output: InitEntry hands each entry on, first through the redirect table
// (an archive path, without the prefix and the '/'s after it, to any other path of the
// virtual file system), else to the archives.
//
// It is mounted in the virtual file system only while it has something to serve: the
// first MountReader mounts it, the UnmountReader that removes the last reader unmounts it
// (the archives are kept for the next bundle). Before that, "archive:/" paths go to the
// root handler.
//
// Nothing in the engine fills the redirect table; it is consulted all the same.
// Mounting and unmounting run where bundles load and unload, one thread at a time.

#include "Runtime/Files/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    static constexpr const char* kPrefix = "archive:/";

    AssetBundleFileSystem();
    // Unmounts itself when still mounted.
    ~AssetBundleFileSystem() override;

    bool MountReader(ArchiveStorageReader* reader);
    void UnmountReader(ArchiveStorageReader* reader);

    bool IsRegistered() const { return m_Registered; }
    // Null until the first mount.
    ArchiveFileSystem* GetArchives() const { return m_Archives; }
    // The lookup of the redirect table (the archive path as InitEntry sees it); target
    // receives the path it sends to. False when nothing redirects it.
    bool FindRedirect(const char* archivePath, core::string& target) const;
    // Tests only: the engine has no operation that adds a redirect. The empty path and
    // "<>" are refused.
    bool AddRedirectForTests(const char* archivePath, const char* target);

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
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry&) override {}
    const char* GetName() const override { return "ArchiveRedirect"; }
    bool IsDirectory(FileSystemEntry&) override { return false; }
    bool CreateAsDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    bool ReservedAccessQuery(FileSystemEntry& entry, uint32_t word) override;
    bool Enumerate(FileSystemEntry&, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileSystemEntry&) override { return false; }

private:
    struct Redirects;

    Redirects* m_Redirects;
    ArchiveFileSystem* m_Archives;
    bool m_Registered;
};

// The process-wide instance, made on first use (in the file memory label) and destroyed at
// engine shut-down by the registrar's CleanupAssetBundleFileSystem.
AssetBundleFileSystem* GetAssetBundleFileSystem();
// Null while none exists.
AssetBundleFileSystem* GetAssetBundleFileSystemIfExists();
void CleanupAssetBundleFileSystem(void* userData);
