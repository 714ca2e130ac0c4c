// Sound channels on the kit: clamps of direct calls against buffered values, the refused
// position, volume and pitch, the end of a playback and failed kit calls.
#include <regex>

#include "Runtime/Audio/Tests/AudioTestSupport.h"

namespace audiotest
{
namespace
{
class SoundChannelTest : public SoundLayerTest
{
protected:
    // A channel playing a loaded sound, and one waiting for a held one.
    SoundChannel Playing()
    {
        // The handle is kept in the fixture, so the sound outlives this function. A second call
        // replaces it, which is why tests that loop stop their channel at the end of each pass.
        m_Loaded = MemorySound(9600);
        SoundChannel channel = m_Loaded.CreateChannel(false);
        EXPECT_NE(channel->GetFMODChannel(), nullptr);
        return channel;
    }
    // The sound's open is held, so the channel has no kit channel yet and setters called on it go
    // into its buffer.
    SoundChannel Waiting()
    {
        m_Held = HeldSound(9600);
        return m_Held.CreateChannel(false);
    }
    // Finishing the open is not enough: the manager's update is what starts the waiting channel
    // and sends its buffered values to the kit.
    void StartWaiting()
    {
        FinishOpen(m_Held);
        m_Manager->Update();
    }

    SoundHandle m_Loaded;
    SoundHandle m_Held;
};

TEST_F(SoundChannelTest, DirectCallsClampWhileBufferedValuesReachTheKitAsSet)
{
    struct Case
    {
        const char* call;
        std::function<void(SoundChannel&)> set;
        std::vector<double> direct;
        std::vector<double> buffered;
    };
    // A direct call clamps first: a pan level of 1.5 becomes 1, a spread of 400 becomes 360, and a
    // maximum distance below the minimum is raised to it, so (5, 1) arrives as (5, 5). From the
    // buffer the same values arrive unchanged.
    const Case cases[] = {
        {"set3DPanLevel", [](SoundChannel& c) { c->set3DPanLevel(1.5f); }, {1.0}, {1.5}},
        {"set3DPanLevel", [](SoundChannel& c) { c->set3DPanLevel(-0.5f); }, {0.0}, {-0.5}},
        {"set3DSpread", [](SoundChannel& c) { c->set3DSpread(400.0f); }, {360.0}, {400.0}},
        {"set3DMinMaxDistance", [](SoundChannel& c) { c->set3DMinMaxDistance(-2.0f, 0.0f); }, {0.0, 0.0}, {-2.0, 0.0}},
        {"set3DMinMaxDistance", [](SoundChannel& c) { c->set3DMinMaxDistance(5.0f, 1.0f); }, {5.0, 5.0}, {5.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        SoundChannel playing = Playing();
        // Recording starts once the channel is playing, so calls made while starting it are not
        // counted and the setter's own call is the only one of its name.
        kitfake::StartRecording();
        c.set(playing);
        ASSERT_EQ(kitfake::CallsNamed(c.call).size(), 1u);
        EXPECT_EQ(kitfake::CallsNamed(c.call)[0].args, c.direct);

        SoundChannel waiting = Waiting();
        // The setter runs before recording starts here, so the one call recorded afterwards has to
        // come from the buffer being applied.
        c.set(waiting);
        kitfake::StartRecording();
        LogRecorder log;
        StartWaiting();
        ASSERT_EQ(kitfake::CallsNamed(c.call).size(), 1u);
        EXPECT_EQ(kitfake::CallsNamed(c.call)[0].args, c.buffered);
        playing->Stop();
        waiting->Stop();
    }
}

TEST_F(SoundChannelTest, APositionRefusedAsNotReadyIsTriedAgainEachFrameWithoutALogLine)
{
    SoundChannel channel = Playing();
    // The last argument picks which of the following calls fails: the first is the direct call
    // below, the second is the retry in the first update.
    ASSERT_EQ(soundkit::Test_InjectFault("Channel::setPosition", soundkit::kErrNotReady, 1), soundkit::kOk);
    ASSERT_EQ(soundkit::Test_InjectFault("Channel::setPosition", soundkit::kErrNotReady, 2), soundkit::kOk);
    LogRecorder log;
    kitfake::StartRecording();
    // The caller gets kOk although the kit refused: the position is remembered and sent again by
    // the manager's updates.
    EXPECT_EQ(channel->SetPositionPCM(4000), soundkit::kOk);
    m_Manager->Update();
    EXPECT_EQ(kitfake::CallsNamed("setPosition").size(), 2u) << "refused twice";
    m_Manager->Update();
    EXPECT_EQ(kitfake::CallsNamed("setPosition").size(), 3u) << "accepted the third time";
    m_Manager->Update();
    EXPECT_EQ(kitfake::CallsNamed("setPosition").size(), 3u) << "and not sent again";
    unsigned int position = 0;
    // Asked of the kit itself, since the channel's own answer could come from the remembered
    // position.
    ASSERT_EQ(channel->GetFMODChannel()->getPosition(&position, soundkit::kTimeUnitPcm), soundkit::kOk);
    EXPECT_EQ(position, 4000u);
    EXPECT_TRUE(log.Entries().empty());

    // Any other refusal is reported and not tried again; the call still answers kOk.
    EXPECT_EQ(channel->SetPositionPCM(1000000), soundkit::kOk);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(std::regex_match(log.Entries()[0].message,
                                 std::regex("Runtime/Audio/sound/SoundChannel\\([0-9]+\\) : Error executing result \\(.+\\)")));
    m_Manager->Update();
    // The fourth call is the refused one above; the update has added none.
    EXPECT_EQ(kitfake::CallsNamed("setPosition").size(), 4u);
}

TEST_F(SoundChannelTest, VolumeIsScaledOnlyForOneShots)
{
    struct Case
    {
        bool oneShot;
        float expected;
    };
    // A one-shot multiplies volume and scale, 0.5 * 0.5 = 0.25. Any other channel ignores the
    // scale and stays at 0.5.
    for (const Case& c : {Case{true, 0.25f}, Case{false, 0.5f}})
    {
        SoundChannel channel = Playing();
        channel->m_Volume = 0.5f;
        channel->m_VolumeScale = 0.5f;
        channel->m_IsOneShot = c.oneShot;
        channel->UpdateVolume();
        EXPECT_EQ(KitVolume(channel), c.expected) << "one-shot " << c.oneShot;
        channel->Stop();
    }
}

TEST_F(SoundChannelTest, PitchIsThePitchTimesTheDopplerFactorTimesTheBaseFrequency)
{
    const std::vector<int16_t> samples = Ramp(4800);
    soundkit::CreateSoundExInfo exinfo = {};
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)(samples.size() * sizeof(int16_t));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 22050;
    exinfo.format = soundkit::kSoundFormatPcm16;
    SoundHandle handle;
    ASSERT_EQ(m_Manager->CreateSoundInternal(reinterpret_cast<const char*>(samples.data()), soundkit::kOpenMemory | soundkit::kOpenRaw,
                                             &exinfo, handle, 0, nullptr),
              soundkit::kOk);
    SoundChannel channel = handle.CreateChannel(false);
    EXPECT_EQ(channel->m_BaseFrequency, 22050.0f) << "read from the kit channel when it arrived";
    channel->m_Pitch = 1.5f;
    channel->m_DopplerPitch = 0.5f;
    channel->UpdatePitch();
    // The product is 16537.5, which a float holds exactly, so an exact comparison is sound here.
    EXPECT_EQ(KitFrequency(channel), 1.5f * 0.5f * 22050.0f);
    channel->Stop();
}

TEST_F(SoundChannelTest, StoppingAPlayingChannelEndsItOnceAndEmptiesItsHandlesBeforeStopReturns)
{
    SoundChannel channel = Playing();
    // Both handles refer to the same channel, so the end of the playback has to empty the copy as
    // well as the handle Stop is called through.
    SoundChannel copy = channel;
    int stops = 0;
    bool nullInsideStop = false;
    // The hook looks at the handles from within the kit's stop, which proves they are emptied
    // during the call and not by some later step of Stop.
    kitfake::SetAfterStop([&] {
        ++stops;
        nullInsideStop = channel.IsNull() && copy.IsNull();
    });
    channel->Stop();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(nullInsideStop) << "the END callback ran inside the kit's stop";
    EXPECT_TRUE(channel.IsNull());
    // Nothing is delivered twice.
    EXPECT_EQ(m_System->update(), soundkit::kOk);
    m_Manager->Update();
    EXPECT_TRUE(copy.IsNull());
    EXPECT_FALSE(m_Loaded.IsNull()) << "the clip's sound stays";
}

TEST_F(SoundChannelTest, ASoundWhoseChannelTheKitWillNotStopIsStillDestroyed)
{
    SoundChannel channel = Playing();
    // The raw kit pointers are taken now because the handles will be empty by the time they are
    // checked.
    soundkit::Channel* kitChannel = channel->GetFMODChannel();
    soundkit::Sound* sound = KitSoundOf(m_Loaded);
    // Refused when the sound is unloaded and again when it is destroyed.
    ASSERT_EQ(soundkit::Test_InjectFault("Channel::stop", soundkit::kErrInternal, 1), soundkit::kOk);
    ASSERT_EQ(soundkit::Test_InjectFault("Channel::stop", soundkit::kErrInternal, 2), soundkit::kOk);
    LogRecorder log;
    // Dispose meets the first refusal and leaves the sound for later; the manager's update meets
    // the second and destroys it regardless.
    m_Loaded.GetInstance()->Dispose();
    EXPECT_FALSE(channel.IsNull()) << "the refused stop left it playing";
    m_Manager->Update();
    EXPECT_FALSE(KitSoundAlive(sound)) << "destroyed anyway";
    EXPECT_TRUE(channel.IsNull());
    // Both refusals must give the same text with the same line number, so both go through the same
    // stop call. The line is read from the first entry, which keeps the test independent of where
    // that call stands.
    EXPECT_EQ(log.Count("Runtime/Audio/sound/SoundChannel(" + std::to_string(log.Entries()[0].line) +
                        ") : Error executing m_FMODChannel->stop() (" + (soundkit::ErrorString)(soundkit::kErrInternal) + ")"),
              2);
    // The kit channel (its sound released) leads nowhere: its END finds no user data.
    void* userData = &userData;
    if (kitChannel->getUserData(&userData) == soundkit::kOk)
    {
        EXPECT_EQ(userData, nullptr);
    }
    EXPECT_EQ(m_System->update(), soundkit::kOk);
}

TEST_F(SoundChannelTest, AChannelThatPlaysToItsEndEndsInTheKitsUpdate)
{
    // The sound is one block long, so rendering two blocks carries the playback past its end.
    m_Loaded = MemorySound(kBlock);
    SoundChannel channel = m_Loaded.CreateChannel(false);
    Render(2);
    EXPECT_FALSE(channel.IsNull()) << "END waits for the update";
    EXPECT_EQ(m_System->update(), soundkit::kOk);
    EXPECT_TRUE(channel.IsNull());
    EXPECT_EQ(m_System->update(), soundkit::kOk);
}

TEST_F(SoundChannelTest, QueriesOfAWaitingChannelAnswerFromTheBuffer)
{
    SoundChannel channel = Waiting();
    soundkit::Vector cone{0.5f, 0.25f, 1.0f};
    soundkit::ReverbChannelProperties reverb{-20};
    channel->set3DConeOrientation(&cone);
    channel->setReverbProperties(&reverb);
    soundkit::Vector readCone{};
    soundkit::ReverbChannelProperties readReverb{};
    EXPECT_EQ(channel->get3DConeOrientation(&readCone), soundkit::kOk);
    EXPECT_EQ(channel->getReverbProperties(&readReverb), soundkit::kOk);
    EXPECT_EQ(readCone.y, 0.25f);
    EXPECT_EQ(readReverb.Room, -20);
    // The value 7 is no known delay type. It is rejected at once while the channel waits, instead
    // of failing later when the buffer is applied.
    EXPECT_EQ(channel->setDelay((soundkit::DelayType)7, 1, 1), soundkit::kErrInvalidParam) << "no such delay";

    StartWaiting();
    // Now the kit answers, and holds what the buffer gave it.
    readReverb = {};
    EXPECT_EQ(channel->getReverbProperties(&readReverb), soundkit::kOk);
    EXPECT_EQ(readReverb.Room, -20);
    channel->Stop();
}

TEST_F(SoundChannelTest, AFailedKitCallIsReportedWithTheFileLineAndCallText)
{
    struct Case
    {
        const char* fault;
        bool waiting;
        std::function<void(SoundChannel&)> set;
        const char* callText;  // empty: not reported
    };
    // The expected text is the source text of the failing call, so it differs by path: direct
    // calls go through m_FMODChannel, buffered values through channel. Renaming either variable,
    // or rewriting the call, changes the log line and breaks these cases.
    const Case cases[] = {
        {"Channel::setPan", false, [](SoundChannel& c) { c->setPan(0.5f); }, "m_FMODChannel->setPan(pan)"},
        {"Channel::setPan", true, [](SoundChannel& c) { c->setPan(0.5f); }, "channel->setPan(pan)"},
        {"Channel::setVolume", false, [](SoundChannel& c) { c->UpdateVolume(); }, "m_FMODChannel->setVolume(mixVolume)"},
        {"Channel::setDelay", true,
         [](SoundChannel& c) { c->setDelay(soundkit::kDelayTypeDspClockStart, 0, 512); },
         "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])"},
        {"Channel::setMode", false, [](SoundChannel& c) { c->SetLoop(true); },
         "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)"},
        {"Channel::setMode", true, [](SoundChannel& c) { c->SetLoop(true); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.fault) + (c.waiting ? " from the buffer" : " direct"));
        SoundChannel channel = c.waiting ? Waiting() : Playing();
        LogRecorder log;
        // For a waiting channel this fills the buffer. For a playing one it is a call without a
        // fault, which must log nothing, since exactly one entry is expected at the end.
        c.set(channel);
        // Set after the channel exists, so the fault hits the next call of that name: the replay
        // from the buffer or the repeated direct call.
        ASSERT_EQ(soundkit::Test_InjectFault(c.fault, soundkit::kErrInvalidHandle, 1), soundkit::kOk);
        if (c.waiting)
            StartWaiting();
        else
            c.set(channel);
        // A fault that was not used up must not reach the Stop below or the next case.
        soundkit::Test_ClearFaults();
        std::vector<LogRecorder::Entry> entries = log.Entries();
        // A buffered loop mode that the kit refuses is dropped silently, unlike the same call made
        // directly.
        if (c.callText[0] == '\0')
        {
            EXPECT_TRUE(entries.empty());
            channel->Stop();
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        const std::string text = std::string(") : Error executing ") + c.callText + " (" +
                                 (soundkit::ErrorString)(soundkit::kErrInvalidHandle) + ")";
        EXPECT_EQ(entries[0].message.rfind("Runtime/Audio/sound/SoundChannel(", 0), 0u) << entries[0].message;
        EXPECT_NE(entries[0].message.find(text), std::string::npos) << entries[0].message;
        EXPECT_EQ(entries[0].mode, kLogModeError);
        // The full comparison rules out extra text around the parts checked above. The line number
        // comes from the entry itself, so edits to the channel's source don't break the test.
        EXPECT_EQ(entries[0].message, "Runtime/Audio/sound/SoundChannel(" + std::to_string(entries[0].line) + text);
        channel->Stop();
    }
}
}  // namespace
}  // namespace audiotest
