/*
 * Routes paths to the handlers that serve them and owns the single FileSystem object of the
 * process. Lookups walk the mounted list from its end under a read lock and fall back to the root
 * handler, which starts as the local handler and is replaced once by a chain when a player data
 * archive is first installed. Changes to the list or the root take the write lock. Completing
 * paths, free space and error text go to the local handler, whatever the root is. CreateFileSystem
 * has to run before entries are given paths, because an entry set without a file system gets no
 * handler.
 */
#include "Runtime/Files/FileSystem.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"

namespace
{
    FileSystem* s_FileSystem = nullptr;
    // Process-wide; written at start-up and shut-down only.
    char s_CurrentDirectory[kFileSystemPathBufferSize] = {};
}

FileSystem* GetFileSystem()
{
    return s_FileSystem;
}

void CreateFileSystem()
{
    // A second call keeps the existing object, so its mounts and the handler pointers held by
    // entries stay valid.
    if (s_FileSystem != nullptr)
        return;
    s_FileSystem = MORVA_NEW(FileSystem, kMemFile)();
}

void DestroyFileSystem()
{
    FileSystem* fileSystem = s_FileSystem;
    // Cleared before the delete, so GetFileSystem already answers null while the destructor runs.
    s_FileSystem = nullptr;
    MORVA_DELETE(fileSystem, kMemFile);
}

FileSystem::FileSystem()
    : m_RootHandler(nullptr)
    , m_LocalHandler(nullptr)
    , m_PlayerDataArchive(nullptr)
    , m_MemoryFileSystem(nullptr)
    , m_Mounted(kMemFile)
    , m_MemoryMountCount(0)
{
    m_LocalHandler = MORVA_NEW(LocalFileSystemiPhone, kMemFile)();
    // Root and local are the same object until an archive is installed; the destructor compares
    // the two pointers to learn whether a separate chain exists.
    m_RootHandler = m_LocalHandler;
    m_MemoryFileSystem = MORVA_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

FileSystem::~FileSystem()
{
    if (m_MemoryFileSystem != nullptr)
        MORVA_DELETE(m_MemoryFileSystem, kMemFile);
    if (m_PlayerDataArchive != nullptr)
        MORVA_DELETE(m_PlayerDataArchive, kMemFile);
    // Equal pointers mean that no chain was built, and deleting both would free the local handler
    // twice.
    if (m_RootHandler != m_LocalHandler)
        MORVA_DELETE(m_RootHandler, kMemFile);  // the chain built for the player data archive
    MORVA_DELETE(m_LocalHandler, kMemFile);
}

// [SECTION] Resolution and mounting

FileSystemHandler* FileSystem::GetHandlerForPath(const char* path)
{
    ReadWriteLock::AutoReadLock lock(m_MountLock);
    // The list cannot change while the lock is held: read it once, not after every call.
    FileSystemHandler* const* mounted = m_Mounted.data();
    // The test reads i before the decrement: with three mounts the indices run 2, 1, 0, and with
    // none the body is never entered.
    for (size_t i = m_Mounted.size(); i-- != 0;)
        if (mounted[i]->IsPathHandled(path))
            return mounted[i];
    // The root handler is not asked whether it claims the path, which is why a lookup cannot come
    // back empty.
    return m_RootHandler;
}

bool FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReadWriteLock::AutoWriteLock lock(m_MountLock);
    // A handler may be listed once only: a duplicate would survive the single erase in Unmount and
    // still be asked after its owner had destroyed it.
    for (size_t i = 0; i < m_Mounted.size(); ++i)
        if (m_Mounted[i] == handler)
            return false;
    m_Mounted.push_back(handler);
    return true;
}

bool FileSystem::Unmount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    // The lock waits for running lookups, but not for entries that already hold the handler's
    // pointer; the owner must keep the handler alive until those are gone.
    ReadWriteLock::AutoWriteLock lock(m_MountLock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
        {
            m_Mounted.erase(m_Mounted.begin() + i);
            return true;
        }
    }
    return false;
}

FileSystemHandler* FileSystem::AcquireMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryMountMutex);
    // The old count is tested: 0 to 1 mounts, 1 to 2 only counts. The mutex is held across Mount
    // so that count and list change together; the lock order is this mutex first, then the mount
    // lock.
    if (m_MemoryMountCount++ <= 0)
        Mount(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

void FileSystem::ReleaseMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryMountMutex);
    // An old count of 1 means the last holder leaves. With two holders the first release goes from
    // 2 to 1 and keeps the mount.
    if (m_MemoryMountCount-- == 1)
        Unmount(m_MemoryFileSystem);
}

int FileSystem::GetMemoryFileSystemAcquireCount()
{
    Mutex::AutoLock lock(m_MemoryMountMutex);
    return m_MemoryMountCount;
}

// [SECTION] The player data archive

bool FileSystem::MountPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    const char* path = archivePath != nullptr ? archivePath : "";
    {
        // The inner scope releases this entry before the root handler is exchanged below.
        FileSystemEntry entry(path);
        if (entry.m_Handler == nullptr || !entry.Exists())
        {
            PrintfConsole("Player data archive not found at `%s`, using local filesystem\n", path);
            return false;
        }
    }
    {
        // Resolutions on other threads see the old root or the whole chain, never half of it.
        ReadWriteLock::AutoWriteLock lock(m_MountLock);
        // The prefix is fixed by the first call: the dataFolder of a later call is ignored, and
        // its archive goes into the same object.
        if (m_PlayerDataArchive == nullptr)
        {
            m_PlayerDataArchive = MORVA_NEW(ArchiveFileSystem, kMemFile)(dataFolder != nullptr ? dataFolder : "");
            HandlerChain* chain = MORVA_NEW(HandlerChain, kMemFile)();
            chain->Add(m_LocalHandler);
            chain->Add(m_PlayerDataArchive);
            m_RootHandler = chain;
        }
    }
    // Runs after the write lock is released, so lookups on other threads do not wait while the
    // archive is being mounted.
    if (!m_PlayerDataArchive->MountArchive(path, nullptr))
    {
        PrintfConsole("Failed to install Player data archive: %s!\n", path);
        return false;
    }
    return true;
}

// [SECTION] Paths

core::string FileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(m_MountLock);
        for (size_t i = m_Mounted.size(); i-- != 0;)
            if (m_Mounted[i]->IsAbsolutePath(path))
                return core::string(path);
    }
    return m_LocalHandler->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(m_MountLock);
        for (size_t i = m_Mounted.size(); i-- != 0;)
            if (m_Mounted[i]->IsAbsolutePath(path))
                return true;
    }
    return m_LocalHandler->IsAbsolutePath(path);
}

core::string FileSystem::SetCurrentDirectory(const char* path)
{
    // Taken before the buffer is overwritten, so a caller can put the old directory back later. A
    // null path stores the empty text.
    core::string previous(s_CurrentDirectory);
    CopyFileSystemPath(s_CurrentDirectory, path);
    return previous;
}

core::string FileSystem::GetCurrentDirectory()
{
    return core::string(s_CurrentDirectory);
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filterFlags)
{
    FileSystemHandler* handler = GetHandlerForPath(path);
    // The handler sees the path as the caller wrote it (backslashes kept) and may retarget
    // the entry; a path that does not fit is not listed at all.
    FileSystemEntry entry;
    if (!CopyFileSystemPath(entry.m_Path, path))
        return false;
    handler->InitEntry(entry);
    // InitEntry may have changed m_Handler, so this field, not the handler found above, decides
    // who does the listing.
    if (entry.m_Handler == nullptr)
        return false;
    // Starts at 0 for each listing and lives on this stack frame, so its address is good for this
    // call only.
    uint64_t context = 0;
    return entry.m_Handler->Enumerate(entry, list, recursive, &context, filterFlags);
}

core::string FileSystem::GetApplicationContentsPath()
{
    return m_LocalHandler->GetApplicationContentsPath();
}

core::string FileSystem::GetLastErrorText()
{
    return m_LocalHandler->GetLastErrorText();
}

bool FileSystem::GetAvailableSpace(const char* path, uint64_t& bytes)
{
    // The local handler answers even for a path that a mounted handler claims.
    return m_LocalHandler->GetAvailableSpace(path, bytes);
}
