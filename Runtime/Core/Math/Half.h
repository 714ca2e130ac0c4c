#pragma once
// Conversions between 32-bit floats and binary16 halves (1 sign, 5 exponent bits with
// bias 15, 10 mantissa bits), stored as uint16_t.
//
// Two independent converters with their own tables, rounding differently:
// - truncating: FloatToHalfTruncate rounds toward zero. Its tables are filled by
//   BuildFloatToHalfTables at engine start (initialise order 0); before that they read
//   zeros. Used by pixel writes, the blitter's writers, skinned mesh data.
// - rounding: FloatToHalfRound rounds ties away from zero; HalfToFloat is exact. Both
//   tables are built by a static initialiser, complete before main.
//
// The tables are written once during start-up on the main thread and only read after.

#include <stdint.h>

namespace half_detail
{
    extern uint16_t g_TruncateBase[256];    // by the float's exponent field
    extern uint8_t  g_TruncateShift[256];   // mantissa shift, same index
    extern uint32_t g_HalfToFloat[65536];   // float bits by half bits
    extern uint16_t g_RoundExponent[512];   // by sign and exponent field; 0 = slow path

    inline uint32_t FloatBits(float f) { return __builtin_bit_cast(uint32_t, f); }
    inline float BitsToFloat(uint32_t u) { return __builtin_bit_cast(float, u); }
}

// Fills the two truncation tables.
void BuildFloatToHalfTables();

// Fills the half-to-float and rounding exponent tables. The static initialiser runs it
// once; calling it again rewrites the same values.
void BuildHalfTables();
bool AreHalfTablesReady();

// Rounds toward zero: out-of-range values become infinity, values below the smallest
// subnormal a zero, both keeping their sign; NaN keeps the top ten payload bits (a NaN
// with payload only in the lower 13 bits becomes infinity).
inline uint16_t FloatToHalfTruncate(float value)
{
    using namespace half_detail;
    const uint32_t f = FloatBits(value);
    const uint32_t e = (f >> 23) & 0xFF;
    return (uint16_t)(((f >> 16) & 0x8000) | g_TruncateBase[e] | ((f & 0x7FFFFF) >> g_TruncateShift[e]));
}

inline float HalfToFloat(uint16_t h)
{
    return half_detail::BitsToFloat(half_detail::g_HalfToFloat[h]);
}

// Subnormal, overflowing and special values of FloatToHalfRound; takes the float's bits.
// Overflow raises the floating-point overflow flag.
uint16_t FloatToHalfRoundSlow(uint32_t f);

// Ties away from zero; a zero of either sign gives 0x0000, and so does anything that
// would round below the smallest subnormal's half.
inline uint16_t FloatToHalfRound(float value)
{
    using namespace half_detail;
    const uint32_t f = FloatBits(value);
    if ((f & 0x7FFFFFFF) == 0)
        return 0;
    const uint32_t t = g_RoundExponent[f >> 23];
    if (t != 0)
        return (uint16_t)(t + (((f & 0x7FFFFF) + 0x1000) >> 13));
    return FloatToHalfRoundSlow(f);
}

// The texture code's decode without the table; equal to HalfToFloat for every half.
inline float HalfToFloatTableFree(uint16_t h)
{
    using namespace half_detail;
    uint32_t bits = (uint32_t)(h & 0x7FFF) << 13;
    if (bits != 0)
    {
        const uint32_t exponent = bits & 0x0F800000;
        if (exponent == 0x0F800000)
            bits += 0x70000000;
        else if (exponent != 0)
            bits += 0x38000000;
        else
            bits = FloatBits(BitsToFloat(bits + 0x38800000) - BitsToFloat(0x38800000)); // minus 2^-14
    }
    bits |= (uint32_t)(h & 0x8000) << 16;
    return BitsToFloat(bits);
}
