/*
 * Lays out one line of UTF-8 text with FreeType and renders it into coverage masks the size of the
 * canvas, without any colour. A first pass decodes, kerns and measures the line, because its
 * alignment needs the full width; a second pass renders the glyphs at their final positions. The
 * FreeType handles live in a session object whose destructor releases them on every return path.
 * Failures return false with a message that the drawing code completes with the sprite's name.
 */
#include "Tools/ArtBuilder/ArtGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <stddef.h>
#include <stdio.h>

#include "Tools/ArtBuilder/ArtBuilder.h"

namespace art_builder
{
    namespace
    {
        // FreeType's 26.6 fixed point counts 64 units to the pixel, so 1.5 pixels are 96.
        constexpr float kUnits26Dot6 = 64.0f;

        // One decoded character, or -1 for a malformed sequence.
        int32_t NextCodePoint(const std::string& text, size_t& at)
        {
            // The caller must ensure that at is inside the text; it is moved past the bytes
            // consumed.
            const uint8_t lead = (uint8_t)text[at++];
            int32_t extra = 0;
            int32_t value = 0;
            if (lead < 0x80)
                return lead;
            // The lead byte's high bits tell how many bytes follow, and its low bits start the
            // value. For C3 A9, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
            if ((lead & 0xe0) == 0xc0)
                extra = 1, value = lead & 0x1f;
            else if ((lead & 0xf0) == 0xe0)
                extra = 2, value = lead & 0x0f;
            else if ((lead & 0xf8) == 0xf0)
                extra = 3, value = lead & 0x07;
            else
                return -1;
            for (int32_t i = 0; i < extra; ++i)
            {
                // Text that ends early or continues with another kind of byte is malformed; the
                // size test comes first so nothing is read past the end.
                if (at >= text.size() || ((uint8_t)text[at] & 0xc0) != 0x80)
                    return -1;
                value = (value << 6) | ((uint8_t)text[at++] & 0x3f);
            }
            return value;
        }

        // The library, face and stroker of one text shape, released together.
        struct FontSession
        {
            // Handles stay null until created, so the destructor suits a session that failed
            // halfway. Pass it by reference: a copy would release the same handles again.
            FT_Library library = nullptr;
            FT_Face face = nullptr;
            FT_Stroker stroker = nullptr;
            ~FontSession()
            {
                // The stroker and the face belong to the library, so they have to go before it.
                if (stroker != nullptr)
                    FT_Stroker_Done(stroker);
                if (face != nullptr)
                    FT_Done_Face(face);
                if (library != nullptr)
                    FT_Done_FreeType(library);
            }
        };

        struct PlacedGlyph
        {
            FT_UInt index;
            float penX;  // pixels from the line's start
        };

        // Joins a rendered bitmap into mask at (left, top) of the canvas.
        void Stamp(const FT_Bitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height, std::vector<float>& mask)
        {
            for (uint32_t row = 0; row < bitmap.rows; ++row)
            {
                const int32_t y = top + (int32_t)row;
                // Glyphs may reach beyond the canvas; the parts outside are skipped here and per
                // column below.
                if (y < 0 || y >= height)
                    continue;
                // pitch is the step in bytes from one row to the next and can differ from the
                // width.
                const uint8_t* line = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
                for (uint32_t column = 0; column < bitmap.width; ++column)
                {
                    const int32_t x = left + (int32_t)column;
                    if (x < 0 || x >= width)
                        continue;
                    const float value = line[column] / 255.0f;
                    float& cell = mask[(size_t)y * width + x];
                    // Joins coverages without exceeding 1: 0.5 over 0.5 gives 1 - 0.5 * 0.5 =
                    // 0.75. Empty pixels of a glyph's bitmap leave its neighbour's coverage intact
                    // where the two overlap.
                    cell = 1.0f - (1.0f - cell) * (1.0f - value);
                }
            }
        }

        // Renders glyph index at the pen position (26.6 origin) into mask, stroked when a
        // stroker is given.
        bool RenderGlyph(FontSession& session, FT_UInt index, FT_Vector origin, FT_Stroker stroker, int32_t width, int32_t height,
                         std::vector<float>& mask)
        {
            // Embedded bitmaps are refused because the stroker needs an outline.
            if (FT_Load_Glyph(session.face, index, FT_LOAD_NO_BITMAP) != 0)
                return false;
            // The face has a single glyph slot that the next load overwrites, so the work is done
            // on a separate copy, which must be released on each path below.
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(session.face->glyph, &glyph) != 0)
                return false;
            // Arguments 0 and 1 select the outside border and replace the plain glyph on success.
            // On failure glyph still holds the old one, hence the release.
            if (stroker != nullptr && FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) != 0)
            {
                FT_Done_Glyph(glyph);
                return false;
            }
            // The origin shifts the outline before rendering, which keeps the fraction of a pixel
            // in the pen position. Success replaces glyph with a bitmap glyph, and only that makes
            // the cast below valid.
            if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) != 0)
            {
                FT_Done_Glyph(glyph);
                return false;
            }
            const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
            // top counts upwards from FreeType's zero line and is negated into a canvas row. With
            // the baseline at 20 the origin is at -20; a glyph 10 high has top = -10 and starts at
            // row 10.
            Stamp(bitmap->bitmap, bitmap->left, -bitmap->top, width, height, mask);
            FT_Done_Glyph(glyph);
            return true;
        }
    }

    bool RenderTextCoverage(const Shape& shape, int32_t width, int32_t height, float strokeWidth, std::vector<float>& fill,
                            std::vector<float>& stroke, std::string& error)
    {
        fill.assign((size_t)width * height, 0.0f);
        // Left empty without a stroke, so the caller may read it only when it asked for one.
        stroke.assign(strokeWidth > 0.0f ? (size_t)width * height : 0, 0.0f);
        if (shape.fontSize <= 0.0f)
        {
            error = "a text needs a font size above 0";
            return false;
        }
        FontSession session;
        if (FT_Init_FreeType(&session.library) != 0)
        {
            error = "FreeType does not start";
            return false;
        }
        if (FT_New_Face(session.library, shape.fontFile.c_str(), 0, &session.face) != 0)
        {
            error = "the font '" + shape.fontFile + "' does not open";
            return false;
        }
        // The size is rounded to whole pixels, 15.6 to 16; width 0 means the same as the height.
        if (FT_Set_Pixel_Sizes(session.face, 0, (FT_UInt)(shape.fontSize + 0.5f)) != 0)
        {
            error = "the font '" + shape.fontFile + "' has no size " + std::to_string(shape.fontSize);
            return false;
        }

        // The line: glyph indices at their pen positions, kerned.
        std::vector<PlacedGlyph> glyphs;
        float pen = 0.0f;
        // Glyph 0 is the font's missing glyph and is rejected below, so 0 can mean that there is
        // no previous glyph.
        FT_UInt previous = 0;
        for (size_t at = 0; at < shape.text.size();)
        {
            const int32_t code = NextCodePoint(shape.text, at);
            if (code < 0)
            {
                error = "the text '" + shape.text + "' is not UTF-8";
                return false;
            }
            const FT_UInt index = FT_Get_Char_Index(session.face, (FT_ULong)code);
            if (index == 0)
            {
                char hex[16];
                snprintf(hex, sizeof(hex), "U+%04X", (unsigned)code);
                error = std::string("the font '") + shape.fontFile + "' has no glyph for " + hex;
                return false;
            }
            if (previous != 0 && FT_HAS_KERNING(session.face))
            {
                FT_Vector kerning;
                // Added before the position is recorded, so it moves this glyph and all that
                // follow. A pair without kerning data just keeps its normal distance.
                if (FT_Get_Kerning(session.face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
                    pen += kerning.x / kUnits26Dot6;
            }
            // Loaded here only for its advance; RenderGlyph loads it again, as the slot is reused.
            if (FT_Load_Glyph(session.face, index, FT_LOAD_NO_BITMAP) != 0)
            {
                error = "the font '" + shape.fontFile + "' does not load a glyph of '" + shape.text + "'";
                return false;
            }
            glyphs.push_back(PlacedGlyph{ index, pen });
            pen += session.face->glyph->advance.x / kUnits26Dot6;
            previous = index;
        }

        const FT_Size_Metrics& metrics = session.face->size->metrics;
        const float ascender = metrics.ascender / kUnits26Dot6;
        const float descender = metrics.descender / kUnits26Dot6;  // negative
        // Centres the font's line height, not the glyphs' actual extent, so texts of one font and
        // size share a baseline in equal boxes. For y = 0, height 40, ascender 15 and descender -5
        // it is (40 - 20) * 0.5 + 15 = 25.
        const float baseline = shape.y + (shape.height - (ascender - descender)) * 0.5f + ascender;
        float start = shape.x;
        // pen now holds the width of the whole line. A line of 60 in a box of 100 starts 20 in;
        // one wider than its box sticks out on both sides, since only the canvas clips it.
        if (shape.align == TextAlign::kCenter)
            start = shape.x + (shape.width - pen) * 0.5f;
        else if (shape.align == TextAlign::kRight)
            start = shape.x + shape.width - pen;

        if (strokeWidth > 0.0f)
        {
            if (FT_Stroker_New(session.library, &session.stroker) != 0)
            {
                error = "FreeType has no stroker";
                return false;
            }
            // The width is passed as the stroker's radius, and only the outside border is used, so
            // a stroke of 2 (128 units) reaches 2 pixels beyond the glyph.
            FT_Stroker_Set(session.stroker, (FT_Fixed)(strokeWidth * kUnits26Dot6), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        }
        for (const PlacedGlyph& glyph : glyphs)
        {
            // y up in FreeType: the canvas row of the baseline is negated by Stamp's top.
            const FT_Vector origin{ (FT_Pos)((start + glyph.penX) * kUnits26Dot6), (FT_Pos)(-baseline * kUnits26Dot6) };
            // Fill and stroke go to separate masks, so the caller can paint one complete layer
            // under the other. Without a stroker the second render is skipped.
            if (!RenderGlyph(session, glyph.index, origin, nullptr, width, height, fill) ||
                (session.stroker != nullptr && !RenderGlyph(session, glyph.index, origin, session.stroker, width, height, stroke)))
            {
                error = "the font '" + shape.fontFile + "' does not render '" + shape.text + "'";
                return false;
            }
        }
        return true;
    }
}
