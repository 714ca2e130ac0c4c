/*
 * Maps an item's first name part to its action number; names is read only by the call that finds
 * the caller's table null.
 */
#include "Game/UI/NameDispatch.h"

#include "Game/Common/UiItem.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace game
{
    int32_t ItemActionOf(Ref<UiItem> item, Ref<NameActionTable>& table, const char* const* names, int32_t count)
    {
        Ref<Array<Ref<System::String>>> parts = item->get_NameParts();
        if (parts.Get() == nullptr || parts->get_Length() == 0 || parts->at(0).Get() == nullptr)
            return -1;
        if (table.Get() == nullptr)
        {
            Ref<NameActionTable> built = New<NameActionTable>();
            for (int32_t i = 0; i < count; ++i)
                built->set_Item(Ref<System::String>(QuoraxStringNew(names[i])), i);
            // Handed over only once filled, so an exception while building leaves the table null
            // and the next call starts afresh.
            table = built;
        }
        int32_t action = -1;
        return table->TryGetValue(parts->at(0), action) ? action : -1;
    }
}
