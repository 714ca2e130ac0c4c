// Card game 1's bot, situation by situation from its rule: lead the lowest rank in its longest
// form, follow with the lowest same-type play that beats, bomb only to go out or against a
// seat about to go out, else pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Tools/LocalPlatform/Games/Shed/ShedBot.h"

namespace shed_bot_tests
{
    using shedhost::Hand;
    using shedhost::HandType;

    // Builds the table's play straight from type, key and count, with no card list behind it. The
    // key is a rank, not a card value: an ace is 14 and the two is 16, so Last(HandType::kSingle,
    // 14, 1) is a single ace.
    Hand Last(HandType type, int key, int count)
    {
        Hand h;
        h.type = type;
        h.key = key;
        h.count = count;
        return h;
    }
    // Stands as the last play in the cases where the bot leads. A const object with no initializer
    // compiles only while Hand gives its own fields their defaults.
    const Hand kLead;

    // Takes its argument by value, so the caller's list keeps its order. Sorting both sides makes
    // the comparison ignore play order while a missing or repeated card still shows.
    std::vector<int> Sorted(std::vector<int> values)
    {
        std::sort(values.begin(), values.end());
        return values;
    }

    // Card values 13 apart share a rank: 3, 16, 29 and 42 are four threes. In the first case 22 is
    // a nine, so the run from 3 stops at 7 and the expected lead is exactly five cards.
    TEST(ShedBotTest, PlaysAsItsRuleSays)
    {
        const struct
        {
            const char* what;
            std::vector<int> hand;
            Hand last;
            // Cards held by the seat that plays next. It decides whether a bomb is spent: the hand
            // {3, 16, 29, 42, 5} facing a single ace passes at 5 held and bombs at 2.
            int nextHeld;
            bool twoSeats;
            // The exact card values expected, with an empty list for a pass. Which card of a rank
            // is used matters too: holding 3, 16, 4 and 17, the straight must take 3 and 4, and 16
            // or 17 would fail.
            std::vector<int> play;
        } cases[] = {
            {"leads a straight from its lowest rank", {3, 4, 5, 6, 7, 22, 12}, kLead, 16, false, {3, 4, 5, 6, 7}},
            {"leads a pair run from its lowest rank", {3, 16, 4, 17, 5, 18, 10, 11}, kLead, 16, false, {3, 16, 4, 17, 5, 18}},
            {"leads the longer of a straight and a pair run", {3, 16, 4, 17, 5, 6, 7, 12}, kLead, 16, false, {3, 4, 5, 6, 7}},
            {"leads a triple with its two lowest other cards", {3, 16, 29, 5, 9, 12}, kLead, 16, false, {3, 16, 29, 5, 9}},
            {"leads a pair", {3, 16, 8, 10}, kLead, 16, false, {3, 16}},
            {"leads a single", {3, 8, 10, 12}, kLead, 16, false, {3}},
            {"leads around a bomb it keeps", {3, 16, 29, 42, 5, 7, 9, 11}, kLead, 16, false, {5}},
            {"leads its lowest bomb when only bombs are left", {3, 16, 29, 42, 9, 22, 35, 48}, kLead, 16, false, {3, 16, 29, 42}},
            {"goes out with a straight", {5, 6, 7, 8, 9}, kLead, 16, false, {5, 6, 7, 8, 9}},
            {"goes out with a triple short of two", {5, 18, 31, 8}, kLead, 16, false, {5, 18, 31, 8}},
            {"follows a single with the lowest higher one", {3, 7, 9}, Last(HandType::kSingle, 5, 1), 16, false, {7}},
            {"follows an ace with the two", {41, 9}, Last(HandType::kSingle, 14, 1), 16, false, {41}},
            {"follows a pair", {6, 19, 8, 21, 3}, Last(HandType::kPair, 5, 2), 16, false, {6, 19}},
            {"follows a straight with the same length", {4, 5, 6, 7, 8, 9, 12, 25}, Last(HandType::kStraight, 7, 5), 16, false, {4, 5, 6, 7, 8}},
            {"follows a triple with two", {5, 18, 31, 3, 9, 12}, Last(HandType::kTripleWithTwo, 4, 5), 16, false, {5, 18, 31, 3, 9}},
            {"passes when nothing beats", {3, 4}, Last(HandType::kSingle, 13, 1), 16, false, {}},
            {"keeps its bomb while the next seat holds many", {3, 16, 29, 42, 5}, Last(HandType::kSingle, 14, 1), 5, false, {}},
            {"bombs the next seat with two cards left", {3, 16, 29, 42, 5}, Last(HandType::kSingle, 14, 1), 2, false, {3, 16, 29, 42}},
            {"bombs to go out", {3, 16, 29, 42}, Last(HandType::kSingle, 14, 1), 16, false, {3, 16, 29, 42}},
            {"follows without breaking a bomb", {9, 22, 35, 48, 6, 12}, Last(HandType::kSingle, 5, 1), 16, false, {6}},
            {"beats a lower bomb", {9, 22, 35, 48, 3}, Last(HandType::kBomb, 5, 4), 1, false, {9, 22, 35, 48}},
            {"cannot beat a higher bomb", {9, 22, 35, 48, 3}, Last(HandType::kBomb, 10, 4), 1, false, {}},
            {"two seats: three aces on a bomb", {1, 14, 27, 5}, Last(HandType::kBomb, 13, 4), 1, true, {1, 14, 27}},
            {"two seats: keeps three aces", {1, 14, 27, 5}, Last(HandType::kSingle, 16, 1), 10, true, {}},
            {"two seats: nothing beats three aces", {9, 22, 35, 48, 3}, Last(HandType::kThreeAces, 14, 3), 1, true, {}},
        };
        for (const auto& c : cases)
        {
            // Built anew for each case, so no field carries over from the one before.
            shedhost::BotSituation situation;
            situation.hand = c.hand;
            situation.last = c.last;
            situation.nextSeatHeld = c.nextHeld;
            situation.twoSeats = c.twoSeats;
            EXPECT_EQ(Sorted(shedhost::BotPlay(situation)), Sorted(c.play)) << c.what;
        }
    }
}
