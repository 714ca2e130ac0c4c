// Tree colliders: a terrain collider's shape made again with 10 000 trees of a prefab with
// one box collider (the height field, the 13 x 13 grid of static actors and a shape per
// tree), reported.

#include <benchmark/benchmark.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace
{
// Times the rebuilding of a terrain collider whose terrain carries a square grid of trees. The
// function sets up a whole small physics world by hand: the kit, the modules, a manager in the
// global slot, terrain data with a tree prefab, and the collider. It then rebuilds the shape in
// the loop and takes everything down in dependency order. Global state it replaced is put back, so
// benchmarks that run later find it as it was.
constexpr int kBenchTreeSide = 100;  // 10 000 trees

void BM_CreateTreeColliders(benchmark::State& state)
{
    // The benchmarks' main runs no class hooks: the kit is started here.
    const bool ownKit = !GetPhysicsKitState().initialised;
    // Remembers whether the kit was started here, because the shutdown at the end must leave alone
    // a kit that was already running.
    if (ownKit)
        PhysicsKitStartup();
    // Start-up can fail. At this point nothing else has been created, so the return has nothing to
    // undo.
    if (!GetPhysicsKitState().initialised)
    {
        state.SkipWithError("no physics kit");
        return;
    }
    InitializePhysicsModule();
    InitializeTerrainModule();
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::CreateInstanceOfType(::TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The slot is global, so its former occupant is kept and put back once this manager is
    // deleted.
    GameManager* previous = GetGameManagerIfExists(kPhysicsManagerSlot);
    SetGameManager(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(4);

    TerrainData* data = static_cast<TerrainData*>(
        Object::CreateInstanceOfType(::TypeOf<TerrainData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    Heightmap& map = data->GetHeightmap();
    // 65 samples are 16 * 2^2 + 1, and the height array below must have the same 65 * 65 entries.
    // All heights are equal, so the ground is flat.
    map.SetStoredSize(65, 65, 2);
    map.SetScale(Vector3f(4, 30, 4));
    map.GetHeightsForWriting().resize(65 * 65, 9000, true);
    data->CheckConsistency();
    GameObject* prefab = CreateGameObjectWithComponents("tree", "Transform", nullptr);
    static_cast<BoxCollider*>(AddComponentUnchecked(*prefab, ::TypeOf<BoxCollider>()))->SetSize(Vector3f(0.5f, 4, 0.5f));
    TreePrototype prototype;
    prototype.prefab = PPtr<GameObject>(prefab);
    data->GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    for (int i = 0; i < kBenchTreeSide * kBenchTreeSide; ++i)
    {
        TreeInstance tree;
        // Positions are fractions of the terrain. Dividing by 99 puts the outer trees right on the
        // edges: tree 0 is at (0, 0), tree 250 at about (0.505, 0.020) and tree 9999 at (1, 1).
        tree.position = Vector3f((float)(i % kBenchTreeSide) / (kBenchTreeSide - 1), 0.3f,
                                 (float)(i / kBenchTreeSide) / (kBenchTreeSide - 1));
        tree.widthScale = tree.heightScale = 1.0f;
        data->GetTreeDatabase().GetInstances().push_back(tree);
    }
    GameObject* terrain = CreateGameObjectWithComponents("terrain", "Transform", nullptr);
    TerrainCollider* collider = static_cast<TerrainCollider*>(AddComponentUnchecked(*terrain, ::TypeOf<TerrainCollider>()));
    // The data is assigned after its heights, prototype and trees are in place.
    collider->SetTerrainData(data->GetInstanceID());

    for (auto _ : state)
    {
        // The same collider is used in each iteration, so from the second one on a shape already
        // exists when the call is made.
        collider->CreateShape(nullptr);
        benchmark::DoNotOptimize(collider->GetTreeActors().data());
    }
    // Must be read before the terrain object, and the collider on it, are destroyed.
    state.counters["actors"] = (double)collider->GetTreeActors().size();

    // The collider's object goes before the prefab and the data it refers to, then the manager,
    // then the modules, and the kit last.
    DestroyObjectImmediate(terrain, true);
    DestroyObjectImmediate(prefab, true);
    DestroyObjectImmediate(data, true);
    DeleteObjectInternal(manager);
    SetGameManager(kPhysicsManagerSlot, previous);
    CleanupTerrainModule();
    CleanupPhysicsModule();
    if (ownKit)
        PhysicsKitShutdown();
}
BENCHMARK(BM_CreateTreeColliders)->Unit(benchmark::kMillisecond);
}  // namespace
