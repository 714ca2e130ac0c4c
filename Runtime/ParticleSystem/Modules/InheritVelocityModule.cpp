/*
 * Passes emitter velocity on to particles by adding it, times a curve factor, to animatedVelocity.
 * Update returns early outside world space simulation and when AppliesAtBirth says the factor
 * belongs to the birth step. Otherwise it works in chunks, taking the emitter's present velocity
 * in current mode or the particle's stored birth velocity in initial mode.
 */
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    constexpr float kInheritVelocityScalarLimit = 100000.0f;
}

void InheritVelocityModule::CheckConsistency()
{
    const float s = m_Curve.GetScalar();
    m_Curve.SetScalar(s < -kInheritVelocityScalarLimit ? -kInheritVelocityScalarLimit
                                                       : (s > kInheritVelocityScalarLimit ? kInheritVelocityScalarLimit : s));
}

// A curve factor depends on age and so needs the per-step path. Two constants still count as
// constant, because the choice between them comes from the seed and does not change with age.
bool InheritVelocityModule::AppliesAtBirth() const
{
    const MinMaxCurveMode mode = m_Curve.GetMode();
    return GetEffectiveMode() == kInheritVelocityInitial && (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants);
}

void InheritVelocityModule::Update(const ParticleModulePass& pass) const
{
    if (pass.data.readOnlyState->moveWithTransform != kParticleSimulationWorld || AppliesAtBirth())
        return;
    ParticleSystemParticles& p = pass.particles;
    const bool current = GetEffectiveMode() == kInheritVelocityCurrent;
    // Initial mode reads the emitterVelocity arrays below, so it has to stop here when the buffer
    // does not carry them.
    if (!current && !p.usesEmitterVelocity)
        return;
    const Vector3f emitter = pass.data.state->emitterVelocity;
    const bool draws = ParticleCurveUsesRandom(m_Curve);
    alignas(16) float times[kParticleCurveChunk];
    alignas(16) float randoms[kParticleCurveChunk];
    alignas(16) float factors[kParticleCurveChunk];
    ForEachParticleChunk(pass.from, pass.to, [&](size_t first, size_t n) {
        ParticleNormalizedAges(p.agePercent.data() + first, n, times);
        if (draws)
            ParticleFirstDraws(p.randomSeed.data() + first, kParticleRandomInheritVelocity, n, randoms);
        // One factor per particle serves all three axes, so the inherited velocity keeps its
        // direction.
        EvaluateParticleCurve(m_Curve, times, draws ? randoms : nullptr, n, factors);
        for (int a = 0; a < 3; ++a)
        {
            float* animated = p.animatedVelocity[a].data() + first;
            // This accumulates, and relies on InitialModule::Update zeroing animatedVelocity
            // first; otherwise earlier steps would pile up. An emitter velocity of 10 with factor
            // 0.5 adds 5.
            if (current)
                for (size_t k = 0; k < n; ++k)
                    animated[k] += emitter[a] * factors[k];
            else
            {
                const float* birth = p.emitterVelocity[a].data() + first;
                for (size_t k = 0; k < n; ++k)
                    animated[k] += birth[k] * factors[k];
            }
        }
    });
}

// [SECTION] Animation bindings
namespace
{
    InheritVelocityModule& InheritVelocityModuleOf(ParticleSystem& system) { return system.GetModules().inheritVelocity; }

    // The mode has no entry here, so only the switch and the curve's scalar can be animated
    // through this table.
    const ParticleModuleProperty<InheritVelocityModule> kInheritVelocityModuleProperties[] = {
        ParticleSwitchProperty<InheritVelocityModule>("InheritVelocityModule.enabled"),
        ParticleCurveProperty("InheritVelocityModule.m_Curve.scalar", &InheritVelocityModule::m_Curve),
    };
}

InheritVelocityModulePropertyBindings::InheritVelocityModulePropertyBindings()
    : ParticleModuleTableBindings<InheritVelocityModule>(
          kInheritVelocityModuleProperties,
          (int)(sizeof(kInheritVelocityModuleProperties) / sizeof(kInheritVelocityModuleProperties[0])),
          &InheritVelocityModuleOf)
{
}
