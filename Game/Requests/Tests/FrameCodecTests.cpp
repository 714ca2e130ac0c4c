// The binary frame codec: the layout, compression, sequences, the header's errors and caps.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Session/Wire/FrameCodec.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include "Platform/ClassLibrary/Aes.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace frame_codec_tests
{

using namespace game_test;
using game::FrameCodec;
using game::FrameRecord;
using game::WireSettings;
using Bytes = Ref<Array<uint8_t>>;

namespace
{
    // Gives each test a new codec with compression on and no key, so the request counter starts
    // afresh and frames are unencrypted until a test sets a key.
    class FrameCodecTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            codec = New<FrameCodec>(true, Bytes());
        }
        static inline Ref<FrameCodec> codec;  // static storage: the collector sees it
        Bytes Encode(const std::string& text, bool request = false, int32_t given = 0, int32_t* sequence = nullptr)
        {
            // The codec writes the sequence here in any case, so a caller that does not care for
            // it may leave the pointer null.
            int32_t written = 0;
            Bytes b = codec->Encode(Str(text.c_str()), &written, request, given);
            if (sequence != nullptr)
                *sequence = written;
            return b;
        }
    };

    // Copies the bytes into a managed array. An empty vector skips memcpy, because its data
    // pointer may be null.
    Bytes BytesOf(const std::vector<uint8_t>& v)
    {
        Bytes b = Array<uint8_t>::New((int32_t)v.size());
        if (!v.empty())
            memcpy(b->data(), v.data(), v.size());
        return b;
    }
    std::vector<uint8_t> VectorOf(const Bytes& b) { return std::vector<uint8_t>(b->begin(), b->end()); }

    // Builds a bare 16-byte header: version at 0, compressed flag at 1, length at 3 to 6 and
    // sequence at 7 to 10. The encryption flag at 2, the request flag at 11 and the rest stay 0.
    std::vector<uint8_t> Header(uint8_t version, uint8_t compressed, uint32_t length, uint32_t sequence)
    {
        std::vector<uint8_t> h(16, 0);
        h[0] = version;
        h[1] = compressed;
        for (int i = 0; i < 4; ++i)
        {
            // Highest byte first: the shifts are 24, 16, 8 and 0, so a length of 100 becomes 0, 0,
            // 0, 0x64 in bytes 3 to 6.
            h[3 + i] = (uint8_t)(length >> (24 - 8 * i));
            h[7 + i] = (uint8_t)(sequence >> (24 - 8 * i));
        }
        return h;
    }

    TEST_F(FrameCodecTest, AShortTextIsOnePlainFrame)
    {
        // Sixteen header bytes and three of text. The length 3 stands in byte 6, the lowest of its
        // four, and the sequence is 0 because this is no request.
        EXPECT_EQ(VectorOf(Encode("abc")), (std::vector<uint8_t>{ 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x61, 0x62, 0x63 }));
    }

    TEST_F(FrameCodecTest, OnlyPayloadsAbove1024BytesAreCompressed)
    {
        // Exactly 1024 bytes is the last size sent as it is, so the frame is 16 + 1024 long; one
        // byte more takes the compressed path below.
        Bytes plain = Encode(std::string(1024, 'a'));
        EXPECT_EQ(plain->at(1), 0);
        EXPECT_EQ(plain->get_Length(), 16 + 1024);
        Bytes packed = Encode(std::string(1025, 'a'));
        EXPECT_EQ(packed->at(1), 1);
        const int32_t length = packed->at(3) << 24 | packed->at(4) << 16 | packed->at(5) << 8 | packed->at(6);
        // The length field counts the bytes that follow the header, here the compressed ones, not
        // the 1025 of the text. A reader can therefore find the next frame without inflating this
        // one.
        EXPECT_EQ(length, packed->get_Length() - 16);
        EXPECT_LT(length, 1025);
        Ref<FrameRecord> record;
        int32_t used = 0;
        ASSERT_TRUE(FrameCodec::TryDecode(packed, 0, packed->get_Length(), &record, &used));
        EXPECT_EQ(Utf8(codec->DecodePayload(record)), std::string(1025, 'a'));
        Ref<FrameCodec> raw = New<FrameCodec>(false, Bytes());
        int32_t s = 0;
        EXPECT_EQ(raw->Encode(Str(std::string(2000, 'a').c_str()), &s, false, 0)->at(1), 0);  // compression off
    }

    TEST_F(FrameCodecTest, SequencesAreHandedOutOnlyForRequestsWithoutOne)
    {
        // A value Encode gives in none of these cases, so a sequence that was not written would
        // show.
        int32_t s = -9;
        Encode("x", true, 0, &s);
        EXPECT_EQ(s, 1);
        Bytes second = Encode("x", true, 0, &s);
        EXPECT_EQ(s, 2);
        // Byte 10 is the lowest byte of the sequence.
        EXPECT_EQ(second->at(10), 2);
        EXPECT_EQ(second->at(11), 1);  // the request flag
        Encode("x", true, 7, &s);
        EXPECT_EQ(s, 7);
        // Without the request flag the given number is ignored, even a negative one, and the
        // sequence is 0.
        Encode("x", false, -3, &s);
        EXPECT_EQ(s, 0);
        Encode("x", true, 0, &s);
        EXPECT_EQ(s, 3);  // the given 7 left the counter alone
    }

    TEST_F(FrameCodecTest, TryDecodeWaitsForAWholeFrameAndReportsWhatItUsed)
    {
        Ref<FrameRecord> record;
        int32_t used = -1;
        // One byte short of a header: the answer is false, not an error, and used goes from -1 to
        // 0, so a caller may add it to its offset without a check.
        EXPECT_FALSE(FrameCodec::TryDecode(Array<uint8_t>::New(15), 0, 15, &record, &used));
        EXPECT_EQ(used, 0);
        // The header promises 100 bytes and 50 are there. The header is complete and valid, yet
        // nothing is used up and no record is made until the rest arrives.
        std::vector<uint8_t> partial = Header(1, 0, 100, 0);
        partial.resize(16 + 50, 'p');
        EXPECT_FALSE(FrameCodec::TryDecode(BytesOf(partial), 0, (int32_t)partial.size(), &record, &used));
        EXPECT_EQ(used, 0);
        EXPECT_EQ(record.Get(), nullptr);
        std::vector<uint8_t> two = VectorOf(Encode("first"));
        std::vector<uint8_t> next = VectorOf(Encode("second!"));
        two.insert(two.end(), next.begin(), next.end());
        two[13] = 0xEE;  // reserved bytes are not read
        Bytes both = BytesOf(two);
        ASSERT_TRUE(FrameCodec::TryDecode(both, 0, both->get_Length(), &record, &used));
        // 16 header bytes and the 5 of "first"; the second frame behind it is not counted.
        EXPECT_EQ(used, 21);
        EXPECT_EQ(Utf8(codec->DecodePayload(record)), "first");
        // Starts at offset 21 with the 23 bytes that are left, 16 and the 7 of "second!". This is
        // how a receive buffer holding several frames is walked.
        ASSERT_TRUE(FrameCodec::TryDecode(both, used, both->get_Length() - used, &record, &used));
        EXPECT_EQ(Utf8(codec->DecodePayload(record)), "second!");
    }

    struct BadHeader
    {
        // Names the case in the failure message; it has no part in the decoding.
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // TryDecode is static, so these cases need no codec and stand on the plain game fixture.
    class FrameCodecErrorTest : public GameTest, public ::testing::WithParamInterface<BadHeader> {};
    TEST_P(FrameCodecErrorTest, AMalformedHeaderRaises)
    {
        Bytes b = BytesOf(GetParam().bytes);
        Ref<FrameRecord> record;
        int32_t used = 0;
        // Each buffer is a header with no payload. Raising, where a valid header would give false
        // and wait, shows that the header is judged before the payload has come.
        EXPECT_TRUE(Raises<System::FormatException>([&] { FrameCodec::TryDecode(b, 0, b->get_Length(), &record, &used); }))
            << GetParam().what;
    }
    // 0x80000000 has the top bit set and reads as a negative 32-bit integer. The last length is
    // 16777217, one more than the default cap. In the version and sequence cases the length is a
    // valid 1, so only the named field can be the cause.
    INSTANTIATE_TEST_SUITE_P(Headers, FrameCodecErrorTest,
                             ::testing::Values(BadHeader{ "version 2", Header(2, 0, 1, 0) }, BadHeader{ "length 0", Header(1, 0, 0, 0) },
                                               BadHeader{ "negative length", Header(1, 0, 0x80000000u, 0) },
                                               BadHeader{ "negative sequence", Header(1, 0, 1, 0x80000000u) },
                                               BadHeader{ "16 MiB + 1", Header(1, 0, 16 * 1024 * 1024 + 1, 0) }));

    TEST_F(FrameCodecTest, ThePayloadCapIsASetting)
    {
        // The cap is a static setting that other tests share, so it is kept here and put back on
        // the last line. The checks between are EXPECTs, which do not leave the test early.
        const int32_t saved = WireSettings::get_MaxFramePayload();
        Bytes exactly = BytesOf(Header(1, 0, 16 * 1024 * 1024, 0));
        Ref<FrameRecord> record;
        int32_t used = 0;
        EXPECT_FALSE(FrameCodec::TryDecode(exactly, 0, exactly->get_Length(), &record, &used));  // allowed, still coming
        WireSettings::set_MaxFramePayload(100);
        // One byte over the new cap of 100, a length the default cap would have let through.
        Bytes over = BytesOf(Header(1, 0, 101, 0));
        EXPECT_TRUE(Raises<System::FormatException>([&] { FrameCodec::TryDecode(over, 0, 16, &record, &used); }));
        WireSettings::set_MaxFramePayload(saved);
    }

    TEST_F(FrameCodecTest, AZeroBombIsRefusedAtTheInflateCap)
    {
        // 100 MiB of zeros, which gzip shrinks to less than 1 MiB: a payload well inside the frame
        // cap that grows far beyond it when inflated. The frame cap alone would not stop it.
        std::vector<uint8_t> bomb = loopback::Gzip(std::string(100u << 20, '\0'));
        ASSERT_LT(bomb.size(), 1u << 20);
        // The record is made directly with the compressed flag set, so only the inflating in
        // DecodePayload is under test and no header is involved.
        Ref<FrameRecord> record = New<FrameRecord>(true, false, 0, false, BytesOf(bomb));
        // The cap is on memory too: the refusal costs far less than the cap.
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        EXPECT_TRUE(Raises<System::IO::InvalidDataException>([&] { codec->DecodePayload(record); }));
        // The collector's count is taken before and after the refusal. A sixteenth of the cap is
        // the most it may grow, so a decoder that reserved the full cap up front would fail here.
        EXPECT_LT(QuoraxGCGetAllocatedBytes() - before, (uint64_t)WireSettings::get_MaxInflatedBytes() / 16);
        // A trailer that understates the size still stops at the cap.
        std::vector<uint8_t> understated = bomb;
        // The last four bytes of a gzip stream give the uncompressed size. Zero there claims an
        // empty output, so a check of that field alone would let the stream pass; the bytes
        // produced have to be counted.
        memset(understated.data() + understated.size() - 4, 0, 4);
        EXPECT_TRUE(Raises<System::IO::InvalidDataException>(
            [&] { codec->DecodePayload(New<FrameRecord>(true, false, 0, false, BytesOf(understated))); }));
        // Two members: the output is the sum, the trailer the last one's size.
        std::vector<uint8_t> members = loopback::Gzip(std::string(3000, 'a'));
        const std::vector<uint8_t> second = loopback::Gzip(std::string(5000, 'b'));
        // Gzip streams may be joined end to end. The trailer now says 5000 while the output is
        // 3000 + 5000 = 8000, so a buffer sized by the trailer would be too small.
        members.insert(members.end(), second.begin(), second.end());
        EXPECT_EQ(codec->DecodePayload(New<FrameRecord>(true, false, 0, false, BytesOf(members)))->get_Length(), 8000);
        // Below the cap the same stream reads.
        std::vector<uint8_t> fine = loopback::Gzip(std::string(1u << 20, '\0'));
        EXPECT_EQ(codec->DecodePayload(New<FrameRecord>(true, false, 0, false, BytesOf(fine)))->get_Length(), 1 << 20);
    }

    TEST_F(FrameCodecTest, WithAKeyFramesAreEncryptedAfterCompression)
    {
        // Sixteen bytes are an AES-128 key.
        Bytes key = Array<uint8_t>::New(16);
        for (int i = 0; i < 16; ++i)
            key->at(i) = (uint8_t)i;
        codec->SetKeyObject(key);
        // Long enough to pass the 1024-byte limit, so both flags are set in one frame: byte 1 for
        // compression and byte 2 for encryption.
        const std::string text(3000, 'k');
        Bytes frame = Encode(text);
        EXPECT_EQ(frame->at(1), 1);
        EXPECT_EQ(frame->at(2), 1);
        Ref<FrameRecord> record;
        int32_t used = 0;
        ASSERT_TRUE(FrameCodec::TryDecode(frame, 0, frame->get_Length(), &record, &used));
        // Reading goes the other way round, decrypting before inflating, and gives the text back
        // only if both steps match the writer.
        EXPECT_EQ(Utf8(codec->DecodePayload(record)), text);
        Ref<FrameCodec> keyless = New<FrameCodec>(true, Bytes());
        // The record remembers that it is encrypted, so a codec without a key raises instead of
        // returning unreadable text.
        EXPECT_TRUE(Raises<System::Security::Cryptography::CryptographicException>([&] { keyless->DecodePayload(record); }));
        // Setting something that is not a byte array does not keep the old key: the key becomes
        // null.
        codec->SetKeyObject(Str("not bytes"));
        EXPECT_EQ(codec->get_Key().Get(), nullptr);
    }

    TEST_F(FrameCodecTest, ARecordNeedsAPayload)
    {
        // The check is made when the record is built, so DecodePayload does not meet a record
        // without a payload.
        EXPECT_TRUE(Raises<System::ArgumentNullException>([] { New<FrameRecord>(false, false, 0, false, Bytes()); }));
        EXPECT_EQ(New<FrameRecord>(false, false, 0, false, Array<uint8_t>::New(1))->version, 1);
    }
}

}  // namespace frame_codec_tests
