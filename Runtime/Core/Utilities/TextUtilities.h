#pragma once
// [SECTION] Text and number helpers on C strings and engine strings.
// Every function that answers an engine string answers a new one in label String.
// Lists of strings (Split) live in SplitString.h, so this header stays free of <vector>.
//
// Sections: formatting, numbers, comparisons, building strings, hexadecimal.

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

// [SECTION] Formatting
// printf-style through a 10240-byte buffer: longer output is cut to 10239 characters.
enum { kFormatBufferSize = 10240 };
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The bounded printf: at most size - 1 characters and a NUL; answers what vsnprintf answers.
int FormatPrintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatPrintf(char* buffer, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

// [SECTION] Numbers
core::string IntToString(int value);                // "%i"
core::string UnsignedIntToString(unsigned value);   // "%u"
core::string Int64ToString(int64_t value);          // "%lli"
core::string UInt64ToString(uint64_t value);        // "%llu"
core::string DoubleToString(double value);          // "%f"

// Decimal, after optional spaces and a sign; stops at the first non-digit; 0 when none.
int64_t StringToInt(const char* text);
uint64_t StringToUInt64(const char* text);

// [+|-] digits [. digits], no exponent, no spaces. consumed (optional) receives the
// characters used, sign and '.' included.
float StringToFloat(const char* text, int* consumed = nullptr);

// "Unknown" below 0, then B, KB, MB with one decimal and GB with two.
core::string FormatBytes(int64_t size);

// [SECTION] Comparisons
// Byte-wise (unsigned): the difference of the first unequal bytes, 0 when equal.
int StrCmp(const char* a, const char* b);
// As StrCmp with ASCII 'A'..'Z' read as 'a'..'z'; StrNICmp looks at most n characters.
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t n);

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
// False when the text is shorter than the suffix.
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);

// True for one or more ASCII letters followed by "://".
bool HasURLScheme(const char* text);

// [SECTION] Building strings
core::string Concat(const core::string& a, const core::string& b);
core::string Append(const core::string& text, const char* suffix);
// The separator only goes between two non-empty parts.
core::string JoinWithSeparator(const core::string& a, const char* separator, const core::string& b);
// Without leading and trailing characters of the set; empty when all are in the set.
core::string Trim(const core::string& text, const char* characters);

// [SECTION] Hexadecimal
// Two lower-case digits per byte, high nibble first; writes 2 * length characters and no NUL.
void BytesToHex(const void* data, size_t length, char* output);
// Reads 2 * byteCount digits of either case. Other characters are not rejected: they
// read as the nibble 0.
void HexToBytes(const char* text, size_t byteCount, void* output);
