// The motion modules' passes:
//   step        one simulation step of velocity (curves on all three axes), force, limit
//               velocity and rotation over 100,000 particles, against a plain scalar loop of
//               the same formulas over the same arrays (aim: at least 2x)
//   closed form the velocity, force and rotation closed-form passes over 10,000 particles of
//               a 2 s life at its end, against stepping the same particles through their
//               life at 1/60 s (the four passes and the move per step; aim: at least 10x)
// Quick run: morva_particles_bench --benchmark_filter=Motion

#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace particle_motion_benchmarks
{
    // Times the velocity, force, limit and rotation modules by calling their passes directly, on
    // systems that are first stopped and removed from their manager. The step pair runs ModuleStep
    // and ScalarStep over one shared system of 100,000 particles. The closed-form pair shares a
    // second system, refills it with the timer paused, and then reaches the same age either with
    // one call per module or with 119 rounds of ModuleStep and Integrate. ScalarStep is written
    // for exactly the settings MakeMotionSystem makes, so the two have to change together.
    constexpr int kStepParticles = 100000;
    constexpr int kClosedFormParticles = 10000;
    constexpr float kStep = 1.0f / 60.0f;
    constexpr float kLifetime = 2.0f;
    constexpr int kLifeSteps = 119;  // the last step before the particle's end

    ParticleSystem* MakeMotionSystem(const char* name)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
        system->Stop(false);
        system->RemoveFromManager();
        system->GetReadOnlyState().autoRandomSeed = false;
        ParticleSystemModules& m = system->GetModules();
        m.emission.enabled = false;
        m.velocity.enabled = true;
        // ScalarStep reads only the maximum curve of each axis, so another curve mode here needs
        // matching code there.
        m.velocity.x.Reset(kMinMaxCurveCurve, 2.0f);
        m.velocity.y.Reset(kMinMaxCurveCurve, -1.0f);
        m.velocity.z.Reset(kMinMaxCurveCurve, 0.5f);
        m.force.enabled = true;
        // ScalarStep adds force on axis 1 alone, so a force on x or z would make the pair differ.
        m.force.y.SetConstant(-9.81f);
        m.clampVelocity.enabled = true;
        m.clampVelocity.magnitude.SetConstant(3.0f);
        m.clampVelocity.dampen = 0.5f;
        m.rotation.enabled = true;
        // FillMotion and both step functions write rotationalSpeed[2], so this has to come before
        // the first fill.
        system->GetParticles().EnableRotationalSpeed();
        return system;
    }

    void FillMotion(ParticleSystemParticles& p, int count, float age)
    {
        p.Resize((size_t)count);
        // Also fills the lanes that pad the count to a multiple of four (5 becomes 8), so a pass
        // working on four at a time finds set values there.
        for (size_t i = 0; i < RoundUpToMultipleOf4((size_t)count); ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p.position[axis].data()[i] = 0.0f;
                // Half steps from -2.5 to 2.5: i = 1 on axis 0 gives 31 % 11 = 9, so 2.0.
                p.velocity[axis].data()[i] = (float)((i * 31 + axis * 7) % 11) * 0.5f - 2.5f;
                p.animatedVelocity[axis].data()[i] = 0.0f;
            }
            p.rotation[2].data()[i] = 0.0f;
            p.rotationalSpeed[2].data()[i] = 0.0f;
            // A negative age asks for a spread over 0 to 99.99 percent (i = 1 gives 79.19, i = 2
            // gives 58.38); other values are given to all particles alike.
            p.agePercent.data()[i] = age < 0.0f ? (float)((i * 7919) % 10000) * 0.01f : age;
            p.invStartLifetime.data()[i] = 1.0f / kLifetime;
            // The product wraps, and as the factor is odd, different particles still get different
            // seeds.
            p.randomSeed.data()[i] = (uint32_t)i * 2654435761u;
        }
    }

    // The four per-step passes as the core runs them, with the step's animated part cleared.
    void ModuleStep(ParticleSystem& system, ParticleSystemUpdateData& data, const float* lanes, const float* randomize)
    {
        ParticleSystemParticles& p = system.GetParticles();
        ParticleSystemModules& m = system.GetModules();
        const size_t count = p.GetParticleCount();
        for (int axis = 0; axis < 3; ++axis)
            memset(p.animatedVelocity[axis].data(), 0, RoundUpToMultipleOf4(count) * sizeof(float));
        memset(p.rotationalSpeed[2].data(), 0, RoundUpToMultipleOf4(count) * sizeof(float));
        const ParticleModulePass pass{data, p, 0, count, lanes};
        m.rotation.Update(pass, randomize);
        m.velocity.Update(pass);
        m.force.Update(pass);
        // The limit comes last because it acts on the speed with the force and the curve velocity
        // already in. The closed-form system has it switched off.
        if (m.clampVelocity.enabled)
            m.clampVelocity.Update(pass);
    }

    // The same formulas one particle at a time.
    void ScalarStep(ParticleSystem& system, float dt, float randomize)
    {
        ParticleSystemParticles& p = system.GetParticles();
        const ParticleSystemModules& m = system.GetModules();
        const OptimizedPolynomialCurve* curves[3] = {&m.velocity.x.GetOptimizedMaxCurve(), &m.velocity.y.GetOptimizedMaxCurve(),
                                                     &m.velocity.z.GetOptimizedMaxCurve()};
        const float force = m.force.y.GetScalar();
        const float limit = m.clampVelocity.magnitude.GetScalar();
        // Makes dampen a share per 1/30 s whatever the step: at dt = 1/60 the exponent is 0.5, so
        // a dampen of 0.5 gives 1 - 0.7071 = 0.2929.
        const float factor = 1.0f - powf(1.0f - m.clampVelocity.dampen, dt * 30.0f);
        const float spin = m.rotation.curve.GetScalar();
        const size_t count = p.GetParticleCount();
        for (size_t i = 0; i < count; ++i)
        {
            const float t = p.agePercent[i] * 0.01f;
            // The seed and its offset stay the same, so a particle turns the same way in each
            // step.
            const float sign = Random01FromSeed(p.randomSeed[i] + kParticleRandomRotationSign) > randomize ? 1.0f : -1.0f;
            p.rotationalSpeed[2][i] = sign * spin;
            float total[3];
            for (int axis = 0; axis < 3; ++axis)
            {
                p.animatedVelocity[axis][i] = curves[axis]->Evaluate(t);
                if (axis == 1)
                    p.velocity[axis][i] += force * dt;
                total[axis] = p.velocity[axis][i] + p.animatedVelocity[axis][i];
            }
            const float speed = sqrtf(total[0] * total[0] + total[1] * total[1] + total[2] * total[2]);
            // Only the excess over the limit shrinks: speed 5 with limit 3 goes to 5 - 2 * 0.2929
            // = 4.414.
            const float limited = speed > limit ? speed + (limit - speed) * factor : speed;
            // A particle almost at rest gets scale 0, which avoids a division by zero speed.
            const float scale = speed * speed > 1e-5f ? limited / speed : 0.0f;
            // The limit applies to the total, but velocity holds only the part without the curve,
            // so that part is taken off again; otherwise the next step would add it a second time.
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] = total[axis] * scale - p.animatedVelocity[axis][i];
        }
    }

    // Builds and fills the system on first use. Both step benchmarks then go on from the same
    // arrays, which are not refilled between iterations.
    ParticleSystem* GetStepSystem()
    {
        static ParticleSystem* s_System = nullptr;
        if (s_System == nullptr)
        {
            s_System = MakeMotionSystem("MotionStep");
            FillMotion(s_System->GetParticles(), kStepParticles, -1.0f);
        }
        return s_System;
    }

    void BM_MotionStep(benchmark::State& state)
    {
        ParticleSystem* system = GetStepSystem();
        ParticleSystemUpdateData data(*system);
        const float lanes[4] = {kStep, kStep, kStep, kStep};
        const float randomize[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        for (auto _ : state)
        {
            ModuleStep(*system, data, lanes, randomize);
            benchmark::DoNotOptimize(system->GetParticles().velocity[0].data());
        }
        state.SetItemsProcessed(state.iterations() * kStepParticles);
    }

    void BM_MotionStepScalarLoop(benchmark::State& state)
    {
        ParticleSystem* system = GetStepSystem();
        for (auto _ : state)
        {
            ScalarStep(*system, kStep, 0.5f);
            benchmark::DoNotOptimize(system->GetParticles().velocity[0].data());
        }
        state.SetItemsProcessed(state.iterations() * kStepParticles);
    }

    BENCHMARK(BM_MotionStep)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_MotionStepScalarLoop)->Unit(benchmark::kMicrosecond);

    // [SECTION] Closed form against stepping
    ParticleSystem* GetClosedFormSystem()
    {
        static ParticleSystem* s_System = nullptr;
        if (s_System == nullptr)
        {
            s_System = MakeMotionSystem("MotionClosedForm");
            // The closed form covers rotation, velocity and force, so the limit is off to make
            // ModuleStep run the same three.
            s_System->GetModules().clampVelocity.enabled = false;
        }
        return s_System;
    }

    void BM_MotionClosedForm(benchmark::State& state)
    {
        ParticleSystem* system = GetClosedFormSystem();
        ParticleSystemParticles& p = system->GetParticles();
        ParticleSystemModules& m = system->GetModules();
        ParticleSystemUpdateData data(*system);
        for (auto _ : state)
        {
            state.PauseTiming();
            // Sets the age at which the stepped life ends: 119 / 60 = 1.983 s of 2 s is 99.17
            // percent. The refill also puts positions and velocities back to their start.
            FillMotion(p, kClosedFormParticles, (float)kLifeSteps * kStep * 100.0f / kLifetime);
            state.ResumeTiming();
            m.rotation.UpdateProcedural(p, 0, p.GetParticleCount(), 0.5f);
            m.velocity.UpdateProcedural(data, p, 0, p.GetParticleCount());
            m.force.UpdateProcedural(data, p, 0, p.GetParticleCount());
            benchmark::DoNotOptimize(p.position[0].data());
        }
        state.SetItemsProcessed(state.iterations() * kClosedFormParticles);
    }

    void BM_MotionSteppedLife(benchmark::State& state)
    {
        ParticleSystem* system = GetClosedFormSystem();
        ParticleSystemParticles& p = system->GetParticles();
        ParticleSystemUpdateData data(*system);
        const float lanes[4] = {kStep, kStep, kStep, kStep};
        const float randomize[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        for (auto _ : state)
        {
            state.PauseTiming();
            FillMotion(p, kClosedFormParticles, 0.0f);
            state.ResumeTiming();
            for (int step = 0; step < kLifeSteps; ++step)
            {
                ModuleStep(*system, data, lanes, randomize);
                // Moves the particles by the velocities ModuleStep has just worked out, so it has
                // to follow that call.
                ParticleSystem::Integrate(data, p, 0, lanes, nullptr);
            }
            benchmark::DoNotOptimize(p.position[0].data());
        }
        // Counts a particle's whole life as one item, not each of its 119 steps, so the rate
        // compares directly with the closed form.
        state.SetItemsProcessed(state.iterations() * kClosedFormParticles);
    }

    BENCHMARK(BM_MotionClosedForm)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_MotionSteppedLife)->Unit(benchmark::kMicrosecond);
}
