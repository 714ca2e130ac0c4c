// The store's spatial queries: one primitive (the polygons whose boxes overlap a world box,
// in batches of one tile) and the nearest-polygon and segment queries built on it.
#include "Runtime/NavMesh/Store/NavMesh.h"

#include <math.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/NavMesh/Store/NavMeshStoreInternal.h"

namespace
{
constexpr float kQueryFloatMax = 3.4028235e38f;
// Compared with a product of segment and edge lengths, not with an angle, so very short segments
// or edges count as parallel too.
constexpr float kClipParallelEpsilon = 1e-8f;
// floor() of a negative tile coordinate, as the tile grid has always rounded it.
constexpr float kTileFloorBias = 0.99999994f;

// The bias is subtracted before truncation: -1.25 becomes about -2.25 and gives -2, where plain
// truncation would give -1.
int32_t TileCoordinateFloor(float value)
{
    return navmesh_store::TruncateSaturated(value < 0.0f ? value - kTileFloorBias : value);
}

// Fills a batch of one tile and hands it over when full and at the end.
class PolygonBatch
{
public:
    // No destructor flushes, so the owner must call Flush after the last Add or the remainder is
    // lost.
    PolygonBatch(const NavMeshTile* tile, PolygonRef tileRef, NavMeshProcessCallback& callback)
        : m_Tile(tile), m_TileRef(tileRef), m_Callback(callback), m_Count(0) {}
    void Add(int32_t polygonIndex)
    {
        if (m_Count == kNavMeshQueryBatchSize)
            Flush();
        m_Refs[m_Count] = m_TileRef | uint64_t(polygonIndex);
        m_Polygons[m_Count] = &m_Tile->polygons[polygonIndex];
        ++m_Count;
    }
    void Flush()
    {
        // Receivers never get an empty batch. The arrays are reused for the next one, so a
        // receiver must copy what it keeps.
        if (m_Count != 0)
            m_Callback.ProcessPolygons(m_Tile, m_Refs, m_Polygons, m_Count);
        m_Count = 0;
    }

private:
    const NavMeshTile* m_Tile;
    PolygonRef m_TileRef;
    NavMeshProcessCallback& m_Callback;
    int m_Count;
    PolygonRef m_Refs[kNavMeshQueryBatchSize];
    const TilePolygon* m_Polygons[kNavMeshQueryBatchSize];
};

// The closest point of triangle abc to p, by the Voronoi region p lies in.
Vector3f ClosestPointOnDetailTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc, vb and va are the unscaled weights of c, b and a. One that is not positive puts p beyond
    // the opposite edge, and the two tests beside it check that p projects within that edge. With
    // a = (0,0,0), b = (4,0,0), c = (0,0,4) and p = (1,0,-1), d1 is 4, d3 is -12 and vc is -64, so
    // the result is a + ab * 4/16 = (1,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p projects onto the face: dividing by the sum makes the weights add up to 1, and a's share
    // is implied by starting from a.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Built from position and rotation without scale, so tile-space lengths equal world lengths;
// NearestQuery relies on this to compare distances across tiles.
Matrix4x4f TileWorldToLocal(const NavMeshTile* tile)
{
    Matrix4x4f m;
    m.SetTRInverse(tile->position, tile->rotation);
    return m;
}
}  // namespace

// The two queries' receivers, named as the store's queries are known.
namespace navmesh_store_queries
{
// Keeps one minimum across the batches of a whole collection. nearestRef stays 0 when nothing was
// found, and nearestPoint has no meaning then.
class NearestQuery : public NavMeshProcessCallback
{
public:
    explicit NearestQuery(const Vector3f& center) : nearestRef(0), nearestDistanceSq(kQueryFloatMax), center(center), nearestPoint(0, 0, 0) {}

    void ProcessPolygons(const NavMeshTile* tile, const PolygonRef* refs, const TilePolygon* const* polygons, int count) override
    {
        const Vector3f local = tile->transformed ? navmesh_store::TransformPoint(TileWorldToLocal(tile), center) : center;
        for (int i = 0; i < count; ++i)
        {
            Vector3f closest;
            if (!NavMesh::ClosestPointOnDetailSurface(tile, polygons[i], local, closest))
                continue;
            const float distanceSq = SqrMagnitude(closest - local);
            // On equal distances, as at an edge two polygons share, the polygon visited first
            // stays.
            if (distanceSq < nearestDistanceSq)
            {
                // These three change together, since FindNearestPoly uses nearestRef to find the
                // tile whose space nearestPoint is in.
                nearestDistanceSq = distanceSq;
                nearestPoint = closest;
                nearestRef = refs[i];
            }
        }
    }

    PolygonRef nearestRef;
    float nearestDistanceSq;
    Vector3f center;  // world
    Vector3f nearestPoint;  // local to the nearest polygon's tile
};

// Heights are not tested here: the collecting box has limited them, and the clip works in x and z
// only. Results come in visiting order, not in order along the segment.
class OverlapQuery : public NavMeshProcessCallback
{
public:
    OverlapQuery(const NavMesh& store, const Vector3f& start, const Vector3f& end, PolygonRef* refs, float* ranges, int maxCount)
        : store(store), start(start), end(end), refs(refs), ranges(ranges), count(0), maxCount(maxCount) {}

    void ProcessPolygons(const NavMeshTile* tile, const PolygonRef* polygonRefs, const TilePolygon* const*, int batchCount) override
    {
        Vector3f localStart = start, localEnd = end;
        if (tile->transformed)
        {
            const Matrix4x4f m = TileWorldToLocal(tile);
            localStart = navmesh_store::TransformPoint(m, start);
            localEnd = navmesh_store::TransformPoint(m, end);
        }
        for (int i = 0; i < batchCount; ++i)
        {
            Vector3f vertices[kNavMeshMaxPolygonVertices];
            const int vertexCount = store.GetPolygonGeometry(polygonRefs[i], vertices, nullptr, 0);
            // Must come before the clip, which cuts nothing from a polygon without vertices and
            // would report the full range 0 to 1.
            if (vertexCount == 0)
                continue;
            float tmin, tmax;
            int entryEdge, exitEdge;
            if (!ClipSegmentToPolygon2D(localStart, localEnd, vertices, vertexCount, tmin, tmax, entryEdge, exitEdge))
                continue;
            tmin = navmesh_store::Clamp01(tmin);
            tmax = navmesh_store::Clamp01(tmax);
            // Drops a mere touch, such as a corner met at 0.5 to 0.5. A zero-length segment inside
            // the polygon stays, because no edge clips its range 0 to 1.
            if (tmin >= tmax)
                continue;
            // Ends this batch only; later batches return here too, so a count equal to maxCount
            // may mean that more polygons overlapped.
            if (count >= maxCount)
                return;
            refs[count] = polygonRefs[i];
            ranges[count * 2] = tmin;
            ranges[count * 2 + 1] = tmax;
            ++count;
        }
    }

    const NavMesh& store;
    Vector3f start, end;  // world
    PolygonRef* refs;
    float* ranges;
    int count;
    int maxCount;
};
}  // namespace navmesh_store_queries

// Cuts the range 0 to 1 by each edge's half-plane in x and z, so the polygon must be convex and
// wound with its inside where num is positive. For the square (0,0), (0,4), (4,4), (4,0) in (x,z)
// and a segment from (-2,2) to (6,2), edge 0 gives t = -8 / -32 = 0.25 as entry and edge 2 gives
// 24 / 32 = 0.75 as exit.
bool ClipSegmentToPolygon2D(const Vector3f& start, const Vector3f& end, const Vector3f* vertices, int vertexCount, float& outTMin,
                            float& outTMax, int& outEntryEdge, int& outExitEdge)
{
    float tmin = 0.0f, tmax = 1.0f;
    // -1 remains when no edge moved that end, as when the segment starts or ends inside the
    // polygon.
    int entryEdge = -1, exitEdge = -1;
    bool hit = true;
    const Vector3f d = end - start;
    // j trails i, so edge j runs from vertex j to the next one, and the first pass handles the
    // closing edge.
    for (int i = 0, j = vertexCount - 1; i < vertexCount && hit; j = i++)
    {
        const Vector3f e = vertices[i] - vertices[j];
        const float num = e.z * (start.x - vertices[j].x) - e.x * (start.z - vertices[j].z);
        const float den = d.z * e.x - d.x * e.z;
        // A parallel segment cannot cross this edge's line: it is wholly outside when num is
        // negative and otherwise unaffected.
        if (fabsf(den) < kClipParallelEpsilon)
        {
            if (num < 0.0f)
                hit = false;
            continue;
        }
        const float t = num / den;
        // A negative den means the segment heads inward across the edge, so it can only raise
        // tmin; a positive one can only lower tmax.
        if (den < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                entryEdge = j;
                if (tmin > tmax)
                    hit = false;
            }
        }
        else if (t < tmax)
        {
            tmax = t;
            exitEdge = j;
            if (tmax < tmin)
                hit = false;
        }
    }
    // Written on a miss too: the raycast reads where the clip stopped.
    outTMin = tmin;
    outTMax = tmax;
    outEntryEdge = entryEdge;
    outExitEdge = exitEdge;
    return hit;
}

// The polygon must lie in this tile's array, because its index comes from the pointer difference,
// and the point must be in tile space. A polygon without detail triangles returns false and leaves
// outClosest unwritten.
bool NavMesh::ClosestPointOnDetailSurface(const NavMeshTile* tile, const TilePolygon* polygon, const Vector3f& point, Vector3f& outClosest)
{
    const int32_t index = int32_t(polygon - tile->polygons);
    const PolygonDetailRange& range = tile->detailRanges[index];
    const int vertexCount = polygon->vertexCount;
    float best = kQueryFloatMax;
    bool found = false;
    for (uint32_t t = 0; t < range.triangleCount; ++t)
    {
        const DetailTriangle& triangle = tile->detailTriangles[range.firstTriangle + t];
        Vector3f corners[3];
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t v = triangle.vertices[k];
            // Numbers below vertexCount are the polygon's own corners, the rest its extra detail
            // vertices: with 5 corners, number 6 reads detailVertices[firstVertex + 1].
            corners[k] = v < vertexCount ? tile->vertices[polygon->vertexIndices[v]] : tile->detailVertices[range.firstVertex + (v - vertexCount)];
        }
        const Vector3f closest = ClosestPointOnDetailTriangle(point, corners[0], corners[1], corners[2]);
        const float distanceSq = SqrMagnitude(closest - point);
        if (distanceSq < best)
        {
            best = distanceSq;
            outClosest = closest;
            found = true;
        }
    }
    return found;
}

// Narrows from surfaces to tiles to polygons; an agentTypeID of -1 takes every surface. Only boxes
// are compared, so a receiver must do its own exact test.
void NavMesh::CollectPolygonsInBox(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback& callback) const
{
    const MinMaxAABB query(center - extents, center + extents);
    for (int32_t s = 0; s < m_SurfaceCount; ++s)
    {
        const SurfaceRecord& surface = m_Surfaces[s].record;
        if (agentTypeID != -1 && surface.buildSettings.agentTypeID != agentTypeID)
            continue;
        // Cutting the query to the surface's bounds first keeps the tile range small for a very
        // large box.
        MinMaxAABB overlap;
        if (!IntersectMinMaxAABBs(query, surface.worldBounds, overlap))
            continue;
        AABB local;
        InverseTransformAABBByPositionRotation(AABB(overlap.GetCenter(), overlap.GetExtent()), surface.position, surface.rotation, local);

        // Build settings come from files: a tile width that is no positive number has no grid.
        const float width = float(surface.buildSettings.tileSize) * surface.buildSettings.cellSize;
        if (!(width > 0.0f) || !isfinite(width))
            continue;
        const float inverseWidth = 1.0f / width;
        // With tileSize 64 and cellSize 0.25 a tile is 16 wide; a local box from -20 to 40 scales
        // to -1.25 and 2.5 and covers tiles -2 to 2.
        const int32_t x0 = TileCoordinateFloor((local.m_Center.x - local.m_Extent.x) * inverseWidth);
        const int32_t x1 = TileCoordinateFloor((local.m_Center.x + local.m_Extent.x) * inverseWidth);
        const int32_t z0 = TileCoordinateFloor((local.m_Center.z - local.m_Extent.z) * inverseWidth);
        const int32_t z1 = TileCoordinateFloor((local.m_Center.z + local.m_Extent.z) * inverseWidth);
        if (x0 > x1 || z0 > z1)
            continue;

        // The map's entries inside [x0, x1] x [z0, z1] in map order (x, then z), which is
        // the order of visiting the coordinates one by one; jumping between them bounds the
        // walk by the entries there, whatever the range.
        bool found;
        int32_t at = FindTileMapEntry(surface, x0, z0, found);
        while (at < surface.tileMapCount)
        {
            const NavMeshTileMapEntry& entry = surface.tileMap[at];
            if (entry.tileX > x1)
                break;
            if (entry.tileZ < z0)
            {
                at = FindTileMapEntry(surface, entry.tileX, z0, found);
                continue;
            }
            if (entry.tileZ > z1)
            {
                // No column can follow INT32_MAX, and adding one would overflow.
                if (entry.tileX == INT32_MAX)
                    break;
                at = FindTileMapEntry(surface, entry.tileX + 1, z0, found);
                continue;
            }
            CollectTilePolygonsInBox(&m_Tiles[entry.slot], local.m_Center, local.m_Extent, callback);
            ++at;
        }
    }
}

void NavMesh::CollectTilePolygonsInBox(const NavMeshTile* tile, const Vector3f& center, const Vector3f& extents,
                                       NavMeshProcessCallback& callback) const
{
    if (tile == nullptr || tile->header == nullptr)
        return;
    const NavMeshHeader& header = *tile->header;
    const Vector3f qmin = center - extents;
    const Vector3f qmax = center + extents;
    PolygonBatch batch(tile, GetTileRef(tile), callback);

    if (tile->nodes != nullptr)
    {
        if (header.nodeCount < 2)
            return;
        int32_t lo[3], hi[3];
        for (int k = 0; k < 3; ++k)
        {
            const float clampedMin = fminf(fmaxf(qmin[k], header.boundsMin[k]), header.boundsMax[k]);
            const float clampedMax = fminf(fmaxf(qmax[k], header.boundsMin[k]), header.boundsMax[k]);
            // Rounding goes outward so that the quantized box covers the query: the minimum drops
            // to an even number, the maximum rises to an odd one. With a factor of 10, an offset
            // of 0.55 gives 5.5 and then 4, and one of 1.15 gives 12.5 and then 13.
            lo[k] = navmesh_store::TruncateSaturated(header.nodeQuantization * (clampedMin - header.boundsMin[k])) & 0xFFFE;
            hi[k] = navmesh_store::TruncateSaturated(header.nodeQuantization * (clampedMax - header.boundsMin[k]) + 1.0f) | 1;
        }
        // Stackless walk over the nodes in depth-first order; the last node is never read.
        const int32_t end = header.nodeCount - 1;
        int32_t i = 0;
        while (i < end)
        {
            const TileBVNode& node = tile->nodes[i];
            const bool overlaps = lo[0] <= node.boxMax[0] && hi[0] >= node.boxMin[0] && lo[1] <= node.boxMax[1] &&
                                  hi[1] >= node.boxMin[1] && lo[2] <= node.boxMax[2] && hi[2] >= node.boxMin[2];
            // An index of 0 or more names a leaf's polygon; a negative one is the distance that
            // skips the node's subtree.
            const bool leaf = node.index >= 0;
            if (leaf && overlaps)
                batch.Add(node.index);
            // A missed inner node 4 with index -6 leads to node 10, an overlapping one to node 5.
            // Each step is at least 1, so the walk ends.
            if (overlaps || leaf)
                ++i;
            else
                i += -node.index;
        }
    }
    else
    {
        // Without nodes, each polygon's box is built from its corners alone; detail vertices do
        // not widen it.
        for (int32_t p = 0; p < header.polygonCount; ++p)
        {
            const TilePolygon& polygon = tile->polygons[p];
            Vector3f bmin = tile->vertices[polygon.vertexIndices[0]];
            Vector3f bmax = bmin;
            for (int j = 1; j < polygon.vertexCount; ++j)
            {
                const Vector3f& v = tile->vertices[polygon.vertexIndices[j]];
                for (int k = 0; k < 3; ++k)
                {
                    bmin[k] = fminf(bmin[k], v[k]);
                    bmax[k] = fmaxf(bmax[k], v[k]);
                }
            }
            if (qmin.x <= bmax.x && qmax.x >= bmin.x && qmin.y <= bmax.y && qmax.y >= bmin.y && qmin.z <= bmax.z && qmax.z >= bmin.z)
                batch.Add(p);
        }
    }
    batch.Flush();
}

// Returns 0 and leaves outNearest untouched when no polygon is found. The extents only select
// polygons by their boxes, so the nearest point can lie outside them.
PolygonRef NavMesh::FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, Vector3f* outNearest) const
{
    navmesh_store_queries::NearestQuery query(center);
    CollectPolygonsInBox(agentTypeID, center, extents, query);
    if (query.nearestRef != 0 && outNearest != nullptr)
    {
        const NavMeshTile* tile = ResolveTile(query.nearestRef);
        if (tile != nullptr)
        {
            if (tile->transformed)
            {
                Matrix4x4f m;
                m.SetTR(tile->position, tile->rotation);
                *outNearest = navmesh_store::TransformPoint(m, query.nearestPoint);
            }
            else
                *outNearest = query.nearestPoint;
        }
    }
    return query.nearestRef;
}

void NavMesh::FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end, float heightTolerance,
                                             PolygonRef* outRefs, float* outRanges, int* outCount, int maxCount) const
{
    // The tolerance widens height only: y from 1 to 3 with 0.5 becomes 0.5 to 3.5. Without it, a
    // level segment just above a flat floor would miss the floor's box.
    Vector3f lo(fminf(start.x, end.x), fminf(start.y, end.y) - heightTolerance, fminf(start.z, end.z));
    Vector3f hi(fmaxf(start.x, end.x), fmaxf(start.y, end.y) + heightTolerance, fmaxf(start.z, end.z));
    navmesh_store_queries::OverlapQuery query(*this, start, end, outRefs, outRanges, maxCount < 0 ? 0 : maxCount);
    CollectPolygonsInBox(agentTypeID, (lo + hi) * 0.5f, (hi - lo) * 0.5f, query);
    if (outCount != nullptr)
        *outCount = query.count;
}
