/*
 * Tests WeldVertexPositions, which merges equal positions in place, rewrites the triangle indices
 * to match and fills a remap from old vertex to new. Its result tells whether anything was merged.
 * Small hand-written meshes pin down the order of kept vertices, NaN handling and the refusal of
 * bad indices. The last test compares random meshes with a plain quadratic search that serves as
 * the reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Geometry/WeldVertex.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace weld_vertex_tests
{

namespace
{
const Vector3f kA(1, 2, 3), kB(4, 5, 6), kC(-1, 0.5f, 2);
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Owns the three arrays that one weld call edits. The remap starts empty, so whatever it holds
// afterwards was written by the call or put there by the test.
struct WeldFixture
{
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> indices;
    dynamic_array<int> remap;

    WeldFixture(std::initializer_list<Vector3f> p, std::initializer_list<uint16_t> i)
    {
        for (const Vector3f& v : p)
            positions.push_back(v);
        for (uint16_t v : i)
            indices.push_back(v);
    }
    // Copies into standard vectors, which the test macros can compare with a literal list and
    // print on failure.
    std::vector<uint16_t> Indices() const { return std::vector<uint16_t>(indices.begin(), indices.end()); }
    std::vector<int> Remap() const { return std::vector<int>(remap.begin(), remap.end()); }
};

// Bitwise, so NaN positions compare as themselves.
bool SamePositions(const dynamic_array<Vector3f>& actual, const std::vector<Vector3f>& expected)
{
    // The size test comes first so that memcmp never reads past the actual array, and the empty
    // case skips memcmp, whose pointers must not be null even for zero bytes.
    return actual.size() == expected.size() &&
           (expected.empty() || std::memcmp(actual.data(), expected.data(), expected.size() * sizeof(Vector3f)) == 0);
}

TEST(WeldVertexTests, DuplicateIsMergedIntoTheFirst)
{
    WeldFixture f({kA, kB, kA}, {0, 1, 2});
    EXPECT_TRUE(WeldVertexPositions(f.positions, f.indices, f.remap));
    EXPECT_TRUE(SamePositions(f.positions, {kA, kB}));
    EXPECT_EQ(f.Indices(), (std::vector<uint16_t>{0, 1, 0}));
    EXPECT_EQ(f.Remap(), (std::vector<int>{0, 1, 0}));
}

TEST(WeldVertexTests, KeptVerticesAreCompactedInFirstSeenOrder)
{
    // Old vertices 0, 1 and 3 are the first B, A and C and become 0, 1 and 2. The reversed indices
    // then map through the remap: 5 to 2, 4 to 1, 3 to 2, 2 to 0, 1 to 1, 0 to 0.
    WeldFixture f({kB, kA, kB, kC, kA, kC}, {5, 4, 3, 2, 1, 0});
    EXPECT_TRUE(WeldVertexPositions(f.positions, f.indices, f.remap));
    EXPECT_TRUE(SamePositions(f.positions, {kB, kA, kC}));
    EXPECT_EQ(f.Remap(), (std::vector<int>{0, 1, 0, 2, 1, 2}));
    EXPECT_EQ(f.Indices(), (std::vector<uint16_t>{2, 1, 2, 0, 1, 0}));
}

TEST(WeldVertexTests, NaNPositionsAreAlwaysKept)
{
    const Vector3f n(kNaN, 0, 0);
    // NaN is unequal to itself, so two vertices with identical bits still count as different and
    // nothing merges.
    WeldFixture onlyNaN({n, n}, {0, 1, 1});
    EXPECT_FALSE(WeldVertexPositions(onlyNaN.positions, onlyNaN.indices, onlyNaN.remap));
    EXPECT_TRUE(SamePositions(onlyNaN.positions, {n, n}));

    // Only the second kA goes away: index 3 becomes 1, while both NaN vertices keep their own
    // places.
    WeldFixture mixed({n, kA, n, kA}, {0, 1, 2, 3});
    EXPECT_TRUE(WeldVertexPositions(mixed.positions, mixed.indices, mixed.remap));
    EXPECT_TRUE(SamePositions(mixed.positions, {n, kA, n}));
    EXPECT_EQ(mixed.Indices(), (std::vector<uint16_t>{0, 1, 2, 1}));
}

TEST(WeldVertexTests, NoDuplicatesTouchesNothing)
{
    WeldFixture f({kA, kB, kC}, {2, 1, 0});
    EXPECT_FALSE(WeldVertexPositions(f.positions, f.indices, f.remap));
    EXPECT_TRUE(SamePositions(f.positions, {kA, kB, kC}));
    EXPECT_EQ(f.Indices(), (std::vector<uint16_t>{2, 1, 0}));
    // Without a merge the remap is still filled, as the identity.
    EXPECT_EQ(f.Remap(), (std::vector<int>{0, 1, 2}));

    WeldFixture empty({}, {});
    EXPECT_FALSE(WeldVertexPositions(empty.positions, empty.indices, empty.remap));
}

TEST(WeldVertexTests, IndexOutOfRangeTouchesNothing)
{
    // Welding would merge here, but index 3 names no vertex.
    WeldFixture f({kA, kB, kA}, {0, 1, 3});
    // A marker that shows the remap is left alone too: the range check has to finish before any of
    // the three arrays is written.
    f.remap.push_back(-9);
    threads_test::LogCapture log;
    EXPECT_FALSE(WeldVertexPositions(f.positions, f.indices, f.remap));
    EXPECT_TRUE(SamePositions(f.positions, {kA, kB, kA}));
    EXPECT_EQ(f.Indices(), (std::vector<uint16_t>{0, 1, 3}));
    EXPECT_EQ(f.Remap(), (std::vector<int>{-9}));
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(WeldVertexTests, RandomMeshesMatchBruteForce)
{
    MathTestRandom rnd(51);
    for (int iteration = 0; iteration < 50; ++iteration)
    {
        // Positions drawn from a small pool, so many repeat; some pool entries differ from
        // others in one component only.
        std::vector<Vector3f> pool;
        const int poolSize = 1 + rnd.Next() % 40;
        // Entry 0 has no predecessor to borrow x and y from, hence the test of i first.
        for (int i = 0; i < poolSize; ++i)
            pool.push_back(i > 0 && (rnd.Next() & 1) ? Vector3f(pool[i - 1].x, pool[i - 1].y, rnd.Range(-1, 1))
                                                     : Vector3f(rnd.Range(-1, 1), rnd.Range(-1, 1), rnd.Range(-1, 1)));
        const int vertexCount = 1 + rnd.Next() % 300;
        WeldFixture f({}, {});
        std::vector<Vector3f> original;
        for (int i = 0; i < vertexCount; ++i)
        {
            original.push_back(pool[rnd.Next() % poolSize]);
            f.positions.push_back(original.back());
        }
        std::vector<uint16_t> originalIndices;
        for (int i = 0; i < 3 * vertexCount; ++i)
        {
            // A vertex count of at most 300 keeps each index well inside 16 bits.
            originalIndices.push_back(uint16_t(rnd.Next() % vertexCount));
            f.indices.push_back(originalIndices.back());
        }

        // The reference result: each position takes the number of the first equal one already
        // kept, or is appended. For B, A, B this gives kept {B, A} and remap 0, 1, 0.
        std::vector<Vector3f> kept;
        std::vector<int> expectedRemap;
        for (const Vector3f& p : original)
        {
            int found = -1;
            for (size_t k = 0; k < kept.size() && found < 0; ++k)
                if (kept[k] == p)
                    found = int(k);
            if (found < 0)
            {
                found = int(kept.size());
                kept.push_back(p);
            }
            expectedRemap.push_back(found);
        }

        const bool merged = WeldVertexPositions(f.positions, f.indices, f.remap);
        // A merge happened exactly when fewer positions were kept than came in.
        ASSERT_EQ(merged, kept.size() < original.size()) << iteration;
        EXPECT_EQ(f.Remap(), expectedRemap) << iteration;
        EXPECT_TRUE(SamePositions(f.positions, merged ? kept : original)) << iteration;
        // Each index must name the new place of the vertex it named before, so the saved originals
        // are looked up in the expected remap; without a merge they must be unchanged.
        for (size_t i = 0; i < originalIndices.size(); ++i)
            ASSERT_EQ(f.indices[i], merged ? expectedRemap[originalIndices[i]] : originalIndices[i]) << iteration;
    }
}
}  // namespace

}  // namespace weld_vertex_tests
