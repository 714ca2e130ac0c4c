// The audio module in the headless player: a data folder whose global managers carry the
// audio settings at master volume 0.5 starts the player with the module published and its
// slots filled. A channel of the sound layer on the "FX_UseVol" group plays through a source
// the scenario adds; each frame the player's audio slot updates the settings (the source's
// frame hook runs) and the kit mixes one block on the scenario's thread into its memory
// sink, which must hold the ramp at half its values; a player pause silences it and the
// resume goes on where it stopped; a restart tells managed code without a lookup error; the
// quit stops the video textures, and the module is gone after it.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VideoTextureList.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

// A source the scenario plays its channel through: it counts its frame updates and pauses
// its main channel as the audio settings say.
class ScenarioAudioSource : public AudioSource
{
    MORVA_OBJECT_CLASS(ScenarioAudioSource, AudioSource)
public:
    ScenarioAudioSource(MemLabelIdentifier label, CreationMode mode) : AudioSource(label, mode) {}
    void UpdatePauseState() override
    {
        if (m_Channel.IsNull())
            return;
        m_Channel->m_Paused = GetAudioManager().IsPausedFor(false);
        m_Channel->UpdatePauseState();
    }
    void Update3DAllChannels() override {}
    void UpdateEffectsActive(bool) override {}
    void ReleaseChannelGroups() override {}
    void Update() override { ++updates; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    int updates = 0;
};

MORVA_ADD_CLASS_ROW(ScenarioAudioSource, "", 902310, 82, false);

namespace scenario_audio_player
{
    constexpr int kFrames = 6;
    constexpr float kMasterVolume = 0.5f;

    // A sample k of the ramp is (k + 1) * 4: every frame tells its index.
    float RampValue(unsigned int k) { return (float)((k + 1) * 4) / 32768.0f; }

    // [SECTION] The data folder: the audio settings' whole layout with the master volume set.
    struct AudioSettingsData
    {
        float volume = kMasterVolume;
        float rolloffScale = 1.0f;
        float dopplerFactor = 1.0f;
        int32_t speakerMode = 2;
        int32_t sampleRate = 0;
        int32_t dspBufferSize = 0;
        int32_t virtualVoices = 512;
        int32_t realVoices = 32;
        core::string spatializer;
        bool disableAudio = false;
        bool virtualizeEffects = true;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(volume, "m_Volume");
            transfer.Transfer(rolloffScale, "Rolloff Scale");
            transfer.Transfer(dopplerFactor, "Doppler Factor");
            transfer.Transfer(speakerMode, "Default Speaker Mode");
            transfer.Transfer(sampleRate, "m_SampleRate");
            transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
            transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
            transfer.Transfer(realVoices, "m_RealVoiceCount");
            transfer.Transfer(spatializer, "m_SpatializerPlugin");
            transfer.Align();
            transfer.Transfer(disableAudio, "m_DisableAudio");
            transfer.Transfer(virtualizeEffects, "m_VirtualizeEffects");
            transfer.Align();
        }
    };

    void SetAudioSettings(Object& manager, void*)
    {
        if (!manager.Is<AudioManager>())
            return;
        AudioSettingsData data;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteValueToMemory(data, bytes);
        if (!ReadObjectFromMemory(manager, bytes))
            printf("the audio settings could not be set\n");
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        options.setManagerFields = &SetAudioSettings;
        return options;
    }

    // [SECTION] What the scenario watches
    class ScenarioVideoTexture : public VideoTextureListEntry
    {
    public:
        ~ScenarioVideoTexture() override { VideoTextureList::Remove(*this); }
        void Update() override { ++updates; }
        void Stop() override
        {
            ++stops;
            VideoTextureListEntry::Stop();
        }
        int updates = 0;
        int stops = 0;
    };

    std::vector<std::string> s_Errors;
    void CollectErrors(const core::string& message, const core::string&, int logType, bool)
    {
        // Log types 0 error, 1 assert, 4 exception.
        if (logType == 0 || logType == 1 || logType == 4)
            s_Errors.push_back(message.c_str());
    }

    SoundHandle RampSound(SoundManager& manager, unsigned int frames)
    {
        std::vector<int16_t> samples(frames);
        for (unsigned int k = 0; k < frames; ++k)
            samples[k] = (int16_t)((k + 1) * 4);
        soundkit::CreateSoundExInfo exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.length = frames * (unsigned int)sizeof(int16_t);
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = 48000;
        exinfo.format = soundkit::kSoundFormatPcm16;
        SoundHandle::Instance* instance = nullptr;
        CreateSoundInstance(&instance, reinterpret_cast<const char*>(samples.data()),
                            soundkit::kOpenMemory | soundkit::kOpenRaw | soundkit::k2D, nullptr, 0, 0, &exinfo);
        if (instance == nullptr)
            return SoundHandle();
        return manager.IntegrateFMODSound(instance, StreamedResource(), 0, -1, SoundHandle::kLoadStateLoadingContainer);
    }

    // One frame of the player, then one block of the mix; the block's left side.
    std::vector<float> FrameAndBlock(soundkit::System& system, unsigned int block)
    {
        scenario::Frame();
        std::vector<float> left;
        if (system.renderBlocks(1) != soundkit::kOk)
            return left;
        std::vector<float> frames((size_t)block * 2);
        unsigned int read = 0;
        system.readMemorySink(frames.data(), block, &read);
        for (unsigned int k = 0; k < read; ++k)
            left.push_back(frames[(size_t)k * 2]);
        return left;
    }

    // [SECTION] The run
    void Play(const std::string& bundle, int argc, char** argv)
    {
        soundkit::Test_RenderOnCallingThread(true);
        GetEngineCallbacks().logCallbacks.Register(&CollectErrors);
        scenario::StartPlayer(bundle, argc, argv);

        CHECK(GetIAudio() != nullptr);
        PlayerLoopSlots& slots = GetPlayerLoopSlots();
        CHECK(slots.slots[kAudioFixedUpdateSlot] != nullptr && slots.slots[kAudioUpdateSlot] != nullptr &&
              slots.slots[kAudioVideoTextureSlot] != nullptr);
        AudioManager* audio = GetAudioManagerIfExists();
        CHECK(audio != nullptr);
        if (audio == nullptr || audio->GetFMODSystem() == nullptr || audio->GetSoundManager() == nullptr)
        {
            printf("the audio settings did not start the sound system\n");
            CHECK(false);
            return;
        }
        CHECK(audio->GetVolume() == kMasterVolume);
        soundkit::System& system = *audio->GetFMODSystem();
        unsigned int block = 0;
        CHECK(system.getDSPBufferSize(&block, nullptr) == soundkit::kOk);
        CHECK(system.setMemorySink(block * 4) == soundkit::kOk);

        ScenarioAudioSource* source = static_cast<ScenarioAudioSource*>(
            Object::CreateInstanceOfType(::TypeOf<ScenarioAudioSource>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SoundHandle sound = RampSound(*audio->GetSoundManager(), block * (kFrames + 4));
        source->m_Channel = sound.CreateChannel(true);
        CHECK(!source->m_Channel.IsNull());
        if (source->m_Channel.IsNull())
            return;
        source->m_Channel->setChannelGroup(audio->GetChannelGroup_FX_UseVolume());
        audio->AddActiveSource(source);
        source->UpdatePauseState();

        ScenarioVideoTexture texture;
        VideoTextureList::Add(texture);
        texture.Play();

        // The master volume halves the ramp; the settings update every frame.
        unsigned int played = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const std::vector<float> left = FrameAndBlock(system, block);
            CHECK(left.size() == block);
            for (unsigned int k = 0; k < left.size(); ++k, ++played)
            {
                if (left[k] != RampValue(played) * kMasterVolume)
                {
                    printf("frame %d, sample %u: %a, expected %a\n", frame, played, left[k], RampValue(played) * kMasterVolume);
                    CHECK(false);
                    break;
                }
            }
        }
        CHECK(source->updates == kFrames);
        CHECK(texture.updates == kFrames);
        CHECK((GetEffectHostRecord().flags.load() & EffectHostRecord::kFlagUpdated) != 0);

        // A player pause silences the channel; the resume goes on where it stopped.
        SetPlayerPause(kPlayerPaused, true);
        CHECK(audio->GetApplicationPause());
        for (int frame = 0; frame < 2; ++frame)
        {
            for (float sample : FrameAndBlock(system, block))
            {
                if (sample != 0.0f)
                {
                    printf("a paused block carries %a\n", sample);
                    CHECK(false);
                    break;
                }
            }
        }
        SetPlayerPause(kPlayerRunning, true);
        CHECK(!audio->GetApplicationPause());
        const std::vector<float> resumed = FrameAndBlock(system, block);
        CHECK(!resumed.empty() && resumed[0] == RampValue(played) * kMasterVolume);

        // A restart tells managed code; the managed method is found.
        source->m_Channel->Stop();
        sound.Release();
        audio->RemoveSource(source);
        s_Errors.clear();
        audio->RestartSoundSystem();
        CHECK(audio->GetSoundManager() != nullptr);
        for (const std::string& error : s_Errors)
            printf("error during the restart: %s\n", error.c_str());
        CHECK(s_Errors.empty());

        GetEngineCallbacks().logCallbacks.Unregister(&CollectErrors);
        PlayerQuit();
        CHECK(texture.stops == 1);
        CHECK(GetIAudio() == nullptr);
        CHECK(slots.slots[kAudioUpdateSlot] == nullptr);
        soundkit::Test_RenderOnCallingThread(false);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_audio_player", &scenario_audio_player::Options, &scenario_audio_player::Play,
                          "audio player scenario passed"});
}
