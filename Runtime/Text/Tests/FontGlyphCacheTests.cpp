// The dynamic glyph cache: the texture's start size and growth, packing, transposed glyphs,
// uploads, the size limit, and what a request rasterises, checked on the recording device
// and against FreeType's own bitmaps.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

using namespace TextRendering;
using texttest::DynamicFont;
using texttest::PrivateFonts;

namespace
{
    int s_Flushes = 0;
    int s_Regenerations = 0;
    void CountFlush() { ++s_Flushes; }
    void CountRegeneration() { ++s_Regenerations; }

    class GlyphCache : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!std::filesystem::exists(texttest::kDejaVuSans) || !std::filesystem::exists(texttest::kMicroHei))
                GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-microhei is not installed";
            m_Fonts = std::make_unique<PrivateFonts>(std::vector<const char*>{texttest::kDejaVuSans, texttest::kMicroHei});
            m_Device = std::make_unique<texttest::ScopedDevice>();
            GetGraphicsCaps().maxTextureSize = 8192;
            GetGraphicsCaps().usesCPUTextureUpdates = false;
            m_Time = CreateTestObject<TimeManager>();
            m_Time->Reset();
            m_Time->ResetClocks(true);
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, m_Time);
            s_Flushes = s_Regenerations = 0;
            SetFontChangeHooks(FontChangeHooks{&CountFlush, &CountRegeneration});
        }
        void TearDown() override
        {
            SetFontChangeHooks(FontChangeHooks{nullptr, nullptr});
            if (m_Time != nullptr)
            {
                SetGameManager(kTimeManagerSlot, m_PreviousTime);
                DeleteObjectInternal(m_Time);
            }
            m_Font.reset();
            m_Device.reset();
            m_Fonts.reset();
        }
        DynamicFont& MakeFont(int size = 16)
        {
            m_Font = std::make_unique<DynamicFont>(texttest::kDejaVuSans, size, "Arial");
            m_Font->Awake();
            m_Device->device.ClearLog();
            s_Flushes = s_Regenerations = 0;
            return *m_Font;
        }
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
    EXPECT_EQ(font.impl().m_BlockSize, 128);
    EXPECT_EQ(font.texture().GetDataWidth(), 256);
    EXPECT_EQ(font.texture().GetTextureFormat(), kTexFormatAlpha8);
}

TEST_F(GlyphCache, ManyCharactersGrowTheTextureOneSideAtATime)
{
    DynamicFont& font = MakeFont(16);
    std::vector<std::pair<int, int>> sizes = {{256, 256}};
    int requests = 0, first = 0x4E00;
    while (font.impl().m_TextureWidth < 512 && requests < 40)
    {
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
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{256, 256}, {256, 512}, {512, 512}}));
    EXPECT_EQ(s_Regenerations, s_Flushes);
    // Every character asked for in this frame is still there.
    int flags = 0;
    for (int c = 0x4E00; c < first; ++c)
        EXPECT_GT(font.impl().GetCharacterAdvance(c, 0, 0, flags, 1.0f), 0.0f) << std::hex << c;
}

TEST_F(GlyphCache, ARebuildKeepsTheRequestAndTheFramesGlyphs)
{
    DynamicFont& font = MakeFont(16);
    ASSERT_TRUE(Request(Cjk(0x5000, 60)));  // an earlier frame
    NextFrame();
    ASSERT_TRUE(Request(Cjk(0x5100, 60)));  // this frame
    const int flushes = s_Flushes;
    int added = 0;
    for (int first = 0x5200; s_Flushes == flushes && added < 2000; first += 20, added += 20)
        ASSERT_TRUE(Request(Cjk(first, 20)));
    ASSERT_GT(s_Flushes, flushes) << "the texture was rebuilt";
    int flags = 0;
    EXPECT_EQ(font.impl().GetCharacterAdvance(0x5000, 0, 0, flags, 1.0f), 0.0f) << "an earlier frame's glyph went";
    EXPECT_GT(font.impl().GetCharacterAdvance(0x5100, 0, 0, flags, 1.0f), 0.0f) << "this frame's glyph stayed";
    EXPECT_GT(font.impl().GetCharacterAdvance(0x5200 + added - 1, 0, 0, flags, 1.0f), 0.0f);
}

TEST_F(GlyphCache, AWideGlyphIsStoredTransposed)
{
    GetGraphicsCaps().usesCPUTextureUpdates = true;
    DynamicFont& font = MakeFont(32);
    ASSERT_TRUE(Request(u"\u2014"));
    ASSERT_EQ(font.impl().m_CharacterRects.size(), 1u);
    const CharacterInfo& dash = font.impl().m_CharacterRects[0];
    EXPECT_TRUE(dash.flipped);

    // FreeType's own bitmap of the dash, transposed across the anti-diagonal.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, texttest::kDejaVuSans, 0, &face), 0);
    FT_Set_Char_Size(face, 0, 32 * 64, 72, 72);
    ASSERT_EQ(FT_Load_Char(face, 0x2014, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int w = (int)bitmap.width, h = (int)bitmap.rows;
    ASSERT_LT(h, w);
    const int p = font.impl().m_CharacterPadding;
    const TexelRect rect = TexelsOf(dash, 256, 256);
    EXPECT_EQ(rect.width, h + 2 * p);
    EXPECT_EQ(rect.height, w + 2 * p);
    SharedTextureData* data = font.texture().GetPixelData();
    ASSERT_NE(data, nullptr);
    const uint8_t* texels = data->GetImageData(0);
    int mismatches = 0;
    for (int r = 0; r < h; ++r)
        for (int k = 0; k < w; ++k)
        {
            const int row = rect.y + p + (w - 1 - k), column = rect.x + p + (h - 1 - r);
            mismatches += texels[row * 256 + column] != bitmap.buffer[r * bitmap.pitch + k];
        }
    EXPECT_EQ(mismatches, 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(GlyphCache, GlyphsUploadAsAlphaAtTheirPackedPositionPlusPadding)
{
    DynamicFont& font = MakeFont(16);
    ASSERT_TRUE(Request(u"AB"));
    std::vector<std::string> uploads;
    for (const std::string& line : m_Device->device.GetLog())
        if (line.rfind("UploadTextureSubData2D(", 0) == 0)
            uploads.push_back(line);
    ASSERT_EQ(uploads.size(), 2u);
    const int p = font.impl().m_CharacterPadding;
    for (size_t i = 0; i < 2; ++i)
    {
        const CharacterInfo& info = font.impl().m_CharacterRects[i];
        const TexelRect rect = TexelsOf(info, 256, 256);
        const std::string position = ", 0, " + std::to_string(rect.x + p) + ", " + std::to_string(rect.y + p) + ", " +
                                     std::to_string(rect.width - 2 * p) + ", " + std::to_string(rect.height - 2 * p) + ", " +
                                     std::to_string(kTexFormatAlpha8) + ", ";
        EXPECT_NE(uploads[i].find(position), std::string::npos) << uploads[i] << " wanted " << position;
    }
}

TEST_F(GlyphCache, PackedRectanglesNeverOverlap)
{
    DynamicFont& font = MakeFont(16);
    font.impl().m_TextureWidth = font.impl().m_TextureHeight = 1024;
    ASSERT_TRUE(font.impl().ResetCachedTexture());
    std::mt19937 random(104);
    std::uniform_int_distribution<int> sizes(6, 60), characters(0x4E00, 0x9FA0);
    for (int i = 0; i < 300; ++i)
    {
        const std::u16string one(1, (char16_t)characters(random));
        ASSERT_TRUE(Request(one, sizes(random)));
    }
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
            const bool overlap = rects[a].x < rects[b].x + rects[b].width && rects[b].x < rects[a].x + rects[a].width &&
                                 rects[a].y < rects[b].y + rects[b].height && rects[b].y < rects[a].y + rects[a].height;
            EXPECT_FALSE(overlap) << a << " and " << b;
        }
    }
}

TEST_F(GlyphCache, AtTheLimitTheRequestFailsAndTheFittedGlyphsStay)
{
    GetGraphicsCaps().maxTextureSize = 256;
    DynamicFont& font = MakeFont(16);
    serializetest::LogCapture log;
    EXPECT_FALSE(Request(Cjk(0x6000, 400)));
    EXPECT_EQ(log.Count("Failed to update dynamic font (TestFont) texture; all the needed characters do not fit onto a "
                        "single texture (max size 256). Try using less text or a smaller font size."),
              1);
    EXPECT_EQ(font.impl().m_TextureWidth, 256);
    EXPECT_EQ(font.impl().m_TextureHeight, 256);
    EXPECT_GT(font.impl().m_CharacterRects.size(), 50u);
    int flags = 0;
    EXPECT_GT(font.impl().GetCharacterAdvance(0x6000, 0, 0, flags, 1.0f), 0.0f);
}

TEST_F(GlyphCache, ARequestOfCachedCharactersOnlyRefreshesTheirFrame)
{
    DynamicFont& font = MakeFont(16);
    ASSERT_TRUE(Request(u"Hello"));
    NextFrame();
    NextFrame();
    m_Device->device.ClearLog();
    s_Flushes = 0;
    ASSERT_TRUE(Request(u"olleH"));
    EXPECT_EQ(m_Device->device.CountCalls("UploadTextureSubData2D"), 0);
    EXPECT_EQ(s_Flushes, 0);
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
    EXPECT_EQ(info.vert, Rectf(-p, p, 2 * p, -2 * p));
    const TexelRect rect = TexelsOf(info, 256, 256);
    EXPECT_EQ(rect.width, 2 * font.impl().m_CharacterPadding);
    m_Device->device.ClearLog();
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
    ASSERT_TRUE(font.impl().CacheFontForText(text.data(), (int)text.size(), 0, 0, changes.data(), (int)changes.size(), 1.0f));
    std::set<std::pair<int, int>> keys;
    for (const CharacterInfo& info : font.impl().m_CharacterRects)
        keys.insert({info.index, info.style});
    EXPECT_EQ(keys, (std::set<std::pair<int, int>>{{'x', 1}, {'y', 0}}));
}

TEST_F(GlyphCache, StaticFontsAndFontsWithoutATextureCacheNothing)
{
    DynamicFont& font = MakeFont(16);
    font.font().m_Texture = PPtr<Texture>();
    EXPECT_FALSE(Request(u"a"));
    EXPECT_TRUE(font.impl().m_CharacterRects.empty());
    font.impl().m_ConvertCase = 0;
    EXPECT_TRUE(Request(u"a"));
    EXPECT_TRUE(font.impl().ResetCachedTexture());
}
