#pragma once
// Internal calls of MorvaEngine.Shader: finding a shader by name and interning property names.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ShaderBindings
{
    // The shader of that name or of the alternative name the shader registry keeps for it;
    // null when none (or there is no registry).
    ScriptingObjectPtr Find(ScriptingStringPtr name);
    // -1 for a null name; the same text always gives the same ID.
    int32_t PropertyToID(ScriptingStringPtr name);
}
