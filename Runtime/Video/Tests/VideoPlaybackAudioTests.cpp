// The playback's audio track table over a woken audio manager: targets and their table,
// channels made on demand and the ring limits, pushes (none, without a channel, overflow,
// six-channel frames across the wrap), free space, and giving channels back or freeing
// orphaned ones.
#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Video/Output/VideoMediaOutput.h"
#include "Runtime/Video/Playback/VideoClipPlayback.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"

namespace video_playback_audio_tests
{
class VideoPlaybackAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This setting belongs to the sound library and not to the fixture, so TearDown switches
        // it back for the tests that follow.
        soundkit::Test_RenderOnCallingThread(true);
        m_Manager = static_cast<AudioManager*>(
            Object::CreateInstanceOfType(::TypeOf<AudioManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // The manager is reset and put into its slot before it wakes. Its sound system is asked
        // for only after AwakeAfterLoad, and every later step depends on it.
        m_Manager->Reset();
        SetGameManager(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        ASSERT_EQ(m_Manager->GetFMODSystem()->setMemorySink(16384), soundkit::kOk);
    }
    void TearDown() override
    {
        // The order matters: the playback gives its channels back while their sources still exist,
        // then the objects go, and the manager with the sound system goes last.
        m_Playback.ReleaseAudioTrackStreams();
        // IDs are kept in place of pointers because some tests destroy an object themselves. Such
        // an ID no longer finds an object and is passed over.
        for (InstanceID id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        DeleteObjectInternal(m_Manager);
        soundkit::Test_RenderOnCallingThread(false);
    }
    AudioSource* MakeSource()
    {
        GameObject* go = CreateGameObjectWithComponents("video audio", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        return static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
    }
    // Track 0 on a new source with a channel of channels at 48 kHz.
    VideoAudioChannel* TrackWithChannel(uint16_t channels)
    {
        m_Playback.SetAudioTrackTarget(0, true, MakeSource());
        // True does not mean that a channel was made, since unusable layouts return it too. The
        // caller has to check the returned stream for null.
        EXPECT_TRUE(m_Playback.CreateAudioTrackStream(0, channels, 48000));
        return m_Playback.GetAudioTrackEntry(0).stream;
    }

    AudioManager* m_Manager = nullptr;
    std::vector<InstanceID> m_Objects;
    videotest::TablePlayback m_Playback;
};

TEST_F(VideoPlaybackAudioTest, TargetsGrowTheTableInTrackOrder)
{
    // One source can serve several tracks, here 0 and 2, while track 1 stands between them
    // disabled and without a target.
    AudioSource* source = MakeSource();
    m_Playback.SetAudioTrackTarget(0, true, source);
    m_Playback.SetAudioTrackTarget(1, false, nullptr);
    m_Playback.SetAudioTrackTarget(2, true, source);
    EXPECT_EQ(m_Playback.GetAudioTrackTableSize(), 3);
    // Each call that sets a target runs the setup for its own track once, in the order of the
    // calls.
    EXPECT_EQ(m_Playback.setupCalls, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_TRUE(m_Playback.HasAudioTrackTarget(0));
    EXPECT_FALSE(m_Playback.HasAudioTrackTarget(1));
    // Asking about a track past the table answers false and does not grow it.
    EXPECT_FALSE(m_Playback.HasAudioTrackTarget(3));
    EXPECT_FALSE(m_Playback.IsAudioTrackEnabled(1));
    EXPECT_TRUE(m_Playback.IsAudioTrackEnabled(2));
    EXPECT_FALSE(m_Playback.IsAudioTrackEnabled(7));
}

TEST_F(VideoPlaybackAudioTest, ChannelsAreMadeOnlyForUsableLayouts)
{
    const struct
    {
        uint16_t channels;
        uint32_t rate;
        bool made;
    } cases[] = {{2, 48000, true}, {0, 48000, false}, {2, 0, false}, {9, 48000, false}, {2, 192001, false}, {8, 192000, true}};
    // The table brackets the limits: 8 channels and 192000 Hz still work, while 9 channels, 192001
    // Hz and a zero in either place make no channel.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.rate);
        m_Playback.SetAudioTrackTarget(0, true, MakeSource());
        // A refused layout still returns true. Only the entry's stream shows whether a channel
        // exists.
        EXPECT_TRUE(m_Playback.CreateAudioTrackStream(0, c.channels, c.rate));
        EXPECT_EQ(m_Playback.GetAudioTrackEntry(0).stream != nullptr, c.made);
        // Released after each case, so that a stream found in the next one is that case's own.
        m_Playback.ReleaseAudioTrackStreams();
    }
    m_Playback.SetAudioTrackTarget(0, true, nullptr);
    EXPECT_TRUE(m_Playback.CreateAudioTrackStream(0, 2, 48000));
    EXPECT_EQ(m_Playback.GetAudioTrackEntry(0).stream, nullptr) << "no target";
    // The layout is stored in the entry even though no channel was made for it.
    EXPECT_EQ(m_Playback.GetAudioTrackEntry(0).channelCount, 2);
}

TEST_F(VideoPlaybackAudioTest, PushesWithoutFramesOrWithoutAChannel)
{
    const float samples[4] = {1, 2, 3, 4};
    EXPECT_FALSE(m_Playback.PushAudioSamples(0, samples, 2)) << "no track";
    m_Playback.SetAudioTrackTarget(0, true, nullptr);
    EXPECT_FALSE(m_Playback.PushAudioSamples(0, samples, 2)) << "no channel";
    EXPECT_EQ(m_Playback.GetAudioTrackFreeFrames(0), 0u);
    VideoAudioChannel* channel = TrackWithChannel(2);
    ASSERT_NE(channel, nullptr);
    // With a channel, a push of zero frames succeeds and leaves the ring as it was. Without one, a
    // push is refused.
    EXPECT_TRUE(m_Playback.PushAudioSamples(0, samples, 0));
    EXPECT_EQ(channel->m_Ring.GetWritePosition(), 0u);
    EXPECT_TRUE(m_Playback.PushAudioSamples(0, samples, 2));
    // Ring positions count bytes: 2 frames of 2 channels at 4 bytes a sample make 16. One stereo
    // frame is 8 bytes, hence the division by 8 in the free space.
    EXPECT_EQ(channel->m_Ring.GetWritePosition(), 16u);
    EXPECT_EQ(m_Playback.GetAudioTrackFreeFrames(0), channel->m_Ring.GetSize() / 8 - 2);
}

TEST_F(VideoPlaybackAudioTest, AFullRingTakesWhatFitsAndWarnsOfTheRest)
{
    VideoAudioChannel* channel = TrackWithChannel(2);
    ASSERT_NE(channel, nullptr);
    const uint32_t capacityFrames = channel->m_Ring.GetSize() / 8;
    // Exactly 100 frames more than the ring holds, two samples each.
    std::vector<float> samples((capacityFrames + 100) * 2, 0.5f);
    serializetest::LogCapture log;
    // The push returns true although part of it is lost. The ring is filled to its last byte, and
    // the 100 frames that did not fit are reported in one message.
    EXPECT_TRUE(m_Playback.PushAudioSamples(0, samples.data(), capacityFrames + 100));
    EXPECT_EQ(log.Count("VideoPlayback audio buffer overflow.  100 sample frames discarded."), 1);
    EXPECT_EQ(channel->m_Ring.GetAvailableBytes(), channel->m_Ring.GetSize());
    EXPECT_EQ(m_Playback.GetAudioTrackFreeFrames(0), 0u);
}

TEST_F(VideoPlaybackAudioTest, SixChannelFramesSkipThePartFrameBeforeTheWrap)
{
    VideoAudioChannel* channel = TrackWithChannel(6);
    ASSERT_NE(channel, nullptr);
    const uint32_t size = channel->m_Ring.GetSize();
    // 30 bytes before the end: one 24-byte frame, 6 bytes skipped, the next from 0.
    channel->m_Ring.SetPositions(size - 30, size - 30);
    std::vector<float> samples(12);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float)i;
    EXPECT_TRUE(m_Playback.PushAudioSamples(0, samples.data(), 2));
    // The write position runs on past the ring's size and counts the skipped bytes too: 24
    // written, 6 skipped and 24 written add 54, which ends at size + 24.
    EXPECT_EQ(channel->m_Ring.GetWritePosition(), size - 30 + 30 + 24);
    // Filled with -1, a value the pushed samples 0 to 11 do not contain, so a sample left unread
    // would show.
    std::vector<float> out(12, -1.0f);
    // Told that frames have six channels, the reader passes over the same 6 bytes as the writer,
    // so all 12 samples come back in order.
    EXPECT_EQ(channel->m_Ring.Read(out.data(), 12, 6), 12u);
    EXPECT_EQ(out, samples);
}

TEST_F(VideoPlaybackAudioTest, OrphanedChannelsAreFreedByThePlaybackAndLiveOnesGoBack)
{
    AudioSource* first = MakeSource();
    AudioSource* second = MakeSource();
    m_Playback.SetAudioTrackTarget(0, true, first);
    m_Playback.SetAudioTrackTarget(1, true, second);
    m_Playback.CreateAudioTrackStream(0, 2, 48000);
    m_Playback.CreateAudioTrackStream(1, 1, 44100);
    ASSERT_NE(m_Playback.GetAudioTrackEntry(0).stream, nullptr);
    ASSERT_NE(m_Playback.GetAudioTrackEntry(1).stream, nullptr);
    // The source goes with its game object. From here on the track refuses pushes, even before its
    // entry is cleared.
    DestroyObjectImmediate(&first->GetGameObject());
    const float samples[2] = {0, 0};
    EXPECT_FALSE(m_Playback.PushAudioSamples(0, samples, 1)) << "orphaned";
    // Only the channel whose source is gone is freed. Track 1 keeps its own until
    // ReleaseAudioTrackStreams hands it back, and then its source holds no channel either.
    m_Playback.ReleaseDetachedAudioStreams();
    EXPECT_EQ(m_Playback.GetAudioTrackEntry(0).stream, nullptr);
    EXPECT_NE(m_Playback.GetAudioTrackEntry(1).stream, nullptr) << "its source still holds it";
    EXPECT_TRUE(second->HasVideoChannels());
    m_Playback.ReleaseAudioTrackStreams();
    EXPECT_EQ(m_Playback.GetAudioTrackEntry(1).stream, nullptr);
    EXPECT_FALSE(second->HasVideoChannels());
}

// A decoder or audio thread keeps pushing while the track's source dies and the main thread
// frees the orphaned channel: the channel is freed only once no push can still reach it (the
// thread sanitizer watches every access), and the pushes after it find no channel.
TEST_F(VideoPlaybackAudioTest, PushesFromAnotherThreadNeverReachAFreedChannel)
{
    AudioSource* source = MakeSource();
    m_Playback.SetAudioTrackTarget(0, true, source);
    m_Playback.CreateAudioTrackStream(0, 2, 48000);
    ASSERT_NE(m_Playback.GetAudioTrackEntry(0).stream, nullptr);
    // pushed shows that the channel was in use before it is freed, refused that the writer kept
    // calling afterwards.
    std::atomic<int> pushed{0}, refused{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const float frame[2] = {0.25f, -0.25f};
        while (!stop.load())
        {
            // One frame while there is room (nothing reads the ring here), else none.
            const uint32_t frames = m_Playback.GetAudioTrackFreeFrames(0) > 0 ? 1 : 0;
            // Nothing empties the ring, so it may fill up. A push of zero frames still succeeds on
            // a live channel, so a full ring counts as pushed and a refusal means that the channel
            // is gone.
            if (m_Playback.PushAudioSamples(0, frame, frames))
                pushed.fetch_add(1);
            else
                refused.fetch_add(1);
        }
    });
    // Waits for 100 calls but gives up after 30 seconds, so a writer that gets nowhere fails the
    // test and does not hang it.
    const auto waitFor = [](const std::atomic<int>& count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count.load() < 100 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return count.load() >= 100;
    };
    // The results are kept and checked only after the join. Leaving the test with the thread still
    // joinable would end the process, and the writer refers to these locals.
    const bool wrote = waitFor(pushed);
    DestroyObjectImmediate(&source->GetGameObject());
    m_Playback.ReleaseDetachedAudioStreams();
    EXPECT_EQ(m_Playback.GetAudioTrackEntry(0).stream, nullptr);
    const bool refusedAfter = waitFor(refused);
    stop.store(true);
    writer.join();
    EXPECT_TRUE(wrote) << "the writer pushed into the live channel";
    EXPECT_TRUE(refusedAfter) << "pushes after the free find no channel";
}

// With no decode threads nothing decodes behind the test's back, and the DecodeStep calls below
// decide which frames exist.
class ThreadlessAudioPlatform : public VideoPlatform
{
public:
    int GetDecodeThreadCount() override { return 0; }
};

// A clip playback's frames push their audio into the track's ring; at rate 2 each frame's
// audio is cut to half its sample frames.
TEST_F(VideoPlaybackAudioTest, FramesPushTheirAudioAndRateTwoHalvesIt)
{
    ThreadlessAudioPlatform platform;
    // The platform is a local object, so it is taken out again before the test ends, after the
    // playback that used it is destroyed.
    SetVideoPlatform(&platform);
    webmtest::WebMSpec spec;
    spec.frames = 8;
    spec.defaultDuration = 40000000;
    spec.audio.push_back(webmtest::AudioTrackSpec());
    const std::vector<uint8_t> bytes = webmtest::WriteWebM(spec).bytes;
    const std::string path = testing::TempDir() + "playback_audio.webm";
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    VideoClipPlayback* playback = static_cast<VideoClipPlayback*>(
        CreateVideoPlaybackFromClip(path.c_str(), "", 0, 0, kVideoMediaWebM, false, false, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(playback, nullptr);
    playback->SetAudioTrackTarget(0, true, MakeSource());
    // No stream is created by hand here: on an opened clip, setting the target makes the channel
    // from the clip's own audio layout.
    VideoAudioChannel* channel = playback->GetAudioTrackEntry(0).stream;
    ASSERT_NE(channel, nullptr);
    playback->Play();
    {
        // DecodeStep runs with the playback's lock held. The block ends before any frame is
        // presented, which gives the lock up.
        Mutex::AutoLock lock(playback->GetLock());
        for (int i = 0; i < 8; ++i)
            playback->DecodeStep();
    }
    size_t pushedFrames = 0;
    for (int frame = 0; frame < 8; ++frame)
    {
        // The rate alternates between 1 and 2, so whole and halved pushes follow each other in the
        // same ring.
        const float rate = frame % 2 == 0 ? 1.0f : 2.0f;
        playback->SetPlaybackRate(rate);
        VideoMediaOutputFrame* shown = nullptr;
        ASSERT_TRUE(playback->GetOutput()->GetFrameForTime(*playback, shown, frame * 0.04));
        const dynamic_array<float>* audio = playback->GetOutput()->GetFrameAudio(shown, 0, 0);
        // The buffer holds interleaved stereo floats, two to a sample frame. The count is taken
        // now because presenting the frame while playing releases it.
        const uint32_t frames = audio != nullptr ? (uint32_t)(audio->size() / 2) : 0;
        const uint32_t before = channel->m_Ring.GetWritePosition();
        int64_t index;
        ASSERT_TRUE(playback->UpdateTextureAtTime(nullptr, index, frame * 0.04));
        // The count is cut to a whole number before it becomes bytes: 960 sample frames at rate 2
        // would give 480 * 8 = 3840 bytes, and 961 would give the same.
        EXPECT_EQ(channel->m_Ring.GetWritePosition() - before, (uint32_t)(frames / rate) * 8) << frame;
        pushedFrames += frames;
    }
    // Without this the loop would also pass if no frame had any audio, since 0 would equal 0 each
    // time.
    EXPECT_GT(pushedFrames, 0u);
    DestroyVideoPlayback(playback);
    SetVideoPlatform(nullptr);
    remove(path.c_str());
}
}  // namespace video_playback_audio_tests
