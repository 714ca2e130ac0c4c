/*
 * Turns a room's rule text and a set of part indexes into rows of a list view. A group keeps both
 * inputs until Fill, which has BuildItems split the text, create one item for each index and hand
 * the items to ListViewUtil. For the alternative group, FillElement then draws a single element
 * from the item held by that element's holder. The group and item factories each read the current
 * room kind when they are called, so the two variants match only while that kind stays the same
 * between Create and Fill.
 */
#include "Game/UI/RuleOptions.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/ListView.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Logging/Debug.h"
#include "Game/Common/PanelBase.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        // Asked afresh on each call and never cached, so the answer follows the request API's
        // current room kind.
        bool AltRoom() { return RequestApi::get_Instance()->currentRoomKind == RuleOptionGroup::kAltRoomKind; }
        // The length test comes first, so a text of 26 characters answers false for index 28
        // instead of reading past its end. Negative indexes are not tested; the callers here pass
        // 0 and 25 to 28.
        bool CharIs(Ref<String> text, int32_t index, char16_t ch) { return index < text->get_Length() && text->get_Chars(index) == ch; }
    }

    Ref<RuleOptionGroup> RuleOptionGroup::Create(StringRef ruleText, IndexArray optionIndexes)
    {
        // The two branches give different Ref types, so the first is converted to the base type to
        // let the conditional have one result type.
        Ref<RuleOptionGroup> group = AltRoom() ? Ref<RuleOptionGroup>(New<RuleOptionGroupAlt>()) : New<RuleOptionGroup>();
        // Nothing is split or checked here; an unsuitable index shows up only when BuildItems
        // runs.
        group->ruleText = ruleText;
        group->optionIndexes = optionIndexes;
        return group;
    }

    Ref<String> RuleOptionGroup::ItemPrefabName() { return Text("rule_option_item"); }

    // The place in optionIndexes becomes the item's position and the number stored there picks the
    // part. For "a|b|c" with indexes {2, 0}, item 0 has text "c" and partIndex 2, and item 1 has
    // text "a" and partIndex 0. A repeated index gives two items with the same text, and every
    // item receives the same value.
    Ref<Array<Ref<RuleOptionItem>>> RuleOptionGroup::BuildItems(StringRef ruleText, IndexArray optionIndexes, int32_t value)
    {
        MorvaEngine::Debug::Log(String::Concat(Text("Rule options: "), ruleText));
        Ref<Array<StringRef>> parts = ruleText->Split(kPartSeparator);
        MorvaEngine::Debug::Log(String::Concat(Text("Rule option parts: "), System::ToString(parts->get_Length())));
        // This kind is only stored in the items; RuleOptionItem::Create asks the request API
        // itself when it chooses the class.
        const int32_t kind = RequestApi::get_Instance()->currentRoomKind;
        Ref<Array<Ref<RuleOptionItem>>> items = Array<Ref<RuleOptionItem>>::New(optionIndexes->get_Length());
        for (int32_t i = 0; i < optionIndexes->get_Length(); ++i)
        {
            const int32_t index = optionIndexes->at(i);
            items->at(i) = RuleOptionItem::Create(parts->at(index), kind, i, index, value);
        }
        return items;
    }

    void RuleOptionGroup::Fill(Ref<ListView> list, int32_t value)
    {
        // The template is set before ListViewUtil::Fill is given the rows.
        list->itemTemplate = As<MorvaEngine::GameObject>(AssetLoader::Load(ItemPrefabName(), nullptr, 3, false));
        Ref<Array<Ref<RuleOptionItem>>> items = BuildItems(ruleText, optionIndexes, value);
        // An array of item references is a different type from an array of object references, so
        // the elements are carried over one by one, keeping their order.
        Ref<Array<Ref<System::Object>>> objects = Array<Ref<System::Object>>::New(items->get_Length());
        for (int32_t i = 0; i < items->get_Length(); ++i)
            objects->at(i) = items->at(i);
        ListViewUtil::Fill(list, objects, nullptr, 0);
    }

    RuleOptionGroupAlt::RuleOptionGroupAlt()
    {
        // The place in this array is the option number kept in an item's slots, so the order and
        // the length of five must stay in step with the numbers 0 to 4 that RuleOptionItemAlt
        // selects.
        labels = Array<StringRef>::New(kLabelCount);
        static const char* const kLabels[kLabelCount] = { "Option 1", "Option 2", "Option 3", "Option 4", "Option 5" };
        for (int32_t i = 0; i < kLabelCount; ++i)
            labels->at(i) = Text(kLabels[i]);
    }

    Ref<String> RuleOptionGroupAlt::MarkAction() { return Text("option_mark"); }
    Ref<String> RuleOptionGroupAlt::LabelAction() { return Text("option_label"); }

    // The element's slot text is parsed as an index into the item's three slots, so it must be a
    // number from 0 to 2. With slots {0, 2, -1}, slot "1" enables the mark and shows "Option 3",
    // while slot "2" disables the mark and shows an empty label.
    void RuleOptionGroupAlt::FillElement(Ref<ListElementInfo> element)
    {
        Ref<ParamNode> holder = As<ParamNode>(element->holder);
        if (element->actionName.Get() == nullptr || !MorvaEngine::Object::op_Implicit(holder))
            return;
        // A plain RuleOptionItem gives null here, and its element is left as it was.
        Ref<RuleOptionItemAlt> item = As<RuleOptionItemAlt>(holder->GetValue());
        if (item.Get() == nullptr)
            return;
        if (String::op_Equality(element->actionName, MarkAction()))
        {
            const int32_t option = item->slots->at(System::Parse<int32_t>(element->slot));
            element->behaviour->set_enabled(option != -1);
        }
        else if (String::op_Equality(element->actionName, LabelAction()))
        {
            const int32_t option = item->slots->at(System::Parse<int32_t>(element->slot));
            // An empty slot must be caught before the lookup, since -1 is no index into labels.
            Cast<MorvaEngine::UI::Text>(element->textElement)->set_text(option == -1 ? String::Empty() : labels->at(option));
        }
    }

    // Shared by the plain factory and the alternative constructor, so both variants fill the
    // common fields alike. The parameters avoid the field names, which lets the plain assignments
    // reach the fields.
    void RuleOptionItem::SetBase(StringRef partText, int32_t kind, int32_t at, int32_t part, int32_t handed)
    {
        text = partText;
        roomKind = kind;
        position = at;
        partIndex = part;
        value = handed;
    }

    // The roomKind argument does not decide the variant; it is only recorded in the item.
    Ref<RuleOptionItem> RuleOptionItem::Create(StringRef text, int32_t roomKind, int32_t position, int32_t partIndex, int32_t value)
    {
        if (AltRoom())
            return New<RuleOptionItemAlt>(text, roomKind, position, partIndex, value);
        Ref<RuleOptionItem> item = New<RuleOptionItem>();
        item->SetBase(text, roomKind, position, partIndex, value);
        return item;
    }

    // Options are taken in ascending order, option 0 first. With '0' at character 0 and '1' at
    // characters 26 and 28, the slots become {0, 2, 4}. If all five options are selected, the
    // slots hold {0, 1, 2} and options 3 and 4 are dropped.
    RuleOptionItemAlt::RuleOptionItemAlt(StringRef text, int32_t roomKind, int32_t position, int32_t partIndex, int32_t value)
    {
        SetBase(text, roomKind, position, partIndex, value);
        slotCount = kSlotCount;
        slots = Array<int32_t>::New(kSlotCount);
        int32_t filled = 0;
        auto select = [&](int32_t option) {
            // Selections after the third are ignored, which keeps the write inside the array.
            if (filled < kSlotCount)
                slots->at(filled++) = option;
        };
        if (CharIs(text, 0, u'0'))
            select(0);
        for (int32_t i = kFirstCodeChar; i <= kLastCodeChar; ++i)
        {
            if (CharIs(text, i, u'1'))
                select(i - 24);
        }
        // Zero is a real option number, so unused slots need -1 to count as empty. A lone '1' at
        // character 27 gives {3, -1, -1}.
        for (; filled < kSlotCount; ++filled)
            slots->at(filled) = -1;
    }
}

QUORAX_REGISTER(game::RuleOptionGroup, game::kGameImage)
{
    QUORAX_FIELD(ruleText);
    QUORAX_FIELD(optionIndexes);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Create);
    QUORAX_METHOD(Fill);
    QUORAX_METHOD(BuildItems);
    QUORAX_METHOD(ItemPrefabName);
    QUORAX_METHOD(GetZero);
    QUORAX_METHOD(get_RuleText);
    QUORAX_METHOD(set_RuleText);
    QUORAX_METHOD(get_OptionIndexes);
    QUORAX_METHOD(set_OptionIndexes);
}

// Only the members this class adds are listed; ruleText and optionIndexes stand under
// RuleOptionGroup.
QUORAX_REGISTER(game::RuleOptionGroupAlt, game::kGameImage)
{
    QUORAX_FIELD(labels);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(FillElement);
    QUORAX_METHOD(get_Labels);
    QUORAX_METHOD(set_Labels);
}

QUORAX_REGISTER(game::RuleOptionItem, game::kGameImage)
{
    QUORAX_FIELD(position);
    QUORAX_FIELD(roomKind);
    QUORAX_FIELD(text);
    QUORAX_FIELD(partIndex);
    QUORAX_FIELD(value);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Create);
    QUORAX_METHOD(get_Position);
    QUORAX_METHOD(set_Position);
    QUORAX_METHOD(get_RoomKind);
    QUORAX_METHOD(set_RoomKind);
    QUORAX_METHOD(get_Text);
    QUORAX_METHOD(set_Text);
    QUORAX_METHOD(get_PartIndex);
    QUORAX_METHOD(set_PartIndex);
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(set_Value);
}

QUORAX_REGISTER(game::RuleOptionItemAlt, game::kGameImage)
{
    QUORAX_FIELD(slotCount);
    QUORAX_FIELD(slots);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_SlotCount);
    QUORAX_METHOD(set_SlotCount);
    QUORAX_METHOD(get_Slots);
    QUORAX_METHOD(set_Slots);
}
