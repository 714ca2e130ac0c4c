#pragma once
// [SECTION] Equal-size blocks carved from chunks, with a free list.
// A free block holds the next free block's address in its first word; freed blocks are
// handed out again last-in first-out. Chunks go back to the label only when the pool is
// destroyed. No lock: one thread at a time, or guarded by the owner.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class FixedBlockPool
{
public:
    enum
    {
        kMinBlockSize = 8,   // room for the free-list link
        kChunkGranularity = 4096,
    };

    // blockSize is raised to kMinBlockSize; chunkSize is rounded up to a multiple of
    // kChunkGranularity that holds at least one block. flag and name are accepted for the
    // callers' sake and not kept.
    FixedBlockPool(MemLabelIdentifier label, bool flag, const char* name, int blockSize, int chunkSize,
                   int chunkAlignment);
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // A block, or null: for a size above the block size (logged), or when no chunk comes.
    void* Allocate(int size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored.
    void Deallocate(void* block);

    int GetBlockSize() const { return m_BlockSize; }
    int GetChunkSize() const { return m_ChunkSize; }
    int GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    int GetChunkCount() const { return static_cast<int>(m_Chunks.size()); }
    MemLabelIdentifier GetMemoryLabel() const { return static_cast<MemLabelIdentifier>(m_Label); }

private:
    void AddChunk();

    int32_t m_BlockSize;
    int32_t m_ChunkSize;
    int32_t m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks;
    void* m_FreeList;
    bool m_MayGrow;
    int32_t m_ChunkAlignment;
    int32_t m_Label;
};
