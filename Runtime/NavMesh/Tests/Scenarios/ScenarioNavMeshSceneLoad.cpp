// Navigation data end to end in the headless player: the first scene of a data folder holds
// a NavMeshSettings naming a NavMeshData of 2 x 2 tiles (written into "level0" by the
// serialized-file writer), whose tile (0, 0) does not reach tile (0, 1) directly. Once the
// player is up the navigation manager has loaded the data as one surface for the scene, and
// its query finds a path from tile (0, 0) to tile (0, 1) that crosses all four tiles. Loading
// the second scene in single mode unloads the first, and the surface with it.
#include <chrono>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Data/NavMeshSettings.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/Scenarios/NavigationScenes.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace scenario_navmesh_scene_load
{
    // Tile (0, 0) leaves its row towards +z empty and tile (0, 1) its row towards -z: the
    // left column is cut in two, joined only through the right column.
    std::vector<std::string> Rows(int32_t tileX, int32_t tileZ)
    {
        if (tileX == 0 && tileZ == 0)
            return {"####", "####", "####", "...."};
        if (tileX == 0 && tileZ == 1)
            return {"....", "####", "####", "####"};
        return {"####", "####", "####", "####"};
    }

    void MakeLevelObjects(std::vector<Object*>& objects, void*) { navigation_scenes::AddCellGridLevel(objects, "Scene NavMesh", 2, &Rows); }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        options.makeLevelObjects = &MakeLevelObjects;
        DataFolderScene second;
        second.path = "Assets/Scenes/Second.morva";
        options.m_Scenes.push_back(second);
        return options;
    }

    // The polygon nearest to a point of the surface.
    PolygonRef Nearest(const NavMeshQuery& query, const QueryFilter& filter, const Vector3f& point)
    {
        PolygonRef ref = 0;
        Vector3f nearest;
        query.FindNearestPoly(point, Vector3f(0.5f, 1.0f, 0.5f), filter, &ref, &nearest);
        return ref;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        NavigationManager* manager = GetNavigationManager();
        CHECK(manager != nullptr);
        if (manager == nullptr)
            return;
        CHECK(manager->GetSurfaceCount() == 1);
        CHECK(manager->GetDataInstances().size() == 1);
        CHECK(manager->GetNavMeshQuery() != nullptr);
        if (manager->GetSurfaceCount() != 1 || manager->GetNavMeshQuery() == nullptr)
            return;
        const LoadedSurface& surface = manager->GetSurfaceAt(0);
        CHECK(surface.tileRefs.size() == 4);

        NavMeshQuery& query = *manager->GetNavMeshQuery();
        const QueryFilter filter;
        const Vector3f startPos(1.5f, 0.0f, 1.5f), endPos(1.5f, 0.0f, 6.5f);
        const PolygonRef start = Nearest(query, filter, startPos), end = Nearest(query, filter, endPos);
        CHECK(start != 0 && end != 0);
        NavMeshStatus status = query.BeginPathSearch(start, end, startPos, endPos, filter);
        for (int i = 0; i < 100 && status == kNavMeshInProgress; ++i)
            status = query.ContinuePathSearch(64, nullptr);
        CHECK(NavMeshStatusSucceeded(status));
        int count = 0;
        CHECK(NavMeshStatusSucceeded(query.FinishPathSearch(&count)));
        PolygonRef path[256];
        CHECK(NavMeshStatusSucceeded(query.GetPathSearchResult(path, &count, 256)));
        CHECK(count > 0 && path[count - 1] == end);
        std::set<std::pair<int32_t, int32_t>> tiles;
        for (int i = 0; i < count; ++i)
        {
            const NavMeshTile* tile = manager->GetNavMesh()->GetTileForRef(path[i]);
            if (tile != nullptr)
                tiles.insert({tile->header->tileX, tile->header->tileZ});
        }
        CHECK(tiles.size() == 4);
        printf("  a path of %d polygons across %d tiles\n", count, (int)tiles.size());

        scenario::Frame();
        LoadSceneOperation* load = GetSceneManager().LoadSceneByNameOrIndex("", 1, kSceneLoadSingle, false);
        CHECK(load != nullptr);
        if (load == nullptr)
            return;
        // The load runs on the loading thread: bounded by time, not frames, on a busy machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!load->IsDone() && std::chrono::steady_clock::now() < deadline)
            scenario::Frame();
        CHECK(load->IsDone());
        load->Release();
        scenario::Frame();
        CHECK(manager->GetSurfaceCount() == 0);
        CHECK(manager->GetDataInstances().empty());
        CHECK(manager->GetNavMesh() == nullptr);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_navmesh_scene_load", &scenario_navmesh_scene_load::Options, &scenario_navmesh_scene_load::Play,
                          "navigation scene load scenario passed"});
}
