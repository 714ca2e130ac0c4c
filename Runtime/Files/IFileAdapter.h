#pragma once
// [SECTION] An entry whose open file is an IFile.
// The adapter is the entry's accessor handler; the entry has no handler and an empty path,
// so path operations answer false. An adapter serves exactly one open/close cycle: Close
// (when it owns the file) closes and frees the file, then frees the adapter itself and
// clears the entry's open file and accessor handler. Copies of the entry made before that
// still name the freed adapter: open one of them once, and drop the rest.

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Files/FileAccessorHandler.h"
#include "Runtime/Files/FileSystemEntry.h"

class IFile;

class IFileAdapter : public FileAccessorHandler
{
public:
    // file and this adapter are allocated in label; with ownsFile the adapter frees the file.
    IFileAdapter(MemLabelIdentifier label, IFile* file, bool ownsFile);

    bool Open(FileSystemEntry& entry, int mode, uint32_t options) override;  // mode ignored
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t size) override;
    uint64_t GetSize(FileSystemEntry& entry) override;

private:
    IFile* m_File;
    MemLabelIdentifier m_Label;
    bool m_OwnsFile;
};

// An entry served by a new adapter over file: no handler, empty path.
FileSystemEntry CreateMemoryFileEntry(MemLabelIdentifier label, IFile* file, bool ownsFile);
