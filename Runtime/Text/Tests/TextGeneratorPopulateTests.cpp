// The managed generator's population: result lists, best fit, overflow, bounds, the length
// limit, anchor placement, error words, the y-up flip, and the peer's reads.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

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

}  // namespace text_generator_populate_tests
