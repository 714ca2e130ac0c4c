#pragma once
// The live engine allocations of every allocator of the memory manager: the shader
// benchmarks report its change across a timed loop.
#include <stdint.h>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace shaderbench
{
    inline int64_t LiveAllocations()
    {
        MemoryManager& memory = GetMemoryManager();
        int64_t count = 0;
        for (int i = 0; i < memory.GetAllocatorCount(); ++i)
        {
            if (BaseAllocator* allocator = memory.GetAllocator(i))
                count += allocator->GetAllocationCount();
        }
        return count;
    }
}
