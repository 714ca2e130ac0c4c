// The managed value types' hot operators against the math core's (aim: at most 1.2x):
// Vector3 == (the squared length of the difference below the threshold) against the same
// test on Vector3f, and the Quaternion product against Quaternionf's, over arrays of 1024
// values so that neither side folds to a constant.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Managed/Api/Math/Geometry.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace
{
    // Shared by the inputs, the loops and the item counts, so all four benchmarks do the same
    // number of operations per iteration.
    constexpr size_t kCount = 1024;

    // The fixed seed repeats the same draws on every run, and for either vector type, so the two
    // sides work on matching inputs.
    template<class V>
    std::vector<V> RandomVectors(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        std::vector<V> out;
        for (size_t i = 0; i < kCount; ++i)
            out.push_back(V(d(random), d(random), d(random)));
        return out;
    }

    // Four independent components in [-1, 1) with no normalization: these are arbitrary
    // quaternions, not unit ones.
    template<class Q>
    std::vector<Q> RandomRotations(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        std::vector<Q> out;
        for (size_t i = 0; i < kCount; ++i)
            out.push_back(Q(d(random), d(random), d(random), d(random)));
        return out;
    }

    // Every second pair equal within rounding.
    template<class V>
    void Pairs(std::vector<V>& a, std::vector<V>& b)
    {
        a = RandomVectors<V>(1);
        b = RandomVectors<V>(2);
        // Overwrites the even indices 0, 2, ... 1022 with exact copies, so at least 512 of the
        // 1024 pairs have a zero difference; the odd ones keep their separate draws.
        for (size_t i = 0; i < kCount; i += 2)
            b[i] = a[i];
    }

    void BM_Vector3fApproximatelyEqual(benchmark::State& state)
    {
        std::vector<Vector3f> a, b;
        Pairs(a, b);
        for (auto _ : state)
        {
            int equal = 0;
            for (size_t i = 0; i < kCount; ++i)
                equal += SqrMagnitude(a[i] - b[i]) < MorvaEngine::kEqualityThreshold;
            // Makes the count observable; without it the compiler could drop the whole comparison
            // loop as dead code.
            benchmark::DoNotOptimize(equal);
        }
        // Read after the loop, when the iteration count is final; 10 iterations report 10240
        // comparisons.
        state.SetItemsProcessed(state.iterations() * kCount);
    }
    BENCHMARK(BM_Vector3fApproximatelyEqual);

    void BM_Vector3Equality(benchmark::State& state)
    {
        std::vector<MorvaEngine::Vector3> a, b;
        Pairs(a, b);
        for (auto _ : state)
        {
            int equal = 0;
            for (size_t i = 0; i < kCount; ++i)
                equal += a[i] == b[i];
            benchmark::DoNotOptimize(equal);
        }
        state.SetItemsProcessed(state.iterations() * kCount);
    }
    BENCHMARK(BM_Vector3Equality);

    template<class Q>
    void ProductLoop(benchmark::State& state)
    {
        const std::vector<Q> a = RandomRotations<Q>(3), b = RandomRotations<Q>(4);
        // Sized before timing, so the loop only assigns and never allocates.
        std::vector<Q> out(kCount);
        for (auto _ : state)
        {
            for (size_t i = 0; i < kCount; ++i)
                out[i] = a[i] * b[i];
            // Exposes the buffer's address, which lets the clobber below treat its contents as
            // read; together they keep the product stores from being removed.
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kCount);
    }

    // Named wrappers give each instantiation its own name in the report.
    void BM_QuaternionfProduct(benchmark::State& state) { ProductLoop<Quaternionf>(state); }
    BENCHMARK(BM_QuaternionfProduct);

    void BM_QuaternionProduct(benchmark::State& state) { ProductLoop<MorvaEngine::Quaternion>(state); }
    BENCHMARK(BM_QuaternionProduct);
}
