// The crowd's move requests: the queue served on the main thread of each step through one
// path-request slot with a per-step iteration budget, the reuse of a corridor that already
// ends at the target polygon, the background topology shortcuts and the path debug records.
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/SearchNodePool.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace crowd_requests
{
constexpr float kTopologyTimerThreshold = 0.5f;
// Update tests the count before raising it, so a finished result survives two idle calls and is
// dropped on the third.
constexpr int kResultDropAfterIdle = 1;  // an idle count above this drops the result

// For positive n: 33 with a granularity of 32 gives 64. A zero n stays 0, so Update passes at
// least 1.
int RoundUp(int n, int granularity) { return (n + granularity - 1) / granularity * granularity; }
}  // namespace crowd_requests

// [SECTION] CrowdPathDebugInfo
CrowdPathDebugInfo* CrowdPathDebugInfo::Capture(CrowdHandle agent, PolygonRef startPolygon, PolygonRef endPolygon,
                                                const Vector3f& startPosition, const Vector3f& endPosition, const NavMeshQuery& query)
{
    CrowdPathDebugInfo* info = MORVA_NEW(CrowdPathDebugInfo, kMemAI)();
    *info = CrowdPathDebugInfo{agent, startPolygon, endPolygon, startPosition, endPosition, nullptr, nullptr, 0};
    const SearchNodePool* pool = query.GetSearchNodePool();
    if (pool == nullptr)
        return info;
    const int used = pool->GetUsedCount();
    // Pool index -> record index, -1 for a node without state.
    int32_t* mapping = static_cast<int32_t*>(MORVA_MALLOC(kMemTempAlloc, sizeof(int32_t) * size_t(std::max(used, 1))));
    int count = 0;
    for (int i = 0; i < used; ++i)
    {
        const SearchNode* node = pool->GetNodeAtIndex(i);
        // Nodes that are neither open nor closed are left out, so record indices are packed:
        // states closed, none, open map to 0, -1, 1. The mapping is completed before any parent is
        // translated, because a parent can sit at a higher pool index than its child.
        mapping[i] = node != nullptr && (node->parentAndState & (kSearchNodeOpen | kSearchNodeClosed)) != 0 ? count++ : -1;
    }
    if (count > 0)
    {
        info->parents = static_cast<int32_t*>(MORVA_MALLOC(kMemAI, sizeof(int32_t) * size_t(count)));
        info->positions = static_cast<Vector3f*>(MORVA_MALLOC(kMemAI, sizeof(Vector3f) * size_t(count)));
        for (int i = 0; i < used; ++i)
        {
            if (mapping[i] < 0)
                continue;
            const SearchNode* node = pool->GetNodeAtIndex(i);
            // The parent field is one-based, with 0 for no parent. A field of 1 means pool index
            // 0, which is then translated to a record index; a missing parent becomes -1.
            const int parent = int(node->parentAndState & kSearchNodeParentMask) - 1;
            info->positions[mapping[i]] = node->entryPos;
            info->parents[mapping[i]] = parent >= 0 && parent < used ? mapping[parent] : -1;
        }
    }
    info->nodeCount = count;
    MORVA_FREE(kMemTempAlloc, mapping);
    return info;
}

// Makes a deep copy with its own arrays; null gives null.
CrowdPathDebugInfo* CrowdPathDebugInfo::Copy(const CrowdPathDebugInfo* info)
{
    if (info == nullptr)
        return nullptr;
    CrowdPathDebugInfo* copy = MORVA_NEW(CrowdPathDebugInfo, kMemAI)();
    *copy = *info;
    // The struct assignment also copied the array pointers. They are cleared so that a record
    // without nodes does not share them, as both records would otherwise free the same memory.
    copy->parents = nullptr;
    copy->positions = nullptr;
    if (info->nodeCount > 0)
    {
        copy->parents = static_cast<int32_t*>(MORVA_MALLOC(kMemAI, sizeof(int32_t) * size_t(info->nodeCount)));
        copy->positions = static_cast<Vector3f*>(MORVA_MALLOC(kMemAI, sizeof(Vector3f) * size_t(info->nodeCount)));
        memcpy(copy->parents, info->parents, sizeof(int32_t) * size_t(info->nodeCount));
        memcpy(copy->positions, info->positions, sizeof(Vector3f) * size_t(info->nodeCount));
    }
    return copy;
}

void CrowdPathDebugInfo::Free(CrowdPathDebugInfo* info)
{
    if (info == nullptr)
        return;
    MORVA_FREE(kMemAI, info->parents);
    MORVA_FREE(kMemAI, info->positions);
    MORVA_DELETE(info, kMemAI);
}

// [SECTION] CrowdPathRequest
CrowdPathRequest::CrowdPathRequest()
    : m_RequestID(0), m_StartPosition(0, 0, 0), m_EndPosition(0, 0, 0), m_StartPolygon(0), m_EndPolygon(0), m_Result(kMemAI),
      m_ResultCount(0), m_Status(0), m_IdleCount(0), m_Stamp(0), m_RecordDebug(false), m_Debug(nullptr), m_NextRequestID(1),
      m_Granularity(kCrowdPathGranularity), m_Query(nullptr), m_Mesh(nullptr)
{
}

CrowdPathRequest::~CrowdPathRequest()
{
    MORVA_DELETE(m_Query, kMemAI);
    CrowdPathDebugInfo::Free(m_Debug);
}

// Can be called again: the previous query is deleted and any request in the slot is cleared. The
// mesh is kept as a plain pointer and not deleted here, so it must outlive this object. False
// means the query has no node pool.
bool CrowdPathRequest::Init(int granularity, int nodeCount, const NavMesh* mesh)
{
    MORVA_DELETE(m_Query, kMemAI);
    m_Query = MORVA_NEW(NavMeshQuery, kMemAI)(mesh, nodeCount);
    m_Mesh = mesh;
    m_Granularity = std::max(1, granularity);
    Clear();
    return m_Query->GetSearchNodePool() != nullptr;
}

// Only fills the slot; the search itself begins in the first Update, which a zero m_Status
// triggers. A busy slot returns 0, so 0 is not a valid id.
uint32_t CrowdPathRequest::Request(PolygonRef startPolygon, PolygonRef endPolygon, const Vector3f& startPosition, const Vector3f& endPosition,
                                   const QueryFilter& filter, bool recordDebug)
{
    if (m_RequestID != 0)
        return 0;
    m_RequestID = m_NextRequestID;
    // Wraps from the largest value to 1, skipping the 0 that marks an empty slot.
    m_NextRequestID = m_NextRequestID == 0xFFFFFFFFu ? 1 : m_NextRequestID + 1;
    m_StartPolygon = startPolygon;
    m_EndPolygon = endPolygon;
    m_StartPosition = startPosition;
    m_EndPosition = endPosition;
    m_Filter = filter;
    m_Status = 0;
    m_ResultCount = 0;
    m_IdleCount = 0;
    m_RecordDebug = recordDebug;
    CrowdPathDebugInfo::Free(m_Debug);
    m_Debug = nullptr;
    return m_RequestID;
}

// Moves the request forward by at most one budget and returns the iterations used. A single call
// can begin, continue and finish a short search. Once it has ended, in success or failure, further
// calls only count idle time.
int CrowdPathRequest::Update(int budget)
{
    if (m_RequestID == 0 || m_Query == nullptr)
        return 0;
    int used = 0;
    if (m_Status == 0 || (m_Status & kNavMeshInProgress) != 0)
    {
        if (m_Status == 0)
        {
            m_Status = m_Query->BeginPathSearch(m_StartPolygon, m_EndPolygon, m_StartPosition, m_EndPosition, m_Filter);
            // The version is taken as the search begins, so a change to the off-mesh links while
            // it runs leaves the path with an outdated stamp, and TryReuseCorridor will refuse it.
            m_Stamp = m_Mesh != nullptr ? m_Mesh->GetOffMeshVersion() : 0;
        }
        if ((m_Status & kNavMeshInProgress) != 0)
            m_Status = m_Query->ContinuePathSearch(budget, &used);
        if (NavMeshStatusSucceeded(m_Status))
        {
            int pathCount = 0;
            m_Status = m_Query->FinishPathSearch(&pathCount);
            // The buffer grows in whole granules and is not shrunk, so later paths of similar
            // length need no new memory.
            const int size = crowd_requests::RoundUp(std::max(pathCount, 1), m_Granularity);
            if (int(m_Result.size()) < size)
                m_Result.resize(size_t(size), 0, true);
            // Detail bits such as a partial result come from FinishPathSearch. They are saved here
            // because the status of the read replaces m_Status below.
            const NavMeshStatus details = m_Status & ~(kNavMeshSuccess | kNavMeshFailure | kNavMeshInProgress);
            if (NavMeshStatusSucceeded(m_Status))
            {
                const NavMeshStatus read = m_Query->GetPathSearchResult(m_Result.data(), &m_ResultCount, int(m_Result.size()));
                m_Status = NavMeshStatusFailed(read) ? read : (kNavMeshSuccess | details);
                if (m_RecordDebug)
                {
                    CrowdPathDebugInfo::Free(m_Debug);
                    // The agent is unknown at this level, so the record carries 0 until
                    // ServeWaiting fills in the handle.
                    m_Debug = CrowdPathDebugInfo::Capture(0, m_StartPolygon, m_EndPolygon, m_StartPosition, m_EndPosition, *m_Query);
                }
            }
        }
        return used;
    }
    if (m_IdleCount++ > crowd_requests::kResultDropAfterIdle)
        Clear();
    return 0;
}

// Hands over the result once and empties the slot. A wrong or zero id gives a failure and leaves
// the slot alone. The search must have succeeded first, since success is set in the returned
// status without a check; ServeWaiting tests for it.
CrowdPathResult CrowdPathRequest::GetResult(uint32_t id, PolygonRef* out, int capacity)
{
    CrowdPathResult result{kNavMeshFailure, 0, m_EndPosition, 0, nullptr};
    if (id != m_RequestID || id == 0)
        return result;
    // The status is saved before Clear, while the count, path, stamp and debug record are read
    // after it. Clear must therefore leave those four untouched.
    const NavMeshStatus status = m_Status;
    Clear();
    result.count = std::max(0, std::min(capacity, m_ResultCount));
    if (result.count > 0)
        memcpy(out, m_Result.data(), sizeof(PolygonRef) * size_t(result.count));
    // A search that ran out of nodes gets stamp 0, which TryReuseCorridor rejects, so the next
    // request to that polygon plans afresh.
    result.stamp = (status & kNavMeshOutOfNodes) != 0 ? 0 : m_Stamp;
    // The caller owns this copy, and the slot's own record is freed.
    result.debug = CrowdPathDebugInfo::Copy(m_Debug);
    CrowdPathDebugInfo::Free(m_Debug);
    m_Debug = nullptr;
    result.status = kNavMeshSuccess | (status & ~(kNavMeshSuccess | kNavMeshFailure | kNavMeshInProgress));
    return result;
}

// [SECTION] Move requests
bool CrowdSimulation::RequestDestination(CrowdHandle handle, const Vector3f& position)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0)
        return false;
    CrowdMember& agent = m_Agents[size_t(slot)];
    agent.requestedTarget = position;
    agent.flags |= kCrowdAgentHasTarget;
    PolygonRef ref;
    Vector3f nearest;
    if (!FindNearest(position, agent.params.radius, m_Filters[size_t(slot)], ref, nearest))
    {
        agent.targetPolygon = 0;
        return false;
    }
    if (agent.state != kCrowdAgentOnOffMeshLink)
        agent.state = kCrowdAgentWalking;

    // A repeated request for the same polygon lets the running search go on. For another polygon,
    // the slot is cleared and the agent taken out of the queue before it is appended again below,
    // otherwise it would be queued twice.
    if (agent.targetState == kCrowdTargetWaitingForPath)
    {
        if (ref == agent.targetPolygon)
            return true;
        // The running search is abandoned; the agent goes to the back of the queue.
        m_PathRequest.Clear();
        m_CurrentRequestID = 0;
        RemoveFromQueue(slot);
    }
    else if (agent.targetState == kCrowdTargetRequesting)
    {
        // The agent is already queued, and ServeRequesting looks up requestedTarget again, so its
        // place in the queue is kept.
        agent.targetPolygon = ref;
        return true;
    }
    else if (TryReuseCorridor(slot, ref, nearest))
    {
        agent.remainingDistance = -1.0f;
        return true;
    }
    if (m_QueuedCount >= int(m_MoveQueue.size()))
        m_MoveQueue.resize(size_t(m_QueuedCount) + 1, 0, false);
    m_MoveQueue[size_t(m_QueuedCount++)] = slot;
    agent.targetPolygon = ref;
    agent.targetState = kCrowdTargetRequesting;
    agent.flags |= kCrowdAgentQueued;
    agent.targetPosition = nearest;
    return true;
}

// Reuse needs the same last polygon and a nonzero stamp equal to the mesh's current off-mesh
// version; any other corridor needs a new search. Only the target point changes then. The stamp is
// read beforehand and set again after Assign, so that it survives the assignment.
bool CrowdSimulation::TryReuseCorridor(int slot, PolygonRef targetPolygon, const Vector3f& targetPoint)
{
    CrowdMember& agent = m_Agents[size_t(slot)];
    const NavMesh* mesh = GetNavMesh();
    const uint32_t stamp = agent.corridor.GetPlanningStamp();
    if (mesh == nullptr || targetPolygon != agent.corridor.GetLastPolygon() || stamp == 0 || stamp != mesh->GetOffMeshVersion())
        return false;
    agent.corridor.Assign(targetPoint, *m_MainQuery, agent.corridor.GetPath(), agent.corridor.GetPathCount(), agent.corridor.IsPartial());
    agent.corridor.SetPlanningStamp(stamp);
    return true;
}

// Starts the search for a queued agent. The target is looked up afresh because the agent may have
// waited several steps. m_CurrentRequestID must be 0 on entry, since an agent without a first
// polygon makes no request and is recognised by that 0.
void CrowdSimulation::ServeRequesting(int slot)
{
    CrowdMember& agent = m_Agents[size_t(slot)];
    PolygonRef ref;
    Vector3f nearest;
    if (!FindNearest(agent.requestedTarget, agent.params.radius, m_Filters[size_t(slot)], ref, nearest))
    {
        agent.targetState = kCrowdTargetNone;
        return;
    }
    agent.targetPolygon = ref;
    agent.targetPosition = nearest;
    const PolygonRef first = agent.corridor.GetFirstPolygon();
    if (first != 0)
        m_CurrentRequestID = m_PathRequest.Request(first, ref, agent.corridor.GetPosition(), nearest, m_Filters[size_t(slot)], m_RecordPathDebug);
    if (m_CurrentRequestID == 0)
    {
        agent.targetState = kCrowdTargetNone;
        return;
    }
    agent.targetState = kCrowdTargetWaitingForPath;
    // It stands still while the search runs.
    const uint32_t stamp = agent.corridor.GetPlanningStamp();
    // Cuts the corridor to its first polygon with the agent's own position as target. The search
    // starts from that polygon, so ServeWaiting can later join the result to it.
    agent.corridor.Assign(agent.corridor.GetPosition(), *m_MainQuery, &first, 1, false);
    agent.corridor.SetPlanningStamp(stamp);
}

// Spends iterations on the running search and installs its path once it succeeds. While the search
// is still in progress the agent stays in the waiting state, which makes ServeMoveRequests stop
// there.
void CrowdSimulation::ServeWaiting(int slot, int& budget)
{
    CrowdMember& agent = m_Agents[size_t(slot)];
    budget -= m_PathRequest.Update(budget);
    const NavMeshStatus status = m_PathRequest.GetStatus();
    // A different id means the slot was emptied or reused, so there is no result to fetch. As with
    // a failed search, the corridor's path is marked invalid and the agent leaves the queue.
    if (m_PathRequest.GetRequestID() != m_CurrentRequestID || NavMeshStatusFailed(status))
    {
        agent.corridor.SetFlags(agent.corridor.GetFlags() & uint8_t(~kCorridorPathValid));
        agent.targetState = kCrowdTargetNone;
        return;
    }
    if (!NavMeshStatusSucceeded(status))
        return;

    const int needed = std::max(kCrowdPathGranularity, (m_PathRequest.GetResultCount() + kCrowdPathGranularity - 1) / kCrowdPathGranularity *
                                                           kCrowdPathGranularity);
    if (int(m_PathResult.size()) < needed)
        m_PathResult.resize(size_t(needed), 0, true);
    const CrowdHandle handle = GetAgentHandleAt(slot);
    CrowdPathResult result = m_PathRequest.GetResult(m_CurrentRequestID, m_PathResult.data(), int(m_PathResult.size()));
    agent.targetState = kCrowdTargetNone;
    if (result.debug != nullptr)
    {
        // The handle must be set before storing, because StoreDebugInfo finds the record to
        // replace by agent.
        result.debug->agent = handle;
        StoreDebugInfo(result.debug);
    }
    agent.corridor.SetPlanningStamp(result.stamp);
    const int oldCount = agent.corridor.GetPathCount();
    // The two paths can be joined only where the result starts with the corridor's last polygon.
    // Otherwise the corridor keeps its polygons, though its stamp is already updated.
    if (result.count == 0 || oldCount == 0 || m_PathResult[0] != agent.corridor.GetLastPolygon())
        return;
    // The corridor's polygons before its last go in front; the result's end is cut to fit.
    const int prefix = oldCount - 1;
    const int capacity = int(m_PathResult.size());
    // With a capacity of 32, a prefix of 2 and a result of 31, 30 polygons are kept and the joined
    // path fills the buffer.
    int kept = std::min(result.count, capacity - prefix);
    if (kept <= 0)
        return;
    // The result moves back first, with memmove as the ranges can overlap; copying the prefix
    // first would overwrite its start. A corridor X, A and a result A, B, C become X, A, B, C,
    // with the shared polygon once.
    memmove(m_PathResult.data() + prefix, m_PathResult.data(), sizeof(PolygonRef) * size_t(kept));
    memcpy(m_PathResult.data(), agent.corridor.GetPath(), sizeof(PolygonRef) * size_t(prefix));
    const int joined = prefix + kept;
    Vector3f target = result.endPosition;
    // A partial or shortened path ends before the target polygon, so the target is pulled onto its
    // last polygon. If that fails, the corridor is left as it was.
    if (m_PathResult[size_t(joined - 1)] != agent.targetPolygon &&
        NavMeshStatusFailed(m_MainQuery->ClosestPointOnPolygon(m_PathResult[size_t(joined - 1)], result.endPosition, target)))
        return;
    const uint32_t stamp = agent.corridor.GetPlanningStamp();
    agent.corridor.Assign(target, *m_MainQuery, m_PathResult.data(), joined, (result.status & kNavMeshPartialResult) != 0);
    agent.corridor.SetPlanningStamp(stamp);
}

// Serves the queue from the front until the iterations run out or a search stays unfinished. With
// a budget of 100, a first agent that uses 30 leaves 70 for the next; if that one is not done, it
// continues in the next step.
void CrowdSimulation::ServeMoveRequests()
{
    int budget = m_PathIterationsPerStep;
    int i = 0;
    while (i < m_QueuedCount && budget > 0)
    {
        const int slot = m_MoveQueue[size_t(i)];
        CrowdMember& agent = m_Agents[size_t(slot)];
        const uint8_t both = kCrowdAgentActive | kCrowdAgentQueued;
        // An agent that was deactivated or lost its queued flag is dropped, and its running search
        // is cancelled so that the slot is free for the next one.
        if ((agent.flags & both) != both)
        {
            if (agent.targetState == kCrowdTargetWaitingForPath)
            {
                m_PathRequest.Clear();
                m_CurrentRequestID = 0;
            }
            agent.targetState = kCrowdTargetNone;
        }
        if (agent.targetState == kCrowdTargetRequesting)
            ServeRequesting(slot);
        if (agent.targetState == kCrowdTargetWaitingForPath)
            ServeWaiting(slot, budget);
        if (agent.targetState != kCrowdTargetNone)
        {
            // Only one request is in flight: the others wait behind it.
            if (agent.targetState == kCrowdTargetWaitingForPath)
                break;
            ++i;
            continue;
        }
        agent.flags &= uint8_t(~kCrowdAgentQueued);
        // Frees the slot and resets the id before the next agent, as Request refuses a busy slot.
        // The removal shifts the rest down, so i stays and already points at the next entry.
        m_PathRequest.Clear();
        m_CurrentRequestID = 0;
        memmove(&m_MoveQueue[size_t(i)], &m_MoveQueue[size_t(i) + 1], size_t(m_QueuedCount - i - 1) * sizeof(int32_t));
        --m_QueuedCount;
    }
}

// Optimises one corridor per call, that of the agent that has waited longest past the threshold.
// With timers of 0.6, 0.9 and 0.7 the second is served and reset, while the others keep their time
// and get their turn in later calls.
void CrowdSimulation::UpdateTopologyShortcuts(float dt)
{
    int best = -1;
    float bestTimer = crowd_requests::kTopologyTimerThreshold;
    for (int k = 0; k < m_ActiveAgentCount; ++k)
    {
        const int slot = m_ActiveAgents[size_t(k)];
        CrowdMember& agent = m_Agents[size_t(slot)];
        // Paths of one or two polygons are left out, and their timers stand still.
        if (agent.state != kCrowdAgentWalking || agent.corridor.GetPathCount() <= 2)
            continue;
        agent.topologyTimer += dt;
        if (agent.topologyTimer > bestTimer)
        {
            bestTimer = agent.topologyTimer;
            best = slot;
        }
    }
    if (best < 0)
        return;
    CrowdMember& agent = m_Agents[size_t(best)];
    agent.corridor.ShortcutByTopology(*m_MainQuery, m_Filters[size_t(best)]);
    agent.topologyTimer = 0.0f;
    if (!m_RecordPathDebug)
        return;
    const CrowdHandle handle = GetAgentHandleAt(best);
    for (CrowdPathDebugInfo*& info : m_DebugInfos)
    {
        if (info->agent != handle)
            continue;
        // The shortcut was run with m_MainQuery, so its node pool is what gets captured. The new
        // record is built before the old one is freed, because its end points are read from the
        // old one.
        CrowdPathDebugInfo* fresh = CrowdPathDebugInfo::Capture(handle, info->startPolygon, info->endPolygon, info->startPosition,
                                                                info->endPosition, *m_MainQuery);
        CrowdPathDebugInfo::Free(info);
        info = fresh;
    }
}

// Takes ownership of info and keeps at most one record per agent, freeing the one it replaces.
void CrowdSimulation::StoreDebugInfo(CrowdPathDebugInfo* info)
{
    for (CrowdPathDebugInfo*& existing : m_DebugInfos)
        if (existing->agent == info->agent)
        {
            CrowdPathDebugInfo::Free(existing);
            existing = info;
            return;
        }
    m_DebugInfos.push_back(info);
}

void CrowdSimulation::FreeDebugInfo(CrowdHandle handle)
{
    for (size_t i = 0; i < m_DebugInfos.size(); ++i)
        if (m_DebugInfos[i]->agent == handle)
        {
            // The array holds plain pointers, so the record is freed before its entry is erased.
            CrowdPathDebugInfo::Free(m_DebugInfos[i]);
            m_DebugInfos.erase(m_DebugInfos.begin() + i);
            return;
        }
}

// Null when the agent has no record. The simulation keeps ownership, and the pointer is valid only
// until that agent's record is replaced or freed, which a topology shortcut can also do.
const CrowdPathDebugInfo* CrowdSimulation::GetPathDebugInfo(CrowdHandle handle) const
{
    for (const CrowdPathDebugInfo* info : m_DebugInfos)
        if (info->agent == handle)
            return info;
    return nullptr;
}
