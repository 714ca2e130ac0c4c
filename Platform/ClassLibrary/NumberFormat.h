#pragma once
// [SECTION] Numbers to text and back, invariant culture.
// The primitives are plain C++ types, so their managed members are free functions:
//   x.ToString()            System::ToString(x)
//   x.ToString("x8")        System::ToString(x, QUORAX_STR("x8"))
//   int.Parse(s)            System::Parse<int32_t>(s)
//   int.Parse(s, styles)    System::Parse<int32_t>(s, NumberStyles::HexNumber)
//   int.TryParse(s, out v)  System::TryParse<int32_t>(s, v)
// Printing: float with up to 7 significant digits, double 15 ("R" round-trips); standard
// formats C, D, E, F, G, N, P, R, X with an optional precision of 0..99; D and X for
// integers only. Another format text raises FormatException ("Format specifier was
// invalid."). Infinity, -Infinity and NaN print so; -0 prints as 0.
// Parsing: null raises ArgumentNullException, malformed text FormatException ("Input
// string was not in a correct format."), a value beyond the type OverflowException.
// bool parses "True"/"False" in any case; char a text of exactly one unit.

#include "Platform/Quorax/Quorax.h"

namespace System
{
    enum class NumberStyles : int32_t
    {
        None = 0,
        AllowLeadingWhite = 0x1,
        AllowTrailingWhite = 0x2,
        AllowLeadingSign = 0x4,
        AllowTrailingSign = 0x8,
        AllowParentheses = 0x10,
        AllowDecimalPoint = 0x20,
        AllowThousands = 0x40,
        AllowExponent = 0x80,
        AllowCurrencySymbol = 0x100,
        AllowHexSpecifier = 0x200,
        Integer = 0x7,
        HexNumber = 0x203,
        Number = 0x6F,
        Float = 0xA7,
        Currency = 0x17F,
        Any = 0x1FF,
    };
    QUORAX_ENUM(NumberStyles, "System.Globalization", "NumberStyles")
    constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) { return (NumberStyles)((int32_t)a | (int32_t)b); }

    quorax::Ref<String> ToString(bool value);  // "True", "False"
    quorax::Ref<String> ToString(char16_t value);
    quorax::Ref<String> ToString(int8_t value);
    quorax::Ref<String> ToString(uint8_t value);
    quorax::Ref<String> ToString(int16_t value);
    quorax::Ref<String> ToString(uint16_t value);
    quorax::Ref<String> ToString(int32_t value);
    quorax::Ref<String> ToString(uint32_t value);
    quorax::Ref<String> ToString(int64_t value);
    quorax::Ref<String> ToString(uint64_t value);
    quorax::Ref<String> ToString(float value);
    quorax::Ref<String> ToString(double value);
    quorax::Ref<String> ToString(int8_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(uint8_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(int16_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(uint16_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(int32_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(uint32_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(int64_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(uint64_t value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(float value, quorax::Ref<String> format);
    quorax::Ref<String> ToString(double value, quorax::Ref<String> format);

    // Integers: NumberStyles::Integer; float and double: Float | AllowThousands.
    template<class T> T Parse(quorax::Ref<String> s);
    template<class T> T Parse(quorax::Ref<String> s, NumberStyles style);
    // As Parse, answering false (and result 0) instead of raising.
    template<class T> bool TryParse(quorax::Ref<String> s, T& result);
    template<class T> bool TryParse(quorax::Ref<String> s, NumberStyles style, T& result);

#define QUORAX_NUMBER_PARSE(T)                                                                       \
    template<> T Parse<T>(quorax::Ref<String> s);                                                   \
    template<> T Parse<T>(quorax::Ref<String> s, NumberStyles style);                               \
    template<> bool TryParse<T>(quorax::Ref<String> s, T& result);                                  \
    template<> bool TryParse<T>(quorax::Ref<String> s, NumberStyles style, T& result);
    QUORAX_NUMBER_PARSE(int8_t)
    QUORAX_NUMBER_PARSE(uint8_t)
    QUORAX_NUMBER_PARSE(int16_t)
    QUORAX_NUMBER_PARSE(uint16_t)
    QUORAX_NUMBER_PARSE(int32_t)
    QUORAX_NUMBER_PARSE(uint32_t)
    QUORAX_NUMBER_PARSE(int64_t)
    QUORAX_NUMBER_PARSE(uint64_t)
    QUORAX_NUMBER_PARSE(float)
    QUORAX_NUMBER_PARSE(double)
#undef QUORAX_NUMBER_PARSE
    template<> bool Parse<bool>(quorax::Ref<String> s);
    template<> bool TryParse<bool>(quorax::Ref<String> s, bool& result);
    template<> char16_t Parse<char16_t>(quorax::Ref<String> s);
    template<> bool TryParse<char16_t>(quorax::Ref<String> s, char16_t& result);

    namespace detail
    {
        class StringBuffer;
        // Appends the value's text; format is a pointer to its units (count 0: none).
        void AppendInteger(StringBuffer& out, int64_t value, int bytes, const char16_t* format, int32_t formatLength);
        void AppendUnsigned(StringBuffer& out, uint64_t value, int bytes, const char16_t* format, int32_t formatLength);
        void AppendFloating(StringBuffer& out, double value, bool single, const char16_t* format, int32_t formatLength);
    }
}
