#pragma once
// A system on the deterministic output with a memory sink, PCM sounds made through the
// kit's own calls, and a recorder for channel callbacks.
#include <gtest/gtest.h>
#include <pthread.h>

#include <list>
#include <string>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitTest.h"

namespace soundkit
{
namespace testing
{
struct KitOptions
{
    OutputType output = kOutputTypeNoSoundNRT;
    unsigned int blockLength = 1024;
    int maxChannels = 512;
    int softwareChannels = 32;
    SpeakerMode speakerMode = kSpeakerModeStereo;
    bool virtualClock = false;
    unsigned int sinkFrames = 1u << 16;
};

// A ramp's PCM16 sample k is (k + 1) × 8, so every frame is non-zero and tells its index.
inline float RampValue(unsigned int k) { return (float)((k + 1) * 8) / 32768.0f; }

// A custom unit whose read callback writes in × scale + offset (unless write is off) and
// notes what it was called with. Set as the unit's user data.
struct TestUnit
{
    float scale = 1.0f;
    float offset = 0.0f;
    bool write = true;
    int reads = 0;
    unsigned int lastLength = 0;
    unsigned int totalLength = 0;
    int lastInChannels = 0;
    int lastOutChannels = 0;
    float lastInFirst = 0.0f;     // in[0] of the last read
    uint64_t generated = 0;       // as a generator (write on, no input): frames made so far
    bool ramp = false;            // as a generator, write frame n's value n + 1 on every channel
    std::vector<pthread_t> threads;
    int creates = 0;
    int releases = 0;
    int resets = 0;
    std::vector<unsigned int> positions;
    Result createResult = kOk;
};
// A description for a TestUnit: every callback set, channels as given.
DSPDescription TestUnitDescription(TestUnit* unit, const char* name = "test unit", int channels = 0);

struct CallbackRecord
{
    Channel* channel;
    ChannelCallbackType type;
    intptr_t data1;
    pthread_t thread;
};

// Set as a channel's user data; RecordCallback appends to it.
struct CallbackLog
{
    std::vector<CallbackRecord> records;
    int Count(ChannelCallbackType type) const
    {
        int n = 0;
        for (const CallbackRecord& r : records)
            n += r.type == type ? 1 : 0;
        return n;
    }
};
Result RecordCallback(Channel* channel, ChannelCallbackType type, void* commandData1, void* commandData2);

// A sine of frames × channels samples (channel c at frequency × (c + 1)), at level.
std::vector<float> SineFloats(unsigned int frames, int channels, int rate, double frequency, double level = 0.5);
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);
// A fresh folder for this test's files, removed with its contents by the destructor.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    std::string Path(const char* name) const { return m_Path + "/" + name; }
    void Write(const char* name, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_Path;
};

class KitFixture : public ::testing::Test
{
protected:
    void TearDown() override;

    // Creates, configures and initialises m_System; failures are test failures.
    void Start(const KitOptions& options = KitOptions());
    Sound* MakeSound(SoundFormat format, int channels, int rate, unsigned int frames, Mode mode = kDefault);
    // Writes bytes into a sound through lock/unlock.
    void Fill(Sound* sound, const void* bytes, unsigned int length);
    Sound* MakeRamp(unsigned int frames, int rate = 48000, Mode mode = kDefault);
    // A float sound with every sample at value.
    Sound* MakeConstant(float value, unsigned int frames, int channels = 1, Mode mode = kLoopNormal);
    DSP* MakeUnit(TestUnit& unit, const char* name = "test unit", int channels = 0);
    Channel* Play(Sound* sound, bool paused = false, CallbackLog* log = nullptr);
    // createSound over bytes in memory (kOpenMemory added), expecting result.
    Sound* OpenMemory(const std::vector<uint8_t>& bytes, Mode mode, SoundType suggested = kSoundTypeUnknown,
                      Result expected = kOk);
    // The sound's PCM bytes through lock.
    std::vector<uint8_t> LockedBytes(Sound* sound);
    // Plays sound alone from the start and renders blocks of the mix.
    std::vector<float> PlayAlone(Sound* sound, int blocks);
    // Renders blocks (deterministic output) and drains the memory sink.
    std::vector<float> Render(int blocks);
    std::vector<float> Drain();
    uint64_t Clock();
    // A log that outlives the system, so END delivered by release still has somewhere to go.
    CallbackLog& NewLog() { return m_Logs.emplace_back(); }
    // A unit record that outlives the system, whose close runs the units' release callbacks.
    TestUnit& NewUnit() { return m_Units.emplace_back(); }

    std::list<CallbackLog> m_Logs;  // declared first: destroyed after TearDown's release
    std::list<TestUnit> m_Units;
    System* m_System = nullptr;
    KitOptions m_Options;
};
}  // namespace testing
}  // namespace soundkit
