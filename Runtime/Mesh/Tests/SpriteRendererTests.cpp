// Sprite renderers: the draw size from the first sprite, bounds per draw mode and flip,
// the scale kept across a draw-mode change, the 9-slice render data and its registry, the
// renderer's texture properties, the "m_Sprite" curve binding, the sprite's renderer list
// the rect transform's sprite step and the tiling settings told to the other components.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Mesh/Tests/FakeAnimationModule.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"

namespace sprite_renderer_tests
{

namespace spriterenderertest
{
    // Keeps every tiling-settings payload its game object is told about.
    class TilingChangeListener : public Morva::Component
    {
        MORVA_OBJECT_CLASS(TilingChangeListener, Morva::Component)
    public:
        enum { kClassID = 900843 };
        TilingChangeListener(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
        // Passed to the class row below as a hook. It ties Hear to the tiling message for this
        // component type; without it, heard would stay empty.
        static void InitializeClass()
        {
            GetMessageHandler().RegisterMessageCallback(*::TypeOf<TilingChangeListener>(),
                                                        EngineMessages::OnSpriteTilingPropertyChange, &Hear, nullptr);
        }

        // In order of arrival, so a test can match an entry to the call that caused it.
        std::vector<SpriteTilingProperties> heard;

    protected:
        ~TilingChangeListener() override {}

    private:
        static void Hear(Object* receiver, int, MessageData& data)
        {
            // The payload is untyped until this check, and GetData below reads it as tiling
            // settings, so a message with another payload must be dropped first.
            if (data.type != GetSpriteTilingPropertyType())
                return;
            // Stored by value, so earlier entries keep the settings of their moment when the
            // renderer changes later.
            static_cast<TilingChangeListener*>(receiver)->heard.push_back(
                *data.GetData<const SpriteTilingProperties*>());
        }
    };
}

using spriterenderertest::TilingChangeListener;
MORVA_ADD_CLASS_ROW_WITH_HOOKS(TilingChangeListener, "", TilingChangeListener::kClassID, 2, false,
                               &TilingChangeListener::InitializeClass, nullptr, nullptr);

namespace
{
    const Vector4f kNoBorder(0, 0, 0, 0);

    // Game objects are remembered by instance ID and not by pointer, so a test may destroy one
    // itself: the lookup in TearDown then gives null and the entry is passed over. Those that
    // remain are destroyed before the device fixture is torn down.
    class SpriteRendererTest : public spritetest::DeviceFixture
    {
    protected:
        void TearDown() override
        {
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            spritetest::DeviceFixture::TearDown();
        }
        // Sprites are made at 100 pixels per unit, so 128 × 64 pixels measure 1.28 × 0.64 units.
        // The border is given in pixels, the pivot as a fraction of the rectangle.
        Sprite* MakeSprite(int width, int height, const Vector2f& pivot = Vector2f(0.5f, 0.5f),
                           const Vector4f& border = kNoBorder)
        {
            Sprite* sprite = CreateSprite(MakeTexture(width, height), Rectf(0, 0, (float)width, (float)height), pivot,
                                          100.0f, 0, kSpriteMeshTypeFullRect, border);
            return sprite != nullptr ? Keep(sprite) : nullptr;
        }
        GameObject* MakeGameObject()
        {
            GameObject* go = CreateGameObjectWithComponents("Sprite", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            return go;
        }
        SpriteRenderer* MakeRenderer(GameObject** goOut = nullptr)
        {
            GameObject* go = MakeGameObject();
            if (goOut != nullptr)
                *goOut = go;
            return static_cast<SpriteRenderer*>(AddComponentUnchecked(*go, ::TypeOf<SpriteRenderer>()));
        }
        // Compares the corners and not centre and extent, so the expected values read as plain
        // minimum and maximum coordinates.
        static void ExpectBox(const AABB& box, const Vector3f& low, const Vector3f& high)
        {
            const Vector3f l = box.m_Center - box.m_Extent, h = box.m_Center + box.m_Extent;
            EXPECT_NEAR(l.x, low.x, 1e-6f);
            EXPECT_NEAR(l.y, low.y, 1e-6f);
            EXPECT_NEAR(l.z, low.z, 1e-6f);
            EXPECT_NEAR(h.x, high.x, 1e-6f);
            EXPECT_NEAR(h.y, high.y, 1e-6f);
            EXPECT_NEAR(h.z, high.z, 1e-6f);
        }

        std::vector<InstanceID> m_GameObjects;
    };

    // [SECTION] Sprite and draw size
    TEST_F(SpriteRendererTest, FirstSpriteSetsTheDrawSizeAndASecondKeepsIt)
    {
        SpriteRenderer* renderer = MakeRenderer();
        EXPECT_FALSE(renderer->WasSpriteAssigned());
        // The size before a sprite has been assigned, which the first sprite then replaces.
        EXPECT_EQ(renderer->GetSize(), Vector2f(1, 1));
        Sprite* first = MakeSprite(128, 64);
        renderer->SetSprite(first->GetInstanceID());
        EXPECT_FLOAT_EQ(renderer->GetSize().x, 1.28f);
        EXPECT_FLOAT_EQ(renderer->GetSize().y, 0.64f);
        EXPECT_EQ(renderer->GetCachedSprite(), first);
        EXPECT_TRUE(renderer->WasSpriteAssigned());
        EXPECT_EQ(first->GetRendererCount(), 1);
        // Half the draw size on either side of the centred pivot, with a fixed 0.1 of depth both
        // ways.
        ExpectBox(renderer->GetTransformCache().localAABB, Vector3f(-0.64f, -0.32f, -0.1f),
                  Vector3f(0.64f, 0.32f, 0.1f));

        // This sprite measures 0.32 × 0.32 units, so the unchanged 1.28 × 0.64 below shows that a
        // later sprite does not reset the draw size. The renderer also has to leave the first
        // sprite's list when it joins the second's.
        Sprite* second = MakeSprite(32, 32);
        renderer->SetSprite(second->GetInstanceID());
        EXPECT_FLOAT_EQ(renderer->GetSize().x, 1.28f);
        EXPECT_FLOAT_EQ(renderer->GetSize().y, 0.64f);
        EXPECT_EQ(first->GetRendererCount(), 0);
        EXPECT_EQ(second->GetRendererCount(), 1);
        // In Simple mode the renderer points at the sprite's own render data; a 9-slice copy is
        // not involved.
        EXPECT_EQ(renderer->GetRenderData(), &second->GetRenderData());
    }

    TEST_F(SpriteRendererTest, DestroyingTheSpriteClearsItsRenderers)
    {
        SpriteRenderer* a = MakeRenderer();
        SpriteRenderer* b = MakeRenderer();
        // Not passed to Keep, because the test destroys this sprite itself.
        Sprite* sprite = CreateSprite(MakeTexture(64, 64), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                      kSpriteMeshTypeFullRect, kNoBorder);
        ASSERT_NE(sprite, nullptr);
        a->SetSprite(sprite->GetInstanceID());
        b->SetSprite(sprite->GetInstanceID());
        EXPECT_EQ(sprite->GetRendererCount(), 2);
        DestroyObjectImmediate(sprite);
        // The sprite knows its renderers through its list and clears their cached pointers as it
        // goes. Without that, both renderers would be left with a dangling pointer.
        EXPECT_EQ(a->GetCachedSprite(), nullptr);
        EXPECT_EQ(b->GetCachedSprite(), nullptr);
        EXPECT_EQ(a->GetRenderData(), nullptr);
        EXPECT_EQ(a->GetMeshDataForDraw(), nullptr);
        EXPECT_FALSE(a->PrepareRenderData(true));
    }

    // [SECTION] Bounds
    TEST_F(SpriteRendererTest, SlicedBoundsFollowDrawSizePivotAndFlip)
    {
        SpriteRenderer* renderer = MakeRenderer();
        renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
        renderer->SetDrawMode(kSpriteDrawModeSliced);
        renderer->SetSize(Vector2f(2, 1));
        // The box follows the 2 × 1 draw size and not the sprite's own 1 × 1 units. The cached
        // local box checked next must agree without a separate update call.
        ExpectBox(renderer->GetLocalBounds(kSpriteDrawModeSliced), Vector3f(-1, -0.5f, -0.1f), Vector3f(1, 0.5f, 0.1f));
        ExpectBox(renderer->GetTransformCache().localAABB, Vector3f(-1, -0.5f, -0.1f), Vector3f(1, 0.5f, 0.1f));

        SpriteRenderer* corner = MakeRenderer();
        corner->SetSprite(MakeSprite(100, 100, Vector2f(0, 0))->GetInstanceID());
        corner->SetDrawMode(kSpriteDrawModeSliced);
        corner->SetSize(Vector2f(2, 1));
        // With the pivot in the corner the box runs from 0 to 2 in x. Flipping mirrors it about
        // the pivot to -2 to 0, and y keeps its 0 to 1.
        corner->SetFlipX(true);
        ExpectBox(corner->GetTransformCache().localAABB, Vector3f(-2, 0, -0.1f), Vector3f(0, 1, 0.1f));
    }

    TEST_F(SpriteRendererTest, NoSpriteHasEmptyBounds)
    {
        SpriteRenderer* renderer = MakeRenderer();
        renderer->SetDrawMode(kSpriteDrawModeSliced);
        // Without a sprite even the 0.1 of depth is missing, so the box collapses to a point at
        // the origin.
        ExpectBox(renderer->GetLocalBounds(kSpriteDrawModeSliced), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        EXPECT_EQ(renderer->GetRenderData(), nullptr);
        // Having nothing to prepare counts as success when the call is told to do the work.
        EXPECT_TRUE(renderer->PrepareRenderData(false));
    }

    // [SECTION] Draw-mode changes keep the drawn size
    TEST_F(SpriteRendererTest, SwitchingToSlicedScalesByTheExtentRatio)
    {
        GameObject* go = nullptr;
        SpriteRenderer* renderer = MakeRenderer(&go);
        renderer->SetSprite(MakeSprite(128, 64)->GetInstanceID());
        // Simple mode draws the sprite's own 1.28 × 0.64 whatever this size says, while Sliced
        // mode draws 2.56 × 1.28. The switch therefore scales by 1.28 / 2.56 = 0.5 to keep the
        // size on screen, and leaves z alone.
        renderer->SetSize(Vector2f(2.56f, 1.28f));
        renderer->SetDrawMode(kSpriteDrawModeSliced);
        const Vector3f scale = go->QueryTransform()->GetLocalScale();
        EXPECT_FLOAT_EQ(scale.x, 0.5f);
        EXPECT_FLOAT_EQ(scale.y, 0.5f);
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
        // And back: the Simple extent is again the sprite's own.
        renderer->SetDrawMode(kSpriteDrawModeSimple);
        // The way back applies the inverse ratio: 0.5 × 2.56 / 1.28 = 1.
        EXPECT_FLOAT_EQ(go->QueryTransform()->GetLocalScale().x, 1.0f);
    }

    TEST_F(SpriteRendererTest, AZeroDrawSizeKeepsTheScale)
    {
        GameObject* go = nullptr;
        SpriteRenderer* renderer = MakeRenderer(&go);
        renderer->SetSprite(MakeSprite(128, 64)->GetInstanceID());
        // The ratio of the extents would divide by zero here, so the scale has to stay as it is.
        renderer->SetSize(Vector2f(0, 0));
        renderer->SetDrawMode(kSpriteDrawModeTiled);
        EXPECT_EQ(go->QueryTransform()->GetLocalScale(), Vector3f(1, 1, 1));
    }

    // [SECTION] The 9-slice render data
    TEST_F(SpriteRendererTest, SlicedModeFillsItsOwnRenderDataAndRemovingTheSpriteDropsIt)
    {
        SpriteRenderer* renderer = MakeRenderer();
        Sprite* sprite = MakeSprite(200, 200, Vector2f(0.5f, 0.5f), Vector4f(50, 50, 50, 50));
        renderer->SetSprite(sprite->GetInstanceID());
        // Set before the mode changes, so the switch to Sliced already finds the final 4 × 4 size.
        // The borders are 0.5 units wide, which leaves a centre of 3 × 3.
        renderer->SetSize(Vector2f(4, 4));
        renderer->SetDrawMode(kSpriteDrawModeSliced);
        SpriteRenderData* data = renderer->GetRenderData();
        ASSERT_EQ(data, &renderer->GetNineSliceRenderData());
        // A tiling job still held by the fence could be writing the mesh, so this is checked
        // before the vertices are counted.
        EXPECT_FALSE(renderer->GetTilingFence().HoldsJob());
        // Nine patches with four vertices and six indices apiece: 9 × 4 = 36 and 9 × 6 = 54.
        EXPECT_EQ(data->GetMeshData().GetVertexData().GetVertexCount(), 36u);
        EXPECT_EQ(data->GetMeshData().GetIndexCount(), 54u);
        EXPECT_EQ(data->texture.GetInstanceID(), sprite->GetRenderData().texture.GetInstanceID());
        // With true the call just asks, and the answer is no because the new mesh has not been
        // uploaded. With false it uploads, after which the buffers exist and are no longer stale.
        EXPECT_FALSE(renderer->PrepareRenderData(true));
        EXPECT_TRUE(renderer->PrepareRenderData(false));
        EXPECT_NE(data->GetRenderingData(), nullptr);
        EXPECT_FALSE(data->IsBuffersStale());
        EXPECT_EQ(CountNamed("Sprite-Mesh-VB"), 1);
        // The call returns a counted reference, so the caller has to release it.
        SharedMeshData* mesh = renderer->GetMeshDataForDraw();
        ASSERT_NE(mesh, nullptr);
        mesh->Release();

        // A device release drops the buffers of every registered 9-slice render data.
        GetGfxDeviceResourceHooks().releaseResources.Invoke();
        // Stale buffers make the next preparation upload again; the release reached this data
        // through the registry of 9-slice render data.
        EXPECT_TRUE(data->IsBuffersStale());

        // The registry entry belongs to the renderer and not to its sprite. Removing the sprite
        // empties the mesh to 0 vertices but must leave the count as it was.
        const int registered = SpriteRenderer::GetNineSliceRenderDataCount();
        renderer->SetSprite(kInstanceIDNone);
        EXPECT_FALSE(renderer->WasSpriteAssigned());
        EXPECT_EQ(renderer->GetNineSliceRenderData().GetMeshData().GetVertexData().GetVertexCount(), 0u);
        EXPECT_EQ(SpriteRenderer::GetNineSliceRenderDataCount(), registered);
    }

    TEST_F(SpriteRendererTest, RegistryWarnsOnASecondInsertAndForgetsDestroyedRenderers)
    {
        // Taken before the renderer exists, so the checks work with differences and do not depend
        // on what else is registered.
        const int before = SpriteRenderer::GetNineSliceRenderDataCount();
        GameObject* go = nullptr;
        SpriteRenderer* renderer = MakeRenderer(&go);
        EXPECT_EQ(SpriteRenderer::GetNineSliceRenderDataCount(), before + 1);
        {
            threads_test::LogCapture log;
            // Creating the renderer has already registered this data, so this is the second
            // insert.
            SpriteRenderer::RegisterNineSliceRenderData(renderer->GetNineSliceRenderData());
            ASSERT_EQ(log.Messages().size(), 1u);
            EXPECT_NE(log.Messages()[0].find("Attempt to insert 9Slice RenderData twice"), std::string::npos);
        }
        // The warning does not stop the insert: the same data is now listed twice. One entry has
        // to be removed by hand, and destroying the renderer takes out the other, which brings the
        // count back to its start.
        EXPECT_EQ(SpriteRenderer::GetNineSliceRenderDataCount(), before + 2);
        SpriteRenderer::UnregisterNineSliceRenderData(renderer->GetNineSliceRenderData());
        DestroyObjectImmediate(go);
        EXPECT_EQ(SpriteRenderer::GetNineSliceRenderDataCount(), before);
    }

    // [SECTION] Texture properties
    TEST_F(SpriteRendererTest, TheSheetCarriesTheSpriteTexture)
    {
        SpriteRenderer* renderer = MakeRenderer();
        Sprite* sprite = MakeSprite(128, 64);
        renderer->SetSprite(sprite->GetInstanceID());
        const ShaderPropertySheet* sheet = renderer->GetPropertySheet();
        ASSERT_NE(sheet, nullptr);
        // The property sheet overrides the material per renderer, which lets sprites with
        // different textures share one material.
        const TexturePropertyValue* texture = sheet->FindTextureValue(PropertyNameToIndex("_MainTex"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->textureID, sprite->GetRenderData().texture.GetInstanceID());
        // A negative index means that the sheet lacks the property, and GetVector must not be
        // called with it.
        const int texel = sheet->FindProperty(PropertyNameToIndex("_MainTex_TexelSize"), kShaderPropVector);
        ASSERT_GE(texel, 0);
        // Holds 1/width, 1/height, width and height of the texture, here 1/128, 1/64, 128 and 64.
        const Vector4f value = sheet->GetVector(texel);
        EXPECT_FLOAT_EQ(value.x, 1.0f / 128);
        EXPECT_FLOAT_EQ(value.y, 1.0f / 64);
        EXPECT_EQ(value.z, 128.0f);
        EXPECT_EQ(value.w, 64.0f);
        EXPECT_NE(sheet->GetHash(), 0u);
    }

    // [SECTION] Tiling properties
    TEST_F(SpriteRendererTest, TilingPropertiesCompareThresholdsWithinATolerance)
    {
        SpriteRenderer* renderer = MakeRenderer();
        // At 100 pixels per unit the borders of 10 and 40 pixels turn into 0.1 and 0.4, and the
        // 200 × 100 sprite into 2 × 1. The pivot stays a fraction.
        renderer->SetSprite(MakeSprite(200, 100, Vector2f(0.25f, 0.5f), Vector4f(10, 20, 30, 40))->GetInstanceID());
        SpriteTilingProperties p;
        renderer->GetTilingProperties(p);
        EXPECT_FLOAT_EQ(p.border[0], 0.1f);
        EXPECT_FLOAT_EQ(p.border[3], 0.4f);
        EXPECT_EQ(p.pivot, Vector2f(0.25f, 0.5f));
        EXPECT_FLOAT_EQ(p.spriteSize.x, 2.0f);
        EXPECT_FLOAT_EQ(p.spriteSize.y, 1.0f);
        EXPECT_EQ(p.drawMode, kSpriteDrawModeSimple);
        SpriteTilingProperties q = p;
        // A difference of 5e-7 still counts as equal. The second step brings it to about 1.05e-5,
        // which is beyond the tolerance.
        q.threshold += 5e-7f;
        EXPECT_TRUE(p == q);
        q.threshold += 1e-5f;
        EXPECT_TRUE(p != q);
        // Starts again from p, so that the adaptive flag is the one difference left.
        q = p;
        q.adaptive = !p.adaptive;
        EXPECT_TRUE(p != q);
    }

    // [SECTION] Animation binding
    class FakeAnimation : public meshtest::FakeAnimationModule
    {
    public:
        // Checks that the binding is registered for the sprite renderer's type, then lets the base
        // fake store it, where the test picks it up.
        void RegisterBinding(const TypeRecord& type, int index, IAnimationBinding& binding) override
        {
            EXPECT_EQ(&type, ::TypeOf<SpriteRenderer>());
            FakeAnimationModule::RegisterBinding(type, index, binding);
        }
    };

    TEST_F(SpriteRendererTest, SpriteCurvesSwapSpritesAndFloatCurvesFindNoBinding)
    {
        FakeAnimation animation;
        // The module has to be in place before the binding is registered, since registration goes
        // through it.
        SetIAnimation(&animation);
        SpriteRenderer::RegisterAnimationBinding();
        // Checked first because looking up a missing key with [] would insert a null pointer,
        // which the next line would dereference.
        ASSERT_EQ(animation.bindings.count(SpriteRendererAnimationBinding::kBindingIndex), 1u);
        IAnimationBinding& binding = *animation.bindings[SpriteRendererAnimationBinding::kBindingIndex];

        SpriteRenderer* renderer = MakeRenderer();
        Sprite* a = MakeSprite(32, 32);
        Sprite* b = MakeSprite(64, 64);
        GenericBinding generic;
        // The flag tells whether the curve holds object references. "m_Sprite" is accepted just as
        // such a curve, and a colour channel is turned down even then.
        EXPECT_FALSE(binding.GenerateBinding(core::string("m_Sprite"), false, generic));
        EXPECT_FALSE(binding.GenerateBinding(core::string("m_Color.r"), true, generic));
        ASSERT_TRUE(binding.GenerateBinding(core::string("m_Sprite"), true, generic));
        EXPECT_EQ(generic.attribute, 0u);
        BoundCurve bound;
        // The result is the type of value the curve supplies, here Sprite. Binding to an object
        // that is not a sprite renderer gives null.
        EXPECT_EQ(binding.BindValue(renderer, generic, bound), ::TypeOf<Sprite>());
        EXPECT_EQ(binding.BindValue(a, generic, bound), nullptr);
        // The test fills in the target itself; the set and get calls that follow reach the
        // renderer through it.
        bound.target = renderer;
        binding.SetPPtrValue(bound, a->GetInstanceID());
        EXPECT_EQ(renderer->GetCachedSprite(), a);
        binding.SetPPtrValue(bound, b->GetInstanceID());
        EXPECT_EQ(renderer->GetCachedSprite(), b);
        EXPECT_EQ(binding.GetPPtrValue(bound), b->GetInstanceID());
        // The binding deals in object references, so reading it as a float gives a plain 0.
        EXPECT_EQ(binding.GetFloatValue(bound), 0.0f);

        // The binding is cleaned up while the module is still set. The module is then cleared,
        // because it is a local object whose pointer would dangle after the test.
        SpriteRenderer::CleanupAnimationBinding();
        SetIAnimation(nullptr);
    }

    // [SECTION] Tiling settings told to the game object
    TEST_F(SpriteRendererTest, TheGameObjectHearsTheTilingSettingsWhileASpriteIsSet)
    {
        GameObject* go = nullptr;
        SpriteRenderer* renderer = MakeRenderer(&go);
        TilingChangeListener* listener =
            static_cast<TilingChangeListener*>(AddComponentUnchecked(*go, ::TypeOf<TilingChangeListener>()));
        ASSERT_NE(listener, nullptr);
        // With no sprite there is nothing to tile, so a new size is stored without a message.
        renderer->SetSize(Vector2f(3, 3));
        EXPECT_TRUE(listener->heard.empty());  // nothing drawn yet

        renderer->SetSprite(MakeSprite(128, 64, Vector2f(0.25f, 0.5f), Vector4f(16, 0, 16, 0))->GetInstanceID());
        // An assertion, since the entries are indexed right after it. The settings arrive in
        // units: the 16-pixel border as 0.16 and the 128-pixel width as 1.28.
        ASSERT_EQ(listener->heard.size(), 1u);
        EXPECT_EQ(listener->heard[0].drawMode, kSpriteDrawModeSimple);
        EXPECT_FLOAT_EQ(listener->heard[0].spriteSize.x, 1.28f);
        EXPECT_FLOAT_EQ(listener->heard[0].pivot.x, 0.25f);
        EXPECT_FLOAT_EQ(listener->heard[0].border[0], 0.16f);

        renderer->SetDrawMode(kSpriteDrawModeSliced);
        renderer->SetSize(Vector2f(2, 1));
        // One message from the sprite, one from the draw mode and one from the size. The last two
        // differ in their draw size alone.
        ASSERT_EQ(listener->heard.size(), 3u);
        EXPECT_EQ(listener->heard[2].drawMode, kSpriteDrawModeSliced);
        EXPECT_EQ(listener->heard[2].drawSize, Vector2f(2, 1));
        EXPECT_NE(listener->heard[1], listener->heard[2]);

        // Taking the sprite away sends nothing, so the count stays at three.
        renderer->SetSprite(kInstanceIDNone);
        EXPECT_EQ(listener->heard.size(), 3u);
    }

    // [SECTION] Rect transform beside a sprite renderer
    TEST_F(SpriteRendererTest, ARectTransformTakesTheSpriteSizeAndPivot)
    {
        GameObject* go = nullptr;
        SpriteRenderer* renderer = MakeRenderer(&go);
        renderer->SetSprite(MakeSprite(128, 64, Vector2f(0.25f, 0.75f))->GetInstanceID());
        ASSERT_NE(AddComponent(*go, ::TypeOf<UI::RectTransform>()), nullptr);
        // Fetched after the component was added, because the new rect transform takes the place of
        // the game object's plain Transform.
        UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(go->QueryTransform());
        ASSERT_NE(rect, nullptr);
        EXPECT_FLOAT_EQ(rect->GetSizeDelta().x, 1.28f);
        EXPECT_FLOAT_EQ(rect->GetSizeDelta().y, 0.64f);
        EXPECT_FLOAT_EQ(rect->GetPivot().x, 0.25f);
        EXPECT_FLOAT_EQ(rect->GetPivot().y, 0.75f);

        // The same step without a sprite: the rect gets (1, 1), which is also the draw size of a
        // renderer that has had no sprite.
        GameObject* bare = nullptr;
        MakeRenderer(&bare);
        ASSERT_NE(AddComponent(*bare, ::TypeOf<UI::RectTransform>()), nullptr);
        UI::RectTransform* empty = dynamic_cast<UI::RectTransform*>(bare->QueryTransform());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->GetSizeDelta(), Vector2f(1, 1));
    }
}

}  // namespace sprite_renderer_tests
