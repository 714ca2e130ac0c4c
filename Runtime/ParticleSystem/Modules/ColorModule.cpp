#include "Runtime/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
    const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

    // The per-particle helpers of the full passes are inlined into their loops: called, they
    // cost more than the work they do.
#define MORVA_PARTICLE_COLOR_INLINE __attribute__((always_inline)) inline
    MORVA_PARTICLE_COLOR_INLINE uint8_t LerpByte(uint8_t a, uint8_t b, int w)
    {
        const int d = (int)(int16_t)((int)b - (int)a);
        return (uint8_t)((int)a + ((d * w + 128) >> 8));
    }

    MORVA_PARTICLE_COLOR_INLINE ColorRGBA32 LerpColor(ColorRGBA32 a, ColorRGBA32 b, int w)
    {
        return ColorRGBA32(LerpByte(a.r, b.r, w), LerpByte(a.g, b.g, w), LerpByte(a.b, b.b, w), LerpByte(a.a, b.a, w));
    }

    MORVA_PARTICLE_COLOR_INLINE ColorRGBA32 SampleBlend(const GradientSampleTable& g, float t)
    {
        if (t <= g.m_Times[0])
            return g.m_Colors[0];
        for (int j = 1; j < g.m_Count; ++j)
            if (t <= g.m_Times[j])
            {
                const float into = fminf(fmaxf(t - g.m_Times[j - 1], 0.0f), 1.0f);
                return LerpColor(g.m_Colors[j - 1], g.m_Colors[j], (int)(into * g.m_InverseLengths[j] * 255.0f));
            }
        return kOpaqueWhite;
    }

    MORVA_PARTICLE_COLOR_INLINE ColorRGBA32 SampleFixed(const GradientSampleTable& g, float t)
    {
        for (int j = 0; j < g.m_Count; ++j)
            if (t <= g.m_Times[j])
                return g.m_Colors[j];
        return kOpaqueWhite;
    }

    MORVA_PARTICLE_COLOR_INLINE ColorRGBA32 Sample(const GradientSampleTable& g, bool fixed, float t)
    {
        return fixed ? SampleFixed(g, t) : SampleBlend(g, t);
    }

    // c * g / 255 rounded.
    MORVA_PARTICLE_COLOR_INLINE uint8_t MultiplyRounded(uint8_t c, uint8_t g)
    {
        const uint32_t u = (uint32_t)c * g + 128u;
        return (uint8_t)((u + (u >> 8)) >> 8);
    }

    MORVA_PARTICLE_COLOR_INLINE ColorRGBA32 MultiplyRounded(ColorRGBA32 c, ColorRGBA32 g)
    {
        return ColorRGBA32(MultiplyRounded(c.r, g.r), MultiplyRounded(c.g, g.g), MultiplyRounded(c.b, g.b),
                           MultiplyRounded(c.a, g.a));
    }

    uint8_t MultiplyRecord(uint8_t c, uint8_t g) { return (uint8_t)(((uint32_t)c * ((uint32_t)g + 1u)) >> 8); }

    bool IsFixed(const Gradient* gradient) { return gradient != nullptr && gradient->GetMode() == Gradient::kModeFixed; }

    // The full pass of either module: timeOf(i) is particle i's gradient time. Groups of four;
    // only entries below the count are written.
    template<class TimeOf>
    void ApplyGradient(const MinMaxGradient& gradient, const ParticleSystemParticles& p, ColorRGBA32* colors,
                       uint32_t seedConstant, TimeOf timeOf)
    {
        const size_t count = p.GetParticleCount();
        const MinMaxGradientMode mode = gradient.GetMode();
        if (mode == kMinMaxGradientGradient || mode == kMinMaxGradientTwoGradients)
        {
            GradientSampleTable tables[2];
            gradient.BuildOptimized(tables);
            const bool maxFixed = IsFixed(gradient.FindMaxGradient());
            if (mode == kMinMaxGradientGradient)
            {
                for (size_t i = 0; i < count; ++i)
                    colors[i] = MultiplyRounded(colors[i], Sample(tables[0], maxFixed, timeOf(i)));
                return;
            }
            const bool minFixed = IsFixed(gradient.FindMinGradient());
            for (size_t i = 0; i < count; ++i)
            {
                const float t = timeOf(i);
                const ColorRGBA32 a = Sample(tables[1], minFixed, t);
                const ColorRGBA32 b = Sample(tables[0], maxFixed, t);
                const int w = (int)(Random01FromSeed(p.randomSeed[i] + seedConstant) * 255.0f);
                colors[i] = MultiplyRounded(colors[i], LerpColor(a, b, w));
            }
            return;
        }
        for (size_t block = 0; block < count; block += 4)
        {
            float t[4], r[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const size_t i = block + lane < count ? block + lane : count - 1;
                t[lane] = timeOf(i);
                r[lane] = Random01FromSeed(p.randomSeed[i] + seedConstant);
            }
            ColorRGBA32 g[4];
            gradient.Evaluate4(t, r, g);
            for (int lane = 0; lane < 4 && block + lane < count; ++lane)
                colors[block + lane] = MultiplyRounded(colors[block + lane], g[lane]);
        }
    }

    ColorRGBA32 ApplyGradientToRecord(const MinMaxGradient& gradient, float t, uint32_t seed, ColorRGBA32& color)
    {
        const float times[4] = {t, t, t, t};
        const float r = Random01FromSeed(seed);
        const float randoms[4] = {r, r, r, r};
        ColorRGBA32 g[4];
        gradient.Evaluate4(times, randoms, g);
        color = ColorRGBA32(MultiplyRecord(color.r, g[0].r), MultiplyRecord(color.g, g[0].g),
                            MultiplyRecord(color.b, g[0].b), MultiplyRecord(color.a, g[0].a));
        return g[0];
    }

    float RecordAge(const ParticleSystemParticle& r)
    {
        return r.startLifetime != 0.0f ? (r.startLifetime - r.remainingLifetime) / r.startLifetime : 0.0f;
    }


}

#undef MORVA_PARTICLE_COLOR_INLINE

// [SECTION] Colour over lifetime
void ColorModule::Apply(const ParticleSystemParticles& p, ColorRGBA32* colors) const
{
    ApplyGradient(gradient, p, colors, kParticleRandomColorOverLifetime, [&](size_t i) { return p.agePercent[i] * 0.01f; });
}

ColorRGBA32 ColorModule::ApplyToParticle(const ParticleSystemParticle& particle, ColorRGBA32& color) const
{
    return ApplyGradientToRecord(gradient, RecordAge(particle), particle.randomSeed + kParticleRandomColorOverLifetime, color);
}

// [SECTION] Colour by speed
void ColorBySpeedModule::CheckConsistency() { range.x = fminf(range.x, range.y - 0.001f); }

void ColorBySpeedModule::Apply(const ParticleSystemParticles& p, ColorRGBA32* colors) const
{
    ApplyGradient(gradient, p, colors, kParticleRandomColorBySpeed, [&](size_t i) {
        return NormalizedSpeed(ParticleFastLength(ParticleSquaredSpeed(p, i)), range);
    });
}

ColorRGBA32 ColorBySpeedModule::ApplyToParticle(const ParticleSystemParticle& particle, ColorRGBA32& color) const
{
    const float t = NormalizedSpeed(ParticleRecordSpeed(particle), range);
    return ApplyGradientToRecord(gradient, t, particle.randomSeed + kParticleRandomColorBySpeed, color);
}

// [SECTION] Animation bindings
namespace
{
    enum { kColorSwitch = 0, kFirstMinColor = 1, kFirstMaxColor = 5, kRangeX = 9, kRangeY = 10 };

    float* GradientChannel(MinMaxGradient& gradient, int index)
    {
        if (index >= kFirstMinColor && index < kFirstMaxColor)
            return &gradient.minColor[index - kFirstMinColor];
        if (index >= kFirstMaxColor && index < kRangeX)
            return &gradient.maxColor[index - kFirstMaxColor];
        return nullptr;
    }

    void RegisterGradientProperties(ParticlePropertyTable& table, IParticleSystemModulePropertyBindings& bindings,
                                    const char* const* names, int count)
    {
        for (int i = 0; i < count; ++i)
            AddParticleProperty(table, names[i], bindings, i == kColorSwitch, i);
    }

    const char* const kColorNames[ColorModulePropertyBindings::kPropertyCount] = {
        "ColorModule.enabled",
        "ColorModule.gradient.minColor.r", "ColorModule.gradient.minColor.g",
        "ColorModule.gradient.minColor.b", "ColorModule.gradient.minColor.a",
        "ColorModule.gradient.maxColor.r", "ColorModule.gradient.maxColor.g",
        "ColorModule.gradient.maxColor.b", "ColorModule.gradient.maxColor.a",
    };
    const char* const kColorBySpeedNames[ColorBySpeedModulePropertyBindings::kPropertyCount] = {
        "ColorBySpeedModule.enabled",
        "ColorBySpeedModule.gradient.minColor.r", "ColorBySpeedModule.gradient.minColor.g",
        "ColorBySpeedModule.gradient.minColor.b", "ColorBySpeedModule.gradient.minColor.a",
        "ColorBySpeedModule.gradient.maxColor.r", "ColorBySpeedModule.gradient.maxColor.g",
        "ColorBySpeedModule.gradient.maxColor.b", "ColorBySpeedModule.gradient.maxColor.a",
        "ColorBySpeedModule.range.x", "ColorBySpeedModule.range.y",
    };

    // The value a colour module's property points at (the switch is handled by the callers).
    float* ColorProperty(ParticleSystemModule&, MinMaxGradient& gradient, Vector2f* range, int index)
    {
        if (float* channel = GradientChannel(gradient, index))
            return channel;
        if (range != nullptr && index == kRangeX)
            return &range->x;
        if (range != nullptr && index == kRangeY)
            return &range->y;
        return nullptr;
    }

    float GetColorProperty(ParticleSystemModule& module, MinMaxGradient& gradient, Vector2f* range, int index)
    {
        if (index == kColorSwitch)
            return ParticlePropertyFromBool(module.enabled);
        const float* value = ColorProperty(module, gradient, range, index);
        return value != nullptr ? *value : 0.0f;
    }

    void SetColorProperty(ParticleSystem& system, ParticleSystemModule& module, MinMaxGradient& gradient, Vector2f* range,
                          int index, int count, float value)
    {
        if (index < 0 || index >= count)
            return;
        system.SyncJobs(true);
        if (index == kColorSwitch)
            module.enabled = ParticlePropertyToBool(value);
        else if (float* target = ColorProperty(module, gradient, range, index))
            *target = value;
    }
}

void ColorModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    RegisterGradientProperties(table, *this, kColorNames, kPropertyCount);
}

float ColorModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    ColorModule& m = system.GetModules().color;
    return GetColorProperty(m, m.gradient, nullptr, index);
}

void ColorModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    ColorModule& m = system.GetModules().color;
    SetColorProperty(system, m, m.gradient, nullptr, index, kPropertyCount, value);
}

void ColorBySpeedModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    RegisterGradientProperties(table, *this, kColorBySpeedNames, kPropertyCount);
}

float ColorBySpeedModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    ColorBySpeedModule& m = system.GetModules().colorBySpeed;
    return GetColorProperty(m, m.gradient, &m.range, index);
}

void ColorBySpeedModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    ColorBySpeedModule& m = system.GetModules().colorBySpeed;
    SetColorProperty(system, m, m.gradient, &m.range, index, kPropertyCount, value);
}
