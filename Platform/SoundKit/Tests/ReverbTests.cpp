// Reverb zones and the global reverb: the preset table, sends, the listener's position in
// and around a zone, the tail's decay, and the audio module's walk that moves "SFX Reverb"
// under the master group's units. An impulse of 1 on a 2D channel shows the dry path at
// frame 0 and the reverb after it.
#include <math.h>
#include <string.h>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Rms also uses this to turn seconds into output frames, so it has to match the rate of the mix as
// well as that of the impulse.
constexpr int kReverbRate = 48000;

class ReverbTest : public KitFixture
{
protected:
    void SetUp() override
    {
        KitOptions options;
        // 131072 frames hold 128 blocks of 1024; the longest render in these tests is 50 blocks,
        // 51200 frames.
        options.sinkFrames = 1u << 17;
        Start(options);
    }
    // Checks with EXPECT because gtest's ASSERT macros can only be used in functions that return
    // void. The zone is left to the system's release unless a test releases it itself.
    Reverb* MakeZone(const ReverbProperties& properties, Vector position, float minDistance, float maxDistance)
    {
        Reverb* reverb = nullptr;
        EXPECT_EQ(m_System->createReverb(&reverb), kOk);
        EXPECT_EQ(reverb->setProperties(&properties), kOk);
        EXPECT_EQ(reverb->set3DAttributes(&position, minDistance, maxDistance), kOk);
        return reverb;
    }
    void PlaceListener(Vector position)
    {
        ASSERT_EQ(m_System->set3DListenerAttributes(0, &position, nullptr, nullptr, nullptr), kOk);
    }
    Channel* PlayImpulse(int sendRoom = 0)
    {
        Sound* impulse = MakeSound(kSoundFormatPcmFloat, 1, kReverbRate, 4);
        const float samples[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        Fill(impulse, samples, sizeof(samples));
        // Started paused so that the send level is in place before the impulse, which is all in
        // frame 0, can be mixed.
        Channel* channel = Play(impulse, true);
        ReverbChannelProperties send{sendRoom};
        EXPECT_EQ(channel->setReverbProperties(&send), kOk);
        EXPECT_EQ(channel->setPaused(false), kOk);
        return channel;
    }
    // Sum of |sample| of both channels from frame 1 on, over blocks.
    double TailOf(int blocks)
    {
        // The impulse must have been started since the last render, because its dry sample is
        // expected at the very first frame. Render drains the sink, so a second call in one test
        // measures only the new blocks.
        std::vector<float> out = Render(blocks);
        EXPECT_EQ(out[0], 1.0f) << "the dry impulse";
        double sum = 0.0;
        // Samples are interleaved stereo: indexes 0 and 1 are the dry frame 0, so index 2 is the
        // left sample of frame 1.
        for (size_t k = 2; k < out.size(); ++k)
            sum += fabs(out[k]);
        return sum;
    }
    // RMS of the left channel over [from, to) seconds of an impulse's response.
    static double Rms(const std::vector<float>& out, double from, double to)
    {
        // 0.2 to 0.3 seconds becomes frames 9600 to 14400. The span must not be empty, since its
        // length is the divisor, and the caller must have rendered at least up to its end.
        size_t a = (size_t)(from * kReverbRate), b = (size_t)(to * kReverbRate);
        double sum = 0.0;
        for (size_t k = a; k < b; ++k)
            sum += (double)out[2 * k] * out[2 * k];
        return sqrt(sum / (double)(b - a));
    }
};

TEST_F(ReverbTest, PresetRowsHoldThePublicEnvironments)
{
    const ReverbProperties& off = kReverbPresets[kReverbPresetOff];
    EXPECT_EQ(off.Room, -10000);
    EXPECT_EQ(off.Instance, 0);
    EXPECT_EQ(off.Environment, -1);
    EXPECT_EQ(off.EnvDiffusion, 1.0f);
    EXPECT_EQ(off.DecayLFRatio, 1.0f);
    EXPECT_EQ(off.ModulationTime, 0.25f);
    EXPECT_EQ(off.ModulationDepth, 0.0f);
    EXPECT_EQ(off.Flags, 0x33fu);

    const ReverbProperties& generic = kReverbPresets[kReverbPresetGeneric];
    EXPECT_EQ(generic.Room, -1000);
    EXPECT_EQ(generic.RoomHF, -100);
    EXPECT_EQ(generic.DecayTime, 1.49f);
    EXPECT_EQ(generic.DecayHFRatio, 0.83f);
    EXPECT_EQ(generic.Reflections, -2602);
    EXPECT_EQ(generic.ReflectionsDelay, 0.007f);
    EXPECT_EQ(generic.Reverb, 200);
    EXPECT_EQ(generic.ReverbDelay, 0.011f);
    EXPECT_EQ(generic.HFReference, 5000.0f);
    EXPECT_EQ(generic.LFReference, 250.0f);
    EXPECT_EQ(generic.Diffusion, 100.0f);
    EXPECT_EQ(generic.Density, 100.0f);

    // Environment is one less than the row, so row 1 has 0. Off is checked apart, above: its Room
    // of -10000 would fail the -1000 expected here.
    for (int row = 1; row < kReverbPresetCount; ++row)
    {
        const ReverbProperties& p = kReverbPresets[row];
        EXPECT_EQ(p.Environment, row - 1) << row;
        EXPECT_EQ(p.Room, -1000) << row;
        EXPECT_GE(p.DecayTime, 0.1f) << row;
        EXPECT_LE(p.DecayTime, 20.0f) << row;
        EXPECT_GE(p.Reflections, -10000) << row;
        EXPECT_LE(p.Reverb, 2000) << row;
    }
    EXPECT_EQ(kReverbPresets[kReverbPresetHangar].DecayTime, 10.05f);
    EXPECT_EQ(kReverbPresets[kReverbPresetQuarry].Reflections, -10000) << "a gain of 0";
    EXPECT_EQ(kReverbPresets[kReverbPresetPsychotic].Density, 6.25f);
}

// One listener position and whether a reverb tail is expected there.
struct ZoneCase
{
    const char* name;
    Vector listener;
    bool tail;
};

// Each case gets its own fixture and so its own system, which keeps one case's tail out of the
// next.
class ZoneTest : public ReverbTest, public ::testing::WithParamInterface<ZoneCase>
{
};

TEST_P(ZoneTest, TheListenersPlaceDecidesTheTail)
{
    MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);
    PlaceListener(GetParam().listener);
    PlayImpulse();
    const double tail = TailOf(40);
    if (GetParam().tail)
    {
        EXPECT_GT(tail, 1.0);
    }
    else
    {
        // Compared with exact zero, not a tolerance: outside the zone the reverb may add nothing
        // at all to the mix.
        EXPECT_EQ(tail, 0.0);
    }
}

// The zone is at the origin with distances 10 and 15, so these are 0, 9, 20 and 15 away. The last
// one pins the edge: a listener exactly at the maximum distance already counts as outside.
const ZoneCase kZoneCases[] = {
    {"AtTheCentre", {0, 0, 0}, true},
    {"InsideMin", {0, 9, 0}, true},
    {"BeyondMax", {20, 0, 0}, false},
    {"JustAtMax", {0, 0, 15}, false},
};

// gtest needs unique test names made of letters, digits and underscores, so the name of a new case
// has to keep to that.
INSTANTIATE_TEST_SUITE_P(Listener, ZoneTest, ::testing::ValuesIn(kZoneCases),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

// The first run does not place the listener, so it relies on the starting position lying within 10
// of the origin.
TEST_F(ReverbTest, BetweenMinAndMaxTheZoneFadesTowardsNone)
{
    MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);
    PlayImpulse();
    const double inside = TailOf(20);
    // The second run needs a new system, or the first tail would ring on into it. TearDown has to
    // come first because SetUp overwrites m_System; the framework's own TearDown then releases the
    // second system.
    ReverbTest::TearDown();
    SetUp();
    MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);
    // 12.5 is half way from 10 to 15. Half way from -1000 to -10000 is -5500, which is 4500 mB
    // lower and a gain of about 0.006, well under the tenth allowed below.
    PlaceListener(Vector{12.5f, 0, 0});
    PlayImpulse();
    const double between = TailOf(20);
    EXPECT_GT(between, 0.0);
    EXPECT_LT(between, inside * 0.1) << "Room half way to -10000";
}

TEST_F(ReverbTest, SendsAreScaledByTheChannelsRoomAndNothingAtMinus10000)
{
    MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);
    PlayImpulse(0);
    const double full = TailOf(20);
    ReverbTest::TearDown();
    SetUp();
    MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);
    PlayImpulse(-2000);
    const double tenth = TailOf(20);
    // The gain is 10^(mB / 2000), so -2000 gives 10^-1. The ratio of two sums of magnitudes shows
    // it directly because the reverb scales linearly with what is sent into it.
    EXPECT_NEAR(tenth / full, 0.1, 0.001) << "-2000 mB is a tenth";
    ReverbTest::TearDown();
    SetUp();
    MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);
    PlayImpulse(-10000);
    // By the formula -10000 would still leave a gain of 0.00001; exact zero is expected because
    // this lowest value means no send at all.
    EXPECT_EQ(TailOf(20), 0.0);
}

TEST_F(ReverbTest, InactiveAndReleasedZonesAreNotHeard)
{
    Reverb* zone = MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);
    ASSERT_EQ(zone->setActive(false), kOk);
    PlayImpulse();
    EXPECT_EQ(TailOf(10), 0.0);
    // Made active again before the release, so that the silence after it comes from the release
    // and not from the earlier setActive(false).
    ASSERT_EQ(zone->setActive(true), kOk);
    ASSERT_EQ(zone->release(), kOk);
    EXPECT_EQ(zone->setActive(true), kErrInvalidHandle);
    PlayImpulse();
    EXPECT_EQ(TailOf(10), 0.0);
}

TEST_F(ReverbTest, TheTailFallsSixtyDecibelsInTheDecayTime)
{
    for (float decay : {1.0f, 2.0f})
    {
        // The fixture has already started a system, so even the first pass releases one before
        // starting its own.
        ReverbTest::TearDown();
        SetUp();
        ReverbProperties p = kReverbPresets[kReverbPresetGeneric];
        p.DecayTime = decay;
        // With a ratio of 1 the high frequencies decay as slowly as the rest, so the level of the
        // whole signal falls along one slope; Generic's 0.83 would bend it.
        p.DecayHFRatio = 1.0f;
        MakeZone(p, Vector{0, 0, 0}, 10, 15);
        PlayImpulse();
        // 50 blocks are 51200 frames, about 1.07 seconds, enough to cover the later window's end
        // at 0.8.
        std::vector<float> out = Render(50);
        // The windows start 0.5 seconds apart, so half a second of decay is compared: 30 dB for a
        // decay time of 1 second and 15 dB for 2 seconds, each within 2 dB.
        const double fall = 20.0 * log10(Rms(out, 0.2, 0.3) / Rms(out, 0.7, 0.8));
        EXPECT_NEAR(fall, 60.0 * 0.5 / decay, 2.0) << "decay time " << decay;
    }
}

TEST_F(ReverbTest, ZoneArgumentsAreChecked)
{
    Reverb* zone = nullptr;
    ASSERT_EQ(m_System->createReverb(&zone), kOk);
    const Vector at{0, 0, 0};
    // Refused because the minimum exceeds the maximum. The next call has a negative minimum, and a
    // NaN answers with an error of its own.
    EXPECT_EQ(zone->set3DAttributes(&at, 5, 2), kErrInvalidParam);
    EXPECT_EQ(zone->set3DAttributes(&at, -1, 2), kErrInvalidParam);
    EXPECT_EQ(zone->set3DAttributes(&at, NAN, 2), kErrInvalidFloat);
    EXPECT_EQ(zone->setProperties(nullptr), kErrInvalidParam);
    // A valid preset with one bad field, so the error can only come from DecayTime.
    ReverbProperties p = kReverbPresets[kReverbPresetGeneric];
    p.DecayTime = NAN;
    EXPECT_EQ(zone->setProperties(&p), kErrInvalidFloat);
}

// The audio module's walk, call for call: from the master group's head, its output (the
// output unit) and the unit two inputs down; every input of the output unit named "SFX
// Reverb" is cut from its outputs and added under that unit.
TEST_F(ReverbTest, TheModulesRerouteWalkFindsSfxReverbAndMovesItBelowTheMasterUnit)
{
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    TestUnit& masterUnit = NewUnit();
    ASSERT_EQ(master->addDSP(MakeUnit(masterUnit, "MasterDSP"), nullptr), kOk);
    MakeZone(kReverbPresets[kReverbPresetGeneric], Vector{0, 0, 0}, 10, 15);

    ASSERT_EQ(m_System->update(), kOk);
    DSP* dspMaster = nullptr;
    DSP* dspMasterParent = nullptr;
    DSP* dspTarget = nullptr;
    int numInputs = 0;
    ASSERT_EQ(master->getDSPHead(&dspMaster), kOk);
    ASSERT_EQ(dspMaster->getOutput(0, &dspMasterParent, nullptr), kOk);
    ASSERT_EQ(dspMaster->getInput(0, &dspTarget, nullptr), kOk);
    // Steps one more input down, reusing the pointer for the result. The name check near the end
    // confirms that this lands on the group's mixing unit.
    ASSERT_EQ(dspTarget->getInput(0, &dspTarget, nullptr), kOk);
    ASSERT_EQ(dspMasterParent->getNumInputs(&numInputs), kOk);
    EXPECT_EQ(numInputs, 2) << "the master's head and the reverb";
    int moved = 0;
    for (int n = 0; n < numInputs; ++n)
    {
        DSP* dspToBeRerouted = nullptr;
        char namebuf[256] = {};
        ASSERT_EQ(dspMasterParent->getInput(n, &dspToBeRerouted, nullptr), kOk);
        ASSERT_EQ(dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr), kOk);
        if (strcmp(namebuf, "SFX Reverb") == 0)
        {
            // False keeps the reverb's inputs, so the channels' sends still reach it; true cuts
            // its outputs. Without the cut it would feed the output unit as well as its new place.
            ASSERT_EQ(dspToBeRerouted->disconnectAll(false, true), kOk);
            ASSERT_EQ(dspTarget->addInput(dspToBeRerouted, nullptr), kOk);
            ++moved;
        }
    }
    EXPECT_EQ(moved, 1);
    ASSERT_EQ(dspMasterParent->getNumInputs(&numInputs), kOk);
    EXPECT_EQ(numInputs, 1) << "the output unit keeps the master's head";
    char name[32] = {};
    ASSERT_EQ(dspTarget->getInfo(name, nullptr, nullptr, nullptr, nullptr), kOk);
    EXPECT_STREQ(name, "Group Mix") << "the master group's mixing unit";

    PlayImpulse();
    EXPECT_GT(TailOf(20), 1.0) << "the reverb still reaches the output";
    // The unit now writes 0 for every input, so a reverb still joined straight to the output unit
    // would be heard in the next render. The tail left from the first impulse has to be silent
    // too.
    masterUnit.scale = 0.0f;
    PlayImpulse();
    std::vector<float> out = Render(20);
    for (float v : out)
        ASSERT_EQ(v, 0.0f) << "dry and wet both pass the master's unit now";
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
