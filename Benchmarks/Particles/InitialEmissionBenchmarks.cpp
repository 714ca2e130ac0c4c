// The birth and per-frame passes of the initial, colour and size modules over 100,000
// particles: InitialModule::Start (seed, lifetime, size, rotation and colour draws in groups
// of four), InitialModule::Update (gravity), ColorModule::Apply (a two-key gradient over the
// lifetime) and SizeModule::Apply (its ramp), against a plain scalar loop of the same
// formulas over the same arrays, one particle at a time with the scalar generator and the
// scalar curve and gradient evaluations (aim: at least 2x). allocs/frame counts the memory
// manager's allocations per steady-state frame (aim: 0).
// Quick run: morva_particles_bench --benchmark_filter=InitialEmission

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace initial_emission_benchmarks
{
    // Runs one frame of particle work, birth, ageing, gravity, colour and size, either through the
    // engine's modules or through a hand-written scalar loop. Both work on one shared scene, whose
    // particle system supplies only settings and state while the particles live in the scene
    // itself. Each frame gives birth to the whole array again and then overwrites the ages, so the
    // work does not drift as iterations add up. A common runner warms up, times the frames and
    // turns an allocation count into a per-frame figure.
    constexpr int kParticles = 100000;
    constexpr float kStep = 1.0f / 60.0f;
    constexpr float kCycleTime = 0.5f;

    struct Scene
    {
        // Doubles as the "already built" mark: TheScene returns early once it is set.
        ParticleSystem* system = nullptr;
        ParticleSystemParticles particles;
        std::vector<ColorRGBA32> colors;
        std::vector<float> sizes;
        Matrix4x4f emitter;
    };

    Scene& TheScene()
    {
        static Scene s_Scene;
        if (s_Scene.system != nullptr)
            return s_Scene;
        GameObject* go = CreateGameObjectWithComponents("InitialEmission", "Transform", nullptr);
        s_Scene.system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
        s_Scene.system->Stop(false);
        s_Scene.system->RemoveFromManager();
        ParticleSystemModules& m = s_Scene.system->GetModules();
        m.initial.startLifetime.SetTwoConstants(1.0f, 3.0f);
        m.initial.startSize.SetTwoConstants(0.5f, 1.5f);
        m.initial.startRotation.SetTwoConstants(0.0f, 1.0f);
        m.initial.gravityModifier.SetConstant(1.0f);
        m.color.enabled = true;
        m.color.gradient.Reset(kMinMaxGradientGradient);
        const GradientColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
        m.color.gradient.GetMaxGradient().SetColorKeys(keys, 2);
        m.color.gradient.GetMaxGradient().SetAlphaKeys(alphas, 2);
        m.size.enabled = true;
        // Sized once here; the frames write up to kParticles entries into all three without
        // resizing them.
        s_Scene.particles.Resize(kParticles);
        s_Scene.colors.resize(kParticles);
        s_Scene.sizes.resize(kParticles);
        s_Scene.emitter.SetIdentity();
        return s_Scene;
    }

    // Ages spread over the life, as a running system has them.
    void Age(ParticleSystemParticles& p)
    {
        // Particle 1 gets 79.19 and particle 2 gets 58.38 (15,838 % 10,000). 7919 shares no factor
        // with 10,000, so each run of 10,000 particles covers 0 to 99.99 once, and 100 is not
        // reached. The largest product, about 792 million, still fits an int.
        for (int i = 0; i < kParticles; ++i)
            p.agePercent[i] = (float)((i * 7919) % 10000) * 0.01f;
    }

    // [SECTION] The module passes
    void FourLaneFrame(Scene& s)
    {
        ParticleSystemParticles& p = s.particles;
        ParticleSystemModules& m = s.system->GetModules();
        m.initial.Start(s.system->GetReadOnlyState(), p, s.emitter, 0, kCycleTime);
        // Has to follow the birth pass and precede colour and size, which are evaluated at these
        // ages.
        Age(p);
        ParticleSystemUpdateData data(*s.system);
        const float lanes[4] = {kStep, kStep, kStep, kStep};
        ParticleModulePass pass{data, p, 0, (size_t)kParticles, lanes};
        m.initial.Update(pass, false);
        // Colour and size work on copies, so the birth values in the particle arrays are kept
        // apart from the over-lifetime results.
        std::copy(p.color.begin(), p.color.end(), s.colors.begin());
        std::copy(p.size[0].begin(), p.size[0].end(), s.sizes.begin());
        m.color.Apply(p, s.colors.data());
        // Only the first axis has an output array, matching the scalar loop, which computes
        // size[0] alone.
        float* sizes[3] = {s.sizes.data(), nullptr, nullptr};
        m.size.Apply(p, sizes);
    }

    // [SECTION] The same formulas one particle at a time
    uint8_t MultiplyRounded(uint8_t c, uint8_t g)
    {
        // Gives c * g / 255 rounded to nearest without a division. For 3 and 128 (exactly 1.506):
        // 384 + 128 = 512, plus 512 >> 8 = 2 makes 514, and 514 >> 8 = 2. A factor of 255 leaves
        // the other value unchanged.
        const uint32_t u = (uint32_t)c * g + 128u;
        return (uint8_t)((u + (u >> 8)) >> 8);
    }

    // The generator comes by reference and keeps its state, so successive frames draw different
    // seeds and values.
    void ScalarFrame(Scene& s, RandomGenerator& random)
    {
        ParticleSystemParticles& p = s.particles;
        const ParticleSystemModules& m = s.system->GetModules();
        const InitialModule& initial = m.initial;
        // Curves take the position within the cycle as a fraction: a length of 5 seconds would
        // give 0.1.
        const float t = kCycleTime / s.system->GetReadOnlyState().lengthInSec;
        const ColorRGBA32 start = ColorRGBA32(255, 255, 255, 255);
        for (int i = 0; i < kParticles; ++i)
        {
            const uint32_t seed = random.Get();
            p.randomSeed[i] = seed;
            // Derived from the particle's seed plus an offset, so it uses up no generator draw.
            // The higher the setting, the more particles turn the negative way.
            const float sign =
                Random01FromSeed(seed + kParticleRandomRotationSign) > initial.randomizeRotationDirection ? 1.0f : -1.0f;
            for (int axis = 0; axis < 3; ++axis)
            {
                p.position[axis][i] = 0.0f;
                // Must be reset in every frame, because gravity is added to velocity further down
                // and would otherwise build up.
                p.velocity[axis][i] = axis == 2 ? 1.0f : 0.0f;
                p.animatedVelocity[axis][i] = 0.0f;
            }
            p.agePercent[i] = 0.0f;
            // The floor keeps the reciprocal finite, at most about 100,000, even for a zero
            // lifetime. A lifetime of 2 gives 0.5.
            p.invStartLifetime[i] = 1.0f / fmaxf(1e-5f, initial.startLifetime.Evaluate(t, random.GetFloat()));
            p.size[0][i] = fmaxf(0.0f, initial.startSize.Evaluate(t, random.GetFloat()));
            p.rotation[2][i] = sign * initial.startRotation.Evaluate(t, random.GetFloat());
            // The result is dropped because the start colour is fixed, but the draw keeps each
            // particle at five: seed, lifetime, size, rotation and this one.
            random.GetFloat();
            p.color[i] = start;
        }
        Age(p);
        // Evaluated once for all particles. With the modifier at 1, a step changes the y velocity
        // by -9.81 / 60, about -0.164.
        const float gravity = -9.81f * initial.gravityModifier.Evaluate(t, 1.0f);
        for (int i = 0; i < kParticles; ++i)
        {
            p.velocity[1][i] += gravity * kStep;
            for (int axis = 0; axis < 3; ++axis)
                p.animatedVelocity[axis][i] = 0.0f;
        }
        // Relies on TheScene having set the gradient kind; the pointer is dereferenced unchecked.
        const Gradient& gradient = *m.color.gradient.FindMaxGradient();
        for (int i = 0; i < kParticles; ++i)
        {
            const float age = p.agePercent[i] * 0.01f;
            const ColorRGBA32 g = gradient.EvaluateColor32(age);
            const ColorRGBA32 c = p.color[i];
            s.colors[i] = ColorRGBA32(MultiplyRounded(c.r, g.r), MultiplyRounded(c.g, g.g), MultiplyRounded(c.b, g.b),
                                      MultiplyRounded(c.a, g.a));
            // Recomputed from the stored seed, so a particle keeps the same random value for its
            // size curve without storing it.
            const float r = Random01FromSeed(p.randomSeed[i] + kParticleRandomSizeOverLifetime);
            s.sizes[i] = p.size[0][i] * fmaxf(0.0f, m.size.curve.Evaluate(age, r));
        }
    }

    // [SECTION] The benchmarks
    template<class Frame>
    void RunFrames(benchmark::State& state, Frame frame)
    {
        frame();  // warm: every array at its size, the gravity warning given
        // Installed after the warm-up frame, so first-time growth stays out of the count; the
        // difference from the starting value leaves only the timed loop.
        const bool counting = benchalloc::InstallAllocationCounter();
        const uint64_t before = benchalloc::CountedAllocations();
        for (auto _ : state)
        {
            frame();
            benchmark::ClobberMemory();
        }
        const uint64_t allocations = benchalloc::CountedAllocations() - before;
        // -1 marks a run where the counter could not be installed, so it is not mistaken for a
        // true 0. 300 allocations over 100 iterations would show as 3.
        state.counters["allocs/frame"] = counting ? (double)allocations / (double)state.iterations() : -1.0;
        state.SetItemsProcessed(state.iterations() * kParticles);
    }

    void BM_InitialEmissionFourLane(benchmark::State& state)
    {
        Scene& s = TheScene();
        RunFrames(state, [&] { FourLaneFrame(s); });
        benchmark::DoNotOptimize(s.colors.data());
    }

    void BM_InitialEmissionScalar(benchmark::State& state)
    {
        Scene& s = TheScene();
        // Created outside the lambda and captured by reference, so the sequence runs on through
        // the frames, while each call of the benchmark restarts it from seed 5.
        RandomGenerator random(5);
        RunFrames(state, [&] { ScalarFrame(s, random); });
        benchmark::DoNotOptimize(s.colors.data());
    }

    BENCHMARK(BM_InitialEmissionFourLane)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_InitialEmissionScalar)->Unit(benchmark::kMillisecond);
}
