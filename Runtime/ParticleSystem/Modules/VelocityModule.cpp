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

namespace
{
    // The chunk's per-axis draws, only when an axis takes one.
    struct VelocityScratch
    {
        alignas(16) float times[kParticleCurveChunk];
        alignas(16) float draws[3][kParticleCurveChunk];
        alignas(16) float values[3][kParticleCurveChunk];
        alignas(16) float integrals[3][kParticleCurveChunk];
        float* drawRows[3] = {draws[0], draws[1], draws[2]};
        float* valueRows[3] = {values[0], values[1], values[2]};
        float* integralRows[3] = {integrals[0], integrals[1], integrals[2]};
    };

    bool VelocityModuleSpace(const VelocityModule& module, const ParticleSystemUpdateData& data, Matrix3x3f& rotation)
    {
        return SelectModuleSpaceRotation(rotation, data.readOnlyState->moveWithTransform == kParticleSimulationWorld,
                                         module.inWorldSpace, data.state->localToWorld, data.state->worldToLocal);
    }
}

void VelocityModule::Update(const ParticleModulePass& pass) const
{
    Matrix3x3f rotation;
    const bool convert = VelocityModuleSpace(*this, pass.data, rotation);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const bool draws = ParticleCurveUsesRandom(x) || ParticleCurveUsesRandom(y) || ParticleCurveUsesRandom(z);
    ParticleSystemParticles& p = pass.particles;
    VelocityScratch s;
    const size_t end = pass.from + RoundUpToMultipleOf4(pass.to - pass.from);
    for (size_t first = pass.from; first < end; first += kParticleCurveChunk)
    {
        const size_t n = end - first < kParticleCurveChunk ? end - first : kParticleCurveChunk;
        ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
        if (draws)
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomVelocity, n, s.drawRows);
        for (int a = 0; a < 3; ++a)
            EvaluateParticleCurve(*curves[a], s.times, draws ? s.draws[a] : nullptr, n, s.values[a]);
        float* const animated[3] = {p.animatedVelocity[0].data() + first, p.animatedVelocity[1].data() + first,
                                    p.animatedVelocity[2].data() + first};
        AddParticleVectors(animated, s.valueRows, convert ? &rotation : nullptr, nullptr, n);
    }
}

void VelocityModule::UpdateProcedural(const ParticleSystemUpdateData& data, ParticleSystemParticles& p, size_t from,
                                      size_t to) const
{
    Matrix3x3f rotation;
    const bool convert = VelocityModuleSpace(*this, data, rotation);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const ParticleCurveIntegral integrals[3] = {ParticleCurveIntegral(x, ParticleCurveIntegral::kIntegral),
                                                ParticleCurveIntegral(y, ParticleCurveIntegral::kIntegral),
                                                ParticleCurveIntegral(z, ParticleCurveIntegral::kIntegral)};
    const bool draws = ParticleCurveUsesRandom(x) || ParticleCurveUsesRandom(y) || ParticleCurveUsesRandom(z);
    VelocityScratch s;
    const size_t end = from + RoundUpToMultipleOf4(to - from);
    for (size_t first = from; first < end; first += kParticleCurveChunk)
    {
        const size_t n = end - first < kParticleCurveChunk ? end - first : kParticleCurveChunk;
        ParticleNormalizedAges(p.agePercent.data() + first, n, s.times);
        if (draws)
            ParticleStreamDraws3(p.randomSeed.data() + first, kParticleRandomVelocity, n, s.drawRows);
        const float* inverseLifetime = p.invStartLifetime.data() + first;
        for (int a = 0; a < 3; ++a)
        {
            const float* r = draws ? s.draws[a] : nullptr;
            EvaluateParticleCurve(*curves[a], s.times, r, n, s.values[a]);
            integrals[a].Evaluate(s.times, r, n, s.integrals[a]);
            for (size_t k = 0; k < n; ++k)
                s.integrals[a][k] /= inverseLifetime[k];
        }
        float* const position[3] = {p.position[0].data() + first, p.position[1].data() + first, p.position[2].data() + first};
        float* const animated[3] = {p.animatedVelocity[0].data() + first, p.animatedVelocity[1].data() + first,
                                    p.animatedVelocity[2].data() + first};
        AddParticleVectors(position, s.integralRows, convert ? &rotation : nullptr, nullptr, n);
        AddParticleVectors(animated, s.valueRows, convert ? &rotation : nullptr, nullptr, n);
    }
}

void VelocityModule::CalculateProceduralBounds(float lifetime, const Matrix4x4f& worldToLocal, Vector3f& min,
                                               Vector3f& max) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
    {
        const MinMaxCurveRange range = curves[a]->FindIntegralRange();
        min[a] = lifetime * range.min;
        max[a] = lifetime * range.max;
    }
    if (inWorldSpace)
        RotateParticleDisplacementBox(worldToLocal, min, max);
}

// [SECTION] Animation bindings
namespace
{
    VelocityModule& VelocityModuleOf(ParticleSystem& system) { return system.GetModules().velocity; }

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
