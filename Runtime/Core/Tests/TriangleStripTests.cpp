// Radix sorter, chunked index array, triangle adjacency and the strip builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

#include "Runtime/Core/Geometry/ChunkedIndexArray.h"
#include "Runtime/Core/Geometry/RadixSorter.h"
#include "Runtime/Core/Geometry/TriangleAdjacency.h"
#include "Runtime/Core/Geometry/TriangleStripBuilder.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"

namespace triangle_strip_tests
{

namespace
{
// ---------------------------------------------------------------------------------------
// RadixSorter

std::vector<uint32_t> StableOrder(const std::vector<uint32_t>& keys, std::vector<uint32_t> order)
{
    // Keys compare as signed, so 0x80000000 comes first and 0x7FFFFFFF last. Equal keys keep the
    // sequence they have in the order passed in, which makes this the reference for stability too.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return int32_t(keys[a]) < int32_t(keys[b]); });
    return order;
}

// Returns a copy, so one test can still compare these ranks after the same sorter has sorted
// again.
std::vector<uint32_t> Ranks(const RadixSorter& sorter, size_t count)
{
    return std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + count);
}

TEST(RadixSorterTests, SortsSignedKeysStably)
{
    MathTestRandom rnd(41);
    for (uint32_t count : {1u, 2u, 7u, 300u, 5000u})
    {
        std::vector<uint32_t> keys(count);
        for (uint32_t& k : keys)
        {
            // Few distinct values (so stability matters), both signs, and bytes that differ
            // only high up.
            const uint32_t pick = rnd.Next() % 6;
            // Half of the picks give the smallest signed value, the largest, or -1. The rest give
            // 0 to 8 moved into one of the four bytes, such as 8 << 24 = 0x08000000, so each byte
            // position gets to decide some comparisons.
            k = pick == 0 ? 0x80000000u : pick == 1 ? 0x7FFFFFFFu : pick == 2 ? 0xFFFFFFFFu : (rnd.Next() % 9) << (8 * (rnd.Next() % 4));
        }
        RadixSorter sorter;
        ASSERT_TRUE(sorter.Sort(keys.data(), count));
        std::vector<uint32_t> identity(count);
        std::iota(identity.begin(), identity.end(), 0u);
        EXPECT_EQ(Ranks(sorter, count), StableOrder(keys, identity)) << count;
    }
}

TEST(RadixSorterTests, SuccessiveSortsComposeLastKeyMostSignificant)
{
    MathTestRandom rnd(42);
    const uint32_t count = 1000;
    std::vector<uint32_t> minor(count), major(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        minor[i] = rnd.Next() % 50;
        major[i] = rnd.Next() % 7;
    }
    RadixSorter sorter;
    // The less significant key goes first: the second Sort starts from the ranks this one leaves
    // and only reorders where the major keys differ.
    ASSERT_TRUE(sorter.Sort(minor.data(), count));
    ASSERT_TRUE(sorter.Sort(major.data(), count));
    const std::vector<uint32_t> ranks = Ranks(sorter, count);
    for (uint32_t i = 1; i < count; ++i)
    {
        const uint32_t a = ranks[i - 1], b = ranks[i];
        // Neighbouring ranks must strictly increase by major key, then minor key, then original
        // index. The index decides the last tie because the first sort began from the identity. A
        // rank that appeared twice in a row would fail as well, since a < b is then false.
        ASSERT_TRUE(major[a] < major[b] || (major[a] == major[b] && (minor[a] < minor[b] || (minor[a] == minor[b] && a < b))))
            << i;
    }

    // Keys already in order under the ranks leave them as they are, even where the keys
    // alone would allow another order.
    std::vector<uint32_t> flat(count, 5u);
    ASSERT_TRUE(sorter.Sort(flat.data(), count));
    EXPECT_EQ(Ranks(sorter, count), ranks);

    // A different count starts again from the identity.
    ASSERT_TRUE(sorter.Sort(flat.data(), count - 1));
    // With all keys equal the result is simply the order the sort started from. Ranks kept from
    // the 1000-key sorts would include index 999, which is out of range for 999 keys.
    std::vector<uint32_t> identity(count - 1);
    std::iota(identity.begin(), identity.end(), 0u);
    EXPECT_EQ(Ranks(sorter, count - 1), identity);
}

// ---------------------------------------------------------------------------------------
// ChunkedIndexArray

TEST(ChunkedIndexArrayTests, CollapseKeepsOrderAcrossBlocks)
{
    ChunkedIndexArray array;
    EXPECT_EQ(array.Collapse(), nullptr);
    // 1024 values fill the first block; the next ones spill into 2048- and 4096-value blocks.
    const uint32_t count = 1024 + 2048 + 100;
    // 3172 values, so the last 100 land in the third block. Each value differs from its own index,
    // so a slot filled with its position or with a neighbour's value shows up.
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_TRUE(array.PushBack(i * 3 + 1));
    ASSERT_EQ(array.size(), count);
    const uint32_t* values = array.Collapse();
    ASSERT_NE(values, nullptr);
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(values[i], i * 3 + 1) << i;

    // Appending after a collapse, then collapsing again.
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(array.PushBack(7777 + i));
    values = array.Collapse();
    ASSERT_EQ(array.size(), count + 10);
    // Index 3171 still holds 3171 * 3 + 1 = 9514 from the first round, and index 3181 holds the
    // last appended value, 7777 + 9 = 7786.
    EXPECT_EQ(values[count - 1], (count - 1) * 3 + 1);
    EXPECT_EQ(values[count + 9], 7786u);

    array.Clear();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.Collapse(), nullptr);
}

// ---------------------------------------------------------------------------------------
// TriangleAdjacency

TEST(TriangleAdjacencyTests, SharedEdgesLinkBothWays)
{
    // (0,1,2) and (2,1,3) share 1-2: edge 2 of the first, edge 0 of the second.
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    TriangleAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(2, nullptr, indices));
    const AdjacentTriangle& a = adjacency.GetTriangle(0);
    const AdjacentTriangle& b = adjacency.GetTriangle(1);
    EXPECT_EQ(a.links[0], kNoAdjacentTriangle);
    EXPECT_EQ(a.links[1], kNoAdjacentTriangle);
    // A link packs the neighbour's triangle index in the low 30 bits and the neighbour's edge
    // number in the top two. Edge 0 joins vertices 0 and 1, edge 1 joins 0 and 2, edge 2 joins 1
    // and 2. Here triangle 1 is met at its edge 0, giving 1; the link back names triangle 0 at its
    // edge 2, giving 0x80000000.
    EXPECT_EQ(a.links[2], 1u | (0u << 30));
    EXPECT_EQ(b.links[0], 0u | (2u << 30));
    EXPECT_EQ(b.links[1], kNoAdjacentTriangle);
    EXPECT_EQ(b.links[2], kNoAdjacentTriangle);
}

TEST(TriangleAdjacencyTests, SixteenBitIndicesWinWhenBothAreGiven)
{
    // The two arrays disagree on purpose. The 16-bit triangles share edge 0-1 and the second ends
    // in vertex 3; the 32-bit ones share no vertex and the second ends in 6.
    const uint16_t indices16[6] = {0, 1, 2, 1, 0, 3};
    const uint32_t indices32[6] = {0, 1, 2, 4, 5, 6};
    TriangleAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(2, indices16, indices32));
    EXPECT_EQ(adjacency.GetTriangle(1).vertices[2], 3u);
    EXPECT_EQ(adjacency.GetTriangle(0).links[0], 1u | (0u << 30));
}

TEST(TriangleAdjacencyTests, ThreeTrianglesOnOneEdgeFail)
{
    // All three triangles use edge 0-1, but a link has room for one neighbour only. Init must
    // refuse the mesh and leave no triangles behind.
    const uint32_t indices[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    TriangleAdjacency adjacency;
    EXPECT_FALSE(adjacency.Init(3, nullptr, indices));
    EXPECT_EQ(adjacency.GetTriangleCount(), 0u);
}

// ---------------------------------------------------------------------------------------
// TriangleStripBuilder

using Strip = std::vector<uint32_t>;
using Triangle = std::array<uint32_t, 3>;

// Returns false when either Init or Compute refuses the input, and then leaves out untouched. The
// indices are copied into out because the builder is local to this call.
bool BuildStrip(const std::vector<uint32_t>& indices, Strip& out)
{
    TriangleStripBuilder builder;
    TriangleStripInput input{static_cast<uint32_t>(indices.size() / 3), nullptr, indices.data()};
    if (!builder.Init(input))
        return false;
    StripResult result{};
    if (!builder.Compute(result))
        return false;
    // An EXPECT rather than an ASSERT, since a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(result.stripCount, 1u);
    out.assign(result.stripIndices, result.stripIndices + result.stripLengths[0]);
    return true;
}

// Rotated so the smallest index comes first: the same triangle with the same winding.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // (9,5,2) and (5,2,9) both become (2,9,5), while the reversed (2,5,9) stays different, so a
    // flipped triangle is not taken for the original. The smallest index is sure to come first
    // only if all three differ.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::map<Triangle, int> TrianglesOfList(const std::vector<uint32_t>& indices)
{
    // Counts each triangle, so a repeated one must be repeated in the strip too. Degenerate
    // triangles are not filtered here, unlike in TrianglesOfStrip, so this suits only meshes
    // without them.
    std::map<Triangle, int> set;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        ++set[Canonical(indices[i], indices[i + 1], indices[i + 2])];
    return set;
}

// Odd strip triangles have their first two indices swapped; degenerate ones are dropped.
std::map<Triangle, int> TrianglesOfStrip(const Strip& strip)
{
    std::map<Triangle, int> set;
    for (size_t i = 0; i + 2 < strip.size(); ++i)
    {
        uint32_t a = strip[i], b = strip[i + 1];
        const uint32_t c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        // Parity follows the position in the strip, and skipped degenerate triangles count towards
        // it. For the strip 4,3,2,1, position 0 gives (4,3,2) as it stands, and position 1 gives
        // (3,2,1), swapped to (2,3,1), which is the triangle (1,2,3).
        if (i & 1)
            std::swap(a, b);
        ++set[Canonical(a, b, c)];
    }
    return set;
}

TEST(TriangleStripTests, SingleTriangleKeepsItsWinding)
{
    Strip strip;
    ASSERT_TRUE(BuildStrip({10, 11, 12}, strip));
    EXPECT_EQ(strip, (Strip{12, 10, 11}));
}

TEST(TriangleStripTests, TwoNeighboursBecomeFourIndices)
{
    const uint32_t a = 1, b = 2, c = 3, d = 4;
    Strip strip;
    ASSERT_TRUE(BuildStrip({a, b, c, c, b, d}, strip));
    EXPECT_EQ(strip, (Strip{d, c, b, a}));
}

TEST(TriangleStripTests, SeparateTrianglesJoinWithAnEvenBridge)
{
    const uint32_t a = 0, b = 1, c = 2, d = 3, e = 4, f = 5;
    Strip strip;
    ASSERT_TRUE(BuildStrip({a, b, c, d, e, f}, strip));
    // The bridge repeats b once and f twice more, so (f,d,e) starts at position 6 and keeps its
    // winding. With one f fewer it would start at position 5, where the odd swap would turn it
    // over.
    EXPECT_EQ(strip, (Strip{c, a, b, b, f, f, f, d, e}));
}

TEST(TriangleStripTests, NeighbourWoundTheOtherWayEndsTheStrip)
{
    // (a,b,c) and (b,c,d) both run b -> c: they cannot share a strip.
    const uint32_t a = 0, b = 1, c = 2, d = 3;
    Strip strip;
    ASSERT_TRUE(BuildStrip({a, b, c, b, c, d}, strip));
    EXPECT_EQ(strip, (Strip{c, a, b, b, d, d, d, b, c}));
    EXPECT_EQ(TrianglesOfStrip(strip), TrianglesOfList({a, b, c, b, c, d}));
}

TEST(TriangleStripTests, InitFailuresAndComputeBeforeInit)
{
    TriangleStripBuilder builder;
    StripResult result{};
    EXPECT_FALSE(builder.Compute(result));

    const uint32_t nonManifold[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(builder.Init(TriangleStripInput{3, nullptr, nonManifold}));
    // A failed Init must not leave a half-built mesh that Compute would accept.
    EXPECT_FALSE(builder.Compute(result));

    // A good Init after a failed one works, and Reset forgets it again.
    const uint16_t good[3] = {0, 1, 2};
    ASSERT_TRUE(builder.Init(TriangleStripInput{1, good, nullptr}));
    ASSERT_TRUE(builder.Compute(result));
    EXPECT_EQ(result.stripLengths[0], 3u);
    builder.Reset();
    EXPECT_FALSE(builder.Compute(result));

    // No triangles: one empty strip.
    ASSERT_TRUE(builder.Init(TriangleStripInput{0, nullptr, nullptr}));
    ASSERT_TRUE(builder.Compute(result));
    EXPECT_EQ(result.stripCount, 1u);
    EXPECT_EQ(result.stripLengths[0], 0u);
}

// A grid of quads, each split along a random diagonal, wound consistently. Holes are cut
// by dropping triangles (the mesh stays manifold), vertices are renumbered and the
// triangles shuffled and rotated.
std::vector<uint32_t> RandomManifoldGrid(MathTestRandom& rnd, int width, int height, bool closedTube)
{
    // In a tube the row number wraps, so row height is row 0 again and the two ends share
    // vertices. With width 2 and height 3, vertex(1, 3) is 1 in a tube and 10 in an open sheet,
    // where the modulo changes nothing.
    auto vertex = [&](int x, int y) { return uint32_t((y % (closedTube ? height : height + 1)) * (width + 1) + x); };
    std::vector<uint32_t> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v00 = vertex(x, y), v10 = vertex(x + 1, y), v01 = vertex(x, y + 1), v11 = vertex(x + 1, y + 1);
            const bool diagonal = rnd.Next() & 1;
            // Both splits run their shared diagonal in opposite directions in the two triangles,
            // which is what lets neighbours continue one strip: v11 -> v00 then v00 -> v11, or v10
            // -> v01 then v01 -> v10.
            const uint32_t tris[2][3] = {{v00, v10, diagonal ? v11 : v01}, {diagonal ? v00 : v10, v11, v01}};
            for (const auto& t : tris)
            {
                if (!closedTube && rnd.Next() % 10 == 0)
                    continue;
                indices.insert(indices.end(), t, t + 3);
            }
        }

    const uint32_t vertexCount = uint32_t((width + 1) * (height + 1));
    std::vector<uint32_t> renumber(vertexCount);
    std::iota(renumber.begin(), renumber.end(), 0u);
    for (uint32_t i = vertexCount - 1; i > 0; --i)
        std::swap(renumber[i], renumber[rnd.Next() % (i + 1)]);

    const size_t triangleCount = indices.size() / 3;
    std::vector<uint32_t> order(triangleCount);
    std::iota(order.begin(), order.end(), 0u);
    // Counting down from triangleCount and using i - 1 keeps the unsigned index from wrapping when
    // every triangle was dropped.
    for (size_t i = triangleCount; i > 1; --i)
        std::swap(order[i - 1], order[rnd.Next() % i]);
    std::vector<uint32_t> shuffled;
    for (uint32_t t : order)
    {
        // Rotation changes which vertex comes first but not the winding, so Canonical still maps
        // the triangle to the same key.
        const int rotate = rnd.Next() % 3;
        for (int k = 0; k < 3; ++k)
            shuffled.push_back(renumber[indices[t * 3 + (k + rotate) % 3]]);
    }
    return shuffled;
}

TEST(TriangleStripTests, RandomManifoldMeshesRoundTrip)
{
    MathTestRandom rnd(43);
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        // A tube needs three rows at least, or its rows would share edges twice over.
        const bool tube = iteration % 3 == 0;
        const std::vector<uint32_t> mesh = RandomManifoldGrid(rnd, 2 + rnd.Next() % 20, 3 + rnd.Next() % 20, tube);
        Strip strip;
        ASSERT_TRUE(BuildStrip(mesh, strip)) << iteration;
        const std::map<Triangle, int> expected = TrianglesOfList(mesh);
        ASSERT_EQ(TrianglesOfStrip(strip), expected) << iteration;
        // Checks the generator itself: a mesh holding a triangle twice would not be the manifold
        // input this test means to cover.
        for (const auto& entry : expected)
            ASSERT_EQ(entry.second, 1);
    }
}

TEST(TriangleStripTests, IndexSoupsEitherFailOrRoundTrip)
{
    // Few vertices: degenerate, repeated and reversed triangles, and edges shared too often.
    MathTestRandom rnd(46);
    int built = 0;
    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        const uint32_t vertexCount = 3 + rnd.Next() % 6;
        std::vector<uint32_t> mesh;
        const int triangles = 1 + rnd.Next() % 8;
        for (int i = 0; i < 3 * triangles; ++i)
            mesh.push_back(rnd.Next() % vertexCount);
        Strip strip;
        // A refusal is a valid outcome here, for instance when an edge is shared too often. What
        // does get built must be exact.
        if (!BuildStrip(mesh, strip))
            continue;
        ++built;
        std::map<Triangle, int> expected;
        // Leaves out the degenerate triangles that TrianglesOfStrip also drops, but keeps the
        // count of repeated ones.
        for (size_t i = 0; i < mesh.size(); i += 3)
            if (mesh[i] != mesh[i + 1] && mesh[i + 1] != mesh[i + 2] && mesh[i] != mesh[i + 2])
                ++expected[Canonical(mesh[i], mesh[i + 1], mesh[i + 2])];
        ASSERT_EQ(TrianglesOfStrip(strip), expected) << iteration;
    }
    // Without this floor the test would pass even if every one of the 3000 soups were refused.
    EXPECT_GT(built, 300);
}

TEST(TriangleStripTests, FullGridGivesLongStrips)
{
    MathTestRandom rnd(45);
    const std::vector<uint32_t> mesh = RandomManifoldGrid(rnd, 32, 32, true);
    Strip strip;
    ASSERT_TRUE(BuildStrip(mesh, strip));
    // A tube drops no triangles, so this is 32 * 32 * 2 = 2048 and the strip must stay below 4096
    // indices.
    const size_t triangles = mesh.size() / 3;
    ASSERT_EQ(TrianglesOfStrip(strip).size(), triangles);
    // A strip costs one index per triangle plus the bridges between strips; a strip per
    // triangle would cost six.
    EXPECT_LT(strip.size(), triangles * 2);
}

TEST(TriangleStripTests, SixteenBitInputGivesTheSameStrip)
{
    MathTestRandom rnd(44);
    const std::vector<uint32_t> mesh = RandomManifoldGrid(rnd, 12, 9, false);
    Strip wide;
    ASSERT_TRUE(BuildStrip(mesh, wide));
    // Nothing is lost in narrowing: the grid has 13 * 10 vertices, so the largest index is 129.
    const std::vector<uint16_t> narrow(mesh.begin(), mesh.end());
    TriangleStripBuilder builder;
    ASSERT_TRUE(builder.Init(TriangleStripInput{uint32_t(narrow.size() / 3), narrow.data(), nullptr}));
    StripResult result{};
    ASSERT_TRUE(builder.Compute(result));
    // Compares index by index, so the two input widths must give the same strip and not merely the
    // same set of triangles.
    EXPECT_EQ(Strip(result.stripIndices, result.stripIndices + result.stripLengths[0]), wide);
}
}  // namespace

}  // namespace triangle_strip_tests
