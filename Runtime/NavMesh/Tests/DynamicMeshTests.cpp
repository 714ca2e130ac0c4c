// The carver's editable mesh: its point welder, cutting polygons by plane hulls, merging
// the pieces, and the cleanup that leaves a mesh the tile writer can use.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/NavMesh/Carving/DynamicMesh.h"
#include "Runtime/NavMesh/Tests/CarvingTestSupport.h"

namespace dynamic_mesh_tests
{
constexpr float kTolerance = 0.01f;

Vector3f P(float x, float z, float y = 0) { return Vector3f(x, y, z); }

// A rectangle of the mesh's winding (area2 > 0 at every corner).
std::vector<Vector3f> Rectangle(float x0, float z0, float x1, float z1)
{
    return {P(x0, z0), P(x0, z1), P(x1, z1), P(x1, z0)};
}

int32_t AddOutline(DynamicMesh& mesh, const std::vector<Vector3f>& points, int32_t data)
{
    std::vector<uint16_t> indices;
    for (const Vector3f& p : points)
        indices.push_back(uint16_t(mesh.GetWelder().AddNew(p)));
    mesh.AddPolygon(indices.data(), int32_t(indices.size()), data);
    return mesh.GetPolyCount() - 1;
}

// Walls around [x0, x1] x [z0, z1] (inside where every distance is <= 0), cutting the listed
// source polygons.
DynamicMesh::DetailHull BoxHull(float x0, float z0, float x1, float z1, std::initializer_list<int32_t> polygons)
{
    DynamicMesh::DetailHull hull;
    hull.planes.push_back(Plane(Vector3f(-1, 0, 0), x0));
    hull.planes.push_back(Plane(Vector3f(1, 0, 0), -x1));
    hull.planes.push_back(Plane(Vector3f(0, 0, -1), z0));
    hull.planes.push_back(Plane(Vector3f(0, 0, 1), -z1));
    for (int32_t p : polygons)
        hull.polygons.push_back(p);
    return hull;
}

std::vector<Vector3f> PolyPoints(const DynamicMesh& mesh, int32_t polygon)
{
    dynamic_array<Vector3f> points(kMemTempAlloc);
    mesh.GetPolyVertices(polygon, points);
    return std::vector<Vector3f>(points.begin(), points.end());
}

float TotalArea(const DynamicMesh& mesh)
{
    float area = 0;
    for (int32_t i = 0; i < mesh.GetPolyCount(); ++i)
        area += carving_test::AreaXZ(PolyPoints(mesh, i));
    return area;
}

// Every polygon convex in the mesh's winding with 3 to 6 corners.
void ExpectConvexPieces(const DynamicMesh& mesh)
{
    for (int32_t i = 0; i < mesh.GetPolyCount(); ++i)
    {
        const std::vector<Vector3f> points = PolyPoints(mesh, i);
        ASSERT_GE(points.size(), 3u);
        ASSERT_LE(points.size(), 6u);
        for (size_t k = 0; k < points.size(); ++k)
            EXPECT_GT(DynamicMeshArea2(points[(k + points.size() - 1) % points.size()], points[k], points[(k + 1) % points.size()]), 0.0f)
                << "polygon " << i << " corner " << k;
    }
}

// How many polygons hold (x, z) strictly inside.
int Coverage(const DynamicMesh& mesh, float x, float z)
{
    int count = 0;
    for (int32_t i = 0; i < mesh.GetPolyCount(); ++i)
    {
        const std::vector<Vector3f> points = PolyPoints(mesh, i);
        bool inside = true;
        for (size_t k = 0; k < points.size() && inside; ++k)
        {
            const Vector3f& a = points[k];
            const Vector3f& b = points[(k + 1) % points.size()];
            inside = DynamicMeshArea2(a, b, P(x, z)) > 1e-6f;
        }
        count += inside;
    }
    return count;
}

// Shared edges point at each other; every other slot is 0.
void ExpectNeighboursConsistent(const DynamicMesh& mesh)
{
    for (int32_t i = 0; i < mesh.GetPolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        for (int e = 0; e < poly.vertexCount; ++e)
        {
            const uint16_t a = poly.vertices[e], b = poly.vertices[(e + 1) % poly.vertexCount];
            int found = 0;
            for (int32_t j = 0; j < mesh.GetPolyCount(); ++j)
            {
                const DynamicMesh::Poly& other = mesh.GetPoly(j);
                for (int f = 0; f < other.vertexCount; ++f)
                    if (other.vertices[f] == b && other.vertices[(f + 1) % other.vertexCount] == a)
                    {
                        found = j + 1;
                        EXPECT_EQ(other.neighbours[f], i + 1) << "polygon " << j << " slot " << f;
                    }
            }
            EXPECT_EQ(poly.neighbours[e], found) << "polygon " << i << " slot " << e;
        }
    }
}

TEST(VertexWelder, AddNewNeverMergesAddUniqueReusesWithinTheTolerance)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    VertexWelder<64> welder(&vertices, kTolerance);
    EXPECT_EQ(welder.AddNew(Vector3f(1, 2, 3)), 0);
    EXPECT_EQ(welder.AddNew(Vector3f(1, 2, 3)), 1);
    EXPECT_EQ(welder.AddUnique(Vector3f(1.004f, 2, 3.004f)), 1);  // the later of two equally near
    EXPECT_EQ(welder.AddUnique(Vector3f(1, 2.02f, 3)), 2);  // outside: a new vertex
    EXPECT_EQ(welder.AddUnique(Vector3f(1, 2.013f, 3)), 2);  // nearer the new one than the first two
    EXPECT_EQ(welder.AddUnique(Vector3f(1.0f + kTolerance * 2, 2, 3)), 3);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[2], Vector3f(1, 2.02f, 3));
}

TEST(VertexWelder, WeldsAcrossCellBoundariesAndNegativeCoordinates)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    VertexWelder<64> welder(&vertices, kTolerance);
    // Cells are 0.1 wide: these pairs sit on either side of a cell boundary.
    const Vector3f pairs[][2] = {
        {Vector3f(-0.001f, 0, 0), Vector3f(0.003f, 0, 0)},
        {Vector3f(5, -0.1001f, 2), Vector3f(5, -0.0995f, 2)},
        {Vector3f(-3.2f, 1, -0.7002f), Vector3f(-3.2f, 1, -0.6998f)},
    };
    for (const auto& pair : pairs)
    {
        const int first = welder.AddUnique(pair[0]);
        EXPECT_EQ(welder.AddUnique(pair[1]), first) << pair[0].x << " " << pair[0].y << " " << pair[0].z;
    }
    EXPECT_EQ(vertices.size(), 3u);
}

TEST(VertexWelder, ManyPointsInFewBucketsFindThemselves)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    VertexWelder<64> welder(&vertices, kTolerance);
    std::vector<Vector3f> grid;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            grid.push_back(Vector3f(float(i) * 0.05f - 1, float((i + j) % 3) * 0.05f, float(j) * 0.05f - 1));
    for (size_t k = 0; k < grid.size(); ++k)
        ASSERT_EQ(welder.AddUnique(grid[k]), int(k));
    for (size_t k = 0; k < grid.size(); ++k)
        ASSERT_EQ(welder.AddUnique(grid[k] + Vector3f(0.003f, -0.003f, 0.003f)), int(k));
    EXPECT_EQ(vertices.size(), grid.size());
}

TEST(DynamicMeshClip, PolygonInsideAHullIsRemoved)
{
    DynamicMesh mesh(kTolerance);
    AddOutline(mesh, Rectangle(0, 0, 1, 1), 4);
    DynamicMesh::HullList hulls;
    hulls.push_back(BoxHull(-1, -1, 2, 2, {4}));
    EXPECT_TRUE(mesh.ClipPolys(hulls));
    EXPECT_EQ(mesh.GetPolyCount(), 0);
}

TEST(DynamicMeshClip, HullsLeaveOutsideAndUnlistedPolygonsAlone)
{
    struct Case
    {
        const char* name;
        DynamicMesh::DetailHull hull;
    };
    Case cases[] = {
        {"beyond one plane", BoxHull(1.0f + 2 * kTolerance, -1, 3, 2, {0})},
        {"another source", BoxHull(0.25f, 0.25f, 0.75f, 0.75f, {1})},
        {"no source", BoxHull(0.25f, 0.25f, 0.75f, 0.75f, {})},
    };
    for (Case& c : cases)
    {
        DynamicMesh mesh(kTolerance);
        AddOutline(mesh, Rectangle(0, 0, 1, 1), 0);
        DynamicMesh::HullList hulls;
        hulls.push_back(c.hull);
        EXPECT_FALSE(mesh.ClipPolys(hulls)) << c.name;
        ASSERT_EQ(mesh.GetPolyCount(), 1) << c.name;
        EXPECT_EQ(mesh.GetPoly(0).carved, 0) << c.name;
        EXPECT_EQ(PolyPoints(mesh, 0), Rectangle(0, 0, 1, 1)) << c.name;
    }
}

TEST(DynamicMeshClip, VerticesWithinTheToleranceOfAPlaneLieOnIt)
{
    struct Case
    {
        float hullEnd;  // the hull covers x up to here, the square x up to 1
        int remaining;  // polygons left of the square
    };
    const Case cases[] = {
        {1.0f - 0.5f * kTolerance, 0},  // the right edge counts as on the wall: removed whole
        {1.0f + 0.5f * kTolerance, 0},
        {1.0f - 3.0f * kTolerance, 1},  // a sliver stays
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(kTolerance);
        AddOutline(mesh, Rectangle(0, 0, 1, 1), 0);
        DynamicMesh::HullList hulls;
        hulls.push_back(BoxHull(-1, -1, c.hullEnd, 2, {0}));
        EXPECT_TRUE(mesh.ClipPolys(hulls)) << c.hullEnd;
        EXPECT_EQ(mesh.GetPolyCount(), c.remaining) << c.hullEnd;
        if (c.remaining != 0)
            EXPECT_NEAR(TotalArea(mesh), 1.0f - c.hullEnd, 1e-5f);
    }
}

TEST(DynamicMeshClip, InsidePartKeepsVerticesOnAPlaneAndLabelsEdges)
{
    // One plane, x <= 1 +- half the tolerance; the corner at x 1 lies within the tolerance of
    // it, so it stays as it is (no crossing point beside it). Codes: input edge i ends at
    // input vertex i; 0x80 | plane for points coming in along the plane.
    const float t = kTolerance;
    struct Case
    {
        const char* name;
        std::vector<Vector3f> polygon;
        float planeAt;
        std::vector<Vector3f> inside;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {"corner just outside", {P(0, 0), P(1, 1), P(2, 0)}, 1 - 0.5f * t, {P(1 - 0.5f * t, 0), P(0, 0), P(1, 1)}, {0x80, 0, 1}},
        {"corner just inside, after an outside one", {P(0, 0), P(0, 1), P(2, 1), P(1, 0)}, 1 + 0.5f * t,
         {P(0, 0), P(0, 1), P(1 + 0.5f * t, 1), P(1, 0)}, {0, 1, 2, 0x80}},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(t);
        DynamicMesh::DetailHull hull;
        hull.planes.push_back(Plane(Vector3f(1, 0, 0), -c.planeAt));
        DynamicMesh::ClipScratch scratch;
        dynamic_array<Vector3f> points(kMemTempAlloc), inside(kMemTempAlloc);
        dynamic_array<uint8_t> codes(kMemTempAlloc);
        for (const Vector3f& p : c.polygon)
            points.push_back(p);
        mesh.IntersectPolyHull(points, hull, scratch, inside, codes);
        ASSERT_EQ(inside.size(), c.inside.size()) << c.name;
        for (size_t i = 0; i < inside.size(); ++i)
        {
            EXPECT_NEAR(inside[i].x, c.inside[i].x, 1e-6f) << c.name << " " << i;
            EXPECT_NEAR(inside[i].z, c.inside[i].z, 1e-6f) << c.name << " " << i;
        }
        EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.end()), c.codes) << c.name;
    }
}

TEST(DynamicMeshClip, HullsOfMoreThan128PlanesCutNothing)
{
    // A many-sided hole in a square: 128 planes cut (the inside part passes the clip
    // scratch's first room), one more is past what the edge codes can name.
    for (int planes : {128, 129})
    {
        DynamicMesh mesh(kTolerance);
        AddOutline(mesh, Rectangle(0, 0, 4, 4), 0);
        DynamicMesh::HullList hulls;
        DynamicMesh::DetailHull hull;
        for (int k = 0; k < planes; ++k)
        {
            const float angle = float(k) * 6.2831853f / float(planes);
            const Vector3f n(cosf(angle), 0, sinf(angle));
            hull.planes.push_back(Plane(n, -(Dot(n, P(2, 2)) + 1)));
        }
        hull.polygons.push_back(0);
        hulls.push_back(hull);
        const bool cut = planes <= kMaxHullPlanes;
        EXPECT_EQ(mesh.ClipPolys(hulls), cut) << planes;
        if (!cut)
        {
            ASSERT_EQ(mesh.GetPolyCount(), 1);
            EXPECT_EQ(mesh.GetPoly(0).carved, 0);
            continue;
        }
        ExpectConvexPieces(mesh);
        // Points this close together stay within the tolerance of several planes: the hole's
        // edge may move by about the tolerance.
        const float hole = float(planes) * tanf(3.14159265f / float(planes));
        EXPECT_NEAR(TotalArea(mesh), 16 - hole, 2 * 3.14159265f * kTolerance);
        for (float x = 0.05f; x < 4; x += 0.1f)
            for (float z = 0.07f; z < 4; z += 0.1f)
            {
                const float r2 = (x - 2) * (x - 2) + (z - 2) * (z - 2);
                if (r2 < 0.95f * 0.95f)
                    EXPECT_EQ(Coverage(mesh, x, z), 0) << x << " " << z;
                else if (r2 > 1.05f * 1.05f)
                    EXPECT_EQ(Coverage(mesh, x, z), 1) << x << " " << z;
            }
    }
}

TEST(DynamicMeshClip, CutPiecesAreCarvedKeepTheirDataAndAreCutAgain)
{
    DynamicMesh mesh(kTolerance);
    AddOutline(mesh, Rectangle(0, 0, 2, 2), 7);
    AddOutline(mesh, Rectangle(2, 0, 4, 2), 8);
    DynamicMesh::HullList hulls;
    hulls.push_back(BoxHull(-1, -1, 1, 3, {7}));  // the left half of polygon 7
    hulls.push_back(BoxHull(1.5f, -1, 3, 3, {7}));  // then its pieces from x 1.5
    EXPECT_TRUE(mesh.ClipPolys(hulls));

    // Polygon 8 is untouched (and first: the cut polygon's slot was discarded).
    ASSERT_GE(mesh.GetPolyCount(), 2);
    EXPECT_EQ(mesh.GetPolyData(0), 8);
    EXPECT_EQ(mesh.GetPoly(0).carved, 0);
    EXPECT_EQ(PolyPoints(mesh, 0), Rectangle(2, 0, 4, 2));
    float area = 0;
    for (int32_t i = 1; i < mesh.GetPolyCount(); ++i)
    {
        EXPECT_EQ(mesh.GetPolyData(i), 7);
        EXPECT_EQ(mesh.GetPoly(i).carved, 1);
        for (const Vector3f& p : PolyPoints(mesh, i))
        {
            EXPECT_GE(p.x, 1.0f - 1e-5f);
            EXPECT_LE(p.x, 1.5f + 1e-5f);
        }
        area += carving_test::AreaXZ(PolyPoints(mesh, i));
    }
    EXPECT_NEAR(area, 0.5f * 2.0f, 1e-5f);
    ExpectConvexPieces(mesh);
}

TEST(DynamicMeshClip, HoleInTheMiddleIsCoveredOnceAround)
{
    struct Case
    {
        std::vector<Vector3f> polygon;
        float x0, z0, x1, z1;
    };
    const Case cases[] = {
        {Rectangle(0, 0, 4, 4), 1, 1, 3, 3},
        {Rectangle(0, 0, 4, 4), 0.5f, 2.5f, 1.5f, 3.5f},  // off centre
        {{P(0, 0), P(0, 4), P(2, 5), P(4, 4), P(4, 0), P(2, -1)}, 1.2f, 0.7f, 2.9f, 2.1f},  // a hexagon
        {{P(0, 0), P(0, 4), P(4, 0)}, 0.5f, 0.5f, 1.5f, 1.5f},  // a triangle
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(kTolerance);
        AddOutline(mesh, c.polygon, 3);
        DynamicMesh::HullList hulls;
        hulls.push_back(BoxHull(c.x0, c.z0, c.x1, c.z1, {3}));
        ASSERT_TRUE(mesh.ClipPolys(hulls));
        ExpectConvexPieces(mesh);
        EXPECT_NEAR(TotalArea(mesh), carving_test::AreaXZ(c.polygon) - (c.x1 - c.x0) * (c.z1 - c.z0), 1e-4f);
        // Off-grid samples: once inside the polygon and outside the hole, never in the hole.
        for (float x = -0.93f; x < 5; x += 0.137f)
            for (float z = -0.91f; z < 5; z += 0.129f)
            {
                const bool inPolygon = carving_test::ContainsXZ(c.polygon, x, z);
                const bool inHole = x > c.x0 && x < c.x1 && z > c.z0 && z < c.z1;
                EXPECT_EQ(Coverage(mesh, x, z), inPolygon && !inHole ? 1 : 0) << x << " " << z;
            }
        mesh.Cleanup();
        ExpectNeighboursConsistent(mesh);
    }
}

TEST(DynamicMeshMerge, TwoTrianglesMergeOnlyIntoAConvexQuad)
{
    auto piece = [](std::initializer_list<Vector3f> points) {
        DynamicMeshPiece p;
        p.count = 0;
        for (const Vector3f& v : points)
            p.points[p.count++] = v;
        return p;
    };
    const DynamicMeshPiece a = piece({P(0, 0), P(0, 1), P(1, 1)});
    struct Case
    {
        const char* name;
        DynamicMeshPiece b;
        bool merges;
    };
    const Case cases[] = {
        {"square", piece({P(0, 0), P(1, 1), P(1, 0)}), true},
        {"reflex junction", piece({P(0, 0), P(1, 1), P(2, 1.5f)}), false},
        // Both junctions turn the right way, but one corner of the quad is nearly straight.
        {"flat corner", piece({P(0, 0), P(1, 1), P(2, 0.999f)}), false},
        {"no shared edge", piece({P(0, 0), P(1, 0), P(1, -1)}), false},
    };
    for (const Case& c : cases)
    {
        DynamicMeshPiece merged;
        merged.count = -1;
        ASSERT_EQ(DynamicMesh::TryMergePolygons(merged, a, c.b), c.merges) << c.name;
        if (!c.merges)
            continue;
        ASSERT_EQ(merged.count, 4) << c.name;
        const Vector3f expected[4] = {P(0, 0), P(0, 1), P(1, 1), P(1, 0)};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(merged.points[k], expected[k]) << c.name << " " << k;
    }
}

TEST(DynamicMeshMerge, AtMostSixCorners)
{
    // A convex hexagon split along a diagonal merges back; a triangle on one of the hexagon's
    // edges would make a convex heptagon, which is refused.
    std::vector<Vector3f> hexagon;
    for (int k = 0; k < 6; ++k)
    {
        const float angle = -float(k) * 3.14159265f / 3.0f;  // the mesh's winding
        hexagon.push_back(P(cosf(angle) * 2, sinf(angle) * 2));
    }
    ASSERT_GT(DynamicMeshArea2(hexagon[5], hexagon[0], hexagon[1]), 0.0f);
    DynamicMeshPiece five, three, six, cap;
    five.count = 0;
    for (int k = 0; k < 5; ++k)
        five.points[five.count++] = hexagon[size_t(k)];
    three.count = 3;
    three.points[0] = hexagon[4];
    three.points[1] = hexagon[5];
    three.points[2] = hexagon[0];
    DynamicMeshPiece merged;
    ASSERT_TRUE(DynamicMesh::TryMergePolygons(merged, five, three));
    EXPECT_EQ(merged.count, 6);
    EXPECT_NEAR(carving_test::AreaXZ(std::vector<Vector3f>(merged.points, merged.points + 6)), carving_test::AreaXZ(hexagon), 1e-5f);

    six.count = 6;
    for (int k = 0; k < 6; ++k)
        six.points[k] = hexagon[size_t(k)];
    // A low cap outside the edge 0 -> 1.
    const Vector3f mid = (hexagon[0] + hexagon[1]) * 0.5f;
    const Vector3f outward = mid * 0.05f;
    cap.count = 3;
    cap.points[0] = hexagon[1];
    cap.points[1] = hexagon[0];
    cap.points[2] = mid + outward;
    ASSERT_GT(DynamicMeshArea2(cap.points[0], cap.points[1], cap.points[2]), 0.0f);
    EXPECT_FALSE(DynamicMesh::TryMergePolygons(merged, six, cap));
}

TEST(DynamicMeshCleanup, ThinAndInvertedPolygonsAreCollapsedAndRemoved)
{
    DynamicMesh mesh(kTolerance);
    auto& welder = mesh.GetWelder();
    const uint16_t v0 = uint16_t(welder.AddNew(P(0, 0))), v1 = uint16_t(welder.AddNew(P(0, 1))), v2 = uint16_t(welder.AddNew(P(1, 1)));
    const uint16_t v3 = uint16_t(welder.AddNew(P(1, 0)));
    const uint16_t near3 = uint16_t(welder.AddNew(P(1.005f, 0)));  // within the tolerance of v3
    const uint16_t v5 = uint16_t(welder.AddNew(P(1.5f, -0.5f)));
    const uint16_t sliver = uint16_t(welder.AddNew(P(1.00001f, 0.5f)));

    const uint16_t square[] = {v0, v1, v2, near3};  // uses the vertex the inverted triangle welds away
    const uint16_t inverted[] = {near3, v3, v5};
    const uint16_t thin[] = {v3, v2, sliver};  // positive but far too thin
    const uint16_t two[] = {v0, v1};
    mesh.AddPolygon(square, 4, 10);
    mesh.AddPolygon(inverted, 3, 11);
    mesh.AddPolygon(thin, 3, 12);
    mesh.AddPolygon(two, 2, 13);
    mesh.Cleanup();

    ASSERT_EQ(mesh.GetPolyCount(), 1);
    EXPECT_EQ(mesh.GetPolyData(0), 10);
    // The short edge of the inverted triangle was welded in the square too.
    EXPECT_EQ(PolyPoints(mesh, 0), Rectangle(0, 0, 1, 1));
    EXPECT_EQ(mesh.GetVertexCount(), 4);
}

TEST(DynamicMeshCleanup, RepeatsRemovedIndicesDenseNeighboursLinked)
{
    DynamicMesh mesh(kTolerance);
    auto& welder = mesh.GetWelder();
    std::vector<uint16_t> v;
    welder.AddNew(P(9, 9));  // used by no polygon
    for (const Vector3f& p : {P(0, 0), P(0, 1), P(1, 1), P(1, 0), P(2, 1), P(2, 0), P(1, 2)})
        v.push_back(uint16_t(welder.AddNew(p)));
    const uint16_t right[] = {v[3], v[2], v[4], v[4], v[5]};  // a repeated index
    const uint16_t left[] = {v[0], v[1], v[2], v[3], v[0]};  // repeated across the wrap
    const uint16_t top[] = {v[1], v[6], v[2]};
    mesh.AddPolygon(right, 5, 0);
    mesh.AddPolygon(left, 5, 1);
    mesh.AddPolygon(top, 3, 2);
    mesh.Cleanup();

    ASSERT_EQ(mesh.GetPolyCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        for (int k = 0; k < poly.vertexCount; ++k)
            EXPECT_NE(poly.vertices[k], poly.vertices[(k + 1) % poly.vertexCount]) << i;
    }
    // First use, polygon by polygon: right takes 0..3, left (its repeat across the wrap gone,
    // so it starts at its second vertex) 4 and 5, top 6.
    const std::vector<std::vector<uint16_t>> expected = {{0, 1, 2, 3}, {4, 1, 0, 5}, {4, 6, 1}};
    for (int32_t i = 0; i < 3; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        EXPECT_EQ(std::vector<uint16_t>(poly.vertices, poly.vertices + poly.vertexCount), expected[size_t(i)]) << i;
    }
    // Those that lost an entry no longer match their tile polygon.
    EXPECT_EQ(mesh.GetPoly(0).carved, 1);
    EXPECT_EQ(mesh.GetPoly(1).carved, 1);
    EXPECT_EQ(mesh.GetPoly(2).carved, 0);
    ASSERT_EQ(mesh.GetVertexCount(), 7);
    EXPECT_EQ(mesh.GetVertex(0), P(1, 0));
    EXPECT_EQ(mesh.GetVertex(6), P(1, 2));
    // right's edge 0 (v3 -> v2) meets left's edge 1 (v2 -> v3); left's edge 0 meets top's edge 2.
    EXPECT_EQ(mesh.GetPoly(0).neighbours[0], 2);
    EXPECT_EQ(mesh.GetPoly(1).neighbours[1], 1);
    EXPECT_EQ(mesh.GetPoly(1).neighbours[0], 3);
    EXPECT_EQ(mesh.GetPoly(2).neighbours[2], 2);
    ExpectNeighboursConsistent(mesh);
}
}  // namespace dynamic_mesh_tests
