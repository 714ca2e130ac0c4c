#pragma once
// [SECTION] Reading and writing an entry.
// A FileAccessor owns a private copy of the entry it opens; after Open every operation
// goes straight to the entry's accessor handler, without another look-up.
//
// - The open flag is set by Open even when it fails and is not cleared by Close; a second
//   Close is harmless. Close on an accessor never opened answers true.
// - Destruction closes the file when the accessor was opened.
// - Every operation answers false (or 0) when the entry has no accessor handler.

#include <stdint.h>

#include "Runtime/Files/FileSystemEntry.h"

class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // mode: FileOpenMode; options are passed to the handler unchanged.
    bool Open(const FileSystemEntry& entry, int mode, uint32_t options = 0);
    bool Open(const char* path, int mode, uint32_t options = 0);
    bool Close();

    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int origin);
    uint64_t GetPosition();
    bool SetLength(uint64_t size);
    uint64_t GetSize();

    FileSystemEntry& GetEntry() { return m_Entry; }
    const FileSystemEntry& GetEntry() const { return m_Entry; }
    bool IsOpened() const { return m_IsOpen; }

private:
    friend class FileSystemEntry;  // hands over a lock's open file (FileSystemEntry::Lock)

    FileSystemEntry m_Entry;
    bool m_IsOpen;
};
