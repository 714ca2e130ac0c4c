#pragma once
// [SECTION] The rule texts of ModeRoomRuleRecord (the room rules of game type 25), chosen once.

namespace game::mode_room_rule_record_texts
{
    inline constexpr const char* kValueD[] = { "Score by cards", "Score by rounds" };  // D = 0, 1
    inline constexpr const char* kModes[] = { "Classic mode", "Doubling mode", "Team mode", "Free mode" };  // mode 0 to 3
    // Flags 1 to 3, shown only while D is 0.
    inline constexpr const char* kFlags[] = { "Bonus for a clean sweep", "Penalty for a lone loser", "Last cards doubled" };
}
