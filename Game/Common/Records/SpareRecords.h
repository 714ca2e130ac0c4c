#pragma once
// [SECTION] The fixed-layout records no game of the client sends, receives or initialises,
// under their catalogue names (fields named by their offset; an 8-byte run of scalars is
// two 32-bit values, an "8-byte value" an Int32Pair, a run of 4-byte bools an array of
// 32-bit values). They are descriptions only; their layouts keep the converter's alignment
// rules honest. Layout rules: FixedLayout.h.
//   - The twelve-slot family: card table game 3's records with 12 32-bit values where those
//     have 4. WideTablePair36 and WideTableRecord3404 are game 3's layouts.
//   - The spare records. SpareNameRecordB is SpareNameRecordA's layout, SparePlayerRecord108 and
//     SpareTextRecord208 the AI card table's PlayInfo and NoteBlock, SpareDeckTable card
//     table game 1's 54-entry table. SpareFlagRecord20 is the family's one user of the
//     one-byte bool (bytes 16-18, any non-zero reads true and is written as 1).

#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Common/Records/TableGame1Records.h"
#include "Game/Common/Records/TableGame3Records.h"

namespace game
{
    // [SECTION] The twelve-slot family
    struct WideTableEntry148
    {
        QUORAX_STRUCT(WideTableEntry148, "", "WideTableEntry148")
        int32_t v0;
        ByteValues v4;
        Int32Values v24, v72;
        ByteValues v100, v107, v117;
        Int32Values v124;
        int32_t v132;
        ByteValues v136, v138;
        FIXED_LAYOUT(WideTableEntry148, FIXED_VALUE(v0), FIXED_ARRAY(v4, 17), FIXED_ARRAY(v24, 12), FIXED_ARRAY(v72, 7), FIXED_ARRAY(v100, 7),
                     FIXED_ARRAY(v107, 10), FIXED_ARRAY(v117, 5), FIXED_ARRAY(v124, 2), FIXED_VALUE(v132), FIXED_ARRAY(v136, 2),
                     FIXED_ARRAY(v138, 9))
    };

    struct WideTableList148
    {
        QUORAX_STRUCT(WideTableList148, "", "WideTableList148")
        Ref<Array<WideTableEntry148>> v0;
        FIXED_LAYOUT(WideTableList148, FIXED_RECORDS(v0, 200))
    };

    struct WideTableSeat44
    {
        QUORAX_STRUCT(WideTableSeat44, "", "WideTableSeat44")
        ByteValues v0;
        Ref<Array<Int32Pair>> v4;
        uint8_t v36, v37, v38, v39, v40, v41;
        FIXED_LAYOUT(WideTableSeat44, FIXED_ARRAY(v0, 2), FIXED_RECORDS(v4, 4), FIXED_VALUE(v36), FIXED_VALUE(v37), FIXED_VALUE(v38),
                     FIXED_VALUE(v39), FIXED_VALUE(v40), FIXED_VALUE(v41))
    };

    using WideTablePair36 = TableGame3Pair36;

    struct WideTableRecord328
    {
        QUORAX_STRUCT(WideTableRecord328, "", "WideTableRecord328")
        uint8_t v0;
        int32_t v4, v8;
        Ref<Array<WideTableSeat44>> v12;
        Int32Values v188, v200;
        ByteValues v212;
        int32_t v216;
        uint8_t v220, v221;
        ByteValues v222;
        Int32Values v228;
        ByteValues v244, v246, v249;
        uint8_t v254;
        Int32Values v256, v276;
        int32_t v284, v288;
        WideTablePair36 v292;
        FIXED_LAYOUT(WideTableRecord328, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_RECORDS(v12, 4), FIXED_ARRAY(v188, 3),
                     FIXED_ARRAY(v200, 3), FIXED_ARRAY(v212, 3), FIXED_VALUE(v216), FIXED_VALUE(v220), FIXED_VALUE(v221), FIXED_ARRAY(v222, 3),
                     FIXED_ARRAY(v228, 4), FIXED_ARRAY(v244, 2), FIXED_ARRAY(v246, 3), FIXED_ARRAY(v249, 5), FIXED_VALUE(v254),
                     FIXED_ARRAY(v256, 5), FIXED_ARRAY(v276, 2), FIXED_VALUE(v284), FIXED_VALUE(v288), FIXED_RECORD(v292))
    };

    struct WideTableRecord29928
    {
        QUORAX_STRUCT(WideTableRecord29928, "", "WideTableRecord29928")
        WideTableList148 v0;
        WideTableRecord328 v29600;
        FIXED_LAYOUT(WideTableRecord29928, FIXED_RECORD(v0), FIXED_RECORD(v29600))
    };

    struct WideTableEntry68
    {
        QUORAX_STRUCT(WideTableEntry68, "", "WideTableEntry68")
        Int32Values v0, v48;
        ByteValues v60;
        FIXED_LAYOUT(WideTableEntry68, FIXED_ARRAY(v0, 12), FIXED_ARRAY(v48, 3), FIXED_ARRAY(v60, 5))
    };

    struct WideTableList68
    {
        QUORAX_STRUCT(WideTableList68, "", "WideTableList68")
        Ref<Array<WideTableEntry68>> v0;
        FIXED_LAYOUT(WideTableList68, FIXED_RECORDS(v0, 200))
    };

    struct WideTableRecord13928
    {
        QUORAX_STRUCT(WideTableRecord13928, "", "WideTableRecord13928")
        WideTableList68 v0;
        WideTableRecord328 v13600;
        FIXED_LAYOUT(WideTableRecord13928, FIXED_RECORD(v0), FIXED_RECORD(v13600))
    };

    struct WideTableEntry72
    {
        QUORAX_STRUCT(WideTableEntry72, "", "WideTableEntry72")
        ByteValues v0;
        Int32Values v20;
        int32_t v68;
        FIXED_LAYOUT(WideTableEntry72, FIXED_ARRAY(v0, 17), FIXED_ARRAY(v20, 12), FIXED_VALUE(v68))
    };

    struct WideTableRecord14404
    {
        QUORAX_STRUCT(WideTableRecord14404, "", "WideTableRecord14404")
        Ref<Array<WideTableEntry72>> v0;
        int32_t v14400;
        FIXED_LAYOUT(WideTableRecord14404, FIXED_RECORDS(v0, 200), FIXED_VALUE(v14400))
    };

    using WideTableRecord3404 = TableGame3Record3404;

    struct WideTableRecord32
    {
        QUORAX_STRUCT(WideTableRecord32, "", "WideTableRecord32")
        Int32Values v0, v12;
        int32_t v24;
        uint8_t v28;
        FIXED_LAYOUT(WideTableRecord32, FIXED_ARRAY(v0, 3), FIXED_ARRAY(v12, 3), FIXED_VALUE(v24), FIXED_VALUE(v28))
    };

    struct WideTableRecord112
    {
        QUORAX_STRUCT(WideTableRecord112, "", "WideTableRecord112")
        uint8_t v0;
        int32_t v4;
        Int32Values v8, v56, v68, v80, v92;
        int32_t v104, v108;
        FIXED_LAYOUT(WideTableRecord112, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_ARRAY(v8, 12), FIXED_ARRAY(v56, 3), FIXED_ARRAY(v68, 3),
                     FIXED_ARRAY(v80, 3), FIXED_ARRAY(v92, 3), FIXED_VALUE(v104), FIXED_VALUE(v108))
    };

    struct WideTableRecord108
    {
        QUORAX_STRUCT(WideTableRecord108, "", "WideTableRecord108")
        uint8_t v0;
        int32_t v4;
        Int32Values v8, v56, v68, v80, v92;
        int32_t v104;
        FIXED_LAYOUT(WideTableRecord108, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_ARRAY(v8, 12), FIXED_ARRAY(v56, 3), FIXED_ARRAY(v68, 3),
                     FIXED_ARRAY(v80, 3), FIXED_ARRAY(v92, 3), FIXED_VALUE(v104))
    };

    // [SECTION] The spare records
    struct SpareRecord500
    {
        QUORAX_STRUCT(SpareRecord500, "", "SpareRecord500")
        bool v0, v4, v8, v12, v16, v20, v24;
        int32_t v28, v32, v36, v40, v44, v48, v52, v56, v60, v64, v68, v72, v76, v80, v84, v88, v92, v96, v100, v104, v108, v112, v116;
        uint8_t v120;
        int32_t v124, v128, v132, v136, v140, v144, v148, v152, v156, v160, v164, v168;
        Int32Values v172, v192, v212, v312, v332, v352;
        ByteValues v372, v377;
        Int32Values v384, v404, v424, v444, v480;
        FIXED_LAYOUT(SpareRecord500, FIXED_BOOL32(v0), FIXED_BOOL32(v4), FIXED_BOOL32(v8), FIXED_BOOL32(v12), FIXED_BOOL32(v16),
                     FIXED_BOOL32(v20), FIXED_BOOL32(v24), FIXED_VALUE(v28), FIXED_VALUE(v32), FIXED_VALUE(v36), FIXED_VALUE(v40),
                     FIXED_VALUE(v44), FIXED_VALUE(v48), FIXED_VALUE(v52), FIXED_VALUE(v56), FIXED_VALUE(v60), FIXED_VALUE(v64),
                     FIXED_VALUE(v68), FIXED_VALUE(v72), FIXED_VALUE(v76), FIXED_VALUE(v80), FIXED_VALUE(v84), FIXED_VALUE(v88),
                     FIXED_VALUE(v92), FIXED_VALUE(v96), FIXED_VALUE(v100), FIXED_VALUE(v104), FIXED_VALUE(v108), FIXED_VALUE(v112),
                     FIXED_VALUE(v116), FIXED_VALUE(v120), FIXED_VALUE(v124), FIXED_VALUE(v128), FIXED_VALUE(v132), FIXED_VALUE(v136),
                     FIXED_VALUE(v140), FIXED_VALUE(v144), FIXED_VALUE(v148), FIXED_VALUE(v152), FIXED_VALUE(v156), FIXED_VALUE(v160),
                     FIXED_VALUE(v164), FIXED_VALUE(v168), FIXED_ARRAY(v172, 5), FIXED_ARRAY(v192, 5), FIXED_ARRAY(v212, 25),
                     FIXED_ARRAY(v312, 5), FIXED_ARRAY(v332, 5), FIXED_ARRAY(v352, 5), FIXED_ARRAY(v372, 5), FIXED_ARRAY(v377, 5),
                     FIXED_ARRAY(v384, 5), FIXED_ARRAY(v404, 5), FIXED_ARRAY(v424, 5), FIXED_ARRAY(v444, 9), FIXED_ARRAY(v480, 5))
    };

    using SpareDeckTable = TableGame1ADeckTable;

    struct SpareRecord1148
    {
        QUORAX_STRUCT(SpareRecord1148, "", "SpareRecord1148")
        SpareRecord500 v0;
        SpareDeckTable v500;
        FIXED_LAYOUT(SpareRecord1148, FIXED_RECORD(v0), FIXED_RECORD(v500))
    };

    struct SpareNameRecord120
    {
        QUORAX_STRUCT(SpareNameRecord120, "", "SpareNameRecord120")
        int32_t v0, v4, v8;
        Ref<System::String> v12;
        uint8_t v112, v113, v114, v115, v116;
        FIXED_LAYOUT(SpareNameRecord120, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_TEXT(v12, 100), FIXED_VALUE(v112),
                     FIXED_VALUE(v113), FIXED_VALUE(v114), FIXED_VALUE(v115), FIXED_VALUE(v116))
    };

    struct SpareNameRecordA
    {
        QUORAX_STRUCT(SpareNameRecordA, "", "SpareNameRecordA")
        int32_t v0, v4, v8;
        Ref<System::String> v12;
        FIXED_LAYOUT(SpareNameRecordA, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_TEXT(v12, 100))
    };
    using SpareNameRecordB = SpareNameRecordA;

    // The AI card table's play and note layouts.
    using SparePlayerRecord108 = aicard::PlayInfo;
    using SpareTextRecord208 = aicard::NoteBlock;

    struct SpareTriple7B
    {
        QUORAX_STRUCT(SpareTriple7B, "", "SpareTriple7B")
        uint8_t v0, v1, v2;
        ByteValues v3;
        uint8_t v6;
        FIXED_LAYOUT(SpareTriple7B, FIXED_VALUE(v0), FIXED_VALUE(v1), FIXED_VALUE(v2), FIXED_ARRAY(v3, 3), FIXED_VALUE(v6))
    };

    struct SpareEntry6
    {
        QUORAX_STRUCT(SpareEntry6, "", "SpareEntry6")
        ByteValues v0;
        uint8_t v5;
        FIXED_LAYOUT(SpareEntry6, FIXED_ARRAY(v0, 5), FIXED_VALUE(v5))
    };

    struct SpareSeat84
    {
        QUORAX_STRUCT(SpareSeat84, "", "SpareSeat84")
        uint8_t v0, v1, v2;
        Int32Values v4;
        ByteValues v24;
        Int32Values v32;
        Ref<Array<SpareEntry6>> v52;
        FIXED_LAYOUT(SpareSeat84, FIXED_VALUE(v0), FIXED_VALUE(v1), FIXED_VALUE(v2), FIXED_ARRAY(v4, 5), FIXED_ARRAY(v24, 5),
                     FIXED_ARRAY(v32, 5), FIXED_RECORDS(v52, 5))
    };

    struct SpareRecord1844
    {
        QUORAX_STRUCT(SpareRecord1844, "", "SpareRecord1844")
        Ref<Array<SpareSeat84>> v0;
        ByteValues v1680, v1760, v1840;
        FIXED_LAYOUT(SpareRecord1844, FIXED_RECORDS(v0, 20), FIXED_ARRAY(v1680, 80), FIXED_ARRAY(v1760, 80), FIXED_ARRAY(v1840, 4))
    };

    struct SpareRecord1888
    {
        QUORAX_STRUCT(SpareRecord1888, "", "SpareRecord1888")
        SpareTriple7B v0;
        uint8_t v7, v8;
        SpareRecord1844 v12;
        int32_t v1856, v1860, v1864;
        ByteValues v1868;
        FIXED_LAYOUT(SpareRecord1888, FIXED_RECORD(v0), FIXED_VALUE(v7), FIXED_VALUE(v8), FIXED_RECORD(v12), FIXED_VALUE(v1856),
                     FIXED_VALUE(v1860), FIXED_VALUE(v1864), FIXED_ARRAY(v1868, 20))
    };

    struct SpareFlagRecord16
    {
        QUORAX_STRUCT(SpareFlagRecord16, "", "SpareFlagRecord16")
        int32_t v0;
        bool v4, v8, v12;
        FIXED_LAYOUT(SpareFlagRecord16, FIXED_VALUE(v0), FIXED_BOOL32(v4), FIXED_BOOL32(v8), FIXED_BOOL32(v12))
    };

    struct SpareFlagRecord20
    {
        QUORAX_STRUCT(SpareFlagRecord20, "", "SpareFlagRecord20")
        uint8_t v0;
        int32_t v4, v8, v12;
        bool v16, v17, v18;
        FIXED_LAYOUT(SpareFlagRecord20, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_VALUE(v12), FIXED_BOOL8(v16),
                     FIXED_BOOL8(v17), FIXED_BOOL8(v18))
    };

    static_assert(records::LayoutOf<WideTableEntry148>::kSize == 148 && records::LayoutOf<WideTableEntry148>::OffsetOf("v138") == 138);
    static_assert(records::LayoutOf<WideTableList148>::kSize == 29600);
    static_assert(records::LayoutOf<WideTableSeat44>::kSize == 44 && records::LayoutOf<WideTableSeat44>::OffsetOf("v41") == 41);
    static_assert(records::LayoutOf<WideTableRecord328>::kSize == 328 && records::LayoutOf<WideTableRecord328>::OffsetOf("v188") == 188);
    static_assert(records::LayoutOf<WideTableRecord328>::OffsetOf("v256") == 256 && records::LayoutOf<WideTableRecord328>::OffsetOf("v292") == 292);
    static_assert(records::LayoutOf<WideTableRecord29928>::kSize == 29928 && records::LayoutOf<WideTableRecord29928>::OffsetOf("v29600") == 29600);
    static_assert(records::LayoutOf<WideTableEntry68>::kSize == 68 && records::LayoutOf<WideTableList68>::kSize == 13600);
    static_assert(records::LayoutOf<WideTableRecord13928>::kSize == 13928);
    static_assert(records::LayoutOf<WideTableEntry72>::kSize == 72 && records::LayoutOf<WideTableRecord14404>::kSize == 14404);
    static_assert(records::LayoutOf<WideTableRecord32>::kSize == 32 && records::LayoutOf<WideTableRecord112>::kSize == 112);
    static_assert(records::LayoutOf<WideTableRecord108>::kSize == 108);
    static_assert(records::LayoutOf<SpareRecord500>::kSize == 500 && records::LayoutOf<SpareRecord500>::OffsetOf("v172") == 172);
    static_assert(records::LayoutOf<SpareRecord500>::OffsetOf("v384") == 384 && records::LayoutOf<SpareRecord500>::OffsetOf("v480") == 480);
    static_assert(records::LayoutOf<SpareRecord1148>::kSize == 1148);
    static_assert(records::LayoutOf<SpareNameRecord120>::kSize == 120 && records::LayoutOf<SpareNameRecordA>::kSize == 112);
    static_assert(records::LayoutOf<SpareTriple7B>::kSize == 7 && records::LayoutOf<SpareEntry6>::kSize == 6);
    static_assert(records::LayoutOf<SpareSeat84>::kSize == 84 && records::LayoutOf<SpareSeat84>::OffsetOf("v52") == 52);
    static_assert(records::LayoutOf<SpareRecord1844>::kSize == 1844);
    static_assert(records::LayoutOf<SpareRecord1888>::kSize == 1888 && records::LayoutOf<SpareRecord1888>::OffsetOf("v12") == 12);
    static_assert(records::LayoutOf<SpareRecord1888>::OffsetOf("v1868") == 1868);
    static_assert(records::LayoutOf<SpareFlagRecord16>::kSize == 16);
    static_assert(records::LayoutOf<SpareFlagRecord20>::kSize == 20 && records::LayoutOf<SpareFlagRecord20>::OffsetOf("v18") == 18);
}
