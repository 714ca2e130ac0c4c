// The particle simulation's hot paths:
//   integrate   ageing, moving and killing 100,000 particles for one step (about 1% die),
//               against a plain scalar loop doing the same per particle with the same
//               swap-remove (aim: at least 2x)
//   phases      both player-loop phases for 500 systems of 200 particles each, with 1, 2
//               and 4 job workers (aim: 4 against 1 at least 2.5x where 4 cores exist);
//               begin_us and end_us split a frame's wall time between the two phases. The
//               main thread runs jobs while it waits, so 1 worker is two threads at work and
//               4 are five.
// Quick run: morva_particles_bench --benchmark_filter=Integrate

#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "Benchmarks/BenchJobSystem.h"
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace particle_simulation_benchmarks
{
    constexpr int kIntegrateParticles = 100000;
    constexpr float kStep = 0.01f;
    constexpr int kSystems = 500;
    constexpr int kParticlesPerSystem = 200;

    // Simulated time in seconds. It moves only where code adds to it, so a frame's step length is
    // fixed however long the frame really takes to compute.
    double s_Clock = 0.0;
    double ReadClock() { return s_Clock; }
    TimeManager* s_Time = nullptr;

    // Leaves the new system stopped and out of the manager, the same state in which
    // BM_ParticlePhases leaves its systems at the end of a run. Automatic seeding is turned off;
    // GetPhaseSystems then gives each of its systems a fixed seed of its own.
    ParticleSystem* MakeSystem(const char* name)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
        system->Stop(false);
        system->RemoveFromManager();
        system->GetReadOnlyState().autoRandomSeed = false;
        return system;
    }

    // Ages from 0 to 100 so that one step of 0.01 s (lifetime 1 s) kills about 1%.
    void FillParticles(ParticleSystemParticles& p, int count)
    {
        p.Resize((size_t)count);
        for (int i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p.position[axis][i] = (float)(i % 97) * 0.1f;
                p.velocity[axis][i] = 1.0f + (float)axis;
                p.animatedVelocity[axis][i] = 0.25f;
            }
            // 7919 shares no factor with 10000, so each run of 10,000 particles takes every age
            // from 0.00 to 99.99 once, in scattered order: i = 1 gives 79.19, i = 2 gives 58.38.
            // One step adds 1 to the age, so those from 99.00 up die, about 100 in each 10,000.
            // The largest product, 99,999 * 7919, still fits an int.
            p.agePercent[i] = (float)((i * 7919) % 10000) * 0.01f;
            p.invStartLifetime[i] = 1.0f;
            p.size[0][i] = 1.0f;
            p.rotation[2][i] = 0.0f;
            p.randomSeed[i] = (uint32_t)i;
            p.color[i] = ColorRGBA32(255, 255, 255, 255);
        }
    }

    // [SECTION] Integrate
    struct IntegrateScene
    {
        ParticleSystem* system;
        // The starting state, filled once and afterwards only read, from which Restore rewinds the
        // live particles.
        ParticleSystemParticles pristine;

        IntegrateScene() : system(MakeSystem("Integrate"))
        {
            system->GetModules().emission.enabled = false;
            FillParticles(pristine, kIntegrateParticles);
            FillParticles(system->GetParticles(), kIntegrateParticles);
        }

        // Rewinds the live particles to the starting state. Sizes, rotations, seeds and colours
        // are not copied back; ScalarIntegrate does its arithmetic without them.
        void Restore()
        {
            ParticleSystemParticles& p = system->GetParticles();
            // The step before has dropped its dead particles, so the arrays must grow back first:
            // memcpy writes the full pristine length through data() and checks no bounds.
            p.Resize(pristine.GetParticleCount());
            const auto copy = [](ParticleFloatArray& to, const ParticleFloatArray& from) {
                memcpy(to.data(), from.data(), from.size() * sizeof(float));
            };
            for (int axis = 0; axis < 3; ++axis)
            {
                copy(p.position[axis], pristine.position[axis]);
                copy(p.velocity[axis], pristine.velocity[axis]);
                copy(p.animatedVelocity[axis], pristine.animatedVelocity[axis]);
            }
            copy(p.agePercent, pristine.agePercent);
            copy(p.invStartLifetime, pristine.invStartLifetime);
        }
    };

    // Both integrate benchmarks share one scene, built on the first call because MakeSystem needs
    // the object model to be running. It is never deleted, so no destructor runs for it at exit.
    IntegrateScene& GetIntegrateScene()
    {
        static IntegrateScene* s_Scene = new IntegrateScene();
        return *s_Scene;
    }

    void BM_Integrate(benchmark::State& state)
    {
        IntegrateScene& scene = GetIntegrateScene();
        ParticleSystemUpdateData data(*scene.system);
        // The step length is passed as four equal entries, matching the single kStep that the
        // scalar loop gets.
        const float lanes[4] = {kStep, kStep, kStep, kStep};
        size_t survivors = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            // Each iteration must begin with the full 100,000 particles. With a lifetime of 1 s
            // and a step of 0.01 s, an unrestored set would lose about 1% of them a step and be
            // empty after about 100 iterations.
            scene.Restore();
            state.ResumeTiming();
            ParticleSystem::Integrate(data, scene.system->GetParticles(), 0, lanes, nullptr);
            survivors = scene.system->GetParticleCount();
        }
        // Reported by both integrate benchmarks, so their kill counts can be compared: about
        // 99,000 of 100,000 should remain.
        state.counters["survivors"] = (double)survivors;
        state.SetItemsProcessed(state.iterations() * kIntegrateParticles);
    }

    // The same work one particle at a time: age with the lifetime limit, kill by moving the
    // last particle in (and testing the slot again), else move.
    void ScalarIntegrate(ParticleSystemParticles& p, float t)
    {
        size_t count = p.GetParticleCount();
        for (size_t i = 0; i < count;)
        {
            // Age is a percentage of the lifetime: 0.01 s * 100 * 1.0 adds 1 for a lifetime of one
            // second.
            float age = p.agePercent[i] + t * 100.0f * p.invStartLifetime[i];
            // An age of exactly 100 or more becomes the limit value, and the test below then takes
            // it for dead as long as that constant lies above 100.
            age = age < 100.0f ? age : kParticleMaxAgePercent;
            p.agePercent[i] = age;
            if (age > 100.0f)
            {
                // The index stays put, because the particle just moved in has not been aged yet.
                // With ages 10, 99.5 and 20, slot 1 dies, the 20 moves into it, ages to 21 and
                // survives, and the count ends at 2. When the dead particle is itself the last, it
                // is copied onto itself and the loop ends.
                p.CopyParticle(i, count - 1);
                --count;
                continue;
            }
            for (int axis = 0; axis < 3; ++axis)
                p.position[axis][i] += (p.velocity[axis][i] + p.animatedVelocity[axis][i]) * t;
            ++i;
        }
        // The array is cut once, after the loop; until then the local count alone marks the live
        // range.
        p.Resize(count);
    }

    void BM_IntegrateScalarLoop(benchmark::State& state)
    {
        IntegrateScene& scene = GetIntegrateScene();
        size_t survivors = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            scene.Restore();
            state.ResumeTiming();
            ScalarIntegrate(scene.system->GetParticles(), kStep);
            survivors = scene.system->GetParticleCount();
        }
        state.counters["survivors"] = (double)survivors;
        state.SetItemsProcessed(state.iterations() * kIntegrateParticles);
    }

    BENCHMARK(BM_Integrate)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_IntegrateScalarLoop)->Unit(benchmark::kMicrosecond);

    // [SECTION] The two phases
    std::vector<ParticleSystem*>& GetPhaseSystems()
    {
        static std::vector<ParticleSystem*>* s_Systems = nullptr;
        if (s_Systems == nullptr)
        {
            s_Systems = new std::vector<ParticleSystem*>();
            for (int i = 0; i < kSystems; ++i)
            {
                ParticleSystem* system = MakeSystem("Phases");
                ParticleSystemModules& m = system->GetModules();
                m.initial.startLifetime.SetConstant(1.0f);
                m.initial.maxNumParticles = kParticlesPerSystem;
                // 240 particles a second living one second each would level off at 240, so the cap
                // of 200 is what limits the system. It is reached after about 200 / 240 = 0.83 s,
                // or 50 frames, well inside the 90 warm-up frames.
                m.emission.rateOverTime.SetConstant((float)kParticlesPerSystem * 1.2f);
                system->GetReadOnlyState().randomSeed = (uint32_t)i + 1u;
                s_Systems->push_back(system);
            }
        }
        return *s_Systems;
    }

    // Wall time spent in each phase: the begin phase is the main thread's serial part.
    double s_BeginSeconds = 0.0;
    double s_EndSeconds = 0.0;

    double MonotonicSeconds()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    }

    // The clock has to advance before the time manager's update, and that before the begin phase,
    // or the systems would be updated with the previous frame's time. The reading between the
    // phases ends one and starts the other, so no time falls between them.
    void Frame()
    {
        s_Clock += 1.0 / 60.0;
        s_Time->Update();
        const double start = MonotonicSeconds();
        ParticleSystem::BeginUpdateAll();
        const double scheduled = MonotonicSeconds();
        ParticleSystem::EndUpdateAll();
        s_BeginSeconds += scheduled - start;
        s_EndSeconds += MonotonicSeconds() - scheduled;
    }

    void BM_ParticlePhases(benchmark::State& state)
    {
        benchjobs::UseWorkers((int)state.range(0));
        std::vector<ParticleSystem*>& systems = GetPhaseSystems();
        for (ParticleSystem* system : systems)
            system->Play(true);
        // Past the first second every system holds its cap.
        for (int i = 0; i < 90; ++i)
            Frame();
        size_t particles = 0;
        // Drops what the warm-up frames added; the sums are later divided by the measured
        // iterations alone.
        s_BeginSeconds = s_EndSeconds = 0.0;
        for (auto _ : state)
            Frame();
        state.counters["begin_us"] = s_BeginSeconds * 1e6 / (double)state.iterations();
        state.counters["end_us"] = s_EndSeconds * 1e6 / (double)state.iterations();
        for (ParticleSystem* system : systems)
        {
            // Counted before the system is stopped. With every system at its cap the total is 500
            // * 200 = 100,000.
            particles += system->GetParticleCount();
            system->Stop(false);
            system->RemoveFromManager();
        }
        state.counters["particles"] = (double)particles;
        state.counters["workers"] = (double)state.range(0);
        state.SetItemsProcessed(state.iterations() * kSystems);
    }

    // Wall time is used because the main thread's CPU time would leave out the work done on the
    // job workers.
    BENCHMARK(BM_ParticlePhases)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

    void StartParticleBenchmarks()
    {
        StartObjectModel();
        TimeManager::SetRealTimeFunction(&ReadClock);
        s_Time = static_cast<TimeManager*>(
            Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        s_Time->Reset();
        s_Time->ResetClocks(true);
        SetGameManager(kTimeManagerSlot, s_Time);
        // Two updates run here, so the first one a benchmark frame makes is never the time
        // manager's first.
        for (int i = 0; i < 2; ++i)
        {
            s_Clock += 0.02;
            s_Time->Update();
        }
        g_IsWorldPlayingThisFrame = true;
        InitializeJobSystem(1);
    }
}

MORVA_BENCHMARK_MAIN_AFTER(particle_simulation_benchmarks::StartParticleBenchmarks())
