/*
 * Turns script calls on a clip into calls of the native AudioClip. Scripts count array elements in
 * floats while the clip counts frames, so GetData and SetData divide by the channel count that
 * ChannelsOrReport has checked first. A bad offset is answered differently by the two: a read
 * returns false, a write raises an exception. Making a clip takes two calls, Construct_Internal
 * for the empty clip and its wrapper, then Init_Internal for its name and shape.
 */
#include "Runtime/Audio/ScriptBindings/AudioClipBindings.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace AudioClipBindings
{
    namespace
    {
        // The clip's channel count, or an error naming the clip and 0 when it has no data.
        int32_t ChannelsOrReport(AudioClip& clip, const char* operation)
        {
            // Callers divide by the result, so they have to leave on 0 or less.
            const int32_t channels = clip.get_channels();
            if (channels <= 0)
                ErrorStringObject(Format("%s failed; AudioClip %s contains no data", operation, clip.GetName()).c_str(),
                                  clip.GetInstanceID());
            return channels;
        }
    }

    float get_length(ScriptingObjectPtr self) { return ScriptingObjectToNative<AudioClip>(self)->get_length(); }
    int32_t get_samples(ScriptingObjectPtr self) { return ScriptingObjectToNative<AudioClip>(self)->get_samples(); }
    int32_t get_channels(ScriptingObjectPtr self) { return ScriptingObjectToNative<AudioClip>(self)->get_channels(); }
    int32_t get_frequency(ScriptingObjectPtr self) { return ScriptingObjectToNative<AudioClip>(self)->get_frequency(); }

    ScriptingBool GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples)
    {
        AudioClip* clip = ScriptingObjectToNative<AudioClip>(self);
        const int32_t channels = ChannelsOrReport(*clip, "AudioClip.GetData");
        // For a clip with data, a negative offset gives false with no message from here.
        if (channels <= 0 || offsetSamples < 0)
            return ScriptingBoolFromNative(false);
        // Never more than the frames after the offset: the read would wrap to the clip's start.
        const int32_t remaining = clip->get_samples() - offsetSamples;
        // The division drops an incomplete last frame: 11 floats at 2 channels are 5 frames.
        int32_t frames = ScriptingArrayLength(data) / channels;
        // With 8 frames and offset 6, 2 remain, so an array with room for 3 frames gets 2 and its
        // tail is left alone. An offset at or past the end makes the count 0, never negative.
        frames = frames < remaining ? frames : (remaining > 0 ? remaining : 0);
        float* samples = static_cast<float*>(ScriptingArrayElementAddress(data, sizeof(float), 0));
        return ScriptingBoolFromNative(clip->GetSamples(samples, (unsigned int)frames, offsetSamples));
    }

    ScriptingBool SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples)
    {
        AudioClip* clip = ScriptingObjectToNative<AudioClip>(self);
        const int32_t channels = ChannelsOrReport(*clip, "AudioClip.SetData");
        if (channels <= 0)
            return ScriptingBoolFromNative(false);
        // The offset may not equal the sample count either: a clip of 8 frames takes 0 to 7.
        if (offsetSamples < 0 || offsetSamples >= clip->get_samples())
            RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
        const int32_t length = ScriptingArrayLength(data);
        // Tested after the offset, so a call with both arguments wrong reports the offset.
        if (length == 0)
            RaiseArgumentException("AudioClip.SetData failed; invalid data");
        const float* samples = static_cast<const float*>(ScriptingArrayElementAddress(data, sizeof(float), 0));
        // The count is not cut to the frames after the offset here; SetSamples receives the whole
        // frames of the array. An array shorter than one frame passes 0.
        return ScriptingBoolFromNative(clip->SetSamples(samples, (unsigned int)(length / channels), offsetSamples));
    }

    ScriptingObjectPtr Construct_Internal()
    {
        return GetOrCreateManagedWrapper(AudioClip::Construct());
    }

    void Init_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                       ScriptingBool stream)
    {
        AudioClip* clip = ScriptingObjectToNative<AudioClip>(self);
        // Stays in scope until InitFromScript returns, so the pointer from c_str() holds for the
        // whole call.
        ScriptingStringArgument text(name);
        clip->InitFromScript(text.c_str(), lengthSamples, (int16_t)channels, frequency, ScriptingBoolToNative(stream));
    }
}
