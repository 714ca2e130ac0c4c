// The local surface queries: slides, raycasts, the polygons around a point and a polygon's
// walls and portals.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/NavMesh/Tests/NavMeshQueryTestUtilities.h"

namespace nav_mesh_local_query_tests
{
using navmesh_query_test_utilities::FilterWithMask;
using navmesh_query_test_utilities::GridMesh;
using navmesh_test_utilities::TestStore;

// What one slide returns. The result starts at a point outside the test meshes, so one that was
// not written is not mistaken for a real position.
struct Slide
{
    NavMeshStatus status = 0;
    Vector3f result = Vector3f(-99, -99, -99);
    std::vector<PolygonRef> visited;
};

Slide SlideOn(const NavMeshQuery& query, PolygonRef start, const Vector3f& from, const Vector3f& to, const QueryFilter& filter, int maxVisited = 16)
{
    Slide s;
    // The buffer holds at least one element, so the query gets a real pointer even for a capacity
    // of zero. The capacity passed on is still maxVisited itself.
    s.visited.assign(size_t(maxVisited > 0 ? maxVisited : 1), 0);
    // -1 stands for a count that the query did not write; below it becomes an empty list, just as
    // zero does.
    int count = -1;
    s.status = query.SlideAlongSurface(start, from, to, filter, s.result, s.visited.data(), &count, maxVisited);
    s.visited.resize(count < 0 ? 0 : size_t(count));
    return s;
}

// Turns (column, row) pairs into polygon references, in the order given, so that expected paths
// can be written as grid cells.
std::vector<PolygonRef> Cells(const GridMesh& grid, std::initializer_list<std::pair<int, int>> cells)
{
    std::vector<PolygonRef> refs;
    for (const auto& c : cells)
        refs.push_back(grid.At(c.first, c.second));
    return refs;
}

TEST(NavMeshSlide, EndInsideTheStartPolygonIsReachedWithItsHeight)
{
    GridMesh grid({"###"});
    NavMeshQuery query(&grid.test.store, 0);
    // The target's height of 3 lies far above the flat cell, yet comes back unchanged: inside a
    // polygon the end is returned as given and not projected onto the surface.
    const Slide s = SlideOn(query, grid.At(0, 0), Vector3f(0.2f, 0, 0.5f), Vector3f(0.8f, 3.0f, 0.1f), QueryFilter());
    EXPECT_EQ(s.status, kNavMeshSuccess);
    EXPECT_EQ(s.result, Vector3f(0.8f, 3.0f, 0.1f));
    EXPECT_EQ(s.visited, (std::vector<PolygonRef>{grid.At(0, 0)}));

    // Into a neighbour: the polygons passed.
    const Slide on = SlideOn(query, grid.At(0, 0), Vector3f(0.2f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), QueryFilter());
    EXPECT_EQ(on.status, kNavMeshSuccess);
    EXPECT_EQ(on.result, Vector3f(2.5f, 0, 0.5f));
    EXPECT_EQ(on.visited, Cells(grid, {{0, 0}, {1, 0}, {2, 0}}));
}

TEST(NavMeshSlide, EndBehindAWallStopsAtTheNearestWallPoint)
{
    GridMesh grid({"###"});
    NavMeshQuery query(&grid.test.store, 0);
    // The row covers z from 0 to 1. The target at z 1.8 lies beyond the outline, so the slide ends
    // at z 1 and keeps x 2.5. It still passes through all three cells on the way.
    const Slide s = SlideOn(query, grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 1.8f), QueryFilter());
    EXPECT_EQ(s.status, kNavMeshSuccess);
    EXPECT_EQ(s.result, Vector3f(2.5f, 0, 1.0f));
    EXPECT_EQ(s.visited, Cells(grid, {{0, 0}, {1, 0}, {2, 0}}));

    // A refused neighbour is a wall too.
    GridMesh fenced({"#1#"});
    NavMeshQuery fencedQuery(&fenced.test.store, 0);
    // The mask lets area 0 pass, and the middle cell is area 1. The edge at x = 1 therefore holds
    // the slide, and the free cell behind it is not reached.
    const Slide f = SlideOn(fencedQuery, fenced.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), FilterWithMask(1u << 0));
    EXPECT_EQ(f.result, Vector3f(1.0f, 0, 0.5f));
    EXPECT_EQ(f.visited, (std::vector<PolygonRef>{fenced.At(0, 0)}));

    // Cut to maxVisited.
    const Slide cut = SlideOn(query, grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 1.8f), QueryFilter(), 2);
    // A short buffer cuts the list of visited polygons but not the movement: the end point is the
    // one of the full slide above, although its cell is missing from the list.
    EXPECT_EQ(cut.status, kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(cut.visited, Cells(grid, {{0, 0}, {1, 0}}));
    EXPECT_EQ(cut.result, Vector3f(2.5f, 0, 1.0f));
    const Slide none = SlideOn(query, grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 1.8f), QueryFilter(), 0);
    EXPECT_EQ(none.status, kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_TRUE(none.visited.empty());
}

TEST(NavMeshSlide, RefusesBadStarts)
{
    GridMesh grid({"#1"});
    NavMeshQuery query(&grid.test.store, 0);
    // Changes the high bits of a valid reference, so that it no longer names a polygon of this
    // mesh.
    const PolygonRef stale = grid.At(0, 0) + (1ull << 48);
    EXPECT_EQ(SlideOn(query, 0, Vector3f(0, 0, 0), Vector3f(1, 0, 0), QueryFilter()).status, kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(SlideOn(query, stale, Vector3f(0, 0, 0), Vector3f(1, 0, 0), QueryFilter()).status, kNavMeshFailure | kNavMeshInvalidParam);
    // The polygon exists but the filter refuses it. That is a plain failure without the
    // invalid-parameter bit, which distinguishes it from the two bad references above.
    const Slide refused = SlideOn(query, grid.At(1, 0), Vector3f(1.5f, 0, 0.5f), Vector3f(1.6f, 0, 0.5f), FilterWithMask(1u << 0));
    EXPECT_EQ(refused.status, kNavMeshFailure);
    EXPECT_TRUE(refused.visited.empty());
}

// Runs one raycast with room for eight polygons and returns the hit by value. Path and status are
// handed out only where the caller gives a pointer, so a test that passes no status does not check
// it.
NavRaycastResult Cast(const NavMeshQuery& query, PolygonRef start, const Vector3f& from, const Vector3f& to, const QueryFilter& filter,
                      std::vector<PolygonRef>* path = nullptr, NavMeshStatus* status = nullptr)
{
    NavRaycastResult hit;
    PolygonRef refs[8];
    int count = -1;
    const NavMeshStatus s = query.Raycast(start, from, to, filter, hit, refs, &count, 8);
    if (path != nullptr)
        path->assign(refs, refs + (count < 0 ? 0 : count));
    if (status != nullptr)
        *status = s;
    return hit;
}

TEST(NavMeshRaycast, EndingInsideAndHittingWalls)
{
    GridMesh grid({"##.#"});
    NavMeshQuery query(&grid.test.store, 0);
    const QueryFilter all;
    std::vector<PolygonRef> path;
    NavMeshStatus status = 0;

    // The ray ends inside its start cell. That counts as fraction 1 with a zero normal, and
    // nextRef equals lastRef; a nextRef of zero is kept for solid edges.
    NavRaycastResult hit = Cast(query, grid.At(0, 0), Vector3f(0.2f, 0, 0.5f), Vector3f(0.7f, 0, 0.6f), all, &path, &status);
    EXPECT_EQ(status, kNavMeshSuccess);
    EXPECT_EQ(hit.hitFraction, 1.0f);
    EXPECT_EQ(hit.hitNormal, Vector3f(0, 0, 0));
    EXPECT_EQ(hit.lastRef, grid.At(0, 0));
    EXPECT_EQ(hit.nextRef, grid.At(0, 0));
    EXPECT_EQ(path, (std::vector<PolygonRef>{grid.At(0, 0)}));

    // Into the solid edge at x = 2 (the missing third cell): half way along, facing back.
    hit = Cast(query, grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), all, &path, &status);
    EXPECT_EQ(status, kNavMeshSuccess);
    EXPECT_FLOAT_EQ(hit.hitFraction, 0.5f);
    EXPECT_EQ(hit.nextRef, 0u);
    EXPECT_EQ(hit.lastRef, grid.At(1, 0));
    EXPECT_EQ(hit.hitNormal, Vector3f(-1, 0, 0));
    EXPECT_EQ(path, Cells(grid, {{0, 0}, {1, 0}}));

    // Out over the tile's outline (a border edge without a neighbour) at z = 1.
    hit = Cast(query, grid.At(1, 0), Vector3f(1.5f, 0, 0.5f), Vector3f(1.5f, 0, 2.5f), all, &path, &status);
    EXPECT_FLOAT_EQ(hit.hitFraction, 0.25f);
    EXPECT_EQ(hit.nextRef, 0u);
    EXPECT_EQ(hit.hitNormal, Vector3f(0, 0, -1));

    // A diagonal wall: the normal is (dz, 0, -dx) / length of the edge crossed.
    navtest::NavTileDescription tile;
    // The long side runs from (0, 0, 2) to (2, 0, 0), so dx is 2 and dz is -2. The normal is (-2,
    // 0, -2) divided by the square root of 8, about -0.707 on both axes. The ray meets that side
    // at (1, 0, 1), a quarter of its way.
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 0)};
    navtest::NavTilePolygon triangle;
    triangle.vertices = {0, 1, 2};
    tile.polygons = {triangle};
    TestStore t;
    const PolygonRef tri = t.Add(t.AddSurface(4.0f), tile);
    NavMeshQuery triQuery(&t.store, 0);
    hit = Cast(triQuery, tri, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 2.5f), all);
    EXPECT_FLOAT_EQ(hit.hitFraction, 0.25f);
    const float s = 1.0f / sqrtf(2.0f);
    EXPECT_FLOAT_EQ(hit.hitNormal.x, -s);
    EXPECT_EQ(hit.hitNormal.y, 0.0f);
    EXPECT_FLOAT_EQ(hit.hitNormal.z, -s);
}

TEST(NavMeshRaycast, StopsAtRefusedPolygonsAndSumsTheCost)
{
    GridMesh grid({"#12"});
    NavMeshQuery query(&grid.test.store, 0);
    QueryFilter costs;
    // The index is the polygon's area, so the cells cost 1, 2 and 3 per unit of length.
    costs.areaCostFactors[1] = 2.0f;
    costs.areaCostFactors[2] = 3.0f;
    std::vector<PolygonRef> path;
    NavMeshStatus status = 0;
    // Quarter in area 0, half in area 1, the last quarter in area 2, over length 2.
    NavRaycastResult hit = Cast(query, grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), costs, &path, &status);
    EXPECT_EQ(status, kNavMeshSuccess);
    EXPECT_EQ(hit.hitFraction, 1.0f);
    // The weighted shares are 0.25 + 1 + 0.75 = 2, times the length of 2, which gives a cost of 4.
    EXPECT_FLOAT_EQ(hit.traversalCost, (0.25f * 1.0f + 0.5f * 2.0f + 0.25f * 3.0f) * 2.0f);
    EXPECT_EQ(path, Cells(grid, {{0, 0}, {1, 0}, {2, 0}}));

    QueryFilter noArea2 = costs;
    // Clears the bit of area 2 and leaves the other areas passable.
    noArea2.walkableMask = ~(1u << 2);
    hit = Cast(query, grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), noArea2, &path, &status);
    // The refused cell begins at x = 2, after 1.5 of 2 units. Unlike at a solid edge, nextRef
    // names the polygon that stopped the ray. The cost covers just the part travelled: 1.25 times
    // 2 is 2.5.
    EXPECT_FLOAT_EQ(hit.hitFraction, 0.75f);
    EXPECT_EQ(hit.lastRef, grid.At(1, 0));
    EXPECT_EQ(hit.nextRef, grid.At(2, 0));
    EXPECT_EQ(hit.hitNormal, Vector3f(-1, 0, 0));
    EXPECT_FLOAT_EQ(hit.traversalCost, (0.25f * 1.0f + 0.5f * 2.0f) * 2.0f);

    // The start is not tested by the filter.
    hit = Cast(query, grid.At(2, 0), Vector3f(2.2f, 0, 0.5f), Vector3f(2.8f, 0, 0.5f), noArea2, &path, &status);
    EXPECT_EQ(status, kNavMeshSuccess);
    EXPECT_EQ(hit.hitFraction, 1.0f);
}

TEST(NavMeshRaycast, PathCapacityAndBadStarts)
{
    GridMesh grid({"####"});
    NavMeshQuery query(&grid.test.store, 0);
    NavRaycastResult hit;
    PolygonRef refs[2];
    int count = -1;
    // The path array is full after two cells, but the ray goes on: lastRef and the fraction
    // describe its real end, and only the status tells that the path is incomplete.
    EXPECT_EQ(query.Raycast(grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), QueryFilter(), hit, refs, &count, 2),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(hit.lastRef, grid.At(3, 0));
    EXPECT_EQ(hit.hitFraction, 1.0f);
    // No path array at all.
    EXPECT_EQ(query.Raycast(grid.At(0, 0), Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), QueryFilter(), hit, nullptr, nullptr, 0),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(hit.lastRef, grid.At(3, 0));

    const PolygonRef stale = grid.At(0, 0) + (1ull << 48);
    for (PolygonRef bad : {PolygonRef(0), stale})
    {
        // Values that no failed call should leave behind. The zeros expected below show that the
        // query resets its outputs for a bad start and does not just return early.
        hit.hitFraction = 5;
        hit.lastRef = 9;
        count = 3;
        EXPECT_EQ(query.Raycast(bad, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), QueryFilter(), hit, refs, &count, 2),
                  kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(hit.hitFraction, 0.0f);
        EXPECT_EQ(hit.lastRef, 0u);
        EXPECT_EQ(hit.nextRef, 0u);
    }
}

TEST(NavMeshRaycast, CrossesTileBordersOverThePartOfTheEdgeEachLinkCovers)
{
    // Tile (0, 0): one cell 2 wide; tile (1, 0): 2 x 2 cells of 1; its left column's two
    // cells each meet half of the first tile's right edge.
    TestStore t;
    const int32_t surface = t.AddSurface(2.0f);
    const std::array<navtest::NavTileDescription, 2> tiles = navtest::SplitBorderTiles(2.0f);
    const PolygonRef left = t.Add(surface, tiles[0]);
    const PolygonRef right = t.Add(surface, tiles[1]);
    // One link for each cell that meets the border edge. Without both, the cases below could not
    // tell which of them is chosen.
    ASSERT_EQ(t.LinksOutOfTile(left).size(), 2u);
    NavMeshQuery query(&t.store, 0);
    const struct
    {
        // Both rays cross the same edge of the left polygon at x = 2 and differ in z alone, so the
        // link's part of the edge decides which polygon is entered. The right tile's cells count
        // row by row, so index 2 is the first cell of its second row.
        const char* name;
        float z;
        PolygonRef entered;
    } cases[] = {{"lower half", 0.5f, right | 0}, {"upper half", 1.5f, right | 2}};
    for (const auto& c : cases)
    {
        std::vector<PolygonRef> path;
        const NavRaycastResult hit = Cast(query, left, Vector3f(1.0f, 0, c.z), Vector3f(2.5f, 0, c.z), QueryFilter(), &path);
        EXPECT_EQ(hit.hitFraction, 1.0f) << c.name;
        EXPECT_EQ(path, (std::vector<PolygonRef>{left, c.entered})) << c.name;
    }
}

// A 2 x 3 floor at y 0 (F00 F10 / F01 F11 / F02) with a bridge at y 3 over F11, reached from
// F02 over a landing S beside it (x 1..2, z 2..3) and not linked to the floor under it.
struct BridgeMesh
{
    // The values are positions in d.polygons. They serve as neighbour indices in the constructor
    // and as reference offsets in Ref, so enum and list have to keep the same order.
    enum : int
    {
        kF00,
        kF10,
        kF01,
        kF11,
        kF02,
        kLanding,
        kBridge
    };
    TestStore t;
    PolygonRef tile = 0;

    BridgeMesh()
    {
        navtest::NavTileDescription d;
        // Four rows of three points. The index is z * 3 + x, so floor(2, 1) is 5, and the twelve
        // floor points end at index 11.
        for (int z = 0; z <= 3; ++z)
            for (int x = 0; x <= 2; ++x)
                d.vertices.push_back(Vector3f(float(x), 0, float(z)));
        auto floor = [](int x, int z) { return uint16_t(z * 3 + x); };
        // The first raised vertex, index 12. b to b + 3 are the bridge's corners; the landing uses
        // b + 1 and b + 2 again and adds b + 4 and b + 5 as its far side.
        const uint16_t b = uint16_t(d.vertices.size());
        d.vertices.push_back(Vector3f(1, 3, 1));
        d.vertices.push_back(Vector3f(1, 3, 2));
        d.vertices.push_back(Vector3f(2, 3, 2));
        d.vertices.push_back(Vector3f(2, 3, 1));
        d.vertices.push_back(Vector3f(1, 3, 3));
        d.vertices.push_back(Vector3f(2, 3, 3));
        // Entry i of n belongs to the edge from vertex i to vertex i + 1, and 0 marks a solid
        // edge. A changed vertex order has to change the neighbour order with it.
        auto quad = [](uint16_t a, uint16_t b0, uint16_t c, uint16_t e, std::vector<uint16_t> n) {
            navtest::NavTilePolygon p;
            p.vertices = {a, b0, c, e};
            p.neighbours = std::move(n);
            return p;
        };
        using navtest::InternalEdge;
        // F02 and the landing name each other although one edge lies at y 0 and the other at y 3;
        // the connection is made by index, not by shared vertices. F11 and the bridge share their
        // outline seen from above, but neither names the other.
        d.polygons = {
            quad(floor(0, 0), floor(0, 1), floor(1, 1), floor(1, 0), {0, InternalEdge(kF01), InternalEdge(kF10), 0}),
            quad(floor(1, 0), floor(1, 1), floor(2, 1), floor(2, 0), {InternalEdge(kF00), InternalEdge(kF11), 0, 0}),
            quad(floor(0, 1), floor(0, 2), floor(1, 2), floor(1, 1), {0, InternalEdge(kF02), InternalEdge(kF11), InternalEdge(kF00)}),
            quad(floor(1, 1), floor(1, 2), floor(2, 2), floor(2, 1), {InternalEdge(kF01), 0, 0, InternalEdge(kF10)}),
            quad(floor(0, 2), floor(0, 3), floor(1, 3), floor(1, 2), {0, 0, InternalEdge(kLanding), InternalEdge(kF01)}),
            quad(uint16_t(b + 1), uint16_t(b + 4), uint16_t(b + 5), uint16_t(b + 2), {InternalEdge(kF02), 0, 0, InternalEdge(kBridge)}),
            quad(b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), {0, InternalEdge(kLanding), 0, 0}),
        };
        tile = t.Add(t.AddSurface(4.0f), d);
    }
    // Works because the reference kept for the tile is that of its polygon 0, so the index can be
    // put into the low bits.
    PolygonRef Ref(int polygon) const { return tile | uint64_t(polygon); }
};

TEST(NavMeshPolygonsAround, CollectsEachPolygonOnceAndLeavesOutStackedOnes)
{
    BridgeMesh m;
    // Stops here if the tile was not accepted, since references built from 0 would make the later
    // checks meaningless.
    ASSERT_NE(m.tile, 0u);
    NavMeshQuery query(&m.t.store, 0);
    PolygonRef refs[16], parents[16];
    int count = -1;
    ASSERT_EQ(query.FindPolygonsAround(m.Ref(BridgeMesh::kF00), Vector3f(0.5f, 0, 0.5f), 10.0f, QueryFilter(), refs, parents, &count, 16),
              kNavMeshSuccess);
    std::vector<PolygonRef> found(refs, refs + count);
    // The start comes first, then polygons further out step by step. The bridge is missing
    // although the radius reaches it and the landing leads to it, because F11 is already in the
    // list and lies under it.
    EXPECT_EQ(found, (std::vector<PolygonRef>{m.Ref(BridgeMesh::kF00), m.Ref(BridgeMesh::kF01), m.Ref(BridgeMesh::kF10), m.Ref(BridgeMesh::kF02),
                                              m.Ref(BridgeMesh::kF11), m.Ref(BridgeMesh::kLanding)}));
    // parents runs parallel to refs and names the polygon from which each was reached. The start
    // has none, hence 0.
    EXPECT_EQ(parents[0], 0u);
    EXPECT_EQ(parents[3], m.Ref(BridgeMesh::kF01));
    EXPECT_EQ(parents[5], m.Ref(BridgeMesh::kF02));

    // From the landing the bridge comes first and the floor under it is left out instead.
    ASSERT_EQ(query.FindPolygonsAround(m.Ref(BridgeMesh::kLanding), Vector3f(1.5f, 3, 2.5f), 10.0f, QueryFilter(), refs, nullptr, &count, 16),
              kNavMeshSuccess);
    found.assign(refs, refs + count);
    EXPECT_NE(std::find(found.begin(), found.end(), m.Ref(BridgeMesh::kBridge)), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), m.Ref(BridgeMesh::kF11)), found.end());
    // Six of the seven again: whichever of the two stacked polygons is met first keeps the other
    // out.
    EXPECT_EQ(found.size(), 6u);
}

TEST(NavMeshPolygonsAround, RadiusFilterAndCapacity)
{
    GridMesh grid({"#####"});
    NavMeshQuery query(&grid.test.store, 0);
    PolygonRef refs[8];
    int count = -1;
    // Portals at x = 1, 2, 3, 4; within 1.6 of x = 0.5 lie the first two.
    ASSERT_EQ(query.FindPolygonsAround(grid.At(0, 0), grid.Point(0, 0), 1.6f, QueryFilter(), refs, nullptr, &count, 8), kNavMeshSuccess);
    // The distance counts to the shared edge, not to the polygon's centre. The third cell is
    // included because its edge is 1.5 away, though its centre is 2 away; the fourth cell's edge
    // is at 2.5.
    EXPECT_EQ(std::vector<PolygonRef>(refs, refs + count), Cells(grid, {{0, 0}, {1, 0}, {2, 0}}));

    // A refused polygon stops the walk; the start is not tested.
    GridMesh fenced({"1#1##"});
    NavMeshQuery fencedQuery(&fenced.test.store, 0);
    // The start is area 1 and would fail the mask, yet it is reported. The third cell fails too,
    // and the two passable cells behind it cannot be reached.
    ASSERT_EQ(fencedQuery.FindPolygonsAround(fenced.At(0, 0), fenced.Point(0, 0), 10.0f, FilterWithMask(1u << 0), refs, nullptr, &count, 8),
              kNavMeshSuccess);
    EXPECT_EQ(std::vector<PolygonRef>(refs, refs + count), Cells(fenced, {{0, 0}, {1, 0}}));

    // A full buffer keeps what was found so far and reports it in the status. With capacity zero
    // not even the start is returned, but the call still counts as a success.
    ASSERT_EQ(query.FindPolygonsAround(grid.At(0, 0), grid.Point(0, 0), 10.0f, QueryFilter(), refs, nullptr, &count, 3),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(query.FindPolygonsAround(grid.At(0, 0), grid.Point(0, 0), 10.0f, QueryFilter(), refs, nullptr, &count, 0),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(query.FindPolygonsAround(0, grid.Point(0, 0), 10.0f, QueryFilter(), refs, nullptr, &count, 8), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshPortalIntervals, SortedInsertAndTheCapacityOfSixteen)
{
    PortalInterval list[kPortalIntervalCapacity];
    int count = 0;
    // Inserted out of order on purpose. The function returns the new count, which has to be passed
    // to the next call.
    count = InsertPortalInterval(list, count, 100, 200, 1);
    count = InsertPortalInterval(list, count, 0, 50, 2);
    count = InsertPortalInterval(list, count, 210, 255, 3);
    // The two sentinels enclose the range from 0 to 255 and carry reference 0. They go in last and
    // still have to end up first and last.
    count = InsertPortalInterval(list, count, -1, 0, 0);
    count = InsertPortalInterval(list, count, 255, 256, 0);
    ASSERT_EQ(count, 5);
    const int16_t starts[] = {-1, 0, 100, 210, 255};
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(list[i].start, starts[i]) << i;

    // Fifteen link intervals leave room for one sentinel only.
    count = 0;
    // The starts run from 10 in steps of 15 up to 220, filling fifteen of the sixteen places.
    for (int i = 0; i < 15; ++i)
        count = InsertPortalInterval(list, count, int16_t(10 + i * 15), int16_t(20 + i * 15), PolygonRef(i + 1));
    // The sentinel sorts to the front and moves the other fifteen up by one, which fills the list.
    count = InsertPortalInterval(list, count, -1, 0, 0);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(list[0].start, -1);
    // A full list refuses the insert and returns the unchanged count. The last entry is still the
    // interval that starts at 220, so nothing was pushed out.
    EXPECT_EQ(InsertPortalInterval(list, count, 255, 256, 0), 16);
    EXPECT_EQ(list[15].start, 10 + 14 * 15);
}

// The output of one boundary query. points holds two entries for each segment, at 2 * i and 2 * i
// + 1, while refs holds one.
struct Segments
{
    NavMeshStatus status = 0;
    int count = -1;
    std::vector<Vector3f> points;
    std::vector<PolygonRef> refs;
};

// Runs the query with or without a reference array. A null array asks for walls alone, while a
// given one adds the portals and the internal edges that can be passed.
Segments Boundary(const NavMeshQuery& query, PolygonRef ref, bool withRefs, int maxSegments = 16, const QueryFilter& filter = QueryFilter())
{
    Segments s;
    // Room for 16 segments of two points each, so maxSegments must not exceed 16.
    s.points.assign(32, Vector3f(-9, -9, -9));
    s.refs.assign(16, 0xEE);
    s.status = query.CollectBoundarySegments(ref, filter, s.points.data(), withRefs ? s.refs.data() : nullptr, &s.count, maxSegments);
    // When the query fails without writing a count, it stays at -1 and the vectors keep their fill
    // values; the sizes are to be read only after a count.
    if (s.count >= 0)
    {
        s.points.resize(size_t(s.count) * 2);
        s.refs.resize(withRefs ? size_t(s.count) : 0);
    }
    return s;
}

TEST(NavMeshBoundarySegments, BorderEdgesPartlyCoveredByANeighbourTile)
{
    // Tile (0, 0): 2 x 2 cells of 1; tile (1, 0): a column of finer cells next to the border,
    // present where the drawing says. Cell (1, 0) of the first tile has its +x edge (x = 2,
    // z 1 -> 0) on the border.
    const struct
    {
        const char* name;
        float cell;
        std::vector<std::string> rows;  // of the second tile
        // The uncovered pieces of the edge: a neighbour at z 0 to 0.5 leaves one above it, and one
        // at z 0.25 to 0.75 leaves a piece on either side.
        int walls;  // on the border edge
        // One for each neighbouring cell and not for each covered stretch: the middle case has two
        // cells of 0.25 in a row, hence two portals.
        int portals;
    } cases[] = {
        {"lower half covered", 0.5f, {"#...", "....", "....", "...."}, 1, 1},
        {"middle covered", 0.25f, {"........", "#.......", "#.......", "........", "........", "........", "........", "........"}, 2, 2},
    };
    for (const auto& c : cases)
    {
        TestStore t;
        const int32_t surface = t.AddSurface(2.0f);
        const PolygonRef first = t.Add(surface, navtest::CellGridTile(0, 0, 1.0f, {"##", "##"}));
        const PolygonRef second = t.Add(surface, navtest::CellGridTile(1, 0, c.cell, c.rows));
        ASSERT_NE(second, 0u) << c.name;
        // Polygons are numbered along the row, so index 1 is cell (1, 0).
        const PolygonRef cell = first | 1;
        ASSERT_FALSE(t.LinksOutOfTile(cell).empty()) << c.name;
        NavMeshQuery query(&t.store, 0);

        // Without refs: the border edge's uncovered parts and the solid -z edge.
        const Segments walls = Boundary(query, cell, false);
        EXPECT_EQ(walls.status, kNavMeshSuccess) << c.name;
        // The extra one is the solid edge at z = 0. The edges to the two neighbours in the same
        // tile can be passed and are not walls.
        EXPECT_EQ(walls.count, c.walls + 1) << c.name;
        float uncovered = 0;
        // Picks the walls on the border, with both ends at x = 2; the solid edge at z = 0 has just
        // one end there. The lengths add up to half of the cell's edge in both cases.
        for (int i = 0; i < walls.count; ++i)
            if (walls.points[2 * i].x == 2.0f && walls.points[2 * i + 1].x == 2.0f)
                uncovered += fabsf(walls.points[2 * i + 1].z - walls.points[2 * i].z);
        EXPECT_NEAR(uncovered, 0.5f, 0.01f) << c.name;

        // With refs: the portal too, and the two internal edges.
        const Segments all = Boundary(query, cell, true);
        // Walls, the solid edge, the portals and the two internal edges: 1 + 1 + 1 + 2 = 5 in the
        // first case and 2 + 1 + 2 + 2 = 7 in the second.
        EXPECT_EQ(all.count, c.walls + 1 + c.portals + 2) << c.name;
        int portals = 0;
        float covered = 0;
        for (int i = 0; i < all.count; ++i)
            if (all.refs[size_t(i)] != 0 && !PolygonRefsShareTile(all.refs[size_t(i)], cell))
            {
                ++portals;
                EXPECT_EQ(all.points[2 * i].x, 2.0f) << c.name;
                covered += fabsf(all.points[2 * i + 1].z - all.points[2 * i].z);
            }
        EXPECT_EQ(portals, c.portals) << c.name;
        EXPECT_NEAR(covered, 0.5f, 0.01f) << c.name;

        // No room at all is still a success, with the status telling that segments were left out.
        const Segments none = Boundary(query, cell, true, 0);
        EXPECT_EQ(none.status, kNavMeshSuccess | kNavMeshBufferTooSmall) << c.name;
        EXPECT_EQ(none.count, 0) << c.name;
    }
}

TEST(NavMeshBoundarySegments, InternalEdgesAreWallsOnlyWhenTheFilterRefusesTheNeighbour)
{
    GridMesh grid({"#1#"});
    NavMeshQuery query(&grid.test.store, 0);
    const PolygonRef middle = grid.At(1, 0);
    // The middle cell: two internal edges to passing neighbours and two outline walls.
    Segments s = Boundary(query, middle, false);
    EXPECT_EQ(s.count, 2);
    s = Boundary(query, grid.At(0, 0), false, 16, FilterWithMask(1u << 0));
    // The left cell: three outline walls and the edge to the refused middle.
    EXPECT_EQ(s.count, 4);
    s = Boundary(query, grid.At(0, 0), true, 16, FilterWithMask(1u << 0));
    ASSERT_EQ(s.count, 4);
    // The edge to the refused cell counts as a wall for the filter but still carries that cell's
    // reference, so a nonzero reference alone does not mean that the way is open.
    EXPECT_EQ(std::count(s.refs.begin(), s.refs.end(), middle), 1);

    EXPECT_EQ(Boundary(query, 0, false).status, kNavMeshFailure | kNavMeshInvalidParam);
    // The count keeps the -1 from before the call: a refused reference leaves it unwritten, unlike
    // the raycast, which sets its count to zero.
    EXPECT_EQ(Boundary(query, 0, false).count, -1);
    // A reference to an off-mesh connection is refused like the null reference, as an invalid
    // parameter.
    EXPECT_EQ(Boundary(query, MakeOffMeshConnectionRef(1, 0), false).status, kNavMeshFailure | kNavMeshInvalidParam);
}
}  // namespace nav_mesh_local_query_tests
