/*
 * Plans several arrays as offsets in one block, then allocates the block and fills in the pointers
 * to them. Add only records entries and grows the total, so no memory exists until Commit. An
 * error in any Add is remembered and makes Commit refuse.
 */
#include "Runtime/Core/Memory/CombinedAllocation.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    const size_t kCacheLine = 64;

    bool IsPowerOfTwo(size_t value) { return value != 0 && (value & (value - 1)) == 0; }
}

CombinedAllocation::CombinedAllocation()
    : m_TotalSize(0)
    , m_EntryCount(0)
    , m_Alignment(4)
    , m_Failed(false)
{
}

int CombinedAllocation::Fail(const char* message)
{
    LogMessage(message, 0, "", 0, kLogModeError);
    m_Failed = true;
    return -1;
}

int CombinedAllocation::Add(size_t target, int parentIndex, size_t elementSize, size_t count, size_t alignment)
{
    if (m_EntryCount >= kMaxEntries)
        return Fail("CombinedAllocation: too many entries.");
    if (parentIndex >= (int)m_EntryCount || parentIndex < -1)
        return Fail("CombinedAllocation: a parent entry must come first.");
    // The size is tested first because the subtraction would wrap for a tiny parent. A 24-byte
    // parent accepts targets up to 16.
    if (parentIndex >= 0 && (m_Entries[parentIndex].size < sizeof(void*) || target > m_Entries[parentIndex].size - sizeof(void*)))
        return Fail("CombinedAllocation: a child's pointer must lie inside its parent.");
    if (!IsPowerOfTwo(alignment))
        return Fail("CombinedAllocation: alignment must be a power of two.");

    // Rounds up to the alignment: a total of 20 with alignment 16 gives 35 & ~15 = 32.
    size_t offset = (m_TotalSize + alignment - 1) & ~(alignment - 1);
    // A smaller offset means the rounding wrapped. Dividing the remaining space avoids overflow in
    // elementSize * count, and an empty entry skips the division by zero.
    if (offset < m_TotalSize || (count != 0 && elementSize > (SIZE_MAX - offset) / count))
        return Fail("CombinedAllocation: size overflow.");

    Entry& e = m_Entries[m_EntryCount];
    e.parentIndex = parentIndex;
    e.offset = offset;
    e.size = elementSize * count;
    e.target = target;
    m_TotalSize = offset + e.size;
    if (alignment > m_Alignment)
        m_Alignment = alignment;
    return (int)m_EntryCount++;
}

void CombinedAllocation::AlignToCacheLine()
{
    m_TotalSize = (m_TotalSize + kCacheLine - 1) & ~(kCacheLine - 1);
    if (m_Alignment < kCacheLine)
        m_Alignment = kCacheLine;
}

void* CombinedAllocation::Commit(MemLabelIdentifier label)
{
    if (m_Failed)
        return nullptr;
    char* block = static_cast<char*>(AllocateWithLabel(m_TotalSize, m_Alignment, label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    // An entry with count 0 still gets a non-null address, so pointers cannot be used to detect
    // empty arrays.
    for (size_t i = 0; i < m_EntryCount; ++i)
    {
        const Entry& e = m_Entries[i];
        void* address = block + e.offset;
        // A root target is a variable's own address saved by Add, so that variable must still
        // exist here.
        void** slot = e.parentIndex < 0 ? reinterpret_cast<void**>(e.target)
                                        : reinterpret_cast<void**>(block + m_Entries[e.parentIndex].offset + e.target);
        *slot = address;
    }
    return block;
}
