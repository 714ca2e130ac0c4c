// The navigation tile store on a 64 x 64-tile surface (4 x 4 quads per tile, 65536
// polygons): the nearest polygon through the store's box query beside a loop over every
// polygon's detail triangles (the answers compared once), and adding every tile, counted
// for allocations outside TempAlloc (first-link arrays and pool growth only: the store never copies tile
// bytes).
// The query's sliced path search on a 100 x 100-tile surface (2 x 2 quads per tile, 40000
// polygons) between fixed-seed random pairs, whole searches (begin, slices to the end,
// finish, read out), beside the plain A* of the test support over the same adjacency
// (aim: at most 1.5 times its time per search); counted for allocations (aim: none) and
// for expansions per millisecond. HeightMeshBenchmarks.cpp measures the height query.
// Carving one tile of 64 quads (128 detail triangles) by a turned box and by a capsule,
// beside Clipper's offset of the same footprint by the agent radius (mitred) and its
// difference from the same 64 polygons (aim: at most 4 times Clipper's time per tile);
// counted for allocations outside TempAlloc (aim: the result tile alone).
// CrowdBenchmarks.cpp measures the crowd step.

#include "Benchmarks/BenchmarkMain.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "Benchmarks/AllocationCounter.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Carving/CarveTile.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/Support/CarveShapeBuilder.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"
#include "Runtime/NavMesh/Tests/Support/NavXorshift.h"
#include "Runtime/NavMesh/Tests/Support/ReferencePathSearch.h"

namespace
{
constexpr int kTilesPerSide = 64;
constexpr float kTileWidth = 4.0f;
constexpr int kCellsPerTile = 4;
constexpr int kQueryCount = 1024;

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
    navtest::Xorshift random(17);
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

// Every tile of the surface added to a fresh store: allocations outside TempAlloc beyond
// one first-link array per tile are pool growths, a logarithmic handful; a copy of the
// tile bytes would add one per tile.
void BM_AddAllTiles(benchmark::State& state)
{
    if (!benchalloc::InstallAllocationCounter())
    {
        state.SkipWithError("no allocation counter");
        return;
    }
    const uint64_t tiles = uint64_t(kTilesPerSide) * kTilesPerSide;
    uint64_t fewest = UINT64_MAX, most = 0;
    bool refused = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        LoadedSurface* surface = new LoadedSurface();
        const uint64_t before = benchalloc::CountedAllocations();
        const uint64_t tempBefore = benchalloc::CountedAllocationsOf(kMemTempAlloc);
        state.ResumeTiming();
        const bool added = surface->AddAll();
        state.PauseTiming();
        // The border links' candidate lists are scratch of the temporary allocator: not kept.
        const uint64_t made =
            (benchalloc::CountedAllocations() - before) - (benchalloc::CountedAllocationsOf(kMemTempAlloc) - tempBefore);
        fewest = made < fewest ? made : fewest;
        most = made > most ? made : most;
        delete surface;
        state.ResumeTiming();
        if (!added)
        {
            refused = true;
            break;
        }
    }
    // Checked once the timing is over: an error inside the loop would leave the timer paused.
    state.counters["allocations_beyond_first_links"] = double(most >= tiles ? most - tiles : 0);
    if (refused)
        state.SkipWithError("a tile was refused");
    else if (fewest < tiles || most - tiles > 64)
        state.SkipWithError("adding tiles allocated more than first-link arrays and pool growth");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tiles));
}
BENCHMARK(BM_AddAllTiles)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------------------------------
// Path search

constexpr int kSearchTilesPerSide = 100;
constexpr float kSearchTileWidth = 4.0f;
constexpr int kSearchCellsPerTile = 2;
constexpr int kSearchPairCount = 64;
constexpr int kSearchNodes = 65535;
// The crowd's slice budget.
constexpr int kSearchSliceIterations = 100;

struct SearchSurface
{
    std::vector<std::vector<uint8_t>> tiles;
    NavMesh store;
    int32_t surface = 0;

    SearchSurface() : tiles(navtest::QuadTileGrid(kSearchTilesPerSide, kSearchTilesPerSide, kSearchTileWidth, kSearchCellsPerTile))
    {
        surface = store.AddSurface(int32_t(tiles.size()), navtest::SettingsForTileWidth(kSearchTileWidth), Vector3f(0, 0, 0), Quaternionf::identity);
        for (std::vector<uint8_t>& tile : tiles)
            store.AddTile(tile.data(), int32_t(tile.size()), 0, surface, nullptr);
    }
};

struct SearchPair
{
    PolygonRef start, end;
    Vector3f startPos, endPos;
};

SearchSurface& SharedSearchSurface()
{
    static SearchSurface* surface = new SearchSurface();
    return *surface;
}

const std::vector<SearchPair>& SearchPairs()
{
    static const std::vector<SearchPair> pairs = [] {
        const NavMesh& store = SharedSearchSurface().store;
        NavMeshQuery query(&store, 0);
        const QueryFilter filter;
        const float extent = kSearchTilesPerSide * kSearchTileWidth;
        navtest::Xorshift random(2024);
        std::vector<SearchPair> out;
        while (out.size() < size_t(kSearchPairCount))
        {
            SearchPair pair;
            pair.startPos = Vector3f(random.Range(0.1f, extent - 0.1f), 0.0f, random.Range(0.1f, extent - 0.1f));
            pair.endPos = Vector3f(random.Range(0.1f, extent - 0.1f), 0.0f, random.Range(0.1f, extent - 0.1f));
            query.FindNearestPoly(pair.startPos, Vector3f(0.5f, 1.0f, 0.5f), filter, &pair.start, nullptr);
            query.FindNearestPoly(pair.endPos, Vector3f(0.5f, 1.0f, 0.5f), filter, &pair.end, nullptr);
            if (pair.start != 0 && pair.end != 0 && pair.start != pair.end)
                out.push_back(pair);
        }
        return out;
    }();
    return pairs;
}

// One whole search as the crowd runs it; the expansions made, -1 when it failed, was
// partial or ran out of nodes.
int RunSlicedSearch(NavMeshQuery& query, const QueryFilter& filter, const SearchPair& pair, PolygonRef* path, int maxPath, int* count)
{
    NavMeshStatus status = query.BeginPathSearch(pair.start, pair.end, pair.startPos, pair.endPos, filter);
    int expansions = 0;
    while (status == kNavMeshInProgress)
    {
        int done = 0;
        status = query.ContinuePathSearch(kSearchSliceIterations, &done);
        expansions += done;
    }
    int finished = 0;
    status = query.FinishPathSearch(&finished);
    status = query.GetPathSearchResult(path, count, maxPath);
    return status == kNavMeshSuccess ? expansions : -1;
}

void BM_SlicedPathSearch(benchmark::State& state)
{
    const NavMesh& store = SharedSearchSurface().store;
    const std::vector<SearchPair>& pairs = SearchPairs();
    NavMeshQuery query(&store, kSearchNodes);
    const QueryFilter filter;
    std::vector<PolygonRef> path(4096);
    int count = 0;
    for (const SearchPair& pair : pairs)
        if (RunSlicedSearch(query, filter, pair, path.data(), int(path.size()), &count) < 0)
        {
            state.SkipWithError("a search failed, was partial or ran out of nodes");
            return;
        }
    const bool counting = benchalloc::InstallAllocationCounter();
    const uint64_t allocationsBefore = benchalloc::CountedAllocations();
    uint64_t expansions = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        expansions += uint64_t(RunSlicedSearch(query, filter, pairs[i], path.data(), int(path.size()), &count));
        benchmark::DoNotOptimize(count);
        i = (i + 1) % pairs.size();
    }
    const uint64_t allocations = benchalloc::CountedAllocations() - allocationsBefore;
    state.counters["allocations_per_search"] = counting ? double(allocations) / double(state.iterations()) : -1.0;
    state.counters["expansions_per_search"] = double(expansions) / double(state.iterations());
    state.counters["expansions_per_ms"] = benchmark::Counter(double(expansions) / 1000.0, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SlicedPathSearch)->Unit(benchmark::kMicrosecond);

void BM_PlainAStar(benchmark::State& state)
{
    const NavMesh& store = SharedSearchSurface().store;
    const std::vector<SearchPair>& pairs = SearchPairs();
    static const navtest::ReferencePathSearch* reference = new navtest::ReferencePathSearch(store);
    for (const SearchPair& pair : pairs)
        if (reference->FindPath(pair.start, pair.end, pair.startPos, pair.endPos).empty())
        {
            state.SkipWithError("the plain search found no path");
            return;
        }
    size_t i = 0;
    for (auto _ : state)
    {
        const SearchPair& pair = pairs[i];
        benchmark::DoNotOptimize(reference->FindPath(pair.start, pair.end, pair.startPos, pair.endPos));
        i = (i + 1) % pairs.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------
// Carving

constexpr float kCarveTileWidth = 8.0f;
constexpr int kCarveCells = 8;  // 64 quads, 2 detail triangles each
constexpr float kCarveAgentHeight = 2.0f;
constexpr float kCarveAgentRadius = 0.5f;
constexpr float kCarveWeldTolerance = 0.25f / 64;
constexpr double kClipperScale = 1e6;

enum CarveBenchShape : int
{
    kCarveBenchBox = 0,
    kCarveBenchCapsule = 1,
};

CarveShape CarveBenchShapeOf(int which)
{
    if (which == kCarveBenchBox)
        return navtest::TurnedCarveShape(kCarveShapeBox, Vector3f(3.7f, 0.5f, 4.2f), Vector3f(1.2f, 0.5f, 0.7f), 0.5236f);
    return navtest::TurnedCarveShape(kCarveShapeCapsule, Vector3f(4.3f, 1.0f, 3.9f), Vector3f(0.8f, 1.0f, 0.8f), 0);
}

// The footprint seen from above: the box's base, or the octagon the carver puts around a
// capsule's circle.
ClipperLib::Path CarveBenchFootprint(const CarveShape& shape)
{
    ClipperLib::Path path;
    auto add = [&path](const Vector3f& p) {
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(llround(double(p.x) * kClipperScale)), ClipperLib::cInt(llround(double(p.z) * kClipperScale))));
    };
    if (shape.kind == kCarveShapeBox)
    {
        Vector3f corners[8];
        CalcBoxCorners(corners, shape.centre, shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
        for (int i : {0, 1, 5, 4})
            add(corners[i]);
    }
    else
    {
        const float r = shape.extents.x / cosf(3.14159265f / 8);
        for (int k = 0; k < 8; ++k)
            add(shape.centre + Vector3f(r * cosf(float(k) * 3.14159265f / 4), 0, r * sinf(float(k) * 3.14159265f / 4)));
    }
    return path;
}

const std::vector<uint8_t>& CarveBenchTile()
{
    static const std::vector<uint8_t> tile = navtest::WriteNavTile(navtest::QuadTile(0, 0, kCarveTileWidth, kCarveCells));
    return tile;
}

void BM_CarveTile(benchmark::State& state, int which)
{
    const std::vector<uint8_t>& tile = CarveBenchTile();
    NavMeshHeader header;
    memcpy(&header, tile.data(), sizeof(header));
    if (header.polygonCount != 64 || header.detailTriangleCount != 128)
    {
        state.SkipWithError("the tile is not 64 polygons with 128 detail triangles");
        return;
    }
    const CarveShape shape = CarveBenchShapeOf(which);
    auto carve = [&](int32_t& status) {
        uint8_t* bytes = nullptr;
        int32_t count = 0;
        status = CarveTile(&bytes, &count, tile.data(), int32_t(tile.size()), &shape, 1, Vector3f(0, 0, 0), Quaternionf::identity,
                           kCarveAgentHeight, kCarveAgentRadius, kCarveWeldTolerance);
        benchmark::DoNotOptimize(bytes);
        if (bytes != nullptr)
            FreeWithLabel(bytes, kMemAI);
        return count;
    };
    int32_t status = -1;
    if (carve(status) <= 0 || status != kCarveTileCarved)
    {
        state.SkipWithError("the shape carved nothing");
        return;
    }
    const bool counting = benchalloc::InstallAllocationCounter();
    const uint64_t allBefore = benchalloc::CountedAllocations();
    const uint64_t tempBefore = benchalloc::CountedAllocationsOf(kMemTempAlloc);
    for (auto _ : state)
        benchmark::DoNotOptimize(carve(status));
    const uint64_t outsideTemp =
        (benchalloc::CountedAllocations() - allBefore) - (benchalloc::CountedAllocationsOf(kMemTempAlloc) - tempBefore);
    const double perCarve = double(outsideTemp) / double(state.iterations());
    state.counters["allocations_outside_temp_per_carve"] = counting ? perCarve : -1.0;
    if (counting && outsideTemp != uint64_t(state.iterations()))
        state.SkipWithError("carving allocated outside TempAlloc beyond the result tile");
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK_CAPTURE(BM_CarveTile, box, kCarveBenchBox)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CarveTile, capsule, kCarveBenchCapsule)->Unit(benchmark::kMicrosecond);

// The same cut as a polygon operation: the grown footprint, and the tile's 64 polygons
// minus it.
void BM_ClipperCarveYardstick(benchmark::State& state, int which)
{
    const std::vector<uint8_t>& tile = CarveBenchTile();
    NavMeshHeader header;
    memcpy(&header, tile.data(), sizeof(header));
    NavMeshTileLayout layout;
    ComputeNavMeshTileLayout(header, layout);
    const Vector3f* vertices = reinterpret_cast<const Vector3f*>(tile.data() + layout.vertices);
    const TilePolygon* polygons = reinterpret_cast<const TilePolygon*>(tile.data() + layout.polygons);
    ClipperLib::Paths subject;
    for (int32_t i = 0; i < header.polygonCount; ++i)
    {
        ClipperLib::Path path;
        for (int k = 0; k < polygons[i].vertexCount; ++k)
        {
            const Vector3f& v = vertices[polygons[i].vertexIndices[k]];
            path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(llround(double(v.x) * kClipperScale)), ClipperLib::cInt(llround(double(v.z) * kClipperScale))));
        }
        subject.push_back(path);
    }
    const ClipperLib::Path footprint = CarveBenchFootprint(CarveBenchShapeOf(which));
    size_t pieces = 0;
    for (auto _ : state)
    {
        ClipperLib::ClipperOffset offset(100.0);
        offset.AddPath(footprint, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths grown;
        offset.Execute(grown, double(kCarveAgentRadius) * kClipperScale);
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        clipper.AddPaths(grown, ClipperLib::ptClip, true);
        ClipperLib::Paths left;
        clipper.Execute(ClipperLib::ctDifference, left, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        pieces = left.size();
        benchmark::DoNotOptimize(left.data());
    }
    if (pieces == 0)
        state.SkipWithError("nothing was left");
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK_CAPTURE(BM_ClipperCarveYardstick, box, kCarveBenchBox)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClipperCarveYardstick, capsule, kCarveBenchCapsule)->Unit(benchmark::kMicrosecond);
}  // namespace

// The counter for the other files of this program (CrowdBenchmarks.cpp): the header keeps
// its state per file, so one file owns it.
namespace navbench
{
bool InstallAllocationCounter() { return benchalloc::InstallAllocationCounter(); }
uint64_t AllocationsOutsideTempAlloc() { return benchalloc::CountedAllocations() - benchalloc::CountedAllocationsOf(kMemTempAlloc); }
}  // namespace navbench

MORVA_BENCHMARK_MAIN()
