#pragma once
// [SECTION] NavigationManager: the one process-wide object of the navigation module.
// It owns every run-time piece of navigation (the tile store NavMesh, one NavMeshQuery with
// 4096 search nodes, the HeightMeshQuery, the CrowdSimulation, the carving ObstacleCarving
// and the NavMeshBuildManager), keeps the registered NavMeshAgent, NavMeshObstacle and
// OffMeshLink components, the loaded surfaces and the scenes' data instances, and drives the
// per-frame navigation work from two player-loop slots.
//
// Life: made by the NavMeshSettings class's start-up hook (CreateNavigationManager, which
// fills player-loop slots 52 and 59) and ended by its shut-down hook; the slots stay filled
// and do nothing while no manager exists. GetNavigationManager is null outside that span.
//
// Run-time state: the tile store, the query and the height query exist only while something
// needs them: made by the first data load or the first obstacle or link registration
// (InitializeNavMesh, which always starts from scratch), torn down when no surface, no link
// component and no off-mesh connection is left (CleanupNavMeshIfUnused). A creation failure
// is logged ("Creating NavMesh failed: '<reason>'") and leaves no state; the next load or
// registration tries again.
//
// Surfaces: a NavMeshData is loaded as one surface of the tile store (its tiles read in
// place, its height data, its automatic off-mesh links). Scenes that name the same data
// share one surface; it goes with the last of them, or at once when the data is destroyed.
// The tile services below swap single tiles of a surface for the carving and the
// asynchronous builds.
//
// Carving: the carve jobs started after the scripts' Update run across the rest of the
// frame; they read the surface table and the baked tile bytes, so every path that changes
// a surface or its tiles first applies them (CleanupNavMesh drops them unapplied).
//
// Everything here runs on the main thread. Sections: life, run-time state, registration,
// off-mesh link services, frame, surfaces, scenes, tile services, state for tests.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Data/NavMeshBuildSettings.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

class AwakeFromLoadQueue;
class CrowdSimulation;
class HeightMeshQuery;
class MorvaScene;
class NavMesh;
class NavMeshAgent;
class NavMeshBuildManager;
class NavMeshData;
class NavMeshObstacle;
class NavMeshQuery;
class ObstacleCarving;
class OffMeshLink;
class UnreferencedAssetCollector;
struct NavMeshTileData;

// The player-loop slots the manager's two frame steps fill.
enum : int
{
    kNavigationUpdateSlot = 52,             // after the GUI and mouse events, before video and Update
    kNavigationAfterScriptsUpdateSlot = 59,  // after the coroutines resumed after Update
};

inline constexpr int kNavMeshQueryNodeCount = 4096;
// At most this many write-back slices, one more for every ten agents.
inline constexpr int kMaxAgentTransformJobs = 16;

// A registered obstacle: its carve handle (-1: not carved) and crowd obstacle (0: none).
struct ObstacleEntry
{
    NavMeshObstacle* obstacle;
    int32_t carveHandle;
    uint64_t crowdObstacle;
};

// One loaded data set.
struct LoadedSurface
{
    int32_t surfaceID = 0;
    NavMeshData* data = nullptr;
    // Per tile of the data's list its reference, 0 while not in the tile store.
    dynamic_array<PolygonRef> tileRefs{kMemDynamicArray};
    // The connections made from the data's automatic links, in link order (non-zero only).
    dynamic_array<PolygonRef> linkRefs{kMemDynamicArray};
};

// One scene that brought navigation data; several may name the same data and surface.
struct NavMeshDataInstance
{
    NavMeshData* data;
    int32_t sceneHandle;
    int32_t surfaceID;  // 0 when the load failed
};

// A tile's header bounds (surface-local) for the carving.
struct TileBoundsEntry
{
    Vector3f min;
    Vector3f max;
    int32_t surfaceID;
    int32_t tileIndex;
};

// The write-back slices of agent transforms: jobs = min(count / 10 + 1, 16); slice k takes
// the next remaining / (jobs - k) agents. Writes the slice sizes; answers the job count (0
// for no agent).
int ComputeAgentTransformSlices(int32_t agentCount, int32_t sliceCounts[kMaxAgentTransformJobs]);

class NavigationManager
{
public:
    NavigationManager();
    ~NavigationManager();
    NavigationManager(const NavigationManager&) = delete;
    NavigationManager& operator=(const NavigationManager&) = delete;

    // -----------------------------------------------------------------------------------
    // [SECTION] Run-time state
    // From scratch: the tile store ("Out of memory"), the query ("Query allocation"), the
    // height query ("Height query allocation") and the crowd ("Crowd initialization"); a
    // failure logs its reason and cleans up, the later steps are not run.
    void InitializeNavMesh();
    // Drops every component from the run-time state, deletes the store and the queries,
    // empties the surfaces and resets the crowd horizon and path iterations.
    void CleanupNavMesh();
    void CleanupNavMeshIfUnused();
    void CreateMissingComponents();
    void RemoveAllComponents();

    // -----------------------------------------------------------------------------------
    // [SECTION] Registration (index: the component's managerIndex, -1 when not registered)
    // An agent does not bring up the run-time state; an obstacle or a link does. An agent
    // and an obstacle on one game object are warned about (both stay registered).
    void RegisterAgent(NavMeshAgent& agent, int32_t& index);
    void UnregisterAgent(int32_t& index);
    void RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index);
    void UnregisterObstacle(int32_t& index);
    void RegisterOffMeshLink(OffMeshLink& link, int32_t& index);
    void UnregisterOffMeshLink(int32_t& index);

    // -----------------------------------------------------------------------------------
    // [SECTION] Off-mesh link services (0, false or nothing without a tile store)
    // A point connection from start to end placed with the agent type's radius and climb.
    PolygonRef AddOffMeshLink(const Vector3f& start, const Vector3f& end, int32_t userID, uint8_t bidirectional, uint8_t area,
                              int32_t agentTypeID);
    void RemoveOffMeshLink(PolygonRef ref);
    // A negative cost restores the area's.
    void SetOffMeshLinkCostOverride(PolygonRef ref, float cost);
    // Nothing when the connection already is in that state.
    void SetOffMeshLinkActivated(PolygonRef ref, bool activated);
    bool GetOffMeshLinkEndPoints(PolygonRef ref, Vector3f& start, Vector3f& end) const;
    // (radius, climb, radius) of the agent type in the project settings; linkPlacementExtents
    // when there is none (an error unless the ID is -1).
    Vector3f GetLinkPlacementSize(int32_t agentTypeID) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Frame
    // Slot 52: the managed pre-update call, then (with run-time state) the carving's
    // results, the link components, the agents' link traversals and the crowd; always the
    // build manager last.
    void Update();
    // Slot 59: the obstacles, then the carving.
    void UpdateAfterScripts();
    void UpdateOffMeshLinks();
    void UpdateCrowd();
    // A carving obstacle is carved while it stands still and a crowd obstacle while it
    // moves; one that does not carve is always a crowd obstacle.
    void UpdateObstacles();
    // Collects and starts the carve jobs; applies them at once when the world is not
    // playing (else the next Update does).
    void UpdateCarving();

    // -----------------------------------------------------------------------------------
    // [SECTION] Surfaces
    // The surface ID, 0 on failure. LoadData places the data at its own position and
    // rotation.
    int32_t LoadData(NavMeshData& data);
    int32_t LoadDataWithTransform(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    // The loading proper (no run-time state is made here). On a tile failure the surface's
    // tiles and record are taken out of the store again, the failure logged and 0 answered.
    int32_t AddSurfaceFromData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    void RecarveSurface(int32_t surfaceID);
    void RemoveSurface(int32_t surfaceID);
    // Every surface of the data, its instances and its pending builds.
    void UnloadData(NavMeshData& data);

    // -----------------------------------------------------------------------------------
    // [SECTION] Scenes
    void AddSceneData(int32_t sceneHandle, NavMeshData* data);
    void RemoveSceneData(int32_t sceneHandle);
    // The engine callbacks the NavMeshSettings class registers: each reaches the manager
    // through GetNavigationManager and does nothing without one.
    static void OnSceneLoaded(int sceneHandle, AwakeFromLoadQueue& loaded, int loadMode);
    static void OnSceneUnloaded(int sceneHandle);
    static void OnScenesMerged(MorvaScene* source, MorvaScene* destination);
    static void MarkUsedData(UnreferencedAssetCollector& collector);
    void SceneLoaded(int32_t sceneHandle, const AwakeFromLoadQueue& loaded, int32_t loadMode);
    void ScenesMerged(int32_t sourceHandle, int32_t destinationHandle);

    // -----------------------------------------------------------------------------------
    // [SECTION] Tile services (the carving and the asynchronous builds)
    void CollectTileBounds(dynamic_array<TileBoundsEntry>& out) const;
    // The data's tile of a surface, null when no surface has the ID.
    const NavMeshTileData* GetBakedTileData(int32_t surfaceID, int32_t tileIndex) const;
    // The surface must exist.
    const NavMeshBuildSettings& GetSurfaceBuildSettings(int32_t surfaceID) const;
    void RemoveSurfaceTile(int32_t surfaceID, int32_t tileIndex);
    void RestoreBakedTile(int32_t surfaceID, int32_t tileIndex);
    // The store takes the bytes over (label AI); bytes it refuses are freed here.
    void AddCarvedTile(int32_t surfaceID, int32_t tileIndex, uint8_t* bytes, int32_t byteCount);
    void GetSurfaceIDsOfData(const NavMeshData& data, dynamic_array<int32_t>& out) const;
    void RemoveSurfaceTiles(int32_t surfaceID, const dynamic_array<int32_t>& tileIndices);
    // After the data's tile list changed (NavMeshData::UpdateTiles).
    void ReplaceSurfaceTiles(int32_t surfaceID, const NavMeshBuildSettings& settings, const dynamic_array<int32_t>& tileIndices);
    void RemapSurfaceTileRefs(LoadedSurface& surface);

    // -----------------------------------------------------------------------------------
    // [SECTION] State
    NavMesh* GetNavMesh() const { return m_NavMesh; }
    NavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    NavMeshBuildManager& GetBuildManager() const { return *m_BuildManager; }
    CrowdSimulation* GetCrowd() const { return m_Crowd; }
    ObstacleCarving* GetCarving() const { return m_Carving; }
    float GetCrowdHorizon() const { return m_CrowdHorizon; }
    void SetCrowdHorizon(float seconds) { m_CrowdHorizon = seconds; }
    int32_t GetCrowdPathIterations() const { return m_CrowdPathIterations; }
    void SetCrowdPathIterations(int32_t iterations) { m_CrowdPathIterations = iterations; }
    const Vector3f& GetLinkPlacementExtents() const { return m_LinkPlacementExtents; }
    int32_t GetAgentCount() const { return (int32_t)m_Agents.size(); }
    NavMeshAgent* GetAgent(int32_t index) const { return m_Agents[(size_t)index]; }
    int32_t GetObstacleCount() const { return (int32_t)m_Obstacles.size(); }
    const ObstacleEntry& GetObstacle(int32_t index) const { return m_Obstacles[(size_t)index]; }
    int32_t GetOffMeshLinkCount() const { return (int32_t)m_OffMeshLinks.size(); }
    OffMeshLink* GetOffMeshLink(int32_t index) const { return m_OffMeshLinks[(size_t)index]; }
    int32_t GetSurfaceCount() const { return (int32_t)m_Surfaces.size(); }
    const LoadedSurface& GetSurfaceAt(int32_t index) const { return m_Surfaces[(size_t)index]; }
    const LoadedSurface* FindSurface(int32_t surfaceID) const;
    const dynamic_array<NavMeshDataInstance>& GetDataInstances() const { return m_DataInstances; }

private:
    bool InitializeCrowd();
    void InitializeCarving();
    // Waits for the carve jobs and swaps their tiles in, before a surface or tile change.
    void ApplyCarveResults();
    void ReportCreateFailure(const char* reason);
    LoadedSurface* FindSurfaceForChange(int32_t surfaceID);
    LoadedSurface& FindOrInsertSurface(int32_t surfaceID);
    void EraseSurface(int32_t surfaceID);
    // Whether ref names a tile of the store that reads exactly these bytes (by address).
    bool TileHoldsBytes(PolygonRef ref, const uint8_t* bytes) const;
    template<class Component>
    static void SwapRemove(dynamic_array<Component*>& list, int32_t& index);

    float m_CrowdHorizon;
    int32_t m_CrowdPathIterations;
    Vector3f m_LinkPlacementExtents;
    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<ObstacleEntry> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    CrowdSimulation* m_Crowd;
    ObstacleCarving* m_Carving;
    NavMeshBuildManager* m_BuildManager;
    NavMesh* m_NavMesh;
    NavMeshQuery* m_Query;
    HeightMeshQuery* m_HeightQuery;
    LabelledVector<LoadedSurface, kMemAI> m_Surfaces;  // ascending surface ID
    dynamic_array<NavMeshDataInstance> m_DataInstances;
};

// [SECTION] Life
// Makes the manager (label AI) and fills its two player-loop slots; the reverse.
void CreateNavigationManager();
void DestroyNavigationManager();
NavigationManager* GetNavigationManager();
