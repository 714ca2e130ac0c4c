#pragma once
// [SECTION] The fixed-layout records of the chip-betting game, under their catalogue names
// (fields unnamed in the layout are named by their offset; an 8-byte run of scalars is two
// 32-bit values). Layout rules: FixedLayout.h. The records never leave the client.
//   - Variant A, told apart by byte length: ChipLookRecord 4, ChipFoldRecord 8, ChipShowRecord 12,
//     ChipStakeRecord 24, ChipCompareRecord 36, ChipTableRecord 268 (five ChipSeatEntry +
//     ChipTableState); ChipRoomOptions (8) is built locally from the room's rule text.
//     Catalogue names: ChipGameARecord268, ChipGameARecord108, ChipGameARecord8.
//   - Variant B: ChipGameBRecord268 = ChipGameBSeatList (five ChipGameBSeat28) +
//     ChipGameBRecord128, the same size as variant A's with another inner layout.
//   - Init (record by reference) gives the arrays fresh zero arrays of their declared lengths:
//     ChipTableRecord.Init its 5 seats and its state; ChipTableState.Init its 25 + 25 + 5 + 5
//     bytes and 5 32-bit values; ChipRoomOptions.Init its 3 bytes.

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

    struct ChipGameBSeat28
    {
        QUORAX_STRUCT(ChipGameBSeat28, "", "ChipGameBSeat28")
        static constexpr int32_t kValueCount = 4;
        int32_t v0;
        Int32Values v4;
        ByteValues v20;
        uint8_t v24, v25, v26;
        FIXED_LAYOUT(ChipGameBSeat28, FIXED_VALUE(v0), FIXED_ARRAY(v4, kValueCount), FIXED_ARRAY(v20, kValueCount), FIXED_VALUE(v24),
                     FIXED_VALUE(v25), FIXED_VALUE(v26))
    };

    struct ChipGameBSeatList
    {
        QUORAX_STRUCT(ChipGameBSeatList, "", "ChipGameBSeatList")
        static constexpr int32_t kSeatCount = 5;
        Ref<Array<ChipGameBSeat28>> v0;
        FIXED_LAYOUT(ChipGameBSeatList, FIXED_RECORDS(v0, kSeatCount))
    };

    struct ChipGameBRecord128
    {
        QUORAX_STRUCT(ChipGameBRecord128, "", "ChipGameBRecord128")
        static constexpr int32_t kRowBytes = 25;
        static constexpr int32_t kSeatCount = 5;
        uint8_t v0, v1;
        int32_t v4;
        ByteValues v8, v33;
        Int32Values v60;
        int32_t v80;
        uint8_t v84, v85;
        ByteValues v86;
        int32_t v88;
        Int32Values v92;
        ByteValues v112, v117, v122;
        uint8_t v127;
        FIXED_LAYOUT(ChipGameBRecord128, FIXED_VALUE(v0), FIXED_VALUE(v1), FIXED_VALUE(v4), FIXED_ARRAY(v8, kRowBytes),
                     FIXED_ARRAY(v33, kRowBytes), FIXED_ARRAY(v60, kSeatCount), FIXED_VALUE(v80), FIXED_VALUE(v84), FIXED_VALUE(v85),
                     FIXED_ARRAY(v86, 2), FIXED_VALUE(v88), FIXED_ARRAY(v92, kSeatCount), FIXED_ARRAY(v112, kSeatCount),
                     FIXED_ARRAY(v117, kSeatCount), FIXED_ARRAY(v122, kSeatCount), FIXED_VALUE(v127))
    };

    struct ChipGameBRecord268
    {
        QUORAX_STRUCT(ChipGameBRecord268, "", "ChipGameBRecord268")
        ChipGameBSeatList v0;
        ChipGameBRecord128 v140;
        FIXED_LAYOUT(ChipGameBRecord268, FIXED_RECORD(v0), FIXED_RECORD(v140))
    };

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
    static_assert(records::LayoutOf<ChipGameBSeat28>::kSize == 28);
    static_assert(records::LayoutOf<ChipGameBSeat28>::OffsetOf("v26") == 26);
    static_assert(records::LayoutOf<ChipGameBSeatList>::kSize == 140);
    static_assert(records::LayoutOf<ChipGameBRecord128>::kSize == 128);
    static_assert(records::LayoutOf<ChipGameBRecord128>::OffsetOf("v60") == 60);
    static_assert(records::LayoutOf<ChipGameBRecord128>::OffsetOf("v127") == 127);
    static_assert(records::LayoutOf<ChipGameBRecord268>::kSize == 268);
    static_assert(records::LayoutOf<ChipGameBRecord268>::OffsetOf("v140") == 140);
}
