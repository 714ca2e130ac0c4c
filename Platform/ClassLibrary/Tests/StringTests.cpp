// String operations of the class library: splitting, searching, trimming, padding, case,
// comparison, joining and cutting.
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace string_tests
{

using namespace text_test;
using System::StringComparison;
using System::StringSplitOptions;

namespace
{
    using StringList = std::vector<std::string>;
}

// [SECTION] Split
struct SplitCase
{
    // Shown by PrintTo when a case fails. It cannot serve as the test's own name, because it holds
    // spaces and punctuation.
    const char* name;
    std::u16string text;
    std::u16string separators;  // empty: none given (white space)
    // The most parts allowed; once the last one is reached, the rest of the text goes into it
    // unsplit.
    int32_t count;
    StringSplitOptions options;
    StringList parts;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// SplitCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class StringSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StringSplit, MakesTheParts)
{
    const SplitCase& c = GetParam();
    // An empty separator field is passed as a null array, not as an array of length 0, so these
    // cases cover the null form.
    Ref<quorax::Array<char16_t>> separators = c.separators.empty() ? nullptr : Chars(c.separators);
    EXPECT_EQ(Parts(S(c.text)->Split(separators, c.count, c.options)), c.parts);
}

// The largest int32_t, a cap that no case reaches, so the whole text is split.
constexpr int32_t kAll = 0x7FFFFFFF;
// The naming function uses the index because GoogleTest accepts only letters, digits and
// underscores in names, so inserting a row renumbers those after it. In the last row "a" is taken,
// the empties before "b" are skipped, and the second and final part takes "b,,c" whole, inner
// empties included.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringSplit,
    ::testing::Values(
        SplitCase{ "empty parts are kept", u"a,,b,", u",", kAll, StringSplitOptions::None, { "a", "", "b", "" } },
        SplitCase{ "leading separator", u",a", u",", kAll, StringSplitOptions::None, { "", "a" } },
        SplitCase{ "no separator found", u"abc", u",", kAll, StringSplitOptions::None, { "abc" } },
        SplitCase{ "empty text", u"", u",", kAll, StringSplitOptions::None, { "" } },
        SplitCase{ "empty text without empties", u"", u",", kAll, StringSplitOptions::RemoveEmptyEntries, {} },
        SplitCase{ "removing empties", u",a,,b,", u",", kAll, StringSplitOptions::RemoveEmptyEntries, { "a", "b" } },
        SplitCase{ "only separators", u",,,", u",", kAll, StringSplitOptions::RemoveEmptyEntries, {} },
        SplitCase{ "several separator characters", u"a;b,c", u",;", kAll, StringSplitOptions::None, { "a", "b", "c" } },
        SplitCase{ "no separators: white space", u"a b\tc\nd", u"", kAll, StringSplitOptions::None, { "a", "b", "c", "d" } },
        SplitCase{ "count caps the parts", u"a,b,c,d", u",", 2, StringSplitOptions::None, { "a", "b,c,d" } },
        SplitCase{ "count 1 is the whole text", u"a,b", u",", 1, StringSplitOptions::None, { "a,b" } },
        SplitCase{ "count 0 is nothing", u"a,b", u",", 0, StringSplitOptions::None, {} },
        SplitCase{ "capped rest without leading empties", u"a,,,b,,c", u",", 2, StringSplitOptions::RemoveEmptyEntries,
                   { "a", "b,,c" } }),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return "case" + std::to_string(info.index); });

TEST(StringSplitStrings, MatchesTheFirstListedSeparatorAtEachPosition)
{
    // The single "<" in "b<c" is no separator: a string separator must match in full.
    EXPECT_EQ(Parts(S(u"a<>b<c>>d")->Split(Strings({ u"<>", u">>" }), StringSplitOptions::None)), (StringList{ "a", "b<c", "d" }));
    // "ab" listed first wins over "a" at the same position.
    EXPECT_EQ(Parts(S(u"xaby")->Split(Strings({ u"ab", u"a" }), StringSplitOptions::None)), (StringList{ "x", "y" }));
    // "----" is two separators with an empty part between them, and the option drops that part.
    EXPECT_EQ(Parts(S(u"1--2----3")->Split(Strings({ u"--" }), StringSplitOptions::RemoveEmptyEntries)), (StringList{ "1", "2", "3" }));
    // A null separator array means white space here too, as in the character form.
    EXPECT_EQ(Parts(S(u"a b")->Split(Ref<quorax::Array<Ref<System::String>>>(), StringSplitOptions::None)), (StringList{ "a", "b" }));
}

TEST(StringSplitStrings, RejectsBadArguments)
{
    Raised<System::ArgumentOutOfRangeException>([] { S(u"a")->Split(Chars(u","), -1); });
    // 7 is outside the defined options and is rejected, not read as a set of flags.
    Raised<System::ArgumentException>([] { S(u"a")->Split(Chars(u","), (StringSplitOptions)7); });
}

TEST(StringSplitStrings, OneCharacterForm)
{
    // The "=" at the end leaves an empty last part, which is kept when no option is given.
    EXPECT_EQ(Parts(S(u"k=v=")->Split(u'=')), (StringList{ "k", "v", "" }));
    EXPECT_EQ(Parts(S(u"=k==v")->Split(u'=', StringSplitOptions::RemoveEmptyEntries)), (StringList{ "k", "v" }));
}

// [SECTION] Searching
TEST(StringSearch, IndexOfCharacterWithinARange)
{
    Ref<System::String> s = S(u"abcabc");
    EXPECT_EQ(s->IndexOf(u'c'), 2);
    EXPECT_EQ(s->IndexOf(u'c', 3), 5);
    // The arguments are start and count: units 3 and 4 are "ab", so the "c" at 5 is just outside.
    EXPECT_EQ(s->IndexOf(u'c', 3, 2), -1);
    EXPECT_EQ(s->IndexOf(u'a', 6), -1);  // the end is a valid start
    EXPECT_EQ(s->LastIndexOf(u'a'), 3);
    // The backward search begins at index 2 and moves toward the front, so the "a" at 3 is not
    // seen.
    EXPECT_EQ(s->LastIndexOf(u'a', 2), 0);
    // The count runs backward from the start: indices 4 and 3 hold "b" and "a", and the "c" at 2
    // is left out.
    EXPECT_EQ(s->LastIndexOf(u'c', 4, 2), -1);
    Raised<System::ArgumentOutOfRangeException>([&] { s->IndexOf(u'a', 7); });
    // 2 + 5 is 7, one more than the length of 6.
    Raised<System::ArgumentOutOfRangeException>([&] { s->IndexOf(u'a', 2, 5); });
    // A backward start must name an existing unit, so 6 is refused here although IndexOf accepts
    // it.
    Raised<System::ArgumentOutOfRangeException>([&] { s->LastIndexOf(u'a', 6); });
    // Empty text has no valid start index, yet the form without one answers -1 instead of raising.
    EXPECT_EQ(S(u"")->LastIndexOf(u'a'), -1);
}

TEST(StringSearch, IndexOfText)
{
    Ref<System::String> s = S(u"Hello hello");
    // Without a comparison argument the search is case-sensitive, so the "Hello" at 0 is passed
    // over.
    EXPECT_EQ(s->IndexOf(S(u"hello")), 6);
    EXPECT_EQ(s->IndexOf(S(u"HELLO"), StringComparison::OrdinalIgnoreCase), 0);
    // Starting at 1 skips the match at 0, and the next one is at 6.
    EXPECT_EQ(s->IndexOf(S(u"HELLO"), 1, StringComparison::InvariantCultureIgnoreCase), 6);
    EXPECT_EQ(s->IndexOf(S(u"lo"), 4, 4), -1);  // "o he" holds no "lo"
    // Empty text matches wherever the search starts: at 0 here, at 5 in the next check.
    EXPECT_EQ(s->IndexOf(S(u"")), 0);
    EXPECT_EQ(s->IndexOf(S(u""), 5), 5);
    EXPECT_EQ(s->IndexOf(S(u"hello!")), -1);
    EXPECT_EQ(s->LastIndexOf(S(u"l")), 9);
    EXPECT_EQ(s->LastIndexOf(S(u"lo"), 4), 3);   // a match must end at or before the start index
    // "llo" occupies 2 to 4 and so ends after the start index 3, which rules the match out.
    EXPECT_EQ(s->LastIndexOf(S(u"llo"), 3), -1);
    EXPECT_EQ(s->LastIndexOf(S(u"HE"), StringComparison::OrdinalIgnoreCase), 6);
    EXPECT_TRUE(s->Contains(S(u"o h")));
    // Contains has no comparison argument here and respects case.
    EXPECT_FALSE(s->Contains(S(u"O H")));
    Raised<System::ArgumentNullException>([&] { s->IndexOf(Ref<System::String>()); });
    Raised<System::ArgumentNullException>([&] { s->Contains(Ref<System::String>()); });
}

TEST(StringSearch, IndexOfAny)
{
    Ref<System::String> s = S(u"key=value;x");
    // The position in the text decides, not the order of the set: "=" at 3 is found before ";" at
    // 9 although ";" is listed first.
    EXPECT_EQ(s->IndexOfAny(Chars(u";=")), 3);
    EXPECT_EQ(s->IndexOfAny(Chars(u";="), 4), 9);
    EXPECT_EQ(s->LastIndexOfAny(Chars(u";=")), 9);
    // Going backward from 8 leaves out the ";" at 9, so the "=" at 3 is the answer.
    EXPECT_EQ(s->LastIndexOfAny(Chars(u";="), 8), 3);
    EXPECT_EQ(s->IndexOfAny(Chars(u"#")), -1);
}

TEST(StringSearch, PrefixAndSuffixTests)
{
    Ref<System::String> s = S(u"Assets/Bundle.unity3d");
    EXPECT_TRUE(s->StartsWith(S(u"Assets/")));
    EXPECT_FALSE(s->StartsWith(S(u"assets/")));
    EXPECT_TRUE(s->StartsWith(S(u"assets/"), StringComparison::OrdinalIgnoreCase));
    EXPECT_TRUE(s->EndsWith(S(u".UNITY3D"), StringComparison::CurrentCultureIgnoreCase));
    EXPECT_FALSE(s->EndsWith(S(u"x.unity3d")));
    // Empty text is a prefix of any string, whereas the null prefix below raises.
    EXPECT_TRUE(s->StartsWith(S(u"")));
    // A suffix longer than the text must answer false without reading in front of the first unit.
    EXPECT_FALSE(S(u"ab")->EndsWith(S(u"xab")));
    Raised<System::ArgumentNullException>([&] { s->StartsWith(Ref<System::String>()); });
}

// [SECTION] Comparison
TEST(StringCompare, OrdinalComparesUnits)
{
    // By unit value "B" (0x42) comes before "a" (0x61), the opposite of the culture order tested
    // below.
    EXPECT_LT(System::String::CompareOrdinal(S(u"B"), S(u"a")), 0);
    // When one text is a prefix of the other, the shorter one sorts first.
    EXPECT_GT(System::String::CompareOrdinal(S(u"ab"), S(u"a")), 0);
    EXPECT_EQ(System::String::CompareOrdinal(S(u"ab"), S(u"ab")), 0);
    EXPECT_EQ(System::String::Compare(S(u"STRASSE"), S(u"strasse"), StringComparison::OrdinalIgnoreCase), 0);
    // Compares two units from each start: "ab" from index 1 of "xaby" against "ac".
    EXPECT_LT(System::String::CompareOrdinal(S(u"xaby"), 1, S(u"ac"), 0, 2), 0);
}

TEST(StringCompare, InvariantCultureIgnoresCaseFirstThenPutsLowerFirst)
{
    EXPECT_LT(System::String::Compare(S(u"a"), S(u"B")), 0);  // ordinal would say B < a
    // The letters are equal, so case breaks the tie and the lower-case form comes first.
    EXPECT_LT(System::String::Compare(S(u"a"), S(u"A")), 0);
    EXPECT_GT(System::String::Compare(S(u"Ab"), S(u"aa")), 0);  // the letters decide before case
    // Ordinal order would reverse this, since "_" (0x5F) is above "A" (0x41); the culture order
    // puts the underscore before letters.
    EXPECT_LT(System::String::Compare(S(u"_x"), S(u"Ax")), 0);
    EXPECT_EQ(System::String::Compare(S(u"Hello"), S(u"hELLO"), true), 0);
    // CompareTo follows the culture order; by unit values "Banana" would come first.
    EXPECT_LT(S(u"apple")->CompareTo(S(u"Banana")), 0);
}

TEST(StringCompare, NullSortsFirst)
{
    EXPECT_EQ(System::String::Compare(Ref<System::String>(), Ref<System::String>()), 0);
    // Null and empty are different here: null sorts before the empty string.
    EXPECT_LT(System::String::Compare(Ref<System::String>(), S(u"")), 0);
    EXPECT_GT(System::String::CompareOrdinal(S(u""), Ref<System::String>()), 0);
    EXPECT_GT(S(u"a")->CompareTo(Ref<System::String>()), 0);
}

TEST(StringCompare, EqualityWithAComparison)
{
    EXPECT_TRUE(System::String::Equals(S(u"Key"), S(u"kEY"), StringComparison::OrdinalIgnoreCase));
    EXPECT_FALSE(System::String::Equals(S(u"Key"), S(u"kEY"), StringComparison::Ordinal));
    // Ignoring case reaches beyond ASCII: é and É are treated as equal.
    EXPECT_TRUE(System::String::Equals(S(u"\u00E9t\u00E9"), S(u"\u00C9T\u00C9"), StringComparison::OrdinalIgnoreCase));
    // A null operand of the static form is a plain inequality and does not raise.
    EXPECT_FALSE(System::String::Equals(S(u"a"), Ref<System::String>(), StringComparison::OrdinalIgnoreCase));
    EXPECT_TRUE(System::String::Equals(Ref<System::String>(), Ref<System::String>(), StringComparison::Ordinal));
    EXPECT_TRUE(S(u"x")->Equals(S(u"X"), StringComparison::InvariantCultureIgnoreCase));
    // The two texts are equal, so this shows that an undefined comparison value is refused even
    // when the answer would be obvious.
    Raised<System::ArgumentException>([] { System::String::Equals(S(u"a"), S(u"a"), (StringComparison)9); });
}

// [SECTION] Trimming and padding
TEST(StringTrim, WhiteSpaceOfEveryKind)
{
    // The set includes the no-break space, the ideographic space, the line separator and the
    // next-line control. The space between x and y stays, because trimming stops at the first
    // other character from each end.
    EXPECT_EQ(U16(S(u" \t\r\n\u00A0\u3000\u2028\u0085x y\u000B ")->Trim()), u"x y");
    EXPECT_EQ(U16(S(u"  x  ")->TrimStart()), u"x  ");
    EXPECT_EQ(U16(S(u"  x  ")->TrimEnd()), u"  x");
    EXPECT_EQ(U16(S(u"\u200Bx")->Trim()), u"\u200Bx");  // a zero-width space is no white space
    EXPECT_EQ(U16(S(u"   ")->Trim()), u"");
}

TEST(StringTrim, GivenCharacters)
{
    // The array is a set of characters, not a sequence, so "--=" and "=--" both go.
    EXPECT_EQ(U16(S(u"--=x=--")->Trim(Chars(u"-="))), u"x");
    // Only the leading zeros are removed; the one at the end stays.
    EXPECT_EQ(U16(S(u"00120")->TrimStart(u'0')), u"120");
    EXPECT_EQ(U16(S(u"1.500")->TrimEnd(Chars(u"0"))), u"1.5");
    EXPECT_EQ(U16(S(u" x ")->Trim(Ref<quorax::Array<char16_t>>())), u"x");  // null: white space
    // An empty set means white space as well, rather than "trim nothing".
    EXPECT_EQ(U16(S(u" x ")->Trim(Chars(u""))), u"x");
}

TEST(StringTrim, UnchangedTextIsTheSameObject)
{
    Ref<System::String> s = S(u"x");
    // Get() compares addresses, so these checks fail if an equal copy is returned. The same holds
    // for padding to a width already reached and for upper-casing "X1".
    EXPECT_EQ(s->Trim().Get(), s.Get());
    EXPECT_EQ(s->PadLeft(1).Get(), s.Get());
    Ref<System::String> upper = S(u"X1");
    EXPECT_EQ(upper->ToUpper().Get(), upper.Get());
}

TEST(StringPad, BothSides)
{
    // The width is that of the whole result, so 3 adds two zeros to "7".
    EXPECT_EQ(U16(S(u"7")->PadLeft(3, u'0')), u"007");
    EXPECT_EQ(U16(S(u"ab")->PadRight(4)), u"ab  ");
    // A width below the text's length changes nothing; padding never cuts.
    EXPECT_EQ(U16(S(u"abc")->PadLeft(2)), u"abc");
    EXPECT_EQ(U16(S(u"")->PadRight(2, u'.')), u"..");
    Raised<System::ArgumentOutOfRangeException>([] { S(u"a")->PadLeft(-1); });
}

// [SECTION] Case mapping
struct CaseCase
{
    // The input followed by the results expected from the upper and lower mappings.
    std::u16string text, upper, lower;
};

// The mapping goes unit by unit, so the length never changes; a letter whose other case needs more
// than one unit stays as it is.
TEST(StringCase, InvariantSimpleMapping)
{
    const CaseCase cases[] = {
        { u"Hello, World 123", u"HELLO, WORLD 123", u"hello, world 123" },
        { u"\u00E9\u00FF\u00DF", u"\u00C9\u0178\u00DF", u"\u00E9\u00FF\u00DF" },  // é ÿ ß: ß has no one-unit upper form
        { u"\u03C3\u03C2\u03A3", u"\u03A3\u03A3\u03A3", u"\u03C3\u03C2\u03C3" },  // final sigma upper-cases too
        { u"\u0130\u0131", u"\u0130I", u"i\u0131" },                               // dotted capital I, dotless small i
        { u"\u0416\u0436", u"\u0416\u0416", u"\u0436\u0436" },                     // Cyrillic
        { u"\uFF41\uFF21", u"\uFF21\uFF21", u"\uFF41\uFF41" },                     // full-width
        { u"\u01C5", u"\u01C4", u"\u01C6" },                                       // title-case digraph
        { u"\u4F60\u597D", u"\u4F60\u597D", u"\u4F60\u597D" },                     // no case
    };
    for (const CaseCase& c : cases)
    {
        // The plain and the Invariant methods are held to the same expected text, so a mapping
        // that varied with the culture would fail on the dotted and dotless i.
        EXPECT_EQ(U16(S(c.text)->ToUpper()), c.upper) << Utf8(S(c.text));
        EXPECT_EQ(U16(S(c.text)->ToUpperInvariant()), c.upper) << Utf8(S(c.text));
        EXPECT_EQ(U16(S(c.text)->ToLower()), c.lower) << Utf8(S(c.text));
        EXPECT_EQ(U16(S(c.text)->ToLowerInvariant()), c.lower) << Utf8(S(c.text));
    }
}

TEST(StringCase, CharacterClassification)
{
    EXPECT_TRUE(System::IsDigit(u'7'));
    EXPECT_TRUE(System::IsDigit(u'\u0663'));  // Arabic-Indic three
    EXPECT_FALSE(System::IsDigit(u'\u00B2'));  // superscript two is a number, not a digit
    EXPECT_TRUE(System::IsNumber(u'\u00B2'));
    EXPECT_TRUE(System::IsLetter(u'\u4F60'));
    EXPECT_TRUE(System::IsLetterOrDigit(u'9'));
    EXPECT_FALSE(System::IsLetter(u'_'));
    EXPECT_TRUE(System::IsUpper(u'\u00C9'));
    EXPECT_TRUE(System::IsLower(u'\u00DF'));
    EXPECT_TRUE(System::IsPunctuation(u'\u3002'));
    EXPECT_TRUE(System::IsSymbol(u'\u20AC'));
    EXPECT_TRUE(System::IsControl(u'\u0007'));
    EXPECT_TRUE(System::IsSurrogate((char16_t)0xDC00));
    EXPECT_EQ(System::GetUnicodeCategory(u'\uE000'), System::UnicodeCategory::PrivateUse);
    // U+FFFF is a noncharacter, which Unicode leaves unassigned for good.
    EXPECT_EQ(System::GetUnicodeCategory(u'\uFFFF'), System::UnicodeCategory::OtherNotAssigned);
}

// [SECTION] Joining and cutting
TEST(StringJoin, SeparatorsBetweenItemsNullsEmpty)
{
    EXPECT_EQ(U16(System::String::Join(S(u", "), Strings({ u"a", u"b", u"c" }))), u"a, b, c");
    // A null separator joins the items with nothing between them.
    EXPECT_EQ(U16(System::String::Join(Ref<System::String>(), Strings({ u"a", u"b" }))), u"ab");
    // Start 1 and count 2 pick "b" and "c", and no separator is written for the items left out.
    EXPECT_EQ(U16(System::String::Join(S(u"-"), Strings({ u"a", u"b", u"c", u"d" }), 1, 2)), u"b-c");
    EXPECT_EQ(U16(System::String::Join(S(u"-"), Strings({}))), u"");
    // Strings cannot produce a null item, so the middle slot is cleared by hand. The null then
    // joins as empty text with both its separators, giving "a||c".
    Ref<quorax::Array<Ref<System::String>>> withNull = Strings({ u"a", u"", u"c" });
    withNull->data()[1] = nullptr;
    EXPECT_EQ(U16(System::String::Join(S(u"|"), withNull)), u"a||c");
    // Null items are accepted, but a null array is not.
    Raised<System::ArgumentNullException>([] { System::String::Join(S(u","), Ref<quorax::Array<Ref<System::String>>>()); });
    Raised<System::ArgumentOutOfRangeException>([] { System::String::Join(S(u","), Strings({ u"a" }), 1, 1); });
}

TEST(StringJoin, ObjectsPrintAsTheirText)
{
    Ref<quorax::Array<Ref<System::Object>>> values = quorax::Array<Ref<System::Object>>::New(4);
    values->data()[0] = Box<int32_t>(5);
    values->data()[1] = S(u"x");
    values->data()[2] = nullptr;
    values->data()[3] = Box(true);
    // The null keeps its place between two commas, and the boxed values print as ToString would
    // write them: "5" and "True".
    EXPECT_EQ(U16(System::String::Join(S(u","), values)), u"5,x,,True");
    EXPECT_EQ(U16(System::String::Concat(values)), u"5xTrue");
    EXPECT_EQ(U16(System::String::Concat(Box(1.5), S(u"s"))), u"1.5s");
}

TEST(StringConcat, NullsAreEmpty)
{
    EXPECT_EQ(U16(System::String::Concat(S(u"a"), Ref<System::String>(), S(u"c"))), u"ac");
    EXPECT_EQ(U16(System::String::Concat(Ref<System::String>(), Ref<System::String>())), u"");
    Ref<System::String> only = S(u"only");
    // When only one operand has text, that very object is returned instead of a copy.
    EXPECT_EQ(System::String::Concat(only, S(u"")).Get(), only.Get());
    EXPECT_EQ(U16(System::String::Concat(S(u"a"), S(u"b"), S(u"c"), S(u"d"))), u"abcd");
}

TEST(StringCut, SubstringInsertRemove)
{
    Ref<System::String> s = S(u"abcdef");
    EXPECT_EQ(U16(s->Substring(2)), u"cdef");
    EXPECT_EQ(U16(s->Substring(1, 3)), u"bcd");
    // An index equal to the length gives empty text; 7, one further, raises below.
    EXPECT_EQ(U16(s->Substring(6)), u"");
    EXPECT_EQ(U16(s->Insert(3, S(u"-"))), u"abc-def");
    // With one argument everything from that index on is removed.
    EXPECT_EQ(U16(s->Remove(4)), u"abcd");
    EXPECT_EQ(U16(s->Remove(1, 2)), u"adef");
    Raised<System::ArgumentOutOfRangeException>([&] { s->Substring(7); });
    Raised<System::ArgumentOutOfRangeException>([&] { s->Substring(4, 3); });
    Raised<System::ArgumentOutOfRangeException>([&] { s->Substring(-1, 1); });
    // Remove needs an existing unit to start at, so 6 raises here although Substring(6) is
    // accepted.
    Raised<System::ArgumentOutOfRangeException>([&] { s->Remove(6); });
    // 5 + 2 reaches 7, past the length of 6.
    Raised<System::ArgumentOutOfRangeException>([&] { s->Remove(5, 2); });
    // Inserting at 6 would append; 7 leaves a gap and raises.
    Raised<System::ArgumentOutOfRangeException>([&] { s->Insert(7, S(u"x")); });
    Raised<System::ArgumentNullException>([&] { s->Insert(0, Ref<System::String>()); });
}

TEST(StringCut, Replace)
{
    EXPECT_EQ(U16(S(u"a\\b\\c")->Replace(u'\\', u'/')), u"a/b/c");
    EXPECT_EQ(U16(S(u"aaa")->Replace(S(u"aa"), S(u"b"))), u"ba");  // left to right, no overlap
    // A null replacement deletes each match, while null or empty text to search for raises, as
    // checked below.
    EXPECT_EQ(U16(S(u"x--y--")->Replace(S(u"--"), Ref<System::String>())), u"xy");
    EXPECT_EQ(U16(S(u"abc")->Replace(S(u"B"), S(u"x"))), u"abc");  // ordinal
    // The inserted text is not searched again; otherwise replacing "ab" by "abab" would never end.
    EXPECT_EQ(U16(S(u"ab")->Replace(S(u"ab"), S(u"abab"))), u"abab");
    Raised<System::ArgumentException>([] { S(u"a")->Replace(S(u""), S(u"x")); });
    Raised<System::ArgumentNullException>([] { S(u"a")->Replace(Ref<System::String>(), S(u"x")); });
}

TEST(StringMake, FromCharactersAndRepeats)
{
    EXPECT_EQ(U16(System::String::Create(u'*', 3)), u"***");
    EXPECT_EQ(U16(System::String::Create(Chars(u"hello"), 1, 3)), u"ell");
    // A null array makes an empty string instead of raising.
    EXPECT_EQ(U16(System::String::Create(Ref<quorax::Array<char16_t>>())), u"");
    // ToCharArray takes start and count, so 1, 3 of "chars" is "har".
    EXPECT_EQ(U16(System::String::Create(S(u"chars")->ToCharArray(1, 3))), u"har");
    EXPECT_TRUE(System::String::IsNullOrEmpty(Ref<System::String>()));
    EXPECT_TRUE(System::String::IsNullOrEmpty(S(u"")));
    EXPECT_FALSE(System::String::IsNullOrEmpty(S(u" ")));
    EXPECT_TRUE(System::String::IsNullOrWhiteSpace(S(u" \t\u3000")));
    EXPECT_FALSE(System::String::IsNullOrWhiteSpace(S(u" x")));
    Raised<System::ArgumentOutOfRangeException>([] { System::String::Create(u'a', -1); });
    // 1 + 2 is 3, past the two units of the array; the ToCharArray check below breaks the same
    // limit.
    Raised<System::ArgumentOutOfRangeException>([] { System::String::Create(Chars(u"ab"), 1, 2); });
    Raised<System::ArgumentOutOfRangeException>([] { S(u"ab")->ToCharArray(1, 2); });
}

}  // namespace string_tests
