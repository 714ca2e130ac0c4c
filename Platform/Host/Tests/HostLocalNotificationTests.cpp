// Numbers with their type encodings, platform classes by name, local notifications and the
// URL opener.
#include <gtest/gtest.h>

#include "Platform/Host/HostLocalNotification.h"
#include "Platform/Host/HostURLOpener.h"

namespace host_local_notification_tests
{

using host::PropertyList;

namespace
{
    // One row of the table: a value and what its four getters must answer, including the getter
    // for the other kind of number.
    struct NumberCase
    {
        PropertyList value;
        PropertyList::Type type;
        char encoding;
        double real;
        int64_t integer;
    };

    // Parameterised so that a failing row is reported on its own and the remaining rows still run.
    class NumberEncoding : public ::testing::TestWithParam<NumberCase> {};

    TEST_P(NumberEncoding, KeepsKindEncodingAndValue)
    {
        const NumberCase& c = GetParam();
        EXPECT_EQ(c.value.GetType(), c.type);
        EXPECT_EQ(c.value.GetNumberEncoding(), c.encoding);
        // Both number getters are asked whatever the kind, so the rows also fix the conversions
        // between integer, real and boolean.
        EXPECT_DOUBLE_EQ(c.value.GetReal(), c.real);
        EXPECT_EQ(c.value.GetInteger(), c.integer);
    }

    // The conversions to keep: 2.5 read as an integer drops its fraction and gives 2; a boolean
    // answers 1 as an integer but 0.0 as a real; 70000 in 's' becomes 70000 - 65536 = 4464. With
    // 'f' the value passes through a float, so the expected real is 0.1f widened again, which
    // differs from the 0.1 kept by 'd'.
    INSTANTIATE_TEST_SUITE_P(Numbers, NumberEncoding, ::testing::Values(
        NumberCase{PropertyList::Integer(7), PropertyList::kInteger, 'q', 7.0, 7},
        NumberCase{PropertyList::Real(2.5), PropertyList::kReal, 'd', 2.5, 2},
        NumberCase{PropertyList::Boolean(true), PropertyList::kBoolean, 'c', 0.0, 1},
        NumberCase{PropertyList::Number('s', 70000), PropertyList::kInteger, 's', 4464.0, 4464},  // wraps to 16 bits
        NumberCase{PropertyList::Number('i', -3), PropertyList::kInteger, 'i', -3.0, -3},
        NumberCase{PropertyList::Number('f', 0.1), PropertyList::kReal, 'f', (double)0.1f, 0},
        NumberCase{PropertyList::Number('d', 0.1), PropertyList::kReal, 'd', 0.1, 0}));

    TEST(HostNumbers, EncodingTakesPartInEquality)
    {
        // The same 3 under two encodings is two different values, so a comparison must not look at
        // the number alone. Integer() encodes as 'q', which makes the next pair equal.
        EXPECT_NE(PropertyList::Number('i', 3), PropertyList::Number('q', 3));
        EXPECT_EQ(PropertyList::Number('q', 3), PropertyList::Integer(3));
        // Text that looks like a number still has no number encoding and answers 0.
        EXPECT_EQ(PropertyList::String("3").GetNumberEncoding(), 0);
    }

    TEST(HostClasses, AbsentUntilMadePresentAgain)
    {
        EXPECT_TRUE(host::ClassExists("UILocalNotification"));
        // Taking the class away twice has the same effect as once: presence is a plain state, not
        // a count, so the single true further down brings it back.
        host::SetClassPresent("UILocalNotification", false);
        host::SetClassPresent("UILocalNotification", false);
        EXPECT_FALSE(host::ClassExists("UILocalNotification"));
        EXPECT_TRUE(host::ClassExists("GKLocalPlayer"));
        host::SetClassPresent("UILocalNotification", true);
        EXPECT_TRUE(host::ClassExists("UILocalNotification"));
        // A class left absent here shows that the reset restores presence without being told the
        // name.
        host::SetClassPresent("GKLocalPlayer", false);
        host::ResetClassPresence();
        EXPECT_TRUE(host::ClassExists("GKLocalPlayer"));
        // A null name is answered as an absent class.
        EXPECT_FALSE(host::ClassExists(nullptr));
    }

    TEST(HostLocalNotification, NewOneHasDefaultsAndNullTexts)
    {
        // Texts that were not set come back as null rather than as empty strings, and callers must
        // be ready for that. An action is present unless it is turned off.
        host::LocalNotification n;
        EXPECT_FALSE(n.HasFireDate());
        EXPECT_EQ(n.GetTimeZone(), nullptr);
        EXPECT_EQ(n.GetAlertBody(), nullptr);
        EXPECT_EQ(n.GetRepeatCalendar(), nullptr);
        EXPECT_TRUE(n.GetHasAction());
        EXPECT_TRUE(n.GetUserInfo().IsNull());
        n.SetAlertBody("");
        ASSERT_NE(n.GetAlertBody(), nullptr) << "an empty text is not an absent one";
        EXPECT_STREQ(n.GetAlertBody(), "");
        // Null clears a text that was set, so the getter can return to its first state.
        n.SetAlertBody(nullptr);
        EXPECT_EQ(n.GetAlertBody(), nullptr);
    }

    TEST(HostLocalNotification, ReadsThePayloadDictionary)
    {
        PropertyList payload = PropertyList::Dictionary();
        // The two dates count from different starting points, 978307200 seconds apart. The payload
        // holds 978307260 and GetFireDate answers 978307260 - 978307200 = 60.
        payload.Set("fireDate", PropertyList::Date(978307200.0 + 60.0));
        payload.Set("alertBody", PropertyList::String("wake"));
        // False is the opposite of the default, so the check below proves that the key was read.
        payload.Set("hasAction", PropertyList::Boolean(false));
        payload.Set("applicationIconBadgeNumber", PropertyList::Integer(4));
        PropertyList info = PropertyList::Dictionary();
        info.Set("k", PropertyList::String("v"));
        payload.Set("userInfo", info);

        host::LocalNotification n = host::LocalNotificationFromPropertyList(payload);
        ASSERT_TRUE(n.HasFireDate());
        EXPECT_DOUBLE_EQ(n.GetFireDate(), 60.0);
        EXPECT_STREQ(n.GetAlertBody(), "wake");
        // The payload has no key for the action text, so it keeps its null default while the
        // neighbouring texts are filled.
        EXPECT_EQ(n.GetAlertAction(), nullptr);
        EXPECT_FALSE(n.GetHasAction());
        EXPECT_EQ(n.GetApplicationIconBadgeNumber(), 4);
        // The nested dictionary is compared by content: the same keys with equal values.
        EXPECT_EQ(n.GetUserInfo(), info);
    }

    TEST(HostCalendars, CurrentCalendarCanBeChangedAndPutBack)
    {
        EXPECT_STREQ(host::GetCurrentCalendarIdentifier(), host::kGregorianCalendar);
        host::SetCurrentCalendarIdentifier(host::kHebrewCalendar);
        EXPECT_STREQ(host::GetCurrentCalendarIdentifier(), host::kHebrewCalendar);
        // Null selects the Gregorian calendar again. The setting is shared by the process, so
        // leaving the Hebrew one in place would reach later tests.
        host::SetCurrentCalendarIdentifier(nullptr);
        EXPECT_STREQ(host::GetCurrentCalendarIdentifier(), host::kGregorianCalendar);
    }

    // The valid flag drives both expectations of a row: what the call answers and whether an entry
    // is recorded.
    struct URLCase { const char* text; bool valid; };
    class URLValidity : public ::testing::TestWithParam<URLCase> {};

    TEST_P(URLValidity, OnlyValidURLsAreOpenedAndRecorded)
    {
        // The record of opened texts is shared by all rows, so it is emptied first and the count
        // can be exactly 1 or 0.
        host::ResetOpenedURLs();
        EXPECT_EQ(host::OpenURLWithSystem(GetParam().text), GetParam().valid);
        // An assertion that stops the test, because the entry read below exists only when the
        // count is right.
        ASSERT_EQ(host::GetOpenedURLCount(), GetParam().valid ? 1u : 0u);
        if (GetParam().valid)
        {
            EXPECT_STREQ(host::GetOpenedURL(0), GetParam().text);
        }
    }

    // A scheme is needed, and it must begin with a letter; after that, digits, '+', '-' and '.'
    // are accepted, as in x-app+v1.2. Refused are a text without a colon, a scheme that starts
    // with 1, a space anywhere in the text, the empty text and null.
    INSTANTIATE_TEST_SUITE_P(Texts, URLValidity, ::testing::Values(
        URLCase{"http://example.test/a?b=c", true},
        URLCase{"mailto:someone@example.test", true},
        URLCase{"x-app+v1.2:go", true},
        URLCase{"not a url", false},
        URLCase{"no-scheme", false},
        URLCase{"1http://x", false},
        URLCase{"http://a b", false},
        URLCase{"", false},
        URLCase{nullptr, false}));

    TEST(HostURLOpener, RefusalIsAnsweredButStillRecorded)
    {
        host::ResetOpenedURLs();
        // The refusal plays a system that turns down a well-formed URL. Unlike an invalid text,
        // which leaves no entry, this one is recorded although the answer is false.
        host::SetURLOpeningRefused(true);
        EXPECT_FALSE(host::OpenURLWithSystem("http://x.test"));
        EXPECT_EQ(host::GetOpenedURLCount(), 1u);
        // With one entry the valid index is 0; one past the end answers null.
        EXPECT_EQ(host::GetOpenedURL(1), nullptr);
        host::ResetOpenedURLs();
    }
}

}  // namespace host_local_notification_tests
