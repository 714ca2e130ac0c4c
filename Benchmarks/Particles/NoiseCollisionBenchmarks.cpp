// The noise field, the noise step and the plane collisions:
//   field     three-dimensional fractal derivatives, three samples per particle over 100,000
//             particles at 1 and 4 octaves, against libnoise's gradient noise value per point
//             with as many octaves (aim: at least 1x per sample)
//   noise     the noise module's step over 100,000 particles on 1 and 4 workers (aim: at
//             least 3x from 1 to 4)
//   planes    the collision pass over 100,000 particles against one plane, 1 in 16 within
//             reach, against a plain loop of the same plane test and response (aim: at least 2x)
// Quick run: morva_particles_bench --benchmark_filter='Noise|PlaneCollision'

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include <libnoise/noise.h>

#include "Benchmarks/BenchJobSystem.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Modules/Noise/PerlinNoise.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace particle_noise_collision_benchmarks
{
    // Times noise field sampling, the noise module's step and the plane collision pass on fixed
    // data taken from GetPoints. The field pair only reads the points and adds up a sum, while the
    // other benchmarks copy them into a particle system through FillBench. Those systems are made
    // at the start of a benchmark function and destroyed at its end. The collision pair refills
    // its particles for each iteration with the timer paused, and its scalar loop writes out the
    // floor, radius and bounce as constants that must agree with the module's settings.
    constexpr int kParticles = 100000;
    // The plane passes also at a count whose arrays stay in a core's own cache (about 430 KB),
    // where the pass's work shows rather than the cache lines both loops fetch alike.
    constexpr int kCacheResidentParticles = 8192;
    constexpr int kSamplesPerParticle = 3;
    constexpr float kStep = 1.0f / 60.0f;

    struct Points
    {
        std::vector<float> x, y, z;
        Points()
        {
            for (int i = 0; i < kParticles; ++i)
            {
                // The cycle lengths 997, 313 and 89 are primes, so no point repeats within the
                // 100,000. The ranges are 0 to 368.52 for x, -5 to 29.32 for y and 0 to 6.16 for
                // z.
                x.push_back(0.37f * (float)(i % 997));
                y.push_back(0.11f * (float)(i % 313) - 5.0f);
                z.push_back(0.07f * (float)(i % 89));
            }
        }
    };
    // Built on the first call, which the benchmarks make before the timed loop or while the timer
    // is paused, and shared unchanged after that.
    const Points& GetPoints()
    {
        static const Points points;
        return points;
    }

    void BM_NoiseFieldFractal3D(benchmark::State& state)
    {
        const int octaves = (int)state.range(0);
        const Points& pts = GetPoints();
        // The same settings as in the libnoise benchmark: frequency 0.5, lacunarity 2 and
        // persistence 0.5.
        const NoiseLanes f = SplatMotionLanes(0.5f), scale = SplatMotionLanes(2.0f), multiplier = SplatMotionLanes(0.5f);
        const NoiseLanes shift = SplatMotionLanes(100.0f);
        for (auto _ : state)
        {
            NoiseLanes sum{};
            // Each round loads four points from i on, so kParticles has to stay a multiple of
            // four, or the last load would run past the vectors.
            for (int i = 0; i < kParticles; i += 4)
            {
                const NoiseLanes x = LoadMotionLanes(&pts.x[i]), y = LoadMotionLanes(&pts.y[i]), z = LoadMotionLanes(&pts.z[i]);
                const NoiseDerivatives a = FractalPerlinDerivatives<3>(NoiseCoordinates{z, y, x}, f, octaves, scale, multiplier);
                const NoiseDerivatives b =
                    FractalPerlinDerivatives<3>(NoiseCoordinates{x + shift, z, y}, f, octaves, scale, multiplier);
                const NoiseDerivatives c =
                    FractalPerlinDerivatives<3>(NoiseCoordinates{y, x + shift, z}, f, octaves, scale, multiplier);
                // Uses .a and .b of all three results, so the compiler cannot drop a sample; the
                // differences have the form of a curl.
                sum += (c.a - b.b) + (a.a - c.b) + (b.a - a.b);
            }
            benchmark::DoNotOptimize(sum);
        }
        // Items are samples, three per point, so one iteration counts 300,000 here and in the
        // libnoise loop.
        state.SetItemsProcessed(state.iterations() * kParticles * kSamplesPerParticle);
    }
    BENCHMARK(BM_NoiseFieldFractal3D)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

    void BM_NoiseFieldLibnoisePerlin(benchmark::State& state)
    {
        const Points& pts = GetPoints();
        noise::module::Perlin perlin;
        perlin.SetOctaveCount((int)state.range(0));
        perlin.SetFrequency(0.5);
        perlin.SetPersistence(0.5);
        perlin.SetLacunarity(2.0);
        for (auto _ : state)
        {
            double sum = 0.0;
            // The three samples of a point lie at x, x + 100 and x + 200, with one scalar call for
            // each.
            for (int i = 0; i < kParticles; ++i)
                for (int s = 0; s < kSamplesPerParticle; ++s)
                    sum += perlin.GetValue(pts.x[i] + 100.0 * s, pts.y[i], pts.z[i]);
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kParticles * kSamplesPerParticle);
    }
    BENCHMARK(BM_NoiseFieldLibnoisePerlin)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

    ParticleSystem* MakeBenchSystem(const char* name)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
        system->Stop(false);
        system->RemoveFromManager();
        system->GetReadOnlyState().autoRandomSeed = false;
        // World simulation keeps the positions FillBench writes in the same space as the floor's
        // transform.
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        system->GetModules().emission.enabled = false;
        return system;
    }

    void FillBench(ParticleSystemParticles& p, float vy, int count = kParticles)
    {
        const Points& pts = GetPoints();
        p.Resize((size_t)count);
        for (size_t i = 0; i < RoundUpToMultipleOf4((size_t)count); ++i)
        {
            // Padding lanes past the count copy point 0. A count above kParticles would index past
            // the end of the points.
            const size_t k = i < (size_t)count ? i : 0;
            p.position[0][i] = pts.x[k];
            // 1 in 16 within reach of the floor at 0 (radius 0.5).
            p.position[1][i] = (i % 16) == 0 ? 0.25f : 2.0f + pts.z[k];
            p.position[2][i] = pts.z[k];
            p.velocity[0][i] = 0.5f;
            p.velocity[1][i] = vy;
            p.velocity[2][i] = 0.0f;
            for (int a = 0; a < 3; ++a)
                p.animatedVelocity[a][i] = 0.0f;
            p.size[0][i] = 1.0f;
            p.agePercent[i] = 30.0f;
            p.invStartLifetime[i] = 0.5f;
            // The + 1 keeps the first particle's seed from being 0, and the odd factor keeps the
            // wrapped seeds distinct.
            p.randomSeed[i] = 2654435761u * (uint32_t)(i + 1);
        }
    }

    void BM_NoiseStep(benchmark::State& state)
    {
        benchjobs::UseWorkers((int)state.range(0));
        ParticleSystem* system = MakeBenchSystem("Noise");
        NoiseModule& noise = system->GetModules().noise;
        noise.enabled = true;
        noise.octaves = 2;
        FillBench(system->GetParticles(), 0.0f);
        ParticleSystemUpdateData data(*system);
        const float lanes[4] = {kStep, kStep, kStep, kStep};
        const ParticleModulePass pass{data, system->GetParticles(), 0, (size_t)kParticles, lanes};
        for (auto _ : state)
            noise.Update(pass, true, 0.5f);
        state.counters["workers"] = (double)state.range(0);
        state.SetItemsProcessed(state.iterations() * kParticles);
        DestroyObjectImmediate(&system->GetGameObject());
        ShutdownJobSystem();
        // Leaves one worker for the benchmarks that follow, whatever count this run used.
        InitializeJobSystem(1);
    }
    // Wall time is measured because work on other threads does not show in the main thread's CPU
    // time.
    BENCHMARK(BM_NoiseStep)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

    // Holds plain pointers and frees nothing itself; the benchmarks that call MakePlaneBench
    // destroy both objects at their end.
    struct PlaneBench
    {
        ParticleSystem* system;
        GameObject* floor;
    };
    PlaneBench MakePlaneBench()
    {
        PlaneBench b;
        b.system = MakeBenchSystem("Planes");
        b.floor = CreateGameObjectWithComponents("Floor", "Transform", nullptr);
        CollisionModule& collision = b.system->GetModules().collision;
        collision.enabled = true;
        // The floor keeps the transform it was created with, which the scalar loop writes out as
        // normal (0, 1, 0) and distance 0.
        collision.planes[0] = b.floor->QueryComponent<Transform>();
        return b;
    }

    void BM_PlaneCollision(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        PlaneBench b = MakePlaneBench();
        CollisionModule& collision = b.system->GetModules().collision;
        ParticleSystemParticles& p = b.system->GetParticles();
        const float lanes[4] = {kStep, kStep, kStep, kStep};
        for (auto _ : state)
        {
            state.PauseTiming();
            // A bounce puts a particle out of the plane's reach, so without a refill later
            // iterations would find almost no hits.
            FillBench(p, -1.0f, count);
            ParticleSystemUpdateData data(*b.system);
            // PrepareUpdate comes before Update and the release after it, both with the timer
            // stopped so that only the pass itself counts.
            collision.PrepareUpdate(data);
            state.ResumeTiming();
            const ParticleModulePass pass{data, p, 0, (size_t)count, lanes};
            collision.Update(pass);
            state.PauseTiming();
            data.ReleaseUpdateContext();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * count);
        DestroyObjectImmediate(&b.system->GetGameObject());
        DestroyObjectImmediate(b.floor);
    }
    BENCHMARK(BM_PlaneCollision)->Arg(kParticles)->Arg(kCacheResidentParticles)->Unit(benchmark::kMicrosecond);

    // The same test and response, one particle at a time.
    void BM_PlaneCollisionScalarLoop(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        PlaneBench b = MakePlaneBench();
        ParticleSystemParticles& p = b.system->GetParticles();
        const float n[3] = {0.0f, 1.0f, 0.0f}, d = 0.0f, radiusFactor = 0.5f;
        for (auto _ : state)
        {
            state.PauseTiming();
            FillBench(p, -1.0f, count);
            state.ResumeTiming();
            for (size_t i = 0; i < (size_t)count; ++i)
            {
                const float r = p.size[0][i] * radiusFactor;
                float pos[3] = {p.position[0][i], p.position[1][i], p.position[2][i]};
                const float v[3] = {p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                                    p.velocity[2][i] + p.animatedVelocity[2][i]};
                const float dist = n[0] * pos[0] + n[1] * pos[1] + n[2] * pos[2] + d;
                // Ends the work for 15 of 16 particles, which lie at height 2 or more against a
                // radius of 0.5.
                if (dist > r)
                    continue;
                const float u = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
                // Motion along the plane would make the next line divide by zero.
                if (u == 0.0f)
                    continue;
                // Time to contact, negative for a particle already inside: height 0.25, radius 0.5
                // and speed -1 give t = -0.25, so the hit lies back at height 0.5.
                const float t = -(dist - r) / u;
                float o[3], hit[3];
                for (int a = 0; a < 3; ++a)
                {
                    hit[a] = pos[a] + v[a] * t;
                    o[a] = pos[a] - hit[a];
                }
                const float on = o[0] * n[0] + o[1] * n[1] + o[2] * n[2];
                const float vn = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
                for (int a = 0; a < 3; ++a)
                {
                    // Mirrors the way past the hit at the plane: hit 0.5 and o = -0.25 give a
                    // height of 0.5 - 0.25 + 0.5 = 0.75.
                    p.position[a][i] = hit[a] + o[a] - 2.0f * on * n[a];
                    // The total velocity is reflected, here from -1 to 1, and the animated part is
                    // taken off because the total adds it again when it is next formed.
                    p.velocity[a][i] = v[a] - 2.0f * vn * n[a] - p.animatedVelocity[a][i];
                }
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * count);
        DestroyObjectImmediate(&b.system->GetGameObject());
        DestroyObjectImmediate(b.floor);
    }
    BENCHMARK(BM_PlaneCollisionScalarLoop)->Arg(kParticles)->Arg(kCacheResidentParticles)->Unit(benchmark::kMicrosecond);
}
