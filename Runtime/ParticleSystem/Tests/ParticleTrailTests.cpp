// Particle trails: ribbon vertex counts, texture coordinates, widths and the zero-length case.

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/ParticleSystem/Rendering/ParticleTrails.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"

namespace particle_trail_tests
{
    // MakeTrail sets up a system with one particle and a history, a test may then change the
    // module or the state, and Build runs the vertex builder over the result. The matrices in
    // Build are identity, so vertex positions can be compared directly with the coordinates given
    // to MakeTrail.
    class ParticleTrailTest : public particletest::ParticleFixture
    {
    protected:
        // One particle at head with the given history, oldest first.
        ParticleSystem* MakeTrail(Vector3f head, const std::vector<Vector3f>& history)
        {
            ParticleSystem* system = MakeSystem("S");
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            system->GetState().emitterScale = Vector3f(1, 1, 1);
            system->GetModules().trail.enabled = true;
            AddParticle(*system, head, Vector3f(0, 0, 0), 1.0f, 50.0f);
            ParticleSystemParticles& p = system->GetParticles();
            // Trails are switched on once the particle exists and before a point is pushed. The
            // pushes below use index 0, which relies on this being the system's first particle.
            p.EnableTrails();
            for (const Vector3f& point : history)
                p.trails.PushPoint(0, ParticleTrailPoint{point.x, point.y, point.z, 0.0f});
            return system;
        }

        std::vector<LineVertex> Build(ParticleSystem& system)
        {
            ParticleTrailJob job;
            // Job fields that are not assigned below are zero instead of indeterminate.
            memset(&job, 0, sizeof(job));
            job.particles = &system.GetParticles();
            job.modules = &system.GetModules();
            job.pointsToCamera = Matrix4x4f::identity;
            job.cameraToWorld = Matrix4x4f::identity;
            job.emitterToWorld = Matrix4x4f::identity;
            // The scale and the two flags are copied here, while the modules are passed by
            // pointer. Both are read at Build time, so changes made after MakeTrail still take
            // effect.
            job.emitterScale = system.GetState().emitterScale;
            job.sizeAffectsWidth = system.GetModules().trail.sizeAffectsWidth;
            job.inheritParticleColor = system.GetModules().trail.inheritParticleColor;
            // One vertex more than the builder's own count is allocated, so a write just past the
            // end lands in memory the test owns and can be detected.
            std::vector<LineVertex> out(CountParticleTrailVertices(system.GetParticles()) + 1);
            out.back().u = -7.0f;  // a guard
            BuildParticleTrails(job, out.data());
            // EXPECT is needed here because a fatal ASSERT cannot be used in a function that
            // returns a value.
            EXPECT_EQ(-7.0f, out.back().u) << "nothing past the counted vertices";
            // Without the guard the size equals the counted vertices, which is what the tests
            // compare.
            out.pop_back();
            return out;
        }
    };

    TEST_F(ParticleTrailTest, OneHistoryPointMakesARibbonOfSixVertices)
    {
        ParticleSystem* system = MakeTrail(Vector3f(0, 0, -10), {Vector3f(1, 0, -10)});
        const std::vector<LineVertex> v = Build(*system);
        // Head and one history point make two points with two vertices each, plus the repeated
        // first and last: 2 x 2 + 2 = 6.
        ASSERT_EQ(6u, v.size());
        for (const LineVertex& vertex : v)
            EXPECT_TRUE(isfinite(vertex.position.x) && isfinite(vertex.position.y) && isfinite(vertex.u));
        EXPECT_EQ(v[0].position.x, v[1].position.x) << "the first vertex is repeated";
        EXPECT_EQ(v[4].position.x, v[5].position.x) << "the last vertex is repeated";
        EXPECT_EQ(0.0f, v[0].u);
        EXPECT_EQ(1.0f, v[5].u);
    }

    TEST_F(ParticleTrailTest, TextureModesGiveTheirCoordinatesPerPoint)
    {
        struct Case
        {
            int mode;
            float u[5];
        };
        // Mode 3 gives the point's index and mode 2 the index over the last index, 1/4 = 0.25.
        // Mode 0 gives the distance from the head over the total, (1 + 2) / 10 = 0.3, and mode 1
        // the distance itself, 1 + 2 = 3.
        const Case cases[] = {{3, {0, 1, 2, 3, 4}}, {2, {0, 0.25f, 0.5f, 0.75f, 1}}, {0, {0, 0.1f, 0.3f, 0.6f, 1}},
                              {1, {0, 1, 3, 6, 10}}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mode);
            // Segments of 1, 2, 3 and 4 units behind the head.
            ParticleSystem* system =
                MakeTrail(Vector3f(0, 0, -10), {Vector3f(10, 0, -10), Vector3f(6, 0, -10), Vector3f(3, 0, -10), Vector3f(1, 0, -10)});
            system->GetModules().trail.textureMode = c.mode;
            const std::vector<LineVertex> v = Build(*system);
            ASSERT_EQ(12u, v.size());
            // Point 0 owns vertices 0 to 2 because its first is repeated. The later points start
            // at 3, 5, 7 and 9, and vertex 11 is the repeated last one.
            const size_t firstOfPoint[] = {0, 3, 5, 7, 9};
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR(c.u[k], v[firstOfPoint[k]].u, 1e-5f) << "point " << k;
        }
    }

    TEST_F(ParticleTrailTest, AZeroLengthRibbonStaysFinite)
    {
        // These are the two modes that measure distance. With a total length of zero, mode 0 would
        // divide 0 by 0, so the expected coordinate is 0 and not NaN.
        for (int mode : {0, 1})
        {
            ParticleSystem* system = MakeTrail(Vector3f(2, 2, -10), {Vector3f(2, 2, -10), Vector3f(2, 2, -10)});
            system->GetModules().trail.textureMode = mode;
            for (const LineVertex& vertex : Build(*system))
            {
                EXPECT_EQ(0.0f, vertex.u) << mode;
                EXPECT_TRUE(isfinite(vertex.position.x) && isfinite(vertex.position.y) && isfinite(vertex.position.z));
            }
        }
    }

    TEST_F(ParticleTrailTest, TheEmitterScalesVolumeWidensTheRibbon)
    {
        ParticleSystem* system = MakeTrail(Vector3f(0, 0, -10), {Vector3f(1, 0, -10)});
        system->GetModules().trail.sizeAffectsWidth = false;
        // A scale of 2 on each axis has volume 8, whose cube root is 2, so the ribbon is expected
        // to be 2 wide.
        system->GetState().emitterScale = Vector3f(2, 2, 2);
        const std::vector<LineVertex> v = Build(*system);
        // Vertex 0 only repeats vertex 1, so 1 and 2 are the two edges of the ribbon at the head.
        const Vector3f across = v[1].position - v[2].position;
        EXPECT_NEAR(2.0f, sqrtf(SqrMagnitude(across)), 1e-4f) << "half width 1 on both sides";
    }
}
