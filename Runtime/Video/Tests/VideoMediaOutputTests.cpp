// The frame queue and the memory output over a WebM/VP8 media (processor path): how many
// frames are made, readiness, the loop-aware choice of a frame, the resync when presentation
// falls behind, presentation while paused and playing, Reset and Step.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Video/Media/VP8VideoMedia.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Output/VideoMediaOutput.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"

namespace video_media_output_tests
{
// A playback with the clock's facts the output asks, recording the resyncs asked for.
class ClockPlayback : public videotest::TablePlayback
{
public:
    bool IsPlaying() override { return playing; }
    bool GetLoop() override { return loop; }
    float GetFrameRate() override { return fps; }
    float GetDuration() override { return duration; }
    uint64_t GetFrameCount() override { return frames; }
    float GetPlaybackRate() override { return rate; }
    // The request is only noted and no clock moves, so a test can read the target and then ask for
    // the same time again.
    void ResyncToTime(double seconds) override { resyncs.push_back(seconds); }

    bool playing = true;
    bool loop = false;
    float fps = 25.0f;
    // 20 frames at 25 per second last 0.8 s. OpenClip replaces both the count and the duration to
    // match the clip it writes.
    float duration = 0.8f;
    uint64_t frames = 20;
    float rate = 1.0f;
    std::vector<double> resyncs;
};

class VideoMediaOutputTest : public ::testing::Test
{
protected:
    void OpenClip(int frames)
    {
        webmtest::WebMSpec spec;
        spec.frames = frames;
        // The duration is in nanoseconds: 40000000 is 0.04 s, which agrees with the playback's 25
        // frames per second.
        spec.defaultDuration = 40000000;
        m_Bytes = webmtest::WriteWebM(spec).bytes;
        ASSERT_TRUE(m_Media.OpenProvider(MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(m_Bytes.data(), m_Bytes.size()), "clip.webm",
                                         nullptr));
        m_Playback.frames = (uint64_t)frames;
        m_Playback.duration = frames * 0.04f;
    }
    void Decode(VideoMediaMemoryOutput& output, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            int64_t index = -1;
            ASSERT_TRUE(output.DecodeNextFrame(m_Playback, index));
            // m_Decoded runs on across calls within a test, so the indices must follow without a
            // gap: after Decode(output, 7) the next call expects index 7.
            EXPECT_EQ(index, m_Decoded++);
        }
    }

    // Declared before m_Media and so destroyed after it: the bytes handed to the provider live as
    // long as the media that reads them.
    std::vector<uint8_t> m_Bytes;
    VP8VideoMedia m_Media;
    ClockPlayback m_Playback;
    int64_t m_Decoded = 0;
};

TEST_F(VideoMediaOutputTest, SixteenFramesAreReadyAtEightAndAShortClipMakesFewer)
{
    OpenClip(20);
    int status = -1;
    VideoMediaMemoryOutput output(m_Media, false, 16, status, 0.04);
    EXPECT_EQ(status, kVideoStatusOk);
    EXPECT_EQ(output.GetAllocatedFrameCount(), 16u);
    // Seven frames are not enough and the eighth makes the output ready. It goes on asking for
    // frames until all 16 are filled.
    Decode(output, 7);
    EXPECT_FALSE(output.IsReady());
    Decode(output, 1);
    EXPECT_TRUE(output.IsReady());
    EXPECT_TRUE(output.NeedsFrames());
    Decode(output, 8);
    EXPECT_FALSE(output.NeedsFrames());
    int64_t index = -1;
    // Four frames of the clip are still to come, but no free one is left to decode into, so the
    // call fails and nothing already decoded is overwritten.
    EXPECT_FALSE(output.DecodeNextFrame(m_Playback, index)) << "every frame taken";

    VP8VideoMedia shortMedia;
    webmtest::WebMSpec spec;
    spec.frames = 5;
    spec.defaultDuration = 40000000;
    const std::vector<uint8_t> bytes = webmtest::WriteWebM(spec).bytes;
    ASSERT_TRUE(shortMedia.OpenProvider(MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(bytes.data(), bytes.size()), "five.webm", nullptr));
    VideoMediaMemoryOutput five(shortMedia, false, 16, status, 0.04);
    EXPECT_EQ(five.GetAllocatedFrameCount(), 5u);
}

TEST(VideoFrameQueueTest, ReadyFramesAcrossTheLoopPointPickTheLatestNotAfterTheTime)
{
    VideoFrameQueue queue;
    VideoFrameLayout layout;
    layout.width = 4;
    layout.height = 4;
    ASSERT_EQ(queue.AllocateFrames(6, layout), 6u);
    VideoClipImage* zero = nullptr;
    // The frames are taken in playing order across the loop point at 2.0 s: two from the end of
    // one pass, then two from the start of the next.
    for (double time : {1.9, 1.95, 0.0, 0.05})
    {
        VideoClipImage* frame = queue.AcquireFreeFrame();
        frame->time = time;
        frame->ready = true;
        if (time == 0.0)
            zero = frame;
    }
    double first, last;
    // On a line running on past the loop point the frames lie at 1.9, 1.95, 2.0 and 2.05, and 0.02
    // is 2.02. The latest not after it is the one at 2.0, which is the frame stored with time 0.0.
    EXPECT_EQ(queue.FindFrameForTime(0.02, 2.0, first, last), zero);
    // first and last are the times at the two ends of the queue, not the smallest and largest, so
    // after a wrap first can be the greater.
    EXPECT_EQ(first, 1.9);
    EXPECT_EQ(last, 0.05);
    EXPECT_EQ(queue.FindFrameForTime(1.97, 2.0, first, last)->time, 1.95);
    EXPECT_EQ(queue.CountReady(), 4u);
    queue.Release(zero);
    EXPECT_EQ(queue.CountReady(), 1u) << "older frames go with it";
    EXPECT_EQ(queue.FirstReadyFrame()->time, 0.05);
    queue.ResetAll();
    EXPECT_EQ(queue.CountReady(), 0u);
    // With nothing ready the result is null and first is set to -1.
    EXPECT_EQ(queue.FindFrameForTime(0.0, 2.0, first, last), nullptr);
    EXPECT_EQ(first, -1.0);
}

// A short looping clip buffered whole: its last frame's shifted time sums to the (float)
// duration and must still be found, not sorted after the next loop's frames.
TEST_F(VideoMediaOutputTest, TheLastFrameOfAWrappedLoopIsFoundAtTheFloatDuration)
{
    VideoFrameQueue queue;
    VideoFrameLayout layout;
    layout.width = 4;
    layout.height = 4;
    ASSERT_EQ(queue.AllocateFrames(10, layout), 10u);
    VideoClipImage* last = nullptr;
    // Frame 9 closes the previous pass and 0 to 8 belong to the next, so the ten buffered frames
    // span one whole loop.
    for (int i : {9, 0, 1, 2, 3, 4, 5, 6, 7, 8})
    {
        VideoClipImage* frame = queue.AcquireFreeFrame();
        frame->time = i * 0.04;
        frame->ready = true;
        if (i == 9)
            last = frame;
    }
    // As a float, 0.4 is about 0.400000006, slightly more than the 0.36 + 0.04 of the frame times
    // in double. A comparison at the loop point meets that difference.
    const double duration = (double)(10 / 25.0f);  // as GetDuration answers it
    double first, end;
    // Both times fall in the span of frame 9, from 0.36 to 0.40 s: one just after its start, one
    // just before the loop ends.
    EXPECT_EQ(queue.FindFrameForTime(0.36 + 0.0004, duration, first, end), last);
    EXPECT_EQ(queue.FindFrameForTime(0.399, duration, first, end), last);
}

// Past the last frame of a clip that does not loop, the media repeats its picture: the output
// keeps none of those and stops asking for frames until a seek resets it.
TEST_F(VideoMediaOutputTest, DecodingPastTheEndKeepsNothingUntilAReset)
{
    OpenClip(4);
    int status;
    VideoMediaMemoryOutput output(m_Media, false, 8, status, 0.04);
    ASSERT_EQ(output.GetAllocatedFrameCount(), 4u);
    Decode(output, 4);
    VideoMediaOutputFrame* frame = nullptr;
    // 0.12 s is the time of frame 3, the last one, so presenting it lets go of the three before it
    // as well.
    ASSERT_TRUE(output.GetFrameForTime(m_Playback, frame, 0.12));
    int64_t index = -1;
    ASSERT_TRUE(output.PresentFrame(nullptr, frame, m_Playback, false, index));  // playing: all four go
    EXPECT_EQ(output.GetReadyFrameCount(), 0u);
    // The output does not yet know that the clip is over. Only the failed decode that follows
    // tells it, and from then on it asks for no more frames.
    EXPECT_TRUE(output.NeedsFrames());
    EXPECT_FALSE(output.DecodeNextFrame(m_Playback, index)) << "the repeated picture is not a frame";
    EXPECT_EQ(output.GetReadyFrameCount(), 0u);
    EXPECT_FALSE(output.NeedsFrames());
    output.Reset();
    EXPECT_TRUE(output.NeedsFrames());
}

TEST_F(VideoMediaOutputTest, FallingBehindAsksForAJumpAheadAndShowsNothing)
{
    OpenClip(20);
    int status;
    VideoMediaMemoryOutput output(m_Media, false, 8, status, 0.04);
    Decode(output, 8);  // 0.00 .. 0.28 s
    m_Playback.duration = 10.0f;  // the jump's target stays inside the clip
    VideoMediaOutputFrame* frame = nullptr;
    // The newest frame is at 0.28 s and 0.58 s is asked for. A lag of 0.3 s is too much at rate 1,
    // so no frame is given and a jump to 0.58 + 2/3, about 1.247 s, is requested.
    EXPECT_FALSE(output.GetFrameForTime(m_Playback, frame, 0.28 + 0.3));
    ASSERT_EQ(m_Playback.resyncs.size(), 1u);
    EXPECT_NEAR(m_Playback.resyncs[0], 0.58 + 2.0 / 3.0, 1e-5);
    EXPECT_EQ(frame, nullptr);

    m_Playback.resyncs.clear();
    // Asking for a jump released nothing: the eight frames are still queued, and a time among them
    // finds its frame.
    ASSERT_TRUE(output.GetFrameForTime(m_Playback, frame, 0.1));
    EXPECT_EQ(static_cast<VideoClipImage*>(frame)->frameIndex, 2u) << "0.08 s is the latest not after 0.1 s";
    EXPECT_TRUE(m_Playback.resyncs.empty());

    m_Playback.rate = 2.0f;  // twice as lenient
    // The same lag of 0.3 s now yields a frame, so the lag allowed grows with the playback rate.
    ASSERT_TRUE(output.GetFrameForTime(m_Playback, frame, 0.28 + 0.3));
    m_Playback.rate = 1.0f;
    // With 0.8 s the target of 1.247 s lies outside the clip. Without looping it is held at 0.8;
    // with looping it becomes 1.247 - 0.8, about 0.447 s.
    m_Playback.duration = 0.8f;
    EXPECT_FALSE(output.GetFrameForTime(m_Playback, frame, 0.28 + 0.3));
    EXPECT_NEAR(m_Playback.resyncs.back(), 0.8, 1e-6) << "not looping: at most the duration";
    m_Playback.loop = true;
    EXPECT_FALSE(output.GetFrameForTime(m_Playback, frame, 0.28 + 0.3));
    EXPECT_NEAR(m_Playback.resyncs.back(), 0.58 + 2.0 / 3.0 - 0.8, 1e-5) << "looping: round the loop";
}

TEST_F(VideoMediaOutputTest, NoJumpForTheLastFrame)
{
    OpenClip(4);
    int status;
    VideoMediaMemoryOutput output(m_Media, false, 4, status, 0.04);
    Decode(output, 4);
    VideoMediaOutputFrame* frame = nullptr;
    m_Playback.duration = 10.0f;
    // The lag of 1.0 s is well over the 0.3 s that asks for a jump in the test above, but frame 3
    // is the last of the four and nothing later could be shown, so it stays on.
    ASSERT_TRUE(output.GetFrameForTime(m_Playback, frame, 0.12 + 1.0));
    EXPECT_EQ(static_cast<VideoClipImage*>(frame)->frameIndex, 3u);
    EXPECT_TRUE(m_Playback.resyncs.empty());
}

TEST_F(VideoMediaOutputTest, PausedPresentationRepeatsAndPlayingReleases)
{
    OpenClip(10);
    int status;
    VideoMediaMemoryOutput output(m_Media, false, 4, status, 0.04);
    Decode(output, 4);
    VideoMediaOutputFrame* frame = nullptr;
    int64_t shown = -1;
    m_Playback.playing = false;
    for (int i = 0; i < 2; ++i)
    {
        // The frames are at 0.00, 0.04, 0.08 and 0.12 s, so 0.05 picks the second. While paused,
        // presenting it keeps all four, and the second round finds the same one.
        ASSERT_TRUE(output.GetFrameForTime(m_Playback, frame, 0.05));
        EXPECT_TRUE(output.PresentFrame(nullptr, frame, m_Playback, false, shown));
        EXPECT_EQ(output.GetReadyFrameCount(), 4u) << "paused: kept";
    }
    // The frame found while paused is still queued, so it can be presented again. Playing, this
    // releases it and the older one at 0.00 and leaves 0.08 and 0.12.
    m_Playback.playing = true;
    EXPECT_TRUE(output.PresentFrame(nullptr, frame, m_Playback, false, shown)) << "nothing to copy into, still presented";
    EXPECT_EQ(output.GetReadyFrameCount(), 2u);
    double first = 0;
    ASSERT_TRUE(output.GetFirstReadyFrameTime(first));
    EXPECT_NEAR(first, 0.08, 1e-9);
    EXPECT_FALSE(output.PresentFrame(nullptr, nullptr, m_Playback, false, shown));

    // The step takes away one of the two remaining frames and Reset the other, after which no time
    // finds a frame.
    output.Step(m_Playback, 0.08, 0.10);
    EXPECT_EQ(output.GetReadyFrameCount(), 1u);
    output.Reset();
    EXPECT_EQ(output.GetReadyFrameCount(), 0u);
    EXPECT_FALSE(output.GetFrameForTime(m_Playback, frame, 0.2));
}

TEST_F(VideoMediaOutputTest, EnabledTracksGetTheirFramesAudio)
{
    webmtest::WebMSpec spec;
    spec.frames = 6;
    spec.defaultDuration = 40000000;
    spec.audio.push_back(webmtest::AudioTrackSpec());
    m_Bytes = webmtest::WriteWebM(spec).bytes;
    ASSERT_TRUE(m_Media.OpenProvider(MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(m_Bytes.data(), m_Bytes.size()), "a.webm", nullptr));
    class TrackPlayback : public ClockPlayback
    {
    public:
        uint16_t GetAudioTrackCount() override { return 1; }
    } playback;
    // Enabled without a source: the flag alone is enough for the output to decode the track's
    // audio. It is set before the first decode, so that frame 0 already carries its samples.
    playback.SetAudioTrackTarget(0, true, nullptr);
    int status;
    VideoMediaMemoryOutput output(m_Media, false, 6, status, 0.04);
    size_t samples = 0;
    for (int i = 0; i < 6; ++i)
    {
        int64_t index;
        ASSERT_TRUE(output.DecodeNextFrame(playback, index));
        VideoMediaOutputFrame* frame = nullptr;
        ASSERT_TRUE(output.GetFrameForTime(playback, frame, index * 0.04));
        // Each frame must have a buffer for the enabled track, though it may be empty. The samples
        // are therefore summed over the clip and checked once at the end.
        dynamic_array<float>* audio = output.GetFrameAudio(frame, 0, 0);
        ASSERT_NE(audio, nullptr);
        samples += audio->size();
        // The playback has one track, so index 1 gives null and not an empty buffer.
        EXPECT_EQ(output.GetFrameAudio(frame, 1, 0), nullptr);
    }
    EXPECT_GT(samples, 0u);
}
}  // namespace video_media_output_tests
