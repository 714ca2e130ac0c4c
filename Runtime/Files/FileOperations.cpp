/*
 * Implements path-based file operations, the copying and moving of whole trees, and the GUIDs used
 * to name temporary folders. Most path functions complete the path against the current directory,
 * build an entry from it and ask that entry. Copy and move work on entries: they leave the work to
 * the handler when both sides share one, and otherwise stream the bytes through two accessors. A
 * move that cannot be a rename becomes a copy followed by a delete, with steps to undo it on
 * failure. The mutable state kept here is the GUID source and a fallback counter.
 */
#include "Runtime/Files/FileOperations.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemHandler.h"

namespace
{
    // Large enough that the per-call cost of the accessors disappears.
    const uint64_t kCopyBufferSize = 1024 * 1024;

    // An entry for a path completed against the current directory.
    struct CompletedEntry
    {
        explicit CompletedEntry(const char* path) : absolute(PathToAbsolutePath(path)), entry(absolute.c_str()) {}
        // Must stay declared ahead of entry: members are initialised in declaration order, and
        // entry is built from this string.
        core::string absolute;
        FileSystemEntry entry;
    };

    // Both pointers must match, because an entry's paths and its open file can be served by
    // different handlers.
    bool SameHandlers(const FileSystemEntry& a, const FileSystemEntry& b)
    {
        return a.m_Handler == b.m_Handler && a.m_AccessorHandler == b.m_AccessorHandler;
    }

    // True for the two errors after which a failed rename is carried on as copy and delete. Any
    // other error ends the move.
    bool CanRenameOnHandler(int32_t errorCode)
    {
        return errorCode == kFileErrorDifferentDevice || errorCode == kFileErrorNotSupported;
    }

    // Lists one level only, as CopyFileOrDirectory descends by itself. The directory must have a
    // handler.
    bool ListDirectory(FileSystemEntry& directory, FileEntryInfoList& list)
    {
        uint64_t context = 0;
        return directory.m_Handler->Enumerate(directory, list, false, &context, kEnumerateKeepAll);
    }

    // The rest of path after prefix when path lies below it (at a component boundary),
    // with the separators after the prefix skipped; null otherwise.
    const char* StripFolderPrefix(const char* path, const core::string& prefix)
    {
        if (prefix.empty() || strncmp(path, prefix.c_str(), prefix.size()) != 0)
            return nullptr;
        const char* rest = path + prefix.size();
        // With the prefix "/data/app", "/data/app/x" gives "x", but "/data/apple" stops at 'l' and
        // is refused. A prefix that ends in '/' has already matched the boundary. A path equal to
        // the prefix gives an empty string, not null.
        if (*rest != '/' && *rest != 0 && prefix[prefix.size() - 1] != '/')
            return nullptr;
        while (*rest == '/')
            ++rest;
        return rest;
    }

    void LogCleanupError(const FileSystemEntry& from, const FileSystemEntry& to)
    {
        ErrorString(Format("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                           from.GetPath(), to.GetPath()).c_str());
    }

    void LogRollbackError(const FileSystemEntry& from, const FileSystemEntry& to, const char* backupPath)
    {
        ErrorString(Format("Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
                           from.GetPath(), to.GetPath(), backupPath).c_str());
    }

    // Removes what a failed copy left at to.
    void RemovePartialCopy(FileSystemEntry& from, FileSystemEntry& to)
    {
        // Deletes recursively, as the failed copy may have been a folder with some members done. A
        // failure is only logged; the caller reports the failed move anyway.
        if (to.Exists() && !to.Delete(true))
            LogCleanupError(from, to);
    }

    bool CopyFileContents(FileSystemEntry& from, FileSystemEntry& to)
    {
        FileAccessor source;
        FileAccessor destination;
        // The source is opened first, so a source that cannot be read leaves the destination
        // unopened.
        if (!source.Open(from, kFileOpenRead) || !destination.Open(to, kFileOpenWrite))
            return false;
        // The length is taken once: bytes added to the source during the copy are not copied, and
        // a source that shrinks makes the copy fail.
        const uint64_t size = from.GetSize();
        if (size == 0)
            return true;

        // A 300-byte file gets a 300-byte buffer; a file of 2.5 MiB gets 1 MiB and is moved in
        // steps of 1, 1 and 0.5 MiB.
        const uint64_t bufferSize = size < kCopyBufferSize ? size : kCopyBufferSize;
        void* buffer = AllocateWithLabel(bufferSize, 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__);
        if (buffer == nullptr)
            return false;
        bool ok = true;
        uint64_t total = 0;
        while (total < size)
        {
            const uint64_t remaining = size - total;
            const uint64_t want = remaining < bufferSize ? remaining : bufferSize;
            uint64_t read = 0;
            uint64_t written = 0;
            // A read that brings nothing before the end, or a short write, would otherwise
            // loop for ever or drop bytes.
            if (!source.Read(want, buffer, &read) || read == 0 || read > want ||
                !destination.Write(read, buffer, &written) || written != read)
            {
                ok = false;
                break;
            }
            total += written;
        }
        FreeWithLabel(buffer, kMemFile);
        // Closed by hand because a failing close must fail the copy, and the destructor could not
        // report it. After an earlier failure the destructor does the closing.
        return ok && destination.Close();
    }

    // Copies first and deletes the source only once the copy is complete, so a failed copy costs
    // the source nothing. When the source cannot be removed, it tries to return to the state
    // before the move.
    bool MoveByCopying(FileSystemEntry& from, FileSystemEntry& to, uint32_t options)
    {
        if (!CopyFileOrDirectory(from, to, options))
        {
            RemovePartialCopy(from, to);
            return false;
        }

        if (from.m_Handler == nullptr || !from.IsDirectory())
        {
            // If the source file cannot be deleted, the new copy is removed instead, so that the
            // data does not stay in both places.
            if (from.Delete(false))
                return true;
            if (!to.Delete(false))
                LogCleanupError(from, to);
            return false;
        }

        // Renaming first takes the source off its name at once; the slow delete follows.
        const core::string tmpPath = core::string(from.GetPath()) + ".tmp";
        FileSystemEntry tmp(tmpPath.c_str());
        bool renamed = false;
        if (SameHandlers(from, tmp))
        {
            renamed = from.m_Handler->Move(from, tmp);
            // An error that only says renaming is not possible here is no obstacle: the folder is
            // then deleted under its own name.
            if (!renamed && !CanRenameOnHandler(from.m_ErrorCode))
            {
                RemovePartialCopy(from, to);
                return false;
            }
        }
        else
        {
            from.m_ErrorCode = kFileErrorDifferentDevice;
        }

        // From here on the source may sit under either name, and the delete must go to the one
        // that holds it.
        FileSystemEntry& source = renamed ? tmp : from;
        if (source.Delete(true))
            return true;
        // Callers look for the reason in from, but the failed delete may have recorded it in tmp.
        from.m_ErrorCode = source.m_ErrorCode;
        // The recursive delete may have removed some members already, so the tree is rebuilt from
        // the finished copy. That copy stays at its place, and the log names it if rebuilding
        // fails.
        if (!CopyFileOrDirectory(to, from, 0))
            LogRollbackError(from, to, to.GetPath());
        return false;
    }

    // Fills the 16 bytes from the best source that answers, each one continuing where the previous
    // stopped.
    void SystemRandomBytes(uint8_t bytes[16])
    {
        size_t filled = 0;
        while (filled < 16)
        {
            // May deliver fewer bytes than asked or be interrupted by a signal, hence the loop;
            // other errors move on to the device.
            const ssize_t got = getrandom(bytes + filled, 16 - filled, 0);
            if (got > 0)
                filled += static_cast<size_t>(got);
            else if (got < 0 && errno != EINTR)
                break;
        }
        if (filled == 16)
            return;
        // No getrandom (an old kernel): the urandom device, else the clock and a counter,
        // which still gives distinct names within the process.
        const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            while (filled < 16)
            {
                const ssize_t got = read(fd, bytes + filled, 16 - filled);
                if (got > 0)
                    filled += static_cast<size_t>(got);
                else if (got == 0 || errno != EINTR)
                    break;
            }
            close(fd);
        }
        if (filled == 16)
            return;
        static uint64_t s_Counter;
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        // The shift binds tighter than the exclusive or, so the process id lands in the upper half
        // and the counter in the lower: id 5 and counter 1 give 0x0000000500000001. Relaxed order
        // is enough, since only distinct values matter.
        const uint64_t words[2] = { static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec),
                                    __atomic_add_fetch(&s_Counter, 1, __ATOMIC_RELAXED) ^ static_cast<uint64_t>(getpid()) << 32 };
        // Overwrites all 16 bytes, including those a source above had already filled.
        memcpy(bytes, words, 16);
    }

    // Null selects the system's random bytes. Threads may read it while it is being replaced, so
    // access goes through atomics.
    GUIDSourceFunction s_GUIDSource = nullptr;
}

core::string PathToAbsolutePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    // Before a file system exists the path comes back as given, with null turned into an empty
    // string.
    if (fileSystem == nullptr)
        return core::string(path != nullptr ? path : "");
    return fileSystem->ToAbsolutePath(path != nullptr ? path : "");
}

bool IsAbsoluteFilePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolutePath(path);
}

bool IsDirectoryCreated(const char* path)
{
    CompletedEntry e(path);
    return e.entry.IsExistingDirectory();
}

bool IsFileCreated(const char* path)
{
    CompletedEntry e(path);
    // Both checks are needed, as a missing path is not a directory either.
    return e.entry.Exists() && !e.entry.IsDirectory();
}

bool IsFileOrDirectoryCreated(const char* path)
{
    // Refused before completion, because an empty path stands for the current folder and could
    // then be reported as existing.
    if (path == nullptr || path[0] == 0)
        return false;
    CompletedEntry e(path);
    return e.entry.Exists();
}

bool CreateDirectory(const char* path)
{
    CompletedEntry e(path);
    // A folder already there counts as success; a file of that name is a failure, and is not
    // logged.
    if (e.entry.Exists())
        return e.entry.IsDirectory();
    if (e.entry.CreateAsDirectory())
        return true;
    FileSystem* fileSystem = GetFileSystem();
    const core::string error = fileSystem != nullptr ? fileSystem->GetLastErrorText() : core::string();
    PrintfConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", e.absolute.c_str(), error.c_str(),
                  FileSystem::GetCurrentDirectory().c_str());
    return false;
}

// Creates missing parents from the top down. For "a/b/c" with only "a" present, the call for "a/b"
// finds its parent and creates it, then "a/b/c" is tried again and finds its own.
bool CreateDirectoryRecursive(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return CreateDirectory("");
    if (IsDirectoryCreated(path))
        return true;
    const core::string parent = DeleteLastPathNameComponent(core::string(path));
    // An empty parent is the current folder, which exists even when the file system was
    // given none (a relative path then completes against the process's own).
    if (parent.empty() || IsDirectoryCreated(parent.c_str()))
        return !IsFileOrDirectoryCreated(path) && CreateDirectory(path);
    if (!CreateDirectoryRecursive(parent.c_str()))
        return false;
    // This second pass goes no deeper, as the parent now exists.
    return CreateDirectoryRecursive(path);
}

// The non-recursive form needs the parent to be there already and, unlike CreateDirectory, logs
// nothing on failure.
bool CreateDirectoryAtPath(const char* path, bool recursive)
{
    CompletedEntry e(path);
    if (e.entry.Exists())
        return e.entry.IsDirectory();
    if (recursive)
        return CreateDirectoryRecursive(path);
    return e.entry.CreateAsDirectory();
}

bool CreateEmptyFile(const char* path)
{
    CompletedEntry e(path);
    // An existing file is success and keeps its contents, so the result does not promise that the
    // file is empty.
    if (e.entry.Exists())
        return !e.entry.IsDirectory();
    return e.entry.CreateAsFile();
}

bool DeletePath(const char* path, bool recursive)
{
    CompletedEntry e(path);
    // Deleting something that does not exist answers false, so callers cannot tell it from a
    // failed delete.
    if (!e.entry.Exists())
        return false;
    return e.entry.Delete(recursive);
}

bool DeleteFileOrDirectory(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    // Takes folders with everything in them; there is no non-recursive choice as in DeletePath.
    return fileSystem != nullptr && fileSystem->Delete(PathToAbsolutePath(path).c_str(), true);
}

uint64_t GetFileLength(const char* path)
{
    CompletedEntry e(path);
    return e.entry.GetSize();
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t values)
{
    CompletedEntry e(path);
    return e.entry.SetFileFlags(mask, values);
}

bool IsFileLocked(const char* path)
{
    // The path is used as given, without completion against the current directory.
    FileSystemEntry entry(path != nullptr ? path : "");
    return entry.IsLocked();
}

core::string AppendPathExtension(const char* path, const char* extension)
{
    return AppendPathNameExtension(core::string(path != nullptr ? path : ""), core::string(extension != nullptr ? extension : ""));
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.Open(path != nullptr ? path : "", kFileOpenRead))
        return false;
    uint64_t read = 0;
    const bool ok = accessor.ReadAt(position, size, buffer, &read);
    accessor.Close();
    // True means the handler's read succeeded. The number of bytes is not handed back, so a caller
    // that needs all of them must know the file's length.
    return ok;
}

bool ReadStringFromFile(core::string& out, const char* path)
{
    CompletedEntry e(path);
    const uint64_t size = e.entry.GetSize();
    FileAccessor accessor;
    if (!accessor.Open(e.entry, kFileOpenRead))
        return false;
    // A size with all bits set is taken as no size and must not reach resize. The accessor's
    // destructor closes the file.
    if (size == ~0ull)
        return false;
    out.resize(static_cast<size_t>(size));
    uint64_t read = 0;
    // An empty file succeeds without a read, leaving out empty.
    const bool ok = size == 0 || accessor.Read(size, out.begin(), &read);
    accessor.Close();
    if (ok && read == size)
        return true;
    // A short read gives nothing rather than a truncated text. When the open fails, out keeps its
    // former content.
    out.clear();
    return false;
}

bool WriteBytesToFile(const void* data, uint64_t size, const char* path)
{
    CompletedEntry e(path);
    FileAccessor accessor;
    if (!accessor.Open(e.entry, kFileOpenWrite))
        return false;
    uint64_t written = 0;
    const bool ok = accessor.Write(size, data, &written) && written == size;
    // A failing close may have lost buffered bytes.
    return accessor.Close() && ok;
}

// Adds to names without clearing it. The answer is true even when there is no file system or
// nothing was listed, so an empty result does not prove an empty folder.
bool GetFolderContentsAtPath(const char* path, FolderContents& names, int form, const char* base)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return true;
    FileEntryInfoList list(kMemFile);
    fileSystem->Enumerate(PathToAbsolutePath(path).c_str(), list, false, kEnumerateKeepAll);

    // Stays empty for full paths, and for the base form when base is null; members then keep their
    // full paths.
    core::string prefix;
    if (form == kFolderContentsRelativeToCurrentDirectory)
        prefix = FileSystem::GetCurrentDirectory();
    else if (form == kFolderContentsRelativeToBase && base != nullptr)
        prefix = base;
    for (const FileEntryInfo& member : list)
    {
        const char* rest = form == kFolderContentsFullPath ? nullptr : StripFolderPrefix(member.path, prefix);
        // With the prefix "/data", "/data/a.txt" is stored as "a.txt". A member outside the prefix
        // keeps its full path.
        names.insert(core::string(rest != nullptr ? rest : member.path));
    }
    return true;
}

core::string GetApplicationContentsPath()
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->GetApplicationContentsPath() : core::string();
}

void SetCurrentDirectory(const char* path)
{
    FileSystem::SetCurrentDirectory(path != nullptr ? path : "");
}

// Tries up to the given number of random names and returns the first folder it could create. An
// empty string means that every attempt failed, or that attempts was 0 or less.
core::string CreateTemporaryCacheDirectory(const char* base, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        core::string path(base != nullptr ? base : "");
        // No separator is added: a base of "/tmp/x-" gives "/tmp/x-" followed by 32 digits, so a
        // base meant as a folder must end in '/'.
        path += GUIDToString(CreateGUID());
        CompletedEntry e(path.c_str());
        if (e.entry.Exists())
        {
            WarningString(Format("Temporary cache directory '%s' exists", path.c_str()).c_str());
            continue;
        }
        if (!e.entry.CreateAsDirectory())
        {
            WarningString(Format("Failed to create temporary cache directory '%s'", path.c_str()).c_str());
            continue;
        }
        return path;
    }
    return core::string();
}

GUIDBytes CreateGUID()
{
    GUIDBytes guid;
    // Acquire pairs with the release in SetGUIDSourceForTests, so whatever was written before the
    // source was set is visible when it is called.
    GUIDSourceFunction source = __atomic_load_n(&s_GUIDSource, __ATOMIC_ACQUIRE);
    if (source != nullptr)
        source(guid.bytes);
    else
        SystemRandomBytes(guid.bytes);
    return guid;
}

core::string GUIDToString(const GUIDBytes& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[33];
    for (int i = 0; i < 16; ++i)
    {
        // The low half of each byte comes first: 0x1f is written as "f1". Code that reads such
        // text back must use the same order.
        text[i * 2] = kDigits[guid.bytes[i] & 0xF];
        text[i * 2 + 1] = kDigits[guid.bytes[i] >> 4];
    }
    text[32] = 0;
    return core::string(text, 32);
}

// Applies to the whole process until changed again; null goes back to the system's random bytes.
void SetGUIDSourceForTests(GUIDSourceFunction source)
{
    __atomic_store_n(&s_GUIDSource, source, __ATOMIC_RELEASE);
}

// Copies depth first and stops at the first failure, leaving what was already copied at the
// destination; MoveByCopying removes it for moves. Without kCopyReplace an existing destination
// folder is merged into, and its other members stay.
bool CopyFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t options)
{
    if (from.m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    // The result is ignored, since there may be nothing to delete.
    if ((options & kCopyReplace) != 0)
        to.Delete(true);

    if (from.IsDirectory())
    {
        FileEntryInfoList members(kMemFile);
        // Listed before the destination is created, so a new folder made inside the source is not
        // among its own members.
        ListDirectory(from, members);
        to.CreateAsDirectory();
        for (const FileEntryInfo& member : members)
        {
            // A linked directory could lead back into the tree being copied.
            if (member.isSymLink && member.isDirectory)
                return false;
            FileSystemEntry memberFrom(member.path);
            // Copying "/a" to "/b" sends the member "/a/x.txt" to "/b/x.txt".
            const core::string memberToPath = AppendPathName(core::string(to.GetPath()),
                                                             core::string(GetLastPathComponent(member.path)));
            FileSystemEntry memberTo(memberToPath.c_str());
            // Members are replaced whatever options the caller gave; these decide only about the
            // top level.
            if (!CopyFileOrDirectory(memberFrom, memberTo, kCopyReplace))
                return false;
        }
        return true;
    }

    if (SameHandlers(from, to))
        return from.m_Handler->Copy(from, to);
    return CopyFileContents(from, to);
}

// Tries the handler's own rename first and falls back to copy and delete, optionally setting an
// existing destination aside as a backup. The reason for a failed rename is left in from.
bool MoveFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t options)
{
    if (from.m_Handler == nullptr || to.m_Handler == nullptr)
        return false;

    if (SameHandlers(from, to))
    {
        if (from.m_Handler->Move(from, to))
            return true;
        // Errors other than these two would be no better for copying, so the move ends with
        // nothing copied.
        if (!CanRenameOnHandler(from.m_ErrorCode))
            return false;
    }
    else
    {
        // No handler was asked, so the reason for not renaming is recorded by hand.
        from.m_ErrorCode = kFileErrorDifferentDevice;
    }

    // A backup is made only when something is there to be replaced: "/b/f" is moved to "/b/f.bak".
    const bool keepBackup = (options & kMoveOptionMask) == kMoveKeepBackup && to.Exists();
    const core::string backupPath = keepBackup ? core::string(to.GetPath()) + ".bak" : core::string();
    FileSystemEntry backup;
    if (keepBackup)
    {
        backup.Set(backupPath.c_str());
        // The longer name could be served by another handler, and a rename works only within one.
        // Nothing has been changed so far, so giving up here needs no undoing.
        if (!SameHandlers(to, backup))
        {
            to.m_ErrorCode = kFileErrorDifferentDevice;
            return false;
        }
        if (!to.m_Handler->Move(to, backup))
            return false;
        backup.SetFileFlags(11, 3);
    }

    if (MoveByCopying(from, to, options))
    {
        // The move itself has succeeded, so a backup that cannot be deleted is logged but does not
        // change the answer.
        if (keepBackup && !backup.Delete(true))
            ErrorString(Format("Unable to delete backup after file move operation from '%s' to '%s'.",
                               from.GetPath(), to.GetPath()).c_str());
        return true;
    }

    if (keepBackup)
    {
        bool restored = false;
        if (SameHandlers(backup, to))
            restored = backup.m_Handler->Move(backup, to);
        else
            backup.m_ErrorCode = kFileErrorDifferentDevice;
        // The old destination then still lies under the backup's name, and the log tells where.
        if (!restored)
            LogRollbackError(from, to, backupPath.c_str());
    }
    // A restored backup does not turn this into success: the requested move did not happen.
    return false;
}
