#include "Managed/UI/Utility/KeyOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace MorvaEngine::UI::detail
{
    namespace
    {
        thread_local std::vector<int32_t> t_SortKeys;
        thread_local std::vector<int32_t> t_SortOrder;
    }

    int32_t* SortKeys(int32_t count)
    {
        t_SortKeys.resize((size_t)count);
        return t_SortKeys.data();
    }

    // Keys are usually hierarchy or canvas depths: small values, or a range not much wider
    // than the count. Those are placed by counting (stable, linear); a wide key range falls
    // back to the merge sort.
    int32_t* StableKeyOrder(int32_t count)
    {
        t_SortOrder.resize((size_t)count);
        const int32_t* keys = t_SortKeys.data();
        int32_t* order = t_SortOrder.data();
        int32_t low = keys[0], high = keys[0];
        for (int32_t i = 1; i < count; ++i)
        {
            low = std::min(low, keys[i]);
            high = std::max(high, keys[i]);
        }
        const int64_t range = (int64_t)high - low + 1;
        if (range > 256 && range > 4 * (int64_t)count)
        {
            std::iota(t_SortOrder.begin(), t_SortOrder.end(), 0);
            std::stable_sort(t_SortOrder.begin(), t_SortOrder.end(), [keys](int32_t a, int32_t b) { return keys[a] < keys[b]; });
            return order;
        }
        thread_local std::vector<int32_t> t_Starts;
        t_Starts.assign((size_t)range + 1, 0);
        int32_t* starts = t_Starts.data();
        for (int32_t i = 0; i < count; ++i)
            ++starts[keys[i] - low + 1];
        for (int64_t k = 1; k <= range; ++k)
            starts[k] += starts[k - 1];
        for (int32_t i = 0; i < count; ++i)
            order[starts[keys[i] - low]++] = i;
        return order;
    }
}
