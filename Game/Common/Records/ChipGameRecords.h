#pragma once
// [SECTION] The fixed-layout records of the chip-betting game, under their catalogue names
// (fields unnamed in the layout are named by their offset; an 8-byte run of scalars is two
// 32-bit values). Layout rules: FixedLayout.h. The records never leave the client.
//   - Variant A, told apart by byte length: ChipLookRecord 4, ChipFoldRecord 8, ChipShowRecord 12,
//     ChipStakeRecord 24, ChipCompareRecord 36, ChipTableRecord 268 (five ChipSeatEntry +
//     ChipTableState); ChipRoomOptions (8) is built locally from the room's rule text.
//     Catalogue names: ChipGameARecord268, ChipGameARecord108, ChipGameARecord8.
//   - Variant B: ChipBTableRecord 268 (five ChipBSeatEntry 28 + ChipBTableState 128, the same
//     size as variant A's with another inner layout); the own actions ChipBBidRecord 16,
//     ChipBStakeRecord 12, ChipBShowRecord 8; ChipBRoomOptions 7. Catalogue names:
//     ChipGameBRecord268, ChipGameBRecord128, ChipGameBSeat28.
//   - Init (record by reference) gives the arrays fresh zero arrays of their declared lengths:
//     ChipTableRecord.Init its 5 seats and its state; ChipTableState.Init its 25 + 25 + 5 + 5
//     bytes and 5 32-bit values; ChipRoomOptions.Init its 3 bytes. The variant B records' Init
//     likewise: every seat's 4 + 4 values, the state's arrays, the options' 3 bytes.

#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    struct ChipLookRecord
    {
        QUORAX_STRUCT(ChipLookRecord, "", "ChipLookRecord")
        int32_t seat;
        FIXED_LAYOUT(ChipLookRecord, FIXED_VALUE(seat))
    };

    struct ChipFoldRecord
    {
        QUORAX_STRUCT(ChipFoldRecord, "", "ChipFoldRecord")
        int32_t seat, nextSeat;
        FIXED_LAYOUT(ChipFoldRecord, FIXED_VALUE(seat), FIXED_VALUE(nextSeat))
    };

    struct ChipShowRecord
    {
        QUORAX_STRUCT(ChipShowRecord, "", "ChipShowRecord")
        int32_t seat, handType;
        int32_t extra;  // carried back unchanged
        FIXED_LAYOUT(ChipShowRecord, FIXED_VALUE(seat), FIXED_VALUE(handType), FIXED_VALUE(extra))
    };

    struct ChipStakeRecord
    {
        QUORAX_STRUCT(ChipStakeRecord, "", "ChipStakeRecord")
        int32_t seat, amount, total;
        int32_t round;  // 0-255
        int32_t step;
        int32_t nextSeat;  // 0-255
        FIXED_LAYOUT(ChipStakeRecord, FIXED_VALUE(seat), FIXED_VALUE(amount), FIXED_VALUE(total), FIXED_VALUE(round), FIXED_VALUE(step),
                     FIXED_VALUE(nextSeat))
    };

    struct ChipCompareRecord
    {
        QUORAX_STRUCT(ChipCompareRecord, "", "ChipCompareRecord")
        static constexpr int32_t kModeChoose = 1;     // choosing a target
        static constexpr int32_t kModeChallenge = 2;  // challenging the chosen target
        int32_t seat, target, amount, total, step, mode, winner;
        int32_t nextSeat;   // 0-255
        int32_t finishing;  // 0-255, non-zero when the round ends after this comparison
        FIXED_LAYOUT(ChipCompareRecord, FIXED_VALUE(seat), FIXED_VALUE(target), FIXED_VALUE(amount), FIXED_VALUE(total), FIXED_VALUE(step),
                     FIXED_VALUE(mode), FIXED_VALUE(winner), FIXED_VALUE(nextSeat), FIXED_VALUE(finishing))
    };

    struct ChipSeatEntry
    {
        QUORAX_STRUCT(ChipSeatEntry, "", "ChipSeatEntry")
        int32_t reserved0, reserved4;
        int32_t total;
        int32_t reserved12;
        int32_t lastStake;  // the seat may challenge only from 1 on
        int32_t scoreChange;
        uint8_t compared, reserved25, looked, reserved27;
        uint8_t compareResult;  // 0 none, 1 lost a comparison, 2 won one
        uint8_t folded, reserved30, reserved31;
        FIXED_LAYOUT(ChipSeatEntry, FIXED_VALUE(reserved0), FIXED_VALUE(reserved4), FIXED_VALUE(total), FIXED_VALUE(reserved12),
                     FIXED_VALUE(lastStake), FIXED_VALUE(scoreChange), FIXED_VALUE(compared), FIXED_VALUE(reserved25), FIXED_VALUE(looked),
                     FIXED_VALUE(reserved27), FIXED_VALUE(compareResult), FIXED_VALUE(folded), FIXED_VALUE(reserved30),
                     FIXED_VALUE(reserved31))
    };

    struct ChipTableState
    {
        QUORAX_STRUCT(ChipTableState, "", "ChipTableState")
        static constexpr int32_t kRowBytes = 25;
        static constexpr int32_t kSeatCount = 5;
        static void Init(ChipTableState& record);
        uint8_t phase, reserved1, reserved2, turnSeat, reserved4, reserved5, round, winnerSeat, finishing;
        ByteValues ownCards, cards;  // cards: seat s, card j at (s - 1) * 5 + j
        ByteValues handTypes, reserved64;
        Int32Values seatBase;
        int32_t anteAmount, stakeLevel, step, reserved104;
        FIXED_LAYOUT(ChipTableState, FIXED_VALUE(phase), FIXED_VALUE(reserved1), FIXED_VALUE(reserved2), FIXED_VALUE(turnSeat),
                     FIXED_VALUE(reserved4), FIXED_VALUE(reserved5), FIXED_VALUE(round), FIXED_VALUE(winnerSeat), FIXED_VALUE(finishing),
                     FIXED_ARRAY(ownCards, kRowBytes), FIXED_ARRAY(cards, kRowBytes), FIXED_ARRAY(handTypes, kSeatCount),
                     FIXED_ARRAY(reserved64, kSeatCount), FIXED_ARRAY(seatBase, kSeatCount), FIXED_VALUE(anteAmount),
                     FIXED_VALUE(stakeLevel), FIXED_VALUE(step), FIXED_VALUE(reserved104))
    };

    struct ChipTableRecord
    {
        QUORAX_STRUCT(ChipTableRecord, "", "ChipTableRecord")
        static constexpr int32_t kSeatCount = 5;
        static void Init(ChipTableRecord& record);
        Ref<Array<ChipSeatEntry>> seats;
        ChipTableState state;
        FIXED_LAYOUT(ChipTableRecord, FIXED_RECORDS(seats, kSeatCount), FIXED_RECORD(state))
    };

    struct ChipRoomOptions
    {
        QUORAX_STRUCT(ChipRoomOptions, "", "ChipRoomOptions")
        static constexpr int32_t kPickedCount = 3;
        static void Init(ChipRoomOptions& record);
        uint8_t mode, optionB1, optionB2, optionB3;
        ByteValues pickedBytes;
        uint8_t optionB4;
        FIXED_LAYOUT(ChipRoomOptions, FIXED_VALUE(mode), FIXED_VALUE(optionB1), FIXED_VALUE(optionB2), FIXED_VALUE(optionB3),
                     FIXED_ARRAY(pickedBytes, kPickedCount), FIXED_VALUE(optionB4))
    };

    using ChipGameARecord268 = ChipTableRecord;
    using ChipGameARecord108 = ChipTableState;
    using ChipGameARecord8 = ChipRoomOptions;

    // Variant B: a seat's stake (numbers[1]) and score change (numbers[2]), its bid (marks[2];
    // 255 the fixed bid text) and no-wait mark (marks[1]), and whether it has opened its hand.
    struct ChipBSeatEntry
    {
        QUORAX_STRUCT(ChipBSeatEntry, "", "ChipBSeatEntry")
        static constexpr int32_t kValueCount = 4;
        static constexpr int32_t kStake = 1, kScoreChange = 2;  // in numbers
        static constexpr int32_t kNoWait = 1, kBid = 2;         // in marks
        int32_t reserved0;
        Int32Values numbers;
        ByteValues marks;
        uint8_t reserved24, reserved25, opened;
        FIXED_LAYOUT(ChipBSeatEntry, FIXED_VALUE(reserved0), FIXED_ARRAY(numbers, kValueCount), FIXED_ARRAY(marks, kValueCount),
                     FIXED_VALUE(reserved24), FIXED_VALUE(reserved25), FIXED_VALUE(opened))
    };

    struct ChipBTableState
    {
        QUORAX_STRUCT(ChipBTableState, "", "ChipBTableState")
        static constexpr int32_t kRowBytes = 25;
        static constexpr int32_t kSeatCount = 5;
        static void Init(ChipBTableState& record);
        uint8_t phase;
        uint8_t bankerSeat;  // 1-5, 0 none
        int32_t reserved4;
        ByteValues ownCards, cards;  // seat s, card j at (s - 1) * 5 + j
        Int32Values reserved60;
        int32_t reserved80;
        uint8_t reserved84, reserved85;
        ByteValues reserved86;
        int32_t reserved88;
        Int32Values reserved92;
        ByteValues reserved112, reserved117;
        ByteValues handTypes;  // 0-13, seat s at s - 1
        uint8_t reserved127;
        FIXED_LAYOUT(ChipBTableState, FIXED_VALUE(phase), FIXED_VALUE(bankerSeat), FIXED_VALUE(reserved4), FIXED_ARRAY(ownCards, kRowBytes),
                     FIXED_ARRAY(cards, kRowBytes), FIXED_ARRAY(reserved60, kSeatCount), FIXED_VALUE(reserved80), FIXED_VALUE(reserved84),
                     FIXED_VALUE(reserved85), FIXED_ARRAY(reserved86, 2), FIXED_VALUE(reserved88), FIXED_ARRAY(reserved92, kSeatCount),
                     FIXED_ARRAY(reserved112, kSeatCount), FIXED_ARRAY(reserved117, kSeatCount), FIXED_ARRAY(handTypes, kSeatCount),
                     FIXED_VALUE(reserved127))
    };

    struct ChipBTableRecord
    {
        QUORAX_STRUCT(ChipBTableRecord, "", "ChipBTableRecord")
        static constexpr int32_t kSeatCount = 5;
        static void Init(ChipBTableRecord& record);
        Ref<Array<ChipBSeatEntry>> seats;
        ChipBTableState state;
        FIXED_LAYOUT(ChipBTableRecord, FIXED_RECORDS(seats, kSeatCount), FIXED_RECORD(state))
    };

    struct ChipBBidRecord
    {
        QUORAX_STRUCT(ChipBBidRecord, "", "ChipBBidRecord")
        int32_t seat, bid;
        int32_t reserved8, reserved12;  // zero
        FIXED_LAYOUT(ChipBBidRecord, FIXED_VALUE(seat), FIXED_VALUE(bid), FIXED_VALUE(reserved8), FIXED_VALUE(reserved12))
    };

    struct ChipBStakeRecord
    {
        QUORAX_STRUCT(ChipBStakeRecord, "", "ChipBStakeRecord")
        int32_t seat, amount;
        int32_t count;  // 1
        FIXED_LAYOUT(ChipBStakeRecord, FIXED_VALUE(seat), FIXED_VALUE(amount), FIXED_VALUE(count))
    };

    struct ChipBShowRecord
    {
        QUORAX_STRUCT(ChipBShowRecord, "", "ChipBShowRecord")
        int32_t seat;
        int32_t opened;  // 1
        FIXED_LAYOUT(ChipBShowRecord, FIXED_VALUE(seat), FIXED_VALUE(opened))
    };

    struct ChipBRoomOptions
    {
        QUORAX_STRUCT(ChipBRoomOptions, "", "ChipBRoomOptions")
        static constexpr int32_t kPickedCount = 3;
        static void Init(ChipBRoomOptions& record);
        uint8_t mode, optionB2, optionB3;
        ByteValues pickedBytes;
        uint8_t optionB4;  // not set by variant B
        FIXED_LAYOUT(ChipBRoomOptions, FIXED_VALUE(mode), FIXED_VALUE(optionB2), FIXED_VALUE(optionB3), FIXED_ARRAY(pickedBytes, kPickedCount),
                     FIXED_VALUE(optionB4))
    };

    using ChipGameBRecord268 = ChipBTableRecord;
    using ChipGameBRecord128 = ChipBTableState;
    using ChipGameBSeat28 = ChipBSeatEntry;

    static_assert(records::LayoutOf<ChipLookRecord>::kSize == 4);
    static_assert(records::LayoutOf<ChipFoldRecord>::kSize == 8);
    static_assert(records::LayoutOf<ChipShowRecord>::kSize == 12);
    static_assert(records::LayoutOf<ChipStakeRecord>::kSize == 24);
    static_assert(records::LayoutOf<ChipCompareRecord>::kSize == 36);
    static_assert(records::LayoutOf<ChipCompareRecord>::OffsetOf("finishing") == 32);
    static_assert(records::LayoutOf<ChipSeatEntry>::kSize == 32);
    static_assert(records::LayoutOf<ChipSeatEntry>::OffsetOf("compared") == 24);
    static_assert(records::LayoutOf<ChipSeatEntry>::OffsetOf("folded") == 29);
    static_assert(records::LayoutOf<ChipTableState>::kSize == 108);
    static_assert(records::LayoutOf<ChipTableState>::OffsetOf("handTypes") == 59);
    static_assert(records::LayoutOf<ChipTableState>::OffsetOf("seatBase") == 72);
    static_assert(records::LayoutOf<ChipTableState>::OffsetOf("step") == 100);
    static_assert(records::LayoutOf<ChipTableRecord>::kSize == 268);
    static_assert(records::LayoutOf<ChipTableRecord>::OffsetOf("state") == 160);
    static_assert(records::LayoutOf<ChipRoomOptions>::kSize == 8);
    static_assert(records::LayoutOf<ChipRoomOptions>::OffsetOf("optionB4") == 7);
    static_assert(records::LayoutOf<ChipBSeatEntry>::kSize == 28);
    static_assert(records::LayoutOf<ChipBSeatEntry>::OffsetOf("opened") == 26);
    static_assert(records::LayoutOf<ChipBTableState>::kSize == 128);
    static_assert(records::LayoutOf<ChipBTableState>::OffsetOf("reserved60") == 60);
    static_assert(records::LayoutOf<ChipBTableState>::OffsetOf("handTypes") == 122);
    static_assert(records::LayoutOf<ChipBTableRecord>::kSize == 268);
    static_assert(records::LayoutOf<ChipBTableRecord>::OffsetOf("state") == 140);
    static_assert(records::LayoutOf<ChipBBidRecord>::kSize == 16);
    static_assert(records::LayoutOf<ChipBStakeRecord>::kSize == 12);
    static_assert(records::LayoutOf<ChipBShowRecord>::kSize == 8);
    static_assert(records::LayoutOf<ChipBRoomOptions>::kSize == 7);
    static_assert(records::LayoutOf<ChipBRoomOptions>::OffsetOf("optionB4") == 6);
}
