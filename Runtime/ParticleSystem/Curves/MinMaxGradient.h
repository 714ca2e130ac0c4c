#pragma once
// [SECTION] MinMaxGradient: a particle setting's colour value (first cut).
// Modes: a single colour (maxColor), a gradient, a random colour between two colours, a
// random colour between two gradients, a colour picked at random from one gradient. This cut
// holds no gradients: the colour modes are complete and a gradient mode gives maxColor.
// Evaluation gives four 8-bit colours, four particles at a time.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"

enum MinMaxGradientMode : uint16_t
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3,
    kMinMaxGradientRandomColor = 4,
};

class MinMaxGradient
{
public:
    // A single white colour.
    MinMaxGradient() { Reset(kMinMaxGradientColor); }

    // Both colours opaque white, then the mode.
    void Reset(MinMaxGradientMode mode);
    void SetColor(const ColorRGBAf& color);
    void SetTwoColors(const ColorRGBAf& minValue, const ColorRGBAf& maxValue);
    MinMaxGradientMode GetMode() const { return static_cast<MinMaxGradientMode>(minMaxState); }

    // out[i] = the colour at times[i] with the random value randoms[i]; between two colours
    // each channel is a + floor(((b - a) * w + 128) / 256) with w = r * 255 truncated.
    void Evaluate4(const float* times, const float* randoms, ColorRGBA32 out[4]) const;

    // The stored form: the mode (aligned), the two colours, then the gradients ("maxGradient",
    // "minGradient"; default gradients until gradients are held).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        Gradient maxGradient, minGradient;
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
    }
    static const char* GetTypeString() { return "MinMaxGradient"; }

    ColorRGBAf minColor;
    ColorRGBAf maxColor;
    uint16_t minMaxState;
};
