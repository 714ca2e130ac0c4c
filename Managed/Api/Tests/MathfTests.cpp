// Mathf and Matrix4x4, bit for bit where the arithmetic is stated.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <math.h>

#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Math/Matrix4x4.h"

namespace mathf_tests
{

using namespace api_test;
using namespace MorvaEngine;

namespace
{
    class MathfTest : public ApiTest
    {
    };

    struct RoundCase
    {
        float value;
        float round;
        int32_t roundToInt;
    };

    class MathfRound : public ApiTest, public ::testing::WithParamInterface<RoundCase>
    {
    };
}

TEST_P(MathfRound, RoundsHalvesToEven)
{
    const RoundCase& c = GetParam();
    EXPECT_EQ(BitsOf(c.round), BitsOf(Mathf::Round(c.value))) << c.value;
    EXPECT_EQ(c.roundToInt, Mathf::RoundToInt(c.value)) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Mathf, MathfRound,
                         ::testing::Values(RoundCase{ 2.5f, 2.0f, 2 }, RoundCase{ 3.5f, 4.0f, 4 }, RoundCase{ -2.5f, -2.0f, -2 },
                                           RoundCase{ -3.5f, -4.0f, -4 }, RoundCase{ 2.4999f, 2.0f, 2 }, RoundCase{ 0.5f, 0.0f, 0 },
                                           RoundCase{ 1.5f, 2.0f, 2 }, RoundCase{ -0.6f, -1.0f, -1 }, RoundCase{ 7.0f, 7.0f, 7 }));

TEST_F(MathfTest, IntegerAndSignEdges)
{
    EXPECT_EQ(INT32_MIN, Mathf::Abs(INT32_MIN)) << "integer Abs wraps";
    EXPECT_EQ(5, Mathf::Abs(-5));
    EXPECT_EQ(1.0f, Mathf::Sign(-0.0f));
    EXPECT_EQ(1.0f, Mathf::Sign(NAN));
    EXPECT_EQ(-1.0f, Mathf::Sign(-3.0f));
    EXPECT_EQ(0u, BitsOf(Mathf::Abs(-NAN)) & 0x80000000u) << "Abs clears the sign bit";
    EXPECT_EQ(0u, BitsOf(Mathf::Abs(-0.0f)));
}

TEST_F(MathfTest, ClampingAndInterpolation)
{
    EXPECT_EQ(0.0f, Mathf::Clamp01(-0.5f));
    EXPECT_EQ(1.0f, Mathf::Clamp01(2.0f));
    EXPECT_TRUE(isnan(Mathf::Clamp01(NAN)));
    EXPECT_EQ(10.0f, Mathf::Lerp(0.0f, 10.0f, 2.0f));
    EXPECT_EQ(2.5f, Mathf::Lerp(0.0f, 10.0f, 0.25f));
    EXPECT_EQ(0.0f, Mathf::InverseLerp(3.0f, 3.0f, 5.0f));
    EXPECT_EQ(0.5f, Mathf::InverseLerp(2.0f, 4.0f, 3.0f));
    EXPECT_EQ(3, Mathf::Clamp(7, 0, 3));
    EXPECT_EQ(-1.0f, Mathf::Clamp(-4.0f, -1.0f, 1.0f));
    EXPECT_EQ(2, Mathf::Max(1, 2));
    EXPECT_EQ(1.0f, Mathf::Min(NAN, 1.0f)) << "a when a < b, else b";
    EXPECT_TRUE(isnan(Mathf::Min(1.0f, NAN)));
    EXPECT_EQ(1.0f, Mathf::Max(NAN, 1.0f));
}

TEST_F(MathfTest, DeltaAngleAndRepeat)
{
    EXPECT_EQ(20.0f, Mathf::DeltaAngle(350.0f, 10.0f));
    EXPECT_EQ(-20.0f, Mathf::DeltaAngle(10.0f, 350.0f));
    EXPECT_EQ(180.0f, Mathf::DeltaAngle(0.0f, 180.0f));
    EXPECT_EQ(1.0f, Mathf::Repeat(-2.0f, 3.0f));
}

TEST_F(MathfTest, ApproximatelyScalesWithTheOperands)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000005f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f)) << "the tolerance is then 1e-36, larger than 8 x Epsilon";
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-38f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
}

TEST_F(MathfTest, EpsilonIsTheSmallestNormalFloat)
{
    EXPECT_EQ(0x00800000u, BitsOf(Mathf::GetEpsilon()));
    EXPECT_TRUE(MathfFloatLimits::get_IsFlushToZeroEnabled());
    EXPECT_EQ(0x00000001u, BitsOf(MathfFloatLimits::get_MinDenormal()));
    // The registered static field holds the same value.
    const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<Mathf>(), "Epsilon");
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(0x00800000u, *static_cast<const uint32_t*>(QuoraxFieldGetStaticAddress(field)));
}

TEST_F(MathfTest, RoundingToIntegersSaturates)
{
    EXPECT_EQ(INT32_MAX, Mathf::CeilToInt(3e9f));
    EXPECT_EQ(INT32_MIN, Mathf::FloorToInt(-3e9f));
    EXPECT_EQ(0, Mathf::RoundToInt(NAN));
    EXPECT_EQ(-2, Mathf::FloorToInt(-1.5f));
    EXPECT_EQ(-1, Mathf::CeilToInt(-1.5f));
}

TEST_F(MathfTest, DoubleRowsAndLog)
{
    EXPECT_EQ((float)sin(1.0), Mathf::Sin(1.0f));
    EXPECT_EQ((float)pow(2.0, 0.5), Mathf::Pow(2.0f, 0.5f));
    EXPECT_EQ(3.0f, Mathf::Log(8.0f, 2.0f));
    EXPECT_EQ(0u, BitsOf(Mathf::Log(1.0f, 0.5f))) << "a zero result is positive zero";
}

TEST_F(MathfTest, SmoothDampNeverOvershoots)
{
    float velocity = 50.0f;
    const float output = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.1f, INFINITY, 0.5f);
    EXPECT_EQ(1.0f, output);
    EXPECT_EQ(0.0f, velocity);
    // With no time passed the overshoot branch divides by zero.
    velocity = 50.0f;
    Mathf::SmoothDamp(0.0f, 0.0f, velocity, 0.1f, INFINITY, 0.0f);
    EXPECT_TRUE(isnan(velocity));
}

TEST_F(MathfTest, SmoothDampFollowsTheStatedSteps)
{
    // One step computed by hand in the same single-precision order.
    const float smoothTime = 0.3f, deltaTime = 0.02f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (x + 1.0f + x * (x * 0.48f) + x * (x * (x * 0.235f)));
    const float change = 0.0f - 10.0f;
    const float temp = (1.0f + omega * change) * deltaTime;
    const float expected = 10.0f + (change + temp) * decay;
    const float expectedVelocity = (1.0f - omega * temp) * decay;
    float velocity = 1.0f;
    EXPECT_EQ(BitsOf(expected), BitsOf(Mathf::SmoothDamp(0.0f, 10.0f, velocity, smoothTime, INFINITY, deltaTime)));
    EXPECT_EQ(BitsOf(expectedVelocity), BitsOf(velocity));

    // maxSpeed limits the change.
    velocity = 0.0f;
    const float limited = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, 1.0f, 0.1f);
    EXPECT_LT(limited, 0.1f);
}

TEST_F(MathfTest, SmoothDampWithSmoothTimeZeroIsAsWithTheMinimum)
{
    float v0 = 0.5f, v1 = 0.5f;
    const float a = Mathf::SmoothDamp(0.0f, 1.0f, v0, 0.0f, INFINITY, 0.00001f);
    const float b = Mathf::SmoothDamp(0.0f, 1.0f, v1, 0.0001f, INFINITY, 0.00001f);
    EXPECT_EQ(BitsOf(b), BitsOf(a));
    EXPECT_EQ(BitsOf(v1), BitsOf(v0));
}

TEST_F(MathfTest, ShortFormsTakeTheFramesDeltaTime)
{
    Engine().deltaTime = 0.02f;
    float v0 = 0.0f, v1 = 0.0f;
    EXPECT_EQ(BitsOf(Mathf::SmoothDamp(0.0f, 10.0f, v1, 0.3f, INFINITY, 0.02f)), BitsOf(Mathf::SmoothDamp(0.0f, 10.0f, v0, 0.3f)));
    float a0 = 0.0f, a1 = 0.0f;
    EXPECT_EQ(BitsOf(Mathf::SmoothDampAngle(350.0f, 10.0f, a1, 0.3f, INFINITY, 0.02f)),
              BitsOf(Mathf::SmoothDampAngle(350.0f, 10.0f, a0, 0.3f)));
    EXPECT_GT(Mathf::SmoothDampAngle(350.0f, 10.0f, a0, 0.3f), 350.0f) << "the short way round, through 360";
}

// [SECTION] Matrix4x4
namespace
{
    Matrix4x4 Counting()
    {
        Matrix4x4 m;
        float* f = reinterpret_cast<float*>(&m);
        for (int i = 0; i < 16; ++i)
            f[i] = (float)i;
        return m;
    }
}

TEST_F(MathfTest, MatrixIndexersAreColumnMajorAndChecked)
{
    const Matrix4x4 m = Counting();
    EXPECT_EQ(9.0f, m.get_Item(1, 2));
    EXPECT_EQ(15.0f, m.get_Item(15));
    EXPECT_EQ("Invalid matrix index!", RaisedMessage<System::IndexOutOfRangeException>([&] { m.get_Item(16); }));
    Raised<System::IndexOutOfRangeException>([&] { m.get_Item(-1); });
    EXPECT_EQ(4.0f, m.get_Item(4, 0)) << "row + 4 x column";
    Raised<System::IndexOutOfRangeException>([&] { m.get_Item(0, 4); });
    const Vector4 c = m.Column(2);
    EXPECT_TRUE(c.Equals(Vector4(8.0f, 9.0f, 10.0f, 11.0f)));
}

TEST_F(MathfTest, TransformPointAffineOfAScale)
{
    const Matrix4x4 scale = Matrix4x4::ScaleMatrix(Vector3(2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(scale.TransformPointAffine(Vector3(1.0f, 1.0f, 1.0f)).Equals(Vector3(2.0f, 3.0f, 4.0f)));
    EXPECT_EQ(1.0f, scale.m33);
    EXPECT_EQ(0.0f, scale.m01);
}

TEST_F(MathfTest, ProductSumsInTheStatedOrder)
{
    // Row 0 of lhs is (1e8, 1, -1e8, 1): summed left to right, (1e8 + 1) is 1e8, so the row
    // gives 0 + 1 = 1; another order would give 0 or 2.
    Matrix4x4 lhs = {};
    lhs.m00 = 1e8f;
    lhs.m01 = 1.0f;
    lhs.m02 = -1e8f;
    lhs.m03 = 1.0f;
    Matrix4x4 rhs = {};
    rhs.m00 = rhs.m10 = rhs.m20 = rhs.m30 = 1.0f;  // column 0 all ones
    const Matrix4x4 product = lhs * rhs;
    EXPECT_EQ(1.0f, product.m00);
    const Matrix4x4 counting = Counting();
    const Matrix4x4 identity = Matrix4x4::ScaleMatrix(Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE((counting * identity).Equals(counting));
    EXPECT_TRUE((identity * counting).Equals(counting));
}

TEST_F(MathfTest, TRSPassesItsArgumentsByReference)
{
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(1.0f, 2.0f, 3.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(2.0f, 3.0f, 4.0f));
    for (const void* argument : Engine().trsArguments)
        EXPECT_NE(nullptr, argument);
    EXPECT_EQ(2.0f, m.m00);
    EXPECT_EQ(3.0f, m.m11);
    EXPECT_EQ(4.0f, m.m22);
    EXPECT_EQ(1.0f, m.m03);
    EXPECT_EQ(2.0f, m.m13);
    EXPECT_EQ(3.0f, m.m23);
    EXPECT_EQ(1.0f, m.m33);
}

TEST_F(MathfTest, MatrixEqualityAndHash)
{
    const Matrix4x4 m = Counting();
    Matrix4x4 nan = m;
    nan.m12 = NAN;
    EXPECT_TRUE(nan.Equals(Box(nan))) << "NaN equals NaN in object equality";
    EXPECT_FALSE(m.Equals(Box(nan)));
    EXPECT_FALSE(m.Equals(Box(m.Column(0))));
    EXPECT_EQ(m.Column(0).GetHashCode() ^ (int32_t)((uint32_t)m.Column(1).GetHashCode() << 2) ^ (m.Column(2).GetHashCode() >> 2) ^
                  (m.Column(3).GetHashCode() >> 1),
              m.GetHashCode());
    EXPECT_EQ(m.GetHashCode(), Box(m)->GetHashCode());
}

TEST_F(MathfTest, MatrixTextIsInRowOrder)
{
    const std::string text = Utf8(Matrix4x4::ScaleMatrix(Vector3(2.0f, 3.0f, 4.0f)).ToString());
    EXPECT_EQ("2.00000\t0.00000\t0.00000\t0.00000\n0.00000\t3.00000\t0.00000\t0.00000\n"
              "0.00000\t0.00000\t4.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n",
              text);
}

}  // namespace mathf_tests
