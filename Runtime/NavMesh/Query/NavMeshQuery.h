#pragma once
// [SECTION] NavMeshQuery: the query object over one tile store (NavMesh). It runs the sliced
// A* path search over polygons and off-mesh connections, relates points to the surface,
// straightens polygon paths into corners and answers the crowd's local questions (slides,
// raycasts, the polygons around a point, a polygon's walls).
//
// Sections: [SECTION] Construction, [SECTION] Path search, [SECTION] Point queries,
// [SECTION] Straight path, [SECTION] Local surface queries, [SECTION] Geometry helpers.
//
// Rules:
// - One thread at a time per query; several queries may read one store at once while the
//   store does not change (tiles are added and removed only between query runs).
// - Positions in and out are world space unless a name says local; each query brings them
//   into the frame of the tile it works in (the surface's placement) and back.
// - Everything a query needs is allocated by Init (label AI); no query allocates.
// - Results are NavMeshStatus words (NavMeshTypes.h): a failure's sign bit, success with
//   the detail bits gathered on the way (0x10 cut at the caller's capacity, 0x20 out of
//   nodes, 0x40 partial path).
// - Everything works in float32 in a fixed order: the same inputs give the same bits.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

class NavMesh;
class SearchNodeHeap;  // the open list
class SearchNodePool;
struct NavMeshTile;
struct PolyLink;
struct QueryFilter;
struct SearchNode;
struct TilePolygon;

// Flags of the points StraightenPath writes.
enum StraightPathFlags : uint8_t
{
    kStraightPathStart = 1,
    kStraightPathEnd = 2,  // the end point carries exactly this
    kStraightPathOffMeshConnection = 4,  // the point enters an off-mesh connection
};

struct NavRaycastResult
{
    float hitFraction;  // how far along the segment the walk got, 1 when it ends inside
    Vector3f hitNormal;  // the stopping wall's unit normal in x-z (world); zero without a wall
    float traversalCost;  // sum of (fraction inside x area cost) over the walk, times the length
    PolygonRef lastRef;  // the last polygon entered
    PolygonRef nextRef;  // beyond the stopping edge: 0 a wall, the refused polygon, or lastRef
};

// One part of a border edge that a link covers, in 1/255 steps along the edge.
struct PortalInterval
{
    PolygonRef ref;
    int16_t start;
    int16_t end;
};
inline constexpr int kPortalIntervalCapacity = 16;

// Sizes of the fixed scratch.
inline constexpr int kNavMeshLocalNodeCount = 64;
inline constexpr int kNavMeshLocalBucketCount = 32;
inline constexpr int kNavMeshLocalQueueSize = 48;
inline constexpr int kNavMeshMaxSearchNodes = 65535;

class NavMeshQuery
{
public:
    // -----------------------------------------------------------------------------------
    // [SECTION] Construction
    // Runs Init; its status is not reported (a query whose Init failed refuses searches).
    NavMeshQuery(const NavMesh* mesh, int maxNodes);
    ~NavMeshQuery();
    NavMeshQuery(const NavMeshQuery&) = delete;
    NavMeshQuery& operator=(const NavMeshQuery&) = delete;

    // Makes the local pool (64 nodes, 32 buckets) and, for maxNodes above 0, the search pool
    // of maxNodes nodes (smallest power of two not below maxNodes / 4 buckets) with an open
    // list of maxNodes + 1 slots; pools of an earlier Init are freed first. maxNodes 0 makes
    // a query for point and local queries only. failure | invalid parameter for maxNodes
    // outside 0..65535 (node indices are 16 bits), failure | out of memory when an array
    // cannot be had.
    NavMeshStatus Init(const NavMesh* mesh, int maxNodes);

    const NavMesh* GetNavMesh() const { return m_NavMesh; }
    // The search pool after a search, for path debugging; null on a query of maxNodes 0.
    const SearchNodePool* GetSearchNodePool() const { return m_SearchNodePool; }

    // -----------------------------------------------------------------------------------
    // [SECTION] Path search
    // Begin, then Continue with an iteration budget while it answers in progress, then
    // FinishPathSearch (or FinishPathSearchNear), then GetPathSearchResult. A new Begin
    // abandons the running search. The filter is kept by pointer until the result is read.
    //
    // Begin: failure | invalid parameter for a zero or stale reference, failure for a start
    // the filter refuses, failure | out of memory on a query without a search pool; success
    // at once when start and end are the same (no node is used); else in progress.
    NavMeshStatus BeginPathSearch(PolygonRef startRef, PolygonRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                                  const QueryFilter& filter);
    // At most maxIterations nodes are expanded (none for 0 or less). Success when the end was
    // reached or nothing is left to expand, in progress while work is left, failure when an
    // end point or an expanded node turned stale. After a finishing call it does nothing.
    NavMeshStatus ContinuePathSearch(int maxIterations, int* doneIterations);
    // Ends the search at the end polygon or, when it was not reached, at the element that
    // came nearest to the end position (partial result). pathCount: the result's length.
    NavMeshStatus FinishPathSearch(int* pathCount);
    // Ends the search at the furthest element of existing (a path the caller holds) that the
    // search reached. failure, with the search kept, when existing is empty or none of it was
    // reached; failure, with the search cleared, after a failed search.
    NavMeshStatus FinishPathSearchNear(int* pathCount, const PolygonRef* existing, int existingCount);
    // Writes the finished path (at most maxPath elements; 0x10 when that cut it or it filled
    // maxPath exactly) and clears the search. failure, with the search kept, before a
    // finishing call.
    NavMeshStatus GetPathSearchResult(PolygonRef* path, int* count, int maxPath);

    // The opening between two adjacent elements, world space: a polygon edge (narrowed to
    // the part a border link covers) or an off-mesh connection's end segment. failure |
    // invalid parameter for polygons that do not resolve or are not linked; failure for a
    // connection that is not linked.
    NavMeshStatus GetPortalSegment(PolygonRef fromRef, PolygonRef toRef, Vector3f& left, Vector3f& right) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Point queries
    // The polygon of the filter's surfaces in the box whose closest point (on its edges,
    // with its detail height) is nearest to the centre; the first delivered on a tie. nearest
    // gets 0 when none qualifies; point is written only when one does.
    void FindNearestPoly(const Vector3f& center, const Vector3f& halfExtents, const QueryFilter& filter, PolygonRef* nearest,
                         Vector3f* point) const;
    // The closest point of the polygon's surface (the point itself over the polygon, at the
    // detail height) or of a connection (the nearer end; failure when an end is detached).
    NavMeshStatus ClosestPointOnPolygon(PolygonRef ref, const Vector3f& point, Vector3f& result) const;
    // The same without the detail height: the point itself (y too) when it lies over the
    // polygon, else the nearest point of its edges.
    NavMeshStatus ClosestPointOnPolygonBoundary(PolygonRef ref, const Vector3f& point, Vector3f& result) const;
    // The point put onto the detail surface, x and z kept (in the tile frame); along a
    // connection between its end midpoints. result is point itself on failure.
    NavMeshStatus ProjectToPolygon(Vector3f& result, PolygonRef ref, const Vector3f& point) const;
    NavMeshStatus GetPolygonUpAxis(PolygonRef ref, Vector3f& axis) const;
    // The detail height at a tile-local point: of the triangle holding it, else of the
    // nearest detail edge (3.4028235e38 without detail triangles).
    NavMeshStatus GetPolygonHeightLocal(PolygonRef ref, const Vector3f& localPoint, float& height) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Straight path
    // The start point, the corners where the path bends and the end point of a polygon path
    // (startPos in path[0], endPos in its last element), with a point wherever the path
    // changes between polygons and connections; each point names the element it enters.
    // maxPoints reached before the end point: exactly maxPoints written, no end flag,
    // success | 0x10 (an end point that fills the last place keeps its flag). failure |
    // invalid parameter for an invalid first element (count 0) or a broken path (count not
    // written), and for pathCount below 1 or maxPoints below 2.
    NavMeshStatus StraightenPath(const Vector3f& startPos, const Vector3f& endPos, const PolygonRef* path, int pathCount, Vector3f* points,
                                 uint8_t* flags, PolygonRef* refs, int* count, int maxPoints) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Local surface queries
    // Moves from startPos towards endPos over connected polygons inside the circle spanning
    // them, stopping at walls: result is endPos when it lies over a reached polygon, else the
    // nearest wall point (heights untouched); visited runs from the start polygon to the one
    // reached. failure | invalid parameter for an invalid start, failure when the filter
    // refuses it.
    NavMeshStatus SlideAlongSurface(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
                                    Vector3f& result, PolygonRef* visited, int* visitedCount, int maxVisited) const;
    // Walks the segment over the surface from the start polygon until it ends, leaves the
    // surface, or meets a polygon the filter refuses. path may be null when maxPath is 0.
    NavMeshStatus Raycast(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
                          NavRaycastResult& result, PolygonRef* path, int* pathCount, int maxPath) const;
    // The polygons reachable from the start whose portal from their parent comes within the
    // radius, each once, leaving out any that overlaps in x-z one collected before it that is
    // not its parent's neighbour. parents may be null.
    NavMeshStatus FindPolygonsAround(PolygonRef startRef, const Vector3f& center, float radius, const QueryFilter& filter, PolygonRef* refs,
                                     PolygonRef* parents, int* count, int maxResults) const;
    // The polygon's walls (two tile-local points each) and, when refs is given, its portals
    // with the neighbour's reference (walls 0).
    NavMeshStatus CollectBoundarySegments(PolygonRef ref, const QueryFilter& filter, Vector3f* points, PolygonRef* refs, int* count,
                                          int maxSegments) const;

private:
    // The fields cleared as one block whenever a search begins, fails in a finishing call
    // or is read out.
    struct SearchState
    {
        NavMeshStatus status;
        SearchNode* nearestNode;  // smallest estimate so far; the end node once reached
        SearchNode* resultFirstNode;  // set by the finishing calls
        float nearestNodeEstimate;
        PolygonRef startRef;
        PolygonRef endRef;
        Vector3f startPos;
        Vector3f endPos;
        const QueryFilter* filter;
    };

    void FreePools();
    void ClearSearchState();
    // Whether a search has begun and not failed.
    bool HasLiveSearch() const;
    NavMeshStatus FinishAt(SearchNode* last, int* pathCount);
    // The node being expanded, resolved once for all its links.
    struct ExpandedNode
    {
        PolygonRef ref;
        SearchNode* node;
        const NavMeshTile* tile;  // null for a connection
        const TilePolygon* polygon;
        float costFactor;
    };
    void ExpandSearchNeighbour(const PolyLink& link, PolygonRef parentRef, const ExpandedNode& best);
    // The portal over one link of fromRef (resolved: fromTile and fromPolygon, null for a
    // connection) to toRef.
    NavMeshStatus GetLinkPortal(PolygonRef fromRef, const NavMeshTile* fromTile, const TilePolygon* fromPolygon, const PolyLink& link,
                                PolygonRef toRef, Vector3f& left, Vector3f& right) const;
    // Writes the crossings of the kind changes between path[startIndex] and path[endIndex]
    // and then point (entering path[endIndex]) while there is room; the new count, -1 when a
    // portal cannot be found. pointWritten: whether point itself was written.
    int AppendPortalCrossings(int startIndex, int endIndex, const PolygonRef* path, int n, const Vector3f& point, Vector3f* points,
                              uint8_t* flags, PolygonRef* refs, int maxPoints, bool* pointWritten) const;
    NavMeshStatus GetPolygonSurfacePoint(PolygonRef ref, const Vector3f& point, bool withHeight, Vector3f& result) const;

    const NavMesh* m_NavMesh;
    SearchState m_State;
    SearchNodePool* m_LocalNodePool;  // the local walks'
    SearchNodePool* m_SearchNodePool;
    SearchNodeHeap* m_SearchHeap;
    // Per search node: the estimate to the end of its polygon, as computed when the node was
    // first placed. The same call gives the same float, so a node met again takes it from
    // here (connections, whose estimate can fail later, are computed each time).
    float* m_SearchEstimates;
};

// ---------------------------------------------------------------------------------------
// [SECTION] Geometry helpers
// Every "2D" helper uses x and z only.

// Squared distance from p to segment a-b, and the parameter of the nearest point (0 for a
// zero-length segment).
float SegmentPointDistanceSqr2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t);
// Whether p lies over triangle abc (with a margin of 1e-4), and the height there.
bool GetTriangleHeight2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height);
// The range of axis . v over the vertices.
void ProjectPolygonOnAxis(const Vector3f& axis, const Vector3f* vertices, int count, float& outMin, float& outMax);

// On one tile's local data (points in its frame):
// p itself when it lies over the polygon, else the nearest point of its edges.
void ClosestPointOnPolygonEdges(const Vector3f& p, const TilePolygon& polygon, const NavMeshTile& tile, Vector3f& result);
// The height of the first detail triangle p lies over; false when it lies over none.
bool GetDetailTriangleHeight(const NavMeshTile& tile, const TilePolygon& polygon, const Vector3f& p, float& height);
// The height on the detail edge nearest to p; 3.4028235e38 without detail triangles.
float GetNearestDetailEdgeHeight(const NavMeshTile& tile, const TilePolygon& polygon, const Vector3f& p);

// Inserts an interval before the first whose start is at least its end; count stays at most
// kPortalIntervalCapacity (nothing is inserted into a full list). The new count.
int InsertPortalInterval(PortalInterval* list, int count, int16_t start, int16_t end, PolygonRef ref);
