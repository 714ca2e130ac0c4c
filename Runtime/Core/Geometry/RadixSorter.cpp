/*
 * Sorts indices rather than keys: up to four counting passes, lowest byte first, read the order
 * from m_Ranks, write the new order to m_Scratch and swap the two pointers. A pass keeps the order
 * of entries whose byte is equal, which lets later passes, and later sorts of the same count,
 * build on earlier ones. PrepareRanks must succeed before either buffer is used; the two are
 * allocated and freed as a pair of equal size.
 */
#include "Runtime/Core/Geometry/RadixSorter.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

RadixSorter::RadixSorter(MemLabelIdentifier label)
    : m_Ranks(nullptr), m_Scratch(nullptr), m_Count(0), m_Capacity(0), m_Label(label)
{
}

RadixSorter::~RadixSorter()
{
    Reset();
}

void RadixSorter::Reset()
{
    if (m_Ranks != nullptr)
        FreeWithLabel(m_Ranks, m_Label);
    if (m_Scratch != nullptr)
        FreeWithLabel(m_Scratch, m_Label);
    m_Ranks = nullptr;
    m_Scratch = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

bool RadixSorter::PrepareRanks(uint32_t count)
{
    if (m_Ranks != nullptr && count == m_Count)
        return true;
    if (m_Ranks == nullptr || count > m_Capacity)
    {
        Reset();
        // A count of 0 still gets one entry, so m_Ranks is non-null after success.
        const size_t bytes = static_cast<size_t>(count == 0 ? 1 : count) * sizeof(uint32_t);
        m_Ranks = static_cast<uint32_t*>(AllocateWithLabel(bytes, alignof(uint32_t), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        m_Scratch = static_cast<uint32_t*>(AllocateWithLabel(bytes, alignof(uint32_t), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Ranks == nullptr || m_Scratch == nullptr)
        {
            Reset();
            return false;
        }
        m_Capacity = count;
    }
    m_Count = count;
    for (uint32_t i = 0; i < count; ++i)
        m_Ranks[i] = i;
    return true;
}

bool RadixSorter::Sort(const uint32_t* keys, uint32_t count)
{
    if (!PrepareRanks(count))
        return false;
    if (count < 2)
        return true;

    // Already in order under the current ranks: nothing to do.
    bool sorted = true;
    // Compared as signed, to agree with the last pass: 0xFFFFFFFF is -1 and belongs before 0.
    for (uint32_t i = 1; i < count && sorted; ++i)
        sorted = static_cast<int32_t>(keys[m_Ranks[i - 1]]) <= static_cast<int32_t>(keys[m_Ranks[i]]);
    if (sorted)
        return true;

    uint32_t histogram[4][256];
    memset(histogram, 0, sizeof(histogram));
    // The histograms count bytes whatever the order, so one sweep serves all the passes although
    // the ranks change between them.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t k = keys[i];
        ++histogram[0][k & 0xFF];
        ++histogram[1][(k >> 8) & 0xFF];
        ++histogram[2][(k >> 16) & 0xFF];
        ++histogram[3][k >> 24];
    }

    for (int pass = 0; pass < 4; ++pass)
    {
        const int shift = pass * 8;
        const uint32_t* counts = histogram[pass];
        if (counts[(keys[0] >> shift) & 0xFF] == count)
            continue;  // every key shares this byte

        uint32_t offsets[256];
        if (pass < 3)
        {
            offsets[0] = 0;
            for (int b = 1; b < 256; ++b)
                offsets[b] = offsets[b - 1] + counts[b - 1];
        }
        else
        {
            // The top byte carries the sign: negative keys (bytes 128..255) first.
            offsets[128] = 0;
            for (int b = 129; b < 256; ++b)
                offsets[b] = offsets[b - 1] + counts[b - 1];
            // For keys 5, -1, 3 the top bytes are 0, 255, 0: offsets[255] is 0 and offsets[0]
            // becomes 1, so -1 takes slot 0 and the others follow.
            offsets[0] = offsets[255] + counts[255];
            for (int b = 1; b < 128; ++b)
                offsets[b] = offsets[b - 1] + counts[b - 1];
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = m_Ranks[i];
            m_Scratch[offsets[(keys[index] >> shift) & 0xFF]++] = index;
        }
        uint32_t* swap = m_Ranks;
        m_Ranks = m_Scratch;
        m_Scratch = swap;
    }
    return true;
}
