// The taps on the final mix: the WAV file and the memory sink.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Compares what the two taps on the mix keep with what was rendered. The WAV tests play a scene,
// render blocks into a file in a fresh temporary folder, close it, and read it back through a
// small parser or through sox. The memory sink test overfills a ring and works out by frame number
// which parts of the ramp were kept. The remaining checks cover refused formats and paths, and
// calls made before the system is initialised.
constexpr unsigned int kOutputBlock = 1024;

// A file that can't be opened gives the same empty vector as an empty file; ParseWav rejects both
// as shorter than 12 bytes.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

// Little-endian whatever the host: bytes 10 27 00 00 give 0x2710 = 10000. The top byte is widened
// before its shift, since 0x80 or more shifted by 24 would not fit an int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; }
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

// The parts of a RIFF/WAVE file a reader needs, found chunk by chunk.
struct WavFile
{
    bool valid = false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0, factFrames = 0;
    bool hasFact = false;
    std::vector<uint8_t> data;
};

// Each early return leaves valid false, so callers check that flag before they use the other
// fields. Unknown chunks are skipped, and the order of chunks doesn't matter.
WavFile ParseWav(const std::vector<uint8_t>& b)
{
    WavFile wav;
    // The RIFF size leaves out the first 8 bytes, so it must equal the file length less 8. A
    // header whose size was not filled in at closing fails here.
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(b.data() + 8, "WAVE", 4) != 0 || U32(b, 4) != b.size() - 8)
        return wav;
    size_t at = 12;
    bool haveFormat = false, haveData = false;
    while (at + 8 <= b.size())
    {
        uint32_t size = U32(b, at + 4);
        if (at + 8 + size > b.size())
            return wav;
        if (memcmp(b.data() + at, "fmt ", 4) == 0)
        {
            wav.tag = U16(b, at + 8);
            wav.channels = U16(b, at + 10);
            wav.rate = U32(b, at + 12);
            uint32_t byteRate = U32(b, at + 16);
            uint16_t blockAlign = U16(b, at + 20);
            wav.bits = U16(b, at + 22);
            // The derived fields must agree with the basic ones: 16-bit stereo at 48000 Hz needs a
            // block align of 4 and a byte rate of 192000.
            haveFormat = blockAlign == wav.channels * wav.bits / 8 && byteRate == wav.rate * blockAlign;
        }
        else if (memcmp(b.data() + at, "fact", 4) == 0)
        {
            wav.hasFact = true;
            wav.factFrames = U32(b, at + 8);
        }
        else if (memcmp(b.data() + at, "data", 4) == 0)
        {
            wav.data.assign(b.begin() + (long)at + 8, b.begin() + (long)(at + 8 + size));
            haveData = true;
        }
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14, the last being
        // padding that its size doesn't count.
        at += 8 + size + (size & 1);
    }
    wav.valid = haveFormat && haveData;
    return wav;
}

class OutputTest : public KitFixture
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/soundkit_wav_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // The base class goes first, then the file, then the folder, as rmdir removes only an
        // empty one. In tests that wrote no file the unlink just fails and is ignored.
        KitFixture::TearDown();
        unlink(Path().c_str());
        rmdir(m_Folder.c_str());
    }
    std::string Path() const { return m_Folder + "/mix.wav"; }
    // Two voices, one panned, so the file holds distinct left and right content.
    void PlayScene()
    {
        Sound* ramp = MakeRamp(3000, 48000, kLoopNormal);
        Channel* a = Play(ramp);
        // Starts paused so that no block is mixed before its rate and volume are set. At 61000 Hz
        // it reads about 1.27 source frames per output frame, which brings interpolated values
        // into the mix.
        Channel* b = Play(ramp, true);
        ASSERT_EQ(a->setPan(-0.5f), kOk);
        ASSERT_EQ(b->setFrequency(61000.0f), kOk);
        ASSERT_EQ(b->setVolume(0.9f), kOk);
        ASSERT_EQ(b->setPaused(false), kOk);
    }
    std::string m_Folder;
};

struct WavCase
{
    const char* name;
    SoundFormat format;
    uint16_t tag;
    uint16_t bits;
};

class WavOutputTest : public OutputTest, public ::testing::WithParamInterface<WavCase>
{
};

TEST_P(WavOutputTest, FileIsValidRiffHoldingTheMemorySinksSamples)
{
    const WavCase& c = GetParam();
    Start();
    PlayScene();
    ASSERT_EQ(m_System->setWavSink(Path().c_str(), c.format), kOk);
    std::vector<float> mix = Render(6);
    ASSERT_EQ(m_System->setWavSink(nullptr, kSoundFormatNone), kOk);
    Render(1);  // after closing, nothing more reaches the file

    WavFile wav = ParseWav(ReadFile(Path()));
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.tag, c.tag);
    EXPECT_EQ(wav.bits, c.bits);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000u);
    const size_t samples = 6u * kOutputBlock * 2;
    // 12288 samples take 49152 bytes as float and 24576 as 16-bit.
    ASSERT_EQ(wav.data.size(), samples * c.bits / 8);
    if (c.format == kSoundFormatPcmFloat)
    {
        EXPECT_TRUE(wav.hasFact);
        EXPECT_EQ(wav.factFrames, 6u * kOutputBlock);
        ASSERT_EQ(memcmp(wav.data.data(), mix.data(), samples * 4), 0) << "float samples are the mix itself";
    }
    else
    {
        for (size_t i = 0; i < samples; ++i)
        {
            int16_t stored = (int16_t)U16(wav.data, i * 2);
            // Clamping comes before scaling: a mix of 1.2 is stored as 32767, while 1.2 * 32767 =
            // 39320 would not fit 16 bits.
            float clamped = mix[i] > 1.0f ? 1.0f : (mix[i] < -1.0f ? -1.0f : mix[i]);
            ASSERT_EQ(stored, (int16_t)lrintf(clamped * 32767.0f)) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WavOutputTest,
                         ::testing::Values(WavCase{"Float32", kSoundFormatPcmFloat, 3, 32}, WavCase{"Pcm16", kSoundFormatPcm16, 1, 16}),
                         [](const ::testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });

TEST_F(OutputTest, OutsideReaderAgreesOnTheFile)
{
    if (system("command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed";
    Start();
    PlayScene();
    ASSERT_EQ(m_System->setWavSink(Path().c_str(), kSoundFormatPcm16), kOk);
    Render(4);
    ASSERT_EQ(m_System->close(), kOk) << "close finishes the file";
    // sox prints the stat report on standard error, hence the redirection into the pipe.
    std::string command = "sox '" + Path() + "' -n stat 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char line[256];
    while (fgets(line, sizeof(line), pipe) != nullptr)
        report += line;
    ASSERT_EQ(pclose(pipe), 0) << report;
    size_t at = report.find("Samples read:");
    ASSERT_NE(at, std::string::npos) << report;
    // 13 is the length of the label, and strtoul skips the blanks after it. sox counts the samples
    // of both channels, so four blocks make 8192.
    EXPECT_EQ(strtoul(report.c_str() + at + 13, nullptr, 10), 4ul * kOutputBlock * 2) << report;
}

TEST_F(OutputTest, WavSinkRefusesOtherFormatsAndUnwritablePaths)
{
    Start();
    EXPECT_EQ(m_System->setWavSink(Path().c_str(), kSoundFormatPcm24), kErrFormat);
    EXPECT_EQ(m_System->setWavSink((m_Folder + "/missing/mix.wav").c_str(), kSoundFormatPcm16), kErrFileNotFound);
    EXPECT_EQ(m_System->setWavSink(nullptr, kSoundFormatNone), kOk) << "closing no file is fine";
}

TEST_F(OutputTest, MemorySinkKeepsWhatFitsAndCountsTheRest)
{
    KitOptions options;
    options.sinkFrames = 2500;
    Start(options);
    Sound* ramp = MakeRamp(4000);
    Play(ramp);
    ASSERT_EQ(m_System->renderBlocks(3), kOk);
    unsigned int held = 0, dropped = 0;
    ASSERT_EQ(m_System->getMemorySinkInfo(&held, &dropped), kOk);
    EXPECT_EQ(held, 2500u);
    EXPECT_EQ(dropped, 3u * kOutputBlock - 2500);
    std::vector<float> part(2 * 1000);
    unsigned int read = 0;
    ASSERT_EQ(m_System->readMemorySink(part.data(), 1000, &read), kOk);
    ASSERT_EQ(read, 1000u);
    EXPECT_EQ(part[0], RampValue(0));
    EXPECT_EQ(part[2 * 999], RampValue(999));
    // The read left 1500 frames held and 1000 free, so this block of 1024 loses its last 24.
    ASSERT_EQ(m_System->renderBlocks(1), kOk);  // wraps around the ring
    std::vector<float> rest = Drain();
    ASSERT_EQ(rest.size(), 2u * 2500);
    EXPECT_EQ(rest[0], RampValue(1000));
    EXPECT_EQ(rest[2 * 1499], RampValue(2499));
    // Frames 2500 to 3071 were dropped, so the ramp jumps from 2499 to 3072 between these two
    // entries.
    EXPECT_EQ(rest[2 * 1500], RampValue(3 * kOutputBlock)) << "the fourth block follows what was kept";
    ASSERT_EQ(m_System->setMemorySink(0), kOk);
    EXPECT_EQ(m_System->getMemorySinkInfo(&held, &dropped), kErrUnsupported);
}

TEST_F(OutputTest, SinksNeedAnInitialisedSystem)
{
    // Created without the fixture's Start, so the system exists but is not initialised.
    ASSERT_EQ(System_Create(&m_System), kOk);
    EXPECT_EQ(m_System->setMemorySink(16), kErrUninitialized);
    EXPECT_EQ(m_System->setWavSink(Path().c_str(), kSoundFormatPcm16), kErrUninitialized);
    EXPECT_EQ(m_System->renderBlocks(1), kErrUninitialized);
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
