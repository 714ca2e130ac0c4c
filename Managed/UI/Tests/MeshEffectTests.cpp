// The mesh effect base (its graphic found on the same object, dirtied on enable, disable and
// animation) and the vertex helper's triangle-list streams the effects work on.
#include "Managed/UI/Tests/FoundationTestSupport.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"

#include "Managed/UI/Core/BaseMeshEffect.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace ui_test;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::Color32;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::Vector4;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::VertexHelper;

namespace ui_test
{
    // Moves every vertex up by 1; tells which graphic it found.
    class RaiseEffect final : public MorvaEngine::UI::BaseMeshEffect
    {
        QUORAX_CLASS(RaiseEffect, "", "RaiseEffect", MorvaEngine::UI::BaseMeshEffect)

    public:
        void ModifyMesh(Ref<VertexHelper> vh) override
        {
            for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
            {
                UIVertex v;
                vh->PopulateUIVertex(v, i);
                v.position.y += 1.0f;
                vh->SetUIVertex(v, i);
            }
        }
        Ref<MorvaEngine::UI::Graphic> Found() { return get_graphic(); }
    };
}

QUORAX_REGISTER(ui_test::RaiseEffect, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using VertexList = System::Collections::Generic::List<UIVertex>;

    class MeshEffectTest : public FoundationTest
    {
    protected:
        static UIVertex Vertex(float x, float y, uint8_t tag)
        {
            UIVertex v;
            v.position = Vector3(x, y, 0);
            v.normal = Vector3(0, 0, -1);
            v.color = Color32(tag, 0, 0, 255);
            v.uv0 = Vector2(tag, 0);
            v.uv1 = Vector2(0, tag);
            v.uv2 = Vector2(tag, tag);
            v.uv3 = Vector2(-tag, tag);
            v.tangent = Vector4(1, 0, 0, tag);
            return v;
        }
        static Ref<Array<UIVertex>> Quad()
        {
            Ref<Array<UIVertex>> quad = Array<UIVertex>::New(4);
            quad->at(0) = Vertex(0, 0, 1);
            quad->at(1) = Vertex(0, 100, 2);
            quad->at(2) = Vertex(100, 100, 3);
            quad->at(3) = Vertex(100, 0, 4);
            return quad;
        }
        static bool Same(const UIVertex& a, const UIVertex& b)
        {
            return a.position == b.position && a.normal == b.normal && a.color.r == b.color.r && a.color.a == b.color.a && a.uv0 == b.uv0 &&
                   a.uv1 == b.uv1 && a.uv2 == b.uv2 && a.uv3 == b.uv3 && a.tangent == b.tangent;
        }
    };

    TEST_F(MeshEffectTest, TheStreamHasOneVertexPerCornerAndComesBackWithEveryChannel)
    {
        Ref<VertexHelper> vh = New<VertexHelper>();
        vh->AddUIVertexQuad(Quad());
        Ref<VertexList> stream = New<VertexList>();
        stream->Add(Vertex(9, 9, 9));  // replaced
        vh->GetUIVertexStream(stream);
        ASSERT_EQ(stream->get_Count(), 6);
        const int32_t corners[] = { 0, 1, 2, 2, 3, 0 };
        for (int32_t i = 0; i < 6; ++i)
        {
            UIVertex expected;
            vh->PopulateUIVertex(expected, corners[i]);
            EXPECT_TRUE(Same(stream->get_Item(i), expected)) << i;
        }
        EXPECT_EQ(stream->get_Item(1).uv2, Vector2(0, 0));  // the quad's add drops uv2 and uv3

        Ref<VertexHelper> refilled = New<VertexHelper>();
        refilled->AddVert(Vertex(5, 5, 5));  // replaced
        Ref<VertexList> triangles = New<VertexList>();
        for (int32_t i = 0; i < 4; ++i)
            triangles->Add(Quad()->at(i < 3 ? i : 0));
        triangles->RemoveAt(3);
        refilled->AddUIVertexTriangleStream(triangles);
        EXPECT_EQ(refilled->get_currentVertCount(), 3);
        EXPECT_EQ(IndicesOf(refilled), (std::vector<int32_t>{ 0, 1, 2 }));
        for (int32_t i = 0; i < 3; ++i)
        {
            UIVertex got;
            refilled->PopulateUIVertex(got, i);
            EXPECT_TRUE(Same(got, Quad()->at(i))) << i;  // uv2 and uv3 too
        }
        refilled->AddUIVertexTriangleStream(nullptr);
        vh->GetUIVertexStream(nullptr);
        EXPECT_EQ(refilled->get_currentVertCount(), 3);
        vh->Dispose();
        refilled->Dispose();
    }

    TEST_F(MeshEffectTest, AnEffectWithoutAGraphicSwitchesHarmlessly)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Plain");
        Ref<RaiseEffect> effect = Cast<RaiseEffect>(AddScript(go, ClassOf<RaiseEffect>()));
        for (const char* message : { "OnEnable", "OnDisable", "OnDidApplyAnimationProperties" })
            SendEngineMessage(effect, message);
        EXPECT_EQ(effect->Found().Get(), nullptr);
    }

    TEST_F(MeshEffectTest, SwitchingOrAnimatingAnEffectQueuesItsGraphicForRebuild)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Label");
        Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
        Engine().AddComponent(go, ClassOf<RectTransform>());
        Ref<Image> image = Cast<Image>(AddScript(go, ClassOf<Image>()));
        Ref<RaiseEffect> effect = Cast<RaiseEffect>(AddScript(go, ClassOf<RaiseEffect>()));
        EXPECT_EQ(effect->Found().Get(), image.Get());
        for (const char* message : { "OnEnable", "OnDisable", "OnDidApplyAnimationProperties" })
        {
            int32_t dirty = 0;
            Ref<MorvaEngine::Events::MorvaAction<>> watch = MorvaEngine::Events::MorvaAction<>::Create([&dirty] { ++dirty; });
            image->RegisterDirtyVerticesCallback(watch);
            Frame();  // empties the queue
            SendEngineMessage(effect, message);
            EXPECT_EQ(dirty, 1) << message;
            image->UnregisterDirtyVerticesCallback(watch);
        }
        // Its own rewrite works on the helper it is given.
        Ref<VertexHelper> vh = New<VertexHelper>();
        vh->AddUIVertexQuad(Quad());
        effect->ModifyMesh(vh);
        UIVertex top;
        vh->PopulateUIVertex(top, 1);
        EXPECT_EQ(top.position.y, 101.0f);
        vh->Dispose();
    }
}
