/*
 * Serves equal-size blocks from a singly linked free list threaded through the free blocks
 * themselves. Allocate pops the head and calls AddChunk only when the list is empty; Deallocate
 * pushes the block back as the new head. m_Chunks remembers the chunk starts solely so that the
 * destructor can release them.
 */
#include "Runtime/Core/Memory/FixedBlockPool.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/PoolMemory.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    // Blocks need not be pointer-aligned (a 12-byte block size is allowed), so the link is
    // moved as bytes.
    inline void* ReadLink(const void* block)
    {
        void* next;
        memcpy(&next, block, sizeof(next));
        return next;
    }
    inline void WriteLink(void* block, void* next)
    {
        memcpy(block, &next, sizeof(next));
    }

    int RoundChunkSize(int chunkSize, int blockSize)
    {
        // A chunk smaller than one block would add chunks without ever adding a block.
        int64_t size = chunkSize > blockSize ? chunkSize : blockSize;
        size = (size + FixedBlockPool::kChunkGranularity - 1) / FixedBlockPool::kChunkGranularity *
               FixedBlockPool::kChunkGranularity;
        if (size < FixedBlockPool::kChunkGranularity)
            size = FixedBlockPool::kChunkGranularity;
        // The sum is done in 64 bits, so rounding up near INT32_MAX cannot overflow; the result is
        // capped at 2147479552, the largest multiple of 4096 an int holds.
        const int64_t largest = INT32_MAX / FixedBlockPool::kChunkGranularity * FixedBlockPool::kChunkGranularity;
        return static_cast<int>(size < largest ? size : largest);
    }
}

// The initializers build on each other in member declaration order. Block size 12 with chunk size
// 5000 gives a chunk of 8192 bytes and 682 blocks, the last 8 bytes staying unused.
FixedBlockPool::FixedBlockPool(MemLabelIdentifier label, bool /*flag*/, const char* /*name*/, int blockSize,
                               int chunkSize, int chunkAlignment)
    : m_BlockSize(blockSize > kMinBlockSize ? blockSize : kMinBlockSize),
      m_ChunkSize(RoundChunkSize(chunkSize, m_BlockSize)),
      m_BlocksPerChunk(m_ChunkSize / m_BlockSize),
      m_Chunks(label),
      m_FreeList(nullptr),
      m_MayGrow(true),
      m_ChunkAlignment(chunkAlignment),
      m_Label(label)
{
}

FixedBlockPool::~FixedBlockPool()
{
    for (void* chunk : m_Chunks)
        pool_memory::Deallocate(chunk, GetMemoryLabel());
    m_Chunks.free_memory();
    m_FreeList = nullptr;
}

void* FixedBlockPool::Allocate(int size)
{
    if (size > m_BlockSize)
    {
        const core::string message =
            Format("requested larger amount than block size! requested: %d, blocksize: %d", size, m_BlockSize);
        ErrorString(message.c_str());
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        // AddChunk returns nothing; a list that is still empty afterwards is how its failure
        // shows.
        AddChunk();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    void* block = m_FreeList;
    // The link must be read before the block leaves, because the caller may overwrite it.
    m_FreeList = ReadLink(block);
    return block;
}

void FixedBlockPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // This overwrites the start of the block, so its old contents are gone once it is freed.
    WriteLink(block, m_FreeList);
    m_FreeList = block;
}

void FixedBlockPool::AddChunk()
{
    if (!m_MayGrow)
        return;
    uint8_t* chunk = static_cast<uint8_t*>(
        pool_memory::Allocate(static_cast<size_t>(m_ChunkSize), static_cast<size_t>(m_ChunkAlignment), GetMemoryLabel(),
                              __FILE__, __LINE__));
    if (chunk == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Chunks.push_back(chunk);
    // Block 0 becomes the head, each block links to the next, the last to the old head.
    const size_t stride = static_cast<size_t>(m_BlockSize);
    for (int i = 0; i + 1 < m_BlocksPerChunk; ++i)
        WriteLink(chunk + i * stride, chunk + (i + 1) * stride);
    // With one block per chunk the loop above does not run, and this line alone links block 0.
    WriteLink(chunk + (m_BlocksPerChunk - 1) * stride, m_FreeList);
    m_FreeList = chunk;
}
