// Tile bytes as the store takes them: the checks AddTile makes, in order, and the two
// byte-order conversions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Store/NavMeshTestControls.h"
#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace nav_mesh_tile_format_tests
{
using navmesh_test_utilities::GetAt;
using navmesh_test_utilities::HeaderOf;
using navmesh_test_utilities::LayoutOf;
using navmesh_test_utilities::PutAt;
using navmesh_test_utilities::TestStore;

// 2 x 2 quads with a tree; polygon 0 has two extra detail vertices and four triangles over
// them, so every section holds something.
std::vector<uint8_t> RichTile(bool tree = true)
{
    // Width 2 split into 2 x 2 cells gives four 1 x 1 polygons, numbered 0 to 3. The refusal cases
    // rely on that: they edit polygons 1, 2 and 3 by index and expect polygon 0 to be the one with
    // extra detail.
    navtest::NavTileDescription tile = navtest::QuadTile(0, 0, 2.0f, 2, {}, tree);
    navtest::NavTilePolygon& p = tile.polygons[0];
    // A polygon's own four corners are vertex numbers 0 to 3 in its detail triangles, so these two
    // extras become 4 and 5. The triangles below name both of them.
    p.detailVertices = {Vector3f(0.5f, 0.1f, 0.5f), Vector3f(0.5f, 0.0f, 0.0f)};
    p.detailTriangles = {{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {3, 5, 4, 0}};
    return navtest::WriteNavTile(tile);
}

// Byte offsets of one record inside a section: polygons take 32 bytes, detail ranges 12 and tree
// nodes 16. The section start is worked out from the header in the bytes at the moment of the
// call, so a case must ask for an offset while the header's counts still describe the bytes.
size_t PolygonAt(const std::vector<uint8_t>& bytes, int i) { return size_t(LayoutOf(bytes).polygons) + 32u * size_t(i); }
size_t RangeAt(const std::vector<uint8_t>& bytes, int i) { return size_t(LayoutOf(bytes).detailRanges) + 12u * size_t(i); }
size_t NodeAt(const std::vector<uint8_t>& bytes, int i) { return size_t(LayoutOf(bytes).nodes) + 16u * size_t(i); }

// One way to break a good tile. breakTile edits the bytes in place and may change their length;
// expected is the exact status, since a wrong signature, a wrong version and any other fault in
// the table are told apart.
struct RefusalCase
{
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breakTile;
    NavMeshStatus expected;
};

// Each case starts from a tile that loads and breaks one thing, so the status can be put down to
// that one check. The checks after the status matter as much: a refused tile must leave the
// reference, the tile map, the bounds and the pool as they were.
TEST(NavMeshTileChecks, AddTileRefusesBrokenTilesWithTheirStatusAndChangesNothing)
{
    const RefusalCase cases[] = {
        {"bad magic", [](std::vector<uint8_t>& b) { PutAt<uint32_t>(b, offsetof(NavMeshHeader, signature), 0x444E4157u); }, 0x80000001u},
        {"version 15", [](std::vector<uint8_t>& b) { PutAt<int32_t>(b, offsetof(NavMeshHeader, formatVersion), 15); }, 0x80000002u},
        {"bad magic before bad version",
         [](std::vector<uint8_t>& b) {
             // Offsets 0 and 4 are the signature and the version. Both are wrong here, and the
             // expected status is the signature's, which pins the order of the two checks.
             PutAt<uint32_t>(b, 0, 0u);
             PutAt<int32_t>(b, 4, 15);
         },
         0x80000001u},
        {"one byte longer", [](std::vector<uint8_t>& b) { b.push_back(0); }, 0x80000000u},
        {"one byte shorter", [](std::vector<uint8_t>& b) { b.pop_back(); }, 0x80000000u},
        {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(40); }, 0x80000000u},
        {"a negative count", [](std::vector<uint8_t>& b) { PutAt<int32_t>(b, offsetof(NavMeshHeader, detailVertexCount), -1); }, 0x80000000u},
        {"counts whose 32-bit products wrap to the byte count",
         [](std::vector<uint8_t>& b) {
             // 12 * 0x40000000 is 0 in 32 bits: the 32-bit total would match.
             PutAt<int32_t>(b, offsetof(NavMeshHeader, vertexCount), HeaderOf(b).vertexCount + 0x40000000);
         },
         0x80000000u},
        {"more detail ranges than polygons",
         [](std::vector<uint8_t>& b) {
             // The four-polygon tile now claims five ranges. The 12 bytes added below are the size
             // of one range, so the length agrees with the counts again and cannot be the reason
             // for the refusal.
             PutAt<int32_t>(b, offsetof(NavMeshHeader, detailRangeCount), HeaderOf(b).detailRangeCount + 1);
             b.insert(b.end(), 12, 0);
         },
         0x80000000u},
        {"vertex index = vertexCount",
         [](std::vector<uint8_t>& b) { PutAt<uint16_t>(b, PolygonAt(b, 1) + 4, uint16_t(HeaderOf(b).vertexCount)); }, 0x80000000u},
        {"7 vertices", [](std::vector<uint8_t>& b) { PutAt<uint8_t>(b, PolygonAt(b, 2) + offsetof(TilePolygon, vertexCount), 7); }, 0x80000000u},
        {"2 vertices", [](std::vector<uint8_t>& b) { PutAt<uint8_t>(b, PolygonAt(b, 2) + offsetof(TilePolygon, vertexCount), 2); }, 0x80000000u},
        {"area 32", [](std::vector<uint8_t>& b) { PutAt<uint8_t>(b, PolygonAt(b, 3) + offsetof(TilePolygon, area), 32); }, 0x80000000u},
        {"neighbour = polygonCount + 1",
         [](std::vector<uint8_t>& b) {
             // Only the first edge's neighbour is overwritten. With four polygons the value
             // written is 5.
             PutAt<uint16_t>(b, PolygonAt(b, 3) + offsetof(TilePolygon, edgeNeighbours), uint16_t(HeaderOf(b).polygonCount + 1));
         },
         0x80000000u},
        {"detail triangles past their section",
         [](std::vector<uint8_t>& b) { PutAt<uint32_t>(b, RangeAt(b, 3) + 4, uint32_t(HeaderOf(b).detailTriangleCount - 1)); }, 0x80000000u},
        {"detail vertices past their section",
         [](std::vector<uint8_t>& b) { PutAt<uint32_t>(b, RangeAt(b, 0), uint32_t(HeaderOf(b).detailVertexCount - 1)); }, 0x80000000u},
        {"triangle vertex number out of range",
         [](std::vector<uint8_t>& b) {
             // Polygon 0: 4 own vertices and 2 extra give numbers 0..5.
             PutAt<uint16_t>(b, size_t(LayoutOf(b).detailTriangles) + 2, 6);
         },
         0x80000000u},
        {"BV leaf = polygonCount",
         [](std::vector<uint8_t>& b) {
             // A node's last four bytes hold a polygon index when they are zero or more, and a
             // skip when negative. The search takes the first leaf it meets and leaves the last
             // node out.
             for (int i = 0; i + 1 < HeaderOf(b).nodeCount; ++i)
                 if (GetAt<int32_t>(b, NodeAt(b, i) + 12) >= 0)
                 {
                     // Polygons are numbered 0 to 3, so 4 is the smallest index that is out of
                     // range.
                     PutAt<int32_t>(b, NodeAt(b, i) + 12, HeaderOf(b).polygonCount);
                     return;
                 }
         },
         0x80000000u},
        {"skip past the end",
         [](std::vector<uint8_t>& b) { PutAt<int32_t>(b, NodeAt(b, 0) + 12, -HeaderOf(b).nodeCount); }, 0x80000000u},
    };
    for (const RefusalCase& c : cases)
    {
        // A new store for each case keeps the capacity and tile map checks below meaningful, as
        // they expect a store that has never held a tile.
        TestStore t;
        const int32_t surface = t.AddSurface(2.0f);
        std::vector<uint8_t> bytes = RichTile();
        c.breakTile(bytes);
        // A value no successful call here would give, so a write to ref on the failure path shows
        // up.
        PolygonRef ref = 12345;
        EXPECT_EQ(t.AddBytes(surface, bytes, &ref), c.expected) << c.name;
        EXPECT_EQ(ref, 12345u) << c.name;
        EXPECT_EQ(t.store.GetSurface(surface)->tileMapCount, 0) << c.name;
        // Bounds that have taken in no tile have their minimum above their maximum. The comparison
        // being false therefore means the refused tile did not grow them.
        EXPECT_FALSE(t.store.GetSurface(surface)->worldBounds.m_Min.x <= t.store.GetSurface(surface)->worldBounds.m_Max.x) << c.name;
        // Capacity is still zero, so the refusal came without the tile pool having grown.
        EXPECT_EQ(t.store.GetTileCapacity(), 0) << c.name;
    }
}

TEST(NavMeshTileChecks, UnbrokenTileOfTheSameShapeLoads)
{
    // The table above is only meaningful if its base tile loads.
    TestStore t;
    const int32_t surface = t.AddSurface(2.0f);
    PolygonRef ref = 0;
    EXPECT_EQ(t.AddBytes(surface, RichTile(), &ref), kNavMeshSuccess);
    // Polygon 0 of slot 0 in generation 1: the generation starts at bit 48, and the slot and
    // polygon parts are both zero.
    EXPECT_EQ(ref, uint64_t(1) << 48);
}

// The polygon index has the low 16 bits of a reference. 65536 polygons use indices 0 to 65535 and
// just fit; one more polygon would need index 65536, so that tile must be refused.
TEST(NavMeshTileChecks, MorePolygonsThanAReferenceCanNameAreRefused)
{
    // Polygon 65536 would carry into the kind bits of its reference.
    // Laid out directly: a description of this many polygons would be as many small blocks.
    for (int count : {65536, 65537})
    {
        NavMeshHeader header{};
        header.signature = kNavMeshTileMagic;
        header.formatVersion = kNavMeshTileVersion;
        // The two counts are set together because a tile with more ranges than polygons is refused
        // for that reason alone, which would hide the limit under test.
        header.polygonCount = header.detailRangeCount = count;
        header.vertexCount = 3;
        header.boundsMax = Vector3f(1, 0, 1);
        TilePolygon triangle{};
        triangle.vertexIndices[1] = 1;
        triangle.vertexIndices[2] = 2;
        triangle.vertexCount = 3;
        triangle.flags = 1;
        // The header takes 72 bytes, three vertices 36, and each polygon 32 plus 12 for its detail
        // range. For 65536 polygons that is 108 + 65536 * 44 = 2883692 bytes. The length must be
        // exact or the tile fails before its polygon count matters.
        std::vector<uint8_t> bytes(72 + 36 + size_t(count) * (32 + 12), 0);
        memcpy(bytes.data(), &header, sizeof(header));
        const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
        memcpy(bytes.data() + 72, vertices, sizeof(vertices));
        // Polygons begin at 108, after header and vertices. All of them are the same triangle,
        // which the store accepts, and their detail ranges stay zero, meaning no detail triangles.
        for (int i = 0; i < count; ++i)
            memcpy(bytes.data() + 108 + 32 * size_t(i), &triangle, sizeof(triangle));
        TestStore t;
        EXPECT_EQ(t.AddBytes(t.AddSurface(2.0f), bytes), count == 65536 ? kNavMeshSuccess : kNavMeshFailure) << count;
    }
}

TEST(NavMeshTileChecks, NullOrMisalignedBytesAreAnInvalidParameter)
{
    std::vector<uint8_t> bytes = RichTile();
    // One spare byte lets the same tile sit one past the start of the vector's storage, which is
    // an odd address. Length and content stay good, so alignment is the only difference.
    std::vector<uint8_t> shifted(bytes.size() + 1);
    memcpy(shifted.data() + 1, bytes.data(), bytes.size());
    TestStore t;
    const int32_t surface = t.AddSurface(2.0f);
    EXPECT_EQ(t.store.AddTile(nullptr, 0, 0, surface, nullptr), 0x80000008u);
    EXPECT_EQ(t.store.AddTile(shifted.data() + 1, int32_t(bytes.size()), 0, surface, nullptr), 0x80000008u);
    // A negative length with a good pointer is the general failure, not the invalid parameter
    // status that a bad pointer gives.
    EXPECT_EQ(t.store.AddTile(bytes.data(), -1, 0, surface, nullptr), 0x80000000u);
}

// A tile may come without a tree, and a polygon without detail triangles. Both must load, and the
// nearest-polygon query has to work without nodes and pass over the polygon that has no surface to
// measure against.
TEST(NavMeshTileChecks, CarvedStyleTileWithoutTreeAndAPolygonWithoutDetailLoads)
{
    navtest::NavTileDescription tile = navtest::QuadTile(0, 0, 2.0f, 2, {}, false);
    tile.fanDetail = false;
    // With fan detail off, only polygon 0 gets triangles: two that split its square along the
    // diagonal from corner 0 to corner 2.
    tile.polygons[0].detailTriangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    TestStore t;
    const int32_t surface = t.AddSurface(2.0f);
    const PolygonRef ref = t.Add(surface, tile);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(HeaderOf(*t.bytes.back()).nodeCount, 0);
    // A tile with no nodes has a null node pointer, so code that walks the tree must test for it
    // first.
    EXPECT_EQ(t.store.GetTileForRef(ref)->nodes, nullptr);
    // Polygon 1 has no detail triangles: it is there but never nearest.
    EXPECT_TRUE(t.store.IsValidRef(ref | 1));
    // The search box spans x 1.3 to 1.7, wholly inside polygon 1 and clear of polygon 0, which
    // ends at x = 1. Nothing else can answer, so the result is 0.
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(1.5f, 0, 0.5f), Vector3f(0.2f, 1, 0.2f), nullptr), 0u);
    EXPECT_EQ(t.store.FindNearestPoly(0, Vector3f(0.5f, 0, 0.5f), Vector3f(0.2f, 1, 0.2f), nullptr), ref);
}

TEST(NavMeshTileChecks, PoolGrowthFailureGivesOutOfMemoryAndChangesNothing)
{
    TestStore t;
    const int32_t surface = t.AddSurface(2.0f);
    // Makes the next growth of the pool fail. The store is empty, so adding its first tile has to
    // grow the pool and runs into this.
    NavMeshFailPoolGrowths(1);
    PolygonRef ref = 0;
    EXPECT_EQ(t.AddBytes(surface, RichTile(), &ref), 0x80000004u);
    // Cleared before the second attempt below, which must be able to grow the pool.
    NavMeshResetTestControls();
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(t.store.GetTileCapacity(), 0);
    EXPECT_EQ(t.store.GetSurface(surface)->tileMapCount, 0);
    EXPECT_FALSE(t.store.GetSurface(surface)->worldBounds.m_Min.x <= t.store.GetSurface(surface)->worldBounds.m_Max.x);

    // The same bytes then load, as slot 0 in its first generation.
    EXPECT_EQ(t.AddBytes(surface, RichTile(), &ref), 0x40000000u);
    // The slot starts at bit 20 and the generation at bit 48. Generation 1 shows that the failed
    // attempt did not use up a generation of the slot.
    EXPECT_EQ(ref, (uint64_t(0) << 20) | (uint64_t(1) << 48));
    EXPECT_EQ(t.AddBytes(surface, navtest::WriteNavTile(navtest::QuadTile(1, 0, 2.0f, 1)), &ref), 0x40000000u);
    EXPECT_EQ(ref, (uint64_t(1) << 20) | (uint64_t(1) << 48));
}

// The free function must agree with AddTile, so that bytes can be checked without a store. The
// same tile passes as built and fails once its first polygon has area 40, past the limit that the
// area 32 case above marks.
TEST(NavMeshTileChecks, ValidateNavMeshTileIsTheStoresCheck)
{
    std::vector<uint8_t> bytes = RichTile();
    EXPECT_EQ(ValidateNavMeshTile(bytes.data(), bytes.size()), kNavMeshSuccess);
    PutAt<uint8_t>(bytes, PolygonAt(bytes, 0) + offsetof(TilePolygon, area), 40);
    EXPECT_EQ(ValidateNavMeshTile(bytes.data(), bytes.size()), kNavMeshFailure);
}

// ---------------------------------------------------------------------------------------
// Byte order

TEST(NavMeshTileByteOrder, OtherOrderTileConvertsToTheNativeBytesAndLoads)
{
    for (bool tree : {true, false})
    {
        // The tile coordinates include -1, so a signed field goes through the conversion too.
        navtest::NavTileDescription tile = navtest::QuadTile(3, -1, 2.0f, 2, {}, tree);
        tile.polygons[1].detailVertices = {Vector3f(1.5f, 0.25f, 0.5f)};
        tile.polygons[1].detailTriangles = {{0, 1, 4, 9}, {1, 2, 4, 9}, {2, 3, 4, 9}, {3, 0, 4, 9}};
        // Four different bytes, so a flag word that was left alone or swapped in halves would not
        // match: reversed as a whole it is 0x78563412.
        tile.polygons[2].flags = 0x12345678u;
        const std::vector<uint8_t> native = navtest::WriteNavTile(tile);
        std::vector<uint8_t> swapped = navtest::WriteNavTile(tile, navtest::TileByteOrder::kSwapped);
        ASSERT_NE(swapped, native);
        // The header has to be converted first, because the data conversion refuses a header that
        // is still in the other order.
        EXPECT_TRUE(NavMeshHeaderSwapEndian(swapped.data(), swapped.size()));
        EXPECT_TRUE(NavMeshDataSwapEndian(swapped.data(), swapped.size()));
        EXPECT_EQ(swapped, native) << "tree " << tree;

        TestStore t;
        EXPECT_NE(t.Add(t.AddSurface(2.0f), tile), 0u);
        // The converted bytes must be loadable as well as equal. They go to a surface of their
        // own, away from the native tile added just before.
        EXPECT_EQ(t.AddBytes(t.AddSurface(2.0f), swapped), kNavMeshSuccess);
    }
}

TEST(NavMeshTileByteOrder, DataSwapNeedsANativeHeaderAndItsExactLength)
{
    const std::vector<uint8_t> swapped = navtest::WriteNavTile(navtest::QuadTile(0, 0, 2.0f, 2), navtest::TileByteOrder::kSwapped);
    std::vector<uint8_t> bytes = swapped;
    // The header is still in the other order here, so the call must refuse and leave every byte
    // alone.
    EXPECT_FALSE(NavMeshDataSwapEndian(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, swapped);

    ASSERT_TRUE(NavMeshHeaderSwapEndian(bytes.data(), bytes.size()));
    const std::vector<uint8_t> headerSwapped = bytes;
    // One byte more than the counts call for. The refusal must come before any section is
    // converted; taking the byte off again and comparing shows that nothing was.
    bytes.push_back(0);
    EXPECT_FALSE(NavMeshDataSwapEndian(bytes.data(), bytes.size()));
    bytes.pop_back();
    EXPECT_EQ(bytes, headerSwapped);
}

// The header conversion works in both directions: it accepts a native header as well as a foreign
// one, and is its own inverse. Calling it once too often therefore turns a good header back into a
// foreign one.
TEST(NavMeshTileByteOrder, HeaderSwapTwiceRestoresTheBytes)
{
    for (navtest::TileByteOrder order : {navtest::TileByteOrder::kNative, navtest::TileByteOrder::kSwapped})
    {
        const std::vector<uint8_t> original = navtest::WriteNavTile(navtest::QuadTile(0, 0, 2.0f, 2), order);
        std::vector<uint8_t> bytes = original;
        EXPECT_TRUE(NavMeshHeaderSwapEndian(bytes.data(), bytes.size()));
        EXPECT_NE(bytes, original);
        EXPECT_TRUE(NavMeshHeaderSwapEndian(bytes.data(), bytes.size()));
        EXPECT_EQ(bytes, original);
    }
}

TEST(NavMeshTileByteOrder, HeaderSwapRefusesOtherHeadersUnchanged)
{
    // Signature and version must agree on one byte order. Version 16 reversed is 0x10000000, so a
    // native signature with that version, or a reversed signature with 16, belongs to neither
    // order and is refused.
    const std::vector<uint8_t> native = navtest::WriteNavTile(navtest::QuadTile(0, 0, 2.0f, 1));
    struct Case
    {
        const char* name;
        uint32_t signature;
        int32_t version;
    } cases[] = {
        {"native magic, swapped version", 0x444E4156u, 0x10000000},
        {"swapped magic, native version", 0x56414E44u, 16},
        {"other magic", 0x12345678u, 16},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = native;
        PutAt(bytes, 0, c.signature);
        PutAt(bytes, 4, c.version);
        const std::vector<uint8_t> before = bytes;
        EXPECT_FALSE(NavMeshHeaderSwapEndian(bytes.data(), bytes.size())) << c.name;
        EXPECT_EQ(bytes, before) << c.name;
    }
    // A header is 72 bytes, so 71 is the longest input that cannot hold one.
    std::vector<uint8_t> shortBytes(native.begin(), native.begin() + 71);
    EXPECT_FALSE(NavMeshHeaderSwapEndian(shortBytes.data(), shortBytes.size()));
}
}  // namespace nav_mesh_tile_format_tests
