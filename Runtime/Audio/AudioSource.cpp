#include "Runtime/Audio/AudioSource.h"

#include <math.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace
{
template<class T>
T ClampTo(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// A curve without keys gets the given ones; a single key's value is clamped to 0..maxValue.
void EnsureCurve(AudioSource::Curve& curve, const AudioSource::Curve::KeyframeType* keys, int count, float maxValue)
{
    if (curve.GetKeyCount() == 0)
        curve.AssignSorted(keys, count);
    else if (curve.GetKeyCount() == 1)
    {
        curve.GetKey(0).value = ClampTo(curve.GetKey(0).value, 0.0f, maxValue);
        curve.InvalidateCache();
    }
}
}  // namespace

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
      m_LegacyFixUp(false)
{
    m_PanLevelCustomCurve.AddKey(Curve::KeyframeType(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(Curve::KeyframeType(0.0f, 0.0f));
    m_ReverbZoneMixCustomCurve.AddKey(Curve::KeyframeType(0.0f, 1.0f));
}

AudioSource::~AudioSource()
{
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
    m_Channel = SoundChannel();
    while (OneShot* shot = m_OneShots.empty() ? nullptr : m_OneShots.front()->GetData())
    {
        shot->node.RemoveFromList();
        MORVA_DELETE(shot, kMemAudio);
    }
}

template<class Fn>
void AudioSource::ForEachChannel(Fn fn)
{
    if (!m_Channel.IsNull())
        fn(*m_Channel.operator->(), false);
    for (ListNode<OneShot>* node = m_OneShots.front(); node != nullptr; node = m_OneShots.next(*node))
    {
        if (!node->GetData()->channel.IsNull())
            fn(*node->GetData()->channel.operator->(), true);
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
    if (!(m_MinDistance >= 0.0f))
        m_MinDistance = 0.0f;
    if (!(m_MaxDistance >= m_MinDistance + kMinMaxDistanceGap))
        m_MaxDistance = m_MinDistance + kMinMaxDistanceGap;

    const Curve::KeyframeType rolloff[] = {Curve::KeyframeType(0.0f, 1.0f), Curve::KeyframeType(1.0f, 0.0f)};
    const Curve::KeyframeType zero[] = {Curve::KeyframeType(0.0f, 0.0f)};
    const Curve::KeyframeType one[] = {Curve::KeyframeType(0.0f, 1.0f)};
    EnsureCurve(m_RolloffCustomCurve, rolloff, 2, 1.0f);
    EnsureCurve(m_PanLevelCustomCurve, zero, 1, 1.0f);
    EnsureCurve(m_SpreadCustomCurve, zero, 1, 1.0f);
    EnsureCurve(m_ReverbZoneMixCustomCurve, one, 1, kMaxReverbZoneMix);

    // Old data without the 3D flag of its clip: a 2D source without reverb send.
    AudioClip* clip = GetAudioClip();
    if (m_LegacyFixUp && clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->m_Legacy3D)
    {
        m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        m_PanLevelCustomCurve.InvalidateCache();
        m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
        m_ReverbZoneMixCustomCurve.InvalidateCache();
    }
}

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

void AudioSource::ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    auto volumeAt = [&](float d) {
        const float denominator = 1.0f + (d - 1.0f) * rolloffFactor;
        const float g = fminf(maxVolume, m_Volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f));
        return fmaxf(g, minVolume);
    };
    m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    m_RolloffCustomCurve.AddKey(Curve::KeyframeType(0.0f, volumeAt(0.0f)));
    for (float d = 0.1f; d < m_MaxDistance; d *= 2.0f)
    {
        const float step = d / 10.0f;
        Curve::KeyframeType key(d, volumeAt(d));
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
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (!transfer.IsCurrentVersion())
            m_LegacyFixUp = true;
        if (transfer.IsStoredVersion(1))
        {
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
            m_RolloffMode = kRolloffCustom;
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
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
    m_Volume = ClampTo(volume, 0.0f, 1.0f);
    ForEachChannel([&](SoundChannelInstance& channel, bool) {
        channel.m_Volume = m_Volume;
        channel.UpdateVolume();
    });
}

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
    ForEachChannel([&](SoundChannelInstance& channel, bool) {
        channel.m_Pitch = m_Pitch;
        channel.UpdatePitch();
    });
}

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
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.setPriority(m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = ClampTo(level, 0.0f, kMaxDopplerLevel);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = distance > 0.0f ? distance : 0.0f;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = distance < m_MinDistance ? m_MinDistance : distance;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // A one-shot never loops.
    ForEachChannel([&](SoundChannelInstance& channel, bool oneShot) { channel.SetLoop(oneShot ? false : m_Loop); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.setMute(m_Mute); });
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip.Get();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : kInstanceIDNone;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip.SetInstanceID(id);
}

// [SECTION] Stopping

void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = false;
    if (!m_Channel.IsNull())
        m_Channel->Stop();
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        // Taken off the list first: a channel that ends inside Stop must not find its record.
        List<ListNode<OneShot>> stopping;
        stopping.append(m_OneShots);
        while (ListNode<OneShot>* node = stopping.front())
        {
            OneShot* shot = node->GetData();
            shot->node.RemoveFromList();
            if (!shot->channel.IsNull())
                shot->channel->Stop();
            MORVA_DELETE(shot, kMemAudio);
        }
    }
    if (m_Channel.IsNull() && m_OneShots.empty())
    {
        m_Node.RemoveFromList();
        m_ScheduledNode.RemoveFromList();
    }
}
