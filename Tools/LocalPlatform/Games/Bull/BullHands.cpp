/*
 * Scores five-card hands for the bull table, working only on the cards passed in and keeping no
 * state. CodeOf gathers counts over the whole hand and tests the special hands before it looks for
 * a triple. TripleOf serves both CodeOf and InSendingOrder, so a hand is sent with a triple in
 * front exactly when one can be found. CompareBull decides by code first and falls back on
 * TopCard.
 */
#include "Tools/LocalPlatform/Games/Bull/BullHands.h"

#include <stddef.h>

namespace bullhost
{
    namespace
    {
        constexpr int kRanks = 13;
        constexpr int kKing = 13;
        constexpr int kTen = 10;
        constexpr int kFirstFace = 11;
        constexpr int kSmallUnder = 5;   // a five-small card has fewer points
        constexpr int kSmallMost = 10;   // and the five at most this many
        constexpr int kFourSame = 4;
        constexpr int kBullBase = 10;  // a bull's triple and its number count in tens
        constexpr int kSuits = 4;
        constexpr int kHandSize = 5;
        constexpr int kTripleChoices = 10;  // three cards out of five
        // These are the last codes of their payout steps in MultipleOf. Bull 7 has code 14 - 7 =
        // 7, so number and code happen to agree there.
        constexpr int kHighMultipleCode = kFourOfAKind, kFlowersMultipleCode = kFourFlowers, kBullSevenCode = 7;
        constexpr int kTopMultiple = 5, kFlowersMultiple = 4, kBullBullMultiple = 3, kHighBullMultiple = 2;
        // The three-card choices out of five, in the order the host looks for a triple.
        constexpr int kTriples[kTripleChoices][3] = {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 2, 3}, {0, 2, 4},
                                         {0, 3, 4}, {1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}};

        // The first ten-sum triple's index in kTriples, -1 for none.
        int TripleOf(const BullHand& hand)
        {
            for (int t = 0; t < kTripleChoices; ++t)
                if ((PointsOf(hand[kTriples[t][0]]) + PointsOf(hand[kTriples[t][1]]) + PointsOf(hand[kTriples[t][2]])) % kBullBase == 0)
                    return t;
            return -1;
        }

        // The highest card: rank first, then suit.
        int TopCard(const BullHand& hand)
        {
            int top = 0;
            for (int card : hand)
            {
                // Suits run 0..3, so the suit can never outweigh a rank: the king of suit 0 gives
                // 52, the queen of suit 3 gives 51.
                const int key = RankOf(card) * kSuits + SuitOf(card);
                top = key > top ? key : top;
            }
            return top;
        }
    }

    int RankOf(int card)
    {
        const int r = card % kRanks;
        return r == 0 ? kKing : r;
    }
    // One is taken off first so that a king stays in its own suit: 26 gives 25 / 13 = 1, where 26
    // / 13 would give 2.
    int SuitOf(int card) { return (card - 1) / kRanks; }
    int PointsOf(int card)
    {
        const int rank = RankOf(card);
        return rank >= kTen ? kTen : rank;
    }

    BullCode CodeOf(const BullHand& hand)
    {
        int points = 0, faces = 0, tens = 0, mostSmall = 0, sameMost = 0;
        for (int card : hand)
        {
            points += PointsOf(card);
            faces += RankOf(card) >= kFirstFace ? 1 : 0;
            tens += RankOf(card) == kTen ? 1 : 0;
            mostSmall = PointsOf(card) > mostSmall ? PointsOf(card) : mostSmall;
            // The card counts itself, so a lone rank gives 1 and four of a kind gives 4.
            int same = 0;
            for (int other : hand)
                same += RankOf(other) == RankOf(card) ? 1 : 0;
            sameMost = same > sameMost ? same : sameMost;
        }
        // The tests run from best code to worst and the first match wins: four aces and a two are
        // five small, not four of a kind.
        if (mostSmall < kSmallUnder && points <= kSmallMost)
            return kFiveSmall;
        if (sameMost >= kFourSame)
            return kFourOfAKind;
        if (faces == kHandSize)
            return kFiveFlowers;
        if (faces == kHandSize - 1 && tens == 1)
            return kFourFlowers;
        if (TripleOf(hand) < 0)
            return kNoBull;
        // So the whole hand's remainder is that of the other two cards. King, 5, 5, 3, 4 make 27,
        // the rest is 7 and the code 14 - 7 = 7.
        const int rest = points % kBullBase;  // the triple's points are a multiple of ten
        return rest == 0 ? kBullBull : (BullCode)(kNoBull - rest);
    }

    BullHand InSendingOrder(const BullHand& hand)
    {
        const int t = TripleOf(hand);
        if (t < 0)
            return hand;
        BullHand ordered{};
        bool used[kHandSize] = {};
        int at = 0;
        for (int k : kTriples[t])
        {
            ordered[(size_t)at++] = hand[(size_t)k];
            used[k] = true;
        }
        // The unused cards follow in dealt order: with triple {0, 3, 4} the hand goes out as cards
        // 0, 3, 4, 1, 2.
        for (int k = 0; k < kHandSize; ++k)
            if (!used[k])
                ordered[(size_t)at++] = hand[(size_t)k];
        return ordered;
    }

    int CompareBull(const BullHand& a, const BullHand& b)
    {
        const int ca = CodeOf(a), cb = CodeOf(b);
        // The lower code is the better hand, hence the turned sign.
        if (ca != cb)
            return ca < cb ? 1 : -1;
        return TopCard(a) - TopCard(b);
    }

    int MultipleOf(BullCode code)
    {
        // Each test relies on the ones before it having failed, so the order must stay ascending
        // by code.
        if (code <= kHighMultipleCode)
            return kTopMultiple;
        if (code <= kFlowersMultipleCode)
            return kFlowersMultiple;
        if (code == kBullBull)
            return kBullBullMultiple;
        if (code <= kBullSevenCode)
            return kHighBullMultiple;
        return 1;
    }
}
