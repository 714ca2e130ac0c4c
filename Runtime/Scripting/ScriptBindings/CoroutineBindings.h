#pragma once
// Internal calls of MorvaEngine.Coroutine.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace CoroutineBindings
{
    // The finaliser's release of the managed hold on the native record (posted to the main
    // thread); a coroutine without record is ignored.
    void ReleaseCoroutine(ScriptingObjectPtr self);
}
