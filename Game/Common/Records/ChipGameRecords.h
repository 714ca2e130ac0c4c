#pragma once
// [SECTION] The fixed-layout records of the chip-betting game, under their catalogue names
// (fields unnamed in the layout are named by their offset; an 8-byte run of scalars is two
// 32-bit values). Layout rules: FixedLayout.h. The records never leave the client.
//   - Variant A: ChipGameARecord268 = ChipGameAHandTable (5 raw 32-byte entries) +
//     ChipGameARecord108, received under key 268; ChipGameARecord8 is held beside it.
//   - Variant B: ChipGameBRecord268 = ChipGameBSeatList (five ChipGameBSeat28) +
//     ChipGameBRecord128, the same size as variant A's with another inner layout.
//   - Init (record by reference): ChipGameAHandTable.Init its 5 entries;
//     ChipGameARecord108.Init its 25 + 25 + 5 + 5 bytes and 5 32-bit values;
//     ChipGameARecord8.Init its 3 bytes.

#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    struct ChipGameAHandTable
    {
        QUORAX_STRUCT(ChipGameAHandTable, "", "ChipGameAHandTable")
        static constexpr int32_t kEntryCount = 5;
        static void Init(ChipGameAHandTable& record);
        Ref<Array<RawEntry32>> v0;
        FIXED_LAYOUT(ChipGameAHandTable, FIXED_ENTRIES(v0, kEntryCount))
    };

    struct ChipGameARecord108
    {
        QUORAX_STRUCT(ChipGameARecord108, "", "ChipGameARecord108")
        static constexpr int32_t kRowBytes = 25;
        static constexpr int32_t kSeatCount = 5;
        static void Init(ChipGameARecord108& record);
        int32_t v0, v4;
        uint8_t v8;
        ByteValues v9, v34, v59, v64;
        Int32Values v72;
        int32_t v92, v96, v100, v104;
        FIXED_LAYOUT(ChipGameARecord108, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_ARRAY(v9, kRowBytes),
                     FIXED_ARRAY(v34, kRowBytes), FIXED_ARRAY(v59, kSeatCount), FIXED_ARRAY(v64, kSeatCount), FIXED_ARRAY(v72, kSeatCount),
                     FIXED_VALUE(v92), FIXED_VALUE(v96), FIXED_VALUE(v100), FIXED_VALUE(v104))
    };

    struct ChipGameARecord268
    {
        QUORAX_STRUCT(ChipGameARecord268, "", "ChipGameARecord268")
        ChipGameAHandTable v0;
        ChipGameARecord108 v160;
        FIXED_LAYOUT(ChipGameARecord268, FIXED_RECORD(v0), FIXED_RECORD(v160))
    };

    struct ChipGameARecord8
    {
        QUORAX_STRUCT(ChipGameARecord8, "", "ChipGameARecord8")
        static constexpr int32_t kDigitCount = 3;
        static void Init(ChipGameARecord8& record);
        uint8_t v0, v1, v2, v3;
        ByteValues v4;
        uint8_t v7;
        FIXED_LAYOUT(ChipGameARecord8, FIXED_VALUE(v0), FIXED_VALUE(v1), FIXED_VALUE(v2), FIXED_VALUE(v3), FIXED_ARRAY(v4, kDigitCount),
                     FIXED_VALUE(v7))
    };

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

    static_assert(records::LayoutOf<ChipGameAHandTable>::kSize == 160);
    static_assert(records::LayoutOf<ChipGameARecord108>::kSize == 108);
    static_assert(records::LayoutOf<ChipGameARecord108>::OffsetOf("v64") == 64);
    static_assert(records::LayoutOf<ChipGameARecord108>::OffsetOf("v72") == 72);
    static_assert(records::LayoutOf<ChipGameARecord108>::OffsetOf("v100") == 100);
    static_assert(records::LayoutOf<ChipGameARecord268>::kSize == 268);
    static_assert(records::LayoutOf<ChipGameARecord268>::OffsetOf("v160") == 160);
    static_assert(records::LayoutOf<ChipGameARecord8>::kSize == 8);
    static_assert(records::LayoutOf<ChipGameARecord8>::OffsetOf("v7") == 7);
    static_assert(records::LayoutOf<ChipGameBSeat28>::kSize == 28);
    static_assert(records::LayoutOf<ChipGameBSeat28>::OffsetOf("v26") == 26);
    static_assert(records::LayoutOf<ChipGameBSeatList>::kSize == 140);
    static_assert(records::LayoutOf<ChipGameBRecord128>::kSize == 128);
    static_assert(records::LayoutOf<ChipGameBRecord128>::OffsetOf("v60") == 60);
    static_assert(records::LayoutOf<ChipGameBRecord128>::OffsetOf("v127") == 127);
    static_assert(records::LayoutOf<ChipGameBRecord268>::kSize == 268);
    static_assert(records::LayoutOf<ChipGameBRecord268>::OffsetOf("v140") == 140);
}
