#pragma once
// [SECTION] The shape samplers' four-wide math: polynomial sine/cosine, cube root and
// arc tangent, each lane on its own and without branches, so a group of four particles stays
// in vector registers. The float constants are part of the results (tests compare bits).

#include <math.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // 1 / sqrt(s) of four values: an estimate refined by two Newton steps (0 gives a large finite
    // value, so s * Rsqrt4(s) is 0 there). The estimate is a correctly rounded 1 / sqrt, not the
    // hardware's: that differs between processor makers, and particles must not.
    inline void Rsqrt4(const float s[4], float out[4])
    {
#if defined(__SSE2__)
        const __m128 x = _mm_loadu_ps(s);
        const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
        __m128 y = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(_mm_max_ps(x, _mm_set1_ps(1e-30f))));
        const __m128 halfX = _mm_mul_ps(half, x);
        y = _mm_mul_ps(y, _mm_sub_ps(threeHalves, _mm_mul_ps(halfX, _mm_mul_ps(y, y))));
        y = _mm_mul_ps(y, _mm_sub_ps(threeHalves, _mm_mul_ps(halfX, _mm_mul_ps(y, y))));
        _mm_storeu_ps(out, y);
#else
        for (int i = 0; i < 4; ++i)
            out[i] = 1.0f / sqrtf(fmaxf(s[i], 1e-30f));
#endif
    }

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

#if defined(__SSE2__)
    inline __m128 SinTurnPolynomial4(__m128 t)
    {
        const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32((int)0x80000000u));
        const __m128 bias = _mm_or_ps(_mm_set1_ps(8388608.0f), _mm_and_ps(t, signMask));
        const __m128 m = _mm_sub_ps(_mm_add_ps(t, bias), bias);
        const __m128 x = _mm_sub_ps(_mm_set1_ps(0.25f), _mm_andnot_ps(signMask, _mm_sub_ps(t, m)));
        const __m128 x2 = _mm_mul_ps(x, x);
        const __m128 x4 = _mm_mul_ps(x2, x2);
        const __m128 x8 = _mm_mul_ps(x4, x4);
        const __m128 low = _mm_add_ps(_mm_set1_ps(FromBits(0x40C90FDAu)), _mm_mul_ps(_mm_set1_ps(FromBits(0xC2255DDCu)), x2));
        const __m128 high = _mm_add_ps(_mm_set1_ps(FromBits(0x42A33422u)), _mm_mul_ps(_mm_set1_ps(FromBits(0xC2992322u)), x2));
        const __m128 sum = _mm_add_ps(_mm_add_ps(low, _mm_mul_ps(x4, high)), _mm_mul_ps(_mm_set1_ps(FromBits(0x421EA0CDu)), x8));
        return _mm_mul_ps(x, sum);
    }
#endif

    // Cosine and sine of four angles in radians, lane for lane the bits of SinTurnPolynomial.
    inline void FastSinCos(const float phi[4], float sinOut[4], float cosOut[4])
    {
        const float kInvTwoPi = FromBits(0x3E22F983u);
#if defined(__SSE2__)
        const __m128 t = _mm_mul_ps(_mm_loadu_ps(phi), _mm_set1_ps(kInvTwoPi));
        _mm_storeu_ps(cosOut, SinTurnPolynomial4(t));
        _mm_storeu_ps(sinOut, SinTurnPolynomial4(_mm_sub_ps(t, _mm_set1_ps(0.25f))));
#else
        for (int i = 0; i < 4; ++i)
        {
            const float t = phi[i] * kInvTwoPi;
            cosOut[i] = SinTurnPolynomial(t);
            sinOut[i] = SinTurnPolynomial(t - 0.25f);
        }
#endif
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

    // The same for four lanes at once, lane for lane the same bits.
    inline void FastAtan2_4(const float y[4], const float x[4], float out[4])
    {
#if defined(__SSE2__)
        const __m128 Y = _mm_loadu_ps(y), X = _mm_loadu_ps(x);
        const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 q = _mm_and_ps(_mm_div_ps(Y, X), abs);
        const __m128 small = _mm_cmple_ps(q, one);
        const __m128 w = _mm_or_ps(_mm_and_ps(small, q), _mm_andnot_ps(small, _mm_div_ps(one, q)));
        const __m128 w2 = _mm_mul_ps(w, w);
        __m128 p = _mm_add_ps(_mm_set1_ps(-0.037013143f), _mm_mul_ps(w2, _mm_set1_ps(0.0078625083f)));
        p = _mm_add_ps(_mm_set1_ps(0.083871357f), _mm_mul_ps(w2, p));
        p = _mm_add_ps(_mm_set1_ps(-0.13487266f), _mm_mul_ps(w2, p));
        p = _mm_add_ps(_mm_set1_ps(0.19881524f), _mm_mul_ps(w2, p));
        p = _mm_add_ps(_mm_set1_ps(-0.33326459f), _mm_mul_ps(w2, p));
        p = _mm_mul_ps(w, _mm_add_ps(_mm_set1_ps(0.99999946f), _mm_mul_ps(w2, p)));
        __m128 a = _mm_or_ps(_mm_and_ps(small, p), _mm_andnot_ps(small, _mm_sub_ps(_mm_set1_ps(kHalfPi), p)));
        const __m128 negativeX = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(X), 31));
        a = _mm_or_ps(_mm_and_ps(negativeX, _mm_sub_ps(_mm_set1_ps(kPi), a)), _mm_andnot_ps(negativeX, a));
        _mm_storeu_ps(out, _mm_or_ps(_mm_and_ps(a, abs), _mm_andnot_ps(abs, Y)));
#else
        for (int i = 0; i < 4; ++i)
            out[i] = FastAtan2(y[i], x[i]);
#endif
    }
}
