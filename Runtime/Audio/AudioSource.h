#pragma once
// AudioSource (class 82): the component that plays clips. It holds the clip, the output
// group, the playback and 3D settings and four curves over the normalized distance
// (listener distance / MaxDistance); at run time it owns the main channel and the one-shot
// channels, and the audio manager keeps it in its two source lists.
//
// Rules:
// - Every setter stores its clamped value and pushes it to the channel sets it reaches
//   (main, one-shots); a channel is reached only while its handle still has an instance.
// - The pitch is not clamped at run time (only CheckConsistency keeps it to -3..3); a
//   negative pitch is refused for a clip that is coded and decoded while playing.
// - Serialized version 4; older data sets the legacy fix-up flag. Version 1 had a rolloff
//   factor, converted to a custom curve; version 2 stored the curves over world units.
// - The manager's operations (pause state, 3D update, effects, channel groups) belong to
//   the playing side of the component and stay abstract here.

#include <stdint.h>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AudioClip;
class AudioMixerGroup;

class AudioSource : public AudioBehaviour
{
    MORVA_OBJECT_CLASS(AudioSource, AudioBehaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 82 };
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };
    static constexpr int kSerializedVersion = 4;
    static constexpr int kMaxPriority = 256;
    static constexpr int kDefaultPriority = 128;
    static constexpr float kMaxPitch = 3.0f;
    static constexpr float kMaxDopplerLevel = 5.0f;
    static constexpr float kMaxReverbZoneMix = 1.1f;
    static constexpr float kMinMaxDistanceGap = 0.000001f;

    typedef AnimationCurve<float> Curve;

    // A channel started by PlayOneShot.
    struct OneShot
    {
        OneShot() : node(this) {}
        ListNode<OneShot> node;
        SoundChannel channel;
    };

    AudioSource(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object overrides
    void CheckConsistency() override;
    void Reset() override;

    // [SECTION] Settings: each stores its clamped value and reaches the channels.
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    // The managed setter: an infinite or NaN pitch is refused with the script's own warning.
    void SetPitchFromScript(float pitch);
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    // Another clip (by instance ID) stops the main channel and every one-shot first.
    void SetAudioClip(AudioClip* clip);
    // The clip, or null when none is set or it no longer resolves.
    AudioClip* GetAudioClip() const;

    // Stops the main channel, and the one-shots when asked.
    void Stop(bool stopOneShots);

    // The rolloff curve of the old volume settings: keys at 0, 0.1, 0.2, 0.4, ... below
    // MaxDistance and at MaxDistance, in world units.
    void ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume);

    // [SECTION] What the audio manager asks of a source
    // Pauses or resumes its channels as the manager's IsPausedFor answers for it.
    virtual void UpdatePauseState() = 0;
    // Pushes position, velocity and the 3D settings to every channel.
    virtual void Update3DAllChannels() = 0;
    // Stops or resumes its effect processing (force: whatever it did before).
    virtual void UpdateEffectsActive(bool force) = 0;
    // The sound system shuts down: the source lets go of its channel groups and units.
    virtual void ReleaseChannelGroups() = 0;

    // [SECTION] Serialized settings
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;  // RolloffMode
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    Curve m_RolloffCustomCurve;
    Curve m_PanLevelCustomCurve;
    Curve m_SpreadCustomCurve;
    Curve m_ReverbZoneMixCustomCurve;

    // [SECTION] Run-time state
    ListNode<AudioSource> m_Node;           // in the manager's sources with live channels
    ListNode<AudioSource> m_ScheduledNode;  // in the manager's sources waiting to start
    // Seconds: above 0 an absolute time on the pause-free DSP clock, below 0 a delay from the
    // update that starts it, 0 none.
    double m_ScheduledTime;
    bool m_HasScheduledStartDelay;  // the main channel waits for a DSP-clock start
    SoundChannel m_Channel;         // the main channel
    List<ListNode<OneShot>> m_OneShots;  // oldest first
    bool m_Paused;                  // set until Play or PlayOneShot
    bool m_LegacyFixUp;             // the stored data was of another version

protected:
    ~AudioSource() override;

private:
    // Calls fn for the main channel and every one-shot that still has an instance.
    template<class Fn>
    void ForEachChannel(Fn fn);
    void ClearCurves();
};
