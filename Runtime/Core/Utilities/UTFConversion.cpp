/*
 * Converts text between UTF-8 and UTF-16 in buffers the caller supplies. Each core loops over its
 * source, trying fast forms for ASCII runs and short sequences first and leaving truncated or less
 * common input to a slower general path. The cores advance local copies of the pointers and store
 * them back on exit, so the caller can see how far both sides got whatever the result. The two
 * wrappers run a core leniently over a whole buffer and turn the distance the target moved into a
 * length.
 */
#include "Runtime/Core/Utilities/UTFConversion.h"

#include <string.h>

namespace
{
    enum : uint32_t
    {
        kReplacementCharacter = 0xFFFD,
        kMaxBMP = 0xFFFF,
        kMaxUTF16 = 0x10FFFF,
        kSurrogateHighStart = 0xD800,
        kSurrogateHighEnd = 0xDBFF,
        kSurrogateLowStart = 0xDC00,
        kSurrogateLowEnd = 0xDFFF,
    };

    // Trailing bytes per lead byte: 0 for 00..BF, 1 for C0..DF, 2 for E0..EF, 3 for
    // F0..F7, 4 for F8..FB, 5 for FC..FF.
    constexpr uint8_t TrailingBytes(unsigned lead)
    {
        // A stray continuation byte (80..BF) counts as 0 here, so it reaches the legality test as
        // a one-byte sequence and fails there, because its value is not below 0x80.
        return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
    }

    // Filled at compile time with an entry for each of the 256 byte values, so a lead byte can
    // index it without a range check.
    struct TrailingBytesTable
    {
        uint8_t count[256];
        constexpr TrailingBytesTable() : count()
        {
            for (unsigned i = 0; i < 256; ++i)
                count[i] = TrailingBytes(i);
        }
    };
    constexpr TrailingBytesTable kTrailingBytes;

    // What the lead and continuation bytes add beyond their payload bits, per length.
    constexpr uint32_t kOffsetsFromUTF8[6] = { 0x00000000u, 0x00003080u, 0x000E2080u,
                                               0x03C82080u, 0xFA082080u, 0x82082080u };
    // Indexed by the sequence length in bytes, 1 to 4; entry 1 is zero because an ASCII byte
    // carries no mark.
    constexpr uint8_t kFirstByteMark[5] = { 0x00, 0x00, 0xC0, 0xE0, 0xF0 };

    // The Unicode legality test for one sequence of 1 to 6 bytes: shortest form, no
    // surrogates, nothing above U+10FFFF, no 5- and 6-byte forms.
    inline bool IsLegalUTF8(const uint8_t* s, unsigned length)
    {
        const uint8_t lead = s[0];
        if (length == 1)
            return lead < 0x80;
        // C0 and C1 could only encode values below 0x80, which have a shorter form, and leads
        // above F4 would pass U+10FFFF.
        if (length > 4 || lead < 0xC2 || lead > 0xF4)
            return false;
        // Four leads narrow the range of the second byte. E0 and F0 raise the lower bound to
        // refuse overlong forms: E0 80 80 would be a three-byte zero. ED stops at 9F because ED A0
        // 80 would be the surrogate D800, and F4 stops at 8F because F4 90 80 80 would be
        // 0x110000.
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        switch (lead)
        {
            case 0xE0: low = 0xA0; break;
            case 0xED: high = 0x9F; break;
            case 0xF0: low = 0x90; break;
            case 0xF4: high = 0x8F; break;
            default: break;
        }
        if (s[1] < low || s[1] > high)
            return false;
        for (unsigned i = 2; i < length; ++i)
            if (s[i] < 0x80 || s[i] > 0xBF)
                return false;
        return true;
    }

    inline uint64_t LoadWord(const void* p)
    {
        uint64_t w;
        // memcpy keeps the load valid at any alignment. The masks applied to the word repeat the
        // same pattern in each byte or unit, so byte order does not affect the tests.
        memcpy(&w, p, sizeof(w));
        return w;
    }
}

UTFConversionResult ConvertUTF8ToUTF16Core(const uint8_t*& sourceStart, const uint8_t* sourceEnd,
                                           uint16_t*& targetStart, uint16_t* targetEnd, UTFConversionMode mode)
{
    UTFConversionResult result = kUTFConversionOK;
    const uint8_t* source = sourceStart;
    uint16_t* target = targetStart;
    while (source < sourceEnd)
    {
        const uint8_t lead = *source;
        const size_t remaining = static_cast<size_t>(sourceEnd - source);

        // Direct forms of the common one- to three-byte sequences; each takes the same
        // decisions as the general path below, in the same order.
        if (lead < 0x80)
        {
            // Both sides need room for the full block of eight, and one non-ASCII byte among them
            // sends the lead through the single-byte step below instead.
            if (remaining >= 8 && targetEnd - target >= 8 && (LoadWord(source) & 0x8080808080808080ull) == 0)
            {
                for (int i = 0; i < 8; ++i)
                    target[i] = source[i];
                source += 8;
                target += 8;
                continue;
            }
            if (target >= targetEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            *target++ = lead;
            ++source;
            continue;
        }
        // C0 and C1 are left out so that the general path refuses them, and a two-byte lead that
        // is the last byte also goes there, to be reported as a source that ended early.
        if (lead >= 0xC2 && lead <= 0xDF && remaining >= 2)
        {
            const uint8_t b1 = source[1];
            if ((b1 & 0xC0) != 0x80)
            {
                result = kUTFSourceIllegal;
                break;
            }
            // Room is tested only after the bytes have been judged, so an ill-formed sequence is
            // reported as illegal even when the target is already full.
            if (target >= targetEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            *target++ = static_cast<uint16_t>((lead & 0x1F) << 6 | (b1 & 0x3F));
            source += 2;
            continue;
        }
        if ((lead & 0xF0) == 0xE0 && remaining >= 3)
        {
            const uint8_t b1 = source[1];
            const uint8_t b2 = source[2];
            // The same limits on the second byte as IsLegalUTF8 sets for E0 and ED; a change to
            // one must be made in both.
            const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
            const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
            if (b1 < low || b1 > high || (b2 & 0xC0) != 0x80)
            {
                result = kUTFSourceIllegal;
                break;
            }
            if (target >= targetEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            *target++ = static_cast<uint16_t>((lead & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F));
            source += 3;
            continue;
        }

        // General path: table of trailing bytes, legality test, accumulate and subtract.
        const unsigned extra = kTrailingBytes.count[lead];
        // Must come before the legality test, which reads all extra + 1 bytes. With E2 82 at the
        // end, extra is 2 and remaining is 2, so the third byte does not exist; source stays on E2
        // and the caller can resume there once more bytes arrive.
        if (extra >= remaining)
        {
            result = kUTFSourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extra + 1))
        {
            result = kUTFSourceIllegal;
            break;
        }
        if (target >= targetEnd)
        {
            result = kUTFTargetExhausted;
            break;
        }
        // Adds the raw bytes with their marker bits, shifting by 6 between them, then removes all
        // markers in one subtraction. F0 9F 98 80 adds up to 0x03CA1680; less 0x03C82080 that is
        // 0x1F600, which lies above 0xFFFF and is therefore written as one U+FFFD.
        uint32_t ch = 0;
        switch (extra)
        {
            case 5: ch += *source++; ch <<= 6; [[fallthrough]];
            case 4: ch += *source++; ch <<= 6; [[fallthrough]];
            case 3: ch += *source++; ch <<= 6; [[fallthrough]];
            case 2: ch += *source++; ch <<= 6; [[fallthrough]];
            case 1: ch += *source++; ch <<= 6; [[fallthrough]];
            case 0: ch += *source++;
        }
        ch -= kOffsetsFromUTF8[extra];

        const bool surrogate = ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
        if (ch <= kMaxBMP && !surrogate)
            *target++ = static_cast<uint16_t>(ch);
        else if (ch > kMaxBMP && ch <= kMaxUTF16)
            *target++ = kReplacementCharacter;  // no surrogate pairs
        else if (mode == kUTFLenient)
            *target++ = kReplacementCharacter;
        else
        {
            source -= extra + 1;
            result = kUTFSourceIllegal;
            break;
        }
    }
    sourceStart = source;
    targetStart = target;
    return result;
}

UTFConversionResult ConvertUTF16ToUTF8Core(const uint16_t*& sourceStart, const uint16_t* sourceEnd,
                                           uint8_t*& targetStart, uint8_t* targetEnd, UTFConversionMode mode)
{
    UTFConversionResult result = kUTFConversionOK;
    const uint16_t* source = sourceStart;
    uint8_t* target = targetStart;
    while (source < sourceEnd)
    {
        const uint32_t unit = *source;
        const size_t room = static_cast<size_t>(targetEnd - target);
        // The mask finds any unit of 0x80 or more among the four. Checking the first unit
        // beforehand avoids the wider load when the run cannot qualify.
        if (unit < 0x80 && sourceEnd - source >= 4 && room >= 4 && (LoadWord(source) & 0xFF80FF80FF80FF80ull) == 0)
        {
            // An ASCII run, four units at a time.
            for (int i = 0; i < 4; ++i)
                target[i] = static_cast<uint8_t>(source[i]);
            source += 4;
            target += 4;
            continue;
        }
        // Two bytes of room are required even for ASCII, since the second byte is written either
        // way; for ASCII the target moves by one and the next character overwrites it. 00E9 gives
        // C3 A9. An ASCII unit with a single byte of room left takes the general path.
        if (unit < 0x800 && room >= 2)
        {
            // One or two bytes without a branch on which: mixed text mispredicts it.
            const bool two = unit >= 0x80;
            target[0] = static_cast<uint8_t>(two ? 0xC0 | unit >> 6 : unit);
            target[1] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            target += 1 + two;
            ++source;
            continue;
        }
        if (unit >= 0x800 && (unit < kSurrogateHighStart || unit > kSurrogateLowEnd) && room >= 3)
        {
            target[0] = static_cast<uint8_t>(0xE0 | unit >> 12);
            target[1] = static_cast<uint8_t>(0x80 | (unit >> 6 & 0x3F));
            target[2] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            target += 3;
            ++source;
            continue;
        }

        // General path: surrogates, and characters that do not fit the target.
        const uint16_t* characterStart = source;
        uint32_t ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            // In lenient mode a high surrogate without a low one keeps its own value and is
            // encoded below as three bytes; the unit after it is not consumed and gets its own
            // turn.
            if (source < sourceEnd)
            {
                const uint32_t low = *source;
                if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
                {
                    // Each half carries ten bits, offset by 0x10000. D83D DE00 gives (0x3D << 10)
                    // + 0x200 + 0x10000 = 0x1F600.
                    ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                    ++source;
                }
                else if (mode == kUTFStrict)
                {
                    source = characterStart;
                    result = kUTFSourceIllegal;
                    break;
                }
            }
            else if (mode == kUTFStrict)
            {
                // A later piece of the text may hold the low half.
                source = characterStart;
                result = kUTFSourceExhausted;
                break;
            }
        }
        else if (ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd && mode == kUTFStrict)
        {
            source = characterStart;
            result = kUTFSourceIllegal;
            break;
        }

        const unsigned bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (static_cast<size_t>(targetEnd - target) < bytes)
        {
            // Steps back over the whole character, both halves of a pair included, so that a retry
            // with more room does not start at a lone low surrogate.
            source = characterStart;
            result = kUTFTargetExhausted;
            break;
        }
        // Writes from the last byte to the first, because the low six bits of ch come off first;
        // the mask sets the top bits to 10. What remains of ch joins the lead mark. For 0x1F600
        // the bytes written are 80, 98, 9F, then F0. The target ends at the first byte and is
        // moved past the sequence again afterwards.
        target += bytes;
        switch (bytes)
        {
            case 4: *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 3: *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 2: *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 1: *--target = static_cast<uint8_t>(ch | kFirstByteMark[bytes]);
        }
        target += bytes;
    }
    sourceStart = source;
    targetStart = target;
    return result;
}

bool ConvertUTF8ToUTF16(const char* source, size_t length, uint16_t* target, size_t& outLength)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    uint16_t* t = target;
    // One unit per byte suffices because each sequence, even one of four bytes, yields a single
    // unit. On failure, units converted before the bad sequence are already in target, though
    // outLength says 0.
    const UTFConversionResult result = ConvertUTF8ToUTF16Core(s, s + length, t, target + length, kUTFLenient);
    if (result == kUTFSourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = static_cast<size_t>(t - target);
    return true;
}

bool ConvertUTF16ToUTF8(const uint16_t* source, size_t length, char* target, size_t& outLength)
{
    uint8_t* begin = reinterpret_cast<uint8_t*>(target);
    uint8_t* t = begin;
    // Four bytes per unit leaves room to spare: a single unit takes at most three bytes, and a
    // surrogate pair takes four for its two units.
    const UTFConversionResult result = ConvertUTF16ToUTF8Core(source, source + length, t, begin + 4 * length, kUTFLenient);
    if (result == kUTFSourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = static_cast<size_t>(t - begin);
    return true;
}
