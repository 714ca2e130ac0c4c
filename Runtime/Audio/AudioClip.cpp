/*
 * Opens a clip's sound, hands out channels to play it, and answers questions about its length and
 * format. The sound is opened ahead on the loading thread and taken over in AwakeAfterLoad, opened
 * in AwakeAfterLoad itself, or fetched from the sound manager by LoadSound when first played. The
 * open mode and the stream kind both depend on the effective load type, which can differ from the
 * stored one. While audio is disabled no sound is opened here, and the properties come from the
 * stored fields.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/DownloadByteSource.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(AudioClip, 83);

namespace
{
    const char kAudioClipFile[] = "Runtime/Audio/AudioClip";
    // The awake mode bit of objects the loading thread prepared.
    constexpr int kAwakePreparedOnLoadingThread = 2;
    // Below this length a stream of at most two channels is kept in memory instead.
    constexpr float kShortestStreamSeconds = 0.5f;
    // From this many channels on, the length of a stream no longer matters and the compression
    // format decides instead.
    constexpr int32_t kFewestStreamedChannels = 3;

    // Null both when audio is disabled and when there is no manager, so callers need a single
    // test.
    SoundManager* ClipSoundManager()
    {
        return IsAudioDisabledForClips() ? nullptr : GetSoundManager();
    }
}  // namespace

AudioClip::AudioClip(MemLabelIdentifier label, CreationMode mode) : SampleClip(label, mode), m_LegacyData(nullptr), m_PendingSound(nullptr)
{
}

// Frees only the legacy data. The sounds are given up earlier, in CleanupBeforeDestroy.
AudioClip::~AudioClip()
{
    if (m_LegacyData != nullptr)
        MORVA_DELETE(m_LegacyData, kMemAudio);
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    // The order of the fields and of the Align calls is the stored layout, so moving, adding or
    // removing one changes how existing data is read.
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(AudioClip)

// [SECTION] Object overrides
void AudioClip::CleanupBeforeDestroy()
{
    // The sound may play on after its handle goes: its callbacks must not find the clip.
    CutOffKitCallbacks();
    // Covers the sound in use only; one still pending isn't in m_Sound and is deleted separately
    // below.
    ReleaseSound();
    if (m_PendingSound != nullptr)
    {
        // Prepared on the loading thread but never woken.
        DeleteInstance(m_PendingSound);
        m_PendingSound = nullptr;
    }
    DropDownloadSource();
    Super::CleanupBeforeDestroy();
}

void AudioClip::AwakeAfterLoadThreaded()
{
    Super::AwakeAfterLoadThreaded();
    // Streams and clips without preload wait until they are played, and a clip without a source
    // has nothing to open. A sound already pending is kept, since opening another would overwrite
    // its only pointer.
    if (IsAudioDisabledForClips() || !m_PreloadAudioData || m_LoadType == kStreaming || m_Resource.m_Source.empty() ||
        m_PendingSound != nullptr)
        return;
    // Only the sound is opened here: the sound manager's lists belong to the main thread.
    CreateSoundInstance(&m_PendingSound, m_Resource.m_Source.c_str(), GetOpenMode(), this, (uint32_t)m_Resource.m_Size,
                        (uint32_t)m_Resource.m_Offset, nullptr);
}

void AudioClip::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if ((mode & kAwakePreparedOnLoadingThread) != 0)
    {
        // Nothing is pending when the threaded step chose not to open a sound; LoadSound then does
        // it on first play.
        if (m_PendingSound == nullptr)
            return;
        SoundHandle::Instance* pending = m_PendingSound;
        // Cleared before the instance is passed on, so CleanupBeforeDestroy can't delete it a
        // second time.
        m_PendingSound = nullptr;
        if (SoundManager* manager = ClipSoundManager())
            m_Sound = manager->IntegrateFMODSound(pending, m_Resource, GetStreamKind(), m_SubsoundIndex,
                                                  SoundHandle::kLoadStateLoadingContainer);
        else
            DeleteInstance(pending);
        return;
    }
    if (m_PreloadAudioData && m_LoadType != kStreaming)
    {
        // The clip may already hold a sound from an earlier awake, which has to go before a new
        // one is made.
        ReleaseSound();
        m_Sound = CreateSound();
    }
}

// [SECTION] Asset clips
int32_t AudioClip::GetEffectiveLoadType() const
{
    // Works on a copy; the stored type stays as it is. A stereo stream of 0.3 seconds becomes
    // compressed in memory. A clip of six channels that isn't PCM and should stay compressed in
    // memory becomes a stream, while a six-channel stream remains one however short it is.
    int32_t loadType = m_LoadType;
    if (m_Channels < kFewestStreamedChannels)
    {
        if (loadType == kStreaming && m_Length < kShortestStreamSeconds)
            loadType = kCompressedInMemory;
    }
    else if (m_CompressionFormat != kCompressionPCM && loadType == kCompressedInMemory)
    {
        loadType = kStreaming;
    }
    return loadType;
}

soundkit::Mode AudioClip::GetOpenMode(bool report) const
{
    soundkit::Mode mode = soundkit::kLoopNormal | soundkit::k3D;
    mode |= IsHardwareCompression(m_CompressionFormat) ? soundkit::kHardware : soundkit::kSoftware;
    if (m_IsTrackerFormat)
    {
        // Tracker files are never opened with the non-blocking flag, even when background loading
        // is asked for. The report parameter silences only the message, not this choice.
        mode |= soundkit::kAccurateTime;
        if (m_LoadInBackground && report)
            ErrorStringObject("At present background loading of tracked music files is not supported and will therefore block the system. "
                              "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
    {
        mode |= soundkit::kNonBlocking;
    }
    switch (GetEffectiveLoadType())
    {
        case kStreaming:
            mode |= soundkit::kCreateStream;
            break;
        case kCompressedInMemory:
            mode |= soundkit::kCreateCompressedSample;
            break;
        case kDecompressOnLoad:
            mode |= soundkit::kCreateSample;
            break;
        // An unknown load type adds no creation flag.
        default:
            break;
    }
    return mode;
}

uint32_t AudioClip::GetStreamKind() const
{
    // The second test uses the stored load type, so it applies to tracker files even where the
    // effective type isn't streaming.
    if (GetEffectiveLoadType() == kStreaming || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory))
        return SoundHandle::kFlagOneChannelPerInstance;
    return 0;
}

void AudioClip::LoadSound()
{
    SoundManager* manager = ClipSoundManager();
    // Leaves m_Sound untouched, so callers have to expect a null handle afterwards.
    if (manager == nullptr || m_Resource.m_Source.empty())
        return;
    m_Sound = manager->GetHandle(m_Resource, m_SubsoundIndex, GetOpenMode(), GetStreamKind(), this);
}

// Answers true in every case, even when no sound could be opened; only m_Sound tells whether there
// is one.
bool AudioClip::PrepareForPlay()
{
    if (IsAudioDisabledForClips())
        return true;
    // Opened once: a sound opened again would lose what SetSamples wrote.
    if (m_Sound.IsNull())
        LoadSound();
    if (!m_PreloadAudioData)
    {
        if (SoundManager* manager = ClipSoundManager())
            manager->RegisterModifiedClip(this);
    }
    return true;
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (IsAudioDisabledForClips())
        return SoundChannel();
    if (m_Sound.IsNull())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // A start time of 0 means no delay. Otherwise the 64-bit clock value is passed as two halves:
    // 0x100000002 becomes 1 and 2.
    if (startTime != 0 && !channel.IsNull())
        FMOD_REPORT_IF_FAILED(kAudioClipFile,
                              channel->setDelay(soundkit::kDelayTypeDspClockStart, (unsigned int)(startTime >> 32), (unsigned int)startTime),
                              "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Morva_HiWord(startTime), Morva_LoWord(startTime))");
    return channel;
}

void AudioClip::ReleaseSound()
{
    if (IsAudioDisabledForClips())
        return;
    m_Sound.Release();
    // The audio manager is checked first, so the sound manager isn't asked for once the audio
    // manager has gone.
    if (!m_Resource.m_Source.empty() && GetAudioManagerIfExists() != nullptr)
    {
        if (SoundManager* manager = GetSoundManager())
            manager->UnloadClip(this);
    }
}

bool AudioClip::Reload()
{
    if (IsAudioDisabledForClips())
        return false;
    // The old sound is given up before the new one is made, and samples written into it are lost.
    ReleaseSound();
    m_Sound = CreateSound();
    return !m_Sound.IsNull();
}

// [SECTION] Properties
float AudioClip::get_length() const
{
    // Without legacy data the stored length answers, whether or not a sound is open. With it the
    // open sound is asked, and the length is 0 while there is none.
    if (m_LegacyData == nullptr || IsAudioDisabledForClips())
        return m_Length;
    const SoundHandleAPI* sound = m_Sound.operator->();
    return sound != nullptr ? sound->GetLengthMS() * 0.001f : 0.0f;
}

int32_t AudioClip::get_samples() const
{
    if (m_LegacyData == nullptr || IsAudioDisabledForClips())
    {
        const float frames = m_Length * (float)m_Frequency;
        // Truncated; a negative or NaN product has no frames, a huge one the most there are.
        if (!(frames > 0.0f))
            return 0;
        // 4294967296 is 2^32, the first value that no longer fits uint32_t, and converting a float
        // that large would be undefined. Counts from 2^31 on come out negative as int32_t, and the
        // cap reads as -1; callers get the count back by casting to uint32_t.
        return frames < 4294967296.0f ? (int32_t)(uint32_t)frames : (int32_t)UINT32_MAX;
    }
    const SoundHandleAPI* sound = m_Sound.operator->();
    return sound != nullptr ? (int32_t)sound->GetLengthPCM() : 0;
}

int32_t AudioClip::get_channels() const
{
    if (m_LegacyData == nullptr || IsAudioDisabledForClips())
        return m_Channels;
    const SoundHandleAPI* sound = m_Sound.operator->();
    return sound != nullptr ? sound->GetNumChannels() : 0;
}

int32_t AudioClip::get_frequency() const
{
    if (m_LegacyData == nullptr || IsAudioDisabledForClips())
        return m_Frequency;
    const SoundHandleAPI* sound = m_Sound.operator->();
    // Falls back to the stored frequency while no sound is open, where the channel and sample
    // counts fall back to 0.
    return sound != nullptr ? (int32_t)sound->GetFrequency() : m_Frequency;
}

bool AudioClip::GetSamples(float* data, unsigned int frames, int32_t offsetSamples)
{
    // A negative offset has to be refused before the cast below, which would turn -1 into
    // 4294967295.
    if (IsAudioDisabledForClips() || offsetSamples < 0)
        return false;
    // Doesn't open the sound: reading from a clip that isn't loaded fails.
    const SoundHandleAPI* sound = m_Sound.operator->();
    return sound != nullptr && sound->GetData(data, frames, (unsigned int)offsetSamples);
}

bool AudioClip::SetSamples(const float* data, unsigned int frames, int32_t offsetSamples)
{
    if (IsAudioDisabledForClips() || offsetSamples < 0)
        return false;
    SoundHandleAPI* sound = m_Sound.operator->();
    if (sound == nullptr || !sound->SetData(data, frames, (unsigned int)offsetSamples))
        return false;
    // Reached only after a successful write, so a failed one doesn't register the clip as
    // modified.
    if (SoundManager* manager = GetSoundManager())
        manager->RegisterModifiedClip(this);
    return true;
}
