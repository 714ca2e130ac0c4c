// The particle curve evaluators:
//   evaluate4   MinMaxCurve::Evaluate4 of an optimized three-key curve over 100,000 particles
//               at random ages, against a plain loop of AnimationCurve::Evaluate times the
//               scalar over the same ages (aim: at least 4x)
//   solve       SolveCubic against GSL's gsl_poly_solve_cubic over the same random cubics
//               (aim: within 1.5x)
// Quick run: morva_particles_bench --benchmark_filter='Curve|Cubic'

#include <benchmark/benchmark.h>

#include <gsl/gsl_poly.h>

#include <random>
#include <vector>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/PolynomialCurve.h"

namespace particle_curve_benchmarks
{
    // Times two pairs of evaluators on inputs fixed by seed, so that within a pair the workload is
    // the same and only the code under test differs. Both curve benchmarks build their curve
    // through one helper and draw ages with seed 1; both solver benchmarks build the same
    // coefficient arrays. Setup runs before the timed loop, and one iteration covers the whole
    // array, so the reported rate is per particle or per cubic.
    constexpr int kParticles = 100000;
    constexpr int kCubics = 4096;

    std::vector<float> RandomValues(int count, float from, float to, unsigned seed)
    {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> value(from, to);
        std::vector<float> values((size_t)count);
        for (float& v : values)
            v = value(generator);
        return values;
    }

    // Keys are in ascending time (0, 0.4, 1), as AssignSorted needs. They must be in place before
    // BuildOptimizedCurves runs, because its result becomes the flag for this particular curve.
    void ThreeKeys(MinMaxCurve& curve)
    {
        curve.Reset(kMinMaxCurveCurve, 2.5f);
        Keyframe<float> keys[3] = {Keyframe<float>(0.0f, 0.0f), Keyframe<float>(0.4f, 1.0f), Keyframe<float>(1.0f, 0.3f)};
        keys[0].outSlope = 2.0f;
        keys[1].inSlope = 0.5f;
        keys[1].outSlope = -1.0f;
        curve.GetMaxCurve().AssignSorted(keys, 3);
        curve.optimized = curve.BuildOptimizedCurves();
    }

    void MinMaxCurveEvaluate4(benchmark::State& state)
    {
        MinMaxCurve curve;
        ThreeKeys(curve);
        // There is no return here: once the state is in error the range-for below runs zero
        // iterations, so only the setup is still carried out.
        if (!curve.IsOptimized())
            state.SkipWithError("the curve did not take the optimized form");
        const std::vector<float> ages = RandomValues(kParticles, 0.0f, 1.0f, 1);
        const std::vector<float> randoms = RandomValues(kParticles, 0.0f, 1.0f, 2);
        std::vector<float> out((size_t)kParticles);
        for (auto _ : state)
        {
            // Four particles per call, so kParticles must stay a multiple of 4: the last call
            // starts at 99,996 and ends at 99,999. With 100,001 it would read and write past the
            // vectors.
            for (int i = 0; i < kParticles; i += 4)
                curve.Evaluate4(&ages[(size_t)i], &randoms[(size_t)i], &out[(size_t)i]);
            // Exposing the pointer and then clobbering memory forces the stores to happen; without
            // the pair the compiler could drop results that nobody reads.
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kParticles);
    }
    BENCHMARK(MinMaxCurveEvaluate4);

    void AnimationCurveEvaluateLoop(benchmark::State& state)
    {
        MinMaxCurve curve;
        ThreeKeys(curve);
        // Refers into the local curve, which therefore has to outlive the loop. The keys carry no
        // scalar, hence the explicit multiplication below.
        const AnimationCurve<float>& keys = *curve.FindMaxCurve();
        const float scalar = curve.GetScalar();
        const std::vector<float> ages = RandomValues(kParticles, 0.0f, 1.0f, 1);
        std::vector<float> out((size_t)kParticles);
        for (auto _ : state)
        {
            for (int i = 0; i < kParticles; ++i)
                out[(size_t)i] = keys.Evaluate(ages[(size_t)i]) * scalar;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kParticles);
    }
    BENCHMARK(AnimationCurveEvaluateLoop);

    struct Cubics
    {
        // The range of a starts at 0.5, so the equation stays cubic and the division by a is
        // defined. Each array has its own seed; with a shared one, b, c and d would be identical.
        std::vector<float> a, b, c, d;
        Cubics()
            : a(RandomValues(kCubics, 0.5f, 4.0f, 3)), b(RandomValues(kCubics, -10.0f, 10.0f, 4)),
              c(RandomValues(kCubics, -10.0f, 10.0f, 5)), d(RandomValues(kCubics, -10.0f, 10.0f, 6)) {}
    };

    void SolveCubicParticles(benchmark::State& state)
    {
        const Cubics cubics;
        float roots[3];
        for (auto _ : state)
            for (int i = 0; i < kCubics; ++i)
            {
                benchmark::DoNotOptimize(SolveCubic(cubics.a[(size_t)i], cubics.b[(size_t)i], cubics.c[(size_t)i],
                                                    cubics.d[(size_t)i], roots));
                benchmark::DoNotOptimize(roots);
            }
        state.SetItemsProcessed(state.iterations() * kCubics);
    }
    BENCHMARK(SolveCubicParticles);

    // The same cubics made monic, as GSL takes them (the division counts on its side).
    void SolveCubicGsl(benchmark::State& state)
    {
        const Cubics cubics;
        double x[3];
        for (auto _ : state)
            for (int i = 0; i < kCubics; ++i)
            {
                // Held as double, so the three divisions are done in double too: 2, -4, 6, 8
                // becomes -2, 3, 4 with a leading 1.
                const double a = cubics.a[(size_t)i];
                benchmark::DoNotOptimize(gsl_poly_solve_cubic(cubics.b[(size_t)i] / a, cubics.c[(size_t)i] / a,
                                                              cubics.d[(size_t)i] / a, &x[0], &x[1], &x[2]));
                benchmark::DoNotOptimize(x);
            }
        state.SetItemsProcessed(state.iterations() * kCubics);
    }
    BENCHMARK(SolveCubicGsl);
}
