// Pixel snapping of points and rectangles on pixel-perfect canvases, and screen points
// against rect transforms with and without a camera.
#include <gtest/gtest.h>

#include "Runtime/UI/Canvas/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace rect_transform_utility_tests
{

namespace
{
    // Checks pixel snapping and screen hit tests on rect transforms. For snapping, a coordinate is
    // taken into canvas space, rounded to the pixel grid given by the scale factor, and brought
    // back to the element's own space, so most tests start from MakeSnappingRoot. The hit tests
    // need no canvas: they compare a screen point with the rect directly, or with its quad as seen
    // by a camera.
    class RectTransformUtilityTest : public uitest::CanvasFixture
    {
    protected:
        static UI::RectTransform& RectOf(GameObject& go) { return *go.QueryComponent<UI::RectTransform>(); }

        // An overlay root on a 1136 x 640 screen with scale factor 2 and pixel perfect on.
        UI::Canvas* MakeSnappingRoot()
        {
            // At scale factor 2 the root's rect is 1136 / 2 = 568 units wide, and one pixel is
            // half a unit.
            SetScreenSize(1136, 640);
            UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
            root->SetPixelPerfect(true);
            root->SetScaleFactor(2.0f);
            return root;
        }
    };

    TEST_F(RectTransformUtilityTest, PointsSnapToHalfUnitsAtScaleTwo)
    {
        UI::Canvas* root = MakeSnappingRoot();
        Transform& element = TransformOf(ObjectOf(*root));
        const float rx = RectOf(ObjectOf(*root)).GetRect().x;
        // The rect is centred, so its left edge lies at -568 / 2 = -284. That is a whole number of
        // pixels, so offsets from it snap like offsets from zero.
        ASSERT_EQ(rx, -284.0f);
        // 10.3 * 2 = 20.6 pixels rounds to 21, which is 10.5 units. In the next check 10.2 * 2 =
        // 20.4 rounds to 20, which is 10.0 units.
        EXPECT_NEAR(UI::PixelAdjustPoint(Vector2f(rx + 10.3f, 7.0f), &element, root).x, rx + 10.5f, 1e-3f);
        EXPECT_NEAR(UI::PixelAdjustPoint(Vector2f(rx + 10.2f, 7.0f), &element, root).x, rx + 10.0f, 1e-3f);
        // Without an element or a canvas there is no grid to snap to, so the point comes back
        // exactly as given.
        EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(1.3f, 2.2f), nullptr, root), Vector2f(1.3f, 2.2f));
        EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(1.3f, 2.2f), &element, nullptr), Vector2f(1.3f, 2.2f));
    }

    TEST_F(RectTransformUtilityTest, WorldAndNonPixelPerfectCanvasesLeaveInputUnchanged)
    {
        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        world->SetPixelPerfect(true);
        UI::Canvas* plain = MakeCanvas("Plain", UI::kRenderModeScreenOverlay);
        // Each canvas lacks one condition for snapping: the first is in world mode, the second has
        // pixel perfect off.
        for (UI::Canvas* canvas : {world, plain})
        {
            UI::RectTransform& rect = RectOf(ObjectOf(*canvas));
            // Fractional sizes are used because whole ones could look the same before and after
            // snapping.
            rect.SetSizeDelta(Vector2f(10.3f, 20.7f));
            EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(1.3f, 2.2f), &rect, canvas), Vector2f(1.3f, 2.2f));
            const Rectf r = UI::PixelAdjustRect(&rect, canvas);
            EXPECT_EQ(r.width, rect.GetRect().width);
            EXPECT_EQ(r.x, rect.GetRect().x);
        }
        // A missing rect gives an empty rectangle even though the canvas is valid.
        EXPECT_EQ(UI::PixelAdjustRect(nullptr, plain).width, 0.0f);
    }

    TEST_F(RectTransformUtilityTest, TheSnappingCanvasIsTheHighestPixelPerfectOne)
    {
        UI::Canvas* root = MakeSnappingRoot();
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeScreenOverlay, &ObjectOf(*root));
        // The quarter-unit offset is half a pixel, so the nested canvas's origin falls between the
        // root's grid lines.
        RectOf(ObjectOf(*nested)).SetAnchoredPosition(Vector2f(0.25f, 0.0f));
        ASSERT_TRUE(nested->GetPixelPerfect()) << "inherited from the root";
        const float rx = RectOf(ObjectOf(*root)).GetRect().x;
        // Root-space x = rx + 10.3 snaps to rx + 10.5 in the root's grid.
        const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(rx + 10.3f - 0.25f, 0.0f), &TransformOf(ObjectOf(*nested)), nested);
        // The input is rx + 10.05 in nested space and rx + 10.3 in root space. It snaps to rx +
        // 10.5 there and returns as rx + 10.25.
        EXPECT_NEAR(snapped.x, rx + 10.5f - 0.25f, 1e-3f);
    }

    TEST_F(RectTransformUtilityTest, RectanglesSnapTheirEdgeMidpoints)
    {
        UI::Canvas* root = MakeSnappingRoot();
        GameObject* element = MakeUIObject("Element", &ObjectOf(*root));
        UI::RectTransform& rect = RectOf(*element);
        rect.SetAnchoredPosition(Vector2f(0.2f, 0.0f));
        rect.SetSizeDelta(Vector2f(10.6f, 4.0f));
        const Rectf before = rect.GetRect();
        const Rectf r = UI::PixelAdjustRect(&rect, root);
        // Canvas-space left edge = 0.2 - 5.3 = -5.1 → -5.0; right 0.2 + 5.3 = 5.5 stays.
        EXPECT_NEAR(r.x, -5.0f - 0.2f, 1e-3f);
        // The width follows from the two snapped edges, 5.5 - (-5.0) = 10.5, and is not rounded by
        // itself.
        EXPECT_NEAR(r.width, 10.5f, 1e-3f);
        // Vertically the edges lie at -2 and 2, which are whole pixels already, so y and height do
        // not change.
        EXPECT_NEAR(r.y, before.y, 1e-3f);
        EXPECT_NEAR(r.height, before.height, 1e-3f);
    }

    TEST_F(RectTransformUtilityTest, ScreenPointsWithoutCameraCountTheEdges)
    {
        GameObject* go = MakeUIObject("Element");
        UI::RectTransform& rect = RectOf(*go);
        // With the pivot in the corner and the position at zero, the rect covers 0 to 100 by 0 to
        // 50, and the points below can be read directly against it.
        rect.SetPivot(Vector2f(0.0f, 0.0f));
        rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
        ASSERT_EQ(rect.GetRect().width, 100.0f);
        ASSERT_EQ(rect.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
        // Without a camera the screen point is used as it is, in the same units as the rect's
        // position.
        EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, Vector2f(50.0f, 25.0f), nullptr));
        // x = 100 lies exactly on the right edge and still counts, while 101 does not.
        EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, Vector2f(100.0f, 25.0f), nullptr));
        EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, Vector2f(0.0f, 0.0f), nullptr));
        EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, Vector2f(101.0f, 25.0f), nullptr));
        EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, Vector2f(50.0f, -0.5f), nullptr));
        EXPECT_FALSE(UI::RectangleContainsScreenPoint(nullptr, Vector2f(50.0f, 25.0f), nullptr));
    }

    TEST_F(RectTransformUtilityTest, ScreenPointsWithACameraHitTheProjectedQuad)
    {
        Camera* camera = MakeCamera();
        GameObject* go = MakeUIObject("Element");
        UI::RectTransform& rect = RectOf(*go);
        rect.SetSizeDelta(Vector2f(2.0f, 2.0f));
        // The element is placed 10 units along z so that it lies in front of the camera and
        // projects around the point (640, 360).
        rect.SetLocalPosition(Vector3f(0.0f, 0.0f, 10.0f));
        EXPECT_TRUE(UI::RectangleContainsScreenPoint(&rect, Vector2f(640.0f, 360.0f), camera));
        EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, Vector2f(10.0f, 10.0f), camera));
        // This point shares its x with the hit above, so it is rejected by its y alone.
        EXPECT_FALSE(UI::RectangleContainsScreenPoint(&rect, Vector2f(640.0f, 700.0f), camera));
    }
}

}  // namespace rect_transform_utility_tests
