#pragma once
// The bisection the shader name tables share: the position in a sorted run of count names
// where name is or would go; found tells which. nameAt(i) gives the i-th name, compare is
// strcmp-like (strcmp, StrICmp).

#include <stddef.h>

template<class NameAt, class Compare>
size_t LowerBoundByName(size_t count, const char* name, NameAt nameAt, Compare compare, bool& found)
{
    size_t low = 0, high = count;
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (compare(nameAt(middle), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    found = low < count && compare(nameAt(low), name) == 0;
    return low;
}
