#pragma once
// Internal calls of MorvaEngine.ScriptableObject.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ScriptableObjectBindings
{
    // A script object made with new gets its native object (with a warning).
    void Internal_CreateScriptableObject(ScriptingObjectPtr self);
    // By script class name; null with the reason logged.
    ScriptingObjectPtr CreateInstance(ScriptingStringPtr className);
    ScriptingObjectPtr CreateInstanceFromType(ScriptingObjectPtr type);
}
