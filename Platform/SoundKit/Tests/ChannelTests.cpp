// Channel life: END and VIRTUALVOICE callbacks, virtual voices, handles and the channel
// count, on the deterministic output.
#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Plays ramps through a started system, renders whole blocks by hand and compares samples, handle
// results and logged callbacks with what the frame counts predict. Render makes the sound and
// update delivers the callbacks that the mix left waiting, so the order of these two calls decides
// what a test sees; stop and release deliver END themselves, without an update. ProbeCallback
// looks at a channel from inside its own END, while the other tests read a log afterwards. Output
// is interleaved stereo, so frame k is at out[2 * k], and a block has kBlock frames.
constexpr unsigned int kBlock = 1024;

// Starts with the fixture's default options; the channel count test needs these to give 512
// channels.
class ChannelTest : public KitFixture
{
protected:
    void SetUp() override { Start(); }
};

// Checks, inside END, that the channel is still reachable and that stop has not returned.
struct StopProbe
{
    CallbackLog log;
    // Set by the test only after stop has returned, so an END that came later would see true.
    bool stopReturned = false;
    bool endSawHandleValid = false;
    bool endSawStopPending = false;
};

// Takes its probe from the channel's user data and clears that in END, so a later callback would
// find null and skip both the checks and the log. The local pointer outlives the clearing, which
// is why this END can still be recorded below. The probe must live until the channel has ended.
Result ProbeCallback(Channel* channel, ChannelCallbackType type, void* data1, void*)
{
    void* userData = nullptr;
    Result result = channel->getUserData(&userData);
    StopProbe* probe = static_cast<StopProbe*>(userData);
    if (type == kChannelCallbackTypeEnd && probe != nullptr)
    {
        // The result of getUserData above doubles as the check that the handle is still live.
        probe->endSawHandleValid = result == kOk;
        probe->endSawStopPending = !probe->stopReturned;
        // Clearing the user data inside END works, as the audio module's callback does.
        EXPECT_EQ(channel->setUserData(nullptr), kOk);
        EXPECT_EQ(channel->stop(), kOk) << "a stop inside END is the same END";
    }
    if (probe != nullptr)
        probe->log.records.push_back(CallbackRecord{channel, type, (intptr_t)data1, pthread_self()});
    return kOk;
}

// The sound has 4000 frames and one block plays 1024, so END must come from stop, and the silent
// block from the stopped channel, not from a sound that ran out. The update in between shows that
// END was not queued a second time.
TEST_F(ChannelTest, StopDeliversEndBeforeItReturns)
{
    Sound* ramp = MakeRamp(4000);
    StopProbe probe;
    Channel* channel = Play(ramp);
    ASSERT_EQ(channel->setUserData(&probe), kOk);
    ASSERT_EQ(channel->setCallback(ProbeCallback), kOk);
    Render(1);
    ASSERT_EQ(channel->stop(), kOk);
    probe.stopReturned = true;
    EXPECT_EQ(probe.log.Count(kChannelCallbackTypeEnd), 1);
    EXPECT_TRUE(probe.endSawHandleValid);
    EXPECT_TRUE(probe.endSawStopPending);
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), kErrInvalidHandle) << "a stopped channel's handle is stale";
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(probe.log.Count(kChannelCallbackTypeEnd), 1);
    std::vector<float> after = Render(1);
    for (float s : after)
        ASSERT_EQ(s, 0.0f);
}

// 1500 frames end inside the second block (2048 frames), with nobody calling stop. Between that
// render and the update the channel is in a middle state: isPlaying succeeds but answers false.
// The update then delivers END on the calling thread and makes the handle stale.
TEST_F(ChannelTest, ChannelThatEndsByItselfDeliversEndOnceInTheNextUpdate)
{
    Sound* ramp = MakeRamp(1500);
    CallbackLog& log = NewLog();
    Channel* channel = Play(ramp, false, &log);
    Render(2);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), 0) << "nothing is delivered while mixing";
    bool playing = true;
    ASSERT_EQ(channel->isPlaying(&playing), kOk) << "the handle stays valid until END is delivered";
    EXPECT_FALSE(playing);

    ASSERT_EQ(m_System->update(), kOk);
    ASSERT_EQ(log.Count(kChannelCallbackTypeEnd), 1);
    EXPECT_EQ(log.records[0].channel, channel);
    EXPECT_TRUE(pthread_equal(log.records[0].thread, pthread_self()));
    Render(1);
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), 1);
    EXPECT_EQ(channel->isPlaying(&playing), kErrInvalidHandle);
}

// 100 frames are over within the first block, so an END is already waiting when stop is called.
// stop delivers that one at once, and the update must find nothing left.
TEST_F(ChannelTest, StoppingAnEndedChannelBeforeUpdateDeliversEndOnlyOnce)
{
    Sound* ramp = MakeRamp(100);
    CallbackLog& log = NewLog();
    Channel* channel = Play(ramp, false, &log);
    Render(1);
    ASSERT_EQ(channel->stop(), kOk);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), 1);
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), 1);
}

// Channels a and b play the same sound and share a log, so two ENDs are expected, one of them from
// a paused channel. c plays another sound and must keep its handle and go on.
TEST_F(ChannelTest, ReleasingASoundStopsItsChannelsFirst)
{
    Sound* ramp = MakeRamp(4000);
    Sound* other = MakeRamp(4000);
    CallbackLog& log = NewLog();
    CallbackLog& otherLog = NewLog();
    Channel* a = Play(ramp, false, &log);
    Channel* b = Play(ramp, true, &log);
    Channel* c = Play(other, false, &otherLog);
    Render(1);
    ASSERT_EQ(ramp->release(), kOk);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), 2);
    EXPECT_EQ(otherLog.Count(kChannelCallbackTypeEnd), 0);
    bool playing = false;
    EXPECT_EQ(a->isPlaying(&playing), kErrInvalidHandle);
    EXPECT_EQ(b->isPlaying(&playing), kErrInvalidHandle);
    ASSERT_EQ(c->isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
    unsigned int length = 0;
    EXPECT_EQ(ramp->getLength(&length, kTimeUnitPcm), kErrInvalidHandle);
    Channel* none = nullptr;
    // playSound checks the sound's handle too, and a refused call leaves no channel behind.
    EXPECT_EQ(m_System->playSound(kChannelFree, ramp, false, &none), kErrInvalidHandle);
    EXPECT_EQ(none, nullptr);
}

// Paused channels hold their slot too, so 512 of them fill the system. The next play is refused
// and does not take a channel from another.
TEST_F(ChannelTest, ChannelCountIsInitsCountAndStaleHandlesAnswerInvalidHandle)
{
    Sound* ramp = MakeRamp(100);
    std::vector<Channel*> channels;
    for (int i = 0; i < 512; ++i)
    {
        Channel* channel = nullptr;
        ASSERT_EQ(m_System->playSound(kChannelFree, ramp, true, &channel), kOk) << i;
        channels.push_back(channel);
    }
    Channel* extra = nullptr;
    EXPECT_EQ(m_System->playSound(kChannelFree, ramp, true, &extra), kErrChannelAlloc);
    EXPECT_EQ(extra, nullptr);

    // The freed slot is the only one, so the new channel must take it and yet get a different
    // handle. That difference keeps an old pointer from touching the new channel: the refused
    // setVolume(0.5f) leaves its volume at 1.
    Channel* stale = channels[7];
    ASSERT_EQ(stale->stop(), kOk);
    Channel* reused = nullptr;
    ASSERT_EQ(m_System->playSound(kChannelFree, ramp, true, &reused), kOk) << "the freed slot plays again";
    EXPECT_NE(reused, stale);
    float volume = 0.0f;
    EXPECT_EQ(stale->setVolume(0.5f), kErrInvalidHandle);
    EXPECT_EQ(stale->getVolume(&volume), kErrInvalidHandle);
    EXPECT_EQ(stale->stop(), kErrInvalidHandle);
    EXPECT_EQ(reused->getVolume(&volume), kOk);
    EXPECT_EQ(volume, 1.0f);
}

// The handles are live but belong to another type, so the refusals come from their kind and not
// from staleness.
TEST_F(ChannelTest, HandlesOfTheWrongKindAnswerInvalidHandle)
{
    Sound* ramp = MakeRamp(100);
    Channel* channel = Play(ramp, true);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    float value;
    EXPECT_EQ(reinterpret_cast<Channel*>(ramp)->getVolume(&value), kErrInvalidHandle);
    EXPECT_EQ(reinterpret_cast<ChannelGroup*>(channel)->getVolume(&value), kErrInvalidHandle);
    EXPECT_EQ(reinterpret_cast<Sound*>(master)->release(), kErrInvalidHandle);
    EXPECT_EQ(reinterpret_cast<System*>(channel)->update(), kErrInvalidHandle);
    Channel* played = nullptr;
    EXPECT_EQ(m_System->playSound(kChannelFree, reinterpret_cast<Sound*>(channel), false, &played), kErrInvalidHandle);
}

// Non-finite floats and the out-of-range numbers and flags here are refused, while finite volume
// and pan values are clamped: 3 becomes 1 and -4 becomes -1. Positions are checked against the
// length, so frame 1000 of a 1000 frame sound is already one too far.
TEST_F(ChannelTest, SettingsAreValidatedAndReadBack)
{
    Sound* ramp = MakeRamp(1000, 44100);
    Channel* channel = Play(ramp, true);
    float frequency = 0.0f;
    ASSERT_EQ(channel->getFrequency(&frequency), kOk);
    EXPECT_EQ(frequency, 44100.0f) << "a channel starts at its sound's rate";
    float nan = __builtin_nanf("");
    EXPECT_EQ(channel->setVolume(nan), kErrInvalidFloat);
    EXPECT_EQ(channel->setFrequency(__builtin_inff()), kErrInvalidFloat);
    EXPECT_EQ(channel->setPan(nan), kErrInvalidFloat);
    EXPECT_EQ(channel->setPriority(257), kErrInvalidParam);
    EXPECT_EQ(channel->setPriority(-1), kErrInvalidParam);
    EXPECT_EQ(channel->setPosition(1000, kTimeUnitPcm), kErrInvalidParam);
    EXPECT_EQ(channel->setDelay((DelayType)4, 0, 0), kErrInvalidParam);
    EXPECT_EQ(channel->setMode(kLoopOff | kLoopNormal), kErrInvalidParam);

    ASSERT_EQ(channel->setVolume(3.0f), kOk);
    float volume = 0.0f;
    ASSERT_EQ(channel->getVolume(&volume), kOk);
    EXPECT_EQ(volume, 1.0f);
    ASSERT_EQ(channel->setPan(-4.0f), kOk);
    float pan = 0.0f;
    ASSERT_EQ(channel->getPan(&pan), kOk);
    EXPECT_EQ(pan, -1.0f);
    ASSERT_EQ(channel->setPosition(441, kTimeUnitMs), kErrInvalidParam) << "441 ms is past the 22 ms sound";
    // 10 ms at 44100 Hz is frame 441, and with 2 bytes a frame that is byte 882.
    ASSERT_EQ(channel->setPosition(10, kTimeUnitMs), kOk);
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcm), kOk);
    EXPECT_EQ(position, 441u);
    ASSERT_EQ(channel->getPosition(&position, kTimeUnitPcmBytes), kOk);
    EXPECT_EQ(position, 882u);
    ASSERT_EQ(channel->setDelay(kDelayTypeEndMs, 3, 4), kOk);
    unsigned int high = 0, low = 0;
    ASSERT_EQ(channel->getDelay(kDelayTypeEndMs, &high, &low), kOk);
    EXPECT_EQ(high, 3u);
    EXPECT_EQ(low, 4u);
    int priority = 0;
    // The two refused priorities above left the default of 128 in place.
    ASSERT_EQ(channel->getPriority(&priority), kOk);
    EXPECT_EQ(priority, 128);
}

// The end is a DSP clock value in two words, high and low. The clock is at 0 when playback starts,
// so 1034 is the first silent frame, ten frames into the second block: the end takes effect inside
// a block and not at its edge. The channel starts paused so that the delay is set before a frame
// is mixed.
TEST_F(ChannelTest, EndDelayEndsTheChannel)
{
    Sound* ramp = MakeRamp(4000);
    CallbackLog& log = NewLog();
    Channel* channel = Play(ramp, true, &log);
    ASSERT_EQ(channel->setDelay(kDelayTypeDspClockEnd, 0, kBlock + 10), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    std::vector<float> out = Render(2);
    EXPECT_EQ(out[2 * (kBlock + 9)], RampValue(kBlock + 9));
    EXPECT_EQ(out[2 * (kBlock + 10)], 0.0f);
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), 1);
}

// One software channel leaves a single real voice, so two playing channels have to compete for it.
class VirtualVoiceTest : public KitFixture
{
protected:
    void SetUp() override
    {
        KitOptions options;
        options.softwareChannels = 1;
        Start(options);
    }
};

// Priority 200 ranks behind the first channel's default of 128. A change of state reaches the log
// in the next update, with data1 1 for virtual and 0 for real again.
TEST_F(VirtualVoiceTest, TheLessImportantChannelPlaysVirtuallyUntilTheOtherStops)
{
    Sound* ramp = MakeRamp(4000);
    CallbackLog& firstLog = NewLog();
    CallbackLog& secondLog = NewLog();
    Channel* first = Play(ramp, false, &firstLog);
    Channel* second = Play(ramp, true, &secondLog);
    ASSERT_EQ(second->setPriority(200), kOk);
    ASSERT_EQ(second->setVolume(0.5f), kOk);
    ASSERT_EQ(second->setPaused(false), kOk);

    std::vector<float> out = Render(1);
    for (unsigned int k = 0; k < kBlock; ++k)
        ASSERT_EQ(out[2 * k], RampValue(k)) << "only the real voice is heard, frame " << k;
    bool isVirtual = false;
    ASSERT_EQ(second->isVirtual(&isVirtual), kOk);
    EXPECT_TRUE(isVirtual);
    ASSERT_EQ(first->isVirtual(&isVirtual), kOk);
    EXPECT_FALSE(isVirtual);
    unsigned int position = 0;
    ASSERT_EQ(second->getPosition(&position, kTimeUnitPcm), kOk);
    EXPECT_EQ(position, kBlock) << "a virtual voice keeps its place";

    ASSERT_EQ(m_System->update(), kOk);
    ASSERT_EQ(secondLog.Count(kChannelCallbackTypeVirtualVoice), 1);
    EXPECT_EQ(secondLog.records[0].data1, 1);
    EXPECT_EQ(firstLog.Count(kChannelCallbackTypeVirtualVoice), 0);

    // Freeing the real voice is enough: the next block already plays second, from frame 1024 at
    // its half volume, since it moved on by a block while unheard.
    ASSERT_EQ(first->stop(), kOk);
    out = Render(1);
    ASSERT_EQ(second->isVirtual(&isVirtual), kOk);
    EXPECT_FALSE(isVirtual);
    for (unsigned int k = 0; k < kBlock; ++k)
        ASSERT_EQ(out[2 * k], RampValue(kBlock + k) * 0.5f) << "the freed voice goes on where it was, frame " << k;
    ASSERT_EQ(m_System->update(), kOk);
    ASSERT_EQ(secondLog.Count(kChannelCallbackTypeVirtualVoice), 2);
    EXPECT_EQ(secondLog.records[1].data1, 0);
}

// Both channels have equal priority and volume, so the older one keeps the voice. The short sound
// is over within the block, so one update has both callbacks to deliver, and VIRTUALVOICE must
// come first because END is the last thing a channel reports.
TEST_F(VirtualVoiceTest, AVoiceBornVirtualHearsSoBeforeItsEnd)
{
    Sound* longRamp = MakeRamp(4000);
    Sound* shortRamp = MakeRamp(100);
    Play(longRamp);
    CallbackLog& log = NewLog();
    Channel* quiet = Play(shortRamp, false, &log);
    bool isVirtual = false;
    ASSERT_EQ(quiet->isVirtual(&isVirtual), kOk);
    EXPECT_TRUE(isVirtual) << "ranked as soon as it plays";
    Render(1);
    ASSERT_EQ(m_System->update(), kOk);
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].type, kChannelCallbackTypeVirtualVoice);
    EXPECT_EQ(log.records[0].data1, 1);
    EXPECT_EQ(log.records[1].type, kChannelCallbackTypeEnd);
}

// Which of two channels keeps the one real voice.
struct RankCase
{
    const char* name;
    // The lower number is the more important one.
    int priorityA, priorityB;
    float volumeA, volumeB;
    float audibilityA, audibilityB;  // each channel gets a group with this factor
    // When true, b must be the virtual one; when false, the real one.
    bool expectAReal;
};

// Inherits the single real voice, so each case has one winner and one loser.
class VoiceRankTest : public VirtualVoiceTest, public ::testing::WithParamInterface<RankCase>
{
};

// a is played before b, which makes it the older one in the tie case. Both stay paused throughout:
// paused channels are ranked too, and the rendered block lets the ranking follow the settings made
// after both were played.
TEST_P(VoiceRankTest, PriorityThenAudibilityThenAge)
{
    const RankCase& c = GetParam();
    Sound* ramp = MakeRamp(4000);
    ChannelGroup *groupA = nullptr, *groupB = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("a", &groupA), kOk);
    ASSERT_EQ(m_System->createChannelGroup("b", &groupB), kOk);
    ASSERT_EQ(groupA->setAudibilityFactor(c.audibilityA), kOk);
    ASSERT_EQ(groupB->setAudibilityFactor(c.audibilityB), kOk);
    Channel* a = Play(ramp, true);
    Channel* b = Play(ramp, true);
    ASSERT_EQ(a->setChannelGroup(groupA), kOk);
    ASSERT_EQ(b->setChannelGroup(groupB), kOk);
    ASSERT_EQ(a->setPriority(c.priorityA), kOk);
    ASSERT_EQ(b->setPriority(c.priorityB), kOk);
    ASSERT_EQ(a->setVolume(c.volumeA), kOk);
    ASSERT_EQ(b->setVolume(c.volumeB), kOk);
    Render(1);
    bool aVirtual = true, bVirtual = true;
    ASSERT_EQ(a->isVirtual(&aVirtual), kOk);
    ASSERT_EQ(b->isVirtual(&bVirtual), kOk);
    EXPECT_EQ(!aVirtual, c.expectAReal);
    EXPECT_EQ(!bVirtual, !c.expectAReal);
}

// Audibility is the volume times the group's factor: in AudibilityFactorCounts a has 0.9 * 0.5 =
// 0.45 against b's 0.8, so b wins although its volume is lower. In the first two cases the quieter
// channel wins by priority alone.
const RankCase kRankCases[] = {
    {"LowerPriorityNumberWins", 10, 20, 0.1f, 1.0f, 1.0f, 1.0f, true},
    {"PriorityBeatsVolume", 20, 10, 1.0f, 0.1f, 1.0f, 1.0f, false},
    {"LouderWinsAtEqualPriority", 128, 128, 0.9f, 0.8f, 1.0f, 1.0f, true},
    {"AudibilityFactorCounts", 128, 128, 0.9f, 0.8f, 0.5f, 1.0f, false},
    {"OlderWinsATie", 128, 128, 0.5f, 0.5f, 1.0f, 1.0f, true},
};

// googletest appends the case name to the test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ranks, VoiceRankTest, ::testing::ValuesIn(kRankCases),
                         [](const ::testing::TestParamInfo<RankCase>& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace testing
}  // namespace soundkit
