// Reflection probe blending: 10,000 renderers against 64 probe boxes (seeded, spread so a
// renderer meets a few), beside a plain loop that only computes the 64 overlap volumes a
// renderer.
//
//   morva_lighting_bench --benchmark_filter=ReflectionBlend
//
// Aim: blending within 2 times the plain loop.
#include <benchmark/benchmark.h>

#include <math.h>

#include <random>
#include <vector>

#include "Runtime/Lighting/ReflectionProbeData.h"

namespace
{
    // One pass of the timed loops visits 10,000 renderers, and with 64 boxes the plain loop makes
    // 640,000 overlap calls a pass.
    constexpr int kRenderers = 10000;
    constexpr int kProbes = 64;

    struct BlendScene
    {
        // The fixed seed makes repeated runs of one build time the same scene. The draws share one
        // generator, so adding or reordering a draw changes all the values after it.
        BlendScene()
        {
            std::mt19937 random(64);
            std::uniform_real_distribution<float> position(-40.0f, 40.0f), probeSize(4.0f, 12.0f), size(0.5f, 2.0f);
            std::uniform_int_distribution<int> importance(0, 2);
            for (int i = 0; i < kProbes; ++i)
            {
                // The middle coordinate is scaled by 0.1 into -4 to 4 while the other two span -40
                // to 40. The boxes so form a flat layer, which the renderers below share.
                data.boxes.push_back(AABB(Vector3f(position(random), position(random) * 0.1f, position(random)),
                                          Vector3f(probeSize(random), probeSize(random), probeSize(random))));
                ReflectionProbeRecord record{};
                record.textureID = i + 1;
                record.importance = importance(random);
                // True for i = 0, 4, 8 up to 60, so 16 of the 64 probes use box projection.
                record.boxProjection = (i & 3) == 0;
                record.localToWorld = Matrix4x4f::identity;
                // The box and the record are pushed in the same pass, so index i means the same
                // probe in both vectors. Keep the two pushes paired.
                data.records.push_back(record);
            }
            for (int i = 0; i < kRenderers; ++i)
                renderers.push_back(AABB(Vector3f(position(random), position(random) * 0.1f, position(random)),
                                         Vector3f(size(random), size(random), size(random))));
        }
        ReflectionProbeData data;
        std::vector<AABB> renderers;
    };

    // Built on the first call and then shared, so both benchmarks measure identical data. Each
    // fetches it before its timed loop, which keeps the construction out of the figures.
    BlendScene& Scene()
    {
        static BlendScene scene;
        return scene;
    }

    void BM_ReflectionBlend(benchmark::State& state)
    {
        BlendScene& scene = Scene();
        ReflectionProbeBlendData out;
        float sum = 0.0f;
        for (auto _ : state)
        {
            for (const AABB& renderer : scene.renderers)
            {
                BlendReflectionProbes(scene.data, renderer, -1, -1, kReflectionProbeUsageBlendWithDefault, out);
                // Adding up a field of the result gives the calls a visible use. The total itself
                // means nothing.
                sum += out.blendWeight;
            }
            benchmark::DoNotOptimize(sum);
        }
        // An item is one renderer, so 10 iterations count as 100,000 items.
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }

    // Only the overlap volumes, the least any blending must compute.
    void BM_ReflectionBlendOverlapOnly(benchmark::State& state)
    {
        BlendScene& scene = Scene();
        float sum = 0.0f;
        for (auto _ : state)
        {
            for (const AABB& renderer : scene.renderers)
                for (const AABB& box : scene.data.boxes)
                    sum += ComputeProbeOverlapVolume(renderer, box);
            benchmark::DoNotOptimize(sum);
        }
        // Counts renderers and not renderer-box pairs, so the item rates of the two benchmarks
        // divide directly into the ratio the aim speaks of.
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }
}

BENCHMARK(BM_ReflectionBlend);
BENCHMARK(BM_ReflectionBlendOverlapOnly);
