// Obstacle shape geometry: box corners and world extents, sections between two heights,
// 2D hulls and how deep a circle reaches into a box's or a capsule's section.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"
#include "Runtime/NavMesh/Tests/CarvingTestSupport.h"

namespace obstacle_shapes_tests
{
using carving_test::AxisAngle;
using carving_test::RotatedAxes;

dynamic_array<Vector2f> Points(std::initializer_list<Vector2f> list)
{
    dynamic_array<Vector2f> points(kMemTempAlloc);
    for (const Vector2f& p : list)
        points.push_back(p);
    return points;
}

std::vector<Vector2f> Hull(dynamic_array<Vector2f> points)
{
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    ConvexHull2D(hull, points);
    return std::vector<Vector2f>(hull.begin(), hull.end());
}

// The corners of a box centred at the origin with half sizes e, upright.
void UprightCorners(Vector3f corners[8], const Vector3f& e, const Vector3f& centre = Vector3f(0, 0, 0))
{
    CalcBoxCorners(corners, centre, e, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
}

TEST(ConvexHull2D, SmallInputsAndASquare)
{
    EXPECT_TRUE(Hull(Points({})).empty());
    EXPECT_TRUE(Hull(Points({Vector2f(3, 4)})).empty());

    const std::vector<Vector2f> two = Hull(Points({Vector2f(2, 1), Vector2f(0, 5)}));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], Vector2f(0, 5));
    EXPECT_EQ(two[1], Vector2f(2, 1));

    // Clockwise with y up, starting at the smallest x (then y), no point repeated.
    const std::vector<Vector2f> square = Hull(Points({Vector2f(1, 1), Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)}));
    const std::vector<Vector2f> expected = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    EXPECT_EQ(square, expected);
}

TEST(ConvexHull2D, DropsInnerCollinearAndRepeatedPoints)
{
    const std::vector<Vector2f> hull = Hull(Points({Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2), Vector2f(1, 0),
                                                    Vector2f(1, 1), Vector2f(2, 2), Vector2f(0, 1), Vector2f(0, 0)}));
    const std::vector<Vector2f> expected = {Vector2f(0, 0), Vector2f(0, 2), Vector2f(2, 2), Vector2f(2, 0)};
    EXPECT_EQ(hull, expected);
}

TEST(ConvexHull2D, EnclosesEveryPointOfACloudClockwise)
{
    carving_test::Xorshift random(5);
    dynamic_array<Vector2f> cloud(kMemTempAlloc);
    for (int i = 0; i < 200; ++i)
        cloud.push_back(Vector2f(random.Range(-3, 3), random.Range(-1, 2)));
    const std::vector<Vector2f> input(cloud.begin(), cloud.end());
    const std::vector<Vector2f> hull = Hull(cloud);
    ASSERT_GE(hull.size(), 3u);
    float area2 = 0;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const Vector2f& a = hull[i];
        const Vector2f& b = hull[(i + 1) % hull.size()];
        area2 += a.x * b.y - b.x * a.y;
        // The outward normal of direction d is (-d.y, d.x): no point lies beyond an edge.
        const Vector2f normal(-(b.y - a.y), b.x - a.x);
        for (const Vector2f& p : input)
            EXPECT_LE(Dot(p - a, normal), 1e-5f);
    }
    EXPECT_LT(area2, 0.0f);  // clockwise
}

TEST(ObstacleShapeExtents, BoxCornersAndWorldHalfSizes)
{
    const Vector3f e(1, 2, 3);
    Vector3f x, y, z;
    RotatedAxes(AxisAngle(Vector3f(0.3f, 1, 0.2f), 0.7f), x, y, z);
    const Vector3f centre(5, -1, 2);
    Vector3f corners[8];
    CalcBoxCorners(corners, centre, e, x, y, z);
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f d = corners[i] - centre;
        EXPECT_NEAR(Dot(d, x), (i & 1) ? e.x : -e.x, 1e-5f) << i;
        EXPECT_NEAR(Dot(d, y), (i & 2) ? e.y : -e.y, 1e-5f) << i;
        EXPECT_NEAR(Dot(d, z), i < 4 ? -e.z : e.z, 1e-5f) << i;  // 0-3 on the -Z face
    }

    // The world box around the corners.
    Vector3f extents;
    CalcBoxExtents(extents, e, x, y, z);
    for (int k = 0; k < 3; ++k)
    {
        float reach = 0;
        for (const Vector3f& c : corners)
            reach = fmaxf(reach, fabsf(c[k] - centre[k]));
        EXPECT_NEAR(extents[k], reach, 1e-5f) << k;
    }
}

TEST(ObstacleShapeExtents, Capsules)
{
    Vector3f out;
    CalcCapsuleExtents(out, Vector3f(0.5f, 1, 0.5f), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(out, Vector3f(0.5f, 1.0f, 0.5f));
    // Lying along x: the segment's half length 1.5 adds to x only; the radius is the larger of e.x, e.z.
    CalcCapsuleExtents(out, Vector3f(0.25f, 2, 0.5f), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(out, Vector3f(2.0f, 0.5f, 0.5f));
    // A capsule shorter than its diameter is a sphere.
    CalcCapsuleExtents(out, Vector3f(1, 0.5f, 0.5f), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
    EXPECT_EQ(out, Vector3f(1, 1, 1));
}

TEST(SliceBoxCorners, HeightRangesAreStrict)
{
    Vector3f corners[8];
    UprightCorners(corners, Vector3f(1, 1, 1));
    dynamic_array<Vector2f> out(kMemTempAlloc);
    struct Case
    {
        float yMin, yMax;
        size_t points;
    };
    const Case cases[] = {
        {-2, 2, 8},     // every corner inside, no edge crosses
        {-2, 0, 8},     // the 4 lower corners and the 4 vertical edges crossing y max
        {-0.5f, 0.5f, 8},  // the vertical edges, twice each
        {-2, 1, 4},     // the upper corners sit exactly at y max: neither corner nor crossing
        {-1, 2, 4},     // the lower ones exactly at y min
        {-1, 1, 0},     // both
        {2, 3, 0},      // above the box
        {-3, -1.5f, 0}, // below it
    };
    for (const Case& c : cases)
    {
        out.push_back(Vector2f(9, 9));  // cleared first
        SliceBoxCorners(out, corners, c.yMin, c.yMax);
        ASSERT_EQ(out.size(), c.points) << c.yMin << " " << c.yMax;
        for (const Vector2f& p : out)
            EXPECT_TRUE(fabsf(p.x) == 1.0f && fabsf(p.y) == 1.0f) << p.x << " " << p.y;
    }
}

TEST(SliceBoxCorners, TiltedBoxSectionLiesOnItsEdges)
{
    Vector3f x, y, z;
    RotatedAxes(AxisAngle(Vector3f(1, 0, 0), 0.5f), x, y, z);
    Vector3f corners[8];
    CalcBoxCorners(corners, Vector3f(0, 0, 0), Vector3f(1, 1, 1), x, y, z);
    dynamic_array<Vector2f> out(kMemTempAlloc);
    SliceBoxCorners(out, corners, -0.2f, 0.2f);
    // Every crossing is a point of the box at height +-0.2: inside the box, on its surface.
    ASSERT_FALSE(out.empty());
    for (const Vector2f& p : out)
    {
        // The 3D point: y is +-0.2 and the point lies on a box edge, so its box coordinates
        // along two axes are at +-1.
        bool matched = false;
        for (float h : {-0.2f, 0.2f})
        {
            const Vector3f q(p.x, h, p.y);
            const float a = fabsf(Dot(q, x)), b = fabsf(Dot(q, y)), c = fabsf(Dot(q, z));
            int onFaces = (fabsf(a - 1) < 1e-4f) + (fabsf(b - 1) < 1e-4f) + (fabsf(c - 1) < 1e-4f);
            if (a <= 1 + 1e-4f && b <= 1 + 1e-4f && c <= 1 + 1e-4f && onFaces >= 2)
                matched = true;
        }
        EXPECT_TRUE(matched) << p.x << " " << p.y;
    }
}

TEST(BoxSliceSegments, EdgesMovedOutwardByTheDistance)
{
    Vector3f corners[8];
    UprightCorners(corners, Vector3f(1, 1, 1));
    Segment2D segments[kMaxBoxSliceHullPoints];
    Vector2f hull[kMaxBoxSliceHullPoints];
    ASSERT_EQ(BuildBoxSliceSegments(segments, hull, corners, -2, 2, 0.5f), 4);
    const Vector2f expectedHull[4] = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
    const Segment2D expectedSegments[4] = {
        {Vector2f(-1.5f, -1), Vector2f(-1.5f, 1)},
        {Vector2f(-1, 1.5f), Vector2f(1, 1.5f)},
        {Vector2f(1.5f, 1), Vector2f(1.5f, -1)},
        {Vector2f(1, -1.5f), Vector2f(-1, -1.5f)},
    };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(hull[i], expectedHull[i]) << i;
        EXPECT_EQ(segments[i].start, expectedSegments[i].start) << i;
        EXPECT_EQ(segments[i].end, expectedSegments[i].end) << i;
    }
}

TEST(BoxSliceSegments, OutsideTheRangeNothingAndOutputsUntouched)
{
    Vector3f corners[8];
    UprightCorners(corners, Vector3f(1, 1, 1));
    Segment2D segments[kMaxBoxSliceHullPoints];
    Vector2f hull[kMaxBoxSliceHullPoints];
    segments[0].start = Vector2f(7, 7);
    hull[0] = Vector2f(8, 8);
    EXPECT_EQ(BuildBoxSliceSegments(segments, hull, corners, 2, 3, 0.5f), 0);
    EXPECT_EQ(segments[0].start, Vector2f(7, 7));
    EXPECT_EQ(hull[0], Vector2f(8, 8));

    float depth = 5;
    EXPECT_FALSE(BoxSlicePenetration(depth, corners, Vector3f(0, 0, 0), 0.5f, 2, 3));
    EXPECT_EQ(depth, 0.0f);
}

TEST(BoxSlicePenetration, CirclesInsideTouchingAndPartlyIn)
{
    Vector3f corners[8];
    UprightCorners(corners, Vector3f(1, 1, 1));
    struct Case
    {
        Vector3f position;
        float radius;
        bool hit;
        float depth;
    };
    const Case cases[] = {
        {Vector3f(0.25f, 0, 0.5f), 0.2f, true, 0.5f + 0.2f},  // 0.5 from the +z edge, the nearest
        {Vector3f(-0.75f, 5, 0.125f), 0.5f, true, 0.25f + 0.5f},  // position.y is not used
        {Vector3f(1.5f, 0, 0), 0.5f, false, 0.0f},  // touches the +x edge from outside
        {Vector3f(0, 0, -1.25f), 0.5f, true, 0.25f},  // a quarter in
        {Vector3f(3, 0, 0), 0.5f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        float depth = -1;
        EXPECT_EQ(BoxSlicePenetration(depth, corners, c.position, c.radius, -2, 2), c.hit) << c.position.x << " " << c.position.z;
        EXPECT_NEAR(depth, c.depth, 1e-6f) << c.position.x << " " << c.position.z;
    }
}

TEST(ConvexHullPenetration, EmptyHullAndACornerRegion)
{
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    float depth = 3;
    EXPECT_FALSE(ConvexHullPenetration(depth, hull, Vector2f(0, 0), 1));
    EXPECT_EQ(depth, 0.0f);

    for (const Vector2f& p : {Vector2f(0, 0), Vector2f(0, 2), Vector2f(2, 2), Vector2f(2, 0)})
        hull.push_back(p);
    // Beyond the corner (2, 2): the edge the direction crosses measures to the corner.
    EXPECT_TRUE(ConvexHullPenetration(depth, hull, Vector2f(2.3f, 2.4f), 1.0f));
    EXPECT_NEAR(depth, 1.0f - 0.5f, 1e-6f);
}

TEST(SliceCapsule, UprightCutAboveBelowAndBeyond)
{
    // r 0.5, segment from y -1.5 to 1.5.
    const Vector3f centre(1, 0, 2), extents(0.5f, 2, 0.5f), up(0, 1, 0);
    struct Case
    {
        float yMin, yMax;
        int32_t kind;
        float radius;
    };
    const Case cases[] = {
        {1.7f, 3, kCapsuleSliceCircle, sqrtf(0.25f - 0.2f * 0.2f)},  // above the upper sphere centre
        {-3, -1.8f, kCapsuleSliceCircle, sqrtf(0.25f - 0.3f * 0.3f)},  // below the lower one
        {2.1f, 3, kCapsuleSliceNone, 0},  // 0.6 above: farther than r
        {-3, -2.01f, kCapsuleSliceNone, 0},
        {-1, 1, kCapsuleSliceSegment, 0.5f},  // across the segment
    };
    for (const Case& c : cases)
    {
        Vector2f points[2] = {Vector2f(9, 9), Vector2f(9, 9)};
        float radius = -1;
        ASSERT_EQ(SliceCapsule(points, radius, centre, extents, up, c.yMin, c.yMax), c.kind) << c.yMin << " " << c.yMax;
        if (c.kind == kCapsuleSliceNone)
            continue;
        EXPECT_EQ(points[0], Vector2f(1, 2));
        EXPECT_NEAR(radius, c.radius, 1e-6f);
        if (c.kind == kCapsuleSliceSegment)
            EXPECT_EQ(points[1], Vector2f(1, 2));
    }
    // Turned upside down the same.
    Vector2f points[2];
    float radius = 0;
    EXPECT_EQ(SliceCapsule(points, radius, centre, extents, Vector3f(0, -1, 0), 1.7f, 3), kCapsuleSliceCircle);
}

TEST(SliceCapsule, ShortCapsuleIsOnePointTwice)
{
    Vector2f points[2] = {Vector2f(9, 9), Vector2f(8, 8)};
    float radius = 0;
    EXPECT_EQ(SliceCapsule(points, radius, Vector3f(3, 1, -2), Vector3f(0.5f, 0.4f, 0.5f), Vector3f(0, 1, 0), 0, 2), kCapsuleSliceSegment);
    EXPECT_EQ(points[0], Vector2f(3, -2));
    EXPECT_EQ(points[1], points[0]);
    EXPECT_EQ(radius, 0.5f);
}

TEST(SliceCapsule, LyingCapsuleGivesItsSegment)
{
    // Along x at height 0: r 0.5, segment x -2..2.
    Vector2f points[2];
    float radius = 0;
    ASSERT_EQ(SliceCapsule(points, radius, Vector3f(0, 0, 0), Vector3f(0.5f, 2.5f, 0.5f), Vector3f(1, 0, 0), -1, 1), kCapsuleSliceSegment);
    EXPECT_EQ(points[0], Vector2f(-2, 0));
    EXPECT_EQ(points[1], Vector2f(2, 0));
    EXPECT_EQ(radius, 0.5f);
    // Cut 0.2 above its axis: the thinner section along the whole segment.
    ASSERT_EQ(SliceCapsule(points, radius, Vector3f(0, 0, 0), Vector3f(0.5f, 2.5f, 0.5f), Vector3f(1, 0, 0), 0.2f, 1), kCapsuleSliceSegment);
    EXPECT_EQ(points[0], Vector2f(2, 0));
    EXPECT_EQ(points[1], Vector2f(-2, 0));
    EXPECT_NEAR(radius, sqrtf(0.25f - 0.04f), 1e-6f);
}

TEST(CapsuleSlicePenetration, InsideTouchingAndOutside)
{
    const Vector3f centre(0, 0, 0), extents(1, 2, 1), up(0, 1, 0);
    struct Case
    {
        Vector3f position;
        float radius;
        bool hit;
        float depth;
    };
    const Case cases[] = {
        {Vector3f(1.5f, 0, 0), 0.5f, true, 0.0f},  // touching counts for a capsule
        {Vector3f(0.5f, 0, 0), 0.25f, true, 0.75f},
        {Vector3f(0, 9, -2), 0.5f, false, 0.0f},  // position.y is not used
    };
    for (const Case& c : cases)
    {
        float depth = -1;
        EXPECT_EQ(CapsuleSlicePenetration(depth, centre, extents, up, c.position, c.radius, -3, 3), c.hit) << c.position.x;
        EXPECT_NEAR(depth, c.depth, 1e-6f) << c.position.x;
    }
    float depth = -1;
    EXPECT_FALSE(CapsuleSlicePenetration(depth, centre, extents, up, Vector3f(0, 0, 0), 0.5f, 5, 6));
    EXPECT_EQ(depth, 0.0f);
}

TEST(ClosestPointOnSegment2D, ClampsToTheEnds)
{
    const Vector2f a(0, 0), b(4, 0);
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(1, 3), a, b), Vector2f(1, 0));
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(-2, 1), a, b), a);
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(7, -1), a, b), b);
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(7, -1), a, a), a);
}
}  // namespace obstacle_shapes_tests
