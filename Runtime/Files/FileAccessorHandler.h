#pragma once
// [SECTION] The input and output interface of the virtual file system (slots 0-11).
// Every operation takes the entry first; true means success. A failing operation leaves a
// FileErrorCode in the entry. Nothing here throws.
//
// Implementations: every FileSystemHandler, and IFileAdapter (an entry over an IFile).

#include <stdint.h>

class FileSystemEntry;

class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() {}  // slots 0, 1

    // Slot 2. mode: FileOpenMode; options are passed through unchanged. On success the
    // handler stores its open file in the entry and makes itself the entry's handler and
    // accessor handler.
    virtual bool Open(FileSystemEntry& entry, int mode, uint32_t options) = 0;
    // Slot 3: at an absolute position.
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    // Slot 4: at the current position.
    virtual bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    // Slot 5.
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // Slot 6.
    virtual bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // Slot 7: clears the entry's open file.
    virtual bool Close(FileSystemEntry& entry) = 0;
    // Slot 8. origin: FileSeekOrigin (how an offset counts from the end is the handler's).
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, int origin) = 0;
    // Slot 9.
    virtual uint64_t GetPosition(FileSystemEntry& entry) = 0;
    // Slot 10.
    virtual bool SetLength(FileSystemEntry& entry, uint64_t size) = 0;
    // Slot 11: may be asked without an open file; handlers then look the path up.
    virtual uint64_t GetSize(FileSystemEntry& entry) = 0;
};
