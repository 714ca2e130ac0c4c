#pragma once
// [SECTION] The audio API: MorvaEngine.AudioSource (plays clips), MorvaEngine.AudioClip (sample
// data; a clip made from code is filled by its managed reader callback) and
// MorvaEngine.AudioSettings (the output configuration changed). Decoding and mixing are the
// engine's.
//   - The clip's two callbacks are added and removed by a compare-and-exchange loop: safe
//     against concurrent subscription. The engine calls the Invoke... methods by name, on the
//     audio system's thread of choice.

#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    // The kind of encoded audio data, as the sound system takes it (0: guess from the name).
    enum class AudioType : int32_t
    {
        UNKNOWN = 0,
        IT = 10,
        MOD = 12,
        MPEG = 13,
        OGGVORBIS = 14,
        RAW = 16,
        S3M = 17,
        WAV = 20,
        XM = 21,
    };
    QUORAX_ENUM(AudioType, "MorvaEngine", "AudioType")

    class AudioClip final : public Object
    {
        QUORAX_CLASS(AudioClip, "MorvaEngine", "AudioClip", Object)

    public:
        using Samples = Array<float>;

        // Fills the array with interleaved samples.
        class PCMReaderCallback final : public System::MulticastDelegate, public quorax::DelegateType<PCMReaderCallback, void(Ref<Samples>)>
        {
            QUORAX_CLASS(PCMReaderCallback, "MorvaEngine", "PCMReaderCallback", System::MulticastDelegate)
        };
        // The next sample to read.
        class PCMSetPositionCallback final : public System::MulticastDelegate,
                                             public quorax::DelegateType<PCMSetPositionCallback, void(int32_t)>
        {
            QUORAX_CLASS(PCMSetPositionCallback, "MorvaEngine", "PCMSetPositionCallback", System::MulticastDelegate)
        };

        float get_length();     // seconds
        int32_t get_samples();  // per channel
        int32_t get_channels();
        int32_t get_frequency();  // samples per second
        bool GetData(Ref<Samples> data, int32_t offsetSamples);
        bool SetData(Ref<Samples> data, int32_t offsetSamples);

        // Checks (a null name, then a length, channel count and frequency of 0 or less) before
        // anything is made; the callbacks are in place before the engine creates the sound.
        static Ref<AudioClip> Create(Ref<System::String> name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream);
        static Ref<AudioClip> Create(Ref<System::String> name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream,
                                     Ref<PCMReaderCallback> readerCallback, Ref<PCMSetPositionCallback> positionCallback);
        static Ref<AudioClip> Construct_Internal();
        void Init_Internal(Ref<System::String> name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream);

        void add_pcmReaderCallback(Ref<PCMReaderCallback> value) { m_PCMReaderCallback.Add(value); }
        void remove_pcmReaderCallback(Ref<PCMReaderCallback> value) { m_PCMReaderCallback.Remove(value); }
        void add_pcmSetPositionCallback(Ref<PCMSetPositionCallback> value) { m_PCMSetPositionCallback.Add(value); }
        void remove_pcmSetPositionCallback(Ref<PCMSetPositionCallback> value) { m_PCMSetPositionCallback.Remove(value); }
        Ref<PCMReaderCallback> GetReaderCallback() const { return m_PCMReaderCallback.Get(); }
        Ref<PCMSetPositionCallback> GetPositionCallback() const { return m_PCMSetPositionCallback.Get(); }

        // Called by the engine; nothing without a callback.
        void InvokePCMReaderCallback_Internal(Ref<Samples> data);
        void InvokePCMSetPositionCallback_Internal(int32_t position);

    private:
        quorax::Event<PCMReaderCallback> m_PCMReaderCallback;            // 24
        quorax::Event<PCMSetPositionCallback> m_PCMSetPositionCallback;  // 32
    };

    class AudioSource final : public Behaviour
    {
        QUORAX_CLASS(AudioSource, "MorvaEngine", "AudioSource", Behaviour)

    public:
        float get_volume();
        void set_volume(float value);
        float get_pitch();
        void set_pitch(float value);
        Ref<AudioClip> get_clip();
        void set_clip(Ref<AudioClip> value);
        void Play(uint64_t delay);  // in samples of 44.1 kHz
        void Play();                // delay 0
        bool get_isPlaying();
        void PlayOneShot(Ref<AudioClip> clip, float volumeScale);
        void PlayOneShot(Ref<AudioClip> clip);  // volume scale 1
        void set_playOnAwake(bool value);
        void set_mute(bool value);
    };

    class AudioSettings final : public System::Object
    {
        QUORAX_CLASS(AudioSettings, "MorvaEngine", "AudioSettings", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // True when the output device changed.
        class AudioConfigurationChangeHandler final : public System::MulticastDelegate,
                                                      public quorax::DelegateType<AudioConfigurationChangeHandler, void(bool)>
        {
            QUORAX_CLASS(AudioConfigurationChangeHandler, "MorvaEngine", "AudioConfigurationChangeHandler", System::MulticastDelegate)
        };

        // Called by the engine after an output configuration change.
        static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);

    private:
        static inline Ref<AudioConfigurationChangeHandler> OnAudioConfigurationChanged;
    };
}
