#pragma once
// [SECTION] Entries of the virtual file system.
// A FileSystemEntry is one path in use together with the handler that answers questions
// about it (slots 12-40 of FileSystemHandler) and the object that performs its input and
// output (slots 2-11 of FileAccessorHandler). Entries are fixed-size values that live on
// the stack: setting a path looks its handler up once and allocates nothing.
//
// Rules worth knowing:
// - Paths are at most kFileSystemMaxPathLength characters; a longer path is stored cut and
//   the entry then has no handler, so nothing acts on a path nobody asked for.
// - '\' becomes '/' when the path is set.
// - Copying copies path and handlers, resets open file and error code, and lets the handler
//   set the copy up again (InitEntry). Destroying lets the handler release it.
// - Reading and writing go through a FileAccessor (FileAccessor.h), which owns a private
//   copy of the entry. An entry holds an open file of its own only while a lock taken
//   through it is held.
//
// File flags (SetFileFlags, a 32-bit mask; the values have no names):
//   1  temporary files and folders; excluded from device backup
//   2  set together with 1 or 8 by callers; only stored (memory file system)
//   4  stored by the memory file system, reported by HasFileFlag4
//   8  excluded from device backup

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DateTime.h"

class FileAccessor;          // FileAccessor.h: opens an entry and reads or writes it
class FileAccessorHandler;   // FileAccessorHandler.h: input and output, slots 0-11
class FileSystemHandler;     // FileSystemHandler.h: path operations, slots 12-40

enum : size_t
{
    kFileSystemMaxPathLength = 1039,
    kFileSystemPathBufferSize = kFileSystemMaxPathLength + 1,
};

// The values are printed in messages ("error code - %d") and so are fixed.
enum FileErrorCode : int32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorDifferentDevice = 10,  // also: two entries with different handlers
    kFileErrorFailed = 14,
    kFileErrorNotSupported = 15,
};

enum FileOpenMode : int
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,      // truncates or creates
    kFileOpenReadWrite = 2,  // keeps the contents
    kFileOpenAppend = 3,
};

enum FileSeekOrigin : int
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

enum FileLockOperation : int
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

// Listing filter (Enumerate): a member is dropped when any applicable bit is set. The
// tests look at the member's last path component only.
enum FileEnumerateFilter : uint32_t
{
    kEnumerateKeepAll = 0,
    kEnumerateSkipHiddenFiles = 0x02,        // name begins with '.'
    kEnumerateSkipHiddenDirectories = 0x04,
    kEnumerateSkipVisibleFiles = 0x08,
    kEnumerateSkipVisibleDirectories = 0x10,
    kEnumerateSkipIgnoredNames = 0x20,       // begins with '.', is "cvs" (any case), ends with '~'
    kEnumerateSkipTemporaryFiles = 0x40,     // a non-directory ending with ".tmp" (any case)
};

// One member of a directory listing. Listings are dynamic_array<FileEntryInfo>.
struct FileEntryInfo
{
    char path[kFileSystemPathBufferSize];
    DateTime modified;     // zero when unknown
    uint8_t isDirectory;
    uint8_t isSymLink;
    uint8_t isHidden;      // the name begins with '.'
};

// True when the filter flags drop a member with this name (its last path component).
bool IsEntryFilteredOut(const char* name, bool isDirectory, uint32_t filterFlags);

// The text after the last '/', else after the last '\', else the whole path. Points into
// the path.
const char* GetLastPathComponent(const char* path);

// Copies at most kFileSystemMaxPathLength characters of source and terminates; answers
// false when the source was longer (the copy is then cut).
bool CopyFileSystemPath(char* destination, const char* source);

class FileSystemEntry
{
public:
    // Empty: no path, no handler.
    FileSystemEntry();
    // Set(path).
    explicit FileSystemEntry(const char* path);
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Releases the current setting, stores the path and lets the handler that the file
    // system finds for it set the entry up.
    void Set(const char* path);
    // Empties every field without releasing anything.
    void Clear();

    const char* GetPath() const { return m_Path; }

    // Each asks the entry's handler and answers false (or 0) without one.
    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();  // handler present, a directory, and exists
    bool IsLocked();
    bool SetFileFlags(uint32_t mask, uint32_t values);
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    uint64_t GetSize();  // asked of the accessor handler

    // Asks the handler's Lock. On success with an accessor given, the accessor's entry
    // becomes a copy of this one carrying the lock's open file, and the accessor owns it
    // (closing it releases the lock); this entry then holds no file.
    bool Lock(int operation, FileAccessor* accessor = nullptr);

    // The record itself: handlers read and write these directly.
    char m_Path[kFileSystemPathBufferSize];
    FileSystemHandler* m_Handler;           // answers slots 12-40; null without a handler
    FileAccessorHandler* m_AccessorHandler; // performs slots 2-11; usually m_Handler
    void* m_File;                           // the accessor handler's open file
    int32_t m_ErrorCode;                    // FileErrorCode of the last failure

private:
    void Release();
    void CopyFrom(const FileSystemEntry& other);
};
