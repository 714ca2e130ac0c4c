#pragma once
// Internal calls of MorvaEngine.Experimental.Director.PlayableHandle.
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace PlayableHandleBindings
{
    // The node exists and is still at the handle's version; never raises.
    ScriptingBool INTERNAL_CALL_IsValidInternal(const PlayableHandle* playable);
}
