#pragma once
// AudioManager (class 11, game-manager slot 3): the project's audio settings and the owner of
// the sound system. It holds the settings (volume, rolloff and doppler factors, speaker
// mode, rate, DSP buffer, voice counts, the spatializer's name, the switch that disables
// audio, effect virtualisation), the kit system with its master group, the four engine
// channel groups and the clock-counting master unit, and the lists through which the audio
// components reach each other. Once per frame the audio module calls Update.
//
// Where to look
//   [SECTION] Settings         the serialized fields, their defaults and ranges
//   [SECTION] Sound system     set-up, output, close and restart (AudioManagerSetup.cpp)
//   [SECTION] Devices          output drivers by identifier and the recording device
//   [SECTION] Output choice    devices, the null output or a WAV file, for the whole program
//   [SECTION] Microphone       recording devices and recording into clips (AudioManagerMicrophone.cpp)
//   [SECTION] Script samples   the arrays shared by script clips and script filters
//   [SECTION] Registries       sources, scheduled sources, listeners, reverb zones; plug-in effects
//   [SECTION] Pause and clock  the two pause flags and the pause-free DSP clock
//   [SECTION] Mixers           the mixer operations the manager carries
//
// Every operation that needs the kit returns at once (0, false or null) without a system;
// with m_DisableAudio set none is ever started. A kit call that fails inside an operation
// is logged as "Runtime/Audio/AudioManager(<line>) : Error executing <call> (<text>)" and the
// operation goes on; a failed set-up step logs its message followed by the kit's text and
// stops the set-up. Main thread only, apart from the master unit's process callback (the
// kit's mixer thread), which touches only the effect host record, and the script sample
// buffers, which the kit's threads reach under their locks.

#include <atomic>
#include <map>
#include <stddef.h>
#include <stdint.h>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class AudioClip;
class AudioEffectHandle;
class AudioListener;
class AudioMixer;
class AudioReverbZone;
class AudioSource;
class ScriptSampleBuffers;
class SoundManager;

// [SECTION] The effect host record
// One record for the process, read by the effect units on the mixer thread: the clock
// counts every frame the master unit processed (a relaxed atomic: one writer, readers that
// only need a recent value), the flags and rate are refreshed by every update, the buffer
// length is read at start-up.
struct EffectHostRecord
{
    enum Flags : uint32_t
    {
        kFlagUpdated = 1u << 0,       // set by every manager update
        kFlagPlayerPaused = 1u << 1,  // the player is paused
    };
    std::atomic<uint64_t> dspClock;
    std::atomic<uint32_t> flags;
    std::atomic<int32_t> sampleRate;
    std::atomic<uint32_t> dspBufferLength;
};
EffectHostRecord& GetEffectHostRecord();

class AudioManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(AudioManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 11 };
    AudioManager(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object overrides
    // Unlinks every list, closes and releases the system, then the manager's clean-up.
    void CleanupBeforeDestroy() override;
    // Starts the sound system, or restarts it when the output settings changed, then
    // applies volume and 3D settings. Nothing while audio is disabled.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // [SECTION] Settings
    enum Limits : int32_t
    {
        kMinSpeakerMode = soundkit::kSpeakerModeMono,
        kMaxSpeakerMode = soundkit::kSpeakerModeMatrix5Point1,  // kept even above the driver's own mode
        kMaxSampleRate = 96000,
        kMaxDSPBufferSize = 8192,
        kMinVoiceCount = 1,
        kMaxVirtualVoiceCount = 4095,
        kMaxRealVoiceCount = 255,
    };
    static constexpr float kMaxVolume = 1.0f;
    static constexpr float kMaxRolloffScale = 10.0f;
    static constexpr float kMaxDopplerFactor = 10.0f;

    float GetVolume() const { return m_Volume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int32_t GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
    int32_t GetSampleRate() const { return m_SampleRate; }
    int32_t GetDSPBufferSize() const { return m_DSPBufferSize; }
    int32_t GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    int32_t GetRealVoiceCount() const { return m_RealVoiceCount; }
    const core::string& GetSpatializerPluginName() const { return m_SpatializerPlugin; }
    bool HasSpatializerPlugin() const { return !m_SpatializerPlugin.empty(); }
    // The first spatializer of the effect registry (brought up to date) with exactly the
    // settings' name; null when none is named or none has it.
    AudioEffectHandle* GetSpatializerPlugin();
    // The plug-in effect registry (AudioEffect.h keeps it up to date).
    dynamic_array<AudioEffectHandle*>& GetNativeEffects() { return m_NativeEffects; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }

    // [SECTION] The kit
    soundkit::System* GetFMODSystem() const { return m_FMODSystem; }
    soundkit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    soundkit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    soundkit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    soundkit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    soundkit::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    soundkit::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }

    // [SECTION] Sound system (AudioManagerSetup.cpp)
    // Creates (once) and configures the system, its groups and the master unit; true when
    // every step succeeded. A failed output start releases the system and disables audio.
    bool OpenSoundSystem();
    // Output driver, speaker mode, buffers, format, voices and the kit's init.
    bool OpenOutput();
    // Releases everything that hangs off the system and closes it; the system object stays.
    void CloseSoundSystem();
    // Close, open again, rebuild the audio objects, then the configuration-changed
    // notification.
    void RestartSoundSystem();
    // Moves the kit's global reverb unit under the master group's chain.
    void RerouteGlobalReverb();
    // Delivers a pending configuration-changed notification: the engine's array, then the
    // managed AudioSettings.InvokeOnAudioConfigurationChanged, at most two deep.
    void NotifyConfigurationChanged();
    // True for kOk; otherwise logs message followed by the kit's text (also kept as the last
    // error text) and answers false.
    bool CheckFMODResult(soundkit::Result result, const char* message);
    const core::string& GetLastErrorText() const { return m_LastErrorText; }
    soundkit::Result GetLastErrorResult() const { return m_LastErrorResult; }
    // A sound that could not be opened (a download): its result and the kit's text for it.
    void SetLastSoundError(soundkit::Result result);
    // The kit calls it from System::update.
    static soundkit::Result SystemCallback(soundkit::System* system, soundkit::SystemCallbackType type, void* commandData1,
                                           void* commandData2);

    // [SECTION] Devices
    // Makes the output driver with this identifier current (null or all zero: driver 0 and
    // no stored identifier); true when it is current afterwards.
    bool SelectOutputDriver(const soundkit::Guid* guid);
    // The preferred recording device; null stores none.
    void SetRecordDeviceGUID(const soundkit::Guid* guid);
    const soundkit::Guid& GetRecordDeviceGUID() const { return m_RecordDeviceGUID; }
    const soundkit::Guid& GetOutputDeviceGUID() const { return m_OutputDeviceGUID; }
    int32_t GetOutputDriverCount();
    // The output the mix goes to: kOutputTypeAlsa while a device plays it, else the null
    // output (kOutputTypeNoSound, also without a system).
    soundkit::OutputType GetActiveOutput();

    // [SECTION] Output choice
    // Where the program's mix goes, chosen before the sound system starts (the client, from
    // its settings and command line): with device outputs on, the output driver's device
    // when it opens (auto-detect); otherwise the null output, its mix also written to the
    // WAV file at wavPath when one is named (16-bit; the file holds the mix since the sound
    // system last started). Without a call: the null output alone, so tests and tools stay
    // silent.
    static void SetOutputChoice(bool deviceOutputs, const char* wavPath);
    static const char* GetOutputWavPath();

    // [SECTION] Microphone (AudioManagerMicrophone.cpp)
    // Device indices are the kit's record-driver indices. Everything answers 0, false, an
    // empty list or nothing without a system.
    // Lists the devices anew: a name met before gets " 1", " 2", ... until it is unique.
    std::vector<core::string> GetRecordDevices();
    // The listed device of that name; else the one with the preferred recording device's
    // identifier; else 0. -1 when there are no recording devices.
    int32_t GetRecordDeviceIndex(const core::string& name);
    // A new clip "Microphone" of one channel, lengthSec × frequency frames, that the device
    // records into; its instance ID, or 0 when nothing could be started.
    int32_t StartRecording(int32_t device, bool loop, int32_t lengthSec, int32_t frequency);
    bool EndRecording(int32_t device);
    bool IsRecording(int32_t device);
    // Where the device writes next, in frames of its clip.
    uint32_t GetRecordPosition(int32_t device);
    void GetRecordDeviceCaps(int32_t device, int32_t* minFrequency, int32_t* maxFrequency);
    // "<message>. result=<number> (<kit text>)" as an error.
    void LogRecordError(const char* message, soundkit::Result result);

    // [SECTION] Script samples
    // Made on first use, with the arrays for the running system.
    ScriptSampleBuffers* GetScriptSampleBuffers();
    // The shared arrays again (the managed classes were loaded anew); nothing while audio is
    // disabled.
    static void RecreateScriptSampleBuffers();

    // [SECTION] The frame
    // Scheduled starts, the components' frame hooks, the kit's update, a pending restart and
    // notification. Nothing without a system.
    void Update();
    // The listeners' and sources' fixed-step hooks. Nothing without a system.
    void FixedUpdate();
    void StartScheduledSources();

    // [SECTION] Registries
    void AddActiveSource(AudioSource* source);
    // Stores the time in the source (see AudioSource::m_ScheduledTime) and queues it last.
    void ScheduleSource(AudioSource* source, double time);
    void UnscheduleSource(AudioSource* source);
    // Out of both source lists.
    void RemoveSource(AudioSource* source);
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    // The listener enabled first, or null; sources hear through it.
    AudioListener* GetFirstListener() const;
    void AddReverbZone(AudioReverbZone* zone);
    void RemoveReverbZone(AudioReverbZone* zone);

    // [SECTION] Pause and clock
    void SetListenerPause(bool pause);
    void SetApplicationPause(bool pause);
    bool GetListenerPause() const { return m_ListenerPaused; }
    bool GetApplicationPause() const { return m_ApplicationPaused; }
    // Whether a source (that ignores the listener pause or not) is paused now.
    bool IsPausedFor(bool ignoresListenerPause) const;
    // After either pause flag changed: the pause-free clock's bookkeeping, then every
    // active source applies its pause state.
    void UpdatePauseState();
    // The kit's DSP clock; 0 without a system.
    uint64_t GetDSPClock() const;
    // DSP clock ticks spent in pause so far.
    uint64_t GetPausedTicks() const { return m_PausedTicks; }

    // [SECTION] Mixers
    // UpdateMixer and RouteMixerOutput make the mixer's runtime when it has none and log
    // "Mixer is not initialized" when it cannot be made; with audio disabled they do nothing.
    // Advances the runtime; the suspend threshold is m_SuspendThreshold as a power ratio
    // (0 with suspend off).
    void UpdateMixer(AudioMixer* mixer, float delta);
    // The master under the output mixer group's channel group (FX_UseVol for the device
    // output, and with "Invalid AudioMixerGroup output for mixer: %s, routing directly to
    // device output." when that group has none), then the mixer's sources route again.
    void RouteMixerOutput(AudioMixer* mixer);
    // The mixer's runtime and constant go, and so do those of every mixer feeding it,
    // however far up.
    void DetachMixer(AudioMixer* mixer);
    // The runtime only (the sound system closes); the constant stays.
    void ReleaseMixerRuntime(AudioMixer* mixer);
    // At the front of the mixers (leaving the list first when in it).
    void AddMixer(AudioMixer* mixer);
    const List<ListNode<AudioMixer>>& GetMixers() const { return m_Mixers; }

protected:
    ~AudioManager() override;

private:
    // The configuration the kit runs with (speaker mode: what was asked of the kit, which
    // may be the driver's lower mode; after the set-up the settings as they were).
    struct AppliedConfiguration
    {
        int32_t speakerMode;
        int32_t sampleRate;
        int32_t dspBufferSize;
        int32_t virtualVoiceCount;
        int32_t realVoiceCount;
        bool virtualizeEffects;
    };
    // The session record handed to the kit's init (the kit keeps the pointer).
    struct SessionData
    {
        int32_t category;  // kSessionCategory...
        uint8_t forceSpeakerOutput;
        uint8_t mixWithOthers;
    };

    void SetDefaultSettings();
    void TakeSettingsAsApplied();
    bool OutputSettingsChanged() const;
    // SelectOutputDriver, with the result of the kit call that failed (kOk when none did).
    bool SelectOutputDriver(const soundkit::Guid* guid, soundkit::Result& failure);
    bool CreateMasterDSP();
    // The recording sound of a clip: one channel in the sample format the device's caps name.
    SoundHandle::Instance* CreateRecordSound(int32_t device, int32_t lengthSec, int32_t frequency, AudioClip* clip);
    bool CreateChannelGroups();
    void ApplyVolumeAndSettings();

    // Settings, in their serialized order.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    core::string m_SpatializerPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;

    // Runtime state.
    float m_AppliedVolume;
    bool m_ListenerPaused;
    bool m_ApplicationPaused;
    List<ListNode<AudioSource>> m_Sources;
    List<ListNode<AudioListener>> m_Listeners;
    List<ListNode<AudioSource>> m_ScheduledSources;
    List<ListNode<AudioReverbZone>> m_ReverbZones;
    List<ListNode<AudioMixer>> m_Mixers;
    soundkit::System* m_FMODSystem;
    soundkit::ChannelGroup* m_ChannelGroup_FMODMaster;
    soundkit::ChannelGroup* m_ChannelGroup_FX_IgnoreVol;
    soundkit::ChannelGroup* m_ChannelGroup_FX_UseVol;
    soundkit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol;
    soundkit::ChannelGroup* m_ChannelGroup_NoFX_UseVol;
    soundkit::Caps m_DriverCaps;
    int32_t m_ControlPanelSpeakerMode;
    AppliedConfiguration m_Applied;
    SessionData m_SessionData;
    core::string m_LastErrorText;
    uint64_t m_PausedTicks;
    uint64_t m_PauseStartClock;  // 0: not paused
    uint32_t m_DefaultDSPBufferLength;
    SoundManager* m_SoundManager;
    bool m_ConfigurationChanged;
    bool m_DeviceWasChanged;
    bool m_ResetRequested;
    int32_t m_ConfigurationCallbackDepth;
    soundkit::DSP* m_MasterDSP;
    dynamic_array<AudioEffectHandle*> m_NativeEffects;  // owned
    soundkit::Guid m_RecordDeviceGUID;  // all zero: none
    soundkit::Guid m_OutputDeviceGUID;  // all zero: the default driver
    std::atomic<ScriptSampleBuffers*> m_ScriptSampleBuffers;  // made on first use, from any thread
    Mutex m_ScriptSampleBuffersLock;
    std::map<core::string, int32_t> m_MicrophoneDevices;  // name -> record-driver index
    soundkit::Result m_LastErrorResult;
};

// The manager of slot 3, for callers that know it exists.
AudioManager& GetAudioManager();
// Null while none is loaded.
AudioManager* GetAudioManagerIfExists();
