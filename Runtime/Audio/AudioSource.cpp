/*
 * Takes a sound source from its stored settings to its playing channels. Play, PlayOneShot and
 * CreateVideoChannel first make sure of a dry and a wet channel group, put their channel into the
 * dry one, send the settings and register the source with the audio manager. Setters store a value
 * and push it to the live channels through ForEachChannel. Filters sit on the wet group, which
 * feeds a mixer group or one of the manager's groups. Channels end through Stop or OnChannelEnded,
 * and DetachIfIdle takes an idle source off the manager's lists. Groups must exist before channels
 * are routed and are released after Stop.
 */
#include "Runtime/Audio/AudioSource.h"

#include <math.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffect.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

// Names InitializeClass as a class hook; it registers the callback that notices added components.
MORVA_ATTACH_CLASS_WITH_HOOKS(AudioSource, 82, &AudioSource::InitializeClass, nullptr, nullptr);

#define SOURCE_REPORT(expression, callText) FMOD_REPORT_IF_FAILED(kAudioSourceFile, expression, callText)

namespace
{
const char kAudioSourceFile[] = "Runtime/Audio/AudioSource";
// Load modes after which the last position is taken from the transform.
constexpr int kAwakeModesTakingPosition = 0xD;

// The manager when it has a running sound system, else null.
AudioManager* PlayingAudioManager()
{
    // A null result covers no manager, disabled audio and a sound system that is not running, so
    // callers need one test before they touch the kit.
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

// The added component may be a filter, so the chain is built again. Without a wet group
// AttachFilterDSPs does nothing, and the filter is picked up when the groups are made.
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->AttachFilterDSPs();
}

// Expects low not above high. A NaN fails both comparisons and is returned as it is.
template<class T>
T ClampTo(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// A curve without keys gets the given ones; a single key's value is clamped to 0..maxValue.
void EnsureCurve(AudioSource::Curve& curve, const AudioSource::Curve::KeyframeType* keys, int count, float maxValue)
{
    // AssignSorted takes the keys as given, so callers pass them in order of time. Curves with two
    // or more keys are left untouched.
    if (curve.GetKeyCount() == 0)
        curve.AssignSorted(keys, count);
    else if (curve.GetKeyCount() == 1)
    {
        curve.GetKey(0).value = ClampTo(curve.GetKey(0).value, 0.0f, maxValue);
        // The value was written straight into the key, past the curve's own methods, so its cache
        // has to be dropped by hand.
        curve.InvalidateCache();
    }
}
}  // namespace

// Starts paused and with no kit objects; groups and spatializer are made when something is played
// or spatialized. The rolloff curve stays empty until CheckConsistency fills it. Pan level starts
// at 1 here, while Reset empties that curve and gets 0 from CheckConsistency.
AudioSource::AudioSource(MemLabelIdentifier label, CreationMode mode)
    : AudioBehaviour(label, mode),
      m_PlayOnAwake(true),
      m_Volume(1.0f),
      m_Pitch(1.0f),
      m_Loop(false),
      m_Mute(false),
      m_Spatialize(false),
      m_SpatializePostEffects(false),
      m_Priority(kDefaultPriority),
      m_DopplerLevel(1.0f),
      m_MinDistance(1.0f),
      m_MaxDistance(500.0f),
      m_Pan2D(0.0f),
      m_RolloffMode(kRolloffLogarithmic),
      m_BypassEffects(false),
      m_BypassListenerEffects(false),
      m_BypassReverbZones(false),
      m_Node(this),
      m_ScheduledNode(this),
      m_ScheduledTime(0.0),
      m_HasScheduledStartDelay(false),
      m_Paused(true),
      m_LegacyFixUp(false),
      m_dryGroup(nullptr),
      m_wetGroup(nullptr),
      m_SpatializerDSP(nullptr), m_SpatializerData(nullptr), m_PlayingDSP(nullptr),
      m_PauseStartClock(0),
      m_VelocityUpdateMode(kVelocityUpdateUnknown),
      m_LastPosition(0.0f, 0.0f, 0.0f)
{
    m_PanLevelCustomCurve.AddKey(Curve::KeyframeType(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(Curve::KeyframeType(0.0f, 0.0f));
    m_ReverbZoneMixCustomCurve.AddKey(Curve::KeyframeType(0.0f, 1.0f));
}

// Video records are handed over first, since whoever asked for them still holds the pointers.
// One-shot records belong to the source and are deleted here, after their channels have lost the
// way back to it.
AudioSource::~AudioSource()
{
    ReleaseVideoChannels();
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
    // Channels that play on must not call back into a source that is gone.
    ForEachChannel([](SoundChannelInstance& channel, ChannelKind) { channel.m_AudioSource = nullptr; });
    m_Channel = SoundChannel();
    while (OneShot* shot = m_OneShots.empty() ? nullptr : m_OneShots.front()->GetData())
    {
        shot->node.RemoveFromList();
        MORVA_DELETE(shot, kMemAudio);
    }
}

// The one way to reach the live channels: main, then one-shots, then video, with null handles
// skipped. The next node is read after fn returns, so fn must not remove or delete records. The
// kind lets callers leave out video or treat one-shots differently.
template<class Fn>
void AudioSource::ForEachChannel(Fn fn)
{
    if (!m_Channel.IsNull())
        fn(*m_Channel.operator->(), kMainChannel);
    for (ListNode<OneShot>* node = m_OneShots.front(); node != nullptr; node = m_OneShots.next(*node))
    {
        if (!node->GetData()->channel.IsNull())
            fn(*node->GetData()->channel.operator->(), kOneShotChannel);
    }
    for (ListNode<VideoAudioChannel>* node = m_VideoChannels.front(); node != nullptr; node = m_VideoChannels.next(*node))
    {
        if (!node->GetData()->m_Channel.IsNull())
            fn(*node->GetData()->m_Channel.operator->(), kVideoChannel);
    }
}

// [SECTION] Consistency and defaults

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampTo(m_Volume, 0.0f, 1.0f);
    m_Priority = ClampTo(m_Priority, 0, kMaxPriority);
    m_Pitch = ClampTo(m_Pitch, -kMaxPitch, kMaxPitch);
    m_DopplerLevel = ClampTo(m_DopplerLevel, 0.0f, kMaxDopplerLevel);
    // Written as a negated comparison so that a NaN fails it too and becomes 0.
    if (!(m_MinDistance >= 0.0f))
        m_MinDistance = 0.0f;
    // Keeps the maximum above the minimum, which later divisions by the range rely on. A minimum
    // of 10 with a maximum of 4 gives 10 + kMinMaxDistanceGap. The minimum has to be settled
    // first.
    if (!(m_MaxDistance >= m_MinDistance + kMinMaxDistanceGap))
        m_MaxDistance = m_MinDistance + kMinMaxDistanceGap;

    const Curve::KeyframeType rolloff[] = {Curve::KeyframeType(0.0f, 1.0f), Curve::KeyframeType(1.0f, 0.0f)};
    const Curve::KeyframeType zero[] = {Curve::KeyframeType(0.0f, 0.0f)};
    const Curve::KeyframeType one[] = {Curve::KeyframeType(0.0f, 1.0f)};
    // After these four calls every curve has at least one key, which the access to key 0 below
    // depends on.
    EnsureCurve(m_RolloffCustomCurve, rolloff, 2, 1.0f);
    EnsureCurve(m_PanLevelCustomCurve, zero, 1, 1.0f);
    EnsureCurve(m_SpreadCustomCurve, zero, 1, 1.0f);
    EnsureCurve(m_ReverbZoneMixCustomCurve, one, 1, kMaxReverbZoneMix);

    // Old data without the 3D flag of its clip: a 2D source without reverb send.
    AudioClip* clip = GetAudioClip();
    // Touches only a pan level curve with a single key; one with more keys was shaped on purpose
    // over distance and stays.
    if (m_LegacyFixUp && clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->m_Legacy3D)
    {
        m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        m_PanLevelCustomCurve.InvalidateCache();
        m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
        m_ReverbZoneMixCustomCurve.InvalidateCache();
    }
}

// Leaves the curves without keys, a state that CheckConsistency turns into the defaults. Reset
// therefore calls the two in this order.
void AudioSource::ClearCurves()
{
    m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    m_PanLevelCustomCurve.RemoveKeys(0, m_PanLevelCustomCurve.GetKeyCount());
    m_SpreadCustomCurve.RemoveKeys(0, m_SpreadCustomCurve.GetKeyCount());
    m_ReverbZoneMixCustomCurve.RemoveKeys(0, m_ReverbZoneMixCustomCurve.GetKeyCount());
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = kDefaultPriority;
    m_Loop = m_Mute = m_Spatialize = m_SpatializePostEffects = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_PlayOnAwake = true;
    ClearCurves();
    CheckConsistency();
}

// Samples the old volume formula into the custom curve. With volume 1, factor 0.1 and limits 0 and
// 1, a distance of 11 gives 1 / (1 + 10 * 0.1) = 0.5. The source's volume is part of the result,
// so Transfer reads m_Volume before calling this.
void AudioSource::ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    auto volumeAt = [&](float d) {
        // Near zero distance a large factor makes this negative: factor 2 at distance 0 gives -1.
        // Such points count as undamped instead of turning the volume around.
        const float denominator = 1.0f + (d - 1.0f) * rolloffFactor;
        const float g = fminf(maxVolume, m_Volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f));
        return fmaxf(g, minVolume);
    };
    m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    m_RolloffCustomCurve.AddKey(Curve::KeyframeType(0.0f, volumeAt(0.0f)));
    // Distances double because the formula bends most near the source. Up to 500 this gives 0.1,
    // 0.2, 0.4 and so on to 409.6: 13 keys, plus one at each end.
    for (float d = 0.1f; d < m_MaxDistance; d *= 2.0f)
    {
        const float step = d / 10.0f;
        Curve::KeyframeType key(d, volumeAt(d));
        // The slopes are measured a tenth of the distance to either side, so the curve follows the
        // formula between the widely spaced keys.
        key.inSlope = (key.value - volumeAt(d - step)) / step;
        key.outSlope = (volumeAt(d + step) - key.value) / step;
        m_RolloffCustomCurve.AddKey(key);
    }
    m_RolloffCustomCurve.AddKey(Curve::KeyframeType(m_MaxDistance, volumeAt(m_MaxDistance)));
}

// [SECTION] Serialization

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this one list. Its order, names and alignment calls make up the
    // stored form, so a change here needs a new version and a converting branch for older data.
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Remembered for CheckConsistency, which needs the clip to decide whether the old source
        // was 2D.
        if (!transfer.IsCurrentVersion())
            m_LegacyFixUp = true;
        if (transfer.IsStoredVersion(1))
        {
            // These three exist only in the oldest form. The starting values apply when a field is
            // absent from the data.
            float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.1f;
            transfer.Transfer(m_AudioClip, "m_audioClip");
            transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(m_Pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(m_Loop, "Loop");
            ConvertLegacyRolloff(rolloffFactor, minVolume, maxVolume);
            // The sampled curve is used only in this mode, so the mode has to be set along with
            // it.
            m_RolloffMode = kRolloffCustom;
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // Pads after a single bool so that the floats that follow start on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Those curves were stored over distance in world units.
        if (transfer.IsStoredVersion(2) && m_MaxDistance > 0.0f)
        {
            // Brings world distances to the 0 to 1 range used by EvaluateOverDistance: with a
            // maximum of 500, a key at 250 moves to 0.5. It runs after m_MaxDistance and the
            // curves have been read.
            const float factor = 1.0f / m_MaxDistance;
            m_RolloffCustomCurve.ScaleTime(factor);
            m_PanLevelCustomCurve.ScaleTime(factor);
            m_SpreadCustomCurve.ScaleTime(factor);
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(AudioSource)

// [SECTION] Settings

void AudioSource::SetVolume(float volume)
{
    // Stores the plain volume, then works out what the channels get. Update3D calls this with the
    // stored value after a move, because a spatializer's gain changes with distance.
    m_Volume = ClampTo(volume, 0.0f, 1.0f);
    // Without a spatializer the distance gain reaches the kit through the rolloff callback.
    // With one it scales the channels when the spatializer comes first, else its input.
    float channelVolume = m_Volume;
    float audibilityFactor = 1.0f;
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr)
    {
        // The blend fades the distance gain in. An attenuation of 0.25 at a blend of 0.5 gives 1 -
        // 0.75 * 0.5 = 0.625, so a volume of 0.8 reaches the channels as 0.5.
        const float gain = 1.0f + (GetDistanceAttenuation() - 1.0f) * m_SpatializerData->spatialblend;
        // The same condition as in AttachFilterDSPs, where it places the spatializer on the dry
        // group. Both must change together, or the gain lands on the wrong side of the filters.
        if (!m_SpatializePostEffects || m_BypassEffects)
        {
            // Clears a gain left over from the other branch, which would otherwise be applied on
            // top of the channel volume.
            SetSpatializerInputGain(1.0f);
            channelVolume *= gain;
        }
        else
        {
            SetSpatializerInputGain(gain);
            // The channels keep the plain volume in this branch, so the dry group is told about
            // the distance gain separately.
            audibilityFactor = gain;
        }
    }
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind) {
        channel.m_Volume = channelVolume;
        channel.UpdateVolume();
    });
    if (m_dryGroup != nullptr)
        SOURCE_REPORT(m_dryGroup->setAudibilityFactor(audibilityFactor), "m_dryGroup->setAudibilityFactor(audibilityFactor)");
}

// A refused value leaves the old pitch in place. Accepted values are stored without a clamp; the
// limit of kMaxPitch is applied in CheckConsistency.
void AudioSource::SetPitch(float pitch)
{
    if (isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    // Playing backwards needs samples that are already decoded. Without a clip there is nothing to
    // check, and a negative pitch is accepted.
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && pitch < 0.0f && clip->m_CompressionFormat != SampleClip::kCompressionPCM &&
        clip->m_LoadType != SampleClip::kDecompressOnLoad)
    {
        WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                            "supported for AudioClips which are stored in an uncompressed format or will be "
                            "decompressed at load time.",
                            GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    // A video plays at its own rate.
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind kind) {
        if (kind == kVideoChannel)
            return;
        channel.m_Pitch = m_Pitch;
        channel.UpdatePitch();
    });
}

// Tests first so that the warning speaks of the script; SetPitch repeats the tests for its other
// callers.
void AudioSource::SetPitchFromScript(float pitch)
{
    if (isinf(pitch))
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", GetInstanceID());
    else if (isnan(pitch))
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", GetInstanceID());
    else
        SetPitch(pitch);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = ClampTo(priority, 0, kMaxPriority);
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind) { channel.setPriority(m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = ClampTo(level, 0.0f, kMaxDopplerLevel);
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    // A NaN fails the comparison and becomes 0. The maximum is not raised here, so a caller that
    // sets both sends the minimum first and the maximum after it.
    m_MinDistance = distance > 0.0f ? distance : 0.0f;
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // Equal limits are allowed here, unlike in CheckConsistency; the linear rolloff then gives
    // full gain.
    m_MaxDistance = distance < m_MinDistance ? m_MinDistance : distance;
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // A one-shot never loops.
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind kind) {
        if (kind != kVideoChannel)
            channel.SetLoop(kind == kOneShotChannel ? false : m_Loop);
    });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    // Video channels are included. MuteVideoChannels silences them without changing m_Mute, so the
    // stored wish survives a disabled source.
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind) { channel.setMute(m_Mute); });
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip.Get();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Clips are compared by id, so setting the same clip again does not interrupt it. A different
    // clip, or null, stops the main channel and the one-shots.
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : kInstanceIDNone;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip.SetInstanceID(id);
}

void AudioSource::SetSpatialize(bool spatialize)
{
    const bool changed = spatialize != m_Spatialize;
    m_Spatialize = spatialize;
    // Compares the wish with the unit that really exists, not with the old flag. After a load the
    // flag may already be set while no unit has been made.
    if (spatialize != (m_SpatializerDSP != nullptr))
        EnsureChannelGroups();
    else if (!changed)
        return;
    RefreshConeOrientation();
}

// Sends the stored settings to the channels again, after a load or for a new channel. Minimum goes
// before maximum because the maximum is clamped against it, and the 3D update goes before
// SetVolume because it stores the spatial blend. SetSpatialize is last and may route the groups
// once more.
void AudioSource::ApplyAllSettings()
{
    RouteChannelGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    m_Pan2D = ClampTo(m_Pan2D, -1.0f, 1.0f);
    Update3DAllChannels();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetSpatialize(m_Spatialize);
}

// [SECTION] Behaviour overrides

void AudioSource::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<AudioSource>(), EngineMessages::OnDidAddComponent, &OnDidAddComponent,
                                                nullptr);
}

bool AudioSource::IsActiveAndEnabled() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
}

void AudioSource::AwakeAfterLoad(int mode)
{
    // An inactive source sends nothing; its settings go out when it next plays.
    if (IsActiveAndEnabled())
    {
        ApplyAllSettings();
        if ((mode & kAwakeModesTakingPosition) != 0)
            if (Transform* transform = GetGameObject().QueryTransform())
                m_LastPosition = transform->GetPosition();
    }
    Super::AwakeAfterLoad(mode);
}

void AudioSource::AddToManager()
{
    // Video channels may have outlived a disabled phase and lost their groups. They get new ones
    // before the main channel starts.
    ReattachVideoChannels();
    if (m_PlayOnAwake && IsWorldPlaying())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    // Channels stop before their groups go. Video channels are not ended by Stop, so they are
    // muted and wait for ReattachVideoChannels.
    Stop(true);
    ReleaseChannelGroups();
    MuteVideoChannels();
}

// [SECTION] Channel groups

soundkit::ChannelGroup* AudioSource::GetOutputGroup() const
{
    // A mixer group wins when its mixer can resolve it. Otherwise the manager's groups are used,
    // and only there does m_BypassListenerEffects make a difference.
    if (const AudioMixerGroup* group = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = group->m_AudioMixer)
            if (soundkit::ChannelGroup* found = mixer->FindGroupChannelGroup(group->m_GroupID))
                return found;
    AudioManager& manager = GetAudioManager();
    return m_BypassListenerEffects ? manager.GetChannelGroup_NoFX_UseVolume() : manager.GetChannelGroup_FX_UseVolume();
}

// Can be called repeatedly: it makes only what is absent, then brings spatializer and routing in
// line with the settings. Without a running sound system it returns and the groups stay null.
void AudioSource::EnsureChannelGroups()
{
    AudioManager* manager = PlayingAudioManager();
    if (manager == nullptr)
        return;
    soundkit::System* system = manager->GetFMODSystem();
    if (m_dryGroup == nullptr)
        SOURCE_REPORT(system->createChannelGroup("ASrcDryGroup", &m_dryGroup),
                      "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    if (m_wetGroup == nullptr)
        SOURCE_REPORT(system->createChannelGroup("ASrcWetGroup", &m_wetGroup),
                      "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    // The spatializer is settled before routing, because routing also puts it on its group.
    if (!m_Spatialize)
        ReleaseSpatializer();
    else if (m_SpatializerDSP == nullptr && manager->HasSpatializerPlugin())
        CreateSpatializer();
    RouteChannelGroups();
    Update3DAllChannels();
    if (const AudioMixerGroup* group = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = group->m_AudioMixer)
            mixer->WakeUp();
}

void AudioSource::CreateSpatializer()
{
    AudioManager& manager = GetAudioManager();
    AudioEffectHandle* plugin = manager.GetSpatializerPlugin();
    if (plugin == nullptr)
    {
        WarningStringObject("Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio "
                            "project settings, but the associated plugin was not found or initialized properly. Please make "
                            "sure that the selected spatializer is compatible with the target.",
                            GetInstanceID());
        return;
    }
    // The unit and its data are one pair: the call fills both, and other code tests both before
    // use.
    m_SpatializerDSP = plugin->CreateDSP(manager.GetFMODSystem(), nullptr, nullptr, &m_SpatializerData);
    if (m_SpatializerDSP == nullptr)
    {
        // The call may have written the data pointer although no unit came back.
        m_SpatializerData = nullptr;
        WarningStringObject("Audio source failed to initialize audio spatializer. Please check that the project audio settings "
                            "and make sure that the selected spatializer is compatible with the target.",
                            GetInstanceID());
        return;
    }
    AttachFilterDSPs();
}

void AudioSource::ReleaseSpatializer()
{
    // The data goes with the unit.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP == nullptr)
        return;
    SOURCE_REPORT(m_SpatializerDSP->release(), "m_SpatializerDSP->release()");
    m_SpatializerDSP = nullptr;
}

// Normally dry feeds wet and wet feeds the output, so the channels pass the filters on the wet
// group. With m_BypassEffects the dry group goes straight to the output and the filters are
// skipped. Nothing is routed until both groups exist.
void AudioSource::RouteChannelGroups()
{
    if (m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    soundkit::ChannelGroup* output = GetOutputGroup();
    soundkit::ChannelGroup* parentGroup = nullptr;
    SOURCE_REPORT(m_dryGroup->getParentGroup(&parentGroup), "m_dryGroup->getParentGroup(&parentGroup)");
    if (m_BypassEffects)
    {
        // A group already under the right parent is left there instead of being added again.
        if (parentGroup != output)
            SOURCE_REPORT(output->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else if (parentGroup != m_wetGroup)
    {
        SOURCE_REPORT(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    }
    parentGroup = nullptr;
    SOURCE_REPORT(m_wetGroup->getParentGroup(&parentGroup), "m_wetGroup->getParentGroup(&parentGroup)");
    // The wet group is kept under the output in both cases, so switching the bypass only moves the
    // dry group.
    if (parentGroup != output)
        SOURCE_REPORT(output->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
    // The bypass also decides which group holds the spatializer, so the units are placed again
    // after a change of routing.
    AttachFilterDSPs();
    UpdateEffectsActive(false);
}

void AudioSource::AttachFilterDSPs()
{
    if (m_wetGroup == nullptr)
        return;
    dynamic_array<soundkit::DSP*> dsps(kMemTempAlloc);
    // Taking a unit off before adding it lets this run any number of times without chaining it
    // twice, and puts the units back in the collected order.
    CollectFilterDSPs(dsps, true);
    for (soundkit::DSP* dsp : dsps)
    {
        // The unit played as the sound feeds its own channel; chained too, it would be taken off it.
        if (dsp == m_PlayingDSP)
            continue;
        SOURCE_REPORT(dsp->remove(), "dsp->remove()");
        SOURCE_REPORT(m_wetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
    if (m_SpatializerDSP != nullptr)
    {
        SOURCE_REPORT(m_SpatializerDSP->remove(), "m_SpatializerDSP->remove()");
        // Before the effects means on the dry group. A bypassed wet group is no longer in the
        // path, so the spatializer must sit on the dry group then as well.
        if (m_BypassEffects || !m_SpatializePostEffects)
            SOURCE_REPORT(m_dryGroup->addDSP(m_SpatializerDSP, nullptr), "m_dryGroup->addDSP(m_SpatializerDSP, NULL)");
        else
            SOURCE_REPORT(m_wetGroup->addDSP(m_SpatializerDSP, nullptr), "m_wetGroup->addDSP(m_SpatializerDSP, NULL)");
    }
}

// Order matters: channels stop, then filter units and spatializer go, then the groups they were
// attached to. The pointers become null so that EnsureChannelGroups builds new groups next time.
void AudioSource::ReleaseChannelGroups()
{
    Stop(true);
    if (GetGameObjectPtr() != nullptr)
        ReleaseGameObjectFilterDSPs(GetGameObject());
    ReleaseSpatializer();
    if (m_dryGroup != nullptr)
    {
        SOURCE_REPORT(m_dryGroup->release(), "m_dryGroup->release()");
        m_dryGroup = nullptr;
    }
    if (m_wetGroup != nullptr)
    {
        SOURCE_REPORT(m_wetGroup->release(), "m_wetGroup->release()");
        m_wetGroup = nullptr;
    }
}

// [SECTION] Effects

bool AudioSource::AllChannelsVirtual()
{
    // Without channels the answer is true. A failed query counts as virtual as well, since the
    // flag below starts as true.
    bool allVirtual = true;
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind) {
        bool isVirtual = true;
        channel.isVirtual(&isVirtual);
        allVirtual = allVirtual && isVirtual;
    });
    return allVirtual;
}

// Switches effect units off while nothing of the source is audible. Without the manager's
// virtualization the units stay as they are, unless force asks for them to be switched on.
void AudioSource::UpdateEffectsActive(bool force)
{
    AudioManager* manager = GetAudioManagerIfExists();
    const bool virtualize = manager != nullptr && manager->GetVirtualizeEffects();
    if (!force && !virtualize)
        return;
    const bool active = virtualize ? !AllChannelsVirtual() : true;
    if (m_SpatializerDSP != nullptr)
        SOURCE_REPORT(m_SpatializerDSP->setActive(active), "m_SpatializerDSP->setActive(active)");
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Script filters keep running: their scripts may count on every block.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->Is<AudioFilter>())
            continue;
        AudioFilter* filter = static_cast<AudioFilter*>(component);
        // Makes the unit if there is none yet, so the state can be set before the filter is first
        // attached.
        filter->GetOrCreateDSP();
        // The bypass switches off the filters here but not the spatializer above, which stays in
        // the path on the dry group.
        if (filter->GetDSP() != nullptr)
            SOURCE_REPORT(filter->GetDSP()->setActive(active && !m_BypassEffects), "dsp->setActive(active && !m_BypassEffects)");
    }
}

// [SECTION] Playback

AudioManager* AudioSource::PrepareToPlay(AudioClip* clip)
{
    // A null result means do not play, for a silent system as well as for a disabled source; only
    // the second case warns.
    AudioManager* manager = PlayingAudioManager();
    if (manager == nullptr)
        return nullptr;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    EnsureChannelGroups();
    // A clip whose data was not loaded beforehand is prepared at its first play.
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kLoadStateNone)
        clip->PrepareForPlay();
    return manager;
}

// Starts, restarts or resumes the main channel. A paused channel resumes where it was and the
// delay is ignored; a running one is stopped and begins again from sample 0. One-shots play on in
// both cases.
void AudioSource::Play(double delay)
{
    AudioClip* clip = GetAudioClip();
    AudioManager* manager = PrepareToPlay(clip);
    if (manager == nullptr)
        return;
    if (!m_Channel.IsNull())
    {
        // The groups may have been rebuilt since this channel was made, so it is put on the
        // current one.
        m_Channel->setChannelGroup(m_dryGroup);
        if (m_Channel->m_Paused)
        {
            // Not started yet, or paused by the source: a resume, not a restart.
            ApplyAllSettings();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false);
    }
    if (clip == nullptr)
    {
        // Without a clip a script filter may produce the sound itself. On success m_Channel is set
        // and the steps below are the same as for a clip.
        if (!PlayFilterAsSound(*manager))
            return;
    }
    else
    {
        m_Channel = clip->CreateChannel(true);
        if (m_Channel.IsNull())
            return;
    }
    // The rolloff callback finds its source through this pointer; while it is null the kit is
    // given a gain of 1.
    m_Channel->m_AudioSource = this;
    m_Channel->setChannelGroup(m_dryGroup);
    // Stop may have taken the filters off through DetachIfIdle, so they are attached again.
    AttachFilterDSPs();
    ApplyAllSettings();
    m_Paused = false;
    m_Channel->SetPositionPCM(0);
    // Comes last, so that the channel has its group, settings and position before the manager
    // starts it.
    manager->ScheduleSource(this, delay);
}

namespace
{
    // The sound loops because a filter has no end of its own, and it is 3D so that the source's
    // position and rolloff apply.
    constexpr soundkit::Mode kFilterSoundMode = soundkit::kLoopNormal | soundkit::kSoftware | soundkit::k3D;
}

bool AudioSource::PlayFilterAsSound(AudioManager& manager)
{
    dynamic_array<soundkit::DSP*> dsps(kMemTempAlloc);
    // Without a filter there is simply nothing to play, and no warning is given.
    if (!CollectFilterDSPs(dsps, true))
        return false;
    void* userData = nullptr;
    // Only a script filter's unit carries its AudioCustomFilter here. Built-in filters shape a
    // sound but cannot be one, so a null pointer ends in the warning. Only the first unit is
    // looked at.
    dsps[0]->getUserData(&userData);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    if (filter == nullptr)
    {
        WarningString(Format("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                             GetGameObject().GetName()).c_str());
        return false;
    }
    // One script filter has one unit, which cannot serve the listener's chain and a sound of its
    // own at once.
    if (filter->m_Owner != nullptr && filter->m_Owner->GetGameObjectPtr() != nullptr &&
        filter->m_Owner->GetGameObject().QueryComponent<AudioListener>() != nullptr)
    {
        WarningString("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
                      "instantiated separately, the custom script DSP filter components may only be used by either the "
                      "AudioSource or AudioListener at a time. In this case it was attached to the AudioListener first, so it "
                      "remains connected to this.");
        return false;
    }
    soundkit::System* system = manager.GetFMODSystem();
    filter->m_PlayingSource = this;
    m_PlayingDSP = dsps[0];
    // An earlier attach may have left the unit on the wet group; it must leave that chain before
    // it can feed a channel.
    SOURCE_REPORT(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
    soundkit::Channel* channel = nullptr;
    const soundkit::Result result = system->playDSP(soundkit::kChannelFree, m_PlayingDSP, true, &channel);
    if (result == soundkit::kErrChannelAlloc)
    {
        WarningString("Ran out of virtual channels. Sound will not be played.");
        return false;
    }
    if (result != soundkit::kOk)
    {
        ErrorString(Format("Sound could not be played. FMOD Error: %s", (soundkit::ErrorString)(result)).c_str());
        return false;
    }
    SOURCE_REPORT(channel->setMode(kFilterSoundMode), "fmodChannel->setMode(mode)");
    int sampleRate = 0;
    SOURCE_REPORT(system->getSoftwareFormat(&sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr),
                  "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    // The filter produces samples at the mixer's rate, so playing at that rate keeps its pitch
    // unchanged.
    SOURCE_REPORT(channel->setFrequency((float)sampleRate), "fmodChannel->setFrequency(samplerate)");
    // The handle is empty because no clip stands behind this channel; the kit channel is put in
    // directly.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (m_Channel.IsNull())
        return false;
    m_Channel->SetFMODChannel(channel);
    return true;
}

// Plays a clip beside the main channel. Every call gets its own record and channel, so one-shots
// overlap and keep their own volume scale while following the source's settings.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = PrepareToPlay(&clip);
    if (manager == nullptr)
        return;
    OneShot* shot = MORVA_NEW(OneShot, kMemAudio)();
    shot->channel = clip.CreateChannel(true);
    if (shot->channel.IsNull())
    {
        // The record is not in the list yet, so it can simply be deleted when the kit has no
        // channel to give.
        MORVA_DELETE(shot, kMemAudio);
        return;
    }
    SoundChannelInstance& channel = *shot->channel.operator->();
    channel.m_VolumeScale = volumeScale;
    channel.m_IsOneShot = true;
    channel.UpdateVolume();
    channel.SetLoop(false);
    channel.m_AudioSource = this;
    AttachFilterDSPs();
    if (m_dryGroup != nullptr)
        channel.setChannelGroup(m_dryGroup);
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
    {
        const Vector3f position = transform->GetPosition();
        const soundkit::Vector kitPosition = {position.x, position.y, position.z};
        // Places the channel at once, with no velocity, before the full update below.
        channel.set3DAttributes(&kitPosition, nullptr);
    }
    // Listed before the settings are sent, because ForEachChannel finds channels through this
    // list.
    m_OneShots.push_back(shot->node);
    ApplyAllSettings();
    Update3D(shot->channel);
    manager->AddActiveSource(this);
    m_Paused = false;
    // Passes the cleared flag on to the channels; a pause of the whole audio manager still holds
    // them.
    UpdatePauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = false;
    // A channel that ends inside Stop drops itself through OnChannelEnded.
    if (!m_Channel.IsNull())
        m_Channel->Stop();
    // Stop may already have cleared the handle through OnChannelEnded, hence the second test. A
    // channel that is still there is cut loose from the source.
    if (!m_Channel.IsNull())
        m_Channel->m_AudioSource = nullptr;
    m_Channel = SoundChannel();
    if (m_PlayingDSP != nullptr)
    {
        void* userData = nullptr;
        // Frees the script filter from this source, so that AttachFilterDSPs can put its unit back
        // on the wet group as a normal effect.
        if (m_PlayingDSP->getUserData(&userData) == soundkit::kOk && userData != nullptr)
            static_cast<AudioCustomFilter*>(userData)->m_PlayingSource = nullptr;
        m_PlayingDSP = nullptr;
    }
    if (stopOneShots)
    {
        // Each stopped channel's end frees its own record; a record whose channel never
        // started (no end comes) is freed here.
        while (ListNode<OneShot>* node = m_OneShots.front())
        {
            OneShot* shot = node->GetData();
            // A copy of the handle, because stopping the channel can delete the record that holds
            // the original.
            SoundChannel channel = shot->channel;
            if (!channel.IsNull())
                channel->Stop();
            // A changed front means the record was freed while the channel stopped, so neither
            // node nor shot may be used any more. Only the address is compared.
            if (m_OneShots.front() != node)
                continue;
            shot->node.RemoveFromList();
            if (!channel.IsNull())
                channel->m_AudioSource = nullptr;
            MORVA_DELETE(shot, kMemAudio);
        }
    }
    // A video channel still in the list keeps the source registered with the manager.
    DetachIfIdle(false);
}

bool AudioSource::IsPlaying()
{
    // Covers one-shots and a scheduled start, for which the main channel may not report playing
    // yet. A paused source counts neither.
    if (!m_Paused && (m_ScheduledNode.IsInList() || !m_OneShots.empty()))
        return true;
    if (m_Channel.IsNull() || m_Channel->m_Paused)
        return false;
    bool playing = false;
    if (m_Channel->isPlaying(&playing) == soundkit::kOk && playing)
        return true;
    // A channel still waiting to start counts as playing, so callers do not take it for finished.
    return m_Channel->IsWaiting();
}

// [SECTION] Pause

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = PlayingAudioManager();
    if (manager == nullptr)
        return;
    // Two pauses meet here: the manager's, which is timed so that scheduled starts can be moved,
    // and the source's own m_Paused.
    const bool paused = manager->IsPausedFor(false);
    // A start clock of 0 means no pause is running, so only the first call of a pause records the
    // time.
    if (paused && m_PauseStartClock == 0)
        m_PauseStartClock = manager->GetDSPClock();
    else if (!paused && m_PauseStartClock != 0)
    {
        if (m_HasScheduledStartDelay)
            ShiftScheduledStart(manager->GetDSPClock() - m_PauseStartClock);
        m_PauseStartClock = 0;
    }
    // The video keeps the time: its channels ignore every pause.
    ForEachChannel([&](SoundChannelInstance& channel, ChannelKind kind) {
        if (kind == kVideoChannel)
            return;
        // Either pause is enough to hold a channel; it runs again when both are over.
        channel.m_Paused = paused || m_Paused;
        channel.UpdatePauseState();
    });
    UpdateEffectsActive(false);
}

// [SECTION] Video audio

VideoAudioChannel* AudioSource::CreateVideoChannel(int channels, int sampleRate)
{
    AudioManager* manager = PlayingAudioManager();
    // Rejects formats the kit cannot take before anything is allocated.
    if (manager == nullptr || channels <= 0 || channels > soundkit::kMaxInputChannels || sampleRate <= 0)
        return nullptr;
    EnsureChannelGroups();
    // The record stays in the source's list until DestroyVideoChannel deletes it. If the source
    // dies first, the record is marked as orphaned and left to its holder.
    VideoAudioChannel* record = MORVA_NEW(VideoAudioChannel, kMemVideo)(channels, sampleRate);
    if (!record->CreateDSP(*this))
    {
        MORVA_DELETE(record, kMemVideo);
        return nullptr;
    }
    // Listed before the settings are sent, so that mute, volume and position reach the new
    // channel.
    m_VideoChannels.push_back(record->m_Node);
    if (!record->m_Channel.IsNull())
        record->m_Channel->setChannelGroup(m_dryGroup);
    AttachFilterDSPs();
    ApplyAllSettings();
    Update3D(record->m_Channel);
    if (!m_Node.IsInList())
        manager->AddActiveSource(this);
    return record;
}

// Accepts null. The kit side is released before the record is deleted, and a source with nothing
// else to play then leaves the manager's lists.
void AudioSource::DestroyVideoChannel(VideoAudioChannel* channel)
{
    if (channel == nullptr)
        return;
    channel->Release();
    channel->m_Node.RemoveFromList();
    MORVA_DELETE(channel, kMemVideo);
    DetachIfIdle(false);
}

void AudioSource::ReattachVideoChannels()
{
    if (m_VideoChannels.empty())
        return;
    // A disabled phase released the groups, so new ones are needed before the channels can be
    // routed.
    EnsureChannelGroups();
    for (ListNode<VideoAudioChannel>* node = m_VideoChannels.front(); node != nullptr; node = m_VideoChannels.next(*node))
    {
        SoundChannel& channel = node->GetData()->m_Channel;
        if (channel.IsNull())
            continue;
        channel->setChannelGroup(m_dryGroup);
        Update3D(channel);
        // Undoes the mute from MuteVideoChannels and returns to the source's own setting.
        channel->setMute(m_Mute);
    }
    AttachFilterDSPs();
    ApplyAllSettings();
}

void AudioSource::MuteVideoChannels()
{
    for (ListNode<VideoAudioChannel>* node = m_VideoChannels.front(); node != nullptr; node = m_VideoChannels.next(*node))
        if (!node->GetData()->m_Channel.IsNull())
            node->GetData()->m_Channel->setMute(true);
    // The muted video channels stay in the list but must not keep a disabled source registered, so
    // they are ignored here.
    DetachIfIdle(true);
}

// Releases the kit side but does not delete the records: callers of CreateVideoChannel still hold
// them, and m_Orphaned tells that the source is gone.
void AudioSource::ReleaseVideoChannels()
{
    const bool any = !m_VideoChannels.empty();
    while (!m_VideoChannels.empty())
    {
        VideoAudioChannel* record = m_VideoChannels.front()->GetData();
        record->Release();
        record->m_Node.RemoveFromList();
        record->m_Orphaned = true;
    }
    if (any)
        DetachIfIdle(false);
}

void AudioSource::ShiftScheduledStart(uint64_t ticks)
{
    if (m_Channel.IsNull() || !m_HasScheduledStartDelay)
        return;
    // The kit splits its 64-bit clock into two halves. They are joined before adding so that a
    // carry is kept: high 0 and low 4294967290 plus 10 ticks become high 1 and low 4.
    unsigned int high = 0, low = 0;
    SOURCE_REPORT(m_Channel->getDelay(soundkit::kDelayTypeDspClockStart, &high, &low),
                  "m_Channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo)");
    const uint64_t start = (((uint64_t)high << 32) | low) + ticks;
    SOURCE_REPORT(m_Channel->setDelay(soundkit::kDelayTypeDspClockStart, (unsigned int)(start >> 32), (unsigned int)start),
                  "m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, hi, lo)");
}

// [SECTION] Channel ends

void AudioSource::OnChannelEnded(const SoundChannel& channel)
{
    // Channels are matched by the instance behind the handle. The pointer is taken first because
    // the handle passed in may be one that is cleared or deleted below.
    SoundChannelInstance* ended = channel.IsNull() ? nullptr : channel.operator->();
    if (ended == nullptr)
        return;
    if (!m_Channel.IsNull() && m_Channel.operator->() == ended)
    {
        m_Channel = SoundChannel();
        // A main channel that has ended has no start left to wait for, so a later pause must not
        // shift one.
        m_HasScheduledStartDelay = false;
        m_ScheduledNode.RemoveFromList();
        return;
    }
    ListNode<OneShot>* node = m_OneShots.front();
    while (node != nullptr)
    {
        // The next node is read first, since the record that holds the current one may be deleted.
        ListNode<OneShot>* next = m_OneShots.next(*node);
        OneShot* shot = node->GetData();
        if (!shot->channel.IsNull() && shot->channel.operator->() == ended)
        {
            shot->node.RemoveFromList();
            MORVA_DELETE(shot, kMemAudio);
        }
        node = next;
    }
}

// Does nothing while a main channel, a one-shot or, unless ignored, a video channel remains.
// Otherwise the filter units are taken off their chain and the source leaves both manager lists.
// The units are kept, and AttachFilterDSPs chains them again at the next play.
void AudioSource::DetachIfIdle(bool ignoreVideoChannels)
{
    if (!m_Channel.IsNull() || !m_OneShots.empty() || (!ignoreVideoChannels && !m_VideoChannels.empty()))
        return;
    dynamic_array<soundkit::DSP*> dsps(kMemTempAlloc);
    CollectFilterDSPs(dsps, false);
    for (soundkit::DSP* dsp : dsps)
        SOURCE_REPORT(dsp->remove(), "dsp->remove()");
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
}
