#pragma once
// [SECTION] The line texts of the rule sets of games 1, 3 and 9, chosen once. A pair is
// (on, off).

#include <stdint.h>

namespace game::room_rule_set_texts
{
    inline constexpr const char* kSet9CountUnit = " players";
    inline constexpr const char* kSet9A[] = { "Open seats", "Fixed seats" };
    inline constexpr const char* kSet9Switches[] = { "Double start", "Bonus rounds", "Quick play" };  // B, C, D

    inline constexpr const char* kSet3A = "Wild tiles";
    inline constexpr const char* kSet3E[] = { "Self-draw only", "Any win" };
    inline constexpr const char* kSet3B[] = { "Flowers in", "No flowers" };
    inline constexpr const char* kSet3G = "Honours in";
    inline constexpr const char* kSet3H[] = { "Winds count", "Winds do not count" };
    inline constexpr const char* kSet3NoG = "No honours";
    inline constexpr const char* kSet3F[] = { "Claims allowed", "No claims" };
    inline constexpr const char* kSet3C[] = { "Doubles on", "Doubles off" };
    inline constexpr const char* kSet3D[] = { "Time limit", "No time limit" };

    inline constexpr const char* kSet1A = "Bonus hands";
    inline constexpr const char* kSet1B[] = { "High stakes", "Low stakes" };
}
