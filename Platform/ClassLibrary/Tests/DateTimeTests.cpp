// DateTime (calendar, injectable clock, system time zone, text) and TimeSpan.
#include <stdlib.h>
#include <time.h>

#include <string>

#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

using namespace text_test;
using System::DateTime;
using System::DateTimeKind;
using System::DayOfWeek;
using System::TimeSpan;

namespace
{
    // Ticks are 100 ns steps counted from 0001-01-01. There are 719162 days from there to
    // 1970-01-01, and 719162 * 864000000000 ticks per day gives this number.
    constexpr int64_t kUnixEpochTicks = 621355968000000000;

    // A fixed clock and time zone for one test; both restored after it.
    class DateTimeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The value is copied into a std::string before SetZone runs, because setenv may
            // invalidate the pointer that getenv returned.
            const char* tz = getenv("TZ");
            // The flag is kept apart from the text because a TZ that is set but empty differs from
            // one that is not set, and TearDown has to bring back either state.
            m_HadZone = tz != nullptr;
            if (m_HadZone)
                m_Zone = tz;
            // Local time equals UTC unless a test picks another zone, so the machine's own zone
            // can't change a result.
            SetZone("UTC0");
            s_Now = 0;
            // s_Now is static, so the lambda captures nothing and reads the current value on each
            // call. A test moves the clock by assigning s_Now, without installing the clock again.
            DateTime::SetClock([] { return s_Now; });
        }
        void TearDown() override
        {
            DateTime::SetClock(nullptr);
            if (m_HadZone)
                setenv("TZ", m_Zone.c_str(), 1);
            else
                unsetenv("TZ");
            // The C library keeps its own parsed copy of TZ. Without this call, code that runs
            // later could still see the zone of the last test.
            tzset();
        }
        // POSIX zone strings count hours west of Greenwich, so their sign is the reverse of the
        // usual one: "CST-8" is UTC+8 and "EST5" is UTC-5.
        static void SetZone(const char* posixZone)
        {
            setenv("TZ", posixZone, 1);
            tzset();
        }
        // UTC time in DateTime ticks. It outlives a single test, so SetUp puts it back to 0.
        static inline int64_t s_Now;

    private:
        bool m_HadZone = false;
        std::string m_Zone;
    };

    // A null pattern goes on as a null string, not as an empty one, so the default format can be
    // asked for as well.
    std::u16string Text(DateTime d, const char16_t* format) { return U16(d.ToString(format != nullptr ? S(format) : nullptr)); }
}

// [SECTION] Calendar
TEST_F(DateTimeTest, UnixEpochTicks)
{
    EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc).get_Ticks(), kUnixEpochTicks);
    // 730485 days lie before 2001-01-01, and 730485 * 864000000000 is the expected count.
    EXPECT_EQ(DateTime(2001, 1, 1).get_Ticks(), 631139040000000000);
    // A millisecond has 10000 ticks, so the last tick of the last day is 999 ms plus 9999 ticks.
    EXPECT_EQ(DateTime::MaxValue.get_Ticks(), DateTime(9999, 12, 31, 23, 59, 59, 999).get_Ticks() + 9999);
}

TEST_F(DateTimeTest, CalendarFieldsRoundTrip)
{
    struct Date
    {
        int32_t year, month, day, dayOfYear;
        DayOfWeek dayOfWeek;
    };
    // The rows sit on the edges of the leap rule and of the range. 1900 is no leap year, so March
    // 1 is day 31 + 28 + 1 = 60; in 2000 that number belongs to February 29, and the year ends on
    // day 366. The first and last rows are the ends of the calendar.
    const Date dates[] = {
        { 1, 1, 1, 1, DayOfWeek::Monday },        { 1900, 3, 1, 60, DayOfWeek::Thursday },
        { 2000, 2, 29, 60, DayOfWeek::Tuesday },  { 2000, 12, 31, 366, DayOfWeek::Sunday },
        { 2023, 12, 31, 365, DayOfWeek::Sunday }, { 2024, 1, 1, 1, DayOfWeek::Monday },
        { 9999, 12, 31, 365, DayOfWeek::Friday },
    };
    for (const Date& d : dates)
    {
        // A time close to midnight would push the date to the next day if the time of day were
        // rounded or leaked into the date fields.
        const DateTime t(d.year, d.month, d.day, 23, 59, 58, 7);
        EXPECT_EQ(t.get_Year(), d.year);
        EXPECT_EQ(t.get_Month(), d.month);
        EXPECT_EQ(t.get_Day(), d.day);
        EXPECT_EQ(t.get_DayOfYear(), d.dayOfYear) << d.year << "-" << d.month << "-" << d.day;
        EXPECT_EQ(t.get_DayOfWeek(), d.dayOfWeek) << d.year << "-" << d.month << "-" << d.day;
        EXPECT_EQ(t.get_Hour(), 23);
        EXPECT_EQ(t.get_Minute(), 59);
        EXPECT_EQ(t.get_Second(), 58);
        EXPECT_EQ(t.get_Millisecond(), 7);
        EXPECT_EQ(t.get_Date(), DateTime(d.year, d.month, d.day));
        EXPECT_EQ(t.get_TimeOfDay(), TimeSpan(0, 23, 59, 58, 7));
    }
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    // Years divisible by 100 are leap years only when 400 divides them too, so 2100 and 1900 are
    // common years and 2000 is a leap year.
    EXPECT_EQ(DateTime::DaysInMonth(2100, 2), 28);
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
}

TEST_F(DateTimeTest, InvalidDatesRaise)
{
    Raised<System::ArgumentOutOfRangeException>([] { DateTime(2023, 2, 29); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime(2023, 13, 1); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime(0, 1, 1); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime(2023, 1, 1, 24, 0, 0); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime(2023, 1, 1, 0, 0, 0, 1000); });
    // Valid ticks run from 0 to MaxTicks inclusive, so -1 and MaxTicks + 1 are the nearest values
    // outside.
    Raised<System::ArgumentOutOfRangeException>([] { DateTime((int64_t)-1); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime(DateTime::MaxTicks + 1); });
    // Tick 0 is valid, which leaves the kind as the one bad argument. It raises ArgumentException,
    // not the range error of the other cases.
    Raised<System::ArgumentException>([] { DateTime(0, (DateTimeKind)3); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime::DaysInMonth(2023, 0); });
}

// [SECTION] Clock and zone
TEST_F(DateTimeTest, TheClockIsInjected)
{
    // 1234567 ticks are 123.4567 ms, so a clock reading cut to whole milliseconds would fail here.
    s_Now = kUnixEpochTicks + 1234567;
    const DateTime now = DateTime::get_UtcNow();
    EXPECT_EQ(now.get_Ticks(), kUnixEpochTicks + 1234567);
    EXPECT_EQ(now.get_Kind(), DateTimeKind::Utc);
    // The earlier reading is a value and keeps its ticks, so moving the clock by a day makes the
    // difference exactly 1.0.
    s_Now += TimeSpan::TicksPerDay;
    EXPECT_EQ((DateTime::get_UtcNow() - now).get_TotalDays(), 1.0);
}

TEST_F(DateTimeTest, LocalTimeFollowsTheSystemZone)
{
    SetZone("CST-8");  // UTC+8
    // 20:30 UTC is 04:30 on the next day at UTC+8. The local date therefore differs from the UTC
    // date, and get_Today must take the local one.
    s_Now = DateTime(2021, 6, 30, 20, 30, 0).get_Ticks();
    const DateTime now = DateTime::get_Now();
    // DateTime equality ignores the kind, so each conversion needs a check of its own for it.
    EXPECT_EQ(now.get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(now, DateTime(2021, 7, 1, 4, 30, 0));
    EXPECT_EQ(DateTime::get_Today(), DateTime(2021, 7, 1));
    EXPECT_EQ(DateTime::get_Today().get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(now.ToUniversalTime(), DateTime::get_UtcNow());
    EXPECT_EQ(now.ToUniversalTime().get_Kind(), DateTimeKind::Utc);
    // Unspecified counts as local one way and as UTC the other.
    EXPECT_EQ(DateTime(2021, 1, 1, 8, 0, 0).ToUniversalTime(), DateTime(2021, 1, 1, 0, 0, 0));
    EXPECT_EQ(DateTime(2021, 1, 1, 0, 0, 0).ToLocalTime(), DateTime(2021, 1, 1, 8, 0, 0));
    // Converting to the kind a value already has changes nothing; the ends clamp.
    EXPECT_EQ(now.ToLocalTime(), now);
    // Eight hours past the last tick and eight hours before tick 0 lie outside the range. The
    // results stay at MaxTicks and 0 instead of raising.
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToLocalTime().get_Ticks(), DateTime::MaxTicks);
    EXPECT_EQ(DateTime(0, DateTimeKind::Local).ToUniversalTime().get_Ticks(), 0);
}

TEST_F(DateTimeTest, DaylightSavingOffsetsByDate)
{
    // UTC-5, with daylight saving at UTC-4 from the second Sunday of March to the first Sunday of
    // November. The rules stand in the string itself, so no zone database is needed.
    SetZone("EST5EDT,M3.2.0,M11.1.0");
    // The offset comes from the date being converted, not from the clock: noon UTC is 08:00 in
    // July (-4) and 07:00 in January (-5).
    EXPECT_EQ(DateTime(2021, 7, 1, 12, 0, 0, DateTimeKind::Utc).ToLocalTime(), DateTime(2021, 7, 1, 8, 0, 0));
    EXPECT_EQ(DateTime(2021, 1, 1, 12, 0, 0, DateTimeKind::Utc).ToLocalTime(), DateTime(2021, 1, 1, 7, 0, 0));
    EXPECT_EQ(DateTime(2021, 7, 1, 8, 0, 0, DateTimeKind::Local).ToUniversalTime(), DateTime(2021, 7, 1, 12, 0, 0));
    EXPECT_EQ(DateTime(2021, 1, 1, 7, 0, 0, DateTimeKind::Local).ToUniversalTime(), DateTime(2021, 1, 1, 12, 0, 0));
    EXPECT_EQ(Text(DateTime(2021, 7, 1, 8, 0, 0, DateTimeKind::Local), u"zzz"), u"-04:00");
    // The percent sign marks a one-letter custom pattern, since a lone letter is read as a
    // standard format. One z writes the hour offset without padding, three write two-digit hours
    // and minutes.
    EXPECT_EQ(Text(DateTime(2021, 1, 1, 8, 0, 0, DateTimeKind::Local), u"%z"), u"-5");
}

// [SECTION] Arithmetic
TEST_F(DateTimeTest, AddingKeepsTheKindAndChecksTheRange)
{
    const DateTime t(2020, 1, 31, 10, 0, 0, DateTimeKind::Utc);
    // The day is cut to the length of the target month: January 31 becomes February 29 in 2020,
    // November 30 two months back and February 28 in 2021.
    EXPECT_EQ(t.AddMonths(1), DateTime(2020, 2, 29, 10, 0, 0));
    EXPECT_EQ(t.AddMonths(-2), DateTime(2019, 11, 30, 10, 0, 0));
    EXPECT_EQ(t.AddMonths(13), DateTime(2021, 2, 28, 10, 0, 0));
    EXPECT_EQ(DateTime(2020, 2, 29).AddYears(1), DateTime(2021, 2, 28));
    // The fraction counts as time: 1.5 days are 36 hours, so January 31 10:00 becomes February 1
    // 22:00.
    EXPECT_EQ(t.AddDays(1.5), DateTime(2020, 2, 1, 22, 0, 0));
    EXPECT_EQ(t.AddHours(-10).get_Hour(), 0);
    EXPECT_EQ(t.AddMilliseconds(0.5).get_Millisecond(), 1);  // whole milliseconds, half away from zero
    EXPECT_EQ(t.AddMilliseconds(-0.4), t);
    EXPECT_EQ(t.AddSeconds(90).get_Minute(), 1);
    EXPECT_EQ(t.AddMonths(1).get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ((t + TimeSpan::FromMinutes(5)).get_Minute(), 5);
    EXPECT_EQ((t - TimeSpan::FromDays(31)), DateTime(2019, 12, 31, 10, 0, 0));
    EXPECT_EQ((DateTime(2020, 3, 1) - DateTime(2020, 2, 1)).get_Days(), 29);
    Raised<System::ArgumentOutOfRangeException>([] { DateTime::MaxValue.AddTicks(1); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime::MinValue.AddDays(-1); });
    // This amount doesn't fit a 64-bit tick count, and converting such a double to an integer is
    // undefined in C++. The range has to be checked while the value is still a double.
    Raised<System::ArgumentOutOfRangeException>([] { DateTime::MinValue.AddDays(1e300); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime(9999, 12, 1).AddMonths(1); });
    Raised<System::ArgumentOutOfRangeException>([] { DateTime::MinValue.Subtract(TimeSpan(1)); });
}

TEST_F(DateTimeTest, ComparisonLooksAtTicksOnly)
{
    // Two values share their ticks but not their kind, and the third is one tick later, the
    // smallest difference there is.
    const DateTime utc(100, DateTimeKind::Utc), local(100, DateTimeKind::Local), later(101);
    EXPECT_TRUE(utc == local);
    EXPECT_TRUE(utc.Equals(local));
    EXPECT_LT(DateTime::Compare(utc, later), 0);
    EXPECT_GT(later.CompareTo(local), 0);
    EXPECT_TRUE(utc < later && later >= local);
    EXPECT_EQ(DateTime::SpecifyKind(utc, DateTimeKind::Local).get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime().get_Ticks(), 0);
    EXPECT_EQ(DateTime().get_Kind(), DateTimeKind::Unspecified);
}

// [SECTION] Text
TEST_F(DateTimeTest, InvariantText)
{
    // The 50 ms show up only in formats that write a fraction, and the Utc kind only in those that
    // write a zone mark.
    const DateTime t(2009, 6, 15, 13, 45, 30, 50, DateTimeKind::Utc);
    EXPECT_EQ(Text(t, nullptr), u"06/15/2009 13:45:30");
    EXPECT_EQ(Text(t, u"d"), u"06/15/2009");
    EXPECT_EQ(Text(t, u"D"), u"Monday, 15 June 2009");
    EXPECT_EQ(Text(t, u"f"), u"Monday, 15 June 2009 13:45");
    EXPECT_EQ(Text(t, u"g"), u"06/15/2009 13:45");
    EXPECT_EQ(Text(t, u"M"), u"June 15");
    EXPECT_EQ(Text(t, u"o"), u"2009-06-15T13:45:30.0500000Z");
    // The same pattern on an Unspecified value ends without a zone mark, while Utc gets the Z.
    EXPECT_EQ(Text(DateTime(2009, 6, 15, 13, 45, 30), u"o"), u"2009-06-15T13:45:30.0000000");
    EXPECT_EQ(Text(t, u"R"), u"Mon, 15 Jun 2009 13:45:30 GMT");
    EXPECT_EQ(Text(t, u"s"), u"2009-06-15T13:45:30");
    EXPECT_EQ(Text(t, u"t"), u"13:45");
    EXPECT_EQ(Text(t, u"T"), u"13:45:30");
    EXPECT_EQ(Text(t, u"u"), u"2009-06-15 13:45:30Z");
    EXPECT_EQ(Text(t, u"Y"), u"2009 June");
    // A single letter is looked up as a standard format, and an unknown one raises instead of
    // being copied to the output.
    Raised<System::FormatException>([&] { t.ToString(S(u"x")); });
}

TEST_F(DateTimeTest, CustomPatterns)
{
    // Single-digit fields tell padded patterns from unpadded ones: MM gives 06 and M gives 6.
    const DateTime t(2009, 6, 5, 3, 4, 5, 120);
    EXPECT_EQ(Text(t, u"yyyy-MM-dd HH:mm:ss.fff"), u"2009-06-05 03:04:05.120");
    EXPECT_EQ(Text(t, u"yy/M/d h:m:s"), u"09/6/5 3:4:5");
    EXPECT_EQ(Text(t, u"ddd dddd MMM MMMM"), u"Fri Friday Jun June");
    EXPECT_EQ(Text(t.AddHours(12), u"hh tt t"), u"03 PM P");
    // The twelve-hour clock has no hour 0, so midnight is written as 12 AM.
    EXPECT_EQ(Text(DateTime(2009, 1, 1), u"hh tt"), u"12 AM");
    // F drops trailing zeros where f keeps them: 120 ms is "120" with fff and "12" with FFF.
    EXPECT_EQ(Text(t, u"ss.FFF"), u"05.12");
    EXPECT_EQ(Text(DateTime(2009, 1, 1), u"ss.FFF"), u"00");  // no fraction: no point either
    // Both kinds of quotes and the backslash protect letters that would otherwise be read as
    // fields, such as the t in "at" and the h after HH.
    EXPECT_EQ(Text(t, u"'at' HH\\h \"sharp\""), u"at 03h sharp");
    EXPECT_EQ(Text(t, u"%d"), u"5");
    EXPECT_EQ(Text(DateTime(2009, 1, 1, 0, 0, 0, DateTimeKind::Utc), u"HH K zz"), u"00 Z +00");
    Raised<System::FormatException>([&] { t.ToString(S(u"'open")); });
    // A tick is the seventh decimal of a second, so eight f ask for a digit that doesn't exist.
    Raised<System::FormatException>([&] { t.ToString(S(u"ffffffff")); });
}

TEST_F(DateTimeTest, BoxedValuesFormatThroughTheirInterface)
{
    Ref<System::Object> box = Box(DateTime(2020, 5, 6));
    // The same boxed argument is used twice, once with a pattern and once without, which falls
    // back to the default text.
    EXPECT_EQ(U16(System::String::Format(S(u"{0:yyyyMMdd}|{0}"), box)), u"20200506|05/06/2020 00:00:00");
    EXPECT_EQ(Unbox<DateTime>(box), DateTime(2020, 5, 6));
    EXPECT_TRUE(box->Equals(Box(DateTime(2020, 5, 6))));
}

// [SECTION] TimeSpan
TEST(TimeSpanTest, PartsAndTotals)
{
    const TimeSpan t(1, 2, 3, 4, 5);
    EXPECT_EQ(t.get_Days(), 1);
    EXPECT_EQ(t.get_Hours(), 2);
    EXPECT_EQ(t.get_Minutes(), 3);
    EXPECT_EQ(t.get_Seconds(), 4);
    EXPECT_EQ(t.get_Milliseconds(), 5);
    // One day and two hours make the 26. The expected sum is rounded at every step, so the
    // comparison allows for a few units in the last place.
    EXPECT_DOUBLE_EQ(t.get_TotalHours(), 26.0 + 3.0 / 60 + 4.0 / 3600 + 0.005 / 3600);
    EXPECT_EQ(TimeSpan(0, 90, 0).get_Hours(), 1);  // parts may exceed their unit
    EXPECT_EQ(TimeSpan(-1, 0, 0).get_TotalMinutes(), -60.0);
    // The parts carry the sign of the whole: -90 minutes are -1 hour and -30 minutes.
    EXPECT_EQ(TimeSpan(-90 * TimeSpan::TicksPerMinute).get_Minutes(), -30);
    // The From functions round to whole milliseconds, halves away from zero: 1.5 ms becomes 2,
    // -1.5 becomes -2, and 0.0004 s is 0.4 ms and becomes 0.
    EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).get_Ticks(), 2 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromMilliseconds(-1.5).get_Ticks(), -2 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSeconds(0.0004).get_Ticks(), 0);
    EXPECT_EQ(TimeSpan::FromDays(0.5), TimeSpan(12, 0, 0));
    // The largest span is 922337203685477.5807 ms, but the total stops at the last whole
    // millisecond.
    EXPECT_EQ(TimeSpan::MaxValue.get_TotalMilliseconds(), (double)(INT64_MAX / TimeSpan::TicksPerMillisecond));
}

TEST(TimeSpanTest, RangeErrors)
{
    Raised<System::OverflowException>([] { TimeSpan::MaxValue.Add(TimeSpan(1)); });
    Raised<System::OverflowException>([] { TimeSpan::MinValue.Subtract(TimeSpan(1)); });
    // The smallest 64-bit value has no positive counterpart, so neither Negate nor Duration can
    // answer for it.
    Raised<System::OverflowException>([] { TimeSpan::MinValue.Negate(); });
    Raised<System::OverflowException>([] { TimeSpan::MinValue.Duration(); });
    Raised<System::OverflowException>([] { TimeSpan::FromDays(1e20); });
    // NaN compares false with every bound, so a range check written with comparisons alone may let
    // it through. It raises another exception than values that are too large.
    Raised<System::ArgumentException>([] { TimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()); });
    // INT32_MAX days alone are about 1.9e21 ticks, beyond 64 bits. The constructor reports this as
    // an argument error, while the arithmetic above raises OverflowException.
    Raised<System::ArgumentOutOfRangeException>([] { TimeSpan(INT32_MAX, INT32_MAX, 0, 0); });
    EXPECT_EQ(TimeSpan(-5).Duration(), TimeSpan(5));
    EXPECT_EQ(-TimeSpan(7), TimeSpan(-7));
}

TEST(TimeSpanTest, Text)
{
    EXPECT_EQ(U16(TimeSpan::Zero.ToString()), u"00:00:00");
    EXPECT_EQ(U16(TimeSpan(1, 2, 3).ToString()), u"01:02:03");
    // The default form adds days and fraction only when they aren't zero, and then writes all
    // seven digits: 7 ms is .0070000.
    EXPECT_EQ(U16(TimeSpan(3, 4, 5, 6, 7).ToString()), u"3.04:05:06.0070000");
    // One sign in front covers all parts.
    EXPECT_EQ(U16(TimeSpan(-3, -4, -5, -6).ToString(S(u"c"))), u"-3.04:05:06");
    // Format g leaves the hours unpadded and trims the fraction, so 70 ms is .07. Format G writes
    // days and seven digits even when they are zero.
    EXPECT_EQ(U16(TimeSpan(3, 4, 5, 6, 70).ToString(S(u"g"))), u"3:4:05:06.07");
    EXPECT_EQ(U16(TimeSpan(0, 4, 5, 6).ToString(S(u"g"))), u"4:05:06");
    EXPECT_EQ(U16(TimeSpan(0, 4, 5, 6).ToString(S(u"G"))), u"0:04:05:06.0000000");
    Raised<System::FormatException>([] { TimeSpan(1).ToString(S(u"x")); });
}

// [SECTION] Parsing
TEST_F(DateTimeTest, ParseReadsTheFormsItsTextWrites)
{
    SetZone("CST-8");  // UTC+8
    struct Case
    {
        const char16_t* text;
        DateTime expected;
        DateTimeKind kind;
    };
    const DateTime day(2021, 6, 30, 20, 30, 15);
    // Text with a zone is turned into local time. 20:30:15Z is 04:30:15 on the next day at UTC+8;
    // +08:00 is the zone itself and changes nothing; -01:30 means 22:00:15 UTC, which is 06:00:15
    // local. Text without a zone keeps its digits and stays Unspecified.
    const Case cases[] = {
        { u"06/30/2021 20:30:15", day, DateTimeKind::Unspecified },
        { u"2021-06-30T20:30:15", day, DateTimeKind::Unspecified },
        { u"2021-06-30T20:30:15.1234567", day.AddTicks(1234567), DateTimeKind::Unspecified },
        { u"2021-06-30T20:30:15.0000001Z", DateTime(2021, 7, 1, 4, 30, 15).AddTicks(1), DateTimeKind::Local },
        { u"2021-06-30T20:30:15.0000000+08:00", day, DateTimeKind::Local },
        { u"2021-06-30T20:30:15.0000000-01:30", DateTime(2021, 7, 1, 6, 0, 15), DateTimeKind::Local },
    };
    for (const Case& c : cases)
    {
        const DateTime parsed = DateTime::Parse(S(c.text));
        EXPECT_EQ(parsed.get_Ticks(), c.expected.get_Ticks()) << Utf8(S(c.text));
        EXPECT_EQ(parsed.get_Kind(), c.kind);
    }
    // What the type writes, it reads back.
    const DateTime local = DateTime(2022, 1, 2, 3, 4, 5, DateTimeKind::Local).AddTicks(42);
    // The o format writes seven decimals and the local offset, so the 42 extra ticks and the
    // moment both survive.
    EXPECT_EQ(DateTime::Parse(local.ToString(S(u"o"))).get_Ticks(), local.get_Ticks());
    // The default and s formats write no fraction. This works because day holds whole seconds.
    EXPECT_EQ(DateTime::Parse(day.ToString()), day);
    EXPECT_EQ(DateTime::Parse(day.ToString(S(u"s"))), day);
}

TEST_F(DateTimeTest, ParseRefusesOtherText)
{
    // Some entries have the right shape but an impossible field, such as February 29 in 2021,
    // month 13 or hour 24. Others are off by a detail: a space for the T, three decimals, a
    // trailing letter, a one-digit offset hour, missing seconds.
    for (const char16_t* text : { u"", u"yesterday", u"2021-02-29T00:00:00", u"13/01/2021 00:00:00", u"2021-06-30 20:30:15",
                                  u"2021-06-30T24:00:00", u"2021-06-30T20:30:15.123", u"2021-06-30T20:30:15.1234567X",
                                  u"2021-06-30T20:30:15.1234567+8:00", u"06/30/2021 20:30", u"2021-06-30T20:30:1a" })
        Raised<System::FormatException>([&] { DateTime::Parse(S(text)); });
    Raised<System::ArgumentNullException>([] { DateTime::Parse(nullptr); });
}

// [SECTION] Stopwatch
#include "Platform/ClassLibrary/Diagnostics/Stopwatch.h"

namespace
{
    TEST(StopwatchTest, AddsRunningIntervalsOnly)
    {
        using System::Diagnostics::Stopwatch;
        quorax::Ref<Stopwatch> watch = quorax::New<Stopwatch>();
        EXPECT_FALSE(watch->get_IsRunning());
        EXPECT_EQ(watch->get_ElapsedTicks(), 0);
        watch->Start();
        EXPECT_TRUE(watch->get_IsRunning());
        // Taken after Start, so the whole wait falls inside the measured interval and the lower
        // bounds below hold on a slow machine too.
        const int64_t t0 = Stopwatch::GetTimestamp();
        while (Stopwatch::GetTimestamp() - t0 < 2000000)  // 2 ms of the monotonic clock
        {
        }
        watch->Stop();
        const int64_t stopped = watch->get_ElapsedTicks();
        EXPECT_GE(stopped, 2000000);
        EXPECT_GE(watch->get_ElapsedMilliseconds(), 2);
        // Elapsed ticks are nanoseconds here, while a TimeSpan tick is 100 ns.
        EXPECT_EQ(watch->get_Elapsed().get_Ticks(), stopped / 100);
        EXPECT_EQ(watch->get_ElapsedTicks(), stopped);  // stopped: no more time counts
        watch->Start();
        // A second Start goes on from the stored total instead of starting at zero. The clock may
        // not have moved yet, so equality is allowed.
        EXPECT_GE(watch->get_ElapsedTicks(), stopped);
        watch->Reset();
        EXPECT_FALSE(watch->get_IsRunning());
        EXPECT_EQ(watch->get_ElapsedTicks(), 0);
        EXPECT_TRUE(Stopwatch::StartNew()->get_IsRunning());
    }
}
