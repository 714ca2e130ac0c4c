#pragma once
// Internal calls of MorvaEngine.GUI: the changed flag and the native label, button and
// toggle on the current GUI state. Styles arrive as their native pointers.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Rectf;

namespace GUIBindings
{
    void set_changed(bool value);
    void INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style);
    bool INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style);
    // The new value.
    bool INTERNAL_CALL_DoToggle(const Rectf* position, int32_t controlID, bool value, ScriptingObjectPtr content, void* style);
}
