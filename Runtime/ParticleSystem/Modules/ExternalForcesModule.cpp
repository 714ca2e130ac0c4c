/*
 * Applies wind zones to particle velocities in two phases. PrepareWindZones copies the installed
 * source's zones into the update record, with each strength already worked out, and Update then
 * reads only those copies, turning each zone into the simulation frame. FreeWindZones releases
 * them, so it must run after the last Update that uses them. The rest binds the switch and
 * multiplier to animation.
 */
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"

#include <math.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Modules/WindZoneSource.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    // Not owned: the source must stay valid while installed. Null counts as no zones.
    const WindZoneSource* s_WindZoneSource = nullptr;

    constexpr float kWindPi = 3.1415927f;
    constexpr float kWindPulseShare = 0.333f;
    constexpr float kWindStillDistanceSquared = 1e-5f;

    float WindZoneStrength(const WindZoneSettings& zone, float windTime)
    {
        const float theta = windTime * kWindPi * zone.m_WindPulseFrequency;
        // The two slower cosines stretch the pattern to 40 periods of the fastest. The sum stays
        // within -0.999 to 0.999, so a pulse magnitude from 0 to 1 never reverses the wind. At
        // time 0, main 2 and magnitude 0.5 give 2.999.
        const float pulse = (cosf(theta) + cosf(0.375f * theta) + cosf(0.05f * theta)) * kWindPulseShare;
        return zone.m_WindMain * (zone.m_WindPulseMagnitude * pulse + 1.0f);
    }

    // Squared distance from p to the box (centre, half extents) below radius^2.
    bool SphereReachesBox(const Vector3f& p, float radius, const Vector3f& centre, const Vector3f& extents)
    {
        float squared = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            // Only axes on which p lies outside the box add distance. For half extents 1 around
            // the origin, p = (3, 0, 0) gives 4, so radius 2 misses and 2.5 reaches.
            const float outside = fabsf(p[a] - centre[a]) - extents[a];
            if (outside > 0.0f)
                squared += outside * outside;
        }
        return squared < radius * radius;
    }
}

void SetWindZoneSource(const WindZoneSource* source) { s_WindZoneSource = source; }
const WindZoneSource* GetWindZoneSource() { return s_WindZoneSource; }

void ExternalForcesModule::PrepareWindZones(ParticleSystemUpdateData& data)
{
    // Releases any earlier snapshots, so a repeated call does not leak and the early return below
    // leaves a count of 0. The pointer must therefore be null or valid on entry.
    FreeWindZones(data);
    const TimeManager* time = GetTimeManagerIfExists();
    data.windTime = time != nullptr ? (float)(time->GetTime() + time->GetLevelLoadOffset()) : 0.0f;
    const WindZoneSource* source = s_WindZoneSource;
    const size_t count = source != nullptr ? source->GetWindZoneCount() : 0;
    if (count == 0)
        return;
    data.windZones = static_cast<WindZoneSnapshot*>(MORVA_MALLOC(kMemTempJobAlloc, count * sizeof(WindZoneSnapshot)));
    data.windZoneCount = count;
    for (size_t i = 0; i < count; ++i)
    {
        const WindZoneSettings& zone = source->GetWindZoneSettings(i);
        const Transform* transform = source->GetWindZoneTransform(i);
        // A zone without a transform sits at the origin and blows along +z.
        const Matrix4x4f m = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        WindZoneSnapshot& s = data.windZones[i];
        for (int a = 0; a < 3; ++a)
        {
            s.position[a] = m.Get(a, 3);
            // The axis keeps its length, so scaling the transform along z also scales a
            // directional push.
            s.direction[a] = m.Get(a, 2);
        }
        s.mode = zone.m_Mode;
        s.radius = zone.m_Radius;
        s.strength = WindZoneStrength(zone, data.windTime);
    }
}

void ExternalForcesModule::FreeWindZones(ParticleSystemUpdateData& data)
{
    if (data.windZones != nullptr)
        MORVA_FREE(kMemTempJobAlloc, data.windZones);
    data.windZones = nullptr;
    data.windZoneCount = 0;
}

void ExternalForcesModule::Update(const ParticleModulePass& pass) const
{
    const ParticleSystemUpdateData& data = pass.data;
    if (data.windZoneCount == 0 || pass.from >= pass.to)
        return;
    const ParticleSystemState& state = *data.state;
    const Vector3f centre = (state.boundsMin + state.boundsMax) * 0.5f;
    const Vector3f extents = (state.boundsMax - state.boundsMin) * 0.5f;
    const bool world = data.readOnlyState->moveWithTransform == kParticleSimulationWorld;
    // The zones must be in the same frame as the particle positions and bounds they are compared
    // with.
    const Matrix4x4f& frame = world ? Matrix4x4f::identity : state.worldToLocal;
    ParticleSystemParticles& p = pass.particles;
    float* const velocity[3] = {p.velocity[0].data(), p.velocity[1].data(), p.velocity[2].data()};
    const float* const position[3] = {p.position[0].data(), p.position[1].data(), p.position[2].data()};
    // Whole groups of four are written: from 4 to 10 ends at 12, so the arrays need those spare
    // entries.
    const size_t end = pass.from + RoundUpToMultipleOf4(pass.to - pass.from);
    for (size_t z = 0; z < data.windZoneCount; ++z)
    {
        const WindZoneSnapshot& zone = data.windZones[z];
        const Vector3f at = ParticleMultiplyPoint(frame, Vector3f(zone.position[0], zone.position[1], zone.position[2]));
        const Vector3f along = ParticleMultiplyVector(frame, Vector3f(zone.direction[0], zone.direction[1], zone.direction[2]));
        float push[4];
        // The velocity change at full strength, worked out once per lane; particle i uses lane i &
        // 3, so particle 6 takes lane 2.
        for (int lane = 0; lane < 4; ++lane)
            push[lane] = pass.laneTimes[lane] * zone.strength * multiplier;
        if (zone.mode == kWindZoneDirectional)
        {
            for (int a = 0; a < 3; ++a)
                for (size_t i = pass.from; i < end; ++i)
                    velocity[a][i] += along[a] * push[i & 3];
        }
        else if (zone.mode == kWindZoneSpherical && SphereReachesBox(at, zone.radius, centre, extents))
        {
            // A zero radius cannot get here, since SphereReachesBox needs a squared distance
            // strictly below radius squared.
            const float inverseRadius = 1.0f / zone.radius;
            for (size_t i = pass.from; i < end; ++i)
            {
                const Vector3f v(at.x - position[0][i], at.y - position[1][i], at.z - position[2][i]);
                const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
                const float distance = ParticleFastLength(squared);
                float falloff = distance * inverseRadius;
                // Without the upper limit, particles beyond the radius would get a negative factor
                // and be pushed away.
                falloff = falloff < 0.0f ? 0.0f : (falloff > 1.0f ? 1.0f : falloff);
                // Dividing by distance makes v a unit direction. At distance 5 of radius 10 the
                // factor is 1 - 0.25 = 0.75. Very close to the centre there is no usable
                // direction, so the push is 0 and the division is skipped.
                const float k = squared > kWindStillDistanceSquared ? push[i & 3] * (1.0f - falloff * falloff) / distance : 0.0f;
                for (int a = 0; a < 3; ++a)
                    velocity[a][i] += v[a] * k;
            }
        }
    }
}

// [SECTION] Animation bindings
namespace
{
    ExternalForcesModule& ExternalForcesModuleOf(ParticleSystem& system) { return system.GetModules().externalForces; }

    // The entry order gives the property indices, so inserting an entry before an existing one
    // would renumber it.
    const ParticleModuleProperty<ExternalForcesModule> kExternalForcesModuleProperties[] = {
        ParticleSwitchProperty<ExternalForcesModule>("ExternalForcesModule.enabled"),
        ParticleFloatProperty("ExternalForcesModule.multiplier", &ExternalForcesModule::multiplier),
    };
}

ExternalForcesModulePropertyBindings::ExternalForcesModulePropertyBindings()
    : ParticleModuleTableBindings<ExternalForcesModule>(
          kExternalForcesModuleProperties,
          (int)(sizeof(kExternalForcesModuleProperties) / sizeof(kExternalForcesModuleProperties[0])),
          &ExternalForcesModuleOf)
{
}
