#pragma once
// [SECTION] One thread's scratch stack (label 1).
// A single block from the system allocator, used like a stack: each allocation sits
// on top of the previous one behind a 16-byte header. Freeing the top pops it, and
// with it every flagged (already freed) allocation below; freeing a lower allocation
// only flags it, its space returns once everything above it is gone. Requests that do
// not fit go to the allocator of the overflow label (2 on the main thread, 3 elsewhere).
//
// Only its own thread ever touches a stack, so there is no lock. The statistics are
// written with relaxed atomic stores so that other threads may read the sums; the
// bookkeeping is 16 bytes per live allocation. Each stack fills whole cache lines of its
// own (threads' stacks are allocated side by side). The common cases, an allocation that
// fits and the release of the top, are inline for the memory manager's label-1 route.
// Under the address sanitizer the block's free space and every freed allocation are
// poisoned, so a use after free or after a pop is reported where it happens.

#include <stddef.h>
#include <stdint.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#if defined(MORVA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

class StackAllocator;
// The calling thread's stack (bound by TLSAllocator<StackAllocator>), or null.
extern __thread StackAllocator* t_CurrentThreadStack;

class alignas(64) StackAllocator : public BaseAllocator
{
public:
    // What a stack needs from outside itself. Tests replace any entry, e.g. copy
    // kDefaultServices and point allocatorForLabel at a recording allocator.
    struct Services
    {
        void* (*systemMalloc)(size_t size);
        void* (*systemRealloc)(void* pointer, size_t size);
        void (*systemFree)(void* pointer);
        // The allocator serving the overflow label; by default the memory manager's
        // GetAllocatorForLabel. May answer null: the request then fails.
        BaseAllocator* (*allocatorForLabel)(MemLabelIdentifier label);
    };
    static const Services kDefaultServices;

    // The block (blockSize bytes) is taken here. Without it every request overflows.
    StackAllocator(size_t blockSize, MemLabelIdentifier overflowLabel, const char* name,
                   const Services& services = kDefaultServices);
    ~StackAllocator() override;  // releases the block

    void* Allocate(size_t size, size_t alignment) override;
    // The top grows or shrinks in place while the block has room; a lower allocation
    // may shrink in place. Otherwise it moves; on failure null and the old block stays.
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;         // DeallocateIfOwned
    bool DeallocateIfOwned(void* pointer) override;  // always true: foreign pointers go to the overflow allocator
    bool Owns(const void* pointer) const override;
    size_t GetAllocationSize(const void* pointer) const override;
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetBookkeepingBytes() const override;  // kHeaderSize per live allocation
    int GetAllocationCount() const override;
    // Resizes an empty stack to its desired size (which nothing changes today).
    void OnFrameEnd(bool cleanup) override;

    // An allocation of 1 byte or more that fits the block at alignment 16 or less; null:
    // take Allocate.
    void* TryAllocate(size_t size, size_t alignment)
    {
        if (alignment > 16 || size - 1 >= kMaxInlineSize)
            return nullptr;
        const size_t needed = (size + kHeaderSize + 15) & ~(size_t)15;
        char* const below = m_Top;
        // Most scratch use is one buffer at a time, on an empty stack.
        if (__builtin_expect(below == nullptr, 1))
        {
            if (m_EmptyRoom < needed)
                return nullptr;
            char* pointer = m_BlockStart + kHeaderSize;
            WriteHeader(pointer, nullptr, size);
            SetTop(pointer, pointer + size);
            NotePeak(size);  // the figures hold nothing but the top
            return pointer;
        }
        char* const aligned = (char*)(((uintptr_t)m_FreePosition + 15) & ~(uintptr_t)15);
        if (m_BlockLimit - aligned < (ptrdiff_t)needed)
            return nullptr;
        char* pointer = aligned + kHeaderSize;
        WriteHeader(pointer, below, size);
        const size_t used = CountInFigures(below, m_FreePosition);
        SetTop(pointer, pointer + size);
        NotePeak(used + size);
        return pointer;
    }
    // Releases the top allocation; false (nothing done): take DeallocateIfOwned.
    bool TryReleaseTop(void* pointer)
    {
        if (pointer != m_Top || pointer == nullptr)
            return false;
        // Popped at once, so its freed flag would never be read.
        char* const oldEnd = m_FreePosition;
        ReleaseTop(HeaderOf(pointer));
        MarkUnusable(FreePosition(), oldEnd);
        return true;
    }

    MemLabelIdentifier GetOverflowLabel() const { return m_OverflowLabel; }
    size_t GetBlockSize() const { return m_BlockSize; }
    // True when the pointer lies inside the stack's block.
    bool IsInBlock(const void* pointer) const
    {
        return (const char*)pointer >= m_Block && (const char*)pointer < m_Block + m_BlockSize;
    }

    enum { kHeaderSize = 16 };

private:
    enum : uint32_t { kFreedFlag = 1 };
    static const size_t kMaxInlineSize = 0x7FFFFFFF;  // the size word holds size * 2 in 32 bits

    struct Header
    {
        char* link;         // the allocation below this one, null for the bottom
        uint32_t sizeWord;  // size * 2 | freed flag
        uint32_t unused;
    };
    static_assert(sizeof(Header) == kHeaderSize, "the header is 16 bytes before each allocation");

    static Header* HeaderOf(const void* pointer) { return (Header*)((char*)pointer - kHeaderSize); }
    static size_t SizeOf(const void* pointer) { return HeaderOf(pointer)->sizeWord >> 1; }
    static void WriteHeader(char* pointer, char* below, size_t size)
    {
        Header* header = HeaderOf(pointer);
        MarkUsable(header, kHeaderSize + size);
        header->link = below;
        header->sizeWord = (uint32_t)(size * 2);
    }
    // Pops the top allocation, whose header this is, and every flagged one below it. The
    // live one below, if any, becomes the top and leaves the figures; an emptied stack
    // changes nothing but its top, so one allocate+free pair never waits for the last.
    void ReleaseTop(const Header* header)
    {
        char* below = header->link;
        if (__builtin_expect(below == nullptr, 1))
        {
            __atomic_store_n(&m_Top, (char*)nullptr, __ATOMIC_RELAXED);
            return;
        }
        do
        {
            const uint32_t sizeWord = HeaderOf(below)->sizeWord;
            if ((sizeWord & kFreedFlag) == 0)
            {
                const size_t size = sizeWord >> 1;
                StoreFigures(m_UsedBytes - size, m_NumAllocations - 1);
                SetTop(below, below + size);
                return;
            }
            below = HeaderOf(below)->link;
        } while (below != nullptr);
        __atomic_store_n(&m_Top, (char*)nullptr, __ATOMIC_RELAXED);
    }
    // Where the next allocation may start: the end of the top one, or the block start.
    char* FreePosition() const { return m_Top != nullptr ? m_FreePosition : m_Block; }
    void SetTop(char* top, char* end)
    {
        __atomic_store_n(&m_Top, top, __ATOMIC_RELAXED);
        __atomic_store_n(&m_FreePosition, end, __ATOMIC_RELAXED);
    }
    // After the block changed: the end of the top allocation, or the block start.
    void ResetPositions();

    // Sanitizer poisoning; nothing in other builds.
#if defined(MORVA_ASAN)
    static void MarkUsable(const void* from, size_t size)
    {
        if (size > 0)
            ASAN_UNPOISON_MEMORY_REGION(from, size);
    }
    static void MarkUnusable(const char* from, const char* to)
    {
        if (to > from)
            ASAN_POISON_MEMORY_REGION(from, (size_t)(to - from));
    }
#else
    static void MarkUsable(const void*, size_t) {}
    static void MarkUnusable(const char*, const char*) {}
#endif

    BaseAllocator* OverflowAllocator() const;
    // The statistics fields hold the figures of every live allocation in the block but the
    // top one, whose size is the distance from m_Top to m_FreePosition: allocating on an
    // empty stack and releasing its only allocation store no figures. One writer (the
    // owning thread); readers elsewhere only sum the figures.
    void StoreFigures(size_t usedBytes, int allocations)
    {
        __atomic_store_n(&m_UsedBytes, usedBytes, __ATOMIC_RELAXED);
        __atomic_store_n(&m_NumAllocations, allocations, __ATOMIC_RELAXED);
    }
    // A live allocation below the new top (the old top, ending at `end`) joins the
    // figures; answers the bytes they hold then.
    size_t CountInFigures(const char* top, const char* end)
    {
        const size_t used = m_UsedBytes + (size_t)(end - top);
        StoreFigures(used, m_NumAllocations + 1);
        return used;
    }
    // Owning thread: the bytes of every live allocation in the block, the top's included.
    size_t OwnUsedBytes() const { return m_UsedBytes + (m_Top != nullptr ? (size_t)(m_FreePosition - m_Top) : 0); }
    void NotePeak(size_t used)
    {
        if (used > m_PeakUsedBytes)
            m_PeakUsedBytes = used;
    }

    char* m_Block;
    size_t m_BlockSize;
    size_t m_DesiredBlockSize;
    MemLabelIdentifier m_OverflowLabel;
    char* m_Top;  // user pointer of the topmost live allocation, null when empty
    // The end of the top allocation (meaningless when empty), and the block's end rounded
    // down to 16: what the inline allocation needs without reading a header.
    char* m_FreePosition;
    char* m_BlockLimit;
    // Where an empty stack's first allocation goes (the block start rounded up to 16) and
    // the room from there to m_BlockLimit.
    char* m_BlockStart;
    size_t m_EmptyRoom;
    Services m_Services;
};
