// [SECTION] Text to numbers (invariant culture): the number styles' grammar into a decimal
// digit string, then the conversion into the type with its range checks.

#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <limits>

#include "Platform/ClassLibrary/Char.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/NumberFormatInternal.h"

using namespace quorax;
using System::NumberStyles;
using System::detail::DecimalDigits;

namespace
{
    // Both public families share one parsing path: ParseOrThrow turns Format and Overflow into
    // different exceptions, while TryParseValue turns both into false.
    enum class Result
    {
        Ok,
        Format,
        Overflow,
    };

    // True as soon as one bit is shared, so a combined flag would pass with only part of it set.
    bool Has(NumberStyles style, NumberStyles flag) { return ((int32_t)style & (int32_t)flag) != 0; }
    // The white space numbers may carry around them.
    bool IsNumberWhite(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

    // Created on first use and kept for the life of the process; a local static is initialized
    // once even when several threads arrive together.
    locale_t CLocale()
    {
        static locale_t s_Locale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
        return s_Locale;
    }

    // The number styles' grammar: white space, sign or parentheses, currency symbol,
    // digits with thousands separators and a decimal point, exponent, trailing sign.
    // Digits beyond the buffer only count in the scale (a nonzero one leaves a sticky 1
    // so that rounding stays right).
    bool ParseDecimal(const char16_t* s, int32_t length, NumberStyles style, DecimalDigits& number)
    {
        // Facts already seen, one bit each. kStateSign also closes the leading part to white space
        // and further signs, so "-5" passes and "- 5" does not.
        constexpr int kStateSign = 1, kStateParens = 2, kStateDigits = 4, kStateNonZero = 8, kStateDecimal = 16;
        int state = 0;
        int32_t i = 0;
        int count = 0;
        bool sticky = false;
        number.scale = 0;
        number.negative = false;
        // Reading past the end gives 0, which none of the leading, digit or exponent tests accept,
        // so those loops stop there without bounds checks of their own.
        auto at = [&](int32_t k) -> char16_t { return k < length ? s[k] : 0; };
        for (;; ++i)
        {
            const char16_t c = at(i);
            if ((state & kStateSign) == 0 && Has(style, NumberStyles::AllowLeadingWhite) && IsNumberWhite(c))
                continue;
            if ((state & kStateSign) == 0 && Has(style, NumberStyles::AllowLeadingSign) && (c == u'+' || c == u'-'))
            {
                state |= kStateSign;
                number.negative = c == u'-';
                continue;
            }
            // A parenthesis stands in for the minus sign and excludes another sign. Its bit stays
            // set until the closing one is found, and the text is rejected if that never comes.
            if ((state & kStateSign) == 0 && Has(style, NumberStyles::AllowParentheses) && c == u'(')
            {
                state |= kStateSign | kStateParens;
                number.negative = true;
                continue;
            }
            if (Has(style, NumberStyles::AllowCurrencySymbol) && c == 0x00A4)
                continue;
            break;
        }
        for (;; ++i)
        {
            const char16_t c = at(i);
            if (c >= u'0' && c <= u'9')
            {
                state |= kStateDigits;
                // Leading zeros are never stored; after the point each one lowers the scale
                // instead. "0.05" gives digits "5" with scale -1 (0.5 x 10^-1), and "12.5" gives
                // "125" with scale 2.
                if (c != u'0' || (state & kStateNonZero) != 0)
                {
                    if (count < DecimalDigits::kMaxDigits)
                        number.digits[count++] = (char)c;
                    else if (c != u'0')
                        sticky = true;
                    if ((state & kStateDecimal) == 0)
                        number.scale++;
                    state |= kStateNonZero;
                }
                else if ((state & kStateDecimal) != 0)
                    number.scale--;
                continue;
            }
            if (Has(style, NumberStyles::AllowDecimalPoint) && (state & kStateDecimal) == 0 && c == u'.')
            {
                state |= kStateDecimal;
                continue;
            }
            // Separators are skipped anywhere between the first digit and the point. Group sizes
            // are not checked: "1,2,,3" reads as 123.
            if (Has(style, NumberStyles::AllowThousands) && (state & kStateDigits) != 0 && (state & kStateDecimal) == 0 && c == u',')
                continue;
            break;
        }
        if ((state & kStateDigits) == 0)
            return false;
        // The array has room for this: 72 digits, the sticky 1 and the terminator fill its 74
        // places. For integer types the 1 also reveals a nonzero fraction that begins past the
        // buffer.
        if (sticky)
            number.digits[count++] = '1';
        // Restores the form without trailing zeros. The scale stays as it is: "100" becomes "1"
        // with scale 3, still 0.1 x 10^3.
        while (count > 0 && number.digits[count - 1] == '0')
            --count;
        number.digits[count] = 0;
        if (Has(style, NumberStyles::AllowExponent) && (at(i) == u'e' || at(i) == u'E'))
        {
            int32_t j = i + 1;
            bool negativeExponent = false;
            if (at(j) == u'+' || at(j) == u'-')
                negativeExponent = at(j++) == u'-';
            // i moves on only when a digit follows the e and its sign. "5e" and "5e+" leave it at
            // the e, which the check of the tail then rejects.
            if (at(j) >= u'0' && at(j) <= u'9')
            {
                int32_t exponent = 0;
                // No digit is added once the exponent reaches 100000, so it stays at 999999 or
                // below and cannot overflow, while j still passes over the whole run. Such
                // exponents are far outside what the types can hold.
                for (; at(j) >= u'0' && at(j) <= u'9'; ++j)
                    if (exponent < 100000)
                        exponent = exponent * 10 + (at(j) - u'0');
                number.scale += negativeExponent ? -exponent : exponent;
                i = j;
            }
        }
        for (;; ++i)
        {
            const char16_t c = at(i);
            if (i < length && Has(style, NumberStyles::AllowTrailingWhite) && IsNumberWhite(c))
                continue;
            // Open only when neither a sign nor a parenthesis came first: "5-" is minus five,
            // "-5-" stops at the second minus and fails.
            if (i < length && (state & kStateSign) == 0 && Has(style, NumberStyles::AllowTrailingSign) && (c == u'+' || c == u'-'))
            {
                state |= kStateSign;
                number.negative = c == u'-';
                continue;
            }
            if (i < length && (state & kStateParens) != 0 && c == u')')
            {
                // Clearing the bit records the pair as complete; a second closing parenthesis then
                // ends the loop and fails as an unknown character.
                state &= ~kStateParens;
                continue;
            }
            if (i < length && Has(style, NumberStyles::AllowCurrencySymbol) && c == 0x00A4)
                continue;
            break;
        }
        // Trailing zero units are tolerated, as in C-style buffers.
        for (; i < length; ++i)
            if (s[i] != 0)
                return false;
        if ((state & kStateParens) != 0)
            return false;
        // Zero has no digits, so the scale gathered from "0.000" or "0e5" is dropped. The sign
        // survives only if a point was written: "-0.0" stays negative, "-0" becomes plain zero.
        if ((state & kStateNonZero) == 0)
        {
            number.scale = 0;
            if ((state & kStateDecimal) == 0)
                number.negative = false;
        }
        return true;
    }

    // Hexadecimal digits between optional white space; the bits of a value of bytes size.
    Result ParseHex(const char16_t* s, int32_t length, NumberStyles style, int bytes, uint64_t& bits)
    {
        int32_t i = 0;
        if (Has(style, NumberStyles::AllowLeadingWhite))
            while (i < length && IsNumberWhite(s[i]))
                ++i;
        bits = 0;
        bool any = false, overflow = false;
        // The loop runs on after an overflow so that the rest of the text is still checked: a bad
        // character later makes the result Format, not Overflow.
        for (; i < length; ++i)
        {
            const char16_t c = s[i];
            int digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                break;
            any = true;
            // The top four bits are in use, so one more digit would push them out. For one byte,
            // "FF" fits and "FFF" overflows at its third digit; "0FF" fits, since leading zeros
            // occupy nothing.
            if ((bits >> (8 * bytes - 4)) != 0)
                overflow = true;
            bits = (bits << 4) | (uint64_t)digit;
            // Eight bytes need no mask, and the shift by 64 it would take is undefined.
            if (bytes < 8)
                bits &= (1ull << (8 * bytes)) - 1;
        }
        if (Has(style, NumberStyles::AllowTrailingWhite))
            while (i < length && IsNumberWhite(s[i]))
                ++i;
        for (; i < length; ++i)
            if (s[i] != 0)
                return Result::Format;
        // Empty text, or white space alone, has no digits and is malformed.
        if (!any)
            return Result::Format;
        return overflow ? Result::Overflow : Result::Ok;
    }

    // The integer part of the digits, which must have no nonzero fraction.
    bool DigitsToMagnitude(const DecimalDigits& number, uint64_t& magnitude)
    {
        // False stands for two cases, a value too large and a nonzero fraction; ParseInteger
        // reports both as Overflow, so "1.5" overflows while "1.0" is 1.
        magnitude = 0;
        if (number.digits[0] == 0)
            return true;
        // The largest uint64_t has 20 digits. With a nonzero digit present, a scale of 0 or less
        // means a value below 1, such as 0.5, which is all fraction.
        if (number.scale > 20 || number.scale <= 0)
            return false;
        const char* dig = number.digits;
        // The scale says how many integer digits there are; once the stored ones run out, zeros
        // fill the rest. Digits "1" with scale 3 give 1, 10, 100.
        for (int32_t k = 0; k < number.scale; ++k)
        {
            const uint64_t digit = *dig != 0 ? (uint64_t)(*dig++ - '0') : 0;
            // Tests magnitude * 10 + digit against the limit before computing it, because the
            // unsigned product would wrap silently.
            if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
                return false;
            magnitude = magnitude * 10 + digit;
        }
        for (; *dig != 0; ++dig)
            if (*dig != '0')
                return false;
        return true;
    }

    // Called before any text is looked at, by the Try forms as well, so a bad style throws even
    // from TryParse.
    void CheckStyle(NumberStyles style)
    {
        const int32_t bits = (int32_t)style;
        if ((bits & ~0x3FF) != 0)
            System::detail::ThrowArgument("An undefined NumberStyles value is being used.", "style");
        // The hex bit may be joined only by bits 0x1 and 0x2; signs, points and the like have no
        // meaning for ParseHex.
        if ((bits & 0x200) != 0 && (bits & ~0x203) != 0)
            System::detail::ThrowArgument("With the AllowHexSpecifier bit set in the enum bit field, the only other valid bits that can be combined into the enum value must be a subset of those in HexNumber.", "style");
    }

    // Expects text that is not null; the callers check. The result is 0 unless Ok is returned.
    template<class T>
    Result ParseInteger(const Ref<System::String>& text, NumberStyles style, T& result)
    {
        result = 0;
        const char16_t* s = text->Chars();
        const int32_t length = text->get_Length();
        if (Has(style, NumberStyles::AllowHexSpecifier))
        {
            uint64_t bits;
            const Result r = ParseHex(s, length, style, (int)sizeof(T), bits);
            // The bits are taken as they stand, so a signed type can come out negative: "FF" as
            // int8_t is -1.
            if (r == Result::Ok)
                result = (T)bits;
            return r;
        }
        DecimalDigits number;
        if (!ParseDecimal(s, length, style, number))
            return Result::Format;
        uint64_t magnitude;
        if (!DigitsToMagnitude(number, magnitude))
            return Result::Overflow;
        if constexpr (std::is_signed_v<T>)
        {
            // The negative side reaches one further than the positive. For int8_t the limit is
            // 127, or 128 after a minus, so "-128" passes and "128" overflows.
            const uint64_t limit = (uint64_t)std::numeric_limits<T>::max() + (number.negative ? 1 : 0);
            if (magnitude > limit)
                return Result::Overflow;
            // Negating in unsigned arithmetic is defined even for the smallest value, whose
            // magnitude does not fit in T.
            result = number.negative ? (T)(0 - magnitude) : (T)magnitude;
        }
        else
        {
            // A minus sign is accepted in front of zero only: "-0" gives 0, "-1" overflows.
            if (magnitude > (uint64_t)std::numeric_limits<T>::max() || (number.negative && magnitude != 0))
                return Result::Overflow;
            result = (T)magnitude;
        }
        return Result::Ok;
    }

    // The whole range must equal the symbol, case included; the length test comes first so that a
    // short text is not read past its end.
    bool IsSymbol(const char16_t* s, int32_t length, const char* symbol)
    {
        int32_t i = 0;
        for (; symbol[i] != 0; ++i)
            if (i >= length || s[i] != (char16_t)symbol[i])
                return false;
        return i == length;
    }

    // Numbers go through ParseDecimal first, and the symbols are tried only when that fails.
    // Conversion is left to strtod, which gets the digits and scale as text.
    template<class T>
    Result ParseFloating(const Ref<System::String>& text, NumberStyles style, T& result)
    {
        result = 0;
        const char16_t* s = text->Chars();
        const int32_t length = text->get_Length();
        DecimalDigits number;
        if (!ParseDecimal(s, length, style, number))
        {
            // The invariant symbols, between white space where the style allows it.
            int32_t first = 0, last = length;
            if (Has(style, NumberStyles::AllowLeadingWhite))
                while (first < last && System::IsWhiteSpace(s[first]))
                    ++first;
            if (Has(style, NumberStyles::AllowTrailingWhite))
                while (last > first && System::IsWhiteSpace(s[last - 1]))
                    --last;
            if (IsSymbol(s + first, last - first, "Infinity"))
                result = std::numeric_limits<T>::infinity();
            else if (IsSymbol(s + first, last - first, "-Infinity"))
                result = -std::numeric_limits<T>::infinity();
            else if (IsSymbol(s + first, last - first, "NaN"))
                result = std::numeric_limits<T>::quiet_NaN();
            else
                return Result::Format;
            return Result::Ok;
        }
        double value = 0;
        // A nonzero value with a scale above 400 is far beyond the range of double (about 1.8 x
        // 10^308), and one below -400 far under its smallest step (about 4.9 x 10^-324). Both are
        // settled here without a conversion; the zero keeps its sign.
        if (number.digits[0] == 0)
            value = number.negative ? -0.0 : 0.0;
        else if (number.scale > 400)
            return Result::Overflow;
        else if (number.scale < -400)
            value = number.negative ? -0.0 : 0.0;
        else
        {
            // Sign, "0.", up to 73 digits, an exponent of at most five characters and the
            // terminator come to 82, within the 104 available. "-12.5" is written as "-0.125e2".
            char buffer[DecimalDigits::kMaxDigits + 32];
            snprintf(buffer, sizeof(buffer), "%s0.%se%d", number.negative ? "-" : "", number.digits, number.scale);
            value = System::detail::TextToDouble(buffer);
        }
        // Scales up to 400 still include values too large for double, such as 1e309, which strtod
        // returns as infinity.
        if (isinf(value))
            return Result::Overflow;
        if constexpr (std::is_same_v<T, float>)
        {
            // Finite as double may still be too large for float: 1e39 overflows here.
            const float single = (float)value;
            if (isinf(single))
                return Result::Overflow;
            result = single;
        }
        else
            result = value;
        return Result::Ok;
    }

    // The hex style on a floating type is a caller's mistake, not bad text, so it throws for
    // TryParse too.
    template<class T>
    Result ParseAny(const Ref<System::String>& text, NumberStyles style, T& result)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            if (Has(style, NumberStyles::AllowHexSpecifier))
                System::detail::ThrowArgument("The number style AllowHexSpecifier is not supported on floating point data types.", "style");
            return ParseFloating(text, style, result);
        }
        else
            return ParseInteger(text, style, result);
    }

    // Without an explicit style, floating types also take thousands separators: "1,000" is 1000 as
    // double but malformed as int32_t.
    template<class T>
    constexpr NumberStyles kDefaultStyle = std::is_floating_point_v<T> ? NumberStyles::Float | NumberStyles::AllowThousands : NumberStyles::Integer;

    // Checks the style before the text, so a bad style is reported even when the text is null.
    template<class T>
    T ParseOrThrow(const Ref<System::String>& text, NumberStyles style)
    {
        CheckStyle(style);
        if (text.Get() == nullptr)
            ThrowArgumentNull("s");
        T result;
        switch (ParseAny(text, style, result))
        {
            case Result::Ok:
                return result;
            case Result::Format:
                // Relies on this call not returning; control would otherwise run on into the
                // Overflow case.
                System::detail::ThrowFormatBadInput();
            case Result::Overflow:
                break;
        }
        if constexpr (std::is_floating_point_v<T>)
            System::detail::ThrowOverflow(System::detail::OverflowMessageFloating(std::is_same_v<T, float>));
        else
            System::detail::ThrowOverflow(System::detail::OverflowMessage((int)sizeof(T), std::is_signed_v<T>));
    }

    template<class T>
    bool TryParseValue(const Ref<System::String>& text, NumberStyles style, T& result)
    {
        CheckStyle(style);
        result = 0;
        if (text.Get() == nullptr)
            return false;
        // Parsed into a local, so the caller's result is either the finished value or the 0 set
        // above.
        T value;
        if (ParseAny(text, style, value) != Result::Ok)
            return false;
        result = value;
        return true;
    }

    // Boolean text: "True" or "False" in any case, between white space and zero units.
    bool ParseBoolean(const Ref<System::String>& text, bool& result)
    {
        // Writes result only on success. Empty text, or text that is trimmed away entirely,
        // matches neither word.
        const char16_t* s = text->Chars();
        int32_t first = 0, last = text->get_Length();
        auto trimmed = [](char16_t c) { return c == 0 || System::IsWhiteSpace(c); };
        while (first < last && trimmed(s[first]))
            ++first;
        while (last > first && trimmed(s[last - 1]))
            --last;
        // The word must be in upper case, since only the text is folded. The final test rejects
        // longer text, such as "TRUEST".
        auto equalsIgnoreCase = [&](const char* word) {
            int32_t i = 0;
            for (; word[i] != 0; ++i)
                if (first + i >= last || System::ToUpperInvariant(s[first + i]) != (char16_t)word[i])
                    return false;
            return first + i == last;
        };
        if (equalsIgnoreCase("TRUE"))
            result = true;
        else if (equalsIgnoreCase("FALSE"))
            result = false;
        else
            return false;
        return true;
    }
}

double System::detail::TextToDouble(const char* text) { return strtod_l(text, nullptr, CLocale()); }
float System::detail::TextToFloat(const char* text) { return strtof_l(text, nullptr, CLocale()); }

// Defines the four explicit specializations for one numeric type. bool and char16_t follow
// separately, as they take no number style.
#define QUORAX_NUMBER_PARSE(T)                                                                                   \
    template<> T System::Parse<T>(Ref<String> s) { return ParseOrThrow<T>(s, kDefaultStyle<T>); }              \
    template<> T System::Parse<T>(Ref<String> s, NumberStyles style) { return ParseOrThrow<T>(s, style); }      \
    template<> bool System::TryParse<T>(Ref<String> s, T& result) { return TryParseValue<T>(s, kDefaultStyle<T>, result); } \
    template<> bool System::TryParse<T>(Ref<String> s, NumberStyles style, T& result) { return TryParseValue<T>(s, style, result); }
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

template<> bool System::Parse<bool>(Ref<String> s)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("value");
    bool result;
    if (!ParseBoolean(s, result))
        detail::ThrowFormat("String was not recognized as a valid Boolean.");
    return result;
}

// Null gives false rather than an exception. ParseBoolean leaves result alone when it fails, so
// the false set here stands.
template<> bool System::TryParse<bool>(Ref<String> s, bool& result)
{
    result = false;
    return s.Get() != nullptr && ParseBoolean(s, result);
}

// Takes the single UTF-16 unit untrimmed, so a space is a valid value, and a character stored as a
// surrogate pair is refused for its length of 2.
template<> char16_t System::Parse<char16_t>(Ref<String> s)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("s");
    if (s->get_Length() != 1)
        detail::ThrowFormat("String must be exactly one character long.");
    return s->Chars()[0];
}

template<> bool System::TryParse<char16_t>(Ref<String> s, char16_t& result)
{
    result = 0;
    if (s.Get() == nullptr || s->get_Length() != 1)
        return false;
    result = s->Chars()[0];
    return true;
}

// [SECTION] Metadata
QUORAX_REGISTER_TYPE(System::NumberStyles, "mscorlib.dll");
