#pragma once
// Sound channels: one playback of a sound. A SoundChannelInstance wraps a kit channel and
// can exist before it does: a channel is handed out at once when a sound is played, even
// while the sound is still opening, and what is set on it meanwhile waits in its
// ParameterBuffer, to be applied in a fixed order when the kit channel arrives.
//
// Life: waiting (no kit channel, parameters buffered) -> playing (SetFMODChannel: the
// buffer is applied once, later settings go straight to the kit) -> ended (the kit's END
// callback destroys the instance; SoundChannel handles read null). A waiting channel that
// is stopped is marked stopped and is destroyed with its sound instance.
//
// Main thread only, like the sound manager. The kit calls FMODChannelCallback from
// System::update and from inside Channel::stop, so Stop must not touch the instance after
// the kit call returns.

#include <stdint.h>

#include "Runtime/Audio/sound/SoundManager.h"

class AudioSource;  // the component that owns a channel

template<>
inline const char* SoundUserDataGeneric<SoundChannelInstance>::GetUserDataString()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

// A weak handle to one playback: null once the playback has ended.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* data) : m_Instance(data) {}

    SoundChannelInstance* operator->() const;
    bool IsNull() const { return m_Instance.Get() == nullptr; }

    // A new waiting instance holding handle; the returned channel holds one reference.
    static SoundChannel Create(SoundHandle handle, bool paused);

private:
    WeakPtr<SoundChannelInstance> m_Instance;
};

class SoundChannelInstance
{
public:
    // Values set while there is no kit channel, each with its dirty bit, applied by Apply.
    struct ParameterBuffer
    {
        enum Dirty : uint32_t
        {
            kDirtyPos = 1u << 0,
            kDirtyVel = 1u << 1,
            kDirtyOrientation = 1u << 2,
            kDirtyDopplerLevel = 1u << 3,
            kDirtyMinMaxDistance = 1u << 4,
            kDirtyPanLevel = 1u << 5,
            kDirtySpread = 1u << 6,
            kDirtyGroup = 1u << 7,
            kDirtyPan = 1u << 8,
            kDirtyPositionPCM = 1u << 9,
            kDirtyPriority = 1u << 10,
            kDirtyReverbProperties = 1u << 11,
            kDirtyMute = 1u << 12,
            kDirtyLoop = 1u << 13,
            kDirtyDelayHi = 1u << 16,  // << delay type
            kDirtyDelayLo = 1u << 20,  // << delay type
        };

        soundkit::Vector pos;
        soundkit::Vector vel;
        soundkit::Vector orientation;
        float dopplerlevel;
        float minDist;
        float maxDist;
        float panlevel;
        float spread;
        soundkit::ChannelGroup* group;
        unsigned int delayhi[soundkit::kDelayTypeCount];
        unsigned int delaylo[soundkit::kDelayTypeCount];
        float pan;
        unsigned int position_pcm;
        int priority;
        soundkit::ReverbChannelProperties reverbproperties;
        bool mute;
        bool loop;
        uint32_t dirty;
        bool anyBuffered;

        void Mark(uint32_t bits) { dirty |= bits; }
        bool IsDirty(uint32_t bits) const { return (dirty & bits) != 0; }
        // Sends every dirty value to channel in the fixed order, then clears the marks.
        void Apply(soundkit::Channel* channel);
    };

    SoundChannelInstance(SoundHandle sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // The kit channel arrived: user data, callback and base frequency, then the buffer.
    void SetFMODChannel(soundkit::Channel* channel);
    void ApplyBufferedParameters();
    static soundkit::Result FMODChannelCallback(soundkit::Channel* channel, soundkit::ChannelCallbackType type,
                                                void* commandData1, void* commandData2);
    // A waiting channel never starts; a playing one is stopped and destroyed inside.
    void Stop();
    // Each frame: retries a position the kit refused as not ready.
    void Update();
    // After the owner wrote m_Volume, m_VolumeScale or m_IsOneShot; m_Pitch or
    // m_DopplerPitch; m_Paused.
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();

    // Mirrors of the kit channel: buffered without one (answering kOk), sent at once with one.
    soundkit::Result set3DAttributes(const soundkit::Vector* pos, const soundkit::Vector* vel);
    soundkit::Result set3DConeOrientation(soundkit::Vector* orientation);
    soundkit::Result set3DDopplerLevel(float dopplerlevel);
    soundkit::Result set3DMinMaxDistance(float minDist, float maxDist);
    soundkit::Result set3DPanLevel(float panlevel);
    soundkit::Result set3DSpread(float spread);
    soundkit::Result setChannelGroup(soundkit::ChannelGroup* group);
    soundkit::Result setDelay(soundkit::DelayType delaytype, unsigned int delayhi, unsigned int delaylo);
    soundkit::Result setMute(bool mute);
    soundkit::Result setPan(float pan);
    soundkit::Result setPriority(int priority);
    soundkit::Result setReverbProperties(soundkit::ReverbChannelProperties* reverbproperties);
    soundkit::Result SetPositionPCM(unsigned int position);  // always kOk
    soundkit::Result SetLoop(bool loop);

    // The delay last set through this channel; the kit is not asked.
    soundkit::Result getDelay(soundkit::DelayType delaytype, unsigned int* delayhi, unsigned int* delaylo);
    // The buffered value, overwritten by the kit's when there is a kit channel.
    soundkit::Result get3DConeOrientation(soundkit::Vector* orientation);
    soundkit::Result getReverbProperties(soundkit::ReverbChannelProperties* reverbproperties);
    // Without a kit channel: not playing, virtual.
    soundkit::Result isPlaying(bool* playing);
    soundkit::Result isVirtual(bool* isVirtual);

    soundkit::Channel* GetFMODChannel() const { return m_FMODChannel; }
    bool IsWaiting() const { return m_SoundPendingNode.IsInList(); }
    bool IsStopped() const { return m_Stopped; }
    const SoundHandle& GetSound() const { return m_Sound; }

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric<SoundChannelInstance> m_UserData;
    soundkit::Channel* m_FMODChannel;
    SoundHandle m_Sound;
    ListNode<SoundChannelInstance> m_SoundChannelsNode;
    ListNode<SoundChannelInstance> m_SoundPendingNode;
    ListNode<SoundChannelInstance> m_ManagerNode;
    float m_Volume;
    float m_VolumeScale;      // a one-shot's extra factor
    float m_Pitch;
    float m_DopplerPitch;
    float m_BaseFrequency;    // the kit channel's frequency when it arrived
    bool m_Paused;
    bool m_Stopped;           // stopped while still waiting
    AudioSource* m_AudioSource;
    bool m_IsOneShot;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakData;

private:
    // Stores the setter rule's marks: dirty without a kit channel, clean with one.
    bool Buffer(uint32_t bits);
};
