// URIs: parsing of the three kinds, resolution of references (every example of RFC 3986
// §5.4), the two text forms and the format errors.
#include "Platform/ClassLibrary/Uri.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace uri_tests
{

using namespace text_test;
using System::Uri;
using System::UriKind;

namespace
{
    // One row of the resolution table. The target is compared with both the absolute form and the
    // text form, so a row must resolve to a text in which nothing needs escaping; otherwise the
    // two forms would differ.
    struct Resolution
    {
        const char* reference;
        const char* target;
    };
    // GoogleTest finds this overload by argument-dependent lookup and uses it to show the
    // parameter in its messages. The quotes keep the empty reference visible.
    void PrintTo(const Resolution& r, std::ostream* out) { *out << '"' << r.reference << '"'; }

    // RFC 3986 §5.4.1 (normal) and §5.4.2 (abnormal), base "http://a/b/c/d;p?q".
    const Resolution kRfcExamples[] = {
        { "g:h", "g:h" },
        { "g", "http://a/b/c/g" },
        { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" },
        { "//g", "http://g" },
        { "?y", "http://a/b/c/d;p?y" },
        { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" },
        { "g#s", "http://a/b/c/g#s" },
        { "g?y#s", "http://a/b/c/g?y#s" },
        { ";x", "http://a/b/c/;x" },
        { "g;x", "http://a/b/c/g;x" },
        { "g;x?y#s", "http://a/b/c/g;x?y#s" },
        { "", "http://a/b/c/d;p?q" },
        { ".", "http://a/b/c/" },
        { "./", "http://a/b/c/" },
        { "..", "http://a/b/" },
        { "../", "http://a/b/" },
        { "../g", "http://a/b/g" },
        { "../..", "http://a/" },
        { "../../", "http://a/" },
        { "../../g", "http://a/g" },
        { "../../../g", "http://a/g" },
        { "../../../../g", "http://a/g" },
        { "/./g", "http://a/g" },
        { "/../g", "http://a/g" },
        { "g.", "http://a/b/c/g." },
        { ".g", "http://a/b/c/.g" },
        { "g..", "http://a/b/c/g.." },
        { "..g", "http://a/b/c/..g" },
        { "./../g", "http://a/b/g" },
        { "./g/.", "http://a/b/c/g/" },
        { "g/./h", "http://a/b/c/g/h" },
        { "g/../h", "http://a/b/c/h" },
        { "g;x=1/./y", "http://a/b/c/g;x=1/y" },
        { "g;x=1/../y", "http://a/b/c/y" },
        { "g?y/./x", "http://a/b/c/g?y/./x" },
        { "g?y/../x", "http://a/b/c/g?y/../x" },
        { "g#s/./x", "http://a/b/c/g#s/./x" },
        { "g#s/../x", "http://a/b/c/g#s/../x" },
        { "http:g", "http:g" },
    };

    // The fixture adds nothing of its own; TestWithParam supplies GetParam(), which hands the test
    // body one row at a time.
    class UriResolution : public ::testing::TestWithParam<Resolution>
    {
    };
}

TEST_P(UriResolution, FollowsTheRfcExamples)
{
    // Resolution drops what follows the base's last slash, then removes dot segments. For "../g",
    // "/b/c/d;p" becomes "/b/c/../g" and then "/b/g". Surplus ".." segments stop at the root, so
    // "../../../g" gives "/g".
    Ref<Uri> base = New<Uri>(Str("http://a/b/c/d;p?q"));
    Ref<Uri> target = New<Uri>(base, Str(GetParam().reference));
    // This holds for "g:h" and "http:g" too: a scheme alone makes a URI absolute, without any
    // authority. The base then contributes nothing, even where its scheme is the same.
    EXPECT_TRUE(target->get_IsAbsoluteUri());
    EXPECT_EQ(Utf8(target->get_AbsoluteUri()), GetParam().target);
    EXPECT_EQ(Utf8(target->ToString()), GetParam().target);
    // The same through a reference parsed first.
    Ref<Uri> reference = New<Uri>(Str(GetParam().reference), UriKind::RelativeOrAbsolute);
    // RelativeOrAbsolute is needed above because the table mixes both sorts: "g:h" parses as
    // absolute and "../g" as relative. Both constructors must agree on the result.
    EXPECT_EQ(Utf8(New<Uri>(base, reference)->get_AbsoluteUri()), GetParam().target);
}
// Creates one test per table row. Without an instantiation the TEST_P body would not run for any
// row.
INSTANTIATE_TEST_SUITE_P(Rfc3986, UriResolution, ::testing::ValuesIn(kRfcExamples));

TEST(Uri, PartsOfAnAbsoluteUri)
{
    // Upper case is placed in each part to show where it is folded: scheme and host become lower
    // case, while user info, query and fragment keep theirs. In the path, "." vanishes and ".."
    // takes "b" with it, so "/a/./b/../c" becomes "/a/c".
    Ref<Uri> uri = New<Uri>(Str("HTTP://User@Example.COM:8080/a/./b/../c?Q=1#F"));
    EXPECT_TRUE(uri->get_IsAbsoluteUri());
    EXPECT_EQ(Utf8(uri->get_Scheme()), "http");
    EXPECT_EQ(Utf8(uri->get_Host()), "example.com");
    EXPECT_EQ(Utf8(uri->get_AbsoluteUri()), "http://User@example.com:8080/a/c?Q=1#F");
    EXPECT_EQ(Utf8(uri->get_OriginalString()), "HTTP://User@Example.COM:8080/a/./b/../c?Q=1#F");
    // The brackets of an IPv6 literal belong to the host; the port does not.
    EXPECT_EQ(Utf8(New<Uri>(Str("http://[::1]:80/x"))->get_Host()), "[::1]");
    // An absolute URI without an authority answers an empty host. Only a relative one raises for
    // this member, as KindsOfParsing checks.
    EXPECT_EQ(Utf8(New<Uri>(Str("mailto:someone@example.com"))->get_Host()), "");
}

TEST(Uri, TheAbsoluteFormEscapesWhileTheTextFormKeepsWhatWasWritten)
{
    struct Case
    {
        const char* text;
        const char* absolute;
        const char* written;
    };
    // An escape already present is kept and only its hex digits are raised (%2f to %2F), whereas a
    // percent sign without two digits after it is itself escaped to %25. Non-ASCII text is escaped
    // byte by byte from its UTF-8 form, so a three-byte character yields three escapes. The
    // fragment starts at the first "#", so a second one becomes %23.
    const Case cases[] = {
        { "http://h/a b", "http://h/a%20b", "http://h/a b" },
        { "http://h/a%2fb", "http://h/a%2Fb", "http://h/a%2fb" },
        { "http://h/100%", "http://h/100%25", "http://h/100%" },
        { "http://h/?q=a b&c=<d>", "http://h/?q=a%20b&c=%3Cd%3E", "http://h/?q=a b&c=<d>" },
        { "http://h/\xE4\xBD\xA0?\xC3\xA9", "http://h/%E4%BD%A0?%C3%A9", "http://h/\xE4\xBD\xA0?\xC3\xA9" },
        { "http://h/p#a#b", "http://h/p#a%23b", "http://h/p#a#b" },
    };
    for (const Case& c : cases)
    {
        Ref<Uri> uri = New<Uri>(Str(c.text));
        // The streamed text names the failing row, since all rows share this one assertion.
        EXPECT_EQ(Utf8(uri->get_AbsoluteUri()), c.absolute) << c.text;
        EXPECT_EQ(Utf8(uri->ToString()), c.written) << c.text;
    }
}

TEST(Uri, KindsOfParsing)
{
    Ref<Uri> relative = New<Uri>(Str("/x/y?z"), UriKind::Relative);
    EXPECT_FALSE(relative->get_IsAbsoluteUri());
    EXPECT_EQ(Utf8(relative->ToString()), "/x/y?z");
    // A dot does not make a host: with no colon there is no scheme, so the whole text is a
    // relative path.
    EXPECT_FALSE(New<Uri>(Str("example.com/x"), UriKind::RelativeOrAbsolute)->get_IsAbsoluteUri());
    // After its first letter a scheme may contain digits, "+", "-" and ".", so the scheme here is
    // everything before the colon.
    EXPECT_TRUE(New<Uri>(Str("a+b-c.d:x"), UriKind::RelativeOrAbsolute)->get_IsAbsoluteUri());
    // Empty text is a valid reference to the base itself. The same text raises when
    // UriKind::Absolute is asked for, as the table of malformed texts shows.
    EXPECT_FALSE(New<Uri>(Str(""), UriKind::RelativeOrAbsolute)->get_IsAbsoluteUri());
    // A relative reference has no scheme, host or absolute form.
    for (auto member : { +[](Ref<Uri> u) { u->get_Scheme(); }, +[](Ref<Uri> u) { u->get_Host(); },
                         +[](Ref<Uri> u) { u->get_AbsoluteUri(); } })
        Raised<System::InvalidOperationException>([&] { member(relative); });
}

TEST(Uri, MalformedTextsRaiseFormatErrors)
{
    struct Case
    {
        const char* text;
        UriKind kind;
    };
    const Case cases[] = {
        { "", UriKind::Absolute },                      // empty
        { "example.com/x", UriKind::Absolute },         // no scheme
        { "1http://h/", UriKind::Absolute },            // a scheme starts with a letter
        { "http://h/x", UriKind::Relative },            // absolute where relative was asked
        { "http://h:99999/", UriKind::Absolute },       // port beyond 65535
        { "http://h:8a/", UriKind::Absolute },          // port not digits
        { "http://a b/", UriKind::Absolute },           // space in the host
        { "http://[::1/", UriKind::Absolute },          // unclosed literal
        { "http://h%zz/", UriKind::Absolute },          // escape without digits in the host
        { "http://h/a\r\nb", UriKind::Absolute },       // control characters
        { "//h:x/", UriKind::RelativeOrAbsolute },      // a reference's authority is checked too
    };
    for (const Case& c : cases)
        Raised<System::UriFormatException>([&] { New<Uri>(Str(c.text), c.kind); });
    // A null string is an argument error, distinct from the format error that empty text raises.
    Raised<System::ArgumentNullException>([] { New<Uri>(Ref<System::String>()); });
    Ref<Uri> relative = New<Uri>(Str("x"), UriKind::Relative);
    // Only an absolute URI can serve as a base. The relative base is refused although "y" is a
    // valid reference in itself.
    Raised<System::ArgumentOutOfRangeException>([&] { New<Uri>(relative, Str("y")); });
    // Code that catches FormatException must also catch the URI error, so the inheritance has to
    // be visible in the type's metadata.
    EXPECT_TRUE(TypeOf<System::FormatException>()->IsAssignableFrom(TypeOf<System::UriFormatException>()));
}

}  // namespace uri_tests
