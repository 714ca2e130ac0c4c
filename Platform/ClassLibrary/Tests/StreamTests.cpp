// Memory streams, gzip and raw deflate streams.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/IO/Compression/DeflateStream.h"
#include "Platform/ClassLibrary/IO/Compression/GZipStream.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace stream_tests
{

using namespace quorax;
using namespace quorax_test;
using System::IO::InvalidDataException;
using System::IO::MemoryStream;
using System::IO::SeekOrigin;
using System::IO::Stream;
using System::IO::Compression::CompressionMode;
using System::IO::Compression::DeflateStream;
using System::IO::Compression::GZipStream;
using Bytes = Ref<quorax::Array<uint8_t>>;

namespace
{
    // gzip -6 of "The quick brown fox ..." written by the gzip program (with its file name
    // and time in the header): an independent check of the reader.
    const uint8_t kFoxGzip[] = {
        0x1f, 0x8b, 0x08, 0x08, 0x00, 0xe1, 0x0b, 0x5e, 0x00, 0x03, 0x66, 0x6f, 0x78, 0x2e, 0x74, 0x78, 0x74, 0x00, 0x0b,
        0xc9, 0x48, 0x55, 0x28, 0x2c, 0xcd, 0x4c, 0xce, 0x56, 0x48, 0x2a, 0xca, 0x2f, 0xcf, 0x53, 0x48, 0xcb, 0xaf, 0x50,
        0xc8, 0x2a, 0xcd, 0x2d, 0x28, 0x56, 0xc8, 0x2f, 0x4b, 0x2d, 0x52, 0x28, 0x01, 0x4a, 0xe7, 0x24, 0x56, 0x55, 0x2a,
        0xa4, 0xe4, 0xa7, 0xeb, 0x29, 0x84, 0x90, 0xa0, 0x98, 0x0b, 0x00, 0xd2, 0xd9, 0xff, 0x7a, 0x5a, 0x00, 0x00, 0x00,
    };
    const char kFox[] = "The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog.\n";

    // An empty source may come with a null pointer, which memcpy does not allow even for 0 bytes,
    // hence the check on the count.
    Bytes BytesOf(const uint8_t* data, size_t count)
    {
        Bytes bytes = quorax::Array<uint8_t>::New((int32_t)count);
        if (count > 0)
            memcpy(bytes->data(), data, count);
        return bytes;
    }
    Bytes BytesOf(const std::string& text) { return BytesOf(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
    std::string StringOf(const Bytes& bytes) { return std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)bytes->get_Length()); }

    // Closing writes the last block and the trailer, so the bytes are taken only afterwards. The
    // true argument leaves the memory stream open through that close.
    Bytes Gzip(const Bytes& plain)
    {
        Ref<MemoryStream> out = New<MemoryStream>();
        Ref<GZipStream> gzip = New<GZipStream>(out, CompressionMode::Compress, true);
        gzip->Write(plain, 0, plain->get_Length());
        gzip->Close();
        return out->ToArray();
    }

    // Reads the whole stream through a buffer of the given size.
    Bytes Gunzip(const Bytes& packed, int32_t chunk = 4096)
    {
        Ref<GZipStream> gzip = New<GZipStream>(New<MemoryStream>(packed), CompressionMode::Decompress);
        Ref<MemoryStream> out = New<MemoryStream>();
        // The chunk is the size of the copy buffer, so 1 makes the decompressor hand out single
        // bytes and resume between calls.
        gzip->CopyTo(out, chunk);
        gzip->Close();
        return out->ToArray();
    }

    // Fails both when the body returns normally and when it raises another type, whose text is
    // then printed. Neither failure ends the test, so the checks after it still run.
    template<class E, class F>
    void ExpectThrows(F body)
    {
        try
        {
            body();
            ADD_FAILURE() << "nothing was raised";
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            EXPECT_NE(As<E>(w.Exception()).Get(), nullptr) << Utf8(w.Exception()->ToString());
        }
    }

    TEST(MemoryStreamTest, GrowsReadsSeeksAndTruncates)
    {
        Ref<MemoryStream> s = New<MemoryStream>();
        s->Write(BytesOf("hello world"), 0, 11);
        EXPECT_EQ(s->get_Length(), 11);
        EXPECT_EQ(s->get_Position(), 11);
        // The first write makes room for at least 256 bytes, not just the 11 it needs.
        EXPECT_GE(s->get_Capacity(), 256);
        // Seek returns the new position: 11 - 5 = 6, the "w" of "world".
        EXPECT_EQ(s->Seek(-5, SeekOrigin::End), 6);
        Bytes part = quorax::Array<uint8_t>::New(16);
        // Asking for more than is left gives a short read, not an error. At the end, Read answers
        // 0 and ReadByte -1.
        EXPECT_EQ(s->Read(part, 0, 16), 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(part->data()), 5), "world");
        EXPECT_EQ(s->Read(part, 0, 16), 0);
        EXPECT_EQ(s->ReadByte(), -1);
        s->set_Position(20);  // a write past the end leaves zeros between
        s->WriteByte('!');
        // The byte went to index 20, so the length is 21; indexes 11 to 19 were never written and
        // must be zero, as index 15 shows.
        EXPECT_EQ(s->get_Length(), 21);
        EXPECT_EQ(s->ToArray()->data()[15], 0);
        s->SetLength(5);
        EXPECT_EQ(StringOf(s->ToArray()), "hello");
        // The position stood at 21, and cutting the stream to 5 pulls it back to the new end.
        EXPECT_EQ(s->get_Position(), 5);
        ExpectThrows<System::IO::IOException>([&] { s->Seek(-1, SeekOrigin::Begin); });
    }

    TEST(MemoryStreamTest, AFixedBufferNeitherGrowsNorWritesWhenReadOnly)
    {
        // The stream covers only "bcde", 4 bytes from index 1. Reading "b" moves to position 1, so
        // "XYZ" replaces "cde" and fills the window exactly; one byte more would need growth,
        // which a given buffer does not allow.
        Ref<MemoryStream> fixed = New<MemoryStream>(BytesOf("abcdef"), 1, 4);
        EXPECT_EQ(fixed->get_Length(), 4);
        EXPECT_EQ((char)fixed->ReadByte(), 'b');
        fixed->Write(BytesOf("XYZ"), 0, 3);
        EXPECT_EQ(StringOf(fixed->ToArray()), "bXYZ");
        ExpectThrows<System::NotSupportedException>([&] { fixed->WriteByte('!'); });
        Ref<MemoryStream> readOnly = New<MemoryStream>(BytesOf("abc"), false);
        EXPECT_FALSE(readOnly->get_CanWrite());
        ExpectThrows<System::NotSupportedException>([&] { readOnly->Write(BytesOf("x"), 0, 1); });
    }

    TEST(MemoryStreamTest, RangesAreCheckedAndAClosedStreamKeepsOnlyItsBytes)
    {
        Ref<MemoryStream> s = New<MemoryStream>(BytesOf("abc"));
        Bytes buffer = quorax::Array<uint8_t>::New(4);
        ExpectThrows<System::ArgumentNullException>([&] { s->Read(Bytes(), 0, 1); });
        ExpectThrows<System::ArgumentOutOfRangeException>([&] { s->Read(buffer, -1, 1); });
        // Offset and count are each fine alone, but 2 + 3 = 5 passes the end of the 4-byte buffer.
        // That is a plain ArgumentException, unlike the negative offset above.
        ExpectThrows<System::ArgumentException>([&] { s->Read(buffer, 2, 3); });
        s->Close();
        s->Close();  // a second close does nothing
        // ToArray keeps working after the close, while the length and reads raise. Callers can so
        // collect the output of a writer that closed its base stream.
        EXPECT_EQ(StringOf(s->ToArray()), "abc");
        ExpectThrows<System::ObjectDisposedException>([&] { s->Read(buffer, 0, 1); });
        ExpectThrows<System::ObjectDisposedException>([&] { (void)s->get_Length(); });
    }

    TEST(GZipStreamTest, TheGzipProgramsOutputReads)
    {
        EXPECT_EQ(StringOf(Gunzip(BytesOf(kFoxGzip, sizeof(kFoxGzip)))), kFox);
        // One byte at a time: the reader keeps its place across every call.
        EXPECT_EQ(StringOf(Gunzip(BytesOf(kFoxGzip, sizeof(kFoxGzip)), 1)), kFox);
    }

    TEST(GZipStreamTest, OutputIsAGzipMemberThatRoundTrips)
    {
        std::string text;
        // 7919 leaves 15 when divided by 26, so the letters go a, p, e and so on through the whole
        // alphabet before they repeat. The text is the same on every run.
        for (int i = 0; i < 20000; ++i)
            text += (char)('a' + (i * 7919) % 26);
        const Bytes packed = Gzip(BytesOf(text));
        // A member has at least a 10-byte header and an 8-byte trailer.
        ASSERT_GE(packed->get_Length(), 18);
        EXPECT_EQ(packed->data()[0], 0x1f);
        EXPECT_EQ(packed->data()[1], 0x8b);
        EXPECT_EQ(packed->data()[2], 8);  // deflate
        // The trailer: the length modulo 2^32, little-endian.
        const uint8_t* end = packed->data() + packed->get_Length() - 4;
        EXPECT_EQ((uint32_t)end[0] | (uint32_t)end[1] << 8 | (uint32_t)end[2] << 16 | (uint32_t)end[3] << 24, text.size());
        EXPECT_EQ(StringOf(Gunzip(packed)), text);
    }

    TEST(GZipStreamTest, AnEmptyStreamBecomesAnEmptyMember)
    {
        const Bytes packed = Gzip(quorax::Array<uint8_t>::New(0));
        // 10 bytes of header, 2 for an empty deflate block and 8 of trailer. The header has to be
        // written even though no data came.
        EXPECT_EQ(packed->get_Length(), 20);
        EXPECT_EQ(Gunzip(packed)->get_Length(), 0);
        // An empty base stream reads as empty too.
        EXPECT_EQ(Gunzip(quorax::Array<uint8_t>::New(0))->get_Length(), 0);
    }

    TEST(GZipStreamTest, MembersThatFollowEachOtherReadAsOne)
    {
        const Bytes a = Gzip(BytesOf("first "));
        const Bytes b = Gzip(BytesOf("second"));
        // Two whole members back to back are valid gzip. After the first trailer the reader must
        // look for another header instead of reporting the end.
        Bytes both = quorax::Array<uint8_t>::New(a->get_Length() + b->get_Length());
        memcpy(both->data(), a->data(), (size_t)a->get_Length());
        memcpy(both->data() + a->get_Length(), b->data(), (size_t)b->get_Length());
        EXPECT_EQ(StringOf(Gunzip(both)), "first second");
    }

    TEST(GZipStreamTest, DamagedAndCutStreamsRaiseInvalidData)
    {
        const Bytes packed = Gzip(BytesOf(kFox));
        Bytes damaged = BytesOf(packed->data(), (size_t)packed->get_Length());
        // Index 12 lies just behind the 10-byte header, in the compressed data. The change is made
        // on a copy, as packed is used again below.
        damaged->data()[12] ^= 0xFF;
        ExpectThrows<InvalidDataException>([&] { Gunzip(damaged); });
        Bytes badCrc = BytesOf(packed->data(), (size_t)packed->get_Length());
        // The trailer holds 4 bytes of checksum, then 4 of length, so the sixth byte from the end
        // belongs to the checksum. The data still unpacks; only the comparison at the end can
        // notice.
        badCrc->data()[badCrc->get_Length() - 6] ^= 1;
        ExpectThrows<InvalidDataException>([&] { Gunzip(badCrc); });
        // Without the last 3 bytes, just one byte of the length field is left. All the text is
        // there, yet the cut trailer must still raise.
        ExpectThrows<InvalidDataException>([&] { Gunzip(BytesOf(packed->data(), (size_t)packed->get_Length() - 3)); });
        ExpectThrows<InvalidDataException>([&] { Gunzip(BytesOf("not gzip at all")); });
    }

    TEST(GZipStreamTest, LeaveOpenDecidesWhetherTheBaseStreamCloses)
    {
        for (bool leaveOpen : { true, false })
        {
            Ref<MemoryStream> base = New<MemoryStream>();
            Ref<GZipStream> gzip = New<GZipStream>(base, CompressionMode::Compress, leaveOpen);
            gzip->Write(BytesOf("x"), 0, 1);
            gzip->Close();
            // A closed memory stream is no longer writable, so CanWrite tells whether the base was
            // closed along with the gzip stream.
            EXPECT_EQ(base->get_CanWrite(), leaveOpen);
            // The gzip stream itself is closed in both cases, whatever happened to its base.
            ExpectThrows<System::ObjectDisposedException>([&] { gzip->Write(BytesOf("x"), 0, 1); });
        }
    }

    TEST(GZipStreamTest, WrongDirectionAndSeekingAreRefused)
    {
        Ref<GZipStream> writer = New<GZipStream>(New<MemoryStream>(), CompressionMode::Compress);
        Bytes buffer = quorax::Array<uint8_t>::New(4);
        ExpectThrows<System::InvalidOperationException>([&] { writer->Read(buffer, 0, 4); });
        ExpectThrows<System::NotSupportedException>([&] { writer->Seek(0, SeekOrigin::Begin); });
        ExpectThrows<System::NotSupportedException>([&] { (void)writer->get_Length(); });
        ExpectThrows<System::ArgumentNullException>([&] { New<GZipStream>(Ref<Stream>(), CompressionMode::Compress); });
        writer->Close();
    }

    // [SECTION] Raw deflate
    // zlib itself on both sides of the check: raw deflate (windowBits -15), no wrapper.
    std::string ZlibRaw(const std::string& plain)
    {
        // Zeroed, because zlib reads the allocator fields during set-up, and null there selects
        // its own allocator.
        z_stream z{};
        EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // deflateBound gives the largest size the output can take, so a single call with Z_FINISH
        // is enough. The string is cut to the bytes really written afterwards.
        std::string out(deflateBound(&z, plain.size()) + 16, '\0');
        z.next_in = (Bytef*)plain.data();
        z.avail_in = (uInt)plain.size();
        z.next_out = (Bytef*)out.data();
        z.avail_out = (uInt)out.size();
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }
    std::string ZlibInflateRaw(const std::string& packed, size_t plainSize)
    {
        z_stream z{};
        EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
        // plainSize has to be the exact length: missing output would remain as zero bytes and fail
        // the caller's comparison, and surplus output would keep inflate from reaching
        // Z_STREAM_END.
        std::string out(plainSize, '\0');
        z.next_in = (Bytef*)packed.data();
        z.avail_in = (uInt)packed.size();
        z.next_out = (Bytef*)out.data();
        z.avail_out = (uInt)out.size();
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        EXPECT_EQ(z.avail_in, 0u);  // nothing after the last block
        inflateEnd(&z);
        return out;
    }
    std::string LongText()
    {
        std::string text;
        // Gives "0", "7919", "5831" and so on, as 2 * 7919 - 10007 = 5831. The text is varied
        // enough for real compression work, yet identical on every call, and the products stay
        // well within an int.
        for (int i = 0; i < 20000; ++i)
            text += std::to_string(i * 7919 % 10007) + (i % 13 == 0 ? "\n" : " ");
        return text;
    }

    TEST(DeflateStreamTest, ReadsRawDeflateWrittenByZlibAndLeavesTheSourceOpen)
    {
        for (const std::string& plain : { std::string(kFox), LongText(), std::string() })
        {
            // The bytes of "tail" follow the final deflate block. The reader has to stop at that
            // block and neither add them to the output nor raise over them.
            Ref<MemoryStream> source = New<MemoryStream>(BytesOf(ZlibRaw(plain) + "tail"));
            Ref<DeflateStream> inflater = New<DeflateStream>(source, CompressionMode::Decompress, true);
            Ref<MemoryStream> out = New<MemoryStream>();
            inflater->CopyTo(out, 1000);
            inflater->Close();
            EXPECT_EQ(StringOf(out->ToArray()), plain);
            EXPECT_TRUE(source->get_CanRead());  // left open
        }
        // Closed with the source unless leaveOpen.
        Ref<MemoryStream> source = New<MemoryStream>(BytesOf(ZlibRaw(kFox)));
        // Closed without a single read: the base stream must close all the same.
        New<DeflateStream>(source, CompressionMode::Decompress)->Close();
        EXPECT_FALSE(source->get_CanRead());
    }

    TEST(DeflateStreamTest, WritesRawDeflateThatZlibReads)
    {
        const std::string plain = LongText();
        Ref<MemoryStream> out = New<MemoryStream>();
        Ref<DeflateStream> deflater = New<DeflateStream>(out, CompressionMode::Compress, true);
        Bytes bytes = BytesOf(plain);
        deflater->Write(bytes, 0, 1000);
        // A flush between two writes must not end the deflate stream, since ZlibInflateRaw expects
        // one stream that holds both parts and has nothing after it.
        deflater->Flush();
        deflater->Write(bytes, 1000, bytes->get_Length() - 1000);
        deflater->Close();
        EXPECT_EQ(ZlibInflateRaw(StringOf(out->ToArray()), plain.size()), plain);
        // No gzip or zlib header: the first byte is a deflate block header, not 0x1f or 0x78.
        EXPECT_NE(out->ToArray()->at(0), 0x1f);
        // The stream was made with leaveOpen, so closing the deflater leaves its target writable.
        EXPECT_TRUE(out->get_CanWrite());
    }

    TEST(DeflateStreamTest, DamagedOrCutDataRaises)
    {
        // Half of the data ends before the final block. Running out of input there must raise
        // instead of passing for the end of the text.
        std::string packed = ZlibRaw(LongText());
        ExpectThrows<InvalidDataException>([&] {
            Ref<DeflateStream> inflater = New<DeflateStream>(New<MemoryStream>(BytesOf(packed.substr(0, packed.size() / 2))), CompressionMode::Decompress);
            inflater->CopyTo(New<MemoryStream>(), 4096);
        });
        ExpectThrows<InvalidDataException>([&] {
            // The low three bits of 0xff announce a final block of type 3, which deflate reserves,
            // so the very first byte is already invalid.
            Ref<DeflateStream> inflater = New<DeflateStream>(New<MemoryStream>(BytesOf(std::string("\xff\xff\xff\xff"))), CompressionMode::Decompress);
            inflater->CopyTo(New<MemoryStream>(), 4096);
        });
        // A gzip member is no raw deflate data.
        ExpectThrows<InvalidDataException>([&] {
            New<DeflateStream>(New<MemoryStream>(BytesOf(kFoxGzip, sizeof(kFoxGzip))), CompressionMode::Decompress)->CopyTo(New<MemoryStream>(), 4096);
        });
    }
}

}  // namespace stream_tests
