#pragma once
// A stand-in for the audio module in tests of its callers: every call is noted by its name
// in calls ("SetApplicationPause(true)", "StopVideoTextures" ...), the driver calls also
// keep the first byte of the identifier they were given (-1 for none), and the answers are
// fields a test sets. Install it with SetIAudio for the test's scope.

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/IAudio.h"

class RecordingAudio : public IAudio
{
public:
    void SetListenerPause(bool pause) override { Note(pause ? "SetListenerPause(true)" : "SetListenerPause(false)"); }
    void SetApplicationPause(bool pause) override { Note(pause ? "SetApplicationPause(true)" : "SetApplicationPause(false)"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void StopVideoTextures() override { Note("StopVideoTextures"); }
    void UpdateVideoTextures() override { Note("UpdateVideoTextures"); }
    void PauseVideoTextures() override { Note("PauseVideoTextures"); }
    void FirstVideoTextureNotification() override { Note("FirstVideoTextureNotification"); }
    void SecondVideoTextureNotification() override { Note("SecondVideoTextureNotification"); }
    AudioClip* CreateAudioClipFromStream(DownloadByteSource*, const char*, bool, bool, int) override
    {
        Note("CreateAudioClipFromStream");
        return nullptr;
    }
    bool IsStreamableURL(const char*) override { return false; }
    soundkit::DSP* GetOrCreateFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateCustomFilter(ManagedBehaviour*) override { return nullptr; }
    void DestroyCustomFilter(AudioCustomFilter*) override {}
    soundkit::DSP* GetFilterDSP(AudioCustomFilter*) override { return nullptr; }
    void SetDSPBypass(soundkit::DSP*, bool) override {}
    void ApplySettings(int) override { Note("ApplySettings"); }
    bool SelectOutputDriver(const soundkit::Guid* guid) override
    {
        outputs.push_back(FirstByte(guid));
        return outputResult;
    }
    void SetRecordDeviceGUID(const soundkit::Guid* guid) override { inputs.push_back(FirstByte(guid)); }
    int32_t GetOutputDriverCount() override { return 0; }
    bool IsAudioDisabled() const override { return audioDisabled; }

    std::vector<std::string> calls;
    std::vector<int> outputs;  // SelectOutputDriver's identifiers
    std::vector<int> inputs;   // SetRecordDeviceGUID's identifiers
    bool outputResult = true;
    bool audioDisabled = false;

private:
    void Note(const char* call) { calls.push_back(call); }
    static int FirstByte(const soundkit::Guid* guid)
    {
        if (guid == nullptr)
            return -1;
        uint8_t first = 0;
        memcpy(&first, static_cast<const void*>(guid), 1);
        return first;
    }
};
