/*
 * Defines nested records whose converted form is one fixed run of bytes, while in memory each
 * array is a separate object behind a reference. Order, lengths and alignment in the FIXED_LAYOUT
 * lists determine the offsets, so members and lists have to be edited together; the static_asserts
 * stop the build when a size or a checked offset moves. Sizes build up from the smallest part: a
 * meld of 7 bytes lies in a seat of 178, and four seats lie in an event of 2864.
 */
#pragma once
// [SECTION] The fixed-layout records of the 136-tile table (managed namespace
// "Mahjong136"): TableEvent (one event with the picture of every seat and the wall, its
// fields named as the round state reads them), TableResult with its TableResultDetail,
// TableConfig, CommandRecord (the 256-byte command text) and GameRecord (the tile game's
// 168-byte record, kind at offset 0). Fields the table does not
// name are named by their offset. Layout rules: FixedLayout.h.
//   - SeatState (178 bytes, bytes only, so alignment 1: the four of TableEvent start at
//     115) is not Game/Common/SeatState.h's 72-byte seat record of the card games.
//   - TableEvent.Init runs SeatState.Init on its four seats (which runs MeldRecord.Init on
//     the five melds) and TableEventEntry.Init on its 17 entries, and gives every other
//     array its length, the parts' arrays included, except seatMarks, bytes4 and wallTiles,
//     which stay absent (zeros in the layout). TableResultDetail.Init: 1000, 300 and 300.
//   - TableConfig.ToString: a selection of its values in field order, each after a label of
//     its own (kConfigLabels); an array shows the elements it selects. Checked access: a
//     record whose arrays are absent raises NullReferenceException.

#include "Game/Common/Records/RecordParts.h"

namespace game::mahjong136
{
    using Int8Values = Ref<Array<int8_t>>;
    using ByteValues = Ref<Array<uint8_t>>;
    using Int16Values = Ref<Array<int16_t>>;
    using Int32Values = Ref<Array<int32_t>>;

    // Every part is made of single bytes, so there is no padding: 3 bytes, 3 tiles and 1 trailing
    // byte make 7.
    struct MeldRecord
    {
        QUORAX_STRUCT(MeldRecord, "Mahjong136", "MeldRecord")
        static constexpr int32_t kTileCount = 3;
        static void Init(MeldRecord& record);
        uint8_t kind;
        uint8_t sourceSeat;
        uint8_t third;
        ByteValues tiles;
        uint8_t trailing;
        FIXED_LAYOUT(MeldRecord, FIXED_VALUE(kind), FIXED_VALUE(sourceSeat), FIXED_VALUE(third), FIXED_ARRAY(tiles, kTileCount),
                     FIXED_VALUE(trailing))
    };

    // Within a seat, hand starts at 1, tableCount at 21, tableTiles at 22, tableOwners at 82,
    // meldCount at 142 and melds at 143, where 5 * 7 bytes end the record at 178. A 16-bit or
    // 32-bit field here would raise the alignment above 1 and shift the seats inside TableEvent.
    struct SeatState
    {
        QUORAX_STRUCT(SeatState, "Mahjong136", "SeatState")
        static constexpr int32_t kHandSize = 20;
        static constexpr int32_t kTableSize = 60;
        static constexpr int32_t kMeldCount = 5;
        static void Init(SeatState& record);
        // Independent of the array's length: Init creates 20 slots and leaves this count as it
        // was.
        int8_t handCount;
        ByteValues hand;
        int8_t tableCount;
        ByteValues tableTiles;
        // Has the same length as tableTiles, so an index valid in one is valid in the other.
        Int8Values tableOwners;
        int8_t meldCount;
        // Creating this array is not enough; each element also needs MeldRecord::Init before its
        // tiles can be indexed.
        Ref<Array<MeldRecord>> melds;
        FIXED_LAYOUT(SeatState, FIXED_VALUE(handCount), FIXED_ARRAY(hand, kHandSize), FIXED_VALUE(tableCount),
                     FIXED_ARRAY(tableTiles, kTableSize), FIXED_ARRAY(tableOwners, kTableSize), FIXED_VALUE(meldCount),
                     FIXED_RECORDS(melds, kMeldCount))
    };

    // Two bytes of padding after the six bytes put count at 8, which gives 12 bytes and alignment
    // 4.
    struct TablePairList
    {
        QUORAX_STRUCT(TablePairList, "Mahjong136", "TablePairList")
        static constexpr int32_t kByteCount = 6;
        ByteValues pairBytes;
        int32_t count;
        FIXED_LAYOUT(TablePairList, FIXED_ARRAY(pairBytes, kByteCount), FIXED_VALUE(count))
    };

    // Five pairs of 8 bytes end at 40, so count follows without padding and the size is 44.
    struct TableNumberPairList
    {
        QUORAX_STRUCT(TableNumberPairList, "Mahjong136", "TableNumberPairList")
        static constexpr int32_t kItemCount = 5;
        Ref<Array<Int32Pair>> items;
        int32_t count;
        FIXED_LAYOUT(TableNumberPairList, FIXED_RECORDS(items, kItemCount), FIXED_VALUE(count))
    };

    // 2 + 48 = 50 bytes at alignment 1, so consecutive entries have no gaps although 50 is not a
    // multiple of 4.
    struct TableEventEntry
    {
        QUORAX_STRUCT(TableEventEntry, "Mahjong136", "TableEventEntry")
        static constexpr int32_t kByteCount = 48;
        static void Init(TableEventEntry& record);
        uint8_t v0;
        uint8_t v1;
        ByteValues v2;
        FIXED_LAYOUT(TableEventEntry, FIXED_VALUE(v0), FIXED_VALUE(v1), FIXED_ARRAY(v2, kByteCount))
    };

    // Padding occurs where a wider value follows a run of bytes: at 829, 846, 934, 1798 and, at
    // the end, 2863. A byte added before such a gap is absorbed there if the gap has room, but it
    // still moves every field in between.
    struct TableEvent
    {
        QUORAX_STRUCT(TableEvent, "Mahjong136", "TableEvent")
        static constexpr int32_t kSeatCount = 4;
        static constexpr int32_t kCodeCount = 20;
        static constexpr int32_t kEntryCount = 17;
        static constexpr int32_t kWallSize = 1000;
        static constexpr int32_t kSpecialTileCount = 10;
        static constexpr int32_t kWildTileCount = 2;
        static constexpr int32_t kCounterCount = 8;
        static constexpr int32_t kBytes5Count = 5;
        static constexpr int32_t kShortCount = 20;
        static constexpr int32_t kBytes4Count = 4;
        static void Init(TableEvent& record);

        // Init does not assign this field, so on a new event it is absent; test it before
        // indexing.
        ByteValues seatMarks;
        Int32Values codes;
        Int32Values seatNumbers;
        uint8_t baseSeat;
        uint8_t reserved1;
        ByteValues specialTiles;
        ByteValues wildTiles;
        // Ends the byte run at 115, so seats starts at an odd offset, which is possible only
        // because a seat aligns at 1.
        uint8_t reserved2;
        // Four seats of 178 bytes run from 115 to 827 without gaps.
        Ref<Array<SeatState>> seats;
        int8_t actSeat;
        uint8_t actTile;
        // The 32-bit count inside requires alignment 4: actTile ends at 829, so three bytes of
        // padding lead to 832.
        TablePairList pairs;
        uint8_t flagA;
        uint8_t flagB;
        // flagB ends at 846, and two bytes of padding bring the 32-bit pairs to 848.
        TableNumberPairList numberPairs;
        // Five arrays of one byte per seat run from 892 to 912. The first two hold signed bytes
        // and the other three unsigned ones, where a stored -1 would read back as 255.
        Int8Values seatBytesA;
        Int8Values seatBytesB;
        ByteValues seatBytesC;
        ByteValues seatBytesD;
        ByteValues seatBytesE;
        Int16Values counters;
        uint8_t drawSeat;
        uint8_t drawnTile;
        uint8_t flagC;
        uint8_t reserved3;
        // Signed, unlike drawSeat, so the two do not read the same byte alike once it is above
        // 127.
        int8_t turnSeat;
        uint8_t reserved4;
        // reserved4 ends at 934, so this value is padded to 936. The layout holds 17 entries
        // whatever the count says, so a loop over entries must also stay below kEntryCount.
        int32_t entryCount;
        // 17 * 50 = 850 bytes, from 940 to 1790; that offset is even, so the 16-bit value behind
        // it needs no padding.
        Ref<Array<TableEventEntry>> entries;
        int16_t shortValue;
        uint8_t reserved5;
        // Starts at the odd offset 1793 and ends at 1798; two bytes of padding then align intValue
        // at 1800.
        ByteValues bytes5;
        int32_t intValue;
        ByteValues seatBytesF;
        ByteValues seatBytesG;
        ByteValues seatBytesH;
        Int16Values shorts20;
        int16_t reserved6;
        // Absent after Init like seatMarks, yet its four bytes keep their place at 1858.
        ByteValues bytes4;
        // Takes 1000 of the event's 2864 bytes, from 1862 to 2862. Init creates no array for it,
        // so a reader must expect none.
        ByteValues wallTiles;
        // This byte at 2862 and one byte of padding round the record up to 2864, a multiple of 4.
        uint8_t reserved7;

        // The lengths are the constants that Init also uses, so changing one resizes the layout
        // and the new arrays together.
        FIXED_LAYOUT(TableEvent, FIXED_ARRAY(seatMarks, kSeatCount), FIXED_ARRAY(codes, kCodeCount), FIXED_ARRAY(seatNumbers, kSeatCount),
                     FIXED_VALUE(baseSeat), FIXED_VALUE(reserved1), FIXED_ARRAY(specialTiles, kSpecialTileCount), FIXED_ARRAY(wildTiles, kWildTileCount),
                     FIXED_VALUE(reserved2), FIXED_RECORDS(seats, kSeatCount), FIXED_VALUE(actSeat), FIXED_VALUE(actTile),
                     FIXED_RECORD(pairs), FIXED_VALUE(flagA), FIXED_VALUE(flagB), FIXED_RECORD(numberPairs),
                     FIXED_ARRAY(seatBytesA, kSeatCount), FIXED_ARRAY(seatBytesB, kSeatCount), FIXED_ARRAY(seatBytesC, kSeatCount),
                     FIXED_ARRAY(seatBytesD, kSeatCount), FIXED_ARRAY(seatBytesE, kSeatCount), FIXED_ARRAY(counters, kCounterCount),
                     FIXED_VALUE(drawSeat), FIXED_VALUE(drawnTile), FIXED_VALUE(flagC), FIXED_VALUE(reserved3), FIXED_VALUE(turnSeat),
                     FIXED_VALUE(reserved4), FIXED_VALUE(entryCount), FIXED_RECORDS(entries, kEntryCount), FIXED_VALUE(shortValue),
                     FIXED_VALUE(reserved5), FIXED_ARRAY(bytes5, kBytes5Count), FIXED_VALUE(intValue), FIXED_ARRAY(seatBytesF, kSeatCount),
                     FIXED_ARRAY(seatBytesG, kSeatCount), FIXED_ARRAY(seatBytesH, kSeatCount), FIXED_ARRAY(shorts20, kShortCount),
                     FIXED_VALUE(reserved6), FIXED_ARRAY(bytes4, kBytes4Count), FIXED_ARRAY(wallTiles, kWallSize), FIXED_VALUE(reserved7))
    };

    // Three values and 1000 * 4 bytes end at 4012, two more values lead to 4020, and two arrays of
    // 300 * 4 = 1200 bytes end at 6420.
    struct TableResultDetail
    {
        QUORAX_STRUCT(TableResultDetail, "Mahjong136", "TableResultDetail")
        static constexpr int32_t kValueCount = 1000;
        static constexpr int32_t kItemCount = 300;
        static void Init(TableResultDetail& record);
        int32_t v0, v4, v8;
        Int32Values values;
        int32_t v4012, v4016;
        Int32Values v4020;
        Int32Values itemCounts;
        // The two bytes end at 6422, and padding brings the size to 6424.
        uint8_t v6420, v6421;
        FIXED_LAYOUT(TableResultDetail, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_ARRAY(values, kValueCount),
                     FIXED_VALUE(v4012), FIXED_VALUE(v4016), FIXED_ARRAY(v4020, kItemCount), FIXED_ARRAY(itemCounts, kItemCount),
                     FIXED_VALUE(v6420), FIXED_VALUE(v6421))
    };

    // A 12-byte head, the detail from 12 to 6436, one more byte and three of padding make 6440.
    struct TableResult
    {
        QUORAX_STRUCT(TableResult, "Mahjong136", "TableResult")
        int32_t winnerSeat;
        uint8_t winTile;
        uint8_t v5, v6, v7;
        int8_t winSource;
        uint8_t plainResult;
        uint8_t v10, v11;
        // Nested by value, so it is present in every result, but its arrays are absent until
        // something creates them, as TableResultDetail::Init does.
        TableResultDetail detail;
        uint8_t v6436;
        FIXED_LAYOUT(TableResult, FIXED_VALUE(winnerSeat), FIXED_VALUE(winTile), FIXED_VALUE(v5), FIXED_VALUE(v6), FIXED_VALUE(v7),
                     FIXED_VALUE(winSource), FIXED_VALUE(plainResult), FIXED_VALUE(v10), FIXED_VALUE(v11), FIXED_RECORD(detail),
                     FIXED_VALUE(v6436))
    };

    // The numbers in the names reveal the padding: v168 is one byte but v172 comes next, and v184
    // is followed by v188. No Init creates the arrays, so a configuration built in code needs them
    // assigned before ToString runs.
    struct TableConfig
    {
        QUORAX_STRUCT(TableConfig, "Mahjong136", "TableConfig")
        // Tile sets by tileSetKind.
        static constexpr int32_t kTiles136 = 0;
        // The kinds are not ordered by size (136, 144, 108, 68), so test them for equality and not
        // with less or greater.
        static constexpr int32_t kTiles144 = 1;
        static constexpr int32_t kTiles108 = 2;
        static constexpr int32_t kTiles68 = 3;
        // Reads elements of v8, ruleBytes, wildOptions and v192, which need at least 4, 2, 2 and 1
        // elements; the other arrays may be absent.
        Ref<System::String> ToString();

        int32_t v0;
        uint8_t playerCount;
        uint8_t v5, v6, v7;
        // 40 bytes, from 8 to 48, of which ToString shows the first four.
        ByteValues v8;
        ByteValues ruleBytes;
        uint8_t v108;
        // Holds one of the kTiles constants above, as a byte at 109.
        uint8_t tileSetKind;
        // These fourteen bytes end at 124, a multiple of 4, so the 32-bit values behind them need
        // no padding.
        uint8_t v110, v111, v112, v113, v114, v115, v116, v117, v118, v119, v120, v121, v122, v123;
        int32_t v124, v128, v132, v136, v140, v144, v148, v152;
        uint8_t v156, v157;
        // Ten bytes, from 158 to 168; ToString shows the first two.
        ByteValues wildOptions;
        uint8_t v168;
        int32_t v172, v176;
        uint8_t v180, v181, v182, v183, v184;
        int32_t v188;
        // Three 16-bit values end at 198 and the two of v198 end at 202, so both arrays start at
        // even offsets.
        Int16Values v192;
        Int16Values v198;
        ByteValues v202;
        uint8_t v205, v206;
        ByteValues v207;
        uint8_t v215;
        uint8_t showPreviousTile;
        uint8_t v217, v218, v219;
        // v219 ends at 220, already even, so this value follows without a gap.
        int16_t v220;
        uint8_t v222, v223, v224, v225, v226;
        ByteValues v227;
        uint8_t v229, v230;
        ByteValues v231, v236;
        // The last byte ends at 243; one byte of padding makes 244.
        uint8_t v241, v242;

        // The array lengths are written here as plain numbers, so code that creates these arrays
        // has to use the same ones.
        FIXED_LAYOUT(TableConfig, FIXED_VALUE(v0), FIXED_VALUE(playerCount), FIXED_VALUE(v5), FIXED_VALUE(v6), FIXED_VALUE(v7),
                     FIXED_ARRAY(v8, 40), FIXED_ARRAY(ruleBytes, 60), FIXED_VALUE(v108), FIXED_VALUE(tileSetKind), FIXED_VALUE(v110),
                     FIXED_VALUE(v111), FIXED_VALUE(v112), FIXED_VALUE(v113), FIXED_VALUE(v114), FIXED_VALUE(v115), FIXED_VALUE(v116),
                     FIXED_VALUE(v117), FIXED_VALUE(v118), FIXED_VALUE(v119), FIXED_VALUE(v120), FIXED_VALUE(v121), FIXED_VALUE(v122),
                     FIXED_VALUE(v123), FIXED_VALUE(v124), FIXED_VALUE(v128), FIXED_VALUE(v132), FIXED_VALUE(v136), FIXED_VALUE(v140),
                     FIXED_VALUE(v144), FIXED_VALUE(v148), FIXED_VALUE(v152), FIXED_VALUE(v156), FIXED_VALUE(v157),
                     FIXED_ARRAY(wildOptions, 10), FIXED_VALUE(v168), FIXED_VALUE(v172), FIXED_VALUE(v176), FIXED_VALUE(v180),
                     FIXED_VALUE(v181), FIXED_VALUE(v182), FIXED_VALUE(v183), FIXED_VALUE(v184), FIXED_VALUE(v188), FIXED_ARRAY(v192, 3),
                     FIXED_ARRAY(v198, 2), FIXED_ARRAY(v202, 3), FIXED_VALUE(v205), FIXED_VALUE(v206), FIXED_ARRAY(v207, 8),
                     FIXED_VALUE(v215), FIXED_VALUE(showPreviousTile), FIXED_VALUE(v217), FIXED_VALUE(v218), FIXED_VALUE(v219),
                     FIXED_VALUE(v220), FIXED_VALUE(v222), FIXED_VALUE(v223), FIXED_VALUE(v224), FIXED_VALUE(v225), FIXED_VALUE(v226),
                     FIXED_ARRAY(v227, 2), FIXED_VALUE(v229), FIXED_VALUE(v230), FIXED_ARRAY(v231, 5), FIXED_ARRAY(v236, 5),
                     FIXED_VALUE(v241), FIXED_VALUE(v242))
    };

    // The layout has room for 256 bytes and no length field, so the record itself does not say how
    // long a shorter text is.
    struct CommandRecord
    {
        QUORAX_STRUCT(CommandRecord, "Mahjong136", "CommandRecord")
        static constexpr int32_t kTextBytes = 256;
        ByteValues text;
        FIXED_LAYOUT(CommandRecord, FIXED_ARRAY(text, kTextBytes))
    };

    // The 168-byte table record the tile game keeps: only its kind is read, the rest is stored.
    struct GameRecord
    {
        QUORAX_STRUCT(GameRecord, "Mahjong136", "GameRecord")
        static constexpr int32_t kSize = 168;
        // Derived from kSize so that kind and the stored bytes always add up: 1 + 167 = 168.
        static constexpr int32_t kStoredBytes = kSize - 1;
        uint8_t kind;
        ByteValues stored;
        FIXED_LAYOUT(GameRecord, FIXED_VALUE(kind), FIXED_ARRAY(stored, kStoredBytes))
    };

    using records::LayoutOf;
    static_assert(LayoutOf<MeldRecord>::kSize == 7);
    // The alignment is checked along with the size because the seats' odd offset in TableEvent
    // depends on it.
    static_assert(LayoutOf<SeatState>::kSize == 178 && LayoutOf<SeatState>::kAlignment == 1);
    static_assert(LayoutOf<TablePairList>::kSize == 12);
    static_assert(LayoutOf<TableNumberPairList>::kSize == 44);
    static_assert(LayoutOf<TableEventEntry>::kSize == 50);
    static_assert(LayoutOf<TableEvent>::kSize == 2864);
    // These offsets catch a shift that later padding would absorb: one more byte before seats
    // would move it to 116 and leave the total at 2864.
    static_assert(LayoutOf<TableEvent>::OffsetOf("seats") == 115);
    static_assert(LayoutOf<TableEvent>::OffsetOf("pairs") == 832);
    static_assert(LayoutOf<TableEvent>::OffsetOf("numberPairs") == 848);
    static_assert(LayoutOf<TableEvent>::OffsetOf("entries") == 940);
    static_assert(LayoutOf<TableEvent>::OffsetOf("bytes5") == 1793);
    static_assert(LayoutOf<TableEvent>::OffsetOf("intValue") == 1800);
    static_assert(LayoutOf<TableEvent>::OffsetOf("wallTiles") == 1862);
    static_assert(LayoutOf<TableResultDetail>::kSize == 6424);
    static_assert(LayoutOf<TableResult>::kSize == 6440);
    static_assert(LayoutOf<TableResult>::OffsetOf("detail") == 12);
    static_assert(LayoutOf<TableResultDetail>::OffsetOf("values") == 12 && LayoutOf<TableResultDetail>::OffsetOf("v4020") == 4020 &&
                  LayoutOf<TableResultDetail>::OffsetOf("itemCounts") == 5220);
    static_assert(LayoutOf<TableConfig>::kSize == 244);
    static_assert(LayoutOf<TableConfig>::OffsetOf("ruleBytes") == 48 && LayoutOf<TableConfig>::OffsetOf("wildOptions") == 158 &&
                  LayoutOf<TableConfig>::OffsetOf("showPreviousTile") == 216);
    static_assert(LayoutOf<CommandRecord>::kSize == 256);
    // kSize is a number written by hand, while LayoutOf works from the field list; this ties the
    // two together.
    static_assert(LayoutOf<GameRecord>::kSize == GameRecord::kSize);
}
