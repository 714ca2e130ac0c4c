// The query's point and height queries and the 2D helpers they share.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/NavMesh/Tests/NavMeshQueryTestUtilities.h"

namespace nav_mesh_point_query_tests
{
using navmesh_query_test_utilities::FilterWithMask;
using navmesh_query_test_utilities::GridMesh;
using navmesh_test_utilities::TestStore;

// The height expected back for a polygon that has no detail triangles at all: the height query
// succeeds and returns this value instead of failing.
constexpr float kFloatMax = 3.4028235e38f;

// Builds a connection between two points. The value-initialised struct leaves each field not set
// here at zero. Area and flags go together, the flag being bit number area, so a change of the
// area to 3 needs flags 1u << 3. The up vector is the one the up-axis query must hand back later.
OffMeshRecordParams PointConnection(const Vector3f& start, const Vector3f& end)
{
    OffMeshRecordParams p{};
    p.start = start;
    p.end = end;
    p.up = Vector3f(0, 1, 0);
    p.costModifier = -1;
    p.direction = kOffMeshBidirectional;
    p.area = 2;
    p.flags = 1u << 2;
    return p;
}

// Applies the upper three rows of the matrix to a point, taking Get as (row, column) with the
// translation in column 3. The arithmetic is written out so that the expected world positions do
// not depend on the query's own transform code.
Vector3f Transformed(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

// Compares component by component with an absolute tolerance. The checks are non-fatal, so one
// call can report all three axes, and the label tells which comparison in the caller's loop went
// wrong.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Distances are taken in the xz plane and squared, so the differing y values must have no effect.
// For "before the start", the point (-3, 4) projects to a negative t, which is clamped to 0, and
// leaves 9 + 16 = 25. In "zero-length edge" the ends differ only in y, so the edge has no length
// in the plane and t must come out as 0 rather than as a division by zero.
TEST(NavMeshGeometry2D, SegmentPointDistance)
{
    const struct
    {
        const char* name;
        Vector3f p, a, b;
        float distanceSq, t;
    } cases[] = {
        {"over the middle", Vector3f(1, 5, 1), Vector3f(0, 0, 0), Vector3f(2, 9, 0), 1.0f, 0.5f},
        {"before the start", Vector3f(-3, 0, 4), Vector3f(0, 0, 0), Vector3f(2, 0, 0), 25.0f, 0.0f},
        {"past the end", Vector3f(5, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0), 9.0f, 1.0f},
        {"zero-length edge", Vector3f(3, 0, 4), Vector3f(0, 7, 0), Vector3f(0, -7, 0), 25.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // No valid t is negative, so a t that was left unwritten shows up in the second check.
        float t = -1;
        // Exact comparison works because the inputs and results of these rows are small values
        // that floats represent exactly.
        EXPECT_EQ(SegmentPointDistanceSqr2D(c.p, c.a, c.b, t), c.distanceSq) << c.name;
        EXPECT_EQ(t, c.t) << c.name;
    }
}

// The height is a plus weighted steps towards b and c. At (0.5, 0.5) both weights are 0.25, so the
// height is 1 + 0.25 * (5 - 1) + 0.25 * (3 - 1) = 2.5. The margin accepts a point 0.00005 outside
// edge a-c and refuses one 0.001 outside. Beyond the hypotenuse the weights are 0.75 each and add
// up to 1.5, more than the whole.
TEST(NavMeshGeometry2D, TriangleHeightWithItsMargin)
{
    const Vector3f a(0, 1, 0), b(0, 3, 2), c(2, 5, 0);
    const struct
    {
        const char* name;
        Vector3f p;
        bool inside;
        float height;
    } cases[] = {
        {"at a", Vector3f(0, 0, 0), true, 1.0f},
        {"middle of a-c", Vector3f(1, 0, 0), true, 3.0f},
        {"inside", Vector3f(0.5f, 0, 0.5f), true, 1.0f + 0.25f * 4.0f + 0.25f * 2.0f},
        {"just outside within the margin", Vector3f(1, 0, -0.00005f), true, 0.0f},
        {"outside the margin", Vector3f(1, 0, -0.001f), false, 0.0f},
        {"beyond the hypotenuse", Vector3f(1.5f, 0, 1.5f), false, 0.0f},
    };
    for (const auto& k : cases)
    {
        float height = -1;
        EXPECT_EQ(GetTriangleHeight2D(k.p, a, b, c, height), k.inside) << k.name;
        // A height of 0 in the table means "not compared". The row within the margin uses it,
        // since only its acceptance matters there; no point of this triangle has height 0, so the
        // marker cannot hide a real expectation.
        if (k.inside && k.height != 0.0f)
        {
            EXPECT_FLOAT_EQ(height, k.height) << k.name;
        }
    }
    // A degenerate triangle holds nothing.
    float height;
    // With all corners equal the area is zero and no weights exist. Only the return value is
    // looked at, because height has no defined content after a refusal.
    EXPECT_FALSE(GetTriangleHeight2D(Vector3f(0, 0, 0), a, a, a, height));
}

TEST(NavMeshGeometry2D, ClipWritesWhereItStoppedAndMissesParallelOutsideEdges)
{
    // Unit square wound as the tiles wind it: edge 0 faces -x, 1 +z, 2 +x, 3 -z.
    const Vector3f square[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    // The outputs are part of the contract on a miss too. "across" runs 3 units from x -1 to 2,
    // crosses x = 0 at 1/3 and x = 1 at 2/3, and so enters over edge 0 and leaves over edge 2. An
    // edge index of -1 means that end of the segment was not cut: it starts or ends inside, or the
    // clip stopped before any cut.
    const struct
    {
        const char* name;
        Vector3f start, end;
        bool hit;
        float tmin, tmax;
        int entry, exit;
    } cases[] = {
        {"across", Vector3f(-1, 0, 0.5f), Vector3f(2, 0, 0.5f), true, 1.0f / 3.0f, 2.0f / 3.0f, 0, 2},
        {"ends inside", Vector3f(0.5f, 0, 0.5f), Vector3f(0.7f, 0, 0.5f), true, 0.0f, 1.0f, -1, -1},
        {"leaves over +z", Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 1.5f), true, 0.0f, 0.5f, -1, 1},
        {"parallel outside edge 0", Vector3f(-1, 0, 0), Vector3f(-1, 0, 1), false, 0.0f, 1.0f, -1, -1},
        {"parallel along edge 0, inside", Vector3f(0, 0, 0.2f), Vector3f(0, 0, 0.8f), true, 0.0f, 1.0f, -1, -1},
        // Enters over -z at 1/3, would leave over +z at 2/3, then +x gives -1: a miss there.
        {"passes beside", Vector3f(2, 0, -1), Vector3f(3, 0, 2), false, 1.0f / 3.0f, -1.0f, 3, 2},
    };
    for (const auto& c : cases)
    {
        // -5 is neither an expected parameter nor an expected edge index, so the checks below also
        // prove that all four outputs are written when the function returns false.
        float tmin = -5, tmax = -5;
        int entry = -5, exit = -5;
        EXPECT_EQ(ClipSegmentToPolygon2D(c.start, c.end, square, 4, tmin, tmax, entry, exit), c.hit) << c.name;
        EXPECT_FLOAT_EQ(tmin, c.tmin) << c.name;
        EXPECT_FLOAT_EQ(tmax, c.tmax) << c.name;
        EXPECT_EQ(entry, c.entry) << c.name;
        EXPECT_EQ(exit, c.exit) << c.name;
    }
}

TEST(NavMeshPointQueries, PointsOverAPolygonKeepTheirPlaceAndGetTheDetailHeight)
{
    // Heights rise with x: y = 0.5 x.
    navtest::HeightPlane slope;
    slope.perX = 0.5f;
    GridMesh grid({"##"}, 2.0f, Vector3f(0, 0, 0), Quaternionf::identity, slope);
    NavMeshQuery query(&grid.test.store, 0);
    // The right-hand cell, covering x 2 to 4 and z 0 to 2, where the slope runs from height 1 to
    // height 2.
    const PolygonRef ref = grid.At(1, 0);
    const Vector3f over(3.0f, 7.0f, 1.0f);
    Vector3f result;
    ASSERT_EQ(query.ClosestPointOnPolygonBoundary(ref, over, result), kNavMeshSuccess);
    // The boundary query hands a point over the polygon back unchanged, its y of 7 included. The
    // other two queries replace y with the surface height, 0.5 * 3 = 1.5.
    EXPECT_EQ(result, over);
    ASSERT_EQ(query.ClosestPointOnPolygon(ref, over, result), kNavMeshSuccess);
    EXPECT_EQ(result, Vector3f(3.0f, 1.5f, 1.0f));
    ASSERT_EQ(query.ProjectToPolygon(result, ref, over), kNavMeshSuccess);
    EXPECT_EQ(result, Vector3f(3.0f, 1.5f, 1.0f));

    // Outside: onto the nearest edge, with the edge's height (boundary) or the detail's.
    const Vector3f beside(5.0f, 9.0f, 1.5f);
    ASSERT_EQ(query.ClosestPointOnPolygonBoundary(ref, beside, result), kNavMeshSuccess);
    EXPECT_EQ(result, Vector3f(4.0f, 2.0f, 1.5f));
    ASSERT_EQ(query.ClosestPointOnPolygon(ref, beside, result), kNavMeshSuccess);
    EXPECT_EQ(result, Vector3f(4.0f, 2.0f, 1.5f));

    // Three ways for a reference to be invalid: null, a polygon index beyond what two cells can
    // hold, and the right slot with a generation the tile does not have.
    const PolygonRef bad[] = {0, ref + 5, MakePolygonRef(GetPolygonRefTileSlot(ref), GetPolygonRefGeneration(ref) + 1, 0)};
    for (PolygonRef r : bad)
    {
        EXPECT_EQ(query.ClosestPointOnPolygon(r, over, result), kNavMeshFailure | kNavMeshInvalidParam) << r;
        EXPECT_EQ(query.ClosestPointOnPolygonBoundary(r, over, result), kNavMeshFailure | kNavMeshInvalidParam) << r;
        Vector3f projected(1, 2, 3);
        EXPECT_EQ(query.ProjectToPolygon(projected, r, over), kNavMeshFailure | kNavMeshInvalidParam) << r;
        // A failed projection still writes its output. It becomes the input position, so a caller
        // that ignores the status gets the unprojected point and not its old value.
        EXPECT_EQ(projected, over) << r;
        float height;
        EXPECT_EQ(query.GetPolygonHeightLocal(r, over, height), kNavMeshFailure | kNavMeshInvalidParam) << r;
    }
}

TEST(NavMeshPointQueries, HeightsOffTheDetailTrianglesComeFromTheNearestDetailEdge)
{
    // One quad (0,0)-(2,2) whose detail covers only the triangle v0 v1 v2 (the -x, +z half);
    // v0 at height 1, v1 at 2, v2 at 3, v3 at 10.
    navtest::NavTileDescription tile;
    // v3 stands at 10 although no detail triangle uses it. A height that was interpolated from the
    // polygon's corners instead of the detail triangles would be pulled upwards and fail the cases
    // below.
    tile.vertices = {Vector3f(0, 1, 0), Vector3f(0, 2, 2), Vector3f(2, 3, 2), Vector3f(2, 10, 0)};
    navtest::NavTilePolygon quad;
    quad.vertices = {0, 1, 2, 3};
    quad.detailTriangles = {{0, 1, 2, 0}};
    tile.polygons = {quad};
    navtest::NavTileDescription bare = tile;
    // Clearing the triangle list goes together with switching the fan off, so that the quad ends
    // up with no detail triangles at all.
    bare.fanDetail = false;
    bare.polygons[0].detailTriangles.clear();

    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(4.0f), tile);
    TestStore u;
    const PolygonRef bareRef = u.Add(u.AddSurface(4.0f), bare);
    ASSERT_NE(ref, 0u);
    ASSERT_NE(bareRef, 0u);
    NavMeshQuery query(&t.store, 0);
    NavMeshQuery bareQuery(&u.store, 0);

    // Inside the triangle, z adds 0.5 per unit along v0-v1 and x adds 0.5 per unit along v1-v2, so
    // (0.5, 1.5) gives 1 + 0.75 + 0.25 = 2. The point (1.2, 0.8) falls on the diagonal at (1, 1),
    // halfway between heights 1 and 3.
    const struct
    {
        const char* name;
        Vector3f p;
        float height;
    } cases[] = {
        {"inside the triangle", Vector3f(0.5f, 0, 1.5f), 1.0f + 0.75f * 1.0f + 0.25f * 1.0f},
        // Nearest detail edge v2-v0 (the diagonal); its middle is at height 2.
        {"uncovered half near the diagonal", Vector3f(1.2f, 0, 0.8f), 2.0f},
        // Nearest edge v0-v1 at its start.
        {"outside beyond v0", Vector3f(-1, 0, -0.1f), 1.0f},
    };
    for (const auto& c : cases)
    {
        float height = -1;
        ASSERT_EQ(query.GetPolygonHeightLocal(ref, c.p, height), kNavMeshSuccess) << c.name;
        EXPECT_FLOAT_EQ(height, c.height) << c.name;
        float bareHeight = -1;
        ASSERT_EQ(bareQuery.GetPolygonHeightLocal(bareRef, c.p, bareHeight), kNavMeshSuccess) << c.name;
        // Without triangles there is no edge to fall back on, yet the status is success. Callers
        // have to look at the height itself before they use it.
        EXPECT_EQ(bareHeight, kFloatMax) << c.name;
        Vector3f projected;
        ASSERT_EQ(bareQuery.ProjectToPolygon(projected, bareRef, c.p), kNavMeshSuccess) << c.name;
        // The projection passes that huge height straight on and keeps x and z.
        EXPECT_EQ(projected, Vector3f(c.p.x, kFloatMax, c.p.z)) << c.name;
    }
}

TEST(NavMeshPointQueries, OffMeshConnections)
{
    GridMesh grid({"#...#"});
    NavMeshQuery query(&grid.test.store, 0);
    const PolygonRef attached = grid.test.store.AddOffMeshConnection(PointConnection(grid.Point(0, 0), grid.Point(4, 0, 0.5f, 0.5f, 0.0f)), 0.5f, 0.4f);
    // This end lies at x = 20, far from both cells. The connection still gets a reference, but it
    // has no polygon to join at that end, which the failing closest-point query below depends on.
    const PolygonRef detached = grid.test.store.AddOffMeshConnection(PointConnection(grid.Point(0, 0), Vector3f(20, 0, 0.5f)), 0.5f, 0.4f);
    ASSERT_NE(attached, 0u);
    ASSERT_NE(detached, 0u);
    const Vector3f a = grid.Point(0, 0), b = grid.Point(4, 0);

    Vector3f result;
    // The closest point on a connection is one of its two ends and never a point between them.
    // From x = 1 the ends at 0.5 and 4.5 are 0.5 and 3.5 away, so the first is taken.
    ASSERT_EQ(query.ClosestPointOnPolygon(attached, Vector3f(1, 0, 0.5f), result), kNavMeshSuccess);
    EXPECT_EQ(result, a);
    ASSERT_EQ(query.ClosestPointOnPolygon(attached, Vector3f(3.9f, 0, 0.5f), result), kNavMeshSuccess);
    EXPECT_EQ(result, b);
    // Equally far from both ends: the second.
    ASSERT_EQ(query.ClosestPointOnPolygon(attached, Vector3f(2.5f, 3, 0.5f), result), kNavMeshSuccess);
    EXPECT_EQ(result, b);

    // Plain failure without the invalid-parameter bit: the reference is good, but the connection
    // is not joined at both ends. Projection does not need that and succeeds on the next lines.
    EXPECT_EQ(query.ClosestPointOnPolygon(detached, Vector3f(1, 0, 0.5f), result), kNavMeshFailure);
    Vector3f projected;
    EXPECT_EQ(query.ProjectToPolygon(projected, detached, Vector3f(0.5f, 0, 0.5f)), kNavMeshSuccess);
    EXPECT_EQ(projected, a);
    // A quarter of the way: the shares of the distances to the two ends' midpoints.
    ASSERT_EQ(query.ProjectToPolygon(projected, attached, Vector3f(1.5f, 2.0f, 0.5f)), kNavMeshSuccess);
    // The distances include y. The point is 1 along and 2 up from the first end, so d0 is about
    // 2.236 and d1 about 3.606. The share is then about 0.383, not the 0.25 that x alone would
    // give, and x comes to about 2.03.
    const float d0 = sqrtf(1.0f + 4.0f), d1 = sqrtf(9.0f + 4.0f);
    EXPECT_FLOAT_EQ(projected.x, 0.5f + 4.0f * d0 / (d0 + d1));
    float height = -1;
    ASSERT_EQ(query.GetPolygonHeightLocal(attached, Vector3f(2.5f, 0, 0.5f), height), kNavMeshSuccess);
    EXPECT_EQ(height, 0.0f);
    Vector3f up;
    ASSERT_EQ(query.GetPolygonUpAxis(attached, up), kNavMeshSuccess);
    EXPECT_EQ(up, Vector3f(0, 1, 0));

    // Once removed, the reference is refused as an invalid parameter by all four queries, unlike
    // the detached connection, which stays valid.
    ASSERT_EQ(grid.test.store.RemoveOffMeshConnection(attached), kNavMeshSuccess);
    EXPECT_EQ(query.ClosestPointOnPolygon(attached, a, result), kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(query.ProjectToPolygon(projected, attached, a), kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(query.GetPolygonUpAxis(attached, up), kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(query.GetPolygonHeightLocal(attached, a, height), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshPointQueries, NearestPolygonHonoursTheFilter)
{
    // Cell 1 of area 1; the point lies over it.
    GridMesh grid({"#1#"});
    NavMeshQuery query(&grid.test.store, 0);
    const Vector3f center = grid.Point(1, 0, 0.5f, 0.5f, 0.2f);
    const Vector3f extents(2, 1, 2);

    // Start values that no result can equal, so that a written output can be told from an
    // untouched one.
    PolygonRef nearest = 7;
    Vector3f point(9, 9, 9);
    query.FindNearestPoly(center, extents, QueryFilter(), &nearest, &point);
    EXPECT_EQ(nearest, grid.At(1, 0));
    EXPECT_EQ(point, Vector3f(center.x, 0.0f, center.z));

    // Area 1 refused: the left cell's right edge and the right cell's left edge are equally
    // far; the first delivered wins.
    query.FindNearestPoly(center, extents, FilterWithMask(~(1u << 1)), &nearest, &point);
    // The centre has x 1.5, so the edges at x 1 and x 2 are both 0.5 away and at the same height.
    // A later candidate must be strictly nearer to replace an earlier one.
    EXPECT_EQ(nearest, grid.At(0, 0));
    EXPECT_EQ(point, Vector3f(1.0f, 0.0f, 0.5f));

    nearest = 7;
    point = Vector3f(9, 9, 9);
    query.FindNearestPoly(center, extents, FilterWithMask(0), &nearest, &point);
    // When nothing passes the filter, the reference is reset to 0 but the point keeps its old
    // value. Callers must test the reference before they read the point.
    EXPECT_EQ(nearest, 0u);
    EXPECT_EQ(point, Vector3f(9, 9, 9));

    // Another agent type's surface is not searched.
    QueryFilter otherAgent;
    otherAgent.agentTypeID = 5;
    query.FindNearestPoly(center, extents, otherAgent, &nearest, &point);
    EXPECT_EQ(nearest, 0u);
    // The point output is optional; a null pointer asks for the reference alone.
    query.FindNearestPoly(center, extents, QueryFilter(), &nearest, nullptr);
    EXPECT_EQ(nearest, grid.At(1, 0));
}

// Asks the same questions of a mesh at the origin and of a moved and turned copy. Each answer from
// the copy must equal the plain answer carried through the placement matrix.
TEST(NavMeshPointQueries, PlacedSurfaceAnswersInWorldSpace)
{
    navtest::HeightPlane slope;
    slope.perX = 0.25f;
    slope.perZ = -0.1f;
    const std::vector<std::string> rows = {"###", "#.#", "###"};
    const Quaternionf rotation(0.0f, sinf(0.35f), 0.0f, cosf(0.35f));  // 40 degrees about y
    const Vector3f position(10.0f, 2.0f, -4.0f);
    GridMesh plain(rows, 1.0f, Vector3f(0, 0, 0), Quaternionf::identity, slope);
    GridMesh placed(rows, 1.0f, position, rotation, slope);
    NavMeshQuery plainQuery(&plain.test.store, 0);
    NavMeshQuery placedQuery(&placed.test.store, 0);
    Matrix4x4f toWorld;
    toWorld.SetTR(position, rotation);
    constexpr float kTolerance = 1e-4f;

    // The second point is the centre of the hole, 0.5 from four cells. The slope keeps this from
    // being a tie: the middles of the surrounding edges lie at heights 0.1, 0.175, 0.275 and 0.35,
    // so the lowest wins on both meshes and rounding cannot pick another cell.
    const Vector3f points[] = {Vector3f(0.5f, 1.0f, 0.5f), Vector3f(1.5f, 0.0f, 1.5f), Vector3f(-0.5f, 0.3f, 2.2f), Vector3f(2.9f, -1.0f, 0.1f)};
    for (const Vector3f& local : points)
    {
        const Vector3f world = Transformed(toWorld, local);
        PolygonRef plainRef = 0, placedRef = 0;
        Vector3f plainPoint, placedPoint;
        plainQuery.FindNearestPoly(local, Vector3f(1, 2, 1), QueryFilter(), &plainRef, &plainPoint);
        // The box stays aligned to the world axes while the mesh is turned. A box of half size 1
        // turned by 0.7 radians reaches cos 0.7 + sin 0.7, about 1.41, along each axis, so 1.5
        // covers everything the plain search can see.
        placedQuery.FindNearestPoly(world, Vector3f(1.5f, 2, 1.5f), QueryFilter(), &placedRef, &placedPoint);
        ASSERT_NE(plainRef, 0u);
        // The references come from two separate stores, so only their polygon indices are
        // compared.
        EXPECT_EQ(GetPolygonRefIndex(placedRef), GetPolygonRefIndex(plainRef));
        ExpectNear(placedPoint, Transformed(toWorld, plainPoint), kTolerance, "nearest point");

        Vector3f a, b;
        ASSERT_EQ(plainQuery.ClosestPointOnPolygon(plainRef, local, a), kNavMeshSuccess);
        ASSERT_EQ(placedQuery.ClosestPointOnPolygon(placedRef, world, b), kNavMeshSuccess);
        ExpectNear(b, Transformed(toWorld, a), kTolerance, "closest point");
        ASSERT_EQ(plainQuery.ClosestPointOnPolygonBoundary(plainRef, local, a), kNavMeshSuccess);
        ASSERT_EQ(placedQuery.ClosestPointOnPolygonBoundary(placedRef, world, b), kNavMeshSuccess);
        ExpectNear(b, Transformed(toWorld, a), kTolerance, "boundary point");
        ASSERT_EQ(plainQuery.ProjectToPolygon(a, plainRef, local), kNavMeshSuccess);
        ASSERT_EQ(placedQuery.ProjectToPolygon(b, placedRef, world), kNavMeshSuccess);
        ExpectNear(b, Transformed(toWorld, a), kTolerance, "projection");
    }

    Vector3f plainLeft, plainRight, left, right;
    ASSERT_EQ(plainQuery.GetPortalSegment(plain.At(0, 0), plain.At(1, 0), plainLeft, plainRight), kNavMeshSuccess);
    ASSERT_EQ(placedQuery.GetPortalSegment(placed.At(0, 0), placed.At(1, 0), left, right), kNavMeshSuccess);
    // Left and right are compared separately, so a placement that swapped the two ends of the
    // portal would fail here even though the segment were the same.
    ExpectNear(left, Transformed(toWorld, plainLeft), kTolerance, "portal left");
    ExpectNear(right, Transformed(toWorld, plainRight), kTolerance, "portal right");

    Vector3f up;
    ASSERT_EQ(plainQuery.GetPolygonUpAxis(plain.At(0, 0), up), kNavMeshSuccess);
    EXPECT_EQ(up, Vector3f(0, 1, 0));
    // A tilted placement turns the up axis with it.
    const Quaternionf tilt(sinf(0.25f), 0.0f, 0.0f, cosf(0.25f));  // 30 degrees about x
    GridMesh tilted(rows, 1.0f, position, tilt);
    NavMeshQuery tiltedQuery(&tilted.test.store, 0);
    ASSERT_EQ(tiltedQuery.GetPolygonUpAxis(tilted.At(1, 0), up), kNavMeshSuccess);
    ExpectNear(up, Vector3f(0.0f, cosf(0.5f), sinf(0.5f)), 1e-6f, "tilted up");
    EXPECT_EQ(tiltedQuery.GetPolygonUpAxis(0, up), kNavMeshFailure | kNavMeshInvalidParam);
}
}  // namespace nav_mesh_point_query_tests
