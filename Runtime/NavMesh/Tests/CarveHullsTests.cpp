// Carve hulls: an obstacle's planes grown by the agent, outline simplification, plane
// clipping, the hulls refined against the surface's detail triangles, and the detail
// triangles of carved polygons.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/NavMesh/Carving/CarveHulls.h"
#include "Runtime/NavMesh/Carving/DetailMesh.h"
#include "Runtime/NavMesh/Tests/CarvingTestSupport.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"

namespace carve_hulls_tests
{
using carving_test::AxisAngle;
using carving_test::BoxShape;

// The expected numbers below are built from these two: walls stand 0.5 outside an outline, and
// floors lie 2 below an obstacle's bottom.
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentRadius = 0.5f;

// A plane holds the points with Dot(normal, p) + distance <= 0, so normal (-1, 0, 0) with distance
// -1.5 means x >= -1.5. Normal and distance are compared as stored: the same plane facing the
// other way fails.
void ExpectPlane(const Plane& plane, const Vector3f& normal, float distance, const char* what)
{
    EXPECT_NEAR(plane.normal.x, normal.x, 1e-5f) << what;
    EXPECT_NEAR(plane.normal.y, normal.y, 1e-5f) << what;
    EXPECT_NEAR(plane.normal.z, normal.z, 1e-5f) << what;
    EXPECT_NEAR(plane.distance, distance, 1e-5f) << what;
}

dynamic_array<Plane> HullPlanes(const CarveShape& shape, const std::vector<Vector3f>& points, bool* built = nullptr)
{
    dynamic_array<Plane> planes(kMemTempAlloc);
    // If this plane survived, the upright box would count 7 planes instead of 6, and the test
    // without a hull would find a non-empty array.
    planes.push_back(Plane(Vector3f(9, 9, 9), 9));  // emptied first
    const bool ok = BuildCarveHullPlanes(planes, shape, Vector3f(0, 0, 0), points.data(), int32_t(points.size()), kAgentHeight, kAgentRadius);
    if (built != nullptr)
        *built = ok;
    return planes;
}

// The vector is sized first because CalcBoxCorners writes the eight corners through the bare
// pointer.
std::vector<Vector3f> BoxPoints(const CarveShape& shape)
{
    std::vector<Vector3f> points(8);
    CalcBoxCorners(points.data(), shape.centre, shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
    return points;
}

// An upright prism over an outline given in (x, z), from y 0 to 1.
std::vector<Vector3f> Prism(const std::vector<Vector2f>& outline)
{
    std::vector<Vector3f> points;
    for (const Vector2f& p : outline)
    {
        // The outline's second coordinate becomes z: Vector2f(0, 2) gives (0, 0, 2) and (0, 1, 2).
        // An outline of n points therefore yields 2n points, in pairs on one vertical line.
        points.push_back(Vector3f(p.x, 0, p.y));
        points.push_back(Vector3f(p.x, 1, p.y));
    }
    return points;
}

// The comparison with 0 is exact, so a wall has to be built with a y of exactly 0. A cap leaning
// by any amount has a nonzero y and is not counted, unless it leans all the way to vertical.
int WallCount(const dynamic_array<Plane>& planes)
{
    int walls = 0;
    for (const Plane& plane : planes)
        walls += plane.normal.y == 0.0f;
    return walls;
}

TEST(BuildCarveHullPlanes, UprightBoxHasFourMitredWallsFloorAndCeiling)
{
    const CarveShape box = BoxShape(Vector3f(0, 0.5f, 0), Vector3f(1, 0.5f, 1));
    const dynamic_array<Plane> planes = HullPlanes(box, BoxPoints(box));
    // An assertion that ends the test, since the lines below index planes 0 to 5. They also fix
    // the order: walls first, then floor, then ceiling.
    ASSERT_EQ(planes.size(), 6u);
    // The outline's corners moved by r along both edge normals: walls 1.5 out.
    ExpectPlane(planes[0], Vector3f(-1, 0, 0), -1.5f, "wall -x");
    ExpectPlane(planes[1], Vector3f(0, 0, 1), -1.5f, "wall +z");
    ExpectPlane(planes[2], Vector3f(1, 0, 0), -1.5f, "wall +x");
    ExpectPlane(planes[3], Vector3f(0, 0, -1), -1.5f, "wall -z");
    ExpectPlane(planes[4], Vector3f(0, -1, 0), -kAgentHeight, "floor: an agent height below the bottom at 0");
    ExpectPlane(planes[5], Vector3f(0, 1, 0), -1, "ceiling at the top");
}

TEST(BuildCarveHullPlanes, TiltedBoxesGetHorizontalCapsFromTheirBounds)
{
    // The up axis weighs each box axis by its upward part and by the larger of the other two
    // extents: for this box, tilting about x leans it by atan(cs / (1 + c^2)) (5 degrees at
    // 10, 13.9 at 30, 19.1 at 60, upright again at 90: Z is up then); about z the two equal
    // weights keep it upright.
    struct Case
    {
        Vector3f axis;
        float degrees;
        // Four walls and two caps along the up axis make 6; a box leaning far enough gets two
        // horizontal caps as well, which makes 8.
        size_t planes;
    };
    const Case cases[] = {
        {Vector3f(1, 0, 0), 10, 6}, {Vector3f(1, 0, 0), 30, 8}, {Vector3f(1, 0, 0), 60, 8},
        {Vector3f(1, 0, 0), 90, 6}, {Vector3f(0, 0, 1), 45, 6},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = AxisAngle(c.axis, c.degrees * 3.14159265f / 180.0f);
        const CarveShape box = BoxShape(Vector3f(0.25f, 1, -0.5f), Vector3f(1, 0.25f, 2), q);
        const dynamic_array<Plane> planes = HullPlanes(box, BoxPoints(box));
        // Ends the test on a wrong count, because planes 4 to 7 are read by index below.
        ASSERT_EQ(planes.size(), c.planes) << c.degrees;
        EXPECT_EQ(WallCount(planes), 4) << c.degrees;  // a rectangle seen from above
        // The floor and ceiling caps face opposite ways along the up axis.
        const Plane& floorCap = planes[4];
        const Plane& ceilingCap = planes[5];
        EXPECT_LT(floorCap.normal.y, 0.0f) << c.degrees;
        EXPECT_NEAR(Dot(floorCap.normal, ceilingCap.normal), -1.0f, 1e-5f) << c.degrees;
        // Ties the extra caps to the lean of the up axis. At 10 degrees of tilt the axis leans 5,
        // its y is about 0.996 and 6 planes suffice; at 30 it leans 13.9, y is about 0.971, below
        // the limit, and 8 are expected.
        EXPECT_EQ(fabsf(ceilingCap.normal.y) <= 0.9848077f, c.planes == 8) << c.degrees;
        if (c.planes == 8)
        {
            // The horizontal caps come from the box's bounds: -y + (min.y - 2) <= 0 keeps what is
            // above an agent height below the lowest point, and the next plane keeps what is below
            // the highest.
            ExpectPlane(planes[6], Vector3f(0, -1, 0), box.bounds.m_Min.y - kAgentHeight, "horizontal floor");
            ExpectPlane(planes[7], Vector3f(0, 1, 0), -box.bounds.m_Max.y, "horizontal ceiling");
        }
    }
}

TEST(BuildCarveHullPlanes, SharpCornersGetTwoPointsAndTheHullHoldsTheAgent)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> outline;
        // One wall per corner, and one more for each sharp corner. The square's 90 degree corners
        // add none, the right isosceles triangle has two of 45 degrees (3 + 2 = 5), and the
        // equilateral one three of 60 (3 + 3 = 6).
        int walls;
    };
    const float h = sqrtf(3.0f);
    const Case cases[] = {
        {"square", {Vector2f(0, 0), Vector2f(0, 2), Vector2f(2, 2), Vector2f(2, 0)}, 4},
        {"right isosceles: two 45 degree corners", {Vector2f(0, 0), Vector2f(0, 2), Vector2f(2, 0)}, 5},
        {"equilateral", {Vector2f(0, 0), Vector2f(1, h), Vector2f(2, 0)}, 6},
    };
    for (const Case& c : cases)
    {
        // The same shape serves each case and spans the prism's heights 0 to 1; the differing wall
        // counts come from the points.
        CarveShape shape = BoxShape(Vector3f(0, 0.5f, 0), Vector3f(1, 0.5f, 1));
        bool built = false;
        const dynamic_array<Plane> planes = HullPlanes(shape, Prism(c.outline), &built);
        ASSERT_TRUE(built) << c.name;
        EXPECT_EQ(int(planes.size()), c.walls + 2) << c.name;
        EXPECT_EQ(WallCount(planes), c.walls) << c.name;
        // Every point within the agent radius of the outline is inside every wall.
        for (const Vector2f& corner : c.outline)
            for (int k = 0; k < 64; ++k)
            {
                // Circles around the corners are enough: a wall is a half-space, so if it holds
                // the circles of two corners it also holds everything between them, including the
                // band along the edge. The 64 directions are 5.625 degrees apart.
                const float angle = float(k) * 6.2831853f / 64.0f;
                const Vector3f p(corner.x + cosf(angle) * kAgentRadius, 0.5f, corner.y + sinf(angle) * kAgentRadius);
                // Walls precede the caps in the array, so indices below c.walls leave out floor
                // and ceiling.
                for (int w = 0; w < c.walls; ++w)
                    EXPECT_LE(planes[size_t(w)].GetDistanceToPoint(p), 1e-5f) << c.name << " wall " << w;
            }
    }
}

TEST(BuildCarveHullPlanes, NearlyStraightOutlinePointsVanishFirst)
{
    // The square with a point just outside the middle of its +z edge: within 0.1 x radius of
    // the segment joining its neighbours it goes, beyond it makes a corner of its own.
    struct Case
    {
        float bulge;
        int walls;
    };
    // With a radius of 0.5 the tolerance is 0.05. The point lies midway between (0, 2) and (2, 2),
    // so its distance from their segment is the bulge itself: 0.04 is dropped and leaves 4 walls,
    // 0.06 stays and makes 5.
    const Case cases[] = {{0.04f, 4}, {0.06f, 5}};
    for (const Case& c : cases)
    {
        const std::vector<Vector2f> outline = {Vector2f(0, 0), Vector2f(0, 2), Vector2f(1, 2 + c.bulge), Vector2f(2, 2), Vector2f(2, 0)};
        const dynamic_array<Plane> planes = HullPlanes(BoxShape(Vector3f(0, 0.5f, 0), Vector3f(1, 0.5f, 1)), Prism(outline));
        EXPECT_EQ(WallCount(planes), c.walls) << c.bulge;
    }
}

TEST(BuildCarveHullPlanes, PointsOnOneVerticalLineGiveNoHull)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(Vector3f(1, float(i) * 0.25f, 2));
    // Starts as true so that the false expected below has to come from the builder.
    bool built = true;
    // Eight points at x 1, z 2 and heights 0 to 1.75: seen from above they are a single point,
    // which encloses no area to put walls around.
    const dynamic_array<Plane> planes = HullPlanes(BoxShape(Vector3f(1, 1, 2), Vector3f(0, 1, 0)), points, &built);
    EXPECT_FALSE(built);
    EXPECT_TRUE(planes.empty());
}

TEST(SimplifyPolygon2D, OneForwardPass)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> in;
        float tolerance;
        std::vector<Vector2f> out;
    };
    // A point goes when it is within the tolerance of the segment joining its neighbours. In the
    // thin triangle (1, 0.01) is 0.01 away, under 0.1. The last point's next neighbour is the
    // first: (0.5, 0) lies on the segment from (1, 0) to (0, 0). Two points are kept even when
    // they coincide, so the outline does not shrink further.
    const Case cases[] = {
        {"square", {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)}, 0.1f,
         {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)}},
        {"point on an edge", {Vector2f(0, 0), Vector2f(0, 0.5f), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)}, 0.01f,
         {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)}},
        {"thin triangle to two points", {Vector2f(0, 0), Vector2f(1, 0.01f), Vector2f(2, 0)}, 0.1f, {Vector2f(0, 0), Vector2f(2, 0)}},
        {"the last point", {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0.5f, 0)}, 0.01f,
         {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)}},
        {"two points stay", {Vector2f(0, 0), Vector2f(0, 0)}, 1, {Vector2f(0, 0), Vector2f(0, 0)}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Vector2f> outline(kMemTempAlloc);
        for (const Vector2f& p : c.in)
            outline.push_back(p);
        SimplifyPolygon2D(outline, c.tolerance);
        // Compared exactly: the points that remain keep their input values, their order and their
        // starting point.
        EXPECT_EQ(std::vector<Vector2f>(outline.begin(), outline.end()), c.out) << c.name;
    }
}

TEST(ClipPolygonByPlanes, KeepsTheInsideAndEmptiesWhatIsOutside)
{
    // One scratch object serves the three calls of this test, so a result must not depend on what
    // an earlier call left in it.
    PolygonClipScratch scratch;
    const Plane halves[] = {Plane(Vector3f(1, 0, 0), -1)};  // x <= 1
    dynamic_array<Vector3f> square(kMemTempAlloc);
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, 0)})
        square.push_back(p);
    // Clipping works in place; the copy keeps the square for the later cases.
    dynamic_array<Vector3f> polygon = square;
    ClipPolygonByPlanes(polygon, halves, 1, scratch);
    // The cut at x = 1 leaves [0, 1] x [0, 2]: two old corners, two new points on the cut, and an
    // area of 2.
    ASSERT_EQ(polygon.size(), 4u);
    for (const Vector3f& p : polygon)
        EXPECT_LE(p.x, 1.0f);
    std::vector<Vector3f> clipped(polygon.begin(), polygon.end());
    EXPECT_NEAR(carving_test::AreaXZ(clipped), 2.0f, 1e-6f);

    const Plane beyond[] = {Plane(Vector3f(1, 0, 0), 3), Plane(Vector3f(-1, 0, 0), -3)};  // x <= -3, then x >= 3
    // The first plane, x + 3 <= 0, already removes the whole square, whose x runs from 0 to 2. The
    // polygon must then stay empty through the rest of the list.
    polygon = square;
    ClipPolygonByPlanes(polygon, beyond, 2, scratch);
    EXPECT_TRUE(polygon.empty());

    // Many planes: an octagon's worth of cuts around the square's centre, more points than
    // the usual scratch room on the way.
    std::vector<Plane> many;
    // Planes 9 degrees apart, each 0.9 from the centre (1, 0, 1). The square's sides are 1 away,
    // so the cuts replace its outline entirely by a polygon of up to 40 sides.
    for (int k = 0; k < 40; ++k)
    {
        const float angle = float(k) * 6.2831853f / 40.0f;
        const Vector3f n(cosf(angle), 0, sinf(angle));
        many.push_back(Plane(n, -(Dot(n, Vector3f(1, 0, 1)) + 0.9f)));
    }
    polygon = square;
    ClipPolygonByPlanes(polygon, many.data(), int32_t(many.size()), scratch);
    EXPECT_GT(polygon.size(), 34u);
    // Each point is tested against the whole list, so a later cut may not bring back anything an
    // earlier one removed.
    for (const Vector3f& p : polygon)
        for (const Plane& plane : many)
            EXPECT_LE(plane.GetDistanceToPoint(p), 1e-5f);
}

// [SECTION] Detail hulls

// A hull of walls around [x0, x1] x [z0, z1] between two heights, relative to the tile centre.
dynamic_array<Plane> BoxPlanes(float x0, float z0, float x1, float z1, float y0, float y1)
{
    // Lower limits are stored with a plus sign and upper ones with a minus: -x + x0 <= 0 is x >=
    // x0, and x - x1 <= 0 is x <= x1.
    dynamic_array<Plane> planes(kMemTempAlloc);
    planes.push_back(Plane(Vector3f(-1, 0, 0), x0));
    planes.push_back(Plane(Vector3f(1, 0, 0), -x1));
    planes.push_back(Plane(Vector3f(0, 0, -1), z0));
    planes.push_back(Plane(Vector3f(0, 0, 1), -z1));
    planes.push_back(Plane(Vector3f(0, -1, 0), y0));
    planes.push_back(Plane(Vector3f(0, 1, 0), -y1));
    return planes;
}

// Holds one tile and the hulls built on it. The constructor writes the tile and derives its centre
// and detail mesh; each Build call then appends to hulls. Tests speak tile coordinates, while the
// planes, the query box and the resulting hulls are relative to the centre.
struct DetailHullFixture
{
    std::vector<uint8_t> bytes;
    Vector3f centre;
    DetailMesh mesh;
    DynamicMesh::HullList hulls;

    explicit DetailHullFixture(const navtest::NavTileDescription& tile) : bytes(navtest::WriteNavTile(tile))
    {
        const carving_test::TileView view(bytes.data());
        centre = (view.header.boundsMin + view.header.boundsMax) * 0.5f;
        BuildDetailMesh(mesh, bytes.data());
    }

    // The box hull and the query box around it (grown in x and z, reaching 0.5 lower, as the
    // carver's does), both given in tile coordinates.
    void Build(float x0, float z0, float x1, float z1, float y0, float y1, float grow = 0.5f)
    {
        const dynamic_array<Plane> planes =
            BoxPlanes(x0 - centre.x, z0 - centre.z, x1 - centre.x, z1 - centre.z, y0 - centre.y, y1 - centre.y);
        // The query box picks the candidate polygons and the planes decide what is really inside.
        // The top is not grown, and grow affects x and z only.
        const MinMaxAABB box(Vector3f(x0 - grow, y0 - 0.5f, z0 - grow) - centre, Vector3f(x1 + grow, y1, z1 + grow) - centre);
        BuildDetailHulls(hulls, planes, box, mesh, bytes.data());
    }

    // The hull's planes are vertical walls along [x0, x1] x [z0, z1] (tile coordinates),
    // within 0.01.
    void ExpectWallsAround(size_t hull, float x0, float z0, float x1, float z1) const
    {
        const dynamic_array<Plane>& planes = hulls[hull].planes;
        ASSERT_GE(planes.size(), 3u);
        const Vector3f corners[4] = {Vector3f(x0, 0, z0) - centre, Vector3f(x0, 0, z1) - centre, Vector3f(x1, 0, z1) - centre,
                                     Vector3f(x1, 0, z0) - centre};
        // The hull may have more than four planes, but each must be vertical, keep all four
        // corners within 0.01 of its inner side and touch at least two of them, so it runs along a
        // side of the rectangle.
        for (const Plane& plane : planes)
        {
            EXPECT_EQ(plane.normal.y, 0.0f);
            int on = 0;
            for (const Vector3f& c : corners)
            {
                const float d = plane.GetDistanceToPoint(c);
                EXPECT_LE(d, 0.01f);
                on += fabsf(d) <= 0.01f;
            }
            EXPECT_GE(on, 2) << "a wall away from the outline";
        }
        // Just outside each side is outside the hull.
        const Vector3f outside[4] = {Vector3f(x0 - 0.02f, 0, (z0 + z1) / 2), Vector3f(x1 + 0.02f, 0, (z0 + z1) / 2),
                                     Vector3f((x0 + x1) / 2, 0, z0 - 0.02f), Vector3f((x0 + x1) / 2, 0, z1 + 0.02f)};
        // The test above would accept a hull with a side missing. These points lie 0.02 out,
        // beyond the 0.01 tolerance, and at least one plane has to exclude each.
        for (const Vector3f& p : outside)
        {
            bool out = false;
            for (const Plane& plane : planes)
                out = out || plane.GetDistanceToPoint(p - centre) > 0;
            EXPECT_TRUE(out) << p.x << " " << p.z;
        }
    }
};

// The first square covers [0, 2] x [0, 2] at height 0; the second starts at x1Start at height y1.
// They never share vertices, even where positions coincide, so only the neighbour entries connect
// them.
navtest::NavTileDescription TwoSquares(float x1Start, float y1, bool linked)
{
    navtest::NavTileDescription tile;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, 0),
                     Vector3f(x1Start, y1, 0), Vector3f(x1Start, y1, 2), Vector3f(x1Start + 2, y1, 2), Vector3f(x1Start + 2, y1, 0)};
    navtest::NavTilePolygon a, b;
    a.vertices = {0, 1, 2, 3};
    b.vertices = {4, 5, 6, 7};
    if (linked)
    {
        // Edge 2 of a runs from (2, 0, 2) to (2, 0, 0) and edge 0 of b along x = x1Start. The link
        // therefore describes a real common edge only with x1Start 2 and y1 0, the values the
        // linked tests pass.
        a.neighbours = {0, 0, navtest::InternalEdge(1), 0};
        b.neighbours = {navtest::InternalEdge(0), 0, 0, 0};
    }
    tile.polygons = {a, b};
    return tile;
}

TEST(BuildDetailHulls, UnconnectedPolygonsGetAHullEachWalledAroundTheirPart)
{
    DetailHullFixture fixture(TwoSquares(2.5f, 0, false));
    // The box reaches over the gap from x 2 to 2.5. Each hull is the box cut down to its own
    // polygon: 1.5 to 2 for the first, 2.5 to 3 for the second.
    fixture.Build(1.5f, 0.5f, 3.0f, 1.5f, -1, 1);
    ASSERT_EQ(fixture.hulls.size(), 2u);
    ASSERT_EQ(fixture.hulls[0].polygons.size(), 1u);
    ASSERT_EQ(fixture.hulls[1].polygons.size(), 1u);
    EXPECT_EQ(fixture.hulls[0].polygons[0], 0);
    EXPECT_EQ(fixture.hulls[1].polygons[0], 1);
    fixture.ExpectWallsAround(0, 1.5f, 0.5f, 2.0f, 1.5f);
    fixture.ExpectWallsAround(1, 2.5f, 0.5f, 3.0f, 1.5f);
}

TEST(BuildDetailHulls, LinkedPolygonsShareOneHull)
{
    DetailHullFixture fixture(TwoSquares(2.0f, 0, true));
    fixture.Build(1.5f, 0.5f, 3.0f, 1.5f, -1, 1);
    ASSERT_EQ(fixture.hulls.size(), 1u);
    EXPECT_EQ(fixture.hulls[0].polygons.size(), 2u);
    // The common edge at x = 2 must not leave a wall: it would touch no corner of the rectangle
    // and fail the check.
    fixture.ExpectWallsAround(0, 1.5f, 0.5f, 3.0f, 1.5f);
}

TEST(BuildDetailHulls, StackedUnconnectedFloorsGetTheSamePlanes)
{
    DetailHullFixture fixture(TwoSquares(0.0f, 2, false));
    // Heights -1 to 5 take in both floors, at 0 and 2.
    fixture.Build(0.5f, 0.5f, 1.5f, 1.5f, -1, 5);
    ASSERT_EQ(fixture.hulls.size(), 2u);
    const DynamicMesh::DetailHull& a = fixture.hulls[0];
    const DynamicMesh::DetailHull& b = fixture.hulls[1];
    ASSERT_EQ(a.planes.size(), b.planes.size());
    for (size_t i = 0; i < a.planes.size(); ++i)
    {
        // Exact equality, without a tolerance: the floors differ in height only, and the walls
        // must not depend on it.
        EXPECT_EQ(a.planes[i].normal, b.planes[i].normal) << i;
        EXPECT_EQ(a.planes[i].distance, b.planes[i].distance) << i;
    }
    EXPECT_EQ(a.polygons[0], 0);
    EXPECT_EQ(b.polygons[0], 1);
    fixture.ExpectWallsAround(0, 0.5f, 0.5f, 1.5f, 1.5f);
}

TEST(BuildDetailHulls, PolygonsWhoseTrianglesMissTheHullLeaveIt)
{
    // Two triangles over a square, linked along the diagonal; the hull sits in the corner
    // of the second, inside the first's box.
    navtest::NavTileDescription tile;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 0), Vector3f(4, 0, 4)};
    navtest::NavTilePolygon lower, upper;
    lower.vertices = {0, 1, 2};
    // Edge 1 of the lower triangle, from (0, 4) to (4, 0), is the diagonal x + z = 4; the upper
    // triangle walks it the other way as its edge 0.
    lower.neighbours = {0, navtest::InternalEdge(1), 0};
    upper.vertices = {2, 1, 3};
    upper.neighbours = {navtest::InternalEdge(0), 0, 0};
    tile.polygons = {lower, upper};
    DetailHullFixture fixture(tile);
    // Growing by 1.5 brings the query box down to (1.7, 1.7), where x + z is 3.4, so it does
    // overlap the lower triangle. The hull's own corner (3.2, 3.2) has 6.4 and lies well beyond
    // the diagonal, so only the upper triangle may stay.
    fixture.Build(3.2f, 3.2f, 3.8f, 3.8f, -1, 1, 1.5f);
    ASSERT_EQ(fixture.hulls.size(), 1u);
    ASSERT_EQ(fixture.hulls[0].polygons.size(), 1u);
    EXPECT_EQ(fixture.hulls[0].polygons[0], 1);
    fixture.ExpectWallsAround(0, 3.2f, 3.2f, 3.8f, 3.8f);
}

TEST(BuildDetailHulls, HullsAboveTheSurfaceKeepNoPolygon)
{
    DetailHullFixture fixture(TwoSquares(2.0f, 0, true));
    // The floor cap (an agent height below the obstacle) is above the surface at 0.
    fixture.Build(0.5f, 0.5f, 3.0f, 1.5f, 0.25f, 3);
    // The query box reaches 0.5 lower, to -0.25, and finds the squares at height 0, so a hull is
    // made. Its planes begin at 0.25, no triangle enters it, and it remains in the list without
    // polygons.
    ASSERT_EQ(fixture.hulls.size(), 1u);
    EXPECT_TRUE(fixture.hulls[0].polygons.empty());
    // A box overlapping no polygon makes no hull at all.
    DetailHullFixture beside(TwoSquares(2.0f, 0, true));
    beside.Build(10, 10, 11, 11, -1, 1);
    EXPECT_TRUE(beside.hulls.empty());
}

TEST(BuildDetailHulls, AppendsAfterEarlierObstacles)
{
    DetailHullFixture fixture(TwoSquares(2.5f, 0, false));
    fixture.Build(0.5f, 0.5f, 1.0f, 1.0f, -1, 1);
    // The first box, grown to x 0 to 1.5, meets only the first square; this one, grown to 2.5 to
    // 4, only the second. Each call adds one hull, and the earlier one must keep its place.
    fixture.Build(3.0f, 0.5f, 3.5f, 1.0f, -1, 1);
    ASSERT_EQ(fixture.hulls.size(), 2u);
    EXPECT_EQ(fixture.hulls[0].polygons[0], 0);
    EXPECT_EQ(fixture.hulls[1].polygons[0], 1);
}

// [SECTION] Clipped detail meshes

struct ClipFixture
{
    std::vector<uint8_t> bytes;
    Vector3f centre;
    DetailMesh detail;
    DynamicMesh mesh{0.01f};
    std::vector<ClippedDetailMesh*> clipped;

    // Add fills the mesh and Clip runs once after the last Add, as the result array gets one entry
    // per polygon. The n-th polygon added is read back as clipped[n].
    explicit ClipFixture(const navtest::NavTileDescription& tile) : bytes(navtest::WriteNavTile(tile))
    {
        const carving_test::TileView view(bytes.data());
        centre = (view.header.boundsMin + view.header.boundsMax) * 0.5f;
        BuildDetailMesh(detail, bytes.data());
    }
    // The fixture owns the clipped meshes; entries stay null for polygons that got none.
    ~ClipFixture()
    {
        for (ClippedDetailMesh* m : clipped)
            if (m != nullptr)
                DestroyClippedDetailMesh(m);
    }
    // A polygon of the mesh given in tile coordinates.
    void Add(const std::vector<Vector3f>& points, int32_t source, uint8_t carved)
    {
        // The mesh works relative to the tile centre. Clip passes the same centre along, and the
        // resulting vertices are in tile coordinates again.
        std::vector<Vector3f> relative;
        for (const Vector3f& p : points)
            relative.push_back(p - centre);
        mesh.AddPolygonWelded(relative.data(), int32_t(relative.size()), source, carved);
    }
    void Clip()
    {
        clipped.assign(size_t(mesh.GetPolyCount()), nullptr);
        ClipDetailMeshes(clipped.data(), mesh, detail, centre, mesh.GetTolerance());
    }
};

// A square [0, 4]^2 whose detail triangles make a pyramid with its top (2, 1, 2).
navtest::NavTileDescription PyramidTile()
{
    navtest::NavTileDescription tile;
    tile.fanDetail = false;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)};
    navtest::NavTilePolygon square;
    square.vertices = {0, 1, 2, 3};
    // Numbers 0 to 3 in the triangles are the polygon's own vertices, so this first extra vertex
    // is number 4. Each triangle joins one side of the square to it.
    square.detailVertices = {Vector3f(2, 1, 2)};
    square.detailTriangles = {{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {3, 0, 4, 0}};
    tile.polygons = {square};
    return tile;
}

// Adds up the triangles' areas as seen from above, so slopes do not count and the sum can be
// compared with the carved outline's area. Overlapping triangles would make it too large, gaps too
// small.
float ClippedArea(const ClippedDetailMesh& m)
{
    EXPECT_EQ(m.triangles.size() % 3, 0u);
    float area = 0;
    // The bound t + 2 keeps the reads inside the array even when the check above has reported a
    // length that is not a multiple of 3.
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
    {
        std::vector<Vector3f> corners;
        for (int k = 0; k < 3; ++k)
            corners.push_back(m.vertices[m.triangles[t + size_t(k)]]);
        area += carving_test::AreaXZ(corners);
    }
    return area;
}

// Height falls with the larger of the two distances from the centre: 1 at (2, 2), 0 on the border,
// and at (1.5, 3) it is 1 - 1 * 0.5 = 0.5.
float PyramidHeight(float x, float z)
{
    return 1.0f - fmaxf(fabsf(x - 2), fabsf(z - 2)) * 0.5f;
}

TEST(ClipDetailMeshes, CarvedPolygonsGetTheirSourcesTrianglesInsideTheirOutline)
{
    ClipFixture fixture(PyramidTile());
    const std::vector<Vector3f> left = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(1.5f, 0, 4), Vector3f(1.5f, 0, 0)};
    const std::vector<Vector3f> right = {Vector3f(2.5f, 0, 0), Vector3f(2.5f, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)};
    fixture.Add(left, 0, 1);
    fixture.Add(right, 0, 0);  // not carved: none
    fixture.Clip();
    EXPECT_EQ(fixture.clipped[1], nullptr);
    const ClippedDetailMesh* m = fixture.clipped[0];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->polygon, 0);
    EXPECT_NEAR(ClippedArea(*m), 1.5f * 4, 1e-4f);
    // In tile coordinates, inside the outline, on the source's surface.
    for (const Vector3f& v : m->vertices)
    {
        EXPECT_TRUE(carving_test::ContainsXZ(left, v.x, v.z, 1e-4f)) << v.x << " " << v.z;
        // The outline was added flat at y 0, so these heights can only come from the source's
        // detail triangles.
        EXPECT_NEAR(v.y, PyramidHeight(v.x, v.z), 1e-5f) << v.x << " " << v.z;
    }
}

TEST(ClipDetailMeshes, PolygonsCountingAsManyVerticesAsTheirSourceGetNone)
{
    // A source with no extra detail vertices (4 own ones): a carved quad from it gets none, a
    // carved triangle does.
    navtest::NavTileDescription tile;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)};
    navtest::NavTilePolygon square;
    square.vertices = {0, 1, 2, 3};
    tile.polygons = {square};
    ClipFixture fixture(tile);
    fixture.Add({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)}, 0, 1);
    fixture.Add({Vector3f(2, 0, 2), Vector3f(2, 0, 3), Vector3f(3, 0, 2)}, 0, 1);
    fixture.Clip();
    // The quad has 4 vertices, as many as its source counts. In the pyramid tests the source
    // counts 4 + 1 = 5, which is why carved quads get triangles there. The triangle below has 3
    // and gets its area of 0.5.
    EXPECT_EQ(fixture.clipped[0], nullptr);
    ASSERT_NE(fixture.clipped[1], nullptr);
    EXPECT_NEAR(ClippedArea(*fixture.clipped[1]), 0.5f, 1e-5f);
}

TEST(ClipDetailMeshes, TinyAndWeldedFanTrianglesAreNotEmitted)
{
    navtest::NavTileDescription tile;
    tile.fanDetail = false;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)};
    navtest::NavTilePolygon square;
    square.vertices = {0, 1, 2, 3};
    // 4: a point a hair off the diagonal; 5, 6, 7: a triangle two of whose corners weld.
    square.detailVertices = {Vector3f(2.00001f, 0, 2), Vector3f(1, 0, 1), Vector3f(1, 0, 2), Vector3f(1.001f, 0, 1)};
    // The third triangle, over the diagonal, has an area of only about 0.00002. In the last one,
    // corners 5 and 7 are 0.001 apart, within the mesh's tolerance of 0.01, so they become one
    // point and no area is left.
    square.detailTriangles = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 2, 4, 0}, {5, 6, 7, 0}};
    tile.polygons = {square};
    ClipFixture fixture(tile);
    fixture.Add({Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)}, 0, 1);
    fixture.Clip();
    const ClippedDetailMesh* m = fixture.clipped[0];
    ASSERT_NE(m, nullptr);
    // Only the two halves of the square remain, and the second reuses vertices 0 and 2 of the
    // first instead of storing them again.
    EXPECT_EQ(std::vector<uint16_t>(m->triangles.begin(), m->triangles.end()), std::vector<uint16_t>({0, 1, 2, 0, 2, 3}));
}

TEST(ClipDetailMeshes, TooLittleLeftGivesNone)
{
    // The carved polygon lies beside every detail triangle of its source.
    ClipFixture fixture(PyramidTile());
    // The source ends at x = 4 and this outline starts at 5, so clipping leaves nothing. The
    // result is a null entry, not a mesh without triangles.
    fixture.Add({Vector3f(5, 0, 0), Vector3f(5, 0, 1), Vector3f(6, 0, 1), Vector3f(6, 0, 0)}, 0, 1);
    fixture.Clip();
    EXPECT_EQ(fixture.clipped[0], nullptr);
}
}  // namespace carve_hulls_tests
