#pragma once
// Internal calls of MorvaEngine.AudioClip: the shape of its sound, its samples as floats and
// the clips scripts make.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AudioClipBindings
{
    float get_length(ScriptingObjectPtr self);
    int32_t get_samples(ScriptingObjectPtr self);
    int32_t get_channels(ScriptingObjectPtr self);
    int32_t get_frequency(ScriptingObjectPtr self);
    // Array length / channels frames from the frame offset on, at most those after it; false
    // (with the error "AudioClip.GetData failed; AudioClip %s contains no data") without data.
    ScriptingBool GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples);
    // An offset outside the clip and an empty array raise System.ArgumentException.
    ScriptingBool SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples);
    // A new empty clip's wrapper.
    ScriptingObjectPtr Construct_Internal();
    void Init_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                       ScriptingBool stream);
}
