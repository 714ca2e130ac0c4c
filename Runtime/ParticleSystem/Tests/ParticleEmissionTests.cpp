// Emission and birth: the cap on live particles, the aligned write and the move behind the
// live particles, each new particle's moment inside its step, bursts, the capacity estimate,
// and the parent's remaining time that makes a sub-emitter request pointless.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace particle_emission_tests
{
    using particletest::ParticleFixture;

    class ParticleEmissionTest : public ParticleFixture
    {
    protected:
        // One step of the given length (the frame path would cut 0.1 s into shorter ones).
        static void Step(ParticleSystem& system, float step)
        {
            ParticleSystemUpdateData data(system);
            // The frame path is bypassed, so the step's time has to be added to the backlog by
            // hand before the update runs.
            system.GetState().accumulatedDt += step;
            ParticleSystem::UpdateSteps(data, system.GetParticles(), step, 0);
        }
    };

    TEST_F(ParticleEmissionTest, ARequestIsCutToWhatFitsUnderTheCap)
    {
        ParticleSystem* system = MakeSystem("Capped");
        system->GetModules().initial.maxNumParticles = 10;
        ParticleSystemParticles& p = system->GetParticles();
        p.Resize(8);
        // The count goes in as the request and comes out as the number granted: with 8 live and a
        // cap of 10, 5 becomes 2. As 8 is already a multiple of four, the aligned start equals the
        // plain one.
        size_t count = 5, start = 0;
        const size_t aligned = system->AllocateForEmission(p, count, start);
        EXPECT_EQ(2u, count);
        EXPECT_EQ(8u, start);
        EXPECT_EQ(8u, aligned);
    }

    TEST_F(ParticleEmissionTest, ALiveCountAboveALoweredCapGrantsNothing)
    {
        ParticleSystem* system = MakeSystem("Lowered");
        // The cap is below the 6 particles added next. A plain unsigned 4 - 6 would wrap to a huge
        // number, so this case has to be caught before subtracting.
        system->GetModules().initial.maxNumParticles = 4;
        ParticleSystemParticles& p = system->GetParticles();
        for (int i = 0; i < 6; ++i)
            AddParticle(*system, Vector3f(100.0f + (float)i, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
        size_t count = 3, start = 0;
        system->AllocateForEmission(p, count, start);
        EXPECT_EQ(0u, count);
        EXPECT_EQ(6u, p.GetParticleCount());
        // Lowering the cap stops new births but does not trim or move what is already alive.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(100.0f + (float)i, p.position[0][i]) << "live particle " << i << " kept";
    }

    TEST_F(ParticleEmissionTest, NewParticlesAreWrittenFromTheAlignedStartThenMovedBehindTheLiveOnes)
    {
        ParticleSystem* system = MakeSystem("Packed");
        ParticleSystemParticles& p = system->GetParticles();
        for (int i = 0; i < 5; ++i)
            AddParticle(*system, Vector3f(100.0f + (float)i, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
        size_t count = 3, start = 0;
        const size_t aligned = system->AllocateForEmission(p, count, start);
        // Five live particles round up to an aligned start of 8, which leaves slots 5 to 7 as a
        // gap. The three new ones use 8 to 10, so the buffer must hold at least 11 for now.
        ASSERT_EQ(8u, aligned);
        ASSERT_EQ(3u, count);
        ASSERT_GE(p.GetParticleCount(), 11u);
        for (size_t k = 0; k < 3; ++k)
            p.position[0][aligned + k] = 200.0f + (float)k;
        // Closes the gap: slots 8 to 10 move to 5 to 7 and the count falls to 5 + 3 = 8. Until
        // this call, the particle count includes slots that hold no valid particle.
        ParticleSystem::FinishEmission(p, aligned, start, count);
        ASSERT_EQ(8u, p.GetParticleCount());
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(100.0f + (float)i, p.position[0][i]);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(200.0f + (float)k, p.position[0][5 + k]);
    }

    TEST_F(ParticleEmissionTest, ARateParticleIsBornAtItsShareOfTheStep)
    {
        ParticleSystem* system = MakeSystem("Rate");
        system->GetModules().shape.enabled = false;  // straight along z
        system->Play(true);
        // Half a particle carried from the step before: this step's particle is due halfway.
        system->GetState().emission.fraction = 0.5f;
        // The rate adds one whole particle in 0.1 s, so 0.5 becomes 1.5: one is born and 0.5 is
        // carried on again.
        Step(*system, 0.1f);
        ParticleSystemParticles& p = system->GetParticles();
        ASSERT_EQ(1u, p.GetParticleCount());
        // Born halfway, the particle has lived 0.05 s of its 5 s lifetime, so its age is 1
        // percent.
        EXPECT_NEAR(0.05f * 100.0f / 5.0f, p.agePercent[0], 1e-5f);
        EXPECT_NEAR(5.0f * 0.05f, p.position[2][0], 1e-5f) << "moved for half the step at speed 5";
        EXPECT_NEAR(0.5f, system->GetState().emission.fraction, 1e-5f);
    }

    TEST_F(ParticleEmissionTest, BurstParticlesAreAllBornAtTheEndOfTheirStep)
    {
        ParticleSystem* system = MakeSystem("Burst");
        EmissionModule& emission = system->GetModules().emission;
        // Without this, the rate would add its own particles to the 30 and they would have ages
        // above 0.
        emission.rateOverTime.SetConstant(0.0f);
        emission.burstCount = 1;
        emission.bursts[0] = ParticleSystemEmissionBurst{0.0f, 30u, 30u, 1u, 0.01f};
        system->Play(true);
        Step(*system, 0.1f);
        ParticleSystemParticles& p = system->GetParticles();
        ASSERT_EQ(30u, p.GetParticleCount());
        for (size_t i = 0; i < 30; ++i)
        {
            // Unlike a rate particle, a burst particle gets no share of the step in which it is
            // born: it has neither aged nor moved, even though its burst time is the start of the
            // step.
            EXPECT_EQ(0.0f, p.agePercent[i]);
            EXPECT_EQ(0.0f, p.position[2][i]);
        }
    }

    TEST_F(ParticleEmissionTest, TheEstimateCountsTheRatesOverALifetimeAndTheLargestBurstWindow)
    {
        ParticleSystem* system = MakeSystem("Estimate");
        ParticleSystemModules& m = system->GetModules();
        m.initial.startLifetime.SetConstant(1.0f);
        m.emission.rateOverTime.SetConstant(10.0f);
        m.emission.rateOverDistance.SetConstant(0.0f);
        m.emission.burstCount = 3;
        m.emission.bursts[0] = ParticleSystemEmissionBurst{0.0f, 5u, 5u, 1u, 0.01f};
        m.emission.bursts[1] = ParticleSystemEmissionBurst{0.5f, 5u, 5u, 1u, 0.01f};
        m.emission.bursts[2] = ParticleSystemEmissionBurst{2.0f, 5u, 5u, 1u, 0.01f};
        // The rate keeps 10 particles alive over a lifetime of 1 s. The bursts at 0 and 0.5 fall
        // within one lifetime of each other and add 10; the one at 2.0 comes after those have died
        // and does not count. That gives 20.
        EXPECT_EQ(20u, system->EstimateMaxParticles());
        // The upper constant counts: 10.5 particles round up to 11, and with the 10 from the
        // bursts that makes 21.
        m.emission.rateOverTime.SetTwoConstants(2.0f, 10.5f);
        EXPECT_EQ(21u, system->EstimateMaxParticles()) << "a fractional rate count rounds up";
    }

    // The parameter is the time in seconds that the parent still has to catch up on.
    class ParticleSubEmitterRequestTest : public ParticleFixture, public ::testing::WithParamInterface<float>
    {
    };

    TEST_P(ParticleSubEmitterRequestTest, ADeathRequestEmitsOnlyWhenItsParticlesOutliveTheParentsBacklog)
    {
        const float banked = GetParam();
        ParticleSystem* parent = MakeSystem("Parent");
        ParticleSystem* sub = MakeSystem("Sub", Vector3f(0.0f, 0.0f, 0.0f), &parent->GetGameObject());
        // The lifetime of 1.5 s is the threshold: particles born now are worth making only if they
        // live longer than the parent's backlog.
        sub->GetModules().initial.startLifetime.SetConstant(1.5f);
        sub->GetModules().emission.burstCount = 1;
        sub->GetModules().emission.bursts[0] = ParticleSystemEmissionBurst{0.0f, 10u, 10u, 1u, 0.01f};
        parent->GetModules().sub.enabled = true;
        parent->GetModules().sub.AddSubEmitter(sub, kSubEmitterDeath, 0);
        parent->Play(true);
        // At an age of 100.5 percent the particle is already past its end, as one about to be
        // killed would be.
        AddParticle(*parent, Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 1.0f), 1.0f, 100.5f);
        parent->GetState().accumulatedDt = banked;

        ParticleSystemUpdateData data(*parent);
        // Must run before the kill, since it fills in the death count that the next line requires.
        ParticleSystem::PrepareModules(data);
        ASSERT_EQ(1u, data.deathCount);
        // Passed to the kill, which lowers it to 0 as the only particle goes.
        size_t count = 1;
        ParticleSystem::KillParticle(data, parent->GetParticles(), 0, count);
        data.ReleaseUpdateContext();
        EXPECT_EQ(0u, count);
        // With 2.0 s banked, the new particles would be dead before the parent caught up, so none
        // are made. With 1.0 s they would still have half a second left, and the burst of 10 is
        // emitted.
        EXPECT_EQ(banked >= 1.5f ? 0u : 10u, sub->GetParticleCount());
    }

    // One value on each side of the 1.5 s lifetime.
    INSTANTIATE_TEST_SUITE_P(Banked, ParticleSubEmitterRequestTest, ::testing::Values(2.0f, 1.0f));
}
