#pragma once
// Member definitions of DynamicHeapAllocator<LowLevel>. Include where a new LowLevel
// is instantiated (the system one is compiled in DynamicHeapAllocator.cpp).

#include <string.h>
#include <time.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/LargeBlockHeader.h"
#include "Runtime/Core/Memory/Tlsf.h"
#include "Runtime/Core/Threads/Thread.h"

namespace dynamic_heap_detail
{
    const int kLargeAllocationProbes = 4;
    const double kProbePauseSeconds = 0.05;

    template<class LowLevel>
    void Pause(double seconds)
    {
        if constexpr (requires { LowLevel::Sleep(seconds); })
        {
            LowLevel::Sleep(seconds);
        }
        else
        {
            timespec pause;
            pause.tv_sec = (time_t)seconds;
            pause.tv_nsec = (long)((seconds - (double)pause.tv_sec) * 1e9);
            while (nanosleep(&pause, &pause) != 0)
            {
            }
        }
    }

    inline int HighestBit(size_t value) { return 63 - __builtin_clzll(value); }

    // The size as the TLSF search will round it; false on overflow.
    inline bool RoundLikeSearch(size_t size, size_t alignment, size_t* rounded)
    {
        if (size > SIZE_MAX - (alignment - 1))
            return false;
        size_t r = (size + alignment - 1) & ~(alignment - 1);
        if (r > 32)
        {
            size_t step = (size_t(1) << (HighestBit(r) - 5)) - 1;
            if (r > SIZE_MAX - step)
                return false;
            r += step;
        }
        *rounded = r;
        return true;
    }
}

template<class LowLevel>
DynamicHeapAllocator<LowLevel>::DynamicHeapAllocator(size_t poolSize, size_t splitThreshold, bool useLocking, const char* name)
    : BaseAllocator(name)
    , m_SplitThreshold(splitThreshold)
    , m_UseLocking(useLocking)
    , m_PoolSize(poolSize < tlsf::kMaximumPoolSize && poolSize <= UINT32_MAX ? poolSize : (size_t)UINT32_MAX & ~(size_t)7)  // region sizes are 32-bit
    , m_LargeAllocations(nullptr)
{
    m_SmallPools.sentinel.previous = m_SmallPools.sentinel.next = &m_SmallPools.sentinel;
    m_LargePools.sentinel.previous = m_LargePools.sentinel.next = &m_LargePools.sentinel;
}

// Large allocations still alive stay with their owners; only the pools go.
template<class LowLevel>
DynamicHeapAllocator<LowLevel>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    PoolList* lists[2] = { &m_SmallPools, &m_LargePools };
    for (PoolList* list : lists)
    {
        while (!list->IsEmpty())
        {
            Pool* pool = list->First();
            Unlink(pool);
            m_ReservedBytes -= pool->regionSize;
            LowLevel::Free(pool->region);
            LowLevel::Free(pool);
        }
    }
}

template<class LowLevel>
void* DynamicHeapAllocator<LowLevel>::Allocate(size_t size, size_t alignment)
{
    if (alignment < 8)
        alignment = 8;  // the size header needs 8-byte steps
    Lock lock(m_Mutex, m_UseLocking);

    size_t rounded;
    if (!dynamic_heap_detail::RoundLikeSearch(size, alignment, &rounded) || size > SIZE_MAX - alignment - 7)
    {
        LogMessage("Size overflow in allocator.", 0, "", 0, kLogModeError | kLogModeFatal);
        return nullptr;
    }

    PoolList& list = rounded < m_SplitThreshold ? m_SmallPools : m_LargePools;
    void* pointer = AllocateFromPools(list, size, alignment);
    if (pointer == nullptr)
    {
        pointer = AllocateLarge(size, alignment);
        if (pointer == nullptr)
            return nullptr;
    }
    UpdatePeak();
    ++m_NumAllocations;
    return pointer;
}

template<class LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateFromPools(PoolList& list, size_t size, size_t alignment)
{
    if (size >= m_PoolSize)
        return nullptr;

    Pool* tried = nullptr;
    if (!list.IsEmpty())
    {
        tried = list.First();
        if (void* pointer = AllocateFromPool(tried, size, alignment))
            return pointer;
    }

    // A pool that served recently is tried first next time.
    if (size < m_PoolSize / 4)
    {
        for (Pool* pool = list.Last(); pool != list.End(); pool = pool->previous)
        {
            if (pool == tried)
                continue;
            if (void* pointer = AllocateFromPool(pool, size, alignment))
            {
                Mutex::AutoLock lock(m_Mutex);
                Unlink(pool);
                LinkFront(list, pool);
                return pointer;
            }
        }
    }

    if (size > (m_PoolSize - 1) / 2)  // a new pool must hold the request twice
        return nullptr;
    Pool* pool = CreatePool(list, size);
    if (pool == nullptr)
        return nullptr;
    if (void* pointer = AllocateFromPool(pool, size, alignment))
        return pointer;
    ReleasePool(pool);  // an alignment the fresh pool cannot meet: the large path serves it
    return nullptr;
}

template<class LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateFromPool(Pool* pool, size_t size, size_t alignment)
{
    void* pointer = tlsf::Allocate(static_cast<tlsf::Handle>(pool->heap), size, alignment);
    if (pointer == nullptr)
        return nullptr;
    ++pool->liveAllocations;
    m_UsedBytes += tlsf::BlockSize(pointer);
    return pointer;
}

// Asks for the pool size, halving while the request would still fit twice; regions too
// small for a TLSF heap are not asked for.
template<class LowLevel>
typename DynamicHeapAllocator<LowLevel>::Pool* DynamicHeapAllocator<LowLevel>::CreatePool(PoolList& list, size_t size)
{
    size_t attempt = m_PoolSize;
    void* region = LowLevel::Malloc(attempt);
    while (region == nullptr)
    {
        size_t half = attempt / 2;
        if (half < tlsf::kMinimumPoolSize || size > (half - 1) / 2)
            return nullptr;
        attempt = half;
        region = LowLevel::Malloc(attempt);
    }

    tlsf::Handle heap = tlsf::Create(region, attempt);
    Pool* pool = heap != nullptr ? static_cast<Pool*>(LowLevel::Malloc(sizeof(Pool))) : nullptr;
    if (pool == nullptr)
    {
        LowLevel::Free(region);
        return nullptr;
    }
    pool->heap = heap;
    pool->region = static_cast<char*>(region);
    pool->regionSize = (uint32_t)attempt;
    pool->liveAllocations = 0;
    m_ReservedBytes += attempt;

    Mutex::AutoLock lock(m_Mutex);
    LinkFront(list, pool);
    return pool;
}

template<class LowLevel>
void DynamicHeapAllocator<LowLevel>::ReleasePool(Pool* pool)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        Unlink(pool);
    }
    m_ReservedBytes -= pool->regionSize;
    LowLevel::Free(pool->region);
    LowLevel::Free(pool);
}

template<class LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateLarge(size_t size, size_t alignment)
{
    const size_t blockSize = large_block::BlockBytes(size, alignment);
    void* block = nullptr;
    LargeAllocation* record = nullptr;
    for (int probe = 0;; ++probe)
    {
        block = LowLevel::Malloc(blockSize);
        record = block != nullptr ? static_cast<LargeAllocation*>(LowLevel::Malloc(sizeof(LargeAllocation))) : nullptr;
        if (record != nullptr)
            break;
        if (block != nullptr)
            LowLevel::Free(block);
        if (probe == dynamic_heap_detail::kLargeAllocationProbes)
        {
            PrintfConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                          (unsigned long long)size);
            return nullptr;
        }
        PrintfConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                      probe + 1, (unsigned long long)size);
        dynamic_heap_detail::Pause<LowLevel>((probe + 1) * dynamic_heap_detail::kProbePauseSeconds);
    }

    void* pointer = large_block::WriteHeader(block, size, alignment);
    record->block = block;
    record->pointer = pointer;
    record->blockSize = blockSize;
    record->requestedSize = size;
    m_ReservedBytes += size;
    {
        Mutex::AutoLock lock(m_Mutex);
        record->next = m_LargeAllocations;
        m_LargeAllocations = record;
    }
    m_UsedBytes += size;
    m_BookkeepingBytes += blockSize - size;
    return pointer;
}

template<class LowLevel>
void DynamicHeapAllocator<LowLevel>::Deallocate(void* pointer)
{
    DeallocateIfOwned(pointer);
}

template<class LowLevel>
bool DynamicHeapAllocator<LowLevel>::DeallocateIfOwned(void* pointer)
{
    if (pointer == nullptr)
        return true;
    Lock lock(m_Mutex, m_UseLocking);

    if (Pool* pool = FindPool(pointer))
    {
        m_UsedBytes -= tlsf::BlockSize(pointer);
        --m_NumAllocations;
        --pool->liveAllocations;
        tlsf::Free(static_cast<tlsf::Handle>(pool->heap), pointer);
        if (pool->liveAllocations == 0)
            ReleasePool(pool);
        return true;
    }

    LargeAllocation* previous = nullptr;
    LargeAllocation* record = FindLarge(pointer, &previous);
    if (record == nullptr)
        return false;
    m_UsedBytes -= record->requestedSize;
    m_BookkeepingBytes -= record->blockSize - record->requestedSize;
    --m_NumAllocations;
    {
        Mutex::AutoLock listLock(m_Mutex);
        (previous != nullptr ? previous->next : m_LargeAllocations) = record->next;
    }
    m_ReservedBytes -= record->requestedSize;
    LowLevel::Free(record->block);
    LowLevel::Free(record);
    return true;
}

template<class LowLevel>
void* DynamicHeapAllocator<LowLevel>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }
    if (alignment < 8)
        alignment = 8;
    Lock lock(m_Mutex, m_UseLocking);

    size_t oldSize;
    if (Pool* pool = FindPool(pointer))
    {
        oldSize = tlsf::BlockSize(pointer);
        if (size <= SIZE_MAX - (alignment - 1))
        {
            size_t roundedSize = (size + alignment - 1) & ~(alignment - 1);
            void* moved = tlsf::Reallocate(static_cast<tlsf::Handle>(pool->heap), pointer, roundedSize, alignment);
            if (moved != nullptr)
            {
                m_UsedBytes += tlsf::BlockSize(moved);
                UpdatePeak();
                m_UsedBytes -= oldSize;
                return moved;
            }
        }
    }
    else if (LargeAllocation* record = FindLarge(pointer, nullptr))
    {
        oldSize = record->requestedSize;
    }
    else
    {
        return nullptr;  // not ours: nothing to copy from
    }

    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}

template<class LowLevel>
bool DynamicHeapAllocator<LowLevel>::Owns(const void* pointer) const
{
    Lock lock(m_Mutex, LockForQuery());
    return FindPool(pointer) != nullptr || FindLarge(pointer, nullptr) != nullptr;
}

template<class LowLevel>
size_t DynamicHeapAllocator<LowLevel>::GetAllocationSize(const void* pointer) const
{
    Lock lock(m_Mutex, LockForQuery());
    if (FindPool(pointer) != nullptr)
        return tlsf::BlockSize(pointer);
    if (FindLarge(pointer, nullptr) != nullptr)
        return large_block::RequestedSize(pointer);
    return 0;
}

template<class LowLevel>
bool DynamicHeapAllocator<LowLevel>::VerifyIntegrity()
{
    Mutex::AutoLock lock(m_Mutex);
    bool consistent = true;
    const PoolList* lists[2] = { &m_SmallPools, &m_LargePools };
    for (const PoolList* list : lists)
    {
        for (const Pool* pool = list->sentinel.next; pool != &list->sentinel; pool = pool->next)
        {
            tlsf::Handle heap = static_cast<tlsf::Handle>(pool->heap);
            consistent = tlsf::Check(heap, pool->regionSize) && consistent;
            consistent = tlsf::WalkPool(heap, pool->regionSize, nullptr, nullptr) && consistent;
        }
    }
    return consistent;
}

template<class LowLevel>
int DynamicHeapAllocator<LowLevel>::GetPoolCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    const PoolList* lists[2] = { &m_SmallPools, &m_LargePools };
    for (const PoolList* list : lists)
        for (const Pool* pool = list->sentinel.next; pool != &list->sentinel; pool = pool->next)
            ++count;
    return count;
}

template<class LowLevel>
typename DynamicHeapAllocator<LowLevel>::Pool* DynamicHeapAllocator<LowLevel>::FindPool(const void* pointer) const
{
    const char* p = static_cast<const char*>(pointer);
    const PoolList* lists[2] = { &m_SmallPools, &m_LargePools };
    for (const PoolList* list : lists)
        for (Pool* pool = list->sentinel.next; pool != &list->sentinel; pool = pool->next)
            if (p >= pool->region && p < pool->region + pool->regionSize)
                return pool;
    return nullptr;
}

template<class LowLevel>
typename DynamicHeapAllocator<LowLevel>::LargeAllocation*
DynamicHeapAllocator<LowLevel>::FindLarge(const void* pointer, LargeAllocation** previous) const
{
    LargeAllocation* before = nullptr;
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; before = record, record = record->next)
    {
        if (record->pointer == pointer)
        {
            if (previous != nullptr)
                *previous = before;
            return record;
        }
    }
    return nullptr;
}

template<class LowLevel>
void DynamicHeapAllocator<LowLevel>::LinkFront(PoolList& list, Pool* pool)
{
    pool->previous = &list.sentinel;
    pool->next = list.sentinel.next;
    list.sentinel.next->previous = pool;
    list.sentinel.next = pool;
}

template<class LowLevel>
void DynamicHeapAllocator<LowLevel>::Unlink(Pool* pool)
{
    pool->previous->next = pool->next;
    pool->next->previous = pool->previous;
}

template<class LowLevel>
void DynamicHeapAllocator<LowLevel>::UpdatePeak()
{
    if (m_UsedBytes > m_PeakUsedBytes)
        m_PeakUsedBytes = m_UsedBytes;
}

template<class LowLevel>
bool DynamicHeapAllocator<LowLevel>::LockForQuery() const
{
    return m_UseLocking || !Thread::CurrentThreadIsMainThread();
}
