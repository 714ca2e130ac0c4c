#pragma once
// [SECTION] The bull table's hands on the host: points, the hand's code, the card order the
// host sends, the comparison with the banker's hand and the payout's multiple. Cards 1..52 as
// the records carry them (rank value % 13: 1 the ace .. 12, 0 the king; suit (value - 1) / 13).
//   - Points: the ace 1, two to nine their number, the ten and the faces 10.
//   - A bull: three cards whose points sum to a multiple of ten; the other two's points,
//     modulo ten, name it (0: bull-bull).
//   - Codes, the lower the better: 0 five small (every card under five points, ten points at
//     most in all), 1 four of a kind, 2 five flowers (five faces), 3 four flowers (four faces
//     and a ten), 4 bull-bull, 5 bull 9 .. 13 bull 1, 14 no bull. A hand takes its best code.
//   - Order: the host sends each hand with a ten-sum triple as its first three cards when one
//     exists (the client values the first three), the other two after, each part in dealt order.
//   - An area's hand beats the banker's with a lower code; with equal codes the highest card
//     wins (the king high, the ace low), then its suit (the highest suit wins), so two hands
//     of one pack never tie.
//   - Multiple: 5 for codes 0-1, 4 for 2-3, 3 for bull-bull, 2 for bull 7-9, else 1; paid at
//     the winning hand's multiple, whichever side wins.

#include <array>

namespace bullhost
{
    using BullHand = std::array<int, 5>;

    enum BullCode : int
    {
        kFiveSmall = 0,
        kFourOfAKind = 1,
        kFiveFlowers = 2,
        kFourFlowers = 3,
        kBullBull = 4,
        kBullNine = 5,
        kBullOne = 13,
        kNoBull = 14,
    };

    int PointsOf(int card);
    // 1 the ace .. 13 the king.
    int RankOf(int card);
    int SuitOf(int card);
    BullCode CodeOf(const BullHand& hand);
    // The hand as the host sends it: a ten-sum triple first when there is one.
    BullHand InSendingOrder(const BullHand& hand);
    // Positive when a beats b, negative when b beats a, 0 only for the same cards.
    int CompareBull(const BullHand& a, const BullHand& b);
    int MultipleOf(BullCode code);
}
