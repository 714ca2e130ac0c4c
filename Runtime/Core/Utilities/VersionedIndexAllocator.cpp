#include "Runtime/Core/Utilities/VersionedIndexAllocator.h"

#include "Runtime/Core/Logging/LogAssert.h"

VersionedIndexAllocator::VersionedIndexAllocator(MemLabelIdentifier label)
    : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kReservedEntry);
}

uint32_t VersionedIndexAllocator::Allocate()
{
    if (m_FreeHead < 0)
    {
        ErrorString("VersionedIndexAllocator: Allocate after Destroy");
        return 0;
    }
    const uint32_t i = static_cast<uint32_t>(m_FreeHead);
    if (i == m_Entries.size())
    {
        // The index field is 24 bits wide; index 0x00FFFFFF is never handed out so that
        // the reserved entry's value cannot match a used one.
        if (i >= kIndexMask)
        {
            ErrorString("VersionedIndexAllocator: out of indices");
            return 0;
        }
        m_Entries.push_back(i + 1);
    }
    const uint32_t entry = m_Entries[i];
    m_FreeHead = static_cast<int32_t>(entry & kIndexMask);
    const uint32_t generation = ((entry >> kIndexBits) + 1) & 0xFF;
    const uint32_t handle = i | generation << kIndexBits;
    m_Entries[i] = handle;
    return handle;
}

void VersionedIndexAllocator::FreeIndex(uint32_t index)
{
    // A garbage or stale handle must not write outside the table, nor over the reserved
    // entry 0 (which would let handle 0 become valid).
    if (index == 0 || index >= m_Entries.size() || m_FreeHead < 0)
    {
#if !defined(NDEBUG)
        AssertString("VersionedIndexAllocator: freeing an index outside the table");
#endif
        return;
    }
    const uint32_t generation = m_Entries[index] & ~static_cast<uint32_t>(kIndexMask);
    m_Entries[index] = static_cast<uint32_t>(m_FreeHead) | generation;
    m_FreeHead = static_cast<int32_t>(index);
}

void VersionedIndexAllocator::FreeAll()
{
    for (uint32_t i = 1; i < m_Entries.size(); ++i)
        if ((m_Entries[i] & kIndexMask) == i)
            FreeIndex(i);
}

bool VersionedIndexAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index < m_Entries.size() && m_Entries[index] == handle;
}

void VersionedIndexAllocator::Destroy()
{
    m_Entries.free_memory();
    m_FreeHead = -1;
}
