#pragma once
// The audio tests' rig: a kit system on the deterministic output with a memory sink, a
// sound manager installed behind GetSoundManager on a clock that moves one second per
// reading, clips, a log recorder, and the kit fake.
//
// The kit fake (AudioKitFake.cpp) stands in front of the real kit: the test executable is
// linked with the kit's channel setters, Sound::setLoopPoints, System::createSound,
// System::close and System::setDriver wrapped (the linker's
// --wrap, listed in CMakeLists.txt), so that every such call records its name and
// arguments and then runs in the kit. It also serves raw PCM files from memory by path, can
// refuse a suggested sound-bank type as a format error, notes every sound created and can
// stand in for the tracker decoders the kit lacks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

// [SECTION] Audio components for the manager's tests (class IDs 902300 to 902302): each
// notes what the manager asked of it in the process-wide call list (audiotest::ComponentCalls).
class AudioTestSource : public AudioSource
{
    MORVA_OBJECT_CLASS(AudioTestSource, AudioSource)
public:
    AudioTestSource(MemLabelIdentifier label, CreationMode mode) : AudioSource(label, mode) {}
    // Pauses its main channel when the manager says it is paused.
    void UpdatePauseState() override;
    void Update3DAllChannels() override;
    void UpdateEffectsActive(bool force) override;
    void ReleaseChannelGroups() override;
    void Update() override;
    void FixedUpdate() override;
    void AwakeAfterLoad(int mode) override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    std::string tag;
    std::function<void()> onUpdate;  // runs inside Update, after the call is noted
    bool ignoresListenerPause = false;
    bool paused = false;  // what the last UpdatePauseState found
};

class AudioTestListener : public AudioListener
{
    MORVA_OBJECT_CLASS(AudioTestListener, AudioListener)
public:
    AudioTestListener(MemLabelIdentifier label, CreationMode mode) : AudioListener(label, mode) {}
    void AttachFilterDSPs() override;
    void ReleaseFilterDSPs() override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    std::string tag;
};

class AudioTestZone : public AudioReverbZone
{
    MORVA_OBJECT_CLASS(AudioTestZone, AudioReverbZone)
public:
    AudioTestZone(MemLabelIdentifier label, CreationMode mode) : AudioReverbZone(label, mode) {}
    void ActivateReverb() override;
    void ReleaseReverb() override;
    void Update() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    std::string tag;
};

namespace audiotest
{
constexpr int kRate = 48000;
constexpr unsigned int kBlock = 256;

// The audio settings' switch that disables audio, set, for a converting read.
struct StoredDisabled
{
    bool disableAudio = true;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(disableAudio, "m_DisableAudio");
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

// A ramp's sample k is (k + 1) * 8: every frame is non-zero and tells its index.
std::vector<int16_t> Ramp(unsigned int frames);
inline float RampValue(unsigned int k) { return (float)((k + 1) * 8) / 32768.0f; }

// [SECTION] The kit fake
struct KitCall
{
    std::string name;          // "setPan", "setDelay", ...
    std::vector<double> args;  // numbers, vectors as their three components
};

namespace kitfake
{
    // Forgets files, refusals, hooks and the record.
    void Reset();
    // Wrapped calls recorded from now on (earlier ones are dropped).
    void StartRecording();
    std::vector<KitCall> Calls();
    std::vector<std::string> CallNames();
    // The calls named name, in order.
    std::vector<KitCall> CallsNamed(const std::string& name);

    // A mono PCM16 file at kRate that createSound opens by path (offset and length select
    // bytes of it, as for a resource).
    void AddFile(const std::string& path, const std::vector<int16_t>& samples);
    // createSound answers kErrFormat while the sound-bank type is suggested.
    void RefuseSuggestedBankType(bool refuse);
    // The suggested sound type of each createSound call by path.
    std::vector<int> SuggestedTypes();
    // Runs right after the kit's Channel::stop returns, before the caller sees it.
    void SetAfterStop(std::function<void()> hook);

    // Every createSound call since the last Reset, whatever its data, as it was asked for.
    struct CreatedSound
    {
        std::string name;           // the path; empty for memory, user and own-callback data
        soundkit::Mode mode;
        unsigned int length;        // exinfo's, 0 without one
        int format;
        int channels;
        int frequency;
        int suggestedType;
        bool reader;                // a PCM read callback was given
        bool ownFiles;              // the sound's own file callbacks were given
        bool mainThread;
        soundkit::Result result;
    };
    std::vector<CreatedSound> CreatedSounds();
    // Tracker modules (IT, MOD, S3M, XM), which the kit cannot decode, are opened as mono
    // PCM16 at kRate of their bytes, through the sound's own callbacks or by path.
    void AcceptTrackerTypes(bool accept);
}  // namespace kitfake

// [SECTION] Log
class LogRecorder
{
public:
    struct Entry
    {
        std::string message;
        std::string file;
        int line;
        int mode;
        int instanceID;
    };

    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<Entry> Entries();
    int Count(const std::string& message);
    void Clear();

private:
    static void Record(const core::string& message, core::string&, core::string&, int, core::string& file, int* line, int mode,
                       int instanceID);
    static bool Silence(int, const char*, va_list) { return false; }

    static LogRecorder* s_Current;
    ScriptStackTraceProvider m_SavedProvider;
    int m_SavedTypes[kLogTypeCount];
    Mutex m_Mutex;
    std::vector<Entry> m_Entries;
};

// [SECTION] Fixture
class SoundLayerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Destroys the manager now (it waits for sounds still opening, on the test clock).
    void DestroyManager();

    SampleClip* MakeClip(const char* path = "", uint64_t offset = 0, uint64_t size = 0);
    void DestroyClip(SampleClip* clip);

    // A mono PCM16 ramp made in memory and integrated: loaded at once for blocking modes.
    SoundHandle MemorySound(unsigned int frames, soundkit::Mode extraMode = 0, SampleClip* clip = nullptr,
                            uint32_t flags = 0, int subSoundIndex = -1);
    // A non-blocking memory sound whose open the kit holds until FinishOpen.
    SoundHandle HeldSound(unsigned int frames, SampleClip* clip = nullptr);
    void FinishOpen(const SoundHandle& handle, soundkit::OpenState state = soundkit::kOpenStateReady);
    void FinishOpen(soundkit::Sound* sound, soundkit::OpenState state = soundkit::kOpenStateReady);

    // Renders blocks on the deterministic output and drains the sink (stereo frames).
    std::vector<float> Render(int blocks);
    // The kit channel's values.
    float KitVolume(const SoundChannel& channel);
    float KitFrequency(const SoundChannel& channel);

    static double TestClock();
    static double s_Now;

    soundkit::System* m_System = nullptr;
    SoundManager* m_Manager = nullptr;
    std::vector<SampleClip*> m_Clips;
};

// The kit sound of a handle's instance; it answers as released once the instance has been
// destroyed (kit handles are checked), so tests watch instances through it without holding
// a reference.
inline soundkit::Sound* KitSoundOf(const SoundHandle& handle)
{
    const SoundHandle::Instance* instance = handle.GetInstance();
    if (instance == nullptr)
        return nullptr;
    return instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
}
// A mono PCM16 ramp made in memory and integrated into manager: loaded at once for
// blocking modes.
SoundHandle IntegrateRampSound(SoundManager& manager, unsigned int frames, soundkit::Mode extraMode = 0, SampleClip* clip = nullptr,
                               uint32_t flags = 0, int subSoundIndex = -1);

// [SECTION] Audio manager fixture
// "<call> <tag>" per call the manager made on a test component, in order.
std::vector<std::string>& ComponentCalls();

// A fresh AudioManager in slot 3 (reset, not yet woken) over a kit that mixes on the test's
// thread, no drivers configured, no faults armed; torn down with its system.
class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Wakes the manager (the sound system starts) and gives its system a memory sink.
    void Open();
    // Reads the stored fields by name, then the manager's load steps: consistency and wake.
    template<class Stored>
    void Apply(Stored& stored);
    // The kit's drivers "Driver 0".."Driver <count-1>", each with the GUID {i + 1, ...}.
    static void SetDrivers(int count, soundkit::SpeakerMode mode = soundkit::kSpeakerModeStereo);
    static soundkit::Guid DriverGuid(int index);

    // Renders blocks of the system's buffer length and drains its sink (interleaved).
    std::vector<float> Render(int blocks);
    unsigned int BlockLength() const;
    template<class T>
    T* MakeComponent(const char* name);

    soundkit::System* System() const { return m_Manager->GetFMODSystem(); }

    AudioManager* m_Manager = nullptr;
    std::vector<Object*> m_Components;
};

inline bool KitSoundAlive(soundkit::Sound* sound)
{
    void* userData = nullptr;
    return sound != nullptr && sound->getUserData(&userData) == soundkit::kOk;
}

template<class Stored>
void AudioManagerTest::Apply(Stored& stored)
{
    managertest::ConvertingReadFrom(*m_Manager, stored);
    m_Manager->CheckConsistency();
    m_Manager->AwakeAfterLoad(0);
}

template<class T>
T* AudioManagerTest::MakeComponent(const char* name)
{
    T* component = CreateTestObject<T>();
    component->tag = name;
    m_Components.push_back(component);
    return component;
}
}  // namespace audiotest
