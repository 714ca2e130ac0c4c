/*
 * Resizes the set by filling a new word array, carrying over the words both sizes share and then
 * correcting the bits at the old and new ends.
 */
#include "Runtime/Core/Utilities/DynamicBitset.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

DynamicBitset::~DynamicBitset()
{
    Resize(0);
}

void DynamicBitset::Resize(size_t bitCount, bool fill)
{
    if (bitCount == m_BitCount)
        return;

    if (bitCount == 0)
    {
        FreeWithLabel(m_Words, m_Label);
        m_Words = nullptr;
        m_BitCount = 0;
        m_WordCount = 0;
        return;
    }

    const size_t wordCount = (bitCount + 31) / 32;
    uint32_t* words = static_cast<uint32_t*>(
        AllocateOrAbort(wordCount * sizeof(uint32_t), alignof(uint32_t), m_Label, __FILE__, __LINE__));
    const uint32_t fillWord = fill ? ~0u : 0u;

    const size_t kept = m_WordCount < wordCount ? m_WordCount : wordCount;
    if (kept != 0)
        memcpy(words, m_Words, kept * sizeof(uint32_t));
    for (size_t i = kept; i < wordCount; ++i)
        words[i] = fillWord;

    // The last old word: the bits from the old count up to its end are new.
    const size_t oldTail = m_BitCount & 31;
    // Growing from 5 to 40 bits with fill sets bits 5..31 of word 0 here; word 1 was filled by the
    // loop above. m_WordCount must still hold the old count.
    if (fill && bitCount > m_BitCount && oldTail != 0)
        words[m_WordCount - 1] |= ~0u << oldTail;

    const size_t newTail = bitCount & 31;
    // A multiple of 32 is skipped because its mask would be 0 and wipe a full last word.
    if (newTail != 0)
        words[wordCount - 1] &= (1u << newTail) - 1u;

    FreeWithLabel(m_Words, m_Label);
    m_Words = words;
    m_BitCount = bitCount;
    m_WordCount = wordCount;
}
