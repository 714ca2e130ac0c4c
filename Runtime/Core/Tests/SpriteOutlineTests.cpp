// Sprite outlines: tracing the lattice of pixel corners, refinement, simplification and
// clipping. Rasters are made here; no image files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Geometry/OutlineGrid.h"
#include "Runtime/Core/Geometry/SpriteOutline.h"
#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"
#include "Runtime/Core/Tests/SpriteOutlineTestSupport.h"

namespace sprite_outline_tests
{

using outline_test::Circle;
using outline_test::Positions;
using outline_test::Raster;
using outline_test::SignedArea;

namespace
{
    struct Contour
    {
        std::vector<Vector2f> points;
        char kind;
        float area;
    };

    std::vector<Contour> TraceAll(const Raster& raster, int extrude)
    {
        SpriteOutlineGenerator generator;
        generator.BuildGrids(raster.Data(), raster.width, raster.height, 0, extrude);
        std::vector<Contour> contours;
        dynamic_array<Vector2f> points;
        Contour c;
        while (generator.TraceNextContour(points, c.kind, c.area))
        {
            c.points.assign(points.begin(), points.end());
            contours.push_back(c);
        }
        return contours;
    }

    // A ready-made outline with bounds from an image of the given size.
    SpriteOutline MakeOutline(const std::vector<Vector2f>& points, char kind, int width = 1000, int height = 1000)
    {
        SpriteOutline outline;
        outline.SetPoints(points.data(), points.size(), kind);
        outline.SetImageSize(width, height);
        return outline;
    }

    // A ring: opaque disc of radius outer with a transparent disc of radius inner.
    Raster Ring(int size, float outer, float inner)
    {
        Raster raster(size, size);
        raster.Disc(size * 0.5f, size * 0.5f, outer, true);
        raster.Disc(size * 0.5f, size * 0.5f, inner, false);
        return raster;
    }

    bool SegmentsCross(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
    {
        auto side = [](const Vector2f& p, const Vector2f& q, const Vector2f& r) {
            return double(q.x - p.x) * (r.y - p.y) - double(q.y - p.y) * (r.x - p.x);
        };
        return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    }

    bool IsSimple(const std::vector<Vector2f>& p)
    {
        const size_t n = p.size();
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 2; j < n; ++j)
            {
                if (i == 0 && j == n - 1)
                    continue;
                if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
                    return false;
            }
        return true;
    }
}  // namespace

// ---------------------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------------------

TEST(OutlineGrid, SetsTheFourCornersOfOpaquePixelsAndIgnoresOutsideAccess)
{
    Raster raster(3, 2);
    raster.Set(1, 0, 101);
    raster.Set(2, 1, 100);  // at the threshold: transparent
    OutlineGrid grid;
    grid.Build(raster.Data(), 3, 2, 100, 0);
    ASSERT_EQ(grid.GetWidth(), 4);
    ASSERT_EQ(grid.GetHeight(), 3);
    int set = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            set += grid.Get(x, y);
    EXPECT_EQ(set, 4);
    EXPECT_TRUE(grid.Get(1, 0) && grid.Get(2, 0) && grid.Get(1, 1) && grid.Get(2, 1));
    EXPECT_FALSE(grid.Get(-1, 0));
    EXPECT_FALSE(grid.Get(4, 0));
    grid.Set(4, 0, true);
    grid.Set(0, -1, true);
    grid.Toggle(0, 3);
    EXPECT_FALSE(grid.Get(0, 3));
    int x, y;
    ASSERT_TRUE(grid.FindFirstSet(0, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
}

TEST(OutlineGrid, ExtrudeGrowsByCityBlockDistance)
{
    Raster raster(9, 9);
    raster.Set(4, 4);
    raster.Set(0, 8);
    for (int extrude : {1, 2, 3})
    {
        OutlineGrid grid;
        grid.Build(raster.Data(), 9, 9, 0, extrude);
        auto opaque = [extrude](int x, int y) {
            if (x < 0 || y < 0 || x >= 9 || y >= 9)
                return false;
            return std::abs(x - 4) + std::abs(y - 4) <= extrude || std::abs(x - 0) + std::abs(y - 8) <= extrude;
        };
        // A lattice point is set when one of the four pixels around it is opaque.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                const bool expected = opaque(x - 1, y - 1) || opaque(x, y - 1) || opaque(x - 1, y) || opaque(x, y);
                EXPECT_EQ(grid.Get(x, y), expected) << "extrude " << extrude << " at " << x << "," << y;
            }
    }
}

// ---------------------------------------------------------------------------------------
// Tracing
// ---------------------------------------------------------------------------------------

TEST(SpriteOutlineTracing, TransparentRasterHasNoContour)
{
    Raster raster(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            raster.Set(x, y, 40);
    SpriteOutlineGenerator generator;
    generator.Generate(raster.Data(), 8, 8, 40, true, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetOutlineCount(), 0u);
}

TEST(SpriteOutlineTracing, OnePixelExtrudedIsAnOctagonOfArea7)
{
    Raster raster(5, 5);
    raster.Set(2, 2);
    const std::vector<Contour> contours = TraceAll(raster, 1);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].kind, kOutlineIsland);
    EXPECT_FLOAT_EQ(contours[0].area, 7.0f);
    EXPECT_DOUBLE_EQ(SignedArea(contours[0].points), 7.0);
    // The traced lattice points start at the lowest, then leftmost point.
    EXPECT_EQ(contours[0].points[0], Vector2f(2, 1));

    EXPECT_EQ(contours[0].points.size(), 8u);

    // Refinement keeps traced points, in their order, starting with the first; a point half
    // a step off the chord between two corners goes.
    const std::vector<Vector2f>& traced = contours[0].points;
    SpriteOutline outline(traced.data(), traced.size(), 5, 5, contours[0].kind, contours[0].area, 0.0f);
    const std::vector<Vector2f> refined = Positions(outline);
    EXPECT_EQ(refined, (std::vector<Vector2f>{{2, 1}, {4, 2}, {4, 3}, {2, 4}, {1, 3}}));
}

TEST(SpriteOutlineTracing, OnePixelWithoutExtrudeIsDropped)
{
    Raster raster(5, 5);
    raster.Set(2, 2);
    EXPECT_TRUE(TraceAll(raster, 0).empty());
    // Two by two pixels make a contour of area 4, the smallest that is kept.
    raster.Box(1, 1, 3, 3, true);
    const std::vector<Contour> contours = TraceAll(raster, 0);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_FLOAT_EQ(contours[0].area, 4.0f);
}

TEST(SpriteOutlineTracing, BlocksTouchingAtACornerAreOneContour)
{
    Raster raster(8, 8);
    raster.Box(1, 1, 3, 3, true);
    raster.Box(3, 3, 5, 5, true);
    const std::vector<Contour> contours = TraceAll(raster, 0);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].kind, kOutlineIsland);
    // Tracing cuts both inner corners at the joint diagonally, half a pixel each, so the
    // shared lattice point lies inside the contour and is erased with it.
    EXPECT_FLOAT_EQ(contours[0].area, 9.0f);
    EXPECT_EQ(std::count(contours[0].points.begin(), contours[0].points.end(), Vector2f(3, 3)), 0);
}

TEST(SpriteOutlineTracing, RingGivesIslandThenHoleWithOppositeWindings)
{
    const Raster raster = Ring(32, 14.0f, 7.0f);
    const std::vector<Contour> contours = TraceAll(raster, 0);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].kind, kOutlineIsland);
    EXPECT_EQ(contours[1].kind, kOutlineHole);
    EXPECT_GT(SignedArea(contours[0].points), 0.0);
    EXPECT_LT(SignedArea(contours[1].points), 0.0);
    EXPECT_FLOAT_EQ(contours[0].area, float(SignedArea(contours[0].points)));
    EXPECT_FLOAT_EQ(contours[1].area, float(-SignedArea(contours[1].points)));
}

TEST(SpriteOutlineTracing, IslandInsideAHoleIsFoundAsAnIsland)
{
    Raster raster(40, 40);
    raster.Box(2, 2, 38, 38, true);
    raster.Box(8, 8, 32, 32, false);
    raster.Box(15, 15, 25, 25, true);
    const std::vector<Contour> contours = TraceAll(raster, 0);
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_EQ(contours[0].kind, kOutlineIsland);
    EXPECT_EQ(contours[1].kind, kOutlineHole);
    EXPECT_EQ(contours[2].kind, kOutlineIsland);
    EXPECT_FLOAT_EQ(contours[0].area, 36.0f * 36.0f);
    // The hole is traced on the lattice points inside it, one step in from each side.
    EXPECT_FLOAT_EQ(contours[1].area, 22.0f * 22.0f);
    EXPECT_FLOAT_EQ(contours[2].area, 10.0f * 10.0f);
}

// ---------------------------------------------------------------------------------------
// Generation
// ---------------------------------------------------------------------------------------

TEST(SpriteOutlineGeneration, HolesFollowKeepHolesAndAutomaticReduction)
{
    struct Case
    {
        float inner;
        bool keepHoles;
        float reduction;
        size_t outlines;
    };
    // The 64 x 64 raster's quarter is 1024 square pixels: a hole of radius 12 is below it,
    // one of radius 24 above it.
    const Case cases[] = {
        {12.0f, true, 0.0f, 2},
        {12.0f, false, 0.0f, 1},
        {12.0f, true, -1.0f, 1},
        {24.0f, true, -1.0f, 2},
        {24.0f, false, -1.0f, 1},
    };
    for (const Case& c : cases)
    {
        const Raster raster = Ring(64, 30.0f, c.inner);
        SpriteOutlineGenerator generator;
        generator.Generate(raster.Data(), 64, 64, 0, c.keepHoles, 1, 1, c.reduction, 1.0f);
        ASSERT_EQ(generator.GetOutlineCount(), c.outlines) << c.inner << " " << c.keepHoles << " " << c.reduction;
        EXPECT_TRUE(generator.GetOutline(0).IsIsland());
        if (c.outlines == 2)
        {
            EXPECT_TRUE(generator.GetOutline(1).IsHole());
        }
    }
}

TEST(SpriteOutlineTracing, RandomBlobsAreWoundByKind)
{
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        const std::vector<Contour> contours = TraceAll(outline_test::RandomBlobs(seed, 64), 1);
        ASSERT_GE(contours.size(), 2u) << "seed " << seed;
        bool sawHole = false;
        for (const Contour& c : contours)
        {
            const double area = SignedArea(c.points);
            EXPECT_GE(c.area, 4.0f);
            EXPECT_FLOAT_EQ(c.area, float(std::fabs(area)));
            if (c.kind == kOutlineIsland)
            {
                EXPECT_GT(area, 0.0) << "seed " << seed;
            }
            else
            {
                sawHole = true;
                EXPECT_LT(area, 0.0) << "seed " << seed;
            }
        }
        EXPECT_TRUE(sawHole) << "seed " << seed;
    }
}

TEST(SpriteOutlineGeneration, PointsAreWholeNumbersAndReductionKeepsTheWinding)
{
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        const Raster raster = outline_test::RandomBlobs(seed, 64);
        for (int method : {1, 2})
            for (float offset : {0.0f, 1.0f})
            {
                SpriteOutlineGenerator generator;
                generator.Generate(raster.Data(), 64, 64, 0, true, 1, method, 0.3f, offset);
                ASSERT_GT(generator.GetOutlineCount(), 0u);
                for (size_t i = 0; i < generator.GetOutlineCount(); ++i)
                {
                    const SpriteOutline& outline = generator.GetOutline(i);
                    const std::vector<Vector2f> points = Positions(outline);
                    for (const Vector2f& p : points)
                    {
                        EXPECT_EQ(p.x, std::floor(p.x));
                        EXPECT_EQ(p.y, std::floor(p.y));
                    }
                    // Pushing thin holes inward by the offset may fold them; without an
                    // offset, the cost reduction keeps every outline's winding.
                    if (method == 1 && offset == 0.0f)
                    {
                        const double area = SignedArea(points);
                        EXPECT_TRUE(outline.IsIsland() ? area > 0.0 : area < 0.0) << "seed " << seed << " outline " << i;
                    }
                }
            }
    }
}

TEST(SpriteOutlineGeneration, OffsetPushesOutwardAndBoundsStayInTheImage)
{
    Raster raster(20, 20);
    raster.Box(5, 5, 15, 15, true);
    SpriteOutlineGenerator generator;
    generator.Generate(raster.Data(), 20, 20, 0, true, 0, 1, 0.0f, 0.0f);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    const SpriteOutline& plain = generator.GetOutline(0);
    EXPECT_EQ(plain.GetMinX(), 5.0f);
    EXPECT_EQ(plain.GetMaxX(), 15.0f);

    SpriteOutlineGenerator pushed;
    pushed.Generate(raster.Data(), 20, 20, 0, true, 0, 1, 0.0f, 2.0f);
    ASSERT_EQ(pushed.GetOutlineCount(), 1u);
    EXPECT_LT(pushed.GetOutline(0).GetMinX(), 5.0f);
    EXPECT_GT(pushed.GetOutline(0).GetMaxY(), 15.0f);

    // A box touching the image edge: bounds are clamped to [0, size].
    Raster edge(10, 10);
    edge.Box(0, 0, 10, 10, true);
    SpriteOutlineGenerator clamped;
    clamped.Generate(edge.Data(), 10, 10, 0, true, 0, 1, 0.0f, 3.0f);
    ASSERT_EQ(clamped.GetOutlineCount(), 1u);
    const SpriteOutline& o = clamped.GetOutline(0);
    EXPECT_EQ(o.GetMinX(), 0.0f);
    EXPECT_EQ(o.GetMinY(), 0.0f);
    EXPECT_EQ(o.GetMaxX(), 10.0f);
    EXPECT_EQ(o.GetMaxY(), 10.0f);
    for (const OutlinePoint& p : o.GetPoints())
    {
        EXPECT_GE(p.position.x, 0.0f);
        EXPECT_LE(p.position.x, 10.0f);
    }
}

// ---------------------------------------------------------------------------------------
// Simplification, method 1
// ---------------------------------------------------------------------------------------

TEST(SpriteOutlineSimplify, PointCountsForFourFiveAndForty)
{
    // Holes are not clipped afterwards, so the counts show the reduction alone.
    SpriteOutline four = MakeOutline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, kOutlineHole);
    four.Simplify(1, 1.0f);
    EXPECT_EQ(four.GetPointCount(), 4u);

    SpriteOutline five = MakeOutline(Circle(5, 50, 50, 10, true), kOutlineHole);
    five.Simplify(1, 0.0f);
    EXPECT_EQ(five.GetPointCount(), 4u);

    SpriteOutline forty = MakeOutline(Circle(40, 50, 50, 20, true), kOutlineHole);
    forty.Simplify(1, 1.0f);
    EXPECT_EQ(forty.GetPointCount(), 4u);

    // Reduction 0 removes exactly one vertex; a second call starts again from the original.
    forty.Simplify(1, 0.0f);
    EXPECT_EQ(forty.GetPointCount(), 39u);
    forty.Simplify(1, 0.5f);
    EXPECT_EQ(forty.GetPointCount(), 19u);
}

TEST(SpriteOutlineSimplify, IslandsGrowAndHolesShrinkWithoutCrossing)
{
    const std::vector<Vector2f> island = Circle(40, 50, 50, 20);
    SpriteOutline outline = MakeOutline(island, kOutlineIsland);
    outline.Simplify(1, 0.8f);
    const std::vector<Vector2f> reduced = Positions(outline);
    EXPECT_LT(reduced.size(), 20u);
    EXPECT_TRUE(IsSimple(reduced));
    // Nothing of the opaque area is cut away: every original point stays inside or on it.
    EXPECT_GE(SignedArea(reduced), SignedArea(island) - 1e-3);

    const std::vector<Vector2f> hole = Circle(40, 50, 50, 20, true);
    SpriteOutline holeOutline = MakeOutline(hole, kOutlineHole);
    holeOutline.Simplify(1, 0.8f);
    const std::vector<Vector2f> reducedHole = Positions(holeOutline);
    EXPECT_TRUE(IsSimple(reducedHole));
    EXPECT_LE(-SignedArea(reducedHole), -SignedArea(hole) + 1e-3);
}

TEST(SpriteOutlineSimplify, ParallelOrOpposedNeighbourNormalsBlockAMove)
{
    // A convex vertex C = point 2 between P = 1 and N = 3.
    SpriteOutline outline = MakeOutline({{0, 0}, {4, -1}, {8, -3}, {12, -1}, {16, 0}, {8, 10}}, kOutlineIsland);
    dynamic_array<OutlinePoint>& points = outline.GetPoints();
    for (size_t i = 0; i < points.size(); ++i)
        outline.ComputeNormal(i);
    outline.ComputeConvexity(2);
    ASSERT_EQ(points[2].convexity, -1);
    outline.ComputeMoveCost(2);
    EXPECT_GE(points[2].removalCost, 0.0f);
    EXPECT_GT(points[2].moveDistance, 0.0f);

    struct Case
    {
        Vector2f nP, nN;
    };
    const float s = std::sqrt(0.5f);
    const Case blocked[] = {
        {{0, -1}, {0, -1}},  // parallel
        {{-1, 0}, {1, 0}},   // opposed
        {{-s, -s}, {s, s}},  // opposed
        {{-s, -s}, {s, -s}}, // perpendicular: the lines never meet C
    };
    for (const Case& c : blocked)
    {
        points[1].normal = c.nP;
        points[3].normal = c.nN;
        outline.ComputeMoveCost(2);
        EXPECT_EQ(points[2].removalCost, -1.0f) << c.nP.x << "," << c.nP.y << " " << c.nN.x << "," << c.nN.y;
        EXPECT_EQ(points[2].moveDistance, 0.0f);
    }
}

TEST(SpriteOutlineSimplify, CutAndConvexityFollowTheWinding)
{
    // A counter-clockwise square with a notch at (5, 9): the notch is concave (+1) and cut
    // for its triangle; the corners are convex (-1).
    SpriteOutline outline = MakeOutline({{0, 0}, {10, 0}, {10, 10}, {5, 9}, {0, 10}}, kOutlineIsland, 10, 10);
    for (size_t i = 0; i < 5; ++i)
        outline.ComputeConvexity(i);
    EXPECT_EQ(outline.GetPoints()[3].convexity, 1);
    EXPECT_EQ(outline.GetPoints()[1].convexity, -1);
    outline.ComputeCutCost(3);
    EXPECT_FLOAT_EQ(outline.GetPoints()[3].removalCost, 10.0f);
    outline.ComputeCutCost(1);  // cutting a convex corner would cut into the island
    EXPECT_EQ(outline.GetPoints()[1].removalCost, -1.0f);

    // Simplifying removes the notch, which leaves the square inside its bounds.
    outline.Simplify(1, 0.0f);
    const std::vector<Vector2f> expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(Positions(outline), expected);
}

TEST(SpriteOutlineSimplify, CrossingRemovalIsRefusedForTheNextCheapest)
{
    // A C-shape with a tongue hanging into its opening; cutting point 3 would join (10, 2)
    // to (2, 8) straight through the tongue.
    SpriteOutline outline = MakeOutline({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {6, 8}, {6, 4}, {8, 4}, {8, 8},
                                         {10, 8}, {10, 10}, {0, 10}},
                                        kOutlineIsland);
    dynamic_array<OutlinePoint>& points = outline.GetPoints();
    for (OutlinePoint& p : points)
    {
        p.removalCost = -1.0f;
        p.convexity = -1;
    }
    points[3].convexity = 1;
    points[3].removalCost = 0.0f;  // cheapest, but crossing
    points[4].convexity = 1;
    points[4].removalCost = 1.0f;
    EXPECT_TRUE(outline.SegmentCrossesOutline(points[2].position, points[4].position));
    EXPECT_FALSE(outline.SegmentCrossesOutline(points[3].position, points[5].position));

    ASSERT_TRUE(outline.RemoveCheapestVertex());
    ASSERT_EQ(outline.GetPointCount(), 11u);
    EXPECT_EQ(outline.GetPoints()[3].position, Vector2f(2, 2));
    EXPECT_EQ(outline.GetPoints()[3].removalCost, -1.0f);
    EXPECT_EQ(outline.GetPoints()[4].position, Vector2f(6, 8));
    // The neighbours of the removed vertex absorb its cost.
    EXPECT_EQ(outline.GetPoints()[3].accumulatedCost, 1.0f);
    EXPECT_EQ(outline.GetPoints()[4].accumulatedCost, 1.0f);

    // Now nothing is removable.
    EXPECT_FALSE(outline.RemoveCheapestVertex());
    EXPECT_EQ(outline.GetPointCount(), 11u);
}

TEST(SpriteOutlineSimplify, SegmentCrossingSkipsSharedEndsAndParallelEdges)
{
    const SpriteOutline square = MakeOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kOutlineIsland);
    struct Case
    {
        Vector2f a, b;
        bool crosses;
    };
    const Case cases[] = {
        {{5, -5}, {5, 5}, true},      // through the bottom edge
        {{-5, 5}, {15, 5}, true},     // through both sides
        {{0, 0}, {10, 10}, false},    // the diagonal: every edge it meets shares an end
        {{2, 2}, {8, 8}, false},      // inside
        {{2, 0}, {8, 0}, false},      // along the bottom edge: parallel, skipped
        {{-5, 0}, {15, 0}, true},     // ... but beyond it, it meets the sides at their ends
        {{5, 10}, {5, 20}, true},     // touching the top edge counts (s and t in [0, 1])
    };
    for (const Case& c : cases)
        EXPECT_EQ(square.SegmentCrossesOutline(c.a, c.b), c.crosses) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
}

// ---------------------------------------------------------------------------------------
// Clipping and the other method
// ---------------------------------------------------------------------------------------

TEST(SpriteOutlineClip, InsideIslandIsUnchangedOrderIncluded)
{
    const std::vector<Vector2f> points = {{2, 1}, {9, 3}, {7, 8}, {3, 9}, {1, 4}};
    SpriteOutline outline = MakeOutline(points, kOutlineIsland, 20, 20);
    outline.ClipToBounds();
    EXPECT_EQ(Positions(outline), points);
}

TEST(SpriteOutlineClip, PointsOutsideTheBoundsAreCutOff)
{
    SpriteOutline outline = MakeOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kOutlineIsland, 20, 20);
    // Move a corner out after the bounds were taken, as a simplification move does.
    outline.GetPoints()[2].position = Vector2f(14, 14);
    outline.GetPoints()[2].normal = Vector2f(1, 0);
    outline.ClipToBounds();
    // Each pass outputs the crossings where an edge leaves and enters, so corners that sit
    // on a bound come out twice.
    const std::vector<Vector2f> expected = {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}};
    const std::vector<Vector2f> clipped = Positions(outline);
    ASSERT_EQ(clipped.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(clipped[i].x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(clipped[i].y, expected[i].y, 1e-5) << i;
    }
    // New points carry no normal.
    for (const OutlinePoint& p : outline.GetPoints())
        EXPECT_EQ(p.normal, Vector2f(0, 0));
}

TEST(SpriteOutlineSimplify, OtherMethodKeepsSplitPointsInTracedOrder)
{
    const std::vector<Vector2f> circle = Circle(40, 50, 50, 20);
    struct Case
    {
        float reduction;
        size_t kept;
    };
    const Case cases[] = {{0.9f, 4}, {0.5f, 20}, {0.0f, 40}, {1.0f, 4}};
    for (const Case& c : cases)
    {
        SpriteOutline outline = MakeOutline(circle, kOutlineIsland);
        outline.Simplify(2, c.reduction);
        const std::vector<Vector2f> kept = Positions(outline);
        ASSERT_EQ(kept.size(), c.kept) << c.reduction;
        // A subsequence of the input.
        size_t at = 0;
        for (const Vector2f& p : kept)
        {
            while (at < circle.size() && !(circle[at] == p))
                ++at;
            ASSERT_LT(at, circle.size()) << "point not in order";
            ++at;
        }
    }
    // Point 0's farthest point is 20, whose farthest is 0: both are always kept.
    SpriteOutline outline = MakeOutline(circle, kOutlineIsland);
    outline.Simplify(2, 0.9f);
    EXPECT_EQ(Positions(outline)[0], circle[0]);
    EXPECT_EQ(Positions(outline)[2], circle[20]);
}

}  // namespace sprite_outline_tests
