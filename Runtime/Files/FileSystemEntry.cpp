/*
 * Binds a path to the handler that answers for it, and supplies the name filter and path helpers
 * used around entries. Set releases the old state, stores the path, asks the FileSystem for a
 * handler and lets InitEntry fill in the entry; ReleaseEntry is the counterpart when an entry is
 * set again, overwritten or destroyed. Queries are then forwarded to m_Handler, or to
 * m_AccessorHandler for the size, behind a null check. Lock can pass the open file it gained on to
 * a FileAccessor.
 */
#include "Runtime/Files/FileSystemEntry.h"

#include <string.h>

#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemHandler.h"

namespace
{
    // Only A to Z change, whatever the locale; the bytes of multi-byte UTF-8 characters pass
    // through untouched.
    char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    bool EqualsIgnoringAsciiCase(const char* a, const char* b)
    {
        for (; *a != 0 && *b != 0; ++a, ++b)
            if (AsciiLower(*a) != AsciiLower(*b))
                return false;
        // True only when both texts end together: "CVS" matches "cvs", but "cvs2" does not.
        return *a == *b;
    }
}

bool IsEntryFilteredOut(const char* name, bool isDirectory, uint32_t filterFlags)
{
    if (filterFlags == 0)
        return false;
    const bool hidden = name[0] == '.';
    if ((filterFlags & kEnumerateSkipHiddenFiles) && !isDirectory && hidden)
        return true;
    if ((filterFlags & kEnumerateSkipHiddenDirectories) && isDirectory && hidden)
        return true;
    if ((filterFlags & kEnumerateSkipVisibleFiles) && !isDirectory && !hidden)
        return true;
    if ((filterFlags & kEnumerateSkipVisibleDirectories) && isDirectory && !hidden)
        return true;
    const size_t length = strlen(name);
    if (filterFlags & kEnumerateSkipIgnoredNames)
    {
        // There is no directory test here, so files and directories are dropped alike: ".git",
        // "CVS", "notes.txt~". The length test keeps an empty name from being read at index -1.
        if (hidden || EqualsIgnoringAsciiCase(name, "cvs") || (length != 0 && name[length - 1] == '~'))
            return true;
    }
    // The length test keeps the pointer inside the name; a file called just ".tmp" has length 4
    // and is dropped.
    if ((filterFlags & kEnumerateSkipTemporaryFiles) && !isDirectory && length >= 4 &&
        EqualsIgnoringAsciiCase(name + length - 4, ".tmp"))
        return true;
    return false;
}

const char* GetLastPathComponent(const char* path)
{
    // A backslash counts only when the path has no slash at all: "a/b\c" gives "b\c". A path
    // ending in a slash gives the empty text.
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool CopyFileSystemPath(char* destination, const char* source)
{
    if (source == nullptr)
        source = "";
    // Counting stops at 1040, so a very long source is not read to its end. A length of 1039 is
    // kept whole; 1040 stands for anything longer, is cut to 1039 and answers false.
    const size_t length = strnlen(source, kFileSystemPathBufferSize);
    const size_t kept = length < kFileSystemMaxPathLength ? length : kFileSystemMaxPathLength;
    memmove(destination, source, kept);  // the source may be the destination
    destination[kept] = 0;
    return length <= kFileSystemMaxPathLength;
}

// [SECTION] FileSystemEntry

FileSystemEntry::FileSystemEntry()
{
    Clear();
}

FileSystemEntry::FileSystemEntry(const char* path)
{
    // The fields are still uninitialised here, and Set begins with Release, which would call
    // through a stray m_Handler.
    Clear();
    Set(path);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
{
    CopyFrom(other);
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    // Self-assignment has to do nothing: releasing first would give up the state that is about to
    // be copied.
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    Release();
}

void FileSystemEntry::Release()
{
    // The fields keep their old values, so a caller that goes on using the entry must overwrite
    // m_Handler, or the same state is released twice.
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
}

void FileSystemEntry::CopyFrom(const FileSystemEntry& other)
{
    memcpy(m_Path, other.m_Path, strlen(other.m_Path) + 1);
    m_Handler = other.m_Handler;
    m_AccessorHandler = other.m_AccessorHandler;
    // An open file has one owner; if the copy shared it, both entries could release it.
    m_File = nullptr;
    m_ErrorCode = kFileErrorNone;
    if (m_Handler != nullptr)
        m_Handler->InitEntry(*this);
}

void FileSystemEntry::Set(const char* path)
{
    Release();
    m_Handler = nullptr;
    m_AccessorHandler = nullptr;
    m_File = nullptr;
    m_ErrorCode = kFileErrorNone;

    if (path == nullptr)
        path = "";
    // The path may be this entry's own buffer, as in entry.Set(entry.m_Path).
    const bool aliased = path == m_Path;
    const bool fits = CopyFileSystemPath(m_Path, path);
    FileSystem* fileSystem = GetFileSystem();
    // A cut path names a file nobody asked for: it gets no handler.
    if (!fits || fileSystem == nullptr)
    {
        ConvertBackslashesToSlashes(m_Path);
        return;
    }
    // The handler is chosen by the path as the caller wrote it.
    FileSystemHandler* handler = fileSystem->GetHandlerForPath(aliased ? m_Path : path);
    // Done after the lookup but before InitEntry, so the handler sets the entry up with forward
    // slashes.
    ConvertBackslashesToSlashes(m_Path);
    handler->InitEntry(*this);
}

void FileSystemEntry::Clear()
{
    m_Path[0] = 0;
    m_Handler = nullptr;
    m_AccessorHandler = nullptr;
    m_File = nullptr;
    m_ErrorCode = kFileErrorNone;
}

bool FileSystemEntry::Exists()
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}

bool FileSystemEntry::IsDirectory()
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this);
}

bool FileSystemEntry::IsExistingDirectory()
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this) && m_Handler->Exists(*this);
}

bool FileSystemEntry::IsLocked()
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

bool FileSystemEntry::SetFileFlags(uint32_t mask, uint32_t values)
{
    return m_Handler != nullptr && m_Handler->SetFileFlags(*this, mask, values);
}

bool FileSystemEntry::CreateAsFile()
{
    return m_Handler != nullptr && m_Handler->CreateAsFile(*this);
}

bool FileSystemEntry::CreateAsDirectory()
{
    return m_Handler != nullptr && m_Handler->CreateAsDirectory(*this);
}

bool FileSystemEntry::Delete(bool recursive)
{
    return m_Handler != nullptr && m_Handler->Delete(*this, recursive);
}

uint64_t FileSystemEntry::GetSize()
{
    return m_AccessorHandler != nullptr ? m_AccessorHandler->GetSize(*this) : 0;
}

bool FileSystemEntry::Lock(int operation, FileAccessor* accessor)
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, operation))
        return false;
    // A release has no file to hand over. Without an accessor, the file stays in this entry until
    // the lock is released through it.
    if (accessor != nullptr && operation != kFileLockRelease && m_File != nullptr)
    {
        // Whatever the accessor had open must be closed first, because the assignment below
        // overwrites its entry.
        if (accessor->m_IsOpen)
            accessor->Close();
        accessor->m_Entry = *this;
        // The assignment above resets m_File in the copy, so the pointer is put in afterwards;
        // clearing it here then leaves the accessor as the one owner.
        accessor->m_Entry.m_File = m_File;
        accessor->m_IsOpen = true;
        m_File = nullptr;
    }
    return true;
}
