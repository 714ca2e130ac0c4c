// Request header validation, the map's case rules, response header parsing, joining, and
// the classification of status codes.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Network/WebRequest/HttpHeaders.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"

namespace http_headers_tests
{
    // Copies by length and not up to a terminating zero, so that the text reaches the code under
    // test exactly as written.
    core::string S(const std::string& text) { return core::string(text.data(), text.size()); }
    std::string Std(const core::string& text) { return std::string(text.c_str(), text.size()); }

    struct ValidationCase
    {
        std::string name;
        std::string value;
        int32_t expected;
    };

    // Each case gets its own map, so its size shows whether the header was stored: one entry on
    // success, none on refusal.
    TEST(HttpHeaderValidation, EachRuleRefusesWithItsCode)
    {
        // Parentheses and an escaped quote pass only inside a closed quoted string. A line break
        // passes only as "\r\n" followed by a blank; alone, or at the end of the value, it is
        // refused. The "Sec-" and "Proxy-" prefixes match in any case, whereas a full name such as
        // "Host" matches only as spelled, so "host" gets through.
        const ValidationCase cases[] = {
            {"X-Name", "text/plain; charset=utf-8", kWebErrorNone},
            {"", "v", kWebErrorHeaderNameContainsInvalidCharacters},
            {"Bad Name", "v", kWebErrorHeaderNameContainsInvalidCharacters},
            {"Bad\tName", "v", kWebErrorHeaderNameContainsInvalidCharacters},
            {"Bad:Name", "v", kWebErrorHeaderNameContainsInvalidCharacters},
            {"Caf\xC3\xA9", "v", kWebErrorHeaderNameContainsInvalidCharacters},
            {"Name\x7F", "v", kWebErrorHeaderNameContainsInvalidCharacters},
            {"X-Name", "caf\xC3\xA9", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "a (c) b", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "\"a (c) b\"", kWebErrorNone},
            {"X-Name", "\"open", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "a\nb", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "a\rb", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "a\r\nb", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "a\r\n", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "a\r\n b", kWebErrorNone},
            {"X-Name", "a\tb", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "a\\b", kWebErrorHeaderValueContainsInvalidCharacters},
            {"X-Name", "\"a\\\"b\"", kWebErrorNone},
            {"X-Name", "", kWebErrorNone},
            {"Sec-x", "v", kWebErrorCannotOverrideSystemHeaders},
            {"SEC-Fetch", "v", kWebErrorCannotOverrideSystemHeaders},
            {"PROXY-y", "v", kWebErrorCannotOverrideSystemHeaders},
            {"Host", "v", kWebErrorCannotOverrideSystemHeaders},
            {"X-Morva-Version", "v", kWebErrorCannotOverrideSystemHeaders},
            {"Content-Length", "5", kWebErrorCannotOverrideSystemHeaders},
            {"host", "v", kWebErrorNone},
            // The name's fault is found before the value's, the value's before the prefix's.
            {"Bad Name", "caf\xC3\xA9", kWebErrorHeaderNameContainsInvalidCharacters},
            {"Sec-x", "a (c)", kWebErrorHeaderValueContainsInvalidCharacters},
        };
        for (const ValidationCase& c : cases)
        {
            HttpHeaderMap map;
            // The last argument asks for replacement; it makes no difference here, since the map
            // is still empty.
            EXPECT_EQ(AddValidatedHeader(map, S(c.name), S(c.value), true), c.expected) << "[" << c.name << "] [" << c.value << "]";
            EXPECT_EQ(map.size(), c.expected == kWebErrorNone ? 1u : 0u) << c.name;
        }
    }

    // The check of full names depends on case while lookup does not, so a header stored as "host"
    // is found under "HOST" and keeps its own spelling.
    TEST(HttpHeaderMap, ARefusedNameInLowerCaseIsStoredAsWritten)
    {
        HttpHeaderMap map;
        ASSERT_EQ(AddValidatedHeader(map, S("host"), S("example"), true), kWebErrorNone);
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(Std(map.begin()->first), "host");
        // FindHeader returns null when nothing matches, so the pointer is asserted before the next
        // line reads through it.
        ASSERT_NE(FindHeader(map, "HOST"), nullptr);
        EXPECT_EQ(Std(*FindHeader(map, "HOST")), "example");
    }

    // Both spellings are one key to the map. Replacing therefore assigns the value of the existing
    // entry and leaves the name it was first stored under.
    TEST(HttpHeaderMap, ReplacingInAnotherCaseKeepsTheFirstNameWithTheSecondValue)
    {
        HttpHeaderMap map;
        AddValidatedHeader(map, S("X-Token"), S("1"), true);
        AddValidatedHeader(map, S("x-TOKEN"), S("2"), true);
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(Std(map.begin()->first), "X-Token");
        EXPECT_EQ(Std(map.begin()->second), "2");
    }

    // With replace set to false the second value is appended to the first, and the name keeps its
    // first spelling, as it does when replacing.
    TEST(HttpHeaderMap, AddingWithoutReplaceJoinsWithACommaAndNoSpace)
    {
        HttpHeaderMap map;
        AddHeader(map, S("Accept"), S("a"), false);
        AddHeader(map, S("ACCEPT"), S("b"), false);
        EXPECT_EQ(Std(JoinHeaders(map)), "Accept: a,b\r\n");
    }

    // The names go in unsorted, so the order read back is the map's own. "a" and "A-Long" agree in
    // their first letter once folded, and the shorter one comes first.
    TEST(HttpHeaderMap, OrderFoldsLettersAndPutsAPrefixFirst)
    {
        HttpHeaderMap map;
        for (const char* name : {"b", "A-Long", "a", "C", "_"})
            AddHeader(map, S(name), S("v"), true);
        std::string order;
        for (const auto& entry : map)
            order += Std(entry.first) + " ";
        // Folded to lower case, '_' (0x5F) comes before every letter; it would follow capitals.
        EXPECT_EQ(order, "_ a A-Long b C ");
    }

    TEST(HttpHeaderMap, JoiningAnEmptyMapIsEmpty)
    {
        EXPECT_EQ(Std(JoinHeaders(HttpHeaderMap())), "");
        // The pointer may only be compared here: the temporary map is gone at the end of the
        // statement.
        EXPECT_EQ(FindHeader(HttpHeaderMap(), "Location"), nullptr);
    }

    // Lines may end in "\n" or "\r\n" within one text. "A" and "a" join to "1,2", "B:" stays as a
    // header without a value, and the line with no colon is dropped. The joined text comes out in
    // the map's order, so Status moves from first to last.
    TEST(HttpResponseHeaders, AStatusLineRepeatedNamesAndAnEmptyValue)
    {
        const std::string text = "Status: HTTP/1.1 200 OK\nA: 1\r\na: 2\nB:\nNo colon here\n\n";
        HttpHeaderMap map;
        ParseResponseHeaders(map, text.data(), text.size());
        EXPECT_EQ(Std(JoinHeaders(map)), "A: 1,2\r\nB: \r\nStatus: HTTP/1.1 200 OK\r\n");
    }

    // Blanks and tabs are removed only between the colon and the value. The name is all that
    // precedes the colon, so "Name " keeps its blank and would not be found as "Name".
    TEST(HttpResponseHeaders, ValuesKeepTrailingBlanksAndNamesAreTakenAsTheyStand)
    {
        const std::string text = "Name : \t value  \n";
        HttpHeaderMap map;
        ParseResponseHeaders(map, text.data(), text.size());
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(Std(map.begin()->first), "Name ");
        EXPECT_EQ(Std(map.begin()->second), "value  ");
    }

    // None of the three texts has a colon, so there is no header to take from them; the last also
    // checks a length of zero.
    TEST(HttpResponseHeaders, WhiteSpaceOnlyAndLinesWithoutAColonAddNothing)
    {
        for (const std::string& text : {std::string(" \r\n\t "), std::string("just text\nmore"), std::string()})
        {
            HttpHeaderMap map;
            ParseResponseHeaders(map, text.data(), text.size());
            EXPECT_TRUE(map.empty()) << "[" << text << "]";
        }
    }

    // Two responses of a redirect in turn. Location from the first must be gone, and
    // Content-Length must be "5"; had the second been added to the first, it would read "0,5".
    TEST(HttpResponseHeaders, ANewResponseReplacesTheRecordsHeaders)
    {
        ResponseRecord record;
        const std::string first = "Status: HTTP/1.1 302 Found\nLocation: /next\nContent-Length: 0\n";
        const std::string second = "Status: HTTP/1.1 200 OK\nContent-Length: 5\n";
        record.ReplaceHeaders(first.data(), first.size());
        record.ReplaceHeaders(second.data(), second.size());
        core::string value;
        EXPECT_FALSE(record.CopyHeader("Location", value));
        // The lookup ignores case here too, and the asserted result guards value, which is
        // meaningful only after a successful copy.
        ASSERT_TRUE(record.CopyHeader("content-length", value));
        EXPECT_EQ(Std(value), "5");
    }

    // The flags are listed one by one because they are not complements: a 100 is neither a
    // redirect nor final, and a 404 is final and an error status at once.
    struct StatusCase
    {
        int64_t code;
        bool redirect;
        bool final;
        bool errorStatus;
    };

    // Codes 300 to 308 are redirects except 304 and 306, which end the request like an ordinary
    // answer. Codes 399 and 400 mark the edge where error statuses begin. The values 0 and -1001
    // are final without being error statuses, so a caller that waits for a final answer stops on
    // them.
    TEST(HttpStatus, RedirectsFinalAnswersAndErrorStatuses)
    {
        const StatusCase cases[] = {
            {100, false, false, false}, {101, false, false, false}, {200, false, true, false}, {300, true, false, false},
            {301, true, false, false},  {302, true, false, false},  {303, true, false, false}, {304, false, true, false},
            {305, true, false, false},  {306, false, true, false},  {307, true, false, false}, {308, true, false, false},
            {309, false, true, false},  {399, false, true, false},  {400, false, true, true},  {404, false, true, true},
            {-1001, false, true, false}, {0, false, true, false},
        };
        for (const StatusCase& c : cases)
        {
            StatusHelper status;
            status.SetStatusCode(c.code);
            EXPECT_EQ(status.IsRedirect(), c.redirect) << c.code;
            EXPECT_EQ(status.IsFinal(), c.final) << c.code;
            EXPECT_EQ(status.IsErrorStatus(), c.errorStatus) << c.code;
        }
    }

    // The table runs from 2 to 38. The neighbours 1 and 39 return null, as 0 does, so a caller has
    // to test the pointer before using the text.
    TEST(WebRequestErrorTexts, CodesOutsideTheTableHaveNoText)
    {
        EXPECT_STREQ(GetWebRequestErrorText(2), "Unknown Error");
        EXPECT_STREQ(GetWebRequestErrorText(30), "Encountered invalid redirect (missing Location header?)");
        EXPECT_STREQ(GetWebRequestErrorText(38), "No Internet Connection");
        for (int32_t code : {-1, 0, 1, 39, 1000})
            EXPECT_EQ(GetWebRequestErrorText(code), nullptr) << code;
    }
}
