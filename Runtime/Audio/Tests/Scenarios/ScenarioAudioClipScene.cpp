// An asset clip in the headless player's first scene: "level0" holds a preloaded AudioClip
// whose resource is a sound bank inside "sounds.resource" of the data folder (after bytes of
// something else). The scene's load opens the clip's sound on the loading thread and hands
// it to the sound layer when the clip wakes; a channel of the clip then plays, frame after
// frame of the player, its PCM into the kit's memory sink unchanged, and on from its start.
// The script sample buffers hold their shared arrays from the start.
//
// The kit's System::createSound is wrapped in this executable (the linker's --wrap, see
// CMakeLists.txt), so that the scenario sees which thread opened each sound.
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace scenario_audio_clip_scene
{
    constexpr char kResourceName[] = "sounds.resource";
    constexpr uint32_t kLeadingBytes = 100;  // the resource's bytes before the bank
    constexpr uint32_t kRate = 48000;
    constexpr uint32_t kClipFrames = 3000;

    // Sample k of the clip is (k + 1) * 8, minus 16384 past the middle: every frame tells
    // its index, and the sign changes once.
    int16_t ClipSample(uint32_t k) { return (int16_t)((k + 1) * 8 - (k >= kClipFrames / 2 ? 16384 : 0)); }

    std::vector<uint8_t> Bank()
    {
        std::vector<int16_t> samples(kClipFrames);
        for (uint32_t k = 0; k < kClipFrames; ++k)
            samples[k] = ClipSample(k);
        return soundbank::WriteBank({soundbank::PcmEntry(samples.data(), kClipFrames, 1, kRate)});
    }

    // [SECTION] Which thread opened the sounds
    std::atomic<int> s_OpenedOnMainThread{0};
    std::atomic<int> s_OpenedElsewhere{0};

    // [SECTION] The data folder
    void MakeLevelObjects(std::vector<Object*>& objects, void*)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateInstanceOfType(::TypeOf<AudioClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        clip->SetName("chime");
        clip->m_LoadType = SampleClip::kDecompressOnLoad;
        clip->m_Channels = 1;
        clip->m_Frequency = (int32_t)kRate;
        clip->m_BitsPerSample = 16;
        clip->m_Length = (float)kClipFrames / (float)kRate;
        clip->m_PreloadAudioData = true;
        clip->m_Resource.m_Source = kResourceName;
        clip->m_Resource.m_Offset = kLeadingBytes;
        clip->m_Resource.m_Size = Bank().size();
        objects.push_back(clip);
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        options.makeLevelObjects = &MakeLevelObjects;
        return options;
    }

    bool WriteResource(const std::string& bundle)
    {
        std::vector<uint8_t> bytes(kLeadingBytes, 0xEE);
        const std::vector<uint8_t> bank = Bank();
        bytes.insert(bytes.end(), bank.begin(), bank.end());
        const std::string path = bundle + "/Data/" + kResourceName;
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return fclose(file) == 0 && written;
    }

    AudioClip* FindClip()
    {
        dynamic_array<Object*> clips(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<AudioClip>(), clips);
        CHECK(clips.size() == 1);
        return clips.size() == 1 ? static_cast<AudioClip*>(clips[0]) : nullptr;
    }

    // [SECTION] The run
    void Play(const std::string& bundle, int argc, char** argv)
    {
        CHECK(WriteResource(bundle));
        soundkit::Test_RenderOnCallingThread(true);
        scenario::StartPlayer(bundle, argc, argv);

        AudioManager* audio = GetAudioManagerIfExists();
        CHECK(audio != nullptr && audio->GetFMODSystem() != nullptr);
        AudioClip* clip = FindClip();
        if (audio == nullptr || audio->GetFMODSystem() == nullptr || clip == nullptr)
            return;
        // Opened once, by the loading thread, and in the sound layer since the clip woke.
        CHECK(s_OpenedElsewhere.load() == 1);
        CHECK(s_OpenedOnMainThread.load() == 0);
        CHECK(!clip->m_Sound.IsNull());
        CHECK(clip->GetLoadState() == SoundHandle::kLoadStateLoaded);
        CHECK(clip->get_samples() == (int32_t)kClipFrames);

        // The shared arrays were made when the managed classes were loaded.
        {
            ScriptSampleBuffers* buffers = audio->GetScriptSampleBuffers();
            Mutex::AutoLock lock(buffers->GetPCMReaderLock());
            ScriptingArrayPtr shared = buffers->GetPCMReaderArray(ScriptSampleBuffers::kPCMReaderLength);
            CHECK(shared != nullptr && buffers->GetPCMReaderArray(ScriptSampleBuffers::kPCMReaderLength) == shared);
        }

        soundkit::System& system = *audio->GetFMODSystem();
        unsigned int block = 0;
        CHECK(system.getDSPBufferSize(&block, nullptr) == soundkit::kOk);
        CHECK(system.setMemorySink(block * 4) == soundkit::kOk);
        SoundChannel channel = clip->CreateChannel(true);
        CHECK(!channel.IsNull());
        if (channel.IsNull())
            return;
        CHECK(s_OpenedOnMainThread.load() == 0);
        // Played flat; an asset clip loops.
        CHECK(channel->set3DPanLevel(0.0f) == soundkit::kOk);
        channel->m_Paused = false;
        channel->UpdatePauseState();

        std::vector<float> frames((size_t)block * 2);
        uint32_t played = 0;
        const uint32_t blocks = (kClipFrames + block - 1) / block + 1;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            scenario::Frame();
            unsigned int read = 0;
            CHECK(system.renderBlocks(1) == soundkit::kOk);
            CHECK(system.readMemorySink(frames.data(), block, &read) == soundkit::kOk);
            CHECK(read == block);
            for (unsigned int k = 0; k < read; ++k, ++played)
            {
                const float expected = (float)ClipSample(played % kClipFrames) / 32768.0f;
                if (frames[(size_t)k * 2] != expected || frames[(size_t)k * 2 + 1] != expected)
                {
                    printf("frame %u: %a %a, expected %a\n", played, frames[(size_t)k * 2], frames[(size_t)k * 2 + 1], expected);
                    CHECK(false);
                    b = blocks;
                    break;
                }
            }
        }
        CHECK(played > kClipFrames);

        channel = SoundChannel();
        PlayerQuit();
        soundkit::Test_RenderOnCallingThread(false);
    }
}

// The kit's own createSound, and the one every call of this executable reaches.
extern "C" soundkit::Result __real__ZN8soundkit6System11createSoundEPKcjPNS_17CreateSoundExInfoEPPNS_5SoundE(
    soundkit::System* self, const char* nameOrData, soundkit::Mode mode, soundkit::CreateSoundExInfo* exinfo, soundkit::Sound** sound);
extern "C" soundkit::Result __wrap__ZN8soundkit6System11createSoundEPKcjPNS_17CreateSoundExInfoEPPNS_5SoundE(
    soundkit::System* self, const char* nameOrData, soundkit::Mode mode, soundkit::CreateSoundExInfo* exinfo, soundkit::Sound** sound)
{
    const bool byPath = nameOrData != nullptr && (mode & (soundkit::kOpenMemory | soundkit::kOpenUser)) == 0;
    if (byPath && strstr(nameOrData, scenario_audio_clip_scene::kResourceName) != nullptr)
    {
        if (Thread::CurrentThreadIsMainThread())
            scenario_audio_clip_scene::s_OpenedOnMainThread.fetch_add(1);
        else
            scenario_audio_clip_scene::s_OpenedElsewhere.fetch_add(1);
    }
    return __real__ZN8soundkit6System11createSoundEPKcjPNS_17CreateSoundExInfoEPPNS_5SoundE(self, nameOrData, mode, exinfo, sound);
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_audio_clip_scene", &scenario_audio_clip_scene::Options, &scenario_audio_clip_scene::Play,
                          "audio clip scene scenario passed"});
}
