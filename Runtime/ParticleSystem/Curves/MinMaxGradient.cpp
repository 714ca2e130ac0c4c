#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"

#include <math.h>

namespace
{
    uint8_t LerpColorByte(uint8_t a, uint8_t b, int weight)
    {
        return static_cast<uint8_t>(a + (int)floorf(((float)((int)b - (int)a) * (float)weight + 128.0f) / 256.0f));
    }
}

void MinMaxGradient::Reset(MinMaxGradientMode mode)
{
    minColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    minMaxState = mode;
}

void MinMaxGradient::SetColor(const ColorRGBAf& color)
{
    minMaxState = kMinMaxGradientColor;
    maxColor = color;
}

void MinMaxGradient::SetTwoColors(const ColorRGBAf& minValue, const ColorRGBAf& maxValue)
{
    minMaxState = kMinMaxGradientTwoColors;
    minColor = minValue;
    maxColor = maxValue;
}

void MinMaxGradient::Evaluate4(const float*, const float* randoms, ColorRGBA32 out[4]) const
{
    const ColorRGBA32 high = ColorRGBA32::FromFloatColor(maxColor);
    if (GetMode() != kMinMaxGradientTwoColors)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = high;
        return;
    }
    const ColorRGBA32 low = ColorRGBA32::FromFloatColor(minColor);
    for (int i = 0; i < 4; ++i)
    {
        const int w = (int)(randoms[i] * 255.0f);
        out[i] = ColorRGBA32(LerpColorByte(low.r, high.r, w), LerpColorByte(low.g, high.g, w),
                             LerpColorByte(low.b, high.b, w), LerpColorByte(low.a, high.a, w));
    }
}
