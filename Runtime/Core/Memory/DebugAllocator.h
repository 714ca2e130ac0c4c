#pragma once
// [SECTION] The debug allocator "ALLOC_DEBUG" (every label under "-debugallocator").
// Each allocation gets a mapping of its own at an address never used before; the block
// ends just before the mapping's last page (its guard page), so running past the end
// faults, and a stale pointer faults once its block is freed.
//
// Protection of the guard page: 0 none, 1 read-only, 2 inaccessible (the default; its
// contents are also dropped).
//
// Header, 16 bytes before the user pointer:
//   -16  requested size (64 bits)
//   -8   offset of the user pointer from the mapping start (16 bits)
//   -6   mapping size minus requested size (16 bits)
//   -4   0xD09F00D
//
// VirtualMemory: static PageSize(), Map(hint, size) (null on failure), Unmap, Protect(
// address, size, mode) for modes 1 and 2. The system one is SystemVirtualMemory; the
// members are defined in DebugAllocator.inl and compiled for it in DebugAllocator.cpp.

#include <stddef.h>
#include <stdint.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

struct SystemVirtualMemory
{
    static size_t PageSize();
    static void* Map(void* hint, size_t size);  // private, read-write
    static void Unmap(void* address, size_t size);
    static void Protect(void* address, size_t size, int mode);
};

namespace debug_allocator
{
    const uint32_t kTag = 0xD09F00D;
    enum : int
    {
        kProtectionNone = 0,
        kProtectionReadOnly = 1,
        kProtectionInaccessible = 2,
        kReserveAttempts = 33,
    };

    struct Header
    {
        uint64_t size;
        uint16_t offset;
        uint16_t overhead;
        uint32_t tag;
    };
    static_assert(sizeof(Header) == 16, "the header is 16 bytes before each block");
}

template<class VirtualMemory>
class DebugAllocator : public BaseAllocator
{
public:
    explicit DebugAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // Pointers without the tag are ignored.
    void Deallocate(void* pointer) override;
    bool Owns(const void* pointer) const override;
    size_t GetAllocationSize(const void* pointer) const override;

    void SetProtectionMode(int mode) { m_ProtectionMode = mode; }
    int GetProtectionMode() const { return m_ProtectionMode; }
    size_t GetPageSize() const { return m_PageSize; }

private:
    char* ReserveMapping(size_t size);
    char* ReserveFrom(size_t hint, size_t size, bool followNext);

    size_t m_PageSize;
    size_t m_Granularity;
    int32_t m_ProtectionMode;
    mutable Mutex m_Mutex;  // statistics
    size_t m_NextAddress;   // atomic; grows past every mapping handed out (see ReserveMapping)
    size_t m_FirstAddress;  // where the addresses started
};

extern template class DebugAllocator<SystemVirtualMemory>;
