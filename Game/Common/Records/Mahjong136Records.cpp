/*
 * Creates the arrays of the 136-tile records, renders the table configuration as one line of text
 * and registers the types. Init works from the outside in: an event creates its seats and then
 * runs their Init, which does the same for the melds, because a new array of records does not yet
 * give its elements arrays of their own. Init assigns array references and leaves plain values
 * alone, so a reused record keeps its old counts.
 */
#include "Game/Common/Records/Mahjong136Records.h"

#include <iterator>

#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game::mahjong136
{
    namespace
    {
        // TableConfig.ToString's labels, one per value it shows, in field order.
        constexpr const char* kConfigLabels[] = {
            "config v0=", " players=", " v8=",  ",",      ",",      ",",      " rules=", ",",         " v108=",         " tileSet=", " v110=",
            " v116=",     " v117=",    " v118=", " v156=", " v157=", " wild=", ",",       " v168=",   " v188=",         " v192=",    " showPrevious=",
        };
    }

    void MeldRecord::Init(MeldRecord& record) { record.tiles = Array<uint8_t>::New(kTileCount); }

    void SeatState::Init(SeatState& record)
    {
        record.hand = Array<uint8_t>::New(kHandSize);
        record.tableTiles = Array<uint8_t>::New(kTableSize);
        record.tableOwners = Array<int8_t>::New(kTableSize);
        record.melds = Array<MeldRecord>::New(kMeldCount);
        // The array has to exist before this loop, and at() yields the element in place, so Init
        // fills the array's own record and not a copy.
        for (int32_t i = 0; i < kMeldCount; ++i)
            MeldRecord::Init(record.melds->at(i));
    }

    void TableEventEntry::Init(TableEventEntry& record) { record.v2 = Array<uint8_t>::New(kByteCount); }

    void TableEvent::Init(TableEvent& record)
    {
        // seatMarks, bytes4 and wallTiles stay absent: they convert as zeros.
        record.codes = Array<int32_t>::New(kCodeCount);
        record.seatNumbers = Array<int32_t>::New(kSeatCount);
        record.specialTiles = Array<uint8_t>::New(kSpecialTileCount);
        record.wildTiles = Array<uint8_t>::New(kWildTileCount);
        // Four seats with five melds each: this step and its loop create 4 * 5 = 20 tile arrays
        // for melds alone.
        record.seats = Array<SeatState>::New(kSeatCount);
        for (int32_t i = 0; i < kSeatCount; ++i)
            SeatState::Init(record.seats->at(i));
        // The two nested lists have no Init of their own, so their arrays are created here, with 6
        // bytes and 5 pairs.
        record.pairs.pairBytes = Array<uint8_t>::New(TablePairList::kByteCount);
        record.numberPairs.items = Array<Int32Pair>::New(TableNumberPairList::kItemCount);
        // Each of these fields gets a separate array, so writing a seat's byte in one does not
        // show in another.
        record.seatBytesA = Array<int8_t>::New(kSeatCount);
        record.seatBytesB = Array<int8_t>::New(kSeatCount);
        record.seatBytesC = Array<uint8_t>::New(kSeatCount);
        record.seatBytesD = Array<uint8_t>::New(kSeatCount);
        record.seatBytesE = Array<uint8_t>::New(kSeatCount);
        record.counters = Array<int16_t>::New(kCounterCount);
        record.entries = Array<TableEventEntry>::New(kEntryCount);
        for (int32_t i = 0; i < kEntryCount; ++i)
            TableEventEntry::Init(record.entries->at(i));
        record.bytes5 = Array<uint8_t>::New(kBytes5Count);
        record.seatBytesF = Array<uint8_t>::New(kSeatCount);
        record.seatBytesG = Array<uint8_t>::New(kSeatCount);
        record.seatBytesH = Array<uint8_t>::New(kSeatCount);
        record.shorts20 = Array<int16_t>::New(kShortCount);
    }

    // TableResult has no Init, so the detail nested in it gets its arrays by passing that detail
    // here.
    void TableResultDetail::Init(TableResultDetail& record)
    {
        record.values = Array<int32_t>::New(kValueCount);
        record.v4020 = Array<int32_t>::New(kItemCount);
        record.itemCounts = Array<int32_t>::New(kItemCount);
    }

    // Joins label and value in turn. With v0 = 7, playerCount = 4 and v8 starting 1, 2, 3, 4 the
    // text begins "config v0=7 players=4 v8=1,2,3,4", because the fourth to sixth labels are bare
    // commas.
    Ref<System::String> TableConfig::ToString()
    {
        using System::ToString;
        // The order must match kConfigLabels entry by entry. All values are read before the
        // builder exists, so an absent array ends the call before any text is built.
        const Ref<System::String> values[] = {
            ToString(v0),           ToString(playerCount),   ToString(v8->at(0)),       ToString(v8->at(1)), ToString(v8->at(2)),
            ToString(v8->at(3)),    ToString(ruleBytes->at(0)), ToString(ruleBytes->at(1)), ToString(v108),  ToString(tileSetKind),
            ToString(v110),         ToString(v116),          ToString(v117),            ToString(v118),      ToString(v156),
            ToString(v157),         ToString(wildOptions->at(0)), ToString(wildOptions->at(1)), ToString(v168), ToString(v188),
            ToString((int32_t)v192->at(0)), ToString(showPreviousTile),
        };
        // Compares the counts only, 22 on each side; two values in swapped places would still
        // compile and appear under each other's label.
        static_assert(std::size(values) == std::size(kConfigLabels), "one label a value");
        Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
        for (size_t i = 0; i < std::size(values); ++i)
        {
            text->Append(Ref<System::String>(QuoraxStringNew(kConfigLabels[i])));
            text->Append(values[i]);
        }
        return text->ToString();
    }
}

QUORAX_REGISTER(game::mahjong136::MeldRecord, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::mahjong136::SeatState, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::mahjong136::TablePairList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::mahjong136::TableNumberPairList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::mahjong136::TableEventEntry, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::mahjong136::TableEvent, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::mahjong136::TableResultDetail, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
// Fields only: this record has neither an Init nor a text form to register.
QUORAX_REGISTER(game::mahjong136::TableResult, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::mahjong136::TableConfig, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(ToString);
}
QUORAX_REGISTER(game::mahjong136::CommandRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::mahjong136::GameRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
