#pragma once
// Internal calls of MorvaEngine.Collider: its switch and the body it belongs to.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ColliderBindings
{
    void set_enabled(ScriptingObjectPtr self, ScriptingBool value);
    ScriptingObjectPtr get_attachedRigidbody(ScriptingObjectPtr self);
}
