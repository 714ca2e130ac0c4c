// The compressed-stream helper and the wrappers the frame codec uses.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/CompressedStreamHelper.h"
#include "Game/Common/GzipStreamWrappers.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"

namespace compressed_stream_helper_tests
{

using namespace game_test;
using game::CompressedStreamHelper;
using game::GzipStreamWrappers;
using System::IO::MemoryStream;
using Bytes = Ref<Array<uint8_t>>;

namespace
{
    class CompressedStreamHelperTest : public GameTest {};

    // gzip -6 output of the gzip program, with its file name in the header.
    const uint8_t kFoxGzip[] = {
        0x1f, 0x8b, 0x08, 0x08, 0x00, 0xe1, 0x0b, 0x5e, 0x00, 0x03, 0x66, 0x6f, 0x78, 0x2e, 0x74, 0x78, 0x74, 0x00, 0x0b,
        0xc9, 0x48, 0x55, 0x28, 0x2c, 0xcd, 0x4c, 0xce, 0x56, 0x48, 0x2a, 0xca, 0x2f, 0xcf, 0x53, 0x48, 0xcb, 0xaf, 0x50,
        0xc8, 0x2a, 0xcd, 0x2d, 0x28, 0x56, 0xc8, 0x2f, 0x4b, 0x2d, 0x52, 0x28, 0x01, 0x4a, 0xe7, 0x24, 0x56, 0x55, 0x2a,
        0xa4, 0xe4, 0xa7, 0xeb, 0x29, 0x84, 0x90, 0xa0, 0x98, 0x0b, 0x00, 0xd2, 0xd9, 0xff, 0x7a, 0x5a, 0x00, 0x00, 0x00,
    };

    Bytes BytesOf(const void* data, size_t count)
    {
        Bytes b = Array<uint8_t>::New((int32_t)count);
        // Empty input skips the copy, so memcpy never sees the data pointer of a zero-length
        // source.
        if (count > 0)
            memcpy(b->data(), data, count);
        return b;
    }
    // The length is passed explicitly, so zero bytes inside the data stay in the string and are
    // compared too.
    std::string StringOf(const Bytes& b) { return std::string(reinterpret_cast<const char*>(b->data()), (size_t)b->get_Length()); }

    TEST_F(CompressedStreamHelperTest, RoundTripsAndLeavesBothStreamsOpenAndRewound)
    {
        std::string text;
        // Each piece is seven characters, so the text is 35000 bytes of a short repeating pattern,
        // which has to come out smaller when packed.
        for (int i = 0; i < 5000; ++i)
            text += "seat " + std::to_string(i % 4) + ";";
        Ref<MemoryStream> plain = New<MemoryStream>(BytesOf(text.data(), text.size()));
        Ref<MemoryStream> packed = New<MemoryStream>();
        // 128 bytes is one more than the size the refusal test passes, so this copies the 35000
        // bytes through the smallest buffer, in many rounds.
        CompressedStreamHelper::get_Instance()->Compress(plain, packed, Array<uint8_t>::New(128), 0, 0);
        EXPECT_TRUE(plain->get_CanRead());
        EXPECT_TRUE(packed->get_CanWrite());
        EXPECT_LT(packed->get_Length(), (int64_t)text.size());
        Ref<MemoryStream> back = New<MemoryStream>();
        // The seven zero bytes leave the position at 7. If Decompress wrote on from there, the
        // result would start with seven zeros and the text comparison at the end would fail.
        back->Write(Array<uint8_t>::New(7), 0, 7);  // written over from position 0
        // Nothing here moves the position of packed between the two calls, so the round trip works
        // only because the helper rewinds it.
        CompressedStreamHelper::get_Instance()->Decompress(packed, back, Array<uint8_t>::New(4096), 0, 0, true);
        EXPECT_EQ(back->get_Position(), 0);
        EXPECT_TRUE(packed->get_CanRead());
        EXPECT_EQ(StringOf(back->ToArray()), text);
    }

    TEST_F(CompressedStreamHelperTest, AnEmptyStreamRoundTrips)
    {
        Ref<MemoryStream> packed = New<MemoryStream>();
        GzipStreamWrappers::Compress(New<MemoryStream>(), packed);
        // The 20 bytes are 10 of header, 2 of an empty deflate block and 8 of trailer.
        EXPECT_EQ(packed->get_Length(), 20);  // header and trailer of an empty member
        Ref<MemoryStream> back = New<MemoryStream>();
        GzipStreamWrappers::Decompress(packed, back);
        EXPECT_EQ(back->get_Length(), 0);
    }

    TEST_F(CompressedStreamHelperTest, TheGzipProgramsOutputReads)
    {
        Ref<MemoryStream> back = New<MemoryStream>();
        // A stored file name makes the header longer than its fixed ten bytes, so the reader has
        // to step over the optional field before the deflate data starts.
        GzipStreamWrappers::Decompress(New<MemoryStream>(BytesOf(kFoxGzip, sizeof(kFoxGzip))), back);
        EXPECT_EQ(StringOf(back->ToArray()),
                  "The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog.\n");
    }

    TEST_F(CompressedStreamHelperTest, SmallBuffersAndMissingStreamsAreRefusedBeforeCopying)
    {
        Ref<CompressedStreamHelper> helper = CompressedStreamHelper::get_Instance();
        Ref<MemoryStream> source = New<MemoryStream>(BytesOf("abc", 3));
        Ref<MemoryStream> destination = New<MemoryStream>();
        // 127 is one below the smallest accepted size. The destination is checked right after, to
        // show that not even a header was written before the refusal.
        EXPECT_TRUE(Raises<System::ArgumentException>([&] { helper->Compress(source, destination, Array<uint8_t>::New(127), 0, 0); }));
        EXPECT_EQ(destination->get_Length(), 0);
        // The null buffer is not what raises here, since the helper makes its own when none is
        // given; the missing stream is.
        EXPECT_TRUE(Raises<System::ArgumentNullException>([&] { helper->Compress(nullptr, destination, Bytes(), 0, 0); }));
        EXPECT_TRUE(Raises<System::ArgumentNullException>([&] { helper->Decompress(source, nullptr, Bytes(), 0, 0, true); }));
    }

    TEST_F(CompressedStreamHelperTest, ADamagedStreamRaisesAndKeepsWhatWasWritten)
    {
        std::string text(100000, 'z');
        Ref<MemoryStream> packed = New<MemoryStream>();
        GzipStreamWrappers::Compress(New<MemoryStream>(BytesOf(text.data(), text.size())), packed);
        Bytes bytes = packed->ToArray();
        // The trailer is four CRC bytes followed by four length bytes, so with n bytes in all the
        // CRC lies at n - 8 to n - 5 and this flips its last byte.
        bytes->data()[bytes->get_Length() - 5] ^= 0xFF;  // the CRC no longer matches
        Ref<MemoryStream> back = New<MemoryStream>();
        EXPECT_TRUE(Raises<System::IO::InvalidDataException>([&] { GzipStreamWrappers::Decompress(New<MemoryStream>(bytes), back); }));
        // The CRC follows the data, so the mismatch shows only after inflating. Callers that catch
        // the exception must expect partial or even full output in the destination.
        EXPECT_GT(back->get_Length(), 0);
    }

    TEST_F(CompressedStreamHelperTest, TheOwnBufferIsMadeOnlyWhenNoneIsGiven)
    {
        Ref<CompressedStreamHelper> helper = New<CompressedStreamHelper>();  // a fresh one, now the instance
        EXPECT_EQ(CompressedStreamHelper::get_Instance().Get(), helper.Get());
        helper->Compress(New<MemoryStream>(BytesOf("abc", 3)), New<MemoryStream>(), Array<uint8_t>::New(256), 0, 0);
        EXPECT_EQ(helper->Buffer->get_Length(), 256);  // the given buffer is kept
        // The first call left its 256-byte buffer in the field; it must be cleared, or the next
        // call would find a buffer and make none.
        helper->Buffer = nullptr;
        helper->Compress(New<MemoryStream>(BytesOf("abc", 3)), New<MemoryStream>(), Bytes(), 0, 0);
        ASSERT_NE(helper->Buffer.Get(), nullptr);
        EXPECT_EQ(helper->Buffer->get_Length(), CompressedStreamHelper::kBufferSize);
    }
}

}  // namespace compressed_stream_helper_tests
