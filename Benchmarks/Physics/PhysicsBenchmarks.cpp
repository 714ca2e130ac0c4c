// The engine's 3D physics beside Bullet alone on the same scenes: one fixed step of 100,
// 500 and 1000 stacked boxes and of a card table (52 cards and two dice), and one ray pick
// against 1000 colliders. The engine's side goes through game objects, colliders and
// bodies (its step includes the write-back to the transforms); Bullet's through a plain
// btDiscreteDynamicsWorld with the same shapes, margins, solver iterations, sleeping
// thresholds and gravity.
// Every 50 steps both scenes are put back (untimed), so the bodies never fall asleep.
// Meshes: convex cooking of 256- and 2000-vertex spheres beside Bullet's hull computer alone,
// and rays against a 10,000-triangle mesh collider beside btCollisionWorld::rayTest on a
// tree of the same triangles.

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsStep.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
    const float kStep = 0.02f;
    // 50 steps of 0.02 s, so one simulated second passes between resets.
    const int kResetEvery = 50;

    // A body of the scenes: a box of half extents at a position, resting until thrown.
    struct BodyPlan
    {
        Vector3f halfExtents;
        Vector3f position;
        Vector3f velocity;
        Vector3f angularVelocity;
        bool dynamic;
    };

    std::vector<BodyPlan> StackedBoxes(int count)
    {
        std::vector<BodyPlan> plans;
        // The ground comes first: a slab whose top lies at y = 0, so the lowest boxes, centred at
        // 0.5, rest exactly on it.
        plans.push_back({Vector3f(50, 0.5f, 50), Vector3f(0, -0.5f, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), false});
        const int columns = 10;
        // Rounds up so that ten columns hold every box: 100 boxes make stacks of 10, 1000 make
        // stacks of 100.
        const int height = (count + columns - 1) / columns;
        for (int i = 0; i < count; ++i)
        {
            // Boxes fill one column before the next is begun, and the columns stand in two rows of
            // five, 3 m apart. For 100 boxes, i = 27 is column 2, level 7, at (6, 7.5, 0). Levels
            // are one box height apart, so neighbours touch without overlapping.
            const int column = i / height;
            const int level = i % height;
            plans.push_back({Vector3f(0.5f, 0.5f, 0.5f), Vector3f((float)(column % 5) * 3.0f, 0.5f + (float)level * 1.0f,
                                                                   (float)(column / 5) * 3.0f),
                             Vector3f(0, 0, 0), Vector3f(0, 0, 0), true});
        }
        return plans;
    }

    std::vector<BodyPlan> CardTable()
    {
        std::vector<BodyPlan> plans;
        plans.push_back({Vector3f(1.0f, 0.05f, 0.6f), Vector3f(0, -0.05f, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), false});
        // Four hands of thirteen cards, each fanned in a slightly overlapping row.
        for (int hand = 0; hand < 4; ++hand)
            for (int card = 0; card < 13; ++card)
                plans.push_back({Vector3f(0.0315f, 0.0004f, 0.044f),
                                 Vector3f(-0.5f + 0.33f * (float)hand, 0.0004f + 0.0009f * (float)card,
                                          -0.3f + 0.04f * (float)card),
                                 Vector3f(0, 0, 0), Vector3f(0, 0, 0), true});
        // Two dice thrown across the table.
        plans.push_back({Vector3f(0.008f, 0.008f, 0.008f), Vector3f(0.2f, 0.2f, 0.3f), Vector3f(-1.5f, 0.5f, -0.8f),
                         Vector3f(7, 3, 5), true});
        plans.push_back({Vector3f(0.008f, 0.008f, 0.008f), Vector3f(0.25f, 0.2f, 0.35f), Vector3f(-1.4f, 0.6f, -0.9f),
                         Vector3f(-4, 6, 2), true});
        return plans;
    }

    // [SECTION] The engine's scene
    class EngineScene
    {
    public:
        explicit EngineScene(const std::vector<BodyPlan>& plans) : m_Plans(plans)
        {
            m_Manager = static_cast<PhysicsManager*>(
                Object::CreateInstanceOfType(TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // The manager is in its slot before the first game object is made. The destructor goes
            // the other way: objects first, then the slot, then the manager itself.
            SetGameManager(kPhysicsManagerSlot, m_Manager);
            m_Manager->AwakeAfterLoad(4);
            for (const BodyPlan& plan : plans)
            {
                GameObject* go = CreateGameObjectWithComponents("body", "Transform", "BoxCollider", nullptr);
                go->QueryTransform()->SetPosition(plan.position);
                // The collider takes full edge lengths, while the plan and Bullet's box shape use
                // half extents.
                go->QueryComponent<BoxCollider>()->SetSize(plan.halfExtents * 2.0f);
                if (plan.dynamic)
                    m_Bodies.push_back(static_cast<Rigidbody*>(AddComponentUnchecked(*go, TypeOf<Rigidbody>())));
                m_Objects.push_back(go);
            }
            // Creation has set only the positions; this gives the bodies their starting
            // velocities, such as those of the thrown dice.
            Reset();
        }
        ~EngineScene()
        {
            for (GameObject* go : m_Objects)
                DestroyObjectImmediate(go, true);
            SetGameManager(kPhysicsManagerSlot, nullptr);
            DeleteObjectInternal(m_Manager);
        }
        // Puts every dynamic body back to its planned position, without rotation and with its
        // planned velocities. The body index advances only on dynamic plans, which keeps it in
        // step with the order in which the constructor added them.
        void Reset()
        {
            size_t body = 0;
            for (const BodyPlan& plan : m_Plans)
            {
                if (!plan.dynamic)
                    continue;
                Rigidbody& rb = *m_Bodies[body++];
                rb.SetPosition(plan.position);
                rb.SetRotation(Quaternionf(0, 0, 0, 1));
                rb.SetVelocity(plan.velocity);
                rb.SetAngularVelocity(plan.angularVelocity);
            }
        }
        void Step() { SimulatePhysicsStep(kStep); }

    private:
        // A copy, because the scene outlives the list it is built from: the raycast benchmark
        // passes a temporary that is gone once the constructor returns.
        std::vector<BodyPlan> m_Plans;
        PhysicsManager* m_Manager;
        std::vector<GameObject*> m_Objects;
        std::vector<Rigidbody*> m_Bodies;
    };

    // [SECTION] Bullet alone
    class BulletScene
    {
    public:
        explicit BulletScene(const std::vector<BodyPlan>& plans) : m_Plans(plans)
        {
            m_Configuration = new btDefaultCollisionConfiguration();
            m_Dispatcher = new btCollisionDispatcher(m_Configuration);
            m_Broadphase = new btDbvtBroadphase();
            m_Solver = new btSequentialImpulseConstraintSolver();
            // The world only refers to these four helpers and does not own them, so they must
            // outlive it. The destructor therefore deletes the world before them.
            m_World = new btDiscreteDynamicsWorld(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
            m_World->setGravity(btVector3(0, -9.81f, 0));
            m_World->getSolverInfo().m_numIterations = 6;
            for (const BodyPlan& plan : plans)
            {
                btBoxShape* shape = new btBoxShape(btVector3(plan.halfExtents.x, plan.halfExtents.y, plan.halfExtents.z));
                const float smallest = fminf(plan.halfExtents.x, fminf(plan.halfExtents.y, plan.halfExtents.z));
                // A fifth of the smallest half extent, at most 0.04: a stacked box is held to
                // 0.04, a die gets 0.0016 and a card 0.00008. A fixed 0.04 would be a hundred
                // times a card's half thickness.
                shape->setMargin(fminf(0.2f * smallest, 0.04f));
                // Bullet treats a mass of 0 as a static body, whose inertia stays zero.
                const float mass = plan.dynamic ? 1.0f : 0.0f;
                btVector3 inertia(0, 0, 0);
                if (plan.dynamic)
                    shape->calculateLocalInertia(mass, inertia);
                // Without a motion state, Bullet keeps the transform in the body alone, so the
                // starting position has to be set in the construction info.
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
                info.m_startWorldTransform.setOrigin(btVector3(plan.position.x, plan.position.y, plan.position.z));
                btRigidBody* body = new btRigidBody(info);
                // The engine's bodies sleep below a kinetic energy per mass of 0.005.
                body->setSleepingThresholds(sqrtf(2.0f * 0.005f), sqrtf(2.0f * 0.005f));
                m_World->addRigidBody(body);
                m_Shapes.push_back(shape);
                // Static bodies are kept here too, so body i belongs to plan i, unlike in
                // EngineScene.
                m_Bodies.push_back(body);
            }
            Reset();
        }
        ~BulletScene()
        {
            // Bodies leave the world before they are deleted, as it holds plain pointers to them.
            // The shapes follow, since a body does not own its shape.
            for (btRigidBody* body : m_Bodies)
            {
                m_World->removeRigidBody(body);
                delete body;
            }
            for (btBoxShape* shape : m_Shapes)
                delete shape;
            delete m_World;
            delete m_Solver;
            delete m_Broadphase;
            delete m_Dispatcher;
            delete m_Configuration;
        }
        // Besides position and velocity this clears the rotation, through the identity transform.
        // The forced activate wakes a body and sets its rest timer to zero; with one simulated
        // second between resets, the timer stays below the two seconds Bullet waits by default.
        void Reset()
        {
            for (size_t i = 0; i < m_Plans.size(); ++i)
            {
                const BodyPlan& plan = m_Plans[i];
                if (!plan.dynamic)
                    continue;
                btRigidBody& body = *m_Bodies[i];
                btTransform t;
                t.setIdentity();
                t.setOrigin(btVector3(plan.position.x, plan.position.y, plan.position.z));
                body.setCenterOfMassTransform(t);
                body.setLinearVelocity(btVector3(plan.velocity.x, plan.velocity.y, plan.velocity.z));
                body.setAngularVelocity(btVector3(plan.angularVelocity.x, plan.angularVelocity.y, plan.angularVelocity.z));
                body.activate(true);
            }
        }
        // With zero sub-steps allowed, Bullet advances by exactly the time given, in a single
        // step. Otherwise it would accumulate time and might interpolate, and a call could stand
        // for no step or for several.
        void Step() { m_World->stepSimulation(kStep, 0, kStep); }
        btDiscreteDynamicsWorld& World() { return *m_World; }

    private:
        std::vector<BodyPlan> m_Plans;
        btDefaultCollisionConfiguration* m_Configuration;
        btCollisionDispatcher* m_Dispatcher;
        btDbvtBroadphase* m_Broadphase;
        btSequentialImpulseConstraintSolver* m_Solver;
        btDiscreteDynamicsWorld* m_World;
        std::vector<btBoxShape*> m_Shapes;
        std::vector<btRigidBody*> m_Bodies;
    };

    // Runs either engine through the same loop. A scene type needs a constructor taking the plans,
    // a Step and a Reset. The scene is built and destroyed outside the timed loop.
    template<class Scene>
    void RunSteps(benchmark::State& state, const std::vector<BodyPlan>& plans)
    {
        Scene scene(plans);
        int steps = 0;
        for (auto _ : state)
        {
            scene.Step();
            // Counted after the step, so a reset follows steps 50, 100 and so on, and the first
            // stretch starts from the state the constructor left.
            if (++steps % kResetEvery == 0)
            {
                state.PauseTiming();
                scene.Reset();
                state.ResumeTiming();
            }
        }
        // Leaves out the first plan, the ground or table, so the stacks report 100, 500 or 1000
        // and the card table 54.
        state.counters["bodies"] = (double)plans.size() - 1;
    }

    void BM_EngineStackedBoxes(benchmark::State& state) { RunSteps<EngineScene>(state, StackedBoxes((int)state.range(0))); }
    void BM_BulletStackedBoxes(benchmark::State& state) { RunSteps<BulletScene>(state, StackedBoxes((int)state.range(0))); }
    void BM_EngineCardTable(benchmark::State& state) { RunSteps<EngineScene>(state, CardTable()); }
    void BM_BulletCardTable(benchmark::State& state) { RunSteps<BulletScene>(state, CardTable()); }

    // [SECTION] Ray picks against 1000 colliders: a 10 x 10 x 10 lattice of boxes, rays from
    // above through every column in turn.
    std::vector<BodyPlan> Lattice()
    {
        std::vector<BodyPlan> plans;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                for (int z = 0; z < 10; ++z)
                    plans.push_back({Vector3f(0.4f, 0.4f, 0.4f), Vector3f((float)x, (float)y, (float)z), Vector3f(0, 0, 0),
                                     Vector3f(0, 0, 0), false});
        return plans;
    }

    void BM_EngineRaycast(benchmark::State& state)
    {
        EngineScene scene(Lattice());
        int i = 0;
        RaycastHit hit;
        for (auto _ : state)
        {
            // Visits the 100 columns in turn and then starts over: i = 37 starts at (7, 20, 3).
            // The ray goes down through a column's centre and first meets its top box at y = 9.4,
            // after 10.6 m, with nine more boxes behind it.
            const Vector3f origin((float)(i % 10), 20.0f, (float)((i / 10) % 10));
            benchmark::DoNotOptimize(RaycastSingle(Ray(origin, Vector3f(0, -1, 0)), 0xFFFFFFFBu, 0, hit, __builtin_inff()));
            ++i;
        }
    }

    void BM_BulletRaycast(benchmark::State& state)
    {
        BulletScene scene(Lattice());
        // No step runs in this benchmark, so the bounding boxes that the ray test searches are
        // brought up to date by hand.
        scene.World().updateAabbs();
        int i = 0;
        for (auto _ : state)
        {
            const btVector3 from((float)(i % 10), 20.0f, (float)((i / 10) % 10));
            // Bullet takes two end points rather than a direction and a length. The end lies at y
            // = -980, far below the lattice, so the segment crosses the whole column just as the
            // engine's unbounded ray does.
            const btVector3 to = from + btVector3(0, -1000.0f, 0);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            scene.World().rayTest(from, to, result);
            benchmark::DoNotOptimize(result.hasHit());
            ++i;
        }
    }
    // [SECTION] Meshes
    std::vector<Vector3f> BenchSpherePoints(int count)
    {
        std::vector<Vector3f> points;
        for (int i = 0; i < count; ++i)
        {
            // Heights are spread evenly, for four points 0.75, 0.25, -0.25 and -0.75. The half
            // offset keeps them off the poles, so the radius below is never zero. Turning by 2.4
            // radians a point, close to the golden angle, scatters the points around the sphere,
            // and as all lie on its surface each is a corner of the hull.
            const float y = 1.0f - 2.0f * (i + 0.5f) / count;
            const float r = sqrtf(1.0f - y * y);
            points.push_back(Vector3f(cosf(2.4f * i) * r, y, sinf(2.4f * i) * r));
        }
        return points;
    }

    // The caller owns the mesh and has to destroy it once nothing uses it any more.
    Mesh* BenchMesh(const std::vector<Vector3f>& points, const std::vector<int32_t>& triangles)
    {
        Mesh* mesh = NewMesh();
        mesh->SetVertices(points.data(), (uint32_t)points.size());
        mesh->SetTriangles(triangles.data(), (uint32_t)triangles.size(), 0, true);
        return mesh;
    }

    void BM_EngineCookConvex(benchmark::State& state)
    {
        const std::vector<Vector3f> points = BenchSpherePoints((int)state.range(0));
        std::vector<int32_t> triangles;
        // Consecutive points are joined in threes merely to give the mesh triangles; they do not
        // form the sphere's surface. 256 points make 85 of them.
        for (int i = 0; i + 2 < (int)points.size(); i += 3)
            triangles.insert(triangles.end(), {i, i + 1, i + 2});
        Mesh* mesh = BenchMesh(points, triangles);
        Matrix4x4f identity;
        identity.SetIdentity();
        for (auto _ : state)
        {
            void* hull = MeshCollider::CookMesh(*mesh, true, false, identity, kNoScaleTransform, 0.0f);
            benchmark::DoNotOptimize(hull);
            // Each iteration makes a new hull, so it has to be released inside the loop, and the
            // release is part of the measured time. The same holds for Bullet's hull computer,
            // which is built and destroyed in every iteration.
            MeshCollider::ReleaseCookedMesh(hull, true);
        }
        DestroyObjectImmediate(mesh);
    }

    void BM_BulletHullComputer(benchmark::State& state)
    {
        const std::vector<Vector3f> points = BenchSpherePoints((int)state.range(0));
        for (auto _ : state)
        {
            btConvexHullComputer hull;
            // Reads the coordinates in place, one point per Vector3f, which needs x, y and z to be
            // consecutive floats. The two zeros ask for a hull that is not shrunk.
            benchmark::DoNotOptimize(hull.compute(&points[0].x, sizeof(Vector3f), (int)points.size(), 0.0f, 0.0f));
        }
    }

    // A 50 x 100 grid of quads in the XZ plane: 5151 vertices, 10,000 triangles.
    void BenchGrid(std::vector<Vector3f>& points, std::vector<int32_t>& triangles)
    {
        const int columns = 50, rows = 100;
        for (int z = 0; z <= rows; ++z)
            for (int x = 0; x <= columns; ++x)
                points.push_back(Vector3f((float)x * 0.2f, 0.05f * sinf((float)(x + z)), (float)z * 0.1f));
        for (int z = 0; z < rows; ++z)
            for (int x = 0; x < columns; ++x)
            {
                // A row has 51 vertices for its 50 quads, hence columns + 1. The quad at x = 0, z
                // = 1 has corners 51, 52, 102 and 103 and gives the triangles 51, 102, 52 and 52,
                // 102, 103.
                const int32_t a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }

    // Steps through 97 * 97 = 9409 starting points, 5 m up, before repeating: i = 100 gives x =
    // 0.4 and z = 0.15. The furthest, x = 9.7 and z = 9.65, is still above the 10 by 10 m grid, so
    // a downward ray does not run past its edge.
    Vector3f BenchGridRayOrigin(int i) { return Vector3f(0.1f + (float)(i % 97) * 0.1f, 5.0f, 0.05f + (float)((i / 97) % 97) * 0.1f); }

    void BM_EngineMeshRaycast(benchmark::State& state)
    {
        std::vector<Vector3f> points;
        std::vector<int32_t> triangles;
        BenchGrid(points, triangles);
        Mesh* mesh = BenchMesh(points, triangles);
        // The plan list is empty because the scene is wanted only for its physics manager. The
        // extra parentheses keep the line from being read as a function declaration.
        EngineScene scene((std::vector<BodyPlan>()));
        // The mesh's shared cooked meshes come through the physics module.
        if (GetIPhysics() == nullptr)
            InitializePhysicsModule();
        GameObject* go = CreateGameObjectWithComponents("grid", "Transform", "MeshCollider", nullptr);
        go->QueryComponent<MeshCollider>()->SetMesh(PPtr<Mesh>(mesh));
        int i = 0;
        RaycastHit hit;
        // One untimed cast checks that the collider is in place, since misses would be timed as if
        // they were picks. After the error the loop below runs no iterations, and control still
        // reaches the clean-up.
        if (!RaycastSingle(Ray(BenchGridRayOrigin(0), Vector3f(0, -1, 0)), 0xFFFFFFFBu, 0, hit, __builtin_inff()))
            state.SkipWithError("the ray misses the grid");
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(
                RaycastSingle(Ray(BenchGridRayOrigin(i), Vector3f(0, -1, 0)), 0xFFFFFFFBu, 0, hit, __builtin_inff()));
            ++i;
        }
        // The collider's object goes before the mesh it uses. The scene, and with it the physics
        // manager, is destroyed last, when the function returns.
        DestroyObjectImmediate(go);
        DestroyObjectImmediate(mesh);
    }

    void BM_BulletMeshRaycast(benchmark::State& state)
    {
        std::vector<Vector3f> points;
        std::vector<int32_t> triangles;
        BenchGrid(points, triangles);
        // Bullet reads the vertices and indices from these two vectors without copying them, so
        // they must neither change nor go away while the shape is in use. Each triangle takes
        // three 32-bit indices.
        btTriangleIndexVertexArray array((int)triangles.size() / 3, triangles.data(), 3 * sizeof(int32_t), (int)points.size(),
                                         &points[0].x, sizeof(Vector3f));
        // The two flags ask for compressed tree bounds and for the tree to be built here, so
        // building it stays out of the timed loop.
        btBvhTriangleMeshShape shape(&array, true, true);
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btCollisionWorld world(&dispatcher, &broadphase, &configuration);
        btCollisionObject object;
        object.setCollisionShape(&shape);
        world.addCollisionObject(&object);
        world.updateAabbs();
        int i = 0;
        for (auto _ : state)
        {
            const Vector3f o = BenchGridRayOrigin(i);
            const btVector3 from(o.x, o.y, o.z);
            const btVector3 to = from + btVector3(0, -1000.0f, 0);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            world.rayTest(from, to, result);
            benchmark::DoNotOptimize(result.hasHit());
            ++i;
        }
        // The object is declared after the world and so is destroyed before it; without this call
        // the world would be left with a dangling pointer for its own destructor to follow.
        world.removeCollisionObject(&object);
    }
}

// Each engine benchmark is registered with the same arguments and unit as its Bullet counterpart,
// so their rows can be compared directly.
BENCHMARK(BM_EngineStackedBoxes)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStackedBoxes)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineCardTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletCardTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineRaycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineCookConvex)->Arg(256)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletHullComputer)->Arg(256)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineMeshRaycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletMeshRaycast)->Unit(benchmark::kMicrosecond);

MORVA_BENCHMARK_MAIN_AFTER(StartObjectModel())
