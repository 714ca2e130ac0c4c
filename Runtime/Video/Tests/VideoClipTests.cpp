// The clip asset: its stored layout against a hand-written tree, every field through the
// plain and byte-swapped round trips, the padding after an odd channel-count array, and a
// stored clip without a format.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Video/VideoClip.h"

namespace video_clip_tests
{
// Creates the clip through the object system by its runtime type instead of with new, which makes
// the downcast valid. The raw pointer belongs to the caller, and the tests wrap it in a ClipHandle
// at once.
VideoClip* NewClip()
{
    return static_cast<VideoClip*>(
        Object::CreateInstanceOfType(::TypeOf<VideoClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// Lets a unique_ptr own an engine object: a plain delete would bypass the object system that
// created it. unique_ptr skips the deleter when it holds null.
struct ClipDeleter
{
    void operator()(VideoClip* clip) const { DestroyObjectImmediate(clip, true); }
};
typedef std::unique_ptr<VideoClip, ClipDeleter> ClipHandle;

// Gives every field that ExpectSameFields compares a value unlike the others of its type, so a
// dropped or exchanged field shows up. The three audio arrays have the lengths 3, 2 and 1 for the
// same reason.
void Fill(VideoClip& clip)
{
    clip.SetName("intro");
    clip.SetOriginalPath(core::string("Assets/intro.webm"));
    clip.SetProxySize(320, 180);
    clip.SetSize(1280, 720);
    clip.SetFrameRate(29.97);
    // All eight bytes differ, so a missed byte swap or two exchanged halves change the value.
    // Fully reversed it would read 0x0807060504030201.
    clip.SetFrameCount(0x0102030405060708ull);
    clip.SetFormat(kVideoMediaWebM);
    // Three two-byte counts take 6 bytes, which ends the array off a four-byte boundary.
    // ThreeChannelCountsAreFollowedByTwoPadBytes depends on this count and on the two rates below.
    clip.GetAudioChannelCounts().push_back(2);
    clip.GetAudioChannelCounts().push_back(6);
    clip.GetAudioChannelCounts().push_back(1);
    clip.GetAudioSampleRates().push_back(48000);
    clip.GetAudioSampleRates().push_back(44100);
    clip.GetAudioLanguages().push_back(core::string("en"));
    clip.GetExternalResources().m_Source = "Data/sharedassets0.resource";
    clip.GetExternalResources().m_Offset = 4096;
    clip.GetExternalResources().m_Size = 123456;
    clip.SetHasSplitAlpha(true);
}

// The clip just read comes first and the reference second. A failed ASSERT leaves only this
// helper, so the fields after it go uncompared while the calling test carries on.
void ExpectSameFields(const VideoClip& read, const VideoClip& clip)
{
    EXPECT_STREQ(read.GetName(), clip.GetName());
    EXPECT_STREQ(read.GetOriginalPath().c_str(), clip.GetOriginalPath().c_str());
    EXPECT_EQ(read.GetProxyWidth(), clip.GetProxyWidth());
    EXPECT_EQ(read.GetProxyHeight(), clip.GetProxyHeight());
    EXPECT_EQ(read.GetWidth(), clip.GetWidth());
    EXPECT_EQ(read.GetHeight(), clip.GetHeight());
    // Exact equality is right even for 29.97, which a double can't hold exactly, because a round
    // trip has to give back the same bits.
    EXPECT_EQ(read.GetFrameRate(), clip.GetFrameRate());
    EXPECT_EQ(read.GetFrameCount(), clip.GetFrameCount());
    EXPECT_EQ(read.GetFormat(), clip.GetFormat());
    // The sizes must match before the loop, which indexes both arrays by the reference's length
    // and would run past the end of a shorter one. The same holds for the two arrays below.
    ASSERT_EQ(read.GetAudioChannelCounts().size(), clip.GetAudioChannelCounts().size());
    for (size_t i = 0; i < clip.GetAudioChannelCounts().size(); ++i)
        EXPECT_EQ(read.GetAudioChannelCounts()[i], clip.GetAudioChannelCounts()[i]);
    ASSERT_EQ(read.GetAudioSampleRates().size(), clip.GetAudioSampleRates().size());
    for (size_t i = 0; i < clip.GetAudioSampleRates().size(); ++i)
        EXPECT_EQ(read.GetAudioSampleRates()[i], clip.GetAudioSampleRates()[i]);
    ASSERT_EQ(read.GetAudioLanguages().size(), clip.GetAudioLanguages().size());
    for (size_t i = 0; i < clip.GetAudioLanguages().size(); ++i)
        EXPECT_STREQ(read.GetAudioLanguages()[i].c_str(), clip.GetAudioLanguages()[i].c_str());
    EXPECT_TRUE(read.GetExternalResources() == clip.GetExternalResources());
    EXPECT_EQ(read.GetHasSplitAlpha(), clip.GetHasSplitAlpha());
}

TEST(VideoClipTest, ANewClipHoldsTheDefaults)
{
    ClipHandle clip(NewClip());
    EXPECT_EQ(clip->GetFormat(), kVideoMediaUndetermined);
    EXPECT_EQ(clip->GetFrameCount(), 0u);
    EXPECT_EQ(clip->GetFrameRate(), 0.0);
    EXPECT_EQ(clip->GetAudioTrackCount(), 0);
    EXPECT_TRUE(clip->GetExternalResources().m_Source.empty());
    EXPECT_FALSE(clip->GetHasSplitAlpha());
}

TEST(VideoClipTest, TheStoredTree)
{
    ClipHandle clip(NewClip());
    // One line per node, with indentation for nesting. The whole dump is compared as one text, so
    // a change to the order, name, type, size or flags of a stored field fails here. Names count
    // exactly as stored: Width and Height have no m_ prefix, unlike their neighbours.
    const char* const expected =
        "VideoClip Base size=-1 flags=0x8000\n"
        "  string m_Name size=-1 flags=0x4000\n"
        "    Array Array size=-1 array flags=0x1\n"
        "      int size size=4 flags=0x1\n"
        "      char data size=1 flags=0x1\n"
        "  string m_OriginalPath size=-1 flags=0x4001\n"
        "    Array Array size=-1 array flags=0x1\n"
        "      int size size=4 flags=0x1\n"
        "      char data size=1 flags=0x1\n"
        "  unsigned int m_ProxyWidth size=4 flags=0x1\n"
        "  unsigned int m_ProxyHeight size=4 flags=0x1\n"
        "  unsigned int Width size=4 flags=0x1\n"
        "  unsigned int Height size=4 flags=0x1\n"
        "  double m_FrameRate size=8 flags=0x1\n"
        "  UInt64 m_FrameCount size=8 flags=0x1\n"
        "  int m_Format size=4 flags=0x1\n"
        "  vector m_AudioChannelCount size=-1 flags=0x4001\n"
        "    Array Array size=-1 array flags=0x1\n"
        "      int size size=4 flags=0x1\n"
        "      UInt16 data size=2 flags=0x1\n"
        "  vector m_AudioSampleRate size=-1 flags=0x4001\n"
        "    Array Array size=-1 array flags=0x1\n"
        "      int size size=4 flags=0x1\n"
        "      unsigned int data size=4 flags=0x1\n"
        "  vector m_AudioLanguage size=-1 flags=0xc001\n"
        "    Array Array size=-1 array flags=0x8001\n"
        "      int size size=4 flags=0x1\n"
        "      string data size=-1 flags=0x4001\n"
        "        Array Array size=-1 array flags=0x1\n"
        "          int size size=4 flags=0x1\n"
        "          char data size=1 flags=0x1\n"
        "  StreamedResource m_ExternalResources size=-1 flags=0x8000\n"
        "    string m_Source size=-1 flags=0x4001\n"
        "      Array Array size=-1 array flags=0x1\n"
        "        int size size=4 flags=0x1\n"
        "        char data size=1 flags=0x1\n"
        "    UInt64 m_Offset size=8 flags=0x1\n"
        "    UInt64 m_Size size=8 flags=0x1\n"
        "  bool m_HasSplitAlpha size=1 flags=0x0\n";
    // With a std::string on one side the comparison is by content; two char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(DumpTypeTree(serializetest::TreeOf(*clip)).c_str()), expected);
}

TEST(VideoClipTest, EveryFieldSurvivesThePlainAndTheSwappedRoundTrip)
{
    ClipHandle clip(NewClip());
    Fill(*clip);
    // Serves as input for both rounds and as the reference for the final comparison, so it must
    // stay unchanged.
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*clip);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        ClipHandle read(NewClip());
        if (!swapped)
            ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
        else
        {
            // The flipper works in place, hence the copy. It needs the type tree to know where
            // each value starts and how wide it is, since reversing a double takes eight bytes and
            // a UInt16 only two.
            std::vector<uint8_t> flipped = bytes;
            serializetest::ByteOrderFlipper(serializetest::TreeOf(*clip), flipped).Run();
            ASSERT_TRUE(serializetest::ReadObject(*read, flipped, true));
        }
        ExpectSameFields(*read, *clip);
        // Writing the clip again must give identical bytes, which also covers the padding and
        // anything ExpectSameFields does not look at.
        EXPECT_EQ(serializetest::WriteObject(*read), bytes);
    }
}

// Copies with memcpy because the offset need not be aligned for a uint32_t. The value is taken in
// the processor's own byte order, as the unswapped write leaves it, and the caller must make sure
// that four bytes exist at the offset.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(VideoClipTest, ThreeChannelCountsAreFollowedByTwoPadBytes)
{
    ClipHandle clip(NewClip());
    Fill(*clip);
    // Short strings make the offsets easy to work out: an empty name leaves only its four-byte
    // length, and "ab" takes 4 + 2 bytes and 2 of padding.
    clip->SetName("");
    clip->SetOriginalPath(core::string("ab"));
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*clip);
    // Name (4), path (4 + 2 + 2 pad), 4 sizes, rate, count, format.
    const size_t counts = 4 + 8 + 16 + 8 + 8 + 4;
    ASSERT_GT(bytes.size(), counts + 16);
    // The sum above is 48. The array's length is therefore at 48, the three counts at 52 to 57,
    // the padding at 58 and 59, the length of the rates at 60 and the first rate at 64.
    EXPECT_EQ(ReadU32(bytes, counts), 3u);
    EXPECT_EQ(bytes[counts + 4 + 6], 0);
    EXPECT_EQ(bytes[counts + 4 + 7], 0);
    EXPECT_EQ(ReadU32(bytes, counts + 12), 2u) << "the rates' count after the pad";
    EXPECT_EQ(ReadU32(bytes, counts + 16), 48000u);
}

// A stored clip of an older layout: no format, a rate under its own name.
struct StoredClipWithoutFormat
{
    core::string name;
    double rate = 25.0;
    // Reports the real clip's type name, so that the generated tree has the same root type as the
    // clip it is read into.
    static const char* GetTypeString() { return "VideoClip"; }
    static constexpr bool kMightContainPPtr = false;
    // Both GenerateTypeTree and WriteValueToMemory go through this one function, which keeps the
    // tree and the bytes in step.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        // "old" takes 4 + 3 bytes, so one byte of padding puts the rate at offset 8.
        transfer.Align();
        transfer.Transfer(rate, "m_FrameRate");
    }
};

TEST(VideoClipTest, AStoredClipWithoutAFormatKeepsTheUndeterminedKind)
{
    StoredClipWithoutFormat stored;
    stored.name = "old";
    TypeTree tree;
    GenerateTypeTree(stored, "Base", tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(stored, bytes);
    ClipHandle clip(NewClip());
    // The read is driven by the stored tree and not by the clip's present layout. Fields that the
    // tree lacks keep what the new clip was created with.
    serializetest::ConvertingRead(*clip, tree, serializetest::ToVector(bytes));
    EXPECT_EQ(clip->GetFormat(), kVideoMediaUndetermined);
    EXPECT_EQ(clip->GetFrameRate(), 25.0);
    EXPECT_STREQ(clip->GetName(), "old");
}
}  // namespace video_clip_tests
