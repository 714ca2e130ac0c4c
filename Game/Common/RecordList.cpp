/*
 * Builds list entries and rows as plain data, an entry either from defaults or from another entry.
 * The display name is filled in on first read, with null meaning not yet read. Set name before
 * anything asks for the display name, or the earlier text stays cached.
 */
#include "Game/Common/RecordList.h"

namespace game
{
    RecordListItem::RecordListItem()
    {
        kind = 111;
        selected = 0;
        linkedValue = 0;
        value1 = 0;
        value2 = 0;
        value3 = 0;
        id = -1;
        name = System::String::Empty();
        displayName = nullptr;
    }

    RecordListItem::RecordListItem(Ref<RecordListItem> other)
    {
        // The source is dereferenced at once, so it must not be null. Both entries then refer to
        // the same name string, while displayName is left out so that the copy caches its own.
        kind = other->kind;
        selected = other->selected;
        linkedValue = other->linkedValue;
        value1 = other->value1;
        value2 = other->value2;
        value3 = other->value3;
        id = other->id;
        name = other->name;
    }

    Ref<System::String> RecordListItem::get_DisplayName()
    {
        if (displayName.Get() == nullptr)
            displayName = name;
        return displayName;
    }

    // Allocating the six cells here lets a new row be filled without a further step.
    RecordListRow::RecordListRow() { values = Array<int32_t>::New(kValueCount); }
}

QUORAX_REGISTER(game::RecordListItem, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(linkedValue);
    QUORAX_FIELD(value1);
    QUORAX_FIELD(value2);
    QUORAX_FIELD(value3);
    QUORAX_FIELD(id);
    QUORAX_FIELD(name);
    QUORAX_FIELD(displayName);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RecordListItem>);
    QUORAX_METHOD(get_DisplayName);
}

QUORAX_REGISTER(game::RecordListRow, game::kGameImage)
{
    QUORAX_FIELD(values);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::RecordListEmpty1, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::RecordListEmpty2, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::RecordListEmpty3, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
