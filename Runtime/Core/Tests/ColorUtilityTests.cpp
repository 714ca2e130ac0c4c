/*
 * Tests colour conversions: gamma to linear and back, colour temperature to RGB, text to colour,
 * and packing into a shared-exponent format. Expected values are written out as constants or
 * formulas, exact where a branch or clamp fixes the result and with a tolerance where rounding
 * enters. Inputs at and beyond the edges, such as NaN, infinity, negatives and malformed text, pin
 * down what comes back there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace color_utility_tests
{

TEST(ColorUtility, GammaAndLinearConversions)
{
    const float linear = GammaToLinear(0.5f);
    EXPECT_NEAR(linear, 0.214041f, 1e-5f);
    EXPECT_NEAR(LinearToGamma(linear), 0.5f, 1e-4f);

    EXPECT_EQ(GammaToLinear(1.0f), 1.0f);
    EXPECT_EQ(LinearToGamma(1.0f), 1.0f);
    // Continuous at 1 from both sides.
    EXPECT_NEAR(GammaToLinear(std::nextafter(1.0f, 0.0f)), 1.0f, 1e-5f);
    EXPECT_NEAR(GammaToLinear(std::nextafter(1.0f, 2.0f)), 1.0f, 1e-5f);
    EXPECT_NEAR(LinearToGamma(std::nextafter(1.0f, 0.0f)), 1.0f, 1e-5f);
    EXPECT_NEAR(LinearToGamma(std::nextafter(1.0f, 2.0f)), 1.0f, 1e-5f);

    // Above 1 the curve is a plain power, 2.2 one way and 1 / 2.2 = 0.4545 the other, not the sRGB
    // formula used below 1.
    EXPECT_EQ(GammaToLinear(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_EQ(LinearToGamma(4.0f), std::pow(4.0f, 0.45454547f));
    EXPECT_EQ(LinearToGamma(-1.0f), 0.0f);
    EXPECT_EQ(GammaToLinear(-0.5f), -0.5f / 12.92f) << "negative values take the linear segment";
    EXPECT_EQ(GammaToLinear(0.04f), 0.04f / 12.92f);
    EXPECT_EQ(LinearToGamma(0.003f), 0.003f * 12.92f);

    for (int i = 0; i <= 100; ++i)
    {
        const float c = i / 100.0f;
        EXPECT_NEAR(LinearToGamma(GammaToLinear(c)), c, 2e-4f) << c;
    }
}

TEST(ColorUtility, ColorFromTemperature)
{
    // 6570 K is 6.57 kK: not below 6.57, so red and green from the upper formulas; not above,
    // so blue from the lower one (the other formulas give green 0.9496 and blue 1).
    const ColorRGBAf c = ColorFromTemperature(6570.0f);
    EXPECT_EQ(c.r, 1.0f);  // the upper red formula gives 1.0043, clamped
    EXPECT_NEAR(c.g, 0.951720f, 1e-5f);
    EXPECT_NEAR(c.b, 0.998316f, 1e-5f);
    EXPECT_EQ(c.a, 1.0f);

    // Input is clamped to the range 1000 to 40000 K, so values outside give exactly the colour at
    // the nearer end.
    EXPECT_EQ(ColorFromTemperature(500.0f), ColorFromTemperature(1000.0f));
    EXPECT_EQ(ColorFromTemperature(100000.0f), ColorFromTemperature(40000.0f));

    // 1000 K: green and blue from the lower formulas; 40000 K: red and green from the upper.
    const ColorRGBAf cold = ColorFromTemperature(1000.0f);
    EXPECT_EQ(cold.r, 1.0f);
    EXPECT_NEAR(cold.g, 0.041612f, 1e-5f);
    EXPECT_NEAR(cold.b, 0.003337f, 1e-5f);
    const ColorRGBAf hot = ColorFromTemperature(40000.0f);
    EXPECT_NEAR(hot.r, 0.329113f, 1e-5f);
    EXPECT_NEAR(hot.g, 0.502752f, 1e-5f);
    EXPECT_EQ(hot.b, 1.0f);

    for (float kelvin : {0.0f, -5.0f, 3000.0f, 12000.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()})
    {
        const ColorRGBAf k = ColorFromTemperature(kelvin);
        // Both comparisons are false for NaN, so a NaN channel fails here just like one out of
        // range.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(k[i] >= 0.0f && k[i] <= 1.0f) << kelvin << " channel " << i << " = " << k[i];
    }
}

TEST(ColorUtility, ParseColorString)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 color;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    // Three or four digits are doubled, so the 8 in "#F008" becomes 0x88 = 136. A name must match
    // in full, which rules out "re" and "reddish", and "#FF00 0" has a valid length but fails on
    // the space.
    const Case cases[] = {
        {"Red", true, ColorRGBA32(255, 0, 0, 255)},
        {"RED", true, ColorRGBA32(255, 0, 0, 255)},
        {"lightBlue", true, ColorRGBA32(173, 216, 230, 255)},
        {"magenta", true, ColorRGBA32(255, 0, 255, 255)},
        {"reddish", false, white},
        {"re", false, white},
        {"", false, white},
        {"#F00", true, ColorRGBA32(255, 0, 0, 255)},
        {"#F008", true, ColorRGBA32(255, 0, 0, 136)},
        {"#abc", true, ColorRGBA32(0xaa, 0xbb, 0xcc, 255)},
        {"#FF000080", true, ColorRGBA32(255, 0, 0, 128)},
        {"#12aB9f", true, ColorRGBA32(0x12, 0xab, 0x9f, 255)},
        {"#FF00", true, ColorRGBA32(255, 255, 0, 0)},  // 4 digits, each doubled
        {"#FF000", false, white},
        {"#GG0000", false, white},
        {"#", false, white},
        {"#FF0000800", false, white},  // longer than 9
        {"#FF00 0", false, white},
    };
    for (const Case& c : cases)
    {
        // Starts as a colour that no case expects, so the white after a failure must have been
        // written by the parser.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(ParseColorString(core::string(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.color) << c.text << ": " << int(out.r) << "," << int(out.g) << "," << int(out.b) << "," << int(out.a);
    }
}

TEST(ColorUtility, RGB9e5PacksTheInverseOfItsDecode)
{
    struct Case
    {
        ColorRGBAf color;
        uint32_t packed;
    };
    // Red sits in bits 0 to 8, green starts at bit 9, blue at bit 18 and the exponent E at bit 27;
    // a channel is its 9-bit mantissa times 2^(E - 24). Negative and NaN channels pack as 0.
    const Case cases[] = {
        {ColorRGBAf(0.0f, 0.0f, 0.0f), 0u},
        {ColorRGBAf(-1.0f, 0.0f, 0.0f), 0u},
        {ColorRGBAf(NAN, NAN, NAN), 0u},
        // 1.0 = 256 * 2^(16 - 24).
        {ColorRGBAf(1.0f, 0.0f, 0.0f), 256u | (16u << 27)},
        // 0.5 on the same exponent as 1.0: 128.
        {ColorRGBAf(1.0f, 0.5f, -2.0f), 256u | (128u << 9) | (16u << 27)},
        // Largest value and everything above it clamp to 511 * 2^7.
        {ColorRGBAf(1.0e9f, INFINITY, 65408.0f), 511u | (511u << 9) | (511u << 18) | (31u << 27)},
        // 511.6 / 512 rounds up into the next exponent: 1.0 * 2^1 -> 256 at E 17.
        {ColorRGBAf(511.6f / 256.0f, 0.0f, 0.0f), 256u | (17u << 27)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToRGB9e5(c.color), c.packed) << c.color.r << " " << c.color.g << " " << c.color.b;

    // Round trip within half a mantissa step of the largest channel's exponent.
    const ColorRGBAf samples[] = {ColorRGBAf(0.3f, 0.7f, 0.01f), ColorRGBAf(1000.0f, 3.0f, 0.25f),
                                  ColorRGBAf(1.0e-6f, 2.0e-6f, 0.0f)};
    for (const ColorRGBAf& s : samples)
    {
        const uint32_t packed = FloatToRGB9e5(s);
        const ColorRGBAf back = RGB9e5ToFloat(packed);
        // The value of one mantissa step at the packed exponent. For (1000, 3, 0.25) E is 25 and
        // the step is 2: 1000 is exact as 500 steps, 3 lies halfway between 1 and 2 steps and is
        // off by 1, and 0.25 becomes 0. The tie is why the limit includes half a step.
        const float step = ldexpf(1.0f, (int)(packed >> 27) - 24);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(fabsf(back[i] - s[i]), step * 0.5f) << i;
        EXPECT_EQ(back.a, 1.0f);
    }
}

}  // namespace color_utility_tests
