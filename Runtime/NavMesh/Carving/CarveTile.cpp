/*
 * Turns a baked tile and a list of shapes into a new tile. The shapes become hulls, the tile's
 * polygons go into a DynamicMesh that is clipped by them, and what remains is written to one new
 * block. Work is done relative to the tile centre, which is added back on writing. The data number
 * given to a polygon when it is added leads back to its baked source for height, area and detail.
 * CountDetail sizes the detail arrays and WriteDetail fills them, so the two must choose the same
 * case for a polygon.
 */
#include "Runtime/NavMesh/Carving/CarveTile.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Carving/CarveHulls.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Carving/DetailMesh.h"
#include "Runtime/NavMesh/Carving/DynamicMesh.h"
#include "Runtime/NavMesh/Geometry/FrameTransforms.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"

namespace carve_tile
{
    constexpr int kBoxPointCount = 8;
    // Eight ring directions with four points each plus two poles: 8 * 4 + 2. CarveTile sizes its
    // point buffer by this, the larger of the two counts, so a shape kind with more points needs a
    // bigger buffer.
    constexpr int kCapsulePointCount = 34;
    constexpr int kCapsuleRingPoints = 8;
    constexpr float kOctagonRadius = 1.0823922f;  // 1 / cos 22.5 degrees: the octagon around the circle
    constexpr float kHalfSqrt2 = 0.70710677f;
    constexpr float kPi = 3.1415927f;
    constexpr int kPlaneReserve = 32;
    constexpr float kBoundsGrowth = 1.415f;  // not the square root of 2
    constexpr float kBorderTolerance = 0.01f;
    // A squared distance: a detail vertex closer than 0.01 to a polygon edge in XZ counts as lying
    // on it.
    constexpr float kEdgeMaskDistance2 = 0.0001f;
    constexpr uint32_t kMaxCarvedPolygons = kNavMeshMaxInternalNeighbour;  // neighbour entries below 0x8000
    constexpr uint32_t kMaxDetailCount = 0xFFFF;
    constexpr uint64_t kMaxTileBytes = 0x7FFFFFFF;

    using navmesh_frames::MultiplyPoint;
    using navmesh_frames::MultiplyVector;

    // The shape's points relative to the tile centre; 0 for a kind the carver skips.
    int BuildShapePoints(Vector3f* out, const CarveShape& shape, const Vector3f& tileCentre)
    {
        const Vector3f c = shape.centre - tileCentre;
        const Vector3f& e = shape.extents;
        if (shape.kind == kCarveShapeBox)
        {
            CalcBoxCorners(out, c, e, shape.xAxis, shape.yAxis, shape.zAxis);
            return kBoxPointCount;
        }
        if (shape.kind != kCarveShapeCapsule)
            return 0;
        // The y extent includes the caps, so the straight part is what remains after the radius;
        // it is clamped to 0 when the radius is the larger, which leaves a sphere. Extents (0.5,
        // 1, 0.5) give r = 0.5, h = 0.5, r1 = 0.5412 and r2 = 0.3827.
        const float r = e.x > e.z ? e.x : e.z;
        const float h = e.y - r > 0.0f ? e.y - r : 0.0f;
        const float r1 = r * kOctagonRadius;
        const float r2 = r * kHalfSqrt2 * kOctagonRadius;
        const Vector3f& up = shape.yAxis;
        for (int k = 0; k < kCapsuleRingPoints; ++k)
        {
            const float angle = float(k) * 0.125f * kPi * 2.0f;
            const Vector3f d = shape.xAxis * cosf(angle) + shape.zAxis * sinf(angle);
            const Vector3f p = c + d * r1;
            const Vector3f q = c + d * r2;
            // Per direction, two points on the wide ring at the ends of the straight part and two
            // on a narrower ring 45 degrees up the caps. With the numbers above, the wide ring
            // sits at -/+0.5 along the axis, the narrow one at -/+0.8827 and the poles at
            // -/+1.0412.
            out[4 * k + 0] = p - up * h;
            out[4 * k + 1] = p + up * h;
            out[4 * k + 2] = q - up * (r2 + h);
            out[4 * k + 3] = q + up * (r2 + h);
        }
        out[32] = c - up * (r1 + h);
        out[33] = c + up * (r1 + h);
        return kCapsulePointCount;
    }

    // Both ends must be within the tolerance of the bound, so an edge that only touches a tile
    // side with one end does not count as lying on it.
    inline bool NearBound(float a, float b, float bound)
    {
        const float da = fabsf(a - bound), db = fabsf(b - bound);
        return (da > db ? da : db) < kBorderTolerance;
    }

    // The entry of an open edge a -> b: the tile side it lies on, else 0.
    uint16_t BorderEntry(const Vector3f& a, const Vector3f& b, const Vector3f& lo, const Vector3f& hi)
    {
        // The direction test keeps only edges whose outward normal (-d.z, 0, d.x) points out of
        // that side, so an edge facing inwards beside a border stays 0. The bounds are in tile
        // coordinates, so a and b must have the centre added back already. In a corner where two
        // sides match, the first test in this order wins.
        if (b.z - a.z < 0.0f && NearBound(a.x, b.x, hi.x))
            return uint16_t(kNavMeshBorderEdge | kNavMeshSidePositiveX);
        if (b.x - a.x > 0.0f && NearBound(a.z, b.z, hi.z))
            return uint16_t(kNavMeshBorderEdge | kNavMeshSidePositiveZ);
        if (b.z - a.z > 0.0f && NearBound(a.x, b.x, lo.x))
            return uint16_t(kNavMeshBorderEdge | kNavMeshSideNegativeX);
        if (b.x - a.x < 0.0f && NearBound(a.z, b.z, lo.z))
            return uint16_t(kNavMeshBorderEdge | kNavMeshSideNegativeZ);
        return 0;
    }

    // Squared distance in XZ from p to the closest point of the segment, with t clamped to the
    // ends. A segment of no length gives t = 0 and so the distance to a.
    float SegmentDistance2XZ(const Vector3f& p, const Vector3f& a, const Vector3f& b)
    {
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length2 = dx * dx + dz * dz;
        float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float cx = a.x + dx * t - p.x, cz = a.z + dz * t - p.z;
        return cx * cx + cz * cz;
    }

    // Owns the clipped detail meshes until the call returns.
    struct ClippedMeshes
    {
        dynamic_array<ClippedDetailMesh*> list{kMemTempAlloc};
        // Covers the early returns of CarveTile as well; entries still null belong to polygons
        // without a clipped detail mesh and are skipped.
        ~ClippedMeshes()
        {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] != nullptr)
                    DestroyClippedDetailMesh(list[i]);
        }
    };

    // A copy of the header and pointers straight into the baked bytes, so it is valid only as long
    // as those bytes are.
    struct BakedTile
    {
        NavMeshHeader header;
        const Vector3f* vertices;
        const TilePolygon* polygons;
        const PolygonDetailRange* details;
        const Vector3f* detailVertices;
        const DetailTriangle* detailTriangles;
    };

    // Does no checking of its own: the offsets come from the header's counts, so the bytes must
    // have passed ValidateNavMeshTile first.
    BakedTile ReadBakedTile(const uint8_t* bytes)
    {
        BakedTile tile;
        memcpy(&tile.header, bytes, sizeof(tile.header));
        NavMeshTileLayout layout;
        ComputeNavMeshTileLayout(tile.header, layout);
        tile.vertices = reinterpret_cast<const Vector3f*>(bytes + layout.vertices);
        tile.polygons = reinterpret_cast<const TilePolygon*>(bytes + layout.polygons);
        tile.details = reinterpret_cast<const PolygonDetailRange*>(bytes + layout.detailRanges);
        tile.detailVertices = reinterpret_cast<const Vector3f*>(bytes + layout.detailVertices);
        tile.detailTriangles = reinterpret_cast<const DetailTriangle*>(bytes + layout.detailTriangles);
        return tile;
    }

    // Detail counts of the carved tile; false when they do not fit the format.
    bool CountDetail(const DynamicMesh& mesh, const ClippedMeshes& clipped, const BakedTile& baked, uint64_t& outVertices,
                     uint64_t& outTriangles)
    {
        // The totals are 64-bit because they sum 16-bit counts over up to 32767 polygons and are
        // then multiplied by entry sizes; the size limit in CarveTile is checked before they are
        // narrowed to int32.
        outVertices = 0;
        outTriangles = 0;
        for (int32_t m = 0; m < mesh.GetPolyCount(); ++m)
        {
            const DynamicMesh::Poly& poly = mesh.GetPoly(m);
            const ClippedDetailMesh* detail = clipped.list[size_t(m)];
            if (poly.carved == 0)
            {
                const PolygonDetailRange& source = baked.details[mesh.GetPolyData(m)];
                outVertices += source.extraVertexCount;
                outTriangles += source.triangleCount;
            }
            else if (detail != nullptr)
            {
                const uint64_t vertices = detail->vertices.size();
                // For a polygon of 6 vertices, 65530 detail vertices still fit, as the last one is
                // written as 65529 + 6 = 65535; one more would wrap around.
                const uint64_t triangles = detail->triangles.size() / 3;
                // Written vertex numbers run up to the polygon's count plus its last vertex.
                if (detail->indexOverflow || vertices > kMaxDetailCount || vertices + poly.vertexCount - 1 > kMaxDetailCount ||
                    triangles > kMaxDetailCount)
                    return false;
                outVertices += vertices;
                outTriangles += triangles;
            }
            else
                outTriangles += uint64_t(poly.vertexCount - 2);
        }
        return true;
    }

    // Walks the polygons in the order CountDetail did and packs their vertices and triangles one
    // after another. There is no bounds check here: the arrays are exactly as large as the counted
    // totals. tileVertices must hold the finished tile coordinates, since the edge masks compare
    // them with detail vertices in the same space.
    void WriteDetail(uint8_t* tile, const NavMeshTileLayout& layout, const DynamicMesh& mesh, const ClippedMeshes& clipped,
                     const BakedTile& baked, const Vector3f* tileVertices)
    {
        PolygonDetailRange* ranges = reinterpret_cast<PolygonDetailRange*>(tile + layout.detailRanges);
        Vector3f* detailVertices = reinterpret_cast<Vector3f*>(tile + layout.detailVertices);
        DetailTriangle* detailTriangles = reinterpret_cast<DetailTriangle*>(tile + layout.detailTriangles);
        uint32_t vertexCount = 0, triangleCount = 0;
        for (int32_t m = 0; m < mesh.GetPolyCount(); ++m)
        {
            const DynamicMesh::Poly& poly = mesh.GetPoly(m);
            const int n = poly.vertexCount;
            const ClippedDetailMesh* detail = clipped.list[size_t(m)];
            PolygonDetailRange& range = ranges[m];
            if (poly.carved == 0)
            {
                const PolygonDetailRange& source = baked.details[mesh.GetPolyData(m)];
                // Only the two start positions change. Triangle indices count from the polygon's
                // own vertices, followed by its extra ones, so the copied triangles stay right
                // wherever the block lands.
                range = PolygonDetailRange{vertexCount, triangleCount, source.extraVertexCount, source.triangleCount};
                memcpy(detailVertices + vertexCount, baked.detailVertices + source.firstVertex, size_t(source.extraVertexCount) * sizeof(Vector3f));
                memcpy(detailTriangles + triangleCount, baked.detailTriangles + source.firstTriangle,
                       size_t(source.triangleCount) * sizeof(DetailTriangle));
            }
            else if (detail != nullptr)
            {
                const uint16_t vertices = uint16_t(detail->vertices.size());
                const uint16_t triangles = uint16_t(detail->triangles.size() / 3);
                range = PolygonDetailRange{vertexCount, triangleCount, vertices, triangles};
                // One bit per polygon edge the vertex lies on; a corner carries the bits of both
                // edges that meet there.
                dynamic_array<uint8_t> masks(kMemTempAlloc);
                masks.resize_without_fill(vertices);
                for (uint16_t v = 0; v < vertices; ++v)
                {
                    const Vector3f& p = detail->vertices[v];
                    detailVertices[vertexCount + v] = p;
                    uint8_t mask = 0;
                    for (int j = 0; j < n; ++j)
                        if (SegmentDistance2XZ(p, tileVertices[poly.vertices[j]], tileVertices[poly.vertices[(j + 1) % n]]) < kEdgeMaskDistance2)
                            mask = uint8_t(mask | (1u << j));
                    masks[v] = mask;
                }
                for (uint16_t t = 0; t < triangles; ++t)
                {
                    const uint16_t* index = &detail->triangles[size_t(t) * 3];
                    uint16_t flags = 0;
                    // Two vertices sharing a bit lie on the same polygon edge, so the side between
                    // them is on the boundary. Masks 3 (edges 0 and 1) and 2 (edge 1) share bit 1
                    // and get the flag; masks 1 and 4 lie on different edges, so the side between
                    // them crosses the interior.
                    if ((masks[index[0]] & masks[index[1]]) != 0)
                        flags |= kDetailEdgeBoundary01;
                    if ((masks[index[1]] & masks[index[2]]) != 0)
                        flags |= kDetailEdgeBoundary12;
                    if ((masks[index[2]] & masks[index[0]]) != 0)
                        flags |= kDetailEdgeBoundary20;
                    // Indices 0 to n - 1 mean the polygon's own vertices, so the clipped mesh's
                    // vertices, stored as extra ones, are shifted up by n.
                    detailTriangles[triangleCount + t] =
                        DetailTriangle{{uint16_t(index[0] + n), uint16_t(index[1] + n), uint16_t(index[2] + n)}, flags};
                }
            }
            else
            {
                // A fan over the polygon's own vertices: its outer edges are the polygon's.
                const uint16_t triangles = uint16_t(n - 2);
                range = PolygonDetailRange{0, triangleCount, 0, triangles};
                for (int k = 0; k + 2 < n; ++k)
                {
                    // For n = 5 the fan is (0,1,2), (0,2,3), (0,3,4): the middle side is on the
                    // outline in all three, the first side only in the first triangle and the last
                    // side only in the last. A triangle polygon has one fan triangle with all
                    // three flags.
                    uint16_t flags = kDetailEdgeBoundary12;
                    if (k == 0)
                        flags |= kDetailEdgeBoundary01;
                    if (k == n - 3)
                        flags |= kDetailEdgeBoundary20;
                    detailTriangles[triangleCount + uint32_t(k)] = DetailTriangle{{0, uint16_t(k + 1), uint16_t(k + 2)}, flags};
                }
            }
            vertexCount += range.extraVertexCount;
            triangleCount += range.triangleCount;
        }
    }
}  // namespace carve_tile

int32_t CarveTile(uint8_t** outBytes, int32_t* outByteCount, const uint8_t* bakedTile, int32_t bakedByteCount, const CarveShape* shapes,
                  int32_t shapeCount, const Vector3f& surfacePosition, const Quaternionf& surfaceRotation, float agentHeight,
                  float agentRadius, float weldTolerance)
{
    using namespace carve_tile;
    *outBytes = nullptr;
    *outByteCount = 0;
    if (shapeCount <= 0 || shapes == nullptr)
        return kCarveTileNothingToCarve;
    // The sign is tested first because a negative count would turn into a huge size_t. The reads
    // below follow the tile's counts and indices unchecked, so nothing may touch the bytes before
    // this passes.
    if (bakedByteCount < 0 || NavMeshStatusFailed(ValidateNavMeshTile(bakedTile, size_t(bakedByteCount))))
        return kCarveTileFailed;

    const BakedTile baked = ReadBakedTile(bakedTile);
    const NavMeshHeader& header = baked.header;
    const Vector3f centre = (header.boundsMin + header.boundsMax) * 0.5f;
    DetailMesh detail;
    BuildDetailMesh(detail, bakedTile);

    // Takes world to surface coordinates. It holds only a rotation and a translation, so extents
    // carry over unchanged, points need the translation and axes must not get it.
    Matrix4x4f toSurface;
    toSurface.SetTRInverse(surfacePosition, surfaceRotation);
    dynamic_array<Plane> planes(kMemTempAlloc);
    planes.reserve(kPlaneReserve);
    DynamicMesh::HullList hulls;
    Vector3f points[kCapsulePointCount];
    for (int32_t i = 0; i < shapeCount; ++i)
    {
        const CarveShape& world = shapes[i];
        CarveShape shape;
        shape.kind = world.kind;
        shape.centre = MultiplyPoint(toSurface, world.centre);
        shape.extents = world.extents;
        shape.xAxis = MultiplyVector(toSurface, world.xAxis);
        shape.yAxis = MultiplyVector(toSurface, world.yAxis);
        shape.zAxis = MultiplyVector(toSurface, world.zAxis);
        TransformMinMaxAABB(world.bounds, toSurface, shape.bounds);

        const int pointCount = BuildShapePoints(points, shape, centre);
        // A skipped shape adds no hull and does not stop the others; if none adds one, ClipPolys
        // decides the result below.
        if (pointCount == 0 || !BuildCarveHullPlanes(planes, shape, centre, points, pointCount, agentHeight, agentRadius))
            continue;
        // The box only preselects polygons for the hull. The sides grow because pushing both walls
        // of a square corner out by r moves the corner by 1.4142 r, and only the bottom is lowered
        // because the hull reaches below the shape but ends at its top. Radius 0.5 and height 2
        // give 0.7075 sideways and 2.83 down.
        MinMaxAABB box(shape.bounds.m_Min - centre, shape.bounds.m_Max - centre);
        box.m_Min.x -= kBoundsGrowth * agentRadius;
        box.m_Min.z -= kBoundsGrowth * agentRadius;
        box.m_Min.y -= kBoundsGrowth * agentHeight;
        box.m_Max.x += kBoundsGrowth * agentRadius;
        box.m_Max.z += kBoundsGrowth * agentRadius;
        BuildDetailHulls(hulls, planes, box, detail, bakedTile);
    }

    DynamicMesh mesh(weldTolerance);
    mesh.Reserve(header.vertexCount, header.polygonCount);
    // The polygons below are added with their baked vertex indices, so vertex i has to land at
    // index i of the mesh: nothing may be added before this loop, and near vertices must not be
    // merged in it.
    for (int32_t i = 0; i < header.vertexCount; ++i)
        mesh.GetWelder().AddNew(baked.vertices[i] - centre);
    // The last argument is the baked polygon number that GetPolyData returns later.
    for (int32_t i = 0; i < header.polygonCount; ++i)
        mesh.AddPolygon(baked.polygons[i].vertexIndices, baked.polygons[i].vertexCount, i);
    if (!mesh.ClipPolys(hulls))
        return kCarveTileNothingToCarve;
    // Everything was cut away: the result is carved with null bytes, which differs from nothing to
    // carve, where the caller restores the baked tile.
    if (mesh.GetPolyCount() == 0)
        return kCarveTileCarved;

    // New vertices take the height of their source polygon's surface.
    {
        // Holds the baked polygon to take the height from, or -1 for vertices that no carved
        // polygon uses, which keep their height. Old corners of carved polygons are picked again
        // too, and a vertex shared by several carved polygons takes the source of the last one.
        dynamic_array<int32_t> source(kMemTempAlloc);
        source.resize(size_t(mesh.GetVertexCount()), -1);
        for (int32_t m = 0; m < mesh.GetPolyCount(); ++m)
        {
            const DynamicMesh::Poly& poly = mesh.GetPoly(m);
            if (poly.carved != 0)
                for (int k = 0; k < poly.vertexCount; ++k)
                    source[poly.vertices[k]] = mesh.GetPolyData(m);
        }
        for (int32_t v = 0; v < mesh.GetVertexCount(); ++v)
            if (source[size_t(v)] >= 0)
                mesh.GetVertex(v).y = PickDetailPolyHeight(detail, source[size_t(v)], mesh.GetVertex(v));
    }

    // The counts are read after this step, and from here on vertex and polygon numbers are those
    // of the tile to be written.
    mesh.Cleanup();
    const uint32_t vertexCount = uint32_t(mesh.GetVertexCount());
    const uint32_t polygonCount = uint32_t(mesh.GetPolyCount());
    if (mesh.HasIndexOverflow() || vertexCount > uint32_t(kDynamicMeshMaxVertices) || polygonCount > kMaxCarvedPolygons)
        return kCarveTileFailed;

    // One slot per polygon, null at first as ClipDetailMeshes requires; a slot still null for a
    // carved polygon means a fan. The vertex heights must be set by now.
    ClippedMeshes clipped;
    clipped.list.resize(polygonCount, nullptr);
    ClipDetailMeshes(clipped.list.data(), mesh, detail, centre, weldTolerance);

    uint64_t detailVertexCount, detailTriangleCount;
    if (!CountDetail(mesh, clipped, baked, detailVertexCount, detailTriangleCount))
        return kCarveTileFailed;
    // Bytes per entry: 12 for a vertex, 32 for a polygon, 12 for a detail range, 12 for a detail
    // vertex and 8 for a detail triangle. The sum has to match what ComputeNavMeshTileLayout
    // derives from the carved header, as the offsets used for writing come from there. 100
    // vertices, 50 polygons and 100 detail triangles take 4200 bytes after the header.
    const uint64_t size = sizeof(NavMeshHeader) + 12ull * vertexCount + 32ull * polygonCount + 12ull * polygonCount + 12ull * detailVertexCount +
                          8ull * detailTriangleCount;
    if (size > kMaxTileBytes)
        return kCarveTileFailed;
    uint8_t* tile = static_cast<uint8_t*>(AllocateWithLabel(size_t(size), 16, kMemAI, kAllocateOptionMayFail, __FILE__, __LINE__));
    if (tile == nullptr)
        return kCarveTileCarved;
    // Gives bytes that no later write reaches, such as padding, a fixed value, so equal inputs
    // give equal bytes.
    memset(tile, 0, size_t(size));

    // Starts from the baked header, so the bounds and other fields carry over and only the counts
    // change. nodeCount must be 0 before the layout is computed, because the allocated size has no
    // room for nodes.
    NavMeshHeader carved = header;
    carved.polygonCount = int32_t(polygonCount);
    carved.vertexCount = int32_t(vertexCount);
    carved.detailRangeCount = int32_t(polygonCount);
    carved.detailVertexCount = int32_t(detailVertexCount);
    carved.detailTriangleCount = int32_t(detailTriangleCount);
    carved.nodeCount = 0;
    memcpy(tile, &carved, sizeof(carved));
    NavMeshTileLayout layout;
    ComputeNavMeshTileLayout(carved, layout);

    Vector3f* vertices = reinterpret_cast<Vector3f*>(tile + layout.vertices);
    for (uint32_t i = 0; i < vertexCount; ++i)
        vertices[i] = mesh.GetVertex(int32_t(i)) + centre;

    TilePolygon* polygons = reinterpret_cast<TilePolygon*>(tile + layout.polygons);
    for (uint32_t i = 0; i < polygonCount; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(int32_t(i));
        const TilePolygon& source = baked.polygons[mesh.GetPolyData(int32_t(i))];
        TilePolygon& polygon = polygons[i];
        const int n = poly.vertexCount;
        // Copies the whole fixed-size arrays, including the slots past the polygon's vertex count.
        memcpy(polygon.vertexIndices, poly.vertices, sizeof(polygon.vertexIndices));
        memcpy(polygon.edgeNeighbours, poly.neighbours, sizeof(polygon.edgeNeighbours));
        // The flags are rebuilt from the area as a single bit rather than copied: area 3 gives
        // flags 8.
        polygon.flags = 1u << source.area;
        polygon.area = source.area;
        polygon.vertexCount = uint8_t(n);
        // An entry of 0 is an edge without a neighbour. It becomes a border entry if it lies on a
        // tile side and stays 0 if the cut made it, so the rim of a hole is a plain wall.
        for (int j = 0; j < n; ++j)
            if (polygon.edgeNeighbours[j] == 0)
                polygon.edgeNeighbours[j] =
                    BorderEntry(vertices[poly.vertices[j]], vertices[poly.vertices[(j + 1) % n]], header.boundsMin, header.boundsMax);
    }

    // Must come after the vertices are written, since it measures detail vertices against them.
    WriteDetail(tile, layout, mesh, clipped, baked, vertices);
    *outBytes = tile;
    *outByteCount = int32_t(size);
    return kCarveTileCarved;
}
