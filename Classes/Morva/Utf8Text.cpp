/*
 * Converts between UTF-8 bytes and code points and tolerates malformed input. Next reads one
 * sequence and alone decides what is valid; the decoder and the validity check both loop over it,
 * so they cannot disagree. Repairing is decoding followed by encoding, skipped when the text is
 * already valid.
 */
#include "Classes/Morva/Utf8Text.h"

namespace
{
    const uint32_t kReplacement = 0xFFFD;

    // One code point from text at i (advanced past it); kReplacement for an invalid sequence,
    // which consumes its first byte only, or the whole valid prefix of a cut sequence.
    uint32_t Next(const std::string& text, size_t& i)
    {
        // The caller ensures i is inside the text. At least one byte is consumed per call, so the
        // loops over it end.
        const uint8_t lead = (uint8_t)text[i++];
        if (lead < 0x80)
            return lead;
        int extra;
        uint32_t value, minimum;
        // C0 and C1 could only start overlong forms and F5 and above would exceed U+10FFFF, so
        // they fall to the last branch together with stray continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, value = lead & 0x1F, minimum = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, value = lead & 0x0F, minimum = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, value = lead & 0x07, minimum = 0x10000;
        else
            return kReplacement;
        for (int k = 0; k < extra; ++k)
        {
            // The offending byte is not consumed: E2 82 41 gives one U+FFFD for E2 82, and 41 is
            // then read as "A".
            if (i >= text.size() || ((uint8_t)text[i] & 0xC0) != 0x80)
                return kReplacement;
            value = (value << 6) | ((uint8_t)text[i++] & 0x3F);
        }
        // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the minimum of
        // 0x800, and ED A0 80 to the surrogate D800.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return kReplacement;
        return value;
    }
}

std::vector<uint32_t> DecodeUtf8Lenient(const std::string& text)
{
    std::vector<uint32_t> out;
    // Each code point uses at least one byte, so this is always enough.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out.push_back(Next(text, i));
    return out;
}

// Encodes without checking the value. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += (char)c;
    else if (c < 0x800)
        out += (char)(0xC0 | (c >> 6)), out += (char)(0x80 | (c & 0x3F));
    else if (c < 0x10000)
        out += (char)(0xE0 | (c >> 12)), out += (char)(0x80 | ((c >> 6) & 0x3F)), out += (char)(0x80 | (c & 0x3F));
    else
        out += (char)(0xF0 | (c >> 18)), out += (char)(0x80 | ((c >> 12) & 0x3F)), out += (char)(0x80 | ((c >> 6) & 0x3F)),
            out += (char)(0x80 | (c & 0x3F));
}

bool IsValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const size_t start = i;
        if (Next(text, i) == kReplacement)
        {
            // A literal U+FFFD is valid text.
            if (!(i - start == 3 && (uint8_t)text[start] == 0xEF && (uint8_t)text[start + 1] == 0xBF && (uint8_t)text[start + 2] == 0xBD))
                return false;
        }
    }
    return true;
}

std::string RepairUtf8(const std::string& text)
{
    if (IsValidUtf8(text))
        return text;
    std::string out;
    // The result can be longer than the input, as a single bad byte becomes three: "a", FF, "b"
    // goes from 3 bytes to 5.
    out.reserve(text.size() + 8);
    for (uint32_t c : DecodeUtf8Lenient(text))
        AppendUtf8(out, c);
    return out;
}
