#pragma once
// A growable bit set in a memory label: bit i lives in word i / 32 at bit i % 32.
// The bits of the last word beyond the bit count are always clear, so whole-word scans
// need no masking.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

class DynamicBitset
{
public:
    constexpr explicit DynamicBitset(MemLabelIdentifier label = kMemDefault) noexcept
        : m_Label(label), m_Words(nullptr), m_BitCount(0), m_WordCount(0) {}
    ~DynamicBitset();

    DynamicBitset(const DynamicBitset&) = delete;
    DynamicBitset& operator=(const DynamicBitset&) = delete;

    // Keeps the bits below min(old, new count); bits that were not there before take fill.
    // A count of 0 frees the words.
    void Resize(size_t bitCount, bool fill = false);

    bool Test(size_t bit) const { return (m_Words[bit >> 5] >> (bit & 31)) & 1u; }
    void Set(size_t bit) { m_Words[bit >> 5] |= 1u << (bit & 31); }
    void Reset(size_t bit) { m_Words[bit >> 5] &= ~(1u << (bit & 31)); }
    void Set(size_t bit, bool value) { value ? Set(bit) : Reset(bit); }

    size_t GetBitCount() const { return m_BitCount; }
    size_t GetWordCount() const { return m_WordCount; }
    const uint32_t* GetWords() const { return m_Words; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
    uint32_t* m_Words;
    size_t m_BitCount;
    size_t m_WordCount;
};
