#pragma once
// [SECTION] Several handlers answering as one.
// Every operation visits the handlers from the last added to the first, so a handler added
// later overrides one added earlier. The chain does not own its handlers.
//
// - "any" operations stop at the first true.
// - IsDirectory, HasFileFlag4, IsSymLink, GetLastModified and GetSize are answered by the
//   first handler whose Exists holds (false, 0 or the zero time when none).
// - Open: the first handler that opens the entry serves it from then on (it makes itself
//   the entry's handler and accessor handler); the chain's own ReadAt, Read, WriteAt,
//   Write, Seek, GetPosition and SetLength answer false or 0, and Close true.
// - Enumerate asks every handler and or-s the answers: a name two handlers have is
//   listed twice.
// - Touch answers false without asking anyone.

#include "Runtime/Files/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();
    ~HandlerChain() override;

    void Add(FileSystemHandler* handler);
    size_t GetHandlerCount() const { return m_Handlers.size(); }

    // FileAccessorHandler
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
    bool IsPathHandled(const char* path) const override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry& entry) override;
    const char* GetName() const override { return "Chain"; }
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool HasFileFlag4(FileSystemEntry& entry) override;
    bool IsSymLink(FileSystemEntry& entry) override;
    DateTime GetLastModified(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool ReservedEntryQuery(FileSystemEntry& entry, uint32_t word) override;
    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& realPath) override;
    bool Lock(FileSystemEntry& entry, int operation) override;
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileSystemReservedPair GetReservedPair(FileSystemEntry& entry) override;
    bool ReservedAccessQuery(FileSystemEntry& entry, uint32_t word) override;
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                   uint32_t filterFlags) override;
    bool Touch(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

private:
    // The handler that answers the per-entry queries: the first whose Exists holds.
    FileSystemHandler* FindExisting(FileSystemEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers;
};
