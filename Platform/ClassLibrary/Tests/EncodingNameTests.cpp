// Encodings by charset name, Latin-1 and GB18030.
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace encoding_name_tests
{

using namespace text_test;
using System::Text::Encoding;
using ByteList = std::vector<uint8_t>;

TEST(EncodingNames, NamesFindTheSharedInstances)
{
    struct Case
    {
        const char* name;
        int32_t codepage;
    };
    const Case cases[] = {
        { "utf-8", 65001 }, { "UTF-8", 65001 },     { "us-ascii", 20127 }, { "iso-8859-1", 28591 },
        { "ISO-8859-1", 28591 }, { "gb2312", 936 }, { "GBK", 936 },        { "gb18030", 54936 },
    };
    for (const Case& c : cases)
    {
        Ref<Encoding> byName = Encoding::GetEncoding(Str(c.name));
        EXPECT_EQ(byName->get_CodePage(), c.codepage) << c.name;
        EXPECT_EQ(byName.Get(), Encoding::GetEncoding(c.codepage).Get()) << c.name;
    }
    EXPECT_EQ(Utf8(Encoding::GetEncoding(28591)->get_WebName()), "iso-8859-1");
    EXPECT_EQ(Utf8(Encoding::GetEncoding(54936)->get_WebName()), "gb18030");
    EXPECT_EQ(Utf8(Encoding::GetEncoding(936)->get_WebName()), "gb2312");
    for (const char* unknown : { "utf8x", "", "koi8-r", "\"utf-8\"", " utf-8" })
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Encoding::GetEncoding(Str(unknown)); }),
                  std::string("'") + unknown + "' is not a supported encoding name.\nParameter name: name");
    Raised<System::ArgumentNullException>([] { Encoding::GetEncoding(Ref<System::String>()); });
}

TEST(EncodingNames, Latin1MapsBytesToTheFirst256CodePoints)
{
    Ref<Encoding> latin1 = Encoding::GetEncoding(28591);
    EXPECT_EQ(U16(latin1->GetString(Bytes(ByteList{ 0x41, 0xE9, 0xFF, 0x80 }))), (std::u16string{ u'A', 0xE9, 0xFF, 0x80 }));
    EXPECT_EQ(Bytes(latin1->GetBytes(S(std::u16string{ u'A', 0xE9, 0x4F60, 0xD83D, 0xDE00 }))), (ByteList{ 0x41, 0xE9, '?', '?' }));
}

TEST(EncodingNames, Gb18030CoversWhatGbkCannot)
{
    Ref<Encoding> gb18030 = Encoding::GetEncoding(Str("gb18030"));
    // U+4F60 is two bytes in both; U+1F600 is four bytes in GB18030 and has no GBK form.
    const std::u16string text = { 0x4F60, 0xD83D, 0xDE00 };
    const ByteList bytes = { 0xC4, 0xE3, 0x94, 0x39, 0xFC, 0x36 };
    EXPECT_EQ(Bytes(gb18030->GetBytes(S(text))), bytes);
    EXPECT_EQ(U16(gb18030->GetString(Bytes(bytes))), text);
    EXPECT_EQ(Bytes(Encoding::GetEncoding(936)->GetBytes(S(text))), (ByteList{ 0xC4, 0xE3, '?' }));
}

TEST(EncodingNames, ShortAndLongTextsEncodeAlike)
{
    // A text's bytes in one pass (up to 256 units) and in a count and a fill pass (char arrays
    // and longer texts) are the same: four-byte GB18030 characters fill the one-pass buffer,
    // unmapped ones and lone surrogates become '?'.
    const std::u16string pieces[] = {
        std::u16string(256, 0x0080),                                  // four bytes each in GB18030
        std::u16string(128, 0xD83D) + std::u16string(1, 0xDE00),      // lone high surrogates, then a pair
        std::u16string(255, 0x4F60) + u"a",                           // two-byte characters
        std::u16string(257, 0x0080),                                  // past the one-pass length
        std::u16string(300, u'x') + std::u16string(1, 0x4F60),
    };
    for (int32_t codepage : { 936, 54936 })
    {
        Ref<Encoding> encoding = Encoding::GetEncoding(codepage);
        for (const std::u16string& text : pieces)
        {
            const ByteList bytes = Bytes(encoding->GetBytes(S(text)));
            EXPECT_EQ(bytes, Bytes(encoding->GetBytes(Chars(text)))) << codepage << " " << text.size();
            EXPECT_EQ((int32_t)bytes.size(), encoding->GetByteCount(Chars(text))) << codepage << " " << text.size();
        }
    }
    EXPECT_EQ(Bytes(Encoding::GetEncoding(54936)->GetBytes(S(std::u16string(1, 0x0080)))), (ByteList{ 0x81, 0x30, 0x81, 0x30 }));
    EXPECT_TRUE(Bytes(Encoding::GetEncoding(936)->GetBytes(S(std::u16string()))).empty());
}

}  // namespace encoding_name_tests
