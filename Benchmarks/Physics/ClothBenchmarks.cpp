// Cloth: the cloth scene's step of a 1000-particle sheet (40 × 25, pinned on
// its first row) at solver frequency 120 over a 60 Hz frame, beside a plain loop doing the
// same work over plain arrays: the same Verlet integration, the fabric's own distance
// constraints (the same pairs and rest lengths, phase by phase), tethers and pins, as many
// sub-steps.

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
    // 40 * 25 gives the 1000 particles. A particle's index is row * 40 + column, which the
    // triangles and the plain loop's tethers both rely on.
    const int kSheetColumns = 40, kSheetRows = 25;
    const float kSolverFrequency = 120.0f, kFrame = 1.0f / 60.0f;

    struct SheetPlan
    {
        std::vector<physicskit::ClothParticle> particles;
        std::vector<uint16_t> triangles;
    };

    SheetPlan MakeSheet()
    {
        SheetPlan plan;
        for (int y = 0; y < kSheetRows; ++y)
            for (int x = 0; x < kSheetColumns; ++x)
                plan.particles.push_back({Vector3f(x * 0.025f, 0.0f, -y * 0.025f), y == 0 ? 0.0f : 1.0f});
        for (int y = 0; y + 1 < kSheetRows; ++y)
            for (int x = 0; x + 1 < kSheetColumns; ++x)
            {
                // The first quad has corners 0, 1, 40 and 41 and becomes the triangles 0, 40, 1
                // and 1, 40, 41. The whole sheet has 39 * 24 * 2 = 1872 of them, and the highest
                // index, 999, fits the 16-bit type.
                const uint16_t a = (uint16_t)(y * kSheetColumns + x), b = (uint16_t)(a + 1);
                const uint16_t c = (uint16_t)(a + kSheetColumns), d = (uint16_t)(c + 1);
                plan.triangles.insert(plan.triangles.end(), {a, c, b, b, c, d});
            }
        return plan;
    }

    void BM_ClothSceneStep1000(benchmark::State& state)
    {
        physicskit::Physics* physics = GetPhysicsKitState().physics;
        if (physics == nullptr)
        {
            state.SkipWithError("no physics kit");
            return;
        }
        physicskit::RegisterCloth(*physics);
        const SheetPlan plan = MakeSheet();
        physicskit::ClothMeshDesc desc;
        // Positions and inverse weights are read from the same interleaved particle array, each
        // with the particle size as its stride. The descriptor holds pointers into the plan, so
        // the plan must stay alive and unchanged while the fabric is cooked.
        desc.points = {(uint32_t)plan.particles.size(), sizeof(physicskit::ClothParticle), &plan.particles[0].pos};
        desc.invMasses = {(uint32_t)plan.particles.size(), sizeof(physicskit::ClothParticle), &plan.particles[0].invWeight};
        // The count is in triangles, and the stride of 6 bytes is three 16-bit indices. The index
        // flag below has to agree with that width.
        desc.triangles = {(uint32_t)(plan.triangles.size() / 3), 6, plan.triangles.data()};
        desc.flags = physicskit::kMesh16BitIndices;
        physicskit::ClothFabric* fabric = physicskit::CookClothFabric(desc, Vector3f(0, -1, 0), true);
        physicskit::Cloth* cloth = physicskit::CreateCloth(physicskit::Pose::Identity(), *fabric, plan.particles.data(), 0);
        cloth->setSolverFrequency(kSolverFrequency);
        cloth->setTetherConfig(physicskit::ClothTetherConfig{1.0f, 1.0f});
        physicskit::ClothScene* scene = physicskit::CreateClothScene(nullptr);
        scene->setGravity(Vector3f(0, -9.81f, 0));
        scene->addActor(*cloth);
        int frame = 0;
        for (auto _ : state)
        {
            // Before every 120th step, which is every two simulated seconds, the particles go back
            // to the starting sheet with the timer paused. The plain loop rewinds at the same
            // counts, so both sides step through the same stretch of motion.
            if (++frame % 120 == 0)
            {
                state.PauseTiming();
                cloth->setParticles(plan.particles.data(), nullptr);
                state.ResumeTiming();
            }
            scene->simulate(kFrame, nullptr);
            scene->fetchResults(true);
        }
        state.counters["particles"] = (double)plan.particles.size();
        uint32_t constraints = 0;
        // Summed over every phase, so the counter can be held against the plain loop's own count
        // to see that both solve the same set.
        for (uint32_t phase = 0; phase < physicskit::kClothPhaseCount; ++phase)
            constraints += fabric->getNbConstraints((physicskit::ClothPhaseType)phase);
        state.counters["constraints"] = (double)constraints;
        // Released in the reverse order of use: the scene refers to the cloth, and the cloth was
        // made from the fabric.
        scene->release();
        cloth->release();
        fabric->release();
    }

    // Serves two purposes. For a distance constraint, a and b are equal partners and rest is the
    // length to restore; for a tether, a is the free particle, b its pinned anchor and rest the
    // longest distance allowed.
    struct PlainConstraint
    {
        uint32_t a, b;
        float rest;
    };

    void BM_PlainLoopStep1000(benchmark::State& state)
    {
        const SheetPlan plan = MakeSheet();
        // Equal current and previous positions mean zero starting velocity, since the integration
        // takes velocity from their difference.
        std::vector<physicskit::ClothParticle> current = plan.particles, previous = plan.particles;
        // The fabric's constraints, in its phase order.
        physicskit::ClothMeshDesc desc;
        desc.points = {(uint32_t)plan.particles.size(), sizeof(physicskit::ClothParticle), &plan.particles[0].pos};
        desc.invMasses = {(uint32_t)plan.particles.size(), sizeof(physicskit::ClothParticle), &plan.particles[0].invWeight};
        desc.triangles = {(uint32_t)(plan.triangles.size() / 3), 6, plan.triangles.data()};
        desc.flags = physicskit::kMesh16BitIndices;
        // Cooked with the same descriptor, direction and flag as in the cloth scene's benchmark,
        // so the constraints correspond.
        physicskit::ClothFabric* fabric = physicskit::CookClothFabric(desc, Vector3f(0, -1, 0), true);
        if (fabric == nullptr)
        {
            state.SkipWithError("no fabric");
            return;
        }
        std::vector<PlainConstraint> constraints;
        // The order affects the result: each constraint works on positions already corrected by
        // the ones before it.
        for (physicskit::ClothPhaseType phase : {physicskit::kClothPhaseVertical, physicskit::kClothPhaseHorizontal,
                                                 physicskit::kClothPhaseShearing, physicskit::kClothPhaseBending})
        {
            const uint32_t n = fabric->getNbConstraints(phase);
            std::vector<uint32_t> indices(n * 2);
            std::vector<float> rest(n);
            fabric->getConstraints(phase, indices.data(), rest.data(), n);
            for (uint32_t i = 0; i < n; ++i)
                constraints.push_back({indices[i * 2], indices[i * 2 + 1], rest[i]});
        }
        fabric->release();
        std::vector<PlainConstraint> tethers;
        // Starts at the second row, as the first is pinned. The anchor is the pinned particle of
        // the same column: particle 85 is in row 2, column 5, so it hangs from particle 5 with a
        // limit of 2 * 0.025 = 0.05 m.
        for (uint32_t i = kSheetColumns; i < (uint32_t)current.size(); ++i)
        {
            const uint32_t anchor = i % kSheetColumns;
            const Vector3f d = plan.particles[i].pos - plan.particles[anchor].pos;
            tethers.push_back({i, anchor, sqrtf(Dot(d, d))});
        }
        // 1/60 * 120 is 2 sub-steps. Adding a half before the cast rounds to nearest, so a product
        // slightly under 2 is not cut down to 1.
        const uint32_t steps = (uint32_t)(kFrame * kSolverFrequency + 0.5f);
        const float h = kFrame / (float)steps;
        // The displacement gravity adds in one sub-step. Multiplying by h squared once here keeps
        // the time step out of the inner loop.
        const Vector3f g = Vector3f(0, -9.81f, 0) * (h * h);
        int frame = 0;
        for (auto _ : state)
        {
            if (++frame % 120 == 0)
            {
                state.PauseTiming();
                current = previous = plan.particles;
                state.ResumeTiming();
            }
            for (uint32_t s = 0; s < steps; ++s)
            {
                for (size_t i = 0; i < current.size(); ++i)
                    if (current[i].invWeight > 0.0f)
                    {
                        const Vector3f x = current[i].pos;
                        // Verlet step: the last displacement is repeated and gravity's share
                        // added. The old position is saved in x first, because it must become the
                        // previous one after current has been overwritten.
                        current[i].pos = x + (x - previous[i].pos) + g;
                        previous[i].pos = x;
                    }
                for (const PlainConstraint& c : constraints)
                {
                    physicskit::ClothParticle& a = current[c.a];
                    physicskit::ClothParticle& b = current[c.b];
                    const float w = a.invWeight + b.invWeight;
                    const Vector3f d = b.pos - a.pos;
                    const float length = sqrtf(Dot(d, d));
                    // Two pinned ends, as along the first row, give a weight sum of 0, and
                    // coinciding particles give no direction; either would divide by zero below.
                    if (w <= 0.0f || length <= 1e-12f)
                        continue;
                    // Splits the error by inverse weight. For a rest length of 0.025 stretched to
                    // 0.035 between two free particles, each end moves 0.005 inwards; with one end
                    // pinned, the other moves the whole 0.01.
                    const Vector3f k = d * ((length - c.rest) / (length * w));
                    a.pos = a.pos + k * a.invWeight;
                    b.pos = b.pos - k * b.invWeight;
                }
                for (const PlainConstraint& t : tethers)
                {
                    const Vector3f d = current[t.a].pos - current[t.b].pos;
                    const float length = sqrtf(Dot(d, d));
                    // A tether only limits stretch, so a shorter distance is left alone. Just the
                    // free end moves, straight back to the limit. Tethers run after the distance
                    // constraints and so have the last word in a sub-step.
                    if (length > t.rest)
                        current[t.a].pos = current[t.a].pos - d * ((length - t.rest) / length);
                }
            }
            // Makes the positions count as used, so the optimiser cannot drop the solver loop.
            benchmark::DoNotOptimize(current.data());
        }
        state.counters["constraints"] = (double)constraints.size();
    }
}

BENCHMARK(BM_ClothSceneStep1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopStep1000)->Unit(benchmark::kMicrosecond);
