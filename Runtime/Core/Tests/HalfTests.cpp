#include <cpuid.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"

namespace half_tests
{

namespace
{
    uint32_t Bits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }

    float FromBits(uint32_t u)
    {
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

    bool IsFiniteHalf(uint32_t h) { return (h & 0x7C00) != 0x7C00; }

    // The value of a finite half from its definition, independent of the tables.
    double HalfValue(uint32_t h)
    {
        const int exponent = (h >> 10) & 0x1F;
        const int mantissa = h & 0x3FF;
        const double magnitude = exponent == 0 ? std::ldexp((double)mantissa, -24)
                                               : std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
        return (h & 0x8000) ? -magnitude : magnitude;
    }

    // The start-up registrar does not exist yet; the tests stand in for it.
    class Half : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { BuildFloatToHalfTables(); }
    };

    struct Case
    {
        float value;
        uint16_t half;
    };

    const float kTwoPowMinus24 = 5.9604644775390625e-08f;
    const float kTwoPowMinus25 = 2.98023223876953125e-08f;
    const float kTwoPowMinus26 = 1.490116119384765625e-08f;
}

TEST_F(Half, TruncatingConverterRoundsTowardZero)
{
    const Case cases[] = {
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7BFF},           // truncated, not rounded
        {1e6f, 0x7C00},
        {-2.0f, 0xC000},
        {kTwoPowMinus24, 0x0001},
        {kTwoPowMinus25, 0x0000},
        {-kTwoPowMinus25, 0x8000},    // the sign survives
        {1.0f + 1.0f / 2048.0f, 0x3C00},
        {-INFINITY, 0xFC00},
        {FromBits(0x7FC00000), 0x7E00},  // quiet NaN keeps its payload
        {FromBits(0x7F800001), 0x7C00},  // payload only in the dropped bits: infinity
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfTruncate(c.value), c.half) << "value bits 0x" << std::hex << Bits(c.value);
}

TEST_F(Half, RoundingConverterRoundsTiesAwayFromZero)
{
    const Case cases[] = {
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},              // rounds up into infinity
        {1.0f + 1.0f / 2048.0f, 0x3C01}, // a tie, away from zero
        {-(1.0f + 1.0f / 2048.0f), 0xBC01},
        {FromBits(0x3FFFF000), 0x4000},  // the mantissa carry raises the exponent
        {-0.0f, 0x0000},
        {kTwoPowMinus26, 0x0000},
        {-kTwoPowMinus26, 0x0000},       // positive
        {kTwoPowMinus25, 0x0001},        // half the smallest subnormal: a tie
        {kTwoPowMinus24 * 1.5f, 0x0002},
        {INFINITY, 0x7C00},
        {FromBits(0xFFC00000), 0xFE00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfRound(c.value), c.half) << "value bits 0x" << std::hex << Bits(c.value);
}

TEST_F(Half, RoundingOverflowRaisesTheOverflowFlag)
{
    for (float value : {65520.0f, -1e6f})
    {
        std::feclearexcept(FE_ALL_EXCEPT);
        const uint16_t h = FloatToHalfRound(value);
        EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW)) << value;
        EXPECT_EQ(h & 0x7FFF, 0x7C00);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(FloatToHalfRound(65504.0f), 0x7BFF);
    EXPECT_EQ(FloatToHalfRound(kTwoPowMinus24), 0x0001);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(Half, HalfToFloatDecodesSpecialValues)
{
    EXPECT_TRUE(AreHalfTablesReady());
    EXPECT_EQ(HalfToFloat(0x0001), kTwoPowMinus24);
    EXPECT_EQ(Bits(HalfToFloat(0x7C00)), Bits(INFINITY));
    EXPECT_EQ(Bits(HalfToFloat(0x7E00)), 0x7FC00000u);  // NaN with payload bit 22
    EXPECT_EQ(Bits(HalfToFloat(0x8000)), 0x80000000u);  // -0.0
    EXPECT_EQ(Bits(HalfToFloat(0xFC01)), 0xFF802000u);  // signalling payload kept
}

TEST_F(Half, EveryHalfDecodesExactlyAndFiniteOnesRoundTrip)
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const float f = HalfToFloat((uint16_t)h);
        ASSERT_EQ(Bits(HalfToFloatTableFree((uint16_t)h)), Bits(f)) << "half 0x" << std::hex << h;
        if (!IsFiniteHalf(h))
            continue;
        ASSERT_EQ((double)f, HalfValue(h)) << "half 0x" << std::hex << h;
        ASSERT_EQ(std::signbit(f), (h & 0x8000) != 0) << "half 0x" << std::hex << h;
        ASSERT_EQ(FloatToHalfTruncate(f), h) << "half 0x" << std::hex << h;
        ASSERT_EQ(FloatToHalfRound(f), h == 0x8000 ? 0 : h) << "half 0x" << std::hex << h;
    }
}

namespace
{
    __attribute__((target("f16c"))) uint16_t HardwareHalf(float f, bool truncate)
    {
        const __m128i h = truncate ? _mm_cvtps_ph(_mm_set_ss(f), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)
                                   : _mm_cvtps_ph(_mm_set_ss(f), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        return (uint16_t)_mm_extract_epi16(h, 0);
    }

    // Exactly halfway between two halves (where nearest-even and ties-away differ).
    bool IsTie(uint32_t f)
    {
        const int e = (int)((f >> 23) & 0xFF) - 112;
        if (e >= 1)
            return (f & 0x1FFF) == 0x1000;
        const int dropped = 14 - e;  // bits of the 24-bit significand below the half's last bit
        if (dropped > 24)
            return false;
        const uint32_t significand = (f & 0x7FFFFF) | 0x800000;
        return (significand & ((1u << dropped) - 1)) == (1u << (dropped - 1));
    }
}

TEST_F(Half, HardwareConversionAgreesOnARandomSweep)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;  // clang 14 knows no "f16c" for __builtin_cpu_supports
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_F16C) == 0)
        GTEST_SKIP() << "the processor has no F16C";
    MathTestRandom rng(0x5EED);
    int rounded = 0, truncated = 0;
    for (int i = 0; i < 1000000; ++i)
    {
        // Exponents from well below the subnormal range to beyond the largest half.
        const uint32_t field = 97 + rng.Next() % 50;
        const uint32_t f = (rng.Next() & 0x80000000u) | (field << 23) | (rng.Next() & 0x7FFFFF);
        const float value = FromBits(f);
        const uint16_t nearest = HardwareHalf(value, false);
        if (!IsTie(f) && (nearest & 0x7FFF) != 0)
        {
            ASSERT_EQ(FloatToHalfRound(value), nearest) << "value bits 0x" << std::hex << f;
            ++rounded;
        }
        // Below 65536 the hardware's toward-zero mode is the truncating converter; above it
        // the hardware saturates to the largest finite half, ours gives infinity.
        if (std::fabs(value) < 65536.0f)
        {
            ASSERT_EQ(FloatToHalfTruncate(value), HardwareHalf(value, true)) << "value bits 0x" << std::hex << f;
            ++truncated;
        }
    }
    EXPECT_GT(rounded, 500000);
    EXPECT_GT(truncated, 500000);
}

}  // namespace half_tests
