#pragma once
// Test support for fonts: FreeType's own rendering of one glyph of a font file's face, the
// oracle the glyph cache and the drawn text are compared with.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdint.h>

#include <vector>

namespace texttest
{
    struct Reference
    {
        int width = 0, rows = 0, left = 0, top = 0;
        long advance = 0;
        std::vector<uint8_t> bytes;  // tightly packed, top row first
    };

    // The glyph of c at size pixels (72 dpi) with the load flags and render mode, through an
    // optional transform.
    inline Reference RenderWithFreeType(const char* path, int faceIndex, uint32_t c, int size, FT_Int32 loadFlags,
                                        FT_Render_Mode mode, const FT_Matrix* transform = nullptr)
    {
        Reference out;
        FT_Library library = nullptr;
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(library, path, faceIndex, &face), 0);
        FT_Set_Transform(face, const_cast<FT_Matrix*>(transform), nullptr);
        FT_Set_Char_Size(face, 0, size * 64, 72, 72);
        EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, c), loadFlags), 0);
        EXPECT_EQ(FT_Render_Glyph(face->glyph, mode), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        out.width = (int)bitmap.width;
        out.rows = (int)bitmap.rows;
        out.left = face->glyph->bitmap_left;
        out.top = face->glyph->bitmap_top;
        out.advance = face->glyph->advance.x;
        for (int r = 0; r < out.rows; ++r)
            out.bytes.insert(out.bytes.end(), bitmap.buffer + r * bitmap.pitch, bitmap.buffer + r * bitmap.pitch + out.width);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return out;
    }
}
