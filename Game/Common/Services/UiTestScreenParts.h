#pragma once
// [SECTION] What the two UI test screens (UiTestScreen1.h, UiTestScreen2.h) share: their
// click-name tables, showing an object, the item-name test and their entries as list items.

#include "Game/Common/GameText.h"
#include "Game/Common/UiItem.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace game::ui_test_screens
{
    using NameTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;

    // names[i] -> i.
    inline Ref<NameTable> MakeNameTable(const char* const* names, int32_t count)
    {
        Ref<NameTable> table = New<NameTable>();
        for (int32_t i = 0; i < count; ++i)
            table->set_Item(game::Text(names[i]), i);
        return table;
    }
    inline void ShowObject(Ref<MorvaEngine::GameObject> o, bool on)
    {
        if (MorvaEngine::Object::op_Implicit(o))
            o->SetActive(on);
    }
    inline bool FirstNamePartIs(Ref<UiItem> item, const char* name)
    {
        Ref<Array<Ref<System::String>>> parts = item->get_NameParts();
        return parts->get_Length() > 0 && System::String::op_Equality(parts->at(0), game::Text(name));
    }
    template<class T>
    Ref<Array<Ref<System::Object>>> AsItems(Ref<Array<Ref<T>>> entries)
    {
        const int32_t n = entries ? entries->get_Length() : 0;
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            items->at(i) = entries->at(i);
        return items;
    }
}
