#pragma once
// [SECTION] Per-thread caches of freed small blocks, in front of a heap.
// A heap that caches (the default heaps, the new/delete allocator) takes one of
// kSlotCount slots at construction; every thread then has, in static thread-local
// storage, one ThreadBlockCache per slot: a free list per size class. Freeing a small
// block pushes it onto the freeing thread's list, allocating pops one, so the steady
// state of a thread takes no lock and touches no shared line. Lists that run empty or
// overfull go to the heap in batches (the heap's own slow path).
//
// A cache serves one heap at a time (owner). Its blocks go back to that heap when the
// thread ends (a thread-specific key, so threads the engine did not start are covered
// too), when an engine thread detaches from the memory manager, and when the heap is
// destroyed first (then the heap takes every thread's cache back at once). Once a
// thread's caches went back at its end, it takes none again.
//
// Size classes (request sizes 1..kMaxCachedSize, alignment 16):
//   0..15    16, 32, ... 256          steps of 16
//   16..31   320, 384, 448, 512, ... 4096   four per doubling
// Every block a caching heap hands out for a cached size is made for its class size, so
// any block of a class can serve any request of that class.

#include <stddef.h>
#include <stdint.h>

class ThreadBlockCacheOwner;

namespace block_cache
{
    enum : uint32_t
    {
        kSlotCount = 8,
        kClassCount = 32,
        kMaxCachedSize = 4096,
        kMaxClassLimit = 64,
    };

    constexpr uint32_t ComputeClassOf(size_t size)
    {
        if (size <= 256)
            return size == 0 ? 0 : (uint32_t)((size - 1) >> 4);
        // 256 < size <= 4096: the doubling (9..12) and its quarter.
        const size_t s = size - 1;
        uint32_t top = 8;  // 8..11
        while ((s >> (top + 1)) != 0)
            ++top;
        const uint32_t quarter = (uint32_t)(s >> (top - 2)) & 3;
        return 16 + (top - 8) * 4 + quarter;
    }

    constexpr size_t ComputeClassSize(uint32_t sizeClass)
    {
        return sizeClass < 16 ? (size_t)(sizeClass + 1) << 4
                              : ((size_t)256 << ((sizeClass - 16) >> 2)) + ((size_t)(((sizeClass - 16) & 3) + 1) << (((sizeClass - 16) >> 2) + 6));
    }
    // How many blocks of a class one thread keeps before it hands half to the heap.
    constexpr uint32_t ComputeClassLimit(uint32_t sizeClass)
    {
        return 32768 / ComputeClassSize(sizeClass) > kMaxClassLimit ? kMaxClassLimit
             : 32768 / ComputeClassSize(sizeClass) < 8  ? 8
                                                         : (uint32_t)(32768 / ComputeClassSize(sizeClass));
    }
    // Class boundaries are multiples of 16, so a class is looked up by size in 16-byte steps.
    struct ClassTable
    {
        uint32_t sizes[kClassCount];
        uint32_t limits[kClassCount];
        uint8_t bySixteenths[kMaxCachedSize / 16 + 1];  // index (size + 15) / 16
        constexpr ClassTable() : sizes(), limits(), bySixteenths()
        {
            for (uint32_t c = 0; c < kClassCount; ++c)
            {
                sizes[c] = (uint32_t)ComputeClassSize(c);
                limits[c] = ComputeClassLimit(c);
            }
            for (size_t i = 0; i <= kMaxCachedSize / 16; ++i)
                bySixteenths[i] = (uint8_t)ComputeClassOf(i * 16);
        }
    };
    inline constexpr ClassTable kClasses;
    static_assert(kClasses.sizes[15] == 256 && kClasses.sizes[16] == 320 && kClasses.sizes[31] == kMaxCachedSize, "class sizes");

    // Request sizes 0..kMaxCachedSize.
    inline uint32_t ClassOf(size_t size) { return kClasses.bySixteenths[(size + 15) >> 4]; }
    inline size_t ClassSize(uint32_t sizeClass) { return kClasses.sizes[sizeClass]; }
    inline uint32_t ClassLimit(uint32_t sizeClass) { return kClasses.limits[sizeClass]; }

    // A free block links to the next through its first word.
    inline void* NextOf(void* block) { return *static_cast<void**>(block); }
    inline void SetNext(void* block, void* next) { *static_cast<void**>(block) = next; }
}

// One thread's cache for one heap. Only its thread touches the lists (and the heap, when
// the thread is gone or the heap goes first, under the registry lock). List counts and
// the statistics deltas are written by the owning thread with relaxed stores, so that any
// thread may add them up under the registry lock.
struct ThreadBlockCache
{
    struct List
    {
        void* head;
        uint32_t count;  // atomic
        uint32_t systemRefills;  // the default heap's: 0 until the list took new blocks once
    };

    ThreadBlockCacheOwner* owner;  // atomic: null while the slot serves no heap here
    ThreadBlockCache* previous;    // the owner's attached caches (registry lock)
    ThreadBlockCache* next;
    int64_t usedDelta;             // atomic: bytes handed out minus freed here since the last fold
    int64_t usedHighWater;         // atomic: highest usedDelta since the last fold
    // The heap's ownership lookups on this thread, valid while the heap's table generation
    // is lookupGeneration: level-4 tables of recent 8 KiB ranges, level-3 tables of recent
    // 256 KiB ranges and level-2 tables of recent 32 MiB ranges, each in the entry its range
    // hashes to (LookupEntry). A range of ~0 is no entry. The 8 KiB entries are many: a
    // thread's blocks of a dozen classes lie in as many ranges, and two ranges sharing an
    // entry send both their frees the longer way every time.
    enum { kNarrowLookups = 128, kWideLookups = 128, kRegionLookups = 8 };
    uint32_t lookupGeneration;
    uintptr_t lookupRegions[kRegionLookups];
    const void* lookupRegionTables[kRegionLookups];
    uintptr_t lookupRanges[kNarrowLookups];
    const void* lookupTables[kNarrowLookups];
    uintptr_t lookupWideRanges[kWideLookups];
    const void* lookupWideTables[kWideLookups];
    List lists[block_cache::kClassCount];
    // The default heap's second tier: blocks a full list handed on while the thread freed
    // many, still parked (their address bits set), for this thread's next empty list of the
    // class, the last handed on first. They age in two steps: a fresh block that waited
    // through one age of the thread's refills and drains turns aged, an aged one goes back
    // to the system at the next, so that none is served long cold. The heap caps what all
    // its threads keep here together.
    struct Reserve
    {
        void* fresh;
        void* aged;
        uint32_t count;  // atomic: fresh and aged together
        uint32_t agedCount;
    };
    Reserve reserves[block_cache::kClassCount];
    uint32_t reserveEvents;  // list refills and drains since the reserves last aged
    uint32_t drainStreak;    // list drains since the last refill

    // The job-temporary allocator's use of the record: the piece of a block this thread
    // carves its allocations from, the thread's counts per frame slot (allocations made in
    // the slot minus those freed here, since the thread attached) and its releases per
    // block (only growing). Atomic.
    struct Chunk
    {
        char* position;
        char* end;
        int32_t block;  // -1: none
        uint32_t made;  // allocations carved from it
        int64_t frames[4];
        uint32_t frees[256];
    };
    Chunk chunk;
};

// The calling thread's cache of a slot (static thread-local storage: no call, no guard).
extern __thread ThreadBlockCache t_ThreadBlockCaches[block_cache::kSlotCount];

inline ThreadBlockCache& CurrentThreadBlockCache(int slot)
{
    ThreadBlockCache* cache = &t_ThreadBlockCaches[slot];
    // One register for the record's address: left to itself the compiler keeps the thread
    // pointer, the variable's offset and the slot's apart, and spends registers (saved
    // and restored on the fast paths) re-deriving every field's address from them.
    __asm__("" : "+r"(cache));
    return *cache;
}

// The entry that remembers a range (an address shifted right): the range number is hashed,
// since the system allocator's per-thread heaps put their blocks at the same offsets of
// 64 MiB-aligned regions, which plain low bits would all map onto the same few entries.
template<unsigned Entries>
inline unsigned LookupEntry(uintptr_t range)
{
    static_assert(Entries >= 2 && Entries <= 65536 && (Entries & (Entries - 1)) == 0, "a power of two");
    constexpr unsigned bits = __builtin_ctz(Entries);
    return (unsigned)(((uint32_t)range * 0x9E3779B1u) >> (32 - bits));
}

// Drops every remembered lookup; they are made again under `generation`.
inline void ForgetLookups(ThreadBlockCache& cache, uint32_t generation)
{
    cache.lookupGeneration = generation;
    for (int i = 0; i < ThreadBlockCache::kRegionLookups; ++i)
    {
        cache.lookupRegions[i] = ~(uintptr_t)0;
        cache.lookupRegionTables[i] = nullptr;
    }
    for (int i = 0; i < ThreadBlockCache::kNarrowLookups; ++i)
    {
        cache.lookupRanges[i] = ~(uintptr_t)0;
        cache.lookupTables[i] = nullptr;
    }
    for (int i = 0; i < ThreadBlockCache::kWideLookups; ++i)
    {
        cache.lookupWideRanges[i] = ~(uintptr_t)0;
        cache.lookupWideTables[i] = nullptr;
    }
}

inline ThreadBlockCacheOwner* LoadCacheOwner(const ThreadBlockCache& cache)
{
    return __atomic_load_n(&cache.owner, __ATOMIC_ACQUIRE);
}

// A heap with thread caches. It gives back every cached block of one thread's cache
// (and folds its statistics deltas) when asked; it is called with the registry lock held.
class ThreadBlockCacheOwner
{
public:
    ThreadBlockCacheOwner();
    virtual ~ThreadBlockCacheOwner();

    // -1 when every slot is taken: the heap then works without caches.
    int GetCacheSlot() const { return m_CacheSlot; }

    // Makes the calling thread's cache of this heap's slot serve this heap; false when
    // the heap has no slot.
    bool AttachCurrentThread();
    // The calling thread's cache goes back to this heap now (an engine thread's detach).
    void DetachCurrentThread();

protected:
    // Takes the slot; every heap that caches calls it in its constructor.
    void EnableThreadCaches();
    // Takes every thread's cache back (destructor of the heap; threads must not be using
    // the heap any more).
    void DetachAllThreads();

    // Registry lock held: hand the cache's blocks back and fold its deltas.
    virtual void ReleaseCache(ThreadBlockCache& cache) = 0;

    // The caches serving this heap, linked through next; only while a RegistryLock is held.
    const ThreadBlockCache* FirstAttachedCache() const { return m_Attached; }

public:
    // The registry lock: taken before any heap's own mutex, never after it.
    class RegistryLock
    {
    public:
        RegistryLock();
        ~RegistryLock();
        RegistryLock(const RegistryLock&) = delete;
        RegistryLock& operator=(const RegistryLock&) = delete;
    };
    // The registry lock if no other thread holds it (work that need not wait for it).
    class RegistryTryLock
    {
    public:
        RegistryTryLock();
        ~RegistryTryLock();
        RegistryTryLock(const RegistryTryLock&) = delete;
        RegistryTryLock& operator=(const RegistryTryLock&) = delete;
        bool Locked() const { return m_Locked; }
    private:
        bool m_Locked;
    };

private:
    friend void ReleaseThreadBlockCaches(void*);

    int m_CacheSlot;
    ThreadBlockCache* m_Attached;  // registry lock
};
