/*
 * Gives card game 2's state and card table records their arrays, and registers the record types
 * with their fields. The full state's Init hands each half to that half's own Init, and the
 * state's Init also fills the play and option records nested in it. Plain numbers and flags are
 * left as they are, so a caller who needs zeros must start from a zeroed record.
 */
#include "Game/Common/Records/TableGame2Records.h"

namespace game::cardgame2
{
    // Replaces every array handle, so running it on a filled record drops the contents. `call` is
    // skipped because it holds no arrays.
    void CardGame2StateRecord::Init(CardGame2StateRecord& record)
    {
        // 4 seats of 48 bytes make 192; seat 3's text starts at 96.
        record.seatPlayTexts = Array<uint8_t>::New(kSeatTextBytes);
        record.reserved = Array<uint8_t>::New(kReservedBytes);
        record.currentPlay.cardText = Array<uint8_t>::New(CardGame2PlayRecord::kCardTextBytes);
        record.lastPlay.cardText = Array<uint8_t>::New(CardGame2PlayRecord::kCardTextBytes);
        record.autoPlay = Array<CardGame2AutoPlayEntry>::New(kSeatCount);
        // The list holds pointers, so each new array lands in the record's own member.
        for (Int32Values* values : { &record.bonusCounts, &record.turnHold, &record.finishOrder, &record.pointsTaken, &record.cardsLeft,
                                     &record.seatResult, &record.seatValuesA })
            *values = Array<int32_t>::New(kSeatCount);
        record.scoreRows = Array<int32_t>::New(kScoreRowValues);
        record.valuesB = Array<int32_t>::New(kValuesB);
        record.options.pairA = Array<int32_t>::New(CardGame2OptionBlock::kPairCount);
        record.options.pairB = Array<int32_t>::New(CardGame2OptionBlock::kPairCount);
        for (ByteValues* values : { &record.seatMarksA, &record.seatMarksB, &record.seatMarksC, &record.handShown, &record.handControl })
            *values = Array<uint8_t>::New(kSeatCount);
    }

    // Entries hold only plain values, so they need no set-up of their own: 162 of 12 bytes give
    // the 1944.
    void CardGame2CardTableRecord::Init(CardGame2CardTableRecord& record) { record.entries = Array<CardGame2CardEntry>::New(kCardCount); }

    void CardGame2FullStateRecord::Init(CardGame2FullStateRecord& record)
    {
        CardGame2StateRecord::Init(record.state);
        CardGame2CardTableRecord::Init(record.cardTable);
    }
}

QUORAX_REGISTER(game::cardgame2::CardGame2ActionRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame2::CardGame2FlagRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame2::CardGame2AutoPlayRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame2::CardGame2CallRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
// Has an array but no Init: one made outside a state needs its cardText made separately.
QUORAX_REGISTER(game::cardgame2::CardGame2PlayRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame2::CardGame2AutoPlayEntry, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame2::CardGame2OptionBlock, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame2::CardGame2CardEntry, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::cardgame2::CardGame2CardTableRecord, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::cardgame2::CardGame2StateRecord, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::cardgame2::CardGame2FullStateRecord, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
