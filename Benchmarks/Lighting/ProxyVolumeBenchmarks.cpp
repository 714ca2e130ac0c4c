// Proxy volumes: filling a 32^3 volume's texels (512 batches of 64 probes) from a probe cloud
// of 8^3 cubes cut into 3,072 tetrahedra, as jobs on 1, 2, 4 and 8 workers beside the same
// batches on one thread. The jobs' counter "steps" is the average number of cells the search
// examines a probe, each batch walking on from the cell of its previous probe.
//
//   morva_lighting_bench --benchmark_filter=ProxyVolume
//
// Aim: the jobs at least 3 times the single thread's speed with 4 workers, a few ms a fill.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Lighting/LightingModule.h"

namespace
{
    // Eight cubes of 4 units make the cloud 32 units wide, with 9 probes along an axis and 729 in
    // all.
    constexpr int kCells = 8;         // cubes per axis of the probe cloud
    constexpr int kResolution = 32;   // probes per axis of the volume

    struct ProbeCloud
    {
        ProbeCloud()
        {
            const int n = kCells + 1;
            for (int z = 0; z < n; ++z)
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x)
                    {
                        // x runs fastest, so probe (x, y, z) has index x + n * (y + n * z); with n
                        // = 9, (1, 2, 3) is 262. The corner lambda below relies on this order.
                        data.m_Positions.push_back(Vector3f(4.0f * x, 4.0f * y, 4.0f * z));
                        SphericalHarmonicsL2 sh = {};
                        // The first of each nine coefficients follows one grid axis, so probes
                        // differ from their neighbours; the rest stay zero.
                        sh.sh[0] = (float)x;
                        sh.sh[9] = (float)y;
                        sh.sh[18] = (float)z;
                        coefficients.push_back(sh);
                    }
            // One ray for each position, all zero: the volume's samples lie inside the cloud.
            data.m_Tetrahedralization.m_HullRays.resize(data.m_Positions.size(), Vector3f(0, 0, 0));
            // Each cube in six tetrahedra around its diagonal; neighbours through shared faces.
            const int paths[6][2] = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
            // Maps a face's three sorted probe indices to the cells that have it, each with the
            // slot of the vertex opposite that face.
            std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces;
            for (int z = 0; z < kCells; ++z)
                for (int y = 0; y < kCells; ++y)
                    for (int x = 0; x < kCells; ++x)
                    {
                        // Bits 0, 1 and 2 step along x, y and z from the cube's low corner, so
                        // corner(5) is one step in x and one in z.
                        auto corner = [&](int bits) {
                            return (x + (bits & 1)) + n * ((y + ((bits >> 1) & 1)) + n * (z + ((bits >> 2) & 1)));
                        };
                        for (const auto& path : paths)
                        {
                            Tetrahedron cell = {};
                            // Each path goes from corner 0 to corner 7 one axis at a time: {1, 3}
                            // steps in x, then y, then z. Every cube is cut the same way, so the
                            // triangles on both sides of a shared cube face match.
                            const int v[4] = {corner(0), corner(path[0]), corner(path[1]), corner(7)};
                            Vector3f col[3];
                            for (int k = 0; k < 4; ++k)
                                cell.indices[k] = v[k];
                            for (int k = 0; k < 3; ++k)
                                col[k] = data.m_Positions[v[k]] - data.m_Positions[v[3]];
                            // The cross products over the determinant are the rows of the inverse
                            // of the edge matrix. Row r times (p - v[3]) is the weight of vertex
                            // r, and the fourth weight is one minus the others. For path {1, 3} in
                            // the first cube, r0 is (16, 0, 0) and det is -64, so the first weight
                            // is -0.25 * (x - 4): 1 at x = 0 and 0 at x = 4.
                            const Vector3f r0 = Cross(col[1], col[2]), r1 = Cross(col[2], col[0]),
                                           r2 = Cross(col[0], col[1]);
                            const float det = Dot(col[0], r0);
                            const Vector3f rows[3] = {r0 / det, r1 / det, r2 / det};
                            for (int r = 0; r < 3; ++r)
                                for (int c = 0; c < 3; ++c)
                                    cell.matrix.Get(r, c) = rows[r][c];
                            // Taken before the push_back below, so it is the place this cell will
                            // get.
                            const int index = (int)data.m_Tetrahedralization.m_Tetrahedra.size();
                            for (int k = 0; k < 4; ++k)
                            {
                                std::array<int, 3> face;
                                int f = 0;
                                for (int j = 0; j < 4; ++j)
                                    if (j != k)
                                        face[f++] = v[j];
                                // Sorting makes the key independent of vertex order, so both cells
                                // sharing a face reach the same entry. In the first cube cells 0
                                // {0, 1, 10, 91} and 2 {0, 9, 10, 91} meet at {0, 10, 91}.
                                std::sort(face.begin(), face.end());
                                faces[face].push_back({index, k});
                                cell.neighbors[k] = index;   // a hull face keeps the walk in place
                            }
                            data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
                        }
                    }
            // Two owners mean an inner face, and each cell becomes the other's neighbour in the
            // slot opposite it. A face with one owner is on the hull and keeps the cell's own
            // index.
            for (const auto& entry : faces)
                if (entry.second.size() == 2)
                {
                    const auto& a = entry.second[0];
                    const auto& b = entry.second[1];
                    data.m_Tetrahedralization.m_Tetrahedra[a.first].neighbors[a.second] = b.first;
                    data.m_Tetrahedralization.m_Tetrahedra[b.first].neighbors[b.second] = a.first;
                }
            memset(&context, 0, sizeof(context));
            context.probes = &data;
            // The context holds bare pointers into this object, and each batch takes a copy of it,
            // so the probe data and coefficients must not be resized or moved after this.
            context.probeCoefficients = coefficients.data();
            context.probeCoefficientCount = (int32_t)coefficients.size();
            // Four texels for each probe, 131,072 in all.
            texels.resize((size_t)4 * kResolution * kResolution * kResolution, Vector4f(0, 0, 0, 0));
            // Registers the address of a member, so the cloud has to outlive every use of the
            // module; Cloud() never deletes it.
            SetILighting(&module);
        }

        // The volume's batches in texture order, each starting from the cloud's first cell.
        void MakeBatches(std::vector<ProxyVolumeFillBatch>& batches)
        {
            const uint32_t n[3] = {kResolution, kResolution, kResolution};
            const int count = kResolution * kResolution * kResolution;
            // Rounds up, so a count that is no multiple of the batch size would still get a last,
            // partly filled batch.
            batches.resize((size_t)(count + ProxyVolumeFillBatch::kMaxSamples - 1) / ProxyVolumeFillBatch::kMaxSamples);
            for (ProxyVolumeFillBatch& batch : batches)
            {
                batch.context = context;
                batch.startTetrahedron = 0;
                // Serves as the write position below, so it must be zero before samples are added,
                // also when the caller passes in a used vector.
                batch.sampleCount = 0;
                // All batches point at the same array; only each sample's texel indices tell where
                // its results go.
                batch.output = texels.data();
                batch.floatTextures = true;
            }
            int probe = 0;
            // 4 * 8 / 32 makes one unit between probes. With the half-step offset they sit at 0.5
            // to 31.5, within the cloud's 0 to 32.
            const float step = 4.0f * kCells / kResolution;
            for (uint32_t z = 0; z < n[2]; ++z)
                for (uint32_t y = 0; y < n[1]; ++y)
                    for (uint32_t x = 0; x < n[0]; ++x, ++probe)
                    {
                        // Probe 130 goes to batch 2 as its third sample. A batch holds two rows
                        // along x, so successive samples are one unit apart except where a new row
                        // begins.
                        ProxyVolumeFillBatch& batch = batches[(size_t)probe / ProxyVolumeFillBatch::kMaxSamples];
                        ProxyVolumeSample& sample = batch.samples[batch.sampleCount++];
                        sample.position = Vector3f((x + 0.5f) * step, (y + 0.5f) * step, (z + 0.5f) * step);
                        for (int b = 0; b < 4; ++b)
                            sample.texels[b] = GetProxyVolumeTexelIndex(n, x, y, z, b);
                    }
        }

        LightProbeData data;
        std::vector<SphericalHarmonicsL2> coefficients;
        std::vector<Vector4f> texels;
        LightingContext context;
        LightingModule module;
    };

    ProbeCloud& Cloud()
    {
        static ProbeCloud* s_Cloud = new ProbeCloud;
        return *s_Cloud;
    }

    void UseProxyWorkers(int workers)
    {
        // Restarts the job system on each call, whatever its worker count; callers do this ahead
        // of the timed loop.
        if (GetJobQueue() != nullptr)
            ShutdownJobSystem();
        InitializeJobSystem(workers);
    }

    // The cells examined a probe over the fill's walks (each batch from its start cell, each
    // probe from the cell of the one before).
    double AverageWalkSteps(const std::vector<ProxyVolumeFillBatch>& batches, const LightProbeData& data)
    {
        long long steps = 0, probes = 0;
        for (const ProxyVolumeFillBatch& batch : batches)
        {
            // The search updates this index in place, so it is set once for each batch and carried
            // from sample to sample. Resetting it for each probe would measure long walks from the
            // first cell instead.
            int tetrahedron = batch.startTetrahedron;
            for (int i = 0; i < batch.sampleCount; ++i)
            {
                float weights[4], t = 0.0f;
                int examined = 0;
                FindTetrahedronAndWeights(data, batch.samples[i].position, tetrahedron, weights, t, &examined);
                steps += examined;
                ++probes;
            }
        }
        // The guard returns 0 for an empty set of batches instead of dividing by zero.
        return probes > 0 ? (double)steps / (double)probes : 0.0;
    }

    void BM_ProxyVolumeFillJobs(benchmark::State& state)
    {
        UseProxyWorkers((int)state.range(0));
        ProbeCloud& cloud = Cloud();
        std::vector<ProxyVolumeFillBatch> batches;
        cloud.MakeBatches(batches);
        for (auto _ : state)
        {
            JobFence fence;
            ScheduleJobForEach(fence, &FillProxyVolumeTexelsJob, batches.data(), (int)batches.size());
            // Waits for every batch, so the time covers the whole fill and the next iteration does
            // not write the same texels while jobs still run.
            SyncFence(fence);
            benchmark::DoNotOptimize(cloud.texels.data());
        }
        state.counters["batches"] = (double)batches.size();
        // Walks the samples again after the timed loop, so counting adds nothing to the measured
        // time.
        state.counters["steps"] = AverageWalkSteps(batches, cloud.data);
        state.SetItemsProcessed(state.iterations() * kResolution * kResolution * kResolution);
    }

    void BM_ProxyVolumeFillOneThread(benchmark::State& state)
    {
        ProbeCloud& cloud = Cloud();
        std::vector<ProxyVolumeFillBatch> batches;
        cloud.MakeBatches(batches);
        for (auto _ : state)
        {
            // Calls the same job function on the same kind of batches, so the difference from the
            // jobs' time comes from scheduling and parallel work alone.
            for (size_t i = 0; i < batches.size(); ++i)
                FillProxyVolumeTexelsJob(batches.data(), (unsigned)i);
            benchmark::DoNotOptimize(cloud.texels.data());
        }
        state.SetItemsProcessed(state.iterations() * kResolution * kResolution * kResolution);
    }
}

// Each Arg is a worker count, read through state.range(0).
BENCHMARK(BM_ProxyVolumeFillJobs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_ProxyVolumeFillOneThread)->UseRealTime();
