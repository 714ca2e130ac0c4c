#pragma once
// [SECTION] MorvaEngine.RectTransformUtility: screen points against rect transforms, pixel
// snapping and the mirroring of layouts. The containment test and both snaps are the
// engine's; the rest is managed over the transform and camera calls:
//   ScreenPointToRay(cam, p)   the camera's ray through (p.x, p.y, 0) while the camera exists,
//                              else from (p.x, p.y, -100) along (0, 0, 1)
//   ...InRectangle(rect, ...)  the ray against the plane through rect's position facing
//                              rect's rotation * (0, 0, -1); false (and a zero point) when it
//                              misses; a null rect raises NullReferenceException
//   FlipLayoutOnAxis / Axes    nothing for a missing rect; children first (rect-transform
//                              children only, always moving their positions), then the pivot
//                              (and the size delta for Axes); keepPositioning stops there

#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Camera;
    class Canvas;

    class RectTransformUtility final : public System::Object
    {
        QUORAX_CLASS(RectTransformUtility, "MorvaEngine", "RectTransformUtility", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // False for a null rect; without a camera the test is in screen space.
        static bool RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam);
        // Snapped to the canvas's pixels when it asks for it, else unchanged.
        static Vector2 PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas);
        // All zero for a null rect transform.
        static Rect PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas);
        static Ray ScreenPointToRay(Ref<Camera> cam, Vector2 screenPos);
        static bool ScreenPointToWorldPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam, Vector3& worldPoint);
        static bool ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam, Vector2& localPoint);
        // axis 0 mirrors x, 1 mirrors y.
        static void FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive);
        static void FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive);

        static bool INTERNAL_CALL_RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2& screenPoint, Ref<Camera> cam);
        static void INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Ref<Transform> elementTransform, Ref<Canvas> canvas, Vector2& value);
        static void INTERNAL_CALL_PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas, Rect& value);

    private:
        static Vector2 GetTransposed(Vector2 input) { return Vector2(input.y, input.x); }
    };
}
