/*
 * Builds the convex volumes an obstacle cuts out of a navigation tile, and cuts the fine surface
 * triangles to fit the carved polygons. An obstacle's points first become planes widened by the
 * agent's radius and height; these are then fitted to each connected patch of tile polygons, using
 * the detail surface found inside them. For carved polygons, the source polygon's detail triangles
 * are clipped to the new outline. The stages share one convention: a point is inside when its
 * distance to every plane is zero or less. Work is relative to the tile centre, which the clipped
 * meshes gain back at the end.
 */
#include "Runtime/NavMesh/Carving/CarveHulls.h"

#include <math.h>
#include <string.h>

#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Carving/DetailMesh.h"
#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"

namespace carve_hulls
{
    constexpr float kFloatMax = 3.4028235e38f;
    constexpr float kMinEdgeLength = 0.00001f;
    constexpr float kSharpCornerCos = -0.00174542f;  // the outline turns by more than about 90.1 degrees
    constexpr float kSimplifyRadiusShare = 0.1f;
    constexpr float kUprightCos = 0.9848077f;  // cos 10 degrees
    constexpr float kSurfaceWeldTolerance = 0.01f;
    constexpr float kMinFanArea2 = 0.0001f;
    constexpr int kClipReserve = 34;

    inline Vector2f Direction(const Vector2f& from, const Vector2f& to)
    {
        const Vector2f d = to - from;
        const float length = sqrtf(Dot(d, d));
        return length > kMinEdgeLength ? d / length : Vector2f(0.0f, 0.0f);
    }
    // Left of the direction: an edge running along +x gets +y. This is outward only for outlines
    // wound clockwise with y drawn up, the winding AppendOutlineWalls relies on too.
    inline Vector2f OutwardNormal(const Vector2f& d) { return Vector2f(-d.y, d.x); }

    // Moves each corner outward by r, giving one mitred point for a gentle turn and two for a
    // sharp one, where a mitre would shoot far out. The output can therefore have twice the
    // corners.
    void PushOutline(dynamic_array<Vector2f>& out, const dynamic_array<Vector2f>& outline, float r)
    {
        const size_t n = outline.size();
        for (size_t i = 0; i < n; ++i)
        {
            const Vector2f& prev = outline[i == 0 ? n - 1 : i - 1];
            const Vector2f& cur = outline[i];
            const Vector2f& next = outline[i + 1 == n ? 0 : i + 1];
            const Vector2f d0 = Direction(prev, cur);
            const Vector2f d1 = Direction(cur, next);
            const Vector2f n0 = OutwardNormal(d0);
            const Vector2f n1 = OutwardNormal(d1);
            const float c = Dot(d0, d1);
            if (c < kSharpCornerCos)
            {
                // The sharper the turn, the further the cut-off sits beyond the corner: just past
                // a right angle k is near 0.25, while a full reversal gives 1, a square end
                // reaching r past the tip.
                const float k = 0.25f + 0.75f * fabsf(c);
                const Vector2f a = cur + d0 * k * r;
                out.push_back(a + n0 * r);
                out.push_back(a + n1 * r);
                continue;
            }
            // For a right-angle turn the normals (0,1) and (1,0) average to (0.5,0.5) with m2 0.5,
            // and the division gives (1,1), which moves both edges out by exactly r.
            Vector2f m = (n0 + n1) * 0.5f;
            const float m2 = Dot(m, m);
            if (m2 > 0.0f)
                m = m / m2;  // not by the length: the mitre's length
            out.push_back(cur + m * r);
        }
    }

    // A detail triangle's three corners as the polygon to clip.
    void LoadTriangle(dynamic_array<Vector3f>& out, const DetailMesh& mesh, const DetailMesh::PolyRange& range, int32_t triangle)
    {
        const uint16_t* t = &mesh.triangles[size_t(triangle) * 4];
        out.clear();
        for (int k = 0; k < 3; ++k)
            out.push_back(mesh.vertices[size_t(range.vertexBase + t[k])]);
    }

    // BuildDetailHulls: welds what of each detail triangle lies inside the obstacle's planes.
    class SurfaceClipCallback final : public QueryDetailBVTreeCallback
    {
    public:
        SurfaceClipCallback(const dynamic_array<Plane>& planes, VertexWelder<kCarveDetailWelderBuckets>& welder)
            : m_Planes(planes), m_Welder(welder)
        {
            m_Triangle.reserve(kClipReserve);
        }
        // The hit stays set across calls of ProcessTriangles, so it has to be cleared before each
        // polygon to be judged.
        void ClearHit() { m_Hit = false; }
        bool GetHit() const { return m_Hit; }

        void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolyRange& range, const int32_t* triangles, int count) override
        {
            for (int i = 0; i < count; ++i)
            {
                LoadTriangle(m_Triangle, mesh, range, triangles[i]);
                ClipPolygonByPlanes(m_Triangle, m_Planes.data(), int32_t(m_Planes.size()), m_Scratch);
                for (size_t k = 0; k < m_Triangle.size(); ++k)
                    m_Welder.AddUnique(m_Triangle[k]);
                if (!m_Triangle.empty())
                    m_Hit = true;
            }
        }

    private:
        const dynamic_array<Plane>& m_Planes;
        VertexWelder<kCarveDetailWelderBuckets>& m_Welder;
        dynamic_array<Vector3f> m_Triangle{kMemTempAlloc};
        PolygonClipScratch m_Scratch;
        bool m_Hit = false;
    };

    // ClipDetailMeshes: the source polygon's detail triangles inside a carved polygon's
    // walls, welded and fanned.
    class DetailClipCallback final : public QueryDetailBVTreeCallback
    {
    public:
        DetailClipCallback(ClippedDetailMesh& out, const dynamic_array<Plane>& walls, float tolerance)
            : m_Out(out), m_Walls(walls), m_Welder(&out.vertices, tolerance)
        {
            m_Triangle.reserve(kClipReserve);
        }

        void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolyRange& range, const int32_t* triangles, int count) override
        {
            for (int i = 0; i < count; ++i)
            {
                LoadTriangle(m_Triangle, mesh, range, triangles[i]);
                ClipPolygonByPlanes(m_Triangle, m_Walls.data(), int32_t(m_Walls.size()), m_Scratch);
                const size_t n = m_Triangle.size();
                if (n < 3)
                    continue;
                const int a = Weld(m_Triangle[0]);
                int b = Weld(m_Triangle[1]);
                for (size_t j = 2; j < n; ++j)
                {
                    const int c = Weld(m_Triangle[j]);
                    // The area is measured on the unwelded corners; the index checks drop
                    // triangles that welding collapsed. A clipped quad yields corners 0,1,2 and
                    // 0,2,3, and b moves on even when a triangle is dropped.
                    if (DynamicMeshArea2(m_Triangle[0], m_Triangle[j - 1], m_Triangle[j]) >= kMinFanArea2 && a != b && b != c && a != c)
                    {
                        m_Out.triangles.push_back(uint16_t(a));
                        m_Out.triangles.push_back(uint16_t(b));
                        m_Out.triangles.push_back(uint16_t(c));
                    }
                    b = c;
                }
            }
        }

    private:
        int Weld(const Vector3f& p)
        {
            const int index = m_Welder.AddUnique(p);
            // Triangles hold 16-bit indices, so 65536 would be stored as 0; the flag records that
            // the mesh went past that limit.
            if (index > 0xFFFF)
                m_Out.indexOverflow = true;
            return index;
        }

        ClippedDetailMesh& m_Out;
        const dynamic_array<Plane>& m_Walls;
        VertexWelder<kCarveDetailWelderBuckets> m_Welder;
        dynamic_array<Vector3f> m_Triangle{kMemTempAlloc};
        PolygonClipScratch m_Scratch;
    };

    inline bool BoxesOverlap(const Vector3f& aMin, const Vector3f& aMax, const MinMaxAABB& b)
    {
        return aMin.x <= b.m_Max.x && aMax.x >= b.m_Min.x && aMin.y <= b.m_Max.y && aMax.y >= b.m_Min.y && aMin.z <= b.m_Max.z &&
               aMax.z >= b.m_Min.z;
    }

    enum PolygonMark : uint8_t
    {
        kMarkOutside = 0,
        kMarkUnder = 1,  // under the obstacle, no region yet
        kMarkTaken = 2,
    };
}  // namespace carve_hulls

PolygonClipScratch::PolygonClipScratch()
{
    points.reserve(carve_hulls::kClipReserve);
    distances.reserve(carve_hulls::kClipReserve);
}

// The outline's y is z in space, and the walls are vertical. The edge (0,2) to (4,2) gives normal
// (0,0,1) and distance -2, so a point at z = 1 measures -1 and is inside. An edge too short for a
// direction gives a zero plane that clips nothing, which keeps one plane per edge.
void AppendOutlineWalls(dynamic_array<Plane>& planes, const Vector2f* outline, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2f& p = outline[i];
        const Vector2f d = outline[i + 1 == count ? 0 : i + 1] - p;
        const float length = sqrtf(d.x * d.x + d.y * d.y);
        const Vector3f normal = length > carve_hulls::kMinEdgeLength ? Vector3f(-d.y / length, 0.0f, d.x / length) : Vector3f(0.0f, 0.0f, 0.0f);
        planes.push_back(Plane(normal, -(normal.x * p.x + normal.z * p.y)));
    }
}

// The points are relative to the tile centre while shape.bounds is not, hence the subtractions
// further down. On false, outPlanes is empty.
bool BuildCarveHullPlanes(dynamic_array<Plane>& outPlanes, const CarveShape& shape, const Vector3f& tileCentre, const Vector3f* points,
                          int32_t pointCount, float agentHeight, float agentRadius)
{
    using namespace carve_hulls;
    outPlanes.clear();
    dynamic_array<Vector2f> projected(kMemTempAlloc), outline(kMemTempAlloc), pushed(kMemTempAlloc);
    projected.reserve(size_t(pointCount > 0 ? pointCount : 0));
    for (int32_t i = 0; i < pointCount; ++i)
        projected.push_back(Vector2f(points[i].x, points[i].z));
    ConvexHull2D(outline, projected);
    SimplifyPolygon2D(outline, kSimplifyRadiusShare * agentRadius);
    pushed.reserve(outline.size() * 2);
    PushOutline(pushed, outline, agentRadius);
    // Two outline points are enough, since each end reverses fully and gives two corners, which
    // makes a rectangle. A single point gives one and is refused.
    if (pushed.size() < 3)
        return false;
    AppendOutlineWalls(outPlanes, pushed.data(), int32_t(pushed.size()));

    const Vector3f* axes[3] = {&shape.xAxis, &shape.yAxis, &shape.zAxis};
    const Vector3f& e = shape.extents;
    // Each axis is weighted by the larger extent of the other two, and multiplying by its own y
    // makes the axis's sign irrelevant. A box with extents (5,1,1) rolled 45 degrees about z sums
    // to (-2,3,0), leaning towards the normal of its broad side.
    const float weights[3] = {e.y > e.z ? e.y : e.z, e.x > e.z ? e.x : e.z, e.x > e.y ? e.x : e.y};
    Vector3f up(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k)
        up += *axes[k] * (weights[k] * axes[k]->y);
    const float length = sqrtf(SqrMagnitude(up));
    up = length > kMinEdgeLength ? up / length : Vector3f(0.0f, 0.0f, 0.0f);
    if (SqrMagnitude(up) <= kMinEdgeLength * kMinEdgeLength)
        up = Vector3f(0.0f, 1.0f, 0.0f);

    float lo = kFloatMax, hi = -kFloatMax;
    for (int32_t i = 0; i < pointCount; ++i)
    {
        const float d = Dot(up, points[i]);
        lo = d < lo ? d : lo;
        hi = d > hi ? d : hi;
    }
    // The slab reaches agentHeight below the lowest point, because an agent standing closer
    // underneath would not fit. Points from 2 to 5 along up and a height of 2 give a slab from 0
    // to 5.
    outPlanes.push_back(Plane(-up, Dot(up, up * (lo - agentHeight))));
    outPlanes.push_back(Plane(up, -Dot(up, up * hi)));
    // A leaning slab climbs past the obstacle's top and bottom away from its middle, so level
    // planes cap it at the bounds. With up within 10 degrees of vertical they are left out.
    if (fabsf(up.y) <= kUprightCos)
    {
        outPlanes.push_back(Plane(Vector3f(0.0f, -1.0f, 0.0f), (shape.bounds.m_Min.y - tileCentre.y) - agentHeight));
        outPlanes.push_back(Plane(Vector3f(0.0f, 1.0f, 0.0f), -(shape.bounds.m_Max.y - tileCentre.y)));
    }
    return true;
}

// Drops corners closer than tolerance to the segment between their neighbours: with 0.1, (5,0.05)
// between (0,0) and (10,0) goes. The strict comparison means a tolerance of zero removes nothing.
// As few as two corners may be left.
void SimplifyPolygon2D(dynamic_array<Vector2f>& outline, float tolerance)
{
    const float tolerance2 = tolerance * tolerance;
    for (size_t i = 0; outline.size() >= 3 && i < outline.size();)
    {
        const size_t n = outline.size();
        const Vector2f& prev = outline[i == 0 ? n - 1 : i - 1];
        const Vector2f& next = outline[i + 1 == n ? 0 : i + 1];
        const Vector2f s = next - prev;
        const Vector2f w = outline[i] - prev;
        const float s2 = Dot(s, s);
        Vector2f offset = w;
        if (s2 != 0.0f)
        {
            float t = Dot(w, s) / s2;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            offset = w - s * t;
        }
        if (!(Dot(offset, offset) < tolerance2))
        {
            ++i;
            continue;
        }
        const bool wasLast = i + 1 == n;
        // i stays, so the corner that slides into this place is tested next against the same
        // predecessor.
        outline.erase(outline.begin() + i);
        if (wasLast || outline.size() <= 2)
            return;
    }
}

// Cuts a convex polygon in place, one plane after another. An empty polygon stays empty, and the
// result can have fewer than three points when only a corner or edge touches a plane.
void ClipPolygonByPlanes(dynamic_array<Vector3f>& polygon, const Plane* planes, int32_t planeCount, PolygonClipScratch& scratch)
{
    for (int32_t p = 0; p < planeCount; ++p)
    {
        const size_t n = polygon.size();
        scratch.distances.resize_without_fill(n);
        float* d = scratch.distances.data();
        bool allInside = true, allOutside = true;
        for (size_t i = 0; i < n; ++i)
        {
            d[i] = planes[p].GetDistanceToPoint(polygon[i]);
            allInside = allInside && d[i] <= 0.0f;
            allOutside = allOutside && d[i] > 0.0f;
        }
        if (allInside)
            continue;
        if (allOutside)
        {
            polygon.clear();
            return;
        }
        scratch.points.clear();
        for (size_t cur = 0, prev = n - 1; cur < n; prev = cur++)
        {
            const float dp = d[prev], dc = d[cur];
            if (dp > 0.0f && dc < 0.0f)
            {
                // u weights the outside point: distances 3 and -1 give 0.25 of prev and 0.75 of
                // cur. The other branch also puts the outside point first, so an edge shared by
                // two triangles gives the same intersection whichever way it is walked.
                const float u = -dc / (dp - dc);
                scratch.points.push_back(polygon[prev] * u + polygon[cur] * (1.0f - u));
            }
            else if (dp < 0.0f && dc > 0.0f)
            {
                const float u = -dp / (dc - dp);
                scratch.points.push_back(polygon[cur] * u + polygon[prev] * (1.0f - u));
            }
            // Corners exactly on the plane are kept here and make no crossing above, so they are
            // not emitted twice.
            if (dc <= 0.0f)
                scratch.points.push_back(polygon[cur]);
        }
        polygon.swap(scratch.points);
    }
}

void BuildDetailHulls(DynamicMesh::HullList& hulls, const dynamic_array<Plane>& planes, const MinMaxAABB& box, const DetailMesh& mesh,
                      const uint8_t* tile)
{
    using namespace carve_hulls;
    NavMeshHeader header;
    memcpy(&header, tile, sizeof(header));
    NavMeshTileLayout layout;
    ComputeNavMeshTileLayout(header, layout);
    const TilePolygon* polygons = reinterpret_cast<const TilePolygon*>(tile + layout.polygons);
    const int32_t polygonCount = header.polygonCount;

    dynamic_array<uint8_t> marks(kMemTempAlloc);
    marks.resize(size_t(polygonCount), kMarkOutside, true);
    for (int32_t k = 0; k < polygonCount; ++k)
    {
        const DetailMesh::PolyRange& range = mesh.ranges[size_t(k)];
        if (range.vertexCount < 1)
            continue;
        Vector3f lo = mesh.vertices[size_t(range.vertexBase)], hi = lo;
        for (int32_t i = 1; i < range.vertexCount; ++i)
        {
            const Vector3f& v = mesh.vertices[size_t(range.vertexBase + i)];
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = v[a] < lo[a] ? v[a] : lo[a];
                hi[a] = v[a] > hi[a] ? v[a] : hi[a];
            }
        }
        if (BoxesOverlap(lo, hi, box))
            marks[size_t(k)] = kMarkUnder;
    }

    const size_t firstNew = hulls.size();
    dynamic_array<int32_t> stack(kMemTempAlloc);
    for (int32_t k = 0; k < polygonCount; ++k)
    {
        if (marks[size_t(k)] != kMarkUnder)
            continue;
        marks[size_t(k)] = kMarkTaken;
        hulls.emplace_back();
        DynamicMesh::DetailHull& hull = hulls.back();
        stack.clear();
        stack.push_back(k);
        while (!stack.empty())
        {
            const int32_t o = stack[stack.size() - 1];
            stack.pop_back();
            hull.polygons.push_back(o);
            const TilePolygon& polygon = polygons[o];
            for (int e = 0; e < polygon.vertexCount; ++e)
            {
                // Entries hold the neighbour's index plus one, so 5 leads to polygon 4. Zero,
                // values above the count and those with the top bit set, which turn negative, are
                // skipped.
                const int16_t entry = int16_t(polygon.edgeNeighbours[e]);
                if (entry < 1 || entry > polygonCount)
                    continue;
                const int32_t neighbour = entry - 1;
                if (marks[size_t(neighbour)] == kMarkUnder)
                {
                    // Marked when pushed, not when popped, so a polygon reached over two edges
                    // enters the stack once.
                    marks[size_t(neighbour)] = kMarkTaken;
                    stack.push_back(neighbour);
                }
            }
        }
        hull.planes = planes;
    }

    dynamic_array<Vector3f> welded(kMemTempAlloc);
    VertexWelder<kCarveDetailWelderBuckets> welder(&welded, kSurfaceWeldTolerance);
    SurfaceClipCallback callback(planes, welder);
    dynamic_array<Vector2f> points(kMemTempAlloc), outline(kMemTempAlloc);
    for (size_t h = firstNew; h < hulls.size(); ++h)
    {
        DynamicMesh::DetailHull& hull = hulls[h];
        welder.Reset(kSurfaceWeldTolerance);
        for (size_t i = 0; i < hull.polygons.size();)
        {
            callback.ClearHit();
            QueryDetailBVTree(mesh, mesh.ranges[size_t(hull.polygons[i])], box.m_Min, box.m_Max, callback);
            if (callback.GetHit())
            {
                ++i;
                continue;
            }
            // The last polygon fills the gap and i stays put so that it is tested next; the list's
            // order is not kept.
            hull.polygons[i] = hull.polygons[hull.polygons.size() - 1];
            hull.polygons.pop_back();
        }
        if (welded.empty())
        {
            hull.polygons.clear();
            continue;
        }
        points.clear();
        for (size_t i = 0; i < welded.size(); ++i)
            points.push_back(Vector2f(welded[i].x, welded[i].z));
        ConvexHull2D(outline, points);
        SimplifyPolygon2D(outline, kSurfaceWeldTolerance);
        if (outline.size() <= 2)
        {
            hull.polygons.clear();
            continue;
        }
        // From here the hull is a vertical prism around the patch's clipped surface; the
        // obstacle's own sides, top and bottom no longer bound it.
        hull.planes.clear();
        AppendOutlineWalls(hull.planes, outline.data(), int32_t(outline.size()));
    }
}

// out needs a slot for each polygon of mesh, and slots of skipped polygons keep what they held.
// The meshes stored there belong to the caller, to be released with DestroyClippedDetailMesh.
void ClipDetailMeshes(ClippedDetailMesh** out, const DynamicMesh& mesh, const DetailMesh& detail, const Vector3f& tileCentre,
                      float tolerance)
{
    dynamic_array<Vector3f> points(kMemTempAlloc);
    dynamic_array<Vector2f> outline(kMemTempAlloc);
    dynamic_array<Plane> walls(kMemTempAlloc);
    for (int32_t m = 0; m < mesh.GetPolyCount(); ++m)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(m);
        if (poly.carved != 1)
            continue;
        const DetailMesh::PolyRange& range = detail.ranges[size_t(mesh.GetPolyData(m))];
        if (range.vertexCount == poly.vertexCount)
            continue;

        mesh.GetPolyVertices(m, points);
        outline.clear();
        Vector3f lo = points[0], hi = points[0];
        for (size_t i = 0; i < points.size(); ++i)
        {
            outline.push_back(Vector2f(points[i].x, points[i].z));
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = points[i][a] < lo[a] ? points[i][a] : lo[a];
                hi[a] = points[i][a] > hi[a] ? points[i][a] : hi[a];
            }
        }
        walls.clear();
        AppendOutlineWalls(walls, outline.data(), int32_t(outline.size()));
        // Widens only the search, to catch triangles at the rim; the walls still cut at the exact
        // outline.
        const float grow = 2.0f * tolerance;
        lo.x -= grow;
        lo.z -= grow;
        hi.x += grow;
        hi.z += grow;

        ClippedDetailMesh* clipped = MORVA_NEW_ALIGNED(ClippedDetailMesh, kMemTempAlloc, 16)();
        clipped->polygon = m;
        out[m] = clipped;
        {
            // The callback's welder points at clipped->vertices, so the callback lives only in
            // this block and is gone before the vertices move or the mesh is destroyed.
            carve_hulls::DetailClipCallback callback(*clipped, walls, tolerance);
            QueryDetailBVTree(detail, range, lo, hi, callback);
        }
        for (size_t i = 0; i < clipped->vertices.size(); ++i)
            clipped->vertices[i] += tileCentre;
        // triangles counts indices, so two or fewer means not one whole triangle.
        if (clipped->vertices.size() < 3 || clipped->triangles.size() <= 2)
        {
            DestroyClippedDetailMesh(clipped);
            out[m] = nullptr;
        }
    }
}

void DestroyClippedDetailMesh(ClippedDetailMesh* mesh)
{
    MORVA_DELETE(mesh, kMemTempAlloc);
}
