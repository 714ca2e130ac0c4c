#pragma once
// [SECTION] The fake engine behind audio sources, audio clips and the microphone. Every call
// is recorded (CallRecorder.h) under its full name; what the managed side depends on works on
// small native records, and the recorder's answer stands wherever a record knows nothing:
//   - a source keeps what it was given: its volume and clip answer the last set (the
//     recorder's result before); Play starts it on the engine's real-time clock
//     (Time.realtimeSinceStartup) and it plays until its clip's length has passed (a clip of
//     no known length plays until StopAudioSource), or until another clip is set, which stops
//     it as the engine's source does; before any Play or stop get_isPlaying answers the
//     recorder's result. Its mute switch and the plays so far can be read;
//   - a clip made from code (AudioClip.Create) or by the microphone keeps its frames,
//     channels and frequency and its interleaved samples (zeros until written): GetData and
//     SetData copy as many samples as fit from the frame offset and answer true (false past
//     the clip's end); other clips keep the recorded answers;
//   - the microphone records from its first device whatever name is asked (none: Start
//     answers null, the others do nothing): Start makes a one-channel clip of length x
//     frequency frames and the device writes the test's signal into it as real time passes,
//     each sample quantised to 16 bits (QuantisedSample); without looping it stops at the
//     clip's end. GetPosition answers the frames written, IsRecording whether it still
//     writes, End stops it (the clip keeps its full length), get_devices the device names. A
//     Start result a test set in the recorder is answered instead of a recording.
// Main thread only. FakeEngine::Install registers them and Reset forgets their state; a clip
// destroyed through the fake engine stops counting as live at once.

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"

namespace fake_engine
{
    std::span<const CallRegistration> AudioFakes();
    void ResetAudioFakes();

    // [SECTION] Sources
    struct AudioSourceState
    {
        bool volumeSet = false;
        float volume = 0.0f;
        bool clipSet = false;
        QuoraxGCHandle clip = kQuoraxGCHandleNone;  // strong, as the engine holds its clip
        bool playKnown = false;                     // a Play or a stop came
        bool playing = false;
        float startedAt = 0.0f;  // real time of the last Play
        bool mute = false;
        int32_t plays = 0;
    };
    // The record of a source (made on first use).
    AudioSourceState& AudioSourceOf(QuoraxObject* source);
    // The source's clip as the engine holds it (null before one was set).
    QuoraxObject* AudioSourceClip(QuoraxObject* source);
    bool AudioSourcePlaying(QuoraxObject* source);
    // The playback ends now.
    void StopAudioSource(QuoraxObject* source);

    // [SECTION] Clips
    struct NativeClip : NativeObject
    {
        int32_t frames = 0, channels = 0, frequency = 0;
        std::vector<float> samples;  // frames x channels, interleaved
    };
    // Null for a clip the fake did not make (an asset clip answers the recorder).
    NativeClip* NativeClipOf(QuoraxObject* clip);
    // The clips made from code or by the microphone that are not destroyed yet.
    int32_t LiveClips();
    // For AudioClip's construction (FakeForwarders.cpp): the record a new clip is bound to,
    // then its shape once Init_Internal names it (zeros as samples).
    NativeObject* NewNativeClip();
    void ShapeNativeClip(QuoraxObject* clip, int32_t frames, int32_t channels, int32_t frequency);

    // [SECTION] Microphone
    struct MicrophoneState
    {
        std::vector<std::string> devices;  // empty: no recording device at all
        int32_t minFrequency = 0, maxFrequency = 0;  // what GetDeviceCaps writes
        // What the device hears, seconds after the recording began (null: silence); -1 to 1.
        float (*signal)(double seconds) = nullptr;
    };
    MicrophoneState& Microphones();
    // A sample as the device delivers it: clamped to -1..1, rounded to a 16-bit step.
    float QuantisedSample(float value);
}
