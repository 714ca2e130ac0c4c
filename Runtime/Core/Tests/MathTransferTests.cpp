#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Tests/TransferRecorder.h"

namespace math_transfer_tests
{

// Memory layouts are shared with serialized data, vertex streams and the managed value types.
static_assert(offsetof(Vector3f, z) == 8);
static_assert(offsetof(Vector4f, w) == 12);
static_assert(offsetof(Quaternionf, w) == 12);
static_assert(offsetof(ColorRGBAf, a) == 12);
static_assert(offsetof(ColorRGBA32, r) == 0 && offsetof(ColorRGBA32, a) == 3);
static_assert(offsetof(Rectf, width) == 8 && offsetof(Rectf, height) == 12);
static_assert(offsetof(AABB, m_Extent) == 12);
static_assert(offsetof(MinMaxAABB, m_Max) == 12);
static_assert(Matrix4x4f::identity.m_Data[0] == 1.0f && Matrix4x4f::identity.m_Data[1] == 0.0f && Matrix4x4f::identity.m_Data[15] == 1.0f);
static_assert(Matrix3x3f::identity.m_Data[4] == 1.0f && Matrix3x3f::identity.m_Data[3] == 0.0f && Matrix3x3f::zero.m_Data[8] == 0.0f);

namespace
{
using Names = std::vector<std::string>;

template<class T>
TransferRecorder Record(T& value)
{
    TransferRecorder recorder;
    recorder.TransferRoot(value);
    return recorder;
}
}  // namespace

TEST(MathTransfer, FieldNamesInOrder)
{
    Vector2f v2(1, 2);
    Vector3f v3(1, 2, 3);
    Vector4f v4(1, 2, 3, 4);
    Quaternionf q(1, 2, 3, 4);
    ColorRGBAf c(1, 2, 3, 4);
    Rectf r(1, 2, 3, 4);

    struct Case
    {
        const char* typeName;
        const char* expectedTypeName;
        TransferRecorder recorder;
        Names expected;
    };
    const Case cases[] = {
        {Vector2f::GetTypeString(), "Vector2f", Record(v2), {"x", "y"}},
        {Vector3f::GetTypeString(), "Vector3f", Record(v3), {"x", "y", "z"}},
        {Vector4f::GetTypeString(), "Vector4f", Record(v4), {"x", "y", "z", "w"}},
        {Quaternionf::GetTypeString(), "Quaternionf", Record(q), {"x", "y", "z", "w"}},
        {ColorRGBAf::GetTypeString(), "ColorRGBA", Record(c), {"r", "g", "b", "a"}},
        {Rectf::GetTypeString(), "Rectf", Record(r), {"x", "y", "width", "height"}},
    };
    for (const Case& tc : cases)
    {
        EXPECT_STREQ(tc.typeName, tc.expectedTypeName);
        EXPECT_EQ(tc.recorder.Names(), tc.expected) << tc.expectedTypeName;
        // Fields are floats holding 1, 2, 3, 4 in memory order.
        for (size_t i = 0; i < tc.recorder.Records().size(); ++i)
        {
            EXPECT_EQ(tc.recorder.Records()[i].typeName, "float");
            EXPECT_EQ(tc.recorder.Records()[i].value, double(i + 1)) << tc.expectedTypeName << " field " << i;
        }
    }
}

TEST(MathTransfer, MatrixIsWrittenRowByRow)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    const TransferRecorder recorder = Record(m);
    EXPECT_STREQ(Matrix4x4f::GetTypeString(), "Matrix4x4f");
    ASSERT_EQ(recorder.Records().size(), 16u);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const TransferRecord& record = recorder.Records()[r * 4 + c];
            EXPECT_EQ(record.name, "e" + std::to_string(r) + std::to_string(c));
            EXPECT_EQ(record.address, &m.m_Data[r + 4 * c]);
            EXPECT_EQ(record.value, double(r + 4 * c));
        }
    }
}

TEST(MathTransfer, BoundsNestTheirVectors)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    const TransferRecorder recorder = Record(box);
    EXPECT_STREQ(AABB::GetTypeString(), "AABB");
    EXPECT_EQ(recorder.Names(0), (Names{"m_Center", "m_Extent"}));
    EXPECT_EQ(recorder.Names(1), (Names{"x", "y", "z", "x", "y", "z"}));
    EXPECT_EQ(recorder.Records()[0].typeName, "Vector3f");
    EXPECT_EQ(recorder.Records()[4].typeName, "Vector3f");
    EXPECT_EQ(recorder.Records()[7].value, 6.0);  // m_Extent.z
}

TEST(MathTypes, ColorRGBA32WordHasRedInTheLowestByte)
{
    const ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    EXPECT_EQ(ColorRGBA32(c.AsUInt32()), c);
    EXPECT_EQ(ColorRGBA32(c.AsUInt32()).g, 0x22);
}

}  // namespace math_transfer_tests
