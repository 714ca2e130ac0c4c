// The DSP graph: custom units (their callbacks, bypass, activity, parameters), the chain of
// a group (addDSP, remove, second paths and their mixes, disconnectAll), units played as a
// channel's source, and the graph edits that are refused. A constant 2D mono sound of 0.5
// plays in the master group unless a test says otherwise, so each output sample is 0.5
// through whatever the units do.
#include <math.h>
#include <string.h>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Builds graphs of counting test units, renders blocks and checks the samples by arithmetic that
// can be done by hand. Sound runs from a group's mixing unit through the units added to the group
// to its head, and from there to the parent's mixing unit or, for the master, to the output unit;
// Head and Input walk that path backwards. A TestUnit carries settings the test writes (scale,
// offset, ramp) and counters it reads after a render, which tell whether a unit was run and not
// just how it sounded. The last two tests start their own system with a mixer thread, so there the
// callbacks run beside the test.
constexpr unsigned int kDSPGraphBlock = 1024;

class DSPGraphTest : public KitFixture
{
protected:
    void SetUp() override
    {
        Start();
        ASSERT_EQ(m_System->getMasterChannelGroup(&m_Master), kOk);
    }
    // googletest's ASSERT macros need a void function, so these helpers use EXPECT and hand back
    // null when the call leaves the pointer unset.
    DSP* Head(ChannelGroup* group)
    {
        DSP* head = nullptr;
        EXPECT_EQ(group->getDSPHead(&head), kOk);
        return head;
    }
    // Inputs count from 0. getInput can also give the link, which is not asked for here.
    DSP* Input(DSP* unit, int index)
    {
        DSP* input = nullptr;
        EXPECT_EQ(unit->getInput(index, &input, nullptr), kOk);
        return input;
    }
    // The name is how the tests recognise units the kit made itself, as they hold no handle of
    // those to compare with. The buffer is zeroed, so a call that writes nothing gives an empty
    // string.
    std::string Name(DSP* unit)
    {
        char name[32] = {};
        EXPECT_EQ(unit->getInfo(name, nullptr, nullptr, nullptr, nullptr), kOk);
        return name;
    }
    ChannelGroup* m_Master = nullptr;
};

// scale 3 turns 0.5 into 1.5. In the second block the callback leaves its output as it got it, and
// each sample must be 0, so neither the 1.5 of the block before nor the input may show through.
// That read still counts, as the unit was called.
TEST_F(DSPGraphTest, ReadGetsTheBlockAndChannelCountsAndOutputLeftAloneIsSilence)
{
    TestUnit& unit = NewUnit();
    unit.scale = 3.0f;
    ASSERT_EQ(m_Master->addDSP(MakeUnit(unit), nullptr), kOk);
    Play(MakeConstant(0.5f, 4096));
    EXPECT_EQ(Render(1)[0], 1.5f);
    unit.write = false;  // as a script that threw would
    std::vector<float> out = Render(1);
    for (float v : out)
        ASSERT_EQ(v, 0.0f) << "not the last block's output";
    EXPECT_EQ(unit.reads, 2);
    EXPECT_EQ(unit.lastLength, kDSPGraphBlock);
    EXPECT_EQ(unit.lastInChannels, 2);
    EXPECT_EQ(unit.lastOutChannels, 2);
    EXPECT_EQ(unit.lastInFirst, 0.5f) << "the input reached the unit";
}

// With scale 0 the unit itself gives silence, so the 0.5 after the bypass can only be the input
// passed on. The first and last samples of the block are checked, and reads stays at the 1 of the
// first block.
TEST_F(DSPGraphTest, BypassPassesTheInputThroughWithoutReading)
{
    TestUnit& unit = NewUnit();
    unit.scale = 0.0f;
    DSP* dsp = MakeUnit(unit);
    ASSERT_EQ(m_Master->addDSP(dsp, nullptr), kOk);
    Play(MakeConstant(0.5f, 4096));
    EXPECT_EQ(Render(1)[0], 0.0f);
    ASSERT_EQ(dsp->setBypass(true), kOk);
    bool bypass = false;
    ASSERT_EQ(dsp->getBypass(&bypass), kOk);
    EXPECT_TRUE(bypass);
    std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[2 * kDSPGraphBlock - 1], 0.5f);
    EXPECT_EQ(unit.reads, 1);
}

// Two sources feed the group, a ramp channel and a played unit, because each shows its own
// progress: the channel by its position, the unit by its reads. Switching off the head has to hold
// both for three blocks, and not just mute them.
TEST_F(DSPGraphTest, InactiveUnitIsSilentAndWhatFeedsItStandsStill)
{
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("held", &group), kOk);
    TestUnit& unit = NewUnit();
    ASSERT_EQ(group->addDSP(MakeUnit(unit), nullptr), kOk);
    Channel* channel = Play(MakeRamp(4000));
    ASSERT_EQ(channel->setChannelGroup(group), kOk);
    TestUnit& generator = NewUnit();
    generator.ramp = true;
    Channel* played = nullptr;
    ASSERT_EQ(m_System->playDSP(kChannelFree, MakeUnit(generator, "generator", 1), false, &played), kOk);
    ASSERT_EQ(played->setChannelGroup(group), kOk);
    ASSERT_EQ(played->setVolume(0.0f), kOk);  // still made, not heard

    DSP* head = Head(group);
    ASSERT_EQ(head->setActive(false), kOk);
    bool active = true;
    ASSERT_EQ(head->getActive(&active), kOk);
    EXPECT_FALSE(active);
    std::vector<float> silent = Render(3);
    for (float v : silent)
        ASSERT_EQ(v, 0.0f);
    // Starts at 99, so a call that wrote nothing would not pass for position 0.
    unsigned int position = 99;
    ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
    EXPECT_EQ(position, 0u) << "the channel did not advance";
    EXPECT_EQ(unit.reads, 0) << "the chain below was not processed";
    EXPECT_EQ(generator.reads, 0) << "the played unit was not asked for frames";

    ASSERT_EQ(head->setActive(true), kOk);
    // The generator's channel has volume 0, so the output is the ramp alone and shows that its
    // first frame was not lost.
    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < kDSPGraphBlock; ++k)
        ASSERT_EQ(out[2 * k], RampValue(k)) << "resumes where it stood, frame " << k;
    EXPECT_EQ(unit.reads, 1);
    EXPECT_EQ(generator.reads, 1);
}

// The order shows in the result: 0.5 * 2 + 1 is 2, while the other order would give (0.5 + 1) * 2
// = 3.
TEST_F(DSPGraphTest, UnitsAddedToAGroupRunInTheOrderAdded)
{
    TestUnit& twice = NewUnit();
    twice.scale = 2.0f;
    TestUnit& plusOne = NewUnit();
    plusOne.offset = 1.0f;
    DSP* first = MakeUnit(twice, "twice");
    DSP* second = MakeUnit(plusOne, "plus one");
    DSPConnection* link = nullptr;
    ASSERT_EQ(m_Master->addDSP(first, nullptr), kOk);
    ASSERT_EQ(m_Master->addDSP(second, &link), kOk);
    Play(MakeConstant(0.5f, 4096));
    std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], 2.0f) << "2x + 1";
    EXPECT_EQ(out[1], 2.0f);

    // Inputs lead against the flow of sound, so from the head comes the unit added last, then the
    // first one, then the group's mixing unit.
    DSP* head = Head(m_Master);
    EXPECT_EQ(Input(head, 0), second);
    EXPECT_EQ(Input(second, 0), first);
    EXPECT_EQ(Name(Input(first, 0)), "Group Mix");
    DSPConnection* headLink = nullptr;
    ASSERT_EQ(head->getInput(0, nullptr, &headLink), kOk);
    EXPECT_EQ(headLink, link) << "addDSP hands out the unit's link to the head";
}

// Removing the first unit joins the mixing unit to the second, so sound keeps flowing and only the
// doubling is lost. Once both are gone the mixing unit feeds the head directly and 0.5 comes out
// unchanged. A removed unit keeps a valid handle and has no inputs.
TEST_F(DSPGraphTest, RemoveConnectsTheNeighboursInItsPlace)
{
    TestUnit& twice = NewUnit();
    twice.scale = 2.0f;
    TestUnit& plusOne = NewUnit();
    plusOne.offset = 1.0f;
    DSP* first = MakeUnit(twice);
    DSP* second = MakeUnit(plusOne);
    ASSERT_EQ(m_Master->addDSP(first, nullptr), kOk);
    ASSERT_EQ(m_Master->addDSP(second, nullptr), kOk);
    Play(MakeConstant(0.5f, 4096));
    ASSERT_EQ(first->remove(), kOk);
    EXPECT_EQ(Render(1)[0], 1.5f) << "x + 1";
    EXPECT_EQ(Name(Input(second, 0)), "Group Mix");
    int inputs = -1;
    ASSERT_EQ(first->getNumInputs(&inputs), kOk);
    EXPECT_EQ(inputs, 0);
    ASSERT_EQ(second->remove(), kOk);
    EXPECT_EQ(Render(1)[0], 0.5f);
    EXPECT_EQ(Name(Input(Head(m_Master), 0)), "Group Mix");
    ASSERT_EQ(second->remove(), kOk) << "an unconnected unit has nothing to remove";
}

// The head adds its inputs, each multiplied by the mix of its link. The unit gives 1.0 and the
// path around it 0.5: 1.5 at first, 1 + 0.5 * 0.25 = 1.125 with the second path turned down, and
// 0.5 + 0.125 = 0.625 once the first is halved too.
TEST_F(DSPGraphTest, ASecondPathAroundAUnitIsScaledByItsConnectionsMix)
{
    TestUnit& twice = NewUnit();
    twice.scale = 2.0f;
    DSP* unit = MakeUnit(twice);
    ASSERT_EQ(m_Master->addDSP(unit, nullptr), kOk);
    Play(MakeConstant(0.5f, 4096));
    // The mixing unit that feeds the test unit; after the addInput below it feeds the head as
    // well.
    DSP* below = Input(unit, 0);
    DSP* above = nullptr;
    DSPConnection* wet = nullptr;
    ASSERT_EQ(unit->getOutput(0, &above, &wet), kOk);
    EXPECT_EQ(above, Head(m_Master));
    DSPConnection* dry = nullptr;
    ASSERT_EQ(above->addInput(below, &dry), kOk);
    EXPECT_EQ(Render(1)[0], 1.5f) << "2x + x";
    ASSERT_EQ(dry->setMix(0.25f), kOk);
    float mix = 0.0f;
    ASSERT_EQ(dry->getMix(&mix), kOk);
    EXPECT_EQ(mix, 0.25f);
    EXPECT_EQ(Render(1)[0], 1.125f) << "2x + x / 4";
    ASSERT_EQ(wet->setMix(0.5f), kOk);
    EXPECT_EQ(Render(1)[0], 0.625f) << "x + x / 4";
    EXPECT_EQ(twice.reads, 3) << "the shared input ran once per block";
    EXPECT_EQ(dry->setMix(NAN), kErrInvalidFloat);
}

// Unlike remove, disconnectAll does not join the neighbours: the head is left without inputs, the
// master group falls silent and the unit is not run again.
TEST_F(DSPGraphTest, DisconnectAllDetachesTheUnit)
{
    TestUnit& unit = NewUnit();
    DSP* dsp = MakeUnit(unit);
    ASSERT_EQ(m_Master->addDSP(dsp, nullptr), kOk);
    Play(MakeConstant(0.5f, 4096));
    EXPECT_EQ(Render(1)[0], 0.5f);
    ASSERT_EQ(dsp->disconnectAll(true, true), kOk);
    int inputs = -1;
    ASSERT_EQ(dsp->getNumInputs(&inputs), kOk);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(dsp->getOutput(0, nullptr, nullptr), kErrInvalidParam);
    ASSERT_EQ(Head(m_Master)->getNumInputs(&inputs), kOk);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(Render(1)[0], 0.0f) << "nothing reaches the head";
    EXPECT_EQ(unit.reads, 1);
}

// The flags are inputs first, outputs second. With only the second set, the link from the mixing
// unit stays.
TEST_F(DSPGraphTest, DisconnectingOnlyOutputsKeepsInputs)
{
    TestUnit& unit = NewUnit();
    DSP* dsp = MakeUnit(unit);
    ASSERT_EQ(m_Master->addDSP(dsp, nullptr), kOk);
    ASSERT_EQ(dsp->disconnectAll(false, true), kOk);
    int inputs = -1;
    ASSERT_EQ(dsp->getNumInputs(&inputs), kOk);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(dsp->getOutput(0, nullptr, nullptr), kErrInvalidParam);
}

// The generator writes 1, 2, 3 and so on, so an output sample tells which of its frames was heard.
// It is mono and must come out equal on both sides. At the software rate a source frame is used
// once, and two blocks ask for two reads of a full block.
TEST_F(DSPGraphTest, PlayedUnitGeneratesAtTheChannelsFrequency)
{
    TestUnit& unit = NewUnit();
    unit.ramp = true;
    DSP* dsp = MakeUnit(unit, "generator", 1);
    Channel* channel = nullptr;
    // Played paused, so the reset comes from playDSP itself, before a block is made.
    ASSERT_EQ(m_System->playDSP(kChannelFree, dsp, true, &channel), kOk);
    EXPECT_EQ(unit.resets, 1) << "playing starts the unit afresh";
    float frequency = 0.0f;
    ASSERT_EQ(channel->getFrequency(&frequency), kOk);
    EXPECT_EQ(frequency, 48000.0f) << "the software rate";
    EXPECT_EQ(Render(1)[0], 0.0f) << "paused";
    EXPECT_EQ(unit.reads, 0);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(2);
    EXPECT_EQ(unit.reads, 2);
    EXPECT_EQ(unit.lastLength, kDSPGraphBlock);
    EXPECT_EQ(unit.lastInChannels, 1);
    EXPECT_EQ(unit.lastOutChannels, 1);
    for (unsigned int k = 0; k < 2 * kDSPGraphBlock; ++k)
    {
        ASSERT_EQ(out[2 * k], (float)(k + 1)) << k;
        ASSERT_EQ(out[2 * k + 1], (float)(k + 1)) << k;
    }
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
    EXPECT_EQ(position, 2 * kDSPGraphBlock);

    // At half the rate each frame is read twice, the odd ones halfway to the next.
    ASSERT_EQ(channel->setFrequency(24000.0f), kOk);
    // Output frame 0 is at source frame 2048, which holds 2049; frame 1 lies halfway to the next
    // and gives 2049.5. Halves are exact in a float of this size, so the values can be compared
    // with equality.
    out = Render(2);
    for (unsigned int k = 0; k < 2 * kDSPGraphBlock; ++k)
    {
        const float at = (float)(2 * kDSPGraphBlock) + 0.5f * (float)k;
        ASSERT_EQ(out[2 * k], at + 1.0f) << k;
    }
    // The last output frame reads at 3071.5 and needs source frame 3072 for the interpolation, so
    // 3073 frames were made: 2048 at the full rate, 1024 at half the rate and one ahead.
    EXPECT_EQ(unit.totalLength, 2 * kDSPGraphBlock + kDSPGraphBlock + 1) << "only what was read, and one frame ahead";
}

// A seek sets the channel's position to 5000 and is told to the unit, but what the unit makes of
// it is its own matter: this one goes on with 1025 after the 1024 frames of the first block.
// Releasing the unit then ends its channel at once, with END delivered before an update.
TEST_F(DSPGraphTest, PlayedUnitHearsSeeksAndReleaseStopsItsChannel)
{
    TestUnit& unit = NewUnit();
    unit.ramp = true;
    DSP* dsp = MakeUnit(unit, "generator", 2);
    CallbackLog& log = NewLog();
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playDSP(kChannelFree, dsp, false, &channel), kOk);
    ASSERT_EQ(channel->setUserData(&log), kOk);
    ASSERT_EQ(channel->setCallback(RecordCallback), kOk);
    Render(1);
    ASSERT_EQ(channel->setPosition(5000, kTimeUnitPcm), kOk);
    ASSERT_EQ(unit.positions.size(), 1u);
    EXPECT_EQ(unit.positions[0], 5000u);
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
    EXPECT_EQ(position, 5000u);
    std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], (float)(kDSPGraphBlock + 1)) << "the unit goes on with its own stream";
    EXPECT_EQ(dsp->release(), kOk);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), 1);
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), kErrInvalidHandle);
    EXPECT_EQ(unit.releases, 1);
    EXPECT_EQ(Render(1)[0], 0.0f);
}

// A unit has one place at a time, in a chain or under a channel. Whichever it has, a second use of
// either kind answers kErrDspInUse, and a refused playDSP gives no channel.
TEST_F(DSPGraphTest, UnitsInUseAreRefused)
{
    TestUnit& a = NewUnit();
    TestUnit& b = NewUnit();
    DSP* chained = MakeUnit(a);
    DSP* played = MakeUnit(b);
    ASSERT_EQ(m_Master->addDSP(chained, nullptr), kOk);
    Channel* channel = nullptr;
    EXPECT_EQ(m_System->playDSP(kChannelFree, chained, false, &channel), kErrDspInUse) << "connected";
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(m_Master->addDSP(chained, nullptr), kErrDspInUse) << "already in a chain";
    ASSERT_EQ(m_System->playDSP(kChannelFree, played, false, &channel), kOk);
    EXPECT_EQ(m_System->playDSP(kChannelFree, played, false, &channel), kErrDspInUse) << "already played";
    EXPECT_EQ(m_Master->addDSP(played, nullptr), kErrDspInUse);
    EXPECT_EQ(chained->addInput(played, nullptr), kErrDspInUse);
    // The head is connected and the other unit is already played, yet both calls answer
    // kErrInvalidParam and not kErrDspInUse: a unit of the kit's own, and channel index 0, are
    // refused whatever the unit's use.
    EXPECT_EQ(m_System->playDSP(kChannelFree, Head(m_Master), false, &channel), kErrInvalidParam);
    EXPECT_EQ(m_System->playDSP(0, played, false, &channel), kErrInvalidParam);
}

// ua feeds ub and ub feeds uc, so uc into ua would close a ring, and a unit into itself is the
// shortest one. ua straight into uc only adds a second way in the same direction. A group's head
// may not feed its own mixing unit either.
TEST_F(DSPGraphTest, ConnectionsThatWouldLoopAreRefused)
{
    TestUnit& a = NewUnit();
    TestUnit& b = NewUnit();
    TestUnit& c = NewUnit();
    DSP* ua = MakeUnit(a);
    DSP* ub = MakeUnit(b);
    DSP* uc = MakeUnit(c);
    ASSERT_EQ(ub->addInput(ua, nullptr), kOk);
    ASSERT_EQ(uc->addInput(ub, nullptr), kOk);
    EXPECT_EQ(ua->addInput(uc, nullptr), kErrDspConnection);
    EXPECT_EQ(ua->addInput(ua, nullptr), kErrDspConnection);
    ASSERT_EQ(uc->addInput(ua, nullptr), kOk) << "a second path is no loop";
    DSP* head = Head(m_Master);
    DSP* mix = Input(head, 0);
    EXPECT_EQ(mix->addInput(head, nullptr), kErrDspConnection);

    ChannelGroup* child = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("child", &child), kOk);
    ChannelGroup* parent = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("parent", &parent), kOk);
    // The parent's head already feeds the child's mixing unit by hand: adopting the child
    // would close a loop.
    ASSERT_EQ(Input(Head(child), 0)->addInput(Head(parent), nullptr), kOk);
    // addGroup links the child's head to the parent's mixing unit, so the ring would run from the
    // parent's mixing unit to its head, to the child's mixing unit, to the child's head and back.
    EXPECT_EQ(parent->addGroup(child), kErrDspConnection);
}

// Nesting groups links their units to match, so the parent's volume applies to the child's
// channel: 0.5 * 0.5 = 0.25. When the parent is released the child moves to the master, the
// parent's volume no longer counts, and 0.5 is back.
TEST_F(DSPGraphTest, GroupHeadsFollowTheGroupTree)
{
    ChannelGroup* parent = nullptr;
    ChannelGroup* child = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("parent", &parent), kOk);
    ASSERT_EQ(m_System->createChannelGroup("child", &child), kOk);
    ASSERT_EQ(parent->addGroup(child), kOk);
    DSP* target = nullptr;
    ASSERT_EQ(Head(child)->getOutput(0, &target, nullptr), kOk);
    EXPECT_EQ(target, Input(Head(parent), 0)) << "the parent's mixing unit";
    Channel* channel = Play(MakeConstant(0.5f, 4096));
    ASSERT_EQ(channel->setChannelGroup(child), kOk);
    ASSERT_EQ(parent->setVolume(0.5f), kOk);
    EXPECT_EQ(Render(1)[0], 0.25f);
    ASSERT_EQ(parent->release(), kOk);
    ASSERT_EQ(Head(child)->getOutput(0, &target, nullptr), kOk);
    EXPECT_EQ(target, Input(Head(m_Master), 0)) << "moved to the master's mixing unit";
    EXPECT_EQ(Render(1)[0], 0.5f);
    int outputs = 0;
    // Counts by asking for one output after another until an index is refused. A count of 1 means
    // that the link to the released parent is gone and the new one did not just join it.
    for (DSP* unit = nullptr; Head(child)->getOutput(outputs, &unit, nullptr) == kOk;)
        ++outputs;
    EXPECT_EQ(outputs, 1);
}

// The group's own head goes with the group, so its handle becomes stale, while the unit the test
// made stays valid and merely loses its links. The channel no longer passes through that unit, so
// reads stays 0.
TEST_F(DSPGraphTest, ReleasingAGroupLeavesItsUnitsUnconnected)
{
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("chain", &group), kOk);
    TestUnit& unit = NewUnit();
    DSP* dsp = MakeUnit(unit);
    ASSERT_EQ(group->addDSP(dsp, nullptr), kOk);
    DSP* head = Head(group);
    Channel* channel = Play(MakeConstant(0.5f, 4096));
    ASSERT_EQ(channel->setChannelGroup(group), kOk);
    ASSERT_EQ(group->release(), kOk);
    bool active = false;
    EXPECT_EQ(head->getActive(&active), kErrInvalidHandle);
    int inputs = -1;
    ASSERT_EQ(dsp->getNumInputs(&inputs), kOk);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(dsp->getOutput(0, nullptr, nullptr), kErrInvalidParam);
    EXPECT_EQ(Render(1)[0], 0.5f) << "the channel plays on in the master group";
    EXPECT_EQ(unit.reads, 0);
}

// The head, the mixing unit and the output unit belong to the kit, so release refuses them with
// kErrInvalidParam, although their handles are valid. The name read at the end shows that the head
// survived the attempt.
TEST_F(DSPGraphTest, KitUnitsAreNotReleasedByCallers)
{
    DSP* head = Head(m_Master);
    DSP* output = nullptr;
    ASSERT_EQ(head->getOutput(0, &output, nullptr), kOk);
    EXPECT_EQ(Name(output), "Output");
    EXPECT_EQ(head->release(), kErrInvalidParam);
    EXPECT_EQ(output->release(), kErrInvalidParam);
    EXPECT_EQ(Input(head, 0)->release(), kErrInvalidParam);
    EXPECT_EQ(Name(head), "Group Head");
}

struct ParameterLog
{
    // Index and value of each call, in the order they came.
    std::vector<std::pair<int, float>> set;
};

// Finds its log through the unit's user data, which comes from the description, so a description
// that uses this callback must set userdata to a ParameterLog that outlives the calls.
Result LogSetParameter(DSPState* state, int index, float value)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    static_cast<ParameterLog*>(userData)->set.emplace_back(index, value);
    return kOk;
}

// Answers 100 plus the index, which lies outside both parameter ranges, so the test can tell it
// from a stored value. The text takes nine bytes with its terminator, more than the test asks for,
// so that the cut shows.
Result AnswerGetParameter(DSPState*, int index, float* value, char* text)
{
    *value = 100.0f + (float)index;
    strcpy(text, "answered");
    return kOk;
}

// Refused values and indexes do not reach the callback, and creating the unit does not report the
// defaults to it: the log holds just the two accepted calls. The callback gets the value after
// clamping.
TEST_F(DSPGraphTest, CustomParametersAreCheckedClampedAndPassedOn)
{
    DSPParameterDesc params[2];
    memset(params, 0, sizeof(params));
    params[0] = DSPParameterDesc{0.0f, 10.0f, 3.0f, "gain", "dB", "the gain"};
    params[1] = DSPParameterDesc{-1.0f, 1.0f, 0.0f, "pan", "", nullptr};
    ParameterLog log;
    DSPDescription d;
    memset(&d, 0, sizeof(d));
    d.numparameters = 2;
    d.paramdesc = params;
    d.setparameter = LogSetParameter;
    d.userdata = &log;
    DSP* dsp = nullptr;
    ASSERT_EQ(m_System->createDSP(&d, &dsp), kOk);
    params[0].max = 0.0f;  // the unit keeps its own copy

    EXPECT_EQ(dsp->setParameter(0, NAN), kErrInvalidFloat);
    EXPECT_EQ(dsp->setParameter(0, INFINITY), kErrInvalidFloat);
    EXPECT_EQ(dsp->setParameter(2, 1.0f), kErrInvalidParam);
    EXPECT_EQ(dsp->setParameter(-1, 1.0f), kErrInvalidParam);
    // Clamped to the maximum of 10 that held at creation; with the caller's changed maximum it
    // would be 0.
    ASSERT_EQ(dsp->setParameter(0, 20.0f), kOk);
    ASSERT_EQ(dsp->setParameter(1, -0.5f), kOk);
    ASSERT_EQ(log.set.size(), 2u);
    EXPECT_EQ(log.set[0], std::make_pair(0, 10.0f)) << "clamped into the range";
    EXPECT_EQ(log.set[1], std::make_pair(1, -0.5f));

    float value = 0.0f;
    char text[8] = {};
    ASSERT_EQ(dsp->getParameter(0, &value, text, sizeof(text)), kOk);
    EXPECT_EQ(value, 10.0f) << "no get callback: the value last set";
    EXPECT_STREQ(text, "10.00");
    // The text is optional: null with a length of 0 asks for the value alone.
    ASSERT_EQ(dsp->getParameter(1, &value, nullptr, 0), kOk);
    EXPECT_EQ(value, -0.5f);
    EXPECT_EQ(dsp->getParameter(2, &value, nullptr, 0), kErrInvalidParam);
    ASSERT_EQ(dsp->release(), kOk);

    d.getparameter = AnswerGetParameter;
    ASSERT_EQ(m_System->createDSP(&d, &dsp), kOk);
    // A length of 4 leaves room for three letters and the terminator.
    ASSERT_EQ(dsp->getParameter(1, &value, text, 4), kOk);
    EXPECT_EQ(value, 101.0f);
    EXPECT_STREQ(text, "ans") << "cut to the caller's room";
}

// The create callback can refuse: its result comes back from createDSP and no unit is made.
TEST_F(DSPGraphTest, CreateAndReleaseCallbacksRunOnceAroundTheUnitsLife)
{
    TestUnit& unit = NewUnit();
    DSP* dsp = MakeUnit(unit, "named unit");
    EXPECT_EQ(unit.creates, 1);
    EXPECT_EQ(Name(dsp), "named unit");
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), kOk);
    EXPECT_EQ(userData, &unit);
    System* system = nullptr;
    ASSERT_EQ(dsp->getSystemObject(&system), kOk);
    EXPECT_EQ(system, m_System);
    ASSERT_EQ(dsp->release(), kOk);
    EXPECT_EQ(unit.releases, 1);
    EXPECT_EQ(dsp->release(), kErrInvalidHandle);

    TestUnit& refused = NewUnit();
    refused.createResult = kErrMemory;
    DSPDescription d = TestUnitDescription(&refused);
    // Starts as a pointer that is not null, so the null expected below must have been written by
    // createDSP.
    DSP* none = reinterpret_cast<DSP*>(1);
    EXPECT_EQ(m_System->createDSP(&d, &none), kErrMemory);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(refused.creates, 1);
    EXPECT_EQ(refused.releases, 0) << "a unit that was never made is not released";

    TestUnit& kept = NewUnit();
    MakeUnit(kept);
    ASSERT_EQ(m_System->close(), kOk);
    EXPECT_EQ(kept.releases, 1) << "close releases what is left";
}

// channels goes back to 0, a value that is accepted, so the second refusal is due to the missing
// parameter descriptions alone. creates stays 0, so a bad description is refused before its create
// callback is called.
TEST_F(DSPGraphTest, DescriptionsOutOfRangeAreRefused)
{
    TestUnit& unit = NewUnit();
    DSPDescription d = TestUnitDescription(&unit, "bad", kMaxInputChannels + 1);
    DSP* dsp = nullptr;
    EXPECT_EQ(m_System->createDSP(&d, &dsp), kErrInvalidParam);
    d.channels = 0;
    d.numparameters = 1;
    EXPECT_EQ(m_System->createDSP(&d, &dsp), kErrInvalidParam) << "parameters without descriptions";
    EXPECT_EQ(m_System->createDSP(nullptr, &dsp), kErrInvalidParam);
    EXPECT_EQ(unit.creates, 0);
}

// The reset belongs to the change and not to the call: setActive(true) on an active unit leaves
// the count at 0, and one round of off and on brings it to 1.
TEST_F(DSPGraphTest, ReactivatingAUnitResetsIt)
{
    TestUnit& unit = NewUnit();
    DSP* dsp = MakeUnit(unit);
    ASSERT_EQ(dsp->setActive(true), kOk);
    EXPECT_EQ(unit.resets, 0) << "already active";
    ASSERT_EQ(dsp->setActive(false), kOk);
    ASSERT_EQ(dsp->setActive(true), kOk);
    EXPECT_EQ(unit.resets, 1);
}

// Leaves the start to the tests, since the two need different options.
class DSPGraphThreadTest : public KitFixture
{
};

// The virtual clock moves by what advanceClock is given, so 2048 frames make two blocks and two
// recorded threads. The test reads them right after the call, so it counts on advanceClock to
// return once the blocks are mixed.
TEST_F(DSPGraphThreadTest, ReadCallbacksRunOnTheMixerThread)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.virtualClock = true;
    Start(options);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    TestUnit& unit = NewUnit();
    ASSERT_EQ(master->addDSP(MakeUnit(unit), nullptr), kOk);
    Play(MakeConstant(0.5f, 4096));
    ASSERT_EQ(m_System->advanceClock(2 * kDSPGraphBlock), kOk);
    ASSERT_EQ(unit.threads.size(), 2u);
    for (pthread_t t : unit.threads)
        EXPECT_FALSE(pthread_equal(t, pthread_self()));
    std::vector<float> out = Drain();
    // 2048 frames of two samples each.
    ASSERT_EQ(out.size(), 2u * 2 * kDSPGraphBlock);
    EXPECT_EQ(out[0], 0.5f);
}
// Blocks of 64 frames on a mixer thread make edits and mixing meet often. Each pass builds a group
// with two units, a channel and a played unit, changes it while it plays and takes part of it down
// again. No samples are compared: what counts is that the calls succeed and that each test unit is
// released once.
TEST_F(DSPGraphThreadTest, GraphEditsRaceTheMix)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.blockLength = 64;
    options.maxChannels = 64;
    options.sinkFrames = 0;
    Start(options);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    // Loops, so the channel does not end by itself before it is stopped below.
    Sound* ramp = MakeRamp(300, 48000, kLoopNormal);
    Reverb* zone = nullptr;
    ASSERT_EQ(m_System->createReverb(&zone), kOk);
    ASSERT_EQ(zone->setProperties(&kReverbPresets[kReverbPresetGeneric]), kOk);
    ASSERT_EQ(zone->set3DAttributes(nullptr, 1, 2), kOk);
    std::vector<TestUnit*> made;
    for (int i = 0; i < 400; ++i)
    {
        ChannelGroup* group = nullptr;
        ASSERT_EQ(m_System->createChannelGroup("racing", &group), kOk);
        TestUnit& unit = NewUnit();
        made.push_back(&unit);
        DSP* custom = MakeUnit(unit);
        DSP* lowpass = nullptr;
        ASSERT_EQ(m_System->createDSPByType(kDSPTypeLowpass, &lowpass), kOk);
        ASSERT_EQ(group->addDSP(custom, nullptr), kOk);
        ASSERT_EQ(group->addDSP(lowpass, nullptr), kOk);
        ASSERT_EQ(lowpass->setParameter(kDSPLowpassCutoff, 200.0f + (float)(i % 50) * 100.0f), kOk);
        Channel* channel = nullptr;
        ASSERT_EQ(m_System->playSound(kChannelFree, ramp, false, &channel), kOk);
        ASSERT_EQ(channel->setChannelGroup(group), kOk);
        ASSERT_EQ(channel->setMode(k3D), kOk);
        TestUnit& generator = NewUnit();
        made.push_back(&generator);
        generator.ramp = true;
        DSP* played = MakeUnit(generator, "generator", 1);
        Channel* playing = nullptr;
        ASSERT_EQ(m_System->playDSP(kChannelFree, played, false, &playing), kOk);
        ASSERT_EQ(playing->setChannelGroup(group), kOk);
        DSP* head = nullptr;
        ASSERT_EQ(group->getDSPHead(&head), kOk);
        DSP* below = nullptr;
        ASSERT_EQ(custom->getInput(0, &below, nullptr), kOk);
        DSPConnection* dry = nullptr;
        // A second path past both units, straight from the mixing unit to the head, so the edits
        // also meet a fork in the graph.
        ASSERT_EQ(head->addInput(below, &dry), kOk);
        ASSERT_EQ(dry->setMix(0.5f), kOk);
        // The periods 3 and 5 bring all four combinations of active and inactive for the unit and
        // the head.
        ASSERT_EQ(custom->setActive(i % 3 != 0), kOk);
        ASSERT_EQ(head->setActive(i % 5 != 0), kOk);
        ASSERT_EQ(m_System->update(), kOk);
        ASSERT_EQ(channel->stop(), kOk);
        // Even passes release both of their test units during the mix, 400 units in all; odd
        // passes leave as many for close to release.
        if (i % 2 == 0)
        {
            ASSERT_EQ(custom->remove(), kOk);
            ASSERT_EQ(custom->release(), kOk);
            ASSERT_EQ(played->release(), kOk);
        }
        else
        {
            // The unit is kept but its channel has to go: 200 odd passes would otherwise use up
            // the 64 channels.
            ASSERT_EQ(playing->stop(), kOk);
        }
        // One group in four is released with the lowpass still in its chain; the others stay until
        // close.
        if (i % 4 == 0)
        {
            ASSERT_EQ(group->release(), kOk);
        }
        // In the passes that released the group this unit is already unconnected; in the others it
        // is taken out of a live chain.
        ASSERT_EQ(lowpass->release(), kOk);
    }
    ASSERT_EQ(m_System->close(), kOk);
    // Read after close, because half of the units are released there.
    for (TestUnit* unit : made)
        EXPECT_EQ(unit->releases, 1) << "every unit released once, by release or by close";
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
