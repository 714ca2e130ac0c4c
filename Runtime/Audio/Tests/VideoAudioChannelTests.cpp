// Video audio: the sample ring's sizes, wrapping reads and writes, underruns, a producer
// beside the consumer; the channel on a source, its mute over deactivation, and orphaning.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <thread>

#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace audiotest
{
namespace videoaudiochanneltests
{
// Rising values make a lost, repeated or swapped float visible, where a constant block would hide
// it.
std::vector<float> Counting(uint32_t count, float start)
{
    std::vector<float> values(count);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = start + (float)i;
    return values;
}

// Two seconds of stereo at 48000 Hz take 768000 bytes; 524288 fits and 1048576 does not. The
// result stays strictly below the limit: one channel at 1 Hz gives 8 bytes, itself a power of two,
// and the answer is 4.
TEST(AudioSampleRingTest, TheRingIsTheLargestPowerOfTwoBelowTwoSecondsOfFloats)
{
    const struct
    {
        int channels;
        int rate;
        uint32_t size;
    } cases[] = {{2, 48000, 524288}, {2, 44100, 524288}, {1, 44100, 262144}, {1, 1, 4}, {6, 48000, 2097152}};
    for (const auto& c : cases)
        EXPECT_EQ(AudioSampleRing::SizeFor(c.channels, c.rate), c.size) << c.channels << " " << c.rate;
}

TEST(AudioSampleRingTest, AReadAcrossTheEndCopiesTheTailThenTheStart)
{
    AudioSampleRing ring(AudioSampleRing::SizeFor(2, 48000));
    const uint32_t frameBytes = 8;
    const uint32_t size = ring.GetSize();
    // 300 frames before the end, then 1700 from the start: 2000 available.
    const uint32_t start = size - 300 * frameBytes;
    // Both positions are equal, so the ring is empty but stands 2400 bytes before its end. The
    // write and the read below then both have to split in two.
    ring.SetPositions(start, start);
    const std::vector<float> written = Counting(2000 * 2, 1.0f);
    ASSERT_EQ(ring.Write(written.data(), (uint32_t)written.size(), 2), written.size());
    std::vector<float> out(1024 * 2, -1.0f);
    EXPECT_EQ(ring.Read(out.data(), (uint32_t)out.size(), 2), 2048u);
    EXPECT_EQ(out, std::vector<float>(written.begin(), written.begin() + 2048));
    // Positions are running byte counts and are not folded back at the ring's size: 521888 + 8192
    // = 530080, although the ring holds 524288.
    EXPECT_EQ(ring.GetReadPosition(), start + 1024 * frameBytes);
    EXPECT_EQ(ring.GetAvailableBytes(), 976u * frameBytes);
}

// The positions start 256 bytes before the 32-bit limit and the write is 512 bytes long, so the
// counter ends at 0x100. The difference between the two is still 512, because unsigned subtraction
// wraps the same way. The ring index is 768 of 1024 at the start, so the buffer's end is crossed
// in the same copy.
TEST(AudioSampleRingTest, CountersWrapAtTwoToTheThirtyTwo)
{
    AudioSampleRing ring(1024);
    ring.SetPositions(0xFFFFFF00u, 0xFFFFFF00u);
    const std::vector<float> written = Counting(128, 5.0f);
    ASSERT_EQ(ring.Write(written.data(), 128, 1), 128u);
    EXPECT_EQ(ring.GetWritePosition(), 0x100u);
    std::vector<float> out(128);
    EXPECT_EQ(ring.Read(out.data(), 128, 1), 128u);
    EXPECT_EQ(out, written);
    EXPECT_EQ(ring.GetReadPosition(), ring.GetWritePosition());
}

// Read and Write both return what they managed, in floats. Three stereo frames answer a request
// for eight with 6, and the next read gets 0 without moving the position.
TEST(AudioSampleRingTest, AnUnderrunReadsWhatThereIsAndAFullRingRefusesTheRest)
{
    AudioSampleRing ring(256);
    const std::vector<float> three = Counting(6, 1.0f);
    ASSERT_EQ(ring.Write(three.data(), 6, 2), 6u);
    std::vector<float> out(16, -1.0f);
    EXPECT_EQ(ring.Read(out.data(), 16, 2), 6u);
    EXPECT_EQ(ring.GetReadPosition(), ring.GetWritePosition()) << "never past the writer";
    EXPECT_EQ(ring.Read(out.data(), 16, 2), 0u);
    EXPECT_EQ(ring.GetReadPosition(), ring.GetWritePosition());

    const std::vector<float> many = Counting(100, 0.0f);
    // The ring is empty again but stands at byte 24, so the 256 bytes go in as 232 up to the end
    // and 24 from the start. That is 64 floats of the 100 offered.
    EXPECT_EQ(ring.Write(many.data(), 100, 2), 64u) << "256 bytes hold 32 stereo frames";
    EXPECT_EQ(ring.Write(many.data(), 100, 2), 0u);
}

// One producer and the reader on another thread: every float arrives once, in order.
TEST(AudioSampleRingTest, AProducerAndAConsumerOnTwoThreadsLoseNothing)
{
    // 1024 floats of room against 200000 sent, so the ring is filled and emptied many times over.
    // All the values are far below 2^24 and so are exact as floats.
    AudioSampleRing ring(4096);
    constexpr uint32_t kTotal = 200000;
    std::thread producer([&] {
        uint32_t next = 0;
        float block[96];
        while (next < kTotal)
        {
            const uint32_t count = kTotal - next < 96 ? kTotal - next : 96;
            for (uint32_t i = 0; i < count; ++i)
                block[i] = (float)(next + i);
            // A full ring takes fewer floats than offered. Advancing by the result makes the next
            // round build its block from the first float that was not taken.
            next += ring.Write(block, count, 2);
            std::this_thread::yield();
        }
    });
    uint32_t expected = 0;
    bool inOrder = true;
    float block[128];
    while (expected < kTotal)
    {
        const uint32_t read = ring.Read(block, 128, 2);
        for (uint32_t i = 0; i < read; ++i)
            inOrder = inOrder && block[i] == (float)(expected + i);
        expected += read;
        if (read == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, kTotal);
}

// [SECTION] On a source
class VideoAudioChannelTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
        Render(0);
    }
    // Objects go in reverse order of creation, before the base class takes down what they depend
    // on. They are kept as IDs, so one that a test has already destroyed is looked up, not found
    // and skipped.
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        m_Objects.clear();
        AudioManagerTest::TearDown();
    }
    AudioSource* MakeSource()
    {
        GameObject* go = CreateGameObjectWithComponents("video", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
        // 2D: the left channel carries the track's left samples.
        source->m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        // The key was changed in place, so the curve's cached values have to be dropped for the
        // new one to count.
        source->m_PanLevelCustomCurve.InvalidateCache();
        return source;
    }
    // Asks the kit's channel itself, which shows the mute that is in effect and not the source's
    // setting.
    static bool Muted(VideoAudioChannel& channel)
    {
        bool mute = false;
        EXPECT_EQ(channel.m_Channel->GetFMODChannel()->getMute(&mute), soundkit::kOk);
        return mute;
    }

    std::vector<InstanceID> m_Objects;
};

TEST_F(VideoAudioChannelTest, ATrackPlaysFromTheRingAndThenSilence)
{
    AudioSource* source = MakeSource();
    ASSERT_NE(source, nullptr);
    VideoAudioChannel* channel = source->CreateVideoChannel(2, 48000);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->m_Ring.GetSize(), 524288u);
    EXPECT_TRUE(source->m_Node.IsInList()) << "among the manager's playing sources";
    const unsigned int block = BlockLength();
    std::vector<float> samples(block * 2);
    for (unsigned int i = 0; i < block; ++i)
    {
        samples[2 * i] = 0.25f;
        samples[2 * i + 1] = -0.25f;
    }
    EXPECT_EQ(WriteVideoAudioFrames(*channel, samples.data(), block), block);
    const std::vector<float> first = Render(1);
    ASSERT_EQ(first.size(), (size_t)block * 2);
    EXPECT_FLOAT_EQ(first[0], 0.25f);
    // The output is interleaved, so index block is frame block / 2, a left sample again when the
    // block length is even. It checks the middle of the block as well as its start.
    EXPECT_FLOAT_EQ(first[block], 0.25f);
    const std::vector<float> next = Render(1);
    EXPECT_EQ(next, std::vector<float>(block * 2, 0.0f)) << "the video side lags: silence";
    EXPECT_EQ(channel->m_Ring.GetAvailableBytes(), 0u);

    source->DestroyVideoChannel(channel);
    EXPECT_FALSE(source->HasVideoChannels());
    EXPECT_FALSE(source->m_Node.IsInList());
}

// Deactivation has to mute in both rounds. With the setting off, reactivation lifts the mute; with
// it on, the channel stays muted, so the source's own setting decides.
TEST_F(VideoAudioChannelTest, DeactivationMutesAndReactivationRestoresTheMuteSetting)
{
    for (bool mute : {false, true})
    {
        SCOPED_TRACE(mute);
        AudioSource* source = MakeSource();
        VideoAudioChannel* channel = source->CreateVideoChannel(1, 44100);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->m_Ring.GetSize(), 262144u);
        source->SetMute(mute);
        source->GetGameObject().SetActive(false);
        EXPECT_TRUE(Muted(*channel));
        EXPECT_TRUE(source->HasVideoChannels()) << "kept over deactivation";
        source->GetGameObject().SetActive(true);
        EXPECT_EQ(Muted(*channel), mute);
        source->DestroyVideoChannel(channel);
    }
}

// Destroying the source cuts the record from its channel and DSP but does not delete it, because
// the video side still holds the pointer. The video side then has to call
// FreeOrphanedVideoChannel.
TEST_F(VideoAudioChannelTest, ASourceDestroyedFirstLeavesItsRecordOrphanedToTheVideoSide)
{
    AudioSource* source = MakeSource();
    VideoAudioChannel* channel = source->CreateVideoChannel(2, 48000);
    ASSERT_NE(channel, nullptr);
    DestroyObjectImmediate(&source->GetGameObject());
    EXPECT_TRUE(channel->m_Orphaned);
    EXPECT_TRUE(channel->m_Channel.IsNull());
    EXPECT_EQ(channel->m_DSP, nullptr);
    // The writer still works on the record; then the video side frees it.
    const std::vector<float> samples(64, 0.5f);
    // 64 floats are 32 stereo frames. The ring belongs to the record, so writing needs neither the
    // source nor the DSP.
    EXPECT_EQ(WriteVideoAudioFrames(*channel, samples.data(), 32), 32u);
    FreeOrphanedVideoChannel(channel);
    // Mixes one block after the record is gone, so a DSP still calling into it would be noticed
    // here.
    Render(1);
}

// A track without channels would have frames of zero floats, a size that WriteVideoAudioFrames
// divides by, so creation has to refuse it.
TEST_F(VideoAudioChannelTest, NoChannelForATrackWithoutChannelsOrRate)
{
    AudioSource* source = MakeSource();
    EXPECT_EQ(source->CreateVideoChannel(0, 48000), nullptr);
    EXPECT_EQ(source->CreateVideoChannel(2, 0), nullptr);
    EXPECT_FALSE(source->HasVideoChannels());
}
}  // namespace videoaudiochanneltests
}  // namespace audiotest
