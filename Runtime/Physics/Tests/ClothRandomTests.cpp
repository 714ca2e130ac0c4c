// The cloth components' generator: its seeding, its words and its unit draws.

#include <gtest/gtest.h>

#include "Runtime/Physics/ClothRandom.h"

namespace clothrandom_tests
{
TEST(ClothRandom, WordsAndDrawsFromTheFixedSeed)
{
    // Worked out by hand from x = 1, y = 1812433254, z = 1900727103, w = 3690981084.
    const uint32_t words[] = {3690984874u, 2346916618u, 2899782266u, 2285563962u, 2890667570u, 1071936506u};
    ClothRandom random;
    for (uint32_t word : words)
        EXPECT_EQ(word, random.Next());
    ClothRandom draws;
    for (uint32_t word : words)
        EXPECT_FLOAT_EQ((float)(word & 0x7FFFFFu) * 1.1920930e-7f, draws.NextUnit());
}

TEST(ClothRandom, UnitDrawsStayWithinZeroAndOne)
{
    ClothRandom random;
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 100000; ++i)
    {
        const float u = random.NextUnit();
        lowest = u < lowest ? u : lowest;
        highest = u > highest ? u : highest;
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}
}  // namespace clothrandom_tests
