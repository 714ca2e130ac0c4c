/*
 * Hands static geometry queries to the native UI functions after converting their managed
 * arguments. Points and results travel by address, while object arguments go through the optional
 * conversion, so deciding what a missing one means is left to the native function.
 */
#include "Runtime/UI/ScriptBindings/RectTransformUtilityBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/RectTransformUtility.h"

namespace RectTransformUtilityBindings
{
    ScriptingBool INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect, const Vector2f* screenPoint,
                                                             ScriptingObjectPtr camera)
    {
        // The screen point, unlike the two objects, is required: it is dereferenced whatever the
        // rect or camera is.
        return ScriptingBoolFromNative(UI::RectangleContainsScreenPoint(ScriptingOptionalObjectToNative<UI::RectTransform>(rect),
                                                                        *screenPoint,
                                                                        ScriptingOptionalObjectToNative<Camera>(camera)));
    }

    // The element is converted as a plain Transform, whereas the rectangle version asks for a
    // RectTransform. The point is passed by value or reference from its own memory, and the result
    // goes to a separate address.
    void INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr elementTransform, ScriptingObjectPtr canvas,
                                        Vector2f* value)
    {
        *value = UI::PixelAdjustPoint(*point, ScriptingOptionalObjectToNative<Transform>(elementTransform),
                                      ScriptingOptionalObjectToNative<UI::Canvas>(canvas));
    }

    void INTERNAL_CALL_PixelAdjustRect(ScriptingObjectPtr rectTransform, ScriptingObjectPtr canvas, Rectf* value)
    {
        *value = UI::PixelAdjustRect(ScriptingOptionalObjectToNative<UI::RectTransform>(rectTransform),
                                     ScriptingOptionalObjectToNative<UI::Canvas>(canvas));
    }
}
