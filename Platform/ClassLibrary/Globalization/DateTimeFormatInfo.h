#pragma once
// [SECTION] System.Globalization.DateTimeFormatInfo and DateTimeStyles: the invariant culture's
// date and time patterns (settable on a new instance; InvariantInfo is read-only and raises
// InvalidOperationException when set), the provider DateTime.Parse(s, provider, styles) reads.
// The general parse takes a date of two or three numbers separated by '/', '-' or '.' (the
// order of y, M and d from the short date pattern; a first number of four digits is a year
// first; two numbers are month and day of this year; two-digit years are 1930..2029), then
// optionally a time h:m[:s[.fraction]] with an AM or PM mark, or a time alone (today's date).
// White space around and between the parts needs DateTimeStyles; anything else raises
// FormatException.

#include "Platform/ClassLibrary/Format.h"

namespace System::Globalization
{
    enum class DateTimeStyles : int32_t
    {
        None = 0,
        AllowLeadingWhite = 1,
        AllowTrailingWhite = 2,
        AllowInnerWhite = 4,
        AllowWhiteSpaces = 7,
    };
    QUORAX_ENUM(DateTimeStyles, "System.Globalization", "DateTimeStyles")

    class DateTimeFormatInfo final : public Object
    {
        QUORAX_CLASS(DateTimeFormatInfo, "System.Globalization", "DateTimeFormatInfo", Object, IFormatProvider)

    public:
        DateTimeFormatInfo();  // the invariant culture's patterns, writable
        static quorax::Ref<DateTimeFormatInfo> get_InvariantInfo();
        quorax::Ref<Object> GetFormat(quorax::Ref<Object> formatType);  // this for its own type, else null

        quorax::Ref<String> get_FullDateTimePattern() { return m_FullDateTimePattern; }
        void set_FullDateTimePattern(quorax::Ref<String> value);
        quorax::Ref<String> get_ShortDatePattern() { return m_ShortDatePattern; }
        void set_ShortDatePattern(quorax::Ref<String> value);
        quorax::Ref<String> get_ShortTimePattern() { return m_ShortTimePattern; }
        void set_ShortTimePattern(quorax::Ref<String> value);

    private:
        void CheckWritable(quorax::Ref<String> value);
        quorax::Ref<String> m_FullDateTimePattern;
        quorax::Ref<String> m_ShortDatePattern;
        quorax::Ref<String> m_ShortTimePattern;
        bool m_ReadOnly;
        static inline quorax::Ref<DateTimeFormatInfo> s_Invariant;
    };
}
