#pragma once
// [SECTION] Common strings: the built-in buffer of type and field names.
// Transfer code and type trees name types and fields with pointers into one static buffer
// of 101 zero-ended names (then one more zero byte, an empty name), so most names need no
// storage of their own; a type tree stores such a name as its offset in the buffer with
// bit 31 set. The buffer and its 20-bucket FNV-1a table are constant data, usable from
// static initialisers and from any thread.

#include <stddef.h>
#include <stdint.h>

// 32-bit FNV-1a over the bytes.
uint32_t ComputeFNV1aHash(const char* bytes, size_t length);
uint32_t ComputeFNV1aHash(const char* text);

// The names by FNV-1a hash modulo 20: bucket b holds the buffer offsets
// offsets[bucketStart[b]] to offsets[bucketStart[b + 1] - 1], in buffer order.
struct CommonStringTable
{
    enum : uint32_t
    {
        kNameCount = 101,
        kBufferSize = 1073,
        kBucketCount = 20,
        kOffsetFlag = 0x80000000u,  // marks a type-tree name offset into the buffer
    };

    uint16_t bucketStart[kBucketCount + 1];
    uint16_t offsets[kNameCount];
};

const CommonStringTable& GetCommonStringTable();
// kBufferSize bytes.
const char* GetCommonStringBuffer();

// True when the pointer lies inside the buffer.
bool IsCommonStringPointer(const char* text);

// The buffer's copy of an equal name, or null when the text is none of the names (null
// too). A pointer that already lies inside the buffer is answered as it is.
const char* FindCommonString(const char* text);
