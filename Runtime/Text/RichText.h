#pragma once
// [SECTION] Rich-text markup: the tag scanner over UTF-16 text (RichText::), the list of
// format changes a text's tags make (ParseRichText) and the format stack they drive
// (ApplyFormatChange). Markup that does not nest properly is ignored as a whole.
//
//   dynamic_array<FormatChange> changes(kMemFont);
//   ParseRichText(text, length, changes);   // empty when the tags do not balance
//
// Main thread, like the text layout.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace RichText
{
    // The tag table, by index; a closing tag's code has kClosingTag set.
    enum TagIndex { kBold, kItalic, kColor, kSize, kMaterial, kQuad, kX, kY, kWidth, kHeight, kTagCount };
    enum { kClosingTag = 0x8000 };

    // At "<" (followed by at least one unit; "/" makes it closing): the table index of the
    // name that follows, with pos moved past it; -1 with pos unchanged.
    int ParseTagName(const char16_t* text, int length, int& pos, bool& closing);
    // The first table name at pos directly followed by "=" (pos moves to the "="); -1.
    int ParseAttributeName(const char16_t* text, int length, int& pos);
    // At "=": the units after it (low bytes) up to ">", the end or (stopAtSpace) a space,
    // pos left on the unit that ended it; a value of more than 2 characters between two
    // equal quotes loses them. Empty, pos unchanged, without "=".
    core::string ParseValue(const char16_t* text, int length, int& pos, bool stopAtSpace);
    // Whether every closing code matches the innermost open one and none stays open.
    bool ValidateTags(const int32_t* codes, int count);
}

// One tag of a text, in text order.
struct FormatChange
{
    enum Flags
    {
        kBold = 1 << 0,
        kItalic = 1 << 1,
        kColor = 1 << 2,
        kSize = 1 << 3,
        kMaterial = 1 << 4,
        kQuad = 1 << 5,
        kClosing = 1 << 15,
    };
    int32_t start = 0;   // index of the tag's "<"
    int32_t length = 0;  // characters the tag occupies
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    Rectf quad = Rectf(0, 0, 1, 1);  // texture coordinates of a quad's image
    int32_t flags = 0;
};

// One entry of the format stack; the bottom one holds the generation's own settings.
struct FormatStackEntry
{
    uint32_t style = 0;  // bit 0 bold, bit 1 italic
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
};

// Fills out with the text's tags (emptied first; left empty when they do not balance).
void ParseRichText(const char16_t* text, int length, dynamic_array<FormatChange>& out);
// A closing change pops the top entry (never the bottom one); any other pushes a copy of the
// top with the style, colour, size and material the change's flags set.
void ApplyFormatChange(dynamic_array<FormatStackEntry>& stack, const FormatChange& change);
