// The raw image: its quad over the pixel-adjusted rectangle with the UV rectangle scaled by the
// texture, the white texture without one, native size, and what marks it dirty.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/RawImage.h"

namespace raw_image_tests
{

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::Rect;
using MorvaEngine::Texture2D;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::UI::Graphic;
using MorvaEngine::UI::RawImage;
using MorvaEngine::UI::VertexHelper;

namespace
{
    const char kTexelSize[] = "MorvaEngine.Texture::INTERNAL_get_texelSize(MorvaEngine.Vector2&)";

    class RawImageTest : public FoundationTest
    {
    protected:
        void TearDown() override
        {
            Graphic::ForgetWhiteTextureForTests();
            FoundationTest::TearDown();
        }
        Ref<RawImage> NewImage(Rect rect = Rect(0, 0, 100, 50))
        {
            Ref<GameObject> go = Engine().CreateGameObject("Raw");
            SetRect(Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>())), rect);
            Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
            return Cast<RawImage>(AddScript(go, ClassOf<RawImage>()));
        }
        static Ref<Texture2D> NewTexture(int32_t width, int32_t height)
        {
            Recorder().SetResult(kTexelSize, Vector2(1.0f / (float)width, 1.0f / (float)height));
            return Ref<Texture2D>::FromObject(fake_engine::NewTexture(ClassOf<Texture2D>(), "Photo", width, height));
        }
        static Ref<VertexHelper> MeshOf(Ref<RawImage> image)
        {
            image->SetVerticesDirty();
            image->Rebuild(MorvaEngine::UI::CanvasUpdate::PreRender);
            return Graphic::get_sharedVertexHelper();
        }
        static UIVertex Vertex(Ref<VertexHelper> vh, int32_t i)
        {
            UIVertex v{};
            vh->PopulateUIVertex(v, i);
            return v;
        }
        // Counts the vertex and material marks while body runs.
        template<class Body>
        static std::pair<int32_t, int32_t> Marks(Ref<RawImage> image, Body body)
        {
            static std::pair<int32_t, int32_t> s_Marks;
            s_Marks = { 0, 0 };
            Ref<MorvaEngine::Events::MorvaAction<>> vertices = MorvaEngine::Events::MorvaAction<>::Create([] { ++s_Marks.first; });
            Ref<MorvaEngine::Events::MorvaAction<>> material = MorvaEngine::Events::MorvaAction<>::Create([] { ++s_Marks.second; });
            image->RegisterDirtyVerticesCallback(vertices);
            image->RegisterDirtyMaterialCallback(material);
            body();
            image->UnregisterDirtyVerticesCallback(vertices);
            image->UnregisterDirtyMaterialCallback(material);
            Frame();
            return s_Marks;
        }
    };

    TEST_F(RawImageTest, WithoutATextureTheWhiteTextureIsDrawnInTheGraphicsColour)
    {
        Ref<Texture2D> white = NewTexture(4, 4);
        Recorder().SetObjectResult("MorvaEngine.Texture2D::get_whiteTexture()", white.GetObject());
        Ref<RawImage> image = NewImage(Rect(-50, -25, 100, 50));
        image->set_color(Color(1, 0, 0, 0.5f));
        EXPECT_EQ(image->get_mainTexture().Get(), white.Get());
        EXPECT_FALSE(image->get_useLegacyMeshGeneration());
        Ref<VertexHelper> vh = MeshOf(image);
        ASSERT_EQ(vh->get_currentVertCount(), 4);
        const Vector2 corners[] = { Vector2(-50, -25), Vector2(-50, 25), Vector2(50, 25), Vector2(50, -25) };
        const Vector2 uvs[] = { Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) };
        for (int32_t i = 0; i < 4; ++i)
        {
            const UIVertex v = Vertex(vh, i);
            EXPECT_EQ(Vector2(v.position.x, v.position.y), corners[i]) << i;
            EXPECT_EQ(v.position.z, 0.0f);
            EXPECT_EQ(v.uv0, uvs[i]) << i;
            EXPECT_EQ((int)v.color.r, 255);
            EXPECT_EQ((int)v.color.a, 127);
        }

        // The material's main texture comes before the white one; no texture at all draws nothing.
        Ref<MorvaEngine::Shader> shader = Ref<MorvaEngine::Shader>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Shader>(), "UI/Test"));
        Ref<MorvaEngine::Material> material = New<MorvaEngine::Material>(shader);
        Ref<Texture2D> onMaterial = NewTexture(8, 8);
        material->set_texture(onMaterial);
        image->set_material(material);
        EXPECT_EQ(image->get_mainTexture().Get(), onMaterial.Get());
        image->set_material(nullptr);
        Recorder().SetObjectResult("MorvaEngine.Texture2D::get_whiteTexture()", nullptr);
        Graphic::ForgetWhiteTextureForTests();
        EXPECT_EQ(MeshOf(image)->get_currentVertCount(), 0);
        image->SetNativeSize();
        EXPECT_FALSE(AnyAnchorWritten(image->get_rectTransform()));
    }

    TEST_F(RawImageTest, TheUvRectangleIsScaledByTheTextureAndGivesTheNativeSize)
    {
        Ref<RawImage> image = NewImage();
        Ref<Texture2D> photo = NewTexture(256, 128);
        image->set_texture(photo);
        image->set_uvRect(Rect(0.5f, 0, 0.5f, 1));
        Ref<VertexHelper> vh = MeshOf(image);
        ASSERT_EQ(vh->get_currentVertCount(), 4);
        EXPECT_EQ(Vertex(vh, 0).uv0, Vector2(0.5f, 0));
        EXPECT_EQ(Vertex(vh, 2).uv0, Vector2(1, 1));
        image->SetNativeSize();
        EXPECT_EQ(image->get_rectTransform()->get_sizeDelta(), Vector2(128, 128));
        EXPECT_EQ(image->get_rectTransform()->get_anchorMax(), image->get_rectTransform()->get_anchorMin());

        // Halves go to the even neighbour: 256 * 0.5078125 = 130.0, 128 * 0.50390625 = 64.5 -> 64.
        image->set_uvRect(Rect(0, 0, 0.5078125f, 0.50390625f));
        image->SetNativeSize();
        EXPECT_EQ(image->get_rectTransform()->get_sizeDelta(), Vector2(130, 64));

        // A negative width mirrors: the UVs are used as they are.
        image->set_uvRect(Rect(1, 0, -1, 1));
        vh = MeshOf(image);
        EXPECT_EQ(Vertex(vh, 0).uv0, Vector2(1, 0));
        EXPECT_EQ(Vertex(vh, 3).uv0, Vector2(0, 0));
    }

    TEST_F(RawImageTest, OnlyARealChangeMarksTheImage)
    {
        Ref<RawImage> image = NewImage();
        Ref<Texture2D> photo = NewTexture(16, 16);
        Frame();
        EXPECT_EQ(Marks(image, [&] { image->set_uvRect(Rect(0, 0, 1, 1)); }), std::make_pair(0, 0));
        EXPECT_EQ(Marks(image, [&] { image->set_uvRect(Rect(0, 0, 1, 0.5f)); }), std::make_pair(1, 0));
        EXPECT_EQ(Marks(image, [&] { image->set_texture(photo); }), std::make_pair(1, 1));
        EXPECT_EQ(Marks(image, [&] { image->set_texture(photo); }), std::make_pair(0, 0));
        EXPECT_EQ(image->get_texture().Get(), photo.Get());
    }

    TEST_F(RawImageTest, TheTextureIsStoredWithItsEarlierKey)
    {
        using System::Reflection::BindingFlags;
        Ref<Array<Ref<System::Reflection::FieldInfo>>> fields =
            TypeOf<RawImage>()->GetFields(BindingFlags::Instance | BindingFlags::NonPublic | BindingFlags::DeclaredOnly);
        ASSERT_EQ(fields->get_Length(), 2);
        EXPECT_EQ(Utf8(fields->at(0)->get_Name()), "m_Texture");
        EXPECT_EQ(Utf8(fields->at(1)->get_Name()), "m_UVRect");
        EXPECT_EQ(api_test::EarlierNamesOf(fields->at(0)), (std::vector<std::string>{ "m_Tex" }));
    }
}

}  // namespace raw_image_tests
