#pragma once
// [SECTION] An open file over memory file data.
// A MemoryFile holds one counted reference to its data (a new 8192-byte-block data when
// none is given), a mode (FileOpenMode) and a position. Mode 0 only reads, mode 1 and 3
// only write, mode 2 does both. Seeking from the end counts the offset backwards
// (size - offset); no target beyond the end is accepted.

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // Takes a reference of its own to data.
    MemoryFile(MemLabelIdentifier label, MemoryFileData* data, int mode);
    ~MemoryFile() override;

    bool IsOpen() const override;
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, int origin) override;
    uint64_t GetPosition() override;
    bool SetLength(uint64_t size) override;
    uint64_t GetSize() override;
    bool Flush() override;

    MemoryFileData* GetData() const { return m_Data; }
    int GetMode() const { return m_Mode; }

private:
    MemoryFileData* m_Data;
    int m_Mode;
    MemLabelIdentifier m_Label;
    uint64_t m_Position;
};

// An entry over the caller's buffer: a single-block data over it (borrowed, or owned with
// takeOwnership), a MemoryFile in mode, and an adapter entry that owns the file. Open it
// with a FileAccessor exactly once; closing frees file, data and adapter.
FileSystemEntry CreateBufferFileEntry(MemLabelIdentifier label, int mode, void* buffer, uint64_t size,
                                      bool takeOwnership);
