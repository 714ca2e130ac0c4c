#pragma once
// [SECTION] The card-AI exchange record (1608 bytes): the card-AI game's table payload and
// the record the card-AI library takes by reference (CardAiLibrary), so its layout is the
// contract with both. CardAiRecord = CardAiHeader (524 bytes) + CardAiCardList at 524 (a
// 32-bit value, then 54 raw 20-byte entries from 528, one per card of the 54-card deck).
// Fields are named by their offset; an 8-byte run of scalars is two 32-bit values. The
// header's texts hold at most 8, 12, 80, 80 and 199 bytes and their zero; its three arrays
// of three values and the 54 entries are the arrays a short length refuses. Layout rules:
// FixedLayout.h.

#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    using Int16Values = Ref<Array<int16_t>>;

    struct CardAiHeader
    {
        QUORAX_STRUCT(CardAiHeader, "", "CardAiHeader")
        static constexpr int32_t kTripleCount = 3;
        int32_t v0, v4;
        uint8_t v8, v9, v10, v11;
        int16_t v12, v14;
        Ref<System::String> v16;
        int32_t v28, v32;
        Ref<System::String> v36;
        int32_t v52;
        int16_t v56, v58;
        uint8_t v60;
        int32_t v64;
        Ref<System::String> v68;
        int32_t v152, v156, v160;
        int16_t v164;
        int32_t v168;
        uint8_t v172;
        int32_t v176;
        Ref<System::String> v180;
        int32_t v264, v268, v272;
        int16_t v276;
        int32_t v280;
        Int32Values v284;
        Int16Values v296;
        int32_t v304, v308;
        Ref<System::String> v312;
        Int32Values v512;
        FIXED_LAYOUT(CardAiHeader, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_VALUE(v9), FIXED_VALUE(v10), FIXED_VALUE(v11),
                     FIXED_VALUE(v12), FIXED_VALUE(v14), FIXED_TEXT(v16, 9), FIXED_VALUE(v28), FIXED_VALUE(v32), FIXED_TEXT(v36, 13),
                     FIXED_VALUE(v52), FIXED_VALUE(v56), FIXED_VALUE(v58), FIXED_VALUE(v60), FIXED_VALUE(v64), FIXED_TEXT(v68, 81),
                     FIXED_VALUE(v152), FIXED_VALUE(v156), FIXED_VALUE(v160), FIXED_VALUE(v164), FIXED_VALUE(v168), FIXED_VALUE(v172),
                     FIXED_VALUE(v176), FIXED_TEXT(v180, 81), FIXED_VALUE(v264), FIXED_VALUE(v268), FIXED_VALUE(v272), FIXED_VALUE(v276),
                     FIXED_VALUE(v280), FIXED_ARRAY(v284, kTripleCount), FIXED_ARRAY(v296, kTripleCount), FIXED_VALUE(v304),
                     FIXED_VALUE(v308), FIXED_TEXT(v312, 200), FIXED_ARRAY(v512, kTripleCount))
    };

    struct CardAiCardList
    {
        QUORAX_STRUCT(CardAiCardList, "", "CardAiCardList")
        static constexpr int32_t kCardCount = 54;
        int32_t v0;
        Ref<Array<RawEntry20>> v4;
        FIXED_LAYOUT(CardAiCardList, FIXED_VALUE(v0), FIXED_ENTRIES(v4, kCardCount))
    };

    struct CardAiRecord
    {
        QUORAX_STRUCT(CardAiRecord, "", "CardAiRecord")
        CardAiHeader v0;
        CardAiCardList v524;
        FIXED_LAYOUT(CardAiRecord, FIXED_RECORD(v0), FIXED_RECORD(v524))
    };

    static_assert(records::LayoutOf<CardAiHeader>::kSize == 524);
    static_assert(records::LayoutOf<CardAiHeader>::OffsetOf("v16") == 16 && records::LayoutOf<CardAiHeader>::OffsetOf("v36") == 36);
    static_assert(records::LayoutOf<CardAiHeader>::OffsetOf("v68") == 68 && records::LayoutOf<CardAiHeader>::OffsetOf("v180") == 180);
    static_assert(records::LayoutOf<CardAiHeader>::OffsetOf("v168") == 168 && records::LayoutOf<CardAiHeader>::OffsetOf("v280") == 280);
    static_assert(records::LayoutOf<CardAiHeader>::OffsetOf("v304") == 304 && records::LayoutOf<CardAiHeader>::OffsetOf("v312") == 312);
    static_assert(records::LayoutOf<CardAiHeader>::OffsetOf("v512") == 512);
    static_assert(records::LayoutOf<CardAiCardList>::kSize == 1084 && records::LayoutOf<CardAiCardList>::OffsetOf("v4") == 4);
    static_assert(records::LayoutOf<CardAiRecord>::kSize == 1608 && records::LayoutOf<CardAiRecord>::OffsetOf("v524") == 524);
}
