#pragma once
// [SECTION] The fixed texts of the two-deck (108-card) table's sending, hand layout, card
// images and bidding: log lines, asset names and their parts, the refusal prompt's sound and
// the voice line parts. Card image names use the card's image index + 1.

namespace game::twodeck::texts
{
    // [SECTION] Sending and the play button
    inline constexpr const char* kBurialCountError = "TwoDeckRules: the kitty needs 8 cards, raised: ";
    inline constexpr const char* kRaisedCountInfo = "TwoDeckRules: raised cards: ";
    inline constexpr const char* kPlayCheckInfo = "TwoDeckRules: play allowed: ";

    // [SECTION] Card images, textures and sprites
    inline constexpr const char* kCardSpriteFolder = "twodeck/cards";
    inline constexpr const char* kCardSpritePrefix = "card_";
    inline constexpr const char* kPointCardPrefix = "point_card_";
    inline constexpr const char* kPointCardSuffix = "_s";
    inline constexpr const char* kTexturePrefix = "twodeck/tex_";
    inline constexpr const char* kTextureSuffix = "";

    // [SECTION] Bidding and table requests
    inline constexpr const char* kRaiseBidInfo = "TwoDeckRules: bid choice up";
    inline constexpr const char* kLowerBidInfo = "TwoDeckRules: bid choice down";
    // Multiplier images: 2, 4, anything else.
    inline constexpr const char* kMultiplierDouble = "bid_tier_2";
    inline constexpr const char* kMultiplierQuadruple = "bid_tier_4";
    inline constexpr const char* kMultiplierSingle = "bid_tier_1";
    inline constexpr const char* kBidReachedSound = "snd_twodeck_bid_reached";
    inline constexpr const char* kLeaveVoicePrefix = "voice_leave_";
    inline constexpr const char* kLeaveVoiceSeparator = "_";
    inline constexpr const char* kLeaveVoiceSuffix = "_v";
    inline constexpr const char* kReadyInGameWarning = "TwoDeckRules: ready refused, the game is running";
    inline constexpr const char* kReadyStateError = "TwoDeckRules: ready refused in player state ";
}
