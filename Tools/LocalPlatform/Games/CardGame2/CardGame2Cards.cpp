/*
 * Turns card codes into faces, ranks, suits and points, and judges plays and bonus groups by rank.
 * Rank and suit both go through the face, so the three packs fall together there. A hand's codes
 * become a per-rank table first, and the bonus count works from that table alone. Nothing here
 * keeps state.
 */
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Cards.h"

namespace cardgame2host
{
    namespace
    {
        constexpr int kRanksPerSuit = 13;
        constexpr int kFivePoints = 5, kTenPoints = 10;
        constexpr int kFive = 5, kTen = 10, kKing = 13;
        // A face's place in its suit from the ace: 0 the ace, 1 the two, 2 the three ...
        constexpr int kPlaceOfTwo = 1;
    }

    int FaceOf(int code)
    {
        // Codes 54, 108 and 162 leave remainder 0, though they are the big jokers.
        const int face = code % kFacesPerPack;
        return face == 0 ? kBigJokerFace : face;
    }

    int RankOf(int code)
    {
        if (code < 1)
            return 0;
        const int face = FaceOf(code);
        if (face == kSmallJokerFace)
            return kSmallJokerRank;
        if (face == kBigJokerFace)
            return kBigJokerRank;
        // Face 13 has place 12 and becomes rank 13; face 14 starts the next suit at place 0, an
        // ace.
        const int place = (face - 1) % kRanksPerSuit;
        if (place == 0)
            return kAceRank;
        if (place == kPlaceOfTwo)
            return kTwoRank;
        return place + 1;
    }

    uint8_t SuitOf(int code)
    {
        const int face = FaceOf(code);
        return face >= kSmallJokerFace ? kJokerSuit : (uint8_t)((face - 1) / kRanksPerSuit);
    }

    int PointsOf(int rank)
    {
        if (rank == kFive)
            return kFivePoints;
        return rank == kTen || rank == kKing ? kTenPoints : 0;
    }

    bool Beats(const Play& play, const Play& toBeat)
    {
        if (play.count < 1)
            return false;
        if (toBeat.count < 1)
            return true;
        const bool bomb = play.count >= kBombSize, onBomb = toBeat.count >= kBombSize;
        if (bomb && !onBomb)
            return true;
        if (bomb && play.count > toBeat.count)
            return true;
        // A smaller bomb facing a larger one ends here and fails on the count.
        return play.count == toBeat.count && play.rank > toBeat.rank;
    }

    std::vector<int> RankCounts(const std::vector<int>& codes)
    {
        std::vector<int> counts(kRankSlots, 0);
        // Codes below 1 are counted in slot 0, which BonusGroups doesn't read.
        for (int code : codes)
            ++counts[(size_t)RankOf(code)];
        return counts;
    }

    int BonusGroups(const std::vector<int>& rankCounts)
    {
        int groups = 0;
        for (int r = kLowestRank; r <= kTwoRank; ++r)
            if (rankCounts[(size_t)r] >= kBonusColumn)
                ++groups;
        // Jokers give one group at most: three of each kind make six, and still one group.
        const int small = rankCounts[kSmallJokerRank], big = rankCounts[kBigJokerRank];
        if (small + big >= kJokersInOneColumn)
            ++groups;
        else if (small >= kJokerBonusOfAKind || big >= kJokerBonusOfAKind)
            ++groups;
        return groups;
    }
}
