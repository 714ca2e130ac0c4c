#pragma once
// The landlord game's fixed texts.

#include <stdint.h>

namespace game::landlord::texts
{
    inline constexpr const char* kSeatName = "Player";  // a seat's name until the table names it
}

namespace game::landlord::texts
{
    // The wild-card chooser: the weights shown by name, and the notice before the wild rank.
    inline constexpr int32_t kNamedWeights[] = { 10, 11, 12, 13, 20 };
    inline constexpr const char* kWeightNames[] = { "J", "Q", "K", "A", "2" };
    inline constexpr const char* kWildNotice = "Wild this round: ";
}

namespace game::landlord::texts
{
    // The result panel: the six detail prefixes and the two result clips.
    inline constexpr const char* kMultiplierPrefix = "Bottom cards x";
    inline constexpr const char* kBidPrefix = "Bid: ";
    inline constexpr const char* kBombPrefix = "Bombs x";
    inline constexpr const char* kAmountPartPrefix = "Base: ";
    inline constexpr const char* kSpringPrefix = "Spring: ";
    inline constexpr const char* kAmountPrefix = "Total: ";
    inline constexpr const char* kWinSound = "landlord_win";
    inline constexpr const char* kLoseSound = "landlord_lose";
}
