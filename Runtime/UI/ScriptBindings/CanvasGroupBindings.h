#pragma once
// Internal calls of MorvaEngine.CanvasGroup. A changed alpha (clamped to 0..1) or raycast
// flag is announced below the group while it is enabled on an active game object.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace CanvasGroupBindings
{
    float get_alpha(ScriptingObjectPtr self);
    void set_alpha(ScriptingObjectPtr self, float value);
    ScriptingBool get_interactable(ScriptingObjectPtr self);
    ScriptingBool get_blocksRaycasts(ScriptingObjectPtr self);
    void set_blocksRaycasts(ScriptingObjectPtr self, ScriptingBool value);
    ScriptingBool get_ignoreParentGroups(ScriptingObjectPtr self);
}
