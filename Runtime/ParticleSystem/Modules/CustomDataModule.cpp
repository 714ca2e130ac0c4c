#include "Runtime/ParticleSystem/Modules/CustomDataModule.h"

#include <algorithm>

#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

const char* const CustomDataModule::kModeNames[kStreams] = {"mode0", "mode1"};
const char* const CustomDataModule::kCountNames[kStreams] = {"vectorComponentCount0", "vectorComponentCount1"};
const char* const CustomDataModule::kColorNames[kStreams] = {"color0", "color1"};
const char* const CustomDataModule::kVectorNames[kStreams][kMaxComponents] = {
    {"vector0_0", "vector0_1", "vector0_2", "vector0_3"}, {"vector1_0", "vector1_1", "vector1_2", "vector1_3"}};

void CustomDataModule::CheckConsistency()
{
    for (int32_t& count : vectorComponentCount)
        count = std::clamp(count, 1, (int32_t)kMaxComponents);
}

namespace
{
    enum : uint32_t
    {
        kCustomDataColorSeed = 0x73A7F7BAu,   // minus the stream
        kCustomDataVectorSeed = 0x73A7F7BBu,  // plus 4 x stream + component
    };

    void WriteCustomVector(const MinMaxCurve& curve, const ParticleSystemParticles& p, uint32_t seedConstant, size_t first,
                           size_t end, float* out)
    {
        const size_t stop = RoundUpToMultipleOf4(end);
        if (curve.GetMode() == kMinMaxCurveConstant)
        {
            std::fill(out + first, out + stop, curve.GetScalar());
            return;
        }
        const float* ages = p.agePercent.data();
        const uint32_t* seeds = p.randomSeed.data();
        for (size_t i = first; i < stop; i += 4)
        {
            float t[4], r[4];
            for (int lane = 0; lane < 4; ++lane)
                t[lane] = ages[i + lane] * 0.01f;
            Random01FromSeed4(seeds + i, seedConstant, r);
            curve.Evaluate4(t, r, out + i);
        }
    }

    // The colour of four lanes as float channels; a gradient the value does not hold gives
    // its max colour.
    void CustomColor4(const MinMaxGradient& g, const float t[4], const float r[4], ColorRGBAf out[4])
    {
        const Gradient* hi = g.FindMaxGradient();
        const Gradient* lo = g.FindMinGradient();
        switch (g.GetMode())
        {
        case kMinMaxGradientColor:
            break;
        case kMinMaxGradientGradient:
            if (hi == nullptr)
                break;
            hi->Evaluate4(t, out);
            return;
        case kMinMaxGradientTwoColors:
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = g.minColor + (g.maxColor - g.minColor) * r[lane];
            return;
        case kMinMaxGradientTwoGradients:
        {
            if (hi == nullptr || lo == nullptr)
                break;
            ColorRGBAf a[4];
            lo->Evaluate4(t, a);
            hi->Evaluate4(t, out);
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = a[lane] + (out[lane] - a[lane]) * r[lane];
            return;
        }
        default:  // a colour picked from the gradient, as for any stored mode above it
            if (hi == nullptr)
                break;
            hi->Evaluate4(r, out);
            return;
        }
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = g.maxColor;
    }

    void WriteCustomColor(const MinMaxGradient& gradient, ParticleSystemParticles& p, uint32_t seedConstant,
                          ParticleFloatArray* arrays)
    {
        const size_t stop = RoundUpToMultipleOf4(p.GetParticleCount());
        const float* ages = p.agePercent.data();
        const uint32_t* seeds = p.randomSeed.data();
        float* channels[4] = {arrays[0].data(), arrays[1].data(), arrays[2].data(), arrays[3].data()};
        for (size_t i = 0; i < stop; i += 4)
        {
            float t[4], r[4];
            for (int lane = 0; lane < 4; ++lane)
                t[lane] = ages[i + lane] * 0.01f;
            Random01FromSeed4(seeds + i, seedConstant, r);
            ColorRGBAf c[4];
            CustomColor4(gradient, t, r, c);
            for (int lane = 0; lane < 4; ++lane)
                for (int k = 0; k < 4; ++k)
                    channels[k][i + lane] = c[lane][k];
        }
    }
}

void CustomDataModule::Update(ParticleSystemParticles& p, size_t first, size_t end) const
{
    if (first >= end)
        return;
    for (int s = 0; s < kStreams; ++s)
    {
        if (!p.usesCustomData[s])
            continue;
        if (mode[s] == kCustomDataVector)
        {
            const int components = std::clamp(vectorComponentCount[s], 1, (int32_t)kMaxComponents);
            for (int c = 0; c < components; ++c)
                WriteCustomVector(vectors[s][c], p, kCustomDataVectorSeed + 4u * (uint32_t)s + (uint32_t)c, first, end,
                                  p.customData[s][c].data());
        }
        else if (mode[s] == kCustomDataColor)
            WriteCustomColor(colors[s], p, kCustomDataColorSeed - (uint32_t)s, p.customData[s]);
    }
}

// [SECTION] Animation bindings
namespace
{
    enum
    {
        kCustomDataSwitch = 0,
        kCustomDataFirstVector = 1,
        kCustomDataFirstColor = 1 + CustomDataModule::kStreams * CustomDataModule::kMaxComponents,
    };
    static_assert(kCustomDataFirstColor + CustomDataModule::kStreams * (int)kParticleColorChannelCount ==
                  CustomDataModulePropertyBindings::kPropertyCount);

    const char* const kCustomDataPropertyNames[CustomDataModulePropertyBindings::kPropertyCount] = {
        "CustomDataModule.enabled",
        "CustomDataModule.vector0_0.scalar", "CustomDataModule.vector0_1.scalar",
        "CustomDataModule.vector0_2.scalar", "CustomDataModule.vector0_3.scalar",
        "CustomDataModule.vector1_0.scalar", "CustomDataModule.vector1_1.scalar",
        "CustomDataModule.vector1_2.scalar", "CustomDataModule.vector1_3.scalar",
        "CustomDataModule.color0.minColor.r", "CustomDataModule.color0.minColor.g",
        "CustomDataModule.color0.minColor.b", "CustomDataModule.color0.minColor.a",
        "CustomDataModule.color0.maxColor.r", "CustomDataModule.color0.maxColor.g",
        "CustomDataModule.color0.maxColor.b", "CustomDataModule.color0.maxColor.a",
        "CustomDataModule.color1.minColor.r", "CustomDataModule.color1.minColor.g",
        "CustomDataModule.color1.minColor.b", "CustomDataModule.color1.minColor.a",
        "CustomDataModule.color1.maxColor.r", "CustomDataModule.color1.maxColor.g",
        "CustomDataModule.color1.maxColor.b", "CustomDataModule.color1.maxColor.a",
    };

    MinMaxCurve& CustomDataVectorOf(CustomDataModule& m, int index)
    {
        const int k = index - kCustomDataFirstVector;
        return m.vectors[k / CustomDataModule::kMaxComponents][k % CustomDataModule::kMaxComponents];
    }
    MinMaxGradient& CustomDataColorOf(CustomDataModule& m, int index)
    {
        return m.colors[(index - kCustomDataFirstColor) / kParticleColorChannelCount];
    }
    int CustomDataChannelOf(int index) { return (index - kCustomDataFirstColor) % kParticleColorChannelCount; }
}

void CustomDataModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    for (int i = 0; i < kPropertyCount; ++i)
        AddParticleProperty(table, kCustomDataPropertyNames[i], *this, i == kCustomDataSwitch, i);
}

float CustomDataModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    CustomDataModule& m = system.GetModules().customData;
    if (index < 0 || index >= kPropertyCount)
        return 0.0f;
    if (index == kCustomDataSwitch)
        return ParticlePropertyFromBool(m.enabled);
    if (index < kCustomDataFirstColor)
        return GetParticleCurveScalar(CustomDataVectorOf(m, index));
    return GetParticleColorChannel(CustomDataColorOf(m, index), CustomDataChannelOf(index));
}

void CustomDataModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    if (index < 0 || index >= kPropertyCount)
        return;
    PrepareParticleModuleWrite(system);
    CustomDataModule& m = system.GetModules().customData;
    if (index == kCustomDataSwitch)
        m.enabled = ParticlePropertyToBool(value);
    else if (index < kCustomDataFirstColor)
        SetParticleCurveScalar(CustomDataVectorOf(m, index), value);
    else
        SetParticleColorChannel(CustomDataColorOf(m, index), CustomDataChannelOf(index), value);
}
