#pragma once
// [SECTION] The stable sort of the collections: insertion-sorted runs merged bottom-up,
// through a managed buffer (elements may be references, which must stay where the collector
// looks). A comparison that raises leaves every element in the range exactly once (in no
// particular order) and arrives wrapped in InvalidOperationException.

#include "Platform/ClassLibrary/Collections/Errors.h"

namespace quorax::collections
{
    namespace sorting
    {
        constexpr int32_t kSortRun = 16;

        // Insertion sort of [begin, end). The element being placed is held in a local while
        // the others shift; on an exception it goes back into the gap.
        template<class T, class Compare>
        void InsertionSort(T* data, int32_t begin, int32_t end, Compare& compare)
        {
            for (int32_t i = begin + 1; i < end; ++i)
            {
                T value = data[i];
                int32_t gap = i;
                try
                {
                    while (gap > begin && compare(value, data[gap - 1]) < 0)
                    {
                        data[gap] = data[gap - 1];
                        --gap;
                    }
                }
                catch (...)
                {
                    data[gap] = value;
                    throw;
                }
                data[gap] = value;
            }
        }

        // Merges the sorted [begin, middle) and [middle, end) of from into to; ties keep the
        // left element first. from is not written.
        template<class T, class Compare>
        void Merge(const T* from, T* to, int32_t begin, int32_t middle, int32_t end, Compare& compare)
        {
            int32_t left = begin, right = middle, out = begin;
            while (left < middle && right < end)
                to[out++] = compare(from[right], from[left]) < 0 ? from[right++] : from[left++];
            while (left < middle)
                to[out++] = from[left++];
            while (right < end)
                to[out++] = from[right++];
        }
    }

    // Sorts data[0, count) by compare(a, b) (negative: a first), keeping equal elements in
    // their order.
    template<class T, class Compare>
    void StableSort(T* data, int32_t count, Compare compare)
    {
        if (count < 2)
            return;
        try
        {
            for (int32_t begin = 0; begin < count; begin += sorting::kSortRun)
                sorting::InsertionSort(data, begin, begin + sorting::kSortRun < count ? begin + sorting::kSortRun : count, compare);
        }
        catch (const QuoraxExceptionWrapper& e)
        {
            ThrowComparerFailed(e);
        }
        if (count <= sorting::kSortRun)
            return;
        Ref<Array<T>> buffer = Array<T>::New(count);
        T* from = data;
        T* to = buffer->data();
        try
        {
            for (int32_t width = sorting::kSortRun; width < count; width *= 2)
            {
                for (int32_t begin = 0; begin < count; begin += 2 * width)
                {
                    const int32_t middle = begin + width < count ? begin + width : count;
                    const int32_t end = begin + 2 * width < count ? begin + 2 * width : count;
                    sorting::Merge(from, to, begin, middle, end, compare);
                }
                T* swap = from;
                from = to;
                to = swap;
            }
        }
        catch (const QuoraxExceptionWrapper& e)
        {
            // from holds every element; the range must too.
            if (from != data)
                for (int32_t i = 0; i < count; ++i)
                    data[i] = from[i];
            ThrowComparerFailed(e);
        }
        if (from != data)
            for (int32_t i = 0; i < count; ++i)
                data[i] = from[i];
    }
}
