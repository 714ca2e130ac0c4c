/*
 * Records particle positions into per-particle rings of timed points, and exposes the module's
 * settings to animation. Each Update advances the module's clock, retires points that outlived
 * their particle's point lifetime, then adds a point where the particle has moved far enough. The
 * clock stamps each point and later decides its expiry, so both sides must use the same m_Time.
 * CountVertices runs after the steps and keeps its result for GetVertexCount.
 */
#include "Runtime/ParticleSystem/Modules/TrailModule.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Rendering/ParticleTrails.h"

void TrailModule::CheckConsistency()
{
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    lifetime.SetScalar(std::clamp(lifetime.GetScalar(), 0.0f, 1.0f));
    // Update squares this distance, so a negative value would act as a positive one: -0.5 would
    // demand the same spacing as 0.5.
    minVertexDistance = std::max(minVertexDistance, 0.0f);
    widthOverTrail.SetScalar(std::max(widthOverTrail.GetScalar(), 0.0f));
}

uint64_t TrailModule::CountVertices(const ParticleSystemParticles& particles)
{
    m_VertexCount = CountParticleTrailVertices(particles);
    return m_VertexCount;
}

void TrailModule::Update(const ParticleModulePass& pass)
{
    ParticleSystemParticles& p = pass.particles;
    ParticleTrailBuffer& trails = p.trails;
    // Leaving before the pending clear keeps the request for the first step that has rings to
    // empty. The clock stands still meanwhile.
    if (!p.usesTrails || trails.pointsPerParticle == 0)
        return;
    if (m_ClearPending)
    {
        trails.Clear();
        m_ClearPending = false;
    }
    m_Time += pass.laneTimes[0];
    // Particles simulated in world space already have world positions; transforming them again
    // would shift the trail.
    const bool toWorld = worldSpace && pass.data.readOnlyState->moveWithTransform != kParticleSimulationWorld;
    const Matrix4x4f& m = pass.data.state->localToWorld;
    const float minDistanceSquared = minVertexDistance * minVertexDistance;
    // Rings exist for slotCount particles only, so the loop must not go past them.
    const size_t count = std::min(p.GetParticleCount(), trails.slotCount);
    for (size_t i = pass.from; i < count; ++i)
    {
        const uint32_t seed = p.randomSeed[i];
        // The random value comes from the particle's own seed, so a particle keeps the same pick
        // between the curve's bounds at every step.
        float L = lifetime.Evaluate(p.agePercent[i] * 0.01f, Random01FromSeed(seed + kParticleRandomTrailLifetime));
        if (sizeAffectsLifetime)
            L *= p.uses3DSize ? std::max(p.size[0][i], std::max(p.size[1][i], p.size[2][i])) : p.size[0][i];
        // Dividing by the inverse lifetime gives seconds: L 0.5 with invStartLifetime 0.25 (a 4 s
        // particle) keeps points for 2 s.
        const float pointLife = L / p.invStartLifetime[i];
        // Point 0 is the oldest, so the loop can stop at the first point still young enough. With
        // m_Time 5 and pointLife 2, a point stamped 2.5 goes and one stamped 3.5 stays.
        while (trails.count[i] > 0 && m_Time > trails.Point(i, 0).w + pointLife)
            trails.RetireOldest(i);

        // Tested after the retiring, so particles that no longer record still lose their old
        // points. Ratio 0 needs its own test because a random value of exactly 0 is not greater
        // than it.
        if (ratio == 0.0f || Random01FromSeed(seed + kParticleRandomTrailRatio) > ratio || p.agePercent[i] >= 100.0f)
            continue;
        Vector3f P(p.position[0][i], p.position[1][i], p.position[2][i]);
        if (toWorld)
            P = Vector3f(m.Get(0, 0) * P.x + m.Get(0, 1) * P.y + m.Get(0, 2) * P.z + m.Get(0, 3),
                         m.Get(1, 0) * P.x + m.Get(1, 1) * P.y + m.Get(1, 2) * P.z + m.Get(1, 3),
                         m.Get(2, 0) * P.x + m.Get(2, 1) * P.y + m.Get(2, 2) * P.z + m.Get(2, 3));
        const size_t points = trails.count[i];
        if (points > 0)
        {
            const ParticleTrailPoint& newest = trails.Point(i, points - 1);
            const float dx = P.x - newest.x, dy = P.y - newest.y, dz = P.z - newest.z;
            // With minVertexDistance 0.2 the limit is 0.04, so a move of 0.1 (0.01 squared) adds
            // nothing. The equality keeps a resting particle from piling up points when the
            // distance is 0.
            if (dx * dx + dy * dy + dz * dz <= minDistanceSquared)
                continue;
        }
        // A full ring doubles every ring; past the buffer's limit it keeps its size and the
        // new point takes the oldest one's place.
        if (points == trails.pointsPerParticle && !m_GrowthRefused &&
            !trails.Resize(trails.slotCount, 2 * trails.pointsPerParticle))
        {
            // Stops further Resize attempts for all particles, and with them the warning, until
            // ResetDefaults clears the flag.
            m_GrowthRefused = true;
            WarningString("Particle trails reached their point limit: the oldest points make room for new ones");
        }
        trails.PushPoint(i, ParticleTrailPoint{P.x, P.y, P.z, m_Time});
    }
}

// [SECTION] Animation bindings
namespace
{
    TrailModule& TrailModuleOf(ParticleSystem& system) { return system.GetModules().trail; }

// Eight entries per gradient, minimum then maximum colour, each in r, g, b, a order; the channel
// offsets 0 to 3 must follow the names.
#define MORVA_TRAIL_COLORS(GRADIENT)                                                                                   \
    ParticleColorProperty("TrailModule." #GRADIENT ".minColor.r", &TrailModule::GRADIENT, kParticleMinColorR + 0),     \
        ParticleColorProperty("TrailModule." #GRADIENT ".minColor.g", &TrailModule::GRADIENT, kParticleMinColorR + 1), \
        ParticleColorProperty("TrailModule." #GRADIENT ".minColor.b", &TrailModule::GRADIENT, kParticleMinColorR + 2), \
        ParticleColorProperty("TrailModule." #GRADIENT ".minColor.a", &TrailModule::GRADIENT, kParticleMinColorR + 3), \
        ParticleColorProperty("TrailModule." #GRADIENT ".maxColor.r", &TrailModule::GRADIENT, kParticleMaxColorR + 0), \
        ParticleColorProperty("TrailModule." #GRADIENT ".maxColor.g", &TrailModule::GRADIENT, kParticleMaxColorR + 1), \
        ParticleColorProperty("TrailModule." #GRADIENT ".maxColor.b", &TrailModule::GRADIENT, kParticleMaxColorR + 2), \
        ParticleColorProperty("TrailModule." #GRADIENT ".maxColor.a", &TrailModule::GRADIENT, kParticleMaxColorR + 3)

    // The order is the property numbering listed with TrailModulePropertyBindings, so an entry
    // inserted in the middle renumbers those after it.
    const ParticleModuleProperty<TrailModule> kTrailModuleProperties[] = {
        ParticleSwitchProperty<TrailModule>("TrailModule.enabled"),
        ParticleFloatProperty("TrailModule.ratio", &TrailModule::ratio),
        ParticleCurveProperty("TrailModule.lifetime.scalar", &TrailModule::lifetime),
        ParticleFloatProperty("TrailModule.minVertexDistance", &TrailModule::minVertexDistance),
        ParticleSwitchProperty("TrailModule.dieWithParticles", &TrailModule::dieWithParticles),
        ParticleSwitchProperty("TrailModule.sizeAffectsWidth", &TrailModule::sizeAffectsWidth),
        ParticleSwitchProperty("TrailModule.sizeAffectsLifetime", &TrailModule::sizeAffectsLifetime),
        ParticleSwitchProperty("TrailModule.inheritParticleColor", &TrailModule::inheritParticleColor),
        MORVA_TRAIL_COLORS(colorOverLifetime),
        ParticleCurveProperty("TrailModule.widthOverTrail.scalar", &TrailModule::widthOverTrail),
        MORVA_TRAIL_COLORS(colorOverTrail),
    };
#undef MORVA_TRAIL_COLORS
    // 8 single settings, 8 colours, 1 width and 8 colours. It catches a changed count, not a
    // changed order.
    static_assert(sizeof(kTrailModuleProperties) / sizeof(kTrailModuleProperties[0]) == 25);
}

TrailModulePropertyBindings::TrailModulePropertyBindings()
    : ParticleModuleTableBindings<TrailModule>(
          kTrailModuleProperties, (int)(sizeof(kTrailModuleProperties) / sizeof(kTrailModuleProperties[0])), &TrailModuleOf)
{
}
