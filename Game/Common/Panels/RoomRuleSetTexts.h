#pragma once
// [SECTION] The line texts of the rule sets of games 1, 3 and 9, chosen once. A pair is
// (on, off).

#include <stdint.h>

namespace game::room_rule_set_texts
{
    inline constexpr const char* kSet9CountUnit = " 人";
    inline constexpr const char* kSet9A[] = { "自由座位", "固定座位" };
    inline constexpr const char* kSet9Switches[] = { "开局翻倍", "加赛局", "快速玩法" };  // B, C, D

    inline constexpr const char* kSet3A = "癞子";
    inline constexpr const char* kSet3E[] = { "只准自摸", "可以点炮" };
    inline constexpr const char* kSet3B[] = { "带花牌", "不带花牌" };
    inline constexpr const char* kSet3G = "带字牌";
    inline constexpr const char* kSet3H[] = { "风牌计分", "风牌不计分" };
    inline constexpr const char* kSet3NoG = "不带字牌";
    inline constexpr const char* kSet3F[] = { "可以吃碰", "不可吃碰" };
    inline constexpr const char* kSet3C[] = { "开启翻倍", "关闭翻倍" };
    inline constexpr const char* kSet3D[] = { "限时", "不限时" };

    inline constexpr const char* kSet1A = "奖励牌型";
    inline constexpr const char* kSet1B[] = { "高倍率", "低倍率" };
}
