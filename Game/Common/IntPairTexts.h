#pragma once
// [SECTION] The keys and texts with which IntPair.BindItem draws a pair, chosen once.

#include <stdint.h>

namespace game::int_pair_texts
{
    inline constexpr const char* kIconKey = "pairIcon";      // the picture of kind A
    inline constexpr const char* kAmountKey = "pairAmount";  // the text of amount B
    inline constexpr const char* kNameKey = "pairName";      // the name of kind A
    inline constexpr const char* kIconPrefix = "reward_";
    inline constexpr const char* kIconSuffix = "_icon";
    inline constexpr const char* kAmountPrefix = "x";
    inline constexpr const char* kNames[] = { "金币", "房卡", "钻石" };  // by kind
    inline constexpr int32_t kAssetKind = 3;  // sprites, as the other item visuals load them
}
