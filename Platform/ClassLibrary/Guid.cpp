/*
 * Converts a 16-byte identifier between its fields, its text and random bytes. Parsing and
 * generation both fill a byte array in text order, most significant byte first, and pack it into
 * the fields with one helper; writing text unpacks the fields in the same order, so the two
 * directions must change together. TryParse does the parsing, and Parse only turns its failure
 * into exceptions.
 */
#include "Platform/ClassLibrary/Guid.h"

#include <openssl/rand.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;

namespace
{
    // Gives 0 to 15 for a hex digit of either case, and -1 for other characters, which ReadDigits
    // takes as a reject.
    int HexValue(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    bool IsGuidSpace(char16_t c) { return System::IsWhiteSpace(c); }

    // The fields from the 16 bytes of the text form, most significant first.
    System::Guid GuidFromBytes(const uint8_t (&bytes)[16])
    {
        System::Guid result;
        // The bytes are widened to uint32_t before shifting, since a first byte of 0x80 or more
        // would not fit a signed int after the shift by 24. 12 34 56 78 becomes 0x12345678.
        result._a = (int32_t)((uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3]);
        result._b = (int16_t)(bytes[4] << 8 | bytes[5]);
        result._c = (int16_t)(bytes[6] << 8 | bytes[7]);
        result._d = bytes[8];
        result._e = bytes[9];
        result._f = bytes[10];
        result._g = bytes[11];
        result._h = bytes[12];
        result._i = bytes[13];
        result._j = bytes[14];
        result._k = bytes[15];
        return result;
    }

    // The 32 digits of text[begin, end) in the given form, into bytes (most significant first).
    bool ReadDigits(const char16_t* text, int32_t length, uint8_t (&bytes)[16])
    {
        // The dash positions of "D" inside its 36 characters.
        static constexpr int32_t kDashes[] = { 8, 13, 18, 23 };
        // The length alone picks the form: 36 characters must have dashes at the four places, 32
        // must have none.
        const bool dashed = length == 36;
        if (length != 32 && !dashed)
            return false;
        int32_t digit = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            if (dashed && (i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3]))
            {
                if (text[i] != u'-')
                    return false;
                continue;
            }
            const int v = HexValue(text[i]);
            if (v < 0)
                return false;
            // digit counts hex digits, not characters, so dashes do not disturb the pairing. An
            // even digit sets the high half and the next one fills the low half: "a7" gives 0xa0,
            // then 0xa7.
            if ((digit & 1) == 0)
                bytes[digit / 2] = (uint8_t)(v << 4);
            else
                bytes[digit / 2] |= (uint8_t)v;
            ++digit;
        }
        return digit == 32;
    }
}

bool System::Guid::TryParse(Ref<String> input, Guid& result)
{
    // Cleared first, so every failing return leaves the default value in result.
    result = Guid();
    if (input.Get() == nullptr)
        return false;
    const char16_t* text = input->Chars();
    int32_t begin = 0, end = input->get_Length();
    while (begin < end && IsGuidSpace(text[begin]))
        ++begin;
    while (end > begin && IsGuidSpace(text[end - 1]))
        --end;
    // Both ends must match: "{...)" keeps its brackets and then fails on length or on a bracket
    // that is no hex digit.
    if (end - begin >= 2 && ((text[begin] == u'{' && text[end - 1] == u'}') || (text[begin] == u'(' && text[end - 1] == u')')))
    {
        ++begin;
        --end;
        // Needed because ReadDigits would also accept 32 bare digits. White space inside the
        // brackets is not trimmed and fails too.
        if (end - begin != 36)  // the braced forms hold "D" only
            return false;
    }
    uint8_t bytes[16] = {};
    if (!ReadDigits(text + begin, end - begin, bytes))
        return false;
    result = GuidFromBytes(bytes);
    return true;
}

System::Guid System::Guid::NewGuid()
{
    uint8_t bytes[16];
    // RAND_bytes returns 1 only on success; on any other result the array must not be used as an
    // identifier.
    if (RAND_bytes(bytes, (int)sizeof(bytes)) != 1)
        Throw(New<InvalidOperationException>(QUORAX_STR("The random number generator failed.")));
    // Replaces the high half of byte 6, so 0xab becomes 0x4b and the third group of the text
    // starts with 4.
    bytes[6] = (uint8_t)((bytes[6] & 0x0f) | 0x40);  // version 4: random
    // Fixes the top two bits of byte 8 to binary 10, so 0xff becomes 0xbf and the fourth group
    // starts with 8, 9, a or b.
    bytes[8] = (uint8_t)((bytes[8] & 0x3f) | 0x80);  // the standard variant
    return GuidFromBytes(bytes);
}

System::Guid System::Guid::Parse(Ref<String> input)
{
    // Tested here because TryParse reports null as a plain failure, which would raise
    // FormatException instead.
    if (input.Get() == nullptr)
        Throw(New<ArgumentNullException>(QUORAX_STR("input")));
    Guid result;
    if (!TryParse(input, result))
        detail::ThrowFormat("Unrecognized Guid format.");
    return result;
}

// Comparing raw memory works because the fields add up to exactly 16 bytes, leaving no padding.
bool System::Guid::Equals(Guid other) const { return __builtin_memcmp(this, &other, sizeof(Guid)) == 0; }

int32_t System::Guid::GetHashCode() const
{
    // _c goes through uint16_t so that a negative value does not spread its sign over the half
    // holding _b. Only _a, _b, _c, _f and _k take part, so values that differ only in other fields
    // share a hash.
    return _a ^ (((int32_t)_b << 16) | (uint16_t)_c) ^ (((int32_t)_f << 24) | _k);
}

Ref<System::String> System::Guid::ToString() const
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t bytes[16] = { (uint8_t)((uint32_t)_a >> 24), (uint8_t)((uint32_t)_a >> 16), (uint8_t)((uint32_t)_a >> 8), (uint8_t)_a,
                                (uint8_t)((uint16_t)_b >> 8), (uint8_t)_b, (uint8_t)((uint16_t)_c >> 8), (uint8_t)_c,
                                _d, _e, _f, _g, _h, _i, _j, _k };
    // 32 digits and 4 dashes. The characters are written straight into the new string before it is
    // returned, and the loop must fill all 36.
    QuoraxString* text = QuoraxStringAllocate(36);
    char16_t* out = const_cast<char16_t*>(text->Chars());
    int32_t at = 0;
    for (int32_t i = 0; i < 16; ++i)
    {
        // Dashes go before bytes 4, 6, 8 and 10, which makes the groups 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = u'-';
        out[at++] = (char16_t)kDigits[bytes[i] >> 4];
        out[at++] = (char16_t)kDigits[bytes[i] & 15];
    }
    return Ref<String>(text);
}

QUORAX_REGISTER(System::Guid, "mscorlib.dll")
{
    QUORAX_FIELD(_a, QUORAX_PRIVATE);
    QUORAX_FIELD(_b, QUORAX_PRIVATE);
    QUORAX_FIELD(_c, QUORAX_PRIVATE);
    QUORAX_FIELD(_d, QUORAX_PRIVATE);
    QUORAX_FIELD(_e, QUORAX_PRIVATE);
    QUORAX_FIELD(_f, QUORAX_PRIVATE);
    QUORAX_FIELD(_g, QUORAX_PRIVATE);
    QUORAX_FIELD(_h, QUORAX_PRIVATE);
    QUORAX_FIELD(_i, QUORAX_PRIVATE);
    QUORAX_FIELD(_j, QUORAX_PRIVATE);
    QUORAX_FIELD(_k, QUORAX_PRIVATE);
    QUORAX_METHOD(NewGuid);
    QUORAX_METHOD(Parse);
    QUORAX_METHOD(TryParse);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
}
