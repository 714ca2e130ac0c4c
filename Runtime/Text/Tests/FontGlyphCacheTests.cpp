// The dynamic glyph cache: the texture's start size and growth, packing, transposed glyphs,
// uploads, the size limit, and what a request rasterises, checked on the recording device
// and against FreeType's own bitmaps.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace font_glyph_cache_tests
{

using namespace TextRendering;
using texttest::DynamicFont;
using texttest::PrivateFonts;

namespace
{
    // The font change hooks are plain function pointers and can't carry the fixture, so the counts
    // live at file scope. SetUp and MakeFont set them back to zero.
    int s_Flushes = 0;
    int s_Regenerations = 0;
    void CountFlush() { ++s_Flushes; }
    void CountRegeneration() { ++s_Regenerations; }

    // Gives each test private system fonts, a recording device, its own frame clock and counting
    // hooks. A test calls MakeFont first, since Request works on the font it made, and NextFrame
    // moves the clock by which cached glyphs age.
    class GlyphCache : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!std::filesystem::exists(texttest::kDejaVuSans) || !std::filesystem::exists(texttest::kMicroHei))
                GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-microhei is not installed";
            m_Fonts = std::make_unique<PrivateFonts>(std::vector<const char*>{texttest::kDejaVuSans, texttest::kMicroHei});
            m_Device = std::make_unique<texttest::ScopedDevice>();
            // Capabilities are global and tests change them, so each test starts from the same
            // values. A test that wants another limit or CPU side updates sets them before it
            // calls MakeFont.
            GetGraphicsCaps().maxTextureSize = 8192;
            GetGraphicsCaps().usesCPUTextureUpdates = false;
            m_Time = CreateTestObject<TimeManager>();
            m_Time->Reset();
            m_Time->ResetClocks(true);
            // The manager in the slot is remembered so that TearDown can put it back. Cached
            // glyphs are stamped with the frame count of the test's own manager.
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, m_Time);
            s_Flushes = s_Regenerations = 0;
            SetFontChangeHooks(FontChangeHooks{&CountFlush, &CountRegeneration});
        }
        void TearDown() override
        {
            // The hooks go first, so destroying the font can't call into the counters.
            SetFontChangeHooks(FontChangeHooks{nullptr, nullptr});
            // TearDown also runs after a skipped SetUp, and then no manager was created and the
            // slot was never changed.
            if (m_Time != nullptr)
            {
                // The slot is restored before the object is deleted, so it never points at a
                // deleted manager.
                SetGameManager(kTimeManagerSlot, m_PreviousTime);
                DeleteObjectInternal(m_Time);
            }
            // The font goes before the device that holds its texture, and the private font list
            // goes last. This is the reverse of the order in which they were made.
            m_Font.reset();
            m_Device.reset();
            m_Fonts.reset();
        }
        // Each call replaces the previous font, so a reference from an earlier call is dangling
        // afterwards. The log and counters are cleared after Awake, so a test sees the effects of
        // its own requests and not those of the font's start.
        DynamicFont& MakeFont(int size = 16)
        {
            m_Font = std::make_unique<DynamicFont>(texttest::kDejaVuSans, size, "Arial");
            m_Font->Awake();
            m_Device->device.ClearLog();
            s_Flushes = s_Regenerations = 0;
            return *m_Font;
        }
        // Size 0 stands for the font's own size. The null pointer and 0 after the style mean that
        // the text has no format changes, so tests with rich text call CacheFontForText
        // themselves.
        bool Request(const std::u16string& text, int size = 0, int style = 0, float scale = 1.0f)
        {
            return m_Font->impl().CacheFontForText(text.data(), (int)text.size(), size, style, nullptr, 0, scale);
        }
        void NextFrame() { m_Time->Update(); }

        std::unique_ptr<PrivateFonts> m_Fonts;
        std::unique_ptr<texttest::ScopedDevice> m_Device;
        std::unique_ptr<DynamicFont> m_Font;
        TimeManager* m_Time = nullptr;
        GameManager* m_PreviousTime = nullptr;
    };

    // Consecutive code points never repeat within a call, so each one asks for a new glyph.
    // Cjk(0x4E00, 3) gives U+4E00, U+4E01 and U+4E02.
    std::u16string Cjk(int first, int count)
    {
        std::u16string text;
        for (int i = 0; i < count; ++i)
            text.push_back((char16_t)(first + i));
        return text;
    }

    // The packed rectangle of a record in texels (uv back to pixels).
    struct TexelRect
    {
        int x, y, width, height;
    };
    // The uv height is negative, so uv.y is the bottom edge and the height is subtracted to reach
    // the top row. With a height of 256, uv.y 0.125 and uv.height -0.09375 give bottom 32, height
    // 24 and y 8. Rounding absorbs the float error of the division by the texture size.
    TexelRect TexelsOf(const CharacterInfo& info, int width, int height)
    {
        const int x = (int)lroundf(info.uv.x * width);
        const int bottom = (int)lroundf(info.uv.y * height);
        const int w = (int)lroundf(info.uv.width * width);
        const int h = (int)lroundf(-info.uv.height * height);
        return TexelRect{x, bottom - h, w, h};
    }
}

TEST_F(GlyphCache, ASixteenPixelFontStartsWithFourBlocks)
{
    DynamicFont& font = MakeFont(16);
    EXPECT_EQ(font.impl().m_TextureWidth, 256);
    EXPECT_EQ(font.impl().m_TextureHeight, 256);
    // Blocks of 128 in a 256 square texture make two per side, four in all.
    EXPECT_EQ(font.impl().m_BlockSize, 128);
    EXPECT_EQ(font.texture().GetDataWidth(), 256);
    EXPECT_EQ(font.texture().GetTextureFormat(), kTexFormatAlpha8);
}

TEST_F(GlyphCache, ManyCharactersGrowTheTextureOneSideAtATime)
{
    DynamicFont& font = MakeFont(16);
    std::vector<std::pair<int, int>> sizes = {{256, 256}};
    int requests = 0, first = 0x4E00;
    // The request limit ends the loop if the texture never widens. The size comparison below then
    // fails instead of the test hanging.
    while (font.impl().m_TextureWidth < 512 && requests < 40)
    {
        // The count is taken for each request, so a request that grows the texture must notify
        // exactly once and one that fits must not notify at all.
        const int flushesBefore = s_Flushes;
        ASSERT_TRUE(Request(Cjk(first, 40)));
        first += 40;
        ++requests;
        const std::pair<int, int> now = {font.impl().m_TextureWidth, font.impl().m_TextureHeight};
        if (now != sizes.back())
        {
            sizes.push_back(now);
            EXPECT_EQ(s_Flushes - flushesBefore, 1) << "one notification per request";
        }
        else
            EXPECT_EQ(s_Flushes, flushesBefore);
    }
    // The height doubles first and the width follows, so each step doubles the area and not both
    // sides at once.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{256, 256}, {256, 512}, {512, 512}}));
    EXPECT_EQ(s_Regenerations, s_Flushes);
    // Every character asked for in this frame is still there.
    int flags = 0;
    // NextFrame is never called here, so all these characters belong to the current frame and must
    // have survived both rebuilds.
    for (int c = 0x4E00; c < first; ++c)
        EXPECT_GT(font.impl().GetCharacterAdvance(c, 0, 0, flags, 1.0f), 0.0f) << std::hex << c;
}

TEST_F(GlyphCache, ARebuildKeepsTheRequestAndTheFramesGlyphs)
{
    DynamicFont& font = MakeFont(16);
    // These glyphs get the older frame stamp, which makes them the ones a rebuild may drop. The
    // next batch is requested after the clock has moved.
    ASSERT_TRUE(Request(Cjk(0x5000, 60)));  // an earlier frame
    NextFrame();
    ASSERT_TRUE(Request(Cjk(0x5100, 60)));  // this frame
    const int flushes = s_Flushes;
    int added = 0;
    // The flush count is checked after each batch has been added, so the batch that forced the
    // rebuild is included in added. If the third batch does it, added is 60 and the last character
    // is 0x5200 + 59. The limit of 2000 stops the loop if no rebuild happens.
    for (int first = 0x5200; s_Flushes == flushes && added < 2000; first += 20, added += 20)
        ASSERT_TRUE(Request(Cjk(first, 20)));
    ASSERT_GT(s_Flushes, flushes) << "the texture was rebuilt";
    int flags = 0;
    // An advance of 0 means that no record was found, since these characters have a width in the
    // fallback face.
    EXPECT_EQ(font.impl().GetCharacterAdvance(0x5000, 0, 0, flags, 1.0f), 0.0f) << "an earlier frame's glyph went";
    EXPECT_GT(font.impl().GetCharacterAdvance(0x5100, 0, 0, flags, 1.0f), 0.0f) << "this frame's glyph stayed";
    // This is the last character of the batch during which the texture was rebuilt, so the request
    // itself also came through complete.
    EXPECT_GT(font.impl().GetCharacterAdvance(0x5200 + added - 1, 0, 0, flags, 1.0f), 0.0f);
}

// A wide glyph is stored transposed across the anti-diagonal: a thin em dash (copied texel by
// texel) and a wide CJK glyph of the fallback face (copied in 8 x 8 tiles and edges).
TEST_F(GlyphCache, AWideGlyphIsStoredTransposed)
{
    // CPU side updates keep the glyphs in the texture's own pixel data, which is read back below.
    GetGraphicsCaps().usesCPUTextureUpdates = true;
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    struct Case
    {
        const char* file;
        int size;
        int minimumRows;  // the first character from `first` on this many rows, or more, and wider
        char16_t first;
    };
    // The em dash is a few rows high, while the ideograph must have at least 20 rows, so it holds
    // whole 8 x 8 tiles in both directions.
    for (const Case& c : {Case{texttest::kDejaVuSans, 32, 1, 0x2014}, Case{texttest::kMicroHei, 48, 20, 0x4E00}})
    {
        SCOPED_TRACE(c.file);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, c.file, 0, &face), 0);
        // At 72 dots per inch a point is a pixel, and sizes are given in 64ths, so 32 becomes
        // 2048.
        FT_Set_Char_Size(face, 0, c.size * 64, 72, 72);
        char16_t character = c.first;
        for (; character < c.first + 2000; ++character)
        {
            ASSERT_EQ(FT_Load_Char(face, character, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
            const FT_Bitmap& b = face->glyph->bitmap;
            // Neither side may be a multiple of 8, so that partial tiles are left over at the
            // edges. A 45 x 43 glyph leaves strips of 5 columns and 3 rows.
            if ((int)b.rows >= c.minimumRows && b.rows < b.width && b.width % 8 != 0 && b.rows % 8 != 0)
                break;
        }
        // The bitmap belongs to the face's glyph slot and is overwritten by the next load. The
        // face therefore stays open, with nothing more loaded on it, until the texels have been
        // compared.
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int w = (int)bitmap.width, h = (int)bitmap.rows;
        ASSERT_LT(h, w);

        // The embedded face is DejaVu Sans in both cases, so the ideograph arrives through the
        // fallback search at the font's own size.
        DynamicFont& font = MakeFont(c.size);
        ASSERT_TRUE(Request(std::u16string(1, character)));
        ASSERT_EQ(font.impl().m_CharacterRects.size(), 1u);
        const CharacterInfo& glyph = font.impl().m_CharacterRects[0];
        EXPECT_TRUE(glyph.flipped);
        const int p = font.impl().m_CharacterPadding;
        const int tw = font.impl().m_TextureWidth, th = font.impl().m_TextureHeight;
        const TexelRect rect = TexelsOf(glyph, tw, th);
        // The sides are swapped and the padding is added on both ends. A bitmap 45 wide and 5 high
        // with a padding of 1 takes a rectangle 7 wide and 47 high.
        EXPECT_EQ(rect.width, h + 2 * p);
        EXPECT_EQ(rect.height, w + 2 * p);
        SharedTextureData* data = font.texture().GetPixelData();
        ASSERT_NE(data, nullptr);
        const uint8_t* texels = data->GetImageData(0);
        int mismatches = 0;
        for (int r = 0; r < h; ++r)
            for (int k = 0; k < w; ++k)
            {
                // Source row r becomes a column and source column k a row, both counted from the
                // far end. In a bitmap 3 wide and 2 high, the top left texel lands at row 2,
                // column 1, and the bottom right one at row 0, column 0.
                const int row = rect.y + p + (w - 1 - k), column = rect.x + p + (h - 1 - r);
                // The comparison adds 0 or 1, so a wrong copy is reported once with its total and
                // not once per texel. Alpha8 has one byte per texel, so the texture width is also
                // the row stride.
                mismatches += texels[row * tw + column] != bitmap.buffer[r * bitmap.pitch + k];
            }
        EXPECT_EQ(mismatches, 0);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

TEST_F(GlyphCache, GlyphsUploadAsAlphaWithTheirPaddedRectangleAndARing)
{
    DynamicFont& font = MakeFont(16);
    ASSERT_TRUE(Request(u"AB"));
    std::vector<std::string> uploads;
    // The log also records other calls, so the lines that begin with the partial upload's name are
    // picked out.
    for (const std::string& line : m_Device->device.GetLog())
        if (line.rfind("UploadTextureSubData2D(", 0) == 0)
            uploads.push_back(line);
    ASSERT_EQ(font.impl().m_CharacterRects.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // The uv rectangle and one texel around it, cut to the texture.
        const TexelRect rect = TexelsOf(font.impl().m_CharacterRects[i], 256, 256);
        // A glyph in the first corner has no texel before it. A 10 x 12 rectangle at 0, 0
        // therefore uploads 11 x 13 texels instead of 12 x 14.
        const int x0 = std::max(rect.x - 1, 0), y0 = std::max(rect.y - 1, 0);
        const int x1 = std::min(rect.x + rect.width + 1, 256), y1 = std::min(rect.y + rect.height + 1, 256);
        // The separators at both ends are part of the search text, so a number can't match the
        // tail or the start of a longer one, such as 1 within 11.
        const std::string position = ", 0, " + std::to_string(x0) + ", " + std::to_string(y0) + ", " +
                                     std::to_string(x1 - x0) + ", " + std::to_string(y1 - y0) + ", " +
                                     std::to_string(kTexFormatAlpha8) + ", ";
        // The uploads are searched as a set, so the test doesn't depend on the order in which the
        // glyphs were written.
        const bool found = std::any_of(uploads.begin(), uploads.end(),
                                       [&](const std::string& line) { return line.find(position) != std::string::npos; });
        EXPECT_TRUE(found) << "wanted " << position;
    }
}

// Glyph writes clear what sampling can reach: every glyph's padded rectangle and the texel
// ring around it (across the edges too, for a repeating sampler) read as after a full clear
// when the texture held garbage before; without padding a reset clears the whole texture.
struct ClearCase
{
    int padding;
    int spacing;
    // True where the reset is expected to clear the whole texture, which the cases below set for
    // no padding and for a negative spacing. The test then compares complete images instead of the
    // reachable texels.
    bool wholeTexture;
};

// The second base supplies GetParam, while the first keeps the fixture's font and request helpers
// usable in the parameterised body.
class GlyphCacheClear : public GlyphCache, public ::testing::WithParamInterface<ClearCase>
{
};

TEST_P(GlyphCacheClear, SampledTexelsReadAsAfterAFullClear)
{
    GetGraphicsCaps().usesCPUTextureUpdates = true;
    // A device that keeps a texture of the same size at a reset, so the garbage stays.
    m_Device->device.SetRendererKind(kGfxRendererNone);
    const ClearCase c = GetParam();
    // The text mixes the kinds of glyph that are written differently: a wide dash that is stored
    // transposed, a blank space and a character no face has. The 120 ideographs make the packing
    // go on into a second block.
    std::u16string text = u"A\u2014j \uE000g";
    text += Cjk(0x4E00, 120);
    // The same request into a texture of zeros and into one of garbage.
    std::vector<uint8_t> images[2];
    std::vector<CharacterInfo> records;
    for (int run = 0; run < 2; ++run)
    {
        DynamicFont& font = MakeFont(16);
        // Padding and spacing are set before the reset, since the reset decides from them whether
        // to clear the texture.
        font.impl().m_CharacterPadding = c.padding;
        font.impl().m_CharacterSpacing = c.spacing;
        // The pixel data is made the texture's own before it is overwritten, and the pointer is
        // fetched afterwards because this step may replace the data.
        font.texture().MakeDataUnique();
        SharedTextureData* data = font.texture().GetPixelData();
        ASSERT_NE(data, nullptr);
        memset(data->GetImageData(0), run == 0 ? 0 : 0xCD, 256 * 256);
        ASSERT_TRUE(font.impl().ResetCachedTexture());
        // Reading one texel back proves that the garbage was still there when the glyphs were
        // written. If the reset had cleared it, the comparison at the end would pass without
        // testing anything.
        if (run == 1 && !c.wholeTexture)
        {
            EXPECT_EQ(font.texture().GetPixelData()->GetImageData(0)[0], 0xCD) << "the reset cleared nothing";
        }
        ASSERT_TRUE(Request(text));
        // Growth would bring a new texture without the garbage, and the positions below assume a
        // side of 256.
        ASSERT_EQ(font.impl().m_TextureWidth, 256) << "no growth: the texture kept its garbage";
        ASSERT_GE(font.impl().m_BlockIndex, 1) << "the glyphs span blocks";
        // The data is fetched again because the request may have replaced it, and the image is
        // copied because the next run replaces the font.
        data = font.texture().GetPixelData();
        images[run].assign(data->GetImageData(0), data->GetImageData(0) + 256 * 256);
        // Records are kept from the first run, and the second must produce as many. A different
        // placement in the second run would show up as differing texels.
        if (run == 0)
            records.assign(font.impl().m_CharacterRects.begin(), font.impl().m_CharacterRects.end());
        else
            ASSERT_EQ(font.impl().m_CharacterRects.size(), records.size());
    }
    if (c.wholeTexture)
    {
        EXPECT_EQ(images[0], images[1]);
        return;
    }
    std::vector<bool> sampled(256 * 256, false);
    for (const CharacterInfo& info : records)
    {
        const TexelRect rect = TexelsOf(info, 256, 256);
        // Both loops start one texel before the rectangle and include the one just past it, which
        // makes the ring. Adding 256 before the remainder wraps both ends, so -1 becomes 255 and
        // 256 becomes 0, as a repeating sampler reads them.
        for (int y = rect.y - 1; y <= rect.y + rect.height; ++y)
            for (int x = rect.x - 1; x <= rect.x + rect.width; ++x)
                sampled[(size_t)((y + 256) % 256) * 256 + (size_t)((x + 256) % 256)] = true;
    }
    int differences = 0, garbageLeft = 0;
    for (size_t i = 0; i < sampled.size(); ++i)
    {
        // Texels that sampling reaches must be equal in both runs. Elsewhere the garbage is
        // counted, and some of it must remain, or the partial clear would really have been a full
        // one.
        if (sampled[i])
            differences += images[0][i] != images[1][i];
        else
            garbageLeft += images[1][i] == 0xCD;
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(garbageLeft, 0) << "texels no glyph reaches are left alone";
}

// A glyph in the texture's last corner: the ring beyond the right and bottom edges is cleared
// at the left and top ones.
TEST_F(GlyphCache, AGlyphAtTheTextureCornerClearsItsRingAcrossTheEdges)
{
    GetGraphicsCaps().usesCPUTextureUpdates = true;
    DynamicFont& font = MakeFont(16);
    FontImpl& impl = font.impl();
    // With a padding of 1, the two rectangles placed below cover the block except for a 2 x 2 hole
    // at 126, 126. In the last block this is texel 254, 254 of the texture.
    const int block = impl.m_BlockSize, p = impl.m_CharacterPadding;
    ASSERT_EQ(block, 128);
    font.texture().MakeDataUnique();
    uint8_t* image = font.texture().GetPixelData()->GetImageData(0);
    memset(image, 0xCD, 256 * 256);
    // The last block, filled but for its corner, so an empty glyph (2p x 2p) packs there.
    impl.m_BlockIndex = 3;
    // The packer is reset before the rectangles are placed, since a reset would discard them.
    impl.ResetPacker();
    impl.m_PlacedRects.push_back(PackedRect{0, 0, block - 2 * p, block});
    impl.m_PlacedRects.push_back(PackedRect{block - 2 * p, 0, 2 * p, block - 2 * p});
    // The hole's corner is left as the one place to try, so the packer can't choose another.
    impl.m_FreeCorners.clear();
    impl.m_FreeCorners.push_back(PackCorner{block - 2 * p, block - 2 * p});
    // No face has this character, so its record is nothing but padding, 2p on each side, and fills
    // the hole exactly.
    ASSERT_TRUE(Request(u"\uE000"));
    ASSERT_EQ(impl.m_CharacterRects.size(), 1u);
    const TexelRect rect = TexelsOf(impl.m_CharacterRects[0], 256, 256);
    ASSERT_EQ(rect.x + rect.width, 256);
    ASSERT_EQ(rect.y + rect.height, 256);
    // The pointer is fetched again, as the request may have replaced the pixel data.
    image = font.texture().GetPixelData()->GetImageData(0);
    int garbage = 0;
    // The rectangle starts well inside the texture, so the indices can't be negative and a plain
    // remainder is enough. Index 256 wraps to row or column 0.
    for (int y = rect.y - 1; y <= rect.y + rect.height; ++y)
        for (int x = rect.x - 1; x <= rect.x + rect.width; ++x)
            garbage += image[(size_t)(y % 256) * 256 + (size_t)(x % 256)] != 0;
    // The glyph has no ink, so its rectangle as well as the ring around it must be zero.
    EXPECT_EQ(garbage, 0);
    // The wrapped ring covers row 0 and column 0, so texel 1, 1 is the nearest one that has to
    // keep its garbage.
    EXPECT_EQ(image[1 * 256 + 1], 0xCD) << "nothing beyond the ring";
}

INSTANTIATE_TEST_SUITE_P(Paddings, GlyphCacheClear,
                         ::testing::Values(ClearCase{1, 0, false}, ClearCase{2, 0, false}, ClearCase{1, 3, false},
                                           ClearCase{0, 0, true}, ClearCase{1, -1, true}),
                         [](const ::testing::TestParamInfo<ClearCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so a minus sign is spelled out. Padding 1 with spacing -1
                             // becomes "Padding1SpacingMinus1".
                             return "Padding" + std::to_string(info.param.padding) + "Spacing" +
                                    (info.param.spacing < 0 ? "Minus" + std::to_string(-info.param.spacing)
                                                            : std::to_string(info.param.spacing));
                         });

TEST_F(GlyphCache, PackedRectanglesNeverOverlap)
{
    DynamicFont& font = MakeFont(16);
    // The size is written directly, and the reset that follows makes the texture and the packer
    // take it up.
    font.impl().m_TextureWidth = font.impl().m_TextureHeight = 1024;
    ASSERT_TRUE(font.impl().ResetCachedTexture());
    // A fixed seed repeats the same choices on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(104);
    std::uniform_int_distribution<int> sizes(6, 60), characters(0x4E00, 0x9FA0);
    for (int i = 0; i < 300; ++i)
    {
        const std::u16string one(1, (char16_t)characters(random));
        // A character drawn again at the same size is already cached and adds no rectangle, so
        // fewer than 300 may be compared.
        ASSERT_TRUE(Request(one, sizes(random)));
    }
    // Records hold uv values, which are fractions of the texture, so they are turned back into
    // texels with the size the texture has after the last request.
    const int tw = font.impl().m_TextureWidth, th = font.impl().m_TextureHeight;
    std::vector<TexelRect> rects;
    for (const CharacterInfo& info : font.impl().m_CharacterRects)
        rects.push_back(TexelsOf(info, tw, th));
    for (size_t a = 0; a < rects.size(); ++a)
    {
        EXPECT_GE(rects[a].x, 0);
        EXPECT_GE(rects[a].y, 0);
        EXPECT_LE(rects[a].x + rects[a].width, tw);
        EXPECT_LE(rects[a].y + rects[a].height, th);
        for (size_t b = a + 1; b < rects.size(); ++b)
        {
            // The comparisons are strict, so rectangles that merely touch don't count as
            // overlapping. One from 0 to 10 and one from 10 to 20 are neighbours.
            const bool overlap = rects[a].x < rects[b].x + rects[b].width && rects[b].x < rects[a].x + rects[a].width &&
                                 rects[a].y < rects[b].y + rects[b].height && rects[b].y < rects[a].y + rects[a].height;
            EXPECT_FALSE(overlap) << a << " and " << b;
        }
    }
}

TEST_F(GlyphCache, AtTheLimitTheRequestFailsAndTheFittedGlyphsStay)
{
    // The limit equals the size the texture starts with, so there is no room to grow.
    GetGraphicsCaps().maxTextureSize = 256;
    DynamicFont& font = MakeFont(16);
    serializetest::LogCapture log;
    // 400 distinct ideographs at 16 pixels are far more than a 256 square texture holds, so the
    // request must run out of space partway.
    EXPECT_FALSE(Request(Cjk(0x6000, 400)));
    EXPECT_EQ(log.Count("Failed to update dynamic font (TestFont) texture; all the needed characters do not fit onto a "
                        "single texture (max size 256). Try using less text or a smaller font size."),
              1);
    EXPECT_EQ(font.impl().m_TextureWidth, 256);
    EXPECT_EQ(font.impl().m_TextureHeight, 256);
    EXPECT_GT(font.impl().m_CharacterRects.size(), 50u);
    int flags = 0;
    // The first character asked for was packed before the space ran out, and the failure must not
    // remove it.
    EXPECT_GT(font.impl().GetCharacterAdvance(0x6000, 0, 0, flags, 1.0f), 0.0f);
}

TEST_F(GlyphCache, ARequestOfCachedCharactersOnlyRefreshesTheirFrame)
{
    DynamicFont& font = MakeFont(16);
    ASSERT_TRUE(Request(u"Hello"));
    // The clock moves on so that the stamps from the first request are out of date. Without this
    // the frame check below would pass even if nothing was refreshed.
    NextFrame();
    NextFrame();
    m_Device->device.ClearLog();
    s_Flushes = 0;
    ASSERT_TRUE(Request(u"olleH"));
    EXPECT_EQ(m_Device->device.CountCalls("UploadTextureSubData2D"), 0);
    EXPECT_EQ(s_Flushes, 0);
    // "Hello" has five letters but four different ones, so both the lookup table and the records
    // hold four entries.
    ASSERT_EQ(font.impl().m_LookupTable.size(), 4u);
    for (const CharacterInfo& info : font.impl().m_LookupTable)
        EXPECT_EQ(info.lastUsedFrame, m_Time->GetFrameCount());
    EXPECT_EQ(font.impl().m_CharacterRects.size(), 4u);
}

TEST_F(GlyphCache, ACharacterNoFaceHasGetsAnEmptyRecordOnce)
{
    DynamicFont& font = MakeFont(16);
    ASSERT_TRUE(Request(u"\uE000"));  // private use: in none of the fixture faces
    ASSERT_EQ(font.impl().m_CharacterRects.size(), 1u);
    const CharacterInfo& info = font.impl().m_CharacterRects[0];
    EXPECT_EQ(info.advance, 0.0f);
    const float p = (float)font.impl().m_CharacterPadding;
    // This is an empty rectangle grown by the padding on each side. With a padding of 1 it runs
    // from -1, 1 with a width of 2 and a height of -2.
    EXPECT_EQ(info.vert, Rectf(-p, p, 2 * p, -2 * p));
    const TexelRect rect = TexelsOf(info, 256, 256);
    EXPECT_EQ(rect.width, 2 * font.impl().m_CharacterPadding);
    m_Device->device.ClearLog();
    // The empty record counts as cached, so a character that no face has isn't searched for and
    // uploaded again with each request.
    ASSERT_TRUE(Request(u"\uE000"));
    EXPECT_EQ(font.impl().m_CharacterRects.size(), 1u) << "not rasterised again";
    EXPECT_EQ(m_Device->device.CountCalls("UploadTextureSubData2D"), 0);
}

TEST_F(GlyphCache, CPUSideUpdatesApplyTheTextureOncePerRequest)
{
    GetGraphicsCaps().usesCPUTextureUpdates = true;
    DynamicFont& font = MakeFont(16);
    ASSERT_TRUE(Request(u"abcdef"));
    EXPECT_EQ(m_Device->device.CountCalls("UploadTextureSubData2D"), 0);
    // The six glyphs are written into the pixel data first, and the whole texture is then uploaded
    // once, instead of one partial upload for each glyph.
    EXPECT_EQ(m_Device->device.CountCalls("UploadTexture2D"), 1);
    EXPECT_EQ(font.impl().m_CharacterRects.size(), 6u);
}

TEST_F(GlyphCache, TagCharactersAreNeverRequested)
{
    DynamicFont& font = MakeFont(16);
    const std::u16string text = u"<b>x</b><quad size=20 x=0.5>y";
    dynamic_array<FormatChange> changes(kMemFont);
    ParseRichText(text.data(), (int)text.size(), changes);
    ASSERT_FALSE(changes.empty());
    // The format changes mark which characters are tag text. Without them the letters, digits and
    // brackets of the tags would be cached as glyphs too.
    ASSERT_TRUE(font.impl().CacheFontForText(text.data(), (int)text.size(), 0, 0, changes.data(), (int)changes.size(), 1.0f));
    std::set<std::pair<int, int>> keys;
    for (const CharacterInfo& info : font.impl().m_CharacterRects)
        keys.insert({info.index, info.style});
    // The x is inside the bold tag and so has style 1, while the y has style 0. Any letter of a
    // tag would appear as an extra pair.
    EXPECT_EQ(keys, (std::set<std::pair<int, int>>{{'x', 1}, {'y', 0}}));
}

// A request of cached glyphs hands each character its record (tags and control characters
// none); one that adds glyphs, after which the table may have moved, hands none.
TEST_F(GlyphCache, ARequestHandsOutRecordsOnlyWhenAllWereCached)
{
    DynamicFont& font = MakeFont(16);
    // The tags take indices 0 to 2 and 4 to 7, x is at 3 and the tab at 8. The y occurs twice, and
    // a space is included, which has a record although it has no ink.
    const std::u16string text = u"<b>x</b>\tyz y";
    dynamic_array<FormatChange> changes(kMemFont);
    ParseRichText(text.data(), (int)text.size(), changes);
    // The array starts out filled with a pointer that is not null and is never dereferenced, so a
    // null afterwards proves that the request wrote the entry.
    std::vector<const CharacterInfo*> records(text.size(), reinterpret_cast<const CharacterInfo*>(&font));
    auto request = [&]() {
        return font.impl().CacheFontForText(text.data(), (int)text.size(), 20, 0, changes.data(), (int)changes.size(),
                                            1.0f, records.data());
    };
    // The first request adds glyphs, which may move the table and leave earlier pointers dangling,
    // so it hands out nulls. The identical second one finds everything cached.
    ASSERT_TRUE(request());
    for (const CharacterInfo* record : records)
        EXPECT_EQ(record, nullptr) << "glyphs were added";

    ASSERT_TRUE(request());
    const size_t x = text.find(u'x'), tab = text.find(u'\t');
    for (size_t i = 0; i < text.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Everything before x and everything between x and the tab is tag text. The tab itself is
        // the control character without a record.
        const bool tag = i < x || (i > x && i < tab);
        if (tag || i == tab)
        {
            EXPECT_EQ(records[i], nullptr);
            continue;
        }
        const int style = i == x ? 1 : 0;
        // The record must be the very entry that a lookup with the same character, size, style and
        // scale returns, so pointers are compared and not contents. Both y characters therefore
        // share one.
        EXPECT_EQ(records[i], font.impl().FindCharacter(font.impl().GetCharacterIndex(text[i]), 20, style, 1.0f));
        EXPECT_NE(records[i], nullptr);
    }
}

TEST_F(GlyphCache, StaticFontsAndFontsWithoutATextureCacheNothing)
{
    DynamicFont& font = MakeFont(16);
    // With its texture reference cleared, a dynamic font has nowhere to put glyphs, so the request
    // fails without adding a record.
    font.font().m_Texture = PPtr<Texture>();
    EXPECT_FALSE(Request(u"a"));
    EXPECT_TRUE(font.impl().m_CharacterRects.empty());
    // The value 0 makes the font static. It has nothing to rasterise, so the request and the reset
    // both succeed although the texture is still missing.
    font.impl().m_ConvertCase = 0;
    EXPECT_TRUE(Request(u"a"));
    EXPECT_TRUE(font.impl().ResetCachedTexture());
}

}  // namespace font_glyph_cache_tests
