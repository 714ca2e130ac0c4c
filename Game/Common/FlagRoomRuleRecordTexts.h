#pragma once
// [SECTION] The rule texts of FlagRoomRuleRecord (the room rules of game type 24), chosen once.

namespace game::flag_room_rule_record_texts
{
    inline constexpr const char* kValueA[] = { "二人", "三人", "四人" };  // A = 0 to 2
    inline constexpr const char* kValueB[] = { "底分1", "底分2", "底分5" };  // B = 0 to 2
    inline constexpr const char* kFlags[] = { "炸弹计分", "连对", "三带二", "四带二",
                                              "记牌", "报单", "黑桃三先出", "可以不出",
                                              "快速局" };  // flags 1 to 9
}
