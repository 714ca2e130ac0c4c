#pragma once
// Append-only list of 32-bit values in a chain of blocks: the first holds 4096 bytes, each
// further one twice the previous capacity, so appending never moves what is stored.
// Collapse copies the chain, in order, into one contiguous buffer owned by the array.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

class ChunkedIndexArray
{
public:
    explicit ChunkedIndexArray(MemLabelIdentifier label = kMemGeometry);
    ~ChunkedIndexArray();
    ChunkedIndexArray(const ChunkedIndexArray&) = delete;
    ChunkedIndexArray& operator=(const ChunkedIndexArray&) = delete;

    // False, storing nothing, when a new block cannot be allocated.
    bool PushBack(uint32_t value);
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    // All values contiguous, valid until the next PushBack, Collapse or Clear; null when
    // empty or when the buffer cannot be allocated (the chain is then kept).
    const uint32_t* Collapse();
    void Clear();

private:
    struct Block
    {
        Block* next;
        size_t capacity;
        size_t count;
        uint32_t* Data() { return reinterpret_cast<uint32_t*>(this + 1); }
    };
    Block* NewBlock(size_t capacity);

    Block* m_Head;
    Block* m_Tail;
    size_t m_Size;
    MemLabelIdentifier m_Label;
};
