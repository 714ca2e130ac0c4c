// The particle geometry job's hot path:
//   billboards  the billboard job over 100,000 particles (default 36-byte vertices) against a
//               plain scalar loop writing the same quads (aim: at least 2x) and against a
//               memcpy of the same bytes (aim: within 4x)
// Quick run: morva_particles_bench --benchmark_filter=Billboard

#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"

namespace particle_geometry_benchmarks
{
    // Builds one scene of hand-filled particles and times three ways of filling its output buffer:
    // the engine's job, a scalar loop and a plain copy. The scene is created on first use, ahead
    // of the timed loop, and then shared, so the particle data must stay unchanged between
    // benchmarks. The job path allocates, fills, runs and frees a job block in each iteration, and
    // that overhead is part of its time. All three report the same byte count, which makes their
    // rates comparable.
    constexpr int kBillboardParticles = 100000;
    // 100,000 particles * 4 corners * 36 bytes = 14,400,000 bytes.
    constexpr size_t kBillboardBytes = (size_t)kBillboardParticles * 4 * 36;

    struct BillboardScene
    {
        ParticleSystem* system;
        ParticleSystemRenderer* renderer;
        std::vector<uint8_t> out;
        BillboardScene() : out(kBillboardBytes)
        {
            GameObject* go = CreateGameObjectWithComponents("Billboards", "Transform", nullptr);
            system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
            // Stopped and taken off the manager before the arrays are filled by hand, since the
            // benchmarks rely on these values staying put.
            system->Stop(false);
            system->RemoveFromManager();
            // World simulation and unit scale let the scalar loop use the stored positions and
            // sizes directly; with other settings the two would no longer write the same quads.
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            system->GetState().emitterScale = Vector3f(1, 1, 1);
            // Not added by name above, so it has to arrive together with the particle system;
            // UpdateVertexFormat dereferences it unchecked.
            renderer = go->QueryComponent<ParticleSystemRenderer>();
            ParticleSystemParticles& p = system->GetParticles();
            p.Resize(kBillboardParticles);
            for (int i = 0; i < kBillboardParticles; ++i)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Particle 100 gives 100 % 97 = 3, so x and y are 0.3 and z is -19.7. Over all
                    // particles z runs from -20 to about -10.4.
                    p.position[axis][i] = (float)(i % 97) * 0.1f - (axis == 2 ? 20.0f : 0.0f);
                    p.velocity[axis][i] = 0.0f;
                    p.animatedVelocity[axis][i] = 0.0f;
                }
                p.size[0][i] = 0.5f;
                p.rotation[2][i] = (float)(i % 13) * 0.1f;
                p.color[i] = ColorRGBA32(255, 128, 64, 255);
                p.agePercent[i] = 50.0f;
                p.randomSeed[i] = (uint32_t)i;
                p.invStartLifetime[i] = 1.0f;
            }
            UpdateVertexFormat(*renderer);
        }
    };

    BillboardScene& GetBillboardScene()
    {
        // Held by a pointer that is not deleted, so no destructor of the scene runs at process
        // exit.
        static BillboardScene* s_Scene = new BillboardScene();
        return *s_Scene;
    }

    void BM_BillboardJob(benchmark::State& state)
    {
        BillboardScene& scene = GetBillboardScene();
        ParticleCameraInfo camera;
        camera.worldToCamera = Matrix4x4f::identity;
        camera.velocity = Vector3f(0, 0, 0);
        camera.orthographic = false;
        camera.nearClip = 0.3f;
        camera.viewWidth = 0.4f;
        for (auto _ : state)
        {
            ParticleGeometryJobBlock* block = AllocateGeometryJobBlock(1);
            ParticleGeometryJob& job = block->Jobs()[0];
            // The reference is counted before the job receives the pointer, once for each block
            // allocated in the loop.
            scene.system->GetParticles().AddReference();
            job.particles = &scene.system->GetParticles();
            job.modules = &scene.system->GetModules();
            CopyRenderSettings(job, *scene.renderer);
            SetupGeometryJob(*scene.renderer, *scene.system, camera, job);
            // 400,000 vertices of 36 bytes fill the buffer to its last byte, so a larger count or
            // stride needs a larger kBillboardBytes.
            block->Requests()[0] =
                DynamicVBOGeometryJobInstruction{scene.out.data(), nullptr, 4 * kBillboardParticles, 0, 36, 0};
            // Called directly on this thread, so the work is finished when the block is freed.
            // Both calls take the address of the first request, not the block.
            ParticleGeometryJobFunc(&block->Requests()[0]);
            FreeGeometryJobBlock(block->Requests());
            benchmark::DoNotOptimize(scene.out.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kBillboardBytes);
    }

    // The same quads one particle at a time: world position, rotated corners, camera-facing
    // normal, colour and corner texture coordinates, no size limits.
    void BM_BillboardScalarLoop(benchmark::State& state)
    {
        BillboardScene& scene = GetBillboardScene();
        const ParticleSystemParticles& p = scene.system->GetParticles();
        // Listed in the same corner order as cx and cy below: (-h, h) pairs with (0, 1), then
        // clockwise round the quad.
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (auto _ : state)
        {
            uint8_t* w = scene.out.data();
            for (int i = 0; i < kBillboardParticles; ++i)
            {
                const float c = cosf(p.rotation[2][i]), s = sinf(p.rotation[2][i]);
                const float h = p.size[0][i] * 0.5f;
                const float cx[4] = {-h, h, h, -h}, cy[4] = {h, h, -h, -h};
                for (int k = 0; k < 4; ++k)
                {
                    // A positive angle turns the quad clockwise with x right and y up. Particle 1
                    // has position 0.1, angle 0.1 and h 0.25, so corner 0 lands at about (-0.124,
                    // 0.374). The fixed normal (0, 0, 1) fits only because the job's camera is the
                    // identity.
                    const float v[9] = {p.position[0][i] + c * cx[k] + s * cy[k], p.position[1][i] - s * cx[k] + c * cy[k],
                                        p.position[2][i], 0.0f, 0.0f, 1.0f};
                    // The first six floats are position and normal. Colour follows at byte 24 and
                    // texture coordinates at 28, which adds up to the 36-byte step.
                    memcpy(w, v, 24);
                    memcpy(w + 24, &p.color[i], 4);
                    memcpy(w + 28, uv[k], 8);
                    w += 36;
                }
            }
            benchmark::DoNotOptimize(scene.out.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kBillboardBytes);
    }

    void BM_BillboardMemcpy(benchmark::State& state)
    {
        BillboardScene& scene = GetBillboardScene();
        // Static, so the library's repeated calls of this function reuse one buffer instead of
        // filling 14.4 MB each time.
        static std::vector<uint8_t> source(kBillboardBytes, 7);
        for (auto _ : state)
        {
            memcpy(scene.out.data(), source.data(), kBillboardBytes);
            benchmark::DoNotOptimize(scene.out.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kBillboardBytes);
    }

    BENCHMARK(BM_BillboardJob)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_BillboardScalarLoop)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_BillboardMemcpy)->Unit(benchmark::kMicrosecond);
}
