/*
 * Spins particles from curves read over normalised age or over speed. Both per-step updates go
 * through SpinParticles, which adds signed curve values to rotationalSpeed; they differ in how the
 * curve time is filled and in the seed constant. The closed form, UpdateProcedural, instead adds
 * the whole turn since birth straight to rotation. Signs and blend draws are derived again from
 * each particle's seed, so this code stores nothing random between steps. The bindings at the end
 * expose the switches, curve scalars and speed range to animation.
 */
#include "Runtime/ParticleSystem/Modules/RotationModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"
#include "Runtime/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
    // The curves of the axes a module spins: z alone, or x, y, z with separate axes (and the
    // buffer's 3D rotation).
    struct SpinAxes
    {
        // Indexed by axis, with the module's own curve field as z; the pointers refer into the
        // module.
        const MinMaxCurve* curves[3];
        int first;  // 2 for z alone
        // True when at least one active axis takes a random value; a skipped x or y curve doesn't
        // count.
        bool draws;
    };

    // Without both separate axes and 3D rotation in the buffer, the axis loops start at 2, so the
    // x and y curves are ignored.
    SpinAxes SpinAxesOf(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& curve, bool separate,
                        const ParticleSystemParticles& p)
    {
        SpinAxes axes{{&x, &y, &curve}, separate && p.uses3DRotation ? 0 : 2, false};
        for (int a = axes.first; a < 3; ++a)
            axes.draws |= ParticleCurveUsesRandom(*axes.curves[a]);
        return axes;
    }

    struct SpinScratch
    {
        alignas(16) float times[kParticleCurveChunk];
        alignas(16) float signs[kParticleCurveChunk];
        alignas(16) float draws[kParticleCurveChunk];
        alignas(16) float values[kParticleCurveChunk];
    };

    // signs[k] = +1 when the particle's rotation-sign draw is above the lane's threshold.
    void SpinSigns(const uint32_t* seeds, const float* randomizeDirection, size_t n, float* signs)
    {
        // One threshold per lane, reused for every group, so seeds must start on a group boundary
        // for the lanes to match. With a threshold of 0.25 a draw of 0.6 gives +1 and a draw of
        // 0.1 gives -1; a draw equal to the threshold also gives -1.
        const MotionLanes threshold = LoadMotionLanes(randomizeDirection);
        for (size_t k = 0; k < n; k += 4)
            StoreMotionLanes(signs + k, MotionFirstDraws(seeds + k, kParticleRandomRotationSign) > threshold
                                            ? SplatMotionLanes(1.0f)
                                            : SplatMotionLanes(-1.0f));
    }

    // rotationalSpeed += sign x w over [from, to); times(first, n, out) fills the curves' time.
    template<class TimesOf>
    void SpinParticles(const SpinAxes& axes, ParticleSystemParticles& p, size_t from, size_t to, const float* randomizeDirection,
              uint32_t seedConstant, TimesOf timesOf)
    {
        if (!p.usesRotationalSpeed || from >= to)
            return;
        SpinScratch s;
        // Chunks are rounded up to whole groups: from 0 to 6 processes 8 particles, so the arrays
        // need room for the extra lanes, which are written too.
        ForEachParticleChunk(from, to, [&](size_t first, size_t n) {
            const uint32_t* seeds = p.randomSeed.data() + first;
            timesOf(first, n, s.times);
            // Sign and draw are shared by the axes, so a particle flips all its active axes
            // together and uses the same random value in each curve.
            SpinSigns(seeds, randomizeDirection, n, s.signs);
            if (axes.draws)
                ParticleFirstDraws(seeds, seedConstant, n, s.draws);
            for (int a = axes.first; a < 3; ++a)
            {
                EvaluateParticleCurve(*axes.curves[a], s.times, axes.draws ? s.draws : nullptr, n, s.values);
                float* speed = p.rotationalSpeed[a].data() + first;
                // Adding keeps what is already in the speed, so the age and speed modules sum;
                // repeating a pass would count its spin twice.
                for (size_t k = 0; k < n; k += 4)
                    StoreMotionLanes(speed + k, LoadMotionLanes(speed + k) +
                                                    LoadMotionLanes(s.signs + k) * LoadMotionLanes(s.values + k));
            }
        });
    }
}

// [SECTION] Rotation over lifetime
void RotationModule::Update(const ParticleModulePass& pass, const float* randomizeDirection) const
{
    ParticleSystemParticles& p = pass.particles;
    SpinParticles(SpinAxesOf(x, y, curve, separateAxes, p), p, pass.from, pass.to, randomizeDirection, kParticleRandomRotation,
         [&](size_t first, size_t n, float* times) { ParticleNormalizedAges(p.agePercent.data() + first, n, times); });
}

void RotationModule::UpdateProcedural(ParticleSystemParticles& p, size_t from, size_t to, float randomizeDirection) const
{
    if (from >= to)
        return;
    const SpinAxes axes = SpinAxesOf(x, y, curve, separateAxes, p);
    // SpinSigns loads four thresholds, so the single value is repeated for each lane.
    const float lanes[4] = {randomizeDirection, randomizeDirection, randomizeDirection, randomizeDirection};
    SpinScratch s;
    alignas(16) float turned[kParticleCurveChunk];
    for (int a = axes.first; a < 3; ++a)
    {
        // Built once per axis, outside the chunk loop. Signs and draws are recomputed for each
        // axis but come out the same, as they depend on the seeds and fixed constants.
        const ParticleCurveIntegral integral(*axes.curves[a], ParticleCurveIntegral::kIntegral);
        ForEachParticleChunk(from, to, [&](size_t first, size_t n) {
            const uint32_t* seeds = p.randomSeed.data() + first;
            ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
            SpinSigns(seeds, lanes, n, s.signs);
            // The seed constant matches Update's, so a particle gets the same random value in both
            // paths.
            if (axes.draws)
                ParticleFirstDraws(seeds, kParticleRandomRotation, n, s.draws);
            integral.Evaluate(s.times, axes.draws ? s.draws : nullptr, n, turned);
            const float* inverseLifetime = p.invStartLifetime.data() + first;
            float* rotation = p.rotation[a].data() + first;
            // The integral runs over normalised age, so dividing by the inverse lifetime converts
            // it to seconds. A constant curve of 2 at half of a 4 second life integrates to 1, and
            // 1 / 0.25 gives 4: 2 per second for 2 seconds. This is the total since birth, so a
            // second call on the same rotation would add it again.
            for (size_t k = 0; k < n; ++k)
                rotation[k] += s.signs[k] * turned[k] / inverseLifetime[k];
        });
    }
}

// [SECTION] Rotation by speed
void RotationBySpeedModule::CheckConsistency() { range.y = fmaxf(range.y, range.x + 0.001f); }

void RotationBySpeedModule::Update(const ParticleModulePass& pass, const float* randomizeDirection) const
{
    ParticleSystemParticles& p = pass.particles;
    const Vector2f speedRange = range;
    SpinParticles(SpinAxesOf(x, y, curve, separateAxes, p), p, pass.from, pass.to, randomizeDirection,
         kParticleRandomRotationBySpeed, [&](size_t first, size_t n, float* times) {
             for (size_t k = 0; k < n; ++k)
                 times[k] = NormalizedSpeed(ParticleFastLength(ParticleSquaredSpeed(p, first + k)), speedRange);
         });
}

// [SECTION] Animation bindings
namespace
{
    RotationModule& RotationModuleOf(ParticleSystem& system) { return system.GetModules().rotation; }
    RotationBySpeedModule& RotationBySpeedModuleOf(ParticleSystem& system) { return system.GetModules().rotationBySpeed; }

    const ParticleModuleProperty<RotationModule> kRotationModuleProperties[] = {
        ParticleSwitchProperty<RotationModule>("RotationModule.enabled"),
        ParticleCurveProperty("RotationModule.x.scalar", &RotationModule::x),
        ParticleCurveProperty("RotationModule.y.scalar", &RotationModule::y),
        ParticleCurveProperty("RotationModule.curve.scalar", &RotationModule::curve),
    };
    // These rows take indices 0 to 3 by position, and kRangeX and kRangeY continue at 4 and 5;
    // adding a row means moving both.
    const ParticleModuleProperty<RotationBySpeedModule> kRotationBySpeedModuleProperties[] = {
        ParticleSwitchProperty<RotationBySpeedModule>("RotationBySpeedModule.enabled"),
        ParticleCurveProperty("RotationBySpeedModule.x.scalar", &RotationBySpeedModule::x),
        ParticleCurveProperty("RotationBySpeedModule.y.scalar", &RotationBySpeedModule::y),
        ParticleCurveProperty("RotationBySpeedModule.curve.scalar", &RotationBySpeedModule::curve),
    };
}

RotationModulePropertyBindings::RotationModulePropertyBindings()
    : ParticleModuleTableBindings<RotationModule>(
          kRotationModuleProperties, (int)(sizeof(kRotationModuleProperties) / sizeof(kRotationModuleProperties[0])),
          &RotationModuleOf)
{
}

RotationBySpeedModulePropertyBindings::RotationBySpeedModulePropertyBindings()
    : ParticleModuleTableBindings<RotationBySpeedModule>(
          kRotationBySpeedModuleProperties,
          (int)(sizeof(kRotationBySpeedModuleProperties) / sizeof(kRotationBySpeedModuleProperties[0])),
          &RotationBySpeedModuleOf)
{
}

void RotationBySpeedModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    ParticleModuleTableBindings<RotationBySpeedModule>::RegisterProperties(table);
    // A table row can point at a float member of the module but not at a component inside its
    // Vector2f, so the range is registered by hand.
    AddParticleProperty(table, "RotationBySpeedModule.range.x", *this, false, kRangeX);
    AddParticleProperty(table, "RotationBySpeedModule.range.y", *this, false, kRangeY);
}

float RotationBySpeedModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    const Vector2f& range = RotationBySpeedModuleOf(system).range;
    // The base table ends at index 3 and would read 4 and 5 as 0, so the range is answered first.
    if (index == kRangeX)
        return range.x;
    if (index == kRangeY)
        return range.y;
    return ParticleModuleTableBindings<RotationBySpeedModule>::GetFloatValue(system, index);
}

void RotationBySpeedModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    if (index != kRangeX && index != kRangeY)
    {
        ParticleModuleTableBindings<RotationBySpeedModule>::SetFloatValue(system, index, value);
        return;
    }
    // The base setter does this for the table rows; the range path bypasses it and must complete
    // pending work itself.
    PrepareParticleModuleWrite(system);
    // The value is stored as given, so y can sit below x until CheckConsistency runs.
    Vector2f& range = RotationBySpeedModuleOf(system).range;
    (index == kRangeX ? range.x : range.y) = value;
}
