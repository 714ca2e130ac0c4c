// The carving manager on a 16 x 16-tile surface (8 x 8 quads per tile, as the single-tile
// carve of NavMeshBenchmarks.cpp) loaded by the navigation manager: one carving box (10 m
// square) moved 4 m back and forth every frame,
// so that each batch carves the 20 tiles under its old and new bounds. A frame is the
// obstacle update, collect, carve and apply: the carve jobs on 1 to 4 workers (the main
// thread helping while it waits) beside the same tiles carved one after another on the main
// thread and swapped in through the same tile services. Aim: 3 workers at least 2.5 times
// faster.
// The batch size is reported as "tiles".

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "Benchmarks/BenchJobSystem.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/NavMesh/Carving/CarveTile.h"
#include "Runtime/NavMesh/Carving/ObstacleCarving.h"
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace carving_benchmarks
{
constexpr int kCarveTilesPerSide = 16;
constexpr float kCarveTileWidth = 4.0f;
constexpr int kCarveCellsPerTile = 8;
const Vector3f kBoxExtents(5.0f, 1.0f, 5.0f);
const Vector3f kBoxAt(32.0f, 0.0f, 32.0f);
const Vector3f kBoxStep(4.0f, 0.0f, 0.0f);

// The surface and the obstacle, made once for the process.
struct CarvingScene
{
    NavMeshData* data = nullptr;
    int32_t surfaceID = 0;
    NavMeshObstacle* obstacle = nullptr;
    Transform* transform = nullptr;
    int frame = 0;
};

CarvingScene& Scene()
{
    static CarvingScene* scene = [] {
        StartObjectModel();
        CarvingScene* made = new CarvingScene();
        made->data = static_cast<NavMeshData*>(
            Object::CreateInstanceOfType(TypeOf<NavMeshData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        made->data->GetNavMeshBuildSettings() = navtest::SettingsForTileWidth(kCarveTileWidth);
        for (const std::vector<uint8_t>& bytes :
             navtest::QuadTileGrid(kCarveTilesPerSide, kCarveTilesPerSide, kCarveTileWidth, kCarveCellsPerTile))
        {
            NavMeshTileData tile;
            tile.m_MeshData.resize_without_fill(bytes.size(), true);
            std::copy(bytes.begin(), bytes.end(), tile.m_MeshData.data());
            made->data->GetNavMeshTiles().push_back(std::move(tile));
        }
        made->surfaceID = GetNavigationManager()->LoadData(*made->data);
        GameObject* rock = CreateGameObjectWithComponents("Rock", "Transform", nullptr);
        made->transform = rock->QueryComponent<Transform>();
        made->transform->SetPosition(kBoxAt);
        AddComponentByName(*rock, "NavMeshObstacle");
        made->obstacle = rock->QueryComponent<NavMeshObstacle>();
        made->obstacle->m_Extents = kBoxExtents;
        made->obstacle->m_Carve = true;
        made->obstacle->m_CarveOnlyStationary = false;
        return made;
    }();
    return *scene;
}

// Moves the box to its other place and lets the manager see it: the next collect has a batch.
void MoveBox(CarvingScene& scene)
{
    scene.transform->SetPosition((scene.frame++ & 1) != 0 ? kBoxAt : kBoxAt + kBoxStep);
    GetNavigationManager()->UpdateObstacles();
}

// The jobs of the collected batch carved here in order and swapped in as ApplyCarveResults
// would; the batch is then dropped.
void CarveOnMainThread(NavigationManager& manager, ObstacleCarving& carving)
{
    for (int32_t i = 0; i < carving.GetJobCount(); ++i)
    {
        const CarveJob& job = carving.GetJob(i);
        std::vector<CarveShape> shapes(job.shapes.begin(), job.shapes.end());
        std::sort(shapes.begin(), shapes.end(), &CompareCarveShapes);
        const NavMeshTileData* baked = manager.GetBakedTileData(job.surfaceID, job.tileIndex);
        const NavMeshBuildSettings& settings = manager.GetSurfaceBuildSettings(job.surfaceID);
        uint8_t* bytes = nullptr;
        int32_t count = 0;
        const int32_t status = CarveTile(&bytes, &count, baked->m_MeshData.data(), int32_t(baked->m_MeshData.size()), shapes.data(),
                                         int32_t(shapes.size()), job.surfacePosition, job.surfaceRotation, settings.agentHeight,
                                         settings.agentRadius, settings.cellSize * kCarveWeldTolerancePerCell);
        if (status == kCarveTileNothingToCarve)
        {
            manager.RestoreBakedTile(job.surfaceID, job.tileIndex);
            continue;
        }
        manager.RemoveSurfaceTile(job.surfaceID, job.tileIndex);
        if (status == kCarveTileCarved && bytes != nullptr && count > 0)
            manager.AddCarvedTile(job.surfaceID, job.tileIndex, bytes, count);
        else if (bytes != nullptr)
            FreeWithLabel(bytes, kMemAI);
    }
    carving.DiscardCarveResults();
}

void BM_CarveMovedObstacle(benchmark::State& state)
{
    const int workers = int(state.range(0));
    if (workers > 0)
        benchjobs::UseWorkers(workers);
    CarvingScene& scene = Scene();
    NavigationManager& manager = *GetNavigationManager();
    ObstacleCarving& carving = *manager.GetCarving();
    int64_t tiles = 0;
    for (auto _ : state)
    {
        MoveBox(scene);
        carving.CollectCarveJobs(manager);
        tiles += carving.GetJobCount();
        if (workers > 0)
        {
            carving.ScheduleCarveJobs(manager);
            carving.ApplyCarveResults(manager);
        }
        else
            CarveOnMainThread(manager, carving);
    }
    state.counters["tiles"] = double(tiles) / double(state.iterations());
    state.SetItemsProcessed(tiles);
}
BENCHMARK(BM_CarveMovedObstacle)->ArgNames({"workers"})->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
}  // namespace carving_benchmarks
