// GUIDs: the parsed forms, the text form, equality and the format errors.
#include "Platform/ClassLibrary/Guid.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace guid_tests
{

using namespace text_test;
using System::Guid;

TEST(Guid, ParsesEveryOfferedFormIntoTheSameValue)
{
    // Six spellings of one value: lower case, upper case, no dashes, braces, parentheses, and
    // blanks around the dashed form. Each must parse to the fields checked below.
    const char* forms[] = {
        "0f8fad5b-d9cb-469f-a165-70867728950e",   "0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5bd9cb469fa16570867728950e",
        "{0f8fad5b-d9cb-469f-a165-70867728950e}", "(0f8fad5b-d9cb-469f-a165-70867728950e)", "  0f8fad5b-d9cb-469f-a165-70867728950e\n",
    };
    // The first form is the yardstick. Its fields are checked one by one, because a parser that
    // read all six forms wrongly in the same way would still pass the loop of comparisons.
    const Guid expected = Guid::Parse(Str(forms[0]));
    EXPECT_EQ(expected._a, 0x0f8fad5b);
    // 0xd9cb is 55755, too large for a signed 16-bit field, so the field holds -9781. Without the
    // cast the int literal would compare unequal to it.
    EXPECT_EQ(expected._b, (int16_t)0xd9cb);
    EXPECT_EQ(expected._c, (int16_t)0x469f);
    EXPECT_EQ(expected._d, 0xa1);
    EXPECT_EQ(expected._k, 0x0e);
    for (const char* form : forms)
    {
        EXPECT_TRUE(Guid::Parse(Str(form)) == expected) << form;
        EXPECT_EQ(Guid::Parse(Str(form)).GetHashCode(), expected.GetHashCode()) << form;
    }
    EXPECT_EQ(Utf8(expected.ToString()), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_TRUE(Guid::Parse(Str("00000000-0000-0000-0000-000000000000")) == Guid::Empty);
    EXPECT_TRUE(Guid::Parse(Str("00000000-0000-0000-0000-000000000001")) != Guid::Empty);
}

TEST(Guid, MalformedTextsRaiseFormatErrors)
{
    const char* texts[] = {
        "",
        "0f8fad5b-d9cb-469f-a165-70867728950",     // one digit short
        "0f8fad5b-d9cb-469f-a165-70867728950e0",   // one too many
        "0f8fad5bd-9cb-469f-a165-70867728950e",    // dash misplaced
        "0f8fad5b-d9cb-469f-a165-70867728950g",    // not a digit
        "{0f8fad5b-d9cb-469f-a165-70867728950e",   // unclosed
        "{0f8fad5bd9cb469fa16570867728950e}",      // braces hold the dashed form only
        "0f8fad5b d9cb 469f a165 70867728950e",
    };
    for (const char* text : texts)
    {
        EXPECT_EQ(RaisedMessage<System::FormatException>([&] { Guid::Parse(Str(text)); }), "Unrecognized Guid format.") << text;
        // Starts from a real value, so the check for Empty below proves that a failed TryParse
        // overwrites its output instead of leaving it alone.
        Guid out = Guid::Parse(Str("0f8fad5b-d9cb-469f-a165-70867728950e"));
        EXPECT_FALSE(Guid::TryParse(Str(text), out)) << text;
        EXPECT_TRUE(out == Guid::Empty);
    }
    // A null text has its own exception, distinct from the format error that an empty one gives.
    Raised<System::ArgumentNullException>([] { Guid::Parse(Ref<System::String>()); });
}

TEST(Guid, NewGuidsAreRandomVersionFourAndDistinct)
{
    const Guid a = Guid::NewGuid();
    const Guid b = Guid::NewGuid();
    EXPECT_TRUE(a != b);
    for (const Guid& g : { a, b })
    {
        const std::string text = Utf8(g.ToString());
        ASSERT_EQ(text.size(), 36u);
        // Eight digits, a dash, four digits and a dash come first, so index 14 opens the third
        // group.
        EXPECT_EQ(text[14], '4') << text;                                    // the version digit
        // Index 19 opens the fourth group. Its top two bits are 10, which leaves 8, 9, a or b as
        // the hex digit.
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;  // the variant
        EXPECT_TRUE(Guid::Parse(g.ToString()) == g);
    }
}

}  // namespace guid_tests
