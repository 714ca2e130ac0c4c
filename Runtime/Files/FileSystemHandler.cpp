/*
 * Gives derived handlers a default for path operations they do not override. InitEntry binds an
 * entry to this object for both path questions and input and output, DeleteRecursive forwards to
 * Delete, and the query and change defaults refuse. Some refusals also store
 * kFileErrorNotSupported in the entry while others leave m_ErrorCode alone, so a false answer does
 * not by itself mean that the code is fresh.
 */
#include "Runtime/Files/FileSystemHandler.h"

// The base answers of the path slots: what a handler gets for a slot it does not serve.

core::string FileSystemHandler::ToAbsolutePath(const char* path)
{
    return core::string(path != nullptr ? path : "");
}

bool FileSystemHandler::IsAbsolutePath(const char*)
{
    // Answering false lets the search in FileSystem go on to the next mounted handler and finally
    // to the local one.
    return false;
}

void FileSystemHandler::InitEntry(FileSystemEntry& entry)
{
    // A handler whose input and output live in another object has to override this and set
    // m_AccessorHandler itself.
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

// InitEntry only stores two pointers, so there is nothing to give back. An override is called with
// the entry's old fields still in place.
void FileSystemHandler::ReleaseEntry(FileSystemEntry&)
{
}

bool FileSystemHandler::GetParentDirectory(const char*, core::string&)
{
    return false;
}

const char* FileSystemHandler::GetLastPathComponent(const char*)
{
    return nullptr;
}

bool FileSystemHandler::HasFileFlag4(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool FileSystemHandler::IsSymLink(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

DateTime FileSystemHandler::GetLastModified(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return DateTime();
}

bool FileSystemHandler::IsLocked(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool FileSystemHandler::ReservedEntryQuery(FileSystemEntry&, uint32_t)
{
    return false;
}

bool FileSystemHandler::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    // No error code is stored, so one left by an earlier call stays in the entry.
    return false;
}

bool FileSystemHandler::CreateAsFile(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::ResolveRealPath(FileSystemEntry& entry, FileSystemEntry&)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool FileSystemHandler::Lock(FileSystemEntry& entry, int)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool FileSystemHandler::Copy(FileSystemEntry& from, FileSystemEntry&)
{
    from.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool FileSystemHandler::Move(FileSystemEntry& from, FileSystemEntry&)
{
    // The code goes into the source entry, and the destination is not touched. It is one of the
    // two codes after which a move falls back to copying and deleting.
    from.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

FileSystemReservedPair FileSystemHandler::GetReservedPair(FileSystemEntry&)
{
    return FileSystemReservedPair{0, 0};
}

bool FileSystemHandler::ReservedAccessQuery(FileSystemEntry& entry, uint32_t)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

bool FileSystemHandler::Touch(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return false;
}

void* FileSystemHandler::GetReservedPointer(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileErrorNotSupported;
    return nullptr;
}
