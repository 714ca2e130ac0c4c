#pragma once
// The system allocator under the heaps. This is the one place where engine memory
// comes from malloc; everything else goes through AllocateWithLabel.
// Heaps take it as a template parameter (static Malloc, Realloc, Free), so tests can
// pass one that fails on demand. A parameter type may also offer static
// Sleep(double seconds), which the heaps then use for their retry pauses.
// The new/delete allocator also needs AlignedMalloc and UsableSize.

#include <malloc.h>
#include <stdlib.h>

struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return malloc(size); }
    static void* Realloc(void* pointer, size_t size) { return realloc(pointer, size); }
    static void Free(void* pointer) { free(pointer); }
    // alignment: a power of two, at least sizeof(void*).
    static void* AlignedMalloc(size_t alignment, size_t size)
    {
        void* pointer = nullptr;
        return posix_memalign(&pointer, alignment, size) == 0 ? pointer : nullptr;
    }
    // Only for blocks this allocator handed out.
    static size_t UsableSize(void* pointer) { return malloc_usable_size(pointer); }
};
