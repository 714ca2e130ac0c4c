#pragma once
// [SECTION] CrowdSimulation: every navigation agent and dynamic obstacle of the scene on the
// mesh. The navigation manager owns one, binds it to the tile store and steps it once per
// frame; agent components add, change and remove their entries through CrowdHandle values
// and read positions and velocities back from the agent records.
//
// Sections: [SECTION] Path requests (the one slot that runs a sliced search over frames),
// [SECTION] Life, [SECTION] Agents, [SECTION] Obstacles, [SECTION] Move requests,
// [SECTION] Step (CrowdUpdate.cpp: six job phases over at most 16 slices, the main-thread
// items between them).
//
// Rules:
// - Slots live in arrays that only grow (doubling); freed slots keep their generation + 1,
//   so a stale handle never resolves (until the 16-bit counter wraps).
// - Every operation runs on the main thread, never while a step runs. A handle that does
//   not resolve does nothing (none, or (0, 1, 0) for the up axis).
// - All memory is label AI; the step's scratch is TempAlloc.
// - Neighbour reads in the steering and avoidance phases see a copy of the positions and
//   velocities taken before the phase: results do not depend on the worker count.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Crowd/Avoidance.h"
#include "Runtime/NavMesh/Crowd/CrowdTypes.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"

class HeightMeshQuery;
class NavMesh;
class NavMeshQuery;

inline constexpr int kCrowdJobQueryCount = 16;
inline constexpr int kCrowdJobQueryNodes = 500;
inline constexpr int kCrowdMainQueryMaxNodes = 512;
inline constexpr int kCrowdPathGranularity = 32;
inline constexpr float kCrowdDefaultHorizon = 2.0f;
inline constexpr int kCrowdDefaultPathIterations = 100;
// Placement and target search box, in radii.
inline constexpr float kCrowdSearchRadiiXZ = 20.0f;
inline constexpr float kCrowdSearchRadiiY = 15.0f;

// [SECTION] Path requests
struct CrowdPathDebugInfo
{
    CrowdHandle agent;
    PolygonRef startPolygon;
    PolygonRef endPolygon;
    Vector3f startPosition;
    Vector3f endPosition;
    int32_t* parents;  // index of each node's parent here, -1 for none (label AI)
    Vector3f* positions;
    int32_t nodeCount;

    // The explored nodes of the query's search pool.
    static CrowdPathDebugInfo* Capture(CrowdHandle agent, PolygonRef startPolygon, PolygonRef endPolygon, const Vector3f& startPosition,
                                       const Vector3f& endPosition, const NavMeshQuery& query);
    static CrowdPathDebugInfo* Copy(const CrowdPathDebugInfo* info);
    static void Free(CrowdPathDebugInfo* info);
};

struct CrowdPathResult
{
    NavMeshStatus status;
    int32_t count;
    Vector3f endPosition;
    uint32_t stamp;
    CrowdPathDebugInfo* debug;  // owned by the caller
};

class CrowdPathRequest
{
public:
    CrowdPathRequest();
    ~CrowdPathRequest();
    CrowdPathRequest(const CrowdPathRequest&) = delete;
    CrowdPathRequest& operator=(const CrowdPathRequest&) = delete;

    bool Init(int granularity, int nodeCount, const NavMesh* mesh);
    // The new request's id, 0 while the slot is busy.
    uint32_t Request(PolygonRef startPolygon, PolygonRef endPolygon, const Vector3f& startPosition, const Vector3f& endPosition,
                     const QueryFilter& filter, bool recordDebug);
    // Iterations used.
    int Update(int budget);
    // Frees the slot; failure for another id.
    CrowdPathResult GetResult(uint32_t id, PolygonRef* out, int capacity);
    void Clear()
    {
        m_RequestID = 0;
        m_Status = 0;
    }

    uint32_t GetRequestID() const { return m_RequestID; }
    NavMeshStatus GetStatus() const { return m_Status; }
    int32_t GetResultCount() const { return m_ResultCount; }
    uint32_t GetStamp() const { return m_Stamp; }
    void SetStamp(uint32_t stamp) { m_Stamp = stamp; }
    uint32_t GetNextRequestID() const { return m_NextRequestID; }
    void SetNextRequestID(uint32_t id) { m_NextRequestID = id; }
    NavMeshQuery* GetQuery() const { return m_Query; }

private:
    uint32_t m_RequestID;
    Vector3f m_StartPosition;
    Vector3f m_EndPosition;
    PolygonRef m_StartPolygon;
    PolygonRef m_EndPolygon;
    dynamic_array<PolygonRef> m_Result;
    int32_t m_ResultCount;
    NavMeshStatus m_Status;
    int32_t m_IdleCount;
    uint32_t m_Stamp;
    QueryFilter m_Filter;
    bool m_RecordDebug;
    CrowdPathDebugInfo* m_Debug;
    uint32_t m_NextRequestID;
    int32_t m_Granularity;
    NavMeshQuery* m_Query;
    const NavMesh* m_Mesh;
};

class CrowdSimulation;

// One slice of the active agents for one job invocation.
struct CrowdJobGroup
{
    CrowdMember* agents;
    CrowdLinkTraversal* links;
    const int32_t* indices;
    int32_t count;
};

// What every job of a step reads.
struct CrowdUpdateContext
{
    const HeightMeshQuery* heightQuery;
    AvoidanceSettings avoidance[kCrowdAvoidanceSetCount];
    const NeighbourGrid* grid;
    const QueryFilter* filters;
    CrowdMember* agents;
    const CrowdObstacle* obstacles;
    const int32_t* activeAgents;
    const int32_t* activeObstacles;
    int32_t activeAgentCount;
    int32_t activeObstacleCount;
    float horizon;
    // Positions and velocities of all agent slots taken before the steering and the
    // avoidance phases (TempAlloc), read for neighbours.
    const Vector3f* snapshotPositions;
    const Vector3f* snapshotVelocities;
};

struct CrowdJobData
{
    CrowdJobGroup groups[kCrowdJobQueryCount];
    NavMeshQuery* queries[kCrowdJobQueryCount];
    CrowdUpdateContext context;
    CrowdSimulation* crowd;
    float dt;
};

class CrowdSimulation
{
public:
    CrowdSimulation();
    ~CrowdSimulation();
    CrowdSimulation(const CrowdSimulation&) = delete;
    CrowdSimulation& operator=(const CrowdSimulation&) = delete;

    // -----------------------------------------------------------------------------------
    // [SECTION] Life
    bool Init(int capacity);
    bool InitQueries(const NavMesh* mesh, const HeightMeshQuery* heightQuery, int maxNodes);
    void Purge();
    void SetAvoidanceSettings(int index, const AvoidanceSettings& settings);
    const AvoidanceSettings& GetAvoidanceSettings(int index) const;
    float m_PredictionHorizon;
    int32_t m_PathIterationsPerStep;
    bool m_RecordPathDebug;  // off; tests switch it on

    // -----------------------------------------------------------------------------------
    // [SECTION] Agents
    CrowdHandle AddAgent(const Vector3f& position, uint32_t areaMask, int32_t agentTypeID, const CrowdMemberParams& params);
    void RemoveAgent(CrowdHandle handle);
    const CrowdMember* GetAgent(CrowdHandle handle) const;
    CrowdMember* GetAgent(CrowdHandle handle);
    void UpdateAgentParameters(CrowdHandle handle, const CrowdMemberParams& params);
    void UpdateAgentFilter(CrowdHandle handle, uint32_t areaMask, int32_t agentTypeID);
    void InvalidateAgentPath(CrowdHandle handle);
    void SetAgentAreaCosts(CrowdHandle handle, const float* costs, int count);
    void MoveAgent(CrowdHandle handle, const Vector3f& position);
    const CrowdLinkTraversal* GetAgentLinkTraversal(CrowdHandle handle) const;
    void SetAgentLinkReference(CrowdHandle handle, PolygonRef linkRef);
    Vector3f GetAgentUpAxis(CrowdHandle handle) const;
    void ReleaseOffMeshLink(CrowdHandle handle, bool moveToLinkEnd);
    const QueryFilter* GetAgentFilter(CrowdHandle handle) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Obstacles
    CrowdHandle AddObstacle();
    void RemoveObstacle(CrowdHandle handle);
    const CrowdObstacle* GetObstacle(CrowdHandle handle) const;
    void SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(CrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    void SetObstacleBox(CrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);

    // -----------------------------------------------------------------------------------
    // [SECTION] Move requests (CrowdRequests.cpp)
    bool RequestDestination(CrowdHandle handle, const Vector3f& position);
    bool TryReuseCorridor(int slot, PolygonRef targetPolygon, const Vector3f& targetPoint);
    void ServeMoveRequests();
    void UpdateTopologyShortcuts(float dt);
    int GetQueuedCount() const { return m_QueuedCount; }
    int GetQueuedSlot(int i) const { return m_MoveQueue[size_t(i)]; }
    uint32_t GetCurrentRequestID() const { return m_CurrentRequestID; }
    CrowdPathRequest& GetPathRequest() { return m_PathRequest; }
    const CrowdPathDebugInfo* GetPathDebugInfo(CrowdHandle handle) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Step (CrowdUpdate.cpp)
    void Update(float dt);
    // Slices for n active agents with the job queue's workers.
    static int GetJobGroupCount(int workerCount, int activeCount);
    static void SplitJobGroups(int groupCount, int activeCount, int32_t* outCounts);
    void UpdateNeighbourGrid();
    void CollectNeighbours(CrowdMember& agent, const CrowdUpdateContext& context) const;
    // The collision relaxation on the main thread.
    void ResolveCollisions();
    void UpdateOffMeshLinks(float dt);

    // Job bodies (slice index i of the CrowdJobData).
    static void ValidatePaths(void* data, unsigned i);
    static void UpdateNeighboursAndWalls(void* data, unsigned i);
    static void UpdateSteering(void* data, unsigned i);
    static void PlanVelocitiesAndIntegrate(void* data, unsigned i);
    // The neighbours (from the snapshot) and walls of the agent in that slot, in its surface
    // frame: circles on the agent's own tile rotation, capsules across rotations.
    static void GatherAvoidanceShapes(AvoidanceSolver& solver, int slot, const CrowdUpdateContext& context, const NavMesh& mesh);
    static void SlideOnSurface(void* data, unsigned i);
    static void ComputeActualVelocities(void* data, unsigned i);

    // -----------------------------------------------------------------------------------
    // [SECTION] State
    int GetAgentCapacity() const { return m_AgentCapacity; }
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }
    int GetActiveAgentCount() const { return m_ActiveAgentCount; }
    CrowdMember& GetAgentAt(int slot) { return m_Agents[size_t(slot)]; }
    const CrowdMember& GetAgentAt(int slot) const { return m_Agents[size_t(slot)]; }
    CrowdHandle GetAgentHandleAt(int slot) const;
    const NavMesh* GetNavMesh() const;
    NavMeshQuery* GetMainQuery() const { return m_MainQuery; }
    const NeighbourGrid& GetNeighbourGrid() const { return m_Grid; }
    bool IsLinkInUse(PolygonRef ref) const;
    int GetLastJobGroupCount() const { return m_LastJobGroupCount; }
    NavMeshQuery* GetJobQuery(int i) const { return m_JobQueries[i]; }

private:
    int ResolveAgent(CrowdHandle handle) const;
    int ResolveObstacle(CrowdHandle handle) const;
    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    bool FindNearest(const Vector3f& position, float radius, const QueryFilter& filter, PolygonRef& ref, Vector3f& point) const;
    void ResetCorridorToStand(CrowdMember& agent);
    void RemoveFromQueue(int slot);
    void AddLinkInUse(PolygonRef ref);
    void EraseLinkInUse(PolygonRef ref);
    void ReleaseLink(int slot, bool moveToLinkEnd);
    void ServeRequesting(int slot);
    void ServeWaiting(int slot, int& budget);
    void StoreDebugInfo(CrowdPathDebugInfo* info);
    void FreeDebugInfo(CrowdHandle handle);
    void RunUpdatePhases(float dt);
    void CorrectHeight(Vector3f& position) const;
    void DeleteJobQueries();

    int32_t m_AgentCapacity;
    int32_t m_FreeAgent;
    int32_t m_ActiveAgentCount;
    int32_t m_ObstacleCapacity;
    int32_t m_FreeObstacle;
    int32_t m_ActiveObstacleCount;
    QueryFilter m_DefaultFilter;
    LabelledVector<CrowdMember, kMemAI> m_Agents;
    dynamic_array<CrowdLinkTraversal> m_Links;
    dynamic_array<QueryFilter> m_Filters;
    dynamic_array<PolygonRef> m_PathResult;
    dynamic_array<CrowdObstacle> m_Obstacles;
    dynamic_array<int32_t> m_MoveQueue;
    dynamic_array<int32_t> m_ActiveAgents;
    dynamic_array<int32_t> m_ActiveObstacles;
    dynamic_array<CrowdPathDebugInfo*> m_DebugInfos;
    CrowdPathRequest m_PathRequest;
    AvoidanceSettings m_Avoidance[kCrowdAvoidanceSetCount];
    NeighbourGrid m_Grid;
    dynamic_array<PolygonRef> m_LinksInUse;  // ascending
    uint32_t m_CurrentRequestID;
    int32_t m_QueuedCount;
    NavMeshQuery* m_MainQuery;
    const HeightMeshQuery* m_HeightQuery;
    NavMeshQuery* m_JobQueries[kCrowdJobQueryCount];  // one per job slice
    int m_LastJobGroupCount;
};
