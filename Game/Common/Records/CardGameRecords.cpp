#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    void TableGame5NameBlock::Init(TableGame5NameBlock& record) { record.v8 = Array<uint8_t>::New(kValueCount); }

    void TableGame5Record948::Init(TableGame5Record948& record)
    {
        record.v216 = Array<TableGame5NameBlock>::New(kSeatCount);
        record.v772 = Array<Int32Pair>::New(kSeatCount);
        for (Int32Values* values : { &record.v812, &record.v832, &record.v852, &record.v872, &record.v920 })
            *values = Array<int32_t>::New(kSeatCount);
        // v940, the sixth array of five bytes, stays absent: it converts as zeros.
        for (ByteValues* values : { &record.v892, &record.v897, &record.v902, &record.v907, &record.v915 })
            *values = Array<uint8_t>::New(kSeatCount);
    }

    void TableGame5DeckTable::Init(TableGame5DeckTable& record) { record.v0 = Array<RawEntry12>::New(kEntryCount); }

    void TableGame5Record7428::Init(TableGame5Record7428& record)
    {
        TableGame5Record948::Init(record.v0);
        TableGame5DeckTable::Init(record.v948);
    }
}

QUORAX_REGISTER(game::TableGame4Record808, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame4DeckTable, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame4Record4708, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame5NameBlock, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::TableGame5Record948, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::TableGame5DeckTable, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::TableGame5Record7428, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
