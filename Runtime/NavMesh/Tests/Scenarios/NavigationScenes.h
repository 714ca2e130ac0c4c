#pragma once
// The scenes of the navigation scenarios in the headless player. AddCellGridLevel puts a
// NavMeshSettings naming a NavMeshData of n x n tiles drawn as rows of 1 m cells (4 m
// tiles) into the level's objects. The wall scene of the walking scenarios: 3 x 3 such
// tiles whose wall along z = 6 leaves only x from 9 to 12 open, and the game object
// "Walker" at (1.5, 0, 1.5) with a NavMeshAgent of speed 5.

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Data/NavMeshSettings.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

namespace navigation_scenes
{
    constexpr float kCell = 1.0f;
    constexpr float kTileWidth = 4.0f;
    constexpr int kTiles = 3;
    constexpr int kWallRow = 6;  // global cell row
    constexpr int kWallOpenFrom = 9;  // first open cell of the wall row
    const Vector3f kWalkerStart(1.5f, 0.0f, 1.5f);

    inline std::vector<std::string> WallRows(int32_t tileX, int32_t tileZ)
    {
        std::vector<std::string> rows(4, "####");
        for (int iz = 0; iz < 4; ++iz)
            for (int ix = 0; ix < 4; ++ix)
                if (tileZ * 4 + iz == kWallRow && tileX * 4 + ix < kWallOpenFrom)
                    rows[size_t(iz)][size_t(ix)] = '.';
        return rows;
    }

    typedef std::vector<std::string> (*TileRows)(int32_t tileX, int32_t tileZ);

    inline void AddCellGridLevel(std::vector<Object*>& objects, const char* name, int tilesPerSide, TileRows rows)
    {
        NavMeshData* data = static_cast<NavMeshData*>(
            Object::CreateInstanceOfType(TypeOf<NavMeshData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        data->SetName(name);
        data->GetNavMeshBuildSettings() = navtest::SettingsForTileWidth(kTileWidth);
        for (int32_t tileZ = 0; tileZ < tilesPerSide; ++tileZ)
            for (int32_t tileX = 0; tileX < tilesPerSide; ++tileX)
            {
                const std::vector<uint8_t> bytes = navtest::WriteNavTile(navtest::CellGridTile(tileX, tileZ, kCell, rows(tileX, tileZ)));
                NavMeshTileData tile;
                tile.m_MeshData.resize_without_fill(bytes.size(), true);
                memcpy(tile.m_MeshData.data(), bytes.data(), bytes.size());
                tile.m_Hash = Hash128((uint64_t)tileX, (uint64_t)tileZ);
                data->GetNavMeshTiles().push_back(std::move(tile));
            }
        NavMeshSettings* settings = static_cast<NavMeshSettings*>(
            Object::CreateInstanceOfType(TypeOf<NavMeshSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->SetNavMeshData(PPtr<NavMeshData>(data));
        objects.push_back(settings);
        objects.push_back(data);
    }

    inline void MakeWallLevelObjects(std::vector<Object*>& objects, void*) { AddCellGridLevel(objects, "Walk NavMesh", kTiles, &WallRows); }

    inline void SetWalker(GameObject& gameObject, void*)
    {
        if (NavMeshAgent* agent = gameObject.QueryComponent<NavMeshAgent>())
            agent->m_Speed = 5.0f;
    }

    inline DataFolderOptions WallSceneOptions()
    {
        DataFolderOptions options;
        options.makeLevelObjects = &MakeWallLevelObjects;
        DataFolderNativeObject walker;
        walker.path = "Walker";
        walker.x = kWalkerStart.x;
        walker.y = kWalkerStart.y;
        walker.z = kWalkerStart.z;
        walker.components.push_back("NavMeshAgent");
        walker.setFields = &SetWalker;
        options.m_NativeObjects.push_back(walker);
        return options;
    }
}
