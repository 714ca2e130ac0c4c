// The bull table's chip split: counts per chip value, the kind of an amount's largest chip,
// and the list helpers the chip placing walks with.
#include <climits>

#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"

#include <cmath>

#include "Game/Games/CardGame3/FeltChip.h"

namespace card_game3_chips_tests
{
    using namespace card_game3_rig;

    std::vector<int32_t> Counts(int32_t amount)
    {
        Ref<Array<int32_t>> counts = CardGame3Rules::SplitIntoChips(amount);
        return std::vector<int32_t>(counts->data(), counts->data() + counts->get_Length());
    }

    TEST(CardGame3ChipsTest, AmountsSplitIntoChipValues)
    {
        struct Case
        {
            int32_t amount;
            std::vector<int32_t> counts;
            int32_t kind;
        };
        for (const Case& c : { Case{ 12345, { 3, 0, 0, 1, 2, 3 }, 3 }, Case{ 99, { 0, 0, 0, 0, 0, 0 }, 0 }, Case{ 100, { 1, 0, 0, 0, 0, 1 }, 1 },
                               Case{ 25000000, { 1, 25, 0, 0, 0, 0 }, 5 }, Case{ 1000000, { 1, 1, 0, 0, 0, 0 }, 5 },
                               Case{ 999999, { 4, 0, 9, 9, 9, 9 }, 4 }, Case{ 0, { 0, 0, 0, 0, 0, 0 }, 0 }, Case{ -500, { 0, 0, 0, 0, 0, 0 }, 0 },
                               Case{ 123456789, { 5, 123, 4, 5, 6, 7 }, 0 } })
        {
            EXPECT_EQ(c.counts, Counts(c.amount)) << c.amount;
            EXPECT_EQ(c.kind, CardGame3Rules::ChipKindOf(c.amount)) << c.amount;
        }
    }

    // The chips always add up to the amount floored to hundreds: every amount below 10^6, then
    // a stride up to 10^9; and the split ends for the largest amount.
    TEST(CardGame3ChipsTest, TheChipsSumToTheAmountInHundreds)
    {
        const int32_t values[5] = { 1000000, 100000, 10000, 1000, 100 };
        auto check = [&](int32_t amount) {
            const std::vector<int32_t> counts = Counts(amount);
            int64_t sum = 0;
            int32_t used = 0;
            for (int32_t i = 0; i < 5; ++i)
            {
                sum += (int64_t)counts[i + 1] * values[i];
                used += counts[i + 1] > 0 ? 1 : 0;
            }
            return sum == amount / 100 * 100 && used == counts[0];
        };
        int32_t failures = 0;
        for (int32_t amount = 0; amount < 1000000 && failures < 5; ++amount)
            if (!check(amount))
                ADD_FAILURE() << amount << (++failures, "");
        for (int32_t amount = 1000000; amount < 1000000000 && failures < 5; amount += 997)
            if (!check(amount))
                ADD_FAILURE() << amount << (++failures, "");
        EXPECT_TRUE(check(999999999));
        EXPECT_TRUE(check(INT_MAX));
        EXPECT_EQ(2147, Counts(INT_MAX)[1]);
    }

    TEST(CardGame3ChipsTest, ListHelpers)
    {
        Ref<Array<int32_t>> counts = CardGame3Rules::SplitIntoChips(12345);  // 3, 0, 0, 1, 2, 3
        EXPECT_EQ(6, CardGame3Rules::SumFrom(counts, 1));
        EXPECT_EQ(9, CardGame3Rules::SumFrom(counts, 0));
        EXPECT_EQ(0, CardGame3Rules::SumFrom(counts, 6));
        EXPECT_EQ(3, CardGame3Rules::NthPositive(counts, 1, 1));
        EXPECT_EQ(4, CardGame3Rules::NthPositive(counts, 2, 1));
        EXPECT_EQ(5, CardGame3Rules::NthPositive(counts, 3, 1));
        EXPECT_EQ(5, CardGame3Rules::NthPositive(counts, 4, 1));  // fewer than n: the last positive
        EXPECT_EQ(0, CardGame3Rules::NthPositive(CardGame3Rules::SplitIntoChips(50), 1, 1));
    }

    // A pile on the felt: every chip within the spot's radius, no two of a pile on the same
    // place, later chips nearer the camera, and the same chip always at the same place.
    TEST(CardGame3ChipsTest, FeltChipsHeapRoundTheirSpot)
    {
        using game::cardgame3::FeltChip;
        std::vector<MorvaEngine::Vector3> pile;
        for (int32_t n = 0; n < FeltChip::kPileSize; ++n)
        {
            const MorvaEngine::Vector3 at = FeltChip::SpreadOffset(n);
            EXPECT_LE(std::hypot(at.x, at.y), FeltChip::kSpreadRadius + 1e-3f) << n;
            for (const MorvaEngine::Vector3& other : pile)
                EXPECT_GT(std::hypot(at.x - other.x, at.y - other.y), 1.0f) << n;
            if (!pile.empty())
                EXPECT_LT(at.z, pile.back().z) << n;
            pile.push_back(at);
        }
        const MorvaEngine::Vector3 again = FeltChip::SpreadOffset(7);
        EXPECT_EQ(again.x, pile[7].x);
        EXPECT_EQ(again.y, pile[7].y);
        // The next pile lies over the first one's places.
        EXPECT_FLOAT_EQ(FeltChip::SpreadOffset(FeltChip::kPileSize + 3).x, pile[3].x);
    }
}
