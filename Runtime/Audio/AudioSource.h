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
// - Playback (AudioSource.cpp): every channel of the source plays in its dry group
//   "ASrcDryGroup", under its wet group "ASrcWetGroup" (which carries the filter units of
//   the game object) or, with BypassEffects, straight under the output group: the channel
//   group of the output mixer group when its mixer has one (the mixer is woken as the
//   groups are set up), else NoFX_UseVol with BypassListenerEffects, else FX_UseVol. Play hands the paused main channel to the
//   manager's scheduled list; the manager's next update starts it, a negative delay that
//   many seconds of DSP clock later. A channel tells its source when it ends.
// - 3D (AudioSource.Callbacks.cpp): each frame (or fixed step, for a source moved by a
//   Rigidbody on it or an ancestor) every channel gets position, velocity, pan level,
//   spread, pan, reverb send and doppler pitch; the kit asks RolloffCallback for the
//   distance gain of each 3D channel. Distances are to the manager's first listener.

#include <stdint.h>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AudioClip;
class AudioManager;
class AudioMixerGroup;
class VideoAudioChannel;
struct AudioSpatializerData;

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
    // World units per second; the doppler pitch compares closing speed with it.
    static constexpr float kSpeedOfSound = 340.0f;
    // The kit's reverb send in mB: nothing at kReverbRoomOff, at most kReverbRoomMax.
    static constexpr int kReverbRoomOff = -10000;
    static constexpr int kReverbRoomMax = 1000;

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

    void SetSpatialize(bool spatialize);
    bool GetSpatialize() const { return m_Spatialize; }
    // Every channel in line with the settings, through the setters, in a fixed order.
    void ApplyAllSettings();

    // [SECTION] Behaviour overrides
    // Active and enabled: ApplyAllSettings, and the last position for a load (mode bits 0xD).
    void AwakeAfterLoad(int mode) override;
    // Plays on awake while the world is playing.
    void AddToManager() override;
    // Stops everything and lets go of the groups.
    void RemoveFromManager() override;
    // The 3D update, per frame or per fixed step by the velocity update mode.
    void Update() override;
    void FixedUpdate() override;
    static void InitializeClass();

    // [SECTION] Playback (AudioSource.cpp)
    // delay 0 or negative, in seconds after the manager's next update. A paused main channel
    // resumes instead; a playing one restarts on a new channel, one-shots going on.
    void Play(double delay);
    // The clip once more on a channel of its own, at volumeScale × the source volume.
    void PlayOneShot(AudioClip& clip, float volumeScale);
    // Stops the main channel, and the one-shots when asked.
    void Stop(bool stopOneShots);
    // Without a clip: the first filter unit, a script filter's, becomes the main channel.
    bool PlayFilterAsSound(AudioManager& manager);
    // Scheduled or with one-shots, unless paused; else the main channel plays or waits for
    // its sound.
    bool IsPlaying();
    // Creates the two groups when missing, sets up or drops the spatializer, routes.
    void EnsureChannelGroups();
    void RouteChannelGroups();
    // The filter units of the game object into the wet group, in component order.
    void AttachFilterDSPs();
    // The units of the filters on the game object, in component order (created first when
    // asked); whether there are any.
    bool CollectFilterDSPs(dynamic_array<soundkit::DSP*>& dsps, bool create)
    {
        dsps.clear();
        return GetGameObjectPtr() != nullptr && CollectGameObjectFilterDSPs(GetGameObject(), dsps, create);
    }
    // [SECTION] Video audio (VideoAudioChannel.h)
    // A channel for one track of a video, playing at once; null without a running sound
    // system or when the unit cannot be made.
    VideoAudioChannel* CreateVideoChannel(int channels, int sampleRate);
    // The video side is done with a record that is not orphaned.
    void DestroyVideoChannel(VideoAudioChannel* channel);
    // Active and enabled again: the video channels rejoin the groups, unmuted unless Mute.
    void ReattachVideoChannels();
    // Inactive or disabled: the video channels are muted; the source leaves the manager's lists.
    void MuteVideoChannels();
    // The source goes: every record is released and left orphaned to the video side.
    void ReleaseVideoChannels();
    bool HasVideoChannels() const { return !m_VideoChannels.empty(); }

    // Delays a pending DSP-clock start by ticks.
    void ShiftScheduledStart(uint64_t ticks);
    // True when every channel is virtual, or there are none.
    bool AllChannelsVirtual();
    // The channel's instance is going: forget it (main or one-shot).
    void OnChannelEnded(const SoundChannel& channel);
    // Without channels: filter units disconnected, out of both manager lists.
    void DetachIfIdle(bool ignoreVideoChannels);
    soundkit::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    soundkit::ChannelGroup* GetWetGroup() const { return m_wetGroup; }

    // The rolloff curve of the old volume settings: keys at 0, 0.1, 0.2, 0.4, ... below
    // MaxDistance and at MaxDistance, in world units.
    void ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume);

    // [SECTION] What the audio manager asks of a source
    // Pauses or resumes its channels as the manager's IsPausedFor answers for it; moves a
    // pending DSP-clock start past a pause that ended.
    virtual void UpdatePauseState();
    // Pushes position, velocity and the 3D settings to every channel.
    virtual void Update3DAllChannels();
    // With effect virtualisation, an all-virtual source stops its spatializer and filters
    // (force: also re-evaluates when virtualisation is off).
    virtual void UpdateEffectsActive(bool force);
    // The sound system shuts down (or the source goes inactive): everything stops and the
    // groups and units go.
    virtual void ReleaseChannelGroups();

    // [SECTION] 3D (AudioSource.Callbacks.cpp)
    void Update3D(SoundChannel& channel);
    // 0..1 by the rolloff mode at a distance in world units.
    float GetRolloffAttenuation(float distance) const;
    // The rolloff at the distance to the first listener.
    float GetDistanceAttenuation() const;
    // The kit's 3D rolloff: the owning source's attenuation; 1 for other channels.
    static float RolloffCallback(soundkit::Channel* channel, float distance);
    // The game object's low-pass cutoff from its curve at the distance.
    void ApplyLowPassCurve(float distance);
    void Apply3DPanning(SoundChannelInstance& channel, float distance);
    void ApplyReverbZoneMix(SoundChannelInstance& channel, float distance);
    void ApplyDopplerPitch(SoundChannelInstance& channel, const Vector3f& position, const Vector3f& velocity, float distance);
    // The spatializer's matrices: the source's local-to-world, and the first listener's
    // world-to-local (the source's own without a listener).
    void UpdateSpatializerMatrices();
    // The mix of the spatializer unit's first input.
    void SetSpatializerInputGain(float gain);
    // Makes the spatializer unit of the settings' plug-in, warning when there is none.
    void CreateSpatializer();
    void ReleaseSpatializer();
    // Re-writes each channel's cone orientation so the kit re-evaluates its 3D state.
    void RefreshConeOrientation();
    // A curve at distance / MaxDistance; a one-key curve (or MaxDistance 0) is its first key.
    float EvaluateOverDistance(const Curve& curve, float distance) const;
    // The send in mB for a reverb zone mix level.
    static int ReverbRoomForMix(float mix);
    // The doppler pitch factor for a spatial blend and a closing speed (positive: apart).
    static float DopplerFactor(float blend, float dopplerFactor, float dopplerLevel, float closingSpeed);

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
    List<ListNode<VideoAudioChannel>> m_VideoChannels;  // in creation order
    bool m_Paused;                  // set until Play or PlayOneShot
    bool m_LegacyFixUp;             // the stored data was of another version
    soundkit::ChannelGroup* m_dryGroup;  // every channel of the source
    soundkit::ChannelGroup* m_wetGroup;  // the dry group's parent unless BypassEffects; the filters
    soundkit::DSP* m_SpatializerDSP;     // the spatializer plug-in's unit
    AudioSpatializerData* m_SpatializerData;  // owned by m_SpatializerDSP; null without it
    soundkit::DSP* m_PlayingDSP;         // a script filter's unit played as the sound (no clip)
    uint64_t m_PauseStartClock;          // DSP clock when the global pause began; 0: none
    int32_t m_VelocityUpdateMode;        // VelocityUpdateMode
    Vector3f m_LastPosition;             // world position at the last 3D update

protected:
    ~AudioSource() override;

private:
    enum ChannelKind
    {
        kMainChannel = 0,
        kOneShotChannel = 1,
        kVideoChannel = 2,
    };
    // Calls fn(instance, kind) for the main channel, every one-shot and every video channel
    // that still has an instance.
    template<class Fn>
    void ForEachChannel(Fn fn);
    void ClearCurves();
    bool IsActiveAndEnabled() const;
    // The manager when the source may play (warning when it is inactive), with its groups
    // made and the clip loading; else null.
    AudioManager* PrepareToPlay(AudioClip* clip);
    // The group the source's groups hang under.
    soundkit::ChannelGroup* GetOutputGroup() const;
    void Update3DIfMode(VelocityUpdateMode mode);
};
