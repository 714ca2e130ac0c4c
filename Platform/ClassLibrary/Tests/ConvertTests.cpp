// Convert: checked conversions, integers in other bases, Base64.
#include <limits>
#include <string.h>

#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/StringBuilder.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace convert_tests
{

using namespace text_test;
using System::Convert;
using ByteList = std::vector<uint8_t>;

namespace
{
    // Backed by 16 bits, so converting a boxed Shade has to go by the enum's underlying type and
    // not assume an int.
    enum class Shade : int16_t
    {
        Dark = 3,
    };
    QUORAX_ENUM(Shade, "ConvertTests", "Shade")
}

// [SECTION] Checked conversions
TEST(ConvertChecked, FloatingToIntegerRoundsHalfToEven)
{
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 2.6 is no tie
    // and goes to the nearest integer, 3.
    EXPECT_EQ(Convert::ToInt32(2.5), 2);
    EXPECT_EQ(Convert::ToInt32(3.5), 4);
    EXPECT_EQ(Convert::ToInt32(-2.5), -2);
    EXPECT_EQ(Convert::ToInt32(2.6f), 3);
    // The range applies to the rounded value. 2147483647.4 rounds down to the largest int and
    // fits, while 2147483647.5 is a tie whose even neighbour is 2147483648, so it overflows below.
    EXPECT_EQ(Convert::ToInt32(2147483647.4), INT32_MAX);
    // Exactly -2^63, the smallest long, which a double can hold. Its positive counterpart 2^63 is
    // one past the largest long and raises below.
    EXPECT_EQ(Convert::ToInt64(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(Convert::ToByte(255.4), 255);
    Raised<System::OverflowException>([] { Convert::ToInt32(2147483647.5); });
    Raised<System::OverflowException>([] { Convert::ToInt32(std::numeric_limits<double>::quiet_NaN()); });
    Raised<System::OverflowException>([] { Convert::ToUInt64(-1.0); });
    Raised<System::OverflowException>([] { Convert::ToInt64(9223372036854775808.0); });
    // Rounds to -1, which a byte cannot hold.
    Raised<System::OverflowException>([] { Convert::ToByte(-0.6); });
}

TEST(ConvertChecked, IntegerRanges)
{
    // The casts here and below pick the overload by source type; each source type has its own
    // range check.
    EXPECT_EQ(Convert::ToInt16((int32_t)-32768), -32768);
    EXPECT_EQ(Convert::ToUInt32((int64_t)4294967295), 4294967295u);
    EXPECT_EQ(Convert::ToInt32((uint64_t)7), 7);
    EXPECT_EQ(Convert::ToChar((int32_t)65), u'A');
    EXPECT_EQ(Convert::ToInt32(u'A'), 65);
    EXPECT_EQ(Convert::ToInt32(true), 1);
    EXPECT_TRUE(Convert::ToBoolean((int64_t)-3));
    EXPECT_FALSE(Convert::ToBoolean(0.0));
    EXPECT_EQ(Convert::ToDouble((int64_t)1 << 53), 9007199254740992.0);
    // Loss of precision is no error: the double is rounded to the nearest float.
    EXPECT_EQ(Convert::ToSingle(0.1), 0.1f);
    // The message names the target type alone, so it is the same for a long and for an unsigned
    // source.
    const char* message = "Value was either too large or too small for an Int32.";
    EXPECT_EQ(RaisedMessage<System::OverflowException>([] { Convert::ToInt32((int64_t)INT32_MAX + 1); }), message);
    // 2147483648, one more than the largest int. Reinterpreting the bits would silently make it
    // negative.
    EXPECT_EQ(RaisedMessage<System::OverflowException>([] { Convert::ToInt32((uint32_t)0x80000000u); }), message);
    Raised<System::OverflowException>([] { Convert::ToByte((int32_t)-1); });
    Raised<System::OverflowException>([] { Convert::ToSByte((uint8_t)128); });
    Raised<System::OverflowException>([] { Convert::ToUInt16((int32_t)65536); });
    Raised<System::OverflowException>([] { Convert::ToUInt64((int64_t)-1); });
    Raised<System::OverflowException>([] { Convert::ToChar((int32_t)-1); });
    Raised<System::OverflowException>([] { Convert::ToChar((int32_t)65536); });
}

TEST(ConvertChecked, ConversionsThatDoNotExist)
{
    // These pairs raise whatever the value is. The calls still compile, because the refusal
    // happens at run time.
    Raised<System::InvalidCastException>([] { Convert::ToChar(true); });
    Raised<System::InvalidCastException>([] { Convert::ToBoolean(u'a'); });
    Raised<System::InvalidCastException>([] { Convert::ToDouble(u'a'); });
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([] { Convert::ToChar(1.0); }), "Invalid cast from 'Double' to 'Char'.");
}

TEST(ConvertChecked, FromText)
{
    EXPECT_EQ(Convert::ToInt32(S(u" 12 ")), 12);
    // Null text reads as zero, and as false for a Boolean, whereas ToChar below refuses it.
    EXPECT_EQ(Convert::ToInt32(Ref<System::String>()), 0);
    EXPECT_EQ(Convert::ToDouble(S(u"1.25")), 1.25);
    EXPECT_TRUE(Convert::ToBoolean(S(u"True")));
    EXPECT_FALSE(Convert::ToBoolean(Ref<System::String>()));
    EXPECT_EQ(Convert::ToChar(S(u"x")), u'x');
    Raised<System::ArgumentNullException>([] { Convert::ToChar(Ref<System::String>()); });
    // Text must have the form of an integer; it is not parsed as a double and then rounded, as the
    // number 1.5 would be. "300" has the right form but does not fit a byte, hence the other
    // exception.
    Raised<System::FormatException>([] { Convert::ToInt32(S(u"1.5")); });
    Raised<System::OverflowException>([] { Convert::ToByte(S(u"300")); });
    Raised<System::FormatException>([] { Convert::ToBoolean(S(u"1")); });
}

TEST(ConvertChecked, FromObjects)
{
    // The conversion follows the type inside the box, so a boxed long may become an int as long as
    // the value fits.
    EXPECT_EQ(Convert::ToInt32(Box<int64_t>(5)), 5);
    EXPECT_EQ(Convert::ToInt32(Box(Shade::Dark)), 3);
    EXPECT_EQ(Convert::ToInt32(Box(2.5)), 2);
    EXPECT_EQ(Convert::ToInt32(Ref<System::Object>(S(u"-8"))), -8);
    EXPECT_EQ(Convert::ToInt32(Ref<System::Object>()), 0);
    EXPECT_EQ(Convert::ToChar(Ref<System::Object>()), u'\0');
    EXPECT_EQ(U16(Convert::ToString(Ref<System::Object>())), u"");
    // Written with the precision of a float; widened to a double first, the value would show
    // further digits.
    EXPECT_EQ(U16(Convert::ToString(Box(0.1f))), u"0.1");
    EXPECT_EQ(U16(Convert::ToString(Box(false))), u"False");
    Raised<System::OverflowException>([] { Convert::ToByte(Box<int32_t>(256)); });
    // An object without conversions of its own is refused, and the message names the interface it
    // lacks.
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([] { Convert::ToInt32(Ref<System::Object>(New<System::Text::StringBuilder>())); }),
              "Unable to cast object of type 'System.Text.StringBuilder' to type 'System.IConvertible'.");
}

TEST(ConvertChecked, ToText)
{
    EXPECT_EQ(U16(Convert::ToString((int32_t)-7)), u"-7");
    // Fifteen significant digits.
    EXPECT_EQ(U16(Convert::ToString(1.0 / 3)), u"0.333333333333333");
    EXPECT_EQ(U16(Convert::ToString(u'q')), u"q");
    EXPECT_EQ(U16(Convert::ToString(true)), u"True");
    Ref<System::String> same = S(u"same");
    // Compares pointers: a string is returned as it is, not copied.
    EXPECT_EQ(Convert::ToString(same).Get(), same.Get());
}

// [SECTION] Other bases
TEST(ConvertBases, WritingLowerCaseDigitsOfTheBits)
{
    // Zero still needs one digit; stripping all leading zeros would leave nothing.
    EXPECT_EQ(U16(Convert::ToString((int32_t)0, 16)), u"0");
    EXPECT_EQ(U16(Convert::ToString((int32_t)255, 16)), u"ff");
    // The width of the source type sets the number of digits for a negative value: -1 gives eight
    // as an int and four as a short.
    EXPECT_EQ(U16(Convert::ToString((int32_t)-1, 16)), u"ffffffff");
    EXPECT_EQ(U16(Convert::ToString((int32_t)INT32_MAX, 16)), u"7fffffff");
    EXPECT_EQ(U16(Convert::ToString((int16_t)-1, 16)), u"ffff");
    EXPECT_EQ(U16(Convert::ToString((uint8_t)5, 2)), u"101");
    EXPECT_EQ(U16(Convert::ToString((int32_t)-1, 2)), std::u16string(32, u'1'));
    // The 64 bits split into 21 groups of three and a single top bit, which gives the leading 1.
    // The low three bits of -8 are clear, which gives the final 0.
    EXPECT_EQ(U16(Convert::ToString((int64_t)-8, 8)), u"1777777777777777777770");
    // Base 10 writes a signed number, not the bits.
    EXPECT_EQ(U16(Convert::ToString((int32_t)-12, 10)), u"-12");
    // The lengths of a text frame: eight digits, zero-padded.
    EXPECT_EQ(U16(Convert::ToString((int32_t)255, 16)->PadLeft(8, u'0')), u"000000ff");
    Raised<System::ArgumentException>([] { Convert::ToString((int32_t)1, 3); });
}

TEST(ConvertBases, Reading)
{
    EXPECT_EQ(Convert::ToInt32(S(u"7fffffff"), 16), INT32_MAX);
    // The digits fill the 32 bits as a pattern, so eight F digits are -1 and not an overflow. In
    // the same way "8000" fills a short and gives -32768.
    EXPECT_EQ(Convert::ToInt32(S(u"FFFFFFFF"), 16), -1);
    EXPECT_EQ(Convert::ToInt32(S(u"0x1A"), 16), 26);
    EXPECT_EQ(Convert::ToInt32(S(u"0000002a"), 16), 42);
    EXPECT_EQ(Convert::ToInt16(S(u"8000"), 16), -32768);
    EXPECT_EQ(Convert::ToByte(S(u"11111111"), 2), 255);
    // 7 * 64 + 7 * 8 + 7 = 511.
    EXPECT_EQ(Convert::ToInt64(S(u"777"), 8), 511);
    EXPECT_EQ(Convert::ToInt32(S(u"-15"), 10), -15);
    EXPECT_EQ(Convert::ToInt32(Ref<System::String>(), 16), 0);
    // Nine hex digits need 33 bits, one more than an int has.
    Raised<System::OverflowException>([] { Convert::ToInt32(S(u"100000000"), 16); });
    Raised<System::OverflowException>([] { Convert::ToByte(S(u"1ff"), 16); });
    Raised<System::FormatException>([] { Convert::ToInt32(S(u"zz"), 16); });
    Raised<System::FormatException>([] { Convert::ToInt32(S(u"12g"), 16); });
    Raised<System::FormatException>([] { Convert::ToInt32(S(u""), 16); });
    // The digit 2 does not exist in base 2.
    Raised<System::FormatException>([] { Convert::ToInt32(S(u"12"), 2); });
    // A minus sign is accepted in base 10, as "-15" shows, but not in base 16, where the digits
    // are the bits. It raises ArgumentException, not the FormatException of a bad digit.
    Raised<System::ArgumentException>([] { Convert::ToInt32(S(u"-1"), 16); });
    Raised<System::ArgumentException>([] { Convert::ToInt32(S(u"1"), 36); });
}

// [SECTION] Base64
TEST(ConvertBase64, EncodesWithPadding)
{
    // The lengths cover each remainder of three. "f" is 01100110: its first six bits are 25, Z,
    // and the other two, filled with zeros, are 32, g; two pads complete the group.
    const std::pair<std::string, std::u16string> cases[] = {
        { "", u"" }, { "f", u"Zg==" }, { "fo", u"Zm8=" }, { "foo", u"Zm9v" }, { "foob", u"Zm9vYg==" }, { "foobar", u"Zm9vYmFy" },
    };
    for (const auto& [text, base64] : cases)
    {
        const ByteList bytes(text.begin(), text.end());
        EXPECT_EQ(U16(Convert::ToBase64String(Bytes(bytes))), base64) << text;
        EXPECT_EQ(Bytes(Convert::FromBase64String(S(base64))), bytes) << text;
    }
    EXPECT_EQ(U16(Convert::ToBase64String(Bytes({ 0, 0, 0 }))), u"AAAA");
    // The bits split into 62, 63 and 60, so the text uses the last two characters of the alphabet,
    // + and /.
    EXPECT_EQ(U16(Convert::ToBase64String(Bytes({ 0xFB, 0xFF }))), u"+/8=");
    // Start 1 and length 2 select "fo" from the middle.
    EXPECT_EQ(U16(Convert::ToBase64String(Bytes({ 'x', 'f', 'o', 'y' }), 1, 2)), u"Zm8=");
}

TEST(ConvertBase64, EveryByteRoundTrips)
{
    ByteList all;
    for (int i = 0; i < 256; ++i)
        all.push_back((uint8_t)i);
    // The lengths 0, 85, 170 and 255 leave the remainders 0, 1, 2 and 0 when divided by three, so
    // each form of padding occurs.
    for (size_t n = 0; n <= all.size(); n += 85)
    {
        const ByteList bytes(all.begin(), all.begin() + (ptrdiff_t)n);
        Ref<System::String> text = Convert::ToBase64String(Bytes(bytes));
        EXPECT_EQ(text->get_Length() % 4, 0);
        EXPECT_EQ(Bytes(Convert::FromBase64String(text)), bytes);
    }
}

TEST(ConvertBase64, DecoderSkipsWhiteSpaceOnly)
{
    EXPECT_EQ(Bytes(Convert::FromBase64String(S(u" Zm9v\r\nYm\tFy \n"))), (ByteList{ 'f', 'o', 'o', 'b', 'a', 'r' }));
    // White space may even separate the two pads.
    EXPECT_EQ(Bytes(Convert::FromBase64String(S(u"Zg= ="))), (ByteList{ 'f' }));
    // Start 2 and length 4 cut out "Zm8=". The asterisks would be faults if the decoder looked
    // outside that range.
    EXPECT_EQ(Bytes(Convert::FromBase64CharArray(Chars(u"**Zm8=**"), 2, 4)), (ByteList{ 'f', 'o' }));
    // Covers incomplete groups, too many or misplaced pads, a character outside the alphabet, text
    // after the padding, and U+00A0, which does not count as white space to skip.
    const char16_t* const bad[] = { u"abc", u"Zm9v=", u"Zm=v", u"Zg===", u"Z===", u"====", u"Zg-=", u"Zm9vYg", u"Zm9v\u00A0", u"Zg==Zg==" };
    for (const char16_t* text : bad)
        Raised<System::FormatException>([&] { Convert::FromBase64String(S(text)); });
    Raised<System::ArgumentNullException>([] { Convert::FromBase64String(Ref<System::String>()); });
    // The start is valid as an end position, but 1 + 1 goes past the single byte.
    Raised<System::ArgumentOutOfRangeException>([] { Convert::ToBase64String(Bytes({ 1 }), 1, 1); });
    Raised<System::ArgumentOutOfRangeException>([] { Convert::FromBase64CharArray(Chars(u"AAAA"), 2, 4); });
}

// Text as whole padded groups takes a shorter road than text with white space or faults:
// both must read every length and padding alike, from a string and from bytes.
TEST(ConvertBase64, LongTextsReadAlikeOnEveryRoad)
{
    // Up to 50 bytes, thus up to 68 characters, with each remainder of three met many times.
    for (int n = 0; n <= 50; ++n)
    {
        ByteList bytes;
        for (int i = 0; i < n; ++i)
            bytes.push_back((uint8_t)(i * 37 + 11));
        const std::u16string text = U16(Convert::ToBase64String(Bytes(bytes)));
        // Narrowing loses nothing, since Base64 text is ASCII.
        std::string ascii(text.begin(), text.end());
        EXPECT_EQ(Bytes(System::detail::FromBase64Ascii(reinterpret_cast<const uint8_t*>(ascii.data()), (int32_t)ascii.size())), bytes) << n;
        std::u16string spaced = text;
        // A line break in the middle means the text is no longer made of whole groups, which sends
        // it down the road that skips white space.
        spaced.insert(spaced.size() / 2, u"\r\n");
        EXPECT_EQ(Bytes(Convert::FromBase64String(S(spaced))), bytes) << n;
        if (n > 0)
        {
            // A fault in the last group, or past the middle, is still found.
            std::u16string late = text;
            // At most the last two characters are pads, so the third from the end is a data
            // character. Text with n = 0 has no such place, hence the guard.
            late[late.size() - 3] = u'*';
            Raised<System::FormatException>([&] { Convert::FromBase64String(S(late)); });
            std::u16string wide = text;
            wide[wide.size() / 2] = u'\u0141';  // a letter past ASCII whose low byte is 'A'
            Raised<System::FormatException>([&] { Convert::FromBase64String(S(wide)); });
        }
    }
    // The literal is split after \x80 because the letters A that follow would otherwise be read as
    // more hex digits of the escape.
    const char* const bad[] = { "abc", "Zm9v=", "Zm=v", "Zg===", "Zg==Zg==", "Zm9v\x80" "AAA", "Zm9vYmFy*AAA" };
    for (const char* text : bad)
        Raised<System::FormatException>([&] { System::detail::FromBase64Ascii(reinterpret_cast<const uint8_t*>(text), (int32_t)strlen(text)); });
}

// Every character of the alphabet at every place of a run of sixteen, read against the bit
// stream of their values (RFC 4648's table); a faulty character at any place is found.
TEST(ConvertBase64, EveryValueAtEveryPlaceOfALongText)
{
    const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // A place k holds the value (k + rotation) % 64, so sixteen rotations bring each character to
    // each of the sixteen places.
    for (size_t rotation = 0; rotation < 16; ++rotation)
    {
        std::u16string text;
        ByteList expected;
        uint32_t bits = 0;
        int held = 0;
        for (size_t k = 0; k < alphabet.size() * 2; ++k)
        {
            const size_t value = (k + rotation) % alphabet.size();
            text.push_back(alphabet[value]);
            // Older bits are pushed off the top of the word, which is harmless: at most 12 bits
            // are waiting at a time.
            bits = bits << 6 | (uint32_t)value;
            held += 6;
            if (held >= 8)
            {
                // After two characters 12 bits are held: the upper 8 become a byte and 4 stay. The
                // cast drops bits already written out. The 128 characters give 96 bytes with no
                // bits left over, so no padding is needed.
                held -= 8;
                expected.push_back((uint8_t)(bits >> held));
            }
        }
        ASSERT_EQ(Bytes(Convert::FromBase64String(S(text))), expected) << rotation;
    }
    // The first three have the low byte of 'A' or '+', so a decoder that cut them to eight bits
    // would accept them. The signs @, [, `, { and : sit right beside the ranges of letters and
    // digits. A pad is a fault here because data follows it.
    const char16_t faults[] = { u'\u0141', u'\u8041', u'\uFF2B', u'=', u'-', u'\0', u'@', u'[', u'`', u'{', u':' };
    // The first 32 of 64 characters, thus two whole runs of sixteen with valid text after them.
    for (size_t place = 0; place < 32; ++place)
        for (const char16_t fault : faults)
        {
            std::u16string text = alphabet;
            text[place] = fault;
            Raised<System::FormatException>([&] { Convert::FromBase64String(S(text)); });
        }
}

}  // namespace convert_tests
