// The polygon corridor: installing paths, moving its start, merging and replacing the
// start, corners, distances, shortcuts and stepping over off-mesh links.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/NavMesh/Crowd/PolygonCorridor.h"
#include "Runtime/NavMesh/Query/SearchNodePool.h"
#include "Runtime/NavMesh/Tests/NavMeshQueryTestUtilities.h"

namespace nav_mesh_corridor_tests
{
using navmesh_query_test_utilities::FilterWithMask;
using navmesh_query_test_utilities::GridMesh;

// Returns a copy, so a path taken before a call can still be compared after the corridor has
// changed its own array.
std::vector<PolygonRef> PathOf(const PolygonCorridor& corridor)
{
    return std::vector<PolygonRef>(corridor.GetPath(), corridor.GetPath() + corridor.GetPathCount());
}

// Each pair is (x, row), where the row is the index of the string in the grid, which is also z.
// The order is kept and nothing checks that the cells touch, so tests can build broken paths too.
std::vector<PolygonRef> Cells(const GridMesh& grid, std::initializer_list<std::pair<int, int>> cells)
{
    std::vector<PolygonRef> refs;
    for (const auto& c : cells)
        refs.push_back(grid.At(c.first, c.second));
    return refs;
}

// Whether each element of path is linked to the next.
bool Connected(const NavMesh& mesh, const std::vector<PolygonRef>& path)
{
    // Writing i + 1 < size() instead of i < size() - 1 matters for an empty path, where the
    // unsigned subtraction would wrap around.
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        // The links of a polygon form a list chained through next. The walk ends at the first link
        // to the following polygon, or at null when there is none.
        bool linked = false;
        for (const PolyLink* link = mesh.GetFirstLink(path[i]); link != nullptr && !linked; link = mesh.GetLink(link->next))
            linked = link->target == path[i + 1];
        if (!linked)
            return false;
    }
    // An empty path and a path of one polygon count as connected, as they have no pair to check.
    return true;
}

TEST(NavMeshCorridor, InitAndAssignGrowInMultiplesOfTheGranularity)
{
    GridMesh grid({"########################################"});
    NavMeshQuery query(&grid.test.store, 0);
    PolygonCorridor corridor;
    corridor.Init(&grid.test.store, kCorridorGranularity);
    EXPECT_EQ(corridor.GetCapacity(), 32);
    EXPECT_EQ(corridor.GetPathCount(), 0);
    // A corridor fresh from Init is valid although it has no path. Assigning an empty path, as at
    // the end of this test, makes it invalid.
    EXPECT_TRUE(corridor.IsValid());
    // The stamp starts as the mesh's current off-mesh version.
    EXPECT_EQ(corridor.GetPlanningStamp(), grid.test.store.GetOffMeshVersion());

    std::vector<PolygonRef> path;
    for (int x = 0; x < 40; ++x)
        path.push_back(grid.At(x, 0));
    // The target is put onto the last polygon's surface.
    corridor.Assign(Vector3f(39.5f, 4.0f, 0.5f), query, path.data(), 40, true);
    // 40 polygons do not fit 32, so the capacity goes up to the next multiple, 2 * 32 = 64.
    EXPECT_EQ(corridor.GetCapacity(), 64);
    EXPECT_EQ(PathOf(corridor), path);
    EXPECT_TRUE(corridor.IsValid());
    EXPECT_TRUE(corridor.IsPartial());
    // Only the height is changed, from 4 to the floor's 0; x and z already lie in the last cell.
    EXPECT_EQ(corridor.GetTarget(), Vector3f(39.5f, 0.0f, 0.5f));

    // A shorter path keeps the array; an empty one is not valid.
    corridor.Assign(Vector3f(1.5f, 0, 0.5f), query, path.data(), 2, false);
    EXPECT_EQ(corridor.GetCapacity(), 64);
    EXPECT_EQ(corridor.GetPathCount(), 2);
    EXPECT_FALSE(corridor.IsPartial());
    corridor.Assign(Vector3f(1.5f, 0, 0.5f), query, path.data(), 0, false);
    EXPECT_FALSE(corridor.IsValid());
}

// Both functions look for the furthest path polygon that was also visited and keep the path after
// it. MergeStart puts the visited polygons in front in reverse, from the last one back to the
// common one, because the agent now stands on the last. ReplaceStart puts them in front in forward
// order, because the agent still stands on the first. With nothing in common the path stays as it
// is.
TEST(NavMeshCorridor, MergeAndReplaceStartArithmetic)
{
    // Plain numbers are enough for refs, as both functions work on bare arrays and need no mesh.
    const PolygonRef A = 1, B = 2, C = 3, D = 4, E = 5, X = 10, Y = 11;
    const struct
    {
        const char* name;
        bool replace;
        std::vector<PolygonRef> path;
        int capacity;
        std::vector<PolygonRef> visited;
        // Two examples with capacity to spare: merging {A, C, X, C} into {A, B, C, D} finds C at
        // visited 1, so visited 3 down to 1 gives C, X, C, and D follows. Replacing with {A, X, C}
        // keeps all three in order, and D follows again.
        std::vector<PolygonRef> result;
    } cases[] = {
        {"merge: moved one polygon on", false, {A, B, C, D}, 8, {A, B}, {B, C, D}},
        {"merge: around through X", false, {A, B, C}, 8, {A, X, B}, {B, C}},
        {"merge: back into a polygon off the path", false, {B, C}, 8, {B, A}, {A, B, C}},
        {"merge: stayed", false, {A, B, C}, 8, {A}, {A, B, C}},
        {"merge: nothing in common", false, {A, B, C}, 8, {X, Y}, {A, B, C}},
        // The visited polygon seen first (smallest index) of the furthest common one counts.
        {"merge: went there and back", false, {A, B, C, D}, 8, {A, C, X, C}, {C, X, C, D}},
        // Three visited in front of C and D do not fit four: D goes.
        {"merge: cut to capacity", false, {A, B, C, D}, 4, {A, B, X, Y}, {Y, X, B, C}},
        {"merge: visited longer than capacity", false, {A, B}, 2, {A, X, Y, C}, {C, Y}},
        {"replace: shortcut to C", true, {A, B, C, D}, 8, {A, X, C}, {A, X, C, D}},
        {"replace: shortcut to the end", true, {A, B, C, D}, 8, {A, X, Y, D}, {A, X, Y, D}},
        {"replace: common only at visited 0", true, {A, B, C}, 8, {A, X}, {A, B, C}},
        {"replace: nothing in common", true, {A, B, C}, 8, {X, Y}, {A, B, C}},
        {"replace: cut to capacity", true, {A, B, C, D, E}, 5, {A, X, Y, Y, C}, {A, X, Y, Y, C}},
        {"replace: longer than before, cut", true, {A, B, C, D}, 4, {A, X, Y, B}, {A, X, Y, B}},
    };
    for (const auto& c : cases)
    {
        // The array has just capacity elements, so a longer path would make the copy below write
        // past its end.
        ASSERT_LE(c.path.size(), size_t(c.capacity)) << c.name;
        // No ref in the cases equals 0xBAD, so an element read from beyond the path's length would
        // show up in the result.
        std::vector<PolygonRef> array(size_t(c.capacity), 0xBAD);
        std::copy(c.path.begin(), c.path.end(), array.begin());
        const int n = c.replace ? PolygonCorridor::ReplaceStart(array.data(), int(c.path.size()), c.capacity, c.visited.data(), int(c.visited.size()))
                                : PolygonCorridor::MergeStart(array.data(), int(c.path.size()), c.capacity, c.visited.data(), int(c.visited.size()));
        // This has to stop the test, because the next line reads n elements from an array of
        // capacity elements.
        ASSERT_LE(n, c.capacity) << c.name;
        EXPECT_EQ(std::vector<PolygonRef>(array.begin(), array.begin() + n), c.result) << c.name;
    }
}

TEST(NavMeshCorridor, MovingTheStartAlongTheSurface)
{
    GridMesh grid({"#####"});
    NavMeshQuery query(&grid.test.store, 0);
    QueryFilter filter;
    PolygonCorridor corridor;
    corridor.Init(&grid.test.store, kCorridorGranularity);
    const std::vector<PolygonRef> path = Cells(grid, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // The position has to lie in the first polygon of the path, since moves and corners start from
    // there.
    corridor.SetPosition(grid.Point(0, 0));
    corridor.Assign(grid.Point(4, 0), query, path.data(), int(path.size()), false);

    // Straight up: nothing moves.
    corridor.MoveStartPosition(grid.Point(0, 0, 0.5f, 0.5f, 3.0f), query, filter);
    // Only x and z count for a move; the target 3 above the same spot is no movement.
    EXPECT_EQ(corridor.GetPosition(), grid.Point(0, 0));
    EXPECT_EQ(PathOf(corridor), path);

    // Two cells on: the start polygons passed leave the path; the position lies on the floor.
    corridor.MoveStartPosition(grid.Point(2, 0, 0.3f, 0.5f, 1.0f), query, filter);
    EXPECT_EQ(corridor.GetPosition(), grid.Point(2, 0, 0.3f, 0.5f, 0.0f));
    // Going from cell 0 to cell 2 passes (0, 0), (1, 0) and (2, 0). Merged as in the table above,
    // the furthest common polygon is (2, 0), so the two before it go.
    EXPECT_EQ(PathOf(corridor), Cells(grid, {{2, 0}, {3, 0}, {4, 0}}));
    EXPECT_TRUE(corridor.IsValid());

    // Against the outline: stopped at the wall.
    corridor.MoveStartPosition(grid.Point(2, 0, 0.3f, 3.0f), query, filter);
    // The target's z is 3, but the row of cells ends at z 1, so the slide stops there. x stays
    // 2.3, as the wall runs along x.
    EXPECT_EQ(corridor.GetPosition(), Vector3f(2.3f, 0, 1.0f));
    EXPECT_EQ(corridor.GetPathCount(), 3);

    // A slide that fails (the first polygon refused) clears the valid flag only.
    corridor.MoveStartPosition(grid.Point(3, 0), query, FilterWithMask(0));
    // Position and path look the same as after a move that went nowhere, so the valid flag is the
    // only sign of the failure.
    EXPECT_FALSE(corridor.IsValid());
    EXPECT_EQ(corridor.GetPosition(), Vector3f(2.3f, 0, 1.0f));
    EXPECT_EQ(PathOf(corridor), Cells(grid, {{2, 0}, {3, 0}, {4, 0}}));
}

TEST(NavMeshCorridor, CornersDropWhatIsAtTheFeetAndStopAtALink)
{
    // An L of cells; the corner of the bend at (1, 1).
    GridMesh grid({"##", ".#", ".#"});
    NavMeshQuery query(&grid.test.store, 0);
    PolygonCorridor corridor;
    corridor.Init(&grid.test.store, kCorridorGranularity);
    const std::vector<PolygonRef> l = Cells(grid, {{0, 0}, {1, 0}, {1, 1}, {1, 2}});
    corridor.SetPosition(grid.Point(0, 0));
    corridor.Assign(grid.Point(1, 2), query, l.data(), int(l.size()), false);

    Vector3f corners[kCorridorMaxCorners];
    uint8_t flags[kCorridorMaxCorners];
    PolygonRef refs[kCorridorMaxCorners];
    // Starting from -1 shows that the call sets the count.
    int count = -1;
    EXPECT_EQ(corridor.CollectCorners(corners, flags, refs, &count, kCorridorMaxCorners, query), kNavMeshSuccess);
    // The corners are the bend and the target. The start position is not one of them, and neither
    // are the borders crossed on the way.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(corners[0], Vector3f(1, 0, 1));
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(corners[1], grid.Point(1, 2));
    EXPECT_EQ(flags[1], kCorridorCornerEnd);
    // The sum runs from the agent over the corners in order: (0.5, 0.5) to (1, 1) is about 0.71
    // and (1, 1) to (1.5, 2.5) about 1.58, 2.29 in all.
    EXPECT_FLOAT_EQ(corridor.GetRemainingDistance(corridor.GetPosition(), corners, flags, count),
                    sqrtf(0.25f + 0.25f) + sqrtf(0.25f + 2.25f));

    // Standing 0.005 beside the bend along x and z (still in the first cell), 2 m above it:
    // that corner is passed.
    corridor.SetPosition(Vector3f(0.995f, 2.0f, 0.995f));
    // The offset is about 0.007 along the ground. The 2 units of height do not count, or the
    // corner would still be ahead.
    EXPECT_EQ(corridor.CollectCorners(corners, flags, refs, &count, kCorridorMaxCorners, query), kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], kCorridorCornerEnd);
    // Standing 0.02 beside it: not passed.
    corridor.SetPosition(Vector3f(0.98f, 0.0f, 0.98f));
    corridor.CollectCorners(corners, flags, refs, &count, kCorridorMaxCorners, query);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(corners[0], Vector3f(1, 0, 1));

    // A broken path answers the straightening's failure with no corner.
    PolygonCorridor broken;
    broken.Init(&grid.test.store, kCorridorGranularity);
    // The first and last cells of the L share no border, so the path cannot be straightened from
    // one to the other.
    const std::vector<PolygonRef> gap = {l[0], l[3]};
    broken.Assign(grid.Point(1, 2), query, gap.data(), 2, false);
    EXPECT_EQ(broken.CollectCorners(corners, flags, refs, &count, kCorridorMaxCorners, query), kNavMeshFailure | kNavMeshInvalidParam);
    // The count was 2 from the call before, so the failing call resets it and callers do not read
    // old corners.
    EXPECT_EQ(count, 0);
}

// The width decides the kind: 0 joins two points, while a positive width joins two segments that
// can be entered anywhere along them.
OffMeshRecordParams Connection(const Vector3f& start, const Vector3f& end, float width)
{
    OffMeshRecordParams p{};
    p.start = start;
    p.end = end;
    p.up = Vector3f(0, 1, 0);
    p.width = width;
    p.costModifier = -1;
    p.direction = kOffMeshBidirectional;
    p.area = 2;
    // The flag's bit number is the area number, 2 here, so the two should change together.
    p.flags = 1u << 2;
    return p;
}

TEST(NavMeshCorridor, ALinkStartAtTheFeetStaysAndEndsTheCorners)
{
    // Cells 2 and 3 are missing, so the off-mesh connection is the only way from the left part to
    // the right.
    GridMesh grid({"##..##"});
    const PolygonRef link = grid.test.store.AddOffMeshConnection(Connection(grid.Point(1, 0), grid.Point(4, 0), 0.0f), 0.5f, 0.4f);
    ASSERT_NE(link, 0u);
    NavMeshQuery query(&grid.test.store, 0);
    PolygonCorridor corridor;
    corridor.Init(&grid.test.store, kCorridorGranularity);
    // A connection takes its own place in the path, between the polygon it leaves and the one it
    // lands on.
    const std::vector<PolygonRef> path = {grid.At(0, 0), grid.At(1, 0), link, grid.At(4, 0), grid.At(5, 0)};
    // The agent stands exactly on the connection's start, where an ordinary corner would be
    // dropped as passed.
    corridor.SetPosition(grid.Point(1, 0));
    corridor.Assign(grid.Point(5, 0), query, path.data(), int(path.size()), false);

    Vector3f corners[kCorridorMaxCorners];
    uint8_t flags[kCorridorMaxCorners];
    PolygonRef refs[kCorridorMaxCorners];
    int count = -1;
    EXPECT_EQ(corridor.CollectCorners(corners, flags, refs, &count, kCorridorMaxCorners, query), kNavMeshSuccess);
    // The start of the connection is kept despite zero distance, since it tells the agent to step
    // over. The corners end with it, so the target in cell 5 is not reported yet.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(corners[0], grid.Point(1, 0));
    EXPECT_EQ(flags[0], kCorridorCornerOffMeshLinkStart);
    EXPECT_EQ(refs[0], link);
    // The last corner is not the end.
    EXPECT_EQ(corridor.GetRemainingDistance(corridor.GetPosition(), corners, flags, count), __builtin_inff());
    // The remaining distance is infinite while the end is not among the corners; this function
    // caps it at the range given as its last argument.
    EXPECT_EQ(corridor.GetDistanceToEnd(corridor.GetPosition(), corners, flags, count, 3.0f), 3.0f);
}

TEST(NavMeshCorridor, DistancesWithoutCorners)
{
    GridMesh grid({"###"});
    NavMeshQuery query(&grid.test.store, 0);
    PolygonCorridor corridor;
    corridor.Init(&grid.test.store, kCorridorGranularity);
    const std::vector<PolygonRef> one = {grid.At(2, 0)};
    corridor.Assign(grid.Point(2, 0), query, one.data(), 1, false);
    const Vector3f agent(1.5f, 0, 0.5f);
    // With no corners and a single polygon, the target lies in the agent's own polygon, so the
    // straight line from x 1.5 to 2.5 is the distance.
    EXPECT_FLOAT_EQ(corridor.GetRemainingDistance(agent, nullptr, nullptr, 0), 1.0f);
    EXPECT_FLOAT_EQ(corridor.GetDistanceToEnd(agent, nullptr, nullptr, 0, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(corridor.GetDistanceToEnd(agent, nullptr, nullptr, 0, 0.5f), 0.5f);
    const std::vector<PolygonRef> two = {grid.At(1, 0), grid.At(2, 0)};
    corridor.Assign(grid.Point(2, 0), query, two.data(), 2, false);
    // With two polygons and no corners the way to the target is not known, and the answer is
    // infinity rather than a straight line that could be too short.
    EXPECT_EQ(corridor.GetRemainingDistance(agent, nullptr, nullptr, 0), __builtin_inff());

    // With an end corner: straight to it, at most the range.
    const Vector3f corners[2] = {Vector3f(1.5f, 0, 1.5f), Vector3f(1.5f, 0, 3.5f)};
    const uint8_t flags[2] = {0, kCorridorCornerEnd};
    // 1 to the first corner and 2 more to the second. The corners lie outside the one-row grid,
    // which is fine because the distance comes from the arrays alone. The end flag on the last one
    // makes it finite.
    EXPECT_FLOAT_EQ(corridor.GetRemainingDistance(agent, corners, flags, 2), 3.0f);
    EXPECT_FLOAT_EQ(corridor.GetDistanceToEnd(agent, corners, flags, 2, 10.0f), 3.0f);
    EXPECT_FLOAT_EQ(corridor.GetDistanceToEnd(agent, corners, flags, 2, 2.0f), 2.0f);
}

TEST(NavMeshCorridor, ShortcutByVisibilityCutsAZigzag)
{
    GridMesh grid({"####", "####"});
    NavMeshQuery query(&grid.test.store, 0);
    QueryFilter filter;
    PolygonCorridor corridor;
    corridor.Init(&grid.test.store, kCorridorGranularity);
    const std::vector<PolygonRef> zigzag = Cells(grid, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {3, 1}});
    corridor.SetPosition(grid.Point(0, 0));
    corridor.Assign(grid.Point(3, 1), query, zigzag.data(), int(zigzag.size()), false);

    // Along row 0 to (2, 0): the raycast passes (0,0) (1,0) (2,0).
    corridor.ShortcutByVisibility(grid.Point(2, 0), query, filter);
    // The furthest polygon of the path that the ray passed is (2, 0), at index 4. Everything up to
    // it is replaced by the ray's three polygons, which drops (0, 1) and (1, 1), and the tail
    // stays.
    EXPECT_EQ(PathOf(corridor), Cells(grid, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}));

    // A target the ray cannot reach (beyond the outline) leaves the path.
    const std::vector<PolygonRef> before = PathOf(corridor);
    corridor.ShortcutByVisibility(Vector3f(0.5f, 0, -3.0f), query, filter);
    // The ray leaves the mesh at z 0 while still in cell (0, 0), so it passes nothing beyond the
    // path's first polygon.
    EXPECT_EQ(PathOf(corridor), before);
}

TEST(NavMeshCorridor, ShortcutByTopologyStaysWithinItsBudget)
{
    // Two rows of 20; the path zigzags between them.
    GridMesh grid({"####################", "####################"});
    NavMeshQuery query(&grid.test.store, 512);
    QueryFilter filter;
    PolygonCorridor corridor;
    corridor.Init(&grid.test.store, kCorridorGranularity);
    std::vector<PolygonRef> zigzag;
    for (int x = 0; x < 20; ++x)
    {
        // Even columns go row 0 then row 1 and odd ones the other way, so consecutive polygons
        // always share a border: (0,0) (0,1) (1,1) (1,0) (2,0) and so on. Column 19 is odd, so the
        // path ends at (19, 0), where the target lies.
        const bool up = x % 2 == 1;
        zigzag.push_back(grid.At(x, up ? 1 : 0));
        zigzag.push_back(grid.At(x, up ? 0 : 1));
    }
    corridor.SetPosition(grid.Point(0, 0));
    corridor.Assign(grid.Point(19, 0), query, zigzag.data(), int(zigzag.size()), false);

    EXPECT_TRUE(corridor.ShortcutByTopology(query, filter));
    const std::vector<PolygonRef> after = PathOf(corridor);
    EXPECT_LT(after.size(), zigzag.size());
    // The agent stands on the first polygon, so a shortcut must keep it in front.
    EXPECT_EQ(after.front(), zigzag.front());
    EXPECT_TRUE(Connected(grid.test.store, after));
    // At most eight new polygons in front of an untouched tail of the old path.
    size_t join = 0;
    // Finds the smallest index from which the new path equals the end of the old one. For this the
    // new path must not be longer than the old, or the iterator would start before zigzag's
    // beginning.
    while (join < after.size() && !std::equal(after.begin() + long(join), after.end(), zigzag.end() - long(after.size() - join)))
        ++join;
    EXPECT_LE(join, size_t(kCorridorTopologyPath));
    // Eight expansions of at most three new neighbours each; a search to the end takes all 40.
    EXPECT_LE(query.GetSearchNodePool()->GetUsedCount(), 1 + 8 * 3);

    // Two polygons: nothing to do.
    const std::vector<PolygonRef> two = Cells(grid, {{0, 0}, {1, 0}});
    corridor.Assign(grid.Point(1, 0), query, two.data(), 2, false);
    // False means the path was not changed, as the next check confirms.
    EXPECT_FALSE(corridor.ShortcutByTopology(query, filter));
    EXPECT_EQ(PathOf(corridor), two);
}

TEST(NavMeshCorridor, SteppingOverOffMeshLinks)
{
    GridMesh grid({"##..##", "##..##"});
    const PolygonRef point = grid.test.store.AddOffMeshConnection(Connection(grid.Point(1, 0), grid.Point(4, 0), 0.0f), 0.5f, 0.4f);
    // The segment is centred on z 1 and 1 wide across its direction, so it spans z 0.5..1.5 and
    // touches both rows on either side.
    const PolygonRef segment =
        grid.test.store.AddOffMeshConnection(Connection(Vector3f(1.5f, 0, 1.0f), Vector3f(4.5f, 0, 1.0f), 1.0f), 0.5f, 0.4f);
    ASSERT_NE(point, 0u);
    ASSERT_NE(segment, 0u);
    NavMeshQuery query(&grid.test.store, 0);

    const struct
    {
        const char* name;
        PolygonRef link;
        PolygonRef before, after;
        // For the segment the agent stands at z 1.2, which is in row 1; that is why its case uses
        // the row 1 cells before and after.
        Vector3f agent;
    } cases[] = {
        {"point connection", point, grid.At(1, 0), grid.At(4, 0), grid.Point(1, 0)},
        {"segment connection", segment, grid.At(1, 1), grid.At(4, 1), Vector3f(1.5f, 0, 1.2f)},
    };
    for (const auto& c : cases)
    {
        PolygonCorridor corridor;
        corridor.Init(&grid.test.store, kCorridorGranularity);
        // Only the polygons right before and after the connection matter for the step, so the
        // segment's path may jump between the rows at its ends.
        const std::vector<PolygonRef> path = {grid.At(0, 0), c.before, c.link, c.after, grid.At(5, 0)};
        corridor.SetPosition(c.agent);
        corridor.Assign(grid.Point(5, 0), query, path.data(), int(path.size()), false);

        Vector3f start, end;
        Vector3f expectedStart, expectedEnd;
        const OffMeshRecord* record = grid.test.store.GetOffMeshRecord(c.link);
        // Where a segment is crossed depends on where the agent stands, so that overload takes the
        // agent's position; a point connection has fixed ends.
        const NavMeshStatus points = record->width > 0.0f
            ? grid.test.store.GetOffMeshTraversalPoints(c.before, c.link, c.after, c.agent, expectedStart, expectedEnd)
            : grid.test.store.GetOffMeshTraversalPoints(c.before, c.link, expectedStart, expectedEnd);
        ASSERT_EQ(points, kNavMeshSuccess) << c.name;

        // A link not on the path changes nothing.
        const PolygonRef other = c.link == point ? segment : point;
        EXPECT_FALSE(corridor.StepOverOffMeshLink(other, c.agent, start, end, query)) << c.name;
        EXPECT_EQ(PathOf(corridor), path) << c.name;
        EXPECT_EQ(corridor.GetPosition(), c.agent) << c.name;

        ASSERT_TRUE(corridor.StepOverOffMeshLink(c.link, c.agent, start, end, query)) << c.name;
        // Everything up to and including the connection leaves the path, so it starts with the
        // polygon the agent lands on, in step with the new position.
        EXPECT_EQ(PathOf(corridor), (std::vector<PolygonRef>{c.after, grid.At(5, 0)})) << c.name;
        EXPECT_EQ(start, expectedStart) << c.name;
        EXPECT_EQ(end, expectedEnd) << c.name;
        EXPECT_EQ(corridor.GetPosition(), end) << c.name;
    }

    // A link that ends the path has no polygon to step onto.
    PolygonCorridor last;
    last.Init(&grid.test.store, kCorridorGranularity);
    const std::vector<PolygonRef> ending = {grid.At(0, 0), grid.At(1, 0), point};
    last.Assign(grid.Point(4, 0), query, ending.data(), 3, true);
    Vector3f start, end;
    // The call refuses and leaves the path whole. Dropping everything up to the connection here
    // would leave no polygon at all.
    EXPECT_FALSE(last.StepOverOffMeshLink(point, grid.Point(1, 0), start, end, query));
    EXPECT_EQ(PathOf(last), ending);
}
}  // namespace nav_mesh_corridor_tests
