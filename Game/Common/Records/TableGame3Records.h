#pragma once
// [SECTION] The fixed-layout records of card table game 3, under their catalogue names
// (fields unnamed in the layout are named by their offset; an 8-byte run of scalars is two
// 32-bit values, an "8-byte value" an Int32Pair). Layout rules: FixedLayout.h.
//   - Received by payload length: TableGame3Record8168 (TableGame3List36, 200 entries of 36
//     bytes, + TableGame3Record968 at 7200), 8004, 3404, 244, 88, 80, 64.
//   - TableGame3Record28168 (TableGame3List136, 200 entries of 136 bytes, + the same 968-byte
//     part at 27200) is held by the game from a zero layout; it and TableGame3Record48, 44
//     and 36 have no receiving case. TableGame3Record36 has TableGame3Pair36's layout.
//   - TableGame3Record968 ends with TableGame3Quint at 948, no trailing padding.
//   - TableGame3Record80.Create gives its four arrays of four 32-bit values; every other
//     record is made from zero bytes.

#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    struct TableGame3Entry36
    {
        QUORAX_STRUCT(TableGame3Entry36, "", "TableGame3Entry36")
        Int32Values v0, v16;
        ByteValues v28;
        FIXED_LAYOUT(TableGame3Entry36, FIXED_ARRAY(v0, 4), FIXED_ARRAY(v16, 3), FIXED_ARRAY(v28, 5))
    };

    struct TableGame3List36
    {
        QUORAX_STRUCT(TableGame3List36, "", "TableGame3List36")
        static constexpr int32_t kEntryCount = 200;
        Ref<Array<TableGame3Entry36>> v0;
        FIXED_LAYOUT(TableGame3List36, FIXED_RECORDS(v0, kEntryCount))
    };

    struct TableGame3Pair36
    {
        QUORAX_STRUCT(TableGame3Pair36, "", "TableGame3Pair36")
        ByteValues v0;
        int32_t v20, v24, v28, v32;
        FIXED_LAYOUT(TableGame3Pair36, FIXED_ARRAY(v0, 17), FIXED_VALUE(v20), FIXED_VALUE(v24), FIXED_VALUE(v28), FIXED_VALUE(v32))
    };
    using TableGame3Record36 = TableGame3Pair36;

    struct TableGame3Quint
    {
        QUORAX_STRUCT(TableGame3Quint, "", "TableGame3Quint")
        Int32Values v0;
        FIXED_LAYOUT(TableGame3Quint, FIXED_ARRAY(v0, 5))
    };

    struct TableGame3Record968
    {
        QUORAX_STRUCT(TableGame3Record968, "", "TableGame3Record968")
        uint8_t v0, v1;
        int32_t v4;
        ByteValues v8, v33, v58;
        Int32Values v68, v84, v100;
        int32_t v116;
        uint8_t v120;
        ByteValues v121, v409, v697;
        uint8_t v701;
        ByteValues v702;
        Int32Values v708;
        int32_t v724;
        ByteValues v728, v730, v733;
        uint8_t v738;
        Int32Values v740, v760;
        int32_t v768;
        ByteValues v772;
        int32_t v792;
        Int32Values v796;
        TableGame3Pair36 v816;
        Int32Values v852;
        TableGame3Quint v948;
        FIXED_LAYOUT(TableGame3Record968, FIXED_VALUE(v0), FIXED_VALUE(v1), FIXED_VALUE(v4), FIXED_ARRAY(v8, 25), FIXED_ARRAY(v33, 25),
                     FIXED_ARRAY(v58, 8), FIXED_ARRAY(v68, 4), FIXED_ARRAY(v84, 4), FIXED_ARRAY(v100, 4), FIXED_VALUE(v116),
                     FIXED_VALUE(v120), FIXED_ARRAY(v121, 288), FIXED_ARRAY(v409, 288), FIXED_ARRAY(v697, 4), FIXED_VALUE(v701),
                     FIXED_ARRAY(v702, 3), FIXED_ARRAY(v708, 4), FIXED_VALUE(v724), FIXED_ARRAY(v728, 2), FIXED_ARRAY(v730, 3),
                     FIXED_ARRAY(v733, 5), FIXED_VALUE(v738), FIXED_ARRAY(v740, 5), FIXED_ARRAY(v760, 2), FIXED_VALUE(v768),
                     FIXED_ARRAY(v772, 17), FIXED_VALUE(v792), FIXED_ARRAY(v796, 5), FIXED_RECORD(v816), FIXED_ARRAY(v852, 24),
                     FIXED_RECORD(v948))
    };

    struct TableGame3Record8168
    {
        QUORAX_STRUCT(TableGame3Record8168, "", "TableGame3Record8168")
        TableGame3List36 v0;
        TableGame3Record968 v7200;
        FIXED_LAYOUT(TableGame3Record8168, FIXED_RECORD(v0), FIXED_RECORD(v7200))
    };

    struct TableGame3Entry40
    {
        QUORAX_STRUCT(TableGame3Entry40, "", "TableGame3Entry40")
        ByteValues v0;
        Int32Values v20;
        int32_t v36;
        FIXED_LAYOUT(TableGame3Entry40, FIXED_ARRAY(v0, 17), FIXED_ARRAY(v20, 4), FIXED_VALUE(v36))
    };

    struct TableGame3Record8004
    {
        QUORAX_STRUCT(TableGame3Record8004, "", "TableGame3Record8004")
        static constexpr int32_t kEntryCount = 200;
        Ref<Array<TableGame3Entry40>> v0;
        int32_t v8000;
        FIXED_LAYOUT(TableGame3Record8004, FIXED_RECORDS(v0, kEntryCount), FIXED_VALUE(v8000))
    };

    struct TableGame3Record3404
    {
        QUORAX_STRUCT(TableGame3Record3404, "", "TableGame3Record3404")
        ByteValues v0;
        int32_t v3400;
        FIXED_LAYOUT(TableGame3Record3404, FIXED_ARRAY(v0, 3400), FIXED_VALUE(v3400))
    };

    struct TableGame3Seat40
    {
        QUORAX_STRUCT(TableGame3Seat40, "", "TableGame3Seat40")
        uint8_t v0;
        Int32Values v4, v20;
        uint8_t v36;
        FIXED_LAYOUT(TableGame3Seat40, FIXED_VALUE(v0), FIXED_ARRAY(v4, 4), FIXED_ARRAY(v20, 4), FIXED_VALUE(v36))
    };

    struct TableGame3Record244
    {
        QUORAX_STRUCT(TableGame3Record244, "", "TableGame3Record244")
        static constexpr int32_t kSeatCount = 5;
        int32_t v0;
        Ref<Array<TableGame3Seat40>> v4;
        Int32Values v204, v220;
        int32_t v236;
        uint8_t v240;
        FIXED_LAYOUT(TableGame3Record244, FIXED_VALUE(v0), FIXED_RECORDS(v4, kSeatCount), FIXED_ARRAY(v204, 4), FIXED_ARRAY(v220, 4),
                     FIXED_VALUE(v236), FIXED_VALUE(v240))
    };

    struct TableGame3Record88
    {
        QUORAX_STRUCT(TableGame3Record88, "", "TableGame3Record88")
        int32_t v0, v4, v8;
        ByteValues v12, v37, v42;
        Int32Values v48, v64;
        int32_t v80, v84;
        FIXED_LAYOUT(TableGame3Record88, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_ARRAY(v12, 25), FIXED_ARRAY(v37, 5),
                     FIXED_ARRAY(v42, 4), FIXED_ARRAY(v48, 4), FIXED_ARRAY(v64, 4), FIXED_VALUE(v80), FIXED_VALUE(v84))
    };

    struct TableGame3Record80
    {
        QUORAX_STRUCT(TableGame3Record80, "", "TableGame3Record80")
        static constexpr int32_t kSeatCount = 4;
        static TableGame3Record80 Create();  // the game's constructor: its four arrays made
        uint8_t v0;
        Int32Values v4;
        uint8_t v20;
        Int32Values v24, v40, v56;
        int32_t v72;
        uint8_t v76;
        FIXED_LAYOUT(TableGame3Record80, FIXED_VALUE(v0), FIXED_ARRAY(v4, kSeatCount), FIXED_VALUE(v20), FIXED_ARRAY(v24, kSeatCount),
                     FIXED_ARRAY(v40, kSeatCount), FIXED_ARRAY(v56, kSeatCount), FIXED_VALUE(v72), FIXED_VALUE(v76))
    };

    struct TableGame3Record64
    {
        QUORAX_STRUCT(TableGame3Record64, "", "TableGame3Record64")
        Int32Values v0, v16;
        int32_t v32;
        ByteValues v36;
        uint8_t v60;
        FIXED_LAYOUT(TableGame3Record64, FIXED_ARRAY(v0, 4), FIXED_ARRAY(v16, 4), FIXED_VALUE(v32), FIXED_ARRAY(v36, 24), FIXED_VALUE(v60))
    };

    struct TableGame3Entry136
    {
        QUORAX_STRUCT(TableGame3Entry136, "", "TableGame3Entry136")
        int32_t v0;
        ByteValues v4;
        Int32Values v24, v40;
        ByteValues v68, v75, v85;
        Int32Values v92;
        int32_t v100;
        uint8_t v104;
        Int32Values v108;
        ByteValues v124, v126;
        FIXED_LAYOUT(TableGame3Entry136, FIXED_VALUE(v0), FIXED_ARRAY(v4, 17), FIXED_ARRAY(v24, 4), FIXED_ARRAY(v40, 7), FIXED_ARRAY(v68, 7),
                     FIXED_ARRAY(v75, 10), FIXED_ARRAY(v85, 5), FIXED_ARRAY(v92, 2), FIXED_VALUE(v100), FIXED_VALUE(v104),
                     FIXED_ARRAY(v108, 4), FIXED_ARRAY(v124, 2), FIXED_ARRAY(v126, 9))
    };

    struct TableGame3List136
    {
        QUORAX_STRUCT(TableGame3List136, "", "TableGame3List136")
        static constexpr int32_t kEntryCount = 200;
        Ref<Array<TableGame3Entry136>> v0;
        FIXED_LAYOUT(TableGame3List136, FIXED_RECORDS(v0, kEntryCount))
    };

    struct TableGame3Record28168
    {
        QUORAX_STRUCT(TableGame3Record28168, "", "TableGame3Record28168")
        TableGame3List136 v0;
        TableGame3Record968 v27200;
        FIXED_LAYOUT(TableGame3Record28168, FIXED_RECORD(v0), FIXED_RECORD(v27200))
    };

    struct TableGame3Record48
    {
        QUORAX_STRUCT(TableGame3Record48, "", "TableGame3Record48")
        Ref<Array<Int32Pair>> v0;
        FIXED_LAYOUT(TableGame3Record48, FIXED_RECORDS(v0, 6))
    };

    struct TableGame3Record44
    {
        QUORAX_STRUCT(TableGame3Record44, "", "TableGame3Record44")
        uint8_t v0, v1;
        int32_t v4;
        uint8_t v8;
        Int32Values v12;
        int32_t v28, v32, v36;
        uint8_t v40, v41;
        FIXED_LAYOUT(TableGame3Record44, FIXED_VALUE(v0), FIXED_VALUE(v1), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_ARRAY(v12, 4),
                     FIXED_VALUE(v28), FIXED_VALUE(v32), FIXED_VALUE(v36), FIXED_VALUE(v40), FIXED_VALUE(v41))
    };

    static_assert(records::LayoutOf<TableGame3Entry36>::kSize == 36);
    static_assert(records::LayoutOf<TableGame3List36>::kSize == 7200);
    static_assert(records::LayoutOf<TableGame3Pair36>::kSize == 36);
    static_assert(records::LayoutOf<TableGame3Quint>::kSize == 20);
    static_assert(records::LayoutOf<TableGame3Record968>::kSize == 968);
    static_assert(records::LayoutOf<TableGame3Record968>::OffsetOf("v409") == 409);
    static_assert(records::LayoutOf<TableGame3Record968>::OffsetOf("v740") == 740);
    static_assert(records::LayoutOf<TableGame3Record968>::OffsetOf("v816") == 816);
    static_assert(records::LayoutOf<TableGame3Record968>::OffsetOf("v948") == 948);
    static_assert(records::LayoutOf<TableGame3Record8168>::kSize == 8168);
    static_assert(records::LayoutOf<TableGame3Record8168>::OffsetOf("v7200") == 7200);
    static_assert(records::LayoutOf<TableGame3Entry40>::kSize == 40);
    static_assert(records::LayoutOf<TableGame3Record8004>::kSize == 8004);
    static_assert(records::LayoutOf<TableGame3Record3404>::kSize == 3404);
    static_assert(records::LayoutOf<TableGame3Seat40>::kSize == 40);
    static_assert(records::LayoutOf<TableGame3Record244>::kSize == 244);
    static_assert(records::LayoutOf<TableGame3Record244>::OffsetOf("v204") == 204);
    static_assert(records::LayoutOf<TableGame3Record88>::kSize == 88);
    static_assert(records::LayoutOf<TableGame3Record88>::OffsetOf("v48") == 48);
    static_assert(records::LayoutOf<TableGame3Record80>::kSize == 80);
    static_assert(records::LayoutOf<TableGame3Record80>::OffsetOf("v76") == 76);
    static_assert(records::LayoutOf<TableGame3Record64>::kSize == 64);
    static_assert(records::LayoutOf<TableGame3Entry136>::kSize == 136);
    static_assert(records::LayoutOf<TableGame3Entry136>::OffsetOf("v92") == 92);
    static_assert(records::LayoutOf<TableGame3Entry136>::OffsetOf("v126") == 126);
    static_assert(records::LayoutOf<TableGame3List136>::kSize == 27200);
    static_assert(records::LayoutOf<TableGame3Record28168>::kSize == 28168);
    static_assert(records::LayoutOf<TableGame3Record28168>::OffsetOf("v27200") == 27200);
    static_assert(records::LayoutOf<TableGame3Record48>::kSize == 48);
    static_assert(records::LayoutOf<TableGame3Record44>::kSize == 44);
    static_assert(records::LayoutOf<TableGame3Record44>::OffsetOf("v41") == 41);
}
