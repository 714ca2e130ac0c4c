#include "Runtime/Core/Memory/StackAllocator.h"

#include <string.h>

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace
{
    BaseAllocator* ManagerAllocatorForLabel(MemLabelIdentifier label)
    {
        return GetMemoryManager().GetAllocatorForLabel(label);
    }

    // The size word holds size * 2 in 32 bits.
    const size_t kMaxStackAllocationSize = 0x7FFFFFFF;

    inline uintptr_t AlignUp(uintptr_t value, size_t alignment)
    {
        return (value + alignment - 1) & ~(uintptr_t)(alignment - 1);
    }

    inline bool IsAligned(const void* pointer, size_t alignment)
    {
        return ((uintptr_t)pointer & (alignment - 1)) == 0;
    }

    inline void StoreRelaxed(size_t& field, size_t value) { __atomic_store_n(&field, value, __ATOMIC_RELAXED); }
    inline size_t LoadRelaxed(const size_t& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }
}

__thread StackAllocator* t_CurrentThreadStack = nullptr;

constinit const StackAllocator::Services StackAllocator::kDefaultServices = {
    &LowLevelAllocator::Malloc,
    &LowLevelAllocator::Realloc,
    &LowLevelAllocator::Free,
    &ManagerAllocatorForLabel,
};

StackAllocator::StackAllocator(size_t blockSize, MemLabelIdentifier overflowLabel, const char* name, const Services& services)
    : BaseAllocator(name)
    , m_Block(nullptr)
    , m_BlockSize(0)
    , m_DesiredBlockSize(blockSize)
    , m_OverflowLabel(overflowLabel)
    , m_Top(nullptr)
    , m_FreePosition(nullptr)
    , m_BlockLimit(nullptr)
    , m_BlockStart(nullptr)
    , m_EmptyRoom(0)
    , m_Services(services)
{
    m_Block = (char*)m_Services.systemMalloc(blockSize);
    if (m_Block != nullptr)
        m_BlockSize = blockSize;
    m_ReservedBytes = m_BlockSize;
    ResetPositions();
    MarkUnusable(m_Block, m_Block + m_BlockSize);
}

void StackAllocator::ResetPositions()
{
    __atomic_store_n(&m_FreePosition, m_Top != nullptr ? m_Top + SizeOf(m_Top) : m_Block, __ATOMIC_RELAXED);
    m_BlockLimit = (char*)(((uintptr_t)m_Block + m_BlockSize) & ~(uintptr_t)15);
    if (m_BlockLimit < m_Block)
        m_BlockLimit = m_Block;  // a block of under 16 bytes takes nothing inline
    m_BlockStart = (char*)(((uintptr_t)m_Block + 15) & ~(uintptr_t)15);
    m_EmptyRoom = m_BlockLimit > m_BlockStart ? (size_t)(m_BlockLimit - m_BlockStart) : 0;
}

StackAllocator::~StackAllocator()
{
    MarkUsable(m_Block, m_BlockSize);
    m_Services.systemFree(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return m_Services.allocatorForLabel(m_OverflowLabel);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t blockStart = (uintptr_t)m_Block;
    const uintptr_t blockEnd = blockStart + m_BlockSize;
    const uintptr_t freePosition = (uintptr_t)FreePosition();
    const uintptr_t aligned = AlignUp(freePosition, alignment);

    if (size <= kMaxStackAllocationSize && aligned >= freePosition && aligned < blockEnd)
    {
        const size_t headerRoom = AlignUp(kHeaderSize, alignment);
        const size_t needed = AlignUp(size + headerRoom, alignment);
        if (blockEnd - aligned >= needed)
        {
            char* pointer = (char*)aligned + headerRoom;
            Header* header = HeaderOf(pointer);
            MarkUsable(header, kHeaderSize + size);
            header->link = m_Top;
            header->sizeWord = (uint32_t)(size * 2);
            header->unused = 0;
            const size_t used = m_Top != nullptr ? CountInFigures(m_Top, m_FreePosition) : m_UsedBytes;
            SetTop(pointer, pointer + size);
            NotePeak(used + size);
            return pointer;
        }
    }

    BaseAllocator* overflow = OverflowAllocator();
    if (overflow == nullptr)
        return nullptr;
    return overflow->Allocate(size, alignment < 16 ? 16 : alignment);
}

bool StackAllocator::DeallocateIfOwned(void* pointer)
{
    if (pointer == nullptr)
        return true;

    if (pointer == m_Top || IsInBlock(pointer))
    {
        Header* header = HeaderOf(pointer);
        const size_t size = header->sizeWord >> 1;
        if (pointer == m_Top)
        {
            ReleaseTop(header);
            MarkUnusable(FreePosition(), (char*)pointer + size);
        }
        else
        {
            StoreFigures(m_UsedBytes - size, m_NumAllocations - 1);
            header->sizeWord |= kFreedFlag;
            // The header stays readable: the pop that passes over it reads its flag.
            MarkUnusable((char*)pointer, (char*)pointer + size);
        }
        return true;
    }

    if (BaseAllocator* overflow = OverflowAllocator())
        overflow->Deallocate(pointer);
    return true;
}

void StackAllocator::Deallocate(void* pointer)
{
    DeallocateIfOwned(pointer);
}

void* StackAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);

    if (!IsInBlock(pointer))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (overflow == nullptr)
            return nullptr;
        return overflow->Reallocate(pointer, size, alignment < 16 ? 16 : alignment);
    }

    const size_t oldSize = SizeOf(pointer);
    size_t room = 0;
    if (m_Top != nullptr)
    {
        const uintptr_t topEnd = AlignUp((uintptr_t)m_Top + SizeOf(m_Top), alignment);
        const uintptr_t blockEnd = (uintptr_t)m_Block + m_BlockSize;
        room = topEnd < blockEnd ? blockEnd - topEnd : 0;
    }

    if ((oldSize >= size || pointer == m_Top) && IsAligned(pointer, alignment) && room + oldSize > size &&
        size <= kMaxStackAllocationSize)
    {
        Header* header = HeaderOf(pointer);
        if (size > oldSize)
            MarkUsable(pointer, size);
        else
            MarkUnusable((char*)pointer + size, (char*)pointer + oldSize);
        header->sizeWord = (uint32_t)(size * 2) | (header->sizeWord & kFreedFlag);
        if (pointer == m_Top)
            SetTop(m_Top, (char*)pointer + size);  // the top's size is its distance to the free position
        else
            StoreFigures(m_UsedBytes + (size - oldSize), m_NumAllocations);
        NotePeak(OwnUsedBytes());
        return pointer;
    }

    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    DeallocateIfOwned(pointer);
    return moved;
}

bool StackAllocator::Owns(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    if (pointer == m_Top || (m_Top != nullptr && IsInBlock(pointer)))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Owns(pointer);
}

size_t StackAllocator::GetAllocationSize(const void* pointer) const
{
    if (IsInBlock(pointer))
        return SizeOf(pointer);
    // An overflowed block carries its overflow allocator's header, not ours.
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr ? overflow->GetAllocationSize(pointer) : 0;
}

size_t StackAllocator::GetUsedBytes() const
{
    // From another thread the three fields may come from different moments: the sum is
    // then off by what changed meanwhile, never more than the block.
    size_t used = LoadRelaxed(m_UsedBytes);
    const char* top = __atomic_load_n(&m_Top, __ATOMIC_RELAXED);
    const char* end = __atomic_load_n(&m_FreePosition, __ATOMIC_RELAXED);
    if (top != nullptr && end > top)
        used += (size_t)(end - top);
    return used;
}

size_t StackAllocator::GetReservedBytes() const
{
    return LoadRelaxed(m_ReservedBytes);
}

size_t StackAllocator::GetBookkeepingBytes() const
{
    return kHeaderSize * (size_t)GetAllocationCount();
}

int StackAllocator::GetAllocationCount() const
{
    const int below = __atomic_load_n(&m_NumAllocations, __ATOMIC_RELAXED);
    return below + (__atomic_load_n(&m_Top, __ATOMIC_RELAXED) != nullptr ? 1 : 0);
}

void StackAllocator::OnFrameEnd(bool /*cleanup*/)
{
    if (m_DesiredBlockSize == m_BlockSize || m_Top != nullptr)
        return;
    MarkUsable(m_Block, m_BlockSize);
    char* resized = (char*)m_Services.systemRealloc(m_Block, m_DesiredBlockSize);
    if (resized == nullptr && m_DesiredBlockSize != 0)
    {
        MarkUnusable(m_Block, m_Block + m_BlockSize);
        return;  // keep the old block
    }
    m_Block = resized;
    MarkUnusable(m_Block, m_Block + m_DesiredBlockSize);
    m_BlockSize = m_DesiredBlockSize;
    ResetPositions();
    StoreRelaxed(m_ReservedBytes, m_BlockSize);
}
