#pragma once
// Test support of the motion modules: a small particle buffer filled by hand, a fixed-step
// driver that runs one module pass over all particles, and the system turned by a frame
// rotation (its local-to-world and world-to-local matrices).

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

namespace particletest
{
    // n particles of the system at rest at the origin, agePercent age, lifetime seconds, on
    // distinct seeds; the optional arrays the modules need are the caller's.
    inline void FillMotionParticles(ParticleSystem& system, size_t n, float age = 0.0f, float lifetime = 2.0f)
    {
        ParticleSystemParticles& p = system.GetParticles();
        p.Resize(n);
        for (size_t i = 0; i < RoundUpToMultipleOf4(n); ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                p.position[axis].data()[i] = p.velocity[axis].data()[i] = p.animatedVelocity[axis].data()[i] = 0.0f;
            p.size[0].data()[i] = 1.0f;
            p.rotation[2].data()[i] = 0.0f;
            p.color.data()[i] = ColorRGBA32(255, 255, 255, 255);
            p.randomSeed.data()[i] = 2654435761u * (uint32_t)(i + 1);
            p.agePercent.data()[i] = age;
            p.invStartLifetime.data()[i] = 1.0f / lifetime;
        }
    }

    inline Vector3f VelocityOf(const ParticleSystemParticles& p, size_t i)
    {
        return Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
    }
    inline Vector3f AnimatedOf(const ParticleSystemParticles& p, size_t i)
    {
        return Vector3f(p.animatedVelocity[0][i], p.animatedVelocity[1][i], p.animatedVelocity[2][i]);
    }

    // f(pass) over every particle with dt in each lane.
    template<class F>
    void RunMotionPass(ParticleSystem& system, float dt, F&& f)
    {
        ParticleSystemUpdateData data(system);
        const float lanes[4] = {dt, dt, dt, dt};
        const ParticleModulePass pass{data, system.GetParticles(), 0, system.GetParticles().GetParticleCount(), lanes};
        f(pass);
    }

    // The system's frame turned by the rotation whose columns are the local axes in world space.
    inline void TurnSystemFrame(ParticleSystem& system, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
    {
        ParticleSystemState& state = system.GetState();
        state.localToWorld.SetFromAxes(xAxis, yAxis, zAxis);
        state.worldToLocal = state.localToWorld;
        state.worldToLocal.Transpose();
    }
    // A quarter turn about up: local z along world +x.
    inline void TurnQuarterAboutUp(ParticleSystem& system)
    {
        TurnSystemFrame(system, Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    }
    // A quarter turn about z: local x along world +y.
    inline void TurnQuarterAboutZ(ParticleSystem& system)
    {
        TurnSystemFrame(system, Vector3f(0.0f, 1.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    }

    inline void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    }
}
