/*
 * Wraps the engine's audio clips and sources and passes its audio callbacks on to managed
 * delegates. Properties and playback calls go straight to internal calls with the object as first
 * argument, and no value is kept here. Making a clip is the one operation with steps: Create
 * checks its arguments, constructs an empty clip, attaches the callbacks and then initializes it.
 * Later the engine enters through the Invoke methods, which read the delegates stored by Create.
 * AudioSettings relays configuration changes in the same way.
 */
#include "Managed/Api/Audio/Audio.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine
{
    namespace
    {
        using FloatGetter = float (*)(QuoraxObject*);
        using FloatSetter = void (*)(QuoraxObject*, float);
        using IntGetter = int32_t (*)(QuoraxObject*);
        using BoolSetter = void (*)(QuoraxObject*, bool);
        using DataCall = bool (*)(QuoraxObject*, QuoraxObject*, int32_t);
    }

    // [SECTION] AudioClip
    float AudioClip::get_length() { return QUORAX_ICALL("MorvaEngine.AudioClip::get_length()", FloatGetter)(this); }
    int32_t AudioClip::get_samples() { return QUORAX_ICALL("MorvaEngine.AudioClip::get_samples()", IntGetter)(this); }
    int32_t AudioClip::get_channels() { return QUORAX_ICALL("MorvaEngine.AudioClip::get_channels()", IntGetter)(this); }
    int32_t AudioClip::get_frequency() { return QUORAX_ICALL("MorvaEngine.AudioClip::get_frequency()", IntGetter)(this); }

    // No count is passed, just the array and a starting offset, so the extent of the copy has to
    // come from the array itself. The bool is the engine's own answer, returned unread.
    bool AudioClip::GetData(Ref<Samples> data, int32_t offsetSamples)
    {
        return QUORAX_ICALL("MorvaEngine.AudioClip::GetData(System.Single[],System.Int32)", DataCall)(this, data.GetObject(), offsetSamples);
    }

    bool AudioClip::SetData(Ref<Samples> data, int32_t offsetSamples)
    {
        // GetData and SetData share the DataCall shape, so the signature text alone decides the
        // direction of the copy.
        return QUORAX_ICALL("MorvaEngine.AudioClip::SetData(System.Single[],System.Int32)", DataCall)(this, data.GetObject(), offsetSamples);
    }

    // Passing null for both callbacks sends this form through the same checks and steps as the
    // full one.
    Ref<AudioClip> AudioClip::Create(Ref<System::String> name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream)
    {
        return Create(name, lengthSamples, channels, frequency, stream, nullptr, nullptr);
    }

    Ref<AudioClip> AudioClip::Create(Ref<System::String> name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream,
                                     Ref<PCMReaderCallback> readerCallback, Ref<PCMSetPositionCallback> positionCallback)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Fixes the layout at two pointers of 8 bytes each, at 24 and 32. Swapping the fields or
        // putting another before them fails the build.
        static_assert(offsetof(AudioClip, m_PCMReaderCallback) == 24 && offsetof(AudioClip, m_PCMSetPositionCallback) == 32,
                      "the two callbacks follow the native pointer");
#pragma GCC diagnostic pop
        // All four checks come before Construct_Internal, so a rejected call leaves no half-made
        // clip behind. An empty name is accepted; only null is refused.
        if (name.Get() == nullptr)
            Throw(New<System::NullReferenceException>());
        // Zero is refused along with negative values. The first failing check wins: length 0 with
        // 0 channels at 44100 reports the length, and the channels come up once the length is
        // mended.
        if (lengthSamples <= 0)
            Throw(New<System::ArgumentException>(ApiTexts::ClipLengthNotPositive()));
        if (channels <= 0)
            Throw(New<System::ArgumentException>(ApiTexts::ClipChannelsNotPositive()));
        if (frequency <= 0)
            Throw(New<System::ArgumentException>(ApiTexts::ClipFrequencyNotPositive()));
        // First of two stages: the object exists from here on, but its name, length and format
        // arrive with Init_Internal.
        Ref<AudioClip> clip = Construct_Internal();
        // Attached before Init_Internal, so that a callback the engine raises during
        // initialization already finds its delegate. Attached afterwards, such a call would be
        // dropped without a sign. A null delegate is skipped, which leaves the event empty.
        if (readerCallback.Get() != nullptr)
            clip->add_pcmReaderCallback(readerCallback);
        if (positionCallback.Get() != nullptr)
            clip->add_pcmSetPositionCallback(positionCallback);
        // Completes the clip, so it must stay the last step before the clip is handed out.
        clip->Init_Internal(name, lengthSamples, channels, frequency, stream);
        return clip;
    }

    Ref<AudioClip> AudioClip::Construct_Internal()
    {
        // Static, so the cast has no object argument.
        return Ref<AudioClip>::FromObject(QUORAX_ICALL("MorvaEngine.AudioClip::Construct_Internal()", QuoraxObject* (*)())());
    }

    void AudioClip::Init_Internal(Ref<System::String> name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream)
    {
        // The signature lists five parameters but the cast has six, because the clip itself goes
        // first. The three int32_t values have no types to tell them apart, so length, channels
        // and frequency must keep this order.
        QUORAX_ICALL("MorvaEngine.AudioClip::Init_Internal(System.String,System.Int32,System.Int32,System.Int32,System.Boolean)",
                     void (*)(QuoraxObject*, QuoraxObject*, int32_t, int32_t, int32_t, bool))(this, name.GetObject(), lengthSamples, channels,
                                                                                             frequency, stream);
    }

    // Entered from the engine's side with the array to fill. Without a reader callback the array
    // is left as it came.
    void AudioClip::InvokePCMReaderCallback_Internal(Ref<Samples> data)
    {
        // Read once into a local, so the delegate tested for null is the one invoked, even if the
        // event changes meanwhile.
        Ref<PCMReaderCallback> callback = m_PCMReaderCallback.Get();
        if (callback.Get() != nullptr)
            callback->Invoke(data);
    }

    // Tells the managed side where reading goes on; independent of the reader callback, so a clip
    // may have one without the other.
    void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
    {
        Ref<PCMSetPositionCallback> callback = m_PCMSetPositionCallback.Get();
        if (callback.Get() != nullptr)
            callback->Invoke(position);
    }

    // [SECTION] AudioSource
    float AudioSource::get_volume() { return QUORAX_ICALL("MorvaEngine.AudioSource::get_volume()", FloatGetter)(this); }
    // The value goes to the engine as given; no range is applied here, nor for the pitch.
    void AudioSource::set_volume(float value) { QUORAX_ICALL("MorvaEngine.AudioSource::set_volume(System.Single)", FloatSetter)(this, value); }
    float AudioSource::get_pitch() { return QUORAX_ICALL("MorvaEngine.AudioSource::get_pitch()", FloatGetter)(this); }
    void AudioSource::set_pitch(float value) { QUORAX_ICALL("MorvaEngine.AudioSource::set_pitch(System.Single)", FloatSetter)(this, value); }

    Ref<AudioClip> AudioSource::get_clip()
    {
        return Ref<AudioClip>::FromObject(QUORAX_ICALL("MorvaEngine.AudioSource::get_clip()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    void AudioSource::set_clip(Ref<AudioClip> value)
    {
        QUORAX_ICALL("MorvaEngine.AudioSource::set_clip(MorvaEngine.AudioClip)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }

    void AudioSource::Play(uint64_t delay)
    {
        QUORAX_ICALL("MorvaEngine.AudioSource::Play(System.UInt64)", void (*)(QuoraxObject*, uint64_t))(this, delay);
    }

    // Delay 0 is passed explicitly, so both forms end in the same internal call.
    void AudioSource::Play() { Play(0); }

    bool AudioSource::get_isPlaying() { return QUORAX_ICALL("MorvaEngine.AudioSource::get_isPlaying()", bool (*)(QuoraxObject*))(this); }

    void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale)
    {
        QUORAX_ICALL("MorvaEngine.AudioSource::PlayOneShot(MorvaEngine.AudioClip,System.Single)", void (*)(QuoraxObject*, QuoraxObject*, float))(
            this, clip.GetObject(), volumeScale);
    }

    // A scale of 1.0 leaves the volume as it is. Both forms share one internal call, and the
    // source's own clip property is not touched here.
    void AudioSource::PlayOneShot(Ref<AudioClip> clip) { PlayOneShot(clip, 1.0f); }

    void AudioSource::set_playOnAwake(bool value)
    {
        QUORAX_ICALL("MorvaEngine.AudioSource::set_playOnAwake(System.Boolean)", BoolSetter)(this, value);
    }

    void AudioSource::set_mute(bool value) { QUORAX_ICALL("MorvaEngine.AudioSource::set_mute(System.Boolean)", BoolSetter)(this, value); }

    // [SECTION] AudioSettings
    void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
    {
        // Copied before the test for the same reason as the clip callbacks; with no handler the
        // change goes unreported.
        Ref<AudioConfigurationChangeHandler> handler = OnAudioConfigurationChanged;
        if (handler.Get() != nullptr)
            handler->Invoke(deviceWasChanged);
    }
}

QUORAX_REGISTER(MorvaEngine::AudioClip::PCMReaderCallback, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::AudioClip::PCMSetPositionCallback, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::AudioClip, MorvaEngine::kImage)
{
    using Reader = Ref<MorvaEngine::AudioClip::PCMReaderCallback>;
    using Position = Ref<MorvaEngine::AudioClip::PCMSetPositionCallback>;
    // Both delegates are registered as fields, in the order of the offsets that Create asserts.
    QUORAX_FIELD(m_PCMReaderCallback, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PCMSetPositionCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(get_length);
    QUORAX_METHOD(get_samples);
    QUORAX_METHOD(get_channels);
    QUORAX_METHOD(get_frequency);
    QUORAX_METHOD(GetData);
    QUORAX_METHOD(SetData);
    QUORAX_OVERLOAD(Create, Ref<MorvaEngine::AudioClip>(Ref<System::String>, int32_t, int32_t, int32_t, bool));
    // The long form names the two delegate types through the aliases above; the short one ends at
    // the stream flag.
    QUORAX_OVERLOAD(Create, Ref<MorvaEngine::AudioClip>(Ref<System::String>, int32_t, int32_t, int32_t, bool, Reader, Position));
    QUORAX_METHOD(Construct_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(Init_Internal, QUORAX_PRIVATE);
    // Create attaches delegates through the two add methods, and registering all four accessors as
    // private keeps them out of the public managed surface.
    QUORAX_METHOD(add_pcmReaderCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(remove_pcmReaderCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(add_pcmSetPositionCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(remove_pcmSetPositionCallback, QUORAX_PRIVATE);
    // The engine's two entry points, registered private like the construction steps.
    QUORAX_METHOD(InvokePCMReaderCallback_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokePCMSetPositionCallback_Internal, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::AudioClip::PCMReaderCallback);
    QUORAX_NESTED(MorvaEngine::AudioClip::PCMSetPositionCallback);
}

QUORAX_REGISTER(MorvaEngine::AudioSource, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_volume);
    QUORAX_METHOD(set_volume);
    QUORAX_METHOD(get_pitch);
    QUORAX_METHOD(set_pitch);
    QUORAX_METHOD(get_clip);
    QUORAX_METHOD(set_clip);
    // Both forms of Play need an entry, although the one without arguments merely calls the other.
    QUORAX_OVERLOAD(Play, void(uint64_t));
    QUORAX_OVERLOAD(Play, void());
    QUORAX_METHOD(get_isPlaying);
    QUORAX_OVERLOAD(PlayOneShot, void(Ref<MorvaEngine::AudioClip>, float));
    QUORAX_OVERLOAD(PlayOneShot, void(Ref<MorvaEngine::AudioClip>));
    QUORAX_METHOD(set_playOnAwake);
    QUORAX_METHOD(set_mute);
}

QUORAX_REGISTER(MorvaEngine::AudioSettings::AudioConfigurationChangeHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::AudioSettings, MorvaEngine::kImage)
{
    QUORAX_FIELD(OnAudioConfigurationChanged, QUORAX_PRIVATE);
    QUORAX_METHOD(InvokeOnAudioConfigurationChanged, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::AudioSettings::AudioConfigurationChangeHandler);
}

// An enum has no member block; this one line registers the whole type.
QUORAX_REGISTER_TYPE(MorvaEngine::AudioType, MorvaEngine::kImage);
