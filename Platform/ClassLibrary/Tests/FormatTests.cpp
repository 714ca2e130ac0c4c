// Composite formatting, numbers to text and text to numbers (invariant culture).
#include <math.h>

#include <limits>

#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace format_tests
{

using namespace text_test;
using System::NumberStyles;

// [SECTION] Composite formatting
TEST(CompositeFormat, AlignmentAndStandardFormats)
{
    // A positive width pads on the left: "ab" in 5 gives three spaces first. D3 pads the number
    // with zeros, so 7 becomes 007.
    EXPECT_EQ(U16(System::String::Format(S(u"{0,5}|{1:D3}"), S(u"ab"), Box<int32_t>(7))), u"   ab|007");
    EXPECT_EQ(U16(System::String::Format(S(u"[{0,-4}]"), S(u"ab"))), u"[ab  ]");
    EXPECT_EQ(U16(System::String::Format(S(u"[{0,2}]"), S(u"abcd"))), u"[abcd]");  // never cut
    // The letter's case sets the case of the digits. The boxed type sets how many bits a negative
    // value shows, so a 32-bit -1 gives eight f digits.
    EXPECT_EQ(U16(System::String::Format(S(u"{0:X2}{1:x}"), Box<uint8_t>(10), Box<int32_t>(-1))), u"0Affffffff");
    // The value is formatted first and padded after: "3.14" has four characters, so the width of 6
    // adds two spaces.
    EXPECT_EQ(U16(System::String::Format(S(u"{0,6:F2}"), Box(3.14159))), u"  3.14");
    EXPECT_EQ(U16(System::String::Format(S(u"{1}{0}{1}"), S(u"a"), S(u"b"))), u"bab");
    EXPECT_EQ(U16(System::String::Format(S(u"{0 , 3 }"), Box<int32_t>(1))), u"  1");  // spaces around the parts
}

TEST(CompositeFormat, BracesAndNulls)
{
    // Read from the left, {{ is a literal brace, {0} is the item, and }} is the closing literal
    // brace.
    EXPECT_EQ(U16(System::String::Format(S(u"{{{0}}}"), Box<int32_t>(1))), u"{1}");
    EXPECT_EQ(U16(System::String::Format(S(u"{{0}}"), S(u"x"))), u"{0}");
    // A null argument prints as nothing. The null is typed as an object because a null argument
    // array, tested further down, raises instead.
    EXPECT_EQ(U16(System::String::Format(S(u"<{0}>"), Ref<System::Object>())), u"<>");
    EXPECT_EQ(U16(System::String::Format(S(u"no items"), Ref<System::Object>())), u"no items");
}

TEST(CompositeFormat, ArgumentArrayAndObjectsOfEveryKind)
{
    Ref<quorax::Array<Ref<System::Object>>> args = quorax::Array<Ref<System::Object>>::New(5);
    args->data()[0] = Box(true);
    args->data()[1] = Box<char16_t>(u'q');
    // The box keeps the type, so this prints as the letter q and not as a character code.
    args->data()[2] = Box<int64_t>(-9000000000);
    args->data()[3] = Box(0.5f);
    args->data()[4] = Box(System::DateTime(2020, 2, 29, 13, 5, 9));
    // The first colon in the item starts its format; the later ones belong to the time pattern.
    EXPECT_EQ(U16(System::String::Format(S(u"{0} {1} {2} {3} {4:yyyy-MM-dd HH:mm:ss}"), args)), u"True q -9000000000 0.5 2020-02-29 13:05:09");
    EXPECT_EQ(U16(System::String::Format(S(u"{0}"), Box(System::TimeSpan(1, 2, 3)))), u"01:02:03");
}

TEST(CompositeFormat, MalformedFormatsRaiseFormatException)
{
    // The list covers unclosed items, stray closing braces, an index that is no number or is
    // negative, and an alignment that is empty, a lone minus or a letter.
    const char16_t* const bad[] = { u"{", u"}", u"{0", u"{x}", u"{0,}", u"{0,-}", u"{0:D", u"a}b", u"{-1}", u"{0,a}" };
    for (const char16_t* format : bad)
        Raised<System::FormatException>([&] { System::String::Format(S(format), Box<int32_t>(1)); });
    // This format is well formed, but it asks for a second argument where one was given.
    Raised<System::FormatException>([] { System::String::Format(S(u"{1}"), Box<int32_t>(1)); });
    Raised<System::FormatException>([] { System::String::Format(S(u"{0:Q}"), Box<int32_t>(1)); });
    Raised<System::ArgumentNullException>([] { System::String::Format(Ref<System::String>(), Box<int32_t>(1)); });
    Raised<System::ArgumentNullException>([] { System::String::Format(S(u"{0}"), Ref<quorax::Array<Ref<System::Object>>>()); });
}

// [SECTION] Numbers to text
struct IntegerCase
{
    int64_t value;
    const char16_t* format;
    std::u16string text;
};

TEST(NumberText, IntegersInStandardFormats)
{
    // D2 is a minimum and doesn't cut 12345. G3 keeps three digits, too few for a five-digit
    // integer, so it turns to 1.23E+04, with two exponent digits where E writes three. P
    // multiplies by 100, and C puts negative amounts in parentheses. INT64_MIN matters because its
    // magnitude doesn't fit an int64_t.
    const IntegerCase cases[] = {
        { 0, u"", u"0" },
        { -42, u"", u"-42" },
        { INT64_MIN, u"", u"-9223372036854775808" },
        { -5, u"D3", u"-005" },
        { 12345, u"D2", u"12345" },
        { 255, u"X", u"FF" },
        { 10, u"X4", u"000A" },
        { 1234567, u"N0", u"1,234,567" },
        { -1234, u"N2", u"-1,234.00" },
        { 1234, u"F1", u"1234.0" },
        { 12345, u"G3", u"1.23E+04" },
        { 12345, u"G", u"12345" },
        { 12345, u"E2", u"1.23E+004" },
        { 5, u"P0", u"500 %" },
        { 1234, u"C", u"\u00A41,234.00" },
        { -1234, u"C0", u"(\u00A41,234)" },
    };
    // The value and format are added to the message because a failure inside the loop wouldn't
    // otherwise say which row it came from.
    for (const IntegerCase& c : cases)
        EXPECT_EQ(U16(System::ToString(c.value, S(c.format))), c.text) << c.value << " " << Utf8(S(c.format));
}

TEST(NumberText, HexWritesTheBitsOfTheType)
{
    // A negative number is written as the two's complement bits of its own width: -1 is FF in 8
    // bits, -2 is fffe in 16. The precision pads with zeros, so 255 under x8 is 000000ff.
    EXPECT_EQ(U16(System::ToString((int32_t)-1, S(u"x8"))), u"ffffffff");
    EXPECT_EQ(U16(System::ToString((int8_t)-1, S(u"X"))), u"FF");
    EXPECT_EQ(U16(System::ToString((int16_t)-2, S(u"x"))), u"fffe");
    EXPECT_EQ(U16(System::ToString((uint64_t)UINT64_MAX, S(u"X"))), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(U16(System::ToString((int32_t)255, S(u"x8"))), u"000000ff");
    // A uint8_t is a number here and not a character, unlike with C++ streams.
    EXPECT_EQ(U16(System::ToString((uint8_t)200)), u"200");
}

struct FloatingCase
{
    // A double holds every float exactly, so one column serves both types.
    double value;
    bool single;
    const char16_t* format;
    std::u16string text;
};

TEST(NumberText, FloatSevenDigitsDoubleFifteen)
{
    // By default a float gets 7 significant digits and a double 15, so 16777216.0f, with eight,
    // becomes 1.677722E+07, and 0.1 + 0.2 shows as 0.3. The R rows show more digits where the
    // short form would read back as another value: 0.1 stays short, while 0.1 + 0.2 needs 17.
    // Rounding may carry into a new digit, as 9.99999 under F2 gives 10.00.
    const FloatingCase cases[] = {
        { 0.1f, true, u"", u"0.1" },
        { 1.0f / 3, true, u"", u"0.3333333" },
        { 1.0 / 3, false, u"", u"0.333333333333333" },
        { 0.1 + 0.2, false, u"", u"0.3" },
        { 16777216.0f, true, u"", u"1.677722E+07" },
        { 1234567.0f, true, u"", u"1234567" },
        { 1e20, false, u"", u"1E+20" },
        { 1.5e-5, false, u"", u"1.5E-05" },
        { 0.0001, false, u"", u"0.0001" },
        { 123456789012345680.0, false, u"", u"1.23456789012346E+17" },
        { -0.0, false, u"", u"0" },
        { 2.5, false, u"", u"2.5" },
        { 100.0f, true, u"", u"100" },
        { 1.0 / 3, false, u"R", u"0.33333333333333331" },
        { 0.1, false, u"R", u"0.1" },
        { 0.1f, true, u"R", u"0.1" },
        { 0.1 + 0.2, false, u"R", u"0.30000000000000004" },
        { -2.5, false, u"R", u"-2.5" },
        { 1e23, false, u"R", u"1E+23" },
        { 123456789012345680.0, false, u"R", u"1.2345678901234568E+17" },
        { 5e-324, false, u"R", u"4.94065645841247E-324" },  // below the normal range
        { 1.0f / 3, true, u"R", u"0.333333343" },
        { 2.345, false, u"F2", u"2.35" },  // the 15-digit form rounds half away from zero
        { 1234567.891, false, u"N2", u"1,234,567.89" },
        { -0.004, false, u"F2", u"0.00" },  // what rounds to zero loses its sign
        { 0.125, false, u"P1", u"12.5 %" },
        { 12345.678, false, u"E2", u"1.23E+004" },
        { 12345.678, false, u"e3", u"1.235e+004" },
        { 0.5f, true, u"F0", u"1" },
        { 1.5, false, u"G1", u"2" },
        { 1.0e-7, false, u"g", u"1e-07" },
        { 9.99999, false, u"F2", u"10.00" },
    };
    for (const FloatingCase& c : cases)
    {
        // The cast back to float picks the float overload; without it the single rows would be
        // printed with a double's digits.
        Ref<System::String> text = c.single ? System::ToString((float)c.value, S(c.format)) : System::ToString(c.value, S(c.format));
        EXPECT_EQ(U16(text), c.text) << c.value << " " << Utf8(S(c.format));
    }
}

TEST(NumberText, SpecialFloatingValues)
{
    EXPECT_EQ(U16(System::ToString(std::numeric_limits<double>::quiet_NaN())), u"NaN");
    EXPECT_EQ(U16(System::ToString(std::numeric_limits<double>::infinity())), u"Infinity");
    // Infinity and NaN are written as words, so the two decimals asked for have no effect.
    EXPECT_EQ(U16(System::ToString(-std::numeric_limits<float>::infinity(), S(u"F2"))), u"-Infinity");
    EXPECT_EQ(U16(System::ToString(true)), u"True");
    EXPECT_EQ(U16(System::ToString(u'z')), u"z");
}

TEST(NumberText, BadFormatsRaise)
{
    // D and X are for integers, so a double refuses them. For integers an unknown letter, a
    // precision of 100 and a digit picture such as 0.00 are refused as well.
    Raised<System::FormatException>([] { System::ToString(1.5, S(u"D")); });
    Raised<System::FormatException>([] { System::ToString(1.5, S(u"X2")); });
    Raised<System::FormatException>([] { System::ToString((int32_t)1, S(u"Z")); });
    Raised<System::FormatException>([] { System::ToString((int32_t)1, S(u"D100")); });
    Raised<System::FormatException>([] { System::ToString((int32_t)1, S(u"0.00")); });
}

// [SECTION] Text to numbers
TEST(NumberParse, IntegersWithTheirRanges)
{
    // Spaces around the number and a leading sign are accepted when no style is given.
    EXPECT_EQ(System::Parse<int32_t>(S(u"  -42 ")), -42);
    EXPECT_EQ(System::Parse<int32_t>(S(u"+7")), 7);
    // The smallest value has a magnitude one above INT32_MAX, so it must parse although 2147483648
    // without the sign overflows.
    EXPECT_EQ(System::Parse<int32_t>(S(u"-2147483648")), INT32_MIN);
    EXPECT_EQ(System::Parse<int64_t>(S(u"9223372036854775807")), INT64_MAX);
    EXPECT_EQ(System::Parse<uint64_t>(S(u"18446744073709551615")), UINT64_MAX);
    EXPECT_EQ(System::Parse<uint8_t>(S(u"255")), 255);
    // Leading zeros don't count towards the range, however many there are.
    EXPECT_EQ(System::Parse<int32_t>(S(u"0000000000000000000001")), 1);
    Raised<System::OverflowException>([] { System::Parse<int32_t>(S(u"2147483648")); });
    Raised<System::OverflowException>([] { System::Parse<uint8_t>(S(u"256")); });
    // A negative number for an unsigned type is out of range, not malformed, while -0 further down
    // is simply 0.
    Raised<System::OverflowException>([] { System::Parse<uint32_t>(S(u"-1")); });
    Raised<System::OverflowException>([] { System::Parse<int64_t>(S(u"99999999999999999999999")); });
    EXPECT_EQ(System::Parse<uint32_t>(S(u"-0")), 0u);
}

TEST(NumberParse, MalformedTextRaisesFormatException)
{
    // With no style given, an integer takes no thousands separators, decimal point or 0x prefix,
    // and a digit outside ASCII is no digit. All of these give the same message.
    const char16_t* const bad[] = { u"", u" ", u"12a", u"1 2", u"--1", u"1,000", u"1.0", u"0x10", u"\u0663" };
    for (const char16_t* text : bad)
        EXPECT_EQ(RaisedMessage<System::FormatException>([&] { System::Parse<int32_t>(S(text)); }),
                  "Input string was not in a correct format.")
            << Utf8(S(text));
    Raised<System::ArgumentNullException>([] { System::Parse<int32_t>(Ref<System::String>()); });
}

TEST(NumberParse, Styles)
{
    EXPECT_EQ(System::Parse<int32_t>(S(u"1,000"), NumberStyles::Number), 1000);
    // Decimals are accepted for an integer when they are all zeros. With 1.5 the text is well
    // formed but the value doesn't fit, so it raises an overflow and not a format error.
    EXPECT_EQ(System::Parse<int32_t>(S(u"12.000"), NumberStyles::Number), 12);
    Raised<System::OverflowException>([] { System::Parse<int32_t>(S(u"1.5"), NumberStyles::Number); });
    EXPECT_EQ(System::Parse<int32_t>(S(u"(5)"), NumberStyles::AllowParentheses), -5);
    EXPECT_EQ(System::Parse<int32_t>(S(u"5-"), NumberStyles::AllowTrailingSign), -5);
    EXPECT_EQ(System::Parse<int32_t>(S(u"ff"), NumberStyles::HexNumber), 255);
    // Hex digits fill the bits of the type, so eight F digits are -1 in an int32_t. A ninth
    // significant digit overflows.
    EXPECT_EQ(System::Parse<int32_t>(S(u" FFFFFFFF "), NumberStyles::HexNumber), -1);
    EXPECT_EQ(System::Parse<uint8_t>(S(u"0F"), NumberStyles::HexNumber), 15);
    Raised<System::OverflowException>([] { System::Parse<int32_t>(S(u"100000000"), NumberStyles::HexNumber); });
    Raised<System::FormatException>([] { System::Parse<int32_t>(S(u"0xff"), NumberStyles::HexNumber); });
    Raised<System::FormatException>([] { System::Parse<int32_t>(S(u" 5"), NumberStyles::None); });
    // The text "5" is fine in itself; the combination of styles is what gets refused, so the error
    // is an argument error.
    Raised<System::ArgumentException>([] { System::Parse<int32_t>(S(u"5"), (NumberStyles)0x205); });
    Raised<System::ArgumentException>([] { System::Parse<double>(S(u"5"), NumberStyles::HexNumber); });
}

TEST(NumberParse, FloatingValues)
{
    EXPECT_EQ(System::Parse<double>(S(u"1.5")), 1.5);
    // Separators, decimal point and exponent work together: -1234.5 times 0.1 is -123.45.
    EXPECT_EQ(System::Parse<double>(S(u" -1,234.5e-1 ")), -123.45);
    EXPECT_EQ(System::Parse<double>(S(u".5")), 0.5);
    EXPECT_EQ(System::Parse<double>(S(u"1E3")), 1000.0);
    EXPECT_EQ(System::Parse<double>(S(u"0.1")), 0.1);  // correctly rounded
    EXPECT_EQ(System::Parse<float>(S(u"0.1")), 0.1f);
    // A value too small for the type becomes zero without an error, whereas one too large raises,
    // as 1e400 does below.
    EXPECT_EQ(System::Parse<double>(S(u"1e-400")), 0.0);
    EXPECT_EQ(System::Parse<double>(S(u"Infinity")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(System::Parse<float>(S(u"-Infinity")), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(isnan(System::Parse<double>(S(u"NaN"))));
    EXPECT_EQ(System::Parse<float>(S(u"3.4e38")), 3.4e38f);
    // The largest float is about 3.4028e38. This value would fit a double, so the range has to be
    // checked against the type asked for.
    Raised<System::OverflowException>([] { System::Parse<float>(S(u"3.5e38")); });
    Raised<System::OverflowException>([] { System::Parse<double>(S(u"1e400")); });
    Raised<System::FormatException>([] { System::Parse<double>(S(u"1.2.3")); });
    Raised<System::FormatException>([] { System::Parse<double>(S(u"e5")); });
    // Infinity has to be spelled out; the short form that C's strtod accepts is refused.
    Raised<System::FormatException>([] { System::Parse<double>(S(u"inf")); });
}

TEST(NumberParse, PrintedValuesReadBack)
{
    const double values[] = { 0.1, 1.0 / 3, 6.02214076e23, -2.5e-300, 123456.789 };
    // The comparison is exact on purpose: R has to give back the same value, not a near one.
    for (double v : values)
        EXPECT_EQ(System::Parse<double>(System::ToString(v, S(u"R"))), v) << v;
    // The last two are the largest finite float and the smallest one above zero, where a lost
    // digit would show most easily.
    const float singles[] = { 0.1f, 1.0f / 3, 3.4028235e38f, 1e-45f };
    for (float v : singles)
        EXPECT_EQ(System::Parse<float>(System::ToString(v, S(u"R"))), v) << v;
}

TEST(NumberParse, TryParseAnswersInsteadOfRaising)
{
    // Starts at a value other than 0 so that the 0 after the failed parse shows that failure
    // writes the result.
    int32_t i = 99;
    EXPECT_TRUE(System::TryParse<int32_t>(S(u"12"), i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(System::TryParse<int32_t>(S(u"12x"), i));
    EXPECT_EQ(i, 0);
    // Set again because the failure above left 0, which would hide whether a null text resets the
    // result.
    i = 5;
    EXPECT_FALSE(System::TryParse<int32_t>(Ref<System::String>(), i));
    EXPECT_EQ(i, 0);
    // A number out of range answers false too, the same as malformed text.
    EXPECT_FALSE(System::TryParse<int32_t>(S(u"99999999999"), i));
    double d = 1;
    EXPECT_TRUE(System::TryParse<double>(S(u"2.5"), d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(System::TryParse<double>(S(u"x"), d));
    uint32_t hex = 0;
    EXPECT_TRUE(System::TryParse<uint32_t>(S(u"DEADbeef"), NumberStyles::HexNumber, hex));
    EXPECT_EQ(hex, 0xDEADBEEFu);
}

TEST(NumberParse, BooleansAndCharacters)
{
    // The words are matched in any case and with spaces around them; yes and 1 are not accepted.
    EXPECT_TRUE(System::Parse<bool>(S(u"true")));
    EXPECT_FALSE(System::Parse<bool>(S(u" FALSE ")));
    EXPECT_TRUE(System::Parse<bool>(S(u"True")));
    Raised<System::FormatException>([] { System::Parse<bool>(S(u"yes")); });
    Raised<System::FormatException>([] { System::Parse<bool>(S(u"1")); });
    // Starts as true so that the false afterwards can be seen to come from the failed parse.
    bool b = true;
    EXPECT_FALSE(System::TryParse<bool>(S(u"t"), b));
    EXPECT_FALSE(b);
    // A character is parsed from text of exactly one UTF-16 unit, so "ab" raises.
    EXPECT_EQ(System::Parse<char16_t>(S(u"\u4F60")), u'\u4F60');
    Raised<System::FormatException>([] { System::Parse<char16_t>(S(u"ab")); });
}

}  // namespace format_tests
