#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeaderWordRead.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace
{
    BaseAllocator* LinearBufferManagerAllocatorForLabel(MemLabelIdentifier label)
    {
        return GetMemoryManager().GetAllocatorForLabel(label);
    }

    // [SECTION] Header tag word
    const uint64_t kBlockIndexMask = 0xFF;
    const uint64_t kOverflowFlag = uint64_t(1) << 8;
    const int kDistanceShift = 9;
    const uint64_t kDistanceMask = (uint64_t(1) << 23) - 1;
    const int kTagShift = 32;
    const uint64_t kTagMask = uint64_t(0xFFFFFFF) << kTagShift;
    const uint64_t kLiveTag = 0xD06F00D;
    const uint64_t kFreedTag = 0xDCDCDCD;
    const int kFrameShift = 60;
    static_assert((kLiveTag << kTagShift & ~kTagMask) == 0 && (kFreedTag << kTagShift & ~kTagMask) == 0, "28-bit tags");

    struct Header
    {
        uint64_t size;
        uint64_t tag;
    };
    static_assert(sizeof(Header) == 16, "16 bytes before each allocation");

    inline Header* HeaderOf(const void* pointer) { return (Header*)((char*)pointer - sizeof(Header)); }

    // [SECTION] Atomics on the plain 32-bit fields
    inline int32_t Load(const int32_t& value) { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }
    inline void Store(int32_t& value, int32_t newValue) { __atomic_store_n(&value, newValue, __ATOMIC_RELEASE); }
    inline int32_t AddFetch(int32_t& value, int32_t delta) { return __atomic_add_fetch(&value, delta, __ATOMIC_ACQ_REL); }
    inline int32_t Exchange(int32_t& value, int32_t newValue) { return __atomic_exchange_n(&value, newValue, __ATOMIC_ACQ_REL); }
    inline bool CompareExchange(int32_t& value, int32_t expected, int32_t desired)
    {
        return __atomic_compare_exchange_n(&value, &expected, desired, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    }

    // A thread's chunk fields: written by that thread, read by the sums of others.
    template<class T>
    inline T Own(const T& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }
    template<class T>
    inline void SetOwn(T& field, T value) { __atomic_store_n(&field, value, __ATOMIC_RELAXED); }

    inline uint32_t LoadCount(const uint32_t& value) { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }
    const int32_t kChunkBytes = 16 * 1024;

    // Fibonacci hashing: the top bits of the product.
    inline size_t WindowSlotOf(uintptr_t window, int slotBits)
    {
        return (size_t)(((uint64_t)window * UINT64_C(0x9E3779B97F4A7C15)) >> (64 - slotBits));
    }
}

constinit const ThreadsafeLinearAllocator::Services ThreadsafeLinearAllocator::kDefaultServices = {
    &LowLevelAllocator::Malloc,
    &LowLevelAllocator::Free,
    &LinearBufferManagerAllocatorForLabel,
};

// [SECTION] Live counts
// Per block: allocations minus releases, and whether a chunk is still carved from it.
// The counters only grow and may wrap: their differences are taken modulo 2^32.
struct ThreadsafeLinearAllocator::LiveCounts
{
    int32_t used[kMaxBlockIndex + 1];     // the bump counter, read before the counts
    int64_t live[kMaxBlockIndex + 1];
    int64_t uncarved[kMaxBlockIndex + 1];  // bytes of active chunks not carved yet
    bool carving[kMaxBlockIndex + 1];
};

// Each block's bump counter is read first: every allocation carved before that value was
// counted before it was carved, so it is in view of the counts read after. Releases are
// read before allocations: an allocation freed in view was made in view.
void ThreadsafeLinearAllocator::CountLive(LiveCounts& counts) const
{
    const int count = Load(m_BlockCount);
    uint32_t balance[kMaxBlockIndex + 1];
    for (int i = 0; i < count; ++i)
    {
        counts.used[i] = Load(m_Blocks[i].usedBytes);
        balance[i] = 0u - m_RetiredFrees[i] - LoadCount(m_Blocks[i].sharedFrees);
        counts.uncarved[i] = 0;
        counts.carving[i] = false;
    }
    for (const ThreadBlockCache* cache = FirstAttachedCache(); cache != nullptr; cache = cache->next)
        for (int i = 0; i < count; ++i)
            balance[i] -= LoadCount(cache->chunk.frees[i]);
    for (int i = 0; i < count; ++i)
        balance[i] += LoadCount(m_Blocks[i].allocations);
    for (const ThreadBlockCache* cache = FirstAttachedCache(); cache != nullptr; cache = cache->next)
    {
        const int32_t block = Own(cache->chunk.block);
        if (block < 0 || block >= count)
            continue;
        counts.carving[block] = true;
        balance[block] += Own(cache->chunk.made);
        counts.uncarved[block] += Own(cache->chunk.end) - Own(cache->chunk.position);
    }
    for (int i = 0; i < count; ++i)
        counts.live[i] = (int32_t)balance[i];
}

// [SECTION] Construction
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name, const Services& services)
    : BaseAllocator(name)
    , m_Blocks(nullptr)
    , m_BlockTable(nullptr)
    , m_RetiredFrees(nullptr)
    , m_LiveCounts(nullptr)
    , m_ChunkSize(0)
    , m_BlockWindows(nullptr)
    , m_WindowShift(0)
    , m_UnindexedBlocks(0)
    , m_CurrentBlock(-1)
    , m_BlockCount(0)
    , m_BlockSize(blockSize > 0 ? blockSize : 0)
    , m_MaxBlocks(maxBlocks < 0 ? 0 : maxBlocks > kMaxBlockIndex + 1 ? kMaxBlockIndex + 1 : maxBlocks)
    , m_FrameIndex(0)
    , m_ReleasesBeforeLook(1)
    , m_Services(services)
    , m_LookForIdle(0)
    , m_OverflowCount(0)
    , m_FrameLiveCounts()
    , m_RetiredFrameCounts()
    , m_FrameBaselines()
{
    if (m_MaxBlocks > 0)
    {
        m_BlockTable = m_Services.systemMalloc(sizeof(Block) * (size_t)m_MaxBlocks + alignof(Block));
        m_RetiredFrees = (uint32_t*)m_Services.systemMalloc(sizeof(uint32_t) * (size_t)m_MaxBlocks);
    }
    if (m_BlockTable != nullptr && m_RetiredFrees != nullptr)
    {
        m_Blocks = (Block*)(((uintptr_t)m_BlockTable + alignof(Block) - 1) & ~(uintptr_t)(alignof(Block) - 1));
        memset(m_RetiredFrees, 0, sizeof(uint32_t) * (size_t)m_MaxBlocks);
    }
    else
    {
        m_MaxBlocks = 0;  // every request overflows
    }
    if (m_MaxBlocks > 0)
    {
        while (m_WindowShift < 62 && ((int64_t)1 << m_WindowShift) < (int64_t)m_BlockSize)
            ++m_WindowShift;
        m_BlockWindows = (WindowSlot*)m_Services.systemMalloc(sizeof(WindowSlot) * kWindowSlots);
        if (m_BlockWindows != nullptr)
            memset(m_BlockWindows, 0, sizeof(WindowSlot) * kWindowSlots);
    }
    // Four chunks to a block at least, so that a block serves several threads.
    m_ChunkSize = m_BlockSize / 4 < kChunkBytes ? (m_BlockSize / 4) & ~15 : kChunkBytes;
    if (m_ChunkSize >= 256)
        EnableThreadCaches();
    m_LiveCounts = (LiveCounts*)m_Services.systemMalloc(sizeof(LiveCounts));
    if (m_LiveCounts != nullptr)
    {
        memset(m_LiveCounts, 0, sizeof(LiveCounts));
        Mutex::AutoLock lock(m_Mutex);
        MakeNewCurrentBlock(*m_LiveCounts);
    }
    else
    {
        m_MaxBlocks = 0;
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    if (GetCacheSlot() >= 0)
        DetachAllThreads();
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < m_BlockCount; ++i)
        m_Services.systemFree(m_Blocks[i].memory);
    m_Services.systemFree(m_BlockTable);
    m_Services.systemFree(m_BlockWindows);
    m_Services.systemFree(m_RetiredFrees);
    m_Services.systemFree(m_LiveCounts);
}

BaseAllocator* ThreadsafeLinearAllocator::OverflowAllocator() const
{
    return m_Services.allocatorForLabel(kMemTempOverflow);
}

int ThreadsafeLinearAllocator::GetBlockCount() const
{
    return Load(m_BlockCount);
}

// [SECTION] Switching blocks (registry lock and mutex held)
// An idle block starts again only if its bump counter has not moved since the counts were
// taken: a thread carving without the lock may have taken room in it meanwhile, counted
// after the counts were read.
bool ThreadsafeLinearAllocator::ResetIfUnmoved(int index, const LiveCounts& live)
{
    return live.live[index] == 0 && !live.carving[index] && CompareExchange(m_Blocks[index].usedBytes, live.used[index], 0);
}

bool ThreadsafeLinearAllocator::MakeNewCurrentBlock(const LiveCounts& live)
{
    // Callers come here when the current block is full or when none is current. An idle
    // current block is kept.
    const int count = Load(m_BlockCount);
    const int current = Load(m_CurrentBlock);
    if (current >= 0 && ResetIfUnmoved(current, live))
        return true;
    for (int i = 0; i < count; ++i)
    {
        if (i != current && ResetIfUnmoved(i, live))
        {
            Store(m_CurrentBlock, i);
            return true;
        }
    }
    if (count >= m_MaxBlocks || m_BlockSize == 0)
        return false;
    char* memory = (char*)m_Services.systemMalloc((size_t)m_BlockSize);
    if (memory == nullptr)
        return false;
    m_Blocks[count].memory = memory;
    m_Blocks[count].usedBytes = 0;
    m_Blocks[count].allocations = 0;
    m_Blocks[count].sharedFrees = 0;
    m_RetiredFrees[count] = 0;
    IndexBlock(count);
    Store(m_BlockCount, count + 1);
    Store(m_CurrentBlock, count);
    return true;
}

void ThreadsafeLinearAllocator::IndexBlock(int index)
{
    const uintptr_t first = (uintptr_t)m_Blocks[index].memory >> m_WindowShift;
    const uintptr_t last = ((uintptr_t)m_Blocks[index].memory + (uintptr_t)m_BlockSize - 1) >> m_WindowShift;
    for (uintptr_t window = first; window <= last; ++window)
    {
        bool placed = false;
        if (m_BlockWindows != nullptr)
        {
            WindowSlot& slot = m_BlockWindows[WindowSlotOf(window, kWindowSlotBits)];
            for (int16_t& entry : slot.blocks)
            {
                if (__atomic_load_n(&entry, __ATOMIC_RELAXED) == 0)
                {
                    __atomic_store_n(&entry, (int16_t)(index + 1), __ATOMIC_RELEASE);
                    placed = true;
                    break;
                }
            }
        }
        if (!placed)
        {
            Store(m_UnindexedBlocks, Load(m_UnindexedBlocks) + 1);
            return;
        }
    }
}

// Nothing before the pointer is read: it may be freed or foreign memory. A block made
// after the pointer was handed out cannot hold it.
bool ThreadsafeLinearAllocator::InAnyBlock(const void* pointer) const
{
    // Most pointers asked about come from the current block.
    const int current = Load(m_CurrentBlock);
    if (current >= 0 && (const char*)pointer >= m_Blocks[current].memory && (const char*)pointer < m_Blocks[current].memory + m_BlockSize)
        return true;
    const int count = Load(m_BlockCount);
    if (m_BlockWindows != nullptr)
    {
        const WindowSlot& slot = m_BlockWindows[WindowSlotOf((uintptr_t)pointer >> m_WindowShift, kWindowSlotBits)];
        for (const int16_t& entry : slot.blocks)
        {
            const int index = __atomic_load_n(&entry, __ATOMIC_ACQUIRE) - 1;
            if (index < 0 || index >= count)
                continue;
            const char* memory = m_Blocks[index].memory;
            if ((const char*)pointer >= memory && (const char*)pointer < memory + m_BlockSize)
                return true;
        }
        if (Load(m_UnindexedBlocks) == 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory;
        if ((const char*)pointer >= memory && (const char*)pointer < memory + m_BlockSize)
            return true;
    }
    return false;
}

// A release takes one from one block's live count: no block reaches 0 before as many
// releases as the smallest live count the last look found (a chunk given up, which ends
// a block's carving, asks for a look at once). Releases counted here come after the
// counts they are measured against: the count of them is cleared before those are taken.
void ThreadsafeLinearAllocator::NoteNoIdleBlock(const LiveCounts& live)
{
    const int count = Load(m_BlockCount);
    int64_t smallest = INT32_MAX;
    for (int i = 0; i < count; ++i)
        if (!live.carving[i] && live.live[i] < smallest)
            smallest = live.live[i];
    // An idle block that could not start again (a thread moved its counter meanwhile) is
    // looked at again by the next request.
    if (smallest < 0)
        smallest = 0;
    Store(m_ReleasesBeforeLook, smallest == INT32_MAX ? 1 : (int32_t)smallest);
}

void ThreadsafeLinearAllocator::NoteRelease()
{
    if (Load(m_LookForIdle) < Load(m_ReleasesBeforeLook))
        AddFetch(m_LookForIdle, 1);
}

bool ThreadsafeLinearAllocator::MayHaveIdleBlock() const
{
    return Load(m_LookForIdle) >= Load(m_ReleasesBeforeLook);
}

// One thread looks at a time, and the others do not wait for it: while the locks are
// held by another, the look is that thread's (or the next request's, as the mark stays).
void ThreadsafeLinearAllocator::LookForIdleBlock()
{
    if (!MayHaveIdleBlock())
        return;
    RegistryTryLock registry;
    if (!registry.Locked())
        return;
    if (!m_Mutex.TryLock())
        return;
    // Another thread may have looked meanwhile.
    if (Load(m_CurrentBlock) == -1 && m_LiveCounts != nullptr && MayHaveIdleBlock())
    {
        Store(m_LookForIdle, 0);
        CountLive(*m_LiveCounts);
        if (!MakeNewCurrentBlock(*m_LiveCounts))
            NoteNoIdleBlock(*m_LiveCounts);
    }
    m_Mutex.Unlock();
}

// [SECTION] Allocation
inline void* ThreadsafeLinearAllocator::WriteHeader(char* memoryStart, size_t size, size_t alignment, uint64_t placement,
                                                    ThreadBlockCache* cache)
{
    char* pointer = (char*)(((uintptr_t)memoryStart + alignment + 15) & ~(uintptr_t)(alignment - 1));
    const uint64_t distance = (uint64_t)(pointer - memoryStart);
    const int32_t frame = __atomic_load_n(&m_FrameIndex, __ATOMIC_RELAXED);
    Header* header = HeaderOf(pointer);
    header->size = size;
    header->tag = placement | (distance << kDistanceShift) | (kLiveTag << kTagShift) | ((uint64_t)frame << kFrameShift);
    if (cache != nullptr)
        SetOwn(cache->chunk.frames[frame], Own(cache->chunk.frames[frame]) + 1);
    else
        AddFetch(m_FrameLiveCounts[frame], 1);
    return pointer;
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t needed, size_t alignment, size_t size)
{
    AddFetch(m_OverflowCount, 1);
    BaseAllocator* overflow = OverflowAllocator();
    char* memory = overflow != nullptr ? (char*)overflow->Allocate(needed, 16) : nullptr;
    if (memory == nullptr)
    {
        AddFetch(m_OverflowCount, -1);
        return nullptr;
    }
    return WriteHeader(memory, size, alignment, kOverflowFlag, AttachedCache());
}

// The fast path: a small request on a thread whose chunk has room.
void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (__builtin_expect(alignment <= 16 && size <= (size_t)m_ChunkSize / 4 - 31 && GetCacheSlot() >= 0, 1))
    {
        ThreadBlockCache& cache = CurrentThreadBlockCache(GetCacheSlot());
        ThreadBlockCache::Chunk& chunk = cache.chunk;
        const size_t needed = size + 31;
        if (__builtin_expect(LoadCacheOwner(cache) == static_cast<ThreadBlockCacheOwner*>(this) && chunk.block >= 0 &&
                                 (size_t)(chunk.end - chunk.position) >= needed, 1))
        {
            char* memory = chunk.position;
            SetOwn(chunk.position, memory + needed);
            SetOwn(chunk.made, chunk.made + 1);
            return WriteHeader(memory, size, 16, (uint64_t)chunk.block, &cache);
        }
    }
    return AllocateSlow(size, alignment);
}

void* ThreadsafeLinearAllocator::AllocateSlow(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    // The distance to the user pointer has 23 bits in the tag word.
    if (alignment + 15 > kDistanceMask || size > SIZE_MAX - alignment - 15)
        return nullptr;
    const size_t needed = size + alignment + 15;
    if (needed >= (size_t)m_BlockSize)
        return AllocateOverflow(needed, alignment, size);

    if (needed <= (size_t)m_ChunkSize / 4)
    {
        if (ThreadBlockCache* cache = AttachedCache())
        {
            ThreadBlockCache::Chunk& chunk = cache->chunk;
            if (chunk.block < 0 || (size_t)(chunk.end - chunk.position) < needed)
                if (!ClaimChunk(*cache, needed))
                    return AllocateOverflow(needed, alignment, size);
            char* memory = chunk.position;
            SetOwn(chunk.position, memory + needed);
            SetOwn(chunk.made, chunk.made + 1);
            return WriteHeader(memory, size, alignment, (uint64_t)chunk.block, cache);
        }
    }
    return AllocateShared(size, alignment, needed);
}

// One allocation straight from the current block: requests too large for a chunk, and
// threads without a chunk record. The allocation is counted before its bytes are taken,
// so that a block is only seen idle with its counter where no one carved past it.
void* ThreadsafeLinearAllocator::AllocateShared(size_t size, size_t alignment, size_t needed)
{
    LookForIdleBlock();
    for (;;)
    {
        const int index = Load(m_CurrentBlock);
        if (index < 0)
            break;
        Block& block = m_Blocks[index];
        __atomic_add_fetch(&block.allocations, 1u, __ATOMIC_ACQ_REL);
        const int32_t used = AddFetch(block.usedBytes, (int32_t)needed);
        if (used <= m_BlockSize)
            return WriteHeader(block.memory + used - (int32_t)needed, size, alignment, (uint64_t)index, AttachedCache());

        // The block is full; it stays full until it is reused. The count taken is given
        // back as a release, so that the block's sums stay whole.
        __atomic_add_fetch(&block.sharedFrees, 1u, __ATOMIC_ACQ_REL);
        RegistryLock registry;
        Mutex::AutoLock lock(m_Mutex);
        if (m_LiveCounts == nullptr)
            break;
        if (Load(m_CurrentBlock) == index)
        {
            // Started again (or given room back) since this thread found it full.
            if (Load(block.usedBytes) < used)
                continue;
            // Taking back the count may have left this block idle, as a release would.
            Store(m_LookForIdle, 0);
            CountLive(*m_LiveCounts);
            if (!MakeNewCurrentBlock(*m_LiveCounts))
            {
                NoteNoIdleBlock(*m_LiveCounts);
                Store(m_CurrentBlock, -1);
                break;
            }
        }
    }
    return AllocateOverflow(needed, alignment, size);
}

// [SECTION] Chunks
ThreadBlockCache* ThreadsafeLinearAllocator::AttachedCache()
{
    const int slot = GetCacheSlot();
    if (slot < 0)
        return nullptr;
    ThreadBlockCache& cache = CurrentThreadBlockCache(slot);
    if (__builtin_expect(LoadCacheOwner(cache) == static_cast<ThreadBlockCacheOwner*>(this), 1))
        return &cache;
    return AttachCurrentThread() ? &cache : nullptr;
}

// Mutex held: the chunk's allocations join its block's count.
void ThreadsafeLinearAllocator::RetireChunk(ThreadBlockCache& cache)
{
    ThreadBlockCache::Chunk& chunk = cache.chunk;
    const int32_t blockIndex = chunk.block;
    if (blockIndex < 0)
        return;
    Block& block = m_Blocks[blockIndex];
    __atomic_add_fetch(&block.allocations, chunk.made, __ATOMIC_ACQ_REL);
    // A chunk still at the top of its block gives its uncarved room back.
    int32_t top = (int32_t)(Own(chunk.end) - block.memory);
    __atomic_compare_exchange_n(&block.usedBytes, &top, (int32_t)(Own(chunk.position) - block.memory), false,
                                __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
    SetOwn(chunk.block, (int32_t)-1);
    SetOwn(chunk.made, 0u);
    SetOwn(chunk.position, (char*)nullptr);
    SetOwn(chunk.end, (char*)nullptr);
    if (Load(m_CurrentBlock) == -1)
        Store(m_ReleasesBeforeLook, 0);  // its block may be idle now
}

// The next chunk of the current block (the last one of a block may be shorter, as long as
// the request fits), switching blocks when the current one is full. False: no block has
// room. Under the mutex, so that no block is chosen for reuse halfway.
bool ThreadsafeLinearAllocator::ClaimChunk(ThreadBlockCache& cache, size_t needed)
{
    // Most claims find room in the current block: they need this allocator's mutex only.
    // The counts over every thread's record, for which the registry lock comes first, are
    // taken below when the block is full or none is current.
    if (Own(cache.chunk.block) >= 0 || Load(m_CurrentBlock) >= 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        RetireChunk(cache);
        const int index = Load(m_CurrentBlock);
        int32_t used;
        if (index >= 0 && Load(m_Blocks[index].usedBytes) <= m_BlockSize - m_ChunkSize && TakeChunk(cache, index, needed, used))
            return true;
    }
    // No block current: the request overflows unless a look (this thread's or one
    // running) finds an idle block.
    if (Load(m_CurrentBlock) < 0)
    {
        LookForIdleBlock();
        if (Load(m_CurrentBlock) < 0)
            return false;
    }
    RegistryLock registry;
    Mutex::AutoLock lock(m_Mutex);
    if (m_LiveCounts == nullptr)
        return false;
    bool counted = false;
    for (;;)
    {
        int index = Load(m_CurrentBlock);
        if (index < 0)
        {
            // Nothing current: a block may have gone idle since enough releases came.
            if (!MayHaveIdleBlock())
                return false;
            Store(m_LookForIdle, 0);
            CountLive(*m_LiveCounts);
            if (!MakeNewCurrentBlock(*m_LiveCounts))
            {
                NoteNoIdleBlock(*m_LiveCounts);
                return false;
            }
            continue;
        }
        Block& block = m_Blocks[index];
        int32_t used;
        if (TakeChunk(cache, index, needed, used))
            return true;
        // Started again (or given room back) before this thread took the lock; no one
        // lowers the counter while it holds it.
        if (Load(block.usedBytes) < used)
            continue;
        // The block is full; it stays full until it is reused.
        if (counted)
        {
            NoteNoIdleBlock(*m_LiveCounts);
            Store(m_CurrentBlock, -1);
            return false;
        }
        Store(m_LookForIdle, 0);
        CountLive(*m_LiveCounts);
        counted = true;
        if (!MakeNewCurrentBlock(*m_LiveCounts))
        {
            NoteNoIdleBlock(*m_LiveCounts);
            Store(m_CurrentBlock, -1);
            return false;
        }
    }
}

// Mutex held: the next chunk of a block, unless what is left of it is too short. The
// counter moves either way (a block that is full stays full until it starts again).
bool ThreadsafeLinearAllocator::TakeChunk(ThreadBlockCache& cache, int index, size_t needed, int32_t& used)
{
    Block& block = m_Blocks[index];
    used = AddFetch(block.usedBytes, m_ChunkSize);
    const int32_t start = used - m_ChunkSize;
    const int32_t end = used < m_BlockSize ? used : m_BlockSize;
    if (start >= m_BlockSize || (size_t)(end - start) < needed)
        return false;
    ThreadBlockCache::Chunk& chunk = cache.chunk;
    SetOwn(chunk.position, block.memory + start);
    SetOwn(chunk.end, block.memory + end);
    SetOwn(chunk.made, 0u);
    SetOwn(chunk.block, (int32_t)index);
    return true;
}

// Registry lock held (the thread ends or detaches, or the allocator goes): the chunk goes
// back, and the thread's counts join those of threads gone.
void ThreadsafeLinearAllocator::ReleaseCache(ThreadBlockCache& cache)
{
    Mutex::AutoLock lock(m_Mutex);
    RetireChunk(cache);
    const int count = Load(m_BlockCount);
    for (int i = 0; i < count; ++i)
    {
        m_RetiredFrees[i] += LoadCount(cache.chunk.frees[i]);
        SetOwn(cache.chunk.frees[i], 0u);
    }
    for (int slot = 0; slot < kFrameSlots; ++slot)
    {
        m_RetiredFrameCounts[slot] += Own(cache.chunk.frames[slot]);
        SetOwn(cache.chunk.frames[slot], (int64_t)0);
    }
}

void ThreadsafeLinearAllocator::DetachThread()
{
    DetachCurrentThread();
}

void* ThreadsafeLinearAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    const size_t oldSize = HeaderOf(pointer)->size;
    if (oldSize >= size && ((uintptr_t)pointer & (alignment - 1)) == 0)
        return pointer;
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}

// [SECTION] Release
void ThreadsafeLinearAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    Header* header = HeaderOf(pointer);
    const uint64_t tag = header->tag;
    const bool overflowed = (tag & kOverflowFlag) != 0;
    const int blockIndex = (int)(tag & kBlockIndexMask);
    // A block allocation lies in the block its tag names: a pointer of another allocator
    // (freed under the wrong label) is refused here rather than corrupting a count.
    if ((tag & kTagMask) != (kLiveTag << kTagShift) ||
        (!overflowed && (blockIndex >= Load(m_BlockCount) || (char*)pointer < m_Blocks[blockIndex].memory ||
                         (char*)pointer >= m_Blocks[blockIndex].memory + m_BlockSize)))
    {
        LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "", 0, kLogModeError);
        return;
    }
    header->tag = (tag & ~kTagMask) | (kFreedTag << kTagShift);
    const int frame = (int)(tag >> kFrameShift);
    ThreadBlockCache* cache = AttachedCache();
    if (cache != nullptr)
        SetOwn(cache->chunk.frames[frame], Own(cache->chunk.frames[frame]) - 1);
    else
        AddFetch(m_FrameLiveCounts[frame], -1);

    if (overflowed)
    {
        char* memory = (char*)pointer - ((tag >> kDistanceShift) & kDistanceMask);
        if (BaseAllocator* overflow = OverflowAllocator())
            overflow->Deallocate(memory);
        AddFetch(m_OverflowCount, -1);
        return;
    }

    // Released last: whoever sees this count sees the allocation counted too.
    if (cache != nullptr)
        __atomic_store_n(&cache->chunk.frees[blockIndex], cache->chunk.frees[blockIndex] + 1, __ATOMIC_RELEASE);
    else
        __atomic_add_fetch(&m_Blocks[blockIndex].sharedFrees, 1u, __ATOMIC_ACQ_REL);
    if (Load(m_CurrentBlock) == -1)
        NoteRelease();
}

bool ThreadsafeLinearAllocator::DeallocateIfOwned(void* pointer)
{
    Deallocate(pointer);
    return true;
}

// [SECTION] Queries
bool ThreadsafeLinearAllocator::Owns(const void* pointer) const
{
    if (InAnyBlock(pointer))
        return true;
    if (pointer == nullptr || Load(m_OverflowCount) <= 0)
        return false;
    // Label 3 knows the block it handed out, which starts before our header: ask it
    // about that start. One load before the pointer, where every engine allocator and
    // the system allocator keep a header word.
    uint64_t tag;
    if (!ReadWordBefore(pointer, tag))
        return false;
    if ((tag & kTagMask) != (kLiveTag << kTagShift) || (tag & kOverflowFlag) == 0)
        return false;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Owns((const char*)pointer - ((tag >> kDistanceShift) & kDistanceMask));
}

size_t ThreadsafeLinearAllocator::GetAllocationSize(const void* pointer) const
{
    return HeaderOf(pointer)->size;
}

// Blocks with live allocations; active chunks count for what has been carved from them.
size_t ThreadsafeLinearAllocator::GetUsedBytes() const
{
    RegistryLock registry;
    Mutex::AutoLock lock(m_Mutex);
    if (m_LiveCounts == nullptr)
        return 0;
    CountLive(*m_LiveCounts);
    const int count = Load(m_BlockCount);
    size_t used = 0;
    for (int i = 0; i < count; ++i)
    {
        if (m_LiveCounts->live[i] <= 0)
            continue;
        // A full block's counter may have overshot.
        const int32_t blockUsed = Load(m_Blocks[i].usedBytes);
        const int64_t carved = (int64_t)(blockUsed < m_BlockSize ? blockUsed : m_BlockSize) - m_LiveCounts->uncarved[i];
        used += carved > 0 ? (size_t)carved : 0;
    }
    return used;
}

size_t ThreadsafeLinearAllocator::GetReservedBytes() const
{
    return (size_t)Load(m_BlockCount) * (size_t)m_BlockSize;
}

// [SECTION] Frame maintenance
// A slot's count is what threads without chunk records left in the shared counter plus
// how far the per-thread sums moved since the slot was last looked at.
void ThreadsafeLinearAllocator::OnFrameEnd(bool cleanup)
{
    const int32_t next = (__atomic_load_n(&m_FrameIndex, __ATOMIC_RELAXED) + 1) % kFrameSlots;
    int64_t moved = 0;
    {
        RegistryLock registry;
        Mutex::AutoLock lock(m_Mutex);
        int64_t sum = m_RetiredFrameCounts[next];
        for (const ThreadBlockCache* cache = FirstAttachedCache(); cache != nullptr; cache = cache->next)
            sum += Own(cache->chunk.frames[next]);
        moved = sum - m_FrameBaselines[next];
        m_FrameBaselines[next] = sum;
    }
    if (Exchange(m_FrameLiveCounts[next], 0) + moved > 0)
        LogMessage("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak",
                   0, "", 0, kLogModeScriptingWarning);
    __atomic_store_n(&m_FrameIndex, next, __ATOMIC_RELAXED);

    if (!cleanup)
        return;
    RegistryLock registry;
    Mutex::AutoLock lock(m_Mutex);
    if (m_LiveCounts == nullptr)
        return;
    // Shut-down runs here: this thread's chunk is given up first.
    if (GetCacheSlot() >= 0 && LoadCacheOwner(CurrentThreadBlockCache(GetCacheSlot())) == static_cast<ThreadBlockCacheOwner*>(this))
        RetireChunk(CurrentThreadBlockCache(GetCacheSlot()));
    CountLive(*m_LiveCounts);
    const int count = Load(m_BlockCount);
    for (int i = 0; i < count; ++i)
    {
        if (m_LiveCounts->live[i] > 0)
        {
            LogMessage("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance",
                       0, "", 0, kLogModeScriptingWarning);
            return;
        }
    }
}
