/*
 * Formats, parses, compares, joins and hex-codes text without keeping state between calls. Format
 * passes its arguments on to VFormat, the number and byte-size functions share FormatNumber, and
 * the case-insensitive comparisons fold only A to Z through ToLowerASCII, leaving other bytes as
 * they are. Functions that take a bare character pointer rely on its terminating NUL, whereas the
 * suffix tests and the hexadecimal pair work from explicit counts and do not look for one.
 */
#include "Runtime/Core/Utilities/TextUtilities.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// [SECTION] Formatting

core::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    const int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written <= 0)
        return core::string();
    // vsnprintf answers the length the full text would have had, so a cut text must be clamped to
    // what the buffer holds without its NUL.
    const size_t length = static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written) : sizeof(buffer) - 1;
    return core::string(buffer, length);
}

core::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormat(format, args);
    va_end(args);
    return result;
}

int VFormatPrintf(char* buffer, size_t size, const char* format, va_list args)
{
    // The result can be size or more, which tells the caller that the text was cut.
    return vsnprintf(buffer, size, format, args);
}

int FormatPrintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer, size, format, args);
    va_end(args);
    return written;
}

// [SECTION] Numbers

namespace
{
    enum { kNumberBufferSize = 255 };

    // The attribute makes the compiler check the arguments against the format, hence the casts to
    // long long in the 64-bit callers.
    core::string FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));
    core::string FormatNumber(const char* format, ...)
    {
        char buffer[kNumberBufferSize];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        return core::string(buffer);
    }
}

core::string IntToString(int value) { return FormatNumber("%i", value); }
core::string UnsignedIntToString(unsigned value) { return FormatNumber("%u", value); }
core::string Int64ToString(int64_t value) { return FormatNumber("%lli", static_cast<long long>(value)); }
core::string UInt64ToString(uint64_t value) { return FormatNumber("%llu", static_cast<unsigned long long>(value)); }
core::string DoubleToString(double value) { return FormatNumber("%f", value); }

int64_t StringToInt(const char* text)
{
    // Leading white space is skipped, parsing ends at the first non-digit, text without digits
    // gives 0 and values out of range saturate.
    return strtoll(text, nullptr, 10);
}

uint64_t StringToUInt64(const char* text)
{
    return strtoull(text, nullptr, 10);
}

// Reads an optional sign, digits and a fraction; white space and exponents are not accepted, and
// "." is the decimal point in every locale. For "-1.5e3" the result is -1.5 with consumed 4.
// Without digits the value is zero, yet consumed still counts a sign or dot.
float StringToFloat(const char* text, int* consumed)
{
    int i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
    {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    while (text[i] >= '0' && text[i] <= '9')
    {
        value = value * 10.0 + (text[i] - '0');
        ++i;
    }
    if (text[i] == '.')
    {
        ++i;
        double factor = 0.1;
        while (text[i] >= '0' && text[i] <= '9')
        {
            value += (text[i] - '0') * factor;
            factor *= 0.1;
            ++i;
        }
    }
    if (consumed != nullptr)
        *consumed = i;
    // The sum is kept in double and narrowed once, so rounding to float does not build up digit by
    // digit.
    const float result = static_cast<float>(value);
    return negative ? -result : result;
}

core::string FormatBytes(int64_t size)
{
    if (size < 0)
        return core::string("Unknown");
    // Each unit takes over at half of the next: 511 gives "511 B", 512 gives "0.5 KB", and 524288
    // gives "0.5 MB".
    if (size <= 511)
        return FormatNumber("%lld B", static_cast<long long>(size));
    if (size < 524288)
        return FormatNumber("%01.1f KB", size / 1024.0);
    // The first division is an integer one and drops the partial KB: 1600000 becomes 1562, then
    // 1.525..., shown as "1.5 MB".
    if (size <= 536870911)
        return FormatNumber("%01.1f MB", (size / 1024) / 1024.0);
    return FormatNumber("%01.2f GB", (size / 1048576) / 1024.0);
}

// [SECTION] Comparisons

namespace
{
    inline int ToLowerASCII(unsigned char c)
    {
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    }
}

int StrCmp(const char* a, const char* b)
{
    // Compared as unsigned, bytes from 0x80 up sort after ASCII whether or not plain char is
    // signed.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    while (*p != 0 && *p == *q)
    {
        ++p;
        ++q;
    }
    return static_cast<int>(*p) - static_cast<int>(*q);
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
    {
        const int ca = ToLowerASCII(p[i]);
        const int cb = ToLowerASCII(q[i]);
        // The test for 0 ends the loop when both texts end together; if only one ends, the values
        // differ. Neither text is read past its NUL, even when n is larger.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

int StrICmp(const char* a, const char* b)
{
    // The largest size_t serves as no limit, so the NUL or a difference ends the comparison.
    return StrNICmp(a, b, static_cast<size_t>(-1));
}

bool BeginsWith(const char* text, const char* prefix)
{
    const size_t n = strlen(prefix);
    // strncmp stops at the end of a shorter text, so its length need not be checked. An empty
    // prefix matches everything.
    return strncmp(text, prefix, n) == 0;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    return StrNICmp(text, prefix, strlen(prefix)) == 0;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    // Must come before the subtraction below, which would otherwise point in front of text.
    if (length < suffixLength)
        return false;
    return memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text + length - suffixLength);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(suffix);
    for (size_t i = 0; i < suffixLength; ++i)
        if (ToLowerASCII(p[i]) != ToLowerASCII(q[i]))
            return false;
    return true;
}

bool HasURLScheme(const char* text)
{
    size_t i = 0;
    while ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))
        ++i;
    return i > 0 && text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/';
}

// [SECTION] Building strings

core::string Concat(const core::string& a, const core::string& b)
{
    core::string result;
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
}

core::string Append(const core::string& text, const char* suffix)
{
    const size_t n = strlen(suffix);
    core::string result;
    result.reserve(text.size() + n);
    result.append(text);
    result.append(suffix, n);
    return result;
}

core::string JoinWithSeparator(const core::string& a, const char* separator, const core::string& b)
{
    // With one side empty the separator length is 0, so the append below adds nothing and the
    // other side comes back alone.
    const bool both = !a.empty() && !b.empty();
    const size_t separatorLength = both ? strlen(separator) : 0;
    core::string result;
    result.reserve(a.size() + separatorLength + b.size());
    result.append(a);
    result.append(separator, separatorLength);
    result.append(b);
    return result;
}

core::string Trim(const core::string& text, const char* characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == core::string::npos)
        return core::string();
    // Cannot be npos, as first already found a character to keep. Trimming spaces from "  ab "
    // gives first 2, last 3 and length 2.
    const size_t last = text.find_last_not_of(characters);
    return core::string(text.data() + first, last - first + 1);
}

// [SECTION] Hexadecimal

void BytesToHex(const void* data, size_t length, char* output)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Writes exactly 2 * length characters, high nibble first, and no NUL: the byte 0x3F becomes
    // "3f".
    for (size_t i = 0; i < length; ++i)
    {
        output[2 * i] = kDigits[bytes[i] >> 4];
        output[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
}

namespace
{
    inline uint8_t HexNibble(char c)
    {
        if (c >= '0' && c <= '9')
            return static_cast<uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<uint8_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<uint8_t>(c - 'A' + 10);
        // Any other character counts as 0 and is not reported, so "g1" reads as 0x01.
        return 0;
    }
}

void HexToBytes(const char* text, size_t byteCount, void* output)
{
    uint8_t* bytes = static_cast<uint8_t*>(output);
    // text must hold at least 2 * byteCount characters, since its end is not checked. "3f" gives 3
    // << 4 | 15, which is 63.
    for (size_t i = 0; i < byteCount; ++i)
        bytes[i] = static_cast<uint8_t>(HexNibble(text[2 * i]) << 4 | HexNibble(text[2 * i + 1]));
}
