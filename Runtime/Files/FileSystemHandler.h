#pragma once
// [SECTION] The path interface of the virtual file system (slots 12-40).
// A FileSystemHandler answers whether it is responsible for a path and everything about
// the paths it serves; being a FileAccessorHandler it also performs their input and
// output. Handlers: the local file system (LocalFileSystem.h), HandlerChain, and the
// memory, asset catalogue, archive and asset-bundle handlers.
//
// The operations without "= 0" have the base answers below; a handler overrides what it
// serves. "code 15" means the base sets kFileErrorNotSupported in the entry.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DateTime.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/FileAccessorHandler.h"
#include "Runtime/Files/FileSystemEntry.h"

typedef dynamic_array<FileEntryInfo> FileEntryInfoList;

// The 16-byte answer of slot 35; every handler of this system answers all zeros.
struct FileSystemReservedPair
{
    uint64_t first;
    uint64_t second;
    bool IsZero() const { return first == 0 && second == 0; }
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    // 12: true when this handler is responsible for the path.
    virtual bool IsPathHandled(const char* path) const = 0;
    // 13: completes a relative path for this handler. Base: unchanged.
    virtual core::string ToAbsolutePath(const char* path);
    // 14. Base: false.
    virtual bool IsAbsolutePath(const char* path);
    // 15: makes this handler the entry's handler and accessor handler (a redirecting
    // handler may instead rewrite the path and hand the entry on).
    virtual void InitEntry(FileSystemEntry& entry);
    // 16: frees per-entry data. Base: nothing.
    virtual void ReleaseEntry(FileSystemEntry& entry);
    // 17: "Local", "Chain", "Memory", "Archive", "ArchiveRedirect", "AssetCatalog".
    virtual const char* GetName() const = 0;
    // 18: parent = the path without its last component; true when it exists for this
    // handler. Base: false.
    virtual bool GetParentDirectory(const char* path, core::string& parent);
    // 19: the text after the last '/' or '\'. Base: null.
    virtual const char* GetLastPathComponent(const char* path);
    // 20.
    virtual bool IsDirectory(FileSystemEntry& entry) = 0;
    // 21: flag 4 is set. Base: code 15, false.
    virtual bool HasFileFlag4(FileSystemEntry& entry);
    // 22. Base: code 15, false.
    virtual bool IsSymLink(FileSystemEntry& entry);
    // 23: zero when the handler has no time. Base: code 15, zero.
    virtual DateTime GetLastModified(FileSystemEntry& entry);
    // 24: another holder has the file (or one below a directory) locked or open for
    // writing. Base: code 15, false.
    virtual bool IsLocked(FileSystemEntry& entry);
    // 25. Base: false.
    virtual bool ReservedEntryQuery(FileSystemEntry& entry, uint32_t word);
    // 26: flags = values for the bits in mask. Base: false.
    virtual bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values);
    // 27: creates an empty file. Base: false.
    virtual bool CreateAsFile(FileSystemEntry& entry);
    // 28: creates one directory, not its parents.
    virtual bool CreateAsDirectory(FileSystemEntry& entry) = 0;
    // 29.
    virtual bool Delete(FileSystemEntry& entry, bool recursive) = 0;
    // 30. Base: Delete(entry, true), then true whatever it answered.
    virtual bool DeleteRecursive(FileSystemEntry& entry);
    // 31: follows symbolic links into realPath. Base: code 15, false.
    virtual bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& realPath);
    // 32: operation FileLockOperation; never waits. Base: code 15, false.
    virtual bool Lock(FileSystemEntry& entry, int operation);
    // 33: both entries belong to this handler. Base: code 15, false.
    virtual bool Copy(FileSystemEntry& from, FileSystemEntry& to);
    // 34: both entries belong to this handler. Base: code 15 in from, false.
    virtual bool Move(FileSystemEntry& from, FileSystemEntry& to);
    // 35. Base: zeros.
    virtual FileSystemReservedPair GetReservedPair(FileSystemEntry& entry);
    // 36. Base: code 15, false.
    virtual bool ReservedAccessQuery(FileSystemEntry& entry, uint32_t word);
    // 37: appends one FileEntryInfo per member; context is the caller's, passed unchanged
    // to nested listings; filterFlags: FileEnumerateFilter.
    virtual bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                           uint32_t filterFlags) = 0;
    // 38: modification time = now. Base: code 15, false.
    virtual bool Touch(FileSystemEntry& entry);
    // 39.
    virtual bool Exists(FileSystemEntry& entry) = 0;
    // 40. Base: code 15, null.
    virtual void* GetReservedPointer(FileSystemEntry& entry);
};
