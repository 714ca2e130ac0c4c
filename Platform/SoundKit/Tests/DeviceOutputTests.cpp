// The device output through ALSA without a sound card: each test writes an ALSA
// configuration of its own (AlsaTestConfig.h) whose devices are ALSA's file and null
// plug-ins, or the test clock device, which plays in real time as a card does. What the
// device got is read back from the files they write.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "Platform/SoundKit/Tests/AlsaTestConfig.h"
#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace soundkit
{
namespace testing
{
namespace device_output_tests
{
constexpr int kRate = 48000;
// The length AutoDetect sets when a test gives none. The tests that call System_Create themselves
// never set a length yet count in kBlock too, so it must also be the length such a system mixes
// in.
constexpr unsigned int kBlock = 1024;
constexpr int kQueuedBlocks = 4;  // the fixture's setDSPBufferSize
constexpr double kToneHz = 1000.0;
constexpr double kWaitSeconds = 20.0;  // for what must happen at last, never a bound on speed

// The monotonic clock does not jump when the time of day is set, so deadlines and elapsed times
// taken from it hold.
double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// A file that cannot be opened gives -1, not 0, which lets a test tell a device that was never
// opened from one that has written nothing yet.
long FileBytes(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return -1;
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fclose(file);
    return size;
}

// T has to be the sample type the device wrote, since the bytes are taken as they are. A missing
// file gives an empty vector, which the callers' size check then reports, and an incomplete sample
// at the end is dropped.
template<class T>
std::vector<T> ReadSamples(const std::string& path)
{
    std::vector<T> samples;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return samples;
    T value;
    while (fread(&value, sizeof(T), 1, file) == 1)
        samples.push_back(value);
    fclose(file);
    return samples;
}

// Lines the engine's log prints while alive (from any thread).
class PrintedLines
{
public:
    // The pointer is set before the hook is installed, because Hook follows s_Current without a
    // check and another thread may log at once. There is one such pointer, so one PrintedLines may
    // live at a time.
    PrintedLines()
    {
        s_Current = this;
        SetPrintfConsoleHook(&Hook);
    }
    // The reverse of the constructor: the hook goes first, so that later lines no longer look for
    // an object that is going away.
    ~PrintedLines()
    {
        SetPrintfConsoleHook(nullptr);
        s_Current = nullptr;
    }
    // Counts the recorded lines that hold the text, not its occurrences: a line with it twice adds
    // 1. The tests compare with exactly 1 to catch a message that repeats with each block.
    int Count(const char* part)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        int n = 0;
        for (const std::string& line : m_Lines)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string All()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::string all;
        for (const std::string& line : m_Lines)
            all += line;
        return all;
    }

private:
    // Static, as the console hook is a plain function, so it reaches its object through s_Current.
    // It may run on the mixer thread while the test calls Count or All, hence the lock. Text past
    // 1023 characters is cut.
    static bool Hook(int, const char* format, va_list args)
    {
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        std::lock_guard<std::mutex> lock(s_Current->m_Lock);
        s_Current->m_Lines.push_back(text);
        return false;
    }
    static inline PrintedLines* s_Current = nullptr;
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

// A test calls Configure before it makes the system, so that the devices are defined by the time
// the system looks for them. FileDevice and ClockDevice return configuration text and change
// nothing in the system; a test joins several with + and hands them to one Configure.
class DeviceOutputTest : public KitFixture
{
protected:
    void Configure(const std::string& devices) { ASSERT_TRUE(m_Alsa.Use(devices)); }
    std::string FileDevice(const char* name, const char* file, const char* slave = "nullsink", const char* extra = "")
    {
        return m_Alsa.FileDevice(name, file, slave, extra);
    }
    std::string ClockDevice(const char* name, const char* file, const char* options = "")
    {
        return m_Alsa.ClockDevice(name, file, options);
    }

    // If getOutput fails, the result stays kOutputTypeAutoDetect, which no test here expects, so
    // the caller's comparison fails as well.
    OutputType Output()
    {
        OutputType output = kOutputTypeAutoDetect;
        EXPECT_EQ(m_System->getOutput(&output), kOk);
        return output;
    }
    unsigned int Underruns()
    {
        unsigned int count = 0;
        EXPECT_EQ(m_System->getUnderrunCount(&count), kOk);
        return count;
    }
    // A 1 kHz tone on every channel, looped.
    Sound* Tone()
    {
        // One second of 1 kHz is 1000 whole periods, so the loop joins without a step and the tone
        // can run for as long as a test needs.
        Sound* sound = MakeSound(kSoundFormatPcmFloat, 1, kRate, (unsigned int)kRate, kLoopNormal);
        std::vector<float> tone = SineFloats((unsigned int)kRate, 1, kRate, kToneHz, 0.5);
        if (sound != nullptr)
            Fill(sound, tone.data(), (unsigned int)(tone.size() * sizeof(float)));
        return sound;
    }
    // The condition is tried before the first sleep, so one that already holds costs no time. The
    // deadline is read only after a failed try, so a condition that comes true during the last
    // sleep still counts.
    template<class Condition>
    bool WaitFor(Condition condition)
    {
        const double until = Now() + kWaitSeconds;
        while (!condition())
        {
            if (Now() > until)
                return false;
            usleep(5000);
        }
        return true;
    }

    alsatest::AlsaTestConfig m_Alsa;  // released after the system (KitFixture::TearDown)
};

// With the virtual clock the mixer advances by what advanceClock grants, so a test can count
// frames exactly; without it the mix runs in real time and the tests poll or allow a range. The
// sink's 262144 frames are over five seconds at 48 kHz, enough for the one second that is drained.
KitOptions AutoDetect(bool virtualClock, unsigned int blockLength = kBlock)
{
    KitOptions options;
    options.output = kOutputTypeAutoDetect;
    options.virtualClock = virtualClock;
    options.blockLength = blockLength;
    options.sinkFrames = 1u << 18;
    return options;
}

// [SECTION] What the device plays
TEST_F(DeviceOutputTest, OneSecondOfToneReachesTheFilePluginAsTheMemoryOutputHasIt)
{
    struct Case
    {
        const char* format;
        const char* slave;    // the file plug-in's own device
        float tolerance;      // against the memory output, in the device's units
    };
    const Case cases[] = {
        {"float", "nullsink", 1e-4f},
        {"16-bit", "clock16", 1.0f},  // the clock device takes only 16-bit samples
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Both devices are defined in each round, but the clock device comes into play only when
        // c.slave names it.
        Configure(FileDevice("!default", "played.raw", c.slave) + ClockDevice("clock16", "clock16.raw", "format S16_LE"));
        Start(AutoDetect(true));
        ASSERT_EQ(Output(), kOutputTypeAlsa);
        Play(Tone());
        // One second of the mixer thread's blocks, as the virtual clock grants them.
        ASSERT_EQ(m_System->advanceClock((unsigned int)kRate), kOk);
        const std::vector<float> mixed = Drain();
        ASSERT_EQ(m_System->close(), kOk);  // the device writes what it holds
        // The sink is interleaved stereo, so two values make a frame. The mixer works in whole
        // blocks: 48000 / 1024 is 46.9, and 46 blocks (47104 frames) or 47 (48128) both lie within
        // one block of a second.
        const size_t frames = mixed.size() / 2;
        EXPECT_NEAR((double)frames, (double)kRate, (double)kBlock);
        if (strcmp(c.slave, "nullsink") == 0)
        {
            const std::vector<float> played = ReadSamples<float>(m_Alsa.Path("played.raw"));
            ASSERT_EQ(played.size(), mixed.size());
            for (size_t i = 0; i < played.size(); ++i)
                ASSERT_NEAR(played[i], mixed[i], c.tolerance) << "sample " << i;
        }
        else
        {
            // Scaled to 16 bits, a sample of 0.5 becomes 16383.5, which has no exact integer. The
            // tolerance of 1 accepts rounding to either side.
            const std::vector<int16_t> played = ReadSamples<int16_t>(m_Alsa.Path("played.raw"));
            ASSERT_EQ(played.size(), mixed.size());
            for (size_t i = 0; i < played.size(); ++i)
                ASSERT_NEAR((double)played[i], (double)mixed[i] * 32767.0, c.tolerance) << "sample " << i;
        }
        // The tone is there: a 1 kHz sine at half level peaks at 0.5.
        float peak = 0.0f;
        for (float v : mixed)
            peak = fmaxf(peak, fabsf(v));
        EXPECT_NEAR(peak, 0.5f, 0.01f);
        // The next round needs a new system, and the released one must not be met again by
        // TearDown. The file is removed so that the next round cannot read this round's samples.
        ASSERT_EQ(m_System->release(), kOk);
        m_System = nullptr;
        unlink(m_Alsa.Path("played.raw").c_str());
    }
}

TEST_F(DeviceOutputTest, ADeviceThatTakesBlocksAtOnceIsPacedByTheClock)
{
    Configure(FileDevice("!default", "played.raw"));
    const double started = Now();
    Start(AutoDetect(false, 512));
    ASSERT_EQ(Output(), kOutputTypeAlsa);
    Play(Tone());
    usleep(400 * 1000);
    ASSERT_EQ(m_System->close(), kOk);
    // The time runs from before Start until after close, so it covers the whole life of the device
    // and the upper limit errs on the large side. With 0.5 s elapsed it is 24000 + 5 * 512 = 26560
    // frames; a device fed as fast as it accepts would go far beyond that.
    const double elapsed = Now() - started;
    const long frames = FileBytes(m_Alsa.Path("played.raw")) / (long)(2 * sizeof(float));
    // Never more than real time allows, with the device's queue and the block in hand ahead.
    EXPECT_LE((double)frames, elapsed * kRate + (kQueuedBlocks + 1) * 512);
    EXPECT_GE(frames, 512);
}

// [SECTION] Choosing the output
TEST_F(DeviceOutputTest, WithoutADeviceAutoDetectSaysSoOnceAndPlaysToTheNullOutput)
{
    // The test counts on the machine having no sound card with index 9, so that opening the
    // default device fails.
    Configure("pcm.!default { type hw card 9 }\n");
    PrintedLines printed;
    Start(AutoDetect(false));
    EXPECT_EQ(Output(), kOutputTypeNoSound);
    EXPECT_EQ(printed.Count("Sound: the audio device \"default\" did not open"), 1) << printed.All();
    EXPECT_EQ(printed.Count("playing to the null output"), 1) << printed.All();
    // The null output mixes on.
    unsigned int held = 0;
    EXPECT_TRUE(WaitFor([&] { return m_System->getMemorySinkInfo(&held, nullptr) == kOk && held >= kBlock; }));
    EXPECT_EQ(Underruns(), 0u);
    ASSERT_EQ(m_System->release(), kOk);
    m_System = nullptr;

    // The ALSA output asked for by name fails instead.
    ASSERT_EQ(System_Create(&m_System), kOk);
    ASSERT_EQ(m_System->setOutput(kOutputTypeAlsa), kOk);
    EXPECT_EQ(m_System->init(32, kInitNormal, nullptr), kErrOutputInit);
    EXPECT_EQ(m_System->getOutput(nullptr), kErrInvalidParam);
}

TEST_F(DeviceOutputTest, WithDeviceOutputsOffNothingIsListedOrOpened)
{
    Configure(FileDevice("!default", "played.raw"));
    // The configured device would open, so a count of 0 can come only from this switch. It is
    // thrown before System_Create, and the size of -1 at the end shows that not even init touched
    // the device.
    SetDeviceOutputs(false);
    ASSERT_EQ(System_Create(&m_System), kOk);
    int drivers = -1;
    ASSERT_EQ(m_System->getNumDrivers(&drivers), kOk);
    EXPECT_EQ(drivers, 0);
    ASSERT_EQ(m_System->init(32, kInitNormal, nullptr), kOk);
    EXPECT_EQ(Output(), kOutputTypeNoSound);
    ASSERT_EQ(m_System->close(), kOk);
    EXPECT_EQ(FileBytes(m_Alsa.Path("played.raw")), -1) << "the device was opened";
}

TEST_F(DeviceOutputTest, TheDriverListShowsTheDevicesThenTheNullOutputAndSwitchesBetweenThem)
{
    // The second device needs its hint to appear in the list, under that description. The default
    // device is listed without one, and the null output comes last, which makes three.
    Configure(FileDevice("!default", "first.raw") +
              FileDevice("second", "second.raw", "nullsink", "hint { show on description \"Second sink\" }"));
    ASSERT_EQ(System_Create(&m_System), kOk);
    ASSERT_EQ(m_System->setVirtualClock(true), kOk);
    int count = 0;
    ASSERT_EQ(m_System->getNumDrivers(&count), kOk);
    ASSERT_EQ(count, 3);
    const char* const names[] = {"Default audio device", "Second sink", "Null output"};
    Guid guids[3];
    for (int i = 0; i < count; ++i)
    {
        char name[64] = {};
        Caps caps = 0;
        int rate = 0;
        SpeakerMode mode = kSpeakerModeRaw;
        ASSERT_EQ(m_System->getDriverInfo(i, name, sizeof(name), &guids[i]), kOk);
        ASSERT_EQ(m_System->getDriverCaps(i, &caps, &rate, &mode), kOk);
        EXPECT_STREQ(name, names[i]);
        // The first two entries are devices and must report some capability; the null output, at
        // index 2, must report kCapsNone.
        EXPECT_EQ(caps != kCapsNone, i < 2) << names[i];
        EXPECT_EQ(rate, kRate);
        EXPECT_EQ(mode, kSpeakerModeStereo);
    }
    EXPECT_NE(memcmp(&guids[0], &guids[1], sizeof(Guid)), 0);
    EXPECT_NE(memcmp(&guids[1], &guids[2], sizeof(Guid)), 0);
    Guid again;
    ASSERT_EQ(m_System->getDriverInfo(1, nullptr, 0, &again), kOk);
    EXPECT_EQ(memcmp(&again, &guids[1], sizeof(Guid)), 0) << "an identifier stays";
    EXPECT_EQ(m_System->getDriverInfo(3, nullptr, 0, nullptr), kErrInvalidParam);

    // The blocks are dealt out so that each file shows who was playing: one block to the first
    // device, two to the second, one to the null output. At 8 bytes a stereo frame that leaves
    // 8192 bytes in first.raw and 16384 in second.raw, and the last block in neither.
    ASSERT_EQ(m_System->init(32, kInitNormal, nullptr), kOk);
    ASSERT_EQ(m_System->advanceClock(kBlock), kOk);
    ASSERT_EQ(m_System->setDriver(1), kOk);
    EXPECT_EQ(Output(), kOutputTypeAlsa);
    ASSERT_EQ(m_System->advanceClock(2 * kBlock), kOk);
    ASSERT_EQ(m_System->setDriver(2), kOk);
    EXPECT_EQ(Output(), kOutputTypeNoSound);
    ASSERT_EQ(m_System->advanceClock(kBlock), kOk);
    ASSERT_EQ(m_System->close(), kOk);
    const long frameBytes = 2 * sizeof(float);
    EXPECT_EQ(FileBytes(m_Alsa.Path("first.raw")), (long)kBlock * frameBytes);
    EXPECT_EQ(FileBytes(m_Alsa.Path("second.raw")), 2 * (long)kBlock * frameBytes);
}

TEST_F(DeviceOutputTest, ADriverThatDoesNotOpenLeavesThePreviousOnePlaying)
{
    // The broken device carries a hint, so it is listed as driver 1 and can be chosen, although it
    // cannot be opened.
    Configure(FileDevice("!default", "first.raw") + "pcm.broken { type hw card 9 hint { show on description \"Broken\" } }\n");
    Start(AutoDetect(true));
    EXPECT_EQ(m_System->setDriver(1), kErrOutputInit);
    int driver = -1;
    ASSERT_EQ(m_System->getDriver(&driver), kOk);
    EXPECT_EQ(driver, 0);
    EXPECT_EQ(Output(), kOutputTypeAlsa);
    // One block is granted after the refused switch, and the file must hold exactly that block,
    // 8192 bytes: driver 0 still plays and the attempt added nothing.
    ASSERT_EQ(m_System->advanceClock(kBlock), kOk);
    ASSERT_EQ(m_System->close(), kOk);
    EXPECT_EQ(FileBytes(m_Alsa.Path("first.raw")), (long)(kBlock * 2 * sizeof(float)));
}

// Open descriptors of the process on that file, and the process's threads.
int OpenDescriptorsOf(const std::string& path)
{
    int count = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        // A descriptor may be closed between the listing and this read. The error code keeps that
        // from throwing, and such an entry is not counted. The link holds the absolute path, so
        // the argument must be spelled the same way.
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        count += !error && target == path ? 1 : 0;
    }
    return count;
}

// Linux keeps one directory per thread under /proc/self/task.
int Threads()
{
    int count = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/task"))
        count += entry.is_directory() ? 1 : 0;
    return count;
}

TEST_F(DeviceOutputTest, CloseLetsGoOfTheDeviceAndTheMixerAndInitOpensItAgainAsSetNow)
{
    Configure(ClockDevice("!default", "played.raw"));
    const std::string played = m_Alsa.Path("played.raw");
    // Taken before the system exists, as the baseline to which close has to return in each round.
    const int threads = Threads();
    ASSERT_EQ(System_Create(&m_System), kOk);
    for (SpeakerMode mode : {kSpeakerModeStereo, kSpeakerModeMono, kSpeakerModeQuad})
    {
        SCOPED_TRACE(mode);
        ASSERT_EQ(m_System->setSpeakerMode(mode), kOk);
        // The file still holds the frames of the earlier rounds, so each round measures its growth
        // from here. Before the first round there may be no file, and -1 becomes 0.
        const long before = FileBytes(played) < 0 ? 0 : FileBytes(played);
        ASSERT_EQ(m_System->init(32, kInitNormal, nullptr), kOk);
        ASSERT_EQ(Output(), kOutputTypeAlsa);
        EXPECT_EQ(OpenDescriptorsOf(played), 1);
        EXPECT_EQ(Threads(), threads + 1) << "the mixer thread";
        // 4 bytes for mono, 16 for quad and 8 for stereo. A device left at the former width would
        // show below: stereo frames counted as quad come to half the number mixed.
        const long frameBytes = (long)sizeof(float) * (mode == kSpeakerModeMono ? 1 : mode == kSpeakerModeQuad ? 4 : 2);
        // The device takes frames of the new channel count.
        EXPECT_TRUE(WaitFor([&] { return FileBytes(played) - before >= 4 * (long)kBlock * frameBytes; }));
        unsigned int mixed = 0;
        ASSERT_EQ(m_System->getDSPClock(nullptr, &mixed), kOk);
        ASSERT_EQ(m_System->close(), kOk);
        // Every block mixed since init reached the device, at that width (one more may
        // have been mixed after the clock was read).
        const long written = (FileBytes(played) - before) / frameBytes;
        EXPECT_TRUE(written == (long)mixed || written == (long)mixed + (long)kBlock) << written << " of " << mixed;
        EXPECT_EQ(OpenDescriptorsOf(played), 0);
        EXPECT_EQ(Threads(), threads);
    }
}

// [SECTION] Underruns and failures
Result StallOnce(DSPState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    // The counter belongs to the test and arrives through the user data. fetch_add returns the
    // value before the addition, so the comparison with 20 holds for the 21st call alone; by then
    // 20 blocks, about 213 ms, have passed and the device is well under way.
    std::atomic<int>& reads = *static_cast<std::atomic<int>*>(data);
    // Well past the device's queue (four blocks of 512 frames, about 43 ms).
    if (reads.fetch_add(1) == 20)
        usleep(300 * 1000);
    // The signal goes through unchanged, so the unit's only effect is the delay. The copy uses the
    // input's channel count for both sides.
    memcpy(out, in, sizeof(float) * length * (size_t)inChannels);
    return kOk;
}

TEST_F(DeviceOutputTest, AStalledMixerRunsTheDeviceDryAndTheNextBlockPlays)
{
    Configure(ClockDevice("!default", "played.raw"));
    Start(AutoDetect(false, 512));
    ASSERT_EQ(Output(), kOutputTypeAlsa);
    Play(Tone());
    std::atomic<int> reads{0};
    DSPDescription description = {};
    strcpy(description.name, "staller");
    description.read = &StallOnce;
    description.userdata = &reads;
    DSP* staller = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &staller), kOk);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    ASSERT_EQ(master->addDSP(staller, nullptr), kOk);
    ASSERT_TRUE(WaitFor([&] { return Underruns() >= 1; }));
    // Measured once the underrun has been counted. Two more blocks, 2 * 512 * 8 = 8192 bytes, must
    // follow, and the output must still be ALSA: running dry is not treated as a failed device.
    const long before = FileBytes(m_Alsa.Path("played.raw"));
    ASSERT_TRUE(WaitFor([&] { return FileBytes(m_Alsa.Path("played.raw")) >= before + 2 * 512 * 2 * (long)sizeof(float); }))
        << "nothing played after the underrun";
    EXPECT_EQ(Output(), kOutputTypeAlsa);
}

TEST_F(DeviceOutputTest, ADeviceThatFailsForGoodGivesWayToTheNullOutputWithOneLine)
{
    Configure(ClockDevice("!default", "played.raw", "fail_after 4800"));
    PrintedLines printed;
    Start(AutoDetect(false, 512));
    ASSERT_EQ(Output(), kOutputTypeAlsa);
    // The change of output happens while the mixer runs, not inside a call of the test, so it has
    // to be polled for.
    ASSERT_TRUE(WaitFor([&] { return Output() == kOutputTypeNoSound; }));
    const long played = FileBytes(m_Alsa.Path("played.raw"));
    // The mix goes on without it.
    unsigned int held = 0;
    ASSERT_EQ(m_System->getMemorySinkInfo(&held, nullptr), kOk);
    EXPECT_TRUE(WaitFor([&] {
        unsigned int now = 0;
        return m_System->getMemorySinkInfo(&now, nullptr) == kOk && now >= held + 4 * 512;
    }));
    // Compared after at least four more blocks were mixed, so an unchanged size shows that the
    // failed device gets no more of them, and the single log line that it is not reported again
    // for each block.
    EXPECT_EQ(FileBytes(m_Alsa.Path("played.raw")), played);
    EXPECT_EQ(printed.Count("Sound: the audio device failed"), 1) << printed.All();
}
}  // namespace device_output_tests
}  // namespace testing
}  // namespace soundkit
