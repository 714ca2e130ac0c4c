/*
 * Answers screen-point questions against rect transforms and rearranges their layouts. The
 * containment test and the two pixel snaps go through thin wrappers to the INTERNAL_CALL_ methods,
 * which hand raw object pointers and value addresses to the engine. The local-point query is built
 * on the world-point query, and that one on ScreenPointToRay, so a change to the ray reaches all
 * three. The flips write straight to the transforms and recurse through ForEachRectChild. Nothing
 * is remembered between calls.
 */
#include "Managed/Api/UI/RectTransformUtility.h"

#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/UI/Canvas.h"

namespace MorvaEngine
{
    namespace
    {
        using Q = QuoraxObject*;

        // The rect-transform children that exist, in index order.
        template<class Body>
        void ForEachRectChild(Ref<RectTransform> rect, Body body)
        {
            // The count is read once, so body must not add or remove children while the loop runs;
            // the flips only set layout properties.
            const int32_t count = rect->get_childCount();
            for (int32_t i = 0; i < count; ++i)
            {
                // A child of another transform type becomes null in the cast and is skipped with
                // its whole subtree, so rect transforms below it are not visited.
                Ref<RectTransform> child = As<RectTransform>(rect->GetChild(i));
                if (Object::op_Implicit(child))
                    body(child);
            }
        }
    }

    // [SECTION] The engine's tests and snaps
    bool RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam)
    {
        // screenPoint is this method's own copy, so the reference passed on never exposes the
        // caller's variable to the engine.
        return INTERNAL_CALL_RectangleContainsScreenPoint(rect, screenPoint, cam);
    }

    Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas)
    {
        // The result comes back through the last argument; starting from zero keeps it defined
        // even if nothing is written.
        Vector2 value{};
        INTERNAL_CALL_PixelAdjustPoint(point, elementTransform, canvas, value);
        return value;
    }

    Rect RectTransformUtility::PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas)
    {
        Rect value{};
        INTERNAL_CALL_PixelAdjustRect(rectTransform, canvas, value);
        return value;
    }

    bool RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2& screenPoint, Ref<Camera> cam)
    {
        // The string is the full managed signature and the cast is its native form. The compiler
        // cannot compare the two, so a change of argument order or type has to be made in both.
        return QUORAX_ICALL("MorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(MorvaEngine.RectTransform,"
                            "MorvaEngine.Vector2&,MorvaEngine.Camera)",
                            bool (*)(Q, Vector2*, Q))(rect.GetObject(), &screenPoint, cam.GetObject());
    }

    void RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Ref<Transform> elementTransform, Ref<Canvas> canvas,
                                                              Vector2& value)
    {
        // The first pointer is the point to snap and the last receives the answer, so the two
        // Vector2 addresses must not be swapped.
        QUORAX_ICALL("MorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(MorvaEngine.Vector2&,MorvaEngine.Transform,"
                     "MorvaEngine.Canvas,MorvaEngine.Vector2&)",
                     void (*)(Vector2*, Q, Q, Vector2*))(&point, elementTransform.GetObject(), canvas.GetObject(), &value);
    }

    void RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas, Rect& value)
    {
        QUORAX_ICALL("MorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(MorvaEngine.RectTransform,MorvaEngine.Canvas,"
                     "MorvaEngine.Rect&)",
                     void (*)(Q, Q, Rect*))(rectTransform.GetObject(), canvas.GetObject(), &value);
    }

    // [SECTION] Screen points
    Ray RectTransformUtility::ScreenPointToRay(Ref<Camera> cam, Vector2 screenPos)
    {
        if (Object::op_Implicit(cam))
            return cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0.0f));
        // The widened point has z 0, then moves 100 back. For screen point (320, 240) and an
        // unrotated rect at z 0, the ray starts at (320, 240, -100), enters the plane at distance
        // 100 and yields (320, 240, 0).
        Vector3 origin = Vector2::op_Implicit(screenPos);
        origin.z -= 100.0f;
        return Ray(origin, Vector3::get_forward());
    }

    // Only the rect's plane is tested, not its width or height, so a point well outside the rect
    // still returns true.
    bool RectTransformUtility::ScreenPointToWorldPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam,
                                                                  Vector3& worldPoint)
    {
        worldPoint = Vector3::get_zero();
        const Ray ray = ScreenPointToRay(cam, screenPoint);
        // An unrotated rect gets the normal (0, 0, -1), which faces a ray travelling towards
        // positive z.
        const Vector3 normal = rect->get_rotation() * Vector3::get_back();
        const Plane plane(normal, rect->get_position());
        float enter;
        if (!plane.Raycast(ray, enter))
            return false;
        worldPoint = ray.GetPoint(enter);
        return true;
    }

    bool RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam,
                                                                  Vector2& localPoint)
    {
        localPoint = Vector2::get_zero();
        Vector3 worldPoint;
        if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, worldPoint))
            return false;
        // The inverse transform makes the point relative to the rect's own position, rotation and
        // scale; the conversion to two components then drops z, which is about zero because the
        // point lies on the rect's plane.
        localPoint = Vector2::op_Implicit(rect->InverseTransformPoint(worldPoint));
        return true;
    }

    // [SECTION] Mirroring
    void RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive)
    {
        if (!Object::op_Implicit(rect))
            return;
        // Only axis is captured: the caller's keepPositioning applies to the top rect alone, while
        // the recursion covers every level below.
        if (recursive)
            ForEachRectChild(rect, [axis](Ref<RectTransform> child) { FlipLayoutOnAxis(child, axis, false, true); });

        // The pivot is mirrored within the 0 to 1 range: 0.25 becomes 0.75 and 0.5 stays.
        Vector2 pivot = rect->get_pivot();
        pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
        rect->set_pivot(pivot);
        if (keepPositioning)
            return;

        Vector2 position = rect->get_anchoredPosition();
        position.set_Item(axis, -position.get_Item(axis));
        rect->set_anchoredPosition(position);

        Vector2 anchorMin = rect->get_anchorMin();
        Vector2 anchorMax = rect->get_anchorMax();
        // The old minimum is saved because anchorMin is overwritten before anchorMax is computed.
        // Anchors 0.1 and 0.4 become 0.6 and 0.9, so the minimum stays below the maximum; without
        // the copy the maximum would come out as 0.4.
        const float oldMin = anchorMin.get_Item(axis);
        anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
        anchorMax.set_Item(axis, 1.0f - oldMin);
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
    }

    // Swaps x and y rather than mirroring, so a second call with the same arguments restores the
    // layout. A size delta of (200, 50) becomes (50, 200).
    void RectTransformUtility::FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive)
    {
        if (!Object::op_Implicit(rect))
            return;
        if (recursive)
            ForEachRectChild(rect, [](Ref<RectTransform> child) { FlipLayoutAxes(child, false, true); });

        rect->set_pivot(GetTransposed(rect->get_pivot()));
        rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
        if (keepPositioning)
            return;
        rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
        // Each anchor is transposed by itself: unlike mirroring, swapping x and y keeps the
        // minimum below the maximum on both axes.
        rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
        rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
    }
}

using namespace MorvaEngine;

QUORAX_REGISTER(MorvaEngine::RectTransformUtility, MorvaEngine::kImage)
{
    QUORAX_METHOD(RectangleContainsScreenPoint);
    QUORAX_METHOD(PixelAdjustPoint);
    QUORAX_METHOD(PixelAdjustRect);
    QUORAX_METHOD(ScreenPointToRay);
    QUORAX_METHOD(ScreenPointToWorldPointInRectangle);
    QUORAX_METHOD(ScreenPointToLocalPointInRectangle);
    QUORAX_METHOD(FlipLayoutOnAxis);
    QUORAX_METHOD(FlipLayoutAxes);
    // These carry the private flag here, although the three INTERNAL_CALL_ methods are declared
    // public in the class.
    QUORAX_METHOD(INTERNAL_CALL_RectangleContainsScreenPoint, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_PixelAdjustPoint, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_PixelAdjustRect, QUORAX_PRIVATE);
    QUORAX_METHOD(GetTransposed, QUORAX_PRIVATE);
}
