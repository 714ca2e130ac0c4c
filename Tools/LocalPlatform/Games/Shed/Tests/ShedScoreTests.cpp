// Card game 1's score of a hand, from the platform's rule: a loser pays a unit a card (twice
// with all 16 left, nothing with one), a bomb earns 10 units from every other seat.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Tools/LocalPlatform/Games/Shed/ShedScore.h"

namespace shed_score_tests
{
    TEST(ShedScoreTest, LosersPayTheWinnerByCardsLeftAndBombsEarnFromEveryOtherSeat)
    {
        const struct
        {
            const char* what;
            std::vector<int> left, bombs;
            int winner;
            std::vector<int64_t> cards, total;
        } cases[] = {
            {"a card a unit, untouched twice", {0, 5, 16}, {0, 0, 0}, 1, {37, -5, -32}, {37, -5, -32}},
            {"one card left pays nothing", {0, 1, 8}, {0, 0, 0}, 1, {8, 0, -8}, {8, 0, -8}},
            {"two cards left pay two", {2, 0, 2}, {0, 0, 0}, 2, {-2, 4, -2}, {-2, 4, -2}},
            {"a loser's bomb", {3, 0, 2}, {1, 0, 0}, 2, {-3, 5, -2}, {17, -5, -12}},
            {"the winner's two bombs", {0, 4, 4}, {2, 0, 0}, 1, {8, -4, -4}, {48, -24, -24}},
            {"two seats, untouched", {0, 16}, {0, 0}, 1, {32, -32}, {32, -32}},
            {"two seats, the loser's bomb", {0, 16}, {0, 1}, 1, {32, -32}, {22, -22}},
        };
        for (const auto& c : cases)
        {
            const shedhost::HandScore score = shedhost::ScoreHand(c.left, c.bombs, c.winner);
            EXPECT_EQ(score.cards, c.cards) << c.what;
            EXPECT_EQ(score.total, c.total) << c.what;
            EXPECT_EQ(std::accumulate(score.total.begin(), score.total.end(), int64_t{0}), 0) << c.what;
            for (size_t i = 0; i < score.total.size(); ++i)
                EXPECT_EQ(score.cards[i] + score.bombs[i], score.total[i]) << c.what;
        }
    }
}
