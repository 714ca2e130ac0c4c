/*
 * Serves file operations from the operating system's own file system. Open turns a path into a
 * stdio stream kept in the entry's m_File, and reads, writes, seeks and locks work on that stream
 * until Close clears it, while size, type, time, deletion and listing go by the path. Input and
 * output report failures through the entry's m_ErrorCode, translated from errno; many path
 * operations only answer true or false. The last part derives the application's folders from one
 * another and replaces some of them for iPhone.
 */
#include "Runtime/Files/LocalFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PlatformPaths.h"

namespace
{
    // Large enough that the per-call cost of the fallback loop disappears.
    const uint64_t kCopyBufferSize = 1024 * 1024;

    // Folds errno into a few codes; EXDEV keeps its own so that a failed Move across file systems
    // can be told from other failures. Zero maps to no error, so Open and StreamErrorCode, which
    // already know of a failure, replace a zero errno by EIO first.
    int32_t FileErrorFromErrno(int error)
    {
        switch (error)
        {
            case 0: return kFileErrorNone;
            case EPERM:
            case EACCES: return kFileErrorAccessDenied;
            case ENOENT: return kFileErrorNotFound;
            case EXDEV: return kFileErrorDifferentDevice;
            default: return kFileErrorFailed;
        }
    }

    FILE* StreamOf(const FileSystemEntry& entry) { return static_cast<FILE*>(entry.m_File); }

    // The code after a read or write: the stream's own error, else none.
    int32_t StreamErrorCode(FILE* stream, int error)
    {
        // ferror decides, not errno, since a successful stdio call may leave errno set. Reaching
        // the end of the file is not an error here.
        return ferror(stream) ? FileErrorFromErrno(error != 0 ? error : EIO) : kFileErrorNone;
    }
}

// [SECTION] Input and output

LocalFileSystemPosix::LocalFileSystemPosix()
    : m_Home(kMemFile)
{
}

bool LocalFileSystemPosix::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_File = nullptr;

    const char* text;
    switch (mode)
    {
        // "rb" and "r+b" need an existing file, "wb" empties one or creates it, and "ab" creates
        // it if needed and puts each write at the end, wherever a seek went before.
        case kFileOpenRead: text = "rb"; break;
        case kFileOpenWrite: text = "wb"; break;
        case kFileOpenReadWrite: text = "r+b"; break;
        case kFileOpenAppend: text = "ab"; break;
        default:
            entry.m_ErrorCode = kFileErrorFailed;
            return false;
    }
    errno = 0;
    FILE* stream = fopen(entry.m_Path, text);
    // "r+b" comes first because it keeps the contents; "w+b" creates the file but would empty an
    // existing one. When both fail, the error code comes from the second attempt.
    if (stream == nullptr && mode == kFileOpenReadWrite)
        stream = fopen(entry.m_Path, "w+b");
    if (stream == nullptr)
    {
        entry.m_ErrorCode = FileErrorFromErrno(errno != 0 ? errno : EIO);
        return false;
    }
    if (mode == kFileOpenAppend)
        fseeko(stream, 0, SEEK_END);
    else if (mode == kFileOpenRead)
        fseeko(stream, 0, SEEK_SET);  // the stream then knows its offset: ReadAt asks it for free
    entry.m_File = stream;
    entry.m_ErrorCode = kFileErrorNone;
    return true;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* bytesRead)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    if (bytesRead != nullptr)
        *bytesRead = 0;
    // A mark left by an earlier call would otherwise be taken for this call's error by
    // StreamErrorCode.
    clearerr(stream);
    if (position > static_cast<uint64_t>(INT64_MAX))
    {
        entry.m_ErrorCode = FileErrorFromErrno(EINVAL);
        return false;
    }
    // Block after block, a read-only stream is already there: its own position answers
    // without a system call, and a seek to where it stands would cost one. An update
    // stream always seeks, as input after output needs a positioning call between.
    const bool there = !__fwritable(stream) && ftello(stream) == static_cast<off_t>(position);
    // After Open for reading, 4096 bytes at 0 and then 4096 at 4096 need no seek in either call;
    // jumping back to 0 does.
    if (!there && fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.m_ErrorCode = FileErrorFromErrno(errno);
        return false;
    }
    errno = 0;
    const size_t read = size != 0 ? fread(buffer, 1, static_cast<size_t>(size), stream) : 0;
    if (bytesRead != nullptr)
        *bytesRead = read;
    entry.m_ErrorCode = StreamErrorCode(stream, errno);
    // A short read is a success: from a 100-byte file, 64 bytes at 80 give 20 in bytesRead and
    // true, and a read at 200 gives 0 and true. Callers must look at bytesRead to find the end.
    return entry.m_ErrorCode == kFileErrorNone;
}

bool LocalFileSystemPosix::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    errno = 0;
    const size_t read = size != 0 ? fread(buffer, 1, static_cast<size_t>(size), stream) : 0;
    if (bytesRead != nullptr)
        *bytesRead = read;
    entry.m_ErrorCode = StreamErrorCode(stream, errno);
    // Unlike ReadAt, a read that brings nothing answers false, at the end of the file and for size
    // 0 alike; m_ErrorCode is then kFileErrorNone, which tells this from a failure.
    return entry.m_ErrorCode == kFileErrorNone && read != 0;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                                   uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    // Writing beyond the end leaves a gap that reads as zeros: 10 bytes at 100 in a 50-byte file
    // make it 110 long. In append mode the seek has no effect on where the bytes go.
    if (position > static_cast<uint64_t>(INT64_MAX) || fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.m_ErrorCode = FileErrorFromErrno(errno);
        return false;
    }
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    errno = 0;
    // An empty write may come with no buffer at all; fwrite must not see the null.
    const size_t written = size != 0 ? fwrite(data, 1, static_cast<size_t>(size), stream) : 0;
    if (bytesWritten != nullptr)
        *bytesWritten = written;
    // True means the stream took the bytes, possibly only into its buffer; a full disk may first
    // show when Close flushes them.
    entry.m_ErrorCode = StreamErrorCode(stream, errno);
    return entry.m_ErrorCode == kFileErrorNone;
}

bool LocalFileSystemPosix::Close(FileSystemEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return true;
    // Cleared before fclose, which gives up the stream even when it fails: a second Close then
    // finds null and answers true instead of closing it twice.
    entry.m_File = nullptr;
    entry.m_ErrorCode = kFileErrorNone;
    if (fclose(stream) != 0)
        entry.m_ErrorCode = FileErrorFromErrno(errno);
    return entry.m_ErrorCode == kFileErrorNone;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    // An origin that is neither of the two below counts from the start. With kFileSeekEnd an
    // offset of -10 lands ten bytes before the end.
    int whence = SEEK_SET;
    if (origin == kFileSeekCurrent)
        whence = SEEK_CUR;
    else if (origin == kFileSeekEnd)
        whence = SEEK_END;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::GetPosition(FileSystemEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    const off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FileSystemEntry& entry, uint64_t size)
{
    return size <= static_cast<uint64_t>(INT64_MAX) && truncate(entry.m_Path, static_cast<off_t>(size)) == 0;
}

uint64_t LocalFileSystemPosix::GetSize(FileSystemEntry& entry)
{
    struct stat info;
    // Bytes still in an open stream's buffer are not counted yet. A missing file and an empty one
    // both give 0.
    if (stat(entry.m_Path, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// [SECTION] Paths

core::string LocalFileSystemPosix::GetHomeFolder()
{
    // Threads may complete '~' paths at once: the cached text is filled and read under
    // the mutex.
    Mutex::AutoLock lock(m_HomeMutex);
    // Looked up once: a later change of HOME goes unnoticed. An empty result is not remembered as
    // an answer, so the next call tries again.
    if (m_Home.empty())
    {
        const char* home = getenv("HOME");
        if (home != nullptr && home[0] != 0)
            m_Home.assign(home);
        else
        {
            struct passwd entry;
            struct passwd* found = nullptr;
            char buffer[4096];
            // getpwuid_r returns 0 also when the user has no record, so found must be tested too.
            // pw_dir points into buffer, which ends with this block.
            if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
                found->pw_dir != nullptr)
                m_Home.assign(found->pw_dir);
        }
    }
    return core::string(m_Home.c_str());
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        return core::string();
    if (IsAbsolutePath(path))
        return core::string(path);
    if (path[0] == '~')
    {
        core::string absolute = GetHomeFolder();
        absolute.append(path + 1);
        return absolute;
    }
    return AppendPathName(FileSystem::GetCurrentDirectory(), core::string(path));
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::InitEntry(FileSystemEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

// Works on the text alone, without asking the disk. "/a/b/" loses its trailing slash and gives
// "/a"; "/a" gives an empty parent and true; "a" and "/" have no slash left to split at and answer
// false, with parent untouched.
bool LocalFileSystemPosix::GetParentDirectory(const char* path, core::string& parent)
{
    core::string text(path != nullptr ? path : "");
    ConvertSeparatorsInString(text);
    size_t length = text.size();
    while (length != 0 && (text[length - 1] == '/' || text[length - 1] == '\\'))
        --length;
    text.resize(length);
    const size_t slash = text.rfind('/');
    if (slash == core::string::npos)
        return false;
    parent = text.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    return ::GetLastPathComponent(path);
}

bool LocalFileSystemPosix::IsDirectory(FileSystemEntry& entry)
{
    struct stat info;
    return stat(entry.m_Path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileSystemEntry& entry)
{
    struct stat info;
    // lstat looks at the link itself, so a link whose target is gone answers true here while
    // Exists, which follows it, answers false.
    return lstat(entry.m_Path, &info) == 0 && S_ISLNK(info.st_mode);
}

DateTime LocalFileSystemPosix::GetLastModified(FileSystemEntry& entry)
{
    struct stat info;
    if (stat(entry.m_Path, &info) != 0)
        return DateTime();
    return DateTime::FromSeconds(static_cast<int64_t>(info.st_mtime));
}

bool LocalFileSystemPosix::IsLocked(FileSystemEntry& entry)
{
    if (IsDirectoryCreated(entry.m_Path))
    {
        // Members by their full path: a form relative to the current directory would be
        // opened against the process's working directory instead.
        FolderContents members;
        GetFolderContentsAtPath(entry.m_Path, members, kFolderContentsFullPath);
        for (const core::string& member : members)
            if (IsFileLocked(member.c_str()))
                return true;
        return false;
    }
    if (!IsFileCreated(entry.m_Path))
        return false;

    // The copy takes the stream and error code of the test, leaving the caller's entry as it was.
    // A file that cannot be opened for reading counts as locked.
    FileSystemEntry probe(entry);
    if (!Open(probe, kFileOpenRead, 0))
        return true;
    const int descriptor = fileno(StreamOf(probe));
    // An exclusive request clashes with shared and exclusive holders alike, and LOCK_NB makes it
    // answer at once. flock ties a lock to one opening of the file, so a lock this process holds
    // through another stream is found too.
    const bool lockFailed = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!lockFailed)
        flock(descriptor, LOCK_UN);
    Close(probe);
    return lockFailed;
}

bool LocalFileSystemPosix::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileSystemEntry& entry)
{
    FILE* stream = fopen(entry.m_Path, "w");
    if (stream == nullptr)
        return false;
    fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileSystemEntry& entry)
{
    return mkdir(entry.m_Path, 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileSystemEntry& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        const bool link = IsSymLink(entry);
        if (!link)
        {
            if (recursive)
            {
                // The members are collected before the first one goes, so the directory is not
                // read while it changes. The listing is flat because each member deletes its own
                // contents, and it keeps all since rmdir refuses a directory with even a hidden
                // file left in it. The members' answers are dropped: rmdir fails if one stayed.
                FileEntryInfoList members(kMemFile);
                Enumerate(entry, members, false, nullptr, kEnumerateKeepAll);
                for (size_t i = 0; i < members.size(); ++i)
                {
                    FileSystemEntry member(members[i].path);
                    member.Delete(true);
                }
            }
            return rmdir(entry.m_Path) == 0;
        }
    }
    // Files, and links (a link to a directory goes, its target stays).
    return unlink(entry.m_Path) == 0;
}

bool LocalFileSystemPosix::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool LocalFileSystemPosix::ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& realPath)
{
    // realpath writes up to PATH_MAX characters.
    char resolved[PATH_MAX];
    if (realpath(entry.m_Path, resolved) == nullptr)
        return false;
    if (strlen(resolved) > kFileSystemMaxPathLength)
        return false;
    realPath.Set(resolved);
    return true;
}

bool LocalFileSystemPosix::Lock(FileSystemEntry& entry, int operation)
{
    // The lock lives on the entry's stream, and releasing it also closes that stream; an entry
    // that is not open has nothing to release and answers false.
    if (operation == kFileLockRelease)
    {
        FILE* stream = StreamOf(entry);
        if (stream != nullptr && flock(fileno(stream), LOCK_UN) == 0)
            return Close(entry);
        return false;
    }

    if (entry.m_File == nullptr && !Open(entry, kFileOpenReadWrite, 1))
        return false;
    int flags = LOCK_NB;
    if (operation == kFileLockShared)
        flags |= LOCK_SH;
    else if (operation == kFileLockExclusive)
        flags |= LOCK_EX;
    else
        flags |= operation;  // any other bit pattern is the caller's
    if (flock(fileno(StreamOf(entry)), flags) == 0)
        return true;
    // A refused lock leaves the entry closed, even if the caller had opened it before.
    Close(entry);
    return false;
}

namespace
{
    enum KernelCopyResult
    {
        kKernelCopyDone,
        kKernelCopyFailed,
        kKernelCopyUnsupported,  // nothing copied: the caller's loop does it
    };

    // copy_file_range with explicit offsets, so the streams' positions stay where they were
    // for the fallback loop. A source that ends early fails the copy, as in the loop.
    KernelCopyResult CopyInKernel(FileSystemEntry& from, FileSystemEntry& to, uint64_t size)
    {
        FILE* in = StreamOf(from);
        FILE* out = StreamOf(to);
        if (in == nullptr || out == nullptr || fflush(out) != 0)
            return kKernelCopyUnsupported;
        const int inFd = fileno(in);
        const int outFd = fileno(out);
        loff_t inOffset = 0;
        loff_t outOffset = 0;
        uint64_t total = 0;
        while (total < size)
        {
            const uint64_t remaining = size - total;
            // At most 1 GiB per call: a file of 2.5 GiB asks for 1, 1 and 0.5 GiB. The kernel may
            // copy less than asked, so the loop goes on from what it really did.
            const size_t want = remaining < (uint64_t)(1u << 30) ? (size_t)remaining : (size_t)(1u << 30);
            const ssize_t copied = copy_file_range(inFd, &inOffset, outFd, &outOffset, want, 0);
            if (copied < 0 && errno == EINTR)
                continue;
            // Only before the first byte may the fallback take over, because it starts both
            // streams from 0; a failure later on fails the copy.
            if (copied < 0 && total == 0 &&
                (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
                return kKernelCopyUnsupported;
            if (copied <= 0)
            {
                to.m_ErrorCode = copied < 0 ? FileErrorFromErrno(errno) : kFileErrorFailed;
                return kKernelCopyFailed;
            }
            total += (uint64_t)copied;
        }
        return kKernelCopyDone;
    }
}

bool LocalFileSystemPosix::Copy(FileSystemEntry& from, FileSystemEntry& to)
{
    FileAccessor source;
    FileAccessor destination;
    // The source is opened first, so a missing one fails before "wb" can empty or create the
    // destination.
    if (!source.Open(from, kFileOpenRead) || !destination.Open(to, kFileOpenWrite))
        return false;
    const uint64_t size = source.GetSize();
    if (size == 0)
        return true;

    switch (CopiesInKernel() ? CopyInKernel(source.GetEntry(), destination.GetEntry(), size) : kKernelCopyUnsupported)
    {
        case kKernelCopyDone: return destination.Close();
        case kKernelCopyFailed: return false;
        case kKernelCopyUnsupported: break;
    }

    const uint64_t bufferSize = size < kCopyBufferSize ? size : kCopyBufferSize;
    void* buffer = AllocateWithLabel(static_cast<size_t>(bufferSize), 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (buffer == nullptr)
        return false;
    bool copied = true;
    uint64_t total = 0;
    while (total < size)
    {
        const uint64_t wanted = size - total < bufferSize ? size - total : bufferSize;
        uint64_t read = 0;
        uint64_t written = 0;
        // A read that brings nothing (the file shrank) or a short write would loop forever
        // or drop bytes: both fail the copy.
        if (!source.Read(wanted, buffer, &read) || read == 0 ||
            !destination.Write(read, buffer, &written) || written != read)
        {
            copied = false;
            break;
        }
        total += written;
    }
    FreeWithLabel(buffer, kMemFile);
    if (!copied)
        return false;
    return destination.Close();
}

bool LocalFileSystemPosix::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    // rename would resolve a relative path against the process's working directory, so both are
    // completed here first.
    const core::string fromPath = ToAbsolutePath(from.m_Path);
    const core::string toPath = ToAbsolutePath(to.m_Path);
    // An existing destination file is replaced. Between file systems rename fails with EXDEV and
    // nothing is copied instead; the caller sees kFileErrorDifferentDevice in from.
    from.m_ErrorCode = rename(fromPath.c_str(), toPath.c_str()) == 0 ? kFileErrorNone : FileErrorFromErrno(errno);
    return from.m_ErrorCode == kFileErrorNone;
}

FileSystemReservedPair LocalFileSystemPosix::GetReservedPair(FileSystemEntry&)
{
    return FileSystemReservedPair{0, 0};
}

bool LocalFileSystemPosix::ReservedAccessQuery(FileSystemEntry& entry, uint32_t word)
{
    if (word & 1)
        return false;
    return Exists(entry);
}

// Lists depth first: a directory's own record comes before those of its members. If a nested
// listing fails, the whole listing stops with false, and records already appended stay in the
// list.
bool LocalFileSystemPosix::Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                                     uint32_t filterFlags)
{
    DIR* directory = opendir(entry.m_Path);
    if (directory == nullptr)
        return false;

    size_t prefixLength = strlen(entry.m_Path);
    const bool addSlash = prefixLength != 0 && entry.m_Path[prefixLength - 1] != '/';

    bool answer = true;
    FileEntryInfo info;
    while (struct dirent* member = readdir(directory))
    {
        const char* name = member->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        // A member whose full path does not fit a record is left out, not listed cut.
        const size_t nameLength = strlen(name);
        const size_t pathLength = prefixLength + (addSlash ? 1 : 0) + nameLength;
        if (pathLength > kFileSystemMaxPathLength)
            continue;
        memcpy(info.path, entry.m_Path, prefixLength);
        size_t at = prefixLength;
        if (addSlash)
            info.path[at++] = '/';
        memcpy(info.path + at, name, nameLength + 1);

        // The member itself first: only a link needs its target looked up as well, since for
        // anything else both answers are the same.
        struct stat status;
        const bool linkStatOk = lstat(info.path, &status) == 0;
        info.isSymLink = linkStatOk && S_ISLNK(status.st_mode);
        // For a link the second stat overwrites status with the target's. A dangling link is still
        // listed, as a link that is no directory and has the zero time.
        const bool statOk = linkStatOk && (!info.isSymLink || stat(info.path, &status) == 0);
        info.isDirectory = statOk && S_ISDIR(status.st_mode);
        info.isHidden = name[0] == '.';
        info.modified = statOk ? DateTime::FromSeconds(static_cast<int64_t>(status.st_mtime)) : DateTime();

        // A directory dropped by the filter is not entered either, as the nested listing below is
        // skipped with it.
        if (IsEntryFilteredOut(name, info.isDirectory != 0, filterFlags))
            continue;
        list.push_back(info);

        // A linked directory is listed but never entered: a link cycle would not end.
        if (recursive && info.isDirectory && !info.isSymLink)
        {
            FileSystemEntry nested;
            memcpy(nested.m_Path, info.path, pathLength + 1);
            nested.m_Handler = this;
            nested.m_AccessorHandler = this;
            if (!Enumerate(nested, list, true, context, filterFlags))
            {
                answer = false;
                break;
            }
        }
    }
    closedir(directory);
    return answer;
}

bool LocalFileSystemPosix::Touch(FileSystemEntry& entry)
{
    return utime(entry.m_Path, nullptr) == 0;
}

bool LocalFileSystemPosix::Exists(FileSystemEntry& entry)
{
    return access(entry.m_Path, F_OK) == 0;
}

void* LocalFileSystemPosix::GetReservedPointer(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return nullptr;
}

// [SECTION] The local folders

core::string LocalFileSystemPosix::GetApplicationPath()
{
    // GetApplicationContentsPath strips the last component from this path, GetDataPath appends to
    // that, and GetManagedPath appends to GetDataPath, so the three depend on this answer.
    return core::string();
}

core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

core::string LocalFileSystemPosix::GetManagedPath()
{
    return AppendPathName(GetDataPath(), core::string("Managed"));
}

core::string LocalFileSystemPosix::GetDataPath()
{
    return AppendPathName(GetApplicationContentsPath(), core::string("Data"));
}

core::string LocalFileSystemPosix::GetCachesPath()
{
    core::string caches = AppendPathName(GetLibraryPath(), core::string("Caches"));
    if (!caches.empty())
        CreateDirectory(caches.c_str());
    return caches;
}

core::string LocalFileSystemPosix::GetLibraryPath()
{
    return GetUserConfigPath();
}

core::string LocalFileSystemPosix::GetUserConfigPath()
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == 0)
        return core::string();
    core::string folder = AppendPathName(core::string(home), core::string(".config/morva3d"));
    if (!IsDirectoryCreated(folder.c_str()))
    {
        PrintfConsole("Creating user config folder: %s\n", folder.c_str());
        // Open to the owner only. mkdir makes just the last level, and the path is returned even
        // when it fails.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

core::string LocalFileSystemPosix::GetLastErrorText()
{
    return core::string();
}

bool LocalFileSystemPosix::GetAvailableSpace(const char* path, uint64_t& bytes)
{
    struct statvfs info;
    if (statvfs(path, &info) != 0)
    {
        PrintfConsole("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    // f_bavail counts what an ordinary user may still fill, in units of f_frsize. Both are widened
    // before the product: 2000000 blocks of 4096 bytes are 8192000000, more than 32 bits hold. On
    // failure bytes stays untouched.
    bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return true;
}

// [SECTION] LocalFileSystemiPhone

bool ApplyLocalBackupFlags(const char* path, uint32_t mask, uint32_t values)
{
    // Bit 1 alone can only switch the exclusion on; bit 8 can also switch it off. Mask 1 with
    // values 1 excludes the path, mask 1 with values 0 changes nothing and answers true, mask 8
    // with values 0 includes it again, and mask 4 selects neither bit.
    const uint32_t kBackupBits = 1 | 8;
    if ((mask & kBackupBits) != 0 && ((mask & 8) != 0 || (values & kBackupBits) != 0))
        return SetExcludedFromBackup(path, (values & kBackupBits) != 0);
    return true;
}

bool LocalFileSystemiPhone::SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    return ApplyLocalBackupFlags(entry.m_Path, mask, values);
}

core::string LocalFileSystemiPhone::GetApplicationPath()
{
    return core::string(GetAppBundlePath());
}

core::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    // The bundle is itself the contents folder here, so no component is stripped as in
    // LocalFileSystemPosix.
    return GetApplicationPath();
}

core::string LocalFileSystemiPhone::GetCachesPath()
{
    return core::string(GetCachesFolderPath());
}

core::string LocalFileSystemiPhone::GetLibraryPath()
{
    return core::string(GetLibraryFolderPath());
}
