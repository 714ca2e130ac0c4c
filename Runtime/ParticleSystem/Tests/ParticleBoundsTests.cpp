// Bounds and transform sampling: stretched tails, closed-form bounds from the settings, the
// size margin, the scaling modes, and the helpers of the modules (space rotations, the speed
// range, per-particle random values).

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <math.h>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"

namespace particle_bounds_tests
{
    using particletest::ParticleFixture;

    constexpr float kMargin = 0.71f;

    class ParticleBoundsTest : public ParticleFixture
    {
    };

    TEST_F(ParticleBoundsTest, AStretchedParticleExtendsTheBoundsToItsTail)
    {
        ParticleSystem* system = MakeSystem("Stretched");
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        system->GetState().supportsProcedural = false;
        ParticleSystemRenderer* renderer = system->GetRenderer();
        ASSERT_NE(nullptr, renderer);
        renderer->m_RenderMode = kParticleRenderStretched;
        renderer->m_VelocityScale = 0.1f;
        renderer->m_LengthScale = 2.0f;
        AddParticle(*system, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 10.0f), 5.0f);
        // One still particle adds only its own place.
        AddParticle(*system, Vector3f(4.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 5.0f);
        ParticleSystem::UpdateBounds(*system, system->GetParticles(), system->GetState());
        const ParticleSystemState& state = system->GetState();
        EXPECT_NEAR(-3.0f - kMargin, state.boundsMin.z, 1e-5f);
        EXPECT_NEAR(0.0f + kMargin, state.boundsMax.z, 1e-5f);
        EXPECT_NEAR(4.0f + kMargin, state.boundsMax.x, 1e-5f);
        EXPECT_NEAR(-kMargin, state.boundsMin.x, 1e-5f);
    }

    TEST_F(ParticleBoundsTest, ClosedFormBoundsComeFromTheSettings)
    {
        ParticleSystem* system = MakeSystem("Procedural");
        ParticleSystemModules& m = system->GetModules();
        m.initial.startLifetime.SetConstant(2.0f);
        m.initial.startSpeed.SetConstant(5.0f);
        m.initial.startSize.SetConstant(1.0f);
        ASSERT_TRUE(system->SupportsProcedural());
        system->GetState().supportsProcedural = true;
        AddParticle(*system, Vector3f(50.0f, 50.0f, 50.0f), Vector3f(0.0f, 0.0f, 0.0f), 5.0f);  // not looked at
        ParticleSystem::UpdateBounds(*system, system->GetParticles(), system->GetState());
        const ParticleSystemState& state = system->GetState();
        // The default cone: base radius 1, opened by 25 degrees over the reach of 10.
        const float side = 1.0f + sinf(25.0f / 360.0f * 6.2831855f) * 10.0f;
        EXPECT_NEAR(-side - kMargin, state.boundsMin.x, 1e-5f);
        EXPECT_NEAR(side + kMargin, state.boundsMax.x, 1e-5f);
        EXPECT_NEAR(-kMargin, state.boundsMin.z, 1e-6f);
        EXPECT_NEAR(10.0f + kMargin, state.boundsMax.z, 1e-5f);
    }

    TEST_F(ParticleBoundsTest, AnEmptySystemGetsAPointBoxAtTheEmitterOrTheOrigin)
    {
        ParticleSystem* system = MakeSystem("Empty", Vector3f(3.0f, 4.0f, 5.0f));
        system->GetState().supportsProcedural = false;
        system->PrepareUpdate();
        ParticleSystem::UpdateBounds(*system, system->GetParticles(), system->GetState());
        AABB local = system->GetWorldBounds();
        EXPECT_NEAR(3.0f, local.GetCenter().x, 1e-5f) << "the local origin, moved into the world";
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        ParticleSystem::UpdateBounds(*system, system->GetParticles(), system->GetState());
        const AABB world = system->GetWorldBounds();
        EXPECT_NEAR(4.0f, world.GetCenter().y, 1e-5f);
        EXPECT_NEAR(kMargin, world.GetExtent().x, 1e-5f);
    }

    TEST_F(ParticleBoundsTest, ScalingModesDecideWhatTheScaleReaches)
    {
        ParticleSystem* system = MakeSystem("Scaled");
        system->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        system->GetReadOnlyState().scalingMode = kParticleScalingShape;
        system->PrepareUpdate();
        const ParticleSystemState& state = system->GetState();
        EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), state.scalingScale);
        EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), state.emitterScale) << "the shape is scaled";
        EXPECT_NEAR(1.0f, state.localToWorld.Get(0, 0), 1e-6f) << "the particles' matrix is unscaled";

        system->GetReadOnlyState().scalingMode = kParticleScalingLocal;
        system->PrepareUpdate();
        EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), state.scalingScale);
        EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), state.emitterScale);
        EXPECT_NEAR(2.0f, state.localToWorld.Get(0, 0), 1e-6f);
        EXPECT_NEAR(0.5f, state.worldToLocal.Get(0, 0), 1e-6f);
    }

    TEST_F(ParticleBoundsTest, TheRendererTakesTheWorldBoundsAfterAnUpdate)
    {
        ParticleSystem* system = MakeSystem("Drawn", Vector3f(10.0f, 0.0f, 0.0f));
        system->GetModules().initial.startSpeed.SetConstant(0.0f);
        system->GetModules().initial.startLifetime.SetConstant(1.0f);
        system->Play(true);
        for (int i = 0; i < 3; ++i)
            Frame(0.1);
        const AABB bounds = system->GetRenderer()->GetParticleBounds();
        EXPECT_NEAR(10.0f, bounds.GetCenter().x, 1e-4f);
        EXPECT_NEAR(1.0f + kMargin, bounds.GetExtent().x, 1e-4f) << "the default cone's base of radius 1";
    }

    // [SECTION] Module helpers
    TEST(ParticleHelpers, ASpeedRangeMapsOntoZeroToOne)
    {
        float scale = 0.0f, offset = 0.0f;
        RangeToScaleOffset(Vector2f(2.0f, 6.0f), scale, offset);
        EXPECT_EQ(0.25f, scale);
        EXPECT_EQ(-0.5f, offset);
        EXPECT_EQ(0.5f, 4.0f * scale + offset);
    }

    TEST(ParticleHelpers, ModuleSpaceRotationsCarryModuleVectorsIntoTheSimulationSpace)
    {
        Matrix4x4f localToWorld, worldToLocal;
        localToWorld.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f),
                            Vector3f(2.0f, 2.0f, 2.0f));
        Matrix4x4f::InvertGeneral3D(localToWorld, worldToLocal);
        const Matrix3x3f toWorld(localToWorld), toLocal(worldToLocal);
        struct Case
        {
            bool simulationInWorld, moduleInWorld, converts;
            const Matrix3x3f* first;
            const Matrix3x3f* second;
        };
        const Case cases[] = {
            {true, true, false, &Matrix3x3f::identity, &Matrix3x3f::identity},
            {false, false, false, &Matrix3x3f::identity, &Matrix3x3f::identity},
            {false, true, true, &toLocal, &toWorld},  // world vectors into a local simulation
            {true, false, true, &toWorld, &toLocal},
        };
        for (const Case& c : cases)
        {
            Matrix3x3f one, first, second;
            EXPECT_EQ(c.converts, SelectModuleSpaceRotation(one, c.simulationInWorld, c.moduleInWorld, localToWorld, worldToLocal));
            EXPECT_EQ(c.converts, SelectModuleSpaceRotations(first, second, c.simulationInWorld, c.moduleInWorld,
                                                             localToWorld, worldToLocal));
            for (int i = 0; i < 9; ++i)
            {
                EXPECT_EQ(c.first->m_Data[i], one.m_Data[i]);
                EXPECT_EQ(c.first->m_Data[i], first.m_Data[i]);
                EXPECT_EQ(c.second->m_Data[i], second.m_Data[i]);
            }
        }
    }

    TEST(ParticleHelpers, TheSeededValueIsTheFirstDrawOfAFreshGenerator)
    {
        const uint32_t seeds[] = {0u, 1u, 1234u, 0x7FFFFFFFu, 0xFFFFFFFFu};
        const uint32_t offsets[] = {0u, kParticleRandomStartSpeed, kParticleRandomInheritVelocity};
        for (uint32_t seed : seeds)
            for (uint32_t offset : offsets)
            {
                RandomGenerator generator(seed + offset);  // wraps past 2^32
                EXPECT_EQ(generator.GetFloat(), Random01FromSeed(seed + offset)) << seed << " + " << offset;
            }
        float four[4];
        const uint32_t lanes[4] = {5u, 6u, 7u, 0xFFFFFFFEu};
        Random01FromSeed4(lanes, 3u, four);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Random01FromSeed(lanes[i] + 3u), four[i]);
    }
}
