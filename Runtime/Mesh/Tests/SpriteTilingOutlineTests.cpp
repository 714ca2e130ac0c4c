// Tiled collider outlines: the outline of a sliced renderer at the sprite's own size, the
// cut into the nine regions, centre-band scaling, the cut of a partial tile, merging and
// short paths; box colliders' rectangles; plus the segment-line crossing and distance sort
// they use.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Mesh/SpriteTilingOutline.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"

namespace sprite_tiling_outline_tests
{

namespace
{
    // The slices are tiled on real workers.
    class SpriteTilingOutlineTest : public ::testing::Test
    {
    protected:
        spritetest::JobSystemScope m_Jobs;
    };

    SpriteTilingProperties Properties(float border, const Vector2f& drawSize, int drawMode)
    {
        SpriteTilingProperties p;
        for (float& b : p.border)
            b = border;
        p.pivot = Vector2f(0.5f, 0.5f);
        p.spriteSize = Vector2f(1, 1);
        p.drawSize = drawSize;
        p.drawMode = drawMode;
        p.adaptive = false;
        p.threshold = 0.5f;
        return p;
    }

    void Square(Polygon2D& polygon, float half)
    {
        Polygon2D::Path path;
        path.push_back(Vector2f(-half, -half));
        path.push_back(Vector2f(half, -half));
        path.push_back(Vector2f(half, half));
        path.push_back(Vector2f(-half, half));
        polygon.SetPath(0, path);
    }

    void Outline(const SpriteTilingProperties& p, const Polygon2D& input, Polygon2D& output, int minimum = 3,
             float merge = 0.0025f)
    {
        JobFence fence;
        SpriteTilingOutline::GeneratePolygon(fence, p, minimum, input, output, merge);
        SyncFence(fence);
    }

    bool Holds(const Polygon2D::Path& path, const Vector2f& v)
    {
        for (const Vector2f& p : path)
            if (fabsf(p.x - v.x) < 1e-5f && fabsf(p.y - v.y) < 1e-5f)
                return true;
        return false;
    }

    TEST_F(SpriteTilingOutlineTest, SlicedAtTheSpriteSizeGivesTheInputBack)
    {
        Polygon2D input, output;
        Square(input, 0.4f);
        Outline(Properties(0, Vector2f(1, 1), kSpriteDrawModeSliced), input, output);
        ASSERT_EQ(output.GetPathCount(), 1u);
        const Polygon2D::Path& path = output.GetPath(0);
        ASSERT_EQ(path.size(), 4u);
        for (const Vector2f& v : input.GetPath(0))
            EXPECT_TRUE(Holds(path, v)) << v.x << ", " << v.y;
    }

    TEST_F(SpriteTilingOutlineTest, BordersCutASquareIntoNineRegions)
    {
        Polygon2D input, output;
        Square(input, 0.5f);
        Outline(Properties(0.25f, Vector2f(1, 1), kSpriteDrawModeSliced), input, output, 1, 0.0f);
        ASSERT_EQ(output.GetPathCount(), 9u);
        // Each corner stays in its corner region alone.
        const Vector2f corners[4] = {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, -0.5f), Vector2f(0.5f, 0.5f),
                                     Vector2f(-0.5f, 0.5f)};
        for (const Vector2f& corner : corners)
        {
            int holders = 0;
            for (size_t i = 0; i < output.GetPathCount(); ++i)
                holders += Holds(output.GetPath(i), corner);
            EXPECT_EQ(holders, 1) << corner.x << ", " << corner.y;
        }
        // The crossing of the bottom edge with x = -0.25 reaches the six regions of the two
        // columns beside the line, clamped into each: it is on the bottom edge in the bottom
        // band and pulled up to the centre band's edge above it.
        int onEdge = 0, clampedUp = 0;
        for (size_t i = 0; i < output.GetPathCount(); ++i)
        {
            onEdge += Holds(output.GetPath(i), Vector2f(-0.25f, -0.5f));
            clampedUp += Holds(output.GetPath(i), Vector2f(-0.25f, -0.25f));
        }
        EXPECT_EQ(onEdge, 2);
        EXPECT_GE(clampedUp, 2);
    }

    TEST_F(SpriteTilingOutlineTest, SlicedScalesTheCentreBandAboutTheSliceCentre)
    {
        Polygon2D input, output;
        Square(input, 0.1f);
        Outline(Properties(0.25f, Vector2f(2, 2), kSpriteDrawModeSliced), input, output);
        ASSERT_EQ(output.GetPathCount(), 1u);
        const Polygon2D::Path& path = output.GetPath(0);
        ASSERT_EQ(path.size(), 4u);
        for (const Vector2f& v : input.GetPath(0))
            EXPECT_TRUE(Holds(path, Vector2f(v.x * 3, v.y * 3))) << v.x << ", " << v.y;
    }

    TEST_F(SpriteTilingOutlineTest, AContinuousPartialColumnIsCutAtItsEdge)
    {
        Polygon2D input, output;
        Square(input, 0.4f);
        Outline(Properties(0, Vector2f(2.5f, 1), kSpriteDrawModeTiled), input, output);
        ASSERT_EQ(output.GetPathCount(), 3u);
        // Full tiles repeat the square one unit apart from x = -1.25.
        EXPECT_TRUE(Holds(output.GetPath(0), Vector2f(-1.15f, -0.4f)));
        EXPECT_TRUE(Holds(output.GetPath(1), Vector2f(0.65f, 0.4f)));
        // The last tile holds half a unit: the square's right side is cut at x = 1.25.
        const Polygon2D::Path& last = output.GetPath(2);
        ASSERT_EQ(last.size(), 4u);
        for (const Vector2f v : {Vector2f(0.85f, -0.4f), Vector2f(1.25f, -0.4f), Vector2f(1.25f, 0.4f),
                                 Vector2f(0.85f, 0.4f)})
            EXPECT_TRUE(Holds(last, v)) << v.x << ", " << v.y;
    }

    TEST_F(SpriteTilingOutlineTest, NearPointsMergeAndShortPathsGo)
    {
        Polygon2D input, output;
        Polygon2D::Path path;
        path.push_back(Vector2f(-0.3f, -0.3f));
        path.push_back(Vector2f(-0.3f + 0.001f, -0.3f));  // within 0.0025 of the first
        path.push_back(Vector2f(0.3f, -0.3f));
        path.push_back(Vector2f(0.0f, 0.3f));
        input.SetPath(0, path);
        Polygon2D::Path sliver;
        sliver.push_back(Vector2f(0.1f, 0.1f));
        sliver.push_back(Vector2f(0.1f + 0.001f, 0.1f));
        sliver.push_back(Vector2f(0.1f, 0.1f + 0.001f));
        input.SetPathCount(2);
        input.SetPath(1, sliver);
        Outline(Properties(0, Vector2f(1, 1), kSpriteDrawModeSliced), input, output);
        ASSERT_EQ(output.GetPathCount(), 1u);
        EXPECT_EQ(output.GetPath(0).size(), 3u);
    }

    // [SECTION] Box variant
    struct BoxCase
    {
        const char* name;
        float border;
        Vector2f drawSize;
        int drawMode;
        Vector2f minimum, maximum;
        std::vector<std::vector<Vector2f>> rectangles;  // each as (x0, y0), (x1, y1)
    };

    TEST_F(SpriteTilingOutlineTest, BoxesComeBackAsTheRectanglesDrawn)
    {
        const std::vector<BoxCase> cases = {
            // Centre band of a sliced renderer: scaled by 3 about the centre, one rectangle.
            {"sliced centre", 0.25f, Vector2f(2, 2), kSpriteDrawModeSliced, Vector2f(-0.1f, -0.1f),
             Vector2f(0.1f, 0.1f), {{Vector2f(-0.3f, -0.3f), Vector2f(0.3f, 0.3f)}}},
            // The whole sprite: the corners keep their distance to the drawn corners.
            {"sliced whole", 0.25f, Vector2f(2, 2), kSpriteDrawModeSliced, Vector2f(-0.5f, -0.5f),
             Vector2f(0.5f, 0.5f), {{Vector2f(-1, -1), Vector2f(1, 1)}}},
            // Reaching both edges of the repeated band: the whole drawn area, cut at its end.
            {"tiled whole", 0, Vector2f(2.5f, 1), kSpriteDrawModeTiled, Vector2f(-0.5f, -0.5f),
             Vector2f(0.5f, 0.5f), {{Vector2f(-1.25f, -0.5f), Vector2f(1.25f, 0.5f)}}},
            // Inside the band: one rectangle per tile, the last one cut by the partial tile.
            {"tiled inside", 0, Vector2f(2.5f, 1), kSpriteDrawModeTiled, Vector2f(-0.25f, -0.5f),
             Vector2f(0.25f, 0.5f),
             {{Vector2f(-1, -0.5f), Vector2f(-0.5f, 0.5f)},
              {Vector2f(0, -0.5f), Vector2f(0.5f, 0.5f)},
              {Vector2f(1, -0.5f), Vector2f(1.25f, 0.5f)}}},
            // Wholly below a sprite without a bottom border: nothing is drawn there.
            {"below", 0, Vector2f(2, 2), kSpriteDrawModeSliced, Vector2f(-0.2f, -0.9f), Vector2f(0.2f, -0.6f), {}},
            // More tiles than the renderer's mesh holds: not drawn, so no outline either.
            {"too many tiles", 0, Vector2f(10000, 10000), kSpriteDrawModeTiled, Vector2f(-0.25f, -0.5f),
             Vector2f(0.25f, 0.5f), {}},
        };
        for (const BoxCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            Polygon2D output;
            JobFence fence;
            SpriteTilingOutline::GenerateBox(fence, Properties(c.border, c.drawSize, c.drawMode), c.minimum,
                                             c.maximum, output, 0.0025f);
            SyncFence(fence);
            ASSERT_EQ(output.GetPathCount(), c.rectangles.size());
            for (size_t i = 0; i < c.rectangles.size(); ++i)
            {
                const Vector2f lo = c.rectangles[i][0], hi = c.rectangles[i][1];
                const Polygon2D::Path& path = output.GetPath(i);
                ASSERT_EQ(path.size(), 4u);
                const Vector2f expected[4] = {lo, Vector2f(lo.x, hi.y), hi, Vector2f(hi.x, lo.y)};
                for (int k = 0; k < 4; ++k)
                {
                    EXPECT_NEAR(path[k].x, expected[k].x, 1e-5f) << "rectangle " << i << " point " << k;
                    EXPECT_NEAR(path[k].y, expected[k].y, 1e-5f) << "rectangle " << i << " point " << k;
                }
            }
        }
    }

    // [SECTION] Geometry helpers
    TEST_F(SpriteTilingOutlineTest, SegmentsCrossUnboundedLinesWithinTheirLength)
    {
        Vector2f hit;
        ASSERT_TRUE(IntersectSegmentWithLine(Vector2f(0, 0), Vector2f(2, 0), Vector2f(1, 5), Vector2f(1, 6), hit));
        EXPECT_FLOAT_EQ(hit.x, 1.0f);
        EXPECT_FLOAT_EQ(hit.y, 0.0f);
        EXPECT_FALSE(IntersectSegmentWithLine(Vector2f(0, 0), Vector2f(2, 0), Vector2f(3, 5), Vector2f(3, 6), hit));
        EXPECT_FALSE(IntersectSegmentWithLine(Vector2f(0, 0), Vector2f(2, 0), Vector2f(0, 1), Vector2f(5, 1), hit));
        std::vector<Vector2f> points = {Vector2f(3, 0), Vector2f(-1, 0), Vector2f(0, 2), Vector2f(0.5f, 0)};
        SortPointsByDistance(points.data(), points.size(), Vector2f(0, 0));
        EXPECT_EQ(points[0], Vector2f(0.5f, 0));
        EXPECT_EQ(points[1], Vector2f(-1, 0));
        EXPECT_EQ(points[2], Vector2f(0, 2));
        EXPECT_EQ(points[3], Vector2f(3, 0));
    }
}

}  // namespace sprite_tiling_outline_tests
