// Screen-space roots driving their rect transforms: overlay sizing, camera-mode scale and
// placement, a missing camera, a canvas above its camera and a zero-height view.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvas_rect_transform_tests
{

namespace
{
    // Adds one accessor to the shared canvas fixture. The tests change a canvas through its
    // setters and then read its rect, without running a frame in between.
    class CanvasRectTransformTest : public uitest::CanvasFixture
    {
    protected:
        // The canvas's object must carry a RectTransform, because the query's result is
        // dereferenced at once.
        static UI::RectTransform& RectOf(UI::Canvas& canvas)
        {
            return *canvas.GetGameObject().QueryComponent<UI::RectTransform>();
        }
    };

    TEST_F(CanvasRectTransformTest, AnOverlayRootFillsTheScreen)
    {
        SetScreenSize(1136, 640);
        UI::Canvas* canvas = MakeCanvas("Overlay", UI::kRenderModeScreenOverlay);
        UI::RectTransform& rect = RectOf(*canvas);
        // Position and rotation start away from the expected values, so the checks below show that
        // the canvas overwrites both.
        rect.SetLocalPosition(Vector3f(3.0f, 4.0f, 5.0f));
        rect.SetLocalRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
        canvas->SetScaleFactor(2.0f);
        // Size is the screen over the factor: 1136 / 2 by 640 / 2. At factor 2 the middle of the
        // screen is the same pair, so the position check expects equal numbers.
        EXPECT_EQ(rect.GetSizeDelta(), Vector2f(568.0f, 320.0f));
        EXPECT_EQ(rect.GetLocalPosition(), Vector3f(568.0f, 320.0f, 0.0f));
        EXPECT_EQ(rect.GetLocalRotation(), Quaternionf::identity);
        EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
        EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.0f, 0.0f));
        EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.0f, 0.0f));
        EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
    }

    TEST_F(CanvasRectTransformTest, ACameraRootIsScaledAndPlacedInFrontOfItsCamera)
    {
        SetScreenSize(1136, 640);
        Camera* camera = MakeCamera();
        Transform& cameraTransform = TransformOf(camera->GetGameObject());
        // A turn by an angle stores the sine and cosine of its half: sin 22.5° = 0.3826834 and cos
        // 22.5° = 0.9238795.
        const Quaternionf turn(0.0f, 0.3826834f, 0.0f, 0.9238795f);  // 45 degrees about y
        cameraTransform.SetPositionAndRotation(Vector3f(1.0f, 2.0f, 3.0f), turn);
        // The canvas starts in world mode so that its camera is already set when it switches to
        // camera mode.
        UI::Canvas* canvas = MakeCanvas("CameraCanvas", UI::kRenderModeWorld);
        canvas->SetCamera(camera);
        canvas->SetRenderMode(UI::kRenderModeScreenCamera);
        canvas->SetScaleFactor(1.5f);

        UI::RectTransform& rect = RectOf(*canvas);
        // At distance 100, a view opening 30° to either side of its axis is 2 * 100 * tan 30° =
        // 115.47 units high. Over 640 pixels that is 0.180422 units per pixel, and the factor 1.5
        // makes it about 0.27063.
        const float expected = (float)(100.0f * 2.0f * tan(30.0 / 180.0 * 3.14159265358979) / 640.0) * 1.5f;
        EXPECT_NEAR(rect.GetLocalScale().x, expected, 1e-6f);
        // Pins the formula above to a fixed number, so a slip in the test's own arithmetic shows
        // up too.
        EXPECT_NEAR(expected / 1.5f, 0.180422f, 1e-5f);
        EXPECT_EQ(rect.GetLocalScale().y, rect.GetLocalScale().x);
        const Vector3f position = rect.GetPosition();
        // Forward turned 45° about y points equally along x and z, so 100 units ahead of (1, 2, 3)
        // is about (71.71, 2, 73.71).
        const float d = 100.0f * 0.7071068f;
        EXPECT_NEAR(position.x, 1.0f + d, 1e-3f);
        EXPECT_NEAR(position.y, 2.0f, 1e-3f);
        EXPECT_NEAR(position.z, 3.0f + d, 1e-3f);
        const Quaternionf rotation = rect.GetRotation();
        EXPECT_NEAR(rotation.y, turn.y, 1e-5f);
        EXPECT_NEAR(rotation.w, turn.w, 1e-5f);
        EXPECT_EQ(rect.GetSizeDelta(), Vector2f(1136.0f / 1.5f, 640.0f / 1.5f));
    }

    TEST_F(CanvasRectTransformTest, ACameraRootWithoutLiveCameraIsSizedAsOverlay)
    {
        SetScreenSize(1136, 640);
        Camera* camera = MakeCamera();
        UI::Canvas* canvas = MakeCanvas("CameraCanvas", UI::kRenderModeWorld);
        canvas->SetCamera(camera);
        canvas->SetRenderMode(UI::kRenderModeScreenCamera);
        // The camera dies after the mode is set, so the canvas stays in camera mode with a camera
        // that is gone. The next setter must then fall back to the overlay numbers.
        DestroyObjectImmediate(&camera->GetGameObject());
        canvas->SetScaleFactor(2.0f);
        UI::RectTransform& rect = RectOf(*canvas);
        EXPECT_EQ(rect.GetSizeDelta(), Vector2f(568.0f, 320.0f));
        EXPECT_EQ(rect.GetLocalPosition(), Vector3f(568.0f, 320.0f, 0.0f));
        EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
    }

    TEST_F(CanvasRectTransformTest, ACanvasAboveItsCameraIsNeverMoved)
    {
        UI::Canvas* canvas = MakeCanvas("CameraCanvas", UI::kRenderModeWorld);
        Camera* camera = MakeCamera();
        // With the camera as a child, moving the canvas would carry the camera along, and the
        // place in front of it would move away as well.
        TransformOf(camera->GetGameObject()).SetParent(&TransformOf(ObjectOf(*canvas)));
        TransformOf(camera->GetGameObject()).SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
        canvas->SetCamera(camera);
        canvas->SetRenderMode(UI::kRenderModeScreenCamera);
        TransformOf(ObjectOf(*canvas)).SetPosition(Vector3f(7.0f, 8.0f, 9.0f));
        // The 0 reports that nothing was placed. The update on the next line must leave the
        // position alone too.
        EXPECT_EQ(canvas->PlaceInFrontOfCamera(), 0);
        canvas->UpdateCanvasRectTransform(true);
        EXPECT_EQ(TransformOf(ObjectOf(*canvas)).GetPosition(), Vector3f(7.0f, 8.0f, 9.0f));
    }

    TEST_F(CanvasRectTransformTest, AZeroHeightViewKeepsScaleOneTimesTheFactor)
    {
        Camera* camera = MakeCamera();
        // A view without height gives no units-per-pixel ratio, since that would divide by zero. A
        // base scale of 1 is used, and 1 * 3 gives the 3 expected below.
        camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.0f));
        UI::Canvas* canvas = MakeCanvas("CameraCanvas", UI::kRenderModeWorld);
        canvas->SetCamera(camera);
        canvas->SetRenderMode(UI::kRenderModeScreenCamera);
        canvas->SetScaleFactor(3.0f);
        EXPECT_EQ(RectOf(*canvas).GetLocalScale(), Vector3f(3.0f, 3.0f, 3.0f));
    }

    TEST_F(CanvasRectTransformTest, WorldAndNestedCanvasesKeepTheirRects)
    {
        SetScreenSize(1136, 640);
        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        RectOf(*world).SetSizeDelta(Vector2f(10.0f, 20.0f));
        world->SetScaleFactor(2.0f);
        EXPECT_EQ(RectOf(*world).GetSizeDelta(), Vector2f(10.0f, 20.0f));

        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
        // The nested canvas asks for overlay mode as well, but its parent is a canvas, so the
        // root's factor resizes the root to 1136 / 4 by 640 / 4 and leaves this rect at 30 by 40.
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeScreenOverlay, &ObjectOf(*root));
        RectOf(*nested).SetSizeDelta(Vector2f(30.0f, 40.0f));
        root->SetScaleFactor(4.0f);
        EXPECT_EQ(RectOf(*root).GetSizeDelta(), Vector2f(284.0f, 160.0f));
        EXPECT_EQ(RectOf(*nested).GetSizeDelta(), Vector2f(30.0f, 40.0f));
    }
}

}  // namespace canvas_rect_transform_tests
