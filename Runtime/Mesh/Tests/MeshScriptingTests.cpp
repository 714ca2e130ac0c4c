// The checked mesh operations managed code calls: their messages and what they leave, and
// what reads see after the channel setters.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace mesh_scripting_tests
{

using meshtest::ScopedMesh;

namespace
{
    // Vertex i lands at (i, i % 7, 1), so x is different for each vertex and a mix-up between
    // vertices shows in the values.
    std::vector<Vector3f> Points(uint32_t n)
    {
        std::vector<Vector3f> p(n);
        for (uint32_t i = 0; i < n; ++i)
            p[i] = Vector3f((float)i, (float)(i % 7), 1.0f);
        return p;
    }

    // A mesh of n vertices with one triangle using vertex `highest`.
    void MakeMesh(Mesh& mesh, uint32_t n, int32_t highest)
    {
        const std::vector<Vector3f> p = Points(n);
        mesh.SetVertices(p.data(), n);
        const int32_t tri[3] = {0, 1, highest};
        // A failed ASSERT returns from this helper alone, so the calling test would carry on with
        // a mesh that has vertices but no triangle. highest has to be below n, because an index at
        // or past the vertex count is refused.
        ASSERT_TRUE(mesh.SetTriangles(tri, 3, 0, true));
    }

    const char* const kTooLarge = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.";
    const char* const kTooSmall = "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array.";
}

// 65535 vertices are taken and 65536 are refused. The refusal logs once and leaves the earlier
// 65535 in place, so an oversized array is neither cut down to the limit nor allowed to empty the
// mesh.
TEST(MeshScripting, VertexCountLimitIs65535WhateverTheMessageSays)
{
    ScopedMesh mesh;
    serializetest::LogCapture log;
    // One array of 65536 points serves both calls, which differ in the count passed and not in the
    // data.
    std::vector<Vector3f> p = Points(65536);
    mesh->SetVertices(p.data(), 65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    mesh->SetVertices(p.data(), 65536);
    EXPECT_EQ(log.Count(kTooLarge), 1);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
}

// The triangle uses vertex 5, so 3 vertices would leave it pointing past the end. That call is
// refused and the mesh keeps its 6 vertices, while 10 vertices still cover index 5 and are
// accepted.
TEST(MeshScripting, FewerVerticesThanTheTrianglesUseAreRefused)
{
    ScopedMesh mesh;
    MakeMesh(*mesh, 6, 5);
    serializetest::LogCapture log;
    const std::vector<Vector3f> p = Points(10);
    mesh->SetVertices(p.data(), 3);
    EXPECT_EQ(log.Count(kTooSmall), 1);
    EXPECT_EQ(mesh->GetVertexCount(), 6u);
    mesh->SetVertices(p.data(), 10);
    EXPECT_EQ(mesh->GetVertexCount(), 10u);
    // This counts every captured entry, so it also shows that the accepted call to 10 vertices
    // logged nothing.
    EXPECT_EQ(log.entries.size(), 1u);
}

// Colours are set for two vertices before the mesh grows to four. Vertices 0 and 1 must keep
// theirs through the change of size, and the added ones must read as a defined value and not as
// leftover memory.
TEST(MeshScripting, GrowingKeepsOtherChannelsAndFillsTheNewVertices)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Points(4);
    mesh->SetVertices(p.data(), 2);
    const ColorRGBA32 colors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    mesh->SetColors32(colors, 2);
    mesh->SetVertices(p.data(), 4);
    std::vector<ColorRGBA32> out(4);
    mesh->GetColors32(out.data());
    EXPECT_EQ(out[1], ColorRGBA32(5, 6, 7, 8));
    // Vertex 2 was never given a colour, and new vertices read as opaque white.
    EXPECT_EQ(out[2], ColorRGBA32(255, 255, 255, 255));
    std::vector<ColorRGBAf> floats(4);
    mesh->GetColors(floats.data());
    // The float read divides the stored byte by 255, so the green value 2 of vertex 0 comes back
    // as 2/255.
    EXPECT_FLOAT_EQ(floats[0].g, 2.0f / 255.0f);
}

// Each setter gets 9 elements for a mesh of 10 vertices. It must name its own channel in the
// message and must not create that channel.
TEST(MeshScripting, ChannelArraysMustMatchTheVertexCount)
{
    struct Case { int channel; const char* name; };
    for (const Case c : {Case{1, "normals"}, Case{7, "tangents"}, Case{2, "colors"}, Case{3, "uv"}, Case{6, "uv4"}})
    {
        SCOPED_TRACE(c.name);
        ScopedMesh mesh;
        const std::vector<Vector3f> p = Points(10);
        mesh->SetVertices(p.data(), 10);
        // Nine elements of four floats are enough for the widest type used here, so the setters
        // taking three or two floats per vertex stay inside the same array.
        std::vector<float> values(9 * 4, 0.5f);
        serializetest::LogCapture log;
        switch (c.channel)
        {
            case 1: mesh->SetNormals(reinterpret_cast<const Vector3f*>(values.data()), 9); break;
            case 7: mesh->SetTangents(reinterpret_cast<const Vector4f*>(values.data()), 9); break;
            case 2: mesh->SetColors(reinterpret_cast<const ColorRGBAf*>(values.data()), 9); break;
            // The uv sets start at channel 3: channel 3 becomes set 0, reported as uv, and channel
            // 6 becomes set 3, reported as uv4. Channel 7 has its own case above and must not
            // reach this subtraction.
            default: mesh->SetUv(c.channel - 3, values.data(), 2, 9); break;
        }
        EXPECT_EQ(log.Count(std::string("Mesh.") + c.name +
                            " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."),
                  1);
        // Bit 0 is the position channel, so a mask of 1 means the refused setter added nothing.
        EXPECT_EQ(mesh->GetChannelMask(), 1u);
    }
}

// Uv sets can have a dimension other than two, and the layout records it. An unsupported dimension
// or set number changes nothing and, unlike a wrong count, logs nothing.
TEST(MeshScripting, UvSetsTakeTheirDimensionAndBadOnesAreIgnoredSilently)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Points(3);
    mesh->SetVertices(p.data(), 3);
    const float uv[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    serializetest::LogCapture log;
    // Three vertices of dimension 5 would need 15 floats and the array has 9, so this call relies
    // on the dimension being refused before any value is read.
    mesh->SetUv(0, uv, 5, 3);
    mesh->SetUv(4, uv, 2, 3);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(mesh->GetChannelMask(), 1u);
    mesh->SetUv(1, uv, 3, 3);
    // Uv set 1 is channel 4, so its bit 0x10 joins the position bit 0x01.
    EXPECT_EQ(mesh->GetChannelMask(), 0x11u);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 3);
    const float* stored = static_cast<const float*>(mesh->GetVertexData().GetChannelPointer(kShaderChannelTexCoord1));
    const uint32_t stride = mesh->GetVertexData().GetChannelStride(kShaderChannelTexCoord1);
    // The stride is in bytes, hence the step through a byte pointer. Vertex 2's third component is
    // uv[2 * 3 + 2], which is 8, so this finds out whether the third dimension was really stored.
    EXPECT_EQ(reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(stored) + 2 * stride)[2], 8.0f);
    // A null array with a count of zero removes the channel, and the mask falls back to positions
    // alone.
    mesh->SetUv(1, nullptr, 3, 0);
    EXPECT_EQ(mesh->GetChannelMask(), 1u);
}

// Each case breaks one rule of SetIndices. The call must return false, log its own message once
// and leave the sub-mesh with the indices it had before.
TEST(MeshScripting, SetIndicesRefusalsLeaveTheIndicesAsTheyWere)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> indices;
        // When set, a null pointer is passed in place of indices, which is empty in that case.
        bool nullArray;
        uint32_t subMesh;
        int32_t topology;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"null", {}, true, 0, 0, "failed setting triangles. triangles is NULL"},
        {"sub-mesh", {0, 1, 2}, false, 1, 0, "Failed setting triangles. Submesh index is out of bounds."},
        {"not triples", {0, 1, 2, 3}, false, 0, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"beyond", {0, 1, 4}, false, 0, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
        // Compared unsigned: a negative index is out of bounds too.
        {"negative", {0, 1, -1}, false, 0, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh mesh per case keeps one refusal from affecting the next, and each starts from
        // the triangle 0, 1, 3.
        ScopedMesh mesh;
        MakeMesh(*mesh, 4, 3);
        serializetest::LogCapture log;
        // The null case claims 3 indices, so that the missing array is the reason for the refusal
        // and not a count of zero.
        const uint32_t count = c.nullArray ? 3u : (uint32_t)c.indices.size();
        EXPECT_FALSE(mesh->SetIndices(c.nullArray ? nullptr : c.indices.data(), count, c.subMesh, c.topology, 0));
        EXPECT_EQ(log.Count(c.message), 1);
        dynamic_array<int32_t> out(kMemTempAlloc);
        mesh->GetIndices(out, 0);
        EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{0, 1, 3}));
    }
}

// The multiple-of-three rule belongs to triangles. Ten quad indices are accepted although ten is
// not a multiple of four either.
TEST(MeshScripting, QuadIndicesNeedNoMultipleOfThree)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Points(10);
    mesh->SetVertices(p.data(), 10);
    const int32_t quads[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(mesh->SetIndices(quads, 10, 0, kMeshTopologyQuads, 0));
    dynamic_array<int32_t> out(kMemTempAlloc);
    mesh->GetTriangles(out, 0);
    // Ten indices make two whole quads, and each is read back as two triangles: 2 * 2 * 3 = 12.
    // The last two indices form no quad and are left out.
    EXPECT_EQ(out.size(), 12u);
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 0u);
    // The vertex range is taken from the indices as given, so it spans 0 to 9 and includes the two
    // that no triangle uses.
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 10u);
}

// Reading triangles needs a topology that can be split into them, and both kinds of read need an
// existing sub-mesh. The two reads have different messages for a bad sub-mesh index, so they are
// counted apart.
TEST(MeshScripting, TriangleReadsOfLinesAndBadSubMeshesAreRefused)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Points(4);
    mesh->SetVertices(p.data(), 4);
    const int32_t lines[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(lines, 4, 0, kMeshTopologyLines, 0));
    serializetest::LogCapture log;
    dynamic_array<int32_t> out(kMemTempAlloc);
    mesh->GetTriangles(out, 0);
    mesh->GetTriangles(out, 3);
    mesh->GetIndices(out, 3);
    EXPECT_EQ(log.Count("Failed getting triangles. Submesh topology is lines or points."), 1);
    EXPECT_EQ(log.Count("Failed getting triangles. Submesh index is out of bounds."), 1);
    EXPECT_EQ(log.Count("Failed getting indices. Submesh index is out of bounds."), 1);
    // GetIndices returns the stored indices whatever the topology, so the sub-mesh refused above
    // as triangles still gives its four line indices.
    mesh->GetIndices(out, 0);
    EXPECT_EQ(out.size(), 4u);
}

// The sub-meshes share one index buffer, one range after another. Changing the size of one range
// must move those behind it, both their start offsets and their indices.
TEST(MeshScripting, SubMeshRangesStayContiguousWhenOneChanges)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> p = Points(6);
    mesh->SetVertices(p.data(), 6);
    // The sub-meshes must exist before they are filled, since a setter refuses an index at or past
    // the sub-mesh count.
    mesh->SetSubMeshCount(3, false);
    const int32_t a[3] = {0, 1, 2}, b[6] = {3, 4, 5, 5, 4, 3}, c[3] = {1, 2, 3};
    mesh->SetTriangles(a, 3, 0, true);
    mesh->SetTriangles(b, 6, 1, true);
    mesh->SetTriangles(c, 3, 2, true);
    mesh->SetTriangles(b, 6, 0, true);  // the first range grows
    // Indices take 2 bytes. Range 0 grew from 3 to 6 indices, so range 1 moves from byte 6 to 12,
    // and range 2, behind another 6 indices, from byte 18 to 24.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 24u);
    dynamic_array<int32_t> out(kMemTempAlloc);
    mesh->GetIndices(out, 2);
    // The offset alone could be right while the data stayed behind, so the moved indices are read
    // back too.
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{1, 2, 3}));
    // Sub-mesh 1 uses vertices 3 to 5. Its range starts at the lowest and counts the vertices from
    // there to the highest, which gives 3 although it has six indices.
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 3u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 3u);

    // Sub-mesh -1: one sub-mesh holding the new triangles.
    mesh->SetTriangles(c, 3, -1, true);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    mesh->GetIndices(out, 0);
    EXPECT_EQ(out.size(), 3u);
    // The buffer held 6 + 6 + 3 = 15 indices before. A count of 3 shows that the old ranges were
    // dropped from the data and not just hidden.
    EXPECT_EQ(mesh->GetSharedMeshData().GetIndexCount(), 3u);

    // Removing the last sub-mesh must take its indices with it.
    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_EQ(mesh->GetSharedMeshData().GetIndexCount(), 0u);
}

TEST(MeshScripting, RecalculatedNormalsAreAreaWeightedUnitVectors)
{
    ScopedMesh mesh;
    // Vertex 3 is deliberately left out of the triangle below, to check a vertex with no face to
    // take a normal from.
    const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5)};
    mesh->SetVertices(p, 4);
    const int32_t tri[3] = {0, 1, 2};
    mesh->SetTriangles(tri, 3, 0, true);
    mesh->RecalculateNormals();
    ASSERT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    const uint8_t* n = static_cast<const uint8_t*>(mesh->GetVertexData().GetChannelPointer(kShaderChannelNormal));
    const uint32_t stride = mesh->GetVertexData().GetChannelStride(kShaderChannelNormal);
    // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so this winding gives a
    // normal along positive z.
    EXPECT_EQ(*reinterpret_cast<const Vector3f*>(n), Vector3f(0, 0, 1));
    // The sum for this vertex is zero and has no direction. It must stay zero, not become NaN
    // through a division by its length.
    EXPECT_EQ(*reinterpret_cast<const Vector3f*>(n + 3 * stride), Vector3f(0, 0, 0));  // in no triangle
}

// The first request copies the shared mesh, names the copy after it and records the owner's
// instance id on it. Later requests by that owner must not copy again.
TEST(MeshScripting, AComponentsPrivateMeshIsACopyMadeOnce)
{
    ScopedMesh shared;
    shared->SetName("Card");
    const std::vector<Vector3f> p = Points(3);
    shared->SetVertices(p.data(), 3);
    MeshUserProbe* owner = MeshUserProbe::Make();
    Mesh* instance = GetInstantiatedMesh(shared.get(), *owner);
    ASSERT_NE(instance, shared.get());
    EXPECT_STREQ(instance->GetName(), "Card Instance");
    EXPECT_EQ(instance->GetVertexCount(), 3u);
    EXPECT_EQ(instance->m_OwnerInstanceID, owner->GetInstanceID());
    // The instance already belongs to this owner, so it is handed back as it is and not as a copy
    // of a copy.
    EXPECT_EQ(GetInstantiatedMesh(instance, *owner), instance);

    // Without a mesh: a new empty one named after the owner.
    owner->SetName("Filter");
    Mesh* made = GetInstantiatedMesh(nullptr, *owner);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Filter");
    EXPECT_EQ(made->GetVertexCount(), 0u);
    // ScopedMesh destroys just the shared mesh, so the two meshes made by GetInstantiatedMesh are
    // deleted by hand.
    DeleteObjectInternal(made);
    DeleteObjectInternal(instance);
    MeshUserProbe::Destroy(owner);
}

// A setter that keeps the layout holds its values until the data is next read: every read,
// and every change of layout, sees the latest values.
TEST(MeshScripting, EveryReadAfterTheSettersSeesTheirLatestValues)
{
    using meshtest::ChannelValues;
    // Round 1 has x positions 100 to 104 and round 2 has 200 to 204, so a read of stale data
    // cannot pass for the latest.
    const ChannelValues first(5, 1), latest(5, 2);
    struct Read
    {
        const char* name;
        // This is a plain function pointer, so the lambdas in the table cannot capture and get the
        // mesh and the expected values as parameters.
        void (*check)(Mesh& mesh, const ChannelValues& latest);
    };
    const Read reads[] = {
        {"vertex data", [](Mesh& m, const ChannelValues& v) { EXPECT_TRUE(v.HeldBy(m.GetVertexData())); }},
        {"shared data",
         [](Mesh& m, const ChannelValues& v) { EXPECT_TRUE(v.HeldBy(m.GetSharedMeshData().GetVertexData())); }},
        {"writable shared data",
         [](Mesh& m, const ChannelValues& v) { EXPECT_TRUE(v.HeldBy(m.GetWritableSharedMeshData().GetVertexData())); }},
        {"acquired data",
         [](Mesh& m, const ChannelValues& v) {
             SharedMeshData* held = m.AcquireSharedMeshData();
             EXPECT_TRUE(v.HeldBy(held->GetVertexData()));
             // Acquiring took a reference, which has to be given back before the mesh goes away at
             // the end of the round.
             held->Release();
         }},
        {"positions",
         [](Mesh& m, const ChannelValues& v) {
             std::vector<Vector3f> out(5);
             m.GetPositions(out.data());
             EXPECT_EQ(out, v.positions);
         }},
        {"colours",
         [](Mesh& m, const ChannelValues& v) {
             std::vector<ColorRGBA32> out(5);
             m.GetColors32(out.data());
             EXPECT_EQ(out, v.colors);
         }},
        {"a channel read",
         [](Mesh& m, const ChannelValues& v) {
             std::vector<Vector3f> out(5);
             m.GetChannel(kShaderChannelNormal, VertexChannelFormatAndDimension{kChannelFormatFloat, 3}, out.data(), 5);
             EXPECT_EQ(out, v.normals);
         }},
        {"bounds",
         [](Mesh& m, const ChannelValues& v) {
             m.RecalculateBounds();
             // In round 2 x runs from 200 to 204, y is its negative and z its half, which gives
             // these corners. Bounds taken from round 1 would start at x = 100.
             EXPECT_EQ(m.GetBounds().GetMin(), Vector3f(200, -204, 100));
             EXPECT_EQ(m.GetBounds().GetMax(), Vector3f(204, -200, 102));
             (void)v;
         }},
        {"a transformed copy",
         [](Mesh& m, const ChannelValues& v) {
             ScopedMesh copy;
             // The identity matrix keeps positions and unit normals bit for bit, which the byte
             // comparison in HeldBy needs.
             copy->CopyTransformed(m, Matrix4x4f::identity);
             EXPECT_TRUE(v.HeldBy(copy->GetVertexData()));
         }},
        {"a new channel",
         [](Mesh& m, const ChannelValues& v) {
             // The mesh has no tangents yet, so this setter changes the layout, and values still
             // being held have to be carried into the new one.
             const std::vector<Vector4f> tangents(5, Vector4f(1, 0, 0, 1));
             m.SetTangents(tangents.data(), 5);
             EXPECT_TRUE(v.HeldBy(m.GetVertexData()));
         }},
        {"more vertices",
         [](Mesh& m, const ChannelValues& v) {
             const ChannelValues grown(6, 3);
             // Only positions come from round 3. The normals and colours must still be those of
             // round 2, even though the vertex count changed while they were held.
             m.SetVertices(grown.positions.data(), 6);
             const VertexData& data = m.GetVertexData();
             // Twelve bytes are one normal, so this compares vertex 0 alone.
             EXPECT_EQ(memcmp(data.GetChannelPointer(kShaderChannelNormal), v.normals.data(), 12), 0);
             EXPECT_EQ(*static_cast<const ColorRGBA32*>(data.GetChannelPointer(kShaderChannelColor)), v.colors[0]);
         }},
        {"a removed channel",
         [](Mesh& m, const ChannelValues& v) {
             m.SetUv(0, nullptr, 2, 0);
             EXPECT_FALSE(m.GetVertexData().HasChannel(kShaderChannelTexCoord0));
             std::vector<ColorRGBA32> out(5);
             m.GetColors32(out.data());
             EXPECT_EQ(out, v.colors);
         }},
    };
    for (const Read& read : reads)
    {
        SCOPED_TRACE(read.name);
        ScopedMesh mesh;
        first.SetOn(*mesh);
        // Besides checking round 1, this read brings the data up to date. The setters of the next
        // round then find the channels already there and keep the layout, which is the case under
        // test.
        ASSERT_TRUE(first.HeldBy(mesh->GetVertexData()));
        latest.SetOn(*mesh);
        read.check(*mesh, latest);
    }
}

// A reader holding the data keeps its snapshot through later setters; the next hand-over
// carries their values.
TEST(MeshScripting, AHeldSnapshotKeepsItsValuesThroughLaterSetters)
{
    using meshtest::ChannelValues;
    // Three rounds stand for three states: one for each reader and the last for the mesh itself.
    const ChannelValues first(5, 1), second(5, 2), third(5, 3);
    ScopedMesh mesh;
    first.SetOn(*mesh);
    SharedMeshData* job = mesh->AcquireSharedMeshData();
    second.SetOn(*mesh);
    EXPECT_TRUE(first.HeldBy(job->GetVertexData()));
    SharedMeshData* next = mesh->AcquireSharedMeshData();
    // job still holds the first block, so the new values must go into another one and not
    // overwrite what that reader sees.
    EXPECT_NE(next, job);
    EXPECT_TRUE(second.HeldBy(next->GetVertexData()));
    // Setters while both readers hold theirs.
    third.SetOn(*mesh);
    EXPECT_TRUE(first.HeldBy(job->GetVertexData()));
    EXPECT_TRUE(second.HeldBy(next->GetVertexData()));
    EXPECT_TRUE(third.HeldBy(mesh->GetVertexData()));
    job->Release();
    next->Release();
    // Each acquire took one reference. With both released, just the mesh's own is left, so neither
    // snapshot leaks through it.
    EXPECT_EQ(mesh->GetSharedMeshData().GetReferenceCount(), 1);
}

}  // namespace mesh_scripting_tests
