// [SECTION] Base64 (RFC 4648 standard alphabet, '=' padding, no line breaks).

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <string.h>

#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::Convert;

namespace
{
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // The value of each character below 128: 0..63, kPad for '=', kSkip for white space,
    // kBad for the rest.
    constexpr int8_t kPad = -2, kSkip = -3, kBad = -1;
    struct DecodeTable
    {
        int8_t values[128];
        constexpr DecodeTable() : values()
        {
            for (int i = 0; i < 128; ++i)
                values[i] = kBad;
            for (int i = 0; i < 64; ++i)
                values[(unsigned char)kAlphabet[i]] = (int8_t)i;
            values[(unsigned char)'='] = kPad;
            values[(unsigned char)' '] = values[(unsigned char)'\t'] = values[(unsigned char)'\r'] = values[(unsigned char)'\n'] = kSkip;
        }
    };
    constexpr DecodeTable kDecode;

    template<class C>
    int Value(C c)
    {
        const int v = c < 128 ? kDecode.values[c] : kBad;
        return v >= 0 ? v : -1;
    }


#if defined(__SSE2__)
    constexpr int32_t kGroupChars = 4;
    constexpr int32_t kWideChars = 4 * kGroupChars, kWideBytes = 12;

    // Sixteen UTF-16 characters of whole groups into their twelve bytes, and two bytes more
    // that the next group overwrites (at least one whole group must follow): false when one
    // of them is not of the alphabet (padding and white space included), nothing written then.
    inline bool DecodeSixteenWide(const char16_t* s, uint8_t* to)
    {
        // Narrowed with saturation: characters past U+00FF become 0xFF and those from U+8000
        // (negative lanes) 0, neither of the alphabet.
        const __m128i x = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)));
        // Signed lanes: bytes from 0x80 up fall in no range.
        const auto in = [&x](char low, char high) {
            return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8((char)(low - 1))), _mm_cmplt_epi8(x, _mm_set1_epi8((char)(high + 1))));
        };
        const __m128i upper = in('A', 'Z'), lower = in('a', 'z'), digit = in('0', '9');
        const __m128i plus = _mm_cmpeq_epi8(x, _mm_set1_epi8('+'));
        const __m128i slash = _mm_cmpeq_epi8(x, _mm_set1_epi8('/'));
        const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(plus, slash)));
        if (_mm_movemask_epi8(valid) != 0xFFFF)
            return false;
        // Each class's distance to its place in the alphabet.
        __m128i shift = _mm_and_si128(upper, _mm_set1_epi8((char)(0 - 'A')));
        shift = _mm_or_si128(shift, _mm_and_si128(lower, _mm_set1_epi8((char)(26 - 'a'))));
        shift = _mm_or_si128(shift, _mm_and_si128(digit, _mm_set1_epi8((char)(52 - '0'))));
        shift = _mm_or_si128(shift, _mm_and_si128(plus, _mm_set1_epi8((char)(62 - '+'))));
        shift = _mm_or_si128(shift, _mm_and_si128(slash, _mm_set1_epi8((char)(63 - '/'))));
        const __m128i v = _mm_add_epi8(x, shift);
        // Pairs of six bits into twelve, then pairs of twelve into a group's 24.
        const __m128i zero = _mm_setzero_si128(), sixes = _mm_set1_epi32(0x00010040);
        const __m128i pairsLow = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), sixes);
        const __m128i pairsHigh = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), sixes);
        const __m128i groups = _mm_madd_epi16(_mm_packs_epi32(pairsLow, pairsHigh), _mm_set1_epi32(0x00011000));
        alignas(16) uint32_t g[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(g), groups);
        // Each group's three bytes high first, two groups a store.
        const uint64_t first = (uint64_t)__builtin_bswap32(g[0] << 8) | (uint64_t)__builtin_bswap32(g[1] << 8) << 24;
        const uint64_t second = (uint64_t)__builtin_bswap32(g[2] << 8) | (uint64_t)__builtin_bswap32(g[3] << 8) << 24;
        memcpy(to, &first, sizeof(first));
        memcpy(to + 6, &second, sizeof(second));
        return true;
    }
#endif

    [[noreturn]] void ThrowBadCharacter()
    {
        System::detail::ThrowFormat("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two "
                                    "padding characters, or an illegal character among the padding characters.");
    }

    // Text of whole groups, padded at most at its end and free of white space, the form
    // every encoder writes: one pass. Null for anything else (the careful pass decides).
    template<class C>
    Ref<quorax::Array<uint8_t>> DecodePlain(const C* s, int32_t length)
    {
        if (length == 0 || length % 4 != 0)
            return Ref<quorax::Array<uint8_t>>();
        const int32_t padding = s[length - 1] != u'=' ? 0 : s[length - 2] != u'=' ? 1 : 2;
        const int32_t whole = padding == 0 ? length : length - 4;
        Ref<quorax::Array<uint8_t>> out = quorax::Array<uint8_t>::New(length / 4 * 3 - padding);
        uint8_t* to = out->data();
        int32_t i = 0;
#if defined(__SSE2__)
        if constexpr (sizeof(C) == sizeof(char16_t))
            for (; i + kWideChars + kGroupChars <= whole; i += kWideChars, to += kWideBytes)
                if (!DecodeSixteenWide(reinterpret_cast<const char16_t*>(s + i), to))
                    return Ref<quorax::Array<uint8_t>>();
#endif
        for (; i < whole; i += 4, to += 3)
        {
            const uint32_t c0 = s[i], c1 = s[i + 1], c2 = s[i + 2], c3 = s[i + 3];
            if (((c0 | c1 | c2 | c3) & 0xFF80u) != 0)
                return Ref<quorax::Array<uint8_t>>();
            const int32_t v0 = kDecode.values[c0], v1 = kDecode.values[c1], v2 = kDecode.values[c2], v3 = kDecode.values[c3];
            if ((v0 | v1 | v2 | v3) < 0)
                return Ref<quorax::Array<uint8_t>>();
            const uint32_t g = (uint32_t)v0 << 18 | (uint32_t)v1 << 12 | (uint32_t)v2 << 6 | (uint32_t)v3;
            to[0] = (uint8_t)(g >> 16);
            to[1] = (uint8_t)(g >> 8);
            to[2] = (uint8_t)g;
        }
        if (padding > 0)
        {
            const C* tail = s + whole;
            const int32_t kept = 4 - padding;
            uint32_t g = 0;
            for (int32_t k = 0; k < kept; ++k)
            {
                const int32_t v = Value(tail[k]);
                if (v < 0)
                    return Ref<quorax::Array<uint8_t>>();
                g |= (uint32_t)v << (18 - 6 * k);
            }
            to[0] = (uint8_t)(g >> 16);
            if (padding == 1)
                to[1] = (uint8_t)(g >> 8);
        }
        return out;
    }

    template<class C>
    Ref<quorax::Array<uint8_t>> Decode(const C* s, int32_t length)
    {
        if (Ref<quorax::Array<uint8_t>> plain = DecodePlain(s, length); plain.Get() != nullptr)
            return plain;
        // Count the significant characters and the padding, checking each.
        int32_t significant = 0, padding = 0;
        bool skipped = false;
        for (int32_t i = 0; i < length; ++i)
        {
            const uint32_t c = s[i];
            const int v = c < 128 ? kDecode.values[c] : kBad;
            if (v >= 0)
            {
                if (padding > 0)
                    ThrowBadCharacter();
                ++significant;
            }
            else if (v == kPad)
                ++padding;
            else if (v == kSkip)
                skipped = true;
            else
                ThrowBadCharacter();
        }
        if ((significant + padding) % 4 != 0)
            System::detail::ThrowFormat("Invalid length for a Base-64 char array or string.");
        if (padding > 2)
            ThrowBadCharacter();
        const int32_t bytes = (significant + padding) / 4 * 3 - padding;
        Ref<quorax::Array<uint8_t>> out = quorax::Array<uint8_t>::New(bytes);
        uint8_t* to = out->data();
        uint32_t group = 0;
        int32_t inGroup = 0, written = 0;
        int32_t i = 0;
        if (!skipped)
        {
            // Whole groups of four without white space: every character is known good.
            const int32_t whole = significant / 4 * 4;
            for (; i < whole; i += 4)
            {
                const uint32_t g = (uint32_t)kDecode.values[s[i]] << 18 | (uint32_t)kDecode.values[s[i + 1]] << 12 |
                                   (uint32_t)kDecode.values[s[i + 2]] << 6 | (uint32_t)kDecode.values[s[i + 3]];
                to[written++] = (uint8_t)(g >> 16);
                to[written++] = (uint8_t)(g >> 8);
                to[written++] = (uint8_t)g;
            }
        }
        for (; i < length; ++i)
        {
            const int v = Value(s[i]);
            if (v < 0)
                continue;
            group = (group << 6) | (uint32_t)v;
            if (++inGroup == 4)
            {
                to[written++] = (uint8_t)(group >> 16);
                to[written++] = (uint8_t)(group >> 8);
                to[written++] = (uint8_t)group;
                group = 0;
                inGroup = 0;
            }
        }
        // The last group's padding: 2 or 3 characters carry 1 or 2 bytes.
        if (inGroup == 3)
        {
            group <<= 6;
            to[written++] = (uint8_t)(group >> 16);
            to[written++] = (uint8_t)(group >> 8);
        }
        else if (inGroup == 2)
        {
            group <<= 12;
            to[written++] = (uint8_t)(group >> 16);
        }
        else if (inGroup == 1)
            ThrowBadCharacter();
        return out;
    }
}

Ref<System::String> Convert::ToBase64String(Ref<quorax::Array<uint8_t>> inArray)
{
    if (inArray.Get() == nullptr)
        ThrowArgumentNull("inArray");
    return ToBase64String(inArray, 0, inArray->get_Length());
}

Ref<System::String> Convert::ToBase64String(Ref<quorax::Array<uint8_t>> inArray, int32_t offset, int32_t length)
{
    if (inArray.Get() == nullptr)
        ThrowArgumentNull("inArray");
    if (length < 0)
        System::detail::ThrowArgumentOutOfRange("length", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (offset < 0)
        System::detail::ThrowArgumentOutOfRange("offset", "Value must be positive.");
    if (offset > inArray->get_Length() - length)
        System::detail::ThrowArgumentOutOfRange("offset", "Offset and length must refer to a position in the string.");
    const int64_t units = ((int64_t)length + 2) / 3 * 4;
    if (units > 0x3FFFFFFF)
        System::detail::ThrowOutOfMemory();
    if (units == 0)
        return String::Empty();
    QuoraxString* text = QuoraxStringAllocate((int32_t)units);
    char16_t* out = const_cast<char16_t*>(text->Chars());
    const uint8_t* in = inArray->data() + offset;
    int32_t i = 0, n = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t group = ((uint32_t)in[i] << 16) | ((uint32_t)in[i + 1] << 8) | in[i + 2];
        out[n++] = (char16_t)kAlphabet[(group >> 18) & 63];
        out[n++] = (char16_t)kAlphabet[(group >> 12) & 63];
        out[n++] = (char16_t)kAlphabet[(group >> 6) & 63];
        out[n++] = (char16_t)kAlphabet[group & 63];
    }
    if (length - i == 1)
    {
        const uint32_t group = (uint32_t)in[i] << 16;
        out[n++] = (char16_t)kAlphabet[(group >> 18) & 63];
        out[n++] = (char16_t)kAlphabet[(group >> 12) & 63];
        out[n++] = u'=';
        out[n++] = u'=';
    }
    else if (length - i == 2)
    {
        const uint32_t group = ((uint32_t)in[i] << 16) | ((uint32_t)in[i + 1] << 8);
        out[n++] = (char16_t)kAlphabet[(group >> 18) & 63];
        out[n++] = (char16_t)kAlphabet[(group >> 12) & 63];
        out[n++] = (char16_t)kAlphabet[(group >> 6) & 63];
        out[n++] = u'=';
    }
    return Ref<String>(text);
}

Ref<quorax::Array<uint8_t>> System::detail::FromBase64Ascii(const uint8_t* text, int32_t length) { return Decode(text, length); }

Ref<quorax::Array<uint8_t>> Convert::FromBase64String(Ref<String> s)
{
    if (s.Get() == nullptr)
        ThrowArgumentNull("s");
    return Decode(s->Chars(), s->get_Length());
}

Ref<quorax::Array<uint8_t>> Convert::FromBase64CharArray(Ref<quorax::Array<char16_t>> inArray, int32_t offset, int32_t length)
{
    if (inArray.Get() == nullptr)
        ThrowArgumentNull("inArray");
    if (length < 0)
        System::detail::ThrowArgumentOutOfRange("length", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (offset < 0)
        System::detail::ThrowArgumentOutOfRange("offset", "Value must be positive.");
    if (offset > inArray->get_Length() - length)
        System::detail::ThrowArgumentOutOfRange("offset", "Offset and length must refer to a position in the string.");
    return Decode(inArray->data() + offset, length);
}
