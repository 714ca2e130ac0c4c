#pragma once
// Internal calls of MorvaEngine.RectTransformUtility (static). The object arguments are
// optional: a null or destroyed one is taken as none.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Rectf;
struct Vector2f;

namespace RectTransformUtilityBindings
{
    // False without a rect transform.
    ScriptingBool INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect, const Vector2f* screenPoint,
                                                             ScriptingObjectPtr camera);
    void INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr elementTransform, ScriptingObjectPtr canvas,
                                        Vector2f* value);
    // A zero rectangle without a rect transform.
    void INTERNAL_CALL_PixelAdjustRect(ScriptingObjectPtr rectTransform, ScriptingObjectPtr canvas, Rectf* value);
}
