/*
 * Checks the 27 coefficients of SphericalHarmonicsL2, nine for each colour channel, through their
 * arithmetic, shader packing and serialised names. Tests start from one of two states: all zero,
 * to see what a light adds, or a ramp of distinct values, to see where each element ends up.
 * Comparisons are exact where the arithmetic is exact in float, and use a tolerance where lighting
 * factors are multiplied.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Tests/TransferRecorder.h"

namespace spherical_harmonics_tests
{

namespace
{
    // A float with all bits set is a NaN, which equals nothing, so an element that SetZero missed
    // would fail an exact comparison.
    SphericalHarmonicsL2 Zero()
    {
        SphericalHarmonicsL2 sh;
        std::memset(&sh, 0xFF, sizeof(sh));  // NaN everywhere until SetZero
        sh.SetZero();
        return sh;
    }

    // Values run from 0.25 to 6.75 in quarters. All differ, so a swapped element shows, and the
    // sums and small multiples the tests take of them are exact in float, which lets them use
    // EXPECT_EQ.
    SphericalHarmonicsL2 Ramp()
    {
        SphericalHarmonicsL2 sh;
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            sh.sh[i] = 0.25f * (float)(i + 1);
        return sh;
    }
}

TEST(SphericalHarmonicsL2, ZeroGivesZeroShaderConstantsButTheLastOne)
{
    const SphericalHarmonicsL2 sh = Zero();
    for (float v : sh.sh)
        EXPECT_EQ(v, 0.0f);
    Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount];
    sh.GetShaderConstants(constants);
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(constants[i][c], i == 6 && c == 3 ? 1.0f : 0.0f) << "vector " << i << " component " << c;
}

TEST(SphericalHarmonicsL2, ShaderConstantsPackTheCoefficients)
{
    const SphericalHarmonicsL2 sh = Ramp();
    Vector4f v[7];
    sh.GetShaderConstants(v);
    for (int c = 0; c < 3; ++c)
    {
        // Coefficient 6 stands for a term of the form 3z^2 - 1: its constant part is folded into w
        // here, and its z^2 part is the tripled value in the next vector.
        EXPECT_EQ(v[c], Vector4f(sh.Get(c, 3), sh.Get(c, 1), sh.Get(c, 2), sh.Get(c, 0) - sh.Get(c, 6))) << "channel " << c;
        EXPECT_EQ(v[3 + c], Vector4f(sh.Get(c, 4), sh.Get(c, 5), 3.0f * sh.Get(c, 6), sh.Get(c, 7))) << "channel " << c;
    }
    // The last coefficient of each channel lies nine floats after the previous one. For the ramp
    // this vector is (2.25, 4.5, 6.75, 1).
    EXPECT_EQ(v[6], Vector4f(sh.sh[8], sh.sh[17], sh.sh[26], 1.0f));
}

TEST(SphericalHarmonicsL2, WhiteLightAlongZTouchesOnlyCoefficientsZeroTwoAndSix)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddLightFromDirection(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
        {
            const float v = sh.Get(c, k);
            // With x = y = 0 only the constant, z and 3z^2 - 1 terms are non-zero. Coefficient 6,
            // for example, is 0.9461747 * (1 - 0.33333334) * 0.07884789 * 2.956793, about 0.1471.
            if (k == 0)
                EXPECT_NEAR(v, 0.2353f, 1e-4f);
            else if (k == 2)
                EXPECT_NEAR(v, 0.4706f, 1e-4f);
            else if (k == 6)
                EXPECT_NEAR(v, 0.1471f, 1e-4f);
            else
                EXPECT_EQ(v, 0.0f) << "channel " << c << " coefficient " << k;
        }
}

TEST(SphericalHarmonicsL2, LightScalesPerChannelAndFollowsTheBasisSigns)
{
    // Along +x, colour (2, 1, 0): coefficient 3 (term x) has the negative factor pair
    // (-0.48860252 * -0.32573497 > 0), coefficient 8 (x^2 - y^2) the positive one.
    SphericalHarmonicsL2 sh = Zero();
    sh.AddLightFromDirection(Vector3f(1, 0, 0), ColorRGBAf(2, 1, 0, 1));
    EXPECT_NEAR(sh.Get(0, 3), 2.0f * 0.4706f, 2e-4f);
    EXPECT_NEAR(sh.Get(1, 3), 0.4706f, 1e-4f);
    EXPECT_NEAR(sh.Get(1, 8), 0.54627424f * 0.13656855f * 2.956793f, 1e-6f);
    // At z = 0 only the -1/3 of the z^2 term is left, so the value is negative, about -0.0735.
    EXPECT_NEAR(sh.Get(1, 6), 0.9461747f * -0.33333334f * 0.07884789f * 2.956793f, 1e-6f);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(sh.Get(2, k), 0.0f) << "blue coefficient " << k;
    EXPECT_EQ(sh.Get(1, 1), 0.0f);
    EXPECT_EQ(sh.Get(1, 2), 0.0f);
}

TEST(SphericalHarmonicsL2, AddConstantColorChangesOnlyRedCoefficientZero)
{
    SphericalHarmonicsL2 sh = Ramp();
    const SphericalHarmonicsL2 before = sh;
    sh.AddConstantColor(ColorRGBAf(1, 0, 0, 1));
    // The colour's green and blue are 0, so the constant terms of those channels are expected to
    // stay as they were.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_EQ(sh.sh[i], i == 0 ? before.sh[0] + 1.0f : before.sh[i]) << "element " << i;
}

TEST(SphericalHarmonicsL2, AddAndAddWeightedAreElementWise)
{
    const SphericalHarmonicsL2 ramp = Ramp();
    SphericalHarmonicsL2 sum = Ramp();
    sum.Add(ramp);
    SphericalHarmonicsL2 weighted = Ramp();
    weighted.AddWeighted(ramp, -0.5f);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        EXPECT_EQ(sum.sh[i], 2.0f * ramp.sh[i]);
        // Adding the ramp at weight -0.5 leaves half of it: element 26 goes from 6.75 to 3.375.
        EXPECT_EQ(weighted.sh[i], 0.5f * ramp.sh[i]);
    }
}

TEST(SphericalHarmonicsL2, TransferNamesTheFloatsRightAligned)
{
    SphericalHarmonicsL2 sh = Ramp();
    TransferRecorder recorder;
    recorder.TransferRoot(sh);
    // Stops the test on a wrong count, since the loop below indexes 27 records.
    ASSERT_EQ(recorder.Records().size(), 27u);
    for (int i = 0; i < 27; ++i)
    {
        const TransferRecord& r = recorder.Records()[i];
        char expected[16];
        // The index is padded to two places with a space, so the names run from "sh[ 0]" to
        // "sh[26]".
        std::snprintf(expected, sizeof(expected), "sh[%2d]", i);
        EXPECT_EQ(r.name, expected);
        EXPECT_EQ(r.typeName, "float");
        EXPECT_EQ(r.address, &sh.sh[i]);
    }
    EXPECT_EQ(std::string(SphericalHarmonicsL2::GetTypeString()), "SphericalHarmonicsL2");
}

}  // namespace spherical_harmonics_tests
