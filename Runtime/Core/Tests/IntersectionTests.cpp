// Box transforms, overlap tests, rays and triangles, view volumes and polygon clipping.
// Plane lists and the packed tests are in PlaneTests.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Tests/GeometryTestUtilities.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace intersection_tests
{

namespace
{
// Compares the float geometry routines with double-precision references and with small cases
// worked out by hand. The randomized tests draw inputs from a generator with a set seed, skip
// samples too close to a decision boundary for float to settle, and mostly count what was compared
// so that skipping cannot empty a test. Outputs are often primed with marker values before a call,
// which shows whether a failing call wrote to them. Tests share constants and helpers but no
// changing state, so their order does not matter. Helpers that take a frustum expect corners 0 to
// 3 on one end face and 4 to 7 on the opposite one, in the same order.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Primes outputs before a call: finding it unchanged afterwards proves that nothing was written.
// It also stands for older array content that a call must keep.
const Vector3f kSentinel(-777.0f, 555.0f, 333.0f);

// The upper three rows are unconstrained, so the map may scale, shear, mirror or come close to
// singular. Callers must not count on an inverse or on orthogonal columns.
Matrix4x4f RandomAffine(MathTestRandom& rnd)
{
    Matrix4x4f m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            m.Get(r, c) = rnd.Range(-3.0f, 3.0f);
    // With a bottom row of 0, 0, 0, 1 a point keeps w = 1, so no perspective divide is involved.
    m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

// Extents start at 0, so flat boxes can occur but inverted ones cannot. C++ leaves the evaluation
// order of the draws open, so a seed need not give the same box with every compiler.
AABB RandomBox(MathTestRandom& rnd)
{
    return AABB(Vector3f(rnd.Range(-10, 10), rnd.Range(-10, 10), rnd.Range(-10, 10)),
                Vector3f(rnd.Range(0, 4), rnd.Range(0, 4), rnd.Range(0, 4)));
}

// Min and max of the eight corners of box, each through f (a double-precision map).
template<class F>
void ReferenceCornerBounds(const Vector3f& lo, const Vector3f& hi, F f, Vec3d& outMin, Vec3d& outMax)
{
    // The start values lie far outside the float range (about 3.4e38), so the first corner
    // replaces them.
    outMin = Vec3d(1e300, 1e300, 1e300);
    outMax = Vec3d(-1e300, -1e300, -1e300);
    for (int i = 0; i < 8; ++i)
    {
        // Bit 0 of i picks x, bit 1 y and bit 2 z: i = 5 gives (hi.x, lo.y, hi.z).
        const Vec3d p = f(Vec3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
        for (int k = 0; k < 3; ++k)
        {
            outMin[k] = std::fmin(outMin[k], p[k]);
            outMax[k] = std::fmax(outMax[k], p[k]);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Box transforms

TEST(BoxTransformTests, TransformAABBMatchesDoubleReferenceAndLeavesInputAlone)
{
    MathTestRandom rnd(11);
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        const Matrix4x4f m = RandomAffine(rnd);
        const AABB box = RandomBox(rnd);
        // Taken before the call so that a write to the input through aliasing or a cast would show
        // up in the exact comparison.
        const AABB copy = box;
        AABB out;
        TransformAABB(box, m, out);
        EXPECT_EQ(box, copy);

        const Vec3d center = MulPoint(m, Vec3d(box.m_Center));
        // Half sizes add up through absolute matrix entries: a row (1, -2, 0) with extent (3, 1,
        // 5) gives 3 + 2 + 0 = 5. The loop adds to a default-constructed Vec3d and so depends on
        // that being zero.
        Vec3d extent;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                extent[i] += std::fabs(At(m, i, j)) * box.m_Extent[j];
        // Centers can reach 3 * 30 + 3 = 93, where neighbouring floats are about 7.6e-6 apart, so
        // an exact comparison would fail on rounding alone.
        EXPECT_TRUE(VectorNear(out.m_Center, center, 1e-4));
        EXPECT_TRUE(VectorNear(out.m_Extent, extent, 1e-4));

        // The corner form gives the same box for an affine matrix.
        AABB corners;
        TransformAABBByCorners(box, m, corners);
        EXPECT_TRUE(VectorNear(corners.m_Center, center, 1e-4));
        EXPECT_TRUE(VectorNear(corners.m_Extent, extent, 1e-4));
    }
}

// The forward form is R * p + position and the inverse form is R^T * (p - position). Both are
// checked against a rotation matrix derived from the quaternion.
TEST(BoxTransformTests, PositionRotationFormsMatchDoubleReference)
{
    MathTestRandom rnd(12);
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        const AABB box = RandomBox(rnd);
        const Vector3f position(rnd.Range(-5, 5), rnd.Range(-5, 5), rnd.Range(-5, 5));
        const Quaternionf q = rnd.UnitQuaternion();
        const Rot3d r = RotationOf(q);
        // The transpose inverts a rotation matrix, which holds here because q has unit length.
        const Rot3d rt = Transposed(r);

        AABB forward, inverse;
        TransformAABBByPositionRotation(box, position, q, forward);
        InverseTransformAABBByPositionRotation(box, position, q, inverse);

        Vec3d forwardExtent, inverseExtent;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // Taking fabs of the whole product equals |r| * extent because RandomBox gives no
                // negative extents.
                forwardExtent[i] += std::fabs(r.m[i][j] * box.m_Extent[j]);
                inverseExtent[i] += std::fabs(rt.m[i][j] * box.m_Extent[j]);
            }
        EXPECT_TRUE(VectorNear(forward.m_Center, Mul(r, Vec3d(box.m_Center)) + Vec3d(position), 1e-4));
        EXPECT_TRUE(VectorNear(forward.m_Extent, forwardExtent, 1e-4));
        // The position is subtracted before rotating, the reverse of the forward order. A box
        // centered exactly at position therefore ends up at the origin.
        EXPECT_TRUE(VectorNear(inverse.m_Center, Mul(rt, Vec3d(box.m_Center) - Vec3d(position)), 1e-4));
        EXPECT_TRUE(VectorNear(inverse.m_Extent, inverseExtent, 1e-4));
    }
}

TEST(BoxTransformTests, TransformMinMaxAABBCoversCornersAndMayAlias)
{
    MathTestRandom rnd(13);
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        const Matrix4x4f m = RandomAffine(rnd);
        const AABB source = RandomBox(rnd);
        MinMaxAABB box(source.GetMin(), source.GetMax());
        Vec3d lo, hi;
        // The reference has to be computed before the transform, because the next call uses box as
        // both input and output and overwrites these bounds.
        ReferenceCornerBounds(box.m_Min, box.m_Max, [&](const Vec3d& p) { return MulPoint(m, p); }, lo, hi);
        // Writing one bound before both have been read would corrupt the second half of the
        // result, and the comparisons below would catch it.
        TransformMinMaxAABB(box, m, box);
        EXPECT_TRUE(VectorNear(box.m_Min, lo, 1e-4));
        EXPECT_TRUE(VectorNear(box.m_Max, hi, 1e-4));
    }
}

// The box spans (0.5, 1, 1) to (1.5, 3, 5). Those numbers are exact in float, so equality is fair,
// and the differing extents expose swapped axes. Corner 6 is (0.5, 3, 5).
TEST(BoxTransformTests, CornersFollowTheBitOrder)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(corners[i].x, (i & 1) ? 1.5f : 0.5f) << i;
        EXPECT_EQ(corners[i].y, (i & 2) ? 3.0f : 1.0f) << i;
        EXPECT_EQ(corners[i].z, (i & 4) ? 5.0f : 1.0f) << i;
    }
}

TEST(BoxTransformTests, ZeroBoxIsAllZero)
{
    EXPECT_EQ(kZeroAABB, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

// ---------------------------------------------------------------------------------------
// Overlap and containment

TEST(BoxOverlapTests, BoxesTouchingOnAFaceTouchButDoNotOverlap)
{
    // Box a ends at x = 1 and b begins there, while y and z overlap by a real amount. The shared
    // face separates the strict test (AABBOverlapsAABB) from the two inclusive ones.
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB b(Vector3f(2, 0.5f, -0.5f), Vector3f(1, 1, 1));
    EXPECT_FALSE(AABBOverlapsAABB(a, b));
    EXPECT_TRUE(AABBTouchesAABB(a, b));
    EXPECT_TRUE(MinMaxAABBOverlaps(MinMaxAABB(a.GetMin(), a.GetMax()), MinMaxAABB(b.GetMin(), b.GetMax())));

    const AABB inside(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(AABBOverlapsAABB(a, inside));
    // This box starts at x = 1.01, just past the face of a at x = 1, so even the inclusive tests
    // must say no.
    const AABB apart(Vector3f(2.01f, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(AABBTouchesAABB(a, apart));
    EXPECT_FALSE(MinMaxAABBOverlaps(MinMaxAABB(a.GetMin(), a.GetMax()), MinMaxAABB(apart.GetMin(), apart.GetMax())));
    // Separated on one axis only is enough.
    const AABB aboveOnly(Vector3f(0, 0, 2.5f), Vector3f(1, 1, 1));
    // On z the box starts at 1.5, above the top of a at 1, although x and y coincide completely.
    EXPECT_FALSE(AABBTouchesAABB(a, aboveOnly));
}

TEST(BoxOverlapTests, IntersectMinMaxAABBsWritesOnlyWhenTheyOverlap)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const MinMaxAABB b(Vector3f(1, -1, 2), Vector3f(3, 1, 4));
    MinMaxAABB out(kSentinel, kSentinel);
    ASSERT_TRUE(IntersectMinMaxAABBs(a, b, out));
    // Per axis the larger minimum and the smaller maximum are kept: x [1, 2], y [0, 1], z [2, 2].
    // The zero thickness on z still counts as an overlap.
    EXPECT_EQ(out, MinMaxAABB(Vector3f(1, 0, 2), Vector3f(2, 1, 2)));

    const MinMaxAABB far(Vector3f(0, 3, 0), Vector3f(1, 4, 1));
    // The earlier successful call filled out, so it is primed again before checking that a miss
    // leaves it alone. The far box misses on y alone, 3 against 2.
    out = MinMaxAABB(kSentinel, kSentinel);
    EXPECT_FALSE(IntersectMinMaxAABBs(a, far, out));
    EXPECT_EQ(out, MinMaxAABB(kSentinel, kSentinel));
}

// A comparison with NaN is false, so a test that asks for every overlap condition to hold rejects
// it. Rewriting it as "not separated" would turn the same NaN into an overlap and fail here.
TEST(BoxOverlapTests, ANaNBoundOverlapsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    for (int axis = 0; axis < 3; ++axis)
    {
        // The NaN goes once into a minimum and once into a maximum, with the damaged box as second
        // and then as first argument, so both kinds of comparison meet it.
        MinMaxAABB lowNaN = a, highNaN = a;
        lowNaN.m_Min[axis] = nan;
        highNaN.m_Max[axis] = nan;
        EXPECT_FALSE(MinMaxAABBOverlaps(a, lowNaN)) << axis;
        EXPECT_FALSE(MinMaxAABBOverlaps(highNaN, a)) << axis;
        MinMaxAABB out(kSentinel, kSentinel);
        EXPECT_FALSE(IntersectMinMaxAABBs(a, highNaN, out)) << axis;
        EXPECT_EQ(out, MinMaxAABB(kSentinel, kSentinel));
    }
}

TEST(BoxOverlapTests, InsideNeedsEveryAxisWithinTheOuterBox)
{
    const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsAABBInsideAABB(AABB(Vector3f(0.5f, 0, 0), Vector3f(1, 1, 1)), outer));
    EXPECT_TRUE(IsAABBInsideAABB(outer, outer));  // equal faces count as inside
    // The center is inside, but z reaches 1.5 + 1 = 2.5, past the outer face at 2.
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(0, 0, 1.5f), Vector3f(1, 1, 1)), outer));
    // Equal centers are not enough: the y half size of 3 exceeds the outer 2.
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 3, 1)), outer));
}

TEST(BoxOverlapTests, SqrDistanceToBoxMatchesReference)
{
    // Center equals extent, so the box runs from the origin to (2, 4, 6). The point (-1, -1, 7) is
    // then off by 1 on each axis, giving 3.
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(1.5f, 0.5f, 5.0f), box), 0.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(3, 2, 3), box), 1.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(-1, -1, 7), box), 1.0f + 1.0f + 1.0f);

    MathTestRandom rnd(14);
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        const AABB b = RandomBox(rnd);
        const Vector3f p(rnd.Range(-20, 20), rnd.Range(-20, 20), rnd.Range(-20, 20));
        double expected = 0;
        for (int i = 0; i < 3; ++i)
        {
            const double lo = double(b.m_Center[i]) - b.m_Extent[i], hi = double(b.m_Center[i]) + b.m_Extent[i];
            // Clamping the point to the box gives the nearest box coordinate on this axis. A
            // coordinate already within the box adds 0.
            const double q = std::fmin(std::fmax(double(p[i]), lo), hi);
            expected += (p[i] - q) * (p[i] - q);
        }
        // Squared distances can reach 3 * 30 * 30 = 2700, where a fixed tolerance would be too
        // tight, hence the part that grows with the expected value.
        EXPECT_NEAR(SqrDistancePointAABB(p, b), expected, 1e-3 + expected * 1e-5);
    }
}

TEST(BoxOverlapTests, SphereExactlyRadiusAwayMisses)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The face is at x = 1 and the center at 3, so the gap equals the radius of 2. The comparison
    // is strict, so mere contact is a miss.
    EXPECT_FALSE(SphereIntersectsAABB(Vector3f(3, 0, 0), 2.0f, box));
    EXPECT_TRUE(SphereIntersectsAABB(Vector3f(2.999f, 0, 0), 2.0f, box));
    // A center within the box has distance 0, which is less than a positive radius, even though
    // the sphere reaches no face.
    EXPECT_TRUE(SphereIntersectsAABB(Vector3f(0, 0, 0), 0.5f, box));
}

// Exact sphere test against the image of box under m when m's columns are orthogonal:
// the closest point of the oriented box, in double precision.
bool ReferenceSphereOrientedBox(const AABB& box, const Matrix4x4f& m, const Vector3f& s, float r, double& outGap)
{
    const Vec3d diff = Vec3d(s) - MulPoint(m, Vec3d(box.m_Center));
    double sum = 0;
    for (int j = 0; j < 3; ++j)
    {
        // Column j is the image of box axis j. Its length is the scale on that axis, so extent *
        // length is the half size after the transform. The division below needs that length to be
        // nonzero.
        const Vec3d column(At(m, 0, j), At(m, 1, j), At(m, 2, j));
        const double length = Length(column);
        const double along = Dot(diff, column) / length;
        const double g = std::fmax(0.0, std::fabs(along) - box.m_Extent[j] * length);
        // Adding squares is valid only because the axes are at right angles. For skewed columns
        // ReferenceSkewedSlabs is used instead.
        sum += g * g;
    }
    // Negative when the sphere reaches into the box and near zero when the answer is a close call.
    // The caller uses its magnitude to drop such samples.
    outGap = std::sqrt(sum) - r;
    return sum < double(r) * r;
}

// The scale kind is kept apart from the mode so that the general mode can also be run on uniformly
// scaled matrices.
struct TransformedBoxCase
{
    const char* name;  // test name suffix
    int mode;
    bool uniformScale;
};

class SphereTransformedBoxTest : public ::testing::TestWithParam<TransformedBoxCase> {};

TEST_P(SphereTransformedBoxTest, MatchesExactTestForOrthogonalAxes)
{
    const TransformedBoxCase& c = GetParam();
    // The two cases with the non-uniform mode start from the same seed, but their sequences part
    // at the scale, where one draws a single number and the other three.
    MathTestRandom rnd(15 + c.mode);
    int hits = 0, misses = 0;
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        const AABB box(Vector3f(rnd.Range(-1, 1), rnd.Range(-1, 1), rnd.Range(-1, 1)),
                       Vector3f(rnd.Range(0.1f, 2), rnd.Range(0.1f, 2), rnd.Range(0.1f, 2)));
        Vector3f scale(1, 1, 1);
        // The no-scale mode is tested with a scale of exactly 1. The others stay within 0.3 to 3,
        // which keeps the column lengths used by the reference away from zero.
        if (c.mode != kTransformedAABBNoScale)
        {
            const float s = rnd.Range(0.3f, 3.0f);
            scale = c.uniformScale ? Vector3f(s, s, s) : Vector3f(s, rnd.Range(0.3f, 3.0f), rnd.Range(0.3f, 3.0f));
        }
        Matrix4x4f m;
        // Translation, rotation and per-axis scale keep the columns orthogonal, which
        // ReferenceSphereOrientedBox depends on.
        m.SetTRS(Vector3f(rnd.Range(-3, 3), rnd.Range(-3, 3), rnd.Range(-3, 3)), rnd.UnitQuaternion(), scale);
        const Vector3f s(rnd.Range(-6, 6), rnd.Range(-6, 6), rnd.Range(-6, 6));
        const float r = rnd.Range(0.1f, 4.0f);
        double gap;
        const bool expected = ReferenceSphereOrientedBox(box, m, s, r, gap);
        if (std::fabs(gap) < 1e-3)
            continue;  // too close to call in float
        EXPECT_EQ(SphereIntersectsTransformedAABB(box, m, c.mode, s, r), expected) << c.name << " iteration " << iteration;
        (expected ? hits : misses)++;
    }
    // Without minimum counts, a change to the ranges could leave one answer nearly untested while
    // the test still passed. Skipped samples are in neither count.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

// The name generator returns the name field, which becomes part of the test name. It must be
// unique and made of letters, digits or underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Modes, SphereTransformedBoxTest,
                         ::testing::Values(TransformedBoxCase{"Rigid", kTransformedAABBNoScale, true},
                                           TransformedBoxCase{"Uniform", kTransformedAABBUniformScale, true},
                                           TransformedBoxCase{"NonUniform", kTransformedAABBNonUniformScale, false},
                                           TransformedBoxCase{"NonUniformModeUniformScale", kTransformedAABBNonUniformScale, true}),
                         [](const ::testing::TestParamInfo<TransformedBoxCase>& info) { return std::string(info.param.name); });

// The skewed test separates along the three face normals of the parallelepiped only (a
// conservative test). Reference: face normals from cross products of the columns, in
// double precision.
bool ReferenceSkewedSlabs(const AABB& box, const Matrix4x4f& m, const Vector3f& s, float r, double& outMargin)
{
    const Vec3d diff = Vec3d(s) - MulPoint(m, Vec3d(box.m_Center));
    Vec3d columns[3];
    for (int j = 0; j < 3; ++j)
        columns[j] = Vec3d(At(m, 0, j), At(m, 1, j), At(m, 2, j));
    double largest = 0;
    for (int j = 0; j < 3; ++j)
    {
        // The cross product of the other two columns is perpendicular to face pair j. In a skewed
        // box column j itself is not, so it cannot serve as the separating axis. Parallel columns
        // would give length 0 in the next line.
        Vec3d normal = Cross(columns[(j + 1) % 3], columns[(j + 2) % 3]);
        normal = normal * (1.0 / Length(normal));
        // Half the slab thickness is the part of column j along the normal. With columns (1, 0,
        // 0), (1, 1, 0), (0, 0, 1) and extent 1, slab 0 has half thickness 0.707, not 1.
        const double half = box.m_Extent[j] * std::fabs(Dot(columns[j], normal));
        // Taking the largest gap instead of a root of squares makes the test generous near edges.
        // Gaps of 0.9 and 0.9 with radius 1 count as a hit, though on a right-angled box the
        // distance would be about 1.27.
        largest = std::fmax(largest, std::fmax(0.0, std::fabs(Dot(diff, normal)) - half));
    }
    // The result rests on two comparisons with r, so the margin is the smaller of their two
    // distances from a tie.
    outMargin = std::fmin(std::fabs(largest - r), std::fabs(Length(diff) - r));
    return Dot(diff, diff) < double(r) * r || largest < r;
}

TEST(SphereTransformedBoxTests, SkewedBoxUsesFaceNormalSlabsAndNeverMissesATouchingSphere)
{
    MathTestRandom rnd(16);
    int hits = 0, misses = 0, touching = 0;
    for (int iteration = 0; iteration < 1000; ++iteration)
    {
        const AABB box(Vector3f(rnd.Range(-1, 1), rnd.Range(-1, 1), rnd.Range(-1, 1)),
                       Vector3f(rnd.Range(0.2f, 1.5f), rnd.Range(0.2f, 1.5f), rnd.Range(0.2f, 1.5f)));
        const Matrix4x4f m = RandomAffine(rnd);  // general columns: skewed
        const Vector3f s(rnd.Range(-10, 10), rnd.Range(-10, 10), rnd.Range(-10, 10));
        const float r = rnd.Range(0.2f, 3.0f);
        const bool result = SphereIntersectsTransformedAABB(box, m, kTransformedAABBNonUniformScale, s, r);

        double margin;
        const bool expected = ReferenceSkewedSlabs(box, m, s, r, margin);
        // Close calls are left out of the equality check but still go on to the sampled check
        // below.
        if (margin > 1e-3)
        {
            EXPECT_EQ(result, expected) << iteration;
            (expected ? hits : misses)++;
        }

        // Whatever the slabs say, a sphere reaching a point of the box is never missed.
        double closest = 1e300;
        // i / 3.0 - 1 runs from -1 to 1 in steps of a third, so the 343 samples include the eight
        // corners and the center (index 3 on each axis).
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j)
                for (int k = 0; k <= 6; ++k)
                {
                    const Vec3d local = Vec3d(box.m_Center) + Vec3d((i / 3.0 - 1) * box.m_Extent.x, (j / 3.0 - 1) * box.m_Extent.y,
                                                                    (k / 3.0 - 1) * box.m_Extent.z);
                    closest = std::fmin(closest, Length(MulPoint(m, local) - Vec3d(s)));
                }
        // A sampled distance cannot be less than the true one, so a small value proves contact
        // while a large one proves nothing. That is why just the positive answer is checked.
        if (closest < r - 1e-3)
        {
            EXPECT_TRUE(result) << iteration;
            ++touching;
        }
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 100);
    EXPECT_GT(touching, 20);
}

// ---------------------------------------------------------------------------------------
// Rays, segments and triangles

// Unit right triangle in z = 0: a ray straight down from (x, y, 1) has u = x and v = y.
const Vector3f kV0(0, 0, 0), kV1(1, 0, 0), kV2(0, 1, 0);

// t counts multiples of direction and is used only when hit is true; the misses fill it with 0.
struct RayTriangleCase
{
    const char* name;
    Vector3f origin, direction;
    bool hit;
    float t;
};

class RayTriangleTest : public ::testing::TestWithParam<RayTriangleCase> {};

TEST_P(RayTriangleTest, HitsAndMisses)
{
    const RayTriangleCase& c = GetParam();
    // A marker that no listed case gives as a distance. On a miss it must survive the call.
    float t = -123.0f;
    EXPECT_EQ(RayTriangleDistance(Ray(c.origin, c.direction), kV0, kV1, kV2, t), c.hit) << c.name;
    EXPECT_EQ(RayIntersectsTriangle(Ray(c.origin, c.direction), kV0, kV1, kV2), c.hit) << c.name;
    // Exact equality works because the expected values 1, 2 and 0.25 are exact in float.
    EXPECT_EQ(t, c.hit ? c.t : -123.0f) << c.name;
}

// Back faces, edges and vertices count as hits. In "long direction" the ray starts 1 above the
// triangle and moves 4 per unit of t, so t = 0.25. In "nearly parallel" the line would cross at
// (0.5, 0.25) with t = 1 and is rejected for its determinant alone. Tests are numbered because the
// case names contain spaces and signs that googletest names may not hold.
INSTANTIATE_TEST_SUITE_P(Cases, RayTriangleTest, ::testing::Values(
    RayTriangleCase{"inside", {0.2f, 0.3f, 1}, {0, 0, -1}, true, 1.0f},
    RayTriangleCase{"back face", {0.2f, 0.3f, -2}, {0, 0, 1}, true, 2.0f},
    RayTriangleCase{"long direction", {0.2f, 0.3f, 1}, {0, 0, -4}, true, 0.25f},
    RayTriangleCase{"edge u = 0", {0, 0.5f, 1}, {0, 0, -1}, true, 1.0f},
    RayTriangleCase{"edge u + v = 1", {0.25f, 0.75f, 1}, {0, 0, -1}, true, 1.0f},
    RayTriangleCase{"vertex", {0, 0, 1}, {0, 0, -1}, true, 1.0f},
    RayTriangleCase{"outside u", {-0.01f, 0.5f, 1}, {0, 0, -1}, false, 0},
    RayTriangleCase{"outside u + v", {0.5f, 0.51f, 1}, {0, 0, -1}, false, 0},
    RayTriangleCase{"behind the origin", {0.2f, 0.2f, -1}, {0, 0, -1}, false, 0},
    RayTriangleCase{"parallel", {-1, 0.2f, 0}, {1, 0, 0}, false, 0},
    // det = 5e-7: below the threshold although the line crosses the triangle.
    RayTriangleCase{"nearly parallel", {-0.5f, 0.25f, 5e-7f}, {1, 0, -5e-7f}, false, 0}),
    [](const ::testing::TestParamInfo<RayTriangleCase>& info) { return "Case" + std::to_string(info.index); });

TEST(RayTriangleTests, RandomRaysMatchDoubleReference)
{
    MathTestRandom rnd(17);
    int hits = 0, compared = 0;
    for (int iteration = 0; iteration < 5000; ++iteration)
    {
        const Vector3f v0(rnd.Range(-2, 2), rnd.Range(-2, 2), rnd.Range(-2, 2));
        const Vector3f v1(rnd.Range(-2, 2), rnd.Range(-2, 2), rnd.Range(-2, 2));
        const Vector3f v2(rnd.Range(-2, 2), rnd.Range(-2, 2), rnd.Range(-2, 2));
        // Aimed at a point near the triangle (barycentric weights a little out of range), and
        // sometimes away from it.
        const Vector3f origin(rnd.Range(-4, 4), rnd.Range(-4, 4), rnd.Range(-4, 4));
        const float a = rnd.Range(-0.3f, 1.1f), b = rnd.Range(-0.3f, 1.1f);
        // The weights a and b are the u and v that the reference should recover, up to rounding.
        // For example a = 0.8 with b = 0.5 lies outside because the sum is 1.3.
        const Vector3f target = v0 + (v1 - v0) * a + (v2 - v0) * b;
        // Scaling the direction by f moves the crossing to t = 1 / f, so f = 0.5 gives 2. The
        // negative sign, used for about a quarter of the rays, puts the crossing behind the
        // origin.
        const Ray ray(origin, (target - origin) * (rnd.Range(0.2f, 2.0f) * ((rnd.Next() % 4) == 0 ? -1.0f : 1.0f)));

        // Direction and origin are read back from the ray, so the reference works on exactly the
        // values that the tested function sees.
        const Vec3d e1 = Vec3d(v1) - Vec3d(v0), e2 = Vec3d(v2) - Vec3d(v0), dir(ray.m_Direction);
        const Vec3d p = Cross(dir, e2);
        // The determinant is shared by u, v and t below, which follow from Cramer's rule. Near
        // zero the ray runs along the triangle's plane or the triangle is degenerate, and the
        // divisions lose their meaning.
        const double det = Dot(e1, p);
        if (std::fabs(det) < 1e-3)
            continue;
        const Vec3d s = Vec3d(ray.m_Origin) - Vec3d(v0);
        const double u = Dot(s, p) / det;
        const Vec3d q = Cross(s, e1);
        const double v = Dot(dir, q) / det;
        const double t = Dot(e2, q) / det;
        const double margin = 1e-3;
        // Samples near an edge or near the origin could fall either way in float, so they are
        // dropped before the comparison.
        if (std::fabs(u) < margin || std::fabs(u - 1) < margin || std::fabs(v) < margin || std::fabs(u + v - 1) < margin ||
            std::fabs(t) < margin)
            continue;
        // Strict signs are enough although edges count as hits elsewhere, because samples that
        // close to an edge have been skipped.
        const bool expected = u > 0 && u < 1 && v > 0 && u + v < 1 && t > 0;
        float actual = 0;
        ASSERT_EQ(RayTriangleDistance(ray, v0, v1, v2, actual), expected) << iteration;
        if (expected)
        {
            EXPECT_NEAR(actual, t, 1e-4 * (1 + t));
            ++hits;
        }
        ++compared;
    }
    // Guards against ranges or skip rules that leave too few real hits or too few compared rays.
    EXPECT_GT(hits, 500);
    EXPECT_GT(compared, 2000);
}

TEST(RayPlaneTests, WritesTAlsoWhenBehindAndNothingWhenParallel)
{
    // The plane holds points with dot(normal, p) + distance = 0, so a distance of -1 puts it at y
    // = +1.
    const Plane ground(Vector3f(0, 1, 0), -1.0f);  // y = 1
    float t = 99.0f;
    // From y = 5 the ray falls 2 per unit of t and has 4 to cover, so t = 2.
    EXPECT_TRUE(RayPlaneDistance(Ray(Vector3f(0, 5, 0), Vector3f(0, -2, 0)), ground, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FALSE(RayPlaneDistance(Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), ground, t));
    // The return value says whether the plane is ahead, yet t is written for a plane behind as
    // well. A caller may read the negative value.
    EXPECT_FLOAT_EQ(t, -4.0f);
    EXPECT_FALSE(RayPlaneDistance(Ray(Vector3f(0, 1, 0), Vector3f(0, 1, 0)), ground, t));  // t = 0 is not ahead
    EXPECT_EQ(t, 0.0f);
    t = 99.0f;
    // A slope of 1e-6 would meet the plane at a huge distance and is treated as parallel. Here t
    // keeps the 99 set just before.
    EXPECT_FALSE(RayPlaneDistance(Ray(Vector3f(0, 5, 0), Vector3f(1, 1e-6f, 0)), ground, t));
    EXPECT_EQ(t, 99.0f);
}

TEST(SegmentPlaneTests, CrossingOnlyWithinTheSegment)
{
    const Plane p(Vector3f(1, 0, 0), -2.0f);  // x = 2
    Vector3f out = kSentinel;
    // x runs from 0 to 4, so the plane at 2 is met halfway, at (2, 2, 1).
    ASSERT_TRUE(SegmentPlaneIntersection(Vector3f(0, 1, 1), Vector3f(4, 3, 1), p, out));
    EXPECT_TRUE(VectorNear(out, Vec3d(2, 2, 1), 1e-6));
    // An endpoint on the plane counts as a crossing, and t = 0 must return the endpoint itself,
    // hence the zero tolerance below.
    ASSERT_TRUE(SegmentPlaneIntersection(Vector3f(2, 0, 0), Vector3f(3, 0, 0), p, out));  // t = 0
    EXPECT_TRUE(VectorNear(out, Vec3d(2, 0, 0), 0));
    out = kSentinel;
    // The three misses stop short of the plane, start beyond it and run parallel to it. None may
    // write to out.
    EXPECT_FALSE(SegmentPlaneIntersection(Vector3f(0, 0, 0), Vector3f(1.9f, 0, 0), p, out));
    EXPECT_FALSE(SegmentPlaneIntersection(Vector3f(3, 0, 0), Vector3f(5, 0, 0), p, out));
    EXPECT_FALSE(SegmentPlaneIntersection(Vector3f(0, 0, 0), Vector3f(0, 5, 0), p, out));
    EXPECT_EQ(out, kSentinel);
}

TEST(SegmentLineTests, OnlyTheSegmentParameterHasSlack)
{
    // Segment (0,0)-(1,0) against the vertical line x = tx: the parameter is tx exactly.
    auto at = [](float tx, Vector2f& out) {
        return SegmentLineIntersection2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(tx, -1), Vector2f(tx, 1), out);
    };
    Vector2f out(9, 9);
    EXPECT_TRUE(at(0.5f, out));
    EXPECT_EQ(out, Vector2f(0.5f, 0));
    // The two passing and two failing calls place the slack between 9e-6 and 2e-5 beyond both
    // ends. The segment has length 1, so the parameter equals x.
    EXPECT_TRUE(at(-0.000009f, out));
    EXPECT_TRUE(at(1.000009f, out));
    out = Vector2f(9, 9);
    EXPECT_FALSE(at(-0.00002f, out));
    EXPECT_FALSE(at(1.00002f, out));
    EXPECT_EQ(out, Vector2f(9, 9));

    // The line is infinite: c-d far from the segment still counts.
    EXPECT_TRUE(SegmentLineIntersection2D(Vector2f(0, 0), Vector2f(2, 2), Vector2f(1, 50), Vector2f(1, 49), out));
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    // Parallel.
    EXPECT_FALSE(SegmentLineIntersection2D(Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 1), Vector2f(1, 2), out));
}

TEST(TriangleAreaTests, MatchesDoubleReference)
{
    EXPECT_FLOAT_EQ(TriangleArea(kV0, kV1, kV2), 0.5f);
    MathTestRandom rnd(18);
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f a(rnd.Range(-5, 5), rnd.Range(-5, 5), rnd.Range(-5, 5));
        const Vector3f b(rnd.Range(-5, 5), rnd.Range(-5, 5), rnd.Range(-5, 5));
        const Vector3f c(rnd.Range(-5, 5), rnd.Range(-5, 5), rnd.Range(-5, 5));
        const double expected = 0.5 * Length(Cross(Vec3d(b) - Vec3d(a), Vec3d(c) - Vec3d(a)));
        EXPECT_NEAR(TriangleArea(a, b, c), expected, 1e-4 * (1 + expected));
    }
}

// ---------------------------------------------------------------------------------------
// View volumes

TEST(FrustumTests, CornersOfAnInverseProjectionLieOnTheClipPlanes)
{
    // The expected corners come straight from the angle, aspect and depths, so the projection, its
    // inversion and the corner extraction are checked together.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(60.0f, 1.5f, 1.0f, 100.0f);
    ASSERT_TRUE(Matrix4x4f::InvertFull(projection, inverse));
    Vector3f corners[8];
    GetFrustumCornersFromMatrix(inverse, corners);

    const double tanHalf = std::tan(30.0 * 3.14159265358979323846 / 180.0);
    // Each face runs from (-x, -y) over +x and then +y round to (-x, +y). The frustum functions
    // address corners by these indices.
    const int sx[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
    const int sy[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
    for (int i = 0; i < 8; ++i)
    {
        // The first four corners are on the near plane at depth 1, the rest on the far plane at
        // 100. The camera looks along -z. Corner 6 is about (86.6, 57.7, -100).
        const double depth = i < 4 ? 1.0 : 100.0;
        const Vec3d expected(sx[i] * depth * tanHalf * 1.5, sy[i] * depth * tanHalf, -depth);
        // The tolerance grows with depth because the coordinates, and with them the float rounding
        // error, do too.
        EXPECT_TRUE(VectorNear(corners[i], expected, 1e-4 * depth)) << i;
    }
}

TEST(FrustumTests, ZeroWRowGivesZeroCorners)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = m.Get(3, 3) = 0.0f;
    // Makes the x numerators 4 or 6 instead of leaving them small, so zero corners can come only
    // from handling w = 0 and not from the product.
    m.Get(0, 3) = 5.0f;
    Vector3f corners[8];
    for (Vector3f& c : corners)
        c = kSentinel;
    GetFrustumCornersFromMatrix(m, corners);
    for (const Vector3f& c : corners)
        EXPECT_EQ(c, Vector3f(0, 0, 0));
}

TEST(FrustumTests, InterpolationCutsSlices)
{
    Vector3f corners[8], slice[8];
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = Vector3f(float(i), 0, -1);
        corners[i + 4] = Vector3f(float(i) * 10, 10, -11);
    }
    // Both fractions are measured from the near to the far corners of the input, not from one cut
    // to the other. For y, running from 0 to 10, this gives 2.5 and 5.
    InterpolateFrustumCorners(corners, slice, 0.25f, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(VectorNear(slice[i], Vec3d(i + 0.25 * 9 * i, 2.5, -3.5), 1e-5)) << i;
        EXPECT_TRUE(VectorNear(slice[i + 4], Vec3d(i + 0.5 * 9 * i, 5, -6), 1e-5)) << i;
    }
}

::testing::AssertionResult SphereThroughPoints(const Vector3f& center, float radius, const Vector3f* const* points, int count,
                                               double tolerance)
{
    for (int i = 0; i < count; ++i)
    {
        const double d = Length(Vec3d(*points[i]) - Vec3d(center));
        // Written as a negated <= so that a NaN center or radius fails; a plain > would let it
        // pass.
        if (!(std::fabs(d - radius) <= tolerance))
            return ::testing::AssertionFailure() << "point " << i << " at " << d << ", radius " << radius;
    }
    return ::testing::AssertionSuccess();
}

TEST(FrustumTests, CircumscribedSphereGoesThroughAllFourPoints)
{
    MathTestRandom rnd(19);
    for (int iteration = 0; iteration < 300; ++iteration)
    {
        Vector3f p[4];
        for (Vector3f& v : p)
            v = Vector3f(rnd.Range(-50, 50), rnd.Range(-50, 50), rnd.Range(-50, 50));
        const Vec3d n = Cross(Vec3d(p[1]) - Vec3d(p[0]), Vec3d(p[2]) - Vec3d(p[0]));
        // The triple product is six times the volume, so tetrahedra below about 16.7 cubic units
        // are skipped.
        if (std::fabs(Dot(n, Vec3d(p[3]) - Vec3d(p[0]))) < 100.0)
            continue;  // nearly flat: the sphere is huge and ill-conditioned
        Vector3f center;
        float radius;
        CircumscribedSphereOfTetrahedron(p[0], p[1], p[2], p[3], center, radius);
        const Vector3f* points[4] = {&p[0], &p[1], &p[2], &p[3]};
        // The tolerance scales with the radius because flatter tetrahedra have larger spheres and
        // larger rounding errors.
        EXPECT_TRUE(SphereThroughPoints(center, radius, points, 4, 1e-4 * (1 + radius))) << iteration;
    }
}

TEST(FrustumTests, BoundingSphereTriesTheDiametersFirst)
{
    // A slice of a wide perspective frustum: the far diagonal c5-c7 holds the near corners.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    ASSERT_TRUE(Matrix4x4f::InvertFull(projection, inverse));
    Vector3f corners[8];
    GetFrustumCornersFromMatrix(inverse, corners);
    Vector3f center;
    float radius;
    CalculateFrustumBoundingSphere(corners, center, radius);
    // The far corners are (±10, ±10, -10), so this center is (0, 0, -10) with radius 14.14. The
    // near corners (±1, ±1, -1) are 9.11 away and fit inside.
    const Vec3d far57 = (Vec3d(corners[5]) + Vec3d(corners[7])) * 0.5;
    EXPECT_TRUE(VectorNear(center, far57, 1e-4));
    EXPECT_NEAR(radius, Length(Vec3d(corners[5]) - far57), 1e-4);

    // A long thin slab: neither diameter holds the other two, so the tetrahedron's sphere.
    Vector3f box[8];
    for (int i = 0; i < 8; ++i)
        box[i] = Vector3f((i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : -1.0f, (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : -1.0f,
                          i < 4 ? -0.2f : 0.2f);
    // The c5-c7 diameter has center (0, 0, 0.2) and radius 1.414, but c0 is 1.47 away. The c0-c3
    // diameter has radius 1 and leaves c5 out, so the sphere through the four corners is what
    // remains.
    CalculateFrustumBoundingSphere(box, center, radius);
    const Vector3f* used[4] = {&box[0], &box[3], &box[5], &box[7]};
    EXPECT_TRUE(SphereThroughPoints(center, radius, used, 4, 1e-5));

    // The c0-c3 diameter wins when it is the longest one.
    Vector3f tall[8];
    for (int i = 0; i < 8; ++i)
        tall[i] = Vector3f(0, 0, 0);
    tall[0] = Vector3f(0, -10, 0);
    tall[3] = Vector3f(0, 10, 0);
    tall[5] = Vector3f(1, 0, 0);
    tall[7] = Vector3f(-1, 0.5f, 0);
    // The c0-c3 diameter has length 20 and c5-c7 about 2.06. The sphere around the origin with
    // radius 10 holds the others, and its values are exact in float.
    CalculateFrustumBoundingSphere(tall, center, radius);
    EXPECT_EQ(center, Vector3f(0, 0, 0));
    EXPECT_EQ(radius, 10.0f);
}

TEST(FrustumTests, PyramidPointsThroughTheMatrix)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(1, 1, 1));
    Vector3f points[5];
    // Without the translation (1, 2, 3) the apex is the local origin and the base corners are (±2,
    // ±2, 4), starting at (-, -) and going on to (+, -).
    GetPyramidPoints(m, 4.0f, 2.0f, points);
    EXPECT_EQ(points[0], Vector3f(1, 2, 3));
    EXPECT_EQ(points[1], Vector3f(-1, 0, 7));
    EXPECT_EQ(points[2], Vector3f(3, 0, 7));
    EXPECT_EQ(points[3], Vector3f(3, 4, 7));
    EXPECT_EQ(points[4], Vector3f(-1, 4, 7));
}

// ---------------------------------------------------------------------------------------
// Polygon clipping

const Plane kRightHalf(Vector3f(1, 0, 0), 0.0f);  // keeps x >= 0

TEST(ClipPolygonTests, FewerThanThreeVerticesGiveNothing)
{
    // Both points are in front of the plane, so the vertex count alone causes the rejection.
    const Vector3f line[2] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    Vector3f out[4];
    uint8_t count = 77, crossings = 3;
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, line, kRightHalf, out, count, crossings, nullptr));
    // The output count is reset even on rejection, while the running crossing count stays at 3.
    // With no crossings to add, a null list is accepted here.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(crossings, 3);
}

TEST(ClipPolygonTests, WhollyInFrontComesBackStartingWithVertexOne)
{
    const Vector3f tri[3] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 1, 0)};  // vertex 2 on the plane
    Vector3f out[4];
    // 255 entries are as many as a uint8_t count can address.
    Vector3f crossings[255];
    uint8_t count = 0, crossingCount = 0;
    ASSERT_TRUE(ClipPolygonAgainstPlane(3, tri, kRightHalf, out, count, crossingCount, crossings));
    ASSERT_EQ(count, 3);
    // The clipper walks the edges 0-1, 1-2, 2-0 and emits the end vertex of each, so an uncut
    // polygon comes back rotated by one. Code that depends on output order has to allow for this.
    EXPECT_EQ(out[0], tri[1]);
    EXPECT_EQ(out[1], tri[2]);
    EXPECT_EQ(out[2], tri[0]);
    // Vertex 2 lies exactly on the plane and counts as in front, so touching the plane records no
    // crossing.
    EXPECT_EQ(crossingCount, 0);

    const Vector3f behind[3] = {Vector3f(-1, 0, 0), Vector3f(-2, 0, 0), Vector3f(-1, 1, 0)};
    EXPECT_FALSE(ClipPolygonAgainstPlane(3, behind, kRightHalf, out, count, crossingCount, crossings));
    EXPECT_EQ(count, 0);
}

TEST(ClipPolygonTests, CutSquareKeepsOrderAndCollectsCrossings)
{
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    // Cutting a convex polygon with one plane adds at most one vertex, so four inputs need room
    // for five.
    Vector3f out[5];
    Vector3f crossings[255];
    crossings[0] = kSentinel;
    uint8_t count = 0, crossingCount = 1;  // the list runs on from an earlier polygon
    ASSERT_TRUE(ClipPolygonAgainstPlane(4, square, kRightHalf, out, count, crossingCount, crossings));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(out[0], Vector3f(0, -1, 0));  // edge 0 -> 1 enters: crossing, then vertex 1
    EXPECT_EQ(out[1], Vector3f(1, -1, 0));
    EXPECT_EQ(out[2], Vector3f(1, 1, 0));
    EXPECT_EQ(out[3], Vector3f(0, 1, 0));   // edge 2 -> 3 leaves: crossing only
    // The edge 3-0 is wholly behind and adds nothing. The two new crossings go after the entry
    // already in the list, which stays as it was.
    ASSERT_EQ(crossingCount, 3);
    EXPECT_EQ(crossings[0], kSentinel);
    EXPECT_EQ(crossings[1], Vector3f(0, -1, 0));
    EXPECT_EQ(crossings[2], Vector3f(0, 1, 0));
}

TEST(ClipPolygonTests, ProjectedBoundsClampXYButNotZ)
{
    // One big square at z = 3 and a triangle that the plane z <= 5 removes.
    const Vector3f vertices[7] = {Vector3f(-5, -4, 3), Vector3f(5, -4, 3),  Vector3f(5, 4, 3), Vector3f(-5, 4, 3),
                                  Vector3f(0, 0, 6),   Vector3f(1, 0, 7), Vector3f(0, 1, 8)};
    const uint8_t counts[2] = {4, 3};
    // Keeps points with -z + 5 >= 0, so the square at z = 3 stays and the triangle at z = 6 to 8
    // goes.
    const Plane nearSide(Vector3f(0, 0, -1), 5.0f);
    // Inverted infinite bounds let the first accepted point set both ends. Finite start values
    // could hide what the call contributes.
    MinMaxAABB bounds(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf));
    ClipPolygonsAndProjectBounds(vertices, counts, 2, nearSide, Matrix4x4f::identity, bounds);
    // The square reaches ±5 and ±4 but is clamped to the -1 to 1 range in x and y. Its z of 3
    // passes unclamped.
    EXPECT_EQ(bounds, MinMaxAABB(Vector3f(-1, -1, 3), Vector3f(1, 1, 3)));

    // With a projection the divide applies: a square at w = 2 halves.
    Matrix4x4f halve = Matrix4x4f::identity;
    // With w = 2 the corner (-1, -1, 4) becomes (-0.5, -0.5, 2). Here z is divided as well.
    halve.Get(3, 3) = 2.0f;
    const Vector3f small[4] = {Vector3f(-1, -1, 4), Vector3f(1, -1, 4), Vector3f(1, 1, 4), Vector3f(-1, 1, 4)};
    bounds = MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf));
    ClipPolygonsAndProjectBounds(small, counts, 1, nearSide, halve, bounds);
    EXPECT_EQ(bounds, MinMaxAABB(Vector3f(-0.5f, -0.5f, 2), Vector3f(0.5f, 0.5f, 2)));
}

// Triangles at z = 1 inside the unit square, one after another.
std::vector<Vector3f> SmallTriangles(int count)
{
    std::vector<Vector3f> v;
    for (int i = 0; i < count; ++i)
    {
        v.push_back(Vector3f(0, 0, 1));
        v.push_back(Vector3f(0.5f, 0, 1));
        v.push_back(Vector3f(0, 0.5f, 1));
    }
    return v;
}

TEST(ClipPolygonTests, ProjectedBoundsStopAtSixtyFourPolygons)
{
    // Polygons that the plane removes still take their place; only the 65th is in front.
    std::vector<Vector3f> v = SmallTriangles(65);
    for (Vector3f& p : v)
        p.z = -1.0f;
    // The last triangle is moved in front of the plane at z = 50, so any contribution from it
    // would be plain in the bounds.
    v[64 * 3] = v[64 * 3 + 1] = v[64 * 3 + 2] = Vector3f(0, 0, 50);
    v[64 * 3 + 1].x = 0.5f;
    v[64 * 3 + 2].y = 0.5f;
    const std::vector<uint8_t> counts(65, 3);
    const Plane front(Vector3f(0, 0, 1), 0);
    MinMaxAABB bounds(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf));
    {
        // The inner scope ends this capture before the second one below is created, so the
        // expected report is not mixed up with the check for silence.
        threads_test::LogCapture log;
        ClipPolygonsAndProjectBounds(v.data(), counts.data(), 65, front, Matrix4x4f::identity, bounds);
#if !defined(NDEBUG)
        EXPECT_EQ(log.Messages().size(), 1u);
#endif
    }
    // The maximum is still at its start value, which shows that the 65th polygon was not used.
    EXPECT_EQ(bounds.m_Max.z, -kInf);

    // The 64th polygon is still taken, without a report.
    for (int k = 0; k < 3; ++k)
        v[63 * 3 + k] = v[64 * 3 + k] - Vector3f(0, 0, 10);
    bounds = MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf));
    threads_test::LogCapture quiet;
    ClipPolygonsAndProjectBounds(v.data(), counts.data(), 64, front, Matrix4x4f::identity, bounds);
    EXPECT_EQ(bounds.m_Max.z, 40.0f);
    EXPECT_TRUE(quiet.Messages().empty());
}

TEST(ClipPolygonTests, ProjectedBoundsStopAtOneHundredTwentyEightVertices)
{
    // 42 triangles fill 126 entries; the 43rd fits its first two outputs (vertices 1 and 2)
    // but not the third (vertex 0), which alone reaches z = 50.
    std::vector<Vector3f> v = SmallTriangles(43);
    v[42 * 3] = Vector3f(0, 0, 50);
    // z = 2 stands out from the 1 of the other triangles. A maximum of 2 shows that the last
    // polygon was used in part, where 1 would mean dropped whole and 50 taken whole.
    v[42 * 3 + 1] = Vector3f(0.5f, 0, 2);
    const std::vector<uint8_t> counts(43, 3);
    MinMaxAABB bounds(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf));
    threads_test::LogCapture log;
    ClipPolygonsAndProjectBounds(v.data(), counts.data(), 43, Plane(Vector3f(0, 0, 1), 0), Matrix4x4f::identity, bounds);
    EXPECT_EQ(bounds.m_Max.z, 2.0f);
#if !defined(NDEBUG)
    EXPECT_EQ(log.Messages().size(), 1u);
#endif
}

// Builds a box in the corner order of the frustum functions, which differs from the bit order of
// GetAABBCorners: index 2 is (hi.x, hi.y, lo.z) here and (lo.x, hi.y, lo.z) there.
void MakeBoxCorners(const Vector3f& lo, const Vector3f& hi, Vector3f corners[8])
{
    const int sx[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    const int sy[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(sx[i] ? hi.x : lo.x, sy[i] ? hi.y : lo.y, i >= 4 ? hi.z : lo.z);
}

::testing::AssertionResult AllInside(const dynamic_array<Vector3f>& points, const MinMaxAABB& box, float tolerance)
{
    // The negated range check makes a NaN coordinate fail. An empty array passes, so callers that
    // expect points must check for them separately.
    for (size_t i = 0; i < points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (!(points[i][k] >= box.m_Min[k] - tolerance && points[i][k] <= box.m_Max[k] + tolerance))
                return ::testing::AssertionFailure() << "point " << i << " (" << points[i].x << ", " << points[i].y << ", "
                                                     << points[i].z << ") outside";
    return ::testing::AssertionSuccess();
}

bool Contains(const dynamic_array<Vector3f>& points, const Vector3f& p, float tolerance)
{
    for (const Vector3f& q : points)
        if (std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance && std::fabs(q.z - p.z) <= tolerance)
            return true;
    return false;
}

TEST(ClipFrustumTests, FrustumInsideTheBoxKeepsItsCorners)
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(50.0f, 1.3f, 1.0f, 6.0f);
    ASSERT_TRUE(Matrix4x4f::InvertFull(projection, inverse));
    Vector3f corners[8];
    GetFrustumCornersFromMatrix(inverse, corners);
    // At depth 6 the frustum reaches about ±3.64 in x and ±2.80 in y, so the box cuts nothing off
    // and the original corners must appear.
    const MinMaxAABB box(Vector3f(-10, -10, -10), Vector3f(10, 10, 0));
    dynamic_array<Vector3f> points;
    ClipFrustumToBoxAndExtrude(corners, Vector3f(0, -1, 0), box, points);
    ASSERT_FALSE(points.empty());
    EXPECT_TRUE(AllInside(points, box, 1e-4f));
    for (const Vector3f& c : corners)
        EXPECT_TRUE(Contains(points, c, 1e-5f));
    // Every point is followed by its exit through the top face (direction -L = +y).
    EXPECT_TRUE(Contains(points, Vector3f(corners[0].x, 10, corners[0].z), 1e-4f));
}

TEST(ClipFrustumTests, OverlapIsCutToTheBoxAndExtrudedAlongTheDirection)
{
    Vector3f corners[8];
    MakeBoxCorners(Vector3f(0, 0, 0), Vector3f(2, 2, 2), corners);
    const MinMaxAABB box(Vector3f(1, 1, 1), Vector3f(3, 3, 3));
    dynamic_array<Vector3f> points;
    points.push_back(kSentinel);  // appended after what the array holds
    ClipFrustumToBoxAndExtrude(corners, Vector3f(0, 0, 1), box, points);
    ASSERT_GT(points.size(), 1u);
    EXPECT_EQ(points[0], kSentinel);
    // The marker lies outside the box and would fail the next check, so it is removed once its
    // survival is confirmed.
    points.erase(points.begin());
    EXPECT_TRUE(AllInside(points, box, 1e-4f));

    // The clipped points span the overlap [1, 2]^3; their extrusions land on z = 1.
    MinMaxAABB span(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf));
    int onBottom = 0;
    for (const Vector3f& p : points)
    {
        // Points at z = 1 may be extrusions or clipped points on the bottom face. They are left
        // out of the span, which is why the minimum on z is not checked below.
        if (p.z < 1.0f + 1e-5f)
            ++onBottom;
        else
            for (int k = 0; k < 3; ++k)
            {
                span.m_Min[k] = std::fmin(span.m_Min[k], p[k]);
                span.m_Max[k] = std::fmax(span.m_Max[k], p[k]);
            }
    }
    // Each clipped point is paired with an extrusion that lands on the bottom face, so at least
    // half of the points are there.
    EXPECT_GE(onBottom, int(points.size() / 2));
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_NEAR(span.m_Min[k], 1.0f, 1e-4f);
        EXPECT_NEAR(span.m_Max[k], 2.0f, 1e-4f);
    }
    EXPECT_NEAR(span.m_Max.z, 2.0f, 1e-4f);
    Vector3f overlapCorners[8];
    MakeBoxCorners(Vector3f(1, 1, 1), Vector3f(2, 2, 2), overlapCorners);
    for (const Vector3f& corner : overlapCorners)
        EXPECT_TRUE(Contains(points, corner, 1e-4f));
}

TEST(ClipFrustumTests, FrustumMissingTheBoxAddsNothing)
{
    Vector3f corners[8];
    MakeBoxCorners(Vector3f(0, 0, 0), Vector3f(1, 1, 1), corners);
    dynamic_array<Vector3f> points;
    ClipFrustumToBoxAndExtrude(corners, Vector3f(0, 0, 1), MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), points);
    EXPECT_TRUE(points.empty());
}

TEST(ClipFrustumTests, RandomFrustaStayInsideTheBox)
{
    MathTestRandom rnd(20);
    int nonEmpty = 0;
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        Matrix4x4f projection, view, viewProjection, inverse;
        projection.SetPerspective(rnd.Range(20, 100), rnd.Range(0.5f, 2), rnd.Range(0.1f, 1), rnd.Range(3, 20));
        view.SetTRInverse(Vector3f(rnd.Range(-5, 5), rnd.Range(-5, 5), rnd.Range(-5, 5)), rnd.UnitQuaternion());
        // The product is projection * view, so a point passes through the view first. The inverse
        // then takes clip corners back to world space.
        viewProjection = projection;
        viewProjection *= view;
        ASSERT_TRUE(Matrix4x4f::InvertFull(viewProjection, inverse));
        Vector3f corners[8];
        GetFrustumCornersFromMatrix(inverse, corners);
        // Minimums are at most 0 and maximums at least 0.5, so the box has volume whatever is
        // drawn.
        const MinMaxAABB box(Vector3f(rnd.Range(-8, 0), rnd.Range(-8, 0), rnd.Range(-8, 0)),
                             Vector3f(rnd.Range(0.5f, 8), rnd.Range(0.5f, 8), rnd.Range(0.5f, 8)));
        dynamic_array<Vector3f> points;
        threads_test::LogCapture log;
        ClipFrustumToBoxAndExtrude(corners, rnd.UnitVector(), box, points);
        EXPECT_TRUE(AllInside(points, box, 1e-4f)) << iteration;
        // Nothing may be logged, so running into a reported limit would fail here even if the
        // points looked right.
        EXPECT_TRUE(log.Messages().empty()) << iteration;
        nonEmpty += !points.empty();
    }
    // A random frustum may miss the box, so an empty result is fine for one iteration. The total
    // makes sure that the containment check often had points to look at.
    EXPECT_GT(nonEmpty, 50);
}
}  // namespace

}  // namespace intersection_tests
