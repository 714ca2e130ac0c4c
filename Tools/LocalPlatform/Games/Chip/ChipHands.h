#pragma once
// [SECTION] Five-card hands of the chip table: their types and their order. Card values as the
// records carry them (1..52: suit (value - 1) / 13, rank (value - 1) % 13 from the ace).
//   - Types: 0 high card, 1 pair, 2 two pairs, 3 three of a kind, 4 straight, 5 flush, 6 full
//     house, 7 four of a kind, 8 straight flush. Ranks run from the two up to the ace; a straight
//     may also run from the ace up to the five.
//   - A higher type wins; between hands of one type the highest card wins, then its suit
//     (diamonds lowest, spades highest), so two hands of one pack never tie.

#include <array>

namespace chiphost
{
    using Hand = std::array<int, 5>;

    enum HandType : int
    {
        kHighCard = 0,
        kPair = 1,
        kTwoPairs = 2,
        kThreeOfAKind = 3,
        kStraight = 4,
        kFlush = 5,
        kFullHouse = 6,
        kFourOfAKind = 7,
        kStraightFlush = 8,
    };

    int SuitOf(int card);
    // 0 the two ... 12 the ace.
    int StrengthOf(int card);
    HandType TypeOf(const Hand& hand);
    // Positive when a beats b, negative when b beats a, 0 only for the same cards.
    int CompareHands(const Hand& a, const Hand& b);

    // [SECTION] The banker game's hands (variant B). Points: the ace 1, two to nine their
    // number, ten and the faces 10. A bull is three cards whose points sum to a multiple of ten;
    // the other two's points, modulo ten, name it (0: bull-bull).
    //   0 no bull, 1-9 bull n, 10 bull-bull, 11 four flowers (four faces and a ten), 12 five
    //   flowers (five faces), 13 four of a kind; the higher type wins, then the highest card,
    //   then its suit (kings high, aces low).
    enum BullType : int
    {
        kNoBull = 0,
        kBullBull = 10,
        kFourFlowers = 11,
        kFiveFlowers = 12,
        kBullFour = 13,
    };
    int BullTypeOf(const Hand& hand);
    // The bull of four cards with a fifth of no points modulo ten: what the four promise (a
    // bot's bid).
    int BullOfFour(const int (&cards)[4]);
    // The banker game's multiple of a hand type: 1 up to bull 6, 2 bull 7-8, 3 bull 9, 4
    // bull-bull, 5 the flowers and four of a kind.
    int BullMultiple(int type);
    int CompareBullHands(const Hand& a, const Hand& b);
}
