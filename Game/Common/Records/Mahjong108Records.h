/*
 * Describes each record twice: as C++ members, where arrays are held by reference, and as a
 * FIXED_LAYOUT list, where they lie inline at a fixed length. The tile list is nested in the
 * larger records, so a change of its size moves the fields behind it there. Field names, lists and
 * the static_asserts at the end have to agree, which means that inserting a field also renames the
 * later ones.
 */
#pragma once
// [SECTION] The fixed-layout records of the 108-tile mahjong game, under their catalogue
// names (fields named by their offset). Every one is built from Mahjong108TileList: 108
// 32-bit values, one per tile of the set, and a 32-bit value. Mahjong108Record8296 is the
// one the game sends and receives; the others have no receiving case. Layout rules:
// FixedLayout.h.

#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    // The tiles take 108 * 4 = 432 bytes, so the trailing value sits at 432 and ends the record at
    // 436.
    struct Mahjong108TileList
    {
        QUORAX_STRUCT(Mahjong108TileList, "", "Mahjong108TileList")
        static constexpr int32_t kTileCount = 108;
        Int32Values v0;
        int32_t v432;
        FIXED_LAYOUT(Mahjong108TileList, FIXED_ARRAY(v0, kTileCount), FIXED_VALUE(v432))
    };

    // The value between the lists puts the second one at 436 + 4 = 440, and 440 + 436 gives 876.
    struct Mahjong108TilePair
    {
        QUORAX_STRUCT(Mahjong108TilePair, "", "Mahjong108TilePair")
        Mahjong108TileList v0;
        int32_t v436;
        Mahjong108TileList v440;
        FIXED_LAYOUT(Mahjong108TilePair, FIXED_RECORD(v0), FIXED_VALUE(v436), FIXED_RECORD(v440))
    };

    struct Mahjong108Record1604
    {
        QUORAX_STRUCT(Mahjong108Record1604, "", "Mahjong108Record1604")
        Ref<Array<Int32Pair>> v0;
        // The 200 pairs of 8 bytes take their full 1600 bytes in the layout, so this offset is
        // fixed.
        int32_t v1600;
        FIXED_LAYOUT(Mahjong108Record1604, FIXED_RECORDS(v0, 200), FIXED_VALUE(v1600))
    };

    struct Mahjong108Record8296
    {
        QUORAX_STRUCT(Mahjong108Record8296, "", "Mahjong108Record8296")
        static constexpr int32_t kSeatCount = 4;
        int32_t v0, v4;
        Mahjong108TileList v8;
        int32_t v444;
        Mahjong108TileList v448;
        Mahjong108Record1604 v884;
        int32_t v2488, v2492;
        // Five bytes end at 2501; three bytes of padding follow so that v2504 is aligned at 4.
        uint8_t v2496, v2497, v2498, v2499, v2500;
        int32_t v2504, v2508;
        Int32Values v2512;
        // Four pairs of 876 bytes take 3504 bytes, from 2528 to 6032.
        Ref<Array<Mahjong108TilePair>> v2528;
        Mahjong108TileList v6032;
        Int32Values v6468, v6484, v6500;
        // Four lists of 436 bytes take 1744 bytes, from 6516 to 8260.
        Ref<Array<Mahjong108TileList>> v6516;
        int32_t v8260;
        Int32Values v8264, v8280;
        FIXED_LAYOUT(Mahjong108Record8296, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_RECORD(v8), FIXED_VALUE(v444), FIXED_RECORD(v448),
                     FIXED_RECORD(v884), FIXED_VALUE(v2488), FIXED_VALUE(v2492), FIXED_VALUE(v2496), FIXED_VALUE(v2497), FIXED_VALUE(v2498),
                     FIXED_VALUE(v2499), FIXED_VALUE(v2500), FIXED_VALUE(v2504), FIXED_VALUE(v2508), FIXED_ARRAY(v2512, kSeatCount),
                     FIXED_RECORDS(v2528, kSeatCount), FIXED_RECORD(v6032), FIXED_ARRAY(v6468, kSeatCount), FIXED_ARRAY(v6484, kSeatCount),
                     FIXED_ARRAY(v6500, kSeatCount), FIXED_RECORDS(v6516, kSeatCount), FIXED_VALUE(v8260), FIXED_ARRAY(v8264, kSeatCount),
                     FIXED_ARRAY(v8280, kSeatCount))
    };

    // Nests the whole 8296-byte record first, so any growth of that record also moves v8296 here.
    struct Mahjong108Record8732
    {
        QUORAX_STRUCT(Mahjong108Record8732, "", "Mahjong108Record8732")
        Mahjong108Record8296 v0;
        Mahjong108TileList v8296;
        FIXED_LAYOUT(Mahjong108Record8732, FIXED_RECORD(v0), FIXED_RECORD(v8296))
    };

    struct Mahjong108Record440
    {
        QUORAX_STRUCT(Mahjong108Record440, "", "Mahjong108Record440")
        int32_t v0;
        Mahjong108TileList v4;
        FIXED_LAYOUT(Mahjong108Record440, FIXED_VALUE(v0), FIXED_RECORD(v4))
    };

    // Wrapping a single list adds no bytes: the layout equals that of Mahjong108TileList under a
    // separate type.
    struct Mahjong108Record436
    {
        QUORAX_STRUCT(Mahjong108Record436, "", "Mahjong108Record436")
        Mahjong108TileList v0;
        FIXED_LAYOUT(Mahjong108Record436, FIXED_RECORD(v0))
    };

    struct Mahjong108Record7924
    {
        QUORAX_STRUCT(Mahjong108Record7924, "", "Mahjong108Record7924")
        int32_t v0, v4;
        // FIXED_BOOL32 gives the flag a 32-bit place, 8 to 11, so v12 follows directly.
        bool v8;
        Mahjong108TileList v12;
        // Eight pairs here, not four: 448 + 8 * 876 = 7456.
        Ref<Array<Mahjong108TilePair>> v448;
        Mahjong108TileList v7456;
        int32_t v7892, v7896, v7900, v7904, v7908, v7912, v7916, v7920;
        FIXED_LAYOUT(Mahjong108Record7924, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_BOOL32(v8), FIXED_RECORD(v12), FIXED_RECORDS(v448, 8),
                     FIXED_RECORD(v7456), FIXED_VALUE(v7892), FIXED_VALUE(v7896), FIXED_VALUE(v7900), FIXED_VALUE(v7904),
                     FIXED_VALUE(v7908), FIXED_VALUE(v7912), FIXED_VALUE(v7916), FIXED_VALUE(v7920))
    };

    static_assert(records::LayoutOf<Mahjong108TileList>::kSize == 436);
    static_assert(records::LayoutOf<Mahjong108TilePair>::kSize == 876);
    static_assert(records::LayoutOf<Mahjong108Record1604>::kSize == 1604);
    static_assert(records::LayoutOf<Mahjong108Record8296>::kSize == 8296);
    // A size check alone would miss two fields that trade places, so the offsets of the two record
    // arrays are checked too.
    static_assert(records::LayoutOf<Mahjong108Record8296>::OffsetOf("v2528") == 2528);
    static_assert(records::LayoutOf<Mahjong108Record8296>::OffsetOf("v6516") == 6516);
    static_assert(records::LayoutOf<Mahjong108Record8732>::kSize == 8732);
    static_assert(records::LayoutOf<Mahjong108Record440>::kSize == 440);
    static_assert(records::LayoutOf<Mahjong108Record436>::kSize == 436);
    static_assert(records::LayoutOf<Mahjong108Record7924>::kSize == 7924);
}
