#pragma once
// [SECTION] Reading archive records out of a file.
// ArchiveInput reads big-endian integers, NUL-terminated strings and raw bytes at a file
// position through a small buffer of its own, using positioned reads only. A read that
// the file (or the limit) cannot satisfy fails and leaves the input failed: parsers check
// once at the end of a record group. Nothing is allocated but the strings read.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

class FileAccessor;
class Mutex;

class ArchiveInput
{
public:
    // Reads of file start at position; with lock, every file read holds it.
    ArchiveInput(FileAccessor& file, uint64_t position, Mutex* lock = nullptr);
    ArchiveInput(const ArchiveInput&) = delete;
    ArchiveInput& operator=(const ArchiveInput&) = delete;

    uint64_t GetPosition() const { return m_Position; }
    void Seek(uint64_t position) { m_Position = position; }
    // Reads ending past limit fail; UINT64_MAX (as created) is no limit.
    void SetLimit(uint64_t limit) { m_Limit = limit; }
    // Bytes left before the limit (UINT64_MAX without one).
    uint64_t GetRemaining() const;

    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadBytes(void* destination, size_t size);
    // Up to 4096 bytes are read (they must exist); longer skips only move the position.
    bool Skip(uint64_t size);
    // Up to and past the NUL. With maxLength, a string longer than that fails.
    bool ReadString(core::string& text, size_t maxLength = SIZE_MAX);

    // Set by the first read that failed, and kept.
    bool HasFailed() const { return m_Failed; }
    // True when that read found the file ending (not the limit, not a read error).
    bool ReachedEnd() const { return m_ReachedEnd; }

private:
    bool Fill(uint64_t position);
    bool Fail(bool atEnd);

    enum { kBufferSize = 4096 };
    FileAccessor& m_File;
    Mutex* m_Lock;
    uint64_t m_Position;
    uint64_t m_Limit;
    uint64_t m_BufferStart;
    size_t m_BufferLength;
    bool m_Failed;
    bool m_ReachedEnd;
    uint8_t m_Buffer[kBufferSize];
};
