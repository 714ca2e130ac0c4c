#pragma once
// [SECTION] ITerrainManager: what rendering and the navigation height query ask of the
// terrain module (the slot of ModuleInterfaces.h, GetITerrainManager). This program has no
// terrain module: the slot stays null and every caller goes on without terrains. Main
// thread, except SampleHeight, which only reads and is called from job threads.

#include <stdint.h>

class Camera;
class GameObject;
class Object;
struct AABB;
struct CameraCullingParameters;
struct RendererCullingList;
struct SceneNode;
struct Vector3f;
typedef int32_t InstanceID;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}

    // The terrain data's interpolated height under point (its y unused) for a heightmap whose
    // origin is at origin: false for null or an object that is not terrain data, or where
    // u = (point.x - origin.x) / (scale.x * (width - 1)) or v = (point.z - origin.z) /
    // (scale.z * (height - 1)) leaves [0, 1]; otherwise height = origin.y + the heightmap's
    // interpolated height at (u, v).
    virtual bool SampleHeight(Object* terrainData, const Vector3f& origin, const Vector3f& point, float& height) = 0;

    // Culls the terrains for the camera (before its scene culling).
    virtual void CullAllTerrains(const Camera& camera, const CameraCullingParameters& parameters) = 0;
    // The terrain renderers listed for the camera: the camera's fifth culling list.
    virtual void GetTerrainRendererList(const Camera& camera, RendererCullingList& out) = 0;
    // A terrain on the probe anchor's game object: the probe bounds and reflection-probe
    // indices of a renderer with these world bounds.
    virtual bool GetProbeData(GameObject& anchor, const AABB& worldBounds, AABB& probeBounds,
                              int16_t reflectionProbeIndices[2]) = 0;
    // An additive scene's terrains move their baked and realtime lightmap indices by the
    // offsets (0xFFFE and 0xFFFF stay).
    virtual void ShiftLightmapIndices(const InstanceID* loadedObjects, int count, int bakedOffset,
                                      int realtimeOffset) = 0;
    // After a scene's unload: indices at or above a threshold move by its delta.
    virtual void ShiftLightmapIndicesAfterUnload(int bakedThreshold, int bakedDelta, int realtimeThreshold,
                                                 int realtimeDelta) = 0;
};
