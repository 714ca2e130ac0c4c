#pragma once
// Internal calls of MorvaEngine.GUIStyleState: a pointer wrapper of a style state, its own or
// one inside a native style (the managed side frees only its own).
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;

namespace GUIStyleStateBindings
{
    void Init(ScriptingObjectPtr self);
    void Cleanup(ScriptingObjectPtr self);
    void INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* value);
    ScriptingObjectPtr GetBackgroundInternal(ScriptingObjectPtr self);
    ScriptingObjectPtr GetBackgroundInternalFromDeserialization(ScriptingObjectPtr self);
}
