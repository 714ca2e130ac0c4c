#pragma once
// [SECTION] The shape samplers' four-wide math: polynomial sine/cosine, cube root and
// arc tangent, each lane on its own and without branches, so a group of four particles stays
// in vector registers. The float constants are part of the results (tests compare bits).

#include <math.h>
#include <stdint.h>
#include <string.h>

namespace shapemath
{
    inline float FromBits(uint32_t bits)
    {
        float f;
        memcpy(&f, &bits, sizeof f);
        return f;
    }
    inline uint32_t ToBits(float f)
    {
        uint32_t bits;
        memcpy(&bits, &f, sizeof bits);
        return bits;
    }

    constexpr float kTwoPi = 6.2831855f;  // 0x40C90FDB
    constexpr float kPi = 3.1415927f;
    constexpr float kHalfPi = 1.5707964f;
    constexpr float kDegenerateLength = 1e-5f;  // 0x3727C5AC: squared lengths at most this have no direction

    // sin(2 pi x) for x in [-0.25, 0.25] of the reduced angle.
    inline float SinTurnPolynomial(float t)
    {
        const float kRound = 8388608.0f;  // 2^23
        const float bias = copysignf(kRound, t);
        const float m = (t + bias) - bias;
        const float x = 0.25f - fabsf(t - m);
        const float x2 = x * x;
        const float x4 = x2 * x2;
        const float x8 = x4 * x4;
        const float c0 = FromBits(0x40C90FDAu), c1 = FromBits(0xC2255DDCu), c2 = FromBits(0x42A33422u),
                    c3 = FromBits(0xC2992322u), c4 = FromBits(0x421EA0CDu);
        return x * (((c0 + c1 * x2) + x4 * (c2 + c3 * x2)) + c4 * x8);
    }

    // Cosine and sine of four angles in radians.
    inline void FastSinCos(const float phi[4], float sinOut[4], float cosOut[4])
    {
        const float kInvTwoPi = FromBits(0x3E22F983u);
        for (int i = 0; i < 4; ++i)
        {
            const float t = phi[i] * kInvTwoPi;
            cosOut[i] = SinTurnPolynomial(t);
            sinOut[i] = SinTurnPolynomial(t - 0.25f);
        }
    }

    // Cube root of s > 0 from a base-2 logarithm and exponential polynomial.
    inline float FastCubeRoot(float s)
    {
        const uint32_t bits = ToBits(s);
        const float e = (float)(int32_t)((bits >> 23) & 0xFFu) - 127.0f;
        const float f = FromBits((bits & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
        const float log2s = (e + 1.4379071f * f) + f * f * (0.19438113f * f - 0.6322882f);
        const float y = fmaxf(log2s * 0.33333334f, -127.0f);
        const float n = floorf(y);
        const float g = y - n;
        const float power = FromBits((uint32_t)((int32_t)n + 127) << 23);
        return power * ((1.0f + 0.6822701f * g) + 0.31772992f * g * g);
    }
    inline void FastCubeRoot4(const float s[4], float out[4])
    {
        for (int i = 0; i < 4; ++i)
            out[i] = FastCubeRoot(s[i]);
    }

    // atan2(y, x) by a polynomial in the smaller of |y / x| and its reciprocal.
    inline float FastAtan2(float y, float x)
    {
        const float q = fabsf(y / x);
        const bool small = q <= 1.0f;
        const float w = small ? q : 1.0f / q;
        const float w2 = w * w;
        const float p =
            w * (0.99999946f +
                 w2 * (-0.33326459f +
                       w2 * (0.19881524f +
                             w2 * (-0.13487266f + w2 * (0.083871357f + w2 * (-0.037013143f + w2 * 0.0078625083f))))));
        float a = small ? p : kHalfPi - p;
        a = signbit(x) ? kPi - a : a;
        return copysignf(a, y);
    }
}
