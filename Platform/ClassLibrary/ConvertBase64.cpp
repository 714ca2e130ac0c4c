// [SECTION] Base64 (RFC 4648 standard alphabet, '=' padding, no line breaks).

#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::Convert;

namespace
{
    const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    int Value(char16_t c)
    {
        if (c >= u'A' && c <= u'Z')
            return c - u'A';
        if (c >= u'a' && c <= u'z')
            return c - u'a' + 26;
        if (c >= u'0' && c <= u'9')
            return c - u'0' + 52;
        if (c == u'+')
            return 62;
        if (c == u'/')
            return 63;
        return -1;
    }

    bool IsSkipped(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

    [[noreturn]] void ThrowBadCharacter()
    {
        System::detail::ThrowFormat("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two "
                                    "padding characters, or an illegal character among the padding characters.");
    }

    Ref<quorax::Array<uint8_t>> Decode(const char16_t* s, int32_t length)
    {
        // Count the significant characters and the padding, checking each.
        int32_t significant = 0, padding = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const char16_t c = s[i];
            if (IsSkipped(c))
                continue;
            if (c == u'=')
            {
                ++padding;
                continue;
            }
            if (Value(c) < 0 || padding > 0)
                ThrowBadCharacter();
            ++significant;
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
        for (int32_t i = 0; i < length; ++i)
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
