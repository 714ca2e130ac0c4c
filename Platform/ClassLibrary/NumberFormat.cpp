// [SECTION] Numbers to text (invariant culture): standard numeric formats over a decimal
// digit string. Floating values are first reduced to 7 (float) or 15 (double)
// significant digits, then each format rounds those digits half away from zero; a result
// that rounds to zero loses its sign.

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/NumberFormatInternal.h"

using namespace quorax;
using System::detail::DecimalDigits;
using System::detail::StringBuffer;

namespace
{
    constexpr char16_t kCurrencySymbol = 0x00A4;  // the invariant culture's

    // ParseSpec makes this from the caller's format text, and the Append functions choose their
    // layout from it. The value itself travels separately as DecimalDigits, read as 0.d1d2d3...
    // times ten to the power scale, so 1200 is digits "12" with scale 4, and zero is an empty
    // digit string.
    struct FormatSpec
    {
        char16_t letter;  // 0: none given (general)
        int32_t digits;   // -1: none given
    };

    // A letter and up to two digits; anything else is not a standard format.
    FormatSpec ParseSpec(const char16_t* format, int32_t length)
    {
        // An empty text is valid and selects the general format. A null format string arrives here
        // the same way, because Count answers 0 for it.
        if (length == 0)
            return { 0, -1 };
        const char16_t letter = format[0];
        const bool isLetter = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
        // Three units at most means two precision digits at most, so digits below cannot pass 99
        // and needs no overflow check.
        if (!isLetter || length > 3)
            System::detail::ThrowFormat("Format specifier was invalid.");
        // -1 stays when no digit follows the letter, which keeps "F" (default of two decimals)
        // apart from "F0" (no decimals). For "D10" the loop goes from -1 to 1 and then to 10.
        int32_t digits = -1;
        for (int32_t i = 1; i < length; ++i)
        {
            if (format[i] < u'0' || format[i] > u'9')
                System::detail::ThrowFormat("Format specifier was invalid.");
            digits = (digits < 0 ? 0 : digits * 10) + (format[i] - u'0');
        }
        return { letter, digits };
    }

    // Takes the digits off from the low end, then turns them round. For 1200, reversed holds
    // "0021", scale becomes 4 and the stored digits are "12". Zero runs no loop and leaves an
    // empty string with scale 0. The largest 64-bit magnitude has 20 digits, which fits the local
    // buffer.
    void IntegerToDigits(uint64_t magnitude, bool negative, DecimalDigits& number)
    {
        char reversed[24];
        int n = 0;
        while (magnitude != 0)
        {
            reversed[n++] = (char)('0' + magnitude % 10);
            magnitude /= 10;
        }
        number.scale = n;
        number.negative = negative;
        int count = 0;
        for (int i = n - 1; i >= 0; --i)
            number.digits[count++] = reversed[i];
        // Trailing zeros go because scale already carries the magnitude; the layout functions
        // write '0' once the digits run out.
        while (count > 0 && number.digits[count - 1] == '0')
            --count;
        number.digits[count] = 0;
    }

    // Keeps pos significant digits (pos may be <= 0), rounding half away from zero.
    void RoundDigits(DecimalDigits& number, int32_t pos)
    {
        // Works in place and may change scale and sign as well as the digits, so callers must read
        // number.negative only after this call.
        char* dig = number.digits;
        int32_t i = 0;
        while (i < pos && dig[i] != 0)
            ++i;
        // Rounds up only if the scan reached pos and the first dropped digit is 5 or more. When
        // the digits end at pos, dig[i] is the terminator, which compares below '5', so a short
        // number stays as it is. A negative pos never matches i and falls through to zero.
        if (i == pos && pos >= 0 && dig[i] >= '5')
        {
            // A carry turns trailing nines into zeros, which are simply cut off. "1995" kept to 3
            // digits steps back over both nines, raises the 1 and leaves "2".
            while (i > 0 && dig[i - 1] == '9')
                --i;
            if (i > 0)
                dig[i - 1]++;
            else
            {
                // Every kept digit was a nine, or none was kept, so the carry makes a new leading
                // 1 one place higher. "996" with scale 1 (9.96) kept to 2 digits becomes "1" with
                // scale 2, which is 10. With pos 0, 0.5 becomes "1" with scale 1.
                number.scale++;
                dig[0] = '1';
                i = 1;
            }
        }
        else
        {
            while (i > 0 && dig[i - 1] == '0')
                --i;
        }
        if (i == 0)
        {
            // Nothing is left, so the number takes the one form of zero the layout functions
            // expect. Clearing the sign here is what makes -0.001 under "F2" print as 0.00, and a
            // negative floating zero print as 0.
            number.scale = 0;
            number.negative = false;
        }
        dig[i] = 0;
    }

    // Writes letter, sign and a zero-padded exponent; the sign is present for positive values too.
    // The value -5 gives "E-005" with minDigits 3 and "E-05" with 2. A longer exponent is written
    // whole.
    void AppendExponent(StringBuffer& out, int32_t value, char16_t letter, int minDigits)
    {
        out.Append(letter);
        if (value < 0)
        {
            out.Append(u'-');
            value = -value;
        }
        else
            out.Append(u'+');
        char text[16];
        const int n = snprintf(text, sizeof(text), "%0*d", minDigits, value);
        out.AppendAscii(text, n);
    }

    // Lays out digits that RoundDigits has already cut to the wanted decimals; digits beyond them
    // would be dropped here without rounding. The sign is the caller's job.
    void AppendFixed(StringBuffer& out, const DecimalDigits& number, int32_t decimals, bool group)
    {
        const char* dig = number.digits;
        int32_t digPos = number.scale;
        if (digPos > 0)
        {
            for (int32_t left = digPos; left > 0; --left)
            {
                out.Append(*dig != 0 ? (char16_t)*dig++ : u'0');
                // left - 1 is the number of integer digits still to come, so a comma follows when
                // that is a multiple of three. For 1234567 it is 6 after the 1 and 3 after the 4;
                // the left > 1 test keeps a comma from following the last digit.
                if (group && left > 1 && (left - 1) % 3 == 0)
                    out.Append(u',');
            }
            digPos = 0;
        }
        else
            out.Append(u'0');
        if (decimals > 0)
        {
            out.Append(u'.');
            if (digPos < 0)
            {
                // A negative scale means zeros between the point and the first digit. 0.00123 is
                // "123" with scale -2, so "F5" writes two zeros and then three digits. The cap
                // keeps the zeros within the requested decimals.
                const int32_t zeros = -digPos < decimals ? -digPos : decimals;
                out.Append(u'0', zeros);
                decimals -= zeros;
            }
            for (; decimals > 0; --decimals)
                out.Append(*dig != 0 ? (char16_t)*dig++ : u'0');
        }
    }

    // Here digits counts the leading digit too, so digits - 1 places follow the point, and a count
    // of 1 writes no point. 1234.5 under "E2" arrives as "123" with scale 4 and digits 3, and
    // prints 1.23E+003.
    void AppendScientific(StringBuffer& out, const DecimalDigits& number, int32_t digits, char16_t letter)
    {
        const char* dig = number.digits;
        out.Append(*dig != 0 ? (char16_t)*dig++ : u'0');
        if (digits != 1)
            out.Append(u'.');
        while (--digits > 0)
            out.Append(*dig != 0 ? (char16_t)*dig++ : u'0');
        // The first digit stands before the point, so the exponent is one less than scale. Zero
        // has scale 0 and would show -1, hence its own case.
        AppendExponent(out, number.digits[0] == 0 ? 0 : number.scale - 1, letter, 3);
    }

    void AppendGeneral(StringBuffer& out, const DecimalDigits& number, int32_t digits, char16_t letter)
    {
        int32_t digPos = number.scale;
        bool scientific = false;
        // Plain notation is kept while the integer part fits the precision and at most three zeros
        // follow the point. 0.0001 has scale -3 and prints in full; 0.00001 has scale -4 and
        // prints 1E-05. In scientific form digPos is set to 1 so that one digit precedes the
        // point.
        if (digPos > digits || digPos < -3)
        {
            digPos = 1;
            scientific = true;
        }
        const char* dig = number.digits;
        if (digPos > 0)
        {
            do
                out.Append(*dig != 0 ? (char16_t)*dig++ : u'0');
            while (--digPos > 0);
        }
        else
            out.Append(u'0');
        // The point appears only when a fraction follows, so whole numbers end without one. Unlike
        // AppendFixed, nothing is padded on the right.
        if (*dig != 0 || digPos < 0)
        {
            out.Append(u'.');
            for (; digPos < 0; ++digPos)
                out.Append(u'0');
            while (*dig != 0)
                out.Append((char16_t)*dig++);
        }
        if (scientific)
            AppendExponent(out, number.scale - 1, letter, 2);
    }

    // The formats common to integers and floating values. defaultDigits: the precision
    // of "G" without digits.
    void AppendStandard(StringBuffer& out, DecimalDigits& number, FormatSpec spec, int32_t defaultDigits)
    {
        int32_t digits = spec.digits;
        switch (spec.letter)
        {
            case u'C':
            case u'c':
                if (digits < 0)
                    digits = 2;
                // scale counts the integer digits, so scale + digits is the number of significant
                // digits down to the last wanted decimal. For 1234.567 with two decimals that is 4
                // + 2 = 6. Rounding comes before the sign test because it can turn the number into
                // an unsigned zero.
                RoundDigits(number, number.scale + digits);
                if (number.negative)
                    out.Append(u'(');
                out.Append(kCurrencySymbol);
                AppendFixed(out, number, digits, true);
                if (number.negative)
                    out.Append(u')');
                return;
            case u'F':
            case u'f':
            case u'N':
            case u'n':
                if (digits < 0)
                    digits = 2;
                RoundDigits(number, number.scale + digits);
                if (number.negative)
                    out.Append(u'-');
                AppendFixed(out, number, digits, spec.letter == u'N' || spec.letter == u'n');
                return;
            case u'E':
            case u'e':
                if (digits < 0)
                    digits = 6;
                // The precision of "E" counts decimals, while RoundDigits and AppendScientific
                // count significant digits, hence one more.
                ++digits;
                RoundDigits(number, digits);
                if (number.negative)
                    out.Append(u'-');
                AppendScientific(out, number, digits, spec.letter);
                return;
            case u'G':
            case u'g':
            case 0:
                // "G0" means the same as "G": both take the default precision.
                if (digits < 1)
                    digits = defaultDigits;
                RoundDigits(number, digits);
                if (number.negative)
                    out.Append(u'-');
                AppendGeneral(out, number, digits, spec.letter == u'g' ? u'e' : u'E');
                return;
            case u'P':
            case u'p':
                if (digits < 0)
                    digits = 2;
                // Moving the scale by two multiplies by 100 without arithmetic on the digits, so
                // no binary rounding error enters. 0.1234 goes from scale 0 to 2 and prints 12.34
                // %. It must precede rounding, since the decimals belong to the percentage.
                if (number.digits[0] != 0)
                    number.scale += 2;
                RoundDigits(number, number.scale + digits);
                if (number.negative)
                    out.Append(u'-');
                AppendFixed(out, number, digits, true);
                out.AppendAscii(" %");
                return;
            default:
                System::detail::ThrowFormat("Format specifier was invalid.");
        }
    }

    void AppendIntegerDigits(StringBuffer& out, uint64_t magnitude, int32_t minDigits)
    {
        char text[24];
        int n = 0;
        // The loop runs at least once, so zero prints as "0".
        do
        {
            text[n++] = (char)('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        // Padding counts digits only, as the caller has already written the sign: -42 under "D5"
        // gives -00042. The zeros go straight to out, so a precision of 99 never touches the
        // 24-character buffer. A precision of -1 pads nothing.
        if (minDigits > n)
            out.Append(u'0', minDigits - n);
        out.Reserve(n);
        while (n > 0)
            out.Append((char16_t)text[--n]);
    }

    void AppendHex(StringBuffer& out, uint64_t bits, int32_t minDigits, bool upper)
    {
        const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        // Sixteen hex digits hold a full 64-bit value; wider padding goes directly to out.
        char text[16];
        int n = 0;
        do
        {
            text[n++] = alphabet[bits & 15];
            bits >>= 4;
        } while (bits != 0);
        if (minDigits > n)
            out.Append(u'0', minDigits - n);
        while (n > 0)
            out.Append((char16_t)text[--n]);
    }

    // Takes the value twice: magnitude and sign for the decimal formats, and the raw bits for hex,
    // where a negative number shows its two's complement pattern and no sign.
    void AppendIntegral(StringBuffer& out, uint64_t magnitude, bool negative, uint64_t bits, const char16_t* format, int32_t formatLength)
    {
        const FormatSpec spec = ParseSpec(format, formatLength);
        switch (spec.letter)
        {
            case 0:
            case u'D':
            case u'd':
            case u'G':
            case u'g':
                // Plain decimal output needs no rounding, so it skips DecimalDigits. "G" with a
                // precision leaves the switch instead, because it may round and turn scientific:
                // 12345 under "G2" prints 1.2E+04.
                if (spec.letter == 0 || spec.letter == u'D' || spec.letter == u'd' || spec.digits < 1)
                {
                    if (negative)
                        out.Append(u'-');
                    AppendIntegerDigits(out, magnitude, spec.letter == u'D' || spec.letter == u'd' ? spec.digits : 0);
                    return;
                }
                break;
            case u'X':
            case u'x':
                AppendHex(out, bits, spec.digits, spec.letter == u'X');
                return;
            default:
                break;
        }
        DecimalDigits number;
        IntegerToDigits(magnitude, negative, number);
        // Letters that have no case above, such as "R", also end up here, and AppendStandard
        // raises the format error for them.
        AppendStandard(out, number, spec, 20);
    }
}

const char* System::detail::OverflowMessage(int bytes, bool isSigned)
{
    switch (bytes)
    {
        // A size of 0 stands for a character, and isSigned is ignored for it. Sizes without a case
        // of their own get the 64-bit texts.
        case 0: return "Value was either too large or too small for a character.";
        case 1: return isSigned ? "Value was either too large or too small for a signed byte." : "Value was either too large or too small for an unsigned byte.";
        case 2: return isSigned ? "Value was either too large or too small for an Int16." : "Value was either too large or too small for a UInt16.";
        case 4: return isSigned ? "Value was either too large or too small for an Int32." : "Value was either too large or too small for a UInt32.";
        default: return isSigned ? "Value was either too large or too small for an Int64." : "Value was either too large or too small for a UInt64.";
    }
}

const char* System::detail::OverflowMessageFloating(bool single)
{
    return single ? "Value was either too large or too small for a Single." : "Value was either too large or too small for a Double.";
}

namespace
{
    // Digits and scale from a "d.ddde±x" text.
    void ScientificToDigits(const char* text, const char* end, DecimalDigits& number)
    {
        int count = 0;
        const char* p = text;
        for (; p < end && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                number.digits[count++] = *p;
        int exponent = 0;
        // std::from_chars accepts a minus sign but not a plus, so the plus is skipped. "1.25e+03"
        // gives digits "125" and exponent 3.
        if (p < end)
            std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
        // The text has one digit before the point and DecimalDigits has none, so the scale is one
        // more than the exponent: 1.25e+03 becomes 0.125 times ten to the 4th.
        number.scale = exponent + 1;
        while (count > 0 && number.digits[count - 1] == '0')
            --count;
        number.digits[count] = 0;
    }
}

void System::detail::FloatingToDigits(double value, int precision, DecimalDigits& number)
{
    // signbit also sees the sign of negative zero; RoundDigits clears it before anything is
    // printed.
    number.negative = signbit(value) != 0;
    number.scale = 0;
    number.digits[0] = 0;
    if (value == 0)
        return;
    // Rounded correctly from the exact binary value, as printf rounds it.
    char text[64];
    // The precision argument of std::to_chars counts places after the point, hence precision - 1.
    // fabs keeps a minus sign out of the text, as the sign is already stored.
    const std::to_chars_result end = std::to_chars(text, text + sizeof(text), fabs(value), std::chars_format::scientific, precision - 1);
    ScientificToDigits(text, end.ptr, number);
}

void System::detail::AppendInteger(StringBuffer& out, int64_t value, int bytes, const char16_t* format, int32_t formatLength)
{
    // Subtracting in unsigned arithmetic gives the right magnitude even for the lowest int64_t,
    // whose negation would overflow as a signed value.
    const uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    // Widening to 64 bits extended the sign, so the mask cuts the bits back to the type's own
    // width: an int8_t of -1 prints FF, not sixteen F's. Eight bytes are handled apart because
    // shifting a 64-bit value by 64 is undefined.
    const uint64_t bits = bytes >= 8 ? (uint64_t)value : (uint64_t)value & ((1ull << (8 * bytes)) - 1);
    AppendIntegral(out, magnitude, value < 0, bits, format, formatLength);
}

void System::detail::AppendUnsigned(StringBuffer& out, uint64_t value, int, const char16_t* format, int32_t formatLength)
{
    AppendIntegral(out, value, false, value, format, formatLength);
}

void System::detail::AppendFloating(StringBuffer& out, double value, bool single, const char16_t* format, int32_t formatLength)
{
    FormatSpec spec = ParseSpec(format, formatLength);
    const int32_t defaultPrecision = single ? 7 : 15;
    const int32_t widePrecision = single ? 9 : 17;
    // The letter is checked before NaN and infinity are handled, so a format such as "D" or "X"
    // raises whatever the value is.
    switch (spec.letter)
    {
        case 0: case u'G': case u'g': case u'E': case u'e': case u'F': case u'f': case u'N': case u'n':
        case u'P': case u'p': case u'C': case u'c': case u'R': case u'r':
            break;
        default:
            ThrowFormat("Format specifier was invalid.");
    }
    if (isnan(value))
    {
        out.AppendAscii("NaN");
        return;
    }
    if (isinf(value))
    {
        out.AppendAscii(value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    DecimalDigits number;
    if (spec.letter == u'R' || spec.letter == u'r')
    {
        // The default precision when it reads back as the same value, else the wide one.
        int32_t precision = defaultPrecision;
        // Floats, zero and subnormal doubles take the other branch, which tests the round trip by
        // reading the text back.
        if (!single && fabs(value) >= DBL_MIN)
        {
            // Every 15-digit decimal of the normal range reads back as itself: the 15-digit
            // form reads back exactly when the shortest form that does has at most 15 digits,
            // and then the two are the same digits.
            char text[64];
            const std::to_chars_result end = std::to_chars(text, text + sizeof(text), fabs(value), std::chars_format::scientific);
            ScientificToDigits(text, end.ptr, number);
            number.negative = signbit(value) != 0;
            if ((int32_t)strlen(number.digits) > defaultPrecision)
            {
                // 0.1 + 0.2 needs 17 digits to read back, so it prints 0.30000000000000004, while
                // 0.1 has the shortest form "1" and stays as it is.
                precision = widePrecision;
                FloatingToDigits(value, precision, number);
            }
        }
        else
        {
            FloatingToDigits(value, defaultPrecision, number);
            char text[96];
            // Writes the digits in the 0.ddd-times-power form that DecimalDigits uses. The float
            // 16777216 becomes "0.1677722e8", which reads back as a different float, so it is
            // converted again with 9 digits and prints in full. An empty digit string needs the
            // "0" to be a readable number.
            snprintf(text, sizeof(text), "%s0.%se%d", number.negative ? "-" : "", number.digits[0] != 0 ? number.digits : "0", number.scale);
            const bool same = single ? TextToFloat(text) == (float)value : TextToDouble(text) == value;
            if (!same)
            {
                precision = widePrecision;
                FloatingToDigits(value, precision, number);
            }
        }
        // AppendStandard has no "R" case, so the result goes out as "G" with the precision just
        // chosen. A precision written after "R" is not used, and the exponent letter is a capital
        // E for "r" too.
        AppendStandard(out, number, { u'G', precision }, precision);
        return;
    }
    int32_t precision = defaultPrecision;
    if ((spec.letter == u'G' || spec.letter == u'g') && spec.digits > defaultPrecision)
        precision = widePrecision;
    // "E" shows one digit more than its precision, so the limit is one lower than for "G": on a
    // double, "E14" needs 15 digits and "E15" already needs the wide form.
    if ((spec.letter == u'E' || spec.letter == u'e') && spec.digits > defaultPrecision - 1)
        precision = widePrecision;
    // This first reduction affects the later rounding. The double nearest 2.675 lies slightly
    // below it, but 15 digits give "2675", so "F2" prints 2.68. Decimals beyond the precision are
    // zeros: a third under "F20" prints fifteen 3s and five 0s.
    FloatingToDigits(value, precision, number);
    AppendStandard(out, number, spec, defaultPrecision);
}

// [SECTION] The managed ToString members of the primitives
namespace
{
    // Gives append a fresh buffer and turns what it wrote into a managed string. append runs
    // before Build returns, so the lambdas may capture their arguments by reference.
    template<class F>
    Ref<System::String> Build(F&& append)
    {
        StringBuffer out;
        append(out);
        return out.ToString();
    }

    template<class T>
    Ref<System::String> IntegerText(T value, const char16_t* format, int32_t formatLength)
    {
        return Build([&](StringBuffer& out) {
            // Chosen at compile time, so an unsigned 64-bit value is never passed through int64_t.
            // sizeof(T) gives AppendInteger the width for its hex mask.
            if constexpr (std::is_signed_v<T>)
                System::detail::AppendInteger(out, value, (int)sizeof(T), format, formatLength);
            else
                System::detail::AppendUnsigned(out, value, (int)sizeof(T), format, formatLength);
        });
    }

    // A null format counts as an empty one. Units and Count must agree on this, since the pointer
    // is read only for as many units as Count reports.
    const char16_t* Units(const Ref<System::String>& format) { return format.Get() != nullptr ? format->Chars() : u""; }
    int32_t Count(const Ref<System::String>& format) { return format.Get() != nullptr ? format->get_Length() : 0; }
}

Ref<System::String> System::ToString(bool value) { return value ? QUORAX_STR("True") : QUORAX_STR("False"); }
Ref<System::String> System::ToString(char16_t value) { return Ref<String>(QuoraxStringNewUTF16(&value, 1)); }
Ref<System::String> System::ToString(int8_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(uint8_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(int16_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(uint16_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(int32_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(uint32_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(int64_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(uint64_t value) { return IntegerText(value, u"", 0); }
Ref<System::String> System::ToString(float value)
{
    // The float widens to double without change; the true flag is what selects 7 digits. Formatted
    // as a double, 0.1f would print 0.100000001490116.
    return Build([&](StringBuffer& out) { detail::AppendFloating(out, value, true, u"", 0); });
}
Ref<System::String> System::ToString(double value)
{
    return Build([&](StringBuffer& out) { detail::AppendFloating(out, value, false, u"", 0); });
}
Ref<System::String> System::ToString(int8_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(uint8_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(int16_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(uint16_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(int32_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(uint32_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(int64_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(uint64_t value, Ref<String> format) { return IntegerText(value, Units(format), Count(format)); }
Ref<System::String> System::ToString(float value, Ref<String> format)
{
    return Build([&](StringBuffer& out) { detail::AppendFloating(out, value, true, Units(format), Count(format)); });
}
Ref<System::String> System::ToString(double value, Ref<String> format)
{
    return Build([&](StringBuffer& out) { detail::AppendFloating(out, value, false, Units(format), Count(format)); });
}
