// GUIText: font and material fallbacks, the pixel-correct alignment shift, the screen rect.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace gui_text_tests
{

using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
    // Checks GUIText's results as pointers and numbers, without drawing, on a fake font and a 200
    // by 100 headless screen. SetUp builds a game object with a GUIText component and swaps the
    // global screen manager for the fixture's own; TearDown undoes both. The tests edit the
    // component's fields directly, place it through transform() and then call GetFontAndMaterial,
    // CalcTextMatrices or GetScreenRect. Positions are fractions of the screen, so x 0.25 means
    // pixel 50.
    class GUITextTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // While the text has no material of its own, this is the one GetFontAndMaterial must
            // report.
            m_Font.font().m_DefaultMaterial = PPtr<Material>(m_FontMaterial.get());
            m_Object = CreateGameObjectWithComponents("Text", "Transform", nullptr);
            // The game object owns the component, so this pointer is valid only until TearDown
            // destroys m_Object.
            text = static_cast<GUIText*>(AddComponentUnchecked(*m_Object, ::TypeOf<GUIText>()));
            text->m_Font = PPtr<TextRendering::Font>(&m_Font.font());
            m_Screen.UpdateOrientationAndSize(1, 200, 100);
            // Saved before the swap; read afterwards, it would be the fixture's own screen, which
            // does not outlive the test.
            m_SavedScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
        }
        void TearDown() override
        {
            // m_Screen is a member and dies with the fixture, so the global pointer has to leave
            // it here.
            SetScreenManager(m_SavedScreen);
            DestroyObjectImmediate(m_Object);
        }
        Transform& transform() { return *m_Object->QueryComponent<Transform>(); }
        // The text's own width as the generator lays it out.
        float Width()
        {
            // Makes one UTF-16 unit of each char, which matches the text as long as it is ASCII,
            // as in these tests.
            std::u16string units(text->m_Text.begin(), text->m_Text.end());
            // Uses the fixture's font and not text->m_Font, so the width is the component's only
            // while it still uses that font.
            TextMeshGenerator* g = TextMeshGenerator::Get(units.data(), (int)units.size(), &m_Font.font(), text->m_Anchor,
                                                          text->m_Alignment, true, text->m_PixelCorrect, text->m_Color, 0, 0, 4, 1, 1, 0);
            // The -1 for a missing generator cannot pass for an odd width: fmodf(-1, 2) is -1, not
            // 1.
            return g != nullptr ? g->GetTextRect().width : -1;
        }

        // Members are destroyed in reverse order, so m_Module below stops while this font is still
        // alive.
        texttest::FakeFont m_Font;
        texttest::TextModuleScope m_Module;  // its stop empties the generator cache
        texttest::Scoped<Material> m_FontMaterial;
        GameObject* m_Object = nullptr;
        GUIText* text = nullptr;
        ScreenManagerHeadless m_Screen;
        ScreenManager* m_SavedScreen = nullptr;
    };

    TEST_F(GUITextTest, AMissingMaterialIsTheFontsAndWithoutABuiltInFontNothingDraws)
    {
        texttest::Scoped<Material> own;
        TextRendering::Font* font = nullptr;
        Material* material = nullptr;
        ASSERT_TRUE(text->GetFontAndMaterial(font, material));
        EXPECT_EQ(font, &m_Font.font());
        EXPECT_EQ(material, m_FontMaterial.get());
        text->SetMaterial(own.get());
        EXPECT_EQ(text->GetMaterial(), own.get());

        // No font of its own, and no built-in "Arial.ttf" here.
        serializetest::LogCapture log;
        // An empty reference sends the lookup to the built-in font, which fails here: one log line
        // and a false result.
        text->m_Font = PPtr<TextRendering::Font>();
        text->m_Text = "AB";
        EXPECT_FALSE(text->GetFontAndMaterial(font, material));
        EXPECT_EQ(log.Count("Couldn't load default font!"), 1);
        // With no font the rect is all zero, not an empty rect at the transform's position.
        EXPECT_EQ(text->GetScreenRect(Rectf(0, 0, 200, 100)), Rectf(0, 0, 0, 0));
        Matrix4x4f projection, view;
        EXPECT_FALSE(text->CalcTextMatrices(Rectf(0, 0, 200, 100), projection, view));
    }

    TEST_F(GUITextTest, TheBuiltInFontStandsInForAMissingFontAndItsMaterialForAMissingMaterial)
    {
        // The built-in rows with a stand-in font, later its material, under their instance IDs.
        BuiltinResourceManager* resources = GetBuiltinResourceManager();
        ASSERT_NE(resources, nullptr);
        resources->InitializeResources();
        // One name gives two IDs, since the type is part of the lookup.
        const InstanceID fontID = resources->GetResourceInstanceID(::TypeOf<TextRendering::Font>(), "Arial.ttf");
        const InstanceID materialID = resources->GetResourceInstanceID(::TypeOf<Material>(), "Arial.ttf");
        ASSERT_NE(fontID, kInstanceIDNone);
        // Created under the built-in ID, this object is what the font fallback finds.
        auto* builtin = static_cast<TextRendering::Font*>(
            Object::CreateInstanceOfType(::TypeOf<TextRendering::Font>(), fontID, kMemBaseObject, kCreateObjectDefault));
        text->m_Font = PPtr<TextRendering::Font>();
        TextRendering::Font* font = nullptr;
        Material* material = nullptr;
        {
            // The font is found now but has no default material, so the call still fails, with a
            // different message from the one for a missing font.
            serializetest::LogCapture log;
            EXPECT_FALSE(text->GetFontAndMaterial(font, material));
            EXPECT_EQ(log.Count("Couldn't load default font material!"), 1);
            EXPECT_EQ(text->GetMaterial(), nullptr);
        }
        Material* builtinMaterial = static_cast<Material*>(
            Object::CreateInstanceOfType(::TypeOf<Material>(), materialID, kMemBaseObject, kCreateObjectDefault));
        builtin->m_DefaultMaterial = PPtr<Material>(builtinMaterial);
        // Only the default material has changed since the failing call, so it alone decides the
        // result.
        ASSERT_TRUE(text->GetFontAndMaterial(font, material));
        EXPECT_EQ(font, builtin);
        EXPECT_EQ(material, builtinMaterial);
        // The GUI text's own material stays when only the font is missing.
        texttest::Scoped<Material> own;
        text->SetMaterial(own.get());
        ASSERT_TRUE(text->GetFontAndMaterial(font, material));
        EXPECT_EQ(font, builtin);
        EXPECT_EQ(material, own.get());
        // The GUI text's fallback material, "Font.mat", is the built-in font's.
        EXPECT_EQ(resources->GetResource(::TypeOf<Material>(), "Font.mat"), builtinMaterial);

        // Both objects were created by hand under built-in IDs, so the test deletes them itself
        // before the manager drops its resources.
        DeleteObjectInternal(builtinMaterial);
        DeleteObjectInternal(builtin);
        resources->DestroyAllResources();
    }

    TEST_F(GUITextTest, ACentredPixelCorrectTextOfOddWidthShiftsByWholePixels)
    {
        // A glyph 7 pixels wide and advancing 7.
        TextRendering::CharacterInfo info;
        info.index = 'C';
        info.uv = Rectf(0, 0, 0.1f, 0.1f);
        // The rect runs downwards from its top at y 8, hence the negative height; the width is the
        // 7 that matters here.
        info.vert = Rectf(0, 8, 7, -8);
        info.advance = 7;
        m_Font.impl().m_CharacterRects.push_back(info);
        // Rebuilt after the push so that the table covers the new entry.
        m_Font.impl().RebuildLookupTable();
        text->m_Alignment = 1;
        text->m_Text = "C";
        const float w = Width();
        // An odd width is the precondition: half of an even one is whole already, and the rounding
        // would go untested.
        ASSERT_EQ(fmodf(w, 2), 1.0f) << w;
        // 0.25 of the 200 pixel width is 50, the base of both expected x values. For w = 7 the
        // centred shift is floor(3.5 + 0.5) = 4, giving 54.
        transform().SetPosition(Vector3f(0.25f, 0.5f, 0));
        Matrix4x4f projection, view;
        ASSERT_TRUE(text->CalcTextMatrices(Rectf(0, 0, 200, 100), projection, view));
        // Anchor 0 over the rect (0, 0, -w, 2h) gives x 0; the centring adds floor(w / 2 + 0.5).
        EXPECT_EQ(view.Get(0, 3), 50 + floorf(w * 0.5f + 0.5f));
        EXPECT_EQ(view.Get(1, 1), -1.0f);

        // Alignment 0 adds no shift, which leaves the bare position.
        text->m_Alignment = 0;
        ASSERT_TRUE(text->CalcTextMatrices(Rectf(0, 0, 200, 100), projection, view));
        EXPECT_EQ(view.Get(0, 3), 50.0f);
    }

    TEST_F(GUITextTest, AnAnchorFourTextAtTheMiddleIsCentredOnTheScreen)
    {
        text->m_Text = "ABAB";
        text->m_Anchor = 4;
        transform().SetPosition(Vector3f(0.5f, 0.5f, 0));
        const Rectf r = text->GetScreenRect(Rectf(0, 0, 200, 100));
        // An empty rect lying on the centre would meet both checks below, so the width is tested
        // first.
        ASSERT_GT(r.width, 0);
        EXPECT_FLOAT_EQ(r.x + r.width * 0.5f, 100);
        EXPECT_FLOAT_EQ(r.y + r.height * 0.5f, 50);
    }

    TEST_F(GUITextTest, WithoutPixelCorrectionTheScaleGrowsTheScreenRect)
    {
        text->m_Text = "AB";
        text->m_PixelCorrect = false;
        transform().SetPosition(Vector3f(0.5f, 0.5f, 0));
        // Measured at the initial scale, before the transform is enlarged.
        const Rectf one = text->GetScreenRect(Rectf(0, 0, 200, 100));
        transform().SetLocalScale(Vector3f(2, 2, 1));
        const Rectf two = text->GetScreenRect(Rectf(0, 0, 200, 100));
        // Without this, two empty rects would pass, since 0 equals 2 * 0.
        ASSERT_GT(one.width, 0);
        EXPECT_FLOAT_EQ(two.width, 2 * one.width);
        EXPECT_FLOAT_EQ(two.height, 2 * one.height);
        EXPECT_GT(one.height, 0);  // a downward scale still gives a positive height
    }
}

}  // namespace gui_text_tests
