// Math and Random.
#include <math.h>

#include <limits>

#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Math.h"
#include "Platform/ClassLibrary/Random.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace math_tests
{

using namespace text_test;
using System::Math;
using System::MidpointRounding;
using System::Random;

namespace
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

// [SECTION] Math
TEST(MathRound, HalfToEvenByDefault)
{
    const std::pair<double, double> cases[] = {
        { 2.5, 2 }, { -2.5, -2 }, { 3.5, 4 }, { -3.5, -4 }, { 0.5, 0 }, { 1.5, 2 }, { 2.4999999999999996, 2 },
        { 2.6, 3 }, { -0.4, -0.0 }, { 4503599627370497.0, 4503599627370497.0 },
    };
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(Math::Round(value), rounded) << value;
    EXPECT_TRUE(signbit(Math::Round(-0.4)));  // the sign stays
    EXPECT_TRUE(isnan(Math::Round(kNaN)));
}

TEST(MathRound, AwayFromZeroAndDigits)
{
    EXPECT_EQ(Math::Round(2.5, MidpointRounding::AwayFromZero), 3);
    EXPECT_EQ(Math::Round(-2.5, MidpointRounding::AwayFromZero), -3);
    EXPECT_EQ(Math::Round(1.25, 1), 1.2);
    EXPECT_EQ(Math::Round(1.35, 1), 1.4);
    EXPECT_EQ(Math::Round(1.25, 1, MidpointRounding::AwayFromZero), 1.3);
    EXPECT_EQ(Math::Round(123.456, 0), 123);
    EXPECT_EQ(Math::Round(1e17 + 0.0, 3), 1e17);
    Raised<System::ArgumentOutOfRangeException>([] { Math::Round(1.0, 16); });
    Raised<System::ArgumentOutOfRangeException>([] { Math::Round(1.0, -1); });
    Raised<System::ArgumentException>([] { Math::Round(1.0, (MidpointRounding)2); });
}

TEST(MathAbs, MinimumOverflows)
{
    EXPECT_EQ(Math::Abs((int32_t)-5), 5);
    EXPECT_EQ(Math::Abs((int32_t)INT32_MAX), INT32_MAX);
    EXPECT_EQ(Math::Abs((int64_t)-INT64_MAX), INT64_MAX);
    EXPECT_EQ(Math::Abs(-1.5), 1.5);
    EXPECT_EQ(Math::Abs(-0.0f), 0.0f);
    EXPECT_EQ(RaisedMessage<System::OverflowException>([] { Math::Abs((int32_t)INT32_MIN); }),
              "Negating the minimum value of a twos complement number is invalid.");
    Raised<System::OverflowException>([] { Math::Abs((int64_t)INT64_MIN); });
    Raised<System::OverflowException>([] { Math::Abs((int16_t)INT16_MIN); });
    Raised<System::OverflowException>([] { Math::Abs((int8_t)INT8_MIN); });
}

TEST(MathMinMax, NaNWinsForFloatingValues)
{
    EXPECT_EQ(Math::Max((int32_t)3, (int32_t)-4), 3);
    EXPECT_EQ(Math::Min((uint64_t)3, (uint64_t)4), 3u);
    EXPECT_EQ(Math::Max(1.5, -2.0), 1.5);
    EXPECT_TRUE(isnan(Math::Max(kNaN, 1.0)));
    EXPECT_TRUE(isnan(Math::Max(1.0, kNaN)));
    EXPECT_TRUE(isnan(Math::Min(1.0f, std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(Math::Min(-0.5f, 0.5f), -0.5f);
}

TEST(MathSign, AndTheRest)
{
    EXPECT_EQ(Math::Sign((int32_t)-7), -1);
    EXPECT_EQ(Math::Sign(0.0), 0);
    EXPECT_EQ(Math::Sign(2.0f), 1);
    Raised<System::ArithmeticException>([] { Math::Sign(kNaN); });
    EXPECT_EQ(Math::Floor(-1.5), -2);
    EXPECT_EQ(Math::Ceiling(-1.5), -1);
    EXPECT_EQ(Math::Truncate(-1.5), -1);
    EXPECT_EQ(Math::Pow(2, 10), 1024);
    EXPECT_EQ(Math::Sqrt(81), 9);
    EXPECT_DOUBLE_EQ(Math::Log(8, 2), 3);
    EXPECT_DOUBLE_EQ(Math::Log10(1000), 3);
    EXPECT_TRUE(isnan(Math::Log(8, 1)));
    EXPECT_DOUBLE_EQ(Math::Atan2(1, 1), Math::PI / 4);
    EXPECT_EQ(Math::IEEERemainder(3, 2), -1);  // to the nearest, not toward zero
    EXPECT_EQ(Math::BigMul(INT32_MAX, INT32_MAX), (int64_t)INT32_MAX * INT32_MAX);
    int32_t remainder = 0;
    EXPECT_EQ(Math::DivRem(-7, 2, remainder), -3);
    EXPECT_EQ(remainder, -1);
    Raised<System::DivideByZeroException>([&] { Math::DivRem(1, 0, remainder); });
}

// [SECTION] Random
TEST(RandomGenerator, SeededSequencesAreKnuthsSubtractiveMethod)
{
    Ref<Random> one = New<Random>(1);
    const int32_t expected[] = { 534011718, 237820880, 1002897798, 1657007234, 1412011072 };
    for (int32_t value : expected)
        EXPECT_EQ(one->Next(), value);
    EXPECT_EQ(New<Random>(0)->Next(), 1559595546);
    // A negative seed is its absolute value.
    EXPECT_EQ(New<Random>(-1)->Next(), 534011718);
    New<Random>(INT32_MIN)->Next();  // no overflow on the minimum
}

TEST(RandomGenerator, RangesStayInBounds)
{
    Ref<Random> r = New<Random>(12345);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t v = r->Next(3, 7);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 7);
        sawLow |= v == 3;
        sawHigh |= v == 6;
        const int32_t w = r->Next(10);
        EXPECT_GE(w, 0);
        EXPECT_LT(w, 10);
        const double d = r->NextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
        const int32_t wide = r->Next(INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r->Next(5, 5), 5);
    EXPECT_EQ(r->Next(0), 0);
    Raised<System::ArgumentOutOfRangeException>([&] { r->Next(-1); });
    Raised<System::ArgumentOutOfRangeException>([&] { r->Next(2, 1); });
}

TEST(RandomGenerator, SameSeedSameBytes)
{
    Ref<quorax::Array<uint8_t>> a = quorax::Array<uint8_t>::New(16), b = quorax::Array<uint8_t>::New(16);
    New<Random>(77)->NextBytes(a);
    New<Random>(77)->NextBytes(b);
    EXPECT_EQ(Bytes(a), Bytes(b));
    Raised<System::ArgumentNullException>([] { New<Random>(1)->NextBytes(Ref<quorax::Array<uint8_t>>()); });
}

TEST(RandomGenerator, UnseededTakesTheLowBitsOfTheClock)
{
    const int64_t ticks = 0x12345678ABCDEF01;
    static int64_t s_Ticks;
    s_Ticks = ticks;
    System::DateTime::SetClock([] { return s_Ticks; });
    const int32_t first = New<Random>()->Next();
    System::DateTime::SetClock(nullptr);
    EXPECT_EQ(first, New<Random>((int32_t)(uint32_t)ticks)->Next());
}

}  // namespace math_tests
