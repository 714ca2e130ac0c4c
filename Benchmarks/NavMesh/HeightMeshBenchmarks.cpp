// The height query on one height mesh of 20,000 triangles (a 100 x 100 grid of cells over a
// wave): the stackless walk of its bounding-volume tree (leaves of 4 triangles) beside the
// loop over every triangle that a mesh without a tree gets (aim: at least 10 times faster),
// the answers of the two compared on every query point first.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Tests/Support/HeightMeshBuilder.h"

namespace
{
constexpr int kHeightCells = 100;  // 2 triangles per cell
constexpr float kHeightSize = 100.0f;
constexpr int kHeightQueryCount = 1024;
const navtest::HeightWave kWave{1.0f, 1.5f, 0.37f};

struct HeightSetup
{
    HeightMeshList withTree;
    HeightMeshList withoutTree;
    HeightmapList noHeightmaps{kMemDefault};
    HeightMeshQuery tree;
    HeightMeshQuery loop;
    std::vector<Vector3f> points;

    HeightSetup()
    {
        withoutTree.push_back(navtest::GridHeightMesh(kHeightCells, kHeightSize, kWave));
        HeightMeshData mesh = navtest::GridHeightMesh(kHeightCells, kHeightSize, kWave);
        navtest::BuildHeightMeshTree(mesh, 4);
        withTree.push_back(std::move(mesh));
        tree.AddSurface(1, withTree, noHeightmaps, 1.0f / 6.0f, 0.4f);
        loop.AddSurface(1, withoutTree, noHeightmaps, 1.0f / 6.0f, 0.4f);
        uint32_t state = 0x2545F491u;
        for (int i = 0; i < kHeightQueryCount; ++i)
        {
            auto next = [&state] {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                return float(state >> 8) * (1.0f / 16777216.0f);
            };
            const float x = next() * kHeightSize, z = next() * kHeightSize;
            // Near the surface: most points find it within the climb.
            points.push_back(Vector3f(x, kWave.At(x, z) + next() * 0.6f - 0.1f, z));
        }
    }
};

HeightSetup& SharedHeightSetup()
{
    static HeightSetup* setup = new HeightSetup();
    return *setup;
}

bool SameAnswers(HeightSetup& setup)
{
    for (const Vector3f& p : setup.points)
    {
        Vector3f a = p, b = p;
        if (setup.tree.GetHeight(a) != setup.loop.GetHeight(b) || a.y != b.y)
            return false;
    }
    return true;
}

void RunHeights(benchmark::State& state, const HeightMeshQuery& query)
{
    const std::vector<Vector3f>& points = SharedHeightSetup().points;
    size_t i = 0;
    for (auto _ : state)
    {
        Vector3f p = points[i];
        benchmark::DoNotOptimize(query.GetHeight(p));
        benchmark::DoNotOptimize(p);
        i = (i + 1) % points.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_HeightMeshTree(benchmark::State& state)
{
    HeightSetup& setup = SharedHeightSetup();
    if (setup.withTree[0].m_Indices.size() != 3u * 20000u || !SameAnswers(setup))
    {
        state.SkipWithError("the tree walk and the triangle loop disagree");
        return;
    }
    RunHeights(state, setup.tree);
}
BENCHMARK(BM_HeightMeshTree);

void BM_HeightMeshTriangleLoop(benchmark::State& state) { RunHeights(state, SharedHeightSetup().loop); }
BENCHMARK(BM_HeightMeshTriangleLoop);
}  // namespace
