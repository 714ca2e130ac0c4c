// The landlord game's combination judge and beat rule, as tables of cases written from the
// game's rules: plays as weights (three to king 2..12, ace 13, two 20, jokers 99 and 100).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Landlord/LandlordCards.h"

namespace landlord_cards_tests
{
    using namespace landlordhost;

    // The gap between the ace at 13 and the two at 20 keeps a two from continuing a run, while the
    // jokers at 99 and 100 are neighbours and can stand together as one group.
    constexpr int A = kWeightAce, T2 = kWeightTwo, SJ = kWeightSmallJoker, BJ = kWeightBigJoker;
    // Weights of the ranks three to king.
    constexpr int c3 = 2, c4 = 3, c5 = 4, c6 = 5, c7 = 6, c8 = 7, c9 = 8, c10 = 9, cJ = 10, cQ = 11, cK = 12;

    // The seats belong to the case because they choose the rules as well as the decks: the same
    // cards can be a play with three seats and none with four.
    struct ClassifyCase
    {
        const char* name;
        int seats;
        std::vector<int> weights;
        int type;
    };

    TEST(LandlordCardsTest, EveryCombinationTypeForThreeAndFourSeats)
    {
        // One type covers several lengths: kSingleOrStraight is one card or a run of five or more,
        // and kPairs is one pair or a run of three or more. Four cards in a row or two
        // neighbouring pairs therefore give kNoCombo. With four seats the small and big joker
        // together are no play, and a triple takes a pair but not a single.
        const ClassifyCase cases[] = {
            {"single", 3, {c9}, kSingleOrStraight},
            {"single joker", 3, {BJ}, kSingleOrStraight},
            {"straight 3-7", 3, {c3, c4, c5, c6, c7}, kSingleOrStraight},
            {"straight 10-A", 3, {c10, cJ, cQ, cK, A}, kSingleOrStraight},
            {"straight 3-6 is too short", 3, {c3, c4, c5, c6}, kNoCombo},
            {"a two never ends a straight", 3, {cJ, cQ, cK, A, T2}, kNoCombo},
            {"a gap breaks a straight", 3, {c3, c4, c5, c7, c8}, kNoCombo},
            {"pair", 3, {c8, c8}, kPairs},
            {"two consecutive pairs are no play", 3, {c3, c3, c4, c4}, kNoCombo},
            {"three consecutive pairs", 3, {c3, c3, c4, c4, c5, c5}, kPairs},
            {"pairs of a king and an ace run", 3, {cQ, cQ, cK, cK, A, A}, kPairs},
            {"two different cards", 3, {c3, c4}, kNoCombo},
            {"triple", 3, {c7, c7, c7}, kTriples},
            {"two consecutive triples", 3, {c3, c3, c3, c4, c4, c4}, kTriples},
            {"triple with one", 3, {c7, c7, c7, c3}, kTripleWithOne},
            {"triple with a pair", 3, {c7, c7, c7, c3, c3}, kTripleWithOne},
            {"triple with two singles", 3, {c7, c7, c7, c3, c4}, kNoCombo},
            {"bomb", 3, {c5, c5, c5, c5}, kBombClass},
            {"rocket", 3, {SJ, BJ}, kBombClass},
            {"rocket with a third card", 3, {SJ, BJ, c3}, kNoCombo},
            {"four with two singles", 3, {c3, c3, c3, c3, c5, c6}, kFourWithTwo},
            {"four with a pair", 3, {c3, c3, c3, c3, c5, c5}, kFourWithTwo},
            {"four with two pairs", 3, {c3, c3, c3, c3, c5, c5, c6, c6}, kFourWithTwo},
            {"four with a single is no play", 3, {c3, c3, c3, c3, c5}, kNoCombo},
            {"two triples with two singles", 3, {c3, c3, c3, c4, c4, c4, c5, c6}, kTriplesWithWings},
            {"two triples with two pairs", 3, {c3, c3, c3, c4, c4, c4, c5, c5, c6, c6}, kTriplesWithWings},
            {"two triples with one pair as the singles", 3, {c3, c3, c3, c4, c4, c4, c9, c9}, kTriplesWithWings},
            {"three triples with three singles", 3, {c8, c8, c8, c9, c9, c9, c10, c10, c10, c3, c5, A}, kTriplesWithWings},
            {"triples apart do not fly", 3, {c3, c3, c3, c5, c5, c5, c7, c8}, kNoCombo},
            {"two triples with one single short", 3, {c3, c3, c3, c4, c4, c4, c5}, kNoCombo},
            {"five of a kind is no bomb with three seats", 3, {c5, c5, c5, c5, c5}, kNoCombo},
            // Four seats, two decks.
            {"four jokers", 4, {SJ, SJ, BJ, BJ}, kBombClass},
            {"a pair of small jokers", 4, {SJ, SJ}, kPairs},
            {"the two different jokers are no play", 4, {SJ, BJ}, kNoCombo},
            {"three jokers", 4, {SJ, SJ, BJ}, kNoCombo},
            {"triple with one is no play", 4, {c7, c7, c7, c3}, kNoCombo},
            {"triple with a pair", 4, {c7, c7, c7, c3, c3}, kTripleWithOne},
            {"four of a kind", 4, {c9, c9, c9, c9}, kBombClass},
            {"eight of a kind", 4, {c9, c9, c9, c9, c9, c9, c9, c9}, kBombClass},
            {"four with two is no play", 4, {c3, c3, c3, c3, c5, c6}, kNoCombo},
            {"a straight", 4, {c3, c4, c5, c6, c7, c8}, kSingleOrStraight},
            {"two triples with two singles", 4, {c3, c3, c3, c4, c4, c4, c5, c6}, kTriplesWithWings},
        };
        // Only the type is compared here; the weights and lengths that decide between two plays of
        // one type are covered by the beat cases below. The seats go into the message because some
        // names appear for both tables.
        for (const ClassifyCase& c : cases)
            EXPECT_EQ(Classify(c.weights, c.seats).type, c.type) << c.name << " (" << c.seats << " seats)";
    }

    struct BeatCase
    {
        const char* name;
        int seats;
        std::vector<int> play;
        std::vector<int> last;
        bool beats;
    };

    // Two ordinary plays compare only when type and shape agree, and then by their lowest main
    // card; a bomb cuts across the types.
    TEST(LandlordCardsTest, EachTypesBeatsAndNonBeats)
    {
        // The attached cards do not count: 4-4-4-5-5-5 with two threes beats 3-3-3-4-4-4 with an
        // ace and a two, as the triples start at weight 3 against 2. With four seats the size of a
        // bomb comes before its weight, so five sevens beat four eights, and the four jokers stand
        // above even eight twos.
        const BeatCase cases[] = {
            {"higher single", 3, {c10}, {c9}, true},
            {"equal single", 3, {c9}, {c9}, false},
            {"lower single", 3, {c8}, {c9}, false},
            {"two over ace", 3, {T2}, {A}, true},
            {"joker over two", 3, {SJ}, {T2}, true},
            {"big over small joker", 3, {BJ}, {SJ}, true},
            {"straights of one length by their lowest", 3, {c4, c5, c6, c7, c8}, {c3, c4, c5, c6, c7}, true},
            {"a lower straight", 3, {c3, c4, c5, c6, c7}, {c4, c5, c6, c7, c8}, false},
            {"straights of other lengths never", 3, {c5, c6, c7, c8, c9, c10}, {c3, c4, c5, c6, c7}, false},
            {"higher pair", 3, {cJ, cJ}, {c10, c10}, true},
            {"a pair on a single", 3, {cJ, cJ}, {c10}, false},
            {"higher pair run", 3, {c4, c4, c5, c5, c6, c6}, {c3, c3, c4, c4, c5, c5}, true},
            {"higher triple", 3, {c8, c8, c8}, {c7, c7, c7}, true},
            {"triple with one by its triple", 3, {c8, c8, c8, c3}, {c7, c7, c7, A}, true},
            {"triple with one on triple with a pair", 3, {c8, c8, c8, c3}, {c7, c7, c7, c4, c4}, false},
            {"four with two by its four", 3, {c6, c6, c6, c6, c3, c4}, {c5, c5, c5, c5, A, T2}, true},
            {"wings by their triples", 3, {c4, c4, c4, c5, c5, c5, c3, c3}, {c3, c3, c3, c4, c4, c4, A, T2}, true},
            {"a bomb on a single", 3, {c3, c3, c3, c3}, {BJ}, true},
            {"a bomb on a long straight", 3, {c3, c3, c3, c3}, {c3, c4, c5, c6, c7, c8, c9, c10, cJ, cQ, cK, A}, true},
            {"a bomb on a triple", 3, {c3, c3, c3, c3}, {A, A, A}, true},
            {"higher bomb", 3, {c6, c6, c6, c6}, {c5, c5, c5, c5}, true},
            {"lower bomb", 3, {c4, c4, c4, c4}, {c5, c5, c5, c5}, false},
            {"rocket on a bomb of twos", 3, {SJ, BJ}, {T2, T2, T2, T2}, true},
            {"a bomb on the rocket", 3, {T2, T2, T2, T2}, {SJ, BJ}, false},
            {"four with two on a bomb", 3, {c6, c6, c6, c6, c3, c4}, {c5, c5, c5, c5}, false},
            {"a bomb on four with two", 3, {c4, c4, c4, c4}, {c5, c5, c5, c5, c6, c7}, true},
            // Four seats.
            {"five sevens on four eights", 4, {c7, c7, c7, c7, c7}, {c8, c8, c8, c8}, true},
            {"four eights on five sevens", 4, {c8, c8, c8, c8}, {c7, c7, c7, c7, c7}, false},
            {"eight of a kind on the four jokers", 4, {c3, c3, c3, c3, c3, c3, c3, c3}, {SJ, SJ, BJ, BJ}, false},
            {"the four jokers on eight of a kind", 4, {SJ, SJ, BJ, BJ}, {T2, T2, T2, T2, T2, T2, T2, T2}, true},
            {"big joker pair on small joker pair", 4, {BJ, BJ}, {SJ, SJ}, true},
            {"six on six by weight", 4, {c9, c9, c9, c9, c9, c9}, {c8, c8, c8, c8, c8, c8}, true},
        };
        for (const BeatCase& c : cases)
        {
            const Combo play = Classify(c.play, c.seats), last = Classify(c.last, c.seats);
            // Both plays must be valid before they are compared. Otherwise a case that expects
            // false could pass merely because its cards were misjudged as no play.
            ASSERT_TRUE(play.Valid() && last.Valid()) << c.name;
            EXPECT_EQ(Beats(play, last), c.beats) << c.name;
        }
    }

    // Classify is given the weights after the wild cards have been replaced, so a play with wild
    // cards is judged like a natural one, and four equal weights are a full bomb.
    TEST(LandlordCardsTest, WildCardsAreJudgedOnWhatTheyStandFor)
    {
        // Two wild cards (say of rank J) standing for 7: a pair of 7s beats a pair of 6s.
        const Combo wildPair = Classify({c7, c7}, 3);
        EXPECT_TRUE(Beats(wildPair, Classify({c6, c6}, 3)));
        // Three natural 9s and a wild card standing for 9 are a bomb, and beat a triple of aces.
        const Combo wildBomb = Classify({c9, c9, c9, c9}, 3);
        EXPECT_EQ(wildBomb.type, kBombClass);
        EXPECT_TRUE(Beats(wildBomb, Classify({A, A, A}, 3)));
        // Only ordinary ranks can be stood for.
        for (int w : {c3, cK, A, T2})
            EXPECT_TRUE(OrdinaryWeight(w)) << w;
        // The rejected values lie on both sides of each allowed stretch: 0 and 1 below the three,
        // 14 and 19 between the ace and the two, 21 just above the two, and then the jokers.
        for (int w : {0, 1, 14, 19, 21, SJ, BJ})
            EXPECT_FALSE(OrdinaryWeight(w)) << w;
    }

    // A group reads as copies of each rank, number of ranks in a row, and lowest weight. The
    // vectors are compared whole, so the order of the groups is checked too.
    TEST(LandlordCardsTest, GroupsMergeConsecutiveEqualCountsAndKeepTwosAndJokersApart)
    {
        // One copy each of five ranks starting at the three.
        EXPECT_EQ(GroupsOf({c3, c4, c5, c6, c7}), (std::vector<Group>{{1, 5, c3}}));
        // The king and the ace merge into a run of two, but the two stays a group of its own and
        // comes before them.
        EXPECT_EQ(GroupsOf({cK, A, T2}), (std::vector<Group>{{1, 1, T2}, {1, 2, cK}}));
        EXPECT_EQ(GroupsOf({SJ, BJ}), (std::vector<Group>{{1, 2, SJ}}));
        // Neighbouring ranks merge only when their counts are equal: the threes and fours become
        // one group of two triples, and the nine stays apart.
        EXPECT_EQ(GroupsOf({c3, c3, c3, c4, c4, c4, c9}), (std::vector<Group>{{1, 1, c9}, {3, 2, c3}}));
    }

    // The total size together with two sampled counts shows that a second deck repeats the cards
    // of the first.
    TEST(LandlordCardsTest, DecksHoldEveryCardOnceADeck)
    {
        for (int seats : {3, 4})
        {
            const Layout layout = LayoutFor(seats);
            const std::vector<Card> deck = MakeDeck(layout.decks);
            ASSERT_EQ((int)deck.size(), 54 * layout.decks);
            // The dealt cards and the bottom must use up the deck exactly: 17 * 3 + 3 = 54 with
            // one deck, and 25 * 4 + 8 = 108 with two.
            EXPECT_EQ(layout.perSeat * seats + layout.bottom, (int)deck.size());
            int jokers = 0, threesOfSuit0 = 0;
            for (const Card& c : deck)
            {
                // A true comparison adds 1, so these two lines count the jokers and the copies of
                // one particular card, rank number 2 in suit 0.
                jokers += c.weight > kJokerAbove;
                threesOfSuit0 += c.rank == 2 && c.suit == 0;
                // In a fresh deck the tag equals the suit on every card, the jokers included.
                EXPECT_EQ(c.tag, c.suit);
                EXPECT_EQ(c.weight, WeightOfRank(c.rank));
            }
            EXPECT_EQ(jokers, 2 * layout.decks);
            EXPECT_EQ(threesOfSuit0, layout.decks);
        }
        EXPECT_EQ(LayoutFor(3).perSeat, 17);
        EXPECT_EQ(LayoutFor(3).bottom, 3);
        EXPECT_EQ(LayoutFor(4).perSeat, 25);
        EXPECT_EQ(LayoutFor(4).bottom, 8);
    }

    // The outcome is filled by position: seats, landlord's seat, whether the landlord won, bid,
    // bombs, spring, and number of doubles. The score has one entry per seat, in seat order.
    struct ScoreCase
    {
        const char* name;
        HandOutcome outcome;
        std::vector<int64_t> score;
    };

    // Each bomb, a spring and each double multiply the bid by two, giving what one farmer wins or
    // loses; the landlord's figure is that amount times the number of farmers, with the opposite
    // sign.
    TEST(LandlordCardsTest, TheScoreTakesBidBombsSpringAndDoubles)
    {
        // In the case with everything, the bid of 3 is doubled for one bomb, the spring and one
        // double: 3 * 2 * 2 * 2 = 24. Each of the two farmers loses 24 and the landlord in seat 1
        // wins 48. In the case with four seats, 2 * 2 = 4 goes to each of three farmers and the
        // landlord pays 12.
        const ScoreCase cases[] = {
            {"landlord wins at 1", {3, 0, true, 1, 0, false, 0}, {2, -1, -1}},
            {"landlord loses at 3", {3, 1, false, 3, 0, false, 0}, {3, -6, 3}},
            {"two bombs", {3, 2, true, 2, 2, false, 0}, {-8, -8, 16}},
            {"a spring", {3, 0, true, 3, 0, true, 0}, {12, -6, -6}},
            {"a double by two seats", {3, 0, false, 1, 0, false, 2}, {-8, 4, 4}},
            {"everything", {3, 1, true, 3, 1, true, 1}, {-24, 48, -24}},
            {"four seats", {4, 3, false, 2, 1, false, 0}, {4, 4, 4, -12}},
        };
        for (const ScoreCase& c : cases)
        {
            const std::vector<int64_t> score = ScoreHand(c.outcome);
            EXPECT_EQ(score, c.score) << c.name;
            int64_t sum = 0;
            for (int64_t v : score)
                sum += v;
            // The landlord's figure balances the farmers' together, so a hand neither makes nor
            // loses coins.
            EXPECT_EQ(sum, 0) << c.name;
        }
    }
}
