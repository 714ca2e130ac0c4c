// The built-in units on the master group: the biquads against the standard formulas, the
// echo's timing, distortion and chorus at their edges, parameters and the types refused.
#include <math.h>
#include <string.h>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
constexpr unsigned int kEffectBlock = 1024;
constexpr int kRate = 48000;

class EffectTest : public KitFixture
{
protected:
    // The sink's 131072 frames hold more than the longest run here, the 24 + 47 blocks of the
    // biquad test, which come to 72704 frames.
    void SetUp() override
    {
        KitOptions options;
        options.sinkFrames = 1u << 17;
        Start(options);
        ASSERT_EQ(m_System->getMasterChannelGroup(&m_Master), kOk);
    }
    // The unit goes onto the master group, so whatever a test plays passes through it. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    DSP* AddBuiltin(DSPType type)
    {
        DSP* dsp = nullptr;
        EXPECT_EQ(m_System->createDSPByType(type, &dsp), kOk);
        EXPECT_EQ(m_Master->addDSP(dsp, nullptr), kOk);
        return dsp;
    }
    // The sound has the mixer's own rate, so sample k comes out at frame k and the tests can name
    // exact frames.
    Sound* MakeSamples(const std::vector<float>& samples, Mode mode)
    {
        Sound* sound = MakeSound(kSoundFormatPcmFloat, 1, kRate, (unsigned int)samples.size(), mode);
        Fill(sound, samples.data(), (unsigned int)(samples.size() * sizeof(float)));
        return sound;
    }
    // An impulse of 1 at frame 0, then silence.
    Sound* MakeImpulse() { return MakeSamples({1.0f, 0.0f, 0.0f, 0.0f}, kLoopOff); }
    // The left channel of the sink.
    std::vector<float> Left(const std::vector<float>& out)
    {
        // The sink is interleaved stereo: frame k's left value is at 2 * k.
        std::vector<float> left(out.size() / 2);
        for (size_t k = 0; k < left.size(); ++k)
            left[k] = out[2 * k];
        return left;
    }
    ChannelGroup* m_Master = nullptr;
};

// [SECTION] Biquads
struct BiquadCase
{
    DSPType type;
    float cutoff;
    float q;
    // In Hz, like the cutoff. It has to be a whole number, so that one second holds whole periods,
    // both for the looped sine and for the level measured over it.
    float frequency;
};

// The cookbook's response of a low-pass or high-pass biquad at a frequency, in dB.
double CookbookGainDb(const BiquadCase& c)
{
    // The expected gain is worked out from the coefficients alone. At the cutoff it equals Q for
    // both filter types, so Q 4 gives 20 * log10(4) = 12.04 dB and Q 1 gives 0 dB.
    const double w0 = 2.0 * M_PI * c.cutoff / kRate;
    const double alpha = sin(w0) / (2.0 * c.q);
    const double cw = cos(w0);
    double b0, b1;
    if (c.type == kDSPTypeLowpass)
    {
        b0 = (1.0 - cw) / 2.0;
        b1 = 1.0 - cw;
    }
    else
    {
        b0 = (1.0 + cw) / 2.0;
        b1 = -(1.0 + cw);
    }
    // Low-pass and high-pass differ only in the numerator. The coefficients are not divided by a0,
    // since that factor cancels in the ratio of the two magnitudes.
    const double b2 = b0, a0 = 1.0 + alpha, a1 = -2.0 * cw, a2 = 1.0 - alpha;
    const double w = 2.0 * M_PI * c.frequency / kRate;
    // The size of x0 + x1 * z^-1 + x2 * z^-2 on the unit circle at the angle w, from its real and
    // imaginary parts.
    auto magnitude = [w](double x0, double x1, double x2) {
        const double re = x0 + x1 * cos(w) + x2 * cos(2.0 * w);
        const double im = -x1 * sin(w) - x2 * sin(2.0 * w);
        return sqrt(re * re + im * im);
    };
    return 20.0 * log10(magnitude(b0, b1, b2) / magnitude(a0, a1, a2));
}

class BiquadTest : public EffectTest, public ::testing::WithParamInterface<BiquadCase>
{
};

TEST_P(BiquadTest, GainFollowsTheCookbookWithinATenthOfADecibel)
{
    const BiquadCase& c = GetParam();
    DSP* filter = AddBuiltin(c.type);
    ASSERT_EQ(filter->setParameter(0, c.cutoff), kOk);
    ASSERT_EQ(filter->setParameter(1, c.q), kOk);
    std::vector<float> sine(kRate);
    for (int n = 0; n < kRate; ++n)
        sine[n] = 0.5f * (float)sin(2.0 * M_PI * c.frequency * n / kRate);
    Play(MakeSamples(sine, kLoopNormal));
    Render(24);  // settles
    // 47 blocks are 48128 frames, the fewest that hold the full second summed below; 46 would give
    // 47104. The 24 blocks thrown away before are about half a second, in which the filter's onset
    // dies out.
    std::vector<float> left = Left(Render(47));
    ASSERT_GE(left.size(), (size_t)kRate);
    double sum = 0.0;
    for (int n = 0; n < kRate; ++n)  // whole periods of an integer frequency
        sum += (double)left[n] * left[n];
    const double rms = sqrt(sum / kRate);
    // The input's level is 0.5 / sqrt(2), about 0.354, so an output of that level reads 0 dB.
    const double measuredDb = 20.0 * log10(rms / (0.5 / sqrt(2.0)));
    EXPECT_NEAR(measuredDb, CookbookGainDb(c), 0.1);
    // Here the gain is also held against a fixed number, so the check does not rest on
    // CookbookGainDb alone.
    if (c.q == 1.0f && c.frequency == c.cutoff)
    {
        EXPECT_NEAR(measuredDb, 0.0, 0.1) << "Q 1 passes the cutoff at 0 dB";
    }
}

const BiquadCase kBiquadCases[] = {
    {kDSPTypeLowpass, 1000, 1, 500},   {kDSPTypeLowpass, 1000, 1, 1000},  {kDSPTypeLowpass, 1000, 1, 2000},
    {kDSPTypeLowpass, 1000, 1, 8000},  {kDSPTypeLowpass, 1000, 4, 800},   {kDSPTypeLowpass, 1000, 4, 1000},
    {kDSPTypeLowpass, 1000, 4, 1250},  {kDSPTypeHighpass, 1000, 1, 250},  {kDSPTypeHighpass, 1000, 1, 1000},
    {kDSPTypeHighpass, 1000, 1, 2000}, {kDSPTypeHighpass, 3000, 2, 3000},
};

INSTANTIATE_TEST_SUITE_P(Filters, BiquadTest, ::testing::ValuesIn(kBiquadCases),
                         [](const ::testing::TestParamInfo<BiquadCase>& info) {
                             const BiquadCase& c = info.param;
                             // Builds names such as LowpassCutoff1000Q4At800. GoogleTest wants
                             // them unique and without dots, so the values are cast to int; two
                             // cases that differ only in a fraction would clash.
                             return std::string(c.type == kDSPTypeLowpass ? "Lowpass" : "Highpass") + "Cutoff" +
                                    std::to_string((int)c.cutoff) + "Q" + std::to_string((int)c.q) + "At" +
                                    std::to_string((int)c.frequency);
                         });

// [SECTION] Echo
TEST_F(EffectTest, EchoRepeatsAfterItsDelayScaledByTheDecay)
{
    DSP* echo = AddBuiltin(kDSPTypeEcho);
    float delay = 0.0f;
    ASSERT_EQ(echo->getParameter(kDSPEchoDelay, &delay, nullptr, 0), kOk);
    EXPECT_EQ(delay, 500.0f) << "the default";
    ASSERT_EQ(echo->setParameter(kDSPEchoWetMix, 0.5f), kOk);
    Play(MakeImpulse());
    std::vector<float> left = Left(Render(50));  // a little over a second
    // 500 ms at 48 kHz is 24000 frames, and the second repeat falls at 48000, within the 51200
    // frames rendered. The first comes at the wet mix, 0.5, and the next is that times the decay
    // ratio of 0.5, which is 0.25. The loop runs one frame past 2 * first so as to include it.
    const size_t first = kRate / 2;
    ASSERT_GT(left.size(), 2 * first);
    for (size_t k = 0; k < 2 * first + 1; ++k)
    {
        const float expected = k == 0 ? 1.0f : (k == first ? 0.5f : (k == 2 * first ? 0.25f : 0.0f));
        ASSERT_EQ(left[k], expected) << "frame " << k;
    }
}

TEST_F(EffectTest, EchoParametersAreClampedIntoTheirRanges)
{
    DSP* echo = AddBuiltin(kDSPTypeEcho);
    float value = 0.0f;
    ASSERT_EQ(echo->setParameter(kDSPEchoDelay, 3.0f), kOk);
    ASSERT_EQ(echo->getParameter(kDSPEchoDelay, &value, nullptr, 0), kOk);
    EXPECT_EQ(value, 10.0f);
    ASSERT_EQ(echo->setParameter(kDSPEchoDelay, 70000.0f), kOk);
    ASSERT_EQ(echo->getParameter(kDSPEchoDelay, &value, nullptr, 0), kOk);
    EXPECT_EQ(value, 5000.0f);
    // Values out of range are moved to the nearest limit and accepted, but NaN and an unknown
    // index are refused. The ratio read afterwards is still 0.50, so the refused NaN left no
    // trace.
    EXPECT_EQ(echo->setParameter(kDSPEchoDecayRatio, NAN), kErrInvalidFloat);
    EXPECT_EQ(echo->setParameter(5, 1.0f), kErrInvalidParam);
    char text[16] = {};
    ASSERT_EQ(echo->getParameter(kDSPEchoDecayRatio, &value, text, sizeof(text)), kOk);
    EXPECT_STREQ(text, "0.50");
}

TEST_F(EffectTest, ReactivatedEchoForgetsWhatItHeld)
{
    DSP* echo = AddBuiltin(kDSPTypeEcho);
    ASSERT_EQ(echo->setParameter(kDSPEchoDelay, 100.0f), kOk);
    Play(MakeImpulse());
    // One block puts the impulse into the echo. Its repeat is due after 100 ms, at frame 4800,
    // well inside the ten blocks rendered next, so silence there means that reactivation emptied
    // the delay line.
    EXPECT_EQ(Render(1)[0], 1.0f);
    ASSERT_EQ(echo->setActive(false), kOk);
    ASSERT_EQ(echo->setActive(true), kOk);
    std::vector<float> out = Render(10);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

// [SECTION] Distortion and chorus
TEST_F(EffectTest, DistortionAtLevelZeroPassesTheSignalAndClipsSoftlyAbove)
{
    DSP* distortion = AddBuiltin(kDSPTypeDistortion);
    ASSERT_EQ(distortion->setParameter(kDSPDistortionLevel, 0.0f), kOk);
    Channel* channel = Play(MakeRamp(4000));
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < kEffectBlock; ++k)
        ASSERT_EQ(out[2 * k], RampValue(k)) << k;
    // The ramp has frames left and would add to the constant. For x = 0.5 the curve named below
    // gives 1.5 / 2 = 0.75.
    ASSERT_EQ(channel->stop(), kOk);
    ASSERT_EQ(distortion->setParameter(kDSPDistortionLevel, 0.5f), kOk);
    Play(MakeConstant(0.5f, 4096));
    EXPECT_FLOAT_EQ(Render(1)[0], 0.75f) << "3x / (1 + 2|x|)";
}

TEST_F(EffectTest, ChorusWithoutDepthDelaysItsTapsByTheDelay)
{
    DSP* chorus = AddBuiltin(kDSPTypeChorus);
    ASSERT_EQ(chorus->setParameter(kDSPChorusDryMix, 1.0f), kOk);
    ASSERT_EQ(chorus->setParameter(kDSPChorusWetMix1, 0.5f), kOk);
    ASSERT_EQ(chorus->setParameter(kDSPChorusWetMix2, 0.0f), kOk);
    ASSERT_EQ(chorus->setParameter(kDSPChorusWetMix3, 0.0f), kOk);
    ASSERT_EQ(chorus->setParameter(kDSPChorusDelay, 10.0f), kOk);
    ASSERT_EQ(chorus->setParameter(kDSPChorusDepth, 0.0f), kOk);
    Play(MakeImpulse());
    std::vector<float> left = Left(Render(1));
    // 10 ms are 480 frames, inside the one block rendered. Depth 0 keeps the delay from moving and
    // the other two taps are muted, so a single copy at 0.5 is expected.
    for (unsigned int k = 0; k < kEffectBlock; ++k)
        ASSERT_EQ(left[k], k == 0 ? 1.0f : (k == 480 ? 0.5f : 0.0f)) << k;
}

TEST_F(EffectTest, ReverbUnitWithoutRoomPassesItsDryPathAndWithARoomRings)
{
    DSP* reverb = AddBuiltin(kDSPTypeSfxReverb);
    Channel* channel = Play(MakeRamp(4000));
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < kEffectBlock; ++k)
        ASSERT_EQ(out[2 * k], RampValue(k)) << "Room -10000 by default, frame " << k;
    // The ramp must end before the impulse, or its remaining frames would mix into the tail. Room
    // goes up to let the reverb sound and the dry level goes to its floor, so that what is left is
    // the reverb alone.
    ASSERT_EQ(channel->stop(), kOk);
    ASSERT_EQ(reverb->setParameter(kDSPSfxReverbRoom, 0.0f), kOk);
    ASSERT_EQ(reverb->setParameter(kDSPSfxReverbDryLevel, -10000.0f), kOk);
    Play(MakeImpulse());
    std::vector<float> left = Left(Render(20));
    double early = 0.0, late = 0.0;
    // The conditional picks which sum to add to: frames below 12000 count as early, and the
    // remaining 8480 of the 20480 rendered as late.
    for (size_t k = 0; k < left.size(); ++k)
        (k < kRate / 4 ? early : late) += fabs(left[k]);
    EXPECT_EQ(left[0], 0.0f) << "no dry path";
    EXPECT_GT(early, 0.0);
    EXPECT_GT(late, 0.0) << "still ringing after a quarter second";
    EXPECT_LT(late, early) << "and dying away";
}

TEST_F(EffectTest, OnlyTheBuiltInTypesAreMade)
{
    struct TypeCase
    {
        // An int, since the table also holds numbers that are not built-in types, such as 999;
        // they are cast only for the call.
        int type;
        Result result;
        const char* name;
    };
    const TypeCase cases[] = {
        {kDSPTypeMixer, kOk, "Mixer"},           {kDSPTypeLowpass, kOk, "Lowpass"}, {kDSPTypeHighpass, kOk, "Highpass"},
        {kDSPTypeEcho, kOk, "Echo"},             {kDSPTypeDistortion, kOk, "Distortion"},
        {kDSPTypeChorus, kOk, "Chorus"},         {kDSPTypeSfxReverb, kOk, "Reverb"},
        {0, kErrUnsupported, nullptr},           {2, kErrUnsupported, nullptr},     {4, kErrUnsupported, nullptr},
        {10, kErrUnsupported, nullptr},          {16, kErrUnsupported, nullptr},    {999, kErrUnsupported, nullptr},
    };
    for (const TypeCase& c : cases)
    {
        DSP* dsp = nullptr;
        EXPECT_EQ(m_System->createDSPByType((DSPType)c.type, &dsp), c.result) << c.type;
        if (c.result != kOk)
        {
            EXPECT_EQ(dsp, nullptr);
            continue;
        }
        char name[32] = {};
        ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), kOk);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(dsp->release(), kOk);
    }
}

TEST_F(EffectTest, MixerUnitSumsItsInputs)
{
    DSP* mixer = AddBuiltin(kDSPTypeMixer);
    DSP* below = nullptr;
    // The unit already below the mixer is connected a second time, so the mixer gets the same
    // signal through two inputs and 0.25 has to come out as 0.5.
    ASSERT_EQ(mixer->getInput(0, &below, nullptr), kOk);
    ASSERT_EQ(mixer->addInput(below, nullptr), kOk);
    Play(MakeConstant(0.25f, 4096));
    EXPECT_EQ(Render(1)[0], 0.5f);
    EXPECT_EQ(mixer->setParameter(0, 1.0f), kErrInvalidParam) << "no parameters";
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
