// Generated text drawing real pixels on Mesa, OpenGL ES 3 and ES 2: a dynamic font over the
// bytes of DejaVu Sans with the system's CJK family as fallback, laid out by the managed
// generator's population and drawn by an overlay canvas element with the font's texture and
// the default UI material, over black. Each glyph's lit box must sit at the pen and baseline
// of the layout plus FreeType's bitmap offsets, its coverage within 2 of FreeType's bitmap.
#include <gtest/gtest.h>

#include <math.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Text/Tests/FreeTypeReference.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextMeshGeneratorState.h"
#include "Runtime/UI/Tests/CanvasPixelTestSupportGLES.h"

namespace text_pixel_gles_tests
{

using namespace TextRenderingPrivate;

namespace
{
    const int kSize = uitest::kCanvasPixelSize;
    const int kPixelSize = 24;

    // One character of a drawn text and what FreeType makes of it.
    struct ExpectedGlyph
    {
        int position;      // its index in the text
        uint32_t c;
        const char* file;  // the face that should draw it
        float color[3];
    };

    class TextPixelGLES : public uitest::GLESCanvasFixture, public ::testing::WithParamInterface<uint32_t>
    {
    protected:
        uint32_t ContextLevel() const override { return GetParam(); }

        void SetUp() override
        {
            if (!std::filesystem::exists(texttest::kDejaVuSans) || !std::filesystem::exists(texttest::kMicroHei))
                GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-microhei is not installed";
            GLESCanvasFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            for (uint8_t& c : clear)
                c = 0;
            clear[3] = 255;
            m_Fonts = std::make_unique<texttest::PrivateFonts>(
                std::vector<const char*>{texttest::kDejaVuSans, texttest::kMicroHei});
            ASSERT_TRUE(m_Fonts->ok);
            m_Time = CreateTestObject<TimeManager>();
            m_Time->Reset();
            m_Time->ResetClocks(true);
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, m_Time);
            // Its texture is made on the device of the test.
            m_Font = std::make_unique<texttest::DynamicFont>(texttest::kDejaVuSans, kPixelSize, "Arial");
            m_Font->Awake();
            m_Canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
            m_Peer = CreateTextGeneratorData();
        }
        void TearDown() override
        {
            DisposeTextGeneratorData(m_Peer);
            GLESCanvasFixture::TearDown();
            if (m_Time != nullptr)
            {
                SetGameManager(kTimeManagerSlot, m_PreviousTime);
                DeleteObjectInternal(m_Time);
            }
            m_Fonts.reset();
        }
        // The font's texture goes after the scene, on its device.
        void ReleaseDeviceObjects() override { m_Font.reset(); }

        // The text laid out in the screen's square from its upper left corner, handed to an
        // element of the canvas as the managed UI does (a quad per position), then the frame.
        pixel_test::Image Draw(const std::u16string& text, bool richText)
        {
            m_Text = text;
            PopulateSettings s;
            s.text = m_Text.data();
            s.length = (int)m_Text.size();
            s.font = &m_Font->font();
            s.fontSize = kPixelSize;
            s.richText = richText;
            s.horizontalOverflow = s.verticalOverflow = 1;
            s.extents = Vector2f(kSize, kSize);
            s.pivot = Vector2f(0.5f, 0.5f);
            uint32_t error = 0;
            EXPECT_TRUE(PopulateTextGenerator(*m_Peer, s, error));
            EXPECT_EQ(error, 0u);

            const dynamic_array<UIVertex>& vertices = m_Peer->vertices;
            std::vector<Vector3f> positions;
            std::vector<ColorRGBAf> colors;
            std::vector<float> uv;
            std::vector<int32_t> indices;
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                positions.push_back(vertices[i].position);
                const ColorRGBA32 c = vertices[i].color;
                colors.push_back(ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
                uv.push_back(vertices[i].uv0.x);
                uv.push_back(vertices[i].uv0.y);
            }
            for (int32_t q = 0; q + 3 < (int32_t)vertices.size(); q += 4)
                for (int32_t k : {0, 1, 2, 2, 3, 0})
                    indices.push_back(q + k);
            Mesh* mesh = NewMesh();
            m_Meshes.push_back(mesh->GetInstanceID());
            mesh->SetVertices(positions.data(), (uint32_t)positions.size());
            mesh->SetColors(colors.data(), (uint32_t)colors.size());
            mesh->SetUv(0, uv.data(), 2, (uint32_t)positions.size());
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), (uint32_t)indices.size(), 0, true));

            if (m_Element == nullptr)
            {
                GameObject* go = MakeUIObject("Text", &ObjectOf(*m_Canvas));
                m_Element = static_cast<UI::CanvasRenderer*>(AddComponentUnchecked(*go, ::TypeOf<UI::CanvasRenderer>()));
                m_Element->SetMaterialCount(1);
                m_Element->SetMaterial(UI::GetDefaultCanvasMaterial(), 0);
            }
            m_Element->SetMesh(mesh);
            m_Element->SetTexture(&m_Font->texture());
            return Frame();
        }

        // The glyphs drawn in order over black: each at its pen x and baseline (the cursor's
        // line top less the font's ascent) plus FreeType's bitmap left and top.
        pixel_test::Image Expected(const std::vector<ExpectedGlyph>& glyphs)
        {
            std::vector<float> rgb((size_t)kSize * kSize * 3, 0.0f), alpha((size_t)kSize * kSize, 1.0f);
            const float ascent = floorf(m_Font->impl().m_Ascent + 0.5f);
            for (const ExpectedGlyph& g : glyphs)
            {
                const texttest::Reference r =
                    texttest::RenderWithFreeType(g.file, 0, g.c, kPixelSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
                const Vector2f cursor = m_Peer->characters[g.position].cursorPosition;
                const int left = (int)cursor.x + r.left + kSize / 2;
                const int top = (int)(cursor.y - ascent) + r.top + kSize / 2;  // above the box's top row
                for (int row = 0; row < r.rows; ++row)
                    for (int k = 0; k < r.width; ++k)
                    {
                        const int x = left + k, y = top - 1 - row;
                        if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                            continue;
                        const float a = r.bytes[(size_t)row * r.width + k] / 255.0f;
                        const size_t p = (size_t)y * kSize + x;
                        for (int i = 0; i < 3; ++i)
                            rgb[p * 3 + i] = g.color[i] * a + rgb[p * 3 + i] * (1.0f - a);
                        alpha[p] = a * a + alpha[p] * (1.0f - a);
                    }
            }
            pixel_test::Image image(kSize, kSize);
            for (size_t p = 0; p < (size_t)kSize * kSize; ++p)
            {
                for (int i = 0; i < 3; ++i)
                    image.rgba[p * 4 + i] = (uint8_t)(rgb[p * 3 + i] * 255.0f + 0.5f);
                image.rgba[p * 4 + 3] = (uint8_t)(alpha[p] * 255.0f + 0.5f);
            }
            return image;
        }

        void ExpectImage(const pixel_test::Image& actual, const pixel_test::Image& expected, const std::string& name)
        {
            std::string message;
            EXPECT_TRUE(pixel_test::Compare(actual, expected, 2, "text-" + name + "-" + std::to_string(GetParam()), message))
                << message;
        }

        std::unique_ptr<texttest::PrivateFonts> m_Fonts;
        std::unique_ptr<texttest::DynamicFont> m_Font;
        TimeManager* m_Time = nullptr;
        GameManager* m_PreviousTime = nullptr;
        UI::Canvas* m_Canvas = nullptr;
        UI::CanvasRenderer* m_Element = nullptr;
        TextGeneratorData* m_Peer = nullptr;
        std::u16string m_Text;
    };
}

TEST_P(TextPixelGLES, AChineseGlyphFromTheFallbackAndALatinOneSitWhereTheLayoutPutsThem)
{
    const pixel_test::Image image = Draw(u"中A", false);
    ASSERT_EQ(m_Peer->characters.size(), 3u);
    EXPECT_GT(m_Peer->characters[1].cursorPosition.x, m_Peer->characters[0].cursorPosition.x);
    ExpectImage(image, Expected({{0, u'中', texttest::kMicroHei, {1, 1, 1}}, {1, 'A', texttest::kDejaVuSans, {1, 1, 1}}}),
                "cjk-latin");
}

TEST_P(TextPixelGLES, AWideGlyphStoredTransposedDrawsUpright)
{
    const pixel_test::Image image = Draw(u"A\u2014", false);
    ExpectImage(image, Expected({{0, 'A', texttest::kDejaVuSans, {1, 1, 1}}, {1, 0x2014, texttest::kDejaVuSans, {1, 1, 1}}}),
                "em-dash");
}

TEST_P(TextPixelGLES, AColourTagReddensOnlyItsGlyph)
{
    const pixel_test::Image image = Draw(u"<color=red>A</color>A", true);
    // The tags' positions are hidden: the glyphs are positions 11 and 20.
    ExpectImage(image, Expected({{11, 'A', texttest::kDejaVuSans, {1, 0, 0}}, {20, 'A', texttest::kDejaVuSans, {1, 1, 1}}}),
                "color-tag");
}

INSTANTIATE_TEST_SUITE_P(ES3AndES2, TextPixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace text_pixel_gles_tests
