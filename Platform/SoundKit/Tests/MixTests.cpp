// What the mixer makes of a channel's settings, listened to in the memory sink at 48000 Hz
// stereo with 1024-frame blocks.
#include <math.h>
#include <string.h>

#include <functional>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Plays ramps whose value at each frame is known, renders whole blocks into the memory sink and
// compares the output with a formula frame by frame. Output is interleaved, so stereo frame k sits
// at 2 * k and 2 * k + 1. Where a setting must hold from the first frame, the channel is started
// paused, set up, and only then unpaused, since it begins at the next rendered block. The clock of
// a new system is 0, so a delay given as a clock value is also a frame index into the first
// render. Most settings run through one parameterised test; loops, clocks, sample formats and
// speaker layouts follow.
constexpr unsigned int kMixBlock = 1024;

class MixTest : public KitFixture
{
protected:
    void SetUp() override { Start(); }
};

TEST_F(MixTest, PausedChannelStaysSilentAndStartsAtTheFirstBlockAfterUnpausing)
{
    Sound* ramp = MakeRamp(3000);
    Channel* channel = Play(ramp, true);
    std::vector<float> silent = Render(2);
    ASSERT_EQ(silent.size(), 2u * kMixBlock * 2);
    for (float s : silent)
        ASSERT_EQ(s, 0.0f);
    // Starts at 99 so that the 0 expected below must have been written by the call.
    unsigned int position = 99;
    ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
    EXPECT_EQ(position, 0u);

    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(3);
    ASSERT_EQ(out.size(), 3u * kMixBlock * 2);
    for (unsigned int k = 0; k < 3 * kMixBlock; ++k)
    {
        // Three blocks are 3072 frames and the ramp has 3000, so the last 72 must be silent.
        float expected = k < 3000 ? RampValue(k) : 0.0f;
        ASSERT_EQ(out[2 * k], expected) << "frame " << k;
        ASSERT_EQ(out[2 * k + 1], expected) << "frame " << k;
    }
}

// One setting applied to a ramp and what it does to frame k (left, right).
struct MixCase
{
    const char* name;
    // Runs while the channel is still paused. An ASSERT that fails in here leaves only this
    // function; the failure is recorded, but the test carries on.
    std::function<void(System*, Channel*)> apply;
    std::function<void(unsigned int, float*, float*)> expect;
};

class MixSettingTest : public MixTest, public ::testing::WithParamInterface<MixCase>
{
};

TEST_P(MixSettingTest, ShapesTheRampAsTheMixModelSays)
{
    Sound* ramp = MakeRamp(4000);
    Channel* channel = Play(ramp, true);
    GetParam().apply(m_System, channel);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    ASSERT_EQ(out.size(), kMixBlock * 2);
    for (unsigned int k = 0; k < kMixBlock; ++k)
    {
        float left = 0.0f, right = 0.0f;
        GetParam().expect(k, &left, &right);
        ASSERT_EQ(out[2 * k], left) << "left, frame " << k;
        ASSERT_EQ(out[2 * k + 1], right) << "right, frame " << k;
    }
}

// Puts the channel in the inner group and returns the outer one, so a caller can act on the parent
// and see it reach the channel two levels down. It returns a value, so its checks are EXPECT:
// ASSERT compiles only in functions returning void.
ChannelGroup* NestedGroups(System* system, Channel* channel, float outer, float inner)
{
    ChannelGroup *parent = nullptr, *child = nullptr;
    EXPECT_EQ(system->createChannelGroup("outer", &parent), kOk);
    EXPECT_EQ(system->createChannelGroup("inner", &child), kOk);
    EXPECT_EQ(parent->addGroup(child), kOk);
    EXPECT_EQ(parent->setVolume(outer), kOk);
    EXPECT_EQ(child->setVolume(inner), kOk);
    EXPECT_EQ(channel->setChannelGroup(child), kOk);
    return parent;
}

// Volumes and pans use factors such as 0.5 and 0.25, powers of two that scale a float without
// rounding, so the results can be compared exactly. Panning lowers the far side and leaves the
// near one at full level: 0.5 to the right gives left 1 - 0.5 = 0.5 and right 1. At double speed a
// block uses 2048 source frames, well inside the ramp's 4000, so no case runs off the end.
const MixCase kMixCases[] = {
    {"Volume",
     [](System*, Channel* c) { ASSERT_EQ(c->setVolume(0.5f), kOk); },
     [](unsigned int k, float* l, float* r) { *l = *r = RampValue(k) * 0.5f; }},
    {"DoubleFrequency",
     [](System*, Channel* c) { ASSERT_EQ(c->setFrequency(96000.0f), kOk); },
     [](unsigned int k, float* l, float* r) { *l = *r = RampValue(2 * k); }},
    {"HalfFrequencyInterpolates",
     [](System*, Channel* c) { ASSERT_EQ(c->setFrequency(24000.0f), kOk); },
     [](unsigned int k, float* l, float* r) {
         // At half speed an even output frame falls on a source frame and an odd one midway
         // between two: k = 5 gives i = 2, halfway from frame 2 to frame 3.
         unsigned int i = k / 2;
         *l = *r = k % 2 == 0 ? RampValue(i) : RampValue(i) + (RampValue(i + 1) - RampValue(i)) * 0.5f;
     }},
    {"PanLeft",
     [](System*, Channel* c) { ASSERT_EQ(c->setPan(-1.0f), kOk); },
     [](unsigned int k, float* l, float* r) {
         *l = RampValue(k);
         *r = 0.0f;
     }},
    {"PanHalfRight",
     [](System*, Channel* c) { ASSERT_EQ(c->setPan(0.5f), kOk); },
     [](unsigned int k, float* l, float* r) {
         *l = RampValue(k) * 0.5f;
         *r = RampValue(k);
     }},
    {"NestedGroupVolumes",
     [](System* s, Channel* c) { NestedGroups(s, c, 0.5f, 0.5f); },
     [](unsigned int k, float* l, float* r) { *l = *r = RampValue(k) * 0.25f; }},
    {"ParentMuteSilencesChildGroup",
     [](System* s, Channel* c) { ASSERT_EQ(NestedGroups(s, c, 1.0f, 1.0f)->setMute(true), kOk); },
     [](unsigned int, float* l, float* r) { *l = *r = 0.0f; }},
    {"ChannelMute",
     [](System*, Channel* c) { ASSERT_EQ(c->setMute(true), kOk); },
     [](unsigned int, float* l, float* r) { *l = *r = 0.0f; }},
    {"GroupPitchDoubles",
     [](System* s, Channel* c) {
         // The ramp plays at the output rate, so pitch 2 on the group steps two source frames per
         // output frame, the same result as doubling the channel's own frequency.
         ChannelGroup* g = nullptr;
         ASSERT_EQ(s->createChannelGroup("pitched", &g), kOk);
         ASSERT_EQ(g->setPitch(2.0f), kOk);
         ASSERT_EQ(c->setChannelGroup(g), kOk);
     },
     [](unsigned int k, float* l, float* r) { *l = *r = RampValue(2 * k); }},
    {"AudibilityFactorLeavesTheGainAlone",
     [](System* s, Channel*) {
         // Set on the master group, above the channel, the factor would show as a quarter of the
         // level if it took part in the gain.
         ChannelGroup* master = nullptr;
         ASSERT_EQ(s->getMasterChannelGroup(&master), kOk);
         ASSERT_EQ(master->setAudibilityFactor(0.25f), kOk);
     },
     [](unsigned int k, float* l, float* r) { *l = *r = RampValue(k); }},
    {"SeekThenPlay",
     [](System*, Channel* c) { ASSERT_EQ(c->setPosition(100, kTimeUnitPcm), kOk); },
     [](unsigned int k, float* l, float* r) { *l = *r = RampValue(k + 100); }},
    {"StartDelayMidBlock",
     [](System*, Channel* c) { ASSERT_EQ(c->setDelay(kDelayTypeDspClockStart, 0, 700), kOk); },
     [](unsigned int k, float* l, float* r) { *l = *r = k < 700 ? 0.0f : RampValue(k - 700); }},
    {"EndDelayCutsAtItsFrame",
     [](System*, Channel* c) { ASSERT_EQ(c->setDelay(kDelayTypeDspClockEnd, 0, 300), kOk); },
     [](unsigned int k, float* l, float* r) { *l = *r = k < 300 ? RampValue(k) : 0.0f; }},
    {"PauseDelayHoldsAtItsFrame",
     [](System*, Channel* c) { ASSERT_EQ(c->setDelay(kDelayTypeDspClockPause, 0, 512), kOk); },
     [](unsigned int k, float* l, float* r) { *l = *r = k < 512 ? RampValue(k) : 0.0f; }},
};

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Settings, MixSettingTest, ::testing::ValuesIn(kMixCases),
                         [](const ::testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

TEST_F(MixTest, StartDelayInALaterBlockLandsOnItsExactClock)
{
    Sound* ramp = MakeRamp(2000);
    Channel* channel = Play(ramp, true);
    // 2 * 1024 + 333 = 2381, so the start falls 333 frames into the third block.
    const unsigned int start = 2 * kMixBlock + 333;
    ASSERT_EQ(channel->setDelay(kDelayTypeDspClockStart, 0, start), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(5);
    ASSERT_EQ(out.size(), 5u * kMixBlock * 2);
    // Finding the start as the first non-zero sample works only because the ramp's first value is
    // not zero.
    unsigned int firstNonZero = 0;
    while (firstNonZero < out.size() / 2 && out[2 * firstNonZero] == 0.0f)
        ++firstNonZero;
    EXPECT_EQ(firstNonZero, start);
    EXPECT_EQ(out[2 * start], RampValue(0));
    // The last of the 2000 frames lands at 2381 + 1999 = 4380, inside the 5120 rendered, so a
    // frame lost or doubled at a block edge would show here.
    EXPECT_EQ(out[2 * (start + 1999)], RampValue(1999));
    EXPECT_EQ(out[2 * (start + 2000)], 0.0f);
}

TEST_F(MixTest, DSPClockGrowsByTheBlockAndSplitsAcrossTheWordBoundary)
{
    EXPECT_EQ(Clock(), 0u);
    ASSERT_EQ(m_System->renderBlocks(3), kOk);
    EXPECT_EQ(Clock(), 3u * kMixBlock);

    // This is 2^32 - 1024, one block short of the boundary. The first block brings the clock to
    // high 1, low 0 and the second to high 1, low 1024.
    ASSERT_EQ(Test_SetDSPClock(m_System, 0, 0xFFFFFFFFu - kMixBlock + 1), kOk);
    ASSERT_EQ(m_System->renderBlocks(2), kOk);
    unsigned int high = 0, low = 0;
    ASSERT_EQ(m_System->getDSPClock(&high, &low), kOk);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, kMixBlock);
}

TEST_F(MixTest, StartDelayPastTheWordBoundaryIsSampleExact)
{
    ASSERT_EQ(Test_SetDSPClock(m_System, 0, 0xFFFFFFFFu - 99), kOk);  // 100 frames before 2^32
    Sound* ramp = MakeRamp(1000);
    Channel* channel = Play(ramp, true);
    // High 1, low 10 is 2^32 + 10, which is 100 + 10 = 110 frames ahead. Comparing the low words
    // alone would take 10 as long past and start at once.
    ASSERT_EQ(channel->setDelay(kDelayTypeDspClockStart, 1, 10), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < 110; ++k)
        ASSERT_EQ(out[2 * k], 0.0f) << k;
    EXPECT_EQ(out[2 * 110], RampValue(0));
}

TEST_F(MixTest, NegativeFrequencyPlaysBackwardsFromThePosition)
{
    Sound* ramp = MakeRamp(500);
    Channel* channel = Play(ramp, true);
    // Playing backwards begins at the current position, so the channel is moved to the last frame
    // first; from 0 there would be hardly anything to play.
    ASSERT_EQ(channel->setPosition(499, kTimeUnitPcm), kOk);
    ASSERT_EQ(channel->setFrequency(-48000.0f), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < 500; ++k)
        ASSERT_EQ(out[2 * k], RampValue(499 - k)) << k;
    for (unsigned int k = 500; k < kMixBlock; ++k)
        ASSERT_EQ(out[2 * k], 0.0f) << k;
    // Running past frame 0 without a loop ends the channel, just as running past the end does
    // forwards.
    bool playing = true;
    ASSERT_EQ(channel->isPlaying(&playing), kOk);
    EXPECT_FALSE(playing);
}

TEST_F(MixTest, LoopPointsRepeatTheirInclusiveRange)
{
    Sound* ramp = MakeRamp(300, 48000, kLoopNormal);
    ASSERT_EQ(ramp->setLoopPoints(100, kTimeUnitPcm, 199, kTimeUnitPcm), kOk);
    Channel* channel = Play(ramp);
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < kMixBlock; ++k)
    {
        // Frames 0 to 199 play through once, then 100 to 199 repeat. Both loop points belong to
        // the loop, so its length is 199 - 100 + 1 = 100: k = 250 gives 100 + 50 = 150.
        unsigned int expected = k < 200 ? k : 100 + (k - 200) % 100;
        ASSERT_EQ(out[2 * k], RampValue(expected)) << k;
    }
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
    // The position is the next frame to play: 1024 - 200 = 824 frames were spent in the loop, 824
    // % 100 = 24, so it stands at 124.
    EXPECT_EQ(position, 100 + (kMixBlock - 200) % 100);
}

TEST_F(MixTest, LoopingBackwardsWrapsFromTheLoopStartToItsEnd)
{
    Sound* ramp = MakeRamp(50, 48000, kLoopNormal);
    Channel* channel = Play(ramp, true);
    ASSERT_EQ(channel->setPosition(9, kTimeUnitPcm), kOk);
    ASSERT_EQ(channel->setFrequency(-48000.0f), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    // In C++ the remainder of a negative number is negative, so the formula adds 50 and reduces
    // again: k = 10 gives -1, then 49, and k = 60 gives -51 % 50 = -1, again 49.
    for (unsigned int k = 0; k < 200; ++k)
    {
        // 9, 8, ... 0, then 49, 48, ...
        unsigned int expected = (unsigned int)((9 - (int)k) % 50 + 50) % 50;
        ASSERT_EQ(out[2 * k], RampValue(expected)) << k;
    }
}

TEST_F(MixTest, LoopModeSetOnTheChannelLoopsTheWholeSound)
{
    // The sound is made without a loop mode, so the looping heard below comes from the channel's
    // own setting.
    Sound* ramp = MakeRamp(100);
    Channel* channel = Play(ramp, true);
    ASSERT_EQ(channel->setMode(kLoopNormal), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < kMixBlock; ++k)
        ASSERT_EQ(out[2 * k], RampValue(k % 100)) << k;
    Mode mode = 0;
    ASSERT_EQ(channel->getMode(&mode), kOk);
    // getMode may report other bits too, so only the two loop bits are compared: the normal loop
    // must be set and loop-off cleared.
    EXPECT_EQ(mode & (kLoopOff | kLoopNormal), kLoopNormal);
}

TEST_F(MixTest, InterpolationBlendsNeighboursAtFractionalSteps)
{
    Sound* ramp = MakeRamp(2000);
    Channel* channel = Play(ramp, true);
    ASSERT_EQ(channel->setFrequency(72000.0f), kOk);  // 1.5 frames per output frame
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < 200; ++k)
    {
        // The source position is 1.5 * k, kept in whole numbers as 3 * k halves: k = 2 gives 6,
        // exactly frame 3, while k = 3 gives 9, halfway between frames 4 and 5.
        unsigned int i = (3 * k) / 2;
        float expected = (3 * k) % 2 == 0 ? RampValue(i) : RampValue(i) + (RampValue(i + 1) - RampValue(i)) * 0.5f;
        // Compared within a few units of float precision, as the blend may round differently in
        // the mixer than in this formula.
        ASSERT_FLOAT_EQ(out[2 * k], expected) << k;
    }
}

TEST_F(MixTest, TheLastFrameBlendsTowardSilence)
{
    Sound* ramp = MakeRamp(4);
    Channel* channel = Play(ramp, true);
    ASSERT_EQ(channel->setFrequency(24000.0f), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    // At half speed output frame 6 is source frame 3, the last one. Frame 7 falls at 3.5, with no
    // frame 4 to blend with, so silence takes its place and half the value is left. Frame 8 is
    // past the end.
    EXPECT_EQ(out[2 * 6], RampValue(3));
    EXPECT_EQ(out[2 * 7], RampValue(3) * 0.5f);
    EXPECT_EQ(out[2 * 8], 0.0f);
}

TEST_F(MixTest, ChannelsSumInTheMix)
{
    Sound* ramp = MakeRamp(2000);
    Channel* a = Play(ramp);
    // Both channels play the same sound and are running before the first render, so they start
    // together and the sum is 1 + 0.5 times the ramp.
    Channel* b = Play(ramp, true);
    ASSERT_EQ(b->setVolume(0.5f), kOk);
    ASSERT_EQ(b->setPaused(false), kOk);
    ASSERT_NE(a, b);
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < kMixBlock; ++k)
        ASSERT_EQ(out[2 * k], RampValue(k) * 1.5f) << k;
}

TEST_F(MixTest, UnpausingAfterThePauseDelayResumesWhereItHeld)
{
    Sound* ramp = MakeRamp(4000);
    Channel* channel = Play(ramp, true);
    ASSERT_EQ(channel->setDelay(kDelayTypeDspClockPause, 0, 512), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    Render(1);
    bool paused = false;
    ASSERT_EQ(channel->getPaused(&paused), kOk);
    EXPECT_TRUE(paused);
    // Non-zero starting values, so the zeros expected below must come from the call.
    unsigned int high = 1, low = 1;
    ASSERT_EQ(channel->getDelay(kDelayTypeDspClockPause, &high, &low), kOk);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0u) << "a fired pause delay clears itself";
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(1);
    // The first block played frames 0 to 511 and then held. The next block goes on at 512, not at
    // 1024, so the held half of the block used up no source frames.
    EXPECT_EQ(out[0], RampValue(512));
}

// Sample formats and channel layouts reach the mix with their documented scale.
struct FormatCase
{
    const char* name;
    SoundFormat format;
    int channels;
    // Bytes are in memory order, least significant first: {0x00, 0x40} is 0x4000.
    std::vector<uint8_t> frame;  // one frame of the sound, repeated
    float left, right;
};

class MixFormatTest : public MixTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(MixFormatTest, DecodesToTheExpectedFloats)
{
    const FormatCase& c = GetParam();
    const unsigned int frames = 16;
    Sound* sound = MakeSound(c.format, c.channels, 48000, frames);
    std::vector<uint8_t> bytes;
    for (unsigned int i = 0; i < frames; ++i)
        bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
    Fill(sound, bytes.data(), (unsigned int)bytes.size());
    Play(sound);
    std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], c.left);
    EXPECT_EQ(out[1], c.right);
    EXPECT_EQ(out[2 * 15], c.left);
    // The sound has 16 frames, so frame 15 is the last that carries the value and frame 16 is
    // silent.
    EXPECT_EQ(out[2 * 16], 0.0f);
}

// Copies the float's own bytes, which keeps the value bit for bit and needs no aligned buffer.
std::vector<uint8_t> FloatBytes(float a)
{
    std::vector<uint8_t> bytes(4);
    memcpy(bytes.data(), &a, 4);
    return bytes;
}

std::vector<uint8_t> FloatBytes(float a, float b)
{
    std::vector<uint8_t> bytes = FloatBytes(a);
    std::vector<uint8_t> second = FloatBytes(b);
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

// Integer samples are signed and divided by the size of their lowest value. For 8 bits 0x80 is
// -128 / 128 = -1, not the midpoint an unsigned reading would give. 0x4000 is 16384 / 32768 = 0.5,
// 0xC00000 is -4194304 / 8388608 = -0.5 and 0x20000000 is 2^29 / 2^31 = 0.25. All of these fit a
// float exactly, so the test compares with equality.
const FormatCase kFormatCases[] = {
    {"Pcm8", kSoundFormatPcm8, 1, {0x80}, -1.0f, -1.0f},
    {"Pcm16", kSoundFormatPcm16, 1, {0x00, 0x40}, 0.5f, 0.5f},
    {"Pcm16Minimum", kSoundFormatPcm16, 1, {0x00, 0x80}, -1.0f, -1.0f},
    {"Pcm24", kSoundFormatPcm24, 1, {0x00, 0x00, 0xC0}, -0.5f, -0.5f},
    {"Pcm32", kSoundFormatPcm32, 1, {0x00, 0x00, 0x00, 0x20}, 0.25f, 0.25f},
    {"PcmFloat", kSoundFormatPcmFloat, 1, FloatBytes(0.75f), 0.75f, 0.75f},
    {"StereoKeepsItsSides", kSoundFormatPcmFloat, 2, FloatBytes(0.5f, -0.25f), 0.5f, -0.25f},
};

INSTANTIATE_TEST_SUITE_P(Formats, MixFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Output layouts: a mono output hears the mean of a stereo sound; a 5.1 output gets a mono
// sound on its front pair and nothing elsewhere.
class MixLayoutTest : public KitFixture
{
};

TEST_F(MixLayoutTest, MonoOutputHearsTheMeanOfAStereoSound)
{
    KitOptions options;
    options.speakerMode = kSpeakerModeMono;
    Start(options);
    Sound* sound = MakeSound(kSoundFormatPcmFloat, 2, 48000, 4);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> frame = FloatBytes(0.5f, 0.25f);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    Fill(sound, bytes.data(), (unsigned int)bytes.size());
    Play(sound);
    std::vector<float> out = Render(1);
    // Mono output has one sample per frame, so the index is the frame number here. The mean is
    // (0.5 + 0.25) / 2 = 0.375, and frame 4 is the first after the four-frame sound.
    ASSERT_EQ(out.size(), kMixBlock);
    EXPECT_EQ(out[0], 0.375f);
    EXPECT_EQ(out[3], 0.375f);
    EXPECT_EQ(out[4], 0.0f);
}

TEST_F(MixLayoutTest, SurroundOutputCarriesAMonoSoundOnTheFrontPair)
{
    KitOptions options;
    options.speakerMode = kSpeakerMode5Point1;
    Start(options);
    Sound* ramp = MakeRamp(100);
    Play(ramp);
    std::vector<float> out = Render(1);
    // Six samples make a frame, so channel c of frame k is at 6 * k + c. The front pair gets the
    // ramp at full level, not split between the two.
    ASSERT_EQ(out.size(), kMixBlock * 6);
    for (unsigned int k = 0; k < 100; ++k)
    {
        ASSERT_EQ(out[6 * k], RampValue(k));
        ASSERT_EQ(out[6 * k + 1], RampValue(k));
        for (int c = 2; c < 6; ++c)
            ASSERT_EQ(out[6 * k + c], 0.0f);
    }
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
