#include "Game/Common/Records/TableGame2Records.h"

namespace game
{
    void TableGame2Record784::Init(TableGame2Record784& record)
    {
        record.v0 = Array<uint8_t>::New(192);
        record.v192 = Array<uint8_t>::New(80);
        record.v272.v13 = Array<uint8_t>::New(TableGame2NameBlock::kValueCount);
        record.v336.v13 = Array<uint8_t>::New(TableGame2NameBlock::kValueCount);
        record.v404 = Array<Int32Pair>::New(kSeatCount);
        for (Int32Values* values : { &record.v440, &record.v456, &record.v472, &record.v488, &record.v504, &record.v588, &record.v656 })
            *values = Array<int32_t>::New(kSeatCount);
        record.v524 = Array<int32_t>::New(16);
        record.v672 = Array<int32_t>::New(12);
        record.v616.v24 = Array<int32_t>::New(TableGame2FlagBlock::kPairCount);
        record.v616.v32 = Array<int32_t>::New(TableGame2FlagBlock::kPairCount);
        for (ByteValues* values : { &record.v764, &record.v768, &record.v772, &record.v776, &record.v780 })
            *values = Array<uint8_t>::New(kSeatCount);
    }

    void TableGame2DeckTable::Init(TableGame2DeckTable& record) { record.v0 = Array<RawEntry12>::New(kEntryCount); }

    void TableGame2Record2728::Init(TableGame2Record2728& record)
    {
        TableGame2Record784::Init(record.v0);
        TableGame2DeckTable::Init(record.v784);
    }
}

QUORAX_REGISTER(game::TableGame2NameBlock, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame2FlagBlock, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame2Record784, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::TableGame2DeckTable, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::TableGame2Record2728, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::TableGame2Record3, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
