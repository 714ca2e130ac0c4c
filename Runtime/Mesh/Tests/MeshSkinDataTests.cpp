// A mesh's derived bone data: the one- and two-bone forms, the bone-index check and its
// cached verdict, and the per-bone boxes with and without blend shapes.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/MeshSkinData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace mesh_skin_data_tests
{

namespace
{
    using meshtest::ScopedMesh;

    // Logged by the bone-index check, and counted below to tell a repeated report from a single
    // one.
    const char kBadBones[] = "Bone influences index is not within the number of bones.";

    // Vertices at (i, 0, 0) with the given influences and poses bind poses (bone b moved by
    // (0, b, 0)).
    void MakeSkinned(Mesh& mesh, const std::vector<BoneInfluence>& skin, int poses)
    {
        std::vector<Vector3f> positions;
        for (size_t i = 0; i < skin.size(); ++i)
            positions.push_back(Vector3f((float)i, 0, 0));
        mesh.SetVertices(positions.data(), (uint32_t)positions.size());
        SharedMeshData& data = mesh.GetWritableSharedMeshData();
        data.m_Skin.resize(skin.size(), BoneInfluence());
        for (size_t i = 0; i < skin.size(); ++i)
            data.m_Skin[i] = skin[i];
        data.m_BindPose.resize((size_t)poses, Matrix4x4f::identity);
        // Element (1, 3) is the y part of the translation, so bone b's pose lifts a vertex by b,
        // and a box shows which pose it was built with.
        for (int b = 0; b < poses; ++b)
            data.m_BindPose[(size_t)b].Get(1, 3) = (float)b;
        // Skin and poses are written straight into the shared data, and results already derived
        // from them do not notice. Without this call a mesh that was asked earlier would go on
        // answering from its old state.
        mesh.ClearSkinCaches();
    }
}

TEST(MeshSkinData, TheTwoAndOneBoneFormsComeFromTheInfluences)
{
    ScopedMesh mesh;
    // A mesh without influences has no bone weights in any form, so the request gives null.
    EXPECT_EQ(mesh->GetBoneWeights(4), nullptr);
    MakeSkinned(*mesh, {{{0.5f, 0.25f, 0.25f, 0}, {3, 1, 2, 0}}, {{0, 0, 1, 0}, {2, 0, 1, 0}}}, 4);
    const BoneWeights2* two = static_cast<const BoneWeights2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    // The two-bone form keeps the first two influences and rescales them to add up to 1: 0.5 /
    // 0.75 is 2/3 and 0.25 / 0.75 is 1/3. The third influence is dropped.
    EXPECT_FLOAT_EQ(two[0].weight[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 1.0f / 3.0f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 1);
    // Both weights zero: the first bone alone, not a division by zero.
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    const int32_t* one = static_cast<const int32_t*>(mesh->GetBoneWeights(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 3);
    // The one-bone form keeps the first bone index without looking at weights. Vertex 1 gets bone
    // 2 although its whole weight is on bone 1.
    EXPECT_EQ(one[1], 2);
    // The four-bone form is the stored skin itself and not a copy, so the pointer is good only as
    // long as that array stays where it is.
    EXPECT_EQ(mesh->GetBoneWeights(4), mesh->GetSharedMeshData().m_Skin.data());
    EXPECT_EQ(mesh->GetBoneWeights(3), nullptr);
}

// With two bind poses the valid bone indices are 0 and 1, and vertex 1 uses 2. The request then
// gives an empty list, and the message is logged again each time even though the verdict is
// cached.
TEST(MeshSkinData, AnIndexAtTheBindPoseCountIsReportedOnEveryRequest)
{
    ScopedMesh mesh;
    MakeSkinned(*mesh, {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {2, 0, 0, 0}}}, 2);
    serializetest::LogCapture log;
    EXPECT_TRUE(mesh->GetBonesBounds().empty());
    // The verdict is kept: a changed influence is not seen until the caches are cleared.
    mesh->GetWritableSharedMeshData().m_Skin[1].boneIndex[0] = 1;
    EXPECT_TRUE(mesh->GetBonesBounds().empty());
    EXPECT_EQ(log.Count(kBadBones), 2);
    mesh->ClearSkinCaches();
    EXPECT_EQ(mesh->GetBonesBounds().size(), 2u);
    // The highest index is now 1, which needs at least two bones: a count of 1 fails and a count
    // of 2 passes.
    EXPECT_FALSE(mesh->ValidateBoneIndices(1));
    EXPECT_TRUE(mesh->ValidateBoneIndices(2));

    // This fourth influence has weight 0 and still counts. A negative index fails against any
    // number of bones, here 100.
    mesh->GetWritableSharedMeshData().m_Skin[0].boneIndex[3] = -1;
    mesh->ClearSkinCaches();
    EXPECT_FALSE(mesh->ValidateBoneIndices(100));
}

TEST(MeshSkinData, BoneBoxesHoldTheirWeightedVerticesInBindPoseSpace)
{
    ScopedMesh mesh;
    // Vertex 0 on bone 0, vertex 1 on bones 0 and 1, vertex 2 on bone 1 with weight 0 only.
    MakeSkinned(*mesh,
                {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{0, 0, 0, 0}, {1, 0, 0, 0}}}, 3);
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetBonesBounds();
    ASSERT_EQ(boxes.size(), 3u);
    // Bone 0 has weight on vertices 0 and 1 and an identity pose, so its box runs from x = 0 to x
    // = 1.
    EXPECT_EQ(boxes[0], MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 0, 0)));
    // Bone 1's pose adds 1 to y, which takes vertex 1 from (1, 0, 0) to (1, 1, 0). Being the only
    // weighted vertex, it makes a box with no size.
    EXPECT_EQ(boxes[1], MinMaxAABB(Vector3f(1, 1, 0), Vector3f(1, 1, 0)));  // vertex 2 adds nothing
    EXPECT_EQ(boxes[2], EmptyBoneBounds());
    // The box of a bone without vertices has its minimum at positive infinity, so it cannot be
    // mistaken for a box around the origin.
    EXPECT_TRUE(isinf(boxes[2].m_Min.x) && boxes[2].m_Min.x > 0);

    // A shape moving vertex 0 by (0, 0, 2) widens bone 0's box by its reach.
    mesh->GetWritableBlendShapes().vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 2), Vector3f(), Vector3f(), 0});
    mesh->ClearSkinCaches();
    // The z range grows from 0 to 2. No channel or frame was added, so the reach comes from the
    // shape's vertex entries and not from a current weight.
    EXPECT_EQ(mesh->GetBonesBounds()[0], MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 0, 2)));
}

TEST(MeshSkinData, AChannelWeightSelectsItsFramesAndFactors)
{
    // The calls below start at shape 1 and take two frames, so the channel's full weights are 50
    // and 100, and shape 0 must never be reported.
    const float fullWeights[3] = {10, 50, 100};  // shape 0 belongs to another channel
    struct Case { float weight; std::vector<std::pair<int, float>> applied; };
    // Between two frames the factors are shared: 75 is halfway from 50 to 100. Below the first
    // frame it is scaled from zero, so 25 gives 0.5. Above the last it stays at 1, exactly on a
    // frame the neighbour is not reported, and a weight close to zero applies nothing.
    const Case cases[] = {
        {75, {{1, 0.5f}, {2, 0.5f}}},
        {25, {{1, 0.5f}}},
        {150, {{2, 1.0f}}},
        {50, {{1, 1.0f}}},
        {0.00005f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        std::vector<std::pair<int, float>> applied;
        ForEachBlendShapeFrame(fullWeights, 1, 2, c.weight, [&](int shape, float factor) { applied.emplace_back(shape, factor); });
        // An ASSERT, because the loop below indexes the expected list by the length of the
        // reported one.
        ASSERT_EQ(applied.size(), c.applied.size());
        for (size_t i = 0; i < applied.size(); ++i)
        {
            EXPECT_EQ(applied[i].first, c.applied[i].first);
            EXPECT_FLOAT_EQ(applied[i].second, c.applied[i].second);
        }
    }
}

TEST(MeshSkinData, BlendShapesAddTheirWeightedDeltasToTheBaseVertices)
{
    ScopedMesh mesh;
    const Vector3f positions[2] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    const Vector3f normals[2] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 2);
    mesh->SetNormals(normals, 2);
    BlendShapeData& shapes = mesh->GetWritableBlendShapes();
    // One channel, two frames at 50 and 100 moving vertex 1 by (0, 2, 0) and (0, 4, 0).
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 2, 0), Vector3f(0, 0, 1), Vector3f(), 1});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 4, 0), Vector3f(), Vector3f(), 1});
    // Each shape names its first vertex entry and its number of entries. Shape 0 covers entry 0
    // and has normals; shape 1 covers entry 1 and has none.
    shapes.shapes.push_back(MeshBlendShape{0, 1, true, false});
    shapes.shapes.push_back(MeshBlendShape{1, 1, false, false});
    // Full weights run parallel to the shapes, so there is one for each frame, in the same order.
    shapes.fullWeights.push_back(50);
    shapes.fullWeights.push_back(100);
    MeshBlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = 2;
    shapes.channels.push_back(channel);

    const VertexData& base = mesh->GetVertexData();
    VertexData out(base, base.GetChannelMask());
    const float weight = 75;
    ApplyBlendShapes(base, shapes, &weight, 1, out);
    const Vector3f* p = static_cast<const Vector3f*>(out.GetChannelPointer(kShaderChannelVertex));
    // Turned from bytes into floats, so that v * stride + 1 is the y of vertex v.
    const uint32_t stride = out.GetChannelStride(kShaderChannelVertex) / sizeof(float);
    const float* floats = reinterpret_cast<const float*>(p);
    EXPECT_EQ(floats[0 * stride + 1], 0.0f);
    // A weight of 75 takes half of each frame: 1 + 2 = 3.
    EXPECT_FLOAT_EQ(floats[1 * stride + 1], 0.5f * 2 + 0.5f * 4);
    const float* n = static_cast<const float*>(out.GetChannelPointer(kShaderChannelNormal));
    // Half of the first frame's z delta of 1 is added and the result is not renormalised: the
    // normal (0, 1, 0.5) keeps its length.
    EXPECT_FLOAT_EQ(n[1 * stride + 2], 0.5f);  // only the first frame has normals
    // The base stays as it was.
    EXPECT_EQ(static_cast<const float*>(base.GetChannelPointer(kShaderChannelVertex))[1 * stride + 1], 0.0f);
}

TEST(MeshSkinData, BoneWeightBuffersHoldEachFormOnceUntilTheVerticesChange)
{
    RecordingGfxDevice device;
    // The inner scope destroys both meshes while this device is still installed, because they own
    // buffers that it created.
    SetGfxDevice(&device);
    {
        ScopedMesh bare;
        const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        bare->SetVertices(p, 3);
        EXPECT_EQ(bare->GetBoneWeightBuffer(4), nullptr);

        ScopedMesh mesh;
        MakeSkinned(*mesh, {BoneInfluence{{0.5f, 0.25f, 0.25f, 0}, {1, 0, 2, 0}},
                            BoneInfluence{{1, 0, 0, 0}, {2, 0, 0, 0}}}, 3);
        struct Case { int bones; size_t bytes; };
        // Sizes for two vertices: one 4-byte index each makes 8, two weights and two indices make
        // 32, four of each make 64.
        for (const Case c : {Case{1, 8}, Case{2, 32}, Case{4, 64}})
        {
            SCOPED_TRACE(c.bones);
            GfxBuffer* buffer = mesh->GetBoneWeightBuffer(c.bones);
            ASSERT_NE(buffer, nullptr);
            // A second request for the same form must return the existing buffer and not upload
            // again.
            EXPECT_EQ(mesh->GetBoneWeightBuffer(c.bones), buffer);
            const std::vector<uint8_t>* bytes = device.GetBufferBytes(buffer);
            ASSERT_NE(bytes, nullptr);
            ASSERT_EQ(bytes->size(), c.bytes);
            EXPECT_EQ(memcmp(bytes->data(), mesh->GetBoneWeights(c.bones), c.bytes), 0);
        }
        EXPECT_EQ(mesh->GetBoneWeightBuffer(3), nullptr);
        const int live = device.GetLiveBufferCount();
        // New vertices are uploaded on the next request, which drops the old forms' buffers.
        const Vector3f moved[2] = {Vector3f(5, 0, 0), Vector3f(6, 0, 0)};
        mesh->SetVertices(moved, 2);
        ASSERT_NE(mesh->GetBoneWeightBuffer(2), nullptr);
        // The three old weight buffers go and the two-bone one is made anew, which leaves two
        // fewer than before.
        EXPECT_EQ(device.GetLiveBufferCount(), live - 2);
    }
    SetGfxDevice(nullptr);
}

TEST(MeshSkinData, SampledVerticesTakeTheDeltasOfTheirShapeEntries)
{
    BlendShapeData shapes;
    // Channel 0 over base vertices 2, 5 and 9 (moved 1, 2 and 3 along x) with normals.
    const Vector3f normal(0, 0, 2);
    meshtest::AddOneFrameChannel(shapes, {2, 5, 9}, Vector3f(1, 0, 0), true, &normal);

    // The samples are in no order, and vertices 3 and 0 have no entry in the shape, so they must
    // stay still.
    const uint32_t samples[4] = {9, 3, 2, 0};
    Vector3f positions[4], normals[4];
    for (int k = 0; k < 4; ++k)
        positions[k] = normals[k] = Vector3f(0, 0, 0);
    const float weights[2] = {50, 100};  // the second weight has no channel
    ApplyBlendShapesToSamples(shapes, weights, 2, samples, positions, normals);
    // Vertex 9 is the third entry, with a delta of 3. The weight 50 against a full weight of 100
    // halves it to 1.5.
    EXPECT_EQ(positions[0], Vector3f(1.5f, 0, 0));
    EXPECT_EQ(positions[1], Vector3f(0, 0, 0));
    EXPECT_EQ(positions[2], Vector3f(0.5f, 0, 0));
    EXPECT_EQ(positions[3], Vector3f(0, 0, 0));
    EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[1], Vector3f(0, 0, 0));

    // Without normal accumulators only positions move.
    ApplyBlendShapesToSamples(shapes, weights, 1, samples, positions, nullptr);
    // Deltas are added to what the array already holds: 1.5 from the first call and 1.5 from this
    // one.
    EXPECT_EQ(positions[0], Vector3f(3, 0, 0));
}

}  // namespace mesh_skin_data_tests
