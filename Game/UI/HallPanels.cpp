/*
 * Gives the hall's child panels their default answers and places or fills reward items. A click
 * enters through ClickItem, which turns the data into text and calls the virtual OnItemClick; a
 * derived panel that overrides that hook must call the base version to keep the close item
 * working.
 */
#include "Game/UI/HallPanels.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    bool ChildPanel::OnItemDisplay(Ref<UiItem>) { return false; }

    bool ChildPanel::OnItemClick(Ref<UiItem> item, Ref<String>)
    {
        // The close item is tested first; otherwise a null item would equal an unset closeItem and
        // close the panel.
        if (!MorvaEngine::Object::op_Implicit(closeItem) || item.Get() != closeItem.Get())
            return false;
        Close();
        return true;
    }

    bool ChildPanel::ClickItem(Ref<UiItem> item, Ref<System::Object> data)
    {
        // Null data arrives at the hook as a null string, not as an empty one.
        return OnItemClick(item, data.Get() != nullptr ? data->ToString() : Ref<String>());
    }

    void ChildPanel::Close()
    {
        if (Record.Get() != nullptr)
            PanelBase::Close();
        else
            Hide();
    }

    bool ChildPanel::OnHookA(Ref<System::Object>, Ref<System::Object>) { return false; }

    bool ChildPanel::OnHookB(Ref<System::Object>, Ref<System::Object>) { return false; }

    // Only the number of entries matters here, not their values. With none, or with more than
    // three, each slot is hidden.
    void RewardPanel::ArrangeSlots(Ref<System::Collections::Generic::List<int32_t>> entries)
    {
        // The row is count - 1 and the column is the slot: for two entries, slot 1 reads
        // kPlaces[1][1], x 80. The zeros that fill the shorter rows are not read, because i stays
        // below count.
        static constexpr float kPlaces[3][3] = { { 0.0f }, { -80.0f, 80.0f }, { -120.0f, 0.0f, 120.0f } };
        const int32_t count = entries->get_Count();
        for (int32_t i = 0; slots.Get() != nullptr && i < slots->get_Length(); ++i)
        {
            Ref<MorvaEngine::GameObject> slot = slots->at(i);
            if (!MorvaEngine::Object::op_Implicit(slot))
                continue;
            const bool shown = i < count && count <= 3;
            slot->SetActive(shown);
            if (shown)
                slot->get_transform()->set_localPosition(MorvaEngine::Vector3(kPlaces[count - 1][i], kSlotY, 0.0f));
        }
    }

    Ref<String> TextPanel::get_StateText() { return game::Text(kStateTexts[state ? 1 : 0]); }

    // A given value wins over the item's own data, even if it is of the wrong type: the cast then
    // gives null and the answer is false, with no second try on the item.
    bool RewardEntryDisplay::Apply(Ref<UiItem> item, Ref<System::Object> value, Ref<String> key)
    {
        if (String::IsNullOrEmpty(key))
            key = item->keyText;
        Ref<Array<int32_t>> entry = As<Array<int32_t>>(value.Get() != nullptr ? value : item->GetData());
        // Two numbers are required for either key, though the icon uses just the first.
        if (key.Get() == nullptr || entry.Get() == nullptr || entry->get_Length() < 2)
            return false;
        // For the entry {7, 20} the icon key sets the sprite "reward_7" and the count key the text
        // "x20"; each call passes null for the other part.
        if (String::op_Equality(key, game::Text(kIconKey)))
            GameUi::SetItemVisual(item, String::Concat(game::Text(kIconPrefix), System::ToString(entry->at(0))), nullptr, false, nullptr, 3);
        else if (String::op_Equality(key, game::Text(kCountKey)))
            GameUi::SetItemVisual(item, nullptr, String::Concat(game::Text(kCountPrefix), System::ToString(entry->at(1))), false, nullptr, 3);
        else
            return false;
        return true;
    }
}

QUORAX_REGISTER(game::ChildPanel, game::kGameImage)
{
    QUORAX_FIELD(closeItem);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnItemDisplay);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnHookA);
    QUORAX_METHOD(OnHookB);
    QUORAX_METHOD(ClickItem);
    QUORAX_METHOD(Close);
}

QUORAX_REGISTER(game::RewardPanel, game::kGameImage)
{
    QUORAX_FIELD(slots);
    QUORAX_FIELD(holders);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ArrangeSlots);
}

QUORAX_REGISTER(game::TextPanel, game::kGameImage)
{
    QUORAX_FIELD(arguments);
    QUORAX_FIELD(state);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_StateText);
}

QUORAX_REGISTER(game::RewardEntryDisplay, game::kGameImage) { QUORAX_METHOD(Apply); }
