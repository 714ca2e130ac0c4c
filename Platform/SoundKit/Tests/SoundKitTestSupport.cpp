/*
 * Gives the kit's tests a configured system, sounds with known samples, and DSP units and
 * callbacks that record how they were called. Start builds the system and TearDown releases it; in
 * between, sounds are made and filled through lock and unlock, Play starts them, and Render mixes
 * blocks and returns what the memory sink holds as interleaved floats. Callbacks find their record
 * through user data, so a record has to outlive the system, whose release can still call them.
 * Failed steps are reported as gtest failures, and helpers that return a pointer may then return
 * null.
 */
#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace soundkit
{
namespace testing
{
// A channel without a log is ignored. The calling thread is stored with each record so that a test
// can tell where a callback was delivered.
Result RecordCallback(Channel* channel, ChannelCallbackType type, void* commandData1, void*)
{
    void* userData = nullptr;
    EXPECT_EQ(channel->getUserData(&userData), kOk);
    if (userData != nullptr)
    {
        static_cast<CallbackLog*>(userData)->records.push_back(
            CallbackRecord{channel, type, (intptr_t)commandData1, pthread_self()});
    }
    return kOk;
}

namespace
{
// TestUnitRead accepts a null result, but the other callbacks use it unchecked, so a description
// with these callbacks must carry its TestUnit in userdata.
TestUnit* UnitOf(DSPState* state)
{
    void* userData = nullptr;
    EXPECT_EQ(state->instance->getUserData(&userData), kOk);
    return static_cast<TestUnit*>(userData);
}

Result TestUnitRead(DSPState* state, float* in, float* out, unsigned int length, int inChannels, int outChannels)
{
    TestUnit* u = UnitOf(state);
    if (u == nullptr)
        return kOk;
    ++u->reads;
    u->lastLength = length;
    u->totalLength += length;
    u->lastInChannels = inChannels;
    u->lastOutChannels = outChannels;
    u->lastInFirst = in[0];
    u->threads.push_back(pthread_self());
    // With write off the call is still counted and noted, but out is left untouched and generated
    // does not advance.
    if (!u->write)
        return kOk;
    for (unsigned int n = 0; n < length; ++n)
    {
        for (int c = 0; c < outChannels; ++c)
        {
            // Output channels beyond the input's read as 0 and so get only the offset. Mono 0.5
            // into stereo with scale 2 and offset 0.25 writes 1.25 and 0.25.
            float x = c < inChannels ? in[n * inChannels + c] : 0.0f;
            // A ramp ignores the input and goes on across reads: after 1024 generated frames the
            // next value is 1025.
            out[n * outChannels + c] = u->ramp ? (float)(u->generated + n + 1) : x * u->scale + u->offset;
        }
    }
    // Advanced only after the loop, which numbers its frames from the value at the start of the
    // read.
    u->generated += length;
    return kOk;
}

Result TestUnitCreate(DSPState* state)
{
    TestUnit* u = UnitOf(state);
    ++u->creates;
    // A test sets createResult to make creation fail; the attempt is counted either way.
    return u->createResult;
}

Result TestUnitRelease(DSPState* state)
{
    ++UnitOf(state)->releases;
    return kOk;
}

Result TestUnitReset(DSPState* state)
{
    ++UnitOf(state)->resets;
    return kOk;
}

Result TestUnitSetPosition(DSPState* state, unsigned int position)
{
    UnitOf(state)->positions.push_back(position);
    return kOk;
}
}  // namespace

DSPDescription TestUnitDescription(TestUnit* unit, const char* name, int channels)
{
    DSPDescription d;
    // Clears every callback and field not set below, and also provides the terminator for the
    // name, since strncpy copies at most one byte less than the array holds.
    memset(&d, 0, sizeof(d));
    strncpy(d.name, name, sizeof(d.name) - 1);
    d.channels = channels;
    d.create = TestUnitCreate;
    d.release = TestUnitRelease;
    d.reset = TestUnitReset;
    d.read = TestUnitRead;
    d.setposition = TestUnitSetPosition;
    d.userdata = unit;
    return d;
}

Sound* KitFixture::MakeConstant(float value, unsigned int frames, int channels, Mode mode)
{
    Sound* sound = MakeSound(kSoundFormatPcmFloat, channels, 48000, frames, mode);
    std::vector<float> samples((size_t)frames * channels, value);
    // MakeSound only records a failure and goes on, so the pointer can be null here.
    if (sound != nullptr)
        Fill(sound, samples.data(), (unsigned int)(samples.size() * sizeof(float)));
    return sound;
}

DSP* KitFixture::MakeUnit(TestUnit& unit, const char* name, int channels)
{
    DSPDescription d = TestUnitDescription(&unit, name, channels);
    DSP* dsp = nullptr;
    EXPECT_EQ(m_System->createDSP(&d, &dsp), kOk);
    return dsp;
}

void KitFixture::TearDown()
{
    // The check and the reset below let a test call TearDown half way and then SetUp for a fresh
    // system, and they make it harmless when Start never created one.
    if (m_System != nullptr)
    {
        EXPECT_EQ(m_System->release(), kOk);
    }
    m_System = nullptr;
    Test_ClearFaults();
}

void KitFixture::Start(const KitOptions& options)
{
    // The output, buffer, voice, speaker and clock settings are made before init, the sink after
    // it. If a step fails, the ASSERT leaves with m_System set, so TearDown still releases the
    // system.
    m_Options = options;
    ASSERT_EQ(System_Create(&m_System), kOk);
    ASSERT_EQ(m_System->setOutput(options.output), kOk);
    ASSERT_EQ(m_System->setDSPBufferSize(options.blockLength, 4), kOk);
    ASSERT_EQ(m_System->setSoftwareChannels(options.softwareChannels), kOk);
    ASSERT_EQ(m_System->setSpeakerMode(options.speakerMode), kOk);
    ASSERT_EQ(m_System->setVirtualClock(options.virtualClock), kOk);
    ASSERT_EQ(m_System->init(options.maxChannels, kInitNormal, nullptr), kOk);
    if (options.sinkFrames != 0)
    {
        ASSERT_EQ(m_System->setMemorySink(options.sinkFrames), kOk);
    }
}

Sound* KitFixture::MakeSound(SoundFormat format, int channels, int rate, unsigned int frames, Mode mode)
{
    // Bytes per sample, indexed by the SoundFormat value, so the table must follow the enum's
    // order and no format beyond its six entries may be passed.
    static const int kBytes[] = {0, 1, 2, 3, 4, 4};
    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // The length is in bytes: 1000 frames of stereo PCM16 are 1000 × 2 × 2 = 4000.
    exinfo.length = frames * (unsigned int)channels * (unsigned int)kBytes[format];
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = rate;
    exinfo.format = format;
    Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound(nullptr, mode | kOpenUser, &exinfo, &sound), kOk);
    return sound;
}

void KitFixture::Fill(Sound* sound, const void* bytes, unsigned int length)
{
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, length, &p1, &p2, &l1, &l2), kOk);
    // The lock starts at 0, so data that fits comes back in one part. Data longer than the sound
    // gets a shorter part and stops here, before memcpy could write past it.
    ASSERT_EQ(l1, length);
    memcpy(p1, bytes, length);
    ASSERT_EQ(sound->unlock(p1, p2, l1, l2), kOk);
}

Sound* KitFixture::MakeRamp(unsigned int frames, int rate, Mode mode)
{
    Sound* sound = MakeSound(kSoundFormatPcm16, 1, rate, frames, mode);
    std::vector<int16_t> ramp(frames);
    // The values fit 16 bits for the first 4095 frames, up to 4095 × 8 = 32760. The next would be
    // 32768, so longer ramps no longer match RampValue.
    for (unsigned int k = 0; k < frames; ++k)
        ramp[k] = (int16_t)((k + 1) * 8);
    if (sound != nullptr)
        Fill(sound, ramp.data(), frames * 2);
    return sound;
}

Channel* KitFixture::Play(Sound* sound, bool paused, CallbackLog* log)
{
    Channel* channel = nullptr;
    EXPECT_EQ(m_System->playSound(kChannelFree, sound, paused, &channel), kOk);
    if (channel != nullptr && log != nullptr)
    {
        // The log is attached before the callback, so the first call already finds it.
        EXPECT_EQ(channel->setUserData(log), kOk);
        EXPECT_EQ(channel->setCallback(RecordCallback), kOk);
    }
    return channel;
}

std::vector<float> KitFixture::Drain()
{
    int channels = 0;
    EXPECT_EQ(m_System->getSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, nullptr), kOk);
    unsigned int held = 0;
    EXPECT_EQ(m_System->getMemorySinkInfo(&held, nullptr), kOk);
    // The sink counts frames, not samples: 1024 held stereo frames need 2048 floats.
    std::vector<float> frames((size_t)held * (size_t)channels);
    unsigned int read = 0;
    EXPECT_EQ(m_System->readMemorySink(frames.data(), held, &read), kOk);
    EXPECT_EQ(read, held);
    return frames;
}

std::vector<float> KitFixture::Render(int blocks)
{
    // Blocks rendered earlier but not drained are still in the sink and would come first in the
    // result.
    EXPECT_EQ(m_System->renderBlocks(blocks), kOk);
    return Drain();
}

uint64_t KitFixture::Clock()
{
    unsigned int high = 0, low = 0;
    EXPECT_EQ(m_System->getDSPClock(&high, &low), kOk);
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    return ((uint64_t)high << 32) | low;
}

std::vector<float> SineFloats(unsigned int frames, int channels, int rate, double frequency, double level)
{
    std::vector<float> samples((size_t)frames * channels);
    // The phase is computed from the frame number each time, so no rounding error builds up over
    // long sounds.
    for (unsigned int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples[(size_t)n * channels + c] = (float)(level * sin(2.0 * M_PI * frequency * (c + 1) * n / rate));
    return samples;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples)
{
    std::vector<int16_t> out(samples.size());
    // Full scale is 32767, so 1.0 fits 16 bits. There is no clamp: samples must lie within -1 to
    // 1.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = (int16_t)lrintf(samples[i] * 32767.0f);
    return out;
}

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/soundkit_test_XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array and
    // not a pointer to a literal.
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    m_Path = made != nullptr ? made : "/tmp";
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

void TempFolder::Write(const char* name, const std::vector<uint8_t>& bytes) const
{
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    EXPECT_TRUE(out.good());
}

Sound* KitFixture::OpenMemory(const std::vector<uint8_t>& bytes, Mode mode, SoundType suggested, Result expected)
{
    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // The source is passed as a bare pointer, so its size has to travel in the creation info.
    exinfo.length = (unsigned int)bytes.size();
    exinfo.suggestedsoundtype = suggested;
    Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), mode | kOpenMemory, &exinfo, &sound), expected);
    return sound;
}

std::vector<uint8_t> KitFixture::LockedBytes(Sound* sound)
{
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, kTimeUnitPcmBytes), kOk);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    std::vector<uint8_t> bytes;
    if (sound->lock(0, length, &p1, &p2, &l1, &l2) != kOk)
        return bytes;
    // A lock of the whole sound from 0 does not wrap, so the first part holds every byte. A failed
    // lock has already returned an empty vector.
    bytes.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + l1);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), kOk);
    return bytes;
}

std::vector<float> KitFixture::PlayAlone(Sound* sound, int blocks)
{
    // Discards blocks left from earlier renders so that the result begins with this sound. Other
    // channels are not stopped; the caller must have nothing else playing.
    Drain();
    Channel* channel = Play(sound);
    std::vector<float> out = Render(blocks);
    if (channel != nullptr)
        channel->stop();
    return out;
}
}  // namespace testing
}  // namespace soundkit
