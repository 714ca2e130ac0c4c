/*
 * Ranks five-card hands under two sets of rules that share one card numbering from 1 to 52. Each
 * set first turns a hand into a numeric type, then splits equal types by the highest card, folded
 * with its suit into one number. The first set puts the ace on top, the banker game puts it at the
 * bottom, so their helpers cannot be exchanged. No state is kept and calls need no order, but card
 * values are not range-checked: callers pass real cards, not the 0 of an unseen one.
 */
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
            // Four times the strength leaves room for a suit of 0 to 3, so suit matters only
            // between equal strengths: the two of suit 3 gives 3, the three of suit 0 gives 4.
            int best = -1;
            for (int card : hand)
                best = std::max(best, StrengthOf(card) * 4 + SuitOf(card));
            return best;
        }
    }

    int SuitOf(int card) { return (card - 1) / kRanks; }
    // Adding twelve modulo thirteen moves the ace from first to last: card 1 gives 12, card 2
    // gives 0, card 13 gives 11.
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
        // A rank lands in at most one of these tallies, so a full house counts as one three and
        // one pair.
        int pairs = 0, threes = 0, fours = 0, singles = 0;
        for (int c : counts)
        {
            pairs += c == 2;
            threes += c == 3;
            fours += c == 4;
            singles += c == 1;
        }
        bool straight = false;
        // A straight needs five different ranks; this also guarantees that the search for the
        // lowest one ends.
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
        // Tested from the strongest type down: a straight flush would also pass the flush and
        // straight tests below.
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
        // The rank of the pair or triple itself is not weighed: twos with an ace beat kings with a
        // queen.
        return HighestCard(a) - HighestCard(b);
    }

    // [SECTION] The banker game
    namespace
    {
        constexpr int kTenPoints = 10;
        constexpr int kJack = 11;

        int RankOf(int card) { return (card - 1) % kRanks + 1; }  // 1 the ace .. 13 the king
        int PointsOf(int card) { return std::min(RankOf(card), kTenPoints); }

        int BullOfPoints(const int* points, int n)
        {
            int total = 0;
            for (int i = 0; i < n; ++i)
                total += points[i];
            int best = kNoBull;
            // Whichever three cards make a multiple of ten, the other two leave the total modulo
            // ten, so all such triples agree. Points 10, 10, 10, 3, 4 total 37 and give bull 7.
            for (int a = 0; a < n; ++a)
                for (int b = a + 1; b < n; ++b)
                    for (int c = b + 1; c < n; ++c)
                        if ((points[a] + points[b] + points[c]) % kTenPoints == 0)
                        {
                            const int rest = (total - points[a] - points[b] - points[c]) % kTenPoints;
                            // A rest of 0 has to become 10, since 0 already means no bull.
                            best = std::max(best, rest == 0 ? (int)kBullBull : rest);
                        }
            return best;
        }

        // Kings high, aces low: the banker game's card order.
        int BullHighest(const Hand& hand)
        {
            int best = -1;
            for (int card : hand)
                best = std::max(best, RankOf(card) * 4 + SuitOf(card));
            return best;
        }
    }

    int BullTypeOf(const Hand& hand)
    {
        int counts[kRanks + 1] = {};
        int faces = 0, tens = 0;
        int points[5];
        for (size_t i = 0; i < hand.size(); ++i)
        {
            const int rank = RankOf(hand[i]);
            ++counts[rank];
            faces += rank >= kJack ? 1 : 0;
            tens += rank == kTenPoints ? 1 : 0;
            points[i] = PointsOf(hand[i]);
        }
        // Comes before the flowers because it outranks them: four kings and a queen are also five
        // faces, yet must give 13.
        for (int c : counts)
            if (c == 4)
                return kBullFour;
        if (faces == 5)
            return kFiveFlowers;
        if (faces == 4 && tens == 1)
            return kFourFlowers;
        return BullOfPoints(points, 5);
    }

    int BullOfFour(const int (&cards)[4])
    {
        // The fifth card unknown, counted as a ten (it changes no sum modulo ten).
        int points[5] = {PointsOf(cards[0]), PointsOf(cards[1]), PointsOf(cards[2]), PointsOf(cards[3]), kTenPoints};
        // The ten may itself join the triple: 4, 6, 3, 2 make 20 with it and leave 5. Flowers and
        // four of a kind are not looked for, so the result stays within 0 to 10.
        return BullOfPoints(points, 5);
    }

    int BullMultiple(int type)
    {
        if (type >= kFourFlowers)
            return 5;
        if (type == kBullBull)
            return 4;
        if (type == 9)
            return 3;
        return type >= 7 ? 2 : 1;
    }

    int CompareBullHands(const Hand& a, const Hand& b)
    {
        const int ta = BullTypeOf(a), tb = BullTypeOf(b);
        if (ta != tb)
            return ta - tb;
        // Only the sign carries meaning, not the size of the difference.
        return BullHighest(a) - BullHighest(b);
    }
}
