// The tile builder against the layout tables, byte for byte, on a tile worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"

namespace nav_tile_builder_tests
{
// One triangle at tile (1, -2) of agent type 3, area 2, borders on the -x and -z sides, one
// extra detail vertex with three detail triangles, and a tree of one leaf plus the trailing
// node, quantized at 10 per unit.
navtest::NavTileDescription HandTile()
{
    navtest::NavTileDescription tile;
    tile.tileX = 1;
    tile.tileZ = -2;
    tile.agentType = 3;
    tile.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
    navtest::NavTilePolygon polygon;
    polygon.vertices = {0, 1, 2};
    polygon.neighbours = {navtest::BorderEdge(4), 0, navtest::BorderEdge(6)};
    polygon.area = 2;
    polygon.detailVertices = {Vector3f(0.25f, 0, 0.25f)};
    polygon.detailTriangles = {{0, 1, 3, 0}, {1, 2, 3, 0}, {2, 0, 3, 0}};
    tile.polygons = {polygon};
    tile.bvTree = true;
    tile.nodeQuantization = 10.0f;
    return tile;
}

const std::vector<uint8_t> kHandTileBytes = {
    // header: magic, version 16, tile (1, -2), agent type 3
    0x56, 0x41, 0x4E, 0x44, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00,
    // 1 polygon, 3 vertices, 1 detail range, 1 detail vertex, 3 detail triangles, 2 nodes
    0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00,
    // bounds (0, 0, 0) - (1, 0, 1), quantization 10
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0x41,
    // vertices (0, 0, 0), (0, 0, 1), (1, 0, 0)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // polygon: indices 0 1 2, edges 0x8004 0 0x8006, flags 1 << 2, 3 vertices, area 2
    0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x04, 0x80, 0x00, 0x00, 0x06, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00,
    // detail range: first vertex 0, first triangle 0, 1 extra vertex, 3 triangles
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00,
    // detail vertex (0.25, 0, 0.25)
    0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E,
    // detail triangles (0 1 3), (1 2 3), (2 0 3), fourth value 0
    0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    // leaf of polygon 0: (0, 0, 0) - (10, 0, 10); then the trailing node
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

TEST(NavTileBuilder, WritesTheHandComputedTileByteForByte)
{
    const std::vector<uint8_t> bytes = navtest::WriteNavTile(HandTile());
    ASSERT_EQ(bytes.size(), 220u);
    ASSERT_EQ(kHandTileBytes.size(), 220u);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], kHandTileBytes[i]) << "offset " << i;
}

TEST(NavTileBuilder, OtherByteOrderReversesEveryValueInPlace)
{
    // Byte runs per field in order: each multi-byte value reversed, single bytes kept.
    const std::vector<uint8_t> swapped = navtest::WriteNavTile(HandTile(), navtest::TileByteOrder::kSwapped);
    ASSERT_EQ(swapped.size(), kHandTileBytes.size());
    std::vector<int> widths;
    widths.insert(widths.end(), 18, 4);  // header
    widths.insert(widths.end(), 9, 4);  // vertices
    widths.insert(widths.end(), 12, 2);  // polygon indices and edges
    widths.insert(widths.end(), {4, 1, 1, 1, 1});  // flags, vertex count, area, unused
    widths.insert(widths.end(), {4, 4, 2, 2});  // detail range
    widths.insert(widths.end(), 3, 4);  // detail vertex
    widths.insert(widths.end(), 12, 2);  // detail triangles
    for (int node = 0; node < 2; ++node)
    {
        widths.insert(widths.end(), 6, 2);
        widths.push_back(4);
    }
    size_t at = 0;
    for (int width : widths)
    {
        for (int k = 0; k < width; ++k)
            EXPECT_EQ(swapped[at + k], kHandTileBytes[at + width - 1 - k]) << "offset " << at + k;
        at += size_t(width);
    }
    EXPECT_EQ(at, swapped.size());
}
}  // namespace nav_tile_builder_tests
