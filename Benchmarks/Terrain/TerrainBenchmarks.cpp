// The patch data of a 4097 x 4097 height grid (levels 8): RecomputePatches, whose error
// walk keeps one set of bilinear coefficients per coarse cell, beside an evaluation that
// reads the four corners again for every sample (aim: at least twice as fast, and under
// 150 ms on one core). The errors of the two are compared first.

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "Runtime/Terrain/Data/Heightmap.h"

namespace
{
// Measures how long a height map takes to recompute its patch data, and how long a direct
// reference evaluation of the patch errors takes. Both work on one large grid that is made at
// first use and kept. Before its timing starts, the reference benchmark recomputes the patches and
// compares the two sets of errors value by value; a difference ends it with an error instead of a
// time.
constexpr int kTerrainBenchLevels = 8;

Heightmap& SharedGrid()
{
    static Heightmap* grid = [] {
        Heightmap* map = new Heightmap(nullptr);
        // Sixteen cells per patch side, doubled at each level, plus the closing sample: 16 * 256 +
        // 1 = 4097.
        const int size = 16 * (1 << kTerrainBenchLevels) + 1;
        map->SetStoredSize(size, size, kTerrainBenchLevels);
        dynamic_array<int16_t>& heights = map->GetHeightsForWriting();
        heights.resize((size_t)size * size, 0, true);
        // A fixed start value gives the same grid in every process. It must not be zero, because
        // the xorshift steps below would then yield zero for ever.
        uint32_t state = 0x9E3779B9u;
        for (int x = 0; x < size; ++x)
            for (int z = 0; z < size; ++z)
            {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                const double wave = 8000.0 * sin(x * 0.01) * cos(z * 0.013);
                // The remainder becomes an int before 200 is taken off, so the noise runs from
                // -200 to 200. With the wave's 8000 the heights stay within 8200 either way,
                // inside int16_t.
                heights[(size_t)x * size + z] = (int16_t)(wave + (int)(state % 401) - 200);
            }
        map->CheckConsistency();
        return map;
    }();
    return *grid;
}

// Every sample of every coarse patch against its cell, the four corners read each time.
std::vector<float> PerSampleErrors(const Heightmap& map)
{
    const int levels = map.GetLevels(), height = map.GetHeight();
    const int16_t* h = map.GetHeights().data();
    // One entry per patch of every level. The loop starts at level 1, so the finest patches keep
    // an error of 0.
    std::vector<float> errors((size_t)Heightmap::GetTotalPatchCount(levels), 0.0f);
    for (int level = 1; level <= levels; ++level)
    {
        // At level 3 of 8 a cell spans 8 samples, a patch 16 * 8 = 128, and there are 32 patches a
        // side, which together cover the 4096 cells.
        const int s = 1 << level, span = 16 * s, n = 1 << (levels - level);
        for (int pz = 0; pz < n; ++pz)
            for (int px = 0; px < n; ++px)
            {
                float largest = 0.0f;
                for (int i = 0; i <= span; ++i)
                    for (int j = 0; j <= span; ++j)
                    {
                        // The patch's last row and column belong to the cell before them. With s =
                        // 2 and span = 32, i = 32 gives dx = 2 and x0 = px * 32 + 30; a plain
                        // remainder would give 0 and read corners past the patch, and at the
                        // border past the grid.
                        const int dx = i == span ? s : i % s, dz = j == span ? s : j % s;
                        if (dx == 0 && dz == 0)
                            continue;
                        const int x0 = px * span + i - dx, z0 = pz * span + j - dz;
                        const float a = h[(size_t)x0 * height + z0], b = h[(size_t)(x0 + s) * height + z0];
                        const float c = h[(size_t)x0 * height + z0 + s], d = h[(size_t)(x0 + s) * height + z0 + s];
                        const float inverse = 1.0f / (float)s;
                        // Bilinear surface through the four corners: at dx = dz = s the terms add
                        // up to d. As s is a power of two, its inverse is exact in float.
                        const float surface = a + (float)dx * ((b - a) * inverse) + (float)dz * ((c - a) * inverse) +
                                              (float)(dx * dz) * ((d - c - b + a) * inverse * inverse);
                        largest = std::max(largest, fabsf(surface - (float)h[(size_t)(x0 + dx) * height + z0 + dz]));
                    }
                errors[(size_t)map.GetPatchIndex(px, pz, level)] = largest / Heightmap::kMaxHeight;
            }
    }
    return errors;
}

void BM_RecomputePatches(benchmark::State& state)
{
    Heightmap& map = SharedGrid();
    for (auto _ : state)
    {
        map.RecomputePatches(0, 0, map.GetWidth(), map.GetHeight());
        benchmark::DoNotOptimize(map.GetPrecomputedErrors().data());
    }
}
BENCHMARK(BM_RecomputePatches)->Unit(benchmark::kMillisecond);

void BM_PerSampleErrors(benchmark::State& state)
{
    Heightmap& map = SharedGrid();
    // The library may call this function several times while it settles the iteration count; the
    // flag limits the slow comparison to the first call.
    static bool checked = false;
    if (!checked)
    {
        checked = true;
        // A filter may leave the other benchmark out, so the errors to compare with are computed
        // here.
        map.RecomputePatches(0, 0, map.GetWidth(), map.GetHeight());
        const std::vector<float> reference = PerSampleErrors(map);
        const dynamic_array<float>& errors = map.GetPrecomputedErrors();
        // The floats must be equal to the last bit, with no tolerance.
        for (size_t i = 0; i < reference.size(); ++i)
            if (reference[i] != errors[i])
            {
                state.SkipWithError("the per-sample errors differ from RecomputePatches");
                return;
            }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PerSampleErrors(map).data());
}
BENCHMARK(BM_PerSampleErrors)->Unit(benchmark::kMillisecond);
}


