// Interface-orientation helpers: clamping, the transforms between orientations and the
// orientation a rotation leads to.
#include <gtest/gtest.h>

#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace orientation_support_tests
{

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    struct RotationCase
    {
        int32_t from;
        double degrees;
        int32_t to;
    };
    class Rotations : public ::testing::TestWithParam<RotationCase> {};

    std::string s_Console;
    bool CaptureConsole(int, const char* format, va_list args)
    {
        char line[128];
        vsnprintf(line, sizeof(line), format, args);
        s_Console += line;
        return true;
    }
    // The child of a death test shows its console on standard error.
    bool ConsoleToStandardError(int, const char* format, va_list args)
    {
        vfprintf(stderr, format, args);
        return true;
    }
}

TEST_P(Rotations, LeadToTheOrientationOfTheTurn)
{
    const RotationCase& c = GetParam();
    EXPECT_EQ(OrientationAfterTransform(c.from, AffineTransformRotation(c.degrees * kPi / 180.0)), c.to)
        << c.from << " by " << c.degrees;
}

INSTANTIATE_TEST_SUITE_P(Turns, Rotations,
                         ::testing::Values(RotationCase{1, 90, 3}, RotationCase{2, 90, 4}, RotationCase{3, 90, 2},
                                           RotationCase{4, 90, 1}, RotationCase{1, -90, 4},
                                           RotationCase{4, -90, 2}, RotationCase{3, -90, 1},
                                           RotationCase{1, 180, 2}, RotationCase{3, -180, 4},
                                           RotationCase{2, 0, 2}, RotationCase{4, 0.3, 4}));

TEST(OrientationSupport, AnAllZeroTransformKeepsTheOrientation)
{
    const AffineTransform zero = {0, 0, 0, 0, 0, 0};
    for (int32_t o = 0; o <= 5; ++o)
        EXPECT_EQ(OrientationAfterTransform(o, zero), o);
}

TEST(OrientationSupport, AnUnknownOrientationIsReportedAndKept)
{
    s_Console.clear();
    SetPrintfConsoleHook(&CaptureConsole);
    const int32_t result = OrientationAfterTransform(7, AffineTransformRotation(kPi / 2.0));
    SetPrintfConsoleHook(nullptr);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(s_Console, "rotation unhandled: 90\n");
}

TEST(OrientationSupportDeathTest, AnAngleBetweenOrientationsStopsTheProcess)
{
    EXPECT_DEATH(
        {
            SetPrintfConsoleHook(&ConsoleToStandardError);
            OrientationAfterTransform(1, AffineTransformRotation(kPi / 4.0));
        },
                 "rotDeg == 0 \\|\\| rotDeg == 90 \\|\\| rotDeg == -90 \\|\\| rotDeg == 180 \\|\\| rotDeg == -180");
}

TEST(OrientationSupport, ClampKeepsKnownCodes)
{
    for (int32_t o = 0; o <= 4; ++o)
        EXPECT_EQ(ClampOrientation(o), o);
    EXPECT_EQ(ClampOrientation(7), 1);
    EXPECT_EQ(ClampOrientation(-1), 1);
}

TEST(OrientationSupport, TheTransformBetweenTwoOrientationsTurnsOneIntoTheOther)
{
    for (int32_t from = 1; from <= 4; ++from)
    {
        for (int32_t to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to) << from << " to " << to;
    }
    const AffineTransform none = TransformForOrientation(0);
    EXPECT_EQ(none.a, 1.0);
    EXPECT_EQ(none.b, 0.0);
}

}  // namespace orientation_support_tests
