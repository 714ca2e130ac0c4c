#include "Runtime/UI/ScriptBindings/RectTransformBindings.h"

#include "Runtime/Objects/Transform/RectTransform.h"

namespace
{
    UI::RectTransform& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::RectTransform>(self); }
}

namespace RectTransformBindings
{
    void INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value) { *value = Self(self).GetRect(); }
    void INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetAnchorMin(); }
    void INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetAnchorMin(*value); }
    void INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetAnchorMax(); }
    void INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetAnchorMax(*value); }
    void INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetAnchoredPosition(); }
    void INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetAnchoredPosition(*value); }
    void INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetSizeDelta(); }
    void INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetSizeDelta(*value); }
    void INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetPivot(); }
    void INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value) { Self(self).SetPivot(*value); }
}
