#pragma once
// The fixed texts of the table's deal, draw, discard and claim coroutines: sound names.

namespace game::play_texts
{
    constexpr const char* kDealStartSound = "deal_start";
    constexpr const char* kMeldSound = "meld";
}
