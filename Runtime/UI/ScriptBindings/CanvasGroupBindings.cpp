#include "Runtime/UI/ScriptBindings/CanvasGroupBindings.h"

#include "Runtime/UI/Canvas/CanvasGroup.h"

namespace
{
    UI::CanvasGroup& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::CanvasGroup>(self); }
}

namespace CanvasGroupBindings
{
    float get_alpha(ScriptingObjectPtr self) { return Self(self).GetAlpha(); }
    void set_alpha(ScriptingObjectPtr self, float value) { Self(self).SetAlpha(value); }
    ScriptingBool get_interactable(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).GetInteractable()); }
    ScriptingBool get_blocksRaycasts(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).GetBlocksRaycasts()); }

    void set_blocksRaycasts(ScriptingObjectPtr self, ScriptingBool value)
    {
        Self(self).SetBlocksRaycasts(ScriptingBoolToNative(value));
    }

    ScriptingBool get_ignoreParentGroups(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(Self(self).GetIgnoreParentGroups());
    }
}
