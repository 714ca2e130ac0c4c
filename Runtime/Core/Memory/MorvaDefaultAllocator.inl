#pragma once
// Member definitions of MorvaDefaultAllocator<LowLevel>. Include where a new LowLevel is
// instantiated (the system one is compiled in MorvaDefaultAllocator.cpp).

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/LargeBlockHeader.h"
#include "Runtime/Core/Memory/MorvaDefaultAllocator.h"

namespace default_allocator
{
    inline uint32_t WindowTag(uintptr_t address) { return (uint32_t)((uint64_t)address >> 32); }
    inline unsigned Index1(uintptr_t a) { return (unsigned)(a >> 25) & 127; }
    inline unsigned Index2(uintptr_t a) { return (unsigned)(a >> 18) & 127; }
    inline unsigned Index3(uintptr_t a) { return (unsigned)(a >> 13) & 31; }
    inline unsigned Index4(uintptr_t a) { return (unsigned)(a >> 9) & 15; }
    inline uint64_t BitOf(uintptr_t a) { return uint64_t(1) << ((a >> kGranuleShift) & 31); }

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
}

template<class LowLevel>
MorvaDefaultAllocator<LowLevel>::MorvaDefaultAllocator(const char* name)
    : BaseAllocator(name)
    , m_SideSet(m_SideSetInline)
    , m_SideSetCount(0)
    , m_SideSetCapacity(kSideSetInlineCapacity)
    , m_SideSetReservations(0)
    , m_LastWindow(0)
    , m_WindowsExhaustedLogged(false)
{
    memset(m_Windows, 0, sizeof(m_Windows));
    memset(m_SideSetInline, 0, sizeof(m_SideSetInline));
    memset(m_SpareTables, 0, sizeof(m_SpareTables));
}

// Live blocks stay with whoever holds them; only the tables go.
template<class LowLevel>
MorvaDefaultAllocator<LowLevel>::~MorvaDefaultAllocator()
{
    using namespace default_allocator;
    Mutex::AutoLock lock(m_Mutex);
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
    for (void* spare : m_SpareTables)
        LowLevel::Free(spare);
    if (m_SideSet != m_SideSetInline)
        LowLevel::Free(m_SideSet);
    m_BookkeepingBytes = 0;
}

// [SECTION] Blocks
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::Allocate(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;  // one bit per 16-byte granule
    if (size > SIZE_MAX - alignment - 7)
        return nullptr;
    void* block = LowLevel::Malloc(large_block::BlockBytes(size, alignment));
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
void MorvaDefaultAllocator<LowLevel>::Deallocate(void* pointer)
{
    DeallocateIfOwned(pointer);
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::DeallocateIfOwned(void* pointer)
{
    if (pointer == nullptr)
        return true;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!UnregisterAddress((uintptr_t)pointer))
            return false;
        RemoveBlockStatistics(large_block::RequestedSize(pointer));
    }
    LowLevel::Free(large_block::BlockStart(pointer));
    return true;
}

// The whole system block is resized; when the user pointer's offset in it changes, the
// data moves to the new offset. A block that was more aligned than the new request may
// hold its data past the end of a block sized for the new request: the block then stays
// large enough to move from.
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::Reallocate(void* pointer, size_t size, size_t alignment)
{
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
    Mutex::AutoLock lock(m_Mutex);
    return IsRegistered((uintptr_t)pointer);
}

template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::GetAllocationSize(const void* pointer) const
{
    return large_block::RequestedSize(pointer);
}

template<class LowLevel>
size_t MorvaDefaultAllocator<LowLevel>::GetSideSetCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_SideSetCount;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::AddBlockStatistics(size_t size)
{
    m_UsedBytes += size;
    m_BookkeepingBytes += default_allocator::kBlockBookkeeping;
    m_ReservedBytes += size + default_allocator::kBlockBookkeeping;
    ++m_NumAllocations;
    if (m_UsedBytes > m_PeakUsedBytes)
        m_PeakUsedBytes = m_UsedBytes;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::RemoveBlockStatistics(size_t size)
{
    m_UsedBytes -= size;
    m_BookkeepingBytes -= default_allocator::kBlockBookkeeping;
    m_ReservedBytes -= size + default_allocator::kBlockBookkeeping;
    --m_NumAllocations;
}

// [SECTION] Address tables (all under m_Mutex)
// Addresses below 4 GiB belong to window 0 while its tag is 0; a window claimed by
// another range never mixes in low addresses (their bits would alias).
template<class LowLevel>
default_allocator::Window* MorvaDefaultAllocator<LowLevel>::FindWindow(uintptr_t address) const
{
    using namespace default_allocator;
    const uint32_t tag = WindowTag(address);
    if (tag == 0)
        return m_Windows[0].tag == 0 ? const_cast<Window*>(&m_Windows[0]) : nullptr;
    // Tags are unique among the windows, so the last match is the only one.
    if (m_Windows[m_LastWindow].tag == tag)
        return const_cast<Window*>(&m_Windows[m_LastWindow]);
    for (size_t i = kWindowCount; i-- > 0;)
    {
        if (m_Windows[i].tag == tag)
        {
            m_LastWindow = (uint32_t)i;
            return const_cast<Window*>(&m_Windows[i]);
        }
    }
    return nullptr;
}

template<class LowLevel>
default_allocator::Window* MorvaDefaultAllocator<LowLevel>::ClaimWindow(uintptr_t address)
{
    using namespace default_allocator;
    if (Window* window = FindWindow(address))
        return window;
    const uint32_t tag = WindowTag(address);
    if (tag == 0)
    {
        if (m_Windows[0].table != nullptr)
            return nullptr;
        m_Windows[0].tag = 0;
        return &m_Windows[0];
    }
    for (Window& window : m_Windows)
    {
        if (window.table == nullptr)
        {
            window.tag = tag;
            return &window;
        }
    }
    return nullptr;
}

template<class LowLevel>
typename MorvaDefaultAllocator<LowLevel>::RegisterResult MorvaDefaultAllocator<LowLevel>::RegisterAddress(uintptr_t address,
                                                                                                         bool* logWindows)
{
    using namespace default_allocator;
    Window* window = ClaimWindow(address);
    if (window == nullptr)
    {
        if (!m_WindowsExhaustedLogged)
        {
            m_WindowsExhaustedLogged = true;
            *logWindows = true;
        }
        return SideSetInsert(address) ? kRegistered : kNoTable;
    }

    Level1* l1 = window->table;
    if (l1 == nullptr && (l1 = window->table = static_cast<Level1*>(AllocateTable(0, sizeof(Level1)))) == nullptr)
        return kNoTable;
    Level2*& l2 = l1->children[Index1(address)];
    if (l2 == nullptr)
    {
        if ((l2 = static_cast<Level2*>(AllocateTable(1, sizeof(Level2)))) == nullptr)
        {
            ReleaseEmptyTables(window, address);
            return kNoTable;
        }
        ++l1->count;
    }
    Level3*& l3 = l2->children[Index2(address)];
    if (l3 == nullptr)
    {
        if ((l3 = static_cast<Level3*>(AllocateTable(2, sizeof(Level3)))) == nullptr)
        {
            ReleaseEmptyTables(window, address);
            return kNoTable;
        }
        ++l2->count;
    }
    Level4*& l4 = l3->children[Index3(address)];
    if (l4 == nullptr)
    {
        if ((l4 = static_cast<Level4*>(AllocateTable(3, sizeof(Level4)))) == nullptr)
        {
            ReleaseEmptyTables(window, address);
            return kNoTable;
        }
        ++l3->count;
    }

    uint64_t& word = l4->words[Index4(address)];
    const uint64_t bit = BitOf(address);
    if ((word & bit) == 0)
    {
        word |= bit;
        ++l4->count;
    }
    return kRegistered;
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::UnregisterAddress(uintptr_t address)
{
    using namespace default_allocator;
    if (Window* window = FindWindow(address))
    {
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
                word &= ~bit;
                if (--l4->count == 0)
                    ReleaseEmptyTables(window, address);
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

// Releases the tables on the address's path that became empty, bottom up; the window
// keeps its tag.
template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::ReleaseEmptyTables(default_allocator::Window* window, uintptr_t address)
{
    using namespace default_allocator;
    Level1* l1 = window->table;
    if (l1 == nullptr)
        return;
    Level2*& l2 = l1->children[Index1(address)];
    if (l2 != nullptr)
    {
        Level3*& l3 = l2->children[Index2(address)];
        if (l3 != nullptr)
        {
            Level4*& l4 = l3->children[Index3(address)];
            if (l4 != nullptr && l4->count == 0)
            {
                FreeTable(3, l4, sizeof(Level4));
                l4 = nullptr;
                --l3->count;
            }
            if (l3->count == 0)
            {
                FreeTable(2, l3, sizeof(Level3));
                l3 = nullptr;
                --l2->count;
            }
        }
        if (l2->count == 0)
        {
            FreeTable(1, l2, sizeof(Level2));
            l2 = nullptr;
            --l1->count;
        }
    }
    if (l1->count == 0)
    {
        FreeTable(0, l1, sizeof(Level1));
        window->table = nullptr;
    }
}

// A released table is all zeros again, so one per level is kept for the next path that
// needs it: blocks that come and go in a range of their own then cost no system calls.
// Bookkeeping counts the tables in use.
template<class LowLevel>
void* MorvaDefaultAllocator<LowLevel>::AllocateTable(int level, size_t bytes)
{
    void* table = m_SpareTables[level];
    if (table != nullptr)
        m_SpareTables[level] = nullptr;
    else
        table = default_allocator::AllocateZeroed<LowLevel>(1, bytes);
    if (table != nullptr)
        m_BookkeepingBytes += bytes;
    return table;
}

template<class LowLevel>
void MorvaDefaultAllocator<LowLevel>::FreeTable(int level, void* table, size_t bytes)
{
    m_BookkeepingBytes -= bytes;
    if (m_SpareTables[level] == nullptr)
        m_SpareTables[level] = table;
    else
        LowLevel::Free(table);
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
    ++m_SideSetCount;
    return true;
}

template<class LowLevel>
bool MorvaDefaultAllocator<LowLevel>::SideSetErase(uintptr_t address)
{
    size_t at = default_allocator::LowerBound(m_SideSet, m_SideSetCount, address);
    if (at >= m_SideSetCount || m_SideSet[at] != address)
        return false;
    memmove(m_SideSet + at, m_SideSet + at + 1, (m_SideSetCount - at - 1) * sizeof(uintptr_t));
    --m_SideSetCount;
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
