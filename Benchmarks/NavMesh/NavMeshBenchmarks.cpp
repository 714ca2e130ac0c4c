// The navigation tile store on a 64 x 64-tile surface (4 x 4 quads per tile, 65536
// polygons): the nearest polygon through the store's box query beside a loop over every
// polygon's detail triangles (the answers compared once), and adding every tile, counted
// for allocations (first-link arrays and pool growth only: the store never copies tile
// bytes).

#include "Benchmarks/BenchmarkMain.h"

#include <stdio.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"

namespace
{
constexpr int kTilesPerSide = 64;
constexpr float kTileWidth = 4.0f;
constexpr int kCellsPerTile = 4;
constexpr int kQueryCount = 1024;

class NavXorshift
{
public:
    explicit NavXorshift(uint32_t seed) : m_State(seed) {}
    float Range(float lo, float hi)
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return lo + (hi - lo) * float(m_State >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t m_State;
};

struct LoadedSurface
{
    std::vector<std::vector<uint8_t>> tiles;
    NavMesh store;
    int32_t surface = 0;

    LoadedSurface() : tiles(navtest::QuadTileGrid(kTilesPerSide, kTilesPerSide, kTileWidth, kCellsPerTile))
    {
        surface = store.AddSurface(int32_t(tiles.size()), navtest::SettingsForTileWidth(kTileWidth), Vector3f(0, 0, 0), Quaternionf::identity);
    }
    bool AddAll()
    {
        for (std::vector<uint8_t>& tile : tiles)
            if (NavMeshStatusFailed(store.AddTile(tile.data(), int32_t(tile.size()), 0, surface, nullptr)))
                return false;
        return true;
    }
};

// Points over the surface a little above it, none on a polygon edge.
std::vector<Vector3f> QueryPoints()
{
    NavXorshift random(17);
    std::vector<Vector3f> points;
    for (int i = 0; i < kQueryCount; ++i)
        points.push_back(Vector3f(random.Range(0.01f, 255.99f), random.Range(0.05f, 0.5f), random.Range(0.01f, 255.99f)));
    return points;
}

const Vector3f kQueryExtents(0.5f, 1.0f, 0.5f);

PolygonRef BruteForceNearest(const NavMesh& store, const Vector3f& point)
{
    PolygonRef best = 0;
    float bestDistanceSq = 3.4028235e38f;
    for (int32_t slot = 0; slot < store.GetTileCapacity(); ++slot)
    {
        const NavMeshTile* tile = store.GetTile(slot);
        if (tile->header == nullptr)
            continue;
        const PolygonRef tileRef = store.GetTileRef(tile);
        for (int32_t p = 0; p < tile->header->polygonCount; ++p)
        {
            Vector3f closest;
            if (!NavMesh::ClosestPointOnDetailSurface(tile, &tile->polygons[p], point, closest))
                continue;
            const float distanceSq = SqrMagnitude(closest - point);
            if (distanceSq < bestDistanceSq)
            {
                bestDistanceSq = distanceSq;
                best = tileRef | uint64_t(p);
            }
        }
    }
    return best;
}

LoadedSurface& SharedSurface()
{
    static LoadedSurface* loaded = [] {
        LoadedSurface* s = new LoadedSurface();
        s->AddAll();
        return s;
    }();
    return *loaded;
}

void BM_FindNearestPoly(benchmark::State& state)
{
    const NavMesh& store = SharedSurface().store;
    const std::vector<Vector3f> points = QueryPoints();
    for (int i = 0; i < 64; ++i)
        if (store.FindNearestPoly(0, points[i], kQueryExtents, nullptr) != BruteForceNearest(store, points[i]))
        {
            state.SkipWithError("the box query and the brute force disagree");
            return;
        }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(store.FindNearestPoly(0, points[i], kQueryExtents, nullptr));
        i = (i + 1) % points.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FindNearestPoly);

void BM_FindNearestPolyBruteForce(benchmark::State& state)
{
    const NavMesh& store = SharedSurface().store;
    const std::vector<Vector3f> points = QueryPoints();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(BruteForceNearest(store, points[i]));
        i = (i + 1) % points.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FindNearestPolyBruteForce)->Unit(benchmark::kMillisecond);

// Every tile of the surface added to a fresh store: allocations beyond one first-link
// array per tile are pool growths, a logarithmic handful; a copy of the tile bytes would
// add one per tile.
void BM_AddAllTiles(benchmark::State& state)
{
    if (!benchalloc::InstallAllocationCounter())
    {
        state.SkipWithError("no allocation counter");
        return;
    }
    uint64_t beyondFirstLinks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        LoadedSurface* surface = new LoadedSurface();
        const uint64_t before = benchalloc::CountedAllocations();
        state.ResumeTiming();
        if (!surface->AddAll())
        {
            state.SkipWithError("a tile was refused");
            break;
        }
        state.PauseTiming();
        const uint64_t made = benchalloc::CountedAllocations() - before;
        const uint64_t tiles = uint64_t(kTilesPerSide) * kTilesPerSide;
        beyondFirstLinks = made - tiles;
        if (made < tiles || beyondFirstLinks > 64)
            state.SkipWithError("adding tiles allocated more than first-link arrays and pool growth");
        delete surface;
        state.ResumeTiming();
    }
    state.counters["allocations_beyond_first_links"] = double(beyondFirstLinks);
    state.SetItemsProcessed(int64_t(state.iterations()) * kTilesPerSide * kTilesPerSide);
}
BENCHMARK(BM_AddAllTiles)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

MORVA_BENCHMARK_MAIN()
