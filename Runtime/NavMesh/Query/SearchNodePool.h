#pragma once
// The graph searches' bookkeeping: SearchNode, one polygon's or connection's record in a
// search; SearchNodePool, a fixed table of them found by PolygonRef through a hash; and
// SearchNodeHeap, the A* open list, a binary min-heap on the total cost.
//
// Rules:
// - Everything is allocated once (label AI) and never grows: a full pool hands out no more
//   nodes, and a heap has room for every node of its pool plus one.
// - Node indices are 16 bits (0xFFFF ends a chain), so a pool holds at most 65535 nodes.
// - The pool's layout is read outside the search: the crowd's path debugging walks every
//   bucket chain after a search and copies the open and closed nodes.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

// parentAndState:
//   bits  0-29  index of the parent node in its pool plus 1; 0 = no parent
//   bit   30    open (in the heap)
//   bit   31    closed
enum : uint32_t
{
    kSearchNodeParentMask = 0x3FFFFFFFu,
    kSearchNodeOpen = 1u << 30,
    kSearchNodeClosed = 1u << 31,
};

struct SearchNode
{
    Vector3f entryPos;  // where the search enters the element (path search)
    float pathCost;  // from the start to entryPos
    float totalCost;  // pathCost plus the estimate to the end
    uint32_t parentAndState;
    PolygonRef ref;
};
static_assert(sizeof(SearchNode) == 32);

inline constexpr uint16_t kSearchNodeNull = 0xFFFF;
inline constexpr int kSearchNodePoolMaxCapacity = 65535;

class SearchNodePool
{
public:
    // capacity is clamped into 0..65535 and the bucket count to at least 1 (a power of two
    // is expected: the bucket is the hash masked by count - 1).
    SearchNodePool(int capacity, int bucketCount);
    ~SearchNodePool();
    SearchNodePool(const SearchNodePool&) = delete;
    SearchNodePool& operator=(const SearchNodePool&) = delete;

    // False when one of the arrays could not be had; such a pool hands out nothing.
    bool IsAllocated() const { return m_Allocated; }

    // Empties the buckets; node contents and chain links stay as they were.
    void Clear();
    // The node of ref, or null; never creates one.
    SearchNode* LookupNode(PolygonRef ref) const;
    // The node of ref, a fresh one (costs and state 0, entryPos untouched) when it has none,
    // or null when the pool is full.
    SearchNode* AcquireNode(PolygonRef ref);

    int GetNodeIndex(const SearchNode* node) const { return int(node - m_Records); }
    // Null out of range.
    SearchNode* GetNodeAtIndex(int index) const;
    // The node named by a parent field (index + 1), null for 0.
    SearchNode* GetParentNode(const SearchNode* node) const { return GetNodeAtIndex(int(node->parentAndState & kSearchNodeParentMask) - 1); }

    int GetCapacity() const { return m_Capacity; }
    int GetBucketCount() const { return m_BucketCount; }
    int GetUsedCount() const { return m_UsedCount; }
    uint16_t GetBucketHead(int bucket) const { return m_BucketHeads[bucket]; }
    uint16_t GetChainNext(int index) const { return m_ChainNext[index]; }

    // The bucket of ref among bucketCount (a power of two).
    static uint32_t GetBucket(PolygonRef ref, int bucketCount);
    // The smallest power of two not below capacity / 4, and 1 where that is 0.
    static int BucketCountForCapacity(int capacity);

private:
    int32_t m_Capacity;
    int32_t m_BucketCount;
    int32_t m_UsedCount;
    SearchNode* m_Records;  // 8-byte aligned
    uint16_t* m_BucketHeads;
    uint16_t* m_ChainNext;
    bool m_Allocated;
};

class SearchNodeHeap
{
public:
    explicit SearchNodeHeap(int slotCount);
    ~SearchNodeHeap();
    SearchNodeHeap(const SearchNodeHeap&) = delete;
    SearchNodeHeap& operator=(const SearchNodeHeap&) = delete;

    bool IsAllocated() const { return m_Slots != nullptr || m_SlotCount == 0; }

    void Clear() { m_Used = 0; }
    bool Empty() const { return m_Used == 0; }
    int GetUsedCount() const { return m_Used; }
    // Of equal totals, the one pushed first comes out first.
    void Push(SearchNode* node);
    // Only on a heap that is not empty.
    SearchNode* Pop();
    // Moves a node whose total fell towards the top; nothing when it is not in the heap.
    // A node's total is read at Push and Modify only: change it in the heap through Modify.
    void Modify(SearchNode* node);

private:
    // A node beside its total as pushed or modified: the sifts compare slots without
    // reaching into the nodes, which lie spread over the pool.
    struct Slot
    {
        float total;
        SearchNode* node;
    };
    void SiftUp(int slot, Slot entry);
    void SiftDown(int slot, Slot entry);

    Slot* m_Slots;
    int32_t m_SlotCount;
    int32_t m_Used;
};
