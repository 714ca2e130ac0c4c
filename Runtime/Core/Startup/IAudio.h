#pragma once
// [SECTION] What other modules ask of the audio module (GetIAudio; null while it is absent).
// The player's pause and quit handling, the player loop, scene loading, script components
// with audio filters and the VR device reach audio only through this interface; callers
// test GetIAudio for null and skip audio work without it. The operations keep this slot
// order. Main thread only.

#include <stdint.h>

class AudioClip;            // the sound asset
class AudioCustomFilter;    // a script component's audio filter
class DownloadByteSource;   // the bytes of a download, as they arrive
class ManagedBehaviour;     // a script component
namespace soundkit
{
class DSP;
struct Guid;
}

class IAudio
{
public:
    // [SECTION] Pause and the frame
    virtual void SetListenerPause(bool pause) = 0;
    // Whenever the player's pause state changes.
    virtual void SetApplicationPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;

    // [SECTION] Video textures
    // At application quit: every video texture stops.
    virtual void StopVideoTextures() = 0;
    // Once per frame before rendering.
    virtual void UpdateVideoTextures() = 0;
    // Before a scene load that replaces the loaded scenes unloads the old objects.
    virtual void PauseVideoTextures() = 0;
    // Each passes one of the textures' two notification hooks to every video texture.
    virtual void FirstVideoTextureNotification() = 0;
    virtual void SecondVideoTextureNotification() = 0;

    // [SECTION] Downloaded clips
    // A clip for a download (audio type 0: guessed from the URL), which takes the source's
    // reference; null on failure, when that reference has been dropped.
    virtual AudioClip* CreateAudioClipFromStream(DownloadByteSource* source, const char* url, bool stream, bool compressed,
                                                 int audioType) = 0;
    virtual bool IsStreamableURL(const char* url) = 0;

    // [SECTION] Script filters
    virtual soundkit::DSP* GetOrCreateFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateCustomFilter(ManagedBehaviour* behaviour) = 0;
    virtual void DestroyCustomFilter(AudioCustomFilter* filter) = 0;
    virtual soundkit::DSP* GetFilterDSP(AudioCustomFilter* filter) = 0;
    virtual void SetDSPBypass(soundkit::DSP* dsp, bool bypass) = 0;

    // [SECTION] Settings and devices
    // The audio settings' AwakeAfterLoad with this mode.
    virtual void ApplySettings(int mode) = 0;
    // Makes the output driver with this identifier current; null or all zero selects the
    // default driver. False without audio settings or when the driver cannot be selected.
    virtual bool SelectOutputDriver(const soundkit::Guid* guid) = 0;
    // The preferred recording device; null stores none.
    virtual void SetRecordDeviceGUID(const soundkit::Guid* guid) = 0;
    // 0 without audio settings.
    virtual int32_t GetOutputDriverCount() = 0;
    // True without audio settings or when the settings disable audio.
    virtual bool IsAudioDisabled() const = 0;

protected:
    // The module is freed as what it is, never through this interface.
    ~IAudio() = default;
};
