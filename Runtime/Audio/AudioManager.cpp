/*
 * Keeps the project's audio settings, applies them to the kit's sound system, and drives the audio
 * components once per frame. Loaded settings are clamped, then AwakeAfterLoad opens the system, or
 * restarts it when the output settings differ from the m_Applied snapshot. Sources, listeners,
 * reverb zones and mixers link themselves into lists, which Update walks before it lets the kit
 * advance. Scheduled sources wait in a list of their own until StartScheduledSources turns their
 * time into a DSP clock tick and makes them active. Both pause flags feed one count of paused
 * ticks, which that conversion adds to positive times.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <math.h>
#include <string.h>
#include <vector>

#include "Runtime/Audio/AudioEffect.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioMath.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// The same number as kClassID in the class; the two have to change together.
MORVA_ATTACH_CLASS(AudioManager, 11);

namespace
{
    const char kAudioManagerFile[] = "Runtime/Audio/AudioManager";

    // Reset's settings.
    constexpr float kDefaultVolume = 1.0f;
    constexpr float kDefaultRolloffScale = 1.0f;
    constexpr float kDefaultDopplerFactor = 1.0f;
    // The constructor fills m_Applied from this and the voice counts too, so a manager with
    // default settings shows no output difference before its first start.
    constexpr int32_t kDefaultSpeakerMode = soundkit::kSpeakerModeStereo;
    constexpr int32_t kDefaultVirtualVoiceCount = 512;
    constexpr int32_t kDefaultRealVoiceCount = 32;

    // The suspend threshold's decibels as a power ratio: 2^(log2(10) × dB / 10), the
    // exponent no lower than the fast power's floor.
    constexpr float kLog2Of10 = 3.322996f;
    // With the factor above, the floor is reached near -382 dB; lower thresholds all give the same
    // tiny ratio.
    constexpr float kMinExponent = -127.0f;

    // A negative value and NaN become 0, a value above the maximum the maximum.
    float ClampSettingFloat(float value, float maximum)
    {
        // NaN fails every comparison, so the negated test catches it together with the negatives;
        // a plain value < 0 would let NaN through to the kit.
        if (!(value >= 0.0f))
            return 0.0f;
        return value > maximum ? maximum : value;
    }

    // Expects minimum <= maximum. With the sample rate's limits 0 and 96000, -1 becomes 0 and
    // 192000 becomes 96000.
    int32_t ClampSettingInt(int32_t value, int32_t minimum, int32_t maximum)
    {
        return value < minimum ? minimum : (value > maximum ? maximum : value);
    }

    // Whole ticks of seconds at the rate: NaN and negative counts give 0, counts beyond the
    // clock's range its largest value.
    uint64_t SecondsToTicks(double seconds, int rate)
    {
        const double ticks = seconds * (double)rate;
        // A rate of 0, which StartScheduledSources passes when the format query failed, also ends
        // here and gives 0 ticks.
        if (!(ticks > 0.0))
            return 0;
        // The literal is 2^64, the first double too large for the type. Converting such a value to
        // uint64_t is undefined, so it must be caught before the cast.
        if (ticks >= 18446744073709551616.0)
            return UINT64_MAX;
        // The cast drops the fraction: 1.5 seconds at 48000 give 72000 ticks, and a part of a tick
        // rounds down.
        return (uint64_t)ticks;
    }

    uint64_t SaturatingAdd(uint64_t a, uint64_t b)
    {
        // Tests before adding, since an unsigned sum would wrap round to a small number and turn a
        // start far in the future into one long past.
        return a > UINT64_MAX - b ? UINT64_MAX : a + b;
    }
}

// [SECTION] Construction
AudioManager::AudioManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode),
      m_SpatializerPlugin(label),
      m_AppliedVolume(1.0f),
      m_ListenerPaused(false),
      m_ApplicationPaused(false),
      m_FMODSystem(nullptr),
      m_ChannelGroup_FMODMaster(nullptr),
      m_ChannelGroup_FX_IgnoreVol(nullptr),
      m_ChannelGroup_FX_UseVol(nullptr),
      m_ChannelGroup_NoFX_IgnoreVol(nullptr),
      m_ChannelGroup_NoFX_UseVol(nullptr),
      m_DriverCaps(soundkit::kCapsNone),
      m_ControlPanelSpeakerMode(soundkit::kSpeakerModeStereo),
      m_Applied{kDefaultSpeakerMode, 0, 0, kDefaultVirtualVoiceCount, kDefaultRealVoiceCount, false},
      m_SessionData{0, 0, 0},
      m_LastErrorText(label),
      m_PausedTicks(0),
      m_PauseStartClock(0),
      m_DefaultDSPBufferLength(0),
      m_SoundManager(nullptr),
      m_ConfigurationChanged(false),
      m_DeviceWasChanged(false),
      m_ResetRequested(false),
      m_ConfigurationCallbackDepth(0),
      m_MasterDSP(nullptr),
      m_NativeEffects(kMemDynamicArray),
      m_ScriptSampleBuffers(nullptr),
      m_LastErrorResult(soundkit::kOk)
{
    // Data that lacks a field (a converting read skips it) keeps the defaults.
    SetDefaultSettings();
    // Transfer does not carry the two device identifiers, so no loaded data fills them and they
    // need a defined start value here.
    memset(&m_RecordDeviceGUID, 0, sizeof(m_RecordDeviceGUID));
    memset(&m_OutputDeviceGUID, 0, sizeof(m_OutputDeviceGUID));
    // The shared arrays are managed objects of the classes loaded then.
    CallbackArray<>& assembliesLoaded = GetEngineCallbacks().afterAssembliesLoaded;
    // The callback is static and looks the manager up itself, so one registration serves whichever
    // manager is loaded; the test keeps a later manager from adding it twice.
    if (!assembliesLoaded.IsRegistered(&AudioManager::RecreateScriptSampleBuffers))
        assembliesLoaded.Register(&AudioManager::RecreateScriptSampleBuffers);
}

// The manager owns the registered effect handles. CleanupBeforeDestroy leaves them alone, so they
// are freed here.
AudioManager::~AudioManager()
{
    for (AudioEffectHandle* handle : m_NativeEffects)
        MORVA_DELETE(handle, kMemAudio);
}

AudioManager& GetAudioManager()
{
    return *static_cast<AudioManager*>(GetGameManager(kAudioManagerSlot));
}

AudioManager* GetAudioManagerIfExists()
{
    return static_cast<AudioManager*>(GetGameManagerIfExists(kAudioManagerSlot));
}

// [SECTION] Settings
void AudioManager::SetDefaultSettings()
{
    m_Volume = kDefaultVolume;
    m_RolloffScale = kDefaultRolloffScale;
    m_DopplerFactor = kDefaultDopplerFactor;
    m_DefaultSpeakerMode = kDefaultSpeakerMode;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = kDefaultVirtualVoiceCount;
    m_RealVoiceCount = kDefaultRealVoiceCount;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
}

void AudioManager::Reset()
{
    Super::Reset();
    // m_Applied keeps the running configuration, so if the defaults differ from it in an output
    // setting, the next AwakeAfterLoad restarts the system.
    SetDefaultSettings();
    memset(&m_RecordDeviceGUID, 0, sizeof(m_RecordDeviceGUID));
    memset(&m_OutputDeviceGUID, 0, sizeof(m_OutputDeviceGUID));
}

void AudioManager::CheckConsistency()
{
    // Each number is clamped on its own, so values from a damaged or hand-edited settings file
    // stay in the ranges of Limits: a volume of 1.5 becomes 1, a voice count of 0 becomes 1.
    Super::CheckConsistency();
    m_Volume = ClampSettingFloat(m_Volume, kMaxVolume);
    m_RolloffScale = ClampSettingFloat(m_RolloffScale, kMaxRolloffScale);
    m_DopplerFactor = ClampSettingFloat(m_DopplerFactor, kMaxDopplerFactor);
    m_DefaultSpeakerMode = ClampSettingInt(m_DefaultSpeakerMode, kMinSpeakerMode, kMaxSpeakerMode);
    m_SampleRate = ClampSettingInt(m_SampleRate, 0, kMaxSampleRate);
    m_DSPBufferSize = ClampSettingInt(m_DSPBufferSize, 0, kMaxDSPBufferSize);
    m_VirtualVoiceCount = ClampSettingInt(m_VirtualVoiceCount, kMinVoiceCount, kMaxVirtualVoiceCount);
    m_RealVoiceCount = ClampSettingInt(m_RealVoiceCount, kMinVoiceCount, kMaxRealVoiceCount);
}

// Makes the current settings the baseline for OutputSettingsChanged. Without it after a start with
// new settings, the next AwakeAfterLoad would still see a difference and restart the system again.
void AudioManager::TakeSettingsAsApplied()
{
    m_Applied.speakerMode = m_DefaultSpeakerMode;
    m_Applied.sampleRate = m_SampleRate;
    m_Applied.dspBufferSize = m_DSPBufferSize;
    m_Applied.virtualVoiceCount = m_VirtualVoiceCount;
    m_Applied.realVoiceCount = m_RealVoiceCount;
    m_Applied.virtualizeEffects = m_VirtualizeEffects;
}

// Compares just the settings that need the output reopened. Volume and rolloff can be set on a
// running system, and effect virtualisation has its own lighter path in AwakeAfterLoad.
bool AudioManager::OutputSettingsChanged() const
{
    return m_SampleRate != m_Applied.sampleRate || m_DSPBufferSize != m_Applied.dspBufferSize ||
           m_DefaultSpeakerMode != m_Applied.speakerMode || m_VirtualVoiceCount != m_Applied.virtualVoiceCount ||
           m_RealVoiceCount != m_Applied.realVoiceCount;
}

void AudioManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        OpenSoundSystem();
        // A newly opened system begins without the listener pause; the application pause flag is
        // kept as it was.
        m_ListenerPaused = false;
        // The pointer tells whether the start worked. It must be tested again because the calls
        // further down use the system without a check.
        if (m_FMODSystem == nullptr)
            return;
    }
    if (OutputSettingsChanged())
    {
        RestartSoundSystem();
        // A restart can also end without a system, and ApplyVolumeAndSettings would then call
        // through null.
        if (m_FMODSystem == nullptr)
            return;
    }
    else if (m_VirtualizeEffects != m_Applied.virtualizeEffects)
    {
        // Virtualisation decides which source effects run, so refreshing the active sources is
        // enough and the output keeps playing. The restart branch skips this because a restart
        // rebuilds the audio objects anyway.
        SafeListIterator<ListNode<AudioSource>> sources(m_Sources);
        while (ListNode<AudioSource>* node = sources.Next())
            node->GetData()->UpdateEffectsActive(true);
        // Recorded after the walk so that the next load with the same value does nothing.
        m_Applied.virtualizeEffects = m_VirtualizeEffects;
    }
    ApplyVolumeAndSettings();
}

// Needs a running system: the groups are tested for null, m_FMODSystem is not. The volume goes to
// the two UseVol groups alone, so sounds under the IgnoreVol groups keep their level.
void AudioManager::ApplyVolumeAndSettings()
{
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioManagerFile, m_ChannelGroup_FX_UseVol->setVolume(m_AppliedVolume),
                              "m_ChannelGroup_FX_UseVol->setVolume(m_Volume)");
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioManagerFile, m_ChannelGroup_NoFX_UseVol->setVolume(m_AppliedVolume),
                              "m_ChannelGroup_NoFX_UseVol->setVolume(m_Volume)");
    // The sources compute their own doppler shift.
    FMOD_REPORT_IF_FAILED(kAudioManagerFile, m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale),
                          "m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale)");
}

// Names and order are the stored format. Renaming a field, even one of the names with spaces,
// makes data saved under the old name miss it, and the field then keeps its default. Padding
// follows the string, whose length varies, and the two one-byte flags.
template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Align();
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
}

// The body of Transfer is visible in this source alone, so its instantiations have to be made
// here.
MORVA_IMPLEMENT_TRANSFERS(AudioManager)

void AudioManager::CleanupBeforeDestroy()
{
    // The lists are emptied before the system closes, so a list walk from here on reaches no
    // component.
    m_Sources.clear();
    m_Listeners.clear();
    m_ScheduledSources.clear();
    m_ReverbZones.clear();
    m_Mixers.clear();
    if (m_FMODSystem != nullptr)
    {
        // Close first, so that what hangs off the system is gone before the system object itself
        // is released. The pointer is then cleared because the other methods take null to mean
        // there is no system.
        CloseSoundSystem();
        FMOD_REPORT_IF_FAILED(kAudioManagerFile, m_FMODSystem->release(), "m_FMODSystem->release()");
        m_FMODSystem = nullptr;
    }
    // The exchange takes the pointer out in one step, so a later load finds null instead of a
    // deleted object.
    if (ScriptSampleBuffers* buffers = m_ScriptSampleBuffers.exchange(nullptr))
        MORVA_DELETE(buffers, kMemAudio);
    m_MicrophoneDevices.clear();
    Super::CleanupBeforeDestroy();
}

// [SECTION] Script samples
ScriptSampleBuffers* AudioManager::GetScriptSampleBuffers()
{
    // The fast path takes no lock. The acquire load pairs with the release store below, so a
    // thread that sees the pointer also sees the finished object.
    if (ScriptSampleBuffers* buffers = m_ScriptSampleBuffers.load(std::memory_order_acquire))
        return buffers;
    // A PCM reader on a kit thread may be the first to ask.
    Mutex::AutoLock lock(m_ScriptSampleBuffersLock);
    // Another thread may have made the buffers between the first load and the lock; without this
    // second look two instances could be made and one lost.
    ScriptSampleBuffers* buffers = m_ScriptSampleBuffers.load(std::memory_order_acquire);
    if (buffers == nullptr)
    {
        buffers = MORVA_NEW(ScriptSampleBuffers, kMemAudio)(m_FMODSystem);
        // Published after construction is complete, because readers on the fast path do not wait
        // for the lock.
        m_ScriptSampleBuffers.store(buffers, std::memory_order_release);
    }
    return buffers;
}

void AudioManager::RecreateScriptSampleBuffers()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->m_DisableAudio)
        return;
    // Read before GetScriptSampleBuffers, which may create the instance. If this is null, the
    // pointer that comes back differs from it and the arrays are not made a second time.
    ScriptSampleBuffers* existing = manager->m_ScriptSampleBuffers.load(std::memory_order_acquire);
    ScriptSampleBuffers* buffers = manager->GetScriptSampleBuffers();
    // A new instance made its arrays already.
    if (buffers == existing)
        buffers->Recreate(manager->m_FMODSystem);
}

// [SECTION] The frame
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    {
        const TimeManager* time = GetTimeManagerIfExists();
        SafeListIterator<ListNode<AudioMixer>> mixers(m_Mixers);
        while (ListNode<AudioMixer>* node = mixers.Next())
        {
            AudioMixer* mixer = node->GetData();
            // Without a time manager the mixers still update, with no time passing for them.
            float delta = 0.0f;
            if (time != nullptr)
                delta = mixer->m_UpdateMode != AudioMixer::kUpdateModeNormalTime ? time->GetUnscaledDeltaTime() : time->GetDeltaTime();
            UpdateMixer(mixer, delta);
        }
    }
    // Runs before the source walk, so a source made active here gets its first Update in the same
    // frame.
    StartScheduledSources();
    {
        // Listeners go before the sources, which hear through the first listener and so work with
        // its state of this frame.
        SafeListIterator<ListNode<AudioListener>> listeners(m_Listeners);
        while (ListNode<AudioListener>* node = listeners.Next())
            node->GetData()->Update();
    }
    {
        SafeListIterator<ListNode<AudioSource>> sources(m_Sources);
        while (ListNode<AudioSource>* node = sources.Next())
            node->GetData()->Update();
    }
    {
        SafeListIterator<ListNode<AudioReverbZone>> zones(m_ReverbZones);
        while (ListNode<AudioReverbZone>* node = zones.Next())
            node->GetData()->Update();
    }
    EffectHostRecord& host = GetEffectHostRecord();
    int rate = 0;
    // The rate is stored just on success, so a failed query leaves the effects the last known
    // value rather than 0.
    if (FMOD_REPORT_IF_FAILED(kAudioManagerFile, m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
                              "m_FMODSystem->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)") == soundkit::kOk)
        host.sampleRate.store(rate, std::memory_order_relaxed);
    const bool playerPaused = GetPlayerPauseState() != kPlayerRunning;
    // The whole word is replaced, so the stored value is 1 while the player runs and 3 while it is
    // paused. Relaxed order is enough because readers need no other data to match it.
    host.flags.store(EffectHostRecord::kFlagUpdated | (playerPaused ? EffectHostRecord::kFlagPlayerPaused : 0u),
                     std::memory_order_relaxed);
    // Comes after the component hooks so that the kit works with this frame's changes. The kit
    // calls SystemCallback from inside this call.
    FMOD_REPORT_IF_FAILED(kAudioManagerFile, m_FMODSystem->update(), "m_FMODSystem->update()");
    // A requested restart waits until the kit's update has returned, since closing the system from
    // within its own call would pull it away underneath. The flag is cleared first, so a request
    // made during the restart stays for the next frame.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        RestartSoundSystem();
    }
    // Last, so listeners to the notification find the system as it is after a restart.
    NotifyConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    {
        SafeListIterator<ListNode<AudioListener>> listeners(m_Listeners);
        while (ListNode<AudioListener>* node = listeners.Next())
            node->GetData()->FixedUpdate();
    }
    SafeListIterator<ListNode<AudioSource>> sources(m_Sources);
    while (ListNode<AudioSource>* node = sources.Next())
        node->GetData()->FixedUpdate();
}

void AudioManager::StartScheduledSources()
{
    if (m_FMODSystem == nullptr)
        return;
    // Read once for the whole pass, so sources scheduled relative to now with the same time share
    // one start tick and begin together.
    const uint64_t now = GetDSPClock();
    {
        SafeListIterator<ListNode<AudioSource>> scheduled(m_ScheduledSources);
        while (ListNode<AudioSource>* node = scheduled.Next())
        {
            AudioSource* source = node->GetData();
            // A time of exactly 0 sets no delay; the source just becomes active.
            const double time = source->m_ScheduledTime;
            if (time != 0.0)
            {
                // At 48000, a time of 2.0 with 24000 paused ticks starts at 96000 + 24000 =
                // 120000; a time of -0.5 with the clock at 1000000 starts at 1024000. If the query
                // fails the rate stays 0 and the start is the paused ticks or the present clock
                // alone.
                int rate = 0;
                FMOD_REPORT_IF_FAILED(kAudioManagerFile,
                                      m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
                                      "m_FMODSystem->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
                // Positive: on the clock that stands still while paused; negative: from now.
                const uint64_t start = time > 0.0 ? SaturatingAdd(SecondsToTicks(time, rate), m_PausedTicks)
                                                  : SaturatingAdd(SecondsToTicks(-time, rate), now);
                // The kit takes the 64-bit tick as two 32-bit halves, high half first: 4294967301
                // is passed as 1 and 5.
                if (!source->m_Channel.IsNull())
                    FMOD_REPORT_IF_FAILED(kAudioManagerFile,
                                          source->m_Channel->setDelay(soundkit::kDelayTypeDspClockStart, (unsigned int)(start >> 32),
                                                                      (unsigned int)start),
                                          "source->m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, hi, lo)");
                source->m_HasScheduledStartDelay = true;
            }
            // Joins the active list through m_Node, while m_ScheduledNode still holds its place in
            // the list being walked. From here on Update, FixedUpdate and UpdatePauseState reach
            // the source.
            m_Sources.push_back(source->m_Node);
            // The 3D values are set before the pause state is applied, so a channel released from
            // pause already has them.
            source->Update3DAllChannels();
            source->UpdatePauseState();
        }
    }
    // Sources scheduled by those calls wait no longer either.
    m_ScheduledSources.clear();
}

// [SECTION] Registries
void AudioManager::AddActiveSource(AudioSource* source)
{
    m_Sources.push_back(source->m_Node);
}

void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    // Leaving the queue first lets a source that is already waiting be scheduled again: it moves
    // to the end with the new time instead of being linked twice. Its place in the active list is
    // untouched.
    source->m_ScheduledNode.RemoveFromList();
    source->m_ScheduledTime = time;
    m_ScheduledSources.push_back(source->m_ScheduledNode);
}

void AudioManager::UnscheduleSource(AudioSource* source)
{
    // Leaving the queue is all that is needed; the stored time is not cleared and is overwritten
    // by the next ScheduleSource.
    source->m_ScheduledNode.RemoveFromList();
}

void AudioManager::RemoveSource(AudioSource* source)
{
    // The two nodes are independent: a source that is active may also be waiting for a new
    // scheduled start, so both must be unlinked before it goes away.
    source->m_Node.RemoveFromList();
    source->m_ScheduledNode.RemoveFromList();
}

void AudioManager::AddListener(AudioListener* listener)
{
    m_Listeners.push_back(listener->m_Node);
}

void AudioManager::RemoveListener(AudioListener* listener)
{
    listener->m_Node.RemoveFromList();
}

AudioListener* AudioManager::GetFirstListener() const
{
    // AddListener appends, so the front is the one that has been in the list longest; when it
    // leaves, the next in line takes over.
    const ListNode<AudioListener>* node = m_Listeners.front();
    return node != nullptr ? node->GetData() : nullptr;
}

void AudioManager::AddReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.push_back(zone->m_Node);
}

void AudioManager::RemoveReverbZone(AudioReverbZone* zone)
{
    zone->m_Node.RemoveFromList();
}

AudioEffectHandle* AudioManager::GetSpatializerPlugin()
{
    // Returns before collecting, so a project without a spatializer does not pay for searching the
    // effect registry.
    if (m_SpatializerPlugin.empty())
        return nullptr;
    dynamic_array<AudioEffectHandle*> spatializers(kMemTempAlloc);
    CollectSpatializerEffects(spatializers);
    // The comparison is case-sensitive, so a name that differs just in capitals finds nothing. The
    // temporary array holds pointers and the caller must not delete the one it gets.
    for (AudioEffectHandle* handle : spatializers)
        if (strcmp(handle->GetDefinition().name, m_SpatializerPlugin.c_str()) == 0)
            return handle;
    return nullptr;
}

// [SECTION] Pause and clock
void AudioManager::SetListenerPause(bool pause)
{
    // An unchanged flag skips the walk over the active sources.
    if (m_ListenerPaused == pause)
        return;
    // Set before UpdatePauseState, which reads both flags.
    m_ListenerPaused = pause;
    UpdatePauseState();
}

void AudioManager::SetApplicationPause(bool pause)
{
    if (m_ApplicationPaused == pause)
        return;
    m_ApplicationPaused = pause;
    UpdatePauseState();
}

bool AudioManager::IsPausedFor(bool ignoresListenerPause) const
{
    // The application pause stops every source. With the listener pause alone, a source that
    // ignores it answers false and plays on.
    return m_ApplicationPaused || (m_ListenerPaused && !ignoresListenerPause);
}

void AudioManager::UpdatePauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t now = GetDSPClock();
    const bool paused = m_ListenerPaused || m_ApplicationPaused;
    // The interval opens with the first flag and closes when both are clear, so overlapping pauses
    // count once. Listener pause at 1000, application pause at 3000, listener resumed at 5000,
    // application resumed at 6000: the total grows by 6000 - 1000 = 5000.
    if (paused && m_PauseStartClock == 0)
        m_PauseStartClock = now;
    else if (!paused && m_PauseStartClock != 0)
    {
        m_PausedTicks += now - m_PauseStartClock;
        m_PauseStartClock = 0;
    }
    // Runs even when the combined state did not change: an application pause on top of a listener
    // pause still has to stop the sources that ignore the listener pause.
    SafeListIterator<ListNode<AudioSource>> sources(m_Sources);
    while (ListNode<AudioSource>* node = sources.Next())
        node->GetData()->UpdatePauseState();
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned int high = 0, low = 0;
    // A failed query answers 0, the same as no system, so callers cannot tell the two apart.
    if (FMOD_REPORT_IF_FAILED(kAudioManagerFile, m_FMODSystem->getDSPClock(&high, &low), "m_FMODSystem->getDSPClock(&hi, &lo)") !=
        soundkit::kOk)
        return 0;
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    return ((uint64_t)high << 32) | low;
}

// [SECTION] Mixers
void AudioManager::UpdateMixer(AudioMixer* mixer, float delta)
{
    if (m_DisableAudio || mixer == nullptr)
        return;
    // GetConstant and GetRuntime are dereferenced below, so the mixer must have its runtime by
    // then.
    if (!mixer->EnsureRuntimeOrReport())
        return;
    // 10^(dB / 10) through the fast power of two.
    const float threshold =
        mixer->m_EnableSuspend ? FastExp2(fmaxf(kLog2Of10 * (mixer->m_SuspendThreshold * 0.1f), kMinExponent)) : 0.0f;
    // The threshold is linear here: a suspend threshold of -80 dB gives an exponent near -26.6 and
    // a ratio of about 0.00000001.
    audiomixer::AudioMixerRuntime::Update(*mixer->GetConstant(), *mixer->GetRuntime(), m_FMODSystem, delta, threshold);
}

void AudioManager::RouteMixerOutput(AudioMixer* mixer)
{
    if (m_DisableAudio || mixer == nullptr)
        return;
    if (!mixer->EnsureRuntimeOrReport())
        return;
    // The fallback destination. It stands when the mixer has no output group, when the group's
    // channel group cannot be found, and when the outputs form a loop.
    soundkit::ChannelGroup* target = m_ChannelGroup_FX_UseVol;
    if (AudioMixerGroup* group = mixer->m_OutputGroup)
    {
        AudioMixer* owner = group->m_AudioMixer;
        soundkit::ChannelGroup* found = nullptr;
        // Connecting a loop would feed a mix back into itself, so a looping mixer is not looked
        // up. It goes to the fallback without the error below.
        if (owner != nullptr && !mixer->OutputChainLoops())
            found = owner->FindGroupChannelGroup(group->m_GroupID);
        if (found != nullptr)
            target = found;
        else if (!mixer->OutputChainLoops())
            ErrorString(Format("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", mixer->GetName()).c_str());
    }
    audiomixer::AudioMixerRuntime::ConnectOutput(*mixer->GetRuntime(), target);
    // Sources that play into this mixer's groups depend on its runtime, which may have just been
    // made, so they are routed again after the output is connected. Other sources are left alone.
    SafeListIterator<ListNode<AudioSource>> sources(m_Sources);
    while (ListNode<AudioSource>* node = sources.Next())
    {
        AudioSource* source = node->GetData();
        const AudioMixerGroup* output = source->m_OutputAudioMixerGroup;
        if (output != nullptr && output->m_AudioMixer.GetInstanceID() == mixer->GetInstanceID())
            source->RouteChannelGroups();
    }
}

void AudioManager::DetachMixer(AudioMixer* mixer)
{
    if (mixer == nullptr)
        return;
    // Every mixer reached once, so a loop of outputs ends.
    std::vector<AudioMixer*> pending{mixer};
    // Mixers already handled. With two mixers feeding each other, the first is detached and queues
    // the second, the second queues the first again, and this list makes that entry be skipped.
    std::vector<AudioMixer*> detached;
    while (!pending.empty())
    {
        AudioMixer* next = pending.back();
        pending.pop_back();
        // A mixer can be queued more than once, so the test is made when it is taken out rather
        // than when it is put in.
        if (std::find(detached.begin(), detached.end(), next) != detached.end())
            continue;
        detached.push_back(next);
        next->FreeConstant();
        // Looks for mixers whose output group belongs to the one just detached, and queues them.
        // Their own feeders are found when their turn comes, which covers chains of any length.
        SafeListIterator<ListNode<AudioMixer>> mixers(m_Mixers);
        while (ListNode<AudioMixer>* node = mixers.Next())
        {
            const AudioMixerGroup* output = node->GetData()->m_OutputGroup;
            if (output != nullptr && output->m_AudioMixer.GetInstanceID() == next->GetInstanceID())
                pending.push_back(node->GetData());
        }
    }
}

void AudioManager::ReleaseMixerRuntime(AudioMixer* mixer)
{
    // Because the constant stays, EnsureRuntimeOrReport can build a new runtime at the next update
    // or routing.
    if (mixer != nullptr)
        mixer->DestroyRuntime();
}

void AudioManager::AddMixer(AudioMixer* mixer)
{
    // Adding a mixer that is already listed moves it to the front instead of linking its node
    // twice. Update then reaches the mixer added last before the older ones.
    mixer->m_Node.RemoveFromList();
    m_Mixers.push_front(mixer->m_Node);
}
