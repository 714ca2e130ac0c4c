#pragma once
// [SECTION] The rule texts of RoomRuleRecord (the room rules of game type 22), chosen once.

namespace game::room_rule_record_texts
{
    inline constexpr const char* kValueA[] = { "轮流当地主", "叫分当地主" };  // A = 0, 1
    inline constexpr const char* kValueB[] = { "炸弹不限", "最多1个炸弹", "最多2个炸弹", "最多3个炸弹",
                                               "最多4个炸弹" };  // B = 0 to 4
    // Flags 1 to 3 while A is not 0, and while it is.
    inline constexpr const char* kFlagsWithA[] = { "加倍", "明牌", "春天翻倍" };
    inline constexpr const char* kFlagsWithoutA[] = { "无人叫分重新发牌", "显示最后一手", "王牌作癞子" };
}
