/*
 * Forwards script calls on an audio source to the native component, converting wrappers, clips and
 * booleans on the way. Most calls pass straight through. Play turns its old sample delay into
 * seconds, PlayOneShot looks at the clip before the source, and set_playOnAwake writes a changed
 * value only.
 */
#include "Runtime/Audio/ScriptBindings/AudioSourceBindings.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace AudioSourceBindings
{
    namespace
    {
        // The old delay argument of Play counts samples at this rate.
        constexpr double kLegacyDelayRate = 44100.0;
    }

    float get_volume(ScriptingObjectPtr self) { return ScriptingObjectToNative<AudioSource>(self)->GetVolume(); }
    void set_volume(ScriptingObjectPtr self, float value) { ScriptingObjectToNative<AudioSource>(self)->SetVolume(value); }
    float get_pitch(ScriptingObjectPtr self) { return ScriptingObjectToNative<AudioSource>(self)->GetPitch(); }
    void set_pitch(ScriptingObjectPtr self, float value) { ScriptingObjectToNative<AudioSource>(self)->SetPitchFromScript(value); }

    ScriptingObjectPtr get_clip(ScriptingObjectPtr self)
    {
        AudioClip* clip = ScriptingObjectToNative<AudioSource>(self)->GetAudioClip();
        // A source without a clip gives scripts null; no wrapper is asked for.
        return clip != nullptr ? GetOrCreateManagedWrapper(clip) : nullptr;
    }

    void set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
    {
        // The optional conversion lets a null clip through as a null pointer instead of raising.
        ScriptingObjectToNative<AudioSource>(self)->SetAudioClip(ScriptingOptionalObjectToNative<AudioClip>(clip));
    }

    void Play(ScriptingObjectPtr self, uint64_t delay)
    {
        AudioSource* source = ScriptingObjectToNative<AudioSource>(self);
        if (delay != 0)
            WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                                source->GetInstanceID());
        // The minus sign marks the time as a delay counted from the manager's next update, not as
        // a point in time: 44100 samples become -1.0 and 22050 become -0.5. Without a delay the
        // result is a negative zero, which compares equal to 0.
        source->Play(-((double)delay * (1.0 / kLegacyDelayRate)));
    }

    ScriptingBool get_isPlaying(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(ScriptingObjectToNative<AudioSource>(self)->IsPlaying());
    }

    void PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
    {
        AudioClip* native = ScriptingOptionalObjectToNative<AudioClip>(clip);
        // Tested before self is converted, because converting a destroyed source raises an
        // exception and a call without a clip has to stay silent.
        if (native == nullptr)
            return;
        ScriptingObjectToNative<AudioSource>(self)->PlayOneShot(*native, volumeScale);
    }

    void set_playOnAwake(ScriptingObjectPtr self, ScriptingBool value)
    {
        AudioSource* source = ScriptingObjectToNative<AudioSource>(self);
        // Writing the value the source already has does not reach the setter.
        if (source->GetPlayOnAwake() != ScriptingBoolToNative(value))
            source->SetPlayOnAwake(ScriptingBoolToNative(value));
    }

    void set_mute(ScriptingObjectPtr self, ScriptingBool value)
    {
        ScriptingObjectToNative<AudioSource>(self)->SetMute(ScriptingBoolToNative(value));
    }
}
