// Media attributes (defaults, size and display rectangle, copies and clones, tracks out of
// range) and the byte providers over a file's range, a download and memory.
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Video/Media/MediaAttributes.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"

namespace video_media_attributes_tests
{
// Unset rectangle values read as -1, while the pixel aspect starts at 1:1. The two integer
// attributes start at different values, 1 and 2, so a getter that answered the other one's value
// would show.
TEST(VideoMediaAttributesTest, NewAttributesAndTheSizeSetter)
{
    SimpleMediaAttributes attributes;
    int32_t x, y, w, h;
    attributes.GetDisplayRect(x, y, w, h);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(h, -1);
    float ax, ay;
    attributes.GetPixelAspect(ax, ay);
    EXPECT_EQ(ax, 1.0f);
    EXPECT_EQ(ay, 1.0f);
    EXPECT_EQ(attributes.GetFirstIntegerAttribute(), 1);
    EXPECT_EQ(attributes.GetSecondIntegerAttribute(), 2);
    EXPECT_EQ(attributes.GetMediaKind(), kVideoMediaUndetermined);
    EXPECT_EQ(VP8MediaAttributes().GetMediaKind(), kVideoMediaWebM);
    // On new attributes SetSize also fills in the display rectangle: 640 by 360 turns the four -1
    // values into 0, 0, 640, 360.
    attributes.SetSize(640, 360);
    attributes.GetDisplayRect(x, y, w, h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{0, 0, 640, 360}));
}

TEST(VideoMediaAttributesTest, ACopyTakesEveryValueAndTheOthersTrackCount)
{
    VP8MediaAttributes source;
    source.SetSize(1280, 720);
    // The rectangle differs from the full 1280 by 720 picture, so the checks below can tell a
    // copied rectangle from one that SetSize filled in.
    source.SetDisplayRect(2, 4, 1276, 716);
    source.SetPixelAspect(2.0f, 1.0f);
    source.SetFrameRate(29.97f);
    source.SetFrameCount(299);
    source.SetPixelFormat(kVideoPixelSplitAlpha);
    source.SetIntegerAttribute(9);
    source.SetUnsignedAttribute(11);
    source.SetAudioTrackCount(2);
    // Only track 1 gets values. Track 0 keeps its channel count of 0, which the copies are checked
    // for too, so a value that moved to the wrong index would show.
    source.SetAudioChannelCount(1, 6);
    source.SetAudioSampleRate(1, 48000);
    source.SetAudioLanguage(1, core::string("de"));

    SimpleMediaAttributes target;
    // The target starts with more tracks than the source, so CopyFrom has to shrink its list from
    // 5 to 2 and not merge the two lists.
    target.SetAudioTrackCount(5);
    target.SetAudioChannelCount(4, 2);
    target.CopyFrom(source);
    // The caller owns the clone. It was allocated under kMemVideo, so the deleter frees it with
    // the same label; the default deleter of unique_ptr would call plain delete.
    std::unique_ptr<MediaAttributes, void (*)(MediaAttributes*)> clone(source.Clone(kMemVideo),
                                                                      [](MediaAttributes* a) { MORVA_DELETE(a, kMemVideo); });
    EXPECT_EQ(clone->GetMediaKind(), kVideoMediaWebM) << "clones keep their class";
    // Both ways of copying pass through the same checks. The casts give the braced list a single
    // element type, without which it could not be deduced.
    for (const MediaAttributes* copy : {(const MediaAttributes*)&target, (const MediaAttributes*)clone.get()})
    {
        uint32_t w, h;
        copy->GetSize(w, h);
        EXPECT_EQ(w, 1280u);
        int32_t x, y, dw, dh;
        copy->GetDisplayRect(x, y, dw, dh);
        EXPECT_EQ((std::vector<int32_t>{x, y, dw, dh}), (std::vector<int32_t>{2, 4, 1276, 716}));
        // An exact comparison of floats holds here because the value is carried over and not
        // computed.
        EXPECT_EQ(copy->GetFrameRate(), 29.97f);
        EXPECT_EQ(copy->GetFrameCount(), 299u);
        EXPECT_EQ(copy->GetPixelFormat(), kVideoPixelSplitAlpha);
        EXPECT_EQ(copy->GetIntegerAttribute(), 9);
        EXPECT_EQ(copy->GetUnsignedAttribute(), 11u);
        EXPECT_EQ(copy->GetAudioTrackCount(), 2);
        EXPECT_EQ(copy->GetAudioChannelCount(1), 6);
        EXPECT_EQ(copy->GetAudioChannelCount(0), 0);
        EXPECT_EQ(copy->GetAudioSampleRate(1), 48000u);
        EXPECT_STREQ(copy->GetAudioLanguage(1).c_str(), "de");
    }
}

TEST(VideoMediaAttributesTest, TracksOutsideTheListAreIgnored)
{
    SimpleMediaAttributes attributes;
    attributes.SetAudioTrackCount(2);
    // Index 7 is past the two tracks. The setters drop the value without growing the list, and the
    // getters answer 0 or an empty string.
    attributes.SetAudioSampleRate(7, 44100);
    attributes.SetAudioLanguage(7, core::string("fr"));
    EXPECT_EQ(attributes.GetAudioChannelCount(7), 0);
    EXPECT_EQ(attributes.GetAudioSampleRate(7), 0u);
    EXPECT_TRUE(attributes.GetAudioLanguage(7).empty());
    EXPECT_EQ(attributes.GetAudioTrackCount(), 2);
}

// [SECTION] Providers
std::string WriteCountingFile(const char* name, size_t size)
{
    // The file goes into the test's temporary directory, and the caller removes it by the returned
    // path.
    const std::string path = testing::TempDir() + name;
    FILE* file = fopen(path.c_str(), "wb");
    // Byte i holds i % 251. The pattern does not repeat every 256 bytes (offset 256 holds 5, not
    // 0), so a read from an offset that is wrong by a power of two gives different bytes.
    for (size_t i = 0; i < size; ++i)
        fputc((int)(i % 251), file);
    fclose(file);
    return path;
}

TEST(VideoDataProviderTest, AFileRangeStopsAtItsEnd)
{
    const std::string path = WriteCountingFile("video_provider_1000.bin", 1000);
    VideoDataFileProvider provider;
    // A length of 0 means up to the end of the file: 1000 - 100 = 900 bytes. Positions then count
    // from the start of the range, not of the file.
    ASSERT_TRUE(provider.Open(path.c_str(), 100, 0));
    EXPECT_EQ(provider.GetSize(), 900u);
    EXPECT_EQ(provider.GetPosition(), 0u);
    std::vector<uint8_t> buffer(200, 0xEE);
    // 850 + 100 passes the range's 900 bytes, so 50 are read. The first is byte 950 of the file,
    // which holds 950 % 251 = 197.
    EXPECT_EQ(provider.ReadAt(850, 100, buffer.data()), 50u);
    EXPECT_EQ(buffer[0], (uint8_t)(950 % 251));
    // A position past the end and one exactly at the end both read 0 bytes.
    EXPECT_EQ(provider.ReadAt(950, 10, buffer.data()), 0u);
    EXPECT_EQ(provider.ReadAt(900, 10, buffer.data()), 0u);

    // Seek is relative to the range as well: 10 stands for byte 110 of the file. Read then moves
    // the position on by the bytes it returned, from 10 to 14.
    ASSERT_TRUE(provider.Seek(10));
    EXPECT_EQ(provider.Read(4, buffer.data()), 4u);
    EXPECT_EQ(buffer[0], (uint8_t)110);
    EXPECT_EQ(provider.GetPosition(), 14u);

    // Opening again replaces the range and starts at its beginning, not at the old position 14.
    // Only bytes 990 to 999 are left, so 10 of the 100 asked for arrive.
    ASSERT_TRUE(provider.Open(path.c_str(), 990, 0));
    EXPECT_EQ(provider.Read(100, buffer.data()), 10u);
    EXPECT_EQ(provider.Read(100, buffer.data()), 0u) << "at the end";
    ASSERT_TRUE(provider.Open(path.c_str(), 0, 20));
    EXPECT_EQ(provider.Read(100, buffer.data()), 20u) << "a given length";
    remove(path.c_str());
}

TEST(VideoDataProviderTest, AMissingFileFailsAndReadsNothing)
{
    VideoDataFileProvider provider;
    // After a failed Open the provider can still be called: reads give 0 bytes, Seek fails and the
    // position stays 0.
    EXPECT_FALSE(provider.Open((testing::TempDir() + "video_provider_missing.bin").c_str(), 0, 0));
    uint8_t byte;
    EXPECT_EQ(provider.Read(1, &byte), 0u);
    EXPECT_EQ(provider.ReadAt(0, 1, &byte), 0u);
    EXPECT_FALSE(provider.Seek(0));
    EXPECT_EQ(provider.GetPosition(), 0u);
}

TEST(VideoDataProviderTest, MemoryReadsStayInsideTheBytes)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    VideoDataMemoryProvider provider(bytes.data(), bytes.size());
    uint8_t out[8] = {};
    // Two bytes remain from position 3, the values 4 and 5, so the request for 8 is cut to 2.
    EXPECT_EQ(provider.ReadAt(3, 8, out), 2u);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(provider.ReadAt(5, 1, out), 0u);
    // In 64 bits ~0ull + 8 wraps round to 7, a small number, so the position alone has to show
    // that it lies outside.
    EXPECT_EQ(provider.ReadAt(~0ull, 8, out), 0u) << "no wrap of position + size";
    provider.Seek(4);
    EXPECT_EQ(provider.Read(8, out), 1u);
    EXPECT_EQ(provider.GetPosition(), 5u);
}
}  // namespace video_media_attributes_tests

#include "Classes/ShellEngine/ShellWebRequests.h"

namespace video_media_attributes_tests
{
TEST(VideoDataProviderTest, ADownloadHoldsItsRangeOnceFinished)
{
    InstallShellWebInterface();
    const std::string path = WriteCountingFile("video_provider_100.bin", 100);
    const std::string url = "file://" + path;
    VideoDataWebProvider provider;
    // Nothing waits between Open and the checks, so the range must be there when Open returns.
    // From offset 10 with length 0 it holds 100 - 10 = 90 bytes.
    ASSERT_TRUE(provider.Open(url.c_str(), 10, 0));
    EXPECT_EQ(provider.GetSize(), 90u);
    uint8_t out[8] = {};
    EXPECT_EQ(provider.Read(4, out), 4u);
    EXPECT_EQ(out[0], 10);
    // Two bytes are left from position 88, bytes 98 and 99 of the file.
    EXPECT_EQ(provider.ReadAt(88, 8, out), 2u);
    EXPECT_EQ(out[1], 99);
    // A length that runs past the file is cut, here from 20 to 5. An offset equal to the file's
    // size leaves no byte at all and makes Open fail.
    ASSERT_TRUE(provider.Open(url.c_str(), 95, 20));
    EXPECT_EQ(provider.GetSize(), 5u);
    EXPECT_FALSE(provider.Open(url.c_str(), 100, 0)) << "nothing past the end";
    EXPECT_FALSE(provider.Open(("file://" + testing::TempDir() + "video_provider_none.bin").c_str(), 0, 0));
    remove(path.c_str());
}
}  // namespace video_media_attributes_tests
