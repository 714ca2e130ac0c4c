// Planes, plane-list tests, their packed forms (SSE2 and the scalar fallback) and the packed
// box-against-boxes test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/IntersectionScalar.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"

namespace plane_tests
{

namespace
{
// The second vector is the extent, half the size, so this box spans -1 to 1 on each axis.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// x >= offset (normal +x) or x <= -offset (normal -x), and so on.
Plane AxisPlane(int axis, float sign, float distance)
{
    // The other two components must be zero for the plane to face along one axis. AxisPlane(2, -1,
    // 3) has normal (0, 0, -1) and distance 3, so in front means -z + 3 >= 0, that is z <= 3.
    Vector3f n(0, 0, 0);
    n[axis] = sign;
    return Plane(n, distance);
}

// The normals get lengths from 0.2 to 3 on purpose, so the comparisons below also cover planes
// that are not normalised.
Plane RandomPlane(MathTestRandom& rnd)
{
    return Plane(rnd.UnitVector() * rnd.Range(0.2f, 3.0f), rnd.Range(-6, 6));
}

TEST(PlaneTests, PointOnThePlaneIsInFront)
{
    const Plane p(Vector3f(0, 2, 0), -4.0f);  // y = 2, normal not unit length
    EXPECT_EQ(p.GetDistanceToPoint(Vector3f(7, 2, -1)), 0.0f);
    EXPECT_TRUE(p.IsInFront(Vector3f(7, 2, -1)));
    // The result is dot(normal, point) + distance with no division by the normal's length: 2 * 3 -
    // 4 = 2, although the point lies only 1 away from the plane.
    EXPECT_EQ(p.GetDistanceToPoint(Vector3f(0, 3, 0)), 2.0f);
    EXPECT_FALSE(p.IsInFront(Vector3f(0, 1.999f, 0)));
}

TEST(PlaneListTests, BoxFailsOnlyWhenWhollyBehindAPlane)
{
    const Plane planes[3] = {AxisPlane(0, 1, 5), AxisPlane(1, 1, 5), AxisPlane(2, -1, 3)};  // x >= -5, y >= -5, z <= 3
    EXPECT_TRUE(AABBIntersectsPlanes(kUnitBox, planes, 3));
    EXPECT_TRUE(AABBIntersectsPlanes(AABB(Vector3f(0, 0, 3.5f), Vector3f(1, 1, 1)), planes, 3));  // straddles z = 3
    EXPECT_TRUE(AABBIntersectsPlanes(AABB(Vector3f(0, 0, 4), Vector3f(1, 1, 1)), planes, 3));     // touches from behind
    // The box's nearest face is at 4.01 - 1 = 3.01, just past z = 3. In the line before, it lay
    // exactly on 3 and the box was kept.
    EXPECT_FALSE(AABBIntersectsPlanes(AABB(Vector3f(0, 0, 4.01f), Vector3f(1, 1, 1)), planes, 3));
    EXPECT_FALSE(AABBIntersectsPlanes(AABB(Vector3f(-7, 0, 0), Vector3f(1, 1, 1)), planes, 3));
    // The box that was just rejected passes once there are no planes to test. A negative count
    // acts like zero, and the null list must then not be read.
    EXPECT_TRUE(AABBIntersectsPlanes(AABB(Vector3f(-7, 0, 0), Vector3f(1, 1, 1)), planes, 0));
    EXPECT_TRUE(AABBIntersectsPlanes(AABB(Vector3f(-7, 0, 0), Vector3f(1, 1, 1)), nullptr, -2));

    // The frustum form is the same test over six planes.
    const Plane cube[6] = {AxisPlane(0, 1, 2), AxisPlane(0, -1, 2), AxisPlane(1, 1, 2),
                           AxisPlane(1, -1, 2), AxisPlane(2, 1, 2), AxisPlane(2, -1, 2)};
    EXPECT_TRUE(AABBIntersectsFrustum(kUnitBox, cube));
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            // At 3.5 the box spans 2.5 to 4.5, wholly beyond the cube's face at 2. Six positions
            // make each of the six planes the rejecting one in turn.
            Vector3f c(0, 0, 0);
            c[axis] = 3.5f * side;
            EXPECT_FALSE(AABBIntersectsFrustum(AABB(c, Vector3f(1, 1, 1)), cube)) << axis << " " << side;
        }
}

TEST(PlaneListTests, MaskedPlanesTestOnlyTheSelectedOnes)
{
    // Mask 0 reads nothing: null planes must be fine.
    EXPECT_TRUE(AABBIntersectsMaskedPlanes(kUnitBox, nullptr, 0));

    const Plane rejects = AxisPlane(0, 1, -5);  // x >= 5
    const Plane accepts = AxisPlane(0, 1, 5);   // x >= -5
    // Bit i of the mask selects plane i. Mask 0b100 sees only the accepting plane 2, while 0b101
    // adds plane 0, which rejects the unit box because its largest x is 1.
    const Plane thirdAccepts[3] = {rejects, rejects, accepts};
    EXPECT_TRUE(AABBIntersectsMaskedPlanes(kUnitBox, thirdAccepts, 0b100));
    EXPECT_FALSE(AABBIntersectsMaskedPlanes(kUnitBox, thirdAccepts, 0b101));
    const Plane thirdRejects[3] = {accepts, accepts, rejects};
    EXPECT_FALSE(AABBIntersectsMaskedPlanes(kUnitBox, thirdRejects, 0b100));
    EXPECT_TRUE(AABBIntersectsMaskedPlanes(kUnitBox, thirdRejects, 0b011));

    // The top bit reaches plane 31.
    std::vector<Plane> many(32, accepts);
    many[31] = rejects;
    EXPECT_FALSE(AABBIntersectsMaskedPlanes(kUnitBox, many.data(), 0x80000000u));
    // The same planes pass when bits 0 to 30 are set, since the one rejecting plane is left out.
    EXPECT_TRUE(AABBIntersectsMaskedPlanes(kUnitBox, many.data(), 0x7FFFFFFFu));
}

TEST(PlaneListTests, DistanceOutsideIsTheShallowestDepth)
{
    const Vector3f origin(0, 0, 0);
    // At the origin a plane's distance term is the whole result, so these give -3, -0.5 and 2. The
    // depths behind are 3 and 0.5 and the smaller one is returned; the plane with the origin in
    // front does not take part.
    const Plane depths[3] = {Plane(Vector3f(1, 0, 0), -3.0f), Plane(Vector3f(0, 1, 0), -0.5f), Plane(Vector3f(0, 0, 1), 2.0f)};
    EXPECT_EQ(DistanceOutsidePlanes(origin, depths, 3), 0.5f);
    // The second plane passes through the origin, which counts as in front, so nothing is behind
    // and the answer is 0.
    const Plane inFront[2] = {Plane(Vector3f(1, 0, 0), 1.0f), Plane(Vector3f(0, 1, 0), 0.0f)};
    EXPECT_EQ(DistanceOutsidePlanes(origin, inFront, 2), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(origin, depths, 0), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(origin, depths, 1), 3.0f);
}

TEST(PackedPlaneTests, PackingPadsWithTheLastPlane)
{
    Plane planes[5];
    // The four components start at 0, 10, 20 and 30, so a value stored in the wrong field or lane
    // cannot match by chance.
    for (int i = 0; i < 5; ++i)
        planes[i] = Plane(Vector3f(float(i), float(10 + i), float(20 + i)), float(30 + i));
    PackedPlaneBlock blocks[2];
    ASSERT_EQ(PackPlanesSoA(planes, 5, blocks), 8);
    for (int i = 0; i < 8; ++i)
    {
        // Five planes fill eight slots, and slots 5 to 7 repeat plane 4. Repeating a plane cannot
        // change a test that asks whether all planes accept, whereas an uninitialised slot could.
        const Plane& expected = planes[i < 5 ? i : 4];
        // Plane i sits in block i / 4 at lane i % 4; plane 6, for example, is lane 2 of block 1.
        const PackedPlaneBlock& block = blocks[i / 4];
        EXPECT_EQ(block.normalX[i % 4], expected.normal.x) << i;
        EXPECT_EQ(block.normalY[i % 4], expected.normal.y) << i;
        EXPECT_EQ(block.normalZ[i % 4], expected.normal.z) << i;
        EXPECT_EQ(block.distance[i % 4], expected.distance) << i;
    }
    // A count that is already a multiple of four gets no padding, and zero planes give zero slots.
    EXPECT_EQ(PackPlanesSoA(planes, 4, blocks), 4);
    EXPECT_EQ(PackPlanesSoA(planes, 1, blocks), 4);
    EXPECT_EQ(PackPlanesSoA(planes, 0, blocks), 0);
}

// Plain references for spheres: behind a plane when dot(n, c) + d < -r.
bool SphereIntersectsPlanesReference(const Vector3f& c, float r, const Plane* planes, int count)
{
    // The radius is compared with the unnormalised distance, so the packed versions agree only if
    // they too leave it unscaled for RandomPlane's non-unit normals.
    for (int i = 0; i < count; ++i)
        if (planes[i].GetDistanceToPoint(c) < -r)
            return false;
    return true;
}

TEST(PackedPlaneTests, PackedScalarAndPlainAgreeOnRandomBoxesAndSpheres)
{
    MathTestRandom rnd(31);
    int accepted = 0, rejected = 0;
    for (int set = 0; set < 200; ++set)
    {
        // Counts cycle through 1 to 13, covering every remainder modulo 4. The largest pads to 16,
        // which exactly fills the four blocks below.
        const int count = 1 + set % 13;
        Plane planes[13];
        for (int i = 0; i < count; ++i)
            planes[i] = RandomPlane(rnd);
        PackedPlaneBlock blocks[4];
        const int padded = PackPlanesSoA(planes, count, blocks);
        for (int b = 0; b < 50; ++b)
        {
            const AABB box(Vector3f(rnd.Range(-8, 8), rnd.Range(-8, 8), rnd.Range(-8, 8)),
                           Vector3f(rnd.Range(0, 3), rnd.Range(0, 3), rnd.Range(0, 3)));
            // The unpadded plane list gives the reference answer, which the SSE2 and the scalar
            // versions must both match over the padded blocks.
            const bool plain = AABBIntersectsPlanes(box, planes, count);
            ASSERT_EQ(AABBIntersectsPackedPlanes(box, blocks, padded), plain) << set << " " << b;
            ASSERT_EQ(intersection_scalar::AABBIntersectsPackedPlanes(box, blocks, padded), plain) << set << " " << b;
            (plain ? accepted : rejected)++;

            const Vector3f c(rnd.Range(-8, 8), rnd.Range(-8, 8), rnd.Range(-8, 8));
            const float r = rnd.Range(0, 3);
            const bool sphere = SphereIntersectsPlanesReference(c, r, planes, count);
            ASSERT_EQ(SphereIntersectsPackedPlanes(c, r, blocks, padded), sphere) << set << " " << b;
            ASSERT_EQ(intersection_scalar::SphereIntersectsPackedPlanes(c, r, blocks, padded), sphere) << set << " " << b;
        }
    }
    // Of the 10000 boxes, more than 1000 must fall on each side; otherwise agreement could come
    // from one answer being given nearly all the time. Spheres are not counted here.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(rejected, 1000);
}

TEST(PackedPlaneTests, BoundaryCasesAgree)
{
    // Touching from behind passes; NaN boxes pass (no comparison fails); count 0 passes.
    const Plane planes[2] = {AxisPlane(2, -1, 3), AxisPlane(0, 1, 0)};  // z <= 3, x >= 0
    PackedPlaneBlock blocks[1];
    const int padded = PackPlanesSoA(planes, 2, blocks);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In order: the lowest z is 4 - 1 = 3, touching the first plane; the lowest z is 3.5, wholly
    // behind it; a NaN centre; and the highest x is -1 + 1 = 0, touching the second plane.
    const AABB cases[] = {AABB(Vector3f(1, 0, 4), Vector3f(1, 1, 1)), AABB(Vector3f(1, 0, 4.5f), Vector3f(1, 1, 1)),
                          AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(-1, 0, 0), Vector3f(1, 1, 1))};
    for (const AABB& box : cases)
    {
        const bool plain = AABBIntersectsPlanes(box, planes, 2);
        EXPECT_EQ(AABBIntersectsPackedPlanes(box, blocks, padded), plain);
        EXPECT_EQ(intersection_scalar::AABBIntersectsPackedPlanes(box, blocks, padded), plain);
    }
    EXPECT_TRUE(AABBIntersectsPlanes(cases[0], planes, 2));
    EXPECT_FALSE(AABBIntersectsPlanes(cases[1], planes, 2));
    // This box fails against the two planes, so only the zero count can make it pass.
    EXPECT_TRUE(AABBIntersectsPackedPlanes(cases[1], blocks, 0));
    // A sphere exactly r behind passes, a little more fails.
    EXPECT_TRUE(SphereIntersectsPackedPlanes(Vector3f(1, 0, 5), 2.0f, blocks, padded));
    // The distance is -5.01 + 3 = -2.01, below -2. At z = 5 it was exactly -2, and the comparison
    // is strict.
    EXPECT_FALSE(SphereIntersectsPackedPlanes(Vector3f(1, 0, 5.01f), 2.0f, blocks, padded));
    EXPECT_FALSE(intersection_scalar::SphereIntersectsPackedPlanes(Vector3f(1, 0, 5.01f), 2.0f, blocks, padded));
}

// ---------------------------------------------------------------------------------------
// Four query boxes against a list of boxes

struct QueryBoxes
{
    // Lane i of x, y and z describes query box i, and the same lane of the extents belongs to the
    // same box.
    PackedVector3x4 centers;
    PackedVector3x4 extents;
};

// Taking the array by reference with its size lets only arrays of exactly four boxes compile, so
// no lane stays unset.
QueryBoxes Pack(const AABB (&boxes)[4])
{
    QueryBoxes q;
    for (int i = 0; i < 4; ++i)
    {
        q.centers.x[i] = boxes[i].m_Center.x;
        q.centers.y[i] = boxes[i].m_Center.y;
        q.centers.z[i] = boxes[i].m_Center.z;
        q.extents.x[i] = boxes[i].m_Extent.x;
        q.extents.y[i] = boxes[i].m_Extent.y;
        q.extents.z[i] = boxes[i].m_Extent.z;
    }
    return q;
}

// The box tests below call through here, so both implementations run on the same input. A
// disagreement is recorded without stopping the test, and the caller then checks the packed answer
// itself.
bool TouchAnyBoth(const QueryBoxes& q, const AABB* boxes, uint64_t count)
{
    const bool packed = PackedAABBsTouchAnyAABB(q.centers, q.extents, boxes, count);
    EXPECT_EQ(intersection_scalar::PackedAABBsTouchAnyAABB(q.centers, q.extents, boxes, count), packed);
    return packed;
}

TEST(PackedBoxTests, CountZeroIsFalse)
{
    // The boxes coincide with the list entry, so false can only come from the zero count.
    const AABB same[4] = {kUnitBox, kUnitBox, kUnitBox, kUnitBox};
    EXPECT_FALSE(TouchAnyBoth(Pack(same), &kUnitBox, 0));
}

TEST(PackedBoxTests, FaceContactWithTheFourthQueryBoxCounts)
{
    // These fillers span 99 to 101 and miss all list boxes. The only contact is between the fourth
    // lane and the second list entry, so the function must look at the last lane and go on past a
    // first miss.
    const AABB far(Vector3f(100, 100, 100), Vector3f(1, 1, 1));
    const AABB queries[4] = {far, far, far, AABB(Vector3f(0, 2, 0), Vector3f(1, 1, 1))};  // touches the unit box on y = 1
    const AABB list[3] = {AABB(Vector3f(-50, 0, 0), Vector3f(1, 1, 1)), kUnitBox, AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1))};
    EXPECT_TRUE(TouchAnyBoth(Pack(queries), list, 3));
    EXPECT_FALSE(TouchAnyBoth(Pack(queries), list, 1));  // the touched box is not walked
}

TEST(PackedBoxTests, AllThreeAxesMustHoldForTheSameQueryBox)
{
    // Each query box fails exactly one axis against the unit box; every axis holds for two.
    const AABB queries[4] = {AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 5, 0), Vector3f(1, 1, 1)),
                             AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), AABB(Vector3f(2.001f, 0, 0), Vector3f(1, 1, 1))};
    // The axes have to be combined per lane before the lanes are merged; the other order would
    // answer true here. The fourth box begins at x = 1.001, just beyond the unit box's face at 1.
    EXPECT_FALSE(TouchAnyBoth(Pack(queries), &kUnitBox, 1));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AABB nanBox(Vector3f(nan, 0, 0), Vector3f(1, 1, 1));
    const AABB overlapping[4] = {kUnitBox, kUnitBox, kUnitBox, kUnitBox};
    // Comparisons with NaN are false, so a NaN box touches nothing. This is the opposite of the
    // plane tests, where a NaN box passes because no comparison rejects it.
    EXPECT_FALSE(TouchAnyBoth(Pack(overlapping), &nanBox, 1));
}

TEST(PackedBoxTests, RandomBoxesMatchBruteForce)
{
    MathTestRandom rnd(32);
    int hits = 0;
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        AABB queries[4];
        for (AABB& q : queries)
            q = AABB(Vector3f(rnd.Range(-10, 10), rnd.Range(-10, 10), rnd.Range(-10, 10)),
                     Vector3f(rnd.Range(0, 2), rnd.Range(0, 2), rnd.Range(0, 2)));
        AABB list[8];
        for (AABB& b : list)
            b = AABB(Vector3f(rnd.Range(-10, 10), rnd.Range(-10, 10), rnd.Range(-10, 10)),
                     Vector3f(rnd.Range(0, 2), rnd.Range(0, 2), rnd.Range(0, 2)));
        // List lengths cycle through 1 to 8, while all eight boxes are filled each time; a
        // function that read past count could then report a touch the loop below does not expect.
        const uint64_t count = 1 + iteration % 8;
        bool expected = false;
        for (uint64_t i = 0; i < count; ++i)
            for (const AABB& q : queries)
                expected |= AABBTouchesAABB(q, list[i]);
        ASSERT_EQ(TouchAnyBoth(Pack(queries), list, count), expected) << iteration;
        // The bool adds 0 or 1. The bounds after the loop require between 201 and 1799 hits in
        // 2000 rounds, so neither answer can dominate unnoticed.
        hits += expected;
    }
    EXPECT_GT(hits, 200);
    EXPECT_LT(hits, 1800);
}
}  // namespace

}  // namespace plane_tests
