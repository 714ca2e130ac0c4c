#pragma once
// Internal calls of MorvaEngine.Networking.DownloadHandler: making the buffer handler for a
// managed DownloadHandlerBuffer, destroying a handler, and its completion.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace DownloadHandlerBindings
{
    void InternalCreateBuffer(ScriptingObjectPtr self);
    // Nothing for a wrapper without a handler.
    void InternalDestroy(ScriptingObjectPtr self);
    ScriptingBool get_isDone(ScriptingObjectPtr self);
}
