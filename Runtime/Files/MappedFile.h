#pragma once
// [SECTION] MappedFile: a file on the local file system mapped read-only, for readers that
// take its bytes once and in place (a decoder reading straight from the page cache, no copy
// into a buffer of their own). Paths other file systems handle (memory files, archives) are
// not mapped: the caller reads them through File instead.
//
// The file must not shrink while it is mapped: reading a page past the new end faults.
// Map it only where nobody else writes the file meanwhile (a cache the reader's own thread
// writes, a file opened for reading only).

#include <stddef.h>
#include <stdint.h>

class MappedFile
{
public:
    MappedFile() {}
    ~MappedFile() { Unmap(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // The path is completed as File::Open completes it. False (and nothing mapped) when the
    // local file system does not handle the path, the file is missing, not a regular file,
    // empty, or cannot be mapped. Whatever was mapped before is unmapped first.
    bool Map(const char* path);
    void Unmap();

    bool IsMapped() const { return m_Data != nullptr; }
    const uint8_t* GetData() const { return m_Data; }
    uint64_t GetSize() const { return m_Size; }

private:
    const uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};
