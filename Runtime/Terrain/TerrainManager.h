#pragma once
// [SECTION] TerrainManager: the terrain module's one object, the ITerrainManager of the
// engine. It keeps the active terrains in order of arrival and culls them for every camera:
// per terrain the camera set is prepared, neighbours are linked (a neighbour of another
// level count is dropped with a warning, once per terrain and side), levels are restricted
// across borders, then the height map, the detail objects (render flag bit 2, foliage on,
// detail distance above 0.001) and the trees (render flag bit 1, foliage on, tree distance
// above 0.001) are drawn. The trees' scene nodes are gathered for culling per camera into the
// manager's own arrays, which stay valid until the next gathering.
//
// Made by the module's initialise hook (module 15) and destroyed by its clean-up, which
// also set and clear the interface slot. Main thread.

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"

struct RendererSceneVisibleNodes;

struct TerrainList : List<ListNode<Terrain>>
{
};

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager();
    ~TerrainManager() override;

    physicskit::HeightField* GetPhysicsHeightField(Heightmap& heightmap) override;
    Vector3f GetHeightmapSize(const Heightmap& heightmap) override;
    bool SampleHeight(Object* terrainData, const Vector3f& origin, const Vector3f& point, float& height) override;
    bool CreatePatchMeshes(Object* terrainData, const Vector3f& position, dynamic_array<Mesh*>& meshes) override;
    bool CollectPatchGeometry(Object* terrainData, const Vector3f& position, dynamic_array<SharedMeshData*>& out,
                              const AABB& box) override;
    void CullAllTerrains(const Camera& camera, const CameraCullingParameters& parameters) override;
    void ClearLightmapAssignments() override;
    void AddTerrain(Terrain& terrain) override;
    void RemoveTerrain(Terrain& terrain) override;
    Terrain* GetFirstTerrain() override;
    const TerrainList* GetActiveTerrains() override { return &m_ActiveTerrains; }
    void UnloadAllGfxResources() override;
    void VisitTerrains() override;
    Material* GetBaseMapMaterial(Terrain& terrain) override;
    FastPropertyName GetMainTexturePropertyName() override;
    AABB GetTerrainWorldBounds(Terrain& terrain) override;
    AABB GetTerrainProbeBounds(Object& terrain) override;
    TerrainData* GetTerrainData(Terrain& terrain) override;
    Vector3f GetTerrainPosition(Terrain& terrain) override;
    Mesh* GetQuadMesh(Terrain& terrain) override;
    void GetLightmapScaleOffset(Terrain& terrain, int which, float out[4]) override;
    void CollectTreeSceneNodes(const Camera& camera, RendererCullingList& out) override;
    void CollectTreeLODData(const Camera& camera, LODGroupManager** table, int size) override;
    void OffsetLightmapIndices(const InstanceID* loadedObjects, int count, int staticOffset, int dynamicOffset) override;
    void ShiftLightmapIndicesAfterRemoval(int staticStart, int staticDelta, int dynamicStart, int dynamicDelta) override;
    GameObject* CreateTerrainGameObject(TerrainData* terrainData) override;

    // The distance test of trees and details: the float widened to double against 0.001.
    static bool DrawsAtDistance(float distance) { return (double)distance > 0.001; }
    int GetTerrainCount() const { return m_Count; }

private:
    static void AfterCulling(const RendererSceneVisibleNodes& visible);

    TerrainList m_ActiveTerrains;
    int m_Count;
    dynamic_array<uint8_t> m_HandledFlags;
    dynamic_array<SceneNode> m_TreeNodes;
    dynamic_array<AABB> m_TreeBounds;
};

// The module's hooks (module 15 of the module list).
void InitializeTerrainModule();
void CleanupTerrainModule();
TerrainManager* GetTerrainManager();
