#pragma once
// The size header of blocks taken straight from the system allocator.
// A block of size + alignment + 7 bytes holds, from its start:
//   [gap: 0xAA bytes ... | gap length (32-bit)] [header word] [user data ...]
// The user pointer is the first multiple of the alignment at least 8 bytes into the
// block; the header word before it is (size * 2) | gap flag. Without a gap the header
// is at the block start. Block start = user pointer - 8 - gap length.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace large_block
{
    const uint64_t kGapFlag = 1;
    const uint8_t kGapFill = 0xAA;

    inline size_t BlockBytes(size_t size, size_t alignment) { return size + alignment + 7; }

    // Writes the header into block and answers the user pointer.
    inline void* WriteHeader(void* block, size_t size, size_t alignment)
    {
        uintptr_t start = reinterpret_cast<uintptr_t>(block);
        uintptr_t user = (start + 8 + alignment - 1) & ~(uintptr_t)(alignment - 1);
        size_t gap = user - 8 - start;
        uint64_t word = (uint64_t)size * 2;
        if (gap != 0)
        {
            memset(block, kGapFill, gap);
            uint32_t gapLength = (uint32_t)gap;
            memcpy(reinterpret_cast<char*>(user) - 8 - sizeof(gapLength), &gapLength, sizeof(gapLength));
            word |= kGapFlag;
        }
        memcpy(reinterpret_cast<char*>(user) - 8, &word, sizeof(word));
        return reinterpret_cast<void*>(user);
    }

    inline uint64_t HeaderWord(const void* pointer)
    {
        uint64_t word;
        memcpy(&word, static_cast<const char*>(pointer) - 8, sizeof(word));
        return word;
    }

    inline size_t RequestedSize(const void* pointer) { return (size_t)(HeaderWord(pointer) >> 1); }

    inline size_t GapLength(const void* pointer)
    {
        if ((HeaderWord(pointer) & kGapFlag) == 0)
            return 0;
        uint32_t gapLength;
        memcpy(&gapLength, static_cast<const char*>(pointer) - 8 - sizeof(gapLength), sizeof(gapLength));
        return gapLength;
    }

    inline void* BlockStart(void* pointer) { return static_cast<char*>(pointer) - 8 - GapLength(pointer); }
}
