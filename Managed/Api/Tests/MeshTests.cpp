// Meshes against the fake engine's mesh (channels of raw element bytes, sub-meshes, a readable
// flag and the engine's error entries): channel reads and writes, the access and sub-mesh
// checks, UV sets, lists moved without copies, and combining.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <string>
#include <vector>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace mesh_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::LogSink;
using fake_engine::Recorder;

namespace
{
    template<class T> using ValueList = System::Collections::Generic::List<T>;

    constexpr const char* kCantAccess = "MorvaEngine.Mesh::PrintErrorCantAccessMesh(MorvaEngine.Mesh/InternalShaderChannel)";
    constexpr const char* kCantAccessIndices = "MorvaEngine.Mesh::PrintErrorCantAccessMeshForIndices()";
    constexpr const char* kBadTriangles = "MorvaEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()";
    constexpr const char* kBadIndices = "MorvaEngine.Mesh::PrintErrorBadSubmeshIndexIndices()";
    constexpr const char* kSetChannel = "MorvaEngine.Mesh::SetArrayForChannelImpl";
    constexpr const char* kGetChannel = "MorvaEngine.Mesh::GetAllocArrayFromChannelImpl";
    constexpr const char* kSetTriangles = "MorvaEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)";

    class MeshTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            mesh = New<Mesh>();
            Engine().NativeOf(mesh)->name = "Chip";
        }
        fake_engine::NativeMesh* Native() { return fake_engine::NativeMeshOf(mesh.GetObject()); }
        void MakeUnreadable() { Native()->readable = false; }
        // Four vertices and two sub-meshes of one triangle each.
        void MakeQuad()
        {
            Ref<Array<Vector3>> vertices = Array<Vector3>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                vertices->at(i) = Vector3((float)i, 0.0f, 1.0f);
            mesh->set_vertices(vertices);
            Native()->subMeshes = { { 0, 1, 2 }, { 2, 3, 0 } };
        }
        Ref<Mesh> mesh;
    };

    template<class T>
    Ref<ValueList<T>> ListOfCapacity(int32_t capacity, int32_t count)
    {
        Ref<ValueList<T>> list = New<ValueList<T>>(capacity);
        for (int32_t i = 0; i < count; ++i)
            list->Add(T{});
        return list;
    }

    // The list's item array (field "_items"), as the engine sees it.
    QuoraxObject* ItemsOf(QuoraxObject* list)
    {
        const QuoraxField* items = QuoraxClassGetFieldFromName(QuoraxObjectGetClass(list), "_items");
        return *reinterpret_cast<QuoraxObject**>(reinterpret_cast<char*>(list) + QuoraxFieldGetOffset(items));
    }
}

TEST_F(MeshTest, VerticesRoundTripThroughTheirChannel)
{
    MakeQuad();
    Ref<Array<Vector3>> vertices = mesh->get_vertices();
    ASSERT_EQ(4, vertices->get_Length());
    EXPECT_EQ(3.0f, vertices->at(3).x);
    EXPECT_EQ(4, mesh->get_vertexCount());
    EXPECT_EQ("<Mesh>, 0, 0, 3, <Vector3[]>, 4", Recorder().Last(kSetChannel)->args) << "channel 0, float, dimension 3";
}

TEST_F(MeshTest, AnUnreadableMeshLogsAndAnswersEmptyArrays)
{
    MakeQuad();
    MakeUnreadable();
    LogSink sink;
    Ref<Array<Vector3>> vertices = mesh->get_vertices();
    EXPECT_EQ(0, vertices->get_Length());
    EXPECT_EQ("<Mesh>, 0", Recorder().Last(kCantAccess)->args);
    EXPECT_EQ(0u, Recorder().Count(kGetChannel));
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ("Not allowed to access vertices on mesh 'Chip' (isReadable is false; Read/Write must be enabled in import settings)",
              sink.entries[0].message);
    mesh->set_uv(Array<Vector2>::New(4));
    EXPECT_EQ("<Mesh>, 3", Recorder().Last(kCantAccess)->args);
    EXPECT_EQ(1u, Recorder().Count(kSetChannel)) << "only the readable write of MakeQuad";
}

TEST_F(MeshTest, AnAbsentChannelGivesAnEmptyArrayWithoutACall)
{
    MakeQuad();
    Ref<Array<Vector3>> normals = mesh->get_normals();
    Ref<Array<Color32>> colors = mesh->get_colors32();
    EXPECT_EQ(0, normals->get_Length());
    EXPECT_EQ(0, colors->get_Length());
    EXPECT_EQ(0u, Recorder().Count(kGetChannel));
    EXPECT_EQ(0u, Recorder().Count(kCantAccess));
}

TEST_F(MeshTest, EachPropertyUsesItsChannelFormatAndDimension)
{
    MakeQuad();
    struct Case
    {
        void (*write)(Ref<Mesh> m);
        const char* args;
    };
    const Case cases[] = {
        { [](Ref<Mesh> m) { m->set_uv(Array<Vector2>::New(4)); }, "<Mesh>, 3, 0, 2, <Vector2[]>, 4" },
        { [](Ref<Mesh> m) { m->set_colors(Array<Color>::New(4)); }, "<Mesh>, 2, 0, 4, <Color[]>, 4" },
        { [](Ref<Mesh> m) { m->SetColors(ListOfCapacity<Color32>(4, 4)); }, "<Mesh>, 2, 2, 1, <Color32[]>, 4" },
        { [](Ref<Mesh> m) { m->SetNormals(ListOfCapacity<Vector3>(4, 4)); }, "<Mesh>, 1, 0, 3, <Vector3[]>, 4" },
        { [](Ref<Mesh> m) { m->SetTangents(ListOfCapacity<Vector4>(4, 4)); }, "<Mesh>, 7, 0, 4, <Vector4[]>, 4" },
        { [](Ref<Mesh> m) { m->SetUVs(3, ListOfCapacity<Vector2>(4, 4)); }, "<Mesh>, 6, 0, 2, <Vector2[]>, 4" },
        { [](Ref<Mesh> m) { m->set_vertices(nullptr); }, "<Mesh>, 0, 0, 3, null, 0" },
    };
    for (const Case& c : cases)
    {
        c.write(mesh);
        EXPECT_EQ(c.args, Recorder().Last(kSetChannel)->args);
    }
    Ref<ValueList<Color32>> colors = New<ValueList<Color32>>();
    colors->Add(Color32(1, 2, 3, 4));
    mesh->SetColors(colors);
    Ref<Array<Color32>> read = mesh->get_colors32();
    ASSERT_EQ(1, read->get_Length());
    EXPECT_EQ(3, read->at(0).b);
    EXPECT_EQ("<Mesh>, 2, 2, 1", Recorder().Last(kGetChannel)->args);
}

TEST_F(MeshTest, ListsGoAsTheirItemArrayAndCountWithoutACopy)
{
    MakeQuad();
    Ref<ValueList<Vector3>> list = ListOfCapacity<Vector3>(8, 3);
    mesh->SetVertices(list);
    EXPECT_EQ(ItemsOf(list.GetObject()), fake_engine::Forwarders().lastChannelArray);
    EXPECT_EQ("<Mesh>, 0, 0, 3, <Vector3[]>, 3", Recorder().Last(kSetChannel)->args) << "the count, not the capacity";

    Ref<ValueList<int32_t>> triangles = ListOfCapacity<int32_t>(16, 6);
    mesh->SetTriangles(triangles, 1);
    EXPECT_EQ("<Mesh>, 1, <Int32[]>, 6, true", Recorder().Last(kSetTriangles)->args);
    mesh->SetTriangles(triangles, 0, false);
    EXPECT_EQ("<Mesh>, 0, <Int32[]>, 6, false", Recorder().Last(kSetTriangles)->args);
}

TEST_F(MeshTest, SubMeshChecksPickTheirError)
{
    MakeQuad();
    LogSink sink;
    EXPECT_EQ(3, mesh->GetIndices(1)->get_Length());
    Ref<Array<int32_t>> none = mesh->GetIndices(mesh->get_subMeshCount());
    EXPECT_EQ(0, none->get_Length());
    EXPECT_EQ(1u, Recorder().Count(kBadIndices));
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ("Failed getting indices. Submesh index is out of bounds.", sink.entries[0].message);
    mesh->GetIndices(-1);
    EXPECT_EQ(2u, Recorder().Count(kBadIndices));

    mesh->SetTriangles(ListOfCapacity<int32_t>(3, 3), 2);
    EXPECT_EQ(1u, Recorder().Count(kBadTriangles));
    EXPECT_EQ(0u, Recorder().Count(kSetTriangles));

    MakeUnreadable();
    mesh->GetIndices(0);
    mesh->SetTriangles(ListOfCapacity<int32_t>(3, 3), 5);
    EXPECT_EQ(2u, Recorder().Count(kCantAccessIndices)) << "the access check comes first";
    EXPECT_EQ(2u, Recorder().Count(kBadIndices));
    EXPECT_EQ(1u, Recorder().Count(kBadTriangles));
}

TEST_F(MeshTest, SettingAllTrianglesAtOnce)
{
    MakeQuad();
    mesh->set_triangles(nullptr);
    EXPECT_EQ("<Mesh>, -1, null, 0, true", Recorder().Last(kSetTriangles)->args);
    Ref<Array<int32_t>> triangles = Array<int32_t>::New(6);
    mesh->set_triangles(triangles);
    EXPECT_EQ("<Mesh>, -1, <Int32[]>, 6, true", Recorder().Last(kSetTriangles)->args);
    EXPECT_EQ(1, mesh->get_subMeshCount());
    MakeUnreadable();
    LogSink sink;
    mesh->set_triangles(triangles);
    EXPECT_EQ(1u, Recorder().Count(kCantAccessIndices));
    EXPECT_EQ(2u, Recorder().Count(kSetTriangles));
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_NE(std::string::npos, sink.entries[0].message.find("triangles/indices"));
}

TEST_F(MeshTest, UVSetsCheckTheirIndex)
{
    MakeQuad();
    Ref<ValueList<Vector2>> uvs = ListOfCapacity<Vector2>(4, 4);
    {
        LogSink sink;
        mesh->SetUVs(4, uvs);
        ASSERT_EQ(1u, sink.entries.size());
        EXPECT_EQ(Utf8(ApiTexts::UVIndexOutOfRange()), sink.entries[0].message);
        EXPECT_EQ(kLogModeScriptingError, sink.entries[0].mode);
    }
    EXPECT_EQ(1u, Recorder().Count(kSetChannel)) << "nothing written";
    EXPECT_FALSE(Native()->present[7]);
    Raised<System::IndexOutOfRangeException>([&] { mesh->GetUVs(4, uvs); });
    Raised<System::IndexOutOfRangeException>([&] { mesh->GetUVs(-1, uvs); });
    Ref<System::ArgumentNullException> e = Raised<System::ArgumentNullException>([&] { mesh->GetUVs(0, nullptr); });
    ASSERT_TRUE(e.Get() != nullptr);
    EXPECT_EQ("uvs", Utf8(e->get_ParamName()));
    Raised<System::ArgumentNullException>([&] { mesh->GetUVs(9, nullptr); });
}

TEST_F(MeshTest, GetUVsResizesTheListInPlaceAndFillsIt)
{
    MakeQuad();
    Ref<Array<Vector2>> uv2 = Array<Vector2>::New(4);
    uv2->at(2) = Vector2(0.5f, 0.75f);
    Ref<ValueList<Vector2>> source = New<ValueList<Vector2>>();
    for (const Vector2& v : *uv2)
        source->Add(v);
    mesh->SetUVs(1, source);
    Ref<ValueList<Vector2>> read = New<ValueList<Vector2>>();
    mesh->GetUVs(1, read);
    ASSERT_EQ(4, read->get_Count()) << "resized to the vertex count";
    EXPECT_EQ(0.75f, read->get_Item(2).y);
    EXPECT_EQ("<List`1>, 4", Recorder().Last("MorvaEngine.Mesh::ResizeList(System.Object,System.Int32)")->args);
    EXPECT_EQ("<Mesh>, 4, 0, 2, <Vector2[]>", Recorder().Last("MorvaEngine.Mesh::GetArrayFromChannelImpl")->args);
}

TEST_F(MeshTest, ChannelHelpersRaiseForBadChannels)
{
    EXPECT_EQ(3, Mesh::DefaultDimensionForChannel(Mesh::InternalShaderChannel::Normal));
    EXPECT_EQ(4, Mesh::DefaultDimensionForChannel(Mesh::InternalShaderChannel::Tangent));
    EXPECT_EQ(2, Mesh::DefaultDimensionForChannel(Mesh::InternalShaderChannel::TexCoord3));
    EXPECT_EQ(Utf8(ApiTexts::ChannelHasNoDimension()),
              RaisedMessage<System::ArgumentException>([] { Mesh::DefaultDimensionForChannel((Mesh::InternalShaderChannel)8); }));
    EXPECT_EQ(Mesh::InternalShaderChannel::TexCoord1, Mesh::GetUVChannel(1));
    for (int32_t bad : { -1, 4 })
        Raised<System::ArgumentException>([&] { Mesh::GetUVChannel(bad); });
    EXPECT_EQ(0, Mesh::SafeLength(Ref<System::Array>()));
}

TEST_F(MeshTest, CombineMeshesWithoutLightmapsAndRecalculateBounds)
{
    Ref<Array<CombineInstance>> combine = Array<CombineInstance>::New(2);
    combine->at(0).set_mesh(mesh);
    combine->at(1).set_subMeshIndex(1);
    EXPECT_EQ(mesh->GetInstanceID(), combine->at(0).m_MeshInstanceID);
    mesh->CombineMeshes(combine, true, false);
    EXPECT_EQ("<Mesh>, <CombineInstance[]>, true, false, false",
              Recorder().Last("MorvaEngine.Mesh::CombineMeshes(MorvaEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)")->args);
    MakeUnreadable();
    LogSink sink;
    mesh->RecalculateBounds();
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ("Not allowed to call RecalculateBounds() on mesh 'Chip'", sink.entries[0].message);
    mesh->Clear();
    EXPECT_EQ("<Mesh>, true", Recorder().Last("MorvaEngine.Mesh::Clear(System.Boolean)")->args);
}

TEST_F(MeshTest, TheChannelEnumsAreNestedInMesh)
{
    const QuoraxClass* channel = ClassOf<Mesh::InternalShaderChannel>();
    EXPECT_EQ(ClassOf<Mesh>(), QuoraxClassGetDeclaringClass(channel));
    EXPECT_EQ(channel, QuoraxClassGetNestedClassFromName(ClassOf<Mesh>(), "InternalShaderChannel"));
    EXPECT_TRUE(QuoraxClassIsEnum(ClassOf<Mesh::InternalVertexChannelType>()));
}

TEST_F(MeshTest, AMeshFilterHandsItsMeshThrough)
{
    Ref<MeshFilter> filter = Cast<MeshFilter>(Engine().AddComponent(Engine().CreateGameObject("Chip"), ClassOf<MeshFilter>()));
    Recorder().SetObjectResult("MorvaEngine.MeshFilter::get_mesh()", mesh.GetObject());
    EXPECT_TRUE(ReferenceEquals(mesh, filter->get_mesh()));
    filter->set_mesh(nullptr);
    EXPECT_EQ("<MeshFilter>, null", Recorder().Last("MorvaEngine.MeshFilter::set_mesh(MorvaEngine.Mesh)")->args);
}

// The whole-mesh write against the calls it stands for, one by one: the same channels,
// sub-meshes and log, for a readable mesh (a quad and empty lists), an unreadable one and one
// without sub-meshes; a readable one takes one engine call.
TEST_F(MeshTest, SetVertexListsEqualsTheChannelCallsInOrder)
{
    struct Case
    {
        const char* name;
        int32_t vertices;
        bool readable;
        bool subMeshes;
    };
    const Case cases[] = {
        { "quad", 4, true, true },
        { "empty", 0, true, true },
        { "unreadable", 4, false, true },
        { "no sub-mesh", 4, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<ValueList<Vector3>> positions = New<ValueList<Vector3>>(), normals = New<ValueList<Vector3>>();
        Ref<ValueList<Color32>> colors = New<ValueList<Color32>>();
        Ref<ValueList<Vector2>> uv[4] = { New<ValueList<Vector2>>(), New<ValueList<Vector2>>(), New<ValueList<Vector2>>(),
                                          New<ValueList<Vector2>>() };
        Ref<ValueList<Vector4>> tangents = New<ValueList<Vector4>>();
        Ref<ValueList<int32_t>> indices = New<ValueList<int32_t>>();
        for (int32_t i = 0; i < c.vertices; ++i)
        {
            const float f = (float)i;
            positions->Add(Vector3(f, 2.0f * f, 0.5f));
            colors->Add(Color32((uint8_t)i, 10, 20, 255));
            for (int32_t set = 0; set < 4; ++set)
                uv[set]->Add(Vector2(f + (float)set, -f));
            normals->Add(Vector3(0.0f, 0.0f, -1.0f));
            tangents->Add(Vector4(1.0f, 0.0f, 0.0f, f));
        }
        if (c.vertices == 4)
            for (int32_t index : { 0, 1, 2, 2, 3, 0 })
                indices->Add(index);

        const auto prepare = [&](Ref<Mesh> m)
        {
            fake_engine::NativeMesh* native = fake_engine::NativeMeshOf(m.GetObject());
            native->name = "Chip";
            native->readable = c.readable;
            if (!c.subMeshes)
                native->subMeshes.clear();
            return native;
        };
        Ref<Mesh> bulk = New<Mesh>(), general = New<Mesh>();
        fake_engine::NativeMesh* bulkNative = prepare(bulk);
        fake_engine::NativeMesh* generalNative = prepare(general);

        const size_t setChannelsBefore = Recorder().Count(kSetChannel);
        LogSink bulkLog;
        bulk->SetVertexLists(positions, colors, uv[0], uv[1], uv[2], uv[3], normals, tangents, indices);
        if (c.readable)
            EXPECT_EQ(setChannelsBefore, Recorder().Count(kSetChannel)) << "one call, no channel calls";
        std::vector<std::string> bulkMessages;
        for (const LogSink::Entry& e : bulkLog.entries)
            bulkMessages.push_back(e.message);

        LogSink generalLog;
        general->SetVertices(positions);
        general->SetColors(colors);
        for (int32_t set = 0; set < 4; ++set)
            general->SetUVs(set, uv[set]);
        general->SetNormals(normals);
        general->SetTangents(tangents);
        general->SetTriangles(indices, 0);
        general->RecalculateBounds();
        std::vector<std::string> generalMessages;
        for (const LogSink::Entry& e : generalLog.entries)
            generalMessages.push_back(e.message);

        EXPECT_EQ(generalMessages, bulkMessages);
        EXPECT_EQ(c.readable && c.subMeshes, generalMessages.empty()) << "the error cases log";
        EXPECT_EQ(generalNative->vertexCount, bulkNative->vertexCount);
        for (int32_t channel = 0; channel < 8; ++channel)
        {
            EXPECT_EQ(generalNative->present[channel], bulkNative->present[channel]) << channel;
            EXPECT_EQ(generalNative->channels[channel], bulkNative->channels[channel]) << channel;
        }
        EXPECT_EQ(generalNative->subMeshes, bulkNative->subMeshes);
        if (c.readable && c.vertices == 4)
            EXPECT_EQ(std::vector<float>({ 3.0f, 6.0f, 0.5f }), std::vector<float>(bulkNative->channels[0].begin() + 9, bulkNative->channels[0].end()));
    }
}

}  // namespace mesh_tests
