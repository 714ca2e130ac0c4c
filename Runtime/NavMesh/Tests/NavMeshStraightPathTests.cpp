// The straight path: the funnel's corners, the points where a path changes between
// polygons and off-mesh connections, capacity and broken paths.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/NavMesh/Tests/NavMeshQueryTestUtilities.h"

namespace nav_mesh_straight_path_tests
{
using navmesh_query_test_utilities::GridMesh;

struct StraightPath
{
    NavMeshStatus status = 0;
    // Starts at -1, a count the query never gives, so a test can tell "wrote 0" from "wrote
    // nothing".
    int count = -1;
    std::vector<Vector3f> points;
    std::vector<uint8_t> flags;
    std::vector<PolygonRef> refs;
};

StraightPath Straighten(const NavMeshQuery& query, const Vector3f& start, const Vector3f& end, const std::vector<PolygonRef>& path, int maxPoints = 16)
{
    StraightPath out;
    // Filled with values no test expects, so a slot that the query counts but does not write is
    // caught by the comparison.
    out.points.assign(size_t(maxPoints), Vector3f(-99, -99, -99));
    out.flags.assign(size_t(maxPoints), 0xEE);
    out.refs.assign(size_t(maxPoints), 0xEE);
    // The three arrays run in parallel, and each must have room for maxPoints entries, since the
    // query is given that single limit for all of them.
    out.status = query.StraightenPath(start, end, path.data(), int(path.size()), out.points.data(), out.flags.data(), out.refs.data(), &out.count,
                                      maxPoints);
    // Cuts the arrays to the points reported. If the count was never written, or is too large,
    // they keep their full length and the filling stays visible.
    if (out.count >= 0 && out.count <= maxPoints)
    {
        out.points.resize(size_t(out.count));
        out.flags.resize(size_t(out.count));
        out.refs.resize(size_t(out.count));
    }
    return out;
}

std::vector<PolygonRef> Cells(const GridMesh& grid, std::initializer_list<std::pair<int, int>> cells)
{
    std::vector<PolygonRef> refs;
    for (const auto& c : cells)
        refs.push_back(grid.At(c.first, c.second));
    return refs;
}

TEST(NavMeshStraightPath, SinglePolygonGivesStartAndEnd)
{
    GridMesh grid({"##"});
    NavMeshQuery query(&grid.test.store, 0);
    const PolygonRef a = grid.At(0, 0);
    const Vector3f start(0.2f, 0, 0.3f), end(0.8f, 0, 0.6f);
    StraightPath path = Straighten(query, start, end, {a});
    EXPECT_EQ(path.status, kNavMeshSuccess);
    EXPECT_EQ(path.points, (std::vector<Vector3f>{start, end}));
    EXPECT_EQ(path.flags, (std::vector<uint8_t>{kStraightPathStart, kStraightPathEnd}));
    EXPECT_EQ(path.refs, (std::vector<PolygonRef>{a, a}));

    // Start and end in the same place give one point, and it has the end flag, not the start flag.
    // Code that looks for the start flag on the first point has to allow for this.
    path = Straighten(query, start, start, {a});
    EXPECT_EQ(path.status, kNavMeshSuccess);
    EXPECT_EQ(path.points, (std::vector<Vector3f>{start}));
    EXPECT_EQ(path.flags, (std::vector<uint8_t>{kStraightPathEnd}));
    EXPECT_EQ(path.refs, (std::vector<PolygonRef>{a}));

    // Two points fill maxPoints 2 exactly: the end keeps its flag.
    path = Straighten(query, start, end, {a}, 2);
    EXPECT_EQ(path.status, kNavMeshSuccess);
    EXPECT_EQ(path.flags, (std::vector<uint8_t>{kStraightPathStart, kStraightPathEnd}));
}

TEST(NavMeshStraightPath, StraightAndCollinearCorridorsHaveNoCorner)
{
    GridMesh grid({"#####", "#####"});
    NavMeshQuery query(&grid.test.store, 0);
    const std::vector<PolygonRef> row = Cells(grid, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    StraightPath path = Straighten(query, grid.Point(0, 0), grid.Point(4, 0), row);
    EXPECT_EQ(path.status, kNavMeshSuccess);
    // The portals between the cells add no points: five polygons still give just the start and the
    // end.
    EXPECT_EQ(path.points, (std::vector<Vector3f>{grid.Point(0, 0), grid.Point(4, 0)}));
    EXPECT_EQ(path.refs, (std::vector<PolygonRef>{row.front(), row.back()}));

    // Along the row's upper edge z = 1, the portals' ends lie on the line (perp 0).
    path = Straighten(query, Vector3f(0.5f, 0, 1), Vector3f(4.5f, 0, 1), row);
    // Touching a portal's end is not a bend. If perp 0 counted as outside, a corner would appear
    // at the cell borders along this edge.
    EXPECT_EQ(path.count, 2);
    // A diagonal across both rows stays inside every portal.
    const std::vector<PolygonRef> zigzag = Cells(grid, {{0, 0}, {1, 0}, {1, 1}, {2, 1}});
    // From (0.5, 0.2) to (2.5, 1.8) the line crosses x = 1 at z = 0.6, z = 1 at x = 1.5 and x = 2
    // at z = 1.4, each time between the ends of the shared edge.
    path = Straighten(query, grid.Point(0, 0, 0.5f, 0.2f), grid.Point(2, 1, 0.5f, 0.8f), zigzag);
    EXPECT_EQ(path.count, 2);
}

TEST(NavMeshStraightPath, BendsTurnAtTheInnerCorner)
{
    // An L: (0,0) (1,0) then up through (1,1) (1,2); the inner corner is (1, 1).
    GridMesh grid({"##", ".#", ".#"});
    NavMeshQuery query(&grid.test.store, 0);
    const std::vector<PolygonRef> l = Cells(grid, {{0, 0}, {1, 0}, {1, 1}, {1, 2}});
    // The straight line to (1.3, 2.7) would cross x = 1 at z = 1.875, past the first portal's end
    // at z = 1, so the path has to turn there.
    const Vector3f start = grid.Point(0, 0), end = grid.Point(1, 2, 0.3f, 0.7f);
    StraightPath path = Straighten(query, start, end, l);
    EXPECT_EQ(path.status, kNavMeshSuccess);
    EXPECT_EQ(path.points, (std::vector<Vector3f>{start, Vector3f(1, 0, 1), end}));
    EXPECT_EQ(path.flags, (std::vector<uint8_t>{kStraightPathStart, 0, kStraightPathEnd}));
    // The corner (1, 1) ends both the portal into l[1] and the one into l[2]. It is listed with
    // the polygon behind the later portal, which is l[2].
    EXPECT_EQ(path.refs, (std::vector<PolygonRef>{l[0], l[2], l[3]}));

    // Two points only: the start and the corner, cut.
    path = Straighten(query, start, end, l, 2);
    // The status carries success together with the extra bit, so comparing it with kNavMeshSuccess
    // alone would take a cut path for a failure.
    EXPECT_EQ(path.status, kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(path.count, 2);
    EXPECT_EQ(path.points, (std::vector<Vector3f>{start, Vector3f(1, 0, 1)}));
    // No point has the end flag, which shows that the last one is a corner on the way and not the
    // destination.
    EXPECT_EQ(path.flags, (std::vector<uint8_t>{kStraightPathStart, 0}));

    // An end exactly on the corner is listed once, as the end.
    path = Straighten(query, start, Vector3f(1, 0, 1), Cells(grid, {{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(path.status, kNavMeshSuccess);
    ASSERT_EQ(path.count, 2);
    EXPECT_EQ(path.points[1], Vector3f(1, 0, 1));
    EXPECT_EQ(path.flags[1], kStraightPathEnd);

    // A U-turn: two corners.
    GridMesh u({"###", "..#", "###"});
    NavMeshQuery uQuery(&u.test.store, 0);
    const std::vector<PolygonRef> around = Cells(u, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}});
    path = Straighten(uQuery, u.Point(0, 0), u.Point(0, 2), around);
    EXPECT_EQ(path.status, kNavMeshSuccess);
    // The corner (2, 1) ends the portals into around[2] and around[3] and is likewise listed with
    // the later one, around[3].
    EXPECT_EQ(path.points, (std::vector<Vector3f>{u.Point(0, 0), Vector3f(2, 0, 1), Vector3f(2, 0, 2), u.Point(0, 2)}));
    // (2, 2) ends two portals; the funnel tightens onto the later one.
    EXPECT_EQ(path.refs, (std::vector<PolygonRef>{around[0], around[3], around[5], around[6]}));
}

TEST(NavMeshStraightPath, OffMeshConnectionsGetTheirOwnPoints)
{
    GridMesh grid({"##...##", "##...##"});
    OffMeshRecordParams p{};
    // The landing points lie at z = 1, on the border between the two rows, so either cell could be
    // the one connected. The path therefore takes its polygons from the record.
    p.start = Vector3f(1.5f, 0, 1.0f);
    p.end = Vector3f(5.5f, 0, 1.0f);
    p.up = Vector3f(0, 1, 0);
    p.costModifier = -1;
    p.direction = kOffMeshBidirectional;
    p.area = 2;
    p.flags = 1u << 2;
    const PolygonRef connection = grid.test.store.AddOffMeshConnection(p, 0.5f, 0.4f);
    ASSERT_NE(connection, 0u);
    const OffMeshRecord* record = grid.test.store.GetOffMeshRecord(connection);
    const PolygonRef before = record->ends[0].polygon, after = record->ends[1].polygon;
    ASSERT_NE(before, 0u);
    ASSERT_NE(after, 0u);
    // The expected points are those kept in the record's ends, not the ones asked for in the
    // parameters.
    const Vector3f a = record->ends[0].segmentStart, b = record->ends[1].segmentStart;
    NavMeshQuery query(&grid.test.store, 0);

    // Off the connection's line: the funnel bends at both ends.
    const Vector3f start(0.5f, 0, 0.5f), end(6.5f, 0, 1.5f);
    const StraightPath path = Straighten(query, start, end, {before, connection, after});
    EXPECT_EQ(path.status, kNavMeshSuccess);
    EXPECT_EQ(path.points, (std::vector<Vector3f>{start, a, b, end}));
    // The flag marks the point where the path gets onto the connection. The point where it gets
    // off has no flag, and its reference is already the polygon beyond.
    EXPECT_EQ(path.flags, (std::vector<uint8_t>{kStraightPathStart, kStraightPathOffMeshConnection, 0, kStraightPathEnd}));
    EXPECT_EQ(path.refs, (std::vector<PolygonRef>{before, connection, after, after}));

    // On the line: no corner, but the crossings onto and off the connection.
    const StraightPath straight = Straighten(query, Vector3f(0.5f, 0, 1.0f), Vector3f(6.5f, 0, 1.0f), {before, connection, after});
    EXPECT_EQ(straight.status, kNavMeshSuccess);
    // Getting onto the connection needs a point even without a bend, or the caller would not learn
    // where to leave the mesh. Getting off in a straight line adds none: b is missing here.
    EXPECT_EQ(straight.points, (std::vector<Vector3f>{Vector3f(0.5f, 0, 1.0f), a, Vector3f(6.5f, 0, 1.0f)}));
    EXPECT_EQ(straight.flags, (std::vector<uint8_t>{kStraightPathStart, kStraightPathOffMeshConnection, kStraightPathEnd}));
    EXPECT_EQ(straight.refs, (std::vector<PolygonRef>{before, connection, after}));
}

TEST(NavMeshStraightPath, BrokenPathsFail)
{
    navmesh_test_utilities::TestStore t;
    const int32_t surface = t.AddSurface(2.0f);
    const PolygonRef left = t.Add(surface, navtest::QuadTile(0, 0, 2.0f, 1));
    const PolygonRef middle = t.Add(surface, navtest::QuadTile(1, 0, 2.0f, 1));
    const PolygonRef right = t.Add(surface, navtest::QuadTile(2, 0, 2.0f, 1));
    NavMeshQuery query(&t.store, 0);
    const Vector3f start(1, 0, 1), end(5, 0, 1);
    // The unbroken path works, so the failures below come from what each case changes.
    ASSERT_EQ(Straighten(query, start, end, {left, middle, right}).count, 2);

    const struct
    {
        const char* name;
        std::vector<PolygonRef> path;
        int maxPoints;
        // 0 where the arguments are refused before the walk along the path begins, -1 where the
        // walk itself finds no portal and leaves the count alone. The count means nothing until
        // the status has been checked.
        int count;
    } cases[] = {
        {"zero first element", {0, middle, right}, 8, 0},
        {"stale first element", {left + (1ull << 48), middle, right}, 8, 0},
        {"empty path", {}, 8, 0},
        {"too few points", {left, middle, right}, 1, 0},
        // Not adjacent: no portal; the count is not written.
        {"gap in the middle", {left, right}, 8, -1},
    };
    for (const auto& c : cases)
    {
        const StraightPath path = Straighten(query, start, end, c.path, c.maxPoints);
        EXPECT_EQ(path.status, kNavMeshFailure | kNavMeshInvalidParam) << c.name;
        EXPECT_EQ(path.count, c.count) << c.name;
    }
    // The path still names the removed tile. Its first polygon is alive, so the failure comes
    // during the walk, and the count stays at -1 as it does for the gap.
    ASSERT_EQ(t.store.RemoveTile(middle, surface, nullptr, nullptr), kNavMeshSuccess);
    const StraightPath stale = Straighten(query, start, end, {left, middle, right});
    EXPECT_EQ(stale.status, kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(stale.count, -1);
}

TEST(NavMeshStraightPath, PlacedSurfaceBendsAtTheTransformedCorner)
{
    // A quaternion holds the half angle, so this turns the surface by -1.2 radians about the y
    // axis.
    const Quaternionf rotation(0.0f, sinf(-0.6f), 0.0f, cosf(-0.6f));
    const Vector3f position(-3.0f, 1.0f, 7.0f);
    GridMesh grid({"##", ".#", ".#"}, 1.0f, position, rotation);
    NavMeshQuery query(&grid.test.store, 0);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    // Works out the world position by hand from the matrix's rows, so the expected corner does not
    // come from the query under test.
    auto world = [&m](const Vector3f& p) {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    };
    // The same L and the same points as in the test of the bends, now given in world space, which
    // is what the query takes and returns.
    const StraightPath path = Straighten(query, world(grid.Point(0, 0)), world(grid.Point(1, 2, 0.3f, 0.7f)), Cells(grid, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(path.status, kNavMeshSuccess);
    // Has to stop the test on failure, as points[1] is read next.
    ASSERT_EQ(path.count, 3);
    const Vector3f corner = world(Vector3f(1, 0, 1));
    // The corner passes through the surface's rotation and offset in floats, so it is compared
    // with a tolerance and not exactly.
    EXPECT_NEAR(path.points[1].x, corner.x, 1e-4f);
    EXPECT_NEAR(path.points[1].y, corner.y, 1e-4f);
    EXPECT_NEAR(path.points[1].z, corner.z, 1e-4f);
}
}  // namespace nav_mesh_straight_path_tests
