// GUIStyle's font choice and measurements: line height, content size with and without
// limits by image position, height for a width, minimum and maximum width, cursor queries.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"

namespace gui_style_measurement_tests
{

namespace
{
    class GUIStyleMeasurement : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Image->Reset();
            m_Image->InitTexture(40, 20, kTexFormatRGBA32, 0, 1, -1, 0);
            style.m_Font = m_Font.font().GetInstanceID();
            style.m_Padding.m_Left = 1;
            style.m_Padding.m_Right = 2;
            style.m_Padding.m_Top = 3;
            style.m_Padding.m_Bottom = 4;
        }
        void TearDown() override
        {
            GUIStyle::SetDefaultFont(nullptr);
            CleanupGUIStates();
        }
        GUIContent Content(const std::u16string& text, bool image)
        {
            m_Text = text;
            GUIContent c;
            c.text = m_Text.data();
            c.textLength = (int)m_Text.size();
            c.image = image ? m_Image->GetInstanceID() : 0;
            return c;
        }
        // The laid-out size of the text alone, as the generator gives it.
        Vector2f TextSize(const std::u16string& text)
        {
            const GUIContent c = Content(text, false);
            const TextRenderingPrivate::TextMeshGenerator* g = style.GetGenerator(Rectf(0, 0, 0, 0), c);
            return g != nullptr ? Vector2f(g->GetTextRect().width, g->GetTextRect().height) : Vector2f(-1, -1);
        }

        GUIStyle style;
        texttest::FakeFont m_Font;
        texttest::Scoped<Texture2D> m_Image;
        std::u16string m_Text;
        texttest::TextModuleScope m_Module;
    };

    TEST_F(GUIStyleMeasurement, LineHeightScalesTheFontsSpacingToTheStylesSizeUpTo500)
    {
        TextRendering::Font& font = m_Font.font();
        font.m_LineSpacing = 23;
        struct Case
        {
            int fontSize, styleSize;
            float expected;
        };
        const Case cases[] = {{20, 1000, 500.0f * 23 / 20}, {20, 10, 11.5f}, {20, 0, 23}, {0, 30, 23}};
        for (const Case& c : cases)
        {
            font.m_FontSize = c.fontSize;
            style.m_FontSize = c.styleSize;
            EXPECT_FLOAT_EQ(style.GetLineHeight(), c.expected) << c.fontSize << " / " << c.styleSize;
        }
    }

    TEST_F(GUIStyleMeasurement, TheFontIsTheStylesThenTheDefaultThenTheBuiltIn)
    {
        texttest::FakeFont other;
        EXPECT_EQ(style.GetCurrentFont(), &m_Font.font());
        GUIStyle::SetDefaultFont(&other.font());
        EXPECT_EQ(style.GetCurrentFont(), &m_Font.font());
        style.m_Font = 0;
        EXPECT_EQ(style.GetCurrentFont(), &other.font());

        // With no font anywhere: the message, and text measures nothing.
        GUIStyle::SetDefaultFont(nullptr);
        serializetest::LogCapture log;
        EXPECT_EQ(style.GetCurrentFont(), nullptr);
        EXPECT_EQ(log.Count("Couldn't load default font or font material!"), 1);
        EXPECT_EQ(style.GetLineHeight(), 0.0f);
        const Vector2f size = style.CalcSize(Content(u"AB", false));
        EXPECT_EQ(size, Vector2f(3, 7));  // the padding alone
    }

    TEST_F(GUIStyleMeasurement, ContentSizeByImagePositionWithAndWithoutLimits)
    {
        const Vector2f t = TextSize(u"AB");
        ASSERT_GT(t.x, 0);
        ASSERT_GT(t.y, 0);
        struct Case
        {
            int imagePosition;
            Vector2f limits;
            Vector2f expected;  // before padding
        };
        const Case cases[] = {
            {0, {0, 0}, {t.x + 40, fmaxf(t.y, 20)}},
            {1, {0, 0}, {fmaxf(t.x, 40), t.y + 20}},
            {2, {0, 0}, {40, 20}},
            {3, {0, 0}, {t.x, t.y}},
            {7, {0, 0}, {0, 0}},
            // Image left under a tight width: the image is narrowed and keeps its aspect.
            {0, {t.x + 20, 0}, {t.x + 20, fmaxf(t.y, 10)}},
            // Image left under a low height: fitted to the height.
            {0, {0, 10}, {t.x + 20, fmaxf(t.y, 10)}},
            // Image above under a tight width.
            {1, {20, 0}, {fmaxf(t.x, 20), t.y + 10}},
            // Image above under a low height: the image gets what the text leaves.
            {1, {0, t.y + 10}, {fmaxf(t.x, 20), t.y + 10}},
            {2, {10, 10}, {40, 20}},  // limits do not touch an image-only content
            {3, {1, 1}, {t.x, t.y}},
        };
        for (const Case& c : cases)
        {
            style.m_ImagePosition = c.imagePosition;
            const Vector2f size = style.CalcSizeWithConstraints(Content(u"AB", true), c.limits);
            EXPECT_NEAR(size.x, c.expected.x + 3, 1e-3) << "position " << c.imagePosition << " limits " << c.limits.x << ", " << c.limits.y;
            EXPECT_NEAR(size.y, c.expected.y + 7, 1e-3) << "position " << c.imagePosition << " limits " << c.limits.x << ", " << c.limits.y;
        }
    }

    TEST_F(GUIStyleMeasurement, FixedSizesReplaceTheMeasuredOnesOnlyOnTheirAxis)
    {
        const Vector2f t = TextSize(u"AB");
        style.m_ImagePosition = 3;
        style.m_FixedWidth = 100;
        EXPECT_EQ(style.CalcSize(Content(u"AB", false)), Vector2f(100, t.y + 7));
        style.m_FixedHeight = 50;
        EXPECT_EQ(style.CalcSize(Content(u"AB", false)), Vector2f(100, 50));
        EXPECT_EQ(style.CalcHeight(Content(u"AB", false), 10), 50.0f);
    }

    TEST_F(GUIStyleMeasurement, AnEmptyContentIsOneLinePlusPadding)
    {
        EXPECT_EQ(style.CalcSize(Content(u"", false)), Vector2f(3, m_Font.font().m_LineSpacing + 7));
        style.m_ImagePosition = 2;
        EXPECT_EQ(style.CalcSize(Content(u"", false)), Vector2f(3, 7));
    }

    TEST_F(GUIStyleMeasurement, HeightForAWidthByImagePosition)
    {
        const float th = TextSize(u"AB").y;
        const float expected[] = {fmaxf(th, 20), th + 20, 20, th, 0};
        const int positions[] = {0, 1, 2, 3, 5};
        for (int k = 0; k < 5; ++k)
        {
            style.m_ImagePosition = positions[k];
            EXPECT_FLOAT_EQ(style.CalcHeight(Content(u"AB", true), 200), expected[k] + 7) << positions[k];
        }
    }

    TEST_F(GUIStyleMeasurement, MinAndMaxWidthOfWrappedAndUnwrappedText)
    {
        const std::u16string text = u"ABABABABAB";
        const float tw = TextSize(text).x;
        ASSERT_GT(tw, 32);
        float minW = 0, maxW = 0;
        style.m_ImagePosition = 3;
        style.CalcMinMaxWidth(Content(text, false), &minW, &maxW);
        EXPECT_EQ(minW, tw + 3);
        EXPECT_EQ(maxW, tw + 3);
        style.m_WordWrap = true;
        style.CalcMinMaxWidth(Content(text, false), &minW, &maxW);
        EXPECT_EQ(minW, 32 + 3);
        EXPECT_EQ(maxW, tw + 3);

        struct Case
        {
            int imagePosition;
            float min, max;
        };
        const Case cases[] = {{0, 32 + 40, tw + 40}, {1, 40, fmaxf(tw, 40)}, {2, 40, 40}};
        for (const Case& c : cases)
        {
            style.m_ImagePosition = c.imagePosition;
            style.CalcMinMaxWidth(Content(text, true), &minW, &maxW);
            EXPECT_EQ(minW, c.min + 3) << c.imagePosition;
            EXPECT_EQ(maxW, c.max + 3) << c.imagePosition;
        }
        style.m_FixedWidth = 64;
        style.CalcMinMaxWidth(Content(text, true), &minW, &maxW);
        EXPECT_EQ(minW, 64.0f);
        EXPECT_EQ(maxW, 64.0f);
    }

    TEST_F(GUIStyleMeasurement, CursorQueriesAreShiftedByTheContentAndClipOffsets)
    {
        const GUIContent c = Content(u"ABAB", false);
        const Rectf rect(10, 20, 200, 40);
        const Vector2f plain = style.GetCursorPixelPosition(rect, c, 2);
        style.m_ContentOffset = Vector2f(5, 1);
        style.clipOffset = Vector2f(-2, 3);
        const Vector2f shifted = style.GetCursorPixelPosition(rect, c, 2);
        EXPECT_FLOAT_EQ(shifted.x, plain.x + 3);
        EXPECT_FLOAT_EQ(shifted.y, plain.y + 4);
        EXPECT_GT(plain.x, rect.x + 1);  // inside the padding
        EXPECT_EQ(style.GetCursorStringIndex(rect, c, shifted), 2);

        // Word-wrapped image-only styles lay out no text.
        style.m_WordWrap = true;
        style.m_ImagePosition = 2;
        EXPECT_EQ(style.GetCursorPixelPosition(rect, c, 2), Vector2f(0, 0));
        EXPECT_EQ(style.GetCursorStringIndex(rect, c, shifted), 0);
    }

    TEST_F(GUIStyleMeasurement, CharactersThatFitLeaveOutThePadding)
    {
        const std::u16string text = u"ABW";
        // 'A' and 'B' advance 6 each at tracking 1: 13 wide fit two, with the padding 16.
        EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(text.data(), 3, 16), 2);
        EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(text.data(), 3, 200), 3);
        TextRenderingModuleStop();
        EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(text.data(), 3, 200), 0);
        EXPECT_EQ(style.CalcSize(Content(u"AB", false)).x, 3.0f);
        TextRenderingModuleStart();
    }
}

}  // namespace gui_style_measurement_tests
