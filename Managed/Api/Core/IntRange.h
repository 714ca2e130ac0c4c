#pragma once
// [SECTION] MorvaEngine.IntRange: a run of integers by its start and length.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    struct IntRange
    {
        QUORAX_STRUCT(IntRange, "MorvaEngine", "IntRange")
        int32_t start;
        int32_t length;

        IntRange() = default;
        IntRange(int32_t start_, int32_t length_) : start(start_), length(length_) {}

        int32_t get_end() const { return start + length; }  // one past the last
    };
    static_assert(sizeof(IntRange) == 8);
}
