/*
 * Keeps a set of date and time patterns and parses general date text with them. The parse runs one
 * cursor over the text: it trims the ends as the styles allow, reads a first number, and lets the
 * character after it decide between a date and a bare time. Of the patterns only the short date
 * one matters to the parse, and only for the order of its letters. Fields are collected first and
 * range-checked together at the end, and rejected text leaves through one shared raiser.
 */
#include "Platform/ClassLibrary/Globalization/DateTimeFormatInfo.h"

#include "Platform/ClassLibrary/DateTime.h"

using namespace quorax;
using System::DateTime;
using System::String;
using System::Globalization::DateTimeFormatInfo;
using System::Globalization::DateTimeStyles;

DateTimeFormatInfo::DateTimeFormatInfo()
{
    m_FullDateTimePattern = QUORAX_STR("dddd, dd MMMM yyyy HH:mm:ss");
    m_ShortDatePattern = QUORAX_STR("MM/dd/yyyy");
    m_ShortTimePattern = QUORAX_STR("HH:mm");
}

// Built on first use and then shared by every caller. The read-only flag is set before the
// instance is stored, so no caller receives a writable one from here.
Ref<DateTimeFormatInfo> DateTimeFormatInfo::get_InvariantInfo()
{
    if (s_Invariant.Get() == nullptr)
    {
        Ref<DateTimeFormatInfo> info = New<DateTimeFormatInfo>();
        info->m_ReadOnly = true;
        s_Invariant = info;
    }
    return s_Invariant;
}

// The type is compared by reference, so null or any other type object gives null.
Ref<System::Object> DateTimeFormatInfo::GetFormat(Ref<Object> formatType)
{
    return formatType.Get() == TypeOf<DateTimeFormatInfo>().Get() ? Ref<Object>(this) : Ref<Object>();
}

// Setters call this before they assign, so a refused value leaves the old pattern in place. The
// read-only test comes first: null given to the read-only instance raises
// InvalidOperationException, not the null argument error.
void DateTimeFormatInfo::CheckWritable(Ref<String> value)
{
    if (m_ReadOnly)
        Throw(New<System::InvalidOperationException>(QUORAX_STR("Instance is read-only.")));
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
}

void DateTimeFormatInfo::set_FullDateTimePattern(Ref<String> value)
{
    CheckWritable(value);
    m_FullDateTimePattern = value;
}

void DateTimeFormatInfo::set_ShortDatePattern(Ref<String> value)
{
    CheckWritable(value);
    m_ShortDatePattern = value;
}

void DateTimeFormatInfo::set_ShortTimePattern(Ref<String> value)
{
    CheckWritable(value);
    m_ShortTimePattern = value;
}

// [SECTION] The general parse
namespace
{
    [[noreturn]] void NotADate() { System::detail::ThrowFormat("String was not recognized as a valid DateTime."); }

    bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }
    bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // A cursor over s, where at is the next character and n the exclusive end. Parse lowers n to
    // drop trailing white space, so nothing may read past n even though the string goes on.
    struct Reader
    {
        const char16_t* s;
        int32_t n, at;
        bool innerWhite;

        bool End() const { return at >= n; }
        // Does nothing unless inner white space is allowed. The white space then stays in place
        // and makes the next expected token fail.
        void SkipInner()
        {
            if (innerWhite)
                while (at < n && IsSpace(s[at]))
                    ++at;
        }
        // A run of digits: false when there is none; digits counts them.
        bool Number(int32_t& value, int32_t& digits)
        {
            value = 0;
            digits = 0;
            // Nine digits at most keep value within int32 (999999999). A tenth digit stops the
            // loop and makes the return below false, so a long run is rejected rather than split.
            while (at < n && IsDigit(s[at]) && digits < 9)
            {
                value = value * 10 + (s[at] - u'0');
                ++digits;
                ++at;
            }
            return digits > 0 && !(at < n && IsDigit(s[at]));
        }
        bool Take(char16_t c)
        {
            if (at < n && s[at] == c)
            {
                ++at;
                return true;
            }
            return false;
        }
    };

    // The order of year, month and day in a short date pattern: 0 y, 1 M, 2 d.
    void FieldOrder(const Ref<String>& pattern, int32_t order[3])
    {
        int32_t position[3] = { 2, 0, 1 };  // M d y when a letter is missing
        int32_t found = 0;
        bool seen[3] = {};
        for (int32_t i = 0; pattern.Get() != nullptr && i < pattern->get_Length(); ++i)
        {
            const char16_t c = pattern->get_Chars(i);
            const int32_t field = c == u'y' ? 0 : c == u'M' ? 1 : c == u'd' ? 2 : -1;
            // Only the first of each letter counts, so the two letters of "MM" take one place.
            if (field >= 0 && !seen[field])
            {
                seen[field] = true;
                position[field] = found++;
            }
        }
        // A partial result is discarded whole. With "yyyy" alone, y would take place 0, which M
        // already holds by default, and one entry of order would stay unset.
        if (found != 3)
        {
            position[0] = 2;
            position[1] = 0;
            position[2] = 1;
        }
        // Inverts the map from field to place into one from place to field. "MM/dd/yyyy" has y, M,
        // d at places 2, 0, 1, so order becomes { 1, 2, 0 }.
        for (int32_t f = 0; f < 3; ++f)
            order[position[f]] = f;
    }
}

DateTime DateTime::Parse(Ref<String> text, Ref<IFormatProvider> provider, Globalization::DateTimeStyles styles)
{
    if (text.Get() == nullptr)
        ThrowArgumentNull("s");
    // A null provider, or one that is not a DateTimeFormatInfo, falls back to the invariant
    // patterns.
    Ref<DateTimeFormatInfo> format = As<DateTimeFormatInfo>(provider);
    if (format.Get() == nullptr)
        format = DateTimeFormatInfo::get_InvariantInfo();
    const int32_t bits = (int32_t)styles;
    Reader r{ text->Chars(), text->get_Length(), 0, (bits & (int32_t)DateTimeStyles::AllowInnerWhite) != 0 };
    if ((bits & (int32_t)DateTimeStyles::AllowLeadingWhite) != 0)
        while (!r.End() && IsSpace(r.s[r.at]))
            ++r.at;
    if ((bits & (int32_t)DateTimeStyles::AllowTrailingWhite) != 0)
        while (r.n > r.at && IsSpace(r.s[r.n - 1]))
            --r.n;
    // Catches text that is empty or was all trimmed away.
    if (r.End())
        NotADate();

    // The first numbers: a date when a date separator follows the first, else a time.
    int32_t numbers[3] = {}, digits[3] = {}, count = 0;
    // Today supplies what the text leaves out: the year for a two-number date, the whole date for
    // a time alone.
    const DateTime today = DateTime::get_Today();
    int32_t year = today.get_Year(), month = today.get_Month(), day = today.get_Day();
    int32_t hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;
    const int32_t start = r.at;
    if (!r.Number(numbers[0], digits[0]))
        NotADate();
    r.SkipInner();
    const char16_t separator = r.End() ? 0 : r.s[r.at];
    const bool hasDate = separator == u'/' || separator == u'-' || separator == u'.';
    if (hasDate)
    {
        count = 1;
        // Take asks for the same separator again, so "1/2-2024" stops after two numbers and is
        // then rejected at the '-'.
        while (count < 3 && r.Take(separator))
        {
            r.SkipInner();
            if (!r.Number(numbers[count], digits[count]))
                NotADate();
            ++count;
            // White space counts as inner only before another separator.
            const int32_t after = r.at;
            r.SkipInner();
            // Steps back over the white space when no separator follows. In "1/2 10:30" the check
            // before the time must still see that space, or it would find nothing between date and
            // time and reject the text.
            if (r.End() || r.s[r.at] != separator)
                r.at = after;
        }
        if (count < 2)
            NotADate();
        int32_t order[3];
        FieldOrder(format->get_ShortDatePattern(), order);
        int32_t fields[3] = { -1, -1, -1 };  // y, M, d
        if (count == 3)
        {
            // Three or more digits in front mean a year first whatever the pattern says:
            // "2024-01-05" is 5 January.
            if (digits[0] >= 3)
            {
                fields[0] = 0;
                fields[1] = 1;
                fields[2] = 2;
            }
            else
                for (int32_t i = 0; i < 3; ++i)
                    fields[order[i]] = i;
            year = numbers[fields[0]];
            // One or two digits get a century: 29 becomes 2029, 30 becomes 1930 and 5 becomes
            // 2005.
            if (digits[fields[0]] <= 2)
                year += year < 30 ? 2000 : 1900;
        }
        else
        {
            // Month and day in the pattern's order.
            const bool monthFirst = [&] {
                for (int32_t i = 0; i < 3; ++i)
                    if (order[i] != 0)
                        return order[i] == 1;
                return true;
            }();
            fields[1] = monthFirst ? 0 : 1;
            fields[2] = monthFirst ? 1 : 0;
        }
        month = numbers[fields[1]];
        day = numbers[fields[2]];
        if (!r.End())
        {
            // A time follows after white space or a 'T'.
            const int32_t before = r.at;
            r.SkipInner();
            if (!r.Take(u'T') && r.at == before)
                NotADate();
            r.SkipInner();
        }
    }
    else
        r.at = start;

    if (!r.End())
    {
        int32_t d = 0;
        if (!r.Number(hour, d))
            NotADate();
        r.SkipInner();
        if (!r.Take(u':'))
            NotADate();
        r.SkipInner();
        if (!r.Number(minute, d))
            NotADate();
        r.SkipInner();
        if (r.Take(u':'))
        {
            r.SkipInner();
            if (!r.Number(second, d))
                NotADate();
            if (r.Take(u'.'))
            {
                int32_t value = 0, fractionDigits = 0;
                // Seven digits is the resolution of a tick (100 ns), so longer fractions are
                // rejected, not rounded.
                if (!r.Number(value, fractionDigits) || fractionDigits > 7)
                    NotADate();
                fraction = value;
                // Pads to seven digits to get ticks: ".5" becomes 5000000, half a second.
                for (int32_t i = fractionDigits; i < 7; ++i)
                    fraction *= 10;
            }
        }
        r.SkipInner();
        if (r.at + 1 < r.n + 1 && r.at < r.n)
        {
            // Setting bit 0x20 folds ASCII letters to lower case, so "PM" and "pm" both match.
            const char16_t a = r.s[r.at] | 0x20, m = r.at + 1 < r.n ? (r.s[r.at + 1] | 0x20) : 0;
            if ((a == u'a' || a == u'p') && m == u'm')
            {
                if (hour < 1 || hour > 12)
                    NotADate();
                // The remainder turns 12 into 0 before the PM half is added: 12 AM is 0, 12 PM is
                // 12 and 1 PM is 13.
                hour = hour % 12 + (a == u'p' ? 12 : 0);
                r.at += 2;
            }
        }
        if (!r.End())
            NotADate();
    }
    // Year and month are tested before DaysInMonth, so it is called only with values in range. The
    // numbers come from digits alone, so hour, minute and second need no lower bound.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        NotADate();
    return DateTime(DateTime(year, month, day, hour, minute, second).get_Ticks() + fraction, DateTimeKind::Unspecified);
}

QUORAX_REGISTER_TYPE(System::Globalization::DateTimeStyles, "mscorlib.dll");
QUORAX_REGISTER(System::Globalization::DateTimeFormatInfo, "mscorlib.dll")
{
    QUORAX_FIELD(m_FullDateTimePattern, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ShortDatePattern, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ShortTimePattern, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ReadOnly, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Invariant, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_InvariantInfo);
    QUORAX_METHOD(GetFormat);
    QUORAX_METHOD(get_FullDateTimePattern);
    QUORAX_METHOD(set_FullDateTimePattern);
    QUORAX_METHOD(get_ShortDatePattern);
    QUORAX_METHOD(set_ShortDatePattern);
    QUORAX_METHOD(get_ShortTimePattern);
    QUORAX_METHOD(set_ShortTimePattern);
}
