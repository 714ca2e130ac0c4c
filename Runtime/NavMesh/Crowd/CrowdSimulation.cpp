/*
 * Keeps the agent and obstacle records of the crowd in slot arrays and hands out handles made of
 * kind, slot and generation. Init sizes the slots and InitQueries then binds the mesh; until a
 * main query exists, AddAgent returns 0. Free slots form a linked list threaded through the
 * records themselves, and adding to a full array doubles it. Handle-based calls first turn the
 * handle into a slot through ResolveAgent or ResolveObstacle, then edit the arrays that share this
 * index: record, filter and link traversal. Changes to position, filter or link also adjust the
 * agent's corridor, its planning stamp or its remaining distance, so that old path data is not
 * taken as current.
 */
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace crowd_simulation
{
// Marks remainingDistance as unknown. A real distance cannot be negative, so the marker never
// collides with one, not even with 0 for an agent at its goal.
constexpr float kNotMeasured = -1.0f;
}  // namespace crowd_simulation

// Entries are set back to null because Purge and InitQueries both come through here, and a second
// pass must not free the same query again.
void CrowdSimulation::DeleteJobQueries()
{
    for (NavMeshQuery*& query : m_JobQueries)
    {
        MORVA_DELETE(query, kMemAI);
        query = nullptr;
    }
}

// [SECTION] Life
CrowdSimulation::CrowdSimulation()
    : m_PredictionHorizon(kCrowdDefaultHorizon), m_PathIterationsPerStep(kCrowdDefaultPathIterations), m_RecordPathDebug(false),
      m_AgentCapacity(0), m_FreeAgent(0), m_ActiveAgentCount(0), m_ObstacleCapacity(0), m_FreeObstacle(0), m_ActiveObstacleCount(0),
      m_Links(kMemAI), m_Filters(kMemAI), m_PathResult(kMemAI), m_Obstacles(kMemAI), m_MoveQueue(kMemAI), m_ActiveAgents(kMemAI),
      m_ActiveObstacles(kMemAI), m_DebugInfos(kMemAI), m_LinksInUse(kMemAI), m_CurrentRequestID(0), m_QueuedCount(0), m_MainQuery(nullptr),
      m_HeightQuery(nullptr), m_JobQueries(), m_LastJobGroupCount(0)
{
    for (AvoidanceSettings& settings : m_Avoidance)
        settings = kDefaultAvoidanceSettings;
}

CrowdSimulation::~CrowdSimulation() { Purge(); }

// Returns the object to its empty state; the destructor and Init both use it, so it has to work on
// an object that never got any queries or slots. The tuning fields, such as the prediction horizon
// and the avoidance sets, keep their values.
void CrowdSimulation::Purge()
{
    // The vector holds raw owning pointers, so clearing it alone would leak the records.
    for (CrowdPathDebugInfo* info : m_DebugInfos)
        CrowdPathDebugInfo::Free(info);
    m_DebugInfos.clear();
    MORVA_DELETE(m_MainQuery, kMemAI);
    m_MainQuery = nullptr;
    DeleteJobQueries();
    m_Agents.clear();
    m_Links.clear();
    m_Filters.clear();
    m_Obstacles.clear();
    m_MoveQueue.clear();
    m_ActiveAgents.clear();
    m_ActiveObstacles.clear();
    m_LinksInUse.clear();
    m_PathRequest.Clear();
    // Free index equal to capacity is the sign of an empty free list. With both at 0, the next add
    // goes straight to growing.
    m_AgentCapacity = m_FreeAgent = m_ActiveAgentCount = 0;
    m_ObstacleCapacity = m_FreeObstacle = m_ActiveObstacleCount = 0;
    m_CurrentRequestID = 0;
    m_QueuedCount = 0;
    // The height query is borrowed from the caller of InitQueries, so it is only forgotten here,
    // not deleted.
    m_HeightQuery = nullptr;
}

// Drops all earlier state first, so old handles and queries do not survive a second Init. A
// capacity of 0 or less fails, because GrowAgents refuses a size that is not above the current 0.
bool CrowdSimulation::Init(int capacity)
{
    Purge();
    for (AvoidanceSettings& settings : m_Avoidance)
        settings = kDefaultAvoidanceSettings;
    // Must come before GrowAgents, which copies this filter into each new slot.
    m_DefaultFilter = QueryFilter();
    if (!GrowAgents(capacity))
        return false;
    GrowObstacles(capacity);
    m_PathResult.reserve(kCrowdPathGranularity);
    return true;
}

// Can be called again to move the crowd to another mesh: queries are rebuilt and active agents get
// fresh corridors, while slots and handles stay valid. A false return can come after part of the
// queries has been replaced.
bool CrowdSimulation::InitQueries(const NavMesh* mesh, const HeightMeshQuery* heightQuery, int maxNodes)
{
    if (!m_PathRequest.Init(kCrowdPathGranularity, maxNodes, mesh))
        return false;
    MORVA_DELETE(m_MainQuery, kMemAI);
    // The main query's pool is capped while the path request above gets the full maxNodes. With
    // maxNodes 2048 the main query has 512 nodes; with 300 both have 300.
    m_MainQuery = MORVA_NEW(NavMeshQuery, kMemAI)(mesh, std::min(maxNodes, kCrowdMainQueryMaxNodes));
    if (m_MainQuery->GetSearchNodePool() == nullptr)
        return false;
    DeleteJobQueries();
    // One query per job slice, because a query owns its search node pool and slices running at the
    // same time cannot share one.
    for (NavMeshQuery*& query : m_JobQueries)
    {
        query = MORVA_NEW(NavMeshQuery, kMemAI)(mesh, kCrowdJobQueryNodes);
        if (query->GetSearchNodePool() == nullptr)
            return false;
    }
    m_HeightQuery = heightQuery;
    // Corridors of active agents still refer to the earlier mesh, so they are initialised again.
    // Free slots are skipped, as AddAgent initialises the corridor when it takes one.
    for (CrowdMember& agent : m_Agents)
        if (agent.flags & kCrowdAgentActive)
            agent.corridor.Init(mesh, kCrowdPathGranularity);
    return true;
}

void CrowdSimulation::SetAvoidanceSettings(int index, const AvoidanceSettings& settings)
{
    if (index >= 0 && index < kCrowdAvoidanceSetCount)
        m_Avoidance[index] = settings;
}

// Unlike the setter, which ignores a bad index, this clamps it: -1 reads set 0 and a too large
// index reads the last set.
const AvoidanceSettings& CrowdSimulation::GetAvoidanceSettings(int index) const
{
    return m_Avoidance[std::clamp(index, 0, kCrowdAvoidanceSetCount - 1)];
}

const NavMesh* CrowdSimulation::GetNavMesh() const { return m_MainQuery != nullptr ? m_MainQuery->GetNavMesh() : nullptr; }

// [SECTION] Slots
bool CrowdSimulation::GrowAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
        return false;
    const int old = m_AgentCapacity;
    m_Agents.resize(size_t(capacity));
    m_MoveQueue.resize(size_t(capacity), 0, true);
    m_Filters.resize(size_t(capacity), m_DefaultFilter, true);
    CrowdLinkTraversal none{};
    m_Links.resize(size_t(capacity), none, true);
    m_ActiveAgents.resize(size_t(capacity), 0, true);
    for (int i = old; i < capacity; ++i)
    {
        CrowdMember& agent = m_Agents[size_t(i)];
        agent.flags = 0;
        // While a slot is free, neighbourCount holds the index of the next free slot. Growing from
        // 4 to 8 links 4 to 5, 5 to 6, 6 to 7 and 7 to 8, and 8 equals the new capacity, which
        // ends the list.
        agent.neighbourCount = i + 1;
        agent.generation = 1;
        agent.targetState = kCrowdTargetNone;
        agent.state = kCrowdAgentIdle;
        m_Links[size_t(i)].linkRef = 0;
    }
    m_FreeAgent = old;
    m_AgentCapacity = capacity;
    // The grid holds agents and obstacles together, so growth of either kind sizes it anew from
    // the sum.
    m_Grid.Init((m_AgentCapacity + m_ObstacleCapacity) * kNeighbourGridItemsPerEntry);
    return true;
}

// Obstacle counterpart of GrowAgents, with the same need for an empty free list. Here the link has
// its own field, nextFree, and a free slot is recognised by its shape.
bool CrowdSimulation::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return false;
    const int old = m_ObstacleCapacity;
    CrowdObstacle none{};
    m_Obstacles.resize(size_t(capacity), none, true);
    m_ActiveObstacles.resize(size_t(capacity), 0, true);
    for (int i = old; i < capacity; ++i)
    {
        m_Obstacles[size_t(i)].shape = kCrowdObstacleFree;
        m_Obstacles[size_t(i)].nextFree = i + 1;
        m_Obstacles[size_t(i)].generation = 1;
    }
    m_FreeObstacle = old;
    m_ObstacleCapacity = capacity;
    m_Grid.Init((m_AgentCapacity + m_ObstacleCapacity) * kNeighbourGridItemsPerEntry);
    return true;
}

// Gives the slot index, or -1 when the handle is of another kind, out of range or stale. The range
// test stands before the generation test because the latter reads the array.
int CrowdSimulation::ResolveAgent(CrowdHandle handle) const
{
    if (GetCrowdHandleKind(handle) != kCrowdHandleAgent)
        return -1;
    const uint32_t slot = GetCrowdHandleSlot(handle);
    if (slot >= uint32_t(m_AgentCapacity) || GetCrowdHandleGeneration(handle) != m_Agents[slot].generation)
        return -1;
    return int(slot);
}

int CrowdSimulation::ResolveObstacle(CrowdHandle handle) const
{
    if (GetCrowdHandleKind(handle) != kCrowdHandleObstacle)
        return -1;
    const uint32_t slot = GetCrowdHandleSlot(handle);
    if (slot >= uint32_t(m_ObstacleCapacity) || GetCrowdHandleGeneration(handle) != m_Obstacles[slot].generation)
        return -1;
    return int(slot);
}

const CrowdMember* CrowdSimulation::GetAgent(CrowdHandle handle) const
{
    const int slot = ResolveAgent(handle);
    return slot < 0 ? nullptr : &m_Agents[size_t(slot)];
}

CrowdMember* CrowdSimulation::GetAgent(CrowdHandle handle)
{
    const int slot = ResolveAgent(handle);
    return slot < 0 ? nullptr : &m_Agents[size_t(slot)];
}

// Builds the handle from the slot's present generation. The slot is not checked, so the caller
// must pass one below the agent capacity.
CrowdHandle CrowdSimulation::GetAgentHandleAt(int slot) const
{
    return MakeCrowdHandle(kCrowdHandleAgent, uint32_t(slot), m_Agents[size_t(slot)].generation);
}

const QueryFilter* CrowdSimulation::GetAgentFilter(CrowdHandle handle) const
{
    const int slot = ResolveAgent(handle);
    return slot < 0 ? nullptr : &m_Filters[size_t(slot)];
}

// Looks for the closest polygon the filter accepts in a box scaled by the agent's radius: radius
// 0.5 gives extents of 10, 7.5 and 10. Use point only when the result is true; ref is 0 otherwise.
bool CrowdSimulation::FindNearest(const Vector3f& position, float radius, const QueryFilter& filter, PolygonRef& ref, Vector3f& point) const
{
    ref = 0;
    if (m_MainQuery == nullptr)
        return false;
    const Vector3f extents(kCrowdSearchRadiiXZ * radius, kCrowdSearchRadiiY * radius, kCrowdSearchRadiiXZ * radius);
    m_MainQuery->FindNearestPoly(position, extents, filter, &ref, &point);
    return ref != 0;
}

// Without a height query the position keeps the height it came with.
void CrowdSimulation::CorrectHeight(Vector3f& position) const
{
    if (m_HeightQuery != nullptr)
        m_HeightQuery->GetHeight(position);
}

// [SECTION] Agents
CrowdHandle CrowdSimulation::AddAgent(const Vector3f& position, uint32_t areaMask, int32_t agentTypeID, const CrowdMemberParams& params)
{
    const NavMesh* mesh = GetNavMesh();
    if (mesh == nullptr)
        return 0;
    QueryFilter filter = m_DefaultFilter;
    filter.walkableMask = areaMask;
    filter.agentTypeID = agentTypeID;
    PolygonRef ref;
    Vector3f nearest;
    if (!FindNearest(position, params.radius, filter, ref, nearest))
        return 0;
    CorrectHeight(nearest);

    // Growth has to happen before the agent reference is taken below, because it can move the
    // records. The max lets an array of capacity 0 grow to 1, where doubling would stay at 0.
    if (m_FreeAgent == m_AgentCapacity && !GrowAgents(std::max(1, m_AgentCapacity * 2)))
        return 0;
    const int slot = m_FreeAgent;
    CrowdMember& agent = m_Agents[size_t(slot)];
    // The link to the next free slot must be read now; further down neighbourCount is reset to 0
    // and becomes a real count.
    m_FreeAgent = agent.neighbourCount;
    agent.corridor.Init(mesh, kCrowdPathGranularity);
    m_Filters[size_t(slot)] = filter;

    // The agent starts with a path of one polygon, the one it stands on, stamped with the mesh's
    // current off-mesh version.
    agent.corridor.Assign(nearest, *m_MainQuery, &ref, 1, false);
    agent.corridor.SetPosition(nearest);
    agent.corridor.SetPlanningStamp(mesh->GetOffMeshVersion());

    const Vector3f zero(0.0f, 0.0f, 0.0f);
    agent.walls.Invalidate();
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = nearest;
    agent.displacement = agent.desiredVelocity = agent.velocity = agent.newVelocity = agent.actualVelocity = zero;
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.remainingDistance = crowd_simulation::kNotMeasured;
    agent.state = kCrowdAgentIdle;
    agent.flags = kCrowdAgentActive;
    agent.targetPolygon = 0;
    agent.targetState = kCrowdTargetNone;
    agent.requestedTarget = nearest;
    agent.targetPosition = nearest;
    agent.params = params;
    return MakeCrowdHandle(kCrowdHandleAgent, uint32_t(slot), agent.generation);
}

// Takes a slot out of the move queue and clears its target state, also when the slot is not found
// in the queue.
void CrowdSimulation::RemoveFromQueue(int slot)
{
    for (int i = 0; i < m_QueuedCount; ++i)
    {
        if (m_MoveQueue[size_t(i)] != slot)
            continue;
        // There is a single path request for the whole crowd. If this agent is the one waiting for
        // it, the search is dropped so that its result cannot reach another agent. The test needs
        // the old targetState, which is reset only at the end.
        if (m_Agents[size_t(slot)].targetState == kCrowdTargetWaitingForPath)
        {
            m_PathRequest.Clear();
            m_CurrentRequestID = 0;
        }
        // Closes the gap and keeps the order of the others. Removing 3 from {7, 3, 5} finds i = 1,
        // moves 3 - 1 - 1 = 1 entry and leaves {7, 5}.
        memmove(&m_MoveQueue[size_t(i)], &m_MoveQueue[size_t(i) + 1], size_t(m_QueuedCount - i - 1) * sizeof(int32_t));
        --m_QueuedCount;
        break;
    }
    m_Agents[size_t(slot)].flags &= uint8_t(~kCrowdAgentQueued);
    m_Agents[size_t(slot)].targetState = kCrowdTargetNone;
}

void CrowdSimulation::RemoveAgent(CrowdHandle handle)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0)
        return;
    // Done first, so that the link does not stay listed as in use after its agent is gone.
    ReleaseLink(slot, false);
    CrowdMember& agent = m_Agents[size_t(slot)];
    agent.flags &= uint8_t(~kCrowdAgentActive);
    agent.corridor.Assign(agent.corridor.GetTarget(), *m_MainQuery, nullptr, 0, false);
    if (agent.targetState != kCrowdTargetNone)
        RemoveFromQueue(slot);
    FreeDebugInfo(handle);
    // Raised after the debug record is freed, because that step still works with the old handle.
    // From here on the handle no longer resolves.
    agent.generation = NextCrowdGeneration(agent.generation);
    // The slot goes to the head of the free list, so the next AddAgent reuses the one freed last.
    agent.neighbourCount = m_FreeAgent;
    m_FreeAgent = slot;
}

void CrowdSimulation::UpdateAgentParameters(CrowdHandle handle, const CrowdMemberParams& params)
{
    if (CrowdMember* agent = GetAgent(handle))
        agent->params = params;
}

void CrowdSimulation::UpdateAgentFilter(CrowdHandle handle, uint32_t areaMask, int32_t agentTypeID)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0)
        return;
    CrowdMember& agent = m_Agents[size_t(slot)];
    QueryFilter& filter = m_Filters[size_t(slot)];
    // A different agent type calls for a new place on the mesh, so the agent is looked up again
    // with the changed filter and its old path is given up.
    if (filter.agentTypeID != agentTypeID)
    {
        filter.agentTypeID = agentTypeID;
        PolygonRef ref;
        Vector3f nearest;
        if (FindNearest(agent.position, agent.params.radius, filter, ref, nearest))
        {
            agent.corridor.Assign(nearest, *m_MainQuery, &ref, 1, false);
            agent.corridor.SetPosition(nearest);
        }
        else
        {
            // With no polygon nearby, the corridor gets one null reference at the agent's
            // position. ResetCorridorToStand treats a first polygon of 0 like an empty path.
            const PolygonRef none = 0;
            agent.corridor.Assign(agent.position, *m_MainQuery, &none, 1, false);
        }
        agent.corridor.SetPlanningStamp(GetNavMesh()->GetOffMeshVersion());
        agent.corridor.SetFlags(0);
        agent.state = kCrowdAgentIdle;
        agent.remainingDistance = crowd_simulation::kNotMeasured;
        return;
    }
    if (filter.walkableMask != areaMask)
    {
        filter.walkableMask = areaMask;
        InvalidateAgentPath(handle);
    }
}

// Marks path data as outdated by setting its stamp to 0, without touching the path itself.
void CrowdSimulation::InvalidateAgentPath(CrowdHandle handle)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0)
        return;
    CrowdMember& agent = m_Agents[size_t(slot)];
    // A corridor of one polygon with no corners that is not partial holds no route worth planning
    // again, so it keeps its stamp.
    if (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1 || agent.corridor.IsPartial())
        agent.corridor.SetPlanningStamp(0);
    // A search still pending for this agent was started under the old conditions, so its stamp is
    // cleared too. The test for a non-zero id matters because a cleared request also has id 0 and
    // would match. Status 0 counts as pending along with in progress; a finished request is left
    // alone.
    if (agent.targetState == kCrowdTargetWaitingForPath && m_CurrentRequestID != 0 && m_PathRequest.GetRequestID() == m_CurrentRequestID &&
        (m_PathRequest.GetStatus() == 0 || (m_PathRequest.GetStatus() & kNavMeshInProgress)))
        m_PathRequest.SetStamp(0);
}

void CrowdSimulation::SetAgentAreaCosts(CrowdHandle handle, const float* costs, int count)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0 || count <= 0 || costs == nullptr)
        return;
    // Copies at most kNavMeshAreaCount factors. With a shorter array, the areas beyond count keep
    // their previous costs.
    memcpy(m_Filters[size_t(slot)].areaCostFactors, costs, size_t(std::min(count, kNavMeshAreaCount)) * sizeof(float));
}

// Cuts the corridor down to the polygon under the agent, with start and target both at its
// position. Any remaining route and its corners are dropped, and the stamp is made current so that
// the short path does not look outdated.
void CrowdSimulation::ResetCorridorToStand(CrowdMember& agent)
{
    const NavMesh* mesh = GetNavMesh();
    const PolygonRef first = agent.corridor.GetFirstPolygon();
    const PolygonRef none = 0;
    if (agent.corridor.GetPathCount() == 0 || first == 0)
    {
        agent.corridor.Assign(agent.position, *m_MainQuery, &none, 1, false);
        agent.corridor.SetFlags(0);
    }
    else
    {
        agent.corridor.Assign(agent.position, *m_MainQuery, &first, 1, false);
    }
    agent.corridor.SetPosition(agent.position);
    agent.corridor.SetPlanningStamp(mesh != nullptr ? mesh->GetOffMeshVersion() : 0);
    agent.cornerCount = 0;
}

void CrowdSimulation::MoveAgent(CrowdHandle handle, const Vector3f& position)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0)
        return;
    CrowdMember& agent = m_Agents[size_t(slot)];
    // On an off-mesh link the agent is not on the corridor's surface, so the position is taken as
    // given, with no corridor move or height correction.
    if (agent.state == kCrowdAgentOnOffMeshLink)
    {
        agent.position = position;
        agent.remainingDistance = crowd_simulation::kNotMeasured;
        return;
    }
    agent.corridor.MoveStartPosition(position, *m_MainQuery, m_Filters[size_t(slot)]);
    // The corridor decides where the move ends, so the agent takes its position, which can differ
    // from the one passed in.
    agent.position = agent.corridor.GetPosition();
    CorrectHeight(agent.position);
    agent.remainingDistance = crowd_simulation::kNotMeasured;
    // An idle agent follows no route; the corridor is reset so that it does not keep a stretch of
    // polygons behind the moved agent.
    if (agent.state == kCrowdAgentIdle)
        ResetCorridorToStand(agent);
}

const CrowdLinkTraversal* CrowdSimulation::GetAgentLinkTraversal(CrowdHandle handle) const
{
    const int slot = ResolveAgent(handle);
    return slot < 0 ? nullptr : &m_Links[size_t(slot)];
}

void CrowdSimulation::SetAgentLinkReference(CrowdHandle handle, PolygonRef linkRef)
{
    const int slot = ResolveAgent(handle);
    if (slot >= 0)
        m_Links[size_t(slot)].linkRef = linkRef;
}

// The link being crossed takes precedence over the corridor's first polygon. World up is the
// answer when the handle is stale, there is no query or polygon, or the lookup fails.
Vector3f CrowdSimulation::GetAgentUpAxis(CrowdHandle handle) const
{
    const Vector3f up(0.0f, 1.0f, 0.0f);
    const int slot = ResolveAgent(handle);
    if (slot < 0 || m_MainQuery == nullptr)
        return up;
    PolygonRef ref = m_Links[size_t(slot)].linkRef;
    if (ref == 0)
        ref = m_Agents[size_t(slot)].corridor.GetFirstPolygon();
    Vector3f axis;
    if (ref == 0 || NavMeshStatusFailed(m_MainQuery->GetPolygonUpAxis(ref, axis)))
        return up;
    return axis;
}

// The binary search depends on the ascending order that AddLinkInUse and EraseLinkInUse keep.
bool CrowdSimulation::IsLinkInUse(PolygonRef ref) const { return std::binary_search(m_LinksInUse.begin(), m_LinksInUse.end(), ref); }

void CrowdSimulation::AddLinkInUse(PolygonRef ref)
{
    // Finds the first entry not below ref, which is both the duplicate test and the insert place.
    // Adding 5 to {3, 9} stops at 9 and gives {3, 5, 9}; adding 9 changes nothing. As entries are
    // unique, one erase is enough to free a link.
    PolygonRef* at = std::lower_bound(m_LinksInUse.begin(), m_LinksInUse.end(), ref);
    if (at == m_LinksInUse.end() || *at != ref)
        m_LinksInUse.insert(at, ref);
}

void CrowdSimulation::EraseLinkInUse(PolygonRef ref)
{
    PolygonRef* at = std::lower_bound(m_LinksInUse.begin(), m_LinksInUse.end(), ref);
    if (at != m_LinksInUse.end() && *at == ref)
        m_LinksInUse.erase(at);
}

// Ends a link traversal and sets the agent walking again. A linkRef of 0 means no traversal, so a
// second call has no effect and does not move the agent.
void CrowdSimulation::ReleaseLink(int slot, bool moveToLinkEnd)
{
    CrowdLinkTraversal& link = m_Links[size_t(slot)];
    if (link.linkRef == 0)
        return;
    // Needs linkRef, so it comes before the reset. linkEnd is left in the record and can still be
    // read below.
    EraseLinkInUse(link.linkRef);
    link.linkRef = 0;
    CrowdMember& agent = m_Agents[size_t(slot)];
    agent.state = kCrowdAgentWalking;
    agent.remainingDistance = crowd_simulation::kNotMeasured;
    if (moveToLinkEnd)
        agent.position = link.linkEnd;
}

void CrowdSimulation::ReleaseOffMeshLink(CrowdHandle handle, bool moveToLinkEnd)
{
    const int slot = ResolveAgent(handle);
    if (slot >= 0)
        ReleaseLink(slot, moveToLinkEnd);
}

// [SECTION] Obstacles
CrowdHandle CrowdSimulation::AddObstacle()
{
    if (m_FreeObstacle == m_ObstacleCapacity && !GrowObstacles(std::max(1, m_ObstacleCapacity * 2)))
        return 0;
    const int slot = m_FreeObstacle;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    m_FreeObstacle = obstacle.nextFree;
    // The record is wiped next, so the generation is carried over by hand. Otherwise it would be
    // lost, and handles from the slot's earlier use could match again.
    const uint32_t generation = obstacle.generation;
    obstacle = CrowdObstacle{};
    obstacle.generation = generation;
    obstacle.shape = kCrowdObstacleCapsule;
    return MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(slot), generation);
}

void CrowdSimulation::RemoveObstacle(CrowdHandle handle)
{
    const int slot = ResolveObstacle(handle);
    if (slot < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    obstacle.shape = kCrowdObstacleFree;
    // With list head 4, removing slot 2 makes 2 point to 4 and become the head. The next
    // AddObstacle returns slot 2 again, but with a new generation, so the old handle stays dead.
    obstacle.generation = NextCrowdGeneration(obstacle.generation);
    obstacle.nextFree = m_FreeObstacle;
    m_FreeObstacle = slot;
}

const CrowdObstacle* CrowdSimulation::GetObstacle(CrowdHandle handle) const
{
    const int slot = ResolveObstacle(handle);
    return slot < 0 ? nullptr : &m_Obstacles[size_t(slot)];
}

// Leaves bounds alone: they are computed from extents and axes only, so moving an obstacle does
// not make them outdated.
void CrowdSimulation::SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity)
{
    const int slot = ResolveObstacle(handle);
    if (slot < 0)
        return;
    m_Obstacles[size_t(slot)].position = position;
    m_Obstacles[size_t(slot)].velocity = velocity;
}

void CrowdSimulation::SetObstacleCapsule(CrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                                         const Vector3f& zAxis)
{
    const int slot = ResolveObstacle(handle);
    if (slot < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    obstacle.shape = kCrowdObstacleCapsule;
    obstacle.extents = extents;
    obstacle.xAxis = xAxis;
    obstacle.yAxis = yAxis;
    obstacle.zAxis = zAxis;
    // The bounds depend on shape, extents and axes, so they are computed again whenever these are
    // set. A rotated obstacle has to go through this call or SetObstacleBox, not just
    // SetObstacleMotion.
    CalcCapsuleExtents(obstacle.bounds, extents, xAxis, yAxis, zAxis);
}

// Writes the same fields as the capsule setter, so an obstacle can change shape under the same
// handle; the last call decides.
void CrowdSimulation::SetObstacleBox(CrowdHandle handle, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                                     const Vector3f& zAxis)
{
    const int slot = ResolveObstacle(handle);
    if (slot < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    obstacle.shape = kCrowdObstacleBox;
    obstacle.extents = extents;
    obstacle.xAxis = xAxis;
    obstacle.yAxis = yAxis;
    obstacle.zAxis = zAxis;
    CalcBoxExtents(obstacle.bounds, extents, xAxis, yAxis, zAxis);
}
