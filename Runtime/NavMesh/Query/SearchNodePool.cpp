/*
 * Keeps the nodes of a graph search and orders its open list. The pool hands out records from a
 * fixed array in order of first use and finds them again through bucket chains built from 16-bit
 * indices. The heap stores pointers to such records beside a copy of their total cost, so the pool
 * must outlive the heap's entries. A change of totalCost reaches the order only through Push or
 * Modify.
 */
#include "Runtime/NavMesh/Query/SearchNodePool.h"

#include <assert.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

// With the cap of 65535 the highest node index is 65534, so no index can equal the 0xFFFF that
// ends a chain.
SearchNodePool::SearchNodePool(int capacity, int bucketCount)
    : m_Capacity(capacity < 0 ? 0 : (capacity > kSearchNodePoolMaxCapacity ? kSearchNodePoolMaxCapacity : capacity)),
      m_BucketCount(bucketCount < 1 ? 1 : bucketCount), m_UsedCount(0), m_Records(nullptr), m_BucketHeads(nullptr),
      m_ChainNext(nullptr), m_Allocated(false)
{
    if (m_Capacity > 0)
    {
        m_Records = static_cast<SearchNode*>(
            AllocateWithLabel(size_t(m_Capacity) * sizeof(SearchNode), 8, kMemAI, kAllocateOptionNone, __FILE__, __LINE__));
        m_ChainNext = static_cast<uint16_t*>(
            AllocateWithLabel(size_t(m_Capacity) * sizeof(uint16_t), 2, kMemAI, kAllocateOptionNone, __FILE__, __LINE__));
    }
    m_BucketHeads = static_cast<uint16_t*>(
        AllocateWithLabel(size_t(m_BucketCount) * sizeof(uint16_t), 2, kMemAI, kAllocateOptionNone, __FILE__, __LINE__));
    m_Allocated = m_BucketHeads != nullptr && (m_Capacity == 0 || (m_Records != nullptr && m_ChainNext != nullptr));
    if (!m_Allocated)
    {
        m_Capacity = 0;
        return;
    }
    memset(m_BucketHeads, 0xFF, size_t(m_BucketCount) * sizeof(uint16_t));
    if (m_Capacity > 0)
        memset(m_ChainNext, 0xFF, size_t(m_Capacity) * sizeof(uint16_t));
}

SearchNodePool::~SearchNodePool()
{
    FreeWithLabel(m_ChainNext, kMemAI);
    FreeWithLabel(m_BucketHeads, kMemAI);
    FreeWithLabel(m_Records, kMemAI);
}

// The multiplications and shifts, wrapping in 64 bits, fold the bits above the polygon index into
// the low bits the mask keeps. One bucket gives mask 0, hence bucket 0.
uint32_t SearchNodePool::GetBucket(PolygonRef ref, int bucketCount)
{
    uint64_t h = ref * 0x3FFFFull - 1;
    h ^= h >> 31;
    h *= 21;
    h ^= h >> 11;
    h *= 65;
    h ^= h >> 22;
    return uint32_t(h) & uint32_t(bucketCount - 1);
}

int SearchNodePool::BucketCountForCapacity(int capacity)
{
    uint32_t v = capacity > 0 ? uint32_t(capacity) / 4 : 0;
    // Taken down by one first so that an exact power stays itself. Capacity 2048 gives 512, 511,
    // then 512 again; capacity 100 gives 25, 24, filled to 31, then 32.
    --v;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    ++v;
    // 0 for capacities below 4 (and v wrapped): one bucket, never a mask of all ones.
    return v == 0 ? 1 : int(v);
}

void SearchNodePool::Clear()
{
    // The chain links can stay stale because AcquireNode rewrites a node's link before the node
    // becomes reachable from a bucket.
    if (m_BucketHeads != nullptr)
        memset(m_BucketHeads, 0xFF, size_t(m_BucketCount) * sizeof(uint16_t));
    m_UsedCount = 0;
}

SearchNode* SearchNodePool::GetNodeAtIndex(int index) const
{
    return index >= 0 && index < m_UsedCount ? &m_Records[index] : nullptr;
}

SearchNode* SearchNodePool::LookupNode(PolygonRef ref) const
{
    if (m_BucketHeads == nullptr)
        return nullptr;
    for (uint16_t i = m_BucketHeads[GetBucket(ref, m_BucketCount)]; i != kSearchNodeNull; i = m_ChainNext[i])
        if (m_Records[i].ref == ref)
            return &m_Records[i];
    return nullptr;
}

SearchNode* SearchNodePool::AcquireNode(PolygonRef ref)
{
    if (m_BucketHeads == nullptr)
        return nullptr;
    const uint32_t bucket = GetBucket(ref, m_BucketCount);
    for (uint16_t i = m_BucketHeads[bucket]; i != kSearchNodeNull; i = m_ChainNext[i])
        if (m_Records[i].ref == ref)
            return &m_Records[i];
    // Tested after the chain walk, so a full pool still returns the nodes it already holds.
    if (m_UsedCount >= m_Capacity)
        return nullptr;
    const uint16_t index = uint16_t(m_UsedCount++);
    SearchNode& node = m_Records[index];
    node.pathCost = 0.0f;
    node.totalCost = 0.0f;
    node.parentAndState = 0;
    node.ref = ref;
    m_ChainNext[index] = m_BucketHeads[bucket];
    m_BucketHeads[bucket] = index;
    return &node;
}

// ---------------------------------------------------------------------------------------

SearchNodeHeap::SearchNodeHeap(int slotCount) : m_Slots(nullptr), m_SlotCount(slotCount < 0 ? 0 : slotCount), m_Used(0)
{
    if (m_SlotCount > 0)
        m_Slots = static_cast<Slot*>(
            AllocateWithLabel(size_t(m_SlotCount) * sizeof(Slot), alignof(Slot), kMemAI, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Slots == nullptr)
        m_SlotCount = 0;
}

SearchNodeHeap::~SearchNodeHeap()
{
    FreeWithLabel(m_Slots, kMemAI);
}

// Moves a hole upwards and writes the entry once at the end. Parents are moved only when strictly
// greater, so an entry stops below an equal one.
void SearchNodeHeap::SiftUp(int slot, Slot entry)
{
    while (slot > 0)
    {
        const int parent = (slot - 1) / 2;
        if (!(m_Slots[parent].total > entry.total))
            break;
        m_Slots[slot] = m_Slots[parent];
        slot = parent;
    }
    m_Slots[slot] = entry;
}

// Sinks the hole to a leaf without looking at the entry, then lets SiftUp lift the entry to its
// place. Where a node has one child, right equals child and the comparison adds 0.
void SearchNodeHeap::SiftDown(int slot, Slot entry)
{
    // The smaller child is picked without a branch: which one it is cannot be predicted.
    int child = 2 * slot + 1;
    while (child < m_Used)
    {
        const int right = child + 1 < m_Used ? child + 1 : child;
        child += int(m_Slots[child].total > m_Slots[right].total);
        m_Slots[slot] = m_Slots[child];
        slot = child;
        child = 2 * slot + 1;
    }
    SiftUp(slot, entry);
}

void SearchNodeHeap::Push(SearchNode* node)
{
    // The pool hands out fewer nodes than there are slots and each is pushed once while open.
    assert(m_Used < m_SlotCount && "open list full");
    if (m_Used >= m_SlotCount)
        return;
    SiftUp(m_Used, Slot{node->totalCost, node});
    ++m_Used;
}

SearchNode* SearchNodeHeap::Pop()
{
    SearchNode* top = m_Slots[0].node;
    --m_Used;
    // The last entry, now just past the used range, refills the root.
    SiftDown(0, m_Slots[m_Used]);
    return top;
}

void SearchNodeHeap::Modify(SearchNode* node)
{
    // Nodes do not record their slot, so the search is linear. Only SiftUp follows: a total that
    // had risen would leave the heap out of order.
    for (int i = 0; i < m_Used; ++i)
        if (m_Slots[i].node == node)
        {
            SiftUp(i, Slot{node->totalCost, node});
            return;
        }
}
