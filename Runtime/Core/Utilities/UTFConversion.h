#pragma once
// [SECTION] UTF-8 <-> UTF-16, the conversions of every string that crosses between engine
// text (UTF-8) and managed text (UTF-16).
//
// Deviations from a textbook conversion that callers rely on:
// - UTF-8 -> UTF-16 never writes surrogate pairs: a character above U+FFFF becomes one
//   U+FFFD.
// - UTF-16 -> UTF-8 in lenient mode writes an unpaired surrogate as its own three bytes
//   (D800 -> ED A0 80), so text from managed code always converts.
// - A UTF-8 source that ends inside a sequence converts what comes before it; the
//   wrappers report success and drop the incomplete tail.

#include <stddef.h>
#include <stdint.h>

enum UTFConversionResult
{
    kUTFConversionOK = 0,
    kUTFSourceExhausted = 1,   // the source ends inside a sequence
    kUTFTargetExhausted = 2,   // the next character does not fit the target
    kUTFSourceIllegal = 3,     // ill-formed source
};

enum UTFConversionMode
{
    kUTFStrict,
    kUTFLenient,
};

// The cores: source and target advance past what was converted. On result 2 or 3 the
// source stops at the start of the character that could not be written or is ill-formed.
// UTF-8 -> UTF-16: ill-formed UTF-8 (the Unicode legality test) is result 3 in both
// modes. UTF-16 -> UTF-8: strict mode answers 3 for an unpaired surrogate and 1 for a
// high surrogate as the last unit; lenient mode encodes both as themselves.
UTFConversionResult ConvertUTF8ToUTF16Core(const uint8_t*& source, const uint8_t* sourceEnd,
                                           uint16_t*& target, uint16_t* targetEnd, UTFConversionMode mode);
UTFConversionResult ConvertUTF16ToUTF8Core(const uint16_t*& source, const uint16_t* sourceEnd,
                                           uint8_t*& target, uint8_t* targetEnd, UTFConversionMode mode);

// Lenient. target must hold one unit per source byte; it is not terminated. False with
// outLength 0 for ill-formed UTF-8, else true with the units written.
bool ConvertUTF8ToUTF16(const char* source, size_t length, uint16_t* target, size_t& outLength);
// Lenient. target must hold four bytes per source unit; it is not terminated. False with
// outLength 0 only for an ill-formed source, else true with the bytes written.
bool ConvertUTF16ToUTF8(const uint16_t* source, size_t length, char* target, size_t& outLength);
