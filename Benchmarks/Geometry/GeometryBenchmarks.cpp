// Geometry utilities: box culling against a view frustum with the plain and the packed
// plane tests, and triangle strip building over a grid mesh.

#include "Benchmarks/BenchmarkMain.h"

#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/IntersectionScalar.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Geometry/TriangleStripBuilder.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/QuaternionOps.h"

namespace
{
// Times the culling of 100,000 boxes against six frustum planes by three routines, then the
// building of a triangle strip from a grid mesh. The culling benchmarks share one CullingScene,
// built at the first call of Scene and const from then on, so they test the same boxes and planes
// and their "visible" counters can be compared. The strip benchmark makes its mesh before its
// timed loop and builds the strip anew in each iteration.
constexpr int kBoxCount = 100000;

// A zero state stays zero through the shifts and xors, so the seed must not be 0.
class Xorshift
{
public:
    explicit Xorshift(uint32_t seed) : m_State(seed) {}
    float Range(float lo, float hi)
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        // The top 24 bits fit a float exactly and are scaled by 1/2^24 to a fraction from 0 to
        // just below 1. A shifted state of 8388608 gives 0.5, so Range(-120, 120) returns 0.
        return lo + (hi - lo) * float(m_State >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t m_State;
};

// The six planes of a perspective view (rows of the view-projection combined), and boxes
// scattered around it so that about half are visible.
struct CullingScene
{
    Plane planes[6];
    PackedPlaneBlock blocks[2];
    int paddedCount;
    std::vector<AABB> boxes;

    CullingScene()
    {
        Matrix4x4f projection, view, viewProjection;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 200.0f);
        view.SetTRInverse(Vector3f(0, 2, 10), Normalize(Quaternionf(0.05f, 0.2f, 0.0f, 1.0f)));
        viewProjection = projection;
        viewProjection *= view;
        auto row = [&](int r, float (&out)[4]) {
            for (int c = 0; c < 4; ++c)
                out[c] = viewProjection.Get(r, c);
        };
        float rows[4][4];
        for (int r = 0; r < 4; ++r)
            row(r, rows[r]);
        for (int i = 0; i < 3; ++i)
            for (int side = 0; side < 2; ++side)
            {
                // A point is in the clip volume when x lies between -w and w, and likewise y and
                // z. Side 0 writes this as w + x >= 0 (row 3 plus row i), side 1 as w - x >= 0
                // (row 3 minus row i). With i = 1 and side = 1 the upper y bound lands in
                // planes[3].
                const float s = side == 0 ? 1.0f : -1.0f;
                planes[i * 2 + side] = Plane(Vector3f(rows[3][0] + s * rows[i][0], rows[3][1] + s * rows[i][1], rows[3][2] + s * rows[i][2]),
                                             rows[3][3] + s * rows[i][3]);
            }
        // The returned count belongs to the blocks: the packed tests get it in place of 6.
        paddedCount = PackPlanesSoA(planes, 6, blocks);

        Xorshift rnd(2024);
        boxes.resize(kBoxCount);
        for (AABB& b : boxes)
            b = AABB(Vector3f(rnd.Range(-120, 120), rnd.Range(-30, 30), rnd.Range(-190, 10)),
                     Vector3f(rnd.Range(0.2f, 4), rnd.Range(0.2f, 4), rnd.Range(0.2f, 4)));
    }
};

const CullingScene& Scene()
{
    // Each culling benchmark calls this before its loop, so building the scene is not timed.
    static CullingScene scene;
    return scene;
}

void BM_AABBIntersectsPlanes(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    int visible = 0;
    for (auto _ : state)
    {
        // Restarted per pass, so the counter reports the boxes found in one pass and does not grow
        // with the iteration count.
        visible = 0;
        for (const AABB& b : scene.boxes)
            visible += AABBIntersectsPlanes(b, scene.planes, 6);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
    state.counters["visible"] = visible;
}
BENCHMARK(BM_AABBIntersectsPlanes);

void BM_AABBIntersectsPackedPlanes(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (const AABB& b : scene.boxes)
            visible += AABBIntersectsPackedPlanes(b, scene.blocks, scene.paddedCount);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
    state.counters["visible"] = visible;
}
BENCHMARK(BM_AABBIntersectsPackedPlanes);

// The fallback used where SSE2 is missing, for comparison.
void BM_AABBIntersectsPackedPlanesScalar(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (const AABB& b : scene.boxes)
            visible += intersection_scalar::AABBIntersectsPackedPlanes(b, scene.blocks, scene.paddedCount);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
    state.counters["visible"] = visible;
}
BENCHMARK(BM_AABBIntersectsPackedPlanesScalar);

// A 128 x 128 quad grid, two triangles per quad, wound consistently.
std::vector<uint32_t> GridMesh(int size)
{
    std::vector<uint32_t> indices;
    indices.reserve(size_t(size) * size * 6);
    // A row of size quads has size + 1 vertices, so the vertex above v00 is one stride further on.
    const uint32_t stride = uint32_t(size + 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const uint32_t v00 = y * stride + x, v10 = v00 + 1, v01 = v00 + stride, v11 = v01 + 1;
            // The first quad of a 128 grid gives 0, 1, 130 and 0, 130, 129. The shared diagonal
            // runs from 130 to 0 in one triangle and from 0 to 130 in the other, which is what
            // keeps the winding the same.
            const uint32_t quad[6] = {v00, v10, v11, v00, v11, v01};
            indices.insert(indices.end(), quad, quad + 6);
        }
    return indices;
}

void BM_TriangleStripBuilderGrid(benchmark::State& state)
{
    const std::vector<uint32_t> mesh = GridMesh(128);
    const uint32_t triangles = uint32_t(mesh.size() / 3);
    uint32_t length = 0;
    for (auto _ : state)
    {
        // Made inside the loop, so construction and Init are part of the measured time.
        TriangleStripBuilder builder;
        StripResult result{};
        if (!builder.Init(TriangleStripInput{triangles, nullptr, mesh.data()}) || !builder.Compute(result))
        {
            state.SkipWithError("strip building failed");
            return;
        }
        length = result.stripLengths[0];
        benchmark::DoNotOptimize(result.stripIndices);
    }
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["triangles/s"] = benchmark::Counter(double(state.iterations()) * triangles, benchmark::Counter::kIsRate);
    state.counters["strip indices"] = length;
}
BENCHMARK(BM_TriangleStripBuilderGrid)->Unit(benchmark::kMillisecond);
}  // namespace

MORVA_BENCHMARK_MAIN()
