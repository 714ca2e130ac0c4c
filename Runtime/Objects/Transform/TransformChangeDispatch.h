#pragma once
// [SECTION] Transform change dispatch: who gets told that transforms changed, and how.
//
// TransformChangeDispatch collects changes for up to 32 systems. A change marks, over the
// changed node's subtree, a changed bit per interested system and puts the hierarchy into
// a queue; each system later collects its changed nodes in one pass (parallel jobs, one
// range of queued hierarchies per job), and the bits clear as they are collected.
//
//   int system = GetTransformChangeDispatch()->RegisterSystem(kInterestedInPosition);   // at class init
//   GetTransformChangeDispatch()->SetSystemInterest(*handle.hierarchy, handle.index, system, true);
//   ...
//   GetTransformChangeDispatch()->GetAndClearChangedTransforms(system, OnChanged, &perJobOutput, nullptr);
//   // OnChanged(userData, jobIndex, list, count <= 32) runs on job workers, concurrently
//
// TransformHierarchyChangeDispatch calls up to 31 systems at once when a tree's structure
// changes (events below), with the (hierarchy, slot) pairs concerned.
//
// Both live from Transform::InitializeClass to Transform::CleanupClass. Everything but the
// collection's jobs runs on the main thread without locks.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Transform/TransformHierarchy.h"

// [SECTION] TransformChangeDispatch
class TransformChangeDispatch
{
public:
    enum { kMaxSystems = 32, kMaxTransformsPerCallback = 32 };
    // Interest bits, also the category bits of GetSystemsForCategories.
    enum : uint32_t
    {
        kInterestedInPosition = 1,
        kInterestedInRotation = 2,
        kInterestedInScale = 4,
        kInterestedInOther = 8,  // never marked by the dispatcher itself
    };
    // (userData, job index, list, count of at most 32).
    typedef void (*ChangedCallback)(void* userData, int jobIndex, const TransformHierarchyHandle* list, int count);
    typedef void (*CompletionCallback)(void* userData);

    // Registers the reserved system (position, rotation and scale; never queues).
    TransformChangeDispatch();
    ~TransformChangeDispatch() = default;
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The lowest free index 0 .. 31; -1 with an error when all are taken.
    int RegisterSystem(uint32_t interest);
    uint32_t GetSystemsForCategories(uint32_t categories) const;
    // The reserved system registers first, so its bit is always this one.
    static constexpr uint32_t kReservedSystemBit = 1u;
    uint32_t GetReservedSystemMask() const { return m_ReservedSystem >= 0 ? 1u << m_ReservedSystem : 0u; }
    uint32_t GetNonQueueingSystems() const { return m_NonQueueingSystems; }

    // Refreshes the hierarchy's cached category masks; on sets the node's interested bit,
    // off clears its interested and changed bits.
    void SetSystemInterest(TransformHierarchy& hierarchy, int32_t slot, int system, bool on);
    bool IsInterested(const TransformHierarchy& hierarchy, int32_t slot, int system) const;
    // Copies the category masks into a hierarchy.
    void CopyCategoryMasks(TransformHierarchy& hierarchy) const;

    // [SECTION] Queue
    // Appends when not queued and a queueing system has changes in it. Inline: most writes
    // find the hierarchy queued already or holding only the reserved system's changes.
    void QueueHierarchy(TransformHierarchy& hierarchy)
    {
        if (hierarchy.queueIndex == -1 && (hierarchy.combinedSystemChanged & ~m_NonQueueingSystems) != 0)
            AppendToQueue(hierarchy);
    }
    // Takes a queued hierarchy out; the last queued one moves into its place.
    void RemoveFromQueue(TransformHierarchy& hierarchy);
    int GetQueueLength() const { return (int)m_Queue.size(); }
    TransformHierarchy* GetQueuedHierarchy(int position) const { return m_Queue[position]; }

    // Collects and clears the system's changes in jobs and waits for them; completion
    // (optional) once at the end, also for an empty queue.
    void GetAndClearChangedTransforms(int system, ChangedCallback callback, void* userData,
                                      CompletionCallback completion);

private:
    struct JobContext;
    static void CollectRangeJob(void* context, unsigned rangeIndex);
    void AppendToQueue(TransformHierarchy& hierarchy);

    dynamic_array<TransformHierarchy*> m_Queue;
    uint32_t m_CategorySystems[4];
    uint32_t m_AllocatedSystems;
    uint32_t m_NonQueueingSystems;
    int m_ReservedSystem;
};

// The process dispatcher; null outside the Transform class's life.
extern TransformChangeDispatch* g_TransformChangeDispatch;
inline TransformChangeDispatch* GetTransformChangeDispatch()
{
    return g_TransformChangeDispatch;
}

// [SECTION] TransformHierarchyChangeDispatch
class TransformHierarchyChangeDispatch
{
public:
    enum { kMaxSystems = 31, kMaxStackPairs = 124 };
    enum : int
    {
        kEventRebuilt = 1,             // the whole tree, from its root
        kEventChildrenChanged = 2,     // the transform and each of its ancestors
        kEventReparented = 4,          // the moved subtree, same hierarchy
        kEventReparentedElsewhere = 5, // the moved subtree, in its new hierarchy (4 and 1)
        kEventWillDestroy = 8,         // the subtree
    };
    typedef void (*Callback)(const TransformHierarchyHandle* list, int count);

    TransformHierarchyChangeDispatch();
    TransformHierarchyChangeDispatch(const TransformHierarchyChangeDispatch&) = delete;
    TransformHierarchyChangeDispatch& operator=(const TransformHierarchyChangeDispatch&) = delete;

    // The first free entry 0 .. 30; -1 with an error when none is free.
    int RegisterSystem(int eventMask, Callback callback);
    static void SetSystemInterest(TransformHierarchy& hierarchy, int32_t slot, int system, bool on);

    // Each system whose mask shares a bit with event gets the observed nodes of the subtree
    // (or of the node and its ancestors); systems with none observed are not called.
    void DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, int event) const;
    void DispatchAncestors(TransformHierarchy& hierarchy, int32_t slot, int event) const;

private:
    void Dispatch(TransformHierarchy& hierarchy, int32_t slot, int event, bool ancestors) const;

    struct Entry
    {
        int32_t eventMask;  // 0: free
        Callback callback;
    };
    uint32_t m_RegisteredSystems;
    Entry m_Entries[kMaxSystems];
};

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch();

// Both process dispatchers (Transform::InitializeClass / CleanupClass).
void CreateTransformDispatchers();
void DestroyTransformDispatchers();
