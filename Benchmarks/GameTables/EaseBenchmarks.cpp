// The easing curves: one million evaluations of each kind through EaseFunctions::Get(k)
// (the cached delegate, invoked per call) against the same formula inlined in a plain loop.
// The managed heap's allocated bytes per evaluation are reported as a counter (aim: none).
// Aim: within 3 times the inlined loop.
#include <benchmark/benchmark.h>

#include <math.h>

#include "Benchmarks/ManagedBenchmarkMain.h"
#include "Game/Common/EaseFunctions.h"

using namespace quorax;
using game::EaseFunction;
using game::EaseFunctions;

namespace
{
    constexpr int kEaseEvaluations = 1000000;
    constexpr float kEaseDuration = 2.0f;
    constexpr float kEaseStep = kEaseDuration / (float)kEaseEvaluations;

    // The kinds measured: a polynomial, an in-out polynomial, a sine, an exponential, a circle.
    constexpr int kEaseBenchKinds[] = { 0, 3, 6, 14, 18, 21 };

    inline float InlineEase(int kind, float s, float c, float e, float d)
    {
        const float m = (e < d ? e : d) / d;
        const float h = e > d ? 2.0f : e / (d / 2.0f);
        switch (kind)
        {
            case 0: return s + c * m;
            case 3:
            {
                if (h < 1.0f)
                    return s + c / 2.0f * h * h;
                const float u = h - 1.0f;
                return s - c / 2.0f * (u * (u - 2.0f) - 1.0f);
            }
            case 6:
            {
                if (h < 1.0f)
                    return s + c / 2.0f * h * h * h;
                const float u = h - 2.0f;
                return s + c / 2.0f * (u * u * u + 2.0f);
            }
            case 14: return s + c * sinf(m * 1.5707964f);
            case 18:
                return h < 1.0f ? s + c / 2.0f * powf(2.0f, 10.0f * (h - 1.0f)) : s + c / 2.0f * (2.0f - powf(2.0f, -10.0f * (h - 1.0f)));
            default:
            {
                if (h < 1.0f)
                    return s - c / 2.0f * (sqrtf(1.0f - h * h) - 1.0f);
                const float u = h - 2.0f;
                return s + c / 2.0f * (sqrtf(1.0f - u * u) + 1.0f);
            }
        }
    }

    void BM_EaseThroughGet(benchmark::State& state)
    {
        const int kind = kEaseBenchKinds[state.range(0)];
        uint64_t allocated = 0;
        for (auto _ : state)
        {
            const uint64_t before = QuoraxGCGetAllocatedBytes();
            float sum = 0.0f;
            for (int i = 0; i < kEaseEvaluations; ++i)
                sum += EaseFunctions::Get(kind)->Invoke(1.0f, 4.0f, (float)i * kEaseStep, kEaseDuration);
            benchmark::DoNotOptimize(sum);
            allocated += QuoraxGCGetAllocatedBytes() - before;
        }
        state.SetLabel("kind " + std::to_string(kind));
        state.counters["bytes/eval"] = (double)allocated / ((double)state.iterations() * kEaseEvaluations);
    }
    BENCHMARK(BM_EaseThroughGet)->DenseRange(0, (int)std::size(kEaseBenchKinds) - 1)->Unit(benchmark::kMillisecond);

    void BM_EaseInlined(benchmark::State& state)
    {
        const int kind = kEaseBenchKinds[state.range(0)];
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (int i = 0; i < kEaseEvaluations; ++i)
            {
                float e = (float)i * kEaseStep;
                benchmark::DoNotOptimize(e);  // one evaluation at a time, as the calls are
                sum += InlineEase(kind, 1.0f, 4.0f, e, kEaseDuration);
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetLabel("kind " + std::to_string(kind));
    }
    BENCHMARK(BM_EaseInlined)->DenseRange(0, (int)std::size(kEaseBenchKinds) - 1)->Unit(benchmark::kMillisecond);
}
