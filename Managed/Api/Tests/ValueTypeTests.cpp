// The vector, rectangle, colour and bounds value types: hashes, the two equalities, the
// stated single-precision arithmetic and the engine-backed RectOffset.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <float.h>
#include <math.h>

#include <vector>

#include "Managed/Api/Math/Bounds.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/UI/Canvas.h"

namespace value_type_tests
{

using namespace api_test;
using namespace MorvaEngine;

namespace
{
    // Adds nothing to the common fixture; it gives these tests a suite name of their own.
    class ValueTypeTest : public ApiTest
    {
    };

    // The float's bit pattern as a signed number. The sign matters: the expected hashes below
    // shift it right, and a signed shift copies the top bit down where an unsigned one would fill
    // with zeros.
    int32_t H(float f) { return (int32_t)BitsOf(f); }
}

// [SECTION] Vectors
TEST_F(ValueTypeTest, VectorHashes)
{
    EXPECT_EQ(0x3F800000, Vector2(1.0f, 2.0f).GetHashCode()) << "the y term 0x40000000 << 2 overflows to 0";
    const Vector3 v(1.5f, -2.0f, 3.25f);
    // The left shift is done on an unsigned value because shifting a negative signed one left is
    // not defined in older C++ standards. The right shift stays signed on purpose. The same
    // pattern returns in the hashes of Vector4, Rect, Quaternion and Bounds.
    EXPECT_EQ(H(1.5f) ^ (int32_t)((uint32_t)H(-2.0f) << 2) ^ (H(3.25f) >> 2), v.GetHashCode());
    EXPECT_LT(H(-2.0f), 0) << "an arithmetic shift keeps the sign of negative patterns";
    // z and w are negative so that the kind of right shift shows. For -3 the pattern 0xC0400000 >>
    // 2 is 0xF0100000 when the sign is kept and 0x30100000 when it is not. The Vector3 above has a
    // positive z and could not tell the two apart.
    const Vector4 w(1.0f, -2.0f, -3.0f, -4.0f);
    EXPECT_EQ(H(1.0f) ^ (int32_t)((uint32_t)H(-2.0f) << 2) ^ (H(-3.0f) >> 2) ^ (H(-4.0f) >> 1), w.GetHashCode());
    EXPECT_EQ(v.GetHashCode(), Box(v)->GetHashCode());
}

TEST_F(ValueTypeTest, ApproximateEqualityUsesTheSquaredDistance)
{
    // In single precision 1.000001f lies about 9.54e-7 above 1, and its square, 9.1e-13, is far
    // below the threshold of about 1e-10. The next line's difference is ten times larger, so its
    // square is a hundred times larger and just misses.
    EXPECT_TRUE(Vector3(1.0f, 2.0f, 3.0f) == Vector3(1.000001f, 2.0f, 3.0f));
    EXPECT_FALSE(Vector3(1.0f, 2.0f, 3.0f) == Vector3(1.00001f, 2.0f, 3.0f)) << "1.0027e-10 is not below the threshold";
    EXPECT_TRUE(Vector3::op_Inequality(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.00001f, 2.0f, 3.0f)));
    EXPECT_TRUE(Vector2(0.0f, 0.0f) == Vector2(0.000001f, 0.0f));
    EXPECT_TRUE(Vector4(1.0f, 1.0f, 1.0f, 1.0f) == Vector4(1.0f, 1.0f, 1.0f, 1.000001f));
    // A difference of 1e-4 squares to about 1e-8, well over the threshold.
    EXPECT_FALSE(Vector4(1.0f, 1.0f, 1.0f, 1.0f) == Vector4(1.0f, 1.0f, 1.0f, 1.0001f));
    // The squared distance is NaN, and NaN is not below any threshold, so == is false even for a
    // vector and itself. The inequality has to be the negation of that result; written as its own
    // comparison with the threshold it could be false as well.
    const Vector3 nan(NAN, 0.0f, 0.0f);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(Vector3::op_Inequality(nan, nan));
    // The constant is one step below the float that 1e-10f rounds to, whose bits end in FF. The
    // bits are checked too, so that a tidied-up literal does not go unnoticed.
    EXPECT_EQ(9.99999944e-11f, kEqualityThreshold);
    EXPECT_EQ(0x2EDBE6FEu, BitsOf(kEqualityThreshold));
}

TEST_F(ValueTypeTest, ObjectEqualityIsExact)
{
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    // Zero and minus zero have different bits but compare equal, so Equals cannot be a memory
    // comparison. NaN further down equals itself, so it cannot be a plain float comparison either:
    // components match when they are equal or both NaN.
    EXPECT_TRUE(zero.Equals(Box(Vector3(-0.0f, 0.0f, 0.0f))));
    // The type is checked before the components: four zeros in a Vector4 do not equal three in a
    // Vector3, and neither a string nor null raises an error.
    EXPECT_FALSE(zero.Equals(Box(Vector4(0.0f, 0.0f, 0.0f, 0.0f))));
    EXPECT_FALSE(zero.Equals(QUORAX_STR("(0, 0, 0)")));
    EXPECT_FALSE(zero.Equals(nullptr));
    // The same pair is equal under ==, as the previous test shows. Code that moves from one
    // equality to the other changes its result for such values.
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
    // Min and Max choose per component, so the result may be neither input: x and y come from a
    // here and z from b.
    EXPECT_TRUE(Vector3::Min(a, b).Equals(Vector3(1.0f, -2.0f, -6.0f)));
    EXPECT_TRUE(Vector3::Max(a, b).Equals(Vector3(4.0f, 5.0f, 3.0f)));
    EXPECT_TRUE(Vector3::get_zero().Equals(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ("(1.0, -2.0, 3.0)", Utf8(Box(a)->ToString()));
}

TEST_F(ValueTypeTest, NormalizeLeavesShortVectorsAtZero)
{
    // A length of 0.000005 is below the limit of 0.00001 and gives zero, while 0.00002 is above it
    // and gives a full unit vector. The limit keeps a tiny or zero length from being used as a
    // divisor.
    EXPECT_TRUE(Vector3::Normalize(Vector3(0.000005f, 0.0f, 0.0f)).Equals(Vector3::get_zero()));
    EXPECT_TRUE(Vector3::Normalize(Vector3(0.00002f, 0.0f, 0.0f)).Equals(Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Vector3(0.0f, 3.0f, 4.0f).get_normalized().Equals(Vector3(0.0f, 0.6f, 0.8f)));
    // The static Normalize used above returns a new vector; the member of the same name changes
    // the one it is called on.
    Vector3 v(0.0f, 0.0f, -2.0f);
    v.Normalize();
    EXPECT_TRUE(v.Equals(Vector3(0.0f, 0.0f, -1.0f))) << "in place";
    EXPECT_EQ(0x3727C5ACu, BitsOf(kNormalizeThreshold));
}

// A labelled row for the tables below. The actual value is computed while the table is built, so
// the loops just compare, and the label says which row failed.
struct Vector3Case
{
    const char* what;
    Vector3 actual;
    Vector3 expected;
};

TEST_F(ValueTypeTest, InterpolationAndMoves)
{
    const Vector3 a(1.0f, 2.0f, 3.0f), b(5.0f, -2.0f, 3.0f);
    // MoveTowards onto itself has a distance of 0, which must not become a divisor. A negative
    // step walks away from the target, so -2 ends at x = -2. Project divides by the normal's
    // squared length: 6 / 4 * 2 gives 3. For the tiny normal that square is about 1e-40 and is
    // treated as zero; dividing by it would give roughly (2, 0, 0).
    const Vector3Case cases[] = {
        { "Lerp past 1 is b", Vector3::Lerp(a, b, 2.0f), b },
        { "Lerp below 0 is a", Vector3::Lerp(a, b, -1.0f), a },
        { "Lerp half way", Vector3::Lerp(a, b, 0.5f), Vector3(3.0f, 0.0f, 3.0f) },
        { "MoveTowards by 3", Vector3::MoveTowards(Vector3::get_zero(), Vector3(10.0f, 0.0f, 0.0f), 3.0f), Vector3(3.0f, 0.0f, 0.0f) },
        { "MoveTowards past it", Vector3::MoveTowards(Vector3::get_zero(), Vector3(10.0f, 0.0f, 0.0f), 20.0f), Vector3(10.0f, 0.0f, 0.0f) },
        { "MoveTowards onto itself", Vector3::MoveTowards(a, a, 1.0f), a },
        { "MoveTowards away", Vector3::MoveTowards(Vector3::get_zero(), Vector3(10.0f, 0.0f, 0.0f), -2.0f), Vector3(-2.0f, 0.0f, 0.0f) },
        { "Project", Vector3::Project(Vector3(2.0f, 3.0f, 4.0f), Vector3(0.0f, 2.0f, 0.0f)), Vector3(0.0f, 3.0f, 0.0f) },
        { "Project on a tiny normal", Vector3::Project(Vector3(2.0f, 3.0f, 4.0f), Vector3(1e-20f, 0.0f, 0.0f)), Vector3::get_zero() },
        { "Scale", Vector3::Scale(a, b), Vector3(5.0f, -4.0f, 9.0f) },
        { "negation", -a, Vector3(-1.0f, -2.0f, -3.0f) },
        { "d * v", 2.0f * a, Vector3(2.0f, 4.0f, 6.0f) },
        { "v / d", a / 2.0f, Vector3(0.5f, 1.0f, 1.5f) },
        { "from two floats", Vector3(7.0f, 8.0f), Vector3(7.0f, 8.0f, 0.0f) },
    };
    // Equals is exact, so these results must match to the last bit, where == would let a small
    // rounding difference pass.
    for (const Vector3Case& c : cases)
        EXPECT_TRUE(c.expected.Equals(c.actual)) << c.what << ": " << Utf8(c.actual.ToString());
    // Lerp lets a NaN factor through.
    EXPECT_TRUE(isnan(Vector3::Lerp(a, b, NAN).x));
}

TEST_F(ValueTypeTest, AnglesDistancesAndLengths)
{
    const Vector3 x(1.0f, 0.0f, 0.0f);
    // The angle is the arc cosine of the dot product of the normalised vectors. Rounding can push
    // that product slightly above 1, where the arc cosine is NaN, so it has to be limited to -1..1
    // first for the second check to give exactly 0.
    EXPECT_EQ(0.0f, Vector3::Angle(x, x));
    // Normalised, these two have a dot product just above 1 in single precision.
    EXPECT_EQ(0.0f, Vector3::Angle(Vector3(0.3f, 0.3f, 0.3f), Vector3(0.3f, 0.3f, 0.3f)));
    EXPECT_NEAR(180.0f, Vector3::Angle(x, Vector3(-1.0f, 0.0f, 0.0f)), 1e-4f);
    // A zero vector normalises to zero, so the dot product is 0 and the angle comes out as 90
    // degrees, not as an error or NaN.
    EXPECT_NEAR(90.0f, Vector3::Angle(x, Vector3::get_zero()), 1e-4f) << "a zero vector";
    // The difference is (3, 4, 0), whose length is exactly 5, so an exact comparison is possible
    // here.
    EXPECT_EQ(5.0f, Vector3::Distance(Vector3(1.0f, 1.0f, 1.0f), Vector3(4.0f, 5.0f, 1.0f)));
    EXPECT_EQ(5.0f, Vector3(3.0f, 4.0f, 0.0f).get_magnitude());
    EXPECT_EQ(25.0f, Vector3::SqrMagnitude(Vector3(3.0f, 4.0f, 0.0f)));
    // 4 + 10 + 18 = 32. Small whole numbers are exact in single precision, so the sums need no
    // tolerance.
    EXPECT_EQ(32.0f, Vector3::Dot(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(11.0f, Vector2::Dot(Vector2(1.0f, 2.0f), Vector2(3.0f, 4.0f)));
    EXPECT_EQ(5.0f, Vector2(1.0f, 2.0f).get_sqrMagnitude());
    EXPECT_EQ(30.0f, Vector4(1.0f, 2.0f, 3.0f, 4.0f).get_sqrMagnitude());
    EXPECT_EQ(20.0f, Vector4::Dot(Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4(4.0f, 3.0f, 2.0f, 1.0f)));
}

TEST_F(ValueTypeTest, IndexersReadWriteAndRaisePastTheirComponents)
{
    Vector2 v2(1.0f, 2.0f);
    Vector3 v3(1.0f, 2.0f, 3.0f);
    Vector4 v4(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(2.0f, v2.get_Item(1));
    EXPECT_EQ(3.0f, v3.get_Item(2));
    EXPECT_EQ(4.0f, v4.get_Item(3)) << "index 3 of a Vector4 is w";
    v3.set_Item(0, 9.0f);
    EXPECT_EQ(9.0f, v3.x);
    // Index 2 is the first one past a Vector2, 3 past a Vector3 and 4 past a Vector4. The last of
    // these goes through the setter, so both directions are range-checked.
    const std::string e2 = RaisedMessage<System::IndexOutOfRangeException>([&] { v2.get_Item(2); });
    const std::string e3 = RaisedMessage<System::IndexOutOfRangeException>([&] { v3.get_Item(3); });
    const std::string e4 = RaisedMessage<System::IndexOutOfRangeException>([&] { v4.set_Item(4, 0.0f); });
    // A negative index has to raise as well; a test against the upper end alone would let it
    // through.
    RaisedMessage<System::IndexOutOfRangeException>([&] { v3.set_Item(-1, 0.0f); });
    EXPECT_TRUE(e2 != e3 && e3 != e4 && !e2.empty()) << "a text per type";
}

TEST_F(ValueTypeTest, NamedVectorsConversionsAndVector2Arithmetic)
{
    const Vector3Case named[] = {
        { "one", Vector3::get_one(), Vector3(1.0f, 1.0f, 1.0f) },       { "forward", Vector3::get_forward(), Vector3(0.0f, 0.0f, 1.0f) },
        { "back", Vector3::get_back(), Vector3(0.0f, 0.0f, -1.0f) },    { "up", Vector3::get_up(), Vector3(0.0f, 1.0f, 0.0f) },
        { "down", Vector3::get_down(), Vector3(0.0f, -1.0f, 0.0f) },    { "left", Vector3::get_left(), Vector3(-1.0f, 0.0f, 0.0f) },
        { "right", Vector3::get_right(), Vector3(1.0f, 0.0f, 0.0f) },
        { "Vector2 to Vector3", Vector2::op_Implicit(Vector2(1.0f, 2.0f)), Vector3(1.0f, 2.0f, 0.0f) },
    };
    for (const Vector3Case& c : named)
        EXPECT_TRUE(c.expected.Equals(c.actual)) << c.what;
    // The conversions share one name and are chosen by argument type: two components gain a z of
    // 0, three lose theirs. A round trip through Vector2 therefore does not restore z.
    EXPECT_TRUE(Vector2::op_Implicit(Vector3(1.0f, 2.0f, 3.0f)).Equals(Vector2(1.0f, 2.0f))) << "z dropped";
    EXPECT_TRUE(Vector2::get_one().Equals(Vector2(1.0f, 1.0f)));
    EXPECT_TRUE(Vector2::get_up().Equals(Vector2(0.0f, 1.0f)));
    EXPECT_TRUE(Vector2::get_right().Equals(Vector2(1.0f, 0.0f)));
    EXPECT_TRUE(Vector4::get_zero().Equals(Vector4(0.0f, 0.0f, 0.0f, 0.0f)));
    const Vector2 a(1.0f, 2.0f), b(3.0f, -4.0f);
    EXPECT_TRUE((a + b).Equals(Vector2(4.0f, -2.0f)));
    EXPECT_TRUE((a - b).Equals(Vector2(-2.0f, 6.0f)));
    EXPECT_TRUE((a * 3.0f).Equals(Vector2(3.0f, 6.0f)));
    EXPECT_TRUE((a / 2.0f).Equals(Vector2(0.5f, 1.0f)));
    EXPECT_TRUE(Vector2::Scale(a, b).Equals(Vector2(3.0f, -8.0f)));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE((Vector4(4.0f, 4.0f, 4.0f, 4.0f) - Vector4(1.0f, 2.0f, 3.0f, 4.0f)).Equals(Vector4(3.0f, 2.0f, 1.0f, 0.0f)));
    EXPECT_TRUE((Vector4(2.0f, 4.0f, 6.0f, 8.0f) / 2.0f).Equals(Vector4(1.0f, 2.0f, 3.0f, 4.0f)));
    EXPECT_TRUE(isinf((a / 0.0f).x)) << "division by zero is not guarded";
    EXPECT_EQ("(1.0, 2.0)", Utf8(a.ToString()));
    EXPECT_EQ("(1.0, 2.0, 3.0, 4.0)", Utf8(Vector4(1.0f, 2.0f, 3.0f, 4.0f).ToString()));
}

TEST_F(ValueTypeTest, UIVertexDefaults)
{
    const UIVertex v = UIVertex::GetDefaultVertex();
    EXPECT_TRUE(v.position.Equals(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(v.normal.Equals(Vector3(0.0f, 0.0f, -1.0f)));
    EXPECT_TRUE(v.tangent.Equals(Vector4(1.0f, 0.0f, 0.0f, -1.0f)));
    EXPECT_TRUE(UIVertex::GetDefaultTangent().Equals(v.tangent));
    // The same colour is expected from the vertex and from the separate getter, so a change to one
    // default must be made in both. Color32 is compared by its fields here.
    for (const Color32& c : { v.color, UIVertex::GetDefaultColor() })
        EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) << "opaque white";
    for (const Vector2& uv : { v.uv0, v.uv1, v.uv2, v.uv3 })
        EXPECT_TRUE(uv.Equals(Vector2(0.0f, 0.0f)));
}

// [SECTION] Rect, LayerMask, Quaternion, Ray, RectOffset
TEST_F(ValueTypeTest, RectEdgesAndContains)
{
    Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    // The range is half open: the left and top values belong to the rectangle, and x = 10 or y =
    // 10 no longer does. Two rectangles side by side thus never both contain a point on their
    // common edge.
    EXPECT_FALSE(r.Contains(Vector2(10.0f, 5.0f)));
    EXPECT_TRUE(r.Contains(Vector2(0.0f, 0.0f)));
    EXPECT_FALSE(r.Contains(Vector2(5.0f, 10.0f)));
    EXPECT_FALSE(r.Contains(Vector2(-0.001f, 5.0f)));
    // set_x moves the whole rectangle and keeps the width, so xMax goes from 10 to 2 + 10 = 12.
    // Compare set_xMin in a later test, which keeps xMax and changes the width.
    r.set_x(2.0f);
    r.set_height(4.0f);
    EXPECT_EQ(12.0f, r.get_xMax());
    EXPECT_EQ(4.0f, r.get_yMax());
    EXPECT_EQ(2.0f, r.get_x());
    EXPECT_EQ(10.0f, r.get_width());
    // Four floats without padding; an additional field would break the layout.
    EXPECT_EQ(sizeof(float) * 4, sizeof(Rect));
}

TEST_F(ValueTypeTest, LayerMaskConvertsUnchanged)
{
    // The top bit is set, so the value is negative as an int32_t. Both conversions must carry the
    // bits over unchanged, without clamping or a sign check.
    const LayerMask mask = LayerMask::op_Implicit((int32_t)0x80000001);
    EXPECT_EQ((int32_t)0x80000001, mask.m_Mask);
    EXPECT_EQ((int32_t)0x80000001, LayerMask::op_Implicit(mask));
}

TEST_F(ValueTypeTest, RectOffsetLivesInAnEngineBlock)
{
    Ref<RectOffset> offset = New<RectOffset>();
    // ASSERT and not EXPECT, because the checks below read through this pointer.
    ASSERT_NE(nullptr, offset->GetNativePtr());
    EXPECT_EQ(0, offset->get_left());
    EXPECT_EQ(0, offset->get_bottom());
    offset->set_left(3);
    offset->set_right(4);
    offset->set_top(5);
    offset->set_bottom(6);
    EXPECT_EQ(7, offset->get_horizontal());
    EXPECT_EQ(11, offset->get_vertical());
    // Reads the block directly to fix its layout: left, right, top, bottom as four int32_t values,
    // with left at index 0 and bottom at 3. The sums above are 3 + 4 = 7 and 5 + 6 = 11.
    EXPECT_EQ(3, static_cast<int32_t*>(offset->GetNativePtr())[0]);
    EXPECT_EQ(6, static_cast<int32_t*>(offset->GetNativePtr())[3]);

    // A style's block is read through, and the style is kept.
    int32_t block[4] = { 1, 2, 3, 4 };
    // With a style and a pointer the offset uses the given block and makes no copy: the horizontal
    // sum is 1 + 2 = 3, and setting top shows up in block[2]. The array must therefore stay alive
    // for as long as the offset is used.
    Ref<RectOffset> borrowed = New<RectOffset>(Ref<System::Object>(New<System::Object>()), System::IntPtr{ block });
    EXPECT_EQ(3, borrowed->get_horizontal());
    borrowed->set_top(9);
    EXPECT_EQ(9, block[2]);

    // Creating an offset on a null block succeeds; the error comes at the first access.
    Ref<RectOffset> missing = New<RectOffset>(nullptr, System::IntPtr{ nullptr });
    EXPECT_EQ("GetRef", RaisedMessage<System::NullReferenceException>([&] { missing->get_left(); }));
}

struct RectCase
{
    const char* what;
    Rect actual;
    Rect expected;
};

TEST_F(ValueTypeTest, MovingAnEdgeKeepsTheOppositeOne)
{
    // Applies one setter, passed as a member pointer, to a fresh 10 by 10 rectangle at the origin,
    // so the rows do not build on one another.
    auto with = [](void (Rect::*set)(float), float v) {
        Rect r(0.0f, 0.0f, 10.0f, 10.0f);
        (r.*set)(v);
        return r;
    };
    // Setting xMin to 4 leaves the right edge at 10, so the width becomes 10 - 4 = 6. Setting xMax
    // changes the width alone. Nothing is clamped: an xMin of 12 gives a width of 10 - 12 = -2,
    // and callers can end up with an inverted rectangle this way.
    const RectCase cases[] = {
        { "xMin", with(&Rect::set_xMin, 4.0f), Rect(4.0f, 0.0f, 6.0f, 10.0f) },
        { "xMax", with(&Rect::set_xMax, 4.0f), Rect(0.0f, 0.0f, 4.0f, 10.0f) },
        { "yMin", with(&Rect::set_yMin, 4.0f), Rect(0.0f, 4.0f, 10.0f, 6.0f) },
        { "yMax", with(&Rect::set_yMax, 4.0f), Rect(0.0f, 0.0f, 10.0f, 4.0f) },
        { "xMin past the right edge", with(&Rect::set_xMin, 12.0f), Rect(12.0f, 0.0f, -2.0f, 10.0f) },
        { "from position and size", Rect(Vector2(1.0f, 2.0f), Vector2(3.0f, 4.0f)), Rect(1.0f, 2.0f, 3.0f, 4.0f) },
    };
    for (const RectCase& c : cases)
        EXPECT_TRUE(c.expected == c.actual) << c.what << ": " << Utf8(c.actual.ToString());
    // The maximum is position plus size, (1 + 4, 2 + 6), and the centre is position plus half the
    // size, (1 + 2, 2 + 3).
    const Rect r(1.0f, 2.0f, 4.0f, 6.0f);
    EXPECT_TRUE(r.get_position().Equals(Vector2(1.0f, 2.0f)));
    EXPECT_TRUE(r.get_size().Equals(Vector2(4.0f, 6.0f)));
    EXPECT_TRUE(r.get_min().Equals(Vector2(1.0f, 2.0f)));
    EXPECT_TRUE(r.get_max().Equals(Vector2(5.0f, 8.0f)));
    EXPECT_TRUE(r.get_center().Equals(Vector2(3.0f, 5.0f)));
    EXPECT_TRUE(r.Contains(Vector3(1.0f, 2.0f, 99.0f))) << "z is not looked at";
}

// One pair with two expected answers, since a rectangle of negative size gives a different result
// when its edges may be put in order first.
struct OverlapCase
{
    const char* what;
    Rect a, b;
    bool overlaps, overlapsInverse;
};

TEST_F(ValueTypeTest, OverlapsIsStrictAndOrdersInvertedRectsOnlyWhenAsked)
{
    // A shared edge fails because 10 > 10 is false. The rectangle of width -10 has an xMin of 10
    // and an xMax of 0, so a plain test finds nothing to its right edge's left; ordered, it covers
    // 0 to 10 and contains the small one. The inverted rectangle is once the receiver and once the
    // argument, so both have to be ordered.
    const OverlapCase cases[] = {
        { "sharing an edge", Rect(0.0f, 0.0f, 10.0f, 10.0f), Rect(10.0f, 0.0f, 5.0f, 5.0f), false, false },
        { "sharing a corner", Rect(0.0f, 0.0f, 10.0f, 10.0f), Rect(10.0f, 10.0f, 5.0f, 5.0f), false, false },
        { "crossing", Rect(0.0f, 0.0f, 10.0f, 10.0f), Rect(9.5f, 9.5f, 5.0f, 5.0f), true, true },
        { "inside", Rect(0.0f, 0.0f, 10.0f, 10.0f), Rect(2.0f, 1.0f, 1.0f, 1.0f), true, true },
        { "negative width", Rect(10.0f, 0.0f, -10.0f, 5.0f), Rect(2.0f, 1.0f, 1.0f, 1.0f), false, true },
        { "negative height, other side", Rect(2.0f, 1.0f, 1.0f, 1.0f), Rect(0.0f, 5.0f, 10.0f, -5.0f), false, true },
        { "apart", Rect(0.0f, 0.0f, 1.0f, 1.0f), Rect(5.0f, 5.0f, 1.0f, 1.0f), false, false },
    };
    for (const OverlapCase& c : cases)
    {
        EXPECT_EQ(c.overlaps, c.a.Overlaps(c.b)) << c.what;
        // Passing false must behave exactly like the form without the flag.
        EXPECT_EQ(c.overlaps, c.a.Overlaps(c.b, false)) << c.what;
        EXPECT_EQ(c.overlapsInverse, c.a.Overlaps(c.b, true)) << c.what << ", allowInverse";
    }
}

TEST_F(ValueTypeTest, RectComparesPlainlyAndEqualsExactly)
{
    const Rect a(1.0f, 2.0f, 3.0f, 4.0f), nan(NAN, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(a == Rect(1.0f, 2.0f, 3.0f, 4.0f));
    // Unlike the vectors, Rect has no tolerance in its operators: a height two float steps away
    // from 4 already makes it unequal.
    EXPECT_TRUE(a != Rect(1.0f, 2.0f, 3.0f, 4.000001f));
    EXPECT_FALSE(nan == nan) << "plain float comparison";
    EXPECT_TRUE(nan.Equals(Box(nan)));
    EXPECT_TRUE(Rect(0.0f, 0.0f, 1.0f, 1.0f).Equals(Box(Rect(-0.0f, 0.0f, 1.0f, 1.0f))));
    EXPECT_FALSE(a.Equals(Box(Vector4(1.0f, 2.0f, 3.0f, 4.0f))));
    // Width comes before y in the hash, so the order differs from that of the fields and from a
    // Vector4 with the same numbers.
    EXPECT_EQ(H(1.0f) ^ (int32_t)((uint32_t)H(3.0f) << 2) ^ (H(2.0f) >> 2) ^ (H(4.0f) >> 1), a.GetHashCode()) << "x, width, y, height";
    EXPECT_EQ(a.GetHashCode(), Box(a)->GetHashCode());
    EXPECT_EQ("(x 1.00, y 2.00, width 3.00, height 4.00)", Utf8(Box(a)->ToString()));
}

TEST_F(ValueTypeTest, QuaternionEqualityIsADotProductTest)
{
    const float h = 0.70710677f;
    // The dot product of q with itself is about 1, which passes. With every sign flipped it is
    // about -1, which is not above the threshold, although both turn a vector the same way.
    // Compare absolute dot products where that matters.
    const Quaternion q(0.0f, h, 0.0f, h), minus(-0.0f, -h, -0.0f, -h);
    EXPECT_TRUE(q == q);
    EXPECT_FALSE(q == minus) << "the same rotation, yet unequal";
    EXPECT_TRUE(q != minus);
    const Quaternion nan(NAN, 0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_TRUE(nan.Equals(Box(nan)));
    // Two decimal spellings of the threshold that round to the same float, so either may be used
    // in the code.
    EXPECT_EQ(0.99999899f, 0.999999f);
    // Just inside and just outside the threshold.
    EXPECT_TRUE(Quaternion::get_identity() == Quaternion(0.0f, 0.0f, 0.0f, 0.9999992f));
    // Against the identity the dot product is simply w, so w can be set directly on either side of
    // the threshold: 0.9999992 passes and 0.999998 does not.
    EXPECT_FALSE(Quaternion::get_identity() == Quaternion(0.0f, 0.0f, 0.0f, 0.999998f));
    EXPECT_EQ(1.0f * 5.0f + 2.0f * 6.0f + 3.0f * 7.0f + 4.0f * 8.0f,
              Quaternion::Dot(Quaternion(1.0f, 2.0f, 3.0f, 4.0f), Quaternion(5.0f, 6.0f, 7.0f, 8.0f)));
}

TEST_F(ValueTypeTest, QuaternionProductPointHashAndText)
{
    const Quaternion a(1.0f, 2.0f, 3.0f, 4.0f), b(-2.0f, 0.5f, 1.0f, 3.0f);
    // The expected components are written out term by term and come to (-4.5, 1, 17.5, 10). The
    // inputs are small and exact in binary, so Equals can be used. The product is not commutative:
    // swapping a and b changes the signs of the cross terms.
    EXPECT_TRUE((a * b).Equals(Quaternion(4.0f * -2.0f + 1.0f * 3.0f + 2.0f * 1.0f - 3.0f * 0.5f,
                                          4.0f * 0.5f + 2.0f * 3.0f + 3.0f * -2.0f - 1.0f * 1.0f,
                                          4.0f * 1.0f + 3.0f * 3.0f + 1.0f * 0.5f - 2.0f * -2.0f,
                                          4.0f * 3.0f - 1.0f * -2.0f - 2.0f * 0.5f - 3.0f * 1.0f)));
    // A quarter turn about z takes x to y; the identity changes nothing; no normalisation.
    const float h = 0.70710677f;
    // Half of the turn's angle goes into the quaternion, so equal z and w of 0.70710677 stand for
    // 90 degrees. The result is compared with a tolerance because that value is rounded.
    const Vector3 turned = Quaternion(0.0f, 0.0f, h, h) * Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(0.0f, turned.x, 1e-6f);
    EXPECT_NEAR(1.0f, turned.y, 1e-6f);
    EXPECT_TRUE((Quaternion::get_identity() * Vector3(1.0f, 2.0f, 3.0f)).Equals(Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE((Quaternion(0.0f, 0.0f, 0.0f, 2.0f) * Vector3(1.0f, 2.0f, 3.0f)).Equals(Vector3(1.0f, 2.0f, 3.0f)))
        << "a pure scalar part turns nothing, whatever its length";
    // The x term is 1 - 2 * z * z, so z = 2 gives 1 - 8 = -7. A unit quaternion with z = 1 would
    // give -1, a plain half turn. Callers have to normalise first if they want a pure rotation.
    EXPECT_TRUE((Quaternion(0.0f, 0.0f, 2.0f, 0.0f) * Vector3(1.0f, 0.0f, 0.0f)).Equals(Vector3(-7.0f, 0.0f, 0.0f)))
        << "a long vector part scales";
    EXPECT_EQ(H(1.0f) ^ (int32_t)((uint32_t)H(2.0f) << 2) ^ (H(3.0f) >> 2) ^ (H(4.0f) >> 1), a.GetHashCode());
    EXPECT_FALSE(a.Equals(Box(Vector4(1.0f, 2.0f, 3.0f, 4.0f))));
    EXPECT_TRUE(a.Equals(Box(a)));
    EXPECT_EQ("(1.0, 2.0, 3.0, 4.0)", Utf8(Box(a)->ToString()));
}

TEST_F(ValueTypeTest, RaysNormaliseTheirDirection)
{
    const Ray ray(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, 5.0f));
    EXPECT_TRUE(ray.get_direction().Equals(Vector3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(ray.get_origin().Equals(Vector3(1.0f, 2.0f, 3.0f)));
    // The distance is measured along the normalised direction: 3 + 2 * 1 = 5. With the direction
    // as passed in, the point would lie at z = 13.
    EXPECT_TRUE(ray.GetPoint(2.0f).Equals(Vector3(1.0f, 2.0f, 5.0f)));
    EXPECT_TRUE(Ray(Vector3::get_zero(), Vector3::get_zero()).get_direction().Equals(Vector3::get_zero())) << "zero stays zero";
    EXPECT_EQ("Ray from (1.0, 2.0, 3.0) along (0.0, 0.0, 1.0)", Utf8(Box(ray)->ToString()));
}

// The enter value is expected for misses too, since the method writes it in those cases as well.
struct PlaneCase
{
    const char* what;
    Ray ray;
    bool hit;
    float enter;
};

TEST_F(ValueTypeTest, PlaneRaycast)
{
    // The normal is normalised before the distance is derived. The distance is minus the dot
    // product of the normal and the point, -(-1 * 10) = 10; with the raw normal it would be 40.
    const Plane plane(Vector3(0.0f, 0.0f, -4.0f), Vector3(7.0f, 8.0f, 10.0f));  // z = 10, facing -z
    EXPECT_TRUE(plane.get_normal().Equals(Vector3(0.0f, 0.0f, -1.0f)));
    EXPECT_EQ(10.0f, plane.get_distance());
    // The enter value is the signed distance along the ray. From z = 4 it is 6; from z = 14 it is
    // -4, which is reported although it counts as a miss. The slanted ray has a normalised z of
    // 0.8 and 3 units to cover, so 3 / 0.8 = 3.75. A parallel ray never meets the plane and yields
    // 0.
    const PlaneCase cases[] = {
        { "ahead", Ray(Vector3(1.0f, 1.0f, 4.0f), Vector3(0.0f, 0.0f, 1.0f)), true, 6.0f },
        { "parallel", Ray(Vector3(1.0f, 1.0f, 4.0f), Vector3(1.0f, 0.0f, 0.0f)), false, 0.0f },
        { "behind", Ray(Vector3(1.0f, 1.0f, 14.0f), Vector3(0.0f, 0.0f, 1.0f)), false, -4.0f },
        { "slanted", Ray(Vector3(0.0f, 0.0f, 7.0f), Vector3(0.0f, 3.0f, 4.0f)), true, 3.75f },
    };
    for (const PlaneCase& c : cases)
    {
        // Starts at a value no row expects, so a path that leaves the output untouched fails,
        // including the two misses.
        float enter = 99.0f;
        EXPECT_EQ(c.hit, plane.Raycast(c.ray, enter)) << c.what;
        EXPECT_NEAR(c.enter, enter, 1e-5f) << c.what;
    }
}

TEST_F(ValueTypeTest, RectOffsetRemoveTextAndFinaliser)
{
    Ref<RectOffset> offset = New<RectOffset>();
    offset->set_left(2);
    offset->set_right(3);
    offset->set_top(4);
    offset->set_bottom(5);
    // Left and top move the corner, to 10 + 2 and 20 + 4, and both sides shrink the size: 100 - 2
    // - 3 = 95 and 50 - 4 - 5 = 41.
    EXPECT_TRUE(offset->Remove(Rect(10.0f, 20.0f, 100.0f, 50.0f)).Equals(Rect(12.0f, 24.0f, 95.0f, 41.0f)));
    EXPECT_EQ("RectOffset (left 2, right 3, top 4, bottom 5)", Utf8(offset->ToString()));
    Ref<RectOffset> missing = New<RectOffset>(nullptr, System::IntPtr{ nullptr });
    EXPECT_EQ("GetRef", RaisedMessage<System::NullReferenceException>([&] { missing->Remove(Rect()); }));

    if (!Collects())
        GTEST_SKIP() << "nothing is finalised without collections";
    constexpr int kMany = 200;
    // Static, so the block outlasts the offsets that point to it whenever they are finalised, and
    // the lambda can use it without a capture.
    static int32_t s_StyleBlock[4] = { 1, 2, 3, 4 };
    // Both counters may already hold cleanups from earlier work, so the checks use the change
    // since this point and not the totals.
    const int32_t cleanups = fake_engine::RectOffsetCleanups(), foreign = fake_engine::ForeignRectOffsetCleanups();
    // The offsets are created inside a lambda so that no local variable of the test body still
    // refers to them when the collection runs.
    RunAttached([] {
        Ref<System::Object> style = New<System::Object>();
        for (int i = 0; i < kMany; ++i)
            New<RectOffset>(style, System::IntPtr{ s_StyleBlock });
    });
    CollectAll();
    EXPECT_EQ(foreign, fake_engine::ForeignRectOffsetCleanups()) << "a style's block is never freed by its offsets";
    RunAttached([] {
        for (int i = 0; i < kMany; ++i)
            New<RectOffset>();
    });
    CollectAll();
    // Half of the 200 is enough: a collection need not find every dropped object at once, and
    // demanding all of them would make the test unreliable.
    EXPECT_GE(fake_engine::RectOffsetCleanups() - cleanups, kMany / 2) << "own blocks are freed";
    EXPECT_EQ(foreign, fake_engine::ForeignRectOffsetCleanups());
}

TEST_F(ValueTypeTest, HitRecordsAreScannedPlainValuesNeedNotBe)
{
    // A hit record holds a reference to its collider. If its class or its array class were marked
    // pointer-free, the collector would not look inside, and the collider could be collected while
    // a hit still refers to it.
    for (const QuoraxClass* hit : { ClassOf<RaycastHit>(), ClassOf<RaycastHit2D>() })
    {
        EXPECT_EQ(0u, hit->flags & kQuoraxClassPointerFree) << hit->name;
        EXPECT_EQ(0u, QuoraxArrayClassOf(hit)->flags & kQuoraxClassPointerFree) << hit->name << "[]";
    }
    // These hold plain numbers, so the collector can skip them and their arrays. Adding a
    // reference field to one of them means moving it to the list above.
    for (const QuoraxClass* plain : { ClassOf<Vector2>(), ClassOf<Vector3>(), ClassOf<Vector4>(), ClassOf<Quaternion>(), ClassOf<Rect>(),
                                      ClassOf<Color>(), ClassOf<Color32>(), ClassOf<UIVertex>() })
    {
        EXPECT_NE(0u, plain->flags & kQuoraxClassPointerFree) << plain->name;
        EXPECT_NE(0u, QuoraxArrayClassOf(plain)->flags & kQuoraxClassPointerFree) << plain->name << "[]";
    }
    // Offsets as reflection and the engine see them (a box's fields count its header).
    EXPECT_EQ(16 + 40, QuoraxFieldGetOffset(FieldOf(TypeOf<RaycastHit>(), "m_Collider")->Field()));
    // The 16 is the box header and the rest is the offset within the struct. In Plane and Ray the
    // second member follows a Vector3 of three floats, hence 12. Reordering fields breaks these
    // numbers.
    EXPECT_EQ(16 + 32, QuoraxFieldGetOffset(FieldOf(TypeOf<RaycastHit2D>(), "m_Collider")->Field()));
    EXPECT_EQ(16 + 12, QuoraxFieldGetOffset(FieldOf(TypeOf<Plane>(), "m_Distance")->Field()));
    EXPECT_EQ(16 + 12, QuoraxFieldGetOffset(FieldOf(TypeOf<Ray>(), "m_Direction")->Field()));
}

// [SECTION] Colours
TEST_F(ValueTypeTest, Color32FromColorClampsAndTruncates)
{
    // Each channel is clamped, multiplied by 255 and truncated: 0.5 gives 127.5 and so 127, not
    // 128. 1.5 is clamped to 255 and -0.2 to 0, so neither wraps around in the byte.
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

// The conversion against its definition (clamp to 0..1, times 255, the saturating
// conversion), over the edges of the range, the bytes' boundaries and non-finite channels.
TEST_F(ValueTypeTest, Color32FromColorMatchesClampScaleTruncate)
{
    // States the conversion step by step, so a faster version can be compared with it. The scaling
    // follows the clamp, and the conversion to an integer has to turn NaN into 0.
    const auto reference = [](float channel) { return (uint8_t)FloatToInt<int32_t>(Mathf::Clamp01(channel) * 255.0f); };
    std::vector<float> channels = { 0.0f, -0.0f, 1.0f, -1.0f, 2.0f, NAN, -NAN, INFINITY, -INFINITY, FLT_MIN, -FLT_MIN, 1e-45f,
                                    nextafterf(1.0f, 2.0f), nextafterf(1.0f, 0.0f), nextafterf(0.0f, -1.0f), FLT_MAX, -FLT_MAX };
    // Truncation can change the byte right at b / 255, so the neighbouring floats on both sides
    // are tested too. At the ends nextafterf returns its own start, 0 or 1, and the value is
    // merely tested twice.
    for (int32_t b = 0; b <= 255; ++b)
    {
        const float exact = (float)b / 255.0f;
        channels.push_back(exact);
        channels.push_back(nextafterf(exact, 0.0f));
        channels.push_back(nextafterf(exact, 1.0f));
    }
    for (float channel : channels)
    {
        // The same value goes into all four channels, so every channel sees every edge case.
        // Swapped channels would go unnoticed here, which is why the last block uses four
        // different values.
        const Color32 c = Color32::op_Implicit(Color(channel, channel, channel, channel));
        const uint8_t expected = reference(channel);
        EXPECT_EQ(expected, c.r) << channel;
        EXPECT_EQ(expected, c.g) << channel;
        EXPECT_EQ(expected, c.b) << channel;
        EXPECT_EQ(expected, c.a) << channel;
    }
    // Channels convert independently.
    const Color32 mixed = Color32::op_Implicit(Color(NAN, 2.0f, 0.2f, -3.0f));
    EXPECT_EQ(0, mixed.r);
    EXPECT_EQ(255, mixed.g);
    EXPECT_EQ(reference(0.2f), mixed.b);
    EXPECT_EQ(0, mixed.a);
    // Four different bytes land in their own fields.
    const Color32 apart = Color32::op_Implicit(Color(0.1f, 0.3f, 0.6f, 0.9f));
    // The four bytes are 25, 76, 153 and 229, all different, so a swapped pair cannot pass.
    EXPECT_EQ(reference(0.1f), apart.r);
    EXPECT_EQ(reference(0.3f), apart.g);
    EXPECT_EQ(reference(0.6f), apart.b);
    EXPECT_EQ(reference(0.9f), apart.a);
}

TEST_F(ValueTypeTest, Color32Lerp)
{
    const Color32 black(0, 0, 0, 0), white(255, 255, 255, 255);
    // Both directions end at 127.5 and are truncated to 127, so the midpoint does not depend on
    // the order of the colours. Factors outside 0..1 are clamped and return an end colour.
    EXPECT_EQ(127, Color32::Lerp(black, white, 0.5f).r);
    EXPECT_EQ(127, Color32::Lerp(white, black, 0.5f).g);
    EXPECT_EQ(255, Color32::Lerp(black, white, 2.0f).b);
    EXPECT_EQ(0, Color32::Lerp(black, white, -1.0f).a);
    EXPECT_EQ("RGBA(255, 0, 0, 127)", Utf8(Box(Color32(255, 0, 0, 127))->ToString()));
}

TEST_F(ValueTypeTest, ColorLerpClampsOnlyTheFactor)
{
    const Color a(0.0f, 0.2f, 0.4f, 1.0f), b(1.0f, 0.6f, -0.4f, 0.0f);
    // The blue of b is negative and must survive: a factor of 1.5 becomes 1, but the channels
    // themselves are not limited. A NaN factor passes the clamp and spoils all four channels.
    EXPECT_TRUE(Color::Lerp(a, b, 1.5f).Equals(Color::Lerp(a, b, 1.0f)));
    const Color nan = Color::Lerp(a, b, NAN);
    EXPECT_TRUE(isnan(nan.r) && isnan(nan.g) && isnan(nan.b) && isnan(nan.a));
    const Color c = Color::Lerp(a, b, 0.5f);
    EXPECT_EQ(a.g + (b.g - a.g) * 0.5f, c.g);
}

TEST_F(ValueTypeTest, ColorScalingAndTheTwoEqualities)
{
    // Alpha is scaled along with the colour channels, so halving white also makes it half
    // transparent.
    EXPECT_TRUE((Color::get_white() * 0.5f).Equals(Color(0.5f, 0.5f, 0.5f, 0.5f)));
    // The green channels differ by about 1e-6, whose square is below the threshold of ==, while
    // Equals still sees two different floats.
    const Color a(0.5f, 0.5f, 0.5f, 1.0f), b(0.5f, 0.500001f, 0.5f, 1.0f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(Box(b)));
    EXPECT_TRUE(a.Equals(Box(a)));
    EXPECT_FALSE(a.Equals(Box(Vector4(0.5f, 0.5f, 0.5f, 1.0f))));
    // A colour hashes like the Vector4 it converts to, yet the two are not equal as objects, as
    // the check above shows.
    EXPECT_EQ(Color::op_Implicit(a).GetHashCode(), a.GetHashCode());
    EXPECT_TRUE(Color::get_grey().Equals(a));
    EXPECT_EQ(0.92156863f, Color::get_yellow().g);
    EXPECT_TRUE(Color(1.0f, 0.0f, 0.0f).Equals(Color::get_red()));
    EXPECT_EQ("RGBA(0.500, 0.500, 0.500, 1.000)", Utf8(Box(a)->ToString()));
}

// [SECTION] Bounds
TEST_F(ValueTypeTest, BoundsFromCentreAndSize)
{
    // The constructor takes a full size and stores half of it as extents, so (2, 4, 6) becomes (1,
    // 2, 3) and the minimum is centre minus extents, here the origin.
    Bounds b(Vector3(1.0f, 2.0f, 3.0f), Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_TRUE(b.get_extents().Equals(Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(b.get_min().Equals(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(2.0f, 4.0f, 6.0f)));
    EXPECT_TRUE(b.get_size().Equals(Vector3(2.0f, 4.0f, 6.0f)));
    // Each axis grows just as far as the point needs: x down to -1, y up to 5, while z = 0 already
    // lies on the edge. The centre moves as a result; set_size below leaves it alone and replaces
    // the extents with 4 / 2 = 2.
    b.Encapsulate(Vector3(-1.0f, 5.0f, 0.0f));
    EXPECT_TRUE(b.get_min().Equals(Vector3(-1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(2.0f, 5.0f, 6.0f)));
    b.set_size(Vector3(4.0f, 4.0f, 4.0f));
    EXPECT_TRUE(b.get_extents().Equals(Vector3(2.0f, 2.0f, 2.0f)));
}

TEST_F(ValueTypeTest, BoundsSetMinMaxDoesNotReorder)
{
    Bounds b;
    // On x and y the minimum is above the maximum. The extents are half of maximum minus minimum,
    // (0 - 2) / 2 = -1, and are kept negative; the centre is minimum plus extents, 2 - 1 = 1.
    // Callers have to order the corners themselves.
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
    // Built from the hashes of the centre and the extents, so it depends on the stored half size.
    // The shift is unsigned, as in the vector hashes.
    EXPECT_EQ(a.get_center().GetHashCode() ^ (int32_t)((uint32_t)a.get_extents().GetHashCode() << 2), a.GetHashCode());
    EXPECT_EQ("Center: (1.0, 2.0, 3.0), Extents: (1.0, 1.0, 1.0)", Utf8(Box(a)->ToString()));
}

}  // namespace value_type_tests
