// The height grid: its size from the level count, the patch hierarchy's errors, heights and
// bounds, the queries (across neighbours too), patch vertices, and the physics height field.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace heightmap_tests
{
using terraintest::RecordingPhysics;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own. Make and
// MakeData come from TerrainFixture.
class HeightmapTest : public terraintest::TerrainFixture
{
};

TEST_F(HeightmapTest, TheLevelCountDecidesTheGridAndThePatchCount)
{
    struct Case
    {
        // A side has 16 * 2^levels + 1 samples, and each finer level has four times the patches of
        // the one above it. For three levels that is 16 * 8 + 1 = 129 samples and 64 + 16 + 4 + 1
        // = 85 patches.
        int levels, width, patches;
    } cases[] = {{0, 17, 1}, {1, 33, 5}, {2, 65, 21}, {3, 129, 85}};
    for (const Case& c : cases)
    {
        TerrainData* data = Make<TerrainData>();
        Heightmap& map = data->GetHeightmap();
        // The stored 3 x 3 size fits none of the cases, so the sizes expected below can come from
        // the level count alone.
        map.SetStoredSize(3, 3, c.levels);
        map.CheckConsistency();
        EXPECT_EQ(map.GetWidth(), c.width) << c.levels;
        EXPECT_EQ(map.GetHeight(), c.width) << c.levels;
        EXPECT_EQ(map.GetHeights().size(), (size_t)c.width * c.width) << c.levels;
        EXPECT_EQ(Heightmap::GetTotalPatchCount(c.levels), c.patches);
        EXPECT_EQ(map.GetPrecomputedErrors().size(), (size_t)c.patches) << c.levels;
        // Two floats per patch, the minimum at 2 * index and the maximum at 2 * index + 1.
        EXPECT_EQ(map.GetMinMaxPatchHeights().size(), 2 * (size_t)c.patches) << c.levels;
        // The last patch of the coarsest level is the last index.
        EXPECT_EQ(map.GetPatchIndex(0, 0, c.levels), c.patches - 1) << c.levels;
    }
}

TEST_F(HeightmapTest, LevelCountsOutOfRangeBecomeZeroWithTheError)
{
    // A negative count, a large one and a moderate one all fall back to level 0, whose side is 16
    // * 1 + 1 = 17 samples.
    for (int levels : {25, -1, 12})
    {
        serializetest::LogCapture log;
        TerrainData* data = Make<TerrainData>();
        data->GetHeightmap().SetStoredSize(0, 0, levels);
        data->GetHeightmap().CheckConsistency();
        EXPECT_EQ(data->GetHeightmap().GetLevels(), 0);
        EXPECT_EQ(data->GetHeightmap().GetWidth(), 17);
        // Setting the size and checking it must together give one message, not one each. The
        // message quotes the rejected count, although the map holds 0 by then.
        ASSERT_EQ(log.entries.size(), 1u) << levels;
        EXPECT_EQ(log.entries[0].message, "Heightmap level count " + std::to_string(levels) + " is out of range.");
    }
}

TEST_F(HeightmapTest, AGridOfTheWrongSizeBecomesZerosAndPatchArraysOfTheRightSizeStay)
{
    TerrainData* data = Make<TerrainData>();
    Heightmap& map = data->GetHeightmap();
    // One level needs 33 samples a side, so a 17 x 17 grid is the wrong size for it.
    map.SetStoredSize(17, 17, 1);
    map.GetHeightsForWriting().resize(17 * 17, 500, true);
    // One level has 4 + 1 = 5 patches, so 5 errors and 10 bounds are the right sizes. The non-zero
    // fill shows later whether the arrays were kept or computed again.
    map.GetPrecomputedErrorsForWriting().resize(5, 0.5f, true);
    map.GetMinMaxPatchHeightsForWriting().resize(10, 0.25f, true);
    // The capture begins just before the check, because replacing the grid has to be silent.
    serializetest::LogCapture log;
    map.CheckConsistency();
    EXPECT_TRUE(log.entries.empty());
    ASSERT_EQ(map.GetHeights().size(), 33u * 33u);
    for (int16_t sample : map.GetHeights())
        ASSERT_EQ(sample, 0);
    // The grid is all zeros by now, so a recomputation would have given 0 here. The 0.5 shows that
    // the array's size alone decides whether it is kept.
    EXPECT_EQ(map.GetPrecomputedErrors()[4], 0.5f) << "arrays of N and 2N entries are kept";
    EXPECT_EQ(map.GetMinMaxPatchHeights()[9], 0.25f);

    // Four errors are one short of five. One wrong array is enough to have both recomputed: the
    // bounds still had their ten entries, yet their 0.25 turns into 0 as well.
    map.GetPrecomputedErrorsForWriting().resize(4, 0.5f, true);
    map.CheckConsistency();
    EXPECT_EQ(map.GetPrecomputedErrors().size(), 5u);
    EXPECT_EQ(map.GetPrecomputedErrors()[4], 0.0f) << "a wrong size recomputes";
    EXPECT_EQ(map.GetMinMaxPatchHeights()[9], 0.0f);
}

TEST_F(HeightmapTest, AFlatGridHasNoErrorAndThinBounds)
{
    // The three scale components all differ, so a mixed-up axis would show in the bounds below.
    TerrainData* data = MakeData(3, [](int, int) { return 0; }, Vector3f(2, 100, 3));
    const Heightmap& map = data->GetHeightmap();
    for (float error : map.GetPrecomputedErrors())
        EXPECT_EQ(error, 0.0f);
    for (float height : map.GetMinMaxPatchHeights())
        EXPECT_EQ(height, 0.0f);
    // A flat patch still gets a small vertical extent instead of a box of zero height.
    for (int level = 0; level <= 3; ++level)
        for (int px = 0; px < map.GetPatchCountPerSide(level); ++px)
            EXPECT_EQ(map.GetPatchBounds(px, 0, level).GetExtent().y, 0.0001f);
    // The level 3 patch spans the whole grid of 128 cells: 128 * 2 = 256 units in x and 128 * 3 =
    // 384 in z. Centre and extent are half of each, 128 and 192.
    const AABB coarse = map.GetPatchBounds(0, 0, 3);
    EXPECT_EQ(coarse.GetCenter(), Vector3f(128, 0, 192));
    EXPECT_EQ(coarse.GetExtent(), Vector3f(128, 0.0001f, 192));
    // A level 2 patch is 64 cells wide. Patch 1 in x runs from cell 64 to 128, which is 128 to 256
    // units (centre 192, extent 64); z runs from 0 to 192 units (centre 96, extent 96).
    EXPECT_EQ(map.GetPatchBounds(1, 0, 2), AABB(Vector3f(192, 0, 96), Vector3f(64, 0.0001f, 96)));
}

TEST_F(HeightmapTest, ARaisedOddSampleIsTheCoarseErrorOnly)
{
    // Sample (3, 5) lies between the level-1 vertices of patch (0, 0).
    TerrainData* data = MakeData(1, [](int x, int z) { return x == 3 && z == 5 ? 1000 : 0; }, Vector3f(1, 10, 1));
    const Heightmap& map = data->GetHeightmap();
    // A level 0 patch uses every sample as a vertex, so its surface meets the raised one exactly.
    // Level 1 uses every second sample, and its surface passes at height 0 below the odd position
    // (3, 5).
    EXPECT_EQ(map.GetPrecomputedErrors()[(size_t)map.GetPatchIndex(0, 0, 0)], 0.0f);
    EXPECT_FLOAT_EQ(map.GetPrecomputedErrors()[(size_t)map.GetPatchIndex(0, 0, 1)], 1000.0f / 32766.0f);
    // The stored error is a fraction of the height scale; the accessor multiplies it by the
    // scale's y, here 10.
    EXPECT_FLOAT_EQ(map.GetPrecomputedError(0, 0, 1), 10.0f * 1000.0f / 32766.0f) << "in world units";
    // Min/max: the raised patch and its parent.
    const dynamic_array<float>& minMax = map.GetMinMaxPatchHeights();
    EXPECT_FLOAT_EQ(minMax[2 * (size_t)map.GetPatchIndex(0, 0, 0) + 1], 1000.0f / 32766.0f);
    // Patch (1, 1) begins at sample (16, 16), so the raised sample does not reach its bounds.
    EXPECT_EQ(minMax[2 * (size_t)map.GetPatchIndex(1, 1, 0) + 1], 0.0f);
    EXPECT_FLOAT_EQ(minMax[2 * (size_t)map.GetPatchIndex(0, 0, 1) + 1], 1000.0f / 32766.0f);
    const AABB bounds = map.GetPatchBounds(0, 0, 0);
    // Heights run from 0 to 10 * 1000 / 32766, so centre and extent are both half of that, hence
    // the factor 5.
    EXPECT_FLOAT_EQ(bounds.GetCenter().y, 5.0f * 1000.0f / 32766.0f);
    EXPECT_FLOAT_EQ(bounds.GetExtent().y, 5.0f * 1000.0f / 32766.0f);
}

// The coarse error of a bumpy grid against a direct per-sample evaluation of the bilinear
// cell, and a partial recomputation against a whole one.
TEST_F(HeightmapTest, ErrorsMatchADirectEvaluationAndPartialRecomputationsAgree)
{
    // Gives repeatable, uneven heights from -1000 to 1000, as x and z are not negative here.
    const auto bumpy = [](int x, int z) { return (x * 7919 + z * 104729 + x * z * 31) % 2001 - 1000; };
    TerrainData* data = MakeData(2, bumpy);
    const Heightmap& map = data->GetHeightmap();
    for (int level = 1; level <= 2; ++level)
    {
        // s is the distance in samples between two vertices of the level, and span is the patch's
        // side in samples. At level 2 they are 4 and 64.
        const int s = 1 << level, span = 16 * s;
        for (int pz = 0; pz < map.GetPatchCountPerSide(level); ++pz)
            for (int px = 0; px < map.GetPatchCountPerSide(level); ++px)
            {
                double largest = 0;
                // Both loops include the far edge, since neighbouring patches share their border
                // samples.
                for (int x = span * px; x <= span * (px + 1); ++x)
                    for (int z = span * pz; z <= span * (pz + 1); ++z)
                    {
                        // The limit of 15 puts the far edge into the last cell instead of one past
                        // it. At level 2, offset 64 would give cell 16; with the limit it is cell
                        // 15, which starts at 60, and tx becomes 1.
                        const int cx = std::min((x - span * px) / s, 15), cz = std::min((z - span * pz) / s, 15);
                        const int x0 = span * px + cx * s, z0 = span * pz + cz * s;
                        const double tx = (double)(x - x0) / s, tz = (double)(z - z0) / s;
                        const double surface = (1 - tx) * (1 - tz) * bumpy(x0, z0) + tx * (1 - tz) * bumpy(x0 + s, z0) +
                                               (1 - tx) * tz * bumpy(x0, z0 + s) + tx * tz * bumpy(x0 + s, z0 + s);
                        largest = std::max(largest, fabs(surface - bumpy(x, z)));
                    }
                EXPECT_NEAR(map.GetPrecomputedErrors()[(size_t)map.GetPatchIndex(px, pz, level)], largest / 32766.0, 1e-6)
                    << level << " " << px << " " << pz;
            }
    }

    TerrainData* other = MakeData(2, bumpy);
    Heightmap& changed = other->GetHeightmap();
    // Samples are stored with x as the slow index, x * width + z, so this is sample (20, 40). The
    // value 3000 lies outside the range of bumpy, so the bounds around it have to change.
    changed.GetHeightsForWriting()[(size_t)20 * 65 + 40] = 3000;
    changed.RecomputePatches(20, 40, 1, 1);
    // The partial results are copied first, because the recomputation of the whole grid writes
    // into the same arrays.
    const std::vector<float> partial(changed.GetMinMaxPatchHeights().begin(), changed.GetMinMaxPatchHeights().end());
    const std::vector<float> partialErrors(changed.GetPrecomputedErrors().begin(), changed.GetPrecomputedErrors().end());
    changed.RecomputePatches(0, 0, 65, 65);
    EXPECT_EQ(partial, std::vector<float>(changed.GetMinMaxPatchHeights().begin(), changed.GetMinMaxPatchHeights().end()));
    EXPECT_EQ(partialErrors, std::vector<float>(changed.GetPrecomputedErrors().begin(), changed.GetPrecomputedErrors().end()));
}

TEST_F(HeightmapTest, InterpolatedHeightsFollowTheCellsDiagonal)
{
    // Corners of cell (0, 0): h00 0, h10 3000, h01 6000, h11 12000 samples; scale y 32766.
    TerrainData* data = MakeData(0, [](int x, int z) { return x * 3000 + z * 6000 + (x > 0 && z > 0 ? 3000 : 0) * x * z; },
                                 Vector3f(1, 32766, 1));
    // A step in u or v is one sixteenth, as level 0 has 16 cells a side. On the diagonal's
    // midpoint the expected height is 3000 + 3000 = 6000, halfway from h00 to h11, where a
    // bilinear cell would give (0 + 3000 + 6000 + 12000) / 4 = 5250.
    const Heightmap& map = data->GetHeightmap();
    const float step = 1.0f / 16.0f;
    struct Case
    {
        const char* name;
        float u, v, expected;
    } cases[] = {
        {"first sample", 0, 0, 0},
        {"last sample", 1, 1, (float)map.GetHeight(16, 16)},
        {"tx > tz: h00 + tx (h10 - h00) + tz (h11 - h10)", 0.75f * step, 0.25f * step, 0.75f * 3000 + 0.25f * 9000},
        {"tx = tz takes the h01 branch", 0.5f * step, 0.5f * step, 0.5f * 6000 + 0.5f * 6000},
        {"tx < tz", 0.25f * step, 0.75f * step, 0.75f * 6000 + 0.25f * 6000},
        {"outside [0, 1]: the border", -0.5f * step, 0, 0},
        {"beyond 1: the border", 2, 1, (float)map.GetHeight(16, 16)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(map.GetInterpolatedHeight(c.u, c.v), c.expected, 1e-2) << c.name;
    // NaN fails every ordered comparison, so a plain range test does not catch it. The query must
    // still return 0, which is also the height of the first sample.
    EXPECT_EQ(map.GetInterpolatedHeight(NAN, NAN), 0.0f);
}

TEST_F(HeightmapTest, NeighboursAnswerOutsideTheGrid)
{
    // Each height spells out its grid and position, as base + 100 * x + z. A wrong result
    // therefore shows which sample was read.
    TerrainData* left = MakeData(0, [](int x, int z) { return 100 * x + z; }, Vector3f(1, 32766, 1));
    TerrainData* self = MakeData(0, [](int x, int z) { return 5000 + 100 * x + z; }, Vector3f(1, 32766, 1));
    TerrainData* above = MakeData(0, [](int x, int z) { return 9000 + 100 * x + z; }, Vector3f(1, 32766, 1));
    // The links name the terrain data by instance ID. Self has a link to the left only, and the
    // upper grid can be reached only through the left one.
    HeightmapNeighbors leftLinks, selfLinks, aboveLinks;
    leftLinks.terrainData = left->GetInstanceID();
    selfLinks.terrainData = self->GetInstanceID();
    aboveLinks.terrainData = above->GetInstanceID();
    selfLinks.sides[HeightmapNeighbors::kLeft] = &leftLinks;
    leftLinks.sides[HeightmapNeighbors::kTop] = &aboveLinks;
    const Heightmap& map = self->GetHeightmap();
    // The neighbour's last column, 16, is the same border as self's column 0. One step to the left
    // of 0 is therefore column 15, not 16.
    EXPECT_FLOAT_EQ(map.GetHeightWithNeighbors(-1, 4, &selfLinks), 100 * 15 + 4) << "the neighbour's m_Width - 2";
    EXPECT_FLOAT_EQ(map.GetHeightWithNeighbors(-1, 4, nullptr), 5000 + 4) << "without one, sample 0";
    // x = -2 becomes 16 - 2 = 14 in the left grid, and z = 17 becomes 17 - 16 = 1 in the one above
    // it, which gives 9000 + 1400 + 1 = 10401.
    EXPECT_FLOAT_EQ(map.GetHeightWithNeighbors(-2, 17, &selfLinks), 9000 + 100 * 14 + 1) << "diagonal through the x neighbour";
    EXPECT_FLOAT_EQ(map.GetHeightWithNeighbors(20, 3, &selfLinks), 5000 + 1600 + 3) << "no +x neighbour: clamped";
    // The link objects stay in place and just the data goes away. The ID then finds nothing, and
    // the query falls back to the clamped sample (0, 4).
    DeleteObjectInternal(left);
    EXPECT_FLOAT_EQ(map.GetHeightWithNeighbors(-1, 4, &selfLinks), 5000 + 4) << "a neighbour whose data is gone is not used";
}

TEST_F(HeightmapTest, ASlopeGivesItsSobelNormal)
{
    for (float k : {0.0f, 0.5f, 2.0f})
    {
        // World height k per world unit along x, x spacing 2: at height scale 32766 a sample
        // is its world height.
        TerrainData* data = MakeData(0, [k](int x, int) { return (int)(k * 2.0f * x); }, Vector3f(2, 32766, 3));
        const Heightmap& map = data->GetHeightmap();
        // The plane y = kx has the normal (-k, 1, 0) divided by this length. For k = 2 that is
        // about (-0.894, 0.447, 0).
        const float length = sqrtf(k * k + 1);
        // On an even slope all three ways must agree. The chosen points lie inside the grid, away
        // from the clamping at its borders.
        for (const Vector3f& n : {map.CalculateNormalSobel(5, 7), map.CalculateNormalWithNeighbors(5, 7, nullptr),
                                  map.GetInterpolatedNormal(0.3f, 0.6f)})
        {
            EXPECT_NEAR(n.x, -k / length, 1e-3) << k;
            EXPECT_NEAR(n.y, 1 / length, 1e-3) << k;
            EXPECT_NEAR(n.z, 0, 1e-6) << k;
        }
    }
}

TEST_F(HeightmapTest, PatchVerticesAreTheSamplesOfTheirLevel)
{
    TerrainData* data = MakeData(1, [](int x, int z) { return x * 33 + z; }, Vector3f(2, 32766, 3));
    const Heightmap& map = data->GetHeightmap();
    // The padding makes the position stride 16 bytes, while normals and UVs are packed at 12 and
    // 8. This shows that each stream follows its own stride.
    struct Vertex
    {
        float position[3];
        float pad;
    };
    std::vector<Vertex> vertices(17 * 17);
    std::vector<float> normals(17 * 17 * 3), uvs(17 * 17 * 2);
    std::vector<float> plain(17 * 17 * 3);
    map.FillPatchVerticesNormalsUVs(vertices.data(), sizeof(Vertex), normals.data(), 12, uvs.data(), 8, 0, 0, 1, nullptr);
    map.FillPatchVertices(plain.data(), 12, 0, 0, 1);
    // Vertex i * 17 + j is sample (2i, 2j).
    const int i = 3, j = 5;
    const Vertex& v = vertices[i * 17 + j];
    // Vertex (3, 5) is sample (6, 10): x = 6 * 2 = 12, height = 6 * 33 + 10 = 208 and z = 10 * 3 =
    // 30.
    EXPECT_EQ(v.position[0], 2.0f * 2 * i);
    EXPECT_EQ(v.position[1], (float)(2 * i * 33 + 2 * j));
    EXPECT_EQ(v.position[2], 2.0f * 3 * j);
    EXPECT_EQ(plain[(i * 17 + j) * 3 + 1], v.position[1]);
    // UVs run over the whole terrain's 32 cells and not over the patch's 16 vertex steps, so these
    // are 6 / 32 and 10 / 32.
    EXPECT_FLOAT_EQ(uvs[(i * 17 + j) * 2], 2.0f * i / 32.0f);
    EXPECT_FLOAT_EQ(uvs[(i * 17 + j) * 2 + 1], 2.0f * j / 32.0f);
    const Vector3f n = map.CalculateNormalWithNeighbors(2 * i, 2 * j, nullptr);
    EXPECT_EQ(normals[(i * 17 + j) * 3], n.x);
    EXPECT_EQ(map.GetSize(), Vector3f(64, 32766, 96));
}

// [SECTION] Physics
TEST_F(HeightmapTest, TheHeightFieldCarriesEverySampleWithTheTessellationBit)
{
    // The recorder has to exist before the data awakes, since it notes the height field made by
    // then.
    RecordingPhysics physics;
    TerrainData* data = MakeData(0, [](int x, int z) { return x == 1 && z == 2 ? -3 : x * 17 + z; });
    data->GetHeightmap().SetThickness(2.5f);
    data->AwakeAfterLoad(0);
    ASSERT_EQ(physics.made.size(), 1u);
    const RecordingPhysics::Description& d = physics.made[0];
    EXPECT_EQ(d.rows, 17u);
    EXPECT_EQ(d.columns, 17u);
    EXPECT_EQ(d.stride, 4u);
    // The thickness is handed to physics with its sign reversed.
    EXPECT_EQ(d.thickness, -2.5f);
    EXPECT_EQ(d.convexEdgeThreshold, 4.0f);
    EXPECT_EQ(d.flags, 0);
    ASSERT_EQ(d.words.size(), 289u);
    // -3 in 16 bits is 0xFFFD. The upper half holds nothing but the added bit, so the sign must
    // not spread into it when the sample is widened.
    EXPECT_EQ(d.words[1 * 17 + 2], 0xFFFDu | 0x00800000u) << "the sample's 16 bits unchanged";
    EXPECT_EQ(d.words[5 * 17 + 4], (uint32_t)(5 * 17 + 4) | 0x00800000u);
    ASSERT_NE(data->GetHeightmap().GetPhysicsHeightField(), nullptr);

    data->GetHeightmap().RecreatePhysicsHeightField();
    EXPECT_EQ(physics.released, 1) << "the old one goes first";
    DeleteObjectInternal(data);
    // One release came from the recreation; the second is the current field, freed along with its
    // data.
    EXPECT_EQ(physics.released, 2);
}

TEST_F(HeightmapTest, WithoutPhysicsThereIsNoHeightFieldAndNoMessage)
{
    // The test means something only if no earlier test has left a physics interface behind.
    ASSERT_EQ(GetIPhysics(), nullptr);
    serializetest::LogCapture log;
    TerrainData* data = MakeData(0, [](int, int) { return 1; });
    data->AwakeAfterLoad(0);
    EXPECT_EQ(data->GetHeightmap().GetPhysicsHeightField(), nullptr);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(HeightmapTest, SamplesThatCannotBeAllocatedAreReported)
{
    RecordingPhysics physics;
    TerrainData* data = MakeData(0, [](int, int) { return 1; });
    data->AwakeAfterLoad(0);
    ASSERT_NE(data->GetHeightmap().GetPhysicsHeightField(), nullptr);
    // A stored size far beyond memory: 4 TiB of sample words.
    data->GetHeightmap().SetStoredSize(1 << 20, 1 << 20, 0);
    serializetest::LogCapture log;
    data->GetHeightmap().RecreatePhysicsHeightField();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Insufficient memory for allocating terrain physics data of 4398046511104 bytes");
    // The release comes before the allocation, so a failure leaves no height field at all, and
    // callers must accept null.
    EXPECT_EQ(data->GetHeightmap().GetPhysicsHeightField(), nullptr) << "the old one is already released";
    EXPECT_EQ(physics.released, 1);
    EXPECT_EQ(physics.made.size(), 1u);
    // Puts back the size that matches the real samples before anything else works on the data.
    data->GetHeightmap().SetStoredSize(17, 17, 0);
}

TEST_F(HeightmapTest, DestructionUnlinksTheColliders)
{
    TerrainData* data = MakeData(0, [](int, int) { return 0; });
    // Bare list nodes stand for the colliders, as unlinking touches nothing but the nodes.
    ListNode<TerrainCollider> first, second;
    data->GetHeightmap().GetColliders().push_back(first);
    data->GetHeightmap().GetColliders().push_back(second);
    DeleteObjectInternal(data);
    // The list head is destroyed with the data. A node that still pointed into it would reach
    // freed memory when its collider unlinks later.
    EXPECT_FALSE(first.IsInList());
    EXPECT_EQ(first.GetPrev(), nullptr);
    EXPECT_EQ(first.GetNext(), nullptr);
    EXPECT_FALSE(second.RemoveFromList()) << "the collider's own unlink finds nothing";
}
}  // namespace heightmap_tests
