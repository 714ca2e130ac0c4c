/*
 * Stores a transform tree as parallel arrays in one allocation and moves nodes between such
 * blocks. Two chains share nextIndices and prevIndices: the tree from slot 0 with parents before
 * children, and the free slots from firstFree. A subtree is a contiguous run of the first chain,
 * deepChildCount long, which the walks depend on. The copy functions leave parents unset, so
 * FixTransforms has to follow a move. Linking and unlinking leave the ancestors' counts to
 * AddToAncestorCounts. Changes to the tree invalidate the world cache.
 */
#include "Runtime/Objects/Transform/TransformHierarchy.h"

#include <stddef.h>
#include <string.h>

#include <new>

#include "Runtime/Core/Memory/CombinedAllocation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformWorldCache.h"

namespace
{
    const MemLabelIdentifier kHierarchyLabel = kMemDefault;

    // Registers an array by the offset of its pointer field, because the hierarchy that holds the
    // field has no address until the commit.
    template<class T>
    void AddArray(CombinedAllocation& allocation, size_t fieldOffset, size_t count, size_t alignment = alignof(T))
    {
        allocation.Add(fieldOffset, 0, sizeof(T), count, alignment);
    }

    // Copies a node's data but neither its chain links, which belong to the target's slots, nor
    // its parent, whose slot number may differ in the target.
    void CopyNode(const TransformHierarchy& source, int32_t from, TransformHierarchy& target, int32_t to,
                  uint32_t addedSystems, bool cloning)
    {
        target.LocalTransforms()[to] = source.LocalTransforms()[from];
        target.transformType[to] = source.transformType[from];
        target.deepChildCount[to] = source.deepChildCount[from];
        // This is still the source's Transform, also when cloning; the clones have to be put in
        // before FixClonedTransforms, which writes through these pointers.
        target.transforms[to] = source.transforms[from];
        target.SetChangeMessageBit(to, source.HasChangeMessageBit(from));
        target.changeFlags[to] = 0;
        if (cloning)
        {
            // A clone starts with just the added systems, observed and changed, and inherits none
            // of the source's observers.
            target.systemChanged[to] = addedSystems;
            target.systemInterested[to] = addedSystems;
            target.hierarchySystemInterested[to] = 0;
        }
        else
        {
            // A moved node keeps its pending changes and gains added ones only where observed:
            // changed 1, added 6 and interested 3 give 3.
            target.systemChanged[to] = source.systemChanged[from] | (addedSystems & source.systemInterested[from]);
            target.systemInterested[to] = source.systemInterested[from];
            target.hierarchySystemInterested[to] = source.hierarchySystemInterested[from];
        }
        // Kept in step with the slot bits, since QueueHierarchy and the collection look at this
        // mask first.
        target.combinedSystemChanged |= target.systemChanged[to];
        // The node that just arrived may have unmarked interests, so the next write must not skip
        // the walk.
        target.markedSystems = 0;
        target.InvalidateWorldCache();
    }
}

// [SECTION] Creation
TransformHierarchy* TransformHierarchy::Create(uint32_t capacity)
{
    if (capacity == 0)
        capacity = 1;
    TransformHierarchy* hierarchy = nullptr;
    // The fields, then the entries at kTransformTRSOffset: CombinedAllocation lays entries
    // out in the order they are added, each at the next multiple of its alignment.
    static_assert(sizeof(TransformHierarchy) % alignof(TransformTRS) == 0, "the entries follow the fields unpadded");
    static_assert(offsetof(TransformHierarchy, worldGeneration) / 64 == (kTransformTRSOffset + sizeof(TransformTRS) - 1) / 64,
                  "the world generation shares a line with slot 0's entry");
    TransformTRS* entries = nullptr;
    CombinedAllocation allocation;
    allocation.Add(&hierarchy, 1, alignof(TransformHierarchy));
    allocation.Add(&entries, capacity, alignof(TransformTRS));
    AddArray<int32_t>(allocation, offsetof(TransformHierarchy, parentIndices), capacity);
    AddArray<uint32_t>(allocation, offsetof(TransformHierarchy, deepChildCount), capacity);
    // One bit per slot, rounded up to whole words: 33 slots take 2.
    AddArray<uint32_t>(allocation, offsetof(TransformHierarchy, changeMessageBits), (capacity + 31) / 32);
    AddArray<Transform*>(allocation, offsetof(TransformHierarchy, transforms), capacity);
    AddArray<uint8_t>(allocation, offsetof(TransformHierarchy, changeFlags), capacity);
    AddArray<uint32_t>(allocation, offsetof(TransformHierarchy, systemChanged), capacity);
    AddArray<uint32_t>(allocation, offsetof(TransformHierarchy, systemInterested), capacity);
    AddArray<uint32_t>(allocation, offsetof(TransformHierarchy, hierarchySystemInterested), capacity);
    AddArray<uint32_t>(allocation, offsetof(TransformHierarchy, transformType), capacity);
    AddArray<int32_t>(allocation, offsetof(TransformHierarchy, nextIndices), capacity);
    AddArray<int32_t>(allocation, offsetof(TransformHierarchy, prevIndices), capacity);
    if (capacity > 1)
        AddArray<TransformWorldCache>(allocation, offsetof(TransformHierarchy, worldCache), capacity - 1);
    // The fields a write reads in the first line, slot 0's entry with the world generation
    // in the third.
    allocation.AlignToCacheLine();
    if (allocation.Commit(kHierarchyLabel) == nullptr)
        return nullptr;

    // The pointer and the array fields are valid only from here on, after the commit succeeded.
    hierarchy->capacity = capacity;
    hierarchy->firstFree = 0;
    hierarchy->queueIndex = -1;
    hierarchy->combinedSystemChanged = 0;
    hierarchy->markedSystems = 0;
    hierarchy->changeMessageCount = 0;
    hierarchy->deferredFlags = 0;
    hierarchy->positionSystems = 0;
    hierarchy->rotationSystems = 0;
    hierarchy->scaleSystems = 0;
    // No cache array was added for a single slot, so the commit did not set this field.
    if (capacity == 1)
        hierarchy->worldCache = nullptr;
    for (uint32_t i = 0; i + 1 < capacity; ++i)
        new (&hierarchy->worldCache[i]) TransformWorldCache();
    ResetWorldCache(*hierarchy);
    // Without a dispatcher the masks stay at the zeros set above.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->CopyCategoryMasks(*hierarchy);
    memset(hierarchy->changeMessageBits, 0, sizeof(uint32_t) * ((capacity + 31) / 32));
    memset(hierarchy->changeFlags, 0, capacity);
    for (uint32_t i = 0; i < capacity; ++i)
    {
        // Every slot starts out free. For capacity 4 the next links are 1, 2, 3, -1 and the
        // previous ones -1, 0, 1, 2.
        hierarchy->nextIndices[i] = i + 1 < capacity ? (int32_t)i + 1 : -1;
        hierarchy->prevIndices[i] = (int32_t)i - 1;
        hierarchy->parentIndices[i] = -1;
        hierarchy->deepChildCount[i] = 0;
        hierarchy->transforms[i] = nullptr;
        hierarchy->systemChanged[i] = 0;
        hierarchy->systemInterested[i] = 0;
        hierarchy->hierarchySystemInterested[i] = 0;
        hierarchy->transformType[i] = kNoScaleTransform;
    }
    return hierarchy;
}

void TransformHierarchy::ResetWorldCache(TransformHierarchy& hierarchy)
{
    // The cache has one entry fewer than there are slots, so with capacity 1 the null array is not
    // touched.
    for (uint32_t i = 0; i + 1 < hierarchy.capacity; ++i)
        hierarchy.worldCache[i].state.store(0, std::memory_order_relaxed);
    hierarchy.worldGeneration = 1;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // A queued hierarchy has to leave the queue before it is freed, or the next collection would
    // follow a dangling pointer.
    if (hierarchy->queueIndex >= 0)
    {
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->RemoveFromQueue(*hierarchy);
    }
    // The arrays lie in the same block, so this one call releases them too. The Transform objects
    // are not touched.
    FreeWithLabel(hierarchy, kHierarchyLabel);
}

// [SECTION] Primitives
void TransformHierarchy::EnsureCapacity(Transform& transform, uint32_t extra)
{
    TransformHierarchy* hierarchy = transform.GetHierarchy();
    if (hierarchy == nullptr)
        return;
    // Added in 64 bits so that a large extra cannot wrap. With 7 nodes, capacity 8 and extra 3, 10
    // are needed and the new capacity is 20. Callers must fetch the hierarchy again afterwards, as
    // the old one may be gone.
    const uint64_t needed = (uint64_t)extra + hierarchy->deepChildCount[0];
    if (hierarchy->capacity < needed)
        Reallocate(transform, (uint32_t)(needed * 2));
}

void TransformHierarchy::Reallocate(Transform& transform, uint32_t newCapacity)
{
    TransformHierarchy* old = transform.GetHierarchy();
    // Shrinking is allowed too, but not below the number of nodes in the tree.
    if (old == nullptr || newCapacity == old->capacity || newCapacity < old->deepChildCount[0])
        return;
    TransformHierarchy* grown = Create(newCapacity);
    // On a failed allocation the old hierarchy stays in use unchanged.
    if (grown == nullptr)
        return;
    CopySubtreeToNew(*old, 0, *grown, 0, false);
    // The Transforms must point to the new block before the old one is freed.
    FixTransforms(*grown, 0);
    Destroy(old);
    // Pending changes came over with the copy, but the queue entry went with the old block.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->QueueHierarchy(*grown);
    // The block and possibly the slots are new, so systems holding old handles have to replace
    // them.
    if (TransformHierarchyChangeDispatch* events = GetTransformHierarchyChangeDispatch())
        events->DispatchSubtree(*grown, 0, TransformHierarchyChangeDispatch::kEventRebuilt);
}

void TransformHierarchy::CopySubtreeToNew(TransformHierarchy& source, int32_t slot, TransformHierarchy& target,
                                          uint32_t addedSystems, bool cloning)
{
    // Needs a fresh target with room for the whole subtree. Nodes are renumbered in chain order:
    // source slots 4, 9, 5 become 0, 1, 2, and with capacity 8 the free chain then starts at 3.
    const int32_t count = (int32_t)source.deepChildCount[slot];
    // The fresh target's free chain runs in slot order: cut it after the copied slots.
    target.firstFree = count < (int32_t)target.capacity ? count : -1;
    if (target.firstFree != -1)
        target.prevIndices[target.firstFree] = -1;
    target.nextIndices[count - 1] = -1;
    int32_t from = slot;
    for (int32_t to = 0; to < count; ++to)
    {
        CopyNode(source, from, target, to, addedSystems, cloning);
        from = source.nextIndices[from];
    }
}

TransformHierarchy::SlotRange TransformHierarchy::CopySubtreeToFreeSlots(TransformHierarchy& source, int32_t slot,
                                                                         TransformHierarchy& target,
                                                                         uint32_t addedSystems, bool cloning)
{
    const int32_t count = (int32_t)source.deepChildCount[slot];
    // Takes slots from the front of the free chain, which must hold at least count of them. With
    // free slots 3, 6, 4 and two nodes, the range is 3 to 6 and firstFree becomes 4.
    SlotRange range = {target.firstFree, -1};
    int32_t from = slot;
    int32_t to = target.firstFree;
    for (int32_t i = 0; i < count; ++i)
    {
        CopyNode(source, from, target, to, addedSystems, cloning);
        range.last = to;
        from = source.nextIndices[from];
        to = target.nextIndices[to];
    }
    target.firstFree = target.nextIndices[range.last];
    if (target.firstFree != -1)
        target.prevIndices[target.firstFree] = -1;
    // The range comes back as a chain of its own, ready for LinkChainAfter.
    target.nextIndices[range.last] = -1;
    return range;
}

void TransformHierarchy::LinkChainAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last)
{
    hierarchy.InvalidateWorldCache();
    // Read before the link is overwritten, or the rest of the chain would be lost.
    const int32_t next = hierarchy.nextIndices[after];
    hierarchy.nextIndices[after] = first;
    hierarchy.prevIndices[first] = after;
    hierarchy.nextIndices[last] = next;
    if (next != -1)
        hierarchy.prevIndices[next] = last;
}

void TransformHierarchy::UnlinkChain(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    hierarchy.InvalidateWorldCache();
    const int32_t prev = hierarchy.prevIndices[first];
    const int32_t next = hierarchy.nextIndices[last];
    if (prev != -1)
        hierarchy.nextIndices[prev] = next;
    if (next != -1)
        hierarchy.prevIndices[next] = prev;
    // The run keeps its inner links, so it can be linked in elsewhere or passed to FreeChain as it
    // is.
    hierarchy.prevIndices[first] = -1;
    hierarchy.nextIndices[last] = -1;
}

void TransformHierarchy::FreeChain(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    hierarchy.InvalidateWorldCache();
    // The run goes in front of the free chain, so its slots are the next to be reused. It must be
    // unlinked first, because its old neighbours are not updated here.
    hierarchy.nextIndices[last] = hierarchy.firstFree;
    if (hierarchy.firstFree != -1)
        hierarchy.prevIndices[hierarchy.firstFree] = last;
    hierarchy.prevIndices[first] = -1;
    hierarchy.firstFree = first;
    // Freed slots keep nothing that a later look at the slot could mistake for a node.
    for (int32_t slot = first;; slot = hierarchy.nextIndices[slot])
    {
        hierarchy.transforms[slot] = nullptr;
        hierarchy.systemChanged[slot] = 0;
        hierarchy.changeFlags[slot] = 0;
        // Tested after the clearing so that the last slot is covered too; its link already leads
        // into the older free slots.
        if (slot == last)
            break;
    }
}

void TransformHierarchy::AddToAncestorCounts(TransformHierarchy& hierarchy, int32_t slot, int32_t delta)
{
    // Starts with the slot itself, so pass the parent of the subtree that was added or removed,
    // with its node count as delta, negative for a removal.
    while (slot != -1)
    {
        hierarchy.deepChildCount[slot] = (uint32_t)((int32_t)hierarchy.deepChildCount[slot] + delta);
        slot = hierarchy.parentIndices[slot];
    }
}

void TransformHierarchy::FixTransforms(TransformHierarchy& hierarchy, int32_t firstSlot)
{
    hierarchy.InvalidateWorldCache();
    // The count and the chain must be right already; parents are rebuilt here from m_Father. For a
    // subtree not at slot 0, the father outside it must already have its index in this hierarchy.
    const uint32_t count = hierarchy.deepChildCount[firstSlot];
    int32_t slot = firstSlot;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = hierarchy.transforms[slot];
        transform->m_Hierarchy = &hierarchy;
        transform->m_HierarchyIndex = slot;
        // Parents come before children on the chain, so the father's slot is already set.
        if (i == 0 && firstSlot == 0)
            hierarchy.parentIndices[slot] = -1;
        else
            hierarchy.parentIndices[slot] = transform->m_Father != nullptr ? transform->m_Father->m_HierarchyIndex : -1;
        slot = hierarchy.nextIndices[slot];
    }
}

void TransformHierarchy::FixClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourceTransformsBySlot,
                                             const int32_t* newSlotBySourceSlot, int32_t firstSlot)
{
    const uint32_t count = hierarchy.deepChildCount[firstSlot];
    int32_t slot = firstSlot;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* clone = hierarchy.transforms[slot];
        const Transform* source = sourceTransformsBySlot[slot];
        clone->m_Hierarchy = &hierarchy;
        clone->m_HierarchyIndex = slot;
        // The reverse of FixTransforms: here parentIndices is the source and m_Father the result,
        // so the parents' slots must be filled in beforehand.
        const int32_t parent = hierarchy.parentIndices[slot];
        clone->m_Father = parent != -1 ? hierarchy.transforms[parent] : nullptr;
        clone->m_Children.clear();
        clone->m_Children.reserve(source->m_Children.size());
        // Keeps the source's child order. A child at source slot 5 with newSlotBySourceSlot[5]
        // equal to 2 becomes the Transform in slot 2.
        for (const Transform* child : source->m_Children)
            clone->m_Children.PushBack(hierarchy.transforms[newSlotBySourceSlot[child->m_HierarchyIndex]]);
        slot = hierarchy.nextIndices[slot];
    }
}

int32_t TransformHierarchy::GetLastInSubtree(const TransformHierarchy& hierarchy, int32_t slot)
{
    // Takes count - 1 steps, so a leaf returns itself. The result is the end of the run that
    // UnlinkChain and FreeChain take as last.
    const uint32_t count = hierarchy.deepChildCount[slot];
    for (uint32_t i = 1; i < count; ++i)
        slot = hierarchy.nextIndices[slot];
    return slot;
}
