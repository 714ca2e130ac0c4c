#pragma once
// Internal calls of MorvaEngine.Font.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace FontBindings
{
    // The font's material, null when it has none.
    ScriptingObjectPtr get_material(ScriptingObjectPtr self);
    // A dynamic font has every code from 32 up; a static one what its character table holds.
    ScriptingBool HasCharacter(ScriptingObjectPtr self, char16_t c);
    ScriptingBool get_dynamic(ScriptingObjectPtr self);
    int32_t get_fontSize(ScriptingObjectPtr self);
}
