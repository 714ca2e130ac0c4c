// The recording stand-in: the record-driver table (set by a call or the variable), and
// what recording writes into a sound at the kit clock's pace.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <thread>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"
#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace recordtests
{
using namespace soundkit;
using namespace soundkit::testing;

constexpr int kSoundRate = 8000;

class RecordTest : public KitFixture
{
protected:
    void TearDown() override
    {
        KitFixture::TearDown();
        Test_RestoreRecordDrivers();
    }

    // A block of 480 frames is 10 ms, or 80 frames of an 8000 Hz sound, so a step of 0.25 s is 25
    // blocks.
    void StartVirtual()
    {
        KitOptions options;
        options.output = kOutputTypeNoSound;
        options.virtualClock = true;
        options.sinkFrames = 0;
        options.blockLength = 480;  // whole blocks in every step the tests take: the recorder writes after each
        Start(options);
    }

    // Leaves one driver in the table, at index 0, the index that Position and Recording ask about.
    void UseDriver(const TestRecordDriver& driver) { ASSERT_EQ(Test_SetRecordDrivers(&driver, 1), kOk); }

    Sound* Target(unsigned int frames) { return MakeSound(kSoundFormatPcm16, 1, kSoundRate, frames); }

    std::vector<int16_t> Frames(Sound* sound)
    {
        const std::vector<uint8_t> bytes = LockedBytes(sound);
        std::vector<int16_t> out(bytes.size() / 2);
        memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }

    unsigned int Position()
    {
        unsigned int position = 0;
        EXPECT_EQ(m_System->getRecordPosition(0, &position), kOk);
        return position;
    }

    bool Recording()
    {
        bool recording = false;
        EXPECT_EQ(m_System->isRecording(0, &recording), kOk);
        return recording;
    }

    // The cast cuts to whole frames; the steps used here come out exact, such as 0.25 * 48000 =
    // 12000.
    void AdvanceSeconds(double seconds) { ASSERT_EQ(m_System->advanceClock((unsigned int)(seconds * 48000)), kOk); }
};

// The expected frame k of a sine recording that starts at phase 0. For k = 5 the phase is 0.275 of
// a cycle, and 16383.5 * 0.98769 rounds to 16182.
int16_t Sine440(unsigned int k) { return (int16_t)lrint(32767.0 * 0.5 * sin(2.0 * M_PI * 440.0 * k / kSoundRate)); }

TEST_F(RecordTest, DriversListAsConfiguredAndTheDefaultIsOneMicrophone)
{
    TestRecordDriver drivers[3];
    for (int i = 0; i < 3; ++i)
    {
        drivers[i] = DefaultRecordDriver("Mic", kRecordSourceSilence);
        // The three drivers share a name, so the GUID and the lowest rate are what prove that the
        // order is kept.
        drivers[i].guid.data1 = 0x1000u + (uint32_t)i;
        drivers[i].minFrequency = 11025 * (i + 1);
    }
    ASSERT_EQ(Test_SetRecordDrivers(drivers, 3), kOk);
    Start();
    int count = 0;
    ASSERT_EQ(m_System->getRecordNumDrivers(&count), kOk);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 3; ++i)
    {
        char name[64] = {};
        Guid guid = {};
        ASSERT_EQ(m_System->getRecordDriverInfo(i, name, sizeof(name), &guid), kOk);
        EXPECT_STREQ(name, "Mic");
        EXPECT_EQ(guid.data1, 0x1000u + (uint32_t)i);
        Caps caps = 0;
        int low = 0, high = 0;
        ASSERT_EQ(m_System->getRecordDriverCaps(i, &caps, &low, &high), kOk);
        EXPECT_EQ(low, 11025 * (i + 1));
    }
    EXPECT_EQ(m_System->getRecordDriverInfo(3, nullptr, 0, nullptr), kErrInvalidParam);
    EXPECT_EQ(m_System->recordStart(3, Target(100), false), kErrInvalidParam);

    // Restoring acts on the running system: the count drops from 3 to 1 without a restart.
    Test_RestoreRecordDrivers();
    ASSERT_EQ(m_System->getRecordNumDrivers(&count), kOk);
    ASSERT_EQ(count, 1);
    char name[64] = {};
    Guid guid = {};
    ASSERT_EQ(m_System->getRecordDriverInfo(0, name, sizeof(name), &guid), kOk);
    EXPECT_STREQ(name, "Default Microphone");
    EXPECT_EQ(memcmp(&guid, &kDefaultRecordGuid, sizeof(Guid)), 0);
    Caps caps = 0;
    int low = 0, high = 0;
    ASSERT_EQ(m_System->getRecordDriverCaps(0, &caps, &low, &high), kOk);
    EXPECT_EQ(caps, kCapsOutputFormatPcm16);
    EXPECT_EQ(low, 8000);
    EXPECT_EQ(high, 48000);
}

TEST_F(RecordTest, TheVariableDescribesTheDriversAndMalformedEntriesAreLeftOut)
{
    setenv("SOUNDKIT_RECORD_DRIVERS",
           "Mic|sine:440:0.5|000102030405060708090a0b0c0d0e0f;Line|silence;Bad|sine:x:1;|silence;Sweep|sweep:100:200:2:0.3", 1);
    // The variable is read during this call: it is removed right after, and the three drivers
    // stay. It must be gone before teardown restores the table again, or they would carry over to
    // the next test.
    Test_RestoreRecordDrivers();
    unsetenv("SOUNDKIT_RECORD_DRIVERS");
    StartVirtual();
    int count = 0;
    ASSERT_EQ(m_System->getRecordNumDrivers(&count), kOk);
    // Five entries give three drivers: in the third, x is no number, and the fourth has no name.
    // The others close up, so Sweep gets index 2.
    ASSERT_EQ(count, 3);
    const char* names[] = {"Mic", "Line", "Sweep"};
    for (int i = 0; i < 3; ++i)
    {
        char name[64] = {};
        ASSERT_EQ(m_System->getRecordDriverInfo(i, name, sizeof(name), nullptr), kOk);
        EXPECT_STREQ(name, names[i]);
    }
    Guid guid = {};
    ASSERT_EQ(m_System->getRecordDriverInfo(0, nullptr, 0, &guid), kOk);
    // The hex digits are taken in written order: 00010203 into data1, 0405 into data2, and the
    // last pair, 0f, into data4[7].
    EXPECT_EQ(guid.data1, 0x00010203u);
    EXPECT_EQ(guid.data2, 0x0405);
    EXPECT_EQ(guid.data4[7], 0x0F);
    // Each records what its source makes.
    Sound* sounds[3];
    for (int i = 0; i < 3; ++i)
    {
        sounds[i] = Target(4000);
        ASSERT_EQ(m_System->recordStart(i, sounds[i], false), kOk);
    }
    // The three drivers record side by side, 2000 frames each.
    AdvanceSeconds(0.25);
    const std::vector<int16_t> sine = Frames(sounds[0]);
    for (unsigned int k = 0; k < 2000; k += 11)
        ASSERT_NEAR(sine[k], Sine440(k), 1) << k;
    for (int16_t v : Frames(sounds[1]))
        ASSERT_EQ(v, 0);
    const std::vector<int16_t> sweep = Frames(sounds[2]);
    int loud = 0;
    // Level 0.3 peaks near 9830, and a sine of that height is beyond 5000 about two thirds of the
    // time, so 200 of 2000 frames leaves a wide margin.
    for (unsigned int k = 0; k < 2000; ++k)
        loud += abs(sweep[k]) > 5000 ? 1 : 0;
    EXPECT_GT(loud, 200) << "the sweep at level 0.3";
}

TEST_F(RecordTest, ASineIsWrittenResampledAndQuantisedAtTheClocksPaceUntilTheEnd)
{
    StartVirtual();
    UseDriver(DefaultRecordDriver("Mic", kRecordSourceSine));
    Sound* sound = Target(80000);
    ASSERT_EQ(m_System->recordStart(0, sound, false), kOk);
    EXPECT_TRUE(Recording());
    EXPECT_EQ(Position(), 0u);
    AdvanceSeconds(1.0);
    EXPECT_EQ(Position(), 8000u) << "follows the virtual clock";
    std::vector<int16_t> frames = Frames(sound);
    for (unsigned int k = 0; k < 8000; ++k)
        ASSERT_NEAR(frames[k], Sine440(k), 1) << k;
    for (unsigned int k = 8000; k < 80000; ++k)
        ASSERT_EQ(frames[k], 0) << k;
    // 1 s + 9.5 s would give 84000 frames, more than the sound holds, so the recording has to stop
    // by itself at 80000.
    AdvanceSeconds(9.5);
    EXPECT_EQ(Position(), 80000u);
    EXPECT_FALSE(Recording()) << "without loop it stops at the end";
    frames = Frames(sound);
    // The last frames would show a small rate error that had added up over ten seconds.
    for (unsigned int k = 79000; k < 80000; ++k)
        ASSERT_NEAR(frames[k], Sine440(k), 1) << k;
}

TEST_F(RecordTest, ALoopingRecordingWrapsAndStoppingLeavesTheTailZero)
{
    StartVirtual();
    UseDriver(DefaultRecordDriver("Mic", kRecordSourceSine));
    Sound* looped = Target(8000);
    ASSERT_EQ(m_System->recordStart(0, looped, true), kOk);
    AdvanceSeconds(1.5);
    EXPECT_TRUE(Recording());
    // 12000 frames into a sound of 8000 put the position at 4000. The first half now holds source
    // frames 8000 to 11999, while the second half still holds the first lap.
    EXPECT_EQ(Position(), 4000u) << "wrapped";
    std::vector<int16_t> frames = Frames(looped);
    for (unsigned int k = 0; k < 4000; k += 13)
        ASSERT_NEAR(frames[k], Sine440(8000 + k), 1) << k;
    for (unsigned int k = 4000; k < 8000; k += 13)
        ASSERT_NEAR(frames[k], Sine440(k), 1) << k;

    Sound* stopped = Target(8000);
    ASSERT_EQ(m_System->recordStart(0, stopped, false), kOk) << "a new start replaces the recording";
    AdvanceSeconds(0.25);
    ASSERT_EQ(m_System->recordStop(0), kOk);
    EXPECT_FALSE(Recording());
    // The position stays readable after the stop, and the later advance must neither move it nor
    // write past it.
    const unsigned int at = Position();
    EXPECT_EQ(at, 2000u);
    AdvanceSeconds(0.5);
    EXPECT_EQ(Position(), at);
    frames = Frames(stopped);
    for (unsigned int k = at; k < 8000; ++k)
        ASSERT_EQ(frames[k], 0) << k;
}

TEST_F(RecordTest, AWavSourceIsResampledToTheSoundsRate)
{
    TempFolder folder;
    const unsigned int frames = 44100;
    const std::vector<float> source = SineFloats(frames, 1, 44100, 300.0, 0.6);
    const std::vector<int16_t> pcm = ToPcm16(source);
    folder.Write("voice.wav", soundbank::WriteWav(pcm.data(), frames, 1, 44100, kSoundFormatPcm16));
    TestRecordDriver driver = DefaultRecordDriver("Line", kRecordSourceWav);
    strcpy(driver.wavPath, folder.Path("voice.wav").c_str());
    UseDriver(driver);
    // The deterministic output drives the recorder too, block by block.
    Start();
    Sound* sound = Target(16000);
    ASSERT_EQ(m_System->recordStart(0, sound, false), kOk);
    // 94 * 1024 = 96256 output frames make 16042 sound frames, just past the 16000 needed; 93
    // blocks would reach only 15872.
    ASSERT_EQ(m_System->renderBlocks(94), kOk);  // 2 s of 48 kHz blocks
    EXPECT_EQ(Position(), 16000u);
    const std::vector<int16_t> written = Frames(sound);
    // A 32.32 fixed-point step of 44100 / 8000 = 5.5125 source frames. For k = 3 the position is
    // 16.5375, so i is 16 and the result lies 0.5375 of the way from pcm[16] to pcm[17].
    const uint64_t step = ((uint64_t)44100 << 32) / kSoundRate;
    for (unsigned int k = 0; k < 16000; ++k)
    {
        const uint64_t p = k * step;
        const uint64_t i = p >> 32;
        const float a = i < frames ? (float)pcm[i] / 32768.0f : 0.0f;
        const float b = i + 1 < frames ? (float)pcm[i + 1] / 32768.0f : 0.0f;
        // Dropping the lowest bit of the fraction makes it fit a signed 32-bit integer, which the
        // last factor scales to 0 up to 1.
        const float v = a + (b - a) * (float)(int32_t)((uint32_t)p >> 1) * (1.0f / 2147483648.0f);
        ASSERT_NEAR(written[k], lrintf(v * 32767.0f), 1) << k;
    }
    EXPECT_EQ(written[15999], 0) << "silence after the file";
}

struct Feed
{
    // Atomic because the source can run beside the test's thread, which reads the count.
    std::atomic<int> calls{0};
};

// A constant makes a written frame easy to tell: 0.25 * 32767 = 8191.75 rounds to 8192, and an
// unwritten one is zero.
void ConstantSource(float* frames, unsigned int count, void* userdata)
{
    ++static_cast<Feed*>(userdata)->calls;
    for (unsigned int i = 0; i < count; ++i)
        frames[i] = 0.25f;
}

TEST_F(RecordTest, LockingDuringARealTimeRecordingReadsWholeFrames)
{
    Feed feed;
    TestRecordDriver driver = DefaultRecordDriver("Mic", kRecordSourceCallback);
    driver.callback = ConstantSource;
    driver.userdata = &feed;
    UseDriver(driver);
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.blockLength = 256;
    options.sinkFrames = 0;
    Start(options);
    // 2400 frames last 0.3 s, time for many looks 2 ms apart.
    Sound* sound = Target(2400);
    ASSERT_EQ(m_System->recordStart(0, sound, false), kOk);
    const int16_t expected = (int16_t)lrintf(0.25f * 32767.0f);
    int looks = 0;
    // The end of the recording is the normal way out; the count only bounds the wait.
    for (int i = 0; i < 100000 && Recording(); ++i)
    {
        const std::vector<int16_t> frames = Frames(sound);
        // Written frames are a prefix; past it everything is still zero.
        size_t k = 0;
        while (k < frames.size() && frames[k] == expected)
            ++k;
        for (size_t j = k; j < frames.size(); ++j)
            ASSERT_EQ(frames[j], 0) << j;
        ++looks;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(Recording());
    // Without this the test could pass with no lock taken after the recording was seen running.
    EXPECT_GT(looks, 0);
    EXPECT_GT(feed.calls.load(), 0);
    const std::vector<int16_t> frames = Frames(sound);
    for (size_t j = 0; j < frames.size(); ++j)
        ASSERT_EQ(frames[j], expected) << j;
}
}  // namespace recordtests
