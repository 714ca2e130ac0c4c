// Muscle space: limit mapping, the axes kinds both ways, the tangent guard, wrapping and
// clamping of the half angle, and the bone-axis alignment.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanTestSupport.h"

namespace kinetramusclespacetests
{
using namespace kinetra;
using humantest::ExpectSameRotation;

// Unit quaternion for a turn by angle, in radians. The axis must already have length 1, like (0.6,
// 0.8, 0), because nothing is normalized here.
float4 AxisAngle(float x, float y, float z, float angle)
{
    return float4(x * sinf(0.5f * angle), y * sinf(0.5f * angle), z * sinf(0.5f * angle), cosf(0.5f * angle));
}

// All three axes share one range; signs and the pre and post rotations keep their defaults.
Axes MakeAxes(uint32_t type, float mn, float mx)
{
    Axes axes;
    axes.m_Type = type;
    axes.m_Limit.m_Min = float3(mn, mn, mn);
    axes.m_Limit.m_Max = float3(mx, mx, mx);
    return axes;
}

using MuscleSpaceFixture = kinetratest::ConstantFixture;

TEST_F(MuscleSpaceFixture, ANodeWithoutAxesUsesHalfAngleTangents)
{
    Skeleton* skeleton = kinetratest::MakeSkeleton({-1}, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    const float4 m = RotationToMuscles(*skeleton, *pose, 0);
    EXPECT_EQ(m.x, 0.0f);
    EXPECT_EQ(m.y, 0.0f);
    EXPECT_EQ(m.z, 0.0f);
    // Without axes the muscles are the half-angle tangents x/w, y/w and z/w, so the rotation is
    // (0.5, 0, 0, 1) normalized: dividing its x by its w gives 0.5 again.
    MusclesToRotation(*skeleton, *pose, float4(0.5f, 0.0f, 0.0f, 0.0f), 0);
    ExpectSameRotation(pose->m_X[0].q, hmath::Normalize(float4(0.5f, 0.0f, 0.0f, 1.0f)), 1e-6f);
    // A tiny w divides by the guard instead.
    EXPECT_FLOAT_EQ(HalfAngleTangents(float4(0.5f, 0.0f, 0.0f, 1e-7f)).x, 0.5f / 1e-6f);
    // The guard is positive for a tiny negative w too, so the result is +500000 and does not flip
    // its sign.
    EXPECT_FLOAT_EQ(HalfAngleTangents(float4(0.5f, 0.0f, 0.0f, -1e-7f)).x, 0.5f / 1e-6f);
}

TEST(KinetraMuscleSpace, LimitsMapAnglesBothWays)
{
    Limit limit;
    limit.m_Min = float3(-1.0f, -2.0f, -0.5f);
    limit.m_Max = float3(1.0f, 2.0f, 0.5f);
    // The sign is kept while the size is divided by the limit: -1 against a minimum of -2 gives
    // -0.5, and 0.25 against a maximum of 0.5 gives 0.5.
    const float4 n = NormalizeByLimit(limit, float4(0.0f, -1.0f, 0.25f, 0.0f));
    EXPECT_FLOAT_EQ(n.y, -0.5f);
    EXPECT_FLOAT_EQ(n.z, 0.5f);
    const float4 s = ScaleByLimit(limit, n);
    EXPECT_FLOAT_EQ(s.y, -1.0f);
    EXPECT_FLOAT_EQ(s.z, 0.25f);

    Limit zero;
    zero.m_Min = float3(0.0f, 0.0f, 0.0f);
    zero.m_Max = float3(0.0f, 0.0f, 0.0f);
    // A range of zero width has to give 0; a plain division would give infinity here.
    const float4 z = NormalizeByLimit(zero, float4(0.3f, -0.3f, 1.0f, 0.0f));
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 0.0f);
    // The default limit passes values through.
    const float4 p = NormalizeByLimit(Limit(), float4(0.3f, -0.3f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(p.x, 0.3f);
    EXPECT_FLOAT_EQ(p.y, -0.3f);
}

TEST(KinetraMuscleSpace, EulerAxesBuildZYXAndConvertBack)
{
    const Axes axes;  // type 3, pass-through limits, identity frames
    const float4 q = AxesMusclesToRotation(axes, float4(0.3f, 0.2f, -0.5f, 0.0f));
    // In this product the x turn acts first, then y, then z. Another order gives another rotation
    // for the same three angles.
    const float4 reference = hmath::Normalize(
        hmath::Mul(hmath::Mul(AxisAngle(0, 0, 1, -0.5f), AxisAngle(0, 1, 0, 0.2f)), AxisAngle(1, 0, 0, 0.3f)));
    ExpectSameRotation(q, reference, 1e-5f);
    const float4 back = AxesRotationToMuscles(axes, q);
    EXPECT_NEAR(back.x, 0.3f, 1e-4f);
    EXPECT_NEAR(back.y, 0.2f, 1e-4f);
    EXPECT_NEAR(back.z, -0.5f, 1e-4f);

    // 90° about y: the gimbal branch, z 0 and y a quarter turn.
    const float4 gimbal = AxesRotationToMuscles(axes, AxisAngle(0, 1, 0, 1.5707964f));
    // With y at a quarter turn, x and z turn about the same line, so only their combination is
    // defined. The branch fixes z at exactly 0 and leaves the remainder to x, which is 0 here.
    EXPECT_EQ(gimbal.z, 0.0f);
    EXPECT_NEAR(gimbal.y, 1.5707964f, 1e-3f);
    EXPECT_NEAR(gimbal.x, 0.0f, 1e-4f);
}

TEST(KinetraMuscleSpace, SplitKindsRoundTripUnderLimitsPreAndPost)
{
    for (uint32_t type : {1u, 2u, 0u})
    {
        SCOPED_TRACE(type);
        // The uneven limits make the round trip fail if one direction uses the minimum where the
        // other uses the maximum.
        Axes axes = MakeAxes(type, -1.5f, 2.0f);
        axes.m_PreQ = AxisAngle(0, 0, 1, 0.4f);
        axes.m_PostQ = AxisAngle(0.6f, 0.8f, 0, -0.7f);
        // Negative signs on x and z alone show whether both directions apply the sign per axis.
        axes.m_Sgn = float3(-1.0f, 1.0f, -1.0f);
        const float4 q = hmath::Normalize(hmath::Mul(AxisAngle(1, 0, 0, 0.5f), AxisAngle(0, 0.6f, 0.8f, 0.9f)));
        const float4 m = AxesRotationToMuscles(axes, q);
        ExpectSameRotation(AxesMusclesToRotation(axes, m), q, 1e-5f);
        // Muscles 0 give the rest rotation.
        ExpectSameRotation(AxesMusclesToRotation(axes, float4()), AxesRestRotation(axes), 1e-6f);
    }
}

TEST(KinetraMuscleSpace, TwistAnglesWrapAndTheHalfAngleClamps)
{
    // A muscle of 1 at a maximum of 4 rad turns by 4 − 2π.
    const float4 wrapped = AxesMusclesToRotation(MakeAxes(1, -4.0f, 4.0f), float4(1.0f, 0.0f, 0.0f, 0.0f));
    ExpectSameRotation(wrapped, AxisAngle(1, 0, 0, 4.0f - 6.2831853f), 1e-5f);
    // At exactly π the angle wraps to −π and the half angle stops just short of −π/2.
    const float4 clamped = AxesMusclesToRotation(MakeAxes(1, -3.1415927f, 3.1415927f), float4(1.0f, 0.0f, 0.0f, 0.0f));
    // A half angle close to −π/2 has a sine near -1 and a cosine just above 0. Stopping short of
    // the end keeps w positive, so its tangent stays finite.
    EXPECT_LT(clamped.x, -0.99999f);
    EXPECT_GT(clamped.w, 0.0f);
    EXPECT_LT(clamped.w, 1e-5f);
    EXPECT_TRUE(std::isfinite(clamped.x) && std::isfinite(clamped.w));
}

TEST(KinetraMuscleSpace, AlignBoneAxisKeepsATwistAndTurnsASwing)
{
    Axes axes = MakeAxes(1, -1.0f, 1.0f);
    float4 twisted = AxisAngle(1, 0, 0, 1.0f);
    // Both rotations turn about x and so leave the bone axis where it is. No swing is needed, and
    // the twist stays 1.0 instead of becoming the reference's 0.3.
    AlignBoneAxis(axes, AxisAngle(1, 0, 0, 0.3f), twisted);
    ExpectSameRotation(twisted, AxisAngle(1, 0, 0, 1.0f), 1e-6f);

    const float4 reference = AxisAngle(0, 0, 1, 0.8f);
    float4 swung = AxisAngle(0, 1, 0, 0.5f);
    AlignBoneAxis(axes, reference, swung);
    // Only the direction of the x axis is compared, as the alignment does not promise to copy the
    // twist of the reference.
    const float3 a = hmath::Rotate(reference, float3(1, 0, 0)), b = hmath::Rotate(swung, float3(1, 0, 0));
    humantest::ExpectNear3(b, a.x, a.y, a.z, 1e-5f);
}

TEST(KinetraMuscleSpace, PolynomialsStayNearTheLibrary)
{
    // Values beyond 1 in size, such as -5 and 20, are included because the arctangent must hold
    // for any tangent, not only in the middle range.
    for (float u : {-5.0f, -1.0f, -0.3f, 0.0f, 0.7f, 1.0f, 20.0f})
        EXPECT_NEAR(PolyAtan(u), atanf(u), 1e-5f) << u;
    // Both ends of the domain, -1 and 1, are sampled, where the slope of the arccosine is infinite
    // and an approximation is hardest.
    for (float x : {-1.0f, -0.5f, 0.0f, 0.2f, 1.0f})
        EXPECT_NEAR(PolyAcos(x), acosf(x), 1e-4f) << x;
    for (float h : {-3.0f, -0.5f, 0.0f, 1.2f, 2.9f})
    {
        float c, s;
        PolyCosSin(h, c, s);
        EXPECT_NEAR(c, cosf(h), 1e-5f) << h;
        EXPECT_NEAR(s, sinf(h), 1e-5f) << h;
    }
    // Checked from 0 to 1 only, with an absolute tolerance wider than for the other functions.
    for (float x : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_NEAR(PolyPow4(x), x * x * x * x, 2e-3f) << x;
}
}
