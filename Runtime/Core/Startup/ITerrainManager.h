#pragma once
// [SECTION] ITerrainManager: what the rest of the engine asks of the terrain module (the
// slot of ModuleInterfaces.h, GetITerrainManager; null while the module is absent, so every
// caller goes on without terrains). Operations in declaration order. Main thread, except
// SampleHeight, which only reads and is called from job threads.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class Camera;
class GameObject;
class Heightmap;
class LODGroupManager;
class Material;
class Mesh;
class Object;
class SharedMeshData;
class Terrain;
class TerrainData;
struct AABB;
struct CameraCullingParameters;
struct FastPropertyName;
struct RendererCullingList;
struct TerrainList;
struct Vector3f;
namespace physicskit
{
class HeightField;
}
typedef int32_t InstanceID;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}

    // The heightmap's physics height field, made first when it has none; null without a
    // physics module.
    virtual physicskit::HeightField* GetPhysicsHeightField(Heightmap& heightmap) = 0;
    // (scale.x * (width - 1), scale.y, scale.z * (height - 1)).
    virtual Vector3f GetHeightmapSize(const Heightmap& heightmap) = 0;
    // The terrain data's interpolated height under point (its y unused) for a heightmap whose
    // origin is at origin: false for null or an object that is not terrain data, or where
    // u = (point.x - origin.x) / (scale.x * (width - 1)) or v = (point.z - origin.z) /
    // (scale.z * (height - 1)) leaves [0, 1]; otherwise height = origin.y + the heightmap's
    // interpolated height at (u, v).
    virtual bool SampleHeight(Object* terrainData, const Vector3f& origin, const Vector3f& point, float& height) = 0;
    // One mesh per finest patch, rows outer, named "<data name>[x][y]"; false for null or an
    // object that is not terrain data. The caller owns the meshes.
    virtual bool CreatePatchMeshes(Object* terrainData, const Vector3f& position, dynamic_array<Mesh*>& meshes) = 0;
    // Position-only geometry (one reference each) of every finest patch whose world bounds
    // overlap box; false for null or an object that is not terrain data.
    virtual bool CollectPatchGeometry(Object* terrainData, const Vector3f& position, dynamic_array<SharedMeshData*>& out,
                                      const AABB& box) = 0;
    // Culls and draws the terrains for the camera (before its scene culling).
    virtual void CullAllTerrains(const Camera& camera, const CameraCullingParameters& parameters) = 0;
    // Run-time terrains lose their lightmaps.
    virtual void ClearLightmapAssignments() = 0;
    virtual void AddTerrain(Terrain& terrain) = 0;
    virtual void RemoveTerrain(Terrain& terrain) = 0;
    virtual Terrain* GetFirstTerrain() = 0;
    virtual const TerrainList* GetActiveTerrains() = 0;
    virtual void UnloadAllGfxResources() = 0;
    virtual void VisitTerrains() = 0;
    // The terrain's base-map material; null while it has no material set.
    virtual Material* GetBaseMapMaterial(Terrain& terrain) = 0;
    virtual FastPropertyName GetMainTexturePropertyName() = 0;
    virtual AABB GetTerrainWorldBounds(Terrain& terrain) = 0;
    // The probe bounds of renderers anchored at a terrain (a Terrain component).
    virtual AABB GetTerrainProbeBounds(Object& terrain) = 0;
    virtual TerrainData* GetTerrainData(Terrain& terrain) = 0;
    virtual Vector3f GetTerrainPosition(Terrain& terrain) = 0;
    virtual Mesh* GetQuadMesh(Terrain& terrain) = 0;
    // The terrain's lightmap scale and offset (scale x, y, offset x, y); which: 0 baked, 1
    // realtime. (1, 1, 0, 0) from a terrain manager that keeps none.
    virtual void GetLightmapScaleOffset(Terrain& terrain, int which, float out[4])
    {
        (void)terrain;
        (void)which;
        out[0] = out[1] = 1.0f;
        out[2] = out[3] = 0.0f;
    }
    // The tree renderers' scene nodes for the camera: its fifth culling list.
    virtual void CollectTreeSceneNodes(const Camera& camera, RendererCullingList& out) = 0;
    // Each tree renderer's own LOD group manager at that manager's index of the table.
    virtual void CollectTreeLODData(const Camera& camera, LODGroupManager** table, int size) = 0;
    // An additive scene's terrains move their static and dynamic lightmap indices by the
    // offsets (65534 and 65535 stay).
    virtual void OffsetLightmapIndices(const InstanceID* loadedObjects, int count, int staticOffset,
                                       int dynamicOffset) = 0;
    // After a scene's removal: indices from a start (below 65534) move by its delta.
    virtual void ShiftLightmapIndicesAfterRemoval(int staticStart, int staticDelta, int dynamicStart,
                                                  int dynamicDelta) = 0;
    // A game object "Terrain" with a transform and a terrain drawing the data.
    virtual GameObject* CreateTerrainGameObject(TerrainData* terrainData) = 0;
};
