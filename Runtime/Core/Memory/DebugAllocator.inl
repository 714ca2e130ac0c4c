#pragma once
// Member definitions of DebugAllocator<VirtualMemory>. Include where a new VirtualMemory
// is instantiated (the system one is compiled in DebugAllocator.cpp).

#include <atomic>
#include <string.h>

#include "Runtime/Core/Memory/DebugAllocator.h"
#include "Runtime/Core/Memory/HeaderWordRead.h"

namespace debug_allocator
{
    inline Header* HeaderOf(const void* pointer) { return (Header*)((char*)pointer - sizeof(Header)); }
    inline std::atomic_ref<size_t> Atomic(size_t& value) { return std::atomic_ref<size_t>(value); }
}

template<class VirtualMemory>
DebugAllocator<VirtualMemory>::DebugAllocator(const char* name)
    : BaseAllocator(name)
    , m_PageSize(VirtualMemory::PageSize())
    , m_Granularity(m_PageSize)
    , m_ProtectionMode(debug_allocator::kProtectionInaccessible)
    , m_NextAddress(0)
    , m_FirstAddress(0)
{
    // Start just past a page the system picks, so the first blocks land near the mappings
    // it hands out anyway.
    if (char* probe = static_cast<char*>(VirtualMemory::Map(nullptr, m_PageSize)))
    {
        m_NextAddress = (size_t)(probe + m_PageSize);
        VirtualMemory::Unmap(probe, m_PageSize);
    }
    m_FirstAddress = m_NextAddress;
}

// Attempt i skips (2^i - 1) pages beyond the mapping, so a crowded range is left behind
// quickly. The next address only grows, past every mapping handed out, so no address is
// handed out twice while the range above it lasts. It moves only when a mapping was
// obtained: refused attempts (a size the system cannot map anywhere) would otherwise push
// it beyond the address space for good. When the range above it is used up (millions of
// allocations, as a long fuzz run makes) the addresses start again at the first one,
// whose mappings went back long ago.
template<class VirtualMemory>
char* DebugAllocator<VirtualMemory>::ReserveMapping(size_t size)
{
    std::atomic_ref<size_t> next = debug_allocator::Atomic(m_NextAddress);
    if (char* mapping = ReserveFrom(next.load(), size, true))
        return mapping;
    if (next.load() <= m_FirstAddress)
        return nullptr;
    // A size no range can take leaves the next address alone; one found low again goes on
    // from there. The search skips the blocks still in use there rather than jumping back
    // up to the next address.
    char* mapping = ReserveFrom(m_FirstAddress, size, false);
    if (mapping != nullptr)
        next.store((size_t)mapping + size);
    return mapping;
}

template<class VirtualMemory>
char* DebugAllocator<VirtualMemory>::ReserveFrom(size_t hint, size_t size, bool followNext)
{
    std::atomic_ref<size_t> next = debug_allocator::Atomic(m_NextAddress);
    for (int attempt = 0; attempt < debug_allocator::kReserveAttempts; ++attempt)
    {
        const size_t advance = (size - 1 - m_PageSize + (m_PageSize << attempt) + m_Granularity) & ~(m_Granularity - 1);
        char* mapping = static_cast<char*>(VirtualMemory::Map(reinterpret_cast<void*>(hint), size));
        if (mapping != nullptr && (size_t)mapping + m_Granularity >= hint)
        {
            const size_t end = (size_t)mapping + size;
            size_t seen = next.load();
            while (seen < end && !next.compare_exchange_weak(seen, end))
            {
            }
            return mapping;
        }
        if (mapping != nullptr)
            VirtualMemory::Unmap(mapping, size);
        // Another thread's mapping may have moved the next address meanwhile.
        const size_t current = followNext ? next.load() : 0;
        hint = hint + advance > current ? hint + advance : current;
    }
    return nullptr;
}

template<class VirtualMemory>
void* DebugAllocator<VirtualMemory>::Allocate(size_t size, size_t alignment)
{
    using namespace debug_allocator;
    if (alignment < 16)
        alignment = 16;
    const size_t page = m_PageSize;
    if (size > SIZE_MAX - alignment - 4 * page - 15)
        return nullptr;
    size_t mappingSize = (size + alignment + 2 * page + 15 + page - 1) & ~(page - 1);
    char* start = ReserveMapping(mappingSize);
    if (start == nullptr)
        return nullptr;
    char* end = start + mappingSize;
    char* user = reinterpret_cast<char*>((uintptr_t)(end - page - size) & ~(uintptr_t)(alignment - 1));

    // Alignments above 32 KiB leave more slack than the 16-bit header fields can record:
    // the pages before the header and after the block's last page are given back, and
    // the guard page follows the block's last page.
    if ((size_t)(user - start) > 0xFFFF || mappingSize - size > 0xFFFF)
    {
        char* keptStart = reinterpret_cast<char*>((uintptr_t)(user - sizeof(Header)) & ~(uintptr_t)(page - 1));
        char* keptEnd = reinterpret_cast<char*>(((uintptr_t)(user + size) + page - 1) & ~(uintptr_t)(page - 1)) + page;
        if (keptStart > start)
            VirtualMemory::Unmap(start, (size_t)(keptStart - start));
        if (keptEnd < end)
            VirtualMemory::Unmap(keptEnd, (size_t)(end - keptEnd));
        start = keptStart;
        end = keptEnd;
        mappingSize = (size_t)(end - start);
    }
    if (m_ProtectionMode == kProtectionReadOnly || m_ProtectionMode == kProtectionInaccessible)
        VirtualMemory::Protect(end - page, page, m_ProtectionMode);

    Header* header = HeaderOf(user);
    header->size = size;
    header->offset = (uint16_t)(user - start);
    header->overhead = (uint16_t)(mappingSize - size);
    header->tag = kTag;

    Mutex::AutoLock lock(m_Mutex);
    m_UsedBytes += size;
    m_BookkeepingBytes += mappingSize - size;
    m_ReservedBytes += mappingSize;
    ++m_NumAllocations;
    if (m_UsedBytes > m_PeakUsedBytes)
        m_PeakUsedBytes = m_UsedBytes;
    return user;
}

template<class VirtualMemory>
void DebugAllocator<VirtualMemory>::Deallocate(void* pointer)
{
    if (!Owns(pointer))
        return;
    const debug_allocator::Header header = *debug_allocator::HeaderOf(pointer);
    const size_t mappingSize = header.size + header.overhead;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_UsedBytes -= header.size;
        m_BookkeepingBytes -= header.overhead;
        m_ReservedBytes -= mappingSize;
        --m_NumAllocations;
    }
    VirtualMemory::Unmap(static_cast<char*>(pointer) - header.offset, mappingSize);
}

template<class VirtualMemory>
void* DebugAllocator<VirtualMemory>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    if (pointer != nullptr)
    {
        const size_t oldSize = GetAllocationSize(pointer);
        memcpy(moved, pointer, oldSize < size ? oldSize : size);
        Deallocate(pointer);
    }
    return moved;
}

template<class VirtualMemory>
bool DebugAllocator<VirtualMemory>::Owns(const void* pointer) const
{
    const uintptr_t address = (uintptr_t)pointer;
    if (address == 0 || (address & 15) != 0)
        return false;
    uint64_t word;
    return ReadWordBefore(pointer, word) && (uint32_t)(word >> 32) == debug_allocator::kTag;
}

template<class VirtualMemory>
size_t DebugAllocator<VirtualMemory>::GetAllocationSize(const void* pointer) const
{
    return (size_t)debug_allocator::HeaderOf(pointer)->size;
}
