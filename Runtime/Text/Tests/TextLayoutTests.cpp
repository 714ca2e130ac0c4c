// The generator state's layout over a font of fixed metrics: wrapping, tabs, spaces, line
// heights, kerning, alignment, the height limit, the per-position vertices, rich-text
// colours, quads and sizes, flipped glyphs and the padding-0 growth.
#include <gtest/gtest.h>

#include <float.h>

#include <memory>
#include <string>

#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Text/TextMeshGeneratorState.h"

namespace text_layout_tests
{

using TextRenderingPrivate::TextGenerationSettings;
using TextRenderingPrivate::TextMeshGeneratorState;

namespace
{
    // One prepared and generated layout of a text.
    struct Layout
    {
        // The settings are taken by value because their text pointer is redirected to this
        // object's own copy of the text. The state is also handed the vertices member, so both
        // must stay where they are while the state is in use.
        Layout(TextRendering::FontImpl& font, const std::u16string& text, TextGenerationSettings settings)
            : source(text), vertices(kMemDynamicArray)
        {
            // Four vertices for each character and four for the end position: "AB AB" needs 4 x 5
            // + 4 = 24.
            vertices.resize(4 * text.size() + 4, UIVertex::Default());
            settings.text = source.data();
            settings.length = (int)source.size();
            state = std::make_unique<TextMeshGeneratorState>(settings, font, vertices);
            state->Prepare();
            fit = state->Generate(errorWord);
        }
        // Vertex 4 x position + corner, with corners running top left, top right, bottom right,
        // bottom left. Layout y grows downwards, so corner 3 has a larger y than corner 0.
        const Vector3f& Position(int vertex) const { return vertices[vertex].position; }
        int LineCount() const { return (int)state->GetLines().size(); }

        std::u16string source;
        dynamic_array<UIVertex> vertices;
        // Declared after the text and the vertices, so it is destroyed before the storage it was
        // given.
        std::unique_ptr<TextMeshGeneratorState> state;
        int errorWord = 0;
        bool fit = false;
    };

    // A width of 0 sets no wrapping limit, and a height of 1000 is far more than these short texts
    // need, so a test meets the height limit only when it lowers it.
    TextGenerationSettings Settings(float maxWidth = 0.0f, int alignment = 0)
    {
        TextGenerationSettings s;
        s.extents = Vector2f(maxWidth, 1000.0f);
        s.horizontalAlignment = alignment;
        return s;
    }

    // GoogleTest makes a new fixture for each test, so a test may change the font's metrics or
    // padding without touching the others.
    class TextLayout : public ::testing::Test
    {
    protected:
        // The returned temporary is built directly in the caller's variable, so the state's
        // references into the layout stay valid.
        Layout Run(const char* text, const TextGenerationSettings& settings) { return Layout(m_Font.impl(), texttest::U16(text), settings); }
        texttest::FakeFont m_Font;
    };
}

TEST_F(TextLayout, TwoWordsWrapAtTheSpaceAndTheFirstLineAlignsByItsWord)
{
    // The pen reaches 12 after AB and 15 after the space. The next A would end at 21, past 14, so
    // the line breaks after the space and the second starts at index 3.
    const Layout left = Run("AB AB", Settings(14.0f));
    EXPECT_TRUE(left.fit);
    ASSERT_EQ(left.LineCount(), 2);
    EXPECT_EQ(left.state->GetLines()[1].startCharIndex, 3);
    // The second word starts the next line at x 0, its top at the second baseline (20) - 8.
    EXPECT_FLOAT_EQ(left.Position(12).x, 0.0f);
    EXPECT_FLOAT_EQ(left.Position(12).y, 12.0f);
    EXPECT_FLOAT_EQ(left.state->GetCursorPositions()[3].x, 0.0f);
    // B keeps its bearing of 1 after the 6 of A.
    EXPECT_FLOAT_EQ(left.Position(16).x, 7.0f);

    // Right aligned: the first line's right edge is B's advance end (12), not the space's (15).
    const Layout right = Run("AB AB", Settings(14.0f, 2));
    EXPECT_FLOAT_EQ(right.Position(0).x, -12.0f);
    EXPECT_FLOAT_EQ(right.Position(12).x, -12.0f);
}

TEST_F(TextLayout, ACharacterWiderThanTheLimitAtALineStartGivesAnEmptyLineBeforeIt)
{
    // W advances 10 against a limit of 8 and there is no earlier space to break at. The line is
    // ended with nothing on it and W goes on the next, so both lines start at index 0, and a break
    // forced this way counts as not fitting.
    const Layout layout = Run("W", Settings(8.0f));
    EXPECT_FALSE(layout.fit);
    ASSERT_EQ(layout.LineCount(), 2);
    EXPECT_EQ(layout.state->GetLines()[0].startCharIndex, 0);
    EXPECT_EQ(layout.state->GetLines()[1].startCharIndex, 0);
    // W sits on the second baseline (8 + 12).
    EXPECT_FLOAT_EQ(layout.Position(0).y, 12.0f);
    EXPECT_FLOAT_EQ(layout.Position(3).y, 20.0f);
}

TEST_F(TextLayout, TabsStopAtTheNextMultipleOfTheTabWidth)
{
    struct Case
    {
        const char* text;
        int tabPosition;
        float stop;
    } cases[] = {
        {"\tA", 0, 12.0f},      // tab size 4 x space advance 3; from pen 0 to one tab width
        {"AA\t", 2, 24.0f},     // from 12
        {"AAAA\t", 4, 36.0f},   // from exactly two tab widths to three
    };
    for (const Case& c : cases)
    {
        const Layout layout = Run(c.text, Settings());
        EXPECT_FLOAT_EQ(layout.state->GetTabWidth(), 12.0f);
        const auto& cursors = layout.state->GetCursorPositions();
        // The tab's width is whatever is left to the next stop, so its cursor plus its width must
        // equal the cursor of the following position. A pen already on a stop moves a whole tab
        // width: four A's end at 24 and the tab goes to 36.
        EXPECT_FLOAT_EQ(cursors[c.tabPosition].x + layout.state->GetCharacterWidths()[c.tabPosition], c.stop) << c.text;
        EXPECT_FLOAT_EQ(cursors[c.tabPosition + 1].x, c.stop) << c.text;
    }

    // A space without an advance counts as 4.
    texttest::FakeFont noSpace(false);
    // The fallback is still multiplied by the tab size: 1 x 4 = 4 here, and 4 x 4 = 16 with the
    // default settings.
    TextGenerationSettings one = Settings();
    one.tabSize = 1;
    EXPECT_FLOAT_EQ(Layout(noSpace.impl(), texttest::U16("\t"), one).state->GetTabWidth(), 4.0f);
    EXPECT_FLOAT_EQ(Layout(noSpace.impl(), texttest::U16("\t"), Settings()).state->GetTabWidth(), 16.0f);
}

TEST_F(TextLayout, TrailingSpacesPassTheLimitWithoutWrapping)
{
    // AB ends at 12 and four spaces of 3 take the pen to 24, well past 14. Cursor 6 is the end
    // position, after the six characters.
    const Layout layout = Run("AB    ", Settings(14.0f));
    EXPECT_TRUE(layout.fit);
    EXPECT_EQ(layout.LineCount(), 1);
    EXPECT_FLOAT_EQ(layout.state->GetCursorPositions()[6].x, 24.0f);
}

TEST_F(TextLayout, LinesSitAtAscentThenLineSpacingAndTheSettingMultipliesOnlyLaterGaps)
{
    const Layout single = Run("A\nA\nA", Settings());
    ASSERT_EQ(single.LineCount(), 3);
    // Tops are baseline - ascent: baselines 8, 20, 32.
    EXPECT_FLOAT_EQ(single.Position(0).y, 0.0f);
    EXPECT_FLOAT_EQ(single.Position(8).y, 12.0f);
    EXPECT_FLOAT_EQ(single.Position(16).y, 24.0f);
    EXPECT_FLOAT_EQ(single.state->GetLines()[2].topY, 24.0f);
    // The height is the whole line spacing of 12. The leading is what remains of it after ascent
    // and descent: 12 - (8 + 2) = 2.
    EXPECT_EQ(single.state->GetLines()[0].height, 12);
    EXPECT_FLOAT_EQ(single.state->GetLines()[0].leading, 2.0f);

    // A factor of 2 makes each gap 24 while the first baseline stays at 8, so the baselines are 8,
    // 32 and 56 and the tops 0, 24 and 48.
    TextGenerationSettings doubled = Settings();
    doubled.lineSpacing = 2.0f;
    const Layout spaced = Run("A\nA\nA", doubled);
    EXPECT_FLOAT_EQ(spaced.Position(0).y, 0.0f);
    EXPECT_FLOAT_EQ(spaced.Position(8).y, 24.0f);
    EXPECT_FLOAT_EQ(spaced.Position(16).y, 48.0f);
}

TEST_F(TextLayout, KerningAppliesAcrossSpacesAndBreaksAndAQuadResetsIt)
{
    // V's rectangle starts at the pen, so its left vertex shows the kerning directly: 6 - 1 = 5
    // beside A, 6 + 3 - 1 = 8 after a space, and 0 - 1 = -1 at the start of a new line.
    TextGenerationSettings rich = Settings();
    rich.richText = true;
    struct Case
    {
        const char* text;
        // Tag characters hold positions too: the quad tag is 31 characters long, so the V after A
        // and the tag is at 1 + 31 = 32.
        int vPosition;
        float x;
    } cases[] = {
        {"AV", 1, 5.0f},
        {"A V", 2, 8.0f},
        {"A\nV", 2, -1.0f},
        {"A<quad size=10 width=1 height=1>V", 32, 16.0f},  // 6 + the quad's 10, no kerning
    };
    for (const Case& c : cases)
    {
        const Layout layout = Run(c.text, rich);
        EXPECT_FLOAT_EQ(layout.Position(4 * c.vPosition).x, c.x) << c.text;
    }
}

TEST_F(TextLayout, AFinalLineBreakAddsALine)
{
    EXPECT_EQ(Run("A", Settings()).LineCount(), 1);
    EXPECT_EQ(Run("A\n", Settings()).LineCount(), 2);
}

TEST_F(TextLayout, AlignmentOffsetsEachLine)
{
    // Lines are aligned about x 0, not inside a box. AB is 12 wide, so it starts at 0, at -6 when
    // centred and at -12 when right aligned; GetAlignmentOffset is what accounts for the box.
    EXPECT_FLOAT_EQ(Run("AB", Settings(0, 0)).Position(0).x, 0.0f);
    EXPECT_FLOAT_EQ(Run("AB", Settings(0, 1)).Position(0).x, -6.0f);
    EXPECT_FLOAT_EQ(Run("AB", Settings(0, 2)).Position(0).x, -12.0f);
    EXPECT_FLOAT_EQ(Run("AB", Settings(0, 7)).Position(0).x, 0.0f);  // not aligned
    // By geometry the right edge is B's quad (6 + 1 + 4 = 11), not its advance.
    TextGenerationSettings geometry = Settings(0, 2);
    geometry.alignByGeometry = true;
    const Layout byGeometry = Run("AB", geometry);
    EXPECT_FLOAT_EQ(byGeometry.Position(0).x, -11.0f);
    // Vertex 5 is B's top right corner: with the line moved by -11, B's visible edge lands exactly
    // on 0.
    EXPECT_FLOAT_EQ(byGeometry.Position(5).x, 0.0f);

    // The bounds follow the aligned line and its advances: 12 wide from -6 or -12. One line is 10
    // high, ascent 8 plus descent 2.
    const Rectf centred = Run("AB", Settings(0, 1)).state->GetTextBounds();
    EXPECT_FLOAT_EQ(centred.x, -6.0f);
    EXPECT_FLOAT_EQ(centred.width, 12.0f);
    const Rectf righted = Run("AB", Settings(0, 2)).state->GetTextBounds();
    EXPECT_FLOAT_EQ(righted.x, -12.0f);
    EXPECT_FLOAT_EQ(righted.y, 0.0f);
    EXPECT_FLOAT_EQ(righted.height, 10.0f);
}

TEST_F(TextLayout, ALineBelowTheMaximumHeightIsDroppedUnlessGeneratedOutOfBounds)
{
    // The first line ends at 10 and fits in 15. The second would run from 12 to 22, so it is
    // dropped and its start is not recorded: only A and the break keep cursors.
    TextGenerationSettings low = Settings();
    low.extents.y = 15.0f;
    const Layout dropped = Run("A\nA", low);
    EXPECT_FALSE(dropped.fit);
    EXPECT_EQ(dropped.LineCount(), 1);
    EXPECT_EQ(dropped.state->GetWrittenVertexCount(), 12u);  // the dropped line's first quad ends the list
    EXPECT_EQ(dropped.state->GetCursorPositions().size(), 2u);

    // Keeping the line does not make the text fit: the result is still false, but all three
    // characters and the end position are written, 4 x 4 = 16 vertices.
    low.generateOutOfBounds = true;
    const Layout kept = Run("A\nA", low);
    EXPECT_FALSE(kept.fit);
    EXPECT_EQ(kept.LineCount(), 2);
    EXPECT_EQ(kept.state->GetWrittenVertexCount(), 16u);
}

TEST_F(TextLayout, EveryPositionOwnsItsFourVerticesHiddenTagsAndTheEndIncluded)
{
    TextGenerationSettings rich = Settings();
    rich.richText = true;
    const Layout layout = Run("<b>A</b>", rich);
    // The eight characters of the markup and the end position make 9 x 4 = 36 vertices. Only A is
    // drawn, so there are just six indices.
    EXPECT_EQ(layout.state->GetWrittenVertexCount(), 36u);
    const dynamic_array<uint16_t>& indices = layout.state->GetIndices(0);
    ASSERT_EQ(indices.size(), 6u);
    // A is at position 3 and owns vertices 12 to 15. Its two triangles take corners 1, 2, 0 and 2,
    // 3, 0.
    const uint16_t expected[6] = {13, 14, 12, 14, 15, 12};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(indices[k], expected[k]);
    // The tag positions are flat quads at the pen, with no width.
    EXPECT_FLOAT_EQ(layout.Position(0).x, layout.Position(1).x);
    EXPECT_FLOAT_EQ(layout.state->GetCharacterWidths()[0], 0.0f);
    EXPECT_FLOAT_EQ(layout.Position(4 * 3 + 1).x, 5.0f);
}

TEST_F(TextLayout, AColourTagColoursOnlyItsCharacters)
{
    TextGenerationSettings rich = Settings();
    rich.richText = true;
    rich.color = ColorRGBA32(10, 20, 30, 255);
    const Layout layout = Run("<color=red>A</color>B", rich);
    // The opening tag is 11 characters, so A is position 11 and starts at vertex 44. The closing
    // tag's 8 put B at position 20, vertex 80, where the colour from the settings must be back.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(layout.vertices[44 + k].color.AsUInt32(), ColorRGBA32(255, 0, 0, 255).AsUInt32());
        EXPECT_EQ(layout.vertices[80 + k].color.AsUInt32(), ColorRGBA32(10, 20, 30, 255).AsUInt32());
    }
    EXPECT_FLOAT_EQ(layout.state->GetCursorPositions()[20].x, 6.0f);  // the tags took no advance
}

TEST_F(TextLayout, AQuadIsOneImageQuadInItsSubMeshMovingThePen)
{
    TextGenerationSettings rich = Settings();
    rich.richText = true;
    const Layout layout = Run("<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>A", rich);
    // Material 1 needs a second sub-mesh, while the plain A stays in sub-mesh 0. Indices 1 and 0
    // show that the image uses the four vertices of the tag's first character.
    EXPECT_EQ(layout.state->GetMaterialCount(), 2);
    EXPECT_TRUE(layout.state->GetIndices(0).size() == 6u);  // A
    const dynamic_array<uint16_t>& quad = layout.state->GetIndices(1);
    ASSERT_EQ(quad.size(), 6u);
    EXPECT_EQ(quad[0], 1);
    EXPECT_EQ(quad[2], 0);
    EXPECT_FLOAT_EQ(layout.Position(1).x - layout.Position(0).x, 20.0f);
    EXPECT_FLOAT_EQ(layout.Position(3).y - layout.Position(0).y, 20.0f);
    // The tag's x, y, width and height choose the part of the image, from (0.5, 0) to (1, 0.5),
    // with v upwards. The top left vertex therefore has v 0.5 and the bottom right one v 0.
    EXPECT_FLOAT_EQ(layout.vertices[0].uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(layout.vertices[0].uv0.y, 0.5f);
    EXPECT_FLOAT_EQ(layout.vertices[2].uv0.x, 1.0f);
    EXPECT_FLOAT_EQ(layout.vertices[2].uv0.y, 0.0f);
    const int a = (int)layout.source.size() - 1;
    EXPECT_FLOAT_EQ(layout.state->GetCursorPositions()[a].x, 20.0f);
}

TEST_F(TextLayout, SizeTagsScaleAndZeroTakesThePixelSize)
{
    TextGenerationSettings rich = Settings();
    rich.richText = true;
    rich.scaleFactor = 2.0f;
    // The font's own size 10 times the scale factor 2 gives 20. An explicit size is scaled in the
    // same way, 5 x 2 = 10.
    const Layout zero = Run("<size=0>A</size>", rich);
    ASSERT_FALSE(zero.state->GetFormatChanges().empty());
    EXPECT_EQ(zero.state->GetFormatChanges()[0].size, 20);
    const Layout five = Run("<size=5>A</size>", rich);
    EXPECT_EQ(five.state->GetFormatChanges()[0].size, 10);
}

TEST_F(TextLayout, MaterialIndicesOutsideTheListsWarnAndGoToSubMeshZero)
{
    TextGenerationSettings rich = Settings();
    rich.richText = true;
    for (const char* text : {"<material=9>A</material>", "<material=-1>A</material>"})
    {
        // The capture starts before the layout, since the warning is logged while it runs, and is
        // new for each text, so each count stands alone.
        serializetest::LogCapture log;
        const Layout layout = Run(text, rich);
        EXPECT_EQ(log.Count("Only 8 materials are allowed per TextMesh."), 1) << text;
        EXPECT_EQ(layout.state->GetMaterialCount(), 1) << text;
        EXPECT_EQ(layout.state->GetIndices(0).size(), 6u) << text;
    }
}

TEST_F(TextLayout, AFlippedGlyphSwapsItsFirstAndThirdUvCorners)
{
    // F has the same rectangle, advance and uv as A, so any difference comes from the flag. The uv
    // area runs from (0.1, 0.2) to (0.4, 0.6): corners 0 and 2 trade places, while corner 1 keeps
    // its value.
    const Layout plain = Run("A", Settings());
    const Layout flipped = Run("F", Settings());
    EXPECT_FLOAT_EQ(plain.vertices[0].uv0.x, 0.1f);
    EXPECT_FLOAT_EQ(plain.vertices[0].uv0.y, 0.6f);
    EXPECT_FLOAT_EQ(flipped.vertices[0].uv0.x, 0.4f);
    EXPECT_FLOAT_EQ(flipped.vertices[0].uv0.y, 0.2f);
    EXPECT_FLOAT_EQ(flipped.vertices[2].uv0.x, 0.1f);
    EXPECT_FLOAT_EQ(flipped.vertices[2].uv0.y, 0.6f);
    EXPECT_FLOAT_EQ(flipped.vertices[1].uv0.x, plain.vertices[1].uv0.x);
}

TEST_F(TextLayout, APaddingZeroFontGrowsQuadAndUvByHalfAPixelAndTexel)
{
    texttest::Scoped<Texture2D> texture;
    // The sides differ so that swapping width and height would show: half a texel is 0.5 / 64
    // across and 0.5 / 32 up.
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatAlpha8, 0, 1, -1, 0));
    m_Font.font().m_Texture = PPtr<Texture>(texture.get());
    m_Font.impl().m_CharacterPadding = 0;
    const Layout grown = Run("A", Settings());
    EXPECT_FLOAT_EQ(grown.Position(0).x, -0.5f);
    EXPECT_FLOAT_EQ(grown.Position(1).x, 5.5f);
    EXPECT_FLOAT_EQ(grown.Position(0).y, 8.0f - 8.0f - 0.5f);
    EXPECT_FLOAT_EQ(grown.Position(3).y, 8.5f);
    EXPECT_FLOAT_EQ(grown.vertices[3].uv0.x, 0.1f - 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(grown.vertices[1].uv0.x, 0.4f + 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(grown.vertices[3].uv0.y, 0.2f - 0.5f / 32.0f);
    // The font belongs to the fixture and outlives the local texture, so the reference is cleared
    // before the texture goes.
    m_Font.font().m_Texture = PPtr<Texture>();
}

TEST_F(TextLayout, AlignmentOffsetPlacesBoundsByAnchorAndPivot)
{
    const Rectf bounds(-12.0f, 0.0f, 12.0f, 10.0f);
    const Vector2f extents(100.0f, 50.0f);
    const Vector2f centre(0.5f, 0.5f);
    // Anchors count row by row, so 8 is row 2, column 2. The x is 100 for the right edge less 50
    // for the pivot; the bounds' width plays no part, because right-aligned lines already end at
    // 0.
    const Vector2f lowerRight = TextMeshGeneratorState::GetAlignmentOffset(extents, bounds, 8, centre, true);
    EXPECT_FLOAT_EQ(lowerRight.x, 50.0f);
    EXPECT_FLOAT_EQ(lowerRight.y, 50.0f - 10.0f - 25.0f);
    // The pivot's y counts upwards, so (0, 1) is the top left corner and adds no shift. Anchor 4
    // then gives half the width, 50, and half the spare height, (50 - 10) / 2 = 20.
    const Vector2f upperLeft = TextMeshGeneratorState::GetAlignmentOffset(extents, bounds, 0, Vector2f(0, 1), false);
    EXPECT_FLOAT_EQ(upperLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(upperLeft.y, 0.0f);
    const Vector2f middle = TextMeshGeneratorState::GetAlignmentOffset(extents, bounds, 4, Vector2f(0, 1), false);
    EXPECT_FLOAT_EQ(middle.x, 50.0f);
    EXPECT_FLOAT_EQ(middle.y, 20.0f);
    // 9 is past the last anchor, so neither a column nor a row moves the text.
    const Vector2f none = TextMeshGeneratorState::GetAlignmentOffset(extents, bounds, 9, Vector2f(0, 1), false);
    EXPECT_FLOAT_EQ(none.x, 0.0f);
    EXPECT_FLOAT_EQ(none.y, 0.0f);
}

// Converting a NaN or an out-of-range float to int with a plain cast is undefined in C++, so the
// results here must come from explicit checks.
TEST(TextSaturation, FloatToIntSaturatesAndNaNGivesZero)
{
    using TextRenderingPrivate::SaturateToInt;
    EXPECT_EQ(SaturateToInt(1e20f), INT32_MAX);
    EXPECT_EQ(SaturateToInt(-1e20f), INT32_MIN);
    EXPECT_EQ(SaturateToInt(__builtin_nanf("")), 0);
    // In range the fraction is cut towards zero; rounding down would give -3.
    EXPECT_EQ(SaturateToInt(-2.7f), -2);
    EXPECT_EQ(SaturateToInt(FLT_MAX), INT32_MAX);
}

}  // namespace text_layout_tests
