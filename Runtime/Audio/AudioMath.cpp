/*
 * Splits a float by its bit pattern, so the exponent field handles whole powers of two and a
 * polynomial only the remainder; PowApprox takes its root by dividing the logarithm by n.
 */
#include "Runtime/Audio/AudioMath.h"

#include <math.h>
#include <string.h>

#include <stdint.h>

namespace
{
    constexpr float kAudioMathMinExponent = -127.0f;
    // From 128 on the exponent field is all ones: infinity, not a wrap into the sign bit.
    constexpr float kAudioMathMaxExponent = 128.0f;
    constexpr int kAudioMathExponentBias = 127;
    constexpr int kAudioMathMantissaBits = 23;
    constexpr uint32_t kAudioMathMantissaMask = (1u << kAudioMathMantissaBits) - 1u;
}

float FastExp2(float x)
{
    // The negated test also sends NaN to the minimum, which would otherwise reach the cast to int.
    if (!(x >= kAudioMathMinExponent))
        x = kAudioMathMinExponent;
    else if (x > kAudioMathMaxExponent)
        x = kAudioMathMaxExponent;
    const float whole = floorf(x);
    const float f = x - whole;
    // i + 127 in the exponent field; -127 leaves the field 0, the float 0.
    const uint32_t bits = (uint32_t)((int)whole + kAudioMathExponentBias) << kAudioMathMantissaBits;
    float power;
    memcpy(&power, &bits, sizeof(power));
    // The two coefficients sum to 1, so the factor nears 2 as f nears 1 and meets the next power.
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * power;
}

float FastLog2(float y)
{
    uint32_t bits;
    memcpy(&bits, &y, sizeof(bits));
    const int exponent = (int)((bits >> kAudioMathMantissaBits) & 0xFFu);
    const float m = (float)(bits & kAudioMathMantissaMask) / (float)(1u << kAudioMathMantissaBits);
    // For y = 6 the exponent is 129 and m is 0.5: 2 + 0.719 - 0.134, about 2.585.
    return (float)(exponent - kAudioMathExponentBias) + 1.4379071f * m + m * m * (0.19438113f * m - 0.6322882f);
}

float PowApprox(float a, float n)
{
    if (n <= 0.0f)
        return 1.0f;
    return 1.0f - FastExp2(FastLog2(1.0f - a) / n);
}
