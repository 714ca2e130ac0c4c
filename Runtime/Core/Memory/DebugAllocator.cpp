// The system instance "ALLOC_DEBUG" over mmap.
#include "Runtime/Core/Memory/DebugAllocator.inl"

#include <sys/mman.h>
#include <unistd.h>

size_t SystemVirtualMemory::PageSize()
{
    return (size_t)getpagesize();
}

// Without MAP_FIXED the hint is only a wish, so the result may lie elsewhere.
void* SystemVirtualMemory::Map(void* hint, size_t size)
{
    void* mapping = mmap(hint, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not null.
    return mapping == MAP_FAILED ? nullptr : mapping;
}

void SystemVirtualMemory::Unmap(void* address, size_t size)
{
    munmap(address, size);
}

void SystemVirtualMemory::Protect(void* address, size_t size, int mode)
{
    if (mode == debug_allocator::kProtectionInaccessible)
    {
        mprotect(address, size, PROT_NONE);
        // Drops the contents while the address range stays mapped and cannot be reused.
        madvise(address, size, MADV_DONTNEED);
    }
    else if (mode == debug_allocator::kProtectionReadOnly)
    {
        mprotect(address, size, PROT_READ);
    }
}

// The single instantiation that the header's extern template relies on.
template class DebugAllocator<SystemVirtualMemory>;
