/*
 * Gives each allocator its identity at construction and keeps the usage totals that subclasses
 * report through the two Register calls.
 */
#include "Runtime/Core/Memory/BaseAllocator.h"

#include <atomic>

namespace
{
    // Identities are process-wide and never reused; the first allocator gets 17.
    constinit std::atomic<int> s_AllocatorIdentifierCounter{16};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(s_AllocatorIdentifierCounter.fetch_add(1, std::memory_order_relaxed) + 1)
    , m_NumAllocations(0)
    , m_UsedBytes(0)
    , m_ReservedBytes(0)
    , m_PeakUsedBytes(0)
    , m_BookkeepingBytes(0)
{
}

BaseAllocator::~BaseAllocator()
{
}

// A foreign pointer is left alone and answers false, so a caller can offer it to several
// allocators in turn.
bool BaseAllocator::DeallocateIfOwned(void* pointer)
{
    if (!Owns(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

// The counters are plain integers, so concurrent callers must hold a lock.
void BaseAllocator::RegisterAllocation(size_t usedBytes, size_t bookkeepingBytes)
{
    m_UsedBytes += usedBytes;
    m_BookkeepingBytes += bookkeepingBytes;
    ++m_NumAllocations;
    if (m_UsedBytes > m_PeakUsedBytes)
        m_PeakUsedBytes = m_UsedBytes;
}

void BaseAllocator::RegisterDeallocation(size_t usedBytes, size_t bookkeepingBytes)
{
    m_UsedBytes -= usedBytes;
    m_BookkeepingBytes -= bookkeepingBytes;
    --m_NumAllocations;
}
