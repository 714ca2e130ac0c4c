// The fast power approximations: exact where they should be, close to the real functions
// elsewhere, and safe at the ends of their ranges.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Audio/AudioMath.h"

namespace audio_math_tests
{
TEST(AudioMathTest, PowersOfTwoAreExact)
{
    for (int i = -126; i <= 127; i += 7)
    {
        EXPECT_EQ(FastExp2((float)i), ldexpf(1.0f, i)) << i;
        EXPECT_EQ(FastLog2(ldexpf(1.0f, i)), (float)i) << i;
    }
}

TEST(AudioMathTest, ApproximationsStayCloseToTheRealFunctions)
{
    for (float x = -20.0f; x <= 20.0f; x += 0.0625f)
        ASSERT_NEAR(FastExp2(x) / exp2f(x), 1.0f, 6e-3f) << x;
    for (float y = 0.001f; y < 1000.0f; y *= 1.37f)
        ASSERT_NEAR(FastLog2(y), log2f(y), 5e-3f) << y;
}

TEST(AudioMathTest, TheEndsOfTheRangesSaturate)
{
    EXPECT_EQ(FastExp2(-127.0f), 0.0f);
    EXPECT_EQ(FastExp2(-1000.0f), 0.0f);
    EXPECT_EQ(FastExp2(NAN), 0.0f);
    EXPECT_TRUE(isinf(FastExp2(128.0f)));
    EXPECT_TRUE(isinf(FastExp2(1e9f)));
    EXPECT_EQ(FastLog2(0.0f), -127.0f);
}

TEST(AudioMathTest, PowApproxCoversTheFractionOfAStepInItsSamples)
{
    EXPECT_EQ(PowApprox(0.99f, 0.0f), 1.0f);
    EXPECT_EQ(PowApprox(0.5f, -3.0f), 1.0f);
    struct Case
    {
        float a;
        float n;
    };
    for (const Case& c : {Case{0.99f, 0.3f * 48000.0f}, Case{0.5f, 1.0f}, Case{0.5f, 2.0f}, Case{0.9f, 100.0f}})
    {
        const double exact = 1.0 - pow(1.0 - c.a, 1.0 / c.n);
        // The short polynomials are rough for the small steps of long ramps: a few percent.
        EXPECT_NEAR(PowApprox(c.a, c.n) / exact, 1.0, 0.06) << c.a << " in " << c.n;
        // Applied n times the step is covered to the fraction a.
        double level = 0.0;
        for (int i = 0; i < (int)c.n; ++i)
            level += (1.0 - level) * PowApprox(c.a, c.n);
        EXPECT_NEAR(level, c.a, 0.02) << c.a << " in " << c.n;
    }
    EXPECT_NEAR(PowApprox(1.0f, 10.0f), 1.0f, 1e-3f) << "nearly the whole step at once";
}
}  // namespace audio_math_tests
