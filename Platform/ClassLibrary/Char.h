#pragma once
// [SECTION] System.Char: classification and invariant case mapping of UTF-16 code units.
// System::Char is the primitive char16_t, so the managed static methods of Char are free
// functions here: char.IsDigit(c) is System::IsDigit(c). Categories and case pairs are the
// Unicode tables of CharData.inc; case mapping is the invariant (simple, one unit) one.

#include <stdint.h>

#include "Platform/Quorax/Quorax.h"

namespace System
{
    enum class UnicodeCategory : int32_t
    {
        UppercaseLetter = 0,
        LowercaseLetter = 1,
        TitlecaseLetter = 2,
        ModifierLetter = 3,
        OtherLetter = 4,
        NonSpacingMark = 5,
        SpacingCombiningMark = 6,
        EnclosingMark = 7,
        DecimalDigitNumber = 8,
        LetterNumber = 9,
        OtherNumber = 10,
        SpaceSeparator = 11,
        LineSeparator = 12,
        ParagraphSeparator = 13,
        Control = 14,
        Format = 15,
        Surrogate = 16,
        PrivateUse = 17,
        ConnectorPunctuation = 18,
        DashPunctuation = 19,
        OpenPunctuation = 20,
        ClosePunctuation = 21,
        InitialQuotePunctuation = 22,
        FinalQuotePunctuation = 23,
        OtherPunctuation = 24,
        MathSymbol = 25,
        CurrencySymbol = 26,
        ModifierSymbol = 27,
        OtherSymbol = 28,
        OtherNotAssigned = 29,
    };
    QUORAX_ENUM(UnicodeCategory, "System.Globalization", "UnicodeCategory")

    UnicodeCategory GetUnicodeCategory(char16_t c);
    bool IsControl(char16_t c);
    bool IsDigit(char16_t c);  // decimal digits of every script
    bool IsLetter(char16_t c);
    bool IsLetterOrDigit(char16_t c);
    bool IsLower(char16_t c);
    bool IsUpper(char16_t c);
    bool IsNumber(char16_t c);
    bool IsPunctuation(char16_t c);
    bool IsSeparator(char16_t c);
    bool IsSymbol(char16_t c);
    // Space, line and paragraph separators, U+0009..U+000D and U+0085.
    bool IsWhiteSpace(char16_t c);
    inline bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
    inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
    char16_t ToUpperInvariant(char16_t c);
    char16_t ToLowerInvariant(char16_t c);
    inline char16_t ToUpper(char16_t c) { return ToUpperInvariant(c); }  // the culture is the invariant one
    inline char16_t ToLower(char16_t c) { return ToLowerInvariant(c); }
}
