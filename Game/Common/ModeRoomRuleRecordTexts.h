#pragma once
// [SECTION] The rule texts of ModeRoomRuleRecord (the room rules of game type 25), chosen once.

namespace game::mode_room_rule_record_texts
{
    inline constexpr const char* kValueD[] = { "按牌计分", "按局计分" };  // D = 0, 1
    inline constexpr const char* kModes[] = { "经典模式", "加倍模式", "组队模式", "自由模式" };  // mode 0 to 3
    // Flags 1 to 3, shown only while D is 0.
    inline constexpr const char* kFlags[] = { "全胜奖励", "独输惩罚", "尾牌翻倍" };
}
