#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeaderWordRead.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace
{
    BaseAllocator* ManagerAllocatorForLabel(MemLabelIdentifier label)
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
}

constinit const ThreadsafeLinearAllocator::Services ThreadsafeLinearAllocator::kDefaultServices = {
    &LowLevelAllocator::Malloc,
    &LowLevelAllocator::Free,
    &ManagerAllocatorForLabel,
};

// [SECTION] Construction
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name, const Services& services)
    : BaseAllocator(name)
    , m_Blocks(nullptr)
    , m_CurrentBlock(-1)
    , m_BlockCount(0)
    , m_OverflowCount(0)
    , m_BlockSize(blockSize > 0 ? blockSize : 0)
    , m_MaxBlocks(maxBlocks < 0 ? 0 : maxBlocks > kMaxBlockIndex + 1 ? kMaxBlockIndex + 1 : maxBlocks)
    , m_FrameIndex(0)
    , m_FrameLiveCounts()
    , m_Services(services)
{
    if (m_MaxBlocks > 0)
        m_Blocks = (Block*)m_Services.systemMalloc(sizeof(Block) * (size_t)m_MaxBlocks);
    if (m_Blocks == nullptr)
        m_MaxBlocks = 0;  // every request overflows
    Mutex::AutoLock lock(m_Mutex);
    MakeNewCurrentBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < m_BlockCount; ++i)
        m_Services.systemFree(m_Blocks[i].memory);
    m_Services.systemFree(m_Blocks);
}

BaseAllocator* ThreadsafeLinearAllocator::OverflowAllocator() const
{
    return m_Services.allocatorForLabel(kMemTempOverflow);
}

int ThreadsafeLinearAllocator::GetBlockCount() const
{
    return Load(m_BlockCount);
}

// [SECTION] Switching blocks (mutex held)
bool ThreadsafeLinearAllocator::MakeNewCurrentBlock()
{
    const int count = Load(m_BlockCount);
    const int current = Load(m_CurrentBlock);
    for (int i = 0; i < count; ++i)
    {
        if (i != current && Load(m_Blocks[i].liveAllocations) == 0)
        {
            Store(m_Blocks[i].usedBytes, 0);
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
    m_Blocks[count].liveAllocations = 0;
    Store(m_BlockCount, count + 1);
    Store(m_CurrentBlock, count);
    return true;
}

// A block whose last allocation is gone while no block is current becomes current.
void ThreadsafeLinearAllocator::ReleaseIdleBlock(int blockIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    if (Load(m_CurrentBlock) != -1 || Load(m_Blocks[blockIndex].liveAllocations) != 0)
        return;
    Store(m_Blocks[blockIndex].usedBytes, 0);
    Store(m_CurrentBlock, blockIndex);
}

// [SECTION] Allocation
void* ThreadsafeLinearAllocator::WriteHeader(char* memoryStart, size_t size, size_t alignment, uint64_t placement)
{
    char* pointer = (char*)(((uintptr_t)memoryStart + alignment + 15) & ~(uintptr_t)(alignment - 1));
    const uint64_t distance = (uint64_t)(pointer - memoryStart);
    const int32_t frame = __atomic_load_n(&m_FrameIndex, __ATOMIC_RELAXED);
    Header* header = HeaderOf(pointer);
    header->size = size;
    header->tag = placement | (distance << kDistanceShift) | (kLiveTag << kTagShift) | ((uint64_t)frame << kFrameShift);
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
    return WriteHeader(memory, size, alignment, kOverflowFlag);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    // The distance to the user pointer has 23 bits in the tag word.
    if (alignment + 15 > kDistanceMask || size > SIZE_MAX - alignment - 15)
        return nullptr;
    const size_t needed = size + alignment + 15;
    if (needed >= (size_t)m_BlockSize)
        return AllocateOverflow(needed, alignment, size);

    for (;;)
    {
        const int index = Load(m_CurrentBlock);
        if (index < 0)
            break;
        Block& block = m_Blocks[index];
        AddFetch(block.liveAllocations, 1);
        const int32_t used = AddFetch(block.usedBytes, (int32_t)needed);
        if (used <= m_BlockSize)
            return WriteHeader(block.memory + used - (int32_t)needed, size, alignment, (uint64_t)index);

        // The block is full; it stays full until it is reused.
        AddFetch(block.liveAllocations, -1);
        Mutex::AutoLock lock(m_Mutex);
        if (Load(m_CurrentBlock) == index && !MakeNewCurrentBlock())
        {
            CompareExchange(m_CurrentBlock, index, -1);
            // Taking back the increment may have made this block idle, like a free would.
            if (Load(block.liveAllocations) == 0)
            {
                Store(block.usedBytes, 0);
                Store(m_CurrentBlock, index);
                continue;
            }
            break;
        }
        if (Load(m_CurrentBlock) == -1 && Load(block.liveAllocations) == 0)
        {
            Store(block.usedBytes, 0);
            Store(m_CurrentBlock, index);
        }
    }
    return AllocateOverflow(needed, alignment, size);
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
    if ((tag & kTagMask) != (kLiveTag << kTagShift) || (!overflowed && blockIndex >= Load(m_BlockCount)))
    {
        LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "", 0, kLogModeError);
        return;
    }
    header->tag = (tag & ~kTagMask) | (kFreedTag << kTagShift);
    AddFetch(m_FrameLiveCounts[tag >> kFrameShift], -1);

    if (overflowed)
    {
        char* memory = (char*)pointer - ((tag >> kDistanceShift) & kDistanceMask);
        if (BaseAllocator* overflow = OverflowAllocator())
            overflow->Deallocate(memory);
        AddFetch(m_OverflowCount, -1);
        return;
    }

    if (AddFetch(m_Blocks[blockIndex].liveAllocations, -1) == 0 && Load(m_CurrentBlock) == -1)
        ReleaseIdleBlock(blockIndex);
}

bool ThreadsafeLinearAllocator::DeallocateIfOwned(void* pointer)
{
    Deallocate(pointer);
    return true;
}

// [SECTION] Queries
bool ThreadsafeLinearAllocator::Owns(const void* pointer) const
{
    const int count = Load(m_BlockCount);
    for (int i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory;
        if ((const char*)pointer >= memory && (const char*)pointer < memory + m_BlockSize)
            return true;
    }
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

size_t ThreadsafeLinearAllocator::GetUsedBytes() const
{
    const int count = Load(m_BlockCount);
    size_t used = 0;
    for (int i = 0; i < count; ++i)
    {
        if (Load(m_Blocks[i].liveAllocations) <= 0)
            continue;
        // A full block's counter may have overshot.
        const int32_t blockUsed = Load(m_Blocks[i].usedBytes);
        used += (size_t)(blockUsed < m_BlockSize ? blockUsed : m_BlockSize);
    }
    return used;
}

size_t ThreadsafeLinearAllocator::GetReservedBytes() const
{
    return (size_t)Load(m_BlockCount) * (size_t)m_BlockSize;
}

// [SECTION] Frame maintenance
void ThreadsafeLinearAllocator::OnFrameEnd(bool cleanup)
{
    const int32_t next = (__atomic_load_n(&m_FrameIndex, __ATOMIC_RELAXED) + 1) % kFrameSlots;
    if (Exchange(m_FrameLiveCounts[next], 0) > 0)
        LogMessage("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak",
                   0, "", 0, kLogModeScriptingWarning);
    __atomic_store_n(&m_FrameIndex, next, __ATOMIC_RELAXED);

    if (!cleanup)
        return;
    const int count = Load(m_BlockCount);
    for (int i = 0; i < count; ++i)
    {
        if (Load(m_Blocks[i].liveAllocations) > 0)
        {
            LogMessage("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance",
                       0, "", 0, kLogModeScriptingWarning);
            return;
        }
    }
}
