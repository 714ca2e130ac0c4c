#pragma once
// Member definitions of MorvaDefaultAllocator<LowLevel>. Include where a new LowLevel is
// instantiated (the system one is compiled in MorvaDefaultAllocator.cpp).

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/LargeBlockHeader.h"
#include "Runtime/Core/Memory/MorvaDefaultAllocator.h"

namespace default_allocator
{
    // Tables come zero-filled; a count times size product that overflows is refused.
    template<class LowLevel>
    void* AllocateZeroed(size_t count, size_t elementSize)
    {
        if (elementSize != 0 && count > SIZE_MAX / elementSize)
        {
            LogMessage("Overflow in memory allocator.", 0, "", 0, kLogModeError | kLogModeFatal);
            return nullptr;
        }
        void* memory = LowLevel::Malloc(count * elementSize);
        if (memory != nullptr)
            memset(memory, 0, count * elementSize);
        return memory;
    }

    inline void LogWindowsExhausted()
    {
        LogMessage("Using memoryadresses from more that 16GB of memory", 0, "", 0, kLogModeError);
    }

    // What the heap's statistics queries add up.
    struct PendingDeltas
    {
        int64_t used, count, reserved, highWater;
    };
}

// 1 or 0, or -1 when tables changed meanwhile or the side set must be asked (the caller
// then looks under the mutex). With a thread cache, the tables found are remembered with
// the generation they were found in (ThreadBlockCache::lookupGeneration): an address in a
// remembered 8 KiB range needs one table read, in a remembered 256 KiB range two, in a
// remembered 32 MiB range three. Entries made while tables change are never used: the
// generation has moved on by then.
template<class LowLevel>
inline int MorvaDefaultAllocator<LowLevel>::IsRegisteredLockFree(uintptr_t address, ThreadBlockCache* cache) const
{
    using namespace default_allocator;
    const uint32_t generation = Acquire(m_Route.tableGeneration);
    if ((generation & 1) != 0)
        return -1;
    const Level4* l4;
    if (cache == nullptr)
    {
        const Window* window = FindWindow(address);
        const Level1* l1 = window ? Acquire(window->table) : nullptr;
        const Level2* l2 = l1 ? Acquire(l1->children[Index1(address)]) : nullptr;
        const Level3* l3 = l2 ? Acquire(l2->children[Index2(address)]) : nullptr;
        l4 = l3 ? Acquire(l3->children[Index3(address)]) : nullptr;
    }
    else
    {
        if (cache->lookupGeneration != generation)
            ForgetLookups(*cache, generation);
        const unsigned narrow = LookupEntry<ThreadBlockCache::kNarrowLookups>(address >> 13);
        if (cache->lookupRanges[narrow] == address >> 13)
        {
            l4 = static_cast<const Level4*>(cache->lookupTables[narrow]);
        }
        else
        {
            const unsigned entry = LookupEntry<ThreadBlockCache::kWideLookups>(address >> 18);
            const Level3* l3;
            if (cache->lookupWideRanges[entry] == address >> 18)
            {
                l3 = static_cast<const Level3*>(cache->lookupWideTables[entry]);
            }
            else
            {
                const Level2* l2;
                const unsigned region = LookupEntry<ThreadBlockCache::kRegionLookups>(address >> 25);
                if (cache->lookupRegions[region] == address >> 25)
                {
                    l2 = static_cast<const Level2*>(cache->lookupRegionTables[region]);
                }
                else
                {
                    const Window* window = FindWindow(address);
                    const Level1* l1 = window ? Acquire(window->table) : nullptr;
                    l2 = l1 ? Acquire(l1->children[Index1(address)]) : nullptr;
                    if (l2 != nullptr)
                    {
                        cache->lookupRegions[region] = address >> 25;
                        cache->lookupRegionTables[region] = l2;
                    }
                }
                l3 = l2 ? Acquire(l2->children[Index2(address)]) : nullptr;
                if (l3 != nullptr)
                {
                    cache->lookupWideRanges[entry] = address >> 18;
                    cache->lookupWideTables[entry] = l3;
                }
            }
            l4 = l3 ? Acquire(l3->children[Index3(address)]) : nullptr;
            if (l4 != nullptr)
            {
                cache->lookupRanges[narrow] = address >> 13;
                cache->lookupTables[narrow] = l4;
            }
        }
    }
    const int answer = l4 != nullptr && (Acquire(l4->words[Index4(address)]) & BitOf(address)) != 0 ? 1 : 0;
    if (answer == 0 && Acquire(m_SideSetCount) != 0)
        return -1;
    return Acquire(m_Route.tableGeneration) == generation ? answer : -1;
}

template<class LowLevel>
struct MorvaDefaultAllocator<LowLevel>::Totals
{
    size_t used, reserved, peak, bookkeeping;
    int count;
};

template<class LowLevel>
MorvaDefaultAllocator<LowLevel>::MorvaDefaultAllocator(const char* name, bool threadCaches, size_t reserveBytes)
    : BaseAllocator(name)
    , m_Route()
    , m_TableBytes(0)
    , m_SideSet(m_SideSetInline)
    , m_SideSetCount(0)
    , m_SideSetCapacity(kSideSetInlineCapacity)
    , m_SideSetReservations(0)
    , m_WindowsExhaustedLogged(false)
    , m_ReserveLimit(reserveBytes)
    , m_ReserveBytes(0)
{
    memset(m_Windows, 0, sizeof(m_Windows));
    memset(m_SideSetInline, 0, sizeof(m_SideSetInline));
    memset(m_RetiredTables, 0, sizeof(m_RetiredTables));
    memset(m_Shared, 0, sizeof(m_Shared));
    if (threadCaches)
        EnableThreadCaches();
    m_Route.cacheSlot = GetCacheSlot();
    m_Route.owner = this;
}

// Live blocks stay with whoever holds them; parked blocks go back to the system, and the
// tables go.
template<class LowLevel>
MorvaDefaultAllocator<LowLevel>::~MorvaDefaultAllocator()
{
    using namespace default_allocator;
    if (HasThreadCaches())
        DetachAllThreads();
    Mutex::AutoLock lock(m_Mutex);
    for (CacheList& list : m_Shared)
    {
        for (void* block = list.head; block != nullptr;)
        {
            void* next = block_cache::NextOf(block);
            LowLevel::Free(static_cast<char*>(block) - kCachedOffset);
            block = next;
        }
        list = CacheList();
    }
    for (Window& window : m_Windows)
    {
        Level1* l1 = window.table;
        if (l1 == nullptr)
            continue;
        for (Level2* l2 : l1->children)
        {
            if (l2 == nullptr)
                continue;
            for (Level3* l3 : l2->children)
            {
                if (l3 == nullptr)
                    continue;
                for (Level4* l4 : l3->children)
                    if (l4 != nullptr)
                        LowLevel::Free(l4);
                LowLevel::Free(l3);
            }
            LowLevel::Free(l2);
        }
        LowLevel::Free(l1);
        window.table = nullptr;
    }
    for (RetiredTables& retired : m_RetiredTables)
    {
        for (size_t i = 0; i < retired.count; ++i)
            LowLevel::Free(retired.tables[i]);
        LowLevel::Free(retired.tables);
        retired = RetiredTables();
    }
    if (m_SideSet != m_SideSetInline)
        LowLevel::Free(m_SideSet);
    m_BookkeepingBytes = 0;
    m_TableBytes = 0;
}

// [SECTION] System blocks
// With thread caches every cached size gets a block of its class size, so that any block
// of a class can serve any request of it.
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::AllocateSystemBlock(size_t size, size_t alignment)
{
    if (size > SIZE_MAX - alignment - 7)
        return nullptr;
    size_t room = size;
    if (HasThreadCaches() && size <= block_cache::kMaxCachedSize)
        room = block_cache::ClassSize(block_cache::ClassOf(size));
    void* block = LowLevel::Malloc(large_block::BlockBytes(room, alignment));
    if (block == nullptr)
        return nullptr;
    void* pointer = large_block::WriteHeader(block, size, alignment);

    bool logWindows = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (RegisterAddress((uintptr_t)pointer, &logWindows) != kRegistered)
            pointer = nullptr;
        else
            AddBlockStatistics(size);
    }
    if (logWindows)
        default_allocator::LogWindowsExhausted();
    if (pointer == nullptr)
        LowLevel::Free(block);
    return pointer;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::FreeSystemBlock(void* pointer)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!UnregisterAddress((uintptr_t)pointer))
            return;
        RemoveBlockStatistics(large_block::RequestedSize(pointer));
    }
    LowLevel::Free(large_block::BlockStart(pointer));
}

// A block that can wait in a cache: a cached size, the 16-byte start of alignment 16.
template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::IsCacheable(const void* pointer, size_t size) const
{
    return size <= block_cache::kMaxCachedSize && large_block::GapLength(pointer) == default_allocator::kCachedOffset - 8 &&
           ((uintptr_t)pointer & 15) == 0;
}

// [SECTION] Blocks
// The fast paths: a cached size on a thread whose cache serves this heap, with a block
// in the list (allocation) or a parkable block (release). Everything else is the slow
// path's, kept out of line so that these need no saved registers.
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::Allocate(size_t size, size_t alignment)
{
    if (__builtin_expect(alignment <= 16 && size <= block_cache::kMaxCachedSize && m_Route.cacheSlot >= 0, 1))
        if (void* pointer = default_allocator::TakeParked(m_Route, size))
            return pointer;
    return AllocateSlow(size, alignment);
}

template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::AllocateSlow(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;  // one bit per 16-byte granule
    if (alignment == 16 && size <= block_cache::kMaxCachedSize && HasThreadCaches())
    {
        if (ThreadBlockCache* cache = AttachedCache())
        {
            const uint32_t sizeClass = block_cache::ClassOf(size);
            ThreadBlockCache::List& list = cache->lists[sizeClass];
            void* pointer = list.head;
            if (pointer != nullptr)
            {
                list.head = block_cache::NextOf(pointer);
                default_allocator::SetListCount(list, list.count - 1);
            }
            else if ((pointer = Refill(*cache, sizeClass, size)) == nullptr)
            {
                return nullptr;
            }
            default_allocator::MakeLive(*cache, pointer, size);
            return pointer;
        }
    }
    return AllocateSystemBlock(size, alignment);
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::Deallocate(void* pointer)
{
    DeallocateIfOwned(pointer);
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::DeallocateIfOwned(void* pointer)
{
    if (pointer == nullptr)
        return true;
    if (__builtin_expect(m_Route.cacheSlot >= 0, 1) && default_allocator::ParkFreed(m_Route, pointer))
        return true;
    return DeallocateSlow(pointer);
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::DeallocateSlow(void* pointer)
{
    using namespace default_allocator;
    if (!HasThreadCaches())
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            if (!UnregisterAddress((uintptr_t)pointer))
                return false;
            RemoveBlockStatistics(large_block::RequestedSize(pointer));
        }
        LowLevel::Free(large_block::BlockStart(pointer));
        return true;
    }

    // The lock-free lookup remembers its tables in an attached cache for the next release.
    ThreadBlockCache& own = CurrentThreadBlockCache(GetCacheSlot());
    const int owned = IsRegisteredLockFree((uintptr_t)pointer, LoadCacheOwner(own) == this ? &own : nullptr);
    if (owned == 0 || (owned < 0 && !IsOwnAddress((uintptr_t)pointer)))
        return false;
    const uint64_t word = large_block::HeaderWord(pointer);
    // Freed twice: it waits in a cache already. (-debugallocator, which has no caches,
    // is the tool that reports these.)
    if (word == kCachedHeaderWord)
        return true;
    const size_t size = (size_t)(word >> 1);
    ThreadBlockCache* cache = IsCacheable(pointer, size) ? AttachedCache() : nullptr;
    if (cache == nullptr)
    {
        FreeSystemBlock(pointer);
        return true;
    }
    const uint32_t sizeClass = block_cache::ClassOf(size);
    SetHeaderWord(pointer, kCachedHeaderWord);
    ThreadBlockCache::List& list = cache->lists[sizeClass];
    block_cache::SetNext(pointer, list.head);
    list.head = pointer;
    SetOwn(cache->usedDelta, Own(cache->usedDelta) - (int64_t)size);
    SetListCount(list, list.count + 1);
    if (list.count > block_cache::ClassLimit(sizeClass))
        Drain(*cache, sizeClass);
    return true;
}

// The whole system block is resized; when the user pointer's offset in it changes, the
// data moves to the new offset. A block that was more aligned than the new request may
// hold its data past the end of a block sized for the new request: the block then stays
// large enough to move from. With thread caches, a block of a cached size keeps its place
// within its class and moves otherwise, so that class blocks keep their class size.
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    using namespace default_allocator;
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }
    if (alignment < 16)
        alignment = 16;
    if (size > SIZE_MAX - alignment - 7)
        return nullptr;

    if (HasThreadCaches())
    {
        if (!IsOwnAddress((uintptr_t)pointer) || large_block::HeaderWord(pointer) == kCachedHeaderWord)
            return nullptr;
        const size_t oldSize = large_block::RequestedSize(pointer);
        if (oldSize <= block_cache::kMaxCachedSize || size <= block_cache::kMaxCachedSize)
        {
            if (size <= block_cache::kMaxCachedSize && ((uintptr_t)pointer & (alignment - 1)) == 0 &&
                IsCacheable(pointer, oldSize) && block_cache::ClassOf(size) == block_cache::ClassOf(oldSize))
            {
                SetHeaderWord(pointer, (uint64_t)size * 2 | large_block::kGapFlag);
                Mutex::AutoLock lock(m_Mutex);
                m_UsedBytes += size - oldSize;
                if (m_UsedBytes > m_PeakUsedBytes)
                    m_PeakUsedBytes = m_UsedBytes;
                return pointer;
            }
            void* moved = Allocate(size, alignment);
            if (moved == nullptr)
                return nullptr;
            memcpy(moved, pointer, oldSize < size ? oldSize : size);
            DeallocateIfOwned(pointer);
            return moved;
        }
    }

    const uintptr_t oldAddress = (uintptr_t)pointer;
    size_t oldSize;
    size_t oldOffset;
    void* oldBlock;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Either address can always be recorded again, in the side set if no table can be
        // had: room for one more entry stays reserved while the lock is released.
        if (!IsRegistered(oldAddress) || !SideSetReserve(m_SideSetCount + m_SideSetReservations + 1))
            return nullptr;
        ++m_SideSetReservations;
        oldSize = large_block::RequestedSize(pointer);
        oldBlock = large_block::BlockStart(pointer);
        oldOffset = oldAddress - (uintptr_t)oldBlock;
        UnregisterAddress(oldAddress);
        RemoveBlockStatistics(oldSize);
    }

    const size_t kept = oldSize < size ? oldSize : size;
    size_t blockBytes = large_block::BlockBytes(size, alignment);
    if (blockBytes < oldOffset + kept)
        blockBytes = oldOffset + kept;
    char* block = static_cast<char*>(LowLevel::Realloc(oldBlock, blockBytes));

    bool logWindows = false;
    void* result;
    if (block == nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        --m_SideSetReservations;
        if (RegisterAddress(oldAddress, &logWindows) != kRegistered)
            SideSetInsert(oldAddress);
        AddBlockStatistics(oldSize);
        result = nullptr;
    }
    else
    {
        uintptr_t user = ((uintptr_t)block + 8 + alignment - 1) & ~(uintptr_t)(alignment - 1);
        if (user - (uintptr_t)block != oldOffset)
            memmove(reinterpret_cast<void*>(user), block + oldOffset, kept);
        result = large_block::WriteHeader(block, size, alignment);

        Mutex::AutoLock lock(m_Mutex);
        --m_SideSetReservations;
        if (RegisterAddress((uintptr_t)result, &logWindows) != kRegistered)
            SideSetInsert((uintptr_t)result);
        AddBlockStatistics(size);
    }
    if (logWindows)
        default_allocator::LogWindowsExhausted();
    return result;
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::Owns(const void* pointer) const
{
    if (!IsOwnAddress((uintptr_t)pointer))
        return false;
    // Our own block, so its header may be read: parked ones are not owned.
    return !HasThreadCaches() || large_block::HeaderWord(pointer) != default_allocator::kCachedHeaderWord;
}

template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::GetAllocationSize(const void* pointer) const
{
    return large_block::RequestedSize(pointer);
}

template<class LowLevel>
inline size_t MorvaDefaultAllocator<LowLevel>::GetSideSetCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_SideSetCount;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::AddBlockStatistics(size_t size)
{
    m_UsedBytes += size;
    m_BookkeepingBytes += default_allocator::kBlockBookkeeping;
    ++m_NumAllocations;
    if (m_UsedBytes > m_PeakUsedBytes)
        m_PeakUsedBytes = m_UsedBytes;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::RemoveBlockStatistics(size_t size)
{
    m_UsedBytes -= size;
    m_BookkeepingBytes -= default_allocator::kBlockBookkeeping;
    --m_NumAllocations;
}

// [SECTION] Thread caches
template<class LowLevel>
ThreadBlockCache* MorvaDefaultAllocator<LowLevel>::AttachedCache()
{
    ThreadBlockCache& cache = CurrentThreadBlockCache(GetCacheSlot());
    if (__builtin_expect(LoadCacheOwner(cache) == static_cast<ThreadBlockCacheOwner*>(this), 1))
        return &cache;
    return AttachCurrentThread() ? &cache : nullptr;
}

// Mutex held. The thread's pending figures join the heap's.
template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::FoldDeltas(ThreadBlockCache& cache)
{
    using namespace default_allocator;
    const size_t high = m_UsedBytes + (size_t)Own(cache.usedHighWater);
    if (Own(cache.usedHighWater) > 0 && high > m_PeakUsedBytes)
        m_PeakUsedBytes = high;
    m_UsedBytes += (size_t)Own(cache.usedDelta);
    SetOwn(cache.usedDelta, 0);
    SetOwn(cache.usedHighWater, 0);
}

// An empty list takes half a list from the thread's reserve, else from the shared blocks,
// else a few new system blocks; one of them is the answer, the rest wait in the list.
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::Refill(ThreadBlockCache& cache, uint32_t sizeClass, size_t size)
{
    using namespace default_allocator;
    ThreadBlockCache::List& list = cache.lists[sizeClass];
    const uint32_t limit = block_cache::ClassLimit(sizeClass);
    cache.drainStreak = 0;
    CountReserveEvent(cache);
    ThreadBlockCache::Reserve& reserve = cache.reserves[sizeClass];
    if (reserve.count != 0)
    {
        // Half a list from the thread's own reserve, in the order it was handed on, the
        // last batch first and aged blocks only after every fresh one: no lock, no system call.
        void* taken = nullptr;
        void* last = nullptr;
        uint32_t count = 0;
        uint32_t aged = 0;
        while (count < limit / 2)
        {
            void* block = reserve.fresh;
            if (block != nullptr)
            {
                reserve.fresh = block_cache::NextOf(block);
            }
            else if ((block = reserve.aged) != nullptr)
            {
                reserve.aged = block_cache::NextOf(block);
                ++aged;
            }
            else
            {
                break;
            }
            if (last == nullptr)
                taken = block;
            else
                block_cache::SetNext(last, block);
            last = block;
            ++count;
        }
        block_cache::SetNext(last, nullptr);
        reserve.agedCount -= aged;
        SetReserveCount(reserve, reserve.count - count);
        ReturnReserveRoom(count * block_cache::ClassSize(sizeClass));
        list.head = block_cache::NextOf(taken);
        SetListCount(list, count - 1);
        return taken;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        FoldDeltas(cache);
        CacheList& shared = m_Shared[sizeClass];
        if (shared.head != nullptr)
        {
            void* taken = shared.head;
            void* last = taken;
            uint32_t count = 1;
            while (count < limit / 2 && block_cache::NextOf(last) != nullptr)
            {
                last = block_cache::NextOf(last);
                ++count;
            }
            shared.head = block_cache::NextOf(last);
            shared.count -= count;
            block_cache::SetNext(last, nullptr);
            list.head = block_cache::NextOf(taken);
            SetListCount(list, count - 1);
            return taken;
        }
    }

    // New blocks join as parked ones (class size reserved); the caller makes one live.
    // A list's first batch is small, for threads that make few blocks of a class; later
    // ones fill it to half, as a refill from the shared lists does, so that a list swinging
    // around empty comes back here no more often than one swinging around full drains.
    const size_t classSize = block_cache::ClassSize(sizeClass);
    const uint32_t batch = list.systemRefills == 0 ? (limit / 8 > 1 ? limit / 8 : 1) : limit / 2;
    list.systemRefills = 1;
    void* made[block_cache::kMaxClassLimit / 2];
    uint32_t madeCount = 0;
    for (uint32_t i = 0; i < batch; ++i)
    {
        void* block = LowLevel::Malloc(large_block::BlockBytes(classSize, 16));
        if (block == nullptr)
            break;
        void* pointer = large_block::WriteHeader(block, size, 16);
        if ((uintptr_t)pointer - (uintptr_t)block != kCachedOffset)
        {
            // A system block that is not 16-byte aligned cannot be parked: it is served
            // alone, counted as a parked block that the caller makes live.
            LowLevel::Free(block);
            for (uint32_t j = 0; j < madeCount; ++j)
                LowLevel::Free(static_cast<char*>(made[j]) - kCachedOffset);
            void* alone = AllocateSystemBlock(size, 16);
            if (alone != nullptr)
            {
                Mutex::AutoLock lock(m_Mutex);
                m_UsedBytes -= size;
            }
            return alone;
        }
        made[madeCount++] = pointer;
    }
    if (madeCount == 0)
        return nullptr;

    bool logWindows = false;
    uint32_t registered = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (uint32_t i = 0; i < madeCount; ++i)
        {
            if (RegisterAddress((uintptr_t)made[i], &logWindows) != kRegistered)
                break;
            m_BookkeepingBytes += kBlockBookkeeping;
            ++m_NumAllocations;
            ++registered;
        }
    }
    if (logWindows)
        LogWindowsExhausted();
    for (uint32_t i = registered; i < madeCount; ++i)
        LowLevel::Free(static_cast<char*>(made[i]) - kCachedOffset);
    if (registered == 0)
        return nullptr;
    for (uint32_t i = 1; i < registered; ++i)
    {
        SetHeaderWord(made[i], kCachedHeaderWord);
        block_cache::SetNext(made[i], list.head);
        list.head = made[i];
        SetListCount(list, list.count + 1);
    }
    return made[0];
}

// An overfull list keeps half; the rest goes to the thread's reserve while the thread frees
// many blocks and the heap's cap has room, else back to the system; never to the shared
// lists: a thread whose list merely swings between empty and full would otherwise take
// blocks other threads freed, and blocks of many threads would come to share cache lines.
template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::Drain(ThreadBlockCache& cache, uint32_t sizeClass)
{
    using namespace default_allocator;
    CountReserveEvent(cache);
    const bool freeingMany = ++cache.drainStreak > kReserveStreak;
    ThreadBlockCache::List& list = cache.lists[sizeClass];
    const uint32_t keep = block_cache::ClassLimit(sizeClass) / 2;
    void* first = list.head;
    void* last = first;
    uint32_t moved = 1;
    while (moved < list.count - keep)
    {
        last = block_cache::NextOf(last);
        ++moved;
    }
    list.head = block_cache::NextOf(last);
    SetListCount(list, list.count - moved);

    if (freeingMany && TakeReserveRoom(moved * block_cache::ClassSize(sizeClass)))
    {
        ThreadBlockCache::Reserve& reserve = cache.reserves[sizeClass];
        block_cache::SetNext(last, reserve.fresh);
        reserve.fresh = first;
        SetReserveCount(reserve, reserve.count + moved);
        return true;
    }
    block_cache::SetNext(last, nullptr);

    {
        Mutex::AutoLock lock(m_Mutex);
        FoldDeltas(cache);
        for (void* block = first; block != nullptr; block = block_cache::NextOf(block))
        {
            UnregisterAddress((uintptr_t)block);
            m_BookkeepingBytes -= kBlockBookkeeping;
            --m_NumAllocations;
        }
    }
    FreeReleased(&first, moved);
    return true;
}

// Mutex held: the shared list of a class keeps one list's worth (what ended threads left
// is scattered over their regions, and the threads that take it lose locality); what is
// beyond it leaves the tables and the statistics here, and is chained on *released for
// the system, which is called after the mutex is let go.
template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::ReleaseSharedExcess(uint32_t sizeClass, void** released, size_t& releasedCount)
{
    using namespace default_allocator;
    CacheList& shared = m_Shared[sizeClass];
    const size_t sharedLimit = block_cache::ClassLimit(sizeClass);
    while (shared.count > sharedLimit)
    {
        void* block = shared.head;
        shared.head = block_cache::NextOf(block);
        --shared.count;
        UnregisterAddress((uintptr_t)block);
        m_BookkeepingBytes -= kBlockBookkeeping;
        --m_NumAllocations;
        block_cache::SetNext(block, *released);
        *released = block;
        ++releasedCount;
    }
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::TakeReserveRoom(size_t bytes)
{
    size_t held = __atomic_load_n(&m_ReserveBytes, __ATOMIC_RELAXED);
    do
    {
        if (bytes > m_ReserveLimit - held)
            return false;
    } while (!__atomic_compare_exchange_n(&m_ReserveBytes, &held, held + bytes, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED));
    return true;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::ReturnReserveRoom(size_t bytes)
{
    __atomic_fetch_sub(&m_ReserveBytes, bytes, __ATOMIC_RELAXED);
}

template<class LowLevel>
inline void MorvaDefaultAllocator<LowLevel>::CountReserveEvent(ThreadBlockCache& cache)
{
    if (++cache.reserveEvents >= default_allocator::kReserveAgeEvents)
        AgeReserves(cache);
}

// The end of an age: aged blocks leave the tables and the statistics and go back to the
// system, fresh ones turn aged.
template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::AgeReserves(ThreadBlockCache& cache)
{
    using namespace default_allocator;
    cache.reserveEvents = 0;
    bool anyAged = false;
    for (const ThreadBlockCache::Reserve& reserve : cache.reserves)
        anyAged |= reserve.aged != nullptr;
    void* released = nullptr;
    size_t releasedCount = 0;
    if (anyAged)
    {
        Mutex::AutoLock lock(m_Mutex);
        FoldDeltas(cache);
        for (uint32_t sizeClass = 0; sizeClass < block_cache::kClassCount; ++sizeClass)
        {
            ThreadBlockCache::Reserve& reserve = cache.reserves[sizeClass];
            for (void* block = reserve.aged; block != nullptr;)
            {
                void* next = block_cache::NextOf(block);
                UnregisterAddress((uintptr_t)block);
                m_BookkeepingBytes -= kBlockBookkeeping;
                --m_NumAllocations;
                block_cache::SetNext(block, released);
                released = block;
                ++releasedCount;
                block = next;
            }
            ReturnReserveRoom((size_t)reserve.agedCount * block_cache::ClassSize(sizeClass));
            SetReserveCount(reserve, reserve.count - reserve.agedCount);
            reserve.aged = nullptr;
            reserve.agedCount = 0;
        }
    }
    for (ThreadBlockCache::Reserve& reserve : cache.reserves)
    {
        reserve.aged = reserve.fresh;
        reserve.agedCount = reserve.count;
        reserve.fresh = nullptr;
    }
    FreeReleased(&released, releasedCount);
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::FreeReleased(void** blocks, size_t count)
{
    void* block = *blocks;
    for (size_t i = 0; i < count && block != nullptr; ++i)
    {
        void* next = block_cache::NextOf(block);
        LowLevel::Free(static_cast<char*>(block) - default_allocator::kCachedOffset);
        block = next;
    }
    *blocks = nullptr;
}

// Registry lock held (the cache's thread ends, detaches, or the heap goes): every list and
// reserve joins the shared blocks.
template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::ReleaseCache(ThreadBlockCache& cache)
{
    void* released = nullptr;
    size_t releasedCount = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        FoldDeltas(cache);
        for (uint32_t sizeClass = 0; sizeClass < block_cache::kClassCount; ++sizeClass)
        {
            ThreadBlockCache::List& list = cache.lists[sizeClass];
            while (void* block = list.head)
            {
                list.head = block_cache::NextOf(block);
                CacheList& shared = m_Shared[sizeClass];
                block_cache::SetNext(block, shared.head);
                shared.head = block;
                ++shared.count;
            }
            default_allocator::SetListCount(list, 0);
            ThreadBlockCache::Reserve& reserve = cache.reserves[sizeClass];
            if (reserve.count != 0)
            {
                CacheList& shared = m_Shared[sizeClass];
                void* const chains[2] = { reserve.fresh, reserve.aged };
                for (void* chain : chains)
                {
                    while (void* block = chain)
                    {
                        chain = block_cache::NextOf(block);
                        block_cache::SetNext(block, shared.head);
                        shared.head = block;
                        ++shared.count;
                    }
                }
                ReturnReserveRoom((size_t)reserve.count * block_cache::ClassSize(sizeClass));
                reserve = ThreadBlockCache::Reserve();
            }
            ReleaseSharedExcess(sizeClass, &released, releasedCount);
        }
    }
    FreeReleased(&released, releasedCount);
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::DetachThread()
{
    DetachCurrentThread();
}

// The heap's figures and every thread's pending deltas and parked blocks, read under both
// locks, so that no fold or hand-back moves anything halfway. m_NumAllocations counts the
// blocks held from the system, live or parked. Parked blocks are the caches' business, not
// allocations: the figures count live blocks only (each its size + 23 reserved, 23 of
// bookkeeping) and the tables that hold at least one live block.
template<class LowLevel>
typename MorvaDefaultAllocator<LowLevel>::Totals MorvaDefaultAllocator<LowLevel>::SumStatistics() const
{
    using namespace default_allocator;
    int64_t pendingUsed = 0, highWater = 0;
    size_t parked = 0, parkedBytes = 0;
    RegistryLock registry;
    Mutex::AutoLock lock(m_Mutex);
    for (const ThreadBlockCache* cache = FirstAttachedCache(); cache != nullptr; cache = cache->next)
    {
        pendingUsed += Own(cache->usedDelta);
        highWater += Own(cache->usedHighWater);
        for (uint32_t sizeClass = 0; sizeClass < block_cache::kClassCount; ++sizeClass)
        {
            const uint32_t count = ListCount(cache->lists[sizeClass]) + ReserveCount(cache->reserves[sizeClass]);
            parked += count;
            parkedBytes += (size_t)count * block_cache::ClassSize(sizeClass);
        }
    }
    for (uint32_t sizeClass = 0; sizeClass < block_cache::kClassCount; ++sizeClass)
    {
        parked += m_Shared[sizeClass].count;
        parkedBytes += m_Shared[sizeClass].count * block_cache::ClassSize(sizeClass);
    }
    const size_t held = (size_t)m_NumAllocations;
    if (parked > held)
        parked = held;  // list counts read while their threads move blocks
    const size_t live = held - parked;
    Totals totals;
    totals.used = m_UsedBytes + (size_t)pendingUsed;
    totals.count = (int)live;
    totals.reserved = totals.used + live * kBlockBookkeeping;
    // m_BookkeepingBytes holds 23 per held block, every table and the side set.
    const size_t tableBytes = parked == 0 ? m_TableBytes : TableBytesOfLiveBlocks();
    totals.bookkeeping = m_BookkeepingBytes - m_TableBytes - parked * kBlockBookkeeping + tableBytes;
    totals.peak = m_PeakUsedBytes;
    const size_t high = m_UsedBytes + (size_t)highWater;
    if (highWater > 0 && high > totals.peak)
        totals.peak = high;
    if (totals.used > totals.peak)
        totals.peak = totals.used;
    return totals;
}

// Mutex held: the bytes of the tables on the path of at least one live block. A level-4
// table is asked until its first live block, so the walk reads each table once and at
// most each parked block's header besides.
template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::TableBytesOfLiveBlocks() const
{
    using namespace default_allocator;
    size_t bytes = 0;
    for (const Window& window : m_Windows)
    {
        const Level1* l1 = window.table;
        if (l1 == nullptr)
            continue;
        bool l1Live = false;
        const uintptr_t windowBase = (uintptr_t)((uint64_t)window.tag << 32);
        for (unsigned i1 = 0; i1 < 128; ++i1)
        {
            const Level2* l2 = l1->children[i1];
            if (l2 == nullptr)
                continue;
            bool l2Live = false;
            for (unsigned i2 = 0; i2 < 128; ++i2)
            {
                const Level3* l3 = l2->children[i2];
                if (l3 == nullptr)
                    continue;
                bool l3Live = false;
                for (unsigned i3 = 0; i3 < 32; ++i3)
                {
                    const Level4* l4 = l3->children[i3];
                    if (l4 == nullptr)
                        continue;
                    const uintptr_t base = windowBase | (uintptr_t)i1 << 25 | (uintptr_t)i2 << 18 | (uintptr_t)i3 << 13;
                    bool l4Live = false;
                    for (unsigned i4 = 0; i4 < 16 && !l4Live; ++i4)
                    {
                        for (uint32_t bits = (uint32_t)l4->words[i4]; bits != 0 && !l4Live; bits &= bits - 1)
                            l4Live = !IsParked(base | (uintptr_t)i4 << 9 | (uintptr_t)__builtin_ctz(bits) << kGranuleShift);
                    }
                    if (l4Live)
                    {
                        bytes += sizeof(Level4);
                        l3Live = true;
                    }
                }
                if (l3Live)
                {
                    bytes += sizeof(Level3);
                    l2Live = true;
                }
            }
            if (l2Live)
            {
                bytes += sizeof(Level2);
                l1Live = true;
            }
        }
        if (l1Live)
            bytes += sizeof(Level1);
    }
    return bytes;
}

template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::GetUsedBytes() const { return SumStatistics().used; }
template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::GetReservedBytes() const { return SumStatistics().reserved; }
template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::GetPeakUsedBytes() const { return SumStatistics().peak; }
template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::GetBookkeepingBytes() const { return SumStatistics().bookkeeping; }
template<class LowLevel>
int MorvaDefaultAllocator<LowLevel>::GetAllocationCount() const { return SumStatistics().count; }

template<class LowLevel>
inline size_t MorvaDefaultAllocator<LowLevel>::GetSharedCachedBlockCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (const CacheList& list : m_Shared)
        count += list.count;
    return count;
}

template<class LowLevel>
inline size_t MorvaDefaultAllocator<LowLevel>::GetCurrentThreadCachedBlockCount() const
{
    if (!HasThreadCaches())
        return 0;
    const ThreadBlockCache& cache = CurrentThreadBlockCache(GetCacheSlot());
    if (LoadCacheOwner(cache) != static_cast<const ThreadBlockCacheOwner*>(this))
        return 0;
    size_t count = 0;
    for (const ThreadBlockCache::List& list : cache.lists)
        count += list.count;
    for (const ThreadBlockCache::Reserve& reserve : cache.reserves)
        count += reserve.count;
    return count;
}

// [SECTION] Address tables
// Addresses below 4 GiB belong to window 0 while its tag is 0; a window claimed by
// another range never mixes in low addresses (their bits would alias). Tags are unique
// among the windows, so the last match is the only one.
template<class LowLevel>
const default_allocator::Window* MorvaDefaultAllocator<LowLevel>::FindWindow(uintptr_t address) const
{
    using namespace default_allocator;
    const uint32_t tag = WindowTag(address);
    if (tag == 0)
        return Acquire(m_Windows[0].tag) == 0 ? &m_Windows[0] : nullptr;
    for (size_t i = kWindowCount; i-- > 0;)
        if (Acquire(m_Windows[i].tag) == tag)
            return &m_Windows[i];
    return nullptr;
}

template<class LowLevel>
default_allocator::Window* MorvaDefaultAllocator<LowLevel>::ClaimWindow(uintptr_t address)
{
    using namespace default_allocator;
    if (const Window* window = FindWindow(address))
        return const_cast<Window*>(window);
    const uint32_t tag = WindowTag(address);
    if (tag == 0)
    {
        if (m_Windows[0].table != nullptr)
            return nullptr;
        Release(m_Windows[0].tag, 0u);
        return &m_Windows[0];
    }
    for (Window& window : m_Windows)
    {
        if (window.table == nullptr)
        {
            Release(window.tag, tag);
            return &window;
        }
    }
    return nullptr;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::BeginTableChange()
{
    __atomic_fetch_add(&m_Route.tableGeneration, 1, __ATOMIC_ACQ_REL);
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::EndTableChange()
{
    __atomic_fetch_add(&m_Route.tableGeneration, 1, __ATOMIC_RELEASE);
}

template<class LowLevel>
typename MorvaDefaultAllocator<LowLevel>::RegisterResult MorvaDefaultAllocator<LowLevel>::RegisterAddress(uintptr_t address,
                                                                                                         bool* logWindows)
{
    using namespace default_allocator;
    Window* window = const_cast<Window*>(FindWindow(address));
    Level1* l1 = window != nullptr ? window->table : nullptr;
    Level2* l2 = l1 != nullptr ? l1->children[Index1(address)] : nullptr;
    Level3* l3 = l2 != nullptr ? l2->children[Index2(address)] : nullptr;
    Level4* l4 = l3 != nullptr ? l3->children[Index3(address)] : nullptr;
    if (l4 == nullptr)
    {
        // Tables are linked: lock-free lookups running meanwhile look again.
        BeginTableChange();
        RegisterResult result = kRegistered;
        if ((window = ClaimWindow(address)) == nullptr)
        {
            if (!m_WindowsExhaustedLogged)
            {
                m_WindowsExhaustedLogged = true;
                *logWindows = true;
            }
            result = SideSetInsert(address) ? kRegistered : kNoTable;
            EndTableChange();
            return result;
        }
        if ((l1 = window->table) == nullptr)
        {
            if ((l1 = static_cast<Level1*>(AllocateTable(0, sizeof(Level1)))) == nullptr)
                result = kNoTable;
            else
                Release(window->table, l1);
        }
        if (result == kRegistered && (l2 = l1->children[Index1(address)]) == nullptr)
        {
            if ((l2 = static_cast<Level2*>(AllocateTable(1, sizeof(Level2)))) == nullptr)
                result = kNoTable;
            else
            {
                Release(l1->children[Index1(address)], l2);
                ++l1->count;
            }
        }
        if (result == kRegistered && (l3 = l2->children[Index2(address)]) == nullptr)
        {
            if ((l3 = static_cast<Level3*>(AllocateTable(2, sizeof(Level3)))) == nullptr)
                result = kNoTable;
            else
            {
                Release(l2->children[Index2(address)], l3);
                ++l2->count;
            }
        }
        if (result == kRegistered && (l4 = l3->children[Index3(address)]) == nullptr)
        {
            if ((l4 = static_cast<Level4*>(AllocateTable(3, sizeof(Level4)))) == nullptr)
                result = kNoTable;
            else
            {
                Release(l3->children[Index3(address)], l4);
                ++l3->count;
            }
        }
        if (result != kRegistered)
        {
            ReleaseEmptyTables(window, address);
            EndTableChange();
            return result;
        }
        EndTableChange();
    }

    uint64_t& word = l4->words[Index4(address)];
    const uint64_t bit = BitOf(address);
    if ((word & bit) == 0)
    {
        Release(word, word | bit);
        ++l4->count;
    }
    return kRegistered;
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::UnregisterAddress(uintptr_t address)
{
    using namespace default_allocator;
    if (const Window* found = FindWindow(address))
    {
        Window* window = const_cast<Window*>(found);
        Level1* l1 = window->table;
        Level2* l2 = l1 ? l1->children[Index1(address)] : nullptr;
        Level3* l3 = l2 ? l2->children[Index2(address)] : nullptr;
        Level4* l4 = l3 ? l3->children[Index3(address)] : nullptr;
        if (l4 != nullptr)
        {
            uint64_t& word = l4->words[Index4(address)];
            const uint64_t bit = BitOf(address);
            if ((word & bit) != 0)
            {
                Release(word, word & ~bit);
                if (--l4->count == 0)
                {
                    BeginTableChange();
                    ReleaseEmptyTables(window, address);
                    EndTableChange();
                }
                return true;
            }
        }
    }
    return m_SideSetCount != 0 && SideSetErase(address);
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::IsRegistered(uintptr_t address) const
{
    using namespace default_allocator;
    if (const Window* window = FindWindow(address))
    {
        const Level1* l1 = window->table;
        const Level2* l2 = l1 ? l1->children[Index1(address)] : nullptr;
        const Level3* l3 = l2 ? l2->children[Index2(address)] : nullptr;
        const Level4* l4 = l3 ? l3->children[Index3(address)] : nullptr;
        if (l4 != nullptr && (l4->words[Index4(address)] & BitOf(address)) != 0)
            return true;
    }
    return m_SideSetCount != 0 && SideSetContains(address);
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::IsOwnAddress(uintptr_t address) const
{
    const int answer = IsRegisteredLockFree(address, nullptr);
    if (answer >= 0)
        return answer != 0;
    Mutex::AutoLock lock(m_Mutex);
    return IsRegistered(address);
}

// Releases the tables on the address's path that became empty, bottom up; the window
// keeps its tag. Inside a table change.
template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::ReleaseEmptyTables(default_allocator::Window* window, uintptr_t address)
{
    using namespace default_allocator;
    Level1* l1 = window->table;
    if (l1 == nullptr)
        return;
    Level2* l2 = l1->children[Index1(address)];
    if (l2 != nullptr)
    {
        Level3* l3 = l2->children[Index2(address)];
        if (l3 != nullptr)
        {
            Level4* l4 = l3->children[Index3(address)];
            if (l4 != nullptr && l4->count == 0)
            {
                Release(l3->children[Index3(address)], (Level4*)nullptr);
                FreeTable(3, l4, sizeof(Level4));
                --l3->count;
            }
            if (l3->count == 0)
            {
                Release(l2->children[Index2(address)], (Level3*)nullptr);
                FreeTable(2, l3, sizeof(Level3));
                --l2->count;
            }
        }
        if (l2->count == 0)
        {
            Release(l1->children[Index1(address)], (Level2*)nullptr);
            FreeTable(1, l2, sizeof(Level2));
            --l1->count;
        }
    }
    if (l1->count == 0)
    {
        Release(window->table, (Level1*)nullptr);
        FreeTable(0, l1, sizeof(Level1));
    }
}

// A released table is all zeros again, so it is kept for the next path that needs one:
// blocks that come and go in a range of their own then cost no system calls, and a
// lock-free lookup still reading it reads valid memory. Bookkeeping counts the tables in
// use.
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::AllocateTable(int level, size_t bytes)
{
    default_allocator::RetiredTables& retired = m_RetiredTables[level];
    void* table = nullptr;
    if (retired.count > 0)
        table = retired.tables[--retired.count];
    else
        table = default_allocator::AllocateZeroed<LowLevel>(1, bytes);
    if (table != nullptr)
    {
        m_BookkeepingBytes += bytes;
        m_TableBytes += bytes;
    }
    return table;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::FreeTable(int level, void* table, size_t bytes)
{
    m_BookkeepingBytes -= bytes;
    m_TableBytes -= bytes;
    default_allocator::RetiredTables& retired = m_RetiredTables[level];
    if (retired.count == retired.capacity)
    {
        const size_t capacity = retired.capacity == 0 ? 16 : retired.capacity * 2;
        void** grown = static_cast<void**>(LowLevel::Malloc(capacity * sizeof(void*)));
        if (grown == nullptr)
        {
            // No room to keep it: a lookup may still read it, so it is left to leak
            // rather than freed under the reader.
            return;
        }
        if (retired.count > 0)
            memcpy(grown, retired.tables, retired.count * sizeof(void*));
        LowLevel::Free(retired.tables);
        retired.tables = grown;
        retired.capacity = capacity;
    }
    retired.tables[retired.count++] = table;
}

// [SECTION] Side set (under m_Mutex)
template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::SideSetReserve(size_t count)
{
    if (count <= m_SideSetCapacity)
        return true;
    size_t capacity = m_SideSetCapacity * 2;
    if (capacity < count)
        capacity = count;
    uintptr_t* grown = static_cast<uintptr_t*>(LowLevel::Malloc(capacity * sizeof(uintptr_t)));
    if (grown == nullptr)
        return false;
    memcpy(grown, m_SideSet, m_SideSetCount * sizeof(uintptr_t));
    if (m_SideSet != m_SideSetInline)
    {
        m_BookkeepingBytes -= m_SideSetCapacity * sizeof(uintptr_t);
        LowLevel::Free(m_SideSet);
    }
    m_BookkeepingBytes += capacity * sizeof(uintptr_t);
    m_SideSet = grown;
    m_SideSetCapacity = capacity;
    return true;
}

namespace default_allocator
{
    // First index whose entry is not below address.
    inline size_t LowerBound(const uintptr_t* entries, size_t count, uintptr_t address)
    {
        size_t low = 0, high = count;
        while (low < high)
        {
            size_t middle = low + (high - low) / 2;
            if (entries[middle] < address)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::SideSetInsert(uintptr_t address)
{
    size_t at = default_allocator::LowerBound(m_SideSet, m_SideSetCount, address);
    if (at < m_SideSetCount && m_SideSet[at] == address)
        return true;
    if (!SideSetReserve(m_SideSetCount + m_SideSetReservations + 1))
        return false;
    memmove(m_SideSet + at + 1, m_SideSet + at, (m_SideSetCount - at) * sizeof(uintptr_t));
    m_SideSet[at] = address;
    default_allocator::Release(m_SideSetCount, m_SideSetCount + 1);
    return true;
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::SideSetErase(uintptr_t address)
{
    size_t at = default_allocator::LowerBound(m_SideSet, m_SideSetCount, address);
    if (at >= m_SideSetCount || m_SideSet[at] != address)
        return false;
    memmove(m_SideSet + at, m_SideSet + at + 1, (m_SideSetCount - at - 1) * sizeof(uintptr_t));
    default_allocator::Release(m_SideSetCount, m_SideSetCount - 1);
    if (m_SideSetCount == 0 && m_SideSet != m_SideSetInline && m_SideSetReservations <= kSideSetInlineCapacity)
    {
        m_BookkeepingBytes -= m_SideSetCapacity * sizeof(uintptr_t);
        LowLevel::Free(m_SideSet);
        m_SideSet = m_SideSetInline;
        m_SideSetCapacity = kSideSetInlineCapacity;
    }
    return true;
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::SideSetContains(uintptr_t address) const
{
    size_t at = default_allocator::LowerBound(m_SideSet, m_SideSetCount, address);
    return at < m_SideSetCount && m_SideSet[at] == address;
}
