// The query's local surface queries: a slide along the surface, a raycast over it, the
// polygons around a point and one polygon's walls. The walks keep their nodes in the local
// pool and a fixed queue.
#include <math.h>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/NavMeshQueryInternal.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Query/SearchNodePool.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace nav_local
{
// SlideAlongSurface asks for this many neighbours per polygon edge, since a border edge may lead
// to several polygons. Edge j owns the slots from 4 * j to 4 * j + 3.
constexpr int kNeighbourSlotsPerEdge = 4;
// Added to the radius of the slide's circle, so that a slide with equal start and end still has a
// circle of some size and rounding doesn't drop an edge lying right on it.
constexpr float kSlideRadiusMargin = 0.001f;
// Polygons whose projections overlap by less than this still count as apart.
constexpr float kOverlapMargin = 0.0001f;
// Link ranges are bytes measured along the edge, 0 at its first vertex and 255 at its second. This
// turns one into a fraction of the edge: 51 becomes 0.2.
constexpr float kIntervalScale = 1.0f / 255.0f;
constexpr uint8_t kWholeEdgeRange = 255;
// The two sentinels (-1, 0) and (255, 256) close an edge's interval list at both ends. They need a
// signed 16-bit type because neither -1 nor 256 fits into the byte of a link range.
constexpr int16_t kIntervalSentinelStart = -1;
constexpr int16_t kIntervalEdgeStart = 0;
constexpr int16_t kIntervalEdgeEnd = 255;
constexpr int16_t kIntervalSentinelEnd = 256;

// The walks' queue: taken from the front (the rest move down), appended at the back.
class WalkQueue
{
public:
    WalkQueue() : m_Count(0) {}
    bool Empty() const { return m_Count == 0; }
    // Append has no check of its own, so a walk must ask this before it appends to a queue that
    // may already hold nodes.
    bool Full() const { return m_Count >= kNavMeshLocalQueueSize; }
    void Append(SearchNode* node) { m_Nodes[m_Count++] = node; }
    // Must not be called on an empty queue, as the count would drop below zero. Taking nodes in
    // the order they came makes the walks breadth-first, so parent chains stay short in polygons.
    SearchNode* TakeFront()
    {
        SearchNode* front = m_Nodes[0];
        --m_Count;
        for (int i = 0; i < m_Count; ++i)
            m_Nodes[i] = m_Nodes[i + 1];
        return front;
    }

private:
    // Borrowed from the local node pool: they stay usable only until that pool is cleared for the
    // next walk.
    SearchNode* m_Nodes[kNavMeshLocalQueueSize];
    int m_Count;
};

// Writes the refs of the parent chain ending at last from its start onwards, at most
// maxRefs; true when the chain was cut (or filled maxRefs exactly).
bool WriteChainFromStart(const SearchNodePool& pool, SearchNode* last, PolygonRef* refs, int* count, int maxRefs)
{
    // Turn the chain so that each node names the next one.
    uint32_t previous = 0;
    SearchNode* first = last;
    for (SearchNode* node = last; node != nullptr;)
    {
        // The parent must be read before the next line overwrites the field it is read from.
        SearchNode* parent = pool.GetParentNode(node);
        // Only the parent part changes; the open and closed bits stay. Parents are stored as pool
        // index plus one, so that 0 can mean none: the node with index 4 is named by 5.
        node->parentAndState = (node->parentAndState & ~kSearchNodeParentMask) | previous;
        previous = uint32_t(pool.GetNodeIndex(node) + 1);
        first = node;
        node = parent;
    }
    int n = 0;
    bool cut = false;
    // Without room for a single ref nothing is written and the chain counts as cut, though it has
    // been turned all the same.
    if (maxRefs < 1 || refs == nullptr)
        cut = true;
    else
        for (const SearchNode* node = first; node != nullptr; node = pool.GetParentNode(node))
        {
            refs[n++] = node->ref;
            if (n >= maxRefs)
            {
                cut = true;
                break;
            }
        }
    *count = n;
    return cut;
}

// Separating axis test in the xz plane for two convex polygons: they are apart as soon as their
// projections on the normal of one edge, of either polygon, leave a gap. Heights play no part, so
// a bridge and the ground below it overlap.
bool PolygonsOverlap2D(const Vector3f* a, int na, const Vector3f* b, int nb)
{
    const Vector3f* polygons[2] = {a, b};
    const int counts[2] = {na, nb};
    for (int k = 0; k < 2; ++k)
    {
        const Vector3f* v = polygons[k];
        const int n = counts[k];
        // j trails i by one and starts at the last vertex, so the closing edge is tested too.
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const Vector3f axis(v[i].z - v[j].z, 0.0f, v[j].x - v[i].x);
            float minA, maxA, minB, maxB;
            ProjectPolygonOnAxis(axis, a, na, minA, maxA);
            ProjectPolygonOnAxis(axis, b, nb, minB, maxB);
            // The margin lets polygons that merely share an edge or a corner pass as apart.
            // FindPolygonsAround depends on that, since a candidate touches the polygon it was
            // reached from.
            if (maxA - kOverlapMargin < minB || minA + kOverlapMargin > maxB)
                return false;
        }
    }
    return true;
}

// Looks at the owner's own links only, so a polygon two steps away doesn't count.
bool IsLinkTargetOf(const NavMesh& mesh, PolygonRef owner, PolygonRef target)
{
    return navmesh_query::FindLinkTo(mesh, owner, target) != nullptr;
}

// Whether the crossing at parameter t of start-end lies within the part of edge a-b that a
// border link covers.
bool BorderLinkCoversCrossing(const PolyLink& link, const Vector3f& a, const Vector3f& b, const Vector3f& start, const Vector3f& end, float t)
{
    // A border facing along x runs along z, and the other way round, so the crossing is compared
    // on the axis the edge extends in. A link without a border side gets false; Raycast accepts
    // those before it asks.
    int axis;
    if (link.side == kNavMeshSidePositiveX || link.side == kNavMeshSideNegativeX)
        axis = 2;
    else if (link.side == kNavMeshSidePositiveZ || link.side == kNavMeshSideNegativeZ)
        axis = 0;
    else
        return false;
    const float crossing = start[axis] + (end[axis] - start[axis]) * t;
    // With a.z = 0, b.z = 10 and a range of 51 to 204, the link covers z from 2 to 8: a crossing
    // at z = 5 passes, one at z = 9 doesn't.
    const float lo = a[axis] + (b[axis] - a[axis]) * (float(link.rangeMin) * kIntervalScale);
    const float hi = a[axis] + (b[axis] - a[axis]) * (float(link.rangeMax) * kIntervalScale);
    // The edge may run towards smaller coordinates, in which case lo is the larger of the two.
    const float low = lo < hi ? lo : hi;
    const float high = lo < hi ? hi : lo;
    return crossing >= low && crossing <= high;
}

// Collects segments for CollectBoundarySegments in the caller's arrays. The points array needs two
// entries per segment; refs may be null. Once the room is used up, further segments are dropped
// and remembered as a cut.
class SegmentWriter
{
public:
    SegmentWriter(Vector3f* points, PolygonRef* refs, int maxSegments) : m_Points(points), m_Refs(refs), m_Max(maxSegments), m_Count(0), m_Cut(false) {}
    void Emit(const Vector3f& a, const Vector3f& b, PolygonRef ref)
    {
        if (m_Count >= m_Max)
        {
            m_Cut = true;
            return;
        }
        m_Points[2 * m_Count] = a;
        m_Points[2 * m_Count + 1] = b;
        if (m_Refs != nullptr)
            m_Refs[m_Count] = ref;
        ++m_Count;
    }
    int Count() const { return m_Count; }
    bool Cut() const { return m_Cut; }

private:
    Vector3f* m_Points;
    PolygonRef* m_Refs;
    int m_Max;
    int m_Count;
    bool m_Cut;
};
}  // namespace nav_local

// Keeps the list sorted along the edge and returns the new count. When the list is full the
// interval is dropped and the count stays at the capacity.
int InsertPortalInterval(PortalInterval* list, int count, int16_t start, int16_t end, PolygonRef ref)
{
    if (count >= kPortalIntervalCapacity)
        return kPortalIntervalCapacity;
    int at = 0;
    // Comparing starts with the new end places intervals that only touch correctly: 0..128 goes
    // before 128..255, because 128 is not below 128.
    while (at < count && list[at].start < end)
        ++at;
    for (int i = count; i > at; --i)
        list[i] = list[i - 1];
    list[at].ref = ref;
    list[at].start = start;
    list[at].end = end;
    return count + 1;
}

// Walks outwards from the start polygon until one contains the end; failing that, it takes the
// point nearest the end on the edges that were not crossed. The visited refs run from the start
// polygon to the one holding the result.
NavMeshStatus NavMeshQuery::SlideAlongSurface(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
                                              Vector3f& result, PolygonRef* visited, int* visitedCount, int maxVisited) const
{
    if (visitedCount != nullptr)
        *visitedCount = 0;
    const NavMesh& mesh = *m_NavMesh;
    if (startRef == 0 || !mesh.IsValidRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // A start polygon the filter rejects is a plain failure, without the invalid-parameter detail,
    // since the ref itself is good.
    if (!QueryFilterPasses(mesh, filter, startRef))
        return kNavMeshFailure;
    if (m_LocalNodePool == nullptr)
        return kNavMeshFailure | kNavMeshOutOfMemory;

    // Polygon vertices are compared as their tiles store them, so both positions move into the
    // start tile's space here and the result moves back at the end.
    const NavMeshTile* frame = mesh.GetTileForRef(startRef);
    const Vector3f start = navmesh_query::WorldToTile(frame, startPos);
    const Vector3f end = navmesh_query::WorldToTile(frame, endPos);

    SearchNodePool& pool = *m_LocalNodePool;
    // The pool is shared by the local walks. Nodes left over from an earlier one would still be
    // marked closed and be skipped.
    pool.Clear();
    SearchNode* startNode = pool.AcquireNode(startRef);
    startNode->pathCost = 0.0f;
    startNode->totalCost = 0.0f;
    // Closed from the beginning, so no neighbour leads back into it; the empty parent part ends
    // the chain here.
    startNode->parentAndState = kSearchNodeClosed;

    // Only polygons whose edges come within the circle through start and end are walked.
    const Vector3f center = (start + end) * 0.5f;
    // From (0, 0, 0) to (6, 0, 8) the centre is (3, 0, 4) and the radius 5.001.
    const float radius = Magnitude(end - start) * 0.5f + nav_local::kSlideRadiusMargin;
    const float radiusSq = radius * radius;

    Vector3f bestPos = start;
    SearchNode* bestNode = nullptr;
    float bestDistanceSq = navmesh_query::kFloatMax;
    nav_local::WalkQueue queue;
    queue.Append(startNode);
    while (!queue.Empty())
    {
        SearchNode* current = queue.TakeFront();
        Vector3f v[kNavMeshMaxPolygonVertices];
        PolygonRef neighbours[kNavMeshMaxPolygonVertices * nav_local::kNeighbourSlotsPerEdge];
        const int n = mesh.GetPolygonGeometry(current->ref, v, neighbours, nav_local::kNeighbourSlotsPerEdge);
        // A polygon that yields no geometry is passed over; the rest of the queue still counts.
        if (n == 0)
            continue;

        bool inside = true;
        // The end is outside as soon as it lies on the outer side of one edge. For an edge from x
        // = 0, z = 0 to x = 0, z = 1 the inner side is positive x. A point exactly on an edge
        // counts as inside.
        for (int i = 0, j = n - 1; i < n; j = i++)
            if ((end.x - v[j].x) * (v[i].z - v[j].z) < (end.z - v[j].z) * (v[i].x - v[j].x))
            {
                inside = false;
                break;
            }
        if (inside)
        {
            // The end is taken as it is, its height included: it isn't projected onto the polygon.
            bestPos = end;
            bestNode = current;
            break;
        }

        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            int accepted = 0;
            const PolygonRef* slots = neighbours + j * nav_local::kNeighbourSlotsPerEdge;
            // A zero ref ends the edge's list of neighbours.
            for (int k = 0; k < nav_local::kNeighbourSlotsPerEdge && slots[k] != 0; ++k)
            {
                SearchNode* node = pool.AcquireNode(slots[k]);
                if (node == nullptr || (node->parentAndState & kSearchNodeClosed) != 0 || !QueryFilterPasses(mesh, filter, slots[k]))
                    continue;
                float t;
                if (SegmentPointDistanceSqr2D(center, v[j], v[i], t) > radiusSq)
                    continue;
                // With a full queue the neighbour is not marked closed, so a later polygon may
                // still queue it. It counts as accepted either way, which keeps a passable edge
                // from being taken for a wall.
                if (!queue.Full())
                {
                    // Closing the node when it is queued, not when it is taken, keeps a polygon
                    // reached over two edges from being queued twice.
                    node->parentAndState = (node->parentAndState & kSearchNodeOpen) | kSearchNodeClosed | uint32_t(pool.GetNodeIndex(current) + 1);
                    queue.Append(node);
                }
                ++accepted;
            }
            if (accepted != 0)
                continue;
            // No way on over this edge: a wall.
            float t;
            const float distanceSq = SegmentPointDistanceSqr2D(end, v[j], v[i], t);
            if (distanceSq < bestDistanceSq)
            {
                // t is the parameter of the point on the edge nearest the end, so the height here
                // is interpolated between the edge's two vertices.
                bestPos = v[j] + (v[i] - v[j]) * t;
                bestNode = current;
                bestDistanceSq = distanceSq;
            }
        }
    }

    // Neither a containing polygon nor a wall was found, for example because the start polygon had
    // no geometry. The position stays where it was and the visited count stays 0.
    if (bestNode == nullptr)
    {
        result = startPos;
        return kNavMeshSuccess;
    }
    int n = 0;
    const bool cut = nav_local::WriteChainFromStart(pool, bestNode, visited, &n, maxVisited);
    if (visitedCount != nullptr)
        *visitedCount = n;
    result = navmesh_query::TileToWorld(frame, bestPos);
    // A cut list only adds a detail bit: the resulting position is complete.
    return cut ? kNavMeshSuccess | kNavMeshBufferTooSmall : kNavMeshSuccess;
}

// Follows the segment from polygon to polygon through the edge it leaves by, until it ends inside
// one or meets an edge it may not cross. Being stopped is still a success; the caller reads it
// from hitFraction, nextRef and hitNormal.
NavMeshStatus NavMeshQuery::Raycast(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
                                    NavRaycastResult& result, PolygonRef* path, int* pathCount, int maxPath) const
{
    // Set before the checks, so a failed call leaves defined values too.
    result.hitFraction = 0.0f;
    result.hitNormal = Vector3f(0.0f, 0.0f, 0.0f);
    result.traversalCost = 0.0f;
    result.lastRef = 0;
    result.nextRef = 0;
    if (pathCount != nullptr)
        *pathCount = 0;
    const NavMesh& mesh = *m_NavMesh;
    const NavMeshTile* frame = mesh.GetTileForRef(startRef);
    if (startRef == 0 || frame == nullptr || frame->header == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Without a path array the first polygon crossed already sets the buffer-too-small detail.
    if (path == nullptr)
        maxPath = 0;

    const Vector3f start = navmesh_query::WorldToTile(frame, startPos);
    const Vector3f end = navmesh_query::WorldToTile(frame, endPos);
    NavMeshStatus status = kNavMeshSuccess;
    // t is the fraction of the segment covered so far. cost sums fractions weighted by area factor
    // and becomes a length only at the end.
    float t = 0.0f;
    float cost = 0.0f;
    PolygonRef current = startRef;
    PolygonRef lastRef = startRef;
    PolygonRef nextRef = 0;
    Vector3f normal(0.0f, 0.0f, 0.0f);
    int n = 0;
    for (;;)
    {
        Vector3f v[kNavMeshMaxPolygonVertices];
        const int vertexCount = mesh.GetPolygonGeometry(current, v, nullptr, 0);
        // The ref no longer gives a polygon: it is reported as the next one, while lastRef stays
        // at the last polygon really crossed.
        if (vertexCount == 0)
        {
            nextRef = current;
            break;
        }
        float tmin, tmax;
        int entryEdge, exitEdge;
        const bool hit = ClipSegmentToPolygon2D(start, end, v, vertexCount, tmin, tmax, entryEdge, exitEdge);
        if (!hit && exitEdge != -1)
        {
            nextRef = current;
            break;
        }
        // Charges only new ground, so passing through a corner without progress costs nothing and
        // t never runs backwards.
        if (t < tmax)
        {
            cost += (tmax - t) * filter.areaCostFactors[mesh.GetPolygonArea(current)];
            t = tmax;
        }
        if (n < maxPath)
            path[n++] = current;
        else
            status |= kNavMeshBufferTooSmall;
        lastRef = current;
        // No exit edge means the segment ends inside this polygon: the whole way is free.
        if (exitEdge == -1)
        {
            t = 1.0f;
            nextRef = current;
            break;
        }

        const Vector3f& a = v[exitEdge];
        const Vector3f& b = v[(exitEdge + 1) % vertexCount];
        const PolyLink* taken = nullptr;
        for (const PolyLink* link = mesh.GetFirstLink(current); link != nullptr; link = mesh.GetLink(link->next))
        {
            // Off-mesh connections are left out, since a ray has to stay on the surface.
            if (link->edge != exitEdge || link->target == 0 || IsOffMeshConnectionRef(link->target))
                continue;
            // Links inside a tile and links over the whole edge need no test. Where several
            // polygons share a border edge, the crossing point decides which of them is entered.
            if (link->side == kNavMeshNoSide || (link->rangeMin == 0 && link->rangeMax == nav_local::kWholeEdgeRange) ||
                nav_local::BorderLinkCoversCrossing(*link, a, b, start, end, tmax))
            {
                taken = link;
                break;
            }
        }
        if (taken != nullptr && QueryFilterPasses(mesh, filter, taken->target))
        {
            current = taken->target;
            continue;
        }
        // Tells the two kinds of stop apart: a polygon the filter rejects is named, a real wall or
        // an uncovered stretch of border gives 0.
        nextRef = taken != nullptr ? taken->target : 0;
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = sqrtf(dx * dx + dz * dz);
        // Points back into the polygon just left: the edge from x = 0, z = 0 to x = 0, z = 1 gives
        // (1, 0, 0). An edge without length leaves the normal zero.
        if (length > 0.0f)
            normal = Vector3f(dz, 0.0f, -dx) / length;
        break;
    }

    result.hitFraction = t;
    // With 0.4 of the way at factor 1 and 0.6 at factor 3 the sum is 2.2, which makes 22 over a
    // distance of 10.
    result.traversalCost = cost * Magnitude(endPos - startPos);
    result.lastRef = lastRef;
    result.nextRef = nextRef;
    result.hitNormal = navmesh_query::TileDirectionToWorld(frame, normal);
    if (pathCount != nullptr)
        *pathCount = n;
    return status;
}

// Walks breadth-first over polygon links whose portals come within the radius, and keeps the
// polygons that don't overlap each other seen from above. The start polygon always comes first,
// with parent 0, and is not tested against the filter.
NavMeshStatus NavMeshQuery::FindPolygonsAround(PolygonRef startRef, const Vector3f& center, float radius, const QueryFilter& filter,
                                               PolygonRef* refs, PolygonRef* parents, int* count, int maxResults) const
{
    if (count != nullptr)
        *count = 0;
    const NavMesh& mesh = *m_NavMesh;
    if (startRef == 0 || !mesh.IsValidRef(startRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (m_LocalNodePool == nullptr)
        return kNavMeshFailure | kNavMeshOutOfMemory;
    if (refs == nullptr)
        maxResults = 0;

    SearchNodePool& pool = *m_LocalNodePool;
    pool.Clear();
    SearchNode* startNode = pool.AcquireNode(startRef);
    startNode->parentAndState = kSearchNodeClosed;

    NavMeshStatus status;
    int n = 0;
    if (maxResults >= 1)
    {
        refs[0] = startRef;
        if (parents != nullptr)
            parents[0] = 0;
        n = 1;
        status = kNavMeshSuccess;
    }
    else
        status = kNavMeshSuccess | kNavMeshBufferTooSmall;

    const float radiusSq = radius * radius;
    nav_local::WalkQueue queue;
    queue.Append(startNode);
    while (!queue.Empty())
    {
        const SearchNode* current = queue.TakeFront();
        const PolygonRef currentRef = current->ref;
        for (const PolyLink* link = mesh.GetFirstLink(currentRef); link != nullptr; link = mesh.GetLink(link->next))
        {
            const PolygonRef candidate = link->target;
            if (candidate == 0 || IsOffMeshConnectionRef(candidate))
                continue;
            SearchNode* node = pool.AcquireNode(candidate);
            if (node == nullptr || (node->parentAndState & kSearchNodeClosed) != 0)
                continue;
            if (!QueryFilterPasses(mesh, filter, candidate))
                continue;
            // The portal comes back in world space, like the centre, so no conversion is needed
            // here.
            Vector3f a, b;
            if (NavMeshStatusFailed(GetPortalSegment(currentRef, candidate, a, b)))
                continue;
            float t;
            // A candidate too far away through this portal is not closed yet: another polygon may
            // still reach it through a nearer one.
            if (SegmentPointDistanceSqr2D(center, a, b, t) > radiusSq)
                continue;
            // Considered once, whether or not it is collected below.
            node->parentAndState = (node->parentAndState & kSearchNodeOpen) | kSearchNodeClosed | uint32_t(pool.GetNodeIndex(current) + 1);

            Vector3f candidateVertices[kNavMeshMaxPolygonVertices];
            const int candidateCount = mesh.GetPolygonGeometry(candidate, candidateVertices, nullptr, 0);
            bool overlaps = false;
            // Keeps out polygons above or below those collected, such as a second floor reached
            // over a ramp. A rejected candidate stays closed and isn't walked on from.
            for (int r = 0; r < n && !overlaps; ++r)
            {
                // Neighbours of the parent may touch the candidate.
                if (nav_local::IsLinkTargetOf(mesh, currentRef, refs[r]))
                    continue;
                Vector3f resultVertices[kNavMeshMaxPolygonVertices];
                const int resultCount = mesh.GetPolygonGeometry(refs[r], resultVertices, nullptr, 0);
                overlaps = nav_local::PolygonsOverlap2D(candidateVertices, candidateCount, resultVertices, resultCount);
            }
            if (overlaps)
                continue;
            // With the arrays full the walk goes on, but n no longer grows.
            if (n < maxResults)
            {
                refs[n] = candidate;
                if (parents != nullptr)
                    parents[n] = currentRef;
                ++n;
            }
            else
                status |= kNavMeshBufferTooSmall;
            // A polygon that finds the queue full stays in the result; its own neighbours are just
            // not looked at from here.
            if (!queue.Full())
                queue.Append(node);
        }
    }
    if (count != nullptr)
        *count = n;
    return status;
}

// Lists the edges of one polygon that can't be crossed. With refs given, the passable stretches
// are listed too, each with the polygon behind it, and walls carry ref 0.
NavMeshStatus NavMeshQuery::CollectBoundarySegments(PolygonRef ref, const QueryFilter& filter, Vector3f* points, PolygonRef* refs, int* count,
                                                    int maxSegments) const
{
    const NavMesh& mesh = *m_NavMesh;
    const NavMeshTile* tile;
    const TilePolygon* polygon;
    if (IsOffMeshConnectionRef(ref) || NavMeshStatusFailed(mesh.GetTileAndPolygon(ref, &tile, &polygon)) || polygon == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (points == nullptr)
        maxSegments = 0;

    nav_local::SegmentWriter out(points, refs, maxSegments);
    const int n = polygon->vertexCount;
    for (int j = 0; j < n; ++j)
    {
        // Points are written as the tile stores them, without its placement.
        const Vector3f& a = tile->vertices[polygon->vertexIndices[j]];
        const Vector3f& b = tile->vertices[polygon->vertexIndices[(j + 1) % n]];
        const uint16_t entry = polygon->edgeNeighbours[j];
        if ((entry & kNavMeshBorderEdge) != 0)
        {
            PortalInterval intervals[kPortalIntervalCapacity];
            int intervalCount = 0;
            // A link the filter rejects is not inserted, so its stretch stays a gap and comes out
            // as a wall.
            for (const PolyLink* link = mesh.GetFirstLink(ref); link != nullptr; link = mesh.GetLink(link->next))
                if (link->edge == j && link->target != 0 && !IsOffMeshConnectionRef(link->target) && QueryFilterPasses(mesh, filter, link->target))
                    intervalCount = InsertPortalInterval(intervals, intervalCount, link->rangeMin, link->rangeMax, link->target);
            // The sentinels turn free stretches at the edge's ends into gaps between intervals. A
            // single link over 64..128 gives the list (-1, 0), (64, 128), (255, 256), and so walls
            // over 0..64 and 128..255.
            intervalCount = InsertPortalInterval(intervals, intervalCount, nav_local::kIntervalSentinelStart, nav_local::kIntervalEdgeStart, 0);
            intervalCount = InsertPortalInterval(intervals, intervalCount, nav_local::kIntervalEdgeEnd, nav_local::kIntervalSentinelEnd, 0);
            const Vector3f d = b - a;
            // Starts at 1 because each step compares an interval with the one before it; the first
            // entry is normally the front sentinel.
            for (int k = 1; k < intervalCount; ++k)
            {
                const PortalInterval& previous = intervals[k - 1];
                const PortalInterval& interval = intervals[k];
                if (refs != nullptr && interval.ref != 0)
                    out.Emit(a + d * (float(interval.start) * nav_local::kIntervalScale), a + d * (float(interval.end) * nav_local::kIntervalScale),
                             interval.ref);
                if (previous.end != interval.start)
                    out.Emit(a + d * (float(previous.end) * nav_local::kIntervalScale), a + d * (float(interval.start) * nav_local::kIntervalScale), 0);
            }
        }
        else if (entry != 0)
        {
            // Inside a tile the entry is the neighbour's polygon index plus one, 0 meaning no
            // neighbour: entry 5 is polygon 4 of the same tile.
            const PolygonRef neighbour = GetPolygonRefTileBase(ref) | uint64_t(entry - 1);
            if (refs != nullptr)
                out.Emit(a, b, neighbour);
            else if (!QueryFilterPasses(mesh, filter, neighbour))
                out.Emit(a, b, 0);
        }
        else
            out.Emit(a, b, 0);
    }
    if (count != nullptr)
        *count = out.Count();
    return out.Cut() ? kNavMeshSuccess | kNavMeshBufferTooSmall : kNavMeshSuccess;
}
