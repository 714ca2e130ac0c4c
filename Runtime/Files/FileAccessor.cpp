/*
 * Forwards file operations to the accessor handler of a privately held entry. Open copies the
 * caller's entry, lets the handler put its open file into that copy, and later calls pass the same
 * copy back, so the handler finds its state there. The flag m_IsOpen records that an open was
 * tried, not that it succeeded, and both Close and the destructor go by it.
 */
#include "Runtime/Files/FileAccessor.h"

#include "Runtime/Files/FileAccessorHandler.h"

FileAccessor::FileAccessor()
    : m_IsOpen(false)
{
}

FileAccessor::~FileAccessor()
{
    // Also reached after an explicit Close, so a handler must accept a close on an entry that
    // holds no file.
    if (m_IsOpen && m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool FileAccessor::Open(const FileSystemEntry& entry, int mode, uint32_t options)
{
    // A file still open here would be lost with the entry it sits in.
    if (m_IsOpen && m_Entry.m_File != nullptr && m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->Close(m_Entry);
    m_Entry = entry;
    // An open file in the caller's entry stays the caller's; kept here, it would be closed by this
    // accessor as well.
    m_Entry.m_File = nullptr;
    // Set ahead of the handler's call so that whatever a failed open leaves behind is still passed
    // to Close.
    m_IsOpen = true;
    if (m_Entry.m_AccessorHandler == nullptr)
        return false;
    return m_Entry.m_AccessorHandler->Open(m_Entry, mode, options);
}

bool FileAccessor::Open(const char* path, int mode, uint32_t options)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, options);
}

bool FileAccessor::Close()
{
    if (!m_IsOpen || m_Entry.m_AccessorHandler == nullptr)
        return true;
    return m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    // Without a handler the byte count is left unwritten, so a caller that uses it must set it to
    // 0 first.
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, int origin)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::GetPosition()
{
    // The 0 given without a handler looks the same as the start of the file.
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->GetPosition(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t size)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->SetLength(m_Entry, size);
}

uint64_t FileAccessor::GetSize()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->GetSize(m_Entry) : 0;
}
