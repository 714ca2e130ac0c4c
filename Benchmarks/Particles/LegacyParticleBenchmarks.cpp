// The legacy particle components' hot paths, for a full emitter of 16,250 particles:
//   animate   ParticleAnimator::AnimateParticles (colour ramp, random force, damping, axis
//             turn, move, growth, bounds) against a plain loop of the same arithmetic over the
//             same array (aim: within 1.3x)
//   emit      EllipsoidParticleEmitter spawning the whole array in one call against a plain
//             loop drawing and placing the same values (aim: within 1.3x)
//   quads     ParticleRenderer::GenerateParticleQuads, camera-facing in world space, against a
//             plain loop writing the same four vertices (aim: within 1.3x)
// Quick run: morva_particles_bench --benchmark_filter=Legacy

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"

namespace legacy_particle_benchmarks
{
    // Times three per-particle passes of the legacy components and, next to each, a hand-written
    // loop of the same arithmetic, so a component's overhead shows as the ratio within a pair. The
    // animate and quads benchmarks work on the array that Fill builds, while the emit pair creates
    // its particles inside the timed loop. Each benchmark counts kCount items per iteration, which
    // makes the rates within a pair comparable per particle. A setting changed on one side of a
    // pair has to be changed on the other too.
    constexpr float kStep = 1e-6f;  // nothing dies during a run
    const size_t kCount = kMaxLegacyParticles;

    void Fill(dynamic_array<Particle>& particles)
    {
        particles.resize_without_fill(0);
        for (size_t i = 0; i < kCount; ++i)
        {
            Particle p{};
            p.position = Vector3f((float)(i % 100), (float)(i % 37), (float)(i % 11));
            p.velocity = Vector3f(1.0f, 2.0f, -1.0f);
            p.size = 0.5f;
            // Energies run from 1,000,000 down to 983,751. Floats of this size are 0.0625 apart,
            // so subtracting a step of 1e-6 rounds back to the same value and the plain loop keeps
            // its full count however many iterations run.
            p.energy = 1e6f - (float)i;
            p.startEnergy = 1e6f;
            p.color = ColorRGBA32(255, 255, 255, 255);
            particles.push_back(p);
        }
    }

    ParticleAnimator* MakeAnimator()
    {
        GameObject* go = CreateGameObjectWithComponents("animated", "Transform", nullptr);
        AddComponent(*go, TypeOf<EllipsoidParticleEmitter>());
        ParticleAnimator* animator = static_cast<ParticleAnimator*>(AddComponent(*go, TypeOf<ParticleAnimator>()));
        animator->force = Vector3f(0.0f, -9.8f, 0.0f);
        animator->rndForce = Vector3f(1.0f, 1.0f, 1.0f);
        animator->damping = 0.9f;
        // The plain loop writes this growth as the base 1.1, that is 1 plus sizeGrow, and repeats
        // the other settings by hand.
        animator->sizeGrow = 0.1f;
        animator->worldRotationAxis = Vector3f(0.0f, 1.0f, 0.0f);
        return animator;
    }

    void LegacyAnimate(benchmark::State& state)
    {
        ParticleAnimator* animator = MakeAnimator();
        dynamic_array<Particle> particles(kMemTempAlloc);
        Fill(particles);
        ParticleFrameInfo info;
        info.worldSpace = true;
        for (auto _ : state)
        {
            animator->AnimateParticles(particles, info, kStep);
            benchmark::DoNotOptimize(particles.data());
        }
        state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kCount);
    }

    void LegacyAnimatePlainLoop(benchmark::State& state)
    {
        std::vector<Particle> particles;
        dynamic_array<Particle> filled(kMemTempAlloc);
        Fill(filled);
        particles.assign(filled.begin(), filled.end());
        RandomGenerator random(2);
        uint32_t ramp[5] = {0x0AFFFFFFu, 0xB4FFFFFFu, 0xFFFFFFFFu, 0xB4FFFFFFu, 0x0AFFFFFFu};
        // Settings the compiler cannot fold, as the component's are.
        Vector3f force(0.0f, -9.8f, 0.0f), rndForce(1.0f, 1.0f, 1.0f), axis(0.0f, 1.0f, 0.0f);
        float dampingSetting = 0.9f, growSetting = 1.1f;
        benchmark::DoNotOptimize(ramp);
        benchmark::DoNotOptimize(force);
        benchmark::DoNotOptimize(rndForce);
        benchmark::DoNotOptimize(axis);
        benchmark::DoNotOptimize(dampingSetting);
        benchmark::DoNotOptimize(growSetting);
        ParticleFrameInfo info;
        for (auto _ : state)
        {
            const float dt = kStep;
            const Vector3f forceStep = force * dt;
            const Vector3f randomStep = rndForce * dt;
            // The power of dt ties damping and growth to elapsed time: two steps of dt multiply to
            // the same factor as one step of 2 * dt.
            const float damping = powf(dampingSetting, dt), grow = powf(growSetting, dt);
            const Vector3f turn = axis * dt;
            // Starts the bounds afresh, or they would still cover positions from earlier
            // iterations.
            info.ResetBounds();
            for (size_t i = 0; i < particles.size();)
            {
                Particle& p = particles[i];
                p.energy -= dt;
                if (p.energy <= 0.0f)
                {
                    // The last particle fills the gap, and i is not advanced because the moved
                    // particle still needs its step. If the dead particle is itself the last, the
                    // copy is onto itself and the pop ends the loop.
                    p = particles.back();
                    particles.pop_back();
                    continue;
                }
                // Scales the remaining share of life to 0..4, so a fresh particle reads the end of
                // the ramp and a dying one its start. Full energy would give 4 and make ramp[k +
                // 1] read past the five keys; the cap holds k at 3. Half energy gives d = 2, so k
                // = 2 with weight 0.
                float d = fminf(p.energy * 4.0f / p.startEnergy, 3.99999f);
                const int k = (int)d;
                const uint32_t w = (uint32_t)((d - (float)k) * 255.0f + 0.5f);
                const uint32_t a = ramp[k], b = ramp[k + 1];
                // Blends two bytes in one multiply: the mask leaves eight free bits above each for
                // the product, and the last mask clears what spills between them.
                const uint32_t low = ((a & 0x00FF00FFu) + ((w * ((b & 0x00FF00FFu) - (a & 0x00FF00FFu))) >> 8)) & 0x00FF00FFu;
                // The other two bytes are shifted down before the multiply, so the product lands
                // back in their place without a final shift. Between the first two keys at weight
                // 128 the top byte becomes 10 + 170 * 128 / 256 = 95.
                const uint32_t high = ((a & 0xFF00FF00u) + w * (((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8))) & 0xFF00FF00u;
                p.color = ColorRGBA32(low | high);
                Vector3f v;
                // Only the old velocity is damped; the force is added in full. The factor 1 - 2 *
                // draw turns 0 into 1 and 0.5 into 0, so the random push goes both ways.
                v.x = forceStep.x + damping * p.velocity.x + randomStep.x * (1.0f - 2.0f * random.GetFloat());
                v.y = forceStep.y + damping * p.velocity.y + randomStep.y * (1.0f - 2.0f * random.GetFloat());
                v.z = forceStep.z + damping * p.velocity.z + randomStep.z * (1.0f - 2.0f * random.GetFloat());
                // Adds the cross product as a first-order turn about the axis, close to a true
                // rotation while dt is small.
                v = v + Cross(turn, v);
                p.velocity = v;
                p.position = p.position + v * dt;
                p.size *= grow;
                info.Encapsulate(p.position);
                p.rotation += p.angularVelocity * dt;
                ++i;
            }
            benchmark::DoNotOptimize(particles.data());
        }
        state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kCount);
    }

    void LegacyEmit(benchmark::State& state)
    {
        GameObject* go = CreateGameObjectWithComponents("emitting", "Transform", nullptr);
        EllipsoidParticleEmitter* e = static_cast<EllipsoidParticleEmitter*>(AddComponent(*go, TypeOf<EllipsoidParticleEmitter>()));
        e->rndVelocity = Vector3f(1.0f, 1.0f, 1.0f);
        e->tangentVelocity = Vector3f(0.5f, 0.5f, 0.5f);
        e->GetParticles().reserve(kCount);
        for (auto _ : state)
        {
            // Without the clear the next Emit would meet an array that already holds particles.
            e->ClearParticles();
            e->Emit((uint32_t)kCount, 60.0f);
            benchmark::DoNotOptimize(e->GetParticles().data());
        }
        state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kCount);
    }

    void LegacyEmitPlainLoop(benchmark::State& state)
    {
        std::vector<Particle> particles(kCount);
        RandomGenerator random(3);
        const float dt = 1.0f / 60.0f;
        // Settings the compiler cannot fold, as the component's are.
        Vector3f rnd(1.0f, 1.0f, 1.0f), tangent(0.5f, 0.5f, 0.5f), ellipsoid(1.0f, 1.0f, 1.0f), from(0.0f, 0.0f, 0.0f);
        float energySetting = 3.0f, sizeSetting = 0.1f, minRange = 0.0f, spin = 0.0f;
        benchmark::DoNotOptimize(rnd);
        benchmark::DoNotOptimize(tangent);
        benchmark::DoNotOptimize(ellipsoid);
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(energySetting);
        benchmark::DoNotOptimize(sizeSetting);
        benchmark::DoNotOptimize(minRange);
        benchmark::DoNotOptimize(spin);
        // Blends from b at f = 0 to a at f = 1. With equal ends the result is that value, but a
        // random number is still drawn.
        const auto range = [&](float a, float b) {
            const float f = random.GetFloat();
            return a * f + b * (1.0f - f);
        };
        // Gives the zero vector for lengths up to 1e-5, so a point at the centre does not divide
        // by zero.
        const auto direction = [](const Vector3f& v, float length) {
            return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
        };
        ParticleFrameInfo info;
        for (auto _ : state)
        {
            for (Particle& p : particles)
            {
                const float energy = range(energySetting, energySetting);
                p.startEnergy = energy;
                // Starts dt + 0.001 above startEnergy (about 3.0177 for 3), so one step of dt
                // still leaves 0.001 over.
                p.energy = energy + dt + 0.001f;
                const float travel = range(0.0f, dt);
                p.position = from + from * travel + from * random.GetFloat();
                float z = 1.0f - 2.0f * random.GetFloat();
                float angle = range(0.0f, 6.2831855f);
                // Height z and the angle pick a direction evenly over the sphere, and the cube
                // root spreads the points evenly through its volume: a value of 1/8 gives radius
                // 0.5, and half the radius holds 1/8 of the volume.
                float radius = powf(range(minRange, 1.0f), 0.33333334f);
                float s = sqrtf(1.0f - z * z);
                const Vector3f point(s * cosf(angle) * ellipsoid.x * radius, s * sinf(angle) * ellipsoid.y * radius,
                                     z * ellipsoid.z * radius);
                p.position = p.position + point;
                z = 1.0f - 2.0f * random.GetFloat();
                angle = range(0.0f, 6.2831855f);
                radius = powf(random.GetFloat(), 0.33333334f);
                s = sqrtf(1.0f - z * z);
                p.velocity = Vector3f(s * cosf(angle) * radius * rnd.x, s * sinf(angle) * radius * rnd.y, z * radius * rnd.z);
                // (z, 0, -x) is perpendicular to the point, so tangent.x is a speed around the y
                // axis: the point (0.3, 0, 0.4) gets (0.4, 0, -0.3) from the setting 0.5.
                p.velocity = p.velocity + direction(Vector3f(point.z, 0, -point.x), sqrtf(point.x * point.x + point.z * point.z)) * tangent.x +
                             direction(Vector3f(point.x, 0, -point.y), sqrtf(point.x * point.x + point.y * point.y)) * tangent.y +
                             direction(point, sqrtf(Dot(point, point))) * tangent.z;
                p.rotation = 0.0f;
                p.angularVelocity = (spin + spin * (1.0f - 2.0f * random.GetFloat())) / 360.0f * 2.0f * 3.1415927f;
                p.color = ColorRGBA32(255, 255, 255, 255);
                p.size = range(sizeSetting, sizeSetting);
                info.Encapsulate(p.position);
            }
            benchmark::DoNotOptimize(particles.data());
        }
        state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kCount);
    }

    ParticleRenderData QuadData()
    {
        ParticleRenderData data{};
        data.emitterMatrix = Matrix4x4f::identity;
        data.cameraMatrix = Matrix4x4f::identity;
        // Fill puts z between 0 and 10, so the view depth runs from -200 to -190, and with a
        // depthSizeScale of -0.5 the depth term adds 95 to 100 to the size limit.
        data.cameraMatrix.Get(2, 3) = -200.0f;
        data.cameraRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        data.depthSizeScale = -0.5f;
        data.mode = ParticleRenderer::kCameraFacing;
        data.worldSpace = true;
        return data;
    }

    void LegacyQuads(benchmark::State& state)
    {
        dynamic_array<Particle> particles(kMemTempAlloc);
        Fill(particles);
        std::vector<LegacyParticleVertex> out(kCount * 4);
        const ParticleRenderData data = QuadData();
        for (auto _ : state)
        {
            ParticleRenderer::GenerateParticleQuads(out.data(), data, particles.data(), (int)kCount, nullptr, 0);
            benchmark::DoNotOptimize(out.data());
            // Makes the compiler treat the vertices as visible outside the loop, or it could drop
            // stores that nothing here reads.
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)kCount);
    }

    void LegacyQuadsPlainLoop(benchmark::State& state)
    {
        dynamic_array<Particle> particles(kMemTempAlloc);
        Fill(particles);
        std::vector<LegacyParticleVertex> out(kCount * 4);
        const ParticleRenderData data = QuadData();
        // With the identity camera rotation the quad's axes are simply the world x and y axes.
        const Vector3f right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f), normal(0.0f, 0.0f, 1.0f);
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (auto _ : state)
        {
            for (size_t i = 0; i < kCount; ++i)
            {
                const Particle& p = particles[i];
                const float depth = p.position.z + data.cameraMatrix.Get(2, 3);
                // Half the edge length, as each corner lies h from the centre along both axes: a
                // size of 0.5 puts the corners 0.25 away.
                const float h = fminf(data.constantSizeLimit + data.depthSizeScale * depth, p.size) * 0.5f;
                const Vector3f a = right * h, b = up * h;
                LegacyParticleVertex* v = &out[i * 4];
                // The corners go top left, top right, bottom right, bottom left, in step with the
                // rows of uv.
                v[0].position = p.position - a + b;
                v[1].position = p.position + a + b;
                v[2].position = p.position + a - b;
                v[3].position = p.position - a - b;
                for (int k = 0; k < 4; ++k)
                {
                    v[k].normal = normal;
                    v[k].color = p.color;
                    v[k].u = uv[k][0];
                    v[k].v = uv[k][1];
                }
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)kCount);
    }

    BENCHMARK(LegacyAnimate);
    BENCHMARK(LegacyAnimatePlainLoop);
    BENCHMARK(LegacyEmit);
    BENCHMARK(LegacyEmitPlainLoop);
    BENCHMARK(LegacyQuads);
    BENCHMARK(LegacyQuadsPlainLoop);
}
