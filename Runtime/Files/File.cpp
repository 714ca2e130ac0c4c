/*
 * Backs a heap-owned open file with two objects: an entry of its own, used for locking and size,
 * and an accessor that does the input and output on a second copy of that entry. Open builds both,
 * and Release deletes both whether an open failed, the file was closed or the object is destroyed.
 * Reads and writes need both objects, while Lock and GetFileLength need the entry alone.
 */
#include "Runtime/Files/File.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystemEntry.h"

namespace
{
    // Five attempts have four pauses between them, so a file that never opens holds the calling
    // thread for about 0.8 s of sleep.
    const int kRetryAttempts = 5;
    const double kRetryInterval = 0.2;
}

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

File::~File()
{
    Close();
}

void File::Release()
{
    // A file held in m_Entry is not the one being read: the accessor keeps that in its own copy.
    if (m_Entry != nullptr && m_Entry->m_File != nullptr)
        m_Entry->Lock(kFileLockRelease);  // a lock still held would keep its stream for ever
    MORVA_DELETE(m_Entry, kMemResource);
    MORVA_DELETE(m_Accessor, kMemResource);
    m_Entry = nullptr;
    m_Accessor = nullptr;
    m_Position = 0;
}

bool File::Open(const FileSystemEntry& entry, int mode, uint32_t flags)
{
    Close();
    m_Entry = MORVA_NEW(FileSystemEntry, kMemResource)(entry);
    m_Accessor = MORVA_NEW(FileAccessor, kMemResource)();

    const int attempts = (flags & kFileOpenRetry) != 0 ? kRetryAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt != 0)
            Thread::Sleep(kRetryInterval);
        // Each attempt starts from the untouched m_Entry, since the accessor copies it anew.
        if (m_Accessor->Open(*m_Entry, mode, 0))
            return true;
    }
    Close();
    return false;
}

bool File::Open(const char* path, int mode, uint32_t flags)
{
    const core::string absolute = PathToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    // The callee copies the entry, so this local one may end with the call.
    return Open(entry, mode, flags);
}

bool File::Close()
{
    bool ok = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        ok = false;
        core::string message("Closing file ");
        message += m_Entry != nullptr ? m_Entry->GetPath() : "";
        ErrorString(message.c_str());
    }
    // Runs after a failed close too, so the object always ends up closed and reusable.
    Release();
    return ok;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t read = 0;
    m_Accessor->ReadAt(position, size, buffer, &read);
    m_Position = position + read;
    return read;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t read = 0;
    m_Accessor->Read(size, buffer, &read);
    m_Position += read;
    return read;
}

bool File::Write(const void* buffer, uint64_t size)
{
    if (!IsOpen())
        return false;
    uint64_t written = 0;
    const bool ok = m_Accessor->Write(size, buffer, &written);
    // A short write still moves the position: 6 of 10 bytes move it by 6 and the answer is false.
    m_Position += written;
    return ok && written == size;
}

bool File::Lock(int operation)
{
    return m_Entry != nullptr && m_Entry->Lock(operation);
}

uint64_t File::GetFileLength()
{
    return m_Entry != nullptr ? m_Entry->GetSize() : 0;
}
