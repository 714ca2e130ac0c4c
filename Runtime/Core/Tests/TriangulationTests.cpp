// Cleaned outlines, triangulation of all outlines and their bounds. The tessellator's
// triangle order is its own, so triangles are compared as sets or by what they cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Tests/SpriteOutlineTestSupport.h"

namespace triangulation_tests
{

using outline_test::Raster;

namespace
{
    using Points = std::vector<Vector2f>;

    // Appends one outline and fills it at once. The image size is square and 100 by default; a
    // test whose coordinates go beyond that, such as the saw-tooth one, passes a larger size.
    void Add(SpriteOutlineGenerator& generator, const Points& points, char kind, int size = 100)
    {
        SpriteOutline& outline = generator.AddOutline();
        outline.SetPoints(points.data(), points.size(), kind);
        outline.SetImageSize(size, size);
    }

    // Reversing the corners flips the winding. With non-zero winding, a reversed square inside a
    // normal one sums to 1 - 1 = 0 there, which is what leaves the hole open.
    Points Square(float x0, float y0, float x1, float y1, bool clockwise = false)
    {
        Points p = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        if (clockwise)
            std::reverse(p.begin(), p.end());
        return p;
    }

    struct Mesh
    {
        dynamic_array<Vector2f> vertices;
        dynamic_array<uint16_t> indices;

        size_t TriangleCount() const { return indices.size() / 3; }
        std::array<Vector2f, 3> Triangle(size_t t) const
        {
            return {vertices[indices[3 * t]], vertices[indices[3 * t + 1]], vertices[indices[3 * t + 2]]};
        }

        // How many triangles contain p (edges included).
        int Cover(const Vector2f& p) const
        {
            // A point on an edge shared by two triangles counts twice, so a check for exactly 1
            // needs sample points that lie on no edge.
            int count = 0;
            for (size_t t = 0; t < TriangleCount(); ++t)
            {
                const std::array<Vector2f, 3> v = Triangle(t);
                // Cross product of the edge a to b with a to p: its sign tells on which side of
                // the edge p lies, and 0 means on the line through it.
                auto side = [&](const Vector2f& a, const Vector2f& b) {
                    return double(b.x - a.x) * (p.y - a.y) - double(b.y - a.y) * (p.x - a.x);
                };
                // Without this test a flat triangle would count for points on its own line,
                // because all three sides are then 0 and pass the check below.
                if (double(v[1].x - v[0].x) * (v[2].y - v[0].y) == double(v[1].y - v[0].y) * (v[2].x - v[0].x))
                    continue;  // a triangle without area covers nothing
                const double s0 = side(v[0], v[1]), s1 = side(v[1], v[2]), s2 = side(v[2], v[0]);
                // Both sign patterns are accepted, so the result does not depend on the winding of
                // the triangles.
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                    ++count;
            }
            return count;
        }

        double Area() const
        {
            // Each triangle adds its absolute area, so opposite windings cannot cancel and
            // overlapping triangles are counted twice. A sum equal to the expected area therefore
            // also speaks against overlaps.
            double area = 0.0;
            for (size_t t = 0; t < TriangleCount(); ++t)
            {
                const std::array<Vector2f, 3> v = Triangle(t);
                area += std::fabs(double(v[1].x - v[0].x) * (v[2].y - v[0].y) - double(v[1].y - v[0].y) * (v[2].x - v[0].x)) * 0.5;
            }
            return area;
        }
    };

    Mesh Triangulate(const SpriteOutlineGenerator& generator, bool round = false)
    {
        Mesh mesh;
        generator.Triangulate(mesh.vertices, mesh.indices, round);
        return mesh;
    }

    // Indices refer to vertices in the order of their first use; no two vertices are
    // within the merge distance of each other.
    void ExpectIndexRules(const Mesh& mesh)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        int next = 0;
        for (uint16_t index : mesh.indices)
        {
            // An index may repeat an earlier vertex or be the next new one: 0, 1, 2, 1, 3 passes,
            // while 0, 2 fails because 2 is above the expected 1.
            ASSERT_LE(int(index), next);
            if (index == next)
                ++next;
        }
        // After the loop, next is the number of distinct indices, so a vertex that no triangle
        // uses shows up as a difference here.
        EXPECT_EQ(size_t(next), mesh.vertices.size());
        // Two vertices clash only if both coordinates are close; sharing just x or just y is fine.
        // The pair loop is quadratic, about 2.1 billion pairs for 65535 vertices, so it suits
        // small meshes only.
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
            for (size_t j = i + 1; j < mesh.vertices.size(); ++j)
                EXPECT_FALSE(std::fabs(mesh.vertices[i].x - mesh.vertices[j].x) <= 1e-5f &&
                             std::fabs(mesh.vertices[i].y - mesh.vertices[j].y) <= 1e-5f)
                    << i << " and " << j;
    }
}  // namespace

TEST(SpriteOutlineClean, NearlyCollinearPointsGo)
{
    struct Case
    {
        Points in;
        Points out;
    };
    // The first two cases bracket the tolerance: a middle point 0.00005 off the line goes, one
    // 0.0002 off stays. The first also shows that cleaning may leave fewer than three points.
    const Case cases[] = {
        {{{0, 0}, {5, 0.00005f}, {10, 0}}, {{0, 0}, {10, 0}}},
        {{{0, 0}, {5, 0.0002f}, {10, 0}}, {{0, 0}, {5, 0.0002f}, {10, 0}}},
        // A run of collinear points goes at once.
        {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 6}, {0, 6}}, {{0, 0}, {6, 0}, {6, 6}, {0, 6}}},
        // The first point on the closing edge, then the last one.
        {{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases)
    {
        SpriteOutlineGenerator generator;
        Add(generator, c.in, kOutlineIsland);
        dynamic_array<Vector2f> clean;
        generator.GetCleanOutline(0, clean);
        // The comparison is exact and ordered: surviving points keep their input values and
        // sequence, and if the first point goes, the outline starts at the next survivor.
        EXPECT_EQ(Points(clean.begin(), clean.end()), c.out) << "case with " << c.in.size() << " points";
    }
}

TEST(SpriteOutlineTriangulate, NoOutlinesLeavesTheOutputsAlone)
{
    SpriteOutlineGenerator generator;
    Mesh mesh;
    // The index 7 refers to no vertex; both entries only serve to show that the call neither
    // clears nor appends.
    mesh.vertices.push_back(Vector2f(1, 2));
    mesh.indices.push_back(7);
    generator.Triangulate(mesh.vertices, mesh.indices, true);
    EXPECT_EQ(mesh.vertices.size(), 1u);
    EXPECT_EQ(mesh.indices.size(), 1u);

    // When there is nothing to measure, GetBounds returns false and must leave the caller's
    // rectangle as it was.
    Rectf bounds(1, 2, 3, 4);
    EXPECT_FALSE(generator.GetBounds(bounds));
    EXPECT_EQ(bounds, Rectf(1, 2, 3, 4));
}

TEST(SpriteOutlineTriangulate, OneTriangleComesBackAsItself)
{
    SpriteOutlineGenerator generator;
    const Points triangle = {{0, 0}, {8, 1}, {3, 7}};
    Add(generator, triangle, kOutlineIsland);
    Mesh mesh = Triangulate(generator);
    ASSERT_EQ(mesh.TriangleCount(), 1u);
    ExpectIndexRules(mesh);
    const std::array<Vector2f, 3> t = mesh.Triangle(0);
    // Sets ignore which corner comes first and the winding, but the coordinates must match
    // exactly, since rounding is off.
    std::set<std::pair<float, float>> got, expected;
    for (const Vector2f& p : t)
        got.insert({p.x, p.y});
    for (const Vector2f& p : triangle)
        expected.insert({p.x, p.y});
    EXPECT_EQ(got, expected);
}

TEST(SpriteOutlineTriangulate, SquareWithSquareHoleIsEightTrianglesOverEightVertices)
{
    SpriteOutlineGenerator generator;
    Add(generator, Square(0, 0, 10, 10), kOutlineIsland);
    Add(generator, Square(3, 3, 7, 7, true), kOutlineHole);
    Mesh mesh = Triangulate(generator);
    EXPECT_EQ(mesh.vertices.size(), 8u);
    // A polygon with n vertices in all and h holes splits into n + 2h - 2 triangles: 8 + 2 - 2 =
    // 8.
    EXPECT_EQ(mesh.TriangleCount(), 8u);
    ExpectIndexRules(mesh);
    EXPECT_NEAR(mesh.Area(), 100.0 - 16.0, 1e-9);
    // Off-edge sample points: every one in the ring is covered exactly once, none in the hole.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const Vector2f p(x + 0.31f, y + 0.73f);
            // Whole-number tests are enough because the offsets stay below 1: x = 6 samples 6.31,
            // inside the hole, and x = 7 samples 7.31, outside it.
            const bool inHole = x >= 3 && x < 7 && y >= 3 && y < 7;
            EXPECT_EQ(mesh.Cover(p), inHole ? 0 : 1) << x << "," << y;
        }

    Rectf bounds;
    ASSERT_TRUE(generator.GetBounds(bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 10, 10));
}

TEST(SpriteOutlineTriangulate, SeparateIslandsAndOverlapsUnderNonZeroWinding)
{
    SpriteOutlineGenerator generator;
    Add(generator, Square(0, 0, 4, 4), kOutlineIsland);
    Add(generator, Square(10, 0, 14, 4), kOutlineIsland);
    // Two overlapping islands: the tessellator adds the crossing points.
    Add(generator, Square(20, 0, 26, 6), kOutlineIsland);
    Add(generator, Square(23, 3, 29, 9), kOutlineIsland);
    Mesh mesh = Triangulate(generator);
    ExpectIndexRules(mesh);
    // The last two squares share the area from (23, 3) to (26, 6), which is 3 * 3 = 9 and must be
    // counted once, so it is subtracted from their sum.
    EXPECT_NEAR(mesh.Area(), 16.0 + 16.0 + 36.0 + 36.0 - 9.0, 1e-4);
    // The outlines cross at (26, 3) and (23, 6). The corners (26, 6) and (23, 3) lie inside the
    // union but remain vertices, giving 18 in total.
    EXPECT_EQ(mesh.vertices.size(), 4u + 4u + 8u + 2u);  // corners plus two crossings
    // The winding number is 2 here. Non-zero winding fills the spot once, whereas triangulating
    // each island by itself would cover it twice.
    EXPECT_EQ(mesh.Cover(Vector2f(24.31f, 4.73f)), 1);  // the overlap, once
    EXPECT_EQ(mesh.Cover(Vector2f(7.31f, 2.73f)), 0);
}

TEST(SpriteOutlineTriangulate, RoundingAndMergingOfCloseVertices)
{
    SpriteOutlineGenerator generator;
    // The coordinates round both ways: 9.6 goes up to 10, 0.49 down to 0, and -0.4 becomes
    // floor(0.1) = 0.
    Add(generator, {{0.2f, 0.3f}, {9.6f, -0.4f}, {10.4f, 9.5f}, {0.49f, 10.2f}}, kOutlineIsland);
    // A second island whose corner is within 1e-5 of the first one's: one shared vertex.
    Add(generator, {{10.4f + 4e-6f, 9.5f - 4e-6f}, {20, 10}, {15, 20}}, kOutlineIsland);

    Mesh exact = Triangulate(generator, false);
    ExpectIndexRules(exact);
    // Four and three corners with one shared make 4 + 3 - 1 = 6.
    EXPECT_EQ(exact.vertices.size(), 6u);

    Mesh rounded = Triangulate(generator, true);
    // Must stop on a mismatch, because the loop below indexes both meshes with the same i.
    ASSERT_EQ(rounded.vertices.size(), exact.vertices.size());
    for (size_t i = 0; i < rounded.vertices.size(); ++i)
    {
        // The expected value comes from the unrounded mesh, so it does not matter which of the two
        // merged corners was kept. Halves round upwards, also below zero: -0.5 gives 0.
        EXPECT_EQ(rounded.vertices[i].x, std::floor(exact.vertices[i].x + 0.5f));
        EXPECT_EQ(rounded.vertices[i].y, std::floor(exact.vertices[i].y + 0.5f));
    }
    // Rounding may move vertices but must not change their order or the triangles built on them.
    EXPECT_EQ(std::vector<uint16_t>(rounded.indices.begin(), rounded.indices.end()),
              std::vector<uint16_t>(exact.indices.begin(), exact.indices.end()));
}

TEST(SpriteOutlineTriangulate, RandomBlobsCoverTheirInsideAndLeaveHolesOpen)
{
    const int size = 64;
    int deepHoleTotal = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        const Raster raster = outline_test::RandomBlobs(seed, size);
        SpriteOutlineGenerator generator;
        generator.Generate(raster.Data(), size, size, 0, true, 0, 1, 0.0f, 0.0f);
        ASSERT_GT(generator.GetOutlineCount(), 0u);
        Mesh mesh = Triangulate(generator, true);
        ASSERT_GT(mesh.TriangleCount(), 0u) << "seed " << seed;
        ExpectIndexRules(mesh);

        // Transparent pixels reached from the border without crossing opaque ones (4-way)
        // are outside; the other transparent pixels belong to holes.
        std::vector<char> outside(size_t(size) * size, 0);
        std::vector<int> stack;
        // Seeds the flood fill with all four borders: b = 0 gives the first row and column, b =
        // size - 1 the last ones. Corners are pushed twice, which does no harm.
        for (int i = 0; i < size; ++i)
            for (int b : {0, size - 1})
            {
                stack.push_back(b * size + i);
                stack.push_back(i * size + b);
            }
        while (!stack.empty())
        {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % size, y = at / size;
            // A pixel is marked when popped, not when pushed, so it can be on the stack several
            // times. Skipping marked pixels lets each one spread once at most, which ends the
            // loop.
            if (outside[at] || raster.Opaque(x, y))
                continue;
            outside[at] = 1;
            // The x limits keep the fill from wrapping between rows: with size 64, index 64 is the
            // start of row 1, and 64 - 1 would be the far end of row 0.
            if (x > 0) stack.push_back(at - 1);
            if (x + 1 < size) stack.push_back(at + 1);
            if (y > 0) stack.push_back(at - size);
            if (y + 1 < size) stack.push_back(at + size);
        }

        int deepIsland = 0, deepHole = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // A pixel is checked only if the 5 by 5 window around it is uniform. Mixed windows
                // lie near an outline, where no coverage is expected either way.
                bool allOpaque = true, allClear = true;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                    {
                        // The window reaches from -2 to size + 1, so Opaque has to accept
                        // positions outside the raster.
                        const bool o = raster.Opaque(x + dx, y + dy);
                        allOpaque &= o;
                        allClear &= !o;
                    }
                const Vector2f centre(x + 0.5f, y + 0.5f);
                if (allOpaque)
                {
                    ++deepIsland;
                    // At least 1 rather than exactly 1: vertices are rounded to whole numbers, so
                    // a diagonal edge can run through a centre at .5, and both triangles beside it
                    // then count.
                    EXPECT_GE(mesh.Cover(centre), 1) << "seed " << seed << " island pixel " << x << "," << y;
                }
                else if (allClear && !outside[size_t(y) * size + x])
                {
                    ++deepHole;
                    EXPECT_EQ(mesh.Cover(centre), 0) << "seed " << seed << " hole pixel " << x << "," << y;
                }
                else if (allClear)
                {
                    EXPECT_EQ(mesh.Cover(centre), 0) << "seed " << seed << " outside pixel " << x << "," << y;
                }
            }
        // Each seed must yield deep island pixels, while deep hole pixels are only required over
        // all seeds together.
        EXPECT_GT(deepIsland, 0);
        deepHoleTotal += deepHole;
    }
    EXPECT_GT(deepHoleTotal, 0) << "the blobs should have holes to check";
}

TEST(SpriteOutlineTriangulate, MoreVerticesThanSixteenBitsIndexGiveEmptyOutputs)
{
    // One island of `count` vertices: a straight bottom and a saw-toothed top, so that no
    // point is collinear with its neighbours and every one becomes an output vertex.
    auto sawtooth = [](size_t count) {
        // Two points form the bottom and the rest the top. A count of 6 gives 4 teeth: (0, 0), (3,
        // 0), (3, 11), (2, 10), (1, 11), (0, 10).
        const int teeth = int(count) - 2;
        Points points = {{0, 0}, {float(teeth - 1), 0}};
        for (int i = teeth - 1; i >= 0; --i)
            points.push_back(Vector2f(float(i), 10.0f + float(i % 2)));
        return points;
    };

    SpriteOutlineGenerator fits;
    Add(fits, sawtooth(65535), kOutlineIsland, 100000);
    Mesh mesh = Triangulate(fits);
    EXPECT_EQ(mesh.vertices.size(), 65535u);
    // A simple polygon with n vertices gives n - 2 triangles, and with 65535 vertices the highest
    // index is 65534.
    EXPECT_EQ(mesh.TriangleCount(), 65535u - 2);
    EXPECT_EQ(*std::max_element(mesh.indices.begin(), mesh.indices.end()), 65534);

    SpriteOutlineGenerator tooMany;
    Add(tooMany, sawtooth(65536), kOutlineIsland, 100000);
    // The mesh still holds the previous result. Exceeding the limit must clear both outputs,
    // unlike a generator without outlines, which leaves them untouched.
    mesh.vertices.push_back(Vector2f(1, 1));
    mesh.indices.push_back(0);
    tooMany.Triangulate(mesh.vertices, mesh.indices, false);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.indices.empty());
}

}  // namespace triangulation_tests
