#pragma once
// [SECTION] Card game 1's score of a finished hand, in units of the level's stake. Each loser
// pays the winner one unit per card it still holds, twice that when it played no card (16
// left), nothing when it holds one card; every bomb (and, with two seats, three aces) earns
// its seat 10 units from every other seat. Seats are index + 1; the parts add up to the total
// and every column sums to 0.

#include <stdint.h>

#include <vector>

namespace shedhost
{
    inline constexpr int64_t kBombUnits = 10;
    inline constexpr int kUntouchedFactor = 2;

    struct HandScore
    {
        std::vector<int64_t> cards;  // from the cards left
        std::vector<int64_t> bombs;  // from the bombs played
        std::vector<int64_t> total;
    };

    // cardsLeft and bombs per seat; winner 1-based.
    HandScore ScoreHand(const std::vector<int>& cardsLeft, const std::vector<int>& bombs, int winner);
}
