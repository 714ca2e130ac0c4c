// Rich-text markup: the tag scanner and the format changes a text's tags make.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Text/RichText.h"

namespace rich_text_tests
{

namespace
{
    // Tests the rich-text code in three layers. The scanners in RichText read tag names, values
    // and attributes at a cursor, pos, which moves past what they accept. ParseRichText turns a
    // whole text into opening and closing FormatChange records, reached here through Parse, and
    // ApplyFormatChange replays those records on a stack of formats. U makes one UTF-16 unit of
    // each byte of a literal, so the expected offsets can be counted straight off the test
    // strings.
    std::u16string U(const char* text)
    {
        std::u16string out;
        // The step through unsigned char keeps a byte above 127 from being sign-extended to a unit
        // such as 0xFFE9.
        for (const char* p = text; *p != 0; ++p)
            out.push_back((char16_t)(unsigned char)*p);
        return out;
    }

    dynamic_array<FormatChange> Parse(const char* text)
    {
        // A named local, because the parser reads through a raw pointer that has to stay valid for
        // the whole call.
        const std::u16string u = U(text);
        dynamic_array<FormatChange> changes(kMemFont);
        ParseRichText(u.data(), (int)u.size(), changes);
        return changes;
    }

    struct TagNameCase
    {
        const char* text;
        int index;  // -1: no tag
        bool closing;
        int end;  // pos after a match
    };
}

// Adds no state; TEST_P needs a fixture of its own so that each table row runs and reports as a
// separate test.
class RichTextTagName : public ::testing::TestWithParam<TagNameCase>
{
};

TEST_P(RichTextTagName, RecognisesTheTableNames)
{
    const std::u16string u = U(GetParam().text);
    int pos = 0;
    // Starts as true, so an opening tag passes only if the scanner really writes false.
    bool closing = true;
    EXPECT_EQ(RichText::ParseTagName(u.data(), (int)u.size(), pos, closing), GetParam().index) << GetParam().text;
    // Without a match the table's closing and end mean nothing; what counts then is that pos has
    // not moved.
    if (GetParam().index >= 0)
    {
        EXPECT_EQ(closing, GetParam().closing);
        EXPECT_EQ(pos, GetParam().end);
    }
    else
        EXPECT_EQ(pos, 0) << "pos unchanged";
}

// The end is the unit right after the name: the ">" at 2 in "<b>", the "=" at 6 in "<color=red>",
// the space at 5 in "<quad size=2>". Case is ignored. A space is accepted after quad but not after
// b, and a closing tag may not carry a value.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTagName,
    ::testing::Values(TagNameCase{"<b>", 0, false, 2}, TagNameCase{"<B>", 0, false, 2}, TagNameCase{"</I>", 1, true, 3},
                      TagNameCase{"<color=red>", 2, false, 6}, TagNameCase{"</color=red>", -1, false, 0},
                      TagNameCase{"<quad size=2>", 5, false, 5}, TagNameCase{"<b x>", -1, false, 0},
                      TagNameCase{"<bold>", -1, false, 0}, TagNameCase{"<", -1, false, 0}, TagNameCase{"<b", -1, false, 0},
                      TagNameCase{"<height>", 9, false, 7}, TagNameCase{"x<b>", -1, false, 0}));

TEST(RichTextScanner, ValuesLoseMatchingQuotesOnlyWhenLongerThanTwo)
{
    struct Case
    {
        const char* text;
        bool stopAtSpace;
        const char* value;
        int end;
    };
    // In the first row "=" is unit 0, the quotes are units 1 and 5, and reading stops at the ">"
    // at 6. Unequal quotes stay in the value, as does a bare pair. Without a leading "=" the value
    // is empty and pos stays put; without ">" reading ends with the text.
    const Case cases[] = {
        {"=\"red\">", false, "red", 6}, {"='#fff'>", false, "#fff", 7}, {"=\"\">", false, "\"\"", 3},
        {"=\"red'>", false, "\"red'", 6}, {"=a b>", false, "a b", 4}, {"=a b>", true, "a", 2},
        {"=abc", false, "abc", 4}, {"abc", false, "", 0},
    };
    for (const Case& c : cases)
    {
        const std::u16string u = U(c.text);
        int pos = 0;
        EXPECT_EQ(std::string(RichText::ParseValue(u.data(), (int)u.size(), pos, c.stopAtSpace).c_str()), c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
    // Units beyond one byte keep their low byte.
    const std::u16string wide = u"=\u4E41>";
    int pos = 0;
    // The low byte of 0x4E41 is 0x41, which is "A".
    EXPECT_EQ(std::string(RichText::ParseValue(wide.data(), (int)wide.size(), pos, false).c_str()), "A");

    // The names begin at units 0, 8 and 12. The last one, bold, is not an attribute, so it gives
    // -1 and leaves pos at 12.
    const std::u16string attributes = U("width=1 x=2 bold=3");
    pos = 0;
    EXPECT_EQ(RichText::ParseAttributeName(attributes.data(), (int)attributes.size(), pos), RichText::kWidth);
    EXPECT_EQ(pos, 5);
    pos = 8;
    EXPECT_EQ(RichText::ParseAttributeName(attributes.data(), (int)attributes.size(), pos), RichText::kX);
    pos = 12;
    EXPECT_EQ(RichText::ParseAttributeName(attributes.data(), (int)attributes.size(), pos), -1);
    EXPECT_EQ(pos, 12);
}

TEST(RichTextScanner, ValidatesNesting)
{
    // The bit 0x8000 marks a closing tag and the low bits say which tag: 0x8002 closes 2. Tags
    // must close in the reverse of the order they opened in.
    const int32_t balanced[] = {1, 2, 0x8002, 0x8001};
    const int32_t crossed[] = {1, 2, 0x8001, 0x8002};
    const int32_t unopened[] = {0x8001};
    const int32_t unclosed[] = {1};
    EXPECT_TRUE(RichText::ValidateTags(balanced, 4));
    EXPECT_FALSE(RichText::ValidateTags(crossed, 4));
    EXPECT_FALSE(RichText::ValidateTags(unopened, 1));
    EXPECT_FALSE(RichText::ValidateTags(unclosed, 1));
    // A count of 0 is balanced, and the null pointer is acceptable with it.
    EXPECT_TRUE(RichText::ValidateTags(nullptr, 0));
}

TEST(RichTextMarkup, ParsesEveryTagKind)
{
    // The count includes the closing record, so one tag pair makes 2. Fields that a tag does not
    // set are expected at 0, and the colour at white.
    struct Case
    {
        const char* text;
        int count;
        int start, length, flags;  // of the first change
        int size, material;
        ColorRGBA32 color;
    };
    const ColorRGBA32 white(255, 255, 255, 255), red(255, 0, 0, 255);
    // The length covers the whole opening tag with its brackets: 13 units for <color="red">. Bad
    // values do not reject a tag: an unknown colour gives white, a size without digits gives 0,
    // trailing letters are ignored and an overflowing size is held at the int32 limit. An
    // unbalanced or unknown tag leaves the text without any change.
    const Case cases[] = {
        {"<B>a</b>", 2, 0, 3, FormatChange::kBold, 0, 0, white},
        {"<i>a</i>", 2, 0, 3, FormatChange::kItalic, 0, 0, white},
        {"<color=\"red\">A</color>B", 2, 0, 13, FormatChange::kColor, 0, 0, red},
        {"<color=nonsense>A</color>", 2, 0, 16, FormatChange::kColor, 0, 0, white},
        {"<size=abc>A</size>", 2, 0, 10, FormatChange::kSize, 0, 0, white},
        {"<size=12px>A</size>", 2, 0, 11, FormatChange::kSize, 12, 0, white},
        {"<size=99999999999>A</size>", 2, 0, 18, FormatChange::kSize, INT32_MAX, 0, white},
        {"<size=-99999999999>A</size>", 2, 0, 19, FormatChange::kSize, INT32_MIN, 0, white},
        {"<material=3>A</material>", 2, 0, 12, FormatChange::kMaterial, 0, 3, white},
        // A value after b= stays in the text: the change covers "<b=" only.
        {"<b=1>A</b>", 2, 0, 3, FormatChange::kBold, 0, 0, white},
        // No ">": the tag reaches the end of the text (its last unit included).
        {"x<b>y</b", 0, 0, 0, 0, 0, 0, white},
        {"a<b", 0, 0, 0, 0, 0, 0, white},
        {"<b><i>a</b></i>", 0, 0, 0, 0, 0, 0, white},
        {"<x>a</x>", 0, 0, 0, 0, 0, 0, white},
        {"</b>", 0, 0, 0, 0, 0, 0, white},
        {"<b >a</b>", 0, 0, 0, 0, 0, 0, white},
        {"a < b > c", 0, 0, 0, 0, 0, 0, white},
    };
    for (const Case& c : cases)
    {
        const dynamic_array<FormatChange> changes = Parse(c.text);
        ASSERT_EQ((int)changes.size(), c.count) << c.text;
        // An empty list has no first record to compare.
        if (c.count == 0)
            continue;
        EXPECT_EQ(changes[0].start, c.start) << c.text;
        EXPECT_EQ(changes[0].length, c.length) << c.text;
        EXPECT_EQ(changes[0].flags, c.flags) << c.text;
        EXPECT_EQ(changes[0].size, c.size) << c.text;
        EXPECT_EQ(changes[0].material, c.material) << c.text;
        EXPECT_EQ(changes[0].color, c.color) << c.text;
        // With two records the last one is the closing one, and it repeats the opening flags plus
        // kClosing.
        EXPECT_EQ(changes.back().flags, c.flags | FormatChange::kClosing) << c.text;
    }
}

TEST(RichTextMarkup, AnUnclosedTagHidesToTheEnd)
{
    // Balanced by a later closing tag, the opening one without ">" runs to the end.
    const dynamic_array<FormatChange> changes = Parse("<color=red");
    EXPECT_TRUE(changes.empty()) << "one opening tag alone does not balance";
    // The empty result does not show where reading stopped, so the scanners are run by hand on the
    // same text.
    const std::u16string u = U("<color=red");
    int pos = 0;
    bool closing = false;
    pos = 0;
    EXPECT_EQ(RichText::ParseTagName(u.data(), (int)u.size(), pos, closing), RichText::kColor);
    // The name leaves pos at the "=" at 6, and the value then runs to the end at 10. Only pos
    // matters, so the value is dropped.
    RichText::ParseValue(u.data(), (int)u.size(), pos, false);
    EXPECT_EQ(pos, (int)u.size()) << "reading stops at the end of the text";
}

TEST(RichTextMarkup, AQuadIsOneChangeAndAnEmptyClosingRecord)
{
    const dynamic_array<FormatChange> changes = Parse("ab<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>cd");
    ASSERT_EQ(changes.size(), 2u);
    const FormatChange& quad = changes[0];
    EXPECT_EQ(quad.start, 2);
    // Counted from the "<" at 2 through the ">", both included.
    EXPECT_EQ(quad.length, 56);
    // A size or material in the tag sets its flag; the four rect attributes only fill the rect.
    EXPECT_EQ(quad.flags, FormatChange::kQuad | FormatChange::kSize | FormatChange::kMaterial);
    EXPECT_EQ(quad.material, 1);
    EXPECT_EQ(quad.size, 20);
    EXPECT_EQ(quad.quad, Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    EXPECT_EQ(changes[1].flags, quad.flags | FormatChange::kClosing);
    // The text has no closing quad tag, so this record hides nothing. It is there so that the
    // quad, like other tags, comes as an opening and closing pair.
    EXPECT_EQ(changes[1].length, 0);
    EXPECT_EQ(changes[1].start, 2);

    // Without ">" the quad ends with the text, not one past it.
    const dynamic_array<FormatChange> unended = Parse("ab<quad size=2");
    ASSERT_EQ(unended.size(), 2u);
    EXPECT_EQ(unended[0].start, 2);
    // The text has 14 units and the tag starts at 2, so 12 remain.
    EXPECT_EQ(unended[0].length, 12);

    // The unknown word is skipped and reading goes on to y. Rect attributes left out default to 0
    // for the position and 1 for the size.
    const dynamic_array<FormatChange> coloured = Parse("<quad color=#00ff00 junk y=0.25>");
    ASSERT_EQ(coloured.size(), 2u);
    EXPECT_EQ(coloured[0].flags, FormatChange::kQuad | FormatChange::kColor);
    EXPECT_EQ(coloured[0].color, ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(coloured[0].quad, Rectf(0.0f, 0.25f, 1.0f, 1.0f));
}

TEST(RichTextMarkup, TheFormatStackPushesAndPops)
{
    dynamic_array<FormatStackEntry> stack(kMemFont);
    // The base format, which the closing changes must never remove.
    FormatStackEntry bottom;
    bottom.size = 16;
    bottom.style = 0;
    stack.push_back(bottom);
    const dynamic_array<FormatChange> changes = Parse("<b><color=red><size=30><material=2>x</material></size></color></b>");
    ASSERT_EQ(changes.size(), 8u);
    // The changes come in text order, so the first four open and the last four close.
    for (int i = 0; i < 4; ++i)
        ApplyFormatChange(stack, changes[i]);
    // Each opening change adds one entry on top of the base, and the top one combines all four
    // formats.
    ASSERT_EQ(stack.size(), 5u);
    EXPECT_EQ(stack.back().style, 1u);
    EXPECT_EQ(stack.back().color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(stack.back().size, 30);
    EXPECT_EQ(stack.back().material, 2);
    EXPECT_EQ(stack[2].size, 16) << "a colour change keeps the size below it";
    // Each closing change removes one entry, which takes the stack from 5 back to 1.
    for (int i = 4; i < 8; ++i)
        ApplyFormatChange(stack, changes[i]);
    ASSERT_EQ(stack.size(), 1u);
    // One closing change too many, to try the stack at its lower limit.
    ApplyFormatChange(stack, changes[7]);
    EXPECT_EQ(stack.size(), 1u) << "the bottom entry stays";
    EXPECT_EQ(stack[0].size, 16);
}

}  // namespace rich_text_tests
