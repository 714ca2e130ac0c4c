#pragma once
// The audio tests' rig: a kit system on the deterministic output with a memory sink, a
// sound manager installed behind GetSoundManager on a clock that moves one second per
// reading, clips, a log recorder, and the kit fake.
//
// The kit fake (AudioKitFake.cpp) stands in front of the real kit: the test executable is
// linked with the kit's channel setters, Sound::setLoopPoints and System::createSound wrapped (the linker's
// --wrap, listed in CMakeLists.txt), so that every such call records its name and
// arguments and then runs in the kit. It also serves files from memory, which the kit does
// not open yet, and can refuse a suggested sound-bank type as a format error.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace audiotest
{
constexpr int kRate = 48000;
constexpr unsigned int kBlock = 256;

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
inline bool KitSoundAlive(soundkit::Sound* sound)
{
    void* userData = nullptr;
    return sound != nullptr && sound->getUserData(&userData) == soundkit::kOk;
}
}  // namespace audiotest
