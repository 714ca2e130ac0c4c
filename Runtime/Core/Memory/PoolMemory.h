#pragma once
// How the page allocator, the fixed-block pools, the pool registry and the index pool reach
// the memory manager. The defaults are the memory manager's own calls; tests swap them to
// watch sizes, alignments and labels and to refuse allocations.

#include <stddef.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

struct PoolMemoryFunctions
{
    // Null on failure, after the out-of-memory report (options 0).
    void* (*allocate)(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line);
    // Growable storage that cannot fail softly: never null (aborts after the report).
    void* (*reallocate)(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, const char* file,
                        int line);
    void (*deallocate)(void* pointer, MemLabelIdentifier label);
};

// Null restores the defaults. Not synchronised: swap only while no pool is in use elsewhere.
void SetPoolMemoryFunctions(const PoolMemoryFunctions* functions);
const PoolMemoryFunctions& GetDefaultPoolMemoryFunctions();

namespace pool_memory
{
    void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line);
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line);
    void Deallocate(void* pointer, MemLabelIdentifier label);
}
