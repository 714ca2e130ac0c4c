// Playback: play and re-play, prewarm, restart-simulation to a time with its window, the
// precision failure, stop and clear, and culling with the catch-up when the renderer is seen
// again.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace particle_playback_tests
{
    using particletest::LogCapture;
    using particletest::ParticleFixture;

    class ParticlePlaybackTest : public ParticleFixture
    {
    protected:
        void Frames(double seconds)
        {
            // The small tolerance absorbs the rounding of repeated additions. Ten times 0.1 sums
            // to just under 1.0, so without it Frames(1.0) would run an eleventh frame;
            // Frames(0.3) runs three.
            for (double elapsed = 0.0; elapsed < seconds - 1e-9; elapsed += 0.1)
                Frame(0.1);
        }
    };

    TEST_F(ParticlePlaybackTest, PlayingAPlayingSystemOnlyListsItAgain)
    {
        ParticleSystem* system = MakeSystem("Twice");
        // With automatic seeds a restart draws a new one, so an unchanged seed after the second
        // Play proves that nothing was restarted.
        system->GetReadOnlyState().autoRandomSeed = true;
        system->Play(true);
        const uint32_t seed = system->GetRandomSeed();
        Frames(0.3);
        const float t = system->GetState().t;
        const size_t count = system->GetParticleCount();
        ASSERT_GT(count, 0u);
        // Takes the system off the list without stopping it: it still counts as playing, which is
        // the state the second Play has to repair.
        system->RemoveFromManager();

        system->Play(true);
        EXPECT_TRUE(IsListed(*system));
        EXPECT_EQ(seed, system->GetRandomSeed());
        EXPECT_EQ(t, system->GetState().t);
        EXPECT_EQ(count, system->GetParticleCount());

        // After a stop the next play restarts: a new seed and the time from zero.
        system->Stop(false);
        system->Play(true);
        EXPECT_NE(seed, system->GetRandomSeed());
        EXPECT_EQ(0.0f, system->GetState().t);
    }

    TEST_F(ParticlePlaybackTest, APrewarmedLoopStartsAtTimeZeroWithOneLoopAlive)
    {
        ParticleSystem* system = MakeSystem("Prewarmed");
        system->GetReadOnlyState().prewarm = true;
        system->Play(true);
        EXPECT_EQ(0.0f, system->GetState().t);
        EXPECT_EQ(kParticlePlaying, system->GetState().playState);
        EXPECT_TRUE(IsListed(*system));
        // Rate 10 over lifetimes of 5 s.
        EXPECT_GE(system->GetParticleCount(), 48u);
        // One loop of emission gives 10 * 5 = 50 particles. The lower bound leaves room for those
        // at the edge of their lifetime.
        EXPECT_LE(system->GetParticleCount(), 50u);
        float oldest = 0.0f;
        for (size_t i = 0; i < system->GetParticleCount(); ++i)
            oldest = fmaxf(oldest, system->GetParticles().agePercent[i]);
        // Above 90 percent of a 5 s lifetime means born more than 4.5 s ago, so the particles are
        // spread over the whole loop and were not emitted in one go at time zero.
        EXPECT_GT(oldest, 90.0f);
    }

    TEST_F(ParticlePlaybackTest, SimulatingASingleCycleToATimeRunsOnlyTheLastLifetimeAndPauses)
    {
        ParticleSystem* system = MakeSystem("Window");
        system->SetLooping(false);
        system->GetModules().initial.startLifetime.SetConstant(1.0f);
        // The tolerance of 0.021 on the time below is one fixed step plus a little, so it holds
        // only for this step length.
        ASSERT_EQ(0.02f, m_Time->GetFixedDeltaTime());
        system->Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, 3.0f);
        EXPECT_EQ(kParticlePaused, system->GetState().playState);
        EXPECT_FALSE(IsListed(*system));
        EXPECT_NEAR(3.0f, system->GetState().t, 0.021f) << "the window started at 2 s";
        // Particles live 1 s, so those born before 3 - 1 = 2 s are dead by the end and need no
        // simulation. The last second at rate 10 leaves about ten.
        EXPECT_GE(system->GetParticleCount(), 9u);
        EXPECT_LE(system->GetParticleCount(), 10u);
        for (size_t i = 0; i < system->GetParticleCount(); ++i)
            EXPECT_LE(system->GetParticles().agePercent[i], 100.0f);
    }

    TEST_F(ParticlePlaybackTest, AHugeLifetimeReportsThePrecisionIssueAndEndsStoppedAndEmpty)
    {
        LogCapture log;
        ParticleSystem* system = MakeSystem("Huge");
        system->GetReadOnlyState().prewarm = true;
        // Near 1e7 neighbouring floats are 1 apart, so a step of 0.02 s added to such a time is
        // lost in rounding.
        system->GetModules().initial.startLifetime.SetConstant(1e7f);
        // The requested time is zero, so the long stretch that fails comes from the prewarm and
        // not from this argument.
        system->Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, 0.0f);
        EXPECT_EQ(1, log.Count("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                               "likely a too large value."));
        EXPECT_EQ(kParticleStopped, system->GetState().playState);
        EXPECT_EQ(0u, system->GetParticleCount());
        EXPECT_TRUE(system->GetState().stopEmitting);
    }

    TEST_F(ParticlePlaybackTest, StopKeepingParticlesPlaysOutAndStopClearingEmpties)
    {
        ParticleSystem* system = MakeSystem("Stops");
        system->Play(true);
        Frames(0.5);
        const size_t count = system->GetParticleCount();
        ASSERT_GT(count, 0u);
        system->Stop(true);
        EXPECT_EQ(count, system->GetParticleCount());
        // Stop(true) ends emission only. The system goes on counting as playing while particles
        // are alive, and Stop(false) then removes them at once.
        EXPECT_TRUE(system->IsPlaying());
        system->Stop(false);
        EXPECT_EQ(0u, system->GetParticleCount());
        EXPECT_EQ(kParticleStopped, system->GetState().playState);
    }

    TEST_F(ParticlePlaybackTest, DeactivationClearsAndUnlists)
    {
        ParticleSystem* system = MakeSystem("Deactivated");
        system->Play(true);
        Frames(0.3);
        ASSERT_TRUE(IsListed(*system));
        system->GetGameObject().SetActive(false);
        EXPECT_FALSE(IsListed(*system));
        EXPECT_EQ(0u, system->GetParticleCount());
        // The flag makes a later play begin afresh, as the particles of the old run are gone.
        EXPECT_TRUE(system->GetState().needRestart);
        system->Play(true);
        EXPECT_FALSE(IsListed(*system)) << "an inactive game object does not play";
    }

    // [SECTION] Culling
    TEST_F(ParticlePlaybackTest, ACulledLoopSeenAgainCatchesUpTheTimeWithinItsCycle)
    {
        ParticleSystem* system = MakeSystem("CulledLoop");
        system->Play(true);
        system->Cull();
        EXPECT_FALSE(IsListed(*system));
        EXPECT_TRUE(system->IsPlaying());
        // Only the clock moves here; no frame is run, so all the missing time is left for Uncull
        // to make up.
        Advance(12.5);
        system->Uncull();
        EXPECT_FALSE(system->GetState().culled);
        EXPECT_TRUE(IsListed(*system));
        // The loop lasts 5 s, so 12.5 s is two whole loops and 2.5 s of the third.
        EXPECT_NEAR(2.5f, system->GetState().t, 0.021f);
        // Only the 2.5 s of the current cycle are simulated, which gives about 25 particles.
        // Running all 12.5 s would leave about 50, as lifetimes are 5 s.
        EXPECT_GE(system->GetParticleCount(), 24u);
        EXPECT_LE(system->GetParticleCount(), 26u);
    }

    TEST_F(ParticlePlaybackTest, EmissionStoppedWhileCulledIsCaughtUpWithEmissionUntilTheStop)
    {
        ParticleSystem* system = MakeSystem("CulledStop");
        system->Play(true);
        Frames(0.5);
        const size_t before = system->GetParticleCount();
        ASSERT_GE(before, 4u);
        system->Cull();
        Advance(1.0);
        system->Stop(true);
        Advance(2.0);
        system->Uncull();
        EXPECT_TRUE(system->GetState().stopEmitting) << "the stop is kept";
        // 0.5 s played, 1 s culled before the stop and 2 s after it. The oldest particle is then
        // 3.5 s old, short of its 5 s lifetime, so no death disturbs the counts below.
        EXPECT_NEAR(3.5f, system->GetState().t, 0.05f);
        // About ten more from the second before the stop, none from the two after.
        EXPECT_GE(system->GetParticleCount(), before + 9);
        EXPECT_LE(system->GetParticleCount(), before + 11);
    }

    TEST_F(ParticlePlaybackTest, AFinishedCulledSingleCycleIsClearedWhenSeenAgain)
    {
        ParticleSystem* system = MakeSystem("CulledOnce");
        system->SetLooping(false);
        system->GetModules().initial.startLifetime.SetConstant(1.0f);
        system->Play(true);
        Frames(0.5);
        ASSERT_GT(system->GetParticleCount(), 0u);
        system->Cull();
        Advance(10.0);
        // Asked while still culled and before any catch-up. Emission ends at 5 s and the last
        // particle dies by 6 s, while 10.5 s have passed, so the answer has to take the elapsed
        // time into account.
        EXPECT_FALSE(system->IsPlaying()) << "nothing would be alive by now";
        system->Uncull();
        EXPECT_EQ(0u, system->GetParticleCount());
        EXPECT_TRUE(system->GetState().stopEmitting);
        EXPECT_TRUE(system->GetState().needRestart);
        EXPECT_FALSE(IsListed(*system));
    }
}
