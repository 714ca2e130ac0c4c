#pragma once
// [SECTION] Ordering by an integer key computed once per entry, for orders too costly to
// recompute in every comparison (a hierarchy walk, an engine call): the keys go into a
// per-thread scratch, the order comes back as indices. No managed memory.
//   int32_t* keys = detail::SortKeys(n);   // fill keys[0..n)
//   const int32_t* order = detail::StableKeyOrder(n);   // entry order[i] goes to position i

#include <stdint.h>

#include "Platform/ClassLibrary/Collections/Sort.h"

namespace MorvaEngine::UI::detail
{
    // Per-thread scratch of count keys, reused between sorts.
    int32_t* SortKeys(int32_t count);
    // The indices 0..count-1 ordered by the first count keys SortKeys handed out, smaller
    // first, equal keys keeping their order. Valid until the thread's next call.
    int32_t* StableKeyOrder(int32_t count);

    // Puts the former entry order[i] at position i, one cycle at a time (the class library's
    // walk, shared with its list sort).
    using quorax::collections::sorting::ApplyOrder;
}
