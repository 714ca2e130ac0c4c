#pragma once
// Shared by the class library's number printing and parsing: a decimal number as digits
// and a scale, and the overflow texts per type.

#include <stdint.h>

namespace System::detail
{
    // value = 0.d1 d2 d3 ... x 10^scale; digits are ASCII, zero-terminated, without leading
    // or trailing zeros (none at all for zero).
    struct DecimalDigits
    {
        static constexpr int kMaxDigits = 72;
        char digits[kMaxDigits + 2];
        int32_t scale;
        bool negative;
    };

    // "Value was either too large or too small for an Int32." for a primitive of the size
    // and signedness (bytes 0: char).
    const char* OverflowMessage(int bytes, bool isSigned);
    const char* OverflowMessageFloating(bool single);

    // The digits of |value| rounded to precision significant digits.
    void FloatingToDigits(double value, int precision, DecimalDigits& number);

    // strtod and strtof in the C locale, whatever the process's locale says.
    double TextToDouble(const char* text);
    float TextToFloat(const char* text);
}
