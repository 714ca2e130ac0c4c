// [SECTION] Encoding: the shared instances, the argument checks, UTF-8, ASCII, UTF-16.

#include "Platform/ClassLibrary/Encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <stdio.h>
#include <string.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::Text::Encoding;
using System::detail::ThrowArgumentOutOfRange;
using ByteArray = Encoding::ByteArray;
using CharArray = Encoding::CharArray;

namespace
{
    constexpr char16_t kReplacement = 0xFFFD;

    // One instance per slot (static storage is a root), made by the first caller.
    template<class E, class... A>
    Ref<Encoding> Shared(Encoding*& slot, A... args)
    {
        Encoding* encoding = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
        if (encoding == nullptr)
        {
            Ref<E> made = New<E>(args...);
            Encoding* expected = nullptr;
            encoding = __atomic_compare_exchange_n(&slot, &expected, made.Get(), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)
                           ? made.Get()
                           : expected;
        }
        return Ref<Encoding>(encoding);
    }

    Encoding* s_UTF8;
    Encoding* s_ASCII;
    Encoding* s_Unicode;
    Encoding* s_CodePage936;
    Encoding* s_CodePage54936;
    Encoding* s_Latin1;

    void CheckRange(int32_t index, int32_t count, int32_t length, const char* indexName, const char* countName, const char* arrayName)
    {
        if (index < 0 || count < 0)
            ThrowArgumentOutOfRange(index < 0 ? indexName : countName, "Non-negative number required.");
        if (length - index < count)
            ThrowArgumentOutOfRange(arrayName, "Index and count must refer to a location within the buffer.");
    }
}

Ref<Encoding> Encoding::get_UTF8() { return Shared<UTF8Encoding>(s_UTF8); }
Ref<Encoding> Encoding::get_ASCII() { return Shared<ASCIIEncoding>(s_ASCII); }
Ref<Encoding> Encoding::get_Unicode() { return Shared<UnicodeEncoding>(s_Unicode); }
Ref<Encoding> Encoding::get_Default() { return get_UTF8(); }

Ref<Encoding> Encoding::GetEncoding(int32_t codepage)
{
    if (codepage < 0 || codepage > 65535)
        ThrowArgumentOutOfRange("codepage", "Valid values are between 0 and 65535, inclusive.");
    switch (codepage)
    {
        case 0:
            return get_Default();
        case 936:
            return Shared<CodePageEncoding>(s_CodePage936, 936);
        case 1200:
            return get_Unicode();
        case 20127:
            return get_ASCII();
        case 28591:
            return Shared<Latin1Encoding>(s_Latin1);
        case 54936:
            return Shared<CodePageEncoding>(s_CodePage54936, 54936);
        case 65001:
            return get_UTF8();
        default:
            break;
    }
    char text[64];
    snprintf(text, sizeof(text), "No data is available for encoding %d.", (int)codepage);
    Throw(New<NotSupportedException>(Ref<String>(QuoraxStringNew(text))));
}

Ref<Encoding> Encoding::GetEncoding(Ref<String> name)
{
    if (name.Get() == nullptr)
        Throw(New<ArgumentNullException>(QUORAX_STR("name")));
    static constexpr struct
    {
        const char* name;
        int32_t codepage;
    } kNames[] = {
        { "utf-8", 65001 }, { "us-ascii", 20127 }, { "iso-8859-1", 28591 }, { "gb2312", 936 }, { "gbk", 936 }, { "gb18030", 54936 },
    };
    for (const auto& entry : kNames)
    {
        const int32_t length = (int32_t)strlen(entry.name);
        if (name->get_Length() != length)
            continue;
        int32_t i = 0;
        for (; i < length; ++i)
        {
            char16_t c = name->Chars()[i];
            if (c >= u'A' && c <= u'Z')
                c = (char16_t)(c + 32);
            if (c != (char16_t)entry.name[i])
                break;
        }
        if (i == length)
            return GetEncoding(entry.codepage);
    }
    Throw(New<ArgumentException>(String::Concat(QUORAX_STR("'"), name, QUORAX_STR("' is not a supported encoding name.")),
                                 QUORAX_STR("name")));
}

ByteArray Encoding::GetPreamble() { return quorax::Array<uint8_t>::New(0); }

int32_t Encoding::GetByteCount(Ref<String> s)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("s");
    return Encode(s->Chars(), s->get_Length(), nullptr);
}

int32_t Encoding::GetByteCount(CharArray chars)
{
    if (chars.Get() == nullptr)
        ThrowArgumentNull("chars");
    return Encode(chars->data(), chars->get_Length(), nullptr);
}

ByteArray Encoding::GetBytes(Ref<String> s)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("s");
    const int32_t n = Encode(s->Chars(), s->get_Length(), nullptr);
    ByteArray bytes = quorax::Array<uint8_t>::New(n);
    Encode(s->Chars(), s->get_Length(), bytes->data());
    return bytes;
}

ByteArray Encoding::GetBytes(CharArray chars)
{
    if (chars.Get() == nullptr)
        ThrowArgumentNull("chars");
    return GetBytes(chars, 0, chars->get_Length());
}

ByteArray Encoding::GetBytes(CharArray chars, int32_t index, int32_t count)
{
    if (chars.Get() == nullptr)
        ThrowArgumentNull("chars");
    CheckRange(index, count, chars->get_Length(), "index", "count", "chars");
    const int32_t n = Encode(chars->data() + index, count, nullptr);
    ByteArray bytes = quorax::Array<uint8_t>::New(n);
    Encode(chars->data() + index, count, bytes->data());
    return bytes;
}

int32_t Encoding::GetBytes(Ref<String> s, int32_t charIndex, int32_t charCount, ByteArray bytes, int32_t byteIndex)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("s");
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    if (charIndex < 0 || charCount < 0)
        ThrowArgumentOutOfRange(charIndex < 0 ? "charIndex" : "charCount", "Non-negative number required.");
    if (s->get_Length() - charIndex < charCount)
        ThrowArgumentOutOfRange("s", "Index and count must refer to a location within the string.");
    if (byteIndex < 0 || byteIndex > bytes->get_Length())
        ThrowArgumentOutOfRange("byteIndex", "Index was out of range. Must be non-negative and less than or equal to the size of the collection.");
    const char16_t* chars = s->Chars() + charIndex;
    const int32_t n = Encode(chars, charCount, nullptr);
    if (n > bytes->get_Length() - byteIndex)
        System::detail::ThrowArgument("The output byte buffer is too small to contain the encoded data.", "bytes");
    return Encode(chars, charCount, bytes->data() + byteIndex);
}

int32_t Encoding::GetCharCount(ByteArray bytes)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    return GetCharCount(bytes, 0, bytes->get_Length());
}

int32_t Encoding::GetCharCount(ByteArray bytes, int32_t index, int32_t count)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    CheckRange(index, count, bytes->get_Length(), "index", "count", "bytes");
    return Decode(bytes->data() + index, count, nullptr);
}

CharArray Encoding::GetChars(ByteArray bytes)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    return GetChars(bytes, 0, bytes->get_Length());
}

CharArray Encoding::GetChars(ByteArray bytes, int32_t index, int32_t count)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    CheckRange(index, count, bytes->get_Length(), "index", "count", "bytes");
    const int32_t n = Decode(bytes->data() + index, count, nullptr);
    CharArray chars = quorax::Array<char16_t>::New(n);
    Decode(bytes->data() + index, count, chars->data());
    return chars;
}

Ref<System::String> Encoding::GetString(ByteArray bytes)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    return GetString(bytes, 0, bytes->get_Length());
}

Ref<System::String> Encoding::GetString(ByteArray bytes, int32_t index, int32_t count)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    CheckRange(index, count, bytes->get_Length(), "index", "count", "bytes");
    const int32_t n = Decode(bytes->data() + index, count, nullptr);
    if (n == 0)
        return String::Empty();
    QuoraxString* s = QuoraxStringAllocate(n);
    Decode(bytes->data() + index, count, const_cast<char16_t*>(s->Chars()));
    return Ref<String>(s);
}

// [SECTION] UTF-8: the runtime's codec, after a run of ASCII taken eight units at a time
// (a run ends on a whole unit, so the codec never starts inside a sequence).
namespace
{
    // The ASCII run at the start, sixteen units at a time where SSE2 is there.
    int32_t AsciiBytes(const uint8_t* bytes, int32_t count, char16_t* out)
    {
        int32_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            if (_mm_movemask_epi8(v) != 0)
                break;
            if (out != nullptr)
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
            }
        }
#endif
        for (; i < count && bytes[i] < 0x80; ++i)
            if (out != nullptr)
                out[i] = bytes[i];
        return i;
    }

    int32_t AsciiUnits(const char16_t* chars, int32_t count, uint8_t* out)
    {
        int32_t i = 0;
#if defined(__SSE2__)
        const __m128i high = _mm_set1_epi16((short)0xFF80);
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i + 8));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), zero)) != 0xFFFF)
                break;
            if (out != nullptr)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
#endif
        for (; i < count && chars[i] < 0x80; ++i)
            if (out != nullptr)
                out[i] = (uint8_t)chars[i];
        return i;
    }
}

ByteArray System::Text::UTF8Encoding::GetBytes(Ref<String> s)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("s");
    const int32_t length = s->get_Length();
    ByteArray bytes = quorax::Array<uint8_t>::New(length);
    if (AsciiUnits(s->Chars(), length, bytes->data()) == length)
        return bytes;
    return Encoding::GetBytes(s);
}

Ref<System::String> System::Text::UTF8Encoding::GetString(ByteArray bytes, int32_t index, int32_t count)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    CheckRange(index, count, bytes->get_Length(), "index", "count", "bytes");
    if (count == 0)
        return String::Empty();
    QuoraxString* s = QuoraxStringAllocate(count);
    if (AsciiBytes(bytes->data() + index, count, const_cast<char16_t*>(s->Chars())) == count)
        return Ref<String>(s);
    return Encoding::GetString(bytes, index, count);
}

// Neither code page makes more units than bytes (a two-byte character is one unit, a
// four-byte one at most two, an unreadable byte one U+FFFD), so a short text is converted
// once into a buffer of count units; the bound is checked all the same.
Ref<System::String> System::Text::CodePageEncoding::GetString(ByteArray bytes, int32_t index, int32_t count)
{
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    CheckRange(index, count, bytes->get_Length(), "index", "count", "bytes");
    constexpr int32_t kOnePassBytes = 512;
    if (count == 0)
        return String::Empty();
    if (count > kOnePassBytes)
        return Encoding::GetString(bytes, index, count);
    char16_t units[kOnePassBytes];
    const int32_t n = DecodeShort(bytes->data() + index, count, units);
    if (n < 0)
        return Encoding::GetString(bytes, index, count);
    if (n == 0)
        return String::Empty();
    QuoraxString* s = QuoraxStringAllocate(n);
    memcpy(const_cast<char16_t*>(s->Chars()), units, sizeof(char16_t) * (size_t)n);
    return Ref<String>(s);
}

// Neither code page makes more than four bytes of a unit (a character without a mapping is
// one '?', and neither has a closing sequence), so a short text is converted once into a
// buffer of four bytes a unit instead of a count pass and a fill pass.
ByteArray System::Text::CodePageEncoding::GetBytes(Ref<String> s)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("s");
    constexpr int32_t kOnePassUnits = 256;
    const int32_t length = s->get_Length();
    if (length > kOnePassUnits)
        return Encoding::GetBytes(s);
    uint8_t buffer[4 * kOnePassUnits];
    const int32_t n = Encode(s->Chars(), length, buffer);
    ByteArray bytes = quorax::Array<uint8_t>::New(n);
    memcpy(bytes->data(), buffer, (size_t)n);
    return bytes;
}

int32_t System::Text::UTF8Encoding::Encode(const char16_t* chars, int32_t count, uint8_t* out)
{
    const int32_t ascii = AsciiUnits(chars, count, out);
    if (ascii == count)
        return count;
    const size_t n = (size_t)ascii + QuoraxUTF16ToUTF8(chars + ascii, (size_t)(count - ascii), out != nullptr ? reinterpret_cast<char*>(out + ascii) : nullptr);
    if (n > 0x7FFFFFFF)
        System::detail::ThrowOutOfMemory();
    return (int32_t)n;
}

int32_t System::Text::UTF8Encoding::Decode(const uint8_t* bytes, int32_t count, char16_t* out)
{
    const int32_t ascii = AsciiBytes(bytes, count, out);
    if (ascii == count)
        return count;
    return ascii + (int32_t)QuoraxUTF8ToUTF16(reinterpret_cast<const char*>(bytes + ascii), (size_t)(count - ascii),
                                              out != nullptr ? out + ascii : nullptr);
}

// [SECTION] ASCII
int32_t System::Text::ASCIIEncoding::Encode(const char16_t* chars, int32_t count, uint8_t* out)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t c = chars[i];
        // A surrogate pair is one code point: one '?'.
        if (System::IsHighSurrogate(c) && i + 1 < count && System::IsLowSurrogate(chars[i + 1]))
            ++i;
        if (out != nullptr)
            out[n] = c < 0x80 ? (uint8_t)c : (uint8_t)'?';
        ++n;
    }
    return n;
}

int32_t System::Text::ASCIIEncoding::Decode(const uint8_t* bytes, int32_t count, char16_t* out)
{
    if (out != nullptr)
        for (int32_t i = 0; i < count; ++i)
            out[i] = bytes[i] < 0x80 ? (char16_t)bytes[i] : u'?';
    return count;
}

// [SECTION] Latin-1
int32_t System::Text::Latin1Encoding::Encode(const char16_t* chars, int32_t count, uint8_t* out)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t c = chars[i];
        if (System::IsHighSurrogate(c) && i + 1 < count && System::IsLowSurrogate(chars[i + 1]))
            ++i;
        if (out != nullptr)
            out[n] = c <= 0xFF ? (uint8_t)c : (uint8_t)'?';
        ++n;
    }
    return n;
}

int32_t System::Text::Latin1Encoding::Decode(const uint8_t* bytes, int32_t count, char16_t* out)
{
    if (out != nullptr)
        for (int32_t i = 0; i < count; ++i)
            out[i] = (char16_t)bytes[i];
    return count;
}

// [SECTION] UTF-16 little-endian
ByteArray System::Text::UnicodeEncoding::GetPreamble()
{
    ByteArray bytes = quorax::Array<uint8_t>::New(2);
    bytes->data()[0] = 0xFF;
    bytes->data()[1] = 0xFE;
    return bytes;
}

namespace
{
    // The units with every lone surrogate replaced; emit(unit) receives them.
    template<class Units, class Emit>
    void WellFormed(int32_t count, Units&& unitAt, Emit&& emit)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const char16_t c = unitAt(i);
            if (System::IsHighSurrogate(c) && i + 1 < count && System::IsLowSurrogate(unitAt(i + 1)))
            {
                emit(c);
                emit(unitAt(++i));
            }
            else
                emit(System::IsSurrogate(c) ? kReplacement : c);
        }
    }
}

int32_t System::Text::UnicodeEncoding::Encode(const char16_t* chars, int32_t count, uint8_t* out)
{
    if (count > 0x3FFFFFFF)
        System::detail::ThrowOutOfMemory();
    if (out != nullptr)
    {
        int32_t n = 0;
        WellFormed(count, [&](int32_t i) { return chars[i]; }, [&](char16_t c) {
            out[n++] = (uint8_t)(c & 0xFF);
            out[n++] = (uint8_t)(c >> 8);
        });
    }
    return count * 2;
}

int32_t System::Text::UnicodeEncoding::Decode(const uint8_t* bytes, int32_t count, char16_t* out)
{
    const int32_t units = count / 2;
    int32_t n = 0;
    WellFormed(units, [&](int32_t i) { return (char16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8)); }, [&](char16_t c) {
        if (out != nullptr)
            out[n] = c;
        ++n;
    });
    if ((count & 1) != 0)
    {
        if (out != nullptr)
            out[n] = kReplacement;
        ++n;
    }
    return n;
}

// [SECTION] Metadata
QUORAX_REGISTER(System::Text::Encoding, "mscorlib.dll")
{
    QUORAX_FIELD(m_CodePage, QUORAX_PRIVATE);
    QUORAX_METHOD(get_UTF8);
    QUORAX_METHOD(get_ASCII);
    QUORAX_METHOD(get_Unicode);
    QUORAX_METHOD(get_Default);
    QUORAX_OVERLOAD(GetEncoding, quorax::Ref<Encoding>(int32_t));
    QUORAX_OVERLOAD(GetEncoding, quorax::Ref<Encoding>(Ref<String>));
    QUORAX_METHOD(get_CodePage);
    QUORAX_METHOD(get_WebName);
    QUORAX_METHOD(GetPreamble);
    QUORAX_OVERLOAD(GetByteCount, int32_t(Ref<String>));
    QUORAX_OVERLOAD(GetByteCount, int32_t(CharArray));
    QUORAX_OVERLOAD(GetBytes, ByteArray(Ref<String>));
    QUORAX_OVERLOAD(GetBytes, ByteArray(CharArray));
    QUORAX_OVERLOAD(GetBytes, ByteArray(CharArray, int32_t, int32_t));
    QUORAX_OVERLOAD(GetBytes, int32_t(Ref<String>, int32_t, int32_t, ByteArray, int32_t));
    QUORAX_OVERLOAD(GetCharCount, int32_t(ByteArray));
    QUORAX_OVERLOAD(GetCharCount, int32_t(ByteArray, int32_t, int32_t));
    QUORAX_OVERLOAD(GetChars, CharArray(ByteArray));
    QUORAX_OVERLOAD(GetChars, CharArray(ByteArray, int32_t, int32_t));
    QUORAX_OVERLOAD(GetString, Ref<String>(ByteArray));
    QUORAX_OVERLOAD(GetString, Ref<String>(ByteArray, int32_t, int32_t));
}

QUORAX_REGISTER(System::Text::UTF8Encoding, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(System::Text::ASCIIEncoding, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(System::Text::UnicodeEncoding, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(System::Text::Latin1Encoding, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER_TYPE(System::Text::CodePageEncoding, "mscorlib.dll");
