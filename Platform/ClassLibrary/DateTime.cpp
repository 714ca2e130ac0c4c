// [SECTION] DateTime: the calendar over ticks, the clock, the system's time zone, text.

#include "Platform/ClassLibrary/DateTime.h"

#include <math.h>
#include <time.h>

#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuffer.h"
#include "Platform/ClassLibrary/Globalization/DateTimeFormatInfo.h"

using namespace quorax;
using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;
using System::detail::StringBuffer;
using System::detail::ThrowArgumentOutOfRange;

namespace
{
    constexpr int64_t kTicksTo1970 = 621355968000000000;  // 1970-01-01 00:00 UTC
    constexpr int64_t kDaysPer400Years = 146097;
    constexpr int64_t kDaysPer100Years = 36524;
    constexpr int64_t kDaysPer4Years = 1461;
    constexpr int64_t kMaxMilliseconds = DateTime::MaxTicks / TimeSpan::TicksPerMillisecond + 1;
    constexpr int32_t kDaysToMonth365[13] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365 };
    constexpr int32_t kDaysToMonth366[13] = { 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366 };
    const char* const kDayNames[7] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    const char* const kMonthNames[12] = { "January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December" };

    int64_t SystemClock()
    {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return kTicksTo1970 + (int64_t)now.tv_sec * TimeSpan::TicksPerSecond + now.tv_nsec / 100;
    }

    DateTime::Clock s_Clock = nullptr;  // null: the system clock

    int64_t UtcTicksNow()
    {
        const DateTime::Clock clock = __atomic_load_n(&s_Clock, __ATOMIC_ACQUIRE);
        return clock != nullptr ? clock() : SystemClock();
    }

    bool IsLeap(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

    int64_t DateToTicks(int32_t year, int32_t month, int32_t day)
    {
        if (year < 1 || year > 9999 || month < 1 || month > 12)
            ThrowArgumentOutOfRange("", "Year, Month, and Day parameters describe an un-representable DateTime.");
        const int32_t* days = IsLeap(year) ? kDaysToMonth366 : kDaysToMonth365;
        if (day < 1 || day > days[month] - days[month - 1])
            ThrowArgumentOutOfRange("", "Year, Month, and Day parameters describe an un-representable DateTime.");
        const int64_t y = year - 1;
        return (y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1) * TimeSpan::TicksPerDay;
    }

    int64_t TimeToTicks(int32_t hour, int32_t minute, int32_t second)
    {
        if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60)
            ThrowArgumentOutOfRange("", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
        return ((int64_t)hour * 3600 + minute * 60 + second) * TimeSpan::TicksPerSecond;
    }

    uint64_t KindBits(DateTimeKind kind)
    {
        switch (kind)
        {
            case DateTimeKind::Unspecified: return 0;
            case DateTimeKind::Utc: return DateTime::kKindUtc;
            case DateTimeKind::Local: return DateTime::kKindLocal;
        }
        System::detail::ThrowArgument("Invalid DateTimeKind value.", "kind");
    }

    uint64_t CheckedData(int64_t ticks, DateTimeKind kind)
    {
        if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks)
            ThrowArgumentOutOfRange("ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
        return (uint64_t)ticks | KindBits(kind);
    }

    struct Civil
    {
        int32_t year, month, day, dayOfYear;
    };

    Civil ToCivil(int64_t ticks)
    {
        int64_t n = ticks / TimeSpan::TicksPerDay;
        const int64_t y400 = n / kDaysPer400Years;
        n -= y400 * kDaysPer400Years;
        int64_t y100 = n / kDaysPer100Years;
        if (y100 == 4)
            y100 = 3;  // the last day of a 400-year cycle
        n -= y100 * kDaysPer100Years;
        const int64_t y4 = n / kDaysPer4Years;
        n -= y4 * kDaysPer4Years;
        int64_t y1 = n / 365;
        if (y1 == 4)
            y1 = 3;  // the last day of a leap year
        n -= y1 * 365;
        Civil c;
        c.year = (int32_t)(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
        c.dayOfYear = (int32_t)n + 1;
        const int32_t* days = IsLeap(c.year) ? kDaysToMonth366 : kDaysToMonth365;
        int32_t m = 1;
        while (n >= days[m])
            ++m;
        c.month = m;
        c.day = (int32_t)(n - days[m - 1]) + 1;
        return c;
    }

    // The system zone's offset from UTC at a UTC instant, in ticks.
    int64_t LocalOffsetAtUtc(int64_t utcTicks)
    {
        const time_t seconds = (time_t)((utcTicks - kTicksTo1970) / TimeSpan::TicksPerSecond);
        tm local;
        if (localtime_r(&seconds, &local) == nullptr)
            return 0;
        return (int64_t)local.tm_gmtoff * TimeSpan::TicksPerSecond;
    }

    int64_t ClampTicks(int64_t ticks) { return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks); }

    int64_t UtcToLocal(int64_t utcTicks) { return ClampTicks(utcTicks + LocalOffsetAtUtc(utcTicks)); }

    // The offset that applies to a local wall time: the one at the instant it names (in a
    // gap or an overlap the offset before the change).
    int64_t OffsetOfLocal(int64_t localTicks)
    {
        const int64_t guess = LocalOffsetAtUtc(localTicks);
        const int64_t offset = LocalOffsetAtUtc(localTicks - guess);
        return offset == guess ? offset : LocalOffsetAtUtc(localTicks - offset);
    }

    int64_t LocalToUtc(int64_t localTicks) { return ClampTicks(localTicks - OffsetOfLocal(localTicks)); }
}

// [SECTION] Construction, clock, calendar
DateTime::DateTime(int64_t ticks) : m_DateData(CheckedData(ticks, DateTimeKind::Unspecified)) {}
DateTime::DateTime(int64_t ticks, DateTimeKind kind) : m_DateData(CheckedData(ticks, kind)) {}
DateTime::DateTime(int32_t year, int32_t month, int32_t day) : m_DateData((uint64_t)DateToTicks(year, month, day)) {}
DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
    : DateTime(year, month, day, hour, minute, second, 0, DateTimeKind::Unspecified)
{
}
DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind)
{
}
DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
    : DateTime(year, month, day, hour, minute, second, millisecond, DateTimeKind::Unspecified)
{
}
DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
                   DateTimeKind kind)
{
    if (millisecond < 0 || millisecond >= 1000)
        ThrowArgumentOutOfRange("millisecond", "Valid values are between 0 and 999, inclusive.");
    const int64_t ticks = DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) + millisecond * TimeSpan::TicksPerMillisecond;
    m_DateData = CheckedData(ticks, kind);
}

void DateTime::SetClock(Clock clock) { __atomic_store_n(&s_Clock, clock, __ATOMIC_RELEASE); }

DateTime DateTime::get_UtcNow() { return FromData((uint64_t)ClampTicks(UtcTicksNow()) | kKindUtc); }
DateTime DateTime::get_Now() { return FromData((uint64_t)UtcToLocal(UtcTicksNow()) | kKindLocal); }
DateTime DateTime::get_Today() { return get_Now().get_Date(); }

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        ThrowArgumentOutOfRange("month", "Month must be between one and twelve.");
    if (year < 1 || year > 9999)
        ThrowArgumentOutOfRange("year", "Year must be between 1 and 9999.");
    const int32_t* days = IsLeap(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        ThrowArgumentOutOfRange("year", "Year must be between 1 and 9999.");
    return IsLeap(year);
}

int32_t DateTime::Compare(DateTime t1, DateTime t2)
{
    return t1.get_Ticks() < t2.get_Ticks() ? -1 : (t1.get_Ticks() > t2.get_Ticks() ? 1 : 0);
}

DateTimeKind DateTime::get_Kind() const
{
    if ((m_DateData & kKindLocal) != 0)
        return DateTimeKind::Local;
    return (m_DateData & kKindUtc) != 0 ? DateTimeKind::Utc : DateTimeKind::Unspecified;
}

int32_t DateTime::get_Year() const { return ToCivil(get_Ticks()).year; }
int32_t DateTime::get_Month() const { return ToCivil(get_Ticks()).month; }
int32_t DateTime::get_Day() const { return ToCivil(get_Ticks()).day; }
int32_t DateTime::get_DayOfYear() const { return ToCivil(get_Ticks()).dayOfYear; }
System::DayOfWeek DateTime::get_DayOfWeek() const { return (DayOfWeek)((get_Ticks() / TimeSpan::TicksPerDay + 1) % 7); }
DateTime DateTime::get_Date() const
{
    const int64_t ticks = get_Ticks();
    return FromData((uint64_t)(ticks - ticks % TimeSpan::TicksPerDay) | (m_DateData & ~kTicksMask));
}

// [SECTION] Arithmetic
DateTime DateTime::AddTicks(int64_t value) const
{
    const int64_t ticks = get_Ticks();
    if (value > MaxTicks - ticks || value < -ticks)
        ThrowArgumentOutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
    return FromData((uint64_t)(ticks + value) | (m_DateData & ~kTicksMask));
}

namespace
{
    // Whole milliseconds, half away from zero, as the class library has always rounded.
    DateTime AddScaled(const DateTime& d, double value, int64_t scale)
    {
        const double milliseconds = value * (double)scale + (value >= 0 ? 0.5 : -0.5);
        if (!(milliseconds > (double)-kMaxMilliseconds && milliseconds < (double)kMaxMilliseconds))
            ThrowArgumentOutOfRange("value", "Value to add was out of range.");
        return d.AddTicks((int64_t)milliseconds * TimeSpan::TicksPerMillisecond);
    }
}

DateTime DateTime::AddMilliseconds(double value) const { return AddScaled(*this, value, 1); }
DateTime DateTime::AddSeconds(double value) const { return AddScaled(*this, value, 1000); }
DateTime DateTime::AddMinutes(double value) const { return AddScaled(*this, value, 60000); }
DateTime DateTime::AddHours(double value) const { return AddScaled(*this, value, 3600000); }
DateTime DateTime::AddDays(double value) const { return AddScaled(*this, value, 86400000); }

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120000 || months > 120000)
        ThrowArgumentOutOfRange("months", "Months value must be between +/-120000.");
    const Civil c = ToCivil(get_Ticks());
    int32_t index = c.month - 1 + months;
    int32_t year = c.year + index / 12;
    index %= 12;
    if (index < 0)
    {
        index += 12;
        --year;
    }
    if (year < 1 || year > 9999)
        ThrowArgumentOutOfRange("months", "The added or subtracted value results in an un-representable DateTime.");
    const int32_t month = index + 1;
    const int32_t last = DaysInMonth(year, month);
    const int64_t ticks = DateToTicks(year, month, c.day < last ? c.day : last) + get_Ticks() % TimeSpan::TicksPerDay;
    return FromData((uint64_t)ticks | (m_DateData & ~kTicksMask));
}

DateTime DateTime::AddYears(int32_t value) const
{
    if (value < -10000 || value > 10000)
        ThrowArgumentOutOfRange("years", "The added or subtracted value results in an un-representable DateTime.");
    return AddMonths(value * 12);
}

DateTime DateTime::Subtract(TimeSpan value) const
{
    const int64_t ticks = get_Ticks();
    const int64_t v = value.get_Ticks();
    if (v > ticks || v < ticks - MaxTicks)
        ThrowArgumentOutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
    return FromData((uint64_t)(ticks - v) | (m_DateData & ~kTicksMask));
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    return FromData((uint64_t)LocalToUtc(get_Ticks()) | kKindUtc);
}

DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    return FromData((uint64_t)UtcToLocal(get_Ticks()) | kKindLocal);
}

// [SECTION] Reading the invariant forms
namespace
{
    // Digits of s from at, exactly count of them; false when a unit is no digit.
    bool ReadDigits(const char16_t* s, int32_t at, int32_t count, int32_t* value)
    {
        int32_t v = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const char16_t c = s[at + i];
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *value = v;
        return true;
    }

    bool Is(const char16_t* s, int32_t at, char16_t c) { return s[at] == c; }

    [[noreturn]] void ThrowNotADate() { System::detail::ThrowFormat("String was not recognized as a valid DateTime."); }

    int64_t TicksOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
    {
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month) ||
            hour > 23 || minute > 59 || second > 59)
            ThrowNotADate();
        return DateTime(year, month, day, hour, minute, second).get_Ticks();
    }
}

DateTime DateTime::Parse(Ref<String> text)
{
    if (text.Get() == nullptr)
        quorax::ThrowArgumentNull("s");
    const char16_t* s = text->Chars();
    const int32_t n = text->get_Length();
    int32_t year, month, day, hour, minute, second;
    if (n == 19 && Is(s, 2, u'/') && Is(s, 5, u'/') && Is(s, 10, u' ') && Is(s, 13, u':') && Is(s, 16, u':'))
    {
        if (!ReadDigits(s, 0, 2, &month) || !ReadDigits(s, 3, 2, &day) || !ReadDigits(s, 6, 4, &year) || !ReadDigits(s, 11, 2, &hour) ||
            !ReadDigits(s, 14, 2, &minute) || !ReadDigits(s, 17, 2, &second))
            ThrowNotADate();
        return DateTime(TicksOf(year, month, day, hour, minute, second), DateTimeKind::Unspecified);
    }
    if (n < 19 || !Is(s, 4, u'-') || !Is(s, 7, u'-') || !Is(s, 10, u'T') || !Is(s, 13, u':') || !Is(s, 16, u':') ||
        !ReadDigits(s, 0, 4, &year) || !ReadDigits(s, 5, 2, &month) || !ReadDigits(s, 8, 2, &day) || !ReadDigits(s, 11, 2, &hour) ||
        !ReadDigits(s, 14, 2, &minute) || !ReadDigits(s, 17, 2, &second))
        ThrowNotADate();
    int64_t ticks = TicksOf(year, month, day, hour, minute, second);
    if (n == 19)
        return DateTime(ticks, DateTimeKind::Unspecified);  // "s"
    int32_t fraction = 0;
    if (n < 27 || !Is(s, 19, u'.') || !ReadDigits(s, 20, 7, &fraction))
        ThrowNotADate();
    ticks += fraction;
    if (n == 27)
        return DateTime(ticks, DateTimeKind::Unspecified);
    int64_t offset = 0;
    if (n == 28 && Is(s, 27, u'Z'))
        offset = 0;
    else if (n == 33 && (Is(s, 27, u'+') || Is(s, 27, u'-')) && Is(s, 30, u':'))
    {
        int32_t oh, om;
        if (!ReadDigits(s, 28, 2, &oh) || !ReadDigits(s, 31, 2, &om) || oh > 14 || om > 59)
            ThrowNotADate();
        offset = (oh * 60 + om) * TimeSpan::TicksPerMinute * (Is(s, 27, u'-') ? -1 : 1);
    }
    else
        ThrowNotADate();
    const int64_t utc = ticks - offset;
    if (utc < 0 || utc > MaxTicks)
        ThrowNotADate();
    return FromData((uint64_t)utc | kKindUtc).ToLocalTime();
}

// [SECTION] Text (invariant culture)
namespace
{
    void AppendNumber(StringBuffer& out, int64_t value, int32_t minDigits)
    {
        char text[24];
        int n = 0;
        do
        {
            text[n++] = (char)('0' + value % 10);
            value /= 10;
        } while (value != 0);
        if (minDigits > n)
            out.Append(u'0', minDigits - n);
        while (n > 0)
            out.Append((char16_t)text[--n]);
    }

    // "+hh:mm" style offsets of the system zone (or of UTC).
    void AppendOffset(StringBuffer& out, int64_t offsetTicks, int32_t repeat)
    {
        out.Append(offsetTicks < 0 ? u'-' : u'+');
        if (offsetTicks < 0)
            offsetTicks = -offsetTicks;
        const int64_t minutes = offsetTicks / TimeSpan::TicksPerMinute;
        AppendNumber(out, minutes / 60, repeat == 1 ? 1 : 2);
        if (repeat >= 3)
        {
            out.Append(u':');
            AppendNumber(out, minutes % 60, 2);
        }
    }

    int32_t RepeatAt(const char16_t* f, int32_t length, int32_t i)
    {
        int32_t n = 1;
        while (i + n < length && f[i + n] == f[i])
            ++n;
        return n;
    }

    void AppendCustom(StringBuffer& out, const DateTime& d, const char16_t* f, int32_t length)
    {
        const int64_t ticks = d.get_Ticks();
        const Civil c = ToCivil(ticks);
        const int64_t time = ticks % TimeSpan::TicksPerDay;
        const int32_t hour = (int32_t)(time / TimeSpan::TicksPerHour);
        for (int32_t i = 0; i < length;)
        {
            const char16_t ch = f[i];
            int32_t n = RepeatAt(f, length, i);
            switch (ch)
            {
                case u'd':
                    if (n <= 2)
                        AppendNumber(out, c.day, n);
                    else
                    {
                        const char* name = kDayNames[(int)d.get_DayOfWeek()];
                        if (n == 3)
                            out.AppendAscii(name, 3);
                        else
                            out.AppendAscii(name);
                    }
                    break;
                case u'M':
                    if (n <= 2)
                        AppendNumber(out, c.month, n);
                    else if (n == 3)
                        out.AppendAscii(kMonthNames[c.month - 1], 3);
                    else
                        out.AppendAscii(kMonthNames[c.month - 1]);
                    break;
                case u'y':
                    if (n <= 2)
                        AppendNumber(out, c.year % 100, n);
                    else
                        AppendNumber(out, c.year, n);
                    break;
                case u'h':
                    n = n > 2 ? 2 : n;
                    AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, n);
                    break;
                case u'H':
                    n = n > 2 ? 2 : n;
                    AppendNumber(out, hour, n);
                    break;
                case u'm':
                    n = n > 2 ? 2 : n;
                    AppendNumber(out, time / TimeSpan::TicksPerMinute % 60, n);
                    break;
                case u's':
                    n = n > 2 ? 2 : n;
                    AppendNumber(out, time / TimeSpan::TicksPerSecond % 60, n);
                    break;
                case u'f':
                case u'F':
                {
                    if (n > 7)
                        System::detail::ThrowFormatBadInput();
                    int64_t fraction = time % TimeSpan::TicksPerSecond;
                    for (int32_t k = n; k < 7; ++k)
                        fraction /= 10;
                    if (ch == u'f')
                        AppendNumber(out, fraction, n);
                    else
                    {
                        // F drops trailing zeros, and a zero fraction with the point before it.
                        int32_t digits = n;
                        while (digits > 0 && fraction % 10 == 0)
                        {
                            fraction /= 10;
                            --digits;
                        }
                        if (digits > 0)
                            AppendNumber(out, fraction, digits);
                        else if (out.Length() > 0 && out.Units()[out.Length() - 1] == u'.')
                            out.Truncate(out.Length() - 1);
                    }
                    break;
                }
                case u't':
                    if (n == 1)
                        out.Append(hour < 12 ? u'A' : u'P');
                    else
                        out.AppendAscii(hour < 12 ? "AM" : "PM");
                    break;
                case u'K':
                    n = 1;
                    if (d.get_Kind() == DateTimeKind::Utc)
                        out.Append(u'Z');
                    else if (d.get_Kind() == DateTimeKind::Local)
                        AppendOffset(out, OffsetOfLocal(ticks), 3);
                    break;
                case u'z':
                    // UTC for a UTC time, the system zone otherwise.
                    AppendOffset(out, d.get_Kind() == DateTimeKind::Utc ? 0 : OffsetOfLocal(ticks), n > 3 ? 3 : n);
                    break;
                case u':':
                case u'/':
                    n = 1;
                    out.Append(ch);
                    break;
                case u'\'':
                case u'"':
                {
                    int32_t j = i + 1;
                    for (; j < length && f[j] != ch; ++j)
                    {
                        if (f[j] == u'\\' && j + 1 < length)
                            ++j;
                        out.Append(f[j]);
                    }
                    if (j == length)
                        System::detail::ThrowFormat("Cannot find a matching quote character for the character '\''.");
                    n = j - i + 1;
                    break;
                }
                case u'%':
                    // A one-letter custom pattern; "%%" is invalid.
                    if (i + 1 >= length || f[i + 1] == u'%')
                        System::detail::ThrowFormatBadInput();
                    n = 1;
                    break;
                case u'\\':
                    if (i + 1 >= length)
                        System::detail::ThrowFormatBadInput();
                    out.Append(f[i + 1]);
                    n = 2;
                    break;
                default:
                    n = 1;
                    out.Append(ch);
                    break;
            }
            i += n;
        }
    }

    // The pattern of a standard format letter, or null; R and u also want UTC.
    const char16_t* StandardPattern(char16_t letter, bool& toUtc)
    {
        toUtc = false;
        switch (letter)
        {
            case u'd': return u"MM/dd/yyyy";
            case u'D': return u"dddd, dd MMMM yyyy";
            case u'f': return u"dddd, dd MMMM yyyy HH:mm";
            case u'F': return u"dddd, dd MMMM yyyy HH:mm:ss";
            case u'g': return u"MM/dd/yyyy HH:mm";
            case u'G': return u"MM/dd/yyyy HH:mm:ss";
            case u'M':
            case u'm': return u"MMMM dd";
            case u'o':
            case u'O': return u"yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
            case u'R':
            case u'r': toUtc = true; return u"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
            case u's': return u"yyyy'-'MM'-'dd'T'HH':'mm':'ss";
            case u't': return u"HH:mm";
            case u'T': return u"HH:mm:ss";
            case u'u': toUtc = true; return u"yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
            case u'y':
            case u'Y': return u"yyyy MMMM";
            default: return nullptr;
        }
    }

    int32_t Length16(const char16_t* s)
    {
        int32_t n = 0;
        while (s[n] != 0)
            ++n;
        return n;
    }
}

Ref<System::String> DateTime::ToString() const { return ToString(Ref<String>(), nullptr); }
Ref<System::String> DateTime::ToString(Ref<String> format) const { return ToString(format, nullptr); }

Ref<System::String> DateTime::ToString(Ref<String> format, Ref<IFormatProvider>) const
{
    DateTime value = *this;
    const char16_t* pattern = u"MM/dd/yyyy HH:mm:ss";
    int32_t length = Length16(pattern);
    if (format.Get() != nullptr && format->get_Length() == 1)
    {
        bool toUtc = false;
        pattern = StandardPattern(format->Chars()[0], toUtc);
        if (pattern == nullptr)
            detail::ThrowFormat("Input string was not in a correct format.");
        length = Length16(pattern);
        if (toUtc && value.get_Kind() == DateTimeKind::Local)
            value = value.ToUniversalTime();
    }
    else if (format.Get() != nullptr && format->get_Length() > 1)
    {
        pattern = format->Chars();
        length = format->get_Length();
    }
    StringBuffer out;
    AppendCustom(out, value, pattern, length);
    return out.ToString();
}

// [SECTION] Metadata
QUORAX_REGISTER_TYPE(System::DateTimeKind, "mscorlib.dll");
QUORAX_REGISTER_TYPE(System::DayOfWeek, "mscorlib.dll");

QUORAX_REGISTER(System::DateTime, "mscorlib.dll")
{
    using System::DateTimeKind;
    QUORAX_FIELD(m_DateData, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(int64_t);
    QUORAX_CONSTRUCTOR(int64_t, DateTimeKind);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, DateTimeKind);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, DateTimeKind);
    QUORAX_METHOD(get_UtcNow);
    QUORAX_METHOD(get_Now);
    QUORAX_METHOD(get_Today);
    QUORAX_METHOD(DaysInMonth);
    QUORAX_METHOD(IsLeapYear);
    QUORAX_METHOD(SpecifyKind);
    QUORAX_METHOD(Compare);
    QUORAX_METHOD(get_Ticks);
    QUORAX_METHOD(get_Kind);
    QUORAX_METHOD(get_Year);
    QUORAX_METHOD(get_Month);
    QUORAX_METHOD(get_Day);
    QUORAX_METHOD(get_DayOfYear);
    QUORAX_METHOD(get_DayOfWeek);
    QUORAX_METHOD(get_Hour);
    QUORAX_METHOD(get_Minute);
    QUORAX_METHOD(get_Second);
    QUORAX_METHOD(get_Millisecond);
    QUORAX_METHOD(get_Date);
    QUORAX_METHOD(get_TimeOfDay);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(AddTicks);
    QUORAX_METHOD(AddMilliseconds);
    QUORAX_METHOD(AddSeconds);
    QUORAX_METHOD(AddMinutes);
    QUORAX_METHOD(AddHours);
    QUORAX_METHOD(AddDays);
    QUORAX_METHOD(AddMonths);
    QUORAX_METHOD(AddYears);
    QUORAX_OVERLOAD(Subtract, TimeSpan(DateTime));
    QUORAX_OVERLOAD(Subtract, DateTime(TimeSpan));
    QUORAX_METHOD(ToUniversalTime);
    QUORAX_METHOD(ToLocalTime);
    QUORAX_OVERLOAD(Parse, DateTime(Ref<String>));
    QUORAX_OVERLOAD(Parse, DateTime(Ref<String>, Ref<IFormatProvider>, Globalization::DateTimeStyles));
    QUORAX_METHOD(CompareTo);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(ToString, Ref<String>());
    QUORAX_OVERLOAD(ToString, Ref<String>(Ref<String>));
    QUORAX_OVERLOAD(ToString, Ref<String>(Ref<String>, Ref<IFormatProvider>));
}
