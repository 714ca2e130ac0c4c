#include "Runtime/Core/Memory/PoolMemory.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    void* DefaultAllocate(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line)
    {
        return AllocateWithLabel(size, alignment, label, kAllocateOptionNone, file, line);
    }
    void* DefaultReallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, const char* file,
                            int line)
    {
        return ReallocateOrAbort(pointer, size, alignment, label, file, line);
    }

    constexpr PoolMemoryFunctions kDefaultFunctions = { &DefaultAllocate, &DefaultReallocate, &FreeWithLabel };
    constinit PoolMemoryFunctions s_Functions = kDefaultFunctions;
}

void SetPoolMemoryFunctions(const PoolMemoryFunctions* functions)
{
    s_Functions = functions != nullptr ? *functions : kDefaultFunctions;
}

const PoolMemoryFunctions& GetDefaultPoolMemoryFunctions()
{
    return kDefaultFunctions;
}

namespace pool_memory
{
    void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line)
    {
        return s_Functions.allocate(size, alignment, label, file, line);
    }
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line)
    {
        return s_Functions.reallocate(pointer, size, alignment, label, file, line);
    }
    void Deallocate(void* pointer, MemLabelIdentifier label)
    {
        s_Functions.deallocate(pointer, label);
    }
}
