#pragma once
// [SECTION] Name-keyed dispatch of the data-bound panels: the first key part of a clicked or
// bound item is looked up in a table from name to action number, built on first use from the
// type's names in order (name i is action i) and kept in a static of the type. -1 for an item
// without a first key part or with a name not in the table.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class UiItem;

    using NameActionTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;

    int32_t ItemActionOf(Ref<UiItem> item, Ref<NameActionTable>& table, const char* const* names, int32_t count);
}
