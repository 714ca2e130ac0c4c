// The tree renderer's billboard batches: the batch tree's splits, the nine sort directions
// and the re-ordered quads, near billboards far to near, meshes of leaves no longer drawn,
// the quads' layout, and the imposter strips.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace tree_billboard_tests
{
// Planes in front of everything.
struct OpenPlanes
{
    Plane planes[6] = {Plane(Vector3f(1, 0, 0), 1e9f),  Plane(Vector3f(-1, 0, 0), 1e9f), Plane(Vector3f(0, 1, 0), 1e9f),
                       Plane(Vector3f(0, -1, 0), 1e9f), Plane(Vector3f(0, 0, 1), 1e9f),  Plane(Vector3f(0, 0, -1), 1e9f)};
};

class TreeBillboardTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        // 16 x 16 cells of 4 units: 64 a side, 10 high.
        data = MakeData(0, [](int, int) { return 0; }, Vector3f(4, 10, 4));
        trees = &data->GetTreeDatabase();
        trees->GetTreePrototypes().resize(1);
        TreeDatabase::PreparedPrototype prototype;
        prototype.kind = TreeDatabase::kPrototypeMesh;
        prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        prototype.boundsHeight = 4.0f;
        prototype.top = 4.0f;
        prototype.billboardWidth = 1.9f;
        prototype.widthToHeightRatio = 0.475f;
        trees->GetPreparedPrototypes().push_back(prototype);
    }
    void AddTree(const Vector3f& position, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = width;
        tree.heightScale = height;
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        trees->GetInstances().push_back(tree);
    }
    static void Leaves(TreeBillboardNode* node, std::vector<TreeBillboardNode*>& out)
    {
        if (node == nullptr)
            return;
        if (node->IsLeaf())
            out.push_back(node);
        Leaves(node->positive, out);
        Leaves(node->other, out);
    }
    // The quads' slots in the order of the leaf mesh's index list.
    static std::vector<int> QuadOrder(const Mesh& mesh)
    {
        dynamic_array<int32_t> indices(kMemTempAlloc);
        mesh.GetIndices(indices, 0);
        std::vector<int> order;
        for (size_t k = 0; k + 5 < indices.size(); k += 6)
            order.push_back(indices[k] / 4);
        return order;
    }

    TerrainData* data = nullptr;
    TreeDatabase* trees = nullptr;
    OpenPlanes open;
};

TEST_F(TreeBillboardTest, LeavesHoldAtMost500AndOnePointStaysOneLeaf)
{
    for (int i = 0; i < 1200; ++i)
        AddTree(Vector3f((float)(i % 40) / 39.0f, 0, (float)(i / 40) / 29.0f));
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    std::vector<TreeBillboardNode*> leaves;
    Leaves(renderer.GetBillboardRoot(), leaves);
    ASSERT_GT(leaves.size(), 2u);
    std::vector<int> seen(1200, 0);
    for (TreeBillboardNode* leaf : leaves)
    {
        EXPECT_LE(leaf->instances.size(), 500u);
        for (uint64_t i : leaf->instances)
            ++seen[(size_t)i];
    }
    for (int count : seen)
        ASSERT_EQ(count, 1) << "every tree in exactly one leaf";

    trees->GetInstances().clear();
    for (int i = 0; i < 600; ++i)
        AddTree(Vector3f(0.5f, 0, 0.5f));
    TreeRenderer together(*trees, Vector3f(0, 0, 0));
    ASSERT_NE(together.GetBillboardRoot(), nullptr);
    EXPECT_TRUE(together.GetBillboardRoot()->IsLeaf());
    EXPECT_EQ(together.GetBillboardRoot()->instances.size(), 600u);
}

TEST_F(TreeBillboardTest, TheNineSortDirections)
{
    const Vector3f lo(0, 0, 0), hi(10, 5, 10);
    const struct { Vector3f camera; int direction; } cases[] = {
        {Vector3f(-1, 0, 11), 0}, {Vector3f(5, 0, 11), 1}, {Vector3f(11, 0, 11), 2}, {Vector3f(0, 0, 5), 3},
        {Vector3f(5, 0, 5), 4},   {Vector3f(11, 0, 5), 5}, {Vector3f(-1, 0, 0), 6},  {Vector3f(5, 0, -3), 7},
        {Vector3f(12, 0, 0), 8}};
    for (const auto& c : cases)
        EXPECT_EQ(GetBillboardSortDirection(c.camera, lo, hi), c.direction) << c.camera.x << ", " << c.camera.z;
    EXPECT_EQ(GetBillboardSortVector(0), Vector3f(-1, 0, 1));
    EXPECT_EQ(GetBillboardSortVector(4), Vector3f(0, 0, 0));
}

// A camera left of the leaf (x) and beyond it (z) sorts the quads by -x + z ascending; a
// re-traversal from the same region keeps the order; the leaf not drawn next frame loses
// its mesh.
TEST_F(TreeBillboardTest, AFarLeafIsSortedBackToFrontAndLosesItsMeshWhenNotDrawn)
{
    const Vector3f positions[4] = {Vector3f(0.6f, 0, 0.6f), Vector3f(0.9f, 0, 0.7f), Vector3f(0.7f, 0, 0.95f),
                                   Vector3f(0.8f, 0, 0.5f)};
    for (const Vector3f& p : positions)
        AddTree(p);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    TreeBillboardNode* leaf = renderer.GetBillboardRoot();
    ASSERT_TRUE(leaf != nullptr && leaf->IsLeaf());

    const Vector3f camera(-20, 5, 120);  // x below the box, z above it
    renderer.BeginBillboardFrame();
    renderer.TraverseBillboardTree(leaf, open.planes, camera, 10.0f * 10.0f, 1000.0f * 1000.0f);
    renderer.EndBillboardFrame();
    ASSERT_NE(leaf->billboardMesh, nullptr);
    EXPECT_EQ(leaf->currentSortDirection, 0);
    EXPECT_EQ(leaf->billboardMesh->GetVertexCount(), 16u);
    EXPECT_TRUE(renderer.GetMeshList().empty());
    // Keys -x + z: 0, -0.2, 0.25, -0.3.
    EXPECT_EQ(QuadOrder(*leaf->billboardMesh), (std::vector<int>{3, 1, 0, 2}));
    Mesh* first = leaf->billboardMesh;

    renderer.BeginBillboardFrame();
    renderer.TraverseBillboardTree(leaf, open.planes, camera + Vector3f(-1, 0, 1), 100.0f, 1e6f);
    renderer.EndBillboardFrame();
    EXPECT_EQ(leaf->billboardMesh, first) << "kept while drawn";

    // Beyond the tree distance: not drawn, its mesh goes.
    renderer.BeginBillboardFrame();
    renderer.TraverseBillboardTree(leaf, open.planes, camera, 100.0f, 50.0f * 50.0f);
    renderer.EndBillboardFrame();
    EXPECT_EQ(leaf->billboardMesh, nullptr);
    EXPECT_EQ(leaf->inUse, 0);
    EXPECT_TRUE(renderer.GetNodesInUse().empty());
}

// A leaf that reaches nearer than the fade end: trees nearer go to the mesh list, those
// beyond it to the near list far to near, those beyond the tree distance nowhere; every
// visited tree keeps its squared horizontal distance.
TEST_F(TreeBillboardTest, AStraddlingLeafSplitsItsTreesIntoMeshesAndNearBillboards)
{
    // x at 0, 8, 16, 24, 48 world units from a camera at the origin.
    for (float x : {0.0f, 0.125f, 0.25f, 0.375f, 0.75f})
        AddTree(Vector3f(x, 0, 0));
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    renderer.BeginBillboardFrame();
    renderer.TraverseBillboardTree(renderer.GetBillboardRoot(), open.planes, Vector3f(0, 3, 0), 10.0f * 10.0f, 30.0f * 30.0f);
    renderer.EndBillboardFrame();
    EXPECT_EQ(std::vector<uint64_t>(renderer.GetMeshList().begin(), renderer.GetMeshList().end()),
              (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(std::vector<uint64_t>(renderer.GetNearBillboards().begin(), renderer.GetNearBillboards().end()),
              (std::vector<uint64_t>{3, 2}))
        << "far to near";
    EXPECT_FLOAT_EQ(trees->GetInstances()[2].temporaryDistance, 256.0f);
    EXPECT_FLOAT_EQ(trees->GetInstances()[4].temporaryDistance, 48.0f * 48.0f);
}

// Near billboards far to near with ties in list order: trees in pairs at equal distances,
// then 400 at spread distances (one leaf, so the list order is the instance order) against
// a stable sort of them; a camera inside the leaf's box makes every tree reach.
TEST_F(TreeBillboardTest, NearBillboardsAreSortedFarToNearAndTiesKeepTheListOrder)
{
    // 16 units from the camera at the origin along x and along z, then 24.
    for (const Vector3f& p : {Vector3f(0.25f, 0, 0), Vector3f(0, 0, 0.25f), Vector3f(0.375f, 0, 0), Vector3f(0, 0, 0.375f)})
        AddTree(p);
    {
        TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
        renderer.BeginBillboardFrame();
        renderer.TraverseBillboardTree(renderer.GetBillboardRoot(), open.planes, Vector3f(0, 3, 0), 1.0f, 1e6f);
        renderer.EndBillboardFrame();
        EXPECT_EQ(std::vector<uint64_t>(renderer.GetNearBillboards().begin(), renderer.GetNearBillboards().end()),
                  (std::vector<uint64_t>{2, 3, 0, 1}));
    }
    trees->GetInstances().clear();
    uint32_t state = 12345;
    for (int i = 0; i < 400; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // A few repeated distances among many different ones.
        const float x = (float)(state >> 8 & 1023) / 1024.0f;
        AddTree(Vector3f(i % 7 == 0 ? 0.5f : x, 0, 0.5f));
    }
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    const Vector3f camera(20, 3, 32);
    renderer.BeginBillboardFrame();
    renderer.TraverseBillboardTree(renderer.GetBillboardRoot(), open.planes, camera, 0.0f, 1e6f);
    renderer.EndBillboardFrame();
    std::vector<uint64_t> expected(400);
    for (uint64_t i = 0; i < 400; ++i)
        expected[(size_t)i] = i;
    const TreeDatabase::InstanceList& instances = trees->GetInstances();
    std::stable_sort(expected.begin(), expected.end(), [&instances](uint64_t a, uint64_t b) {
        return instances[(size_t)a].temporaryDistance > instances[(size_t)b].temporaryDistance;
    });
    EXPECT_EQ(std::vector<uint64_t>(renderer.GetNearBillboards().begin(), renderer.GetNearBillboards().end()), expected);
}

// 20 000 near billboards: two meshes, 16250 quads (65000 vertices, a mesh's most) and the
// rest, every index within its mesh.
TEST_F(TreeBillboardTest, NearBillboardsBeyondTheIndexRangeDrawInSeveralMeshes)
{
    for (int i = 0; i < 20000; ++i)
        AddTree(Vector3f(0.5f, 0, 0.5f));
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    renderer.BeginBillboardFrame();
    // Half a unit from the trees, inside their leaf's box; the fade ends nearer.
    renderer.TraverseBillboardTree(renderer.GetBillboardRoot(), open.planes, Vector3f(32.5f, 1, 32), 0.1f, 1e4f);
    renderer.EndBillboardFrame();
    ASSERT_EQ(renderer.GetNearBillboards().size(), 20000u);
    ASSERT_EQ(renderer.BuildNearBillboardMeshes(), 2u);
    const uint32_t vertices[2] = {16250u * 4u, (20000u - 16250u) * 4u};
    for (int m = 0; m < 2; ++m)
    {
        const Mesh& mesh = *renderer.GetNearBillboardMeshes()[(size_t)m];
        EXPECT_EQ(mesh.GetVertexCount(), vertices[m]);
        dynamic_array<int32_t> indices(kMemTempAlloc);
        mesh.GetIndices(indices, 0);
        ASSERT_EQ(indices.size(), vertices[m] / 4 * 6);
        EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), (int32_t)vertices[m] - 1);
        Vector3f first;
        mesh.GetChannel(kShaderChannelVertex, VertexChannelFormatAndDimension{kChannelFormatFloat, 3}, &first, 1);
        EXPECT_EQ(first, Vector3f(32, 0, 32)) << "the positions were taken";
    }
    // Fewer the next frame: the first mesh is rewritten, the second kept for later.
    renderer.BeginBillboardFrame();
    renderer.TraverseBillboardTree(renderer.GetBillboardRoot(), open.planes, Vector3f(32.5f, 1, 32), 0.1f, 1e4f);
    renderer.EndBillboardFrame();
    EXPECT_EQ(renderer.BuildNearBillboardMeshes(), 2u);
    renderer.ReleaseBillboardMeshes();
    EXPECT_TRUE(renderer.GetNearBillboardMeshes().empty());
}

// One tree of width 2 and height 0.5 at the strip (0.1, 0, 0.3, 1): its quad's coordinates
// and the mesh bounds.
TEST_F(TreeBillboardTest, AQuadCarriesTheStripAndTheTreesSize)
{
    AddTree(Vector3f(0.5f, 0.1f, 0.25f), 2.0f, 0.5f);
    TreeRenderer renderer(*trees, Vector3f(1, 0, 0));
    ASSERT_EQ(renderer.GetImposterStrips().size(), 1u);
    const Vector4f strip = renderer.GetImposterStrips()[0];
    Mesh* mesh = Make<Mesh>();
    const uint64_t list[1] = {0};
    renderer.BuildBillboardMesh(*mesh, list, 1, true);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    Vector3f positions[4];
    mesh->GetPositions(positions);
    const Vector3f p(1 + 32, 1, 16);
    EXPECT_EQ(positions[3], p);
    Vector2f first[4], second[4];
    mesh->GetChannel(kShaderChannelTexCoord0, VertexChannelFormatAndDimension{kChannelFormatFloat, 2}, first, 4);
    mesh->GetChannel(kShaderChannelTexCoord1, VertexChannelFormatAndDimension{kChannelFormatFloat, 2}, second, 4);
    // h 4, top 4, w 1.9: m = 4, pad 0, r = 2 x 1.9 / 2, q = 2 x 4 / 2, bottom 0, top 0.5 x 4.
    EXPECT_FLOAT_EQ(first[0].x, strip.x);
    EXPECT_FLOAT_EQ(first[1].x, strip.x + strip.z);
    EXPECT_FLOAT_EQ(first[0].y, -4.0f);
    EXPECT_FLOAT_EQ(first[3].y, 4.0f);
    EXPECT_FLOAT_EQ(second[0].x, -1.9f);
    EXPECT_FLOAT_EQ(second[1].y, 0.0f);
    EXPECT_FLOAT_EQ(second[3].y, 2.0f);
    const AABB& bounds = mesh->GetBounds();
    EXPECT_NEAR(bounds.GetCenter().y, p.y + 0.5f * (4.0f - 2.0f), 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().x, 1.9f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().y, 1.0f, 1e-5f);
    dynamic_array<int32_t> indices(kMemTempAlloc);
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.end()), (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
}

// Ratios 0.5, 1 and 2: shares 129 + 257 + 257 = 643, width 512, strips of 128, 256 and 256
// parts of 643 each less two texels.
TEST_F(TreeBillboardTest, ImposterStripsShareTheAtlasByRatio)
{
    trees->GetPreparedPrototypes().resize(3);
    const float ratios[3] = {0.5f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
        trees->GetPreparedPrototypes()[(size_t)i].widthToHeightRatio = ratios[i];
    dynamic_array<Vector4f> strips(kMemTempAlloc);
    int width = 0;
    ComputeImposterStrips(*trees, strips, width);
    EXPECT_EQ(width, 512);
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_FLOAT_EQ(strips[0].x, 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(strips[0].z, 128.0f / 643.0f - 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(strips[1].x, 128.0f / 643.0f + 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(strips[2].z, 256.0f / 643.0f - 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(strips[2].w, 1.0f);

    // A mesh of no size (ratio 0 / 0) takes a square strip instead of spoiling the layout.
    trees->GetPreparedPrototypes()[0].widthToHeightRatio = NAN;
    ComputeImposterStrips(*trees, strips, width);
    EXPECT_EQ(width, 1024) << "3 x 257 = 771";
    EXPECT_FLOAT_EQ(strips[0].z, 256.0f / 771.0f - 2.0f / 1024.0f);
}
}  // namespace tree_billboard_tests
