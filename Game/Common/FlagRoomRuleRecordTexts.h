#pragma once
// [SECTION] The rule texts of FlagRoomRuleRecord (the room rules of game type 24), chosen once.

namespace game::flag_room_rule_record_texts
{
    inline constexpr const char* kValueA[] = { "Two players", "Three players", "Four players" };  // A = 0 to 2
    inline constexpr const char* kValueB[] = { "Base score 1", "Base score 2", "Base score 5" };  // B = 0 to 2
    inline constexpr const char* kFlags[] = { "Bombs count", "Straights of pairs", "Three with two", "Four with two",
                                              "Cards counted", "Last card warned", "Spades three starts", "Passing allowed",
                                              "Quick game" };  // flags 1 to 9
}
