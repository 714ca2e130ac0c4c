// The tile store: surfaces, tiles and their references, links inside a tile and what
// removing a tile leaves.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace nav_mesh_tile_store_tests
{
using navmesh_test_utilities::LinkView;
using navmesh_test_utilities::TestStore;

// Side of a tile in these tests. Tile (x, z) starts at x * 4 and z * 4, so tiles (0, 0) and (1, 0)
// meet at x = 4.
constexpr float kWidth = 4.0f;

// ---------------------------------------------------------------------------------------
// References

TEST(NavMeshReferences, StaleForeignAndOutOfRangeReferencesAreRefused)
{
    // Sets up one live tile in a reused slot, one removed tile and one off-mesh connection, then
    // derives references from them that are each wrong in one part.
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    // Slot 0 in its second generation, slot 1 removed.
    const PolygonRef firstLife = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 2));
    // Removal frees slot 0 for the next tile and moves its generation on. That is what makes
    // firstLife stale although the same slot is in use again.
    ASSERT_EQ(t.store.RemoveTile(firstLife, surface, nullptr, nullptr), kNavMeshSuccess);
    const PolygonRef tile = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 2));
    const PolygonRef removed = t.Add(surface, navtest::QuadTile(1, 0, kWidth, 2));
    ASSERT_EQ(GetPolygonRefGeneration(tile), 2u);
    ASSERT_NE(removed, 0u);
    ASSERT_EQ(t.store.RemoveTile(removed, surface, nullptr, nullptr), kNavMeshSuccess);

    OffMeshRecordParams params{};
    params.start = Vector3f(50, 0, 50);
    params.end = Vector3f(60, 0, 50);
    params.up = Vector3f(0, 1, 0);
    params.costModifier = -1;
    const PolygonRef connection = t.store.AddOffMeshConnection(params, 0.5f, 0.4f);
    ASSERT_NE(connection, 0u);

    // Zero alone gives the general failure; the other references give the invalid parameter
    // status. The live tile is in generation 2, so the neighbours tried are 3 and 1, and its
    // polygons are 0 to 3, so index 4 is the first bad one.
    struct Case
    {
        const char* name;
        PolygonRef ref;
        NavMeshStatus expected;
    } cases[] = {
        {"none", 0, 0x80000000u},
        {"generation one on", tile + (uint64_t(1) << 48), 0x80000008u},
        {"generation one back", tile - (uint64_t(1) << 48), 0x80000008u},
        {"removed tile", removed | 1, 0x80000008u},
        {"index = polygonCount", tile | 4, 0x80000008u},
        {"slot past the pool", MakePolygonRef(1000, 1, 0), 0x80000008u},
        {"a connection", connection, 0x80000008u},
    };
    for (const Case& c : cases)
    {
        // The outputs start as pointers that are not null and are never followed. Finding null
        // afterwards proves that the call clears both on failure.
        const NavMeshTile* outTile = reinterpret_cast<const NavMeshTile*>(1);
        const TilePolygon* outPolygon = reinterpret_cast<const TilePolygon*>(1);
        EXPECT_EQ(t.store.GetTileAndPolygon(c.ref, &outTile, &outPolygon), c.expected) << c.name;
        EXPECT_EQ(outTile, nullptr) << c.name;
        EXPECT_EQ(outPolygon, nullptr) << c.name;
        // A connection is a valid reference that has no tile or polygon behind it, so IsValidRef
        // accepts what GetTileAndPolygon refuses. It is checked separately after the loop.
        if (!IsOffMeshConnectionRef(c.ref))
        {
            EXPECT_FALSE(t.store.IsValidRef(c.ref)) << c.name;
        }
    }
    EXPECT_TRUE(t.store.IsValidRef(connection));

    const NavMeshTile* outTile;
    const TilePolygon* outPolygon;
    ASSERT_EQ(t.store.GetTileAndPolygon(tile | 3, &outTile, &outPolygon), kNavMeshSuccess);
    EXPECT_EQ(outTile, t.store.GetTileForRef(tile));
    // The polygon pointer leads into the tile's own array, so it is good only while the tile stays
    // in the store.
    EXPECT_EQ(outPolygon, &outTile->polygons[3]);
    EXPECT_TRUE(t.store.IsValidRef(tile | 3));
}

// The generation is 16 bits wide and runs from 1 to 65535. It skips 0 when it wraps, because
// polygon 0 of slot 0 in generation 0 would be the reference 0, which stands for none.
TEST(NavMeshReferences, GenerationComesBackToOneAfter65535Removals)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    std::vector<uint8_t> bytes = navtest::WriteNavTile(navtest::QuadTile(0, 0, kWidth, 1));
    PolygonRef ref = 0;
    // The store is called directly, since AddBytes would keep another copy of the tile for each of
    // the 65536 adds.
    ASSERT_EQ(t.store.AddTile(bytes.data(), int32_t(bytes.size()), 0, surface, &ref), kNavMeshSuccess);
    EXPECT_EQ(GetPolygonRefGeneration(ref), 1u);
    for (int i = 1; i <= 65535; ++i)
    {
        ASSERT_EQ(t.store.RemoveTile(ref, surface, nullptr, nullptr), kNavMeshSuccess);
        ASSERT_EQ(t.store.AddTile(bytes.data(), int32_t(bytes.size()), 0, surface, &ref), kNavMeshSuccess);
        ASSERT_EQ(GetPolygonRefTileSlot(ref), 0u);
        // After removal i the slot is in generation i + 1: removal 65534 gives 65535, and removal
        // 65535 gives 1 again. From then on a reference from the first life would match once more.
        ASSERT_EQ(GetPolygonRefGeneration(ref), i == 65535 ? 1u : uint32_t(i + 1)) << i;
    }
}

TEST(NavMeshReferences, SameBytesTwiceGiveTwoTilesAndTheMapKeepsTheNewer)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    std::vector<uint8_t> bytes = navtest::WriteNavTile(navtest::QuadTile(2, 3, kWidth, 1));
    PolygonRef first = 0, second = 0;
    // Both tiles read the same buffer. That works because flags 0 leaves the bytes with the
    // caller, so removing one tile does not free what the other still uses.
    ASSERT_EQ(t.store.AddTile(bytes.data(), int32_t(bytes.size()), 0, surface, &first), kNavMeshSuccess);
    ASSERT_EQ(t.store.AddTile(bytes.data(), int32_t(bytes.size()), 0, surface, &second), kNavMeshSuccess);
    EXPECT_NE(first, second);
    EXPECT_EQ(t.store.GetTileAt(surface, 2, 3), t.store.GetTileForRef(second));
    // The map counts places, not tiles: two live tiles at (2, 3) make one entry, and lookup by
    // position finds just the newer. The older can still be reached by its reference.
    EXPECT_EQ(t.store.GetSurface(surface)->tileMapCount, 1);

    // Removing the older one leaves the newer one in the map.
    ASSERT_EQ(t.store.RemoveTile(first, surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(t.store.GetTileAt(surface, 2, 3), t.store.GetTileForRef(second));
    ASSERT_EQ(t.store.RemoveTile(second, surface, nullptr, nullptr), kNavMeshSuccess);
    // The older tile went first, so nothing is left at this place once the newer one goes.
    EXPECT_EQ(t.store.GetTileAt(surface, 2, 3), nullptr);
}

TEST(NavMeshReferences, RemoveTileHandsBackOnlyBytesItDoesNotOwn)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    const std::vector<uint8_t> source = navtest::WriteNavTile(navtest::QuadTile(0, 0, kWidth, 2));
    BaseAllocator* ai = GetMemoryManager().GetAllocatorForLabel(kMemAI);
    ASSERT_NE(ai, nullptr);

    // Flags 0: the caller's bytes come back; only the store's own array is freed.
    std::vector<uint8_t> callers = source;
    PolygonRef ref = 0;
    ASSERT_EQ(t.store.AddTile(callers.data(), int32_t(callers.size()), 0, surface, &ref), kNavMeshSuccess);
    // Counted after the add, so the difference taken below holds only what the removal frees.
    int before = ai->GetAllocationCount();
    uint8_t* outData = nullptr;
    int32_t outSize = 0;
    ASSERT_EQ(t.store.RemoveTile(ref, surface, &outData, &outSize), kNavMeshSuccess);
    EXPECT_EQ(outData, callers.data());
    EXPECT_EQ(outSize, int32_t(callers.size()));
    // The number of blocks a removal frees when the bytes are the caller's. It serves as the
    // baseline for the owned case, so the test does not depend on how many blocks the store uses
    // for itself.
    const int keptBytesFrees = before - ai->GetAllocationCount();

    // Flags 1: the store frees the bytes with AI, one block more than above.
    uint8_t* owned = static_cast<uint8_t*>(AllocateWithLabel(source.size(), 16, kMemAI));
    memcpy(owned, source.data(), source.size());
    // This flag passes ownership to the store. The block must come from the kMemAI label, because
    // the store frees it there, and the test must not free it itself.
    ASSERT_EQ(t.store.AddTile(owned, int32_t(source.size()), kNavMeshTileFreeData, surface, &ref), kNavMeshSuccess);
    before = ai->GetAllocationCount();
    // Values that are neither null nor zero, so the checks below show that the call clears both
    // outputs instead of leaving them alone.
    outData = reinterpret_cast<uint8_t*>(1);
    outSize = 99;
    ASSERT_EQ(t.store.RemoveTile(ref, surface, &outData, &outSize), kNavMeshSuccess);
    EXPECT_EQ(outData, nullptr);
    EXPECT_EQ(outSize, 0);
    EXPECT_EQ(before - ai->GetAllocationCount(), keptBytesFrees + 1);
}

TEST(NavMeshReferences, TileCallsOnMissingSurfacesOrOtherSurfacesChangeNothing)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    const int32_t other = t.AddSurface(kWidth);
    std::vector<uint8_t> bytes = navtest::WriteNavTile(navtest::QuadTile(0, 0, kWidth, 1));
    // IDs go up, so one a thousand above the newest names no surface. The capacity check below
    // shows that the tile was refused without growing the pool.
    EXPECT_EQ(t.store.AddTile(bytes.data(), int32_t(bytes.size()), 0, other + 1000, nullptr), 0x80000008u);
    EXPECT_EQ(t.store.GetTileCapacity(), 0);
    EXPECT_EQ(t.store.GetSurface(other + 1000), nullptr);

    PolygonRef ref = 0;
    ASSERT_EQ(t.store.AddTile(bytes.data(), int32_t(bytes.size()), 0, surface, &ref), kNavMeshSuccess);
    // The reference is good, but the tile belongs to another surface. The caller must name the
    // right one, and a mismatch leaves the tile in place, as the last two checks confirm.
    EXPECT_EQ(t.store.RemoveTile(ref, other, nullptr, nullptr), 0x80000008u);
    EXPECT_EQ(t.store.RemoveTile(ref, other + 1000, nullptr, nullptr), 0x80000008u);
    EXPECT_EQ(t.store.RemoveTile(0, surface, nullptr, nullptr), 0x80000008u);
    // A slot that exists but was never handed out.
    EXPECT_EQ(t.store.RemoveTile(MakePolygonRef(1, 1, 0), surface, nullptr, nullptr), 0x80000008u);
    EXPECT_TRUE(t.store.IsValidRef(ref));
    EXPECT_EQ(t.store.GetTileAt(surface, 0, 0), t.store.GetTileForRef(ref));
}

TEST(NavMeshReferences, FlagsAndAreaComeFromThePolygon)
{
    navtest::NavTileDescription tile = navtest::QuadTile(0, 0, kWidth, 2);
    // Only the area is set here. The tile builder then gives the polygon the flag bit of its area,
    // so 1 << 5 is expected below.
    tile.polygons[1].area = 5;
    tile.polygons[2].flags = 0xA5u;
    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(kWidth), tile);
    // Both start at 7, so the zeros expected from the last call must have been written by it.
    uint32_t flags = 7;
    uint8_t area = 7;
    t.store.GetPolygonFlagsAndArea(ref | 1, &flags, &area);
    EXPECT_EQ(flags, 1u << 5);
    EXPECT_EQ(area, 5);
    // Flags set by hand are kept as they are and leave the area at 0: the two fields are stored
    // separately.
    EXPECT_EQ(t.store.GetPolygonFlags(ref | 2), 0xA5u);
    EXPECT_EQ(t.store.GetPolygonArea(ref | 2), 0);
    // The tile has polygons 0 to 3, so 9 names none. The call reports no status; it gives zero for
    // both values.
    t.store.GetPolygonFlagsAndArea(ref | 9, &flags, &area);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(area, 0);
}

// ---------------------------------------------------------------------------------------
// Links

TEST(NavMeshLinks, InternalLinksComeOutInAscendingEdgeOrder)
{
    TestStore t;
    const PolygonRef ref = t.Add(t.AddSurface(kWidth), navtest::QuadTile(0, 0, kWidth, 3));
    // The middle cell (1, 1) is polygon 4: -x 3, +z 7, +x 5, -z 1.
    const std::vector<LinkView> links = t.Links(ref | 4);
    ASSERT_EQ(links.size(), 4u);
    const PolygonRef expected[4] = {ref | 3, ref | 7, ref | 5, ref | 1};
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ(links[j].edge, j);
        EXPECT_EQ(links[j].target, expected[j]) << j;
        // Side 0xFF and an empty range mark a link inside one tile. Links across a tile border
        // carry the side they leave by instead.
        EXPECT_EQ(links[j].side, 0xFF);
        EXPECT_EQ(links[j].rangeMin, 0);
        EXPECT_EQ(links[j].rangeMax, 0);
    }
}

TEST(NavMeshLinks, GeometryKeepsTheMostRecentLinksOfAnEdge)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    // Two tiles that meet at x = 4: the first is a single cell, and the second has two polygons
    // along the shared border. One edge therefore gets two links.
    const std::array<navtest::NavTileDescription, 2> pair = navtest::SplitBorderTiles(kWidth);
    const PolygonRef single = t.Add(surface, pair[0]);
    const PolygonRef split = t.Add(surface, pair[1]);
    // Edge 2 (+x) of the single cell meets polygons 0 and then 2 of the split tile.
    Vector3f vertices[6];
    // One slot for each edge of a four-sided polygon, as the last argument of the call allows one
    // neighbour per edge.
    PolygonRef one[4];
    ASSERT_EQ(t.store.GetPolygonGeometry(single, vertices, one, 1), 4);
    EXPECT_EQ(vertices[2], Vector3f(kWidth, 0, kWidth));
    EXPECT_EQ(one[0], 0u);
    EXPECT_EQ(one[1], 0u);
    // With room for one neighbour the link made last wins, so polygon 2 is reported and polygon 0
    // is dropped without notice. A caller that needs them all must allow more per edge.
    EXPECT_EQ(one[2], split | 2);
    EXPECT_EQ(one[3], 0u);

    // Neighbours are grouped by edge, so with two per edge those of edge 2 start at index 2 * 2 =
    // 4, the newest first. The vertex output may be null when only neighbours are wanted.
    PolygonRef two[8];
    ASSERT_EQ(t.store.GetPolygonGeometry(single, nullptr, two, 2), 4);
    EXPECT_EQ(two[4], split | 2);
    EXPECT_EQ(two[5], split | 0);

    // The single cell is polygon 0 alone. An index outside the tile gives a count of 0.
    EXPECT_EQ(t.store.GetPolygonGeometry(single | 7, vertices, one, 1), 0);
}

TEST(NavMeshLinks, RemovingATileUnlinksItsNeighboursAndAddingItAgainRelinks)
{
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    std::vector<PolygonRef> refs;
    for (int x = 0; x < 3; ++x)
        refs.push_back(t.Add(surface, navtest::QuadTile(x, 0, kWidth, 1)));
    // Three tiles in a row: each end has one neighbour and the middle has two.
    ASSERT_EQ(t.LinksOutOfTile(refs[0]).size(), 1u);
    ASSERT_EQ(t.LinksOutOfTile(refs[1]).size(), 2u);
    ASSERT_EQ(t.LinksOutOfTile(refs[2]).size(), 1u);

    // The second tile added, so its bytes are at index 1. Removing the tile does not release them,
    // because TestStore keeps them, and they can be added again unchanged.
    std::vector<uint8_t>& middle = *t.bytes[1];
    ASSERT_EQ(t.store.RemoveTile(refs[1], surface, nullptr, nullptr), kNavMeshSuccess);
    // The neighbours' links into the removed tile must go with it, or they would lead to a slot
    // that may later hold another tile.
    EXPECT_TRUE(t.LinksOutOfTile(refs[0]).empty());
    EXPECT_TRUE(t.LinksOutOfTile(refs[2]).empty());

    PolygonRef again = 0;
    ASSERT_EQ(t.store.AddTile(middle.data(), int32_t(middle.size()), 0, surface, &again), kNavMeshSuccess);
    const std::vector<LinkView> left = t.LinksOutOfTile(refs[0]);
    const std::vector<LinkView> right = t.LinksOutOfTile(refs[2]);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    // The neighbours now point to the new reference, not the one held in refs[1]. The left tile
    // reaches it through its +x side and the right tile through its -x side.
    EXPECT_EQ(left[0].target, again);
    EXPECT_EQ(left[0].side, kNavMeshSidePositiveX);
    EXPECT_EQ(right[0].target, again);
    EXPECT_EQ(right[0].side, kNavMeshSideNegativeX);
    EXPECT_EQ(t.LinksOutOfTile(again).size(), 2u);
}

TEST(NavMeshLinks, APolygonNamingItselfUnlinksCleanly)
{
    // Tile bytes from outside may make a polygon its own neighbour on two edges.
    navtest::NavTileDescription tile = navtest::QuadTile(0, 0, kWidth, 2);
    // Edge 0 was on the tile's border and edge 1 led to polygon 2. Both now name polygon 0 itself,
    // while edge 2 still leads to polygon 1, which gives the three links counted below.
    tile.polygons[0].neighbours[0] = navtest::InternalEdge(0);
    tile.polygons[0].neighbours[1] = navtest::InternalEdge(0);
    TestStore t;
    const int32_t surface = t.AddSurface(kWidth);
    const PolygonRef ref = t.Add(surface, tile);
    ASSERT_EQ(t.Links(ref).size(), 3u);  // itself twice, then polygon 1
    ASSERT_EQ(t.store.RemoveTile(ref, surface, nullptr, nullptr), kNavMeshSuccess);
    // The freed links form a sound list again: a new tile takes them one each.
    const PolygonRef next = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 3));
    ASSERT_NE(next, 0u);
    // A link freed twice would be handed out twice. Comparing addresses catches that, and also
    // ends the walk if a damaged list runs in a circle.
    std::vector<const PolyLink*> seen;
    for (int p = 0; p < 9; ++p)
        for (const PolyLink* link = t.store.GetFirstLink(next | uint64_t(p)); link != nullptr; link = t.store.GetLink(link->next))
        {
            for (const PolyLink* other : seen)
                ASSERT_NE(other, link);
            seen.push_back(link);
        }
    // A 3 x 3 grid has 12 inner edges, 6 in each direction, and each edge has a link from both
    // sides.
    EXPECT_EQ(seen.size(), 24u);
}

// ---------------------------------------------------------------------------------------
// Surfaces

TEST(NavMeshSurfaces, IdsCountUpSkippingTakenOnesAcrossStores)
{
    int32_t last;
    {
        // The inner scope destroys this store before the next one is made, which shows that the ID
        // count outlives a store.
        NavMesh store;
        const NavMeshBuildSettings settings;
        const int32_t a = store.AddSurface(0, settings, Vector3f(0, 0, 0), Quaternionf::identity);
        const int32_t b = store.AddSurface(0, settings, Vector3f(0, 0, 0), Quaternionf::identity);
        EXPECT_GT(a, 0);
        EXPECT_EQ(b, a + 1);
        // Setting the build settings of an unknown ID creates its record, so b + 1 is taken and
        // the next surface must get b + 2.
        store.SetSurfaceBuildSettings(b + 1, settings);  // makes a record under the next ID
        const int32_t c = store.AddSurface(0, settings, Vector3f(0, 0, 0), Quaternionf::identity);
        EXPECT_EQ(c, b + 2);
        last = c;
    }
    NavMesh again;
    // Greater, not equal to last + 1: the promise is that an ID from an earlier store is not given
    // out again.
    EXPECT_GT(again.AddSurface(0, NavMeshBuildSettings(), Vector3f(0, 0, 0), Quaternionf::identity), last);
}

TEST(NavMeshSurfaces, RecordsHoldWhatTheyWereGiven)
{
    NavMesh store;
    NavMeshBuildSettings settings;
    settings.agentTypeID = 7;
    settings.cellSize = 0.5f;
    // A quarter turn about y, as sin and cos of 45 degrees are both 0.7071.
    const Quaternionf rotation(0, 0.70710677f, 0, 0.70710677f);
    const int32_t id = store.AddSurface(16, settings, Vector3f(1, 2, 3), rotation);
    Vector3f position;
    Quaternionf outRotation;
    ASSERT_EQ(store.GetSurfaceTransform(id, position, outRotation), kNavMeshSuccess);
    EXPECT_EQ(position, Vector3f(1, 2, 3));
    EXPECT_EQ(outRotation, rotation);
    EXPECT_EQ(store.GetSurface(id)->buildSettings.agentTypeID, 7);
    // The capacity asked for is a minimum; the store may give more.
    EXPECT_GE(store.GetSurface(id)->tileMapCapacity, 16);
    EXPECT_EQ(store.GetSurfaceTransform(id + 1, position, outRotation), kNavMeshFailure);

    settings.agentRadius = 2.5f;
    store.SetSurfaceBuildSettings(id, settings);
    // New settings replace the old ones in an existing record and leave its placement alone.
    EXPECT_EQ(store.GetSurface(id)->buildSettings.agentRadius, 2.5f);
    EXPECT_EQ(store.GetSurface(id)->rotation, rotation);

    // A record made by settings alone sits at the identity, so tiles added to it can be used.
    store.SetSurfaceBuildSettings(id + 1, settings);
    ASSERT_EQ(store.GetSurfaceTransform(id + 1, position, outRotation), kNavMeshSuccess);
    EXPECT_EQ(outRotation, Quaternionf::identity);
    EXPECT_EQ(position, Vector3f(0, 0, 0));

    // Removal takes just the named record. The one made next to it by settings alone stays.
    store.RemoveSurface(id);
    EXPECT_EQ(store.GetSurface(id), nullptr);
    EXPECT_NE(store.GetSurface(id + 1), nullptr);
}

TEST(NavMeshSurfaces, WorldBoundsGrowWithTilesAndNeverShrink)
{
    TestStore t;
    // Turned a quarter about y and moved: local (x, z) lands on world (z, -x) + (10, 0, 0).
    const Quaternionf quarter(0, 0.70710677f, 0, 0.70710677f);
    const int32_t surface = t.AddSurface(kWidth, 0, Vector3f(10, 0, 0), quarter);
    navtest::HeightPlane raised;
    raised.base = 1.0f;
    // Local x and z run from 0 to 4. World x is z + 10, so 10 to 14, and world z is -x, so -4 to
    // 0.
    const PolygonRef a = t.Add(surface, navtest::QuadTile(0, 0, kWidth, 1));
    const MinMaxAABB first = t.store.GetSurface(surface)->worldBounds;
    EXPECT_NEAR(first.m_Min.x, 10.0f, 1e-4f);
    EXPECT_NEAR(first.m_Max.x, 14.0f, 1e-4f);
    EXPECT_NEAR(first.m_Min.z, -4.0f, 1e-4f);
    EXPECT_NEAR(first.m_Max.z, 0.0f, 1e-4f);
    EXPECT_EQ(t.store.GetTileForRef(a)->transformed, 1u);

    // Local x runs from 4 to 8 here, which stretches world z down to -8. The tile lies at height
    // 1, so the top rises to 1 while the bottom stays at 0 from the first tile.
    const PolygonRef b = t.Add(surface, navtest::QuadTile(1, 0, kWidth, 1, raised));
    const MinMaxAABB both = t.store.GetSurface(surface)->worldBounds;
    EXPECT_NEAR(both.m_Min.z, -8.0f, 1e-4f);
    EXPECT_NEAR(both.m_Max.y, 1.0f, 1e-4f);
    EXPECT_NEAR(both.m_Min.y, 0.0f, 1e-4f);

    ASSERT_EQ(t.store.RemoveTile(b, surface, nullptr, nullptr), kNavMeshSuccess);
    ASSERT_EQ(t.store.RemoveTile(a, surface, nullptr, nullptr), kNavMeshSuccess);
    // With no tile left the bounds are still exactly those of both. They say where tiles have
    // been, so they cannot be used to tell whether a surface is empty.
    EXPECT_EQ(t.store.GetSurface(surface)->worldBounds, both);
}

TEST(NavMeshSurfaces, NearIdentityPlacementsAreNotTransformed)
{
    // The limit lies at 1e-5 for each component: 5e-6 counts as unmoved and 2e-5 does not. The
    // negated identity is there because q and -q are the same rotation, so a plain comparison with
    // (0, 0, 0, 1) would not do.
    struct Case
    {
        const char* name;
        Vector3f position;
        Quaternionf rotation;
        uint32_t transformed;
    } cases[] = {
        {"identity", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0},
        {"negated identity", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, -1), 0},
        {"within 1e-5", Vector3f(5e-6f, 0, 0), Quaternionf(0, 5e-6f, 0, 1), 0},
        {"moved", Vector3f(2e-5f, 0, 0), Quaternionf(0, 0, 0, 1), 1},
        {"turned", Vector3f(0, 0, 0), Quaternionf(0, 2e-5f, 0, 1), 1},
    };
    for (const Case& c : cases)
    {
        TestStore t;
        const PolygonRef ref = t.Add(t.AddSurface(kWidth, 0, c.position, c.rotation), navtest::QuadTile(0, 0, kWidth, 1));
        ASSERT_NE(ref, 0u) << c.name;
        const NavMeshTile* tile = t.store.GetTileForRef(ref);
        EXPECT_EQ(tile->transformed, c.transformed) << c.name;
        if (c.transformed == 0)
        {
            // A placement within the limit is replaced by the exact identity, so the 5e-6 offset
            // is dropped and does not reach code that reads the tile's position or rotation.
            EXPECT_EQ(tile->rotation, Quaternionf::identity) << c.name;
            EXPECT_EQ(tile->position, Vector3f(0, 0, 0)) << c.name;
        }
    }
}
}  // namespace nav_mesh_tile_store_tests
