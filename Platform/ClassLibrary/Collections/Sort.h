#pragma once
// [SECTION] The stable sort of the collections: insertion-sorted runs merged bottom-up,
// through a managed buffer (elements may be references, which must stay where the collector
// looks). A comparison that raises leaves every element in the range exactly once (in no
// particular order) and arrives wrapped in InvalidOperationException. The buffer is kept,
// cleared, for the next sort of the same element type, so repeated sorts allocate nothing.
// Elements wider than 16 bytes are ordered through their indices instead and then moved
// once, in place; a comparison that raises then leaves the range as it was.

#include "Platform/ClassLibrary/Collections/Errors.h"

namespace quorax::collections
{
    // Whether a T can hold a reference: not for numbers, enums and value types that declare
    // themselves free of them. Storage of the others is cleared when it is let go.
    template<class T>
    constexpr bool MayHoldReferences()
    {
        return !std::is_arithmetic_v<T> && !std::is_enum_v<T> && (quorax::detail::OwnClassFlags<T>() & kQuoraxClassPointerFree) == 0;
    }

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

        // One spare merge buffer per element type, up to kSpareBytes. A sort takes it whole (a
        // sort on another thread, or one inside a comparison, finds none and makes its own)
        // and puts it back cleared of references, so it keeps nothing alive between sorts.
        constexpr size_t kSpareBytes = 128 * 1024;
        template<class T>
        inline Array<T>* s_SpareBuffer;  // static storage: a root

        template<class T>
        Ref<Array<T>> TakeBuffer(int32_t count)
        {
            Array<T>* spare = __atomic_exchange_n(&s_SpareBuffer<T>, nullptr, __ATOMIC_ACQ_REL);
            if (spare != nullptr && spare->get_Length() >= count)
                return Ref<Array<T>>(spare);
            return Array<T>::New(count);  // a spare too small is left to the collector
        }

        template<class T>
        void GiveBack(Ref<Array<T>> buffer, int32_t used)
        {
            if ((size_t)buffer->get_Length() * sizeof(T) > kSpareBytes)
                return;
            if constexpr (MayHoldReferences<T>())
            {
                T* items = buffer->data();
                for (int32_t i = 0; i < used; ++i)
                    items[i] = T();
            }
            __atomic_store_n(&s_SpareBuffer<T>, buffer.Get(), __ATOMIC_RELEASE);
        }

        constexpr size_t kWideElement = 16;

        // 2 * count indices of the calling thread; a sort inside a comparison of another gets
        // a block of its own. Released by the holder's destructor.
        class IndexScratch
        {
        public:
            explicit IndexScratch(int32_t count);
            ~IndexScratch();
            IndexScratch(const IndexScratch&) = delete;
            IndexScratch& operator=(const IndexScratch&) = delete;
            int32_t* get() const { return m_Indices; }

        private:
            int32_t* m_Indices;
            bool m_Shared;
        };

        // Runs, then merges between order and spare; answers the one that holds the result.
        template<class Compare>
        int32_t* SortIndices(int32_t* order, int32_t* spare, int32_t count, Compare& compare)
        {
            for (int32_t begin = 0; begin < count; begin += kSortRun)
                InsertionSort(order, begin, begin + kSortRun < count ? begin + kSortRun : count, compare);
            int32_t* from = order;
            int32_t* to = spare;
            for (int32_t width = kSortRun; width < count; width *= 2)
            {
                for (int32_t begin = 0; begin < count; begin += 2 * width)
                {
                    const int32_t middle = begin + width < count ? begin + width : count;
                    const int32_t end = begin + 2 * width < count ? begin + 2 * width : count;
                    Merge(from, to, begin, middle, end, compare);
                }
                int32_t* swap = from;
                from = to;
                to = swap;
            }
            return from;
        }

        // Puts the former entry order[i] at position i, one cycle at a time, through get(index)
        // and set(index, value); order is used up. The entry a cycle starts from waits in a
        // local (on the stack, where the collector sees its references). Answers whether
        // anything moved.
        template<class Get, class Set>
        bool ApplyOrder(int32_t* order, int32_t count, Get get, Set set)
        {
            bool moved = false;
            for (int32_t start = 0; start < count; ++start)
            {
                if (order[start] < 0)
                    continue;
                if (order[start] == start)
                {
                    order[start] = -1;
                    continue;
                }
                auto held = get(start);
                int32_t at = start;
                for (;;)
                {
                    const int32_t from = order[at];
                    order[at] = -1;
                    if (from == start)
                    {
                        set(at, held);
                        break;
                    }
                    set(at, get(from));
                    at = from;
                }
                moved = true;
            }
            return moved;
        }

        template<class T, class Compare>
        void StableSortWide(T* data, int32_t count, Compare& compare)
        {
            IndexScratch scratch(count);
            int32_t* order = scratch.get();
            for (int32_t i = 0; i < count; ++i)
                order[i] = i;
            auto byIndex = [data, &compare](int32_t a, int32_t b) { return compare(data[a], data[b]); };
            int32_t* sorted = nullptr;
            try
            {
                sorted = SortIndices(order, order + count, count, byIndex);
            }
            catch (const QuoraxExceptionWrapper& e)
            {
                ThrowComparerFailed(e);
            }
            // Every element is in the range or in the walk's local throughout.
            ApplyOrder(sorted, count, [data](int32_t index) { return data[index]; },
                       [data](int32_t index, const T& value) { data[index] = value; });
        }
    }

    // Sorts data[0, count) by compare(a, b) (negative: a first), keeping equal elements in
    // their order.
    template<class T, class Compare>
    void StableSort(T* data, int32_t count, Compare compare)
    {
        if (count < 2)
            return;
        if constexpr (sizeof(T) > sorting::kWideElement)
        {
            if (count > sorting::kSortRun)
            {
                sorting::StableSortWide(data, count, compare);
                return;
            }
        }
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
        Ref<Array<T>> buffer = sorting::TakeBuffer<T>(count);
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
        sorting::GiveBack(buffer, count);
    }
}
