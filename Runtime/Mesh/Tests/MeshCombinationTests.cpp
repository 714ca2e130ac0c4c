// Mesh combination: empty lists, index offsets and mirrored windings, lightmap coordinates,
// default colours, skipped and refused instances, the 16-bit vertex limit, skinning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mesh/MeshCombination.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace mesh_combination_tests
{

namespace
{
    using meshtest::ScopedMesh;

    // n vertices (n a multiple of 4) as quads of two triangles each along x, with uv set 0 =
    // (x / 10, y).
    void MakeQuads(Mesh& mesh, uint32_t n, const char* name = "Part")
    {
        mesh.SetName(name);
        std::vector<Vector3f> positions;
        std::vector<float> uv;
        std::vector<int32_t> triangles;
        for (uint32_t i = 0; i < n; ++i)
        {
            // Vertices run in pairs up each column: 0 to 3 are (0, 0), (0, 1), (1, 0), (1, 1), and
            // the next quad starts at x = 2 without sharing any vertex.
            positions.push_back(Vector3f((float)(i / 2), (float)(i % 2), 0));
            uv.push_back((float)(i / 2) / 10.0f);
            uv.push_back((float)(i % 2));
        }
        // Six indices are added per whole quad, so 24 vertices give 36. A remainder of fewer than
        // four vertices would get no triangle.
        for (uint32_t q = 0; q + 3 < n; q += 4)
            for (int32_t index : {0, 1, 2, 2, 1, 3})
                triangles.push_back((int32_t)q + index);
        mesh.SetVertices(positions.data(), n);
        mesh.SetUv(0, uv.data(), 2, n);
        // A failed ASSERT leaves this helper but not the test that called it, which would carry on
        // with a mesh whose triangles were not set.
        ASSERT_TRUE(mesh.SetTriangles(triangles.data(), (uint32_t)triangles.size(), 0, true));
    }

    std::vector<int32_t> Triangles(const Mesh& mesh, uint32_t subMesh)
    {
        // The copy into a std::vector lets the tests compare whole lists with EXPECT_EQ.
        dynamic_array<int32_t> out(kMemTempAlloc);
        mesh.GetTriangles(out, subMesh);
        return std::vector<int32_t>(out.begin(), out.end());
    }

    std::vector<float> Channel(const Mesh& mesh, int channel, int dimension)
    {
        // The floats are packed without padding, so component c of vertex v is at v * dimension +
        // c.
        std::vector<float> out(mesh.GetVertexCount() * (size_t)dimension);
        mesh.GetChannel(channel, {kChannelFormatFloat, (uint8_t)dimension}, out.data(), mesh.GetVertexCount());
        return out;
    }

    CombineInstance Part(Mesh& mesh, int subMesh = 0)
    {
        // Fields not set here keep their defaults. The tests change single elements of the
        // transform afterwards and rely on the rest of it being an identity.
        CombineInstance instance;
        instance.mesh = &mesh;
        instance.subMeshIndex = subMesh;
        return instance;
    }
}

// The target starts with 8 vertices and a uv set, so the test shows that combining nothing clears
// old content too. Merging still leaves one sub-mesh, while separate sub-meshes follow the number
// of instances, here zero.
TEST(MeshCombination, AnEmptyListLeavesOnlyThePositionChannel)
{
    for (bool merge : {true, false})
    {
        SCOPED_TRACE(merge ? "merged" : "separate");
        ScopedMesh target;
        MakeQuads(*target, 8);
        target->CombineMeshes(nullptr, 0, merge, true);
        EXPECT_EQ(target->GetVertexCount(), 0u);
        EXPECT_EQ(target->GetChannelMask(), 1u << kShaderChannelVertex);
        EXPECT_EQ(target->GetSubMeshCount(), merge ? 1u : 0u);
    }
}

TEST(MeshCombination, MergedIndicesOfTheSecondSourceAreOffsetByTheFirstsVertices)
{
    ScopedMesh a, b, target;
    MakeQuads(*a, 24);
    MakeQuads(*b, 24);
    const CombineInstance parts[2] = {Part(*a), Part(*b)};
    target->CombineMeshes(parts, 2, true, true);
    ASSERT_EQ(target->GetVertexCount(), 48u);
    ASSERT_EQ(target->GetSubMeshCount(), 1u);
    const std::vector<int32_t> first = Triangles(*a, 0);
    const std::vector<int32_t> merged = Triangles(*target, 0);
    ASSERT_EQ(merged.size(), 2 * first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(merged[i], first[i]);
        EXPECT_EQ(merged[first.size() + i], first[i] + 24);
    }

    // Combining again into the same target replaces the earlier result. Separate sub-meshes still
    // share one vertex array, so the second one's indices are offset by 24 just as in the merged
    // case.
    target->CombineMeshes(parts, 2, false, true);
    ASSERT_EQ(target->GetSubMeshCount(), 2u);
    EXPECT_EQ(Triangles(*target, 0), first);
    EXPECT_EQ(Triangles(*target, 1).front(), first.front() + 24);
}

// A negative x scale flips the facing of the triangles, and reversing the index list flips it
// back. The whole list is reversed, not each triangle: 0 1 2 2 1 3 becomes 3 1 2 2 1 0.
TEST(MeshCombination, AMirroringTransformReversesItsIndicesAndMovesItsVertices)
{
    ScopedMesh a, target;
    MakeQuads(*a, 4);
    CombineInstance part = Part(*a);
    part.transform.Get(0, 0) = -1.0f;
    part.transform.Get(1, 3) = 5.0f;
    target->CombineMeshes(&part, 1, true, true);
    std::vector<int32_t> expected = Triangles(*a, 0);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Triangles(*target, 0), expected);
    const std::vector<float> positions = Channel(*target, kShaderChannelVertex, 3);
    EXPECT_EQ(positions[6 + 0], -1.0f);  // vertex 2 at (1, 0, 0) becomes (-1, 5, 0)
    EXPECT_EQ(positions[6 + 1], 5.0f);
    // Without the matrices the vertices stay, the winding still follows the transform.
    target->CombineMeshes(&part, 1, true, false);
    EXPECT_EQ(Triangles(*target, 0), expected);
    // Float 6 is the x of vertex 2, at three floats per vertex.
    EXPECT_EQ(Channel(*target, kShaderChannelVertex, 3)[6], 1.0f);
}

// The first two components scale and the last two offset. Vertex 3 has (0.1, 1) in set 0 and gets
// (0.25 + 0.5 * 0.1, 0.5 * 1) = (0.3, 0.5) in set 1, while set 0 is passed on unchanged.
TEST(MeshCombination, ALightmapScaleOffsetFillsSetOneFromSetZero)
{
    ScopedMesh a, target;
    MakeQuads(*a, 4);
    CombineInstance part = Part(*a);
    part.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    target->CombineMeshes(&part, 1, true, true);
    ASSERT_NE(target->GetChannelMask() & (1u << kShaderChannelTexCoord1), 0u);
    const std::vector<float> set0 = Channel(*target, kShaderChannelTexCoord0, 2);
    const std::vector<float> set1 = Channel(*target, kShaderChannelTexCoord1, 2);
    EXPECT_EQ(set0, Channel(*a, kShaderChannelTexCoord0, 2));
    for (size_t v = 0; v < 4; ++v)
    {
        EXPECT_FLOAT_EQ(set1[2 * v], 0.25f + 0.5f * set0[2 * v]);
        EXPECT_FLOAT_EQ(set1[2 * v + 1], 0.5f * set0[2 * v + 1]);
    }
}

// One coloured source is enough to give the whole result a colour channel, so the vertices of the
// plain one need a value. White leaves a colour it is multiplied with unchanged.
TEST(MeshCombination, ASourceWithoutColoursGivesWhite)
{
    ScopedMesh plain, coloured, target;
    MakeQuads(*plain, 4);
    MakeQuads(*coloured, 4);
    const std::vector<ColorRGBA32> red(4, ColorRGBA32(255, 0, 0, 255));
    coloured->SetColors32(red.data(), 4);
    const CombineInstance parts[2] = {Part(*plain), Part(*coloured)};
    target->CombineMeshes(parts, 2, true, true);
    std::vector<ColorRGBA32> colors(8);
    target->GetColors32(colors.data());
    for (int v = 0; v < 8; ++v)
    {
        const ColorRGBA32 expected = v < 4 ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(255, 0, 0, 255);
        EXPECT_EQ(memcmp(&colors[(size_t)v], &expected, 4), 0) << v;
    }
}

TEST(MeshCombination, AnInvalidSubMeshIsSkippedWithAWarning)
{
    ScopedMesh a, b, target;
    MakeQuads(*a, 4, "Pebble");
    a->SetSubMeshCount(2, false);
    MakeQuads(*b, 8);
    serializetest::LogCapture log;
    // The first entry names sub-mesh 3 of a mesh with two, and the last has no mesh at all.
    // Messages count by position in this list, hence instance 2.
    const CombineInstance parts[3] = {Part(*a, 3), Part(*b), CombineInstance()};
    target->CombineMeshes(parts, 3, true, true);
    EXPECT_EQ(log.Count("Submesh index 3 is invalid for mesh Pebble."), 1);
    EXPECT_EQ(log.Count("Combine mesh instance 2 is null."), 1);
    EXPECT_EQ(target->GetVertexCount(), 8u);
    // The skipped source must not count towards the vertex offset: the indices of the second one
    // start at 0, not at 4.
    EXPECT_EQ(Triangles(*target, 0), Triangles(*b, 0));
}

// The cases share one target, so a refusal that altered it would also show in the cases after it.
// Each check has to come before the target's data is touched.
TEST(MeshCombination, RefusalsLeaveTheDestinationUnchanged)
{
    ScopedMesh a, big1, big2, target;
    MakeQuads(*a, 4);
    MakeQuads(*target, 8, "Target");
    std::vector<Vector3f> many(40000, Vector3f(1, 2, 3));
    big1->SetVertices(many.data(), 40000);
    big2->SetVertices(many.data(), 40000);

    struct Case { const char* message; std::vector<CombineInstance> parts; bool readable; };
    // The second case puts the destination itself among the sources, behind a valid one, so the
    // whole list has to be searched. The third has 2 * 40000 = 80000 vertices, although each
    // source alone is below the limit.
    const Case cases[] = {
        {"Cannot combine into mesh that does not allow access: Target", {Part(*a)}, false},
        {"Cannot combine into a mesh that is also in the CombineInstances input: Target", {Part(*a), Part(*target)}, true},
        {"Cannot combine meshes: the result would have 80000 vertices, more than 65535", {Part(*big1), Part(*big2)}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        serializetest::LogCapture log;
        target->SetIsReadable(c.readable);
        target->CombineMeshes(c.parts.data(), c.parts.size(), true, true);
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_EQ(target->GetVertexCount(), 8u);
        EXPECT_EQ(Triangles(*target, 0).size(), 12u);
    }
}

TEST(MeshCombination, SkinningIsConcatenatedWithRebasedBones)
{
    ScopedMesh a, b, target;
    MakeQuads(*a, 4);
    MakeQuads(*b, 4);
    for (Mesh* mesh : {a.get(), b.get()})
    {
        SharedMeshData& data = mesh->GetWritableSharedMeshData();
        // Both groups hold the same values, so each vertex follows bone 1 with full weight, and
        // the remaining indices are 0 with weight 0.
        BoneInfluence influence = {{1, 0, 0, 0}, {1, 0, 0, 0}};
        data.m_Skin.resize(4, influence);
        data.m_BindPose.resize(2, Matrix4x4f::identity);
        mesh->m_BoneNameHashes.resize(2, mesh == a.get() ? 11u : 22u);
    }
    const CombineInstance parts[2] = {Part(*a), Part(*b)};
    target->CombineMeshes(parts, 2, true, true);
    const SharedMeshData& data = target->GetSharedMeshData();
    ASSERT_EQ(data.m_Skin.size(), 8u);
    EXPECT_EQ(data.m_Skin[0].boneIndex[0], 1);
    // Vertex 4 is the first of the second source. Its bones come after the two bind poses of the
    // first, so index 1 becomes 3; index 0 becomes 2 even though its weight is zero.
    EXPECT_EQ(data.m_Skin[4].boneIndex[0], 3);
    EXPECT_EQ(data.m_Skin[4].boneIndex[1], 2);
    EXPECT_EQ(data.m_BindPose.size(), 4u);
    // The name hashes must stay in the same order as the bind poses, because a rebased bone index
    // selects from both.
    EXPECT_EQ(std::vector<uint32_t>(target->m_BoneNameHashes.begin(), target->m_BoneNameHashes.end()),
              (std::vector<uint32_t>{11, 11, 22, 22}));
}

}  // namespace mesh_combination_tests
