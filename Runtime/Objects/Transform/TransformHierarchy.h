#pragma once
// [SECTION] TransformHierarchy: the live store of one transform tree.
// One block per tree (CombinedAllocation, default label), owned by the tree's root, holding
// per slot the local TRS, the parent slot, the subtree size and the change-dispatch
// bookkeeping, as parallel arrays. World values are computed by walking parent slots
// (TransformSpatial.cpp); the last computed world matrix and position of a slot are
// remembered until the hierarchy next changes.
//
// Slot 0 is the root. The used slots form one chain from slot 0 in depth-first pre-order
// (children in m_Children order) through next / previous; a node's subtree is the node and
// the deepCount - 1 nodes after it on that chain. The free slots form a second chain from
// firstFree through the same links. Slot numbers carry no order beyond slot 0.
//
//   slot:      0   1   2   3   4        tree:  A
//   chain:     A > B > D > C               / \      deep counts: A 4, B 2, D 1, C 1
//   parent:   -1   0   1   0                B   C    slot 4 free (firstFree 4)
//                                            |
//                                            D
//
// Sections: handle, TRS entry, the store (fields, primitives, marking and messages,
// spatial helpers).
//
// The hierarchy also remembers the world values reads computed (TransformWorldCache.h):
// any change of local values or of the shape advances worldGeneration, which makes every
// remembered value stale at once.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Transform;
struct TransformHierarchy;
struct TransformWorldCache;

// [SECTION] Handle: how other systems address a node.
struct TransformHierarchyHandle
{
    TransformHierarchy* hierarchy;
    int32_t index;
};

// [SECTION] TRS entry: 16-byte aligned four-float vectors; the fourth float of position
// and scale is not used.
struct alignas(16) TransformTRS
{
    Vector3f t;
    float tUnused;
    Quaternionf q;
    Vector3f s;
    float sUnused;
};
static_assert(sizeof(TransformTRS) == 48, "three four-float vectors");

// The world cache's generations count up to this one; the records are then reset and
// counting starts again at 1 (the generation fills the state's upper 29 bits).
constexpr uint32_t kWorldGenerationLimit = (1u << 29) - 1;

// [SECTION] The store
// The TRS entries directly follow these fields in the block, at a fixed offset: a node's
// entry is found from the hierarchy's address and the slot alone, without a load of the
// header, so reading a root or writing any node waits for one cache line, not two.
struct alignas(16) TransformHierarchy
{
    // What a write reads comes first, within one cache line.
    uint32_t capacity;
    int32_t firstFree;                   // head of the free chain, -1 when full
    int32_t queueIndex;                  // in the change dispatch's queue; -1 none, -2 kept while collecting
    uint32_t combinedSystemChanged;      // OR of all nodes' changed systems
    uint32_t markedSystems;              // systems every interested node has changed: marking them again changes nothing
    uint32_t changeMessageCount;         // nodes with the message bit, at least (freed slots may keep theirs)
    uint32_t deferredFlags;              // non-zero once a deferred write left flags in changeFlags
    uint32_t positionSystems;            // the dispatcher's category masks, cached
    uint32_t rotationSystems;
    uint32_t scaleSystems;
    int32_t* parentIndices;              // -1 for the root
    uint32_t* deepChildCount;            // subtree size, the node included
    uint32_t* changeMessageBits;         // (capacity + 31) / 32 words: handles "OnTransformChanged"
    Transform** transforms;
    uint8_t* changeFlags;                // pending "OnTransformChanged" flags (low six bits)
    uint32_t* systemChanged;             // systems that have not collected the node's change
    uint32_t* systemInterested;          // systems observing the node
    uint32_t* hierarchySystemInterested; // hierarchy-change systems observing the node
    uint32_t* transformType;             // scale classification of the node alone
    int32_t* nextIndices;                // chain links (used or free chain)
    int32_t* prevIndices;
    // Last, in the cache line of slot 0's entry: a root's write dirties that line alone.
    uint32_t worldGeneration;            // the world cache's records of other generations are stale
    TransformWorldCache* worldCache;     // the record of slot s at s - 1 (a root keeps none); null for one slot

    // The TRS entries, one per slot.
    TransformTRS* LocalTransforms();
    const TransformTRS* LocalTransforms() const;

    // [SECTION] Creation
    // All slots free and chained in slot order; category masks copied from the dispatcher.
    static TransformHierarchy* Create(uint32_t capacity);
    // Leaves the dispatcher's queue first (the last queued hierarchy takes its place);
    // null is ignored.
    static void Destroy(TransformHierarchy* hierarchy);

    // [SECTION] Primitives (also used by instantiation and transform replacement)
    // Grows the transform's hierarchy to twice the need when extra more nodes do not fit.
    static void EnsureCapacity(Transform& transform, uint32_t extra);
    // A new block with the used chain in slots 0 .. n-1, the transforms fixed, the old
    // block destroyed, the new one queued and hierarchy event 1 reported.
    static void Reallocate(Transform& transform, uint32_t newCapacity);
    // The subtree of slot into the first slots of a freshly created target.
    static void CopySubtreeToNew(TransformHierarchy& source, int32_t slot, TransformHierarchy& target,
                                 uint32_t addedSystems, bool cloning);
    struct SlotRange
    {
        int32_t first;
        int32_t last;
    };
    // The subtree of slot into slots taken from the head of the target's free chain; the
    // copied slots stay linked in order, the last one's next is -1.
    static SlotRange CopySubtreeToFreeSlots(TransformHierarchy& source, int32_t slot, TransformHierarchy& target,
                                            uint32_t addedSystems, bool cloning);
    // Inserts the chain first .. last after slot after.
    static void LinkChainAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
    // Takes first .. last out of the used chain.
    static void UnlinkChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    // Puts first .. last at the front of the free chain.
    static void FreeChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    // delta to the deep count of slot and of every ancestor; nothing for -1.
    static void AddToAncestorCounts(TransformHierarchy& hierarchy, int32_t slot, int32_t delta);
    // For the subtree starting at firstSlot: each transform's hierarchy and index, each
    // parent index from the transform's father (-1 for slot 0).
    static void FixTransforms(TransformHierarchy& hierarchy, int32_t firstSlot);
    // For the clones of the chain from firstSlot: hierarchy and index, m_Father from the
    // parent slot, m_Children rebuilt from the source's children through the two tables
    // (source transform of each new slot, new slot of each source slot).
    static void FixClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourceTransformsBySlot,
                                    const int32_t* newSlotBySourceSlot, int32_t firstSlot);
    // The last slot of the subtree of slot on the chain.
    static int32_t GetLastInSubtree(const TransformHierarchy& hierarchy, int32_t slot);

    // After any change of a slot's local values, of a parent index or of what a slot holds.
    void InvalidateWorldCache()
    {
        if (__builtin_expect(++worldGeneration == kWorldGenerationLimit, 0))
            ResetWorldCache(*this);
    }
    // Every record empty, the generation back at 1.
    static void ResetWorldCache(TransformHierarchy& hierarchy);

    bool HasChangeMessageBit(int32_t slot) const { return (changeMessageBits[slot >> 5] >> (slot & 31)) & 1u; }
    void SetChangeMessageBit(int32_t slot, bool on)
    {
        const uint32_t bit = 1u << (slot & 31);
        const uint32_t word = changeMessageBits[slot >> 5];
        if (((word & bit) != 0) == on)
            return;
        changeMessageBits[slot >> 5] = word ^ bit;
        changeMessageCount = on ? changeMessageCount + 1 : changeMessageCount - 1;
    }

    // [SECTION] Marking and messages (TransformChangeDispatch.cpp)
    // changed |= systems AND interested over the subtree; the combined mask follows.
    static void MarkSubtreeChanged(TransformHierarchy& hierarchy, int32_t slot, uint32_t systems);
    // Merges flags into the subtree's pending bytes, clears them and sends
    // "OnTransformChanged" to every node of the subtree that handles it, in chain order.
    static void SendTransformChanged(TransformHierarchy& hierarchy, int32_t slot, int flags);

    // [SECTION] Spatial helpers (TransformSpatial.cpp); parentSlot -1 converts nothing.
    static Quaternionf WorldToLocalRotation(const TransformHierarchy& hierarchy, int32_t parentSlot, Quaternionf rotation);
    static Vector3f WorldToLocalPoint(const TransformHierarchy& hierarchy, int32_t parentSlot, Vector3f point);
    static void WorldToLocalPositionAndRotation(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                                Vector3f& position, Quaternionf& rotation);
    // Local values from world position, rotation and rotation-and-scale matrix; marks what
    // changed. Answers whether anything did.
    static bool SetWorldTRS(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position,
                            const Quaternionf& rotation, const Matrix3x3f& rotationAndScale);
};

// Where the TRS entries start: the first array after the fields (TransformHierarchy::Create).
constexpr size_t kTransformTRSOffset = (sizeof(TransformHierarchy) + alignof(TransformTRS) - 1) & ~(alignof(TransformTRS) - 1);

inline TransformTRS* TransformHierarchy::LocalTransforms()
{
    return reinterpret_cast<TransformTRS*>(reinterpret_cast<char*>(this) + kTransformTRSOffset);
}

inline const TransformTRS* TransformHierarchy::LocalTransforms() const
{
    return reinterpret_cast<const TransformTRS*>(reinterpret_cast<const char*>(this) + kTransformTRSOffset);
}
