// The shape module's birth pass over 100,000 new particles: ShapeModule::Start on a cone
// base and a sphere (with alignment, so the arc tangent runs too) and on a mesh of 10,000
// triangles (triangle placement), against a plain loop doing the same sampling one particle
// at a time with the scalar generator and std::sin/std::cos/std::cbrt/std::atan2/std::sqrt
// (aim: at least 2x). SortTrianglesByArea on 10,000 records beside std::sort with the same
// order (aim: within 1.2x).
// Quick run: morva_particles_bench --benchmark_filter=Shape

#include <benchmark/benchmark.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace shape_benchmarks
{
    constexpr int kParticles = 100000;
    // GridMesh makes its rows from this: 10,000 / 2 / 100 = 50. Keep it a multiple of 200, or the
    // division drops triangles.
    constexpr int kTriangles = 10000;
    constexpr float kTwoPi = 6.2831855f;

    // One particle set serves every shape case. It is sized on the first call, and later calls see
    // a non-zero count and return it as it is, so each run must reset the contents itself.
    ParticleSystemParticles& Particles()
    {
        static ParticleSystemParticles s_Particles;
        if (s_Particles.GetParticleCount() == 0)
        {
            // Both the reset and the scalar alignment write separate rotation axes, so these
            // arrays have to exist before any case runs.
            s_Particles.Enable3DRotation();
            s_Particles.Reserve(kParticles + 4);
            s_Particles.Resize(kParticles);
        }
        return s_Particles;
    }

    // As the initial module leaves new particles: at the origin, along +z.
    void ResetParticles(ParticleSystemParticles& p)
    {
        // This has to run before each pass, since the scalar finish adds to position and rotation
        // and takes the speed from the old velocity. Without it the values would build up from one
        // iteration to the next.
        for (int axis = 0; axis < 3; ++axis)
        {
            float* position = p.position[axis].data();
            float* velocity = p.velocity[axis].data();
            float* rotation = p.rotation[axis].data();
            for (int i = 0; i < kParticles; ++i)
            {
                position[i] = 0.0f;
                velocity[i] = axis == 2 ? 5.0f : 0.0f;
                rotation[i] = 0.0f;
            }
        }
    }

    // A grid of 100 x 50 quads, two triangles each, of varying sizes.
    Mesh* GridMesh()
    {
        // Made once and never destroyed, so all mesh cases share the same triangles and only the
        // first caller pays for building them.
        static Mesh* s_Mesh = nullptr;
        if (s_Mesh != nullptr)
            return s_Mesh;
        s_Mesh = static_cast<Mesh*>(
            Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        const int columns = 100, rows = kTriangles / 2 / columns;
        std::vector<Vector3f> positions;
        // One more vertex than quads in each direction: 101 x 51 = 5151. The x term repeats column
        // widths of 1.3, 1.3 and 0.4, so triangle areas differ and choosing by area has real work
        // to do.
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x)
                positions.push_back(Vector3f((float)x + 0.3f * (float)(x % 3), (float)y * (1.0f + 0.1f * (float)(y % 5)), 0.0f));
        std::vector<uint16_t> indices;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                // Vertices lie row by row, 101 to a row, so c is directly above a. The first quad
                // has a = 0, b = 1, c = 101, d = 102 and gives triangles (0, 1, 101) and (1, 102,
                // 101). The highest index, 5150, fits in 16 bits.
                const uint16_t a = (uint16_t)(y * (columns + 1) + x), b = (uint16_t)(a + 1),
                               c = (uint16_t)(a + columns + 1), d = (uint16_t)(c + 1);
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        s_Mesh->SetVertices(positions.data(), (uint32_t)positions.size());
        std::vector<Vector3f> normals(positions.size(), Vector3f(0.0f, 0.0f, 1.0f));
        s_Mesh->SetNormals(normals.data(), (uint32_t)normals.size());
        // The count is of indices, three per triangle, so 30,000 here. The 16-bit flag has to
        // match the element type of the vector.
        s_Mesh->SetIndices(indices.data(), (uint32_t)indices.size(), 0, kMeshTopologyTriangles, kSetIndices16Bit);
        return s_Mesh;
    }

    // A fixed seed makes runs repeatable. It is the same number that RunScalar gives its
    // generator.
    void Seed(ShapeModule& m)
    {
        ParticleSystemReadOnlyState settings;
        settings.randomSeed = 11u;
        m.ResetSeed(settings);
    }

    void RunFourLane(benchmark::State& state, ShapeModule& m)
    {
        ParticleSystemParticles& p = Particles();
        const Vector3f scale(1.0f, 1.0f, 1.0f);
        for (auto _ : state)
        {
            // The reset is kept off the clock here and in RunScalar, so only the birth pass itself
            // is compared.
            state.PauseTiming();
            ResetParticles(p);
            state.ResumeTiming();
            // Unit scale and an identity matrix leave the shape where it is, which is why the
            // scalar version can omit the transform altogether.
            m.Start(scale, p, EmitTiming{0.0f, 0.0f}, Matrix4x4f::identity, 0, false, kParticles);
            benchmark::DoNotOptimize(p.position[0].data());
        }
        state.SetItemsProcessed(state.iterations() * kParticles);
    }

    // [SECTION] The scalar yardstick
    inline float Range(float a, float b, float u)
    {
        // Weighted the opposite way from a usual blend: u = 1 gives a and u = 0 gives b.
        // Range(0.005, 1, 0.25) is 0.00125 + 0.75 = 0.75125.
        return a * u + b * (1.0f - u);
    }

    // The shared last step for one particle: normalise, transform (identity), align.
    void FinishScalar(ParticleSystemParticles& p, int i, float px, float py, float pz, float dx, float dy, float dz)
    {
        const float s = dx * dx + dy * dy + dz * dz;
        // A direction too short to normalise reliably is replaced by +x, which also avoids
        // dividing by zero.
        if (s > 1e-5f)
        {
            const float inv = 1.0f / std::sqrt(s);
            dx *= inv;
            dy *= inv;
            dz *= inv;
        }
        else
        {
            dx = 1.0f;
            dy = dz = 0.0f;
        }
        // Only the speed of the old velocity survives; its direction is replaced. A reset particle
        // has (0, 0, 5), so k is 5 and the new velocity is five times the unit direction. It must
        // be read before the writes below.
        const float vx = p.velocity[0][i], vy = p.velocity[1][i], vz = p.velocity[2][i];
        const float k = std::sqrt(vx * vx + vy * vy + vz * vz);
        p.position[0][i] += px;
        p.position[1][i] += py;
        p.position[2][i] += pz;
        p.velocity[0][i] = dx * k;
        p.velocity[1][i] = dy * k;
        p.velocity[2][i] = dz * k;
        // Squared length of the direction's x and z part. When it is almost zero the direction
        // points straight up or down and has no heading to normalise, so a and b keep their
        // starting values.
        const float l2 = dx * dx + dz * dz;
        float a = 0.0f, b = dy;
        if (l2 > 1e-5f)
        {
            const float inv = 1.0f / std::sqrt(l2);
            a = dz * inv;
            b = -dx * inv;
        }
        // In the normal case the second argument reduces to the length of the x and z part, so the
        // first angle is the tilt and the second the heading, both in radians. Direction (1, 0, 0)
        // gives a = 0 and b = -1, hence angles of 0 and a quarter turn.
        p.rotation[0][i] += std::atan2(-dy, dz * a - dx * b);
        p.rotation[1][i] += std::atan2(-b, -a);
    }

    void ScalarCone(ParticleSystemParticles& p, RandomGenerator& random, const ShapeModule& m)
    {
        // The angle is in degrees: 90 gives 0.25 x 2 pi, about 1.571. It is the same for every
        // particle, so its sine and cosine are taken once outside the loop.
        const float alpha = m.angle / 360.0f * kTwoPi;
        const float sa = std::sin(alpha), ca = std::cos(alpha);
        for (int i = 0; i < kParticles; ++i)
        {
            const float s = Range(0.0f, kTwoPi, random.GetFloat());
            // The square root spreads points evenly over the disc's area; using the draw directly
            // would crowd the centre. The lower bound of 0.005 keeps the smallest radius at about
            // 0.07 of the full one.
            const float r = std::sqrt(Range(0.005f, 1.0f, random.GetFloat()));
            const float c = std::cos(s), n = std::sin(s);
            // The sideways part of the direction grows with r, so particles near the centre go
            // almost straight along z and those at the rim lean by the full angle. The result is
            // not of unit length until FinishScalar normalises it.
            FinishScalar(p, i, m.radius.value * r * c, m.radius.value * r * n, 0.0f, sa * r * c, sa * r * n, ca);
        }
    }

    void ScalarSphere(ParticleSystemParticles& p, RandomGenerator& random, const ShapeModule& m)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            // An even draw of z with an even angle covers the sphere evenly. A draw of 0.25 gives
            // z = 0.5 and a circle of radius q = 0.866 at that height; the max keeps rounding from
            // putting a negative number under the root.
            const float z = 1.0f - 2.0f * random.GetFloat();
            const float theta = Range(0.0f, kTwoPi, random.GetFloat());
            const float q = std::sqrt(std::max(1.0f - z * z, 0.0f));
            // The cube root does for volume what the square root does for the cone's disc. Its
            // lower bound leaves out the innermost 0.17 or so of the radius.
            const float r = m.radius.value * std::cbrt(Range(0.005f, 1.0f, random.GetFloat()));
            const float x = r * q * std::cos(theta), y = r * q * std::sin(theta);
            // The offset from the centre is passed as the direction too, so particles fly straight
            // outwards.
            FinishScalar(p, i, x, y, r * z, x, y, r * z);
        }
    }

    void ScalarMesh(ParticleSystemParticles& p, RandomGenerator& random, const ShapeModule& m,
                    const std::vector<Vector3f>& positions)
    {
        // The table must hold at least one triangle and the positions must come from the same
        // mesh, because the table's indices are used to read them.
        const size_t n = m.triangleTable.size();
        for (int i = 0; i < kParticles; ++i)
        {
            const float target = Range(0.0f, m.meshTotalArea, random.GetFloat());
            size_t t = 0;
            // Walks the running total of areas, so a triangle is chosen in proportion to its size.
            // With areas 3, 2 and 1 and a target of 4, the totals 3 and 5 stop it at the second.
            // The cost grows with the length of the table.
            for (float sum = 0.0f; t < n; ++t)
            {
                sum += m.triangleTable[t].area;
                if (sum >= target)
                    break;
            }
            // Rounding can leave the final sum just under the target; the last triangle is then
            // taken instead of reading past the end.
            t = t < n ? t : n - 1;
            float a = random.GetFloat(), b = random.GetFloat();
            // Two free draws cover a parallelogram; folding the far half back keeps the point
            // inside the triangle and evenly spread. Draws of 0.75 and 0.5 become 0.25 and 0.5,
            // leaving 0.25 for the third corner.
            if (a + b > 1.0f)
            {
                a = 1.0f - a;
                b = 1.0f - b;
            }
            const ShapeMeshTriangle& tri = m.triangleTable[t];
            const Vector3f pos = positions[tri.index[0]] * a + positions[tri.index[1]] * b +
                                 positions[tri.index[2]] * (1.0f - a - b);
            FinishScalar(p, i, pos.x, pos.y, pos.z, 0.0f, 0.0f, 1.0f);
        }
    }

    // The yardstick's loop: fn fills the particles once per iteration.
    template<class Fn>
    void RunScalar(benchmark::State& state, Fn&& fn)
    {
        ParticleSystemParticles& p = Particles();
        // Created once per run, outside the loop, so the sequence carries on and successive
        // iterations place particles differently.
        RandomGenerator random(11u);
        for (auto _ : state)
        {
            state.PauseTiming();
            ResetParticles(p);
            state.ResumeTiming();
            fn(p, random);
            benchmark::DoNotOptimize(p.position[0].data());
        }
        state.SetItemsProcessed(state.iterations() * kParticles);
    }

    // [SECTION] Cases
    void BM_ShapeConeFourLane(benchmark::State& state)
    {
        // The shape type is left at the module's default, and the scalar counterpart likewise
        // takes its angle and radius from a default module.
        ShapeModule m;
        Seed(m);
        m.alignToDirection = true;
        RunFourLane(state, m);
    }

    void BM_ShapeConeScalar(benchmark::State& state)
    {
        ShapeModule m;
        // The module is only a source of settings here and needs no seed, since the draws come
        // from RunScalar's generator.
        RunScalar(state, [&](ParticleSystemParticles& p, RandomGenerator& random) { ScalarCone(p, random, m); });
    }

    void BM_ShapeSphereFourLane(benchmark::State& state)
    {
        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeSphere;
        m.alignToDirection = true;
        RunFourLane(state, m);
    }

    void BM_ShapeSphereScalar(benchmark::State& state)
    {
        ShapeModule m;
        RunScalar(state, [&](ParticleSystemParticles& p, RandomGenerator& random) { ScalarSphere(p, random, m); });
    }

    void BM_ShapeMeshFourLane(benchmark::State& state)
    {
        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeMeshAsset;
        m.placementMode = ShapeModule::kPlacementTriangle;
        m.alignToDirection = true;
        m.m_Mesh = GridMesh();
        // Needs the mesh to be set first, and is paired with the release after the run. Both lie
        // outside the timed loop, so preparing the mesh data is not measured.
        m.AcquireMeshData(Matrix4x4f::identity);
        RunFourLane(state, m);
        m.ReleaseMeshData();
    }

    void BM_ShapeMeshScalar(benchmark::State& state)
    {
        ShapeModule m;
        m.type = ShapeModule::kShapeMeshAsset;
        m.m_Mesh = GridMesh();
        // ScalarMesh reads the triangle table and total area from the module, so the cache has to
        // be refreshed after the mesh is set and before the run.
        m.RefreshMeshCache();
        std::vector<Vector3f> positions(GridMesh()->GetVertexCount());
        GridMesh()->GetPositions(positions.data());
        RunScalar(state, [&](ParticleSystemParticles& p, RandomGenerator& random) { ScalarMesh(p, random, m, positions); });
    }

    std::vector<ShapeMeshTriangle> UnsortedRecords()
    {
        std::vector<ShapeMeshTriangle> records(kTriangles);
        RandomGenerator random(5u);
        // Only the area varies, as it is the only field the sort order looks at. The fixed seed
        // gives both sorts the same records.
        for (ShapeMeshTriangle& r : records)
            r = ShapeMeshTriangle{random.GetFloat() * 4.0f, {0, 1, 2}, 0};
        return records;
    }

    void BM_ShapeSortTrianglesByArea(benchmark::State& state)
    {
        const std::vector<ShapeMeshTriangle> source = UnsortedRecords();
        std::vector<ShapeMeshTriangle> work;
        for (auto _ : state)
        {
            // The fresh copy is timed here and in the std::sort case alike, so both results
            // include the same extra cost. It also ensures that each iteration starts from
            // unsorted records.
            work = source;
            SortTrianglesByArea(work.data(), work.size());
            benchmark::DoNotOptimize(work.data());
        }
    }

    void BM_ShapeSortStd(benchmark::State& state)
    {
        const std::vector<ShapeMeshTriangle> source = UnsortedRecords();
        std::vector<ShapeMeshTriangle> work;
        for (auto _ : state)
        {
            work = source;
            std::sort(work.begin(), work.end(),
                      [](const ShapeMeshTriangle& a, const ShapeMeshTriangle& b) { return a.area > b.area; });
            benchmark::DoNotOptimize(work.data());
        }
    }

    // Full passes over 100,000 particles are reported in milliseconds, the sorts of 10,000 records
    // in microseconds.
    BENCHMARK(BM_ShapeConeFourLane)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ShapeConeScalar)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ShapeSphereFourLane)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ShapeSphereScalar)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ShapeMeshFourLane)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ShapeMeshScalar)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ShapeSortTrianglesByArea)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ShapeSortStd)->Unit(benchmark::kMicrosecond);
}
