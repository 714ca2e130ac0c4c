#pragma once
// Internal calls of MorvaEngine.Networking.UploadHandler: the raw handler over a copy of the
// managed bytes, and its destruction.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace UploadHandlerBindings
{
    // Null data: a handler without a body; an empty array raises System.ArgumentException.
    void InternalCreateRaw(ScriptingObjectPtr self, ScriptingArrayPtr data);
    void InternalDestroy(ScriptingObjectPtr self);
}
