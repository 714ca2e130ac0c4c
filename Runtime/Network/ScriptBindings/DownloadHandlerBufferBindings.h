#pragma once
// Internal calls of MorvaEngine.Networking.DownloadHandlerBuffer: the received body as bytes
// and as UTF-8 text.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace DownloadHandlerBufferBindings
{
    // A copy; an empty array when nothing arrived.
    ScriptingArrayPtr InternalGetData(ScriptingObjectPtr self);
    // "" when nothing arrived.
    ScriptingStringPtr InternalGetText(ScriptingObjectPtr self);
}
