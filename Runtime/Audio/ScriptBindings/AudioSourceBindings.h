#pragma once
// Internal calls of MorvaEngine.AudioSource: volume, pitch, clip, playing and muting.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AudioSourceBindings
{
    float get_volume(ScriptingObjectPtr self);
    void set_volume(ScriptingObjectPtr self, float value);
    float get_pitch(ScriptingObjectPtr self);
    // Infinite and NaN pitches are refused with the script's own warnings.
    void set_pitch(ScriptingObjectPtr self, float value);
    ScriptingObjectPtr get_clip(ScriptingObjectPtr self);
    void set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip);
    // delay: samples at 44100 Hz after the manager's next update (deprecated when not 0).
    void Play(ScriptingObjectPtr self, uint64_t delay);
    ScriptingBool get_isPlaying(ScriptingObjectPtr self);
    // A null or destroyed clip does nothing, whatever the source.
    void PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale);
    void set_playOnAwake(ScriptingObjectPtr self, ScriptingBool value);
    void set_mute(ScriptingObjectPtr self, ScriptingBool value);
}
