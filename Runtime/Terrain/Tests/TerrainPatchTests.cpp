// The patch tree of one terrain and camera: node counts, the level-of-detail marking with
// its stop level, the restriction of neighbouring levels (across terrains too), edge masks,
// and the patch index lists of all 16 edge masks.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Terrain/Rendering/PatchIndices.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace terrain_patch_tests
{
class TerrainPatchTest : public terraintest::TerrainFixture
{
protected:
    // A bumpy terrain, so that every patch has an error.
    TerrainData* Bumpy(int levels)
    {
        return MakeData(levels, [](int x, int z) { return ((x * 7919 + z * 104729) % 2001) - 1000; }, Vector3f(1, 600, 1));
    }

    // The finest drawn level, and the drawn patches by level.
    static int FinestDrawn(TerrainPatchRenderer& r)
    {
        int finest = 99;
        for (const TerrainPatchNode& node : r.GetNodes())
            if (node.state == TerrainPatchNode::kDrawn)
                finest = std::min(finest, (int)node.level);
        return finest;
    }

    // Every sample column covered by exactly one drawn patch: the drawn set tiles the grid.
    static void ExpectDrawnTiling(TerrainPatchRenderer& r)
    {
        const int side = 16 << r.GetLevels();
        std::vector<int> cover((size_t)side * side, 0);
        for (const TerrainPatchNode& node : r.GetNodes())
        {
            if (node.state != TerrainPatchNode::kDrawn)
                continue;
            const int span = 16 << node.level;
            for (int x = node.x * span; x < (node.x + 1) * span; ++x)
                for (int z = node.y * span; z < (node.y + 1) * span; ++z)
                    ++cover[(size_t)x * side + z];
        }
        for (int c : cover)
            ASSERT_EQ(c, 1);
    }

    // Drawn neighbours (same renderer) differ by at most one level.
    static void ExpectRestricted(TerrainPatchRenderer& r)
    {
        const int side = 16 << r.GetLevels();
        std::vector<int> level((size_t)side * side, -1);
        for (const TerrainPatchNode& node : r.GetNodes())
            if (node.state == TerrainPatchNode::kDrawn)
            {
                const int span = 16 << node.level;
                for (int x = node.x * span; x < (node.x + 1) * span; ++x)
                    for (int z = node.y * span; z < (node.y + 1) * span; ++z)
                        level[(size_t)x * side + z] = node.level;
            }
        for (int x = 0; x + 1 < side; ++x)
            for (int z = 0; z + 1 < side; ++z)
            {
                EXPECT_LE(abs(level[(size_t)x * side + z] - level[(size_t)(x + 1) * side + z]), 1);
                EXPECT_LE(abs(level[(size_t)x * side + z] - level[(size_t)x * side + z + 1]), 1);
            }
    }
};

TEST_F(TerrainPatchTest, ATreeHoldsEveryPatchOfEveryLevel)
{
    for (int levels : {0, 1, 2})
    {
        TerrainData* data = Bumpy(levels);
        TerrainPatchRenderer r(data->GetInstanceID(), Vector3f(10, 20, 30));
        ASSERT_EQ(r.GetNodes().size(), (size_t)(levels == 0 ? 1 : levels == 1 ? 5 : 21));
        const TerrainPatchNode& root = r.GetRoot();
        EXPECT_EQ(root.level, levels);
        const AABB local = data->GetHeightmap().GetPatchBounds(0, 0, levels);
        EXPECT_EQ(root.bounds.GetCenter(), local.GetCenter() + Vector3f(10, 20, 30));
        if (levels == 2)
        {
            const TerrainPatchNode* node = r.NodeAt(3, 2, 0);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->x, 3);
            EXPECT_EQ(node->y, 2);
            EXPECT_EQ(node->maxError, data->GetHeightmap().GetPrecomputedError(3, 2, 0));
            EXPECT_EQ(r.NodeAt(4, 0, 0), nullptr) << "outside, no neighbour";
        }
    }
}

TEST_F(TerrainPatchTest, TheMaximumLevelStopsTheSplit)
{
    TerrainData* data = Bumpy(3);
    struct Case
    {
        int maximumLOD, finest;
    } cases[] = {{1, 1}, {-1, 0}, {0, 0}, {9, 3}};
    for (const Case& c : cases)
    {
        TerrainPatchRenderer r(data->GetInstanceID(), Vector3f(0, 0, 0));
        // Right above the middle with a demanding pixel error: as fine as allowed.
        r.UpdateLevelOfDetail(Vector3f(64, 10, 64), 0.3f, 60.0f, 1080.0f, c.maximumLOD, 0.001f, 1000.0f);
        EXPECT_EQ(FinestDrawn(r), c.finest) << c.maximumLOD;
        ExpectDrawnTiling(r);
    }
}

TEST_F(TerrainPatchTest, ACameraInsideAPatchSplitsItToTheStopLevelWhateverItsError)
{
    // A flat terrain has no error anywhere; only the camera inside the bounds splits.
    TerrainData* data = MakeData(2, [](int, int) { return 0; });
    TerrainPatchRenderer r(data->GetInstanceID(), Vector3f(0, 0, 0));
    r.UpdateLevelOfDetail(Vector3f(8, 0, 8), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 1000.0f);
    EXPECT_EQ(r.NodeAt(0, 0, 0)->state, TerrainPatchNode::kDrawn);
    EXPECT_EQ(r.NodeAt(0, 0, 0)->flags & TerrainPatchNode::kWithinSplatDistance, TerrainPatchNode::kWithinSplatDistance);
    EXPECT_EQ(r.NodeAt(1, 1, 1)->state, TerrainPatchNode::kDrawn) << "far from the camera: coarse";
    EXPECT_EQ(r.GetRoot().state, TerrainPatchNode::kSplit);
    // Far away: the root alone, beyond the splat distance.
    r.UpdateLevelOfDetail(Vector3f(5000, 0, 5000), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 1000.0f);
    EXPECT_EQ(r.GetRoot().state, TerrainPatchNode::kDrawn);
    EXPECT_EQ(r.GetRoot().flags & TerrainPatchNode::kWithinSplatDistance, 0);
    EXPECT_EQ(r.NodeAt(0, 0, 0)->state, TerrainPatchNode::kHidden);
}

TEST_F(TerrainPatchTest, RestrictingLevelsLeavesNoStepOfTwo)
{
    // A flat terrain with the camera in one corner: level 0 there beside the level-2 rest.
    TerrainData* data = MakeData(3, [](int, int) { return 0; });
    TerrainPatchRenderer r(data->GetInstanceID(), Vector3f(0, 0, 0));
    r.UpdateLevelOfDetail(Vector3f(1, 0, 1), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 1000.0f);
    r.RestrictLevels();
    ExpectDrawnTiling(r);
    ExpectRestricted(r);
    // A drawn patch beside a hidden one: its full edge mask bit is clear on that side.
    const TerrainPatchNode* corner = r.NodeAt(0, 0, 0);
    ASSERT_EQ(corner->state, TerrainPatchNode::kDrawn);
    EXPECT_EQ(r.ComputeEdgeMask(*corner), 15) << "its neighbours are level 0 too";
    for (const TerrainPatchNode& node : r.GetNodes())
        if (node.state == TerrainPatchNode::kDrawn && node.level == 1 && node.x == 1 && node.y == 0)
            EXPECT_EQ(r.ComputeEdgeMask(node) & TerrainPatchRenderer::kEdgeLeft, TerrainPatchRenderer::kEdgeLeft);
}

TEST_F(TerrainPatchTest, ACoarsePatchOfTheNeighbourTerrainIsForcedToSplit)
{
    TerrainData* left = MakeData(2, [](int, int) { return 0; });
    TerrainData* right = MakeData(2, [](int, int) { return 0; });
    TerrainPatchRenderer a(left->GetInstanceID(), Vector3f(0, 0, 0));
    TerrainPatchRenderer b(right->GetInstanceID(), Vector3f(64, 0, 0));
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    // At the right edge of a: level 0 there; b alone would be drawn whole (level 2).
    const Vector3f camera(63, 0, 1);
    a.UpdateLevelOfDetail(camera, 0.3f, 60.0f, 1080.0f, 0, 5.0f, 1000.0f);
    TerrainPatchRenderer lone(right->GetInstanceID(), Vector3f(64, 0, 0));
    lone.UpdateLevelOfDetail(Vector3f(-1000, 0, 0), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 1000.0f);
    b.UpdateLevelOfDetail(Vector3f(-1000, 0, 0), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 1000.0f);
    ASSERT_EQ(b.GetRoot().state, TerrainPatchNode::kDrawn);
    a.RestrictLevels();
    b.RestrictLevels();
    EXPECT_EQ(b.GetRoot().state, TerrainPatchNode::kSplit) << "split across the border";
    EXPECT_EQ(b.NodeAt(0, 0, 1)->state, TerrainPatchNode::kDrawn);
    EXPECT_EQ(a.NodeAt(3, 0, 0)->state, TerrainPatchNode::kDrawn);
    ExpectDrawnTiling(b);
    // Across the border the same-level neighbour is found through the link.
    TerrainPatchRenderer* owner = nullptr;
    EXPECT_EQ(a.NodeAtWithOwner(4, 0, 0, &owner), b.NodeAt(0, 0, 0));
    EXPECT_EQ(owner, &b);
}

// [SECTION] Patch index lists
struct Triangle
{
    int v[3];
};

int Cross(int a, int b, int c)
{
    const int ax = a / 17, az = a % 17, bx = b / 17, bz = b % 17, cx = c / 17, cz = c % 17;
    return (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
}

TEST(PatchIndices, EveryMaskCoversEveryCellOnceWithOneWindingAsOneStrip)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        dynamic_array<uint32_t> list(kMemTempAlloc);
        BuildPatchTriangles(mask, list);
        const size_t triangles = list.size() / 3;
        if (mask == 15)
            EXPECT_EQ(triangles, 512u);
        if (mask == 0)
            EXPECT_EQ(triangles, 480u);
        // Coverage at quarter points of each cell: each point inside exactly one triangle.
        std::vector<int> hits(64 * 64, 0);
        int doubleArea = 0;
        for (size_t t = 0; t < triangles; ++t)
        {
            const int a = (int)list[3 * t], b = (int)list[3 * t + 1], c = (int)list[3 * t + 2];
            const int winding = Cross(a, b, c);
            ASSERT_LT(winding, 0) << "mask " << mask << " triangle " << t;
            doubleArea -= winding;
            for (int px = 0; px < 64; ++px)
                for (int pz = 0; pz < 64; ++pz)
                {
                    // Off every grid line and diagonal of the fans.
                    const double x = (px + 0.37) / 4.0, z = (pz + 0.61) / 4.0;
                    const auto side = [&](int p, int q) {
                        return ((q / 17) - (p / 17)) * (z - p % 17) - ((q % 17) - (p % 17)) * (x - p / 17);
                    };
                    if (side(a, b) < 0 && side(b, c) < 0 && side(c, a) < 0)
                        ++hits[(size_t)px * 64 + pz];
                }
        }
        EXPECT_EQ(doubleArea, 512) << "mask " << mask;
        int badPoints = 0;
        for (size_t p = 0; p < hits.size(); ++p)
            if (hits[p] != 1 && badPoints++ == 0)
                ADD_FAILURE() << "mask " << mask << ": point " << p / 64 << " " << p % 64 << " covered " << hits[p] << " times";
        EXPECT_EQ(badPoints, 0) << "mask " << mask;
        // A stitched edge uses none of its odd vertices.
        for (uint32_t v : list)
        {
            const int i = (int)v / 17, j = (int)v % 17;
            if ((mask & 1) == 0 && i == 0)
                EXPECT_EQ(j % 2, 0) << "mask " << mask;
            if ((mask & 2) == 0 && i == 16)
                EXPECT_EQ(j % 2, 0) << "mask " << mask;
            if ((mask & 4) == 0 && j == 16)
                EXPECT_EQ(i % 2, 0) << "mask " << mask;
            if ((mask & 8) == 0 && j == 0)
                EXPECT_EQ(i % 2, 0) << "mask " << mask;
        }
        // One strip that decodes to the same triangles, wound alike.
        const PatchIndexList strip = GetPatchIndices(mask);
        ASSERT_GT(strip.count, 0u) << "mask " << mask;
        dynamic_array<uint16_t> decoded(kMemTempAlloc);
        AppendTrianglesOfStrip(strip.indices, strip.count, decoded);
        const auto canonical = [](int a, int b, int c) {
            // Rotate so the smallest index leads: the winding stays.
            if (b < a && b < c)
                return std::make_tuple(b, c, a);
            if (c < a && c < b)
                return std::make_tuple(c, a, b);
            return std::make_tuple(a, b, c);
        };
        std::multiset<std::tuple<int, int, int>> expected, got;
        for (size_t t = 0; t < triangles; ++t)
            expected.insert(canonical((int)list[3 * t], (int)list[3 * t + 1], (int)list[3 * t + 2]));
        for (size_t t = 0; t + 2 < decoded.size(); t += 3)
            got.insert(canonical(decoded[t], decoded[t + 1], decoded[t + 2]));
        EXPECT_EQ(got, expected) << "mask " << mask;
    }
    EXPECT_EQ(GetPatchIndices(16).count, 0u);
    EXPECT_EQ(GetPatchIndices(-1).count, 0u);
}
}  // namespace terrain_patch_tests
