#pragma once
// Internal calls of MorvaEngine.Behaviour.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace BehaviourBindings
{
    // Through the component's own enabled rules (a component without the flag answers true
    // and reports a change).
    ScriptingBool get_enabled(ScriptingObjectPtr self);
    void set_enabled(ScriptingObjectPtr self, ScriptingBool value);
    // Member of its update managers: enabled and on a game object active in the hierarchy.
    ScriptingBool get_isActiveAndEnabled(ScriptingObjectPtr self);
}
