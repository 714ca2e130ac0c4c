#pragma once
// The asset names and error texts of the card face components.

namespace game::card_face_texts
{
    inline constexpr const char* kBadgePrefix = "card_badge_";
    inline constexpr const char* kBadgeSuffix = "";
    // CardImageView's face prefixes: the code-form games pick the first (alternative face)
    // or the second; the others the second (alternative face) or the third.
    inline constexpr const char* kFacePrefixes[3] = { "card_face_b_", "card_face_a_", "card_face_" };
    inline constexpr const char* kFaceSuffix = "";
    inline constexpr const char* kClickSound = "card_click";
    inline constexpr const char* kColorProperty = "_Color";
    inline constexpr const char* kNoTexture = "Card face: no texture ";
}
