#pragma once
// Internal calls of MorvaEngine.TextMesh.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace TextMeshBindings
{
    // Rebuilds the mesh only when the text changes; a null string is "".
    void set_text(ScriptingObjectPtr self, ScriptingStringPtr value);
}
