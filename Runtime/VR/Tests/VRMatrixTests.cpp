/*
 * Checks the per-eye numbers a VRDevice computes: viewport rectangles, view matrices, projections
 * and the culling pair. The tests start the device over the fake provider, whose answers they set
 * through Script(), then compare eyes 0 and 1 with the centre view, asked for as eye 2. Offsets
 * are tested as differences from that centre, so the signs show which way each eye moves.
 */
#include "Runtime/VR/Tests/VRTestSupport.h"

#include <math.h>

namespace vr_matrix_tests
{

using namespace vrtest;

namespace
{
    class VRMatrixTest : public VRFixture
    {
    };

    void ExpectRect(const Rectf& r, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
}

TEST_F(VRMatrixTest, DoubleWideViewportsSplitBetweenTheEyes)
{
    VRDevice& device = StartFake();
    const Rectf full(0, 0, 1, 1);
    ExpectRect(device.GetEyeViewport(full, 0, 0, 2), 0, 0, 0.5f, 1);
    ExpectRect(device.GetEyeViewport(full, 1, 0, 2), 0.5f, 0, 0.5f, 1);
    ExpectRect(device.GetEyeViewport(full, 0, 1, 2), 0, 0, 1, 1);
    ExpectRect(device.GetEyeViewport(full, 1, 1, 2), 0, 0, 1, 1);
    // The viewport scale shrinks the base rectangle first.
    device.SetRenderViewportScale(0.5f);
    // The scale halves the width to 0.5 and the split halves it again to 0.25, yet the right eye
    // still starts at 0.5, the middle of the full target.
    ExpectRect(device.GetEyeViewport(full, 1, 0, 2), 0.5f, 0, 0.25f, 0.5f);
}

TEST_F(VRMatrixTest, EyeViewWithoutNodesIsOffsetByHalfTheSeparation)
{
    for (uint8_t invert : {0, 1})
    {
        Script().invertEyeOffset = invert;
        VRDevice& device = StartFake();
        Camera* camera = MakeCamera();
        const float separation = camera->GetStereoSeparation();
        const Matrix4x4f centre = device.GetEyeViewMatrix(*camera, 2);
        const Matrix4x4f left = device.GetEyeViewMatrix(*camera, 0);
        const float sign = invert != 0 ? -1.0f : 1.0f;
        // Element 12 is the view's x translation. The world shifts opposite to the eye, so a left
        // eye moved to -x gives a positive difference unless the offset is inverted.
        EXPECT_NEAR(left[12] - centre[12], sign * separation * 0.5f, 1e-6f) << (int)invert;
        EXPECT_NEAR(device.GetEyeViewMatrix(*camera, 1)[12] - centre[12], -sign * separation * 0.5f, 1e-6f);
        // Unloading here lets the second pass start a new device with the other invert value.
        Manager().UnloadDevice();
    }
}

TEST_F(VRMatrixTest, ProjectionShiftsEachEyeByTheConvergence)
{
    Script().eyeSeparationValid = 1;  // the provider's 0.064
    VRDevice& device = StartFake();
    SetScreenSize(400, 200);  // eyes of half the screen's width: aspect 1
    Camera* camera = MakeCamera();
    camera->SetFov(90.0f);
    // The shifts expected below rest on this separation, so a mismatch ends the test.
    ASSERT_FLOAT_EQ(camera->GetStereoSeparation(), 0.064f);
    const Matrix4x4f centre = device.ComputeProjection(*camera, 2, 0, 0);
    const Matrix4x4f left = device.ComputeProjection(*camera, 0, 0, 0);
    const Matrix4x4f right = device.ComputeProjection(*camera, 1, 0, 0);
    EXPECT_FLOAT_EQ(centre[0], 1.0f);  // tan 45 with aspect 1
    // Element 8 is (r + l) / (r - l): both edges move by n x 0.0032 of a frustum 2 n wide.
    EXPECT_NEAR(centre[8], 0.0f, 1e-7f);
    EXPECT_NEAR(left[8], 0.0032f, 1e-6f);
    EXPECT_NEAR(right[8], -0.0032f, 1e-6f);
    // The provider's matrix now replaces the computed one, without a restart; 42 in element 0
    // marks it.
    Script().projection = true;
    EXPECT_FLOAT_EQ(device.ComputeProjection(*camera, 0, 0, 0)[0], 42.0f);
}

TEST_F(VRMatrixTest, CullingViewMovesBackAlongTheViewAxis)
{
    VRDevice& device = StartFake();
    Camera* camera = MakeCamera();
    camera->SetFov(90.0f);
    Matrix4x4f view, projection;
    float separation = 0.0f;
    device.GetCullingMatrices(*camera, view, projection, separation);
    EXPECT_FLOAT_EQ(separation, camera->GetStereoSeparation());
    // The 45 is half the field of view set above; its tangent is 1, so k equals half the
    // separation.
    const float k = separation * 0.5f / tanf(45.0f * 3.14159274f / 180.0f);
    const Matrix4x4f centre = device.GetEyeViewMatrix(*camera, 2);
    // The camera at the origin looking down +z; k behind it the view translation is -k.
    EXPECT_NEAR(view[14] - centre[14], -k, 1e-6f);
    EXPECT_NEAR(view[12], centre[12], 1e-6f);
    const float length = sqrtf(3.0f) * k;
    const Matrix4x4f expected = device.ComputeProjection(*camera, 2, length, length);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;
}

}  // namespace vr_matrix_tests
