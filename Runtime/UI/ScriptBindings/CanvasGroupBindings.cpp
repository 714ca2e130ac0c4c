/*
 * Forwards script calls on a canvas group to the native object behind the managed one, converting
 * flags between the scripting and native boolean types on the way.
 */
#include "Runtime/UI/ScriptBindings/CanvasGroupBindings.h"

#include "Runtime/UI/Canvas/CanvasGroup.h"

namespace
{
    // The conversion's result is dereferenced unchecked, so ScriptingObjectToNative must yield a
    // real object or not return.
    UI::CanvasGroup& CanvasGroupOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<UI::CanvasGroup>(self); }
}

namespace CanvasGroupBindings
{
    float get_alpha(ScriptingObjectPtr self) { return CanvasGroupOf(self).GetAlpha(); }
    void set_alpha(ScriptingObjectPtr self, float value) { CanvasGroupOf(self).SetAlpha(value); }
    ScriptingBool get_interactable(ScriptingObjectPtr self) { return ScriptingBoolFromNative(CanvasGroupOf(self).GetInteractable()); }
    ScriptingBool get_blocksRaycasts(ScriptingObjectPtr self) { return ScriptingBoolFromNative(CanvasGroupOf(self).GetBlocksRaycasts()); }

    // Raycast blocking has a setter here, while interactable is exposed for reading only.
    void set_blocksRaycasts(ScriptingObjectPtr self, ScriptingBool value)
    {
        CanvasGroupOf(self).SetBlocksRaycasts(ScriptingBoolToNative(value));
    }

    ScriptingBool get_ignoreParentGroups(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(CanvasGroupOf(self).GetIgnoreParentGroups());
    }
}
