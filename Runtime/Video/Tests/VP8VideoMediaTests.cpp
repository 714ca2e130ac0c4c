// The WebM/VP8 media over files written at test time: the open's errors, rates and frame
// counts, split alpha, laced blocks, cues, the end of the stream, audio tracks (unsupported
// ones, the PCM against libvorbis' own decode), the alpha stream and the plane output.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Video/Media/VP8VideoMedia.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"

namespace vp8_video_media_tests
{
using serializetest::LogCapture;
using webmtest::WebMFile;
using webmtest::WebMSpec;

// A media opened over bytes kept by the fixture.
class VP8MediaTest : public ::testing::Test
{
protected:
    // The bytes are copied into the fixture first because the provider below is given a pointer
    // into m_Bytes, not into the caller's vector. A caller may therefore pass a temporary, as Open
    // and the header tests do with their own vectors.
    bool OpenBytes(const std::vector<uint8_t>& bytes, int pixelFormat = kVideoPixelOpaque, const char* path = "test.webm")
    {
        m_Bytes = bytes;
        SimpleMediaAttributes request;
        request.SetPixelFormat(pixelFormat);
        VideoDataProvider* provider = MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(m_Bytes.data(), m_Bytes.size());
        return m_Media.OpenProvider(provider, path, &request);
    }
    bool Open(const WebMSpec& spec, int pixelFormat = kVideoPixelOpaque)
    {
        // The whole result of the writer is kept, not just the bytes: later steps reopen
        // m_File.bytes or compare against its audio headers and packets.
        m_File = webmtest::WriteWebM(spec);
        return OpenBytes(m_File.bytes, pixelFormat);
    }
    // Every frame's RGBA bytes, decoded in order.
    std::vector<std::vector<uint8_t>> DecodeAll(int count)
    {
        // Decoding starts at the media's current frame and does not rewind. After an open it
        // therefore returns frames 0 to count - 1, while DecodeAll(1) after a seek returns just
        // the frame that was sought and leaves the counter one past it.
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < count; ++i)
        {
            // The image takes the size the media reports, which for split alpha is half the coded
            // width.
            ImageBuffer image((int)m_Media.GetWidth(), (int)m_Media.GetHeight(), kTexFormatRGBA32);
            // EXPECT is used rather than ASSERT because gtest's ASSERT macros return void and this
            // function returns a value. A failed decode therefore still adds an entry to the
            // result.
            EXPECT_TRUE(m_Media.DecodeNextFrameRGBA(&image)) << i;
            frames.emplace_back(image.GetImageData(), image.GetImageData() + image.GetRowBytes() * image.GetHeight());
        }
        return frames;
    }

    // Members are destroyed in reverse order, so m_Bytes, declared before m_Media, is still alive
    // while the media is torn down. Keep this order, since the provider points into these bytes.
    std::vector<uint8_t> m_Bytes;
    WebMFile m_File;
    VP8VideoMedia m_Media;
};

TEST_F(VP8MediaTest, TheHeaderErrorsNameThePathAndLeaveTheMediaClosed)
{
    std::vector<uint8_t> ebmlOnly = webmtest::WriteWebM(WebMSpec()).bytes;
    // The EBML header is 4 + 1 + its body: keep it alone.
    ebmlOnly.resize(5 + (ebmlOnly[4] & 0x7F));
    std::vector<uint8_t> brokenSegment = ebmlOnly;
    // The bytes go after an intact EBML header, so the open gets past the first two parsing steps
    // and fails only in Segment::Load().
    for (uint8_t byte : {0x18, 0x53, 0x80, 0x67, 0x88, 0x15, 0x49, 0xA9, 0x66, 0x83, 0x00, 0x00, 0x00})
        brokenSegment.push_back(byte);
    // Each case gets one parser step further than the one before it, so each of the three messages
    // is reached by its own input.
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* failed;
    } cases[] = {
        {{0x00, 0x01, 0x02, 0x03, 0x04, 0x05}, "mkvparser::EBMLHeader::Parse() failed"},
        {ebmlOnly, "mkvparser::Segment::CreateInstance() failed"},
        {brokenSegment, "mkvparser::Segment::Load() failed"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the counts apart; the expected count of 1 also shows
        // that a failed open reports its error once.
        LogCapture log;
        EXPECT_FALSE(OpenBytes(c.bytes, kVideoPixelOpaque, "movies/broken.webm"));
        EXPECT_EQ(log.Count(std::string("Error: Unable to read movie header for movies/broken.webm\n\n") + c.failed), 1) << c.failed;
        // A frame count of -1 is how a media that is not open shows itself; the same value is
        // expected after Close().
        EXPECT_EQ(m_Media.GetFrameCount(), -1);
    }
}

TEST_F(VP8MediaTest, FilesWithoutAUsableVideoTrack)
{
    WebMSpec audioOnly;
    audioOnly.videoTrack = false;
    audioOnly.audio.push_back(webmtest::AudioTrackSpec());
    audioOnly.audioSeconds = 0.2;
    // One capture covers both opens. That works because the two expected messages differ, so
    // neither adds to the other's count.
    LogCapture log;
    EXPECT_FALSE(Open(audioOnly));
    EXPECT_EQ(log.Count("Error: No video tracks were found in test.webm"), 1);

    WebMSpec vp9;
    // The message names the codec without its "V_" prefix, so the expected text below has VP9
    // only.
    vp9.codecID = "V_VP9";
    vp9.frames = 1;
    EXPECT_FALSE(Open(vp9));
    EXPECT_EQ(log.Count("Error: Unsupported video codec 'VP9' found in test.webm"), 1);
}

TEST_F(VP8MediaTest, RatesComeFromTheTrackTheDefaultDurationOrTheTimestamps)
{
    // The default duration is in nanoseconds: 1e9 / 40000000 gives 25 frames per second. In the
    // rows where it is 0 and the track's element is 0 or too high, the rate has to come from the
    // block times, which spec.fps spaces out.
    const struct
    {
        double element;
        uint64_t defaultDuration;
        double fps;
        float rate;
    } cases[] = {
        {0.0, 40000000, 25.0, 25.0f},  // the default duration
        {0.0, 0, 25.0, 25.0f},         // measured: 8 steps over 320 ms
        {50.0, 0, 25.0, 50.0f},        // the track's own element wins
        {150.0, 0, 20.0, 20.0f},       // above 120: measured
    };
    for (const auto& c : cases)
    {
        WebMSpec spec;
        spec.frameRateElement = c.element;
        spec.defaultDuration = c.defaultDuration;
        spec.fps = c.fps;
        ASSERT_TRUE(Open(spec));
        EXPECT_FLOAT_EQ(m_Media.GetAttributes().GetFrameRate(), c.rate) << c.element << " " << c.defaultDuration;
        // Measuring reads blocks ahead, so without a rewind the first decode would not deliver
        // frame 0.
        EXPECT_EQ(m_Media.GetCurrentFrame(), 0) << "the measurement rewinds";
    }
}

TEST_F(VP8MediaTest, ASingleTimestampGivesTheFallbackRate)
{
    WebMSpec spec;
    // One frame has no interval to the next, so there is nothing to measure a rate from.
    spec.frames = 1;
    ASSERT_TRUE(Open(spec));
    EXPECT_FLOAT_EQ(m_Media.GetAttributes().GetFrameRate(), 30.0f);
}

TEST_F(VP8MediaTest, TheFrameCountUsesTheRatesIntegerPart)
{
    WebMSpec spec;
    // Only three frames are written although the file claims 10 seconds, so the count checked
    // below can come only from duration and rate, not from counting blocks.
    spec.frames = 3;
    spec.frameRateElement = 29.97;
    spec.durationSeconds = 10.0;
    ASSERT_TRUE(Open(spec));
    // The rate is cut to 29 before multiplying: 10.0 * 29 = 290. The full rate would give 299.
    EXPECT_EQ(m_Media.GetFrameCount(), 290);
    EXPECT_EQ(m_Media.GetAttributes().GetFrameCount(), 290u);
    // Looking up a frame by time uses the full rate instead: 1.0 * 29.97 comes to 30, where the
    // cut rate would give 29.
    EXPECT_EQ(m_Media.GetFrameForTime(1.0), 30);
    // The duration follows from the count and the full rate, 290 / 29.97 or about 9.68 s, and so
    // is shorter than the 10 s written in the file.
    EXPECT_NEAR(m_Media.GetDuration(), 290 / 29.97, 1e-4);
}

TEST_F(VP8MediaTest, SplitAlphaReportsHalfTheWidth)
{
    WebMSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.frames = 2;
    ASSERT_TRUE(Open(spec, kVideoPixelSplitAlpha));
    uint32_t w, h;
    m_Media.GetAttributes().GetSize(w, h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 720u);
    EXPECT_EQ(m_Media.GetAttributes().GetPixelFormat(), kVideoPixelSplitAlpha);
    // The target must have the reported size, 640 wide, not the 1280 of the coded picture.
    ImageBuffer image(640, 720, kTexFormatRGBA32);
    ASSERT_TRUE(m_Media.DecodeNextFrameRGBA(&image));
    // Right half's luma (the ramp at x + 640) becomes the alpha.
    const uint8_t* pixel = image.GetRowPtr(719) + 4 * 10;
    const int expected = webmtest::TestLuma(0, 650, 0);
    EXPECT_NEAR(pixel[3], expected, 8);
}

TEST_F(VP8MediaTest, FramesArriveInOrderAndLacedBlocksGiveOneFramePerCall)
{
    // With 3 frames to a block the six frames fill two blocks, yet six calls must still give six
    // frames with the same numbers and times as the unlaced file.
    for (int laced : {1, 3})
    {
        SCOPED_TRACE(laced);
        WebMSpec spec;
        spec.frames = 6;
        spec.framesPerCluster = 6;
        // Only the first frame is a key frame, so each later one depends on its predecessors. A
        // laced frame that was dropped or decoded out of order would show in the pixels.
        spec.keyFrameEvery = 6;
        spec.lacedVideoFrames = laced;
        // A Matroska block carries one timestamp for all its laced frames, so the times of the
        // second and third need a known frame duration.
        spec.defaultDuration = 40000000;
        ASSERT_TRUE(Open(spec));
        for (int frame = 0; frame < 6; ++frame)
        {
            ImageBuffer image(64, 48, kTexFormatRGBA32);
            VideoFrameInfo info;
            ASSERT_TRUE(m_Media.DecodeNextFrameRGBA(&image, &info));
            EXPECT_EQ(info.frame, frame);
            EXPECT_NEAR(info.time, frame * 0.04, 1e-9);
            // Bottom row first: image row 47 is the picture's first row.
            const int luma = webmtest::TestLuma(frame, 8, 0);
            // Green by BT.601 in 1/64 steps, with Cb = 100 + 4 * frame and Cr = 150 - 4 * frame.
            // The constant 8672 is (25 + 52) * 128 - 74 * 16, which takes out the chroma and luma
            // offsets. For frame 0 and a luma of 100 this gives (7400 - 2500 - 7800 + 8672) >> 6 =
            // 90.
            const int grey = (74 * luma - 25 * (100 + 4 * frame) - 52 * (150 - 4 * frame) + 8672) >> 6;
            EXPECT_NEAR(image.GetRowPtr(47)[4 * 8 + 1], grey, 10) << frame;
        }
    }
}

TEST_F(VP8MediaTest, SeekingThroughCuesLandsOnTheSameFrameAsDecodingInOrder)
{
    WebMSpec spec;
    spec.frames = 12;
    spec.defaultDuration = 40000000;
    ASSERT_TRUE(Open(spec));
    const std::vector<std::vector<uint8_t>> inOrder = DecodeAll(12);
    // The order jumps both ways, so landing correctly cannot depend on the target lying ahead of
    // the current position.
    for (int64_t frame : {7, 2, 10, 5})
    {
        ASSERT_TRUE(m_Media.SeekToFrame(frame)) << frame;
        EXPECT_EQ(m_Media.GetCurrentFrame(), frame);
        ImageBuffer image(64, 48, kTexFormatRGBA32);
        VideoFrameInfo info;
        ASSERT_TRUE(m_Media.DecodeNextFrameRGBA(&image, &info));
        EXPECT_EQ(info.frame, frame);
        // The comparison is exact: decoding the same frame from a key frame onwards must give the
        // same bytes, so a tolerance would only hide a seek that missed by one frame.
        EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 64 * 48 * 4), inOrder[frame]) << frame;
    }
    EXPECT_TRUE(m_Media.SeekToFrame(m_Media.GetCurrentFrame())) << "the current frame reads nothing";
    // Valid frames are 0 to 11. Unlike the playback's seeks, the media refuses a frame out of
    // range rather than clamping it.
    EXPECT_FALSE(m_Media.SeekToFrame(12));
    EXPECT_FALSE(m_Media.SeekToFrame(-1));

    WebMSpec noCues = spec;
    noCues.cues = false;
    ASSERT_TRUE(Open(noCues));
    // Without cues a jump to another frame fails, even a short one forwards. SkipFrames and
    // RestartAtBeginning do not need them and are the ways left to move.
    EXPECT_FALSE(m_Media.SeekToFrame(3));
    ASSERT_TRUE(m_Media.SkipFrames(3));
    EXPECT_EQ(m_Media.GetCurrentFrame(), 3);
    const std::vector<std::vector<uint8_t>> rest = DecodeAll(1);
    EXPECT_EQ(rest[0], inOrder[3]) << "skipped frames are decoded, not shown";
    ASSERT_TRUE(m_Media.RestartAtBeginning());
    EXPECT_EQ(DecodeAll(1)[0], inOrder[0]);
}

// Muxers that interleave audio start the video a few milliseconds in (here 32 ms, most of a
// 40 ms frame): frames still count from the first video block, frame 0 and time 0 included.
// A hostile file whose times put the seek's target billions of frames past its key block:
// the seek ends with the stream, as a read of the frames in order does.
TEST_F(VP8MediaTest, ASeekThatTheStreamsTimesSendPastItsEndEndsWithTheStream)
{
    FILE* f = fopen(MORVA_VIDEO_FIXTURES "/seek-past-the-last-block.webm", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(1 << 16);
    // The buffer is cut to what fread returned, so no zero padding is handed to the parser as part
    // of the file.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    // A minimum size catches an empty or badly cut fixture, which would otherwise fail to open and
    // exercise no seek.
    ASSERT_GT(bytes.size(), 1000u);
    bool opened = false;
    for (int pixelFormat : {kVideoPixelOpaque, kVideoPixelSplitAlpha})
    {
        // Either pixel format may be refused at the open; the check after the loop only asks that
        // at least one was accepted, so that the seeks did run.
        if (!OpenBytes(bytes, pixelFormat))
            continue;
        opened = true;
        // The results of both seeks are ignored on purpose. What counts is that the calls return,
        // whichever way they report the outcome.
        m_Media.SeekToTime(m_Media.GetDuration() * 0.25);
        m_Media.SeekToFrame(m_Media.GetFrameCount() / 2);
        m_Media.Close();
    }
    EXPECT_TRUE(opened);
}

TEST_F(VP8MediaTest, SeekingAFileWhoseVideoStartsLateLandsOnTheFrameDecodedInOrder)
{
    WebMSpec spec;
    spec.frames = 12;
    spec.defaultDuration = 40000000;
    // The default duration is 40 ms, so a frame number worked out from the raw block time would be
    // off by 32 / 40 of a frame.
    spec.videoStartMs = 32;
    ASSERT_TRUE(Open(spec));
    const std::vector<std::vector<uint8_t>> inOrder = DecodeAll(12);
    // The list covers both ends of the clip, steps forwards and backwards, and frame 0 twice,
    // since rounding the late start wrongly would show first at neighbouring frames.
    for (int64_t frame : {0, 7, 2, 11, 5, 1, 0, 4, 9})
    {
        ASSERT_TRUE(m_Media.SeekToFrame(frame)) << frame;
        EXPECT_EQ(DecodeAll(1)[0], inOrder[frame]) << frame;
    }
    // Time 0 is earlier than the first block's own timestamp, yet must lead to that block's frame.
    ASSERT_TRUE(m_Media.SeekToTime(0.0));
    EXPECT_EQ(m_Media.GetCurrentFrame(), 0);
    EXPECT_EQ(DecodeAll(1)[0], inOrder[0]);
}

// The RGBA output against BT.601 (exact coefficients) of the planes the same file decodes
// to, both bottom row first: picture row R takes chroma row R / 2, which for an odd height
// is not half the flipped row.
TEST_F(VP8MediaTest, RGBAFramesAreBT601OfTheirPlanesAtEveryHeight)
{
    // An odd height makes the flipped chroma rows differ from a plain halving, and an odd width
    // leaves a last column with a chroma sample of its own: 63 x 49 has chroma planes of 32 x 25.
    const struct
    {
        int width, height;
    } sizes[] = {{64, 49}, {64, 48}, {63, 49}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        WebMSpec spec;
        spec.width = size.width;
        spec.height = size.height;
        spec.frames = 3;
        spec.defaultDuration = 40000000;
        spec.chromaRows = true;
        ASSERT_TRUE(Open(spec));
        const int w = size.width, h = size.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
        std::vector<std::vector<uint8_t>> rgba = DecodeAll(spec.frames);
        // A frame can be taken as RGBA or as planes, but each decode moves on. The same bytes are
        // therefore opened again so that both passes start at frame 0.
        ASSERT_TRUE(OpenBytes(m_File.bytes));
        for (int frame = 0; frame < spec.frames; ++frame)
        {
            ImageBuffer y(w, h, kTexFormatAlpha8), cb(cw, ch, kTexFormatAlpha8), cr(cw, ch, kTexFormatAlpha8);
            VideoFrameInfo info;
            ASSERT_TRUE(m_Media.DecodeNextFramePlanes(&y, &cb, &cr, &info));
            int worst = 0;
            for (int row = 0; row < h; ++row)
            {
                // For h = 49 and ch = 25, stored row 1 is picture row 47, which uses chroma row
                // 23, stored at 25 - 1 - 23 = 1. Halving the stored row would give 0 and pick the
                // neighbouring chroma row.
                const int pictureRow = h - 1 - row;
                const int chromaRow = ch - 1 - pictureRow / 2;
                for (int x = 0; x < w; ++x)
                {
                    const double luma = 1.164 * (y.GetRowPtr(row)[x] - 16);
                    const double u = cb.GetRowPtr(chromaRow)[x / 2] - 128.0, v = cr.GetRowPtr(chromaRow)[x / 2] - 128.0;
                    const double expected[3] = {luma + 1.596 * v, luma - 0.391 * u - 0.813 * v, luma + 2.018 * u};
                    // The row stride is worked back from the copied size, which DecodeAll made as
                    // row bytes times height, so it stays correct if rows are padded.
                    const uint8_t* pixel = &rgba[frame][(size_t)row * (rgba[frame].size() / h) + (size_t)x * 4];
                    for (int k = 0; k < 3; ++k)
                    {
                        // The exact result can leave the byte range for strong colours, so it is
                        // clamped before the comparison, as a stored byte must be.
                        const double clamped = expected[k] < 0 ? 0 : expected[k] > 255 ? 255 : expected[k];
                        const int off = (int)std::lround(std::fabs(pixel[k] - clamped));
                        worst = off > worst ? off : worst;
                    }
                }
            }
            // The worst error of a frame is checked once, which keeps a wrong conversion from
            // printing thousands of failures. Up to 4 levels are allowed against the exact
            // coefficients.
            EXPECT_LE(worst, 4) << "frame " << frame;
        }
    }
}

TEST_F(VP8MediaTest, AtTheEndTheImageIsLeftAloneAndTheCounterAdvances)
{
    WebMSpec spec;
    spec.frames = 2;
    spec.defaultDuration = 40000000;
    ASSERT_TRUE(Open(spec));
    DecodeAll(2);
    ImageBuffer image(64, 48, kTexFormatRGBA32);
    // A known fill makes any write to the image visible.
    memset(image.GetImageData(), 0x5A, 64 * 48 * 4);
    VideoFrameInfo info;
    // Running past the last frame still returns true, with info.frame equal to the number of
    // frames. A caller cannot find the end from the return value alone.
    EXPECT_TRUE(m_Media.DecodeNextFrameRGBA(&image, &info));
    EXPECT_EQ(info.frame, 2);
    EXPECT_EQ(m_Media.GetCurrentFrame(), 3);
    EXPECT_EQ(image.GetImageData()[100], 0x5A);
    EXPECT_FALSE(m_Media.DecodeNextFrameRGBA(nullptr)) << "no image";
}

TEST_F(VP8MediaTest, AnOpusTrackKeepsItsPlaceAndTheVorbisTrackDecodesAsLibvorbisDoes)
{
    WebMSpec spec;
    spec.frames = 10;
    spec.defaultDuration = 40000000;
    webmtest::AudioTrackSpec opus;
    opus.codecID = "A_OPUS";
    webmtest::AudioTrackSpec vorbis;
    vorbis.language = "ger";
    // The unsupported track comes first, so the Vorbis track must keep index 1. If refused tracks
    // were dropped, every later index would shift.
    spec.audio = {opus, vorbis};
    LogCapture log;
    ASSERT_TRUE(Open(spec));
    EXPECT_EQ(log.Count("Error: Unsupported codec 'OPUS' found in audio track 0 of test.webm"), 1);
    MediaAttributes& attributes = m_Media.GetAttributes();
    ASSERT_EQ(attributes.GetAudioTrackCount(), 2);
    // Zero channels mark a track that is listed but cannot be decoded.
    EXPECT_EQ(attributes.GetAudioChannelCount(0), 0);
    EXPECT_EQ(attributes.GetAudioChannelCount(1), 2);
    EXPECT_EQ(attributes.GetAudioSampleRate(1), 48000u);
    EXPECT_STREQ(attributes.GetAudioLanguage(1).c_str(), "ger");
    dynamic_array<float> samples(kMemVideo);
    // Index 0 exists but has no decoder and index 2 is out of range; both fail, whereas a working
    // track with nothing new returns true and an empty array.
    EXPECT_FALSE(m_Media.ReadAudioSamples(0, samples));
    EXPECT_FALSE(m_Media.ReadAudioSamples(2, samples));

    std::vector<float> pcm;
    // The clip has 10 frames, so the eleventh call runs past the last one and picks up any audio
    // stored behind it. Stopping at 10 could leave the samples short of the reference.
    for (int i = 0; i < 11; ++i)
    {
        ImageBuffer image(64, 48, kTexFormatRGBA32);
        ASSERT_TRUE(m_Media.DecodeNextFrameRGBA(&image));
        ASSERT_TRUE(m_Media.ReadAudioSamples(1, samples));
        // Each read hands over only the samples decoded since the previous one, so the pieces have
        // to be joined in order.
        pcm.insert(pcm.end(), samples.begin(), samples.end());
    }
    ASSERT_TRUE(m_Media.ReadAudioSamples(1, samples));
    EXPECT_TRUE(samples.empty()) << "nothing decoded since";
    const std::vector<float> reference = webmtest::DecodeVorbisReference(m_File.audioHeaders[1], m_File.audioPackets[1]);
    ASSERT_GT(reference.size(), 0u);
    // The floats are compared exactly: the same packets through the same library must give
    // identical samples, with none lost or repeated between reads.
    EXPECT_EQ(pcm, reference);
}

TEST_F(VP8MediaTest, AVorbisTrackWithoutThreeHeadersIsRefused)
{
    WebMSpec spec;
    spec.frames = 2;
    spec.audio.push_back(webmtest::AudioTrackSpec());
    m_File = webmtest::WriteWebM(spec);
    // A first header of no bytes: the sizes no longer describe three headers.
    std::vector<uint8_t> bytes = m_File.bytes;
    const std::vector<uint8_t>& header = m_File.audioHeaders[0];
    // The header is found in the file by its first 8 bytes, and only one byte is then changed, so
    // the container's own sizes stay valid and the open gets as far as the audio setup.
    auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.begin() + 8);
    ASSERT_NE(at, bytes.end());
    at[1] = 0;
    LogCapture log;
    // A refused audio track does not fail the open; the video stays usable and the track keeps its
    // place with 0 channels.
    ASSERT_TRUE(OpenBytes(bytes));
    EXPECT_EQ(log.Count("Error: Unsupported codec 'VORBIS' found in audio track 0 of test.webm"), 1);
    EXPECT_EQ(m_Media.GetAttributes().GetAudioChannelCount(0), 0);
}

TEST_F(VP8MediaTest, AnAlphaStreamGivesAlphaAndThePlanesSitSideBySide)
{
    WebMSpec spec;
    spec.frames = 3;
    spec.alphaStream = true;
    spec.defaultDuration = 40000000;
    // Split alpha is requested, but a file with an alpha stream overrides it: the full width is
    // kept and the reported format changes.
    ASSERT_TRUE(Open(spec, kVideoPixelSplitAlpha));
    EXPECT_EQ(m_Media.GetWidth(), 64u) << "a stream of its own, not split";
    EXPECT_EQ(m_Media.GetAttributes().GetPixelFormat(), kVideoPixelAlpha);
    ImageBuffer image(64, 48, kTexFormatRGBA32);
    ASSERT_TRUE(m_Media.DecodeNextFrameRGBA(&image));
    // Row 47 is the picture's top row, and byte 3 of pixels 1 and 5 is their alpha.
    EXPECT_NEAR(image.GetRowPtr(47)[4 * 1 + 3], webmtest::TestAlpha(0, 1, 0), 12);
    EXPECT_NEAR(image.GetRowPtr(47)[4 * 5 + 3], webmtest::TestAlpha(0, 5, 0), 12);

    // The luma target is twice the picture's width, with the colour picture's luma in columns 0 to
    // 63 and the alpha from column 64 on. The chroma planes stay at half the picture's size, since
    // alpha has no chroma.
    ImageBuffer y(128, 48, kTexFormatAlpha8), cb(32, 24, kTexFormatAlpha8), cr(32, 24, kTexFormatAlpha8);
    VideoFrameInfo info;
    ASSERT_TRUE(m_Media.DecodeNextFramePlanes(&y, &cb, &cr, &info));
    EXPECT_EQ(info.frame, 1);
    EXPECT_NEAR(y.GetRowPtr(47)[3], webmtest::TestLuma(1, 3, 0), 8);
    EXPECT_NEAR(y.GetRowPtr(47)[64 + 1], webmtest::TestAlpha(1, 1, 0), 12);
    // For frame 1 the written chroma is 100 + 4 = 104 and 150 - 4 = 146, the same ramp the laced
    // block test uses.
    EXPECT_NEAR(cb.GetRowPtr(23)[2], 104, 6);
    EXPECT_NEAR(cr.GetRowPtr(23)[2], 146, 6);
    // Null targets still use up a frame, so the number moves on to 2.
    ASSERT_TRUE(m_Media.DecodeNextFramePlanes(nullptr, nullptr, nullptr, &info)) << "decoded, nothing copied";
    EXPECT_EQ(info.frame, 2);
}

TEST_F(VP8MediaTest, AFileURLInCapitalsOpensThePlainPath)
{
    WebMSpec spec;
    spec.frames = 2;
    const WebMFile file = webmtest::WriteWebM(spec);
    const std::string path = testing::TempDir() + "vp8_media_file_url.webm";
    FILE* out = fopen(path.c_str(), "wb");
    fwrite(file.bytes.data(), 1, file.bytes.size(), out);
    fclose(out);
    ASSERT_TRUE(m_Media.Open(("FILE://" + path).c_str(), VideoClipMedia::kOpenForReading, nullptr));
    // The scheme is matched without regard to case and removed, and GetPath() returns the plain
    // path.
    EXPECT_EQ(std::string(m_Media.GetPath()), path);
    EXPECT_FALSE(VP8VideoMedia().Open(path.c_str(), 'w', nullptr)) << "reading only";
    // The media is closed before the file is deleted, as some platforms refuse to remove an open
    // file.
    m_Media.Close();
    EXPECT_EQ(m_Media.GetFrameCount(), -1);
    remove(path.c_str());
}
}  // namespace vp8_video_media_tests
