#pragma once
// [SECTION] Files inside archives as read-only files of the virtual file system.
// An ArchiveFileSystem holds any number of archives (ArchiveStorageReader), each either
// mounted by path (MountArchive: the player data archive) or added already open
// (AddReader: an asset bundle's reader). A path turns into a node key (ToNodeKey): the
// mount prefix, or else the mount directory of the first reader that begins it, is
// dropped, then one leading '/'. The key is the reader's node prefix followed by the
// node's path; a key two archives share belongs to the one added later.
//
// - Opening a node yields an ArchiveReadFile: it holds a reference to its reader and one
//   open count of the archive file, so the file is open exactly while a node is open, and
//   a reader removed meanwhile stays alive until the file closes.
// - Everything that changes files answers false; Move also sets code 15.
// - Listing walks the keys in byte order below the listed node (the empty path lists the
//   top level); records are never hidden or symbolic links.
//
// Threads: the handler's mutex guards the readers and both tables; every operation that
// reads them takes it. No archive file is opened or closed under it: an archive's file may
// itself be resolved through this handler (through the root chain), whose lookups take it. Reads through an open ArchiveReadFile take no handler lock (the
// reader's own locks make them safe); one ArchiveReadFile is used by one thread at a time.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/IFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

// One open node: reads the node's bytes out of the reader's data space.
class ArchiveReadFile : public IFile
{
public:
    // Takes a reference to reader and opens its storage once (a failure to open is logged
    // by the reader; reads then fail).
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool IsOpen() const override { return m_Reader != nullptr; }
    bool Close() override;
    // Clamped to the node; a position beyond its end reads nothing and fails.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten) override;
    bool Write(uint64_t, const void*, uint64_t* bytesWritten) override;
    // Origin 3 counts back from the end; a target at or beyond the end fails.
    bool Seek(int64_t offset, int origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t GetSize() override;
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};

class ArchiveFileSystem : public FileSystemHandler
{
public:
    // One trailing '/' of the prefix is dropped.
    explicit ArchiveFileSystem(const char* mountPrefix);
    ~ArchiveFileSystem() override;

    // Opens the archive at path (start 0) and adds it; its mount directory is the path's
    // parent and its storage is closed again until a node is opened. False when it cannot
    // be read (the reader said why) or the path is mounted already.
    bool MountArchive(const char* path, const char* nodePrefix);
    // The reader's nodes under its node prefix. The handler keeps no reference of its own.
    bool AddReader(ArchiveStorageReader* reader);
    // Erases the keys that still belong to the reader; a reader not added is ignored.
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders();

    // Callers hold GetMutex().
    bool FindNode(const char* path, ArchiveStorageReader*& reader, const ArchiveNode*& node);
    core::string ToNodeKey(const char* path) const;
    Mutex& GetMutex() const { return m_Mutex; }
    const core::string& GetMountPrefix() const { return m_MountPrefix; }

    // FileAccessorHandler: the open ArchiveReadFile serves the entry.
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

    // FileSystemHandler
    // The path contains the mount prefix, or the mount directory of a reader.
    bool IsPathHandled(const char* path) const override;
    core::string ToAbsolutePath(const char* path) override;
    // The path begins with the mount prefix, or with the mount directory of a reader.
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "Archive"; }
    // True when the parent is itself a node.
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileSystemEntry& entry) override;
    bool HasFileFlag4(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry&) override { return false; }
    DateTime GetLastModified(FileSystemEntry&) override { return DateTime(); }
    bool IsLocked(FileSystemEntry&) override { return false; }
    bool ReservedEntryQuery(FileSystemEntry&, uint32_t) override { return false; }
    bool SetFileFlags(FileSystemEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileSystemEntry&) override { return false; }
    bool CreateAsDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool DeleteRecursive(FileSystemEntry&) override { return false; }
    bool ResolveRealPath(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Lock(FileSystemEntry&, int) override { return false; }
    bool Copy(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    bool ReservedAccessQuery(FileSystemEntry&, uint32_t) override { return false; }
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                   uint32_t filterFlags) override;
    bool Touch(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

private:
    struct Tables;

    core::string m_MountPrefix;
    dynamic_array<ArchiveStorageReader*> m_Readers;  // in mount order
    Tables* m_Tables;                                // mounted archives by path, nodes by key
    mutable Mutex m_Mutex;
};
