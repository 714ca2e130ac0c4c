/*
 * Serves allocation requests in three ways: straight through the memory manager in one label, from
 * a chain of blocks, or from a buffer supplied by the caller. The two bump allocators share one
 * scheme: round the alignment to a power of two, align the cursor, test the remaining room, then
 * advance the cursor past the request. In the chained one, the current block is also the last in
 * the chain, so new blocks are appended there and space left in earlier blocks is not revisited.
 * Resetting walks the chain from its first block.
 */
#include "Runtime/Core/Memory/KinetraAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace kinetra
{
namespace memory
{
    namespace
    {
        // The slack in NewBlock and the fixed 32 extra bytes in Reserve both rest on a 24-byte
        // header.
        static_assert(sizeof(ChainedAllocator::BlockHeader) == 24, "three 64-bit words");

        // Gives 1 for 0 and 32 for 24. Doubling stops at the top bit, because one more shift would
        // give 0 and the loop would not end.
        size_t KinetraPowerOfTwoAlignment(size_t alignment)
        {
            if (alignment <= 1)
                return 1;
            if ((alignment & (alignment - 1)) == 0)
                return alignment;
            size_t rounded = 1;
            while (rounded < alignment && rounded <= (SIZE_MAX >> 1))
                rounded <<= 1;
            return rounded;
        }

        // Needs a power of two for its mask. The sum can wrap near the top of the address space,
        // which the allocators detect as a result below their cursor.
        uintptr_t KinetraAlignUp(uintptr_t value, size_t alignment)
        {
            return (value + (alignment - 1)) & ~(uintptr_t)(alignment - 1);
        }

        void* KinetraManagerBlock(size_t size, MemLabelIdentifier label)
        {
            return AllocateWithLabel(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        }

        void KinetraManagerRelease(void* block, MemLabelIdentifier label)
        {
            FreeWithLabel(block, label);
        }
    }

    // Allocators keep only a pointer to their source, so a source must outlive each allocator
    // built on it.
    const ChainedAllocator::BlockSource ChainedAllocator::kMemoryManagerBlocks = {&KinetraManagerBlock,
                                                                                  &KinetraManagerRelease};

    // [SECTION] KinetraAllocator
    void* KinetraAllocator::Allocate(size_t size, size_t alignment)
    {
        return AllocateWithLabel(size, KinetraPowerOfTwoAlignment(alignment), m_Label, kAllocateOptionNone, __FILE__,
                                 __LINE__);
    }

    void KinetraAllocator::Deallocate(void* pointer)
    {
        FreeWithLabel(pointer, m_Label);
    }

    // [SECTION] ChainedAllocator
    ChainedAllocator::ChainedAllocator(size_t blockSize, MemLabelIdentifier label, const BlockSource& source)
        : Allocator(this), m_First(nullptr), m_Current(nullptr), m_Cursor(nullptr), m_BlockSize(blockSize), m_Label(label),
          m_Source(&source)
    {
    }

    ChainedAllocator::~ChainedAllocator()
    {
        Reset();
    }

    ChainedAllocator::BlockHeader* ChainedAllocator::NewBlock(size_t payloadSize, size_t alignment)
    {
        // Blocks are 16-aligned, so the header ends 8 bytes past a multiple of 16: an
        // alignment above 8 needs at most alignment - 8 bytes to reach.
        const size_t slack = alignment > 8 ? alignment - 8 : 0;
        if (payloadSize > SIZE_MAX - sizeof(BlockHeader) - slack)
            return nullptr;
        void* raw = m_Source->allocate(sizeof(BlockHeader) + slack + payloadSize, m_Label);
        if (raw == nullptr)
            return nullptr;
        BlockHeader* block = static_cast<BlockHeader*>(raw);
        block->next = nullptr;
        // With raw at 0x1030 and alignment 64, the header ends at 0x1048 and the payload starts at
        // 0x1080: 56 bytes on, exactly the slack.
        block->payload = reinterpret_cast<uint8_t*>(KinetraAlignUp((uintptr_t)raw + sizeof(BlockHeader), alignment));
        block->payloadSize = payloadSize;
        return block;
    }

    void* ChainedAllocator::Allocate(size_t size, size_t alignment)
    {
        alignment = KinetraPowerOfTwoAlignment(alignment);
        if (m_Current != nullptr)
        {
            const uintptr_t aligned = KinetraAlignUp((uintptr_t)m_Cursor, alignment);
            const uintptr_t end = (uintptr_t)m_Current->payload + (uintptr_t)m_Current->payloadSize;
            // The order matters: wraparound is excluded first, then a start past the end, so end -
            // aligned cannot underflow. Comparing size with the remainder avoids overflow in
            // aligned + size.
            if (aligned >= (uintptr_t)m_Cursor && aligned <= end && size <= end - aligned)
            {
                m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
                return reinterpret_cast<void*>(aligned);
            }
        }
        // With 4096-byte blocks, a request for 5000 gets a 5000-byte payload and leaves the cursor
        // at its end.
        BlockHeader* block = NewBlock(size > m_BlockSize ? size : m_BlockSize, alignment);
        if (block == nullptr)
            return nullptr;
        if (m_Current == nullptr)
            m_First = block;
        else
            m_Current->next = block;
        m_Current = block;
        m_Cursor = block->payload + size;
        return block->payload;
    }

    void ChainedAllocator::Reserve(size_t size)
    {
        if (size == 0 || size > SIZE_MAX - 64)
            return;
        // Reserving 20 bytes takes 32 + 32 = 64 from the source, yet payloadSize stays 20, so the
        // rounding tail is not handed out.
        const size_t rounded = (size + 15) & ~(size_t)15;
        void* raw = m_Source->allocate(rounded + 32, m_Label);
        if (raw == nullptr)
            return;
        BlockHeader* block = static_cast<BlockHeader*>(raw);
        block->next = nullptr;
        block->payload = reinterpret_cast<uint8_t*>(KinetraAlignUp((uintptr_t)raw + sizeof(BlockHeader), 16));
        block->payloadSize = size;
        if (m_Current == nullptr)
            m_First = block;
        else
            m_Current->next = block;
        m_Current = block;
        m_Cursor = block->payload;
    }

    // Runs no destructors for objects placed in the blocks, and leaves pointers into them
    // dangling.
    void ChainedAllocator::Reset()
    {
        BlockHeader* block = m_First;
        while (block != nullptr)
        {
            // The link lives inside the block, so it must be read before the release.
            BlockHeader* next = block->next;
            m_Source->release(block, m_Label);
            block = next;
        }
        m_First = nullptr;
        m_Current = nullptr;
        m_Cursor = nullptr;
    }

    // [SECTION] InPlaceAllocator
    void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
    {
        alignment = KinetraPowerOfTwoAlignment(alignment);
        const uintptr_t start = (uintptr_t)m_Start;
        const uintptr_t aligned = KinetraAlignUp((uintptr_t)m_Cursor, alignment);
        // In a 64-byte buffer at 0x2000, a cursor at 0x2031 aligned to 16 gives offset 64: nothing
        // remains, and only a size of 0 still succeeds.
        if (aligned < (uintptr_t)m_Cursor || aligned - start > m_Size || size > m_Size - (aligned - start))
            return nullptr;
        m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
        return reinterpret_cast<void*>(aligned);
    }
}
}
