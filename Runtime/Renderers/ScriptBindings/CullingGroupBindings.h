#pragma once
// Internal calls of MorvaEngine.CullingGroup, a pointer wrapper of a native culling group
// (Runtime/Camera/CullingGroup.h).
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace CullingGroupBindings
{
    // Main thread: destroys the group when the wrapper still holds one and clears it, so a
    // second call does nothing.
    void Dispose(ScriptingObjectPtr self);
    // The finalizer thread: logs, marks the group so culling and events leave it alone and
    // clears the wrapper; the group is destroyed when the main thread drains its releases.
    void FinalizerFailure(ScriptingObjectPtr self);
}
