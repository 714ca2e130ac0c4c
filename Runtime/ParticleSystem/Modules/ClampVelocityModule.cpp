/*
 * Limits particle velocities chunk by chunk, after working out one damping factor for each of four
 * lanes. For each chunk it gets ages, random draws if a curve needs them, and limits, then takes
 * one of two paths: four particles at a time against a speed limit, or one at a time against a
 * limit per axis. Both add the animated velocity before limiting and subtract it afterwards, so
 * only the particle's own velocity is written. The property table at the end exposes the switch,
 * curves and dampen to animation.
 */
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"

#include <math.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    // Compared with a squared speed, so it stands for a speed of about 0.0032. The speed limit
    // alone uses it.
    constexpr float kClampStillSpeedSquared = 1e-5f;
    constexpr float kClampDampenSteps = 30.0f;  // dampen is the share removed per 1/30 s

    struct ClampScratch
    {
        alignas(16) float times[kParticleCurveChunk];
        alignas(16) float draws[3][kParticleCurveChunk];
        alignas(16) float limits[3][kParticleCurveChunk];
        // Points into this object's own arrays, so a copied ClampScratch would still write to the
        // original's rows.
        float* drawRows[3] = {draws[0], draws[1], draws[2]};
    };

    // Takes off the given share of the excess: amount 10, limit 4 and factor 0.5 give 7. Amounts
    // at or below the limit come back unchanged.
    float LimitAmount(float amount, float limit, float factor)
    {
        return amount > limit ? amount + (limit - amount) * factor : amount;
    }

    // Written so that NaN fails the first comparison and becomes 0.
    float ClampedDampen(float dampen)
    {
        return dampen > 0.0f ? (dampen < 1.0f ? dampen : 1.0f) : 0.0f;
    }
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampedDampen(dampen);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        curve->SetScalar(ParticleMaxOf(0.0f, curve->GetScalar()));
}

void ClampVelocityModule::Update(const ParticleModulePass& pass) const
{
    // An animated dampen outside [0, 1] would make the power NaN: the factor uses it clamped.
    const float keep = 1.0f - ClampedDampen(dampen);
    float factor[4];
    // The power makes damping independent of the step length. With dampen 0.5 a step of 1/30 s
    // gives 0.5 and one of 1/15 s gives 0.75, the same as two short steps in a row.
    for (int lane = 0; lane < 4; ++lane)
        factor[lane] = 1.0f - powf(keep, pass.laneTimes[lane] * kClampDampenSteps);

    Matrix3x3f toModule, back;
    // The two matrices are read below only when convert is true. Without separateAxis the
    // selection is not even called, since a speed is the same in every rotated frame.
    const bool convert =
        separateAxis && SelectModuleSpaceRotations(toModule, back, pass.data.readOnlyState->moveWithTransform == kParticleSimulationWorld,
                                                   inWorldSpace, pass.data.state->localToWorld, pass.data.state->worldToLocal);
    const MinMaxCurve* const axes[3] = {&x, &y, &z};
    // Constant limits skip the draws, and the curves are then evaluated with a null draw pointer.
    const bool draws = separateAxis ? ParticleCurveUsesRandom(x) || ParticleCurveUsesRandom(y) || ParticleCurveUsesRandom(z)
                                    : ParticleCurveUsesRandom(magnitude);
    ParticleSystemParticles& p = pass.particles;
    ClampScratch s;
    ForEachParticleChunk(pass.from, pass.to, [&](size_t first, size_t n) {
        ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
        if (draws && separateAxis)
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomLimitVelocity, n, s.drawRows);
        else if (draws)
            ParticleFirstDraws(p.randomSeed.data() + first, kParticleRandomLimitVelocity, n, s.draws[0]);
        float* const velocity[3] = {p.velocity[0].data() + first, p.velocity[1].data() + first, p.velocity[2].data() + first};
        const float* const animated[3] = {p.animatedVelocity[0].data() + first, p.animatedVelocity[1].data() + first,
                                          p.animatedVelocity[2].data() + first};
        if (!separateAxis)
        {
            EvaluateParticleCurve(magnitude, s.times, draws ? s.draws[0] : nullptr, n, s.limits[0]);
            const MotionLanes f = LoadMotionLanes(factor);
            // Works in whole groups of four: with n = 6 the second group touches entries 4 to 7,
            // so the arrays must have room up to the next multiple of four.
            for (size_t k = 0; k < n; k += 4)
            {
                MotionLanes v[3], w[3];
                for (int a = 0; a < 3; ++a)
                {
                    w[a] = LoadMotionLanes(animated[a] + k);
                    v[a] = LoadMotionLanes(velocity[a] + k) + w[a];
                }
                const MotionLanes squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
                const MotionLanes inverse = MotionReciprocalSqrt(squared);
                const MotionLanes speed = squared * inverse;
                const MotionLanes limit = LoadMotionLanes(s.limits[0] + k);
                // Below the limit the scale is exactly 1: the estimate's error never moves a
                // particle that is not limited.
                const MotionLanes one = SplatMotionLanes(1.0f);
                // A total of (3, 0, 4) has speed 5; with limit 2 and factor 0.5 it drops to 3.5, a
                // scale of 0.7, and becomes (2.1, 0, 2.8).
                const MotionLanes shrink = speed > limit ? (speed + (limit - speed) * f) / speed : one;
                // Also discards the unusable reciprocal root of a zero speed. With scale 0 the
                // stored velocity is minus the animated part, so the total is zero.
                const MotionLanes scale = squared > kClampStillSpeedSquared ? shrink : SplatMotionLanes(0.0f);
                for (int a = 0; a < 3; ++a)
                    StoreMotionLanes(velocity[a] + k, v[a] * scale - w[a]);
            }
            // Leaves only the lambda for this chunk; the following chunks still run.
            return;
        }
        for (int a = 0; a < 3; ++a)
            EvaluateParticleCurve(*axes[a], s.times, draws ? s.draws[a] : nullptr, n, s.limits[a]);
        for (size_t k = 0; k < n; ++k)
        {
            Vector3f v(velocity[0][k] + animated[0][k], velocity[1][k] + animated[1][k], velocity[2][k] + animated[2][k]);
            if (convert)
                v = ParticleMultiplyVector(toModule, v);
            for (int a = 0; a < 3; ++a)
            {
                const float c = v[a];
                // Indexing by k & 3 fits the lanes only if each chunk starts on a multiple of
                // four.
                const float limited = LimitAmount(fabsf(c), s.limits[a][k], factor[k & 3]);
                // The limit works on the absolute value and the sign is put back here: -5 with
                // limit 2 and factor 1 becomes -2.
                v[a] = c > 0.0f ? limited : (c < 0.0f ? -limited : 0.0f);
            }
            // Back in the simulation frame before the step's animated part comes off, so
            // velocity + animatedVelocity is the limited total.
            if (convert)
                v = ParticleMultiplyVector(back, v);
            for (int a = 0; a < 3; ++a)
                velocity[a][k] = v[a] - animated[a][k];
        }
    });
}

// [SECTION] Animation bindings
namespace
{
    ClampVelocityModule& ClampVelocityModuleOf(ParticleSystem& system) { return system.GetModules().clampVelocity; }

    // An entry's position is its property index, so reordering the table changes what an index
    // refers to.
    const ParticleModuleProperty<ClampVelocityModule> kClampVelocityModuleProperties[] = {
        ParticleSwitchProperty<ClampVelocityModule>("ClampVelocityModule.enabled"),
        ParticleCurveProperty("ClampVelocityModule.x.scalar", &ClampVelocityModule::x),
        ParticleCurveProperty("ClampVelocityModule.y.scalar", &ClampVelocityModule::y),
        ParticleCurveProperty("ClampVelocityModule.z.scalar", &ClampVelocityModule::z),
        ParticleCurveProperty("ClampVelocityModule.magnitude", &ClampVelocityModule::magnitude),
        ParticleFloatProperty("ClampVelocityModule.dampen", &ClampVelocityModule::dampen),
    };
}

// The count comes from the table's size, so a new entry needs no second change here.
ClampVelocityModulePropertyBindings::ClampVelocityModulePropertyBindings()
    : ParticleModuleTableBindings<ClampVelocityModule>(
          kClampVelocityModuleProperties,
          (int)(sizeof(kClampVelocityModuleProperties) / sizeof(kClampVelocityModuleProperties[0])), &ClampVelocityModuleOf)
{
}
