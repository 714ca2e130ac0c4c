// Text encodings (UTF-8, ASCII, UTF-16, code page 936) and the MD5 and SHA-256 hashes.
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/MD5.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

#include <atomic>
#include <random>
#include <thread>

namespace encoding_tests
{

using namespace text_test;
using System::Text::Encoding;
using ByteList = std::vector<uint8_t>;

namespace
{
    // One text and the bytes it must become. The helpers below take each direction separately,
    // because some pairs hold in both directions and others are checked in one only.
    struct CodecCase
    {
        const char* name;
        std::u16string text;
        ByteList bytes;
    };

    // The test framework finds this function by argument type and prints the case name in place of
    // a dump of the struct.
    void PrintTo(const CodecCase& c, std::ostream* out) { *out << c.name; }

    // Encodes text and decodes bytes, each through every entry point that converts.
    void ExpectEncodes(Ref<Encoding> encoding, const CodecCase& c)
    {
        // The string and the character-array overloads must agree, and GetByteCount must give the
        // exact size, because callers size their buffers by it.
        EXPECT_EQ(Bytes(encoding->GetBytes(S(c.text))), c.bytes);
        EXPECT_EQ(Bytes(encoding->GetBytes(Chars(c.text))), c.bytes);
        EXPECT_EQ(encoding->GetByteCount(S(c.text)), (int32_t)c.bytes.size());
    }
    void ExpectDecodes(Ref<Encoding> encoding, const CodecCase& c)
    {
        EXPECT_EQ(U16(encoding->GetString(Bytes(c.bytes))), c.text);
        // GetChars and GetString are compared with the same text, so two decoding paths can't
        // drift apart unnoticed.
        Ref<quorax::Array<char16_t>> chars = encoding->GetChars(Bytes(c.bytes));
        EXPECT_EQ(std::u16string(chars->begin(), chars->end()), c.text);
        EXPECT_EQ(encoding->GetCharCount(Bytes(c.bytes)), (int32_t)c.text.size());
    }

    const std::u16string kPair = { 0xD83D, 0xDE00 };  // U+1F600
}

// [SECTION] Instances
TEST(Encodings, SharedInstancesAndCodePages)
{
    // Pointers are compared, not contents: repeated calls and lookups by number must return the
    // same shared object.
    EXPECT_EQ(Encoding::get_UTF8().Get(), Encoding::get_UTF8().Get());
    EXPECT_EQ(Encoding::GetEncoding(65001).Get(), Encoding::get_UTF8().Get());
    EXPECT_EQ(Encoding::GetEncoding(20127).Get(), Encoding::get_ASCII().Get());
    EXPECT_EQ(Encoding::GetEncoding(1200).Get(), Encoding::get_Unicode().Get());
    EXPECT_EQ(Encoding::GetEncoding(936).Get(), Encoding::GetEncoding(936).Get());
    EXPECT_EQ(Encoding::GetEncoding(936)->get_CodePage(), 936);
    EXPECT_EQ(Encoding::get_UTF8()->get_CodePage(), 65001);
    EXPECT_EQ(Utf8(Encoding::get_UTF8()->get_WebName()), "utf-8");
    EXPECT_EQ(Encoding::get_UTF8()->GetPreamble()->get_Length(), 0);  // no byte-order mark
    EXPECT_EQ(Bytes(Encoding::get_Unicode()->GetPreamble()), (ByteList{ 0xFF, 0xFE }));
    // The two failures differ: 1252 is a possible code page that has no encoding here, while 70000
    // does not fit the 16-bit range of code pages.
    Raised<System::NotSupportedException>([] { Encoding::GetEncoding(1252); });
    Raised<System::ArgumentOutOfRangeException>([] { Encoding::GetEncoding(70000); });
}

// [SECTION] UTF-8
class Utf8Codec : public ::testing::TestWithParam<CodecCase> {};
TEST_P(Utf8Codec, RoundTrips)
{
    ExpectEncodes(Encoding::get_UTF8(), GetParam());
    ExpectDecodes(Encoding::get_UTF8(), GetParam());
}
// The cases cover sequences of one to four bytes and the empty text. U+00E9, for example, splits
// into 00011 and 101001, giving 0xC3 and 0xA9.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Codec,
                         ::testing::Values(CodecCase{ "empty", u"", {} }, CodecCase{ "ascii", u"abc", { 'a', 'b', 'c' } },
                                           CodecCase{ "two and three bytes", u"\u00E9\u20AC", { 0xC3, 0xA9, 0xE2, 0x82, 0xAC } },
                                           CodecCase{ "chinese", u"\u4F60\u597D", { 0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD } },
                                           CodecCase{ "surrogate pair", kPair, { 0xF0, 0x9F, 0x98, 0x80 } }));

// The ASCII runs are taken many units at a time: a wider character or a bad byte at any
// place in a long text, before, inside or after such a run, must come out the same.
struct EmbeddedCase
{
    const char* name;
    // Empty when the bytes are ill-formed and no text encodes to them; the test then checks
    // decoding only.
    std::u16string unit;  // what sits among the ASCII
    ByteList bytes;       // its UTF-8
    std::u16string read;  // what those bytes read back as
};
void PrintTo(const EmbeddedCase& c, std::ostream* out) { *out << c.name; }

class Utf8AmongAscii : public ::testing::TestWithParam<EmbeddedCase> {};
TEST_P(Utf8AmongAscii, AnyPlaceInALongText)
{
    const EmbeddedCase& c = GetParam();
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    // With 40 ASCII characters the unit is tried at 41 places: before each of them and after the
    // last.
    constexpr int kLength = 40;
    for (int at = 0; at <= kLength; ++at)
    {
        std::u16string text, read;
        ByteList bytes;
        for (int i = 0; i < kLength; ++i)
        {
            if (i == at)
            {
                text += c.unit;
                read += c.read;
                bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
            }
            // The characters run from '!' to 'H', all different, so one that is lost, doubled or
            // moved by a block copy changes the result.
            const char16_t ascii = (char16_t)(u'!' + i);
            text += ascii;
            read += ascii;
            bytes.push_back((uint8_t)ascii);
        }
        // The loop inserts the unit only in front of a character, so the place after the last one
        // is handled here.
        if (at == kLength)
        {
            text += c.unit;
            read += c.read;
            bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        }
        // An ill-formed case has no source text, so encoding the surrounding ASCII could not
        // produce its bytes and is not compared.
        if (!c.unit.empty())
        {
            EXPECT_EQ(Bytes(utf8->GetBytes(S(text))), bytes) << "at " << at;
            EXPECT_EQ(utf8->GetByteCount(S(text)), (int32_t)bytes.size()) << "at " << at;
        }
        EXPECT_EQ(U16(utf8->GetString(Bytes(bytes))), read) << "at " << at;
        EXPECT_EQ(utf8->GetCharCount(Bytes(bytes)), (int32_t)read.size()) << "at " << at;
        // From an offset, so the run starts unaligned.
        ByteList shifted = bytes;
        // Reading starts at index 2, past the two bytes of é, so the first byte read is 'x'. The
        // count is one more than the original bytes to include it, and é must not appear in the
        // result.
        shifted.insert(shifted.begin(), { 0xC3, 0xA9, 'x' });
        EXPECT_EQ(U16(utf8->GetString(Bytes(shifted), 2, (int32_t)bytes.size() + 1)), u"x" + read) << "at " << at;
    }
}
// 0x7F is the last one-byte value and must stay inside the ASCII run. The cut sequence has two
// bytes but reads as a single U+FFFD, whether ASCII or the end of the input follows.
INSTANTIATE_TEST_SUITE_P(Units, Utf8AmongAscii,
                         ::testing::Values(EmbeddedCase{ "two bytes", u"\u00E9", { 0xC3, 0xA9 }, u"\u00E9" },
                                           EmbeddedCase{ "three bytes", u"\u4F60", { 0xE4, 0xBD, 0xA0 }, u"\u4F60" },
                                           EmbeddedCase{ "surrogate pair", kPair, { 0xF0, 0x9F, 0x98, 0x80 }, kPair },
                                           EmbeddedCase{ "lone surrogate", std::u16string{ 0xD800 }, { 0xEF, 0xBF, 0xBD }, u"\uFFFD" },
                                           EmbeddedCase{ "delete", u"\u007F", { 0x7F }, u"\u007F" },
                                           EmbeddedCase{ "bad byte", u"", { 0xFF }, u"\uFFFD" },
                                           EmbeddedCase{ "cut sequence", u"", { 0xE4, 0xBD }, u"\uFFFD" }));

TEST(Utf8Encoding, IllFormedInput)
{
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    // A lone surrogate is written as U+FFFD.
    EXPECT_EQ(Bytes(utf8->GetBytes(S(std::u16string{ u'a', 0xD800, u'b' }))), (ByteList{ 'a', 0xEF, 0xBF, 0xBD, 'b' }));
    EXPECT_EQ(Bytes(utf8->GetBytes(S(std::u16string{ 0xDC00 }))), (ByteList{ 0xEF, 0xBF, 0xBD }));
    // Bad bytes read as U+FFFD each, the text around them kept.
    EXPECT_EQ(U16(utf8->GetString(Bytes({ 'a', 0xFF, 'b' }))), u"a\uFFFDb");
    EXPECT_EQ(U16(utf8->GetString(Bytes({ 0x80 }))), u"\uFFFD");
    // The two bytes are a valid beginning of a three-byte character, so together they give one
    // replacement. In the overlong case below 0xC0 can't begin anything, so each byte gets its
    // own.
    EXPECT_EQ(U16(utf8->GetString(Bytes({ 0xE2, 0x82 }))), u"\uFFFD");  // truncated sequence
    EXPECT_EQ(U16(utf8->GetString(Bytes({ 0xC0, 0xAF }))), u"\uFFFD\uFFFD");  // overlong
}

TEST(Utf8Encoding, RangesAndBuffers)
{
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    EXPECT_EQ(U16(utf8->GetString(Bytes({ 'x', 0xC3, 0xA9, 'y' }), 1, 2)), u"\u00E9");
    EXPECT_EQ(Bytes(utf8->GetBytes(Chars(u"abcd"), 1, 2)), (ByteList{ 'b', 'c' }));
    Ref<quorax::Array<uint8_t>> buffer = quorax::Array<uint8_t>::New(5);
    // Two characters from index 1, é and z, take 2 + 1 bytes and fill positions 2 to 4. The return
    // value is the number of bytes written, and the first two positions stay zero.
    EXPECT_EQ(utf8->GetBytes(S(u"x\u00E9z"), 1, 2, buffer, 2), 3);
    EXPECT_EQ(Bytes(buffer), (ByteList{ 0, 0, 0xC3, 0xA9, 'z' }));
    // Two é need four bytes, but only three remain from index 2 of the five-byte buffer.
    Raised<System::ArgumentException>([&] { utf8->GetBytes(S(u"\u00E9\u00E9"), 0, 2, buffer, 2); });
    // Index 1 with count 2 ends at 3, beyond the two bytes given.
    Raised<System::ArgumentOutOfRangeException>([&] { utf8->GetString(Bytes({ 1, 2 }), 1, 2); });
    Raised<System::ArgumentOutOfRangeException>([&] { utf8->GetString(Bytes({ 1, 2 }), -1, 1); });
    Raised<System::ArgumentNullException>([&] { utf8->GetBytes(Ref<System::String>()); });
    Raised<System::ArgumentNullException>([&] { utf8->GetString(Ref<quorax::Array<uint8_t>>()); });
}

// [SECTION] ASCII and UTF-16
TEST(AsciiEncoding, NonAsciiBecomesQuestionMarks)
{
    Ref<Encoding> ascii = Encoding::get_ASCII();
    EXPECT_EQ(Bytes(ascii->GetBytes(S(u"a\u00E9\u4F60z"))), (ByteList{ 'a', '?', '?', 'z' }));
    EXPECT_EQ(Bytes(ascii->GetBytes(S(u"<" + kPair + u">"))), (ByteList{ '<', '?', '>' }));  // one per code point
    // Bytes above 0x7F read as '?' here, not as the U+FFFD that the UTF-8 decoder uses.
    EXPECT_EQ(U16(ascii->GetString(Bytes({ 'o', 'k', 0x80, 0xFF }))), u"ok??");
}

TEST(UnicodeEncoding, LittleEndianUnits)
{
    Ref<Encoding> unicode = Encoding::get_Unicode();
    // The low byte comes first, so U+4F60 is 0x60, 0x4F, and even 'A' takes two bytes.
    ExpectEncodes(unicode, { "", u"A\u4F60", { 'A', 0, 0x60, 0x4F } });
    ExpectDecodes(unicode, { "", u"A\u4F60", { 'A', 0, 0x60, 0x4F } });
    ExpectDecodes(unicode, { "", kPair, { 0x3D, 0xD8, 0x00, 0xDE } });
    // The lone surrogate is replaced by U+FFFD, whose bytes in this order are 0xFD, 0xFF.
    EXPECT_EQ(Bytes(unicode->GetBytes(S(std::u16string{ 0xD800 }))), (ByteList{ 0xFD, 0xFF }));
    EXPECT_EQ(U16(unicode->GetString(Bytes({ 'a', 0, 'b' }))), u"a\uFFFD");  // an odd last byte
}

// [SECTION] Code page 936
TEST(CodePage936, Vectors)
{
    Ref<Encoding> gbk = Encoding::GetEncoding(936);
    ExpectEncodes(gbk, { "", u"\u4F60\u597D", { 0xC4, 0xE3, 0xBA, 0xC3 } });
    ExpectDecodes(gbk, { "", u"\u4F60\u597D", { 0xC4, 0xE3, 0xBA, 0xC3 } });
    // The euro sign is a single byte, 0x80, in this code page, so a byte above 0x7F does not
    // always begin a pair.
    ExpectEncodes(gbk, { "", u"\u20AC", { 0x80 } });
    ExpectDecodes(gbk, { "", u"\u20AC", { 0x80 } });
    ExpectEncodes(gbk, { "", u"ab", { 'a', 'b' } });
    EXPECT_EQ(U16(gbk->GetString(Bytes({ 0xFF }))), u"\uFFFD");
}

TEST(CodePage936, WhatCannotBeConverted)
{
    Ref<Encoding> gbk = Encoding::GetEncoding(936);
    // One '?' per code point without a mapping, a surrogate pair being one.
    EXPECT_EQ(Bytes(gbk->GetBytes(S(u"a\u0E01b"))), (ByteList{ 'a', '?', 'b' }));
    EXPECT_EQ(Bytes(gbk->GetBytes(S(u"x" + kPair + u"y"))), (ByteList{ 'x', '?', 'y' }));
    // Unpaired surrogates are tried at the start and at the end of a text; at the end there is no
    // next unit to look at.
    EXPECT_EQ(Bytes(gbk->GetBytes(S(std::u16string{ 0xDC00, u'z' }))), (ByteList{ '?', 'z' }));
    EXPECT_EQ(Bytes(gbk->GetBytes(S(std::u16string{ u'z', 0xD800 }))), (ByteList{ 'z', '?' }));
    // One U+FFFD per byte that starts no character; what follows is read again.
    EXPECT_EQ(U16(gbk->GetString(Bytes({ 'a', 0xFF, 0xC4, 0xE3 }))), u"a\uFFFD\u4F60");
    EXPECT_EQ(U16(gbk->GetString(Bytes({ 0xC4 }))), u"\uFFFD");  // a lead byte at the end
    EXPECT_EQ(U16(gbk->GetString(Bytes({ 0xC4, ' ' }))), u"\uFFFD ");  // no trail byte: the space is read again
    EXPECT_EQ(U16(gbk->GetString(Bytes({ 0xC4, 'A' }))), u"\u8141");   // where 'A' is a trail byte
}

TEST(CodePage936, ByteCountsAreWhatTheLoginLimitsMeasure)
{
    // Twelve Chinese characters: 24 bytes; 51 ASCII characters: 51.
    Ref<Encoding> gbk = Encoding::GetEncoding(936);
    // The count is in bytes, not characters: 12 times 2 gives 24, while each ASCII character
    // counts once.
    EXPECT_EQ(gbk->GetByteCount(S(std::u16string(12, u'\u4E2D'))), 24);
    EXPECT_EQ(gbk->GetByteCount(S(std::u16string(51, u'x'))), 51);
    // A long text crosses the converter's internal buffers.
    std::u16string mixed;
    // Each round adds two units and three bytes, so the text has 2000 units and must encode to
    // 3000 bytes, with many characters available to straddle a buffer edge.
    for (int i = 0; i < 1000; ++i)
        mixed += u"a\u4F60";
    Ref<quorax::Array<uint8_t>> bytes = gbk->GetBytes(S(mixed));
    EXPECT_EQ(bytes->get_Length(), 3000);
    EXPECT_EQ(U16(gbk->GetString(bytes)), mixed);
}

// Short texts take a one-pass read (936: a table of its two-byte characters first); GetChars
// always goes through the converter's count and fill passes, so both must agree on any bytes.
class ShortTexts : public ::testing::TestWithParam<int32_t> {};
TEST_P(ShortTexts, ReadAsTheConverterReadsThem)
{
    Ref<Encoding> encoding = Encoding::GetEncoding(GetParam());
    // The seed is fixed, so every run draws the same bytes and a reported round can be reproduced.
    std::mt19937 random(936);
    // Picks a class of byte first and then a value in it, since evenly random bytes would rarely
    // form valid pairs or four-byte sequences. Lead bytes run from 0x81 to 0xFE, trail bytes from
    // 0x40 to 0xFE, and the last class from 0xB0 to 0xF7.
    const auto draw = [&]() -> uint8_t {
        switch (random() % 6)
        {
            case 0: return (uint8_t)(random() % 0x80);           // ASCII, also a trail byte from 0x40
            case 1: return (uint8_t)(0x81 + random() % 0x7E);    // a lead byte
            case 2: return (uint8_t)(0x40 + random() % 0xBF);    // a trail byte
            case 3: return (uint8_t)(0x30 + random() % 10);      // GB18030's four-byte second and fourth
            case 4: return random() % 2 != 0 ? 0x80 : 0xFF;
            default: return (uint8_t)(0xB0 + random() % 0x48);   // common characters' leads
        }
    };
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes((size_t)(1 + random() % 48));
        for (uint8_t& b : bytes)
            b = draw();
        Ref<quorax::Array<uint8_t>> a = Bytes(bytes);
        Ref<quorax::Array<char16_t>> chars = encoding->GetChars(a);
        ASSERT_EQ(U16(encoding->GetString(a)), std::u16string(chars->begin(), chars->end())) << "round " << round;
        const int32_t from = (int32_t)(random() % bytes.size());
        // The range stays inside the array and may be empty: with 10 bytes and from at 7, count is
        // 0 to 3. It may also start or stop in the middle of a character.
        const int32_t count = (int32_t)(random() % (bytes.size() - (size_t)from + 1));
        chars = encoding->GetChars(a, from, count);
        ASSERT_EQ(U16(encoding->GetString(a, from, count)), std::u16string(chars->begin(), chars->end())) << "round " << round;
    }
    // Around the one-pass length, a character across the edge.
    for (int32_t length : { 512, 513, 514 })
    {
        std::vector<uint8_t> bytes((size_t)length, 'a');
        // The two bytes of U+4F60 occupy indexes 510 and 511, so the character ends exactly at
        // byte 512, with zero, one or two letters after it. The expected text is one unit shorter
        // than the bytes.
        bytes[510] = 0xC4;
        bytes[511] = 0xE3;
        std::u16string text(510, u'a');
        text += u'\u4F60';
        text += std::u16string((size_t)length - 512, u'a');
        EXPECT_EQ(U16(encoding->GetString(Bytes(bytes))), text) << length;
    }
}
// Both code pages run the same edge check, because 0xC4, 0xE3 is U+4F60 in each of them.
INSTANTIATE_TEST_SUITE_P(CodePages, ShortTexts, ::testing::Values(936, 54936));

TEST(CodePage936, ConvertsOnManyThreadsAtOnce)
{
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"a\u4F60\u597D ";
    // The expected bytes are made once with 936 and also serve the 54936 threads, since these
    // characters have the same bytes in both.
    const std::vector<uint8_t> bytes = Bytes(Encoding::GetEncoding(936)->GetBytes(S(text)));
    std::atomic<int> wrong{ 0 };
    std::vector<std::thread> threads;
    // Two threads use each code page, so the same shared encoding is used concurrently as well as
    // two different ones. The index t is captured by value because the loop changes it while
    // threads start.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            RunAttached([&] {
                Ref<Encoding> gbk = Encoding::GetEncoding(t % 2 == 0 ? 936 : 54936);
                for (int i = 0; i < 200; ++i)
                {
                    // Workers only count mismatches in the atomic; the one expectation is made on
                    // the main thread.
                    if (U16(gbk->GetString(Bytes(bytes))) != text)
                        ++wrong;
                    if (Bytes(gbk->GetBytes(S(text))) != bytes)
                        ++wrong;
                }
            });
        });
    // All threads are joined before the count is read and before the locals they hold by reference
    // go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// [SECTION] MD5
namespace
{
    // Writes two lowercase digits per byte, high half first, so small bytes keep their leading
    // zero: 10 becomes "0a".
    std::string Hex(const Ref<quorax::Array<uint8_t>>& bytes)
    {
        std::string out;
        for (uint8_t b : *bytes)
        {
            out += "0123456789abcdef"[b >> 4];
            out += "0123456789abcdef"[b & 15];
        }
        return out;
    }
}

TEST(MD5Hash, KnownDigests)
{
    using System::Security::Cryptography::MD5;
    Ref<MD5> md5 = MD5::Create();
    // The size is in bits: 128 bits are 16 bytes, or 32 hexadecimal digits.
    EXPECT_EQ(md5->get_HashSize(), 128);
    EXPECT_EQ(Hex(md5->ComputeHash(Bytes(ByteList{}))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(md5->ComputeHash(Encoding::get_UTF8()->GetBytes(S(u"abc")))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(md5->ComputeHash(Encoding::get_UTF8()->GetBytes(S(u"The quick brown fox jumps over the lazy dog")))),
              "9e107d9d372bb6826bd81d3542a419d6");
    // get_Hash repeats the digest of the latest ComputeHash. The same object is used throughout,
    // so each computation must also start afresh from the one before.
    EXPECT_EQ(Hex(md5->get_Hash()), "9e107d9d372bb6826bd81d3542a419d6");
    // Offset 1 and count 3 select "abc" from the middle, so the digest must equal that of "abc"
    // alone; a stray neighbour byte would change it.
    EXPECT_EQ(Hex(md5->ComputeHash(Bytes({ 'x', 'a', 'b', 'c', 'y' }), 1, 3)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Hash, Errors)
{
    using System::Security::Cryptography::MD5;
    Ref<MD5> md5 = MD5::Create();
    // There is no digest before the first ComputeHash, so asking for one raises.
    Raised<System::InvalidOperationException>([&] { md5->get_Hash(); });
    Raised<System::ArgumentNullException>([&] { md5->ComputeHash(Ref<quorax::Array<uint8_t>>()); });
    // Offset 1 and count 2 run past two bytes and are expected as ArgumentException, while the
    // negative offset below is expected as out of range.
    Raised<System::ArgumentException>([&] { md5->ComputeHash(Bytes({ 1, 2 }), 1, 2); });
    Raised<System::ArgumentOutOfRangeException>([&] { md5->ComputeHash(Bytes({ 1, 2 }), -1, 1); });
    // The hash handed out is a copy.
    md5->ComputeHash(Bytes(ByteList{}));
    // Overwrites the first byte, 0xd4, in the returned array; the digest read next must still
    // begin with d4.
    md5->get_Hash()->data()[0] = 0;
    EXPECT_EQ(Hex(md5->get_Hash()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(SHA256Hash, KnownDigests)
{
    using System::Security::Cryptography::SHA256;
    Ref<SHA256> sha = SHA256::Create();
    // 256 bits are 32 bytes, so the expected strings have 64 digits. The empty input, a whole
    // array and a range inside a larger one are checked as for MD5.
    EXPECT_EQ(sha->get_HashSize(), 256);
    EXPECT_EQ(Hex(sha->ComputeHash(Bytes(ByteList{}))), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(sha->ComputeHash(Encoding::get_UTF8()->GetBytes(S(u"abc")))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(sha->ComputeHash(Bytes({ 'x', 'a', 'b', 'c', 'y' }), 1, 3)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace encoding_tests
