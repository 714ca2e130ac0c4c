// Linking polygons across tile borders when a tile is added.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace nav_mesh_border_link_tests
{
using navmesh_test_utilities::LinkView;
using navmesh_test_utilities::TestStore;

// Tiles are kWidth wide, so tile (0, 0) spans x 0..4 and meets tile (1, 0) along x = 4.
constexpr float kWidth = 4.0f;  // cellSize (the height tolerance) is 4 / 32 = 0.125

TEST(NavMeshBorderLinks, IdenticalBordersLinkEachBorderPolygonOnceOverItsWholeEdge)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    // Add returns the ref of the tile's polygon 0; or-ing in an index gives its other polygons, so
    // a | 3 is the fourth polygon of this 2 x 2 tile.
    const PolygonRef a = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 2));
    const PolygonRef b = t.Add(surface, navtest::QuadTile(1, 0, kWidth, 2));
    // a's +x column (polygons 1, 3) meets b's -x column (0, 2).
    const struct
    {
        PolygonRef from, to;
        int edge, side;
    } expected[] = {
        {a | 1, b | 0, 2, kNavMeshSidePositiveX},
        {a | 3, b | 2, 2, kNavMeshSidePositiveX},
        {b | 0, a | 1, 0, kNavMeshSideNegativeX},
        {b | 2, a | 3, 0, kNavMeshSideNegativeX},
    };
    for (const auto& e : expected)
    {
        const std::vector<LinkView> links = t.LinksOutOfTile(e.from);
        // Exactly one link also shows that edges meeting in a single point do not link: polygon 1
        // ends at z 2, where b's polygon 2 starts.
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].target, e.to);
        EXPECT_EQ(links[0].edge, e.edge);
        EXPECT_EQ(links[0].side, e.side);
        // The range is the linked part of the polygon's own edge, scaled to 0..255, so 0 and 255
        // together mean the whole edge.
        EXPECT_EQ(links[0].rangeMin, 0);
        EXPECT_EQ(links[0].rangeMax, 255);
    }
    // These polygons touch only polygons of their own tile along x, and LinksOutOfTile leaves such
    // links out.
    for (PolygonRef inner : {a | 0, a | 2, b | 1, b | 3})
        EXPECT_TRUE(t.LinksOutOfTile(inner).empty());
}

TEST(NavMeshBorderLinks, ASplitEdgeLinksToBothPartsWithTheirRanges)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    const std::array<navtest::NavTileDescription, 2> pair = navtest::SplitBorderTiles(kWidth);
    const PolygonRef single = t.Add(surface, pair[0]);
    const PolygonRef split = t.Add(surface, pair[1]);
    // Newest first: the match with polygon 2 (z 2..4) was added after polygon 0's (z 0..2).
    // Ranges run along the edge, here +x edge 2 from z 4 down to z 0.
    const std::vector<LinkView> links = t.LinksOutOfTile(single);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, split | 2);
    EXPECT_EQ(links[0].rangeMin, 0);
    // The split at z 2 is halfway along the edge: (4 - 2) / 4 * 255 = 127.5, cut to 127. Both
    // ranges use that same value, so they meet without a gap.
    EXPECT_EQ(links[0].rangeMax, 127);
    EXPECT_EQ(links[1].target, split | 0);
    EXPECT_EQ(links[1].rangeMin, 127);
    EXPECT_EQ(links[1].rangeMax, 255);
    // The short edges each lie wholly along the long one.
    for (PolygonRef part : {split | 0, split | 2})
    {
        const std::vector<LinkView> back = t.LinksOutOfTile(part);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].target, single);
        // A range belongs to the polygon the link leaves. Seen from a short edge the overlap is
        // the full 0..255, though it is only half of the long edge.
        EXPECT_EQ(back[0].rangeMin, 0);
        EXPECT_EQ(back[0].rangeMax, 255);
    }
}

TEST(NavMeshBorderLinks, HeightsDecideAcrossTheBorder)
{
    struct Case
    {
        const char* name;
        // The first value is the height at z 0 and the third the rise per unit of z, so {2.0f, 0,
        // -0.5f} falls from 2 to 0 over z 0..4.
        navtest::HeightPlane left, right;
        bool linked;
    } cases[] = {
        {"level", {}, {}, true},
        {"a step within the tolerance", {}, {0.1f, 0, 0}, true},
        {"a step above the tolerance", {}, {0.2f, 0, 0}, false},
        // Along the border z 0..4: left rises 0 -> 2, right falls 2 -> 0; apart at both ends.
        {"height lines crossing", {0, 0, 0.5f}, {2.0f, 0, -0.5f}, true},
        // Both rise, 1 apart all along.
        {"apart all along", {0, 0, 0.5f}, {1.0f, 0, 0.5f}, false},
    };
    for (const Case& c : cases)
    {
        // A store per case lets each one add tiles (0, 0) and (1, 0) again without links left over
        // from the case before.
        TestStore t;
        const int32_t surface = t.AddSurface(kWidth);
        const PolygonRef a = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 1, c.left));
        const PolygonRef b = t.Add(surface, navtest::QuadTile(1, 0, kWidth, 1, c.right));
        // Comparing heights at the ends alone is not enough. The crossing lines differ by 2 at z 0
        // and at z 4 but are equal at z 2, so they link; the parallel ones stay 1 apart, above
        // 0.125 everywhere, and do not.
        EXPECT_EQ(t.LinksOutOfTile(a).size(), c.linked ? 1u : 0u) << c.name;
        EXPECT_EQ(t.LinksOutOfTile(b).size(), c.linked ? 1u : 0u) << c.name;
    }
}

TEST(NavMeshBorderLinks, EdgesOverlappingByLessThanTwoHundredthsNeverLink)
{
    // Two overlaps lie below 0.02 and two above it. The limit itself is left out, since z0 is
    // rounded and could fall on either side.
    for (float overlap : {0.01f, 0.019f, 0.03f, 0.5f})
    {
        // b's only polygon starts along the border where a's edge (z 0..4) ends, less overlap.
        navtest::NavTileDescription b;
        b.tileX = 1;
        // For overlap 0.5 the edge runs from z 3.5 to 7.5, so only z 3.5..4 faces a's edge. The
        // polygon reaches past its tile's own square, which does not keep it from linking.
        const float z0 = kWidth - overlap;
        b.vertices = {Vector3f(kWidth, 0, z0), Vector3f(kWidth, 0, z0 + 4), Vector3f(2 * kWidth, 0, z0 + 4), Vector3f(2 * kWidth, 0, z0)};
        navtest::NavTilePolygon p;
        p.vertices = {0, 1, 2, 3};
        // The single entry marks edge 0, from vertex 0 to vertex 1, which is the one lying on x =
        // 4. The vertex order above must keep it first.
        p.neighbours = {navtest::BorderEdge(kNavMeshSideNegativeX)};
        b.polygons = {p};
        TestStore t;
        const int32_t surface = t.AddSurface(kWidth);
        const PolygonRef a = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 1));
        t.Add(surface, b);
        EXPECT_EQ(t.LinksOutOfTile(a).size(), overlap > 0.02f ? 1u : 0u) << overlap;
    }
}

TEST(NavMeshBorderLinks, AtMostFourNeighboursInTargetOrder)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    const PolygonRef single = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 1));
    // Five edges of 0.8 each face the single tile's edge of length 4, one more than a polygon
    // links to across a border.
    const PolygonRef five = t.Add(surface, navtest::QuadTile(1, 0, kWidth, 5));
    // The -x column of the 5 x 5 tile: polygons 0, 5, 10, 15, 20.
    std::vector<PolygonRef> targets;
    for (const LinkView& link : t.LinksOutOfTile(single))
        targets.push_back(link.target);
    std::reverse(targets.begin(), targets.end());  // newest first
    const std::vector<PolygonRef> expected = {five | 0, five | 5, five | 10, five | 15};
    EXPECT_EQ(targets, expected);
    // The fifth still links across: links need not pair up.
    EXPECT_EQ(t.LinksOutOfTile(five | 20).size(), 1u);

    // Removing the single tile takes that unanswered link too.
    ASSERT_EQ(t.store.RemoveTile(single, surface, nullptr, nullptr), kNavMeshSuccess);
    // Following just the removed polygon's own four links would miss polygon 20 and leave it
    // linked to a tile that is gone, hence the check of all 25 polygons.
    for (int p = 0; p < 25; ++p)
        EXPECT_TRUE(t.LinksOutOfTile(five | uint64_t(p)).empty()) << p;
}

TEST(NavMeshBorderLinks, TilesOfDifferentSurfacesNeverLink)
{
    TestStore t;
    // Position, width and heights match the level case that does link, so the surface is the only
    // thing that keeps these two apart.
    const PolygonRef a = t.Add(t.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 1));
    const PolygonRef b = t.Add(t.AddSurface(kWidth), navtest::QuadTile(1, 0, kWidth, 1));
    EXPECT_TRUE(t.LinksOutOfTile(a).empty());
    EXPECT_TRUE(t.LinksOutOfTile(b).empty());
}

TEST(NavMeshBorderLinks, EveryBorderSideLinksItsNeighbour)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    const PolygonRef centre = t.Add(surface, navtest::QuadTile(5, 5, kWidth, 1));
    const struct
    {
        // x and z are tile coordinates, and side is the border as seen from the centre tile.
        int x, z, side;
    } around[] = {{6, 5, kNavMeshSidePositiveX}, {5, 6, kNavMeshSidePositiveZ}, {4, 5, kNavMeshSideNegativeX}, {5, 4, kNavMeshSideNegativeZ}};
    for (const auto& n : around)
    {
        const PolygonRef neighbour = t.Add(surface, navtest::QuadTile(n.x, n.z, kWidth, 1));
        bool found = false;
        // The centre gains a link with each neighbour, up to four by the last round, so the new
        // one is looked up by its target and not by its place in the list.
        for (const LinkView& link : t.LinksOutOfTile(centre))
            if (link.target == neighbour)
            {
                found = true;
                EXPECT_EQ(link.side, n.side);
            }
        EXPECT_TRUE(found) << n.side;
        const std::vector<LinkView> back = t.LinksOutOfTile(neighbour);
        // The neighbours touch each other only at corners, so each has the centre as its one link,
        // however many were added before.
        ASSERT_EQ(back.size(), 1u) << n.side;
        EXPECT_EQ(back[0].side, NavMeshOppositeSide(n.side));
    }
}

TEST(NavMeshBorderLinks, TilesAtTheEdgeOfTheCoordinateRangeLinkOnlyInward)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    // Far-away coordinates: their geometry sits where the test puts it.
    navtest::NavTileDescription last = navtest::QuadTile(0, 0, kWidth, 1);
    // Only the coordinate changes, after the geometry is built. Near x = INT32_MAX * 4, about
    // 8.6e9, floats lie hundreds of units apart and a quad 4 wide could not be represented.
    last.tileX = INT32_MAX;
    navtest::NavTileDescription before = navtest::QuadTile(-1, 0, kWidth, 1);
    // This tile's geometry spans x -4..0, so it shares the border x = 0 with the other one,
    // matching their neighbouring coordinates.
    before.tileX = INT32_MAX - 1;
    const PolygonRef a = t.Add(surface, last);
    const PolygonRef b = t.Add(surface, before);
    ASSERT_NE(a, 0u);
    // Nothing can lie beyond INT32_MAX, and tileX + 1 would overflow there, so the one link is the
    // one towards the tile before.
    EXPECT_EQ(t.LinksOutOfTile(a).size(), 1u);
    EXPECT_EQ(t.LinksOutOfTile(b).size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Edge points

TEST(NavMeshEdgePoints, DetailVerticesOnTheEdgeJoinItInOrder)
{
    navtest::NavTileDescription tile = navtest::QuadTile(0, 0, kWidth, 1);
    navtest::NavTilePolygon& p = tile.polygons[0];
    // Edge 2 runs from (4, 0, 4) to (4, 0, 0). On it: t 0.75 and 0.25, in that order;
    // off it: one inside the polygon and one at an end.
    p.detailVertices = {Vector3f(4, 0.5f, 1), Vector3f(4, 0.25f, 3), Vector3f(2, 0, 2), Vector3f(4, 0, 0)};
    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(kWidth), tile);
    const NavMeshTile* nt = t.store.GetTileForRef(ref);
    Vector3f points[16];
    int count = 0;
    ASSERT_EQ(NavMesh::GetEdgeDetailPoints(nt, 0, 2, points, &count, 16), kNavMeshSuccess);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(points[0], Vector3f(4, 0, 4));
    // The vertices were given as t 0.75 then 0.25 and come out sorted along the edge, with their
    // own heights kept. The one at (4, 0, 0) is not repeated, as it coincides with the edge's end.
    EXPECT_EQ(points[1], Vector3f(4, 0.25f, 3));
    EXPECT_EQ(points[2], Vector3f(4, 0.5f, 1));
    EXPECT_EQ(points[3], Vector3f(4, 0, 0));

    // Down to three: the point nearest its neighbours' segment goes.
    ASSERT_EQ(NavMesh::GetEdgeDetailPoints(nt, 0, 2, points, &count, 3), kNavMeshSuccess);
    ASSERT_EQ(count, 3);
    // The point at z 3 lies about 0.08 from the line between its neighbours, the one at z 1 about
    // 0.4 from its own, so dropping the first changes the outline least. The two ends stay.
    EXPECT_EQ(points[1], Vector3f(4, 0.5f, 1));

    // Without extra vertices an edge is its two ends.
    TestStore plain;
    const PolygonRef flat = plain.Add(plain.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 1));
    ASSERT_EQ(NavMesh::GetEdgeDetailPoints(plain.store.GetTileForRef(flat), 0, 1, points, &count, 16), kNavMeshSuccess);
    EXPECT_EQ(count, 2);
}

TEST(NavMeshEdgePoints, AShortEdgeWithExtraDetailVerticesFails)
{
    navtest::NavTileDescription tile;
    // Edge 0 is only 0.005 long, while edge 1 is longer than 1.
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 0.005f), Vector3f(1, 0, 0.5f)};
    navtest::NavTilePolygon p;
    p.vertices = {0, 1, 2};
    p.detailVertices = {Vector3f(0.5f, 0, 0.25f)};
    // Indices 0..2 are the polygon's own vertices and 3 is the first detail vertex, which follows
    // them.
    p.detailTriangles = {{0, 1, 3, 0}, {1, 2, 3, 0}, {2, 0, 3, 0}};
    tile.polygons = {p};
    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(kWidth), tile);
    Vector3f points[16];
    // A start value other than 0 shows that the failing call writes the count.
    int count = 7;
    EXPECT_EQ(NavMesh::GetEdgeDetailPoints(t.store.GetTileForRef(ref), 0, 0, points, &count, 16), 0x80000000u);
    EXPECT_EQ(count, 0);
    // The same polygon and detail vertex succeed on a longer edge, so the failure comes from the
    // edge's length and not from the tile.
    EXPECT_EQ(NavMesh::GetEdgeDetailPoints(t.store.GetTileForRef(ref), 0, 1, points, &count, 16), kNavMeshSuccess);
}

TEST(NavMeshEdgePoints, ProjectionRunsInAscendingBorderCoordinate)
{
    const Vector3f points[3] = {Vector3f(1, 5, 9), Vector3f(2, 6, 8), Vector3f(3, 7, 7)};
    Vector2f out[3];
    ProjectEdgePoints(points, 3, kNavMeshSidePositiveX, out);  // u = z, reversed
    // Each result is (u, height). The points come with z 9, 8, 7, so they are written back to
    // front: the last one, z 7 at height 7, comes first.
    EXPECT_EQ(out[0], Vector2f(7, 7));
    EXPECT_EQ(out[2], Vector2f(9, 5));
    ProjectEdgePoints(points, 3, kNavMeshSideNegativeZ, out);  // u = x, as given
    EXPECT_EQ(out[0], Vector2f(1, 5));
    EXPECT_EQ(out[2], Vector2f(3, 7));
    ProjectEdgePoints(points, 3, 1, out);
    // out[1] held (2, 6) from the call before, so the zeros show that this side writes zeros and
    // does not leave the array as it was.
    EXPECT_EQ(out[1], Vector2f(0, 0));
}
}  // namespace nav_mesh_border_link_tests
