// The query object's construction and its sliced A* search over polygons and off-mesh
// connections, with the portal between two adjacent elements.
#include "Runtime/NavMesh/Query/NavMeshQuery.h"

#include <new>

#include <math.h>
#include <string.h>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Query/NavMeshQueryInternal.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Query/SearchNodePool.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace nav_search
{
// Keeps the estimate a little below the straight-line distance.
constexpr float kHeuristicScale = 0.999f;
// Entry points stay this far inside a portal's ends; shorter portals are entered at their left end.
constexpr float kPortalEntryMin = 0.05f;
constexpr float kPortalEntryMax = 0.95f;
// A squared length: portals up to 0.01 long count as short.
constexpr float kPortalMinLengthSq = 0.0001f;
constexpr float kLinkRangeScale = 1.0f / 255.0f;
constexpr uint8_t kLinkRangeWhole = 255;

// Answers null when the memory can't be had. An object may exist and still lack its own arrays,
// which is why Init also asks IsAllocated.
template<class T, class... Args>
T* NewPoolObject(Args... args)
{
    void* memory = NewWithLabel(sizeof(T), kMemAI, 16, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) T(args...) : nullptr;
}

// Takes the pointer by reference and clears it, so calling it again does nothing. The destructor
// is called by hand because the object was built with placement new.
template<class T>
void DeletePoolObject(T*& object)
{
    if (object == nullptr)
        return;
    object->~T();
    DeleteWithLabel(object, kMemAI);
    object = nullptr;
}

// The part of a b that a link covering rangeMin..rangeMax of 255 spans.
void NarrowToLinkRange(const PolyLink& link, Vector3f& a, Vector3f& b)
{
    const Vector3f d = b - a;
    const float lo = float(link.rangeMin) * kLinkRangeScale;
    // With a at x = 0, b at x = 10 and a range of 51 to 204 the portal shrinks to x = 2 up to x =
    // 8.
    const float hi = fminf(float(link.rangeMax) * kLinkRangeScale, 1.0f);
    // a is overwritten first, so its old value is kept for computing b.
    const Vector3f from = a;
    a = from + d * lo;
    b = from + d * hi;
}
}  // namespace nav_search

// ---------------------------------------------------------------------------------------
// [SECTION] Construction

NavMeshQuery::NavMeshQuery(const NavMesh* mesh, int maxNodes)
    : m_NavMesh(nullptr), m_State(), m_LocalNodePool(nullptr), m_SearchNodePool(nullptr), m_SearchHeap(nullptr), m_SearchEstimates(nullptr)
{
    // Init frees the pools first, so the pointers have to be null by now. Its status is dropped
    // here; after a failure the pools are null and the queries that need them answer out of
    // memory.
    Init(mesh, maxNodes);
}

NavMeshQuery::~NavMeshQuery()
{
    FreePools();
}

// Leaves the pointers null, so Init and the destructor may both call it in any state.
void NavMeshQuery::FreePools()
{
    nav_search::DeletePoolObject(m_LocalNodePool);
    nav_search::DeletePoolObject(m_SearchNodePool);
    nav_search::DeletePoolObject(m_SearchHeap);
    FreeWithLabel(m_SearchEstimates, kMemAI);
    m_SearchEstimates = nullptr;
}

// May be called again to change the mesh or the pool size; a running search is lost. The local
// pool is made in any case, the search pool only for a positive node count.
NavMeshStatus NavMeshQuery::Init(const NavMesh* mesh, int maxNodes)
{
    FreePools();
    // The search state points to nodes of the pools just freed, so it has to go with them.
    ClearSearchState();
    m_NavMesh = mesh;

    m_LocalNodePool = nav_search::NewPoolObject<SearchNodePool>(kNavMeshLocalNodeCount, kNavMeshLocalBucketCount);
    if (m_LocalNodePool == nullptr || !m_LocalNodePool->IsAllocated())
    {
        FreePools();
        return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    // With no search nodes the surface queries work, while BeginPathSearch answers out of memory.
    if (maxNodes == 0)
        return kNavMeshSuccess;
    // The local pool is kept even though this fails.
    if (maxNodes < 0 || maxNodes > kNavMeshMaxSearchNodes)
        return kNavMeshFailure | kNavMeshInvalidParam;

    m_SearchNodePool = nav_search::NewPoolObject<SearchNodePool>(maxNodes, SearchNodePool::BucketCountForCapacity(maxNodes));
    m_SearchHeap = nav_search::NewPoolObject<SearchNodeHeap>(maxNodes + 1);
    // One estimate per pool node, found by the node's index.
    m_SearchEstimates = static_cast<float*>(AllocateWithLabel(size_t(maxNodes) * sizeof(float), 4, kMemAI, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_SearchNodePool == nullptr || !m_SearchNodePool->IsAllocated() || m_SearchHeap == nullptr || !m_SearchHeap->IsAllocated() ||
        m_SearchEstimates == nullptr)
    {
        // The three search parts exist together or not at all, which lets BeginPathSearch rely on
        // simple null checks. The local pool survives for the surface queries.
        nav_search::DeletePoolObject(m_SearchNodePool);
        nav_search::DeletePoolObject(m_SearchHeap);
        FreeWithLabel(m_SearchEstimates, kMemAI);
        m_SearchEstimates = nullptr;
        return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    return kNavMeshSuccess;
}

void NavMeshQuery::ClearSearchState()
{
    // Zero means no search: the status has neither the success nor the in-progress bit, and the
    // node and filter pointers are null. The state must therefore hold nothing that owns memory.
    memset(static_cast<void*>(&m_State), 0, sizeof(m_State));
}

bool NavMeshQuery::HasLiveSearch() const
{
    // A cleared state has status 0 and isn't live, although it isn't failed either.
    return !NavMeshStatusFailed(m_State.status) && (m_State.status & (kNavMeshSuccess | kNavMeshInProgress)) != 0;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Path search

NavMeshStatus NavMeshQuery::BeginPathSearch(PolygonRef startRef, PolygonRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                                            const QueryFilter& filter)
{
    ClearSearchState();
    // Every early return below leaves this in the state, so the later calls see no live search.
    m_State.status = kNavMeshFailure;
    m_State.startRef = startRef;
    m_State.endRef = endRef;
    m_State.startPos = startPos;
    m_State.endPos = endPos;
    // Kept by address: the filter has to outlive the search, as ContinuePathSearch reads it in
    // every slice.
    m_State.filter = &filter;

    // Without a search pool (maxNodes 0, or a failed Init) no search is made at all.
    if (m_NavMesh == nullptr || m_SearchNodePool == nullptr || m_SearchHeap == nullptr || m_SearchEstimates == nullptr)
        return kNavMeshFailure | kNavMeshOutOfMemory;
    const NavMesh& mesh = *m_NavMesh;
    if (startRef == 0 || endRef == 0 || !mesh.IsValidRef(startRef) || !mesh.IsValidRef(endRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Only the start is tested here. An end the filter rejects is never entered, and the search
    // then finishes with the nearest polygon it reached.
    if (!QueryFilterPasses(mesh, filter, startRef))
        return kNavMeshFailure;
    // Finished at once and without nodes, which is why the finishing and result calls treat equal
    // refs separately.
    if (startRef == endRef)
    {
        m_State.status = kNavMeshSuccess;
        return m_State.status;
    }

    m_SearchNodePool->Clear();
    m_SearchHeap->Clear();

    // The start position stands in should the call leave the point unwritten.
    Vector3f closest = startPos;
    ClosestPointOnPolygon(startRef, endPos, closest);
    const float estimate = Magnitude(endPos - closest) * nav_search::kHeuristicScale;

    SearchNode* start = m_SearchNodePool->AcquireNode(startRef);
    start->entryPos = startPos;
    start->pathCost = 0.0f;
    start->totalCost = estimate;
    start->ref = startRef;
    // Open and without a parent: the chain of each path ends at this node.
    start->parentAndState = kSearchNodeOpen;
    m_SearchHeap->Push(start);
    // Met again as a neighbour, the start is estimated from its edges like every other.
    const NavMeshTile* startTile;
    const TilePolygon* startPolygon;
    if (!NavMeshStatusFailed(mesh.GetTileAndPolygon(startRef, &startTile, &startPolygon)) && startPolygon != nullptr)
    {
        Vector3f edgePoint;
        ClosestPointOnPolygonEdges(navmesh_query::WorldToTile(startTile, endPos), *startPolygon, *startTile, edgePoint);
        // ExpandSearchNeighbour fills an estimate only on a node's first visit. The start is open
        // already, so without this its slot would be read with whatever it held before.
        m_SearchEstimates[m_SearchNodePool->GetNodeIndex(start)] = Magnitude(endPos - navmesh_query::TileToWorld(startTile, edgePoint)) * nav_search::kHeuristicScale;
    }

    m_State.status = kNavMeshInProgress;
    // Gives FinishPathSearch a node to finish at even when no step has been made.
    m_State.nearestNode = start;
    m_State.nearestNodeEstimate = estimate;
    return m_State.status;
}

// Runs at most maxIterations steps of A*, each taking the cheapest open node and trying its links.
// Call it until the status is no longer in progress, then finish with FinishPathSearch or
// FinishPathSearchNear.
NavMeshStatus NavMeshQuery::ContinuePathSearch(int maxIterations, int* doneIterations)
{
    // A finished search's chain runs forwards now: expanding on from it would follow it the
    // wrong way.
    if ((m_State.status & kNavMeshInProgress) == 0 || m_State.resultFirstNode != nullptr)
    {
        if (doneIterations != nullptr)
            *doneIterations = 0;
        return m_State.status;
    }
    const NavMesh& mesh = *m_NavMesh;
    // The mesh may have changed between two slices, so both ends are checked again on each call.
    if (!mesh.IsValidRef(m_State.startRef) || !mesh.IsValidRef(m_State.endRef))
    {
        m_State.status = kNavMeshFailure;
        if (doneIterations != nullptr)
            *doneIterations = 0;
        return kNavMeshFailure;
    }

    int iterations = 0;
    while (iterations < maxIterations && !m_SearchHeap->Empty())
    {
        ++iterations;
        SearchNode* best = m_SearchHeap->Pop();
        best->parentAndState = (best->parentAndState & ~kSearchNodeOpen) | kSearchNodeClosed;

        const PolygonRef bestRef = best->ref;
        // Tested when the node is taken from the heap, not when it is first met, because a cheaper
        // way to the end may turn up while it waits.
        if (bestRef == m_State.endRef)
        {
            m_State.nearestNode = best;
            // Keeps detail bits gathered on the way, such as running out of nodes.
            m_State.status = kNavMeshSuccess | (m_State.status & navmesh_query::kStatusDetailMask);
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return m_State.status;
        }

        const SearchNode* parent = m_SearchNodePool->GetParentNode(best);
        const PolygonRef parentRef = parent != nullptr ? parent->ref : 0;
        // tile and polygon stay null for an off-mesh connection; the code below tells the two
        // kinds apart by that.
        ExpandedNode expanded{bestRef, best, nullptr, nullptr, 0.0f};
        bool valid;
        if (IsOffMeshConnectionRef(bestRef))
            valid = mesh.GetOffMeshRecord(bestRef) != nullptr;
        else
            valid = !NavMeshStatusFailed(mesh.GetTileAndPolygon(bestRef, &expanded.tile, &expanded.polygon)) && expanded.polygon != nullptr;
        // An element that vanished in the middle of a search makes the whole search fail, since
        // its chain can no longer be relied on.
        if (!valid || (parent != nullptr && !mesh.IsValidRef(parentRef)))
        {
            m_State.status = kNavMeshFailure;
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return kNavMeshFailure;
        }
        // The steps out of this element are all charged with its factor.
        expanded.costFactor = expanded.polygon != nullptr ? m_State.filter->areaCostFactors[expanded.polygon->area]
                                                          : GetAreaTraversalCost(mesh, *m_State.filter, bestRef);

        // A polygon's list starts in its tile, resolved above.
        const PolyLink* first = expanded.polygon != nullptr ? mesh.GetLink(expanded.tile->firstLinks[GetPolygonRefIndex(bestRef)])
                                                            : mesh.GetFirstLink(bestRef);
        for (const PolyLink* link = first; link != nullptr; link = mesh.GetLink(link->next))
            ExpandSearchNeighbour(*link, parentRef, expanded);
    }

    // Nothing is left to expand. This is a success even if the end was not reached;
    // FinishPathSearch adds the partial-result detail then.
    if (m_SearchHeap->Empty())
        m_State.status = kNavMeshSuccess | (m_State.status & navmesh_query::kStatusDetailMask);
    if (doneIterations != nullptr)
        *doneIterations = iterations;
    return m_State.status;
}

// Tries one step from the node being expanded to the target of a link. It prices the step, updates
// the nearest node and, if the way is new or cheaper, records it and opens the node.
void NavMeshQuery::ExpandSearchNeighbour(const PolyLink& link, PolygonRef parentRef, const ExpandedNode& best)
{
    const NavMesh& mesh = *m_NavMesh;
    const QueryFilter& filter = *m_State.filter;
    const PolygonRef neighbourRef = link.target;
    // Never straight back.
    if (neighbourRef == 0 || neighbourRef == parentRef)
        return;

    // Resolved once: its flags for the filter, its area for the cost, its edges for the
    // estimate.
    const NavMeshTile* tile = nullptr;
    const TilePolygon* polygon = nullptr;
    const OffMeshRecord* connection = nullptr;
    // Stays 0 for a target that can't be resolved, so the mask test below rejects that as well.
    uint32_t flags = 0;
    if (IsOffMeshConnectionRef(neighbourRef))
    {
        connection = mesh.GetOffMeshRecord(neighbourRef);
        if (connection != nullptr)
            flags = connection->flags;
    }
    else if (!NavMeshStatusFailed(mesh.GetTileAndPolygon(neighbourRef, &tile, &polygon)) && polygon != nullptr)
        flags = polygon->flags;
    // One flag in common with the mask is enough.
    if ((flags & filter.walkableMask) == 0)
        return;

    SearchNode* node = m_SearchNodePool->AcquireNode(neighbourRef);
    if (node == nullptr)
    {
        // Only this neighbour is lost: the search goes on with the nodes it has, and the detail
        // bit reports that the path may not be the best.
        m_State.status |= kNavMeshOutOfNodes;
        return;
    }

    SearchNode* bestNode = best.node;
    // A node keeps the entry point of its first visit. That visit comes over the first link
    // to it in the list, the one the portal is looked up by.
    if ((node->parentAndState & (kSearchNodeOpen | kSearchNodeClosed)) == 0)
    {
        Vector3f left, right;
        // The node stays in the pool with neither state bit set; FinishPathSearchNear skips such
        // nodes.
        if (NavMeshStatusFailed(GetLinkPortal(best.ref, best.tile, best.polygon, link, neighbourRef, left, right)))
            return;
        const Vector3f d = right - left;
        const float lengthSq = SqrMagnitude(d);
        if (lengthSq > nav_search::kPortalMinLengthSq)
        {
            // Projects the parent's entry point onto the portal and keeps it off the ends. On a
            // portal from x = 0 to x = 10 a parent at x = -3 gives t = -0.3, raised to 0.05, so
            // the entry is at x = 0.5.
            float t = Dot(d, bestNode->entryPos - left) / lengthSq;
            t = t < nav_search::kPortalEntryMin ? nav_search::kPortalEntryMin : (t > nav_search::kPortalEntryMax ? nav_search::kPortalEntryMax : t);
            node->entryPos = left + d * t;
        }
        else
            node->entryPos = left;
    }

    // The step crosses the element being left, so that element's factor applies: 4 units at factor
    // 2 add 8.
    float cost = bestNode->pathCost + Magnitude(node->entryPos - bestNode->entryPos) * best.costFactor;
    float heuristic = 0.0f;
    if (neighbourRef == m_State.endRef)
    {
        const float factor = polygon != nullptr ? filter.areaCostFactors[polygon->area] : GetAreaTraversalCost(mesh, filter, neighbourRef);
        // The last leg, from the entry point to the end position, lies in the end element and
        // takes its factor. With the full cost known, the estimate stays 0.
        cost += Magnitude(m_State.endPos - node->entryPos) * factor;
    }
    else if (polygon != nullptr)
    {
        // The estimate depends only on the polygon and the end position, so it is worked out on
        // the first visit and reused. The state bits still show a first visit here because they
        // are set further down.
        float& estimate = m_SearchEstimates[m_SearchNodePool->GetNodeIndex(node)];
        if ((node->parentAndState & (kSearchNodeOpen | kSearchNodeClosed)) == 0)
        {
            Vector3f closest;
            ClosestPointOnPolygonEdges(navmesh_query::WorldToTile(tile, m_State.endPos), *polygon, *tile, closest);
            estimate = Magnitude(m_State.endPos - navmesh_query::TileToWorld(tile, closest)) * nav_search::kHeuristicScale;
        }
        heuristic = estimate;
    }
    else
    {
        Vector3f closest;
        if (NavMeshStatusFailed(ClosestPointOnPolygonBoundary(neighbourRef, m_State.endPos, closest)))
            return;
        heuristic = Magnitude(m_State.endPos - closest) * nav_search::kHeuristicScale;
    }

    // Nearest goes by the estimate alone, not by cost. The end element has estimate 0 and so
    // normally becomes the nearest node as soon as it is met.
    if (heuristic < m_State.nearestNodeEstimate)
    {
        m_State.nearestNodeEstimate = heuristic;
        m_State.nearestNode = node;
    }

    const float total = cost + heuristic;
    const uint32_t state = node->parentAndState;
    if ((state & kSearchNodeOpen) != 0 && total >= node->totalCost)
        return;
    // A closed node is opened again when a cheaper way to it is found; equal cost changes nothing,
    // which keeps nodes from being reopened over and over.
    if ((state & kSearchNodeClosed) != 0 && total >= node->totalCost)
        return;

    node->ref = neighbourRef;
    // Drops the closed bit and the old parent but keeps the open bit, which tells below whether
    // the node is in the heap.
    node->parentAndState = (state & kSearchNodeOpen) | uint32_t(m_SearchNodePool->GetNodeIndex(bestNode) + 1);
    node->pathCost = cost;
    node->totalCost = total;
    // An open node is in the heap already and only moves to its new place; pushing it would put it
    // there twice.
    if ((state & kSearchNodeOpen) != 0)
        m_SearchHeap->Modify(node);
    else
    {
        node->parentAndState |= kSearchNodeOpen;
        m_SearchHeap->Push(node);
    }
}

// Returns success with the gathered details, but leaves the stored status alone, so the search
// stays live for GetPathSearchResult.
NavMeshStatus NavMeshQuery::FinishAt(SearchNode* last, int* pathCount)
{
    // Turns the parent chain from last back to the start into a chain from the start to
    // last: each node's parent field names the node after it, last's names none.
    uint32_t previous = 0;
    int count = 0;
    SearchNode* node = last;
    SearchNode* first = last;
    while (node != nullptr)
    {
        SearchNode* parent = m_SearchNodePool->GetParentNode(node);
        node->parentAndState = (node->parentAndState & ~kSearchNodeParentMask) | previous;
        previous = uint32_t(m_SearchNodePool->GetNodeIndex(node) + 1);
        first = node;
        node = parent;
        ++count;
    }
    // Also marks the search as finished: ContinuePathSearch does nothing more once this is set.
    m_State.resultFirstNode = first;
    if (pathCount != nullptr)
        *pathCount = count;
    return kNavMeshSuccess | (m_State.status & navmesh_query::kStatusDetailMask);
}

// Ends the search at the end element or, failing that, at the nearest one reached. It may be
// called while the search is still in progress, and again later with the same count.
NavMeshStatus NavMeshQuery::FinishPathSearch(int* pathCount)
{
    if (pathCount != nullptr)
        *pathCount = 0;
    if (!HasLiveSearch())
    {
        ClearSearchState();
        return kNavMeshFailure;
    }
    if (m_State.startRef == m_State.endRef)
    {
        if (pathCount != nullptr)
            *pathCount = 1;
        return kNavMeshSuccess | (m_State.status & navmesh_query::kStatusDetailMask);
    }
    if (m_State.resultFirstNode != nullptr)
    {
        // Finished before: the chain is turned already; count it again.
        int count = 0;
        for (const SearchNode* node = m_State.resultFirstNode; node != nullptr; node = m_SearchNodePool->GetParentNode(node))
            ++count;
        if (pathCount != nullptr)
            *pathCount = count;
        return kNavMeshSuccess | (m_State.status & navmesh_query::kStatusDetailMask);
    }
    if (m_State.nearestNode->ref != m_State.endRef)
        m_State.status |= kNavMeshPartialResult;
    return FinishAt(m_State.nearestNode, pathCount);
}

// Ends the search at the last element of an existing path that the search has visited, so that the
// new path can join the old one there.
NavMeshStatus NavMeshQuery::FinishPathSearchNear(int* pathCount, const PolygonRef* existing, int existingCount)
{
    if (pathCount != nullptr)
        *pathCount = 0;
    if (existing == nullptr || existingCount <= 0)
        return kNavMeshFailure;
    if (!HasLiveSearch())
    {
        ClearSearchState();
        return kNavMeshFailure;
    }
    if (m_State.startRef == m_State.endRef)
    {
        if (pathCount != nullptr)
            *pathCount = 1;
        return kNavMeshSuccess | (m_State.status & navmesh_query::kStatusDetailMask);
    }
    // The chain can be turned only once, so a second finish reports the first one's result,
    // whatever path is given.
    if (m_State.resultFirstNode != nullptr)
        return FinishPathSearch(pathCount);
    // Goes from the back to get as far along the old path as possible: with A, B, C, D given and A
    // to C visited, the result ends at C.
    for (int i = existingCount - 1; i >= 0; --i)
    {
        SearchNode* node = m_SearchNodePool->LookupNode(existing[i]);
        // A node that was acquired but never placed (its portal or estimate failed) has no
        // chain back to the start.
        if (node != nullptr && (node->parentAndState & (kSearchNodeOpen | kSearchNodeClosed)) != 0)
            return FinishAt(node, pathCount);
    }
    // The search is left as it was, so FinishPathSearch can still be used.
    return kNavMeshFailure;
}

// Copies the finished path from start to end and then clears the search, so the result can be
// fetched once.
NavMeshStatus NavMeshQuery::GetPathSearchResult(PolygonRef* path, int* count, int maxPath)
{
    if (!HasLiveSearch())
    {
        ClearSearchState();
        return kNavMeshFailure;
    }
    int n = 0;
    if (m_State.startRef == m_State.endRef)
    {
        if (maxPath >= 1 && path != nullptr)
            path[n++] = m_State.startRef;
        else
            m_State.status |= kNavMeshBufferTooSmall;
    }
    else
    {
        // Not finished yet. The state is kept, so a finishing call may still follow.
        if (m_State.resultFirstNode == nullptr)
            return kNavMeshFailure;
        if (maxPath < 1 || path == nullptr)
            m_State.status |= kNavMeshBufferTooSmall;
        else
            for (const SearchNode* node = m_State.resultFirstNode; node != nullptr; node = m_SearchNodePool->GetParentNode(node))
            {
                path[n++] = node->ref;
                // Also true when the path fits exactly, so the buffer-too-small detail doesn't
                // prove that something is missing.
                if (n >= maxPath)
                {
                    m_State.status |= kNavMeshBufferTooSmall;
                    break;
                }
            }
    }
    // Has to be taken before the state is cleared.
    const NavMeshStatus status = kNavMeshSuccess | (m_State.status & navmesh_query::kStatusDetailMask);
    ClearSearchState();
    if (count != nullptr)
        *count = n;
    return status;
}

NavMeshStatus NavMeshQuery::GetPortalSegment(PolygonRef fromRef, PolygonRef toRef, Vector3f& left, Vector3f& right) const
{
    const NavMesh& mesh = *m_NavMesh;
    const NavMeshTile* fromTile = nullptr;
    const TilePolygon* fromPolygon = nullptr;
    // toRef's polygon is resolved only as a check. With a connection on either side the tile and
    // polygon stay null, and GetLinkPortal takes the ends from the connection's record.
    if (!IsOffMeshConnectionRef(fromRef) && !IsOffMeshConnectionRef(toRef))
    {
        const NavMeshTile* toTile;
        const TilePolygon* toPolygon;
        if (NavMeshStatusFailed(mesh.GetTileAndPolygon(fromRef, &fromTile, &fromPolygon)) || fromPolygon == nullptr ||
            NavMeshStatusFailed(mesh.GetTileAndPolygon(toRef, &toTile, &toPolygon)) || toPolygon == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
    }
    const PolyLink* link = navmesh_query::FindLinkTo(mesh, fromRef, toRef);
    if (link == nullptr)
        return IsOffMeshConnectionRef(fromRef) || IsOffMeshConnectionRef(toRef) ? kNavMeshFailure : kNavMeshFailure | kNavMeshInvalidParam;
    return GetLinkPortal(fromRef, fromTile, fromPolygon, *link, toRef, left, right);
}

// Gives the portal of a link already at hand, in world space. Between two polygons the caller
// passes fromRef's tile and polygon, which saves resolving them again for each link.
NavMeshStatus NavMeshQuery::GetLinkPortal(PolygonRef fromRef, const NavMeshTile* fromTile, const TilePolygon* fromPolygon, const PolyLink& link,
                                          PolygonRef toRef, Vector3f& left, Vector3f& right) const
{
    if (IsOffMeshConnectionRef(fromRef) || IsOffMeshConnectionRef(toRef))
    {
        const OffMeshRecord* connection = m_NavMesh->GetOffMeshRecord(IsOffMeshConnectionRef(fromRef) ? fromRef : toRef);
        // For connections the link's edge field names the end, 0 or 1, instead of a polygon edge.
        if (connection == nullptr || link.edge > 1)
            return kNavMeshFailure | kNavMeshInvalidParam;
        // Connections are stored in world space.
        const OffMeshEnd& end = connection->ends[link.edge];
        left = end.segmentStart;
        right = end.segmentEnd;
        if (!(link.rangeMin == 0 && link.rangeMax == nav_search::kLinkRangeWhole))
            nav_search::NarrowToLinkRange(link, left, right);
        return kNavMeshSuccess;
    }

    if (fromPolygon == nullptr || link.edge >= fromPolygon->vertexCount)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const int e = link.edge;
    left = fromTile->vertices[fromPolygon->vertexIndices[e]];
    // The last edge closes the polygon: with 5 vertices, edge 4 runs from vertex 4 to vertex 0.
    right = fromTile->vertices[fromPolygon->vertexIndices[(e + 1) % fromPolygon->vertexCount]];
    // The range counts only for links across a tile border; a link inside a tile spans its whole
    // edge.
    if (link.side != kNavMeshNoSide && !(link.rangeMin == 0 && link.rangeMax == nav_search::kLinkRangeWhole))
        nav_search::NarrowToLinkRange(link, left, right);
    // Narrowing was done in tile space, so only the two final points need the tile's placement.
    if (fromTile->transformed)
    {
        Matrix4x4f m;
        m.SetTR(fromTile->position, fromTile->rotation);
        left = navmesh_query::MultiplyPoint(m, left);
        right = navmesh_query::MultiplyPoint(m, right);
    }
    return kNavMeshSuccess;
}
