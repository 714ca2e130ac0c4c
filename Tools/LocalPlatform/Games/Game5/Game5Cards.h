#pragma once
// [SECTION] Card game 5's card rules on the host, from the game's rules text: faces, ranks,
// the grouping of a hand, group levels, the beat test, the can-beat and hint searches, and
// what a play of given ids is.
//   - Ids 1..432 are eight 54-card packs (pack p holds 54 x (p - 1) + 1 .. 54 x p); the face
//     is id mod 54, 0 read as 54: faces 1..52 four suits of 13, 53 the small joker, 54 the big.
//   - The host's ranks: face f of a suit ranks (f - 1) mod 13 + 3 (3..15); the small joker 18,
//     the big 19. Rank 2 stands for a group of merged singles.
//   - A hand's groups (AnalyseHand): cards sorted by rank, one group per rank; a hand of three
//     or more jokers keeps them in one joker group (rank 19 when it holds a big one). With
//     the joker rule, three or more groups of level 1 merge into one of rank 2. Levels come
//     from GroupLevel; a row of 54 entries is ordered by rank + 20 x level.
//   - Levels of 4 and above are bombs: a bomb beats any lower level; otherwise a play beats
//     the one on the table only at the same level with a higher rank.

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace game5host
{
    inline constexpr int kFacesPerPack = 54;
    inline constexpr int kSmallJokerFace = 53;
    inline constexpr int kBigJokerFace = 54;
    inline constexpr int kSmallJokerSuit = 5;
    inline constexpr int kBigJokerSuit = 6;
    inline constexpr int kFacesPerSuit = 13;
    inline constexpr int kLowestFaceRank = 3;
    inline constexpr int kMergedRank = 2;
    inline constexpr int kHighestPlainRank = 16;
    inline constexpr int kSmallJokerRank = 18;
    inline constexpr int kBigJokerRank = 19;
    inline constexpr int kBombLevel = 4;
    inline constexpr int kHighestNonBomb = kBombLevel - 1;
    inline constexpr int kGroupsPerRow = 54;
    inline constexpr int kMostMergedSingles = 20;
    inline constexpr int kLevelWeight = 20;

    int FaceOf(int32_t id);
    int SuitOf(int32_t id);   // 1..4, 5 the small joker, 6 the big
    int RankOf(int32_t id);   // the host's rank of a card
    bool IsJokerRank(int rank);

    // The level of `count` cards of `rank` with `smallJokers` small jokers among them.
    int GroupLevel(int rank, int count, int smallJokers, bool jokerRule);

    struct HandCard
    {
        int32_t id = 0;
        int rank = 0;
    };

    struct CardGroup
    {
        int rank = 0;  // 0: an empty entry
        int level = 0;
        std::vector<int32_t> ids;
        int smallJokers = 0, bigJokers = 0;
        bool merged = false;  // singles merged under the joker rule
        bool Empty() const { return rank == 0; }
    };
    using GroupRow = std::array<CardGroup, kGroupsPerRow>;

    // A seat's unplayed cards (in card-table order) as a row of groups.
    GroupRow AnalyseHand(const std::vector<HandCard>& cards, bool jokerRule, bool descending);

    struct LastPlay
    {
        int level = 0;  // 0: nothing to beat
        int rank = 0;
    };
    bool Beats(int level, int rank, const LastPlay& last);
    // The row (as AnalyseHand left it, strongest first) holds a group that beats the last
    // play; `seated` is room play (the same level only).
    bool CanBeat(const GroupRow& strongestFirst, const LastPlay& last, bool seated);

    struct PlayChoice
    {
        int level = 0, rank = 0, smallJokers = 0;
        std::vector<int32_t> ids;  // empty: a pass
    };
    PlayChoice FindHint(const GroupRow& row, const LastPlay& last);

    // What the ids of a play are among the seat's hand: false for ids not held, repeated, of
    // mixed ranks, or merged singles fewer than the merge needs.
    bool ReadGroup(const std::vector<HandCard>& hand, const std::vector<int32_t>& ids, bool jokerRule, PlayChoice* play);
}
