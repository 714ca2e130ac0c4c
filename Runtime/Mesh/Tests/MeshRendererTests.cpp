// Mesh filters and mesh renderers: the mesh handed from filter to renderer, the filter's
// own mesh instance, static batches and bounds, destroyed meshes, draw buffers with an
// additional-streams mesh, the two node preparation passes and the first transform update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace mesh_renderer_tests
{

// Counts "OnMeshFilterChanged" on its game object.
class MeshFilterChangeLog : public Morva::Component
{
    MORVA_OBJECT_CLASS(MeshFilterChangeLog, Morva::Component)
public:
    // Must equal the ID in the class row below.
    enum { kClassID = 900844 };
    MeshFilterChangeLog(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        // Registered for the type, not per object: the lambda captures nothing and finds its
        // counter through the receiver.
        GetMessageHandler().RegisterMessageCallback(
            *::TypeOf<MeshFilterChangeLog>(), EngineMessages::OnMeshFilterChanged,
            [](Object* receiver, int, MessageData&) { ++static_cast<MeshFilterChangeLog*>(receiver)->changes; }, nullptr);
    }
    int changes = 0;

protected:
    // Protected, so tests can neither place the component on the stack nor delete it directly; it
    // goes with its game object.
    ~MeshFilterChangeLog() override {}
};
// The InitializeClass hook in this row is what gets the message callback registered.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(MeshFilterChangeLog, "", 900844, 2, false, &MeshFilterChangeLog::InitializeClass, nullptr,
                               nullptr);

namespace
{
    using meshtest::ScopedMesh;
    using meshtest::VisibleRenderer;

    // A mesh of n vertices along x (positions only) with one triangle list per sub-mesh,
    // sub-mesh i over vertices 3i .. 3i+2.
    void MakeStrip(Mesh& mesh, uint32_t subMeshes)
    {
        std::vector<Vector3f> positions;
        // x is the vertex number and y runs 0, 1, 2 within each triangle. Sub-mesh s therefore
        // spans x 3s to 3s + 2 and y 0 to 2, a box with centre (3s + 1, 1, 0) and extent (1, 1,
        // 0). The expected boxes in the tests follow from this.
        for (uint32_t i = 0; i < subMeshes * 3; ++i)
            positions.push_back(Vector3f((float)i, (float)(i % 3), 0));
        mesh.SetVertices(positions.data(), (uint32_t)positions.size());
        mesh.SetSubMeshCount(subMeshes, false);
        for (uint32_t s = 0; s < subMeshes; ++s)
        {
            const int32_t triangle[3] = {(int32_t)(3 * s), (int32_t)(3 * s + 1), (int32_t)(3 * s + 2)};
            // A failed ASSERT returns from this helper only; the calling test goes on.
            ASSERT_TRUE(mesh.SetTriangles(triangle, 3, (int32_t)s, true));
        }
        // Comes after the last SetTriangles, so the mesh bounds cover the finished geometry.
        mesh.RecalculateBounds();
    }

    // A filter as older data stored it: its mesh under "m_LodMesh".
    struct StoredOldMeshFilter
    {
        // Field names and order define the stored tree, and the reader looks for the old mesh name
        // in it.
        PPtr<GameObject> gameObject;
        PPtr<Mesh> lodMesh;
        static const char* GetTypeString() { return "MeshFilter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(lodMesh, "m_LodMesh");
        }
    };

    // The translation is the fourth column, rows 0 to 2.
    Vector3f Translation(const Matrix4x4f& m) { return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)); }

    // Compares exactly. The coordinates used here are small whole or half numbers, which floats
    // hold without rounding.
    void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
    {
        EXPECT_EQ(box.m_Center, center);
        EXPECT_EQ(box.m_Extent, extent);
    }

    class MeshRendererTest : public ::testing::Test
    {
    protected:
        // The device is a member, so each test starts with a new recording device and no buffers
        // or shader stages left from another.
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            // Kept as IDs because a test may have destroyed an object itself; its ID then finds
            // nothing and is skipped, where a stored pointer would dangle.
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            // The renderers' removals are applied while the device is still set; taking the device
            // away comes last.
            GetRendererScene().ApplyPendingAddRemove();
            SetGfxDevice(nullptr);
        }

        GameObject* MakeObject(const char* name = "Shape")
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            return go;
        }
        // A game object with a filter, a renderer and a change log.
        MeshRenderer* MakeRenderer(Mesh* mesh)
        {
            GameObject* go = MakeObject();
            MeshFilter* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            // Added before the mesh is set, so the log may already have counted that change. Tests
            // take the count first and compare the difference.
            AddComponentUnchecked(*go, ::TypeOf<MeshFilterChangeLog>());
            // The renderer must exist before SetSharedMesh below, because this unchecked path
            // relies on the filter handing over its mesh at that call.
            MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            filter->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
            // Adding a renderer to the scene is deferred; without this step the tests that need it
            // in the scene would not find it there.
            GetRendererScene().ApplyPendingAddRemove();
            return renderer;
        }
        static MeshFilter* FilterOf(Renderer& renderer) { return renderer.GetGameObject().QueryComponent<MeshFilter>(); }
        static int ChangesOf(Renderer& renderer)
        {
            return renderer.GetGameObject().QueryComponent<MeshFilterChangeLog>()->changes;
        }

        RecordingGfxDevice m_Device;
        std::vector<InstanceID> m_GameObjects;
    };
}

TEST_F(MeshRendererTest, ARendererAddedAfterTheFilterReceivesItsMesh)
{
    ScopedMesh mesh;
    MakeStrip(*mesh, 1);
    GameObject* go = MakeObject();
    // The filter gets its mesh while there is no renderer to pass it to, so the renderer has to
    // receive it when it is added.
    static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()))->SetSharedMesh(mesh->GetInstanceID());
    // The checked path, which announces the new component to the others.
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*go, ::TypeOf<MeshRenderer>()));
    ASSERT_NE(renderer, nullptr);
    // The ID, the resolved pointer and the local bounds are checked apart, since a renderer could
    // hold the right ID and still have stale bounds.
    EXPECT_EQ(renderer->GetSharedMeshID(), mesh->GetInstanceID());
    EXPECT_EQ(renderer->GetMesh(), mesh.get());
    ExpectBox(renderer->GetTransformCache().localAABB, mesh->GetBounds().m_Center, mesh->GetBounds().m_Extent);
}

TEST_F(MeshRendererTest, ANullMeshLeavesNoBoundsAndNoNodeAndStillNotifies)
{
    ScopedMesh mesh;
    MakeStrip(*mesh, 1);
    MeshRenderer* renderer = MakeRenderer(mesh.get());
    // Taken after MakeRenderer, which has already set a mesh once.
    const int before = ChangesOf(*renderer);
    FilterOf(*renderer)->SetSharedMesh(0);
    EXPECT_EQ(ChangesOf(*renderer), before + 1);
    EXPECT_EQ(renderer->GetSharedMeshID(), 0);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    ExpectBox(renderer->GetTransformCache().localAABB, Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    RenderNodeQueue queue(kMemTempJobAlloc);
    VisibleRenderer visible(*renderer);
    // The renderer is still listed as visible, so the missing mesh alone must keep the queue
    // empty.
    PrepareRenderNodeQueue(visible.results, 0, queue);
    EXPECT_EQ(queue.GetNodeCount(), 0);
}

TEST_F(MeshRendererTest, TheFiltersOwnInstanceIsMadeOnceAndKeepsTheStaticBatch)
{
    ScopedMesh mesh;
    mesh->SetName("Rock");
    MakeStrip(*mesh, 3);
    MeshRenderer* renderer = MakeRenderer(mesh.get());
    // A batch of sub-meshes 1 and 2 of three, so that losing it would show in the bounds as well
    // as in the info.
    renderer->SetStaticBatchInfo(1, 2);
    renderer->RefreshBounds();

    // The first call copies the shared mesh and gives the copy to the renderer. Handing over a
    // different mesh normally clears the static batch, so this path has to keep it: the copy has
    // the same sub-meshes and the range still fits.
    Mesh* first = FilterOf(*renderer)->GetInstantiatedMesh();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, mesh.get());
    EXPECT_EQ(std::string(first->GetName()), "Rock Instance");
    EXPECT_EQ(renderer->GetMesh(), first);
    EXPECT_EQ(renderer->GetStaticBatchInfo().firstSubMesh, 1);
    EXPECT_EQ(renderer->GetStaticBatchInfo().subMeshCount, 2);
    // A second call must return the first copy. A new one each time would leave meshes behind and
    // change what the renderer draws.
    Mesh* second = FilterOf(*renderer)->GetInstantiatedMesh();
    EXPECT_EQ(second, first);
    EXPECT_EQ(renderer->GetStaticBatchInfo().subMeshCount, 2);
    // Bounds of the batch's sub-meshes 1 and 2 (vertices 3 .. 8) of the copy.
    ExpectBox(renderer->GetTransformCache().localAABB, Vector3f(5.5f, 1, 0), Vector3f(2.5f, 1, 0));
    // The copy is neither in a ScopedMesh nor among the fixture's game objects, so the test
    // destroys it.
    DestroyObjectImmediate(first);
}

TEST_F(MeshRendererTest, AnotherMeshClearsTheStaticBatchAndTheSameOneDoesNot)
{
    ScopedMesh a, b;
    MakeStrip(*a, 2);
    MakeStrip(*b, 2);
    MeshRenderer* renderer = MakeRenderer(a.get());
    renderer->SetStaticBatchInfo(0, 2);
    // The batch remembers which mesh its sub-mesh range belongs to.
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), a->GetInstanceID());
    // Setting the mesh it already has leaves the range valid, so nothing is cleared. Another mesh
    // clears both the range and the remembered ID, even though this one has equally many
    // sub-meshes.
    renderer->SetSharedMesh(a->GetInstanceID());
    EXPECT_EQ(renderer->GetStaticBatchInfo().subMeshCount, 2);
    renderer->SetSharedMesh(b->GetInstanceID());
    EXPECT_EQ(renderer->GetStaticBatchInfo().subMeshCount, 0);
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), 0);
}

TEST_F(MeshRendererTest, AStaticBatchBoundsExactlyItsSubMeshes)
{
    ScopedMesh mesh;
    MakeStrip(*mesh, 6);
    MeshRenderer* renderer = MakeRenderer(mesh.get());
    struct Case { int first, count; Vector3f center, extent; };
    // Sub-meshes 2 to 4 hold vertices 6 to 14, giving centre 10 and extent 4. A count of 0 means
    // no batch and takes the whole mesh's bounds. For {4, 5} the range is cut at the last
    // sub-mesh, 5: x 12 to 17, centre 14.5, extent 2.5. A start past the end gives a zero box, not
    // the whole mesh.
    const Case cases[] = {
        {2, 3, Vector3f(10, 1, 0), Vector3f(4, 1, 0)},  // sub-meshes 2..4: x 6 .. 14
        {4, 1, Vector3f(13, 1, 0), Vector3f(1, 1, 0)},
        {0, 0, mesh->GetBounds().m_Center, mesh->GetBounds().m_Extent},
        {4, 5, Vector3f(14.5f, 1, 0), Vector3f(2.5f, 1, 0)},  // only 4 and 5 exist
        {9, 2, Vector3f(0, 0, 0), Vector3f(0, 0, 0)},         // none exists
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.count);
        renderer->SetStaticBatchInfo(c.first, c.count);
        // Run after each change of the batch, so that every case compares bounds computed for its
        // own range.
        renderer->RefreshBounds();
        ExpectBox(renderer->GetTransformCache().localAABB, c.center, c.extent);
    }
}

TEST_F(MeshRendererTest, ADestroyedMeshLeavesTheIDWithZeroBounds)
{
    // Held by a plain pointer because the test destroys the mesh itself.
    Mesh* mesh = NewMesh();
    MakeStrip(*mesh, 1);
    // Read now, since the mesh can't be asked once it is gone.
    const InstanceID id = mesh->GetInstanceID();
    MeshRenderer* renderer = MakeRenderer(mesh);
    DestroyObjectImmediate(mesh);
    // The renderer keeps the ID although it no longer resolves to a mesh. The bounds fall to zero
    // without a RefreshBounds call from the test, so the destruction itself has to reach the
    // renderer.
    EXPECT_EQ(renderer->GetSharedMeshID(), id);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    ExpectBox(renderer->GetTransformCache().localAABB, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

TEST_F(MeshRendererTest, AdditionalStreamsFollowTheMeshStreamsAndTheirChannelsCount)
{
    ScopedMesh mesh, extra;
    MakeStrip(*mesh, 1);
    // Colours and uvs of the same three vertices, each in a stream of its own.
    const uint32_t streams[kMaxVertexStreams] = {1u << kShaderChannelColor, 1u << kShaderChannelTexCoord0, 0, 0};
    extra->ResizeVertices(3, (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0), 0,
                          kDefaultVertexChannelFormats, streams);
    MeshRenderer* renderer = MakeRenderer(mesh.get());
    renderer->SetAdditionalVertexStreams(extra->GetInstanceID());
    EXPECT_EQ(renderer->GetAdditionalVertexStreams(), extra.get());
    // Both meshes need their device buffers before draw buffers can be asked for; the extra mesh
    // is not uploaded along with the main one.
    mesh->UploadToDevice();
    extra->UploadToDevice();

    MeshRenderNodeData data;
    data.Fill(*mesh, extra.get(), renderer->GetInstanceID());
    MeshBuffers buffers;
    // Positions come from the mesh, colour and uv from the extra one. The request succeeds only if
    // the channels of both are counted together.
    const uint32_t wanted = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    ASSERT_TRUE(data.GetDrawBuffers(buffers, wanted, false));
    // One stream of positions followed by the two extra streams.
    EXPECT_EQ(buffers.streamCount, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(buffers.vertexStreams[i].buffer, nullptr) << i;
    // Gives back the references taken by Fill; this data is not in a queue that would clean it up.
    data.Release();
}

TEST_F(MeshRendererTest, ADirtyMeshIsSkippedByTheJobPassAndWrittenByTheMainPass)
{
    ScopedMesh mesh;
    MakeStrip(*mesh, 1);
    MeshRenderer* renderer = MakeRenderer(mesh.get());
    // The precondition of the test: the mesh was filled but not uploaded, so its device buffers
    // are not current.
    ASSERT_NE(mesh->GetStateFlags() & Mesh::kVertexDataDirty, 0);

    meshtest::SingleEntryJob single(*renderer);
    // The job pass may not upload, so it puts the renderer on the skipped list, writes no node and
    // leaves the dirty flag for the main pass.
    MeshRenderer::PrepareRenderNodesJob(single.job);
    ASSERT_EQ(single.job.m_Skipped.size(), 1u);
    EXPECT_EQ(single.job.outputIndex, 0);
    EXPECT_NE(mesh->GetStateFlags() & Mesh::kVertexDataDirty, 0);

    RenderNodeQueue queue(kMemTempJobAlloc);
    VisibleRenderer visible(*renderer);
    // This pass uploads first and then writes the node, which is why both dirty flags are gone
    // afterwards.
    PrepareRenderNodeQueue(visible.results, 0, queue);
    ASSERT_EQ(queue.GetNodeCount(), 1);
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty), 0);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.meshHandle, (int32_t)mesh->GetMeshHandle());
    ASSERT_NE(node.customData, nullptr);
    const MeshRenderNodeData& data = *static_cast<const MeshRenderNodeData*>(node.customData);
    EXPECT_EQ(data.rendererInstanceID, renderer->GetInstanceID());
    // The node points at the mesh's own payload and not at a copy. It is shared by reference, and
    // later writes to the mesh go through copy-on-write.
    EXPECT_EQ(data.mesh, &mesh->GetSharedMeshData());
    // A node needs both callbacks: one to draw from its custom data and one to give up what that
    // data holds.
    EXPECT_NE(node.draw, nullptr);
    EXPECT_NE(node.cleanup, nullptr);
    queue.Clear();
}

TEST_F(MeshRendererTest, TheNodeKeepsTheMeshDataAliveAfterTheMeshIsDestroyed)
{
    Mesh* mesh = NewMesh();
    MakeStrip(*mesh, 1);
    MeshRenderer* renderer = MakeRenderer(mesh);
    RenderNodeQueue queue(kMemTempJobAlloc);
    VisibleRenderer visible(*renderer);
    PrepareRenderNodeQueue(visible.results, 0, queue);
    ASSERT_EQ(queue.GetNodeCount(), 1);
    // Drops the mesh's own reference while the node is still queued; from here on the node's
    // reference is what keeps the payload alive.
    DestroyObjectImmediate(mesh);
    const MeshRenderNodeData& data = *static_cast<const MeshRenderNodeData*>(queue.GetNode(0).customData);
    // Reads through the node after the mesh is gone; 3 is the vertex count of the single triangle.
    EXPECT_EQ(data.mesh->GetVertexData().GetVertexCount(), 3u);
    // Clears the queue while the device is still set, before TearDown removes it.
    queue.Clear();
}

TEST_F(MeshRendererTest, TheFirstTransformUpdateMakesThePreviousWorldMatrixTheWorldMatrix)
{
    ScopedMesh mesh;
    MakeStrip(*mesh, 1);
    MeshRenderer* renderer = MakeRenderer(mesh.get());
    ASSERT_TRUE(renderer->IsInScene());
    // Moved away from the origin, so a previous matrix left at identity would be noticed.
    renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(2, 3, 4));
    // Has to be asked for before the cached previous matrix is read, as this call brings the
    // transform data up to date. On the first update there is no earlier position, and copying the
    // current one keeps the object from appearing to have moved from somewhere else.
    const Matrix4x4f& world = renderer->GetWorldMatrix();
    EXPECT_EQ(Translation(world), Vector3f(2, 3, 4));
    EXPECT_EQ(Translation(renderer->GetTransformCache().previousWorldMatrix), Vector3f(2, 3, 4));
    // The world bounds are the local ones moved by the matrix.
    const AABB& local = renderer->GetTransformCache().localAABB;
    // The transform only translates, so the centre shifts by (2, 3, 4) and the extent stays as it
    // is.
    ExpectBox(renderer->GetWorldAABB(), local.m_Center + Vector3f(2, 3, 4), local.m_Extent);
}

TEST_F(MeshRendererTest, AFilterStoredWithItsMeshAsLodMeshReadsIntoItsMesh)
{
    StoredOldMeshFilter stored;
    // No object needs to exist under this ID. The test compares the ID itself and does not resolve
    // the mesh.
    stored.lodMesh = PPtr<Mesh>::FromInstanceID(-4321);
    TypeTree tree;
    GenerateTypeTree(stored, "Base", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteValueToMemory(stored, bytes);

    MeshFilter* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*MakeObject(), ::TypeOf<MeshFilter>()));
    MemoryCacheReader cacher(bytes);
    // Reads with the old tree, in which the mesh is named m_LodMesh. The current field name is not
    // in it, so the filter has to fall back to the old one.
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
    filter->TransferConvertingRead(transfer);
    transfer.End();
    EXPECT_EQ(filter->GetSharedMeshID(), -4321);
}

TEST_F(MeshRendererTest, StripsAndQuadsTakeTheirTriangleListsAsTheHullOrDomainStageDecides)
{
    ScopedMesh mesh;
    std::vector<Vector3f> positions;
    // The corners of a unit square: (0,0), (1,0), (0,1), (1,1).
    for (int i = 0; i < 4; ++i)
        positions.push_back(Vector3f((float)(i & 1), (float)(i >> 1), 0));
    mesh->SetVertices(positions.data(), 4);
    mesh->SetSubMeshCount(2, false);
    const int32_t indices[4] = {0, 1, 2, 3};
    // The same four indices make both sub-meshes: as a strip they are two triangles, as a quad
    // also two, so each converted list has 6 indices.
    ASSERT_TRUE(mesh->SetIndices(indices, 4, 0, kMeshTopologyTriangleStrip, 0));
    ASSERT_TRUE(mesh->SetIndices(indices, 4, 1, kMeshTopologyQuads, 0));
    mesh->UploadToDevice();
    // Copies taken after the upload, so they hold the byte offsets of the original and the
    // converted indices that the draws below are compared with.
    const SubMesh strip = mesh->GetSubMesh(0), quads = mesh->GetSubMesh(1);
    ASSERT_EQ(strip.convertedIndexCount, 6u);
    ASSERT_EQ(quads.convertedIndexCount, 6u);

    struct Case
    {
        const char* what;
        int activeStage;  // -1: none
        // Also decides the quads, the other way round. With a hull or domain program the strip is
        // converted and quads stay quads; without one the strip is drawn as it is and quads use
        // their triangle list.
        bool stripConverted;
    };
    const Case cases[] = {
        {"no hull or domain program", -1, false},
        {"a hull program", kShaderStageHull, true},
        {"a domain program alone", kShaderStageDomain, true},
    };
    MeshRenderNodeData data;
    // Filled once for all cases: the choice depends on the device's active stages at the time of
    // the draw request, not on those when the node was made.
    data.Fill(*mesh, nullptr, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both stages are set in each round, so the hull program of one case is not still active
        // in the next.
        m_Device.SetShaderActive(kShaderStageHull, c.activeStage == kShaderStageHull);
        m_Device.SetShaderActive(kShaderStageDomain, c.activeStage == kShaderStageDomain);
        MeshBuffers buffers;
        DrawBuffersRange range;
        ASSERT_TRUE(data.GetSubMeshDrawInfo(1u << kShaderChannelVertex, 0, buffers, range, false));
        EXPECT_EQ(range.topology, c.stripConverted ? kMeshTopologyTriangles : kMeshTopologyTriangleStrip);
        // Topology, offset and count must switch together; a converted topology with the original
        // offset would draw the wrong indices.
        EXPECT_EQ(range.firstIndexByte, c.stripConverted ? strip.convertedFirstByte : strip.firstByte);
        EXPECT_EQ(range.indexCount, c.stripConverted ? 6u : 4u);
        ASSERT_TRUE(data.GetSubMeshDrawInfo(1u << kShaderChannelVertex, 1, buffers, range, false));
        EXPECT_EQ(range.topology, c.stripConverted ? kMeshTopologyQuads : kMeshTopologyTriangles);
        EXPECT_EQ(range.firstIndexByte, c.stripConverted ? quads.firstByte : quads.convertedFirstByte);
        EXPECT_EQ(range.indexCount, c.stripConverted ? 4u : 6u);
        // The vertex range is the same for either index list, because conversion reorders indices
        // and leaves vertices alone.
        EXPECT_EQ(range.firstVertex, 0u);
        EXPECT_EQ(range.vertexCount, 4u);
    }
    m_Device.SetShaderActive(kShaderStageHull, false);
    m_Device.SetShaderActive(kShaderStageDomain, false);
    data.Release();
}

TEST_F(MeshRendererTest, ADeformedBufferReplacesStreamZeroAndExtraNormalsFollowWhenAsked)
{
    ScopedMesh mesh;
    MakeStrip(*mesh, 1);
    mesh->UploadToDevice();
    // Counted after the upload, so the mesh's own buffers are part of the base value and only the
    // two buffers made below change it.
    const int liveBefore = m_Device.GetLiveBufferCount();
    // Three vertices with 12 bytes of position each.
    const GfxBufferDesc desc{36, kGfxBufferTargetVertex, 1, 0, 0};
    // The new object starts with one reference, held by the test until its Release below.
    SharedGfxBuffer* deformed = MORVA_NEW(SharedGfxBuffer, kMemRenderer)(m_Device.CreateBuffer(desc, nullptr, 0), 36);
    SharedGfxBuffer* normals = MORVA_NEW(SharedGfxBuffer, kMemRenderer)(m_Device.CreateBuffer(desc, nullptr, 0), 36);

    MeshRenderNodeData data;
    data.Fill(*mesh, nullptr, 0, deformed, normals);
    const uint32_t positions = 1u << kShaderChannelVertex;
    MeshBuffers buffers;
    // Without the last argument the extra normals stay unbound although the node has them. The
    // deformed buffer stands in for the mesh's own stream 0.
    ASSERT_TRUE(data.GetDrawBuffers(buffers, positions, false));
    EXPECT_EQ(buffers.streamCount, 1);
    EXPECT_EQ(buffers.vertexStreams[0].buffer, deformed->GetBuffer());
    ASSERT_TRUE(data.GetDrawBuffers(buffers, positions, false, true));
    // The normals come after the mesh's streams as one more stream, so stream 0 keeps its place.
    ASSERT_EQ(buffers.streamCount, 2);
    EXPECT_EQ(buffers.vertexStreams[0].buffer, deformed->GetBuffer());
    EXPECT_EQ(buffers.vertexStreams[1].buffer, normals->GetBuffer());
    EXPECT_EQ(buffers.vertexStreams[1].stride, buffers.vertexStreams[0].stride);
    // The sub-mesh draw never binds the extra normals.
    DrawBuffersRange range;
    ASSERT_TRUE(data.GetSubMeshDrawInfo(positions, 0, buffers, range, false));
    EXPECT_EQ(buffers.streamCount, 1);

    // The node's references are its own: the buffers go when both holders let go.
    deformed->Release();
    normals->Release();
    // Both buffers outlive the test's references, which shows that Fill took its own.
    EXPECT_EQ(m_Device.GetLiveBufferCount(), liveBefore + 2);
    data.Release();
    // Release also clears the pointer, so the node data no longer refers to a buffer that is gone.
    EXPECT_EQ(data.deformedBuffer, nullptr);
    EXPECT_EQ(m_Device.GetLiveBufferCount(), liveBefore);
}

}  // namespace mesh_renderer_tests
