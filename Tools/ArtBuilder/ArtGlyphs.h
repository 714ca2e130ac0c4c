#pragma once
// [SECTION] ArtGlyphs: a text shape's coverage from FreeType, for ArtBuilder's text layers.
// One line of UTF-8 text in the shape's box: glyphs at the font's pixel size advanced with
// the font's kerning, the line centred vertically on the face's ascender and descender and
// placed horizontally by the shape's alignment. The fill mask is the glyphs' antialiased
// rendering; the stroke mask (strokeWidth above 0) their outside border of that width from
// FreeType's stroker. Masks are width x height, top row first, 0..1; glyphs overlapping
// each other join as a union. A font that does not open, or a character it has no glyph
// for, fails with one line naming it.

#include <stdint.h>

#include <string>
#include <vector>

namespace art_builder
{
    struct Shape;

    bool RenderTextCoverage(const Shape& shape, int32_t width, int32_t height, float strokeWidth, std::vector<float>& fill,
                            std::vector<float>& stroke, std::string& error);
}
