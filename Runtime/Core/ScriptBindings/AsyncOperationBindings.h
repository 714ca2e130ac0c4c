#pragma once
// Internal calls of MorvaEngine.AsyncOperation, a pointer wrapper around an engine
// AsyncOperation (one reference held by the managed object).
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AsyncOperationBindings
{
    // Gives the managed object's reference back; nothing when it holds none.
    void InternalDestroy(ScriptingObjectPtr self);
    ScriptingBool get_isDone(ScriptingObjectPtr self);
    float get_progress(ScriptingObjectPtr self);
    int32_t get_priority(ScriptingObjectPtr self);
    // A negative priority is logged and 0 is used.
    void set_priority(ScriptingObjectPtr self, int32_t priority);
    ScriptingBool get_allowSceneActivation(ScriptingObjectPtr self);
    void set_allowSceneActivation(ScriptingObjectPtr self, ScriptingBool allow);
}
