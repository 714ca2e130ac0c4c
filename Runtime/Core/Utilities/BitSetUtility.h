#pragma once
// Bit sets stored as arrays of uint32 words, bit i in word i / 32.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

inline size_t BitSetWordCount(size_t bits) { return (bits + 31) / 32; }

inline void BitSetClear(uint32_t* words, size_t bits)
{
    memset(words, 0, BitSetWordCount(bits) * sizeof(uint32_t));
}

inline void BitSetCopy(const uint32_t* source, size_t bits, uint32_t* destination)
{
    memcpy(destination, source, BitSetWordCount(bits) * sizeof(uint32_t));
}

// destination &= ~source, word by word.
inline void BitSetAndNot(const uint32_t* source, size_t bits, uint32_t* destination)
{
    const size_t n = BitSetWordCount(bits);
    for (size_t i = 0; i < n; ++i)
        destination[i] &= ~source[i];
}
