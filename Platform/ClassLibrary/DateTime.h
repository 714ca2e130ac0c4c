#pragma once
// [SECTION] System.DateTime: 100 ns ticks from 0001-01-01 00:00 (to 9999-12-31) and a kind
// (unspecified, UTC, local in the system's time zone), kept in one 64-bit word: ticks in
// the low 62 bits, the kind above. Comparison and subtraction look at the ticks only.
// The clock is injectable (SetClock) so that tests never wait for time to pass.
// Text is the invariant culture's: "MM/dd/yyyy HH:mm:ss" by default; the standard formats
// d D f F g G M m o O R r s t T u y Y and custom patterns (yyyy MM dd HH mm ss fff ...).

#include "Platform/ClassLibrary/TimeSpan.h"

namespace System
{
    namespace Globalization
    {
        enum class DateTimeStyles : int32_t;
    }

    enum class DateTimeKind : int32_t
    {
        Unspecified = 0,
        Utc = 1,
        Local = 2,
    };
    QUORAX_ENUM(DateTimeKind, "System", "DateTimeKind")

    enum class DayOfWeek : int32_t
    {
        Sunday = 0,
        Monday = 1,
        Tuesday = 2,
        Wednesday = 3,
        Thursday = 4,
        Friday = 5,
        Saturday = 6,
    };
    QUORAX_ENUM(DayOfWeek, "System", "DayOfWeek")

    struct DateTime
    {
        QUORAX_STRUCT(DateTime, "System", "DateTime", IFormattable)

        static constexpr int64_t MinTicks = 0;
        static constexpr int64_t MaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
        static const DateTime MinValue;
        static const DateTime MaxValue;

        constexpr DateTime() : m_DateData(0) {}
        // ArgumentOutOfRangeException outside the range (or for an unknown kind).
        explicit DateTime(int64_t ticks);
        DateTime(int64_t ticks, DateTimeKind kind);
        DateTime(int32_t year, int32_t month, int32_t day);
        DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
        DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, DateTimeKind kind);
        DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
        DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
                 DateTimeKind kind);

        // The clock: a function answering the current UTC time in ticks; null restores the
        // system clock. For tests and tools.
        using Clock = int64_t (*)();
        static void SetClock(Clock clock);

        static DateTime get_UtcNow();
        static DateTime get_Now();    // local
        static DateTime get_Today();  // local, midnight
        static int32_t DaysInMonth(int32_t year, int32_t month);
        static bool IsLeapYear(int32_t year);
        static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.get_Ticks(), kind); }
        static int32_t Compare(DateTime t1, DateTime t2);
        // The invariant forms this type writes: "o" (seven fraction digits; "Z" gives the
        // local time of that UTC instant, an offset likewise, none an unspecified time),
        // "s" and the default "MM/dd/yyyy HH:mm:ss" (unspecified). ArgumentNullException
        // for null, FormatException for any other text or a date that does not exist.
        static DateTime Parse(quorax::Ref<String> s);
        // The general parse of Globalization/DateTimeFormatInfo.h: the provider's short date
        // pattern orders the date's numbers (null: the invariant culture's).
        static DateTime Parse(quorax::Ref<String> s, quorax::Ref<IFormatProvider> provider, Globalization::DateTimeStyles styles);

        int64_t get_Ticks() const { return (int64_t)(m_DateData & kTicksMask); }
        DateTimeKind get_Kind() const;
        int32_t get_Year() const;
        int32_t get_Month() const;
        int32_t get_Day() const;
        int32_t get_DayOfYear() const;
        DayOfWeek get_DayOfWeek() const;
        int32_t get_Hour() const { return (int32_t)(get_Ticks() / TimeSpan::TicksPerHour % 24); }
        int32_t get_Minute() const { return (int32_t)(get_Ticks() / TimeSpan::TicksPerMinute % 60); }
        int32_t get_Second() const { return (int32_t)(get_Ticks() / TimeSpan::TicksPerSecond % 60); }
        int32_t get_Millisecond() const { return (int32_t)(get_Ticks() / TimeSpan::TicksPerMillisecond % 1000); }
        DateTime get_Date() const;  // midnight, same kind
        TimeSpan get_TimeOfDay() const { return TimeSpan(get_Ticks() % TimeSpan::TicksPerDay); }

        // ArgumentOutOfRangeException when the result leaves the range. Floating amounts
        // round to whole milliseconds.
        DateTime Add(TimeSpan value) const { return AddTicks(value.get_Ticks()); }
        DateTime AddTicks(int64_t value) const;
        DateTime AddMilliseconds(double value) const;
        DateTime AddSeconds(double value) const;
        DateTime AddMinutes(double value) const;
        DateTime AddHours(double value) const;
        DateTime AddDays(double value) const;
        DateTime AddMonths(int32_t months) const;  // the day clamps to the month's last
        DateTime AddYears(int32_t value) const;
        TimeSpan Subtract(DateTime value) const { return TimeSpan(get_Ticks() - value.get_Ticks()); }
        DateTime Subtract(TimeSpan value) const;

        // Unspecified counts as local for ToUniversalTime and as UTC for ToLocalTime.
        DateTime ToUniversalTime() const;
        DateTime ToLocalTime() const;

        int32_t CompareTo(DateTime value) const { return Compare(*this, value); }
        bool Equals(DateTime other) const { return get_Ticks() == other.get_Ticks(); }
        int32_t GetHashCode() const
        {
            const int64_t ticks = get_Ticks();
            return (int32_t)ticks ^ (int32_t)(ticks >> 32);
        }

        quorax::Ref<String> ToString() const;
        quorax::Ref<String> ToString(quorax::Ref<String> format) const;  // FormatException for an unknown one
        quorax::Ref<String> ToString(quorax::Ref<String> format, quorax::Ref<IFormatProvider> provider) const;

        friend DateTime operator+(DateTime d, TimeSpan t) { return d.Add(t); }
        friend DateTime operator-(DateTime d, TimeSpan t) { return d.Subtract(t); }
        friend TimeSpan operator-(DateTime a, DateTime b) { return a.Subtract(b); }
        friend bool operator==(DateTime a, DateTime b) { return a.get_Ticks() == b.get_Ticks(); }
        friend bool operator!=(DateTime a, DateTime b) { return a.get_Ticks() != b.get_Ticks(); }
        friend bool operator<(DateTime a, DateTime b) { return a.get_Ticks() < b.get_Ticks(); }
        friend bool operator<=(DateTime a, DateTime b) { return a.get_Ticks() <= b.get_Ticks(); }
        friend bool operator>(DateTime a, DateTime b) { return a.get_Ticks() > b.get_Ticks(); }
        friend bool operator>=(DateTime a, DateTime b) { return a.get_Ticks() >= b.get_Ticks(); }

        static constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
        static constexpr uint64_t kKindUtc = 0x4000000000000000ull;
        static constexpr uint64_t kKindLocal = 0x8000000000000000ull;
        static constexpr DateTime FromData(uint64_t data)
        {
            DateTime d;
            d.m_DateData = data;
            return d;
        }

        uint64_t m_DateData;
    };

    inline constexpr DateTime DateTime::MinValue = DateTime::FromData(0);
    inline constexpr DateTime DateTime::MaxValue = DateTime::FromData(DateTime::MaxTicks);
}
