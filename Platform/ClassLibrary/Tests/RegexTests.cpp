// Regular expressions: matching with the offered options, Unicode text, and the errors.
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace regex_tests
{

using namespace text_test;
using System::Text::RegularExpressions::Regex;
using System::Text::RegularExpressions::RegexOptions;

// Compares Regex answers with fixed expectations, with the support helpers turning C++ text into
// runtime strings and back. A table of patterns goes through the instance IsMatch, and through the
// static one where no options are set. Other tests read a Match through its numbered groups, or
// walk a text by starting each search where the last match ended. One Regex object is also shared
// by four threads through a GC handle, so a match must not leave state in the object that another
// thread could trip over.
TEST(Regex, MatchesWithTheOptions)
{
    struct Case
    {
        const char* pattern;
        RegexOptions options;
        std::u16string input;
        bool matches;
    };
    const Case cases[] = {
        { "^[a-z]+\\.com$", RegexOptions::None, u"example.com", true },
        { "^[a-z]+\\.com$", RegexOptions::None, u"Example.com", false },
        { "^[a-z]+\\.com$", RegexOptions::IgnoreCase, u"Example.COM", true },
        { "a.b", RegexOptions::None, u"a\nb", false },
        { "a.b", RegexOptions::Singleline, u"a\nb", true },
        { "^b$", RegexOptions::None, u"a\nb\nc", false },
        { "^b$", RegexOptions::Multiline, u"a\nb\nc", true },
        { "a b # spaced", RegexOptions::IgnorePatternWhitespace, u"ab", true },
        { "(\\d+)-\\1", RegexOptions::None, u"12-12", true },
        { "(\\d+)-\\1", RegexOptions::None, u"12-13", false },
        { "^\\w+$", RegexOptions::None, u"\u4f60\u597d", true },           // letters beyond ASCII
        { "^.$", RegexOptions::None, std::u16string{ 0xD83D, 0xDE00 }, true }, // one code point
        { "x", RegexOptions::None, std::u16string{ u'a', 0xD800, u'x' }, true }, // a lone surrogate
        { "", RegexOptions::None, u"", true },
    };
    for (const Case& c : cases)
    {
        // The input goes through S as UTF-16, because one row holds a lone surrogate, which valid
        // UTF-8 cannot carry.
        EXPECT_EQ(New<Regex>(Str(c.pattern), c.options)->IsMatch(S(c.input)), c.matches) << c.pattern;
        // The static call is given no options, so only the None rows have the same answer there:
        // "a.b" on "a\nb" is true under Singleline but false without it. Note that it takes the
        // input first and the pattern second.
        if (c.options == RegexOptions::None)
        {
            EXPECT_EQ(Regex::IsMatch(S(c.input), Str(c.pattern)), c.matches) << c.pattern;
        }
    }
    EXPECT_EQ(Utf8(New<Regex>(Str("a+"))->ToString()), "a+");
}

TEST(Regex, RefusesBadPatternsOptionsAndNulls)
{
    const std::string message = RaisedMessage<System::ArgumentException>([] { New<Regex>(Str("(a")); });
    // rfind with position 0 can only match at the very start, so this is a prefix check. The words
    // after the dash may vary and are printed on failure.
    EXPECT_EQ(message.rfind("parsing \"(a\" - ", 0), 0u) << message;
    // The range runs backwards, from z down to a, which makes the whole pattern invalid.
    Raised<System::ArgumentException>([] { New<Regex>(Str("[z-a]")); });
    Raised<System::ArgumentOutOfRangeException>([] { New<Regex>(Str("a"), RegexOptions::RightToLeft); });
    Raised<System::ArgumentNullException>([] { New<Regex>(Ref<System::String>()); });
    // The pattern is valid here, so it is the match call, not the constructor, that refuses the
    // null.
    Raised<System::ArgumentNullException>([] { New<Regex>(Str("a"))->IsMatch(Ref<System::String>()); });
}

TEST(Regex, OneObjectMatchesOnManyThreadsAtOnce)
{
    Ref<Regex> domain = New<Regex>(Str("^[a-z0-9-]+(\\.[a-z0-9-]+)+(:\\d+)?(/.*)?$"), RegexOptions::IgnoreCase);
    // The threads get the object through this handle instead of through the local Ref, so the
    // handle has to stay allocated until the last of them has been joined.
    QuoraxGCHandle handle = QuoraxGCHandleNew(domain.GetObject(), false);
    std::atomic<int> wrong{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            RunAttached([&] {
                Ref<Regex> shared = Ref<Regex>::FromObject(QuoraxGCHandleGetTarget(handle));
                for (int i = 0; i < 200; ++i)
                {
                    // Adding t makes neighbouring threads ask opposite questions in the same
                    // round: at i = 0, thread 0 tests "not a host" and thread 1 the address with
                    // port and path. The flag is also the expected answer, so a result that leaked
                    // from one thread to another would be counted.
                    const bool odd = ((i + t) & 1) != 0;
                    if (shared->IsMatch(Str(odd ? "cdn.example.com:8080/a" : "not a host")) != odd)
                        ++wrong;
                }
            });
        });
    // The lambdas capture the handle and the counter by reference, so both the free and the final
    // check must wait for every join.
    for (std::thread& thread : threads)
        thread.join();
    QuoraxGCHandleFree(handle);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Regex, MatchGivesTheNumberedGroups)
{
    // \w+ stops at the dot, which leaves ".COM" for the third group thanks to IgnoreCase. The
    // fourth group meets a space and takes no part.
    Ref<Regex> r = New<Regex>(Str("(\\w+)@(\\w+)(\\.com)?(x)?"), RegexOptions::IgnoreCase);
    Ref<System::Text::RegularExpressions::Match> m = r->Match(S(u"mail: Ann@Host.COM now"));
    ASSERT_TRUE(m->get_Success());
    EXPECT_EQ(Utf8(m->get_Value()), "Ann@Host.COM");
    // "mail: " is 6 characters long, and the match is 3 + 1 + 4 + 4 = 12.
    EXPECT_EQ(m->get_Index(), 6);
    EXPECT_EQ(m->get_Length(), 12);
    Ref<System::Text::RegularExpressions::GroupCollection> g = m->get_Groups();
    // Four groups in the pattern plus the whole match as number 0; group 4 counts although it
    // matched nothing.
    ASSERT_EQ(g->get_Count(), 5);
    EXPECT_EQ(Utf8(g->get_Item(0)->get_Value()), "Ann@Host.COM");
    EXPECT_EQ(Utf8(g->get_Item(1)->get_Value()), "Ann");
    EXPECT_EQ(Utf8(g->get_Item(2)->get_Value()), "Host");
    // Group positions count from the start of the input, not of the match: 6 + 3 for "Ann" + 1 for
    // the at sign.
    EXPECT_EQ(g->get_Item(2)->get_Index(), 10);
    EXPECT_EQ(Utf8(g->get_Item(3)->get_Value()), ".COM");
    // A group that took no part, and a number past the last: unsuccessful and empty.
    for (int32_t n : { 4, 5, -1 })
    {
        EXPECT_FALSE(g->get_Item(n)->get_Success()) << n;
        EXPECT_EQ(Utf8(g->get_Item(n)->get_Value()), "") << n;
        EXPECT_EQ(g->get_Item(n)->get_Index(), 0) << n;
    }
    // Dot-all reaches over line ends.
    Ref<System::Text::RegularExpressions::Match> lines = New<Regex>(Str("<(.*)>"), RegexOptions::Singleline)->Match(S(u"<a\nb>"));
    EXPECT_EQ(Utf8(lines->get_Groups()->get_Item(1)->get_Value()), "a\nb");

    Ref<System::Text::RegularExpressions::Match> none = r->Match(S(u"no address"));
    EXPECT_FALSE(none->get_Success());
    EXPECT_EQ(Utf8(none->get_Value()), "");
    // A failed match keeps only group 0, not the pattern's four.
    EXPECT_EQ(none->get_Groups()->get_Count(), 1);
    EXPECT_THROW(r->Match(nullptr), QuoraxExceptionWrapper);
}

TEST(Regex, MatchFromAStartIndexWalksTheMatchesInOrder)
{
    Ref<Regex> r = New<Regex>(Str("<(\\w)>"));
    Ref<System::String> input = S(u"<a>-<b>\n<c>");
    std::vector<std::pair<int32_t, std::string>> found;
    // Each search starts at the end of the last match: 0 + 3 = 3 finds "<b>" at 4, 7 finds "<c>"
    // at 8, and 11, the input's length, finds nothing and ends the loop. This relies on the
    // pattern never matching empty text, as an empty match would restart at the same place for
    // ever.
    for (Ref<System::Text::RegularExpressions::Match> m = r->Match(input, 0); m->get_Success();
         m = r->Match(input, m->get_Index() + m->get_Length()))
        found.emplace_back(m->get_Index(), Utf8(m->get_Groups()->get_Item(1)->get_Value()));
    const std::vector<std::pair<int32_t, std::string>> expected = { { 0, "a" }, { 4, "b" }, { 8, "c" } };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(r->Match(input, 1)->get_Index(), 4);              // inside a match: the next one
    EXPECT_FALSE(r->Match(input, input->get_Length())->get_Success());
    // The text before the start still counts for anchors and look-behinds.
    EXPECT_FALSE(New<Regex>(Str("^b"))->Match(S(u"ab"), 1)->get_Success());
    EXPECT_TRUE(New<Regex>(Str("(?<=a)b"))->Match(S(u"ab"), 1)->get_Success());
    // The input has 11 characters, so 11 is still a valid start, as checked above, and 12 is the
    // first that raises.
    for (int32_t bad : { -1, 12 })
        EXPECT_THROW(r->Match(input, bad), QuoraxExceptionWrapper) << bad;
}

}  // namespace regex_tests
