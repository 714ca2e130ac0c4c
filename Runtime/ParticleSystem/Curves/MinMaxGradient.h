#pragma once
// [SECTION] MinMaxGradient: a particle setting's colour value.
// Modes: a single colour (maxColor), a gradient over normalised time (maxGradient), a random
// colour between two colours, a random colour between two gradients, a colour picked at
// random from one gradient (maxGradient at the random value). Gradients are allocated on
// first use (particles label, 16-byte aligned) and kept until the value dies; every path that
// sets a gradient mode allocates what the mode uses, and evaluation never allocates.
// Evaluation gives four 8-bit colours (r in the lowest byte), four particles at a time; each
// gradient is sampled by its own blend mode.
//
// A stored mode above the five is kept as it is (it round-trips) and picks from maxGradient,
// which reading such a mode allocates.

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
    // A single white colour, no gradients.
    MinMaxGradient() : minColor(1.0f, 1.0f, 1.0f, 1.0f), maxColor(1.0f, 1.0f, 1.0f, 1.0f), minMaxState(kMinMaxGradientColor),
                       m_MinGradient(nullptr), m_MaxGradient(nullptr) {}
    // Deep copies: each value owns its gradients.
    MinMaxGradient(const MinMaxGradient& other);
    MinMaxGradient& operator=(const MinMaxGradient& other);
    ~MinMaxGradient();

    // Both colours opaque white, held gradients back to the default, then SetMode.
    void Reset(MinMaxGradientMode mode);
    // The mode, allocating the gradients it uses.
    void SetMode(uint16_t mode);
    void SetColor(const ColorRGBAf& color);
    void SetTwoColors(const ColorRGBAf& minValue, const ColorRGBAf& maxValue);
    MinMaxGradientMode GetMode() const { return static_cast<MinMaxGradientMode>(minMaxState); }

    // Allocated (the default gradient) on first use.
    Gradient& GetMaxGradient();
    Gradient& GetMinGradient();
    // Null while not allocated.
    const Gradient* FindMaxGradient() const { return m_MaxGradient; }
    const Gradient* FindMinGradient() const { return m_MinGradient; }

    // out[i] = the colour at times[i] with the random value randoms[i]; between two colours
    // (or two gradients' colours) each channel is a + floor(((b - a) * w + 128) / 256) with
    // w = r * 255 truncated.
    void Evaluate4(const float* times, const float* randoms, ColorRGBA32 out[4]) const;

    // The sample tables the colour modules interpolate: for a single gradient and a colour
    // picked from one, out[0] from maxGradient; between two gradients out[0] from maxGradient
    // and out[1] from minGradient. Other modes leave out alone.
    void BuildOptimized(GradientSampleTable out[2]) const;

    // The mode (aligned), the two colours, then "maxGradient" and "minGradient": a gradient
    // the mode does not use is stored as the default gradient and read into a temporary.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool kMightContainPPtr = false;

    ColorRGBAf minColor;
    ColorRGBAf maxColor;
    uint16_t minMaxState;  // MinMaxGradientMode

private:
    // Modes 1, 3, 4 and any unknown one above them.
    bool UsesMaxGradient() const { return minMaxState == kMinMaxGradientGradient || minMaxState >= kMinMaxGradientTwoGradients; }
    bool UsesMinGradient() const { return minMaxState == kMinMaxGradientTwoGradients; }

    // A version-1 colour: four bytes in "rgba", r lowest; white when missing.
    template<class TransferFunction>
    static void TransferVersion1Color(TransferFunction& transfer, ColorRGBAf& color, const char* name);

    Gradient* m_MinGradient;
    Gradient* m_MaxGradient;
};

template<class TransferFunction>
void MinMaxGradient::TransferVersion1Color(TransferFunction& transfer, ColorRGBAf& color, const char* name)
{
    ColorRGBA32 stored(255, 255, 255, 255);
    transfer.Transfer(stored, name);
    color = ColorRGBAf(stored.r / 255.0f, stored.g / 255.0f, stored.b / 255.0f, stored.a / 255.0f);
}

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    bool colorsRead = false;
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(1))
        {
            TransferVersion1Color(transfer, minColor, "minColor");
            TransferVersion1Color(transfer, maxColor, "maxColor");
            colorsRead = true;
        }
    if (!colorsRead)
    {
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
    }
    Gradient unusedMax, unusedMin;
    transfer.Transfer(UsesMaxGradient() ? GetMaxGradient() : unusedMax, "maxGradient");
    transfer.Transfer(UsesMinGradient() ? GetMinGradient() : unusedMin, "minGradient");
}
