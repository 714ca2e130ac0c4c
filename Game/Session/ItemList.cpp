/*
 * Applies one operation to a single seat view or to all of them, with get_Count as the bound for
 * every loop and index check. A missing array therefore acts as an empty one: loops do nothing,
 * and an indexed call takes its out-of-range path.
 */
#include "Game/Session/ItemList.h"

#include "Game/Common/GameText.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    int32_t ItemList::get_Count() { return items.Get() != nullptr ? items->get_Length() : 0; }

    void ItemList::ForEachSetState(int32_t state)
    {
        for (int32_t i = 0; i < get_Count(); ++i)
            items->at(i)->SetState(state);
    }

    void ItemList::SetItemData(int32_t index, Ref<System::Object> data)
    {
        if (index < 0 || index >= get_Count() || data.Get() == nullptr)
            return;
        items->at(index)->SetData(data);
    }

    void ItemList::SetAnimInt(int32_t index, int32_t parameter, int32_t value)
    {
        if (index < 0 || index >= get_Count())
        {
            MorvaEngine::Debug::LogWarning(System::String::Concat(Text(kIndexWarning), System::ToString(index)));
            return;
        }
        items->at(index)->SetAnimInt(parameter, value);
    }

    void ItemList::ShowAll(bool visible)
    {
        // Goes through SetItemActive, so one missing view among four costs a warning and the other
        // three are still switched.
        for (int32_t i = 0; i < get_Count(); ++i)
            SetItemActive(i, visible);
    }

    void ItemList::SetItemActive(int32_t index, bool visible)
    {
        // An index outside the list and an empty slot both become null, so one test and one
        // warning cover them.
        Ref<SeatView> item = index >= 0 && index < get_Count() ? items->at(index) : Ref<SeatView>();
        if (item.Get() == nullptr)
        {
            MorvaEngine::Debug::LogWarning(System::String::Concat(Text(kIndexWarning), System::ToString(index)));
            return;
        }
        Ref<Array<Ref<MorvaEngine::GameObject>>> objects = item->objects;
        // The length is tested before at(0), which an empty array could not answer.
        if (objects.Get() == nullptr || objects->get_Length() == 0 || !MorvaEngine::Object::op_Implicit(objects->at(0)))
        {
            MorvaEngine::Debug::LogWarning(System::String::Concat(Text(kNoObjectWarning), System::ToString(index)));
            return;
        }
        objects->at(0)->SetActive(visible);
    }
}

QUORAX_REGISTER(game::ItemList, game::kGameImage)
{
    QUORAX_FIELD(items);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(ForEachSetState);
    QUORAX_METHOD(SetItemData);
    QUORAX_METHOD(SetAnimInt);
    QUORAX_METHOD(ShowAll);
    QUORAX_METHOD(SetItemActive);
}
