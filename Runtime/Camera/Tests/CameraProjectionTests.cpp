// Camera projection: the matrices against glm's (GL convention), the non-jittered matrix
// with another near plane, frustum planes, what a moved transform marks stale, explicit
// projections, pixel rectangles, validity and the conversions.
#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <math.h>

#include "Runtime/Camera/Tests/CameraTestSupport.h"

namespace camera_projection_tests
{

namespace
{
    using cameratest::CameraFixture;

    // Both sides are read as 16 floats in column-major order, so element 12 is the x translation.
    // The expectations are not fatal, and one run lists every element that differs.
    void ExpectMatrixNear(const Matrix4x4f& actual, const glm::mat4& expected, float epsilon, const char* what)
    {
        const float* e = glm::value_ptr(expected);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], e[i], epsilon) << what << " element " << i;
    }

    // Adds nothing to the fixture; it gives these tests a suite name of their own.
    class CameraProjectionTest : public CameraFixture {};

    // [SECTION] Matrices
    TEST_F(CameraProjectionTest, ProjectionsEqualGlmsInTheGLConvention)
    {
        Camera* camera = MakeCamera();
        camera->SetFov(50.0f);
        camera->SetNear(0.5f);
        camera->SetFar(300.0f);
        camera->SetAspect(1.6f);
        ExpectMatrixNear(camera->GetProjectionMatrix(), glm::perspective(glm::radians(50.0f), 1.6f, 0.5f, 300.0f), 1e-5f,
                         "perspective");
        // No jitter has been applied, so both getters must give the same matrix.
        ExpectMatrixNear(camera->GetNonJitteredProjectionMatrix(),
                         glm::perspective(glm::radians(50.0f), 1.6f, 0.5f, 300.0f), 1e-5f, "non-jittered");

        camera->SetOrthographic(true);
        // The size is half the height: 4 gives -4 to 4 vertically and 4 * 1.6 = 6.4 to each side.
        // Near, far and aspect carry over from the perspective part, so switching the mode has to
        // re-derive the matrix.
        camera->SetOrthographicSize(4.0f);
        ExpectMatrixNear(camera->GetProjectionMatrix(), glm::ortho(-6.4f, 6.4f, -4.0f, 4.0f, 0.5f, 300.0f), 1e-6f,
                         "orthographic");
    }

    TEST_F(CameraProjectionTest, TheNonJitteredMatrixTakesAnotherNearPlane)
    {
        Camera* camera = MakeCamera();
        camera->SetAspect(2.0f);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        Matrix4x4f withNear;
        // The near plane passed in replaces the camera's 0.3 for this matrix, while far stays 100.
        // The field of view was not set, so the 60 degrees expected below are the camera's
        // default.
        camera->GetNonJitteredProjectionMatrixWithNear(2.0f, withNear);
        ExpectMatrixNear(withNear, glm::perspective(glm::radians(60.0f), 2.0f, 2.0f, 100.0f), 1e-4f, "perspective");

        camera->SetOrthographic(true);
        // An orthographic near plane may lie behind the camera, hence -3. The default size 5 and
        // the aspect 2 give 10 to each side.
        camera->GetNonJitteredProjectionMatrixWithNear(-3.0f, withNear);
        ExpectMatrixNear(withNear, glm::ortho(-10.0f, 10.0f, -5.0f, 5.0f, -3.0f, 100.0f), 1e-6f, "orthographic");
    }

    TEST_F(CameraProjectionTest, FrustumPlanesComeInTheirOrder)
    {
        Camera* camera = MakeCamera();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.0f);
        camera->SetAspect(1.0f);
        camera->SetNear(1.0f);
        camera->SetFar(11.0f);
        Vector4f planes[6];
        // Each plane is (normal, distance) with a unit normal pointing inwards. The left one is x
        // + 2: 0 on the edge x = -2 and 2 at the centre. The clip-space sum is 0.5x + 1 before it
        // is scaled to unit length, so the test also covers that scaling.
        ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
        // The camera at the origin looks down +z: left x = -2, right x = 2, bottom y = -2,
        // top y = 2, near z = 1, far z = 11.
        const Vector4f expected[6] = {{1, 0, 0, 2}, {-1, 0, 0, 2}, {0, 1, 0, 2},
                                      {0, -1, 0, 2}, {0, 0, 1, -1}, {0, 0, -1, 11}};
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(planes[i][k], expected[i][k], 1e-5f) << "plane " << i << " component " << k;
    }

    TEST_F(CameraProjectionTest, AMovedTransformReDerivesOnlyViewAndWorldToClip)
    {
        Camera* camera = MakeCamera();
        // The getters derive on demand and clear the stale marks. Both results are dropped: the
        // calls only bring the camera to a clean state, from which the move below can be judged.
        camera->GetWorldToClipMatrix();
        camera->GetNonJitteredProjectionMatrix();
        ASSERT_FALSE(camera->IsProjectionDirty());
        ASSERT_FALSE(camera->IsWorldToClipDirty());

        camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
        EXPECT_TRUE(camera->IsWorldToCameraDirty());
        EXPECT_TRUE(camera->IsWorldToClipDirty());
        // Neither projection depends on where the camera stands, so a move must leave both as they
        // are.
        EXPECT_FALSE(camera->IsProjectionDirty());
        EXPECT_FALSE(camera->IsNonJitteredProjectionDirty());
        // The view undoes the position: x = 1 becomes -1. Along z the sign is turned as well, so z
        // = 3 gives +3 rather than -3.
        EXPECT_NEAR(camera->GetWorldToCameraMatrix()[12], -1.0f, 1e-6f);
        EXPECT_NEAR(camera->GetWorldToCameraMatrix()[14], 3.0f, 1e-6f) << "view space looks down -z";
    }

    TEST_F(CameraProjectionTest, AnExplicitProjectionKeepsTheNonJitteredImplicitWhenOffCentre)
    {
        Camera* camera = MakeCamera();
        Matrix4x4f centred = Matrix4x4f::identity;
        centred[0] = 3.0f;
        camera->SetProjectionMatrix(centred);
        EXPECT_FALSE(camera->IsNonJitteredProjectionImplicit());
        // With elements 2 and 6 at zero the explicit matrix is taken over as the non-jittered one
        // too, so its 3 comes back exactly.
        EXPECT_EQ(camera->GetNonJitteredProjectionMatrix()[0], 3.0f);

        // Back to the implicit projection, here and at the end of each turn, so that every matrix
        // below is judged without what the one before it left behind.
        camera->ResetProjectionMatrix();
        for (int element : {2, 6})
        {
            Matrix4x4f offCentre = centred;
            offCentre[element] = 0.25f;
            camera->SetProjectionMatrix(offCentre);
            EXPECT_TRUE(camera->IsNonJitteredProjectionImplicit()) << element;
            EXPECT_EQ(camera->GetProjectionMatrix()[element], 0.25f);
            camera->ResetProjectionMatrix();
        }
    }

    TEST_F(CameraProjectionTest, ProjectionPlanesOfAnExplicitMatrix)
    {
        Camera* camera = MakeCamera();
        Matrix4x4f m;
        camera->SetOrthographic(false);
        // The matrix is built with near 2 and far 50, then set as an explicit one, so the getters
        // must recover both planes from its elements.
        camera->CalculateProjectionMatrix(m, 2.0f, 50.0f, 60.0f, 1.0f);
        camera->SetProjectionMatrix(m);
        EXPECT_NEAR(camera->GetProjectionNear(), 2.0f, 1e-4f);
        // Far has the looser tolerance. In the GL form the two depth elements are about -1.0833
        // and -4.1667, and far is -4.1667 / (-1.0833 + 1). The small divisor magnifies rounding;
        // near divides by -2.0833 instead.
        EXPECT_NEAR(camera->GetProjectionFar(), 50.0f, 1e-2f);
    }

    // [SECTION] Rectangles
    TEST_F(CameraProjectionTest, ThePixelRectIsClippedToTheTarget)
    {
        SetScreenSize(1000, 800);
        Camera* camera = MakeCamera();
        // The rectangle reaches 1.5 on both axes and is cut at 1: 500 to 1000 across and 400 to
        // 800 up. The aspect comes from the clipped pixels, 500 / 400 = 1.25.
        camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1, 1));
        EXPECT_EQ(camera->GetPixelRect(), Rectf(500, 400, 500, 400));
        EXPECT_EQ(camera->GetAspect(), 1.25f);
        // This one runs from -500 to -250. The left edge is clipped to 0 and the right stays at
        // -250, which would be a width of -250.
        camera->SetNormalizedViewportRect(Rectf(-0.5f, 0, 0.25f, 1));
        EXPECT_EQ(camera->GetPixelRect(), Rectf(0, 0, 0, 800)) << "a negative width becomes 0";
    }

    TEST_F(CameraProjectionTest, RectfToRectIntRoundsEdges)
    {
        struct Case { Rectf in; RectInt out; };
        // The edges are rounded and the size is their difference. Row one: -0.6 gives -1 and 1.4
        // gives 1, so the width is 2. Row two: 10.5 gives 11 and 110.5 gives 111, so halves go up.
        // Row three: the far edge -3 becomes 0, and 0 - (-5) is 5.
        const Case cases[] = {
            {Rectf(-0.6f, 0.4f, 2.0f, 2.0f), RectInt{-1, 0, 2, 2}},
            {Rectf(10.5f, 20.49f, 100.0f, 50.0f), RectInt{11, 20, 100, 50}},
            {Rectf(-5.0f, -5.0f, 2.0f, 2.0f), RectInt{-5, -5, 5, 5}},  // edges below 0 give 0
        };
        for (const Case& c : cases)
        {
            const RectInt r = RectfToRectInt(c.in);
            EXPECT_EQ(r, c.out) << c.in.x << " " << c.in.y << " " << c.in.width << " " << c.in.height;
        }
    }

    TEST_F(CameraProjectionTest, ValidityToRender)
    {
        struct Case { const char* what; Rectf viewport; bool ortho; float nearClip, farClip, fov; bool valid; };
        // The limits differ by mode: near 0 is refused in perspective, while an orthographic
        // camera may have near at -1. A rectangle that merely touches the screen's border (x = 1,
        // or x + width = 0) shows nothing and is invalid, but x = 0.999 still is valid.
        const Case cases[] = {
            {"width 1e-5", Rectf(0, 0, 1e-5f, 1), false, 0.3f, 1000, 60, false},
            {"x 1", Rectf(1, 0, 0.5f, 1), false, 0.3f, 1000, 60, false},
            {"x + width 0", Rectf(-0.5f, 0, 0.5f, 1), false, 0.3f, 1000, 60, false},
            {"x 0.999", Rectf(0.999f, 0, 0.5f, 1), false, 0.3f, 1000, 60, true},
            {"perspective near 0", Rectf(0, 0, 1, 1), false, 0.0f, 1000, 60, false},
            {"field of view 0", Rectf(0, 0, 1, 1), false, 0.3f, 1000, 0, false},
            {"near not below far", Rectf(0, 0, 1, 1), false, 5.0f, 5.0f, 60, false},
            {"orthographic near -1 far 1", Rectf(0, 0, 1, 1), true, -1.0f, 1.0f, 60, true},
        };
        for (const Case& c : cases)
        {
            // A new camera for every row, so no setting of an earlier row can decide a later one.
            Camera* camera = MakeCamera();
            camera->SetNormalizedViewportRect(c.viewport);
            camera->SetOrthographic(c.ortho);
            camera->SetNear(c.nearClip);
            camera->SetFar(c.farClip);
            camera->SetFov(c.fov);
            EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.what;
        }
    }

    // [SECTION] Conversions
    TEST_F(CameraProjectionTest, WorldAndScreenPointsRoundTrip)
    {
        SetScreenSize(800, 600);
        Camera* camera = MakeCamera();
        camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
        const Vector3f world(1.0f, -2.0f, 5.0f);
        bool ok = false;
        // ok starts as false, so the call itself has to report success. The point at z = 5 is 15
        // in front of the camera at -10, and that distance is what lets ScreenToWorldPoint find
        // the way back.
        const Vector3f screen = camera->WorldToScreenPoint(world, &ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(screen.z, 15.0f, 1e-4f) << "z is the distance in front of the camera";
        const Vector3f back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.y, world.y, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);

        const CameraRay centre = camera->ScreenPointToRay(400, 300);
        EXPECT_NEAR(centre.direction.z, 1.0f, 1e-5f);
        // A ray starts on the near plane, not at the camera: 0.3 is the default near distance.
        EXPECT_NEAR(centre.origin.z, -10.0f + 0.3f, 1e-4f);

        const Vector3f viewport = camera->WorldToViewportPoint(Vector3f(0, 0, 0));
        EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
        EXPECT_NEAR(viewport.y, 0.5f, 1e-5f);
        const Vector3f pixels = camera->ViewportToScreenPoint(Vector3f(0.25f, 0.5f, 3));
        // 0.25 * 800 = 200 and 200 / 800 = 0.25 are exact in floats, so these two need no
        // tolerance.
        EXPECT_EQ(pixels.x, 200.0f);
        EXPECT_EQ(camera->ScreenToViewportPoint(pixels).x, 0.25f);
    }

    TEST_F(CameraProjectionTest, AnOrthographicRayLooksAlongTheView)
    {
        SetScreenSize(800, 600);
        Camera* camera = MakeCamera();
        camera->SetOrthographic(true);
        const CameraRay ray = camera->ScreenPointToRay(0, 0);
        EXPECT_NEAR(ray.direction.z, 1.0f, 1e-6f);
        // Pixel (0, 0) is the lower left corner. With the default size 5 the ray starts at x = -5
        // * 800 / 600, about -6.667, and y = -5. It is the origin that moves with the pixel, while
        // the direction stays the view's.
        EXPECT_NEAR(ray.origin.x, -5.0f * 800.0f / 600.0f, 1e-3f);
        EXPECT_NEAR(ray.origin.y, -5.0f, 1e-4f);
    }

    TEST_F(CameraProjectionTest, ASingularUnprojectionGivesTheCameraRay)
    {
        Camera* camera = MakeCamera();
        camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(4, 5, 6));
        Matrix4x4f zero;
        for (int i = 0; i < 16; ++i)
            zero[i] = 0.0f;
        // An all-zero matrix has no inverse, so the pixel cannot be unprojected. The ray falls
        // back to the camera's position and forward direction, whatever the pixel, and the values
        // must match exactly.
        camera->SetProjectionMatrix(zero);
        const CameraRay ray = camera->ScreenPointToRay(100, 100);
        EXPECT_EQ(ray.origin.x, 4.0f);
        EXPECT_EQ(ray.origin.y, 5.0f);
        EXPECT_EQ(ray.origin.z, 6.0f);
        EXPECT_EQ(ray.direction.x, 0.0f);
        EXPECT_EQ(ray.direction.y, 0.0f);
        EXPECT_EQ(ray.direction.z, 1.0f);
    }
}

}  // namespace camera_projection_tests
