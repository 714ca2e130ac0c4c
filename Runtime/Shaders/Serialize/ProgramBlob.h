#pragma once
// [SECTION] The platform blob: the decompressed program part of one shader compiler
// platform. Little-endian 32-bit words: the entry count N, then N (offset from the blob's
// start, length) pairs; a sub-program's m_BlobIndex selects one entry. Every read is
// bounds-checked: an entry whose range leaves the blob is unreadable.
//
// One entry, in order (strings: a length, the bytes, zero padding to 4):
//   magic 0x0C044F32, GPU program type, four skipped words,
//   keyword count K and K keyword names,
//   code length L and L bytes padded to 4,
//   source map, channel count C and C (source, target) pairs,
//   constant buffer count B, each: name, size, parameter count P, P parameters of a name
//     and six words (type, rows, columns, is-matrix, array size, index); buffer 0's
//     parameters are the sub-program's globals,
//   binding count D, each: name, kind, index, extra (kind 0 texture, 1 constant buffer
//     binding, 2 buffer, 3 random-write texture; other kinds are skipped).
// Bytes after the last binding are ignored.
//
//   ProgramBlobView blob(shader.GetPlatformBlob().data(), shader.GetPlatformBlob().size());
//   const uint8_t* entry; size_t size;
//   if (blob.GetEntry(sub.m_BlobIndex, entry, size) && ParseProgramBlobEntry(entry, size, parsed)) ...

#include <stddef.h>
#include <stdint.h>

struct SerializedSubProgram;

enum : uint32_t { kProgramBlobEntryMagic = 0x0C044F32u };

class ProgramBlobView
{
public:
    ProgramBlobView(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // The stored count, or 0 when the blob is shorter than its count and offset table.
    uint32_t GetEntryCount() const;
    // False for an index at or past the count and for an entry outside the blob.
    bool GetEntry(uint32_t index, const uint8_t*& entry, size_t& size) const;

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

// The type word of an entry of at least 8 bytes that starts with the magic, else 0.
int GetProgramBlobEntryType(const uint8_t* entry, size_t size);
// Fills sub (which should be new: tier 3, type 0, no blob index) from the entry; false on
// a bad magic or any shortfall, sub then holding what was read so far.
bool ParseProgramBlobEntry(const uint8_t* entry, size_t size, SerializedSubProgram& sub);
// The same into a new sub-program (label shader), or null; free it with MORVA_DELETE.
SerializedSubProgram* ParseProgramBlobEntry(const uint8_t* entry, size_t size);
