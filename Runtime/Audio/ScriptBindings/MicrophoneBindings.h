#pragma once
// Internal calls of MorvaEngine.Microphone: recording devices by name and recording into
// clips. A name no device has means the first device; without devices nothing records.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace MicrophoneBindings
{
    // The device names, an array of exactly their count.
    ScriptingArrayPtr get_devices();
    // The clip "Microphone" the device records into, or null.
    ScriptingObjectPtr Start(ScriptingStringPtr deviceName, ScriptingBool loop, int32_t lengthSec, int32_t frequency);
    void End(ScriptingStringPtr deviceName);
    ScriptingBool IsRecording(ScriptingStringPtr deviceName);
    int32_t GetPosition(ScriptingStringPtr deviceName);
    // Without a device the out values are left as they are.
    void GetDeviceCaps(ScriptingStringPtr deviceName, int32_t* minFreq, int32_t* maxFreq);
}
