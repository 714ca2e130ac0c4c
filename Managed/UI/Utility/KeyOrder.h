#pragma once
// [SECTION] Ordering by an integer key computed once per entry, for orders too costly to
// recompute in every comparison (a hierarchy walk, an engine call): the keys go into a
// per-thread scratch, the order comes back as indices. No managed memory.
//   int32_t* keys = detail::SortKeys(n);   // fill keys[0..n)
//   const int32_t* order = detail::StableKeyOrder(n);   // entry order[i] goes to position i

#include <stdint.h>

namespace MorvaEngine::UI::detail
{
    // Per-thread scratch of count keys, reused between sorts.
    int32_t* SortKeys(int32_t count);
    // The indices 0..count-1 ordered by the first count keys SortKeys handed out, smaller
    // first, equal keys keeping their order. Valid until the thread's next call.
    int32_t* StableKeyOrder(int32_t count);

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
}
