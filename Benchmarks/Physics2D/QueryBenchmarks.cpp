// The 2D ray query: Physics2DManager::Raycast of 1,000 rays through a grid of 10,000 static
// box colliders, every hit gathered and sorted (a results array of 128), against plain
// b2World::RayCast of the same rays on the same world with a callback that gathers every
// fixture it reports into a vector (aim: within 1.5x).
// The particle query: IntersectParticles of 10,000 particles (radius 0.05, one step each)
// among 1,000 static boxes, against a per-particle loop of b2World::RayCast from start to
// end keeping the nearest fixture (aim: at least 2x faster). Its world lies far from the grid.
// Quick run: morva_physics2d_bench --benchmark_filter=Query

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Math/Random.h"

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Queries/ParticleQueries2D.h"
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

    // The grid and its rays, made for one benchmark run and gone with it: bodies left in the
    // world would stand in the way of the world benchmarks' scene.
    struct RayScene
    {
        std::vector<GameObject*> boxes;
        std::vector<RayCase> rays;

        RayScene()
        {
            boxes.reserve((size_t)(kGridSide * kGridSide));
            for (int i = 0; i < kGridSide * kGridSide; ++i)
            {
                GameObject* go = CreateGameObjectWithComponents("Box", "Transform", nullptr);
                go->QueryComponent<Transform>()->SetPosition(
                    Vector3f(kSpacing * (float)(i % kGridSide), kSpacing * (float)(i / kGridSide), 0.0f));
                static_cast<BoxCollider2D*>(AddComponent(*go, TypeOf<BoxCollider2D>()))->SetSize(Vector2f(1.0f, 1.0f));
                boxes.push_back(go);
            }
            // Rays across the grid at spread heights and slight slopes, from outside it.
            const float width = kSpacing * (float)kGridSide;
            for (int i = 0; i < kRays; ++i)
            {
                const float y = width * (float)i / (float)kRays;
                const float slope = 0.1f * (float)((i % 7) - 3);
                rays.push_back(RayCase{Vector2f(-5.0f, y), Vector2f(1.0f, slope), width + 10.0f});
            }
        }
        ~RayScene()
        {
            for (GameObject* go : boxes)
                DestroyObjectImmediate(go);
        }
        RayScene(const RayScene&) = delete;
        RayScene& operator=(const RayScene&) = delete;
    };

    void BM_QueryRaycast(benchmark::State& state)
    {
        const RayScene scene;
        const std::vector<RayCase>& rays = scene.rays;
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
        const RayScene scene;
        const std::vector<RayCase>& rays = scene.rays;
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

    // [SECTION] The particle query
    constexpr int kParticleColliderColumns = 40;  // 40 x 25 boxes
    constexpr int kParticleColliderRows = 25;
    constexpr int kParticles = 10000;
    constexpr float kParticleOffset = 10000.0f;  // away from the ray grid
    constexpr float kParticleRadius = 0.05f;

    // The posts and the particles, made for one benchmark run and gone with it.
    struct ParticleScene
    {
        std::vector<GameObject*> posts;
        std::vector<ParticleQueryBlock2D> blocks;

        ParticleScene()
        {
            posts.reserve((size_t)(kParticleColliderColumns * kParticleColliderRows));
            for (int i = 0; i < kParticleColliderColumns * kParticleColliderRows; ++i)
            {
                GameObject* go = CreateGameObjectWithComponents("Post", "Transform", nullptr);
                go->QueryComponent<Transform>()->SetPosition(Vector3f(kParticleOffset + kSpacing * (float)(i % kParticleColliderColumns),
                                                                      kSpacing * (float)(i / kParticleColliderColumns), 0.0f));
                static_cast<BoxCollider2D*>(AddComponent(*go, TypeOf<BoxCollider2D>()))->SetSize(Vector2f(0.5f, 0.5f));
                posts.push_back(go);
            }
            // Particles over the whole field, each moving up to 0.3 units in its step.
            RandomGenerator random(7);
            blocks.resize(kParticles / 4);
            for (int i = 0; i < kParticles; ++i)
            {
                ParticleQueryBlock2D& block = blocks[i / 4];
                const int lane = i % 4;
                const float x = kParticleOffset - 1.0f + random.GetFloat() * kSpacing * (float)kParticleColliderColumns;
                const float y = -1.0f + random.GetFloat() * kSpacing * (float)kParticleColliderRows;
                block.index[lane] = i;
                block.startX[lane] = x;
                block.startY[lane] = y;
                block.startZ[lane] = 0.0f;
                block.endX[lane] = x + 0.3f * (random.GetFloat() - 0.5f) * 2.0f;
                block.endY[lane] = y + 0.3f * (random.GetFloat() - 0.5f) * 2.0f;
                block.endZ[lane] = 0.0f;
                block.radius[lane] = kParticleRadius;
                block.result[lane] = 0;
            }
        }
        ~ParticleScene()
        {
            for (GameObject* go : posts)
                DestroyObjectImmediate(go);
        }
        ParticleScene(const ParticleScene&) = delete;
        ParticleScene& operator=(const ParticleScene&) = delete;
    };

    void BM_QueryIntersectParticles(benchmark::State& state)
    {
        const ParticleScene scene;
        Physics2DManager& manager = *GetPhysics2DManager();
        dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)> collisions;
        int64_t total = 0;
        for (auto _ : state)
        {
            collisions.clear();
            manager.IntersectParticles(scene.blocks.data(), (int)scene.blocks.size(), kParticles, collisions, ~0u,
                                       kParticleColliderColumns * kParticleColliderRows);
            total += (int64_t)collisions.size();
        }
        benchmark::DoNotOptimize(total);
        state.SetItemsProcessed(state.iterations() * kParticles);
        state.counters["hits"] = (double)total / (double)state.iterations();
    }

    struct KeepNearest : b2RayCastCallback
    {
        b2Fixture* fixture = nullptr;
        b2Vec2 point;
        b2Vec2 normal;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override
        {
            fixture = f;
            point = p;
            normal = n;
            return fraction;
        }
    };

    void BM_QueryParticlesPlainRayCasts(benchmark::State& state)
    {
        const ParticleScene scene;
        b2World& world = *Physics2DState::Get()->GetWorld();
        int64_t total = 0;
        for (auto _ : state)
            for (const ParticleQueryBlock2D& block : scene.blocks)
                for (int lane = 0; lane < kParticleQueryLanes; ++lane)
                {
                    KeepNearest nearest;
                    const b2Vec2 p1(block.startX[lane], block.startY[lane]);
                    const b2Vec2 p2(block.endX[lane], block.endY[lane]);
                    if ((p2 - p1).LengthSquared() > kQueryMinRayLengthSquared)
                        world.RayCast(&nearest, p1, p2);
                    total += nearest.fixture != nullptr;
                }
        benchmark::DoNotOptimize(total);
        state.SetItemsProcessed(state.iterations() * kParticles);
        state.counters["hits"] = (double)total / (double)state.iterations();
    }

    BENCHMARK(BM_QueryIntersectParticles)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_QueryParticlesPlainRayCasts)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_QueryRaycast)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_QueryPlainWorldRayCast)->Unit(benchmark::kMillisecond);
}
