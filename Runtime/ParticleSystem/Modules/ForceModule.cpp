/*
 * Applies a per-axis force curve to particles, either as one step or as the total since birth.
 * Update and UpdateProcedural both walk the range in chunks: they read normalized ages, take
 * random draws when needed, evaluate the three axes into a scratch block, then add the result,
 * turned by a rotation if the spaces differ. Update may advance the module's generator, while
 * UpdateProcedural is const and draws from particle seeds alone. The bindings at the end expose
 * the settings to animation by table index.
 */
#include "Runtime/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    // One random axis is enough to make the callers draw for all three, so an axis keeps its own
    // draw whatever modes the other two use.
    bool ForceDrawsFromSeed(const ForceModule& m)
    {
        return ParticleCurveUsesRandom(m.x) || ParticleCurveUsesRandom(m.y) || ParticleCurveUsesRandom(m.z);
    }
}

void ForceModule::Update(const ParticleModulePass& pass)
{
    Matrix3x3f rotation;
    const bool convert = SelectUpdateModuleSpace(pass.data, inWorldSpace, rotation);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const bool perFrame = randomizePerFrame;
    // With randomizePerFrame this is true even for constant curves, so the generator values are
    // always passed on to the evaluation.
    const bool draws = perFrame || ForceDrawsFromSeed(*this);
    ParticleSystemParticles& p = pass.particles;
    ParticleAxisScratch s;
    ForEachParticleChunk(pass.from, pass.to, [&](size_t first, size_t n) {
        ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
        if (perFrame)
        {
            // One GetFloat call fills four lanes. The axis loop is the inner one, so a group takes
            // its x, y and z values before the next group draws, and swapping the loops would hand
            // out different numbers. For n = 6 there are two groups and six calls, and eight
            // entries per axis are written.
            for (size_t k = 0; k < n; k += 4)
                for (int d = 0; d < 3; ++d)
                    random.GetFloat(s.draws[d] + k);
        }
        else if (draws)
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomForce, n, s.drawRows);
        for (int a = 0; a < 3; ++a)
            EvaluateParticleCurve(*curves[a], s.times, draws ? s.draws[a] : nullptr, n, s.values[a]);
        float* const velocity[3] = {p.velocity[0].data() + first, p.velocity[1].data() + first, p.velocity[2].data() + first};
        AddParticleVectors(velocity, s.valueRows, convert ? &rotation : nullptr, pass.laneTimes, n);
    });
}

// Adds totals since birth, not a step, so running it twice over the same values would count the
// force twice. randomizePerFrame is not consulted.
void ForceModule::UpdateProcedural(const ParticleSystemUpdateData& data, ParticleSystemParticles& p, size_t from,
                                   size_t to) const
{
    Matrix3x3f rotation;
    const bool convert = SelectUpdateModuleSpace(data, inWorldSpace, rotation);
    // Built before the chunk loop because the curves do not change during the call, so one set
    // serves all chunks.
    const ParticleCurveIntegral once[3] = {ParticleCurveIntegral(x, ParticleCurveIntegral::kIntegral),
                                           ParticleCurveIntegral(y, ParticleCurveIntegral::kIntegral),
                                           ParticleCurveIntegral(z, ParticleCurveIntegral::kIntegral)};
    const ParticleCurveIntegral twice[3] = {ParticleCurveIntegral(x, ParticleCurveIntegral::kDoubleIntegral),
                                            ParticleCurveIntegral(y, ParticleCurveIntegral::kDoubleIntegral),
                                            ParticleCurveIntegral(z, ParticleCurveIntegral::kDoubleIntegral)};
    const bool draws = ForceDrawsFromSeed(*this);
    ParticleAxisScratch s;
    ForEachParticleChunk(from, to, [&](size_t first, size_t n) {
        ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
        if (draws)
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomForce, n, s.drawRows);
        const float* inverseLifetime = p.invStartLifetime.data() + first;
        for (int a = 0; a < 3; ++a)
        {
            // Both integrals get the same draw, which keeps a particle's velocity and position on
            // the same random choice.
            const float* r = draws ? s.draws[a] : nullptr;
            once[a].Evaluate(s.times, r, n, s.values[a]);
            twice[a].Evaluate(s.times, r, n, s.integrals[a]);
            for (size_t k = 0; k < n; ++k)
            {
                // The integrals run over normalized age, so seconds come back as one factor of
                // lifetime for velocity and two for position. With force 2, lifetime 4 and half
                // the life gone, the integrals are 1 and 0.25, giving velocity 4 and displacement
                // 4.
                const float lifetime = 1.0f / inverseLifetime[k];
                s.values[a][k] *= lifetime;
                s.integrals[a][k] *= lifetime * lifetime;
            }
        }
        float* const velocity[3] = {p.velocity[0].data() + first, p.velocity[1].data() + first, p.velocity[2].data() + first};
        float* const position[3] = {p.position[0].data() + first, p.position[1].data() + first, p.position[2].data() + first};
        // No lane times are passed, since these values are already totals and must not be scaled
        // by a step.
        AddParticleVectors(velocity, s.valueRows, convert ? &rotation : nullptr, nullptr, n);
        AddParticleVectors(position, s.integralRows, convert ? &rotation : nullptr, nullptr, n);
    });
}

void ForceModule::CalculateProceduralBounds(float lifetime, const Matrix4x4f& worldToLocal, Vector3f& min,
                                            Vector3f& max) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    // Uses the same kind of integral as the position term in UpdateProcedural, so the two must
    // change together.
    ParticleDisplacementBox(curves, ParticleCurveIntegral::kDoubleIntegral, lifetime, inWorldSpace, worldToLocal, min, max);
}

// [SECTION] Animation bindings
namespace
{
    ForceModule& ForceModuleOf(ParticleSystem& system) { return system.GetModules().force; }

    // An entry's place is its binding index, so a new entry belongs at the end.
    const ParticleModuleProperty<ForceModule> kForceModuleProperties[] = {
        ParticleSwitchProperty<ForceModule>("ForceModule.enabled"),
        ParticleCurveProperty("ForceModule.x.scalar", &ForceModule::x),
        ParticleCurveProperty("ForceModule.y.scalar", &ForceModule::y),
        ParticleCurveProperty("ForceModule.z.scalar", &ForceModule::z),
        ParticleSwitchProperty("ForceModule.randomizePerFrame", &ForceModule::randomizePerFrame),
    };
}

ForceModulePropertyBindings::ForceModulePropertyBindings()
    : ParticleModuleTableBindings<ForceModule>(
          kForceModuleProperties, (int)(sizeof(kForceModuleProperties) / sizeof(kForceModuleProperties[0])), &ForceModuleOf)
{
}
