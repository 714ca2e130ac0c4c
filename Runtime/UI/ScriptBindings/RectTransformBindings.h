#pragma once
// Internal calls of MorvaEngine.RectTransform. Vectors and rects cross by address as plain
// floats; a setter given a value approximately equal to the stored one changes nothing.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Rectf;
struct Vector2f;

namespace RectTransformBindings
{
    void INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value);
    void INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value);
    void INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value);
    void INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value);
    void INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value);
    void INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value);
    void INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value);
}
