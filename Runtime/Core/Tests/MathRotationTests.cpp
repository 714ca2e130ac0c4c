#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"

namespace math_rotation_tests
{

namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;

struct OrderAxes
{
    RotationOrder order;
    int first, middle, last;  // components of the angles, in application order
};

constexpr OrderAxes kOrders[] = {
    {kRotationOrderXYZ, 0, 1, 2}, {kRotationOrderXZY, 0, 2, 1}, {kRotationOrderYZX, 1, 2, 0},
    {kRotationOrderYXZ, 1, 0, 2}, {kRotationOrderZXY, 2, 0, 1}, {kRotationOrderZYX, 2, 1, 0},
};

// Right-handed rotation about one axis, built by hand.
Matrix3x3f AxisRotation(int axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix3x3f m = Matrix3x3f::identity;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m.Get(i, i) = c;
    m.Get(i, j) = -s;
    m.Get(j, i) = s;
    m.Get(j, j) = c;
    return m;
}

Vector3f Apply(const Matrix3x3f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return Apply(m, v);
}

::testing::AssertionResult VectorNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// A proper rotation: orthonormal columns, determinant +1.
::testing::AssertionResult IsRotation(const Matrix3x3f& m, float tolerance)
{
    Matrix3x3f product = m;
    Matrix3x3f transposed = m;
    transposed.Transpose();
    product *= transposed;
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(product[i] - Matrix3x3f::identity[i]) <= tolerance))
            return ::testing::AssertionFailure() << "M * M^T differs from the identity at " << i;
    const Vector3f c0(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
    const Vector3f c1(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
    const Vector3f c2(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
    if (!(std::fabs(Dot(Cross(c0, c1), c2) - 1.0f) <= tolerance))
        return ::testing::AssertionFailure() << "determinant is not +1";
    return ::testing::AssertionSuccess();
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Euler angles

class EulerOrderTest : public ::testing::TestWithParam<OrderAxes> {};

TEST_P(EulerOrderTest, QuaternionAppliesTheAxesInOrder)
{
    const OrderAxes o = GetParam();
    MathTestRandom random(100 + o.order);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f angles(random.Range(-kPi, kPi), random.Range(-kPi, kPi), random.Range(-kPi, kPi));
        Matrix3x3f expected = AxisRotation(o.last, angles[o.last]);
        expected *= AxisRotation(o.middle, angles[o.middle]);
        expected *= AxisRotation(o.first, angles[o.first]);

        Matrix3x3f actual;
        QuaternionToMatrix(EulerToQuaternion(angles, o.order), actual);
        for (int k = 0; k < 9; ++k)
            ASSERT_NEAR(actual[k], expected[k], 2e-6f) << "element " << k;
    }
}

TEST_P(EulerOrderTest, RoundTripAwayFromGimbalLock)
{
    const OrderAxes o = GetParam();
    MathTestRandom random(200 + o.order);
    for (int i = 0; i < 500; ++i)
    {
        Vector3f angles;
        angles[o.first] = random.Range(-kPi, kPi);
        angles[o.last] = random.Range(-kPi, kPi);
        angles[o.middle] = random.Range(-1.55f, 1.55f);  // more than 1 degree from +/-90
        const Quaternionf q = EulerToQuaternion(angles, o.order);
        const Vector3f back = QuaternionToEuler(q, o.order);
        ASSERT_TRUE(SameRotation(EulerToQuaternion(back, o.order), q, 2e-5f)) << "case " << i;
        // Within the principal ranges the angles themselves come back.
        ASSERT_NEAR(back[o.middle], angles[o.middle], 1e-4f) << "case " << i;
    }
}

TEST_P(EulerOrderTest, GimbalLockPutsTheRotationOnTheLastAngle)
{
    const OrderAxes o = GetParam();
    for (float middle : {kHalfPi, -kHalfPi})
    {
        for (float outer : {0.0f, 0.3f, -1.2f, 2.9f})
        {
            Vector3f angles;
            angles[o.first] = outer;
            angles[o.middle] = middle;
            angles[o.last] = 0.7f;
            const Quaternionf q = EulerToQuaternion(angles, o.order);
            const Vector3f back = QuaternionToEuler(q, o.order);
            EXPECT_EQ(back[o.first], 0.0f);
            EXPECT_NEAR(back[o.middle], middle, 1e-3f);
            // The arcsine is steep at +/-1, so a rounding of A moves the middle angle by ~1e-4.
            EXPECT_TRUE(SameRotation(EulerToQuaternion(back, o.order), q, 1e-3f))
                << "middle " << middle << " outer " << outer;
        }
    }
}

TEST_P(EulerOrderTest, ZeroAnglesGiveTheIdentity)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0, 0, 0), GetParam().order);
    EXPECT_EQ(q, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(QuaternionToEuler(q, GetParam().order), Vector3f(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Math, EulerOrderTest, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return "Order" + std::to_string(info.param.order); });

TEST(MathEuler, QuarterTurnAboutY)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0, kHalfPi, 0), kRotationOrderXYZ);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.y, std::sin(kPi / 4));
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_FLOAT_EQ(q.w, std::cos(kPi / 4));
    // Positive angles turn counter-clockwise seen from the axis: z goes to x.
    EXPECT_TRUE(VectorNear(Rotate(q, Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-6f));
}

// ---------------------------------------------------------------------------------------
// Interpolation and angles

TEST(MathSlerp, NegatedSecondGivesTheFirst)
{
    const Quaternionf q = Normalize(Quaternionf(0.2f, -0.5f, 0.3f, 0.7f));
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_TRUE(SameRotation(Slerp(q, -q, t), q, 1e-6f)) << t;
    EXPECT_GT(Slerp(q, -q, 0.5f).w, 0.0f);  // q itself, not -q
}

TEST(MathSlerp, CloseRotationsTakeTheNormalisedLinearPath)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0, 0, 0.3f), kRotationOrderZXY);
    const Quaternionf b = EulerToQuaternion(Vector3f(0, 0, 0.3f + 10.0f * kPi / 180.0f), kRotationOrderZXY);
    for (float t : {0.1f, 0.5f, 0.9f})
    {
        const Quaternionf linear = Normalize(a + (b - a) * t);
        const Quaternionf result = Slerp(a, b, t);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(result[k], linear[k]) << "t " << t << " component " << k;
    }
    // And from the other hemisphere.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Normalize(a + b), 1e-6f));
}

TEST(MathSlerp, DistantRotationsFollowTheArc)
{
    const Quaternionf a = Quaternionf::identity;
    const Quaternionf b = EulerToQuaternion(Vector3f(kHalfPi, 0, 0), kRotationOrderXYZ);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        const Quaternionf expected = EulerToQuaternion(Vector3f(t * kHalfPi, 0, 0), kRotationOrderXYZ);
        EXPECT_TRUE(SameRotation(Slerp(a, b, t), expected, 1e-6f)) << t;
    }
}

TEST(MathAngleBetween, Angles)
{
    const Quaternionf q = Normalize(Quaternionf(0.4f, 0.1f, -0.3f, 0.8f));
    EXPECT_EQ(AngleBetween(q, -q), 0.0f);
    EXPECT_EQ(AngleBetween(q, q), 0.0f);
    const Quaternionf turn = EulerToQuaternion(Vector3f(0, 0.5f, 0), kRotationOrderXYZ);
    EXPECT_NEAR(AngleBetween(q, q * turn), 0.5f, 1e-5f);
    EXPECT_NEAR(AngleBetween(Quaternionf::identity, EulerToQuaternion(Vector3f(kPi, 0, 0), kRotationOrderXYZ)), kPi, 1e-5f);
}

// ---------------------------------------------------------------------------------------
// From-to and look rotations

TEST(MathRotationBetween, OppositeDirectionsTurnHalfwayAboutAPerpendicular)
{
    for (const Vector3f& from : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Normalize(Vector3f(1, 2, -2))})
    {
        Matrix3x3f m;
        RotationBetween(from, -from, m);
        EXPECT_TRUE(IsRotation(m, 1e-6f));
        EXPECT_TRUE(VectorNear(Apply(m, from), -from, 1e-6f));
        // A rotation with trace -1 is a half turn; as it reverses from, its axis is perpendicular to from.
        EXPECT_NEAR(m[0] + m[4] + m[8], -1.0f, 1e-6f);
    }

    // From x the axis is perpendicular to x: element (0, 0) = 2 a.x^2 - 1 = -1.
    Matrix3x3f m;
    RotationBetween(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), m);
    EXPECT_FLOAT_EQ(m.Get(0, 0), -1.0f);
    EXPECT_EQ(m.Get(0, 1), 0.0f);
    EXPECT_EQ(m.Get(0, 2), 0.0f);
}

TEST(MathRotationBetween, SameDirectionIsTheIdentity)
{
    for (const Vector3f& v : {Vector3f(1, 0, 0), Normalize(Vector3f(-3, 1, 2))})
    {
        Matrix3x3f m;
        RotationBetween(v, v, m);
        EXPECT_EQ(std::memcmp(m.m_Data, Matrix3x3f::identity.m_Data, sizeof(m.m_Data)), 0);
        EXPECT_EQ(RotationBetweenAsQuaternion(v, v), Quaternionf::identity);
    }
}

TEST(MathRotationBetween, TurnsFromOntoTo)
{
    MathTestRandom random(31);
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f from = random.UnitVector();
        const Vector3f to = random.UnitVector();
        Matrix3x3f m;
        RotationBetween(from, to, m);
        ASSERT_TRUE(IsRotation(m, 1e-5f)) << i;
        ASSERT_TRUE(VectorNear(Apply(m, from), to, 1e-5f)) << i;
        // The shortest turn: the axis from x to is left in place.
        const Vector3f axis = Cross(from, to);
        ASSERT_TRUE(VectorNear(Apply(m, axis), axis, 1e-5f)) << i;
        ASSERT_TRUE(VectorNear(Rotate(RotationBetweenAsQuaternion(from, to), from), to, 1e-5f)) << i;
    }
}

TEST(MathLookRotation, DegenerateInputsWriteTheIdentity)
{
    struct Case
    {
        Vector3f view, up;
    };
    for (const Case& c : {Case{{0, 1, 0}, {0, 1, 0}}, Case{{0, -3, 0}, {0, 1, 0}}, Case{{0, 0, 0}, {0, 1, 0}}, Case{{1e-6f, 0, 0}, {0, 1, 0}}})
    {
        Matrix3x3f m(9, 9, 9, 9, 9, 9, 9, 9, 9);
        EXPECT_FALSE(LookRotationToMatrix(c.view, c.up, m));
        EXPECT_EQ(std::memcmp(m.m_Data, Matrix3x3f::identity.m_Data, sizeof(m.m_Data)), 0);

        Quaternionf q(9, 9, 9, 9);
        EXPECT_FALSE(LookRotationToQuaternion(c.view, c.up, q));
        EXPECT_EQ(q, Quaternionf(9, 9, 9, 9));
    }
}

TEST(MathLookRotation, BuildsAFrameAlongTheView)
{
    MathTestRandom random(8);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f view = random.UnitVector() * random.Range(0.5f, 20.0f);
        const Vector3f up(0, 1, 0);
        Matrix3x3f m;
        if (std::fabs(Normalize(view).y) > 0.999f)
            continue;
        ASSERT_TRUE(LookRotationToMatrix(view, up, m));
        ASSERT_TRUE(IsRotation(m, 1e-5f));
        ASSERT_TRUE(VectorNear(Apply(m, Vector3f(0, 0, 1)), Normalize(view), 1e-5f));
        ASSERT_GT(m.Get(1, 1), 0.0f);  // the frame's y leans towards up
        ASSERT_NEAR(m.Get(1, 0), 0.0f, 1e-6f);  // and its x stays horizontal

        Quaternionf q;
        ASSERT_TRUE(LookRotationToQuaternion(view, up, q));
        ASSERT_TRUE(VectorNear(Rotate(q, Vector3f(0, 0, 1)), Normalize(view), 1e-5f));
    }
}

// ---------------------------------------------------------------------------------------
// Orthonormalisation and normalisation

TEST(MathOrthonormalize, DegenerateInputs)
{
    Vector3f a(0, 0, 0), b(0, 2, 0);
    OrthonormalizePair(a, b);
    EXPECT_EQ(a, Vector3f(1, 0, 0));
    EXPECT_EQ(b, Vector3f(0, 1, 0));

    Vector3f c(0, 0, 3), d(0, 0, -5);  // b parallel to a
    OrthonormalizePair(c, d);
    EXPECT_EQ(c, Vector3f(0, 0, 1));
    EXPECT_EQ(d, AnyPerpendicular(c));

    Vector3f e(2, 2, 0), f(1, 1, 0);
    OrthonormalizePair(e, f);
    EXPECT_EQ(f, AnyPerpendicular(e));
}

TEST(MathOrthonormalize, GeneralPairs)
{
    MathTestRandom random(12);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f a0 = random.UnitVector() * 3.0f;
        const Vector3f b0 = random.UnitVector() * 0.5f;
        Vector3f a = a0, b = b0;
        OrthonormalizePair(a, b);
        ASSERT_NEAR(Magnitude(a), 1.0f, 1e-6f);
        ASSERT_NEAR(Magnitude(b), 1.0f, 1e-6f);
        ASSERT_NEAR(Dot(a, b), 0.0f, 1e-5f);
        ASSERT_TRUE(VectorNear(a, Normalize(a0), 1e-6f));
        ASSERT_GT(Dot(b, b0), 0.0f);  // b keeps its side, in the plane of a and b
        ASSERT_NEAR(Dot(Cross(a0, b0), b), 0.0f, 1e-5f);
    }
}

TEST(MathAnyPerpendicular, UnitAndPerpendicular)
{
    for (const Vector3f& n : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1), Normalize(Vector3f(1, 1, 1)),
                              Normalize(Vector3f(0.1f, -0.2f, 0.97f)), Normalize(Vector3f(0.7f, 0.0f, 0.71f))})
    {
        const Vector3f p = AnyPerpendicular(n);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(n, p), 0.0f, 1e-6f);
    }
    EXPECT_EQ(AnyPerpendicular(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
    EXPECT_EQ(AnyPerpendicular(Vector3f(1, 0, 0)), Vector3f(-0.0f, 1, 0));
}

TEST(MathNormalizeScaled, Cases)
{
    struct Case
    {
        Vector3f v;
        Vector3f expected;
        float expectedInverseLength;
    };
    const Case cases[] = {
        {{1e30f, 1e30f, 0}, {0.70710677f, 0.70710677f, 0}, 7.0710677e-31f},
        {{1e-6f, 0, 0}, {0, 1, 0}, 0.0f},
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{3e30f, -4e30f, 0}, {0.6f, -0.8f, 0}, 2e-31f},
        {{0, -3, 4}, {0, -0.6f, 0.8f}, 0.2f},
        {{-5, 0, 0}, {-1, 0, 0}, 0.2f},
        {{2, 2, 1e-6f}, {0.70710677f, 0.70710677f, 0}, 0.35355339f},  // the tiny z counts as 0
        {{1, 2, 2}, {1.0f / 3, 2.0f / 3, 2.0f / 3}, 1.0f / 3},
    };
    for (const Case& c : cases)
    {
        float inverseLength = -1.0f;
        const Vector3f r = NormalizeScaled(c.v, inverseLength);
        EXPECT_TRUE(VectorNear(r, c.expected, 1e-7f)) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_FLOAT_EQ(inverseLength, c.expectedInverseLength) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
    float inverseLength;
    EXPECT_EQ(NormalizeScaled(Vector3f(1e30f, 1e30f, 0), inverseLength), Vector3f(0.70710677f, 0.70710677f, 0));
}

}  // namespace math_rotation_tests
