#pragma once
// [SECTION] The deployment's fixed texts and values that the data tables, the resource
// service, the game components and the round state compare, build paths from or look up
// (plain constants: the data-folder builder and the tests share them).
//   The data tables' path parts and absent-key text are the data-table format's own.

#include <stdint.h>

#include "Game/Common/baseFun/DataTableFormat.h"

namespace game::deployment
{
    // Data tables: folder + kTableSeparator + n + kTableSuffix; a missing key reads kAbsentKey.
    inline constexpr const char* kTableSeparator = data_table::kSeparator;
    inline constexpr const char* kTableSuffix = data_table::kSuffix;
    inline constexpr const char* kAbsentKey = data_table::kFallbackText;
}

namespace game::deployment
{
    // The round state's dice: the candidate faces the third pair's total is split by, and the
    // levelled log's prefix for a wall start found from the first pair.
    inline constexpr int32_t kDiceSplitCount = 6;
    inline constexpr int32_t kDiceSplitTable[kDiceSplitCount] = { 3, 4, 2, 5, 1, 6 };
    inline constexpr const char* kWallStartLogPrefix = "round state: wall start ";
}
