#pragma once
// [SECTION] The local file system: the device's own files through the C library.
// LocalFileSystemHandler  abstract; adds the local slots 41-50
//   LocalFileSystemPosix  all of it: stdio streams for contents, POSIX calls for the rest
//     LocalFileSystemiPhone  the application, library and caches folders from the shell,
//                            and the backup-exclusion flags
// The file system creates one LocalFileSystemiPhone; it serves every path no mounted
// handler claims and completes relative paths for the whole system.
//
// - The open file stored in an entry is a C stdio stream.
// - Errors map from errno: EPERM, EACCES 9; ENOENT 1; EXDEV 10; anything else 14.
// - Read at the end of a file answers false with code 0; ReadAt there true with 0 bytes.
// - Listings take the link flag from lstat and never descend into a link; Delete never
//   follows one either (a link to a directory is unlinked, its target kept).
// - The only state is the home folder text, filled on first use under a mutex.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual core::string GetApplicationPath() = 0;          // 41
    virtual core::string GetApplicationContentsPath() = 0;  // 42
    virtual core::string GetManagedPath() = 0;              // 43
    virtual core::string GetDataPath() = 0;                 // 44
    virtual core::string GetCachesPath() = 0;               // 45
    virtual core::string GetLibraryPath() = 0;              // 46
    virtual core::string GetUserConfigPath() = 0;           // 47
    virtual core::string GetLastErrorText() = 0;            // 48
    virtual bool ReservedLocalQuery() = 0;                  // 49
    virtual bool GetAvailableSpace(const char* path, uint64_t& bytes) = 0;  // 50
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();

    // FileAccessorHandler
    // Modes: 0 "rb", 1 "wb", 2 "r+b" falling back to "w+b" (a missing file is created),
    // 3 "ab" positioned at the end. Any other mode fails with code 14.
    bool Open(FileSystemEntry& entry, int mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override;  // 3: offset added to the end
    uint64_t GetPosition(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t size) override;  // by path, no stream needed
    uint64_t GetSize(FileSystemEntry& entry) override;               // by path

    // FileSystemHandler
    bool IsPathHandled(const char*) const override { return true; }
    // Absolute unchanged; "~..." = home folder + the rest; else joined to the file
    // system's current directory.
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry&) override {}
    const char* GetName() const override { return "Local"; }
    // Textual: trailing separators dropped; false (parent untouched) with no '/' left.
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool HasFileFlag4(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry& entry) override;
    DateTime GetLastModified(FileSystemEntry& entry) override;
    // A directory is locked when any member is (each tested by its full path); a file when
    // it cannot be opened for reading or an exclusive lock on it fails.
    bool IsLocked(FileSystemEntry& entry) override;
    bool ReservedEntryQuery(FileSystemEntry&, uint32_t) override { return false; }
    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;  // true, nothing stored
    bool CreateAsFile(FileSystemEntry& entry) override;  // an existing file is emptied
    bool CreateAsDirectory(FileSystemEntry& entry) override;  // mode 0755
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& realPath) override;
    // 1 shared, 2 exclusive (a missing file is created; the stream stays in the entry and
    // holds the lock), 8 release (closes the stream). Never waits.
    bool Lock(FileSystemEntry& entry, int operation) override;
    // Contents through two accessors and one buffer of at most 64 KiB; a read that brings
    // nothing or a short write before the end fails the copy.
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    // rename of the completed paths; the error code goes into from.
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileSystemReservedPair GetReservedPair(FileSystemEntry& entry) override;
    bool ReservedAccessQuery(FileSystemEntry& entry, uint32_t word) override;
    // Members whose full path would not fit a listing record are left out.
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                   uint32_t filterFlags) override;
    bool Touch(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;
    void* GetReservedPointer(FileSystemEntry& entry) override;

    // LocalFileSystemHandler
    core::string GetApplicationPath() override;          // empty in this system
    core::string GetApplicationContentsPath() override;  // 41 without its last component
    core::string GetManagedPath() override;              // 44 + "Managed"
    core::string GetDataPath() override;                 // 42 + "Data"
    core::string GetCachesPath() override;               // 46 + "Caches", created
    core::string GetLibraryPath() override;              // 47
    // $HOME/.config/morva3d, made (mode 0700, parents not) when missing; "" without HOME.
    core::string GetUserConfigPath() override;
    core::string GetLastErrorText() override;            // ""
    bool ReservedLocalQuery() override { return false; }
    // statvfs: available blocks times fragment size.
    bool GetAvailableSpace(const char* path, uint64_t& bytes) override;

protected:
    // Copy hands the bytes to the kernel (copy_file_range) unless a handler whose reads or
    // writes do more than the streams' answers false: then they go through Read and Write.
    virtual bool CopiesInKernel() const { return true; }

private:
    // The home folder for '~' paths: $HOME, else the user's password entry; looked up
    // again while neither gives one.
    core::string GetHomeFolder();

    Mutex m_HomeMutex;
    core::string m_Home;
};

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Backup exclusion: see ApplyLocalBackupFlags.
    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;

    core::string GetApplicationPath() override;          // the application bundle folder
    core::string GetApplicationContentsPath() override;  // 41 unchanged
    core::string GetCachesPath() override;               // the system caches folder
    core::string GetLibraryPath() override;              // the system library folder
};

// The local flag update, the one implementation of the backup rule: only when the mask
// holds 1 or 8, and the mask holds 8 or the values hold 1 or 8, the path is excluded from
// backup (values hold 1 or 8) or included again, answering whether that succeeded; every
// other call changes nothing and answers true. A mask of 1 with values 0 therefore leaves
// an existing exclusion in place.
bool ApplyLocalBackupFlags(const char* path, uint32_t mask, uint32_t values);
