#pragma once
// [SECTION] The fixed-layout records of card table game 2 (managed namespace "CardGame2"),
// one type per layout; the catalogue's TableGame2* names stay as aliases. Every record
// travels alone, Base64-coded in a 5004 table message, and is known by its length only:
//   3 CardGame2ActionRecord, 4 CardGame2FlagRecord, 16 CardGame2AutoPlayRecord,
//   28 CardGame2CallRecord, 784 CardGame2StateRecord, 1944 CardGame2CardTableRecord,
//   2728 CardGame2FullStateRecord (the state, then the card table at 784).
//   - Seats are 1-4; per-seat arrays are indexed seat - 1. Booleans are 4 bytes on the wire.
//   - A card text is a 48-byte field: decimal card codes joined by TableRulesBase::kSeparator
//     in the game's text encoding, zero-padded (CardGame2/CardText.h writes and reads it).
//   - Reserved and passed-through fields are never interpreted: a state that is sent back
//     carries them as they were received.
//   - Init (record by reference) gives every array its declared length, nested ones too, so
//     a new record converts at once. Layout rules: FixedLayout.h.

#include "Game/Common/Records/CardGameRecords.h"

namespace game::cardgame2
{
    // A seat's action: 1 and 2 with value 3, 5 with 1 or 2 and 6 with 1 are sent; 3 and 4
    // are only received.
    struct CardGame2ActionRecord
    {
        QUORAX_STRUCT(CardGame2ActionRecord, "CardGame2", "CardGame2ActionRecord")
        uint8_t seat;
        uint8_t action;
        uint8_t value;
        FIXED_LAYOUT(CardGame2ActionRecord, FIXED_VALUE(seat), FIXED_VALUE(action), FIXED_VALUE(value))
    };

    struct CardGame2FlagRecord
    {
        QUORAX_STRUCT(CardGame2FlagRecord, "CardGame2", "CardGame2FlagRecord")
        static constexpr int32_t kValue = 1;
        int32_t value;
        FIXED_LAYOUT(CardGame2FlagRecord, FIXED_VALUE(value))
    };

    // Auto-play switched on (autoValue 10, autoOn 1) or off (0, 0) by a seat in a phase.
    struct CardGame2AutoPlayRecord
    {
        QUORAX_STRUCT(CardGame2AutoPlayRecord, "CardGame2", "CardGame2AutoPlayRecord")
        int32_t autoValue;
        int32_t autoOn;
        int32_t seat;
        int32_t phase;
        FIXED_LAYOUT(CardGame2AutoPlayRecord, FIXED_VALUE(autoValue), FIXED_VALUE(autoOn), FIXED_VALUE(seat), FIXED_VALUE(phase))
    };

    // A call: which control (kind 1 or 2) a seat used and the called value; the three flags
    // only for kind 1. Also the state's `call`. A value below 1 is ignored on receipt.
    struct CardGame2CallRecord
    {
        QUORAX_STRUCT(CardGame2CallRecord, "CardGame2", "CardGame2CallRecord")
        uint8_t tag;  // lastPlay.countByte at the time of the call
        int32_t kind;
        int32_t seat;
        int32_t value;
        bool isSix, isFour, isTen;
        FIXED_LAYOUT(CardGame2CallRecord, FIXED_VALUE(tag), FIXED_VALUE(kind), FIXED_VALUE(seat), FIXED_VALUE(value), FIXED_BOOL32(isSix),
                     FIXED_BOOL32(isFour), FIXED_BOOL32(isTen))
    };

    // A play of cardCount cards of one rank (0 cards: a pass).
    struct CardGame2PlayRecord
    {
        QUORAX_STRUCT(CardGame2PlayRecord, "CardGame2", "CardGame2PlayRecord")
        static constexpr int32_t kCardTextBytes = 48;
        int32_t seat;
        int32_t cardCount;
        int32_t rank;
        uint8_t countByte;     // low byte of cardCount
        ByteValues cardText;
        uint8_t textCapacity;  // low byte of cardText's length
        FIXED_LAYOUT(CardGame2PlayRecord, FIXED_VALUE(seat), FIXED_VALUE(cardCount), FIXED_VALUE(rank), FIXED_VALUE(countByte),
                     FIXED_ARRAY(cardText, kCardTextBytes), FIXED_VALUE(textCapacity))
    };

    struct CardGame2AutoPlayEntry
    {
        QUORAX_STRUCT(CardGame2AutoPlayEntry, "CardGame2", "CardGame2AutoPlayEntry")
        int32_t autoValue;
        int32_t autoOn;
        FIXED_LAYOUT(CardGame2AutoPlayEntry, FIXED_VALUE(autoValue), FIXED_VALUE(autoOn))
    };

    // The state's option block: only the last two flags are read by the client.
    struct CardGame2OptionBlock
    {
        QUORAX_STRUCT(CardGame2OptionBlock, "CardGame2", "CardGame2OptionBlock")
        static constexpr int32_t kPairCount = 2;
        bool flagA, flagB, handsRevealed, roundEnded;
        uint8_t byteValue;
        int32_t intValue;
        Int32Values pairA, pairB;
        FIXED_LAYOUT(CardGame2OptionBlock, FIXED_BOOL32(flagA), FIXED_BOOL32(flagB), FIXED_BOOL32(handsRevealed), FIXED_BOOL32(roundEnded),
                     FIXED_VALUE(byteValue), FIXED_VALUE(intValue), FIXED_ARRAY(pairA, kPairCount), FIXED_ARRAY(pairB, kPairCount))
    };

    // One card of the 162: its face is cardCode mod 54 (0 read as 54); rank 3-17 plain, 18
    // and 19 the jokers; location 0 in the hand, 20 a bottom card, anything else played.
    struct CardGame2CardEntry
    {
        QUORAX_STRUCT(CardGame2CardEntry, "CardGame2", "CardGame2CardEntry")
        int32_t cardCode;
        uint8_t suit, reserved5, rank, reserved7, ownerSeat, reserved9, location, reserved11;
        FIXED_LAYOUT(CardGame2CardEntry, FIXED_VALUE(cardCode), FIXED_VALUE(suit), FIXED_VALUE(reserved5), FIXED_VALUE(rank),
                     FIXED_VALUE(reserved7), FIXED_VALUE(ownerSeat), FIXED_VALUE(reserved9), FIXED_VALUE(location),
                     FIXED_VALUE(reserved11))
    };

    struct CardGame2CardTableRecord
    {
        QUORAX_STRUCT(CardGame2CardTableRecord, "CardGame2", "CardGame2CardTableRecord")
        static constexpr int32_t kCardCount = 162;
        static void Init(CardGame2CardTableRecord& record);
        Ref<Array<CardGame2CardEntry>> entries;
        FIXED_LAYOUT(CardGame2CardTableRecord, FIXED_RECORDS(entries, kCardCount))
    };

    struct CardGame2StateRecord
    {
        QUORAX_STRUCT(CardGame2StateRecord, "CardGame2", "CardGame2StateRecord")
        static constexpr int32_t kSeatCount = 4;
        static constexpr int32_t kSeatTextBytes = kSeatCount * CardGame2PlayRecord::kCardTextBytes;
        static constexpr int32_t kReservedBytes = 80;
        static constexpr int32_t kScoreRowValues = 16;
        static constexpr int32_t kValuesB = 12;
        static void Init(CardGame2StateRecord& record);
        ByteValues seatPlayTexts;  // four card texts, seat 1 first
        ByteValues reserved;
        CardGame2PlayRecord currentPlay;
        CardGame2PlayRecord lastPlay;  // cardCount 0: the next play leads
        uint8_t phase;
        Ref<Array<CardGame2AutoPlayEntry>> autoPlay;
        uint8_t spareByte;
        uint8_t turnSeat;
        Int32Values bonusCounts, turnHold, finishOrder, pointsTaken, cardsLeft;
        int32_t spareInt;
        Int32Values scoreRows;  // row r, seat s at r * 4 + s - 1
        Int32Values seatResult;
        int32_t extraValue;
        int32_t referencePlayerId;
        int32_t extraValue2;
        CardGame2OptionBlock options;
        Int32Values seatValuesA, valuesB;
        int32_t counterA, counterB, counterC, counterD;
        CardGame2CallRecord call;
        ByteValues seatMarksA, seatMarksB, seatMarksC, handShown, handControl;
        FIXED_LAYOUT(CardGame2StateRecord, FIXED_ARRAY(seatPlayTexts, kSeatTextBytes), FIXED_ARRAY(reserved, kReservedBytes),
                     FIXED_RECORD(currentPlay), FIXED_RECORD(lastPlay), FIXED_VALUE(phase), FIXED_RECORDS(autoPlay, kSeatCount),
                     FIXED_VALUE(spareByte), FIXED_VALUE(turnSeat), FIXED_ARRAY(bonusCounts, kSeatCount), FIXED_ARRAY(turnHold, kSeatCount),
                     FIXED_ARRAY(finishOrder, kSeatCount), FIXED_ARRAY(pointsTaken, kSeatCount), FIXED_ARRAY(cardsLeft, kSeatCount),
                     FIXED_VALUE(spareInt), FIXED_ARRAY(scoreRows, kScoreRowValues), FIXED_ARRAY(seatResult, kSeatCount),
                     FIXED_VALUE(extraValue), FIXED_VALUE(referencePlayerId), FIXED_VALUE(extraValue2), FIXED_RECORD(options),
                     FIXED_ARRAY(seatValuesA, kSeatCount), FIXED_ARRAY(valuesB, kValuesB), FIXED_VALUE(counterA), FIXED_VALUE(counterB),
                     FIXED_VALUE(counterC), FIXED_VALUE(counterD), FIXED_RECORD(call), FIXED_ARRAY(seatMarksA, kSeatCount),
                     FIXED_ARRAY(seatMarksB, kSeatCount), FIXED_ARRAY(seatMarksC, kSeatCount), FIXED_ARRAY(handShown, kSeatCount),
                     FIXED_ARRAY(handControl, kSeatCount))
    };

    struct CardGame2FullStateRecord
    {
        QUORAX_STRUCT(CardGame2FullStateRecord, "CardGame2", "CardGame2FullStateRecord")
        static void Init(CardGame2FullStateRecord& record);
        CardGame2StateRecord state;
        CardGame2CardTableRecord cardTable;
        FIXED_LAYOUT(CardGame2FullStateRecord, FIXED_RECORD(state), FIXED_RECORD(cardTable))
    };

    namespace cardgame2_layout
    {
        using S = records::LayoutOf<CardGame2StateRecord>;
        static_assert(records::LayoutOf<CardGame2ActionRecord>::kSize == 3);
        static_assert(records::LayoutOf<CardGame2FlagRecord>::kSize == 4);
        static_assert(records::LayoutOf<CardGame2AutoPlayRecord>::kSize == 16);
        static_assert(records::LayoutOf<CardGame2CallRecord>::kSize == 28);
        static_assert(records::LayoutOf<CardGame2CallRecord>::OffsetOf("kind") == 4 && records::LayoutOf<CardGame2CallRecord>::OffsetOf("isTen") == 24);
        static_assert(records::LayoutOf<CardGame2PlayRecord>::kSize == 64);
        static_assert(records::LayoutOf<CardGame2PlayRecord>::OffsetOf("cardText") == 13);
        static_assert(records::LayoutOf<CardGame2PlayRecord>::OffsetOf("textCapacity") == 61);
        static_assert(records::LayoutOf<CardGame2AutoPlayEntry>::kSize == 8);
        static_assert(records::LayoutOf<CardGame2OptionBlock>::kSize == 40);
        static_assert(records::LayoutOf<CardGame2OptionBlock>::OffsetOf("intValue") == 20);
        static_assert(records::LayoutOf<CardGame2CardEntry>::kSize == 12);
        static_assert(records::LayoutOf<CardGame2CardEntry>::OffsetOf("rank") == 6);
        static_assert(records::LayoutOf<CardGame2CardEntry>::OffsetOf("ownerSeat") == 8);
        static_assert(records::LayoutOf<CardGame2CardEntry>::OffsetOf("location") == 10);
        static_assert(records::LayoutOf<CardGame2CardTableRecord>::kSize == 1944);
        static_assert(S::kSize == 784);
        static_assert(S::OffsetOf("currentPlay") == 272 && S::OffsetOf("lastPlay") == 336 && S::OffsetOf("phase") == 400);
        static_assert(S::OffsetOf("autoPlay") == 404 && S::OffsetOf("spareByte") == 436 && S::OffsetOf("turnSeat") == 437);
        static_assert(S::OffsetOf("bonusCounts") == 440 && S::OffsetOf("cardsLeft") == 504 && S::OffsetOf("spareInt") == 520);
        static_assert(S::OffsetOf("scoreRows") == 524 && S::OffsetOf("seatResult") == 588 && S::OffsetOf("referencePlayerId") == 608);
        static_assert(S::OffsetOf("options") == 616 && S::OffsetOf("seatValuesA") == 656 && S::OffsetOf("valuesB") == 672);
        static_assert(S::OffsetOf("counterA") == 720 && S::OffsetOf("counterD") == 732 && S::OffsetOf("call") == 736);
        static_assert(S::OffsetOf("seatMarksA") == 764 && S::OffsetOf("handShown") == 776 && S::OffsetOf("handControl") == 780);
        static_assert(records::LayoutOf<CardGame2FullStateRecord>::kSize == 2728);
        static_assert(records::LayoutOf<CardGame2FullStateRecord>::OffsetOf("cardTable") == 784);
    }
}

namespace game
{
    // The catalogue's names of the same records.
    using TableGame2Record784 = cardgame2::CardGame2StateRecord;
    using TableGame2DeckTable = cardgame2::CardGame2CardTableRecord;
    using TableGame2Record2728 = cardgame2::CardGame2FullStateRecord;
    using TableGame2NameBlock = cardgame2::CardGame2PlayRecord;
    using TableGame2FlagBlock = cardgame2::CardGame2OptionBlock;
    using TableGame2Record3 = cardgame2::CardGame2ActionRecord;
}
