// The carver's copy of a tile's detail triangles: its layout, the per-polygon trees and
// their batched queries, and picking the surface height under a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Runtime/NavMesh/Carving/DetailMesh.h"
#include "Runtime/NavMesh/Tests/CarvingTestSupport.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"

namespace detail_mesh_tests
{
class RecordingCallback final : public QueryDetailBVTreeCallback
{
public:
    void ProcessTriangles(const DetailMesh&, const DetailMesh::PolyRange&, const int32_t* triangles, int count) override
    {
        batches.push_back(count);
        triangleNumbers.insert(triangleNumbers.end(), triangles, triangles + count);
    }
    std::vector<int> batches;
    std::vector<int32_t> triangleNumbers;
};

// Polygon k is the strip [0, n_k] x [2k, 2k + 1] with n_k detail triangles, triangle i over
// x in [i, i + 1] made of three extra vertices of its own, at height y.
navtest::NavTileDescription StripsTile(const std::vector<int>& triangleCounts, float y = 0)
{
    navtest::NavTileDescription tile;
    tile.fanDetail = false;
    for (size_t k = 0; k < triangleCounts.size(); ++k)
    {
        const int n = triangleCounts[k];
        const float z0 = float(2 * k), z1 = z0 + 1;
        const uint16_t base = uint16_t(tile.vertices.size());
        for (const Vector3f& v : {Vector3f(0, y, z0), Vector3f(0, y, z1), Vector3f(float(n), y, z1), Vector3f(float(n), y, z0)})
            tile.vertices.push_back(v);
        navtest::NavTilePolygon polygon;
        polygon.vertices = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
        for (int i = 0; i < n; ++i)
        {
            const float x = float(i);
            for (const Vector3f& v : {Vector3f(x, y, z0), Vector3f(x, y, z1), Vector3f(x + 1, y, z1)})
                polygon.detailVertices.push_back(v);
            const uint16_t first = uint16_t(4 + 3 * i);
            polygon.detailTriangles.push_back({first, uint16_t(first + 1), uint16_t(first + 2), 0});
        }
        tile.polygons.push_back(polygon);
    }
    return tile;
}

// One polygon whose vertices are the corners of the given triangles, in order.
DetailMesh HandMesh(const std::vector<std::array<Vector3f, 3>>& triangles)
{
    DetailMesh mesh;
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            mesh.vertices.push_back(triangles[t][size_t(k)]);
            mesh.triangles.push_back(uint16_t(3 * t + size_t(k)));
        }
        mesh.triangles.push_back(0);
    }
    DetailMesh::PolyRange range{0, int32_t(mesh.vertices.size()), 0, int32_t(triangles.size()), 0, 0};
    mesh.ranges.push_back(range);
    return mesh;
}

std::vector<int32_t> Sorted(std::vector<int32_t> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<int32_t> Range(int32_t first, int32_t count)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

TEST(BuildDetailMesh, PolygonVerticesThenExtraOnesRelativeToTheCentre)
{
    const std::vector<uint8_t> bytes = navtest::WriteNavTile(StripsTile({2, 3}, 0.5f));
    const carving_test::TileView tile(bytes.data());
    const Vector3f centre = (tile.header.boundsMin + tile.header.boundsMax) * 0.5f;
    DetailMesh mesh;
    BuildDetailMesh(mesh, bytes.data());
    ASSERT_EQ(mesh.ranges.size(), 2u);
    ASSERT_EQ(mesh.vertices.size(), size_t(4 + 6 + 4 + 9));
    for (size_t k = 0; k < 2; ++k)
    {
        const DetailMesh::PolyRange& range = mesh.ranges[k];
        EXPECT_EQ(range.vertexCount, 4 + int32_t(tile.ranges[k].extraVertexCount));
        EXPECT_EQ(range.triangleBase, int32_t(tile.ranges[k].firstTriangle));
        EXPECT_EQ(range.triangleCount, int32_t(tile.ranges[k].triangleCount));
        EXPECT_EQ(range.nodeCount, 0);
        const std::vector<Vector3f> own = tile.PolygonPoints(k);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(mesh.vertices[size_t(range.vertexBase + i)], own[size_t(i)] - centre);
        for (int i = 0; i < int(tile.ranges[k].extraVertexCount); ++i)
            EXPECT_EQ(mesh.vertices[size_t(range.vertexBase + 4 + i)], tile.detailVertices[tile.ranges[k].firstVertex + size_t(i)] - centre);
    }
    EXPECT_EQ(mesh.ranges[1].vertexBase, 4 + 6);
    ASSERT_EQ(mesh.triangles.size(), tile.detailTriangles.size() * 4);
    EXPECT_EQ(memcmp(mesh.triangles.data(), tile.detailTriangles.data(), mesh.triangles.size() * 2), 0);
}

TEST(DetailBVTree, TreesOnlyAboveSixTrianglesAndOnlyOverlappingOnesPassed)
{
    const std::vector<uint8_t> bytes = navtest::WriteNavTile(StripsTile({6, 7}));
    const carving_test::TileView tile(bytes.data());
    const Vector3f centre = (tile.header.boundsMin + tile.header.boundsMax) * 0.5f;
    DetailMesh mesh;
    BuildDetailMesh(mesh, bytes.data());
    ASSERT_EQ(mesh.ranges[0].nodeCount, 0);
    ASSERT_EQ(mesh.ranges[1].nodeCount, 2 * 7 - 1);

    // A box over triangle 2's x range only (tile x 2.2 .. 2.8), in the mesh's frame.
    const Vector3f lo = Vector3f(2.2f, -1, -1) - centre, hi = Vector3f(2.8f, 1, 10) - centre;
    RecordingCallback flat;
    QueryDetailBVTree(mesh, mesh.ranges[0], lo, hi, flat);
    EXPECT_EQ(flat.batches, std::vector<int>({6}));
    EXPECT_EQ(flat.triangleNumbers, Range(0, 6));

    RecordingCallback tree;
    QueryDetailBVTree(mesh, mesh.ranges[1], lo, hi, tree);
    EXPECT_EQ(tree.triangleNumbers, std::vector<int32_t>({6 + 2}));  // absolute: the polygon's base is 6

    // y is not tested, and a box beside every node gives no call at all.
    RecordingCallback high;
    QueryDetailBVTree(mesh, mesh.ranges[1], lo + Vector3f(0, 50, 0), hi + Vector3f(0, 50, 0), high);
    EXPECT_EQ(high.triangleNumbers, std::vector<int32_t>({8}));
    RecordingCallback none;
    QueryDetailBVTree(mesh, mesh.ranges[1], Vector3f(20, -1, -1) - centre, Vector3f(21, 1, 10) - centre, none);
    EXPECT_TRUE(none.batches.empty());
}

TEST(DetailBVTree, ThirtyThreeMatchesArriveAsBatchesOf32And1)
{
    const std::vector<uint8_t> bytes = navtest::WriteNavTile(StripsTile({3, 33}));
    DetailMesh mesh;
    BuildDetailMesh(mesh, bytes.data());
    RecordingCallback callback;
    QueryDetailBVTree(mesh, mesh.ranges[1], Vector3f(-100, -100, -100), Vector3f(100, 100, 100), callback);
    EXPECT_EQ(callback.batches, std::vector<int>({32, 1}));
    EXPECT_EQ(Sorted(callback.triangleNumbers), Range(3, 33));
}

TEST(DetailBVTree, TreeQueryMatchesTheBoxesItWasBuiltFrom)
{
    carving_test::Xorshift random(11);
    std::vector<std::array<Vector3f, 3>> triangles;
    for (int t = 0; t < 45; ++t)
    {
        const Vector3f c(random.Range(-10, 10), random.Range(-1, 1), random.Range(-10, 10));
        triangles.push_back({c, c + Vector3f(random.Range(0, 2), random.Range(-1, 1), 0),
                             c + Vector3f(random.Range(-1, 1), random.Range(-1, 1), random.Range(0, 2))});
    }
    DetailMesh mesh = HandMesh(triangles);
    std::vector<DetailBVItem> items;
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        DetailBVItem item;
        item.boxMin = item.boxMax = triangles[t][0];
        for (const Vector3f& v : triangles[t])
            for (int a = 0; a < 3; ++a)
            {
                item.boxMin[a] = std::min(item.boxMin[a], v[a]);
                item.boxMax[a] = std::max(item.boxMax[a], v[a]);
            }
        item.triangle = int32_t(t);
        items.push_back(item);
    }
    const std::vector<DetailBVItem> boxes = items;
    BuildDetailBVTree(mesh.nodes, items.data(), 0, int32_t(items.size()));
    ASSERT_EQ(mesh.nodes.size(), 2 * items.size() - 1);
    mesh.ranges[0].nodeCount = int32_t(mesh.nodes.size());
    // Inner nodes skip their whole subtree and hold their children's boxes.
    for (size_t i = 0; i < mesh.nodes.size(); ++i)
        if (mesh.nodes[i].index < 0)
            for (size_t j = i + 1; j <= i + size_t(-mesh.nodes[i].index); ++j)
                for (int a = 0; a < 3; ++a)
                {
                    EXPECT_LE(mesh.nodes[i].boxMin[a], mesh.nodes[j].boxMin[a]);
                    EXPECT_GE(mesh.nodes[i].boxMax[a], mesh.nodes[j].boxMax[a]);
                }

    for (int q = 0; q < 300; ++q)
    {
        const Vector3f c(random.Range(-12, 12), 0, random.Range(-12, 12));
        const Vector3f half(random.Range(0, 3), random.Range(0, 0.1f), random.Range(0, 3));
        std::vector<int32_t> expected;
        for (const DetailBVItem& box : boxes)
            if (c.x - half.x <= box.boxMax.x && c.x + half.x >= box.boxMin.x && c.z - half.z <= box.boxMax.z && c.z + half.z >= box.boxMin.z)
                expected.push_back(box.triangle);
        RecordingCallback callback;
        QueryDetailBVTree(mesh, mesh.ranges[0], c - half, c + half, callback);
        ASSERT_EQ(Sorted(callback.triangleNumbers), expected) << q;
    }
}

TEST(PickDetailPolyHeight, InsideOnEdgesJustOutsideAndBeyond)
{
    // Steep towards +x, so the plane through the triangle and its edges give different heights
    // off the edge x = 0.
    const Vector3f a(0, 0, 0), b(0, 2, 1), c(1, 1000, 0);
    const DetailMesh mesh = HandMesh({{a, b, c}});
    struct Case
    {
        Vector3f p;
        float height;
    };
    const Case cases[] = {
        {Vector3f(0.25f, 7, 0.25f), 0.5f + 250},  // inside: interpolated
        {Vector3f(0.5f, 7, 0), 500},  // on the edge a-c
        {Vector3f(0.5f, 7, 0.5f), 501},  // on the edge b-c
        {Vector3f(-0.00005f, 7, 0.5f), 1 - 0.05f},  // just outside by barycentric slack: still the plane
        {Vector3f(-0.0002f, 7, 0.5f), 1},  // beyond: the nearest edge a-b
        {Vector3f(-1, 7, 0.5f), 1},
        {Vector3f(1.5f, 7, -0.5f), 1000},  // nearest the corner c
    };
    for (const Case& k : cases)
        EXPECT_NEAR(PickDetailPolyHeight(mesh, 0, k.p), k.height, 2e-3f) << k.p.x << " " << k.p.z;
}

TEST(PickDetailPolyHeight, OverlappingTrianglesTheLaterOneWins)
{
    const std::array<Vector3f, 3> low = {Vector3f(0, 1, 0), Vector3f(0, 1, 2), Vector3f(2, 1, 0)};
    const std::array<Vector3f, 3> high = {Vector3f(0, 2, 0), Vector3f(0, 2, 2), Vector3f(2, 2, 0)};
    EXPECT_EQ(PickDetailPolyHeight(HandMesh({low, high}), 0, Vector3f(0.5f, 0, 0.5f)), 2.0f);
    EXPECT_EQ(PickDetailPolyHeight(HandMesh({high, low}), 0, Vector3f(0.5f, 0, 0.5f)), 1.0f);
    // A later triangle that only comes near does not replace a containing one.
    const std::array<Vector3f, 3> beside = {Vector3f(3, 9, 0), Vector3f(3, 9, 2), Vector3f(5, 9, 0)};
    EXPECT_EQ(PickDetailPolyHeight(HandMesh({low, beside}), 0, Vector3f(0.5f, 0, 0.5f)), 1.0f);
}

TEST(PickDetailPolyHeight, NoTriangleKeepsThePointsOwnHeight)
{
    DetailMesh empty = HandMesh({});
    EXPECT_EQ(PickDetailPolyHeight(empty, 0, Vector3f(1, 3.5f, 2)), 3.5f);

    // With a tree, a point whose query box misses every leaf.
    const std::vector<uint8_t> bytes = navtest::WriteNavTile(StripsTile({7}, 2.0f));
    DetailMesh mesh;
    BuildDetailMesh(mesh, bytes.data());
    ASSERT_GT(mesh.ranges[0].nodeCount, 0);
    EXPECT_EQ(PickDetailPolyHeight(mesh, 0, Vector3f(40, -6, 0)), -6.0f);
    // And one over a triangle takes its height (relative to the centre: the tile is flat at 2).
    EXPECT_EQ(PickDetailPolyHeight(mesh, 0, Vector3f(-1.2f, -6, 0.25f)), 0.0f);
}
}  // namespace detail_mesh_tests
