// The internal calls of MorvaEngine.Sprite, SpriteRenderer and Sprites.DataUtility against
// real sprites and textures on the recording device: creation and its refusals in their
// order, the sprite's read-outs (the texture rect of a tightly packed sprite refused), the
// UI's queries and the renderer's sprite and colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Managed/Api/Core/MorvaException.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Mesh/ScriptBindings/DataUtilityBindings.h"
#include "Runtime/Mesh/ScriptBindings/SpriteBindings.h"
#include "Runtime/Mesh/ScriptBindings/SpriteRendererBindings.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace sprite_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace SB = SpriteBindings;

    // Adds a running ManagedManager to the device fixture and remembers by ID the sprites and
    // renderers a test makes. The manager is a member, so it is destroyed after TearDown, and the
    // objects go while it is still there.
    class SpriteBindingsTest : public spritetest::DeviceFixture
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            DeviceFixture::SetUp();
        }
        void TearDown() override
        {
            // Renderers go before the sprites they may show. The lookup by ID skips what a test
            // has already destroyed, such as the doomed sprite of the renderer test.
            for (InstanceID id : m_GameObjects)
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            for (InstanceID id : m_Sprites)
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            DeviceFixture::TearDown();
        }

        // Sprite.Create with the script's defaults beside the given values.
        ScriptingObjectPtr Create(Texture2D* texture, const Rectf& rect, float pixelsPerUnit = 100.0f,
                                  const Vector4f& border = Vector4f(0, 0, 0, 0))
        {
            // Null has no wrapper to make and is passed on as a null reference. The other overload
            // has no defaults, so a call with just a texture and a rect always lands here.
            return Create(texture != nullptr ? GetOrCreateManagedWrapper(texture) : nullptr, rect, pixelsPerUnit, border);
        }
        // Takes the wrapper itself, which lets a test pass one whose texture is already destroyed.
        ScriptingObjectPtr Create(ScriptingObjectPtr texture, const Rectf& rect, float pixelsPerUnit, const Vector4f& border)
        {
            const Vector2f pivot(0.5f, 0.5f);
            ScriptingObjectPtr sprite = SB::INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, 0, 0, &border);
            // Reached only when the internal call returns. A refusal raises before it, and a null
            // result has no native object, so neither leaves an ID in m_Sprites.
            if (Object* native = static_cast<Object*>(GetCachedNativePointer(sprite)))
                m_Sprites.push_back(native->GetInstanceID());
            return sprite;
        }
        // The sprite must be non-null and its native object alive, since the pointer is
        // dereferenced unchecked.
        static Sprite& Native(ScriptingObjectPtr sprite) { return *static_cast<Sprite*>(GetCachedNativePointer(sprite)); }
        SpriteRenderer* MakeRenderer()
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags("Badge", true, 0, "Transform", "SpriteRenderer", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            return gameObject->QueryComponent<SpriteRenderer>();
        }

        ManagedManagerScope m_Manager;
        std::vector<InstanceID> m_Sprites;
        std::vector<InstanceID> m_GameObjects;
    };

    // [SECTION] Creation
    TEST_F(SpriteBindingsTest, ARectUpToTheTexturesEdgesIsAcceptedAndReadBack)
    {
        Texture2D* texture = MakeTexture(64, 32);
        // The rect ends exactly on the texture's edges: 16 + 48 = 64 and 8 + 24 = 32.
        ScriptingObjectPtr sprite = Create(texture, Rectf(16, 8, 48, 24), 50.0f, Vector4f(1, 2, 3, 4));
        ASSERT_NE(sprite, nullptr);
        // One native sprite has one wrapper: asking for it again gives the same managed object
        // that Create returned.
        EXPECT_EQ(GetOrCreateManagedWrapper(&Native(sprite)), sprite);
        Rectf rect;
        SB::INTERNAL_get_rect(sprite, &rect);
        EXPECT_EQ(rect, Rectf(16, 8, 48, 24));
        EXPECT_EQ(SB::get_pixelsPerUnit(sprite), 50.0f);
        Vector4f border;
        SB::INTERNAL_get_border(sprite, &border);
        EXPECT_EQ(border, Vector4f(1, 2, 3, 4));
        EXPECT_EQ(GetCachedNativePointer(SB::get_texture(sprite)), texture);
        EXPECT_EQ(SB::get_associatedAlphaSplitTexture(sprite), nullptr);
        EXPECT_EQ(SB::get_packed(sprite), 0);
    }

    TEST_F(SpriteBindingsTest, RefusalsRaiseInTheirOrder)
    {
        Texture2D* texture = MakeTexture(64, 32);
        struct Case
        {
            Rectf rect;
            float pixelsPerUnit;
            const char* message;
        };
        const char* kPixels = "PixelToUnits must be set to a positive non-zero value.";
        // The first two rects have the texture's full size but are shifted: 1 + 64 = 65 passes the
        // width, and 0.5 + 32 = 32.5 passes the height, so half a pixel is enough. The third
        // breaks both rules and must report the rect. The last two fit and fail on the scale
        // alone, once for zero and once for a negative value.
        const Case cases[] = {
            {Rectf(1, 0, 64, 32), 100.0f, "Could not create sprite (1.000000, 0.000000, 64.000000, 32.000000) from a 64x32 texture."},
            {Rectf(0, 0.5f, 64, 32), 100.0f, "Could not create sprite (0.000000, 0.500000, 64.000000, 32.000000) from a 64x32 texture."},
            // The size is checked first.
            {Rectf(0, 0, 65, 32), 0.0f, "Could not create sprite (0.000000, 0.000000, 65.000000, 32.000000) from a 64x32 texture."},
            {Rectf(0, 0, 64, 32), 0.0f, kPixels},
            {Rectf(0, 0, 8, 8), -1.0f, kPixels},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Create(texture, c.rect, c.pixelsPerUnit); }), c.message);
        }
        EXPECT_TRUE(m_Sprites.empty()) << "no sprite is left behind";
    }

    TEST_F(SpriteBindingsTest, NoTextureOrADestroyedOneGivesNull)
    {
        EXPECT_EQ(Create(nullptr, Rectf(0, 0, 1, 1)), nullptr);
        Texture2D* texture = MakeTexture(8, 8);
        ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(texture);
        // The fixture's list holds plain pointers, so the texture is taken out before it is
        // destroyed here; otherwise a dangling pointer would stay in the list.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), texture));
        DestroyObjectImmediate(texture);
        // The wrapper is still a non-null managed object although its texture is gone. It gets the
        // same answer as a null reference: a null sprite and no exception.
        EXPECT_EQ(Create(wrapper, Rectf(0, 0, 1, 1), 100.0f, Vector4f(0, 0, 0, 0)), nullptr);
    }

    // [SECTION] Read-outs
    TEST_F(SpriteBindingsTest, OnlyATightlyPackedSpriteHasNoTextureRect)
    {
        ScriptingObjectPtr sprite = Create(MakeTexture(64, 64), Rectf(0, 0, 32, 32));
        ASSERT_NE(sprite, nullptr);
        // A reference into the live sprite, so each change to the settings below is seen by the
        // next internal call. The texture rect is set to differ from the sprite's own rect (0, 0,
        // 32, 32), which shows which of the two is read.
        SpriteRenderData& data = Native(sprite).GetRenderData();
        data.textureRect = Rectf(2, 3, 20, 10);
        struct Case
        {
            uint32_t settings;
            bool packed;
            bool refused;
        };
        // The four combinations of the packed and rect-mode bits. Refusal needs packed set and
        // rect mode clear; an unpacked sprite is accepted with either mode.
        const Case cases[] = {{0u, false, false}, {kSpriteSettingsPacked | kSpriteSettingsPackingModeRect, true, false},
                              {kSpriteSettingsPacked, true, true}, {kSpriteSettingsPackingModeRect, false, false}};
        for (const Case& c : cases)
        {
            data.settingsRaw = c.settings;
            EXPECT_EQ(SB::get_packed(sprite), c.packed ? 1 : 0) << c.settings;
            // A value no case produces, so an untouched output can be told from a written one.
            Rectf rect(-1, -1, -1, -1);
            if (c.refused)
            {
                EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { SB::INTERNAL_get_textureRect(sprite, &rect); }),
                          "Sprite is not rectangle-packed. TextureRect is invalid.");
                // The check comes before the write: a refused call leaves the caller's rect as it
                // was.
                EXPECT_EQ(rect, Rectf(-1, -1, -1, -1));
            }
            else
            {
                SB::INTERNAL_get_textureRect(sprite, &rect);
                EXPECT_EQ(rect, Rectf(2, 3, 20, 10)) << c.settings;
            }
        }
    }

    TEST_F(SpriteBindingsTest, TheAlphaSplitTextureIsTheRenderDatas)
    {
        ScriptingObjectPtr sprite = Create(MakeTexture(16, 16), Rectf(0, 0, 16, 16));
        Texture2D* alpha = MakeTexture(16, 16);
        // Written straight into the render data, since Create takes no alpha texture.
        Native(sprite).GetRenderData().alphaTexture = alpha;
        EXPECT_EQ(GetCachedNativePointer(SB::get_associatedAlphaSplitTexture(sprite)), alpha);
    }

    // [SECTION] The UI's queries
    TEST_F(SpriteBindingsTest, TheQueriesAreTheSpritesOwnAnswers)
    {
        ScriptingObjectPtr sprite = Create(MakeTexture(64, 64), Rectf(8, 8, 32, 32), 100.0f, Vector4f(4, 2, 6, 8));
        ASSERT_NE(sprite, nullptr);
        Vector2f minSize;
        DataUtilityBindings::Internal_GetMinSize(sprite, &minSize);
        // The minimum size is the sum of opposite borders: 4 + 6 = 10 across and 2 + 8 = 10 down.
        EXPECT_EQ(minSize, Vector2f(10, 10));
        Vector4f inner, outer, padding;
        DataUtilityBindings::INTERNAL_CALL_GetInnerUV(sprite, &inner);
        DataUtilityBindings::INTERNAL_CALL_GetOuterUV(sprite, &outer);
        DataUtilityBindings::INTERNAL_CALL_GetPadding(sprite, &padding);
        EXPECT_EQ(inner, Native(sprite).GetInnerUV());
        // The sprite's corners divided by the texture size: from 8 / 64 = 0.125 to (8 + 32) / 64 =
        // 0.625 on both axes.
        EXPECT_EQ(outer, Vector4f(8.0f / 64, 8.0f / 64, 40.0f / 64, 40.0f / 64));
        EXPECT_EQ(padding, Native(sprite).GetPadding());
        // A null sprite raises here, unlike a null texture in Create, which gives null.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { DataUtilityBindings::Internal_GetMinSize(nullptr, &minSize); }), "");
    }

    // [SECTION] Sprite renderer
    TEST_F(SpriteBindingsTest, TheRendererTakesASpriteOrNoneAndItsColourAsGiven)
    {
        SpriteRenderer* renderer = MakeRenderer();
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        ScriptingObjectPtr sprite = Create(MakeTexture(16, 16), Rectf(0, 0, 16, 16));
        SpriteRendererBindings::SetSprite_INTERNAL(self, sprite);
        EXPECT_EQ(renderer->GetCachedSprite(), &Native(sprite));
        SpriteRendererBindings::SetSprite_INTERNAL(self, nullptr);
        // Clearing resets both the stored ID and the cached pointer.
        EXPECT_EQ(renderer->GetSpriteID(), 0);
        EXPECT_EQ(renderer->GetCachedSprite(), nullptr);

        ScriptingObjectPtr doomed = Create(MakeTexture(16, 16), Rectf(0, 0, 16, 16));
        DestroyObjectImmediate(&Native(doomed));
        // The wrapper outlives its native sprite. Setting it counts as setting none: the renderer
        // holds ID 0 and not the ID of the destroyed sprite.
        SpriteRendererBindings::SetSprite_INTERNAL(self, doomed);
        EXPECT_EQ(renderer->GetSpriteID(), 0);

        // Blue at 2 and alpha at -1 lie outside 0 to 1, so a clamp on the way in would change them
        // and fail the comparison.
        const ColorRGBAf tint(0.25f, 0.5f, 2.0f, -1.0f);
        SpriteRendererBindings::INTERNAL_set_color(self, &tint);
        EXPECT_EQ(renderer->GetColor(), tint) << "stored as it is, unclamped";
    }
}

}  // namespace sprite_bindings_tests
