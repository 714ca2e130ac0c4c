// The kit's heap: every block carries a 16-byte header (size, type, which allocator) so that
// frees reach the allocator that made the block and the counters know the sizes.
#include <string.h>

#include <atomic>

#include "Platform/SoundKit/SoundKitInternal.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace soundkit
{
namespace detail
{
namespace
{
    struct BlockHeader
    {
        // The bytes the caller asked for, header excluded; KitFree takes the same figure off the
        // counters that CountAllocation added.
        uint64_t size;
        uint32_t type;
        uint32_t fromHooks;  // 1: the hooks made it; 0: the default allocator
    };
    static_assert(sizeof(BlockHeader) == 16, "keeps the payload 16-byte aligned");

    struct Hooks
    {
        MemoryAllocCallback alloc;
        MemoryReallocCallback realloc;
        MemoryFreeCallback free;
        // Which types go to the hooks besides kMemoryNormal, which UsesHooks sends there whatever
        // the mask says.
        MemoryType mask;
    };

    constinit Mutex s_HooksLock;
    constinit Hooks s_Hooks = {nullptr, nullptr, nullptr, 0};

    constinit std::atomic<uint64_t> s_Allocations{0};
    constinit std::atomic<uint64_t> s_Frees{0};
    constinit std::atomic<uint64_t> s_CurrentBytes{0};
    constinit std::atomic<uint64_t> s_PeakBytes{0};
    constinit std::atomic<uint64_t> s_LiveBlocks{0};

    bool UsesHooks(const Hooks& hooks, MemoryType type)
    {
        return hooks.alloc != nullptr && (type == kMemoryNormal || (type & hooks.mask) != 0);
    }

    void CountAllocation(uint64_t size)
    {
        s_Allocations.fetch_add(1, std::memory_order_relaxed);
        s_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
        // fetch_add answers the old total, so size is added again to get the new one: 100 held and
        // 28 asked gives 128. A failed exchange reloads peak, so the loop stops once another
        // thread has stored a higher one.
        uint64_t now = s_CurrentBytes.fetch_add(size, std::memory_order_relaxed) + size;
        uint64_t peak = s_PeakBytes.load(std::memory_order_relaxed);
        while (now > peak && !s_PeakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed))
        {
        }
    }

    void CountFree(uint64_t size)
    {
        s_Frees.fetch_add(1, std::memory_order_relaxed);
        s_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
        s_CurrentBytes.fetch_sub(size, std::memory_order_relaxed);
    }
}  // namespace

void* KitAllocate(size_t size, MemoryType type, const char* where)
{
    // The hook takes the total as an unsigned int, so a size whose sum with the header would not
    // fit in 32 bits is refused before it can wrap to a small block.
    if (size > 0xFFFFFFFFull - sizeof(BlockHeader))
        return nullptr;
    Hooks hooks;
    {
        // The hooks are copied under the lock and called after it is released, so a hook that
        // allocates from the kit again does not wait on its own lock.
        Mutex::AutoLock lock(s_HooksLock);
        hooks = s_Hooks;
    }
    size_t total = size + sizeof(BlockHeader);
    void* raw;
    bool fromHooks = UsesHooks(hooks, type);
    if (fromHooks)
        raw = hooks.alloc((unsigned int)total, type, where);
    else
        raw = AllocateWithLabel(total, 16, kMemFMOD, kAllocateOptionMayFail, where, 0);
    if (raw == nullptr)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(raw);
    header->size = size;
    header->type = type;
    header->fromHooks = fromHooks ? 1 : 0;
    CountAllocation(size);
    return header + 1;
}

void KitFree(void* pointer, const char* where)
{
    if (pointer == nullptr)
        return;
    // The pointer must be one that KitAllocate returned: the header is found by stepping back 16
    // bytes from it.
    BlockHeader* header = static_cast<BlockHeader*>(pointer) - 1;
    CountFree(header->size);
    if (header->fromHooks != 0)
    {
        MemoryFreeCallback free;
        {
            // The free hook is read now, not stored with the block. That works because
            // Memory_Initialize refuses to change hooks while blocks are live.
            Mutex::AutoLock lock(s_HooksLock);
            free = s_Hooks.free;
        }
        free(header, header->type, where);
    }
    else
    {
        FreeWithLabel(header, kMemFMOD);
    }
}

bool KitMemoryHeld() { return s_LiveBlocks.load(std::memory_order_relaxed) != 0; }
}  // namespace detail

Result Memory_Initialize(void* poolMemory, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, MemoryType typeMask)
{
    SOUNDKIT_FAULT_POINT("Memory_Initialize");
    if (poolMemory != nullptr || poolLength != 0)
        return kErrUnsupported;
    // Three nulls bring the default allocator back. Otherwise alloc and free must come together,
    // while realloc may be missing.
    bool none = alloc == nullptr && realloc == nullptr && free == nullptr;
    if (!none && (alloc == nullptr || free == nullptr))
        return kErrInvalidParam;
    if (detail::KitMemoryHeld())
        return kErrInitialized;
    Mutex::AutoLock lock(detail::s_HooksLock);
    // realloc is kept for callers' symmetry; the kit never grows a block in place.
    detail::s_Hooks = detail::Hooks{alloc, realloc, free, none ? 0u : typeMask};
    return kOk;
}

void Memory_GetStats(MemoryStats* stats)
{
    if (stats == nullptr)
        return;
    // Four separate relaxed loads: while other threads allocate, the figures may belong to
    // slightly different moments.
    stats->allocations = detail::s_Allocations.load(std::memory_order_relaxed);
    stats->frees = detail::s_Frees.load(std::memory_order_relaxed);
    stats->currentBytes = detail::s_CurrentBytes.load(std::memory_order_relaxed);
    stats->peakBytes = detail::s_PeakBytes.load(std::memory_order_relaxed);
}
}  // namespace soundkit
