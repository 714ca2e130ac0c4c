// Curve evaluation by access pattern: a cache hit, a step to the neighbouring segment, a far
// jump (binary search) and the uncached path, over 4 and 64 keys; gradient evaluation of four
// times in both modes.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"

namespace
{
// Times evaluation of curves and gradients whose data are built before each timed loop. The curve
// benchmarks share three steps: MakeCurve builds the keys, FillTimes picks two segments to
// alternate between, and RunOverTimes cycles through the sixteen times. The pair of segments alone
// sets the access pattern. The gradient benchmark walks 64 random times in batches of four. Seeds
// are fixed constants, so runs use the same pseudo-random sequence.
float NextRandom(uint32_t& seed)
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // The top 24 bits convert to float without rounding, so the result runs from 0 up to 16777215
    // / 16777216 and never reaches 1.
    return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
}

// Keys at 0, 1, ..., n - 1 with random values and slopes, clamped at both ends.
AnimationCurve<float> MakeCurve(int n)
{
    AnimationCurve<float> curve;
    uint32_t seed = 2463534242u;
    for (int i = 0; i < n; ++i)
    {
        Keyframe<float> key(static_cast<float>(i), NextRandom(seed) * 2.0f - 1.0f);
        key.inSlope = NextRandom(seed) * 2.0f - 1.0f;
        key.outSlope = NextRandom(seed) * 2.0f - 1.0f;
        curve.AddKey(key);
    }
    return curve;
}

// Must stay a power of two, because RunOverTimes wraps its index with kTimes - 1 as a mask.
const int kTimes = 16;

// Sixteen times alternating between two segments, at eight points inside each.
void FillTimes(float (&times)[kTimes], int segmentA, int segmentB)
{
    // The integer division i / 2 gives neighbours the same offset: i = 4 and i = 5 both get 0.27,
    // in segmentA and segmentB. The largest offset, at i = 15, is 0.82, so no time leaves its
    // segment.
    for (int i = 0; i < kTimes; ++i)
        times[i] = static_cast<float>((i & 1) ? segmentB : segmentA) + 0.05f + 0.11f * static_cast<float>(i / 2);
}

template<class Evaluate>
void RunOverTimes(benchmark::State& state, const float (&times)[kTimes], Evaluate evaluate)
{
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(evaluate(times[i]));
        i = (i + 1) & (kTimes - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateHit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const AnimationCurve<float> curve = MakeCurve(n);
    float times[kTimes];
    FillTimes(times, n / 2, n / 2);
    RunOverTimes(state, times, [&](float t) { return curve.Evaluate(t); });
}

void BM_EvaluateNeighbourSegment(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const AnimationCurve<float> curve = MakeCurve(n);
    float times[kTimes];
    FillTimes(times, n / 2 - 1, n / 2);
    RunOverTimes(state, times, [&](float t) { return curve.Evaluate(t); });
}

void BM_EvaluateFarJump(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const AnimationCurve<float> curve = MakeCurve(n);
    float times[kTimes];
    // The last key is at n - 1, so the last segment starts at n - 2: with 64 keys the times
    // alternate between segments 0 and 62, with 4 keys between 0 and 2.
    FillTimes(times, 0, n - 2);
    RunOverTimes(state, times, [&](float t) { return curve.Evaluate(t); });
}

void BM_EvaluateUncached(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const AnimationCurve<float> curve = MakeCurve(n);
    float times[kTimes];
    // The same times as in BM_EvaluateHit, so the two results differ by the evaluation path alone.
    FillTimes(times, n / 2, n / 2);
    RunOverTimes(state, times, [&](float t) { return curve.EvaluateUncached(t); });
}

BENCHMARK(BM_EvaluateHit)->Arg(4)->Arg(64);
BENCHMARK(BM_EvaluateNeighbourSegment)->Arg(4)->Arg(64);
BENCHMARK(BM_EvaluateFarJump)->Arg(4)->Arg(64);
BENCHMARK(BM_EvaluateUncached)->Arg(4)->Arg(64);

// Eight colour and eight alpha keys (the longest walk), or the two of the default.
Gradient MakeGradient(int mode, bool eightKeys)
{
    Gradient g;
    if (eightKeys)
    {
        GradientColorKey colors[8];
        GradientAlphaKey alphas[8];
        uint32_t seed = 88172645u;
        for (int i = 0; i < 8; ++i)
        {
            // Colour keys span 0 to 1 in sevenths, alpha keys run from 0.0625 to 0.9375, so no
            // colour key shares its time with an alpha key.
            colors[i] = {ColorRGBAf(NextRandom(seed), NextRandom(seed), NextRandom(seed)), i / 7.0f};
            alphas[i] = {NextRandom(seed), (i + 0.5f) / 8.0f};
        }
        g.SetColorKeys(colors, 8);
        g.SetAlphaKeys(alphas, 8);
    }
    g.SetMode(mode);
    return g;
}

void BM_GradientEvaluate4(benchmark::State& state)
{
    const Gradient g = MakeGradient(static_cast<int>(state.range(0)), state.range(1) != 0);
    float times[64];
    uint32_t seed = 521288629u;
    for (float& t : times)
        t = NextRandom(seed);
    ColorRGBAf out[4];
    int i = 0;
    for (auto _ : state)
    {
        g.Evaluate4(times + i, out);
        benchmark::DoNotOptimize(out);
        // Steps through sixteen batches and wraps from 60 to 0, so times + i has four values left
        // to read.
        i = (i + 4) & 63;
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_GradientEvaluate4)
    ->ArgNames({"fixed", "eightKeys"})
    ->Args({Gradient::kModeBlend, 0})
    ->Args({Gradient::kModeFixed, 0})
    ->Args({Gradient::kModeBlend, 1})
    ->Args({Gradient::kModeFixed, 1});
}  // namespace

MORVA_BENCHMARK_MAIN()
