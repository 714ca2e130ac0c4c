/*
 * Routes "archive:/" paths to whatever really serves them. MountReader registers the handler when
 * needed and puts the reader into m_Archives; UnmountReader takes it out and may unregister again.
 * InitEntry reduces a path to a redirect key, then either rewrites the entry for its target's
 * handler or passes it on unchanged, so the input and output methods here simply fail.
 * s_CreateMutex covers the creation and deletion of the single instance, not its mount state or
 * tables.
 */
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"

#include <string.h>

#include <map>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
    AssetBundleFileSystem* s_AssetBundleFileSystem = nullptr;
    Mutex s_CreateMutex;
    InitializeAndCleanupRegistrar s_Cleanup(nullptr, &CleanupAssetBundleFileSystem, 0, nullptr);

    // The assert measures the literal written here, not kPrefix, so a new prefix has to be entered
    // in both places.
    const size_t kPrefixLength = 9;  // "archive:/"
    static_assert(sizeof("archive:/") - 1 == kPrefixLength, "the prefix's length");

    // Case counts, so "Archive:/x" is not taken. A path shorter than the prefix, such as
    // "archive:", fails at its terminating zero.
    bool HasPrefix(const char* path)
    {
        return path != nullptr && strncmp(path, AssetBundleFileSystem::kPrefix, kPrefixLength) == 0;
    }

    // The count is optional; when given it becomes 0, so a caller that looks at it alone sees
    // nothing transferred.
    void ZeroBundleCount(uint64_t* count)
    {
        if (count != nullptr)
            *count = 0;
    }
}

// Keys are compared exactly, with no folding of case or slashes.
struct AssetBundleFileSystem::Redirects
{
    std::map<core::string, core::string, std::less<core::string>,
             LabelledAllocator<std::pair<const core::string, core::string>, kMemFile>>
        table;
};

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    // The lock spans both the test and the creation, so two threads arriving together cannot build
    // two instances.
    Mutex::AutoLock lock(s_CreateMutex);
    if (s_AssetBundleFileSystem == nullptr)
        s_AssetBundleFileSystem = MORVA_NEW(AssetBundleFileSystem, kMemFile)();
    return s_AssetBundleFileSystem;
}

AssetBundleFileSystem* GetAssetBundleFileSystemIfExists()
{
    Mutex::AutoLock lock(s_CreateMutex);
    return s_AssetBundleFileSystem;
}

void CleanupAssetBundleFileSystem(void*)
{
    Mutex::AutoLock lock(s_CreateMutex);
    MORVA_DELETE(s_AssetBundleFileSystem, kMemFile);
    s_AssetBundleFileSystem = nullptr;
}

AssetBundleFileSystem::AssetBundleFileSystem()
    : m_Redirects(MORVA_NEW(Redirects, kMemFile)())
    , m_Archives(nullptr)
    , m_Registered(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // The file system must not keep a handler that is gone.
    if (m_Registered)
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->Unmount(this);
    if (m_Archives != nullptr)
        MORVA_DELETE(m_Archives, kMemFile);
    MORVA_DELETE(m_Redirects, kMemFile);
}

// [SECTION] Bundles

bool AssetBundleFileSystem::MountReader(ArchiveStorageReader* reader)
{
    // A failed Mount leaves m_Registered false, so the next MountReader tries again. The reader is
    // added in either case, and the result tells of that step alone.
    if (!m_Registered)
    {
        FileSystem* fileSystem = GetFileSystem();
        if (fileSystem != nullptr && fileSystem->Mount(this))
            m_Registered = true;
    }
    if (m_Archives == nullptr)
        m_Archives = MORVA_NEW(ArchiveFileSystem, kMemFile)(kPrefix);
    return m_Archives->AddReader(reader);
}

void AssetBundleFileSystem::UnmountReader(ArchiveStorageReader* reader)
{
    if (m_Archives == nullptr)
        return;
    m_Archives->RemoveReader(reader);
    // Redirects keep the handler mounted even with no readers left, since their paths still have
    // to reach InitEntry.
    if (m_Registered && m_Redirects->table.empty() && !m_Archives->HasReaders())
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->Unmount(this);
        m_Registered = false;
    }
}

bool AssetBundleFileSystem::FindRedirect(const char* archivePath, core::string& target) const
{
    auto found = m_Redirects->table.find(core::string(archivePath != nullptr ? archivePath : "", kMemFile));
    if (found == m_Redirects->table.end())
        return false;
    target = found->second;
    return true;
}

bool AssetBundleFileSystem::AddRedirectForTests(const char* archivePath, const char* target)
{
    if (archivePath == nullptr || target == nullptr || archivePath[0] == 0 || strcmp(archivePath, "<>") == 0)
        return false;
    // A second redirect for the same path replaces the first. InitEntry finds the key only if it
    // is given without the prefix and leading slashes.
    m_Redirects->table[core::string(archivePath, kMemFile)] = core::string(target, kMemFile);
    return true;
}

// [SECTION] Entries

void AssetBundleFileSystem::InitEntry(FileSystemEntry& entry)
{
    const char* archivePath = entry.m_Path;
    if (HasPrefix(archivePath))
        archivePath += kPrefixLength;
    while (*archivePath == '/')
        ++archivePath;

    core::string target;
    if (!FindRedirect(archivePath, target))
    {
        // Until a first MountReader has made the archives, the local handler gets the entry
        // directly, without a search by path.
        if (m_Archives != nullptr)
        {
            m_Archives->InitEntry(entry);
        }
        else if (FileSystem* fileSystem = GetFileSystem())
        {
            fileSystem->GetLocalHandler()->InitEntry(entry);
        }
        return;
    }
    CopyFileSystemPath(entry.m_Path, target.c_str());
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return;
    // The new path is not looked up in the table again, so redirects do not chain: while mounted,
    // with "a" sent to "archive:/b" and "b" sent to "c", "a" ends at "b" in the archives.
    FileSystemHandler* handler = fileSystem->GetHandlerForPath(entry.m_Path);
    // A redirect back into "archive:/" lands on the archives, never here again.
    if (handler == this)
    {
        if (m_Archives != nullptr)
            m_Archives->InitEntry(entry);
        return;
    }
    handler->InitEntry(entry);
}

bool AssetBundleFileSystem::IsPathHandled(const char* path) const
{
    return HasPrefix(path);
}

bool AssetBundleFileSystem::IsAbsolutePath(const char* path)
{
    return HasPrefix(path);
}

core::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return core::string(path);
    return AppendPathName(core::string(kPrefix), core::string(path != nullptr ? path : ""));
}

// The error goes on the source entry; the destination is left untouched.
bool AssetBundleFileSystem::Move(FileSystemEntry& from, FileSystemEntry&)
{
    from.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool AssetBundleFileSystem::ReservedAccessQuery(FileSystemEntry& entry, uint32_t)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

// [SECTION] Input and output: entries never stay with this handler.

bool AssetBundleFileSystem::Open(FileSystemEntry&, int, uint32_t) { return false; }

bool AssetBundleFileSystem::ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t* bytesRead)
{
    ZeroBundleCount(bytesRead);
    return false;
}

bool AssetBundleFileSystem::Read(FileSystemEntry&, uint64_t, void*, uint64_t* bytesRead)
{
    ZeroBundleCount(bytesRead);
    return false;
}

bool AssetBundleFileSystem::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroBundleCount(bytesWritten);
    return false;
}

bool AssetBundleFileSystem::Write(FileSystemEntry&, uint64_t, const void*, uint64_t* bytesWritten)
{
    ZeroBundleCount(bytesWritten);
    return false;
}

bool AssetBundleFileSystem::Close(FileSystemEntry&) { return false; }
bool AssetBundleFileSystem::Seek(FileSystemEntry&, int64_t, int) { return false; }
uint64_t AssetBundleFileSystem::GetPosition(FileSystemEntry&) { return 0; }
bool AssetBundleFileSystem::SetLength(FileSystemEntry&, uint64_t) { return false; }
uint64_t AssetBundleFileSystem::GetSize(FileSystemEntry&) { return 0; }
