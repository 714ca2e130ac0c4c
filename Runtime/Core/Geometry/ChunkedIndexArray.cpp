/*
 * Stores the values in a singly linked chain in which only the tail takes new ones: PushBack fills
 * or extends it, Collapse replaces several blocks by one, and Clear, also run by the destructor,
 * frees them.
 */
#include "Runtime/Core/Geometry/ChunkedIndexArray.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// 1024 values; the Block header comes on top.
constexpr size_t kFirstBlockValues = 4096 / sizeof(uint32_t);
}

ChunkedIndexArray::ChunkedIndexArray(MemLabelIdentifier label)
    : m_Head(nullptr), m_Tail(nullptr), m_Size(0), m_Label(label)
{
}

ChunkedIndexArray::~ChunkedIndexArray()
{
    Clear();
}

// Header and values share one allocation, so freeing the block frees both.
ChunkedIndexArray::Block* ChunkedIndexArray::NewBlock(size_t capacity)
{
    void* memory = AllocateWithLabel(sizeof(Block) + capacity * sizeof(uint32_t), alignof(Block), m_Label,
                                     kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->capacity = capacity;
    block->count = 0;
    return block;
}

bool ChunkedIndexArray::PushBack(uint32_t value)
{
    if (m_Tail == nullptr || m_Tail->count == m_Tail->capacity)
    {
        // Collapse can leave a full tail: 1500 merged values make the next block 3000.
        Block* block = NewBlock(m_Tail == nullptr ? kFirstBlockValues : m_Tail->capacity * 2);
        if (block == nullptr)
            return false;
        if (m_Tail == nullptr)
            m_Head = block;
        else
            m_Tail->next = block;
        m_Tail = block;
    }
    m_Tail->Data()[m_Tail->count++] = value;
    ++m_Size;
    return true;
}

const uint32_t* ChunkedIndexArray::Collapse()
{
    if (m_Size == 0)
        return nullptr;
    // A single block is returned without copying.
    if (m_Head == m_Tail)
        return m_Head->Data();

    // Allocated before anything is freed, so a failure leaves the chain intact.
    Block* merged = NewBlock(m_Size);
    if (merged == nullptr)
        return nullptr;
    for (Block* b = m_Head; b != nullptr;)
    {
        memcpy(merged->Data() + merged->count, b->Data(), b->count * sizeof(uint32_t));
        merged->count += b->count;
        // Read before the block holding it is freed.
        Block* next = b->next;
        FreeWithLabel(b, m_Label);
        b = next;
    }
    m_Head = m_Tail = merged;
    return merged->Data();
}

void ChunkedIndexArray::Clear()
{
    for (Block* b = m_Head; b != nullptr;)
    {
        Block* next = b->next;
        FreeWithLabel(b, m_Label);
        b = next;
    }
    m_Head = m_Tail = nullptr;
    m_Size = 0;
}
