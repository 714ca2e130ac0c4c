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
// LowLevel: static Malloc/Realloc/Free (LowLevelAllocator.h). Members are defined in
// MorvaDefaultAllocator.inl; the system instance is compiled in MorvaDefaultAllocator.cpp.

#include <stdint.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace default_allocator
{
    enum : size_t
    {
        kWindowCount = 5,
        kGranuleShift = 4,
        kBlockBookkeeping = 23,  // alignment (16) + 7: the header room of every block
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
        uint32_t tag;  // upper 32 bits of the addresses covered
        Level1* table;
    };
}

template<class LowLevel>
class MorvaDefaultAllocator : public BaseAllocator
{
public:
    explicit MorvaDefaultAllocator(const char* name);
    ~MorvaDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // Pointers this allocator does not hold are ignored.
    void Deallocate(void* pointer) override;
    bool DeallocateIfOwned(void* pointer) override;  // one lock for test and release
    bool Owns(const void* pointer) const override;
    size_t GetAllocationSize(const void* pointer) const override;

    // Blocks kept outside the windows (sixth window and beyond).
    size_t GetSideSetCount() const;

private:
    enum RegisterResult { kRegistered, kNoTable };

    default_allocator::Window* FindWindow(uintptr_t address) const;
    default_allocator::Window* ClaimWindow(uintptr_t address);
    // Sets *logWindows when this call found every window taken for the first time.
    RegisterResult RegisterAddress(uintptr_t address, bool* logWindows);
    bool UnregisterAddress(uintptr_t address);
    bool IsRegistered(uintptr_t address) const;
    void ReleaseEmptyTables(default_allocator::Window* window, uintptr_t address);
    void AddBlockStatistics(size_t size);
    void RemoveBlockStatistics(size_t size);
    void* AllocateTable(int level, size_t bytes);  // level 0..3 for tables 1..4
    void FreeTable(int level, void* table, size_t bytes);

    // Sorted, in LowLevel memory once it outgrows its inline room (given back once empty).
    bool SideSetReserve(size_t count);
    bool SideSetInsert(uintptr_t address);
    bool SideSetErase(uintptr_t address);
    bool SideSetContains(uintptr_t address) const;

    default_allocator::Window m_Windows[default_allocator::kWindowCount];
    mutable Mutex m_Mutex;  // statistics, windows, tables and the side set
    void* m_SpareTables[4];  // one released table per level, zero-filled

    enum { kSideSetInlineCapacity = 4 };
    uintptr_t* m_SideSet;
    size_t m_SideSetCount;
    size_t m_SideSetCapacity;
    size_t m_SideSetReservations;  // entries kept free for reallocations in flight
    uintptr_t m_SideSetInline[kSideSetInlineCapacity];
    mutable uint32_t m_LastWindow;  // the window found last, tried first
    bool m_WindowsExhaustedLogged;
};

extern template class MorvaDefaultAllocator<LowLevelAllocator>;
