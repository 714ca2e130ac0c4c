#pragma once
// [SECTION] An open file object held in memory or inside an archive.
// Implementations: MemoryFile (memory file system) and ArchiveReadFile (archive file
// system). IFileAdapter (IFileAdapter.h) lets one be read through an entry.

#include <stdint.h>

class IFile
{
public:
    IFile() {}
    virtual ~IFile() {}
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsOpen() const = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;  // at the current position
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, int origin) = 0;  // origin: FileSeekOrigin
    virtual uint64_t GetPosition() = 0;
    virtual bool SetLength(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    virtual bool Flush() = 0;  // every file object here answers true
};
