// The managed generator's population: result lists, best fit, overflow, bounds, the length
// limit, anchor placement, error words, the y-up flip, and the peer's reads.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Text/TextMeshGeneratorState.h"

namespace text_generator_populate_tests
{

using namespace TextRenderingPrivate;

namespace
{
    class TextPopulate : public ::testing::Test
    {
    protected:
        TextPopulate() : m_Peer(CreateTextGeneratorData()) {}
        ~TextPopulate() override { DisposeTextGeneratorData(m_Peer); }

        PopulateSettings Settings(const std::u16string& text)
        {
            m_Text = text;
            PopulateSettings s;
            s.text = m_Text.data();
            s.length = (int)m_Text.size();
            s.font = &m_Font.font();
            s.extents = Vector2f(1000.0f, 1000.0f);
            return s;
        }
        bool Populate(const PopulateSettings& s) { return PopulateTextGenerator(*m_Peer, s, m_Error); }

        texttest::FakeFont m_Font;
        TextGeneratorData* m_Peer;
        std::u16string m_Text;
        uint32_t m_Error = 0;
    };
}

TEST_F(TextPopulate, AnEmptyTextGivesOneEndPosition)
{
    ASSERT_TRUE(Populate(Settings(u"")));
    EXPECT_TRUE(m_Peer->populated);
    EXPECT_EQ(m_Peer->vertices.size(), 4u);
    EXPECT_EQ(GetTextGeneratorCharacterCount(*m_Peer), 1);
    EXPECT_EQ(GetTextGeneratorLineCount(*m_Peer), 1);
}

TEST_F(TextPopulate, BestFitSettlesOnTheLargestSizeThatFits)
{
    // One line is ascent + descent = round(0.8 s) + round(0.2 s) high: 23 at 23, 24 at 24.
    PopulateSettings s = Settings(u"A");
    s.extents = Vector2f(1000.0f, 23.4f);
    s.fontSize = 30;
    s.resizeTextForBestFit = true;
    s.resizeTextMinSize = 10;
    s.resizeTextMaxSize = 40;
    ASSERT_TRUE(Populate(s));
    ASSERT_EQ(m_Peer->lines.size(), 1u);
    EXPECT_EQ(m_Peer->lines[0].height, 27);  // int(12 x 23 / 10)
    EXPECT_EQ(m_Error, (uint32_t)kTextErrorSizeOnStaticFont);

    // Both overflows: no best fit, the asked size.
    s.horizontalOverflow = s.verticalOverflow = 1;
    ASSERT_TRUE(Populate(s));
    EXPECT_EQ(m_Peer->lines[0].height, 36);
}

TEST_F(TextPopulate, UpdateBoundsTakesTheTextsOwnHeightOnlyWithVerticalOverflow)
{
    PopulateSettings s = Settings(u"A\nA");
    s.extents = Vector2f(100.0f, 50.0f);
    s.scaleFactor = 2.0f;
    s.fontSize = 10;
    s.updateBounds = true;
    s.verticalOverflow = 1;
    ASSERT_TRUE(Populate(s));
    // Two lines at size 20: ascent 16, line spacing 24, descent 4.
    EXPECT_FLOAT_EQ(GetTextGeneratorRectExtents(*m_Peer).height, 16.0f + 24.0f + 4.0f);
    EXPECT_FLOAT_EQ(GetTextGeneratorRectExtents(*m_Peer).width, 200.0001f);
    s.verticalOverflow = 0;
    ASSERT_TRUE(Populate(s));
    EXPECT_FLOAT_EQ(GetTextGeneratorRectExtents(*m_Peer).height, 100.0001f);
}

TEST_F(TextPopulate, ATooLongTextLogsOncePerAttemptAndKeeps16382Characters)
{
    PopulateSettings s = Settings(std::u16string(20000, u'A'));
    s.horizontalOverflow = s.verticalOverflow = 1;
    serializetest::LogCapture log;
    ASSERT_TRUE(Populate(s));
    EXPECT_EQ(log.Count("String too long for TextMeshGenerator. Cutting off characters."), 1);
    EXPECT_EQ(m_Peer->characters.size(), 16383u);  // 16382 characters and the end
    EXPECT_EQ(m_Peer->vertices.size(), 4u * 16383u);

    log.Clear();
    s.horizontalOverflow = 0;
    s.extents = Vector2f(1000.0f, 1000.0f);
    s.resizeTextForBestFit = true;
    s.resizeTextMinSize = 8;
    s.resizeTextMaxSize = 12;
    s.fontSize = 10;
    ASSERT_TRUE(Populate(s));
    EXPECT_GT(log.Count("String too long for TextMeshGenerator. Cutting off characters."), 1);

    log.Clear();
    PopulateSettings fits = Settings(std::u16string(16382, u'A'));
    fits.horizontalOverflow = fits.verticalOverflow = 1;
    ASSERT_TRUE(Populate(fits));
    EXPECT_EQ(log.Count("String too long for TextMeshGenerator. Cutting off characters."), 0);
}

TEST_F(TextPopulate, LowerRightAnchorWithCentredPivotPutsTheCornerAt50Minus25)
{
    PopulateSettings s = Settings(u"AB");
    s.extents = Vector2f(100.0f, 50.0f);
    s.textAnchor = 8;
    s.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(Populate(s));
    // The end position stands at the right edge; the line's bottom is its top less 10.
    EXPECT_FLOAT_EQ(m_Peer->characters.back().cursorPosition.x, 50.0f);
    EXPECT_FLOAT_EQ(m_Peer->lines[0].topY - 10.0f, -25.0f);
    // y up: a glyph's top is above its bottom.
    EXPECT_GT(m_Peer->vertices[0].position.y, m_Peer->vertices[3].position.y);
    EXPECT_FLOAT_EQ(m_Peer->vertices[3].position.y, -23.0f);
}

TEST_F(TextPopulate, ErrorWordsForOverridesOnAStaticFontAndNoFont)
{
    PopulateSettings s = Settings(u"A");
    s.fontSize = 20;
    ASSERT_TRUE(Populate(s));
    EXPECT_EQ(m_Error, 1u);
    s.fontSize = 0;
    s.fontStyle = 1;
    ASSERT_TRUE(Populate(s));
    EXPECT_EQ(m_Error, 2u);
    const size_t vertices = m_Peer->vertices.size();

    s.font = nullptr;
    EXPECT_FALSE(Populate(s));
    EXPECT_EQ(m_Error, 4u);
    EXPECT_FALSE(m_Peer->populated);
    EXPECT_EQ(m_Peer->vertices.size(), vertices);
    EXPECT_EQ(GetTextGeneratorCharacterCount(*m_Peer), 0);
    EXPECT_EQ(GetTextGeneratorLineCount(*m_Peer), 0);
}

TEST_F(TextPopulate, TheVertexListIsCutToTheWrittenVertices)
{
    PopulateSettings s = Settings(u"A\nA\nA");
    s.extents = Vector2f(1000.0f, 15.0f);
    ASSERT_TRUE(Populate(s));
    EXPECT_EQ(m_Peer->vertices.size(), 12u);
    EXPECT_EQ(m_Peer->lines.size(), 1u);
    EXPECT_EQ(m_Peer->characters.size(), 2u);

    dynamic_array<UIVertex> vertices(kMemDynamicArray);
    dynamic_array<UICharInfo> characters(kMemDynamicArray);
    dynamic_array<UILineInfo> lines(kMemDynamicArray);
    CopyTextGeneratorVertices(*m_Peer, vertices);
    CopyTextGeneratorCharacters(*m_Peer, characters);
    CopyTextGeneratorLines(*m_Peer, lines);
    EXPECT_EQ(vertices.size(), 12u);
    EXPECT_FLOAT_EQ(vertices[1].position.x, m_Peer->vertices[1].position.x);
    EXPECT_EQ(characters.size(), 2u);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].topY, m_Peer->lines[0].topY);
}

// A best-fit size trial lays out for the fit alone: its answer must be the full layout's in
// every case where wrapping, breaking, tag sizes, quads or the height decide it, and it must
// leave the vertices as they were.
TEST_F(TextPopulate, AFitOnlyLayoutAnswersAsTheFullOneAndWritesNoVertex)
{
    struct Case
    {
        const char* text;
        float width, height;
        bool richText, alignByGeometry, outOfBounds;
        int alignment;
    };
    const Case cases[] = {
        {"AB VW AV BA WW AVA BBB", 40.0f, 40.0f, false, false, false, 0},
        {"AB VW AV BA WW AVA BBB", 40.0f, 40.0f, false, true, false, 1},
        {"AB VW AV BA WW AVA BBB", 40.0f, 40.0f, false, false, true, 2},
        {"WWWWWWWWWW AB", 30.0f, 200.0f, false, false, false, 0},  // a word broken inside
        {"A\tB\tV W\nAB\n\nVW", 35.0f, 45.0f, false, false, false, 0},
        {"A <size=20>BV</size> W <quad size=12 width=2 height=1>AB FA", 45.0f, 60.0f, true, false, false, 1},
        {"<b>AB</b> <color=red>VW</color> A<size=5>V</size>B", 30.0f, 30.0f, true, true, true, 0},
    };
    const UIVertex sentinel = UIVertex::Default();
    for (const Case& c : cases)
    {
        const std::u16string text = texttest::U16(c.text);
        int fits = 0, misses = 0;
        // The fake font's glyphs keep their widths at every size: the width varies too.
        for (int size = 4; size <= 30; ++size)
        {
            for (const float width : {c.width, 2.0f * c.width, 1000.0f})
            {
                SCOPED_TRACE(std::string(c.text) + " at size " + std::to_string(size) + ", width " + std::to_string(width));
                TextGenerationSettings settings;
                settings.text = text.data();
                settings.length = (int)text.size();
                settings.fontSize = size;
                settings.extents = Vector2f(width, c.height);
                settings.richText = c.richText;
                settings.alignByGeometry = c.alignByGeometry;
                settings.generateOutOfBounds = c.outOfBounds;
                settings.horizontalAlignment = c.alignment;
                settings.pixelSnapping = true;
                dynamic_array<UIVertex> full(kMemDynamicArray), fitOnly(kMemDynamicArray);
                full.resize(4 * text.size() + 4, sentinel);
                fitOnly.resize(4 * text.size() + 4, sentinel);
                int fullError = 0, fitError = 0;
                TextMeshGeneratorState fullLayout(settings, m_Font.impl(), full);
                fullLayout.Prepare();
                const bool fullFit = fullLayout.Generate(fullError);
                TextMeshGeneratorState fitLayout(settings, m_Font.impl(), fitOnly);
                fitLayout.Prepare();
                fitLayout.SetFitOnly(true);
                EXPECT_EQ(fitLayout.Generate(fitError), fullFit);
                EXPECT_EQ(fitError, fullError);
                for (const UIVertex& v : fitOnly)
                    ASSERT_EQ(memcmp(&v, &sentinel, sizeof(UIVertex)), 0);
                (fullFit ? fits : misses) += 1;
            }
        }
        // Each case crosses from fitting to not fitting within the sizes tried.
        EXPECT_GT(fits, 0) << c.text;
        EXPECT_GT(misses, 0) << c.text;
    }
}

namespace
{
    // The size-trial settings of a best-fit search (fontSize F, sizes by ratio), as the
    // population makes them.
    TextGenerationSettings TrialSettings(const std::u16string& text, int fontSize, int size, Vector2f extents,
                                         float lineSpacing, bool outOfBounds, bool richText)
    {
        TextGenerationSettings settings;
        settings.text = text.data();
        settings.length = (int)text.size();
        settings.fontSize = fontSize;
        settings.sizeRatio = (float)size / (float)fontSize;
        settings.extents = extents;
        settings.lineSpacing = lineSpacing;
        settings.richText = richText;
        settings.generateOutOfBounds = outOfBounds;
        settings.pixelSnapping = true;
        return settings;
    }

    struct FitCase
    {
        const char16_t* text;
        float width, height;
        float lineSpacing;
        bool outOfBounds, richText;
    };

    // Words, a word wider than the line, glyphs wider than it, tabs (one wider than the line), breaks, blank lines,
    // leading and trailing spaces, control characters, characters the font lacks, markup
    // characters that make no tag, and texts that only wrap or only break.
    const FitCase kFitCases[] = {
        {u"AB VW AV BA WW AVA BBB", 40.0f, 40.0f, 1.0f, false, false},
        {u"AB VW AV BA WW AVA BBB", 40.0f, 40.0f, 1.5f, true, false},
        {u"WWWWWWWWWW AB", 30.0f, 200.0f, 1.0f, false, false},
        {u"WW A WWW", 5.0f, 30.0f, 1.0f, false, false},
        {u"A\tB\tV W\nAB\n\nVW", 35.0f, 45.0f, 1.0f, false, false},
        {u"AB\nWWWW", 30.0f, 200.0f, 1.0f, true, false},  // a break, then a word too wide
        {u"\t\t\tA", 20.0f, 100.0f, 1.0f, false, false},
        {u"   AB  VW   ", 25.0f, 60.0f, 0.8f, false, false},
        {u"A\rB\x01V Z\u4E00 W", 30.0f, 50.0f, 1.0f, false, false},
        {u"a < b > c <nope AB", 40.0f, 80.0f, 1.0f, false, true},
        {u"\n\n\n", 100.0f, 30.0f, 1.0f, false, false},
        {u"", 10.0f, 5.0f, 1.0f, false, false},
        {u"Hello world, this wraps again and again", 0.0f, 20.0f, 1.0f, false, false},
    };

    // GenerateFit against the full layout of every size, width and height of the cases.
    void ExpectFitAnswersAsTheFullLayout(TextRendering::FontImpl& font)
    {
        const UIVertex sentinel = UIVertex::Default();
        int fits = 0, misses = 0;
        for (const FitCase& c : kFitCases)
        {
            const std::u16string text = c.text;
            TextFitGlyphs glyphs;
            ASSERT_TRUE(glyphs.Build(text.data(), (int)text.size(), c.richText, font));
            for (int size = 4; size <= 40; size += 3)
                for (const float width : {c.width, 2.0f * c.width, 1000.0f})
                    for (const float height : {c.height, 3.0f * c.height})
                    {
                        SCOPED_TRACE(std::to_string(&c - kFitCases) + " at size " + std::to_string(size) + ", " +
                                     std::to_string(width) + " x " + std::to_string(height));
                        const TextGenerationSettings settings =
                            TrialSettings(text, 24, size, Vector2f(width, height), c.lineSpacing, c.outOfBounds, c.richText);
                        dynamic_array<UIVertex> full(kMemDynamicArray), fitOnly(kMemDynamicArray);
                        full.resize(4 * text.size() + 4, sentinel);
                        fitOnly.resize(4 * text.size() + 4, sentinel);
                        TextMeshGeneratorState fullLayout(settings, font, full);
                        fullLayout.Prepare();
                        int error = 0;
                        const bool fullFit = fullLayout.Generate(error);
                        TextMeshGeneratorState fitLayout(settings, font, fitOnly);
                        EXPECT_EQ(fitLayout.GenerateFit(glyphs), fullFit);
                        EXPECT_EQ(fitLayout.GetTabWidth(), fullLayout.GetTabWidth());
                        for (const UIVertex& v : fitOnly)
                            ASSERT_EQ(memcmp(&v, &sentinel, sizeof(UIVertex)), 0);
                        (fullFit ? fits : misses) += 1;
                    }
        }
        // The cases cross from fitting to not fitting.
        EXPECT_GT(fits, 0);
        EXPECT_GT(misses, 0);
    }

    // The plain search: every size from min to max laid out whole; the largest that fits wins
    // (the smallest when none does). The cases are ones whose fit only ever stops once.
    int LargestFittingSize(TextRendering::FontImpl& font, const PopulateSettings& s)
    {
        const std::u16string text(s.text, (size_t)s.length);
        const Vector2f limits(s.extents.x + 0.0001f, s.extents.y + 0.0001f);
        int chosen = s.resizeTextMinSize;
        bool stopped = false;
        for (int size = s.resizeTextMinSize; size <= s.resizeTextMaxSize; ++size)
        {
            TextGenerationSettings settings = TrialSettings(text, size, size, limits, s.lineSpacing, s.generateOutOfBounds,
                                                            s.richText);
            dynamic_array<UIVertex> vertices(kMemDynamicArray);
            vertices.resize(4 * text.size() + 4, UIVertex::Default());
            TextMeshGeneratorState layout(settings, font, vertices);
            layout.Prepare();
            int error = 0;
            const bool fit = layout.Generate(error);
            EXPECT_FALSE(fit && stopped) << "the fit comes back at size " << size;
            if (fit && !stopped)
                chosen = size;
            stopped = stopped || !fit;
        }
        return chosen;
    }

    // A best fit against the plain search's size laid out as the only size allowed: the same
    // vertex positions and colours, characters and lines, bit for bit. (Texture places may
    // move: the plain search's every size can grow and rebuild a dynamic font's texture.)
    void ExpectBestFitAsThePlainSearch(TextRendering::Font& font, const std::u16string& text, Vector2f extents,
                                       int fontSize, bool richText)
    {
        SCOPED_TRACE(std::to_string(extents.x) + " x " + std::to_string(extents.y) + ", size " + std::to_string(fontSize));
        PopulateSettings s;
        s.text = text.data();
        s.length = (int)text.size();
        s.font = &font;
        s.fontSize = fontSize;
        s.richText = richText;
        s.extents = extents;
        s.textAnchor = 4;
        s.resizeTextForBestFit = true;
        s.resizeTextMinSize = 6;
        s.resizeTextMaxSize = 40;
        TextGeneratorData* fitted = CreateTextGeneratorData();
        TextGeneratorData* plain = CreateTextGeneratorData();
        uint32_t error = 0;
        ASSERT_TRUE(PopulateTextGenerator(*fitted, s, error));
        const int size = LargestFittingSize(font.GetImpl(), s);
        s.fontSize = s.resizeTextMinSize = s.resizeTextMaxSize = size;
        ASSERT_TRUE(PopulateTextGenerator(*plain, s, error));
        ASSERT_EQ(fitted->vertices.size(), plain->vertices.size());
        ASSERT_EQ(fitted->characters.size(), plain->characters.size());
        ASSERT_EQ(fitted->lines.size(), plain->lines.size());
        for (size_t k = 0; k < plain->vertices.size(); ++k)
        {
            EXPECT_EQ(memcmp(&fitted->vertices[k].position, &plain->vertices[k].position, sizeof(Vector3f)), 0) << k;
            EXPECT_EQ(memcmp(&fitted->vertices[k].color, &plain->vertices[k].color, sizeof(ColorRGBA32)), 0) << k;
        }
        EXPECT_EQ(memcmp(fitted->characters.data(), plain->characters.data(), sizeof(UICharInfo) * plain->characters.size()), 0);
        EXPECT_EQ(memcmp(fitted->lines.data(), plain->lines.data(), sizeof(UILineInfo) * plain->lines.size()), 0);
        DisposeTextGeneratorData(fitted);
        DisposeTextGeneratorData(plain);
    }
}

// The static font keeps its glyph widths at every size, so only the lines grow.
TEST_F(TextPopulate, AFitTrialAnswersAsTheFullLayoutOnAStaticFont)
{
    m_Font.impl().m_KerningValues.clear();
    ExpectFitAnswersAsTheFullLayout(m_Font.impl());
}

// An output without room for the end position: nothing is laid out, and that fits.
TEST_F(TextPopulate, AFitTrialWithoutRoomAnswersAsGenerate)
{
    m_Font.impl().m_KerningValues.clear();
    const std::u16string text = u"AB VW";
    TextFitGlyphs glyphs;
    ASSERT_TRUE(glyphs.Build(text.data(), (int)text.size(), false, m_Font.impl()));
    const TextGenerationSettings settings = TrialSettings(text, 10, 10, Vector2f(5.0f, 1.0f), 1.0f, false, false);
    dynamic_array<UIVertex> none(kMemDynamicArray), alsoNone(kMemDynamicArray);
    TextMeshGeneratorState full(settings, m_Font.impl(), none);
    full.Prepare();
    int error = 0;
    const bool fullFit = full.Generate(error);
    TextMeshGeneratorState fit(settings, m_Font.impl(), alsoNone);
    EXPECT_EQ(fit.GenerateFit(glyphs), fullFit);
    EXPECT_TRUE(fullFit);
}

TEST_F(TextPopulate, FitGlyphsRefuseTagsAndKerning)
{
    const std::u16string tagged = u"A <b>B</b>", plain = u"A <b B";
    TextFitGlyphs glyphs;
    EXPECT_FALSE(glyphs.Build(plain.data(), (int)plain.size(), false, m_Font.impl())) << "the fake font kerns A V";
    m_Font.impl().m_KerningValues.clear();
    EXPECT_FALSE(glyphs.Build(tagged.data(), (int)tagged.size(), true, m_Font.impl()));
    EXPECT_TRUE(glyphs.Build(tagged.data(), (int)tagged.size(), false, m_Font.impl()));
    ASSERT_TRUE(glyphs.Build(plain.data(), (int)plain.size(), true, m_Font.impl()));
    // Space, tab and line break first, then each character once, in order.
    EXPECT_EQ(std::u16string(glyphs.GetCodes(), (size_t)glyphs.GetCount()), u" \t\nA<bB");
    const uint16_t slots[] = {3, 0, 4, 5, 0, 6};
    for (int i = 0; i < (int)plain.size(); ++i)
        EXPECT_EQ(glyphs.GetSlots()[i], slots[i]) << i;
}

TEST_F(TextPopulate, BestFitChoosesAsThePlainSearchOnAStaticFont)
{
    m_Font.impl().m_KerningValues.clear();
    const std::u16string text = u"AB VW AV BA WW AVA BBB\nWAVE BAW AB";
    for (const Vector2f extents : {Vector2f(60.0f, 50.0f), Vector2f(200.0f, 30.0f), Vector2f(40.0f, 400.0f)})
        for (const int fontSize : {0, 7, 24, 60})
            ExpectBestFitAsThePlainSearch(m_Font.font(), text, extents, fontSize, false);
}

// The same over real glyphs, whose advances change with the size, on a font whose texture
// starts empty (every trial size's glyphs are added as the search goes) and then again with
// every glyph cached.
class TextPopulateDynamic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(texttest::kDejaVuSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        m_Fonts = std::make_unique<texttest::PrivateFonts>(std::vector<const char*>{texttest::kDejaVuSans});
        m_Device = std::make_unique<texttest::ScopedDevice>();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().usesCPUTextureUpdates = false;
        m_Font = NewFont();
    }
    void TearDown() override
    {
        m_Font.reset();
        m_Device.reset();
        m_Fonts.reset();
    }
    static std::unique_ptr<texttest::DynamicFont> NewFont()
    {
        auto font = std::make_unique<texttest::DynamicFont>(texttest::kDejaVuSans, 16, "DejaVu Sans");
        font->Awake();
        return font;
    }
    std::unique_ptr<texttest::PrivateFonts> m_Fonts;
    std::unique_ptr<texttest::ScopedDevice> m_Device;
    std::unique_ptr<texttest::DynamicFont> m_Font;
};

TEST_F(TextPopulateDynamic, AFitTrialAnswersAsTheFullLayout)
{
    ExpectFitAnswersAsTheFullLayout(m_Font->impl());
}

TEST_F(TextPopulateDynamic, BestFitChoosesAsThePlainSearch)
{
    const std::u16string text = u"The quick brown fox jumps over the lazy dog; 0123456789 \u00e9t\u00e9\tfin.\nAVA Wo";
    for (const Vector2f extents : {Vector2f(120.0f, 90.0f), Vector2f(400.0f, 40.0f), Vector2f(70.0f, 300.0f)})
        for (const int fontSize : {0, 14, 33})
        {
            // First on a fresh font, then with its glyphs cached and the text read as markup
            // (which holds no tag).
            m_Font = NewFont();
            for (const bool again : {false, true})
                ExpectBestFitAsThePlainSearch(m_Font->font(), text, extents, fontSize, again);
        }
}

// A trial on a font missing the glyphs requests them as Prepare does: the same records at the
// same places in the texture.
TEST_F(TextPopulateDynamic, AFitTrialAddsTheGlyphsPrepareWould)
{
    const std::u16string text = u"Glyphs at a size never asked before \u00c5\u00df";
    std::unique_ptr<texttest::DynamicFont> other = NewFont();
    const TextGenerationSettings settings = TrialSettings(text, 16, 27, Vector2f(100.0f, 100.0f), 1.0f, false, false);
    dynamic_array<UIVertex> a(kMemDynamicArray), b(kMemDynamicArray);
    a.resize(4 * text.size() + 4, UIVertex::Default());
    b.resize(4 * text.size() + 4, UIVertex::Default());
    TextFitGlyphs glyphs;
    ASSERT_TRUE(glyphs.Build(text.data(), (int)text.size(), false, m_Font->impl()));
    TextMeshGeneratorState fit(settings, m_Font->impl(), a);
    fit.GenerateFit(glyphs);
    TextMeshGeneratorState prepared(settings, other->impl(), b);
    prepared.Prepare();
    const auto& fitted = m_Font->impl().m_LookupTable;
    const auto& expected = other->impl().m_LookupTable;
    ASSERT_EQ(fitted.size(), expected.size());
    EXPECT_GT(fitted.size(), 20u);
    for (size_t k = 0; k < expected.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(fitted[k].index, expected[k].index);
        EXPECT_EQ(fitted[k].size, expected[k].size);
        EXPECT_EQ(memcmp(&fitted[k].uv, &expected[k].uv, sizeof(Rectf)), 0);
        EXPECT_EQ(fitted[k].advance, expected[k].advance);
    }
}

}  // namespace text_generator_populate_tests
