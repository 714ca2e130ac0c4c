/*
 * Puts a mode check and a cursor over counted memory data that several open files may share. Reads
 * and writes at a position go to the data, then move the cursor to the end of what was
 * transferred; the plain forms pass the cursor in as that position. After closing, the data
 * pointer is null and reads, writes and length changes answer false.
 */
#include "Runtime/Files/Memory/MemoryFile.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/Memory/MemoryFileData.h"

MemoryFile::MemoryFile(MemLabelIdentifier label, MemoryFileData* data, int mode)
    : m_Data(data), m_Mode(mode), m_Label(label), m_Position(0)
{
    // Data passed in gains a reference here; data made here keeps its first reference for this
    // file, so Close releases exactly one either way.
    if (m_Data != nullptr)
        m_Data->Retain();
    else
        m_Data = MORVA_NEW(MultiBlocksMemoryFileData, label)(label, kMemoryFileBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::IsOpen() const
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release();
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Data == nullptr || (m_Mode != kFileOpenRead && m_Mode != kFileOpenReadWrite))
        return false;
    if (bytesRead != nullptr)
        *bytesRead = 0;
    // At or past the end the call succeeds with 0 bytes and leaves the cursor where it was.
    if (position >= m_Data->GetSize())
        return true;
    const uint64_t count = m_Data->Read(position, size, buffer);
    m_Position = position + count;
    if (bytesRead != nullptr)
        *bytesRead = count;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    const uint64_t count = m_Data->Write(position, size, data);
    m_Position = position + count;
    // A short write also answers true, so this count is what tells the caller how much was stored.
    if (bytesWritten != nullptr)
        *bytesWritten = count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, int origin)
{
    const uint64_t size = GetSize();
    int64_t target = offset;
    bool overflow = false;
    // With a size of 100, offset 10 from the end gives 90, while offset -1 gives 101 and is
    // refused below.
    if (origin == kFileSeekEnd)
        overflow = __builtin_sub_overflow(static_cast<int64_t>(size), offset, &target);
    else if (origin == kFileSeekCurrent)
        overflow = __builtin_add_overflow(static_cast<int64_t>(m_Position), offset, &target);
    if (overflow)
        return false;
    if (target < 0 || static_cast<uint64_t>(target) > size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

uint64_t MemoryFile::GetPosition()
{
    return m_Position;
}

bool MemoryFile::SetLength(uint64_t size)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    // The cursor is not moved, so after a cut it may lie past the end: reads then bring 0 bytes.
    m_Data->SetLength(size);
    return true;
}

uint64_t MemoryFile::GetSize()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}

bool MemoryFile::Flush()
{
    return true;
}

FileSystemEntry CreateBufferFileEntry(MemLabelIdentifier label, int mode, void* buffer, uint64_t size,
                                      bool takeOwnership)
{
    SingleBlockMemoryFileData* data = MORVA_NEW(SingleBlockMemoryFileData, label)(label, buffer, size, takeOwnership);
    MemoryFile* file = MORVA_NEW(MemoryFile, label)(label, data, mode);
    data->Release();  // the file keeps it
    return CreateMemoryFileEntry(label, file, true);
}
