// The render-side module paths against plain loops doing the same work:
//   mesh writer  10,000 copies of a 24-vertex mesh (position, normal, colour, one texture set)
//                against a loop that transforms and copies the same vertices (aim: within 1.1x)
//   sort         IntroSort of 10,000 (index, key) pairs against std::sort (aim: within 1.2x)
//   trails       one trail step over 10,000 moving particles against a plain ring-buffer loop
//                (aim: within 1.2x)
//   sheet        UVModule::Apply over 100,000 particles on a curve against a per-particle loop
//                through MinMaxCurve::Evaluate (aim: at least 2x)
// Quick run: morva_particles_bench --benchmark_filter='Mesh|Sort|Trail|Sheet'

#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Rendering/MeshParticleVertices.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"

namespace particle_render_module_benchmarks
{
    // These counts size the fixtures and also scale SetItemsProcessed, so changing one keeps the
    // reported rates right while changing the load on both sides of a comparison.
    constexpr int kMeshCopies = 10000;
    constexpr int kMeshVertices = 24;
    constexpr int kSortPairs = 10000;
    constexpr int kTrailParticles = 10000;
    constexpr int kSheetParticles = 100000;

    // [SECTION] Mesh writer
    struct MeshScene
    {
        // Held as a raw pointer and never destroyed here. The channels below are opened from this
        // mesh's vertex data, so keep the mesh alive and unchanged for as long as they are read.
        Mesh* mesh;
        MeshParticleChannels channels;
        MeshParticleWriteSettings settings;
        ParticleSystemParticles particles;
        std::vector<MeshParticleTransform> transforms;
        // Output buffer counted in floats. Both mesh benchmarks overwrite it from the start on
        // each iteration.
        std::vector<float> out;

        // Builds the mesh first, then the channels and settings, then one transform and colour per
        // copy. The output size comes last because it depends on the settings.
        MeshScene()
        {
            mesh = static_cast<Mesh*>(
                Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            std::vector<Vector3f> positions(kMeshVertices), normals(kMeshVertices);
            std::vector<float> uv(2 * kMeshVertices);
            std::vector<ColorRGBA32> colors(kMeshVertices, ColorRGBA32(200, 220, 240, 255));
            for (int v = 0; v < kMeshVertices; ++v)
            {
                // The remainders give 24 different positions, since 3 x 5 x 7 = 105 is more than
                // 24. Vertex 10, for example, lands at (1, 0, 3).
                positions[v] = Vector3f((float)(v % 3), (float)(v % 5), (float)(v % 7));
                normals[v] = Vector3f(0, 1, 0);
                uv[2 * v] = (float)(v % 2);
                uv[2 * v + 1] = (float)(v % 4) * 0.25f;
            }
            mesh->SetVertices(positions.data(), kMeshVertices);
            mesh->SetNormals(normals.data(), kMeshVertices);
            mesh->SetColors32(colors.data(), kMeshVertices);
            mesh->SetUv(0, uv.data(), 2, kMeshVertices);
            // Opened only after the four Set calls, so that the channels describe vertex data that
            // already holds positions, normals, colours and coordinates.
            OpenMeshParticleChannels(mesh->GetVertexData(), channels);
            settings = MeshParticleWriteSettings{};
            // Together with the position, these choices give the layout the plain loop writes by
            // hand: 3 floats of position, 3 of normal, 1 slot of colour and 2 of coordinates, 9 in
            // all. Change them and that loop must change too.
            settings.normal = settings.color = true;
            settings.texCoordSets = 1;
            particles.Resize(kMeshCopies);
            transforms.resize(kMeshCopies);
            for (int i = 0; i < kMeshCopies; ++i)
            {
                // Each copy turns 0.01 radian further about z than the one before, so copy 100 is
                // turned by 1 radian (c about 0.54, s about 0.84).
                const float a = (float)i * 0.01f, c = cosf(a), s = sinf(a);
                MeshParticleTransform& t = transforms[i];
                // Stored column by column: the first three values are where the x axis goes, (c,
                // s, 0). The plain loop's indices 0, 3, 6 for the x output depend on this order.
                const float r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
                for (int k = 0; k < 9; ++k)
                {
                    t.rotation[k] = r[k];
                    // Only the matrix carries the half scale. The rotation stays pure, so a unit
                    // normal is still of unit length after it is turned.
                    t.matrix[k] = r[k] * 0.5f;
                }
                t.translation = t.center = Vector3f((float)i, 0, 0);
                particles.color[i] = ColorRGBA32(255, 128, 64, 255);
            }
            // The vertex size is in bytes, hence the division by 4 to get floats. The plain loop
            // needs at least 9 floats per vertex here, which makes 2,160,000 for the 240,000
            // vertices.
            out.resize((size_t)kMeshCopies * kMeshVertices * MeshParticleVertexSize(settings) / 4);
        }
    };

    // Built on the first call and then kept for the life of the process. Both mesh benchmarks call
    // it before their timed loop, so the set-up is not measured and both read the same input.
    MeshScene& GetMeshScene()
    {
        static MeshScene* s_Scene = new MeshScene();
        return *s_Scene;
    }

    void BM_MeshWriter(benchmark::State& state)
    {
        MeshScene& scene = GetMeshScene();
        for (auto _ : state)
        {
            // The cursor goes back to the start of the buffer on each iteration. Within one, every
            // call returns the place where the next copy must be written, so the copies are packed
            // without gaps and have to be written in order.
            float* cursor = scene.out.data();
            for (int i = 0; i < kMeshCopies; ++i)
                cursor = WriteMeshParticleVertices(scene.settings, scene.channels, scene.transforms[i], scene.particles,
                                                   (size_t)i, scene.particles.color[i], nullptr, cursor);
            benchmark::DoNotOptimize(cursor);
        }
        // An item is one vertex, not one copy, in both mesh benchmarks, so their rates can be
        // compared directly.
        state.SetItemsProcessed(state.iterations() * kMeshCopies * kMeshVertices);
    }

    // The same vertices by a plain loop: transform the position and normal, multiply the
    // colour, copy the coordinates.
    void BM_MeshPlainLoop(benchmark::State& state)
    {
        MeshScene& scene = GetMeshScene();
        const MeshParticleChannels& c = scene.channels;
        for (auto _ : state)
        {
            float* out = scene.out.data();
            for (int i = 0; i < kMeshCopies; ++i)
            {
                const MeshParticleTransform& t = scene.transforms[i];
                const ColorRGBA32 pc = scene.particles.color[i];
                for (int v = 0; v < kMeshVertices; ++v)
                {
                    // The stride is added before the cast to float, so the attributes may be
                    // interleaved or stored apart; the loop does not depend on either.
                    const float* p = reinterpret_cast<const float*>(c.position + v * c.positionStride);
                    const float* n = reinterpret_cast<const float*>(c.normal + v * c.normalStride);
                    const uint8_t* mc = c.color + v * c.colorStride;
                    const float* uv = reinterpret_cast<const float*>(c.texCoord[0] + v * c.texCoordStride[0]);
                    const float* m = t.matrix;
                    const float* r = t.rotation;
                    // Column-major product: each output row takes every third element, then adds
                    // the translation. With the half scale, a vertex at x = 2 in copy 0 comes out
                    // at x = 1.
                    out[0] = m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + t.translation.x;
                    out[1] = m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + t.translation.y;
                    out[2] = m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + t.translation.z;
                    // Normals take the rotation alone, without scale or translation, and so need
                    // no normalising afterwards.
                    out[3] = r[0] * n[0] + r[3] * n[1] + r[6] * n[2];
                    out[4] = r[1] * n[0] + r[4] * n[1] + r[7] * n[2];
                    out[5] = r[2] * n[0] + r[5] * n[1] + r[8] * n[2];
                    // Adding 1 before the shift makes a mesh value of 255 an exact pass-through,
                    // as 255 + 1 = 256. For this scene red is 255 x 201 >> 8 = 200 and green is
                    // 128 x 221 >> 8 = 110. The 1u keeps the product unsigned and wide enough
                    // before it is cut to a byte.
                    const uint8_t col[4] = {(uint8_t)((pc.r * (mc[0] + 1u)) >> 8), (uint8_t)((pc.g * (mc[1] + 1u)) >> 8),
                                            (uint8_t)((pc.b * (mc[2] + 1u)) >> 8), (uint8_t)((pc.a * (mc[3] + 1u)) >> 8)};
                    // The four colour bytes fill one float slot bit for bit. Assigning them as a
                    // number would convert the value and destroy the bytes.
                    memcpy(out + 6, col, 4);
                    out[7] = uv[0];
                    out[8] = uv[1];
                    out += 9;
                }
            }
            benchmark::DoNotOptimize(out);
        }
        state.SetItemsProcessed(state.iterations() * kMeshCopies * kMeshVertices);
    }

    // [SECTION] Sort
    std::vector<ParticleSortKey> SortInput()
    {
        // The starting value is fixed, so each call returns the same keys and both sorts get
        // identical work. The index records where a pair stood before sorting.
        std::vector<ParticleSortKey> keys(kSortPairs);
        uint32_t s = 2024u;
        for (int i = 0; i < kSortPairs; ++i)
        {
            s = s * 1664525u + 1013904223u;
            // Unsigned arithmetic wraps by definition in the step above. Dropping the low 8 bits
            // leaves a 24-bit number, which a float holds exactly before the scaling; keys run
            // from 0 to about 16777.
            keys[i] = ParticleSortKey{(uint32_t)i, (float)(s >> 8) * 0.001f};
        }
        return keys;
    }

    void BM_IntroSort(benchmark::State& state)
    {
        const std::vector<ParticleSortKey> input = SortInput();
        std::vector<ParticleSortKey> keys;
        for (auto _ : state)
        {
            // The unsorted input is restored with the clock stopped. Without the copy, every
            // iteration after the first would sort data already in order.
            state.PauseTiming();
            keys = input;
            state.ResumeTiming();
            IntroSort(keys.data(), keys.data() + keys.size(), keys.size());
            benchmark::DoNotOptimize(keys.data());
        }
        state.SetItemsProcessed(state.iterations() * kSortPairs);
    }

    void BM_StdSort(benchmark::State& state)
    {
        const std::vector<ParticleSortKey> input = SortInput();
        std::vector<ParticleSortKey> keys;
        for (auto _ : state)
        {
            state.PauseTiming();
            keys = input;
            state.ResumeTiming();
            // Sorts with the particle system's own comparison, so that the order asked for is the
            // module's and not one made up here.
            std::sort(keys.begin(), keys.end(), ParticleSortKeyBefore);
            benchmark::DoNotOptimize(keys.data());
        }
        state.SetItemsProcessed(state.iterations() * kSortPairs);
    }

    // [SECTION] Trails
    struct TrailScene
    {
        ParticleSystem* system;

        TrailScene()
        {
            GameObject* go = CreateGameObjectWithComponents("Trails", "Transform", nullptr);
            system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
            system->Stop(false);
            system->RemoveFromManager();
            // World space, so the trail points are compared with positions that the benchmark
            // moves directly.
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            system->GetModules().trail.enabled = true;
            // With no minimum distance any movement is enough for a new point, which is the plain
            // ring's d * d <= 0 test.
            system->GetModules().trail.minVertexDistance = 0.0f;
            ParticleSystemParticles& p = system->GetParticles();
            p.Resize(kTrailParticles);
            for (int i = 0; i < kTrailParticles; ++i)
            {
                for (int axis = 0; axis < 3; ++axis)
                    p.position[axis][i] = (float)i;
                p.size[0][i] = 1.0f;
                // The age is a percentage, so 10 is a tenth of the lifetime, and an inverse
                // lifetime of 1 means one second. The benchmark never advances the age, so no
                // particle dies during a run.
                p.agePercent[i] = 10.0f;
                p.invStartLifetime[i] = 1.0f;
                p.randomSeed[i] = (uint32_t)i;
            }
            p.EnableTrails();
        }
    };

    // The scene outlives each run, so positions moved by one run of BM_TrailUpdate are where the
    // next one begins.
    TrailScene& GetTrailScene()
    {
        static TrailScene* s_Scene = new TrailScene();
        return *s_Scene;
    }

    // Each step the particles move on: a point each, the oldest retired once the ring is full.
    void BM_TrailUpdate(benchmark::State& state)
    {
        TrailScene& scene = GetTrailScene();
        ParticleSystemParticles& p = scene.system->GetParticles();
        ParticleSystemUpdateData data(*scene.system);
        // The same 0.02 the plain ring adds to its clock on each iteration.
        const float lanes[4] = {0.02f, 0.02f, 0.02f, 0.02f};
        const ParticleModulePass pass{data, p, 0, p.GetParticleCount(), lanes};
        for (auto _ : state)
        {
            // The move is inside the timed region on purpose of fairness: the plain ring moves its
            // particles in its own timed loop as well.
            for (int i = 0; i < kTrailParticles; ++i)
                p.position[0][i] += 1.0f;
            scene.system->GetModules().trail.Update(pass);
        }
        state.SetItemsProcessed(state.iterations() * kTrailParticles);
    }

    // The same upkeep by a plain ring per particle: retire by time, test the distance, append.
    void BM_TrailPlainRing(benchmark::State& state)
    {
        // One point is added every 0.02 and lives for 1, so about 50 are alive at once and 64
        // slots are enough to hold them.
        constexpr size_t kRing = 64;
        std::vector<ParticleTrailPoint> ring((size_t)kTrailParticles * kRing);
        // The head starts on the last slot so that the first append wraps to slot 0, where the
        // tail already is. The separate count tells an empty ring from a full one, which head and
        // tail alone cannot do.
        std::vector<size_t> head(kTrailParticles, kRing - 1), tail(kTrailParticles, 0), count(kTrailParticles, 0);
        std::vector<float> x(kTrailParticles), age(kTrailParticles, 10.0f), inv(kTrailParticles, 1.0f);
        std::vector<uint32_t> seeds(kTrailParticles);
        for (int i = 0; i < kTrailParticles; ++i)
        {
            x[i] = (float)i;
            seeds[i] = (uint32_t)i;
        }
        const MinMaxCurve lifetime;  // constant 1
        float time = 0.0f;
        for (auto _ : state)
        {
            time += 0.02f;
            for (int i = 0; i < kTrailParticles; ++i)
            {
                x[i] += 1.0f;
                // The percentage becomes 0 to 1 for the curve, and dividing by the inverse
                // lifetime multiplies by the lifetime. Here that gives 1 / 1 = 1.
                const float life = lifetime.Evaluate(age[i] * 0.01f, Random01FromSeed(seeds[i] + 0x34BBAB1Bu)) / inv[i];
                ParticleTrailPoint* r = ring.data() + (size_t)i * kRing;
                // w holds the time a point was added. Points are appended in time order, so the
                // loop can stop at the first one still alive. The count test must come first, or
                // an empty ring would read a stale slot.
                while (count[i] > 0 && time > r[tail[i]].w + life)
                {
                    tail[i] = (tail[i] + 1) % kRing;
                    --count[i];
                }
                if (Random01FromSeed(seeds[i] + 0x8ABFF360u) > 1.0f)
                    continue;
                // An empty ring has no previous point to measure from and always takes the new
                // one. Only x is compared, because y and z never change in this loop.
                if (count[i] > 0)
                {
                    const float d = x[i] - r[head[i]].x;
                    if (d * d <= 0.0f)
                        continue;
                }
                // The head moves before the write, so it always names the newest point, as the
                // distance test expects.
                head[i] = (head[i] + 1) % kRing;
                r[head[i]] = ParticleTrailPoint{x[i], (float)i, (float)i, time};
                // On a full ring the write has just replaced the oldest point, so the tail must
                // step on while the count stays. With head 63 and tail 0, the new point goes to
                // slot 0 and the tail becomes 1.
                if (count[i] < kRing)
                    ++count[i];
                else
                    tail[i] = (tail[i] + 1) % kRing;
            }
        }
        benchmark::DoNotOptimize(ring.data());
        state.SetItemsProcessed(state.iterations() * kTrailParticles);
    }

    // [SECTION] Texture sheet
    struct SheetScene
    {
        ParticleSystemParticles particles;
        UVModule uv;
        std::vector<float> positions;

        // The buffer has four floats more than there are particles; the plain loop fills only the
        // first 100,000.
        SheetScene() : positions(kSheetParticles + 4)
        {
            particles.Resize(kSheetParticles);
            for (int i = 0; i < kSheetParticles; ++i)
            {
                // Ages run from 0 to 100 percent inclusive and then repeat, so neighbouring
                // particles read different places on the curve.
                particles.agePercent[i] = (float)(i % 101);
                // The cast comes before the multiplication so that it wraps as unsigned instead of
                // overflowing an int. The multiplier is odd, so different particles keep different
                // seeds.
                particles.randomSeed[i] = (uint32_t)i * 2654435761u;
            }
            uv.enabled = true;
            uv.tilesX = uv.tilesY = 4;
            uv.cycles = 2.0f;
        }
    };

    SheetScene& GetSheetScene()
    {
        static SheetScene* s_Scene = new SheetScene();
        return *s_Scene;
    }

    void BM_SheetApply(benchmark::State& state)
    {
        SheetScene& scene = GetSheetScene();
        for (auto _ : state)
        {
            scene.uv.Apply(scene.particles, scene.positions.data());
            benchmark::DoNotOptimize(scene.positions.data());
        }
        state.SetItemsProcessed(state.iterations() * kSheetParticles);
    }

    void BM_SheetPlainLoop(benchmark::State& state)
    {
        SheetScene& scene = GetSheetScene();
        const UVModule& uv = scene.uv;
        const ParticleSystemParticles& p = scene.particles;
        for (auto _ : state)
        {
            for (int i = 0; i < kSheetParticles; ++i)
            {
                // The start frame is read at time 0, so it does not change as the particle ages;
                // only the frame curve below follows the age. The different seed offsets give the
                // two curves separate random draws.
                const float s = uv.startFrame.Evaluate(0.0f, Random01FromSeed(p.randomSeed[i] + 0x56B3DBB0u));
                const float f = uv.frameOverTime.Evaluate(p.agePercent[i] * 0.01f,
                                                          Random01FromSeed(p.randomSeed[i] + 0x13740583u));
                const float v = s + uv.cycles * f;
                // Keeps only the fraction, so the result is a place in the sheet from 0 up to 1. A
                // start of 0 and a curve value of 0.8 over 2 cycles give 1.6, stored as 0.6;
                // floorf also brings negative values into range.
                scene.positions[i] = v - floorf(v);
            }
            benchmark::DoNotOptimize(scene.positions.data());
        }
        state.SetItemsProcessed(state.iterations() * kSheetParticles);
    }

    // Each module path is registered next to its yardstick so that the pair appears together in
    // the report. The unit affects only how times are printed.
    BENCHMARK(BM_MeshWriter)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_MeshPlainLoop)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_IntroSort)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_StdSort)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_TrailUpdate)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_TrailPlainRing)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_SheetApply)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_SheetPlainLoop)->Unit(benchmark::kMicrosecond);
}
