/*
 * Copies rectangle and layout values between script-supplied memory and the native rect transform.
 * Getters write their result through the pointer and setters read their input from it, so the
 * caller owns that storage and it need only last for the call.
 */
#include "Runtime/UI/ScriptBindings/RectTransformBindings.h"

#include "Runtime/Objects/Transform/RectTransform.h"

namespace
{
    // The returned reference is dereferenced without a check, so self must convert to a live
    // native object.
    UI::RectTransform& RectTransformOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::RectTransform>(self); }
}

namespace RectTransformBindings
{
    // The rectangle has a getter only; scripts change it through the anchors, position, size and
    // pivot below.
    void INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value) { *value = RectTransformOf(self).GetRect(); }
    void INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value) { *value = RectTransformOf(self).GetAnchorMin(); }
    // The pointer is read at once and must not be null.
    void INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value) { RectTransformOf(self).SetAnchorMin(*value); }
    void INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value) { *value = RectTransformOf(self).GetAnchorMax(); }
    void INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value) { RectTransformOf(self).SetAnchorMax(*value); }
    void INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value) { *value = RectTransformOf(self).GetAnchoredPosition(); }
    void INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value) { RectTransformOf(self).SetAnchoredPosition(*value); }
    void INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value) { *value = RectTransformOf(self).GetSizeDelta(); }
    void INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value) { RectTransformOf(self).SetSizeDelta(*value); }
    void INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value) { *value = RectTransformOf(self).GetPivot(); }
    void INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value) { RectTransformOf(self).SetPivot(*value); }
}
