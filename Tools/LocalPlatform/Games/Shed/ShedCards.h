#pragma once
// [SECTION] Card game 1 on the host: cards, the deck and the hand types, as the rules read.
//   - A card is 1..54: four suits of 13 in value order diamonds (1..13), clubs, hearts,
//     spades (40..52), then the small and the big joker; 10000 is a face-down card.
//   - Its rank by value mod 13: 0 king (13), 1 ace (14), 2 two (16), 3..12 themselves; the
//     jokers 18 and 19. Ranks 15 and 17 never occur, so no run joins an ace to a two, and runs
//     are of ranks 3 to 14 only.
//   - The deck is 48 cards: no jokers, three twos out (2, 15, 28; the two of spades, 41,
//     stays) and the ace of spades (40) out. Three seats hold 16 each; two seats hold 16 each
//     from the same 48 and 16 stay unseen.
//   - Hand types (their codes travel in the records):
//       1 single, 2 pair, 3 triple with two (5 cards, one rank exactly 3), 4 bomb (a four,
//       alone or with three more cards), 5 straight (5..12 ranks of one each), 6 pair run
//       (2..8 ranks of two each), 7 triple run (10 or 15 cards: 2 or 3 ranks of exactly
//       three, the rest attached), 9 three aces (two seats only).
//     The key rank decides comparisons: the top of a run, the rank of a triple, of a pair, of
//     a single, and of a bomb's four.
//   - A play beats the play before it when both are of one type and card count and its key is
//     higher; a bomb beats any other type, a bomb only a lower bomb; with two seats three aces
//     beat everything and nothing beats them.
//   - A seat that leads may play any hand type, or its last cards as a triple (or a run of
//     triples) short of its attachments.

#include <stdint.h>

#include <string>
#include <vector>

namespace shedhost
{
    inline constexpr int kFaceDown = 10000;
    inline constexpr int kCardValues = 54;
    inline constexpr int kSuitSize = 13;
    inline constexpr int kHandSize = 16;
    inline constexpr int kDeckSize = 48;
    inline constexpr int kSmallJoker = 53;
    inline constexpr int kBigJoker = 54;
    inline constexpr int kThreeOfSpades = 42;

    inline constexpr int kRankThree = 3;
    inline constexpr int kRankKing = 13;
    inline constexpr int kRankAce = 14;
    inline constexpr int kRankTwo = 16;
    inline constexpr int kRankSmallJoker = 18;
    inline constexpr int kRankBigJoker = 19;
    inline constexpr int kRankSlots = 20;  // ranks index 0..19
    inline constexpr int kLowestRunRank = kRankThree;
    inline constexpr int kHighestRunRank = kRankAce;

    // The rank of a card value, or 0 when the value is no card.
    int RankOf(int value);
    // The 48 values of the deck, ascending.
    std::vector<int> DeckValues();
    bool InDeck(int value);

    enum class HandType : uint8_t
    {
        kNone = 0,
        kSingle = 1,
        kPair = 2,
        kTripleWithTwo = 3,
        kBomb = 4,
        kStraight = 5,
        kPairRun = 6,
        kTripleRun = 7,
        kThreeAces = 9,
    };

    struct Hand
    {
        HandType type = HandType::kNone;
        int key = 0;
        int count = 0;
    };

    // Cards counted per rank.
    struct RankCounts
    {
        int n[kRankSlots] = {};
        int total = 0;

        static RankCounts Of(const std::vector<int>& values);
        int Most() const;  // the largest count of any one rank
    };

    // The highest top rank t of a run of `length` neighbouring ranks, all within 3..14, each
    // holding exactly `width` cards; 0 when there is none.
    int RunTop(const RankCounts& counts, int width, int length);
    // The longest run of neighbouring ranks (3..14) holding exactly `width` cards each.
    int LongestRun(const RankCounts& counts, int width);

    Hand Classify(const std::vector<int>& values, bool twoSeats);
    bool Beats(const Hand& play, const Hand& last, bool twoSeats);
    // A lead of all `held` cards the seat has that no hand type names: a triple, or a run of
    // triples, with fewer cards attached than the full five per triple. Its type is the
    // triple's (3) or the run's (7); kNone when the cards are not such a lead.
    Hand LastCardsLead(const std::vector<int>& values, int held);

    // "5/18/31" and back. ParseCardList is false for anything but decimal numbers joined by
    // single '/' (no sign, no blank, no empty part, at most 5 digits each).
    std::string CardListText(const std::vector<int>& values);
    bool ParseCardList(const std::string& text, std::vector<int>* values);
}
