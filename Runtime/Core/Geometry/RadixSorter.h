#pragma once
// Stable radix sort of 32-bit keys compared as signed values. Sort answers ranks: the
// permutation of key indices in ascending key order. The ranks stay between calls and each
// sort starts from them, so sorting by several keys in turn orders lexicographically with
// the last key most significant. The ranks start as the identity whenever the count
// changes (and at first use).

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

class RadixSorter
{
public:
    explicit RadixSorter(MemLabelIdentifier label = kMemGeometry);
    ~RadixSorter();
    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    // False (ranks freed) only when the rank buffers cannot be allocated.
    bool Sort(const uint32_t* keys, uint32_t count);
    // count entries after a successful Sort of count keys.
    const uint32_t* GetRanks() const { return m_Ranks; }
    // Frees the rank buffers; the next sort starts from the identity.
    void Reset();

private:
    bool PrepareRanks(uint32_t count);

    uint32_t* m_Ranks;
    uint32_t* m_Scratch;
    uint32_t m_Count;
    uint32_t m_Capacity;
    MemLabelIdentifier m_Label;
};
