// The crowd step on a 32 x 32-tile surface (4 x 4 quads per tile) for 50, 200 and 1000
// agents walking between fixed-seed random points, single-threaded (no job system: one
// slice on the calling thread) and on 3 job workers, and 1000 agents on 1, 2, 4 and 8
// workers for the job system's scaling. Aims: 3 workers at least 2.5 times
// faster than one thread at 1000 agents; 1000 agents at most 6 times the cost of 200; no
// allocation outside TempAlloc in a step once the paths exist (counted per allocator: on
// workers the job system's own group nodes, when its pool runs dry, count as well).

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <memory>
#include <vector>

#include "Benchmarks/BenchJobSystem.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"
#include "Runtime/NavMesh/Tests/Support/NavXorshift.h"

namespace navbench
{
bool InstallAllocationCounter();
uint64_t AllocationsOutsideTempAlloc();
}  // namespace navbench

namespace
{
constexpr int kCrowdTilesPerSide = 32;
constexpr float kCrowdTileWidth = 4.0f;
constexpr int kCrowdCellsPerTile = 4;
constexpr float kStep = 1.0f / 30.0f;
constexpr int kWarmUpSteps = 45;  // every request served and walking

struct CrowdSurface
{
    std::vector<std::vector<uint8_t>> tiles;
    NavMesh store;

    CrowdSurface() : tiles(navtest::QuadTileGrid(kCrowdTilesPerSide, kCrowdTilesPerSide, kCrowdTileWidth, kCrowdCellsPerTile))
    {
        const int32_t surface = store.AddSurface(int32_t(tiles.size()), navtest::SettingsForTileWidth(kCrowdTileWidth), Vector3f(0, 0, 0),
                                                 Quaternionf::identity);
        for (std::vector<uint8_t>& tile : tiles)
            store.AddTile(tile.data(), int32_t(tile.size()), 0, surface, nullptr);
    }
};

CrowdSurface& SharedCrowdSurface()
{
    static CrowdSurface* surface = new CrowdSurface();
    return *surface;
}

// Agents start anywhere and walk 20 to 30 m east or west (their searches stay within the
// request slot's nodes): at 1.5 m/s every walk outlasts the benchmark.
std::unique_ptr<CrowdSimulation> MakeCrowd(int agents)
{
    std::unique_ptr<CrowdSimulation> crowd(new CrowdSimulation());
    crowd->Init(4);
    crowd->InitQueries(&SharedCrowdSurface().store, nullptr, 4096);
    navtest::Xorshift random(0x2545F491u);
    const float side = kCrowdTilesPerSide * kCrowdTileWidth;
    CrowdMemberParams params{0.4f, 2.0f, 8.0f, 1.5f, 0.0f, 50, uint8_t(kCrowdObstacleAvoidance | kCrowdAutoBraking | kCrowdAutoRepath), 4};
    for (int i = 0; i < agents; ++i)
    {
        params.priority = uint8_t(i % 100);
        const Vector3f start(random.Range(1.0f, side - 1.0f), 0.0f, random.Range(1.0f, side - 1.0f));
        const float run = random.Range(20.0f, 30.0f);
        const float x = start.x + run < side - 1.0f ? start.x + run : start.x - run;
        const CrowdHandle h = crowd->AddAgent(start, 0xFFFFFFFFu, -1, params);
        crowd->RequestDestination(h, Vector3f(x, 0.0f, start.z + random.Range(-3.0f, 3.0f)));
    }
    return crowd;
}

void BM_CrowdStep(benchmark::State& state)
{
    const int agents = int(state.range(0));
    const int workers = int(state.range(1));
    benchjobs::UseWorkers(workers > 0 ? workers : benchjobs::kNoJobSystem);
    std::unique_ptr<CrowdSimulation> crowd = MakeCrowd(agents);
    // Requests are served at 100 search iterations a step: warm up until none is queued.
    for (int i = 0; i < kWarmUpSteps || (crowd->GetQueuedCount() > 0 && i < 20000); ++i)
        crowd->Update(kStep);
    const bool counting = navbench::InstallAllocationCounter();
    const uint64_t before = navbench::AllocationsOutsideTempAlloc();
    for (auto _ : state)
        crowd->Update(kStep);
    const uint64_t allocations = navbench::AllocationsOutsideTempAlloc() - before;
    state.counters["allocations_per_step"] = counting ? double(allocations) / double(state.iterations()) : -1.0;
    state.counters["slices"] = crowd->GetLastJobGroupCount();
    state.SetItemsProcessed(int64_t(state.iterations()) * agents);
    crowd.reset();
}
BENCHMARK(BM_CrowdStep)
    ->ArgNames({"agents", "workers"})
    ->Args({50, 0})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({50, 3})
    ->Args({200, 3})
    ->Args({1000, 3})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 4})
    ->Args({1000, 8})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
}  // namespace
