#pragma once
// The audio module: the one implementation of IAudio (Runtime/Core/Startup/IAudio.h), with no
// state of its own. Its operations forward to the audio settings (AudioManager.h), the clips
// (AudioClip.h), the script filters and the video texture list (VideoTextureList.h). The
// player registers the module's start-up hooks (RegisterAudioModule) with the other modules
// above the object model; creation publishes it (GetIAudio) and fills its three player-loop
// slots, destruction empties them and publishes null. Main thread only.

#include "Runtime/Core/Startup/IAudio.h"

struct GlobalCallbacks;

class AudioModule final : public IAudio
{
public:
    void SetListenerPause(bool pause) override;
    void SetApplicationPause(bool pause) override;
    void FixedUpdate() override;
    // The settings' update, then the sound layer's.
    void Update() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void FirstVideoTextureNotification() override;
    void SecondVideoTextureNotification() override;
    // A new clip over the download (AudioClip::InitFromDownload); a refused one is destroyed
    // and the source's reference dropped.
    AudioClip* CreateAudioClipFromStream(DownloadByteSource* source, const char* url, bool stream, bool compressed,
                                         int audioType) override;
    bool IsStreamableURL(const char* url) override;
    // Script filters (AudioCustomFilter.h), made in the general label.
    soundkit::DSP* GetOrCreateFilterDSP(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateCustomFilter(ManagedBehaviour* behaviour) override;
    void DestroyCustomFilter(AudioCustomFilter* filter) override;
    soundkit::DSP* GetFilterDSP(AudioCustomFilter* filter) override;
    void SetDSPBypass(soundkit::DSP* dsp, bool bypass) override;
    void ApplySettings(int mode) override;
    bool SelectOutputDriver(const soundkit::Guid* guid) override;
    void SetRecordDeviceGUID(const soundkit::Guid* guid) override;
    int32_t GetOutputDriverCount() override;
    bool IsAudioDisabled() const override;
};

// The player-loop slots the module fills.
enum AudioPlayerLoopSlot : int
{
    kAudioFixedUpdateSlot = 36,     // each fixed step, while the world plays
    kAudioUpdateSlot = 72,          // each frame
    kAudioVideoTextureSlot = 86,    // each rendered frame, with the device ready
};

// Once: the creation, load and destruction hooks; a second call adds nothing.
void RegisterAudioModule(GlobalCallbacks& callbacks);
void CreateAudioModule();
void DestroyAudioModule();
