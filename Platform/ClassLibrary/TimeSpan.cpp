// [SECTION] TimeSpan

#include "Platform/ClassLibrary/TimeSpan.h"

#include <math.h>
#include <stdio.h>

#include "Platform/ClassLibrary/StringBuffer.h"

using namespace quorax;
using System::TimeSpan;

namespace
{
    constexpr const char* kTooLong = "TimeSpan overflowed because the duration is too long.";

    // Shared by the constructors that take parts. The parts are widened to 64 bits and summed
    // before the range check, so they may have mixed signs or exceed their usual limits: 1 hour
    // and -90 minutes give -1800 seconds, hence -1800000 ms and -18000000000 ticks.
    int64_t PartsToTicks(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds)
    {
        // Every part fits in 32 bits, so the sum in milliseconds cannot overflow 64.
        const int64_t total = (days * 86400 + hours * 3600 + minutes * 60 + seconds) * 1000 + milliseconds;
        // Comparing with the limits divided by 10000 keeps the multiplication below from
        // overflowing. The largest total that passes is 922337203685477 ms, a little short of
        // MaxValue.
        if (total > INT64_MAX / TimeSpan::TicksPerMillisecond || total < INT64_MIN / TimeSpan::TicksPerMillisecond)
            System::detail::ThrowArgumentOutOfRange("", kTooLong);
        return total * TimeSpan::TicksPerMillisecond;
    }

    // Does the work of the From* methods; scale is the number of milliseconds in one unit of
    // value.
    TimeSpan Interval(double value, double scale)
    {
        // NaN has to be caught first: it compares false with both limits below and would reach the
        // integer cast, which is undefined for it.
        if (isnan(value))
            Throw(New<System::ArgumentException>(QUORAX_STR("TimeSpan does not accept floating point Not-a-Number values.")));
        // Adding half a millisecond away from zero makes the truncating cast round to nearest.
        // FromSeconds(1.2346) gives 1234.6 + 0.5 = 1235.1 and so 1235 ms; the negative value gives
        // -1235 ms.
        const double milliseconds = value * scale + (value >= 0 ? 0.5 : -0.5);
        // Infinities are caught here as well. The check comes before the cast, which is undefined
        // for a double outside the range of int64_t.
        if (milliseconds > (double)(INT64_MAX / TimeSpan::TicksPerMillisecond) || milliseconds < (double)(INT64_MIN / TimeSpan::TicksPerMillisecond))
            System::detail::ThrowOverflow(kTooLong);
        return TimeSpan((int64_t)milliseconds * TimeSpan::TicksPerMillisecond);
    }
}

TimeSpan::TimeSpan(int32_t hours, int32_t minutes, int32_t seconds) : m_Ticks(PartsToTicks(0, hours, minutes, seconds, 0)) {}
TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds)
    : m_Ticks(PartsToTicks(days, hours, minutes, seconds, 0))
{
}
TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
    : m_Ticks(PartsToTicks(days, hours, minutes, seconds, milliseconds))
{
}

TimeSpan TimeSpan::FromMilliseconds(double value) { return Interval(value, 1); }
TimeSpan TimeSpan::FromSeconds(double value) { return Interval(value, 1000); }
TimeSpan TimeSpan::FromMinutes(double value) { return Interval(value, 60000); }
TimeSpan TimeSpan::FromHours(double value) { return Interval(value, 3600000); }
TimeSpan TimeSpan::FromDays(double value) { return Interval(value, 86400000); }

// The get_Total* methods express the whole duration in one unit with its fraction, where get_Days
// and its like give one truncated component: 36 hours is about 1.5 here and 1 there. A double
// holds 53 significant bits, so very long durations lose their last ticks.
double TimeSpan::get_TotalDays() const { return (double)m_Ticks * (1.0 / TicksPerDay); }
double TimeSpan::get_TotalHours() const { return (double)m_Ticks * (1.0 / TicksPerHour); }
double TimeSpan::get_TotalMinutes() const { return (double)m_Ticks * (1.0 / TicksPerMinute); }
double TimeSpan::get_TotalSeconds() const { return (double)m_Ticks * (1.0 / TicksPerSecond); }

double TimeSpan::get_TotalMilliseconds() const
{
    const double value = (double)m_Ticks * (1.0 / TicksPerMillisecond);
    const double limit = (double)(INT64_MAX / TicksPerMillisecond);
    // Clamps to whole milliseconds at both ends: MaxValue is about 922337203685477.58 ms and comes
    // back as 922337203685477.
    return value > limit ? limit : (value < -limit ? -limit : value);
}

TimeSpan TimeSpan::Add(TimeSpan ts) const
{
    int64_t result;
    // The builtin reports overflow without performing a signed overflow, which would be undefined;
    // result is used only when it reports none.
    if (__builtin_add_overflow(m_Ticks, ts.m_Ticks, &result))
        System::detail::ThrowOverflow(kTooLong);
    return TimeSpan(result);
}

TimeSpan TimeSpan::Subtract(TimeSpan ts) const
{
    int64_t result;
    if (__builtin_sub_overflow(m_Ticks, ts.m_Ticks, &result))
        System::detail::ThrowOverflow(kTooLong);
    return TimeSpan(result);
}

TimeSpan TimeSpan::Negate() const
{
    // The negative range has one value more than the positive one, so INT64_MIN has no counterpart
    // to return.
    if (m_Ticks == INT64_MIN)
        System::detail::ThrowOverflow("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan(-m_Ticks);
}

TimeSpan TimeSpan::Duration() const
{
    if (m_Ticks == INT64_MIN)
        System::detail::ThrowOverflow("The duration cannot be returned for TimeSpan.MinValue because the absolute value of TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    return TimeSpan(m_Ticks < 0 ? -m_Ticks : m_Ticks);
}

Ref<System::String> TimeSpan::ToString() const { return ToString(Ref<String>(), nullptr); }
Ref<System::String> TimeSpan::ToString(Ref<String> format) const { return ToString(format, nullptr); }

// Splits the magnitude into parts and prints them as ASCII with a separate sign. The format
// provider is ignored, so the separators are the same for every culture.
Ref<System::String> TimeSpan::ToString(Ref<String> format, Ref<IFormatProvider>) const
{
    char16_t kind = u'c';
    // A null or empty format keeps the default "c"; otherwise exactly one character is accepted.
    // "t" and "T" are folded into "c", while "g" and "G" stay distinct.
    if (format.Get() != nullptr && format->get_Length() > 0)
    {
        if (format->get_Length() != 1)
            detail::ThrowFormatBadInput();
        kind = format->Chars()[0];
        if (kind == u't' || kind == u'T')
            kind = u'c';
        if (kind != u'c' && kind != u'g' && kind != u'G')
            detail::ThrowFormatBadInput();
    }
    // Negating in unsigned arithmetic gives the right magnitude for MinValue too, 2^63, which
    // int64_t cannot hold.
    const uint64_t ticks = m_Ticks < 0 ? 0 - (uint64_t)m_Ticks : (uint64_t)m_Ticks;
    const uint64_t days = ticks / TicksPerDay;
    const uint64_t rest = ticks % TicksPerDay;
    const unsigned hours = (unsigned)(rest / TicksPerHour);
    const unsigned minutes = (unsigned)(rest / TicksPerMinute % 60);
    const unsigned seconds = (unsigned)(rest / TicksPerSecond % 60);
    unsigned fraction = (unsigned)(rest % TicksPerSecond);
    // Ample room: the longest result, MinValue in "G", has 26 characters.
    char text[64];
    int n = 0;
    const char* sign = m_Ticks < 0 ? "-" : "";
    if (kind == u'c')
    {
        // Days appear only when there are some: minus 26 hours prints as "-1.02:00:00", 2 hours as
        // "02:00:00".
        n = days != 0 ? snprintf(text, sizeof(text), "%s%llu.%02u:%02u:%02u", sign, (unsigned long long)days, hours, minutes, seconds)
                      : snprintf(text, sizeof(text), "%s%02u:%02u:%02u", sign, hours, minutes, seconds);
        // The fraction is a count of ticks below one second, padded to seven digits so that its
        // place value survives: 5 ms is 50000 ticks and prints as ".0050000".
        if (fraction != 0)
            n += snprintf(text + n, sizeof(text) - (size_t)n, ".%07u", fraction);
    }
    else if (kind == u'G')
        n = snprintf(text, sizeof(text), "%s%llu:%02u:%02u:%02u.%07u", sign, (unsigned long long)days, hours, minutes, seconds, fraction);
    else
    {
        // Unlike "c", this form does not pad the hours and puts a colon after the days.
        n = days != 0 ? snprintf(text, sizeof(text), "%s%llu:%u:%02u:%02u", sign, (unsigned long long)days, hours, minutes, seconds)
                      : snprintf(text, sizeof(text), "%s%u:%02u:%02u", sign, hours, minutes, seconds);
        if (fraction != 0)
        {
            int digits = 7;
            // Drops trailing zeros but counts the digits left, so leading zeros are kept: 50000
            // becomes 5 with digits 3 and prints as ".005". The loop ends because fraction is not
            // 0 here.
            while (fraction % 10 == 0)
            {
                fraction /= 10;
                --digits;
            }
            n += snprintf(text + n, sizeof(text) - (size_t)n, ".%0*u", digits, fraction);
        }
    }
    detail::StringBuffer out;
    out.AppendAscii(text, n);
    return out.ToString();
}

// [SECTION] Metadata
QUORAX_REGISTER(System::TimeSpan, "mscorlib.dll")
{
    QUORAX_FIELD(m_Ticks, QUORAX_PRIVATE);
    QUORAX_FIELD(TicksPerMillisecond);
    QUORAX_FIELD(TicksPerSecond);
    QUORAX_FIELD(TicksPerMinute);
    QUORAX_FIELD(TicksPerHour);
    QUORAX_FIELD(TicksPerDay);
    QUORAX_CONSTRUCTOR(int64_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t, int32_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t, int32_t, int32_t);
    QUORAX_METHOD(FromTicks);
    QUORAX_METHOD(FromMilliseconds);
    QUORAX_METHOD(FromSeconds);
    QUORAX_METHOD(FromMinutes);
    QUORAX_METHOD(FromHours);
    QUORAX_METHOD(FromDays);
    QUORAX_METHOD(get_Ticks);
    QUORAX_METHOD(get_Days);
    QUORAX_METHOD(get_Hours);
    QUORAX_METHOD(get_Minutes);
    QUORAX_METHOD(get_Seconds);
    QUORAX_METHOD(get_Milliseconds);
    QUORAX_METHOD(get_TotalDays);
    QUORAX_METHOD(get_TotalHours);
    QUORAX_METHOD(get_TotalMinutes);
    QUORAX_METHOD(get_TotalSeconds);
    QUORAX_METHOD(get_TotalMilliseconds);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(Subtract);
    QUORAX_METHOD(Negate);
    QUORAX_METHOD(Duration);
    QUORAX_METHOD(Compare);
    QUORAX_METHOD(CompareTo);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
    // The overloads share a name, so each is registered with its signature.
    QUORAX_OVERLOAD(ToString, Ref<String>());
    QUORAX_OVERLOAD(ToString, Ref<String>(Ref<String>));
    QUORAX_OVERLOAD(ToString, Ref<String>(Ref<String>, Ref<IFormatProvider>));
}
