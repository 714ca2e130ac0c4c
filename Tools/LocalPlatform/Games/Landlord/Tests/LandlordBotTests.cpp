// The landlord bot's choices, as the table's rules for bots give them: its bid from jokers,
// twos and bombs, its double, its lead and its follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Landlord/LandlordBot.h"
#include "Tools/LocalPlatform/Games/Landlord/Tests/LandlordTestSupport.h"

namespace landlord_bot_tests
{
    using namespace landlord_test;
    using landlordhost::BotSituation;

    // Cards of the ranks, suits counted up per rank from 0.
    std::vector<Card> Hand(const std::vector<int>& ranks)
    {
        std::vector<Card> hand;
        // One counter for each rank, so a rank passed in must lie from 0 to 14. The suit wraps
        // after the fourth card: {r7, r7, r7, r7, r3} gives the sevens suits 0, 1, 2, 3 and the
        // three suit 0, and a fifth seven would take suit 0 again.
        int used[15] = {};
        for (int r : ranks)
            hand.push_back(C(r, used[r]++ % 4));
        return hand;
    }

    // Turns positions in the hand into sorted ranks, so a comparison depends neither on the order
    // of the chosen cards nor on which of several equal ranks was taken. No indices give an empty
    // list, which is how a pass compares.
    std::vector<int> RanksAt(const std::vector<Card>& hand, std::vector<int> indices)
    {
        std::vector<int> ranks;
        for (int i : indices)
            ranks.push_back(hand[(size_t)i].rank);
        std::sort(ranks.begin(), ranks.end());
        return ranks;
    }

    std::vector<int> Sorted(std::vector<int> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    // A highest of 0 means that nobody has bid yet, and an expected bid of 0 is a pass.
    struct BidCase
    {
        const char* name;
        std::vector<int> hand;
        int highest;
        int bid;
    };

    // The first six hands face no earlier bid and show what the hand alone is worth. The last two
    // face a standing 2: {r2, r3} is worth 2, which is not above it, so the bot passes, while the
    // two jokers are worth 3 and still bid.
    TEST(LandlordBotTest, BidsByItsJokersTwosAndBombs)
    {
        const BidCase cases[] = {
            {"both jokers", {rSJ, rBJ, r3, r5, r9}, 0, 3},
            {"a joker and a two", {rSJ, r2, r3, r5}, 0, 3},
            {"a bomb and a two", {r7, r7, r7, r7, r2, r3}, 0, 3},
            {"one two", {r2, r3, r5, r9, rK}, 0, 2},
            {"one bomb", {r7, r7, r7, r7, r3}, 0, 2},
            {"nothing", {r3, r5, r9, rK, rA}, 0, 0},
            {"a 2 not above the highest 2", {r2, r3}, 2, 0},
            {"a 3 above the highest 2", {rSJ, rBJ}, 2, 3},
        };
        for (const BidCase& c : cases)
            EXPECT_EQ(landlordhost::BotBid(Hand(c.hand), 3, c.highest), c.bid) << c.name;
    }

    TEST(LandlordBotTest, DoublesWithABombOrTheJokers)
    {
        EXPECT_TRUE(landlordhost::BotDoubles(Hand({r7, r7, r7, r7, r3}), 3));
        EXPECT_TRUE(landlordhost::BotDoubles(Hand({rSJ, rBJ, r3}), 3));
        EXPECT_FALSE(landlordhost::BotDoubles(Hand({rSJ, rBJ, r3}), 4));  // with two decks, the four jokers are the bomb
        // Three of a kind and two twos stop short of a bomb, so strong cards alone do not double.
        EXPECT_FALSE(landlordhost::BotDoubles(Hand({r7, r7, r7, r3, r2, r2}), 3));
    }

    struct PlayCase
    {
        const char* name;
        std::vector<int> hand;
        std::vector<int> last;  // empty: the bot leads
        bool partner;
        // The fewest cards an opponent still holds, which decides whether a bomb is spent: the
        // four sixes stay in hand at 5 and are played at 2.
        int fewest;
        std::vector<int> play;  // ranks; empty: a pass
    };

    TEST(LandlordBotTest, LeadsItsLowestCardInItsLongestFormAndFollowsWithTheLowestThatBeats)
    {
        // A hand that can go out in one play does so even if that breaks a rule of the other
        // cases: four fives with a nine and a king go out together, but one more ace in the hand
        // makes the bot lead the nine and keep the fives.
        const PlayCase cases[] = {
            {"goes out with a whole straight", {r3, r4, r5, r6, r7}, {}, false, 9, {r3, r4, r5, r6, r7}},
            {"leads the straight from its lowest", {r3, r4, r5, r6, r7, r9, r9, rK}, {}, false, 9, {r3, r4, r5, r6, r7}},
            {"leads the pair run from its lowest", {r3, r3, r4, r4, r5, r5, rK, rA}, {}, false, 9, {r3, r3, r4, r4, r5, r5}},
            {"a triple takes its lowest single", {r3, r3, r3, r8, rK, rA}, {}, false, 9, {r3, r3, r3, r8}},
            {"a triple takes a pair before a single", {r3, r3, r3, r8, rK, rK}, {}, false, 9, {r3, r3, r3, rK, rK}},
            {"keeps a bomb whole", {r5, r5, r5, r5, r9, rK, rA}, {}, false, 9, {r9}},
            {"goes out with four and two", {r5, r5, r5, r5, r9, rK}, {}, false, 9, {r5, r5, r5, r5, r9, rK}},
            {"a single on a single", {r10, r10, rJ, r3}, {r9}, false, 9, {r10}},
            {"a pair on a pair", {r10, r10, rJ, rJ, r3}, {r9, r9}, false, 9, {r10, r10}},
            {"nothing beats: a pass", {r3, r4, r5}, {rA}, false, 9, {}},
            {"a partner's play stands", {rK, r3, r4}, {r9}, true, 9, {}},
            {"a partner's play, but it goes out", {rK}, {r9}, true, 9, {rK}},
            {"no bomb while the opponents hold many", {r6, r6, r6, r6, r3}, {rA, rA}, false, 5, {}},
            {"a bomb when an opponent is near out", {r6, r6, r6, r6, r3}, {rA, rA}, false, 2, {r6, r6, r6, r6}},
            {"the jokers when no bomb", {rSJ, rBJ, r3, r4}, {r2, r2}, false, 1, {rBJ, rSJ}},
        };
        for (const PlayCase& c : cases)
        {
            BotSituation s;
            s.hand = Hand(c.hand);
            s.seats = 3;
            s.leading = c.last.empty();
            std::vector<int> lastWeights;
            for (int r : c.last)
                lastWeights.push_back(landlordhost::WeightOfRank(r));
            // Classify judges weights and not ranks, hence the conversion above. When the bot
            // leads, the list is empty and the leading flag tells the bot so.
            s.last = landlordhost::Classify(lastWeights, 3);
            s.lastIsPartner = c.partner;
            s.fewestOpponentCards = c.fewest;
            EXPECT_EQ(RanksAt(s.hand, landlordhost::BotPlay(s)), Sorted(c.play)) << c.name;
        }
    }
}
