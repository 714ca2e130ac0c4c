// The vertex helper: its channels, quads, the three stream operations through the canvas
// renderer's converters, the mesh it fills and its pooled lists.
#include "Managed/UI/Tests/FoundationTestSupport.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"

#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/VertexHelper.h"

#include <functional>
#include <string>
#include <vector>

namespace vertex_helper_tests
{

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
            // Each channel gets a different pattern, so channels that were mixed up or dropped
            // show in a comparison. For n = 3 the position is (3, 3.5, 1), uv0 is (3, 0), uv1 is
            // (0, 3) and uv3 is (-3, 3). Of the colour only red carries n, cut to a byte.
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
            // Element i is Numbered(i + 1). Starting at 1 keeps the first vertex from having
            // mostly zero channels, which would look like one that was never filled in.
            Ref<ManagedList<UIVertex>> stream = New<ManagedList<UIVertex>>();
            for (int32_t i = 0; i < count; ++i)
                stream->Add(Numbered(i + 1));
            return stream;
        }
        static ::testing::AssertionResult SameVertex(const UIVertex& a, const UIVertex& b)
        {
            // Only red is compared for the colour, since Numbered gives the other three the same
            // values for every n.
            if (a.position == b.position && a.normal == b.normal && a.color.r == b.color.r && a.uv0 == b.uv0 && a.uv1 == b.uv1 &&
                a.uv2 == b.uv2 && a.uv3 == b.uv3 && a.tangent == b.tangent)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "vertex at (" << a.position.x << ", " << a.position.y << ") differs";
        }
        template<class T> static int32_t ListsOut()
        {
            // The pool is a static field, one for each element type, so it is read without an
            // object. Its active count is the number of lists handed out and not yet returned.
            return Cast<ObjectPool<ManagedList<T>>>(api_test::GetField(Ref<System::Object>(), TypeOf<ListPool<T>>(), "s_ListPool"))
                ->get_countActive();
        }
    };
}

TEST_F(VertexHelperTest, TheVertexHelperKeepsItsChannelsInStep)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    // Two quads give 4 + 4 vertices and 6 + 6 indices. The positions run from 0 to 3 in x, so that
    // a vertex read back can be told from its neighbours.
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

    // This form takes only position, colour and the first texture coordinates. The helper fills in
    // the rest: a normal facing -z, the matching tangent, and zero for the other three coordinate
    // pairs. It is the ninth vertex, hence index 8.
    vh->AddVert(Vector3(7, 8, 9), Color32(1, 2, 3, 4), Vector2(0.5f, 0.25f));
    UIVertex v{};
    vh->PopulateUIVertex(v, 8);
    EXPECT_TRUE(v.normal == Vector3(0, 0, -1));
    EXPECT_TRUE(v.tangent == Vector4(1, 0, 0, -1));
    EXPECT_TRUE(v.uv1 == Vector2(0, 0) && v.uv2 == Vector2(0, 0) && v.uv3 == Vector2(0, 0));
    EXPECT_EQ(v.color.a, 4);
    // The last vertex of the first quad: its position came through, while the (5, 5) given as uv2
    // was left behind and reads as zero.
    vh->PopulateUIVertex(v, 3);
    EXPECT_TRUE(v.position == Vector3(3, 0));
    EXPECT_TRUE(v.uv2 == Vector2(0, 0));

    v.position = Vector3(-1, -2, -3);
    v.uv3 = Vector2(0.75f, 0.5f);
    // Unlike adding a vertex, overwriting one stores all its channels, so the uv3 set here does
    // come back.
    vh->SetUIVertex(v, 0);
    UIVertex back{};
    vh->PopulateUIVertex(back, 0);
    EXPECT_TRUE(back.position == Vector3(-1, -2, -3) && back.uv3 == Vector2(0.75f, 0.5f));
    // Nine vertices make 8 the last valid index.
    Raised<System::ArgumentOutOfRangeException>([&] { vh->PopulateUIVertex(v, 9); });

    // Clear empties the lists and keeps them, so the counts can still be read as 0. Dispose gives
    // the lists away, and from then on even asking for a count raises.
    vh->Clear();
    EXPECT_EQ(vh->get_currentVertCount(), 0);
    EXPECT_EQ(vh->get_currentIndexCount(), 0);
    vh->Dispose();
    Raised<System::NullReferenceException>([&] { vh->get_currentVertCount(); });
}

namespace
{
    // Every list of a helper as it stands: counts, capacities and elements.
    struct HelperState
    {
        // One line of text for each list. Comparing text makes the equality trivial, and a
        // mismatch can be printed as it is.
        std::vector<std::string> lines;
        bool operator==(const HelperState&) const = default;
    };

    template<class T>
    void Describe(HelperState& state, Ref<VertexHelper> vh, const char* field)
    {
        Ref<System::Collections::Generic::List<T>> list =
            Cast<System::Collections::Generic::List<T>>(api_test::GetField(vh, TypeOf<VertexHelper>(), field));
        // The capacity is part of the state on purpose: a fast path must also grow its lists to
        // the same size as the calls it replaces. Six indices in a list with room for eight begin
        // \"m_Indices 6/8:\".
        std::string line = std::string(field) + " " + std::to_string(list->get_Count()) + "/" + std::to_string(list->get_Capacity()) + ":";
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            const T item = list->get_Item(i);
            // Elements are written byte by byte, so values that compare equal but differ in their
            // bits still count as different, as 0.0f and -0.0f do.
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&item);
            line += " ";
            for (size_t b = 0; b < sizeof(T); ++b)
                line += std::to_string(bytes[b]) + (b + 1 < sizeof(T) ? "." : "");
        }
        state.lines.push_back(line);
    }

    HelperState StateOf(Ref<VertexHelper> vh)
    {
        // The fixed order of the nine lists matters: SameState compares line i of one helper with
        // line i of the other.
        HelperState state;
        Describe<Vector3>(state, vh, "m_Positions");
        Describe<Color32>(state, vh, "m_Colors");
        Describe<Vector2>(state, vh, "m_Uv0S");
        Describe<Vector2>(state, vh, "m_Uv1S");
        Describe<Vector2>(state, vh, "m_Uv2S");
        Describe<Vector2>(state, vh, "m_Uv3S");
        Describe<Vector3>(state, vh, "m_Normals");
        Describe<Vector4>(state, vh, "m_Tangents");
        Describe<int32_t>(state, vh, "m_Indices");
        return state;
    }

    // Pooled lists arrive with whatever capacity they last grew to: every list gets exactly
    // slack free slots, so that helpers built alike grow alike.
    template<class T>
    void SetSlack(Ref<VertexHelper> vh, const char* field, int32_t slack)
    {
        Ref<System::Collections::Generic::List<T>> list =
            Cast<System::Collections::Generic::List<T>>(api_test::GetField(vh, TypeOf<VertexHelper>(), field));
        // Relative to the current count, so it has to run after the helper's contents are set up.
        // Eight elements with slack 2 give a capacity of 10, and adding four more then has to grow
        // the list partway.
        list->set_Capacity(list->get_Count() + slack);
    }

    void SetSlack(Ref<VertexHelper> vh, int32_t slack)
    {
        // The same number of free slots in each list still means different growth points, because
        // a quad adds four elements to the vertex channels and six to the indices.
        SetSlack<Vector3>(vh, "m_Positions", slack);
        SetSlack<Color32>(vh, "m_Colors", slack);
        SetSlack<Vector2>(vh, "m_Uv0S", slack);
        SetSlack<Vector2>(vh, "m_Uv1S", slack);
        SetSlack<Vector2>(vh, "m_Uv2S", slack);
        SetSlack<Vector2>(vh, "m_Uv3S", slack);
        SetSlack<Vector3>(vh, "m_Normals", slack);
        SetSlack<Vector4>(vh, "m_Tangents", slack);
        SetSlack<int32_t>(vh, "m_Indices", slack);
    }

    ::testing::AssertionResult SameState(Ref<VertexHelper> a, Ref<VertexHelper> b)
    {
        const HelperState sa = StateOf(a), sb = StateOf(b);
        if (sa == sb)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        // Both states have a line for each of the nine lists, so one index serves for both. Only
        // the lists that differ are printed, one helper's line above the other's.
        for (size_t i = 0; i < sa.lines.size(); ++i)
            if (sa.lines[i] != sb.lines[i])
                failure << "\n  " << sa.lines[i] << "\n  " << sb.lines[i];
        return failure;
    }
}

// The quad fast paths against the vertex-by-vertex calls they stand for, from helpers whose
// lists sit below, at and past their growth points and whose channels are out of step.
TEST_F(VertexHelperTest, TheQuadFastPathsAddWhatSingleAddsWould)
{
    using Setup = std::function<void(Ref<VertexHelper>)>;
    // Each start is replayed on a fresh set of helpers for every combination below, so that they
    // begin with the same contents and only the way the quads are added differs.
    const std::pair<const char*, Setup> starts[] = {
        { "new", [](Ref<VertexHelper>) {} },
        { "two vertices, a triangle", [](Ref<VertexHelper> vh) {
             vh->AddVert(Numbered(1));
             vh->AddVert(Numbered(2));
             vh->AddTriangle(0, 1, 1);
         } },
        { "a full quad", [](Ref<VertexHelper> vh) { vh->AddUIVertexQuad(Array<UIVertex>::New(4)); } },
        { "indices only", [](Ref<VertexHelper> vh) {
             // Five indices and not a single vertex. A quad added next must number its triangles
             // from the vertex count, 0, and not from anything in the index list.
             Ref<ManagedList<int32_t>> indices = New<ManagedList<int32_t>>();
             for (int32_t i : { 4, 3, 2, 1, 0 })
                 indices->Add(i);
             vh->AddUIVertexStream(nullptr, indices);
         } },
        { "cleared after seven quads", [](Ref<VertexHelper> vh) {
             for (int32_t q = 0; q < 7; ++q)
                 vh->AddUIVertexQuad(Array<UIVertex>::New(4));
             vh->Clear();
         } },
    };
    // The corners of the rectangle from (-1.5, 2) to (3, 7.25) in the order AddQuad lays them down
    // from its minimum and maximum: up the left side, then down the right. The coordinates below
    // follow the same order.
    const Vector3 corners[4] = { Vector3(-1.5f, 2, 0), Vector3(-1.5f, 7.25f, 0), Vector3(3, 7.25f, 0), Vector3(3, 2, 0) };
    const Vector2 uvs[4] = { Vector2(0.125f, 0.5f), Vector2(0.125f, 1), Vector2(0.75f, 1), Vector2(0.75f, 0.5f) };
    // Not a rectangle, so it can only go through the form that takes four points. The negative
    // zero and the very large value check that coordinates are copied as they are.
    const Vector3 skewed[4] = { Vector3(0, 0, 1), Vector3(-0.0f, 1, 0), Vector3(1e30f, 2, 0), Vector3(5, -3, 0) };
    const Color32 colour(10, 20, 30, 40);
    for (const auto& [name, setup] : starts)
    {
        for (const auto& [quads, slack] : { std::pair{ 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 7 }, { 5, 1 }, { 5, 30 } })
        {
            // The pairs put the growth at different places. One quad with slack 2 outgrows the
            // vertex lists at its third vertex; two quads with slack 7 do so only at the eighth.
            // Five quads with slack 30 need 20 vertices and 30 indices, so nothing has to grow and
            // the index list ends exactly full.
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(quads) + " quads, slack " + std::to_string(slack));
            Ref<VertexHelper> single = New<VertexHelper>(), rect = New<VertexHelper>(), points = New<VertexHelper>();
            Ref<VertexHelper> batch = New<VertexHelper>();
            for (Ref<VertexHelper> vh : { single, rect, points, batch })
            {
                // Contents first, then the slack, which is counted from whatever the setup left in
                // the lists.
                setup(vh);
                SetSlack(vh, slack);
            }
            std::vector<Vector3> batchPositions;
            std::vector<Vector2> batchUvs;
            for (int32_t q = 0; q < quads; ++q)
            {
                // Even quads use the rectangle and odd ones the skewed points, four after another
                // in one flat array. The loop below has to alternate in the same way, or the
                // helpers would differ for no fault of the fast paths.
                batchPositions.insert(batchPositions.end(), q % 2 == 0 ? corners : skewed, (q % 2 == 0 ? corners : skewed) + 4);
                batchUvs.insert(batchUvs.end(), uvs, uvs + 4);
            }
            // Adds the whole batch in one call. Even so, its lists must end with the capacities
            // that adding the vertices one by one produces.
            batch->AddQuads(batchPositions.data(), batchUvs.data(), quads, colour);
            for (int32_t q = 0; q < quads; ++q)
            {
                const Vector3* at = q % 2 == 0 ? corners : skewed;
                // Taken before the four vertices go in, since the triangles count from it. With 8
                // vertices present the indices are 8, 9, 10 and 10, 11, 8.
                const int32_t start = single->get_currentVertCount();
                for (int32_t i = 0; i < 4; ++i)
                    single->AddVert(at[i], colour, uvs[i]);
                single->AddTriangle(start, start + 1, start + 2);
                single->AddTriangle(start + 2, start + 3, start);
                // For the rectangle this helper uses the minimum and maximum form, while points
                // passes the four corners each time. Both forms are thus held against the same
                // single adds.
                if (q % 2 == 0)
                    rect->AddQuad(Vector2(-1.5f, 2), Vector2(3, 7.25f), colour, Vector2(0.125f, 0.5f), Vector2(0.75f, 1));
                else
                    rect->AddQuad(skewed, colour, uvs);
                points->AddQuad(q % 2 == 0 ? corners : skewed, colour, uvs);
            }
            // single is the reference, built only from AddVert and AddTriangle; the other three
            // are each compared with it.
            EXPECT_TRUE(SameState(rect, single));
            EXPECT_TRUE(SameState(points, single));
            EXPECT_TRUE(SameState(batch, single));
        }
        // Clearing and adding one quad at once leaves what Clear and then AddQuad leave, on
        // both sides of the lists' growth point.
        for (int32_t slack : { 0, 2, 3, 4, 5, 9 })
        {
            // Clear keeps the capacity, here the setup's count plus the slack. From an empty
            // start, slack 3 is one short for the four vertices and 4 is just enough; the six
            // indices don't fit into 5 but do into 9.
            SCOPED_TRACE(std::string(name) + ", cleared, slack " + std::to_string(slack));
            Ref<VertexHelper> together = New<VertexHelper>(), apart = New<VertexHelper>();
            for (Ref<VertexHelper> vh : { together, apart })
            {
                setup(vh);
                SetSlack(vh, slack);
            }
            together->ClearAndAddQuad(Vector2(-1.5f, 2), Vector2(3, 7.25f), colour, Vector2(0.125f, 0.5f), Vector2(0.75f, 1));
            apart->Clear();
            apart->AddQuad(Vector2(-1.5f, 2), Vector2(3, 7.25f), colour, Vector2(0.125f, 0.5f), Vector2(0.75f, 1));
            EXPECT_TRUE(SameState(together, apart));
            // A second round on helpers that now hold a quad, so there is really something to
            // clear. The coordinates run from (1, 1) down to (0, 0): minimum and maximum are taken
            // as given and not put in order.
            together->ClearAndAddQuad(Vector2(0, -0.0f), Vector2(1e30f, 1), Color32(), Vector2(1, 1), Vector2(0, 0));
            apart->Clear();
            apart->AddQuad(Vector2(0, -0.0f), Vector2(1e30f, 1), Color32(), Vector2(1, 1), Vector2(0, 0));
            EXPECT_TRUE(SameState(together, apart));
        }
        // No quads add nothing.
        Ref<VertexHelper> none = New<VertexHelper>(), untouched = New<VertexHelper>();
        setup(none);
        setup(untouched);
        // Zero and a negative count are both accepted and leave the lists as they were; nothing is
        // raised.
        none->AddQuads(corners, uvs, 0, colour);
        none->AddQuads(corners, uvs, -3, colour);
        EXPECT_TRUE(SameState(none, untouched));
    }
}

TEST_F(VertexHelperTest, AVertexQuadMatchesFourVerticesAndTwoTriangles)
{
    for (int32_t before : { 0, 1, 4, 7 })
    {
        SCOPED_TRACE(std::to_string(before) + " vertices before");
        Ref<VertexHelper> single = New<VertexHelper>(), quad = New<VertexHelper>();
        Ref<Array<UIVertex>> verts = Array<UIVertex>::New(4);
        // These vertices carry uv2 and uv3 values other than zero. AddVert drops both, so the quad
        // call has to drop them as well for the states to match.
        for (int32_t i = 0; i < 4; ++i)
            verts->at(i) = Numbered(20 + i);
        for (Ref<VertexHelper> vh : { single, quad })
        {
            for (int32_t i = 0; i < before; ++i)
                vh->AddVert(Numbered(i));
            // Gives slack 0 for an empty start and 1 for the counts 1, 4 and 7, so the four new
            // vertices outgrow their lists in every round.
            SetSlack(vh, before % 3);
        }
        for (int32_t i = 0; i < 4; ++i)
            single->AddVert(verts->at(i));
        // The two triangles share the diagonal between the first and third vertex. With 7 vertices
        // before, they are 7, 8, 9 and 9, 10, 7.
        single->AddTriangle(before, before + 1, before + 2);
        single->AddTriangle(before + 2, before + 3, before);
        quad->AddUIVertexQuad(verts);
        EXPECT_TRUE(SameState(quad, single));
    }

    // A short array adds the vertices it has, then raises; a null one raises at once.
    Ref<VertexHelper> vh = New<VertexHelper>();
    // The fourth element is asked for only after the first three have gone in, and the triangles
    // come after all the vertices. So three vertices stay behind and no index refers to them.
    Raised<System::IndexOutOfRangeException>([&] { vh->AddUIVertexQuad(Array<UIVertex>::New(3)); });
    EXPECT_EQ(vh->get_currentVertCount(), 3);
    EXPECT_EQ(vh->get_currentIndexCount(), 0);
    // Raised before anything is added, so the count is still the 3 from the short array.
    Raised<System::NullReferenceException>([&] { vh->AddUIVertexQuad(nullptr); });
    EXPECT_EQ(vh->get_currentVertCount(), 3);
}

TEST_F(VertexHelperTest, AQuadsIndicesFollowTheVerticesBeforeIt)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    Ref<Array<UIVertex>> quad = Array<UIVertex>::New(4);
    // The same array is added twice and its contents don't matter: only the indices are checked,
    // and those of the second quad start at 4.
    vh->AddUIVertexQuad(quad);
    vh->AddUIVertexQuad(quad);
    EXPECT_EQ(IndicesOf(vh), (std::vector<int32_t>{ 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4 }));
}

TEST_F(VertexHelperTest, FillMeshRefusesFrom65000PositionsOn)
{
    Ref<Mesh> mesh = Ref<Mesh>::FromObject(fake_engine::NewMesh("Big"));
    Ref<VertexHelper> vh = New<VertexHelper>();
    // One below the limit, so the first fill must still go through.
    for (int32_t i = 0; i < 64999; ++i)
        vh->AddVert(Vector3((float)i, 0), MorvaEngine::Color32(), Vector2());
    vh->FillMesh(mesh);
    EXPECT_EQ(mesh->get_vertexCount(), 64999);
    // The 65000th vertex is already too many, whatever the wording of the message suggests.
    vh->AddVert(Vector3(), MorvaEngine::Color32(), Vector2());
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { vh->FillMesh(mesh); }), "Mesh can not have more than 65000 vertices");
    // The mesh is emptied before the count is checked. A caller that catches the error is left
    // with an empty mesh, not with the 64999 vertices of the earlier fill.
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
    // Numbered(3) has (3, 3) and (-3, 3) here. Everything else, normal and tangent included, is
    // kept as given, unlike the short AddVert form that fills those in.
    expected.uv2 = expected.uv3 = Vector2(0, 0);
    EXPECT_TRUE(SameVertex(v, expected));
}

TEST_F(VertexHelperTest, AVertexStreamAppendsEveryChannelAndItsIndicesUnchanged)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    // A vertex and a triangle are in place first, so that appending can be told from replacing and
    // an offset added to the indices would show.
    vh->AddVert(Numbered(9));
    vh->AddTriangle(0, 0, 0);
    Ref<ManagedList<int32_t>> indices = New<ManagedList<int32_t>>();
    for (int32_t i : { 1, 2, 3, 7 })
        indices->Add(i);

    // The three vertices land at 1 to 3. The indices aren't shifted by the vertex already present,
    // and the 7, which points past the four vertices, is taken without a check. Callers must
    // number from the start of the whole helper.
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
    // Four more indices make 7 + 4 = 11, while the vertex count stays at 4.
    EXPECT_EQ(vh->get_currentVertCount(), 4);
    EXPECT_EQ(vh->get_currentIndexCount(), 11);
    vh->AddUIVertexStream(Stream(2), nullptr);
    EXPECT_EQ(vh->get_currentVertCount(), 6);
    EXPECT_EQ(vh->get_currentIndexCount(), 11);
    Ref<Mesh> mesh = Ref<Mesh>::FromObject(fake_engine::NewMesh("Two"));
    // Starts over so that the mesh gets just the two new vertices and none of the indices
    // collected above. FillMesh reads each channel, so a stream that skipped one would leave them
    // with unequal lengths.
    vh->Clear();
    vh->AddUIVertexStream(Stream(2), nullptr);
    vh->FillMesh(mesh);  // the eight channels still agree
    EXPECT_EQ(mesh->get_vertexCount(), 2);
}

TEST_F(VertexHelperTest, ATriangleStreamReplacesTheGeometryAndComesBackWhole)
{
    Ref<VertexHelper> vh = New<VertexHelper>();
    // The quad's four vertices and shared indices must be gone after the next call. In a triangle
    // stream each vertex is used once, so its indices simply count up from 0.
    vh->AddUIVertexQuad(Array<UIVertex>::New(4));
    vh->AddUIVertexTriangleStream(Stream(6));
    ASSERT_EQ(vh->get_currentVertCount(), 6);
    EXPECT_EQ(IndicesOf(vh), (std::vector<int32_t>{ 0, 1, 2, 3, 4, 5 }));

    // Filled with more entries than will come back, so that leftovers would show in the count.
    Ref<ManagedList<UIVertex>> out = Stream(10);  // replaced, not appended to
    vh->GetUIVertexStream(out);
    ASSERT_EQ(out->get_Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(SameVertex(out->get_Item(i), Numbered(i + 1)));

    // One vertex per index, in index order.
    vh->Clear();
    vh->AddUIVertexQuad(Array<UIVertex>::New(4));
    // The quad's indices are 0, 1, 2, 2, 3, 0. Vertex 3 is used only at position 4, so the changed
    // vertex turns up as element 4 of the stream, and four vertices become six.
    vh->SetUIVertex(Numbered(5), 3);
    vh->GetUIVertexStream(out);
    ASSERT_EQ(out->get_Count(), 6);
    EXPECT_TRUE(SameVertex(out->get_Item(4), Numbered(5)));

    // Null is ignored in both directions. The first call in particular must not clear the helper,
    // which keeps the quad's four vertices.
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
    // Clearing has to reach the triangles too: submesh 0 can still be asked for, and its index
    // array is empty, not null.
    EXPECT_EQ(mesh->GetIndices(0)->get_Length(), 0);
}

TEST_F(VertexHelperTest, DisposeReturnsTheNineListsToTheirPools)
{
    // Created before the counts are taken, so its lists are already among those handed out. Only
    // differences are checked, because the pools are static and other tests may still hold lists.
    Ref<VertexHelper> vh = New<VertexHelper>();
    const int32_t vectors3 = ListsOut<Vector3>(), vectors2 = ListsOut<Vector2>(), ints = ListsOut<int32_t>();
    const int32_t colours = ListsOut<Color32>(), vectors4 = ListsOut<Vector4>();
    vh->Dispose();
    EXPECT_EQ(ListsOut<Vector3>(), vectors3 - 2);  // positions, normals
    // The four texture coordinate channels. With two lists of Vector3 and one each of indices,
    // colours and tangents that makes 2 + 4 + 1 + 1 + 1 = 9.
    EXPECT_EQ(ListsOut<Vector2>(), vectors2 - 4);
    EXPECT_EQ(ListsOut<int32_t>(), ints - 1);
    EXPECT_EQ(ListsOut<Color32>(), colours - 1);
    EXPECT_EQ(ListsOut<Vector4>(), vectors4 - 1);
    // Each way in, fast paths included, has to raise from here on. The lists are back in their
    // pools, and the next helper may be given them, so a late write would end up in someone else's
    // geometry.
    Raised<System::NullReferenceException>([&] { vh->AddVert(Numbered(1)); });
    Raised<System::NullReferenceException>([&] { vh->AddTriangle(0, 1, 2); });
    Raised<System::NullReferenceException>([&] { vh->AddQuad(Vector2(0, 0), Vector2(1, 1), Color32(), Vector2(0, 0), Vector2(1, 1)); });
    Raised<System::NullReferenceException>([&] { vh->ClearAndAddQuad(Vector2(0, 0), Vector2(1, 1), Color32(), Vector2(0, 0), Vector2(1, 1)); });
    // Valid arrays and a count of 1, because no quads would return without touching the lists and
    // raise nothing.
    const Vector3 positions[4] = {};
    const Vector2 uvs[4] = {};
    Raised<System::NullReferenceException>([&] { vh->AddQuads(positions, uvs, 1, Color32()); });
    Raised<System::NullReferenceException>([&] { vh->AddUIVertexQuad(Array<UIVertex>::New(4)); });
    Raised<System::NullReferenceException>([&] { vh->Clear(); });
    Raised<System::NullReferenceException>([&] { vh->FillMesh(Ref<Mesh>::FromObject(fake_engine::NewMesh("Late"))); });
}

}  // namespace vertex_helper_tests
