/*
 * Turns rich text markup into a flat list of format changes and applies such changes to a stack of
 * formats. ParseRichText scans the UTF-16 text, letting ParseTagName recognize a tag and the value
 * helpers read what follows; all of them move one shared position forward. The finished list is
 * then checked for balance and emptied as a whole if any tag is unmatched. ApplyFormatChange takes
 * one change at a time: an opening one pushes a modified copy of the top format, a closing one
 * pops it.
 */
#include "Runtime/Text/RichText.h"

#include <stdio.h>
#include <stdlib.h>

#include "Runtime/Core/Math/ColorUtility.h"

namespace
{
    const char* const kTagNames[RichText::kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
    constexpr int32_t kTagFlags[RichText::kTagCount] = {
        FormatChange::kBold, FormatChange::kItalic, FormatChange::kColor, FormatChange::kSize, FormatChange::kMaterial, FormatChange::kQuad,
        0, 0, 0, 0,  // attribute names used as tags: only the closing bit, which never balances
    };

    // Only the text is folded, so the names in the table must be lower case.
    char16_t Lower(char16_t c)
    {
        return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c;
    }

    // Whether name's letters follow at pos (ASCII case folded); end is the unit after them.
    bool NameAt(const char16_t* text, int length, int pos, const char* name, int& end)
    {
        int p = pos;
        for (const char* n = name; *n != 0; ++n, ++p)
        {
            if (p >= length || Lower(text[p]) != (char16_t)*n)
                return false;
        }
        end = p;
        return true;
    }

    // The numeric prefix, saturated to 32 bits; 0 when there is none.
    int32_t IntegerPrefix(const core::string& value)
    {
        // strtoll itself saturates on overflow, so longer digit runs also end at the 32-bit
        // limits. Text after the digits is ignored: "12px" gives 12.
        const long long n = strtoll(value.c_str(), nullptr, 10);
        if (n > INT32_MAX)
            return INT32_MAX;
        if (n < INT32_MIN)
            return INT32_MIN;
        return (int32_t)n;
    }

    float FloatValue(const core::string& value)
    {
        float f = 0.0f;
        if (sscanf(value.c_str(), "%f", &f) != 1)
            return 0.0f;
        return f;
    }

    ColorRGBA32 ColorValue(const core::string& value)
    {
        // Opaque white stands wherever ParseColorString writes nothing; its result is not looked
        // at.
        ColorRGBA32 color(255, 255, 255, 255);
        ParseColorString(value, color);
        return color;
    }
}

// Recognizes a tag at pos and returns its table index, or -1 with pos unchanged. On success pos is
// at the unit after the name, so "<size=20>" leaves it on the '=' where ParseValue expects to
// start.
int RichText::ParseTagName(const char16_t* text, int length, int& pos, bool& closing)
{
    closing = false;
    if (pos < 0 || pos + 1 >= length || text[pos] != u'<')
        return -1;
    int p = pos + 1;
    const bool isClosing = text[p] == u'/';
    if (isClosing)
        ++p;
    for (int index = 0; index < kTagCount; ++index)
    {
        int end = 0;
        if (!NameAt(text, length, p, kTagNames[index], end) || end >= length)
            continue;
        const char16_t next = text[end];
        // The unit after the name must end it, which keeps "<bold>" from matching "b". A closing
        // tag takes no value, and only quad may be followed by a space and attributes.
        if (next == u'>' || (next == u'=' && !isClosing) || (next == u' ' && index == kQuad))
        {
            pos = end;
            closing = isClosing;
            return index;
        }
    }
    return -1;
}

int RichText::ParseAttributeName(const char16_t* text, int length, int& pos)
{
    for (int index = 0; index < kTagCount; ++index)
    {
        int end = 0;
        if (NameAt(text, length, pos, kTagNames[index], end) && end < length && text[end] == u'=')
        {
            pos = end;
            return index;
        }
    }
    return -1;
}

// Reads from the '=' at pos up to '>' or the end of the text, or up to a space for quad
// attributes, and leaves pos on that stop. Without an '=' the result is empty and pos stays. Each
// unit is cut to its low byte.
core::string RichText::ParseValue(const char16_t* text, int length, int& pos, bool stopAtSpace)
{
    core::string value;
    if (pos < 0 || pos >= length || text[pos] != u'=')
        return value;
    ++pos;
    while (pos < length && text[pos] != u'>' && !(stopAtSpace && text[pos] == u' '))
        value.push_back((char)(text[pos++] & 0xFF));
    const size_t n = value.size();
    // Matching quotes are stripped only around at least one character, so a bare pair of quotes
    // stays as it is. They do not shield a '>' or, in attributes, a space.
    if (n > 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0])
        value = core::string(value.c_str() + 1, n - 2);
    return value;
}

// Closing tags must mirror the opening ones exactly, flags included. "<b><i></b></i>" fails at
// "</b>" because italic is on top of the stack.
bool RichText::ValidateTags(const int32_t* codes, int count)
{
    dynamic_array<int32_t> open(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        if ((codes[i] & kClosingTag) == 0)
        {
            open.push_back(codes[i]);
            continue;
        }
        if (open.empty() || open.back() != (codes[i] & ~kClosingTag))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void ParseRichText(const char16_t* text, int length, dynamic_array<FormatChange>& out)
{
    out.clear();
    for (int p = 0; p < length; ++p)
    {
        const int start = p;
        bool closing = false;
        const int index = RichText::ParseTagName(text, length, p, closing);
        if (index < 0)
            continue;
        FormatChange change;
        change.start = start;
        // A tag named after a quad attribute, such as "<x>", is always marked closing, so a single
        // one makes the balance check drop the entire list.
        change.flags = kTagFlags[index] | (closing || index >= RichText::kX ? FormatChange::kClosing : 0);
        if (!closing)
        {
            switch (index)
            {
                case RichText::kColor: change.color = ColorValue(RichText::ParseValue(text, length, p, false)); break;
                case RichText::kSize: change.size = IntegerPrefix(RichText::ParseValue(text, length, p, false)); break;
                case RichText::kMaterial: change.material = IntegerPrefix(RichText::ParseValue(text, length, p, false)); break;
                case RichText::kQuad:
                    // Each round either consumes an attribute with its value or steps over one
                    // unit, so spaces and unknown words are skipped and the loop always advances.
                    while (p < length && text[p] != u'>')
                    {
                        const int attribute = RichText::ParseAttributeName(text, length, p);
                        switch (attribute)
                        {
                            case RichText::kColor:
                                change.color = ColorValue(RichText::ParseValue(text, length, p, true));
                                // The flag records that the attribute was given, so
                                // ApplyFormatChange leaves the inherited color alone otherwise.
                                change.flags |= FormatChange::kColor;
                                break;
                            case RichText::kSize:
                                change.size = IntegerPrefix(RichText::ParseValue(text, length, p, true));
                                change.flags |= FormatChange::kSize;
                                break;
                            case RichText::kMaterial:
                                change.material = IntegerPrefix(RichText::ParseValue(text, length, p, true));
                                change.flags |= FormatChange::kMaterial;
                                break;
                            case RichText::kX: change.quad.x = FloatValue(RichText::ParseValue(text, length, p, true)); break;
                            case RichText::kY: change.quad.y = FloatValue(RichText::ParseValue(text, length, p, true)); break;
                            case RichText::kWidth: change.quad.width = FloatValue(RichText::ParseValue(text, length, p, true)); break;
                            case RichText::kHeight: change.quad.height = FloatValue(RichText::ParseValue(text, length, p, true)); break;
                            default: ++p;
                        }
                    }
                    break;
                default: break;
            }
        }
        // A tag that runs out of text ends with it: p then stands one past the last unit.
        change.length = (p < length ? p : length - 1) - start + 1;
        out.push_back(change);
        // A quad has no closing tag in the text, so its end is added here with zero length.
        // Copying the flags, attribute bits included, makes the pair balance; a written "</quad>"
        // finds no open quad and fails the check.
        if (index == RichText::kQuad && !closing)
        {
            FormatChange end = change;
            end.flags |= FormatChange::kClosing;
            end.length = 0;
            out.push_back(end);
        }
    }

    dynamic_array<int32_t> codes(kMemTempAlloc);
    codes.reserve(out.size());
    for (const FormatChange& change : out)
        codes.push_back(change.flags);
    if (!RichText::ValidateTags(codes.data(), (int)codes.size()))
        out.clear();
}

void ApplyFormatChange(dynamic_array<FormatStackEntry>& stack, const FormatChange& change)
{
    // The caller must put the base format on the stack first; without it there is nothing to copy
    // from.
    if (stack.empty())
        return;
    if ((change.flags & FormatChange::kClosing) != 0)
    {
        // The base entry is kept even when there are more closings than openings.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // Starting from a copy makes nested tags add up: italic inside bold gives style 1 | 2 = 3, and
    // the closing tag returns to 1.
    FormatStackEntry top = stack.back();
    if ((change.flags & FormatChange::kBold) != 0)
        top.style |= 1;
    if ((change.flags & FormatChange::kItalic) != 0)
        top.style |= 2;
    if ((change.flags & FormatChange::kColor) != 0)
        top.color = change.color;
    if ((change.flags & FormatChange::kSize) != 0)
        top.size = change.size;
    if ((change.flags & FormatChange::kMaterial) != 0)
        top.material = change.material;
    stack.push_back(top);
}
