#pragma once
// [SECTION] The rule option lists: a group shows the chosen parts of a room's rule text in a
// list view, one item per part. In rooms of kind 1001 the group and its items are the
// variants: each part is a code text whose character 0 ('0': option 0) and characters 25
// to 28 ('1': options 1 to 4) select at most three options, shown as marks and labels.
//   - The factories pick the variant from the request API's current room kind.
//   - A code text too short for a selecting character reads it as not selected.
//   - BuildItems: an option index beyond the rule text's parts raises the index error.

#include "Game/GameImages.h"

namespace game
{
    class ListElementInfo;
    class ListView;
    class RuleOptionItem;

    class RuleOptionGroup : public System::Object
    {
        QUORAX_CLASS(RuleOptionGroup, "", "RuleOptionGroup", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using IndexArray = Ref<Array<int32_t>>;
        static constexpr int32_t kAltRoomKind = 1001;
        static constexpr char16_t kPartSeparator = u'|';

        RuleOptionGroup() {}
        static Ref<RuleOptionGroup> Create(StringRef ruleText, IndexArray optionIndexes);
        void Fill(Ref<ListView> list, int32_t value);
        static Ref<Array<Ref<RuleOptionItem>>> BuildItems(StringRef ruleText, IndexArray optionIndexes, int32_t value);
        static StringRef ItemPrefabName();
        static int32_t GetZero() { return 0; }

        StringRef get_RuleText() { return ruleText; }
        void set_RuleText(StringRef value) { ruleText = value; }
        IndexArray get_OptionIndexes() { return optionIndexes; }
        void set_OptionIndexes(IndexArray value) { optionIndexes = value; }

        StringRef ruleText;
        IndexArray optionIndexes;
    };

    class RuleOptionGroupAlt final : public RuleOptionGroup
    {
        QUORAX_CLASS(RuleOptionGroupAlt, "", "RuleOptionGroupAlt", RuleOptionGroup)

    public:
        static constexpr int32_t kLabelCount = 5;

        RuleOptionGroupAlt();
        static StringRef MarkAction();
        static StringRef LabelAction();
        void FillElement(Ref<ListElementInfo> element);  // its text element a Text

        Ref<Array<StringRef>> get_Labels() { return labels; }
        void set_Labels(Ref<Array<StringRef>> value) { labels = value; }

        Ref<Array<StringRef>> labels;  // option 0 to option 4
    };

    class RuleOptionItem : public System::Object
    {
        QUORAX_CLASS(RuleOptionItem, "", "RuleOptionItem", System::Object)

    public:
        using StringRef = Ref<System::String>;

        RuleOptionItem() : position(0), roomKind(0), partIndex(0), value(0) {}
        static Ref<RuleOptionItem> Create(StringRef text, int32_t roomKind, int32_t position, int32_t partIndex, int32_t value);

        int32_t get_Position() { return position; }
        void set_Position(int32_t v) { position = v; }
        int32_t get_RoomKind() { return roomKind; }
        void set_RoomKind(int32_t v) { roomKind = v; }
        StringRef get_Text() { return text; }
        void set_Text(StringRef v) { text = v; }
        int32_t get_PartIndex() { return partIndex; }
        void set_PartIndex(int32_t v) { partIndex = v; }
        int32_t get_Value() { return value; }
        void set_Value(int32_t v) { value = v; }

        int32_t position;
        int32_t roomKind;
        StringRef text;
        int32_t partIndex;
        int32_t value;

    protected:
        void SetBase(StringRef text, int32_t roomKind, int32_t position, int32_t partIndex, int32_t value);
    };

    class RuleOptionItemAlt final : public RuleOptionItem
    {
        QUORAX_CLASS(RuleOptionItemAlt, "", "RuleOptionItemAlt", RuleOptionItem)

    public:
        static constexpr int32_t kSlotCount = 3;
        static constexpr int32_t kFirstCodeChar = 25;
        static constexpr int32_t kLastCodeChar = 28;

        RuleOptionItemAlt() : slotCount(0) {}
        RuleOptionItemAlt(StringRef text, int32_t roomKind, int32_t position, int32_t partIndex, int32_t value);

        int32_t get_SlotCount() { return slotCount; }
        void set_SlotCount(int32_t v) { slotCount = v; }
        Ref<Array<int32_t>> get_Slots() { return slots; }
        void set_Slots(Ref<Array<int32_t>> v) { slots = v; }

        int32_t slotCount;
        Ref<Array<int32_t>> slots;  // option numbers 0 to 4, -1 empty
    };
}
