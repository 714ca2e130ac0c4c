#pragma once
// Internal calls of MorvaEngine.Networking.DownloadHandlerAudioClip: the handler collects the
// body's bytes (no clip is made of them here).
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace DownloadHandlerAudioClipBindings
{
    void InternalCreateAudioClip(ScriptingObjectPtr self, ScriptingStringPtr url, int32_t audioType);
    ScriptingArrayPtr InternalGetData(ScriptingObjectPtr self);
}
