#pragma once
// [SECTION] List rows: RecordListItem, one entry of the mall screen's lists (shop catalogue,
// owned items, cart), and RecordListRow, six integer cells a lobby table hands to the list
// widget. Plain objects: construction, copying and one cached value.
//   - A new entry: kind 111 (from a catalogue record; 222 joins an owned record), id -1, the
//     empty name, the rest 0, no display name yet.
//   - The copying constructor (CopyFrom) takes every field but the display name as it is,
//     without the defaults, so a copy computes its display name afresh.
//   - get_DisplayName caches the name it first reads: a later change of name is not seen.
// Three further plain types of the group hold nothing.

#include "Game/GameImages.h"

namespace game
{
    class RecordListItem final : public System::Object
    {
        QUORAX_CLASS(RecordListItem, "", "RecordListItem", System::Object)

    public:
        RecordListItem();
        explicit RecordListItem(Ref<RecordListItem> other);  // CopyFrom

        Ref<System::String> get_DisplayName();

        int32_t kind;         // 111 catalogue entry, 222 owned entry
        int32_t selected;     // the chosen quantity
        int32_t linkedValue;  // the owned quantity (kind 222)
        int32_t value1;       // type code
        int32_t value2;       // style number
        int32_t value3;       // unit price
        int32_t id;           // catalogue id
        Ref<System::String> name;
        Ref<System::String> displayName;  // cached by get_DisplayName
    };

    class RecordListRow final : public System::Object
    {
        QUORAX_CLASS(RecordListRow, "", "RecordListRow", System::Object)

    public:
        static constexpr int32_t kValueCount = 6;
        RecordListRow();

        Ref<Array<int32_t>> values;
    };

    class RecordListEmpty1 final : public System::Object
    {
        QUORAX_CLASS(RecordListEmpty1, "", "RecordListEmpty1", System::Object)
    };

    class RecordListEmpty2 final : public System::Object
    {
        QUORAX_CLASS(RecordListEmpty2, "", "RecordListEmpty2", System::Object)
    };

    class RecordListEmpty3 final : public System::Object
    {
        QUORAX_CLASS(RecordListEmpty3, "", "RecordListEmpty3", System::Object)
    };
}
