/*
 * Moves particles by a velocity read from three curves, either step by step or in closed form.
 * Update adds the curve values to animatedVelocity only; UpdateProcedural also adds their integral
 * to position. Both work through the range in chunks that share one scratch buffer: ages first,
 * then draws if needed, then the three axes, and last the sum, rotated when module and simulation
 * space differ. Both use the same random constant, so a particle gets the same choice on either
 * path.
 */
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

void VelocityModule::Update(const ParticleModulePass& pass) const
{
    Matrix3x3f rotation;
    const bool convert = SelectUpdateModuleSpace(pass.data, inWorldSpace, rotation);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    // One random axis is enough to draw for all three, which keeps each axis on its own draw: y
    // uses the second one even when x is constant.
    const bool draws = ParticleCurveUsesRandom(x) || ParticleCurveUsesRandom(y) || ParticleCurveUsesRandom(z);
    ParticleSystemParticles& p = pass.particles;
    ParticleAxisScratch s;
    // first is an index into the whole buffer and n the chunk's length, so particle arrays are
    // offset by first while the scratch arrays start at 0.
    ForEachParticleChunk(pass.from, pass.to, [&](size_t first, size_t n) {
        ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
        if (draws)
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomVelocity, n, s.drawRows);
        // The null draws are passed only when no axis uses random values.
        for (int a = 0; a < 3; ++a)
            EvaluateParticleCurve(*curves[a], s.times, draws ? s.draws[a] : nullptr, n, s.values[a]);
        float* const animated[3] = {p.animatedVelocity[0].data() + first, p.animatedVelocity[1].data() + first,
                                    p.animatedVelocity[2].data() + first};
        // Adds to what animatedVelocity already holds, so other contributions to the step survive
        // and a second call would count the vector twice.
        AddParticleVectors(animated, s.valueRows, convert ? &rotation : nullptr, nullptr, n);
    });
}

void VelocityModule::UpdateProcedural(const ParticleSystemUpdateData& data, ParticleSystemParticles& p, size_t from,
                                      size_t to) const
{
    Matrix3x3f rotation;
    const bool convert = SelectUpdateModuleSpace(data, inWorldSpace, rotation);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    // Built once per call, outside the chunk loop, since they depend on the curves and not on the
    // particles.
    const ParticleCurveIntegral integrals[3] = {ParticleCurveIntegral(x, ParticleCurveIntegral::kIntegral),
                                                ParticleCurveIntegral(y, ParticleCurveIntegral::kIntegral),
                                                ParticleCurveIntegral(z, ParticleCurveIntegral::kIntegral)};
    const bool draws = ParticleCurveUsesRandom(x) || ParticleCurveUsesRandom(y) || ParticleCurveUsesRandom(z);
    ParticleAxisScratch s;
    ForEachParticleChunk(from, to, [&](size_t first, size_t n) {
        ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
        if (draws)
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomVelocity, n, s.drawRows);
        const float* inverseLifetime = p.invStartLifetime.data() + first;
        for (int a = 0; a < 3; ++a)
        {
            // Value and integral share one draw, so the position offset belongs to the same curve
            // choice as the velocity.
            const float* r = draws ? s.draws[a] : nullptr;
            EvaluateParticleCurve(*curves[a], s.times, r, n, s.values[a]);
            integrals[a].Evaluate(s.times, r, n, s.integrals[a]);
            // The integral runs over normalized age; dividing by the inverse lifetime turns it
            // into seconds. A constant 2 at half of a 4 second life integrates to 1, and 1 / 0.25
            // = 4 units, which is 2 units per second for 2 seconds. The inverse lifetime must not
            // be zero.
            for (size_t k = 0; k < n; ++k)
                s.integrals[a][k] /= inverseLifetime[k];
        }
        float* const position[3] = {p.position[0].data() + first, p.position[1].data() + first, p.position[2].data() + first};
        float* const animated[3] = {p.animatedVelocity[0].data() + first, p.animatedVelocity[1].data() + first,
                                    p.animatedVelocity[2].data() + first};
        // Offset and velocity go through the same rotation, so they keep pointing the same way.
        AddParticleVectors(position, s.integralRows, convert ? &rotation : nullptr, nullptr, n);
        AddParticleVectors(animated, s.valueRows, convert ? &rotation : nullptr, nullptr, n);
    });
}

void VelocityModule::CalculateProceduralBounds(float lifetime, const Matrix4x4f& worldToLocal, Vector3f& min,
                                               Vector3f& max) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    // Uses the same kind of integral as UpdateProcedural, so the box matches the displacement
    // added there.
    ParticleDisplacementBox(curves, ParticleCurveIntegral::kIntegral, lifetime, inWorldSpace, worldToLocal, min, max);
}

// [SECTION] Animation bindings
namespace
{
    VelocityModule& VelocityModuleOf(ParticleSystem& system) { return system.GetModules().velocity; }

    // Binding indices follow the row order, and the constructor below takes the count from the
    // table's size.
    const ParticleModuleProperty<VelocityModule> kVelocityModuleProperties[] = {
        ParticleSwitchProperty<VelocityModule>("VelocityModule.enabled"),
        ParticleCurveProperty("VelocityModule.x.scalar", &VelocityModule::x),
        ParticleCurveProperty("VelocityModule.y.scalar", &VelocityModule::y),
        ParticleCurveProperty("VelocityModule.z.scalar", &VelocityModule::z),
    };
}

VelocityModulePropertyBindings::VelocityModulePropertyBindings()
    : ParticleModuleTableBindings<VelocityModule>(
          kVelocityModuleProperties, (int)(sizeof(kVelocityModuleProperties) / sizeof(kVelocityModuleProperties[0])),
          &VelocityModuleOf)
{
}
