#include "Game/Common/Records/ChipGameRecords.h"

namespace game
{
    void ChipTableState::Init(ChipTableState& record)
    {
        record.ownCards = Array<uint8_t>::New(kRowBytes);
        record.cards = Array<uint8_t>::New(kRowBytes);
        record.handTypes = Array<uint8_t>::New(kSeatCount);
        record.reserved64 = Array<uint8_t>::New(kSeatCount);
        record.seatBase = Array<int32_t>::New(kSeatCount);
    }

    void ChipTableRecord::Init(ChipTableRecord& record)
    {
        record.seats = Array<ChipSeatEntry>::New(kSeatCount);
        ChipTableState::Init(record.state);
    }

    void ChipRoomOptions::Init(ChipRoomOptions& record) { record.pickedBytes = Array<uint8_t>::New(kPickedCount); }
}

QUORAX_REGISTER(game::ChipLookRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipFoldRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipShowRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipStakeRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipCompareRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipSeatEntry, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipTableState, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipTableRecord, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipRoomOptions, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipGameBSeat28, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipGameBSeatList, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipGameBRecord128, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipGameBRecord268, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
