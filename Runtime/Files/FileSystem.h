#pragma once
// [SECTION] The one virtual file system of the process.
// The FileSystem decides which handler serves a path: mounted handlers are asked newest
// first whether they claim it, else the root handler (the local file system, or once the
// player data archive is mounted the chain [local, player data archive], which asks the
// archive first) serves it. GetHandlerForPath never answers null.
//
// Lifecycle: CreateFileSystem when the engine core starts, DestroyFileSystem at shut-down;
// GetFileSystem is null outside that time. The file system destroys only the handlers it
// created; a mounted handler stays its owner's.
//
// Threads: the mounted list is the only shared structure. Its reader/writer lock lets
// resolutions run together, makes Mount and Unmount wait for the ones in progress, and
// queues new resolutions behind a waiting writer. The memory file system's mount count
// has its own mutex. The current directory is process-wide, written at start-up and
// shut-down only.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/FileSystemHandler.h"

class ArchiveFileSystem;
class LocalFileSystemiPhone;

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Never null. Allocates nothing.
    FileSystemHandler* GetHandlerForPath(const char* path);

    // False for null, for a handler already mounted (Mount) or not mounted (Unmount).
    // Unmount keeps the order of the others.
    bool Mount(FileSystemHandler* handler);
    bool Unmount(FileSystemHandler* handler);

    // The memory file system ("mem:", made with the file system), mounted while at least
    // one caller holds it.
    FileSystemHandler* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();
    int GetMemoryFileSystemAcquireCount();

    // A path any mounted handler calls absolute stays as it is; else the local handler
    // completes it ('~' and the current directory).
    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // Process-wide, at most kFileSystemMaxPathLength characters (cut). Set answers the
    // previous text.
    static core::string SetCurrentDirectory(const char* path);
    static core::string GetCurrentDirectory();

    // An entry for the path and its handler's Delete; false without a handler.
    bool Delete(const char* path, bool recursive);
    // Lists the directory through the handler that serves it (which may retarget the
    // entry); false when the path is too long to store or nothing serves it.
    bool Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filterFlags);

    // The player data archive over the data folder's files: the first call makes an
    // ArchiveFileSystem with the data folder as its prefix and the chain [local, archive]
    // the root handler (later calls reuse them), then mounts the archive file into it.
    // Console lines: "Player data archive not found at `<path>`, using local filesystem"
    // when there is no such file (nothing changes), "Failed to install Player data
    // archive: <path>!" when it cannot be read (the chain stays). True when mounted.
    bool MountPlayerDataArchive(const char* dataFolder, const char* archivePath);
    // Null until the player data archive was first mounted.
    ArchiveFileSystem* GetPlayerDataArchive() { return m_PlayerDataArchive; }

    LocalFileSystemiPhone* GetLocalHandler() { return m_LocalHandler; }
    FileSystemHandler* GetRootHandler() { return m_RootHandler; }
    // The local handler's slots 42, 48 and 50.
    core::string GetApplicationContentsPath();
    core::string GetLastErrorText();
    bool GetAvailableSpace(const char* path, uint64_t& bytes);

private:
    FileSystemHandler* m_RootHandler;
    LocalFileSystemiPhone* m_LocalHandler;
    ArchiveFileSystem* m_PlayerDataArchive;  // null until mounted
    FileSystemHandler* m_MemoryFileSystem;   // "mem:/"; mounted only while acquired
    dynamic_array<FileSystemHandler*> m_Mounted;  // in mounting order
    ReadWriteLock m_MountLock;
    Mutex m_MemoryMountMutex;
    int32_t m_MemoryMountCount;
};

FileSystem* GetFileSystem();
// Allocated in the file memory label.
void CreateFileSystem();
void DestroyFileSystem();
