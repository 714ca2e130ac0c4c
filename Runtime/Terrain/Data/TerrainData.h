#pragma once
// [SECTION] TerrainData (class 156): the terrain asset.
// The height grid (Heightmap), the texture layers with their blend maps (SplatDatabase),
// the grass and detail layers (DetailDatabase) and the trees (TreeDatabase). Terrain
// components name one asset; several may share it. The user list names the game objects
// whose terrains use it (not stored): UpdateUsers calls each one's Terrain directly and
// sends "OnTerrainChanged" (TerrainChangedFlags) to all of that game object's components.
//
// Stored form (version 1): m_Name, m_SplatDatabase, m_DetailDatabase, m_Heightmap (the
// three blocks with meta flag 1); the tree lists sit inside the detail block.
//
// Life: awake after load tells the users 8 and makes the physics height field last; the
// consistency check repairs the height grid; clean-up before destruction tells the users
// 256 before anything is released and deletes the generated textures. Every TerrainData
// still alive is deleted at engine shut-down, after the scene's game objects.

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Terrain/Data/DetailDatabase.h"
#include "Runtime/Terrain/Data/Heightmap.h"
#include "Runtime/Terrain/Data/SplatDatabase.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

class GameObject;

// The change bits a terrain asset sends its users (the "OnTerrainChanged" argument).
enum TerrainChangedFlags : int
{
    kTerrainChangedHeightmap = 1,      // rebuild the patch trees, reload trees and details
    kTerrainChangedTreeInstances = 2,  // reload trees
    kTerrainChangedDelayedHeightmapUpdate = 4,  // refresh heights
    kTerrainChangedFlushEverythingImmediately = 8,  // flush every camera's renderers
    kTerrainChangedRemoveDirtyDetailsImmediately = 16,
    kTerrainChangedWillBeDestroyed = 256,
};

// The fixed limits the managed API reads.
enum TerrainDataLimits : int
{
    kTerrainMaximumResolution = 34816,
    kTerrainMinimumDetailResolutionPerPatch = 8,
    kTerrainMaximumDetailResolutionPerPatch = 1000,
    kTerrainMaximumDetailPatchCount = 10000,
    kTerrainMinimumAlphamapResolution = 16,
    kTerrainMaximumAlphamapResolution = 2048,
    kTerrainMinimumBaseMapResolution = 16,
    kTerrainMaximumBaseMapResolution = 2048,
};

class TerrainData : public NamedObject
{
    MORVA_OBJECT_CLASS(TerrainData, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 156 };
    typedef dynamic_array<PPtr<GameObject>> UserList;

    TerrainData(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    void CheckConsistency() override;

    // Every user in list order: its Terrain's change handler, then "OnTerrainChanged" to
    // its components. Users whose game object is gone are skipped and kept. The list is
    // sorted by instance ID, each game object once.
    void UpdateUsers(int flags);
    void AddUser(GameObject* user);
    void RemoveUser(GameObject* user);
    const UserList& GetUsers() const { return m_Users; }

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    const DetailDatabase& GetDetailDatabase() const { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // The class hooks: the shut-down deletion in the engine's clean-up callbacks.
    static void InitializeClass();
    static void CleanupClass();
    // Deletes every TerrainData at once.
    static void DestroyAllOnShutdown();

protected:
    ~TerrainData() override;

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;  // before the detail database, which points to it
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    UserList m_Users;
};
