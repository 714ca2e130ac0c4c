// The motion modules inside whole updates: the closed-form placement and stepping of the
// same constant-curve system agree, and the modules run in the core's order within a step.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"

namespace particle_motion_system_tests
{
    using namespace particletest;

    class MotionSystemTest : public ParticleFixture
    {
    protected:
        // Particles emitted at a rate from the origin at rest, moved by velocity, force and
        // rotation over lifetime with constant curves.
        ParticleSystem* MakeMoving(const char* name)
        {
            ParticleSystem* system = MakeSystem(name);
            ParticleSystemModules& m = system->GetModules();
            m.shape.enabled = false;
            m.initial.startSpeed.SetConstant(0.0f);
            m.initial.startLifetime.SetConstant(5.0f);
            m.emission.rateOverTime.SetConstant(20.0f);
            m.velocity.enabled = true;
            m.velocity.x.SetConstant(1.5f);
            m.force.enabled = true;
            m.force.y.SetConstant(2.0f);
            m.rotation.enabled = true;
            m.rotation.curve.SetConstant(1.0f);
            return system;
        }
        void Run(ParticleSystem& system, int flags, float seconds)
        {
            system.Play(false);
            system.SimulateNow(kParticleUpdateFixedStep | flags, 0, seconds);
        }
    };

    TEST_F(MotionSystemTest, ClosedFormAndSteppedRunsPlaceTheParticlesAlike)
    {
        ParticleSystem* closed = MakeMoving("ClosedForm");
        ParticleSystem* stepped = MakeMoving("Stepped");
        ASSERT_TRUE(closed->SupportsProcedural());
        Run(*closed, kParticleUpdateProcedural, 2.0f);
        Run(*stepped, 0, 2.0f);
        ASSERT_GT(stepped->GetParticleCount(), 20u);
        ASSERT_EQ(stepped->GetParticleCount(), closed->GetParticleCount());
        const ParticleSystemParticles& a = closed->GetParticles();
        const ParticleSystemParticles& b = stepped->GetParticles();
        for (size_t i = 0; i < b.GetParticleCount(); ++i)
        {
            const float age = b.agePercent[i] * 0.01f * 5.0f;
            // Stepping integrates the force one step ahead: within a step's worth of velocity.
            ExpectVectorNear(PositionOf(*stepped, i), PositionOf(*closed, i), 0.05f, "position");
            EXPECT_NEAR(1.5f * age, b.position[0][i], 0.03f) << i;
            EXPECT_NEAR(b.velocity[1][i], a.velocity[1][i], 0.05f) << i;
            EXPECT_NEAR(b.rotation[2][i], a.rotation[2][i], 0.03f) << i;
        }
    }

    // Force, then limit velocity within one step: the limit sees the step's force and the
    // spin by speed sees the limited speed.
    TEST_F(MotionSystemTest, TheLimitFollowsTheForceAndTheSpinBySpeedFollowsTheLimit)
    {
        ParticleSystem* system = MakeSystem("Ordered");
        ParticleSystemModules& m = system->GetModules();
        m.shape.enabled = false;
        m.initial.startSpeed.SetConstant(0.0f);
        m.emission.rateOverTime.SetConstant(0.0f);
        m.force.enabled = true;
        m.force.x.SetConstant(100.0f);
        m.clampVelocity.enabled = true;
        m.clampVelocity.magnitude.SetConstant(2.0f);
        m.rotationBySpeed.enabled = true;
        m.rotationBySpeed.curve.Reset(kMinMaxCurveCurve, 1.0f);
        m.rotationBySpeed.range = Vector2f(0.0f, 4.0f);
        system->Play(false);
        FillMotionParticles(*system, 4);
        system->SimulateNow(kParticleUpdateFixedStep, 0, 0.1f);
        ASSERT_EQ(4u, system->GetParticleCount());
        const ParticleSystemParticles& p = system->GetParticles();
        EXPECT_NEAR(2.0f, p.velocity[0][0], 1e-4f);
        EXPECT_NEAR(0.5f, p.rotationalSpeed[2][0], 1e-4f) << "speed 2 of the range 0..4";
    }
}
