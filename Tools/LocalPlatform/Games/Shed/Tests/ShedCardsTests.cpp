// Card game 1's cards and hand types on the host, case by case from the game's rules: ranks,
// the 48-card deck, every hand type with its key rank, what beats what, the last-cards lead
// and the card lists a play message carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Shed/ShedCards.h"

namespace shed_cards_tests
{
    using shedhost::Hand;
    using shedhost::HandType;

    // For 1 to 52 the rank is the value modulo 13, with remainder 0 read as 13, 1 as 14 and 2 as
    // 16: 41 % 13 is 2, giving 16, and 52 % 13 is 0, giving 13. Rank 15 is left out, so ace and
    // two are not neighbours by rank. 53 and 54 have ranks 18 and 19, and values outside 1 to 54
    // give 0.
    TEST(ShedCardsTest, RanksFollowTheValueModuloThirteen)
    {
        const struct
        {
            int value, rank;
        } cases[] = {{1, 14}, {2, 16}, {3, 3}, {12, 12}, {13, 13}, {14, 14}, {15, 16}, {41, 16}, {42, 3}, {52, 13},
                     {53, 18}, {54, 19}, {0, 0}, {55, 0}, {10000, 0}, {-1, 0}};
        for (const auto& c : cases)
            EXPECT_EQ(shedhost::RankOf(c.value), c.rank) << c.value;
    }

    // The 48 cards are the values 1 to 52 less three twos (2, 15, 28) and one ace (40, as 40 % 13
    // is 1).
    TEST(ShedCardsTest, TheDeckIsFortyEightCardsWithOneTwoAndThreeAces)
    {
        const std::vector<int> deck = shedhost::DeckValues();
        ASSERT_EQ(deck.size(), 48u);
        // A set drops repeats, so a size of 48 here as well proves that no card is dealt twice.
        EXPECT_EQ(std::set<int>(deck.begin(), deck.end()).size(), 48u);
        int twos = 0, aces = 0;
        for (int value : deck)
        {
            EXPECT_GE(value, 1);
            EXPECT_LE(value, 52);
            // The comparison yields 0 or 1, so the sum counts the matching cards. The remainder
            // tells ranks apart without calling RankOf, which keeps this test independent of it.
            twos += value % 13 == 2;
            aces += value % 13 == 1;
        }
        EXPECT_EQ(twos, 1);
        EXPECT_EQ(aces, 3);
        for (int out : {2, 15, 28, 40, 53, 54})
            EXPECT_EQ(std::count(deck.begin(), deck.end(), out), 0) << out;
        EXPECT_EQ(std::count(deck.begin(), deck.end(), 41), 1);  // the two of spades stays
        EXPECT_EQ(std::count(deck.begin(), deck.end(), 42), 1);  // the three of spades
    }

    struct ClassifyCase
    {
        const char* what;
        std::vector<int> cards;
        // Matters in these cases only for three aces: {1, 14, 27} is kThreeAces with two seats and
        // no hand with three.
        bool twoSeats;
        HandType type;
        // For a straight or a run this is the highest rank, so 3-4-5-6-7 has key 7 and 4-4-5-5 has
        // key 5. For a triple with two or a bomb it is the rank of the three or four equal cards,
        // whatever is attached.
        int key;
    };

    // The cases fix the size limits. A straight needs five cards and can reach twelve, from 3 to
    // ace; a pair run starts at two pairs; a bomb is four cards alone or with three more, so 5, 6
    // and 8 cards around a four give no hand. A triple run carries two extra cards per triple: two
    // triples make 10 cards and three make 15. The two never joins a straight, as A-2-3-4-5 shows.
    TEST(ShedCardsTest, ClassifiesEveryHandTypeWithItsKeyRank)
    {
        const ClassifyCase cases[] = {
            {"a single five", {5}, false, HandType::kSingle, 5},
            {"the two", {41}, false, HandType::kSingle, 16},
            {"a pair of fives", {5, 18}, false, HandType::kPair, 5},
            {"two ranks", {5, 6}, false, HandType::kNone, 0},
            {"three aces, three seats", {1, 14, 27}, false, HandType::kNone, 0},
            {"three aces, two seats", {1, 14, 27}, true, HandType::kThreeAces, 14},
            {"three fives, two seats", {5, 18, 31}, true, HandType::kNone, 0},
            {"four nines", {9, 22, 35, 48}, false, HandType::kBomb, 9},
            {"four nines and queen, king, ace: the four's rank", {9, 22, 35, 48, 12, 13, 1}, false, HandType::kBomb, 9},
            {"four and one", {3, 16, 29, 42, 5}, false, HandType::kNone, 0},
            {"four and a pair", {3, 16, 29, 42, 5, 18}, false, HandType::kNone, 0},
            {"two fours", {3, 16, 29, 42, 4, 17, 30, 43}, false, HandType::kNone, 0},
            {"two neighbouring pairs", {4, 17, 5, 18}, false, HandType::kPairRun, 5},
            {"two pairs apart", {4, 17, 6, 19}, false, HandType::kNone, 0},
            {"three 3s and two 4s", {3, 16, 29, 4, 17}, false, HandType::kTripleWithTwo, 3},
            {"three 3s, a 4 and a 5", {3, 16, 29, 4, 5}, false, HandType::kTripleWithTwo, 3},
            {"3-4-5-6-7", {3, 4, 5, 6, 7}, false, HandType::kStraight, 7},
            {"Q-K-A-2-3", {12, 13, 1, 2, 3}, false, HandType::kNone, 0},
            {"A-2-3-4-5", {1, 41, 3, 4, 5}, false, HandType::kNone, 0},
            {"10-J-Q-K-A", {10, 11, 12, 13, 1}, false, HandType::kStraight, 14},
            {"3 to ace, twelve cards", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1}, false, HandType::kStraight, 14},
            {"four in a row", {3, 4, 5, 6}, false, HandType::kNone, 0},
            {"three neighbouring pairs", {5, 18, 6, 19, 7, 20}, false, HandType::kPairRun, 7},
            {"eight neighbouring pairs", {3, 16, 4, 17, 5, 18, 6, 19, 7, 20, 8, 21, 9, 22, 10, 23}, false, HandType::kPairRun, 10},
            {"two neighbouring triples and four more", {3, 16, 29, 4, 17, 30, 5, 6, 7, 8}, false, HandType::kTripleRun, 4},
            {"three neighbouring triples and six more", {3, 16, 29, 4, 17, 30, 5, 18, 31, 6, 7, 8, 9, 10, 11}, false, HandType::kTripleRun, 5},
            {"two triples apart and four more", {3, 16, 29, 5, 18, 31, 6, 7, 8, 9}, false, HandType::kNone, 0},
            {"thirteen cards", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 16}, false, HandType::kNone, 0},
            {"nothing", {}, false, HandType::kNone, 0},
            {"no card value", {0}, false, HandType::kNone, 0},
            {"the face-down code", {10000}, false, HandType::kNone, 0},
        };
        for (const ClassifyCase& c : cases)
        {
            const Hand hand = shedhost::Classify(c.cards, c.twoSeats);
            EXPECT_EQ(hand.type, c.type) << c.what;
            // Key and count are compared only for a real hand, so Classify is not held to any
            // particular values in them when it returns kNone.
            if (c.type != HandType::kNone)
            {
                EXPECT_EQ(hand.key, c.key) << c.what;
                // The count includes attached cards: four nines with queen, king and ace count 7,
                // not 4. The cast avoids comparing a signed with an unsigned number.
                EXPECT_EQ(hand.count, (int)c.cards.size()) << c.what;
            }
        }
    }

    // Builds a Hand without Classify, so a fault in classification cannot blur the results for
    // Beats. It also allows hands that no card list would give, such as kNone with a count of 3.
    Hand Of(HandType type, int key, int count)
    {
        Hand h;
        h.type = type;
        h.key = key;
        h.count = count;
        return h;
    }

    // Outside bombs and three aces, type and count must both match before keys are compared, and
    // an equal key does not beat. Between bombs only the key decides: four tens beat a seven-card
    // bomb of nines, and the reverse fails. With two seats, three aces beat even a bomb of kings
    // and nothing in these cases beats them.
    TEST(ShedCardsTest, APlayBeatsItsOwnTypeAndCountHigherABombAnythingButAHigherBomb)
    {
        const struct
        {
            const char* what;
            // The new play comes first and the one on the table second, the same order as in the
            // call to Beats. Swapping them would turn most expectations round.
            Hand play, last;
            bool twoSeats, beats;
        } cases[] = {
            {"a higher single", Of(HandType::kSingle, 6, 1), Of(HandType::kSingle, 5, 1), false, true},
            {"the same single", Of(HandType::kSingle, 5, 1), Of(HandType::kSingle, 5, 1), false, false},
            {"a pair on a single", Of(HandType::kPair, 9, 2), Of(HandType::kSingle, 5, 1), false, false},
            {"a higher straight of five", Of(HandType::kStraight, 8, 5), Of(HandType::kStraight, 7, 5), false, true},
            {"a longer straight", Of(HandType::kStraight, 9, 6), Of(HandType::kStraight, 7, 5), false, false},
            {"a higher 4-card pair run", Of(HandType::kPairRun, 6, 4), Of(HandType::kPairRun, 5, 4), false, true},
            {"a 6-card pair run on a 4-card one", Of(HandType::kPairRun, 9, 6), Of(HandType::kPairRun, 5, 4), false, false},
            {"a higher triple with two", Of(HandType::kTripleWithTwo, 5, 5), Of(HandType::kTripleWithTwo, 4, 5), false, true},
            {"a bomb on a straight", Of(HandType::kBomb, 3, 4), Of(HandType::kStraight, 14, 12), false, true},
            {"a bomb on a 4-card pair run", Of(HandType::kBomb, 3, 4), Of(HandType::kPairRun, 14, 4), false, true},
            {"a higher bomb", Of(HandType::kBomb, 9, 4), Of(HandType::kBomb, 8, 4), false, true},
            {"a lower bomb", Of(HandType::kBomb, 8, 4), Of(HandType::kBomb, 9, 4), false, false},
            {"a straight on a bomb", Of(HandType::kStraight, 14, 12), Of(HandType::kBomb, 3, 4), false, false},
            {"a 4-card bomb on a lower 7-card one", Of(HandType::kBomb, 10, 4), Of(HandType::kBomb, 9, 7), false, true},
            {"a 7-card bomb on a higher 4-card one", Of(HandType::kBomb, 9, 7), Of(HandType::kBomb, 10, 4), false, false},
            {"two seats: three aces on a bomb", Of(HandType::kThreeAces, 14, 3), Of(HandType::kBomb, 13, 4), true, true},
            {"two seats: three aces on the two", Of(HandType::kThreeAces, 14, 3), Of(HandType::kSingle, 16, 1), true, true},
            {"two seats: a bomb on three aces", Of(HandType::kBomb, 13, 4), Of(HandType::kThreeAces, 14, 3), true, false},
            {"two seats: a single on three aces", Of(HandType::kSingle, 16, 1), Of(HandType::kThreeAces, 14, 3), true, false},
            {"no hand", Of(HandType::kNone, 0, 3), Of(HandType::kSingle, 3, 1), false, false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(shedhost::Beats(c.play, c.last, c.twoSeats), c.beats) << c.what;
    }

    // The lead counts only when the cards are all that the seat holds: 5, 18, 31, 8 is a triple
    // with key 5 at four held and nothing at five held. Triples of 5 and 6 with one nine pass as a
    // run though they are three cards short of ten. A triple with three extra cards has too many,
    // and triples of 5 and 9 are not neighbours.
    TEST(ShedCardsTest, ATripleShortOfItsAttachmentsLeadsOnlyAsTheLastCards)
    {
        const struct
        {
            const char* what;
            std::vector<int> cards;
            // The size of the seat's whole hand before the play, compared with the number of cards
            // played.
            int held;
            HandType type;
            int key;
        } cases[] = {
            {"three 5s and an 8, the last four", {5, 18, 31, 8}, 4, HandType::kTripleWithTwo, 5},
            {"three 5s and an 8 of five held", {5, 18, 31, 8}, 5, HandType::kNone, 0},
            {"three 5s, the last three", {5, 18, 31}, 3, HandType::kTripleWithTwo, 5},
            {"triples 5 and 6 and a 9, the last seven", {5, 18, 31, 6, 19, 32, 9}, 7, HandType::kTripleRun, 6},
            {"triples 5 and 9, the last six", {5, 18, 31, 9, 22, 35}, 6, HandType::kNone, 0},
            {"a pair, the last two", {5, 18}, 2, HandType::kNone, 0},
            {"three 5s and three more, the last six", {5, 18, 31, 8, 9, 10}, 6, HandType::kNone, 0},
        };
        // A pair gives kNone here even as the last two cards, so this call adds to Classify and
        // cannot replace it.
        for (const auto& c : cases)
        {
            const Hand hand = shedhost::LastCardsLead(c.cards, c.held);
            EXPECT_EQ(hand.type, c.type) << c.what;
            if (c.type != HandType::kNone)
            {
                EXPECT_EQ(hand.key, c.key) << c.what;
            }
        }
    }

    // Each number has one to five digits: 10000 reads and 123456 does not. Signs, spaces, empty
    // parts and an empty text are refused. The check is on form alone, since 10000 is no card of
    // the deck, so a caller that needs real cards must test the values itself.
    TEST(ShedCardsTest, CardListsAreDecimalNumbersJoinedBySlashes)
    {
        const struct
        {
            const char* text;
            bool reads;
            std::vector<int> values;
        } cases[] = {
            {"5/18/31", true, {5, 18, 31}}, {"5", true, {5}},        {"10000", true, {10000}}, {"", false, {}},
            {"5//18", false, {}},           {"/5", false, {}},       {"5/", false, {}},        {"a", false, {}},
            {"-5", false, {}},              {" 5", false, {}},       {"123456", false, {}},    {"5/18x", false, {}},
        };
        for (const auto& c : cases)
        {
            // A new vector for each row, so values read from one text cannot show up in the next.
            std::vector<int> values;
            EXPECT_EQ(shedhost::ParseCardList(c.text, &values), c.reads) << c.text;
            // After a refusal the contents of values are not checked, so callers should rely on
            // the returned flag alone. Texts that do read must come back from CardListText
            // character for character.
            if (c.reads)
            {
                EXPECT_EQ(values, c.values) << c.text;
                EXPECT_EQ(shedhost::CardListText(values), c.text);
            }
        }
    }
}
