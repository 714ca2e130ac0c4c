// The crowd step: six job phases over at most 16 slices of the active agents (each slice
// with its own job query and its own avoidance solver) and the main-thread items between
// them (replanning, move requests, topology shortcuts, the neighbour grid, the collision
// relaxation and the off-mesh link traversals).
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Geometry/FrameTransforms.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace crowd_update
{
// ValidatePaths looks at this many polygons from the start of a path in each step, so a refused
// polygon farther ahead goes unnoticed until the agent comes closer to it.
constexpr int kValidateLookAhead = 8;
constexpr int kRepairSearchAhead = 20;
// Iteration budget of one path repair. The search runs inside a job phase that the main thread
// waits for, so a large value lengthens the whole step.
constexpr int kRepairIterations = 128;
constexpr int kRepairMaxPath = 128;
constexpr int kReplanShortPath = 7;
// Size of the stack buffer for one grid query. It bounds how many candidates CollectNeighbours
// ranks, not how many it keeps, which is kCrowdMaxNeighbours.
constexpr int kNeighbourQueryCapacity = 64;
constexpr float kSeparationRadii = 2.5f;
constexpr float kSeparationWeight = 0.7f;
constexpr float kCollisionWeight = 0.7f;
constexpr float kCollisionSidestep = 0.01f;
constexpr int kCollisionIterations = 4;
constexpr float kLinkTriggerRadii = 2.25f;
constexpr float kLinkRampFraction = 0.15f;
constexpr float kLinkRampRadii = 2.25f;
constexpr float kInfinity = __builtin_inff();
// Compared with a squared quaternion difference, so two rotations count as one when their
// components differ by a length of at most 1e-5.
constexpr float kSameRotationSq = 1e-10f;
constexpr int kAgentsPerSlice = 10;
constexpr int kSlicesPerThread = 4;

inline bool Usable(const NavMesh& mesh, const QueryFilter& filter, PolygonRef ref)
{
    // One shared bit between the polygon's flags and the mask is enough. The test for 0 comes
    // first, so the mesh is not asked about an empty reference.
    return ref != 0 && (mesh.GetPolygonFlags(ref) & filter.walkableMask) != 0;
}

inline Vector3f SearchBox(float radius)
{
    return Vector3f(kCrowdSearchRadiiXZ * radius, kCrowdSearchRadiiY * radius, kCrowdSearchRadiiXZ * radius);
}

inline float DistanceSqXZ(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

inline Vector3f NormalizeOrZero(const Vector3f& v)
{
    // The vector is returned unchanged when its length is 0, which avoids a division by zero and
    // lets callers pass the difference of two equal points.
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : v;
}

inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a + (b - a) * t; }

// The relative importance factor: equal, this one less important (lower value), more.
inline float PriorityFactor(uint8_t mine, uint8_t theirs, float equal, float lower, float higher)
{
    // With mine 30 and theirs 60 the result is lower, the factor for an agent that has to give way
    // to a more important one.
    return mine == theirs ? equal : (mine < theirs ? lower : higher);
}

// The up direction of an agent comes from the tile that holds its polygon. Reference 0 or a
// missing tile gives the identity, so such an agent is treated as standing on level ground.
Quaternionf SurfaceRotation(const NavMesh& mesh, PolygonRef first)
{
    const NavMeshTile* tile = first != 0 ? mesh.GetTileForRef(first) : nullptr;
    return tile != nullptr ? tile->rotation : Quaternionf::identity;
}

// The y axis turned by q, which is the second column of its rotation matrix. The formula needs a
// unit quaternion; the identity gives (0, 1, 0).
Vector3f UpOf(const Quaternionf& q)
{
    return Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
}

// A quaternion and its negation describe the same rotation, so both the difference and the sum are
// tested. Comparing the components alone would call q and -q different.
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    const Quaternionf d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    const Quaternionf s(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    return Dot(d, d) <= kSameRotationSq || Dot(s, s) <= kSameRotationSq;
}

// The corridor back to where the agent stands (an idle agent).
void ResetToStand(CrowdMember& agent, const NavMeshQuery& query)
{
    // Read before Assign replaces the path it comes from. An agent with a polygon keeps it as a
    // path of one entry; without one the path holds a single 0 and the flags are cleared, so the
    // corridor does not count as valid.
    const PolygonRef first = agent.corridor.GetFirstPolygon();
    const uint32_t version = query.GetNavMesh()->GetOffMeshVersion();
    if (first == 0)
    {
        const PolygonRef none = 0;
        agent.corridor.Assign(agent.position, query, &none, 1, false);
        agent.corridor.SetFlags(0);
    }
    else
        agent.corridor.Assign(agent.position, query, &first, 1, false);
    agent.corridor.SetPosition(agent.position);
    agent.corridor.SetPlanningStamp(version);
    agent.cornerCount = 0;
}

// Gives up the path and leaves the agent idle on the polygon first, or on none when first is 0.
// The caller sets agent.position beforehand, because the corridor's target and start are both
// taken from it.
void ResetAgent(CrowdMember& agent, PolygonRef first, const NavMeshQuery& query)
{
    const PolygonRef none = 0;
    agent.corridor.Assign(agent.position, query, first != 0 ? &first : &none, 1, false);
    agent.corridor.SetFlags(first != 0 ? kCorridorPathValid : 0);
    agent.corridor.SetPosition(agent.position);
    agent.corridor.SetPlanningStamp(query.GetNavMesh()->GetOffMeshVersion());
    agent.walls.Invalidate();
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    // kCrowdAgentHasTarget and requestedTarget are left alone. With the replan flag set, the
    // main-thread loop after ValidatePaths can ask for the same destination again within the same
    // step.
    agent.flags = uint8_t((agent.flags & ~kCrowdAgentQueued) | kCrowdAgentReplan);
    agent.targetPolygon = 0;
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

// Corners and remaining distance are renewed together from the corridor's own position, so one is
// not left describing an older path than the other.
void RefreshCorners(CrowdMember& agent, const NavMeshQuery& query)
{
    int count = 0;
    agent.corridor.CollectCorners(agent.corners, agent.cornerFlags, agent.cornerRefs, &count, kCrowdMaxCorners, query);
    agent.cornerCount = count;
    agent.remainingDistance = agent.corridor.GetRemainingDistance(agent.corridor.GetPosition(), agent.corners, agent.cornerFlags, count);
}

// Repairs a walking agent's path whose start holds polygons the filter now refuses.
void RepairPath(CrowdMember& agent, PolygonRef first, const QueryFilter& filter, NavMeshQuery& query)
{
    const NavMesh& mesh = *query.GetNavMesh();
    // This points at the corridor's current path, so it can be read only until Assign is called
    // below. The joined path is therefore built in a separate buffer.
    const PolygonRef* path = agent.corridor.GetPath();
    const int count = agent.corridor.GetPathCount();
    const int checked = std::min(count, kValidateLookAhead);
    // o becomes the index of the first refused polygon. Entry 0 is tested through first, since
    // ValidatePaths may have replaced it without changing the corridor yet.
    int o = 0;
    while (o < checked && Usable(mesh, filter, o == 0 ? first : path[o]))
        ++o;
    // Nothing to repair: the polygons checked are usable and the agent still stands on the
    // corridor's first one.
    if (o == checked && first == agent.corridor.GetFirstPolygon())
        return;
    if (o == checked)
        o = 0;  // only the first polygon was replaced: repair from it

    // Look for the first usable polygon behind the gap. With 40 polygons and path[3] refused, o is
    // 3, end is 24, and entries 4 to 23 are tried; if path[4] is usable, only the stretch up to it
    // is searched anew.
    const int end = std::min(count, o + kRepairSearchAhead + 1);
    int k = -1;
    for (int i = o + 1; i < end && k < 0; ++i)
        if (Usable(mesh, filter, path[i]))
            k = i;
    // Three cases follow: a usable polygon was found behind the gap, the path ended without one,
    // or the look-ahead ran out first. The second replaces the goal with the polygon nearest to
    // the target.
    PolygonRef goal = 0;
    Vector3f goalPosition = agent.corridor.GetTarget();
    if (k >= 0)
        goal = path[k];
    else if (end == count)
    {
        Vector3f nearest;
        query.FindNearestPoly(agent.corridor.GetTarget(), SearchBox(agent.params.radius), filter, &goal, &nearest);
        if (goal == 0)
        {
            // At o of 0 or 1 there is no usable polygon left to walk to beyond the first, so the
            // agent stops. With a larger o it keeps its path, walks the part that is still good
            // and the repair is tried again in the next step.
            if (o <= 1)
                ResetAgent(agent, first, query);
            return;
        }
        // The target moves along with its new polygon. Setting k to the last index makes the tail
        // below empty, because nothing of the old path follows the new goal.
        goalPosition = nearest;
        k = count - 1;
    }
    else
    {
        // The look-ahead ended in the middle of the path. The choice is the same as for a missing
        // goal: stop when the gap is next, otherwise walk on and try again later.
        if (o <= 1)
            ResetAgent(agent, first, query);
        return;
    }

    // Holds just the searched stretch from first to goal; the rest of the old path is appended
    // from path itself.
    PolygonRef repaired[kRepairMaxPath];
    int repairedCount = 0;
    NavMeshStatus status = query.BeginPathSearch(first, goal, agent.position, goalPosition, filter);
    if ((status & kNavMeshInProgress) != 0)
        status = query.ContinuePathSearch(kRepairIterations, nullptr);
    if (!NavMeshStatusFailed(status))
        status = query.FinishPathSearch(&repairedCount);
    if (!NavMeshStatusFailed(status) && !NavMeshStatusHasDetail(status, kNavMeshPartialResult))
    {
        // The read gives its own status. It replaces the search status only on failure, so the
        // details reported by FinishPathSearch stay available for the check below.
        const NavMeshStatus read = query.GetPathSearchResult(repaired, &repairedCount, kRepairMaxPath);
        status = NavMeshStatusFailed(read) ? read : status;
    }
    // A partial result is refused because the old tail is joined right behind the goal. If the
    // repaired stretch ended elsewhere, the joined path would have a hole between two polygons.
    if (NavMeshStatusFailed(status) || NavMeshStatusHasDetail(status, kNavMeshPartialResult) || repairedCount == 0)
    {
        ResetAgent(agent, first, query);
        return;
    }
    // The tail starts after path[k], since the repaired stretch already ends with that polygon.
    // With count 40, k 4 and a repaired stretch of 6, the tail has 35 entries and the joined path
    // 41.
    const int tail = count - (k + 1);
    const int joinedCount = repairedCount + tail;
    PolygonRef* joined = static_cast<PolygonRef*>(MORVA_MALLOC(kMemTempAlloc, sizeof(PolygonRef) * size_t(joinedCount)));
    memcpy(joined, repaired, sizeof(PolygonRef) * size_t(repairedCount));
    if (tail > 0)
        memcpy(joined + repairedCount, path + k + 1, sizeof(PolygonRef) * size_t(tail));
    // The last polygon can differ only when the goal was replaced by the one nearest to the
    // target. If that leaves a path of at most 7 polygons, a full plan is requested to look for a
    // better end.
    if (joinedCount <= kReplanShortPath && (agent.params.updateFlags & kCrowdAutoRepath) != 0 &&
        joined[joinedCount - 1] != path[count - 1])
        agent.flags |= kCrowdAgentReplan;
    const bool partial = agent.corridor.IsPartial();
    // The stamp is kept so that a local repair does not pass for a new plan. If the off-mesh
    // version has changed since the path was planned, the second loop of ValidatePaths still sees
    // it.
    const uint32_t stamp = agent.corridor.GetPlanningStamp();
    agent.corridor.SetPosition(agent.position);
    agent.corridor.Assign(goalPosition, query, joined, joinedCount, partial);
    agent.corridor.SetPlanningStamp(stamp);
    MORVA_FREE(kMemTempAlloc, joined);
}
}  // namespace crowd_update

using namespace crowd_update;

// [SECTION] Slices
int CrowdSimulation::GetJobGroupCount(int workerCount, int activeCount)
{
    // Without a worker thread, or without agents, one slice is used. Otherwise the smallest of
    // three limits counts: with 3 workers and 45 agents, 4 slices per thread allow 16, but ten
    // agents per slice need only 5.
    if (workerCount + 1 < 2 || activeCount <= 0)
        return 1;
    return std::min(std::min(kSlicesPerThread * (workerCount + 1), kCrowdJobQueryCount), (activeCount - 1) / kAgentsPerSlice + 1);
}

void CrowdSimulation::SplitJobGroups(int groupCount, int activeCount, int32_t* outCounts)
{
    int remaining = activeCount;
    // Dividing what is left by the slices that are left makes the counts add up to activeCount and
    // differ by at most one. 47 agents in 5 slices give 9, 9, 9, 10 and 10. groupCount must be at
    // least 1.
    for (int i = 0; i < groupCount; ++i)
    {
        outCounts[i] = remaining / (groupCount - i);
        remaining -= outCounts[i];
    }
}

// [SECTION] Step
void CrowdSimulation::Update(float dt)
{
    // The list of active slots and the set of links in use are rebuilt in each step from the slots
    // themselves, so an agent added or removed between steps needs no separate bookkeeping here.
    // Slots are listed in ascending order.
    m_ActiveAgentCount = 0;
    m_LinksInUse.clear();
    for (int slot = 0; slot < m_AgentCapacity; ++slot)
    {
        if ((m_Agents[size_t(slot)].flags & kCrowdAgentActive) == 0)
            continue;
        m_ActiveAgents[size_t(m_ActiveAgentCount++)] = slot;
        if (m_Links[size_t(slot)].linkRef != 0)
            AddLinkInUse(m_Links[size_t(slot)].linkRef);
    }
    // This return comes after the lists are rebuilt, so the count and the links in use are current
    // even when no step is run.
    if (m_ActiveAgentCount == 0 || m_MainQuery == nullptr)
        return;
    m_ActiveObstacleCount = 0;
    for (int slot = 0; slot < m_ObstacleCapacity; ++slot)
        if (m_Obstacles[size_t(slot)].shape != kCrowdObstacleFree)
            m_ActiveObstacles[size_t(m_ActiveObstacleCount++)] = slot;
    RunUpdatePhases(dt);
}

namespace crowd_update
{
void RunPhase(JobForEachFunc* phase, CrowdJobData& data, int groupCount)
{
    // Without a job system (tools, tests) the one slice runs here.
    if (GetJobQueue() == nullptr)
    {
        for (int i = 0; i < groupCount; ++i)
            phase(&data, unsigned(i));
        return;
    }
    // The wait at the end is what allows data to live on the caller's stack. It also keeps the
    // main-thread items from overlapping a phase, so they may write agents without locks.
    JobFence fence;
    ScheduleJobForEach(fence, phase, &data, groupCount);
    SyncFence(fence);
}

// Positions and velocities of every slot, for the neighbour reads of the next phase.
void TakeSnapshot(const CrowdMember* agents, const int32_t* active, int activeCount, Vector3f* positions, Vector3f* velocities)
{
    // Entries of inactive slots stay uninitialised. Readers index by slot and take the slots from
    // neighbour lists, which come from a grid filled with active agents only.
    for (int k = 0; k < activeCount; ++k)
    {
        const int slot = active[k];
        positions[slot] = agents[slot].position;
        velocities[slot] = agents[slot].velocity;
    }
}
}  // namespace crowd_update

// The order of the phases matters: each reads what the one before has written, and slices of one
// phase run at the same time. A value that a phase changes must not be read from agents of other
// slices, which is why the snapshots exist.
void CrowdSimulation::RunUpdatePhases(float dt)
{
    CrowdJobData data;
    CrowdUpdateContext& context = data.context;
    context.heightQuery = m_HeightQuery;
    memcpy(context.avoidance, m_Avoidance, sizeof(m_Avoidance));
    context.grid = &m_Grid;
    // These raw pointers are used until the last phase, so nothing called in between may resize
    // the arrays behind them.
    context.filters = m_Filters.data();
    context.agents = m_Agents.data();
    context.obstacles = m_Obstacles.data();
    context.activeAgents = m_ActiveAgents.data();
    context.activeObstacles = m_ActiveObstacles.data();
    context.activeAgentCount = m_ActiveAgentCount;
    context.activeObstacleCount = m_ActiveObstacleCount;
    context.horizon = m_PredictionHorizon;
    context.snapshotPositions = nullptr;
    context.snapshotVelocities = nullptr;
    // A path search keeps its state in the query from BeginPathSearch to GetPathSearchResult, so
    // two slices must not share one.
    for (int i = 0; i < kCrowdJobQueryCount; ++i)
        data.queries[i] = GetJobQuery(i);
    data.crowd = this;
    data.dt = dt;

    const int groupCount = GetJobGroupCount(GetJobQueueThreadCount(), m_ActiveAgentCount);
    m_LastJobGroupCount = groupCount;
    int32_t counts[kCrowdJobQueryCount];
    SplitJobGroups(groupCount, m_ActiveAgentCount, counts);
    // A slice is a run of the active list: counts of 9, 9, 9, 10 and 10 start at 0, 9, 18, 27 and
    // 37. The agent array is passed whole, as the list holds slot numbers.
    int first = 0;
    for (int i = 0; i < groupCount; ++i)
    {
        data.groups[i] = CrowdJobGroup{m_Agents.data(), m_Links.data(), m_ActiveAgents.data() + first, counts[i]};
        first += counts[i];
    }

    RunPhase(&ValidatePaths, data, groupCount);
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int slot = m_ActiveAgents[size_t(k)];
        CrowdMember& agent = m_Agents[size_t(slot)];
        if ((agent.flags & kCrowdAgentReplan) == 0)
            continue;
        // Cleared before the request, so a flag raised during RequestDestination would last into
        // the next step. An agent without a target loses the flag and stays as it is.
        agent.flags &= uint8_t(~kCrowdAgentReplan);
        if ((agent.flags & kCrowdAgentHasTarget) != 0)
            RequestDestination(GetAgentHandleAt(slot), agent.requestedTarget);
    }
    ServeMoveRequests();
    UpdateTopologyShortcuts(dt);
    // The grid is filled after validation, which may have moved agents onto another polygon, and
    // before the neighbour phase that queries it.
    UpdateNeighbourGrid();
    RunPhase(&UpdateNeighboursAndWalls, data, groupCount);

    // Sized by capacity and not by the active count, because the arrays are indexed by slot.
    Vector3f* positions = static_cast<Vector3f*>(MORVA_MALLOC(kMemTempAlloc, sizeof(Vector3f) * size_t(m_AgentCapacity)));
    Vector3f* velocities = static_cast<Vector3f*>(MORVA_MALLOC(kMemTempAlloc, sizeof(Vector3f) * size_t(m_AgentCapacity)));
    context.snapshotPositions = positions;
    context.snapshotVelocities = velocities;
    TakeSnapshot(m_Agents.data(), m_ActiveAgents.data(), m_ActiveAgentCount, positions, velocities);
    RunPhase(&UpdateSteering, data, groupCount);
    // Taken a second time because steering puts an arriving agent on its target and sets its
    // velocity to zero. Avoidance must see that, and it must not see positions that other slices
    // are already integrating.
    TakeSnapshot(m_Agents.data(), m_ActiveAgents.data(), m_ActiveAgentCount, positions, velocities);
    RunPhase(&PlanVelocitiesAndIntegrate, data, groupCount);
    MORVA_FREE(kMemTempAlloc, velocities);
    MORVA_FREE(kMemTempAlloc, positions);
    context.snapshotPositions = nullptr;
    context.snapshotVelocities = nullptr;

    // Overlaps are removed before the surface phase, so that a push across an edge of the mesh is
    // corrected by SlideOnSurface in the same step.
    ResolveCollisions();
    RunPhase(&SlideOnSurface, data, groupCount);
    UpdateOffMeshLinks(dt);
    RunPhase(&ComputeActualVelocities, data, groupCount);
}

// [SECTION] Phase 1: paths the filter no longer allows
void CrowdSimulation::ValidatePaths(void* userData, unsigned i)
{
    // Runs on one slice in two passes: the first gives each agent a usable polygon and a repaired
    // path, the second decides from the result which agents need a new plan.
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobGroup& group = data.groups[i];
    NavMeshQuery& query = *data.queries[i];
    const NavMesh& mesh = *query.GetNavMesh();
    const uint32_t version = mesh.GetOffMeshVersion();
    for (int n = 0; n < group.count; ++n)
    {
        const int slot = group.indices[n];
        CrowdMember& agent = group.agents[slot];
        // While crossing a link the agent is moved by UpdateOffMeshLinks and stands on no polygon
        // that could be checked.
        if (agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        const QueryFilter& filter = data.context.filters[slot];
        PolygonRef first = agent.corridor.GetFirstPolygon();
        if (!Usable(mesh, filter, first))
        {
            // The polygon under the agent is refused or missing. The agent is moved to the nearest
            // usable point within the search box; if there is none, it is left idle without a
            // polygon and the search is repeated in later steps.
            PolygonRef found = 0;
            Vector3f nearest;
            query.FindNearestPoly(agent.position, SearchBox(agent.params.radius), filter, &found, &nearest);
            if (found == 0)
            {
                ResetAgent(agent, 0, query);
                continue;
            }
            // The corridor still starts with the old polygon here. RepairPath notices the
            // replacement by comparing first with the corridor's first polygon.
            agent.position = nearest;
            first = found;
        }
        if (agent.state == kCrowdAgentIdle)
        {
            const PolygonRef none = 0;
            // An idle agent has no path to repair. Its corridor is set to the spot where it
            // stands, and the current version is stamped so that it does not look outdated.
            agent.corridor.Assign(agent.position, query, first != 0 ? &first : &none, 1, false);
            agent.corridor.SetFlags(first != 0 ? kCorridorPathValid : 0);
            agent.corridor.SetPosition(agent.position);
            agent.corridor.SetPlanningStamp(version);
            continue;
        }
        RepairPath(agent, first, filter, query);
    }

    for (int n = 0; n < group.count; ++n)
    {
        const int slot = group.indices[n];
        CrowdMember& agent = group.agents[slot];
        const uint8_t needed = kCrowdAgentHasTarget;
        if ((agent.flags & needed) == 0 || (agent.params.updateFlags & kCrowdAutoRepath) == 0 || agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        // A new plan is due when the path is invalid, when its stamp is 0, or when the off-mesh
        // links have changed since it was planned.
        bool replan = !agent.corridor.IsValid();
        const uint32_t stamp = agent.corridor.GetPlanningStamp();
        replan = replan || stamp == 0 || stamp != version;
        // A partial path ends short of the target. It is planned again once the agent is within
        // one radius of that end: with radius 0.5 the squared distance must be below 0.25.
        if (!replan && agent.corridor.IsPartial() && agent.cornerCount > 0 && (agent.cornerFlags[0] & kCorridorCornerEnd) != 0)
        {
            const float r = agent.params.radius;
            replan = DistanceSqXZ(agent.position, agent.corners[0]) < r * r;
        }
        if (replan)
            agent.flags |= kCrowdAgentReplan;
    }
}

// [SECTION] Grid and neighbours
void CrowdSimulation::UpdateNeighbourGrid()
{
    m_Grid.Clear();
    // The cell size is the average box that an item sweeps within the horizon, and at least 1. An
    // agent of radius 0.5 moving at 2 along x with horizon 2 adds 1 + 4 = 5; with a second one at
    // rest, adding 1, the cell is 3 wide.
    const float h = m_PredictionHorizon;
    float sumX = 0.0f, sumZ = 0.0f;
    const int total = m_ActiveAgentCount + m_ActiveObstacleCount;
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const CrowdMember& agent = m_Agents[size_t(m_ActiveAgents[size_t(k)])];
        sumX += 2.0f * agent.params.radius + fabsf(agent.velocity.x) * h;
        sumZ += 2.0f * agent.params.radius + fabsf(agent.velocity.z) * h;
    }
    for (int k = 0; k < m_ActiveObstacleCount; ++k)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(k)])];
        sumX += 2.0f * obstacle.bounds.x + fabsf(obstacle.velocity.x) * h;
        sumZ += 2.0f * obstacle.bounds.z + fabsf(obstacle.velocity.z) * h;
    }
    const float cellX = total > 0 ? std::max(1.0f, sumX / float(total)) : 1.0f;
    const float cellZ = total > 0 ? std::max(1.0f, sumZ / float(total)) : 1.0f;
    m_Grid.SetInverseCellSize(1.0f / cellX, 1.0f / cellZ);

    // An item covers its path over the horizon, not just its present place. With x 0, speed 2,
    // horizon 2 and radius 0.5 the box runs from -0.5 to 4.5. Obstacles use the half size of their
    // world box as radius.
    auto insert = [&](CrowdHandle handle, const Vector3f& p, const Vector3f& v, float rx, float rz) {
        const Vector3f q = p + v * h;
        m_Grid.AddItem(handle, std::min(p.x, q.x) - rx, std::min(p.z, q.z) - rz, std::max(p.x, q.x) + rx, std::max(p.z, q.z) + rz);
    };
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int slot = m_ActiveAgents[size_t(k)];
        const CrowdMember& agent = m_Agents[size_t(slot)];
        insert(GetAgentHandleAt(slot), agent.position, agent.velocity, agent.params.radius, agent.params.radius);
    }
    for (int k = 0; k < m_ActiveObstacleCount; ++k)
    {
        const int slot = m_ActiveObstacles[size_t(k)];
        const CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
        insert(MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(slot), obstacle.generation), obstacle.position, obstacle.velocity,
               obstacle.bounds.x, obstacle.bounds.z);
    }
}

void CrowdSimulation::CollectNeighbours(CrowdMember& agent, const CrowdUpdateContext& context) const
{
    const float r = agent.params.radius, s = agent.params.maxSpeed, h = context.horizon;
    const Vector3f p = agent.position;
    // The farthest the agent can reach within the horizon at full speed. Items moving towards it
    // are still found, since their own boxes are stretched along their velocity.
    const float range = r + s * h;
    CrowdHandle handles[kNeighbourQueryCapacity];
    const int found = context.grid->CollectItems(p.x - range, p.z - range, p.x + range, p.z + range, handles, kNeighbourQueryCapacity);
    // Steering runs after this phase, so the desired velocity is still that of the previous step.
    // Below a speed of 0.1 it gives no useful direction and nothing is culled by it.
    const Vector3f d = agent.desiredVelocity;
    const float dd = SqrMagnitude(d);
    const bool cull = dd > 0.01f;
    const Vector3f u = cull ? d / sqrtf(dd) : d;
    agent.neighbourCount = 0;
    for (int i = 0; i < found; ++i)
    {
        const CrowdHandle handle = handles[i];
        const uint32_t slot = GetCrowdHandleSlot(handle);
        Vector3f position, velocity;
        float radius;
        if (GetCrowdHandleKind(handle) == kCrowdHandleObstacle)
        {
            const CrowdObstacle& obstacle = context.obstacles[slot];
            position = obstacle.position;
            velocity = obstacle.velocity;
            // The circle around the world box: half sizes 3 and 4 give a radius of 5.
            radius = sqrtf(obstacle.bounds.x * obstacle.bounds.x + obstacle.bounds.z * obstacle.bounds.z);
        }
        else if (GetCrowdHandleKind(handle) == kCrowdHandleAgent)
        {
            // Less important agents are left out, so an agent does not avoid, separate from or get
            // pushed by them. They keep this agent in their own lists and do the yielding.
            const CrowdMember& other = context.agents[slot];
            if (&other == &agent || other.params.priority < agent.params.priority)
                continue;
            position = other.position;
            velocity = other.velocity;
            radius = other.params.radius;
        }
        else
        {
            LogMessage(Format("CollectNeighbourObstacles. Unknown neighbour type %i", int(GetCrowdHandleKind(handle))).c_str(), 0, "", 0,
                       kLogModeError);
            continue;
        }
        // Drops what lies behind the agent by more than both radii together, measured along the
        // desired direction.
        if (cull && Dot(u, position - p) < -(r + radius))
            continue;
        // The gap divided by the highest closing speed, which is the earliest possible time of
        // contact. At distance 5, radii 0.5 each and speeds 3.5 and 0.5 it is 4 / 4 = 1.
        // Overlapping items get a negative value and come first.
        const float ranking = (Magnitude(position - p) - radius - r) / std::max(s + Magnitude(velocity), 1e-6f);
        if (ranking > h)
            continue;
        // Insertion into the 8 smallest, ascending.
        int at = agent.neighbourCount;
        while (at > 0 && agent.neighbours[at - 1].ranking > ranking)
            --at;
        // The list is full and this item ranks behind all the others.
        if (at >= kCrowdMaxNeighbours)
            continue;
        // With 8 entries the shift starts at index 7 and overwrites the last one, so the item with
        // the latest contact is lost. With fewer, the entries move into the free place behind
        // them.
        const int last = std::min(agent.neighbourCount, kCrowdMaxNeighbours - 1);
        for (int j = last; j > at; --j)
            agent.neighbours[j] = agent.neighbours[j - 1];
        agent.neighbours[at] = CrowdNeighbour{handle, ranking};
        agent.neighbourCount = std::min(agent.neighbourCount + 1, kCrowdMaxNeighbours);
    }
}

// [SECTION] Phase 2: neighbours and walls
void CrowdSimulation::UpdateNeighboursAndWalls(void* userData, unsigned i)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobGroup& group = data.groups[i];
    const NavMeshQuery& query = *data.queries[i];
    for (int n = 0; n < group.count; ++n)
    {
        const int slot = group.indices[n];
        CrowdMember& agent = group.agents[slot];
        if (agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        if ((agent.params.updateFlags & kCrowdObstacleAvoidance) == 0)
        {
            // An empty list also switches off separation and the collision push for this agent.
            // Other agents can still list it and move out of its way.
            agent.neighbourCount = 0;
            continue;
        }
        data.crowd->CollectNeighbours(agent, data.context);
        const float range = agent.params.radius + data.context.horizon * agent.params.maxSpeed * 0.5f;
        // When the path ends, or a link starts, within the wall range, the walls are dropped, so
        // they do not keep the agent away from a point close to an edge. Without corners the
        // corridor's target stands in for the first corner.
        const bool endAhead = agent.cornerCount == 0 || (agent.cornerFlags[0] & (kCorridorCornerEnd | kCorridorCornerOffMeshLinkStart)) != 0;
        const Vector3f point = agent.cornerCount == 0 ? agent.corridor.GetTarget() : agent.corners[0];
        if (endAhead && DistanceSqXZ(point, agent.position) < range * range)
        {
            agent.walls.Invalidate();
            continue;
        }
        // Walls are kept while the agent stays on its polygon and near the place where they were
        // gathered. With radius 0.5, horizon 2 and top speed 3.5 the range is 4, so they last for
        // a move of up to 1.
        const float quarter = range * 0.25f;
        if (agent.walls.polygon != agent.corridor.GetFirstPolygon() || agent.walls.centre.x == kNearbyWallInvalid ||
            DistanceSqXZ(agent.walls.centre, agent.position) > quarter * quarter)
            agent.walls.Update(agent.corridor.GetFirstPolygon(), agent.position, query, data.context.filters[slot], range);
    }
}

// [SECTION] Phase 3: steering
void CrowdSimulation::UpdateSteering(void* userData, unsigned i)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobGroup& group = data.groups[i];
    NavMeshQuery& query = *data.queries[i];
    const CrowdUpdateContext& context = data.context;
    const float dt = data.dt;
    for (int n = 0; n < group.count; ++n)
    {
        const int slot = group.indices[n];
        CrowdMember& agent = group.agents[slot];
        // Idle agents, those on a link and those waiting for one do not advance along a path, so
        // their corridors stay as they are here.
        if (agent.state != kCrowdAgentWalking)
            continue;
        const QueryFilter& filter = context.filters[slot];
        int count = 0;
        const NavMeshStatus status =
            agent.corridor.CollectCorners(agent.corners, agent.cornerFlags, agent.cornerRefs, &count, kCrowdMaxCorners, query);
        agent.cornerCount = count;
        agent.remainingDistance = agent.corridor.GetRemainingDistance(agent.corridor.GetPosition(), agent.corners, agent.cornerFlags, count);
        const Vector3f& position = agent.corridor.GetPosition();
        if (count == 1)
        {
            // The corners could not be collected completely. Clearing the valid flag lets
            // ValidatePaths ask for a new plan in the next step, if the agent has a target and
            // repaths automatically.
            if (NavMeshStatusHasDetail(status, kNavMeshPartialResult))
                agent.corridor.SetFlags(agent.corridor.GetFlags() & uint8_t(~kCorridorPathValid));
            else if (SqrMagnitude(agent.corners[0] - position) >= 1e-4f)
                agent.corridor.ShortcutByVisibility(agent.corners[0], query, filter);
        }
        else if (count >= 2 && SqrMagnitude(agent.corners[1] - position) >= 1e-4f)
        {
            NavRaycastResult direct;
            query.Raycast(agent.corridor.GetFirstPolygon(), position, agent.corners[1], filter, direct, nullptr, nullptr, 0);
            if (direct.traversalCost >= 1.0f)
            {
                NavRaycastResult toFirst, firstToSecond;
                query.Raycast(agent.corridor.GetFirstPolygon(), position, agent.corners[0], filter, toFirst, nullptr, nullptr, 0);
                query.Raycast(agent.cornerRefs[0], agent.corners[0], agent.corners[1], filter, firstToSecond, nullptr, nullptr, 0);
                if (direct.traversalCost < toFirst.traversalCost + firstToSecond.traversalCost)
                    agent.corridor.ShortcutByVisibility(agent.corners[1], query, filter);
            }
        }
    }

    for (int n = 0; n < group.count; ++n)
    {
        const int slot = group.indices[n];
        CrowdMember& agent = group.agents[slot];
        // Braking is decided anew in each step; PlanVelocitiesAndIntegrate reads the flag to
        // choose how the velocity is changed.
        agent.flags &= uint8_t(~kCrowdAgentBraking);
        if (agent.state != kCrowdAgentWalking)
        {
            agent.desiredSpeed = 0.0f;
            agent.desiredVelocity = Vector3f(0.0f, 0.0f, 0.0f);
            continue;
        }
        const CrowdMemberParams& params = agent.params;
        Vector3f direction(0.0f, 0.0f, 0.0f);
        // The first corner is the next point to walk to. A corridor that gives no corner is
        // followed straight towards its target.
        if (agent.cornerCount > 0)
            direction = agent.corners[0] - agent.position;
        else if (agent.corridor.GetPathCount() > 0)
            direction = agent.corridor.GetTarget() - agent.position;
        direction = NormalizeOrZero(direction);

        float speed = (agent.flags & kCrowdAgentStopped) != 0 ? 0.0f : params.maxSpeed;
        if (agent.remainingDistance < params.stoppingDistance && (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1))
            speed = 0.0f;
        agent.desiredSpeed = speed;
        float drive = speed;
        if ((params.updateFlags & kCrowdAutoBraking) != 0)
        {
            // Braking is considered once the end of the path is nearer than one diameter.
            const float span = 2.0f * params.radius;
            const float toEnd = agent.corridor.GetDistanceToEnd(agent.position, agent.corners, agent.cornerFlags, agent.cornerCount, span);
            const float v = Magnitude(agent.velocity);
            const float travel = dt * v;
            // The agent arrives when this step's travel covers the rest of the path. At radius
            // 0.5, speed 3.5 and dt 0.02 that is 0.07 plus the tolerance. The second test serves
            // agents that travel more than a diameter per step, for which the first distance was
            // measured over too short a span.
            const bool arrives =
                (span > toEnd && toEnd < travel + 1e-4f) ||
                (span < travel && agent.corridor.GetDistanceToEnd(agent.position, agent.corners, agent.cornerFlags, agent.cornerCount, travel) < travel);
            if (arrives)
            {
                agent.desiredSpeed = 0.0f;
                // These are read before Assign replaces the path. Stamp and partial state are
                // carried over, so reaching the end of a partial or outdated path can still lead
                // to a new plan.
                const Vector3f target = agent.corridor.GetTarget();
                const PolygonRef last = agent.corridor.GetLastPolygon();
                const uint32_t stamp = agent.corridor.GetPlanningStamp();
                const bool partial = agent.corridor.IsPartial();
                agent.corridor.Assign(target, query, &last, 1, partial);
                agent.corridor.SetPosition(agent.corridor.GetTarget());
                agent.corridor.SetPlanningStamp(stamp);
                agent.position = agent.corridor.GetTarget();
                // Integration moves the agent by this velocity, so it must be zero for the agent
                // to stay on the target it was just placed on.
                agent.velocity = Vector3f(0.0f, 0.0f, 0.0f);
                agent.walls.Invalidate();
                agent.flags |= kCrowdAgentBraking;
                drive = 0.0f;
            }
            else if (span > toEnd && toEnd * params.maxSpeed < span * v)
            {
                drive = v - dt * v * v / (2.0f * toEnd);
                agent.desiredSpeed = drive;
                agent.walls.Invalidate();
                agent.flags |= kCrowdAgentBraking;
            }
        }
        agent.desiredVelocity = direction * drive;

        // Separation from neighbour agents (positions as they stood before this phase).
        const Vector3f self = context.snapshotPositions[slot];
        const float reach = kSeparationRadii * params.radius;
        Vector3f push(0.0f, 0.0f, 0.0f);
        float counted = 0.0f;
        for (int k = 0; k < agent.neighbourCount; ++k)
        {
            const CrowdHandle handle = agent.neighbours[k].handle;
            if (GetCrowdHandleKind(handle) != kCrowdHandleAgent)
                continue;
            const uint32_t other = GetCrowdHandleSlot(handle);
            const Vector3f delta = self - context.snapshotPositions[other];
            const float distanceSq = SqrMagnitude(delta);
            // Nearly coincident agents give no direction to push in; ResolveCollisions moves them
            // apart instead.
            if (distanceSq < 1e-5f || distanceSq > reach * reach)
                continue;
            const float distance = sqrtf(distanceSq);
            const float ratio = distance / reach;
            // The push fades with the square of the distance. With radius 0.5 the reach is 1.25;
            // at distance 0.75 the ratio is 0.6, the weight 0.64 and the push 0.448. It doubles
            // when the neighbour is more important.
            const float weight = 1.0f - ratio * ratio;
            const float p = PriorityFactor(params.priority, group.agents[other].params.priority, 1.0f, 2.0f, 0.0f);
            push += delta * (weight * kSeparationWeight * p / distance);
            counted += 1.0f;
        }
        if (counted > 1e-4f)
        {
            // The pushes are averaged, so a crowd on one side does not push harder than a single
            // neighbour. The result is then limited by the drive, which keeps an agent with drive
            // 0 standing.
            Vector3f result = agent.desiredVelocity + push / counted;
            const float lengthSq = SqrMagnitude(result);
            // Scaling by this ratio gives a length of drive * drive / length, which is less than
            // the drive: with drive 3 and length 4 the result is 2.25.
            if (lengthSq > drive * drive)
                result *= drive * drive / lengthSq;
            agent.desiredVelocity = result;
        }
    }
}

// [SECTION] Phase 4: avoidance and integration
void CrowdSimulation::GatherAvoidanceShapes(AvoidanceSolver& solver, int slot, const CrowdUpdateContext& context, const NavMesh& mesh)
{
    const CrowdMember& agent = context.agents[slot];
    const Vector3f self = context.snapshotPositions[slot];
    // The problem is solved in the frame of the tile the agent stands on, with the agent at the
    // origin. toWorld has no translation because it has to turn velocities back, not points.
    const Quaternionf rotation = SurfaceRotation(mesh, agent.corridor.GetFirstPolygon());
    const Vector3f up = UpOf(rotation);
    Matrix4x4f toLocal, toWorld;
    toLocal.SetTRInverse(self, rotation);
    toWorld.SetTR(Vector3f(0.0f, 0.0f, 0.0f), rotation);
    solver.Begin(toLocal, toWorld, agent.params.radius, agent.params.height);
    const CrowdHandle selfHandle = MakeCrowdHandle(kCrowdHandleAgent, uint32_t(slot), agent.generation);
    for (int k = 0; k < agent.neighbourCount; ++k)
    {
        const CrowdHandle handle = agent.neighbours[k].handle;
        const uint32_t other = GetCrowdHandleSlot(handle);
        if (GetCrowdHandleKind(handle) == kCrowdHandleObstacle)
        {
            const CrowdObstacle& obstacle = context.obstacles[other];
            if (obstacle.shape == kCrowdObstacleBox)
                solver.AddBox(obstacle.position, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis, obstacle.velocity);
            else if (obstacle.shape == kCrowdObstacleCapsule)
                solver.AddCapsule(obstacle.position, obstacle.extents, obstacle.yAxis, obstacle.velocity);
            continue;
        }
        const CrowdMember& neighbour = context.agents[other];
        // An agent takes the whole evasion unless the neighbour lists it too. Two equally
        // important agents that see each other take half each; otherwise both would swerve by the
        // full amount.
        float weight = 1.0f;
        for (int j = 0; j < neighbour.neighbourCount; ++j)
            if (neighbour.neighbours[j].handle == selfHandle)
                weight = PriorityFactor(agent.params.priority, neighbour.params.priority, 0.5f, 1.0f, 0.0f);
        const Vector3f position = context.snapshotPositions[other];
        const Vector3f velocity = context.snapshotVelocities[other];
        const Quaternionf theirRotation = SurfaceRotation(mesh, neighbour.corridor.GetFirstPolygon());
        if (SameRotation(rotation, theirRotation))
        {
            // On equally oriented surfaces agents are circles, provided their heights overlap.
            // With both 2 high, a neighbour whose feet are 2.5 above this agent's is left out, for
            // example one on the floor above.
            const float h = Dot(position - self, up);
            if (h >= -neighbour.params.height && h <= agent.params.height)
                solver.AddCircle(position, velocity, neighbour.params.radius, weight);
        }
        else
        {
            // On differently oriented surfaces the neighbour is not upright in this agent's frame
            // and is added as a tilted capsule. Its position is at the feet, so the centre lies
            // half a height up along its own axis.
            const Vector3f theirUp = UpOf(theirRotation);
            const float half = neighbour.params.height * 0.5f;
            solver.AddCapsule(position + theirUp * half, Vector3f(neighbour.params.radius, half, neighbour.params.radius), theirUp,
                              velocity);
        }
    }
    for (int k = 0; k < agent.walls.segmentCount; ++k)
        solver.AddSegment(agent.walls.segments[k].start, agent.walls.segments[k].end);
}

void CrowdSimulation::PlanVelocitiesAndIntegrate(void* userData, unsigned i)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobGroup& group = data.groups[i];
    const NavMeshQuery& query = *data.queries[i];
    const NavMesh& mesh = *query.GetNavMesh();
    const CrowdUpdateContext& context = data.context;
    const float dt = data.dt;
    AvoidanceSolver solver;
    // Velocities are solved for the whole slice before anything is integrated. Neighbours come
    // from the snapshots, since other slices may already be moving them.
    for (int n = 0; n < group.count; ++n)
    {
        const int slot = group.indices[n];
        CrowdMember& agent = group.agents[slot];
        if (agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        if ((agent.params.updateFlags & kCrowdObstacleAvoidance) == 0)
        {
            agent.newVelocity = agent.desiredVelocity;
            continue;
        }
        GatherAvoidanceShapes(solver, slot, context, mesh);
        // The modulo keeps the index inside the table, so a type of 7 uses set 2.
        agent.newVelocity = solver.SolveVelocity(agent.velocity, agent.desiredVelocity, context.avoidance[agent.params.avoidanceType % kCrowdAvoidanceSetCount],
                                                 agent.desiredSpeed, context.horizon);
    }

    for (int n = 0; n < group.count; ++n)
    {
        CrowdMember& agent = group.agents[group.indices[n]];
        // Stores the position before the move, also for agents on a link. ComputeActualVelocities
        // turns it into a velocity at the end of the step, and until then the field must not be
        // read as one.
        agent.actualVelocity = agent.position;
        if (agent.state == kCrowdAgentOnOffMeshLink)
            continue;
        // The move uses the velocity from before this step's change, so a new velocity takes
        // effect on the position in the next step.
        agent.position += agent.velocity * dt;
        const float maxChange = dt * agent.params.acceleration;
        // Limits the change of velocity to the acceleration: with 8 and dt 0.02 it is 0.16, so 3.0
        // goes to 3.16 on the way to 3.5. Equal velocities take the first branch and nothing is
        // divided by zero.
        auto approach = [maxChange](const Vector3f& from, const Vector3f& to) {
            const Vector3f delta = to - from;
            const float length = Magnitude(delta);
            return length <= maxChange ? to : from + delta * (maxChange / length);
        };
        // A braking agent follows the desired velocity from steering instead of the solver's
        // result. Slowing down is not limited by the acceleration, otherwise a weak one would
        // carry the agent past its end; speeding up still is.
        if ((agent.flags & kCrowdAgentBraking) == 0)
            agent.velocity = approach(agent.velocity, agent.newVelocity);
        else if (SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity))
        {
            agent.velocity = approach(agent.velocity, agent.desiredVelocity);
            agent.desiredVelocity = agent.newVelocity = agent.velocity;
        }
        else
            agent.velocity = agent.newVelocity = agent.desiredVelocity;
    }
}

// [SECTION] Collision relaxation (main thread)
void CrowdSimulation::ResolveCollisions()
{
    const NavMesh& mesh = *GetNavMesh();
    // Each iteration first computes the displacement of all agents and then applies them, so the
    // result does not depend on the order of the slots. The neighbour lists are those of phase 2
    // and are not gathered again.
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (int k = 0; k < m_ActiveAgentCount; ++k)
        {
            const int slot = m_ActiveAgents[size_t(k)];
            CrowdMember& agent = m_Agents[size_t(slot)];
            agent.displacement = Vector3f(0.0f, 0.0f, 0.0f);
            if (agent.state == kCrowdAgentOnOffMeshLink)
                continue;
            float contacts = 0.0f;
            const float r = agent.params.radius;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const CrowdHandle handle = agent.neighbours[n].handle;
                const uint32_t other = GetCrowdHandleSlot(handle);
                if (GetCrowdHandleKind(handle) == kCrowdHandleObstacle)
                {
                    const CrowdObstacle& obstacle = m_Obstacles[other];
                    // The frame is built inside the loop because the agent's position changes from
                    // one iteration to the next. The obstacle is tested against the agent's slice
                    // from its feet to its height.
                    const Quaternionf rotation = SurfaceRotation(mesh, agent.corridor.GetFirstPolygon());
                    Matrix4x4f toLocal;
                    toLocal.SetTRInverse(agent.position, rotation);
                    const Vector3f origin(0.0f, 0.0f, 0.0f);
                    float depth = 0.0f;
                    bool hit = false;
                    if (obstacle.shape == kCrowdObstacleBox)
                    {
                        Vector3f corners[8];
                        CalcBoxCorners(corners, obstacle.position, obstacle.extents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis);
                        for (Vector3f& corner : corners)
                            corner = navmesh_frames::MultiplyPoint(toLocal, corner);
                        hit = BoxSlicePenetration(depth, corners, origin, r, 0.0f, agent.params.height);
                    }
                    else if (obstacle.shape == kCrowdObstacleCapsule)
                        hit = CapsuleSlicePenetration(depth, navmesh_frames::MultiplyPoint(toLocal, obstacle.position), obstacle.extents,
                                                      navmesh_frames::MultiplyVector(toLocal, obstacle.yAxis), origin, r, 0.0f,
                                                      agent.params.height);
                    if (!hit || depth <= 0.0f)
                        continue;
                    // The push is horizontal and leads away from the obstacle's centre. Right
                    // above or below the centre there is no such direction, and the x axis is
                    // used.
                    Vector3f away = agent.position - obstacle.position;
                    away.y = 0.0f;
                    const float length = Magnitude(away);
                    away = length < 1e-4f ? Vector3f(1.0f, 0.0f, 0.0f) : away / length;
                    agent.displacement += away * (kCollisionWeight * depth);
                    contacts += 1.0f;
                    continue;
                }
                if (GetCrowdHandleKind(handle) != kCrowdHandleAgent)
                    continue;
                const CrowdMember& neighbour = m_Agents[other];
                const Vector3f delta = agent.position - neighbour.position;
                const float d = Magnitude(delta);
                const float reach = r + neighbour.params.radius;
                if (d > reach)
                    continue;
                // Coincident agents are moved sideways to the desired velocity. The slot numbers
                // give the two opposite signs, so a pair walking the same way parts instead of
                // shifting together.
                if (d < 1e-4f)
                {
                    const float side = uint32_t(slot) > other ? -1.0f : 1.0f;
                    const Vector3f& v = agent.desiredVelocity;
                    agent.displacement += Vector3f(v.z, 0.0f, -v.x) * (kCollisionSidestep * side);
                }
                else
                {
                    // Equal agents share the overlap. With radii of 0.5 and distance 0.8 it is
                    // 0.2, and each moves 0.2 * 0.5 * 0.7 = 0.07. One iteration leaves 0.06 of it,
                    // and four leave about 0.002.
                    const float q = PriorityFactor(agent.params.priority, neighbour.params.priority, 0.5f, 1.0f, 0.0f);
                    agent.displacement += delta * ((reach - d) * q * kCollisionWeight / d);
                }
                contacts += 1.0f;
            }
            // The average is used, so that several contacts on the same side do not add up to too
            // long a move.
            if (contacts > 1e-4f)
                agent.displacement /= contacts;
        }
        for (int k = 0; k < m_ActiveAgentCount; ++k)
        {
            CrowdMember& agent = m_Agents[size_t(m_ActiveAgents[size_t(k)])];
            agent.position += agent.displacement;
        }
    }
}

// [SECTION] Phase 5: back onto the surface
void CrowdSimulation::SlideOnSurface(void* userData, unsigned i)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobGroup& group = data.groups[i];
    const NavMeshQuery& query = *data.queries[i];
    const HeightMeshQuery* heights = data.context.heightQuery;
    const bool correct = heights != nullptr && heights->GetSurfaceCount() > 0;
    for (int n = 0; n < group.count; ++n)
    {
        const int slot = group.indices[n];
        CrowdMember& agent = group.agents[slot];
        if (agent.state == kCrowdAgentOnOffMeshLink)
        {
            // Infinity keeps the agent from seeming close to its destination while the path beyond
            // the link has no measured length.
            agent.remainingDistance = kInfinity;
            continue;
        }
        // The corridor moves its start towards the integrated position, and the agent takes over
        // where it ended up. This brings back an agent that velocity or collision pushes carried
        // off the walkable surface.
        agent.corridor.MoveStartPosition(agent.position, query, data.context.filters[slot]);
        agent.position = agent.corridor.GetPosition();
        if (agent.state == kCrowdAgentIdle)
            ResetToStand(agent, query);
        // Follows the move and the idle reset, as both change the corridor. Link triggering below
        // and the neighbour phase of the next step use these corners.
        RefreshCorners(agent, query);
        if (correct)
            heights->GetHeight(agent.position);
    }
}

// [SECTION] Off-mesh links (main thread)
void CrowdSimulation::UpdateOffMeshLinks(float dt)
{
    NavMeshQuery& query = *m_MainQuery;
    // Links are claimed in slot order. This runs on the main thread because the set of links in
    // use is shared, and two slices could otherwise give one link to two agents.
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int slot = m_ActiveAgents[size_t(k)];
        CrowdMember& agent = m_Agents[size_t(slot)];
        CrowdLinkTraversal& link = m_Links[size_t(slot)];
        if (agent.state == kCrowdAgentOnOffMeshLink || agent.state == kCrowdAgentIdle)
            continue;
        const int last = agent.cornerCount - 1;
        bool triggered = false;
        if (last >= 0 && (agent.cornerFlags[last] & kCorridorCornerOffMeshLinkStart) != 0)
        {
            // A link starts within 2.25 radii, which is 1.125 at radius 0.5, or when one step at
            // the current velocity would reach it. The second test keeps a fast agent from running
            // past.
            const float reach = kLinkTriggerRadii * agent.params.radius;
            const float distanceSq = SqrMagnitude(agent.corners[last] - agent.position);
            triggered = distanceSq < reach * reach || distanceSq < dt * dt * SqrMagnitude(agent.velocity);
        }
        if (!triggered)
        {
            // The agent has been moved away from the link, or its path no longer leads there, so
            // it walks again.
            if (agent.state == kCrowdAgentWaitingForLink)
                agent.state = kCrowdAgentWalking;
            continue;
        }
        // Set before the link is tested, so an agent that finds it taken stays in this state.
        // Steering gives it no speed, and the claim is tried again in each step.
        agent.state = kCrowdAgentWaitingForLink;
        const PolygonRef linkRef = agent.cornerRefs[last];
        if (IsLinkInUse(linkRef))
            continue;
        Vector3f start, end;
        const Vector3f corner = agent.corners[last];
        if (!agent.corridor.StepOverOffMeshLink(linkRef, agent.position, start, end, query))
        {
            // The corridor could not be moved across the link. Without the valid flag
            // ValidatePaths can request a new plan in the next step.
            agent.corridor.SetFlags(agent.corridor.GetFlags() & uint8_t(~kCorridorPathValid));
            continue;
        }
        link.linkStart = corner;
        link.linkEnd = end;
        link.startPosition = agent.position;
        link.linkRef = linkRef;
        link.travelled = 0.0f;
        link.length = Magnitude(end - start);
        // Claimed at once, so an agent in a later slot that reaches the same link in this loop has
        // to wait.
        AddLinkInUse(linkRef);
        agent.state = kCrowdAgentOnOffMeshLink;
        // Corners and neighbours belong to the place the agent is leaving, and the phases that
        // renew them skip agents on a link. With its list empty, agents that meet it take the
        // whole evasion themselves.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }

    // Agents that entered a link in the loop above are moved here in the same step. Without the
    // auto-traverse flag the agent stays on the link and its position is not changed here.
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int slot = m_ActiveAgents[size_t(k)];
        CrowdMember& agent = m_Agents[size_t(slot)];
        CrowdLinkTraversal& link = m_Links[size_t(slot)];
        if ((agent.flags & kCrowdAgentStopped) != 0 || link.linkRef == 0 || (agent.params.updateFlags & kCrowdAutoTraverseOffMeshLink) == 0)
            continue;
        link.travelled += 2.0f * agent.params.maxSpeed * dt;
        // The first part of the travel brings the agent from where it stood to the link's start,
        // so it does not jump there. With length 4 and radius 0.5 the ramp is min(0.6, 1.125) =
        // 0.6.
        const float ramp = std::min(kLinkRampFraction * link.length, kLinkRampRadii * agent.params.radius);
        Vector3f direction;
        if (link.travelled < ramp)
        {
            agent.position = Lerp(link.startPosition, link.linkStart, ramp > 0.0f ? link.travelled / ramp : 1.0f);
            direction = link.linkStart - link.startPosition;
        }
        else
        {
            // The rest of the travel is spread over the link itself: at 0.7 travelled, ramp 0.6
            // and length 4 the fraction is 0.1 / 3.4, about 0.03. A link of length 0 gives 1 and
            // ends in this step.
            const float along = link.length > ramp ? (link.travelled - ramp) / (link.length - ramp) : 1.0f;
            agent.position = Lerp(link.linkStart, link.linkEnd, along);
            direction = link.linkEnd - link.linkStart;
            if (link.travelled >= link.length)
            {
                // Copied because ReleaseLink works on the same record that link refers to. The
                // last step can overshoot the end, and MoveStartPosition then brings the agent
                // onto the surface.
                const Vector3f end = link.linkEnd;
                ReleaseLink(slot, false);
                agent.corridor.MoveStartPosition(agent.position, query, m_Filters[size_t(slot)]);
                agent.position = agent.corridor.GetPosition();
                direction = agent.position - end;
            }
        }
        // Sets the velocity that other agents see and that the agent has when it leaves. A
        // direction of zero length gives a velocity of zero.
        agent.velocity = agent.newVelocity = NormalizeOrZero(direction) * agent.params.maxSpeed;
    }
}

// [SECTION] Phase 6
void CrowdSimulation::ComputeActualVelocities(void* userData, unsigned i)
{
    CrowdJobData& data = *static_cast<CrowdJobData*>(userData);
    const CrowdJobGroup& group = data.groups[i];
    const float inverse = 1.0f / data.dt;
    for (int n = 0; n < group.count; ++n)
    {
        CrowdMember& agent = group.agents[group.indices[n]];
        // The field still holds the position from before integration, so the difference covers
        // collisions, sliding and link travel. A move of 0.07 with dt 0.02 gives 3.5. It has to
        // run once per step, after everything that moves an agent.
        agent.actualVelocity = (agent.position - agent.actualVelocity) * inverse;
    }
}
