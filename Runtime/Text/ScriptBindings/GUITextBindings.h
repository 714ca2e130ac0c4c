#pragma once
// Internal calls of MorvaEngine.GUIText.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace GUITextBindings
{
    // The text's own instance of its material (the built-in "Font.mat" when it has none),
    // made once and kept as its material.
    ScriptingObjectPtr get_material(ScriptingObjectPtr self);
}
