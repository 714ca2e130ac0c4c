#pragma once
// Internal calls of MorvaEngine.Gradient. The managed gradient owns its native gradient
// through its first field.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace GradientBindings
{
    void Init(ScriptingObjectPtr self);
    void Cleanup(ScriptingObjectPtr self);
}
