#include "Managed/UI/UITexts.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace MorvaEngine::UI::UITexts
{
    StringRef HandlerListNull() { return QUORAX_STR("The list to fill with event handlers is null."); }
    StringRef HandlerListName() { return QUORAX_STR("results"); }
    StringRef EventDataMismatch() { return QUORAX_STR("Event data of type {0} was passed where {1} is expected."); }
    StringRef HandlerTypeMismatch() { return QUORAX_STR("Type {0} expected, {1} received."); }
    StringRef TooManyVertices() { return QUORAX_STR("Mesh can not have more than 65000 vertices"); }
    StringRef PoolReleasedTwice() { return QUORAX_STR("Internal error: trying to release an object that is already in the pool."); }
    StringRef IndexedSetInsert() { return QUORAX_STR("IndexedSet does not support Insert; use Add or AddUnique."); }
    StringRef GraphicRebuildDuringPass()
    {
        return QUORAX_STR("Trying to add {0} for graphic rebuild while already inside a graphic rebuild loop. This is not supported.");
    }
    StringRef UnregisterDuringPass()
    {
        return QUORAX_STR("Trying to remove {0} from a rebuild list while inside a rebuild loop. This is not supported.");
    }
    StringRef TweenRunnerNoContainer()
    {
        return QUORAX_STR("Coroutine container not configured; call Init on the TweenRunner before StartTween.");
    }
}

namespace MorvaEngine::UI::detail
{
    void ThrowIndexedSetInsert() { quorax::Throw(quorax::New<System::NotSupportedException>(UITexts::IndexedSetInsert())); }
    void ThrowIndexedSetEnumeration() { quorax::Throw(quorax::New<System::NotImplementedException>()); }

    namespace
    {
        thread_local std::vector<int32_t> t_SortKeys;
        thread_local std::vector<int32_t> t_SortOrder;
    }
    int32_t* IndexedSetSortKeys(int32_t count)
    {
        t_SortKeys.resize((size_t)count);
        return t_SortKeys.data();
    }
    int32_t* IndexedSetStableOrder(int32_t count)
    {
        t_SortOrder.resize((size_t)count);
        std::iota(t_SortOrder.begin(), t_SortOrder.end(), 0);
        const int32_t* keys = t_SortKeys.data();
        std::stable_sort(t_SortOrder.begin(), t_SortOrder.end(), [keys](int32_t a, int32_t b) { return keys[a] < keys[b]; });
        return t_SortOrder.data();
    }
}
