// How the particle system meets the engine: the two player-loop phases (a paused frame, the
// end update's retiring of finished systems), the playback time advance, the particle buffer
// outliving its system while a job holds it, the scene-load callback, sub-emitter walks over
// systems that are not playing, and the manager's seed clock.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <unistd.h>

#include <atomic>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticlesModule.h"

namespace particle_engine_hook_tests
{
    using particletest::LogCapture;
    using particletest::ParticleFixture;

    class ParticleEngineHookTest : public ParticleFixture
    {
    protected:
        // Listed, stopped and without particles: the end update retires it.
        ParticleSystem* Finished(const char* name)
        {
            ParticleSystem* system = MakeSystem(name);
            // Being listed normally follows from playing. Setting the flag and listing the system
            // by hand gives a finished system without running any frames.
            system->GetState().stopEmitting = true;
            system->AddToManager();
            return system;
        }
    };

    TEST_F(ParticleEngineHookTest, APausedFrameSchedulesNothingButStillRetiresFinishedSystems)
    {
        ParticleSystem* playing = MakeSystem("Playing");
        playing->Play(true);
        ParticleSystem* finished = Finished("Finished");

        Tick(1.0 / 60.0);
        ParticleSystem::BeginUpdateAll();
        // The pending job can only be seen between the two phases, so the check must come before
        // the end update.
        EXPECT_TRUE(playing->HasPendingUpdateJob()) << "a running frame schedules the playing system";
        ParticleSystem::EndUpdateAll();
        EXPECT_FALSE(IsListed(*finished));

        // A second finished system is needed because the first was already retired in the running
        // frame.
        Finished("FinishedWhilePaused");
        // A scale of 0 makes the next tick's delta time 0, which is how a paused frame appears to
        // the begin update.
        m_Time->SetTimeScale(0.0f);
        Tick(1.0 / 60.0);
        ASSERT_EQ(0.0f, m_Time->GetDeltaTime());
        ParticleSystem::BeginUpdateAll();
        EXPECT_FALSE(playing->HasPendingUpdateJob());
        ParticleSystem::EndUpdateAll();
        // Only the playing system is left: having no job in this frame must not count as being
        // finished.
        ASSERT_EQ(1u, GetParticleSystemManager().GetActiveSystems().size());
        EXPECT_EQ(playing, GetParticleSystemManager().GetActiveSystems()[0]);
        m_Time->SetTimeScale(1.0f);
    }

    TEST_F(ParticleEngineHookTest, TheSystemMovedIntoARetiredPlaceIsExaminedInTheSamePass)
    {
        ParticleSystem* a = Finished("A");
        ParticleSystem* b = MakeSystem("B");
        // The live particle is all that keeps B listed, since it has stopped emitting like the
        // other two.
        AddParticle(*b, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 5.0f);
        b->GetState().stopEmitting = true;
        b->AddToManager();
        ParticleSystem* c = Finished("C");

        // The list starts as A, B, C. Removing A moves the last entry, C, into place 0, so the
        // pass has to look at place 0 again before going on. Removing C then moves B there.
        // Stepping ahead after a removal would leave C listed until the next frame.
        ParticleSystem::EndUpdateAll();
        const dynamic_array<ParticleSystem*>& list = GetParticleSystemManager().GetActiveSystems();
        ASSERT_EQ(1u, list.size()) << "C took A's place and was retired in the same pass";
        EXPECT_EQ(b, list[0]);
        EXPECT_EQ(0, b->GetActiveIndex());
        for (ParticleSystem* retired : {a, c})
        {
            EXPECT_EQ(-1, retired->GetActiveIndex());
            EXPECT_EQ(kParticleStopped, retired->GetState().playState);
        }
        // B is still listed at this point, so the test takes it off itself.
        b->RemoveFromManager();
    }

    TEST(ParticlePlaybackTime, ALoopWrapsOnceAndASingleCycleStopsAtItsEnd)
    {
        struct Case
        {
            bool looping;
            float t;
            int loops;
        };
        // Two advances of 3 s over a length of 5 reach 6. A single cycle stops at 5 with no loop
        // counted; a looping one wraps to 6 - 5 = 1 and counts one loop.
        for (const Case& c : {Case{false, 5.0f, 0}, Case{true, 1.0f, 1}})
        {
            ParticleSystemReadOnlyState settings;
            settings.Reset();
            settings.lengthInSec = 5.0f;
            settings.looping = c.looping;
            ParticleSystemState state;
            AdvancePlaybackTime(state, settings, 3.0f);
            EXPECT_EQ(3.0f, state.t) << c.looping;
            AdvancePlaybackTime(state, settings, 3.0f);
            EXPECT_EQ(c.t, state.t) << c.looping;
            EXPECT_EQ(c.loops, (int)state.loopCount) << c.looping;
        }
    }

    // A job holding the buffer sleeps, then reads the module block and lets go.
    struct HoldingJob
    {
        ParticleSystemParticles* particles;
        ParticleSystemModules* modules;
        // Atomic because the job sets it while the test thread is polling it.
        std::atomic<bool> started{false};
        // Needs no atomic: the test reads it only after the fence has been synced.
        float lifetimeSeen = 0.0f;
    };

    void RunHoldingJob(void* userData)
    {
        HoldingJob& job = *static_cast<HoldingJob*>(userData);
        job.started = true;
        // Leaves the test thread time to destroy the system before the modules are read.
        usleep(50 * 1000);
        job.lifetimeSeen = job.modules->initial.startLifetime.GetScalar();
        // Gives back the reference the test added. It must come last, because the buffer and the
        // modules may be freed by it.
        ReleaseParticleBuffer(job.particles, job.modules);
    }

    TEST_F(ParticleEngineHookTest, DestroyingASystemWhileAJobHoldsItsBufferKeepsTheModulesForTheJob)
    {
        ParticleSystem* system = MakeSystem("Held");
        system->GetModules().initial.startLifetime.SetConstant(2.5f);
        HoldingJob job;
        job.particles = &system->GetParticles();
        job.modules = &system->GetModules();
        // Taken before the job is scheduled; if the job took it itself, the system could be
        // destroyed first.
        job.particles->AddReference();
        JobFence fence;
        ScheduleJob(fence, &RunHoldingJob, &job);
        // Waits until the job is really running, so that the destruction below overlaps with it.
        while (!job.started)
            usleep(100);
        DestroyObjectImmediate(system->GetGameObjectPtr());
        // The job object lives on this stack frame, so the test must not return, or read the
        // result, before the job is done.
        SyncFence(fence);
        EXPECT_EQ(2.5f, job.lifetimeSeen) << "the module block outlived its system";
    }

    TEST_F(ParticleEngineHookTest, ACompletedSceneLoadRunsABeginAndAnEndUpdate)
    {
        CallbackArray<>& sceneLoads = GetEngineCallbacks().resetAfterSceneLoad;
        ASSERT_TRUE(sceneLoads.IsRegistered(&ParticleSystem::UpdateAfterSceneLoad));
        ParticleSystem* finished = Finished("Finished");
        ParticleSystem* playing = MakeSystem("Playing");
        playing->Play(true);
        // Gives the frame a nonzero delta time; without it the playing system would not advance.
        Tick(1.0 / 60.0);
        // Called directly and not through the callback array, so that other registered callbacks
        // stay out of the test.
        ParticleSystem::UpdateAfterSceneLoad();
        EXPECT_FALSE(IsListed(*finished)) << "the end update ran";
        EXPECT_FALSE(playing->HasPendingUpdateJob());
        EXPECT_GT(playing->GetState().t, 0.0f) << "the begin update ran the update";
    }

    // Does nothing; its address only serves to fill the callback array and to find those entries
    // again.
    void NoSceneLoadWork() {}

    TEST(ParticleSceneLoadCallback, A65thCallbackIsReportedAndNotHeld)
    {
        CallbackArray<>& sceneLoads = GetEngineCallbacks().resetAfterSceneLoad;
        const unsigned before = sceneLoads.GetNumRegistered();
        LogCapture log;
        // Starts from the number already registered, so exactly the free places are filled and the
        // next registration is the first that does not fit.
        for (unsigned i = before; i < (unsigned)CallbackArray<>::kMaxCallback; ++i)
            sceneLoads.Register(&NoSceneLoadWork);
        sceneLoads.Register(&NoSceneLoadWork);
        EXPECT_EQ(1, log.Count("Callback registration failed. Increase kMaxCallback."));
        EXPECT_EQ((unsigned)CallbackArray<>::kMaxCallback, sceneLoads.GetNumRegistered());
        // The same function was registered many times, so it is removed until no entry is left.
        // The array is shared with the engine and has to end as it began.
        while (sceneLoads.IsRegistered(&NoSceneLoadWork))
            sceneLoads.Unregister(&NoSceneLoadWork);
        EXPECT_EQ(before, sceneLoads.GetNumRegistered());
        EXPECT_TRUE(sceneLoads.IsRegistered(&ParticleSystem::UpdateAfterSceneLoad));
    }

    TEST_F(ParticleEngineHookTest, TwoNonPlayingSubEmittersNamingEachOtherEndTheBeginUpdate)
    {
        LogCapture log;
        ParticleSystem* root = MakeSystem("Root");
        ParticleSystem* a = MakeSystem("A");
        ParticleSystem* b = MakeSystem("B");
        // The links are Root to A, A to B and B back to A, so a walk that follows them without
        // noticing systems already seen would not end.
        for (auto [parent, sub] : {std::pair{root, a}, std::pair{a, b}, std::pair{b, a}})
        {
            parent->GetModules().sub.enabled = true;
            parent->GetModules().sub.AddSubEmitter(sub, kSubEmitterBirth, 0);
        }
        // Starts the root alone. A and B stay unlisted, so the begin update can reach them only by
        // way of the links.
        root->Play(false);
        ASSERT_TRUE(IsListed(*root));
        ASSERT_FALSE(IsListed(*a));
        ASSERT_FALSE(IsListed(*b));
        // Returning from this call is the main check; the flags below show that the walk got as
        // far as both sub-emitters.
        Frame();
        EXPECT_TRUE(a->GetState().usedAsSubEmitter);
        EXPECT_TRUE(b->GetState().usedAsSubEmitter);
    }

    TEST(ParticleSeedClock, TheSeedGeneratorStartsFromTheClock)
    {
        // The clock is passed in as a function, so a fixed value makes the seeds predictable: a
        // generator seeded with the same number must give the same sequence.
        ParticleSystemManager manager([]() -> uint32_t { return 1234567u; });
        RandomGenerator expected(1234567u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(expected.Get(), manager.GetSeedGenerator().Get()) << i;
    }

    TEST(ParticlesModuleHook, TheEngineInterfaceIsInstalledUntilCleanUp)
    {
        // The interface is global to the process. Its earlier state is noted so that it can be
        // installed again after the clean-up, for tests that run later.
        const bool wasInstalled = GetIParticleSystem() != nullptr;
        InitializeParticlesModule();
        ASSERT_NE(nullptr, GetIParticleSystem());
        GetIParticleSystem()->SyncAll();
        CleanupParticlesModule();
        EXPECT_EQ(nullptr, GetIParticleSystem());
        if (wasInstalled)
            InitializeParticlesModule();
    }
}
