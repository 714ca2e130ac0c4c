// The 2D ray query: Physics2DManager::Raycast of 1,000 rays through a grid of 10,000 static
// box colliders, every hit gathered and sorted (a results array of 128), against plain
// b2World::RayCast of the same rays on the same world with a callback that gathers every
// fixture it reports into a vector (aim: within 1.5x).
// Quick run: morva_physics2d_bench --benchmark_filter=Query

#include <benchmark/benchmark.h>

#include <vector>

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Queries/Physics2DQueries.h"

namespace query_benchmarks
{
    constexpr int kGridSide = 100;      // 100 x 100 static boxes
    constexpr float kSpacing = 2.0f;
    constexpr int kRays = 1000;
    constexpr int kMaxHits = 128;

    struct RayCase
    {
        Vector2f origin;
        Vector2f direction;
        float distance;
    };

    // Built once: the benchmarks read the same world.
    const std::vector<RayCase>& Scene()
    {
        static std::vector<RayCase> s_Rays;
        if (!s_Rays.empty())
            return s_Rays;
        for (int i = 0; i < kGridSide * kGridSide; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Box", "Transform", nullptr);
            go->QueryComponent<Transform>()->SetPosition(
                Vector3f(kSpacing * (float)(i % kGridSide), kSpacing * (float)(i / kGridSide), 0.0f));
            static_cast<BoxCollider2D*>(AddComponent(*go, TypeOf<BoxCollider2D>()))->SetSize(Vector2f(1.0f, 1.0f));
        }
        // Rays across the grid at spread heights and slight slopes, from outside it.
        const float width = kSpacing * (float)kGridSide;
        for (int i = 0; i < kRays; ++i)
        {
            const float y = width * (float)i / (float)kRays;
            const float slope = 0.1f * (float)((i % 7) - 3);
            s_Rays.push_back(RayCase{Vector2f(-5.0f, y), Vector2f(1.0f, slope), width + 10.0f});
        }
        return s_Rays;
    }

    void BM_QueryRaycast(benchmark::State& state)
    {
        const std::vector<RayCase>& rays = Scene();
        Physics2DManager& manager = *GetPhysics2DManager();
        ContactFilter2D filter;
        RaycastHit2D hits[kMaxHits];
        int64_t total = 0;
        for (auto _ : state)
            for (const RayCase& ray : rays)
                total += manager.Raycast(ray.origin, ray.direction, ray.distance, filter, hits, kMaxHits);
        benchmark::DoNotOptimize(total);
        state.SetItemsProcessed(state.iterations() * kRays);
        state.counters["hits/ray"] = (double)total / (double)(state.iterations() * kRays);
    }

    struct GatherAll : b2RayCastCallback
    {
        std::vector<b2Fixture*> fixtures;
        float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override
        {
            fixtures.push_back(fixture);
            return 1.0f;
        }
    };

    void BM_QueryPlainWorldRayCast(benchmark::State& state)
    {
        const std::vector<RayCase>& rays = Scene();
        b2World& world = *Physics2DState::Get()->GetWorld();
        GatherAll gather;
        int64_t total = 0;
        for (auto _ : state)
            for (const RayCase& ray : rays)
            {
                gather.fixtures.clear();
                b2Vec2 d(ray.direction.x, ray.direction.y);
                d.Normalize();
                const b2Vec2 p1(ray.origin.x, ray.origin.y);
                world.RayCast(&gather, p1, p1 + ray.distance * d);
                total += (int64_t)gather.fixtures.size();
            }
        benchmark::DoNotOptimize(total);
        state.SetItemsProcessed(state.iterations() * kRays);
        state.counters["hits/ray"] = (double)total / (double)(state.iterations() * kRays);
    }

    BENCHMARK(BM_QueryRaycast)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_QueryPlainWorldRayCast)->Unit(benchmark::kMillisecond);
}
