// Non-blocking opens: channels made while a sound opens, the order in which their buffered
// parameters reach the kit, stopped waiting channels, open errors and sub-sounds.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

namespace audiotest
{
namespace
{
class SoundLoadingTest : public SoundLayerTest
{
};

// Sets every parameter twice on a channel whose sound is still opening, then finishes the open and
// compares the recorded kit calls by name, order and arguments.
TEST_F(SoundLoadingTest, AChannelMadeDuringTheLoadWaitsAndStartsWithTheLastOfEachParameterInOrder)
{
    // The open stays pending until FinishOpen, which gives the channel a period in which it has to
    // buffer.
    SoundHandle handle = HeldSound(4800);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull()) << "handed out at once";
    // Both start at the opposite of the expected answer, so a call that returned kOk without
    // writing its result would fail.
    bool isVirtual = false, playing = true;
    EXPECT_EQ(channel->isVirtual(&isVirtual), soundkit::kOk);
    EXPECT_EQ(channel->isPlaying(&playing), soundkit::kOk);
    EXPECT_TRUE(isVirtual);
    EXPECT_FALSE(playing);

    soundkit::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("effects", &group), soundkit::kOk);
    // Each value twice: only the second may reach the kit.
    for (int round = 0; round < 2; ++round)
    {
        // Round 0 writes values that must be overwritten and round 1 those that must arrive:
        // position x is 1 + 1 = 2 and velocity y is 5 + 1 = 6.
        const float r = (float)round;
        // These structures die at the end of the round, well before the kit gets the values, so
        // the channel has to keep copies and not the pointers.
        const soundkit::Vector pos{1.0f + r, 2.0f, 3.0f}, vel{4.0f, 5.0f + r, 6.0f};
        soundkit::Vector cone{0.0f, r, 1.0f};
        soundkit::ReverbChannelProperties reverb{-200 * round};
        EXPECT_EQ(channel->setMute(round == 1), soundkit::kOk);
        EXPECT_EQ(channel->SetLoop(round == 1), soundkit::kOk);
        EXPECT_EQ(channel->SetPositionPCM(10 + (unsigned int)round), soundkit::kOk);
        EXPECT_EQ(channel->setChannelGroup(round == 1 ? group : nullptr), soundkit::kOk);
        EXPECT_EQ(channel->setPriority(100 + round), soundkit::kOk);
        EXPECT_EQ(channel->setReverbProperties(&reverb), soundkit::kOk);
        // The low word names both type and round: type 2 in round 1 gives 1000 * 2 + 1 = 2001. A
        // value stored under the wrong type would therefore be recognised.
        for (int type = soundkit::kDelayTypeEndMs; type < soundkit::kDelayTypeCount; ++type)
            EXPECT_EQ(channel->setDelay((soundkit::DelayType)type, (unsigned int)round, (unsigned int)(1000 * type + round)), soundkit::kOk);
        EXPECT_EQ(channel->setPan(-0.5f * r), soundkit::kOk);
        EXPECT_EQ(channel->set3DAttributes(&pos, &vel), soundkit::kOk);
        EXPECT_EQ(channel->set3DConeOrientation(&cone), soundkit::kOk);
        EXPECT_EQ(channel->set3DDopplerLevel(1.0f + r), soundkit::kOk);
        EXPECT_EQ(channel->set3DMinMaxDistance(2.0f + r, 20.0f + r), soundkit::kOk);
        EXPECT_EQ(channel->set3DPanLevel(0.25f + r * 0.5f), soundkit::kOk);
        EXPECT_EQ(channel->set3DSpread(90.0f + r * 90.0f), soundkit::kOk);
        // Volume, pitch and pause are plain fields, and the update call after each passes the new
        // value on. Setting the field alone would not exercise the buffer.
        channel->m_Volume = 0.5f + r * 0.25f;
        channel->UpdateVolume();
        channel->m_Pitch = 1.0f + r;
        channel->UpdatePitch();
        channel->m_Paused = round == 0;
        channel->UpdatePauseState();
    }
    // Both start at 9, a value no round sets, so an untouched output would show.
    unsigned int high = 9, low = 9;
    EXPECT_EQ(channel->getDelay(soundkit::kDelayTypeDspClockEnd, &high, &low), soundkit::kOk);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 2001u) << "the delay last set, from the buffer";

    // This one recording runs on through the second update below, so the list compared there also
    // covers the time before the open finished.
    kitfake::StartRecording();
    m_Manager->Update();
    EXPECT_TRUE(kitfake::Calls().empty()) << "nothing reaches the kit while the sound opens";

    // Finishing the open changes only the kit's side. The manager notices it in the next update,
    // and the buffered values go out then.
    FinishOpen(handle);
    m_Manager->Update();
    // setPaused stands last, so all other values are in place before the channel is unpaused. The
    // three setDelay calls are for the DSP clock types; none is expected for kDelayTypeEndMs,
    // although the loop above sets it too.
    const std::vector<std::string> expected = {
        "setMute", "setMode", "setPosition", "setChannelGroup", "setPriority", "setReverbProperties", "setDelay", "setDelay",
        "setDelay", "setPan", "set3DAttributes", "set3DConeOrientation", "set3DDopplerLevel", "set3DMinMaxDistance",
        "set3DPanLevel", "set3DSpread", "setVolume", "setFrequency", "setPaused",
    };
    // An assertion, because the loop below indexes the calls by position and relies on there being
    // as many calls as value rows.
    ASSERT_EQ(kitfake::CallNames(), expected);
    const std::vector<KitCall> calls = kitfake::Calls();
    // Row i belongs to name i above, so a change of order must be made in both lists. The values
    // come from round 1: volume 0.5 + 0.25 = 0.75, spread 90 + 90 = 180.
    const std::vector<std::vector<double>> values = {
        {1.0},                               // mute
        {(double)soundkit::kLoopNormal},     // loop
        {11.0, (double)soundkit::kTimeUnitPcm},
        {1.0},                               // the group, not the master
        {101.0},
        {-200.0},                            // the reverb send
        {(double)soundkit::kDelayTypeDspClockStart, 1.0, 1001.0},
        {(double)soundkit::kDelayTypeDspClockEnd, 1.0, 2001.0},
        {(double)soundkit::kDelayTypeDspClockPause, 1.0, 3001.0},
        {-0.5},
        {2.0, 2.0, 3.0, 4.0, 6.0, 6.0},
        {0.0, 1.0, 1.0},
        {2.0},
        {3.0, 21.0},
        {0.75},
        {180.0},
        {0.75},                              // volume
        {2.0 * kRate},                       // pitch 2 of the sound's own rate
        {0.0},                               // not paused
    };
    // Compared exactly, without a tolerance: fractions such as 0.75 and -0.5 have an exact float
    // form, so widening them to double changes nothing.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(calls[i].args, values[i]) << calls[i].name;

    EXPECT_NE(channel->GetFMODChannel(), nullptr);
    EXPECT_EQ(channel->isPlaying(&playing), soundkit::kOk);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(channel->IsWaiting());
    // Starting again drops the calls already checked, so anything recorded now would be a second
    // application.
    kitfake::StartRecording();
    m_Manager->Update();
    EXPECT_TRUE(kitfake::Calls().empty()) << "applied once";
}

// A sound whose waiting channels were all stopped is disposed when its open finishes; one channel
// still waiting, as in the "one of two" row, is enough to keep it.
TEST_F(SoundLoadingTest, WaitingChannelsStoppedBeforeTheLoadEnds)
{
    struct Case
    {
        const char* what;
        int channels;
        // The first this many channels are stopped, so channel i counts as stopped when i <
        // stopped.
        int stopped;
        bool soundStays;
    };
    const Case cases[] = {
        {"the only one stopped", 1, 1, false},
        {"one of two stopped", 2, 1, true},
        {"none stopped", 1, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundHandle handle = HeldSound(4800);
        // Taken while the handle is still valid, since in the first row the handle reads null
        // after the update.
        soundkit::Sound* sound = KitSoundOf(handle);
        std::vector<SoundChannel> channels;
        for (int i = 0; i < c.channels; ++i)
            channels.push_back(handle.CreateChannel(false));
        for (int i = 0; i < c.stopped; ++i)
            channels[(size_t)i]->Stop();
        ASSERT_FALSE(channels[0].IsNull()) << "a stopped waiting channel lives until its sound goes";
        EXPECT_TRUE(channels[0]->IsStopped() == (c.stopped > 0));

        FinishOpen(sound);
        // A single update has to see the finished open and settle both the channels and the sound.
        m_Manager->Update();
        EXPECT_EQ(KitSoundAlive(sound), c.soundStays);
        EXPECT_EQ(handle.IsNull(), !c.soundStays);
        for (int i = 0; i < c.channels; ++i)
        {
            // Three outcomes: the channel is gone with its sound, it exists without a kit channel
            // because it was stopped, or it has been started.
            const bool stopped = i < c.stopped;
            if (!c.soundStays)
                EXPECT_TRUE(channels[(size_t)i].IsNull()) << "destroyed with the sound";
            else if (stopped)
                EXPECT_EQ(channels[(size_t)i]->GetFMODChannel(), nullptr) << "never starts";
            else
                EXPECT_NE(channels[(size_t)i]->GetFMODChannel(), nullptr);
        }
        // Ends whatever the row left running, so that the next row starts without its channels or
        // its sound.
        for (SoundChannel& channel : channels)
            if (!channel.IsNull())
                channel->Stop();
        // GetInstance gives null for the row whose sound is already gone, and there is then
        // nothing to dispose.
        if (SoundHandle::Instance* instance = handle.GetInstance())
            instance->Dispose();
        m_Manager->Update();
    }
}

TEST_F(SoundLoadingTest, AnOpenErrorFailsTheSoundAndDisposesIt)
{
    SoundHandle handle = HeldSound(4800);
    soundkit::Sound* sound = KitSoundOf(handle);
    SoundChannel channel = handle.CreateChannel(false);
    // The kit reports the failure as an open state, so the manager learns of it in the update and
    // not from a returned error.
    FinishOpen(sound, soundkit::kOpenStateError);
    // A second handle does not protect the sound: a failed open disposes it whatever the reference
    // count is.
    SoundHandle held = handle;
    m_Manager->Update();
    EXPECT_FALSE(KitSoundAlive(sound));
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(channel.IsNull()) << "its waiting channel went with it";
    // Playing through a handle to a failed sound gives an empty channel, which callers have to
    // check for.
    EXPECT_TRUE(held.CreateChannel(false).IsNull());
}

// When the requested sub-sound is not there, the opened sound is played itself, for blocking and
// non-blocking opens alike.
TEST_F(SoundLoadingTest, AContainerWithoutTheSubSoundPlaysItself)
{
    struct Case
    {
        const char* what;
        soundkit::Mode mode;
        // -1 asks for no sub-sound, while 0 and 3 ask for one that this sound does not contain.
        int subSoundIndex;
    };
    const Case cases[] = {
        {"blocking, no index", 0, -1},
        {"blocking, an index with no sub-sound", 0, 3},
        {"non-blocking, index 0", soundkit::kNonBlocking, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundHandle handle = MemorySound(4800, c.mode, nullptr, 0, c.subSoundIndex);
        SoundHandle::Instance* instance = handle.GetInstance();
        ASSERT_NE(instance, nullptr);
        soundkit::Sound* container = KitSoundOf(handle);
        // Gives the manager a chance to pick up the non-blocking open before the state is read.
        m_Manager->Update();
        EXPECT_EQ(instance->m_LoadState, SoundHandle::kLoadStateLoaded);
        // No separate container is kept, and m_Sound is still the sound that was opened first.
        EXPECT_EQ(instance->m_FSB, nullptr);
        EXPECT_EQ(instance->m_Sound, container);
        // The index stays as requested, even 3, so it does not tell whether a sub-sound was found.
        EXPECT_EQ(instance->m_SubSoundIndex, c.subSoundIndex);
        SoundChannel channel = handle.CreateChannel(false);
        ASSERT_FALSE(channel.IsNull());
        EXPECT_NE(channel->GetFMODChannel(), nullptr);
        channel->Stop();
    }
}
}  // namespace
}  // namespace audiotest
