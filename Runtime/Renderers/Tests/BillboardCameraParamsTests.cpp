// The per-camera billboard constants: the view angle and facing vectors from the
// world-to-camera matrix, the face-camera-position keyword and the scope that overrides
// them for a while.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Renderers/BillboardCameraParams.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"

namespace billboard_camera_params_tests
{

namespace
{
    const float kPi = 3.14159265f;

    Matrix4x4f YawView(float radians)
    {
        // A camera turned about the vertical axis: the view rotates the world the other way.
        Matrix4x4f m = Matrix4x4f::identity;
        const float c = cosf(radians), s = sinf(radians);
        m.Get(0, 0) = c;
        m.Get(0, 2) = -s;
        m.Get(2, 0) = s;
        m.Get(2, 2) = c;
        return m;
    }

    TEST(BillboardCameraParamsTest, TheViewAngleAndFacingVectors)
    {
        const BillboardProperties identity = CalculateBillboardProperties(Matrix4x4f::identity, Vector3f(1, 2, 3));
        EXPECT_NEAR(identity.cameraParams.w, kPi / 2, 1e-6f);
        EXPECT_EQ(identity.cameraParams.x, 1.0f);
        EXPECT_EQ(identity.cameraParams.z, 3.0f);
        EXPECT_NEAR(identity.tangent.x, -1.0f, 1e-6f);
        EXPECT_NEAR(identity.normal.z, 1.0f, 1e-6f);
        EXPECT_EQ(identity.tangent.w, 0.0f);

        // Every yaw gives an angle in [0, 2pi) and unit vectors at right angles.
        for (float yaw : {0.3f, 1.7f, 3.0f, 4.4f, 6.0f})
        {
            const BillboardProperties p = CalculateBillboardProperties(YawView(yaw), Vector3f(0, 0, 0));
            EXPECT_GE(p.cameraParams.w, 0.0f) << yaw;
            EXPECT_LT(p.cameraParams.w, 2 * kPi) << yaw;
            EXPECT_NEAR(p.tangent.x * p.tangent.x + p.tangent.z * p.tangent.z, 1.0f, 1e-5f) << yaw;
            EXPECT_NEAR(p.tangent.x * p.normal.x + p.tangent.z * p.normal.z, 0.0f, 1e-5f) << yaw;
        }

        // Looking straight down: no horizontal forward, so the first row stands in.
        Matrix4x4f down = Matrix4x4f::identity;
        down.Get(1, 1) = 0;
        down.Get(1, 2) = -1;
        down.Get(2, 1) = 1;
        down.Get(2, 2) = 0;
        const BillboardProperties p = CalculateBillboardProperties(down, Vector3f(0, 0, 0));
        EXPECT_NEAR(p.tangent.x, 1.0f, 1e-6f);
        EXPECT_NEAR(p.normal.z, -1.0f, 1e-6f);
    }

    TEST(BillboardCameraParamsTest, TheKeywordFollowsTheSettingAndTheScopeRestores)
    {
        const int keyword = GetOrCreateKeyword("BILLBOARD_FACE_CAMERA_POS");
        ShaderKeywordSet keywords;
        BuiltinShaderParamValues values = {};
        SetBillboardCameraParams(keywords, values, true, Matrix4x4f::identity, Vector3f(5, 6, 7));
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        EXPECT_EQ(values.GetVector(kShaderVecBillboardCameraParams).y, 6.0f);
        {
            BillboardCameraParamsScope untouched(keywords, values);
        }
        EXPECT_TRUE(keywords.IsEnabled(keyword)) << "nothing set, nothing restored";
        {
            BillboardCameraParamsScope scope(keywords, values);
            scope.Set(false, YawView(1.0f), Vector3f(-1, -2, -3));
            EXPECT_FALSE(keywords.IsEnabled(keyword));
            EXPECT_EQ(values.GetVector(kShaderVecBillboardCameraParams).y, -2.0f);
        }
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        EXPECT_EQ(values.GetVector(kShaderVecBillboardCameraParams).y, 6.0f);
        EXPECT_NEAR(values.GetVector(kShaderVecBillboardCameraParams).w, kPi / 2, 1e-6f);
        SetBillboardCameraParams(keywords, values, false, Matrix4x4f::identity, Vector3f(0, 0, 0));
        EXPECT_FALSE(keywords.IsEnabled(keyword));
    }
}

}  // namespace billboard_camera_params_tests
