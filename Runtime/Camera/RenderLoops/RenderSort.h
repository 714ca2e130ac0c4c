#pragma once
// [SECTION] RenderSort: the one sort routine of the render loops, and their orders.
// An introspective sort that swaps by value and allocates nothing: partitions around a
// median of three (a ninther above 64 elements) while more than 31 elements remain and the
// depth budget lasts, heap-sorts what the budget leaves and insertion-sorts small ranges.
// Equal elements are not kept in input order; the orders end in a unique key where the
// result must be deterministic.
//
//   ForwardSortContext sort = {objects.data(), nodes, distanceFlag};
//   RenderSort(entries.begin(), entries.end(), (int)entries.size(), CompareForwardOpaque{&sort});
//
// The orders keep no state; sort jobs run them on job workers while the lists and nodes
// stay unchanged. Index: [SECTION] Sort, Orders, Sort jobs.

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"

struct DepthPassData;
struct MotionVectorObject;
struct RenderNode;
struct RenderObjectData;
struct ReplacementPassData;
namespace Pictrix
{
    class Pass;
}

// [SECTION] Sort
namespace RenderSortDetail
{
    template<class T>
    inline void Swap(T& a, T& b)
    {
        T t = a;
        a = b;
        b = t;
    }

    // Sorts the three in place; answers the middle one.
    template<class T, class Less>
    inline T* MedianOfThree(T* a, T* b, T* c, Less& less)
    {
        if (less(*b, *a))
            Swap(*a, *b);
        if (less(*c, *b))
            Swap(*b, *c);
        if (less(*b, *a))
            Swap(*a, *b);
        return b;
    }

    template<class T, class Less>
    inline void SiftDown(T* base, intptr_t node, intptr_t count, Less& less)
    {
        for (;;)
        {
            intptr_t child = 2 * node + 1;
            if (child >= count)
                return;
            if (child + 1 < count && less(base[child], base[child + 1]))
                ++child;
            if (!less(base[node], base[child]))
                return;
            Swap(base[node], base[child]);
            node = child;
        }
    }

    template<class T, class Less>
    void HeapSort(T* first, intptr_t count, Less& less)
    {
        for (intptr_t node = (count - 2) / 2; node >= 0; --node)
            SiftDown(first, node, count, less);
        for (intptr_t end = count - 1; end > 0; --end)
        {
            Swap(first[0], first[end]);
            SiftDown(first, 0, end, less);
        }
    }

    template<class T, class Less>
    void InsertionSort(T* first, T* last, Less& less)
    {
        for (T* i = first + 1; i < last; ++i)
            for (T* j = i; j > first && less(*j, *(j - 1)); --j)
                Swap(*j, *(j - 1));
    }

    template<class T, class Less>
    void Sort(T* first, T* last, intptr_t budget, Less& less)
    {
        while (last - first > 31 && budget >= 1)
        {
            const intptr_t n = last - first;
            T* back = last - 1;
            T* middle = first + n / 2;
            T* median;
            if (n > 64)
            {
                T* a = MedianOfThree(first, first + n / 8, first + n / 4, less);
                T* b = MedianOfThree(middle - n / 8, middle, middle + n / 8, less);
                T* c = MedianOfThree(back - n / 4, back - n / 8, back, less);
                median = MedianOfThree(a, b, c, less);
            }
            else
                median = MedianOfThree(first, middle, back, less);
            Swap(*median, *back);

            T* i = first;
            T* j = back - 1;
            for (;;)
            {
                while (i < back && less(*i, *back))
                    ++i;
                while (j > first && less(*back, *j))
                    --j;
                if (i >= j)
                    break;
                Swap(*i, *j);
                ++i;
                --j;
            }
            Swap(*i, *back);

            budget = budget / 2 + budget / 4;
            const intptr_t left = i - first;
            const intptr_t right = last - (i + 1);
            if (left < right)
            {
                Sort(first, i, left, less);
                first = i + 1;
            }
            else
            {
                Sort(i + 1, last, right, less);
                last = i;
            }
        }
        if (last - first > 31)
            HeapSort(first, last - first, less);
        else if (last - first >= 2)
            InsertionSort(first, last, less);
    }
}

// Sorts [first, last) by less; callers pass the element count as the budget.
template<class T, class Less>
inline void RenderSort(T* first, T* last, intptr_t budget, Less less)
{
    RenderSortDetail::Sort(first, last, budget, less);
}

// [SECTION] Orders
// One usable pass of an object, as the forward loop sorts and draws it.
enum ForwardPassFlags : uint32_t
{
    kForwardPassIndexMask = 0xFFu,
    kForwardPassTypeShift = 8,
    kForwardPassFirst = 1u << 24,
    kForwardPassSeveral = 1u << 25,
    kForwardPassProcedural = 1u << 26,
    kForwardPassLightmappedOrProbes = 1u << 27,
};

struct ForwardPassData
{
    Pictrix::Pass* pass;
    uint32_t objectIndex;  // in the forward loop's copy of the objects
    uint32_t passFlags;    // ForwardPassFlags, the pass type in bits 8-15
};

struct ForwardSortContext
{
    const RenderObjectData* objects;
    const RenderNode* nodes;
    bool distanceFlag;  // the coarse distance key of opaque objects
};

// The forward loop's orders: opaque groups state (static batches, lightmaps, shaders,
// materials, passes, meshes) then goes front to back; transparent goes back to front.
struct CompareForwardOpaque
{
    const ForwardSortContext* context;
    bool operator()(const ForwardPassData& a, const ForwardPassData& b) const;
};
struct CompareForwardTransparent
{
    const ForwardSortContext* context;
    bool operator()(const ForwardPassData& a, const ForwardPassData& b) const;
};

// The legacy deferred base pass's order, on the objects themselves (no final unique key).
struct CompareLegacyDeferredObjects
{
    const RenderNode* nodes;
    bool distanceFlag;
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// Motion-vector objects by the index of their object; the index decides last.
struct CompareMotionVectorObjects
{
    const RenderObjectData* objects;
    const RenderNode* nodes;
    bool operator()(uint32_t a, uint32_t b) const;
    bool operator()(const MotionVectorObject& a, const MotionVectorObject& b) const;
};

// The depth pass: the pass sort key, then the material slot. The replacement pass: the
// node's sorting key (unsigned), the pass sort key, then the higher secondary order.
struct CompareDepthPassData
{
    bool operator()(const DepthPassData& a, const DepthPassData& b) const;
};
struct CompareReplacementPassData
{
    bool operator()(const ReplacementPassData& a, const ReplacementPassData& b) const;
};

// The draw order of render objects (batch key as material key, mesh sort key as mesh key).
struct CompareRenderObjects
{
    const RenderNode* nodes;
    bool distanceFlag;
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// Whether the coarse distance key applies: opaque sort mode 1, or 0 on a GPU that does not
// remove hidden surfaces itself.
bool UsesOpaqueDistanceKey(int opaqueSortMode, bool gpuRemovesHiddenSurfaces);

// [SECTION] Sort jobs: one job sorting the list; its completion goes into fence.
void ScheduleSortForwardOpaque(ForwardPassData* entries, int count, const ForwardSortContext& context, JobFence& fence);
void ScheduleSortForwardTransparent(ForwardPassData* entries, int count, const ForwardSortContext& context,
                                    JobFence& fence);
void ScheduleSortDepthPass(DepthPassData* entries, int count, JobFence& fence);
void ScheduleSortReplacementPass(ReplacementPassData* entries, int count, JobFence& fence);
// The objects' render-object indices address objects; nodes their nodes (flag 1: the order
// as given, no context beyond these).
void ScheduleSortMotionVectors(MotionVectorObject* entries, int count, const RenderObjectData* objects,
                               const RenderNode* nodes, JobFence& fence);
