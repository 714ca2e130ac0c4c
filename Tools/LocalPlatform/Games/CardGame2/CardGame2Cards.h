#pragma once
// [SECTION] Card game 2's cards on the host: three 54-card packs, codes 1..162. A code's face
// is code % 54 (0 read as 54): faces 1..52 by suit (diamonds, clubs, hearts, spades) and rank
// from the ace, 53 the small joker, 54 the big one. Ranks compare plainly: 3..10, jack 11,
// queen 12, king 13, ace 14, two 16, small joker 18, big joker 19.
//   - A play is one to any number of cards of one rank; four or more are a bomb. On the lead
//     anything goes; otherwise a play beats the one to beat with as many cards and a higher
//     rank, a bomb beats any play of fewer than four cards, and a bomb of more cards any
//     smaller bomb.
//   - Points: fives 5, tens and kings 10 (300 in the three packs).
//   - A bonus group, paid at the deal: seven or more cards of one plain rank; of the jokers, a
//     hand of four or more (they lie in one column) or of three of one kind.

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace cardgame2host
{
    inline constexpr int kFacesPerPack = 54;
    inline constexpr int kPacks = 3;
    inline constexpr int kSmallJokerFace = 53;
    inline constexpr int kBigJokerFace = 54;
    inline constexpr int kLowestRank = 3;
    inline constexpr int kAceRank = 14;
    inline constexpr int kTwoRank = 16;
    inline constexpr int kSmallJokerRank = 18;
    inline constexpr int kBigJokerRank = 19;
    inline constexpr int kRankSlots = kBigJokerRank + 1;  // per-rank counts, indexed by rank
    inline constexpr int kBombSize = 4;
    inline constexpr int kBonusColumn = 7;
    inline constexpr int kJokerBonusOfAKind = 3;
    inline constexpr int kJokersInOneColumn = 4;
    inline constexpr uint8_t kJokerSuit = 4;

    int FaceOf(int code);
    int RankOf(int code);  // 0 for no card (a code below 1)
    uint8_t SuitOf(int code);
    int PointsOf(int rank);

    struct Play
    {
        int count = 0;  // 0: none (the trick is open)
        int rank = 0;
    };
    // Whether `play` (count > 0) may go on `toBeat` (count 0: a lead).
    bool Beats(const Play& play, const Play& toBeat);
    // A hand's per-rank counts (kRankSlots entries) from its codes.
    std::vector<int> RankCounts(const std::vector<int>& codes);
    int BonusGroups(const std::vector<int>& rankCounts);
}
