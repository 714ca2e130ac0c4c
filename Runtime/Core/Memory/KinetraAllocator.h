#pragma once
// [SECTION] The allocators of the animation evaluation library (namespace kinetra::memory).
// Every kinetra structure (constants, value arrays, masks, poses, memories, workspaces) is
// created and freed through an Allocator the caller passes in, never through global
// allocation. Three implementations:
//   KinetraAllocator  forwards each request to the memory manager in its label
//   ChainedAllocator  carves requests out of a chain of large blocks; frees them all at once
//   InPlaceAllocator  carves requests out of one buffer the caller owns
// Exhaustion is reported by null only; nothing is logged here (the memory manager reports
// its own failures). Alignments are powers of two (others are rounded up to one).
//
//   kinetra::memory::ChainedAllocator blob(kinetra::memory::ChainedAllocator::kDefaultBlockSize, kMemAnimation);
//   blob.Reserve(storedSize);        // the whole constant in one block
//   void* record = blob.Allocate(sizeof(Record), alignof(Record));
//   ...
//   blob.Reset();                    // every block back (the destructor does it too)

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

namespace kinetra
{
namespace memory
{
    class ChainedAllocator;

    // Two virtual operations, in this slot order.
    class Allocator
    {
    public:
        virtual void* Allocate(size_t size, size_t alignment) = 0;
        virtual void Deallocate(void* pointer) = 0;

        // This allocator as a ChainedAllocator, or null: readers that make thousands of small
        // records bump its cursor inline instead of calling through the table.
        ChainedAllocator* AsChained() const { return m_Chained; }

    protected:
        Allocator() = default;
        explicit Allocator(ChainedAllocator* self) : m_Chained(self) {}
        Allocator(const Allocator&) = default;
        Allocator& operator=(const Allocator&) = default;
        ~Allocator() = default;

    private:
        ChainedAllocator* m_Chained = nullptr;
    };

    // The memory manager under one label. Copyable; two with the same label are
    // interchangeable.
    class KinetraAllocator final : public Allocator
    {
    public:
        explicit KinetraAllocator(MemLabelIdentifier label) : m_Label(label) {}

        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void* pointer) override;

        MemLabelIdentifier GetLabel() const { return m_Label; }

    private:
        MemLabelIdentifier m_Label;
    };

    // Bump allocation from a chain of blocks taken from the memory manager in its label.
    // Deallocate does nothing; Reset (and the destructor) gives every block back.
    //
    //   block:  | next | payload start | payload size |  (24 bytes)  slack | payload ... |
    //
    // A block is opened for a request that does not fit the current one: its payload is
    // max(block size, request) bytes and starts at the first address behind the header that
    // has the request's alignment. Reserve opens one block for a known total. Blocks come
    // from a block source: the memory manager, or (tests) one that records and can refuse.
    class ChainedAllocator final : public Allocator
    {
    public:
        enum : size_t { kDefaultBlockSize = 4096 };

        struct BlockSource
        {
            // 16-aligned storage, or null.
            void* (*allocate)(size_t size, MemLabelIdentifier label);
            void (*release)(void* block, MemLabelIdentifier label);
        };
        static const BlockSource kMemoryManagerBlocks;

        struct BlockHeader
        {
            BlockHeader* next;
            uint8_t* payload;
            uint64_t payloadSize;
        };

        ChainedAllocator(size_t blockSize, MemLabelIdentifier label, const BlockSource& source = kMemoryManagerBlocks);
        ~ChainedAllocator();
        ChainedAllocator(const ChainedAllocator&) = delete;
        ChainedAllocator& operator=(const ChainedAllocator&) = delete;

        // Null, changing nothing, when a needed block cannot be had.
        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void*) override {}

        // Allocate, with the common case (a power-of-two alignment, room in the current
        // block) inline; anything else goes to Allocate.
        __attribute__((always_inline)) void* AllocateInline(size_t size, size_t alignment)
        {
            if (m_Current != nullptr && alignment != 0 && (alignment & (alignment - 1)) == 0)
            {
                const uintptr_t cursor = (uintptr_t)m_Cursor;
                const uintptr_t aligned = (cursor + (alignment - 1)) & ~(uintptr_t)(alignment - 1);
                const uintptr_t end = (uintptr_t)m_Current->payload + (uintptr_t)m_Current->payloadSize;
                if (aligned >= cursor && aligned <= end && size <= end - aligned)
                {
                    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
                    return reinterpret_cast<void*>(aligned);
                }
            }
            return Allocate(size, alignment);
        }

        // Opens a block whose payload holds size bytes (16-aligned data area), linked after
        // the current one, so that the next allocations up to that total come from it.
        // 0 reserves nothing; a failed block changes nothing.
        void Reserve(size_t size);
        // Every block back to the memory manager, in chain order; the allocator is empty.
        void Reset();

        const BlockHeader* GetFirstBlock() const { return m_First; }
        const BlockHeader* GetCurrentBlock() const { return m_Current; }
        // The next free byte of the current block (null while empty).
        const uint8_t* GetCursor() const { return m_Cursor; }
        size_t GetBlockSize() const { return m_BlockSize; }
        MemLabelIdentifier GetLabel() const { return m_Label; }

    private:
        BlockHeader* NewBlock(size_t payloadSize, size_t alignment);

        BlockHeader* m_First;
        BlockHeader* m_Current;
        uint8_t* m_Cursor;
        size_t m_BlockSize;
        MemLabelIdentifier m_Label;
        const BlockSource* m_Source;
    };

    // Bump allocation inside a buffer it does not own, for one construction.
    class InPlaceAllocator final : public Allocator
    {
    public:
        InPlaceAllocator(void* buffer, size_t size)
            : m_Cursor(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size) {}

        // Null, the cursor unmoved, when the request does not fit the rest of the buffer.
        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void*) override {}

        // Bytes used so far, alignment padding included.
        size_t GetUsedBytes() const { return (size_t)(m_Cursor - m_Start); }

    private:
        uint8_t* m_Cursor;
        uint8_t* m_Start;
        size_t m_Size;
    };
}
}
