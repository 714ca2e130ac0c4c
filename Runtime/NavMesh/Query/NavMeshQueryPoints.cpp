// The query's point and height queries and the 2D geometry every query shares.
#include <math.h>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/NavMeshQueryInternal.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace nav_points
{
// Relates points to polygons and off-mesh connections: nearest polygon, closest point, height and
// up axis. For a polygon, the public queries that take world points bring them into the tile's
// frame, work there on x and z, take the height from the detail triangles and convert the result
// back. Two steps carry most of this: ClosestPointOnPolygonEdges settles x and z, then
// DetailHeight settles y, so the height must be taken at the point already moved. Connections have
// no surface here, so their answers come from their two end segments. The geometry helpers keep no
// state; only the nearest search gathers a best candidate across callbacks.
constexpr float kTriangleMargin = 0.0001f;

// The height at a tile-local point over the polygon's detail surface.
float DetailHeight(const NavMeshTile& tile, const TilePolygon& polygon, const Vector3f& p)
{
    float height;
    // A point just outside every detail triangle, such as one on the polygon's border after
    // rounding, still gets a height from the edge fallback. Without detail triangles the result is
    // kFloatMax.
    if (GetDetailTriangleHeight(tile, polygon, p, height))
        return height;
    return GetNearestDetailEdgeHeight(tile, polygon, p);
}

// The filtered nearest-polygon search's receiver.
class NearestQuery : public NavMeshProcessCallback
{
public:
    // Reference 0 stands for nothing found, and the starting distance lets the first polygon with
    // a finite distance win.
    NearestQuery(const QueryFilter& filter, const Vector3f& center)
        : filter(&filter), nearestRef(0), nearestDistanceSq(navmesh_query::kFloatMax), center(center), nearestPoint(0, 0, 0)
    {
    }

    // May run for several tiles in one search, as the best candidate lives in the members. Tile
    // frames differ only by position and rotation, which keep lengths, so distances measured in
    // different tiles compare directly.
    void ProcessPolygons(const NavMeshTile* tile, const PolygonRef* refs, const TilePolygon* const* polygons, int count) override
    {
        const Vector3f local = navmesh_query::WorldToTile(tile, center);
        for (int i = 0; i < count; ++i)
        {
            // One shared bit is enough to qualify; a polygon with no flags set is skipped under
            // every mask.
            if ((polygons[i]->flags & filter->walkableMask) == 0)
                continue;
            Vector3f closest;
            ClosestPointOnPolygonEdges(local, *polygons[i], *tile, closest);
            closest.y = DetailHeight(*tile, *polygons[i], closest);
            // The distance includes height, so of two stacked floors the one closer in y wins. A
            // polygon without detail triangles has y at kFloatMax, its squared distance overflows
            // to infinity, and it is not chosen.
            const float distanceSq = SqrMagnitude(closest - local);
            if (distanceSq < nearestDistanceSq)
            {
                nearestDistanceSq = distanceSq;
                nearestRef = refs[i];
                // Kept in the tile's frame so that only the final winner is converted to world
                // space.
                nearestPoint = closest;
            }
        }
    }

    const QueryFilter* filter;
    PolygonRef nearestRef;
    float nearestDistanceSq;
    Vector3f center;  // world
    Vector3f nearestPoint;  // in the frame of the nearest polygon's tile
};

// s of d0 / (d0 + d1); 0 when both are 0 (the point on both ends).
float DistanceShare(float d0, float d1)
{
    // Distances 1 and 3 give 0.25. This is a ratio of distances, not a projection onto the line,
    // so it stays within 0..1 for points far off the connection as well.
    const float sum = d0 + d1;
    return sum > 0.0f ? d0 / sum : 0.0f;
}
}  // namespace nav_points

// ---------------------------------------------------------------------------------------
// [SECTION] Geometry helpers

float SegmentPointDistanceSqr2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float d = dx * dx + dz * dz;
    // A zero-length segment would divide 0 by 0 below, so it is measured as the single point a.
    if (d == 0.0f)
    {
        t = 0.0f;
        const float px = p.x - a.x, pz = p.z - a.z;
        return px * px + pz * pz;
    }
    t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / d;
    // Clamping turns the nearest point of the infinite line into that of the segment. In x-z, with
    // a (0,0), b (4,0) and p (6,3), t is 24/16 = 1.5, clamped to 1, and the squared distance is 4
    // + 9 = 13.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = a.x + t * dx - p.x;
    const float ez = a.z + t * dz - p.z;
    return ex * ex + ez * ez;
}

// Solves for the weights u of c and v of b in x-z; a takes the rest. The margin applies to these
// weights, so its width in distance grows with the triangle. height is written only on true.
bool GetTriangleHeight2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height)
{
    const float v0x = c.x - a.x, v0z = c.z - a.z;
    const float v1x = b.x - a.x, v1z = b.z - a.z;
    const float v2x = p.x - a.x, v2z = p.z - a.z;
    const float d00 = v0x * v0x + v0z * v0z;
    const float d01 = v0x * v1x + v0z * v1z;
    const float d02 = v0x * v2x + v0z * v2z;
    const float d11 = v1x * v1x + v1z * v1z;
    const float d12 = v1x * v2x + v1z * v2z;
    const float k = 1.0f / (d00 * d11 - d01 * d01);
    const float v = (d00 * d12 - d01 * d02) * k;
    const float u = (d11 * d02 - d01 * d12) * k;
    // Written so that a NaN (a degenerate triangle) fails every test.
    if (!(v >= -nav_points::kTriangleMargin) || !(u >= -nav_points::kTriangleMargin) || !(u + v <= 1.0f + nav_points::kTriangleMargin))
        return false;
    // With a (0,1,0), b (4,3,0), c (0,5,4) and p at x 1, z 1, both weights are 0.25 and the height
    // is 1 + 0.25 * 4 + 0.25 * 2 = 2.5.
    height = a.y + u * (c.y - a.y) + v * (b.y - a.y);
    return true;
}

// Needs at least one vertex, as the first seeds the range. The axis is not normalized, so ranges
// compare only when taken on the same axis: axis (1,0,1) over x-z points (0,0), (2,0), (2,3) gives
// 0 to 5.
void ProjectPolygonOnAxis(const Vector3f& axis, const Vector3f* vertices, int count, float& outMin, float& outMax)
{
    float lo = axis.x * vertices[0].x + axis.z * vertices[0].z;
    float hi = lo;
    for (int i = 1; i < count; ++i)
    {
        const float d = axis.x * vertices[i].x + axis.z * vertices[i].z;
        lo = d < lo ? d : lo;
        hi = d > hi ? d : hi;
    }
    outMin = lo;
    outMax = hi;
}

void ClosestPointOnPolygonEdges(const Vector3f& p, const TilePolygon& polygon, const NavMeshTile& tile, Vector3f& result)
{
    // The fixed arrays below require a vertex count of at most kNavMeshMaxPolygonVertices.
    const int n = polygon.vertexCount;
    Vector3f v[kNavMeshMaxPolygonVertices];
    for (int k = 0; k < n; ++k)
        v[k] = tile.vertices[polygon.vertexIndices[k]];

    float distanceSq[kNavMeshMaxPolygonVertices];
    float parameter[kNavMeshMaxPolygonVertices];
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const Vector3f& vi = v[i];
        const Vector3f& vj = v[j];
        // Counts the edges crossed by a ray from p towards +x; an odd count means inside. The
        // first test admits only edges whose ends lie on different sides of p.z, so the division
        // never sees a zero difference, and a vertex exactly at p.z is not counted twice when the
        // border passes through it.
        if ((vi.z > p.z) != (vj.z > p.z) && p.x < (vj.x - vi.x) * (p.z - vi.z) / (vj.z - vi.z) + vi.x)
            inside = !inside;
        // Stored under j, the edge's first vertex, so that slot k describes the edge from vertex k
        // to the next one. The first pass handles the closing edge, from the last vertex to vertex
        // 0.
        distanceSq[j] = SegmentPointDistanceSqr2D(p, vj, vi, parameter[j]);
    }
    if (inside)
    {
        // y stays that of p here, while the edge case below interpolates y along the edge; callers
        // wanting the surface height replace it afterwards.
        result = p;
        return;
    }
    int nearest = 0;
    for (int j = 1; j < n; ++j)
        if (distanceSq[j] < distanceSq[nearest])
            nearest = j;
    const Vector3f& a = v[nearest];
    // The modulo wraps the last edge back to vertex 0.
    const Vector3f& b = v[(nearest + 1) % n];
    result = a + (b - a) * parameter[nearest];
}

bool GetDetailTriangleHeight(const NavMeshTile& tile, const TilePolygon& polygon, const Vector3f& p, float& height)
{
    // The range is found by the polygon's position in the tile's array, so polygon must refer to
    // the element itself, not to a copy.
    const PolygonDetailRange& range = tile.detailRanges[&polygon - tile.polygons];
    for (uint32_t t = 0; t < range.triangleCount; ++t)
    {
        const DetailTriangle& triangle = tile.detailTriangles[range.firstTriangle + t];
        // With 5 polygon vertices, index 3 is the polygon's own vertex 3 and index 6 is the second
        // detail vertex of the range.
        const Vector3f& a = navmesh_query::DetailCorner(tile, polygon, range, triangle.vertices[0]);
        const Vector3f& b = navmesh_query::DetailCorner(tile, polygon, range, triangle.vertices[1]);
        const Vector3f& c = navmesh_query::DetailCorner(tile, polygon, range, triangle.vertices[2]);
        if (GetTriangleHeight2D(p, a, b, c, height))
            return true;
    }
    return false;
}

float GetNearestDetailEdgeHeight(const NavMeshTile& tile, const TilePolygon& polygon, const Vector3f& p)
{
    const PolygonDetailRange& range = tile.detailRanges[&polygon - tile.polygons];
    float bestDistanceSq = navmesh_query::kFloatMax;
    float height = navmesh_query::kFloatMax;
    for (uint32_t t = 0; t < range.triangleCount; ++t)
    {
        const DetailTriangle& triangle = tile.detailTriangles[range.firstTriangle + t];
        const Vector3f* corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = &navmesh_query::DetailCorner(tile, polygon, range, triangle.vertices[k]);
        // Visits edges 2-0, 0-1 and 1-2. Inner edges shared by two triangles are measured twice,
        // which changes nothing because only a strictly smaller distance replaces the best.
        for (int i = 0, j = 2; i < 3; j = i++)
        {
            float s;
            const float d = SegmentPointDistanceSqr2D(p, *corners[j], *corners[i], s);
            if (d < bestDistanceSq)
            {
                bestDistanceSq = d;
                height = corners[j]->y + (corners[i]->y - corners[j]->y) * s;
            }
        }
    }
    return height;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Point queries

NavMeshStatus NavMeshQuery::GetPolygonHeightLocal(PolygonRef ref, const Vector3f& localPoint, float& height) const
{
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshRecord* connection = m_NavMesh->GetOffMeshRecord(ref);
        if (connection == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        const Vector3f& a = connection->ends[0].segmentStart;
        const Vector3f& b = connection->ends[1].segmentStart;
        // Height is blended by the share of distance: with end heights 2 and 6 and distances 1 and
        // 3, it is 2 + 4 * 0.25 = 3.
        const float s = nav_points::DistanceShare(Magnitude(a - localPoint), Magnitude(b - localPoint));
        height = a.y + (b.y - a.y) * s;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    const TilePolygon* polygon;
    // The status is tested first because the two pointers are uninitialized until the lookup
    // succeeds.
    if (NavMeshStatusFailed(m_NavMesh->GetTileAndPolygon(ref, &tile, &polygon)) || polygon == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    height = nav_points::DetailHeight(*tile, *polygon, localPoint);
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::GetPolygonSurfacePoint(PolygonRef ref, const Vector3f& point, bool withHeight, Vector3f& result) const
{
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshRecord* connection = m_NavMesh->GetOffMeshRecord(ref);
        if (connection == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        // A stale reference is an invalid parameter, but a connection with a detached end still
        // resolves and gives a plain failure.
        if (connection->ends[0].polygon == 0 || connection->ends[1].polygon == 0)
            return kNavMeshFailure;
        const Vector3f& a = connection->ends[0].segmentStart;
        const Vector3f& b = connection->ends[1].segmentStart;
        // On equal distances the second end is taken.
        result = SqrMagnitude(a - point) < SqrMagnitude(b - point) ? a : b;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    const TilePolygon* polygon;
    if (NavMeshStatusFailed(m_NavMesh->GetTileAndPolygon(ref, &tile, &polygon)) || polygon == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    Vector3f closest;
    // The result is built in a local and written only on success, so point and result may be the
    // same variable.
    ClosestPointOnPolygonEdges(navmesh_query::WorldToTile(tile, point), *polygon, *tile, closest);
    if (withHeight)
        closest.y = nav_points::DetailHeight(*tile, *polygon, closest);
    result = navmesh_query::TileToWorld(tile, closest);
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::ClosestPointOnPolygon(PolygonRef ref, const Vector3f& point, Vector3f& result) const
{
    return GetPolygonSurfacePoint(ref, point, true, result);
}

NavMeshStatus NavMeshQuery::ClosestPointOnPolygonBoundary(PolygonRef ref, const Vector3f& point, Vector3f& result) const
{
    return GetPolygonSurfacePoint(ref, point, false, result);
}

NavMeshStatus NavMeshQuery::ProjectToPolygon(Vector3f& result, PolygonRef ref, const Vector3f& point) const
{
    // Set before any check so that each failure returns the input unchanged.
    result = point;
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshRecord* connection = m_NavMesh->GetOffMeshRecord(ref);
        if (connection == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        const OffMeshEnd& e0 = connection->ends[0];
        const OffMeshEnd& e1 = connection->ends[1];
        const Vector3f m0 = (e0.segmentStart + e0.segmentEnd) * 0.5f;
        const Vector3f m1 = (e1.segmentStart + e1.segmentEnd) * 0.5f;
        const float s = nav_points::DistanceShare(Magnitude(m0 - point), Magnitude(m1 - point));
        result = m0 + (m1 - m0) * s;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    const TilePolygon* polygon;
    if (NavMeshStatusFailed(m_NavMesh->GetTileAndPolygon(ref, &tile, &polygon)) || polygon == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    Vector3f local = navmesh_query::WorldToTile(tile, point);
    // Unlike the closest-point queries, x and z are not clamped to the polygon; a point beside it
    // takes the height of the nearest detail edge.
    local.y = nav_points::DetailHeight(*tile, *polygon, local);
    result = navmesh_query::TileToWorld(tile, local);
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::GetPolygonUpAxis(PolygonRef ref, Vector3f& axis) const
{
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshRecord* connection = m_NavMesh->GetOffMeshRecord(ref);
        if (connection == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        axis = connection->up;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile = m_NavMesh->GetTileForRef(ref);
    if (tile == nullptr || tile->header == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // The rotation applied to +y; an untransformed tile holds the identity.
    const Quaternionf& q = tile->rotation;
    // This is the rotation matrix's second column and relies on a unit quaternion. A quarter turn
    // about x (x and w about 0.7071) gives (0, 0, 1).
    axis = Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
    return kNavMeshSuccess;
}

void NavMeshQuery::FindNearestPoly(const Vector3f& center, const Vector3f& halfExtents, const QueryFilter& filter, PolygonRef* nearest,
                                   Vector3f* point) const
{
    // The receiver keeps the best candidate over all batches, so its fields are meaningful only
    // after the collecting call returns.
    nav_points::NearestQuery query(filter, center);
    m_NavMesh->CollectPolygonsInBox(filter.agentTypeID, center, halfExtents, query);
    if (nearest != nullptr)
        *nearest = query.nearestRef;
    // Either output may be null; point keeps its old value when nothing was found.
    if (point == nullptr || query.nearestRef == 0)
        return;
    const NavMeshTile* tile = m_NavMesh->GetTileForRef(query.nearestRef);
    if (tile != nullptr)
        *point = navmesh_query::TileToWorld(tile, query.nearestPoint);
}
