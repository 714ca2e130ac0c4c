#pragma once
// [SECTION] The texts of a room tier's item (RoomTierItem), chosen once.

#include <stdint.h>

namespace game::room_tier_texts
{
    // The tier's picture: the hall's sprite prefix, this text, the level, the suffix.
    inline constexpr const char* kPictureText = "tier_";
    inline constexpr const char* kPictureSuffix = "_bg";
    inline constexpr int32_t kPictureKind = 3;  // a sprite, as the other item visuals load it
    inline constexpr const char* kRangeSeparator = " - ";
    inline constexpr const char* kOpenEndedSuffix = " and up";  // a top room without an upper bound
}
