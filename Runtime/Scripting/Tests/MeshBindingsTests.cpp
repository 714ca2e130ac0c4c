// The internal calls of MorvaEngine.Mesh against real meshes: creation from script, the
// access and sub-mesh errors, channel arrays by element kind, the caller's counts clamped to
// the arrays, sub-mesh replacement, channel queries and lists.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "Managed/Api/Rendering/Mesh.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/ScriptBindings/MeshBindings.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace mesh_bindings_tests
{

using namespace scripting_test;
using namespace quorax;
using quorax_test::RaisedMessage;

namespace
{
    using MV2 = MorvaEngine::Vector2;
    using MV3 = MorvaEngine::Vector3;
    using MV4 = MorvaEngine::Vector4;
    template<class T> using List = System::Collections::Generic::List<T>;

    // The bindings take arrays as plain object pointers, so this only changes the pointer's type.
    // No element is copied, and what a binding writes lands in the caller's array.
    template<class T>
    ScriptingArrayPtr Arr(const Ref<Array<T>>& array) { return reinterpret_cast<ScriptingArrayPtr>(array.GetObject()); }

    // Reaches one mesh from both sides: m_Self is the managed object the bindings take, m_Mesh the
    // native mesh behind it. Tests act through one side and check through the other.
    class MeshBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            // Base set-up runs first and base tear-down last, so the mesh is made and destroyed
            // while the base fixture is up.
            ScriptComponentTest::SetUp();
            // The handle takes the new object at once; the raw m_Self read from it stays valid
            // only as long as the handle holds on.
            m_Handle.Reset(Obj(New<MorvaEngine::Mesh>()));
            m_Self = m_Handle.Get();
            // The managed constructor has already made the native mesh, so its pointer can be read
            // straight away. If it were null, the failed assertion would end SetUp and the test
            // body would not run.
            m_Mesh = static_cast<Mesh*>(GetCachedNativePointer(m_Self));
            ASSERT_NE(m_Mesh, nullptr);
            // The expected log messages spell out this name.
            m_Mesh->SetName("Quad");
        }
        void TearDown() override
        {
            // A test may have destroyed the mesh already, which leaves m_Mesh dangling. The
            // managed object's cached pointer is null in that case, so the check goes through it
            // and not through m_Mesh.
            if (GetCachedNativePointer(m_Self) != nullptr)
                Destroy(m_Mesh);
            ScriptComponentTest::TearDown();
        }

        // n vertices at (i, 2i, 3i), set through the binding.
        void SetVertices(int n)
        {
            Ref<Array<MV3>> positions = Array<MV3>::New(n);
            for (int i = 0; i < n; ++i)
                positions->at(i) = MV3((float)i, 2.0f * i, 3.0f * i);
            // Format 0 with dimension 3 goes with an array of Vector3. The count equals the
            // array's length, so nothing is clamped on this path.
            MeshBindings::SetArrayForChannelImpl(m_Self, kShaderChannelVertex, 0, 3, Arr(positions), n);
        }
        // Passes the list's own length as the count. Tests that need a count or an array that does
        // not fit call the binding directly.
        void SetTriangles(int submesh, std::initializer_list<int32_t> indices)
        {
            Ref<Array<int32_t>> array = Array<int32_t>::New((int32_t)indices.size());
            int i = 0;
            for (int32_t v : indices)
                array->at(i++) = v;
            MeshBindings::SetTrianglesImpl(m_Self, submesh, Arr(array), (int32_t)indices.size(), 1);
        }

        // Typed view of the same object, for calling the managed properties and methods in place
        // of the bindings.
        Ref<MorvaEngine::Mesh> Managed() const
        {
            return Ref<MorvaEngine::Mesh>::FromObject(reinterpret_cast<QuoraxObject*>(m_Handle.Get()));
        }

        StrongHandle m_Handle;         // the fixture is not memory the collector scans
        ScriptingObjectPtr m_Self = nullptr;  // kept alive by the handle
        Mesh* m_Mesh = nullptr;
    };

    TEST_F(MeshBindingsTest, AMeshMadeByScriptIsBoundToItsManagedObject)
    {
        // Asking for the wrapper of the native mesh must give back the very object script created,
        // not a second one; otherwise two managed objects would stand for one mesh.
        EXPECT_EQ(GetOrCreateManagedWrapper(m_Mesh), m_Self);
        EXPECT_EQ(Managed()->get_vertexCount(), 0);
        EXPECT_TRUE(Managed()->get_canAccess());
        // canAccess must follow the native flag at the time of the call, so it is read before and
        // after the change on the same object.
        m_Mesh->SetIsReadable(false);
        EXPECT_FALSE(Managed()->get_canAccess());
    }

    // One channel number and the word the error message uses for it.
    struct AccessCase
    {
        int32_t channel;
        const char* name;  // null: nothing logged
    };

    // Joins the mesh fixture with the parameter interface, so each case runs as a test of its own
    // on a fresh mesh.
    class MeshAccessErrorTest : public MeshBindingsTest, public ::testing::WithParamInterface<AccessCase>
    {
    };

    TEST_P(MeshAccessErrorTest, TheMessageNamesTheChannel)
    {
        const AccessCase& c = GetParam();
        LogEntryRecorder log;
        MeshBindings::PrintErrorCantAccessMesh(m_Self, c.channel);
        const auto entries = log.Entries();
        // A number that stands for no channel is ignored silently: no entry and no exception.
        if (c.name == nullptr)
        {
            EXPECT_TRUE(entries.empty());
            return;
        }
        ASSERT_EQ(entries.size(), 1u);
        // For channel 3 the text starts "Not allowed to access uv on mesh 'Quad'", so both the
        // channel's word and the mesh's name have to be right.
        EXPECT_EQ(entries[0].message, std::string("Not allowed to access ") + c.name +
                                              " on mesh 'Quad' (isReadable is false; Read/Write must be enabled in import settings)");
        // The entry carries the mesh's ID, which ties the message to the object it is about.
        EXPECT_EQ(entries[0].instanceID, m_Mesh->GetInstanceID());
    }

    // The values 8 and -1 lie just past either end of the channel numbers and expect silence.
    INSTANTIATE_TEST_SUITE_P(Channels, MeshAccessErrorTest, ::testing::Values(
        AccessCase{0, "vertices"}, AccessCase{1, "normals"}, AccessCase{2, "colors"}, AccessCase{3, "uv"}, AccessCase{4, "uv2"},
        AccessCase{6, "uv4"}, AccessCase{7, "tangents"}, AccessCase{8, nullptr}, AccessCase{-1, nullptr}));

    TEST_F(MeshBindingsTest, IndexAccessAndBadSubMeshErrors)
    {
        LogEntryRecorder log;
        MeshBindings::PrintErrorCantAccessMeshForIndices(m_Self);
        MeshBindings::PrintErrorBadSubmeshIndexTriangles(m_Self);
        // Taken before the mesh is destroyed, because m_Mesh cannot be read afterwards and entry 1
        // is still to be checked against this ID.
        const InstanceID id = m_Mesh->GetInstanceID();
        Destroy(m_Mesh);
        // The managed object outlives its native mesh and now holds a null pointer, which is the
        // state the next two calls are meant to meet.
        ASSERT_EQ(GetCachedNativePointer(m_Self), nullptr);
        MeshBindings::PrintErrorBadSubmeshIndexTriangles(m_Self);
        MeshBindings::PrintErrorBadSubmeshIndexIndices(m_Self);
        const auto entries = log.Entries();
        // The entries stand in call order: index access and triangles on the live mesh, then
        // triangles and indices on the destroyed one.
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].message, "Not allowed to access triangles/indices on mesh 'Quad' (isReadable is false; Read/Write "
                                          "must be enabled in import settings)");
        EXPECT_EQ(entries[1].message, "Failed getting triangles. Submesh index is out of bounds.");
        EXPECT_EQ(entries[1].instanceID, id);
        // The sub-mesh messages do not contain the mesh's name, so the text is the same with the
        // mesh gone; only the instance ID drops to 0.
        EXPECT_EQ(entries[2].message, "Failed getting triangles. Submesh index is out of bounds.");
        EXPECT_EQ(entries[2].instanceID, 0) << "destroyed";
        EXPECT_EQ(entries[3].message, "Failed getting indices. Submesh index is out of bounds.");
        EXPECT_EQ(entries[3].instanceID, 0);
    }

    TEST_F(MeshBindingsTest, TextureCoordinatesReadBackByDimension)
    {
        // Positions set the vertex count, so they go in before any other channel; the three
        // coordinates per set then match it.
        SetVertices(3);
        for (const int channel : { kShaderChannelTexCoord0, kShaderChannelTexCoord1 })
        {
            Ref<Array<MV2>> uv = Array<MV2>::New(3);
            // Adding the channel number makes the two sets differ, so reading the other set would
            // show. Element 2 is (0.5 * 2 + channel, 1 + 2), which is (1 + channel, 3).
            for (int i = 0; i < 3; ++i)
                uv->at(i) = MV2(0.5f * i + channel, 1.0f + i);
            MeshBindings::SetArrayForChannelImpl(m_Self, channel, 0, 2, Arr(uv), 3);

            // The requested dimension decides the element type of the array that comes back, so
            // the cast to Vector2 here has to agree with the last argument, 2.
            Ref<Array<MV2>> as2 = Ref<Array<MV2>>::FromObject(
                reinterpret_cast<QuoraxObject*>(MeshBindings::GetAllocArrayFromChannelImpl(m_Self, channel, 0, 2)));
            ASSERT_EQ(as2->get_Length(), 3) << channel;
            EXPECT_EQ(as2->at(2).x, 1.0f + channel);
            EXPECT_EQ(as2->at(2).y, 3.0f);

            // The same stored pairs read as four components: x and y come through and z, which was
            // never set, reads as 0. Element 1 starts (0.5 + channel, 2, 0).
            Ref<Array<MV4>> as4 = Ref<Array<MV4>>::FromObject(
                reinterpret_cast<QuoraxObject*>(MeshBindings::GetAllocArrayFromChannelImpl(m_Self, channel, 0, 4)));
            ASSERT_EQ(as4->get_Length(), 3) << channel;
            EXPECT_EQ(as4->at(1).x, 0.5f + channel);
            EXPECT_EQ(as4->at(1).y, 2.0f);
            EXPECT_EQ(as4->at(1).z, 0.0f);

            // Dimensions 1 and 5 have no managed array here. The call answers null and raises
            // nothing, so a caller has to check the result.
            EXPECT_EQ(MeshBindings::GetAllocArrayFromChannelImpl(m_Self, channel, 0, 1), nullptr) << channel;
            EXPECT_EQ(MeshBindings::GetAllocArrayFromChannelImpl(m_Self, channel, 0, 5), nullptr) << channel;
        }
    }

    TEST_F(MeshBindingsTest, ColoursCrossAsColor32OrColor)
    {
        SetVertices(2);
        Ref<Array<MorvaEngine::Color32>> bytes = Array<MorvaEngine::Color32>::New(2);
        bytes->at(1) = MorvaEngine::Color32(255, 0, 51, 255);
        // Format 2 with dimension 1 means one packed Color32 per vertex, where Color uses format 0
        // with four components. Writing one form and reading the other makes the mesh convert
        // between them.
        MeshBindings::SetArrayForChannelImpl(m_Self, kShaderChannelColor, 2, 1, Arr(bytes), 2);
        EXPECT_TRUE(MeshBindings::HasChannel(m_Self, kShaderChannelColor));
        Ref<Array<MorvaEngine::Color>> floats = Ref<Array<MorvaEngine::Color>>::FromObject(
            reinterpret_cast<QuoraxObject*>(MeshBindings::GetAllocArrayFromChannelImpl(m_Self, kShaderChannelColor, 0, 4)));
        ASSERT_EQ(floats->get_Length(), 2);
        // A byte of 255 reads as 1 and 51 as 51 / 255 = 0.2. The comparison allows for rounding in
        // that division.
        EXPECT_FLOAT_EQ(floats->at(1).r, 1.0f);
        EXPECT_FLOAT_EQ(floats->at(1).b, 0.2f);
    }

    TEST_F(MeshBindingsTest, CountsBeyondTheArrayAreClamped)
    {
        Ref<Array<MV3>> three = Array<MV3>::New(3);
        // The array holds three elements and the call claims a million. The array's length wins,
        // so the mesh ends up with three vertices and nothing past the array is read.
        MeshBindings::SetArrayForChannelImpl(m_Self, kShaderChannelVertex, 0, 3, Arr(three), 1000000);
        EXPECT_EQ(Managed()->get_vertexCount(), 3);

        Ref<Array<int32_t>> triangle = Array<int32_t>::New(3);
        // The three indices are all 0, which is valid because vertex 0 exists by now. The count of
        // 300 is cut to 3, and the read below gets exactly three back.
        EXPECT_TRUE(MeshBindings::SetTrianglesImpl(m_Self, 0, Arr(triangle), 300, 1));
        EXPECT_EQ(ScriptingArrayLength(MeshBindings::GetIndicesImpl(m_Self, 0)), 3);

        // A negative count is none: the mesh refuses the shorter array as ever.
        LogEntryRecorder log;
        MeshBindings::SetArrayForChannelImpl(m_Self, kShaderChannelNormal, 0, 3, Arr(three), -5);
        EXPECT_FALSE(MeshBindings::HasChannel(m_Self, kShaderChannelNormal));

        // Reading into a shorter caller array fills what it holds.
        SetVertices(4);
        Ref<Array<MV3>> two = Array<MV3>::New(2);
        // Four vertices go to a two-element array: elements 0 and 1 are written and the rest left
        // out. Element 1 is (1, 2, 3), hence z of 3.
        MeshBindings::GetArrayFromChannelImpl(m_Self, kShaderChannelVertex, 0, 3, Arr(two));
        EXPECT_EQ(two->at(1).z, 3.0f);
    }

    TEST_F(MeshBindingsTest, ANullTriangleArrayIsRefusedByTheMesh)
    {
        // With three vertices in place, the null array is the only reason left for a refusal.
        SetVertices(3);
        LogEntryRecorder log;
        // The count still says 3 although there is no array. The result is false with one log
        // entry, and no managed exception is raised.
        EXPECT_FALSE(MeshBindings::SetTrianglesImpl(m_Self, 0, nullptr, 3, 1));
        const auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "failed setting triangles. triangles is NULL");
    }

    TEST_F(MeshBindingsTest, SubMeshMinusOneMakesTheMeshOneSubMesh)
    {
        SetVertices(4);
        // The count is raised first so that sub-meshes 1 and 2 exist when they are filled;
        // sub-mesh 0 stays empty.
        m_Mesh->SetSubMeshCount(3, false);
        SetTriangles(1, {0, 1, 2});
        SetTriangles(2, {1, 2, 3});
        ASSERT_EQ(MeshBindings::get_subMeshCount(m_Self), 3);
        // With -1 the triangles replace every sub-mesh: three become one, and the new list is
        // found at index 0.
        SetTriangles(-1, {0, 2, 3});
        EXPECT_EQ(MeshBindings::get_subMeshCount(m_Self), 1);
        ScriptingArrayPtr indices = MeshBindings::GetIndicesImpl(m_Self, 0);
        ASSERT_EQ(ScriptingArrayLength(indices), 3);
        // Takes the address of element 0 with an element size of 4 bytes, then steps to the second
        // index. From {0, 2, 3} that is 2; the list sub-mesh 1 held before would give 1.
        EXPECT_EQ(static_cast<int32_t*>(ScriptingArrayElementAddress(indices, 4, 0))[1], 2);
    }

    TEST_F(MeshBindingsTest, ChannelQueries)
    {
        SetVertices(3);
        EXPECT_TRUE(MeshBindings::HasChannel(m_Self, kShaderChannelVertex));
        EXPECT_FALSE(MeshBindings::HasChannel(m_Self, kShaderChannelColor));
        // Numbers outside the channel range are answered with false, so callers may ask without
        // checking the range first.
        EXPECT_FALSE(MeshBindings::HasChannel(m_Self, -1));
        EXPECT_FALSE(MeshBindings::HasChannel(m_Self, 8));
        MeshBindings::Clear(m_Self, 0);
        EXPECT_EQ(MeshBindings::get_vertexCount(m_Self), 0);
    }

    TEST_F(MeshBindingsTest, BoundsNeedAReadableMesh)
    {
        SetVertices(3);
        m_Mesh->SetIsReadable(false);
        LogEntryRecorder log;
        // The call on an unreadable mesh returns normally and leaves one log entry.
        MeshBindings::RecalculateBounds(m_Self);
        const auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Not allowed to call RecalculateBounds() on mesh 'Quad'");
        m_Mesh->SetIsReadable(true);
        MeshBindings::RecalculateBounds(m_Self);
        // The vertices survived the time the flag was off. Their y values are 0, 2 and 4, so the
        // centre lies at 2.
        EXPECT_EQ(m_Mesh->GetBounds().GetCenter().y, 2.0f);
    }

    TEST_F(MeshBindingsTest, ListsCrossAsTheirBackingArrayAndCount)
    {
        Ref<System::Collections::Generic::List<MV3>> list = New<System::Collections::Generic::List<MV3>>();
        list->Add(MV3(1, 2, 3));
        ScriptingObjectPtr l = Obj(list);
        // This is the list's own storage, whose length is its capacity. It may be longer than
        // Count, so the check asks for at least 1.
        Ref<Array<MV3>> items = Ref<Array<MV3>>::FromObject(reinterpret_cast<QuoraxObject*>(MeshBindings::ExtractArrayFromList(l)));
        ASSERT_GE(items->get_Length(), 1);
        EXPECT_EQ(items->at(0).z, 3.0f);
        // Growing past the backing array's length makes room for the caller to fill in place.
        MeshBindings::ResizeList(l, 9);
        ASSERT_EQ(list->get_Count(), 9);
        // Growing may have replaced the backing array, so it is fetched again; the one taken
        // before the resize may no longer belong to the list.
        items = Ref<Array<MV3>>::FromObject(reinterpret_cast<QuoraxObject*>(MeshBindings::ExtractArrayFromList(l)));
        ASSERT_GE(items->get_Length(), 9);
        // The old element is kept and the added ones read as zero.
        EXPECT_EQ(list->get_Item(0).z, 3.0f);
        EXPECT_EQ(list->get_Item(8).x, 0.0f);
        // A write into the backing array shows in the list at once, with no copy back. That lets
        // native code fill a list in place after resizing it.
        items->at(8) = MV3(7, 8, 9);
        EXPECT_EQ(list->get_Item(8).y, 8.0f);
        // Shrinking clears what it drops, so growing again shows zeros.
        MeshBindings::ResizeList(l, 1);
        MeshBindings::ResizeList(l, 9);
        // Element 8 held (7, 8, 9) before the shrink. Element 0 lay within the length of 1 and
        // keeps its x.
        EXPECT_EQ(list->get_Item(8).y, 0.0f);
        EXPECT_EQ(list->get_Item(0).x, 1.0f);
        MeshBindings::ResizeList(l, 0);
        EXPECT_EQ(list->get_Count(), 0);
        // The two calls treat a null list differently: extracting gives null back, resizing
        // raises.
        EXPECT_EQ(MeshBindings::ExtractArrayFromList(nullptr), nullptr);
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { MeshBindings::ResizeList(nullptr, 1); }), "(null)");
    }

    // Two instances of one source mesh, the second moved by 10 in x and with a lightmap
    // scale-offset that counts only when the call says there is lightmap data.
    TEST_F(MeshBindingsTest, CombineMeshesTakesTheManagedInstances)
    {
        Mesh* source = NewMesh();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        source->SetVertices(positions, 3);
        const float uv[6] = {0, 0, 1, 0, 0, 1};
        // Two floats for each of three vertices. The source needs a first coordinate set but has
        // no second one, so a second set in the result comes from the lightmap data alone.
        source->SetUv(0, uv, 2, 3);
        const int32_t triangle[3] = {0, 1, 2};
        ASSERT_TRUE(source->SetTriangles(triangle, 3, 0, true));

        Ref<Array<MorvaEngine::CombineInstance>> combine = Array<MorvaEngine::CombineInstance>::New(2);
        for (int i = 0; i < 2; ++i)
        {
            MorvaEngine::CombineInstance& instance = combine->at(i);
            // Instances name their mesh by ID and not by reference, so the source has to stay
            // alive until the last combine call.
            instance.m_MeshInstanceID = source->GetInstanceID();
            instance.m_SubMeshIndex = 0;
            // Stored column by column, so the move sits in elements 12 to 14: x is 0 for the first
            // instance and 10 for the second. The 64 bytes are copied over the managed matrix as
            // they are.
            float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.0f * i, 0, 0, 1};
            memcpy(&instance.m_Transform, matrix, sizeof(matrix));
            // Only the presence of the second coordinate set is checked below, not the values
            // these numbers lead to.
            const float scaleOffset[4] = {0.5f, 0.5f, 0.25f, 0};
            memcpy(&instance.m_LightmapScaleOffset, scaleOffset, sizeof(scaleOffset));
        }
        // Runs without lightmap data first, so the second coordinate set cannot be left over from
        // the other pass.
        for (bool lightmaps : {false, true})
        {
            SCOPED_TRACE(lightmaps ? "with lightmap data" : "without lightmap data");
            Managed()->CombineMeshes(combine, true, true, lightmaps);
            // Two instances of three vertices. The second pass gives 6 again and not 12, so
            // combining replaces what the mesh held.
            ASSERT_EQ(m_Mesh->GetVertexCount(), 6u);
            float moved[18];
            m_Mesh->GetChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, moved, 6);
            // The second instance starts at vertex 3, which is float 9. Three floats on is the x
            // of vertex 4: 1 + 10 = 11.
            EXPECT_EQ(moved[9 + 3], 11.0f);  // vertex 4: (1, 0, 0) moved by 10
            // The shift binds tighter than the mask, so this tests the one bit of the second
            // coordinate set.
            EXPECT_EQ((m_Mesh->GetChannelMask() >> kShaderChannelTexCoord1 & 1) != 0, lightmaps);
        }
        // Safe to delete only here, after both passes have looked the source up by its ID.
        DeleteObjectInternal(source);
    }

    // The whole-mesh call against the managed calls it stands for, each on a mesh of its own:
    // the same channels, indices, bounds and log, for a quad, a mesh emptied by empty lists, a
    // short channel, indices past the vertices and an unreadable mesh.
    TEST_F(MeshBindingsTest, TheWholeMeshCallEqualsTheChannelCalls)
    {
        struct Case
        {
            const char* name;
            int32_t vertices;
            // Counted apart from the vertices, so that one channel can be made shorter than the
            // rest.
            int32_t normals;
            std::vector<int32_t> indices;
            bool readable;
        };
        // Only the quad is expected to go through in silence. "short normals" has 3 normals for 4
        // vertices, and index 7 lies past a mesh of 3 vertices.
        const Case cases[] = {
            {"quad", 4, 4, {0, 1, 2, 2, 3, 0}, true},
            {"empty", 0, 0, {}, true},
            {"short normals", 4, 3, {0, 1, 2}, true},
            {"index past the vertices", 3, 3, {0, 1, 7}, true},
            {"unreadable", 4, 4, {0, 1, 2, 2, 3, 0}, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Ref<List<MV3>> positions = New<List<MV3>>(), normals = New<List<MV3>>();
            Ref<List<MorvaEngine::Color32>> colors = New<List<MorvaEngine::Color32>>();
            Ref<List<MV2>> uv[4] = {New<List<MV2>>(), New<List<MV2>>(), New<List<MV2>>(), New<List<MV2>>()};
            Ref<List<MV4>> tangents = New<List<MV4>>();
            Ref<List<int32_t>> indices = New<List<int32_t>>();
            for (int32_t i = 0; i < c.vertices; ++i)
            {
                const float f = (float)i;
                positions->Add(MV3(f, 1.0f - f, 2.0f * f));
                colors->Add(MorvaEngine::Color32((uint8_t)(40 * i), 1, 2, 255));
                // The y value is the set's number, so swapped coordinate sets would show in the
                // comparison.
                for (int32_t set = 0; set < 4; ++set)
                    uv[set]->Add(MV2(0.25f * f, (float)set));
                tangents->Add(MV4(1.0f, 0.0f, 0.0f, -1.0f));
            }
            for (int32_t i = 0; i < c.normals; ++i)
                normals->Add(MV3(0.0f, 0.0f, -1.0f));
            for (int32_t index : c.indices)
                indices->Add(index);

            // The natives are held as raw pointers, so these handles keep both managed meshes
            // alive until the case is done.
            StrongHandle handles[2];
            Mesh* natives[2];
            std::vector<std::string> logs[2];
            // Pass 0 uses the whole-mesh call and pass 1 the separate calls, from the same lists
            // and the same starting state.
            for (int which = 0; which < 2; ++which)
            {
                Ref<MorvaEngine::Mesh> mesh = New<MorvaEngine::Mesh>();
                handles[which].Reset(Obj(mesh));
                natives[which] = static_cast<Mesh*>(GetCachedNativePointer(handles[which].Get()));
                // Both meshes get the same name because messages may contain it, and the logs are
                // compared as text.
                natives[which]->SetName("Quad");
                // Earlier contents the write replaces.
                const Vector3f old[5] = {Vector3f(9, 9, 9), Vector3f(8, 8, 8), Vector3f(7, 7, 7), Vector3f(6, 6, 6), Vector3f(5, 5, 5)};
                // Five vertices are more than any case writes, so leftovers would show in the
                // counts or data. The readable flag changes only after this, so the old contents
                // go in for the unreadable case too.
                natives[which]->SetVertices(old, 5);
                natives[which]->SetIsReadable(c.readable);
                // Starts after the preparation and ends with the pass, so it holds only the
                // messages of the write itself.
                LogEntryRecorder log;
                if (which == 0)
                    mesh->SetVertexLists(positions, colors, uv[0], uv[1], uv[2], uv[3], normals, tangents, indices);
                else
                {
                    // Positions come first because they fix the vertex count the other channels
                    // are measured against. The order of these calls matters as well: the logs are
                    // compared entry by entry.
                    mesh->SetVertices(positions);
                    mesh->SetColors(colors);
                    for (int32_t set = 0; set < 4; ++set)
                        mesh->SetUVs(set, uv[set]);
                    mesh->SetNormals(normals);
                    mesh->SetTangents(tangents);
                    mesh->SetTriangles(indices, 0);
                    mesh->RecalculateBounds();
                }
                // Only the text is kept. The two meshes have different instance IDs, so comparing
                // those would fail.
                for (const auto& e : log.Entries())
                    logs[which].push_back(e.message);
            }
            EXPECT_EQ(logs[0], logs[1]);
            const Mesh& bulk = *natives[0];
            const Mesh& general = *natives[1];
            // Stops the test on a mismatch, since the one count n sizes the buffers and reads for
            // both meshes below.
            ASSERT_EQ(bulk.GetVertexCount(), general.GetVertexCount());
            EXPECT_EQ(bulk.GetChannelMask(), general.GetChannelMask());
            const uint32_t n = bulk.GetVertexCount();
            for (int channel = 0; channel < kShaderChannelCount; ++channel)
            {
                const VertexChannelFormatAndDimension format =
                    channel == kShaderChannelColor ? VertexChannelFormatAndDimension{kChannelFormatColor, 4}
                                                   : VertexChannelFormatAndDimension{kChannelFormatFloat, 4};
                // Room for four floats, 16 bytes, per vertex. A colour fills only 4 of them, and
                // zeroing both buffers makes the unwritten bytes equal. The extra byte keeps the
                // buffer non-empty when n is 0.
                std::vector<uint8_t> a(16 * (size_t)n + 1, 0), b(16 * (size_t)n + 1, 0);
                bulk.GetChannel(channel, format, a.data(), n);
                general.GetChannel(channel, format, b.data(), n);
                EXPECT_EQ(a, b) << "channel " << channel;
            }
            EXPECT_EQ(bulk.GetSubMeshCount(), general.GetSubMeshCount());
            dynamic_array<int32_t> bulkIndices(kMemTempAlloc), generalIndices(kMemTempAlloc);
            bulk.GetTriangles(bulkIndices);
            general.GetTriangles(generalIndices);
            EXPECT_EQ(std::vector<int32_t>(bulkIndices.begin(), bulkIndices.end()),
                      std::vector<int32_t>(generalIndices.begin(), generalIndices.end()));
            EXPECT_EQ(bulk.GetBounds().GetCenter(), general.GetBounds().GetCenter());
            EXPECT_EQ(bulk.GetBounds().GetExtent(), general.GetBounds().GetExtent());
            // Equality alone would also hold if both ways failed alike. The quad therefore has to
            // have its four vertices and a clean log in its own right.
            if (c.readable && c.vertices == 4 && c.normals == 4)
            {
                EXPECT_EQ(n, 4u);
                EXPECT_TRUE(logs[0].empty());
            }
            else if (c.vertices != 0)
            {
                // Reached by the short, out-of-range and unreadable cases. The empty one is left
                // out, with only its equality checked.
                EXPECT_FALSE(logs[0].empty()) << "the error cases log";
            }
            // Destroyed by hand for every case, because the fixture's tear-down handles only
            // m_Mesh.
            for (Mesh* native : natives)
                Destroy(native);
        }
    }
}

}  // namespace mesh_bindings_tests
