/*
 * Pins down the exact numbers of the random generator: seeding, the integer sequence, the mapping
 * to floats and ranges, and the four-lane variant. Most tests either build a state whose next draw
 * is known or copy a generator and let the copy predict the result. Comparing the states
 * afterwards also proves how many draws a call used up. The first test relies on running before
 * anything draws from the process-wide generator, so keep it at the top.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "Runtime/Core/Math/Random.h"

namespace random_tests
{

namespace
{
    RandomGenerator WithState(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
    {
        RandomGenerator g;
        g.x = x;
        g.y = y;
        g.z = z;
        g.w = w;
        return g;
    }

    // With x = 0 the next word is w ^ (w >> 19); this w makes it exactly next.
    RandomGenerator NextGetReturns(uint32_t next)
    {
        // This undoes the shift because next >> 19 has only 13 bits left: shifting it by 19 again
        // gives 0, so w >> 19 equals next >> 19 and the two cancel.
        return WithState(0, 0, 0, next ^ (next >> 19));
    }

    bool SameState(const RandomGenerator& a, const RandomGenerator& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
}

// First in this file: nothing here has drawn from the process-wide generator yet.
TEST(RandomGenerator, GlobalGeneratorIsSeededFromTheClockBeforeMain)
{
    const RandomGenerator& global = GetGlobalRandomGenerator();
    const uint32_t now = static_cast<uint32_t>(time(nullptr));
    EXPECT_LE(global.x, now);
    // The clock was read at startup, so the seed may lie behind now; the margin allows for a
    // process that has been running for up to a day.
    EXPECT_GE(global.x, now - 24 * 3600u) << "seeded with the time in seconds when the process started";
    EXPECT_TRUE(SameState(global, RandomGenerator(global.x)));
}

TEST(RandomGenerator, SetSeedFillsTheStateByTheMultiplierChain)
{
    RandomGenerator g(12345);
    g.SetSeed(0);
    // Each word is the previous one times 1812433253 plus 1, modulo 2^32: 0 gives 1, and 1 gives
    // 1812433254.
    EXPECT_TRUE(SameState(g, WithState(0, 1, 1812433254u, 1900727103u)));
    // With x = 0 the draw is w ^ (w >> 19). Here w >> 19 is 3625, and 1900727103 ^ 3625 is
    // 1900725526.
    EXPECT_EQ(g.Get(), 1900725526u);
    EXPECT_TRUE(SameState(RandomGenerator(), RandomGenerator(0)));

    g.SetSeed(0xFFFFFFFFu);
    // The product wraps in 32 bits: the seed acts as -1, so y is 1 - 1812433253 modulo 2^32, which
    // is 2482534044.
    EXPECT_EQ(g.y, 0xFFFFFFFFu * 1812433253u + 1u);
}

TEST(RandomGenerator, GetFollowsTheXorshift128ReferenceSequence)
{
    RandomGenerator g = WithState(123456789u, 362436069u, 521288629u, 88675123u);
    EXPECT_EQ(g.Get(), 3701687786u);
    EXPECT_EQ(g.Get(), 458299110u);
    EXPECT_EQ(g.Get(), 2500872618u);
}

TEST(RandomGenerator, GetFloatReachesExactlyZeroAndOne)
{
    uint32_t bits;
    memcpy(&bits, &RandomGenerator::kInverseMax23, 4);
    // One step above 2^-23 (0x34000000). With 2^-23 itself the largest input, 8388607, would end
    // just below 1.
    EXPECT_EQ(bits, 0x34000001u) << "the float nearest to 1/8388607";

    // Only the low 23 bits count.
    RandomGenerator one = NextGetReturns(0xFFFFFFFFu);
    EXPECT_EQ(one.GetFloat(), 1.0f);
    RandomGenerator alsoOne = NextGetReturns(0x007FFFFFu);
    EXPECT_EQ(alsoOne.GetFloat(), 1.0f);
    RandomGenerator zero = NextGetReturns(0xFF800000u);
    EXPECT_EQ(zero.GetFloat(), 0.0f);

    RandomGenerator g(99);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = g.GetFloat();
        ASSERT_TRUE(f >= 0.0f && f <= 1.0f) << f;
    }
}

TEST(RandomGenerator, RangeGivesMinAtOneAndMaxAtZero)
{
    RandomGenerator one = NextGetReturns(0x007FFFFFu);
    // The float weighs min, not max: a draw of 1 gives -3 * 1 + 5 * 0.
    EXPECT_EQ(RandomRange(one, -3.0f, 5.0f), -3.0f);
    RandomGenerator zero = NextGetReturns(0u);
    EXPECT_EQ(RandomRange(zero, -3.0f, 5.0f), 5.0f);

    RandomGenerator g(7);
    for (int i = 0; i < 1000; ++i)
    {
        const float r = RandomRange(g, 10.0f, 2.0f);  // reversed bounds are fine
        ASSERT_TRUE(r >= 2.0f && r <= 10.0f) << r;
    }
}

TEST(RandomGenerator, RandomRangeIntCases)
{
    RandomGenerator g(2024);
    const RandomGenerator before = g;
    EXPECT_EQ(RandomRangeInt(g, 5, 5), 5);
    EXPECT_TRUE(SameState(g, before)) << "equal bounds draw nothing";

    // One draw: min + (draw mod difference).
    RandomGenerator copy = g;
    const uint32_t draw = copy.Get();
    // The results run from 10 to 19; the second bound is excluded.
    EXPECT_EQ(RandomRangeInt(g, 10, 20), static_cast<int32_t>(10 + draw % 10));
    EXPECT_TRUE(SameState(g, copy));

    std::set<int32_t> seenDown, seenUp;
    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_EQ(RandomRangeInt(g, 0, 1), 0);
        // With reversed bounds the offset is subtracted: 3 - draw % 3 gives 3, 2 or 1, so the
        // first bound is still included and the second is not.
        const int32_t down = RandomRangeInt(g, 3, 0);
        ASSERT_TRUE(down >= 1 && down <= 3) << down;
        seenDown.insert(down);
        const int32_t up = RandomRangeInt(g, -2, 2);
        ASSERT_TRUE(up >= -2 && up < 2) << up;
        seenUp.insert(up);
    }
    EXPECT_EQ(seenDown, (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(seenUp, (std::set<int32_t>{-2, -1, 0, 1}));

    // The full int32 span: the difference is taken unsigned, nothing overflows.
    for (int i = 0; i < 100; ++i)
    {
        // The difference is 2^32 - 1, so the remainder is at most 2^32 - 2 and the second bound
        // stays out of reach.
        const int32_t wide = RandomRangeInt(g, INT32_MIN, INT32_MAX);
        ASSERT_NE(wide, INT32_MAX);
        const int32_t wideDown = RandomRangeInt(g, INT32_MAX, INT32_MIN);
        ASSERT_NE(wideDown, INT32_MIN);
    }
}

TEST(RandomGenerator, ScriptingBodiesDrawFromTheGlobalGenerator)
{
    RandomGenerator& global = GetGlobalRandomGenerator();
    // A copy, so its draws predict the global results without advancing the global generator.
    RandomGenerator expected = global;
    const int32_t expectedInt = RandomRangeInt(expected, 0, 1000);
    EXPECT_EQ(RandomRangeInt(0, 1000), expectedInt);
    EXPECT_TRUE(SameState(global, expected));

    const float expectedFloat = RandomRange(expected, 1.0f, 2.0f);
    EXPECT_EQ(RandomRange(1.0f, 2.0f), expectedFloat);
    EXPECT_TRUE(SameState(global, expected));

    EXPECT_EQ(RandomRangeInt(-4, -4), -4);
    EXPECT_TRUE(SameState(global, expected));
}

TEST(RandomGenerator4, LaneIIsSeededWithSeedPlus367TimesI)
{
    // The last seed makes the lane seeds wrap: 0xFFFFFF00 + 367 is 111 in 32 bits.
    for (uint32_t seed : {0u, 1u, 0xFFFFFF00u})
    {
        RandomGenerator4 four;
        four.SetSeed(seed);
        RandomGenerator lanes[4];
        for (int i = 0; i < 4; ++i)
        {
            lanes[i].SetSeed(seed + 367u * i);
            EXPECT_TRUE(SameState(four.GetLane(i), lanes[i])) << "seed " << seed << ", lane " << i;
            // Stored component by component: x of the four lanes first.
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(&four)[i], lanes[i].x);
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(&four)[12 + i], lanes[i].w);
        }
        for (int step = 0; step < 20; ++step)
        {
            uint32_t out[4];
            float outFloat[4];
            four.Get(out);
            four.GetFloat(outFloat);
            for (int i = 0; i < 4; ++i)
            {
                // The four-lane calls above each advance every lane by one draw, so each scalar
                // lane must also draw its integer first and its float second.
                EXPECT_EQ(out[i], lanes[i].Get());
                EXPECT_EQ(outFloat[i], lanes[i].GetFloat());
            }
        }
    }
}

}  // namespace random_tests
