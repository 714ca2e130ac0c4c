#include "Runtime/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
    const MinMaxCurve& AxisCurve(const MinMaxCurve& curve, const MinMaxCurve& y, const MinMaxCurve& z, bool separate,
                                 int axis)
    {
        if (!separate || axis == 0)
            return curve;
        return axis == 1 ? y : z;
    }

    // The full pass of either module, four particles per step; timeOf(i) is particle i's time.
    template<class TimeOf>
    void ScaleSizes(const MinMaxCurve& curve, const MinMaxCurve& y, const MinMaxCurve& z, bool separate,
                    const ParticleSystemParticles& p, float* const sizes[3], uint32_t seedConstant, TimeOf timeOf)
    {
        const size_t count = p.GetParticleCount();
        const int axes = p.uses3DSize ? 3 : 1;
        for (size_t block = 0; block < count; block += 4)
        {
            float t[4], r[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const size_t i = block + lane < count ? block + lane : count - 1;
                t[lane] = timeOf(i);
                r[lane] = Random01FromSeed(p.randomSeed[i] + seedConstant);
            }
            for (int axis = 0; axis < axes; ++axis)
            {
                float f[4];
                AxisCurve(curve, y, z, separate, axis).Evaluate4(t, r, f);
                for (int lane = 0; lane < 4 && block + lane < count; ++lane)
                    sizes[axis][block + lane] *= ParticleMaxOf(0.0f, f[lane]);
            }
        }
    }

    void ScaleRecord(const MinMaxCurve& curve, const MinMaxCurve& y, const MinMaxCurve& z, bool separate, float t,
                     uint32_t seed, bool size3D, float size[3])
    {
        const float r = Random01FromSeed(seed);
        for (int axis = 0; axis < (size3D ? 3 : 1); ++axis)
            size[axis] *= ParticleMaxOf(0.0f, AxisCurve(curve, y, z, separate, axis).Evaluate(t, r));
    }


}

// [SECTION] Size over lifetime
void SizeModule::Apply(const ParticleSystemParticles& p, float* const sizes[3]) const
{
    ScaleSizes(curve, y, z, separateAxes, p, sizes, kParticleRandomSizeOverLifetime, [&](size_t i) { return p.agePercent[i] * 0.01f; });
}

void SizeModule::ApplyToParticle(const ParticleSystemParticle& particle, bool size3D, float size[3]) const
{
    const float t = particle.startLifetime != 0.0f
                        ? (particle.startLifetime - particle.remainingLifetime) / particle.startLifetime
                        : 0.0f;
    ScaleRecord(curve, y, z, separateAxes, t, particle.randomSeed + kParticleRandomSizeOverLifetime, size3D, size);
}

// [SECTION] Size by speed
void SizeBySpeedModule::CheckConsistency() { range.x = fminf(range.x, range.y - 0.001f); }

void SizeBySpeedModule::Apply(const ParticleSystemParticles& p, float* const sizes[3]) const
{
    ScaleSizes(curve, y, z, separateAxes, p, sizes, kParticleRandomSizeBySpeed, [&](size_t i) {
        return NormalizedSpeed(ParticleFastLength(ParticleSquaredSpeed(p, i)), range);
    });
}

void SizeBySpeedModule::ApplyToParticle(const ParticleSystemParticle& particle, bool size3D, float size[3]) const
{
    const float t = NormalizedSpeed(ParticleRecordSpeed(particle), range);
    ScaleRecord(curve, y, z, separateAxes, t, particle.randomSeed + kParticleRandomSizeBySpeed, size3D, size);
}

// [SECTION] Animation bindings
namespace
{
    enum { kSizeSwitch = 0, kFirstScalar = 1, kSizeRangeX = 4, kSizeRangeY = 5 };

    const char* const kSizeNames[SizeModulePropertyBindings::kPropertyCount] = {
        "SizeModule.enabled", "SizeModule.curve.scalar", "SizeModule.y.scalar", "SizeModule.z.scalar"};
    const char* const kSizeBySpeedNames[SizeBySpeedModulePropertyBindings::kPropertyCount] = {
        "SizeBySpeedModule.enabled", "SizeBySpeedModule.curve.scalar", "SizeBySpeedModule.y.scalar",
        "SizeBySpeedModule.z.scalar", "SizeBySpeedModule.range.x",       "SizeBySpeedModule.range.y"};

    struct SizeSettings
    {
        ParticleSystemModule& module;
        MinMaxCurve* curves[3];
        Vector2f* range;
    };

    float GetSizeProperty(const SizeSettings& s, int index)
    {
        if (index == kSizeSwitch)
            return ParticlePropertyFromBool(s.module.enabled);
        if (index >= kFirstScalar && index < kSizeRangeX)
            return s.curves[index - kFirstScalar]->GetScalar();
        if (s.range != nullptr && index == kSizeRangeX)
            return s.range->x;
        if (s.range != nullptr && index == kSizeRangeY)
            return s.range->y;
        return 0.0f;
    }

    void SetSizeProperty(ParticleSystem& system, const SizeSettings& s, int index, int count, float value)
    {
        if (index < 0 || index >= count)
            return;
        system.SyncJobs(true);
        if (index == kSizeSwitch)
            s.module.enabled = ParticlePropertyToBool(value);
        else if (index < kSizeRangeX)
            s.curves[index - kFirstScalar]->SetScalar(value);
        else if (index == kSizeRangeX)
            s.range->x = value;
        else
            s.range->y = value;
    }

    SizeSettings SizeSettingsOf(SizeModule& m) { return SizeSettings{m, {&m.curve, &m.y, &m.z}, nullptr}; }
    SizeSettings SizeSettingsOf(SizeBySpeedModule& m) { return SizeSettings{m, {&m.curve, &m.y, &m.z}, &m.range}; }
}

void SizeModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    for (int i = 0; i < kPropertyCount; ++i)
        AddParticleProperty(table, kSizeNames[i], *this, i == kSizeSwitch, i);
}

float SizeModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    return GetSizeProperty(SizeSettingsOf(system.GetModules().size), index);
}

void SizeModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    SetSizeProperty(system, SizeSettingsOf(system.GetModules().size), index, kPropertyCount, value);
}

void SizeBySpeedModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    for (int i = 0; i < kPropertyCount; ++i)
        AddParticleProperty(table, kSizeBySpeedNames[i], *this, i == kSizeSwitch, i);
}

float SizeBySpeedModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    return GetSizeProperty(SizeSettingsOf(system.GetModules().sizeBySpeed), index);
}

void SizeBySpeedModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    SetSizeProperty(system, SizeSettingsOf(system.GetModules().sizeBySpeed), index, kPropertyCount, value);
}
