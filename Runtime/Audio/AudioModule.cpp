/*
 * Connects the player loop and the callers of IAudio to the audio manager, the sound layer and the
 * video textures. The loop calls three free functions, which look up the published interface and
 * pass the call on. Methods that need the manager look it up on each call, and do nothing or
 * return a fallback value when there is none. CreateAudioModule has to run before the hooks have
 * any effect, and DestroyAudioModule undoes its work.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/VideoTextureList.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/DownloadByteSource.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace
{
    const char kAudioModuleFile[] = "Runtime/Audio/AudioModule";

    // Owned here: set by CreateAudioModule, deleted and set back to null by DestroyAudioModule.
    // Null means that no module exists, and both functions test for it.
    constinit AudioModule* s_AudioModule = nullptr;

    // Does no work, but its address is the key by which RegisterAudioModule sees that the hooks
    // are already in.
    void LoadAudioModule() {}

    void AudioFixedUpdateHook()
    {
        // Fixed steps are skipped while the world is not playing; AudioUpdateHook has no such test
        // and runs regardless.
        if (!IsWorldPlayingThisFrame())
            return;
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
    }

    void AudioUpdateHook()
    {
        if (IAudio* audio = GetIAudio())
            audio->Update();
    }

    void AudioVideoTextureHook()
    {
        // The order matters: the device is fetched only once it is known to exist, and its state
        // is asked last.
        if (!IsFrameRenderingEnabled() || !IsGraphicsDeviceCreated() || !GetGraphicsDevice().IsValidState())
            return;
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
    }
}

// [SECTION] Pause and the frame
void AudioModule::SetListenerPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetListenerPause(pause);
}

void AudioModule::SetApplicationPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetApplicationPause(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerIfExists();
    // The sound layer is reached through the manager, so without a manager neither of the two is
    // updated.
    if (manager == nullptr)
        return;
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

// [SECTION] Video textures
void AudioModule::StopVideoTextures() { VideoTextureList::StopAll(); }
void AudioModule::UpdateVideoTextures() { VideoTextureList::UpdateAll(); }
void AudioModule::PauseVideoTextures() { VideoTextureList::PauseAll(); }
void AudioModule::FirstVideoTextureNotification() { VideoTextureList::NotifyAllFirst(); }
void AudioModule::SecondVideoTextureNotification() { VideoTextureList::NotifyAllSecond(); }

// [SECTION] Downloaded clips and script filters
AudioClip* AudioModule::CreateAudioClipFromStream(DownloadByteSource* source, const char* url, bool stream, bool compressed,
                                                  int audioType)
{
    AudioClip* clip = AudioClip::Construct();
    if (clip != nullptr)
    {
        clip->Reset();
        // Success returns before the release below, so the source's reference is dropped here only
        // when construction or initialisation failed.
        if (clip->InitFromDownload(source, url, false, stream, compressed, audioType))
            return clip;
        DeleteObjectInternal(clip);
    }
    ReleaseDownloadSource(source);
    return nullptr;
}

// The leading :: picks the free function; without it the method would call itself without end.
bool AudioModule::IsStreamableURL(const char* url) { return ::IsStreamableURL(url); }
soundkit::DSP* AudioModule::GetOrCreateFilterDSP(AudioCustomFilter* filter) { return filter != nullptr ? filter->GetOrCreateDSP() : nullptr; }

AudioCustomFilter* AudioModule::CreateCustomFilter(ManagedBehaviour* behaviour)
{
    // A filter calls its owner from every block: none without one.
    return behaviour != nullptr ? MORVA_NEW(AudioCustomFilter, kMemDefault)(behaviour) : nullptr;
}

void AudioModule::DestroyCustomFilter(AudioCustomFilter* filter)
{
    // The label has to match the one CreateCustomFilter allocates with.
    if (filter != nullptr)
        MORVA_DELETE(filter, kMemDefault);
}

// Only reads the filter's DSP, where GetOrCreateFilterDSP may make one; both give null for a null
// filter.
soundkit::DSP* AudioModule::GetFilterDSP(AudioCustomFilter* filter) { return filter != nullptr ? filter->GetDSP() : nullptr; }

void AudioModule::SetDSPBypass(soundkit::DSP* dsp, bool bypass)
{
    // A failure is reported and not returned, so the caller cannot tell that the bypass did not
    // change.
    if (dsp != nullptr)
        FMOD_REPORT_IF_FAILED(kAudioModuleFile, dsp->setBypass(bypass), "dsp->setBypass(bypass)");
}

// [SECTION] Settings and devices
void AudioModule::ApplySettings(int mode)
{
    // Settings are applied by running the manager's own after-load step again with the given mode.
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AwakeAfterLoad(mode);
}

bool AudioModule::SelectOutputDriver(const soundkit::Guid* guid)
{
    AudioManager* manager = GetAudioManagerIfExists();
    // False covers both a missing manager and a driver that the manager did not select.
    return manager != nullptr && manager->SelectOutputDriver(guid);
}

void AudioModule::SetRecordDeviceGUID(const soundkit::Guid* guid)
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->SetRecordDeviceGUID(guid);
}

int32_t AudioModule::GetOutputDriverCount()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetOutputDriverCount() : 0;
}

bool AudioModule::IsAudioDisabled() const
{
    const AudioManager* manager = GetAudioManagerIfExists();
    // A missing manager counts as disabled audio, so callers need no separate test for it.
    return manager == nullptr || manager->IsAudioDisabled();
}

// [SECTION] Life cycle
void RegisterAudioModule(GlobalCallbacks& callbacks)
{
    // The three hooks are registered together, so finding the first one is enough to skip them
    // all.
    if (callbacks.loadModules.IsRegistered(&LoadAudioModule))
        return;
    callbacks.loadModules.Register(&LoadAudioModule);
    callbacks.initializeModules.Register(&CreateAudioModule);
    callbacks.cleanupModules.Register(&DestroyAudioModule);
}

void CreateAudioModule()
{
    if (s_AudioModule != nullptr)
        return;
    s_AudioModule = MORVA_NEW(AudioModule, kMemAudio)();
    // Published before the slots are filled, so a hook that runs finds the interface in place.
    SetIAudio(s_AudioModule);
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kAudioFixedUpdateSlot] = &AudioFixedUpdateHook;
    table.slots[kAudioUpdateSlot] = &AudioUpdateHook;
    table.slots[kAudioVideoTextureSlot] = &AudioVideoTextureHook;
}

void DestroyAudioModule()
{
    if (s_AudioModule == nullptr)
        return;
    // Taken down from the outside in: first the slots, then the published pointer, then the
    // object. Deleting earlier would leave GetIAudio handing out a freed module.
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kAudioFixedUpdateSlot] = nullptr;
    table.slots[kAudioUpdateSlot] = nullptr;
    table.slots[kAudioVideoTextureSlot] = nullptr;
    SetIAudio(nullptr);
    MORVA_DELETE(s_AudioModule, kMemAudio);
    // Lets a later CreateAudioModule build a new module and makes a second destruction do nothing.
    s_AudioModule = nullptr;
}
