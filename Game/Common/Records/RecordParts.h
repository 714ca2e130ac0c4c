#pragma once
// [SECTION] The small parts the fixed-layout records share: Int32Pair, the "8-byte value" of
// the field tables (two 32-bit values, so that it aligns at 4), and the raw entries of the
// entry tables, 12, 20 or 32 bytes whose inner division is not part of the conversion (their
// words are plain values, so Marshal copies a table of them byte for byte).

#include "Game/Common/Records/FixedLayout.h"

namespace game
{
    struct Int32Pair
    {
        QUORAX_STRUCT(Int32Pair, "", "Int32Pair")
        int32_t first;
        int32_t second;
        FIXED_LAYOUT(Int32Pair, FIXED_VALUE(first), FIXED_VALUE(second))
    };

    struct RawEntry12
    {
        QUORAX_STRUCT(RawEntry12, "", "RawEntry12")
        int32_t w0, w1, w2;
        FIXED_LAYOUT(RawEntry12, FIXED_VALUE(w0), FIXED_VALUE(w1), FIXED_VALUE(w2))
    };

    struct RawEntry20
    {
        QUORAX_STRUCT(RawEntry20, "", "RawEntry20")
        int32_t w0, w1, w2, w3, w4;
        FIXED_LAYOUT(RawEntry20, FIXED_VALUE(w0), FIXED_VALUE(w1), FIXED_VALUE(w2), FIXED_VALUE(w3), FIXED_VALUE(w4))
    };

    struct RawEntry32
    {
        QUORAX_STRUCT(RawEntry32, "", "RawEntry32")
        int32_t w0, w1, w2, w3, w4, w5, w6, w7;
        FIXED_LAYOUT(RawEntry32, FIXED_VALUE(w0), FIXED_VALUE(w1), FIXED_VALUE(w2), FIXED_VALUE(w3), FIXED_VALUE(w4), FIXED_VALUE(w5),
                     FIXED_VALUE(w6), FIXED_VALUE(w7))
    };

    static_assert(records::LayoutOf<Int32Pair>::kSize == 8 && records::LayoutOf<Int32Pair>::kAlignment == 4);
    static_assert(records::LayoutOf<RawEntry12>::kSize == 12 && records::LayoutOf<RawEntry20>::kSize == 20 &&
                  records::LayoutOf<RawEntry32>::kSize == 32);
}
