#pragma once
// The fixed texts of the table's deal, draw, discard and claim coroutines: sound names.

namespace game::play_texts
{
    constexpr const char* kDealStartSound = "deal_start";
    constexpr const char* kMeldSound = "meld";
    constexpr const char* kWinSound = "win";
    constexpr const char* kRevealSound = "hands_revealed";
    constexpr const char* kCountSound = "coins";
    constexpr const char* kScoreLog = "MahjongTable: final score ";
    constexpr const char* kRevealUnsetLog = "MahjongTable: the result reveal ended without marking itself done";
}
