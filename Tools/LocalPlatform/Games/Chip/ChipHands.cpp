#include "Tools/LocalPlatform/Games/Chip/ChipHands.h"

#include <algorithm>

namespace chiphost
{
    namespace
    {
        constexpr int kRanks = 13;
        constexpr int kAce = 12;
        constexpr int kFive = 3;

        // The hand's highest card as (strength, suit), folded into one number.
        int HighestCard(const Hand& hand)
        {
            int best = -1;
            for (int card : hand)
                best = std::max(best, StrengthOf(card) * 4 + SuitOf(card));
            return best;
        }
    }

    int SuitOf(int card) { return (card - 1) / kRanks; }
    int StrengthOf(int card) { return ((card - 1) % kRanks + kRanks - 1) % kRanks; }

    HandType TypeOf(const Hand& hand)
    {
        int counts[kRanks] = {};
        bool flush = true;
        for (int card : hand)
        {
            ++counts[StrengthOf(card)];
            flush = flush && SuitOf(card) == SuitOf(hand[0]);
        }
        int pairs = 0, threes = 0, fours = 0, singles = 0;
        for (int c : counts)
        {
            pairs += c == 2;
            threes += c == 3;
            fours += c == 4;
            singles += c == 1;
        }
        bool straight = false;
        if (singles == 5)
        {
            int low = 0;
            while (counts[low] == 0)
                ++low;
            straight = low + 4 < kRanks;
            for (int r = low; straight && r <= low + 4; ++r)
                straight = counts[r] == 1;
            // The ace below the two: ace, two, three, four, five.
            straight = straight || (counts[kAce] == 1 && counts[0] == 1 && counts[1] == 1 && counts[2] == 1 && counts[kFive] == 1);
        }
        if (straight && flush)
            return kStraightFlush;
        if (fours == 1)
            return kFourOfAKind;
        if (threes == 1 && pairs == 1)
            return kFullHouse;
        if (flush)
            return kFlush;
        if (straight)
            return kStraight;
        if (threes == 1)
            return kThreeOfAKind;
        if (pairs == 2)
            return kTwoPairs;
        if (pairs == 1)
            return kPair;
        return kHighCard;
    }

    int CompareHands(const Hand& a, const Hand& b)
    {
        const int ta = TypeOf(a), tb = TypeOf(b);
        if (ta != tb)
            return ta - tb;
        return HighestCard(a) - HighestCard(b);
    }
}
