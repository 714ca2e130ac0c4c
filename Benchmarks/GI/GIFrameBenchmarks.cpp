// A realtime GI frame with nothing changed beside its yardstick, by content hash with no
// kit command: (1) a scene sync: the wanted systems and probe sets assigned from the
// scene's hashes and compared with the registered maps, and the lights keyed into a light
// set and compared; (2) the per-frame step alone: the light set rebuilt and compared, the
// registrations compared by cached hashes. Each against a plain loop chaining SpookyHash
// over the 16-byte keys it hashes. Aim: within 2x.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

namespace
{
    constexpr int kFrameSystems = 256;
    constexpr int kFrameProbeSets = 64;
    constexpr int kFrameLights = 32;

    struct FrameScene
    {
        dynamic_array<Hash128> systems, probeSets, lightKeys;
        HashGuidMap registeredSystems, registeredProbeSets;
        GILightSet lights;

        FrameScene()
        {
            auto fill = [](dynamic_array<Hash128>& out, int count, uint64_t salt) {
                for (int i = 0; i < count; ++i)
                {
                    Hash128 h;
                    const uint64_t key[2] = {uint64_t(i) * 0x9E3779B97F4A7C15ull + salt, salt};
                    Hash128Spooky(key, sizeof(key), &h.u64[0], &h.u64[1]);
                    out.push_back(h);
                }
            };
            fill(systems, kFrameSystems, 1);
            fill(probeSets, kFrameProbeSets, 2);
            fill(lightKeys, kFrameLights, 3);
            for (const Hash128& h : systems)
                registeredSystems.Append(h, GuidFromHash(h));
            for (const Hash128& h : probeSets)
                registeredProbeSets.Append(h, GuidFromHash(h));
            for (size_t i = 0; i < lightKeys.size(); ++i)
                lights.Insert(GILightEntry{lightKeys[i], int32_t(i + 1)});
            lights.GetContentHash();
            registeredSystems.GetContentHash();
            registeredProbeSets.GetContentHash();
        }
    };

    // The frame's lights keyed into a new set and compared with the kit's.
    size_t CompareLights(FrameScene& scene, dynamic_array<GILightEntry>& added, dynamic_array<GILightEntry>& removed)
    {
        GILightSet current;
        current.Reserve(scene.lightKeys.size());
        for (size_t i = 0; i < scene.lightKeys.size(); ++i)
            current.Insert(GILightEntry{scene.lightKeys[i], int32_t(i + 1)});
        return GILightSet::Difference(scene.lights, current, added, removed);
    }

    void BM_GIFrameNothingChanged(benchmark::State& state)
    {
        FrameScene scene;
        for (auto _ : state)
        {
            Hash128Set wantedSystems, wantedProbeSets;
            wantedSystems.Assign(scene.systems.begin(), scene.systems.end());
            wantedProbeSets.Assign(scene.probeSets.begin(), scene.probeSets.end());
            dynamic_array<Hash128> added;
            dynamic_array<HashGuidEntry> removed;
            size_t changes = HashGuidMap::Difference(scene.registeredSystems, wantedSystems, added, removed);
            changes += HashGuidMap::Difference(scene.registeredProbeSets, wantedProbeSets, added, removed);
            dynamic_array<GILightEntry> lightsAdded, lightsRemoved;
            changes += CompareLights(scene, lightsAdded, lightsRemoved);
            if (changes != 0)
                state.SkipWithError("the frame found a change");
            benchmark::DoNotOptimize(changes);
        }
    }
    BENCHMARK(BM_GIFrameNothingChanged);

    // What Update itself does per frame: the light set rebuilt and compared; the registered
    // systems and probe sets compared with the loaded ones by their cached content hashes.
    void BM_GIFrameLightsAndCachedHashes(benchmark::State& state)
    {
        FrameScene scene;
        Hash128Set loadedSystems, loadedProbeSets;
        loadedSystems.Assign(scene.systems.begin(), scene.systems.end());
        loadedProbeSets.Assign(scene.probeSets.begin(), scene.probeSets.end());
        dynamic_array<Hash128> added;
        dynamic_array<HashGuidEntry> removed;
        dynamic_array<GILightEntry> lightsAdded, lightsRemoved;
        for (auto _ : state)
        {
            size_t changes = HashGuidMap::Difference(scene.registeredSystems, loadedSystems, added, removed);
            changes += HashGuidMap::Difference(scene.registeredProbeSets, loadedProbeSets, added, removed);
            changes += CompareLights(scene, lightsAdded, lightsRemoved);
            if (changes != 0)
                state.SkipWithError("the frame found a change");
            benchmark::DoNotOptimize(changes);
        }
    }
    BENCHMARK(BM_GIFrameLightsAndCachedHashes);

    void BM_GIFrameYardstickSpookyLightKeys(benchmark::State& state)
    {
        FrameScene scene;
        for (auto _ : state)
        {
            Hash128 hash;
            for (const Hash128& key : scene.lightKeys)
                Hash128Spooky(&key, sizeof(key), &hash.u64[0], &hash.u64[1]);
            benchmark::DoNotOptimize(hash);
        }
    }
    BENCHMARK(BM_GIFrameYardstickSpookyLightKeys);

    void BM_GIFrameYardstickSpookyKeys(benchmark::State& state)
    {
        FrameScene scene;
        for (auto _ : state)
        {
            Hash128 hash;
            for (const dynamic_array<Hash128>* keys : {&scene.systems, &scene.probeSets, &scene.lightKeys})
                for (const Hash128& key : *keys)
                    Hash128Spooky(&key, sizeof(key), &hash.u64[0], &hash.u64[1]);
            benchmark::DoNotOptimize(hash);
        }
    }
    BENCHMARK(BM_GIFrameYardstickSpookyKeys);
}
