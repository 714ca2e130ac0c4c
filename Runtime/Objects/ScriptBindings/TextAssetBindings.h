#pragma once
// Internal calls of MorvaEngine.TextAsset.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace TextAssetBindings
{
    // The text up to its first zero byte.
    ScriptingStringPtr get_text(ScriptingObjectPtr self);
    // Every byte of the text, zeros included.
    ScriptingArrayPtr get_bytes(ScriptingObjectPtr self);
}
