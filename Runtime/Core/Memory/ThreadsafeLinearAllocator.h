#pragma once
// [SECTION] Job-temporary memory "ALLOC_TEMP_JOB" (label 2).
// Lock-free bump allocation in large blocks. Any thread allocates, any thread frees. A
// block is reused once every allocation carved from it has been freed. The mutex is taken
// only to switch the current block. Requests that do not fit a block, or that arrive
// while every block is full and live, go to label 3 (flagged in their header).
//
// Every allocation is stamped with its frame slot; OnFrameEnd(false) warns when
// allocations from four frames ago are still alive, OnFrameEnd(true) (shut-down) warns
// once when any block still has live allocations.
//
// Threads carve small requests (up to a quarter of a chunk) from a chunk of the current
// block of their own (ThreadBlockCache.h), claimed under the mutex. Neither carving nor
// release touches a shared line: a block counts the allocations carved from it when a
// chunk is given up (the thread's next chunk, detach or end), and each thread counts the
// releases it made per block. A block's live count is therefore a sum, taken under the
// registry lock and the mutex where a block is chosen or reported: its allocations, plus
// those of chunks still carved, minus every thread's releases. A block with a chunk still
// carved is never idle. When no block is current, a release marks that a block may have
// gone idle, and the next request looks for one before it overflows (unless another
// thread holds the locks: requests do not queue behind a look). Frame counts are
// kept per thread too (allocations made minus freed, per slot), summed by OnFrameEnd
// against the last sum it took.
//
// Header, 16 bytes before the user pointer:
//   +0  requested size (64 bits)
//   +8  tag word:
//        63..60  frame slot at allocation (0..3)
//        59..32  0xD06F00D while live, 0xDCDCDCD once freed
//        31..9   distance from the underlying memory to the user pointer
//        8       overflow: the memory came from label 3
//        7..0    block index

#include <stddef.h>
#include <stdint.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"
#include "Runtime/Core/Threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator, private ThreadBlockCacheOwner
{
public:
    // What the allocator needs from outside itself. Tests replace any entry, e.g. copy
    // kDefaultServices and point allocatorForLabel at a recording allocator.
    struct Services
    {
        void* (*systemMalloc)(size_t size);  // blocks and the block table
        void (*systemFree)(void* pointer);
        // The allocator serving label 3; by default the memory manager's
        // GetAllocatorForLabel. May answer null: overflow requests then fail.
        BaseAllocator* (*allocatorForLabel)(MemLabelIdentifier label);
    };
    static const Services kDefaultServices;

    enum
    {
        kFrameSlots = 4,
        kMaxBlockIndex = 255,  // 8 bits in the tag word
    };

    // maxBlocks is clamped to 0..256. One block is made current at once.
    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name,
                              const Services& services = kDefaultServices);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // Same pointer when it already satisfies size and alignment (the stored size stays).
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // A pointer without the live tag (a double free), or outside the block its tag names,
    // is logged and ignored.
    void Deallocate(void* pointer) override;
    bool DeallocateIfOwned(void* pointer) override;  // Deallocate, true
    // Inside a block, or one of our live label-3 blocks (label 3 is asked about the
    // start of the memory it handed out, not about the user pointer).
    bool Owns(const void* pointer) const override;
    size_t GetAllocationSize(const void* pointer) const override;
    size_t GetUsedBytes() const override;      // blocks that have live allocations
    size_t GetReservedBytes() const override;  // created blocks * block size
    void OnFrameEnd(bool cleanup) override;
    // The calling thread's chunk goes back (an engine thread's detach).
    void DetachThread() override;

    int GetBlockSize() const { return m_BlockSize; }
    int GetMaxBlocks() const { return m_MaxBlocks; }
    int GetBlockCount() const;

private:
    // The address every release and ownership query reads sits on a line of its own,
    // away from the counters that requests of every thread write.
    struct alignas(64) Block
    {
        char* memory;
        alignas(64) int32_t usedBytes;  // atomic; may overshoot the block size when full
        uint32_t allocations;  // atomic, only grows: allocations carved (chunks when given up)
        uint32_t sharedFrees;  // atomic, only grows: releases of threads without a chunk record
    };
    struct LiveCounts;
    // Blocks by the windows of 2^m_WindowShift bytes their memory overlaps (two at most,
    // as a window is at least a block long), four entries to a slot: the block of an
    // address without a search. Windows are scattered over the slots, since the system
    // hands out neighbouring blocks (each window holds two) from regions a power of two
    // apart.
    enum { kWindowSlotBits = 9, kWindowSlots = 1 << kWindowSlotBits };
    struct WindowSlot
    {
        int16_t blocks[4];  // atomic: block index + 1, 0 = none
    };

    bool MakeNewCurrentBlock(const LiveCounts& live);  // registry lock and mutex held
    void IndexBlock(int index);                        // mutex held
    bool InAnyBlock(const void* pointer) const;
    // Registry lock and mutex held, no block current: the counts just taken found none
    // idle, so none can be before as many releases as the smallest live count.
    void NoteNoIdleBlock(const LiveCounts& live);
    // A release while no block is current, and whether enough came to look again.
    void NoteRelease();
    bool MayHaveIdleBlock() const;
    bool ResetIfUnmoved(int index, const LiveCounts& live);  // registry lock and mutex held
    void* AllocateOverflow(size_t needed, size_t alignment, size_t size);
    __attribute__((noinline)) void* AllocateSlow(size_t size, size_t alignment);
    void* AllocateShared(size_t size, size_t alignment, size_t needed);
    void* WriteHeader(char* memoryStart, size_t size, size_t alignment, uint64_t placement, ThreadBlockCache* cache);
    BaseAllocator* OverflowAllocator() const;
    ThreadBlockCache* AttachedCache();
    bool ClaimChunk(ThreadBlockCache& cache, size_t needed);
    // Mutex held; used receives the block's counter after the claim.
    bool TakeChunk(ThreadBlockCache& cache, int index, size_t needed, int32_t& used);
    void RetireChunk(ThreadBlockCache& cache);  // mutex held
    // A block may be current again (none is, and a release happened since the last look).
    void LookForIdleBlock();
    void ReleaseCache(ThreadBlockCache& cache) override;  // registry lock held
    // Registry lock and mutex held.
    void CountLive(LiveCounts& live) const;

    // Read by every request and release, written rarely (block switches, frame ends).
    Block* m_Blocks;
    void* m_BlockTable;       // the system block behind m_Blocks (aligned within it)
    uint32_t* m_RetiredFrees; // mutex: per block, releases of threads gone
    LiveCounts* m_LiveCounts; // mutex: where the sums are taken
    int32_t m_ChunkSize;      // bytes a thread claims at once; 0: no chunks
    WindowSlot* m_BlockWindows;  // null: blocks are searched
    int32_t m_WindowShift;
    int32_t m_UnindexedBlocks;   // atomic: blocks whose windows had no room; then searched too
    int32_t m_CurrentBlock;   // atomic; -1: no block to allocate from
    int32_t m_BlockCount;     // atomic
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    int32_t m_FrameIndex;     // atomic: the slot new allocations count in
    int32_t m_ReleasesBeforeLook;  // atomic: how many must come before a block can be idle
    Services m_Services;
    // Written by many threads at once: each on a line of its own, so that writing one
    // does not take the fields above away from the readers.
    alignas(64) int32_t m_LookForIdle;  // atomic: releases (and chunks given up) since the last look, while no block was current
    alignas(64) int32_t m_OverflowCount;  // atomic: live allocations served by label 3
    alignas(64) int32_t m_FrameLiveCounts[kFrameSlots];  // atomic: counts of threads without chunks
    alignas(64) mutable Mutex m_Mutex;
    int64_t m_RetiredFrameCounts[kFrameSlots];  // mutex: counts of threads gone
    int64_t m_FrameBaselines[kFrameSlots];      // mutex: per-thread sums at the last frame end
};
