/*
 * Checks the free helper functions that format, parse, compare, split and hex-encode text,
 * together with the word-wise bit set and file time helpers. Results that are engine strings
 * mostly pass through Str or Strs first, so that they are compared and printed as standard
 * strings. Groups with many inputs run over a local table and add the input to the failure
 * message. No test leaves state behind for another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/BitSetUtility.h"
#include "Runtime/Core/Utilities/FileTime.h"
#include "Runtime/Core/Utilities/SplitString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace text_utilities_tests
{

namespace
{
    // Built from the size and not up to the terminator, so a wrong length or a stray zero byte
    // shows up in the comparison.
    std::string Str(const core::string& s) { return std::string(s.c_str(), s.size()); }

    std::vector<std::string> Strs(const std::vector<core::string>& list)
    {
        std::vector<std::string> out;
        for (const core::string& s : list)
            out.push_back(Str(s));
        return out;
    }
}

TEST(TextFormat, FormatsAndCutsLongOutputAt10239Characters)
{
    EXPECT_EQ(Str(Format("%s-%d", "x", 42)), "x-42");
    EXPECT_EQ(Str(Format("%s", "")), "");

    const std::string longText(20000, 'q');
    const core::string cut = Format("%s", longText.c_str());
    EXPECT_EQ(cut.size(), 10239u);
    EXPECT_EQ(Str(cut), longText.substr(0, 10239));

    const std::string exact(10239, 'e');
    EXPECT_EQ(Format("%s", exact.c_str()).size(), 10239u);
    // The formatted text would be 10240 characters, one over the limit, so the '!' is dropped.
    EXPECT_EQ(Format("%s!", exact.c_str()).size(), 10239u);
}

TEST(TextFormat, FormatPrintfIsBounded)
{
    char buffer[6];
    // The buffer takes five digits and the terminator, yet the result is 7, the full length. A
    // result not below the buffer size therefore tells the caller that text was cut.
    EXPECT_EQ(FormatPrintf(buffer, sizeof(buffer), "%d", 1234567), 7);
    EXPECT_STREQ(buffer, "12345");
}

TEST(TextNumbers, NumbersToText)
{
    // Written as a subtraction because 2147483648 does not fit an int. The smallest value has no
    // positive counterpart, so a conversion that simply negated it would overflow.
    EXPECT_EQ(Str(IntToString(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(Str(UnsignedIntToString(4294967295u)), "4294967295");
    EXPECT_EQ(Str(Int64ToString(-9223372036854775807ll - 1)), "-9223372036854775808");
    EXPECT_EQ(Str(UInt64ToString(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(Str(DoubleToString(1.5)), "1.500000");
}

TEST(TextNumbers, TextToIntegers)
{
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt("+7"), 7);
    EXPECT_EQ(StringToInt("x1"), 0);
    // Beyond 32 bits, so the result must be carried in a 64-bit type.
    EXPECT_EQ(StringToInt("9000000000"), 9000000000ll);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(StringToUInt64("12z"), 12u);
}

TEST(TextNumbers, StringToFloat)
{
    struct Case
    {
        const char* text;
        float value;
        // How many characters were read as the number, counting the sign and the dot.
        int consumed;
    };
    // Exponents are not read: "3.5e2" gives 3.5 and stops after 3 characters. Leading blanks are
    // not skipped either, unlike in StringToInt, so " 1" reads nothing and gives 0.
    const Case cases[] = {
        { "-1.5", -1.5f, 4 },  { "2.", 2.0f, 2 },      { "x1", 0.0f, 0 },   { "+0.25x", 0.25f, 5 },
        { "12", 12.0f, 2 },    { "3.5e2", 3.5f, 3 },   { " 1", 0.0f, 0 },   { ".5", 0.5f, 2 },
        { "", 0.0f, 0 },
    };
    for (const Case& c : cases)
    {
        // Starts at a value no row expects, so a call that never writes the count is noticed even
        // where 0 is right.
        int consumed = -1;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(StringToFloat("7.75", nullptr), 7.75f);
    // Accumulated in double precision, then rounded once.
    EXPECT_EQ(StringToFloat("0.1"), 0.1f);
}

TEST(TextNumbers, FormatBytes)
{
    struct Case
    {
        int64_t size;
        const char* text;
    };
    // The unit changes at half of the next one: 512 bytes is already 0.5 KB. 524287 / 1024 is just
    // under 512 and rounds to "512.0 KB", while one byte more gives "0.5 MB". GB shows two
    // decimals, and negative sizes have no figure.
    const Case cases[] = {
        { -1, "Unknown" },          { 0, "0 B" },                 { 511, "511 B" },
        { 512, "0.5 KB" },          { 524287, "512.0 KB" },       { 524288, "0.5 MB" },
        { 268435456, "256.0 MB" },  { 536870911, "512.0 MB" },    { 536870912, "0.50 GB" },
        { 5368709120ll, "5.00 GB" }, { -9223372036854775807ll, "Unknown" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(FormatBytes(c.size)), c.text) << c.size;
}

TEST(TextCompare, ComparisonsAnswerTheByteDifference)
{
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_EQ(StrCmp("abd", "abc"), 1);
    // The terminator takes part as a zero byte, so the answer is 0 - 'c', or -99.
    EXPECT_EQ(StrCmp("ab", "abc"), -'c');
    EXPECT_GT(StrCmp("\xE9", "a"), 0);  // bytes compare unsigned
    EXPECT_EQ(StrICmp("HeLLo", "hello"), 0);
    EXPECT_EQ(StrICmp("a", "B"), 'a' - 'b');
    // These two differ by 0x20, just like the two cases of a letter, so folding by that bit alone
    // would make them equal.
    EXPECT_NE(StrICmp("[", "{"), 0);  // only letters fold
    EXPECT_EQ(StrNICmp("ABCx", "abcy", 3), 0);
    EXPECT_NE(StrNICmp("ABCx", "abcy", 4), 0);
    // The count exceeds both texts; the comparison ends at their terminators.
    EXPECT_EQ(StrNICmp("ab", "AB", 10), 0);
}

TEST(TextCompare, PrefixesAndSuffixes)
{
    EXPECT_TRUE(BeginsWith("Assets/x", "Assets"));
    EXPECT_FALSE(BeginsWith("Ass", "Assets"));
    EXPECT_TRUE(BeginsWith("x", ""));
    EXPECT_TRUE(BeginsWithCaseInsensitive("ASSETS/x", "assets"));
    EXPECT_FALSE(BeginsWith("ASSETS/x", "assets"));

    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    // The suffix is longer than the text, so comparing from 3 - 4 would start before it; the
    // lengths must be checked first.
    EXPECT_FALSE(EndsWith("png", 3, ".png", 4));
    EXPECT_FALSE(EndsWith("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.PNG", 8, ".png", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive("png", 3, ".png", 4));
}

TEST(TextCompare, HasURLScheme)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // A scheme is one or more letters followed directly by "://". The digit in "h2", the single
    // slash, the empty scheme and the leading blank each break that.
    const Case cases[] = {
        { "http://x", true },  { "HTTPS://", true }, { "file:///a", true }, { "h2://x", false },
        { "http:/x", false },  { "://x", false },    { "http", false },     { "", false },
        { "c:\\dir", false },  { " http://x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasURLScheme(c.text), c.expected) << c.text;
}

TEST(TextBuild, ConcatAppendJoinTrim)
{
    EXPECT_EQ(Str(Concat("ab", "cd")), "abcd");
    EXPECT_EQ(Str(Append(core::string("ab"), "")), "ab");
    EXPECT_EQ(Str(Append(core::string("a long text over fifteen"), "!")), "a long text over fifteen!");

    // The separator appears only between two non-empty sides.
    EXPECT_EQ(Str(JoinWithSeparator("", "-", "x")), "x");
    EXPECT_EQ(Str(JoinWithSeparator("x", "-", "")), "x");
    EXPECT_EQ(Str(JoinWithSeparator("a", ", ", "b")), "a, b");
    EXPECT_EQ(Str(JoinWithSeparator("", "-", "")), "");

    EXPECT_EQ(Str(Trim("  \tab c \n", " \t\n")), "ab c");
    EXPECT_EQ(Str(Trim("xxxx", "x")), "");
    EXPECT_EQ(Str(Trim("", "x")), "");
    EXPECT_EQ(Str(Trim("abc", "")), "abc");
}

TEST(TextSplit, SplitSkipsEmptyPiecesAndHonoursMaxParts)
{
    struct Case
    {
        const char* text;
        // Zero or less means no limit; otherwise the last piece takes the rest of the text
        // unsplit.
        int maxParts;
        std::vector<std::string> pieces;
    };
    // With a limit of 2, "a,,b" gives "a" and then all that follows its separator, ",b". Skipped
    // empty pieces do not use up the limit, so ",a,b,c" still gives "a" and "b,c".
    const Case cases[] = {
        { "a,,b", 0, { "a", "b" } },
        { "a,,b", 2, { "a", ",b" } },
        { "a,,b", 1, { "a,,b" } },
        { "a,,b", -3, { "a", "b" } },
        { ",a,b,c,", 0, { "a", "b", "c" } },
        { ",a,b,c", 2, { "a", "b,c" } },
        { "a,b,c", 3, { "a", "b", "c" } },
        { "a,b,c", 10, { "a", "b", "c" } },
        { "a,", 2, { "a" } },
        { ",,,", 0, {} },
        { "", 0, {} },
    };
    for (const Case& c : cases)
    {
        std::vector<core::string> out;
        Split(c.text, ',', out, c.maxParts);
        EXPECT_EQ(Strs(out), c.pieces) << c.text << " maxParts " << c.maxParts;
    }

    // Split adds to the list it is given and does not clear it.
    std::vector<core::string> appended;
    appended.push_back("keep");
    Split("x y", ' ', appended);
    EXPECT_EQ(Strs(appended), (std::vector<std::string>{ "keep", "x", "y" }));
}

TEST(TextSplit, FindSeparatedPathComponents)
{
    const char path[] = "//a/bc//d/";
    EXPECT_EQ(Strs(FindSeparatedPathComponents(path, strlen(path), '/')), (std::vector<std::string>{ "a", "bc", "d" }));
    // Only the given length counts.
    EXPECT_EQ(Strs(FindSeparatedPathComponents(path, 5, '/')), (std::vector<std::string>{ "a", "b" }));
    EXPECT_TRUE(FindSeparatedPathComponents("", 0, '/').empty());
}

TEST(TextHex, BytesToHexAndBack)
{
    const uint8_t bytes[] = { 0x00, 0x0F, 0xA5, 0xFF, 0x10 };
    char hex[11];
    // The eleventh byte is a guard: ten digits are due, and anything written after them would
    // replace its '#'.
    memset(hex, '#', sizeof(hex));
    BytesToHex(bytes, sizeof(bytes), hex);
    EXPECT_EQ(std::string(hex, 10), "000fa5ff10");
    EXPECT_EQ(hex[10], '#');  // no terminator

    uint8_t decoded[4] = {};
    HexToBytes("a5FFc3D4", 4, decoded);
    EXPECT_EQ(decoded[0], 0xA5);
    EXPECT_EQ(decoded[1], 0xFF);
    EXPECT_EQ(decoded[2], 0xC3);
    EXPECT_EQ(decoded[3], 0xD4);

    uint8_t roundTrip[5] = {};
    // The digits have no terminator, so the byte count alone bounds the reading.
    HexToBytes(hex, 5, roundTrip);
    EXPECT_EQ(memcmp(roundTrip, bytes, 5), 0);
}

TEST(BitSetWords, WordHelpers)
{
    EXPECT_EQ(BitSetWordCount(0), 0u);
    EXPECT_EQ(BitSetWordCount(1), 1u);
    EXPECT_EQ(BitSetWordCount(32), 1u);
    EXPECT_EQ(BitSetWordCount(33), 2u);

    uint32_t words[3] = { 0xFFFFFFFF, 0xFFFFFFFF, 0xABCD };
    // The helpers work on whole words: 40 bits round up to two words, and the second is cleared
    // entirely, not just its low 8 bits.
    BitSetClear(words, 40);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0xABCDu);  // past the 40 bits

    const uint32_t source[2] = { 0x0F0F0F0F, 0x1 };
    uint32_t destination[3] = { 0xFFFFFFFF, 0x3, 0x77 };
    // Clears in the destination the bits set in the source: 0x3 without 0x1 leaves 0x2.
    BitSetAndNot(source, 64, destination);
    EXPECT_EQ(destination[0], 0xF0F0F0F0u);
    EXPECT_EQ(destination[1], 0x2u);
    EXPECT_EQ(destination[2], 0x77u);

    BitSetCopy(source, 33, destination);
    EXPECT_EQ(destination[0], source[0]);
    EXPECT_EQ(destination[1], source[1]);
    EXPECT_EQ(destination[2], 0x77u);
}

TEST(FileTimeRecord, SplitsA48BitSecondsValue)
{
    const FileTime t = FileTimeFromSeconds(0x0000ABCD12345678ull);
    // The upper 16 of the 48 bits. Their top bit is set, so in a signed field they would read as
    // negative; the cast makes the comparison hold either way.
    EXPECT_EQ(static_cast<uint16_t>(t.high), 0xABCDu);
    EXPECT_EQ(t.zero, 0);
    EXPECT_EQ(t.low, 0x12345678u);

    FileTime cleared = FileTimeFromSeconds(0xFFFFFFFFFFFFull);
    ClearFileTime(cleared);
    EXPECT_EQ(cleared.high, 0);
    EXPECT_EQ(cleared.zero, 0);
    EXPECT_EQ(cleared.low, 0u);
}

}  // namespace text_utilities_tests
