// The vector, rectangle, colour and bounds value types: hashes, the two equalities, the
// stated single-precision arithmetic and the engine-backed RectOffset.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <math.h>

#include "Managed/Api/Math/Bounds.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"

using namespace api_test;
using namespace MorvaEngine;

namespace
{
    class ValueTypeTest : public ApiTest
    {
    };

    int32_t H(float f) { return (int32_t)BitsOf(f); }
}

// [SECTION] Vectors
TEST_F(ValueTypeTest, VectorHashes)
{
    EXPECT_EQ(0x3F800000, Vector2(1.0f, 2.0f).GetHashCode()) << "the y term 0x40000000 << 2 overflows to 0";
    const Vector3 v(1.5f, -2.0f, 3.25f);
    EXPECT_EQ(H(1.5f) ^ (int32_t)((uint32_t)H(-2.0f) << 2) ^ (H(3.25f) >> 2), v.GetHashCode());
    EXPECT_LT(H(-2.0f), 0) << "an arithmetic shift keeps the sign of negative patterns";
    const Vector4 w(1.0f, -2.0f, -3.0f, -4.0f);
    EXPECT_EQ(H(1.0f) ^ (int32_t)((uint32_t)H(-2.0f) << 2) ^ (H(-3.0f) >> 2) ^ (H(-4.0f) >> 1), w.GetHashCode());
    EXPECT_EQ(v.GetHashCode(), Box(v)->GetHashCode());
}

TEST_F(ValueTypeTest, ApproximateEqualityUsesTheSquaredDistance)
{
    EXPECT_TRUE(Vector3(1.0f, 2.0f, 3.0f) == Vector3(1.000001f, 2.0f, 3.0f));
    EXPECT_FALSE(Vector3(1.0f, 2.0f, 3.0f) == Vector3(1.00001f, 2.0f, 3.0f)) << "1.0027e-10 is not below the threshold";
    EXPECT_TRUE(Vector3::op_Inequality(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.00001f, 2.0f, 3.0f)));
    EXPECT_TRUE(Vector2(0.0f, 0.0f) == Vector2(0.000001f, 0.0f));
    EXPECT_TRUE(Vector4(1.0f, 1.0f, 1.0f, 1.0f) == Vector4(1.0f, 1.0f, 1.0f, 1.000001f));
    EXPECT_FALSE(Vector4(1.0f, 1.0f, 1.0f, 1.0f) == Vector4(1.0f, 1.0f, 1.0f, 1.0001f));
    const Vector3 nan(NAN, 0.0f, 0.0f);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(Vector3::op_Inequality(nan, nan));
    EXPECT_EQ(9.99999944e-11f, kEqualityThreshold);
    EXPECT_EQ(0x2EDBE6FEu, BitsOf(kEqualityThreshold));
}

TEST_F(ValueTypeTest, ObjectEqualityIsExact)
{
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(zero.Equals(Box(Vector3(-0.0f, 0.0f, 0.0f))));
    EXPECT_FALSE(zero.Equals(Box(Vector4(0.0f, 0.0f, 0.0f, 0.0f))));
    EXPECT_FALSE(zero.Equals(QUORAX_STR("(0, 0, 0)")));
    EXPECT_FALSE(zero.Equals(nullptr));
    EXPECT_FALSE(Vector3(1.0f, 2.0f, 3.0f).Equals(Box(Vector3(1.000001f, 2.0f, 3.0f))));
    const Vector3 nan(NAN, 0.0f, 0.0f);
    EXPECT_TRUE(nan.Equals(Box(nan)));
    // A boxed vector uses the same equality.
    EXPECT_TRUE(Box(nan)->Equals(Box(nan)));
    EXPECT_TRUE(Vector2(1.0f, 2.0f).Equals(Box(Vector2(1.0f, 2.0f))));
    EXPECT_TRUE(Vector4(1.0f, 2.0f, 3.0f, NAN).Equals(Box(Vector4(1.0f, 2.0f, 3.0f, NAN))));
}

TEST_F(ValueTypeTest, Vector3Arithmetic)
{
    const Vector3 a(1.0f, -2.0f, 3.0f), b(4.0f, 5.0f, -6.0f);
    EXPECT_TRUE((a + b).Equals(Vector3(5.0f, 3.0f, -3.0f)));
    EXPECT_TRUE((a - b).Equals(Vector3(-3.0f, -7.0f, 9.0f)));
    EXPECT_TRUE((a * 2.0f).Equals(Vector3(2.0f, -4.0f, 6.0f)));
    EXPECT_TRUE(Vector3::Min(a, b).Equals(Vector3(1.0f, -2.0f, -6.0f)));
    EXPECT_TRUE(Vector3::Max(a, b).Equals(Vector3(4.0f, 5.0f, 3.0f)));
    EXPECT_TRUE(Vector3::get_zero().Equals(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ("(1.0, -2.0, 3.0)", Utf8(Box(a)->ToString()));
}

// [SECTION] Rect, LayerMask, Quaternion, Ray, RectOffset
TEST_F(ValueTypeTest, RectEdgesAndContains)
{
    Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_FALSE(r.Contains(Vector2(10.0f, 5.0f)));
    EXPECT_TRUE(r.Contains(Vector2(0.0f, 0.0f)));
    EXPECT_FALSE(r.Contains(Vector2(5.0f, 10.0f)));
    EXPECT_FALSE(r.Contains(Vector2(-0.001f, 5.0f)));
    r.set_x(2.0f);
    r.set_height(4.0f);
    EXPECT_EQ(12.0f, r.get_xMax());
    EXPECT_EQ(4.0f, r.get_yMax());
    EXPECT_EQ(2.0f, r.get_x());
    EXPECT_EQ(10.0f, r.get_width());
    EXPECT_EQ(sizeof(float) * 4, sizeof(Rect));
}

TEST_F(ValueTypeTest, LayerMaskConvertsUnchanged)
{
    const LayerMask mask = LayerMask::op_Implicit((int32_t)0x80000001);
    EXPECT_EQ((int32_t)0x80000001, mask.m_Mask);
    EXPECT_EQ((int32_t)0x80000001, LayerMask::op_Implicit(mask));
}

TEST_F(ValueTypeTest, RectOffsetLivesInAnEngineBlock)
{
    Ref<RectOffset> offset = New<RectOffset>();
    ASSERT_NE(nullptr, offset->GetNativePtr());
    EXPECT_EQ(0, offset->get_left());
    EXPECT_EQ(0, offset->get_bottom());
    offset->set_left(3);
    offset->set_right(4);
    offset->set_top(5);
    offset->set_bottom(6);
    EXPECT_EQ(7, offset->get_horizontal());
    EXPECT_EQ(11, offset->get_vertical());
    EXPECT_EQ(3, static_cast<int32_t*>(offset->GetNativePtr())[0]);
    EXPECT_EQ(6, static_cast<int32_t*>(offset->GetNativePtr())[3]);

    // A style's block is read through, and the style is kept.
    int32_t block[4] = { 1, 2, 3, 4 };
    Ref<RectOffset> borrowed = New<RectOffset>(Ref<System::Object>(New<System::Object>()), System::IntPtr{ block });
    EXPECT_EQ(3, borrowed->get_horizontal());
    borrowed->set_top(9);
    EXPECT_EQ(9, block[2]);

    Ref<RectOffset> missing = New<RectOffset>(nullptr, System::IntPtr{ nullptr });
    EXPECT_EQ("GetRef", RaisedMessage<System::NullReferenceException>([&] { missing->get_left(); }));
}

// [SECTION] Colours
TEST_F(ValueTypeTest, Color32FromColorClampsAndTruncates)
{
    const Color32 c = Color32::op_Implicit(Color(1.0f, 0.5f, 1.5f, -0.2f));
    EXPECT_EQ(255, c.r);
    EXPECT_EQ(127, c.g);
    EXPECT_EQ(255, c.b);
    EXPECT_EQ(0, c.a);
    EXPECT_EQ(0, Color32::op_Implicit(Color(NAN, 0.0f, 0.0f, 0.0f)).r);
    const Color back = Color32::op_Implicit(Color32(255, 0, 51, 255));
    EXPECT_EQ(1.0f, back.r);
    EXPECT_EQ(51.0f / 255.0f, back.b);
}

TEST_F(ValueTypeTest, Color32Lerp)
{
    const Color32 black(0, 0, 0, 0), white(255, 255, 255, 255);
    EXPECT_EQ(127, Color32::Lerp(black, white, 0.5f).r);
    EXPECT_EQ(127, Color32::Lerp(white, black, 0.5f).g);
    EXPECT_EQ(255, Color32::Lerp(black, white, 2.0f).b);
    EXPECT_EQ(0, Color32::Lerp(black, white, -1.0f).a);
    EXPECT_EQ("RGBA(255, 0, 0, 127)", Utf8(Box(Color32(255, 0, 0, 127))->ToString()));
}

TEST_F(ValueTypeTest, ColorLerpClampsOnlyTheFactor)
{
    const Color a(0.0f, 0.2f, 0.4f, 1.0f), b(1.0f, 0.6f, -0.4f, 0.0f);
    EXPECT_TRUE(Color::Lerp(a, b, 1.5f).Equals(Color::Lerp(a, b, 1.0f)));
    const Color nan = Color::Lerp(a, b, NAN);
    EXPECT_TRUE(isnan(nan.r) && isnan(nan.g) && isnan(nan.b) && isnan(nan.a));
    const Color c = Color::Lerp(a, b, 0.5f);
    EXPECT_EQ(a.g + (b.g - a.g) * 0.5f, c.g);
}

TEST_F(ValueTypeTest, ColorScalingAndTheTwoEqualities)
{
    EXPECT_TRUE((Color::get_white() * 0.5f).Equals(Color(0.5f, 0.5f, 0.5f, 0.5f)));
    const Color a(0.5f, 0.5f, 0.5f, 1.0f), b(0.5f, 0.500001f, 0.5f, 1.0f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(Box(b)));
    EXPECT_TRUE(a.Equals(Box(a)));
    EXPECT_FALSE(a.Equals(Box(Vector4(0.5f, 0.5f, 0.5f, 1.0f))));
    EXPECT_EQ(Color::op_Implicit(a).GetHashCode(), a.GetHashCode());
    EXPECT_TRUE(Color::get_grey().Equals(a));
    EXPECT_EQ(0.92156863f, Color::get_yellow().g);
    EXPECT_TRUE(Color(1.0f, 0.0f, 0.0f).Equals(Color::get_red()));
    EXPECT_EQ("RGBA(0.500, 0.500, 0.500, 1.000)", Utf8(Box(a)->ToString()));
}

// [SECTION] Bounds
TEST_F(ValueTypeTest, BoundsFromCentreAndSize)
{
    Bounds b(Vector3(1.0f, 2.0f, 3.0f), Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_TRUE(b.get_extents().Equals(Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(b.get_min().Equals(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(2.0f, 4.0f, 6.0f)));
    EXPECT_TRUE(b.get_size().Equals(Vector3(2.0f, 4.0f, 6.0f)));
    b.Encapsulate(Vector3(-1.0f, 5.0f, 0.0f));
    EXPECT_TRUE(b.get_min().Equals(Vector3(-1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(2.0f, 5.0f, 6.0f)));
    b.set_size(Vector3(4.0f, 4.0f, 4.0f));
    EXPECT_TRUE(b.get_extents().Equals(Vector3(2.0f, 2.0f, 2.0f)));
}

TEST_F(ValueTypeTest, BoundsSetMinMaxDoesNotReorder)
{
    Bounds b;
    b.SetMinMax(Vector3(2.0f, 2.0f, 2.0f), Vector3(0.0f, 1.0f, 4.0f));
    EXPECT_TRUE(b.get_extents().Equals(Vector3(-1.0f, -0.5f, 1.0f)));
    EXPECT_TRUE(b.get_center().Equals(Vector3(1.0f, 1.5f, 3.0f)));
}

TEST_F(ValueTypeTest, BoundsEqualityHashAndText)
{
    const Bounds a(Vector3(1.0f, 2.0f, 3.0f), Vector3(2.0f, 2.0f, 2.0f));
    const Bounds b(Vector3(1.000001f, 2.0f, 3.0f), Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(Bounds::op_Inequality(a, b));
    EXPECT_FALSE(a.Equals(Box(b)));
    EXPECT_TRUE(a.Equals(Box(a)));
    EXPECT_EQ(a.get_center().GetHashCode() ^ (int32_t)((uint32_t)a.get_extents().GetHashCode() << 2), a.GetHashCode());
    EXPECT_EQ("Center: (1.0, 2.0, 3.0), Extents: (1.0, 1.0, 1.0)", Utf8(Box(a)->ToString()));
}
