// [SECTION] The fake engine behind audio sources, audio clips and the microphone (FakeAudio.h).

#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"

#include <math.h>

#include <algorithm>
#include <utility>

#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace fake_engine
{
    using namespace MorvaEngine;
    using namespace detail;

    namespace
    {
        using Q = QuoraxObject*;
        using S = QuoraxString*;

        // State per source, looked up by the address of its native object. AudioSourceOf adds an
        // entry at the first question about a source.
        std::vector<std::pair<const NativeObject*, AudioSourceState>> s_Sources;
        std::vector<NativeClip*> s_Clips;  // every clip record the fake made and still owns
        MicrophoneState s_Microphones;

        struct Recording
        {
            QuoraxGCHandle clip = kQuoraxGCHandleNone;  // strong while the device writes
            bool active = false;
            bool loop = false;
            float startedAt = 0.0f;
            int64_t written = 0;  // frames written since the start (may pass the clip's end when looping)
        };
        // There is one recording for the whole fake, whatever device name a call passes.
        Recording s_Recording;

        float Now() { return FakeEngine::Get().realtimeSinceStartup; }

        // Answers null for a null wrapper, for one whose native slot is empty and for one whose
        // native object is not a clip; dynamic_cast covers the last two. Callers take null as the
        // sign to use the scripted answer or do nothing.
        NativeClip* ClipRecord(Q clip)
        {
            if (clip == nullptr)
                return nullptr;
            return dynamic_cast<NativeClip*>(static_cast<NativeObject*>(NativeSlot(clip)));
        }

        // [SECTION] Microphone: the device writes what real time has brought since the start.
        void CatchUp()
        {
            // Nothing writes in the background: samples appear only when a call that needs them
            // comes through here.
            if (!s_Recording.active)
                return;
            Q wrapper = QuoraxGCHandleGetTarget(s_Recording.clip);
            NativeClip* clip = ClipRecord(wrapper);
            // A clip that has lost its record or has no frames ends the recording. It also keeps
            // the modulo below from dividing by 0. The handle is not freed here; StopRecording
            // does that.
            if (clip == nullptr || clip->frames <= 0)
            {
                s_Recording.active = false;
                return;
            }
            const double elapsed = (double)Now() - (double)s_Recording.startedAt;
            // Frames due since the start: 0.5 seconds at 16000 per second make 8000. A clock that
            // stands before the start gives 0.
            int64_t due = elapsed <= 0.0 ? 0 : (int64_t)floor(elapsed * (double)clip->frequency);
            if (!s_Recording.loop && due > clip->frames)
                due = clip->frames;
            // Only frames not yet written are produced. When looping, the index wraps: frame 250
            // of a clip with 100 frames lands at 50. The frame number serves as the sample index,
            // which holds because MicrophoneStart makes clips of one channel.
            for (int64_t i = s_Recording.written; i < due; ++i)
            {
                // Time comes from the unwrapped frame number, so the signal runs on smoothly when
                // the clip starts over.
                const double t = (double)i / (double)clip->frequency;
                const float v = s_Microphones.signal != nullptr ? s_Microphones.signal(t) : 0.0f;
                clip->samples[(size_t)(i % clip->frames)] = QuantisedSample(v);
            }
            // The maximum keeps the count from falling if the clock is set back, so frames already
            // written are not produced again.
            s_Recording.written = std::max(s_Recording.written, due);
            if (!s_Recording.loop && s_Recording.written >= clip->frames)
                s_Recording.active = false;
        }

        // Writes the frames still due before it lets go of the clip, so a stopped clip holds
        // everything up to this moment.
        void StopRecording()
        {
            CatchUp();
            s_Recording.active = false;
            QuoraxGCHandleFree(s_Recording.clip);
            // The freed handle must not stay in the state, as MicrophonePosition and ClipData look
            // it up later.
            s_Recording.clip = kQuoraxGCHandleNone;
        }

        // Declared ahead because its body needs OwnedClip, which is defined further down.
        Q NewClip(const char* name, int32_t frames, int32_t channels, int32_t frequency);

        Q MicrophoneStart(S device, bool loop, int32_t lengthSec, int32_t frequency)
        {
            // A scripted clip wins and returns at once, without stopping or replacing a recording
            // that is running.
            Q scripted = Recorder().Call<Q>("MorvaEngine.Microphone::Start(System.String,System.Boolean,System.Int32,System.Int32)", (Q)device,
                                            loop, lengthSec, frequency);
            if (scripted != nullptr)
                return scripted;
            if (s_Microphones.devices.empty())
                return nullptr;
            if (lengthSec <= 0 || frequency <= 0)
            {
                ErrorString("Microphone: the length and the frequency must be above 0");
                return nullptr;
            }
            // Has to run before the new handle is stored; otherwise the old strong handle would be
            // overwritten and its clip never let go.
            StopRecording();
            // One channel; 2 seconds at 16000 give a clip of 32000 frames.
            Q clip = NewClip("Microphone", lengthSec * frequency, 1, frequency);
            s_Recording.clip = QuoraxGCHandleNew(clip, false);
            s_Recording.active = true;
            s_Recording.loop = loop;
            s_Recording.startedAt = Now();
            s_Recording.written = 0;
            return clip;
        }

        void MicrophoneEnd(S device)
        {
            Recorder().Call<void>("MorvaEngine.Microphone::End(System.String)", (Q)device);
            if (!s_Microphones.devices.empty())
                StopRecording();
        }

        bool MicrophoneIsRecording(S device)
        {
            Recorder().Call<void>("MorvaEngine.Microphone::IsRecording(System.String)", (Q)device);
            // Catching up first matters: a clip that does not loop and has filled since the last
            // call is marked finished here, so the answer is false.
            CatchUp();
            return s_Recording.active;
        }

        int32_t MicrophonePosition(S device)
        {
            Recorder().Call<void>("MorvaEngine.Microphone::GetPosition(System.String)", (Q)device);
            CatchUp();
            NativeClip* clip = ClipRecord(QuoraxGCHandleGetTarget(s_Recording.clip));
            if (clip == nullptr || clip->frames <= 0)
                return 0;
            // A looping recording reports the place within the clip, so 250 frames written to a
            // clip of 100 give 50. One that does not loop stops at the clip's length and stays
            // there until it is ended.
            return s_Recording.loop ? (int32_t)(s_Recording.written % clip->frames) : (int32_t)s_Recording.written;
        }

        Q MicrophoneDevices()
        {
            Recorder().Call<void>("MorvaEngine.Microphone::get_devices()");
            Ref<Array<Ref<System::String>>> names = Array<Ref<System::String>>::New((int32_t)s_Microphones.devices.size());
            for (size_t i = 0; i < s_Microphones.devices.size(); ++i)
                names->at((int32_t)i) = Ref<System::String>(QuoraxStringNew(s_Microphones.devices[i].c_str()));
            return names.GetObject();
        }

        // The engine's device resolution (no device at all: nothing).
        void DeviceCaps(S name, int32_t* minFrequency, int32_t* maxFrequency)
        {
            // Only the name is recorded. Without devices the two output values keep what the
            // caller had in them.
            Recorder().Call<void>("MorvaEngine.Microphone::GetDeviceCaps(System.String,System.Int32&,System.Int32&)", (Q)name);
            if (s_Microphones.devices.empty())
                return;
            *minFrequency = s_Microphones.minFrequency;
            *maxFrequency = s_Microphones.maxFrequency;
        }

        // [SECTION] Clips
        struct OwnedClip : NativeClip
        {
            // Construction and destruction keep s_Clips exact, whichever code deletes the clip, so
            // LiveClips does not meet a pointer to a deleted one.
            OwnedClip() { s_Clips.push_back(this); }
            ~OwnedClip() override { std::erase(s_Clips, this); }
        };

        Q NewClip(const char* name, int32_t frames, int32_t channels, int32_t frequency)
        {
            Q wrapper = QuoraxObjectNew(ClassOf<AudioClip>());
            OwnedClip* clip = new OwnedClip();
            clip->name = name;
            clip->frames = frames;
            clip->channels = channels;
            clip->frequency = frequency;
            // The clip starts silent. Samples of all channels lie interleaved, and the factors are
            // widened before the product is taken.
            clip->samples.assign((size_t)frames * (size_t)channels, 0.0f);
            FakeEngine::Get().Adopt(wrapper, clip);
            return wrapper;
        }

        float ClipLength(Q self)
        {
            const float recorded = Recorder().Call<float>("MorvaEngine.AudioClip::get_length()", self);
            NativeClip* clip = ClipRecord(self);
            Receiver(self);
            // 22050 frames at 44100 give 0.5 seconds. Without a record, or with a frequency of 0,
            // the scripted value is the answer.
            return clip != nullptr && clip->frequency > 0 ? (float)clip->frames / (float)clip->frequency : recorded;
        }

        // The member pointer selects the field, so one body serves the frame, channel and
        // frequency getters, each recorded under its own name.
        template<CallName Name, int32_t NativeClip::*Field>
        int32_t ClipInt(Q self)
        {
            const int32_t recorded = Recorder().Call<int32_t>(Name.text, self);
            Receiver(self);
            NativeClip* clip = ClipRecord(self);
            return clip != nullptr ? clip->*Field : recorded;
        }

        // Copies samples between the array and the clip from the frame offset, as many as fit.
        template<CallName Name, bool Write>
        bool ClipData(Q self, Q data, int32_t offset)
        {
            const bool recorded = Recorder().Call<bool>(Name.text, self, data, offset);
            Receiver(self);
            NativeClip* clip = ClipRecord(self);
            if (clip == nullptr)
                return recorded;
            // Checked after the clip's record, so null data throws only for a clip that has one;
            // otherwise the scripted answer has already been returned.
            if (data == nullptr)
                Throw(New<System::NullReferenceException>(QUORAX_STR("")));
            // Reading the clip that is being recorded brings it up to date first; writing does
            // not.
            if (!Write && QuoraxGCHandleGetTarget(s_Recording.clip) == self)
                CatchUp();
            // An offset at or past the end copies nothing and answers false. This also keeps the
            // subtraction below from wrapping around.
            if (offset < 0 || offset >= clip->frames)
                return false;
            QuoraxArray* array = static_cast<QuoraxArray*>(data);
            float* values = reinterpret_cast<float*>(ArrayData(array));
            const size_t start = (size_t)offset * (size_t)clip->channels;
            // The offset counts frames, the array counts samples. In a stereo clip of 100 frames,
            // offset 90 starts at sample 180 and leaves 20, so an array of 50 gets 20 values and
            // keeps its other 30. The answer is still true.
            const size_t count = std::min((size_t)QuoraxArrayLength(array), clip->samples.size() - start);
            if (Write)
                std::copy(values, values + count, clip->samples.begin() + (ptrdiff_t)start);
            else
                std::copy(clip->samples.begin() + (ptrdiff_t)start, clip->samples.begin() + (ptrdiff_t)(start + count), values);
            return true;
        }

        // [SECTION] Sources
        float SourceVolume(Q self)
        {
            const float recorded = Recorder().Call<float>("MorvaEngine.AudioSource::get_volume()", self);
            const AudioSourceState& s = AudioSourceOf(self);
            // The script answers until a volume has been set; after that the stored one does.
            return s.volumeSet ? s.volume : recorded;
        }
        void SetSourceVolume(Q self, float value)
        {
            Recorder().Call<void>("MorvaEngine.AudioSource::set_volume(System.Single)", self, value);
            AudioSourceState& s = AudioSourceOf(self);
            s.volumeSet = true;
            s.volume = value;
        }
        Q SourceClip(Q self)
        {
            Q recorded = Recorder().Call<Q>("MorvaEngine.AudioSource::get_clip()", self);
            const AudioSourceState& s = AudioSourceOf(self);
            // clipSet tells a clip set to null from one never set; only the second falls back to
            // the script.
            return s.clipSet ? QuoraxGCHandleGetTarget(s.clip) : recorded;
        }
        void SetSourceClip(Q self, Q clip)
        {
            Recorder().Call<void>("MorvaEngine.AudioSource::set_clip(MorvaEngine.AudioClip)", self, clip);
            AudioSourceState& s = AudioSourceOf(self);
            // Compared before the old handle is freed, since its target is needed here. Setting
            // the same clip again lets the source play on.
            if (s.clipSet && QuoraxGCHandleGetTarget(s.clip) != clip)
                s.playing = false;  // another clip stops the source
            QuoraxGCHandleFree(s.clip);
            // The strong handle keeps the clip alive while the source refers to it.
            s.clip = clip != nullptr ? QuoraxGCHandleNew(clip, false) : kQuoraxGCHandleNone;
            s.clipSet = true;
        }
        // Starts, or starts over, at the present time. The delay is recorded but does not shift
        // the start.
        void SourcePlay(Q self, uint64_t delay)
        {
            Recorder().Call<void>("MorvaEngine.AudioSource::Play(System.UInt64)", self, delay);
            AudioSourceState& s = AudioSourceOf(self);
            s.playKnown = true;
            s.playing = true;
            s.startedAt = Now();
            ++s.plays;
        }
        bool SourcePlaying(Q self)
        {
            const bool recorded = Recorder().Call<bool>("MorvaEngine.AudioSource::get_isPlaying()", self);
            // Until SourcePlay or StopAudioSource has been called for this source, the script
            // decides.
            return AudioSourceOf(self).playKnown ? AudioSourcePlaying(self) : recorded;
        }
        void SetSourceMute(Q self, bool value)
        {
            Recorder().Call<void>("MorvaEngine.AudioSource::set_mute(System.Boolean)", self, value);
            AudioSourceOf(self).mute = value;
        }

#define FAKE(name, function) CallRegistration { name, reinterpret_cast<const void*>(&function) }
        // Entries that name a template with several arguments are wrapped in parentheses, because
        // the preprocessor would otherwise split them at the comma.
        const CallRegistration kAudioRegistrations[] = {
            // Sources
            FAKE("MorvaEngine.AudioSource::get_volume()", SourceVolume),
            FAKE("MorvaEngine.AudioSource::set_volume(System.Single)", SetSourceVolume),
            RECORDED("MorvaEngine.AudioSource::get_pitch()", float, Q),
            RECORDED("MorvaEngine.AudioSource::set_pitch(System.Single)", void, Q, float),
            FAKE("MorvaEngine.AudioSource::get_clip()", SourceClip),
            FAKE("MorvaEngine.AudioSource::set_clip(MorvaEngine.AudioClip)", SetSourceClip),
            FAKE("MorvaEngine.AudioSource::Play(System.UInt64)", SourcePlay),
            FAKE("MorvaEngine.AudioSource::get_isPlaying()", SourcePlaying),
            RECORDED("MorvaEngine.AudioSource::PlayOneShot(MorvaEngine.AudioClip,System.Single)", void, Q, Q, float),
            RECORDED("MorvaEngine.AudioSource::set_playOnAwake(System.Boolean)", void, Q, bool),
            FAKE("MorvaEngine.AudioSource::set_mute(System.Boolean)", SetSourceMute),
            // Clips
            FAKE("MorvaEngine.AudioClip::get_length()", ClipLength),
            FAKE("MorvaEngine.AudioClip::get_samples()", (ClipInt<"MorvaEngine.AudioClip::get_samples()", &NativeClip::frames>)),
            FAKE("MorvaEngine.AudioClip::get_channels()", (ClipInt<"MorvaEngine.AudioClip::get_channels()", &NativeClip::channels>)),
            FAKE("MorvaEngine.AudioClip::get_frequency()", (ClipInt<"MorvaEngine.AudioClip::get_frequency()", &NativeClip::frequency>)),
            FAKE("MorvaEngine.AudioClip::GetData(System.Single[],System.Int32)",
                 (ClipData<"MorvaEngine.AudioClip::GetData(System.Single[],System.Int32)", false>)),
            FAKE("MorvaEngine.AudioClip::SetData(System.Single[],System.Int32)",
                 (ClipData<"MorvaEngine.AudioClip::SetData(System.Single[],System.Int32)", true>)),
            // Microphone
            FAKE("MorvaEngine.Microphone::Start(System.String,System.Boolean,System.Int32,System.Int32)", MicrophoneStart),
            FAKE("MorvaEngine.Microphone::End(System.String)", MicrophoneEnd),
            FAKE("MorvaEngine.Microphone::get_devices()", MicrophoneDevices),
            FAKE("MorvaEngine.Microphone::IsRecording(System.String)", MicrophoneIsRecording),
            FAKE("MorvaEngine.Microphone::GetPosition(System.String)", MicrophonePosition),
            FAKE("MorvaEngine.Microphone::GetDeviceCaps(System.String,System.Int32&,System.Int32&)", DeviceCaps),
        };
#undef FAKE
    }

    std::span<const CallRegistration> AudioFakes() { return kAudioRegistrations; }

    // The caller receives a bare pointer and owns the clip; s_Clips only lists it.
    NativeObject* NewNativeClip() { return new OwnedClip(); }

    // Gives a clip a new shape and silences it. Frames or channels of 0 or less leave it
    // unchanged, while a frequency of 0 is accepted and makes ClipLength use the script.
    void ShapeNativeClip(QuoraxObject* clip, int32_t frames, int32_t channels, int32_t frequency)
    {
        NativeClip* record = ClipRecord(clip);
        if (record == nullptr || frames <= 0 || channels <= 0)
            return;
        record->frames = frames;
        record->channels = channels;
        record->frequency = frequency;
        record->samples.assign((size_t)frames * (size_t)channels, 0.0f);
    }

    void ResetAudioFakes()
    {
        for (auto& entry : s_Sources)
            QuoraxGCHandleFree(entry.second.clip);
        s_Sources.clear();
        // Must come before the microphone state is reset, as its last catch-up still reads the
        // signal from there.
        StopRecording();
        s_Recording = Recording{};
        s_Microphones = MicrophoneState{};
    }

    // The reference points into a vector, so it is good only until a question about a new source
    // makes the vector grow.
    AudioSourceState& AudioSourceOf(QuoraxObject* source)
    {
        const NativeObject* native = Receiver(source);
        for (auto& entry : s_Sources)
            if (entry.first == native)
                return entry.second;
        s_Sources.push_back({ native, AudioSourceState{} });
        return s_Sources.back().second;
    }

    QuoraxObject* AudioSourceClip(QuoraxObject* source) { return QuoraxGCHandleGetTarget(AudioSourceOf(source).clip); }

    // Playback ends when someone asks: a clip of 1 second started at 2.0 still plays at 2.9 and
    // has stopped at 3.0. Without a clip record or a frequency there is no length, and the source
    // plays until stopped.
    bool AudioSourcePlaying(QuoraxObject* source)
    {
        AudioSourceState& s = AudioSourceOf(source);
        if (!s.playing)
            return false;
        NativeClip* clip = ClipRecord(QuoraxGCHandleGetTarget(s.clip));
        if (clip == nullptr || clip->frequency <= 0)
            return true;
        const double length = (double)clip->frames / (double)clip->frequency;
        if ((double)Now() - (double)s.startedAt < length)
            return true;
        s.playing = false;
        return false;
    }

    void StopAudioSource(QuoraxObject* source)
    {
        AudioSourceState& s = AudioSourceOf(source);
        // Marks the state as known, so that get_isPlaying answers false from here on and not the
        // scripted value.
        s.playKnown = true;
        s.playing = false;
    }

    NativeClip* NativeClipOf(QuoraxObject* clip) { return ClipRecord(clip); }

    int32_t LiveClips()
    {
        int32_t live = 0;
        // Counts a clip only when clip and wrapper point at each other; one whose wrapper has let
        // go of it stays in s_Clips but is not live.
        for (NativeClip* clip : s_Clips)
            if (QuoraxObject* wrapper = FakeEngine::WrapperOf(clip); wrapper != nullptr && NativeSlot(wrapper) == clip)
                ++live;
        return live;
    }

    MicrophoneState& Microphones() { return s_Microphones; }

    // Limits a sample to -1 through 1 and rounds it to a step of 1/32767, as 16-bit storage would.
    // In the default rounding mode 0.5 becomes 16383.5, then 16384, and comes back as about
    // 0.500015.
    float QuantisedSample(float value)
    {
        const float clamped = value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
        return (float)lrintf(clamped * 32767.0f) / 32767.0f;
    }
}
