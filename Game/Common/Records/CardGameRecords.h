#pragma once
// [SECTION] The fixed-layout records of card table games 4 and 5, under their catalogue
// names (fields unnamed in the layout are named by their offset). Layout rules: FixedLayout.h.
//   - TableGame4Record4708 = TableGame4Record808 + TableGame4DeckTable (325 raw 12-byte
//     entries); the game receives all three by payload length.
//   - TableGame5Record7428 = TableGame5Record948 + TableGame5DeckTable (540 raw 12-byte
//     entries, ten 54-card decks). TableGame5Record948 holds seven 108-byte name blocks: two
//     alone, then five in an array.
//   - Init (record by reference) gives the arrays their declared lengths, so the record
//     converts without the length error: TableGame5NameBlock.Init its 100 values;
//     TableGame5DeckTable.Init its 540 entries; TableGame5Record948.Init the array of five
//     blocks (their own arrays stay absent), the five pairs, the five arrays of five 32-bit
//     values and the first five of its six arrays of five bytes (v940 stays absent);
//     TableGame5Record7428.Init runs the last two.

#include "Game/Common/Records/RecordParts.h"

namespace game
{
    using Int32Values = Ref<Array<int32_t>>;
    using ByteValues = Ref<Array<uint8_t>>;

    struct TableGame4Record808
    {
        QUORAX_STRUCT(TableGame4Record808, "", "TableGame4Record808")
        static constexpr int32_t kNameBytes = 100;
        int32_t v0, v4, v8;
        Ref<System::String> v12;
        int32_t v112, v116, v120;
        Ref<System::String> v124;
        ByteValues v224;
        uint8_t v724;
        Int32Values v728;
        uint8_t v748, v749, v750, v751;
        int32_t v752, v756;
        Int32Values v760;
        ByteValues v780, v785, v790, v795, v800;
        FIXED_LAYOUT(TableGame4Record808, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_TEXT(v12, kNameBytes), FIXED_VALUE(v112),
                     FIXED_VALUE(v116), FIXED_VALUE(v120), FIXED_TEXT(v124, kNameBytes), FIXED_ARRAY(v224, 500), FIXED_VALUE(v724),
                     FIXED_ARRAY(v728, 5), FIXED_VALUE(v748), FIXED_VALUE(v749), FIXED_VALUE(v750), FIXED_VALUE(v751), FIXED_VALUE(v752),
                     FIXED_VALUE(v756), FIXED_ARRAY(v760, 5), FIXED_ARRAY(v780, 5), FIXED_ARRAY(v785, 5), FIXED_ARRAY(v790, 5),
                     FIXED_ARRAY(v795, 5), FIXED_ARRAY(v800, 5))
    };

    struct TableGame4DeckTable
    {
        QUORAX_STRUCT(TableGame4DeckTable, "", "TableGame4DeckTable")
        static constexpr int32_t kEntryCount = 325;
        Ref<Array<RawEntry12>> v0;
        FIXED_LAYOUT(TableGame4DeckTable, FIXED_ENTRIES(v0, kEntryCount))
    };

    struct TableGame4Record4708
    {
        QUORAX_STRUCT(TableGame4Record4708, "", "TableGame4Record4708")
        TableGame4Record808 v0;
        TableGame4DeckTable v808;
        FIXED_LAYOUT(TableGame4Record4708, FIXED_RECORD(v0), FIXED_RECORD(v808))
    };

    struct TableGame5NameBlock
    {
        QUORAX_STRUCT(TableGame5NameBlock, "", "TableGame5NameBlock")
        static constexpr int32_t kValueCount = 100;
        static void Init(TableGame5NameBlock& record);
        int32_t v0, v4;
        ByteValues v8;
        FIXED_LAYOUT(TableGame5NameBlock, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_ARRAY(v8, kValueCount))
    };

    struct TableGame5Record948
    {
        QUORAX_STRUCT(TableGame5Record948, "", "TableGame5Record948")
        static constexpr int32_t kSeatCount = 5;
        static void Init(TableGame5Record948& record);
        TableGame5NameBlock v0, v108;
        Ref<Array<TableGame5NameBlock>> v216;
        uint8_t v756, v757, v758, v759;
        int32_t v760, v764, v768;
        Ref<Array<Int32Pair>> v772;
        Int32Values v812, v832, v852, v872;
        ByteValues v892, v897, v902, v907;
        uint8_t v912, v913, v914;
        ByteValues v915;
        Int32Values v920;
        ByteValues v940;
        FIXED_LAYOUT(TableGame5Record948, FIXED_RECORD(v0), FIXED_RECORD(v108), FIXED_RECORDS(v216, kSeatCount), FIXED_VALUE(v756),
                     FIXED_VALUE(v757), FIXED_VALUE(v758), FIXED_VALUE(v759), FIXED_VALUE(v760), FIXED_VALUE(v764), FIXED_VALUE(v768),
                     FIXED_RECORDS(v772, kSeatCount), FIXED_ARRAY(v812, kSeatCount), FIXED_ARRAY(v832, kSeatCount),
                     FIXED_ARRAY(v852, kSeatCount), FIXED_ARRAY(v872, kSeatCount), FIXED_ARRAY(v892, kSeatCount),
                     FIXED_ARRAY(v897, kSeatCount), FIXED_ARRAY(v902, kSeatCount), FIXED_ARRAY(v907, kSeatCount), FIXED_VALUE(v912),
                     FIXED_VALUE(v913), FIXED_VALUE(v914), FIXED_ARRAY(v915, kSeatCount), FIXED_ARRAY(v920, kSeatCount),
                     FIXED_ARRAY(v940, kSeatCount))
    };

    struct TableGame5DeckTable
    {
        QUORAX_STRUCT(TableGame5DeckTable, "", "TableGame5DeckTable")
        static constexpr int32_t kEntryCount = 540;
        static void Init(TableGame5DeckTable& record);
        Ref<Array<RawEntry12>> v0;
        FIXED_LAYOUT(TableGame5DeckTable, FIXED_ENTRIES(v0, kEntryCount))
    };

    struct TableGame5Record7428
    {
        QUORAX_STRUCT(TableGame5Record7428, "", "TableGame5Record7428")
        static void Init(TableGame5Record7428& record);
        TableGame5Record948 v0;
        TableGame5DeckTable v948;
        FIXED_LAYOUT(TableGame5Record7428, FIXED_RECORD(v0), FIXED_RECORD(v948))
    };

    static_assert(records::LayoutOf<TableGame4Record808>::kSize == 808);
    static_assert(records::LayoutOf<TableGame4Record808>::OffsetOf("v224") == 224);
    static_assert(records::LayoutOf<TableGame4Record808>::OffsetOf("v780") == 780);
    static_assert(records::LayoutOf<TableGame4Record808>::OffsetOf("v800") == 800);
    static_assert(records::LayoutOf<TableGame4DeckTable>::kSize == 3900);
    static_assert(records::LayoutOf<TableGame4Record4708>::kSize == 4708);
    static_assert(records::LayoutOf<TableGame5NameBlock>::kSize == 108);
    static_assert(records::LayoutOf<TableGame5Record948>::kSize == 948);
    static_assert(records::LayoutOf<TableGame5Record948>::OffsetOf("v216") == 216);
    static_assert(records::LayoutOf<TableGame5Record948>::OffsetOf("v940") == 940);
    static_assert(records::LayoutOf<TableGame5DeckTable>::kSize == 6480);
    static_assert(records::LayoutOf<TableGame5Record7428>::kSize == 7428);
}
