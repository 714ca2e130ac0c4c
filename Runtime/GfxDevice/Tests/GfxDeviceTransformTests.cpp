// The device's transforms and the built-in values it writes itself, on the recording
// device with scripted capabilities.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"

namespace gfx_device_transform_tests
{

namespace
{
    // a x b, written out so the device's product is checked against an independent one.
    Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        // Needs no initial value, since the loops write all sixteen elements. The operand order
        // matters: the tests expect projection x view and view x world.
        Matrix4x4f out;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += a.Get(row, k) * b.Get(k, column);
                out.Get(row, column) = sum;
            }
        return out;
    }

    // The element number in a failure message is the index into m_Data, not a row and column.
    void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance, const char* what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual.m_Data[i], expected.m_Data[i], tolerance) << what << " element " << i;
    }

    // Stricter than comparing floats: 0 and -0 differ here. It is used where a matrix must be
    // stored untouched or restored exactly, while ExpectNear serves computed products.
    bool BitEqual(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        return memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
    }

    // The rotation has unit length (0.04 + 0.16 + 0.01 + 0.79 = 1). The scale differs per axis, so
    // the inverse is not simply the transposed rotation with a moved origin, and a shortcut of
    // that kind would fail the inverse check.
    Matrix4x4f TestView()
    {
        Matrix4x4f view;
        view.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), Quaternionf(0.2f, 0.4f, 0.1f, 0.8888194f), Vector3f(1.0f, 2.0f, 0.5f));
        return view;
    }

    Matrix4x4f TestProjection()
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
        return projection;
    }

    class GfxDeviceTransformTest : public ::testing::Test
    {
    protected:
        // The Metal conventions unless a test says otherwise: no GL clip space, no reversed Z.
        gfxtest::CapsScope m_Caps{false, false};
        // Declared after m_Caps, so the device is constructed under the scripted flags and
        // destroyed before they are restored.
        RecordingGfxDevice m_Device;
    };
}

TEST_F(GfxDeviceTransformTest, ViewMatrixResetsWorldAndDerivesInverseAndViewProjection)
{
    // Set before the view, so that SetViewMatrix has a real projection to combine into the
    // view-projection.
    m_Device.SetProjectionMatrix(TestProjection());
    Matrix4x4f world;
    // A world matrix far from the identity, so that its reset by SetViewMatrix can be seen.
    world.SetTRS(Vector3f(5.0f, 6.0f, 7.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(2.0f, 2.0f, 2.0f));
    m_Device.SetWorldMatrix(world);
    // Drops the flags raised by the setup, so the last check sees just what SetViewMatrix raises.
    m_Device.ClearBuiltinDirtyFlags();

    const Matrix4x4f view = TestView();
    m_Device.SetViewMatrix(view);

    EXPECT_TRUE(BitEqual(m_Device.GetWorldMatrix(), Matrix4x4f::identity));
    ExpectNear(m_Device.GetWorldViewMatrix(), view, 1e-6f, "world-view");
    EXPECT_TRUE(BitEqual(m_Device.GetViewMatrix(), view));

    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    ExpectNear(Product(view, values.matrices[kShaderMatInverseView]), Matrix4x4f::identity, 1e-5f, "view x inverse");
    // The expected product uses the projection stored in the built-in values, which is the one
    // remapped for the device, and not the matrix passed to SetProjectionMatrix.
    ExpectNear(values.matrices[kShaderMatViewProjection], Product(values.matrices[kShaderMatProjection], view), 1e-4f,
               "view-projection");
    EXPECT_EQ(m_Device.GetBuiltinDirtyFlags(), (uint32_t)kGfxBuiltinViewDirty);
}

TEST_F(GfxDeviceTransformTest, WorldViewIsTheProductAfterEitherChanges)
{
    const Matrix4x4f view = TestView();
    m_Device.SetViewMatrix(view);
    Matrix4x4f world;
    // A rotation combined with an uneven scale does not commute with the view, so multiplying in
    // the wrong order gives a different result.
    world.SetTRS(Vector3f(0.5f, 0.0f, -1.0f), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), Vector3f(1.0f, 1.0f, 3.0f));
    m_Device.SetWorldMatrix(world);
    ExpectNear(m_Device.GetWorldViewMatrix(), Product(view, world), 1e-5f, "after the world changed");

    // Returning to the identity shows that the product is formed afresh from the view and not
    // accumulated onto the previous world-view.
    m_Device.SetWorldMatrix(Matrix4x4f::identity);
    ExpectNear(m_Device.GetWorldViewMatrix(), view, 1e-6f, "after the world changed back");
}

TEST_F(GfxDeviceTransformTest, WorldMatrixAndTypePassesBitTwoAsOddNegativeScale)
{
    // In binary 4 is 100, 5 is 101 and 12 is 1100, so bit two is set and the flag is true. For 0,
    // 3 (011) and 8 (1000) it is clear, whatever the other bits say.
    const int kinds[] = {0, 3, 4, 5, 8, 12};
    for (int transformType : kinds)
    {
        m_Device.SetWorldMatrixAndType(TestView(), transformType);
        EXPECT_EQ(m_Device.GetOddNegativeScale(), ((transformType >> 2) & 1) != 0) << transformType;
        EXPECT_TRUE(BitEqual(m_Device.GetWorldMatrix(), TestView()));
    }
}

// [SECTION] Device projection
namespace
{
    struct ProjectionCase
    {
        const char* name;
        bool glClipSpace;
        bool reverseZ;
        bool invert;
        // Rows 1 and 2 of the device projection made from the identity.
        float row1[4];
        // The weights given to z and w: {0, 0, 0.5, 0.5} means z' = 0.5z + 0.5w, which takes z =
        // -1 to 0 and z = 1 to 1 when w is 1. With -0.5 for z the same ends go to 1 and 0.
        float row2[4];
    };

    // Holds no device, because the capabilities differ per case: the test body sets them first and
    // then constructs its own.
    class GfxDeviceProjectionTest : public ::testing::TestWithParam<ProjectionCase>
    {
    };
}

TEST_P(GfxDeviceProjectionTest, IdentityBecomesTheDeviceClipSpace)
{
    const ProjectionCase& c = GetParam();
    gfxtest::CapsScope caps(c.glClipSpace, c.reverseZ);
    RecordingGfxDevice device;
    // The flip is set before the flags are cleared, so the final check sees the projection change
    // alone.
    if (c.invert)
        device.SetInvertProjectionMatrix(true);
    device.ClearBuiltinDirtyFlags();

    device.SetProjectionMatrix(Matrix4x4f::identity);

    // Rows 0 and 3 must come through unchanged in every case; the flip touches row 1 and the depth
    // remap row 2.
    const Matrix4x4f& projection = device.GetDeviceProjectionMatrix();
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_FLOAT_EQ(projection.Get(0, column), column == 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(projection.Get(1, column), c.row1[column]) << "row 1, column " << column;
        EXPECT_FLOAT_EQ(projection.Get(2, column), c.row2[column]) << "row 2, column " << column;
        EXPECT_FLOAT_EQ(projection.Get(3, column), column == 3 ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(BitEqual(device.GetProjectionMatrix(), Matrix4x4f::identity)) << "kept as given";
    EXPECT_EQ(device.GetBuiltinDirtyFlags(), (uint32_t)kGfxBuiltinProjectionDirty);
}

// Under GL clip space the flip request leaves the matrix alone, so the first two cases expect the
// same rows. Otherwise the flip and the depth direction act independently, and the last case
// combines both.
INSTANTIATE_TEST_SUITE_P(
    ClipSpaces, GfxDeviceProjectionTest,
    ::testing::Values(
        ProjectionCase{"GlKeepsTheMatrix", true, false, false, {0, 1, 0, 0}, {0, 0, 1, 0}},
        ProjectionCase{"GlKeepsItWithTheFlip", true, false, true, {0, 1, 0, 0}, {0, 0, 1, 0}},
        ProjectionCase{"DepthZeroToOne", false, false, false, {0, 1, 0, 0}, {0, 0, 0.5f, 0.5f}},
        ProjectionCase{"DepthOneToZeroReversed", false, true, false, {0, 1, 0, 0}, {0, 0, -0.5f, 0.5f}},
        ProjectionCase{"FlipNegatesRowOne", false, false, true, {0, -1, 0, 0}, {0, 0, 0.5f, 0.5f}},
        ProjectionCase{"FlipWithReversedDepth", false, true, true, {0, -1, 0, 0}, {0, 0, -0.5f, 0.5f}}),
    [](const ::testing::TestParamInfo<ProjectionCase>& info) { return std::string(info.param.name); });

TEST_F(GfxDeviceTransformTest, ProjectionRemapMixesRowThreeIntoRowTwo)
{
    // The identity has its row three entry in column 3 alone. A perspective matrix takes w from z,
    // so this one also shows row three being mixed into another column of row two.
    const Matrix4x4f projection = TestProjection();
    m_Device.SetProjectionMatrix(projection);
    const Matrix4x4f& device = m_Device.GetDeviceProjectionMatrix();
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_FLOAT_EQ(device.Get(2, column), projection.Get(2, column) * 0.5f + projection.Get(3, column) * 0.5f);
        EXPECT_FLOAT_EQ(device.Get(1, column), projection.Get(1, column));
    }
}

TEST_F(GfxDeviceTransformTest, InvertingTwiceChangesOnceAndUninvertingRestoresBitForBit)
{
    m_Device.SetProjectionMatrix(TestProjection());
    m_Device.SetViewMatrix(TestView());
    // Copied by value: GetBuiltinParamValues returns a reference to the live record, which the
    // calls below change. The same goes for the copy named once.
    const BuiltinShaderParamValues before = m_Device.GetBuiltinParamValues();
    m_Device.ClearBuiltinDirtyFlags();

    m_Device.SetInvertProjectionMatrix(true);
    const BuiltinShaderParamValues once = m_Device.GetBuiltinParamValues();
    m_Device.SetInvertProjectionMatrix(true);
    const BuiltinShaderParamValues& twice = m_Device.GetBuiltinParamValues();
    EXPECT_EQ(memcmp(&once, &twice, sizeof(once)), 0) << "a second call with the same flag changes nothing";

    // The sign in x tells which way up the projection is: -1 while inverted, 1 again after the
    // inversion is taken back.
    EXPECT_EQ(twice.vectors[kShaderVecProjectionParams].x, -1.0f);
    const Matrix4x4f& inverted = twice.matrices[kShaderMatProjection];
    const Matrix4x4f& original = before.matrices[kShaderMatProjection];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Row one is the y row of clip space. In a symmetric perspective matrix its other two
            // columns are zero, so just columns 1 and 3 are expected with the opposite sign.
            const bool negated = row == 1 && (column == 1 || column == 3);
            // Compared by value, under which 0 equals -0, so a zero entry passes with either sign.
            // The bit comparisons at the end of the test are the stricter ones.
            EXPECT_EQ(inverted.Get(row, column), negated ? -original.Get(row, column) : original.Get(row, column))
                << row << "," << column;
        }
    ExpectNear(twice.matrices[kShaderMatViewProjection], Product(inverted, twice.matrices[kShaderMatView]), 1e-4f,
               "view-projection recomputed");
    EXPECT_EQ(m_Device.GetBuiltinDirtyFlags(), (uint32_t)kGfxBuiltinProjectionDirty);

    m_Device.SetInvertProjectionMatrix(false);
    const BuiltinShaderParamValues& after = m_Device.GetBuiltinParamValues();
    // Exact equality is a fair demand: changing a float's sign twice loses nothing, and the
    // view-projection multiplied from the same inputs gives the same bits.
    EXPECT_TRUE(BitEqual(after.matrices[kShaderMatProjection], original));
    EXPECT_TRUE(BitEqual(after.matrices[kShaderMatViewProjection], before.matrices[kShaderMatViewProjection]));
    EXPECT_EQ(after.vectors[kShaderVecProjectionParams].x, 1.0f);
}

// [SECTION] Stereo values
TEST_F(GfxDeviceTransformTest, StereoScaleOffsetWritesExactlyItsFourComponents)
{
    const BuiltinShaderParamValues before = m_Device.GetBuiltinParamValues();
    m_Device.SetStereoScaleOffset(Vector2f(2.0f, 3.0f), Vector2f(4.0f, 5.0f));
    const BuiltinShaderParamValues& after = m_Device.GetBuiltinParamValues();

    const BuiltinVector& written = after.vectors[kShaderVecStereoScaleOffset];
    EXPECT_EQ(written.x, 2.0f);
    EXPECT_EQ(written.y, 3.0f);
    EXPECT_EQ(written.z, 4.0f);
    EXPECT_EQ(written.w, 5.0f);
    // Byte position of the vector within the record: the start of the vector array plus the index
    // times the vector size. The two comparisons below cover the bytes before it and those after
    // it, leaving out just the vector itself.
    const size_t at = offsetof(BuiltinShaderParamValues, vectors) + kShaderVecStereoScaleOffset * sizeof(BuiltinVector);
    const unsigned char* a = reinterpret_cast<const unsigned char*>(&before);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&after);
    EXPECT_EQ(memcmp(a, b, at), 0) << "nothing before the vector changed";
    EXPECT_EQ(memcmp(a + at + sizeof(BuiltinVector), b + at + sizeof(BuiltinVector),
                     sizeof(before) - at - sizeof(BuiltinVector)),
              0)
        << "nothing after the vector changed";
}

TEST_F(GfxDeviceTransformTest, StereoEyeSetsTheEyeIndexVector)
{
    SetStereoEye(m_Device, 1);
    EXPECT_EQ(m_Device.GetStereoEye(), 1);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[kShaderVecStereoEyeIndex].x, 1.0f);
    // Back to eye 0, since a device that ignored the call would still hold the 1 written above.
    SetStereoEye(m_Device, 0);
    EXPECT_EQ(m_Device.GetStereoEye(), 0);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[kShaderVecStereoEyeIndex].x, 0.0f);
}

TEST(BuiltinShaderParams, InitialValuesLightPositionsAndStereoScale)
{
    BuiltinShaderParamValues values;
    // Fills the record with a pattern that matches none of the expected values, so a field the
    // initialisation skips is noticed.
    memset(&values, 0x5A, sizeof(values));
    InitBuiltinParamValues(values);
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        const BuiltinVector& v = values.vectors[i];
        // Both ends count, so this covers eight consecutive vectors, which start with x at 1.
        const bool light = i >= 8 && i <= 15;
        // The stereo entry is tested first. Its start value is scale (1, 1) in x and y and offset
        // (0, 0) in z and w, the layout SetStereoScaleOffset writes, so it changes nothing until
        // set.
        const BuiltinVector expected = i == kShaderVecStereoScaleOffset ? BuiltinVector{1, 1, 0, 0}
                                       : light                         ? BuiltinVector{1, 0, 0, 0}
                                                                       : BuiltinVector{0, 0, 0, 0};
        EXPECT_TRUE(v.x == expected.x && v.y == expected.y && v.z == expected.z && v.w == expected.w) << i;
    }
    for (int i = 0; i < kBuiltinMatrixCount; ++i)
        for (float element : values.matrices[i].m_Data)
            EXPECT_EQ(element, 0.0f) << "matrix " << i;
    for (const BuiltinTextureBinding& binding : values.textures)
    {
        // The comparison covers these five integers, in the order they are stored in the binding.
        const int32_t expected[5] = {0, 0, 1, 0, -1};
        EXPECT_EQ(memcmp(binding.fields, expected, sizeof(expected)), 0);
    }
}

}  // namespace gfx_device_transform_tests
