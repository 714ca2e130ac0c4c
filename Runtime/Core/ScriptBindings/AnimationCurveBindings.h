#pragma once
// Internal calls of MorvaEngine.AnimationCurve. The managed curve owns its native curve
// through its first field; keyframes cross as four floats (time, value, in slope, out slope).
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AnimationCurveBindings
{
    void Init(ScriptingObjectPtr self, ScriptingArrayPtr keys);
    void Cleanup(ScriptingObjectPtr self);
}
