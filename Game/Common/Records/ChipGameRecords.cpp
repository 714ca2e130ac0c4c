/*
 * Allocates the array fields of the chip game's table and option records and registers every
 * record with its field list. The two table Inits work outward in: they create the seat array,
 * then hand the nested state to its own Init. Scalars are left as they were, and calling Init
 * again replaces the arrays, so earlier contents are no longer reachable through the record. The
 * lengths must match the counts in FIXED_LAYOUT, because conversion raises an ArgumentException
 * for a present array that is too short.
 */
#include "Game/Common/Records/ChipGameRecords.h"

namespace game
{
    void ChipTableState::Init(ChipTableState& record)
    {
        record.ownCards = Array<uint8_t>::New(kRowBytes);
        // Five cards for each of five seats: seat 5, card 4 lands at (5 - 1) * 5 + 4 = 24, the
        // last byte.
        record.cards = Array<uint8_t>::New(kRowBytes);
        record.handTypes = Array<uint8_t>::New(kSeatCount);
        record.reserved64 = Array<uint8_t>::New(kSeatCount);
        record.seatBase = Array<int32_t>::New(kSeatCount);
    }

    void ChipTableRecord::Init(ChipTableRecord& record)
    {
        // The entries hold only scalars, so they need no allocation of their own, unlike variant
        // B's.
        record.seats = Array<ChipSeatEntry>::New(kSeatCount);
        ChipTableState::Init(record.state);
    }

    void ChipRoomOptions::Init(ChipRoomOptions& record) { record.pickedBytes = Array<uint8_t>::New(kPickedCount); }

    void ChipBTableState::Init(ChipBTableState& record)
    {
        record.ownCards = Array<uint8_t>::New(kRowBytes);
        record.cards = Array<uint8_t>::New(kRowBytes);
        record.reserved60 = Array<int32_t>::New(kSeatCount);
        // The literal 2 repeats the count in FIXED_ARRAY; these bytes fill offsets 86 and 87, so
        // reserved88 follows without padding.
        record.reserved86 = Array<uint8_t>::New(2);
        record.reserved92 = Array<int32_t>::New(kSeatCount);
        record.reserved112 = Array<uint8_t>::New(kSeatCount);
        record.reserved117 = Array<uint8_t>::New(kSeatCount);
        record.handTypes = Array<uint8_t>::New(kSeatCount);
    }

    void ChipBTableRecord::Init(ChipBTableRecord& record)
    {
        record.seats = Array<ChipBSeatEntry>::New(kSeatCount);
        // Each entry refers to two arrays of its own, which creating the outer array does not
        // supply.
        for (int32_t i = 0; i < kSeatCount; ++i)
        {
            record.seats->at(i).numbers = Array<int32_t>::New(ChipBSeatEntry::kValueCount);
            record.seats->at(i).marks = Array<uint8_t>::New(ChipBSeatEntry::kValueCount);
        }
        ChipBTableState::Init(record.state);
    }

    void ChipBRoomOptions::Init(ChipBRoomOptions& record) { record.pickedBytes = Array<uint8_t>::New(kPickedCount); }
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
// Has arrays but no Init: ChipBTableRecord::Init fills them for each seat.
QUORAX_REGISTER(game::ChipBSeatEntry, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipBTableState, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipBTableRecord, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ChipBBidRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipBStakeRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipBShowRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ChipBRoomOptions, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
