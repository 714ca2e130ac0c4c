/*
 * Turns a colour setting, held as fixed colours or gradients, into four byte colours per call.
 * SetMode creates the gradients a mode needs, and Evaluate4, being const, relies on that and falls
 * back to maxColor when one is absent. Blends between two colours or two gradients are done on
 * bytes after conversion, with one random value per lane. BuildOptimized bakes the same gradients
 * into sample tables.
 */
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"

#include <math.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    uint8_t LerpColorByte(uint8_t a, uint8_t b, int weight)
    {
        // Adding 128 before dividing by 256 rounds to nearest. floorf matters when the channel
        // falls: from 200 to 0 at weight 128 the quotient is -99.5, which floors to -100 and gives
        // 100, where a plain cast would cut it to -99.
        return static_cast<uint8_t>(a + (int)floorf(((float)((int)b - (int)a) * (float)weight + 128.0f) / 256.0f));
    }

    ColorRGBA32 LerpColor(const ColorRGBA32& a, const ColorRGBA32& b, float random)
    {
        // Maps a random value in 0..1 to a weight in 0..255, cutting the fraction: 0.5 becomes
        // 127. All four channels share it, alpha included.
        const int w = (int)(random * 255.0f);
        return ColorRGBA32(LerpColorByte(a.r, b.r, w), LerpColorByte(a.g, b.g, w), LerpColorByte(a.b, b.b, w),
                           LerpColorByte(a.a, b.a, w));
    }

    void Sample4(const Gradient& gradient, const float times[4], ColorRGBA32 out[4])
    {
        ColorRGBAf colors[4];
        gradient.Evaluate4(times, colors);
        for (int i = 0; i < 4; ++i)
            out[i] = ColorRGBA32::FromFloatColor(colors[i]);
    }

    void CopyGradient(Gradient*& target, const Gradient* source)
    {
        if (source == nullptr)
            return;  // a held gradient stays held, as it would after a mode change
        // The target must be null or a gradient this object owns, which is why the copy
        // constructor nulls both pointers first. An owned one is overwritten in place, so
        // references to it stay valid.
        if (target == nullptr)
            target = MORVA_NEW(Gradient, kMemParticles)(*source);
        else
            *target = *source;
    }
}

MinMaxGradient::MinMaxGradient(const MinMaxGradient& other)
    : minColor(other.minColor), maxColor(other.maxColor), minMaxState(other.minMaxState), m_MinGradient(nullptr),
      m_MaxGradient(nullptr)
{
    CopyGradient(m_MinGradient, other.m_MinGradient);
    CopyGradient(m_MaxGradient, other.m_MaxGradient);
}

MinMaxGradient& MinMaxGradient::operator=(const MinMaxGradient& other)
{
    if (this == &other)
        return *this;
    minColor = other.minColor;
    maxColor = other.maxColor;
    minMaxState = other.minMaxState;
    CopyGradient(m_MinGradient, other.m_MinGradient);
    CopyGradient(m_MaxGradient, other.m_MaxGradient);
    return *this;
}

MinMaxGradient::~MinMaxGradient()
{
    // Both gradients belong to this object alone, as copying duplicates them rather than sharing
    // pointers.
    MORVA_DELETE(m_MinGradient, kMemParticles);
    MORVA_DELETE(m_MaxGradient, kMemParticles);
}

void MinMaxGradient::Reset(MinMaxGradientMode mode)
{
    minColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Held gradients return to their default state but stay allocated, including those the new
    // mode does not use.
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    SetMode(mode);
}

void MinMaxGradient::SetMode(uint16_t mode)
{
    minMaxState = mode;
    // The max gradient serves three modes and the min gradient only one. Creating them here is
    // what lets Evaluate4 dereference them later.
    if (mode == kMinMaxGradientGradient || mode == kMinMaxGradientTwoGradients || mode == kMinMaxGradientRandomColor)
        GetMaxGradient();
    if (mode == kMinMaxGradientTwoGradients)
        GetMinGradient();
}

void MinMaxGradient::SetColor(const ColorRGBAf& color)
{
    // The single colour lives in maxColor; minColor and any held gradients are left alone. No
    // gradient is needed, so SetMode can be bypassed.
    minMaxState = kMinMaxGradientColor;
    maxColor = color;
}

void MinMaxGradient::SetTwoColors(const ColorRGBAf& minValue, const ColorRGBAf& maxValue)
{
    minMaxState = kMinMaxGradientTwoColors;
    minColor = minValue;
    maxColor = maxValue;
}

Gradient& MinMaxGradient::GetMaxGradient()
{
    if (m_MaxGradient == nullptr)
        m_MaxGradient = MORVA_NEW(Gradient, kMemParticles)();
    return *m_MaxGradient;
}

Gradient& MinMaxGradient::GetMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = MORVA_NEW(Gradient, kMemParticles)();
    return *m_MinGradient;
}

void MinMaxGradient::Evaluate4(const float* times, const float* randoms, ColorRGBA32 out[4]) const
{
    const uint16_t mode = minMaxState;
    // A gradient mode written past SetMode without its gradients counts as the colour.
    const bool missing = (UsesMaxGradient() && m_MaxGradient == nullptr) || (UsesMinGradient() && m_MinGradient == nullptr);
    if (mode == kMinMaxGradientColor || missing)
    {
        // Converted once, since neither time nor random value affects this colour.
        const ColorRGBA32 color = ColorRGBA32::FromFloatColor(maxColor);
        for (int i = 0; i < 4; ++i)
            out[i] = color;
        return;
    }
    switch (mode)
    {
    case kMinMaxGradientGradient:
        Sample4(*m_MaxGradient, times, out);
        return;
    case kMinMaxGradientTwoColors:
    {
        const ColorRGBA32 low = ColorRGBA32::FromFloatColor(minColor);
        const ColorRGBA32 high = ColorRGBA32::FromFloatColor(maxColor);
        for (int i = 0; i < 4; ++i)
            out[i] = LerpColor(low, high, randoms[i]);
        return;
    }
    case kMinMaxGradientTwoGradients:
    {
        // Both gradients are sampled at the particle's time before its random value blends the two
        // results.
        ColorRGBA32 low[4], high[4];
        Sample4(*m_MinGradient, times, low);
        Sample4(*m_MaxGradient, times, high);
        for (int i = 0; i < 4; ++i)
            out[i] = LerpColor(low[i], high[i], randoms[i]);
        return;
    }
    default:  // a colour picked from the gradient, and any mode above
        // The random values are passed in place of times, so a lane with random 0.3 gets the
        // gradient's colour at 0.3 whatever its time.
        Sample4(*m_MaxGradient, randoms, out);
        return;
    }
}

void MinMaxGradient::BuildOptimized(GradientSampleTable out[2]) const
{
    // Single-gradient modes fill only out[0]. In the colour modes, or when a needed gradient is
    // absent, neither table is written, so the caller must know the mode before reading them.
    if ((minMaxState == kMinMaxGradientGradient || minMaxState == kMinMaxGradientRandomColor) && m_MaxGradient != nullptr)
        GradientSampleTable::Build(*m_MaxGradient, out[0]);
    else if (minMaxState == kMinMaxGradientTwoGradients && m_MaxGradient != nullptr && m_MinGradient != nullptr)
    {
        // The max gradient goes first and the min second, so out[0] means the same in every
        // gradient mode.
        GradientSampleTable::Build(*m_MaxGradient, out[0]);
        GradientSampleTable::Build(*m_MinGradient, out[1]);
    }
}
