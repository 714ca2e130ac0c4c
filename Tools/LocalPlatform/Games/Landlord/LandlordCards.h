#pragma once
// [SECTION] The landlord game's cards on the host: decks, the combination judge, the beat rule
// and the hand's score, written from the game's rules.
//   - A card: rank 0 ace, 1 two, 2..12 three to king, 13 small joker, 14 big joker; suits 0..3
//     (the jokers suit 0); tag = suit, or -1 for a card of the round's wild rank.
//   - Weights order everything: three to king 2..12, ace 13, two 20, jokers 99 and 100. The gap
//     keeps the two out of every run; above 90 is a joker.
//   - Three seats play one deck (17 each, 3 bottom cards), four seats two (25 each, 8 bottom).
//   - A wild card stands for any ordinary rank (a weight of 2..13 or 20): a play is judged on
//     the weights its cards stand for, so a bomb holding wild cards is a bomb like any other.
//   - Combination types: 0 bomb class (four of a kind; four to eight of a kind with four seats;
//     the two jokers with three seats, all four with four), 1 single or straight of five or
//     more, 2 pair or three or more consecutive pairs, 3 triple or consecutive triples,
//     4 triple with one card (three seats) or with a pair, 5 four with two singles, a pair or
//     two pairs (three seats), 6 consecutive triples with one card or one pair per triple.

#include <stdint.h>

#include <string>
#include <vector>

namespace landlordhost
{
    inline constexpr int kRankAce = 0;
    inline constexpr int kRankTwo = 1;
    inline constexpr int kRankKing = 12;
    inline constexpr int kRankSmallJoker = 13;
    inline constexpr int kRankBigJoker = 14;
    inline constexpr int kOrdinaryRanks = 13;
    inline constexpr int kSuits = 4;
    inline constexpr int kWildTag = -1;

    inline constexpr int kWeightAce = 13;
    inline constexpr int kWeightTwo = 20;
    inline constexpr int kWeightSmallJoker = 99;
    inline constexpr int kWeightBigJoker = 100;
    inline constexpr int kJokerAbove = 90;  // weights above it are jokers
    inline constexpr int kTwoAbove = 19;    // weights above it are twos and jokers

    enum ComboType : int
    {
        kNoCombo = -1,
        kBombClass = 0,
        kSingleOrStraight = 1,
        kPairs = 2,
        kTriples = 3,
        kTripleWithOne = 4,
        kFourWithTwo = 5,
        kTriplesWithWings = 6,
    };

    struct Card
    {
        int rank = 0;
        int suit = 0;
        int weight = 0;
        int tag = 0;

        bool Wild() const { return tag == kWildTag; }
        bool operator==(const Card& o) const { return rank == o.rank && suit == o.suit && weight == o.weight && tag == o.tag; }
    };

    int WeightOfRank(int rank);
    // The rank a weight names (the inverse of WeightOfRank; -1 for no rank).
    int RankOfWeight(int weight);
    // An ordinary weight: one a wild card may stand for.
    bool OrdinaryWeight(int weight);

    struct Layout
    {
        int decks = 1;
        int perSeat = 17;
        int bottom = 3;
    };
    Layout LayoutFor(int seats);

    // Every card of `decks` decks: per deck the 13 ranks by 4 suits, then the two jokers.
    std::vector<Card> MakeDeck(int decks);

    // A run of equal counts over consecutive weights: `run` weights from `weight` up.
    struct Group
    {
        int count = 0;
        int run = 0;
        int weight = 0;
        bool operator==(const Group& o) const { return count == o.count && run == o.run && weight == o.weight; }
    };

    // A classified play: its type, its cards' count and its groups, highest weights first.
    struct Combo
    {
        int type = kNoCombo;
        int cards = 0;
        std::vector<Group> groups;

        bool Valid() const { return type != kNoCombo; }
        int FirstWeight() const { return groups.empty() ? -1 : groups.front().weight; }
        // The first group with the most cards per weight.
        int MainWeight() const;
    };

    // The groups of a set of weights: distinct weights highest first, consecutive ones with
    // equal counts merged.
    std::vector<Group> GroupsOf(const std::vector<int>& weights);
    Combo Classify(const std::vector<int>& weights, int seats);
    // Whether `play` beats `last`; both classified.
    bool Beats(const Combo& play, const Combo& last);

    std::vector<int> WeightsOf(const std::vector<Card>& cards);

    // The hand's score in units of the base: base x bid x 2 per bomb x 2 for a spring x 2 per
    // double, paid between the landlord and each farmer. Seats from 0.
    struct HandOutcome
    {
        int seats = 3;
        int landlord = 0;
        bool landlordWon = false;
        int bid = 1;
        int bombs = 0;
        bool spring = false;
        int doubles = 0;
    };
    // What each farmer pays or is paid.
    int64_t FarmerAmount(const HandOutcome& outcome);
    std::vector<int64_t> ScoreHand(const HandOutcome& outcome);

    std::string CardText(const Card& card);  // for the log: "rank/suit"
}
