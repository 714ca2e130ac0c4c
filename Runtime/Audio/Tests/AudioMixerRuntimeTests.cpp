/*
 * Checks the mixer in two layers. The first tests call the unit callbacks directly on small
 * hand-filled buffers and an AudioEffectState from UnitState, so gains and ramps can be compared
 * sample by sample. The later ones build a mixer constant in memory, pack it, create an
 * AudioMixerRuntime in the fixture's sound system, and drive it with BeginTransition or overrides,
 * then Update, then rendered blocks. A change made through the runtime shows in its values after
 * the next Update, and in the sound once the faders have ramped over a rendered block.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMath.h"
#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/AudioMixerUnits.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace audiotest
{
namespace audiomixerruntimetests
{
using namespace audiomixer;
using mixertest::ConstantBuilder;

// [SECTION] Units and decibels
AudioEffectState UnitState(void* effectData, float* sideChain = nullptr, uint32_t sampleRate = 48000)
{
    AudioEffectState state;
    // Fields that a test does not set stay zero or null. The state owns neither pointer it is
    // given, so the caller's data and buffer must outlive it.
    memset(&state, 0, sizeof(state));
    state.effectdata = effectData;
    state.sidechainbuffer = sideChain;
    state.samplerate = sampleRate;
    return state;
}

TEST(AudioMixerUnitsTest, DecibelsBecomeGains)
{
    // At -80 dB and at -120 dB the gain is exactly 0, not merely tiny, which is why these compare
    // with EXPECT_EQ. Later tests rely on it when they use -80 dB for silence.
    EXPECT_EQ(DecibelsToGain(-80.0f), 0.0f);
    EXPECT_EQ(DecibelsToGain(-120.0f), 0.0f);
    EXPECT_EQ(DecibelsToGain(0.0f), 1.0f);
    EXPECT_NEAR(DecibelsToGain(-6.0f), 0.50106f, 1e-4f);
    // The conversion is pinned to the fast approximation: -6 x 0.05 x 3.322996 is about -0.9969,
    // and 2 to that power is about 0.5011. The precise 10^-0.3 is 0.50119, too far from 0.50106
    // for the tolerance above.
    EXPECT_EQ(DecibelsToGain(-6.0f), FastExp2(-6.0f * 0.05f * 3.322996f));
    // A power ratio divides the decibels by 10, so -10 dB gives 10^-1 = 0.1. As an amplitude gain
    // the same level would be about 0.316.
    EXPECT_NEAR(DecibelsToPowerRatio(-10.0f), 0.1f, 1e-3f);
}

TEST(AudioMixerUnitsTest, ASendRampsToItsLevelOverTheBlock)
{
    EffectUnitRecord record{};
    float buffer[4] = {};
    record.sideChainBuffer = buffer;
    // The send starts at the level its last block ended on, here 0.5, and heads for wetLevel, here
    // 1.0.
    record.sendRampLevel = 0.5f;
    record.wetLevel.store(1.0f);
    AudioEffectState state = UnitState(&record, buffer);
    float in[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float out[4] = {};
    ASSERT_EQ(SendProcess(&state, in, out, 4, 1, 1), 0);
    // The step is (1.0 - 0.5) / 4 = 0.125 and the first sample still has the old level. The target
    // itself is not used inside this block; it is where the next one starts. With an input of 1.0
    // the buffer shows the gains directly.
    const float expected[4] = {0.5f, 0.625f, 0.75f, 0.875f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(buffer[i], expected[i]) << i;
        // The send taps the signal without altering it: the main output is the plain input.
        EXPECT_EQ(out[i], 1.0f);
    }
    // Storing the reached level is what makes the next block continue without a jump.
    EXPECT_FLOAT_EQ(record.sendRampLevel, 1.0f);
    // A steady level scales every sample by it and adds to what is there.
    ASSERT_EQ(SendProcess(&state, in, out, 4, 1, 1), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(buffer[i], expected[i] + 1.0f) << i;
}

TEST(AudioMixerUnitsTest, AReceiveAddsItsSideChain)
{
    float buffer[2] = {0.25f, -0.5f};
    // A receive works without effect data; the side-chain buffer in the state is enough.
    AudioEffectState state = UnitState(nullptr, buffer);
    float in[2] = {1.0f, 1.0f};
    float out[2] = {};
    // One frame of two interleaved channels, so the side chain is read with the same layout as the
    // input: 1 + 0.25 on the left, 1 - 0.5 on the right.
    ASSERT_EQ(ReceiveProcess(&state, in, out, 1, 2, 2), 0);
    EXPECT_EQ(out[0], 1.25f);
    EXPECT_EQ(out[1], 0.5f);
}

TEST(AudioMixerUnitsTest, AFaderNearUnityPassesAudioAndKeepsItsGain)
{
    FaderState fader{};
    fader.flags.store(kFaderApplyGain);
    // 1.0005 is close enough to 1 to count as unity, so the samples must come out bit for bit, not
    // multiplied by 1.0005.
    fader.targetGain.store(1.0005f);
    AudioEffectState state = UnitState(&fader);
    float in[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float out[4] = {};
    ASSERT_EQ(FaderProcess(&state, in, out, 2, 2, 2), 0);
    for (float sample : out)
        EXPECT_EQ(sample, 0.5f);
    // The shortcut leaves currentGain alone. It is still the 0 of a fresh state, although the
    // audio passed at full level.
    EXPECT_EQ(fader.currentGain, 0.0f);

    // A unit that never ramped starts its ramp from 0.
    fader.targetGain.store(0.5f);
    // Two stereo frames from gain 0 to 0.5 give a step of 0.25 per frame. Both channels of a frame
    // share a gain, so out[0] has gain 0 and out[2], the left sample of the second frame, has
    // 0.25.
    ASSERT_EQ(FaderProcess(&state, in, out, 2, 2, 2), 0);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(fader.currentGain, 0.5f);

    // Back near unity: the old gain stays for the next ramp.
    fader.targetGain.store(1.0f);
    ASSERT_EQ(FaderProcess(&state, in, out, 2, 2, 2), 0);
    EXPECT_EQ(out[0], 0.5f);
    fader.targetGain.store(0.25f);
    ASSERT_EQ(FaderProcess(&state, in, out, 2, 2, 2), 0);
    // The ramp to 0.25 starts from the remembered 0.5, not from the unity that was just heard, so
    // the first sample is 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.5f);
}

TEST(AudioMixerUnitsTest, AFaderTrackingSuspendCountsDownAndStopsAtZero)
{
    FaderState fader{};
    // Sets up the level follower for the sample rate. The coefficient must be above 0, or the
    // tracked level could not move away from its start.
    InitFaderState(fader, 48000);
    EXPECT_GT(fader.levelCoefficient, 0.0f);
    fader.flags.store(kFaderTrackSuspend);
    fader.suspendCountdown.store(3);
    AudioEffectState state = UnitState(&fader);
    // The two channels of each frame cancel out, so a follower that simply summed them would stay
    // at 0. The check on suspendLevel below needs a level that ignores sign.
    float in[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    float out[4] = {};
    ASSERT_EQ(FaderProcess(&state, in, out, 2, 2, 2), 0);
    // The countdown is in frames, not samples: 3 minus a block of 2 frames leaves 1. The next
    // block would take it to -1, and it must stop at 0 instead.
    EXPECT_EQ(fader.suspendCountdown.load(), 1);
    EXPECT_GT(fader.suspendLevel, 0.0f);
    ASSERT_EQ(FaderProcess(&state, in, out, 2, 2, 2), 0);
    EXPECT_EQ(fader.suspendCountdown.load(), 0);
}

// Gives each test a ducking unit made and released through its own callbacks. Create puts the
// unit's data in effectdata and Release must clear that pointer again, which TearDown checks after
// every test.
class DuckVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_State = UnitState(nullptr, m_SideChain);
        ASSERT_EQ(DuckVolumeCreate(&m_State), 0);
        ASSERT_NE(m_State.effectdata, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(DuckVolumeRelease(&m_State), 0);
        EXPECT_EQ(m_State.effectdata, nullptr);
    }
    DuckVolumeData& Data() { return *static_cast<DuckVolumeData*>(m_State.effectdata); }

    AudioEffectState m_State;
    // Silent by default and four mono samples long, matching the blocks the tests process. The
    // state points at this array, so a test changes the side chain by writing here.
    float m_SideChain[4] = {};
};

TEST_F(DuckVolumeTest, StartsAtItsDefaultsAndIgnoresUnknownParameters)
{
    EXPECT_EQ(Data().parameters[kDuckThreshold], -10.0f);
    EXPECT_EQ(Data().parameters[kDuckRatio], 2.0f);
    EXPECT_EQ(Data().parameters[kDuckSideChainMix], 1.0f);
    // A copy of the whole structure, so the comparison below also catches a write that lands
    // outside the parameter array.
    DuckVolumeData before = Data();
    // An index past the end or below zero is ignored, yet the call still returns 0. A caller
    // cannot tell from the result whether the parameter was set.
    EXPECT_EQ(DuckVolumeSetParameter(&m_State, 7, 5.0f), 0);
    EXPECT_EQ(DuckVolumeSetParameter(&m_State, -1, 5.0f), 0);
    EXPECT_EQ(memcmp(&before, &Data(), sizeof(before)), 0);
    EXPECT_EQ(DuckVolumeSetParameter(&m_State, kDuckKnee, 5.0f), 0);
    EXPECT_EQ(Data().parameters[kDuckKnee], 5.0f);
    // With no effect data the call must return before it touches any parameter.
    AudioEffectState empty = UnitState(nullptr);
    EXPECT_EQ(DuckVolumeSetParameter(&empty, kDuckKnee, 5.0f), 0);
}

TEST_F(DuckVolumeTest, WithoutAttackTimeTheDetectorFollowsTheSideChainAtOnce)
{
    // With no attack time the detector has no smoothing on the way up, so its value after one
    // short block can be worked out by hand.
    DuckVolumeSetParameter(&m_State, kDuckAttackTime, 0.0f);
    float in[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    float out[4] = {};
    for (float& sample : m_SideChain)
        sample = 0.5f;
    ASSERT_EQ(DuckVolumeProcess(&m_State, in, out, 4, 1, 1), 0);
    // The detector holds power, not amplitude: 0.5 squared is 0.25.
    EXPECT_NEAR(Data().detectorLevel, 0.25f, 1e-6f);
    // -6 dB of side-chain over a -10 dB threshold: the signal is lowered.
    EXPECT_LT(Data().currentGain, 1.0f);
    // The last sample is scaled by the gain the block ended on. Earlier samples may have had other
    // gains, so they are not compared.
    EXPECT_FLOAT_EQ(out[3], 0.1f * Data().currentGain);
    float meter[2] = {};
    EXPECT_EQ(DuckVolumeGetMeter(&m_State, "", meter), 0);
    // The first meter value is the detector level in decibels. It is already a power, so the
    // factor is 10 and not 20: 10 x log10(0.25) is about -6.02.
    EXPECT_NEAR(meter[0], 10.0f * log10f(0.25f), 1e-3f);
}

TEST_F(DuckVolumeTest, AQuietSideChainLeavesTheMakeUpGain)
{
    float in[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    float out[4] = {};
    // The side chain is all zeros here, so nothing exceeds the threshold and the default make-up
    // gain changes nothing. The gain is exactly 1, and the output equals the input without a
    // tolerance.
    ASSERT_EQ(DuckVolumeProcess(&m_State, in, out, 4, 1, 1), 0);
    EXPECT_EQ(Data().currentGain, 1.0f);
    EXPECT_EQ(out[0], 0.1f);
}

// [SECTION] Runtime over the kit
// A channel source giving 1.0 on every sample.
soundkit::Result ConstantSourceRead(soundkit::DSPState*, float*, float* out, unsigned int length, int, int outChannels)
{
    // The samples are interleaved, so the count is frames times channels. Widening both factors
    // first keeps the product from wrapping in 32 bits where size_t is wider.
    for (size_t i = 0; i < (size_t)length * (size_t)outChannels; ++i)
        out[i] = 1.0f;
    return soundkit::kOk;
}

// Holds one constant, one runtime and at most one playing source per test. Make and PlayOn
// overwrite these pointers, so a test that needs a second runtime must destroy the first one
// itself.
class AudioMixerRuntimeTest : public SoundLayerTest
{
protected:
    void TearDown() override
    {
        // Order matters: the source goes first, then the runtime, which needs both the constant
        // and the sound system to be destroyed, then the constant, and last the system in the base
        // class.
        if (m_Source != nullptr)
            m_Source->release();
        if (m_Runtime != nullptr)
            AudioMixerRuntime::Destroy(m_Runtime, *m_Constant, m_System, m_Allocator);
        FreeMixerConstant(m_Constant, m_Allocator);
        SoundLayerTest::TearDown();
    }
    // Packs the builder's stored form into the constant the runtime reads, then creates the
    // runtime on the given start snapshot. Failures use EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    AudioMixerRuntime& Make(const ConstantBuilder& builder, bool suspend = false, int32_t start = 0)
    {
        m_Constant = PackMixerConstant(builder.Build(), m_Allocator);
        EXPECT_NE(m_Constant, nullptr);
        m_Runtime = AudioMixerRuntime::Create(*m_Constant, m_System, m_Allocator, start, suspend);
        EXPECT_NE(m_Runtime, nullptr);
        return *m_Runtime;
    }
    void Update(float delta) { AudioMixerRuntime::Update(*m_Constant, *m_Runtime, m_System, delta, 1e-8f); }
    float Value(uint32_t index) const { return m_Runtime->currentValues[index]; }
    soundkit::ChannelGroup* Group(uint32_t index) const { return m_Runtime->groupChannelGroups[index]; }
    // A new runtime hangs under its mute group. Tests that listen to the rendered output call this
    // first.
    void ConnectToMaster()
    {
        soundkit::ChannelGroup* master = nullptr;
        ASSERT_EQ(m_System->getMasterChannelGroup(&master), soundkit::kOk);
        AudioMixerRuntime::ConnectOutput(*m_Runtime, master);
    }
    soundkit::Channel* PlayOn(soundkit::ChannelGroup* group)
    {
        soundkit::DSPDescription description;
        memset(&description, 0, sizeof(description));
        strcpy(description.name, "constant");
        description.read = &ConstantSourceRead;
        EXPECT_EQ(m_System->createDSP(&description, &m_Source), soundkit::kOk);
        soundkit::Channel* channel = nullptr;
        // Started paused, so that no block can be rendered while the channel is still outside the
        // wanted group. It is released once the group is set.
        EXPECT_EQ(m_System->playDSP(soundkit::kChannelFree, m_Source, true, &channel), soundkit::kOk);
        EXPECT_EQ(channel->setChannelGroup(group), soundkit::kOk);
        EXPECT_EQ(channel->setPaused(false), soundkit::kOk);
        return channel;
    }
    // Blocks with the host clock advancing as the manager's clock unit does, so side-chain
    // buffers count as fresh from one block to the next.
    std::vector<float> RenderClocked(int blocks)
    {
        std::vector<float> frames;
        for (int block = 0; block < blocks; ++block)
        {
            GetEffectHostRecord().dspClock.fetch_add(kBlock);
            std::vector<float> one = Render(1);
            frames.insert(frames.end(), one.begin(), one.end());
        }
        return frames;
    }
    // Whether the head unit of the master group is running. A suspended mixer is recognised by an
    // inactive head.
    bool HeadActive() const
    {
        soundkit::DSP* head = nullptr;
        EXPECT_EQ(Group(0)->getDSPHead(&head), soundkit::kOk);
        bool active = false;
        EXPECT_EQ(head->getActive(&active), soundkit::kOk);
        return active;
    }

    kinetra::memory::KinetraAllocator m_Allocator{kMemAudio};
    AudioMixerConstant* m_Constant = nullptr;
    AudioMixerRuntime* m_Runtime = nullptr;
    soundkit::DSP* m_Source = nullptr;
    LogRecorder m_Log;
};

TEST_F(AudioMixerRuntimeTest, TransitionsFollowTheirCurves)
{
    struct Case
    {
        // The curve to apply, set on the snapshot the transition goes to.
        TransitionType type;
        float expected;  // at a quarter of the way from 0 to 1
    };
    // At t = 0.25 smoothstep gives 3 x 0.0625 - 2 x 0.015625 = 0.15625, the square 0.0625 and the
    // square root 0.5. The last case is a type outside the enumeration; it leaves the value at its
    // start.
    const Case cases[] = {
        {kTransitionLinear, 0.25f},       {kTransitionSmoothstep, 0.15625f}, {kTransitionSquare, 0.0625f},
        {kTransitionSquareRoot, 0.5f},    {kTransitionJumpAtStart, 1.0f},    {kTransitionJumpAtEnd, 0.0f},
        {(TransitionType)kTransitionTypeCount, 0.0f},
    };
    ConstantBuilder builder;
    builder.Snapshot("A");
    builder.Snapshot("B");
    std::vector<uint32_t> values;
    for (const Case& c : cases)
    {
        values.push_back(builder.Value(0.0f));
        builder.SetValue(1, values.back(), 1.0f);
        builder.SetTransition(1, values.back(), c.type);
    }
    // This value has no transition entry at all, and must then move linearly.
    const uint32_t plain = builder.Value(0.0f);
    builder.SetValue(1, plain, 1.0f);
    AudioMixerRuntime& runtime = Make(builder);
    AudioMixerRuntime::BeginTransition(runtime, 1, 1.0f);
    // The steps 0.25, 0.5 and 0.25 are exact in binary and add up to exactly 1, so the last update
    // lands on the end of the one-second transition.
    Update(0.25f);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_FLOAT_EQ(Value(values[i]), cases[i].expected) << "type " << cases[i].type;
    EXPECT_FLOAT_EQ(Value(plain), 0.25f);
    Update(0.5f);
    EXPECT_EQ(Value(values[5]), 0.0f);  // holds until the transition ends
    Update(0.25f);
    EXPECT_EQ(Value(values[5]), 1.0f);
    EXPECT_EQ(Value(plain), 1.0f);
}

// Snapshots "A" and "B" with one value: 2 in A, 7 in B.
ConstantBuilder TwoSnapshots(uint32_t& value)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    builder.Snapshot("B");
    // The index is 2, since the master group's volume and pitch already take 0 and 1. It is handed
    // back through the parameter because the builder is the return value.
    value = builder.Value(2.0f);
    builder.SetValue(1, value, 7.0f);
    return builder;
}

TEST_F(AudioMixerRuntimeTest, WithoutDurationOneUpdateLandsOnTheTarget)
{
    uint32_t value = 0;
    const ConstantBuilder builder = TwoSnapshots(value);
    AudioMixerRuntime& runtime = Make(builder);
    EXPECT_EQ(Value(value), 2.0f);
    AudioMixerRuntime::BeginTransition(runtime, 1, 0.0f);
    // Neither the duration nor the frame time is above 0, so progress cannot come from dividing
    // one by the other. It must go straight to 1.
    Update(0.0f);
    EXPECT_EQ(Value(value), 7.0f);
    EXPECT_EQ(runtime.transitionProgress, 1.0f);
}

TEST_F(AudioMixerRuntimeTest, TheStartSnapshotIsClamped)
{
    uint32_t value = 0;
    const ConstantBuilder builder = TwoSnapshots(value);
    // There are two snapshots, so a start index of 5 becomes 1, the last one.
    Make(builder, false, 5);
    EXPECT_EQ(m_Runtime->targetSnapshot, 1);
    EXPECT_EQ(Value(value), 7.0f);  // created with no transition running
}

TEST_F(AudioMixerRuntimeTest, AnOverrideWinsUntilCleared)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    const uint32_t value = builder.Value(-3.0f);
    builder.Expose("Level", value);
    AudioMixerRuntime& runtime = Make(builder);
    const int32_t index = AudioMixerRuntime::FindExposedParameter(*m_Constant, "Level");
    ASSERT_EQ(index, 0);
    // Names are matched by hash and case counts; a name that is not found gives -1.
    EXPECT_EQ(AudioMixerRuntime::FindExposedParameter(*m_Constant, "level"), -1);
    AudioMixerRuntime::SetExposedOverride(runtime, index, -20.0f);
    // Each update works out the snapshot's -3 again, so the override has to be applied over it
    // every time and not just in the first frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        Update(0.1f);
        EXPECT_EQ(Value(value), -20.0f);
    }
    // Clearing does not write the value back itself. The check follows an update, which brings the
    // snapshot's level back.
    AudioMixerRuntime::ClearExposedOverride(runtime, index);
    Update(0.1f);
    EXPECT_EQ(Value(value), -3.0f);
    AudioMixerRuntime::SetExposedOverride(runtime, index, -20.0f);
    AudioMixerRuntime::ClearAllExposedOverrides(*m_Constant, runtime);
    Update(0.1f);
    EXPECT_EQ(Value(value), -3.0f);
}

TEST_F(AudioMixerRuntimeTest, AnIdleMixerSkipsItsValuesUntilSomethingMovesThem)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    builder.Snapshot("B");
    const uint32_t volume = builder.GroupAt(0).volumeIndex;
    builder.SetValue(1, volume, -12.0f);
    builder.Expose("Master", volume);
    AudioMixerRuntime& runtime = Make(builder);
    // True when no value is marked as changed by the last update.
    const auto noFlags = [&] {
        for (uint64_t i = 0; i < runtime.valueCount; ++i)
            if (runtime.changedFlags[i] != 0)
                return false;
        return true;
    };
    // Creation pushed everything; the next pass finds nothing, and from then on none runs.
    Update(0.1f);
    EXPECT_TRUE(runtime.valuesAtRest);
    EXPECT_TRUE(noFlags());
    Update(0.1f);
    EXPECT_TRUE(noFlags());

    // An override moves a value: flagged and pushed once, then at rest again.
    AudioMixerRuntime::SetExposedOverride(runtime, 0, -10.0f);
    Update(0.1f);
    EXPECT_EQ(runtime.changedFlags[volume], 1);
    EXPECT_FLOAT_EQ(runtime.vuFaderStates[0].targetGain.load(), DecibelsToGain(-10.0f));
    // The pass that changes a value cannot declare the mixer at rest. It takes one more pass that
    // finds no change, which is why two updates follow each move.
    EXPECT_FALSE(runtime.valuesAtRest);
    Update(0.1f);
    EXPECT_TRUE(noFlags());
    EXPECT_TRUE(runtime.valuesAtRest);

    // So does a transition, every update until it lands.
    AudioMixerRuntime::ClearExposedOverride(runtime, 0);
    Update(0.1f);
    EXPECT_EQ(Value(volume), 0.0f);
    // From 0 dB to -12 dB in 0.2 seconds: an update of 0.1 is half way, -6, and the next one lands
    // on -12. Interpolation is in decibels, not in gain.
    AudioMixerRuntime::BeginTransition(runtime, 1, 0.2f);
    Update(0.1f);
    EXPECT_EQ(Value(volume), -6.0f);
    Update(0.1f);
    EXPECT_EQ(Value(volume), -12.0f);
    // The landing update still marks the value, so the final level is pushed to the fader. Without
    // that the fader would stay at the gain for -6 dB.
    EXPECT_EQ(runtime.changedFlags[volume], 1);
    Update(0.1f);
    EXPECT_TRUE(noFlags());
    EXPECT_TRUE(runtime.valuesAtRest);
    EXPECT_FLOAT_EQ(runtime.vuFaderStates[0].targetGain.load(), DecibelsToGain(-12.0f));
}

TEST_F(AudioMixerRuntimeTest, VolumesReachTheFadersAsGains)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    builder.Snapshot("Silent");
    const uint32_t child = builder.Group("Child", 0, -6.0f);
    builder.SetValue(1, builder.GroupAt(child).volumeIndex, -80.0f);
    // A fader in the child's own chain takes over its volume. The child then needs no separate
    // volume unit, and its other fader state must not apply gain, or -6 dB would be applied twice
    // and give -12 dB.
    const uint32_t fader = builder.Effect(kEffectFader, child);
    (void)fader;
    AudioMixerRuntime& runtime = Make(builder);
    // The master's volume unit carries its gain; the child's attenuation unit carries its own.
    EXPECT_EQ(runtime.vuFaderStates[0].targetGain.load(), 1.0f);
    EXPECT_NEAR(runtime.embeddedFaderStates[child].targetGain.load(), 0.50106f, 1e-4f);
    EXPECT_EQ(runtime.vuFaderStates[child].flags.load() & kFaderApplyGain, 0u);
    EXPECT_EQ(runtime.vuFaderUnits[child], nullptr);
    EXPECT_NE(runtime.vuFaderUnits[0], nullptr);
    AudioMixerRuntime::BeginTransition(runtime, 1, 0.0f);
    Update(0.0f);
    // The second snapshot's -80 dB arrives as a gain of exactly 0. The further update below
    // changes nothing, so the flag is cleared.
    EXPECT_EQ(runtime.embeddedFaderStates[child].targetGain.load(), 0.0f);
    Update(0.1f);
    EXPECT_EQ(runtime.changedFlags[builder.GroupAt(child).volumeIndex], 0);
}

TEST_F(AudioMixerRuntimeTest, GroupsHangUnderTheMuteGroupUntilConnected)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    const uint32_t child = builder.Group("Child", 0);
    AudioMixerRuntime& runtime = Make(builder);
    char name[32] = {};
    ASSERT_EQ(Group(child)->getName(name, sizeof(name)), soundkit::kOk);
    EXPECT_STREQ(name, "Child");
    ASSERT_EQ(runtime.muteGroup->getName(name, sizeof(name)), soundkit::kOk);
    EXPECT_STREQ(name, "MuteGroup");
    soundkit::ChannelGroup* parent = nullptr;
    // The master is a child of the mute group, and the other groups follow their parent index in
    // the constant, so connecting the master moves the whole tree.
    ASSERT_EQ(Group(0)->getParentGroup(&parent), soundkit::kOk);
    EXPECT_EQ(parent, runtime.muteGroup);
    ASSERT_EQ(Group(child)->getParentGroup(&parent), soundkit::kOk);
    EXPECT_EQ(parent, Group(0));

    EXPECT_EQ(AudioMixerRuntime::GetGroupChannelGroup(*m_Constant, runtime, ConstantBuilder::GroupGUID(child)), Group(child));
    AudioMixerRuntime::SetGroupMuted(*m_Constant, runtime, child, true);
    // While a group is muted, a lookup by its GUID gives the mute group instead, so a source
    // routed by that lookup lands there. An unknown GUID gives null.
    EXPECT_EQ(AudioMixerRuntime::GetGroupChannelGroup(*m_Constant, runtime, ConstantBuilder::GroupGUID(child)), runtime.muteGroup);
    EXPECT_EQ(AudioMixerRuntime::GetGroupChannelGroup(*m_Constant, runtime, ConstantBuilder::MakeGUID(77)), nullptr);
}

TEST_F(AudioMixerRuntimeTest, MissingUnitsAreReportedExceptASendWithoutTarget)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    // No target is set for this send, so no unit is made and its wet level stays 0. That is an
    // accepted state and is not logged.
    const uint32_t send = builder.Effect(kEffectSend, 0);
    builder.Effect(kEffectFirstPlugin, 0);
    builder.PluginName("No Such Effect");
    builder.Effect(900, 0);
    AudioMixerRuntime& runtime = Make(builder);
    EXPECT_EQ(runtime.effectRecords[send].unit, nullptr);
    EXPECT_EQ(runtime.effectRecords[send].wetLevel.load(), 0.0f);
    EXPECT_EQ(m_Log.Count("Audio effect No Such Effect could not be found. Check that the project contains the correct native "
                          "audio plugin libraries and that the importer settings are set up correctly."),
              1);
    EXPECT_EQ(m_Log.Count("Could not initialise internal audio effect"), 1);
    EXPECT_EQ(m_Log.Count("AudioMixer: Instantiation of DSP effect of type 900 failed. The target platform does not seem to "
                          "support it.\n"),
              1);
    // The two failing effects account for three messages in all. The total is checked as well as
    // the texts, so a message about the send would make this fail.
    EXPECT_EQ(m_Log.Entries().size(), 3u);
}

TEST_F(AudioMixerRuntimeTest, WetMixedUnitsGetADryPathAroundThem)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    const uint32_t first = builder.Effect(soundkit::kDSPTypeLowpass, 0);
    const uint32_t second = builder.Effect(soundkit::kDSPTypeHighpass, 0);
    // The wet levels are about 0.50106 for the first effect and 0 for the second. The first dry
    // path is then 0.49894, and the second is (1 - 0) x 0.50106.
    builder.EffectAt(first).wetMixLevelIndex = builder.Value(-6.0f);
    builder.EffectAt(second).wetMixLevelIndex = builder.Value(-80.0f);
    AudioMixerRuntime& runtime = Make(builder);
    const EffectUnitRecord& a = runtime.effectRecords[first];
    const EffectUnitRecord& b = runtime.effectRecords[second];
    ASSERT_NE(a.wetConnection, nullptr);
    ASSERT_NE(a.dryConnection, nullptr);
    ASSERT_NE(b.dryConnection, nullptr);
    float mix = -1.0f;
    ASSERT_EQ(a.wetConnection->getMix(&mix), soundkit::kOk);
    EXPECT_NEAR(mix, 0.50106f, 1e-4f);
    ASSERT_EQ(a.dryConnection->getMix(&mix), soundkit::kOk);
    EXPECT_NEAR(mix, 1.0f - 0.50106f, 1e-4f);  // its previous effect has no dry path
    ASSERT_EQ(b.dryConnection->getMix(&mix), soundkit::kOk);
    EXPECT_NEAR(mix, a.wetLevel.load(), 1e-6f);  // (1 - 0) x the previous wet level
    bool bypass = false;
    ASSERT_EQ(b.unit->getBypass(&bypass), soundkit::kOk);
    EXPECT_TRUE(bypass);  // silent
    ASSERT_EQ(a.unit->getBypass(&bypass), soundkit::kOk);
    EXPECT_FALSE(bypass);
}

TEST_F(AudioMixerRuntimeTest, SuspendFollowsItsSetting)
{
    {
        ConstantBuilder builder;
        builder.Snapshot("A");
        Make(builder, false);
        EXPECT_TRUE(HeadActive());
        Render(4);
        Update(0.1f);
        EXPECT_TRUE(HeadActive());
        // Destroyed by hand because the next Make overwrites both pointers. The runtime goes
        // before its constant, as in TearDown.
        AudioMixerRuntime::Destroy(m_Runtime, *m_Constant, m_System, m_Allocator);
        m_Runtime = nullptr;
        FreeMixerConstant(m_Constant, m_Allocator);
    }
    ConstantBuilder builder;
    builder.Snapshot("A");
    AudioMixerRuntime& runtime = Make(builder, true);
    ConnectToMaster();
    EXPECT_FALSE(HeadActive());
    // -1 means that no countdown has been started, as opposed to 0, where one has run out.
    EXPECT_EQ(runtime.vuFaderStates[0].suspendCountdown.load(), -1);

    // Something plays: awake, with one second to count down once it stops.
    soundkit::Channel* channel = PlayOn(Group(0));
    Update(0.1f);
    EXPECT_TRUE(HeadActive());
    Update(0.1f);  // the countdown starts from an active head
    EXPECT_EQ(runtime.vuFaderStates[0].suspendCountdown.load(), kRate);
    ASSERT_EQ(channel->stop(), soundkit::kOk);
    Render(2);
    Update(0.1f);
    EXPECT_TRUE(HeadActive());  // the second has not passed
    // The fader counts frames as blocks are rendered, so this renders a full second of them and a
    // few more. The update that follows acts on the finished countdown.
    Render(kRate / (int)kBlock + 8);
    Update(0.1f);
    EXPECT_FALSE(HeadActive());
}

TEST_F(AudioMixerRuntimeTest, ASourceOnAChildPlaysAtItsGainAndASendReachesItsReceive)
{
    ConstantBuilder builder;
    builder.Snapshot("A");
    const uint32_t child = builder.Group("Child", 0, -6.0f);
    const uint32_t bus = builder.Group("Bus", 0);
    const uint32_t receive = builder.Effect(kEffectReceive, bus);
    const uint32_t send = builder.Effect(kEffectSend, child);
    // The target is the index of the receive effect itself, not of its group. It makes both
    // effects share one side-chain buffer, which is checked below.
    builder.EffectAt(send).sendTargetEffectIndex = receive;
    builder.EffectAt(send).wetMixLevelIndex = builder.Value(-80.0f);
    builder.Expose("Send", builder.EffectAt(send).wetMixLevelIndex);
    AudioMixerRuntime& runtime = Make(builder);
    ConnectToMaster();
    ASSERT_NE(runtime.effectRecords[send].unit, nullptr);
    EXPECT_EQ(runtime.effectRecords[send].sideChainBuffer, runtime.effectRecords[receive].sideChainBuffer);
    PlayOn(Group(child));
    Render(2);  // the fader ramps up over the first block
    std::vector<float> frames = Render(1);
    ASSERT_FALSE(frames.empty());
    for (float sample : frames)
        ASSERT_NEAR(sample, 0.50106f, 1e-4f);

    // The send at 0 dB: the receive carries the sent signal once per block.
    // The send at 0 dB, before the child's volume: the receive carries the sent signal once
    // per block.
    AudioMixerRuntime::SetExposedOverride(runtime, 0, 0.0f);
    Update(0.1f);
    RenderClocked(3);
    frames = RenderClocked(2);
    ASSERT_FALSE(frames.empty());
    // The send taps the child before its -6 dB, so the bus adds the full 1.0 to the child's
    // 0.50106. Tapped after the volume, the sum would be about 1.002.
    for (float sample : frames)
        ASSERT_NEAR(sample, 1.0f + 0.50106f, 1e-4f);
}
}  // namespace audiomixerruntimetests
}  // namespace audiotest
