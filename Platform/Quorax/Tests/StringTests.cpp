// Strings and the runtime's UTF-8 <-> UTF-16 codec.
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace string_tests
{

using namespace quorax_test;

namespace
{
    // The texts are string objects, not plain pointers, so that they carry their length and can
    // hold a zero in the middle.
    struct DecodeCase
    {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };

    const DecodeCase kDecodeCases[] = {
        { "empty", "", u"" },
        { "ascii", "abc", u"abc" },
        { "two bytes", "\xC3\xA9", u"\u00E9" },
        { "three bytes", "\xE2\x82\xAC", u"\u20AC" },
        { "four bytes make a surrogate pair", "\xF0\x9F\x98\x80", std::u16string{ 0xD83D, 0xDE00 } },
        { "largest code point", "\xF4\x8F\xBF\xBF", std::u16string{ 0xDBFF, 0xDFFF } },
        { "stray continuation", "\x80", u"\uFFFD" },
        { "overlong two-byte lead", "\xC0\xAF", u"\uFFFD\uFFFD" },
        { "overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD" },
        { "truncated three-byte", "\xE2\x82", u"\uFFFD" },
        { "truncated before ascii", "\xE2\x82" "A", u"\uFFFDA" },
        { "encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" },
        { "above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "truncated four-byte", "\xF0\x9F\x98", u"\uFFFD" },
        { "invalid byte", "a\xFF" "b", u"a\uFFFDb" },
        { "embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3) },
        // ASCII runs are taken eight at a time: what breaks a run inside or after a block.
        { "a pair after a long ascii run", "abcdefghij\xF0\x9F\x98\x80k", std::u16string(u"abcdefghij") + std::u16string{ 0xD83D, 0xDE00, u'k' } },
        { "a two-byte form inside the second block", "abcdefghi\xC3\xA9jklmnopq", u"abcdefghi\u00E9jklmnopq" },
        { "a stray byte right after a block", "abcdefgh\x80", u"abcdefgh\uFFFD" },
    };

    struct EncodeCase
    {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };

    // A surrogate without its partner becomes EF BF BD, the UTF-8 form of U+FFFD, and uses up only
    // itself: after D800 the x is still written. In the split pair, seven letters put the high
    // half at index 7 and the low half at 8, on either side of the first eight units.
    const EncodeCase kEncodeCases[] = {
        { "ascii and two bytes", u"a\u00E9", "a\xC3\xA9" },
        { "pair", std::u16string{ 0xD83D, 0xDE00 }, "\xF0\x9F\x98\x80" },
        { "lone high surrogate", std::u16string{ 0xD800, u'x' }, "\xEF\xBF\xBD" "x" },
        { "lone low surrogate", std::u16string{ 0xDC00 }, "\xEF\xBF\xBD" },
        { "high surrogate last", std::u16string{ u'y', 0xDBFF }, "y\xEF\xBF\xBD" },
        { "reversed pair", std::u16string{ 0xDE00, 0xD83D }, "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "three bytes", u"\u20AC", "\xE2\x82\xAC" },
        { "a pair split by a block's end", u"abcdefg" + std::u16string{ 0xD83D, 0xDE00 } + u"h", "abcdefg\xF0\x9F\x98\x80h" },
        { "a lone surrogate after a long ascii run", u"abcdefghijklmnop" + std::u16string{ 0xDC00 }, "abcdefghijklmnop\xEF\xBF\xBD" },
    };

    // GoogleTest finds these by argument-dependent lookup, so they must stay in the namespace of
    // the case types. They make a failure show the case's name.
    void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
    void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }
}

class QuoraxDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(QuoraxDecode, MakesTheExpectedUnits)
{
    const DecodeCase& c = GetParam();
    QuoraxString* string = QuoraxStringNewLength(c.utf8.data(), c.utf8.size());
    ASSERT_NE(string, nullptr);
    // Compared by length and not up to a terminator, so the case with an embedded zero is checked
    // to its end.
    EXPECT_EQ(std::u16string(string->Chars(), (size_t)string->get_Length()), c.utf16);
    EXPECT_EQ(string->Chars()[string->get_Length()], 0) << "terminated";
    // With a null destination the codec only counts; the count must agree with what the decoding
    // produced.
    EXPECT_EQ(QuoraxUTF8ToUTF16(c.utf8.data(), c.utf8.size(), nullptr), c.utf16.size());
}

// Cases are named by index, as their own names hold spaces and other characters that GoogleTest
// does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Cases, QuoraxDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::to_string(info.index); });

class QuoraxEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(QuoraxEncode, MakesTheExpectedBytes)
{
    const EncodeCase& c = GetParam();
    // Two passes: the first counts the bytes to size the buffer, the second fills it. For D800 and
    // x that is 3 + 1 = 4 bytes.
    std::string out(QuoraxUTF16ToUTF8(c.utf16.data(), c.utf16.size(), nullptr), '\0');
    QuoraxUTF16ToUTF8(c.utf16.data(), c.utf16.size(), out.data());
    EXPECT_EQ(out, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuoraxEncode, ::testing::ValuesIn(kEncodeCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::to_string(info.index); });

TEST(QuoraxString, LiteralsAreMadeOncePerUseSite)
{
    QuoraxString* seen[2] = {};
    // The loop runs one and the same use site twice, so equal pointers show that the second pass
    // reused the first string.
    for (int i = 0; i < 2; ++i)
        seen[i] = QUORAX_STR("once 😀").Get();
    EXPECT_EQ(seen[0], seen[1]);
    // Length counts UTF-16 units: five for the word and its space, two for the emoji, whose high
    // half is therefore at index 5.
    EXPECT_EQ(seen[0]->get_Length(), 7);
    EXPECT_EQ(seen[0]->Chars()[5], 0xD83D);
    EXPECT_TRUE(QUORAX_STR("same") == QUORAX_STR("same")) << "equal text";
    EXPECT_EQ(Utf8(QUORAX_STR("")), "");
}

TEST(QuoraxString, NullTextGivesNullAndObjectMembersWork)
{
    EXPECT_EQ(QuoraxStringNew(nullptr), nullptr);
    // Null wins over the length given: the three bytes are not read and no empty string is made.
    EXPECT_EQ(QuoraxStringNewLength(nullptr, 3), nullptr);
    EXPECT_EQ(QuoraxStringLength(nullptr), 0);
    Ref<QuoraxString> text = Str("text");
    EXPECT_EQ(text->ToString().Get(), text.Get());
    EXPECT_EQ(FullName(text->QuoraxGetClass()), "System.String");
    EXPECT_NE(text->QuoraxGetClass()->flags & kQuoraxClassPointerFree, 0u);
    // Called through an Object reference, so the exception's own override must be reached. With no
    // message given, the default text names the type.
    EXPECT_EQ(Utf8(Ref<System::Object>(New<System::Exception>())->ToString()), "System.Exception: Exception of type 'System.Exception' was thrown.");
}

}  // namespace string_tests
