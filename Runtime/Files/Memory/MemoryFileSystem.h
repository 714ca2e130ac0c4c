#pragma once
// [SECTION] Files and directories held in memory, under "mem:".
// The file system keeps one node per file or directory in a map ordered by key. The key of
// a path is the text after the prefix (found anywhere in the path), without leading '/'
// and one trailing '/', in ASCII lower case: mem:/Dir/A.bin and mem:/dir/a.bin are one
// file. A node remembers the spelling it was created with, and listings show it.
//
// A node is idle, open for reading or open for writing. Opening for writing is allowed
// while readers are open (they see the writes); opening for reading is refused while a
// writer is open. A node returns to idle when the last open file on its data closes.
// Copy shares the data and marks both nodes, so whichever is next written duplicates it
// first. Keys are flat: no parent needs to exist.
//
// Quirk kept on purpose: a non-recursive delete of mem:/d fails while any key begins with
// "d", siblings such as mem:/d.txt included.
//
// Threads: one recursive Mutex guards the map and every node; file contents are guarded
// by each data object's own lock, so open files are used without the file system's lock.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Files/FileSystemHandler.h"

class MemoryFileSystem : public FileSystemHandler
{
public:
    // prefix: "mem:/" (one trailing '/' is dropped).
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // Slots 2-11: the entry's open MemoryFile; false or 0 without one.
    bool Open(FileSystemEntry& entry, int mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t size) override;
    // The open file's size, else the node's (0 for directories and missing nodes).
    uint64_t GetSize(FileSystemEntry& entry) override;

    bool IsPathHandled(const char* path) const override;  // the prefix occurs anywhere
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;       // begins with the prefix
    const char* GetName() const override { return "Memory"; }
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool HasFileFlag4(FileSystemEntry& entry) override;
    bool IsSymLink(FileSystemEntry& entry) override;
    DateTime GetLastModified(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;       // a file open for writing
    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;  // false
    bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& realPath) override;  // false
    bool Lock(FileSystemEntry& entry, int operation) override;  // false
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    // Carries data, times, flags and shared marks of the source and, for a directory, of
    // every member. Refuses the root, a destination that is a directory, a file open for
    // writing among the moved, and a directory moved into itself.
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    bool ReservedAccessQuery(FileSystemEntry& entry, uint32_t word) override;  // false
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                   uint32_t filterFlags) override;
    bool Touch(FileSystemEntry& entry) override;  // false
    bool Exists(FileSystemEntry& entry) override;

    const core::string& GetPrefix() const { return m_Prefix; }

private:
    struct Node;
    struct NodeMap;

    // key: the lower-case key; spelling (when given): the same text before lower-casing.
    void MakeKey(const char* path, core::string& key, core::string* spelling) const;
    Node* FindNode(const char* path);
    Node* FindNodeByKey(const core::string& key);
    Node* CreateNode(const core::string& key, const core::string& spelling, bool asFile);
    void FreeNode(Node* node);

    NodeMap* m_Nodes;
    core::string m_Prefix;
    Mutex m_Mutex;
};
