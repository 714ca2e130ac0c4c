// Meshes as engine objects: construction, layout changes, bounds, topology conversion and
// upload, loading, users and their messages, copies.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace mesh_tests
{

using meshtest::MeshUserProbe;
using meshtest::ScopedMesh;

namespace
{
    // Lays n points out in rows of four: x runs from 0 to 3, y is the row, and z grows by a half
    // per point, so point 5 is (1, 1, 2.5). No two points coincide, because z differs for each.
    std::vector<Vector3f> Grid(uint32_t n)
    {
        std::vector<Vector3f> p;
        for (uint32_t i = 0; i < n; ++i)
            p.push_back(Vector3f((float)(i % 4), (float)(i / 4), 0.5f * (float)i));
        return p;
    }

    // A negative subMesh reads the triangles of the whole mesh. The temp-allocated array stays
    // inside this function, and the caller gets a plain vector that EXPECT_EQ can compare.
    std::vector<int32_t> Triangles(const Mesh& mesh, int subMesh = -1)
    {
        dynamic_array<int32_t> out(kMemTempAlloc);
        if (subMesh < 0)
            mesh.GetTriangles(out);
        else
            mesh.GetTriangles(out, (uint32_t)subMesh);
        return std::vector<int32_t>(out.begin(), out.end());
    }

    class MeshTest : public ::testing::Test
    {
    protected:
        // Tests make a device on their own stack the current one. It is gone once the test body
        // returns, so the global pointer is cleared here, also after a failed ASSERT, before the
        // next test runs.
        void TearDown() override { SetGfxDevice(nullptr); }
    };
}

TEST_F(MeshTest, ANewMeshHasOneEmptySubMeshZeroBoundsAndBothDirtyBits)
{
    ScopedMesh mesh;
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    EXPECT_TRUE(mesh->GetIsReadable());
    EXPECT_EQ(mesh->GetStateFlags(), Mesh::kVertexDataDirty | Mesh::kIndexDataDirty);
    EXPECT_TRUE(mesh->SkipsReferenceCollection());
    EXPECT_EQ(mesh->GetSharedMeshData().GetReferenceCount(), 1);
}

TEST_F(MeshTest, ClearKeepingTheLayoutKeepsChannelsAndBindPoses)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Grid(4);
    mesh->SetVertices(p.data(), 4);
    const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    mesh->SetColors32(colors, 4);
    const int32_t tri[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(tri, 3, 0, true));
    // The bind pose and the blend shape weight are put in directly, to show on which side of
    // Clear(true) each falls: the pose stays, the blend shapes go with the geometry.
    mesh->GetWritableSharedMeshData().m_BindPose.push_back(Matrix4x4f::identity);
    mesh->GetWritableBlendShapes().fullWeights.push_back(1.0f);

    mesh->Clear(true);
    // Bit 0 stands for positions and bit 2 for colours, so 0x05 means both channels are still
    // declared although no vertex is left.
    EXPECT_EQ(mesh->GetChannelMask(), 0x05u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_TRUE(mesh->GetBlendShapes().fullWeights.empty());
    EXPECT_EQ(mesh->GetSharedMeshData().m_BindPose.size(), 1u);

    mesh->SetVertices(p.data(), 4);
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetChannelMask(), 0u);
}

TEST_F(MeshTest, QuadsAndStripsReadAsTriangleLists)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Grid(12);
    mesh->SetVertices(p.data(), 12);
    mesh->SetSubMeshCount(2, false);
    // Ten indices hold two whole quads and two left over. A quad a b c d reads as a b c and a c d,
    // so 4 5 6 7 gives 4 5 6 and 4 6 7, while 8 and 9 yield nothing.
    const int32_t quads[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(mesh->SetIndices(quads, 10, 0, kMeshTopologyQuads, 0));
    // A strip of five has three windows: 0 1 2, 1 2 2 and 2 2 3. The last two repeat an index and
    // have no area, so GetTriangles leaves them out and one triangle remains.
    const uint16_t strip[5] = {0, 1, 2, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(strip, 5, 1, kMeshTopologyTriangleStrip, kSetIndices16Bit));

    EXPECT_EQ(Triangles(*mesh, 0), (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(Triangles(*mesh, 1), (std::vector<int32_t>{0, 1, 2}));
    // The quads came in as 32-bit values but are stored as 16-bit ones, so the second submesh
    // starts after 10 * 2 bytes.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 20u);
    // Two quads count as four triangles. The strip counts 5 - 2 = 3, degenerate windows included,
    // so this total can exceed the triangles that GetTriangles returns.
    EXPECT_EQ(mesh->GetPrimitiveCount(), 4u + 3u);
}

TEST_F(MeshTest, UploadConvertsQuadsAndStripsBehindTheOriginalIndices)
{
    // The device is declared before the mesh, so the mesh is destroyed first, while the device it
    // uploaded to still exists.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ScopedMesh mesh;
    mesh->SetName("Board");
    const std::vector<Vector3f> p = Grid(12);
    mesh->SetVertices(p.data(), 12);
    mesh->SetSubMeshCount(2, false);
    const int32_t quads[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(mesh->SetIndices(quads, 10, 0, kMeshTopologyQuads, 0));
    const uint16_t strip[5] = {0, 1, 2, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(strip, 5, 1, kMeshTopologyTriangleStrip, kSetIndices16Bit));
    device.ClearLog();

    mesh->UploadToDevice();
    EXPECT_EQ(mesh->GetStateFlags() & 3, 0);
    // 15 original indices, then 12 + 3 converted ones.
    const SubMeshDrawRange quadRange = mesh->GetSubMeshDrawRange(0, false);
    EXPECT_EQ(quadRange.topology, kMeshTopologyTriangles);
    // Indices take two bytes each: the 15 originals end at byte 30, where the 12 from the quads
    // begin, and those from the strip follow at 30 + 24 = 54.
    EXPECT_EQ(quadRange.firstByte, 30u);
    EXPECT_EQ(quadRange.indexCount, 12u);
    // Quads came back as triangles even with false. For a strip the second argument chooses: true
    // gives the converted list without the degenerate windows, false the strip itself.
    const SubMeshDrawRange stripRange = mesh->GetSubMeshDrawRange(1, true);
    EXPECT_EQ(stripRange.firstByte, 54u);
    EXPECT_EQ(stripRange.indexCount, 3u);
    EXPECT_EQ(mesh->GetSubMeshDrawRange(1, false).topology, kMeshTopologyTriangleStrip);

    const std::vector<std::string> log = device.TakeLog();
    std::vector<std::string> buffers;
    // Each kept line is cut at its first comma and space, so later arguments don't matter. What
    // remains shows order and sizes: 12 vertices * 12 bytes = 144, then 30 indices * 2 bytes = 60,
    // originals and converted ones in one buffer.
    for (const std::string& line : log)
        if (line.rfind("CreateBuffer", 0) == 0 || line.rfind("SetBufferName", 0) == 0)
            buffers.push_back(line.substr(0, line.find(", ")));
    EXPECT_EQ(buffers, (std::vector<std::string>{"CreateBuffer({size 144 target 0 usage 0 0 0}",
                                                 "SetBufferName(buffer#1", "CreateBuffer({size 60 target 1 usage 0 0 0}",
                                                 "SetBufferName(buffer#2"}));
    bool named = false;
    for (const std::string& line : log)
        named |= line == "SetBufferName(buffer#2, \"Board\")";
    EXPECT_TRUE(named);
}

TEST_F(MeshTest, DynamicMeshesUpdateTheirBuffersInPlace)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Grid(4);
    mesh->SetVertices(p.data(), 4);
    // Marked before the first upload, so the buffers made there already belong to a dynamic mesh.
    // The log is cleared afterwards to leave that upload out of the counts.
    mesh->MarkDynamic();
    mesh->UploadToDevice();
    device.ClearLog();
    // The same number of vertices keeps the buffer's size, so one update in place is enough and
    // nothing has to be created.
    mesh->SetVertices(p.data(), 4);
    mesh->UploadToDevice();
    int updates = 0, creates = 0;
    for (const std::string& line : device.TakeLog())
    {
        updates += line.rfind("UpdateBuffer", 0) == 0;
        creates += line.rfind("CreateBuffer", 0) == 0;
    }
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(creates, 0);
}

TEST_F(MeshTest, AbnormalBoundsClearTheMeshAtUpload)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ScopedMesh mesh;
    mesh->SetName("Broken");
    // 1e20 is a finite float, though its square is not. Bounds can therefore count as abnormal
    // without any infinity or NaN among the vertices.
    const Vector3f p[3] = {Vector3f(1e20f, 0, 0), Vector3f(1e20f, 1, 0), Vector3f(1e20f, 0, 1)};
    mesh->SetVertices(p, 3);
    serializetest::LogCapture log;
    device.ClearLog();
    mesh->UploadToDevice();
    EXPECT_EQ(log.CountStartingWith("Mesh 'Broken': abnormal mesh bounds - most likely it has some invalid vertices "
                                    "(+/-inifinity or NANs) due to errors exporting.\nMesh bounds min=("),
              1);
    // The mesh ends up as after Clear(true): no vertices, but the positions channel still
    // declared. No buffer is created for it.
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetChannelMask(), 1u);
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    for (const std::string& line : device.TakeLog())
        EXPECT_NE(line.rfind("CreateBuffer", 0), 0u) << line;
}

TEST_F(MeshTest, AHeldSnapshotStaysWhileTheMeshChanges)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Grid(3);
    mesh->SetVertices(p.data(), 3);
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    // One reference belongs to the mesh and one to this test.
    EXPECT_EQ(held->GetReferenceCount(), 2);
    const std::vector<Vector3f> moved = Grid(5);
    // The data has a second holder, so the setter must not write into it. The mesh moves on to
    // other data and gives up its reference to the old, which takes the count from 2 to 1.
    mesh->SetVertices(moved.data(), 5);
    EXPECT_NE(&mesh->GetSharedMeshData(), held);
    EXPECT_EQ(held->GetVertexData().GetVertexCount(), 3u);
    EXPECT_EQ(held->GetReferenceCount(), 1);
    EXPECT_EQ(mesh->GetVertexCount(), 5u);
    // Whoever acquires a snapshot has to release it; this is the last reference.
    held->Release();
}

TEST_F(MeshTest, BoundsFollowTheVertexCountAndIncludeBlendShapeDeltas)
{
    ScopedMesh mesh;
    const Vector3f a[2] = {Vector3f(0, 0, 0), Vector3f(2, 2, 2)};
    mesh->SetVertices(a, 2);
    // An AABB is a centre and an extent, so points from 0 to 2 give 1 for both.
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    // Same count: the bounds stay as they were.
    const Vector3f b[2] = {Vector3f(0, 0, 0), Vector3f(4, 4, 4)};
    mesh->SetVertices(b, 2);
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    BlendShapeVertex delta{Vector3f(0, 0, 4), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1};
    mesh->GetWritableBlendShapes().vertices.push_back(delta);
    // The delta belongs to vertex 1 and takes its z from 4 to 4 + 4 = 8. The box then spans (0, 0,
    // 0) to (4, 4, 8), with centre and extent both (2, 2, 4). This call also takes in the
    // positions that the setter above left out of the bounds.
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(2, 2, 4), Vector3f(2, 2, 4)));
}

TEST_F(MeshTest, LoadingANonReadableMeshDropsItsCpuCopy)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    struct Case { bool keepVertices, keepIndices; };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}})
    {
        ScopedMesh mesh;
        const std::vector<Vector3f> p = Grid(3);
        mesh->SetVertices(p.data(), 3);
        const int32_t tri[3] = {0, 1, 2};
        mesh->SetTriangles(tri, 3, 0, true);
        mesh->SetIsReadable(false);
        mesh->m_KeepVertices = c.keepVertices;
        mesh->m_KeepIndices = c.keepIndices;
        // The load itself uploads the mesh and drops the arrays that are not kept. Vertices and
        // indices are decided separately, and the submesh entry, the handle and the vertex buffer
        // remain even when both arrays are gone.
        mesh->AwakeAfterLoad(3);
        EXPECT_EQ(mesh->GetVertexCount(), c.keepVertices ? 3u : 0u);
        EXPECT_EQ(mesh->GetSharedMeshData().GetIndexCount(), c.keepIndices ? 3u : 0u);
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_NE(mesh->GetMeshHandle(), 0u);
        EXPECT_NE(mesh->GetRenderingData().vertexBuffers[0], nullptr);
    }
}

TEST_F(MeshTest, MeshHandlesAreDistinctAndReturned)
{
    const uint32_t a = TakeMeshHandle();
    const uint32_t b = TakeMeshHandle();
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    ReturnMeshHandle(b);
    // A returned handle can be given out again at once, so it must not be used after it went back.
    EXPECT_EQ(TakeMeshHandle(), b);
    ReturnMeshHandle(a);
    ReturnMeshHandle(b);
}

TEST_F(MeshTest, GetDrawBuffersUploadsAndAddsDefaultStreams)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ScopedMesh mesh;
    MeshBuffers buffers;
    EXPECT_FALSE(mesh->GetDrawBuffers(buffers, 0x01, nullptr, false));  // no vertices

    const std::vector<Vector3f> p = Grid(3);
    mesh->SetVertices(p.data(), 3);
    const int32_t tri[3] = {0, 1, 2};
    mesh->SetTriangles(tri, 3, 0, true);
    // Nothing here calls UploadToDevice: asking for draw buffers uploads a dirty mesh first, which
    // is why both dirty bits are clear below.
    ASSERT_TRUE(mesh->GetDrawBuffers(buffers, 0x01, nullptr, false));
    EXPECT_NE(buffers.indexBuffer, nullptr);
    EXPECT_EQ(buffers.streamCount, 1);
    EXPECT_EQ(buffers.vertexStreams[0].stride, 12u);
    EXPECT_NE(buffers.vertexDeclaration, nullptr);
    EXPECT_EQ(mesh->GetStateFlags() & 3, 0);

    // Colour is one of the device's default streams.
    ASSERT_TRUE(mesh->GetDrawBuffers(buffers, 0x05, nullptr, false));
    // The mesh has no colours of its own, so it still supplies one stream and the device adds the
    // second.
    EXPECT_EQ(buffers.streamCount, 2);
}

TEST_F(MeshTest, CopyTransformedMovesPointsAndTurnsNormals)
{
    ScopedMesh source, copy;
    const Vector3f p[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    source->SetVertices(p, 3);
    // The third normal has no length on purpose: it must come out as zero, since dividing by its
    // length would give NaNs.
    const Vector3f n[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0)};
    source->SetNormals(n, 3);
    const int32_t tri[3] = {0, 1, 2};
    source->SetTriangles(tri, 3, 0, true);
    Matrix4x4f m = Matrix4x4f::identity;
    m.Translate(Vector3f(10, 0, 0));
    // The scale applies to a point before the translation: x = 1 becomes 2 and then 12. The other
    // way round it would be 22.
    m.Scale(Vector3f(2, 1, 1));

    copy->CopyTransformed(*source, m);
    ASSERT_EQ(copy->GetVertexCount(), 3u);
    std::vector<Vector3f> out(3);
    copy->GetPositions(out.data());
    EXPECT_EQ(out[0], Vector3f(12, 0, 0));
    EXPECT_EQ(out[1], Vector3f(10, 1, 0));
    const Vector3f* normals = static_cast<const Vector3f*>(copy->GetVertexData().GetChannelPointer(kShaderChannelNormal));
    ASSERT_NE(normals, nullptr);
    // Channels may be interleaved, so the next normal lies one stride in bytes further on, not one
    // Vector3f.
    const uint32_t stride = copy->GetVertexData().GetChannelStride(kShaderChannelNormal);
    auto normalAt = [&](int v) { return *reinterpret_cast<const Vector3f*>(reinterpret_cast<const uint8_t*>(normals) + v * stride); };
    // Scaling x by 2 would change the length of this normal; it is expected back at length one.
    EXPECT_EQ(normalAt(0), Vector3f(1, 0, 0));
    EXPECT_EQ(normalAt(2), Vector3f(0, 0, 0));
    EXPECT_EQ(Triangles(*copy), (std::vector<int32_t>{0, 1, 2}));
    // The copy takes over the source's bounds as they are, although its points have moved to
    // around x = 10.
    EXPECT_EQ(copy->GetBounds(), source->GetBounds());
}

TEST_F(MeshTest, LoadedSubMeshesBeyondTheBufferOrTheVerticesAreCleared)
{
    ScopedMesh mesh;
    mesh->SetName("Shard");
    const std::vector<Vector3f> p = Grid(3);
    mesh->SetVertices(p.data(), 3);
    mesh->SetSubMeshCount(2, false);
    const int32_t tri[3] = {0, 1, 2};
    mesh->SetTriangles(tri, 3, 0, true);
    mesh->SetTriangles(tri, 3, 1, true);
    // The damage is written straight into the data, past the setters, to stand for a mesh that was
    // stored corrupt.
    SharedMeshData& data = mesh->GetWritableSharedMeshData();
    data.m_SubMeshes[0].indexCount = 40;                          // beyond the buffer
    // Submesh 0 owns index slots 0 to 2 and submesh 1 slots 3 to 5, so slot 4 harms only the
    // second. Its value 9 is out of range for three vertices.
    reinterpret_cast<uint16_t*>(data.m_IndexBuffer.data())[4] = 9;  // beyond the vertices
    serializetest::LogCapture log;
    mesh->ValidateLoadedIndices();
    EXPECT_EQ(log.Count("Mesh 'Shard': submesh 0 is corrupt and was cleared"), 1);
    EXPECT_EQ(log.Count("Mesh 'Shard': submesh 1 is corrupt and was cleared"), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 0u);
}

// [SECTION] Users
TEST_F(MeshTest, UsersHearOfChangesOldestFirstAndTwiceWhenLinkedTwice)
{
    ScopedMesh mesh;
    MeshUserProbe* first = MeshUserProbe::Make();
    MeshUserProbe* second = MeshUserProbe::Make();
    mesh->AddUser(first->node);
    mesh->AddUser(second->node);
    mesh->AddUser(second->extraNode);  // the same mesh as its additional streams
    meshtest::GetUserJournal().clear();

    const std::vector<Vector3f> p = Grid(3);
    mesh->SetVertices(p.data(), 3);  // a new count: a change, then bounds
    // Messages go out in rounds: every link hears of the change before any hears of the bounds. A
    // user is told once per link, not once per object.
    const std::vector<std::string> expected = {
        first->Tag("OnDidModifyMesh"),       second->Tag("OnDidModifyMesh"),       second->Tag("OnDidModifyMesh"),
        first->Tag("OnDidModifyMeshBounds"), second->Tag("OnDidModifyMeshBounds"), second->Tag("OnDidModifyMeshBounds")};
    EXPECT_EQ(meshtest::GetUserJournal(), expected);

    // A user that leaves while hearing is skipped from then on; the walk goes on.
    second->unlinkOnMessage = true;
    meshtest::GetUserJournal().clear();
    mesh->SetChannelsDirty(1, false);
    EXPECT_EQ(meshtest::GetUserJournal().size(), 3u);
    // The probe unlinked its node while the mesh was still walking its users, so the walk can't
    // count on a node staying linked once its message is out.
    EXPECT_FALSE(second->node.IsLinked());
    MeshUserProbe::Destroy(first);
    MeshUserProbe::Destroy(second);
}

TEST_F(MeshTest, ADyingMeshTellsEveryUserAndUnlinksThem)
{
    MeshUserProbe* a = MeshUserProbe::Make();
    MeshUserProbe* b = MeshUserProbe::Make();
    // The listener and the probes live outside the inner scope, so they outlast the mesh and can
    // still be asked whether they are linked.
    MeshBoundsListener listener;
    {
        ScopedMesh mesh;
        mesh->AddUser(a->node);
        mesh->AddUser(b->node);
        mesh->AddBoundsListener(listener);
        meshtest::GetUserJournal().clear();
    }
    EXPECT_EQ(meshtest::GetUserJournal(),
              (std::vector<std::string>{a->Tag("OnDidModifyMeshDelete"), b->Tag("OnDidModifyMeshDelete")}));
    EXPECT_FALSE(a->node.IsLinked());
    EXPECT_FALSE(b->node.IsLinked());
    EXPECT_FALSE(listener.IsLinked());
    MeshUserProbe::Destroy(a);
    MeshUserProbe::Destroy(b);
}

TEST_F(MeshTest, BoundsListenersAreCalledWhenBoundsChange)
{
    ScopedMesh mesh;
    int calls = 0;
    MeshBoundsListener listener;
    // The lambda captures nothing; the counter reaches it through userData.
    listener.callback = [](void* user) { ++*static_cast<int*>(user); };
    listener.userData = &calls;
    mesh->AddBoundsListener(listener);
    mesh->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    mesh->RecalculateBounds();
    EXPECT_EQ(calls, 2);
    // The listener is declared after the mesh and destroyed before it, so it leaves the mesh's
    // list first.
    listener.Unlink();
}

// [SECTION] Collision meshes
TEST_F(MeshTest, CollisionMeshesAreMadeOnceThroughThePhysicsModuleAndHandedBack)
{
    // The fake outlives the mesh, so it can count what the mesh hands back at its end.
    meshtest::FakePhysics physics;
    {
        ScopedMesh mesh;
        // This flag makes the threaded part of loading build the triangle mesh ahead of use. The
        // convex one is made on the first request and then cached, hence two made in all.
        mesh->m_MeshUsageFlags = Mesh::kMeshUsageTriangleCollision;
        mesh->AwakeAfterLoadThreaded();
        EXPECT_EQ(physics.made, (std::vector<std::string>{"triangle"}));
        void* convex = mesh->GetCollisionMesh(true);
        EXPECT_EQ(mesh->GetCollisionMesh(true), convex);
        EXPECT_EQ(physics.made.size(), 2u);
        EXPECT_FALSE(mesh->GetCollisionMeshCache().IsStale());
        const std::vector<Vector3f> p = Grid(3);
        mesh->SetVertices(p.data(), 3);
        EXPECT_TRUE(mesh->GetCollisionMeshCache().IsStale());
    }
    EXPECT_EQ(physics.released, 2);
}

TEST_F(MeshTest, HalfFloatChannelsBecomeFloatsWhereTheDeviceCannotReadThem)
{
    // The caps are global, so the old value is put back at the end. The checks in between are
    // EXPECTs, which don't leave the test early.
    const bool saved = GetGraphicsCaps().hasHalfFloatVertexAttribs;
    for (const bool supported : {false, true})
    {
        GetGraphicsCaps().hasHalfFloatVertexAttribs = supported;
        ScopedMesh mesh;
        const std::vector<Vector3f> p = Grid(2);
        mesh->SetVertices(p.data(), 2);
        mesh->CreateChannelWithFormat(kShaderChannelTexCoord0, kChannelFormatFloat16, 2);
        uint8_t* uv = static_cast<uint8_t*>(mesh->GetWritableSharedMeshData().GetVertexData().GetChannelPointer(kShaderChannelTexCoord0));
        const uint32_t stride = mesh->GetVertexData().GetChannelStride(kShaderChannelTexCoord0);
        const uint16_t one = 0x3C00;
        // 0x3C00 is 1.0 as a half float. It goes to the second component of vertex 1: one stride
        // on, then two bytes past the first half.
        memcpy(uv + stride + 2, &one, 2);
        mesh->MakeVertexFormatsSupported();
        const ChannelInfo& info = mesh->GetVertexData().GetChannel(kShaderChannelTexCoord0);
        EXPECT_EQ(info.format, supported ? kChannelFormatFloat16 : kChannelFormatFloat);
        if (!supported)
        {
            const uint8_t* read = static_cast<const uint8_t*>(mesh->GetVertexData().GetChannelPointer(kShaderChannelTexCoord0));
            float v;
            // After the conversion a component takes four bytes, so the same value sits at offset
            // 4. The stride is asked for again because a wider channel can change it.
            memcpy(&v, read + mesh->GetVertexData().GetChannelStride(kShaderChannelTexCoord0) + 4, 4);
            EXPECT_EQ(v, 1.0f);
        }
    }
    GetGraphicsCaps().hasHalfFloatVertexAttribs = saved;
}

// A fake render thread reads the mesh's snapshots while the main thread keeps setting
// positions (run under the tsan preset to see the hand-over is race-free).
TEST_F(MeshTest, ARenderThreadReadsWholeSnapshotsWhileTheMainThreadWrites)
{
    ScopedMesh mesh;
    // Within a frame all 48 floats are equal, so a snapshot that mixes two frames shows up as a
    // value differing from the first.
    std::vector<Vector3f> p(16, Vector3f(0, 0, 0));
    mesh->SetVertices(p.data(), 16);
    // The slot holds at most one reference. Whichever thread exchanges a pointer out of it owns
    // that reference and must release it.
    std::atomic<SharedMeshData*> handOver{nullptr};
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire))
        {
            SharedMeshData* snapshot = handOver.exchange(nullptr, std::memory_order_acq_rel);
            if (snapshot == nullptr)
                continue;
            const VertexData& data = snapshot->GetVertexData();
            const uint8_t* base = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
            const float first = *reinterpret_cast<const float*>(base);
            for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
                for (int k = 0; k < 3; ++k)
                    if (reinterpret_cast<const float*>(base + v * data.GetChannelStride(kShaderChannelVertex))[k] != first)
                        torn.fetch_add(1);
            snapshot->Release();
        }
    });
    for (int frame = 1; frame <= 200; ++frame)
    {
        std::fill(p.begin(), p.end(), Vector3f((float)frame, (float)frame, (float)frame));
        mesh->SetVertices(p.data(), 16);
        // The reference is taken before the pointer is published, so the reader never sees data
        // without one. A snapshot the reader did not fetch in time comes back here and is
        // released.
        if (SharedMeshData* old = handOver.exchange(mesh->AcquireSharedMeshData(), std::memory_order_acq_rel))
            old->Release();
    }
    done.store(true, std::memory_order_release);
    reader.join();
    // The reader may stop before it fetches the last snapshot. After the join no other thread uses
    // the slot, so what is left can be released here.
    if (SharedMeshData* left = handOver.exchange(nullptr))
        left->Release();
    EXPECT_EQ(torn.load(), 0);
}

// Uploads after the setters carry their latest values, whether the buffers are made again
// or (dynamic meshes) updated in place.
TEST_F(MeshTest, UploadsAfterTheSettersCarryTheirLatestValues)
{
    using meshtest::ChannelValues;
    for (const bool dynamic : {false, true})
    {
        SCOPED_TRACE(dynamic ? "dynamic" : "static");
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        {
            ScopedMesh mesh;
            ChannelValues(6, 1).SetOn(*mesh);
            if (dynamic)
                mesh->MarkDynamic();
            mesh->UploadToDevice();
            const ChannelValues latest(6, 2);
            latest.SetOn(*mesh);
            MeshBuffers buffers;
            // This uploads the latest values without a call to UploadToDevice.
            EXPECT_TRUE(mesh->GetDrawBuffers(buffers, mesh->GetChannelMask(), nullptr, false));
            const std::vector<uint8_t>* uploaded = device.GetBufferBytes(mesh->GetRenderingData().vertexBuffers[0]);
            ASSERT_NE(uploaded, nullptr);
            // The copy serves only for its layout: its bytes are overwritten with those the device
            // received, so HeldBy judges the upload and not the mesh's own memory.
            VertexData copy(mesh->GetVertexData(), mesh->GetChannelMask());
            ASSERT_EQ(uploaded->size(), (size_t)copy.GetStream(0).stride * 6);
            memcpy(copy.GetDataPtr(), uploaded->data(), uploaded->size());
            EXPECT_TRUE(latest.HeldBy(copy));
        }
        // The device ends with this pass of the loop, so it is unset here rather than in TearDown.
        // The inner scope has already destroyed the mesh.
        SetGfxDevice(nullptr);
    }
}

}  // namespace mesh_tests
