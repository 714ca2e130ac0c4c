#include "Runtime/Core/Memory/PoolRegistry.h"

#include <new>

#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/PoolMemory.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

static_assert(kMemPoolAlloc == 72, "the pool registry lives in label 72");

namespace
{
    enum
    {
        kObjectAlignment = 16,
        kRegisteredPoolChunkSize = 32768,
        kRegisteredPoolChunkAlignment = 16,
    };

    // dynamic_array grows to the larger of twice its capacity and size + 1, as the
    // registry should.
    typedef dynamic_array<FixedBlockPool*> PoolList;

    constinit PoolList* s_Pools = nullptr;

    PoolList* GetOrCreatePoolList()
    {
        if (s_Pools == nullptr)
        {
            void* memory = pool_memory::Allocate(sizeof(PoolList), kObjectAlignment, kMemPoolAlloc, __FILE__, __LINE__);
            if (memory != nullptr)
                s_Pools = new (memory) PoolList(kMemPoolAlloc);
        }
        return s_Pools;
    }

    InitializeAndCleanupRegistrar s_PoolRegistryRegistrar(&InitializePoolRegistry, &CleanupPoolRegistry);
}

void InitializePoolRegistry(void*)
{
    GetOrCreatePoolList();
}

void CleanupPoolRegistry(void*)
{
    PoolList* pools = s_Pools;
    if (pools == nullptr)
        return;
    // Forgotten first: a pool destroyed below must not find a half-torn registry.
    s_Pools = nullptr;
    for (FixedBlockPool* pool : *pools)
    {
        if (pool == nullptr)
            continue;
        pool->~FixedBlockPool();
        pool_memory::Deallocate(pool, kMemPoolAlloc);
    }
    pools->~PoolList();
    pool_memory::Deallocate(pools, kMemPoolAlloc);
}

void RegisterPool(FixedBlockPool* pool)
{
    if (pool == nullptr)
        return;
    // Without a registry the out-of-memory report has been written; the pool then lives on.
    if (PoolList* pools = GetOrCreatePoolList())
        pools->push_back(pool);
}

FixedBlockPool* CreateRegisteredPool(int elementSize)
{
    void* memory = pool_memory::Allocate(sizeof(FixedBlockPool), kObjectAlignment, kMemPoolAlloc, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    FixedBlockPool* pool = new (memory) FixedBlockPool(kMemPoolAlloc, false, "mempoolalloc", elementSize,
                                                       kRegisteredPoolChunkSize, kRegisteredPoolChunkAlignment);
    RegisterPool(pool);
    return pool;
}

int GetRegisteredPoolCount()
{
    return s_Pools != nullptr ? static_cast<int>(s_Pools->size()) : 0;
}
