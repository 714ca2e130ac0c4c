// The 2D fixed step: Physics2DManager::Simulate over 1,000 and 5,000 dynamic boxes and
// circles dropped onto a ground, each a Rigidbody2D on a game object, against the same
// scene in a world of its own stepped by plain b2World::Step followed by a plain copy of
// every body's pose into an array (aim: within 1.15x). Both run the same fixed number of
// steps from a freshly built scene, so they simulate the same motion (falling, stacking,
// falling asleep).
// Quick run: morva_physics2d_bench --benchmark_filter=World

#include <benchmark/benchmark.h>

#include <math.h>

#include <memory>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
    constexpr int kSteps = 300;
    constexpr float kStep = 0.02f;

    // Body i of the scene: its start and whether it is a box.
    b2Vec2 StartOf(int i)
    {
        const int columns = 100;
        return b2Vec2(-55.0f + 1.1f * (float)(i % columns), 1.0f + 1.1f * (float)(i / columns));
    }
    bool IsBox(int i) { return (i & 1) == 0; }

    void AddSceneShape(b2Body& body, int i)
    {
        PhysicsShapeDef2D def;
        if (IsBox(i))
        {
            const b2Vec2 box[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            CreatePolygonShape2D(body, box, 4, 0.0f, def);
        }
        else
            CreateCircleShape2D(body, b2Vec2(0.0f, 0.0f), 0.5f, def);
    }

    void AddGround(b2Body& ground)
    {
        const b2Vec2 floor[] = {{-60.0f, -1.0f}, {60.0f, -1.0f}, {60.0f, 0.0f}, {-60.0f, 0.0f}};
        CreatePolygonShape2D(ground, floor, 4, 0.0f, PhysicsShapeDef2D());
        const b2Vec2 left[] = {{-61.0f, 0.0f}, {-60.0f, 0.0f}, {-60.0f, 200.0f}, {-61.0f, 200.0f}};
        CreatePolygonShape2D(ground, left, 4, 0.0f, PhysicsShapeDef2D());
        const b2Vec2 right[] = {{60.0f, 0.0f}, {61.0f, 0.0f}, {61.0f, 200.0f}, {60.0f, 200.0f}};
        CreatePolygonShape2D(ground, right, 4, 0.0f, PhysicsShapeDef2D());
    }

    struct PlainPose
    {
        float x, y, z;
        float qx, qy, qz, qw;
    };

    void BM_WorldSimulate(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        Physics2DManager& manager = *GetPhysics2DManager();
        for (auto _ : state)
        {
            state.PauseTiming();
            // A fresh world, as the plain scene gets.
            Physics2DState::ResetWorldIfEmpty(0);
            b2Body* ground = Physics2DState::Get()->GetGroundBody();
            std::vector<GameObject*> objects;
            objects.reserve((size_t)count);
            AddGround(*ground);
            for (int i = 0; i < count; ++i)
            {
                GameObject* go = CreateGameObjectWithComponents("Body", "Transform", nullptr);
                const b2Vec2 at = StartOf(i);
                go->QueryComponent<Transform>()->SetPosition(Vector3f(at.x, at.y, 0.0f));
                Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(*go, TypeOf<Rigidbody2D>()));
                AddSceneShape(*body->GetBody(), i);
                body->RecalculateMass();
                objects.push_back(go);
            }
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                manager.Simulate();
            state.PauseTiming();
            for (GameObject* go : objects)
                DestroyObjectImmediate(go);
            while (b2Fixture* fixture = ground->GetFixtureList())
                DestroyShape2D(GetShapeOfFixture(*fixture));
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kSteps * count);
    }

    void BM_WorldPlainStep(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        for (auto _ : state)
        {
            state.PauseTiming();
            std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
            b2BodyDef groundDef;
            AddGround(*world->CreateBody(&groundDef));
            std::vector<b2Body*> bodies;
            std::vector<PlainPose> poses((size_t)count);
            for (int i = 0; i < count; ++i)
            {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                def.position = StartOf(i);
                def.angularDamping = 0.05f;
                b2Body* body = world->CreateBody(&def);
                AddSceneShape(*body, i);
                bodies.push_back(body);
            }
            // The mass the rigid bodies give their bodies (mass 1, the shapes' inertia shape).
            for (int i = 0; i < count; ++i)
            {
                const ShapeMass2D unit = ShapeComputeMass(*bodies[(size_t)i]->GetFixtureList()->GetShape(), 1.0f);
                b2MassData data{1.0f, unit.center, unit.inertia / unit.mass};
                bodies[(size_t)i]->SetMassData(&data);
            }
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
            {
                world->Step(kStep, 8, 3);
                for (size_t i = 0; i < bodies.size(); ++i)
                {
                    const b2Body& body = *bodies[i];
                    if (!body.IsAwake())
                        continue;
                    const b2Vec2 p = body.GetPosition();
                    const float half = 0.5f * body.GetAngle();
                    poses[i] = PlainPose{p.x, p.y, 0.0f, 0.0f, 0.0f, sinf(half), cosf(half)};
                }
            }
            benchmark::DoNotOptimize(poses.data());
            state.PauseTiming();
            for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
                while (b2Fixture* fixture = body->GetFixtureList())
                    DestroyShape2D(GetShapeOfFixture(*fixture));
            world.reset();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kSteps * count);
    }

    BENCHMARK(BM_WorldSimulate)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);
    BENCHMARK(BM_WorldPlainStep)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

    // The player's order: the module, then the object model (whose class hooks make the
    // world), then the settings and the time manager in their slots.
    void StartPhysics2DWorld()
    {
        InitializePhysics2DModule();
        StartObjectModel();
        Physics2DSettings* settings = static_cast<Physics2DSettings*>(
            Object::CreateInstanceOfType(TypeOf<Physics2DSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        settings->AwakeAfterLoad(0);
        SetGameManager(kPhysics2DSettingsSlot, settings);
        TimeManager* time = static_cast<TimeManager*>(
            Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->ResetClocks(true);
        SetGameManager(kTimeManagerSlot, time);
    }
}

MORVA_BENCHMARK_MAIN_AFTER(StartPhysics2DWorld())
