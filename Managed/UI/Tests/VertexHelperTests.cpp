// The vertex helper: its channels, quads, the three stream operations through the canvas
// renderer's converters, the mesh it fills and its pooled lists.
#include "Managed/UI/Tests/FoundationTestSupport.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"

#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/VertexHelper.h"

using namespace ui_test;
using MorvaEngine::Color32;
using MorvaEngine::Mesh;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::Vector4;
using MorvaEngine::UI::ListPool;
using MorvaEngine::UI::ObjectPool;
using MorvaEngine::UI::VertexHelper;

namespace
{
    template<class T> using ManagedList = System::Collections::Generic::List<T>;

    class VertexHelperTest : public FoundationTest
    {
    protected:
        // A vertex whose every channel carries n.
        static UIVertex Numbered(int32_t n)
        {
            const float f = (float)n;
            UIVertex v{};
            v.position = Vector3(f, f + 0.5f, 1);
            v.normal = Vector3(0, f, 0);
            v.color = Color32((uint8_t)n, 2, 3, 4);
            v.uv0 = Vector2(f, 0), v.uv1 = Vector2(0, f), v.uv2 = Vector2(f, f), v.uv3 = Vector2(-f, f);
            v.tangent = Vector4(f, 0, 0, 1);
            return v;
        }
        static Ref<ManagedList<UIVertex>> Stream(int32_t count)
        {
            Ref<ManagedList<UIVertex>> stream = New<ManagedList<UIVertex>>();
            for (int32_t i = 0; i < count; ++i)
                stream->Add(Numbered(i + 1));
            return stream;
        }
        static ::testing::AssertionResult SameVertex(const UIVertex& a, const UIVertex& b)
        {
            if (a.position == b.position && a.normal == b.normal && a.color.r == b.color.r && a.uv0 == b.uv0 && a.uv1 == b.uv1 &&
                a.uv2 == b.uv2 && a.uv3 == b.uv3 && a.tangent == b.tangent)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "vertex at (" << a.position.x << ", " << a.position.y << ") differs";
        }
        template<class T> static int32_t ListsOut()
        {
            return Cast<ObjectPool<ManagedList<T>>>(api_test::GetField(Ref<System::Object>(), TypeOf<ListPool<T>>(), "s_ListPool"))
                ->get_countActive();
        }
    };
}

TEST_F(VertexHelperTest, TheVertexHelperKeepsItsChannelsInStep)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    Ref<Array<UIVertex>> quad = Array<UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        quad->at(i) = UIVertex::GetDefaultVertex();
        quad->at(i).position = Vector3((float)i, 0);
        quad->at(i).uv2 = Vector2(5, 5);  // not taken
    }
    vh->AddUIVertexQuad(quad);
    vh->AddUIVertexQuad(quad);
    EXPECT_EQ(vh->get_currentVertCount(), 8);
    ASSERT_EQ(vh->get_currentIndexCount(), 12);

    vh->AddVert(Vector3(7, 8, 9), Color32(1, 2, 3, 4), Vector2(0.5f, 0.25f));
    UIVertex v{};
    vh->PopulateUIVertex(v, 8);
    EXPECT_TRUE(v.normal == Vector3(0, 0, -1));
    EXPECT_TRUE(v.tangent == Vector4(1, 0, 0, -1));
    EXPECT_TRUE(v.uv1 == Vector2(0, 0) && v.uv2 == Vector2(0, 0) && v.uv3 == Vector2(0, 0));
    EXPECT_EQ(v.color.a, 4);
    vh->PopulateUIVertex(v, 3);
    EXPECT_TRUE(v.position == Vector3(3, 0));
    EXPECT_TRUE(v.uv2 == Vector2(0, 0));

    v.position = Vector3(-1, -2, -3);
    v.uv3 = Vector2(0.75f, 0.5f);
    vh->SetUIVertex(v, 0);
    UIVertex back{};
    vh->PopulateUIVertex(back, 0);
    EXPECT_TRUE(back.position == Vector3(-1, -2, -3) && back.uv3 == Vector2(0.75f, 0.5f));
    Raised<System::ArgumentOutOfRangeException>([&] { vh->PopulateUIVertex(v, 9); });

    vh->Clear();
    EXPECT_EQ(vh->get_currentVertCount(), 0);
    EXPECT_EQ(vh->get_currentIndexCount(), 0);
    vh->Dispose();
    Raised<System::NullReferenceException>([&] { vh->get_currentVertCount(); });
}

TEST_F(VertexHelperTest, AQuadsIndicesFollowTheVerticesBeforeIt)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    Ref<Array<UIVertex>> quad = Array<UIVertex>::New(4);
    vh->AddUIVertexQuad(quad);
    vh->AddUIVertexQuad(quad);
    EXPECT_EQ(IndicesOf(vh), (std::vector<int32_t>{ 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4 }));
}

TEST_F(VertexHelperTest, FillMeshRefusesFrom65000PositionsOn)
{
    Ref<Mesh> mesh = Ref<Mesh>::FromObject(fake_engine::NewMesh("Big"));
    Ref<VertexHelper> vh = New<VertexHelper>();
    for (int32_t i = 0; i < 64999; ++i)
        vh->AddVert(Vector3((float)i, 0), MorvaEngine::Color32(), Vector2());
    vh->FillMesh(mesh);
    EXPECT_EQ(mesh->get_vertexCount(), 64999);
    vh->AddVert(Vector3(), MorvaEngine::Color32(), Vector2());
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { vh->FillMesh(mesh); }), "Mesh can not have more than 65000 vertices");
    EXPECT_EQ(mesh->get_vertexCount(), 0) << "cleared first";
    vh->Dispose();
}

TEST_F(VertexHelperTest, AddVertOfAVertexDropsItsThirdAndFourthUvs)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    vh->AddVert(Numbered(3));
    UIVertex v{};
    vh->PopulateUIVertex(v, 0);
    UIVertex expected = Numbered(3);
    expected.uv2 = expected.uv3 = Vector2(0, 0);
    EXPECT_TRUE(SameVertex(v, expected));
}

TEST_F(VertexHelperTest, AVertexStreamAppendsEveryChannelAndItsIndicesUnchanged)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    vh->AddVert(Numbered(9));
    vh->AddTriangle(0, 0, 0);
    Ref<ManagedList<int32_t>> indices = New<ManagedList<int32_t>>();
    for (int32_t i : { 1, 2, 3, 7 })
        indices->Add(i);

    vh->AddUIVertexStream(Stream(3), indices);
    ASSERT_EQ(vh->get_currentVertCount(), 4);
    for (int32_t i = 0; i < 3; ++i)
    {
        UIVertex v{};
        vh->PopulateUIVertex(v, i + 1);
        EXPECT_TRUE(SameVertex(v, Numbered(i + 1)));
    }
    EXPECT_EQ(IndicesOf(vh), (std::vector<int32_t>{ 0, 0, 0, 1, 2, 3, 7 }));

    // Without vertices only the indices go in; without indices only the vertices.
    vh->AddUIVertexStream(nullptr, indices);
    EXPECT_EQ(vh->get_currentVertCount(), 4);
    EXPECT_EQ(vh->get_currentIndexCount(), 11);
    vh->AddUIVertexStream(Stream(2), nullptr);
    EXPECT_EQ(vh->get_currentVertCount(), 6);
    EXPECT_EQ(vh->get_currentIndexCount(), 11);
    Ref<Mesh> mesh = Ref<Mesh>::FromObject(fake_engine::NewMesh("Two"));
    vh->Clear();
    vh->AddUIVertexStream(Stream(2), nullptr);
    vh->FillMesh(mesh);  // the eight channels still agree
    EXPECT_EQ(mesh->get_vertexCount(), 2);
}

TEST_F(VertexHelperTest, ATriangleStreamReplacesTheGeometryAndComesBackWhole)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    vh->AddUIVertexQuad(Array<UIVertex>::New(4));
    vh->AddUIVertexTriangleStream(Stream(6));
    ASSERT_EQ(vh->get_currentVertCount(), 6);
    EXPECT_EQ(IndicesOf(vh), (std::vector<int32_t>{ 0, 1, 2, 3, 4, 5 }));

    Ref<ManagedList<UIVertex>> out = Stream(10);  // replaced, not appended to
    vh->GetUIVertexStream(out);
    ASSERT_EQ(out->get_Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(SameVertex(out->get_Item(i), Numbered(i + 1)));

    // One vertex per index, in index order.
    vh->Clear();
    vh->AddUIVertexQuad(Array<UIVertex>::New(4));
    vh->SetUIVertex(Numbered(5), 3);
    vh->GetUIVertexStream(out);
    ASSERT_EQ(out->get_Count(), 6);
    EXPECT_TRUE(SameVertex(out->get_Item(4), Numbered(5)));

    vh->AddUIVertexTriangleStream(nullptr);
    vh->GetUIVertexStream(nullptr);
    EXPECT_EQ(vh->get_currentVertCount(), 4);
}

TEST_F(VertexHelperTest, ClearThenFillMeshGivesAnEmptyMesh)
{
    Ref<Mesh> mesh = Ref<Mesh>::FromObject(fake_engine::NewMesh("Quad"));
    Ref<VertexHelper> vh = New<VertexHelper>();
    vh->AddUIVertexQuad(Array<UIVertex>::New(4));
    vh->FillMesh(mesh);
    ASSERT_EQ(mesh->get_vertexCount(), 4);
    vh->Clear();
    vh->FillMesh(mesh);
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    EXPECT_EQ(mesh->GetIndices(0)->get_Length(), 0);
}

TEST_F(VertexHelperTest, DisposeReturnsTheNineListsToTheirPools)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    const int32_t vectors3 = ListsOut<Vector3>(), vectors2 = ListsOut<Vector2>(), ints = ListsOut<int32_t>();
    const int32_t colours = ListsOut<Color32>(), vectors4 = ListsOut<Vector4>();
    vh->Dispose();
    EXPECT_EQ(ListsOut<Vector3>(), vectors3 - 2);  // positions, normals
    EXPECT_EQ(ListsOut<Vector2>(), vectors2 - 4);
    EXPECT_EQ(ListsOut<int32_t>(), ints - 1);
    EXPECT_EQ(ListsOut<Color32>(), colours - 1);
    EXPECT_EQ(ListsOut<Vector4>(), vectors4 - 1);
    Raised<System::NullReferenceException>([&] { vh->AddVert(Numbered(1)); });
    Raised<System::NullReferenceException>([&] { vh->AddTriangle(0, 1, 2); });
    Raised<System::NullReferenceException>([&] { vh->Clear(); });
    Raised<System::NullReferenceException>([&] { vh->FillMesh(Ref<Mesh>::FromObject(fake_engine::NewMesh("Late"))); });
}
