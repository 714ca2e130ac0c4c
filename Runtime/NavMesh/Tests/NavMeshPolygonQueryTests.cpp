// The store's polygon queries: boxes, the nearest polygon, segments.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace nav_mesh_polygon_query_tests
{
using navmesh_test_utilities::PutAt;
using navmesh_test_utilities::TestStore;

// Width of one tile in world units. A surface and the tiles added to it have to use the same
// width, since the searches find tiles by dividing positions by it.
constexpr float kWidth = 4.0f;

// Keeps what a box query delivers in two forms: the size of each call and the references in order
// of arrival. The sum of batches is the length of reported, so a test can check the splitting and
// the content separately.
class RecordingCallback : public NavMeshProcessCallback
{
public:
    void ProcessPolygons(const NavMeshTile* tile, const PolygonRef* refs, const TilePolygon* const* polygons, int count) override
    {
        batches.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            // The two arrays run in parallel. Entry i of polygons must point at the very polygon
            // that the index inside refs[i] selects in this tile.
            EXPECT_EQ(polygons[i], &tile->polygons[GetPolygonRefIndex(refs[i])]);
            reported.push_back(refs[i]);
        }
    }
    std::vector<int> batches;
    std::vector<PolygonRef> reported;
};

// n unit quads in a row along x at z 0..1.
navtest::NavTileDescription StripTile(int n, bool tree)
{
    navtest::NavTileDescription tile;
    tile.bvTree = tree;
    // One more column of vertices than there are quads, since neighbours share a column. Column i
    // holds vertex 2i at z 0 and vertex 2i + 1 at z 1.
    for (int i = 0; i <= n; ++i)
    {
        tile.vertices.push_back(Vector3f(float(i), 0, 0));
        tile.vertices.push_back(Vector3f(float(i), 0, 1));
    }
    for (int i = 0; i < n; ++i)
    {
        navtest::NavTilePolygon p;
        // Up the left side and down the right, the same winding as the squares used for clipping.
        // Quad 0 is 0, 1, 3, 2 and quad 1 is 2, 3, 5, 4. The highest index is 2n + 1, which has to
        // fit into 16 bits.
        p.vertices = {uint16_t(2 * i), uint16_t(2 * i + 1), uint16_t(2 * i + 3), uint16_t(2 * i + 2)};
        tile.polygons.push_back(p);
    }
    return tile;
}

// Takes its argument by value, so the recorded order stays intact for the caller. It serves
// comparisons where the order of arrival is not part of the expectation.
std::vector<PolygonRef> Sorted(std::vector<PolygonRef> refs)
{
    std::sort(refs.begin(), refs.end());
    return refs;
}

// 33 is one more than a full batch, so the remainder must arrive in a second call and must not be
// lost. The box covers x -3.5 to 36.5 and therefore the whole strip.
TEST(NavMeshBoxQueries, ThirtyThreePolygonsArriveAsBatchesOf32And1)
{
    for (bool tree : {false, true})
    {
        TestStore t;
        // Wide enough for all 33 quads to lie within the one tile at (0, 0).
        const int32_t surface = t.AddSurface(64.0f);
        const PolygonRef ref = t.Add(surface, StripTile(33, tree));
        RecordingCallback callback;
        t.store.CollectPolygonsInBox(0, Vector3f(16.5f, 0, 0.5f), Vector3f(20, 1, 1), callback);
        EXPECT_EQ(callback.batches, (std::vector<int>{32, 1})) << "tree " << tree;
        std::vector<PolygonRef> all;
        for (int i = 0; i < 33; ++i)
            all.push_back(ref | uint64_t(i));
        // A reference to polygon 0 has zero index bits, so or-ing in i names polygon i. With a
        // tree the polygons come in the tree's order, so only the set is compared.
        if (tree)
            EXPECT_EQ(Sorted(callback.reported), all);
        else
            EXPECT_EQ(callback.reported, all);  // polygon order
    }
}

TEST(NavMeshBoxQueries, ABoxTouchingTheBoundsAtAFaceVisitsTheSurface)
{
    for (bool tree : {false, true})
    {
        // Touching counts as overlap, with and without a tree. The first box reaches exactly -1 +
        // 1 = 0, a sum without rounding; the second stops at -0.001 and must find nothing.
        TestStore t;
        const PolygonRef ref = t.Add(t.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 1, {}, tree));
        RecordingCallback touching, apart;
        // The tile spans x 0..4: one box ends at x = 0, the other just before.
        t.store.CollectPolygonsInBox(0, Vector3f(-1, 0, 2), Vector3f(1, 1, 1), touching);
        t.store.CollectPolygonsInBox(0, Vector3f(-1.001f, 0, 2), Vector3f(1, 1, 1), apart);
        EXPECT_EQ(touching.reported, std::vector<PolygonRef>{ref}) << "tree " << tree;
        EXPECT_TRUE(apart.reported.empty()) << "tree " << tree;
    }
}

TEST(NavMeshBoxQueries, ABoxAboveATileIsClampedOntoItOnlyWhenTheTileHasATree)
{
    for (bool tree : {false, true})
    {
        TestStore t;
        const int32_t surface = t.AddSurface(kWidth);
        // The raised neighbour lifts the surface's bounds to y 10.
        const PolygonRef low = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 1, {}, tree));
        navtest::HeightPlane raised;
        raised.base = 10.0f;
        t.Add(surface, navtest::QuadTile(1, 0, kWidth, 1, raised));
        RecordingCallback callback;
        // The box spans y 4.5 to 5.5: inside the surface's bounds of 0 to 10, but well above the
        // low tile at 0. It spans x 1 to 3, so the raised tile from x 4 on is out of reach. Only
        // the low tile can be reported, and that depends on whether the tree path pulls the box
        // into the tile's height range.
        t.store.CollectPolygonsInBox(0, Vector3f(2, 5, 2), Vector3f(1, 0.5f, 1), callback);
        EXPECT_EQ(callback.reported, tree ? std::vector<PolygonRef>{low} : std::vector<PolygonRef>{}) << "tree " << tree;
    }
}

TEST(NavMeshBoxQueries, ATreeOfOneNodeReportsNothing)
{
    std::vector<uint8_t> bytes = navtest::WriteNavTile(navtest::QuadTile(0, 0, kWidth, 1, {}, false));
    // The tile is written without a tree and then given one by hand. The appended 16 zero bytes
    // are the one node that the patched count announces; the count and the data have to agree for
    // the tile to be accepted.
    bytes.insert(bytes.end(), 16, 0);
    // Writing at the field's offset in the header works because the header sits at the very start
    // of the bytes.
    PutAt<int32_t>(bytes, offsetof(NavMeshHeader, nodeCount), 1);
    TestStore t;
    ASSERT_EQ(t.AddBytes(t.AddSurface(kWidth), bytes), kNavMeshSuccess);
    RecordingCallback callback;
    t.store.CollectPolygonsInBox(0, Vector3f(2, 0, 2), Vector3f(3, 1, 3), callback);
    EXPECT_TRUE(callback.reported.empty());
    // Although the box covers the whole tile, the callback is not even called with an empty batch.
    EXPECT_TRUE(callback.batches.empty());
}

// The tile width is tile size times cell size, 32 * 0.125 = 4 in the good case. Each row spoils
// one factor, so that the product is zero, negative, NaN or infinite and positions cannot be
// turned into tile coordinates.
TEST(NavMeshBoxQueries, SurfacesWithoutAUsableTileWidthAreSkipped)
{
    struct Case
    {
        const char* name;
        int32_t tileSize;
        float cellSize;
    } cases[] = {
        {"tile size 0", 0, 0.125f},
        {"negative tile size", -32, 0.125f},
        {"cell size 0", 32, 0.0f},
        {"cell size NaN", 32, __builtin_nanf("")},
        {"cell size infinite", 32, __builtin_inff()},
    };
    for (const Case& c : cases)
    {
        TestStore t;
        NavMeshBuildSettings settings = navtest::SettingsForTileWidth(kWidth);
        settings.tileSize = c.tileSize;
        settings.cellSize = c.cellSize;
        const int32_t surface = t.store.AddSurface(1, settings, Vector3f(0, 0, 0), Quaternionf::identity);
        // Adding the tile still works. Only the search passes over the surface, and it does so
        // without an error.
        ASSERT_NE(t.Add(surface, navtest::QuadTile(0, 0, kWidth, 1)), 0u) << c.name;
        EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(2, 0, 2), Vector3f(3, 3, 3), nullptr), 0u) << c.name;
    }
}

TEST(NavMeshBoxQueries, TilesFarApartInTheGridDoNotStretchTheWalk)
{
    // Tiles 5e28 wide at the corners of the grid: a box over the whole float range covers
    // tile coordinates from INT32_MIN to INT32_MAX, and the walk goes over the map's entries,
    // not every coordinate.
    const float width = 5e28f;
    TestStore t;
    const int32_t surface = t.AddSurface(width);
    const int32_t corners[4][2] = {{INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    std::vector<PolygonRef> refs;
    for (const auto& c : corners)
        refs.push_back(t.Add(surface, navtest::QuadTile(c[0], c[1], width, 1)));
    RecordingCallback callback;
    t.store.CollectPolygonsInBox(-1, Vector3f(0, 0, 0), Vector3f(3e38f, 3e38f, 3e38f), callback);
    // The corners were added in ascending x and then z, so the list of added tiles is also the
    // expected order of the visit.
    EXPECT_EQ(callback.reported, refs);  // by x, then z
}

TEST(NavMeshBoxQueries, AgentTypeMinusOneSearchesEverySurface)
{
    TestStore t;
    const PolygonRef zero = t.Add(t.AddSurface(kWidth, 0), navtest::QuadTile(0, 0, kWidth, 1));
    const PolygonRef one = t.Add(t.AddSurface(kWidth, 1), navtest::QuadTile(0, 0, kWidth, 1, navtest::HeightPlane{2.0f, 0, 0}));
    // The box covers y -1.5 to 4.5 and so reaches both surfaces. The flat one is 1.5 away and the
    // raised one 0.5, so a search over all agent types picks the raised one, while a search for
    // one type sees only its own.
    const Vector3f above(2, 1.5f, 2);  // nearer the raised one
    const Vector3f extents(1, 3, 1);
    EXPECT_EQ(t.store.FindNearestPoly(-1, above, extents, nullptr), one);
    EXPECT_EQ(t.store.FindNearestPoly(0, above, extents, nullptr), zero);
    EXPECT_EQ(t.store.FindNearestPoly(1, above, extents, nullptr), one);
    EXPECT_EQ(t.store.FindNearestPoly(2, above, extents, nullptr), 0u);
}

// A candidate replaces the best one only when it is strictly nearer, so the order of the visit
// settles ties: surface, then tile, then polygon. Each block holds the outer levels fixed and
// tests one of them.
TEST(NavMeshBoxQueries, EqualDistancesKeepTheFirstReported)
{
    struct Case
    {
        const char* name;
        Vector3f point;
        int expected;  // index into the tiles added
    };
    // Polygon order inside a tile without a tree.
    {
        TestStore t;
        const PolygonRef ref = t.Add(t.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 2, {}, false));
        // x = 2 is the border between polygons 0 and 1, and (2, 2) is the corner that all four
        // share. The distance is zero for each of them, so polygon 0 wins by its place in the
        // order.
        EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(2, 0, 1), Vector3f(1, 1, 1), nullptr), ref | 0);
        EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(2, 0, 2), Vector3f(1, 1, 1), nullptr), ref | 0);
    }
    // Lower tile x, then lower tile z.
    {
        TestStore t;
        const int32_t surface = t.AddSurface(kWidth);
        std::vector<PolygonRef> tiles;
        // The tiles are added from the highest coordinates down. The winner at the shared corner
        // is the last one added, so the result cannot come from the order of adding.
        for (int z = 1; z >= 0; --z)
            for (int x = 1; x >= 0; --x)
                tiles.push_back(t.Add(surface, navtest::QuadTile(x, z, kWidth, 1)));
        // tiles: (1,1) (0,1) (1,0) (0,0)
        const Case cases[] = {
            {"border between x 0 and 1", Vector3f(4, 0, 2), 3},
            {"border between z 0 and 1", Vector3f(2, 0, 4), 3},
            {"corner of all four", Vector3f(4, 0, 4), 3},
            {"border between (0,1) and (1,1)", Vector3f(4, 0, 6), 1},
        };
        for (const Case& c : cases)
            EXPECT_EQ(t.store.FindNearestPoly(0, c.point, Vector3f(1, 1, 1), nullptr), tiles[c.expected]) << c.name;
    }
    // Lower surface ID.
    {
        TestStore t;
        const PolygonRef first = t.Add(t.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 1));
        t.Add(t.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 1));
        // Both surfaces lie flat at height 0, one unit below the point, which makes the distances
        // equal. The surface added first has the lower ID.
        EXPECT_EQ(t.store.FindNearestPoly(-1, Vector3f(2, 1, 2), Vector3f(1, 2, 1), nullptr), first);
    }
}

TEST(NavMeshBoxQueries, NearestFollowsTheDetailSurface)
{
    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(kWidth * 3), navtest::BridgeOverFloorTile(0, 0, kWidth * 3, 0.0f, 3.0f));
    const Vector3f extents(1, 4, 1);
    Vector3f nearest;
    // The floor is at height 0 and the bridge at 3, one above the other at this spot. From y 1 the
    // distances are 1 and 2, so the floor wins; from y 2 they are 2 and 1, and the bridge wins.
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(6, 1, 6), extents, &nearest), ref | 0);
    EXPECT_EQ(nearest, Vector3f(6, 0, 6));
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(6, 2, 6), extents, &nearest), ref | 1);
    EXPECT_EQ(nearest, Vector3f(6, 3, 6));
    // Beside the bridge only the floor is under the point; off the tile the nearest point
    // is on the floor's edge.
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(1, 2, 6), extents, &nearest), ref | 0);
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(-0.5f, 0, 6), extents, &nearest), ref | 0);
    EXPECT_EQ(nearest, Vector3f(0, 0, 6));
    // The box reaches only to x = -1.5, short of the tile's edge at 0. The nearest polygon is
    // looked for among those the box finds, not over the whole mesh.
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(-2.5f, 0, 6), extents, &nearest), 0u);
}

TEST(NavMeshBoxQueries, PlacedSurfacesAnswerInWorldSpace)
{
    TestStore t;
    // A quarter turn about y: local (x, y, z) lands on world (z, y, -x), then moves by (10, 0, 0).
    const Quaternionf quarter(0, 0.70710677f, 0, 0.70710677f);
    // The tile is split into two by two quads, counted along x first: polygon 1 is x 2 to 4 at low
    // z, and polygon 2 is x 0 to 2 at high z.
    const PolygonRef ref = t.Add(t.AddSurface(kWidth, 0, Vector3f(10, 0, 0), quarter), navtest::QuadTile(0, 0, kWidth, 2));
    Vector3f nearest;
    // Going back, local z is 13 - 10 = 3 and local x is 1, the negated world z. That point lies in
    // polygon 2.
    ASSERT_EQ(t.store.FindNearestPoly(0, Vector3f(13, 1, -1), Vector3f(0.5f, 2, 0.5f), &nearest), ref | 2);  // local (1, 3)
    EXPECT_NEAR(nearest.x, 13, 1e-5f);
    EXPECT_NEAR(nearest.y, 0, 1e-5f);
    EXPECT_NEAR(nearest.z, -1, 1e-5f);
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(1, 1, 3), Vector3f(0.5f, 2, 0.5f), nullptr), 0u);  // where it would be unplaced

    // World z -5 .. 1 at x 11 runs over local x 5 .. -1 at z 1: polygon 0 (x 0..2) then 1.
    PolygonRef refs[4];
    // Two numbers for each reference, the start and the end of the overlap as fractions of the
    // segment, so this buffer must be twice as long as refs.
    float ranges[8];
    int count = 0;
    t.store.FindPolygonsOverlappingSegment(0, Vector3f(11, 0, -5), Vector3f(11, 0, 1), 0.5f, refs, ranges, &count, 4);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Sorted({refs[0], refs[1]}), Sorted({ref | 0, ref | 1}));
    for (int i = 0; i < 2; ++i)
    {
        // The order of the two is left open, so the expected range is chosen by reference. Local x
        // falls from 5 to -1 over 6 units: polygon 1 is entered at x 4, after 1/6, and left at x
        // 2, after 3/6. Polygon 0 follows up to x 0, at 5/6.
        const bool first = refs[i] == (ref | 1);  // local x 2..4 comes first
        EXPECT_NEAR(ranges[i * 2], first ? 1.0f / 6 : 0.5f, 1e-5f);
        EXPECT_NEAR(ranges[i * 2 + 1], first ? 0.5f : 5.0f / 6, 1e-5f);
    }
}

// ---------------------------------------------------------------------------------------
// Segments

TEST(NavMeshSegmentQueries, ClippingToAConvexPolygon)
{
    // Wound so that edge 0 faces -x, edge 1 +z, edge 2 +x and edge 3 -z; the entry and exit
    // numbers in the table refer to these.
    const Vector3f square[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)};
    struct Case
    {
        const char* name;
        Vector3f start, end;
        bool hits;
        float tmin, tmax;
        int entry, exit;
    } cases[] = {
        {"across", Vector3f(-1, 0, 2), Vector3f(5, 0, 2), true, 1.0f / 6, 5.0f / 6, 0, 2},
        {"inside", Vector3f(1, 0, 1), Vector3f(3, 0, 3), true, 0, 1, -1, -1},
        {"along an edge, inside its span", Vector3f(4, 0, 1), Vector3f(4, 0, 3), true, 0, 1, -1, -1},
        {"along an edge's line, past its span", Vector3f(4, 0, 5), Vector3f(4, 0, 7), false, 0, 0, 0, 0},
        {"parallel to an edge, outside", Vector3f(4.5f, 0, 0), Vector3f(4.5f, 0, 4), false, 0, 0, 0, 0},
        {"short of the polygon", Vector3f(-3, 0, 2), Vector3f(-1, 0, 2), false, 0, 0, 0, 0},
        {"height does not matter", Vector3f(2, -50, -2), Vector3f(2, 50, 2), true, 0.5f, 1, 3, -1},
    };
    for (const Case& c : cases)
    {
        float tmin = -7, tmax = -7;
        int entry = -7, exit = -7;
        ASSERT_EQ(ClipSegmentToPolygon2D(c.start, c.end, square, 4, tmin, tmax, entry, exit), c.hits) << c.name;
        // The zeros in the rows that miss are only fillers. For those rows the return value is the
        // whole expectation here.
        if (!c.hits)
            continue;
        EXPECT_NEAR(tmin, c.tmin, 1e-6f) << c.name;
        EXPECT_NEAR(tmax, c.tmax, 1e-6f) << c.name;
        EXPECT_EQ(entry, c.entry) << c.name;
        EXPECT_EQ(exit, c.exit) << c.name;
    }
}

TEST(NavMeshSegmentQueries, ReportsEachCrossedPolygonWithItsPartOfTheSegment)
{
    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 2, {}, false));
    PolygonRef refs[8];
    float ranges[16];
    int count = 0;
    // z 1, x -1 .. 3: polygon 0 over 0.25 .. 0.75, polygon 1 from 0.75 on.
    t.store.FindPolygonsOverlappingSegment(0, Vector3f(-1, 0, 1), Vector3f(3, 0, 1), 0.5f, refs, ranges, &count, 8);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(refs[0], ref | 0);
    EXPECT_FLOAT_EQ(ranges[0], 0.25f);
    EXPECT_FLOAT_EQ(ranges[1], 0.75f);
    EXPECT_EQ(refs[1], ref | 1);
    EXPECT_FLOAT_EQ(ranges[2], 0.75f);
    // The segment ends at x = 3, inside polygon 1, so that range stops at the segment's own end
    // and not at the polygon's far edge.
    EXPECT_FLOAT_EQ(ranges[3], 1.0f);

    // Along the inner edge x = 2 it lies on both sides' boundary.
    t.store.FindPolygonsOverlappingSegment(0, Vector3f(2, 0, 0.5f), Vector3f(2, 0, 1.5f), 0.5f, refs, ranges, &count, 8);
    EXPECT_EQ(count, 2);
    // Only touching a corner is no part of the segment.
    t.store.FindPolygonsOverlappingSegment(0, Vector3f(-1, 0, -1), Vector3f(0, 0, 0), 0.5f, refs, ranges, &count, 8);
    // The segment meets polygon 0 only at its last point, so the overlap would start and end at 1.
    // An overlap without length is not reported.
    EXPECT_EQ(count, 0);
}

// The strip has one polygon more than the first call allows. The count must stop at the maximum,
// with the first 32 polygons kept in order, and nothing but the count tells the caller that the
// result may be cut short.
TEST(NavMeshSegmentQueries, TheMaximumCountDropsTheRest)
{
    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(64.0f), StripTile(33, false));
    PolygonRef refs[33];
    float ranges[66];
    int count = 0;
    t.store.FindPolygonsOverlappingSegment(0, Vector3f(-1, 0, 0.5f), Vector3f(34, 0, 0.5f), 0.5f, refs, ranges, &count, 32);
    ASSERT_EQ(count, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(refs[i], ref | uint64_t(i));
    t.store.FindPolygonsOverlappingSegment(0, Vector3f(-1, 0, 0.5f), Vector3f(34, 0, 0.5f), 0.5f, refs, ranges, &count, 33);
    // With room for 33 the last polygon is found as well, so the limit comes from the argument and
    // not from the batch size of 32 that the box query delivers in.
    EXPECT_EQ(count, 33);
}
}  // namespace nav_mesh_polygon_query_tests
