#pragma once
// Internal calls of MorvaEngine.GUILayer: the hit test at a screen position (its z unused).
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Vector3f;

namespace GUILayerBindings
{
    // The hit element's wrapper, or null.
    ScriptingObjectPtr INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition);
}
