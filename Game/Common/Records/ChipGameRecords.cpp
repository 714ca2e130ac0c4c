#include "Game/Common/Records/ChipGameRecords.h"

namespace game
{
    void ChipGameAHandTable::Init(ChipGameAHandTable& record) { record.v0 = Array<RawEntry32>::New(kEntryCount); }

    void ChipGameARecord108::Init(ChipGameARecord108& record)
    {
        record.v9 = Array<uint8_t>::New(kRowBytes);
        record.v34 = Array<uint8_t>::New(kRowBytes);
        record.v59 = Array<uint8_t>::New(kSeatCount);
        record.v64 = Array<uint8_t>::New(kSeatCount);
        record.v72 = Array<int32_t>::New(kSeatCount);
    }

    void ChipGameARecord8::Init(ChipGameARecord8& record) { record.v4 = Array<uint8_t>::New(kDigitCount); }
}

QUORAX_REGISTER(game::ChipGameAHandTable, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipGameARecord108, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipGameARecord268, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipGameARecord8, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipGameBSeat28, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipGameBSeatList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipGameBRecord128, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipGameBRecord268, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
