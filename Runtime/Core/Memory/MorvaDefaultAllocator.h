#pragma once
// [SECTION] The general heap: system blocks with a size header, plus an address bitmap.
// Every live user pointer sets one bit in a four-level radix tree over the low 32 bits of
// its address (one bit per 16-byte granule), so Owns never touches the block itself:
// the manager asks every listed allocator in turn when a pointer comes without its label.
//
//   level 1  bits 25-31  128 children + count  1032 bytes   one per 4 GiB window
//   level 2  bits 18-24  128 children + count  1032 bytes   covers 32 MiB
//   level 3  bits 13-17   32 children + count   264 bytes   covers 256 KiB
//   level 4  bits  9-12   16 bit words + count  136 bytes   covers 8 KiB, bit = bits 4-8
//
// A level-4 count is its number of live addresses, the others count their children: a
// table is released as soon as it has nothing below it, and an allocation touches one
// count, not four.
//
// Five windows hold the upper 32 bits of the addresses they cover; addresses below 4 GiB
// use window 0. Blocks whose window finds no room (a sixth distinct 4 GiB range) are
// kept in a small side set instead, logged once per allocator.
//
// Statistics per block: used += size, bookkeeping += 23 (alignment + 7 bytes of header
// room), reserved += size + 23; tables add their sizes to bookkeeping.
//
// Ownership lookups take no lock: tables are linked and unlinked under the mutex within
// a generation count that is odd while they change, and a lookup that saw the count move
// looks again under the mutex. Released tables stay, zero-filled, for reuse until the heap
// goes, since a lookup may still be reading one.
//
// Thread caches (the memory manager's instances, ThreadBlockCache.h): a request of up to
// 4 KiB at alignment 16 gets a system block made for its size class. Freeing one parks it
// in the freeing thread's cache (header word kCachedHeaderWord, its bit still set); so does
// freeing a more aligned block of a cached size whose gap came out at 8 bytes, which is
// made for its class too and starts 16 bytes before its pointer like the others; a list
// that runs empty takes blocks from the thread's reserve, the shared lists or the system,
// an overfull one gives half back to the system, or, once the thread drained more than
// kReserveStreak lists without a refill between (it frees many blocks: an unload), hands
// it to the thread's reserve of the class while the heap's reserve cap allows. Reserved
// blocks stay parked and registered, so that a thread that freed many blocks and makes as
// many again (a load after an unload) takes neither the system allocator nor the mutex for
// them. A reserve serves its last batch first, and what waits unused through two ages of
// kReserveAgeEvents refills and drains goes back to the system. Lists that merely swing
// between empty and full (blocks of some sizes freed while others are made) keep giving
// their excess to the system, which reuses it, hot, for the other sizes: memory held back
// per class there spreads the live blocks over more lines and pages. The shared
// lists hold what caches of ending threads gave back, reserves included. A parked block is
// not owned, not used and not counted: the statistics count live blocks, and tables only
// while a live block is under them. Each thread keeps its delta of used bytes in its
// cache; the queries add the deltas and the parked blocks up, and a cache folds its delta
// into the heap whenever it takes the mutex. The peak is the heap's figure at each fold plus the thread's
// highest delta since the last, so it is exact on one thread and an upper bound on many.
//
// LowLevel: static Malloc/Realloc/Free (LowLevelAllocator.h). Members are defined in
// MorvaDefaultAllocator.inl; the system instance is compiled in MorvaDefaultAllocator.cpp.

#include <stdint.h>
#include <string.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LargeBlockHeader.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace default_allocator
{
    enum : size_t
    {
        kWindowCount = 5,
        kGranuleShift = 4,
        kBlockBookkeeping = 23,  // alignment (16) + 7: the header room of every block
        // What all threads of one heap keep in their reserves together, in class-size bytes.
        kDefaultReserveBytes = 4 << 20,
        // A thread's list refills and drains (all classes) between two agings of its reserves.
        kReserveAgeEvents = 1024,
        // Drains in a row (no refill between) after which a thread's drains go to its reserve.
        kReserveStreak = 8,
    };

    struct Level4
    {
        uint64_t words[16];  // the low 32 bits of each hold the granule bits
        size_t count;
    };
    struct Level3
    {
        Level4* children[32];
        size_t count;
    };
    struct Level2
    {
        Level3* children[128];
        size_t count;
    };
    struct Level1
    {
        Level2* children[128];
        size_t count;
    };
    static_assert(sizeof(Level1) == 1032 && sizeof(Level2) == 1032 && sizeof(Level3) == 264 && sizeof(Level4) == 136,
                  "table sizes are part of the bookkeeping figures");

    struct Window
    {
        uint32_t tag;  // upper 32 bits of the addresses covered (atomic)
        Level1* table;  // atomic
    };

    // Tables released while the heap lives are kept, zero-filled, and reused: lock-free
    // lookups may still be reading them.
    struct RetiredTables
    {
        void** tables;
        size_t count;
        size_t capacity;
    };

    struct CacheList
    {
        void* head;
        size_t count;
    };

    // A cached block's header word while it waits in a cache: no requested size has it.
    const uint64_t kCachedHeaderWord = ~(uint64_t)0;

    inline uint32_t WindowTag(uintptr_t address) { return (uint32_t)((uint64_t)address >> 32); }
    inline unsigned Index1(uintptr_t a) { return (unsigned)(a >> 25) & 127; }
    inline unsigned Index2(uintptr_t a) { return (unsigned)(a >> 18) & 127; }
    inline unsigned Index3(uintptr_t a) { return (unsigned)(a >> 13) & 31; }
    inline unsigned Index4(uintptr_t a) { return (unsigned)(a >> 9) & 15; }
    inline uint64_t BitOf(uintptr_t a) { return uint64_t(1) << ((a >> kGranuleShift) & 31); }

    // Table links, bit words and window fields are read without the lock: acquire loads
    // here, release stores under the mutex.
    template<class T>
    inline T Acquire(const T& field) { return __atomic_load_n(&field, __ATOMIC_ACQUIRE); }
    template<class T>
    inline void Release(T& field, T value) { __atomic_store_n(&field, value, __ATOMIC_RELEASE); }

    // A thread cache's own counters: written by its thread, summed by others.
    inline int64_t Own(const int64_t& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }
    inline void SetOwn(int64_t& field, int64_t value) { __atomic_store_n(&field, value, __ATOMIC_RELAXED); }

    // Cacheable blocks start 16 bytes before their user pointer: 4 gap bytes, the gap
    // length (8) and the header word.
    const size_t kCachedOffset = 16;

    // Atomic, because a statistics query reads the header words of parked and live blocks
    // while their threads move them in and out of their caches.
    inline void SetHeaderWord(void* pointer, uint64_t word)
    {
        __atomic_store_n(reinterpret_cast<uint64_t*>(static_cast<char*>(pointer) - 8), word, __ATOMIC_RELAXED);
    }
    inline bool IsParked(uintptr_t address)
    {
        return __atomic_load_n(reinterpret_cast<const uint64_t*>(address - 8), __ATOMIC_RELAXED) == kCachedHeaderWord;
    }
    inline uint32_t GapWord(const void* pointer)
    {
        uint32_t gap;
        memcpy(&gap, static_cast<const char*>(pointer) - 12, sizeof(gap));
        return gap;
    }
    inline void SetListCount(ThreadBlockCache::List& list, uint32_t count) { __atomic_store_n(&list.count, count, __ATOMIC_RELAXED); }
    inline uint32_t ListCount(const ThreadBlockCache::List& list) { return __atomic_load_n(&list.count, __ATOMIC_RELAXED); }
    inline void SetReserveCount(ThreadBlockCache::Reserve& reserve, uint32_t count) { __atomic_store_n(&reserve.count, count, __ATOMIC_RELAXED); }
    inline uint32_t ReserveCount(const ThreadBlockCache::Reserve& reserve) { return __atomic_load_n(&reserve.count, __ATOMIC_RELAXED); }

    // One register for the list's address, for the same reason as CurrentThreadBlockCache's:
    // the compiler would otherwise derive it again for the count's (atomic) store.
    inline ThreadBlockCache::List& ListOf(ThreadBlockCache& cache, uint32_t sizeClass)
    {
        ThreadBlockCache::List* list = &cache.lists[sizeClass];
        __asm__("" : "+r"(list));
        return *list;
    }

    // A parked block becomes live: its header, and the thread's used-bytes delta.
    inline void MakeLive(ThreadBlockCache& cache, void* pointer, size_t size)
    {
        SetHeaderWord(pointer, (uint64_t)size * 2 | large_block::kGapFlag);
        const int64_t used = Own(cache.usedDelta) + (int64_t)size;
        SetOwn(cache.usedDelta, used);
        if (used > Own(cache.usedHighWater))
            SetOwn(cache.usedHighWater, used);
    }

    // What the fast paths need of a heap with thread caches, on a cache line that only
    // table changes write. The memory manager keeps a pointer to it beside each label it
    // routes to such a heap, and takes the same paths inline.
    struct alignas(64) FastRoute
    {
        uint32_t tableGeneration;  // atomic: odd while tables are linked or unlinked
        int32_t cacheSlot;         // -1: no thread caches
        const ThreadBlockCacheOwner* owner;
    };

    // Allocation (size <= kMaxCachedSize, alignment <= 16, a heap with caches): a parked
    // block of the size's class from the calling thread's cache. Null: take the heap's
    // slow path.
    __attribute__((always_inline)) inline void* TakeParked(const FastRoute& route, size_t size)
    {
        ThreadBlockCache& cache = CurrentThreadBlockCache(route.cacheSlot);
        if (__builtin_expect(LoadCacheOwner(cache) != route.owner, 0))
            return nullptr;
        ThreadBlockCache::List& list = ListOf(cache, block_cache::ClassOf(size));
        void* pointer = list.head;
        if (__builtin_expect(pointer == nullptr, 0))
            return nullptr;
        list.head = block_cache::NextOf(pointer);
        SetListCount(list, list.count - 1);
        MakeLive(cache, pointer, size);
        return pointer;
    }

    // Release, once the block's level-4 table is known: a live block of a cached size goes
    // into the thread's list while the list has room. False, with nothing changed: take
    // the heap's full path (a pointer the heap does not own, a parked block, a full list).
    __attribute__((always_inline)) inline bool ParkOwned(const FastRoute& route, ThreadBlockCache& cache, void* pointer,
                                                         const Level4* l4, uint32_t generation)
    {
        const uintptr_t address = (uintptr_t)pointer;
        if ((Acquire(l4->words[Index4(address)]) & BitOf(address)) == 0 || Acquire(route.tableGeneration) != generation)
            return false;
        // Our own block: its header may be read. A parked one reads as too large. The word
        // of a live block with a gap is size * 2 + 1: with the flag flipped and rotated right
        // by one, a word without the flag reads as too large as well (one comparison).
        static_assert(large_block::kGapFlag == 1, "the flag is the word's low bit");
        const uint64_t flipped = large_block::HeaderWord(pointer) ^ large_block::kGapFlag;
        const uint64_t rotated = (flipped >> 1) | (flipped << 63);
        if (__builtin_expect(rotated > block_cache::kMaxCachedSize || GapWord(pointer) != kCachedOffset - 8 || (address & 15) != 0, 0))
            return false;
        const size_t size = (size_t)rotated;
        const uint32_t sizeClass = block_cache::ClassOf(size);
        ThreadBlockCache::List& list = ListOf(cache, sizeClass);
        const uint32_t count = list.count + 1;
        if (__builtin_expect(count > block_cache::ClassLimit(sizeClass), 0))
            return false;
        SetHeaderWord(pointer, kCachedHeaderWord);
        block_cache::SetNext(pointer, list.head);
        list.head = pointer;
        SetListCount(list, count);
        SetOwn(cache.usedDelta, Own(cache.usedDelta) - (int64_t)size);
        return true;
    }

    enum ParkAnswer : int
    {
        kNotParked = 0,
        kParked = 1,
        kAskWide = -1,  // the block's 8 KiB range is not remembered: ParkFreedWide decides
    };

    // Release (a heap with caches) of a block whose 8 KiB range the calling thread's
    // recent table lookups remember. Kept short, so that callers reach the rarer cases
    // with a tail call and the common one saves no registers.
    __attribute__((always_inline)) inline ParkAnswer TryParkFreed(const FastRoute& route, void* pointer)
    {
        ThreadBlockCache& cache = CurrentThreadBlockCache(route.cacheSlot);
        const uintptr_t address = (uintptr_t)pointer;
        const uint32_t generation = Acquire(route.tableGeneration);
        if (__builtin_expect(LoadCacheOwner(cache) != route.owner || ((generation & 1) | (generation ^ cache.lookupGeneration)) != 0, 0))
            return kNotParked;
        const unsigned narrow = LookupEntry<ThreadBlockCache::kNarrowLookups>(address >> 13);
        if (__builtin_expect(cache.lookupRanges[narrow] != address >> 13, 0))
            return kAskWide;
        return ParkOwned(route, cache, pointer, static_cast<const Level4*>(cache.lookupTables[narrow]), generation) ? kParked : kNotParked;
    }

    // The same for a block whose 8 KiB range is not remembered: its 256 KiB range may be,
    // and then the range's level-4 table is remembered for the next.
    __attribute__((noinline)) inline bool ParkFreedWide(const FastRoute& route, void* pointer)
    {
        ThreadBlockCache& cache = CurrentThreadBlockCache(route.cacheSlot);
        const uintptr_t address = (uintptr_t)pointer;
        const uint32_t generation = Acquire(route.tableGeneration);
        if (LoadCacheOwner(cache) != route.owner || ((generation & 1) | (generation ^ cache.lookupGeneration)) != 0)
            return false;
        const unsigned narrow = LookupEntry<ThreadBlockCache::kNarrowLookups>(address >> 13);
        const Level4* l4;
        if (cache.lookupRanges[narrow] == address >> 13)
        {
            l4 = static_cast<const Level4*>(cache.lookupTables[narrow]);
        }
        else
        {
            const unsigned wide = LookupEntry<ThreadBlockCache::kWideLookups>(address >> 18);
            if (cache.lookupWideRanges[wide] != address >> 18)
                return false;
            l4 = Acquire(static_cast<const Level3*>(cache.lookupWideTables[wide])->children[Index3(address)]);
            if (l4 == nullptr)
                return false;
            cache.lookupRanges[narrow] = address >> 13;
            cache.lookupTables[narrow] = l4;
        }
        return ParkOwned(route, cache, pointer, l4, generation);
    }

    // Release (a heap with caches): a live block of a cached size that the calling thread's
    // recent table lookups cover (its 8 KiB range, or its 256 KiB one) goes into the thread's
    // list while the list has room. False, with nothing changed: take the heap's full path
    // (another range, a pointer the heap does not own, a parked block, a full list).
    __attribute__((always_inline)) inline bool ParkFreed(const FastRoute& route, void* pointer)
    {
        const ParkAnswer answer = TryParkFreed(route, pointer);
        return answer == kAskWide ? ParkFreedWide(route, pointer) : answer == kParked;
    }
}

template<class LowLevel>
class MorvaDefaultAllocator : public BaseAllocator, private ThreadBlockCacheOwner
{
public:
    // threadCaches: freed blocks of cached sizes wait in per-thread caches (the memory
    // manager's instances); without it every block goes straight back to the system.
    // reserveBytes caps the thread reserves (0: an overfull list gives its excess straight
    // back to the system).
    explicit MorvaDefaultAllocator(const char* name, bool threadCaches = false,
                                   size_t reserveBytes = default_allocator::kDefaultReserveBytes);
    ~MorvaDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // Pointers this allocator does not hold are ignored.
    void Deallocate(void* pointer) override;
    bool DeallocateIfOwned(void* pointer) override;  // one ownership test for test and release
    // Lock-free; a block waiting in a thread cache is not owned.
    bool Owns(const void* pointer) const override;
    size_t GetAllocationSize(const void* pointer) const override;
    // With thread caches: the heap's figures plus every thread's pending deltas.
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetBookkeepingBytes() const override;
    int GetAllocationCount() const override;
    // The calling thread's cache goes back to the heap (an engine thread's detach).
    void DetachThread() override;

    // Blocks kept outside the windows (sixth window and beyond).
    size_t GetSideSetCount() const;
    bool HasThreadCaches() const { return GetCacheSlot() >= 0; }
    // The inline paths of this heap, while it has thread caches; else null.
    default_allocator::FastRoute* GetFastRoute() { return HasThreadCaches() ? &m_Route : nullptr; }
    // What Allocate and DeallocateIfOwned do after their inline paths found nothing; the
    // memory manager calls them after taking the same paths itself.
    __attribute__((noinline)) void* AllocateSlow(size_t size, size_t alignment);
    __attribute__((noinline)) bool DeallocateSlow(void* pointer);
    // Blocks held for reuse: in the shared lists, and in the calling thread's cache.
    size_t GetSharedCachedBlockCount() const;
    // Reserves count as the thread's cache here.
    size_t GetCurrentThreadCachedBlockCount() const;
    // Class-size bytes in the reserves of every thread, never above the cap.
    size_t GetReserveBytes() const { return __atomic_load_n(&m_ReserveBytes, __ATOMIC_RELAXED); }
    size_t GetReserveLimit() const { return m_ReserveLimit; }

private:
    enum RegisterResult { kRegistered, kNoTable };
    typedef default_allocator::CacheList CacheList;

    // [SECTION] Address tables
    const default_allocator::Window* FindWindow(uintptr_t address) const;
    default_allocator::Window* ClaimWindow(uintptr_t address);
    // Sets *logWindows when this call found every window taken for the first time.
    RegisterResult RegisterAddress(uintptr_t address, bool* logWindows);
    bool UnregisterAddress(uintptr_t address);
    bool IsRegistered(uintptr_t address) const;  // mutex held
    // Without the mutex; answers -1 when a table change raced the lookup. The thread's
    // cache, when given, remembers the last table looked up.
    __attribute__((always_inline)) int IsRegisteredLockFree(uintptr_t address, ThreadBlockCache* cache) const;
    bool IsOwnAddress(uintptr_t address) const;  // either way
    void ReleaseEmptyTables(default_allocator::Window* window, uintptr_t address);
    void BeginTableChange();
    void EndTableChange();
    void AddBlockStatistics(size_t size);
    void RemoveBlockStatistics(size_t size);
    void* AllocateTable(int level, size_t bytes);  // level 0..3 for tables 1..4
    void FreeTable(int level, void* table, size_t bytes);

    // Sorted, in LowLevel memory once it outgrows its inline room (given back once empty).
    bool SideSetReserve(size_t count);
    bool SideSetInsert(uintptr_t address);
    bool SideSetErase(uintptr_t address);
    bool SideSetContains(uintptr_t address) const;

    // [SECTION] Thread caches
    void* AllocateSystemBlock(size_t size, size_t alignment);
    void FreeSystemBlock(void* pointer);
    bool IsCacheable(const void* pointer, size_t size) const;
    ThreadBlockCache* AttachedCache();
    __attribute__((noinline)) void* Refill(ThreadBlockCache& cache, uint32_t sizeClass, size_t size);
    // Room for bytes more in the reserves (all or nothing), and its return.
    bool TakeReserveRoom(size_t bytes);
    void ReturnReserveRoom(size_t bytes);
    // Counts one refill or drain; at the end of an age, aged blocks go back to the system and
    // fresh ones turn aged.
    void CountReserveEvent(ThreadBlockCache& cache);
    __attribute__((noinline)) void AgeReserves(ThreadBlockCache& cache);
    // Always true: the release is done, the list is back to half.
    __attribute__((noinline)) bool Drain(ThreadBlockCache& cache, uint32_t sizeClass);
    void FoldDeltas(ThreadBlockCache& cache);  // mutex held
    void ReleaseSharedExcess(uint32_t sizeClass, void** released, size_t& releasedCount);  // mutex held
    void ReleaseCache(ThreadBlockCache& cache) override;
    void FreeReleased(void** blocks, size_t count);
    struct Totals;
    Totals SumStatistics() const;
    size_t TableBytesOfLiveBlocks() const;  // mutex held

    default_allocator::FastRoute m_Route;  // the table generation among it
    default_allocator::Window m_Windows[default_allocator::kWindowCount];
    alignas(64) mutable Mutex m_Mutex;  // statistics, windows, tables, the side set and the shared lists
    size_t m_TableBytes;  // of the tables linked now, part of m_BookkeepingBytes
    default_allocator::RetiredTables m_RetiredTables[4];  // released tables, all zero, reused

    enum { kSideSetInlineCapacity = 4 };
    uintptr_t* m_SideSet;
    size_t m_SideSetCount;  // atomic for the lock-free lookup's "no side set" test
    size_t m_SideSetCapacity;
    size_t m_SideSetReservations;  // entries kept free for reallocations in flight
    uintptr_t m_SideSetInline[kSideSetInlineCapacity];
    bool m_WindowsExhaustedLogged;
    CacheList m_Shared[block_cache::kClassCount];  // what caches of ended or detached threads gave back (mutex)
    const size_t m_ReserveLimit;
    alignas(64) size_t m_ReserveBytes;  // atomic: held in the threads' reserves
};

extern template class MorvaDefaultAllocator<LowLevelAllocator>;
