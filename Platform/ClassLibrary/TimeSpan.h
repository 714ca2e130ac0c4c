/*
 * Represents a duration as a single signed 64-bit tick count, from which components, totals,
 * comparisons and text are computed on demand. A value is small and is passed by copy; the
 * arithmetic methods return a new one and leave their operands alone. The + and - operators go
 * through Add, Subtract and Negate and so raise the same overflow exceptions, while the comparison
 * operators work on the ticks directly. The raw tick constructor and FromTicks accept any 64-bit
 * value, whereas building from parts or from a floating value is range-checked.
 */
#pragma once
// [SECTION] System.TimeSpan: a signed count of 100 ns ticks. From* of a floating value
// rounds to whole milliseconds; NaN raises ArgumentException, a value beyond the range
// OverflowException. Text: "[-][d.]hh:mm:ss[.fffffff]" (format "c"), "g" and "G".

#include "Platform/ClassLibrary/Format.h"

namespace System
{
    struct TimeSpan
    {
        QUORAX_STRUCT(TimeSpan, "System", "TimeSpan", IFormattable)

        static constexpr int64_t TicksPerMillisecond = 10000;
        static constexpr int64_t TicksPerSecond = 10000000;
        static constexpr int64_t TicksPerMinute = 600000000;
        static constexpr int64_t TicksPerHour = 36000000000;
        static constexpr int64_t TicksPerDay = 864000000000;
        // Only declared here, because TimeSpan is still incomplete inside its own body; the
        // constexpr definitions follow the struct.
        static const TimeSpan Zero;
        static const TimeSpan MaxValue;
        static const TimeSpan MinValue;

        constexpr TimeSpan() : m_Ticks(0) {}
        constexpr explicit TimeSpan(int64_t ticks) : m_Ticks(ticks) {}
        // ArgumentOutOfRangeException when the parts exceed the range.
        TimeSpan(int32_t hours, int32_t minutes, int32_t seconds);
        // With four or five arguments the first one is days, with three it is hours: (1, 2, 3) is
        // 1 h 2 min 3 s, but (1, 2, 3, 4) is 1 day 2 h 3 min 4 s.
        TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);
        TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);

        static TimeSpan FromTicks(int64_t value) { return TimeSpan(value); }
        static TimeSpan FromMilliseconds(double value);
        static TimeSpan FromSeconds(double value);
        static TimeSpan FromMinutes(double value);
        static TimeSpan FromHours(double value);
        static TimeSpan FromDays(double value);

        int64_t get_Ticks() const { return m_Ticks; }
        // Division and remainder truncate towards zero, so the components of a negative duration
        // are zero or negative: -90 minutes gives hours -1 and minutes -30. The day count is at
        // most 10675199 in size and fits the cast.
        int32_t get_Days() const { return (int32_t)(m_Ticks / TicksPerDay); }
        int32_t get_Hours() const { return (int32_t)((m_Ticks / TicksPerHour) % 24); }
        int32_t get_Minutes() const { return (int32_t)((m_Ticks / TicksPerMinute) % 60); }
        int32_t get_Seconds() const { return (int32_t)((m_Ticks / TicksPerSecond) % 60); }
        int32_t get_Milliseconds() const { return (int32_t)((m_Ticks / TicksPerMillisecond) % 1000); }
        double get_TotalDays() const;
        double get_TotalHours() const;
        double get_TotalMinutes() const;
        double get_TotalSeconds() const;
        double get_TotalMilliseconds() const;

        TimeSpan Add(TimeSpan ts) const;       // OverflowException beyond the range
        TimeSpan Subtract(TimeSpan ts) const;
        TimeSpan Negate() const;               // OverflowException for MinValue
        TimeSpan Duration() const;             // the absolute value
        // Compares rather than subtracts, since the difference of two distant values could
        // overflow.
        static int32_t Compare(TimeSpan t1, TimeSpan t2) { return t1.m_Ticks < t2.m_Ticks ? -1 : (t1.m_Ticks > t2.m_Ticks ? 1 : 0); }
        int32_t CompareTo(TimeSpan value) const { return Compare(*this, value); }
        bool Equals(TimeSpan other) const { return m_Ticks == other.m_Ticks; }
        // Folds the upper half into the lower, so durations that differ only above bit 31 still
        // tend to hash apart; equal ticks give equal hashes, in line with Equals.
        int32_t GetHashCode() const { return (int32_t)m_Ticks ^ (int32_t)(m_Ticks >> 32); }

        quorax::Ref<String> ToString() const;
        quorax::Ref<String> ToString(quorax::Ref<String> format) const;  // null, "c", "t", "T", "g", "G"
        quorax::Ref<String> ToString(quorax::Ref<String> format, quorax::Ref<IFormatProvider> provider) const;

        friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return a.Add(b); }
        friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
        friend TimeSpan operator-(TimeSpan a) { return a.Negate(); }
        friend bool operator==(TimeSpan a, TimeSpan b) { return a.m_Ticks == b.m_Ticks; }
        friend bool operator!=(TimeSpan a, TimeSpan b) { return a.m_Ticks != b.m_Ticks; }
        friend bool operator<(TimeSpan a, TimeSpan b) { return a.m_Ticks < b.m_Ticks; }
        friend bool operator<=(TimeSpan a, TimeSpan b) { return a.m_Ticks <= b.m_Ticks; }
        friend bool operator>(TimeSpan a, TimeSpan b) { return a.m_Ticks > b.m_Ticks; }
        friend bool operator>=(TimeSpan a, TimeSpan b) { return a.m_Ticks >= b.m_Ticks; }

        // The only instance state; ticks of 100 ns, negative for a negative duration.
        int64_t m_Ticks;
    };

    inline constexpr TimeSpan TimeSpan::Zero = TimeSpan(0);
    inline constexpr TimeSpan TimeSpan::MaxValue = TimeSpan(INT64_MAX);
    inline constexpr TimeSpan TimeSpan::MinValue = TimeSpan(INT64_MIN);
}
