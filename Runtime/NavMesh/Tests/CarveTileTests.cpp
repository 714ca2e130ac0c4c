// Carving obstacles out of baked tiles: results, the tile written (layout, border edges,
// detail data kept, fanned or clipped), determinism, surfaces placed in the world, and the
// walkable area left against an independent polygon offset and difference.
#include <gtest/gtest.h>

#include <math.h>
#include <polyclipping/clipper.hpp>

#include <limits.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Carving/CarveTile.h"
#include "Runtime/NavMesh/Tests/CarvingTestSupport.h"
#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace carve_tile_tests
{
using carving_test::AxisAngle;
using carving_test::BoxShape;
using carving_test::CapsuleShape;
using carving_test::TileView;
using navmesh_test_utilities::PutAt;

// Each carve in these tests uses these two sizes. The radius widens a footprint on both sides, so
// a box with half extent 1 leaves a hole 2 * 1 + 2 * 0.5 = 3 wide.
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentRadius = 0.5f;
// The corner-welding test places two corners 0.005 apart and depends on that gap being below this
// tolerance.
constexpr float kWeldTolerance = 0.01f;
// Expected values below are written out for this width (64 as the full area, 8 as the far sides),
// so they change together with it.
constexpr float kTileWidth = 8.0f;
// Stands for "pass the tile's real size". It is a value no case uses as a byte count, so a
// negative size such as -7 still reaches CarveTile unchanged.
constexpr int32_t kWholeTile = INT32_MIN;

// Holds a copy of the result, so it stays valid after the buffer from CarveTile has been freed.
struct Carved
{
    int32_t status = -1;
    // Records whether a buffer came back at all. A carve that leaves nothing returns none, while a
    // carve that leaves an empty tile returns one holding just a header.
    bool hasBytes = false;
    std::vector<uint8_t> bytes;
};

// Runs CarveTile with the fixed agent sizes and turns its raw output into a Carved. It also checks
// on each call what the tests rely on: a buffer is aligned to 16 bytes, and a null buffer comes
// with a count of 0. The default position and rotation leave the tile unplaced.
Carved Carve(const std::vector<uint8_t>& tile, const std::vector<CarveShape>& shapes, const Vector3f& position = Vector3f(0, 0, 0),
             const Quaternionf& rotation = Quaternionf::identity, int32_t byteCount = kWholeTile)
{
    Carved out;
    // Both outputs start with junk, so the null and zero checks below pass only when CarveTile has
    // written them, including when it returns early.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(0x10);  // set on entry
    int32_t count = -5;
    out.status = CarveTile(&bytes, &count, tile.data(), byteCount == kWholeTile ? int32_t(tile.size()) : byteCount, shapes.data(),
                           int32_t(shapes.size()), position, rotation, kAgentHeight, kAgentRadius, kWeldTolerance);
    out.hasBytes = bytes != nullptr;
    if (bytes != nullptr)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 16, 0u);
        // The copy has to come before the free, which uses the AI memory label the buffer is
        // released under.
        out.bytes.assign(bytes, bytes + count);
        FreeWithLabel(bytes, kMemAI);
    }
    else
        EXPECT_EQ(count, 0);
    return out;
}

// The layout a carved tile must have, its checks and the store taking it.
void ExpectUsableTile(const std::vector<uint8_t>& bytes)
{
    // The view reads the header straight from the bytes, so the size is checked first. A failed
    // ASSERT leaves this helper but not the calling test.
    ASSERT_GE(bytes.size(), sizeof(NavMeshHeader));
    const TileView tile(bytes.data());
    const NavMeshHeader& h = tile.header;
    EXPECT_EQ(h.nodeCount, 0);
    // One detail range per polygon, in the same order: the other helpers index ranges by polygon
    // number.
    EXPECT_EQ(h.detailRangeCount, h.polygonCount);
    // The sections follow each other with no gaps or trailing bytes. The 44 covers a polygon
    // together with its detail range, which works because the two counts are equal. A single
    // fanned quad takes 72 + 12 * 4 + 44 + 0 + 8 * 2 = 180 bytes.
    EXPECT_EQ(bytes.size(), size_t(72 + 12 * h.vertexCount + 44 * h.polygonCount + 12 * h.detailVertexCount + 8 * h.detailTriangleCount));
    EXPECT_EQ(ValidateNavMeshTile(bytes.data(), bytes.size()), kNavMeshSuccess);
    // A new store for each call, so the tile is added without any earlier tile in its place.
    navmesh_test_utilities::TestStore store;
    const int32_t surface = store.AddSurface(kTileWidth, h.agentType);
    EXPECT_EQ(store.AddBytes(surface, bytes), kNavMeshSuccess);
    for (const TilePolygon& p : tile.polygons)
    {
        // The flags are derived from the area as a single bit: area 7 gives 1 << 7 = 128.
        EXPECT_EQ(p.flags, 1u << p.area);
        EXPECT_EQ(p.unused[0] | p.unused[1], 0);
    }
}

// Sums the polygon areas as seen from above, so heights don't count. Pieces that overlapped would
// be counted twice, which makes a match with an expected area also a check that the pieces don't
// cover each other.
float WalkableArea(const TileView& tile)
{
    float area = 0;
    for (size_t i = 0; i < tile.polygons.size(); ++i)
        area += carving_test::AreaXZ(tile.PolygonPoints(i));
    return area;
}

// The source polygon a carved-tile polygon is an unchanged copy of, -1 when none.
int UnchangedSource(const TileView& baked, const TileView& carved, size_t polygon)
{
    // Positions are compared, not indices, because the two tiles index different vertex arrays.
    // The order counts as well: the same outline starting at another corner is not taken as a
    // copy.
    const std::vector<Vector3f> points = carved.PolygonPoints(polygon);
    for (size_t s = 0; s < baked.polygons.size(); ++s)
    {
        const std::vector<Vector3f> source = baked.PolygonPoints(s);
        // Equal sizes are needed before the loop below may index both lists with the same k.
        if (source.size() != points.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < points.size() && same; ++k)
            same = SqrMagnitude(points[k] - source[k]) < 1e-10f;
        if (same)
            return int(s);
    }
    return -1;
}

// Squared distance, seen from above, from p to the segment a-b. For a (0, 0), b (4, 0) and p (6,
// 1), t is 24 / 16 = 1.5, clamped to 1, so the nearest point is b and the result is 4 + 1 = 5.
float SegmentDistance2XZ(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float l2 = dx * dx + dz * dz;
    // The clamp keeps the nearest point on the segment instead of its endless line. A segment of
    // no length gets t = 0 and is measured as the point a, avoiding a division by zero.
    const float t = l2 > 0 ? fminf(1, fmaxf(0, ((p.x - a.x) * dx + (p.z - a.z) * dz) / l2)) : 0;
    const float cx = a.x + dx * t - p.x, cz = a.z + dz * t - p.z;
    return cx * cx + cz * cz;
}

// The detail triangles of a polygon made by carving: a fan over its own vertices (flags 5,
// 4, ..., 4, 20; 21 alone), or clipped triangles whose edge flags mark exactly the edges
// lying along the polygon's outline. Returns whether it was a fan.
bool ExpectCarvedDetail(const TileView& tile, size_t polygon)
{
    const PolygonDetailRange& range = tile.ranges[polygon];
    const int n = tile.polygons[polygon].vertexCount;
    const std::vector<Vector3f> outline = tile.PolygonPoints(polygon);
    // Having no vertices of its own is what marks a fan here; clipped detail is recognised by its
    // extra vertices.
    if (range.extraVertexCount == 0)
    {
        EXPECT_EQ(range.firstVertex, 0u);
        EXPECT_EQ(range.triangleCount, n - 2);
        for (int k = 0; k < int(range.triangleCount); ++k)
        {
            const DetailTriangle& t = tile.detailTriangles[range.firstTriangle + size_t(k)];
            EXPECT_EQ(t.vertices[0], 0);
            EXPECT_EQ(t.vertices[1], k + 1);
            EXPECT_EQ(t.vertices[2], k + 2);
            // Two bits per edge, 1 meaning the edge is on the outline. In a fan, edge 1 (bits 2-3)
            // is always outer, edge 0 is outer in the first triangle and edge 2 in the last: 4 + 1
            // = 5, 4, 4 + 16 = 20. A lone triangle is first and last at once, giving 21, so n == 3
            // is tested first.
            const uint16_t expected = n == 3 ? 21 : (k == 0 ? 5 : (k == n - 3 ? 20 : 4));
            EXPECT_EQ(t.extra, expected) << "fan triangle " << k << " of " << n - 2;
        }
        return true;
    }
    for (size_t k = 0; k < range.triangleCount; ++k)
    {
        Vector3f corners[3];
        tile.DetailCorners(polygon, k, corners);
        const uint16_t flags = tile.detailTriangles[range.firstTriangle + k].extra;
        for (int e = 0; e < 3; ++e)
        {
            bool onOutline = false;
            // Both ends must be close to the same outline edge. Testing each end against the whole
            // outline would also accept a diagonal running between two different sides. The limit
            // is squared, so 0.0001 means a distance of 0.01.
            for (int j = 0; j < n; ++j)
            {
                const Vector3f& a = outline[size_t(j)];
                const Vector3f& b = outline[size_t((j + 1) % n)];
                onOutline = onOutline || (SegmentDistance2XZ(corners[e], a, b) < 0.0001f && SegmentDistance2XZ(corners[(e + 1) % 3], a, b) < 0.0001f);
            }
            EXPECT_EQ((flags >> (2 * e)) & 3, onOutline ? 1 : 0) << "triangle " << k << " edge " << e;
        }
        // 0x15 is the low bit of each of the three edge pairs. Nothing else may be set, so a
        // source triangle's own fourth value must not leak into new detail.
        EXPECT_EQ(flags & ~0x15, 0);
    }
    return false;
}

// A square tile at the origin, kTileWidth wide, split into cells x cells quads: 4 gives 16 quads,
// each 2 wide.
std::vector<uint8_t> FlatTile(int cells)
{
    return navtest::WriteNavTile(navtest::QuadTile(0, 0, kTileWidth, cells));
}

TEST(CarveTile, NothingToCarveAndFailures)
{
    const std::vector<uint8_t> tile = FlatTile(2);
    // This box stands on the tile's centre and would cut it. The failure cases use it so that
    // their result comes from the tile bytes or the size, not from a shape that misses.
    const CarveShape over = BoxShape(Vector3f(4, 0.5f, 4), Vector3f(1, 0.5f, 1));
    CarveShape unknown = over;
    unknown.kind = 7;

    // Each copy is damaged in a single place, so a case tests one check at a time.
    std::vector<uint8_t> badMagic = tile, badVersion = tile, badIndex = tile;
    PutAt<uint32_t>(badMagic, 0, 0x12345678u);
    PutAt<int32_t>(badVersion, 4, 15);
    // Polygon 0's first vertex index past the vertex count.
    PutAt<uint16_t>(badIndex, size_t(navmesh_test_utilities::LayoutOf(tile).polygons), uint16_t(999));

    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* tile;
        std::vector<CarveShape> shapes;
        int32_t byteCount;
        int32_t status;
    };
    // The second row pins down the order of checks: with no shapes the result is "nothing to
    // carve" even though the magic is wrong. The box high above starts at y 3.5, more than the
    // agent height of 2 over the surface, so an agent fits beneath it.
    const Case cases[] = {
        {"no shape", &tile, {}, kWholeTile, kCarveTileNothingToCarve},
        {"no shape, even on a bad tile", &badMagic, {}, kWholeTile, kCarveTileNothingToCarve},
        {"beside the tile", &tile, {BoxShape(Vector3f(30, 0.5f, 4), Vector3f(1, 0.5f, 1))}, kWholeTile, kCarveTileNothingToCarve},
        {"high above the surface", &tile, {BoxShape(Vector3f(4, 4, 4), Vector3f(1, 0.5f, 1))}, kWholeTile, kCarveTileNothingToCarve},
        {"a kind the carver skips", &tile, {unknown}, kWholeTile, kCarveTileNothingToCarve},
        {"wrong magic", &badMagic, {over}, kWholeTile, kCarveTileFailed},
        {"wrong version", &badVersion, {over}, kWholeTile, kCarveTileFailed},
        {"fails the tile checks", &badIndex, {over}, kWholeTile, kCarveTileFailed},
        {"short", &tile, {over}, int32_t(tile.size()) - 4, kCarveTileFailed},
        {"negative size", &tile, {over}, -7, kCarveTileFailed},
    };
    for (const Case& c : cases)
    {
        const Carved carved = Carve(*c.tile, c.shapes, Vector3f(0, 0, 0), Quaternionf::identity, c.byteCount);
        EXPECT_EQ(carved.status, c.status) << c.name;
        // Neither result hands out a buffer, and Carve has already checked that the count is 0.
        EXPECT_FALSE(carved.hasBytes) << c.name;
    }
}

TEST(CarveTile, MeshesPastTheFormatsLimitsFail)
{
    // 183 x 183 quads: more polygons than an internal neighbour entry can name once carved.
    const std::vector<uint8_t> many = navtest::WriteNavTile(navtest::QuadTile(0, 0, kTileWidth, 183, {}, false));
    // The input itself passes the tile checks, so the failure below comes from carving. 183 * 183
    // = 33489 polygons, while neighbour entries from 0x8000 = 32768 up name tile borders. The box
    // is small so that it removes few polygons.
    ASSERT_EQ(ValidateNavMeshTile(many.data(), many.size()), kNavMeshSuccess);
    EXPECT_EQ(Carve(many, {BoxShape(Vector3f(4, 0.5f, 4), Vector3f(0.1f, 0.5f, 0.1f))}).status, kCarveTileFailed);

    // A tile of one polygon and every vertex index there is: the pieces' new vertices would
    // need indices past 16 bits.
    navtest::NavTileDescription wide = navtest::QuadTile(0, 0, kTileWidth, 1);
    // The padding is not used by the polygon and lies inside its square. With 65536 vertices the
    // last index is 65535, the highest a 16-bit index can hold.
    while (wide.vertices.size() < 65536)
        wide.vertices.push_back(Vector3f(1, 0, 1));
    const std::vector<uint8_t> full = navtest::WriteNavTile(wide);
    // Shows that a full vertex array is still a valid tile before carving.
    ASSERT_EQ(ValidateNavMeshTile(full.data(), full.size()), kNavMeshSuccess);
    const Carved carved = Carve(full, {BoxShape(Vector3f(4, 0.5f, 4), Vector3f(1, 0.5f, 1))});
    EXPECT_EQ(carved.status, kCarveTileFailed);
    EXPECT_FALSE(carved.hasBytes);
}

// Grown by the radius, the box spans -1.5 to 9.5 and covers the whole tile. The carve succeeds
// without a buffer, so a null buffer alone does not mean failure; the status tells the two apart.
TEST(CarveTile, WholeTileInsideABoxLeavesNoBytes)
{
    const Carved carved = Carve(FlatTile(4), {BoxShape(Vector3f(4, 0.5f, 4), Vector3f(5, 0.5f, 5))});
    EXPECT_EQ(carved.status, kCarveTileCarved);
    EXPECT_FALSE(carved.hasBytes);
}

TEST(CarveTile, OnlyDegeneratePiecesLeftGiveAnEmptyTile)
{
    // A ramp rising 100000 over its width: the strip the box leaves (0.02 wide) is long in 3D
    // once its vertices take the surface's heights, far too thin for its spread.
    navtest::NavTileDescription ramp;
    const float height = 100000;
    ramp.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, height, 1), Vector3f(1, height, 0)};
    navtest::NavTilePolygon square;
    square.vertices = {0, 1, 2, 3};
    ramp.polygons = {square};
    const std::vector<uint8_t> tile = navtest::WriteNavTile(ramp);
    // Walls at x 0.98 once grown by the agent radius.
    const CarveShape box = BoxShape(Vector3f(-2.26f, height * 0.5f, 0.5f), Vector3f(2.74f, height * 0.5f + 1, 3));
    // The wall is at -2.26 + 2.74 + 0.5 = 0.98. Over the remaining 0.02 the ramp rises 0.02 *
    // 100000 = 2000. In z the grown box spans -3 to 4, so no other part of the ramp is left.
    const Carved carved = Carve(tile, {box});
    ASSERT_EQ(carved.status, kCarveTileCarved);
    ASSERT_TRUE(carved.hasBytes);
    ASSERT_EQ(carved.bytes.size(), 72u);
    const TileView view(carved.bytes.data());
    const TileView baked(tile.data());
    // The counts are combined with OR, so the result is 0 only when each of them is 0.
    EXPECT_EQ(view.header.polygonCount | view.header.vertexCount | view.header.detailRangeCount | view.header.detailVertexCount |
                  view.header.detailTriangleCount | view.header.nodeCount,
              0);
    // With no vertices left to measure, the bounds have to be those of the baked tile.
    EXPECT_EQ(view.header.boundsMin, baked.header.boundsMin);
    EXPECT_EQ(view.header.boundsMax, baked.header.boundsMax);
    EXPECT_EQ(ValidateNavMeshTile(carved.bytes.data(), carved.bytes.size()), kNavMeshSuccess);
}

TEST(CarveTile, HoleInOnePolygonKeepsTheBorderAndOpensTheHole)
{
    const std::vector<uint8_t> tile = FlatTile(1);
    const Carved carved = Carve(tile, {BoxShape(Vector3f(4, 0.5f, 4), Vector3f(1, 0.5f, 1))});
    ASSERT_EQ(carved.status, kCarveTileCarved);
    ASSERT_TRUE(carved.hasBytes);
    ExpectUsableTile(carved.bytes);
    const TileView view(carved.bytes.data());
    // Convex pieces around a rectangular hole number at least four, because one convex piece can't
    // run along two of its sides.
    ASSERT_GE(view.polygons.size(), 4u);
    EXPECT_NEAR(WalkableArea(view), 64 - 3 * 3, 1e-3f);

    // Counts edges by kind. The checks after the loop make sure that each tile side and the hole
    // were really met, since the checks inside the loop would pass for edges that never occur.
    int borders[4] = {}, open = 0;
    auto near = [](float a, float b) { return fabsf(a - b) < 1e-4f; };
    for (size_t i = 0; i < view.polygons.size(); ++i)
    {
        const TilePolygon& p = view.polygons[i];
        for (int e = 0; e < p.vertexCount; ++e)
        {
            const Vector3f& a = view.vertices[p.vertexIndices[e]];
            const Vector3f& b = view.vertices[p.vertexIndices[(e + 1) % p.vertexCount]];
            // Three kinds of entry: 0 is an open edge, a value from 0x8000 up is a tile border,
            // and anything between is the neighbour's polygon index plus one.
            const uint16_t entry = p.edgeNeighbours[e];
            // The tile's sides, +x, +z, -x, -z: on x = 8, z = 8, x = 0, z = 0.
            const bool sides[4] = {near(a.x, 8) && near(b.x, 8), near(a.z, 8) && near(b.z, 8), near(a.x, 0) && near(b.x, 0),
                                   near(a.z, 0) && near(b.z, 0)};
            int side = -1;
            // Takes the side on which both ends lie. A tile corner is on two sides, but an edge
            // with some length can lie along just one.
            for (int k = 0; k < 4 && side < 0; ++k)
                side = sides[k] ? k : -1;
            if (side >= 0)
            {
                // The sides in order give 0x8000, 0x8002, 0x8004 and 0x8006. Pieces along the
                // border must keep the entry of the side they touch.
                EXPECT_EQ(entry, 0x8000 + 2 * side) << a.x << " " << a.z << " -> " << b.x << " " << b.z;
                ++borders[side];
            }
            else if (entry == 0)
            {
                // Along the hole: the box grown by the agent radius, [2.5, 5.5]^2.
                const bool onHole = (near(a.x, b.x) && (near(a.x, 2.5f) || near(a.x, 5.5f))) ||
                                    (near(a.z, b.z) && (near(a.z, 2.5f) || near(a.z, 5.5f)));
                EXPECT_TRUE(onHole) << a.x << " " << a.z << " -> " << b.x << " " << b.z;
                ++open;
            }
            else
            {
                // Inside the tile: the neighbour shares the edge the other way round.
                ASSERT_LE(entry, view.polygons.size());
                // Entries count from 1, so entry 1 is polygon 0.
                const TilePolygon& q = view.polygons[entry - 1];
                // The link must hold in both directions: q has an edge with the same two vertices
                // swapped, and its entry names polygon i. Vertex indices are compared, so pieces
                // that meet must share vertices and not just have equal positions.
                bool back = false;
                for (int f = 0; f < q.vertexCount; ++f)
                    back = back || (q.vertexIndices[f] == p.vertexIndices[(e + 1) % p.vertexCount] &&
                                    q.vertexIndices[(f + 1) % q.vertexCount] == p.vertexIndices[e] && q.edgeNeighbours[f] == i + 1);
                EXPECT_TRUE(back) << "polygon " << i << " edge " << e;
            }
        }
        ExpectCarvedDetail(view, i);
    }
    for (int side = 0; side < 4; ++side)
        EXPECT_GE(borders[side], 1) << side;
    EXPECT_GE(open, 4);
}

// 3 x 3 cells, each with a centre vertex of its own height and four detail triangles whose
// fourth values are all different.
navtest::NavTileDescription DetailedGrid()
{
    navtest::NavTileDescription tile = navtest::QuadTile(0, 0, kTileWidth, 3);
    // Turns off the fan so that the detail given below is what the tile gets.
    tile.fanDetail = false;
    for (size_t i = 0; i < tile.polygons.size(); ++i)
    {
        navtest::NavTilePolygon& p = tile.polygons[i];
        Vector3f centre(0, 0, 0);
        for (uint16_t v : p.vertices)
            centre += tile.vertices[v] * 0.25f;
        // Heights run from 0.01 to 0.09, and the middle cell (i = 4) gets 0.05, the bound used
        // when its pieces are checked.
        centre.y = 0.01f * float(i + 1);
        p.detailVertices = {centre};
        // Corners are detail vertices 0 to 3 and the centre, the first extra one, is 4. The four
        // triangles go round it: (0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4). Fourth values differ
        // across the whole tile, for example 0x502 for i = 4, k = 2, so mixed-up triangles show.
        for (uint16_t k = 0; k < 4; ++k)
            p.detailTriangles.push_back({k, uint16_t((k + 1) % 4), 4, uint16_t(0x100 * (i + 1) + k)});
        // Areas 3 to 11, one per cell, tell which source a piece came from; the middle cell has 7.
        p.area = uint8_t(i + 3);
    }
    return tile;
}

TEST(CarveTile, UntouchedPolygonsKeepTheirDetailByteForByte)
{
    const std::vector<uint8_t> tile = navtest::WriteNavTile(DetailedGrid());
    // Inside the middle cell (8/3 .. 16/3), grown by the radius still inside it.
    const Carved carved = Carve(tile, {BoxShape(Vector3f(4, 0.2f, 4), Vector3f(0.4f, 0.2f, 0.4f))});
    ASSERT_EQ(carved.status, kCarveTileCarved);
    ExpectUsableTile(carved.bytes);
    const TileView baked(tile.data());
    const TileView view(carved.bytes.data());
    int unchanged = 0;
    for (size_t i = 0; i < view.polygons.size(); ++i)
    {
        const int s = UnchangedSource(baked, view, i);
        if (s < 0)
        {
            // The grown box spans 3.1 to 4.9, inside the middle cell, so any piece that isn't a
            // copy must carry that cell's area.
            EXPECT_EQ(view.polygons[i].area, 4 + 3) << "only the middle polygon is cut";
            ExpectCarvedDetail(view, i);
            continue;
        }
        ++unchanged;
        const PolygonDetailRange& a = view.ranges[i];
        const PolygonDetailRange& b = baked.ranges[size_t(s)];
        EXPECT_EQ(view.polygons[i].area, baked.polygons[size_t(s)].area);
        ASSERT_EQ(a.extraVertexCount, b.extraVertexCount);
        ASSERT_EQ(a.triangleCount, b.triangleCount);
        // The contents are compared through each tile's own start indices, since the same detail
        // may sit at another place in the carved tile's arrays.
        EXPECT_EQ(memcmp(&view.detailVertices[a.firstVertex], &baked.detailVertices[b.firstVertex], 12 * size_t(a.extraVertexCount)), 0);
        EXPECT_EQ(memcmp(&view.detailTriangles[a.firstTriangle], &baked.detailTriangles[b.firstTriangle], 8 * size_t(a.triangleCount)), 0);
    }
    // All nine cells but the middle one. This also proves that the byte comparisons above ran.
    EXPECT_EQ(unchanged, 8);
    // The pieces of the middle cell take the heights of its detail surface.
    for (size_t i = 0; i < view.polygons.size(); ++i)
        if (UnchangedSource(baked, view, i) < 0)
            for (const Vector3f& v : view.PolygonPoints(i))
                EXPECT_LE(v.y, 0.05f + 1e-5f);
}

TEST(CarveTile, FannedPolygonsFlagTheirOuterEdges)
{
    // A triangle cut along a line across its corner region (the piece left is a triangle
    // again), and a pentagon that lost a strip along its flat bottom edge (a pentagon again):
    // both pieces count as many vertices as their sources, so they are fanned.
    navtest::NavTileDescription tile;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 3), Vector3f(3, 0, 0),
                     Vector3f(8, 0, 0), Vector3f(8, 0, 2), Vector3f(9, 0, 3), Vector3f(10, 0, 2), Vector3f(10, 0, 0)};
    navtest::NavTilePolygon triangle, pentagon;
    triangle.vertices = {0, 1, 2};
    pentagon.vertices = {3, 4, 5, 6, 7};
    tile.polygons = {triangle, pentagon};
    const std::vector<uint8_t> bytes = navtest::WriteNavTile(tile);
    // The first wall is at -0.5 + 1 + 0.5 = 1 and leaves the triangle (1, 0), (1, 2), (3, 0). The
    // second is at -1.6 + 1.5 + 0.5 = 0.4 and moves the pentagon's bottom edge up without removing
    // a corner. Each box is long enough to cross its own polygon fully and misses the other.
    const std::vector<CarveShape> shapes = {
        BoxShape(Vector3f(-0.5f, 0.5f, 1.5f), Vector3f(1, 0.5f, 2.5f)),  // walls at x 1 once grown
        BoxShape(Vector3f(9, 0.5f, -1.6f), Vector3f(3, 0.5f, 1.5f)),  // walls at z 0.4 once grown
    };
    const Carved carved = Carve(bytes, shapes);
    ASSERT_EQ(carved.status, kCarveTileCarved);
    ExpectUsableTile(carved.bytes);
    const TileView view(carved.bytes.data());
    int fannedTriangles = 0, fannedPentagons = 0;
    for (size_t i = 0; i < view.polygons.size(); ++i)
        if (ExpectCarvedDetail(view, i))
        {
            fannedTriangles += view.polygons[i].vertexCount == 3;
            fannedPentagons += view.polygons[i].vertexCount == 5;
        }
    EXPECT_GE(fannedTriangles, 1);
    EXPECT_GE(fannedPentagons, 1);
}

TEST(CarveTile, TilePolygonsThatCleanupTakesACornerFromGetNewDetail)
{
    // A baked pentagon whose last corner sits 0.005 beside its fourth, and an inverted
    // sliver on that short edge: cleanup collapses the sliver, welding the two corners, and
    // the pentagon, never cut, is a quad after it. Its baked fan names a fifth corner.
    navtest::NavTileDescription tile;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0), Vector3f(3.995f, 0, 0),
                     Vector3f(4, 0, -1), Vector3f(6, 0, 0), Vector3f(6, 0, 4), Vector3f(8, 0, 4), Vector3f(8, 0, 0)};
    navtest::NavTilePolygon pentagon, sliver, beside;
    pentagon.vertices = {0, 1, 2, 3, 4};
    sliver.vertices = {3, 4, 5};
    beside.vertices = {6, 7, 8, 9};
    tile.polygons = {pentagon, sliver, beside};
    const std::vector<uint8_t> bytes = navtest::WriteNavTile(tile);
    // The sliver and the short edge get through the tile checks, so the carve reaches its cleanup
    // with them.
    ASSERT_EQ(ValidateNavMeshTile(bytes.data(), bytes.size()), kNavMeshSuccess);
    // The cut is in the third polygon only.
    const Carved carved = Carve(bytes, {BoxShape(Vector3f(7, 0.5f, 2), Vector3f(0.3f, 0.5f, 0.3f))});
    ASSERT_EQ(carved.status, kCarveTileCarved);
    ExpectUsableTile(carved.bytes);
    const TileView view(carved.bytes.data());
    bool quad = false;
    for (size_t i = 0; i < view.polygons.size(); ++i)
    {
        const std::vector<Vector3f> points = view.PolygonPoints(i);
        // Picks the former pentagon by its four corners and its start at the origin. Pieces of the
        // third polygon have x of at least 6 and can't be mistaken for it.
        if (points.size() != 4 || fabsf(points[0].x) > 1e-4f || fabsf(points[0].z) > 1e-4f)
            continue;
        quad = true;
        EXPECT_NEAR(carving_test::AreaXZ(points), 16 - 0.01f, 1e-4f);  // the corner welded to 3.995
        // Detail copied from the baked tile would still have a third fan triangle, for a corner
        // that is gone, and would fail here.
        ExpectCarvedDetail(view, i);
    }
    EXPECT_TRUE(quad);
}

TEST(CarveTile, SameInputsSameBytes)
{
    const std::vector<uint8_t> tile = navtest::WriteNavTile(DetailedGrid());
    // The two shapes cut across cell borders at odd angles in a tile with its own detail, so the
    // comparison covers clipped detail as well as plain copies.
    const std::vector<CarveShape> shapes = {
        BoxShape(Vector3f(3.1f, 0.5f, 4.4f), Vector3f(1.3f, 0.5f, 0.6f), AxisAngle(Vector3f(0, 1, 0), 0.6f)),
        CapsuleShape(Vector3f(6, 1, 2), Vector3f(0.7f, 1.5f, 0.7f)),
    };
    const Carved first = Carve(tile, shapes);
    const Carved second = Carve(tile, shapes);
    ASSERT_EQ(first.status, kCarveTileCarved);
    ExpectUsableTile(first.bytes);
    // Compares each byte, so unset padding or an order that varies between runs would show up too.
    EXPECT_EQ(first.bytes, second.bytes);
}

TEST(CarveTile, PlacedSurfaceCarvesLikeTheUnplacedTileWithTheShapeMoved)
{
    const std::vector<uint8_t> tile = FlatTile(4);
    const Vector3f position(10, 1, -5);
    const Quaternionf rotation = AxisAngle(Vector3f(0.3f, 1, 0.2f), 0.8f);
    const Vector3f localCentre(3.5f, 0.5f, 4.5f), extents(1.2f, 0.5f, 0.7f);
    const Quaternionf localRotation = AxisAngle(Vector3f(0, 1, 0), 0.4f);
    const CarveShape local = BoxShape(localCentre, extents, localRotation);
    // Moves the local box into the world: its centre is rotated and then shifted, and the
    // surface's rotation goes on the left so that the box's own turn applies first. The surface is
    // tilted, so the box is upright in the tile's frame but not in the world's.
    const CarveShape world = BoxShape(position + carving_test::Rotate(rotation, localCentre), extents, rotation * localRotation);

    const Carved unplaced = Carve(tile, {local});
    const Carved placed = Carve(tile, {world}, position, rotation);
    ASSERT_EQ(unplaced.status, kCarveTileCarved);
    ASSERT_EQ(placed.status, kCarveTileCarved);
    ExpectUsableTile(placed.bytes);
    // Both tiles hold vertices in the tile's own space, also when the surface is placed, so they
    // are compared without transforming either.
    const TileView a(unplaced.bytes.data()), b(placed.bytes.data());
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.polygons.size(), b.polygons.size());
    for (size_t i = 0; i < a.vertices.size(); ++i)
        EXPECT_LT(sqrtf(SqrMagnitude(a.vertices[i] - b.vertices[i])), 1e-3f) << i;
    // The expected hole is (2.4 + 1) * (1.4 + 1) = 8.16, which leaves 55.84. The box's turn
    // doesn't matter because the grown rectangle lies wholly inside the tile.
    EXPECT_NEAR(WalkableArea(a), WalkableArea(b), 1e-3f);
    // The unplaced carve is a rectangle grown by the radius, mitred.
    EXPECT_NEAR(WalkableArea(a), 64 - (2 * 1.2f + 1) * (2 * 0.7f + 1), 1e-3f);
}

// [SECTION] The walkable area left, against Clipper

constexpr double kClipperScale = 1e6;

ClipperLib::IntPoint ToClipper(float x, float z)
{
    return ClipperLib::IntPoint(ClipperLib::cInt(llround(double(x) * kClipperScale)), ClipperLib::cInt(llround(double(z) * kClipperScale)));
}

// The tile square minus the shapes' footprints (seen from above), each grown by the agent
// radius with mitred corners. A footprint is given as polygons whose union it is.
double ClipperWalkableArea(const std::vector<std::vector<std::vector<Vector2f>>>& footprints)
{
    ClipperLib::Paths grown;
    for (const std::vector<std::vector<Vector2f>>& footprint : footprints)
    {
        // The faces of one shape are united before growing, so that the offset follows the outer
        // silhouette. Growing each face separately would put mitres on corners that aren't part of
        // it.
        ClipperLib::Paths faces;
        for (const std::vector<Vector2f>& f : footprint)
        {
            ClipperLib::Path path;
            for (const Vector2f& p : f)
                path.push_back(ToClipper(p.x, p.y));
            if (!ClipperLib::Orientation(path))  // faces seen from behind would cancel others out
                ClipperLib::ReversePath(path);
            faces.push_back(path);
        }
        ClipperLib::Paths outline;
        ClipperLib::Clipper unite;
        unite.AddPaths(faces, ClipperLib::ptSubject, true);
        // The non-zero rule keeps any spot covered by at least one face, now that all faces wind
        // the same way.
        unite.Execute(ClipperLib::ctUnion, outline, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // The mitre limit is a multiple of the offset distance. A high one keeps sharp corners
        // pointed, where a low one would square them off and leave more area.
        ClipperLib::ClipperOffset offset(100.0);
        offset.AddPaths(outline, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths one;
        offset.Execute(one, double(kAgentRadius) * kClipperScale);
        grown.insert(grown.end(), one.begin(), one.end());
    }
    ClipperLib::Path square = {ToClipper(0, 0), ToClipper(0, kTileWidth), ToClipper(kTileWidth, kTileWidth), ToClipper(kTileWidth, 0)};
    ClipperLib::Clipper difference;
    difference.AddPath(square, ClipperLib::ptSubject, true);
    // Shapes stay separate paths here; under the non-zero rule a spot covered by several of them
    // is still removed once.
    difference.AddPaths(grown, ClipperLib::ptClip, true);
    ClipperLib::Paths left;
    difference.Execute(ClipperLib::ctDifference, left, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    // Clipper gives holes the opposite sign to outer paths, so adding the signed areas subtracts
    // the holes. Taking the absolute value of each path would add them instead.
    for (const ClipperLib::Path& p : left)
        area += ClipperLib::Area(p);
    return fabs(area) / (kClipperScale * kClipperScale);
}

// A box seen from above: its six faces projected.
std::vector<std::vector<Vector2f>> BoxFaces(const CarveShape& box)
{
    Vector3f c[8];
    CalcBoxCorners(c, box.centre, box.extents, box.xAxis, box.yAxis, box.zAxis);
    // Each row holds the four corners whose index shares one bit, such as bit 2 clear in {0, 1, 3,
    // 2}. Neighbours in a row differ in a single bit, so the path runs round the face and doesn't
    // cross itself. This depends on the order in which CalcBoxCorners numbers the corners.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    std::vector<std::vector<Vector2f>> out;
    for (const auto& f : faces)
    {
        std::vector<Vector2f> quad;
        for (int k : f)
            quad.push_back(Vector2f(c[k].x, c[k].z));
        out.push_back(quad);
    }
    return out;
}

// An upright capsule seen from above: the octagon around its circle (r / cos 22.5 degrees).
std::vector<std::vector<Vector2f>> CapsuleOctagon(const CarveShape& capsule)
{
    // Dividing by cos 22.5 degrees puts the octagon's edges, not its corners, on the circle: a
    // radius of 0.5 gives corners at about 0.541. The larger of the two horizontal extents is the
    // radius.
    const float r = fmaxf(capsule.extents.x, capsule.extents.z) / cosf(3.14159265f / 8);
    std::vector<Vector2f> octagon;
    for (int k = 0; k < 8; ++k)
    {
        const float angle = float(k) * 3.14159265f / 4;
        octagon.push_back(Vector2f(capsule.centre.x + r * cosf(angle), capsule.centre.z + r * sinf(angle)));
    }
    return {octagon};
}

TEST(CarveTileReference, UprightBoxLeavesTheTileMinusItsMitredGrownFootprint)
{
    struct Case
    {
        Vector3f centre, extents;
    };
    // Each grown box lies fully inside the tile, as the formula below subtracts the whole
    // footprint. The quads are 2 wide, so every box also cuts across several of them.
    const Case cases[] = {
        {Vector3f(4, 0.5f, 4), Vector3f(1, 0.5f, 1.5f)},
        {Vector3f(2.3f, 0.3f, 5.1f), Vector3f(0.25f, 0.3f, 1.9f)},
        {Vector3f(4.4f, 1.0f, 3.3f), Vector3f(2.2f, 1.0f, 0.6f)},
    };
    for (const Case& c : cases)
    {
        const Carved carved = Carve(FlatTile(4), {BoxShape(c.centre, c.extents)});
        ASSERT_EQ(carved.status, kCarveTileCarved);
        ExpectUsableTile(carved.bytes);
        // For the first case: 64 - (2 + 1) * (3 + 1) = 52. The error allowed is a thousandth of
        // that, 0.052.
        const double expected = 64.0 - (2.0 * c.extents.x + 2 * kAgentRadius) * (2.0 * c.extents.z + 2 * kAgentRadius);
        EXPECT_NEAR(WalkableArea(TileView(carved.bytes.data())), expected, expected * 1e-3) << c.centre.x;
    }
}

TEST(CarveTileReference, RotatedAndTiltedShapesAgainstClipper)
{
    struct Case
    {
        const char* name;
        CarveShape shape;
        std::vector<std::vector<Vector2f>> footprint;
    };
    const CarveShape turned = BoxShape(Vector3f(4, 0.5f, 4), Vector3f(1.4f, 0.5f, 0.6f), AxisAngle(Vector3f(0, 1, 0), 0.5236f));
    // Part of this box is beyond x = 8, so its full footprint can't just be subtracted; the
    // reference clips it to the tile square.
    const CarveShape acrossTheEdge = BoxShape(Vector3f(7.5f, 0.5f, 2.5f), Vector3f(1, 0.5f, 0.5f), AxisAngle(Vector3f(0, 1, 0), -0.9f));
    const CarveShape tilted = BoxShape(Vector3f(4, 1.4f, 4), Vector3f(0.8f, 0.8f, 0.8f), AxisAngle(Vector3f(1, 0, 1), 0.6f));
    const CarveShape leaning = BoxShape(Vector3f(4, 1.2f, 4), Vector3f(0.8f, 0.5f, 0.8f), AxisAngle(Vector3f(1, 0, 1), 0.3f));
    const CarveShape sphere = CapsuleShape(Vector3f(3.5f, 0.6f, 4.5f), Vector3f(0.6f, 0.5f, 0.6f));
    // The horizontal extents differ on purpose of the case: the reference uses 0.4, the larger, as
    // the radius all round.
    const CarveShape standing = CapsuleShape(Vector3f(4.2f, 1.0f, 3.7f), Vector3f(0.4f, 1.0f, 0.3f));
    const Case cases[] = {
        {"box turned 30 degrees", turned, BoxFaces(turned)},
        {"turned box across the tile edge", acrossTheEdge, BoxFaces(acrossTheEdge)},
        {"tilted box", tilted, BoxFaces(tilted)},
        {"flat box leaning a little", leaning, BoxFaces(leaning)},
        {"capsule no longer than its width (h = 0)", sphere, CapsuleOctagon(sphere)},
        {"standing capsule", standing, CapsuleOctagon(standing)},
    };
    for (const Case& c : cases)
    {
        const Carved carved = Carve(FlatTile(4), {c.shape});
        ASSERT_EQ(carved.status, kCarveTileCarved) << c.name;
        ExpectUsableTile(carved.bytes);
        const double expected = ClipperWalkableArea({c.footprint});
        EXPECT_NEAR(WalkableArea(TileView(carved.bytes.data())), expected, expected * 1e-3) << c.name;
    }
}

TEST(CarveTileReference, OverlappingShapesAgainstClipper)
{
    // The first box and the capsule overlap even before growing, so adding up separate footprints
    // would remove their common part twice.
    const CarveShape a = BoxShape(Vector3f(3, 0.5f, 3), Vector3f(1, 0.5f, 0.5f), AxisAngle(Vector3f(0, 1, 0), 0.3f));
    const CarveShape b = CapsuleShape(Vector3f(4, 0.5f, 3.5f), Vector3f(0.5f, 0.5f, 0.5f));
    const CarveShape c = BoxShape(Vector3f(5.5f, 0.5f, 5.5f), Vector3f(0.4f, 0.5f, 1.2f), AxisAngle(Vector3f(0, 1, 0), -0.7f));
    const Carved carved = Carve(FlatTile(4), {a, b, c});
    ASSERT_EQ(carved.status, kCarveTileCarved);
    ExpectUsableTile(carved.bytes);
    // One footprint per shape: each is grown by itself, and the overlaps are merged when they are
    // taken out of the tile.
    const double expected = ClipperWalkableArea({BoxFaces(a), CapsuleOctagon(b), BoxFaces(c)});
    EXPECT_NEAR(WalkableArea(TileView(carved.bytes.data())), expected, expected * 1e-3);
}
}  // namespace carve_tile_tests
