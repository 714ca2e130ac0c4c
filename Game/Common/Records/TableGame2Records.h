#pragma once
// [SECTION] The fixed-layout records of card table game 2, under their catalogue names
// (fields unnamed in the layout are named by their offset; an 8-byte run of scalars is two
// 32-bit values, an "8-byte value" an Int32Pair). Layout rules: FixedLayout.h.
//   - TableGame2Record2728 = TableGame2Record784 + TableGame2DeckTable (162 raw 12-byte
//     entries, three 54-card decks); the game receives all three by payload length, and
//     TableGame2Record3 (three bytes, no padding) under key 3.
//   - TableGame2Record784 holds two 64-byte name blocks (272, 336) and a 40-byte flag block
//     (616) whose four flags are 4-byte bools.
//   - Init (record by reference): TableGame2Record784.Init every array of the record and of
//     its blocks; TableGame2DeckTable.Init its 162 entries; TableGame2Record2728.Init both.

#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    struct TableGame2NameBlock
    {
        QUORAX_STRUCT(TableGame2NameBlock, "", "TableGame2NameBlock")
        static constexpr int32_t kValueCount = 48;
        int32_t v0, v4, v8;
        uint8_t v12;
        ByteValues v13;
        uint8_t v61;
        FIXED_LAYOUT(TableGame2NameBlock, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_VALUE(v12), FIXED_ARRAY(v13, kValueCount),
                     FIXED_VALUE(v61))
    };

    struct TableGame2FlagBlock
    {
        QUORAX_STRUCT(TableGame2FlagBlock, "", "TableGame2FlagBlock")
        static constexpr int32_t kPairCount = 2;
        bool v0, v4, v8, v12;
        uint8_t v16;
        int32_t v20;
        Int32Values v24, v32;
        FIXED_LAYOUT(TableGame2FlagBlock, FIXED_BOOL32(v0), FIXED_BOOL32(v4), FIXED_BOOL32(v8), FIXED_BOOL32(v12), FIXED_VALUE(v16),
                     FIXED_VALUE(v20), FIXED_ARRAY(v24, kPairCount), FIXED_ARRAY(v32, kPairCount))
    };

    struct TableGame2Record784
    {
        QUORAX_STRUCT(TableGame2Record784, "", "TableGame2Record784")
        static constexpr int32_t kSeatCount = 4;
        static void Init(TableGame2Record784& record);
        ByteValues v0, v192;
        TableGame2NameBlock v272, v336;
        uint8_t v400;
        Ref<Array<Int32Pair>> v404;
        uint8_t v436, v437;
        Int32Values v440, v456, v472, v488, v504;
        int32_t v520;
        Int32Values v524, v588;
        int32_t v604, v608, v612;
        TableGame2FlagBlock v616;
        Int32Values v656, v672;
        int32_t v720, v724, v728, v732;
        uint8_t v736;
        int32_t v740, v744, v748, v752, v756, v760;
        ByteValues v764, v768, v772, v776, v780;
        FIXED_LAYOUT(TableGame2Record784, FIXED_ARRAY(v0, 192), FIXED_ARRAY(v192, 80), FIXED_RECORD(v272), FIXED_RECORD(v336),
                     FIXED_VALUE(v400), FIXED_RECORDS(v404, kSeatCount), FIXED_VALUE(v436), FIXED_VALUE(v437),
                     FIXED_ARRAY(v440, kSeatCount), FIXED_ARRAY(v456, kSeatCount), FIXED_ARRAY(v472, kSeatCount),
                     FIXED_ARRAY(v488, kSeatCount), FIXED_ARRAY(v504, kSeatCount), FIXED_VALUE(v520), FIXED_ARRAY(v524, 16),
                     FIXED_ARRAY(v588, kSeatCount), FIXED_VALUE(v604), FIXED_VALUE(v608), FIXED_VALUE(v612), FIXED_RECORD(v616),
                     FIXED_ARRAY(v656, kSeatCount), FIXED_ARRAY(v672, 12), FIXED_VALUE(v720), FIXED_VALUE(v724), FIXED_VALUE(v728),
                     FIXED_VALUE(v732), FIXED_VALUE(v736), FIXED_VALUE(v740), FIXED_VALUE(v744), FIXED_VALUE(v748), FIXED_VALUE(v752),
                     FIXED_VALUE(v756), FIXED_VALUE(v760), FIXED_ARRAY(v764, kSeatCount), FIXED_ARRAY(v768, kSeatCount),
                     FIXED_ARRAY(v772, kSeatCount), FIXED_ARRAY(v776, kSeatCount), FIXED_ARRAY(v780, kSeatCount))
    };

    struct TableGame2DeckTable
    {
        QUORAX_STRUCT(TableGame2DeckTable, "", "TableGame2DeckTable")
        static constexpr int32_t kEntryCount = 162;
        static void Init(TableGame2DeckTable& record);
        Ref<Array<RawEntry12>> v0;
        FIXED_LAYOUT(TableGame2DeckTable, FIXED_ENTRIES(v0, kEntryCount))
    };

    struct TableGame2Record2728
    {
        QUORAX_STRUCT(TableGame2Record2728, "", "TableGame2Record2728")
        static void Init(TableGame2Record2728& record);
        TableGame2Record784 v0;
        TableGame2DeckTable v784;
        FIXED_LAYOUT(TableGame2Record2728, FIXED_RECORD(v0), FIXED_RECORD(v784))
    };

    struct TableGame2Record3
    {
        QUORAX_STRUCT(TableGame2Record3, "", "TableGame2Record3")
        uint8_t v0;
        ByteValues v1;
        FIXED_LAYOUT(TableGame2Record3, FIXED_VALUE(v0), FIXED_ARRAY(v1, 2))
    };

    static_assert(records::LayoutOf<TableGame2NameBlock>::kSize == 64);
    static_assert(records::LayoutOf<TableGame2NameBlock>::OffsetOf("v61") == 61);
    static_assert(records::LayoutOf<TableGame2FlagBlock>::kSize == 40);
    static_assert(records::LayoutOf<TableGame2Record784>::kSize == 784);
    static_assert(records::LayoutOf<TableGame2Record784>::OffsetOf("v336") == 336);
    static_assert(records::LayoutOf<TableGame2Record784>::OffsetOf("v404") == 404);
    static_assert(records::LayoutOf<TableGame2Record784>::OffsetOf("v616") == 616);
    static_assert(records::LayoutOf<TableGame2Record784>::OffsetOf("v740") == 740);
    static_assert(records::LayoutOf<TableGame2Record784>::OffsetOf("v780") == 780);
    static_assert(records::LayoutOf<TableGame2DeckTable>::kSize == 1944);
    static_assert(records::LayoutOf<TableGame2Record2728>::kSize == 2728);
    static_assert(records::LayoutOf<TableGame2Record3>::kSize == 3);
}
